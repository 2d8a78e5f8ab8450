#!/usr/bin/env python3
"""Reads this machine's apt sources, so that scripts use the Debian archive
the machine already uses instead of naming one of their own.

    scripts/apt-sources.py [--apt-dir DIR] [--codename NAME] mirror
    scripts/apt-sources.py [--apt-dir DIR] [--codename NAME] deb-src

The sources are DIR/sources.list and DIR/sources.list.d/*.list in the
one-line format, and DIR/sources.list.d/*.sources in the deb822 format, in
apt's order (DIR is /etc/apt by default).

mirror: prints the URI of Debian's main archive and, after a space, the file
that names it. That is the first enabled deb or deb-src entry whose suite is
plain: the release's codename (NAME, by default this system's, from
/etc/os-release) or one of Debian's names (stable, testing, unstable, ...).
Entries of the same release's other archives (NAME-security,
NAME-updates) and of other projects' repositories are passed over.

deb-src: prints one deb-src line in the one-line format for every enabled
deb entry of a Debian suite (plain, -updates or -security), with its
Signed-By key file, so that apt can fetch the source packages of what it
installs.

Either exits with status 1 and a message when there is no such entry.
"""
import argparse
import glob
import os
import re
import sys

DEBIAN_NAMES = {'stable', 'oldstable', 'oldoldstable', 'testing', 'unstable', 'sid'}


def system_codename(os_release='/etc/os-release'):
    try:
        with open(os_release, encoding='utf-8') as f:
            for line in f:
                key, _, value = line.strip().partition('=')
                if key == 'VERSION_CODENAME':
                    return value.strip('"\'') or None
    except OSError:
        pass
    return None


def source_files(apt_dir):
    """The files apt reads, in its order: sources.list, then the parts
    directory sorted by name, whichever their format."""
    files = [os.path.join(apt_dir, 'sources.list')]
    parts = glob.glob(os.path.join(apt_dir, 'sources.list.d', '*.list'))
    parts += glob.glob(os.path.join(apt_dir, 'sources.list.d', '*.sources'))
    files += sorted(parts, key=os.path.basename)
    return [f for f in files if os.path.isfile(f)]


def entry(kind, uri, suite, components, options, path):
    return {'type': kind, 'uri': uri, 'suite': suite, 'components': components,
            'options': options, 'file': path}


ONE_LINE = re.compile(r'^(\S+)\s+(?:\[([^\]]*)\]\s*)?(\S+)\s+(\S+)\s*(.*)$')


def parse_one_line(text, path):
    """Entries of a sources.list-format file: TYPE [OPTIONS] URI SUITE COMPONENTS."""
    entries = []
    for line in text.splitlines():
        line = line.split('#', 1)[0].strip()
        match = ONE_LINE.match(line)
        if not match:
            continue
        kind, options_text, uri, suite, components = match.groups()
        options = {}
        for option in (options_text or '').split():
            key, _, value = option.partition('=')
            options[key.rstrip('+-').lower()] = value
        entries.append(entry(kind, uri, suite, components.split(), options, path))
    return entries


def deb822_stanzas(text):
    """Each stanza as a dict of lower-cased field names to values; a field's
    continuation lines are kept, one per line."""
    stanzas, fields, name = [], {}, None
    for line in text.splitlines() + ['']:
        if line.startswith('#'):
            continue
        if not line.strip():
            if fields:
                stanzas.append(fields)
            fields, name = {}, None
        elif line[0] in ' \t' and name:
            fields[name] += '\n' + line.strip()
        else:
            name, _, value = line.partition(':')
            name = name.strip().lower()
            fields[name] = value.strip()
    return stanzas


def parse_deb822(text, path):
    """Entries of a .sources file: every type, URI and suite of an enabled
    stanza."""
    entries = []
    for fields in deb822_stanzas(text):
        if fields.get('enabled', 'yes').lower() == 'no':
            continue
        options = {}
        if 'signed-by' in fields:
            options['signed-by'] = fields['signed-by']
        for kind in fields.get('types', '').split():
            for uri in fields.get('uris', '').split():
                for suite in fields.get('suites', '').split():
                    entries.append(entry(kind, uri, suite, fields.get('components', '').split(),
                                         options, path))
    return entries


def read_entries(apt_dir):
    entries = []
    for path in source_files(apt_dir):
        with open(path, encoding='utf-8') as f:
            text = f.read()
        parse = parse_deb822 if path.endswith('.sources') else parse_one_line
        entries += [e for e in parse(text, path) if e['type'] in ('deb', 'deb-src')]
    return entries


def debian_suite(suite, codename):
    """(whether SUITE is one of Debian's, whether it is the plain one)."""
    base = re.split(r'[-/]', suite, maxsplit=1)[0]
    names = DEBIAN_NAMES | ({codename} if codename else set())
    return base in names, base == suite


def find_mirror(entries, codename):
    for e in entries:
        debian, plain = debian_suite(e['suite'], codename)
        if debian and plain and not e['uri'].startswith('cdrom:'):
            return e['uri'].rstrip('/'), e['file']
    return None


def deb_src_lines(entries, codename):
    lines = []
    for e in entries:
        if e['type'] != 'deb' or not debian_suite(e['suite'], codename)[0]:
            continue
        signed_by = e['options'].get('signed-by', '')
        # A key written inline in a .sources file does not fit on one line.
        options = f'[signed-by={signed_by}] ' if signed_by and '\n' not in signed_by else ''
        line = f"deb-src {options}{e['uri']} {e['suite']} {' '.join(e['components'])}".rstrip()
        if line not in lines:
            lines.append(line)
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description='Reads the Debian archive from apt\'s sources.')
    parser.add_argument('--apt-dir', default='/etc/apt')
    parser.add_argument('--codename', default=system_codename())
    parser.add_argument('command', choices=['mirror', 'deb-src'])
    args = parser.parse_args(argv)

    entries = read_entries(args.apt_dir)
    where = f"{args.apt_dir}/sources.list, sources.list.d/*.list or *.sources"
    suites = ', '.join(sorted(DEBIAN_NAMES | ({args.codename} if args.codename else set())))
    if args.command == 'mirror':
        found = find_mirror(entries, args.codename)
        if not found:
            print(f'apt-sources.py: no enabled deb or deb-src entry of a plain Debian suite '
                  f'({suites}) in {where}', file=sys.stderr)
            return 1
        print(*found)
    else:
        lines = deb_src_lines(entries, args.codename)
        if not lines:
            print(f'apt-sources.py: no enabled deb entry of a Debian suite ({suites}) in {where}',
                  file=sys.stderr)
            return 1
        print('\n'.join(lines))
    return 0


if __name__ == '__main__':
    sys.exit(main())
