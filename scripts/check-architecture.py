#!/usr/bin/env python3
"""Checks the layers of the application that the compiler alone does not keep.

Usage: check-architecture.py BUILD_DIR [SOURCE_DIR]

Includes (read from the sources, tests and generated files aside; "..." and <...> includes alike,
each judged by the file it resolves to, so "people/api/../ui/Avatar.h" is a ui header):
  - generic core (app/core) includes no header of the domain layer (app/domain) or of an area;
  - the domain layer includes no header of an area;
  - an area includes another area's headers only from that area's api/ folder;
  - api-floor: an area's api/ (its records, interfaces and provider declarations) includes none of
    its own area's other folders, so that what another area includes shows it no internal: the
    area's feature folders stand above its api/, never below it;
  - nothing below the composition root includes it;
  - a file includes a header of another library only when its own library links that library;
  - area-cycle: the areas' includes of one another form layers, no cycle, the areas' modules
    (<Name>Module.cpp, where an area registers what it offers into the points of the areas below
    and above it) aside: where a lower area needs something of a higher one, the lower area
    declares the meeting point in its api/ and the higher area's module implements it.
Links (read from BUILD_DIR/architecture/links.txt, which the configure step writes for every
library of the project, whatever function made it):
  - core links no library of the domain or of an area, the domain none of an area;
  - of another area, an area links only the library named after it (quorvane_<area>, all of its
    logic) or one that compiles nothing but files of its api/: a library that compiles one api/ file
    beside its internals is judged by those internals;
  - an area's feature libraries link only those of the area made before them (in the order
    quorvane_add_library made them), and no libraries link in a cycle;
  - no library but a ui library (named *_ui) and the composition root links QtWidgets: the logic of
    core, the domain and every area (the empty ones too), and the backend server;
  - no area's ui library (quorvane_<area>_ui, or quorvane_<area>_<feature>_ui of a feature folder)
    links another area's ui library (where one area shows another's widget, the showing area
    declares an extension point in its api/ and the owning area fills it).
Code:
  - only the clock seam reads the system's clock, however it is spelled (SystemClock::instance(),
    Instant::nowUtc(), QDateTime::currentDateTime(), QDate::currentDate(), QTime::currentTime(),
    std::chrono::system_clock::now(), ...): code that needs "now" reads the clock it is given.
    Monotonic timers (QElapsedTimer, steady_clock) measure spans, not "now", and are free;
  - the helper that lets a task go unawaited (detachSelfContained, DetachedTask.h) is used only by
    core's own wrappers; everything else starts its work through startOwnedTask;
  - area ui code builds no bare QLabel: a label comes from the UI kit (plainTextLabel,
    richTextLabel), or its text format is set on it, so that text from data is never drawn as
    markup;
  - nothing under backend/ includes a header of Qt's Gui or Widgets modules (the server runs without a
    display), even where it would compile;
  - callback-bag: no struct or class of a product header under app/ holds 5 or more std::function
    data members (an alias of std::function counts as one, declared in the same header or in one it
    includes, plain or qualified as "Card::Click"). Areas meet
    through typed interfaces and pages' events are signals, so that a contribution nobody fills
    cannot pass unseen. The bags that were there when the rule came in are listed in
    scripts/callback-bag-baseline.txt ("header: Outer::Name | members"); that list only shrinks: a
    listed bag that grew past its count fails, and one that is gone or under 5 must leave it;
  - hand-json-mapper: no product header under app/ declares a hand-written mapper of a project struct
    from a row or JSON ("...FromRow", "...FromJson", "fromJson") or to JSON ("...ToJson", "toJson"):
    the struct is declared as a record (QUORVANE_RECORD), which generates its mapping. The mappers
    there when the rule came in are listed in scripts/json-mapper-baseline.txt, which only shrinks.
  The clock's spellings include those through a type alias ("using Stamp = QDateTime;" then
  "Stamp::currentDateTimeUtc()"), declared in the file or in a header it includes.

A violation that is kept on purpose is listed in scripts/architecture-exceptions.txt, one a line:
"where | rule | reason", where is a file or a library; an entry that matches nothing fails too.

Prints every violation as "path:line: rule: detail" (or "target: rule: detail") and exits 1 when
there is one.
"""

import collections
import os
import re
import sys
import types

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)
COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.S)

