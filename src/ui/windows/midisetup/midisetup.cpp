/*
** The MIDI Setup window (see midisetup.h): the controller, the "deviceviewer" box that is its data view's
** client, and the "devdisplay" rows. Cell texts, values, menus and the checks of an edit are midisetuprows.h's.
** Invariants as in midisetup.h; the viewer never outlives its window, and the controller forgets its window
** and viewer before freeing itself when the window goes first.
*/
#include "ui/windows/midisetup/midisetup.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "devices/midi/sysmidi.h"
#include "graphics/colour/jrgba.h"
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
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/windows/midisetup/midisetuprows.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct t_deviceviewer;

// The controller owns the window and frees it in ms_controller_free, while viewer and sysmidi are
// only borrowed. Each of the three pointers goes back to null when its object goes, so a null test
// is enough before use.
struct t_midisetup {
    object ob;
    t_deviceviewer *viewer;
    t_jpatcher *window;
    object *sysmidi;                       // attached to, for "sysmidi_changed"
};

// One row of the data view; its address is the row id the view hands back. port is borrowed from
// the MIDI system's list, so a row has to be freed when its port record goes, which ms_portdeleted
// and ms_empty do.
struct t_devdisplay {
    object ob;
    t_midiportinfo *port;
    t_deviceviewer *viewer;
    char direction;                        // 1 an input row
    // Worked out once in ms_row_new; a later port update redraws the row without reading it again.
    char style;                            // bit 2 of the first byte of the port's second driver word
    symbol *name;                          // registered under it in "nobox"
};

// The box owns its data view, its two row lists and the rows in them. The sections are handles
// given out by the data view.
struct t_deviceviewer {
    t_jbox b;
    t_jdataview *dv;
    t_jdataview_section *insection;
    t_jdataview_section *outsection;
    // The lists are held by pointer because object_alloc hands out memory without running C++
    // constructors. devviewer_new makes them and devviewer_free deletes them.
    std::vector<t_devdisplay *> *inrows;
    std::vector<t_devdisplay *> *outrows;
    double rowheight;
    object *sysmidi;
    double brgba[4];
    double frgba[4];
    // Set by ms_controller_makepatcher once the box exists, and null again as soon as either side
    // goes. devviewer_free uses it to clear the controller's link back.
    t_midisetup *controller;
};

// The controller class is stored last in midisetup_initclass, so a non-null value here means that
// all three classes are registered.
plixclass *s_ms_controllerclass = nullptr;
plixclass *s_ms_viewerclass = nullptr;
plixclass *s_ms_rowclass = nullptr;
t_midisetup *s_ms_controller = nullptr;
t_deviceviewer *s_ms_viewer = nullptr;        // the most recently made viewer
// In the order x, y, width, height, as @defrect takes them. The values live only as long as the
// process.
double s_ms_rect[4] = {300, 100, 386, 400};   // where the window was last closed

symbol *ms_col_enable() { return gensym("enable"); }
symbol *ms_col_mapping() { return gensym("mappingenable"); }
symbol *ms_col_name() { return gensym("name"); }
symbol *ms_col_abbrev() { return gensym("abbrev"); }
symbol *ms_col_offset() { return gensym("offset"); }

void ms_attach(object *x, object *to)
{
    // The first call is tried with the "nobox" namespace; the plain attachment is the fallback for
    // when it answers 0. A null target is ignored.
    if (to && !object_attach_byptr_register(x, to, csym_nobox))
        object_attach_byptr(x, to);
}

std::vector<t_devdisplay *> *ms_rows_of(t_deviceviewer *x, long direction)
{
    // Any non-zero direction means inputs, and the loops below count on 1 and 0 naming the two
    // lists.
    return direction ? x->inrows : x->outrows;
}

/* The row, when rowid is one of the viewer's: a client never trusts an id to be a row. */
t_devdisplay *ms_row_of(t_deviceviewer *x, void *rowid)
{
    // rowid is only compared as an address and not dereferenced, so an id left over from a freed
    // row simply isn't found and gives null. The cell methods all start here and treat null as "no
    // such row".
    for (long d = 0; d < 2; d++) {
        std::vector<t_devdisplay *> *rows = ms_rows_of(x, d);
        if (rows && std::find(rows->begin(), rows->end(), (t_devdisplay *)rowid) != rows->end())
            return (t_devdisplay *)rowid;
    }
    return nullptr;
}

/* ---------------------------------------------------------------- rows */

void *devdisplay_new(symbol *, long, atom *) { return object_alloc(s_ms_rowclass); }

void devdisplay_free(t_devdisplay *x)
{
    // name is set only after a successful registration, so a row that never got registered isn't
    // unregistered. The port and the viewer are not the row's to free.
    if (x->name)
        object_unregister(x);
    x->name = nullptr;
}

