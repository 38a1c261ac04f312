/*
** Message buffers. Invariants: the type region holds b_count type bytes then a zero byte, within
** b_typecap bytes; the cells of the non-separator atoms follow in atom order from b_typecap, and
** b_used = b_typecap + 8 * cells <= the handle's size. Cells are copied with memcpy: after deletions the
** type region may end on any even size, so cells need not be aligned.
*/
#include "kernel/text/binbuf.h"
#include "kernel/kernel_private.h"
#include "kernel/seams.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/atombuf_private.h"
#include "kernel/invariants.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/charset.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/text/readatom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_log.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

// Keeps a list of atoms in one relocatable handle, a type byte per atom in front and an 8-byte
// cell behind for each atom that is not a separator, and runs that list as messages. Text enters
// through the tokeniser and leaves through the shared atom writer, and every way of storing ends
// in binbuf_insq. Readers carry two cursors, a type index and a byte offset into the cells, which
// start at 0 together and must move in step. Evaluation goes through walk, which gathers one
// message at a time on a stack its caller supplies, from a handle or from a plain atom array.
long g_binbuf_error = 0;

namespace {

const long CELL = 8;
// An empty buffer still owns 8 type bytes: room for seven types and the closing zero byte before
// any cell has to move.
const long EMPTY_CAP = 8;
const long AEVAL_STACK = 257;
const long EVAL_STACK = BINBUF_MAXMESSAGE;
const long DYNAMIC_STACK = 256;

plixclass *g_binbuf_class = nullptr;

// A separator takes a type byte but no cell. Whoever steps through the cells has to ask this
// before advancing, or later atoms would be read with a neighbour's value.
bool has_cell(long type)
{
    return type != A_SEMI && type != A_COMMA;
}

using kernel_private::is_digit;

unsigned char *types_of(t_binbuf *x) { return reinterpret_cast<unsigned char *>(*x->b_data); }

// Equal b_used and b_typecap mean that no cells are stored. The handle must already have EMPTY_CAP
// bytes, so callers allocate or resize it first.
void reset(t_binbuf *x)
{
    x->b_typecap = EMPTY_CAP;
    x->b_count = 0;
    x->b_used = EMPTY_CAP;
    if (*x->b_data)
        (*x->b_data)[0] = 0;
}

// Converts a caller's symbols as set and append do.
void convert_symbols(long argc, atom *argv)
{
    for (long i = 0; i < argc; i++)
        atomtext::convert_symbol(&argv[i]);
}

/* ---- Evaluation ----------------------------------------------------------------------------------- */

// One walk serves both stores: the binbuf's types and cells (re-read from the handle every time, since a
// message may move it) and a plain atom array.
struct Source {
    t_handle data = nullptr;
    long typecap = 0;
    // ti counts atoms, doff counts the bytes of the cells already passed. In "a ; 5" the 5 is
    // reached with ti 2 but doff 8, because the ";" moved ti alone.
    long ti = 0, doff = 0;
    const atom *av = nullptr;
    long ac = 0;

