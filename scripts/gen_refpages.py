#!/usr/bin/env python3
"""Writes the built-in package's reference pages (resources/packages/Plix/docs/<class>.plixref.xml).

Reads the table of texts, scripts/refpage_texts.txt (one block per class, written by hand), and what the class
registry knows of each class, dumped by the reference-page test:

    PLIX_REFPAGE_DUMP=/tmp/classes.json build/tests/plix_files_tests --gtest_filter='BuiltinPages*'
    scripts/gen_refpages.py /tmp/classes.json

The table's blocks:

    [classname]
    digest: one line
    description: a sentence or two (markup text)
    inlet 0: what the first inlet takes          (outlet N: likewise)
    arg name: what the argument sets
    method name: what the message does           (overrides the digest made from its argument types)
    see: other classes
    tags: categories

Messages come from the registry (those a patcher can send), attributes likewise, leaving out the ones every
box in a patcher has; a message or attribute the table names but the class lacks is an error. Every class of
the dump must have a block with a digest. Pages are written to a temporary file renamed over the old one.
"""
import json
import re
import os
import sys
from urllib.parse import unquote
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTS = os.path.join(ROOT, "scripts", "refpage_texts.txt")
DOCS = os.path.join(ROOT, "resources", "packages", "Plix", "docs")

# Method argument-type codes: A_LONG 1, A_FLOAT 2, A_SYM 3, A_DEFLONG 5, A_DEFFLOAT 6, A_DEFSYM 7, A_GIMME 8,
# A_CANT 9 (not for patchers), A_GIMMEBACK 14.
TYPE_WORDS = {"1": "an integer", "2": "a number", "3": "a symbol", "5": "an optional integer",
              "6": "an optional number", "7": "an optional symbol", "8": "any atoms", "14": "any atoms"}
HIDDEN_METHODS = {"sendbox"}
# "in1", "ft2", "sm3": what arrives at a further inlet, described by the inlet.
INLET_PLUMBING = re.compile(r"^(in|ft|sm)[0-9]$")


def read_texts(path):
    blocks, current, order = {}, None, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                name = line[1:-1]
                if name in blocks:
                    sys.exit("%s:%d: %s given twice" % (path, number, name))
                current = blocks[name] = {"inlet": {}, "outlet": {}, "arg": {}, "method": {}, "attr": {}}
                order.append(name)
                continue
            if current is None or ":" not in line:
                sys.exit("%s:%d: not a table line: %s" % (path, number, line))
            key, value = line.split(":", 1)
            key, value = key.strip(), value.strip()
            words = key.split(None, 1)
            if words[0] in ("inlet", "outlet", "arg", "method", "attr") and len(words) == 2:
                current[words[0]][words[1]] = value
            elif key in ("digest", "description", "see", "tags"):
                current[key] = value
            else:
                sys.exit("%s:%d: unknown key %s" % (path, number, key))
    return blocks


def method_digest(types):
    codes = [t for t in types.split(",") if t]
    if not codes:
        return "Takes no arguments"
    return "Takes " + ", then ".join(TYPE_WORDS.get(c, "an argument") for c in codes)


def attribute_digest(known):
    """The attribute's label, with its type: "Link Color (atom)"."""
    label = known.get("label", "").strip('"')
    kind = known.get("type", "")
    if label and kind:
        return "%s (%s)" % (label, kind)
    return label or kind


def entries(section, rows):
    if not rows:
        return ""
    out = ["  <%s>" % section]
    for name, digest, description in rows:
        attrs = " name=%s" % quoteattr(name)
        if digest:
            attrs += " digest=%s" % quoteattr(digest)
        if description:
            out.append("    <entry%s><description>%s</description></entry>" % (attrs, description))
        else:
            out.append("    <entry%s/>" % attrs)
    out.append("  </%s>" % section)
    return "\n".join(out) + "\n"