# Each spelling of "now", with a word that a file must hold for the spelling to be looked for.
CLOCK = [
    ('SystemClock', re.compile(r'\bSystemClock::instance\s*\(')),
    ('nowUtc', re.compile(r'\bInstant::nowUtc\s*\(')),
    ('QDateTime', re.compile(r'\bQDateTime::current(?:DateTime|DateTimeUtc|MSecsSinceEpoch|SecsSinceEpoch)\s*\(')),
    ('QDate', re.compile(r'\bQDate::currentDate\s*\(')),
    ('QTime', re.compile(r'\bQTime::currentTime\s*\(')),
    ('_clock', re.compile(r'\b(?:system_clock|high_resolution_clock|utc_clock|tai_clock|gps_clock|file_clock)::now\s*\(')),
    ('time', re.compile(r'\btime\s*\(\s*(?:nullptr|NULL|0)\s*\)')),
    ('gettimeofday', re.compile(r'\bgettimeofday\s*\(')),
    ('CLOCK_REALTIME', re.compile(r'\bclock_gettime\s*\(\s*CLOCK_REALTIME')),
]
# The clocks' classes as an alias may name them, with the calls on them that read "now".
CLOCK_CLASSES = [
    (r'(?:::)?QDateTime', r'current(?:DateTime|DateTimeUtc|MSecsSinceEpoch|SecsSinceEpoch)'),
    (r'(?:::)?QDate', r'currentDate'),
    (r'(?:::)?QTime', r'currentTime'),
    (r'(?:::)?(?:std::)?(?:chrono::)?(?:system_clock|high_resolution_clock|utc_clock|tai_clock|gps_clock|file_clock)', r'now'),
    (r'(?:::)?(?:quorvane::)?SystemClock', r'instance'),
    (r'(?:::)?(?:quorvane::)?Instant', r'nowUtc'),
]
CLOCK_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*([\w:\s]+?)\s*;|\btypedef\s+([\w:\s]+?)\s+(\w+)\s*;')
# What may stand before time(nullptr) for it to be the C library's: nothing, std:: or ::.
C_TIME = re.compile(r'(?:^|[^\w.:>])(?:std::|::)?$')

# The files that may read the system's clock: the application's seam, the server's own clock, and
# the start of the process that creates the one system clock and hands it down.
CLOCK_SEAM = {
    'app/core/runtime/Clock.h',
    'app/core/runtime/Clock.cpp',
    'app/core/runtime/Instant.h',
    'app/core/runtime/Instant.cpp',
    'backend/server/core/ServerClock.h',
    'backend/server/core/ServerClock.cpp',
}
CLOCK_SEAM_FOLDERS = ('host/',)

# Qt's modules that need a display or paint pictures, which the server never links.
GUI_MODULES = ('QtGui', 'QtWidgets', 'QtOpenGL', 'QtOpenGLWidgets', 'QtPrintSupport', 'QtSvg', 'QtSvgWidgets',
               'QtPdfWidgets', 'QtCharts')
QT_INCLUDE_ROOTS = ('/usr/include/x86_64-linux-gnu/qt6', '/usr/include/aarch64-linux-gnu/qt6', '/usr/include/qt6')

DETACH = re.compile(r'\bdetachSelfContained\s*\(')
DETACHED_HEADER = 'app/core/runtime/DetachedTask.h'

LABEL = re.compile(r'\bnew\s+QLabel\b|\bmake_(?:unique|shared)\s*<\s*QLabel\s*>|(?<![\w:<*&])QLabel\s+(\w+)\s*[({;]')
# "x = new QLabel(" or "x = wrap(new QLabel(": the name the label is kept under.
ASSIGNED = re.compile(r'([\w.\->\[\]]+)\s*=\s*(?:[\w:]+\s*\(\s*)?$')

# Libraries that may link QtWidgets besides the *_ui ones: the composition root over all screens.
WIDGET_LIBRARIES = {'quorvane_root', 'quorvane_root_areas', 'quorvane_areas_module', 'app'}

PRODUCT_TOPS = ('app', 'backend', 'host', 'plugins')
# Folders of test support and measurements beside the product.
NOT_PRODUCT = {'tests', 'testing', 'harness', 'bench', 'benchmarks'}

EXCEPTIONS = os.path.join('scripts', 'architecture-exceptions.txt')

BAG_BASELINE = os.path.join('scripts', 'callback-bag-baseline.txt')

MAPPER_BASELINE = os.path.join('scripts', 'json-mapper-baseline.txt')
# A declaration of a function that maps a struct from or to a row or JSON: the returned type, the name
# and the parameters.
JSON_MAPPER = re.compile(r'(?:^|[;{}]|\bpublic:|\bprivate:|\bprotected:)\s*((?:[\w:<>,\s*&]|\[\[nodiscard\]\])+?)\s+'
                         r'(\w*(?:FromRow|FromJson|ToJson|ToRow)|fromRow|fromJson|toJson|toRow)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)',
                         re.M)
