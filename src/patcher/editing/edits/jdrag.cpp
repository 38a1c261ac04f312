/*
** The drag description ("jdrag"): the dragged items (string, source object, roles), the drop actions the
** target offered and the drop point, and the readers of dropped bytes (a text/uri-list, a colour's text).
** Invariants: there is one description, kept by the system and emptied for each new drag; every action's
** receiver and message are set; an item index handed to an action is below the item count; the readers never
** read past the length they are given.
*/
#include "patcher/editing/edits/drop.h"

#include "data/translate/translate.h"
#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "data/translate/translate.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/system/sysinfo.h"
#include "kernel/threads/sysprocess.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// The drag record's state lives in a named namespace: the record itself is a global type, and a global type
// may not hold a member of a type private to one source.
namespace jdrag_detail {

struct dragitem {
    std::string name;
    std::string quoted;
    object *source;
    std::vector<symbol *> roles;
    bool owned = false;   /* the source is freed with the drag */
};

struct dragaction {
    object *receiver;
    symbol *message;
    std::string label;
    symbol *arg;
    bool iterated;
    bool filled = false; /* the label is final text (its maker formatted it): the menu fills no "%s" in it */
};

struct dragstate {
    std::vector<dragitem> items;
    std::vector<dragaction> actions;
    t_pt location{0, 0};
    long globalx = 0, globaly = 0;   /* the screen point of the drop: the drop menu opens there */
    long forcemenu = 0;
    t_jbox *placement = nullptr;   /* the box the next made box goes beside, or null */
    symbol *key = nullptr;         /* the content key of a drag started by jdrag_newhash, else null */
    long select = 1;               /* boxes the running action makes are selected (the first item may clear it) */
};

} // namespace jdrag_detail

namespace {

using jdrag_detail::dragaction;
using jdrag_detail::dragitem;
using jdrag_detail::dragstate;

plixclass *s_dragclass = nullptr;
plixclass *s_colorclass = nullptr;

// The one drag description: made by the first jdrag_new and reinitialised by every later one. Its text form is
// the only text that names a drag; any other text, a stale address included, names none. (A caller that
// frees it anyway only makes the next jdrag_new make it again.)
struct _jdrag *s_jdrag_live = nullptr;
char s_jdrag_textform[64];

// Item names and action labels longer than this are cut (at a character boundary).
constexpr size_t k_jdrag_maxtext = 2047;

// A menu entry shows at most this many bytes of its text.
constexpr size_t k_jdrag_menutext = 255;

std::string jdrag_bounded_to(std::string s, size_t most)
{
    if (s.size() > most) {
        size_t n = most;
        while (n > 0 && ((unsigned char)s[n] & 0xC0) == 0x80)
            n--;
        s.resize(n);
    }
    return s;
}

std::string jdrag_bounded(const char *text)
{
    return jdrag_bounded_to(text ? text : "", k_jdrag_maxtext);
}

/* The drop menu's text of an action label: its first "%s" replaced by the item name. */
std::string jdrag_menutext(const std::string &label, const std::string &item)
{
    const size_t at = label.find("%s");
    if (at == std::string::npos)
        return label;
    return label.substr(0, at) + item + label.substr(at + 2);
}

struct colorsource {
    object ob;
    double color[4];
    symbol *label;   /* the colour attribute it was dragged from; the empty symbol when none */
};

} // namespace

struct _jdrag {
    object ob;
    jdrag_detail::dragstate *state;
};

