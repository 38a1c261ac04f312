/*
** The Watchpoint List window (tapwindow.h): its controller, its "tapviewer" box over a data view and the
** "tapdisplay" rows. A row is the data view's row id and listens to its watchpoint: "free" takes it out,
** "attr_modified" of "lastmessage" or "flags" redraws it. Removal from the badge menu is deferred to the
** system queue, since the data view is still using the row while its menu closes.
*/
#include "console/debugger/tapwindow.h"
#include "console/windowpatcher.h"

#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "console/debugger/msgstack.h"
#include "console/debugger/wiretap.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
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
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

// The file's own names stay apart from those of the sources batched with it.
namespace tapwindow_impl {
namespace {

// The controller owns patcher and widths and frees both in controller_free. The viewer is a box
// inside the patcher, so the controller only listens to it and never frees it.
typedef struct _tapcontroller {
    object ob;
    object *viewer;
    t_jpatcher *patcher;
    t_dictionary *widths; /* owned: the saved column widths */
} t_tapcontroller;

// j_box comes first so that the same pointer serves as viewer, box and object. dv and rows are
// null until tapviewer_new has made them, and tapviewer_free may run before that, so the methods
// test them before use.
typedef struct _tapviewer {
    t_jbox j_box;
    t_jrgba brgba;
    t_jrgba frgba;
    t_jrgba frgba2;
    t_jdataview *dv;
    t_linklist *rows; /* the rows, freed by the viewer */
    double rowheight;
} t_tapviewer;

// The address of a row is its id in the data view, so a row must leave the view before its memory
// goes.
typedef struct _tapdisplay {
    object ob;
    t_wiretap *wiretap; /* attached to; null once it announced its free */
    // Not owned. tapviewer_free sets it to null before it frees the row, so a late notification
    // cannot reach a viewer that is being taken apart.
    t_tapviewer *viewer;
    symbol *patchertitle;
} t_tapdisplay;

plixclass *s_controller_class = nullptr;
plixclass *s_viewer_class = nullptr;
plixclass *s_display_class = nullptr;
// Set only once tapcontroller_new has returned, so tapcontroller_get still answers null while the
// window is being built; controller_free clears it.
t_tapcontroller *s_tapcontroller_instance = nullptr;
// The viewer made last, which stands in wherever a function here is given a null viewer and passes
// it to viewer_of.
t_tapviewer *s_tapviewer_instance = nullptr;
// The place for the next window. It is refreshed from the open view when the window closes or the
// application quits, and is written and read by the tapwindow_rect preference.
double s_tapcontroller_defrect[4] = {300, 100, 380, 400};

const char *const k_widthsfile = "tapwindow.plixpref";
// The position in this table is the menu position of the action, and k_actionnames must keep the
// same order: index 3 is watch with break here and "break/watch" there.
const long k_actionflags[TAPVIEWER_ACTIONS] = {0, WIRETAP_WATCH, WIRETAP_BREAK, WIRETAP_WATCH | WIRETAP_BREAK,
                                               WIRETAP_WATCH | WIRETAP_POST};
const char *const k_actionnames[TAPVIEWER_ACTIONS] = {"none", "watch", "break", "break/watch", "print"};

symbol *sym(const char *s)
{
    return gensym(s);
}

// A relaxed load is enough, since the answer only picks a shade for painting and no other memory
// is read on the strength of it.
bool tracing()
{
    return __atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) != 0;
}

// Components run from 0 to 255 and come out as 0 to 1 with full opacity: 221 becomes about 0.867.
// The divisor is a double, so nothing is lost to integer division.
t_jrgba rgb255(int r, int g, int b)
{
    return t_jrgba{r / 255.0, g / 255.0, b / 255.0, 1.0};
}

// A null id passes through, so callers still test the result. The class check is an assertion and
// vanishes in builds with NDEBUG.
t_tapdisplay *row_of(void *rowid)
{
    auto *r = static_cast<t_tapdisplay *>(rowid);
    assert(!r || object_class(&r->ob) == s_display_class);
    return r;
}

// Null for a cord outside a patcher, or in a patcher without a controller; set_cordinfo then sets
// the attribute directly, without an undo step.
t_jpatchercontroller *controller_of_cord(t_jpatchline *cord)
{
    return cord && cord->l_patcher ? reinterpret_cast<t_jpatchercontroller *>(cord->l_patcher->p_controller)
                                   : nullptr;
}

/* Sets the cord's "wiretap_info" as one undoable step named name, or directly without an editing controller. */
void set_cordinfo(t_jpatchline *cord, const char *name, t_atom_long id, t_atom_long flags)
{
    if (!cord)
        return;
    // The pair is watchpoint id, then flags. tapdisplay_remove passes 0 and 0 to ask for the
    // watchpoint to be taken away.
    atom info[2];
    atom_setlong(info, id);
    atom_setlong(info + 1, flags);
    t_jpatchercontroller *c = controller_of_cord(cord);
    if (!c) {
        object_attr_setvalueof(reinterpret_cast<object *>(cord), sym("wiretap_info"), 2, info);
        return;
    }
    atom target;
    atom_setobj(&target, reinterpret_cast<object *>(cord));
    // Begin and end must stay paired around the change: they make it one step under the translated
    // name.
    jpatchercontroller_begintransaction(c, str_tr(name));
    jpatchercontroller_setattr(c, 1, &target, sym("wiretap_info"), -1, 2, info);
    jpatchercontroller_endtransaction(c);
}

/* ---- rows ---- */

void tapdisplay_free(t_tapdisplay *x)
{
    // The pointer is still set only if the watchpoint has not announced its free, so a row never
    // detaches from a watchpoint that is already going.
    if (x->wiretap)
        object_detach_byptr(x, x->wiretap);
    x->wiretap = nullptr;
}

/* The viewer's invariant: its data view shows exactly the rows of its list. */
void check_rows(t_tapviewer *v)
{
    // Call this only after both the view and the list have been changed; between the two steps the
    // counts differ by one. The cast below keeps v used when the assertion is compiled out.
    assert(!v->dv || !v->rows || jdataview_getnumrows(v->dv) == linklist_getsize(v->rows));
    (void)v;
}

// Takes a row out after its watchpoint has gone. The view and the list both hold the row's
// address, so both let go of it before it is freed; chucking removes it from the list without
// freeing it. The caller must not touch the row afterwards.
void tapviewer_notify_freed(t_tapviewer *v, t_tapdisplay *row)
{
    if (v->dv)
        jdataview_deleterow(v->dv, row);
    if (v->rows)
        linklist_chuckobject(v->rows, row);
    object_free(row);
    check_rows(v);
}

void *tapdisplay_notify(t_tapdisplay *x, symbol *, symbol *msg, void *sender, void *data)
{
    // Messages from anything but the row's own watchpoint are ignored, as are those that arrive
    // after it was forgotten.
    if (!x->wiretap || sender != x->wiretap)
        return nullptr;
    if (msg == csym_free) {
        // The watchpoint goes: it drops its listeners itself.
        x->wiretap = nullptr;
        // This call frees x itself, so nothing of x may be read after it. A row without a viewer
        // stays, because whoever cleared the viewer frees the row.
        if (x->viewer)
            tapviewer_notify_freed(x->viewer, x);
        return nullptr;
    }
    if (msg == csym_attr_modified && data) {
        // For a changed attribute, data is the attribute object. Only the two attributes that
        // alter what the row shows cause a redraw.
        symbol *name = attr_getname(static_cast<t_attr *>(data));
        if ((name == sym("lastmessage") || name == sym("flags")) && x->viewer && x->viewer->dv)
            jdataview_redrawrow(x->viewer->dv, x);
    }
    return nullptr;
}

// Makes a row that listens to w but is not yet in any list or view; tapviewer_addwiretap puts it
// in both. Returns null if there is no memory for it.
t_tapdisplay *tapdisplay_new(t_tapviewer *viewer, t_wiretap *w)
{
    auto *x = static_cast<t_tapdisplay *>(object_alloc(s_display_class));
    if (!x)
        return nullptr;
    x->viewer = viewer;
    x->wiretap = w;
    // A patcher without a title of its own goes by its name, as its window does.
    auto *p = w ? reinterpret_cast<t_jpatcher *>(w->patcher) : nullptr;
    symbol *title = p ? jpatcher_get_title(p) : nullptr;
    if (p && (!title || !title->s_name[0]))
        title = jpatcher_get_name(p);
    // The title is stored when the row is made and not asked for again, so a later change of title
    // does not alter the "patchername" cell.
    x->patchertitle = title ? title : csym_emptyname;
    object_register(csym_nobox, symbol_unique(), x);
    // If the attachment fails the row forgets the watchpoint, so tapdisplay_free will not detach
    // from something it never joined. Such a row shows empty cells and offers no menu.
    if (w && object_attach_byptr(x, w) != PLIX_ERR_NONE)
        x->wiretap = nullptr;
    return x;
}

/* ---- the viewer box ---- */

t_tapviewer *viewer_of(object *viewer)
{
    // Null means the viewer made last, which may itself be null. An object of another class gives
    // null instead of a wrong cast, so callers test the result in either case.
    if (!viewer)
        return s_tapviewer_instance;
    return object_class(viewer) == s_viewer_class ? reinterpret_cast<t_tapviewer *>(viewer) : nullptr;
}

// Answers the data view's request for the text of one cell. Each column fills out, which is then
// cut to fit; "history" writes straight into the caller's buffer.
void tapviewer_getcelltext(t_tapviewer *, symbol *col, void *rowid, char *text, long maxlen)
{
    t_tapdisplay *r = row_of(rowid);
    if (!r || !text || maxlen <= 0)
        return;
    // The buffer is ended first, so a forgotten watchpoint or an unknown column leaves a valid
    // empty string.
    text[0] = 0;
    t_wiretap *w = r->wiretap;
    if (!w)
        return;
    std::string out;
    if (col == sym("classname")) {
        out = w->senderclass ? w->senderclass->s_name : "";
    } else if (col == sym("patchername")) {
        out = r->patchertitle ? r->patchertitle->s_name : "";
    } else if (col == sym("value")) {
        long size = 0;
        char *t = nullptr;
        // atom_gettext allocates the text. It is copied into out and then freed below whether or
        // not the call succeeded.
        if (w->lastcount > 0 && atom_gettext((long)w->lastcount, w->lastatoms, &size, &t, 0) == PLIX_ERR_NONE && t)
            out = t;
        sysmem_freeptr(t);
    } else if (col == sym("count")) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld", (long)w->count);
        out = buf;
    } else if (col == sym("history")) {
        // At most 256 characters are asked for, however large the buffer, and never more than the
        // buffer holds.
        history_textrecent(w->history, 0, std::min<long>(maxlen, 256), text);
        return;
    } else {
        return;
    }
    // Cut to the caller's size, never written past.
    const size_t n = std::min(out.size(), (size_t)maxlen - 1);
    // One byte is kept for the terminator: with maxlen 8 and a text of 10 characters, n is 7,
    // seven bytes are copied and text[7] gets the zero.
    std::memcpy(text, out.data(), n);
    text[n] = 0;
}