# The generic record machinery, whose mappers are the records' own.
JSON_MAPPER_FREE = ('app/core/models/',)
BAG_LIMIT = 5
# The head of a struct or class with a body; a template's "class T" is no head, nor "enum class".
TYPE_HEAD = re.compile(r'(?<![<,\w])(?<![<,]\s)(?<!enum\s)\b(?:struct|class)\s+((?:\w+\s+)*?)(\w+)(?:\s+final)?'
                       r'\s*(?::(?!:)[^;{}()]*)?\{')
FUNCTION_ALIAS = re.compile(r'\busing\s+(\w+)\s*=\s*(?:::)?std::function\s*<|\btypedef\s+(?:::)?std::function\s*<[^;]*>\s*(\w+)\s*;')
ACCESS = re.compile(r'^\s*(?:(?:public|private|protected)\s*:|Q_OBJECT\b|Q_GADGET\b)\s*')
MEMBER_TYPE = re.compile(r'^(?:(?:mutable|const|static|inline)\s+)*(?:::)?(std::function\s*<|((?:\w+\s*::\s*)*\w+)\b)')


def product_files(root, top):
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        rel = os.path.relpath(folder, root)
        parts = rel.split(os.sep)
        if NOT_PRODUCT & set(parts) or 'build' in parts[:1]:
            dirs[:] = []
            continue
        dirs.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                yield os.path.join(rel, name).replace(os.sep, '/')


def is_product(path):
    parts = path.split('/')
    return parts[0] in PRODUCT_TOPS and not NOT_PRODUCT & set(parts[:-1])


def areas_of(root):
    app = os.path.join(root, 'app')
    if not os.path.isdir(app):
        return set()
    return {d for d in os.listdir(app) if os.path.isdir(os.path.join(app, d)) and d not in ('core', 'domain', 'root')}


def blank_comments(text):
    """The text with comments and string literals blanked (line breaks kept)."""
    def blank(match):
        token = match.group(0)
        if token.startswith('"'):
            return '""'
        return '\n' * token.count('\n')
    return COMMENT_OR_STRING.sub(blank, text)


def line_of(text, offset):
    return text.count('\n', 0, offset) + 1


class Tree:
    """The sources, read once."""

    def __init__(self, root):
        self.root = root
        self.areas = areas_of(root)
        self.files = [p for top in PRODUCT_TOPS if os.path.isdir(os.path.join(root, top))
                      for p in product_files(root, top)]
        self._texts = {}
        self._code = {}
        self._includes = {}
        self.include_roots = [r for r in ('app', 'backend/server', 'backend', '') if os.path.isdir(os.path.join(root, r))]

    def text(self, path):
        if path not in self._texts:
            with open(os.path.join(self.root, path), encoding='utf-8', errors='replace') as source:
                self._texts[path] = source.read()
        return self._texts[path]

    def code(self, path):
        if path not in self._code:
            self._code[path] = blank_comments(self.text(path))
        return self._code[path]

    def resolve(self, includer, header, quoted):
        """The project file an include reads, relative to the root, or None for a system header."""
        candidates = []
        if quoted:
            candidates.append(os.path.join(os.path.dirname(includer), header))
        candidates += [os.path.join(r, header) for r in self.include_roots]
        for candidate in candidates:
            path = os.path.normpath(candidate).replace(os.sep, '/')
            if not path.startswith('../') and os.path.isfile(os.path.join(self.root, path)):
                return path
        return None

    def includes(self, path):
        """(line, header as written, resolved path) of each project include of a file."""
        if path in self._includes:
            return self._includes[path]
        text = self.text(path)
        found = []
        for match in INCLUDE.finditer(text):
            resolved = self.resolve(path, match.group(2), match.group(1) == '"')
            if resolved:
                found.append((line_of(text, match.start()), match.group(2), resolved))
        self._includes[path] = found
        return found


class Library:
    def __init__(self, name, folder, closure, direct, sources, order):
        self.name = name
        self.folder = folder
        self.closure = closure
        self.direct = direct
        self.sources = sources
        self.order = order


def read_libraries(build):
    listing = os.path.join(build, 'architecture', 'links.txt')
    if not os.path.exists(listing):
        return None
    libraries = {}
    for row in open(listing, encoding='utf-8').read().splitlines():
        if not row.strip():
            continue
        name, folder, closure, direct, sources, made = (row.split('\t') + ['', '', '', '', ''])[:6]
        split = lambda value: [item for item in value.split(';') if item]
        libraries[name] = Library(name, folder, set(split(closure)), split(direct), split(sources),
                                  int(made) if made.strip().isdigit() else None)
    return libraries


