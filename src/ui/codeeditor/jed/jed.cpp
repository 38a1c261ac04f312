/*
** The text-editor object's class, its life, its window and its looks (see jed.h, jed_private.h): creation and
** teardown, showing, the syntax and the rebuild it asks for, rectangles and remembered window positions,
** fonts and colours. The window positions and the font defaults are kept in memory until the application
** quits; the font defaults follow the last editor whose font was applied.
*/
#include "ui/codeeditor/jed/jed_private.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/seams.h"
#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/midi/seq/seq.h"
#include "console/console_seams.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedFrameComponent.h"
#include "ui/codeeditor/components/JedLineComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

// Keeps a text-editor object together with its frame, its window and an optional owner, from
// creation through showing to teardown. Where an owner has its own function for rectangles, syntax
// or file types, that answer is tried first, and the editor's window or fields are the fallback.
// Setting a filename or title puts the window back at a position remembered for it, and the close
// message stores the position under the title. jed_initclass has to run first, since creation
// returns null without the class. The font defaults and the position memory are shared between
// editors.
plixclass *g_jed_class = nullptr;

namespace {

// Maps a title or filename to four floats in the order of the rectangle. The first jed_new creates
// it; saving and restoring do nothing while it is null.
t_dictionary *s_windowlocations = nullptr;
// Null until jed_initclass or the preference fills it; jed_new has its own fallback for null.
symbol *s_default_fontname = nullptr;
double s_default_fontsize = 12.0;

// The suffix table: suffix -> syntax, in this order; empty until filled.
struct SuffixSyntax {
    // Compared with its leading dot and in exact case.
    const char *suffix;
    const char *syntax;
};
const SuffixSyntax s_suffixes[] = {
    {".cp", ".cpp"}, {".cpp", ".cpp"}, {".js", ".js"}, {".lua", ".lua"}, {".kolvoexpr", ".kolvoexpr"},
};
// Turned on near the end of jed_initclass; until then every suffix lookup answers the empty name.
bool s_syntaxready = false;

// Null for a null object, for an object of another class, and for everything before the class
// exists, so the public getters can be handed any object.
t_jed *jed_of(object *x)
{
    return x && g_jed_class && object_class(x) == g_jed_class ? (t_jed *)x : nullptr;
}

// An owner's function looked up without dispatch, or null.
template <typename Fn> Fn owner_fn(t_jed *x, const char *name)
{
    if (!x->j_owner)
        return nullptr;
    method m = zgetfn(x->j_owner, gensym(name));
    // Fn is the caller's word for the signature and nothing checks it: each using declaration has
    // to agree with the function the owner registered under that name.
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void *>(m)) : nullptr;
}

// Swaps a null, empty or proportional font name for the default fixed-width one, so the result is
// usable as it stands.
symbol *fixed_width(symbol *name)
{
    if (name && *name->s_name && jfont_isfixedwidth(name->s_name))
        return name;
    return gensym(jfont_get_default_fixedwidth_name());
}

// Asks the owner, then the window, then the stored rectangle. A zero from the owner means it
// declined and the next source is tried, so r is filled in by one of them and the answer is 1.
long jed_getrect(t_jed *x, double *r)
{
    using GetRect = long (*)(object *, object *, double *);
    if (GetRect fn = owner_fn<GetRect>(x, "getrect"))
        if (fn(x->j_owner, &x->j_ob, r))
            return 1;
    if (x->j_wind && jwind_getrect((t_jwind *)x->j_wind, r))
        return 1;
    std::memcpy(r, x->j_rect, sizeof x->j_rect);
    return 1;
}

void jed_setrect(t_jed *x, const double *r)
{
    using SetRect = long (*)(object *, object *, const double *);
    if (SetRect fn = owner_fn<SetRect>(x, "setrect"))
        if (fn(x->j_owner, &x->j_ob, r)) {
            // The stored copy follows a rectangle the owner accepted, so that jed_getrect has the
            // same values to fall back on.
            std::memcpy(x->j_rect, r, sizeof x->j_rect);
            return;
        }
    if (x->j_wind) {
        // jwind_setrect gets a copy because r is const here. The stored rectangle stays as it was,
        // since jed_getrect asks the window before it.
        double copy[4] = {r[0], r[1], r[2], r[3]};
        jwind_setrect((t_jwind *)x->j_wind, copy);
        return;
    }
    std::memcpy(x->j_rect, r, sizeof x->j_rect);
}

