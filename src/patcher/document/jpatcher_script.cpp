/*
** "script": a patch changing its own patcher while it runs. Boxes are addressed by their scripting names in
** the patcher that gets the message (its name table, no paths). Each sub-command checks its leading argument
** types and does nothing when they do not fit; the only reports are the few console lines written below.
**
** Invariants: everything but "send" changes the document and runs on the main thread; from any other thread
** the whole message is queued for the main thread, in arrival order, owned by the patcher (freeing the patcher
** drops what is still queued). "#P", the patcher's hidden-new flag and its new-object log are restored to what
** they were before the handler returns. The box description of "newdefault" grows with its text: nothing in it
** is cut.
*/
#include "patcher/document/jpatcher_table.h"

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_members.h"

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The argument types a sub-command needs first; extra atoms are always allowed. */
enum script_argtype : char { SCRIPT_INT = 1, SCRIPT_FLOAT = 2, SCRIPT_SYM = 3 };

// Types must match exactly: a whole number does not pass for SCRIPT_FLOAT, nor a float for
// SCRIPT_INT. With the types {sym, int, int}, "osc 10 20" fits, "osc 10 20.5" does not, and "osc
// 10 20 extra" fits because only the leading atoms are looked at.
bool script_args_fit(long argc, const atom *argv, const std::vector<char> &types)
{
    // The count is tested before the loop, so no atom past argc is read. A null argv passes only
    // when no types are asked for.
    if (argc < (long)types.size() || (!argv && !types.empty()))
        return false;
    for (size_t i = 0; i < types.size(); i++) {
        const long t = atom_gettype(argv + i);
        if ((types[i] == SCRIPT_INT && t != A_LONG) || (types[i] == SCRIPT_FLOAT && t != A_FLOAT) ||
            (types[i] == SCRIPT_SYM && t != A_SYM))
            return false;
    }
    return true;
}

// One sub-command as its handler sees it. The atoms are not copied: argv points into the message
// being run, so a script_call is good only as long as that message.
struct script_call {
    t_jpatcher *x;
    bool hidden;
    long argc;    // the sub-command's arguments, after its word
    atom *argv;
};

// Answers null when the patcher has no box of that name, which the callers must test. Atom i has
// to be a symbol already; script_dispatch checks this through the type list, and script_duplicate
// checks it atom by atom.
t_jbox *script_box(const script_call &c, long i)
{
    return jpatcher_getnamedbox(c.x, atom_getsym(c.argv + i));
}

symbol *script_empty()
{
    return gensym("");
}

/* ---- new: a patcher message whose box takes the name */
void script_new(const script_call &c)
{
    t_jpatcher *x = c.x;
    symbol *name = atom_getsym(c.argv);
    // Boxes made by the message find their patcher through "#P", so it points at x for the length
    // of the call. Its old value is kept because script messages can nest, one patcher's script
    // setting off another's.
    object *savedP = csym_pound_P->s_thing;
    const t_atom_long savedhide = x->p_hidenewboxes;
    csym_pound_P->s_thing = (object *)x;
    if (c.hidden)
        x->p_hidenewboxes = 1;
    // Emptied first, so that a box made by some earlier message cannot be mistaken below for the
    // one this message makes.
    x->p_lastnewobject = nullptr;
    // The message call takes its atom count as a short, hence the ceiling: 40000 atoms after the
    // message word would be passed as 32767. The subtraction cannot go negative, since the
    // dispatcher asked for at least a name and a message word.
    const long n = c.argc - 2 > 32767 ? 32767 : c.argc - 2;
    void *rv = typedmess((object *)x, atom_getsym(c.argv + 1), (short)n, c.argv + 2);
    csym_pound_P->s_thing = savedP;
    x->p_hidenewboxes = savedhide;
    t_jbox *b = nullptr;
    // What a patcher message returns need not be a box, so the value counts as a bare pointer
    // until the patcher confirms it holds it. Failing that, the last new object is tried under the
    // same test.
    if (rv && jpatcher_hasbox(x, rv))
        b = (t_jbox *)rv;
    else if (x->p_lastnewobject && jpatcher_hasbox(x, x->p_lastnewobject))
        b = (t_jbox *)x->p_lastnewobject;
    // A message that returned something but left no box to name is reported. One that returned
    // null and made nothing ends silently.
    if (b)
        jpatcher_forceboxname(x, b, name);
    else if (rv)
        object_error((object *)x, "instantiating object via scripting: name=%s", name->s_name);
}

