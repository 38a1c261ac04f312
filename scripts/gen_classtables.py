#!/usr/bin/env python3
"""Generates the registration tables of the classes whose attributes and messages are kept as table files:

  class        table files (in its folder)                     generated
  jpatcher     jpatcherattrs.tsv, jpatchermessages.tsv         jpatcher_table_gen.cpp (a unit of its own)
  jbox         jboxattrs.tsv, jboxmessages.tsv                 jbox_table_gen.h (included by jbox_attrs.cpp)
  jpatchline   jpatchlineattrs.tsv, jpatchlinemessages.tsv     jpatchline_table_gen.h (included by jpatchline.cpp)
  patcherview  patcherviewattrs.tsv, patcherviewmessages.tsv   patcherview_table_gen.h (included by patcherview.cpp)
  jwind        jwindattrs.tsv, jwindmessages.tsv               jwind_table_gen.h (included by jwind.cpp)
  jpopupholder jpopupholderattrs.tsv, jpopupholdermessages.tsv jpopupholder_table_gen.h (included by jpopupholder.cpp)

The rows are t_classtable_attr and t_classtable_message (kernel/objects/classtable.h), registered in table
order by classtable_addattrs and classtable_addmessages; a message row names its handler through
CLASSTABLE_MESSAGE_FN, so that one answering nothing answers null. A generated unit names handlers declared in a
header; a generated fragment is included where the handlers are visible, so they may stay file-local.
The column formats are described at the top of each table file. A message whose feature is not built yet
names no function: its handler cell is "pending" (or "pending-err" for an internal message answering an error
code), and the generated code registers a file-local handler that posts "<selector>: not available yet" as the
receiver's error and answers its nothing (null, or -1 for "pending-err" and list+result messages).
Run from anywhere: python3 scripts/gen_classtables.py [--check]
--check answers 1 (and writes nothing) when a committed output differs from what the tables give.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# unit: a .cpp defining extern arrays declared in `header`; fragment: a file of file-local arrays.
CLASSES = [
    dict(name="jpatcher", dir="src/patcher/document", form="unit", header="patcher/document/jpatcher_table.h",
         owner="t_jpatcher", prefix="g_jpatcher"),
    dict(name="jbox", dir="src/patcher/box", form="fragment", owner="t_jbox", prefix="k_jbox"),
    dict(name="jpatchline", dir="src/patcher/cords", form="fragment", owner="t_jpatchline", prefix="k_jpatchline"),
    dict(name="patcherview", dir="src/ui/patcherview/view", form="fragment", owner="t_patcherview",
         prefix="k_patcherview"),
    dict(name="jwind", dir="src/ui/windows/window", form="fragment", owner="t_jwind", prefix="k_jwind"),
    dict(name="jpopupholder", dir="src/ui/windows/popupholder", form="fragment", owner="t_jpopupholder",
         prefix="k_jpopupholder"),
]

CODES = {"long": "A_LONG", "float": "A_FLOAT", "symbol": "A_SYM", "object": "A_OBJ", "long?": "A_DEFLONG",
         "float?": "A_DEFFLOAT", "symbol?": "A_DEFSYM", "list": "A_GIMME", "list+result": "A_GIMMEBACK",
         "internal": "A_CANT"}
# The C parameter of each argument code, for the generated handlers of pending messages.
CTYPES = {"long": "t_atom_long", "float": "double", "symbol": "symbol *", "object": "object *",
          "long?": "t_atom_long", "float?": "double", "symbol?": "symbol *"}
PENDING = ("pending", "pending-err")
TYPES = ("char", "long", "int32", "atom_long", "float64", "symbol", "object", "atom")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
# An attribute's getter or setter may be one instance of a file-local template: name<Argument>.
ACCESSOR = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(<[A-Za-z_][A-Za-z0-9_]*>)?")
FIELD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*")
FLAGNAME = re.compile(r"[A-Z][A-Z0-9_]*")
MAX_ATTRATTRS = 8   # CLASSTABLE_MAXATTRATTRS


def rows_of(path, columns, optional):
    """The rows of a table file: `columns` cells, or one more when the optional last column is given."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) == columns:
                cells.append(optional)
            if len(cells) != columns + 1:
                sys.exit(f"{path}:{lineno}: {columns} (or {columns + 1}) tab-separated columns expected")
            rows.append((cells, f"{path}:{lineno}"))
    return rows


def check_ident(name, where, what, pattern=IDENT):
    if not pattern.fullmatch(name):
        sys.exit(f"{where}: bad {what} {name!r}")


def read_when(text, where):
    """"-" or comma-separated terms that must all hold: FLAG, FLAG|FLAG (one of them), !FLAG (not it)."""
    need, any_, none = [], [], []
    if text == "-":
        return need, any_, none
    for term in text.split(","):
        if term.startswith("!"):
            check_ident(term[1:], where, "flag", FLAGNAME)
            none.append(term[1:])
        elif "|" in term:
            if any_:
                sys.exit(f"{where}: one FLAG|FLAG term at most")
            for t in term.split("|"):
                check_ident(t, where, "flag", FLAGNAME)
                any_.append(t)
        else:
            check_ident(term, where, "flag", FLAGNAME)
            need.append(term)
    return need, any_, none