namespace {

void jdrag_free(t_jdrag *d)
{
    if (s_jdrag_live == d)
        s_jdrag_live = nullptr;
    if (d->state)
        for (const dragitem &it : d->state->items)
            if (it.owned && it.source)
                object_free(it.source);
    delete d->state;
    d->state = nullptr;
}

// A new drag in the one description: what the last drag held goes (the objects it owned freed), and so do
// its offers, its placement box, forcemenu and content key. The drop point and select flag stay until set.
void jdrag_reinit(t_jdrag *d)
{
    dragstate *s = d->state;
    std::vector<dragitem> items;
    items.swap(s->items);
    s->actions.clear();
    s->placement = nullptr;
    s->forcemenu = 0;
    s->key = nullptr;
    for (const dragitem &it : items)
        if (it.owned && it.source)
            object_free(it.source);
}

void check(t_jdrag *d)
{
#ifndef NDEBUG
    for (const dragaction &a : d->state->actions)
        assert(a.receiver && a.message);
#else
    (void)d;
#endif
}

/* The messages other objects send a drag (a box's "acceptsdrag_unlocked" offers its actions with "add"). */
void *m_matchdragrole(t_jdrag *d, symbol *role, void *flags)
{
    return (void *)(t_ptr_int)jdrag_matchdragrole_flags(d, role, (long)(t_ptr_int)flags);
}
void m_add(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg)
{
    jdrag_add(d, receiver, message, label, arg);
}
void m_add_iterated(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg)
{
    jdrag_add_iterated(d, receiver, message, label, arg);
}
void *m_getitemstring(t_jdrag *d, t_ptr_int index, t_ptr_int quoted)
{
    return (void *)jdrag_getitemstring(d, (long)index, (long)quoted);
}
void *m_getobject(t_jdrag *d, t_ptr_int index)
{
    return jdrag_getobject(d, (long)index);
}
void *m_itemcount(t_jdrag *d)
{
    return (void *)(t_ptr_int)jdrag_itemcount(d);
}
void m_setglobalcoords(t_jdrag *d, t_ptr_int x, t_ptr_int y)
{
    jdrag_setglobalcoords(d, (long)x, (long)y);
}
/* The "forcemenu" attribute (a char): read and set by name, as targets do. */
t_plixerr m_forcemenu_get(t_jdrag *d, void *, long *argc, atom **argv)
{
    char alloc = 0;
    if (!argc || !argv || atom_alloc(argc, argv, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setlong(*argv, jdrag_getforcemenu(d));
    return PLIX_ERR_NONE;
}
t_plixerr m_forcemenu_set(t_jdrag *d, void *, long argc, atom *argv)
{
    if (argc > 0 && argv)
        jdrag_setforcemenu(d, atom_getlong(argv) != 0 ? 1 : 0);
    return PLIX_ERR_NONE;
}

int hexval(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ends_with(const std::string &s, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != suffix[i])
            return false;
    return true;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long jdrag_initclass(void)
{
    if (!s_dragclass) {
        plixclass *c = class_new("jdrag", nullptr, PLIX_METHOD(jdrag_free), (long)sizeof(t_jdrag), nullptr, 0);
        if (!c)
            return -1;
        class_addmethod(c, PLIX_METHOD(m_matchdragrole), "matchdragrole", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_add), "add", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_add_iterated), "add_iterated", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_getitemstring), "getitemstring", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_getobject), "getobject", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_itemcount), "itemcount", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(m_setglobalcoords), "setglobalcoords", A_CANT, 0);
        class_addattr(c, attribute_new("forcemenu", csym_char, 0, PLIX_METHOD(m_forcemenu_get),
                                       PLIX_METHOD(m_forcemenu_set)));
        class_register(csym_nobox, c);
        s_dragclass = c;
    }
    if (!s_colorclass) {
        plixclass *c = class_new("jdragcolor", nullptr, nullptr, (long)sizeof(colorsource), nullptr, 0);
        if (!c)
            return -1;
        class_addattr(c, attr_offset_array_new("color", csym_float64, 4, 0, nullptr, nullptr,
                                               0, (long)offsetof(colorsource, color)));
        class_addattr(c, attr_offset_new("label", csym_symbol, 0, nullptr, nullptr, (long)offsetof(colorsource, label)));
        class_register(csym_nobox, c);
        s_colorclass = c;
    }
    return 0;
}

t_jdrag *jdrag_new(void)
{
    if (!s_dragclass)
        jdrag_initclass();
    if (t_jdrag *d = s_jdrag_live) {
        jdrag_reinit(d);
        return d;
    }
    auto *d = static_cast<t_jdrag *>(object_alloc(s_dragclass));
    if (d)
        d->state = new (std::nothrow) dragstate;
    if (d && !d->state) {
        object_free(d);
        return nullptr;
    }
    if (d)
        s_jdrag_live = d;
    return d;
}