void devdisplay_notify(t_devdisplay *, symbol *, symbol *, void *, void *) {}

t_devdisplay *ms_row_new(t_deviceviewer *viewer, t_midiportinfo *port, long direction)
{
    auto *r = (t_devdisplay *)object_alloc(s_ms_rowclass);
    if (!r)
        return nullptr;
    r->port = port;
    r->viewer = viewer;
    r->direction = direction ? 1 : 0;
    // Only the low byte counts: a word of 0x106 has the low byte 0x06, whose bit 2 is set, giving
    // 1; 0x103 has 0x03 there and gives 0.
    r->style = (char)(((unsigned long long)port->p_data2 & 0xff) & 4 ? 1 : 0);
    symbol *name = symbol_unique();
    if (object_register(csym_nobox, name, r))
        r->name = name;
    return r;
}

void ms_fill(t_deviceviewer *x)
{
    // Filling adds to the lists, so they must exist and be empty, or ports would be listed twice.
    // ms_rebuild empties them first.
    assert(x->inrows && x->outrows && x->inrows->empty() && x->outrows->empty());
    // Direction 1, the inputs, is filled before direction 0.
    for (long d = 1; d >= 0; d--) {
        std::vector<t_devdisplay *> *rows = ms_rows_of(x, d);
        t_linklist *ports = sysmidi_getports(d);
        std::vector<void *> ids;
        if (ports) {
            t_linklist_walk w;
            linklist_walk_begin(ports, &w);
            // A port marked for deletion gets no row although its record is still in the list. A
            // row that can't be allocated is skipped and the walk goes on.
            while (auto *p = static_cast<t_midiportinfo *>(linklist_walk_next(&w)))
                if (!p->p_deletemark)
                    if (t_devdisplay *r = ms_row_new(x, p, d)) {
                        // Both vectors grow together, so position n in the list is the nth id
                        // given to the section. midisetup_getrow relies on that order.
                        rows->push_back(r);
                        ids.push_back(r);
                    }
            linklist_walk_end(&w);
        }
        t_jdataview_section *s = d ? x->insection : x->outsection;
        // The ids go over in one call, and not at all when there are none, since data() of an
        // empty vector need not point at anything.
        if (!ids.empty() && s)
            jdataview_addrowstosection(x->dv, s, (t_atom_long)ids.size(), ids.data());
    }
}

void ms_empty(t_deviceviewer *x)
{
    // This runs on a rebuild, when the viewer is freed and when the MIDI system goes. The lists
    // themselves stay allocated, so ms_fill can use them again.
    for (long d = 1; d >= 0; d--) {
        std::vector<t_devdisplay *> *rows = ms_rows_of(x, d);
        if (!rows)
            continue;
        t_jdataview_section *s = d ? x->insection : x->outsection;
        // The data view has to drop the ids before the rows are freed, because it passes them back
        // to this client whenever it wants a cell.
        if (x->dv && s && !rows->empty()) {
            std::vector<void *> ids(rows->begin(), rows->end());
            jdataview_deleterowsfromsection(x->dv, s, (t_atom_long)ids.size(), ids.data());
        }
        for (t_devdisplay *r : *rows)
            object_free(r);
        rows->clear();
    }
}

void ms_rebuild(t_deviceviewer *x)
{
    // Every row is made anew, so a row pointer taken before this call, for example from
    // midisetup_getrow, is dead afterwards even if its port is still there.
    ms_empty(x);
    ms_fill(x);
}

/* ---------------------------------------------------------------- the viewer's cells */

void devviewer_getcelltext(t_deviceviewer *x, symbol *colname, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // An unknown row leaves an empty string rather than whatever the buffer held.
    text[0] = 0;
    // snprintf cuts long text and still ends it with a NUL: with maxlen 4, "Piano" becomes "Pia".
    if (t_devdisplay *r = ms_row_of(x, rowid))
        std::snprintf(text, (size_t)maxlen, "%s", midisetup_celltext(colname, r->port).c_str());
}

void devviewer_getcellvalue(t_deviceviewer *x, symbol *colname, void *rowid, long *argc, atom *argv)
{
    // argc goes both ways: it comes in as the room in argv and leaves as the number of atoms
    // written, 1 for a value and 0 when the row is unknown or the column has none.
    if (!argc || !argv || *argc < 1)
        return;
    t_devdisplay *r = ms_row_of(x, rowid);
    long v = 0;
    if (!r || !midisetup_cellvalue(colname, r->port, &v)) {
        *argc = 0;
        return;
    }
    atom_setlong(argv, v);
    *argc = 1;
}

