#!/usr/bin/env python3
"""Finds what keeps a target's sources from sharing one unity batch.

A unity build (PLIX_UNITY) compiles several sources of a target as one translation unit, grouped in the
order CMake lists them, so which sources meet in a batch changes whenever a source is added. A target is
safe to batch only when all its sources compile together: names at file scope (static functions, anonymous
namespaces, `using namespace`) and macros must not clash between any two of them. This script writes one
file that includes every source of the target and compiles it with the target's own flags, syntax only, so
every clash shows at once, with the two places it comes from.

Run from the repository: python3 scripts/unity_check.py <build folder> <target> [<target>...]
  (the build folder is any configured tree: build, build-asan; its compile_commands.json names the sources)
Answers 0 when every named target compiles as one unit; else prints the compiler's errors and answers 1.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"')


def is_unity_file(path):
    return re.search(r"unity_\d+_cxx\.cxx$", path) is not None


def sources_of(entry):
    """The sources an entry compiles: the entry's own file, or those a unity batch file includes."""
    path = entry["file"]
    if not is_unity_file(path):
        return [path]
    with open(path, encoding="utf-8") as f:
        return [m.group(1) for m in map(UNITY_INCLUDE.match, f) if m]


def check(build, commands, target):
    marker = re.compile(r"(^|[ /])CMakeFiles/%s\.dir/" % re.escape(target))
    entries = [e for e in commands if marker.search(e.get("output", e["command"]))]
    if not entries:
        print("unity_check: %s: no sources in %s/compile_commands.json" % (target, build))
        return False
    # In a batched target, a source compiled on its own was kept out of the batches on purpose
    # (SKIP_UNITY_BUILD_INCLUSION): it is left out here too.
    batched = [e for e in entries if is_unity_file(e["file"])]
    sources = [s for e in (batched or entries) for s in sources_of(e) if s.endswith((".cpp", ".cc", ".cxx"))]
    with tempfile.TemporaryDirectory(prefix="plix-unity-") as work:
        unit = os.path.join(work, "all.cpp")
        with open(unit, "w", encoding="utf-8") as f:
            f.writelines('#include "%s"\n' % s for s in sources)
        # The flags come from a source's own command: the precompiled header's makes a header file (clang
        # writes it to standard output once -o is dropped).
        model = next(e for e in (batched or entries) if not e["file"].endswith("cmake_pch.hxx.cxx"))
        argv = shlex.split(model["command"])
        # Drop the output, the compiled file and dependency-file flags; keep every other flag.
        out, skip = [], False
        for a in argv:
            if skip:
                skip = False
                continue
            if a in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
                continue
            if a in ("-c", "-MD", "-MMD") or a == model["file"]:
                continue
            out.append(a)
        out += ["-fsyntax-only", unit]
        run = subprocess.run(out, cwd=model["directory"], capture_output=True, text=True, errors="replace")
    if run.returncode != 0:
        print("unity_check: %s: %d sources do not compile as one unit:" % (target, len(sources)))
        print(run.stderr)
        return False
    print("unity_check: %s: %d sources compile as one unit" % (target, len(sources)))
    return True


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    build = sys.argv[1]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    results = [check(build, commands, t) for t in sys.argv[2:]]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