t_jdrag *jdrag_newhash(symbol *key, char *isnew)
{
    if (key && s_jdrag_live && s_jdrag_live->state->key == key) {
        if (isnew)
            *isnew = 0;
        return s_jdrag_live;
    }
    t_jdrag *d = jdrag_new();
    if (d)
        d->state->key = key;
    if (isnew)
        *isnew = d ? 1 : 0;
    return d;
}

t_jdrag *jdrag_keep(t_jdrag *d)
{
    // There is one description, and the system keeps it for good.
    assert(!d || d == s_jdrag_live);
    return d;
}

symbol *jdrag_getkey(t_jdrag *d)
{
    return d ? d->state->key : nullptr;
}

t_jdrag *jdrag_getlive(void)
{
    return s_jdrag_live;
}

const char *jdrag_tostring(t_jdrag *d)
{
    if (!d)
        return "";
    std::snprintf(s_jdrag_textform, sizeof s_jdrag_textform, "%p", (void *)d);
    return s_jdrag_textform;
}

t_jdrag *jdrag_fromstring(const char *text)
{
    // Compared as text with the live description's own form: an address read from the text is never
    // followed, so a forged or stale one costs nothing.
    if (!text || !s_jdrag_live)
        return nullptr;
    char mine[sizeof s_jdrag_textform];
    std::snprintf(mine, sizeof mine, "%p", (void *)s_jdrag_live);
    if (std::strcmp(text, mine) != 0)
        return nullptr;
    assert(object_classname((object *)s_jdrag_live) == gensym("jdrag"));
    return s_jdrag_live;
}

void jdrag_additem(t_jdrag *d, const char *name, object *source, long rolec, symbol **rolev)
{
    if (!d)
        return;
    dragitem it;
    it.name = jdrag_bounded(name);
    it.quoted = it.name.find(' ') != std::string::npos ? "\"" + it.name + "\"" : it.name;
    it.source = source;
    for (long i = 0; i < rolec && rolev; i++)
        if (rolev[i])
            it.roles.push_back(rolev[i]);
    d->state->items.push_back(std::move(it));
}

void jdrag_addowned(t_jdrag *d, const char *name, object *source, long rolec, symbol **rolev)
{
    if (!d) {
        if (source)
            object_free(source);
        return;
    }
    jdrag_additem(d, name, source, rolec, rolev);
    d->state->items.back().owned = source != nullptr;
}

void jdrag_addsource(t_jdrag *d, object *source)
{
    if (!d || !source)
        return;
    // The item borrows its source: the name is what the source answers to "getname", the role its "dragrole".
    static symbol *const getname = gensym("getname");
    static symbol *const dragrole = gensym("dragrole");
    symbol *name = nullptr;
    if (zgetfn(source, getname))
        object_method(source, getname, &name);
    symbol *role = object_attr_getsym(source, dragrole);
    if (role && !role->s_name[0])
        role = nullptr;
    jdrag_additem(d, name ? name->s_name : "", source, role ? 1 : 0, role ? &role : nullptr);
}

void jdrag_setitemname(t_jdrag *d, long index, const char *name)
{
    if (!d || index < 0 || index >= (long)d->state->items.size())
        return;
    dragitem &it = d->state->items[(size_t)index];
    it.name = jdrag_bounded(name);
    it.quoted = it.name.find(' ') != std::string::npos ? "\"" + it.name + "\"" : it.name;
    // The item's object answers "getname" with the same name from now on.
    static symbol *const setname = gensym("setname");
    if (it.source && zgetfn(it.source, setname))
        object_method(it.source, setname, gensym(it.name.c_str()));
}

