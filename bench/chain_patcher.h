// The chain patcher: a generated patcher file of a "loadbang" into "t 0", then n object boxes "+ 1" one after
// the other, then "print chain", one cord between each neighbouring pair. Opened, it counts up the chain once
// and posts "n" from "chain". The text has the layout the application saves (tabs, one entry a line), so the
// JSON reader sees what it sees for a saved patcher of that size. The canvas has an editing colour of its own,
// so that a change of mode shows on screen (app_bench.sh watches for it), and opens without snapping to other
// boxes, so that each step of a drag moves the box (a box held by a neighbour's edge would not). Used by bigpatcher_bench,
// openwindow_bench and chainpatcher_gen.
#pragma once

#include <cstdio>
#include <string>

namespace chain_patcher {

/* The id of box i (0 the loadbang, 1 the trigger, 2 .. n + 1 the adders, n + 2 the print). */
inline std::string id(long i)
{
    return "obj-" + std::to_string(i + 1);
}

inline void append_box(std::string &s, long i, const char *text, int inlets, int outlets, const char *outlettype)
{
    // Rows of 100 boxes, 60 apart; the rows 40 apart: every box has a place of its own.
    char buf[640];
    std::snprintf(buf, sizeof buf,
                  "%s\t\t\t{\n\t\t\t\t\"box\": {\n\t\t\t\t\t\"id\": \"%s\",\n\t\t\t\t\t\"plixclass\": \"newobj\",\n"
                  "\t\t\t\t\t\"numinlets\": %d,\n\t\t\t\t\t\"numoutlets\": %d,\n"
                  "\t\t\t\t\t\"outlettype\": [ %s ],\n"
                  "\t\t\t\t\t\"patching_rect\": [ %ld.0, %ld.0, 50.0, 22.0 ],\n"
                  "\t\t\t\t\t\"text\": \"%s\"\n\t\t\t\t}\n\t\t\t}",
                  i ? ",\n" : "", id(i).c_str(), inlets, outlets, outlettype, 20 + (i % 100) * 60,
                  20 + (i / 100) * 40, text);
    s += buf;
}

/* The whole file for n adders. */
inline std::string text(long n)
{
    std::string s;
    s.reserve(static_cast<size_t>(n) * 420 + 4096);
    s += "{\n\t\"patcher\": {\n\t\t\"fileversion\": 1,\n\t\t\"classnamespace\": \"box\",\n"
         "\t\t\"rect\": [ 100.0, 100.0, 1200.0, 800.0 ],\n"
         "\t\t\"editing_bgcolor\": [ 0.3, 0.3, 0.35, 1.0 ],\n\t\t\"objectsnaponopen\": 0,\n\t\t\"boxes\": [\n";
    append_box(s, 0, "loadbang", 1, 1, "\"bang\"");
    append_box(s, 1, "t 0", 1, 1, "\"int\"");
    for (long i = 0; i < n; i++)
        append_box(s, i + 2, "+ 1", 2, 1, "\"int\"");
    append_box(s, n + 2, "print chain", 1, 0, "");
    s += "\n\t\t],\n\t\t\"lines\": [\n";
    char buf[400];
    for (long i = 0; i < n + 2; i++) {
        std::snprintf(buf, sizeof buf,
                      "%s\t\t\t{\n\t\t\t\t\"patchline\": {\n\t\t\t\t\t\"destination\": [ \"%s\", 0 ],\n"
                      "\t\t\t\t\t\"source\": [ \"%s\", 0 ]\n\t\t\t\t}\n\t\t\t}",
                      i ? ",\n" : "", id(i + 1).c_str(), id(i).c_str());
        s += buf;
    }
    s += "\n\t\t]\n\t}\n}\n";
    return s;
}

} // namespace chain_patcher
