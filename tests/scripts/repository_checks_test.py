#!/usr/bin/env python3
"""tests/scripts/repository_checks.py on small trees: the paths and web
addresses it must report, and those it must pass over."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'repository_checks.py')
sys.path.insert(0, HERE)
import repository_checks as checks  # noqa: E402

# Written in two parts, so that this file passes the address check itself.
HTTPS = 'https:' + '//'

PATH_TREE = {
    'src/app/main.cpp': '// Starts the viewer (docs/guide.md).\n'
                        'const char* named = "src/not_a_comment.h";\n'
                        '/* Moved to\n   src/old_place.h long ago. */\n',
    'scripts/run.sh': '#!/bin/sh\nexec scripts/gone.sh build/release/vellacor\n',
    'tools/tool.py': '"""Reads tests/fixtures/missing.txt."""\n'
                     'FIXTURE = "tests/in_a_string.txt"  # see src/app/main.cpp\n',
    'packaging/changelog.in': '  * Moved src/history.cpp away.\n',
    'docs/guide.md': '# The guide\n\n'
                     '## Where things are\n\n'
                     'The viewer starts in `src/app/main.cpp`; scripts are in scripts/.\n'
                     'The test of src/X/Y.cpp is tests/X/Y_test.cpp; pictures: docs/*.png,\n'
                     'builds: build/test/, `$chroot/root/vellacor/`, tests/<name>_test.cpp,\n'
                     'installed: /usr/share/applications/vellacor.desktop.\n'
                     'See tests/gone_test.cpp and the [guide](guide.md#where-things-are),\n'
                     '[its missing part](guide.md#nowhere), [the README](../README.md).\n',
}

EXPECTED_PATH_FINDINGS = [
    'docs/guide.md:9: tests/gone_test.cpp: no such path',
    'docs/guide.md:10: link to guide.md#nowhere: no such heading',
    'docs/guide.md:10: link to ../README.md: no such file',
    'scripts/run.sh:2: scripts/gone.sh: no such path',
    'src/app/main.cpp:4: src/old_place.h: no such path',
    'tools/tool.py:1: tests/fixtures/missing.txt: no such path',
]


def make_tree(root, files):
    for name, content in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(content if isinstance(content, bytes) else content.encode())


class PathsTest(unittest.TestCase):
    def test_missing_paths_found_and_placeholders_passed_over(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, PATH_TREE)
            findings = checks.path_findings(root, checks.repository_files(root))
        self.assertEqual(sorted(findings), sorted(EXPECTED_PATH_FINDINGS))

    def test_build_tree_is_not_the_repository(self):
        # Neither read nor a place a path may lie in.
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {'README.md': 'See docs/made.md.\n', 'build/docs/made.md': 'See docs/none.md.\n'})
            findings = checks.path_findings(root, checks.repository_files(root))
        self.assertEqual(findings, ['README.md:1: docs/made.md: no such path'])


class UrlsTest(unittest.TestCase):
    def test_only_the_projects_addresses_pass(self):
        tree = {
            'packaging/metadata.cmake': 'set(VELLACOR_HOMEPAGE "https://vellacor.example" CACHE STRING "")\n',
            'packaging/copyright.in': 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n',
            'README.md': 'Home: https://vellacor.example/docs/images/terrain.png.\n'
                         'Yours: -DVELLACOR_HOMEPAGE=https://example.org/vellacor\n'
                         'Template: https://... and a pattern https?://[^ ]+\n'
                         f'Elsewhere: {HTTPS}elsewhere.invalid/page\n',
            'scripts/fetch.sh': f'#!/bin/sh\ncurl "{HTTPS}vellacor.example.invalid/x"\n'
                                f'curl {HTTPS}www.debian.org/other\n',
            'docs/images/shot.png': b'PNG\0' + f'{HTTPS}binary.invalid/'.encode(),
        }
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, tree)
            findings = checks.url_findings(root, checks.repository_files(root))
        self.assertEqual(sorted(findings), [
            f'README.md:4: {HTTPS}elsewhere.invalid/page: not an address of the project',
            f'scripts/fetch.sh:2: {HTTPS}vellacor.example.invalid/x: not an address of the project',
            f'scripts/fetch.sh:3: {HTTPS}www.debian.org/other: not an address of the project',
        ])


class CommandTest(unittest.TestCase):
    def test_status_and_listing(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {'README.md': 'See docs/gone.md.\n'})
            failing = subprocess.run([sys.executable, SCRIPT, '--root', root, 'paths'], capture_output=True, text=True)
            passing = subprocess.run([sys.executable, SCRIPT, '--root', root, 'urls'], capture_output=True, text=True)
        self.assertEqual(failing.returncode, 1)
        self.assertIn('README.md:1: docs/gone.md: no such path\n', failing.stdout)
        self.assertEqual(passing.returncode, 0, passing.stdout)


if __name__ == '__main__':
    unittest.main()