// ---- attributes ----

t_plixerr attrsetvisible(t_jed *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    // A nonzero value runs jed_vis even when the window is already shown, which applies the
    // remembered position and takes the focus again. Zero on a hidden editor does nothing.
    if (atom_getlong(av) != 0)
        jed_vis(x);
    else if (x->j_visible)
        jed_invis(x);
    return PLIX_ERR_NONE;
}

t_plixerr attrsetfilename(t_jed *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    x->j_filename = atom_getsym(av);
    // Before the window exists there is nothing to place; with one, the new name may have a
    // remembered position.
    if (x->j_wind)
        jed_restorewindowlocation(x);
    return PLIX_ERR_NONE;
}

t_plixerr attrsettitle(t_jed *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    x->j_title = atom_getsym(av);
    if (x->j_wind)
        jed_restorewindowlocation(x);
    return PLIX_ERR_NONE;
}

t_plixerr attrgetsyntax(t_jed *x, void *, long *ac, atom **av)
{
    // Answers the syntax worked out afresh, which can differ from j_syntax until jed_updatesyntax
    // runs.
    return atom_answer_sym(ac, av, jed_getsyntax(x));
}

t_plixerr attrgetfilepath(t_jed *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, jed_getfilepath(x));
}

t_plixerr attrgetrect(t_jed *x, void *, long *ac, atom **av)
{
    double r[4];
    jed_getrect(x, r);
    return atom_answer_floats(ac, av, 4, r);
}

t_plixerr attrsetrect(t_jed *x, void *, long ac, atom *av)
{
    // Fewer than four values are refused as a whole, so a rectangle is never half set.
    if (ac < 4 || !av)
        return -1;
    const double r[4] = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    jed_setrect(x, r);
    return PLIX_ERR_NONE;
}

t_plixerr attrgetwindowrect(t_jed *x, void *, long *ac, atom **av)
{
    double r[4];
    jed_getwindowrect(x, r);
    return atom_answer_floats(ac, av, 4, r);
}

t_plixerr attrsetwindowrect(t_jed *x, void *, long ac, atom *av)
{
    if (ac < 4 || !av)
        return -1;
    const double r[4] = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    jed_setwindowrect(x, r);
    return PLIX_ERR_NONE;
}

void refresh_colours(t_jed *x, symbol *, short, atom *)
{
    // Runs later than the setter that queued it, so the editor is tested here and not there.
    if (x->j_editor)
        x->j_editor->getCodeEditor().updateColors();
}

// The incoming colour values are not read: the call serves only as the signal to refresh, and the
// work is put off with defer_low.
t_plixerr attrsetdummycolor(t_jed *x, void *, long, atom *)
{
    defer_low(x, PLIX_METHOD(refresh_colours), nullptr, 0, nullptr);
    return PLIX_ERR_NONE;
}

// ---- the font preferences ----

t_plixerr prefget_fontname(void *, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, s_default_fontname);
}

t_plixerr prefset_fontname(void *, void *, long ac, atom *av)
{
    // An empty name is ignored and a proportional font is replaced, so this setter leaves a
    // fixed-width default.
    if (ac >= 1 && av && atom_getsym(av) != csym_emptyname)
        s_default_fontname = fixed_width(atom_getsym(av));
    return PLIX_ERR_NONE;
}

t_plixerr prefget_fontsize(void *, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, s_default_fontsize);
}

t_plixerr prefset_fontsize(void *, void *, long ac, atom *av)
{
    // Zero and negative sizes are ignored and the old default stays.
    if (ac >= 1 && av && atom_getfloat(av) > 0)
        s_default_fontsize = atom_getfloat(av);
    return PLIX_ERR_NONE;
}

