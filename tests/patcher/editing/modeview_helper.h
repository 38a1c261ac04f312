// A stand-in patcher view with a mode, for the editing tests: its selection ("selectedboxes", "selectedlines":
// object atoms; set with no atoms to clear) and its mode ("presentation"), as the editing controller uses them.
#pragma once

#include <vector>

#include "kernel/types.h"

struct ModeView {
    object ob;
    t_atom_long presentation;
    std::vector<object *> *boxes;   // the selected boxes, in the order selected
    std::vector<object *> *lines;
};

/* A new view with nothing selected; freed with object_free. */
ModeView *modeview_new(void);
