// Box classes for the moving and sizing tests: "movetestdrop" takes boxes dragged over it (it answers
// "testdragoverfeedback" with its accept field and counts the questions; one inlet and one outlet), and
// "movetesttext" shows text and has the font attributes, as text boxes do.
#pragma once

#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <string>
#include <vector>

typedef struct _movetestdrop {
    t_jbox b;
    void *outlet;
    long accept; // the answer to "testdragoverfeedback"
    long asked;  // how many times it was asked
} t_movetestdrop;

/* A box at (x, y, w, h) that answers accept. */
t_movetestdrop *movetestdrop_new(t_jpatcher *p, double x, double y, double w, double h, long accept);

/* A text box at (x, y, w, h) (width only: neither growy nor growboth). */
t_jbox *movetesttext_new(t_jpatcher *p, double x, double y, double w, double h);