// ---- messages ----

void *m_getwind(t_jed *x, object **out)
{
    if (out)
        *out = x->j_wind;
    return nullptr;
}

void *m_getcomponent(t_jed *x, juce::Component **out)
{
    if (out)
        *out = x->j_frame;
    return nullptr;
}

void m_vis(t_jed *x) { jed_vis(x); }
void m_invis(t_jed *x) { jed_invis(x); }

void m_close(t_jed *x)
{
    // The position has to be read before object_free, which runs jed_free and destroys the window.
    // x is gone after that call. An editor without a title stores nothing.
    jed_savewindowlocation(x, x->j_title);
    object_free(x);
}

void m_wclose(t_jed *x)
{
    // Only asks the window to close; unlike m_close it neither saves the position nor frees the
    // editor itself.
    if (x->j_wind)
        jwind_close((t_jwind *)x->j_wind);
}

void m_fontinfochanged(t_jed *x)
{
    // The font-panel client attributes are the editor's own fields: the font is applied as they stand.
    jed_setfont(x);
}

void m_errorstatuschanged(t_jed *x)
{
    if (x->j_frame && x->j_frame->getLineComponent())
        x->j_frame->getLineComponent()->repaint();
}

void *m_geterrorstatus(t_jed *x, char **out)
{
    // Looks the method up first, so an owner without it is not sent the message and out stays
    // untouched.
    if (x->j_owner && zgetfn(x->j_owner, gensym("geterrorstatus")))
        object_method(x->j_owner, gensym("geterrorstatus"), out);
    return nullptr;
}

void m_openwindow(t_jed *x)
{
    object *app = csym_plix->s_thing;
    const bool external = app && object_attr_getlong(app, gensym("useexternaleditor")) != 0;
    // The external editor is used only when the preference is on and the editor's file exists on
    // disk. A new, unnamed text therefore opens in the built-in window whatever the preference
    // says.
    if (external && x->j_filename != csym_emptyname && path_exists(x->j_path, x->j_filename->s_name))
        jed_handoff(x);
    else
        jed_vis(x);
}

void *m_gettypelist(t_jed *x, long *count, t_fourcc **list)
{
    using Fn = long (*)(object *, long *, t_fourcc **);
    if (Fn fn = owner_fn<Fn>(x, "gettypelist"))
        return (void *)(t_ptr_int)fn(&x->j_ob, count, list);
    // Without an owner's function the list has one entry in freshly allocated memory. The editor
    // keeps no pointer to it, so it belongs to the caller. Here -1 means failure and a null result
    // means success.
    if (!count || !list)
        return (void *)(t_ptr_int)-1;
    *list = (t_fourcc *)sysmem_newptr((t_ptr_size)sizeof(t_fourcc));
    if (!*list)
        return (void *)(t_ptr_int)-1;
    (*list)[0] = PLIX_FOURCC('T', 'E', 'X', 'T');
    *count = 1;
    return nullptr;
}

void *m_getdefext(t_jed *x, char *out)
{
    using Fn = long (*)(object *, char *);
    if (Fn fn = owner_fn<Fn>(x, "getdefext"))
        return (void *)(t_ptr_int)fn(&x->j_ob, out);
    if (!out)
        return (void *)(t_ptr_int)-1;
    // Writes five bytes with the terminating zero, so the caller's buffer needs at least that much
    // room.
    std::strcpy(out, ".txt");
    return nullptr;
}

void *m_getdeftype(t_jed *x, t_fourcc *out)
{
    using Fn = long (*)(object *, t_fourcc *);
    if (Fn fn = owner_fn<Fn>(x, "getdeftype"))
        return (void *)(t_ptr_int)fn(&x->j_ob, out);
    if (!out)
        return (void *)(t_ptr_int)-1;
    *out = PLIX_FOURCC('T', 'E', 'X', 'T');
    return nullptr;
}

void *m_getpath(t_jed *x, short *out)
{
    if (!out)
        return (void *)(t_ptr_int)-1;
    *out = x->j_path;
    return nullptr;
}

