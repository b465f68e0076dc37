#!/usr/bin/env python3
"""Checks the layers of the application that the compiler alone does not keep.

Usage: check-architecture.py BUILD_DIR [SOURCE_DIR]

Includes (read from the sources, tests and generated files aside):
  - generic core (app/core) includes no header of the domain layer (app/domain) or of an area;
  - the domain layer includes no header of an area;
  - an area includes another area's headers only from that area's api/ folder;
  - only the clock seam reads the system's clock: SystemClock::instance() and Instant::nowUtc()
    appear in no other product file (code that needs "now" reads the clock it is given).
Links (read from BUILD_DIR/architecture/links.txt, which the configure step writes):
  - no library but a ui library (named *_ui) and the composition root links QtWidgets: the logic of
    core, the domain and every area (the empty ones too), and the backend server;
  - no area's ui library links another area's ui library (where one area shows another's widget,
    the showing area declares an extension point in its api/ and the owning area fills it).

Prints every violation as "path:line: rule: detail" (or "target: rule: detail") and exits 1 when
there is one.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CLOCK = re.compile(r'\bSystemClock::instance\s*\(|\bInstant::nowUtc\s*\(')
COMMENT = re.compile(r'//.*?$|/\*.*?\*/', re.S | re.M)

# The files that may read the system's clock: the seam itself, and the start of the process that
# creates the one system clock and hands it down.
CLOCK_SEAM = {
    'app/core/runtime/Clock.h',
    'app/core/runtime/Clock.cpp',
    'app/core/runtime/Instant.h',
    'app/core/runtime/Instant.cpp',
}
CLOCK_SEAM_FOLDERS = ('host/',)

# Libraries that may link QtWidgets besides the *_ui ones: the composition root over all screens.
WIDGET_LIBRARIES = {'quorvane_root'}


def product_files(root, top):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        rel = os.path.relpath(folder, root)
        parts = rel.split(os.sep)
        if 'tests' in parts or 'build' in parts[:1]:
            dirs[:] = []
            continue
        for name in files:
            if name.endswith(('.h', '.cpp')):
                yield os.path.join(rel, name).replace(os.sep, '/')


def areas_of(root):
    app = os.path.join(root, 'app')
    return {d for d in os.listdir(app) if os.path.isdir(os.path.join(app, d)) and d not in ('core', 'domain', 'root')}


def check_includes(root, violations):
    areas = areas_of(root)
    for path in product_files(root, 'app'):
        parts = path.split('/')
        owner = parts[1]
        text = open(os.path.join(root, path), encoding='utf-8').read()
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            line = text.count('\n', 0, match.start()) + 1
            target = header.split('/')[0]
            if owner == 'core' and (target == 'domain' or target in areas or target == 'root'):
                violations.append(f'{path}:{line}: core includes the domain or an area: {header}')
            elif owner == 'domain' and (target in areas or target == 'root'):
                violations.append(f'{path}:{line}: the domain includes an area: {header}')
            elif owner in areas and target in areas and target != owner and not header.startswith(f'{target}/api/'):
                violations.append(f'{path}:{line}: an area includes another area outside its api/: {header}')
            elif owner in areas | {'core', 'domain'} and target == 'root':
                violations.append(f'{path}:{line}: the composition root is included: {header}')


def check_clock(root, violations):
    for top in ('app', 'backend', 'host', 'plugins'):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for path in product_files(root, top):
            if path in CLOCK_SEAM or path.startswith(CLOCK_SEAM_FOLDERS):
                continue
            text = open(os.path.join(root, path), encoding='utf-8').read()
            code = COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
            for match in CLOCK.finditer(code):
                line = code.count('\n', 0, match.start()) + 1
                violations.append(f'{path}:{line}: the system clock outside its seam: {match.group(0)[:-1].strip()}')


def ui_area(name, areas):
    match = re.fullmatch(r'quorvane_(\w+?)_ui', name)
    return match.group(1) if match and match.group(1) in areas else None


def check_links(build, root, violations):
    listing = os.path.join(build, 'architecture', 'links.txt')
    if not os.path.exists(listing):
        violations.append(f'{listing}: missing: configure the build first')
        return
    areas = areas_of(root)
    for row in open(listing, encoding='utf-8').read().splitlines():
        if not row.strip():
            continue
        name, folder, linked = (row.split('\t') + ['', ''])[:3]
        closure = set(filter(None, linked.split(';')))
        in_product = folder.startswith(('app/', 'backend/')) and '/tests' not in f'/{folder}'
        if not in_product:
            continue
        widgets = bool(closure & {'Qt6::Widgets', 'Qt::Widgets'})
        if widgets and not name.endswith('_ui') and name not in WIDGET_LIBRARIES:
            violations.append(f'{name}: a library that is not a ui library links QtWidgets ({folder})')
        own = ui_area(name, areas)
        if own:
            others = sorted(t for t in closure if ui_area(t, areas) and ui_area(t, areas) != own)
            if others:
                violations.append(f'{name}: an area\'s ui library links another area\'s: {", ".join(others)}')


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    root = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    violations = []
    check_includes(root, violations)
    check_clock(root, violations)
    check_links(build, root, violations)
    for violation in violations:
        print(violation)
    if violations:
        print(f'architecture check: {len(violations)} violation(s)', file=sys.stderr)
        return 1
    print('architecture check: the layers hold')
    return 0


if __name__ == '__main__':
    sys.exit(main())
