/*
** "menubar" and its receiver "mbreceiver". The object keeps the script's model (menus, items, the custom
** File numbers) and reports choices from its outlets; the window layer builds the installed bar from the
** model. Invariants: an object is on the receiver's list exactly while it is in effect; "#X" names an
** object only while it reads its script. Main thread.
*/
#include "objects/ui/menubar/menubar.h"
#include "objects/objects_private.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using objects_private::is_number;

plixclass *s_menubar_class = nullptr;
plixclass *s_receiverClass = nullptr;
// The one receiver object, made once in menubar_initclass and bound to the "menubar" symbol; it
// holds no state, so what it hears goes straight on to the objects in s_attached.
object *s_receiver = nullptr;
std::vector<t_menubar *> s_attached;   // the objects in effect

// Indexed by menu record in reset, which reads one title for each index below MENUBAR_MINMENUS, so
// the order here must follow the order of the fixed menus.
const char *const kFixedTitles[4] = {"Application", "File", "Edit", "Window"};

// Cuts s to fit size bytes (NUL included) without splitting a character.
std::string fit(std::string s, long size)
{
    if ((long)s.size() < size)
        return s;
    // s[n] is the first byte to go. While it is a UTF-8 continuation byte (10xxxxxx) the cut moves
    // left to the lead byte. With size 5, "abcé" (5 bytes) starts at n = 4 on the second byte of
    // é, steps to 3 and yields "abc".
    size_t n = (size_t)(size - 1);
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        n--;
    return s.substr(0, n);
}

// Joins the atoms with single spaces; no atoms give an empty string, and a long text is cut to
// MENUBAR_TEXTSIZE - 1 bytes at a character boundary.
std::string joined(long ac, atom *av)
{
    std::string out;
    for (long i = 0; i < ac; i++) {
        if (i)
            out += ' ';
        out += atom_string(av + i);
    }
    return fit(out, MENUBAR_TEXTSIZE);
}

// Checks the model in debug builds. It may be called only when s_attached and mb_ineffect agree,
// so install_now and menubar_stop change both before calling it.
void invariants(t_menubar *x)
{
#ifndef NDEBUG
    assert(x->mb_count >= MENUBAR_MINMENUS && x->mb_count <= MENUBAR_MAXMENUS);
    for (long m = 0; m < MENUBAR_MINMENUS; m++)
        assert(x->mb_menus[m].m_inuse);
    for (long m = 0; m < x->mb_count; m++)
        for (long i = 0; i < x->mb_menus[m].m_count; i++)
            assert(x->mb_menus[m].m_items[i].i_menu == m);
    const bool attached = std::find(s_attached.begin(), s_attached.end(), x) != s_attached.end();
    assert(attached == (x->mb_ineffect != 0));
#else
    (void)x;
#endif
}

// Adds one item at the end of a menu's array. menu is a zero-based record that the callers have
// already range-checked. The pointer returned lasts only until the next item is added to that
// menu, because growing the array may move it.
t_mbitem *add_item(t_menubar *x, long menu, long number, long ac, atom *av, char appended)
{
    t_mbmenu &m = x->mb_menus[menu];
    auto *grown = reinterpret_cast<t_mbitem *>(
        m.m_items ? sysmem_resizeptr(m.m_items, (m.m_count + 1) * (long)sizeof(t_mbitem))
                  : sysmem_newptrclear((long)sizeof(t_mbitem)));
    // The new block is held in grown until it is known to exist, so a failed allocation leaves
    // m_items and m_count as they were.
    if (!grown)
        return nullptr;
    m.m_items = grown;
    t_mbitem *it = &m.m_items[m.m_count++];
    char text[MENUBAR_TEXTSIZE];
    long key = 0;
    char enabled = 1;
    // The script's text carries the state and the shortcut: "(Undo/Z" becomes the text "Undo", the
    // key 'Z' and enabled 0.
    menubar_parse(joined(ac, av).c_str(), text, sizeof text, &key, &enabled);
    it->i_menu = menu;
    it->i_number = number;
    it->i_text = gensym(text);
    it->i_key = key;
    it->i_enabled = enabled;
    it->i_appended = appended;
    // Zero means that no installed menu item stands for this record yet; notify_one never matches
    // an id of zero.
    it->i_menuid = 0;
    return it;
}