/* ---- newdefault: a box description handed to the box reader */
std::string script_quoted(const std::string &text)
{
    // The result is placed between double quotes after @text, so each double quote inside gets a
    // backslash: a"b becomes a\"b. Other characters pass through unchanged.
    std::string out;
    out.reserve(text.size() + 2);
    for (char ch : text) {
        if (ch == '"')
            out += '\\';
        out += ch;
    }
    return out;
}

// Builds the description as attribute text, parses it into a dictionary and hands that to the box
// reader. classat is the index of the first atom of the box text: 3 when two coordinates stand
// between the name and the class, 1 when they are left out.
void script_newdefault(const script_call &c, bool position, long classat)
{
    atom nameatom = c.argv[0];
    std::string d = "@plixclass newobj @varname ";
    d += atoms_text(1, &nameatom, 0);   // quoted when the name holds spaces
    d += c.hidden ? " @hidden 1" : " @hidden 0";
    if (position) {
        char pos[96];
        // atom_getfloat also reads whole numbers, so the int and float forms share this code.
        // Coordinates 10 and 20 give " @patching_position 10.000000 20.000000".
        std::snprintf(pos, sizeof pos, " @patching_position %f %f", atom_getfloat(c.argv + 1),
                      atom_getfloat(c.argv + 2));
        d += pos;
    }
    if (classat < c.argc) {
        d += " @text \"";
        d += script_quoted(atoms_text(c.argc - classat, c.argv + classat, 0));
        d += '"';
    }
    t_dictionary *box = dictionary_fromtext(d.c_str());
    if (!box)
        return;
    t_dictionary *wrapper = dictionary_new();
    // Once appended, the box dictionary belongs to the wrapper and goes with it. Until then it is
    // separate, which is why this failure path frees both while the normal path below frees the
    // wrapper alone.
    if (!wrapper || dictionary_appenddictionary(wrapper, gensym("box"), (object *)box) != 0) {
        object_free(box);
        if (wrapper)
            object_free(wrapper);
        return;
    }
    newobject_fromdictionary((object *)c.x, wrapper);
    object_free(wrapper);
}

/* ---- connect and connectcolor */

/* The four atoms naming a cord: its source box, outlet, destination box and inlet. */
void connection_atoms(atom *av, t_jbox *src, long o, t_jbox *dst, long i)
{
    atom_setobj(av, (object *)src);
    atom_setlong(av + 1, o);
    atom_setobj(av + 2, (object *)dst);
    atom_setlong(av + 3, i);
}
void script_connect(const script_call &c, bool colour)
{
    t_jpatcher *x = c.x;
    t_jbox *src = script_box(c, 0), *dst = script_box(c, 2);
    const long o = (long)atom_getlong(c.argv + 1), i = (long)atom_getlong(c.argv + 3);
    // The destination box comes first in this test. When it refuses, a cord that already exists
    // between the same two ends is no failure and stays silent; other refusals get the console
    // line.
    if (o < 0 || i < 0 || !jbox_outletcanconnecttoinlet(dst, src, o, i)) {
        if (src && dst && o >= 0 && i >= 0 && jpatcher_findpatchline(x, src, o, dst, i))
            return;
        post("script connect: can't make connection (%s %ld -> %s %ld)", atom_getsym(c.argv)->s_name, o,
             atom_getsym(c.argv + 2)->s_name, i);
        return;
    }
    // The fifth atom is optional and carries either the colour number or -1 for a hidden cord.
    // Colour is tested first, so "hidden connectcolor" sends the colour and not the -1.
    atom av[5];
    connection_atoms(av, src, o, dst, i);
    long ac = 4;
    if (colour) {
        atom_setlong(av + 4, atom_getlong(c.argv + 4));
        ac = 5;
    } else if (c.hidden) {
        atom_setlong(av + 4, -1);
        ac = 5;
    }
    if (jpatcher_connect(x, gensym("connect"), ac, av) != 0)
        return;
    // The colour form is finished here; the plain and hidden forms go on to notify the source
    // outlet.
    if (colour)
        return;
    t_outlet *out = jbox_getoutlet(src, o);
    if (!out) {
        object_error((object *)x, "script connect: NULL outlet returned");
        return;
    }
    outlet_notify(out);
}

