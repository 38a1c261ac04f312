/*
** The application's own preferences, added to the application object's class in one fixed order, their
** accessors, the defaults used when no file could be restored, and the methods that shape the preferences
** window. Values owned by other subsystems are reached through their calls or g_preferences_seams.
*/
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"

#include "app/app_private.h"
#include "app/appflags.h"
#include "app/translation/translation_hook.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <cstring>
#include <string>

extern "C" {

// Adds the application's built-in preference rows to a class and holds the storage, getters and
// setters behind them. preferences_plixclass has to run first: it gives the symbol settings a
// non-null start, then defines the rows and the window's methods. After that a getter answers a
// row through an atom list and a setter takes one, working on a variable here, a scheduler call,
// an attribute of the application object or g_preferences_seams. On/off rows are bound by address
// to the char flags. preferences_defaults writes through the object's attributes, so it needs the
// rows and the application object in place.
char g_plix_wantpreempt = 0, g_plix_autowidth = 1, g_plix_straight = 0, g_plix_assist = 1,
     g_plix_layoutbubbles = 0, g_plix_autoconnect_position_by_mouse = 0, g_plix_patching_mechanics_enabled = 1,
     g_filebrowser_startupwind = 0, g_plix_helpinlocked = 0, g_plix_autoboxedit_patching = 0,
     g_plix_selecttextonclick_patching = 0, g_plix_probe_enable = 0, g_outlet_cache = 0,
     g_plix_startuptour = 1, g_plix_spacebarautocomplete = 0,
     g_plix_imprint_setdefaults = 0, g_plixapp_checkforupdates = 1, g_plixapp_restorewindows = 1,
     g_plixapp_useexternaleditor = 0, g_formatpalette_showpatcherstyle = 0, g_plix_patchlinepriority = 0,
     g_plix_savesingletons = 1, g_plix_constrainduplicates = 0, g_kvx_debug_log_enabled = 0;
// Derived from the "crashrecovery" row: crashrecovery_set recomputes it at each change, so a
// direct write here lasts only until the next one.
char g_plixapp_disablecrashrecovery = 0;
// This and the next two symbols are null until preferences_plixclass gives them the empty name; a
// value set before that is kept.
symbol *g_plixapp_externaleditor = nullptr;
symbol *g_plix_glengine = nullptr;
symbol *g_kvx_debug_log_name = nullptr;


} // extern "C"

namespace {

const size_t k_maxpath = 2048;   // the longest full name, terminator included

// The state of the "crashrecovery" row as the word chosen (Ask, Always or Never);
// g_plixapp_disablecrashrecovery is the yes/no form of it.
symbol *s_crashrecovery = nullptr;
// The text shown by the "vstscan" button row, and also its state: while it is the empty name, the
// next choice may start a full scan (see vstscan_set).
symbol *s_vstscan = nullptr;
// This and the next two are reached through runtime_slot, which picks one by attribute name. They
// may still be null here, unlike the symbols filled in by preferences_plixclass.
symbol *s_kvx_debug_log_folder = nullptr;
symbol *s_kvx_external_node_binary = nullptr;
symbol *s_kvx_process_manager_path = nullptr;

// Turns a null symbol into the empty name, so that callers can compare or answer it without a null
// test.
symbol *orempty(symbol *s)
{
    return s ? s : csym_emptyname;
}

using app_private::first_sym;

// Lets one accessor serve several rows by telling them apart by name. A null attribute gives the
// empty name, which matches none of the rows tested for.
symbol *attr_name(void *attr)
{
    return attr ? attr_getname(static_cast<t_attr *>(attr)) : csym_emptyname;
}

/* ---- Scheduler rows */

t_plixerr refreshrate_get(void *, void *, long *ac, atom **av) { return atom_answer_float(ac, av, g_plix_flushrate); }
// An empty atom list leaves the rate as it was and still answers no error, as the other scheduler
// setters here do.
t_plixerr refreshrate_set(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        g_plix_flushrate = atom_getfloat(av);
    return PLIX_ERR_NONE;   // the window refresh period is fixed by the graphics layer on this system
}

t_plixerr interval_get(void *, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, systimer_getinterval());
}
t_plixerr interval_set(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        systimer_setinterval(atom_getfloat(av));
    return PLIX_ERR_NONE;
}

// Reads through the object's own "eventinterval" attribute, so this row keeps no copy that could
// drift from it.
t_plixerr eventinterval_get(void *x, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, object_attr_getlong(x, csym_eventinterval));
}
t_plixerr eventinterval_set(void *x, void *, long ac, atom *av)
{
    if (ac <= 0 || !av)
        return PLIX_ERR_NONE;
    // The interval is held to at least 1: a given 0 or -5 is stored as 1, while 20 stays 20. The
    // error of the underlying attribute is passed on to the caller.
    t_atom_long v = atom_getlong(av);
    return object_attr_setlong(x, csym_eventinterval, v < 1 ? 1 : v);
}

t_plixerr slop_get(void *, void *, long *ac, atom **av)
{
    // The current slop comes back through the "old value" pointer of the setting call. This read
    // relies on -1 being taken as "change nothing", so the argument must stay negative.
    double old = 0;
    sched_setslop(&old, -1.0);
    return atom_answer_float(ac, av, old);
}
t_plixerr slop_set(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av)
        sched_setslop(nullptr, atom_getfloat(av));
    return PLIX_ERR_NONE;
}