void *m_filename_message(t_jed *x, const char *name, short path)
{
    if (!x)
        return (void *)(t_ptr_int)-1;
    jed_setfilename(x, name, path);
    return nullptr;
}

void *m_okclose(t_jed *x, char *prompt, short *answer)
{
    if (!prompt || !answer)
        return nullptr;
    *answer = x->j_scratch ? 3 : 0;
    using Fn = void (*)(object *, char *, short *);
    // The default answer is written before the owner is called, so the owner can read it, replace
    // it or leave it alone.
    if (Fn fn = owner_fn<Fn>(x, "okclose"))
        fn(x->j_owner, prompt, answer);
    return nullptr;
}

void *m_scroll(t_jed *x, long a, long b)
{
    if (!x->j_editor)
        return nullptr;
    JedCodeEditorComponent &e = x->j_editor->getCodeEditor();
    juce::CodeDocument &doc = x->j_editor->getDocument();
    const long end = std::max(a, b - a);
    e.selectRegion(juce::CodeDocument::Position(doc, (int)a), juce::CodeDocument::Position(doc, (int)end));
    // Selecting has moved the caret, and the scroll follows the caret, so it comes second.
    e.scrollToKeepCaretOnScreen();
    return nullptr;
}

// Drops the link when the owner is freed first. Without this jed_free would later send edclose to
// an object that no longer exists.
void *jed_notify(t_jed *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free && sender && sender == x->j_owner) {
        object_detach_byptr(x, x->j_owner);
        x->j_owner = nullptr;
    }
    return nullptr;
}

// ---- creation and teardown ----

void *jed_new_method(object *owner, long flags)
{
    return jed_new(owner, flags);
}

// Teardown in a fixed order: hide, hand the text to the owner, delete the frame, free the window,
// then the error list. The text goes first because it is copied from the editor, which dies with
// the frame. Without an owner the text is handed to nobody.
void jed_free(t_jed *x)
{
    assert(systhread_ismainthread());
    jed_invis(x);
    if (x->j_owner) {
        long length = 0;
        char *text = jed_copytext(x, &length);
        // One byte more than the text, for the terminating zero that the copy below includes. A
        // missing text and a failed allocation both end in the error message, and the owner then
        // gets no edclose.
        t_handle h = text ? sysmem_newhandle((t_ptr_size)length + 1) : nullptr;
        if (!h) {
            error("jed_free: error allocating memory");
        } else {
            std::memcpy(*h, text, (size_t)length + 1);
            object_method(x->j_owner, gensym("edclose"), h, (void *)(t_ptr_int)length, x);
            // The handle lives only as long as the call, so an owner that wants to keep the text
            // has to copy it.
            sysmem_freehandle(h);
        }
        sysmem_freeptr(text);
        // Tested again because the owner may have been freed during edclose, in which case
        // jed_notify has already detached it and cleared the field.
        if (x->j_owner)
            object_detach_byptr(x, x->j_owner);
        x->j_owner = nullptr;
    }
    delete x->j_frame;
    x->j_frame = nullptr;
    // The text editor was obtained from the frame and went with it, so its pointer is only
    // cleared.
    x->j_editor = nullptr;
    if (x->j_wind) {
        object *w = x->j_wind;
        // Cleared before the free, so that a message arriving while the window goes down finds no
        // window to act on.
        x->j_wind = nullptr;
        object_free(w);
    }
    object_unregister(x);
    if (x->j_errors)
        object_free(x->j_errors);
    x->j_errors = nullptr;
}

// An attribute the class did not accept is freed here; an accepted one is left to the class. A
// null attribute is skipped.
void add_attr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

} // namespace

// ---- showing ----

void jed_vis(t_jed *x)
{
    if (!x->j_wind)
        return;
    // The position is applied before the window appears, so it does not jump in view.
    if (x->j_title != csym_emptyname)
        jed_restorewindowlocation(x);
    jwind_vis((t_jwind *)x->j_wind);
    // Any nonzero value counts as shown; jed_invis sets it back to zero.
    x->j_visible = (char)255;
    if (x->j_editor)
        x->j_editor->getCodeEditor().grabKeyboardFocus();
}

