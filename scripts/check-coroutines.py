#!/usr/bin/env python3
"""Names the coroutine forms that GCC 12 gets wrong; each has crashed or corrupted the heap here.

- conditional: a statement that awaits and holds a conditional operator (?:). GCC 12 destroys the
  temporaries of a conditional expression twice when the full expression it is part of contains a
  co_await: `T v = c ? co_await a() : co_await b();`, `co_await f(c ? QString(x) : QString())` and
  the like free what they made a second time, which shows up later as a crash far from the
  statement. The value is chosen in a statement of its own before it is awaited (or with if/else).
- called lambda: a coroutine lambda (its own body awaits, returns or yields as a coroutine) that
  captures anything and is called where it is written, `[&]() -> QCoro::Task<> { co_await x; }()`.
  The captures live in the closure, a temporary that ends with the statement, while the frame reads
  them through it at every resumption (a captured `this` or reference is read from it too). The
  closure is kept as a variable for as long as the task runs, or the lambda captures nothing and
  takes what it reads as parameters, which live in the frame.
- owning capture: a statement that awaits and makes a lambda that captures anything but `this` and
  references (a by-value, `=`, `*this` or initialised capture). GCC 12 destroys such a temporary
  closure twice; one of `this` and references has nothing to free. The lambda is made in a
  statement of its own before the one that awaits. The statements of a lambda's body are judged
  on their own.
- one by one (product code): a task started side by side with others (a named local, `QCoro::Task<T> a
  = readA();` or `auto a = readA();` awaited by name) awaited by itself while another one started
  before it has not been awaited or handed on yet. Tasks start when they are made; should the awaited
  one fail, the caller leaves and destroys the other while its coroutine still waits, and that one
  runs on from the event loop into whatever it reads (the caller's members, a client, the frame's
  references). They are awaited together through awaitEvery (core/runtime/AwaitEvery.h), which hands
  on the first failure once every one has ended. An await inside a try whose catch (...) lets nothing
  out is no place of this form; the check cannot tell a task that never fails from one that can.

Usage: scripts/check-coroutines.py [source root]; lists the places and fails when there are any.
"""
import pathlib
import re
import subprocess
import sys

COROUTINE_WORD = re.compile(r'\b(?:co_await|co_return|co_yield)\b')
# Words after which a [ starts an expression, not a subscript or a declarator.
EXPRESSION_WORDS = {'return', 'co_return', 'co_yield', 'co_await', 'case', 'else', 'do', 'throw', 'and', 'or',
                    'not'}
CLOSERS = {'(': ')', '[': ']', '{': '}'}


def code_of(text):
    """The text with comments, string and character literals blanked, lines kept."""
    def blank(match):
        return re.sub(r'[^\n]', ' ', match.group(0))
    # A ' after a digit is a digit separator (1'000), unless it follows the u8 of a character literal.
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"'
                         r'|(?:(?<![0-9A-Fa-f])|(?<=u8))\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(blank, text)


def matching(code, start):
    """The index just past the bracket that closes the one at start (brackets of all kinds nest)."""
    stack = []
    for index in range(start, len(code)):
        char = code[index]
        if char in CLOSERS:
            stack.append(CLOSERS[char])
        elif char in ')]}':
            if not stack or stack.pop() != char:
                return None
            if not stack:
                return index + 1
    return None


def skip_space(code, index):
    while index < len(code) and code[index].isspace():
        index += 1
    return index


class Lambda:
    def __init__(self, start, captures, body_start, end):
        self.start = start  # the introducer's [
        self.captures = captures  # the capture items as written
        self.body_start = body_start  # the body's {
        self.end = end  # just past the body's }