// One getter and setter pair for the throttles, whose calls share one signature: new value in, old
// value out through the pointer. FN is fixed at compile time because a row's accessor is a plain
// function and has nowhere else to carry it.
template <long (*FN)(long, long *)>
t_plixerr throttle_get(void *, void *, long *ac, atom **av)
{
    long old = 0;
    // As with the slop, -1 stands in for a new value so that the call only reports the old one.
    FN(-1, &old);
    return atom_answer_long(ac, av, old);
}
template <long (*FN)(long, long *)>
t_plixerr throttle_set(void *, void *, long ac, atom *av)
{
    // The new value goes to the scheduler unchecked here, and no old value is asked for, hence the
    // null pointer.
    if (ac > 0 && av)
        FN(static_cast<long>(atom_getlong(av)), nullptr);
    return PLIX_ERR_NONE;
}

/* ---- Rows forwarded to the application object's own attributes */

template <const char *NAME>
t_plixerr appattr_get(void *x, void *, long *ac, atom **av)
{
    // The row name and the forwarded name must differ: "setmixerlatency" reads "mixerlatency".
    // With the same name the getter would look itself up and recurse without end.
    return object_attr_getvalueof(x, gensym(NAME), ac, av);
}
template <const char *NAME>
t_plixerr appattr_set(void *x, void *, long ac, atom *av)
{
    return object_attr_setvalueof(x, gensym(NAME), ac, av);
}
// These are named arrays because a string literal cannot be a template argument; each one's
// address selects its own appattr_get and appattr_set.
const char k_mixergbitmode[] = "mixergbitmode";
const char k_mixerlatency[] = "mixerlatency";
const char k_mixerramptime[] = "mixerramptime";
const char k_mixerparallel[] = "mixerparallel";
const char k_scrollbarmode[] = "scrollbarmode";

// The attribute is written before the windows are refreshed, so that the refresh finds the new
// mode. The refresh runs even when the write fails, and the write's error is what the caller gets.
t_plixerr scrollbarmode_set(void *x, void *attr, long ac, atom *av)
{
    t_plixerr r = appattr_set<k_scrollbarmode>(x, attr, ac, av);
    g_preferences_seams.jwind_refreshscrollbarmode();
    return r;
}

/* ---- Files and folders */

t_plixerr projectsfolder_get(void *, void *attr, long *ac, atom **av)
{
    // Serves both project folder rows: 0 for "defaultprojectsfolder", 1 for any other name, which
    // in practice is the device projects row. A third row using these accessors would be taken for
    // the device one.
    long device = attr_name(attr) != psym_defaultprojectsfolder;
    char buf[k_maxpath];
    // Zeroed first, so that a call that writes nothing gives an empty name instead of stack
    // contents; the last byte is forced to zero below in case the buffer was filled to the end.
    std::memset(buf, 0, sizeof buf);
    g_preferences_seams.project_getdefaultpotentialpath(buf, device);
    buf[k_maxpath - 1] = 0;
    return atom_answer_sym(ac, av, gensym(buf));
}
t_plixerr projectsfolder_set(void *, void *attr, long ac, atom *av)
{
    long device = attr_name(attr) != psym_defaultprojectsfolder;
    // Relies on first_sym answering a symbol even for an empty list, since the name is read
    // without a null test.
    std::string text(first_sym(ac, av)->s_name);
    // k_maxpath counts the terminator, so 2047 bytes pass and 2048 are refused, matching the
    // buffer projectsfolder_get reads into.
    if (text.size() >= k_maxpath)
        return PLIX_ERR_GENERIC;   // a cut name would name another folder
    g_preferences_seams.project_setdefaultpotentialpath(text.c_str(), device);
    return PLIX_ERR_NONE;
}

t_plixerr proxy_get(void *, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, csym_emptyname);   // the proxy file is not read on this system
}
// The value goes to the application object's "plixurlproxy" attribute, while proxy_get answers the
// empty name whatever was set: reading this row back does not show the proxy in use.
t_plixerr proxy_set(void *x, void *, long ac, atom *av)
{
    return object_attr_setsym(x, psym_plixurlproxy, first_sym(ac, av));
}

/* ---- Interface */

t_plixerr crashrecovery_get(void *, void *, long *ac, atom **av) { return atom_answer_sym(ac, av, s_crashrecovery); }
t_plixerr crashrecovery_set(void *, void *, long ac, atom *av)
{
    s_crashrecovery = first_sym(ac, av);
    // Symbols are unique per name, so comparing pointers compares the words. Ask and Always both
    // leave recovery on (0); Never alone gives 1.
    g_plixapp_disablecrashrecovery = s_crashrecovery == psym_Never ? 1 : 0;
    return PLIX_ERR_NONE;
}

