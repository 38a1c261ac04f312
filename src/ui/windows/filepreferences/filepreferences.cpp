/*
** The file preferences window (see filepreferences.h): the editor, its "fpviewer" box (the data view's
** client) and the window commands. Every read and write of a slot goes through the path-slot calls, which
** check typed paths before anything changes. Invariants as in filepreferences.h.
*/
#include "ui/windows/filepreferences/filepreferences.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/pathslot.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/view/jdatatest.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows and edits numbered search-path slots as rows in a patcher window. The editor object builds
// the window and a viewer box inside it, and the data view held by that box calls the viewer back
// by message name for cell text, values and edits. An edit runs from a setvalue handler to the
// slot storage and then through filepreferences_updatepaths, which brings the rows in step with
// the slot count. Editor and viewer point at each other, and their free and notify functions clear
// those links whichever goes first. filepreferences_initclass must run first, since both
// constructors allocate from the classes it registers.
struct t_fpviewer;

// The object header must stay the first member, because editor pointers are cast to object * and
// back throughout.
struct t_filepreferences {
    object ob;
    // Null until the first show and again after the window is freed; filepreferences_doshow takes
    // null as the order to build a new one.
    t_jpatcher *window;
    t_fpviewer *viewer;
    // Borrowed: the editor passes it to the path-slot calls and does not free it. Null selects the
    // user's own search-path slots.
    object *owner;
    symbol *title;
    // Read once, while the data view's columns are built, so a change takes effect with the next
    // window and not in one that is already open.
    char showincludeincollective;
};

// The box header must come first, as the viewer is passed both as a box and as an object. The
// three colours registered as attributes are reached by offset, so they must remain arrays of four
// doubles in the order red, green, blue, alpha.
struct t_fpviewer {
    t_jbox b;
    t_jdataview *dv;
    double brgba[4];
    double frgba[4];
    double frgba2[4];
    double textcolor[4];
    double rowheight;
    // Null while the box is being constructed, set by editor_makepatcher, and null again once the
    // editor or its window goes. Handlers reached from the data view have to allow for null.
    t_filepreferences *owner;
};

plixclass *s_editorclass = nullptr;
plixclass *s_viewerclass = nullptr;
t_fpviewer *s_lastviewer = nullptr;

// Column names are compared by pointer in the cell handlers. That works because gensym returns the
// same symbol for the same text.
symbol *col_slot() { return gensym("slot"); }
symbol *col_name() { return gensym("name"); }
symbol *col_path() { return gensym("path"); }
symbol *col_recursive() { return gensym("recursive"); }
symbol *col_embed() { return gensym("includeincollective"); }
// The stored mark for a slot without a path or name. It is a real symbol and not null, so callers
// test for both.
symbol *none() { return gensym("<none>"); }

// The slot number itself is carried in the row id pointer and nothing is allocated: slot 3 becomes
// the pointer value 3. Numbering starts at 1, so no row id is null, which matters because the list
// of selected rows ends at a null entry.
long slotof(void *rowid) { return (long)reinterpret_cast<t_ptr_int>(rowid); }
void *rowof(long slot) { return reinterpret_cast<void *>((t_ptr_int)slot); }

// A null result comes from an editor without an owner or from a viewer without an editor. The
// path-slot calls read either one as the user's search-path slots.
object *slotowner(t_fpviewer *x) { return x->owner ? x->owner->owner : nullptr; }

// Tries to register the target in the nobox namespace while attaching, and attaches to the bare
// pointer if that yields nothing. The attachment is what brings the target's free message to
// editor_notify.
void fp_attach(object *x, object *to)
{
    if (to && !object_attach_byptr_register(x, to, csym_nobox))
        object_attach_byptr(x, to);
}

// Asks the window's first view to bring its command states up to date. The null checks cover calls
// from a viewer whose editor is gone and calls made before a view exists; zgetfn keeps the message
// from views that do not implement it.
void refreshcommands(t_filepreferences *x)
{
    if (x && x->window)
        if (object *view = jpatcher_get_firstview(x->window))
            if (zgetfn(view, gensym("commandupdate")))
                object_method(view, gensym("commandupdate"));
}

/* ---------------------------------------------------------------- the viewer's cells */