// On entry argc holds the room in argv, on return the number of atoms written. Only the "action"
// column has a value, the index of its current menu item; the others show text alone.
void tapviewer_getcellvalue(t_tapviewer *, symbol *col, void *rowid, long *argc, atom *argv)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    t_tapdisplay *r = row_of(rowid);
    if (!r || !r->wiretap || !argc || !argv || cap <= 0 || col != sym("action"))
        return;
    const long index = tapviewer_actionindex(r->wiretap->flags);
    // Flags that match no entry of k_actionflags give no value, so the cell reports nothing rather
    // than a wrong action.
    if (index < 0)
        return;
    atom_setlong(argv, index);
    *argc = 1;
}

// Fills argv with the item names and hands the caller a newly allocated array with one enabled
// byte per item. If that allocation fails, enabled stays null but the items are still given.
void put_menu(long cap, long *argc, atom *argv, char **enabled, const char *const *items, const char *flags,
              long n)
{
    // A menu longer than the caller's room is cut at the end, so the positions of the remaining
    // items stay right: with room for 4 of 7 items, items 0 to 3 are given.
    n = std::min(n, cap);
    // A lone "-" is passed on as it is and not looked up for translation.
    for (long i = 0; i < n; i++)
        atom_setsym(argv + i, std::strcmp(items[i], "-") ? gensym_tr(items[i]) : sym("-"));
    *argc = n;
    if (enabled) {
        *enabled = static_cast<char *>(sysmem_newptrclear(std::max<long>(n, 1)));
        if (*enabled)
            for (long i = 0; i < n; i++)
                (*enabled)[i] = flags[i];
    }
}

