#!/usr/bin/env python3
"""The include check against a small build folder: one unity batch over a precompiled header that
holds <string> and nlohmann/json.hpp. A file that uses what only the file before it includes fails
and is named; the files that use only what they include and what the precompiled header holds
pass, among them one that uses json's "..."_json literal, which the check's own header only
declares.

Then the check as steps of a build (-DQUORVANE_CHECK_INCLUDES=ON): a small CMake project over the
project's own build helpers, one library in one batch, built with ninja after each edit of the
batch's second file. The build fails naming the file that borrows an include, fails again when
built once more without a change, and passes once the file has its own include."""

import json
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'check-includes.py')
HELPERS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                       'cmake', 'QuorvaneBuild.cmake')

PCH = '#pragma once\n#include <string>\n#include <nlohmann/json.hpp>\n'
FIRST = '#include <deque>\nstd::deque<int> first() { return {1}; }\n'
BORROWS = 'std::deque<int> second() { return {2}; }\n'
OWN = '#include <deque>\nstd::deque<int> second() { return {2}; }\n'
# std::string and nlohmann::json come from the precompiled header, which every file of the batch loads.
JSON_USER = ('std::string third() { return "{\\"a\\": 1}"_json.dump() + nlohmann::json(1).dump()'
             ' + "/a"_json_pointer.to_string(); }\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as out:
        out.write(text)


def run(folder, second):
    """Writes the tree with `second` as the batch's second file, builds the batch's precompiled
    header as the build does, and runs the check: (exit status, output)."""
    build = os.path.join(folder, 'build')
    write(os.path.join(folder, 'src', 'First.cpp'), FIRST)
    write(os.path.join(folder, 'src', 'Second.cpp'), second)
    write(os.path.join(folder, 'src', 'Third.cpp'), JSON_USER)
    header = os.path.join(build, 'pch', 'cmake_pch.hxx')
    write(header, PCH)
    write(header + '.cxx', '')
    batch = os.path.join(build, 'lib_unity', 'batch_0.cpp')
    write(batch, ''.join(f'#include "../../src/{name}.cpp"\n' for name in ('First', 'Second', 'Third')))
    flags = ['-std=c++20', '-Winvalid-pch']
    pch = ['c++', *flags, '-x', 'c++-header', '-include', header, '-o', header + '.gch', '-c', header + '.cxx']
    entries = [
        {'directory': build, 'file': header + '.cxx', 'arguments': pch},
        {'directory': build, 'file': batch,
         'arguments': ['c++', *flags, '-include', header, '-o', 'batch_0.o', '-c', batch]},
    ]
    write(os.path.join(build, 'compile_commands.json'), json.dumps(entries))
    if not os.path.exists(header + '.gch'):
        subprocess.run(pch, cwd=build, check=True)
    result = subprocess.run([sys.executable, CHECK, build, '--jobs', '2'], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


PROJECT = f"""cmake_minimum_required(VERSION 3.25)
project(include_check LANGUAGES CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
include({HELPERS})
add_library(lib STATIC src/First.cpp src/Second.cpp src/Third.cpp)
quorvane_use_unity(lib 50)
cmake_language(DEFER CALL quorvane_add_include_report)
"""
OWN_THIRD = '#include <string>\nstd::string third() { return "3"; }\n'


def build_steps():
    """The build with the check in its graph, after each edit of the batch's second file: a list of
    what is wrong."""
    wrong = []
    with tempfile.TemporaryDirectory() as folder:
        write(os.path.join(folder, 'CMakeLists.txt'), PROJECT)
        write(os.path.join(folder, 'src', 'First.cpp'), FIRST)
        write(os.path.join(folder, 'src', 'Second.cpp'), BORROWS)
        write(os.path.join(folder, 'src', 'Third.cpp'), OWN_THIRD)
        build = os.path.join(folder, 'build')
        env = dict(os.environ, CCACHE_DIR=os.path.join(folder, 'ccache'))
        configure = subprocess.run(['cmake', '-S', folder, '-B', build, '-G', 'Ninja',
                                    '-DQUORVANE_CHECK_INCLUDES=ON'], capture_output=True, text=True, env=env)
        if configure.returncode != 0:
            return [f'the project does not configure:\n{configure.stdout}{configure.stderr}']
        steps = [
            # (what, the second file or None to leave it, exit status 0 or not, texts the output
            # holds, texts it must not hold)
            ('a file borrows <deque>', BORROWS, False, ['does not compile on its own', 'Second.cpp'],
             ['Third.cpp', 'First.cpp']),
            ('built again without a change', None, False, ['Second.cpp'], ['Third.cpp']),
            ('the file has its own include', OWN, True, ['all 2 files'], ['does not compile']),
        ]
        for what, second, passes, present, absent in steps:
            if second is not None:
                write(os.path.join(folder, 'src', 'Second.cpp'), second)
            result = subprocess.run(['ninja', '-C', build], capture_output=True, text=True, env=env)
            output = result.stdout + result.stderr
            problems = ([f'exit {result.returncode}'] if (result.returncode == 0) != passes else []) + \
                [f'no "{text}"' for text in present if text not in output] + \
                [f'"{text}" named' for text in absent if text in output]
            if problems:
                wrong.append(f'{what}: {"; ".join(problems)}\n{output}')
    return wrong


def main():
    cases = [
        # (what, the second file, exit status, texts the output holds, texts it must not hold)
        ('a file that borrows <deque> from the file before it', BORROWS, 1,
         ['does not compile on its own', 'Second.cpp'], ['Third.cpp']),
        ('every file with its own includes', OWN, 0,
         ['precompiled headers of the check built', 'all 2 files'], ['Third.cpp']),
    ]
    failed = 0
    for what, second, code, present, absent in cases:
        with tempfile.TemporaryDirectory() as folder:
            got, output = run(folder, second)
            wrong = ([f'exit {got}, not {code}'] if got != code else []) + \
                [f'no "{text}"' for text in present if text not in output] + \
                [f'"{text}" named' for text in absent if text in output]
            # The check's copy of json.hpp only declares the literal.
            copy = os.path.join(folder, 'build', 'include-check', 'json', 'nlohmann', 'json.hpp')
            with open(copy, encoding='utf-8') as text:
                trimmed = text.read()
            if 'return nlohmann::json::parse(s, s + n);' in trimmed or 'operator "" _json(const char* s' not in trimmed:
                wrong.append("the check's json.hpp still defines the literal, or no longer declares it")
            if os.path.exists(os.path.join(folder, 'build', 'include-check', 'pch', 'cmake_pch.hxx.gch')):
                wrong.append("the check's precompiled header was left behind")
        if wrong:
            failed += 1
            print(f'FAIL {what}: {"; ".join(wrong)}\n{output}')
        else:
            print(f'ok   {what}')
    wrong = build_steps()
    for problem in wrong:
        print(f'FAIL the check in the build, {problem}')
    if not wrong:
        print('ok   the check in the build')
    return 1 if failed or wrong else 0


if __name__ == '__main__':
    sys.exit(main())