t_plixerr externaleditor_get(void *, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, g_plixapp_externaleditor);
}
/* A full name of an application bundle becomes the bare application name; a bare name stays as given. */
t_plixerr externaleditor_set(void *, void *, long ac, atom *av)
{
    symbol *given = first_sym(ac, av);
    // Works on a copy because a symbol's text is shared by everyone who holds that symbol.
    std::string text(given->s_name);
    // only the last name's suffix goes: a dot in a folder's name is not a suffix
    size_t slash = text.rfind('/');
    size_t dot = text.rfind('.');
    // "/Apps/Edit.app" has its dot after the last slash and is cut to "/Apps/Edit";
    // "/My.Tools/Edit" has it before, so nothing is cut. The cut comes after the slash, so the
    // slash position stays valid for the next step.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text.resize(dot);
    // Takes what follows the last slash, "Edit" in both cases above. With no slash the given
    // symbol is stored whole, so a bare "Edit.app" keeps its suffix.
    g_plixapp_externaleditor = slash != std::string::npos ? gensym(text.c_str() + slash + 1) : given;
    return PLIX_ERR_NONE;
}

/* ---- Video */

t_plixerr glengine_get(void *, void *, long *ac, atom **av) { return atom_answer_sym(ac, av, g_plix_glengine); }
t_plixerr glengine_set(void *, void *, long ac, atom *av)
{
    // The warning is posted when the window class is already loaded, even if the engine named is
    // the one already set. The value is stored either way.
    if (class_getifloaded(ksym_glimr, psym_gmr_window))
        warn("%s", prefs_tr("Restart Plix to change Open GL engine."));
    g_plix_glengine = first_sym(ac, av);
    return PLIX_ERR_NONE;
}

/* ---- Templates */