def exclusive(a, b):
    """True when no set-up flags register both rows: one needs a flag the other excludes."""
    return bool(set(a[0]) & set(b[2]) or set(b[0]) & set(a[2]))


def read_attrattrs(row, style, label, category, extra, where):
    """(key, kind, type, flags, text) in registration order: style, label, category, then the extras."""
    out = []
    if style != "-":
        out.append((("style", "s", "symbol", "0", style)))
    if label != "-":
        out.append(("label", "t", "symbol", "0", label))
    if category != "-":
        out.append(("category", "t", "symbol", "0", category))
    if extra == "-":
        return out
    for item in extra.split(";"):
        head, eq, text = item.partition("=")
        key, colon, typ = head.partition(":")
        typ, at, flags = typ.partition("@")
        check_ident(key, where, "attribute-attribute")
        if flags and not re.fullmatch(r"0x[0-9a-f]+|[0-9]+", flags):
            sys.exit(f"{where}: bad attribute-attribute flags {flags!r}")
        flags = flags or "0"
        if not colon:
            if not eq:
                out.append((key, "p", "long", flags, "1"))
            elif text == "1" and key != "default":
                out.append((key, "p", "long", flags, "1"))
            else:
                out.append((key, "p", "atom" if key == "enumvals" else row["type"], flags, text))
        elif typ == "symbol":
            out.append((key, "s", "symbol", flags, text))
        elif typ == "symbols":
            out.append((key, "S", "symbol", flags, text))
        elif typ in TYPES:
            out.append((key, "p", typ, flags, text if eq else "1"))
        else:
            sys.exit(f"{where}: unknown attribute-attribute type {typ!r}")
    return out


def read_attrs(path):
    out = []
    for cells, where in rows_of(path, 12, "-"):
        name, typ, size, flags, field, get, set_, clip, label, category, style, extra, when = cells
        if typ not in TYPES:
            sys.exit(f"{where}: unknown type {typ!r}")
        if not size.isdigit() or int(size) < 1:
            sys.exit(f"{where}: bad size")
        if not re.fullmatch(r"0|0x[0-9a-f]+", flags):
            sys.exit(f"{where}: flags are 0 or a hexadecimal number")
        if field != "-":
            check_ident(field, where, "field", FIELD)
        for what, v in (("getter", get), ("setter", set_)):
            if v != "-":
                check_ident(v, where, what, ACCESSOR)
        flagbits = int(flags, 16) if flags.startswith("0x") else int(flags)
        if field == "-" and ((get == "-" and not flagbits & 0x1) or (set_ == "-" and not flagbits & 0x2)):
            sys.exit(f"{where}: an attribute without a field needs a getter and a setter (or the no-get or "
                     "no-set flag)")
        lo = hi = None
        if clip != "-":
            m = re.fullmatch(r"(-?[0-9.]+)\.\.(-?[0-9.]+)", clip)
            if not m:
                sys.exit(f"{where}: clip is min..max")
            lo, hi = m.group(1), m.group(2)
        row = dict(name=name, type=typ, size=int(size), flags=flags, field=field, get=get, set=set_, lo=lo, hi=hi,
                   when=read_when(when, where), where=where)
        row["attrattrs"] = read_attrattrs(row, style, label, category, extra, where)
        if len(row["attrattrs"]) > MAX_ATTRATTRS:
            sys.exit(f"{where}: at most {MAX_ATTRATTRS} attribute-attributes")
        for other in out:
            if other["name"] == name and not exclusive(other["when"], row["when"]):
                sys.exit(f"{where}: attribute {name!r} twice for the same set-up flags")
        out.append(row)
    return out


def read_messages(path):
    out = []
    for cells, where in rows_of(path, 4, "-"):
        selector, args, undocumented, handler, when = cells
        args = [] if args == "-" else args.split(",")
        for a in args:
            if a not in CODES:
                sys.exit(f"{where}: unknown argument type {a!r}")
        if any(a in ("list", "list+result", "internal") for a in args) and len(args) != 1:
            sys.exit(f"{where}: list, list+result and internal stand alone")
        if len(args) > 7:
            sys.exit(f"{where}: at most seven argument types")
        if undocumented not in ("0", "1"):
            sys.exit(f"{where}: undocumented is 0 or 1")
        if handler in PENDING:
            if handler == "pending-err" and args != ["internal"]:
                sys.exit(f"{where}: pending-err is for internal messages (a list+result one always fails)")
        else:
            check_ident(handler, where, "handler")
        row = dict(selector=selector, args=args, undocumented=undocumented, handler=handler,
                   when=read_when(when, where))
        for other in out:
            if other["selector"] == selector and not exclusive(other["when"], row["when"]):
                sys.exit(f"{where}: selector {selector!r} twice for the same set-up flags")
        out.append(row)
    return out


def cstr(s):
    return "nullptr" if s is None or s == "-" else '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def fn(name):
    return "nullptr" if name == "-" else f"PLIX_METHOD({name})"


