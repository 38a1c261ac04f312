// A window object's owner for the tests: the attributes and methods a patcher view answers a window with,
// each recording what it was asked, and a plain component as the window's content.
#pragma once

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace jwind_test {

// Like a canvas, it takes the keyboard focus: a window becomes active when something in it has the focus.
struct Content : juce::Component {
    Content() { setWantsKeyboardFocus(true); }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
};

// The tests set the answers and read the records straight from these fields, while the window
// reaches the same memory by method and attribute name. The object owns its content and its
// activations list and frees both with itself; the window and patcher pointers are borrowed.
struct Owner {
    // Must stay the first member: object_alloc's result is cast to Owner, and the tests pass
    // &o->ob where an object is wanted.
    object ob;
    // Left, top, width and height, in that order, as owner_new fills them.
    double windowrect[4];
    double rect[4];
    double visiblecanvasrect[4];
    symbol *title;
    symbol *filepath;
    char dirty;
    char hashorizscroll;
    char hasvertscroll;
    Content *content;
    int closes;
    int recreateInvis, recreateVis;
    int scrollbarRefreshes;
    std::vector<long> *activations;
    bool refcountOverride, forbid;
    short okcloseAnswer;
    // Null means that a close is only counted; set it to have the close free that window too.
    t_jwind *freeWindowOnClose;
    // Held by value, unlike activations, so it needs explicit construction and destruction in the
    // object's own new and free methods.
    std::vector<long> processactive;
    // Saving and closing: names for the prompt, the patcher (another owner standing in for it, whose
    // "parentpatcher" makes the tree), and "saveto" with its answer and what it was given.
    symbol *filename;
    symbol *name;
    symbol *savefilepath;
    object *patcher;
    object *parentpatcher;
    long savetoAnswer;
    int savetos;
    char savedName[512];
    short savedFolder;
    long savedFlag;
};

// Returns a reference so that owner_initclass can store the class through it. An inline function's
// static is one object across all the source files that include this header.
inline plixclass *&owner_class()
{
    static plixclass *c = nullptr;
    return c;
}

inline void *owner_new_method(symbol *, long, atom *)
{
    auto *o = static_cast<Owner *>(object_alloc(owner_class()));
    if (!o)
        return nullptr;
    // object_alloc runs no C++ constructors, so the vector is constructed in place before anything
    // can push to it.
    new (&o->processactive) std::vector<long>();
    // The names start as the empty symbol rather than null, so reading one before a test sets it
    // still gives a symbol.
    o->title = gensym("");
    o->filepath = gensym("");
    o->filename = gensym("");
    o->savefilepath = gensym("");
    o->name = gensym("");
    o->content = new Content();
    o->activations = new std::vector<long>();
    return o;
}

inline void owner_free(Owner *o)
{
    // A JUCE component leaves its parent when it is destroyed, so a window still showing this
    // content is left with none and has nothing to delete later.
    delete o->content;
    delete o->activations;
    // Matches the placement new in owner_new_method; without it the vector's storage would leak.
    o->processactive.~vector();
}

inline void owner_getcomponent(Owner *o, juce::Component **out) { *out = o->content; }
inline void owner_close(Owner *o)
{
    o->closes++;
    if (o->freeWindowOnClose) {
        // The pointer is copied and cleared before the free, so a further close arriving during or
        // after it finds null and does not free the window twice.
        t_jwind *w = o->freeWindowOnClose;
        o->freeWindowOnClose = nullptr;
        object_free(w);
    }
}
inline void owner_okclose(Owner *o, char *, short *result) { *result = o->okcloseAnswer; }
// Records the request and returns the preset answer. An answer of 0 counts as saved and clears
// dirty; any other value leaves dirty as it was, as after a save that did not happen.
inline long owner_saveto(Owner *o, const char *name, short folder, long flag)
{
    o->savetos++;
    // A null name is recorded as an empty string, and one longer than 511 characters is cut to fit
    // with its terminator.
    snprintf(o->savedName, sizeof o->savedName, "%s", name ? name : "");
    o->savedFolder = folder;
    o->savedFlag = flag;
    if (o->savetoAnswer == 0)
        o->dirty = 0;
    return o->savetoAnswer;
}
// The flag travels as an integer widened to pointer size, 1 or 0, because the method returns its
// result as a pointer.
inline void *owner_refcountoverride(Owner *o) { return (void *)(t_ptr_int)(o->refcountOverride ? 1 : 0); }
inline void *owner_forbidclose(Owner *o) { return (void *)(t_ptr_int)(o->forbid ? 1 : 0); }
inline void owner_recreate_invis(Owner *o) { o->recreateInvis++; }
inline void owner_recreate_vis(Owner *o) { o->recreateVis++; }
inline void owner_refreshscrollbarmode(Owner *o) { o->scrollbarRefreshes++; }
inline void owner_processactive(Owner *o, long v) { o->processactive.push_back(v); }
// Keeps the order of the calls: a window shown once leaves {-1}, and losing activation to another
// window appends 0.
inline void owner_activate(Owner *o, long v) { o->activations->push_back(v); }

inline void owner_initclass()
{
    // Each test suite can call this at its start; once the class is stored, later calls do
    // nothing.
    if (owner_class())
        return;
    // A_GIMME goes with owner_new_method's symbol, count and atom list parameters, which it
    // ignores.
    plixclass *c = class_new("jwind_testowner", PLIX_METHOD(owner_new_method), PLIX_METHOD(owner_free),
                             (long)sizeof(Owner), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcomponent), "getcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_okclose), "okclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_refcountoverride), "refcountoverride", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_forbidclose), "forbidclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_recreate_invis), "recreate_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_recreate_vis), "recreate_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_refreshscrollbarmode), "refreshscrollbarmode", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_processactive), "processactive", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_activate), "activate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_saveto), "saveto", A_CANT, 0);
    // The attribute works on the four doubles at this offset, so the count and the element type
    // must change together with the field.
    class_addattr(c, attr_offset_array_new("windowrect", csym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(Owner, windowrect)));
    class_addattr(c, attr_offset_array_new("rect", csym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(Owner, rect)));
    class_addattr(c, attr_offset_array_new("visiblecanvasrect", csym_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(Owner, visiblecanvasrect)));
    // A test may assign the field directly before it makes the window; afterwards a change goes
    // through object_attr_setsym, since a plain store tells the window nothing.
    class_addattr(c, attr_offset_new("title", csym_symbol, 0, nullptr, nullptr, (long)offsetof(Owner, title)));
    class_addattr(c, attr_offset_new("filepath", csym_symbol, 0, nullptr, nullptr, (long)offsetof(Owner, filepath)));
    class_addattr(c, attr_offset_new("filename", csym_symbol, 0, nullptr, nullptr, (long)offsetof(Owner, filename)));
    class_addattr(c, attr_offset_new("savefilepath", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(Owner, savefilepath)));
    class_addattr(c, attr_offset_new("name", csym_symbol, 0, nullptr, nullptr, (long)offsetof(Owner, name)));
    class_addattr(c, attr_offset_new("patcher", csym_object, 0, nullptr, nullptr, (long)offsetof(Owner, patcher)));
    class_addattr(c, attr_offset_new("parentpatcher", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(Owner, parentpatcher)));
    class_addattr(c, attr_offset_new("dirty", csym_char, 0, nullptr, nullptr, (long)offsetof(Owner, dirty)));
    class_addattr(c, attr_offset_new("hashorizscroll", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(Owner, hashorizscroll)));
    class_addattr(c, attr_offset_new("hasvertscroll", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(Owner, hasvertscroll)));
    class_register(csym_nobox, c);
    // Stored last, so that a class found by the check at the top is already complete and
    // registered.
    owner_class() = c;
}

// Needs owner_initclass to have run, because the class is looked up by name. The caller frees the
// result with object_free and sets further fields, such as the title, before making the window.
inline Owner *owner_new(double x, double y, double w, double h)
{
    auto *o = static_cast<Owner *>(object_new_typed(csym_nobox, gensym("jwind_testowner"), 0, nullptr));
    o->windowrect[0] = x, o->windowrect[1] = y, o->windowrect[2] = w, o->windowrect[3] = h;
    return o;
}

} // namespace jwind_test