void jdrag_path_process_cb(t_jdrag *d, long index)
{
    const char *full = jdrag_getitemstring(d, index, 0);
    if (!full[0] || std::strlen(full) >= MAX_PATH_CHARS)
        return;
    // The folder and file of the name; a name that splits into no file is looked up whole.
    short folder = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(full, &folder, file) != 0 || !file[0]) {
        folder = 0;
        std::snprintf(file, sizeof file, "%s", full);
    }
    // Only where the search path finds that very file does the bare name stand for it.
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", file);
    short where = 0;
    t_fourcc type = 0;
    if (locatefile_extended_flags(found, &where, &type, nullptr, 0,
                                  LOCATEFILE_NOCOLLECTIVES | LOCATEFILE_NOPATCHERFOLDER) != 0)
        return;
    if (!found[0] || folder == 0 || where != folder)
        return;
    const std::string bare = found;   // the name may be given back in the case found on disk
    jdrag_setitemname(d, index, bare.c_str());
}

void jdrag_path_process(t_jdrag *d)
{
    const long n = jdrag_itemcount(d);
    for (long i = 0; i < n; i++)
        jdrag_path_process_cb(d, i);
}

long jdrag_itemcount(t_jdrag *d)
{
    return d ? (long)d->state->items.size() : 0;
}

const char *jdrag_getitemstring(t_jdrag *d, long index, long quoted)
{
    if (!d || index < 0 || index >= (long)d->state->items.size())
        return "";
    const dragitem &it = d->state->items[(size_t)index];
    return quoted ? it.quoted.c_str() : it.name.c_str();
}

symbol *jdrag_getitemsymbol(t_jdrag *d, long index)
{
    const char *name = jdrag_getitemstring(d, index, 0);
    // Item names are bounded below a full name's size; the reductions below work in such buffers.
    static_assert(k_jdrag_maxtext < MAX_PATH_CHARS, "an item name fits a full-name buffer");
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", name);
    // A path goes by its file part; a name that does not split (a file not there, a folder) stays whole.
    if (path_namehasseparators(name, nullptr)) {
        short folder = 0;
        char part[MAX_PATH_CHARS] = "";
        if (path_frompathname(name, &folder, part) == 0 && part[0])
            std::snprintf(file, sizeof file, "%s", part);
    }
    // A patcher document is named without its suffix, as an abstraction is typed.
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    typelist_make(types, TYPELIST_PATCHERS, &count);
    fileformat_stripsuffix(file, types, count);
    return gensym(file);
}

void jdrag_attribute_getnames(t_jdrag *d, long *count, atom **names)
{
    if (!count || !names)
        return;
    *count = 0;
    *names = nullptr;
    const long n = jdrag_itemcount(d);
    if (n <= 0)
        return;
    auto *out = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)n * (t_ptr_size)sizeof(atom)));
    if (!out)
        return;
    for (long i = 0; i < n; i++)
        atom_setsym(out + i, gensym(jdrag_getitemstring(d, i, 0)));
    *count = n;
    *names = out;
}

object *jdrag_getobject(t_jdrag *d, long index)
{
    if (!d || index < 0 || index >= (long)d->state->items.size())
        return nullptr;
    return d->state->items[(size_t)index].source;
}

long jdrag_matchdragrole(t_jdrag *d, symbol *role)
{
    return jdrag_matchdragrole_flags(d, role, JDRAG_MATCH_ANY);
}

long jdrag_matchdragrole_flags(t_jdrag *d, symbol *role, long flags)
{
    if (!d || !role || d->state->items.empty())
        return 0;
    const bool any = (flags & JDRAG_MATCH_ANY) != 0;
    for (const dragitem &it : d->state->items) {
        bool has = false;
        for (symbol *r : it.roles)
            if (r == role)
                has = true;
        if (any && has)
            return 1;
        if (!any && !has)
            return 0;
    }
    return any ? 0 : 1;
}

void jdrag_setlocation(t_jdrag *d, double x, double y)
{
    if (d)
        d->state->location = t_pt{x, y};
}

void jdrag_getlocation(t_jdrag *d, long index, t_pt *out)
{
    if (!out)
        return;
    *out = d ? d->state->location : t_pt{0, 0};
    if (index > 0) {
        out->x += 25. * (double)index;
        out->y += 25. * (double)index;
    }
}

void jdrag_setglobalcoords(t_jdrag *d, long x, long y)
{
    if (!d)
        return;
    d->state->globalx = x;
    d->state->globaly = y;
}

