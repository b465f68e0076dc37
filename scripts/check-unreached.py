#!/usr/bin/env python3
"""Checks that what the product declares is used by the product: every function, class and struct
declared in a product header (app/, backend/, host/, plugins/; tests, test support and benchmarks
left out) has its name in some product source beyond the files that declare and define it. A
name that only tests reach is a behaviour built and never wired into a screen, a repository, a
handler or a job.

A header that no product file includes but its own source is listed as a whole ("header: #include"):
its names may mention one another in its own files, and still nothing but tests reaches them.

Usage: check-unreached.py [--root DIR] [--list] [--write-baseline]

Two lists beside this script, one entry a line ("header: name", "#" starts a comment):
  - unreached-allowlist.txt: seams kept for tests alone, each with its reason after " | ";
  - unreached-baseline.txt: the names that were unreached when the check came in, to be wired or
    removed. It only shrinks: a name that is reached (or gone) must leave it, and
    --write-baseline rewrites it from the tree as it is.
The check fails on an unreached name in neither list, on a baseline entry that is reached now, and
on an allowlist entry that is reached now or has no reason.

A name used through a macro counts as used where the macro is; a mention in a comment is no use. A name used only through a signal-slot string or a virtual call from its base class can
show up without being unused: read before removing. Overrides, operators, constructors, Qt's meta
methods and main are skipped. Needs universal-ctags.
"""

import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys

PRODUCT_TOPS = ('app', 'backend', 'host', 'plugins')
NOT_PRODUCT = {'tests', 'testing', 'harness', 'bench', 'benchmarks'}
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.sql')
HEADER_EXT = ('.h', '.hpp')
# Names called by Qt, the standard library or the compiler, not by our code.
SKIP_NAMES = {
    'main', 'qt_metacall', 'qt_metacast', 'metaObject', 'staticMetaObject', 'event', 'eventFilter',
    'paintEvent', 'resizeEvent', 'showEvent', 'hideEvent', 'closeEvent', 'keyPressEvent',
    'mousePressEvent', 'mouseReleaseEvent', 'mouseMoveEvent', 'changeEvent', 'sizeHint',
    'minimumSizeHint', 'data', 'rowCount', 'columnCount', 'headerData', 'flags', 'setData',
    'roleNames', 'index', 'parent', 'timerEvent', 'focusInEvent', 'focusOutEvent', 'wheelEvent',
    'contextMenuEvent', 'enterEvent', 'leaveEvent', 'begin', 'end', 'size', 'swap', 'hash', 'qHash',
    'operator', 'to_json', 'from_json', 'adl_serializer', 'run'}
HERE = os.path.dirname(os.path.abspath(__file__))
ALLOWLIST = 'unreached-allowlist.txt'
# A macro's name and its body, continued lines included.
MACRO = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)(?:\([^)]*\))?((?:[^\n]*\\\n)*[^\n]*)', re.M)
BASELINE = 'unreached-baseline.txt'
WORD = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*[<"]([^">]+)[">]', re.M)
# The entry of a header that no product file includes but its own source.
WHOLE_HEADER = '#include'


# Comments and string literals: a name that only a comment mentions is not used (a literal is kept,
# since a name in a signal-slot string or a macro's text may be a use).
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)


def strip_comments(text):
    """The text with its comments blanked out, string literals left as they are."""
    return COMMENT.sub(lambda m: m.group(0) if m.group(0).startswith('"') else ' ', text)


def product_files(root):
    found = []
    for top in PRODUCT_TOPS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            rel = os.path.relpath(folder, root).replace(os.sep, '/')
            if NOT_PRODUCT & set(rel.split('/')):
                dirs[:] = []
                continue
            for name in files:
                lowered = name.lower()
                if name.endswith(SOURCE_EXT) and not name.endswith(('Test.cpp', 'Tests.cpp')) and 'benchmark' not in lowered:
                    found.append(f'{rel}/{name}')
    return sorted(found)


