// Owners of desktop UI windows for the tests: each records the messages its window sends it, and paints
// the whole window in one colour through the drawing interface. One class answers the wheel, one does not;
// an owner may claim only the right half of its window through "hittest".
#pragma once

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/jgraphics_types.h"
#include "graphics/paths/jpath.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jdesktopui.h"

#include <string>
#include <vector>

namespace desktop_test {

// The mouse and wheel handlers append what they receive to a vector the test supplies, while the
// paint handler counts its calls and fills the window, and the hit test answers from a flag.
// owner_new builds the kernel class on first use, allocates an Owner from it and sets its fields;
// the handlers are then reached by message name. The vector is shared by pointer, so it must
// outlive the owner's last message.
struct Message {
    std::string name;
    long modifiers;
    double x, y, dx, dy;
};

struct Owner {
    // Stays first, so that the object's address, which tests pass as &owner->ob, is also the
    // Owner's address that the handlers receive.
    object ob;
    std::vector<Message> *heard;
    // Kept for comparing with null after a paint; the window hands the context out only while
    // painting, so nothing may draw through it later.
    t_jgraphics *contextDuringPaint;
    int paints;
    bool rightHalfOnly;
};

inline void record(Owner *o, const char *name, long mods, double x, double y, double dx = 0, double dy = 0)
{
    o->heard->push_back({name, mods, x, y, dx, dy});
}

inline void owner_paint(Owner *o, t_jdesktopui *w)
{
    // Counted before the context check, so a paint without a context still counts.
    o->paints++;
    t_jgraphics *g = jdesktopui_get_jgraphics(w);
    o->contextDuringPaint = g;
    if (!g)
        return;
    const t_jrgba red{1, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &red);
    t_rect r{};
    jdesktopui_getrect(w, &r);
    // Starts at 0, 0 because drawing is relative to the window, while r.x and r.y hold its
    // position.
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_fill(g);
}

inline long owner_hittest(Owner *o, t_jdesktopui *w, long x, long)
{
    t_rect r{};
    jdesktopui_getrect(w, &r);
    // A window 120 wide claims x from 60 up; one 101 wide splits at 50.5, so 50 is outside and 51
    // inside.
    return !o->rightHalfOnly || (double)x >= r.width / 2;
}

#define DESKTOP_TEST_MOUSE(name)                                                                   \
    inline void owner_##name(Owner *o, t_jdesktopui *, long mods, double x, double y)              \
    {                                                                                              \
        record(o, #name, mods, x, y);                                                              \
    }
DESKTOP_TEST_MOUSE(mousemove)
DESKTOP_TEST_MOUSE(mouseenter)
DESKTOP_TEST_MOUSE(mouseleave)
DESKTOP_TEST_MOUSE(mousedown)
DESKTOP_TEST_MOUSE(mousedrag)
DESKTOP_TEST_MOUSE(mouseup)
DESKTOP_TEST_MOUSE(mousedoubleclick)
#undef DESKTOP_TEST_MOUSE

inline void owner_mousewheel(Owner *o, t_jdesktopui *, long mods, double x, double y, double dx, double dy)
{
    record(o, "mousewheel", mods, x, y, dx, dy);
}

inline plixclass *owner_class(bool withWheel)
{
    static plixclass *classes[2] = {nullptr, nullptr};
    // A reference, so the assignment below fills the cache and each variant is registered once.
    plixclass *&c = classes[withWheel ? 1 : 0];
    if (c)
        return c;
    c = class_new(withWheel ? "desktop_testowner_wheel" : "desktop_testowner", nullptr, nullptr,
                  (long)sizeof(Owner), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(owner_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_hittest), "hittest", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mousemove), "mousemove", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mouseleave), "mouseleave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
    // Without this method the class has no answer to "mousewheel", so its owners record no wheel
    // messages.
    if (withWheel)
        class_addmethod(c, PLIX_METHOD(owner_mousewheel), "mousewheel", A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

/* A new owner (free it with object_free) hearing into the vector. */
inline Owner *owner_new(std::vector<Message> *heard, bool withWheel)
{
    auto *o = static_cast<Owner *>(object_alloc(owner_class(withWheel)));
    // The class has no constructor function, so a field added to Owner needs its starting value
    // here.
    o->heard = heard;
    o->contextDuringPaint = nullptr;
    o->paints = 0;
    o->rightHalfOnly = false;
    return o;
}

/* The names heard, in order. */
inline std::vector<std::string> names(const std::vector<Message> &heard)
{
    // Holds copies, so the result survives clearing the vector heard.
    std::vector<std::string> out;
    for (const auto &m : heard)
        out.push_back(m.name);
    return out;
}

} // namespace desktop_test
