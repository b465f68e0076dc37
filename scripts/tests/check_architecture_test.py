#!/usr/bin/env python3
"""The architecture check against a small tree: it holds when every rule is kept, and each planted
violation is reported under its rule."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check-architecture.py')

CLEAN = {
    'app/core/runtime/Clock.cpp': 'Instant now() { return SystemClock::instance().now(); }\n',
    'app/core/ui/Label.cpp': '#include "core/runtime/Clock.h"\n',
    'app/domain/fleet/Trucks.cpp': '#include "core/runtime/Clock.h"\n',
    'app/fleet/logic/FleetList.cpp': '#include "domain/fleet/Trucks.h"\n#include "people/api/PeopleProviders.h"\n',
    'app/fleet/tests/FleetTest.cpp': '#include "people/ui/Avatar.h"\n',
    'app/people/ui/Avatar.cpp': '#include "people/logic/Workers.h"\n// Instant::nowUtc() in a comment is no call\n',
    'app/root/AppRoot.cpp': '#include "people/ui/Avatar.h"\n',
    'host/main.cpp': 'SystemClock::instance();\n',
}
CLEAN_LINKS = [
    ('quorvane_core_ui', 'app/core/ui', 'Qt6::Widgets'),
    ('quorvane_fleet', 'app/fleet', 'quorvane_domain_fleet;Qt6::Core'),
    ('quorvane_fleet_ui', 'app/fleet/ui', 'quorvane_fleet;quorvane_core_ui;quorvane_domain_ui;Qt6::Widgets'),
    ('quorvane_people_ui', 'app/people/ui', 'quorvane_core_ui;Qt6::Widgets'),
    ('quorvane_root', 'app/root', 'quorvane_fleet_ui;quorvane_people_ui;Qt6::Widgets'),
    ('quorvane_testing', 'testing', 'Qt6::Widgets'),
]

# (rule as the check names it, files to add, links to add)
PLANTED = [
    ('core includes the domain or an area', {'app/core/util/Text.cpp': '#include "domain/fleet/Trucks.h"\n'}, []),
    ('core includes the domain or an area', {'app/core/shell/Route.cpp': '#include "fleet/api/FleetRoutes.h"\n'}, []),
    ('the domain includes an area', {'app/domain/home/Home.cpp': '#include "work_orders/api/Trips.h"\n'}, []),
    ('an area includes another area outside its api/', {'app/fleet/ui/Grid.cpp': '#include "people/ui/Avatar.h"\n'}, []),
    ('the system clock outside its seam', {'app/fleet/logic/Due.cpp': 'auto t = Instant::nowUtc();\n'}, []),
    ('the system clock outside its seam', {'app/core/ui/Banner.h': 'Clock& c = SystemClock::instance();\n'}, []),
    ('a library that is not a ui library links QtWidgets', {}, [('quorvane_gps', 'app/gps', 'quorvane_core;Qt6::Widgets')]),
    ('a library that is not a ui library links QtWidgets', {}, [('quorvane_backend_rest', 'backend/server/rest', 'Qt6::Widgets')]),
    ("an area's ui library links another area's", {}, [('quorvane_settings_ui', 'app/settings/ui', 'quorvane_team_ui;Qt6::Widgets'),
                                                       ('quorvane_team_ui', 'app/team/ui', 'Qt6::Widgets')]),
]


def make_tree(folder, files, links):
    for area in ('fleet', 'people', 'gps', 'settings', 'team', 'work_orders'):
        os.makedirs(os.path.join(folder, 'app', area), exist_ok=True)
    for path, text in files.items():
        full = os.path.join(folder, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as out:
            out.write(text)
    os.makedirs(os.path.join(folder, 'build', 'architecture'), exist_ok=True)
    with open(os.path.join(folder, 'build', 'architecture', 'links.txt'), 'w', encoding='utf-8') as out:
        for name, where, linked in links:
            out.write(f'{name}\t{where}\t{linked}\n')


def run(files, links):
    with tempfile.TemporaryDirectory() as folder:
        make_tree(folder, files, links)
        result = subprocess.run([sys.executable, CHECK, os.path.join(folder, 'build'), folder],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


def main():
    failures = []
    code, out = run(CLEAN, CLEAN_LINKS)
    if code != 0:
        failures.append(f'the clean tree fails:\n{out}')
    for rule, files, links in PLANTED:
        code, out = run({**CLEAN, **files}, CLEAN_LINKS + links)
        reported = [line for line in out.splitlines() if f': {rule}' in line]
        if code != 1 or len(reported) != 1:
            failures.append(f'planted "{rule}" ({list(files) or [l[0] for l in links]}): exit {code}, got:\n{out}')
    for failure in failures:
        print(failure)
    print(f'{len(PLANTED)} planted violations, {len(failures)} failure(s)')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
