#!/usr/bin/env python3
"""The plug-in C interface's generated code, from scripts/data/plugin_interface.tsv.

Writes the binding's entry table (src/api/interface_gen.cpp), the shell's hand-over of the entries a layer
above the API layer defines (src/shell/startup/interface_above_gen.cpp), the linker's export list
(src/api/interface_exports.map), the stub library's sources (src/api/stub/plixapi_gen.c and .S) and the list
of the names no layer defines yet (src/api/interface_waiting.txt). The table is refused, naming what is
wrong, when its counts are not the interface's own or a name is marked badly.

  gen_api.py            writes the files
  gen_api.py --check    fails when a committed file differs from what the table generates
  gen_api.py --table <file> ...  reads that table instead (the script's own tests)
  gen_api.py --verify <build tree>
                        fails when a mark disagrees with the layers' archives in the build tree: a name
                        marked "-" not defined in the API layer or below, "above" not defined above it, or
                        marked waiting yet defined somewhere
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "scripts", "data", "plugin_interface.tsv")

FAMILIES, ENTRIES, NAMES, HANDED, EXTRA, EXPORTED = 32, 1939, 1934, 41, 332, 2225
# The layers from the bottom up (cmake/PlixLayers.cmake), as their archives are named.
LAYERS = ["platform", "kernel", "data", "graphics", "files", "app", "patcher", "objects", "console", "browser",
          "params", "devices", "api", "ui_services", "ui_patcherview", "ui_dataview", "ui_windows",
          "ui_codeeditor", "ui_interface", "shell"]
SUBSYSTEMS_FILE = os.path.join(ROOT, "scripts", "data", "seams.tsv")
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]{0,47}$")


def fail(msg):
    sys.stderr.write("gen_api.py: %s\n" % msg)
    sys.exit(1)


def subsystems():
    names = set()
    with open(SUBSYSTEMS_FILE, encoding="utf-8") as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[0] == "subsystem" and len(cols) >= 3:
                names.add(cols[2])
    return names


def read_table(path):
    families, handed, extra, marks, own = [], [], [], {}, []
    legend = subsystems()

    def set_mark(name, mark, where):
        if not NAME.match(name):
            fail("%s: not a C name of at most 48 characters: %r" % (where, name))
        if mark != "-" and mark != "above":
            m = re.match(r"^not built yet: (.+)$", mark)
            if not m or m.group(1) not in legend:
                fail("%s: the mark of %s is neither -, above nor \"not built yet: <subsystem>\": %r"
                     % (where, name, mark))
        if marks.get(name, mark) != mark:
            fail("%s: %s is marked twice differently" % (where, name))
        marks[name] = mark

    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            where = "%s:%d" % (os.path.basename(path), number)
            if cols[0] == "family" and len(cols) == 5:
                if int(cols[1]) != len(families) + 1:
                    fail("%s: family %s out of order" % (where, cols[1]))
                families.append({"number": int(cols[1]), "name": cols[2], "count": int(cols[3]),
                                 "distinct": int(cols[4]), "entries": []})
            elif cols[0] == "entry" and len(cols) == 3:
                if not families:
                    fail("%s: an entry before any family" % where)
                set_mark(cols[1], cols[2], where)
                families[-1]["entries"].append(cols[1])
            elif cols[0] == "handed" and len(cols) == 2:
                handed.append(cols[1])
            elif cols[0] == "own" and len(cols) == 3:
                if not re.match(r"^[A-Za-z_][A-Za-z0-9_]*$", cols[1]):
                    fail("%s: not a symbol name: %r" % (where, cols[1]))
                own.append(cols[1])
            elif cols[0] == "export" and len(cols) == 3:
                set_mark(cols[1], cols[2], where)
                extra.append(cols[1])
            else:
                fail("%s: not a row of the table: %r" % (where, line))
    return families, handed, extra, marks, own


def check_counts(families, handed, extra):
    if len(families) != FAMILIES:
        fail("%d families, not %d" % (len(families), FAMILIES))
    seen = {}
    for fam in families:
        if len(fam["entries"]) != fam["count"]:
            fail("family %d (%s): %d entries, not the %d it states"
                 % (fam["number"], fam["name"], len(fam["entries"]), fam["count"]))
        if len(set(fam["entries"])) != fam["distinct"]:
            fail("family %d (%s): %d distinct names, not the %d it states"
                 % (fam["number"], fam["name"], len(set(fam["entries"])), fam["distinct"]))
        for name in fam["entries"]:
            if seen.get(name, fam["number"]) != fam["number"]:
                fail("%s stands in families %d and %d" % (name, seen[name], fam["number"]))
            seen[name] = fam["number"]
    entries = sum(len(f["entries"]) for f in families)
    if entries != ENTRIES or len(seen) != NAMES:
        fail("%d entries and %d names, not %d and %d" % (entries, len(seen), ENTRIES, NAMES))
    if len(handed) != HANDED or len(set(handed)) != HANDED or any(n not in seen for n in handed):
        fail("the handed-only names must be %d distinct family names" % HANDED)
    if len(extra) != EXTRA or len(set(extra)) != EXTRA or any(n in seen for n in extra):
        fail("the names exported outside the families must be %d distinct names in no family" % EXTRA)
    if len(seen) - len(handed) + len(extra) != EXPORTED:
        fail("%d exported, not %d" % (len(seen) - len(handed) + len(extra), EXPORTED))


def all_entries(families):
    return [(fam["number"], name) for fam in families for name in fam["entries"]]


def distinct(families):
    out = []
    for _, name in all_entries(families):
        if name not in out:
            out.append(name)
    return out


HEAD_C = "/* Generated by scripts/gen_api.py from scripts/data/plugin_interface.tsv: do not edit. */\n"


def gen_table(families, marks):
    lines = [HEAD_C.rstrip("\n"), "/*",
             "** The binding's entries: every family's entries in order, each with the address of the kernel function",
             "** of its name when the API layer or one below it defines it. An entry of a layer above is filled by the",
             "** shell before the binding (machoglue_provide); a name no layer defines yet has no address and is",
             "** skipped. The functions are declared here with one placeholder type, outside every other header: only",
             "** their addresses are taken, never called through these declarations.",
             "*/",
             '#include "api/machoglue.h"', ""]
    low = sorted({n for _, n in all_entries(families) if marks[n] == "-"})
    lines.append('extern "C" {')
    for name in low:
        lines.append("void %s(void);" % name)
    lines.append("}")
    lines.append("")
    lines.append("machoglue_entry g_machoglue_entries[MACHOGLUE_ENTRIES] = {")
    for number, name in all_entries(families):
        mark = marks[name]
        if mark == "-":
            lines.append('    {"%s", %d, &%s, nullptr},' % (name, number, name))
        elif mark == "above":
            lines.append('    {"%s", %d, nullptr, "above"},' % (name, number))
        else:
            lines.append('    {"%s", %d, nullptr, "%s"},' % (name, number, mark))
    lines.append("};")
    lines.append("")
    lines.append("const machoglue_family g_machoglue_families[MACHOGLUE_FAMILIES] = {")
    first = 0
    for fam in families:
        lines.append('    {"machoglue_link%d_%s", %d, %d},' % (fam["number"], fam["name"], first, len(fam["entries"])))
        first += len(fam["entries"])
    lines.append("};")
    return "\n".join(lines) + "\n"


def gen_above(families, marks):
    lines = [HEAD_C.rstrip("\n"), "/*",
             "** The interface's entries that layers above the API layer define: the shell hands their addresses to",
             "** the binding's table before the binding runs, by index (checked against the name). Compiled alone,",
             "** outside every batch: its placeholder declarations must meet no header's.",
             "*/",
             '#include "api/machoglue.h"',
             '#include "shell/startup/interface_above.h"', ""]
    above = sorted({n for _, n in all_entries(families) if marks[n] == "above"})
    lines.append('extern "C" {')
    for name in above:
        lines.append("void %s(void);" % name)
    lines.append("}")
    lines.append("")
    lines.append("void interface_provide_above(void)")
    lines.append("{")
    for index, (_, name) in enumerate(all_entries(families)):
        if marks[name] == "above":
            lines.append('    machoglue_provide(%d, "%s", &%s);' % (index, name, name))
    lines.append("}")
    return "\n".join(lines) + "\n"


def exported(families, handed, extra):
    h = set(handed)
    return [n for n in distinct(families) if n not in h] + list(extra)


def gen_map(families, handed, extra, marks, own):
    lines = ["/* Generated by scripts/gen_api.py from scripts/data/plugin_interface.tsv: do not edit.",
             "   The linker's dynamic list: the functions the application exports by name, and no other. A name no",
             "   layer defines yet is left out until one does. */",
             "{"]
    for name in sorted(exported(families, handed, extra)):
        if not marks[name].startswith("not built yet"):
            lines.append("  %s;" % name)
    lines.append("  /* Beyond the interface: what the system's own bundles call by name. */")
    for name in own:
        lines.append("  %s;" % name)
    lines.append("};")
    return "\n".join(lines) + "\n"


def gen_waiting(families, extra, marks):
    lines = ["# Generated by scripts/gen_api.py from scripts/data/plugin_interface.tsv: do not edit.",
             "# The interface's names that no layer defines yet, with the subsystem each waits for: the binding",
             "# skips their entries (the stub library's entry then ends the process naming the function) and the",
             "# application does not export them."]
    for name in distinct(families) + list(extra):
        if marks[name].startswith("not built yet"):
            lines.append("%s\t%s" % (name, marks[name][len("not built yet: "):]))
    return "\n".join(lines) + "\n"


def gen_stub_c(families):
    names = distinct(families)
    lines = [HEAD_C.rstrip("\n"), "/*",
             "** The stub library plug-ins link against (libPlixAPI.so): one forwarding entry per interface name",
             "** (plixapi_gen.S) jumping through its slot, \"abi_set\" and one setter \"fset_<name>\" per name. A",
             "** slot starts null; an entry whose slot is null (the application never bound it) ends the process with",
             "** a message naming the function, never a jump to 0.",
             "*/",
             "#include <stdio.h>", "#include <stdlib.h>", "",
             "typedef void (*plixapi_fn)(void);", "",
             "__attribute__((visibility(\"hidden\"))) plixapi_fn plixapi_slot[%d];" % len(names),
             "static long s_abi;", "",
             "static const char *const s_names[%d] = {" % len(names)]
    for n in names:
        lines.append('    "%s",' % n)
    lines += ["};", "",
              "__attribute__((visibility(\"default\"))) void abi_set(long value);",
              "void abi_set(long value) { s_abi = value; }", "",
              "__attribute__((visibility(\"hidden\"), noreturn)) void plixapi_unset(long index);",
              "void plixapi_unset(long index)", "{",
              '    fprintf(stderr, "libPlixAPI: %s was called but the application never bound it (interface %ld)\\n",',
              "            s_names[index], s_abi);",
              "    abort();", "}", "",
              "#define PLIXAPI_NAME(name, index) \\",
              "    __attribute__((visibility(\"default\"))) void fset_##name(plixapi_fn fn); \\",
              "    void fset_##name(plixapi_fn fn) { plixapi_slot[index] = fn; }",
              '#include "plixapi_names_gen.h"']
    return "\n".join(lines) + "\n"


def gen_stub_names(families):
    lines = [HEAD_C.rstrip("\n"),
             "/* Every interface name once, in the order of the families, with its index: PLIXAPI_NAME(name, index),",
             "   which the includer defines. */"]
    for i, n in enumerate(distinct(families)):
        lines.append("PLIXAPI_NAME(%s, %d)" % (n, i))
    return "\n".join(lines) + "\n"


def gen_stub_s(families):
    names = distinct(families)
    lines = ["/* Generated by scripts/gen_api.py from scripts/data/plugin_interface.tsv: do not edit.",
             "   The stub library's forwarding entries: each jumps through its slot with its arguments untouched",
             "   (variadic ones too: only r11, a scratch register no call passes anything in, is used); a null slot",
             "   goes to plixapi_unset with the entry's index. */",
             "#if !defined(__x86_64__)",
             "#error \"the stub library's entries are written for x86-64\"",
             "#endif",
             "    .macro FORWARD name, index",
             "    .globl \\name",
             "    .type \\name, @function",
             "\\name:",
             "    movq plixapi_slot+8*\\index(%rip), %r11",
             "    testq %r11, %r11",
             "    jz 1f",
             "    jmp *%r11",
             "1:  movl $\\index, %edi",
             "    jmp plixapi_unset",
             "    .size \\name, .-\\name",
             "    .endm",
             "    .text"]
    for i, n in enumerate(names):
        lines.append("    FORWARD %s, %d" % (n, i))
    lines.append('    .section .note.GNU-stack,"",@progbits')
    return "\n".join(lines) + "\n"


def outputs(families, handed, extra, marks, own):
    return {
        "src/api/interface_gen.cpp": gen_table(families, marks),
        "src/shell/startup/interface_above_gen.cpp": gen_above(families, marks),
        "src/api/interface_exports.map": gen_map(families, handed, extra, marks, own),
        "src/api/interface_waiting.txt": gen_waiting(families, extra, marks),
        "src/api/stub/plixapi_gen.c": gen_stub_c(families),
        "src/api/stub/plixapi_gen.S": gen_stub_s(families),
        "src/api/stub/plixapi_names_gen.h": gen_stub_names(families),
    }


def defined_by_layer(tree):
    where = {}
    for layer in LAYERS:
        archive = os.path.join(tree, "libplix_%s.a" % layer)
        if not os.path.exists(archive):
            continue
        out = subprocess.run(["nm", "-g", "--defined-only", archive], capture_output=True, text=True,
                             check=True).stdout
        for line in out.splitlines():
            cols = line.split()
            if len(cols) == 3 and cols[1] in "TW":
                where.setdefault(cols[2], layer)
    return where


def verify(tree, marks):
    if not os.path.exists(os.path.join(tree, "libplix_api.a")):
        fail("%s holds no libplix_api.a: build the layers first" % tree)
    where = defined_by_layer(tree)
    api = LAYERS.index("api")
    wrong = []
    for name, mark in sorted(marks.items()):
        layer = where.get(name)
        if mark == "-" and (layer is None or LAYERS.index(layer) > api):
            wrong.append("%s is marked - but is %s" % (name, "defined nowhere" if layer is None
                                                         else "defined above the API layer (%s)" % layer))
        elif mark == "above" and (layer is None or LAYERS.index(layer) <= api):
            wrong.append("%s is marked above but is %s" % (name, "defined nowhere" if layer is None
                                                             else "defined in %s" % layer))
        elif mark.startswith("not built yet") and layer is not None:
            wrong.append("%s is marked \"%s\" but %s defines it: mark it - or above" % (name, mark, layer))
    if wrong:
        fail("\n  ".join(["the marks disagree with the layers:"] + wrong))


def main(argv):
    global TABLE
    if len(argv) >= 2 and argv[0] == "--table":
        TABLE = argv[1]
        argv = argv[2:]
    families, handed, extra, marks, own = read_table(TABLE)
    check_counts(families, handed, extra)
    if any(n in marks for n in own):
        fail("a name of the interface is also listed as the system's own")
    if len(argv) == 2 and argv[0] == "--verify":
        verify(argv[1], marks)
        return 0
    files = outputs(families, handed, extra, marks, own)
    if argv == ["--check"]:
        stale = []
        for rel, text in files.items():
            path = os.path.join(ROOT, rel)
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(rel)
        if stale:
            fail("not what the table generates: " + ", ".join(stale))
        return 0
    if argv:
        fail("usage: gen_api.py [--check | --verify <build tree>]")
    for rel, text in files.items():
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(tmp, path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
