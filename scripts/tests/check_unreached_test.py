#!/usr/bin/env python3
"""The unreached check against a small tree: the baseline and the allowlist let their names stand, a
new unreached name fails, a baseline entry that is reached now fails until the baseline is
rewritten, and an allowlist entry needs a reason."""

import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check-unreached.py')

TREE = {
    'app/fleet/api/TruckCounts.h': 'int truckCount();\nclass TruckList {\n};\n',
    'app/fleet/logic/TruckCounts.cpp': '#include "fleet/api/TruckCounts.h"\nint truckCount() { return 1; }\n',
    'app/fleet/logic/FleetScreenRules.cpp': '#include "fleet/api/TruckCounts.h"\nTruckList list;\nint shown = truckCount();\n',
    # Called by a test alone: debt the baseline carries.
    'app/fleet/logic/Unwired.h': 'int unwiredRule();\n',
    # A seam only tests use, on the allowlist.
    'app/fleet/logic/ClockSeam.h': 'void shiftClockForTests(int seconds);\n',
    'app/fleet/tests/FleetTest.cpp': 'int a = unwiredRule();\nvoid b() { shiftClockForTests(1); }\n',
    # A test file's own declarations are never product names.
    'app/fleet/tests/FleetFixture.h': 'int fixtureOnly();\n',
}
BASELINE = 'app/fleet/logic/Unwired.h: #include\napp/fleet/logic/Unwired.h: unwiredRule\n'
ALLOWLIST = ('app/fleet/logic/ClockSeam.h: #include | tests include the clock seam alone\n'
             'app/fleet/logic/ClockSeam.h: shiftClockForTests | tests move the clock without waiting\n')


def run(files, baseline, allowlist, *extra):
    with tempfile.TemporaryDirectory() as folder:
        root, lists = os.path.join(folder, 'tree'), os.path.join(folder, 'lists')
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as out:
                out.write(text)
        os.makedirs(lists)
        for name, text in (('unreached-baseline.txt', baseline), ('unreached-allowlist.txt', allowlist)):
            with open(os.path.join(lists, name), 'w', encoding='utf-8') as out:
                out.write(text)
        result = subprocess.run([sys.executable, CHECK, '--root', root, '--lists', lists, *extra],
                                capture_output=True, text=True)
        if extra:
            # Rewritten: the check runs again over the same tree and lists.
            result = subprocess.run([sys.executable, CHECK, '--root', root, '--lists', lists],
                                    capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


def main():
    if not shutil.which('ctags'):
        print('needs ctags (universal-ctags)')
        return 1
    reached = dict(TREE, **{'app/fleet/logic/Wiring.cpp': 'int wired = unwiredRule();\n'})
    cases = [
        # (what, files, baseline, allowlist, extra arguments, exit, text the output must hold)
        ('the tree as it is', TREE, BASELINE, ALLOWLIST, (), 0, 'all in the baseline'),
        ('a name a macro names, the macro used elsewhere',
         dict(TREE, **{'app/fleet/api/Fields.h': 'int fieldOption();\n#define FIELD(x) \\\n    fieldOption()\n',
                       'app/fleet/logic/Record.cpp': '#include "fleet/api/Fields.h"\nint f = FIELD(1);\n'}), BASELINE, ALLOWLIST, (), 0, 'all in the baseline'),
        ('a header-only helper its own header uses',
         dict(TREE, **{'app/fleet/api/Inline.h': 'inline int helper() { return 1; }\ninline int outer() { return helper(); }\n',
                       'app/fleet/logic/Outer.cpp': '#include "../api/Inline.h"\nint o = outer();\n'}), BASELINE, ALLOWLIST, (), 0, 'all in the baseline'),
        ('a header-only helper nobody uses',
         dict(TREE, **{'app/fleet/api/Lonely.h': 'inline int lonely() { return 1; }\n'}), BASELINE, ALLOWLIST, (), 1,
         'app/fleet/api/Lonely.h: lonely: unreached'),
        ('a class whose own source names it, its header included by tests alone',
         dict(TREE, **{'app/fleet/ui/Card.h': 'class FleetCard {\npublic:\n    void draw();\n};\n',
                       'app/fleet/ui/Card.cpp': '#include "fleet/ui/Card.h"\nvoid FleetCard::draw() { FleetCard* self = this; }\n',
                       'app/fleet/tests/CardTest.cpp': '#include "fleet/ui/Card.h"\n'}), BASELINE, ALLOWLIST, (), 1,
         'app/fleet/ui/Card.h: #include: unreached: included by no product file but its own'),
        ('a name that only a comment of its own header mentions',
         dict(TREE, **{'app/fleet/api/Noted.h': '// See notedRule.\ninline int notedRule() { return 1; }\n',
                       'app/fleet/logic/Noted.cpp': '#include "fleet/api/Noted.h"\n'}), BASELINE, ALLOWLIST, (), 1,
         'app/fleet/api/Noted.h: notedRule: unreached'),
        ('a new unreached name', dict(TREE, **{'app/fleet/logic/Fresh.h': 'int freshlyBuilt();\n'}), BASELINE, ALLOWLIST, (),
         1, 'app/fleet/logic/Fresh.h: freshlyBuilt: unreached'),
        ('a baseline name wired now', reached, BASELINE, ALLOWLIST, (), 1, 'unwiredRule: reached now, or gone: the baseline only shrinks'),
        ('the stale baseline tells how to rewrite it', reached, BASELINE, ALLOWLIST, (), 1, 'check-unreached.py --write-baseline'),
        ('the baseline rewritten', reached, BASELINE, ALLOWLIST, ('--write-baseline',), 0, 'all in the baseline'),
        ('a seam without the allowlist', TREE, BASELINE, '', (), 1, 'ClockSeam.h: shiftClockForTests: unreached'),
        ('an allowlist entry without a reason', TREE, BASELINE, 'app/fleet/logic/ClockSeam.h: shiftClockForTests\n', (), 1,
         'no reason given'),
        ('an allowlist entry reached now', dict(TREE, **{'app/fleet/logic/Uses.cpp': 'void c() { shiftClockForTests(2); }\n'}),
         BASELINE, ALLOWLIST, (), 1, 'take it out of the allowlist'),
    ]
    failures = []
    for what, files, baseline, allowlist, extra, code, expected in cases:
        got, out = run(files, baseline, allowlist, *extra)
        if got != code or expected not in out:
            failures.append(f'{what}: exit {got} (wanted {code}), "{expected}" wanted in:\n{out}')
    for failure in failures:
        print(failure)
    print(f'{len(cases)} cases, {len(failures)} failure(s)')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