    // The type at the cursor, 0 at the end.
    long peek() const
    {
        if (av)
            return ti < ac ? av[ti].a_type : 0;
        // The zero byte after the last type normally ends the walk. The typecap test is the outer
        // limit, since the bytes from there on are cells and must not be read as types.
        if (!data || !*data || ti >= typecap)
            return 0;
        return reinterpret_cast<unsigned char *>(*data)[ti];
    }
    // Consumes the atom at the cursor.
    atom take()
    {
        atom a;
        if (av) {
            a = av[ti++];
            return a;
        }
        a.a_type = short(peek());
        // Cleared first, so a separator, or an atom whose cell would lie past the end of the
        // handle, comes back with the value 0 instead of leftover bytes.
        a.a_w.w_long = 0;
        ti++;
        if (has_cell(a.a_type)) {
            if (typecap + doff + CELL <= long(sysmem_handlesize(data)))
                std::memcpy(&a.a_w, *data + typecap + doff, CELL);
            doff += CELL;
        }
        return a;
    }
    void skip_message()
    {
        // Stops on the separator without consuming it, or at the end, so the caller decides what
        // the separator means.
        long t;
        while ((t = peek()) && t != A_SEMI && t != A_COMMA)
            take();
    }
};

const char *text_of(const atom *a)
{
    return atom_string(a);
}

object *bound(symbol *s)
{
    return s ? s->s_thing : nullptr;
}

// Names the receiver from one atom; null after posting why not.
object *name_receiver(const atom &a, long argc, const atom *argv)
{
    switch (a.a_type) {
    case A_SYM: {
        object *r = bound(a.a_w.w_sym);
        if (!r)
            error("%s: no such object", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
        return r;
    }
    case A_DOLLAR: {
        t_atom_long n = a.a_w.w_long;
        // The index is used as it stands, with no shift: with argc 3, $1 and $2 pick argv[1] and
        // argv[2], while $0 and $3 are refused. Element 0 can therefore not be named from the
        // text.
        if (n < 1 || n >= argc) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "$%lld", n);
            error("%s: argument out of range", buf);
            return nullptr;
        }
        if (argv[n].a_type != A_SYM) {
            error("%s: not a symbol", text_of(&argv[n]));
            return nullptr;
        }
        object *r = bound(argv[n].a_w.w_sym);
        if (!r)
            error("%s: no such object", argv[n].a_w.w_sym->s_name);
        return r;
    }
    case A_DOLLSYM: {
        // A dollar symbol is first completed from the arguments to an ordinary symbol; the object
        // bound to that symbol becomes the receiver.
        symbol *s = getdollsym(a.a_w.w_sym, argc, const_cast<atom *>(argv));
        if (!s) {
            error("$%s: argument out of range", a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
            return nullptr;
        }
        object *r = bound(s);
        if (!r)
            error("%s: no such object", s->s_name);
        return r;
    }
    default:
        error("%s: not a symbol", text_of(&a));
        return nullptr;
    }
}

/* The evaluation frame of one walk (kernel/objects/newest.h), left on every way out. */
struct eval_frame {
    eval_frame() { newest_frame_enter(0); }
    ~eval_frame() { newest_frame_leave(); }
    eval_frame(const eval_frame &) = delete;
    eval_frame &operator=(const eval_frame &) = delete;
};

// Runs every message in src and answers the result of the last one sent, or null when none was.
// With a null receiver the first atom names one: in "foo 1 2, bar; baz 3" foo gets a list of 1 and
// 2, then bar without arguments, and baz gets the int 3. A "," keeps the receiver and a ";" drops
// it. Messages that fail are skipped with a report, and the walk goes on.
void *walk(Source &src, long argc, const atom *argv, object *receiver, atom *stack, long stacksize,
           bool arrayform)
{
    eval_frame frame;
    if (stacksize > SHRT_MAX)
        stacksize = SHRT_MAX; // typed calls count in 16 bits
    object *rcv = receiver;
    void *result = nullptr;
    for (;;) {
        long type = src.peek();
        if (!type)
            break;
        if (type == A_COMMA) {
            src.take();
            continue;
        }
        if (type == A_SEMI) {
            src.take();
            rcv = nullptr;
            continue;
        }
        // One atom is used up to name the receiver, then the loop looks again, so a lone name
        // followed by a separator sends nothing.
        if (!rcv) {
            atom a = src.take();
            rcv = name_receiver(a, argc, argv);
            if (!rcv) {
                // Without a receiver the rest of the message cannot go anywhere. The separator is
                // consumed too, so even after a "," the next atom is read as a receiver name.
                src.skip_message();
                if (src.peek())
                    src.take(); // the separator; no receiver either way
            }
            continue;
        }
        long k = 0;
        bool bad = false, overflow = false;
        while ((type = src.peek()) && type != A_SEMI && type != A_COMMA) {
            atom a = src.take();
            // Once the message is given up its remaining atoms are still taken, because the cursor
            // has to end on the separator for the next message to begin in the right place.
            if (bad || overflow)
                continue;
            // A message longer than the stack is dropped as a whole further down; it is never sent
            // cut short.
            if (k >= stacksize) {
                overflow = true;
                continue;
            }
            atom &out = stack[k];
            switch (a.a_type) {
            case A_LONG:
            case A_FLOAT:
                out = a;
                break;
            case A_SYM: {
                out = a;
                const char *s = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
                // In the array form the exact symbols "#i1" to "#i9" stand for the int 0 and "#f1"
                // to "#f9" for the float 0. Longer ones such as "#i12" fail the end-of-string test
                // and stay symbols.
                if (arrayform && s[0] == '#' && (s[1] == 'i' || s[1] == 'f') && s[2] >= '1' && s[2] <= '9' &&
                    !s[3]) {
                    if (s[1] == 'i')
                        atom_setlong(&out, 0);
                    else
                        atom_setfloat(&out, 0);
                }
                break;
            }
            case A_DOLLAR: {
                t_atom_long n = a.a_w.w_long;
                // The argument atom is copied with whatever type it has, so a "$1" in first place
                // can turn the message into an int, a float, a list or a named message.
                if (n >= 1 && n < argc) {
                    out = argv[n];
                } else {
                    if (arrayform)
                        error("\"$\" variable out of range (%ld)", long(n));
                    else
                        error("\"$\" variable out of range");
                    // An argument out of range does not stop the message: with argc 2, "$4" is
                    // reported and then passed on as the symbol "$4".
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "$%lld", n);
                    atom_setsym(&out, gensym(buf));
                }
                break;
            }
            case A_DOLLSYM: {
                symbol *s = getdollsym(a.a_w.w_sym, argc, const_cast<atom *>(argv));
                if (!s) {
                    error(arrayform ? "\"$\" symbol variable out of range" : "\"$\" variable out of range");
                    // Falls back to the stored symbol, which has no leading "$", so that the
                    // message is still sent.
                    s = a.a_w.w_sym;
                }
                atom_setsym(&out, s);
                break;
            }
            default:
                if (arrayform)
                    error("bad argument (%d)", int(a.a_type));
                else
                    error("%s: bad argument", text_of(&a));
                bad = true;
                continue;
            }
            k++;
        }
        if (overflow)
            seam_ouchstring("Message stack overflow");
        // k is 0 for an empty message, as between two separators or right after a receiver name;
        // nothing is sent and the earlier result stands.
        if (bad || overflow || k == 0)
            continue;
        symbol *sel;
        atom *args = stack;
        long n = k;
        // The first atom picks the selector. A lone 5 is sent as int with one argument, "5 6" as
        // list with both numbers as arguments, and "set 5" as set with only the 5, since a leading
        // symbol is not an argument itself.
        if (stack[0].a_type == A_LONG) {
            sel = k == 1 ? csym_int : csym_list;
        } else if (stack[0].a_type == A_FLOAT) {
            sel = k == 1 ? csym_float : csym_list;
        } else if (stack[0].a_type == A_SYM) {
            sel = stack[0].a_w.w_sym;
            args = stack + 1;
            n = k - 1;
        } else {
            // Reached when an argument put an atom of another type, such as an object, in first
            // place, where no selector can be made from it.
            error("badly formed message");
            continue;
        }
        if (rcv == csym_pound_N->s_thing) {
            // What the creation receiver makes here may be claimed by a later message of this text (the
            // older patcher form's "#P newobj" after its "#N" line).
            const unsigned long before = newest_allocations();
            result = typedmess(rcv, sel, short(n), args);
            newest_offer(static_cast<object *>(result), before);
        } else {
            result = typedmess(rcv, sel, short(n), args);
        }
    }
    return result;
}

} // namespace