def lambda_at(code, start):
    """The lambda whose introducer is the [ at start, or None where that [ is a subscript, an array's
    bound, an attribute or a structured binding."""
    if code.startswith('[[', start) or (start > 0 and code[start - 1] == '['):
        return None
    last = start - 1
    while last >= 0 and code[last].isspace():
        last -= 1
    if last >= 0 and code[last] in ')]':
        return None
    if last >= 0 and (code[last].isalnum() or code[last] == '_'):
        first = last
        while first > 0 and (code[first - 1].isalnum() or code[first - 1] == '_'):
            first -= 1
        if code[first:last + 1] not in EXPRESSION_WORDS:
            return None
    close = matching(code, start)
    if close is None:
        return None
    index = skip_space(code, close)
    if code.startswith('<', index):  # the template parameters of a generic lambda
        depth = 0
        while index < len(code):
            depth += {'<': 1, '>': -1}.get(code[index], 0)
            index += 1
            if depth == 0:
                break
        index = skip_space(code, index)
    if code.startswith('(', index):
        parameters_end = matching(code, index)
        if parameters_end is None:
            return None
        index = parameters_end
    # Specifiers, attributes, a trailing return type or a requires-clause up to the body; a ; = or
    # : first means it was no lambda (a structured binding, an array's initialiser).
    head = re.match(r'[^;{}=:]*', code[index:]).group(0)
    # Colons of a qualified name in a trailing return type.
    head_end = index + len(head)
    while code.startswith('::', head_end):
        head_end += 2
        head_end += len(re.match(r'[^;{}=:]*', code[head_end:]).group(0))
    if not code.startswith('{', head_end):
        return None
    head = code[index:head_end].strip()
    if head and not re.match(r'(?:mutable|constexpr|consteval|static|noexcept|->|\[\[|requires)\b|->|\[\[', head):
        return None
    end = matching(code, head_end)
    if end is None:
        return None
    return Lambda(start, capture_items(code[start + 1:close - 1]), head_end, end)


def capture_items(text):
    """The capture list split at its own commas (those inside an initialiser's brackets kept)."""
    items, depth, current = [], 0, ''
    for index, char in enumerate(text):
        if char in '([{<':
            depth += 1
        elif char in ')]}' or (char == '>' and text[index - 1:index] != '-'):
            depth = max(depth - 1, 0)
        if char == ',' and depth == 0:
            items.append(current.strip())
            current = ''
        else:
            current += char
    if current.strip():
        items.append(current.strip())
    return [item for item in items if item]


def owns(item):
    """Whether a capture holds a value of its own that the closure must free: by value (also the
    `=` default and `*this`) or initialised by value. `this`, `&`, `&name` and `&name = ...` hold
    only a pointer or a reference."""
    return not (item == 'this' or item.startswith('&'))


def lambdas_of(code):
    found = []
    for match in re.finditer(r'\[', code):
        found_lambda = lambda_at(code, match.start())
        if found_lambda:
            found.append(found_lambda)
    return found


def is_coroutine(code, body_start, end, lambdas):
    """Whether the body from body_start to end awaits, returns or yields itself, not only within a
    lambda of its own."""
    inner = [(each.start, each.end) for each in lambdas if body_start < each.start and each.end <= end]
    for word in COROUTINE_WORD.finditer(code, body_start, end):
        if not any(start <= word.start() < stop for start, stop in inner):
            return True
    return False


def statements(code, begin, end, lambdas):
    """The statements from begin to end as (start, stop, lambdas made in it): a statement ends at a ;
    { or } outside brackets; a lambda in it belongs to it whole, and its body's statements are its own."""
    by_start = {each.start: each for each in lambdas}
    found, start, depth, made = [], begin, 0, []
    index = begin
    while index < end:
        char = code[index]
        if char == '[' and index in by_start and by_start[index].end <= end:
            made.append(by_start[index])
            index = by_start[index].end
            continue
        if char in '([':
            depth += 1
        elif char in ')]':
            depth = max(depth - 1, 0)
        elif depth == 0 and char in ';{}':
            # (A braced initialiser inside brackets is part of its statement.)
            found.append((start, index, made))
            start, made = index + 1, []
        index += 1
    found.append((start, end, made))
    return found


