/*
** Finding MIDI ports: by name (exactly, or the first visible one whose name holds a text), by letter, channel
** offset, id, driver word or place among the visible ports; the creation arguments every MIDI port object
** parses; the port menus (a popup at the mouse, the item list of an object's own menu) and the port table
** posted to the console.
** Invariants: a visible port is one not marked for deletion, and only the index look-ups and the menus skip
** the others; without the system MIDI object every call answers as with no ports; nothing here locks.
*/
#include "devices/midi/sysmidi.h"
#include "devices/midi/sysmidi_private.h"

#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sysmidi_private;

// This text doubles as the lookup key for str_tr, so the popup and the item list show the same
// translated entry.
const char *const k_alldevices = "All Devices by Channel";

/* Calls fn(port, index among those counted) on each port of the list, visible ones only when asked, until fn
   answers true: that port, or null. */
template <typename Fn> t_midiportinfo *find_port(long direction, bool visibleonly, Fn fn)
{
    // Without the system MIDI object ports() gives no list, and the search ends here with null.
    t_linklist *list = ports(direction);
    if (!list)
        return nullptr;
    t_midiportinfo *found = nullptr;
    long index = 0;
    t_linklist_walk w;
    linklist_walk_begin(list, &w);
    while (auto *p = static_cast<t_midiportinfo *>(linklist_walk_next(&w))) {
        // After a match the loop still runs to the end of the list, without calling fn again, so
        // the first match wins and every walk leaves through linklist_walk_end. Skipped ports do
        // not advance index: with A, a marked B and C, a visible-only search gives C index 1, a
        // full one gives it 2.
        if (found || (visibleonly && p->p_deletemark))
            continue;
        if (fn(p, index))
            found = p;
        index++;
    }
    linklist_walk_end(&w);
    return found;
}

// Ports marked for deletion count here too, so the result can exceed the size of visible_ports.
long count_ports(long direction)
{
    t_linklist *list = ports(direction);
    return list ? (long)linklist_getsize(list) : 0;
}

std::vector<t_midiportinfo *> visible_ports(long direction)
{
    std::vector<t_midiportinfo *> out;
    // Answering false for each port keeps the search going, so the whole list is collected in list
    // order. The vector holds borrowed pointers, which last only until sysmidi_deletemarked frees
    // the records.
    find_port(direction, true, [&out](t_midiportinfo *p, long) {
        out.push_back(p);
        return false;
    });
    return out;
}

bool is_placeholder(const atom &a)
{
    // Reading the second character is valid even for a bare "#", where it is the terminator. The
    // cast matters because isdigit is undefined for negative char values.
    return a.a_type == A_SYM && a.a_w.w_sym->s_name[0] == '#' &&
           std::isdigit((unsigned char)a.a_w.w_sym->s_name[1]);
}

/* A number argument: its value, or false for one that is neither an integer nor a placeholder. */
bool number_of(const atom &a, long *out)
{
    // An unfilled "#1" counts as the number 1, so an object with placeholder arguments can still
    // be created.
    if (is_placeholder(a)) {
        *out = 1;
        return true;
    }
    if (a.a_type != A_LONG)
        return false;
    // Clamping changes a value only where long is narrower than t_atom_long; there a plain cast
    // would wrap large numbers.
    const t_atom_long v = a.a_w.w_long;
    *out = v < LONG_MIN ? LONG_MIN : v > LONG_MAX ? LONG_MAX : (long)v;
    return true;
}

std::string decorated(t_midiportinfo *p)
{
    std::string s = p->p_name ? p->p_name->s_name : "";
    if (!__atomic_load_n(&p->p_enabled, __ATOMIC_RELAXED))
        s += " (disabled)";
    // The cap counts bytes, the suffix included. sysmidi_listportitems relies on it: a "!" mark,
    // 511 bytes and the terminator take 513 of its 520.
    if (s.size() > 511)
        s.resize(511);
    return s;
}

} // namespace

extern "C" {

t_midiportinfo *sysmidi_nametoport(symbol *name, long direction)
{
    return sysmidi_nametoport_flags(name, direction, 0);
}

t_midiportinfo *sysmidi_nametoport_flags(symbol *name, long direction, long loose)
{
    if (!name)
        return nullptr;
    // Exact matching compares symbol pointers, not characters, and also finds ports marked for
    // deletion. The loose form skips those and looks for the text anywhere in the name, with case
    // significant.
    if (!loose)
        return find_port(direction, false, [name](t_midiportinfo *p, long) { return p->p_name == name; });
    return find_port(direction, true, [name](t_midiportinfo *p, long) {
        return p->p_name && std::strstr(p->p_name->s_name, name->s_name) != nullptr;
    });
}

t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long direction)
{
    // Letters are stored as 1 for a, 2 for b and so on, with 0 for a port that has none; asking
    // for 0 therefore finds the first port without a letter.
    return find_port(direction, false, [abbrev](t_midiportinfo *p, long) { return p->p_abbrev == abbrev; });
}

t_midiportinfo *sysmidi_offsettoport(long offset, long direction)
{
    return find_port(direction, false, [offset](t_midiportinfo *p, long) { return p->p_chanoffset == offset; });
}