extern "C" {

/* ---- Life cycle ----------------------------------------------------------------------------------- */

void c_binbuf(void)
{
    static std::once_flag once;
    // binbuf_new comes through here each time, so the class exists before the first buffer is
    // allocated; the once flag keeps it from being registered again, also when threads race to it.
    std::call_once(once, [] {
        plixclass *c = class_new("binbuf", PLIX_METHOD(binbuf_new), PLIX_METHOD(binbuf_free), sizeof(t_binbuf),
                                 nullptr, 0);
        class_addmethod(c, PLIX_METHOD(binbuf_set), "set", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(binbuf_append), "append", A_GIMME, 0);
        class_register(csym_nobox, c);
        g_binbuf_class = c;
    });
}

t_binbuf *binbuf_new(void)
{
    c_binbuf();
    t_binbuf *x = static_cast<t_binbuf *>(object_alloc(g_binbuf_class));
    if (!x)
        return nullptr;
    x->b_data = sysmem_newhandleclear(EMPTY_CAP);
    if (!x->b_data) {
        object_free(x);
        return nullptr;
    }
    reset(x);
    return x;
}

void binbuf_free(t_binbuf *x)
{
    if (x) {
        sysmem_freehandle(x->b_data);
        x->b_data = nullptr;
    }
}

void binbuf_clear(t_binbuf *x)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    // The handle goes back to its smallest size before reset writes the empty layout, so room
    // gained by earlier insertions is given up here.
    sysmem_resizehandle(x->b_data, EMPTY_CAP);
    reset(x);
}

/* ---- Storing -------------------------------------------------------------------------------------- */