void fpviewer_getcelltext(t_fpviewer *x, symbol *colname, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // The text starts out empty, so an unknown column or a failed lookup gives a blank cell
    // instead of old buffer contents.
    text[0] = 0;
    const long slot = slotof(rowid);
    symbol *s = nullptr;
    if (colname == col_slot())
        std::snprintf(text, (size_t)maxlen, "%ld", slot);
    else if (colname == col_name() && pathslot_getname(slotowner(x), slot, &s) == 0 && s && s != none())
        std::snprintf(text, (size_t)maxlen, "%s", s->s_name);
    else if (colname == col_path() && pathslot_getpath(slotowner(x), slot, &s) == 0 && s)
        std::snprintf(text, (size_t)maxlen, "%s", s->s_name);
}

// On entry *argc is the room in argv, on return the number of atoms written. The lookups' results
// are not tested: flags starts at 0 and s at null, so a failed lookup gives an unticked box or an
// empty symbol. Columns not named here, the slot column among them, yield the slot number.
void fpviewer_getcellvalue(t_fpviewer *x, symbol *colname, void *rowid, long *argc, atom *argv)
{
    if (!argc || !argv || *argc < 1)
        return;
    const long slot = slotof(rowid);
    long flags = 0;
    symbol *s = nullptr;
    if (colname == col_recursive() || colname == col_embed()) {
        pathslot_getflags(slotowner(x), slot, &flags);
        atom_setlong(argv, colname == col_recursive() ? (flags & PATHSLOT_RECURSIVE ? 1 : 0)
                                                      : (flags & PATHSLOT_EMBED ? 1 : 0));
    } else if (colname == col_name()) {
        pathslot_getname(slotowner(x), slot, &s);
        atom_setsym(argv, s && s != none() ? s : gensym(""));
    } else if (colname == col_path()) {
        pathslot_getpath(slotowner(x), slot, &s);
        atom_setsym(argv, s ? s : gensym(""));
    } else {
        atom_setlong(argv, slot);
    }
    *argc = 1;
}

// Limits the path cell's chooser to the single type 'fold'. The array is allocated here and handed
// over, with mustfree telling the caller to release it. For other columns, or when the allocation
// fails, the outputs are left untouched.
void fpviewer_getcellfiletypes(t_fpviewer *, symbol *colname, void *, long *count, t_ptr_int **types, char *mustfree)
{
    if (colname != col_path() || !count || !types)
        return;
    auto *t = (t_ptr_int *)sysmem_newptr((long)sizeof(t_ptr_int));
    if (!t)
        return;
    t[0] = (t_ptr_int)PLIX_FOURCC('f', 'o', 'l', 'd');
    *types = t;
    *count = 1;
    if (mustfree)
        *mustfree = 1;
}

// Serves both "columnclue" and "cellclue". Setting the two strings to null supplies no hint text
// and keeps the caller from reading values that were never set.
void fpviewer_clue(t_fpviewer *, symbol *colname, void *, char **headline, char **text, long *, long *)
{
    (void)colname;
    if (headline)
        *headline = nullptr;
    if (text)
        *text = nullptr;
}

// Uses the colour read when the viewer was made, so a later theme change does not reach the cell
// text through this function.
void fpviewer_textcolor(t_fpviewer *x, symbol *, void *, t_jrgba *c)
{
    if (c)
        *c = t_jrgba{x->textcolor[0], x->textcolor[1], x->textcolor[2], x->textcolor[3]};
}

// Supplies the disabled bit for the name and path cells. The same read-only test is repeated in
// the setvalue handlers, so an edit that arrives in spite of the cell's state is still dropped.
long readonly_bits(t_fpviewer *x, void *rowid)
{
    return pathslot_isreadonly(slotowner(x), slotof(rowid)) ? DataCellBits::disabled : 0;
}

void fpviewer_name_rowcomponent(t_fpviewer *x, symbol *, void *rowid, long *kind, long *options, symbol **)
{
    *kind = dataCellLabel;
    *options = DataCellBits::oneSymbol | readonly_bits(x, rowid);
}

void fpviewer_path_rowcomponent(t_fpviewer *x, symbol *, void *rowid, long *kind, long *options, symbol **)
{
    *kind = dataCellLabel;
    *options = DataCellBits::oneSymbol | DataCellBits::chooseButton | readonly_bits(x, rowid);
}

// The check boxes get no read-only bit of their own. A read-only slot is covered by the row being
// disabled in filepreferences_updatepaths and by the test in setbit.
void fpviewer_check_rowcomponent(t_fpviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    *kind = dataCellCheckBox;
    *options = 0;
}

// Rows are refilled only while the viewer belongs to an editor with a window; in other states
// there is nothing to bring up to date.
void fp_refill(t_fpviewer *x)
{
    if (x->owner && x->owner->window)
        filepreferences_updatepaths((object *)x->owner);
}