// Builds the menu of a cell in the "number" or "action" column. The position of the chosen item
// comes back through number_setvalue or action_setvalue.
void tapviewer_getcellmenu(t_tapviewer *, symbol *col, void *rowid, long *argc, atom *argv, char **enabled,
                           long *current)
{
    const long cap = argc ? *argc : 0;
    // All results are emptied before the first test, so every early return leaves an empty menu
    // with no current item.
    if (argc)
        *argc = 0;
    if (current)
        *current = -1;
    if (enabled)
        *enabled = nullptr;
    t_tapdisplay *r = row_of(rowid);
    if (!r || !r->wiretap || !argc || !argv || cap <= 0)
        return;
    t_wiretap *w = r->wiretap;
    if (col == sym("number")) {
        // While the trace loop is running, "Remove Watchpoint" is greyed.
        const bool held = g_msg_debug_intraceloop != 0;
        const bool full = w->history && w->history->count > 0;
        // The order is fixed by the switch in tapviewer_number_setvalue: "Remove Watchpoint" is
        // case 0 and "Open History in Text Window" is case 6. Position 3 is the separator and has
        // no case there. An item moved here must be moved there as well.
        const char *items[7] = {"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                w->historyon ? "Disable History" : "Enable History", "Clear History",
                                "Open History in Text Window"};
        // One byte for each item above, in the same order. Clearing and opening the history are
        // offered only when it holds at least one entry.
        const char flags[7] = {(char)!held, 1, 1, 0, 1, (char)full, (char)full};
        put_menu(cap, argc, argv, enabled, items, flags, 7);
    } else if (col == sym("action")) {
        const char flags[TAPVIEWER_ACTIONS] = {1, 1, 1, 1, 1};
        put_menu(cap, argc, argv, enabled, k_actionnames, flags, TAPVIEWER_ACTIONS);
        // This is -1 when the flags match no listed action, so no item is marked.
        if (current)
            *current = tapviewer_actionindex(w->flags);
    }
}

// Found by name: tapviewer_makedataview gives the column this message and tapcontroller_initclass
// binds it, so the name must agree in both places.
void tapviewer_number_rowcomponent(t_tapviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    if (kind)
        *kind = 5;
    if (options)
        *options = 13;
}

void tapviewer_action_rowcomponent(t_tapviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    if (kind)
        *kind = 5;
    if (options)
        *options = 9;
}

// Runs from the system queue, when the badge menu no longer uses the row. It only asks the cord to
// drop the watchpoint; the row goes when the watchpoint announces its free.
void deferred_remove(t_tapdisplay *x, symbol *, short, atom *)
{
    tapdisplay_remove(&x->ob);
}

// The first atom is the position of the chosen item in the badge menu built by
// tapviewer_getcellmenu.
void tapviewer_number_setvalue(t_tapviewer *v, symbol *, void *rowid, long argc, atom *argv)
{
    t_tapdisplay *r = row_of(rowid);
    if (!r || !r->wiretap || argc < 1 || !argv)
        return;
    t_wiretap *w = r->wiretap;
    switch (atom_getlong(argv)) {
    case 0:
        // Tested again here, since tracing may have begun after the menu was built. The row itself
        // is the target of the deferred call.
        if (g_msg_debug_intraceloop == 0)
            defer_sys_low(r, PLIX_METHOD(deferred_remove), nullptr, 0, nullptr);
        break;
    case 1:
        if (w->patcher)
            object_method(w->patcher, csym_vis);
        break;
    case 2:
        // Only the count cell depends on this number, so that cell alone is redrawn.
        w->count = 0;
        if (v->dv)
            jdataview_redrawcell(v->dv, sym("count"), r);
        break;
    case 4:
        // Switches the recording only. Entries already held stay, and the menu reads the new state
        // for its label the next time it is built.
        w->historyon = w->historyon ? 0 : 1;
        break;
    case 5:
        // Emptying resets the two numbers and keeps the history object for further use. The whole
        // row is redrawn.
        if (w->history) {
            w->history->count = 0;
            w->history->start = 0;
        }
        if (v->dv)
            jdataview_redrawrow(v->dv, r);
        break;
    case 6:
        history_open(w->history, w->senderclass);
        break;
    default:
        break;
    }
}

