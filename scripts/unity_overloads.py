#!/usr/bin/env python3
"""Lists internal-linkage functions that two sources of one batched target both define, with other parameters.

In a unity batch several sources compile as one unit. A function of internal linkage (static at namespace
scope, or inside `namespace {`) that two of them define with the same parameters is a redefinition and the
compiler refuses it (scripts/unity_check.py shows those). With different parameters it is an overload: no
error, and a call in one source may silently bind to the other source's function when its arguments fit that
one better. Which sources share a batch changes whenever a source is added, so every pair within one target
counts, whether or not the two sit in the same batch today.

This is a text scan, not a compiler: it strips comments, literals and preprocessor lines, follows braces,
and takes `name(...) ... {` at namespace scope as a definition. It errs on the side of listing (a pair whose
parameter lists differ only in spelling is listed too).

Run from the repository: python3 scripts/unity_overloads.py <build folder> [<target>...]
  (no target: every target whose sources compile in unity batches, per <build>/compile_commands.json)
Prints one line per pair: target, name, the two sources with their parameter lists. Answers 1 when it lists
any pair, 0 when none, 2 on bad use.
"""
import json
import os
import re
import sys

UNITY_FILE = re.compile(r"CMakeFiles/([^/]+)\.dir/Unity/unity_\d+_cxx\.cxx$")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"')
TOKEN = re.compile(r"[{};]")
NAMESPACE = re.compile(r"(?:inline\s+)?namespace\s*([\w:]*)\s*$")
EXTERN_C = re.compile(r"extern\s*$")  # `extern "C" {` once the literal is stripped
FUNCTION = re.compile(r"(~?[A-Za-z_]\w*)\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)"
                      r"(?:\s*(?:const|noexcept(?:\s*\([^()]*\))?|override|final|->\s*[^{;=]+))*\s*$")
NOT_FUNCTION = re.compile(r"\b(class|struct|union|enum|typedef|using|operator)\b|=|\bif\s*\(|\bwhile\s*\(")
# Names a library finds by argument-dependent lookup, overloaded on purpose, one per type it prints.
BY_DESIGN = {"PrintTo"}
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "catch", "alignas", "static_assert"}


def strip(text):
    """The text with comments, string and character literals and preprocessor lines blanked (lines kept)."""
    out, i, n = [], 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of the line, continued lines too.
            while i < n and text[i] != "\n":
                i += 2 if text[i] == "\\" else 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() \
                    and text[i - 1].isdigit():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        i += 1
    return "".join(out)


def normalise(params):
    """A parameter list reduced to its types: defaults and parameter names dropped, spaces squeezed."""
    parts, depth, cur = [], 0, ""
    for c in params:
        if c in "(<[":
            depth += 1
        elif c in ")>]":
            depth -= 1
        if c == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    parts.append(cur)
    types = []
    for p in parts:
        p = p.split("=", 1)[0].strip()
        p = re.sub(r"\s+", " ", p)
        # The last identifier is the parameter's name when something precedes it that is not a qualifier.
        m = re.match(r"^(.*?[\w>*&\]])\s*\b([A-Za-z_]\w*)(\s*\[[^\]]*\])?$", p)
        if m and m.group(1).strip() not in ("const", "unsigned", "signed", "struct", "volatile") \
                and not m.group(1).endswith("::"):
            p = m.group(1) + (m.group(3) or "")
        p = re.sub(r"\s*([*&<>,:()\[\]])\s*", r"\1", p)
        if p and p != "void":
            types.append(p)
    return ",".join(types)


def internal_functions(path):
    """{name: {parameter types}} of the functions with internal linkage that the source defines."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = strip(f.read())
    except OSError:
        return {}
    found = {}
    stack = []  # one entry per open brace: "ns", "anon" or "block"
    start = 0
    for m in TOKEN.finditer(text):
        tok = m.group(0)
        at_namespace_scope = all(s != "block" for s in stack)
        if tok == "{":
            head = text[start:m.start()].strip() if at_namespace_scope else ""
            kind = "block"
            if at_namespace_scope:
                ns = NAMESPACE.search(head)
                if ns and not NOT_FUNCTION.search(head[:ns.start()] or ""):
                    kind = "ns" if ns.group(1) else "anon"
                elif EXTERN_C.search(head):
                    kind = "ns"
                else:
                    fn = FUNCTION.search(head)
                    prefix = head[:fn.start()] if fn else ""
                    if fn and fn.group(1) not in KEYWORDS and not NOT_FUNCTION.search(prefix) \
                            and "::" not in prefix[-2:] and not prefix.rstrip().endswith(("::", ".", "->")):
                        internal = "anon" in stack or re.search(r"\bstatic\b", prefix) is not None
                        if internal and prefix.strip() and fn.group(1) not in BY_DESIGN:
                            found.setdefault(fn.group(1), set()).add(normalise(fn.group(2)))
            stack.append(kind)
            start = m.end()
        elif tok == "}":
            if stack:
                stack.pop()
            if all(s != "block" for s in stack):
                start = m.end()
        elif at_namespace_scope:
            start = m.end()
    return found


def batched_targets(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    targets = {}
    for e in commands:
        m = UNITY_FILE.search(e["file"])
        if not m:
            continue
        with open(e["file"], encoding="utf-8") as f:
            sources = [i.group(1) for i in map(UNITY_INCLUDE.match, f) if i]
        targets.setdefault(m.group(1), []).extend(s for s in sources if s.endswith((".cpp", ".cc", ".cxx")))
    return targets


def pairs(sources):
    """(name, source a, params a, source b, params b) for each name two sources define with other params."""
    by_name = {}
    for s in sources:
        for name, sigs in internal_functions(s).items():
            by_name.setdefault(name, []).append((s, sigs))
    for name in sorted(by_name):
        defs = by_name[name]
        for i in range(len(defs)):
            for j in range(i + 1, len(defs)):
                (a, sa), (b, sb) = defs[i], defs[j]
                if sa != sb:
                    yield name, a, sa, b, sb


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    targets = batched_targets(build)
    wanted = sys.argv[2:] or sorted(targets)
    root = os.path.abspath(".") + os.sep
    count = 0
    for t in wanted:
        if t not in targets:
            print("unity_overloads: %s: not a batched target in %s/compile_commands.json" % (t, build))
            return 2
        for name, a, sa, b, sb in pairs(targets[t]):
            count += 1
            print("%s: %s: %s (%s) | %s (%s)" % (t, name, a.replace(root, ""), "; ".join(sorted(sa)),
                                                 b.replace(root, ""), "; ".join(sorted(sb))))
    print("unity_overloads: %d pair(s) in %d target(s)" % (count, len(wanted)))
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