// Covers every record up to MENUBAR_MAXMENUS, not just mb_count, and leaves null pointers and zero
// counts, so a second call finds nothing to free.
void free_menus(t_menubar *x)
{
    for (long m = 0; m < MENUBAR_MAXMENUS; m++) {
        if (x->mb_menus[m].m_items)
            sysmem_freeptr(x->mb_menus[m].m_items);
        x->mb_menus[m].m_items = nullptr;
        x->mb_menus[m].m_count = 0;
    }
}

// Everything as at creation, but the outlets and the number of menus, which the box keeps.
void reset(t_menubar *x)
{
    // menubar_new gets here with a fresh object, so this relies on the item pointers being null
    // from allocation. mb_ineffect is not touched by the reset: a bar in effect has to be stopped
    // before its model is dropped.
    free_menus(x);
    x->mb_about = gensym("About Plix");
    x->mb_openitem = x->mb_newitem = x->mb_saveasitem = 0;
    x->mb_closeitem = 0;
    x->mb_reading = x->mb_ended = 0;
    for (long m = 0; m < MENUBAR_MAXMENUS; m++) {
        t_mbmenu &menu = x->mb_menus[m];
        // The fixed menus are in use from the start; an added one waits for its menutitle message,
        // and until then item and append refuse it and output sends nothing for it.
        menu.m_inuse = m < MENUBAR_MINMENUS;
        menu.m_title = m < MENUBAR_MINMENUS ? gensym(kFixedTitles[m]) : nullptr;
        menu.m_menuname = nullptr;
    }
    // These two names are the same for all menubar objects, unlike the per-object names given to
    // the added menus below.
    x->mb_menus[MENUBAR_FILE].m_menuname = psym_customfilemenu;
    x->mb_menus[MENUBAR_EDIT].m_menuname = psym_customeditmenu;
    char name[64];
    for (long m = MENUBAR_MINMENUS; m < x->mb_count; m++) {
        // Unique across objects: the interface menus are registered by name.
        snprintf_zero(name, sizeof name, "menubar_%p_%ld", static_cast<void *>(x), m + 1);
        x->mb_menus[m].m_menuname = gensym(name);
    }
}

// Guards the messages that belong inside a script. menubar_about raises the flag and menubar_end
// lowers it, so "about" must come before any file, edit, menutitle or item line.
bool reading(t_menubar *x, symbol *s)
{
    if (!x->mb_reading) {
        object_error(&x->mb_ob, "%s: not reading a script", s->s_name);
        return false;
    }
    return true;
}

void bad_args(t_menubar *x, symbol *s)
{
    object_error(&x->mb_ob, "%s: bad or missing arguments", s->s_name);
}

void *install_now(t_menubar *x, symbol *, short, atom *)
{
    // menubar_int tests the flag when it defers, not when this runs. Two nonzero ints in a row can
    // both be deferred, and this second test keeps the object from being installed and listed
    // twice.
    if (x->mb_ineffect)
        return nullptr;
    g_menubar_seams.install(x);
    x->mb_ineffect = 1;
    s_attached.push_back(x);
    invariants(x);
    return nullptr;
}

void *stop_now(t_menubar *x, symbol *, short, atom *)
{
    menubar_stop(x);
    return nullptr;
}

// menu is a zero-based record. A menu that is out of range, not in use or without an outlet drops
// the number silently.
void output(t_menubar *x, long menu, long n)
{
    if (menu >= 0 && menu < x->mb_count && x->mb_menus[menu].m_inuse && x->mb_menus[menu].m_outlet)
        outlet_int(static_cast<t_outlet *>(x->mb_menus[menu].m_outlet), n);
}

void send_to(object *o, symbol *msg)
{
    if (o)
        object_method_typed(o, msg, 0, nullptr, nullptr);
}