def layer_of(path, areas):
    """('core'|'domain'|'root'|'area', area) for a file of app/, else (None, None)."""
    parts = path.split('/')
    if len(parts) < 3 or parts[0] != 'app':
        return None, None
    top = parts[1]
    if top in ('core', 'domain', 'root'):
        return top, None
    if top in areas:
        return 'area', top
    return None, None


def library_layer(library, areas):
    if library.folder == 'app':
        return 'root', None
    return layer_of(library.folder + '/x', areas)


def is_product_library(library):
    return is_product(library.folder + '/x')


def owners(libraries, tree):
    """Each product file's library: a source listed in it; a header beside such a source of the same
    name, or else named as the one source of that name in its area or core; a header of an api/
    folder with no source is the area's face, of no one library; any other header belongs to the
    library that holds most sources of its folder."""
    owner = {}
    by_folder = collections.defaultdict(collections.Counter)
    by_name = collections.defaultdict(set)
    for library in libraries.values():
        for source in library.sources:
            owner.setdefault(source, library.name)
            by_folder[os.path.dirname(source)][library.name] += 1
            if source.endswith('.cpp'):
                parts = source.split('/')
                by_name[('/'.join(parts[:2]), os.path.splitext(parts[-1])[0])].add(library.name)
    for path in tree.files:
        if path in owner:
            continue
        stem = os.path.splitext(path)[0]
        parts = path.split('/')
        named = by_name.get(('/'.join(parts[:2]), os.path.splitext(parts[-1])[0]), set())
        if stem + '.cpp' in owner:
            owner[path] = owner[stem + '.cpp']
        elif len(named) == 1:
            owner[path] = next(iter(named))
        elif '/api/' in path:
            continue
        else:
            counts = by_folder.get(os.path.dirname(path))
            if counts:
                owner[path] = counts.most_common(1)[0][0]
    return owner


def check_includes(tree, libraries, violations):
    areas = tree.areas
    owner = owners(libraries, tree) if libraries else {}
    for path in tree.files:
        kind, area = layer_of(path, areas)
        for line, header, resolved in tree.includes(path):
            where = f'{path}:{line}'
            shown = header if header == resolved.split('/', 1)[-1] else f'{header} ({resolved})'
            target, target_area = layer_of(resolved, areas)
            if kind == 'core' and target in ('domain', 'area', 'root'):
                violations.append((where, 'core includes the domain or an area', shown))
            elif kind == 'domain' and target in ('area', 'root'):
                violations.append((where, 'the domain includes an area', shown))
            elif kind == 'area' and target == 'area' and target_area != area \
                    and not resolved.startswith(f'app/{target_area}/api/'):
                violations.append((where, 'an area includes another area outside its api/', shown))
            elif kind == 'area' and target == 'area' and target_area == area \
                    and path.startswith(f'app/{area}/api/') and not resolved.startswith(f'app/{area}/api/'):
                violations.append((where, 'api-floor', f'{shown} is an internal of {area}: move what api/ needs of it into api/'))
            elif kind in ('core', 'domain', 'area') and target == 'root':
                violations.append((where, 'the composition root is included', shown))
            mine, theirs = owner.get(path), owner.get(resolved)
            if mine and theirs and mine != theirs and theirs not in libraries[mine].closure:
                violations.append((where, 'an include into a library the includer does not link',
                                   f'{shown} is in {theirs}, which {mine} does not link'))


def check_area_cycles(tree, violations):
    edges = collections.defaultdict(dict)
    for path in tree.files:
        kind, area = layer_of(path, tree.areas)
        if kind != 'area' or os.path.basename(path).endswith('Module.cpp'):
            continue
        for line, _, resolved in tree.includes(path):
            target, target_area = layer_of(resolved, tree.areas)
            if target == 'area' and target_area != area:
                edges[area].setdefault(target_area, f'{path}:{line}')
    graph = {area: types.SimpleNamespace(direct=set(edges[area])) for area in tree.areas}
    for group in cycles(graph):
        inside = [(a, b, edges[a][b]) for a in group for b in sorted(edges[a]) if b in group]
        violations.append((inside[0][2], 'area-cycle', 'the areas ' + ', '.join(group) + ' include one another: '
                           + '; '.join(f'{a} -> {b} ({where})' for a, b, where in inside)))


def clock_aliases(tree, path):
    """The clock spellings of a file's own aliases and those of the headers it includes: a type
    alias of a clock's class ("using Stamp = QDateTime;") reads the same clock under another name."""
    spellings = []
    for source in [path] + [resolved for _, _, resolved in tree.includes(path) if resolved.endswith('.h')]:
        for match in CLOCK_ALIAS.finditer(tree.code(source)):
            alias = match.group(1) or match.group(4)
            target = re.sub(r'\s+', '', match.group(2) or match.group(3))
            for word, pattern in CLOCK_CLASSES:
                if re.fullmatch(word, target):
                    spellings.append((alias, re.compile(r'\b%s\s*::\s*%s\s*\(' % (re.escape(alias), pattern))))
    return spellings