void jed_invis(t_jed *x)
{
    // Hiding twice is harmless, which jed_free relies on when it hides an editor that may never
    // have been shown.
    if (!x->j_wind || !x->j_visible)
        return;
    jwind_invis((t_jwind *)x->j_wind, 0);
    x->j_visible = 0;
}

// ---- syntax ----

symbol *jed_syntaxforsuffix(const char *suffix)
{
    if (!s_syntaxready || !suffix)
        return csym_emptyname;
    for (const SuffixSyntax &s : s_suffixes)
        if (std::strcmp(s.suffix, suffix) == 0)
            return gensym(s.syntax);
    return csym_emptyname;
}

// The owner decides if it has a getsyntax method and fills in a symbol. If it leaves null, the
// suffix of the filename decides, and without a filename the answer is the empty name, not null.
symbol *jed_getsyntax(t_jed *x)
{
    if (x->j_owner && zgetfn(x->j_owner, gensym("getsyntax"))) {
        symbol *given = nullptr;
        object_method(x->j_owner, gensym("getsyntax"), &given, x);
        if (given)
            return given;
    }
    if (x->j_filename && x->j_filename != csym_emptyname) {
        char suffix[MAX_FILENAME_CHARS] = "";
        fileformat_suffix(x->j_filename->s_name, suffix);
        return jed_syntaxforsuffix(suffix);
    }
    return csym_emptyname;
}

void jed_updatesyntax(t_jed *x)
{
    symbol *s = jed_getsyntax(x);
    // Symbols are unique per name, so comparing pointers is enough. An unchanged syntax returns
    // early and spares the rebuild of the editor components.
    if (s == x->j_syntax)
        return;
    x->j_syntax = s;
    jed_reconstructeditor(x);
}

// Replaces the editor components while keeping text, font and error annotations. Pointers to the
// former text editor must not be used after this call.
void jed_reconstructeditor(t_jed *x)
{
    if (!x->j_frame)
        return;
    long length = 0;
    // Copied before makeEditorComponents, since the new editor starts without this text.
    char *text = jed_copytext(x, &length);
    x->j_frame->makeEditorComponents();
    x->j_editor = x->j_frame->getTextEditor();
    x->j_frame->resized();
    jed_setfont(x);
    x->j_editor->setText(juce::String::fromUTF8(text ? text : "", (int)length), false, true);
    sysmem_freeptr(text);
    JedCodeAnnotationComponent &ac = x->j_editor->getAnnotationComponent();
    ac.clearAnnotations();
    // The annotations are put back after the text, from the error list the object keeps, because
    // they belonged to the former editor.
    const long n = (long)linklist_getsize(x->j_errors);
    for (long i = 0; i < n; i++)
        annotation_component_add_annotation_to_editor(&ac, (t_dictionary *)linklist_getindex(x->j_errors, i));
    if (x->j_visible)
        x->j_editor->getCodeEditor().grabKeyboardFocus();
}

// ---- rectangles and window positions ----

long jed_getwindowrect(t_jed *x, double *r)
{
    using GetRect = long (*)(object *, object *, double *);
    if (GetRect fn = owner_fn<GetRect>(x, "getwindowrect"))
        if (fn(x->j_owner, &x->j_ob, r))
            return 1;
    // An owner without a window rectangle of its own leaves the question to jed_getrect, which may
    // ask it once more for the plain rectangle.
    return jed_getrect(x, r);
}

long jed_setwindowrect(t_jed *x, const double *r)
{
    using SetRect = long (*)(object *, object *, const double *);
    if (SetRect fn = owner_fn<SetRect>(x, "setwindowrect"))
        if (fn(x->j_owner, &x->j_ob, r))
            return 1;
    if (x->j_wind) {
        double copy[4] = {r[0], r[1], r[2], r[3]};
        jwind_setrect((t_jwind *)x->j_wind, copy);
    }
    // Reports 1 in every case, even when there is neither a willing owner nor a window and the
    // rectangle was dropped.
    return 1;
}

