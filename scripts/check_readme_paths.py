#!/usr/bin/env python3
"""Checks that every path of the tree a README names exists.

The READMEs read are README.md at the top of the tree and every README.md below it, leaving out folders whose
name starts with "." or "build" (the build trees hold copies of other projects' files). A path of the tree is
a word beginning with src/, scripts/ or tests/ (not preceded by a letter, digit, "/", "." "-" or "$", so
build-asan/tests/... and /usr/src/... are not ones); a full stop, comma, colon or semicolon ending it ends
the sentence, not the path. Braces name several paths at once: src/a.{h,cpp} is src/a.h and src/a.cpp. A
path holding a placeholder ("<", "*" or "...") names a pattern, not a file, and is not checked. Paths are
taken from the top of the tree, whichever README names them.

Each missing path is one line, "<readme>:<line>: <path> does not exist", and the answer is 1; with none the
output is empty and the answer 0.
Run from anywhere: python3 scripts/check_readme_paths.py [--root DIR]
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATH = re.compile(r"(?<![\w/.$-])((?:src|scripts|tests)/[A-Za-z0-9_./{},<>*+-]*)")
BRACES = re.compile(r"\{([^{}]*)\}")


def readmes(root):
    """The READMEs of the tree, in a stable order."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        if "README.md" in files:
            found.append(os.path.join(folder, "README.md"))
    return found


def expand(path):
    """The paths a name with braces stands for."""
    m = BRACES.search(path)
    if not m:
        return [path]
    return [p for alt in m.group(1).split(",") for p in expand(path[:m.start()] + alt + path[m.end():])]


def named_paths(text):
    """(line, path) for each checked path the text names."""
    for lineno, line in enumerate(text.splitlines(), 1):
        for m in PATH.finditer(line):
            if any(mark in m.group(1) for mark in ("<", ">", "*", "...")):
                continue
            name = m.group(1).rstrip(".,;:")
            for path in expand(name):
                yield lineno, path


def check(root):
    faults = []
    for readme in readmes(root):
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        where = os.path.relpath(readme, root)
        for lineno, path in named_paths(text):
            if not os.path.exists(os.path.join(root, path)):
                faults.append(f"{where}:{lineno}: {path} does not exist")
    return faults


def main():
    parser = argparse.ArgumentParser(description="Checks that the paths the READMEs name exist.")
    parser.add_argument("--root", default=ROOT)
    args = parser.parse_args()
    faults = check(args.root)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