// Turns the edited value into one symbol. A leading symbol is used as it is; other input is
// written out as text first, so the integer 12 becomes the symbol "12". Null means that no value
// came at all, which callers treat as no edit, unlike the empty symbol, which is a real value.
symbol *typed_symbol(long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return nullptr;
    if (atom_gettype(argv) == A_SYM)
        return atom_getsym(argv);
    long size = 0;
    char *text = nullptr;
    atom_gettext(argc, argv, &size, &text, ATOM_GETTEXT_NOQUOTE);
    symbol *s = gensym(text ? text : "");
    // atom_gettext was given a null pointer and size 0, so it allocated the text and this function
    // has to free it. gensym has already made the symbol by then.
    if (text)
        sysmem_freeptr(text);
    return s;
}

void fpviewer_name_setvalue(t_fpviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    const long slot = slotof(rowid);
    symbol *s = typed_symbol(argc, argv);
    if (!s || pathslot_isreadonly(slotowner(x), slot))
        return;
    pathslot_setname(slotowner(x), slot, s);
    fp_refill(x);
}

void fpviewer_path_setvalue(t_fpviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    const long slot = slotof(rowid);
    symbol *s = typed_symbol(argc, argv);
    if (!s || pathslot_isreadonly(slotowner(x), slot))
        return;
    pathslot_setpath(slotowner(x), slot, *s->s_name ? s : none());
    fp_refill(x);
    // Redraws the row whatever pathslot_setpath returned, so that after a refused path the cell
    // goes back to the stored one.
    jdataview_redrawrow(x->dv, rowid);
}

// Changes one flag and keeps the others, which is why the current flags are read first. With
// RECURSIVE set, ticking Embedded gives RECURSIVE | EMBED; unticking it clears EMBED alone, so the
// earlier Subfolders choice comes back.
void setbit(t_fpviewer *x, void *rowid, long bit, long argc, atom *argv)
{
    const long slot = slotof(rowid);
    if (argc < 1 || !argv || pathslot_isreadonly(slotowner(x), slot))
        return;
    long flags = 0;
    pathslot_getflags(slotowner(x), slot, &flags);
    flags = atom_getlong(argv) ? (flags | bit) : (flags & ~bit);
    pathslot_setflags(slotowner(x), slot, flags);
    // Subfolders cannot be edited while a slot is embedded. filepreferences_updatepaths applies
    // the same rule to the rows it adds for an owner, so the two places must agree.
    if (bit == PATHSLOT_EMBED)
        jdataview_enablecell(x->dv, col_recursive(), rowid, (flags & PATHSLOT_EMBED) ? 0 : 1);
    fp_refill(x);
}

void fpviewer_recursive_setvalue(t_fpviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    setbit(x, rowid, PATHSLOT_RECURSIVE, argc, argv);
}

void fpviewer_embed_setvalue(t_fpviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    setbit(x, rowid, PATHSLOT_EMBED, argc, argv);
}

void fpviewer_doubleclick(t_fpviewer *, symbol *, void *) {}

// Also registered for "unselected": the remove and reveal commands depend on the selection, so
// their state is refreshed when it grows and when it shrinks.
void fpviewer_selected(t_fpviewer *x) { refreshcommands(x->owner); }

long fpviewer_containersizechange(t_fpviewer *x, double *nw, double *nh, long right, long bottom, double w, double h)
{
    return jdataview_containersizechange((object *)x, nw, nh, right, bottom, w, h);
}

// The data view is told of each patcher view that appears and, in fpviewer_freepatcherview, of
// each that goes. The two calls form a pair on the same view.
void fpviewer_newpatcherview(t_fpviewer *x, object *view) { jdataview_patchervis(x->dv, view, (object *)x); }
void fpviewer_freepatcherview(t_fpviewer *x, object *view) { jdataview_patcherinvis(x->dv, view); }
void fpviewer_paint(t_fpviewer *, object *) {}

/* ---------------------------------------------------------------- the viewer */

void read_colour(const char *id, double *out, t_jrgba def)
{
    jcolor_getcolor(gensym(id), &def, nullptr);
    out[0] = def.red;
    out[1] = def.green;
    out[2] = def.blue;
    out[3] = def.alpha;
}