def check_clock(tree, violations):
    for path in tree.files:
        if path in CLOCK_SEAM or path.startswith(CLOCK_SEAM_FOLDERS):
            continue
        code = tree.code(path)
        spellings = CLOCK + (clock_aliases(tree, path) if 'using' in code or 'typedef' in code or tree.includes(path) else [])
        for word, spelling in spellings:
            if word not in code:
                continue
            for match in spelling.finditer(code):
                if word == 'time' and not C_TIME.search(code[max(0, match.start() - 8):match.start()]):
                    continue
                spelled = match.group(0).split('(')[0].strip()
                violations.append((f'{path}:{line_of(code, match.start())}', 'the system clock outside its seam', spelled))


def gui_modules():
    """The Qt modules of windows and pictures, and each header name they install ("QImage"),
    read from Qt's include folder where it is; the module prefixes alone elsewhere."""
    names = {}
    for root in QT_INCLUDE_ROOTS:
        for module in GUI_MODULES:
            folder = os.path.join(root, module)
            if os.path.isdir(folder):
                for name in os.listdir(folder):
                    names.setdefault(name, module)
    return names


def check_backend_gui(tree, violations):
    """The server runs without a display: nothing under backend/ (its tests and harness among it)
    includes Qt's Gui or Widgets, even where the header would compile."""
    headers = gui_modules()
    for folder, dirs, files in os.walk(os.path.join(tree.root, 'backend')):
        dirs[:] = sorted(d for d in dirs if d != 'build')
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.relpath(os.path.join(folder, name), tree.root).replace(os.sep, '/')
            text = tree.text(path)
            for match in INCLUDE.finditer(text):
                if match.group(1) != '<':
                    continue
                header = match.group(2).strip()
                module = header.split('/', 1)[0] if '/' in header else headers.get(header)
                if module in GUI_MODULES:
                    violations.append((f'{path}:{line_of(text, match.start())}', 'a backend file includes Qt Gui or Widgets', header))


def check_detached(tree, violations):
    for path in tree.files:
        if path.startswith('app/core/'):
            continue
        for line, header, resolved in tree.includes(path):
            if resolved == DETACHED_HEADER:
                violations.append((f'{path}:{line}', 'the fire-and-forget helper outside core', header))
        code = tree.code(path)
        for match in DETACH.finditer(code) if 'detachSelfContained' in code else ():
            violations.append((f'{path}:{line_of(code, match.start())}', 'the fire-and-forget helper outside core',
                               'detachSelfContained()'))


def check_labels(tree, violations):
    for path in tree.files:
        kind, _ = layer_of(path, tree.areas)
        if kind != 'area':
            continue
        code = tree.code(path)
        for match in LABEL.finditer(code) if 'QLabel' in code else ():
            name = match.group(1)
            if name is None:
                start = code.rfind('\n', 0, match.start()) + 1
                statement = code[max(start, code.rfind(';', 0, match.start()) + 1, code.rfind('{', 0, match.start()) + 1):match.start()]
                kept = ASSIGNED.search(statement)
                name = kept.group(1) if kept else None
            if name:
                name = re.sub(r'^(?:auto\s*\*?\s*|QLabel\s*\*\s*|const\s+)', '', name)
                formatted = re.compile(r'(?<![\w.>])%s\s*(?:->|\.)\s*setTextFormat\s*\(' % re.escape(name))
                if formatted.search(code, match.end()):
                    continue
            violations.append((f'{path}:{line_of(code, match.start())}', 'a plain QLabel without a text format in area ui code',
                               f'{name or "an unnamed label"}: use plainTextLabel or richTextLabel (core/ui/TextLabels.h)'))


def member_statements(code, start):
    """The statements directly in the body that opens at code[start] ("{"), each with its offset;
    nested bodies shown as "{}"; a function's body ends its statement, an initializer's does not."""
    statements, current, begin, depth, i = [], [], None, 1, start + 1
    while i < len(code) and depth > 0:
        c = code[i]
        if c == '{':
            depth += 1
            if depth == 2:
                current.append('{}')
        elif c == '}':
            depth -= 1
            if depth == 1:
                rest = code[i + 1:i + 80].lstrip()
                if not rest.startswith((';', ',', ')')):
                    statements.append((begin, ''.join(current)))
                    current, begin = [], None
        elif depth == 1:
            if c == ';':
                statements.append((begin, ''.join(current)))
                current, begin = [], None
            else:
                if begin is None and not c.isspace():
                    begin = i
                current.append(c)
        i += 1
    return statements


