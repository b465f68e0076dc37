#!/usr/bin/env python3
"""Include hygiene of a unity build: every source compiles on its own.

    scripts/check-includes.py [BUILD_DIR] [--jobs N]
    scripts/check-includes.py BUILD_DIR --batch BATCH --verdict FILE
    scripts/check-includes.py BUILD_DIR --verdicts LIST

A unity batch lends each of its files the includes of the files before it, so a file that forgot an
include still builds in its batch, and breaks later when the batches are cut otherwise. The first
file of a batch sees only its own includes, so the build itself checks it; this compiles every
other one alone (-fsyntax-only, with the very flags and precompiled header of its batch) and lists
those that do not compile. It runs after a build of BUILD_DIR (default: build), whose generated
headers it needs, and goes through the build's compiler cache when it has one, so that a file that
did not change since the last check costs nothing. Exit status 1 when a file fails.

Most of a check's cold cost is not the file's own: GCC instantiates, at the end of every file that
includes nlohmann/json.hpp, the templates that the header's own inline functions use, and the body of
its string literal "..."_json (json::parse over a character range) pulls in the whole parser: about
0.5 s of CPU a file, the precompiled header or not. The check therefore compiles its own copy of each
batch's precompiled header (BUILD_DIR/include-check), by the very command of the batch's one, over a
copy of json.hpp in which that literal (and "..."_json_pointer) is declared and not defined. Every
name stays the same and a file that uses a literal still compiles (-fsyntax-only needs no body), so
a file passes or fails as it would on the batch's header. A json.hpp without those definitions (the
build's own copy, cmake/JsonWithoutLiterals.cmake, deletes both literals) is checked on the batch's
header, which then costs as little.

A build configured with -DQUORVANE_CHECK_INCLUDES=ON (as CI's is) runs the check as steps of its
own graph instead, so that it overlaps the compiles rather than following them: a step for each
batch, once its object is built (and so its precompiled and generated headers), checks its files
one after another (--batch, on the batch's own header) and writes their verdict, empty when all
pass, to FILE; a last step reads every verdict the configure listed in LIST (--verdicts), names
every file that failed and fails the build. A batch is checked again whenever its object is
rebuilt, which it is whenever one of its files or the headers they include change.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

BATCH = re.compile(r"_unity/batch_\d+\.cpp$")
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
# Flags that name the batch's outputs; a check writes nothing.
WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
ALONE = {"-MD", "-MMD", "-c"}
PCH_SOURCE = "cmake_pch.hxx.cxx"
# The lines of a batch's verdict (check_batch) that say how many files it checked and which failed.
CHECKED = "include hygiene checked: "
FAILED = "include hygiene failed: "
# The definitions of json.hpp's literals, "..."_json and "..."_json_pointer; the check's copy keeps
# their declarations.
JSON_LITERAL = re.compile(r'(inline nlohmann::json(?:::json_pointer)? operator ""\s*_json(?:_pointer)?'
                          r'\(const char\* s, std::size_t n\))\s*\{\s*return [^;{}]*;\s*\}')


def arguments_of(entry):
    return shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])


def value_after(arguments, flag):
    for index, argument in enumerate(arguments[:-1]):
        if argument == flag:
            return arguments[index + 1]
    return None


def json_header(arguments):
    """The nlohmann/json.hpp a compile with `arguments` includes, or None."""
    folders = [arguments[index + 1] for index, argument in enumerate(arguments[:-1])
               if argument in ("-I", "-isystem")]
    folders += [argument[2:] for argument in arguments if argument.startswith("-I") and len(argument) > 2]
    for folder in folders + ["/usr/local/include", "/usr/include"]:
        path = os.path.join(folder, "nlohmann", "json.hpp")
        if os.path.exists(path):
            return path
    return None


def write_if_changed(path, text):
    """Writes `text` to `path` unless it holds it already; True when it wrote."""
    try:
        with open(path) as current:
            if current.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)
    return True


def own_headers(build_dir, entries, launch, jobs):
    """The check's own precompiled headers: {the batch's header: (the check's header, its include
    folder)}. Empty when json.hpp has no such literal (the batches' headers are then used)."""
    pchs = [entry for entry in entries if entry["file"].endswith(PCH_SOURCE)]
    if not pchs:
        return {}
    header = json_header(arguments_of(pchs[0]))
    if header is None:
        return {}
    with open(header) as text:
        original = text.read()
    trimmed, literals = JSON_LITERAL.subn(r"\1;", original)
    if not literals:
        print(f"include hygiene: {header} defines no literal; checking on the batches' "
              "precompiled headers", flush=True)
        return {}
    root = os.path.join(os.path.abspath(build_dir), "include-check")
    include = os.path.join(root, "json")
    write_if_changed(os.path.join(include, "nlohmann", "json.hpp"), trimmed)
    found, todo = {}, []
    for entry in pchs:
        arguments = arguments_of(entry)
        batch_header = value_after(arguments, "-include")
        if batch_header is None or value_after(arguments, "-o") is None:
            continue
        name = os.path.basename(os.path.dirname(batch_header))
        check_header = os.path.join(root, name, "cmake_pch.hxx")
        with open(batch_header) as text:
            write_if_changed(check_header, text.read())
        check_pch = check_header + ".gch"
        found[os.path.normpath(batch_header)] = (check_header, include)
        command = [arguments[0], "-isystem", include]
        skip = False
        for argument in arguments[1:]:
            if skip:
                skip = False
                continue
            if argument in ("-include", "-o"):
                command += [argument, check_header if argument == "-include" else check_pch]
                skip = True
            elif argument in ("-MD", "-MMD"):
                continue
            elif argument in ("-MF", "-MT", "-MQ"):
                skip = True
            else:
                command.append(argument)
        todo.append((check_pch, entry["directory"], launch + command))
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for check_pch, code, errors in pool.map(run, todo):
            if code != 0:
                sys.exit(f"include hygiene: the check's precompiled header {check_pch} does not compile:\n{errors}")
    print(f"include hygiene: {len(todo)} precompiled headers of the check built "
          f"({time.monotonic() - started:.0f} s)", flush=True)
    return found


def remove_own_headers(headers):
    """The check's precompiled headers (180 to 200 MB each) go once it is done: the compiler cache
    gives them back to the next check in a second or two."""
    for check_header, _ in headers.values():
        try:
            os.remove(check_header + ".gch")
        except FileNotFoundError:
            pass


def launcher_of(build_dir):
    launcher = os.path.join(os.path.abspath(build_dir), "compiler-launcher.sh")
    return [launcher] if os.access(launcher, os.X_OK) else []


def batch_checks(entry, launch, headers):
    """(source, directory, arguments) for every file of the batch `entry` that is not its first, on
    the check's own precompiled header where `headers` (own_headers) has one for the batch's."""
    batch = entry["file"]
    with open(batch) as text:
        sources = [os.path.normpath(os.path.join(os.path.dirname(batch), name))
                   for name in INCLUDE.findall(text.read())]
    arguments = arguments_of(entry)
    kept, skip, include = [], False, None
    for argument in arguments:
        if skip:
            skip = False
        elif kept and kept[-1] == "-include" and os.path.normpath(argument) in headers:
            check_header, include = headers[os.path.normpath(argument)]
            kept.append(check_header)
        elif argument in WITH_VALUE:
            skip = True
        elif argument not in ALONE and os.path.normpath(argument) != os.path.normpath(batch):
            kept.append(argument)
    if include:
        # Searched first, as in the command that built the check's header.
        kept[1:1] = ["-isystem", include]
    return [(source, entry["directory"], launch + kept + ["-fsyntax-only", source]) for source in sources[1:]]


def checks(build_dir, entries, headers):
    """batch_checks of every batch of the build."""
    launch = launcher_of(build_dir)
    found = []
    for entry in entries:
        if BATCH.search(entry["file"]):
            found += batch_checks(entry, launch, headers)
    return found


def run(check):
    source, directory, arguments = check
    result = subprocess.run(arguments, cwd=directory, capture_output=True, text=True)
    return source, result.returncode, result.stderr


def check_all(todo, jobs):
    started = time.monotonic()
    failed = []
    done = 0
    step = max(1, len(todo) // 10)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors in pool.map(run, todo):
            done += 1
            if code != 0:
                failed.append((source, errors))
                print(failure(source, errors), file=sys.stderr, flush=True)
            if done % step == 0 or done == len(todo):
                print(f"include hygiene: {done}/{len(todo)} files checked "
                      f"({time.monotonic() - started:.0f} s)", flush=True)
    if failed:
        report_failed([source for source, _ in failed], len(todo))
        return 1
    print(f"include hygiene: all {len(todo)} files that follow another in their batch compile on their own")
    return 0


def failure(source, errors):
    return f"does not compile on its own: {source}\n{errors}"


def report_failed(sources, checked):
    print(f"include hygiene: {len(sources)} of {checked} files do not compile on their own "
          "(each needs an include that a file before it in its batch lends it):", file=sys.stderr)
    for source in sources:
        print(f"  {source}", file=sys.stderr)


def check_batch(build_dir, entries, batch, verdict):
    """The build's step for one batch: checks its files one after another and writes their verdict:
    how many it checked, then each failure's text behind a line naming its file. Exit status 0
    whatever the files' verdict; the last step fails the build."""
    found = [entry for entry in entries if os.path.normpath(entry["file"]) == os.path.normpath(batch)]
    if not found:
        sys.exit(f"include hygiene: no compile of {batch} in {build_dir}/compile_commands.json")
    todo = batch_checks(found[0], launcher_of(build_dir), {})
    text = [f"{CHECKED}{len(todo)}\n"]
    for check in todo:
        source, code, errors = run(check)
        if code != 0:
            text.append(f"{FAILED}{source}\n{errors}")
            print(failure(source, errors), file=sys.stderr, flush=True)
    with open(verdict + ".part", "w") as out:
        out.write("".join(text))
    os.replace(verdict + ".part", verdict)
    return 0


def report_verdicts(listing):
    """The build's last step: every file that a batch's verdict (in the list file `listing`, one
    path a line) names; exit status 1 when there is one."""
    with open(listing) as text:
        verdicts = [line for line in text.read().splitlines() if line]
    failed, checked = [], 0
    for path in verdicts:
        with open(path) as text:
            for line in text.read().splitlines():
                if line.startswith(FAILED):
                    failed.append(line[len(FAILED):])
                elif line.startswith(CHECKED):
                    checked += int(line[len(CHECKED):])
    if failed:
        report_failed(failed, checked)
        return 1
    print(f"include hygiene: all {checked} files that follow another in their batch compile on their own")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", nargs="?", default=os.environ.get("QUORVANE_BUILD_DIR", "build"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--batch", help="check this batch's files alone (a step of the build)")
    parser.add_argument("--verdict", help="with --batch: the file its verdict goes to")
    parser.add_argument("--verdicts", help="a list of batches' verdicts, one a line: report them")
    args = parser.parse_args()
    if args.verdicts:
        return report_verdicts(args.verdicts)
    if bool(args.batch) != bool(args.verdict):
        parser.error("--batch and --verdict go together")
    if not os.path.exists(os.path.join(args.build_dir, "compile_commands.json")):
        sys.exit(f"no compile_commands.json in {args.build_dir}: configure and build it first")
    with open(os.path.join(args.build_dir, "compile_commands.json")) as text:
        entries = json.load(text)
    batched = any(BATCH.search(entry["file"]) for entry in entries)
    if not batched:
        sys.exit(f"no unity batches in {args.build_dir}: it was configured with -DQUORVANE_UNITY=OFF, "
                 "whose build compiles every file alone already")
    if args.batch:
        return check_batch(args.build_dir, entries, args.batch, args.verdict)
    headers = own_headers(args.build_dir, entries, launcher_of(args.build_dir), args.jobs)
    try:
        todo = checks(args.build_dir, entries, headers)
        if not todo:
            sys.exit(f"no file follows another in a unity batch of {args.build_dir}")
        return check_all(todo, args.jobs)
    finally:
        remove_own_headers(headers)


if __name__ == "__main__":
    sys.exit(main())