long binbuf_insq(t_binbuf *x, short argc, const atom *argv, long spare, long keepsize)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    if (argc <= 0)
        return 0;
    // Appends argc atoms and answers 0, or -1 with the count and layout fields untouched when the
    // handle cannot grow. The types go after the old types and the values after the old cells, so
    // the cells may first have to move up to make room for types.
    long cells = 0;
    for (short i = 0; i < argc; i++)
        cells += has_cell(argv[i].a_type);
    long databytes = cells * CELL;
    t_atom_long newcount = x->b_count + argc;
    // The next multiple of 8 strictly above newcount, which leaves a place for the zero byte: 7
    // atoms need 8 bytes, 8 atoms need 16.
    long need = long(newcount / 8) * 8 + 8;
    long newcap = x->b_typecap;
    if (need > newcap) {
        newcap = need;
        // Adds about a quarter, in steps of 8, so that repeated appends move the cells less often:
        // a need of 64 becomes 80, while a need below 32 gets nothing extra.
        if (spare)
            newcap += (newcap / 32) * 8;
    }
    long growth = newcap - x->b_typecap;
    long newused = x->b_used + databytes + growth;
    long hsize = long(sysmem_handlesize(x->b_data));
    // Without keepsize the handle is fitted exactly to the contents, which may also shrink it;
    // with keepsize it is resized only when too small, which suits a run of insertions.
    if ((!keepsize && newused != hsize) || (keepsize && newused > hsize)) {
        if (sysmem_resizehandle(x->b_data, t_ptr_size(newused))) {
            warn("couldn't grow binbuf to %ld", newused);
            __atomic_store_n(&g_binbuf_error, 1L, __ATOMIC_RELAXED);
            return -1;
        }
    }
    // Taken only after the resize, which may have moved the block.
    char *base = *x->b_data;
    // The cells must be out of the way before the new type bytes are written, since those may land
    // where the first cells stood. The old and new ranges can overlap, hence memmove.
    if (growth)
        std::memmove(base + newcap, base + x->b_typecap, size_t(x->b_used - x->b_typecap));
    unsigned char *types = reinterpret_cast<unsigned char *>(base);
    char *cell = base + x->b_used + growth;
    for (short i = 0; i < argc; i++) {
        types[x->b_count + i] = (unsigned char)argv[i].a_type;
        if (has_cell(argv[i].a_type)) {
            std::memcpy(cell, &argv[i].a_w, CELL);
            cell += CELL;
        }
    }
    types[newcount] = 0;
    x->b_count = newcount;
    x->b_typecap = newcap;
    x->b_used = newused;
    return 0;
}

void binbuf_set(t_binbuf *x, symbol *ignored, short argc, atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    (void)ignored;
    // The conversion happens in the caller's own array, so argv comes back changed: "$1" is then
    // an argument atom and ";" a separator.
    convert_symbols(argc, argv);
    binbuf_clear(x);
    binbuf_insq(x, argc, argv, 0, 0);
}

void binbuf_append(t_binbuf *x, symbol *ignored, short argc, atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    (void)ignored;
    convert_symbols(argc, argv);
    // Asks for spare type room, unlike binbuf_set, because further appends are likely to follow on
    // the same buffer.
    binbuf_insq(x, argc, argv, 1, 0);
}

void dollarprocess2(const char *s, atom *a)
{
    if (s[0] != '#' || !is_digit(s[1]))
        return;
    // "#3" becomes argument 3 and "#1foo" a dollar symbol holding "1foo". With two digits, as in
    // "#12", the atom stays the plain symbol it was.
    if (!s[2]) {
        a->a_type = A_DOLLAR;
        a->a_w.w_long = s[1] - '0';
    } else if (!is_digit(s[2])) {
        a->a_type = A_DOLLSYM;
        a->a_w.w_sym = gensym(s + 1);
    }
}

void binbuf_insert(t_binbuf *x, symbol *ignored, long argc, atom *argv)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    (void)ignored;
    if (argc <= 0)
        return;
    if (argc > BINBUF_MAXMESSAGE) {
        // The count is passed on as a short and a message is held to BINBUF_MAXMESSAGE atoms, so
        // the excess is cut off here, after a warning.
        warn("message too long");
        argc = BINBUF_MAXMESSAGE;
    }
    for (long i = 0; i < argc; i++)
        if (argv[i].a_type == A_SYM && argv[i].a_w.w_sym && argv[i].a_w.w_sym->s_name[0] == '#')
            dollarprocess2(argv[i].a_w.w_sym->s_name, &argv[i]);
    // The closing ";" goes in only when the message itself did, so a failed insertion does not
    // leave a stray separator behind.
    if (binbuf_insq(x, short(argc), argv, 1, 0))
        return;
    atom semi;
    semi.a_type = A_SEMI;
    semi.a_w.w_long = 0;
    binbuf_insq(x, 1, &semi, 1, 0);
}

