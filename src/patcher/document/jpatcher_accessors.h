/*
** The symbols the accessor interface reads attributes and sends messages by, interned once by
** jpatcher_syms_init (the first accessor call makes them when start-up has not). Read-only once made; every
** field is non-null after jpatcher_syms_init.
*/
#ifndef PLIX_PATCHER_DOCUMENT_JPATCHER_ACCESSORS_H
#define PLIX_PATCHER_DOCUMENT_JPATCHER_ACCESSORS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* field, text: one row per name. */
#define PLIX_ACCESSOR_SYMBOLS(X)                                                                                         \
    X(box, "box")                                                                                                        \
    X(noedit, "noedit") X(collective, "collective") X(count, "count") X(locked, "locked") X(                             \
        presentation, "presentation") X(firstobject, "firstobject") X(lastobject, "lastobject")                          \
        X(firstline, "firstline") X(firstview, "firstview") X(title, "title") X(name, "name") X(                         \
            filepath, "filepath") X(filename, "filename") X(dirty, "dirty") X(bglocked, "bglocked")                      \
            X(locked_bgcolor, "locked_bgcolor") X(editing_bgcolor, "editing_bgcolor") X(gridsize, "gridsize") X(         \
                controller, "controller") X(parentpatcher, "parentpatcher") X(toppatcher, "toppatcher")                  \
                X(plixclass, "plixclass") X(parentclass, "parentclass") X(rect, "rect") X(                               \
                    defrect,                                                                                             \
                    "defrect") X(fontname,                                                                               \
                                 "fontname") X(fontsize,                                                                 \
                                               "fontsize") X(fontface, "fontface")                                       \
                    X(imprint, "imprint") X(fileversion, "fileversion") X(classnamespace, "classnamespace") X(           \
                        patching_rect,                                                                                   \
                        "patching_rect") X(presentation_rect,                                                            \
                                           "presentation_rect") X(patching_position, "patching_position")                \
                        X(presentation_position, "presentation_position") X(patching_size, "patching_size") X(           \
                            presentation_size,                                                                           \
                            "presentation_size") X(patcher,                                                              \
                                                   "patcher") X(hidden, "hidden")                                        \
                            X(color, "color") X(hint, "hint") X(nextobject, "nextobject") X(prevobject, "prevobject") X( \
                                varname,                                                                                 \
                                "varname") X(id,                                                                         \
                                             "id") X(canhilite, "canhilite")                                             \
                                X(drawfirstin, "drawfirstin") X(                                                         \
                                    growy,                                                                               \
                                    "growy") X(growboth,                                                                 \
                                               "growboth") X(nogrow,                                                     \
                                                             "nogrow") X(drawinlast,                                     \
                                                                         "drawinlast") X(background, "background")       \
                                    X(ignoreclick, "ignoreclick") X(                                                     \
                                        outline,                                                                         \
                                        "outline") X(mousedragdelta,                                                     \
                                                     "mousedragdelta") X(textfield, "textfield")                         \
                                        X(understands, "understands") X(autocompletion, "autocompletion") X(             \
                                            dragtarget,                                                                  \
                                            "dragtarget") X(clipboard, "clipboard")                                      \
                                            X(datatypes, "datatypes") X(                                                 \
                                                nobox,                                                                   \
                                                "nobox") X(startpoint,                                                   \
                                                           "startpoint") X(endpoint,                                     \
                                                                           "endpoint") X(nummidpoints,                   \
                                                                                         "nummidpoints")                 \
                                                X(pending, "pending") X(straightthresh, "straightthresh") X(             \
                                                    straightstart, "straightstart")                                      \
                                                    X(straightend, "straightend") X(nextline, "nextline") X(             \
                                                        wiretap, "wiretap") X(flags, "flags")                            \
                                                        X(visible, "visible") X(zoomfactor, "zoomfactor") X(             \
                                                            nextview,                                                    \
                                                            "nextview") X(topview, "topview") X(canvastoscreen, "canv"   \
                                                                                                                "asto"   \
                                                                                                                "scre"   \
                                                                                                                "en")    \
                                                            X(screentocanvas,                                            \
                                                              "screentocanvas") X(owner, "owner")                        \
                                                                X(textcolor, "textcolor") X(bgcolor, "bgcolor") X(       \
                                                                    textmargins,                                         \
                                                                    "textmargins") X(editonclick, "editonclick")         \
                                                                    X(selectallonedit,                                   \
                                                                      "selectallonedit") X(noactivate, "noactivate")     \
                                                                        X(readonly,                                      \
                                                                          "readonly") X(wordwrap, "wordwrap")            \
                                                                            X(useellipsis,                               \
                                                                              "useellipsis") X(autoscroll,               \
                                                                                               "autoscroll")             \
                                                                                X(wantsreturn,                           \
                                                                                  "wantsreturn") X(wantstab,             \
                                                                                                   "wantstab")           \
                                                                                    X(underline, "underline") X(         \
                                                                                        justification,                   \
                                                                                        "justification")                 \
                                                                                        X(autofixwidth, "autofixwidt"    \
                                                                                                        "h") X(          \
                                                                                            emptytext,                   \
                                                                                            "emptytext") X(red,          \
                                                                                                           "red")        \
                                                                                            X(green,                     \
                                                                                              "green") X(blue, "blue")   \
                                                                                                X(alpha, "alpha")        \
                                                                                                    X(rgba, "rgba") X(   \
                                                                                                        fileformat,      \
                                                                                                        "fileformat")    \
                                                                                                        X(json_suffix,   \
                                                                                                          ".json")       \
                                                                                                            X(json_type, \
                                                                                                              "JSON")

typedef struct _accessor_symbols {
#define PLIX_ACCESSOR_FIELD(field, text) struct symbol *field;
    PLIX_ACCESSOR_SYMBOLS(PLIX_ACCESSOR_FIELD)
#undef PLIX_ACCESSOR_FIELD
} t_accessor_symbols;

/* The table, made on first use. */
const t_accessor_symbols *jpatcher_accessor_syms(void);

PLIX_EXTERN_C_END

#endif
