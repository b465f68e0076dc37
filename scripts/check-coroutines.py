#!/usr/bin/env python3
"""Names every statement that awaits and holds a conditional operator (?:).

GCC 12 destroys the temporaries of a conditional expression twice when the full expression it is
part of contains a co_await: `T v = c ? co_await a() : co_await b();`, `co_await f(c ? QString(x) :
QString())` and the like free what they made a second time, which shows up later as a crash far
from the statement. The value is chosen in a statement of its own before it is awaited (or with
if/else). Usage: scripts/check-coroutines.py [source root]; lists the places and fails when there
are any.
"""
import pathlib
import re
import subprocess
import sys


def code_of(text):
    """The text with comments, string and character literals blanked, lines kept."""
    def blank(match):
        return re.sub(r'[^\n]', ' ', match.group(0))
    pattern = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return pattern.sub(blank, text)


def findings(root):
    files = subprocess.run(['git', '-C', str(root), 'ls-files', '*.cpp', '*.h'], check=True, capture_output=True,
                           text=True).stdout.split()
    for name in files:
        path = root / name
        if not path.is_file():
            continue
        code = code_of(path.read_text(encoding='utf-8', errors='replace'))
        if 'co_await' not in code:
            continue
        # A statement ends at ; and a block at { or }: lambda bodies and loops are their own.
        for statement in re.finditer(r'[^;{}]+', code):
            text = statement.group(0)
            if not re.search(r'\bco_await\b', text):
                continue
            # "?" of a conditional (not "??" trigraphs); ":" that is not "::".
            if re.search(r'\?', text) and re.search(r'(?<!:):(?!:)', text):
                start = statement.start() + len(text) - len(text.lstrip())
                line = code.count('\n', 0, start) + 1
                yield f'{name}:{line}: {" ".join(text.split())[:160]}'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(findings(root))
    for place in found:
        print(place)
    if found:
        print(f'{len(found)} awaiting statement(s) with a conditional operator: choose the value in a statement of '
              'its own first (GCC 12 destroys the temporaries of such a conditional twice)', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
