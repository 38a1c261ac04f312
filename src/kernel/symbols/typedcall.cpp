/*
** Typed calls and atom formats. Every family builds one atom list, passes it on and frees what it built;
** builders fill a caller's array up to its count or allocate exactly what they made. atom_gettext grows
** its text in a handle, so a text has no length limit and a caller's buffer is never overrun.
*/
#include "kernel/symbols/typedcall.h"
#include "kernel/kernel_private.h"

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attr.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/text/binbuf.h"
#include "kernel/objects/dispatch.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/text/readatom.h"
#include "kernel/text/strutils.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

using obex_private::valid;

namespace {

using kernel_private::new_atoms;

/* A built list to pass on: the caller frees it only when it is non-empty, as the rule says. Each builder
** fills it once (a failed one leaves it empty) and answers it, so a temporary can be built and passed in one
** expression: it lives until the call it is passed to has returned. */
struct built {
    // Starting at zero and null is what tells atom_setparse, atom_setbinbuf and atom_setformat_va
    // to allocate a list; any other pair would be taken for a caller's array to fill in place.
    long ac = 0;
    atom *av = nullptr;
    built() = default;
    // Copying is barred because two copies would hold the same av and both destructors would free
    // it.
    built(const built &) = delete;
    built &operator=(const built &) = delete;
    ~built()
    {
        if (ac && av)
            sysmem_freeptr(av);
    }
    // Turns an error into an empty list, so the destructor leaves av alone and the code that
    // receives the list sees a count of 0. The error code itself goes no further. The answer is a
    // reference to this object, so with a temporary it may be used only inside the same full
    // expression; binding built().parse(t) to a named reference would leave it dangling.
    built &keep(t_plixerr r)
    {
        if (r)
            ac = 0;
        return *this;
    }
    built &parse(const char *text) { return keep(atom_setparse(&ac, &av, text)); }
    built &binbuf(void *buf) { return keep(atom_setbinbuf(&ac, &av, buf)); }
    built &attrval(symbol *attrname, void *obj) { return keep(atom_setattrval(&ac, &av, attrname, obj)); }
    built &objval(void *obj) { return keep(atom_setobjval(&ac, &av, obj)); }
    built &format(const char *fmt, va_list ap) { return keep(atom_setformat_va(&ac, &av, fmt, ap)); }
};

/* A scratch list of n atoms: on the stack up to TYPEDCALL_STACK_ATOMS, else on the heap. */
struct scratch {
    // Uninitialised until a caller writes it, so only the first n atoms asked for and filled may
    // be read.
    atom stack[TYPEDCALL_STACK_ATOMS];
    atom *heap = nullptr;
    // Meant to be called once per scratch: a second heap request would overwrite the pointer to
    // the first block, and the destructor frees only the last. The answer is null when the
    // allocation fails, so test it before writing. Either way the memory is good only while the
    // scratch lives.
    atom *get(long n)
    {
        if (n <= TYPEDCALL_STACK_ATOMS)
            return stack;
        heap = new_atoms(n);
        return heap;
    }
    ~scratch() { sysmem_freeptr(heap); }
};

// Copies min(ac, count) values into atoms, then reports an error if values were left over. With
// room for ac = 2 atoms and count = 5 values, two are stored and PLIX_ERR_GENERIC comes back; with
// ac = 5 and count = 2, two are stored, the other three atoms stay as they were, and the answer is
// PLIX_ERR_NONE.
template <typename T, typename Setter>
t_plixerr typedcall_set_array(long ac, atom *av, long count, T *vals, Setter set)
{
    // A null pointer or an empty side counts as nothing to do, not as an error.
    if (!av || !vals || ac <= 0 || count <= 0)
        return PLIX_ERR_NONE;
    long n = std::min(ac, count);
    for (long i = 0; i < n; i++)
        set(av + i, vals[i]);
    return ac < count ? PLIX_ERR_GENERIC : PLIX_ERR_NONE;
}

// The mirror of typedcall_set_array: here the atoms are the source, so the error means that atoms
// were left unread. With ac = 5 and count = 2, two values are read and PLIX_ERR_GENERIC is
// returned. With ac = 2 and count = 5 the answer is PLIX_ERR_NONE and vals[2] to vals[4] keep what
// they held, so callers who need defaults must set them beforehand.
template <typename T, typename Getter>
t_plixerr typedcall_get_array(long ac, atom *av, long count, T *vals, Getter get)
{
    if (!av || !vals || ac <= 0 || count <= 0)
        return PLIX_ERR_NONE;
    long n = std::min(ac, count);
    for (long i = 0; i < n; i++)
        vals[i] = get(av + i);
    return count < ac ? PLIX_ERR_GENERIC : PLIX_ERR_NONE;
}

/* ---- text */

void append_symbol(std::string &out, const char *text, bool dollar, long flags)
{
    // ATOM_GETTEXT_QUOTE wins when both flags are given. With neither, only a space calls for
    // quotes, and escaping stays on.
    bool quote, escape;
    if (flags & ATOM_GETTEXT_QUOTE) {
        quote = true;
        escape = true;
    } else if (flags & ATOM_GETTEXT_NOQUOTE) {
        quote = false;
        escape = false;
    } else {
        quote = std::strchr(text, ' ') != nullptr;
        escape = true;
    }
    if (quote)
        out += '"';
    // The dollar goes inside the opening quote and is written directly, so the escaping below
    // never puts a backslash before it.
    if (dollar)
        out += '$';
    if (!escape) {
        out += text;
    } else {
        for (const char *p = text; *p; p++) {
            char c = *p;
            // A double quote or backslash is escaped in either case, but comma, semicolon and
            // dollar only outside quotes. By default a,b becomes a\,b, while the text a, b has a
            // space and so becomes "a, b" with its comma untouched.
            if (c == '"' || c == '\\' || (!quote && (c == ',' || c == ';' || c == '$')))
                out += '\\';
            out += c;
        }
    }
    if (quote)
        out += '"';
}

// Appends one atom's text and no separator; atom_gettext decides what stands between atoms. Every
// path appends to out rather than replacing it.
void append_atom(std::string &out, const atom *a, long flags)
{
    // Only integers are printed here, at most 20 characters for a 64-bit value plus a dollar sign,
    // so the fixed size is ample. Floats are measured separately.
    char buf[512];
    switch (a->a_type) {
    case A_LONG:
        std::snprintf(buf, sizeof buf, "%lld", a->a_w.w_long);
        out += buf;
        return;
    case A_FLOAT: {
        // With both precision flags set, 12 decimals win.
        const char *fmt = (flags & ATOM_GETTEXT_12DECIMALS) ? "%.12f" : (flags & ATOM_GETTEXT_2DECIMALS) ? "%.2f" : "%f";
        // A first snprintf into no buffer measures the text, since %f on a very large double can
        // run to over 300 digits. The extra 1 holds the terminator that the second call writes.
        std::string f(static_cast<size_t>(std::snprintf(nullptr, 0, fmt, a->a_w.w_float)) + 1, '\0');
        std::snprintf(&f[0], f.size(), fmt, a->a_w.w_float);
        if (!(flags & ATOM_GETTEXT_KEEPZEROS))
            truncate_zeros(&f[0]);
        // Appending through c_str() stops at the first terminator. Appending f itself would also
        // copy its spare last byte, and whatever lies behind a cut made by truncate_zeros, into
        // the middle of the text.
        out += f.c_str();
        return;
    }
    case A_SYM:
        if (!a->a_w.w_sym)
            out += "<unknown>";
        else
            append_symbol(out, a->a_w.w_sym->s_name, false, flags);
        return;
    case A_OBJ: {
        // The pointer in an atom may outlive its object, so it is checked before any message is
        // sent to it.
        object *o = a->a_w.w_obj;
        if (!obex_private::valid(o)) {
            out += "<nogood_object>";
            return;
        }
        long size = 0;
        char *t = nullptr;
        // The object is asked for its own text first; its class name stands in when it gives none
        // or an empty one. Either text goes in as it is, without the quoting or escaping that
        // symbols get. The block in t belongs to this function from here on and is freed below.
        object_method(o, ksym_getvaluetext, &size, &t);
        if (t && t[0])
            out += t;
        else
            out += object_classname(o)->s_name;
        sysmem_freeptr(t);
        return;
    }
    case A_SEMI:
        out += ';';
        return;
    case A_COMMA:
        out += ',';
        return;
    case A_DOLLAR:
        std::snprintf(buf, sizeof buf, "$%lld", a->a_w.w_long);
        out += buf;
        return;
    case A_DOLLSYM:
        // A null symbol gives just the dollar sign here, unlike A_SYM, which writes <unknown>.
        append_symbol(out, a->a_w.w_sym ? a->a_w.w_sym->s_name : "", true, flags);
        return;
    default:
        out += "<unknown>";
        return;
    }
}

/* ---- format builder */

struct fmtbuild {
    // Write cursor over an array that someone else owns: av and cap are fixed at creation, and n
    // runs from 0 to cap at most. Atoms from n onward are not yet filled.
    atom *av;
    long cap;
    long n = 0;
    bool room() const { return n < cap; }
    // An atom that finds no room is dropped silently.
    void push(const atom &a)
    {
        if (n < cap)
            av[n++] = a;
    }
};

atom mk_long(t_atom_long v) { atom a; atom_setlong(&a, v); return a; }
atom mk_float(double v) { atom a; atom_setfloat(&a, v); return a; }
atom mk_sym(symbol *s) { atom a; atom_setsym(&a, s); return a; }
atom mk_obj(void *o) { atom a; atom_setobj(&a, o); return a; }

// Walks the format letter by letter, taking the arguments each letter calls for. Letters and
// arguments must match exactly, because a wrong width or a missing argument shifts everything
// after it. An unknown letter, such as a space, takes no argument and makes no atom. The walk ends
// when the array is full, leaving later arguments unread. After the return ap may only be ended,
// not read again.
void build_format(fmtbuild &b, const char *fmt, va_list ap)
{
    for (const char *f = fmt; *f && b.room(); f++) {
        switch (*f) {
        // C promotes char and short to int in a variadic call, and 'l' is read as an int too. A
        // 64-bit integer must be passed with 'x'.
        case 'c': case 'l': b.push(mk_long(va_arg(ap, int))); break;
        case 'x': b.push(mk_long(va_arg(ap, long long))); break;
        // A float argument arrives promoted to double, so both letters read the same type.
        case 'd': case 'f': b.push(mk_float(va_arg(ap, double))); break;
        case 's': b.push(mk_sym(va_arg(ap, symbol *))); break;
        // A null string still makes an atom, the symbol <NULL>, so the atoms after it keep their
        // positions.
        case 'z': { const char *t = va_arg(ap, const char *); b.push(mk_sym(gensym(t ? t : "<NULL>"))); break; }
        case 'o': b.push(mk_obj(va_arg(ap, void *))); break;
        case 'a': { atom *p = va_arg(ap, atom *); b.push(p ? *p : mk_long(0)); break; }
        case 'p': case 'b': case 'v': case '@': {
            // These letters add a whole list. The builder is handed the unused tail of the array
            // as though it were a caller's array; the loop condition guarantees that at least one
            // atom is free, so cnt is never 0 here and the shown builders fill in place.
            long cnt = b.cap - b.n;
            atom *dst = b.av + b.n;
            if (*f == 'p') {
                atom_setparse(&cnt, &dst, va_arg(ap, const char *));
            } else if (*f == 'b') {
                atom_setbinbuf(&cnt, &dst, va_arg(ap, void *));
            } else if (*f == 'v') {
                // On failure only the count is cleared. The code below still runs, so a block that
                // the callee allocated before failing is freed.
                if (object_getvalueof(va_arg(ap, void *), &cnt, &dst))
                    cnt = 0;
            } else {
                // The attribute name comes before the object in the argument list, though
                // object_attr_getvalueof takes them the other way round.
                symbol *name = va_arg(ap, symbol *);
                void *o = va_arg(ap, void *);
                if (object_attr_getvalueof(o, name, &cnt, &dst))
                    cnt = 0;
            }
            if (dst != b.av + b.n) {
                // A callee that allocated in spite of the caller's array: copy what fits, free the rest.
                long k = std::min(cnt, b.cap - b.n);
                if (dst && k > 0)
                    std::memcpy(b.av + b.n, dst, static_cast<size_t>(k) * sizeof(atom));
                sysmem_freeptr(dst);
                cnt = k;
            }
            // The reported count is clamped on both sides, so n can't pass cap or move back. With
            // cap = 10 and n = 7, a callee that reports 5 atoms advances n by 3.
            b.n += std::max(0L, std::min(cnt, b.cap - b.n));
            break;
        }
        case 'A': case 'C': case 'X': case 'L': case 'F': case 'D': case 'S': case 'O': case 'Z': {
            // Capital letters take two arguments, a count and then an array. A count of 0 or less
            // adds nothing, but both arguments are still consumed.
            int cnt = va_arg(ap, int);
            void *p = va_arg(ap, void *);
            if (*f == 'L')
                post("atom_setformat: warning! 'L' is ambiguous!");
            for (int i = 0; i < cnt && b.room(); i++) {
                switch (*f) {
                case 'A': b.push(static_cast<atom *>(p)[i]); break;
                // Read as unsigned, so a byte of 200 becomes 200 and not a negative number.
                case 'C': b.push(mk_long(static_cast<unsigned char *>(p)[i])); break;
                case 'X': b.push(mk_long(static_cast<long long *>(p)[i])); break;
                // Steps by the platform's long, which is 4 bytes wide on some platforms and 8 on
                // others, whereas 'X' steps by long long. An array of the wrong kind would be read
                // with the wrong stride.
                case 'L': b.push(mk_long(static_cast<long *>(p)[i])); break;
                case 'F': b.push(mk_float(static_cast<float *>(p)[i])); break;
                case 'D': b.push(mk_float(static_cast<double *>(p)[i])); break;
                case 'S': b.push(mk_sym(static_cast<symbol **>(p)[i])); break;
                case 'O': b.push(mk_obj(static_cast<object **>(p)[i])); break;
                case 'Z': {
                    char **t = static_cast<char **>(p);
                    // A null array behaves like an array of null strings: a count of 3 gives three
                    // <NULL> symbols.
                    b.push(mk_sym(gensym(t && t[i] ? t[i] : "<NULL>")));
                    break;
                }
                }
                if (!p && *f != 'Z')
                    break;
            }
            break;
        }
        default: break;
        }
    }
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- builders */

t_plixerr atom_setparse(long *ac, atom **av, const char *text)
{
    // On entry, a non-zero *ac with a non-null *av means the caller's array and its capacity;
    // anything else asks for a new block. On return *ac is the number of atoms written.
    if (!ac || !av)
        return PLIX_ERR_NONE;
    if (!text || !text[0]) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    // Working space for readatom, one per thread so that parses on different threads don't
    // overwrite each other's token. Being static, it also keeps the buffer off the stack.
    static thread_local char token[READATOM_BUFSIZE];
    const t_ptr_int len = static_cast<t_ptr_int>(std::strlen(text));
    char *t = const_cast<char *>(text);
    long cap;
    if (*ac && *av) {
        cap = *ac;
    } else {
        // A dry run that parses into a throwaway atom just to count, so the block can be allocated
        // at its exact size. ATOM_SETPARSE_MAX bounds the list here; in a caller's array the
        // capacity is the bound instead.
        long n = 0;
        t_ptr_int pos = 0;
        atom a;
        while (n < ATOM_SETPARSE_MAX && readatom(token, &t, &pos, len, &a))
            n++;
        cap = n;
        *ac = 0;
        *av = n ? new_atoms(n) : nullptr;
        if (n && !*av)
            return PLIX_ERR_OUT_OF_MEM;
    }
    // The second pass starts over from position 0 and stores the atoms. In a caller's array the
    // text beyond its capacity is dropped without an error.
    long n = 0;
    t_ptr_int pos = 0;
    while (n < cap && readatom(token, &t, &pos, len, *av + n))
        n++;
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr atom_setbinbuf(long *ac, atom **av, void *buf)
{
    if (!ac || !av)
        return PLIX_ERR_NONE;
    // The buffer comes in untyped: read it only when it really is a message buffer.
    t_binbuf *b = valid(buf) && object_classname(buf) == ksym_binbuf ? static_cast<t_binbuf *>(buf) : nullptr;
    // The count is wider than long on platforms with a 32-bit long, so it is clamped before the
    // cast; a plain cast could turn a large count negative.
    long total = b ? static_cast<long>(std::min<t_atom_long>(binbuf_countatoms(b), LONG_MAX)) : 0;
    // A pointer that isn't a message buffer ends here too: the result is an empty list with
    // PLIX_ERR_NONE, and *av is left as it was.
    if (total <= 0) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    long cap = total;
    if (*ac && *av) {
        cap = std::min(*ac, total);
    } else {
        *av = new_atoms(total);
        if (!*av) {
            *ac = 0;
            return PLIX_ERR_GENERIC;
        }
    }
    // p1 and p2 carry the reading position from one binbuf_getatom call to the next, so both must
    // start at 0. *ac reports the atoms really read, which may be fewer than were counted.
    long p1 = 0, p2 = 0, n = 0;
    while (n < cap && binbuf_getatom(b, &p1, &p2, *av + n) == 0)
        n++;
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr atom_setattrval(long *ac, atom **av, symbol *attrname, void *obj)
{
    // Allocating or filling in place is left to object_attr_getvalueof, which receives ac and av
    // unchanged. Note that the object and name change places.
    return object_attr_getvalueof(obj, attrname, ac, av);
}

t_plixerr atom_setobjval(long *ac, atom **av, void *obj)
{
    return object_getvalueof(obj, ac, av);
}

t_plixerr atom_setformat(long *ac, atom **av, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The work is done on a va_list so that this entry and the typed-call families share one
    // builder.
    t_plixerr r = atom_setformat_va(ac, av, fmt, ap);
    va_end(ap);
    return r;
}

t_plixerr atom_setformat_va(long *ac, atom **av, const char *fmt, va_list args)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    // Works on a copy, so the caller's args stays where it was and remains the caller's to end.
    va_list ap;
    va_copy(ap, args);
    if (*ac && *av) {
        // *ac serves as the capacity on the way in and as the count on the way out. A null fmt
        // gives a count of 0.
        fmtbuild b{*av, std::max(0L, *ac)};
        if (fmt)
            build_format(b, fmt, ap);
        va_end(ap);
        *ac = b.n;
        return PLIX_ERR_NONE;
    }
    // The size isn't known until the format has been walked, and the arguments should be walked
    // only once because 'L' posts a warning and 'v' or '@' call into objects. The atoms are
    // therefore gathered on the stack and then copied to a block of exact size. This path yields
    // at most TYPEDCALL_STACK_ATOMS atoms.
    scratch s;
    fmtbuild b{s.stack, TYPEDCALL_STACK_ATOMS};
    if (fmt)
        build_format(b, fmt, ap);
    va_end(ap);
    *ac = 0;
    *av = nullptr;
    // The outputs were cleared just above, so an empty result and a failed allocation both leave
    // the caller with 0 and null.
    if (!b.n)
        return PLIX_ERR_NONE;
    *av = new_atoms(b.n);
    if (!*av)
        return PLIX_ERR_OUT_OF_MEM;
    std::memcpy(*av, s.stack, static_cast<size_t>(b.n) * sizeof(atom));
    *ac = b.n;
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- readers by format */

t_plixerr atom_getformat(long ac, atom *av, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    t_plixerr r = atom_getformat_va(ac, av, fmt, ap);
    va_end(ap);
    return r;
}

// Reads atoms into the caller's variables, one pointer per small letter. It stops when the atoms
// run out, and the remaining variables keep their values, so set defaults before the call. A short
// list isn't reported: the answer is PLIX_ERR_NONE in every case.
t_plixerr atom_getformat_va(long ac, atom *av, const char *fmt, va_list args)
{
    if (!fmt || !av)
        return PLIX_ERR_NONE;
    va_list ap;
    va_copy(ap, args);
    long i = 0;
    for (const char *f = fmt; *f && i < ac; f++) {
        atom *a = av + i;
        switch (*f) {
        // A null pointer skips an atom: nothing is stored, but i still moves on. The same holds
        // for the other small letters.
        case 'c': { char *p = va_arg(ap, char *); if (p) *p = static_cast<char>(atom_getlong(a)); i++; break; }
        // Both letters write a t_atom_long here, while in the building formats 'l' takes an int. A
        // pointer to an int would be overrun.
        case 'l': case 'x': { t_atom_long *p = va_arg(ap, t_atom_long *); if (p) *p = atom_getlong(a); i++; break; }
        // Pointers aren't promoted, so 'f' needs a float and 'd' a double, although the two are
        // interchangeable when building.
        case 'f': { float *p = va_arg(ap, float *); if (p) *p = static_cast<float>(atom_getfloat(a)); i++; break; }
        case 'd': { double *p = va_arg(ap, double *); if (p) *p = atom_getfloat(a); i++; break; }
        case 's': { symbol **p = va_arg(ap, symbol **); if (p) *p = atom_getsym(a); i++; break; }
        // Hands out the symbol's own name pointer, not a copy, so the caller must not free it.
        case 'z': { char **p = va_arg(ap, char **); if (p) *p = atom_getsym(a)->s_name; i++; break; }
        case 'o': { void **p = va_arg(ap, void **); if (p) *p = atom_getobj(a); i++; break; }
        case 'a': { atom *p = va_arg(ap, atom *); if (p) *p = *a; i++; break; }
        case 'A': case 'C': case 'X': case 'L': case 'F': case 'D': case 'S': case 'O': case 'Z': {
            int cnt = va_arg(ap, int);
            void *p = va_arg(ap, void *);
            long left = ac - i;
            // The count is cut to the atoms that remain, and a negative one becomes 0 so that i
            // never moves back. With ac = 5, i = 3 and a count of 4, n is 2 and the last two
            // elements of the caller's array stay untouched.
            long n = std::max(0L, std::min<long>(cnt, left));
            switch (*f) {
            // Passing n as both counts means the helper can't report a mismatch. With a null array
            // it writes nothing, yet the n atoms are still skipped below.
            case 'A': atom_getatom_array(n, a, n, static_cast<atom *>(p)); break;
            case 'C': atom_getchar_array(n, a, n, static_cast<unsigned char *>(p)); break;
            case 'X': atom_getlong_array(n, a, n, static_cast<t_atom_long *>(p)); break;
            case 'L':
                post("atom_getformat: warning! 'L' is ambiguous!");
                atom_getplatformlong_array(n, a, n, static_cast<long *>(p));
                break;
            case 'F': atom_getfloat_array(n, a, n, static_cast<float *>(p)); break;
            case 'D': atom_getdouble_array(n, a, n, static_cast<double *>(p)); break;
            case 'S': atom_getsym_array(n, a, n, static_cast<symbol **>(p)); break;
            case 'O': atom_getobj_array(n, a, n, static_cast<object **>(p)); break;
            case 'Z':
                if (p)
                    for (long k = 0; k < n; k++)
                        static_cast<char **>(p)[k] = atom_getsym(a + k)->s_name;
                break;
            }
            i += n;
            break;
        }
        default: break;
        }
    }
    va_end(ap);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- text */

t_plixerr atom_gettext(long ac, atom *av, long *textsize, char **text, long flags)
{
    // A non-null *text with a positive *textsize is a caller's buffer, and the text is cut to fit
    // it. Otherwise a block is allocated for the caller to free, and *textsize becomes its size
    // with the terminator, so a text of 3 characters reports 4.
    if (!textsize || !text)
        return PLIX_ERR_GENERIC;
    // An empty list gives an empty string, not a null pointer. When it is allocated here *textsize
    // stays 0 although a one-byte block exists, so test the pointer, not the size, to know whether
    // there is something to free.
    if (ac == 0) {
        if (!*text || *textsize == 0) {
            *text = sysmem_newptr(1);
            if (!*text)
                return PLIX_ERR_OUT_OF_MEM;
            *textsize = 0;
        }
        (*text)[0] = 0;
        return PLIX_ERR_NONE;
    }
    if (ac < 0 || !av)
        return PLIX_ERR_GENERIC;
    std::string out;
    // Only a first guess to save regrowth; the string still grows if the atoms need more.
    out.reserve(static_cast<size_t>(ac) * 64 + 64);
    for (long i = 0; i < ac; i++) {
        append_atom(out, av + i, flags);
        // No separator goes before a comma atom, so the atoms 1, comma, 2 read "1, 2" and not "1 ,
        // 2". The last atom is followed by nothing.
        if (i + 1 < ac && av[i + 1].a_type != A_COMMA)
            out += (flags & ATOM_GETTEXT_COMMASEP) ? ", " : " ";
    }
    if (*text && *textsize > 0) {
        // One byte is kept for the terminator: a buffer of 4 turns "hello" into "hel". The cut
        // isn't reported, and *textsize keeps the buffer's size.
        size_t k = std::min(out.size(), static_cast<size_t>(*textsize - 1));
        std::memcpy(*text, out.data(), k);
        (*text)[k] = 0;
        return PLIX_ERR_NONE;
    }
    *text = sysmem_newptr(out.size() + 1);
    if (!*text) {
        *textsize = 0;
        return PLIX_ERR_OUT_OF_MEM;
    }
    std::memcpy(*text, out.c_str(), out.size() + 1);
    *textsize = static_cast<long>(out.size() + 1);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- converters */

t_plixerr atom_setchar_array(long ac, atom *av, long count, unsigned char *vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, unsigned char v) { atom_setlong(a, v); });
}
t_plixerr atom_setlong_array(long ac, atom *av, long count, t_atom_long *vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, t_atom_long v) { atom_setlong(a, v); });
}
t_plixerr atom_setplatformlong_array(long ac, atom *av, long count, long *vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, long v) { atom_setlong(a, v); });
}
t_plixerr atom_setfloat_array(long ac, atom *av, long count, float *vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, float v) { atom_setfloat(a, v); });
}
t_plixerr atom_setdouble_array(long ac, atom *av, long count, double *vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, double v) { atom_setfloat(a, v); });
}
t_plixerr atom_setsym_array(long ac, atom *av, long count, symbol **vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, symbol *v) { atom_setsym(a, v); });
}
t_plixerr atom_setobj_array(long ac, atom *av, long count, object **vals)
{
    return typedcall_set_array(ac, av, count, vals, [](atom *a, object *v) { atom_setobj(a, v); });
}
t_plixerr atom_setatom_array(long ac, atom *av, long count, atom *vals)
{
    // Copies the whole atom with its type, where the other setters make an atom of one fixed type.
    return typedcall_set_array(ac, av, count, vals, [](atom *a, const atom &v) { *a = v; });
}
t_plixerr atom_getchar_array(long ac, atom *av, long count, unsigned char *vals)
{
    // The cast keeps only the low 8 bits, so an atom holding 300 gives 44.
    return typedcall_get_array(ac, av, count, vals,
                               [](atom *a) { return static_cast<unsigned char>(atom_getlong(a)); });
}
t_plixerr atom_getlong_array(long ac, atom *av, long count, t_atom_long *vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return atom_getlong(a); });
}
t_plixerr atom_getplatformlong_array(long ac, atom *av, long count, long *vals)
{
    // Narrows the value where the platform's long has 32 bits; atom_getlong_array keeps the full
    // width.
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return static_cast<long>(atom_getlong(a)); });
}
t_plixerr atom_getfloat_array(long ac, atom *av, long count, float *vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return static_cast<float>(atom_getfloat(a)); });
}
t_plixerr atom_getdouble_array(long ac, atom *av, long count, double *vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return atom_getfloat(a); });
}
t_plixerr atom_getsym_array(long ac, atom *av, long count, symbol **vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return atom_getsym(a); });
}
t_plixerr atom_getobj_array(long ac, atom *av, long count, object **vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return static_cast<object *>(atom_getobj(a)); });
}
t_plixerr atom_getatom_array(long ac, atom *av, long count, atom *vals)
{
    return typedcall_get_array(ac, av, count, vals, [](atom *a) { return *a; });
}

