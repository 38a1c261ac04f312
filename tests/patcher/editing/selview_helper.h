// A stand-in patcher view for the editing tests: its selection ("selectedboxes", "selectedlines": object
// atoms; set with no atoms to clear) and its mode ("presentation"), as the editing controller reads and sets them.
#pragma once

#include <vector>

#include "patcher/patcher.h"

struct SelView {
    object ob;
    t_atom_long presentation;
    std::vector<object *> *boxes;   // the selected boxes, in the order selected
    std::vector<object *> *lines;
};

/* A new view with nothing selected; freed with object_free. */
SelView *selview_new(void);
