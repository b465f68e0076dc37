#!/usr/bin/env python3
"""Where a build's time goes, from ninja's own records.

    scripts/build-times.py [BUILD_DIR] [--top N]
        The last build's steps from BUILD_DIR/.ninja_log: wall span, time by kind of step and by
        target, the slowest compiles and links, and (from `ninja -t deps`) the project headers
        that the most translation units include.

    scripts/build-times.py [BUILD_DIR] --rebuilds [--budget S] [--jobs N]
        What touching one source costs after the last full build, estimated from its records: the
        compile of the batch (or file) that holds it, then the link of its shared library (or the
        archive of a static one and the links of every executable that uses it, run N at a time,
        8), or of its executable. Lists every compile whose estimate is over the budget (15 s),
        slowest first. Run it after an idle full build without the compiler cache
        (CCACHE_DISABLE=1), whose times are those of a rebuild.

    scripts/build-times.py [BUILD_DIR] --header PATH [PATH ...] [--times-from DIR] [--jobs N]
        What a change to each project header rebuilds: the compiles that include it (from `ninja -t
        deps`), the shared libraries they relink or the executables whose own objects they are, and
        the seconds of those steps at -jN (3) by the times of DIR's last build (default BUILD_DIR;
        name a build made from clean without the compiler cache, whose times are a rebuild's).

    scripts/build-times.py BUILD_DIR --test-costs > cmake/test-costs.txt
        The seconds each test took in BUILD_DIR's runs (ctest's own record of them), the table a
        fresh build folder orders its tests by (cmake/QuorvaneBuild.cmake). Write it after a whole
        ctest run at the machine's usual parallelism.

    scripts/build-times.py BUILD_DIR --unity-costs > cmake/unity-costs.txt
        The seconds each source took to compile on its own, the table the unity batches are cut
        by, from a build configured with -DQUORVANE_UNITY=OFF and built from clean without the
        compiler cache (CCACHE_DISABLE=1) on an otherwise idle machine at -j8. --scale F multiplies
        every figure by F, to bring those of a busier machine to an idle one's (compare the files
        that did not change with the table as it was).

    scripts/build-times.py [BUILD_DIR] --phases REGEX [--jobs N]
        Compiles again, without writing anything, every translation unit whose source matches
        REGEX (from compile_commands.json) with g++'s -ftime-report, and adds up its phases:
        parsing, template instantiation, code generation. Shows what the templates of the record
        and enumeration declarations cost, for instance: --phases 'core/(models|enums)/'.

Times are wall times of each step on a loaded or idle machine alike: compare runs made under the
same load.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def read_log(build_dir):
    """The newest record of each output of the last build in .ninja_log, in ms."""
    steps = {}
    previous_end = -1
    with open(os.path.join(build_dir, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            # A build that starts anew restarts the clock: keep only the last build's records.
            if end < previous_end and start == 0:
                steps.clear()
            previous_end = end
            steps[output] = (start, end)
    # Outputs of one command share its times; count the command once.
    commands = {}
    for output, (start, end) in steps.items():
        commands.setdefault((start, end), []).append(output)
    return [(start, end, outputs) for (start, end), outputs in commands.items()]


def kind_of(outputs):
    name = outputs[0]
    if name.endswith(".gch") or name.endswith(".hxx.cxx.o") or ".hxx.gch" in name:
        return "precompiled header"
    if any(o.endswith(".gch") for o in outputs):
        return "precompiled header"
    if "_autogen" in name and not name.endswith(".o"):
        return "moc and rcc"
    if re.search(r"_unity/batch_\d+\.includes$|/include-check/verdicts\.checked$", name):
        return "include check"
    if name.endswith(".o"):
        return "compile"
    if name.endswith(".a"):
        return "archive"
    if "/" in name and "." not in os.path.basename(name) or name.endswith(".so"):
        return "link"
    return "other"


def target_of(output):
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if match:
        return match.group(1)
    return os.path.basename(output)


def report_log(build_dir, top):
    commands = read_log(build_dir)
    if not commands:
        sys.exit("no steps in .ninja_log")
    span = max(end for _, end, _ in commands) - min(start for start, _, _ in commands)
    total = sum(end - start for start, end, _ in commands)
    print(f"steps: {len(commands)}   wall span: {span / 1000:.1f} s   summed step time: {total / 1000:.1f} s"
          f"   average parallelism: {total / max(span, 1):.1f}")

    by_kind = collections.Counter()
    for start, end, outputs in commands:
        by_kind[kind_of(outputs)] += end - start
    print("\nby kind of step (summed seconds):")
    for kind, ms in by_kind.most_common():
        print(f"  {ms / 1000:8.1f}  {kind}")

    by_target = collections.Counter()
    for start, end, outputs in commands:
        if kind_of(outputs) in ("compile", "precompiled header"):
            by_target[target_of(outputs[0])] += end - start
    print(f"\ncompile time by target (summed seconds), top {top}:")
    for target, ms in by_target.most_common(top):
        print(f"  {ms / 1000:8.1f}  {target}")

    compiles = sorted((c for c in commands if kind_of(c[2]) == "compile"), key=lambda c: c[0] - c[1])
    print(f"\nslowest compiles, top {top}:")
    for start, end, outputs in compiles[:top]:
        print(f"  {(end - start) / 1000:8.1f}  {outputs[0]}")

    links = sorted((c for c in commands if kind_of(c[2]) in ("link", "archive")), key=lambda c: c[0] - c[1])
    link_total = sum(end - start for start, end, outputs in links if kind_of(outputs) == "link")
    print(f"\nlinks: {sum(1 for c in links if kind_of(c[2]) == 'link')} executables, {link_total / 1000:.1f} s summed; "
          f"slowest {top}:")
    for start, end, outputs in links[:top]:
        print(f"  {(end - start) / 1000:8.1f}  {outputs[0]}")


def report_headers(build_dir, top):
    found = dependents(build_dir)
    units = len({o for objects in found.values() for o in objects})
    counts = collections.Counter({h: len(o) for h, o in found.items() if h.endswith(".h")})
    print(f"\nproject headers included by the most of {units} translation units, top {top}:")
    for header, count in counts.most_common(top):
        print(f"  {count:5d}  {header}")


def link_edges(build_dir):
    """Each executable's link step in build.ninja with the static libraries it reads."""
    edges = {}
    with open(os.path.join(build_dir, "build.ninja")) as text:
        for line in text:
            if not line.startswith("build ") or "_EXECUTABLE_LINKER__" not in line:
                continue
            head, _, inputs = line.partition(": ")
            output = head[len("build "):]
            edges[output] = {item for item in inputs.split() if item.endswith(".a")}
    return edges