def when_c(when):
    return "{" + ", ".join(" | ".join(names) if names else "0" for names in when) + "}"


def pending_handlers(k, messages):
    """Names each pending row's generated handler (unique within the class) and answers their definitions."""
    out = []
    taken = set()
    for m in messages:
        if m["handler"] not in PENDING:
            continue
        base = f"{k['name']}_pending_" + re.sub(r"[^A-Za-z0-9_]", "_", m["selector"])
        name, n = base, 2
        while name in taken:
            name, n = f"{base}_{n}", n + 1
        taken.add(name)
        kind = m["args"][0] if m["args"] and m["args"][0] in ("list", "list+result", "internal") else "typed"
        if kind == "list":
            params, ret, answer = "symbol *, long, atom *", "void", None
        elif kind == "list+result":
            params, ret, answer = "symbol *, long, atom *, atom *", "t_plixerr", "PLIX_ERR_GENERIC"
        elif kind == "internal":
            # Called through object_method with whatever the caller passes: only the receiver is read.
            params, ret = "", "void *"
            answer = "reinterpret_cast<void *>(static_cast<intptr_t>(-1))" if m["handler"] == "pending-err" \
                else "nullptr"
        else:
            params = ", ".join(CTYPES[a] for a in m["args"])
            ret, answer = "void", None
        m["generated"] = name
        out.append(f"{'static ' if k['form'] == 'fragment' else ''}{ret}{'' if ret.endswith('*') else ' '}"
                   f"{name}({k['owner']} *x{', ' + params if params else ''})")
        out.append("{")
        out.append(f"    object_notavailable(x, {cstr(m['selector'])});")
        if answer:
            out.append(f"    return {answer};")
        out.append("}")
        out.append("")
    return out


def gen(k, attrs, messages):
    banner = (f"GENERATED by scripts/gen_classtables.py from {k['dir']}/{k['name']}attrs.tsv and "
              f"{k['name']}messages.tsv: do not edit by hand.")
    unit = k["form"] == "unit"
    out = [f"// {banner}", "//", f"// The {k['name']} class's attributes and messages, in registration order."]
    pending = pending_handlers(k, messages)
    if pending:
        out.append("// Messages marked pending post \"<selector>: not available yet\" and answer their nothing.")
    if unit:
        out += [f'#include "{k["header"]}"', "", '#include "kernel/objects/class.h"',
                '#include "kernel/services/post.h"', '#include "kernel/symbols/atom.h"', "", "#include <cstddef>",
                "#include <cstdint>", ""]
        if pending:
            out += ["namespace {", ""] + pending + ["} // namespace", ""]
        out += ['extern "C" {', ""]
        storage = ""
    else:
        out += ["// Included where the handlers are visible; needs kernel/objects/classtable.h,",
                "// kernel/services/post.h, <cstddef> and <cstdint>.", ""]
        out += pending
        storage = "static "
    out.append(f"{storage}const t_classtable_attr {k['prefix']}_attrs[] = {{")
    for a in attrs:
        offset = "0" if a["field"] == "-" else f"(long)offsetof({k['owner']}, {a['field']})"
        clip = "0, 0., 0." if a["lo"] is None else f"1, {float(a['lo'])!r}, {float(a['hi'])!r}"
        aas = "".join(f"{{{cstr(key)}, '{kind}', {cstr(typ)}, {flags}, {cstr(text)}}}, "
                      for key, kind, typ, flags, text in a["attrattrs"])
        out.append(f"    {{{cstr(a['name'])}, {cstr(a['type'])}, {a['size']}, {a['flags']}, {offset}, {fn(a['get'])}, "
                   f"{fn(a['set'])}, {clip}, {when_c(a['when'])}, {{{aas}{{}}}}}},")
    out += ["};", "", f"{storage}const long {k['prefix']}_attrs_count = {len(attrs)};", "",
            f"{storage}const t_classtable_message {k['prefix']}_messages[] = {{"]
    for m in messages:
        codes = ", ".join(CODES[a] for a in m["args"]) if m["args"] else "0"
        handler = m.get("generated", m["handler"])
        out.append(f"    {{{cstr(m['selector'])}, CLASSTABLE_MESSAGE_FN({handler}), {{{codes}}}, {m['undocumented']}, "
                   f"{cstr(handler)}, {when_c(m['when'])}}},")
    out += ["};", "", f"{storage}const long {k['prefix']}_messages_count = {len(messages)};", ""]
    if unit:
        out += ['} // extern "C"', ""]
    return "\n".join(out)


def outputs():
    for k in CLASSES:
        d = os.path.join(ROOT, k["dir"])
        attrs = read_attrs(os.path.join(d, k["name"] + "attrs.tsv"))
        messages = read_messages(os.path.join(d, k["name"] + "messages.tsv"))
        name = k["name"] + ("_table_gen.cpp" if k["form"] == "unit" else "_table_gen.h")
        yield os.path.join(d, name), gen(k, attrs, messages)


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, text in outputs():
        have = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if have == text:
            continue
        if check:
            stale.append(os.path.relpath(path, ROOT))
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("stale generated files: " + ", ".join(stale) + " (run python3 scripts/gen_classtables.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