void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list ap)
{
    atom av[32];
    long n = 0;
    for (const char *f = fmt; *f && n < 32; f++) {
        switch (*f) {
        case 'f':
            // The value passes through single precision, so a double such as 0.1 is stored as its
            // nearest float.
            atom_setfloat(&av[n++], double(float(va_arg(ap, double))));
            break;
        case 'l':
            // Reads a 32-bit int from the argument list: callers must pass that width, not a long.
            // Letters other than f, l, s and o are skipped and take no argument, and reading stops
            // after 32 atoms.
            atom_setlong(&av[n++], va_arg(ap, int32_t));
            break;
        case 's':
            atom_setsym(&av[n++], va_arg(ap, symbol *));
            break;
        case 'o':
            atom_setobj(&av[n++], va_arg(ap, void *));
            break;
        default:
            break;
        }
    }
    binbuf_insert(x, nullptr, n, av);
}

void binbuf_vinsert(t_binbuf *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    binbuf_valistinsert(x, fmt, ap);
    va_end(ap);
}

void binbuf_inshandle(t_binbuf *x, t_handle h, long n)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    // The handle's 64-bit values are wrapped as int atoms in batches of 128, which bounds the
    // stack space and fits the short count of binbuf_insq. If a batch fails, the ones before it
    // stay stored.
    atom av[128];
    for (long done = 0; done < n;) {
        long k = n - done < 128 ? n - done : 128;
        for (long i = 0; i < k; i++) {
            t_atom_long v;
            std::memcpy(&v, *h + sizeof v * size_t(done + i), sizeof v);
            atom_setlong(&av[i], v);
        }
        if (binbuf_insq(x, short(k), av, 0, 0))
            return;
        done += k;
    }
}

/* ---- Reading -------------------------------------------------------------------------------------- */

t_atom_long binbuf_countatoms(t_binbuf *x)
{
    return x ? x->b_count : 0;
}

long binbuf_getatom(t_binbuf *x, long *typeidx, long *dataoff, atom *a)
{
    // Answers 0 with the atom and both cursors advanced, or 1 with the cursors where they were. A
    // separator moves only the type index.
    long type = (*typeidx >= 0 && *typeidx < x->b_count) ? types_of(x)[*typeidx] : 0;
    a->a_type = short(type);
    if (!type)
        return 1;
    if (has_cell(type)) {
        if (*dataoff < 0 || x->b_typecap + *dataoff + CELL > x->b_used) { // cursors out of step
            a->a_type = A_NOTHING;
            return 1;
        }
        std::memcpy(&a->a_w, *x->b_data + x->b_typecap + *dataoff, CELL);
        *dataoff += CELL;
    } else {
        a->a_w.w_long = 0;
    }
    (*typeidx)++;
    return 0;
}

long binbuf_getint32(t_binbuf *x, long *typeidx, long *dataoff, int32_t *value)
{
    atom a;
    // An atom of another type also answers 1, but it has been consumed by then. A value too wide
    // for 32 bits keeps its low half: 4294967297 is read as 1.
    if (binbuf_getatom(x, typeidx, dataoff, &a) || a.a_type != A_LONG)
        return 1;
    *value = int32_t(uint32_t(uint64_t(a.a_w.w_long)));
    return 0;
}

long binbuf_getsemi(t_binbuf *x, long *typeidx, long *dataoff)
{
    atom a;
    // Whatever atom stands at the cursors is consumed, whether it is a ";" or not.
    return (binbuf_getatom(x, typeidx, dataoff, &a) || a.a_type != A_SEMI) ? 1 : 0;
}