void jed_savewindowlocation(t_jed *x, symbol *key)
{
    if (!key || key == csym_emptyname || !s_windowlocations)
        return;
    // A full-screen rectangle is not remembered, so the last ordinary position stays in the
    // dictionary.
    if (x->j_wind && object_attr_getlong(x->j_wind, gensym("fullscreen")) != 0)
        return;
    double r[4];
    jed_getwindowrect(x, r);
    atom a[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(a + i, (float)r[i]);
    // The old entry is removed first so that the key holds exactly the four new values.
    dictionary_deleteentry(s_windowlocations, key);
    dictionary_appendatoms(s_windowlocations, key, 4, a);
}

void jed_restorewindowlocation(t_jed *x)
{
    // The title wins over the filename, so a filename matters here only while the title is empty.
    symbol *key = x->j_title != csym_emptyname ? x->j_title : x->j_filename;
    if (!key || key == csym_emptyname || !s_windowlocations)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(s_windowlocations, key, &ac, &av) != 0 || ac < 1 || !av)
        return;
    double r[4] = {0, 0, 0, 0};
    for (long i = 0; i < 4 && i < ac; i++)
        r[i] = atom_getfloat(av + i);
    jed_setwindowrect(x, r);
}

// ---- names ----

symbol *jed_getfilepath(t_jed *x)
{
    if (!x->j_filename || x->j_filename == csym_emptyname)
        return csym_emptyname;
    // Only a negative path id is joined with the name into a full path; if that fails the answer
    // is the empty name. With zero or a positive id the bare filename is returned.
    if (x->j_path < 0) {
        char full[MAX_PATH_CHARS] = "";
        if (path_topathname(x->j_path, x->j_filename->s_name, full) == 0)
            return gensym(full);
        return csym_emptyname;
    }
    return x->j_filename;
}

void jed_setfilename(t_jed *x, const char *name, short path)
{
    symbol *s = gensym(name ? name : "");
    // The path is stored before the attributes are set, so their setters already see the new file.
    // Both setters may move the window: going from "a.js" to "b.js", the first still looks up the
    // old title "a.js", and the second then looks up "b.js".
    x->j_path = path;
    object_attr_setsym(x, gensym("filename"), s);
    object_attr_setsym(x, gensym("title"), s);
}

// ---- fonts ----

void jed_setfont(t_jed *x)
{
    if (!x->j_editor)
        return;
    const char *name = x->j_fontname ? x->j_fontname->s_name : "";
    int style = juce::Font::plain;
    // The face is a small code: 0 plain, 1 bold, 2 italic, 3 both.
    if (x->j_fontface == 1 || x->j_fontface == 3)
        style |= juce::Font::bold;
    if (x->j_fontface == 2 || x->j_fontface == 3)
        style |= juce::Font::italic;
    juce::Font f(textmeasure_string(textmeasure_fontname(name)), 12.0f, style);
    // The 12 given to the constructor is only a placeholder, as the height is set here: size 12 at
    // a scale of 1.5 gives 18 points.
    f = f.withPointHeight((float)(x->j_fontsize * jgraphics_getfontscale()));
    f.setUnderline(false);
    x->j_editor->getCodeEditor().setFont(f);
    x->j_editor->getAnnotationComponent().updateAnnotations();
    // The applied font becomes the default for editors made later. After one editor is set to 14,
    // the next jed_new starts at 14, while other open editors keep their size.
    s_default_fontsize = x->j_fontsize;
    if (x->j_fontname)
        s_default_fontname = x->j_fontname;
}

// ---- the class ----

