// A box class for the canvas key and edit tests ("keystestbox"): inlets and outlets chosen by its box
// dictionary ("test_inlets", "test_outlets", at least one each), and a log of the edit messages and keys its
// object receives ("bcopy", "key 97", ...). Answers to "unlockedinteraction_continuousfocus" are set per box.
#pragma once

#include "patcher/patcher_records.h"

#include <string>
#include <vector>

typedef struct _keystestbox {
    t_jbox b;
    long ninlets, noutlets;
    void *proxies[4];
    void *outlets[4];
    long stuff;
    long continuousfocus;
} t_keystestbox;

std::vector<std::string> &keystest_log();

/* A box at (x, y), 60 x 22, with the given inlets and outlets (1 to 4 each). */
t_keystestbox *keystestbox_new(t_jpatcher *p, double x, double y, long inlets = 1, long outlets = 1);

/* A cord from outlet o of a to inlet i of b, made directly in the patcher (not an edit). */
t_jpatchline *keystest_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i);