// Sets up the data view once per viewer, before any rows are added. The viewer becomes the client
// first, since the message names given to the columns below are looked up on it.
void fpviewer_makedataview(t_fpviewer *x, bool showembed)
{
    t_jdataview *dv = x->dv;
    jdataview_setclient(dv, (object *)x);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    jdataview_setautosizerightcolumn(dv, 1);
    // The height is cut to a whole number: the editor's "@rowheight 22." gives 22, and 22.9 would
    // also give 22.
    jdataview_setheight(dv, (long)x->rowheight);
    jdataview_setfontname(dv, jbox_get_fontname(&x->b));
    // A box without a positive font size leaves the data view's own size in place.
    if (jbox_get_fontsize(&x->b) > 0)
        jdataview_setfontsize(dv, jbox_get_fontsize(&x->b));
    const t_jrgba sel{x->frgba2[0], x->frgba2[1], x->frgba2[2], x->frgba2[3]};
    jdataview_setselectcolor(dv, &sel);
    jdataview_setdragenabled(dv, 0);
    jdataview_setcanselectmultiple(dv, 1);
    jdataview_setcolumnheadercluemsg(dv, gensym("columnclue"));
    // Each pair holds a theme colour name and the data view attribute that is linked to it.
    const char *links[][2] = {{"inspector_selectedrow", "selectcolor"}, {"inspector_background", "rowcolor1"},
                              {"refbar_stripe2", "rowcolor2"}, {"plixwindow_posttext", "headertextcolor"},
                              {"inspector_header_background", "headerbgcolor"},
                              {"inspector_headerline", "headerlinecolor"}};
    // Without a theme that names them the header's words stay readable.
    const t_jrgba ink{0, 0, 0, 1};
    // Has to come before the links, so that a theme colour for headertextcolor can still replace
    // this black.
    jdataview_setheadertextcolor(dv, &ink);
    for (auto &l : links)
        jcolor_linkcolor((object *)dv, gensym(l[0]), gensym(l[1]));
    // The component and setvalue strings must match method names registered in
    // filepreferences_initclass. A column with a component needs a setvalue name too, because both
    // are passed to gensym under the one test. The slot column has neither, so its number cannot
    // be edited.
    const struct {
        symbol *name;
        const char *label;
        long width, minw, maxw;
        bool numeric, hideable;
        const char *component, *setvalue;
    } cols[] = {
        {col_slot(), "#", 35, 20, 100, true, false, nullptr, nullptr},
        {col_name(), "Name", 120, 35, 250, false, true, "name_rowcomponent", "name_setvalue"},
        {col_path(), "Path", 350, 35, 1000, false, false, "path_rowcomponent", "path_setvalue"},
        {col_recursive(), "Subfolders", 60, 20, 100, true, false, "recursive_rowcomponent", "recursive_setvalue"},
        {col_embed(), "Embedded", 60, 20, 100, true, false, "includeincollective_rowcomponent",
         "includeincollective_setvalue"},
    };
    for (auto &k : cols) {
        // Without showembed the Embedded column is not created at all, rather than hidden, so the
        // user cannot bring it back.
        if (k.name == col_embed() && !showembed)
            continue;
        t_jcolumn *c = jdataview_addcolumn(dv, k.name, nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, gensym_tr(k.label));
        jcolumn_setwidth(c, k.width);
        jcolumn_setminwidth(c, k.minw);
        jcolumn_setmaxwidth(c, k.maxw);
        jcolumn_setnumeric(c, k.numeric ? 1 : 0);
        jcolumn_sethideable(c, k.hideable ? 1 : 0);
        if (k.name == col_slot())
            jcolumn_setcellcluemsg(c, gensym("cellclue"));
        if (k.component) {
            jcolumn_setrowcomponentmsg(c, gensym(k.component));
            jcolumn_setvaluemsg(c, gensym(k.setvalue), nullptr, nullptr);
        }
    }
}