void devviewer_getcellmenu(t_deviceviewer *x, symbol *colname, void *rowid, long *argc, atom *argv, char **enabled,
                           long *)
{
    if (!argc || !argv)
        return;
    t_devdisplay *r = ms_row_of(x, rowid);
    // The caller's room has to be read before the count is zeroed. From here on *argc is the
    // answer, and it stays 0 for an unknown row or a column without a menu.
    const long room = *argc;
    *argc = 0;
    if (!r)
        return;
    std::vector<char> on;
    if (colname == ms_col_abbrev()) {
        std::vector<std::string> items;
        // The abbreviation menu is built from all ports of the row's own direction, so inputs and
        // outputs are considered separately.
        midisetup_abbrevmenu(sysmidi_getports(r->direction), items, on);
        // Entries past the caller's room are dropped: 20 items with room for 16 write 16 atoms and
        // answer 16.
        for (size_t i = 0; i < items.size() && (long)i < room; i++)
            atom_setsym(argv + i, gensym(items[i].c_str()));
        *argc = std::min(room, (long)items.size());
    } else if (colname == ms_col_offset()) {
        std::vector<long> offsets;
        midisetup_offsetmenu(offsets);
        for (size_t i = 0; i < offsets.size() && (long)i < room; i++)
            atom_setlong(argv + i, offsets[i]);
        // Every offset can be chosen, so each gets a 1. The copy below reads *argc bytes from this
        // vector, so it must never be shorter than the menu.
        on.assign(offsets.size(), 1);
        *argc = std::min(room, (long)offsets.size());
    }
    // The flags are a fresh block with one byte per entry written. No pointer to it is kept here,
    // so it belongs to whoever receives it. With no entries *enabled is left as it came.
    if (enabled && *argc > 0) {
        *enabled = (char *)sysmem_newptr((t_ptr_size)*argc);
        if (*enabled)
            std::memcpy(*enabled, on.data(), (size_t)*argc);
    }
}

void devviewer_checkcomponent(t_deviceviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    // Serves both the On and the Map column; the two differ only in their setvalue methods.
    if (kind)
        *kind = dataCellCheckBox;
    if (options)
        *options = 0;
}

void devviewer_menucomponent(t_deviceviewer *, symbol *, void *, long *kind, long *options, symbol **)
{
    // Serves both the Abbrev and the Offset column, whose entries come from devviewer_getcellmenu.
    if (kind)
        *kind = dataCellMenu;
    if (options)
        *options = 9;
}

void devviewer_textstyle(t_deviceviewer *x, symbol *, void *rowid, long *style, long *)
{
    // Only columns marked styled in ms_makedataview ask for this. For an ordinary or unknown row
    // *style isn't touched, so the data view's own choice stands.
    t_devdisplay *r = ms_row_of(x, rowid);
    if (style && r && r->style)
        *style = 2;
}

long devviewer_getcellindentlevel(t_deviceviewer *, symbol *, void *) { return 1; }

/* After an edit: every object hears of it, the row is drawn again and the driver's settings file written. */
void ms_edited(t_deviceviewer *x, t_devdisplay *r)
{
    // The callers have already changed the port record, so the objects, the redraw and the saved
    // file all see the new value.
    sysmidi_updateobjects(r->port, r->direction);
    if (x->dv)
        jdataview_redrawrow(x->dv, r);
    // A port without a driver has no settings to write. When writing fails the edit stays in force
    // and only a message is posted.
    if (r->port->p_driver && sysmidi_saveprefs(r->port->p_driver) != 0)
        object_error((object *)x, "MIDI Setup: could not write the settings of %s",
                     r->port->p_name ? r->port->p_name->s_name : "the port");
}

void devviewer_enable_setvalue(t_deviceviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    t_devdisplay *r = ms_row_of(x, rowid);
    if (!r || argc < 1 || !argv)
        return;
    // Any non-zero value switches the port on. An edit without a value was turned away above and
    // changes nothing.
    sysmidi_doportenable(r->port, atom_getlong(argv) != 0);
    ms_edited(x, r);
}

void devviewer_mapping_setvalue(t_deviceviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    t_devdisplay *r = ms_row_of(x, rowid);
    if (!r || argc < 1 || !argv)
        return;
    sysmidi_domappingenable(r->port, atom_getlong(argv) != 0);
    ms_edited(x, r);
}

void devviewer_abbrev_setvalue(t_deviceviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    t_devdisplay *r = ms_row_of(x, rowid);
    if (!r)
        return;
    std::string refused;
    // Unlike the checkboxes, an edit without arguments isn't dropped here: it is passed on as
    // null, and the check decides what to make of it.
    const long abbrev = midisetup_abbrevchoice(argc >= 1 ? argv : nullptr, sysmidi_getports(r->direction), r->port,
                                               refused);
    // A negative answer is a refusal, with the reason in refused. The return comes before the
    // record is touched, so nothing is redrawn or saved.
    if (abbrev < 0) {
        object_error((object *)x, "%s", refused.c_str());
        return;
    }
    r->port->p_abbrev = (short)abbrev;
    ms_edited(x, r);
}