def function_members(statements, aliases):
    """How many of the statements declare a std::function data member (not a function returning one)."""
    count = 0
    for _, statement in statements:
        statement = statement.strip()
        while True:
            stripped = ACCESS.sub('', statement, count=1)
            if stripped == statement:
                break
            statement = stripped
        match = MEMBER_TYPE.match(statement)
        # A qualified alias ("Card::Click", "ui::Click") is judged by its own name.
        if not match or (match.group(2) and re.split(r'\s*::\s*', match.group(2))[-1] not in aliases):
            continue
        rest = statement[match.end():]
        if match.group(1).startswith('std::function'):
            depth = 1
            for k, c in enumerate(rest):
                depth += {'<': 1, '>': -1}.get(c, 0)
                if depth == 0:
                    rest = rest[k + 1:]
                    break
            else:
                continue
        declarator = re.split(r'[={]', rest, 1)[0]
        if '(' in declarator or not re.fullmatch(r'\s*\w+\s*(?:\[[^\]]*\]\s*)?(?:,\s*\w+\s*)*', declarator):
            continue
        count += declarator.count(',') + 1
    return count


def function_aliases(tree, path, memo, stack=()):
    """The std::function aliases a header can use: its own and those of every project header it
    includes, directly or through others."""
    if path in memo:
        return memo[path]
    if path in stack:
        return set()
    found = {a or b for a, b in FUNCTION_ALIAS.findall(tree.code(path))}
    for _, _, resolved in tree.includes(path):
        if resolved.endswith('.h'):
            found |= function_aliases(tree, resolved, memo, stack + (path,))
    memo[path] = found
    return found


def callback_bags(tree):
    """(header, qualified name, line, std::function members) of each bag of 5 or more in app/'s
    product headers; a member typed through an alias of std::function counts, wherever the alias
    is declared."""
    bags = []
    memo = {}
    for path in tree.files:
        if not path.startswith('app/') or not path.endswith('.h'):
            continue
        code = tree.code(path)
        aliases = function_aliases(tree, path, memo)
        if 'function' not in code and not aliases:
            continue
        bodies = []
        for match in TYPE_HEAD.finditer(code):
            name = match.group(2)
            opened = match.end() - 1
            statements = member_statements(code, opened)
            depth, end = 0, opened
            for end in range(opened, len(code)):
                depth += {'{': 1, '}': -1}.get(code[end], 0)
                if depth == 0:
                    break
            outer = [n for (s, e, n) in bodies if s < opened < e]
            bodies.append((opened, end, '::'.join(outer + [name])))
            members = function_members(statements, aliases)
            if members >= BAG_LIMIT:
                bags.append((path, bodies[-1][2], line_of(code, match.start()), members))
    return bags


def read_bag_baseline(root):
    path = os.path.join(root, BAG_BASELINE)
    entries = []
    if not os.path.exists(path):
        return entries
    for number, row in enumerate(open(path, encoding='utf-8').read().splitlines(), 1):
        if not row.strip() or row.lstrip().startswith('#'):
            continue
        match = re.fullmatch(r'\s*([^:|\s]+):\s*([\w:]+)\s*\|\s*(\d+)\s*', row)
        entries.append((number, match.group(1), match.group(2), int(match.group(3))) if match else (number, None, None, row))
    return entries


def check_callback_bags(tree, violations):
    listed = {}
    for number, header, name, limit in read_bag_baseline(tree.root):
        if header is None:
            violations.append((f'{BAG_BASELINE}:{number}', 'callback-bag', f'not "header: Name | members": {limit}'))
        else:
            listed[(header, name)] = (number, limit)
    found = set()
    for header, name, line, members in callback_bags(tree):
        found.add((header, name))
        entry = listed.get((header, name))
        if entry is None:
            violations.append((f'{header}:{line}', 'callback-bag',
                               f'{name} holds {members} std::function members: give the behaviour a typed interface '
                               f'(core/runtime/MeetingPoint.h) and make widget events signals'))
        elif members > entry[1]:
            violations.append((f'{header}:{line}', 'callback-bag',
                               f'{name} holds {members} std::function members, more than the {entry[1]} of '
                               f'{BAG_BASELINE}:{entry[0]}'))
    for (header, name), (number, _) in sorted(listed.items(), key=lambda item: item[1][0]):
        if (header, name) not in found:
            violations.append((f'{BAG_BASELINE}:{number}', 'callback-bag',
                               f'{header}: {name} is gone or under {BAG_LIMIT} members: take it out of the baseline, which only shrinks'))