void *fpviewer_new(symbol *, long argc, atom *argv)
{
    // The first argument is skipped and the box's dictionary is looked for in the rest. Without
    // one the box cannot be made, and null is returned before anything is allocated.
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (!d)
        return nullptr;
    auto *x = (t_fpviewer *)object_alloc(s_viewerclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // This height and the theme colours are defaults. They must be set before
    // attr_dictionary_process, which overwrites those the dictionary names; the editor's box thus
    // ends up with 22 and not 14.
    x->rowheight = 14;
    read_colour("inspector_background", x->brgba, {1, 1, 1, 1});
    read_colour("refbar_stripe2", x->frgba, {0.96, 0.96, 0.96, 1});
    read_colour("inspector_selectedrow", x->frgba2, {0.65, 0.67, 0.75, 1});
    read_colour("plixwindow_posttext", x->textcolor, {0, 0, 0, 1});
    attr_dictionary_process(x, d);
    x->dv = jdataview_new();
    if (!x->dv) {
        jbox_free(&x->b);
        return nullptr;
    }
    s_lastviewer = x;
    jbox_ready(&x->b);
    return x;
}

void fpviewer_free(t_fpviewer *x)
{
    if (s_lastviewer == x)
        s_lastviewer = nullptr;
    // The editor's pointer is cleared and the attachment undone before anything is torn down, so
    // the editor cannot reach a data view that is about to go.
    if (t_filepreferences *e = x->owner) {
        object_detach_byptr(e, x);
        e->viewer = nullptr;
    }
    // The views let go of the data view before it is freed, and the box itself goes last.
    jdatatest_releaseviews(x->dv);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
    jbox_free(&x->b);
}

/* ---------------------------------------------------------------- the editor */

void editor_makepatcher(t_filepreferences *x)
{
    const double rect[4] = {200, 100, 585, 380};
    const char *title = x->title ? x->title->s_name : str_tr("File Preferences");
    // A title with a space must be quoted, otherwise File Preferences would be parsed as two
    // values. The std::string keeps its own copy until the dictionary text is built.
    const std::string quoted = std::strchr(title, ' ') ? std::string(quotestring(title)) : std::string(title);
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid filepreferenceswindow",
                                         rect[0], rect[1], rect[2], rect[3], quoted.c_str(), 1.0, 1.0, 1.0, 1.0);
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary is needed for construction only and is released here whether or not a patcher
    // came back.
    object_free(d);
    if (!p)
        return;
    object_attr_setlong(p, csym_locked, 1);
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    x->window = p;
    fp_attach((object *)x, (object *)p);
    // Starts with the requested size of 585 by 380 and is then overwritten with the patcher's
    // actual rectangle, whose width and height become the box's size.
    t_rect r{0, 0, rect[2], rect[3]};
    jpatcher_get_rect(p, &r);
    symbol *font = preferences_getsystemfontname();
    const char *fontname = font && font->s_name[0] ? font->s_name : "Arial";
    auto *box = (t_fpviewer *)newobject_sprintf((object *)p,
                                                "@plixclass fpviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s "
                                                "\t\t@fontsize 14. @rowheight 22.",
                                                0.0, 0.0, r.width, r.height, quotestring(fontname));
    // The class is checked before the cast is relied on: a box of another class would not have the
    // t_fpviewer fields written below.
    if (!box || object_class((object *)box) != s_viewerclass) {
        object_error((object *)x, "could not make fpviewer");
        return;
    }
    // The owner is set before the data view is configured, so a callback made during the setup
    // already finds the right slots.
    box->owner = x;
    fpviewer_makedataview(box, x->showincludeincollective != 0);
    x->viewer = box;
    fp_attach((object *)x, (object *)box);
}

void *editor_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_filepreferences *)object_alloc(s_editorclass);
    if (!x)
        return nullptr;
    // The translated default goes in before the arguments are processed, so a title given by the
    // caller replaces it.
    x->title = gensym_tr("File Preferences");
    attr_args_process(x, (short)argc, argv);
    return x;
}

// Links are cut before the window is freed. Detaching and clearing x->window first keeps the free
// message from coming back to editor_notify, and clearing the viewer's owner keeps fpviewer_free
// from writing into an editor that is being destroyed.
void editor_free(t_filepreferences *x)
{
    if (x->viewer) {
        object_detach_byptr(x, x->viewer);
        x->viewer->owner = nullptr;
        x->viewer = nullptr;
    }
    if (t_jpatcher *w = x->window) {
        object_detach_byptr(x, w);
        x->window = nullptr;
        object_free(w);
    }
}

// Handles the window or the viewer being freed from outside. For the window, "wclose" is sent
// while x->window is still set, then both pointers are dropped and the viewer loses its owner, so
// the next show builds a new window. A freed viewer clears only its own pointer.
void *editor_notify(t_filepreferences *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != csym_free || !sender)
        return nullptr;
    if (sender == (void *)x->window) {
        object_notify(x, gensym("wclose"), nullptr);
        object_detach_byptr(x, x->window);
        x->window = nullptr;
        if (x->viewer)
            x->viewer->owner = nullptr;
        x->viewer = nullptr;
    } else if (sender == (void *)x->viewer) {
        x->viewer = nullptr;
    }
    return nullptr;
}

