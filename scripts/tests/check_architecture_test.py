#!/usr/bin/env python3
"""The architecture check against a small tree: it holds when every rule is kept, and each planted
violation is reported under its rule, once."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check-architecture.py')

CLEAN = {
    'app/core/runtime/Clock.cpp': 'Instant now() { return SystemClock::instance().now(); }\n',
    'app/core/runtime/DetachedTask.h': 'inline void detachSelfContained(Task&& task) {}\n',
    'app/core/runtime/TimeLimit.h': '#include "core/runtime/DetachedTask.h"\nvoid f() { detail::detachSelfContained(g()); }\n',
    'app/core/ui/Label.cpp': '#include "core/runtime/Clock.h"\nauto* l = new QLabel(parent);\n',
    'app/core/runtime/Clock.h': 'class Clock;\n',
    'app/domain/fleet/Trucks.h': '#include <core/runtime/Clock.h>\n',
    'app/domain/fleet/Trucks.cpp': '#include "Trucks.h"\n#include "../../core/runtime/Clock.h"\n',
    'app/fleet/logic/FleetList.cpp': '#include "domain/fleet/Trucks.h"\n#include "people/api/PeopleProviders.h"\n'
                                     '#include <QString>\n#include <vector>\n'
                                     'QElapsedTimer held; auto t = std::chrono::steady_clock::now();\n',
    'app/fleet/logic/FleetList.h': 'class FleetList;\n',
    # The people's module registers into a point of the fleet, above it: no cycle of areas.
    'app/people/PeopleModule.cpp': '#include "fleet/api/FleetParts.h"\n',
    'app/fleet/api/FleetParts.h': 'class FleetParts;\n',
    'app/fleet/tests/FleetTest.cpp': '#include "people/ui/Avatar.h"\nauto d = QDate::currentDate();\nauto* l = new QLabel;\n',
    'app/fleet/ui/FleetScreen.cpp': '#include "fleet/logic/FleetList.h"\n'
                                    'auto* title = plainTextLabel(name, this);\n'
                                    'm_note = new QLabel(this);\nm_note->setTextFormat(Qt::RichText);\n'
                                    '// new QLabel(this) in a comment is none\n',
    'app/people/api/PeopleProviders.h': '#include "people/api/PeopleIds.h"\n#include <people/api/PeopleIds.h>\n'
                                        '#include "PeopleIds.h"\n#include "domain/fleet/Trucks.h"\nclass People;\n',
    'app/people/api/PeopleIds.h': 'class PeopleIds;\n',
    'app/people/logic/Workers.h': 'class Workers;\n',
    'app/people/ui/Avatar.h': 'class Avatar;\n',
    'app/people/ui/Avatar.cpp': '#include "people/logic/Workers.h"\n// Instant::nowUtc() in a comment is no call\n',
    'app/root/AppRoot.cpp': '#include "people/ui/Avatar.h"\nauto* l = new QLabel(this);\n',
    'app/settings/gmail/Mail.cpp': 'const char* text = "QDateTime::currentDateTime() in a string";\n',
    'backend/server/core/ServerClock.cpp': 'qint64 ServerClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }\n',
    'backend/server/storage/Files.cpp': 'auto hourAgo = QDateTime::currentDateTimeUtc();\n',
    'host/main.cpp': 'SystemClock::instance();\n',
    # Four callbacks, functions that return one, a vector of them and a test's bag: no bag.
    'app/fleet/ui/FleetCard.h': 'using Click = std::function<void()>;\n'
                                'struct FleetCardHooks {\n'
                                '    std::function<void()> onOpen;\n'
                                '    std::function<bool(const QString&)> confirm = [](const QString&) { return true; };\n'
                                '    Click onClose;\n'
                                'public:\n'
                                '    mutable std::function<QCoro::Task<std::optional<int>>(int, QString)> load{};\n'
                                '    std::function<void()> opener() const;\n'
                                '    std::function<void()> closer() const { return {}; }\n'
                                '    std::vector<std::function<void()>> listeners;\n'
                                '};\n'
                                'template <class T> struct Box { std::function<void()> a, b; };\n',
    'app/fleet/tests/FleetFakes.h': 'struct Fakes {\n' + ''.join(f'    std::function<void()> f{i};\n' for i in range(6)) + '};\n',
    # A bag that came before the rule, kept at its count.
    'app/people/ui/Roster.h': 'class Roster {\n    struct Hooks {\n'
                              + ''.join(f'        std::function<void(int)> on{i} = [](int) {{}};\n' for i in range(5)) + '    };\n};\n',
    'scripts/callback-bag-baseline.txt': '# bags before the rule\napp/people/ui/Roster.h: Roster::Hooks | 5\n',
    # A struct made from a form's row, not from JSON, is no mapper; a mapper the baseline lists is kept.
    'app/fleet/logic/Leg.h': 'struct Leg { int a; };\nLeg legFromRow(const Leg& leg, const FormRow& row);\n',
    'app/people/logic/Shift.h': 'struct Shift { int a; };\nShift shiftFromRow(const Json& row);\n',
    'scripts/json-mapper-baseline.txt': '# mappers before the rule\napp/people/logic/Shift.h: Shift::shiftFromRow\n',
    # An alias of a clock's class that nobody asks "now" is free; so are Gui headers outside backend/.
    'app/fleet/logic/Due.h': 'using Stamp = QDateTime;\nStamp due(const Stamp& from);\n',
    'app/fleet/ui/Picture.cpp': '#include <QImage>\n#include <QtGui/QPainter>\n',
    'scripts/architecture-exceptions.txt': '# kept on purpose\n'
                                           'backend/server/storage/Files.cpp | the system clock outside its seam | file times are the real clock\n',
}
# (name, folder, closure, direct links, sources); the place among made libraries is the row's.
CLEAN_LINKS = [
    ('quorvane_core_runtime', 'app/core/runtime', 'Qt6::Core', None, 'app/core/runtime/Clock.cpp'),
    ('quorvane_core_ui', 'app/core/ui', 'quorvane_core_runtime;Qt6::Widgets', None, 'app/core/ui/Label.cpp'),
    ('quorvane_core', 'app/core', 'quorvane_core_runtime', None, ''),
    ('quorvane_domain_fleet', 'app/domain/fleet', 'quorvane_core_runtime', None, 'app/domain/fleet/Trucks.cpp'),
    ('quorvane_people', 'app/people', 'quorvane_domain_fleet;quorvane_core_runtime', 'quorvane_domain_fleet',
     'app/people/logic/Workers.cpp;app/people/api/PeopleProviders.cpp'),
    ('quorvane_fleet', 'app/fleet', 'quorvane_people;quorvane_domain_fleet;quorvane_core_runtime;Qt6::Core',
     'quorvane_people;quorvane_domain_fleet', 'app/fleet/logic/FleetList.cpp'),
    ('quorvane_fleet_ui', 'app/fleet/ui', 'quorvane_fleet;quorvane_people;quorvane_domain_fleet;quorvane_core_runtime;quorvane_core_ui;Qt6::Widgets',
     'quorvane_fleet;quorvane_core_ui', 'app/fleet/ui/FleetScreen.cpp'),
    ('quorvane_people_ui', 'app/people/ui', 'quorvane_people;quorvane_core_ui;Qt6::Widgets', 'quorvane_people;quorvane_core_ui',
     'app/people/ui/Avatar.cpp'),
    ('quorvane_root', 'app/root', 'quorvane_fleet_ui;quorvane_people_ui;Qt6::Widgets', 'quorvane_fleet_ui;quorvane_people_ui',
     'app/root/AppRoot.cpp'),
    ('app', 'app', 'quorvane_root;Qt6::Widgets', 'quorvane_root', None),
    ('quorvane_testing', 'testing', 'Qt6::Widgets', None, ''),
]

# (rule as the check names it, files to add, links to add)
PLANTED = [
    ('core includes the domain or an area', {'app/core/util/Text.cpp': '#include "domain/fleet/Trucks.h"\n'}, []),
    ('core includes the domain or an area', {'app/core/shell/Route.cpp': '#include <people/api/PeopleProviders.h>\n'}, []),
    ('core includes the domain or an area', {'app/core/shell/Banner.cpp': '#include "../../fleet/logic/FleetList.h"\n'}, []),
    ('the domain includes an area', {'app/domain/home/Home.cpp': '#include "people/api/PeopleProviders.h"\n'}, []),
    ('the domain includes an area', {'app/domain/home/Tile.cpp': '#include <fleet/logic/FleetList.h>\n'}, []),
    ('the domain includes an area', {'app/domain/home/Card.cpp': '#include "../../people/ui/Avatar.h"\n'}, []),
    ('the domain includes an area', {'app/domain/fleet/Plates.cpp': '#include "core/../people/api/PeopleIds.h"\n'}, []),
    ('core includes the domain or an area', {'app/core/shell/Menu.cpp': '#include "people/api/../ui/Avatar.h"\n'}, []),
    ('an area includes another area outside its api/', {'app/fleet/views/Grid.cpp': '#include "people/ui/Avatar.h"\n'}, []),
    ('an area includes another area outside its api/', {'app/fleet/ui/Card.cpp': '#include "people/api/../logic/Workers.h"\n'}, []),
    ('an area includes another area outside its api/', {'app/fleet/ui/Row.cpp': '#include <people/logic/Workers.h>\n'}, []),
    ('api-floor', {'app/people/api/PeopleViews.h': '#include "people/logic/Workers.h"\n'}, []),
    ('api-floor', {'app/people/api/PeopleViews.h': '#include <people/logic/Workers.h>\n'}, []),
    ('api-floor', {'app/people/api/PeopleViews.h': '#include "../logic/Workers.h"\n'}, []),
    ('api-floor', {'app/people/api/PeopleViews.h': '#include "people/api/../logic/Workers.h"\n'}, []),
    ('api-floor', {'app/people/api/PeopleProviders.cpp': '#include "people/logic/Workers.h"\n'}, []),
    ('area-cycle', {'app/settings/ui/Screen.cpp': '#include "team/api/TeamProviders.h"\n',
                    'app/team/api/TeamProviders.h': 'class TeamProviders;\n',
                    'app/team/ui/Pages.cpp': '#include "settings/api/Profile.h"\n',
                    'app/settings/api/Profile.h': 'class Profile;\n'}, []),
    ('area-cycle', {'app/people/logic/Roster.cpp': '#include "fleet/api/FleetParts.h"\n'}, []),
    ('the composition root is included', {'app/fleet/views/Tab.cpp': '#include "root/AppRoot.h"\n', 'app/root/AppRoot.h': 'class AppRoot;\n'}, []),
    ('the composition root is included', {'app/people/api/Boot.h': '#include <root/AppRoot.h>\n', 'app/root/AppRoot.h': 'class AppRoot;\n'}, []),
    ('an include into a library the includer does not link', {'app/people/logic/Workers.cpp': '#include "domain/fleet/Trucks.h"\n#include "core/ui/Label.h"\n',
                                                               'app/core/ui/Label.h': 'class Label;\n'}, []),
    ("an area's feature library links one made after it", {},
     [('quorvane_team_data', 'app/team', 'quorvane_team_rules', 'quorvane_team_rules', 'app/team/data/Members.cpp'),
      ('quorvane_team_rules', 'app/team', '', '', 'app/team/rules/Roles.cpp')]),
    ('libraries link in a cycle', {},
     [('quorvane_gps_track', 'app/gps', 'quorvane_domain_gps', 'quorvane_domain_gps', ''),
      ('quorvane_domain_gps', 'app/domain/gps', 'quorvane_domain_gpx', 'quorvane_domain_gpx', ''),
      ('quorvane_domain_gpx', 'app/domain/gps', 'quorvane_domain_gps', 'quorvane_domain_gps', '')]),
    ('core links the domain or an area', {}, [('quorvane_core_shell', 'app/core/shell', 'quorvane_domain_fleet;quorvane_core_runtime', None, '')]),
    ('core links the domain or an area', {}, [('quorvane_core_pdf', 'app/core/pdf', 'quorvane_fleet;quorvane_people', 'quorvane_fleet', '')]),
    ('the domain links an area', {}, [('quorvane_domain_home', 'app/domain/home', 'quorvane_people;quorvane_domain_fleet', 'quorvane_people', '')]),
    ("an area links another area's internals", {},
     [('quorvane_people_rules', 'app/people', '', '', 'app/people/rules/Shifts.cpp'),
      ('quorvane_settings', 'app/settings', 'quorvane_people_rules', 'quorvane_people_rules', 'app/settings/Prefs.cpp')]),
    ('a library that is not a ui library links QtWidgets', {}, [('quorvane_gps', 'app/gps', 'quorvane_core;Qt6::Widgets', None, '')]),
    ('a library that is not a ui library links QtWidgets', {}, [('quorvane_backend_rest', 'backend/server/rest', 'Qt6::Widgets', None, '')]),
    # Made by add_library, not by the project's helper: held all the same.
    ('a library that is not a ui library links QtWidgets', {}, [('quorvane_team', 'app/team', 'quorvane_core_ui;Qt6::Widgets', None, None)]),
    ("an area's ui library links another area's", {}, [('quorvane_settings_ui', 'app/settings/ui', 'quorvane_people;quorvane_people_ui;Qt6::Widgets', 'quorvane_people', '')]),
    # A feature folder's ui library is its area's all the same.
    ("an area's ui library links another area's", {}, [('quorvane_settings_mail_ui', 'app/settings/mail/ui', 'quorvane_people;quorvane_people_ui;Qt6::Widgets', 'quorvane_people', '')]),
    ('the system clock outside its seam', {'app/fleet/logic/Due.cpp': 'auto t = Instant::nowUtc();\n'}, []),
    ('the system clock outside its seam', {'app/core/ui/Banner.h': 'Clock& c = SystemClock::instance();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Age.cpp': 'const QDate today = QDate::currentDate();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Stamp.cpp': 'auto at = QDateTime::currentDateTimeUtc();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Held.cpp': 'qint64 at = QDateTime::currentMSecsSinceEpoch();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Shown.cpp': 'const QDateTime shown = QDateTime::currentDateTime();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Secs.cpp': 'qint64 at = QDateTime::currentSecsSinceEpoch();\n'}, []),
    ('the system clock outside its seam', {'app/people/logic/Fine.cpp': 'auto at = std::chrono::high_resolution_clock::now();\n'}, []),
    ('the system clock outside its seam', {'app/core/util/Utc.cpp': 'auto at = std::chrono::utc_clock::now();\n'}, []),
    ('the system clock outside its seam', {'app/core/util/Stamp.cpp': 'timeval tv; gettimeofday(&tv, nullptr);\n'}, []),
    ('the system clock outside its seam', {'backend/server/rest/Wall.cpp': 'timespec ts; clock_gettime(CLOCK_REALTIME, &ts);\n'}, []),
    ('the system clock outside its seam', {'app/fleet/logic/Epoch.cpp': 'const auto at = ::time(NULL);\n'}, []),
    ('the system clock outside its seam', {'app/fleet/ui/Clock.cpp': 'QTime shown = QTime::currentTime();\n'}, []),
    ('the system clock outside its seam', {'app/domain/fleet/Due.cpp': 'auto at = std::chrono::system_clock::now();\n'}, []),
    ('the system clock outside its seam', {'backend/server/rest/Ttl.cpp': 'auto at = std::time(nullptr);\n'}, []),
    ('the fire-and-forget helper outside core', {'app/fleet/logic/Race.cpp': 'void f() { detail::detachSelfContained(run()); }\n'}, []),
    ('the fire-and-forget helper outside core', {'app/fleet/logic/Race.h': '#include "core/runtime/DetachedTask.h"\n'}, []),
    ('the fire-and-forget helper outside core', {'app/domain/fleet/Sync.cpp': '#include <core/runtime/DetachedTask.h>\n'}, []),
    ('the fire-and-forget helper outside core', {'backend/server/rest/Push.cpp': 'void f() { detachSelfContained(send()); }\n'}, []),
    ('a plain QLabel without a text format in area ui code', {'app/fleet/ui/Badge.cpp': 'auto* badge = new QLabel(name, this);\n'}, []),
    ('a plain QLabel without a text format in area ui code', {'app/fleet/ui/Form.cpp': 'layout->addWidget(new QLabel(s(kTitle), this));\n'}, []),
    ('a plain QLabel without a text format in area ui code', {'app/people/ui/Card.cpp': 'm_title = new QLabel;\nm_other->setTextFormat(Qt::PlainText);\n'}, []),
    ('a plain QLabel without a text format in area ui code', {'app/people/ui/Row.cpp': 'QLabel caption(text);\n'}, []),
    ('a plain QLabel without a text format in area ui code', {'app/fleet/ui/Hint.cpp': 'auto hint = std::make_unique<QLabel>(text);\n'}, []),
    # Another label's text format does not cover this one.
    ('a plain QLabel without a text format in area ui code', {'app/fleet/ui/Pair.cpp': 'auto* a = new QLabel(x);\nauto* ab = new QLabel(y);\nab->setTextFormat(Qt::PlainText);\n'}, []),
    ('callback-bag', {'app/fleet/ui/FleetCard.h': CLEAN['app/fleet/ui/FleetCard.h'].replace(
        'public:\n', 'public:\n    Click onPin;\n')}, []),
    ('callback-bag', {'app/fleet/ui/FleetCard.h': CLEAN['app/fleet/ui/FleetCard.h'].replace('a, b;', 'a, b, c, d, e;')}, []),
    ('callback-bag', {'app/core/ui/Table.h': 'namespace ui {\nclass Table : public QWidget {\n    Q_OBJECT\npublic:\n    struct Options {\n'
                      + ''.join(f'        std::function<QString(const Row&)> text{i};\n' for i in range(5)) + '    };\n};\n}\n'}, []),
    ('callback-bag', {'app/people/ui/Roster.h': CLEAN['app/people/ui/Roster.h'].replace('    };', '        std::function<void()> more;\n    };')}, []),
    ('callback-bag', {'app/people/ui/Roster.h': CLEAN['app/people/ui/Roster.h'].replace('on4', 'other').replace(
        'std::function<void(int)> other = [](int) {};', 'int other = 0;')}, []),
    ('callback-bag', {'scripts/callback-bag-baseline.txt': CLEAN['scripts/callback-bag-baseline.txt'] + 'app/fleet/ui/FleetCard.h: Gone | 9\n'}, []),
    # A library of another area that compiles one api/ file beside its internals is still its internals.
    ("an area links another area's internals", {},
     [('quorvane_people_rules', 'app/people', '', '', 'app/people/rules/Shifts.cpp;app/people/api/PeopleCodes.cpp'),
      ('quorvane_settings', 'app/settings', 'quorvane_people_rules', 'quorvane_people_rules', 'app/settings/Prefs.cpp')]),
    # Members typed through an alias declared in another header, plain or qualified.
    ('callback-bag', {'app/fleet/ui/Tap.h': 'namespace ui { using Tap = std::function<void()>; }\n',
                      'app/fleet/ui/Panel.h': '#include "fleet/ui/Tap.h"\nstruct PanelHooks {\n'
                                              + ''.join(f'    ui::Tap on{i};\n' for i in range(5)) + '};\n'}, []),
    ('callback-bag', {'app/fleet/ui/Card.h': 'class Card {\npublic:\n    using Click = std::function<void()>;\n};\n',
                      'app/fleet/ui/Deck.h': '#include "fleet/ui/Card.h"\nstruct DeckHooks {\n'
                                             '    Card::Click open, close;\n    Card::Click pin;\n    std::function<void()> a, b;\n};\n'}, []),
    ('hand-json-mapper', {'app/fleet/logic/Stop.h': 'struct Stop { QString id; };\nStop stopFromRow(const Json& row);\n'}, []),
    ('hand-json-mapper', {'app/gps/logic/Fence.h': 'class Fence {\npublic:\n    static std::optional<Fence> fromJson(const nlohmann::json& j);\n};\n'}, []),
    ('hand-json-mapper', {'app/gps/logic/Zone.h': 'struct Zone {\n    Json toJson() const;\n};\n'}, []),
    ('hand-json-mapper', {'scripts/json-mapper-baseline.txt': CLEAN['scripts/json-mapper-baseline.txt'] + 'app/fleet/logic/Leg.h: Leg::legFromJson\n'}, []),
    ('a backend file includes Qt Gui or Widgets', {'backend/server/rest/Chart.cpp': '#include <QImage>\n'}, []),
    ('a backend file includes Qt Gui or Widgets', {'backend/server/rest/Form.cpp': '#include <QtWidgets/QWidget>\n'}, []),
    ('a backend file includes Qt Gui or Widgets', {'backend/tests/Shot.cpp': '#include <QGuiApplication>\n'}, []),
    ('the system clock outside its seam', {'app/fleet/logic/Alias.cpp': 'using Stamp = QDateTime;\nauto at = Stamp::currentDateTimeUtc();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/logic/Wall.cpp': 'typedef std::chrono::system_clock Wall;\nauto at = Wall::now();\n'}, []),
    ('the system clock outside its seam', {'app/fleet/logic/Late.cpp': '#include "fleet/logic/Due.h"\nbool late = Stamp::currentDateTime() > due(x);\n'}, []),
    ('an exception that no longer applies', {'scripts/architecture-exceptions.txt': CLEAN['scripts/architecture-exceptions.txt']
                                             + 'app/fleet/logic/FleetList.cpp | the system clock outside its seam | gone\n'}, []),
    ('an exception that no longer applies', {'scripts/architecture-exceptions.txt': CLEAN['scripts/architecture-exceptions.txt']
                                             + 'a line without its reason\n'}, []),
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
        for made, (name, where, closure, direct, sources) in enumerate(links):
            if direct is None:
                direct = closure
            # None: a library that the project's helper did not make, so it has no place.
            out.write(f'{name}\t{where}\t{closure}\t{direct}\t{sources or ""}\t{"" if sources is None else made}\n')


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
        reported = [line for line in out.splitlines() if f': {rule}: ' in line]
        if code != 1 or len(reported) != 1 or len(out.splitlines()) != 1:
            failures.append(f'planted "{rule}" ({list(files) or [l[0] for l in links]}): exit {code}, got:\n{out}')
    # An unconfigured build has no link listing: the check fails rather than hold the includes alone.
    with tempfile.TemporaryDirectory() as folder:
        make_tree(folder, CLEAN, CLEAN_LINKS)
        os.remove(os.path.join(folder, 'build', 'architecture', 'links.txt'))
        result = subprocess.run([sys.executable, CHECK, os.path.join(folder, 'build'), folder], capture_output=True, text=True)
        if result.returncode != 1 or ': missing: ' not in result.stdout:
            failures.append(f'a build without its link listing: exit {result.returncode}, got:\n{result.stdout}')
    for failure in failures:
        print(failure)
    print(f'{len(PLANTED)} planted violations, {len(failures)} failure(s)')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