object *jed_new(object *owner, long flags)
{
    assert(systhread_ismainthread());
    if (!g_jed_class)
        return nullptr;
    auto *x = (t_jed *)object_alloc(g_jed_class);
    if (!x)
        return nullptr;
    if (!s_windowlocations)
        s_windowlocations = dictionary_new();
    object_register(csym_nobox, nullptr, x);
    x->j_isfixedwidth = 1;
    x->j_owner = owner;
    // The attachment is what brings the owner's free message to jed_notify.
    if (owner)
        object_attach_byptr_register(x, owner, csym_nobox);
    x->j_wind = nullptr;
    x->j_filename = csym_emptyname;
    x->j_title = csym_emptyname;
    // This may call the owner's getsyntax while the frame and the window are not there yet, so
    // that method must not rely on them.
    x->j_syntax = jed_getsyntax(x);
    x->j_frame = new JedFrameComponent(&x->j_ob);
    x->j_editor = x->j_frame->getTextEditor();
    x->j_path = 0;
    x->j_dirty = 0;
    x->j_visible = 0;
    x->j_rect[0] = 0;
    x->j_rect[1] = 0;
    x->j_rect[2] = 640;
    x->j_rect[3] = 480;
    x->j_scratch = 0;
    x->j_errors = linklist_new();
    x->j_fontname = s_default_fontname ? s_default_fontname : gensym(jfont_get_default_fixedwidth_name());
    x->j_fontsize = s_default_fontsize;
    x->j_fontface = 0;
    x->j_frame->setSize((int)x->j_rect[2], (int)x->j_rect[3]);
    x->j_wind = (object *)jwind_new(&x->j_ob);
    if (!x->j_wind) {
        // object_free runs jed_free, and the fields it tests are set by now. An owner still
        // attached is sent edclose on this path too.
        object_free(x);
        return nullptr;
    }
    jcolor_linkcolor(&x->j_ob, gensym("jed_background"), gensym("dummycolor"));
    jed_setfont(x);
    // Bit 0 of the flags keeps the window hidden: 0 shows it at once, 1 leaves that to a later
    // jed_vis.
    if (!(flags & 1))
        jed_vis(x);
    return &x->j_ob;
}

JedFrameComponent *jed_getframe(object *o)
{
    t_jed *x = jed_of(o);
    return x ? x->j_frame : nullptr;
}

JedTextEditor *jed_gettexteditor(object *o)
{
    t_jed *x = jed_of(o);
    return x ? x->j_editor : nullptr;
}