// Turns the chosen menu position into flags and gives them to the cord, not to the watchpoint, so
// the change goes through the patcher's undo.
void tapviewer_action_setvalue(t_tapviewer *v, symbol *, void *rowid, long argc, atom *argv)
{
    t_tapdisplay *r = row_of(rowid);
    if (!r || !r->wiretap || argc < 1 || !argv)
        return;
    const long flags = tapviewer_actionflags((long)atom_getlong(argv));
    t_wiretap *w = r->wiretap;
    // An index outside the table gives -1 and is ignored. Choosing the current action makes no
    // edit, so it leaves no empty undo step.
    if (flags >= 0 && flags != (long)w->flags)
        set_cordinfo(w->cord, "Modify Watchpoint", w->id, flags);
    // The cord's edit may have replaced nothing but the flags: the row reads them again in any case.
    if (v->dv)
        jdataview_redrawrow(v->dv, r);
}

// Paints the badge: a disc in the colour of the action with the watchpoint's id on it.
void tapviewer_number_paint(t_tapviewer *, object *view, symbol *, void *rowid, long, long, double width,
                            double height)
{
    t_tapdisplay *r = row_of(rowid);
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g || !r || !r->wiretap)
        return;
    const long flags = r->wiretap->flags;
    t_jrgba c;
    tapviewer_badgecolor(flags, &c);
    // The disc is 16 across around the middle of the cell: in a cell 22 wide and 18 high the
    // centre is 11, 9 and the disc covers 3 to 19 across and 1 to 17 down.
    const double cx = width / 2, cy = height / 2;
    jgraphics_set_line_width(g, 3);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_ellipse(g, cx - 8, cy - 8, 16, 16);
    jgraphics_fill(g);
    // An exact comparison, not a bit test. tapviewer_badgecolor gives this pair the watch colour,
    // so a smaller disc in the break colour is laid over it; it is opaque while tracing is on and
    // paler otherwise.
    if (flags == (WIRETAP_WATCH | WIRETAP_BREAK)) {
        t_jrgba inner;
        tapviewer_badgecolor(WIRETAP_BREAK, &inner);
        inner.alpha = tracing() ? 1.0 : 0.68;
        jgraphics_set_source_jrgba(g, &inner);
        jgraphics_ellipse(g, cx - 5, cy - 5, 9, 9);
        jgraphics_fill(g);
    }
    char num[32];
    std::snprintf(num, sizeof num, "%ld", (long)r->wiretap->id);
    symbol *family = preferences_getsystemfontname();
    // A missing or empty system font name falls back to a fixed family.
    t_jfont *font = jfont_create(family && family != csym_emptyname ? family->s_name : "DejaVu Sans", 0, 0, 11.5);
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, &c);
    if (font && layout) {
        // The number is white on a coloured badge and black on the pale one that flags of 0 give.
        const t_jrgba text = flags ? t_jrgba{1, 1, 1, 1} : t_jrgba{0, 0, 0, 1};
        jtextlayout_set(layout, num, font, cx - 4, cy - 7, 20, 20, 9, 0);
        jtextlayout_settextcolor(layout, &text);
        jtextlayout_draw(layout, g);
    }
    // Font and layout are made independently, so each is released on its own, even if the other
    // could not be made and no text was drawn.
    if (layout)
        jtextlayout_destroy(layout);
    if (font)
        jfont_destroy(font);
}

void *tapviewer_getrowobject(t_tapviewer *, void *rowid)
{
    return rowid;
}

// Bound to both "selected" and "unselected": the viewer answers these messages but does nothing on
// them.
void tapviewer_nothing(t_tapviewer *) {}

// Names the clue for a column header: the group "tapwindow" and the column's own name as the
// element. The data view sends it because tapviewer_makedataview names "columnclue" as the
// message.
void tapviewer_columnclue(t_tapviewer *, symbol *col, symbol **cls, symbol **element, long *flag)
{
    if (cls)
        *cls = sym("tapwindow");
    if (element)
        *element = col;
    if (flag)
        *flag = 1;
}

// The data view is shown in each patcher view that opens on the viewer and taken out again by
// tapviewer_freepatcherview.
void tapviewer_newpatcherview(t_tapviewer *x, object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, (object *)x);
}