void devviewer_offset_setvalue(t_deviceviewer *x, symbol *, void *rowid, long argc, atom *argv)
{
    t_devdisplay *r = ms_row_of(x, rowid);
    if (!r)
        return;
    std::string refused;
    // Works as in the abbreviation edit: a negative result refuses the value and leaves the port's
    // old offset in place.
    const long offset = midisetup_offsetchoice(argc >= 1 ? argv : nullptr, refused);
    if (offset < 0) {
        object_error((object *)x, "%s", refused.c_str());
        return;
    }
    r->port->p_chanoffset = (short)offset;
    ms_edited(x, r);
}

/* ---------------------------------------------------------------- port changes */

t_devdisplay *ms_row_byport(t_deviceviewer *x, long direction, const t_midiportinfo *port, bool samerecord)
{
    // With samerecord the row must hold this very record, which is what a deletion needs. Without
    // it, a different record with the same id and name matches too. Names are symbols, so
    // comparing their pointers compares the text. The first match wins.
    std::vector<t_devdisplay *> *rows = ms_rows_of(x, direction);
    if (!rows || !port)
        return nullptr;
    for (t_devdisplay *r : *rows)
        if (samerecord ? r->port == port : r->port->p_id == port->p_id && r->port->p_name == port->p_name)
            return r;
    return nullptr;
}

void ms_portupdate(t_deviceviewer *x, t_midiportinfo *port, long direction)
{
    // A redraw is enough because cell texts and values are read from the row's port record each
    // time they are asked for. A port without a row is ignored.
    if (t_devdisplay *r = ms_row_byport(x, direction ? 1 : 0, port, false))
        if (x->dv)
            jdataview_redrawrow(x->dv, r);
}

void devviewer_inportupdate(t_deviceviewer *x, t_midiportinfo *port, long) { ms_portupdate(x, port, 1); }
void devviewer_outportupdate(t_deviceviewer *x, t_midiportinfo *port, long) { ms_portupdate(x, port, 0); }

void ms_portdeleted(t_deviceviewer *x, t_midiportinfo *port, long direction)
{
    // Both the controller's notify and the viewer's own messages lead here. If a port is reported
    // twice, the second call finds no row and returns.
    t_devdisplay *r = ms_row_byport(x, direction, port, true);
    if (!r)
        return;
    std::vector<t_devdisplay *> *rows = ms_rows_of(x, direction);
    // The row's own section: the data view's plain deletion looks in its first section only.
    t_jdataview_section *s = direction ? x->insection : x->outsection;
    void *id = r;
    // The order matters: the data view lets go of the id first, then the list drops the row, and
    // only then is the row freed.
    if (x->dv && s)
        jdataview_deleterowsfromsection(x->dv, s, 1, &id);
    // The search can't come back empty, as r was just taken from this same list.
    rows->erase(std::find(rows->begin(), rows->end(), r));
    object_free(r);
    // The list and its section must keep the same length, since midisetup_getrow and
    // midisetup_rowcount answer from the list alone.
    assert(!x->dv || !s || jdataview_section_getnumrows(x->dv, s) == (t_atom_long)rows->size());
}

void devviewer_inportdeleted(t_deviceviewer *x, t_midiportinfo *port) { ms_portdeleted(x, port, 1); }
void devviewer_outportdeleted(t_deviceviewer *x, t_midiportinfo *port) { ms_portdeleted(x, port, 0); }

/* ---------------------------------------------------------------- the viewer */

long devviewer_containersizechange(t_deviceviewer *x, double *nw, double *nh, long right, long bottom, double w,
                                   double h)
{
    return jdataview_containersizechange((object *)x, nw, nh, right, bottom, w, h);
}

// The data view is told of each patcher view that appears or goes, with this box as its owner.
void devviewer_newpatcherview(t_deviceviewer *x, object *view) { jdataview_patchervis(x->dv, view, (object *)x); }
void devviewer_freepatcherview(t_deviceviewer *x, object *view) { jdataview_patcherinvis(x->dv, view); }
// The box itself draws nothing.
void devviewer_paint(t_deviceviewer *, object *) {}

