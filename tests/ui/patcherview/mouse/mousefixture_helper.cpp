// The logging box classes and event maker of the mouse tests.
#include "mousefixture_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"
#include "ui/patcherview/testbox_helper.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Registers box classes whose methods write a line to one shared log, and makes the boxes,
// listeners and mouse events that tests drive them with. A maker first sees that the classes
// exist, then passes the class name and some "test_" keys to testbox_make; mtb_new reads those
// keys to pick the class to allocate, because one constructor serves all three box classes. The
// class pointers are filled on first use and kept until the process ends. Nothing here empties the
// log, so a test that compares it whole must clear it first.
plixclass *s_one, *s_multi, *s_watched, *s_listener;

// Formats into a fixed buffer; vsnprintf cuts a longer line at 255 characters and still ends it
// with a null, so one call adds exactly one entry.
void logf(const char *fmt, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    mousetest_log().emplace_back(buf);
}

void *mtb_new(symbol *, long argc, atom *argv)
{
    // The dictionary is looked for after the first argument. With fewer than two arguments there
    // is none, and the box becomes a plain one-pointer box with no extra flags.
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    plixclass *c = s_one;
    t_atom_long multi = 0, watched = 0, flags = 0;
    if (d) {
        dictionary_getlong(d, gensym("test_multi"), &multi);
        dictionary_getlong(d, gensym("test_watched"), &watched);
        dictionary_getlong(d, gensym("test_boxflags"), &flags);
    }
    // The class follows from the keys, not from the name the box was asked for, so the maker must
    // send both in agreement: "mousetestmt" without test_multi would be allocated from s_one. If
    // both keys are set, watched wins because it is tested last.
    if (multi)
        c = s_multi;
    if (watched)
        c = s_watched;
    auto *x = (t_mousetestbox *)object_alloc(c);
    if (!x)
        return nullptr;
    // The test's flags are or-ed in, so they can add to JBOX_DRAWFIRSTIN but not remove it.
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | (long)flags, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->outlet = outlet_append((object *)x, nullptr, nullptr);
    // Default answers; a test changes them through the returned pointer. They are set before the
    // dictionary's attributes are applied, and jbox_ready comes last, when the outlet and all
    // fields hold their values.
    x->wantsunlocked = 0;
    x->continuousfocus = 0;
    x->keyanswer = 1;
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void mtb_free(t_mousetestbox *x) { jbox_free(&x->b); }

// The name is used twice: pasted into the function name and turned into the first word of the log
// line. %g drops trailing zeros, so a point (10.0, 4.5) with modifiers 16 logs as "mousedown 10
// 4.5 16"; expected strings must be written that way.
#define MOUSE_LOGGER(name)                                                                                    \
    long mtb_##name(t_mousetestbox *, object *, t_pt pt, long mods)                                           \
    {                                                                                                         \
        logf(#name " %g %g %ld", pt.x, pt.y, mods);                                                           \
        return 0;                                                                                             \
    }
MOUSE_LOGGER(mousedown)
MOUSE_LOGGER(mousedrag)
MOUSE_LOGGER(mouseup)
MOUSE_LOGGER(mouseenter)
MOUSE_LOGGER(mousemove)
MOUSE_LOGGER(mouseleave)
MOUSE_LOGGER(mousedoubleclick)
MOUSE_LOGGER(mousedragdelta)
#undef MOUSE_LOGGER

long mtb_wants(t_mousetestbox *x, object *, t_pt, long)
{
    // The question itself is logged, so it shows up between the mouse lines in an expected log.
    logf("wantsunlockedinteraction");
    return x->wantsunlocked;
}

// Unlike mtb_wants, this answers without logging, so the log does not show that it was asked.
long mtb_continuous(t_mousetestbox *x, object *, t_pt, long) { return x->continuousfocus; }

// Logs only part of the record: pressure, orientation, rotation and tilt are left out. The casts
// make each argument match its format whatever the width of the field.
#define POINTER_LOGGER(name)                                                                                  \
    long mtb_##name(t_mousetestbox *, object *, t_pointer_record *r)                                          \
    {                                                                                                         \
        logf(#name " kind %d index %lld x %g y %g mods %d", (int)r->kind, (long long)r->index, r->x, r->y,    \
             (int)r->modifiers);                                                                              \
        return 0;                                                                                             \
    }
POINTER_LOGGER(mt_mousedown)
POINTER_LOGGER(mt_mousedrag)
POINTER_LOGGER(mt_mouseup)
#undef POINTER_LOGGER

void mtb_screenrect(t_mousetestbox *, t_jbox *, object *) { logf("boxscreenrectchanged"); }
void mtb_visibility(t_mousetestbox *, t_jbox *, object *, t_atom_long visible)
{
    logf("boxvisibilitychanged %lld", (long long)visible);
}

// Only the key code is logged; the other two values are ignored. The answer is set per box, while
// mtb_keyup answers 1 for every box.
long mtb_key(t_mousetestbox *x, object *, long keycode, long, long)
{
    logf("key %ld", keycode);
    return x->keyanswer;
}

long mtb_keyup(t_mousetestbox *, object *, long keycode, long, long)
{
    logf("keyup %ld", keycode);
    return 1;
}

void mtb_focusgained(t_mousetestbox *, object *) { logf("focusgained"); }
void mtb_focuslost(t_mousetestbox *, object *) { logf("focuslost"); }
void mtb_help(t_mousetestbox *, symbol *, long, atom *) { logf("help"); }

plixclass *mousefixture_helper_make_class(const char *name, bool multi, bool watched = false)
{
    plixclass *c = class_new(name, PLIX_METHOD(mtb_new), PLIX_METHOD(mtb_free), (long)sizeof(t_mousetestbox),
                             nullptr, A_GIMME, 0);
    // The multitouch class needs both this flag and the mt_ methods added below. It also keeps the
    // one-pointer methods, so the log shows which of the two sets was called.
    jbox_initclass(c, multi ? JBOX_MULTITOUCH : 0);
    class_addmethod(c, PLIX_METHOD(mtb_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mousedrag), "mousedrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mousemove), "mousemove", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mouseleave), "mouseleave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_mousedragdelta), "mousedragdelta", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_wants), "wantsunlockedinteraction", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_continuous), "unlockedinteraction_continuousfocus", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_key), "key", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_keyup), "keyup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_focusgained), "focusgained", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mtb_focuslost), "focuslost", A_CANT, 0);
    // Declared A_GIMME because mtb_help takes a symbol, a count and atoms, unlike the A_CANT
    // methods around it.
    class_addmethod(c, PLIX_METHOD(mtb_help), "help", A_GIMME, 0);
    if (multi) {
        class_addmethod(c, PLIX_METHOD(mtb_mt_mousedown), "mt_mousedown", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(mtb_mt_mousedrag), "mt_mousedrag", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(mtb_mt_mouseup), "mt_mouseup", A_CANT, 0);
    }
    if (watched) {
        class_addmethod(c, PLIX_METHOD(mtb_screenrect), "boxscreenrectchanged", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(mtb_visibility), "boxvisibilitychanged", A_CANT, 0);
    }
    class_register(gensym("box"), c);
    return c;
}

