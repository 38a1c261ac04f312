// Helpers of the attribute and cord edit tests: a patcher with its controller on a hand-moved clock, command
// labels that read as the command's own name (so step names can be checked), a view that keeps a selection
// of boxes and cords, and the patcher's file text to compare states with.
#pragma once

#include <string>
#include <vector>

#include "patcher/editing/editing_helper.h"
#include "patcher/patcher_editing.h"

/* A view keeping "selectedboxes" and "selectedlines" as set; setting none clears. */
struct selview {
    object ob;
    std::vector<atom> *boxes;
    std::vector<atom> *lines;
};
selview *selview_new(void);
void selview_free(selview *v);
std::vector<object *> selview_boxes(selview *v);
std::vector<object *> selview_lines(selview *v);

/* A patcher with its controller; interface commands and transaction texts read as their own names. */
struct EditsFixture {
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    EditsFixture();
    ~EditsFixture();
    /* The patcher's file text: equal texts are equal documents. */
    std::string text() const;
    t_atom_long undosteps() const;
    t_atom_long redosteps() const;
    void undo() { jpatchercontroller_undo(c); }
    void redo() { jpatchercontroller_redo(c); }
};

/* An object atom of o. */
atom obj_atom(void *o);