void ms_makedataview(t_deviceviewer *x)
{
    // Runs once from devviewer_new, after the dictionary's attributes are read, because the row
    // height and font are taken from the box here.
    t_jdataview *dv = x->dv;
    jdataview_setclient(dv, (object *)x);
    jdataview_setautosizeright(dv, 1);
    jdataview_setautosizebottom(dv, 1);
    // The fraction is cut off: a rowheight of 21.7 gives rows of 21.
    jdataview_setheight(dv, (long)x->rowheight);
    jdataview_setfontname(dv, jbox_get_fontname(&x->b));
    if (jbox_get_fontsize(&x->b) > 0)
        jdataview_setfontsize(dv, jbox_get_fontsize(&x->b));
    jdataview_setdragenabled(dv, 0);
    jdataview_setheadersolidcolor(dv, 1);
    const char *links[][2] = {{"inspector_selectedrow", "selectcolor"}, {"inspector_background", "rowcolor1"},
                              {"refbar_stripe2", "rowcolor2"}, {"plixwindow_posttext", "headertextcolor"},
                              {"inspector_header_background", "headerbgcolor"},
                              {"inspector_headerline", "headerlinecolor"}};
    // Without a theme that names them the header's words stay readable.
    const t_jrgba ink{0, 0, 0, 1};
    // Set before the links below, so that a linked theme colour can replace it.
    jdataview_setheadertextcolor(dv, &ink);
    // The first name of each pair is the theme's colour, the second the data view's colour
    // attribute that follows it.
    for (auto &l : links)
        jcolor_linkcolor((object *)dv, gensym(l[0]), gensym(l[1]));
    // One line per column, in the order shown. A column with no component, here only Name, gets
    // neither a cell control nor a setvalue message and so can't be edited.
    const struct {
        symbol *name;
        const char *label;
        long width, minw, maxw;
        bool hideable, indent;
        const char *component, *setvalue;
        bool styled;
    } cols[] = {{ms_col_enable(), "On", 40, 21, 50, false, false, "enable_rowcomponent", "enable_setvalue", false},
                {ms_col_mapping(), "Map", 40, 21, 50, false, false, "mapping_rowcomponent", "mapping_setvalue", false},
                {ms_col_name(), "Name", 180, 50, 280, true, true, nullptr, nullptr, true},
                {ms_col_abbrev(), "Abbrev", 60, 30, 140, true, true, "abbrev_rowcomponent", "abbrev_setvalue", true},
                {ms_col_offset(), "Offset", 60, 30, 100, false, true, "offset_rowcomponent", "offset_setvalue", true}};
    for (auto &k : cols) {
        t_jcolumn *c = jdataview_addcolumn(dv, k.name, nullptr);
        // A column that can't be made is left out and the others are still added.
        if (!c)
            continue;
        jcolumn_setlabel(c, gensym_tr(k.label));
        jcolumn_setwidth(c, k.width);
        jcolumn_setminwidth(c, k.minw);
        jcolumn_setmaxwidth(c, k.maxw);
        jcolumn_sethideable(c, k.hideable ? 1 : 0);
        if (k.indent)
            jcolumn_setindentspacing(c, 5);
        if (k.component) {
            // These strings are sent to the client as messages, so each must be spelled exactly as
            // in the method table of midisetup_initclass.
            jcolumn_setrowcomponentmsg(c, gensym(k.component));
            jcolumn_setvaluemsg(c, gensym(k.setvalue), nullptr, nullptr);
        }
        if (k.styled)
            jcolumn_setcelltextstylemsg(c, gensym("textstyle"));
    }
    // ms_fill and both deletion paths pick between these two handles by direction, so they have to
    // exist before the first fill.
    x->insection = jdataview_newsection(dv, str_tr("Inputs"), nullptr, nullptr, 1, 1);
    x->outsection = jdataview_newsection(dv, str_tr("Outputs"), nullptr, nullptr, 1, 1);
}

void *devviewer_new(symbol *, long argc, atom *argv)
{
    // A dictionary-made class: its one argument is the box's dictionary; without it, no viewer.
    void *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_deviceviewer *)object_alloc(s_ms_viewerclass);
    if (!x)
        return nullptr;
    // On failure object_free runs devviewer_free on a viewer with no lists and no data view yet,
    // which is why that function tests for them.
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_DRAWINLAST | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // Set before the attributes are read, so a rowheight in the dictionary replaces it, as the 21
    // from ms_controller_makepatcher does.
    x->rowheight = 18;
    attr_dictionary_process(x, d);
    x->sysmidi = sysmidi_getinstance();
    x->inrows = new std::vector<t_devdisplay *>();
    x->outrows = new std::vector<t_devdisplay *>();
    x->dv = jdataview_new();
    if (!x->dv) {
        jbox_free(&x->b);
        return nullptr;
    }
    ms_makedataview(x);
    // The rows are in place before jbox_ready announces the box.
    ms_fill(x);
    jbox_ready(&x->b);
    s_ms_viewer = x;
    return x;
}

