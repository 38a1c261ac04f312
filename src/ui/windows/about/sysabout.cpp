/*
** The about box (see sysabout.h). The patcher is built from attribute texts like any scripted patcher; the
** classes it uses that the system lacks are stood in for (AboutStandIns.h). The object is attached to its
** patcher, so the patcher's free reaches "notify" before the memory goes and the pointer never dangles.
*/
#include "ui/windows/about/sysabout.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/windows/about/AboutStandIns.h"

#include <cassert>
#include <cstdio>

namespace {

// Builds the about window as a patcher and keeps the single object that owns it. sysabout_show
// registers the class, allocates the object, has makepatcher build a patcher if none is held, then
// makes it visible and sets the object as its view's owner. makepatcher attaches the object to the
// patcher, so sysabout_notify can clear the pointer when the patcher is freed, and the next show
// builds afresh. Inside the window, a hidden cord leads from the button to a message box whose
// text asks the receiver plix to copy the support information.
constexpr double kWidth = 492;
constexpr double kHeight = 444;
const char *const kVersion = "8.0.5";
const char *const kBuild = "plix-linux";
const char *const kLegal = "Plix is free to use, study and share. Made by its contributors, with the JUCE "
                           "library and the fonts of the DejaVu project.";

plixclass *s_sysabout_class = nullptr;

t_sysabout *s_instance = nullptr;

void *sysabout_notify(t_sysabout *x, symbol *, symbol *msg, void *sender, void *)
{
    // The sender is compared as well, so a free notice from anything else leaves the pointer
    // alone. Once it is null, sysabout_free has no patcher to free a second time.
    if (msg == csym_free && sender && sender == (void *)x->a_patcher)
        x->a_patcher = nullptr;
    return nullptr;
}

void *sysabout_updatecommand(t_sysabout *x, symbol *command, long *result)
{
    if (result)
        *result = 1;
    // The integer answer travels in the returned pointer itself, while *result is 1 whatever that
    // answer is.
    return (void *)(t_ptr_int)object_commandenabled(x, command);
}

void sysabout_free(t_sysabout *x)
{
    if (x->a_updatechecker)
        object_free(x->a_updatechecker);
    x->a_updatechecker = nullptr;
    if (t_jpatcher *p = x->a_patcher) {
        // Cleared and detached before the free, so the patcher's own free notice does not come
        // back to an object that is being taken down.
        x->a_patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (s_instance == x)
        s_instance = nullptr;
}

void initclass()
{
    if (s_sysabout_class)
        return;
    // No constructor is given: sysabout_show allocates the one instance directly.
    s_sysabout_class = class_new("sysabout", nullptr, PLIX_METHOD(sysabout_free), (long)sizeof(t_sysabout), nullptr, 0);
    class_addmethod(s_sysabout_class, PLIX_METHOD(sysabout_notify), "notify", A_CANT, 0);
    class_addmethod(s_sysabout_class, PLIX_METHOD(sysabout_updatecommand), "updatecommand", A_CANT, 0);
    class_register(csym_nobox, s_sysabout_class);
}

// Sends "window what flag", or just "window what" when flag is null, as for "exec".
void window_flag(object *p, const char *what, const char *flag)
{
    atom av[2];
    atom_setsym(av, gensym(what));
    long ac = 1;
    if (flag) {
        atom_setsym(av + 1, gensym(flag));
        ac = 2;
    }
    object_method_typed(p, gensym("window"), ac, av, nullptr);
}

const char *system_font()
{
    symbol *s = preferences_getsystemfontname();
    // A missing name and an empty one both fall back, so the box texts below always get a font
    // name.
    return s && s->s_name[0] ? s->s_name : "Arial";
}

t_jpatcher *makepatcher(t_sysabout *x)
{
    // Has to run before the boxes are made, since "message" and "svgcolor" are looked up by class
    // name further down.
    aboutstandins_register();
    // Starts zeroed, so if no display rectangle is written the window is centred on the point 0, 0
    // and not on leftover values.
    t_rect area{};
    jmonitor_getdisplayrect(1, 0, &area);
    const t_rect r = sysabout_windowrect(area);
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 @toolbarid \"\"",
                                         r.x, r.y, r.width, r.height);
    if (!d)
        return nullptr;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary only carries the arguments for the new patcher, so it is freed here whether
    // or not the patcher was made.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setlong(p, gensym("locked"), 1);
    object_attr_setsym(p, gensym("title"), gensym(str_tr("About Plix 8")));
    object_attr_setlong(p, gensym("noedit"), 1);
    window_flag((object *)p, "flags", "nozoom");
    window_flag((object *)p, "flags", "nominimize");
    window_flag((object *)p, "flags", "nogrow");
    // Sent last, so that it finds all three flags already set.
    window_flag((object *)p, "exec", nullptr);
    // A nonzero result means the attachment failed. The patcher is then registered under a unique
    // name and attached again, because without the attachment sysabout_notify would not hear of
    // its free and a_patcher would dangle.
    if (object_attach_byptr(x, p) != 0) {
        object_register(csym_nobox, symbol_unique(), p);
        object_attach_byptr(x, p);
    }
    char version[256];
    sysabout_getversion(version, sizeof version);
    const char *font = system_font();
    newobject_sprintf((object *)p,
                      "@plixclass comment @patching_rect 17 0 220 12 @fixwidth 1 @text \"%s\" @textcolor .8 .8 .8 1. "
                      "@fontsize 11 @bgcolor 1. 1. 1. 0. @fontname %s",
                      version, font);
    object *button = newobject_sprintf(
        (object *)p,
        "@plixclass textbutton @varname about_tb @patching_rect 240 0 227 20 "
        "@text \"Copy support information to clipboard\" @selectioncolor 0.55 0.55 0.55 1 "
        "@bgcolor 0 0 0 0 @textcolor 0.8 0.8 0.8 1 @color 0.96 0.82 0.15 1 @fontname %s",
        font);
    object *message = newobject_sprintf(
        (object *)p, "@plixclass message @hidden 1 @varname about_mm @patching_rect 301. 239. 180. 32. "
                     "@text \";plix copysupportinfotoclipboard\"");
    // If either box could not be made, the window is still finished, only without the cord.
    if (button && message) {
        // A hidden cord from the button's left outlet to the message box.
        atom av[5];
        // The cord's arguments go in this order: patcher, source box, outlet 0, destination box,
        // inlet 0.
        atom_setobj(av, p);
        atom_setobj(av + 1, button);
        atom_setlong(av + 2, 0);
        atom_setobj(av + 3, message);
        atom_setlong(av + 4, 0);
        if (object *cord = (object *)object_new_typed(csym_nobox, gensym("jpatchline"), 5, av))
            object_attr_setlong(cord, gensym("hidden"), 1);
    }
    newobject_sprintf((object *)p,
                      "@plixclass comment @patching_rect 24 364 464 60 @text \"%s\" @fontname %s @fontsize 11 "
                      "@textcolor .8 .8 .8 1.",
                      kLegal, font);
    // Made last, the picture would cover the button and take its clicks: it is the ground the other boxes sit
    // on, behind them, and clicks go through it.
    if (object *picture = newobject_sprintf((object *)p, "@plixclass svgcolor @patching_rect 0. 0. 492. 444. "
                                                         "@filename aboutbox.svg @draggable 0 @freesize 1")) {
        object_attr_setchar(picture, gensym("background"), 1);
        object_attr_setchar(picture, gensym("ignoreclick"), 1);
    }
    return p;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_rect sysabout_windowrect(t_rect area)
{
    // On a 1920 by 1080 area at 0, 0 the corner is 960 - 246 = 714 and 540 - 222 = 318. An area
    // smaller than the window gives a corner outside it, as nothing is clamped.
    return t_rect{area.x + area.width / 2 - kWidth / 2, area.y + area.height / 2 - kHeight / 2, kWidth, kHeight};
}

void sysabout_getversion(char *buf, long size)
{
    if (!buf || size < 1)
        return;
    // The present text is 41 characters, so 42 bytes hold it whole. A smaller buffer gets a
    // terminated cut: size 10 yields "Version 8".
    std::snprintf(buf, (size_t)size, "Version %s (%s) (64-bit linux)", kVersion, kBuild);
}

t_sysabout *sysabout_get(void)
{
    return s_instance;
}

t_sysabout *sysabout_show(long)
{
    assert(systhread_ismainthread());
    initclass();
    if (!s_instance) {
        s_instance = (t_sysabout *)object_alloc(s_sysabout_class);
        if (!s_instance)
            return nullptr;
    }
    // Null on the first show, after the patcher was freed and after a failed build, so each later
    // show tries again. Nothing sets the field before this test, which therefore counts on
    // object_alloc returning zeroed memory.
    if (!s_instance->a_patcher)
        s_instance->a_patcher = makepatcher(s_instance);
    // The instance is returned even when no patcher could be built, so a non-null result does not
    // prove that a window is showing.
    if (t_jpatcher *p = s_instance->a_patcher) {
        object_method(p, csym_vis);
        // The view is looked up only after the patcher was made visible. Its owner is the object
        // that carries the "updatecommand" method.
        if (object *view = jpatcher_get_firstview(p))
            object_attr_setobj(view, gensym("owner"), (object *)s_instance);
    }
    return s_instance;
}

void sysabout_fillseams(void)
{
    // Replaces the seam only while it still holds the default, so a handler installed earlier is
    // kept and a second call changes nothing.
    if (g_appobject_seams.about_show == g_appobject_seams_defaults.about_show)
        g_appobject_seams.about_show = [] { sysabout_show(0); };
}

PLIX_EXTERN_C_END