def without_bodies(code, start, stop, made):
    """The statement's text with the bodies of the lambdas it makes blanked."""
    text = code[start:stop]
    for each in made:
        body_from, body_to = each.body_start - start, each.end - start
        text = text[:body_from] + '{' + ' ' * (body_to - body_from - 2) + '}' + text[body_to:]
    return text


# Named tasks: `QCoro::Task<...> name = ...` or `auto name = ...` that is awaited by name later.
TASK_LOCAL = re.compile(r'(?:\bQCoro::Task\s*<|(?<![\w:])auto\s+(?=\w+\s*=[^=]))')
BARE_AWAIT = re.compile(r'\bco_await\s+(?:std::move\(\s*(\w+)\s*\)|(\w+))(?=\s*[;),])')
LEAVING_WORD = re.compile(r'\b(?:throw|return|co_return)\b')
TRY_BEFORE = re.compile(r'\btry\s*$')
# Test code may hold a task back on purpose (to see what a dropped one does).
TEST_PATH = re.compile(r'(?:^|/)(?:tests?|testing)/')


def blanked_lambdas(code, begin, end, lambdas):
    """The code with the bodies of the lambdas inside begin..end blanked (their own scope)."""
    text = list(code)
    for each in lambdas:
        if begin <= each.start and each.end <= end and (each.body_start + 1, each.end - 1) != (begin, end):
            for index in range(each.body_start + 1, each.end - 1):
                if text[index] != '\n':
                    text[index] = ' '
    return ''.join(text)


def statement_end(code, start, end):
    """Where the statement from start ends: its ; outside brackets, or the bracket that closes around it."""
    depth = 0
    for index in range(start, end):
        char = code[index]
        if char in '([{':
            depth += 1
        elif char in ')]}':
            depth -= 1
            if depth < 0:
                return index
        elif char == ';' and depth == 0:
            return index
    return end


def task_locals(code, begin, end):
    """(name, start, end of its statement, declared as a task) of the named locals from begin to end."""
    found = []
    for match in TASK_LOCAL.finditer(code, begin, end):
        index = match.end()
        declared = match.group(0).startswith('QCoro')
        if declared:
            depth = 1
            while index < end and depth:
                depth += {'<': 1, '>': -1}.get(code[index], 0)
                index += 1
        name = re.match(r'\s*(\w+)\s*=[^=]', code[index:end])
        if not name or name.group(1) in ('operator',):
            continue
        found.append((name.group(1), match.start(), statement_end(code, match.start(), end), declared))
    return found


def blocks(code, begin, end):
    """(open, close) of every brace block from begin to end."""
    found, stack = [], []
    for index in range(begin, end):
        if code[index] == '{':
            stack.append(index)
        elif code[index] == '}' and stack:
            found.append((stack.pop(), index + 1))
    return found


def settled_at(code, at, scope, spans):
    """Whether the await at `at` sits in a try, inside `scope`, whose catch (...) lets nothing out."""
    for open_, close in sorted((span for span in spans if span[0] < at < span[1]), key=lambda span: -span[0]):
        if not (scope[0] <= open_ and close <= scope[1]):
            break
        if not TRY_BEFORE.search(code, max(0, open_ - 16), open_):
            continue
        index = close
        while True:
            handler = re.match(r'\s*catch\s*\(([^)]*)\)\s*\{', code[index:])
            if not handler:
                break
            body_open = index + handler.end() - 1
            body_close = next(stop for start, stop in spans if start == body_open)
            if handler.group(1).strip() == '...' and not LEAVING_WORD.search(code, body_open, body_close):
                return True
            index = body_close
    return False