t_midiportinfo *sysmidi_idtoport(t_atom_long id, long direction)
{
    return find_port(direction, false, [id](t_midiportinfo *p, long) { return p->p_id == id; });
}

long sysmidi_idtooffset(t_atom_long id, long direction)
{
    t_midiportinfo *p = sysmidi_idtoport(id, direction);
    // An unknown id gives 0, which a port may also have as its offset; a caller that must tell
    // them apart should use sysmidi_idtoport.
    return p ? p->p_chanoffset : 0;
}

t_midiportinfo *sysmidi_data1toport(t_atom_long value, long direction)
{
    return find_port(direction, false, [value](t_midiportinfo *p, long) { return p->p_data1 == value; });
}

t_midiportinfo *sysmidi_indextoport(long index, long direction)
{
    // A negative index, or one past the last visible port, matches nothing and gives null.
    return find_port(direction, true, [index](t_midiportinfo *, long i) { return i == index; });
}

long sysmidi_porttoindex(t_midiportinfo *port, long direction)
{
    // Without the object the answer is 0, whereas a port that is null, marked or not in the list
    // gives -1.
    if (!instance())
        return 0;
    long at = -1;
    find_port(direction, true, [port, &at](t_midiportinfo *p, long i) {
        if (p == port)
            at = i;
        return p == port;
    });
    return at;
}

symbol *sysmidi_indextoname(long index, long direction)
{
    // Marked ports are counted here, as in sysmidi_numinports and sysmidi_numoutports. While one
    // is in the list, the same index can mean another port to sysmidi_indextoport.
    t_midiportinfo *p = find_port(direction, false, [index](t_midiportinfo *, long i) { return i == index; });
    return p ? p->p_name : nullptr;
}

long sysmidi_numinports(void)
{
    // Without the object this answers 1, so sysmidi_inchans gives 16; with the object and an empty
    // list both give 0.
    return instance() ? count_ports(1) : 1;
}

long sysmidi_numoutports(void)
{
    return instance() ? count_ports(0) : 1;
}

long sysmidi_inchans(void)
{
    return 16 * sysmidi_numinports();
}

long sysmidi_outchans(void)
{
    return 16 * sysmidi_numoutports();
}

t_atom_long sysmidi_parseport(symbol *name, long direction, short *abbrev, short *found)
{
    short a = 0, f = 0;
    t_atom_long id = 0;
    if (instance() && name) {
        t_midiportinfo *p = sysmidi_nametoport_flags(name, direction, 0);
        // A port whose whole name is one character wins over a letter. Otherwise "c", code 99,
        // becomes 3 and is looked up as an abbreviation.
        if (!p && name->s_name[0] && !name->s_name[1])
            p = sysmidi_abbrevtoport((long)(unsigned char)name->s_name[0] - 96, direction);
        if (p) {
            a = p->p_abbrev;
            f = 1;
            id = p->p_id;
        } else {
            // An unknown name falls back to the id of the first port in the list, or -1 when there
            // is none. found stays 0, which is how the caller learns that the name did not match.
            t_midiportinfo *first = find_port(direction, false, [](t_midiportinfo *, long) { return true; });
            id = first ? first->p_id : -1;
        }
    }
    if (abbrev)
        *abbrev = a;
    if (found)
        *found = f;
    return id;
}

void *getmidiargs(t_midiargs_ctor ctor, long direction, symbol *classname, long ac, atom *av)
{
    if (!ctor)
        return nullptr;
    if (ac <= 0 || !av)
        return ctor(0, 0, 0, 0, 0, 0);
    // k is the number of leading arguments before the first attribute; the port and the numbers
    // are read from these alone.
    const long k = attr_args_offset((short)(ac > 32767 ? 32767 : ac), av);
    t_atom_long port = 0;
    short abbrev = 0, found = 0;
    symbol *typed = nullptr;
    long letter = 0;
    long first = 0;   // the first of the leading atoms read as numbers
    if (k >= 1 && av[0].a_type == A_SYM) {
        if (is_placeholder(av[0])) {
            // A leading placeholder stands for the port only when three or more arguments precede
            // the attributes. "#1 #2 #3" gives port 1 and two numbers, while "#1 #2" leaves port
            // at 0 and reads both as numbers.
            if (k > 2) {
                port = 1;
                first = 1;
            }
        } else {
            symbol *s = av[0].a_w.w_sym;
            port = sysmidi_parseport(s, direction, &abbrev, &found);
            typed = s;
            // The letter is kept even when no port carries it, so the constructor can still learn
            // what was typed: "c" gives 3.
            if (s->s_name[0] >= 'a' && s->s_name[0] <= 'z' && !s->s_name[1])
                letter = s->s_name[0] - 'a' + 1;
            first = 1;
        }
    }
    long numbers[2] = {0, 0};
    const long count = k - first;
    // At most two numbers are read and checked, but the constructor receives the full count of
    // arguments after the port.
    for (long i = 0; i < count && i < 2; i++)
        if (!number_of(av[first + i], &numbers[i])) {
            error("%s: bad argument", classname ? classname->s_name : "midi");
            return nullptr;
        }
    // The typed name and letter reach the constructor through the s_thing of two symbols, as a raw
    // symbol pointer and an integer, not as objects. The earlier values are put back straight
    // after the call, so a constructor that itself creates a MIDI object gets its own bindings
    // back.
    symbol *savedname = S.savedportname, *savedabbrev = S.savedportabbrev;
    object *oldname = savedname->s_thing, *oldabbrev = savedabbrev->s_thing;
    savedname->s_thing = reinterpret_cast<object *>(typed);
    savedabbrev->s_thing = reinterpret_cast<object *>((t_ptr_int)letter);
    void *x = ctor(port, numbers[0], numbers[1], (short)(count > 32767 ? 32767 : count), abbrev, found);
    savedname->s_thing = oldname;
    savedabbrev->s_thing = oldabbrev;
    // Attributes are applied last, because they need the finished object.
    if (x)
        attr_args_process(x, (short)(ac > 32767 ? 32767 : ac), av);
    return x;
}