// A null result can mean either an unknown command or a disabled one. *answered tells them apart:
// it becomes 1 only when the command exists on this editor.
void *editor_updatecommand(t_filepreferences *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

void editor_refreshcommands(t_filepreferences *x) { refreshcommands(x); }

t_plixerr fp_command_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// Copies the selection into slot numbers. The array from the data view ends with a null entry and
// is freed here; a null array counts as an empty selection.
std::vector<long> selected_slots(t_filepreferences *x)
{
    std::vector<long> out;
    if (!x->viewer)
        return out;
    void **rows = jdataview_getselectedrows(x->viewer->dv);
    for (long i = 0; rows && rows[i]; i++)
        out.push_back(slotof(rows[i]));
    if (rows)
        sysmem_freeptr(rows);
    return out;
}

// Adds a slot after the last one, so 3 existing slots give number 4. It starts with sub-folders on
// and no path or name, for the user to fill in the new row.
t_plixerr cmd_addpath(t_filepreferences *x, symbol *, long, atom *, atom *rv)
{
    long slot = pathslot_getprefsize(x->owner) + 1;
    // The user slots start after the system's own.
    if (!x->owner && slot < PATHSLOT_FIRSTUSERSLOT)
        slot = PATHSLOT_FIRSTUSERSLOT;
    pathslot_addslot(x->owner, slot, nullptr, PATHSLOT_RECURSIVE, nullptr, 0);
    filepreferences_updatepaths((object *)x);
    return fp_command_done(rv);
}

long en_addpath(t_filepreferences *, symbol *) { return 1; }

void remove_slot(t_filepreferences *x, long slot)
{
    if (pathslot_isreadonly(x->owner, slot))
        return;
    if (x->owner) {
        pathslot_removeslot(x->owner, slot);
        filepreferences_updatepaths((object *)x);
        return;
    }
    symbol *path = none();
    pathslot_getpath(nullptr, slot, &path);
    if (path && path != none())
        path_removenamed(path->s_name);
    t_jdataview *dv = x->viewer ? x->viewer->dv : nullptr;
    // For the user's slots only the last row can go. With 7 slots, removing 7 deletes its row,
    // while removing 5 blanks its path and keeps its name, flags and row, so slots 6 and 7 keep
    // their numbers.
    if (slot == pathslot_getprefsize(nullptr)) {
        path_setprefstring(1, slot, none(), 0, none());
        if (dv)
            jdataview_deleterow(dv, rowof(slot));
    } else {
        symbol *name = none();
        long flags = 0;
        pathslot_getname(nullptr, slot, &name);
        pathslot_getflags(nullptr, slot, &flags);
        path_setprefstring(1, slot, none(), flags, name);
        if (dv)
            jdataview_redrawrow(dv, rowof(slot));
    }
}

t_plixerr cmd_removepath(t_filepreferences *x, symbol *, long, atom *, atom *rv)
{
    for (long slot : selected_slots(x))
        remove_slot(x, slot);
    return fp_command_done(rv);
}

// The first selected slot alone decides the state. Read-only slots later in the selection are
// passed over by remove_slot.
long en_removepath(t_filepreferences *x, symbol *)
{
    const std::vector<long> s = selected_slots(x);
    return !s.empty() && !pathslot_isreadonly(x->owner, s.front());
}

// Opens the slot list as text in a new "jed" object, which is left open for the user. The handle
// belongs to this function and is freed on both branches; having no handle still counts as the
// command being done.
t_plixerr cmd_listpaths(t_filepreferences *x, symbol *, long, atom *, atom *rv)
{
    t_handle h = pathslot_listpaths(x->owner);
    if (!h)
        return fp_command_done(rv);
    if (object *jed = (object *)object_new_typed(csym_nobox, gensym("jed"), 0, nullptr)) {
        object_method(jed, gensym("settext"), *h, gensym("utf-8"));
        object_attr_setsym(jed, gensym("title"), gensym_tr("Path List"));
    } else {
        object_error((object *)x, "listpaths: the text window is not available yet");
    }
    sysmem_freehandle(h);
    return fp_command_done(rv);
}

long en_listpaths(t_filepreferences *x, symbol *) { return pathslot_getprefsize(x->owner) != 0; }

t_plixerr cmd_revealinfinder(t_filepreferences *x, symbol *, long, atom *, atom *rv)
{
    for (long slot : selected_slots(x)) {
        // Reset for each slot, so a failed lookup skips that slot instead of revealing the
        // previous one again.
        symbol *path = none();
        pathslot_getpath(x->owner, slot, &path);
        short folder = 0;
        char file[MAX_PATH_CHARS] = "";
        if (!path || path == none() || !*path->s_name || path_frompathname(path->s_name, &folder, file) != 0)
            continue;
        if (object *ws = (object *)object_new_typed(csym_nobox, gensym("workspace"), 0, nullptr)) {
            // The folder number is widened to pointer size because it travels as an untyped
            // message argument. Unlike the text window above, the workspace object is needed for
            // this one call and is freed at once.
            object_method(ws, csym_revealinfinder, (void *)(t_ptr_int)folder, file);
            object_free(ws);
        }
    }
    return fp_command_done(rv);
}

long en_revealinfinder(t_filepreferences *x, symbol *) { return !selected_slots(x).empty(); }

} // namespace

