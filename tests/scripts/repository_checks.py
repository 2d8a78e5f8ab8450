#!/usr/bin/env python3
"""Checks of the repository as a whole, run by the test command.

    tests/scripts/repository_checks.py [--root DIR] paths|urls

paths: every repository path named in the Markdown pages, in the comments
(and Python docstrings) of the source files and in the shell scripts
exists: a path that starts at one of the repository's top folders
(src/, tests/, docs/, ...) and ends in a file extension or a slash, and, in
the Markdown pages, every relative link and the heading its #anchor names.
Paths with a glob or a placeholder (*, <, {, $, or a folder or file named by
a single capital letter as in src/X/Y.cpp) are passed over, and so is
anything under build/, which the build makes.

urls: every http:// or https:// address written in a text file of the
repository is the project's own (the home page packaging/metadata.cmake
sets), the example.org placeholder, or the Debian copyright-format
reference: the repository sends no one to a host it does not answer for.

The files are git's (tracked, or new and not ignored) in a checkout, all
files but build/ elsewhere (a copy without .git, as in the other release's
chroot). Prints each finding as FILE:LINE: ... and exits with status 1 when
there is any.
"""
import argparse
import io
import os
import re
import subprocess
import sys
import tokenize

TOP_FOLDERS = ['src', 'tests', 'docs', 'scripts', 'tools', 'bench', 'fuzz', 'packaging', 'cmake', 'share', r'\.ci']
SOURCE_FOLDERS = ('src/', 'tests/', 'bench/', 'fuzz/', 'tools/', 'scripts/', 'cmake/', 'packaging/')
PATH = re.compile(r'(?<![\w./$-])(?:' + '|'.join(TOP_FOLDERS) + r')/[^\s`\'"()\[\],;:|#]*')
PLACEHOLDER_CHARS = set('*<{$')
MARKDOWN_LINK = re.compile(r'\]\(([^)\s]+)\)')
URL = re.compile(r'https?://[A-Za-z0-9][^\s"\'<>()\[\]{}`\\]*')
OTHER_ALLOWED_URLS = ['https://example.org/', 'https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/']


# --- the files ---------------------------------------------------------------