/* ---------------------------------------------------------------- object_method_KIND */

t_plixerr call_method_typed(method fn, void *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (!fn)
        return PLIX_ERR_INVALID_PTR;
    // The cast can't be checked, so fn must really have the typedcall_fn signature. Passing
    // through void * drops the declared type of method first.
    return ((typedcall_fn)(void *)fn)(x, s, ac, av, rv);
}

} // extern "C"

namespace {

/* Sends or calls: fn null means object_method_typed. */
inline t_plixerr pass(method fn, bool call, void *x, symbol *s, long ac, atom *av, atom *rv)
{
    // The call flag, not a null fn, picks the route. A null function in a direct call is thus an
    // error from call_method_typed and never turns into a message send.
    if (call)
        return call_method_typed(fn, x, s, ac, av, rv);
    return object_method_typed(x, s, ac, av, rv);
}

inline t_plixerr pass(method fn, bool call, void *x, symbol *s, const built &b, atom *rv)
{
    // Only the list is read here; the caller's built still owns the atoms, so the receiver may use
    // av only until it returns.
    return pass(fn, call, x, s, b.ac, b.av, rv);
}

const t_plixerr k_no_function = PLIX_ERR_INVALID_PTR; /* a call_method_KIND without a function */

// The endings of these names matter: TYPEDCALL_ONE pastes set_ and the kind together to find them.
// They are plain functions because pass_one takes a function pointer of exactly this shape.
void set_char(atom *a, unsigned char v) { atom_setlong(a, v); }
void set_long(atom *a, t_atom_long v) { atom_setlong(a, v); }
void set_float(atom *a, float v) { atom_setfloat(a, v); }
void set_double(atom *a, double v) { atom_setfloat(a, v); }
void set_sym(atom *a, symbol *v) { atom_setsym(a, v); }
void set_obj(atom *a, object *v) { atom_setobj(a, v); }

/* One value as one atom, made by the setter of its kind. */
template <typename T>
t_plixerr pass_one(method fn, bool call, void *x, symbol *s, T v, void (*set)(atom *, T), atom *rv)
{
    if (call && !fn)
        return PLIX_ERR_INVALID_PTR;
    // The atom lives on this stack frame, so the receiver must copy it if it wants to keep it.
    atom one;
    set(&one, v);
    return pass(fn, call, x, s, 1, &one, rv);
}

// Converts a C array into a temporary atom list and passes that on. The scratch is destroyed only
// after the call has returned and its result is known, so the list stays readable throughout.
template <typename T, typename Setter>
t_plixerr pass_array(method fn, bool call, void *x, symbol *s, long ac, T *v, atom *rv, Setter set)
{
    if (call && !fn)
        return PLIX_ERR_INVALID_PTR;
    // An empty or null array still makes the call, with no arguments.
    if (ac <= 0 || !v)
        return pass(fn, call, x, s, 0, nullptr, rv);
    scratch sc;
    atom *av = sc.get(ac);
    if (!av)
        return PLIX_ERR_OUT_OF_MEM; // nothing is ever written through a failed allocation
    set(ac, av, ac, v);
    return pass(fn, call, x, s, ac, av, rv);
}

} // namespace

