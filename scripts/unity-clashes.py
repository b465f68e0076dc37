#!/usr/bin/env python3
"""File-local names that repeat within one target of a unity build.

    scripts/unity-clashes.py [BUILD_DIR]

A unity batch compiles several .cpp files of one target as one translation unit, so two files of a
target that both define `kTitle` in an anonymous namespace (or a `static` function of one name)
break the build as soon as a later file moves them into one batch. This lists every such name per
target, whichever batch the files fall in today, so that it can be renamed before it bites.
Targets and their files come from the batch files of BUILD_DIR (default: build); a folder
configured with -DQUORVANE_UNITY=OFF has none and passes. scripts/test.sh runs it right after the
configure step, so that a clash fails the run before the long build. The reading of the
sources is a light one (comments and literals dropped, braces followed): it may list a name that
is harmless (overloads with different parameters), never misses one that is defined at the top of
an anonymous namespace or as a `static` at namespace scope.
"""
import collections
import glob
import os
import re
import sys

INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "const", "constexpr", "static", "inline", "auto", "void", "int", "bool", "double", "char",
    "unsigned", "long", "short", "float", "struct", "class", "enum", "union", "using", "typename",
    "template", "operator", "consteval", "constinit", "noexcept", "override", "final", "std",
    "QString", "QStringLiteral", "QLatin1String", "size_t", "thread_local", "extern", "volatile",
    "true", "false", "nullptr", "return",
}


# What strip() drops: comments, raw, string and character literals (the literals kept as `""`),
# and preprocessor lines with their continuations. One pass of one pattern, leftmost first.
DROPPED = re.compile(
    r'//[^\n]*'
    r'|/\*.*?(?:\*/|\Z)'
    r'|R"(?P<delim>[^(]*)\(.*?(?:\)(?P=delim)"|\Z)'
    r'|"(?:[^"\\]|\\.)*(?:"|\Z)'
    r"|'(?:[^'\\]|\\.)*(?:'|\Z)"
    r'|^\#(?:[^\n]*\\\n)*[^\n]*',
    re.S | re.M)
# The characters the reading of declarations follows, and those it counts in an initialiser.
PUNCTUATION = re.compile(r"[(){};=]")
BRACKETS = re.compile(r"[(){}\[\];]")


def strip(text):
    """The text without comments, string and character literals and preprocessor lines."""
    return DROPPED.sub(lambda m: '""' if m.group(0)[0] in "R\"'" else "", text)


def declared_name(head):
    """The name a namespace-scope declaration introduces, from its text up to `{`, `;` or `=`."""
    head = re.sub(r"\[\[.*?\]\]", " ", head).strip()
    head = re.sub(r"^template\s*<.*?>\s*", "", head, flags=re.S)
    m = re.match(r"(?:enum\s+(?:class|struct)\s+|struct\s+|class\s+|union\s+|enum\s+)(\w+)", head)
    if m:
        return m.group(1)
    if re.match(r"using\b|static_assert\b|extern\b|namespace\s+\w+$", head):
        # An alias may be repeated when it names the same type or namespace; the others declare
        # nothing here.
        return None
    # A function: the name before the first parenthesis at the top level of the declaration.
    depth = 0
    for k, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth <= 0:
            names = IDENT.findall(head[:k])
            if names and names[-1] not in KEYWORDS and "operator" not in head[:k] and not qualified(head[:k]):
                return names[-1]
            return None
    if qualified(head):
        return None
    names = [x for x in IDENT.findall(re.sub(r"<.*>", " ", head)) if x not in KEYWORDS]
    return names[-1] if len(names) >= 2 or (names and head.split()[0] in KEYWORDS) else None


def qualified(head):
    """Whether the declaration's name is a member's, `Class::name`: it belongs to its class, not
    to the file."""
    return re.search(r"::\s*~?\w+\s*$", head) is not None


def file_local_names(path):
    """Names defined at the top of an anonymous namespace, and namespace-scope `static`s."""
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    names = set()
    scopes = []  # "anon", "named" or "other", one per open brace
    head_start = 0
    i, n = 0, len(text)
    paren = 0
    while True:
        found = PUNCTUATION.search(text, i)
        if not found:
            break
        i = found.start()
        c = text[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif paren > 0 and c == "{":
            scopes.append("other")  # a lambda or braced list among arguments
        elif paren == 0 and c in "{;=":
            head = text[head_start:i].strip()
            in_namespace_scope = all(s != "other" for s in scopes)
            anonymous_top = bool(scopes) and scopes[-1] == "anon"
            if c == "{" and re.fullmatch(r"(inline\s+)?namespace", head):
                scopes.append("anon")
            elif c == "{" and re.fullmatch(r"(inline\s+)?namespace\s+[\w:]+", head):
                scopes.append("named")
            else:
                if in_namespace_scope and head and (anonymous_top or re.match(r"static\b", head)):
                    name = declared_name(head)
                    # Macro invocations (TEST_F, Q_DECLARE_...) declare nothing by that name.
                    if name and not re.fullmatch(r"[A-Z][A-Z0-9_]*", name):
                        names.add(name)
                if c == "{":
                    scopes.append("other")
                elif c == "=":
                    # Skip the initialiser to the end of the declaration.
                    depth = 0
                    while True:
                        bracket = BRACKETS.search(text, i)
                        if not bracket:
                            i = n
                            break
                        i = bracket.start()
                        if depth == 0 and text[i] == ";":
                            break
                        depth += 1 if text[i] in "({[" else -1 if text[i] in ")}]" else 0
                        i += 1
            head_start = i + 1
        elif c == "}":
            if scopes:
                scopes.pop()
            head_start = i + 1
            # `};` ends a class or an initialiser: nothing to read after it.
        i += 1
    return names


def targets(build_dir):
    """{target folder: [source paths]} from the unity batch files."""
    found = collections.defaultdict(list)
    batches = glob.glob(os.path.join(build_dir, "**", "Unity", "unity_*_cxx.cxx"), recursive=True)
    batches += glob.glob(os.path.join(build_dir, "**", "*_unity", "batch_*.cpp"), recursive=True)
    for batch in sorted(batches):
        folder = os.path.dirname(batch)
        text = open(batch, encoding="utf-8").read()
        for include in INCLUDE.findall(text):
            found[folder].append(os.path.normpath(os.path.join(folder, include)))
    return found


def unity_off(build_dir):
    """Whether BUILD_DIR was configured to compile every file alone."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
            return any(line.strip() == "QUORVANE_UNITY:BOOL=OFF" for line in cache)
    except OSError:
        return False


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    all_targets = targets(build_dir)
    if not all_targets:
        if unity_off(build_dir):
            print(f"{build_dir} compiles every file alone (-DQUORVANE_UNITY=OFF): no batch to check")
            return
        sys.exit(f"no unity batch files under {build_dir}: configure it first")
    clashes = 0
    for folder, sources in sorted(all_targets.items()):
        where = collections.defaultdict(list)
        for source in sources:
            for name in file_local_names(source):
                where[name].append(os.path.relpath(source))
        for name, files in sorted(where.items()):
            if len(files) > 1:
                clashes += 1
                print(f"{name}: " + " ".join(sorted(files)))
    if clashes:
        print(f"{clashes} file-local names repeat within a target: they break the build once a batch "
              "takes two of their files; share one in a header of the folder where they are the same, "
              "else name each after what it is in its file", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