void jdrag_getglobalcoords(t_jdrag *d, long *x, long *y)
{
    if (x)
        *x = d ? d->state->globalx : 0;
    if (y)
        *y = d ? d->state->globaly : 0;
}

static void add_action(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg, bool iterated,
                       bool filled = false)
{
    if (!d || !receiver || !message)
        return;
    d->state->actions.push_back(dragaction{receiver, message, jdrag_bounded(label), arg, iterated, filled});
    check(d);
}

void jdrag_add_filled(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg, long iterated)
{
    add_action(d, receiver, message, label, arg, iterated != 0, true);
}

void jdrag_add(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg)
{
    add_action(d, receiver, message, label, arg, false);
}

void jdrag_add_iterated(t_jdrag *d, object *receiver, symbol *message, const char *label, symbol *arg)
{
    add_action(d, receiver, message, label, arg, true);
}

void jdrag_object_add(t_jdrag *d, object *x, symbol *message)
{
    if (!d || !x || !message || d->state->items.empty())
        return;
    object *box = nullptr;
    if (object_obex_lookup(x, csym_pound_B, &box) != 0 || !box)
        return;
    const char *item = jdrag_getitemstring(d, 0, 0);
    char label[2048];
    sprintf_tr(label, sizeof label, "Read %s into this object", item);
    jdrag_add_filled(d, box, gensym("drag_newobj_message"), label, message, 0);
    t_jpatcher *p = jbox_get_patcher(reinterpret_cast<t_jbox *>(box));
    if (p && !p->p_locked) {
        sprintf_tr(label, sizeof label, "Connect a message box containing %s %s to this object",
                      message->s_name, item);
        jdrag_add_filled(d, box, gensym("drag_jbox_connect"), label, message, 0);
    }
}

long jdrag_getselect(t_jdrag *d)
{
    return d ? d->state->select : 1;
}

long jdrag_actioncount(t_jdrag *d)
{
    return d ? (long)d->state->actions.size() : 0;
}

const char *jdrag_getactionlabel(t_jdrag *d, long index)
{
    if (!d || index < 0 || index >= (long)d->state->actions.size())
        return nullptr;
    return d->state->actions[(size_t)index].label.c_str();
}

object *jdrag_getactionreceiver(t_jdrag *d, long index)
{
    if (!d || index < 0 || index >= (long)d->state->actions.size())
        return nullptr;
    return d->state->actions[(size_t)index].receiver;
}

symbol *jdrag_getactionmessage(t_jdrag *d, long index)
{
    if (!d || index < 0 || index >= (long)d->state->actions.size())
        return nullptr;
    return d->state->actions[(size_t)index].message;
}

symbol *jdrag_getactionarg(t_jdrag *d, long index)
{
    if (!d || index < 0 || index >= (long)d->state->actions.size())
        return nullptr;
    return d->state->actions[(size_t)index].arg;
}

void jdrag_clearactions(t_jdrag *d)
{
    if (d)
        d->state->actions.clear();
}

struct _jdrag_actions {
    std::vector<dragaction> actions;
};

t_jdrag_actions *jdrag_stashactions(t_jdrag *d)
{
    if (!d)
        return nullptr;
    auto *kept = new (std::nothrow) t_jdrag_actions;
    if (!kept)
        return nullptr;
    kept->actions.swap(d->state->actions);
    return kept;
}

void jdrag_unstashactions(t_jdrag *d, t_jdrag_actions *kept, long restore)
{
    if (d && kept && restore)
        d->state->actions.swap(kept->actions);
    delete kept;
}

void jdrag_setforcemenu(t_jdrag *d, long onoff)
{
    if (d)
        d->state->forcemenu = onoff ? 1 : 0;
}

long jdrag_getforcemenu(t_jdrag *d)
{
    return d ? d->state->forcemenu : 0;
}

void jdrag_setboxlocation(t_jdrag *d, t_jbox *box)
{
    if (d)
        d->state->placement = box;
}

t_jbox *jdrag_takeboxlocation(t_jdrag *d)
{
    if (!d)
        return nullptr;
    t_jbox *b = d->state->placement;
    d->state->placement = nullptr;
    return b;
}