void binbuf_delete(t_binbuf *x, long fromtype, long totype, long fromdata, long todata)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    // Removes types [fromtype, totype) and cell bytes [fromdata, todata). The two ranges must
    // describe the same atoms: in "a 5 ; 7", dropping the 5 and the ";" means types 1 to 3 but
    // data 8 to 16. Ranges that run backwards or out of bounds change nothing.
    long datalen = x->b_used - x->b_typecap;
    if (fromtype < 0 || totype < fromtype || totype > x->b_count || fromdata < 0 || todata < fromdata ||
        todata > datalen)
        return;
    long removed = totype - fromtype;
    char *base = *x->b_data;
    // The extra byte carries the closing zero along. This move comes first because the cells slide
    // down next and may cover the place where the tail of the types stood.
    std::memmove(base + fromtype, base + totype, size_t(x->b_count - totype + 1));
    // The type region shrinks by an even number only: removing 3 atoms from a region of 16 gives
    // 14, not 13. It never shrinks by more than the count does, so the zero byte keeps its place.
    long shrink = removed & ~1L;
    long newcap = x->b_typecap - shrink;
    // The cells before the gap move first, then those behind it. Both go downwards, so the first
    // move cannot overwrite bytes that the second has yet to read.
    std::memmove(base + newcap, base + x->b_typecap, size_t(fromdata));
    std::memmove(base + newcap + fromdata, base + x->b_typecap + todata, size_t(datalen - todata));
    long used = x->b_used - shrink - (todata - fromdata);
    x->b_typecap = newcap;
    x->b_used = used; // exactly the type region and the cells: the next insertion writes its cells from here
    x->b_count -= removed;
    sysmem_resizehandle(x->b_data, t_ptr_size(used < EMPTY_CAP ? EMPTY_CAP : used));
    if (!x->b_count)
        (*x->b_data)[0] = 0;
}

long binbuf_gethandle(t_binbuf *x, t_handle *h, long *n, symbol *s)
{
    long ti = 0, doff = 0;
    atom a;
    if (binbuf_getatom(x, &ti, &doff, &a) || a.a_type != A_SYM || a.a_w.w_sym != s)
        return 1;
    long start_ti = ti, start_doff = doff, count = 0;
    // A first pass only counts, so the handle can be made at its exact size; the second pass
    // starts again from the saved cursors and fills it. On success the new handle belongs to the
    // caller.
    while (!binbuf_getatom(x, &ti, &doff, &a) && a.a_type == A_LONG)
        count++;
    // The pass stopped at an atom that is not an int rather than at the end. The ints before it
    // are still used.
    if (a.a_type != A_NOTHING)
        warn("extra baggage after table");
    t_handle values = sysmem_newhandle(sizeof(t_atom_long) * size_t(count));
    if (!values) {
        hate("no space for table");
        return -1;
    }
    ti = start_ti;
    doff = start_doff;
    for (long i = 0; i < count; i++) {
        binbuf_getatom(x, &ti, &doff, &a);
        std::memcpy(*values + sizeof(t_atom_long) * size_t(i), &a.a_w.w_long, sizeof(t_atom_long));
    }
    *h = values;
    *n = count;
    return 0;
}

long binbuf_chkload(t_binbuf *x)
{
    long ti = 0, doff = 0;
    atom a;
    // Looks at nothing but the first atom: one of four opening symbols marks the text as loadable.
    if (binbuf_getatom(x, &ti, &doff, &a) || a.a_type != A_SYM || !a.a_w.w_sym)
        return 0;
    const char *s = a.a_w.w_sym->s_name;
    return (!std::strcmp(s, "plix") || !std::strcmp(s, "new") || !std::strcmp(s, "#N") ||
            !std::strcmp(s, "table"))
               ? 1
               : 0;
}

long ispound(const atom *a)
{
    if (!a || a->a_type != A_SYM || !a->a_w.w_sym)
        return 0;
    const char *s = a->a_w.w_sym->s_name;
    return (s[0] == '#' && is_digit(s[1]) && !s[2]) ? 1 : 0;
}

/* ---- Text ----------------------------------------------------------------------------------------- */

void binbuf_smartquotestoquotes(char *text, long len)
{
    // Works in place, since output never gets ahead of input: the three UTF-8 bytes of U+2018 or
    // U+2019 become one double quote and other characters are copied whole. A character cut off by
    // the end of the text stops the copy there.
    long i = 0, o = 0;
    while (i < len && text[i]) {
        unsigned char c = (unsigned char)text[i];
        if (c == 0xE2 && i + 2 < len && (unsigned char)text[i + 1] == 0x80 &&
            ((unsigned char)text[i + 2] == 0x98 || (unsigned char)text[i + 2] == 0x99)) {
            text[o++] = '"';
            i += 3;
            continue;
        }
        long n = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
        bool whole = true;
        for (long k = 1; k < n; k++)
            if (i + k >= len || ((unsigned char)text[i + k] & 0xC0) != 0x80)
                whole = false;
        if (!whole)
            break;
        for (long k = 0; k < n; k++)
            text[o++] = text[i++];
    }
    // A text that kept its full length gets no zero byte, which is why binbuf_dotext measures the
    // result with a bounded strnlen.
    if (o < len)
        text[o] = 0;
}