PLIX_EXTERN_C_BEGIN

void filepreferences_initclass(void)
{
    assert(systhread_ismainthread());
    // s_editorclass is set at the very end, so it being non-null means that both classes are
    // registered and a second call has nothing to do.
    if (s_editorclass)
        return;
    // The viewer class goes into the box namespace under the name that editor_makepatcher writes
    // in its box text. Renaming one without the other would leave the window without its list.
    plixclass *v = class_new("fpviewer", PLIX_METHOD(fpviewer_new), PLIX_METHOD(fpviewer_free),
                             (long)sizeof(t_fpviewer), nullptr, A_GIMME, 0);
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    // The data view and the patcher find these handlers by name. The rowcomponent and setvalue
    // names must match the column table in fpviewer_makedataview.
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"getcelltext", PLIX_METHOD(fpviewer_getcelltext)},
        {"getcellvalue", PLIX_METHOD(fpviewer_getcellvalue)},
        {"getcellfiletypes", PLIX_METHOD(fpviewer_getcellfiletypes)},
        {"columnclue", PLIX_METHOD(fpviewer_clue)},
        {"cellclue", PLIX_METHOD(fpviewer_clue)},
        {"textcolor", PLIX_METHOD(fpviewer_textcolor)},
        {"name_rowcomponent", PLIX_METHOD(fpviewer_name_rowcomponent)},
        {"path_rowcomponent", PLIX_METHOD(fpviewer_path_rowcomponent)},
        {"recursive_rowcomponent", PLIX_METHOD(fpviewer_check_rowcomponent)},
        {"includeincollective_rowcomponent", PLIX_METHOD(fpviewer_check_rowcomponent)},
        {"name_setvalue", PLIX_METHOD(fpviewer_name_setvalue)},
        {"path_setvalue", PLIX_METHOD(fpviewer_path_setvalue)},
        {"recursive_setvalue", PLIX_METHOD(fpviewer_recursive_setvalue)},
        {"includeincollective_setvalue", PLIX_METHOD(fpviewer_embed_setvalue)},
        {"doubleclick", PLIX_METHOD(fpviewer_doubleclick)},
        {"selected", PLIX_METHOD(fpviewer_selected)},
        {"unselected", PLIX_METHOD(fpviewer_selected)},
        {"newpatcherview", PLIX_METHOD(fpviewer_newpatcherview)},
        {"freepatcherview", PLIX_METHOD(fpviewer_freepatcherview)},
        {"containersizechange", PLIX_METHOD(fpviewer_containersizechange)},
        {"paint", PLIX_METHOD(fpviewer_paint)},
    };
    for (const auto &m : methods)
        class_addmethod(v, m.fn, m.name, A_CANT, 0);
    const struct {
        const char *name;
        long offset;
    } colours[] = {{"brgba", (long)offsetof(t_fpviewer, brgba)},
                   {"frgba", (long)offsetof(t_fpviewer, frgba)},
                   {"frgba2", (long)offsetof(t_fpviewer, frgba2)}};
    for (const auto &k : colours) {
        object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                          k.offset);
        // Once class_addattr succeeds the class owns the attribute; if it fails, the object is
        // still ours and is freed. The "paint" setting marks the colour as one whose change
        // repaints the box.
        if (a && class_addattr(v, a) == PLIX_ERR_NONE)
            class_attr_addattr_parse(v, k.name, "paint", csym_long, 0, "1");
        else if (a)
            object_free(a);
    }
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr, (long)offsetof(t_fpviewer, rowheight)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    class_register(csym_box, v);
    s_viewerclass = v;

    plixclass *c = class_new("filepreferences", PLIX_METHOD(editor_new), PLIX_METHOD(editor_free),
                             (long)sizeof(t_filepreferences), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(editor_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(editor_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(editor_refreshcommands), "refreshcommands", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(filepreferences_doshow), "doshow", A_CANT, 0);
    if (object *a = attr_offset_new("owner", csym_object, 512, nullptr, nullptr, (long)offsetof(t_filepreferences, owner)))
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    if (object *a = attr_offset_new("title", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_filepreferences, title)))
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    if (object *a = attr_offset_new("showincludeincollective", csym_char, 512, nullptr, nullptr,
                                    (long)offsetof(t_filepreferences, showincludeincollective)))
        if (class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    // Each command pairs an action with a function that says whether it is enabled.
    // editor_updatecommand looks them up by these names.
    class_addcommand(c, PLIX_METHOD(cmd_addpath), PLIX_METHOD(en_addpath), nullptr, "addpath");
    class_addcommand(c, PLIX_METHOD(cmd_removepath), PLIX_METHOD(en_removepath), nullptr, "removepath");
    class_addcommand(c, PLIX_METHOD(cmd_listpaths), PLIX_METHOD(en_listpaths), nullptr, "listpaths");
    class_addcommand(c, PLIX_METHOD(cmd_revealinfinder), PLIX_METHOD(en_revealinfinder), nullptr, "revealinfinder");
    class_register(csym_nobox, c);
    s_editorclass = c;
}

// Matches the number of rows to the number of slots by working at the end of the list, so rows 1
// to n stay numbered without gaps. Does nothing without a viewer, for example after the window was
// closed.
void filepreferences_updatepaths(object *editor)
{
    auto *x = (t_filepreferences *)editor;
    if (!x || !x->viewer)
        return;
    t_jdataview *dv = x->viewer->dv;
    const long n = pathslot_getprefsize(x->owner);
    long r = (long)jdataview_getnumrows(dv);
    // With equal counts an edit may have changed the contents, so all rows are redrawn.
    if (r == n) {
        for (long s = 1; s <= n; s++)
            jdataview_redrawrow(dv, rowof(s));
    }
    // The count goes up before the row is added because ids start at 1: with 3 rows and 5 slots,
    // rows 4 and 5 are added.
    while (r < n) {
        ++r;
        jdataview_addrow(dv, rowof(r));
        if (pathslot_isreadonly(x->owner, r))
            jdataview_enablerow(dv, rowof(r), 0);
        if (x->owner) {
            // If the lookup fails this value remains, EMBED is not set and the Subfolders cell
            // stays enabled.
            long flags = PATHSLOT_RECURSIVE;
            pathslot_getflags(x->owner, r, &flags);
            jdataview_enablecell(dv, col_recursive(), rowof(r), (flags & PATHSLOT_EMBED) ? 0 : 1);
        }
        jdataview_showrow(dv, rowof(r));
    }
    // Rows go from the end: with 5 rows and 3 slots, row 5 is deleted and then row 4.
    while (r > n) {
        jdataview_deleterow(dv, rowof(r));
        --r;
    }
    assert(jdataview_getnumrows(dv) == n);
}

// The order matters: the window must exist before it is shown, and the view is asked for after
// showing. The view then gets the editor as owner so that its commands reach it. Rows come next
// and the command states last, since those depend on slots and selection.
void filepreferences_doshow(object *editor)
{
    assert(systhread_ismainthread());
    auto *x = (t_filepreferences *)editor;
    if (!x)
        return;
    if (!x->window)
        editor_makepatcher(x);
    if (!x->window)
        return;
    object_method(x->window, csym_vis);
    if (object *view = jpatcher_get_firstview(x->window)) {
        object_attr_setobj(view, csym_owner, (object *)x);
        // The toolbar was built before the view had its owner, whose commands it shows.
        if (zgetfn(view, gensym("refreshtoolbars")))
            object_method(view, gensym("refreshtoolbars"));
    }
    filepreferences_updatepaths(editor);
    refreshcommands(x);
}

void filepreferences_update(void) {}

t_jpatcher *filepreferences_getwindow(object *editor)
{
    return editor ? ((t_filepreferences *)editor)->window : nullptr;
}

// The pointer lasts only as long as the viewer, so fetch it again after the window may have
// closed.
t_jdataview *filepreferences_getdataview(object *editor)
{
    auto *x = (t_filepreferences *)editor;
    return x && x->viewer ? x->viewer->dv : nullptr;
}

PLIX_EXTERN_C_END