// Turns one menu choice into a number from an outlet or, where the script gave no number for a
// standard File command, into the default message to the application or the front window's object.
void notify_one(t_menubar *x, symbol *what, long n)
{
    if (what == psym_itemchosen) {
        for (long m = 0; m < x->mb_count; m++)
            for (long i = 0; i < x->mb_menus[m].m_count; i++)
                if (x->mb_menus[m].m_items[i].i_menuid == n && n) {
                    output(x, m, x->mb_menus[m].m_items[i].i_number);
                    return;
                }
    } else if (what == psym_customabout) {
        output(x, 0, 1);
    } else if (what == psym_customnew) {
        if (x->mb_newitem)
            output(x, MENUBAR_FILE, x->mb_newitem);
        else
            send_to(csym_plix->s_thing, psym_newjpatcher);
    } else if (what == psym_customopen) {
        if (x->mb_openitem)
            output(x, MENUBAR_FILE, x->mb_openitem);
        else
            send_to(csym_plix->s_thing, psym_jopen);
    } else if (what == psym_customsaveas) {
        if (x->mb_saveasitem)
            output(x, MENUBAR_FILE, x->mb_saveasitem);
        else
            send_to(g_menubar_seams.frontassoc(), psym_windsaveas);
    } else if (what == psym_customsave) {
        // Save has no number of its own and reports one less than Save As: with "saveas 5", Save
        // As sends 5 and Save sends 4.
        if (x->mb_saveasitem)
            output(x, MENUBAR_FILE, x->mb_saveasitem - 1);
        else
            send_to(g_menubar_seams.frontassoc(), csym_windsave);
    } else if (what == psym_backtoplix) {
        defer_low(x, PLIX_METHOD(stop_now), nullptr, 0, nullptr);
    } else if (what == psym_windowmenuindex) {
        output(x, MENUBAR_WINDOW, n);
    }
}

/* ---- Messages ---- */

void menubar_int(t_menubar *x, t_atom_long n)
{
    // Both changes go through defer because menubar_stop asserts that it is on the main thread. An
    // int that asks for the present state does nothing.
    if (n && !x->mb_ineffect)
        defer(x, PLIX_METHOD(install_now), nullptr, 0, nullptr);
    else if (!n && x->mb_ineffect)
        defer(x, PLIX_METHOD(stop_now), nullptr, 0, nullptr);
}

// Opens the script as well as naming the About item: from here until "end" the guarded messages
// are accepted. Without arguments the object reports an error and does not start reading.
void menubar_about(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (ac < 1) {
        bad_args(x, s);
        return;
    }
    x->mb_about = gensym(joined(ac, av).c_str());
    x->mb_reading = 1;
    x->mb_ended = 0;
}

// Stores the number that notify_one sends for a File command; zero gives the command back its
// default action. Any selector other than open and newitem counts as saveas.
void menubar_fileitems(t_menubar *x, symbol *s, long n)
{
    if (s == csym_open)
        x->mb_openitem = n;
    else if (s == psym_newitem)
        x->mb_newitem = n;
    else
        x->mb_saveasitem = n;
}

// These three are bound with A_LONG and so receive no selector; each supplies the symbol that
// menubar_fileitems chooses by.
void menubar_open(t_menubar *x, t_atom_long n) { menubar_fileitems(x, csym_open, (long)n); }
void menubar_newitem(t_menubar *x, t_atom_long n) { menubar_fileitems(x, psym_newitem, (long)n); }
void menubar_saveas(t_menubar *x, t_atom_long n) { menubar_fileitems(x, csym_saveas, (long)n); }

void menubar_closeitem(t_menubar *x)
{
    x->mb_closeitem = 1;
}

void menubar_fileedit(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (!reading(x, s))
        return;
    if (ac < 1 || !is_number(av)) {
        bad_args(x, s);
        return;
    }
    // The first atom is the number to send and the rest is the item's text: "file 3 Export/E" adds
    // "Export" with key 'E' to the File menu and reports 3. A number alone adds an item with empty
    // text.
    add_item(x, s == csym_file ? MENUBAR_FILE : MENUBAR_EDIT, (long)atom_getlong(av), ac - 1, av + 1, 0);
}

void menubar_menutitle(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (!reading(x, s))
        return;
    if (ac < 1 || !is_number(av)) {
        bad_args(x, s);
        return;
    }
    // Scripts count menus from 1 while records count from 0, so the first added menu, 5, is record
    // 4. Both bounds are needed before m - 1 is used as an index: with mb_count 6, only 5 and 6
    // pass.
    const long m = (long)atom_getlong(av);
    if (m < 5) {
        object_error(&x->mb_ob, "menutitle: index must be >= 5 (was %ld)", m);
        return;
    }
    if (m > x->mb_count) {
        object_error(&x->mb_ob, "menutitle: index must be <= %ld (was %ld)", x->mb_count, m);
        return;
    }
    x->mb_menus[m - 1].m_inuse = 1;
    x->mb_menus[m - 1].m_title = gensym(joined(ac - 1, av + 1).c_str());
}