void script_disconnect(const script_call &c)
{
    t_jpatcher *x = c.x;
    t_jbox *src = script_box(c, 0), *dst = script_box(c, 2);
    const long o = (long)atom_getlong(c.argv + 1), i = (long)atom_getlong(c.argv + 3);
    // Both names must resolve and the exact cord must exist, outlet and inlet included, before
    // anything is removed. A cord between the same boxes through another inlet does not count.
    if (!src || !dst || !jpatcher_findpatchline(x, src, o, dst, i)) {
        object_error((object *)x, "script disconnect: connection not found");
        return;
    }
    atom av[4];
    connection_atoms(av, src, o, dst, i);
    jpatcher_disconnect(x, gensym("disconnect"), 4, av);
    // The outlet is told after the cord has gone, so that whatever it reacts to is the new state
    // of its connections.
    if (t_outlet *out = jbox_getoutlet(src, o))
        outlet_notify(out);
}

void script_sendpatchline(const script_call &c)
{
    t_jbox *src = script_box(c, 0), *dst = script_box(c, 2);
    if (!src || !dst)
        return;
    const long n = c.argc > 256 ? 256 : c.argc;
    // A copy of the atoms, because the two names are overwritten with box pointers and the
    // caller's message must stay as it came. Atoms 1 and 3, the outlet and inlet, and whatever
    // follows them are passed on untouched. The type list guarantees the four atoms written to or
    // relied on here.
    std::vector<atom> av(c.argv, c.argv + n);
    atom_setobj(av.data(), (object *)src);
    atom_setobj(av.data() + 2, (object *)dst);
    jpatcher_sendpatchline(c.x, gensym("sendpatchline"), n, av.data());
}

void script_delete(const script_call &c)
{
    t_jbox *b = script_box(c, 0);
    if (!b)
        return;
    jbox_setname(b, script_empty());
    jpatcher_deleteobj(c.x, b);
}

// The last two numbers are a width and a height, not a right and bottom edge.
void script_setrect(t_jbox *b, double left, double top, double width, double height)
{
    t_rect r = {left, top, width, height};
    jbox_set_patching_rect(b, &r);
}

void script_offsetfrom(const script_call &c)
{
    t_jbox *b = script_box(c, 0), *ref = script_box(c, 1);
    if (!b || !ref)
        return;
    t_rect rb, rr;
    jbox_get_patching_rect(b, &rb);
    jbox_get_patching_rect(ref, &rr);
    // Places the box relative to the reference box and keeps its own size. With the reference at
    // 100, 50 sized 60 by 22 and the arguments "1 10 5", the non-zero flag measures from the far
    // corner: left is 100 + 10 + 60 = 170 and top is 50 + 5 + 22 = 77. With a zero flag the result
    // is 110, 55.
    double left = rr.x + (double)atom_getlong(c.argv + 3), top = rr.y + (double)atom_getlong(c.argv + 4);
    if (atom_getlong(c.argv + 2)) {
        left += rr.width;
        top += rr.height;
    }
    script_setrect(b, left, top, rb.width, rb.height);
}

/* ---- replace: a new box made by a patcher message takes the named box's place */
void script_replace(const script_call &c)
{
    t_jpatcher *x = c.x;
    symbol *name = atom_getsym(c.argv);
    t_jbox *b = jpatcher_getnamedbox(x, name);
    if (!b)
        return;
    // A log that is already running belongs to someone else: it is used but not ended here. Only a
    // log begun here is closed at the bottom, so each begin has its end.
    const bool ownlog = x->p_newobjlog == nullptr;
    if (ownlog)
        jpatcher_beginlognewobjects(x);
    const long n = c.argc - 2 > 32767 ? 32767 : c.argc - 2;
    typedmess((object *)x, atom_getsym(c.argv + 1), (short)n, c.argv + 2);
    long count = 0;
    atom *made = nullptr;
    // The message just sent can do anything to the patcher, even remove the named box, so the box
    // is looked for again before it is touched.
    if (jpatcher_getnewobjects(x, &count, &made) == 0 && count > 0 && jpatcher_hasbox(x, b)) {
        auto *first = (t_jbox *)atom_getobj(made);
        // The old box is renamed before the new one takes the name, so the two do not hold it
        // together.
        jbox_setname(b, script_empty());
        jpatcher_forceboxname(x, first, name);
        t_dictionary *d = dictionary_new();
        if (d) {
            // The new boxes are written to a dictionary first and the first of them is then
            // deleted, as jpatcher_replace works from the dictionary and the old box. Deleting it
            // before it was written would leave nothing to put in place.
            jpatcher_appendboxestodictionary(x, d, count, made);
            jpatcher_deleteobj(x, first);
            atom av[2];
            atom_setobj(av, (object *)d);
            atom_setobj(av + 1, (object *)b);
            jpatcher_replace(x, gensym("replace"), 2, av);
            object_free(d);
        }
    }
    // The array of new objects is ours to free, also when the replacement did not take place.
    if (made)
        sysmem_freeptr(made);
    if (ownlog)
        jpatcher_endlognewobjects(x);
}

