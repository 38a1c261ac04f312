// A box class for the moving and sizing tests that takes boxes dragged over it: "movetestdrop" answers
// "testdragoverfeedback" with its accept field and logs each question; one inlet and one outlet.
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