long binbuf_dotext(t_binbuf *x, char **text, long len, long replace)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_BINBUF, x ? x->b_count : 0, binbuf_check(x));
    char *src = (text && *text) ? *text : nullptr;
    if (!src)
        len = 0;
    char *converted = nullptr;
    // Text that is not valid UTF-8 is taken as Mac Roman and converted into a new block. Only such
    // text has its curly quotes replaced; valid UTF-8 goes to the tokeniser as it is.
    if (len > 0 && !charset_isvalidutf8(src, len, nullptr)) {
        long outlen = 0;
        converted = charset_macromantoutf8(src, len, &outlen);
        if (!converted) {
            if (replace)
                binbuf_clear(x);
            return 1;
        }
        binbuf_smartquotestoquotes(converted, outlen);
        src = converted;
        len = long(strnlen(converted, size_t(outlen)));
    }
    if (replace)
        binbuf_clear(x);
    // Cleared before the atoms are read, so afterwards a 1 tells that binbuf_insq failed to grow a
    // handle since this point.
    __atomic_store_n(&g_binbuf_error, 0L, __ATOMIC_RELAXED);
    long result = 0;
    std::unique_ptr<char[]> token(new (std::nothrow) char[READATOM_BUFSIZE]);
    std::unique_ptr<atom[]> batch(new (std::nothrow) atom[BINBUF_MAXMESSAGE]);
    if (!token || !batch) {
        binbuf_clear(x);
        sysmem_freeptr(converted);
        return 1;
    }
    t_ptr_int pos = 0;
    for (;;) {
        // Atoms are stored a batch at a time rather than singly, which saves a handle resize per
        // atom. pos carries the place in the text from one batch to the next.
        short n = 0;
        atom a;
        while (n < BINBUF_MAXMESSAGE && readatom(token.get(), &src, &pos, len, &a)) {
            // Added text cannot start a new message: its ";" and "," are stored as plain symbols.
            // With replace they remain separators.
            if (!replace && (a.a_type == A_SEMI || a.a_type == A_COMMA))
                atom_setsym(&a, a.a_type == A_SEMI ? csym_char_semicolon : csym_char_comma);
            batch[n++] = a;
        }
        if (n && binbuf_insq(x, n, batch.get(), 1, 1)) {
            binbuf_clear(x);
            result = 1;
            break;
        }
        // A batch that is not full means the tokeniser reached the end. A full one may have ended
        // exactly there, in which case the next round finds no atoms and stops.
        if (n < BINBUF_MAXMESSAGE)
            break;
    }
    sysmem_freeptr(converted);
    return result;
}

long binbuf_text(t_binbuf *x, char **text, long len)
{
    return binbuf_dotext(x, text, len, 1);
}

long binbuf_addtext(t_binbuf *x, char **text, long len)
{
    return binbuf_dotext(x, text, len, 0);
}

long binbuf_totext(t_binbuf *x, t_handle h, long *size)
{
    if (!x->b_count) {
        *size = 0;
        return 0;
    }
    // The types and cells pointers below point straight into the block, so it has to stay put
    // while they are in use. The earlier lock state is restored at the end, on failure too.
    long waslocked = sysmem_lockhandle(x->b_data, 1);
    long result = 0;
    try {
        std::string out;
        out.reserve(size_t(x->b_used) + size_t(x->b_count));
        const unsigned char *types = types_of(x);
        const char *cells = *x->b_data + x->b_typecap;
        atomtext::Place place = atomtext::FIRST;
        word w;
        for (t_atom_long i = 0; i < x->b_count; i++) {
            long type = types[i];
            w.w_long = 0;
            if (has_cell(type)) {
                std::memcpy(&w, cells, CELL);
                cells += CELL;
            }
            atomtext::append(out, short(type), w, 0, place);
        }
        // A failed resize joins the same path as a string that could not grow. The exception is
        // caught within this function because its callers may be C code.
        if (sysmem_resizehandle(h, out.size()))
            throw std::bad_alloc();
        std::memcpy(*h, out.data(), out.size());
        *size = long(out.size());
    } catch (const std::bad_alloc &) {
        sysmem_resizehandle(h, 1);
        *size = 0;
        result = 1;
    }
    if (!waslocked)
        sysmem_lockhandle(x->b_data, 0);
    return result;
}

/* ---- Evaluation ----------------------------------------------------------------------------------- */

void *eval_internal(t_handle data, long typecap, short argc, atom *argv, object *receiver, atom *stack,
                    long stacksize)
{
    Source src;
    src.data = data;
    src.typecap = typecap;
    return walk(src, argc, argv, receiver, stack, stacksize, false);
}