void jdrag_box_add(t_jdrag *d, t_jbox *box, symbol *message)
{
    if (!d || !box || !message || d->state->items.empty())
        return;
    const char *item = d->state->items[0].name.c_str();
    char label[2048];
    sprintf_tr(label, sizeof label, "Read %s into this object (using message %s)", item, message->s_name);
    jdrag_add_filled(d, (object *)box, gensym("drag_jbox_message"), label, message, 0);
    t_jpatcher *p = box->b_patcher;
    if (p && p->p_locked)
        return;
    sprintf_tr(label, sizeof label, "Connect a message box containing %s %s to this object", message->s_name,
                  item);
    jdrag_add_filled(d, (object *)box, gensym("drag_jbox_connect"), label, message, 0);
}

t_plixerr jdrag_process_drop(t_jdrag *d, object *view)
{
    if (!d || d->state->actions.empty())
        return -1;
    long chosen = 0;
    const long n = (long)d->state->actions.size();
    // A drop with Option held may come from another program, and a menu may follow: the application comes
    // to the front first.
    if (OptionKeyDown())
        sysprocess_activate(sysprocess_getcurrentid());
    // The menu is for a user who asks for it (Option held at the drop) or a target that wants the choice
    // made (forcemenu); otherwise the first offer runs.
    if (n > 1 && (d->state->forcemenu || OptionKeyDown())) {
        // A "%s" in a label stands for the first item's name; every other character, a "%" of a file name
        // included, is shown as it is (the label is never read as a format).
        const std::string item = d->state->items.empty() ? std::string() : d->state->items[0].name;
        std::vector<std::string> texts;
        for (const dragaction &a : d->state->actions)
            texts.push_back(jdrag_bounded_to(a.filled ? a.label : jdrag_menutext(a.label, item), k_jdrag_menutext));
        std::vector<const char *> labels;
        for (const std::string &t : texts)
            labels.push_back(t.c_str());
        chosen = g_jdrag_seams.choose_action(view, n, labels.data());
        if (chosen < 0 || chosen >= n)
            return -1;
    }
    // A copy: the action may offer or clear actions of this drag while it runs.
    const dragaction a = d->state->actions[(size_t)chosen];
    const long count = a.iterated ? (long)d->state->items.size() : 1;
    static symbol *const selectdropped = gensym("selectdropped");
    for (long i = 0; i < count; i++) {
        // Before each run the first item's object may say that what the drop makes is not to be selected.
        d->state->select = 1;
        object *first = d->state->items.empty() ? nullptr : d->state->items[0].source;
        if (first && zgetfn(first, selectdropped))
            object_method(first, selectdropped, &d->state->select);
        object_method(a.receiver, a.message, d, (t_ptr_int)i, view, a.arg);
    }
    return 0;
}