void menubar_item(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (!reading(x, s))
        return;
    if (ac < 2 || !is_number(av) || !is_number(av + 1)) {
        bad_args(x, s);
        return;
    }
    const long m = (long)atom_getlong(av);
    if (m < 5 || m > x->mb_count) {
        object_error(&x->mb_ob, "item: %ld illegal as item number", m);
        return;
    }
    // The menutitle line has to come before the menu's items. After it, "item 5 12 Open/O" puts
    // "Open" in record 4 with the number 12.
    if (!x->mb_menus[m - 1].m_inuse) {
        object_error(&x->mb_ob, "item: menu %ld not initialized with menutitle message", m);
        return;
    }
    add_item(x, m - 1, (long)atom_getlong(av + 1), ac - 2, av + 2, 0);
}

// Unlike file, edit and item, this is accepted outside a script, so a bar can grow while it is in
// effect.
void menubar_append(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (ac < 2 || !is_number(av) || !is_number(av + 1)) {
        bad_args(x, s);
        return;
    }
    const long m = (long)atom_getlong(av);
    // Here 2 is File and 3 is Edit, by their place in the bar, whereas menubar_itemstate takes 1
    // and 2 for the same menus. The first and fourth menus take no items.
    if (m < 2 || m == 4 || m > x->mb_count) {
        object_error(&x->mb_ob, "append: %d illegal as item number", (int)m);
        return;
    }
    if (!x->mb_menus[m - 1].m_inuse) {
        object_error(&x->mb_ob, "append: menu %d not initialized", (int)m);
        return;
    }
    // A bar in effect is told about the new item by its index, the last in the array, which is
    // valid only after add_item has succeeded. Otherwise the item just stays in the model.
    if (add_item(x, m - 1, (long)atom_getlong(av + 1), ac - 2, av + 2, 1) && x->mb_ineffect)
        g_menubar_seams.append(x, m - 1, x->mb_menus[m - 1].m_count - 1);
}

void menubar_itemstate(t_menubar *x, symbol *s, long ac, atom *av)
{
    if (ac < 3 || !is_number(av) || !is_number(av + 1) || !is_number(av + 2)) {
        bad_args(x, s);
        return;
    }
    const long m = (long)atom_getlong(av);
    // 1 and 2 address the custom File and Edit menus; 5 and up the added ones; others are ignored.
    long record = -1;
    if (m == 1)
        record = MENUBAR_FILE;
    else if (m == 2)
        record = MENUBAR_EDIT;
    else if (m >= 5 && m <= x->mb_count)
        record = m - 1;
    if (record < 0)
        return;
    // The selector becomes a code for the window layer: 0 check, 1 mark, 2 enable. The item and
    // the new value are passed on as given.
    const long what = s == psym_checkitem ? 0 : s == psym_markitem ? 1 : 2;
    g_menubar_seams.itemstate(x, record, (long)atom_getlong(av + 1), what, (long)atom_getlong(av + 2));
}

void menubar_end(t_menubar *x)
{
    if (x->mb_reading)
        x->mb_ended = 1;
    // "#X" is cleared only if it still names this object, since another object may have taken the
    // symbol in the meantime.
    if (csym_pound_X->s_thing == &x->mb_ob)
        csym_pound_X->s_thing = nullptr;
    x->mb_reading = 0;
}

// Writes one item as a script line. A menu of 0 leaves out the menu number, as in "#X file 3
// Export/E"; otherwise it is the 1-based number, as in "#X item 5 12 Open/O".
void write_item(t_binbuf *b, symbol *sel, long menu, const t_mbitem &it)
{
    char text[MENUBAR_TEXTSIZE];
    menubar_format(&it, text, sizeof text);
    long ac = 0;
    atom *av = nullptr;
    // The text is split into atoms again so that the line holds separate words, the form in which
    // the message handlers receive it. The array is allocated for this call and freed once its
    // atoms are copied into msg.
    atom_setparse(&ac, &av, text);
    std::vector<atom> msg(4);
    atom_setsym(&msg[0], csym_pound_X);
    atom_setsym(&msg[1], sel);
    long head = 2;
    if (menu > 0)
        atom_setlong(&msg[head++], menu);
    atom_setlong(&msg[head++], it.i_number);
    // Drops the fourth slot when no menu number was written, so the text follows the item number
    // directly.
    msg.resize((size_t)head);
    for (long i = 0; i < ac; i++)
        msg.push_back(av[i]);
    if (av)
        sysmem_freeptr(av);
    binbuf_insert(b, nullptr, (long)msg.size(), msg.data());
}

