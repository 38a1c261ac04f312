#!/usr/bin/env python3
"""Checks that no source file includes a header of a higher layer.

The layers and their order are the ones cmake/PlixLayers.cmake builds (PLIX_LAYER_NAMES, bottom first): the
folder src/<name> is the layer <name>. A name may be a path (ui/services): the layer is then a sub-layer of
the folder above it (src/ui), which is no layer itself; a file sits in the layer of the longest name its path
starts with. The files at the top of src/ belong to the top layer (the shell), and the files at the top of a
folder of sub-layers to its highest sub-layer. A file may include headers of its own layer and of the layers
below it; the linker checks calls the same way (<layer>_layercheck), this script checks the includes, which
the linker cannot see (a type, a constant or an inline function of a higher layer). A folder of src/ (or of a
folder of sub-layers) that names no layer is an error too, so a new module is placed in the order before its
files are checked.

Run from anywhere: python3 scripts/check_layers.py [--src DIR] [--layers FILE]
Answers 0 when every include runs downward; else prints one line per upward include (or unknown folder) and
answers 1.
"""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_SUFFIXES = (".c", ".cpp", ".h", ".hpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LAYER_LIST = re.compile(r"set\(PLIX_LAYER_NAMES\s+([^)]*)\)")


def layer_names(cmake_file):
    with open(cmake_file, encoding="utf-8") as f:
        match = LAYER_LIST.search(f.read())
    if not match:
        sys.exit(f"{cmake_file}: no set(PLIX_LAYER_NAMES ...)")
    names = match.group(1).split()
    if len(set(names)) != len(names):
        sys.exit(f"{cmake_file}: a layer is named twice in PLIX_LAYER_NAMES")
    return names


def layer_of(rel, names):
    """The layer of a path relative to src/ (the layers bottom first). A path in no layer answers the folder
    that names none, which is no key of the ranks."""
    parts = rel.split("/")
    folder = ""
    for part in parts[:-1]:
        folder = f"{folder}/{part}" if folder else part
        if folder in names:
            return folder
        if not any(name.startswith(folder + "/") for name in names):
            return folder
    # A file at the top of src/ or of a folder of sub-layers: the highest layer under that folder.
    under = [name for name in names if not folder or name.startswith(folder + "/")]
    return under[-1]


def check(src, names):
    rank = {name: i for i, name in enumerate(names)}
    faults = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for filename in sorted(filenames):
            if not filename.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, filename)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            layer = layer_of(rel, names)
            if layer not in rank:
                faults.append(f"src/{rel}: the folder src/{layer} is no layer (add it to PLIX_LAYER_NAMES)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    # An include names a path from src/ or, failing that, from the including file's folder.
                    if not os.path.exists(os.path.join(src, target)):
                        beside = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
                        if not os.path.exists(os.path.join(src, beside)) or beside.startswith(".."):
                            continue  # a system or generated header: not ours to order
                        target = beside
                    included = layer_of(target, names)
                    if included in rank and rank[included] > rank[layer]:
                        faults.append(f"src/{rel}:{number}: includes {match.group(1)} of the layer {included}, "
                                      f"above {layer}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(ROOT, "src"))
    parser.add_argument("--layers", default=os.path.join(ROOT, "cmake", "PlixLayers.cmake"))
    args = parser.parse_args()
    faults = check(args.src, layer_names(args.layers))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
