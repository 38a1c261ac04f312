#!/usr/bin/env python3
"""Writes the built-in package's help patchers (resources/packages/Plix/help/<class>.plixhelp).

Each help patcher is small: a comment saying what the object does, the object itself, and where it takes
input a "loadbang" into a "t" giving it a message or two as the patcher opens, and where it gives output a
"print" showing it in the console. The table below is the whole of their text. Files are written to a
temporary file renamed over the old one.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HELP = os.path.join(ROOT, "resources", "packages", "Plix", "help")

# class: (comment, object text, message fed in on opening or None, whether its output is printed)
TABLE = {
    "loadbang": ("loadbang sends a bang as soon as its patcher opens.", "loadbang", None, True),
    "trigger": ("trigger sends what it receives out of each outlet, right to left.", "trigger b 6 s", "hello", True),
    "t": ("t is trigger's short name: each outlet sends its kind of message, right to left.", "t i b", "7", True),
    "expr": ("expr computes its formula on the numbers at its inlets.", "expr $i1 * 7", "6", True),
    "print": ("print shows every message it receives in the console.", "print help", "hello world", False),
    "select": ("select bangs the outlet of the value it matches; others go out of the last.", "select 42", "42", True),
    "pack": ("pack gathers values into one list; the left inlet sends it.", "pack 1 2", "5", True),
    "midiin": ("midiin gives every byte arriving at a MIDI input.", "midiin", None, True),
    "midiout": ("midiout sends bytes to a MIDI output.", "midiout", "144 60 100", False),
    "notein": ("notein gives the pitch of each note arriving; its other outlets give velocity and channel.", "notein", None, True),
    "noteout": ("noteout sends a note: pitch at the left, velocity and channel at the right.", "noteout 1", "60", False),
    "ctlin": ("ctlin gives control changes arriving: value, controller and channel.", "ctlin", None, True),
    "ctlout": ("ctlout sends a control change for its controller on its channel.", "ctlout 7 1", "100", False),
    "bendin": ("bendin gives pitch bend arriving from a MIDI input.", "bendin", None, True),
    "bendout": ("bendout sends pitch bend on its channel.", "bendout 1", "64", False),
    "pgmin": ("pgmin gives program changes arriving, counted from 1.", "pgmin", None, True),
    "pgmout": ("pgmout sends a program change, counted from 1.", "pgmout 1", "5", False),
    "polyin": ("polyin gives the pressure of each key arriving.", "polyin", None, True),
    "polyout": ("polyout sends the pressure of a key.", "polyout 1", "30", False),
    "touchin": ("touchin gives the pressure of a whole channel arriving.", "touchin", None, True),
    "touchout": ("touchout sends the pressure of a whole channel.", "touchout 1", "30", False),
    "sysexin": ("sysexin gives the bytes of each system-exclusive message arriving.", "sysexin", None, True),
    "rtin": ("rtin gives the real-time bytes arriving: clock, start, stop.", "rtin", None, True),
    "midiparse": ("midiparse reads MIDI bytes into notes, controllers and the rest.", "midiparse", "144 60 100", True),
    "midiformat": ("midiformat makes the bytes of MIDI messages from values.", "midiformat 1", "60 100", True),
    "stripnote": ("stripnote drops the releases of notes: velocity 0 does not pass.", "stripnote", "60", True),
    "seq": ("seq records MIDI bytes with their times and plays them back.", "seq", "print", True),
}


def box(ident, plixclass, text, x, y, width):
    return {"box": {"id": ident, "plixclass": plixclass, "patching_rect": [x, y, width, 22.0], "text": text}}


def cord(source, destination):
    return {"patchline": {"source": [source, 0], "destination": [destination, 0]}}


def patcher(name, comment, text, message, printed):
    boxes = [box("obj-1", "comment", comment, 20.0, 16.0, 440.0)]
    lines = []
    y = 56.0
    if message is not None:
        boxes.append(box("obj-2", "newobj", "loadbang", 20.0, y, 70.0))
        boxes.append(box("obj-3", "newobj", "t " + message, 20.0, y + 40, 120.0))
        lines.append(cord("obj-2", "obj-3"))
        lines.append(cord("obj-3", "obj-4"))
        y += 80
    boxes.append(box("obj-4", "newobj", text, 20.0, y, 120.0))
    if printed:
        boxes.append(box("obj-5", "newobj", "print " + name, 20.0, y + 40, 120.0))
        lines.append(cord("obj-4", "obj-5"))
    return {"patcher": {"fileversion": 1, "classnamespace": "box", "rect": [100.0, 100.0, 480.0, 260.0],
                        "boxes": boxes, "lines": lines}}


def main():
    os.makedirs(HELP, exist_ok=True)
    for name, (comment, text, message, printed) in TABLE.items():
        target = os.path.join(HELP, name + ".plixhelp")
        temp = target + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            json.dump(patcher(name, comment, text, message, printed), f, indent="\t")
            f.write("\n")
        os.replace(temp, target)
    print("wrote %d help patchers" % len(TABLE))


if __name__ == "__main__":
    main()