def one_by_one(code, lambdas):
    """(offset, text) of each bare await of a named task while another one started beside it is
    still running: should the awaited one fail, the other is dropped while it runs on."""
    ranges = [(0, len(code))] + [(each.body_start + 1, each.end - 1) for each in lambdas]
    for begin, end in ranges:
        view = blanked_lambdas(code, begin, end, lambdas)
        spans = blocks(view, begin, end)
        awaits = {}
        for match in BARE_AWAIT.finditer(view, begin, end):
            awaits.setdefault(match.group(1) or match.group(2), []).append(match.start())
        started = []
        for name, start, stop, declared in task_locals(view, begin, end):
            if declared or any(at > stop for at in awaits.get(name, [])):
                scope = min((span for span in spans if span[0] < start < span[1]), key=lambda span: span[1] - span[0],
                            default=(begin, end))
                started.append((name, start, stop, scope))
        for name, start, stop, scope in started:
            at = next((each for each in awaits.get(name, []) if stop < each < scope[1]), None)
            if at is None or settled_at(view, at, scope, spans):
                continue
            beside = [other for other, other_start, other_stop, other_scope in started
                      if other != name and other_stop < at and other_scope[0] < at < other_scope[1]
                      and not re.search(r'\b' + re.escape(other) + r'\b', view[other_stop:at])]
            if beside:
                yield at, f'co_await {name} while {", ".join(beside)} run(s) beside it'



def file_findings(code, product=True):
    """(offset, form, text) of every place in one file's code; `product` where it is no test's."""
    if not COROUTINE_WORD.search(code):
        return
    lambdas = lambdas_of(code)
    if product:
        for offset, text in one_by_one(code, lambdas):
            yield offset, 'one by one', text
    # The file's top level, and each lambda's body as statements of its own.
    ranges = [(0, len(code))] + [(each.body_start + 1, each.end - 1) for each in lambdas]
    for begin, end in ranges:
        for start, stop, made in statements(code, begin, end, lambdas):
            text = without_bodies(code, start, stop, made)
            if not re.search(r'\bco_await\b', text):
                continue
            # "?" of a conditional; ":" that is not "::".
            if re.search(r'\?', text) and re.search(r'(?<!:):(?!:)', text):
                yield start, 'conditional', text
            if any(owns(item) for each in made for item in each.captures):
                yield start, 'owning capture', text
    for each in lambdas:
        if each.captures and code.startswith('(', skip_space(code, each.end)) \
                and is_coroutine(code, each.body_start, each.end, lambdas):
            yield each.start, 'called lambda', code[each.start:each.end]


def findings(root):
    files = subprocess.run(['git', '-C', str(root), 'ls-files', '*.cpp', '*.h'], check=True, capture_output=True,
                           text=True).stdout.split()
    for name in files:
        path = root / name
        if not path.is_file():
            continue
        code = code_of(path.read_text(encoding='utf-8', errors='replace'))
        for offset, form, text in sorted(file_findings(code, not TEST_PATH.search(name))):
            start = offset + len(text) - len(text.lstrip())
            line = code.count('\n', 0, start) + 1
            yield form, f'{name}:{line}: {form}: {" ".join(text.split())[:160]}'


ADVICE = {
    'conditional': 'awaiting statement(s) with a conditional operator: choose the value in a statement of its own '
                   'first (GCC 12 destroys the temporaries of such a conditional twice)',
    'called lambda': 'coroutine lambda(s) with captures called where written: keep the closure in a variable while '
                     'its task runs, or capture nothing and pass what it reads as parameters (the closure ends '
                     'with the statement, the frame reads its captures through it)',
    'one by one': 'await(s) of a task started side by side with others while they still run: await them together '
                  'through awaitEvery (a failure of the one awaited first leaves the others running on into what the '
                  'caller owned)',
    'owning capture': 'awaiting statement(s) that make a lambda capturing more than this and references: make the '
                      'lambda in a statement of its own first (GCC 12 destroys such a closure twice)',
}


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(findings(root))
    for _, place in found:
        print(place)
    for form, advice in ADVICE.items():
        count = sum(1 for each, _ in found if each == form)
        if count:
            print(f'{count} {advice}', file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
