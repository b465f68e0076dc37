#!/usr/bin/env python3
"""Include hygiene of a unity build: every source compiles on its own.

    scripts/check-includes.py [BUILD_DIR] [--jobs N]

A unity batch lends each of its files the includes of the files before it, so a file that forgot an
include still builds in its batch, and breaks later when the batches are cut otherwise. The first
file of a batch sees only its own includes, so the build itself checks it; this compiles every
other one alone (-fsyntax-only, with the very flags and precompiled header of its batch) and lists
those that do not compile. It runs after a build of BUILD_DIR (default: build), whose generated
headers it needs, and goes through the build's compiler cache when it has one, so that a file that
did not change since the last check costs nothing. Exit status 1 when a file fails.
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


def checks(build_dir):
    """(source, directory, arguments) for every file that is not first in its batch."""
    with open(os.path.join(build_dir, "compile_commands.json")) as text:
        entries = json.load(text)
    launcher = os.path.join(os.path.abspath(build_dir), "compiler-launcher.sh")
    launch = [launcher] if os.access(launcher, os.X_OK) else []
    found = []
    for entry in entries:
        batch = entry["file"]
        if not BATCH.search(batch):
            continue
        with open(batch) as text:
            sources = [os.path.normpath(os.path.join(os.path.dirname(batch), name))
                       for name in INCLUDE.findall(text.read())]
        arguments = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        kept, skip = [], False
        for argument in arguments:
            if skip:
                skip = False
            elif argument in WITH_VALUE:
                skip = True
            elif argument not in ALONE and os.path.normpath(argument) != os.path.normpath(batch):
                kept.append(argument)
        for source in sources[1:]:
            found.append((source, entry["directory"], launch + kept + ["-fsyntax-only", source]))
    return found


def run(check):
    source, directory, arguments = check
    result = subprocess.run(arguments, cwd=directory, capture_output=True, text=True)
    return source, result.returncode, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", nargs="?", default=os.environ.get("QUORVANE_BUILD_DIR", "build"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.build_dir, "compile_commands.json")):
        sys.exit(f"no compile_commands.json in {args.build_dir}: configure and build it first")
    todo = checks(args.build_dir)
    if not todo:
        sys.exit(f"no unity batches in {args.build_dir}: it was configured with -DQUORVANE_UNITY=OFF, "
                 "whose build compiles every file alone already")
    started = time.monotonic()
    failed = []
    done = 0
    step = max(1, len(todo) // 10)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for source, code, errors in pool.map(run, todo):
            done += 1
            if code != 0:
                failed.append((source, errors))
                print(f"does not compile on its own: {source}\n{errors}", file=sys.stderr, flush=True)
            if done % step == 0 or done == len(todo):
                print(f"include hygiene: {done}/{len(todo)} files checked "
                      f"({time.monotonic() - started:.0f} s)", flush=True)
    if failed:
        print(f"include hygiene: {len(failed)} of {len(todo)} files do not compile on their own "
              "(each needs an include that a file before it in its batch lends it):", file=sys.stderr)
        for source, _ in failed:
            print(f"  {source}", file=sys.stderr)
        return 1
    print(f"include hygiene: all {len(todo)} files that follow another in their batch compile on their own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
