#!/usr/bin/env python3
"""The unity clash check against small build folders: two targets, each a batch file that includes
its sources as the build writes them. A name is listed when two files of one target define it at
file scope (anonymous namespace or namespace-scope static), with both files; names that two files
may repeat within one batch (aliases, declarations inside a class or function, names of another
target) are not. A folder configured without unity batches passes; one that holds no batch and
says nothing of them is an error."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'unity-clashes.py')

# (what the case shows, the first file, the second file, the lines the check prints: "name: files")
CASES = [
    ('an anonymous function in both',
     'namespace q { namespace {\nint settle() { return 1; }\n} }\n',
     'namespace q {\nnamespace {\nvoid settle(int) {}\n}\n}\n',
     ['settle: src/a/A.cpp src/a/B.cpp']),
    ('constants and a struct in both, a static function in both',
     'namespace {\nconstexpr char16_t kGlyph = 0xe000;\nstruct Entry { int a; };\n}\nstatic int helper() { return 0; }\n',
     'namespace {\nconst char kGlyph[] = "x";\nstruct Entry;\nstruct Entry { double b; };\n}\nstatic void helper(int) {}\n',
     ['Entry: src/a/A.cpp src/a/B.cpp', 'helper: src/a/A.cpp src/a/B.cpp', 'kGlyph: src/a/A.cpp src/a/B.cpp']),
    ('aliases of one type or namespace, names in a class, a function or a named namespace',
     'namespace fx = std;\nnamespace {\nusing Rows = int;\nnamespace fx = std;\nstruct S { int row; static int count(); };\n'
     'int f() { static int row = 0; return row; }\n}\nnamespace q { int shared(); }\n',
     'namespace {\nusing Rows = int;\nnamespace fx = std;\nstruct T { int row; static int count(); };\n'
     'int g() { int row = 1; return row; }\n}\nnamespace q { int shared(); }\n',
     []),
    ('members of two classes defined in their files, a static member and a member function',
     'namespace {\nstruct Job { static int* backend; int run(); };\nint* Job::backend = nullptr;\nint Job::run() { return 0; }\n}\n',
     'namespace {\nstruct Check { static int* backend; int run(); };\nint* Check::backend = nullptr;\nint Check::run() { return 1; }\n}\n',
     []),
    ('a name only in comments or text of the other file',
     'namespace {\nint journal = 0;\n}\n',
     '// int journal = 0;\nconst char* text = "static int journal = 0;";\n',
     []),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


def run(build):
    result = subprocess.run([sys.executable, CHECK, build], capture_output=True, text=True, cwd=os.path.dirname(build))
    return result.returncode, result.stdout, result.stderr


def main():
    wrong = []
    for what, first, second, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            write(os.path.join(folder, 'src', 'a', 'A.cpp'), first)
            write(os.path.join(folder, 'src', 'a', 'B.cpp'), second)
            # The second target holds a file that defines every name the first one does.
            write(os.path.join(folder, 'src', 'b', 'C.cpp'), first)
            build = os.path.join(folder, 'build')
            write(os.path.join(build, 'a', 'a_unity', 'batch_0.cpp'), '#include "../../../src/a/A.cpp"\n')
            write(os.path.join(build, 'a', 'a_unity', 'batch_1.cpp'), '#include "../../../src/a/B.cpp"\n')
            write(os.path.join(build, 'b', 'CMakeFiles', 'b.dir', 'Unity', 'unity_0_cxx.cxx'),
                  '#include "../../../../../src/b/C.cpp"\n')
            status, out, err = run(build)
            listed = out.splitlines()
            if listed != expected or status != (1 if expected else 0):
                wrong.append(f'{what}: exit {status}, listed {listed}, expected {expected}\n{err}')
            elif expected and 'repeat within a target' not in err:
                wrong.append(f'{what}: no summary on the error stream: {err!r}')
    with tempfile.TemporaryDirectory() as folder:
        status, out, err = run(os.path.join(folder, 'build'))
        if status == 0 or 'no unity batch files' not in err:
            wrong.append(f'a folder with no batches and no cache passed: exit {status}, {out}{err}')
        write(os.path.join(folder, 'build', 'CMakeCache.txt'), 'QUORVANE_UNITY:BOOL=OFF\n')
        status, out, err = run(os.path.join(folder, 'build'))
        if status != 0:
            wrong.append(f'a folder configured without unity batches failed: exit {status}, {out}{err}')
    if wrong:
        print('\n'.join(wrong))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