void make_classes()
{
    // s_one stands for all three pointers, which are set together. All are needed even for a
    // single box, since mtb_new chooses among them.
    if (!s_one) {
        s_one = mousefixture_helper_make_class("mousetestbox", false);
        s_multi = mousefixture_helper_make_class("mousetestmt", true);
        s_watched = mousefixture_helper_make_class("mousetestwatched", false, true);
    }
}

#define LISTENER_LOGGER(name)                                                                                 \
    void lst_##name(object *, t_jbox *, object *) { logf(#name); }
LISTENER_LOGGER(boxmousedown)
LISTENER_LOGGER(boxmouseup)
LISTENER_LOGGER(boxmouseenter)
LISTENER_LOGGER(boxmouseleave)
LISTENER_LOGGER(boxmousemove)
#undef LISTENER_LOGGER

void *lst_new() { return object_alloc(s_listener); }

} // namespace

// Built at the first call and shared by all tests in the process. The reference stays good, but
// references to entries may not survive the next logged line.
std::vector<std::string> &mousetest_log()
{
    static std::vector<std::string> log;
    return log;
}

t_mousetestbox *mousetestbox_new(t_jpatcher *p, double x, double y, double w, double h, bool multitouch, long flags)
{
    make_classes();
    // The class name and test_multi come from the same argument, which keeps them in agreement:
    // true gives "mousetestmt" and 1, so mtb_new takes s_multi.
    return (t_mousetestbox *)testbox_make(p, multitouch ? "mousetestmt" : "mousetestbox", x, y, w, h,
                                          {{"test_multi", multitouch ? 1 : 0}, {"test_boxflags", flags}});
}

t_mousetestbox *mousetest_watchedbox_new(t_jpatcher *p, double x, double y, double w, double h)
{
    make_classes();
    return (t_mousetestbox *)testbox_make(p, "mousetestwatched", x, y, w, h, {{"test_watched", 1}});
}

object *mousetest_listener_new()
{
    if (!s_listener) {
        // A bare object with no data of its own, hence the size of object and no free function. It
        // is registered under "nobox", and the creation call below must use the same name space.
        s_listener = class_new("mousetestlistener", PLIX_METHOD(lst_new), nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(s_listener, PLIX_METHOD(lst_boxmousedown), "boxmousedown", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(lst_boxmouseup), "boxmouseup", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(lst_boxmouseenter), "boxmouseenter", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(lst_boxmouseleave), "boxmouseleave", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(lst_boxmousemove), "boxmousemove", A_CANT, 0);
        class_register(gensym("nobox"), s_listener);
    }
    return (object *)object_new_typed(gensym("nobox"), gensym("mousetestlistener"), 0, nullptr);
}

juce::MouseEvent mousetest_event(juce::Component *c, juce::Point<float> p, juce::ModifierKeys mods,
                                 juce::Point<float> downAt, int clicks, bool dragged)
{
    // A negative x means no press point was given, and the event then counts as pressed where it
    // is now. The default {-1, -1} relies on this, and {-5, 10} is replaced too.
    if (downAt.x < 0)
        downAt = p;
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The component is both the receiver and the originator, and the event and press times are the
    // same instant.
    return juce::MouseEvent(source, p, mods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, c, c, now, downAt,
                            now, clicks, dragged);
}

t_rect mousetest_rect(t_jbox *b)
{
    // Zeroed first, so a call that fills in nothing yields an empty rectangle at 0, 0.
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    return r;
}