void script_duplicate(const script_call &c)
{
    std::vector<atom> boxes;
    for (long i = 0; i < c.argc; i++) {
        // The dispatcher checked only the first argument, so the others are tested here. Atoms
        // that are not symbols and names without a box are passed over, and the remaining boxes
        // are still duplicated, in one call to the controller.
        if (atom_gettype(c.argv + i) != A_SYM)
            continue;
        if (t_jbox *b = script_box(c, i)) {
            atom a;
            atom_setobj(&a, (object *)b);
            boxes.push_back(a);
        }
    }
    auto *ctl = (t_jpatchercontroller *)c.x->p_controller;
    if (boxes.empty() || !ctl)
        return;
    jpatchercontroller_begintransaction(ctl, "dummy");
    jpatchercontroller_duplicateboxes(ctl, (long)boxes.size(), boxes.data());
    jpatchercontroller_canceltransaction(ctl, 0);
}

/* Runs one sub-command; false when its arguments fit none of the forms of its word. */
bool script_dispatch(const script_call &c, symbol *cmd)
{
    const char *w = cmd->s_name;
    const long ac = c.argc;
    const atom *av = c.argv;
    // A word with several forms tries its type lists in turn. A true result from this function
    // means that the arguments fitted a form, not that a box was found or changed.
    auto fits = [&](std::initializer_list<char> t) { return script_args_fit(ac, av, std::vector<char>(t)); };
    const char S = SCRIPT_SYM, I = SCRIPT_INT, F = SCRIPT_FLOAT;
    auto is = [&](const char *word) { return std::strcmp(w, word) == 0; };

    if (is("new")) {
        if (!fits({S, S}))
            return false;
        script_new(c);
    } else if (is("newobject")) {
        if (!fits({S}))
            return false;
        newobject_fromboxtext((object *)c.x, atoms_text(ac, c.argv, 0).c_str());
    } else if (is("newdefault")) {
        // "newdefault a 10 20 cycle 440" takes the first branch and its box text is "cycle 440";
        // "newdefault a cycle 440" takes the second. Mixed coordinates such as "10 20.5" fit
        // neither numeric form, and the last form refuses them too, as its second atom must be a
        // symbol.
        if (fits({S, I, I, S}) || fits({S, F, F, S}))
            script_newdefault(c, true, 3);
        else if (fits({S, S}))
            script_newdefault(c, false, 1);
        else
            return false;
    } else if (is("class")) {
        if (!fits({S, S}))
            return false;
        if (t_jbox *b = jpatcher_classintobox(c.x, ac - 1, c.argv + 1))
            jpatcher_forceboxname(c.x, b, atom_getsym(av));
    } else if (is("nth")) {
        if (!fits({S, S, I}))
            return false;
        if (t_jbox *b = jpatcher_nthintobox(c.x, c.argv + 1))
            jpatcher_forceboxname(c.x, b, atom_getsym(av));
    } else if (is("connect") || is("connectcolor")) {
        const bool colour = is("connectcolor");
        if (!(colour ? fits({S, I, S, I, I}) : fits({S, I, S, I})))
            return false;
        script_connect(c, colour);
    } else if (is("disconnect")) {
        if (!fits({S, I, S, I}))
            return false;
        script_disconnect(c);
    } else if (is("sendpatchline")) {
        if (!fits({S, I, S, I}))
            return false;
        script_sendpatchline(c);
    } else if (is("delete")) {
        if (!fits({S}))
            return false;
        script_delete(c);
    } else if (is("send") || is("sendbox")) {
        if (!fits({S}))
            return false;
        t_jbox *b = script_box(c, 0);
        // From another thread the box may be going at this moment: only a box still live is sent to.
        if (b && (systhread_ismainthread() || jpatcher_live_serial(b) != 0)) {
            // "send" is for the object in the box and falls back on the box when there is none;
            // "sendbox" is for the box itself. The atoms after the name are the message.
            object *to = is("sendbox") ? (object *)b : jbox_getobject(b);
            jpatcher_sendmessage(to ? to : (object *)b, ac - 1, c.argv + 1);
        }
    } else if (is("move") || is("offset") || is("size")) {
        if (!fits({S, I, I}))
            return false;
        t_jbox *b = script_box(c, 0);
        if (!b)
            return true;
        t_rect r;
        jbox_get_patching_rect(b, &r);
        const double a1 = (double)atom_getlong(av + 1), a2 = (double)atom_getlong(av + 2);
        // For a box at 10, 20 sized 60 by 22, "move 5 5" gives 5, 5 with the size kept, "offset 5
        // 5" gives 15, 25 with the size kept, and "size 5 5" leaves it at 10, 20 sized 5 by 5.
        if (is("move"))
            script_setrect(b, a1, a2, r.width, r.height);
        else if (is("offset"))
            script_setrect(b, r.x + a1, r.y + a2, r.width, r.height);
        else
            script_setrect(b, r.x, r.y, a1, a2);
    } else if (is("hide") || is("show") || is("ignoreclick") || is("respondtoclick") || is("bringtofront") ||
               is("sendtoback")) {
        if (!fits({S}))
            return false;
        t_jbox *b = script_box(c, 0);
        if (!b)
            return true;
        if (is("hide") || is("show"))
            jbox_set_hidden(b, is("hide") ? 1 : 0);
        else if (is("ignoreclick") || is("respondtoclick"))
            jbox_setignoreclick(b, is("ignoreclick") ? 1 : 0);
        else if (is("bringtofront"))
            jbox_bringtofront(b);
        else
            jbox_sendtoback(b);
    } else if (is("background")) {
        if (!fits({S, I}))
            return false;
        if (t_jbox *b = script_box(c, 0))
            object_attr_setlong(b, csym_background, atom_getlong(av + 1) ? 1 : 0);
    } else if (is("offsetfrom")) {
        if (!fits({S, S, I, I, I}))
            return false;
        script_offsetfrom(c);
    } else if (is("replace")) {
        if (!fits({S, S}))
            return false;
        script_replace(c);
    } else if (is("duplicate")) {
        if (!fits({S}))
            return false;
        script_duplicate(c);
    } else {
        return false;
    }
    return true;
}