void tapviewer_freepatcherview(t_tapviewer *x, object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

// Keeps the top left corner and stretches the box to the container's right and bottom edges: a box
// at 10, 20 in a container of 380 by 400 becomes 370 by 380. The new size is both reported to the
// caller and set on the box.
long tapviewer_containersizechange(t_tapviewer *x, double *newwidth, double *newheight, long, long, double width,
                                   double height)
{
    t_rect r = {0, 0, 0, 0};
    jbox_get_patching_rect(&x->j_box, &r);
    const t_size size = {width - r.x, height - r.y};
    if (newwidth)
        *newwidth = size.width;
    if (newheight)
        *newheight = size.height;
    jbox_set_size(&x->j_box, &size);
    return 1;
}

void *tapviewer_notify(t_tapviewer *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

// Empty, since what is seen in the box is drawn by the data view.
void tapviewer_paint(t_tapviewer *, object *) {}

// Builds the table from the box's attributes, so it must run after the dictionary has been read
// into them. If no data view can be made, dv stays null and the viewer lives on without a table.
void tapviewer_makedataview(t_tapviewer *x)
{
    t_jdataview *dv = jdataview_new();
    x->dv = dv;
    if (!dv)
        return;
    // The client receives the cell messages, such as "getcelltext" and "number_paint", that
    // tapcontroller_initclass binds.
    jdataview_setclient(dv, (object *)x);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    // The height is cut to a whole number: 18.7 gives 18.
    jdataview_setheight(dv, (long)x->rowheight);
    symbol *font = jbox_get_fontname(&x->j_box);
    if (font && font != csym_emptyname)
        jdataview_setfontname(dv, font);
    const double size = jbox_get_fontsize(&x->j_box);
    if (size > 0)
        jdataview_setfontsize(dv, size);
    jdataview_setdragenabled(dv, 0);
    jdataview_setcolumnheadercluemsg(dv, sym("columnclue"));
    // The view's colours are linked to named colours instead of being given fixed values here.
    const struct {
        const char *attr, *colour;
    } links[] = {{"selectcolor", "inspector_selectedrow"},        {"rowcolor1", "inspector_background"},
                 {"rowcolor2", "refbar_stripe2"},                 {"headertextcolor", "plixwindow_posttext"},
                 {"headerbgcolor", "inspector_header_background"}, {"headerlinecolor", "inspector_headerline"}};
    for (const auto &l : links)
        jcolor_linkcolor((object *)dv, sym(l.colour), sym(l.attr));
    // Name, label, starting width, smallest and largest width, and whether the user may hide the
    // column. "number" has 22 for all three widths, so its width is fixed. tapviewer_restorewidths
    // relies on these bounds.
    const struct {
        const char *name, *label;
        long width, min, max;
        bool hideable;
    } cols[] = {{"number", "", 22, 22, 22, false},       {"action", "Action", 50, 40, 80, true},
                {"classname", "Sender", 75, 50, 150, true}, {"patchername", "Patcher", 75, 50, 150, true},
                {"value", "Value", 75, 50, 250, false},     {"count", "Count", 60, 30, 100, true},
                {"history", "History", 100, 30, 350, true}};
    for (const auto &k : cols) {
        t_jcolumn *c = jdataview_addcolumn(dv, sym(k.name), nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, k.label[0] ? gensym_tr(k.label) : csym_emptyname);
        jcolumn_setwidth(c, k.width);
        jcolumn_setminwidth(c, k.min);
        jcolumn_setmaxwidth(c, k.max);
        jcolumn_sethideable(c, k.hideable ? 1 : 0);
        // Only the "number" and "action" columns get messages of their own for menus and choices;
        // the rest show what tapviewer_getcelltext answers.
        if (!std::strcmp(k.name, "number")) {
            jcolumn_setrowcomponentmsg(c, sym("number_rowcomponent"));
            jcolumn_setvaluemsg(c, sym("number_setvalue"), nullptr, nullptr);
            jcolumn_setcustompaint(c, sym("number_paint"));
        } else if (!std::strcmp(k.name, "action")) {
            jcolumn_setrowcomponentmsg(c, sym("action_rowcomponent"));
            jcolumn_setvaluemsg(c, sym("action_setvalue"), nullptr, nullptr);
        }
    }
}

// Builds the viewer in a fixed order: fields, box, attributes, data view, row list, then one row
// for each existing watchpoint. Without a dictionary no viewer is made.
void *tapviewer_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d)
        return nullptr;
    auto *x = static_cast<t_tapviewer *>(object_alloc(s_viewer_class));
    if (!x)
        return nullptr;
    // These values hold until the dictionary overrides them. dv and rows must be null before
    // jbox_new, because its failure leads to object_free and so to tapviewer_free, which tests
    // both.
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    x->frgba2 = {0.65, 0.67, 0.75, 1};
    x->rowheight = 18;
    x->dv = nullptr;
    x->rows = nullptr;
    if (jbox_new(&x->j_box, 71, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    attr_dictionary_process(x, d);
    tapviewer_makedataview(x);
    x->rows = linklist_new();
    // The list only refers to its rows and does not free them; the viewer does that in
    // tapviewer_free and tapviewer_notify_freed.
    linklist_flags(x->rows, OBJ_FLAG_REF);
    // A viewer made while another is open takes its place as the one new watchpoints reach.
    s_tapviewer_instance = x;
    // Watchpoints set before the window was opened get their rows here. This needs both the data
    // view and the list in place.
    if (t_linklist *all = wiretap_list())
        for (long i = 0; i < (long)linklist_getsize(all); i++)
            tapviewer_addwiretap(static_cast<t_wiretap *>(linklist_getindex(all, i)), (object *)x);
    // Comes last, when the box can already answer messages about its contents.
    jbox_ready(&x->j_box);
    return x;
}

// Takes the viewer apart so that nothing points at a freed row: the data view is emptied first,
// then each row is freed, then the box, then the data view itself.
void tapviewer_free(t_tapviewer *x)
{
    if (x->dv)
        jdataview_clear(x->dv);
    if (x->rows) {
        // Always takes the first row, since each removal moves the others up.
        while (linklist_getsize(x->rows) > 0) {
            auto *r = static_cast<t_tapdisplay *>(linklist_getindex(x->rows, 0));
            linklist_chuckobject(x->rows, r);
            // The link to the viewer is cut before the row is freed. Freeing it also detaches it
            // from its watchpoint, which goes on living.
            r->viewer = nullptr;
            object_free(r);
        }
        object_free(x->rows);
        x->rows = nullptr;
    }
    jbox_free(&x->j_box);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
    // An older viewer that closes after a newer one was made leaves the newer one in place.
    if (s_tapviewer_instance == x)
        s_tapviewer_instance = nullptr;
}

/* ---- the controller ---- */

void controller_free(t_tapcontroller *x)
{
    // Detached before the patcher goes, since freeing the patcher frees the viewer box inside it.
    if (x->viewer)
        object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
    // The pointer is cleared and the attachment ended before the patcher is freed; otherwise its
    // "free" message would lead tapcontroller_notify to free this controller a second time. When
    // the patcher went first, the pointer is already null and this is skipped.
    if (t_jpatcher *p = x->patcher) {
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
    if (x->widths)
        object_free(x->widths);
    x->widths = nullptr;
    if (s_tapcontroller_instance == x)
        s_tapcontroller_instance = nullptr;
}

t_jpatcher *tapcontroller_makepatcher(t_tapcontroller *x, const double *r)
{
    const t_jrgba white = {1.0, 1.0, 1.0, 1.0};
    auto *p = (t_jpatcher *)console_windowpatcher_new(r, str_tr("Watchpoints"), white);
    if (!p)
        return nullptr;
    // A first attachment that fails is met by registering the patcher under a unique name and
    // attaching again.
    if (object_attach_byptr(x, p) != PLIX_ERR_NONE) {
        object_register(csym_nobox, symbol_unique(), p);
        object_attach_byptr(x, p);
    }
    return p;
}

// Makes the viewer box from a dictionary, sized to cover the whole patcher from 0, 0.
void tapcontroller_maketapviewer(t_tapcontroller *x, t_jpatcher *p)
{
    t_rect r = {0, 0, 0, 0};
    jpatcher_get_defrect(p, &r);
    const char *font = systemfontname();
    t_dictionary *box = dictionary_sprintf("@plixclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s "
                                           "\t\t@fontsize 14. @rowheight 21. @frgba .97 .97 .89 1.0 "
                                           "@brgba 1.0 1.0 1.0 1.0",
                                           0.0, 0.0, r.width, r.height, font && *font ? font : "\"\"");
    // The description has to sit under the key "box". The wrapper takes it over, so freeing the
    // wrapper frees both; only when no wrapper could be made is box freed by itself.
    t_dictionary *wrapped = box ? dictionary_new() : nullptr;
    object *made = nullptr;
    if (wrapped) {
        dictionary_appenddictionary(wrapped, csym_box, (object *)box);
        made = newobject_fromdictionary((object *)p, wrapped);
        object_free(wrapped);
    } else if (box) {
        object_free(box);
    }
    // The result is checked by class, so a box of another kind is not taken for the viewer. On
    // failure the error is posted and the window stays, with no list in it.
    if (!made || object_class(made) != s_viewer_class) {
        object_error((object *)x, "could not make tapviewer");
        x->viewer = nullptr;
        return;
    }
    x->viewer = made;
    // Attached so that tapcontroller_notify can forget the viewer when it is freed.
    object_attach_byptr_register(x, made, csym_box);
}

t_tapcontroller *tapcontroller_new()
{
    auto *x = static_cast<t_tapcontroller *>(object_alloc(s_controller_class));
    if (!x)
        return nullptr;
    x->viewer = nullptr;
    x->widths = nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    x->patcher = tapcontroller_makepatcher(x, s_tapcontroller_defrect);
    // A controller without its window is of no use, so it is freed and null is returned. A missing
    // viewer, by contrast, is tolerated.
    if (!x->patcher) {
        object_free(x);
        return nullptr;
    }
    t_dictionary *w = nullptr;
    // The dictionary is kept only if the read succeeded; one handed back along with an error is
    // freed.
    if (preferences_readdictionary(k_widthsfile, &w) == PLIX_ERR_NONE && w)
        x->widths = w;
    else if (w)
        object_free(w);
    tapcontroller_maketapviewer(x, x->patcher);
    return x;
}

// Listens for the viewer and the patcher being freed. The viewer's end is only noted, but the
// patcher's end, as when its window is closed, ends the controller too.
void *tapcontroller_notify(t_tapcontroller *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != csym_free)
        return nullptr;
    if (sender && sender == x->viewer) {
        x->viewer = nullptr;
        return nullptr;
    }
    if (sender && sender == x->patcher) {
        // The last chance to read the window's place, as its view goes with the patcher. A
        // rectangle without a positive width and height is not kept.
        if (object *view = jpatcher_get_firstview(x->patcher)) {
            double r[4] = {0, 0, 0, 0};
            if (object_attr_getdouble_array(view, csym_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0)
                std::copy(r, r + 4, s_tapcontroller_defrect);
        }
        object_detach_byptr(x, x->patcher);
        x->patcher = nullptr; // it is being freed: not freed again
        // The controller frees itself here, so x must not be used afterwards.
        object_free(x);
    }
    return nullptr;
}

// When the view is hidden, the column widths are kept in the controller for the next opening and
// written to the preference file.
void tapcontroller_patcherview_invis(t_tapcontroller *x, object *)
{
    t_tapviewer *v = viewer_of(x->viewer);
    if (!v || !v->dv)
        return;
    t_dictionary *d = nullptr;
    jdataview_savecolumnwidths(v->dv, &d);
    if (!d)
        return;
    // The old widths are given up only once new ones are in hand, so a failed save leaves them as
    // they were.
    if (x->widths)
        object_free(x->widths);
    x->widths = d;
    preferences_writedictionary(x->widths, k_widthsfile);
}

long tapcontroller_updatecommand(t_tapcontroller *, symbol *cmd, long *enabled, long *)
{
    if (enabled)
        *enabled = object_commandenabled(nullptr, cmd) ? 1 : 0;
    return 1;
}

// An open window answers with its present place, a closed one with the stored rectangle.
t_plixerr pref_getrect(void *, void *, long *ac, atom **av)
{
    double r[4];
    std::copy(s_tapcontroller_defrect, s_tapcontroller_defrect + 4, r);
    if (s_tapcontroller_instance && s_tapcontroller_instance->patcher)
        if (object *view = jpatcher_get_firstview(s_tapcontroller_instance->patcher))
            object_attr_getdouble_array(view, csym_rect, 4, r);
    return atom_answer_floats(ac, av, 4, r);
}

// Changes only the stored rectangle, which is used when the next window is made; an open window is
// not moved.
t_plixerr pref_setrect(void *, void *, long ac, atom *av)
{
    return preferences_readrect("tapwindow_rect", ac, av, s_tapcontroller_defrect);
}

void shutdown_task(void *)
{
    tapcontroller_shutdown();
}

} // namespace

PLIX_EXTERN_C_BEGIN

void tapcontroller_initclass(void)
{
    // Main thread only. The controller class is stored last, so the test below means that all
    // three classes are registered, and calling this again does nothing.
    assert(systhread_ismainthread());
    if (s_controller_class)
        return;
    // There is no constructor, because rows are made only by tapdisplay_new, which allocates and
    // fills them itself.
    plixclass *d = class_new("tapdisplay", nullptr, PLIX_METHOD(tapdisplay_free), (long)sizeof(t_tapdisplay),
                             nullptr, 0);
    class_addmethod(d, PLIX_METHOD(tapdisplay_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, d);
    s_display_class = d;

    plixclass *v = class_new("tapviewer", PLIX_METHOD(tapviewer_new), PLIX_METHOD(tapviewer_free),
                             (long)sizeof(t_tapviewer), nullptr, A_GIMME, 0);
    // Makes the constructor receive its arguments as a dictionary, which tapviewer_new requires.
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, 0x42000);
    // The names are the link between data view and viewer: those for the "number" and "action"
    // columns must match the ones set in tapviewer_makedataview. A_CANT keeps these methods from
    // being called with ordinary message arguments.
    const struct {
        method m;
        const char *name;
    } cant[] = {
        {PLIX_METHOD(tapviewer_getcelltext), "getcelltext"},
        {PLIX_METHOD(tapviewer_getcellvalue), "getcellvalue"},
        {PLIX_METHOD(tapviewer_getcellmenu), "getcellmenu"},
        {PLIX_METHOD(tapviewer_number_rowcomponent), "number_rowcomponent"},
        {PLIX_METHOD(tapviewer_action_rowcomponent), "action_rowcomponent"},
        {PLIX_METHOD(tapviewer_number_setvalue), "number_setvalue"},
        {PLIX_METHOD(tapviewer_action_setvalue), "action_setvalue"},
        {PLIX_METHOD(tapviewer_number_paint), "number_paint"},
        {PLIX_METHOD(tapviewer_getrowobject), "getrowobject"},
        {PLIX_METHOD(tapviewer_nothing), "selected"},
        {PLIX_METHOD(tapviewer_nothing), "unselected"},
        {PLIX_METHOD(tapviewer_columnclue), "columnclue"},
        {PLIX_METHOD(tapviewer_newpatcherview), "newpatcherview"},
        {PLIX_METHOD(tapviewer_freepatcherview), "freepatcherview"},
        {PLIX_METHOD(tapviewer_containersizechange), "containersizechange"},
        {PLIX_METHOD(tapviewer_notify), "notify"},
        {PLIX_METHOD(tapviewer_paint), "paint"},
    };
    for (const auto &m : cant)
        class_addmethod(v, m.m, m.name, A_CANT, 0);
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr,
                                    (long)offsetof(t_tapviewer, rowheight)))
        class_addattr(v, a);
    class_attr_addattr_parse(v, "rowheight", "default", csym_float64, 0, "18");
    const struct {
        const char *name;
        long offset;
        const char *def;
    } colours[] = {{"brgba", (long)offsetof(t_tapviewer, brgba), "1. 1. 1. 1."},
                   {"frgba", (long)offsetof(t_tapviewer, frgba), "0.95 0.95 0.95 1."},
                   {"frgba2", (long)offsetof(t_tapviewer, frgba2), "0.65 0.67 0.75 1."}};
    // Each colour is four doubles at its offset in the viewer. The "paint" mark makes a change of
    // the attribute repaint the box. The defaults repeat the values set in tapviewer_new and
    // should be changed together with them.
    for (const auto &k : colours)
        if (object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr,
                                              PLIX_METHOD(jgraphics_attr_setrgba), 0, k.offset)) {
            class_addattr(v, a);
            class_attr_addattr_parse(v, k.name, "paint", csym_long, 0, "1");
            class_attr_addattr_parse(v, k.name, "default", csym_float64, 0, k.def);
        }
    // The data view can be read as an attribute but not set, since the viewer owns it.
    if (object *a = attr_offset_new("dv", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr, nullptr,
                                    (long)offsetof(t_tapviewer, dv)))
        class_addattr(v, a);
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    class_register(csym_box, v);
    s_viewer_class = v;

    plixclass *c = class_new("tapcontroller", nullptr, PLIX_METHOD(controller_free), (long)sizeof(t_tapcontroller),
                             nullptr, 0);
    class_addmethod(c, PLIX_METHOD(tapcontroller_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tapcontroller_patcherview_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(tapcontroller_updatecommand), "updatecommand", A_CANT, 0);
    class_register(csym_nobox, c);
    s_controller_class = c;
    preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows", 0,
                       PLIX_METHOD(pref_getrect), PLIX_METHOD(pref_setrect), 0);
    // Closes the window through tapcontroller_shutdown when the application quits.
    g_plixworkspace_appseams.quittask_install(PLIX_METHOD(shutdown_task), nullptr);
}

