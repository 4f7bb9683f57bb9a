#!/usr/bin/env python3
"""Finds inline code shared between units built with -mavx2 and the rest.

An inline function (or template instance) that a -mavx2 unit emits is a weak
symbol; when another unit uses the same symbol, the linker keeps one copy, and
it may be the AVX2 one, which then runs on the SSE2 and scalar paths too and
crashes a processor without AVX2. Such helpers must be private to their unit
(static, an anonymous namespace) or live out of line in a baseline unit.

Usage: check_isa_symbols.py BUILD_DIR   (configured with
CMAKE_EXPORT_COMPILE_COMMANDS=ON and built). Lists every weak symbol that a
-mavx2 object defines and any other object defines or needs; exit status 1
when there is one.
"""

import json
import os
import shlex
import subprocess
import sys


def objects(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        for entry in json.load(f):
            words = entry.get("arguments") or shlex.split(entry["command"])
            output = entry.get("output")
            if output is None and "-o" in words:
                output = words[words.index("-o") + 1]
            if output is None:
                continue
            path = os.path.join(entry["directory"], output)
            if os.path.exists(path):
                yield path, "-mavx2" in words


def symbols(path):
    """(defined weak, defined strong, needed) mangled names of one object."""
    weak, strong, needed = set(), set(), set()
    text = subprocess.run(["nm", "-P", path], capture_output=True, text=True, check=True).stdout
    for line in text.splitlines():
        parts = line.split()
        if len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind == "W":
            weak.add(name)
        elif kind == "U" or kind in "Vvwu":
            needed.add(name)
        elif kind.isupper():
            strong.add(name)
    return weak, strong, needed


def demangle(names):
    if not names:
        return []
    return subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                          check=True).stdout.splitlines()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    avx2_weak = {}
    other = {}
    count = [0, 0]
    for path, avx2 in objects(sys.argv[1]):
        weak, strong, needed = symbols(path)
        count[avx2] += 1
        if avx2:
            for name in weak:
                avx2_weak.setdefault(name, []).append(path)
        else:
            for name in weak | strong | needed:
                other.setdefault(name, []).append(path)
    if count[1] == 0:
        print("no object built with -mavx2 found under " + sys.argv[1], file=sys.stderr)
        return 2
    shared = sorted(name for name in avx2_weak if name in other)
    for name, readable in zip(shared, demangle(shared)):
        print(readable)
        for path in avx2_weak[name]:
            print("    -mavx2: " + os.path.relpath(path, sys.argv[1]))
        for path in other[name][:3]:
            print("    other:  " + os.path.relpath(path, sys.argv[1]))
    print("%d objects with -mavx2, %d without, %d shared weak symbols" % (count[1], count[0], len(shared)))
    return 1 if shared else 0


if __name__ == "__main__":
    sys.exit(main())