def repository_files(root):
    """Relative paths of the repository's files."""
    if os.path.exists(os.path.join(root, '.git')):
        listed = subprocess.run(['git', '-C', root, 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                                check=True, capture_output=True).stdout.decode()
        files = [f for f in listed.split('\0') if f]
    else:
        files = []
        for folder, dirs, names in os.walk(root):
            relative = os.path.relpath(folder, root)
            if relative == '.':
                dirs[:] = [d for d in dirs if d != '.git' and d != 'build' and not d.startswith('build-')]
            files += [os.path.normpath(os.path.join(relative, n)) for n in names]
    return sorted(f for f in files if os.path.isfile(os.path.join(root, f)))


def existing_paths(files):
    """The files and every folder above them, folders with a trailing slash."""
    paths = set(files)
    for f in files:
        parent = os.path.dirname(f)
        while parent:
            paths.add(parent + '/')
            parent = os.path.dirname(parent)
    return paths


def read_text(root, name):
    """The file's text, or None for a binary file."""
    with open(os.path.join(root, name), 'rb') as f:
        data = f.read()
    if b'\0' in data:
        return None
    try:
        return data.decode('utf-8')
    except UnicodeDecodeError:
        return None


# --- the text each kind of file names paths in --------------------------------

def is_shell_script(name, text):
    return name.endswith('.sh') or re.match(r'#!.*\b(ba|da)?sh\b', text) is not None


def line_of(text, offset):
    return text.count('\n', 0, offset) + 1


def c_comments(text):
    for match in re.finditer(r'//[^\n]*|/\*.*?\*/', text, re.DOTALL):
        yield line_of(text, match.start()), match.group()


def hash_comments(text):
    for number, line in enumerate(text.splitlines(), 1):
        if '#' in line:
            yield number, line[line.index('#'):]


def python_comments(text):
    """Comments, and docstrings: strings that stand as a statement of their own."""
    starts = {tokenize.NEWLINE, tokenize.INDENT, tokenize.DEDENT, tokenize.ENCODING, None}
    previous = None
    try:
        for token in tokenize.tokenize(io.BytesIO(text.encode()).readline):
            if token.type == tokenize.COMMENT or (token.type == tokenize.STRING and previous in starts):
                yield token.start[0], token.string
            if token.type not in (tokenize.NL, tokenize.COMMENT):
                previous = token.type
    except (tokenize.TokenError, SyntaxError):
        yield from hash_comments(text)


def texts_naming_paths(name, text):
    """(line, text) pieces of a file in which repository paths are looked for."""
    base = os.path.basename(name)
    if name.endswith('.md') or is_shell_script(name, text):
        return [(1, text)]
    if base != 'CMakeLists.txt' and not name.startswith(SOURCE_FOLDERS):
        return []
    if base == 'CMakeLists.txt' or name.endswith('.cmake'):
        return list(hash_comments(text))
    if name.endswith('.py'):
        return list(python_comments(text))
    if re.search(r'\.(c|cc|cpp|h|hpp|inc)$', name):
        return list(c_comments(text))
    return []


# --- paths --------------------------------------------------------------------

def is_placeholder(path):
    if PLACEHOLDER_CHARS & set(path):
        return True
    return any(re.fullmatch(r'[A-Z](_\w*)?', part.split('.')[0]) for part in path.strip('/').split('/'))


def named_paths(text):
    """(offset, path) of every repository path the text names."""
    for match in PATH.finditer(text):
        path = match.group().rstrip('.')
        last = path.rsplit('/', 1)[-1]
        if (path.endswith('/') or re.search(r'\.\w+$', last)) and not is_placeholder(path):
            yield match.start(), path


def heading_anchors(text):
    """The anchors of a Markdown page's headings, as the repository's host forms them."""
    anchors = set()
    for line in text.splitlines():
        heading = re.match(r'#{1,6}\s+(.*?)\s*#*\s*$', line)
        if heading:
            words = re.sub(r'[^\w\- ]', '', heading.group(1).lower())
            anchors.add(words.replace(' ', '-'))
    return anchors


def markdown_link_findings(root, name, text, existing):
    findings = []
    folder = os.path.dirname(name)
    for match in MARKDOWN_LINK.finditer(text):
        target, _, anchor = match.group(1).partition('#')
        if ':' in target or is_placeholder(target):
            continue
        linked = os.path.normpath(os.path.join(folder, target)) if target else name
        where = f'{name}:{line_of(text, match.start())}'
        if linked not in existing and linked + '/' not in existing:
            findings.append(f'{where}: link to {match.group(1)}: no such file')
        elif anchor and linked.endswith('.md'):
            linked_text = read_text(root, linked) or ''
            if anchor not in heading_anchors(linked_text):
                findings.append(f'{where}: link to {match.group(1)}: no such heading')
    return findings


def path_findings(root, files):
    existing = existing_paths(files)
    findings = []
    for name in files:
        text = read_text(root, name)
        if text is None:
            continue
        for first_line, piece in texts_naming_paths(name, text):
            for offset, path in named_paths(piece):
                if path not in existing:
                    findings.append(f'{name}:{first_line + piece.count(chr(10), 0, offset)}: {path}: no such path')
        if name.endswith('.md'):
            findings += markdown_link_findings(root, name, text, existing)
    return findings


# --- web addresses ------------------------------------------------------------

def homepage(root):
    try:
        with open(os.path.join(root, 'packaging', 'metadata.cmake'), encoding='utf-8') as f:
            match = re.search(r'set\(VELLACOR_HOMEPAGE\s+"([^"]+)"', f.read())
    except OSError:
        return None
    return match.group(1) if match else None


def url_allowed(url, home):
    if home and (url == home or url.startswith(home.rstrip('/') + '/')):
        return True
    return any(url.startswith(allowed) for allowed in OTHER_ALLOWED_URLS)


def url_findings(root, files):
    home = homepage(root)
    findings = []
    for name in files:
        text = read_text(root, name)
        if text is None:
            continue
        for match in URL.finditer(text):
            url = match.group().rstrip('.,;:')
            if not url_allowed(url, home):
                findings.append(f'{name}:{line_of(text, match.start())}: {url}: not an address of the project')
    return findings


def main(argv=None):
    parser = argparse.ArgumentParser(description='Checks the paths and web addresses the repository names.')
    parser.add_argument('--root', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
    parser.add_argument('check', choices=['paths', 'urls'])
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    files = repository_files(root)
    findings = path_findings(root, files) if args.check == 'paths' else url_findings(root, files)
    for finding in findings:
        print(finding)
    what = 'paths named' if args.check == 'paths' else 'web addresses'
    print(f'{args.check}: {len(findings)} of the {what} in {len(files)} files fail the check'
          if findings else f'{args.check}: every one of the {what} in {len(files)} files passes')
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main())
