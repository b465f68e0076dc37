#!/usr/bin/env python3
"""Fails when two of the project's shared libraries define the same strong function symbol.

The return type is not part of a C++ function's symbol, so two libraries can define `f(int)` with
different return types; the dynamic linker then binds every call to whichever it finds first, and
the caller reads a value of the wrong type. Weak definitions (inline functions, templates) are
meant to be shared and are left out.

    scripts/check-symbols.py BUILD_DIR
"""
import glob
import os
import subprocess
import sys


def defined_functions(library):
    out = subprocess.run(['nm', '-D', '--defined-only', library], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == 'T' and parts[2].startswith('_Z'):
            names.add(parts[2])
    return names


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    libraries = sorted(glob.glob(os.path.join(sys.argv[1], 'lib', 'libquorvane_*.so')))
    if not libraries:
        print('symbol check: no libraries under ' + os.path.join(sys.argv[1], 'lib'), file=sys.stderr)
        return 1
    owners = {}
    for library in libraries:
        for name in defined_functions(library):
            owners.setdefault(name, []).append(os.path.basename(library))
    clashes = {name: libs for name, libs in owners.items() if len(libs) > 1}
    for name, libs in sorted(clashes.items()):
        demangled = subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip()
        print(f'symbol check: {demangled} is defined by {", ".join(libs)}')
    if clashes:
        print(f'symbol check: {len(clashes)} function(s) defined by more than one library')
        return 1
    print(f'symbol check: {len(libraries)} libraries, no function defined twice')
    return 0


if __name__ == '__main__':
    sys.exit(main())
