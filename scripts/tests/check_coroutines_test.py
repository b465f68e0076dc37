#!/usr/bin/env python3
"""The coroutine check against a small tree: each form it names is planted once per way of writing
it and named at its line; each form that is safe, or only looks like one, passes."""

import os
import re
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check-coroutines.py')

# (what, code, the form or forms named at the line marked HERE, or None where the code passes)
CASES = [
    # Conditional operator in an awaiting statement.
    ('a conditional between two awaits',
     'QCoro::Task<QString> pick(bool c)\n{\n    QString v = c ? co_await a() : co_await b(); // HERE\n    co_return v;\n}\n',
     'conditional'),
    ('a conditional in an awaited argument',
     'QCoro::Task<void> send(bool c)\n{\n    co_await post(c ? QString(x) : QString()); // HERE\n}\n', 'conditional'),
    ('the value chosen in a statement of its own',
     'QCoro::Task<void> send(bool c)\n{\n    const QString body = c ? x : y;\n    co_await post(body);\n}\n', None),
    ('a ?: in a string and a :: in an awaiting statement',
     'QCoro::Task<void> send()\n{\n    co_await post(u"why? because: "_s, Kind::plain);\n}\n', None),
    ('digit separators before a conditional of its own',
     'QCoro::Task<void> send(bool c)\n{\n    const qint64 at = fromMicros(1\'689\'000\'000);\n'
     '    const QString body = c ? x : y;\n    co_await post(body, at);\n}\n', None),

    # A coroutine lambda with captures called where it is written.
    ('captures by reference',
     'void watch()\n{\n    auto w = [&]() -> QCoro::Task<void> { // HERE\n        co_await x;\n        done = true;\n    }();\n}\n',
     'called lambda'),
    ('captures this',
     'void Watcher::watch()\n{\n    auto w = [this]() -> QCoro::Task<void> { co_await m_reply; }(); // HERE\n}\n',
     'called lambda'),
    ('captures by value',
     'void watch(int x)\n{\n    auto w = [x]() -> QCoro::Task<int> { co_return x; }(); // HERE\n}\n', 'called lambda'),
    ('an init capture',
     'void watch(QString name)\n{\n    auto w = [n = std::move(name)]() -> QCoro::Task<QString> { co_return n; }(); // HERE\n}\n',
     'called lambda'),
    ('a generator',
     'void count()\n{\n    auto g = [&]() -> QCoro::Generator<int> { co_yield limit; }(); // HERE\n}\n', 'called lambda'),
    ('called inside an argument',
     'TEST(Watch, Ends)\n{\n    const int got = runTask([&]() -> QCoro::Task<int> { // HERE\n'
     '        co_return co_await client.fetch();\n    }());\n}\n', 'called lambda'),
    ('kept as a variable, then called',
     'void watch()\n{\n    auto watching = [&]() -> QCoro::Task<void> { co_await x; done = true; };\n'
     '    auto w = watching();\n}\n', None),
    ('no captures, what it reads taken as parameters',
     'void watch(Client& client)\n{\n    auto w = [](Client& c) -> QCoro::Task<void> { co_await c.fetch(); }(client);\n}\n', None),
    ('returns a task without being a coroutine',
     'QCoro::Task<int> choose()\n{\n    QCoro::Task<int> work = [&]() -> QCoro::Task<int> {\n'
     '        if (hybrid)\n            return hybridFetch();\n        return plainFetch();\n    }();\n    return work;\n}\n'
     'QCoro::Task<void> route()\n{\n    co_await choose();\n}\n', None),
    ('a coroutine only in a lambda of its own body',
     'void make()\n{\n    auto start = [&] { return [](int v) -> QCoro::Task<int> { co_return v; }; }();\n}\n', None),

    # An awaiting statement that makes a lambda owning what it captures.
    ('a by-value capture in an awaiting statement',
     'QCoro::Task<void> run(int x)\n{\n    co_await each([x](int v) { use(x, v); }); // HERE\n}\n', 'owning capture'),
    ('a = capture in an awaiting statement',
     'QCoro::Task<void> run(int x)\n{\n    co_await each([=](int v) { use(x, v); }); // HERE\n}\n', 'owning capture'),
    ('an init capture in an awaiting statement',
     'QCoro::Task<void> run(QList<int> list)\n{\n    const auto r = co_await each( // HERE\n'
     '        [kept = std::move(list)](int v) { use(kept, v); });\n}\n', 'owning capture'),
    ('a *this capture in an awaiting statement',
     'QCoro::Task<void> Runner::run()\n{\n    co_await each([*this](int v) { use(v); }); // HERE\n}\n', 'owning capture'),
    ('a by-value capture in an awaiting condition',
     'QCoro::Task<void> run(int x)\n{\n    if (co_await any([x](int v) { return v == x; })) // HERE\n        done();\n}\n',
     'owning capture'),
    ('a by-value capture beside one of this',
     'QCoro::Task<void> Runner::run(int x)\n{\n    co_await each([this](int) {}, [this, x](int v) { use(x, v); }); // HERE\n}\n',
     'owning capture'),
    ('an awaiting statement inside a lambda body, judged on its own',
     'void run(int x)\n{\n    auto start = [&]() -> QCoro::Task<void> {\n        prepare();\n'
     '        co_await each([x](int v) { use(x, v); }); // HERE\n    };\n}\n', 'owning capture'),
    ('a lambda awaited where it is written',
     'QCoro::Task<void> run(int v)\n{\n    co_await [v]() -> QCoro::Task<void> { use(v); co_return; }(); // HERE\n}\n',
     ('called lambda', 'owning capture')),
    ('captures of this and references only',
     'QCoro::Task<void> Runner::run(QList<int>& list)\n{\n    co_await each([this, &list](int v) { use(list, v); });\n'
     '    co_await each([&](int v) { use(list, v); });\n    co_await each([&kept = list](int v) { use(kept, v); });\n}\n',
     None),
    ('the lambda made in a statement of its own first',
     'QCoro::Task<void> run(int x)\n{\n    const auto check = [x](int v) { use(x, v); };\n    co_await each(check);\n}\n', None),
    ('an awaiting lambda body in a statement that does not await',
     'void run(int x)\n{\n    connect(button, [x]() -> QCoro::Task<void> { co_await send(x); });\n'
     '    auto later = [&]() -> QCoro::Task<void> {\n        co_await ready();\n        post([x] { use(x); });\n    };\n}\n',
     None),
    ('subscripts in an awaiting statement',
     'QCoro::Task<void> run(QList<int> values, int i)\n{\n    co_await each(values[i], rows[i + 1][0], names()[i]);\n}\n',
     None),
    ('an array made in an awaiting statement',
     'QCoro::Task<void> run()\n{\n    co_await keep(new int[2]{1, 2});\n}\n', None),
    ('attributes and structured bindings in awaiting statements',
     'QCoro::Task<void> run()\n{\n    [[maybe_unused]] const auto r = co_await fetch();\n'
     '    [[nodiscard]] auto& [a, b] = co_await pair();\n    const auto [c, d] = co_await pair();\n}\n', None),
    ('an attribute on an awaiting statement\'s branch',
     'QCoro::Task<void> run()\n{\n    if (co_await ready()) [[likely]] {\n        post();\n    }\n}\n', None),
    # A task awaited by itself while another started beside it still runs.
    ('two named tasks awaited one by one',
     'QCoro::Task<int> sum(Client& c)\n{\n    QCoro::Task<int> a = c.readA();\n    QCoro::Task<int> b = c.readB();\n'
     '    const int x = co_await std::move(a); // HERE\n    const int y = co_await std::move(b);\n    co_return x + y;\n}\n',
     'one by one'),
    ('auto tasks awaited without a move',
     'QCoro::Task<void> Screen::load()\n{\n    auto rows = m_repository.rows();\n    auto names = m_repository.names();\n'
     '    m_rows = co_await rows; // HERE\n    m_names = co_await names;\n}\n', 'one by one'),
    ('a task started before a read awaited on its own',
     'QCoro::Task<Report> build(Ref& ref)\n{\n    QCoro::Task<QString> currency = readCurrency(ref);\n'
     '    QCoro::Task<QList<Row>> reading = readRows(ref);\n    const QList<Row> rows = co_await std::move(reading); // HERE\n'
     '    const QString code = co_await std::move(currency);\n    co_return Report{rows, code};\n}\n', 'one by one'),
    ('an await in a try that hands the failure on',
     'QCoro::Task<void> load()\n{\n    auto a = readA();\n    auto b = readB();\n    try {\n'
     '        co_await std::move(a); // HERE\n    } catch (...) {\n        throw;\n    }\n    co_await std::move(b);\n}\n',
     'one by one'),
    ('an await in a try that catches some failures only',
     'QCoro::Task<void> load()\n{\n    auto a = readA();\n    auto b = readB();\n    try {\n'
     '        co_await std::move(a); // HERE\n        co_await std::move(b);\n    } catch (const std::exception&) {\n'
     '    }\n}\n', 'one by one'),
    ('awaited together through awaitEvery',
     'QCoro::Task<int> sum(Client& c)\n{\n    QCoro::Task<int> a = c.readA();\n    QCoro::Task<int> b = c.readB();\n'
     '    auto both = awaitEvery(std::move(a), std::move(b));\n    const auto [x, y] = co_await std::move(both);\n'
     '    co_return x + y;\n}\n', None),
    ('each awaited where it is made',
     'QCoro::Task<int> chain()\n{\n    QCoro::Task<int> a = readA();\n    const int x = co_await std::move(a);\n'
     '    QCoro::Task<int> b = readB(x);\n    const int y = co_await std::move(b);\n    co_return x + y;\n}\n', None),
    ('each awaited in a try whose catch (...) lets nothing out',
     'QCoro::Task<void> load()\n{\n    auto a = readA();\n    auto b = readB();\n    try {\n        co_await std::move(a);\n'
     '    } catch (...) {\n    }\n    try {\n        co_await std::move(b);\n    } catch (...) {\n    }\n}\n', None),
    ('the tasks of a lambda body apart from those around it',
     'QCoro::Task<void> run(Client& client)\n{\n    auto outer = readA();\n'
     '    const auto step = [](Client& c) -> QCoro::Task<void> {\n        auto inner = c.readB();\n'
     '        co_await std::move(inner);\n    };\n    co_await std::move(outer);\n}\n', None),
    ('the same names awaited in another function',
     'QCoro::Task<void> first()\n{\n    QCoro::Task<int> a = readA();\n    QCoro::Task<int> b = readB();\n'
     '    co_await awaitEvery(std::move(a), std::move(b));\n}\nQCoro::Task<void> second()\n{\n'
     '    QCoro::Task<int> a = readA();\n    QCoro::Task<int> b = readB();\n    try {\n        co_await std::move(a);\n'
     '    } catch (...) {\n    }\n    try {\n        co_await std::move(b);\n    } catch (...) {\n    }\n}\n', None),
    ('tasks awaited one by one in test code',
     'TEST(Reads, BothEnd)\n{\n    auto a = readA();\n    auto b = readB();\n    runTask([&]() -> QCoro::Task<void> {\n'
     '        co_await std::move(a);\n        co_await std::move(b);\n    });\n}\n'
     'QCoro::Task<void> held()\n{\n    auto a = readA();\n    auto b = readB();\n    co_await std::move(a);\n'
     '    co_await std::move(b);\n}\n', None, 'tests'),
    ('captures in comments and strings',
     'QCoro::Task<void> run()\n{\n    co_await post(u"[x] { use(x); }"_s); // [y] { use(y); }\n'
     '    /* [=] { } */ co_await post(u"[=] () { }"_s);\n}\n', None),
]