def project_types(tree):
    """The names of the structs and classes that app/'s product headers declare with a body."""
    names = set()
    for path in tree.files:
        if path.startswith('app/') and path.endswith('.h'):
            names.update(match.group(2) for match in TYPE_HEAD.finditer(tree.code(path)))
    return names


def base_type(text):
    """The type a declaration is about, wrappers and qualifiers aside: "std::optional<ns::Trip>" is Trip."""
    text = re.sub(r'\b(?:const|static|inline|virtual|constexpr|\[\[nodiscard\]\])\b|[&*]', ' ', text)
    inner = re.findall(r'\w+', re.sub(r'\b(?:std|QList|QVector|std::vector|optional|vector|QCoro|Task|QHash|QMap)\b', ' ', text))
    return inner[-1] if inner else None


def json_mappers(tree):
    """(header, "Struct::function", line) of each hand-written JSON mapper of a project struct that app/'s product
    headers declare: a free or static function that makes the struct from a row or JSON
    ("...FromRow", "...FromJson", "fromRow", "fromJson"), or one that writes it to JSON ("...ToJson",
    "toJson", "...ToRow")."""
    types = project_types(tree)
    found = []
    for path in tree.files:
        if not path.startswith('app/') or not path.endswith('.h') or path.startswith(JSON_MAPPER_FREE):
            continue
        code = tree.code(path)
        if 'son' not in code and 'Row' not in code:
            continue
        bodies = [(m.end() - 1, m.group(2)) for m in TYPE_HEAD.finditer(code)]
        for match in JSON_MAPPER.finditer(code):
            returned, name, parameters = match.group(1), match.group(2), match.group(3)
            if name.lower().endswith(('fromrow', 'fromjson')):
                if 'son' not in parameters:
                    continue  # made from another struct ("fromRow(const FormRow&)"), not from JSON
                about = base_type(returned)
            else:
                if 'son' not in returned:
                    continue
                about = base_type(parameters.split(',')[0]) if parameters.strip() else None
                if about is None:
                    # A member "toJson() const" writes the struct it is declared in.
                    enclosing = [n for (start, n) in bodies if start < match.start(2)]
                    about = enclosing[-1] if enclosing else None
            if about in types:
                found.append((path, f'{about}::{name}', line_of(code, match.start(2))))
    return found


def read_mapper_baseline(root):
    path = os.path.join(root, MAPPER_BASELINE)
    entries = []
    if not os.path.exists(path):
        return entries
    for number, row in enumerate(open(path, encoding='utf-8').read().splitlines(), 1):
        if not row.strip() or row.lstrip().startswith('#'):
            continue
        match = re.fullmatch(r'\s*([^:|\s]+):\s*(\w+::\w+)\s*', row)
        entries.append((number, match.group(1), match.group(2)) if match else (number, None, row))
    return entries


def check_json_mappers(tree, violations):
    listed = {}
    for number, header, name in read_mapper_baseline(tree.root):
        if header is None:
            violations.append((f'{MAPPER_BASELINE}:{number}', 'hand-json-mapper', f'not "header: Struct::function": {name}'))
        else:
            listed[(header, name)] = number
    found = set()
    for header, name, line in json_mappers(tree):
        found.add((header, name))
        if (header, name) not in listed:
            violations.append((f'{header}:{line}', 'hand-json-mapper',
                               f'{name} maps a record by hand: declare the struct with QUORVANE_RECORD '
                               f'(core/models/Record.h), which gives its JSON mapping'))
    for (header, name), number in sorted(listed.items(), key=lambda item: item[1]):
        if (header, name) not in found:
            violations.append((f'{MAPPER_BASELINE}:{number}', 'hand-json-mapper',
                               f'{header}: {name} is gone: take it out of the baseline, which only shrinks'))