// Writes the model as the script that rebuilds it. The order of lines is part of the format,
// because the handlers that read it back refuse lines that come too early.
void menubar_save(t_menubar *x, t_binbuf *b)
{
    if (!b)
        return;
    // The creation line belongs only in a patcher file. The text for the editor is evaluated on
    // the object that already exists, so menubar_dblclick sets mb_editing to leave it out.
    if (!x->mb_editing)
        binbuf_vinsert(b, "ssll", csym_pound_N, csym_menubar, (t_atom_long)x->mb_count,
                       (t_atom_long)x->mb_flags);
    {
        // The about line is written whatever the other settings are, and ahead of the items,
        // because reading it is what makes the object accept them.
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, x->mb_about->s_name);
        std::vector<atom> msg(2);
        atom_setsym(&msg[0], csym_pound_X);
        atom_setsym(&msg[1], psym_about);
        for (long i = 0; i < ac; i++)
            msg.push_back(av[i]);
        if (av)
            sysmem_freeptr(av);
        binbuf_insert(b, nullptr, (long)msg.size(), msg.data());
    }
    if (x->mb_openitem)
        binbuf_vinsert(b, "ssl", csym_pound_X, csym_open, (t_atom_long)x->mb_openitem);
    if (x->mb_newitem)
        binbuf_vinsert(b, "ssl", csym_pound_X, psym_newitem, (t_atom_long)x->mb_newitem);
    if (x->mb_saveasitem)
        binbuf_vinsert(b, "ssl", csym_pound_X, csym_saveas, (t_atom_long)x->mb_saveasitem);
    if (x->mb_closeitem)
        binbuf_vinsert(b, "ss", csym_pound_X, psym_closeitem);
    for (long i = 0; i < x->mb_menus[MENUBAR_FILE].m_count; i++)
        write_item(b, csym_file, 0, x->mb_menus[MENUBAR_FILE].m_items[i]);
    for (long i = 0; i < x->mb_menus[MENUBAR_EDIT].m_count; i++)
        write_item(b, csym_edit, 0, x->mb_menus[MENUBAR_EDIT].m_items[i]);
    for (long m = MENUBAR_MINMENUS; m < x->mb_count; m++) {
        const t_mbmenu &menu = x->mb_menus[m];
        if (!menu.m_inuse)
            continue;
        {
            long ac = 0;
            atom *av = nullptr;
            atom_setparse(&ac, &av, menu.m_title ? menu.m_title->s_name : "");
            std::vector<atom> msg(3);
            atom_setsym(&msg[0], csym_pound_X);
            atom_setsym(&msg[1], psym_menutitle);
            // Record 4 is written as menu 5, the number that menubar_menutitle turns back into a
            // record. The title precedes the items for the same reason: it marks the menu as in
            // use.
            atom_setlong(&msg[2], m + 1);
            for (long i = 0; i < ac; i++)
                msg.push_back(av[i]);
            if (av)
                sysmem_freeptr(av);
            binbuf_insert(b, nullptr, (long)msg.size(), msg.data());
        }
        for (long i = 0; i < menu.m_count; i++)
            write_item(b, psym_item, m + 1, menu.m_items[i]);
    }
    binbuf_vinsert(b, "ss", csym_pound_X, psym_end);
}