def main():
    with tempfile.TemporaryDirectory() as root:
        expected = {}
        for number, (what, code, form, *folder) in enumerate(CASES):
            name = f'case{number:02}.cpp'
            # A case may sit in a folder of its own (the test code's).
            place = os.path.join(root, *folder)
            os.makedirs(place, exist_ok=True)
            with open(os.path.join(place, name), 'w', encoding='utf-8') as out:
                out.write(code)
            line = next((index + 1 for index, text in enumerate(code.splitlines()) if 'HERE' in text), None)
            expected[name] = (what, form, line)
        subprocess.run(['git', 'init', '-q', root], check=True)
        subprocess.run(['git', '-C', root, 'add', '.'], check=True)
        result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    named = {}
    for text in result.stdout.splitlines():
        match = re.match(r'(?:[\w/]*/)?(case\d+\.cpp):(\d+): ([a-z ]+):', text)
        if match:
            named.setdefault(match.group(1), []).append((match.group(3), int(match.group(2))))
    failures = []
    for name, (what, form, line) in expected.items():
        got = named.get(name, [])
        forms = form if isinstance(form, tuple) else (form,)
        if form and sorted(got) != [(each, line) for each in sorted(forms)]:
            failures.append(f'{what}: wanted {" and ".join(forms)} at line {line}, got {got or "nothing"}')
        if not form and got:
            failures.append(f'{what}: wanted to pass, got {got}')
    if result.returncode != 1:
        failures.append(f'the check exited {result.returncode} (wanted 1):\n{result.stderr}')
    for failure in failures:
        print(failure)
    print(f'{len(CASES)} cases, {len(failures)} failure(s)')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