def schedule(durations, jobs):
    """Wall time of running the steps `jobs` at a time, longest first."""
    slots = [0.0] * max(jobs, 1)
    for duration in sorted(durations, reverse=True):
        slots[slots.index(min(slots))] += duration
    return max(slots)


def report_rebuilds(build_dir, budget, jobs):
    steps = {}
    for start, end, outputs in read_log(build_dir):
        for output in outputs:
            steps[output] = (end - start) / 1000
    links = link_edges(build_dir)
    # The library each object goes into. A static one is archived and relinks every executable that
    # uses it; a shared one is linked again alone (its users do not relink, LINK_DEPENDS_NO_SHARED).
    libraries = {}
    with open(os.path.join(build_dir, "build.ninja")) as text:
        for line in text:
            if line.startswith("build ") and ("_STATIC_LIBRARY_LINKER__" in line
                                              or "_SHARED_LIBRARY_LINKER__" in line):
                head, _, inputs = line.partition(": ")
                for item in inputs.split()[1:]:
                    libraries[item] = head[len("build "):]
    estimates = []
    for output, seconds in steps.items():
        if kind_of([output]) != "compile" or "_autogen/" in output or "cmake/pch/" in output:
            continue
        library = libraries.get(output)
        if library and library.endswith(".a"):
            users = [exe for exe, archives in links.items() if library in archives]
            tail = steps.get(library, 0.0) + schedule([steps.get(exe, 0.0) for exe in users], jobs)
        elif library:
            users = [library]
            tail = steps.get(library, 0.0)
        else:
            users = [exe for exe in links if exe.rsplit("/", 1)[-1] + ".dir/" in output]
            tail = schedule([steps.get(exe, 0.0) for exe in users], jobs)
        estimates.append((seconds + tail, seconds, len(users), output))
    estimates.sort(reverse=True)
    over = [e for e in estimates if e[0] > budget]
    print(f"{len(estimates)} compiles; {len(over)} over {budget:.0f} s when one of their sources is touched"
          f" (compile + archive + links at -j{jobs}):")
    for total, compile_seconds, users, output in over:
        print(f"  {total:6.1f} s  compile {compile_seconds:5.1f} s, {users:2d} links  {output}")
    if estimates and not over:
        total, compile_seconds, users, output = estimates[0]
        print(f"  slowest: {total:.1f} s (compile {compile_seconds:.1f} s, {users} links)  {output}")


