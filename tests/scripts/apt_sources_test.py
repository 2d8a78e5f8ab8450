#!/usr/bin/env python3
"""scripts/apt-sources.py on small apt configurations: which entry is
Debian's main archive, which are passed over, and the deb-src lines."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'apt-sources.py')
module_location = importlib.util.spec_from_file_location('apt_sources', SCRIPT)
apt_sources = importlib.util.module_from_spec(module_location)
module_location.loader.exec_module(apt_sources)

# Fixture archives are local directories (file: URIs), never fetched: no
# host is named.
DEBIAN_SOURCES = """\
Types: deb
# the snapshot this image was made from
URIs: file:///srv/archive/debian file:///srv/archive/second
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: file:///srv/archive/debian-security
Suites: bookworm-security
Components: main
"""

# Each case: files under the apt directory, and the mirror expected (None:
# the command fails).
MIRROR_CASES = {
    'one-line with options, after the security archive': (
        {'sources.list': '# deb file:///srv/archive/old bookworm main\n'
                         'deb file:///srv/archive/debian-security bookworm-security main\n'
                         'deb [ arch=amd64 signed-by=/usr/share/keyrings/k.gpg ] file:///srv/archive/debian/ bookworm main contrib\n'},
        ('file:///srv/archive/debian', 'sources.list')),
    'deb822 with several URIs: the first': (
        {'sources.list.d/debian.sources': DEBIAN_SOURCES},
        ('file:///srv/archive/debian', 'sources.list.d/debian.sources')),
    'disabled stanza passed over': (
        {'sources.list.d/debian.sources':
            'Types: deb\nURIs: file:///srv/archive/off\nSuites: bookworm\nComponents: main\nEnabled: no\n\n'
            'Types: deb-src\nURIs: file:///srv/archive/on\nSuites: stable\nComponents: main\n'},
        ('file:///srv/archive/on', 'sources.list.d/debian.sources')),
    'other projects\' repositories passed over, in either format': (
        {'sources.list.d/a-cloud.list': 'deb file:///srv/archive/cloud cloud-sdk-bookworm main\n',
         'sources.list.d/b-node.sources': 'Types: deb\nURIs: file:///srv/archive/node\nSuites: nodistro\nComponents: main\n',
         'sources.list.d/c-debian.list': 'deb file:/srv/debian bookworm main\n'},
        ('file:/srv/debian', 'sources.list.d/c-debian.list')),
    'sources.list before its parts': (
        {'sources.list': 'deb file:///srv/archive/first bookworm main\n',
         'sources.list.d/debian.sources': DEBIAN_SOURCES},
        ('file:///srv/archive/first', 'sources.list')),
    'files apt does not read passed over': (
        {'sources.list.d/debian.sources.disabled': DEBIAN_SOURCES,
         'sources.list.d/debian.list.save': 'deb file:///srv/archive/debian bookworm main\n'},
        None),
    'security suite only': (
        {'sources.list': 'deb file:///srv/archive/debian-security bookworm-security main\n'
                         'deb file:///srv/archive/debian bookworm/updates main\n'},
        None),
    'no entries': ({'sources.list': '# nothing here\n'}, None),
}


def write_apt_dir(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(apt_dir, command):
    return subprocess.run([sys.executable, SCRIPT, '--apt-dir', apt_dir, '--codename', 'bookworm', command],
                          capture_output=True, text=True)


class MirrorTest(unittest.TestCase):
    def test_cases(self):
        for name, (files, expected) in MIRROR_CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as apt_dir:
                write_apt_dir(apt_dir, files)
                done = run(apt_dir, 'mirror')
                if expected is None:
                    self.assertEqual(done.returncode, 1)
                    self.assertEqual(done.stdout, '')
                    self.assertIn('no enabled deb or deb-src entry', done.stderr)
                else:
                    uri, file = expected
                    self.assertEqual((done.returncode, done.stderr), (0, ''))
                    self.assertEqual(done.stdout, f'{uri} {os.path.join(apt_dir, file)}\n')


class DebSrcTest(unittest.TestCase):
    def test_lines_from_debian_deb_entries(self):
        files = {'sources.list': 'deb-src file:///srv/archive/debian bookworm main\n'
                                 'deb [arch=amd64] file:///srv/archive/cloud cloud-sdk-bookworm main\n',
                 'sources.list.d/debian.sources': DEBIAN_SOURCES,
                 'sources.list.d/inline.sources':
                     'Types: deb\nURIs: file:///srv/archive/inline\nSuites: stable\nComponents: main non-free\n'
                     'Signed-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n -----END PGP PUBLIC KEY BLOCK-----\n'}
        key = '[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]'
        with tempfile.TemporaryDirectory() as apt_dir:
            write_apt_dir(apt_dir, files)
            done = run(apt_dir, 'deb-src')
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), [
            f'deb-src {key} file:///srv/archive/debian bookworm main',
            f'deb-src {key} file:///srv/archive/debian bookworm-updates main',
            f'deb-src {key} file:///srv/archive/second bookworm main',
            f'deb-src {key} file:///srv/archive/second bookworm-updates main',
            'deb-src file:///srv/archive/debian-security bookworm-security main',
            'deb-src file:///srv/archive/inline stable main non-free',
        ])

    def test_no_deb_entry(self):
        with tempfile.TemporaryDirectory() as apt_dir:
            write_apt_dir(apt_dir, {'sources.list': 'deb-src file:///srv/archive/debian bookworm main\n'})
            done = run(apt_dir, 'deb-src')
        self.assertEqual((done.returncode, done.stdout), (1, ''))
        self.assertIn('no enabled deb entry', done.stderr)


class OsReleaseTest(unittest.TestCase):
    def test_codename_read_quoted_or_not(self):
        for text, expected in [('VERSION_CODENAME=trixie\n', 'trixie'),
                               ('NAME="Debian"\nVERSION_CODENAME="bookworm"\n', 'bookworm'),
                               ('NAME="Debian"\n', None)]:
            with self.subTest(text), tempfile.NamedTemporaryFile('w', suffix='os-release') as f:
                f.write(text)
                f.flush()
                self.assertEqual(apt_sources.system_codename(f.name), expected)


if __name__ == '__main__':
    unittest.main()
