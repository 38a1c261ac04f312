/*
** The console rows' colours by kind and place (rowcolours.h).
*/
#include "console/rowcolours.h"

#include "console/postrow.h"

// Chooses a row's colours as indices and holds the three tables those indices read: attribute
// name, linked interface colour and default value. The tables share the order of the ROWCOLOUR
// enum, so a new colour needs the same position in the enum and in each table. A table left one
// initialiser short still compiles, and its last slot becomes a null name or an all-zero colour.
// The functions keep no state, and the name's colour is derived from the text's.
const char *const rowcolour_attributes[ROWCOLOUR_COUNT] = {
    "bgcolor",  "stripe2",     "errorbg1", "errorbg2",   "warntext",   "bugtext",  "warnbg1",
    "warnbg2",  "selectionbg", "posttext", "postobject", "hilitetext", "errortext"};

const char *const rowcolour_named[ROWCOLOUR_COUNT] = {"inspector_background",
                                                      "refbar_stripe2",
                                                      "plixwindow_errorbackground",
                                                      "plixwindow_errorbackground2",
                                                      "plixwindow_warningtext",
                                                      "plixwindow_bugtext",
                                                      "plixwindow_warningbackground1",
                                                      "plixwindow_warningbackground2",
                                                      "plixwindow_selection_background",
                                                      "plixwindow_posttext",
                                                      "plixwindow_postobject",
                                                      "plixwindow_postobject_hilite",
                                                      "plixwindow_errortext"};

const double rowcolour_defaults[ROWCOLOUR_COUNT][4] = {
    {1.0, 1.0, 1.0, 1.0},    {0.95, 0.95, 0.95, 1.0}, {1.0, 0.87, 0.86, 1.0},  {0.98, 0.82, 0.81, 1.0},
    {0.52, 0.36, 0.0, 1.0},  {0.45, 0.2, 0.6, 1.0},   {1.0, 0.96, 0.83, 1.0},  {0.98, 0.93, 0.77, 1.0},
    {0.71, 0.84, 1.0, 1.0},  {0.12, 0.12, 0.12, 1.0}, {0.3, 0.3, 0.3, 1.0},    {0.1, 0.35, 0.85, 1.0},
    {0.7, 0.05, 0.05, 1.0}};

// Bugs share the warning backgrounds and differ from warnings only in text colour. Kind 1 at index
// 3 is odd and gives ROWCOLOUR_ERRORBG2; kind 4 at index 0 falls through to ROWCOLOUR_BGCOLOR.
int rowcolour_background(long kind, long index)
{
    const bool odd = (index & 1) != 0;
    if (kind == POSTROW_ERROR)
        return odd ? ROWCOLOUR_ERRORBG2 : ROWCOLOUR_ERRORBG1;
    if (kind == POSTROW_WARNING || kind == POSTROW_BUG)
        return odd ? ROWCOLOUR_WARNBG2 : ROWCOLOUR_WARNBG1;
    return odd ? ROWCOLOUR_STRIPE2 : ROWCOLOUR_BGCOLOR;
}

int rowcolour_text(long kind)
{
    switch (kind) {
    case POSTROW_BUG: return ROWCOLOUR_BUGTEXT;
    case POSTROW_WARNING: return ROWCOLOUR_WARNTEXT;
    case POSTROW_ERROR: return ROWCOLOUR_ERRORTEXT;
    default: return ROWCOLOUR_POSTTEXT;
    }
}

// Starts from the text colour and replaces only that of posts: kind 0 becomes
// ROWCOLOUR_POSTOBJECT, while kind 2 keeps ROWCOLOUR_WARNTEXT.
int rowcolour_name(long kind)
{
    const int text = rowcolour_text(kind);
    return text == ROWCOLOUR_POSTTEXT ? ROWCOLOUR_POSTOBJECT : text;
}