def declarations(root, headers):
    """(name, kind, header) of the functions, prototypes, classes and structs the headers declare."""
    if not headers:
        return []
    command = ['ctags', '--output-format=json', '--fields=+KZS', '--fields-C++=+{properties}', '--c++-kinds=+p',
               '--language-force=C++', '-L', '-', '-o', '-']
    result = subprocess.run(command, input='\n'.join(headers), capture_output=True, text=True, cwd=root, check=True)
    found = []
    for line in result.stdout.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        name, kind, path = tag.get('name', ''), tag.get('kind', ''), tag.get('path', '')
        if kind not in ('function', 'prototype', 'class', 'struct'):
            continue
        if any(word in tag.get('properties', '') for word in ('override', 'final', 'virtual')):
            continue
        if not re.fullmatch(r'[A-Za-z_][A-Za-z0-9_]{3,}', name) or name in SKIP_NAMES or name.startswith('__anon'):
            continue
        scope = tag.get('scope', '')
        if scope and scope.split('::')[-1] == name:  # a constructor
            continue
        found.append((name, kind, path))
    return found


def stem(path):
    return os.path.splitext(path)[0]


def unreached(root):
    """Sorted "header: name" of every declared name no product file uses but its own."""
    files = product_files(root)
    headers = [p for p in files if p.endswith(HEADER_EXT)]
    decls = declarations(root, headers)
    names = {d[0] for d in decls}
    texts = {}
    words_of = {}
    seen = collections.defaultdict(set)
    for path in files:
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as source:
            texts[path] = strip_comments(source.read())
        words_of[path] = set(WORD.findall(texts[path]))
        for word in words_of[path] & names:
            seen[word].add(path)

    # A macro used in another file uses the names its body names there.
    macros = collections.defaultdict(list)
    for path, text in texts.items():
        for match in MACRO.finditer(text):
            body_names = set(WORD.findall(match.group(2))) & names
            if body_names:
                macros[match.group(1)].append((path, body_names))
    for path, words in words_of.items():
        for macro in words & macros.keys():
            for defined_in, body_names in macros[macro]:
                if defined_in != path:
                    for word in body_names:
                        seen[word].add(path)

    def own_uses(name, kind, own_files):
        """Mentions of the name in its own header and source beyond declaring and defining it."""
        total = 0
        quoted = re.escape(name)
        for path in own_files:
            text = texts[path]
            uses = len(re.findall(r'\b%s\b' % quoted, text))
            if kind in ('class', 'struct'):
                uses -= len(re.findall(r'\b(?:class|struct)\s+(?:\w+\s+)?%s\b' % quoted, text))
                uses -= len(re.findall(r'\b%s\s*::' % quoted, text))
                uses -= len(re.findall(r'~%s\b' % quoted, text))
                uses -= len(re.findall(r'::%s\s*\(' % quoted, text))
                uses -= len(re.findall(r'^\s*(?:explicit\s+|constexpr\s+)*%s\s*\(' % quoted, text, re.M))
            total += uses
        return total

    overloads = collections.Counter((name, stem(path)) for name, kind, path in decls if kind in ('function', 'prototype'))
    found = set()
    for name, kind, header in decls:
        own = stem(header)
        if any(stem(p) != own for p in seen.get(name, ())):
            continue
        own_files = [p for p in seen.get(name, ()) if stem(p) == own]
        used_inside = own_uses(name, kind, own_files)
        # Each overload of a function is declared in the header and defined in the source, or, with
        # no source naming it or a body in the header, defined where it is declared.
        defined_apart = kind == 'prototype' and any(p != header for p in own_files)
        if kind in ('function', 'prototype') and used_inside > (2 if defined_apart else 1) * max(1, overloads[(name, own)]):
            continue
        if kind in ('class', 'struct') and used_inside > 0:
            continue
        found.add(f'{header}: {name}')

    # A header that no product file includes but its own source is reached by tests alone, whatever
    # its own files say of the names it declares (a class that names itself in its own source).
    by_base = collections.defaultdict(list)
    for header in headers:
        by_base[os.path.basename(header)].append(header)
    included_by = collections.defaultdict(set)
    for path, text in texts.items():
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            beside = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, '/')
            for header in by_base.get(os.path.basename(target), ()):
                if header == beside or header == target or header.endswith('/' + target):
                    included_by[header].add(path)
    for header in headers:
        if not any(stem(p) != stem(header) for p in included_by[header]):
            found.add(f'{header}: {WHOLE_HEADER}')
    return sorted(found)