void tapcontroller_shutdown(void)
{
    assert(systhread_ismainthread());
    t_tapcontroller *x = s_tapcontroller_instance;
    if (!x)
        return;
    // The window's place is kept for the preference written after the quit tasks.
    if (object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr) {
        // The place has to be saved here, because controller_free detaches from the patcher before
        // freeing it, so tapcontroller_notify, which saves it on an ordinary close, is not
        // reached.
        double r[4] = {0, 0, 0, 0};
        if (object_attr_getdouble_array(view, csym_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0)
            std::copy(r, r + 4, s_tapcontroller_defrect);
    }
    object_free(x);
    assert(!s_tapcontroller_instance && "freeing the controller forgets it");
}

// Opens the window, or shows the existing one again, and returns the controller; null off the main
// thread or when the window could not be made.
object *tapcontroller_show(void)
{
    assert(systhread_ismainthread());
    if (!systhread_ismainthread())
        return nullptr;
    tapcontroller_initclass();
    if (!s_tapcontroller_instance)
        s_tapcontroller_instance = tapcontroller_new();
    t_tapcontroller *x = s_tapcontroller_instance;
    if (!x || !x->patcher)
        return nullptr;
    t_tapviewer *v = viewer_of(x->viewer);
    // Saved widths are applied only while the window has no view, so showing a window that is
    // already open keeps the widths the user has set since.
    if (!jpatcher_get_firstview(x->patcher) && x->widths && v && v->dv)
        tapviewer_restorewidths((object *)v, x->widths);
    object_method(x->patcher, csym_vis);
    // The view is looked up only after the patcher was shown, since before that there may be none.
    // The controller is then set as its owner.
    if (object *view = jpatcher_get_firstview(x->patcher))
        object_attr_setobj(view, sym("owner"), &x->ob);
    return &x->ob;
}

// Needs an explicit viewer: null returns at once and does not fall back to the viewer made last.
void tapviewer_restorewidths(object *viewer, struct _dictionary *widths)
{
    t_tapviewer *v = viewer ? viewer_of(viewer) : nullptr;
    if (!v || !v->dv || !widths)
        return;
    jdataview_restorecolumnwidths(v->dv, widths);
    // The widths come from a file: each column stays within its own bounds, and one that cannot be hidden
    // shows whatever the file says.
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(v->dv); i++) {
        t_jcolumn *c = jdataview_getnthcolumn(v->dv, i);
        if (!c)
            continue;
        if (!jcolumn_gethideable(c) && !jcolumn_getvisible(c))
            jcolumn_setvisible(c, 1);
        const long w = jcolumn_getwidth(c), lo = jcolumn_getminwidth(c), hi = jcolumn_getmaxwidth(c);
        // For "count", with bounds 30 and 100, a saved width of 500 becomes 100 and one of 10
        // becomes 30. A width within the bounds is left alone.
        if (w < lo || w > hi)
            jcolumn_setwidth(c, std::max(lo, std::min(w, hi)));
    }
}

