#!/usr/bin/env python3
"""Writes the object catalogue of the built-in objects, resources/obj-qlookup.json, from the class table of
texts the reference pages come from (scripts/refpage_texts.txt, see scripts/gen_refpages.py).

Each block [classname] becomes one entry keyed by the class name:

    {"category": ["Math"], "digest": "Add two numbers"}

The digest is the block's one-line digest. The categories are the block's tags, each a word of the table
below in the table's order of the words as the block gives them; a tag outside the table is an error, so a
new tag is named here before it is used. The tag "internal" files the class under "Unlisted" alone: the
catalogue lists it nowhere. A block without tags is filed under "Miscellaneous". Entries are in the
table's order of blocks. The file is written to a temporary file renamed over the old one.

Run from anywhere: python3 scripts/gen_objqlookup.py [--check]
--check answers 1 (and writes nothing) when the committed file differs from what the table gives.
"""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from gen_refpages import read_texts, TEXTS  # noqa: E402

OUT = os.path.join(ROOT, "resources", "obj-qlookup.json")

CATEGORIES = {
    "math": "Math",
    "midi": "MIDI",
    "control": "Control",
    "patcher": "Patching",
    "interface": "User Interface",
    "data": "Data",
    "files": "Files",
    "console": "Console",
    "time": "Timing",
    "debugging": "Debugging",
    "application": "Application",
}


def entry(name, block):
    digest = block.get("digest", "").strip()
    if not digest:
        sys.exit("%s: [%s] has no digest" % (TEXTS, name))
    tags = block.get("tags", "").split()
    if "internal" in tags:
        categories = ["Unlisted"]
    else:
        categories = []
        for tag in tags:
            if tag not in CATEGORIES:
                sys.exit("%s: [%s] has the tag %s, which scripts/gen_objqlookup.py does not know" %
                         (TEXTS, name, tag))
            if CATEGORIES[tag] not in categories:
                categories.append(CATEGORIES[tag])
        categories = categories or ["Miscellaneous"]
    return {"category": categories, "digest": digest}


def generate():
    blocks = read_texts(TEXTS)
    catalogue = {name: entry(name, block) for name, block in blocks.items()}
    return json.dumps(catalogue, indent=1, ensure_ascii=False, sort_keys=False) + "\n"


def main():
    text = generate()
    if "--check" in sys.argv[1:]:
        try:
            with open(OUT, encoding="utf-8") as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("resources/obj-qlookup.json is not what scripts/refpage_texts.txt gives: run "
                  "python3 scripts/gen_objqlookup.py", file=sys.stderr)
        return 0 if same else 1
    tmp = OUT + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, OUT)
    print("%d objects written to resources/obj-qlookup.json" % text.count('"digest"'))
    return 0


if __name__ == "__main__":
    sys.exit(main())