/* One family of typed calls. FNDECL names a macro giving the leading function parameter (or nothing); the list
** kinds test the function before building, so a call with a null function builds (and runs) nothing. */
#define TYPEDCALL_NOFN(CALL, FNARG) ((CALL) && !(FNARG))
// Makes two functions for one kind by pasting names: with the prefix object_method, long gives
// object_method_long and object_method_long_array, which use set_long and atom_setlong_array. A
// new kind therefore needs both helpers under matching names.
#define TYPEDCALL_ONE(PREFIX, KIND, CALL, FNARG, FNDECL, T)                                                     \
    t_plixerr PREFIX##_##KIND(FNDECL() void *x, symbol *s, T v, atom *rv)                                      \
    {                                                                                                          \
        return pass_one<T>(FNARG, CALL, x, s, v, set_##KIND, rv);                                              \
    }                                                                                                          \
    t_plixerr PREFIX##_##KIND##_array(FNDECL() void *x, symbol *s, long ac, T *v, atom *rv)                    \
    {                                                                                                          \
        return pass_array(FNARG, CALL, x, s, ac, v, rv, atom_set##KIND##_array);                               \
    }
// Four of the list kinds build a temporary inside the call expression. The format kind needs a
// named built, because va_end must run between building and passing. Its rv comes before fmt since
// the variable arguments have to be last. A list that fails to build is passed on as an empty one,
// so the call is still made.
#define TYPEDCALL_FAMILY(PREFIX, CALL, FNARG, FNDECL)                                                          \
    t_plixerr PREFIX##_parse(FNDECL() void *x, symbol *s, const char *text, atom *rv)                         \
    {                                                                                                          \
        return TYPEDCALL_NOFN(CALL, FNARG) ? k_no_function                                                     \
                                           : pass(FNARG, CALL, x, s, built().parse(text), rv);                 \
    }                                                                                                          \
    t_plixerr PREFIX##_binbuf(FNDECL() void *x, symbol *s, void *buf, atom *rv)                               \
    {                                                                                                          \
        return TYPEDCALL_NOFN(CALL, FNARG) ? k_no_function                                                     \
                                           : pass(FNARG, CALL, x, s, built().binbuf(buf), rv);                 \
    }                                                                                                          \
    t_plixerr PREFIX##_attrval(FNDECL() void *x, symbol *s, symbol *attrname, void *obj, atom *rv)            \
    {                                                                                                          \
        return TYPEDCALL_NOFN(CALL, FNARG) ? k_no_function                                                     \
                                           : pass(FNARG, CALL, x, s, built().attrval(attrname, obj), rv);      \
    }                                                                                                          \
    t_plixerr PREFIX##_objval(FNDECL() void *x, symbol *s, void *obj, atom *rv)                               \
    {                                                                                                          \
        return TYPEDCALL_NOFN(CALL, FNARG) ? k_no_function                                                     \
                                           : pass(FNARG, CALL, x, s, built().objval(obj), rv);                 \
    }                                                                                                          \
    t_plixerr PREFIX##_format(FNDECL() void *x, symbol *s, atom *rv, const char *fmt, ...)                    \
    {                                                                                                          \
        if (TYPEDCALL_NOFN(CALL, FNARG))                                                                       \
            return PLIX_ERR_INVALID_PTR;                                                                       \
        va_list ap;                                                                                            \
        va_start(ap, fmt);                                                                                     \
        built b;                                                                                               \
        b.format(fmt, ap);                                                                                     \
        va_end(ap);                                                                                            \
        return pass(FNARG, CALL, x, s, b, rv);                                                                 \
    }                                                                                                          \
    TYPEDCALL_ONE(PREFIX, char, CALL, FNARG, FNDECL, unsigned char)                                            \
    TYPEDCALL_ONE(PREFIX, long, CALL, FNARG, FNDECL, t_atom_long)                                              \
    TYPEDCALL_ONE(PREFIX, float, CALL, FNARG, FNDECL, float)                                                   \
    TYPEDCALL_ONE(PREFIX, double, CALL, FNARG, FNDECL, double)                                                 \
    TYPEDCALL_ONE(PREFIX, sym, CALL, FNARG, FNDECL, symbol *)                                                  \
    TYPEDCALL_ONE(PREFIX, obj, CALL, FNARG, FNDECL, object *)

// The comma belongs to the macro, so the parameter vanishes cleanly when the empty variant is
// used. Both are function-like so that their names pass through TYPEDCALL_FAMILY unexpanded;
// expanded too early, the comma would split the arguments of TYPEDCALL_ONE.
#define TYPEDCALL_FN_DECL() method fn,
#define TYPEDCALL_NO_DECL()

extern "C" {

// The same family is made twice. The first sends messages, so its function is null and the null
// test is switched off by false. In the second, fn names the parameter that TYPEDCALL_FN_DECL
// declares.
TYPEDCALL_FAMILY(object_method, false, (method) nullptr, TYPEDCALL_NO_DECL)
TYPEDCALL_FAMILY(call_method, true, fn, TYPEDCALL_FN_DECL)

#undef TYPEDCALL_FAMILY
#undef TYPEDCALL_ONE
#undef TYPEDCALL_NOFN
#undef TYPEDCALL_FN_DECL
#undef TYPEDCALL_NO_DECL

/* ---------------------------------------------------------------- object_attr_setKIND */

static t_plixerr to_attr(void *x, symbol *attrname, const built &b)
{
    // A list that failed to build arrives with a count of 0, and the attribute is still set with
    // it; the answer is that of the set, not of the build.
    return object_attr_setvalueof(x, attrname, b.ac, b.av);
}

t_plixerr object_attr_setparse(void *x, symbol *attrname, const char *text)
{
    return to_attr(x, attrname, built().parse(text));
}

t_plixerr object_attr_setbinbuf(void *x, symbol *attrname, void *buf)
{
    return to_attr(x, attrname, built().binbuf(buf));
}

t_plixerr object_attr_setattrval(void *x, symbol *attrname, symbol *srcattr, void *obj)
{
    // The source value is fully read into a list of its own before the target is written, so x and
    // obj may be the same object.
    return to_attr(x, attrname, built().attrval(srcattr, obj));
}

t_plixerr object_attr_setobjval(void *x, symbol *attrname, void *obj)
{
    return to_attr(x, attrname, built().objval(obj));
}

t_plixerr object_attr_setformat(void *x, symbol *attrname, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    built b;
    b.format(fmt, ap);
    // The arguments are finished with once the atoms exist, so the list can end before the atoms
    // are used.
    va_end(ap);
    return to_attr(x, attrname, b);
}

/* ---------------------------------------------------------------- attribute_new_KIND */

object *attribute_new_atoms(const char *name, symbol *type, long flags, long ac, atom *av)
{
    // The attribute is created first and then given its value by a set message, whose result isn't
    // looked at: the new attribute is returned either way.
    object *a = attribute_new(name, type, flags, nullptr, nullptr);
    if (!a)
        return nullptr;
    atom empty;
    // A symbol attribute is never set from an empty list; it gets one atom holding csym_emptyname
    // instead. The atom is declared outside this block because av points to it during the message
    // below.
    if (ac <= 0 && type == csym_symbol) {
        atom_setsym(&empty, csym_emptyname);
        ac = 1;
        av = &empty;
    }
    // A negative count is passed as 0, and av as null whenever there are no atoms.
    object_method(a, csym_set, nullptr, ac > 0 ? ac : 0, ac > 0 ? av : nullptr);
    return a;
}

static object *to_attribute(const char *name, symbol *type, long flags, const built &b)
{
    // If creation fails and null is returned, the list is still freed, since its owner is the
    // caller's built and not the attribute.
    return attribute_new_atoms(name, type, flags, b.ac, b.av);
}

object *attribute_new_parse(const char *name, symbol *type, long flags, const char *text)
{
    return to_attribute(name, type, flags, built().parse(text));
}

object *attribute_new_binbuf(const char *name, symbol *type, long flags, void *buf)
{
    return to_attribute(name, type, flags, built().binbuf(buf));
}

object *attribute_new_attrval(const char *name, symbol *type, long flags, symbol *attrname, void *obj)
{
    return to_attribute(name, type, flags, built().attrval(attrname, obj));
}

object *attribute_new_objval(const char *name, symbol *type, long flags, void *obj)
{
    return to_attribute(name, type, flags, built().objval(obj));
}

object *attribute_new_format(const char *name, symbol *type, long flags, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    built b;
    b.format(fmt, ap);
    va_end(ap);
    return to_attribute(name, type, flags, b);
}

/* ---------------------------------------------------------------- object_new_KIND */

static void *to_new(symbol *ns, symbol *classname, const built &b)
{
    // The list serves as the constructor's arguments and is freed once object_new_typed returns. A
    // text or format that yields no atoms still creates the object, with an empty argument list.
    return object_new_typed(ns, classname, b.ac, b.av);
}

void *object_new_parse(symbol *ns, symbol *classname, const char *text)
{
    return to_new(ns, classname, built().parse(text));
}

void *object_new_binbuf(symbol *ns, symbol *classname, void *buf)
{
    return to_new(ns, classname, built().binbuf(buf));
}

void *object_new_attrval(symbol *ns, symbol *classname, symbol *attrname, void *obj)
{
    // Here attrname and obj describe where the arguments come from, not the object being made: the
    // attribute's current value is read and becomes the argument list.
    return to_new(ns, classname, built().attrval(attrname, obj));
}

void *object_new_objval(symbol *ns, symbol *classname, void *obj)
{
    return to_new(ns, classname, built().objval(obj));
}

void *object_new_format(symbol *ns, symbol *classname, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // Declared as a named object so that the atoms last until the return expression has been
    // evaluated; the destructor frees them after to_new has given its answer.
    built b;
    b.format(fmt, ap);
    va_end(ap);
    return to_new(ns, classname, b);
}

} // extern "C"