// Redraws every row, but only while the window has a view.
void tapcontroller_redraw(void)
{
    t_tapcontroller *x = s_tapcontroller_instance;
    if (!x || !x->patcher || !jpatcher_get_firstview(x->patcher))
        return;
    t_tapviewer *v = viewer_of(x->viewer);
    if (!v || !v->dv || !v->rows)
        return;
    for (long i = 0; i < (long)linklist_getsize(v->rows); i++)
        jdataview_redrawrow(v->dv, linklist_getindex(v->rows, i));
}

object *tapcontroller_get(void)
{
    return s_tapcontroller_instance ? &s_tapcontroller_instance->ob : nullptr;
}

// The viewer made last, which need not be the one in the controller's window.
object *tapviewer_get(void)
{
    return s_tapviewer_instance ? reinterpret_cast<object *>(s_tapviewer_instance) : nullptr;
}

struct _jdataview *tapviewer_getdataview(object *viewer)
{
    t_tapviewer *v = viewer ? viewer_of(viewer) : nullptr;
    return v ? v->dv : nullptr;
}

void tapviewer_addwiretap(struct _wiretap *w, object *viewer)
{
    t_tapviewer *v = viewer_of(viewer);
    // A watchpoint that already has a row in this viewer is left alone, so calling this twice for
    // the same one adds nothing.
    if (!v || !w || !v->rows || tapviewer_rowof((object *)v, w))
        return;
    t_tapdisplay *r = tapdisplay_new(v, w);
    if (!r)
        return;
    // The row must enter both the list and the data view before check_rows compares them.
    linklist_append(v->rows, r);
    if (v->dv)
        jdataview_addrow(v->dv, r);
    check_rows(v);
}