t_plixerr template_get(void *, void *, long *ac, atom **av)
{
    // The box symbol is the key under which the default template is kept; template_set passes the
    // same one, and the two must agree.
    symbol *s = g_preferences_seams.templates_getdefaultname(csym_box);
    return atom_answer_sym(ac, av, s);
}
t_plixerr template_set(void *, void *, long ac, atom *av)
{
    g_preferences_seams.templates_setdefaultname(first_sym(ac, av), csym_box);
    return PLIX_ERR_NONE;
}
// Builds the menu of the "default_template" row each time it is asked for, so the list follows the
// template files present. The array of names belongs to this function once handed over and is
// freed on both paths; the symbols in it are not.
t_plixerr template_enumvals_get(void *, void *, long *ac, atom **av)
{
    long n = 0;
    symbol **names = nullptr;
    g_preferences_seams.templates_getfilenames(&n, &names);
    if (n <= 0 || !names) {
        // The array is released here too, as a count of zero can come with an allocated array. No
        // templates is an empty list, not an error.
        sysmem_freeptr(names);
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    char alloc = 0;
    t_plixerr r = atom_alloc_array(n, ac, av, &alloc);
    // The loop tests r so that a failed allocation writes nothing, yet still reaches the free
    // below and answers the error.
    for (long i = 0; r == 0 && i < n; i++)
        atom_setsym(*av + i, orempty(names[i]));
    sysmem_freeptr(names);
    return r;
}

/* ---- Audio plug-in scanning */

t_plixerr vstscanmode_get(void *, void *attr, long *ac, atom **av)
{
    // Answers the "default" attribute attached to the row's own attribute, not a variable. Its
    // presence is tested first, because a plain read could not tell a missing default from a
    // stored 0.
    object *def = attr ? object_attr_get(attr, csym_default) : nullptr;
    if (!def)
        return PLIX_ERR_GENERIC;
    return atom_answer_long(ac, av, object_attr_getlong(attr, csym_default));
}

t_plixerr vstscan_get(void *, void *, long *ac, atom **av) { return atom_answer_sym(ac, av, s_vstscan); }
// Takes two kinds of message: "inscan", a report that a scan is running, and anything else, which
// becomes the new text and may start a scan. Going back to the empty name makes the row ready to
// start another.
t_plixerr vstscan_set(void *, void *, long ac, atom *av)
{
    symbol *s = first_sym(ac, av);
    // Taken before anything is called or changed, so the decision below rests on the state as it
    // was on entry.
    symbol *state = orempty(s_vstscan);
    if (s == psym_inscan) {
        // A report only replaces an empty state; text already on show, such as the user's choice,
        // is left alone.
        if (state == csym_emptyname)
            s_vstscan = gensym(prefs_tr("scanning..."));
        return PLIX_ERR_NONE;
    }
    // A scan starts only on the step from empty to non-empty. A second choice while text is still
    // shown just replaces the text.
    if (state == csym_emptyname && s != csym_emptyname) {
        // a choice from the button starts a full scan when the scanner is there to start one
        object *fn = psym_pound_setplugpath_fullscan->s_thing;
        // The symbol's s_thing holds a plain function here, not an object, so it must be cast back
        // and called, never sent a message. Whoever binds it must use exactly the signature void
        // (atom *). The atom lives on this stack and is gone after the call.
        if (fn) {
            atom full;
            atom_setsym(&full, psym_full);
            reinterpret_cast<void (*)(atom *)>(reinterpret_cast<void *>(fn))(&full);
        }
    }
    // Stored after the call, so the choice replaces any state the scan starter set in the
    // meantime.
    s_vstscan = s;
    return PLIX_ERR_NONE;
}

/* ---- Script runtime */

symbol **runtime_slot(symbol *name)
{
    // Maps a row name to the variable that holds its path. Null means the name is none of these,
    // and both accessors test for it.
    if (name == psym_kvx_debug_log_folder)
        return &s_kvx_debug_log_folder;
    if (name == psym_kvx_external_node_binary)
        return &s_kvx_external_node_binary;
    if (name == psym_kvx_process_manager_path)
        return &s_kvx_process_manager_path;
    return nullptr;
}

t_plixerr runtimepath_get(void *, void *attr, long *ac, atom **av)
{
    symbol **slot = runtime_slot(attr_name(attr));
    return atom_answer_sym(ac, av, slot ? *slot : csym_emptyname);
}
// Accepts a path only if it exists and is of the right kind. Anything else empties the row and
// still answers no error, so a bad path also drops the earlier good one.
t_plixerr runtimepath_set(void *, void *attr, long ac, atom *av)
{
    symbol *name = attr_name(attr);
    symbol **slot = runtime_slot(name);
    if (!slot)
        return PLIX_ERR_NONE;
    symbol *given = first_sym(ac, av);
    bool keep = false;
    // The length is tested before copying: a name cut to fit could name some other existing file.
    // One that is too long skips the look-up and ends as the empty name.
    if (given != csym_emptyname && std::strlen(given->s_name) < MAX_PATH_CHARS) {
        // The look-up gets a writable buffer of its own, since the text of a symbol must not be
        // changed.
        char buf[MAX_PATH_CHARS];
        std::strncpy(buf, given->s_name, sizeof buf - 1);
        buf[sizeof buf - 1] = 0;
        short path = 0;
        t_fourcc type = 0;
        bool found = false, folder = false;
        if (locatefile_extended(buf, &path, &type, nullptr, 0) == 0) {
            found = true;
            folder = type == PLIX_FOURCC('f', 'o', 'l', 'd');
        } else {
            // the look-up finds files only: a full name of a folder answers with its id and no file name
            char file[MAX_PATH_CHARS];
            file[0] = 0;
            // If the split leaves no file name, the whole path was a folder; if a name is left, it
            // has to name a folder inside path. Either way the result counts as found and as a
            // folder.
            if (path_frompathname(given->s_name, &path, file) == 0 && (!file[0] || path_namesfolder(path, file, 0)))
                found = folder = true;
        }
        // The log folder row needs a folder, the other two need a file. Thus an existing file
        // given as log folder is dropped, and so is a folder given as the node binary.
        if (found)
            keep = name == psym_kvx_debug_log_folder ? folder : !folder;
    }
    *slot = keep ? given : csym_emptyname;
    return PLIX_ERR_NONE;
}

t_plixerr lognames_get(void *, void *, long *ac, atom **av) { return atom_answer_sym(ac, av, g_kvx_debug_log_name); }
t_plixerr lognames_set(void *, void *, long ac, atom *av)
{
    g_kvx_debug_log_name = first_sym(ac, av);
    return PLIX_ERR_NONE;
}

/* ---- The default font (the preferences window's font part names these three) */

// Below the smallest size a box draws at, or beyond any sane point size, a default font is refused.
const double k_minfontsize = 4.0, k_maxfontsize = 1000.0;
// A family name longer than this is no family any font system knows.
const size_t k_maxfontname = 255;
// "regular", "bold", "italic", "bold italic"
const t_atom_long k_maxfontface = 3;

// Null until preferences_plixclass sets Arial, which is why fontname_get goes through orempty. The
// size and style beside it are valid from the start.
symbol *s_default_fontname = nullptr;
double s_default_fontsize = 12.0;
t_atom_long s_default_fontface = 0;

t_plixerr fontname_get(void *, void *, long *ac, atom **av) { return atom_answer_sym(ac, av, orempty(s_default_fontname)); }
// A number is refused and not turned into text. On refusal the earlier font stays in force, the
// reason is posted and an error is answered.
t_plixerr fontname_set(void *, void *attr, long ac, atom *av)
{
    symbol *s = (ac > 0 && av && atom_gettype(av) == A_SYM) ? atom_getsym(av) : nullptr;
    // Counted in bytes, so a name in a multi-byte script reaches the limit with fewer characters.
    // A null symbol counts as 0, which also selects the "not a font name" message below.
    const size_t n = s ? std::strlen(s->s_name) : 0;
    if (!s || n == 0 || n > k_maxfontname) {
        object_error(nullptr, "%s: refused, %s", attr_name(attr)->s_name,
                     n > k_maxfontname ? "a font name longer than 255 bytes" : "not a font name");
        return PLIX_ERR_GENERIC;
    }
    s_default_fontname = s;
    return PLIX_ERR_NONE;
}

t_plixerr fontsize_get(void *, void *, long *ac, atom **av) { return atom_answer_float(ac, av, s_default_fontsize); }
t_plixerr fontsize_set(void *, void *attr, long ac, atom *av)
{
    const bool number = ac > 0 && av && (atom_gettype(av) == A_LONG || atom_gettype(av) == A_FLOAT);
    const double size = number ? atom_getfloat(av) : 0.0;
    // The finite test must stay: NaN compares false with both limits and would otherwise be
    // stored. The limits themselves are allowed, so 4 and 1000 pass while 3.9 is refused.
    if (!number || !std::isfinite(size) || size < k_minfontsize || size > k_maxfontsize) {
        object_error(nullptr, "%s: refused, not a font size from 4 to 1000", attr_name(attr)->s_name);
        return PLIX_ERR_GENERIC;
    }
    s_default_fontsize = size;
    return PLIX_ERR_NONE;
}

t_plixerr fontface_get(void *, void *, long *ac, atom **av) { return atom_answer_long(ac, av, s_default_fontface); }
t_plixerr fontface_set(void *, void *attr, long ac, atom *av)
{
    bool known = ac > 0 && av && (atom_gettype(av) == A_LONG || atom_gettype(av) == A_FLOAT);
    // Read as a float so that a fraction is seen: 1.5 is refused because its floor is 1, where an
    // integer read could quietly make it bold. 2.0 passes as italic. The -1 given to a non-number
    // lies outside the range.
    const double face = known ? atom_getfloat(av) : -1.0;
    known = known && face >= 0 && face <= k_maxfontface && face == std::floor(face);
    if (!known) {
        object_error(nullptr, "%s: refused, not a font style (0 regular, 1 bold, 2 italic, 3 bold italic)",
                     attr_name(attr)->s_name);
        return PLIX_ERR_GENERIC;
    }
    // The cast comes after the range test, so it only ever sees 0, 1, 2 or 3.
    s_default_fontface = static_cast<t_atom_long>(face);
    return PLIX_ERR_NONE;
}

/* ---- The preferences window */

void *inspector_rect(void *, double *width, double *height)
{
    if (width)
        *width = 640.0;
    if (height)
        *height = 360.0;
    return nullptr;
}
void *inspector_customize(void *, object *inspector)
{
    if (inspector) {
        object_attr_setlong(inspector, csym_name_width, 336);
        object_attr_setlong(inspector, csym_cluelookupattr, 1);
    }
    return nullptr;
}
void *inspector_title(void *) { return gensym(prefs_tr("Preferences")); }
void *inspector_clueclass(void *) { return csym_plix; }
// Hands out attribute names, not values; the font part reads and writes through those attributes
// and so passes the checks in fontname_set, fontsize_set and fontface_set. The names must match
// the rows defined in preferences_plixclass.
void *inspector_fontattr(void *, symbol **name, symbol **size, symbol **face)
{
    if (name)
        *name = csym_default_fontname;
    if (size)
        *size = csym_default_fontsize;
    if (face)
        *face = csym_default_fontface;
    return nullptr;
}
void *inspector_toolbarid(void *) { return psym_preferenceswindow; }
// The answer is a number, 1 or 0, carried in the pointer-sized return value; it must not be
// followed as a pointer.
void *command_enable(void *, symbol *cmd) { return (void *)(t_ptr_int)(cmd == psym_showprefsfolder ? 1 : 0); }
void *inspector_getcommontabname(void *) { return gensym(prefs_tr("Patching")); }
t_plixerr showprefsfolder(void *, symbol *, long, atom *, atom *rv)
{
    short path = 0;
    if (preferences_path(nullptr, 1, &path) == 0) {
        // The workspace object is made for this one call and freed straight after. The path id is
        // widened to pointer size because object_method passes its arguments as pointers.
        object *ws = static_cast<object *>(object_new_typed(csym_nobox, csym_workspace, 0, nullptr));
        if (ws) {
            object_method(ws, csym_revealinfinder, (void *)(t_ptr_int)path, (void *)"");
            object_free(ws);
        }
    }
    // The answer is 0 whether or not a folder could be shown, so a caller cannot learn of a
    // failure from it.
    if (rv)
        atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

/* ---- Row helpers */

void define(plixclass *c, const char *name, const char *type, const char *label, const char *category,
            const char *style, t_plixerr (*get)(void *, void *, long *, atom **),
            t_plixerr (*set)(void *, void *, long, atom *), long flags = 0)
{
    // Mind the order: define takes category before style, preferences_class_define takes style
    // before category. Both are strings, so a swap would compile. Null accessors are passed on as
    // null.
    preferences_class_define(c, name, type, label, style, category, 0, get ? PLIX_METHOD(get) : nullptr,
                             set ? PLIX_METHOD(set) : nullptr, flags);
}

void option(plixclass *c, const char *name, const char *label, const char *category, char *var, long flags = 0,
            preferences_notifyfn notifier = nullptr)
{
    // Here too the order differs: option takes flags before notifier, the call below takes
    // notifier before flags. The new attribute is not handed back, so a row that needs it calls
    // preferences_class_defineoption itself.
    preferences_class_defineoption(c, name, label, category, var, notifier, flags);
}

/* "overdrive" answers the state in force while an overdrive lock holds one of its own, as it would after
   "preempt"; the file always keeps the state the user chose, which the lock gives back. */
t_plixerr overdrive_get(void *x, void *attr, long *ac, atom **av)
{
    // Runs first because it fills the atom list; the line below only overwrites the value in it,
    // and only when this call succeeded.
    t_plixerr err = preferences_attr_getoption(x, attr, ac, av);
    // Example: the user chose overdrive on and a lock has forced it off. The window then reads 0,
    // but while the file is being saved the test fails and 1 is written, so a temporary lock never
    // becomes the saved choice.
    if (err == PLIX_ERR_NONE && __atomic_load_n(&g_plix_lockpreempt, __ATOMIC_RELAXED) > 0 && !preferences_saving())
        atom_setlong(*av, __atomic_load_n(&g_plix_preempt, __ATOMIC_RELAXED) ? 1 : 0);
    return err;
}

void extra(plixclass *c, const char *name, const char *attrattr, const char *type, const char *text)
{
    // Hangs an attribute such as "enumvals" on a row, parsing its value from text. The row must
    // already be defined, so each call follows its define or option.
    class_attr_addattr_parse(c, name, attrattr, gensym(type), 0, text);
}

// Makes the text of an "enumvals" list out of translated words. Their order matters: an
// "enumindex" row stores the position, so moving an item would change the meaning of saved files.
std::string translated_list(std::initializer_list<const char *> items)
{
    std::string out;
    for (const char *it : items) {
        std::string t = prefs_tr(it);
        if (!out.empty())
            out += ' ';
        // The test is on the translation, not the original: one English word may become two
        // elsewhere. Unquoted, it would parse as two entries and shift the index of those after
        // it.
        out += t.find(' ') != std::string::npos ? "\"" + t + "\"" : t;
    }
    return out;
}

} // namespace

extern "C" {

// Notifier of the "overdrive" row: passes the new choice on to the application, which applies it.
void preferences_preempt(void *, long value)
{
    plixapplication_setoverdrive(value);
}

void preferences_checkvideoengineqt(void)
{
}

void preferences_checkforupdates_changed(void *, long)
{
}

// Row order here is the order in which they are added, and an extra must come after the row it
// belongs to. The symbol tables have to be ready before the call.
void preferences_plixclass(plixclass *c)
{
    if (!c)
        return;
    // Set without a null test, unlike the symbols below: each call puts the row back to Ask.
    s_crashrecovery = psym_Ask;
    if (!s_vstscan)
        s_vstscan = csym_emptyname;
    if (!g_plixapp_externaleditor)
        g_plixapp_externaleditor = csym_emptyname;
    if (!g_plix_glengine)
        g_plix_glengine = csym_emptyname;
    if (!g_kvx_debug_log_name)
        g_kvx_debug_log_name = csym_emptyname;
    // The inner quotes keep a category of several words together as one symbol when it is parsed.
    const char *files = "\"Files and Folders\"";
    const char *node = "\"Node for Plix\"";

    translation_definepreference(c);
    define(c, "export_dpi", "long", "Export Image Resolution (DPI)", "Interface", "enum", nullptr, nullptr);
    extra(c, "export_dpi", "enumvals", "atom", "72 96 150 300");
    // Defined without the option helper because the attribute itself is needed: its getter is
    // replaced by overdrive_get, while setting stays with the ordinary option code and the
    // notifier.
    if (object *a = preferences_class_defineoption(c, "overdrive", "Overdrive", "Scheduler", &g_plix_wantpreempt,
                                                   preferences_preempt, 0))
        object_method(a, csym_setmethod, csym_get, PLIX_METHOD(overdrive_get));
    option(c, "autofixwidth", "Auto Fix Width", "Patching", &g_plix_autowidth, 1);
    option(c, "segpatchcords", "Segmented Patch Cords", "Patching", &g_plix_straight);
    option(c, "assistance", "Assistance Bubbles", "Patching", &g_plix_assist);
    option(c, "layoutbubbles", "Layout Bubbles", "Patching", &g_plix_layoutbubbles);
    option(c, "autoconnectusesmouseposition", "Autoconnect Positions by Mouse", "Patching",
           &g_plix_autoconnect_position_by_mouse);
    option(c, "patchingmechanics", "Enable Patching Mechanics", "Patching", &g_plix_patching_mechanics_enabled);
    option(c, "plixatstartup", "Plix Console at Startup", "Windows", &g_plix_startupwind, 1);
    option(c, "filebrowseratstartup", "File Browser at Startup", "Browser", &g_filebrowser_startupwind, 1);
    option(c, "helpinlockedpatchers", "Help In Locked Patchers", "Assistance", &g_plix_helpinlocked, 1);
    option(c, "autoboxedit_patching", "Typing Edits Selected Box", "Patching", &g_plix_autoboxedit_patching);
    option(c, "selecttextonclick_patching", "Edit Box Text on Click", "Patching",
           &g_plix_selecttextonclick_patching);
    option(c, "probeenable", "Probing", "Debugging", &g_plix_probe_enable, 1);
    option(c, "eventprobing", "Event Probing", "Debugging", &g_outlet_cache, 1);
    option(c, "disableschedstop", "Disable Scheduler Stopping", "Debugging", &g_plix_disable_schedstop, 1);
    option(c, "startuptour", "Show Tour on Startup", "Interface", &g_plix_startuptour, 1);
    define(c, "refreshrate", "float64", "Refresh Rate (ms)", "Scheduler", nullptr, refreshrate_get, refreshrate_set);
    option(c, "autocompletionspace", "Space Bar Accepts Autocompletion", "Interface", &g_plix_spacebarautocomplete);
    define(c, "setinterval", "float64", "Scheduler Interval (ms)", "Scheduler", nullptr, interval_get, interval_set);
    define(c, "seteventinterval", "long", "Event Interval (ms)", "Scheduler", nullptr, eventinterval_get,
           eventinterval_set);
    define(c, "setslop", "float64", "Scheduler Slop (ms)", "Scheduler", nullptr, slop_get, slop_set);
    define(c, "setpollthrottle", "long", "Poll Throttle", "Scheduler", nullptr, throttle_get<sched_setpollthrottle>,
           throttle_set<sched_setpollthrottle>);
    define(c, "setqueuethrottle", "long", "Queue Throttle", "Scheduler", nullptr,
           throttle_get<sched_setqueuethrottle>, throttle_set<sched_setqueuethrottle>);
    define(c, "setsysqelemthrottle", "long", "Redraw Queue Throttle", "Scheduler", nullptr,
           throttle_get<sysqelem_setthrottle>, throttle_set<sysqelem_setthrottle>);
    define(c, "setmixergbitmode", "long", "Enable Mixer Crossfade (Adds Latency)", "Mixer", "enumindex",
           appattr_get<k_mixergbitmode>, appattr_set<k_mixergbitmode>);
    // Positions are the stored values: Off is 0, On is 1, Auto is 2.
    extra(c, "setmixergbitmode", "enumvals", "atom", translated_list({"Off", "On", "Auto"}).c_str());
    extra(c, "setmixergbitmode", "basic", "long", "1");
    define(c, "setmixerlatency", "float64", "Mixer Crossfade Latency", "Mixer", nullptr, appattr_get<k_mixerlatency>,
           appattr_set<k_mixerlatency>);
    define(c, "setmixerramptime", "float64", "Mixer Crossfade Ramp Time", "Mixer", nullptr,
           appattr_get<k_mixerramptime>, appattr_set<k_mixerramptime>);
    define(c, "setmixerparallel", "long", "Enable Mixer Parallel Processing", "Mixer", "onoff",
           appattr_get<k_mixerparallel>, appattr_set<k_mixerparallel>);
    extra(c, "setmixerparallel", "basic", "long", "1");
    define(c, "defaultprojectsfolder", "symbol", "Default Folder for Projects", files, "filefolder",
           projectsfolder_get, projectsfolder_set);
    // Shares its accessors with the row above; projectsfolder_get and projectsfolder_set tell the
    // two apart by attribute name, so renaming the first row means changing that test too.
    define(c, "defaultp4xdevicesfolder", "symbol", "Default Folder for Plix for Tarvix Device Projects", files,
           "filefolder", projectsfolder_get, projectsfolder_set);
    define(c, "setscrollbarmode", "long", "Show Scroll Bars", "Interface", "enumindex", appattr_get<k_scrollbarmode>,
           scrollbarmode_set);
    extra(c, "setscrollbarmode", "enumvals", "atom", translated_list({"Dynamically", "Always", "System Default"}).c_str());
    extra(c, "setscrollbarmode", "basic", "long", "1");
    option(c, "imprint_setdefaults", "Import Patches Using Default Values", files, &g_plix_imprint_setdefaults, 1);
    define(c, "plixurlproxyname", "symbol", "URL Proxy", files, nullptr, proxy_get, proxy_set);
    option(c, "checkforupdates", "Check for updates automatically", "Interface", &g_plixapp_checkforupdates, 0,
           preferences_checkforupdates_changed);
    option(c, "restorewindows", "Restore Windows on Launch", "Interface", &g_plixapp_restorewindows);
    define(c, "crashrecovery", "symbol", "Recover Edits After Crash", "Interface", "enum", crashrecovery_get,
           crashrecovery_set);
    // Left untranslated on purpose of meaning: the row stores the word itself, and
    // crashrecovery_set compares it with Never. A translated word would not match.
    extra(c, "crashrecovery", "enumvals", "atom", "Ask Always Never");
    define(c, "externaleditor", "symbol", "External Text Editor", "Interface", "application", externaleditor_get,
           externaleditor_set);
    option(c, "useexternaleditor", "Always use External Text Editor", "Interface", &g_plixapp_useexternaleditor);
    define(c, "videoengine", "symbol", "Video Engine", "Glimr", "enum", nullptr, nullptr);
    extra(c, "videoengine", "enumvals", "atom", "qt viddll avf");
    define(c, "glengine", "symbol", "OpenGL Engine", "Glimr", "enum", glengine_get, glengine_set);
    extra(c, "glengine", "enumvals", "atom", "gl2");
    define(c, "defaultglcontext", "symbol", "Default GL Context", "Glimr", nullptr, nullptr, nullptr);
    define(c, "wiggletime", "long", "Patch Cord Wiggle Time (ms)", "Patching", nullptr, nullptr, nullptr);
    define(c, "default_template", "symbol", "Default Patcher Template", files, "enum", template_get, template_set);
    extra(c, "default_template", "basic", "long", "1");
    // An attribute with a getter takes the place of a fixed text, so the template list is built
    // when asked for. Once added it belongs to the class; if adding fails it is still ours and is
    // freed here.
    if (object *ev = attribute_new("enumvals", csym_atom, 0, PLIX_METHOD(template_enumvals_get), nullptr))
        if (class_attr_addattr(c, psym_default_template, ev))
            object_free(ev);
    option(c, "showpatcherstyle", "Show Patcher Style", "Patching", &g_formatpalette_showpatcherstyle, 1);
    option(c, "prioritizepatchlines", "Prioritize Patch Cords", "Patching", &g_plix_patchlinepriority);
    option(c, "savesingletons", "Add Patchers to Search Path on Save", files, &g_plix_savesingletons);
    define(c, "wheelzoomfactor", "float32", "Mouse Wheel Zoom Sensitivity", "Patching", nullptr, nullptr, nullptr);
    define(c, "vstscanmode", "long", "Audio Plug-In Scanning", "Audio", "enumindex", vstscanmode_get, nullptr);
    extra(c, "vstscanmode", "enumvals", "atom", translated_list({"Minimal/Fast", "Complete/Slow"}).c_str());
    // Holds the progress of a scan, not a choice, and so is kept out of the file. A value read
    // back at start-up would reach vstscan_set while the state is empty and could start a full
    // scan.
    define(c, "vstscan", "symbol", "Full Scan", "Audio", "scanbutton", vstscan_get, vstscan_set,
           PREFERENCES_FLAG_DONTSAVE);
    option(c, "constrainduplicates", "Keep Duplicated Objects in View", "Patching", &g_plix_constrainduplicates);
    option(c, "kvx_debug_log_enabled", "Enable Node for Plix Logging", node, &g_kvx_debug_log_enabled);
    // The three logging rows carry 1, 2 and 3 as their order within the category, so a new row
    // there needs a number that fits in.
    extra(c, "kvx_debug_log_enabled", "order", "long", "1");
    define(c, "kvx_debug_log_name", "symbol", "Debug Log Filename", node, "text", lognames_get, lognames_set);
    extra(c, "kvx_debug_log_name", "order", "long", "2");
    define(c, "kvx_debug_log_folder", "symbol", "Debug Log Folder", node, "filefolder", runtimepath_get,
           runtimepath_set);
    extra(c, "kvx_debug_log_folder", "order", "long", "3");

    // Filled in only when null, so a font set earlier survives a later call.
    if (!s_default_fontname)
        s_default_fontname = psym_Arial;
    define(c, "default_fontname", "symbol", "Default Font Name", "Font", "font", fontname_get, fontname_set);
    define(c, "default_fontsize", "float64", "Default Font Size", "Font", "enum", fontsize_get, fontsize_set);
    // These are suggestions for the menu, not the limits: 15 is missing here, yet fontsize_set
    // takes it.
    extra(c, "default_fontsize", "enumvals", "atom", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72");
    define(c, "default_fontface", "long", "Default Font Style", "Font", "enumindex", fontface_get, fontface_set);
    // Positions match the numbers fontface_set accepts, 0 to 3; adding a style means raising
    // k_maxfontface as well. The last entry is quoted by hand because this list does not pass
    // through translated_list.
    extra(c, "default_fontface", "enumvals", "atom", "regular bold italic \"bold italic\"");

    // A_CANT marks methods called from C with untyped arguments, so nothing checks their
    // signatures at the call. showprefsfolder is the exception: A_GIMMEBACK gives it a symbol, an
    // atom list and an atom for the answer.
    class_addmethod(c, PLIX_METHOD(inspector_rect), "inspector_rect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(inspector_customize), "inspector_customize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(inspector_title), "inspector_title", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(inspector_clueclass), "inspector_clueclass", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(inspector_fontattr), "inspector_fontattr", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(inspector_toolbarid), "inspector_toolbarid", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(command_enable), "command_enable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(showprefsfolder), "showprefsfolder", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(inspector_getcommontabname), "inspector_getcommontabname", A_CANT, 0);
}

// Values go in through the attributes and not straight into the variables, so the setters run as
// they would for a user's change. Without an application object nothing is done.
void preferences_defaults(void)
{
    object *x = prefs_object();
    if (!x)
        return;
    object_attr_setsym(x, csym_default_fontname, psym_Arial);
    object_attr_setfloat(x, csym_default_fontsize, 12.0);
    object_attr_setsym(x, psym_system_fontname, psym_Lato_Regular);
    object_attr_setsym(x, psym_fallback_fontname, csym_emptyname);
    // Should stay one of the values listed in the row's "enumvals" (72, 96, 150, 300), so that the
    // menu can show it.
    object_attr_setlong(x, psym_export_dpi, 72);
    object_attr_setsym(x, psym_twobytesourcemode, psym_Autodetect);
    object_attr_setlong(x, psym_wiggletime, 350);
    object_attr_setfloat(x, psym_wheelzoomfactor, 75);
    // Off: a space ends the word the user typed, so "p sub" stays "p sub"; Tab, Return or a click takes
    // the name filled in.
    object_attr_setlong(x, psym_autocompletionspace, 0);
    // An index into the row's list: 0 is "Minimal/Fast", 1 is "Complete/Slow".
    object_attr_setlong(x, psym_vstscanmode, 0);
    object_attr_setsym(x, psym_videoengine, psym_avf);   // this system is never the old one
    // Goes through glengine_set, so the restart warning is posted if the window class is already
    // loaded by then.
    object_attr_setsym(x, psym_glengine, psym_gl2);
    object_attr_setsym(x, psym_defaultglcontext, csym_emptyname);
}

} // extern "C"