long sysmidi_portdialog(void *, long flags, t_midiportinfo **current, long direction)
{
    if (!instance() || count_ports(direction) == 0 || !current)
        return 0;
    const bool plain = (flags & 1) != 0;
    // Items count from 1, and the full menu starts with the all-devices entry and a separator. The
    // port at index 2 is thus item 5, or item 3 in the plain menu.
    const long firstport = plain ? 1 : 3;
    std::vector<t_midiportinfo *> visible = visible_ports(direction);
    std::vector<symbol *> items;
    if (!plain) {
        items.push_back(gensym(str_tr(k_alldevices)));
        items.push_back(gensym("-"));
    }
    for (t_midiportinfo *p : visible)
        items.push_back(gensym(decorated(p).c_str()));
    // With no current port, or one no longer visible, item 1 is checked.
    const long at = *current ? sysmidi_porttoindex(*current, direction) : -1;
    const long checked = at >= 0 ? at + firstport : 1;
    const long chosen = g_sysmidi_seams.portmenu_popup((long)items.size(), items.data(), checked) & 0x7fff;
    // Nothing chosen leaves *current as it was; choosing the all-devices entry sets it to null and
    // still returns 1.
    if (chosen == 0)
        return 0;
    if (!plain && chosen == 1)
        *current = nullptr;
    else
        *current = sysmidi_indextoport(chosen - firstport, direction);
    return 1;
}

long sysmidi_inputdialog(void *ignored, long flags, t_midiportinfo **current)
{
    return sysmidi_portdialog(ignored, flags, current, 1);
}

long sysmidi_outputdialog(void *ignored, long flags, t_midiportinfo **current)
{
    return sysmidi_portdialog(ignored, flags, current, 0);
}

long sysmidi_listportitems(long flags, t_midiportinfo *current, long direction, long *count, symbol ***items)
{
    const long ports_ = count_ports(direction);
    if (!instance() || ports_ == 0 || !count || !items)
        return 0;
    const long k = (flags & 1) ? 1 : 3;
    // Room is reserved for every port, marked ones included, plus the 1 or 3 leading entries, so
    // the array may be larger than the count returned. On success it belongs to the caller; on a
    // return of 0 neither output is written.
    auto **a = reinterpret_cast<symbol **>(sysmem_newptr((t_ptr_size)(sizeof(symbol *) * (size_t)(ports_ + k))));
    if (!a)
        return 0;
    long n = 0;
    a[n++] = gensym("-");
    char text[520];
    if (k == 3) {
        std::snprintf(text, sizeof text, current ? "%s" : "!%s", str_tr(k_alldevices));
        a[n++] = gensym(text);
        a[n++] = gensym("-");
    }
    for (t_midiportinfo *p : visible_ports(direction)) {
        if (n >= ports_ + k)
            break;
        // The "!" prefix singles out the current entry; with a null current it goes to the
        // all-devices line instead.
        std::snprintf(text, sizeof text, p == current ? "!%s" : "%s", decorated(p).c_str());
        a[n++] = gensym(text);
    }
    *count = n;
    *items = a;
    return n;
}

symbol *sysmidi_getportname_decorated(t_midiportinfo *port)
{
    return port ? gensym(decorated(port).c_str()) : csym_emptyname;
}

void sysmidi_listinfo(void)
{
    if (!instance())
        return;
    for (long direction : {1L, 0L}) {
        post(direction ? "input ports" : "output ports");
        long n = 0;
        find_port(direction, false, [&n](t_midiportinfo *p, long) {
            n++;
            // Letter 1 prints as "a" (96 + 1), and a port without one prints as "-".
            const char letter = p->p_abbrev ? (char)(96 + p->p_abbrev) : '-';
            post(" %ld -- %s (%s) %c %ld %ld %ld", n, p->p_name->s_name, driver_name(p->p_driver)->s_name, letter,
                 (long)p->p_driverid, (long)p->p_id, (long)p->p_chanoffset);
            return false;
        });
    }
}

} // extern "C"