void devviewer_free(t_deviceviewer *x)
{
    // When the viewer goes first, the controller is detached and its pointer cleared, so it keeps
    // no address of a freed box. When the window goes first, the controller has already cleared
    // this link and the block is skipped.
    if (t_midisetup *c = x->controller) {
        object_detach_byptr(c, x);
        c->viewer = nullptr;
    }
    x->controller = nullptr;
    // The rows go while the data view is still alive, because ms_empty takes their ids out of it.
    if (x->inrows && x->outrows)
        ms_empty(x);
    delete x->inrows;
    delete x->outrows;
    x->inrows = x->outrows = nullptr;
    jdatatest_releaseviews(x->dv);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
    // A newer viewer may have taken this place, so it is cleared only if it is still this one.
    if (s_ms_viewer == x)
        s_ms_viewer = nullptr;
    jbox_free(&x->b);
}

/* ---------------------------------------------------------------- the controller */

void ms_controller_rememberrect(t_midisetup *x)
{
    t_rect r{0, 0, 0, 0};
    // A failed read or an empty size keeps the rectangle remembered before, so the window never
    // reopens with no area.
    if (!x->window || jpatcher_get_rect(x->window, &r) != PLIX_ERR_NONE || r.width <= 0 || r.height <= 0)
        return;
    s_ms_rect[0] = r.x;
    s_ms_rect[1] = r.y;
    s_ms_rect[2] = r.width;
    s_ms_rect[3] = r.height;
}

void ms_controller_makepatcher(t_midisetup *x)
{
    char text[257];
    const int n = std::snprintf(text, sizeof text,
                                "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
                                "@noedit 1 @toolbarid \"\"",
                                s_ms_rect[0], s_ms_rect[1], s_ms_rect[2], s_ms_rect[3],
                                quotestring(str_tr("MIDI Setup")), 1.0, 1.0, 1.0, 1.0);
    // snprintf answers the length it needed: 256 characters and the NUL just fit, while 257 or
    // more means the text was cut. Half an attribute list isn't parsed; the controller then has no
    // window.
    if (n < 0 || n >= (int)sizeof text)
        return;
    // The text goes through "%s" because a translated title could contain a percent sign, which
    // would otherwise be read as a format.
    t_dictionary *d = dictionary_sprintf("%s", text);
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary served only as the argument and is freed whether or not a patcher came back.
    object_free(d);
    if (!p)
        return;
    object_attr_setlong(p, csym_locked, 1);
    object_attr_setlong(p, csym_enablehscroll, 0);
    object_attr_setlong(p, csym_enablevscroll, 0);
    x->window = p;
    // Attaching is what brings the window's "free" message to ms_controller_notify.
    ms_attach((object *)x, (object *)p);
    if ((x->sysmidi = sysmidi_getinstance()))
        ms_attach((object *)x, x->sysmidi);
    // The remembered size stands in if the window's real rectangle can't be read.
    t_rect r{0, 0, s_ms_rect[2], s_ms_rect[3]};
    jpatcher_get_rect(p, &r);
    symbol *font = preferences_getsystemfontname();
    // A missing font and one with an empty name both fall back to Arial.
    const char *fontname = font && font->s_name[0] ? font->s_name : "Arial";
    auto *box = (t_deviceviewer *)newobject_sprintf(
        (object *)p,
        "@plixclass deviceviewer @patching_rect %.6f %.6f %.6f %.6f @fontname %s \t\t@fontsize 14. @rowheight 21. "
        "@frgba .87 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
        0.0, 0.0, r.width, r.height, quotestring(fontname));
    // The answer may be an object of another class, so the class is compared before any
    // t_deviceviewer field is touched. On a mismatch the window stays open without a viewer.
    if (!box || object_class((object *)box) != s_ms_viewerclass) {
        object_error((object *)x, "could not make deviceviewer");
        return;
    }
    // The two pointers are set as a pair; every path that clears one must deal with the other.
    box->controller = x;
    x->viewer = box;
    ms_attach((object *)x, (object *)box);
}

void *ms_controller_new(symbol *, long, atom *)
{
    auto *x = (t_midisetup *)object_alloc(s_ms_controllerclass);
    if (!x)
        return nullptr;
    // Stored before the window is built, so the accessors below already find the controller during
    // that work.
    s_ms_controller = x;
    ms_controller_makepatcher(x);
    return x;
}

void ms_controller_free(t_midisetup *x)
{
    // The controller detaches from each object before letting go of it, so no notification can
    // reach it halfway through being freed.
    if (x->sysmidi)
        object_detach_byptr(x, x->sysmidi);
    x->sysmidi = nullptr;
    if (x->viewer) {
        object_detach_byptr(x, x->viewer);
        // This must come before the window is freed: that frees the viewer too, and devviewer_free
        // would otherwise write into this controller.
        x->viewer->controller = nullptr;
    }
    x->viewer = nullptr;
    // The field is emptied before the window is freed. When the window went first,
    // ms_controller_notify has already cleared it and nothing is freed here.
    t_jpatcher *w = x->window;
    x->window = nullptr;
    if (w) {
        object_detach_byptr(x, w);
        object_free(w);
    }
    if (s_ms_controller == x)
        s_ms_controller = nullptr;
}