def read_list(path, with_reason):
    """{entry: (line number, reason)} of a list file."""
    entries = {}
    if not os.path.exists(path):
        return entries
    for number, row in enumerate(open(path, encoding='utf-8').read().splitlines(), 1):
        row = row.strip()
        if not row or row.startswith('#'):
            continue
        entry, _, reason = row.partition('|') if with_reason else (row, '', '')
        entries[entry.strip()] = (number, reason.strip())
    return entries


def write_baseline(path, names):
    with open(path, 'w', encoding='utf-8') as out:
        out.write('# Names product headers declare that no product file uses, as they were when the unreached\n'
                  '# check came in: each is to be wired where its behaviour belongs, or removed. Only shrinks;\n'
                  '# rewritten by scripts/check-unreached.py --write-baseline.\n')
        for name in names:
            out.write(name + '\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--root', default=os.path.dirname(HERE), help='the project folder')
    parser.add_argument('--lists', help='the folder of the allowlist and the baseline (default: beside this script)')
    parser.add_argument('--list', action='store_true', help='print every unreached name and exit')
    parser.add_argument('--write-baseline', action='store_true', help='rewrite the baseline from the tree')
    args = parser.parse_args()
    if not shutil.which('ctags'):
        print('check-unreached: needs ctags (Debian package universal-ctags; scripts/setup.sh installs it)', file=sys.stderr)
        return 2
    root = os.path.abspath(args.root)
    lists = os.path.abspath(args.lists) if args.lists else HERE
    names = unreached(root)
    if args.list:
        for name in names:
            print(name)
        print(f'{len(names)} declared names are used by no product file but their own', file=sys.stderr)
        return 0
    allowlist = read_list(os.path.join(lists, ALLOWLIST), with_reason=True)
    baseline_path = os.path.join(lists, BASELINE)
    if args.write_baseline:
        write_baseline(baseline_path, [n for n in names if n not in allowlist])
        print(f'check-unreached: {baseline_path} rewritten')
        return 0
    baseline = read_list(baseline_path, with_reason=False)
    current = set(names)
    problems = []
    for name in names:
        if name not in allowlist and name not in baseline:
            what = 'included by' if name.endswith(': ' + WHOLE_HEADER) else 'used by'
            problems.append(f'{name}: unreached: {what} no product file but its own (wire it, remove it, or list a '
                            f'seam kept for tests in scripts/{ALLOWLIST} with its reason)')
    for name, (number, reason) in sorted(allowlist.items(), key=lambda item: item[1][0]):
        if name not in current:
            problems.append(f'scripts/{ALLOWLIST}:{number}: {name}: reached now, or gone: take it out of the allowlist')
        elif not reason:
            problems.append(f'scripts/{ALLOWLIST}:{number}: {name}: no reason given ("header: name | reason")')
    stale = [(number, name) for name, (number, _) in baseline.items() if name not in current]
    for number, name in sorted(stale):
        problems.append(f'scripts/{BASELINE}:{number}: {name}: reached now, or gone: the baseline only shrinks')
    for problem in problems:
        print(problem)
    if stale:
        print('rewrite the baseline with: python3 scripts/check-unreached.py --write-baseline', file=sys.stderr)
    if problems:
        print(f'unreached check: {len(problems)} problem(s)', file=sys.stderr)
        return 1
    print(f'unreached check: {len(names)} unreached names, all in the baseline ({len(baseline)}) or the allowlist ({len(allowlist)})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