// Turns the model into text, has it edited, then rebuilds the model from the result. Nothing in
// the model changes until the edited text has been put into a new binbuf, so each earlier return
// leaves the bar as it was.
void menubar_dblclick(t_menubar *x)
{
    t_binbuf *b = binbuf_new();
    if (!b)
        return;
    x->mb_editing = 1;
    menubar_save(x, b);
    x->mb_editing = 0;
    std::string text;
    long size = 0;
    if (t_handle h = sysmem_newhandle(0)) {
        if (binbuf_totext(b, h, &size) == 0 && size > 0)
            text.assign(*h, (size_t)size);
        sysmem_freehandle(h);
    }
    object_free(b);
    char *edited = g_menubar_seams.editscript(&x->mb_ob, "menubar script", text.c_str());
    if (!edited) {
        // A null answer from the default seam posts an error; from a replaced one it just ends the
        // edit quietly.
        if (g_menubar_seams.editscript == g_menubar_seams_defaults.editscript)
            object_error(&x->mb_ob, "menubar script: editing is not available yet");
        return;
    }
    t_binbuf *parsed = binbuf_new();
    if (!parsed) {
        sysmem_freeptr(edited);
        return;
    }
    // The edited text belongs to this method, so an editor seam must return memory that
    // sysmem_freeptr can release.
    binbuf_text(parsed, &edited, (long)strlen(edited));
    sysmem_freeptr(edited);
    const bool was = x->mb_ineffect;
    // The bar must come down before reset frees the items it was built from; it is installed again
    // from the new model at the end.
    if (was)
        menubar_stop(x);
    object *saved = csym_pound_X->s_thing;
    csym_pound_X->s_thing = &x->mb_ob;
    reset(x);
    // Every line of the script names its receiver ("#X", bound to this object just above), as in a patcher
    // file: evaluated with the object as the receiver, the first line's "#X" was taken for a message.
    binbuf_eval(parsed, 0, nullptr, nullptr);
    // An earlier binding to another object is put back. One to this object is cleared instead,
    // since its script has now been read.
    csym_pound_X->s_thing = saved == &x->mb_ob ? nullptr : saved;
    object_free(parsed);
    if (was)
        install_now(x, nullptr, 0, nullptr);
}

// text must have room for 512 bytes. Kind 1 describes the inlet; otherwise n is the zero-based
// outlet, named by its menu's title or, if that is missing or empty, by its number, so n = 4 gives
// "Menu 5".
void menubar_assist(t_menubar *x, void *, long kind, long n, char *text)
{
    if (kind == 1) {
        snprintf_zero(text, 512, "1 Enables Menus, 0 Disables Menus");
    } else if (n >= 0 && n < x->mb_count) {
        symbol *title = x->mb_menus[n].m_title;
        if (title && title->s_name[0])
            snprintf_zero(text, 512, "%s Menu Item Index Chosen", title->s_name);
        else
            snprintf_zero(text, 512, "Menu %ld Item Index Chosen", n + 1);
    }
}

void *menubar_new(t_atom_long count, t_atom_long flags)
{
    auto *x = static_cast<t_menubar *>(object_alloc(s_menubar_class));
    if (!x)
        return nullptr;
    // Counts outside the range are clamped, not refused. This must come before reset, which names
    // the added menus up to mb_count.
    x->mb_count = (long)std::min<t_atom_long>(std::max<t_atom_long>(count, MENUBAR_MINMENUS), MENUBAR_MAXMENUS);
    x->mb_flags = (long)flags;
    reset(x);
    for (long m = x->mb_count - 1; m >= 0; m--)   // right to left: menu 1 is the leftmost
        x->mb_menus[m].m_outlet = outlet_new(x, "int");
    // The script lines of an older patcher file that follow the object's own line reach it through "#X".
    csym_pound_X->s_thing = &x->mb_ob;
    invariants(x);
    return x;
}

void menubar_free(t_menubar *x)
{
    // Stopping takes the object off s_attached, so no later notification can reach freed memory,
    // and it happens while the items still exist. "#X" is cleared below for the same reason.
    if (x->mb_ineffect)
        menubar_stop(x);
    if (csym_pound_X->s_thing == &x->mb_ob)
        csym_pound_X->s_thing = nullptr;
    g_menubar_seams.forget(x);
    free_menus(x);
}

/* ---- The receiver ---- */