void *ms_controller_notify(t_midisetup *x, symbol *, symbol *msg, void *sender, void *data)
{
    // The port list changed as a whole, so all rows are made again instead of being matched one by
    // one.
    if (msg == gensym("sysmidi_changed") && sender == (void *)x->sysmidi) {
        if (x->viewer)
            ms_rebuild(x->viewer);
        return nullptr;
    }
    // The test for a null sender matters once sysmidi is null, as the two would otherwise compare
    // equal.
    if (sender && sender == (void *)x->sysmidi && data && x->viewer) {
        // A port changed or going: the record the objects are told with.
        auto *u = static_cast<t_sysmidiupdate *>(data);
        // A deletion needs the exact record, while an update is matched by id and name; each
        // helper does its own search.
        if (msg == gensym("inportdeleted") || msg == gensym("outportdeleted"))
            ms_portdeleted(x->viewer, u->u_port, msg == gensym("inportdeleted") ? 1 : 0);
        else if (msg == gensym("inportupdate") || msg == gensym("outportupdate"))
            ms_portupdate(x->viewer, u->u_port, msg == gensym("inportupdate") ? 1 : 0);
        return nullptr;
    }
    if (msg != csym_free || !sender)
        return nullptr;
    if (sender == (void *)x->window) {
        // The rectangle has to be read while the window pointer is still set.
        ms_controller_rememberrect(x);
        // The window is on its way out: nothing of it is freed again.
        object_detach_byptr(x, x->window);
        // Cleared so that ms_controller_free, reached through object_free below, leaves the window
        // alone.
        x->window = nullptr;
        if (x->viewer)
            x->viewer->controller = nullptr;
        x->viewer = nullptr;
        // x is gone after this line, so nothing below may read it.
        object_free(x);
    } else if (x->viewer && sender == (void *)x->viewer) {
        // Only the viewer went: the controller and its window stay, and the accessors answer null
        // or 0 for the data view, sections and rows.
        x->viewer = nullptr;
    } else if (sender == (void *)x->sysmidi) {
        // The system MIDI object goes (at quit) with every port record: no row may keep one.
        x->sysmidi = nullptr;
        if (x->viewer)
            ms_empty(x->viewer);
    }
    return nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void midisetup_initclass(void)
{
    assert(systhread_ismainthread());
    // Makes repeated calls harmless; midisetup_show calls this every time.
    if (s_ms_controllerclass)
        return;
    plixclass *r = class_new("devdisplay", PLIX_METHOD(devdisplay_new), PLIX_METHOD(devdisplay_free),
                             (long)sizeof(t_devdisplay), nullptr, A_GIMME, 0);
    class_addmethod(r, PLIX_METHOD(devdisplay_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, r);
    s_ms_rowclass = r;

    plixclass *v = class_new("deviceviewer", PLIX_METHOD(devviewer_new), PLIX_METHOD(devviewer_free),
                             (long)sizeof(t_deviceviewer), nullptr, A_GIMME, 0);
    // Has the class made from a dictionary, which devviewer_new requires as its argument.
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, JBOX_FONTATTR);
    // The names the patcher and the data view send to the box. The rowcomponent, setvalue and
    // textstyle names pair with the column table in ms_makedataview, so a renamed one must change
    // in both places.
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"newpatcherview", PLIX_METHOD(devviewer_newpatcherview)},
        {"freepatcherview", PLIX_METHOD(devviewer_freepatcherview)},
        {"containersizechange", PLIX_METHOD(devviewer_containersizechange)},
        {"getcelltext", PLIX_METHOD(devviewer_getcelltext)},
        {"getcellvalue", PLIX_METHOD(devviewer_getcellvalue)},
        {"getcellmenu", PLIX_METHOD(devviewer_getcellmenu)},
        {"enable_rowcomponent", PLIX_METHOD(devviewer_checkcomponent)},
        {"enable_setvalue", PLIX_METHOD(devviewer_enable_setvalue)},
        {"mapping_rowcomponent", PLIX_METHOD(devviewer_checkcomponent)},
        {"mapping_setvalue", PLIX_METHOD(devviewer_mapping_setvalue)},
        {"abbrev_rowcomponent", PLIX_METHOD(devviewer_menucomponent)},
        {"abbrev_setvalue", PLIX_METHOD(devviewer_abbrev_setvalue)},
        {"offset_rowcomponent", PLIX_METHOD(devviewer_menucomponent)},
        {"offset_setvalue", PLIX_METHOD(devviewer_offset_setvalue)},
        {"textstyle", PLIX_METHOD(devviewer_textstyle)},
        {"inportdeleted", PLIX_METHOD(devviewer_inportdeleted)},
        {"outportdeleted", PLIX_METHOD(devviewer_outportdeleted)},
        {"inportupdate", PLIX_METHOD(devviewer_inportupdate)},
        {"outportupdate", PLIX_METHOD(devviewer_outportupdate)},
        {"getcellindentlevel", PLIX_METHOD(devviewer_getcellindentlevel)},
        {"paint", PLIX_METHOD(devviewer_paint)},
    };
    for (const auto &m : methods)
        class_addmethod(v, m.fn, m.name, A_CANT, 0);
    const struct {
        const char *name;
        long offset;
        const char *def;
    } colours[] = {{"brgba", (long)offsetof(t_deviceviewer, brgba), "1. 1. 1. 1."},
                   {"frgba", (long)offsetof(t_deviceviewer, frgba), ".87 .97 .89 1."}};
    for (const auto &k : colours) {
        // Each colour is four doubles stored directly at the field's offset in the viewer.
        object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                          k.offset);
        // Once added, the attribute belongs to the class; only one that was refused is freed here.
        if (a && class_addattr(v, a) == PLIX_ERR_NONE) {
            class_attr_addattr_parse(v, k.name, "paint", csym_long, 0, "1");
            class_attr_addattr_parse(v, k.name, "default", csym_float64, 0, k.def);
        } else if (a) {
            object_free(a);
        }
    }
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr,
                                    (long)offsetof(t_deviceviewer, rowheight))) {
        if (class_addattr(v, a) == PLIX_ERR_NONE)
            class_attr_addattr_parse(v, "rowheight", "default", csym_float64, 0, "18");
        else
            object_free(a);
    }
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    // Registered among the boxes, unlike the other two classes, so that a patcher can make it from
    // its @plixclass name.
    class_register(csym_box, v);
    s_ms_viewerclass = v;

    plixclass *c = class_new("midisetup", PLIX_METHOD(ms_controller_new), PLIX_METHOD(ms_controller_free),
                             (long)sizeof(t_midisetup), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ms_controller_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_ms_controllerclass = c;
}