// Searches the rows from first to last; null if the watchpoint has no row. A null viewer means the
// one made last.
object *tapviewer_rowof(object *viewer, struct _wiretap *w)
{
    t_tapviewer *v = viewer_of(viewer);
    if (!v || !v->rows)
        return nullptr;
    for (long i = 0; i < (long)linklist_getsize(v->rows); i++) {
        auto *r = static_cast<t_tapdisplay *>(linklist_getindex(v->rows, i));
        if (r && r->wiretap == w)
            return &r->ob;
    }
    return nullptr;
}

void tapviewer_badgecolor(long flags, t_jrgba *out)
{
    if (!out)
        return;
    // The order of the tests matters. Watch with post comes before plain watch, or it would never
    // be reached, and watch comes before break, so both together give the watch colour.
    if ((flags & WIRETAP_WATCH) && (flags & WIRETAP_POST))
        *out = rgb255(95, 173, 210);
    else if (flags & WIRETAP_WATCH)
        *out = rgb255(235, 161, 88);
    else if (flags & WIRETAP_BREAK)
        *out = rgb255(221, 70, 82);
    else
        *out = rgb255(204, 219, 204);
}

// The flags must match an entry as a whole; any other combination gives -1.
long tapviewer_actionindex(long flags)
{
    for (long i = 0; i < TAPVIEWER_ACTIONS; i++)
        if (k_actionflags[i] == flags)
            return i;
    return -1;
}

// The reverse of tapviewer_actionindex: index 3 gives watch with break. An index out of range
// gives -1, which tapviewer_action_setvalue takes as no choice.
long tapviewer_actionflags(long index)
{
    return index >= 0 && index < TAPVIEWER_ACTIONS ? k_actionflags[index] : -1;
}

// Clears the cord's watchpoint as an undoable step and does not free the row, which follows when
// the watchpoint announces its free. A row whose watchpoint has gone, or has no cord, is left as
// it is.
void tapdisplay_remove(object *row)
{
    if (!row || object_class(row) != s_display_class)
        return;
    t_wiretap *w = reinterpret_cast<t_tapdisplay *>(row)->wiretap;
    if (w && w->cord)
        set_cordinfo(w->cord, "Remove Watchpoint", 0, 0);
}

PLIX_EXTERN_C_END

} // namespace tapwindow_impl