void receiver_anything(object *, symbol *s, long ac, atom *av)
{
    // Commands need at least one atom, but its value is not used: zero is passed on in its place.
    if (s == psym_customabout || s == psym_customnew || s == psym_customopen || s == psym_customclose ||
        s == psym_customsaveas || s == psym_customsave || s == psym_backtoplix) {
        if (ac >= 1)
            menubar_notify_all(s, 0);
    } else if (s == psym_windowmenuindex) {
        if (ac >= 1 && is_number(av))
            menubar_notify_all(s, (long)atom_getlong(av));
    } else if (ac >= 1 && is_number(av)) {
        // Any other selector that comes with a number is taken as a chosen item, and the number as
        // its installed id.
        menubar_notify_all(psym_itemchosen, (long)atom_getlong(av));
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

void menubar_parse(const char *written, char *text, long size, long *key, char *enabled)
{
    std::string s = written ? written : "";
    *enabled = 1;
    *key = 0;
    // The parenthesis goes first, so the length test below counts only the text and the shortcut.
    if (!s.empty() && s[0] == '(') {
        *enabled = 0;
        s.erase(0, 1);
    }
    const size_t n = s.size();
    // At least one byte of text must precede the slash: "A/Q" gives "A" with key 'Q', while "/Q"
    // stays as plain text with no key. The cast keeps bytes above 127 from reaching isprint as
    // negative values.
    if (n > 2 && s[n - 2] == '/' && std::isprint(static_cast<unsigned char>(s[n - 1]))) {
        *key = static_cast<unsigned char>(s[n - 1]);
        s.erase(n - 2);
    }
    strncpy_zero(text, fit(s, size).c_str(), size);
}

// The reverse of menubar_parse: a disabled "Undo" with key 'Z' is written as "(Undo/Z".
void menubar_format(const t_mbitem *item, char *out, long size)
{
    std::string s = item->i_enabled ? "" : "(";
    s += item->i_text ? item->i_text->s_name : "";
    if (item->i_key) {
        s += '/';
        s += (char)item->i_key;
    }
    strncpy_zero(out, fit(s, size).c_str(), size);
}

void menubar_notify_all(symbol *what, long n)
{
    const std::vector<t_menubar *> now = s_attached;   // an output may restore a bar
    for (t_menubar *x : now)
        if (std::find(s_attached.begin(), s_attached.end(), x) != s_attached.end())
            notify_one(x, what, n);
}

// May be called for an object that is not in effect: nothing is erased and restore is not called.
void menubar_stop(t_menubar *x)
{
    assert(systhread_ismainthread());
    auto it = std::find(s_attached.begin(), s_attached.end(), x);
    if (it != s_attached.end())
        s_attached.erase(it);
    const bool was = x->mb_ineffect;
    // The list and the flag are both settled before restore runs, so anything it sets off already
    // sees the object as out of effect.
    x->mb_ineffect = 0;
    if (was)
        g_menubar_seams.restore(x);
    invariants(x);
}

void menubar_initclass(void)
{
    if (s_menubar_class)
        return;
    plixclass *c = class_new("menubar", PLIX_METHOD(menubar_new), PLIX_METHOD(menubar_free),
                             (long)sizeof(t_menubar), nullptr, A_DEFLONG, A_DEFLONG, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(menubar_int), "int", A_LONG, 0);
    // Where one handler serves several names, A_GIMME passes it the selector, which is how
    // menubar_fileedit and menubar_itemstate tell their messages apart.
    class_addmethod(c, PLIX_METHOD(menubar_about), "about", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_about), "apple", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_open), "open", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(menubar_newitem), "newitem", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(menubar_saveas), "saveas", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(menubar_closeitem), "closeitem", 0);
    class_addmethod(c, PLIX_METHOD(menubar_fileedit), "file", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_fileedit), "edit", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_menutitle), "menutitle", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_item), "item", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_append), "append", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_itemstate), "checkitem", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_itemstate), "markitem", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_itemstate), "enableitem", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(menubar_end), "end", 0);
    class_addmethod(c, PLIX_METHOD(menubar_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(menubar_save), "save", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(menubar_stop), "stop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(menubar_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_menubar_class = c;

    // The receiver has no constructor and needs no fields beyond the object header. If its class
    // cannot be made, the menubar class above stays registered.
    plixclass *r = class_new("mbreceiver", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    if (!r)
        return;
    class_addmethod(r, PLIX_METHOD(receiver_anything), "anything", A_GIMME, 0);
    class_register(csym_nobox, r);
    s_receiverClass = r;
    s_receiver = static_cast<object *>(object_alloc(r));
    if (s_receiver) {
        object_register(csym_nobox, symbol_unique(), s_receiver);
        // Binding the symbol is what lets the window layer reach the receiver by the name
        // "menubar".
        csym_menubar->s_thing = s_receiver;
    }
}

PLIX_EXTERN_C_END