/* The sub-command word and its arguments, after an optional "hidden"; false when there is none. */
bool script_split(long argc, atom *argv, bool *hidden, symbol **cmd, long *rest)
{
    // rest is the index of the first argument: 1 for "new a toggle", 2 for "hidden new a toggle".
    // "hidden" with no word after it is refused. cmd and rest are written only on success, so
    // callers must test the result first.
    long i = 0;
    *hidden = false;
    if (argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return false;
    if (atom_getsym(argv) == csym_hidden) {
        if (argc < 2 || atom_gettype(argv + 1) != A_SYM)
            return false;
        *hidden = true;
        i = 1;
    }
    *cmd = atom_getsym(argv + i);
    *rest = i + 1;
    return true;
}

void script_run(t_jpatcher *x, long argc, atom *argv)
{
    bool hidden = false;
    symbol *cmd = nullptr;
    long first = 0;
    if (!script_split(argc, argv, &hidden, &cmd, &first))
        return;
    // With no arguments the count is 0 and argv points just past the message; the type checks then
    // refuse before reading it.
    script_call c{x, hidden, argc - first, argv + first};
    script_dispatch(c, cmd);
}

/* The queued form: the patcher is the owner, so a freed patcher never runs it. */
void script_deferred(t_jpatcher *x, symbol *, short ac, atom *av)
{
    assert(systhread_ismainthread());
    script_run(x, ac, av);
}

} // namespace

extern "C" {

// The variable arguments are the codes 1, 2 and 3 for int, float and symbol, passed as plain ints,
// and exactly "required" of them must follow. A code outside these is not compared, so it lets any
// atom type through.
long jpatcher_script_validate_args(long argc, const atom *argv, long required, ...)
{
    if (required < 0)
        return 0;
    std::vector<char> types((size_t)required);
    va_list ap;
    va_start(ap, required);
    for (long i = 0; i < required; i++)
        types[(size_t)i] = (char)va_arg(ap, int);
    va_end(ap);
    return script_args_fit(argc, argv, types) ? 1 : 0;
}

void jpatcher_script(t_jpatcher *x, symbol *s, long argc, atom *argv)
{
    if (!x)
        return;
    bool hidden = false;
    symbol *cmd = nullptr;
    long first = 0;
    if (!script_split(argc, argv, &hidden, &cmd, &first))
        return;
    // The message is split here only to learn its word; script_run splits it again. The queue
    // therefore gets the whole message, with any "hidden" in front, and the flag is not lost. Its
    // count is a short, hence the same ceiling of 32767 atoms.
    if (!systhread_ismainthread() && std::strcmp(cmd->s_name, "send") != 0) {
        const short n = (short)(argc > 32767 ? 32767 : argc);
        defer_low(x, PLIX_METHOD(script_deferred), s, n, argv);
        return;
    }
    script_run(x, argc, argv);
}

} // extern "C"