def page(name, known, text, common_attrs, common_methods):
    methods = {m: t for m, t in known["methods"].items()
               if "9" not in t.split(",") and m not in HIDDEN_METHODS and not INLET_PLUMBING.match(m)
               and (m not in common_methods or m in text["method"])}
    attrs = [a for a in known["attributes"] if a not in common_attrs]
    for m in text["method"]:
        if m not in methods:
            sys.exit("%s: the table's message %s is not the class's" % (name, m))
    for a in text["attr"]:
        if a not in known["attributes"]:
            sys.exit("%s: the table's attribute %s is not the class's" % (name, a))
    body = ['<?xml version="1.0" encoding="UTF-8"?>', "<refpage>",
            "  <digest>%s</digest>" % escape(text["digest"])]
    if text.get("description"):
        body.append("  <description>%s</description>" % text["description"])
    xml = "\n".join(body) + "\n"
    xml += entries("inlets", [(n, escape(d), "") for n, d in sorted(text["inlet"].items(), key=lambda i: int(i[0]))])
    xml += entries("outlets", [(n, escape(d), "") for n, d in sorted(text["outlet"].items(), key=lambda i: int(i[0]))])
    xml += entries("objargs", [(n, escape(d), "") for n, d in text["arg"].items()])
    xml += entries("methods", [(m, text["method"].get(m) or method_digest(t), "") for m, t in methods.items()])
    xml += entries("attributes", [(a, escape(text["attr"].get(a) or attribute_digest(known["attributes"][a])), "")
                                  for a in attrs])
    xml += entries("seealsos", [(s, "", "") for s in text.get("see", "").split()])
    xml += entries("tags", [(t, "", "") for t in text.get("tags", "").split()])
    return xml + "</refpage>\n"


# The characters a file name cannot hold on some system, and "%" itself: written as "%" and two upper-case
# hexadecimal digits, as the class-information provider looks them up (refpage_filename in
# src/files/refpages/classinfo.h), so that division ("/") is filed as "%2F.plixref.xml".
PERCENT = set('%/\\:*?"<>|')


def file_stem(name):
    """The page's file name without its suffix; None for a name the provider refuses (empty, or a leading dot)."""
    if not name or name.startswith("."):
        return None
    return "".join("%%%02X" % ord(c) if ord(c) < 0x20 or ord(c) == 0x7F or c in PERCENT else c for c in name)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_refpages.py <registry dump>")
    with open(sys.argv[1], encoding="utf-8") as f:
        registry = json.load(f)
    # A plug-in's classes (the test bundles among them) bring their own pages.
    registry = {n: v for n, v in registry.items() if not v.get("external")}
    texts = read_texts(TEXTS)
    missing = [n for n in registry if n not in texts or not texts[n].get("digest")]
    if missing:
        sys.exit("classes without a digest in the table: " + " ".join(missing))
    # The attributes every box in a patcher has are the patcher's, not the class's.
    boxed = [v for v in registry.values() if "patching_rect" in v["attributes"]]
    common = set.intersection(*[set(v["attributes"]) for v in boxed]) if boxed else set()
    common_methods = set.intersection(*[set(v["methods"]) for v in boxed]) if boxed else set()
    os.makedirs(DOCS, exist_ok=True)
    refused = [n for n in registry if file_stem(n) is None]
    if refused:
        sys.exit("class names that cannot name a page: " + " ".join(refused))
    # Pages filed under another form of their class's name than its percent form are never looked up: they go.
    for old in os.listdir(DOCS):
        stem = old[:-len(".plixref.xml")]
        if old.endswith(".plixref.xml") and file_stem(unquote(stem)) != stem:
            os.remove(os.path.join(DOCS, old))
    for name, known in registry.items():
        target = os.path.join(DOCS, file_stem(name) + ".plixref.xml")
        temp = target + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            f.write(page(name, known, texts[name], common, common_methods))
        os.replace(temp, target)
    print("wrote %d pages" % len(registry))


if __name__ == "__main__":
    main()
