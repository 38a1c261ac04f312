#!/usr/bin/env python3
"""Generates the seam records, the calls a module makes into the layers above it, from scripts/data/seams.tsv:

  - in the header of the module that calls through a record: its struct of function pointers and the
    declaration of its defaults (between the record's own lines; the rest of the header is left alone);
  - src/<module>/seams_gen.cpp for each calling module: one default function per slot, the record's global
    filled with them, and the same as a constant (g_<record>_defaults) for the checks and the tests. The
    module is the layer of cmake/PlixLayers.cmake whose folder holds the record's header, a sub-layer
    (src/ui/services) where the folder has them, so the records link into the layer that calls through them;
  - src/seams_check_gen.cpp: seams_unfilled(), which names every slot whose provider is linked (every
    provider but "not built yet: ...") and that still holds its default, and every hook that no longer holds
    its own; the whole system's start-up fails on one in debug and sanitized builds.

A slot always holds its default or its provider's function, so callers call it without a test. The table
means one thing, and the generator refuses a row that says anything else:
  - a slot's provider is a layer above the layer of the module that calls through it (the layers and their
    order are cmake/PlixLayers.cmake's PLIX_LAYER_NAMES), or a group of sub-layers by their folder ("ui")
    all above it: a function of the caller's own layer or of one below it is called directly, never through
    a slot;
  - a slot that waits names a subsystem of the table's legend ("not built yet: console"), and the function
    it waits for (the slot's name, or the first word of its note when that names a function) is not defined
    yet in that subsystem's folders: once it is, its layer fills the slot;
  - a hook is the module's own code behind a pointer that only tests replace: its default is that code.

Run from anywhere: python3 scripts/gen_seams.py [--check] [--root DIR]
--check answers 1 (and writes nothing) when a generated text differs from what the table gives, or when a
seams_gen.cpp is left where no record puts one (without --check it is removed). --root names another tree (its scripts/data/seams.tsv, cmake/PlixLayers.cmake and src/), for the generator's own test.
A refused row stops the run with its line and the reason, and nothing is written.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ beside the scripts
import check_layers  # noqa: E402  (the one reader of the layer order and of the layer of a path)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NOT_BUILT = "not built yet: "
WIDTH = 118
# A function definition in a source file: a name and its parameters at the start of a line's declaration,
# followed by the opening brace (on the same line or the next).
DEFINITION = r"^[A-Za-z_][\w \t\*&:<>,]*?\b{name}\s*\([^;{{}}]*\)\s*(?:const\s*)?\{{"


class Tree:
    """The paths of the tree the generator reads and writes."""

    def __init__(self, root):
        self.root = root
        self.table = os.path.join(root, "scripts", "data", "seams.tsv")
        self.layers = os.path.join(root, "cmake", "PlixLayers.cmake")
        self.src = os.path.join(root, "src")
        self.check_cpp = os.path.join(self.src, "seams_check_gen.cpp")


def fail(where, text):
    sys.exit(f"{where}: {text}")


def layer_of(rel, layers):
    """The layer of a path under src/ as check_layers places it, or None when it lies in no layer."""
    layer = check_layers.layer_of(rel, layers)
    return layer if layer in layers else None


def provider_rank(provider, rank):
    """The rank of the lowest layer a provider names: a layer, or a group of sub-layers by their folder ("ui"
    for ui/services .. ui/interface), which is above a caller only when all of them are; None when it names
    no layer."""
    if provider in rank:
        return rank[provider]
    group = [r for name, r in rank.items() if name.startswith(provider + "/")]
    return min(group) if group else None


def defines(tree, folders, name):
    """The first source file under the folders (relative to src/) that defines the function, or None."""
    pattern = re.compile(DEFINITION.format(name=re.escape(name)), re.M)
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(tree.src, folder)):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith((".c", ".cpp")) or filename == "seams_gen.cpp":
                    continue
                path = os.path.join(dirpath, filename)
                with open(path, encoding="utf-8", errors="replace") as f:
                    if pattern.search(f.read()):
                        return os.path.relpath(path, tree.root)
    return None


def waited_functions(name, note):
    """The functions a waiting slot waits for: its own name, and the first word of its note when that word
    names a function ("jcolor_getcolor: fills ...")."""
    names = [name]
    m = re.match(r"([a-z][a-z0-9]*_[a-z0-9_]+)(?:[:;,]|\s*$)", note)
    if m and m.group(1) != name:
        names.append(m.group(1))
    return names


def read_table(tree):
    layers = check_layers.layer_names(tree.layers)
    rank = {name: i for i, name in enumerate(layers)}
    records = []
    includes = {}
    legend = {}
    seen = set()
    with open(tree.table, encoding="utf-8") as f:
        rows = [(f"{tree.table}:{n}", line.rstrip("\n").split("\t")) for n, line in enumerate(f, 1)
                if line.strip() and not line.startswith("#")]
    # The legend first, wherever its rows stand: the slots' labels are checked against it.
    for where, cells in rows:
        if cells[0] != "subsystem":
            continue
        if len(cells) != 4 or not cells[1].isdigit() or not cells[2] or not cells[3].split():
            fail(where, "a subsystem row is: subsystem, number, name, folders under src/")
        if cells[2] in legend:
            fail(where, f"the subsystem {cells[2]!r} twice")
        for folder in cells[3].split():
            if layer_of(folder + "/", layers) is None:
                fail(where, f"the folder {folder!r} is in no layer of {tree.layers}")
        legend[cells[2]] = {"number": int(cells[1]), "folders": cells[3].split()}
    for where, cells in rows:
        kind = cells[0]
        if kind == "subsystem":
            continue
        if kind == "record":
            if len(cells) != 4:
                fail(where, "a record row is: record, name, global, header")
            _, name, glob, header = cells
            for v in (name, glob):
                if not IDENT.fullmatch(v):
                    fail(where, f"bad name {v!r}")
            if name in seen:
                fail(where, f"record {name!r} twice")
            seen.add(name)
            m = re.fullmatch(r"src/([a-z]+/.+\.h)", header)
            if not m or not os.path.isfile(os.path.join(tree.root, header)):
                fail(where, f"no header {header!r} under src/<module>/")
            owner = layer_of(m.group(1), layers)
            if owner is None:
                fail(where, f"the header {header!r} is in no layer of {tree.layers}")
            records.append({"name": name, "global": glob, "header": header, "owner": owner,
                            "slots": [], "where": where})
        elif kind == "include":
            if len(cells) != 3 or not (re.fullmatch(r"<[a-z]+>", cells[2]) or
                                       os.path.isfile(os.path.join(tree.src, cells[2]))):
                fail(where, "an include row is: include, module, header under src/ or <standard header>")
            includes.setdefault(cells[1], []).append(cells[2])
        elif kind in ("slot", "hook"):
            if kind == "slot" and len(cells) != 7:
                fail(where, "a slot row is: slot, name, return, parameters, provider, default, note")
            if kind == "hook" and len(cells) != 6:
                fail(where, "a hook row is: hook, name, return, parameters, default, note (no provider: the "
                            "default is the module's own code)")
            if not records:
                fail(where, f"a {kind} before any record")
            record = records[-1]
            if kind == "slot":
                _, name, ret, params, provider, default, note = cells
            else:
                _, name, ret, params, default, note = cells
                provider = None
            if not IDENT.fullmatch(name):
                fail(where, f"bad {kind} name {name!r}")
            if any(s["name"] == name for s in record["slots"]):
                fail(where, f"{kind} {name!r} twice")
            if not (default == "-" or default == "na" or default.startswith("= ") or
                    (default.startswith("{") and default.endswith("}"))):
                fail(where, "default is -, na, = expression or { statements }")
            if default == "na" and ret != "void":
                fail(where, "na (posts \"<name>: not available yet\") is for slots returning void")
            if kind == "hook" and default in ("-", "na"):
                fail(where, "a hook's default is the module's own code (= expression or { statements }), "
                            "which tests replace")
            if provider is not None and provider.startswith(NOT_BUILT):
                subsystem = provider[len(NOT_BUILT):]
                if subsystem not in legend:
                    fail(where, f"\"{NOT_BUILT}\" names a subsystem of the legend by name, not {subsystem!r}")
                for fn in waited_functions(name, note):
                    found = defines(tree, legend[subsystem]["folders"], fn)
                    if found:
                        fail(where, f"{fn} is built ({found}): the slot is filled by its layer, or the "
                                    f"function called directly")
            elif provider is not None:
                lowest = provider_rank(provider, rank)
                if lowest is None:
                    fail(where, f"the provider {provider!r} is no layer of {tree.layers}, nor "
                                f"\"{NOT_BUILT}<subsystem>\"")
                if lowest <= rank[record["owner"]]:
                    fail(where, f"the provider {provider} is not above the caller's layer {record['owner']}: "
                                f"call the function directly")
            record["slots"].append({"name": name, "ret": ret, "params": params or "void",
                                    "provider": provider, "default": default, "note": note, "where": where})
        else:
            fail(where, "a row is a subsystem, an include, a record, a slot or a hook")
    for r in records:
        if not r["slots"]:
            fail(r["where"], "a record without slots")
    return records, includes


def wrap_comment(text, indent):
    """The note as a comment of lines no longer than WIDTH."""
    words = text.split()
    lines, cur = [], ""
    for w in words:
        room = WIDTH - len(indent) - 3 - (3 if not lines else 0)
        if cur and len(cur) + 1 + len(w) > room:
            lines.append(cur)
            cur = w
        else:
            cur = f"{cur} {w}" if cur else w
    lines.append(cur)
    if len(lines) == 1:
        return [f"{indent}/* {lines[0]} */"]
    out = [f"{indent}/* {lines[0]}"]
    out += [f"{indent}   {x}" for x in lines[1:-1]]
    out.append(f"{indent}   {lines[-1]} */")
    return out


def slot_decl(s, indent="    "):
    star = "" if s["ret"].endswith("*") else " "
    text = f"{indent}{s['ret']}{star}(*{s['name']})({s['params']});"
    if len(text) <= WIDTH:
        return [text]
    # break the parameter list at commas
    parts = [p.strip() for p in split_params(s["params"])]
    head = f"{indent}{s['ret']}{star}(*{s['name']})("
    lines, cur = [], head
    for i, p in enumerate(parts):
        piece = p + (", " if i + 1 < len(parts) else ");")
        if len(cur) + len(piece.rstrip()) > WIDTH and cur.strip() != head.strip():
            lines.append(cur.rstrip())
            cur = " " * len(head) + piece
        else:
            cur += piece
    lines.append(cur.rstrip())
    return lines


def split_params(params):
    out, depth, cur = [], 0, ""
    for ch in params:
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        if ch == "," and depth == 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    return out


MARKER = "/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */"


def header_block(r):
    lines = [MARKER, f"typedef struct {r['name']} {{"]
    for s in r["slots"]:
        note = s["note"]
        label = "tests may replace it" if s["provider"] is None else \
            s["provider"] if s["provider"].startswith(NOT_BUILT) else ""
        if label:
            note = f"{note} ({label})" if note else label
        if note:
            lines += wrap_comment(note, "    ")
        lines += slot_decl(s)
    lines.append(f"}} {r['name']};")
    lines.append(f"extern const {r['name']} {r['global']}_defaults;")
    return "\n".join(lines)


def block_regex(r):
    n = re.escape(r["name"])
    return re.compile(r"(?:" + re.escape(MARKER) + r"\n)?typedef struct " + n +
                      r" \{\n.*?\n\} " + n + r";(?:\nextern const " + n + " " + re.escape(r["global"]) +
                      r"_defaults;)?", re.S)


def default_body(r, s):
    d = s["default"]
    if d == "-":
        return "{\n}" if s["ret"] == "void" else "{\n    return {};\n}"
    if d == "na":
        return f"{{\n    object_notavailable(nullptr, \"{s['name']}\");\n}}"
    if d.startswith("= "):
        return f"{{\n    return {d[2:]};\n}}"
    return "{\n" + "".join(f"    {st}\n" for st in statements(d[1:-1])) + "}"


def statements(body):
    """The statements of a { ... } default, one a line (a line of several reads as if an if guarded them all)."""
    out, cur, depth, quote = [], "", 0, None
    for i, ch in enumerate(body):
        cur += ch
        if quote:
            if ch == quote and body[i - 1] != "\\":
                quote = None
        elif ch in "\"'":
            quote = ch
        elif ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        elif ch == ";" and depth == 0:
            out.append(cur.strip())
            cur = ""
    if cur.strip():
        out.append(cur.strip())
    return out


def default_name(r, s):
    return f"{r['name']}_default_{s['name']}"


def initializer(r):
    return "{\n" + "".join(f"    {default_name(r, s)},\n" for s in r["slots"]) + "}"


def module_cpp(module, recs, extra):
    headers = sorted({r["header"][4:] for r in recs} | set(extra))
    out = [f"/*",
           f"** GENERATED by scripts/gen_seams.py from scripts/data/seams.tsv: do not edit by hand.",
           f"** The defaults of the seam records the {module} module calls through, and the records themselves,",
           f"** which start holding them (constant-initialised, so they hold them before any code runs). A",
           f"** provider's start-up replaces the slots that are its own; nothing ever stores a null.",
           f"*/"]
    out += [f"#include \"{h}\"" for h in headers if h != "kernel/services/post.h" and not h.startswith("<")]
    # Only a module whose defaults post (na) needs the kernel's posting; the platform layer lies below it.
    if "kernel/services/post.h" in headers or any(s["default"] == "na" for r in recs for s in r["slots"]):
        out += ["#include \"kernel/services/post.h\""]
    standard = [h for h in headers if h.startswith("<")]
    if standard:
        out += [""] + [f"#include {h}" for h in standard]
    out += ["", "#pragma GCC diagnostic ignored \"-Wunused-parameter\"", "", "namespace {", ""]
    for r in recs:
        for s in r["slots"]:
            out.append(f"{s['ret']}{'' if s['ret'].endswith('*') else ' '}{default_name(r, s)}({s['params']})")
            out.append(default_body(r, s))
            out.append("")
    out += ["} // namespace", ""]
    for r in recs:
        out.append(f"{r['name']} {r['global']} = {initializer(r)};")
        out.append(f"const {r['name']} {r['global']}_defaults = {initializer(r)};")
        out.append("")
    return "\n".join(out)


def check_cpp(records):
    headers = sorted({r["header"][4:] for r in records})
    out = ["/*",
           "** GENERATED by scripts/gen_seams.py from scripts/data/seams.tsv: do not edit by hand.",
           "** seams_unfilled: every slot whose provider is linked in (all but those the table marks \"not built",
           "** yet\") and that still holds its default is a fill its provider forgot; the whole system's start-up",
           "** fails on one in debug and sanitized builds. It also names a \"not built yet\" slot that holds something",
           "** else, so the table stays the true list of what waits for which subsystem, and a hook that no longer",
           "** holds the module's own code (only tests replace one, and they put it back).",
           "*/",
           "#include \"seams_check.h\""]
    out += [f"#include \"{h}\"" for h in headers]
    out += ["", "extern \"C\" long seams_unfilled(seams_report report, void *context)", "{", "    long n = 0;"]
    for r in records:
        for s in r["slots"]:
            if s["provider"] is None:
                op, kind, why, provider = "!=", "SEAMS_HOOK_REPLACED", "replaced though only tests replace it", "hook"
            elif s["provider"].startswith(NOT_BUILT):
                op, kind, why, provider = "!=", "SEAMS_FILLED_NOT_BUILT", "filled though marked", s["provider"]
            else:
                op, kind, why = "==", "SEAMS_LEFT_AT_DEFAULT", "left at its default by its provider"
                provider = s["provider"]
            out.append(f"    if ({r['global']}.{s['name']} {op} {r['global']}_defaults.{s['name']}) {{")
            out.append(f"        n++;")
            out.append(f"        report(context, \"{r['name']}\", \"{s['name']}\", \"{provider}\", {kind}, \"{why}\");")
            out.append("    }")
    out += ["    return n;", "}", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--root", default=ROOT)
    args = parser.parse_args()
    tree = Tree(os.path.abspath(args.root))
    records, includes = read_table(tree)
    outputs = {}
    headers = {}
    for r in records:
        path = os.path.join(tree.root, r["header"])
        if path not in headers:
            with open(path, encoding="utf-8") as f:
                headers[path] = f.read()
        text = headers[path]
        found = block_regex(r).findall(text)
        if len(found) != 1:
            sys.exit(f"{r['where']}: the header holds {len(found)} declarations of {r['name']}, one expected")
        headers[path] = block_regex(r).sub(lambda _m, r=r: header_block(r), text)
    outputs.update(headers)
    modules = {}
    for r in records:
        modules.setdefault(r["owner"], []).append(r)
    for module, recs in modules.items():
        outputs[os.path.join(tree.src, module, "seams_gen.cpp")] = module_cpp(module, recs,
                                                                             includes.get(module, []))
    outputs[tree.check_cpp] = check_cpp(records)
    stale = []
    # A module's defaults left where no record now puts them (its records moved to another layer) would define
    # the records twice: they go.
    for dirpath, _dirs, files in os.walk(tree.src):
        path = os.path.join(dirpath, "seams_gen.cpp")
        if "seams_gen.cpp" in files and path not in outputs:
            stale.append(os.path.relpath(path, tree.root))
            if not args.check:
                os.remove(path)
    for path, text in sorted(outputs.items()):
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == text:
            continue
        stale.append(os.path.relpath(path, tree.root))
        if not args.check:
            tmp = path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(tmp, path)
    slots = [s for r in records for s in r["slots"] if s["provider"] is not None]
    hooks = sum(1 for r in records for s in r["slots"] if s["provider"] is None)
    waiting = sum(1 for s in slots if s["provider"].startswith(NOT_BUILT))
    print(f"{len(records)} records, {len(slots)} slots: {len(slots) - waiting} filled by their providers, "
          f"{waiting} waiting for a subsystem not built yet; {hooks} hooks")
    if args.check and stale:
        print("out of date with scripts/data/seams.tsv: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