long jdrag_parse_urilist(const char *text, long length, t_jdrag_pathfn fn, void *ctx)
{
    if (!text || length <= 0)
        return 0;
    long found = 0;
    long pos = 0;
    std::string path;
    while (pos < length) {
        long end = pos;
        while (end < length && text[end] != '\n' && text[end] != '\r')
            end++;
        const char *line = text + pos;
        long n = end - pos;
        pos = end + 1;
        while (n > 0 && (line[0] == ' ' || line[0] == '\t')) {
            line++;
            n--;
        }
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t'))
            n--;
        if (n <= 0 || line[0] == '#')
            continue;
        if (n < 5 || std::strncmp(line, "file:", 5) != 0)
            continue;
        long k = 5;
        // "file:///path" and "file://localhost/path" name local files; "file:/path" too. Another host is
        // a file elsewhere, which cannot be opened here.
        if (k + 1 < n && line[k] == '/' && line[k + 1] == '/') {
            k += 2;
            const long hoststart = k;
            while (k < n && line[k] != '/')
                k++;
            const long hostlen = k - hoststart;
            if (hostlen != 0 && !(hostlen == 9 && std::strncmp(line + hoststart, "localhost", 9) == 0))
                continue;
        }
        if (k >= n || line[k] != '/')
            continue;
        path.clear();
        bool bad = false;
        for (; k < n; k++) {
            char c = line[k];
            if (c == '%') {
                const int hi = k + 1 < n ? hexval(line[k + 1]) : -1;
                const int lo = k + 2 < n ? hexval(line[k + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    bad = true;
                    break;
                }
                c = (char)(hi * 16 + lo);
                k += 2;
            }
            // A path with a zero byte in it cannot be named to the file system.
            if (c == '\0') {
                bad = true;
                break;
            }
            path.push_back(c);
        }
        if (bad || path.empty())
            continue;
        found++;
        if (fn)
            fn(ctx, path.c_str(), (long)path.size());
    }
    return found;
}

symbol *jdrag_role_for_file(const char *path, long isfolder)
{
    if (isfolder)
        return csym_folder;
    const std::string p = path ? path : "";
    struct row {
        const char *suffix;
        symbol *role;
    };
    const row rows[] = {
        {".plixpat", csym_patcher},  {".plixhelp", csym_helpfile}, {".plixclip", csym_clipping},
        {".plixsnip", psym_snippetfile},
        {".png", csym_imagefile},   {".jpg", csym_imagefile},     {".jpeg", csym_imagefile},
        {".gif", csym_imagefile},   {".bmp", csym_imagefile},     {".tif", csym_imagefile},
        {".tiff", csym_imagefile},  {".svg", psym_vectorimagefile},
        {".wav", csym_audiofile},   {".aif", csym_audiofile},     {".aiff", csym_audiofile},
        {".flac", csym_audiofile},  {".mp3", csym_audiofile},     {".ogg", csym_audiofile},
        {".m4a", csym_audiofile},   {".caf", csym_audiofile},
        {".mov", csym_moviefile},   {".mp4", csym_moviefile},     {".avi", csym_moviefile},
        {".mkv", csym_moviefile},   {".webm", csym_moviefile},
        {".js", csym_javascript},   {".txt", csym_textfile},
        {".jxs", psym_shader},      {".jxp", psym_pass},          {".obj", psym_model},
        {".jxm", psym_material},    {".vst3", csym_audioplugin},
        {".html", csym_webpage},    {".htm", csym_webpage},
    };
    for (const row &r : rows)
        if (ends_with(p, r.suffix))
            return r.role;
    return csym_file;
}

long jdrag_parse_color(const char *text, t_jrgba *out)
{
    if (!text || !out)
        return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        text++;
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    if (!t.empty() && t[0] == '#') {
        if (t.size() != 7 && t.size() != 9)
            return 0;
        double c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i + 1 < t.size(); i += 2) {
            const int hi = hexval(t[i + 1]);
            const int lo = hexval(t[i + 2]);
            if (hi < 0 || lo < 0)
                return 0;
            c[i / 2] = (hi * 16 + lo) / 255.;
        }
        *out = t_jrgba{c[0], c[1], c[2], c[3]};
        return 1;
    }
    double c[4] = {0, 0, 0, 1};
    int n = 0;
    const char *s = t.c_str();
    while (*s) {
        while (*s == ' ' || *s == '\t')
            s++;
        if (!*s)
            break;
        if (n == 4)
            return 0;
        char *end = nullptr;
        const double v = std::strtod(s, &end);
        if (end == s || !(v >= 0. && v <= 1.))
            return 0;
        if (*end && *end != ' ' && *end != '\t')
            return 0;
        c[n++] = v;
        s = end;
    }
    if (n < 3)
        return 0;
    *out = t_jrgba{c[0], c[1], c[2], c[3]};
    return 1;
}

object *jdrag_colorsource_new(const t_jrgba *color)
{
    if (!s_colorclass)
        jdrag_initclass();
    auto *x = static_cast<colorsource *>(object_alloc(s_colorclass));
    if (x)
        x->label = gensym("");
    if (x && color) {
        x->color[0] = color->red;
        x->color[1] = color->green;
        x->color[2] = color->blue;
        x->color[3] = color->alpha;
    }
    return (object *)x;
}

PLIX_EXTERN_C_END