def dependents(build_dir):
    """Each project file (relative to the source folder) with the objects whose compile reads it; the
    files the build writes are left out."""
    source_dir = None
    with open(os.path.join(build_dir, "CMakeCache.txt")) as text:
        for line in text:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                source_dir = line.split("=", 1)[1].strip()
    deps = subprocess.run(["ninja", "-C", build_dir, "-t", "deps"], capture_output=True, text=True).stdout
    build_root = os.path.abspath(build_dir) + os.sep
    found = collections.defaultdict(set)
    output = None
    for line in deps.splitlines():
        if line and not line.startswith(" "):
            output = line.split(":", 1)[0]
            continue
        path = line.strip()
        if not path or output is None:
            continue
        absolute = os.path.normpath(path if os.path.isabs(path) else os.path.join(os.path.abspath(build_dir), path))
        if source_dir and absolute.startswith(source_dir + os.sep) and not absolute.startswith(build_root):
            found[os.path.relpath(absolute, source_dir)].add(output)
    return found


def report_header_rebuilds(build_dir, headers, times_dir, jobs):
    steps = {}
    for start, end, outputs in read_log(times_dir):
        for output in outputs:
            steps[output] = (end - start) / 1000
    # The link that reads each object: its shared library, or the executable it is an object of.
    linked_by = {}
    with open(os.path.join(build_dir, "build.ninja")) as text:
        for line in text:
            if line.startswith("build ") and "_LINKER__" in line:
                head, _, inputs = line.partition(": ")
                for item in inputs.split()[1:]:
                    if item.endswith(".o"):
                        linked_by[item] = head[len("build "):].split()[0]
    found = dependents(build_dir)
    for header in headers:
        objects = sorted(o for o in found.get(os.path.normpath(header), ()) if o.endswith(".o")
                         and not o.endswith(".gch"))
        if not objects:
            print(f"{header}: no compile of {build_dir} reads it")
            continue
        links = {linked_by[o] for o in objects if o in linked_by}
        compiles = [steps.get(o, 0.0) for o in objects]
        unknown = sum(1 for o in objects if o not in steps)
        # The links wait for their compiles: a rough bound is the compiles' schedule, then the links'.
        wall = schedule(compiles, jobs) + schedule([steps.get(link, 0.0) for link in links], jobs)
        note = f", {unknown} without a time" if unknown else ""
        print(f"{header}: {len(objects)} compiles ({sum(compiles):.0f} s summed{note}) and {len(links)} links;"
              f" about {wall:.0f} s at -j{jobs}")


def report_test_costs(build_dir):
    path = os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")
    if not os.path.exists(path):
        sys.exit(f"no {path}: run the tests of {build_dir} first")
    # ctest keeps the times of tests the folder no longer has (a suite since split into shards).
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build_dir, capture_output=True, text=True)
    current = {test["name"] for test in json.loads(listing.stdout)["tests"]} if listing.returncode == 0 else None
    costs = {}
    with open(path) as text:
        for line in text:
            fields = line.split()
            if fields == ["---"]:
                break  # the names of the tests that failed follow
            if len(fields) == 3 and (current is None or fields[0] in current):
                costs[fields[0]] = max(1, int(float(fields[2]) + 0.5))
    print("# Seconds each test takes (rounded), by which a fresh build folder orders its tests, the dearest")
    print("# first (cmake/QuorvaneBuild.cmake). Written by scripts/build-times.py BUILD_DIR --test-costs after")
    print("# a whole ctest run; write it anew when suites are added or grow, not for every change.")
    for name, seconds in sorted(costs.items(), key=lambda item: (-item[1], item[0])):
        print(f"{seconds} {name}")