// Registers the class once; later calls return at the guard. Attributes and methods are added to
// the local class first, and g_jed_class is set only after registration, so no editor can be made
// from a half-filled class.
void jed_initclass(void)
{
    assert(systhread_ismainthread());
    if (g_jed_class)
        return;
    plixclass *c = class_new("jed", PLIX_METHOD(jed_new_method), PLIX_METHOD(jed_free), (long)sizeof(t_jed), nullptr,
                             A_CANT, 0);
    class_obexoffset_set(c, (long)offsetof(t_jed, j_obex));

    add_attr(c, attr_offset_new("dirty", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jed, j_dirty)));
    add_attr(c, attr_offset_new("visible", csym_char, 0, nullptr, PLIX_METHOD(attrsetvisible),
                                (long)offsetof(t_jed, j_visible)));
    // Shares its byte with "visible", but has no setter, so writing it changes the field without
    // showing or hiding the window.
    add_attr(c, attr_offset_new("listwindow", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jed, j_visible)));
    add_attr(c, attr_offset_new("filename", csym_symbol, 0, nullptr, PLIX_METHOD(attrsetfilename),
                                (long)offsetof(t_jed, j_filename)));
    add_attr(c, attr_offset_new("title", csym_symbol, 0, nullptr, PLIX_METHOD(attrsettitle),
                                (long)offsetof(t_jed, j_title)));
    // The getter goes through jed_getsyntax and does not read the field at this offset.
    add_attr(c, attr_offset_new("syntax", csym_symbol, 0, PLIX_METHOD(attrgetsyntax), nullptr,
                                (long)offsetof(t_jed, j_syntax)));
    add_attr(c, attr_offset_new("wind", csym_object, (long)(ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET), nullptr, nullptr,
                                (long)offsetof(t_jed, j_wind)));
    add_attr(c, attr_offset_new("scratch", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jed, j_scratch)));
    add_attr(c, attribute_new("filepath", csym_symbol, (long)(ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET),
                              PLIX_METHOD(attrgetfilepath), nullptr));
    add_attr(c, attribute_new("rect", csym_float64, 0, PLIX_METHOD(attrgetrect), PLIX_METHOD(attrsetrect)));
    add_attr(c, attribute_new("windowrect", csym_float64, 0, PLIX_METHOD(attrgetwindowrect),
                              PLIX_METHOD(attrsetwindowrect)));
    add_attr(c, attr_offset_array_new("dummycolor", csym_float64, 4, 0, nullptr, PLIX_METHOD(attrsetdummycolor), 0,
                                      (long)offsetof(t_jed, j_dummycolor)));
    class_attr_addattr_parse(c, "dummycolor", "paint", csym_long, 0, "1");
    // The font-panel client's attributes: the editor's own font fields.
    add_attr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_jed, j_fontname)));
    add_attr(c, attr_offset_new("fontsize", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_jed, j_fontsize)));
    add_attr(c, attr_offset_new("fontface", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jed, j_fontface)));
    add_attr(c, attr_offset_new("fontpanel_isfixedwidth", csym_char, 0, nullptr, nullptr,
                                (long)offsetof(t_jed, j_isfixedwidth)));
    fontpanel_clientwindow_initclass(c);

    class_addmethod(c, PLIX_METHOD(m_filename_message), "filename", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_gettypelist), "gettypelist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getdefext), "getdefext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getdeftype), "getdeftype", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getwind), "getwind", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getcomponent), "getcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_vis), "vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_invis), "invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getpath), "getpath", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_okclose), "okclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_wclose), "wclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_fontinfochanged), "fontinfochanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_errorstatuschanged), "errorstatuschanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_geterrorstatus), "geterrorstatus", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_openwindow), "openwindow", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_scroll), "scroll", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jed_notify), "notify", A_CANT, 0);
    jed_addtextmethods(c);
    jed_addcommands(c);

    preferences_define("jed_fontname", "symbol", "Text Editor Font", "font", "Font", 0, PLIX_METHOD(prefget_fontname),
                       PLIX_METHOD(prefset_fontname), PREFERENCES_FLAG_INVISIBLE);
    preferences_define("jed_fontsize", "float64", "Text Editor Font Size", nullptr, "Font", 0,
                       PLIX_METHOD(prefget_fontsize), PLIX_METHOD(prefset_fontsize), PREFERENCES_FLAG_INVISIBLE);
    // A font name already set by the preference is kept.
    if (!s_default_fontname)
        s_default_fontname = gensym(jfont_get_default_fixedwidth_name());

    class_register(csym_nobox, c);
    g_jed_class = c;
    s_syntaxready = true;
    codebox_initclass();
}

namespace {

// Makes an editor without an owner, so its text is not passed on when it closes. The class is
// tested because this can be called before jed_initclass.
void text_new()
{
    object *editor = g_jed_class ? jed_new(nullptr, 0) : nullptr;
    if (!editor) {
        error("newtext: no text window can be made here");
        return;
    }
    // Set as an attribute and not as a field, so that attrsettitle runs and applies any position
    // remembered for that name.
    object_attr_setsym(editor, csym_title, jwind_nextuntitled());
}

void text_open()
{
    if (!g_jed_class) {
        error("openastext: no text window can be made here");
        return;
    }
    jed_open();
}

} // namespace

// Hands the editor's entry points to other modules as function pointers. It may run before
// jed_initclass: until the class exists jed_new answers null, and text_new and text_open report an
// error.
void jed_fillseams(void)
{
    g_files_editorseams.openfile = jed_openfile;
    g_files_editorseams.binbuf = jed_binbuf;
    g_seq_seams.jed_new = jed_new;
    g_console_jedseams.jed_new = jed_new;
    g_appobject_seams.text_new = text_new;
    g_appobject_seams.text_open = text_open;
}