void midisetup_show(void)
{
    assert(systhread_ismainthread());
    midisetup_initclass();
    // Making the object runs ms_controller_new, which stores itself in s_ms_controller. With a
    // controller already there no second window is made and the present one comes to the front.
    if (!s_ms_controller && !object_new_typed(csym_nobox, gensym("midisetup"), 0, nullptr))
        return;
    // Tested again because a controller can exist without a window when building it failed.
    if (s_ms_controller && s_ms_controller->window)
        object_method(s_ms_controller->window, gensym("front"));
}

void midisetup_invalidate(void)
{
    t_midisetup *x = s_ms_controller;
    if (!x || !x->window || !x->viewer)
        return;
    jbox_redraw(&x->viewer->b);
    // The row lists need no null test here: the controller is linked only to a viewer that
    // devviewer_new finished, and both lists exist by then.
    for (long d = 0; d < 2; d++)
        for (t_devdisplay *r : *ms_rows_of(x->viewer, d))
            jdataview_redrawrow(x->viewer->dv, r);
}

object *midisetup_getcontroller(void) { return (object *)s_ms_controller; }
t_jpatcher *midisetup_getwindow(void) { return s_ms_controller ? s_ms_controller->window : nullptr; }

t_jdataview *midisetup_getdataview(void)
{
    return s_ms_controller && s_ms_controller->viewer ? s_ms_controller->viewer->dv : nullptr;
}

t_jdataview_section *midisetup_getsection(long direction)
{
    if (!s_ms_controller || !s_ms_controller->viewer)
        return nullptr;
    // As with the row lists, any non-zero direction means inputs.
    return direction ? s_ms_controller->viewer->insection : s_ms_controller->viewer->outsection;
}

void *midisetup_getrow(long direction, long n)
{
    if (!s_ms_controller || !s_ms_controller->viewer)
        return nullptr;
    std::vector<t_devdisplay *> *rows = ms_rows_of(s_ms_controller->viewer, direction);
    // n counts from 0 and anything out of range gives null. The row is the viewer's and lasts only
    // until its port is deleted or the rows are rebuilt.
    return n >= 0 && n < (long)rows->size() ? (*rows)[(size_t)n] : nullptr;
}

long midisetup_rowcount(long direction)
{
    if (!s_ms_controller || !s_ms_controller->viewer)
        return 0;
    return (long)ms_rows_of(s_ms_controller->viewer, direction)->size();
}

PLIX_EXTERN_C_END