def report_unity_costs(build_dir, scale):
    source_dir = None
    with open(os.path.join(build_dir, "CMakeCache.txt")) as text:
        for line in text:
            if line.startswith("QUORVANE_UNITY:") and line.strip().endswith(("=ON", "=1", "=TRUE")):
                sys.exit(f"{build_dir} is a unity build: the table needs every file compiled alone "
                         "(-DQUORVANE_UNITY=OFF)")
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                source_dir = line.split("=", 1)[1].strip()
    with open(os.path.join(build_dir, "compile_commands.json")) as text:
        entries = json.load(text)
    build_root = os.path.abspath(build_dir) + os.sep
    sources = {}
    for entry in entries:
        if os.path.abspath(entry["file"]).startswith(build_root):
            continue  # written by the build: moc, resources, precompiled headers
        output = entry.get("output") or re.search(r" -o (\S+)", entry["command"]).group(1)
        sources[output] = os.path.relpath(entry["file"], source_dir)
    costs = {}
    for start, end, outputs in read_log(build_dir):
        for output in outputs:
            source = sources.get(output)
            if source and not source.startswith(("..", "cmake/pch/")):
                costs[source] = max(1, int(scale * (end - start) / 1000 + 0.5))
    missing = [s for s in sources.values() if s not in costs and not s.startswith(("..", "cmake/pch/"))]
    if missing:
        sys.exit(f"{len(missing)} sources have no record in the last build (first: {missing[0]}): "
                 "build everything from clean first")
    print("# Seconds each source takes to compile on its own (rounded), by which the unity batches are cut")
    print("# (cmake/QuorvaneBuild.cmake). Written by scripts/build-times.py BUILD_DIR --unity-costs from an")
    print("# idle -j8 build with -DQUORVANE_UNITY=OFF and CCACHE_DISABLE=1; write it anew after splitting or")
    print("# merging sources, not for every edit (a new table regroups batches, which misses the cache once).")
    for source in sorted(costs):
        print(f"{costs[source]} {source}")


PHASES = ["phase parsing", "template instantiation", "phase lang. deferred", "phase opt and generate",
          "phase setup", "TOTAL"]


def time_report(entry):
    arguments = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    # Drop the cache launcher and the outputs; keep the compiler and its flags.
    if os.path.basename(arguments[0]) == "ccache":
        arguments = arguments[1:]
    cleaned, skip = [], False
    for arg in arguments:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-MD", "-MMD"):
            continue
        cleaned.append(arg)
    cleaned += ["-o", "/dev/null", "-ftime-report"]
    result = subprocess.run(cleaned, cwd=entry["directory"], capture_output=True, text=True)
    phases = {}
    for line in result.stderr.splitlines():
        name, _, rest = line.partition(":")
        name = name.strip()
        if name in PHASES:
            # usr, sys and wall columns: take usr + sys.
            numbers = re.findall(r"(\d+\.\d+)", rest)
            if len(numbers) >= 2:
                phases[name] = float(numbers[0]) + float(numbers[1])
    return entry["file"], phases


def report_phases(build_dir, pattern, jobs, top):
    with open(os.path.join(build_dir, "compile_commands.json")) as text:
        entries = [e for e in json.load(text) if re.search(pattern, e["file"])]
    if not entries:
        sys.exit(f"no translation unit matches {pattern}")
    totals = collections.Counter()
    per_unit = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, phases in pool.map(time_report, entries):
            totals.update(phases)
            per_unit.append((phases.get("TOTAL", 0.0), phases.get("template instantiation", 0.0), name))
    whole = totals.get("TOTAL", 0.0) or 1.0
    print(f"{len(entries)} translation units matching {pattern}: {whole:.1f} s of compiler CPU")
    for phase in PHASES[:-1]:
        print(f"  {totals.get(phase, 0.0):8.1f} s  {100 * totals.get(phase, 0.0) / whole:5.1f} %  {phase}")
    print(f"\nslowest {top} (total s, template instantiation s):")
    for total, templates, name in sorted(per_unit, reverse=True)[:top]:
        print(f"  {total:6.1f} {templates:6.1f}  {os.path.relpath(name)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", nargs="?", default=os.environ.get("QUORVANE_BUILD_DIR", "build"))
    parser.add_argument("--top", type=int, default=15)
    parser.add_argument("--phases", metavar="REGEX")
    parser.add_argument("--jobs", type=int)
    parser.add_argument("--rebuilds", action="store_true")
    parser.add_argument("--unity-costs", action="store_true")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--budget", type=float, default=15.0)
    parser.add_argument("--header", nargs="+", metavar="PATH")
    parser.add_argument("--times-from", metavar="DIR")
    parser.add_argument("--test-costs", action="store_true")
    args = parser.parse_args()
    if args.header:
        report_header_rebuilds(args.build_dir, args.header, args.times_from or args.build_dir, args.jobs or 3)
    elif args.test_costs:
        report_test_costs(args.build_dir)
    elif args.unity_costs:
        report_unity_costs(args.build_dir, args.scale)
    elif args.rebuilds:
        report_rebuilds(args.build_dir, args.budget, args.jobs or 8)
    elif args.phases:
        args.jobs = args.jobs or 2
        report_phases(args.build_dir, args.phases, args.jobs, args.top)
    else:
        report_log(args.build_dir, args.top)
        report_headers(args.build_dir, args.top)


if __name__ == "__main__":
    main()