def check_links(libraries, tree, violations):
    areas = tree.areas
    # Of another area, a library may be linked when it is the one named after the area (all of its
    # logic, api/ among it) or compiles nothing but that area's api/: a library that compiles one api/
    # file beside its internals is still its internals.
    api_holders = collections.defaultdict(set)
    for library in libraries.values():
        kind, area = library_layer(library, areas)
        if kind == 'area' and library.sources and all(s.startswith(f'app/{area}/api/') for s in library.sources):
            api_holders[area].add(library.name)
    for area in areas:
        api_holders[area].add(f'quorvane_{area}')

    product = {name: lib for name, lib in libraries.items() if is_product_library(lib)}
    for name, library in product.items():
        kind, area = library_layer(library, areas)
        layers = {t: library_layer(libraries[t], areas) for t in library.closure if t in libraries}
        if kind == 'core':
            bad = sorted(t for t, (k, _) in layers.items() if k in ('domain', 'area', 'root'))
            if bad:
                violations.append((name, 'core links the domain or an area', ', '.join(bad)))
        elif kind == 'domain':
            bad = sorted(t for t, (k, _) in layers.items() if k in ('area', 'root'))
            if bad:
                violations.append((name, 'the domain links an area', ', '.join(bad)))
        if kind == 'area':
            bad = sorted(t for t in library.direct if t in libraries and library_layer(libraries[t], areas)[0] == 'area'
                         and library_layer(libraries[t], areas)[1] != area
                         and t not in api_holders[library_layer(libraries[t], areas)[1]])
            if bad:
                violations.append((name, "an area links another area's internals", ', '.join(bad)))
            later = sorted(t for t in library.direct if t in libraries and library_layer(libraries[t], areas) == ('area', area)
                           and library.order is not None and libraries[t].order is not None
                           and libraries[t].order > library.order)
            if later:
                violations.append((name, "an area's feature library links one made after it", ', '.join(later)))
        widgets = bool(library.closure & {'Qt6::Widgets', 'Qt::Widgets'})
        if widgets and not name.endswith('_ui') and name not in WIDGET_LIBRARIES:
            violations.append((name, 'a library that is not a ui library links QtWidgets', library.folder))
        own = ui_area(name, areas)
        if own:
            others = sorted(t for t in library.closure if ui_area(t, areas) and ui_area(t, areas) != own)
            if others:
                violations.append((name, "an area's ui library links another area's", ', '.join(others)))
    for cycle in cycles(product):
        violations.append((cycle[0], 'libraries link in a cycle', ' -> '.join(cycle + [cycle[0]])))


def cycles(libraries):
    """One list of names per strongly connected group of more than one library (or one that links
    itself), over direct links."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(name):
        index[name] = low[name] = len(index)
        stack.append(name)
        on_stack.add(name)
        for target in libraries[name].direct:
            if target not in libraries:
                continue
            if target not in index:
                visit(target)
                low[name] = min(low[name], low[target])
            elif target in on_stack:
                low[name] = min(low[name], index[target])
        if low[name] == index[name]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == name:
                    break
            if len(group) > 1 or name in libraries[name].direct:
                found.append(sorted(group))

    for name in sorted(libraries):
        if name not in index:
            visit(name)
    return found


def ui_area(name, areas):
    """The area of a ui library: quorvane_<area>_ui, or quorvane_<area>_<feature>_ui of its feature folders."""
    match = re.fullmatch(r'quorvane_(\w+)_ui', name)
    if not match:
        return None
    return next((area for area in areas if match.group(1) == area or match.group(1).startswith(area + '_')), None)


def read_exceptions(root):
    path = os.path.join(root, EXCEPTIONS)
    entries = []
    if not os.path.exists(path):
        return entries
    for number, row in enumerate(open(path, encoding='utf-8').read().splitlines(), 1):
        if not row.strip() or row.lstrip().startswith('#'):
            continue
        fields = [field.strip() for field in row.split('|')]
        if len(fields) != 3 or not all(fields):
            entries.append((number, None, None, row))
        else:
            entries.append((number, fields[0], fields[1], fields[2]))
    return entries


def apply_exceptions(root, violations):
    entries = read_exceptions(root)
    kept, used = [], set()
    for where, rule, detail in violations:
        place = where.split(':', 1)[0]
        match = next((e for e in entries if e[1] == place and e[2] == rule), None)
        if match:
            used.add(match[0])
        else:
            kept.append((where, rule, detail))
    for number, place, rule, reason in entries:
        if place is None:
            kept.append((f'{EXCEPTIONS}:{number}', 'an exception that no longer applies', f'not "where | rule | reason": {reason}'))
        elif number not in used:
            kept.append((f'{EXCEPTIONS}:{number}', 'an exception that no longer applies', f'{place} keeps "{rule}"'))
    return kept


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    root = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tree = Tree(root)
    libraries = read_libraries(build)
    violations = []
    if libraries is None:
        violations.append((os.path.join(build, 'architecture', 'links.txt'), 'missing', 'configure the build first'))
        libraries = {}
    else:
        check_links(libraries, tree, violations)
    check_includes(tree, libraries, violations)
    check_area_cycles(tree, violations)
    check_clock(tree, violations)
    check_backend_gui(tree, violations)
    check_detached(tree, violations)
    check_labels(tree, violations)
    check_callback_bags(tree, violations)
    check_json_mappers(tree, violations)
    violations = apply_exceptions(root, violations)
    for where, rule, detail in violations:
        print(f'{where}: {rule}: {detail}')
    if violations:
        print(f'architecture check: {len(violations)} violation(s)', file=sys.stderr)
        return 1
    print('architecture check: the layers hold')
    return 0


if __name__ == '__main__':
    sys.exit(main())