void *eval(t_handle data, long typecap, short argc, atom *argv, object *receiver)
{
    std::unique_ptr<atom[]> stack(new (std::nothrow) atom[EVAL_STACK]);
    if (!stack)
        return nullptr;
    return eval_internal(data, typecap, argc, argv, receiver, stack.get(), EVAL_STACK);
}

void *aeval(long ac, const atom *av, long argc, const atom *argv, object *receiver)
{
    if (ac <= 0 || !av)
        return nullptr;
    atom fixed[AEVAL_STACK];
    // The stack has a slot for each atom of the array, so a message fits even when the array is a
    // single one, up to the 16-bit limit set in walk. The heap is used only beyond 257 atoms.
    long cap = ac > AEVAL_STACK ? ac : AEVAL_STACK;
    atom *stack = cap > AEVAL_STACK ? reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom) * size_t(cap))) : fixed;
    if (!stack)
        return nullptr;
    Source src;
    src.av = av;
    src.ac = ac;
    void *r = walk(src, argc, argv, receiver, stack, cap, true);
    if (stack != fixed)
        sysmem_freeptr(stack);
    return r;
}

void *binbuf_eval(t_binbuf *x, short argc, atom *argv, object *receiver)
{
    atom padded[SEAM_ARGPAD_COUNT];
    short n = 0;
    seam_argpad(argc, argv, &n, padded);
    return eval(x->b_data, x->b_typecap, n, padded, receiver);
}

void *binbuf_eval_dynamic(t_binbuf *x, short argc, atom *argv, object *receiver, long capacity)
{
    atom padded[SEAM_ARGPAD_COUNT];
    short n = 0;
    seam_argpad(argc, argv, &n, padded);
    if (capacity <= 0)
        capacity = x->b_used + 20;
    if (capacity <= DYNAMIC_STACK) {
        atom stack[DYNAMIC_STACK];
        return eval_internal(x->b_data, x->b_typecap, n, padded, receiver, stack, capacity);
    }
    atom *stack = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom) * size_t(capacity)));
    if (!stack)
        return nullptr;
    void *r = eval_internal(x->b_data, x->b_typecap, n, padded, receiver, stack, capacity);
    sysmem_freeptr(stack);
    return r;
}

void *binbuf_make(t_binbuf *x, short argc, atom *argv, object *receiver)
{
    // Passes the arguments without padding, so "$1" is argv[1] here and anything from argc on is
    // out of range.
    return eval(x->b_data, x->b_typecap, argc, argv, receiver);
}

/* The type region holds b_count type bytes then a zero byte within b_typecap bytes, and b_used counts the type
** region and one cell per non-separator atom, within the handle. */
void binbuf_check(t_binbuf *x)
{
    if (!x || !x->b_data)
        return;
    assert(x->b_count >= 0 && x->b_count < x->b_typecap && "the type region holds the types and a zero byte");
    assert(t_ptr_size(x->b_used) <= sysmem_handlesize(x->b_data) && "the cells end inside the handle");
    const unsigned char *types = types_of(x);
    assert(types[x->b_count] == 0 && "a zero byte ends the types");
    long cells = 0;
    for (t_atom_long i = 0; i < x->b_count; i++)
        cells += has_cell(types[i]);
    assert(x->b_used == x->b_typecap + CELL * cells && "one cell per non-separator atom after the type region");
}

void *binbuf_loadeval(t_binbuf *x, short argc, atom *argv, object *receiver)
{
    t_handle h = nullptr;
    long n = 0;
    // A text that opens with the table symbol is data, not messages: its numbers go to the table
    // maker and nothing is evaluated. Only the answer 1, no such opening, leads on to evaluation;
    // -1 means the memory ran out.
    long got = binbuf_gethandle(x, &h, &n, csym_table);
    if (got == 0) {
        void *r = seam_tabfromhandle(h, nullptr, n);
        sysmem_freehandle(h); // the table copies what it keeps
        return r;
    }
    if (got < 0)
        return nullptr;
    // The reader owns what the text made and left unclaimed: the caller takes the object the text answers when
    // it is the newest one (the file's top patcher), and whatever else is left is freed.
    newest_frame_enter(1);
    void *r = binbuf_make(x, argc, argv, receiver);
    // The result counts only when it is also the newest object. Otherwise made is null, the frame
    // ends without an object to hand over, and the caller gets null.
    object *made = (r && r == newest_get()) ? static_cast<object *>(r) : nullptr;
    newest_frame_end(made);
    return made;
}

} // extern "C"
