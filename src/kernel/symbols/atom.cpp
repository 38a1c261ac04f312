/*
** Atoms: conversions, text forms, list allocation and getter answers, comparison, placeholder replacement
** and copying.
** Every text form is bounded: the per-thread buffers hold ATOM_TEXT_BUFSIZE bytes and appendatom adds at
** most ATOM_TEXT_BUFSIZE - 1 characters. Float-to-integer conversions saturate instead of overflowing.
*/
#include "kernel/symbols/atom.h"
#include "kernel/memory/saturate.h"
#include "kernel/symbols/atom_object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/readatom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

symbol *empty_symbol()
{
    return csym_emptyname;
}

const char *sym_text(const symbol *s) { return (s && s->s_name) ? s->s_name : ""; }


t_atom_long scan_long(const symbol *s)
{
    const char *text = sym_text(s);
    char *end = nullptr;
    t_atom_long v = std::strtoll(text, &end, 10);
    if (end == text) {
        object_warn(nullptr, "%s: bad number", text);
        return 0;
    }
    return v;
}

double scan_float(const symbol *s)
{
    const char *text = sym_text(s);
    char *end = nullptr;
    float v = std::strtof(text, &end);
    if (end == text) {
        object_warn(nullptr, "%s: bad number", text);
        return 0;
    }
    return v;
}

const char *classname_text(object *o)
{
    return sym_text(atom_object_classname(o));
}

bool atom_alloc_atoms(long n, atom **out)
{
    if (n <= 0 || (unsigned long)n > SIZE_MAX / sizeof(atom)) {
        *out = nullptr;
        return false;
    }
    *out = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)n * sizeof(atom)));
    return *out != nullptr;
}

// The text a placeholder becomes: argument n's text, else "#n" (keep) or "0".
void replacement_head(char *buf, size_t size, t_atom_long n, long argc, const atom *argv, long keep)
{
    if (n >= 0 && n < argc)
        std::snprintf(buf, size, "%s", atom_string(&argv[n]));
    else if (keep)
        std::snprintf(buf, size, "#%lld", n);
    else
        std::snprintf(buf, size, "0");
}

// An atom becomes argument n, or "#n" (keep) or the long 0 when there is no such argument.
void replace_whole(atom *a, t_atom_long n, long argc, const atom *argv, long keep)
{
    if (n >= 0 && n < argc) {
        *a = argv[n];
    } else if (keep) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "#%lld", n);
        atom_setsym(a, gensym(buf));
    } else {
        atom_setlong(a, 0);
    }
}

// head followed by rest, cut to ATOM_TEXT_BUFSIZE - 1 characters, into buf of ATOM_TEXT_BUFSIZE bytes.
void join_bounded(char *buf, const char *head, const char *rest)
{
    std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%s%s", head, rest);
}

thread_local char t_atom_string_buf[ATOM_TEXT_BUFSIZE];
thread_local char t_attostr_buf[ATOM_TEXT_BUFSIZE];
thread_local char t_token_buf[READATOM_BUFSIZE];

// The getter answers' one body: n values set into room made by atom_alloc_array's rule.
template <typename T, typename Set>
t_plixerr answer_values(long *ac, atom **av, long n, const T *v, Set set)
{
    if (n <= 0) {
        // Nothing to hold: no array is made, so the caller has nothing to free.
        if (!ac || !av)
            return PLIX_ERR_INVALID_PTR;
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    const t_plixerr r = atom_alloc_array(n, ac, av, nullptr);
    if (r != PLIX_ERR_NONE)
        return r;
    for (long i = 0; i < n; i++)
        set(*av + i, v[i]);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

/* ---- Setters */

t_plixerr atom_setlong(atom *a, t_atom_long b)
{
    if (!a)
        return PLIX_ERR_INVALID_PTR;
    a->a_type = A_LONG;
    a->a_w.w_long = b;
    return PLIX_ERR_NONE;
}

t_plixerr atom_setfloat(atom *a, double b)
{
    if (!a)
        return PLIX_ERR_INVALID_PTR;
    a->a_type = A_FLOAT;
    a->a_w.w_float = b;
    return PLIX_ERR_NONE;
}

t_plixerr atom_setsym(atom *a, symbol *b)
{
    if (!a)
        return PLIX_ERR_INVALID_PTR;
    a->a_type = A_SYM;
    a->a_w.w_sym = b;
    return PLIX_ERR_NONE;
}

t_plixerr atom_setobj(atom *a, void *b)
{
    if (!a)
        return PLIX_ERR_INVALID_PTR;
    a->a_type = A_OBJ;
    a->a_w.w_obj = static_cast<object *>(b);
    return PLIX_ERR_NONE;
}

/* ---- Getters */

t_atom_long atom_getlong(const atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    case A_LONG:
        return a->a_w.w_long;
    case A_FLOAT:
        return plix_trunc_to_long(a->a_w.w_float);
    case A_SYM:
        return scan_long(a->a_w.w_sym);
    default:
        return 0;
    }
}

t_atom_float atom_getfloat(const atom *a)
{
    if (!a)
        return 0;
    switch (a->a_type) {
    case A_LONG:
        return (double)a->a_w.w_long;
    case A_FLOAT:
        return a->a_w.w_float;
    case A_SYM:
        return scan_float(a->a_w.w_sym);
    default:
        return 0;
    }
}

symbol *atom_getsym(const atom *a)
{
    if (!a)
        return empty_symbol();
    if (a->a_type == A_SYM)
        return a->a_w.w_sym ? a->a_w.w_sym : empty_symbol();
    if (a->a_type == A_OBJ && atomisstring(a)) {
        const char *text = atom_object_stringtext(a->a_w.w_obj);
        return gensym(text ? text : "");
    }
    return empty_symbol();
}

void *atom_getobj(const atom *a)
{
    return (a && a->a_type == A_OBJ) ? a->a_w.w_obj : nullptr;
}

long atom_gettype(const atom *a)
{
    return a ? (long)a->a_type : (long)A_NOTHING;
}

t_atom_long atom_getcharfix(const atom *a)
{
    if (!a)
        return 0;
    if (a->a_type == A_LONG) {
        t_atom_long v = a->a_w.w_long;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }
    if (a->a_type == A_FLOAT) {
        double x = a->a_w.w_float * 255.0;
        if (std::isnan(x) || x < 0)
            return 0;
        return x > 255 ? 255 : plix_trunc_to_long(x);
    }
    return 0;
}

t_atom_long atom_toint(const atom *a)
{
    if (a->a_type == A_LONG)
        return a->a_w.w_long;
    if (a->a_type == A_FLOAT)
        return plix_trunc_to_long(a->a_w.w_float);
    return 0;
}

t_atom_float atom_tofloat(const atom *a)
{
    if (a->a_type == A_LONG)
        return (double)a->a_w.w_long;
    if (a->a_type == A_FLOAT)
        return a->a_w.w_float;
    return 0;
}

/* ---- Argument readers */

static bool arg_ok(const void *c, long idx, long ac, const atom *av)
{
    return c && av && ac > 0 && idx >= 0 && idx < ac;
}

t_plixerr atom_arg_getlong(t_atom_long *c, long idx, long ac, const atom *av)
{
    if (!arg_ok(c, idx, ac, av))
        return PLIX_ERR_GENERIC;
    *c = atom_getlong(&av[idx]);
    return PLIX_ERR_NONE;
}

t_plixerr atom_arg_getfloat(float *c, long idx, long ac, const atom *av)
{
    if (!arg_ok(c, idx, ac, av))
        return PLIX_ERR_GENERIC;
    *c = (float)atom_getfloat(&av[idx]);
    return PLIX_ERR_NONE;
}

t_plixerr atom_arg_getdouble(double *c, long idx, long ac, const atom *av)
{
    if (!arg_ok(c, idx, ac, av))
        return PLIX_ERR_GENERIC;
    *c = atom_getfloat(&av[idx]);
    return PLIX_ERR_NONE;
}

t_plixerr atom_arg_getsym(symbol **c, long idx, long ac, const atom *av)
{
    if (!arg_ok(c, idx, ac, av))
        return PLIX_ERR_GENERIC;
    *c = atom_getsym(&av[idx]);
    return PLIX_ERR_NONE;
}

/* ---- Type tests */

long atomisstring(const atom *a)
{
    if (!a || a->a_type != A_OBJ || !a->a_w.w_obj || a->a_w.w_obj->o_magic != OB_MAGIC)
        return 0;
    return atom_object_classname(a->a_w.w_obj) == csym_string;
}

long atomisatomarray(const atom *a)
{
    if (!a || a->a_type != A_OBJ)
        return 0;
    return atom_object_classname(a->a_w.w_obj) == csym_atomarray;
}

long atomisdictionary(const atom *a)
{
    if (!a || a->a_type != A_OBJ)
        return 0;
    return atom_object_classname(a->a_w.w_obj) == csym_dictionary;
}

/* ---- Temporary arrays */

atom *atom_dynamic_start(const atom *static_array, long static_count, long request_count)
{
    if (request_count > 0 && request_count > static_count) {
        atom *heap = nullptr;
        atom_alloc_atoms(request_count, &heap);
        return heap;
    }
    return const_cast<atom *>(static_array);
}

void atom_dynamic_end(const atom *static_array, atom *request_array)
{
    if (request_array && request_array != static_array)
        sysmem_freeptr(request_array);
}

/* ---- Text forms */

const char *atom_string(const atom *a)
{
    char *buf = t_atom_string_buf;
    switch (a->a_type) {
    case A_NOTHING:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "(end)");
        break;
    case A_LONG:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%lld", a->a_w.w_long);
        break;
    case A_FLOAT:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%.2f", a->a_w.w_float);
        break;
    case A_SYM:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%s", sym_text(a->a_w.w_sym));
        break;
    case A_OBJ:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%s", a->a_w.w_obj ? classname_text(a->a_w.w_obj) : "NULL");
        break;
    case A_SEMI:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, ";");
        break;
    case A_COMMA:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, ",");
        break;
    case A_DOLLAR:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "$%lld", a->a_w.w_long);
        break;
    case A_DOLLSYM:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "$%s", sym_text(a->a_w.w_sym));
        break;
    default:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "?");
        break;
    }
    return buf;
}

const char *attostr(long type, const word *w)
{
    char *buf = t_attostr_buf;
    switch (type & 0xFF) {
    case A_NOTHING:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "(end)");
        break;
    case A_LONG:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%lld", w->w_long);
        break;
    case A_SYM:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%s", sym_text(w->w_sym));
        break;
    case A_OBJ:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "%s", classname_text(w->w_obj));
        break;
    case A_SEMI:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, ";");
        break;
    case A_COMMA:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, ",");
        break;
    case A_DOLLAR:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "$%lld", w->w_long);
        break;
    case A_DOLLSYM:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "$%s", sym_text(w->w_sym));
        break;
    default:
        std::snprintf(buf, ATOM_TEXT_BUFSIZE, "?");
        break;
    }
    return buf;
}

void appendatom(const atom *a, char *str)
{
    char *end = str + std::strlen(str);
    // The text is cut one short of the bound so the separating blank always fits.
    const size_t textroom = ATOM_TEXT_BUFSIZE - 1;
    int k;
    switch (a->a_type) {
    case A_LONG:
        k = std::snprintf(end, textroom, "%lld", a->a_w.w_long);
        break;
    case A_FLOAT:
        k = std::snprintf(end, textroom, "%f", a->a_w.w_float);
        break;
    case A_SYM:
        k = std::snprintf(end, textroom, "%s", sym_text(a->a_w.w_sym));
        break;
    case A_OBJ:
        k = std::snprintf(end, textroom, "%s", classname_text(a->a_w.w_obj));
        break;
    case A_DOLLAR:
        k = std::snprintf(end, textroom, "$%lld", a->a_w.w_long);
        break;
    case A_DOLLSYM:
        k = std::snprintf(end, textroom, "$%s", sym_text(a->a_w.w_sym));
        break;
    default:
        return;
    }
    if (k < 0)
        k = 0;
    if ((size_t)k > textroom - 1)
        k = (int)(textroom - 1);
    end[k] = ' ';
    end[k + 1] = 0;
}

long atoms_totext(char *str, short ac, const atom *av)
{
    str[0] = 0;
    char *end = str;
    for (short i = 0; i < ac; i++) {
        appendatom(&av[i], end);
        end += std::strlen(end);
    }
    long len = (long)(end - str);
    if (len > 0 && str[len - 1] == ' ')
        str[len - 1] = 0;
    return len;
}

t_plixerr text_toatoms(const char *text, short *ac, atom *av)
{
    // Without a count or an array nothing can be stored: the call is refused and nothing is written.
    if (!ac)
        return PLIX_ERR_GENERIC;
    *ac = 0;
    if (!text)
        return PLIX_ERR_NONE;
    if (!av)
        return PLIX_ERR_GENERIC;
    char *t = const_cast<char *>(text);
    t_ptr_int pos = 0, len = (t_ptr_int)std::strlen(text);
    short n = 0;
    while (n < TEXT_TOATOMS_MAX && readatom(t_token_buf, &t, &pos, len, &av[n]))
        n++;
    *ac = n;
    if (n == TEXT_TOATOMS_MAX) {
        // The count is 16-bit: the rest cannot be counted, so it is dropped and the caller told.
        atom spare;
        if (readatom(t_token_buf, &t, &pos, len, &spare)) {
            error("text_toatoms: more than %d atoms, the rest dropped", TEXT_TOATOMS_MAX);
            return PLIX_ERR_GENERIC;
        }
    }
    return PLIX_ERR_NONE;
}

t_plixerr textToAtoms(const char *text, short *ac, atom *av)
{
    return text_toatoms(text, ac, av);
}

/* ---- Allocate-if-empty */

t_plixerr atom_alloc(long *ac, atom **av, char *alloc)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (*ac == 0 || !*av) {
        *ac = 0;
        if (!atom_alloc_atoms(1, av))
            return PLIX_ERR_OUT_OF_MEM;
        if (alloc)
            *alloc = 1;
        *ac = 1;
        return PLIX_ERR_NONE;
    }
    if (alloc)
        *alloc = 0;
    return PLIX_ERR_NONE;
}

t_plixerr atom_alloc_array(long minsize, long *ac, atom **av, char *alloc)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    if (*ac == 0 || !*av) {
        *ac = 0;
        if (!atom_alloc_atoms(minsize, av))
            return PLIX_ERR_OUT_OF_MEM;
        if (alloc)
            *alloc = 1;
        *ac = minsize;
        return PLIX_ERR_NONE;
    }
    if (alloc)
        *alloc = 0;
    if (*ac < minsize)
        return PLIX_ERR_GENERIC;
    *ac = minsize;
    return PLIX_ERR_NONE;
}

/* ---- Getter answers */

t_plixerr atom_answer_long(long *ac, atom **av, t_atom_long v)
{
    return answer_values(ac, av, 1, &v, atom_setlong);
}

t_plixerr atom_answer_float(long *ac, atom **av, double v)
{
    return answer_values(ac, av, 1, &v, atom_setfloat);
}

t_plixerr atom_answer_sym(long *ac, atom **av, symbol *s)
{
    symbol *v = s ? s : empty_symbol();
    return answer_values(ac, av, 1, &v, atom_setsym);
}

t_plixerr atom_answer_obj(long *ac, atom **av, void *o)
{
    return answer_values(ac, av, 1, &o, atom_setobj);
}

t_plixerr atom_answer_floats(long *ac, atom **av, long n, const double *v)
{
    return answer_values(ac, av, n, v, atom_setfloat);
}

t_plixerr atom_answer_objs(long *ac, atom **av, long n, void *const *v)
{
    return answer_values(ac, av, n, v, atom_setobj);
}

/* ---- Comparison */

static bool long_float_equal(t_atom_long l, double f)
{
    if (std::isnan(f) || plix_trunc_to_long(f) != l)
        return false;
    double whole;
    double frac = std::modf(std::fabs(f), &whole);
    return frac < 0.001;
}

long atom_equal(const atom *a, const atom *b)
{
    if (a->a_type == A_LONG && b->a_type == A_LONG)
        return a->a_w.w_long == b->a_w.w_long;
    if (a->a_type == A_FLOAT && b->a_type == A_FLOAT)
        return a->a_w.w_float == b->a_w.w_float;
    if (a->a_type == A_LONG && b->a_type == A_FLOAT)
        return long_float_equal(a->a_w.w_long, b->a_w.w_float);
    if (a->a_type == A_FLOAT && b->a_type == A_LONG)
        return long_float_equal(b->a_w.w_long, a->a_w.w_float);
    if (a->a_type == A_SYM && b->a_type == A_SYM)
        return a->a_w.w_sym == b->a_w.w_sym;
    return 0;
}

/* ---- Placeholder replacement */

long atom_replacearg(atom *a, long argc, const atom *argv, char prefix, long keep, long nofree)
{
    if (!argv)
        argc = 0;
    const char *text = nullptr;
    object *source_string = nullptr;
    if (a->a_type == A_SYM) {
        text = sym_text(a->a_w.w_sym);
    } else if (atomisstring(a)) {
        source_string = a->a_w.w_obj;
        text = atom_object_stringtext(source_string);
        if (!text)
            text = "";
    }

    if (text) {
        if (text[0] != prefix || !(text[1] >= '0' && text[1] <= '9'))
            return 0;
        t_atom_long n = text[1] - '0';
        if (text[2] == 0) {
            replace_whole(a, n, argc, argv, keep);
        } else {
            char head[ATOM_TEXT_BUFSIZE];
            char *whole = static_cast<char *>(std::malloc(ATOM_TEXT_BUFSIZE));
            if (!whole)
                return 0;
            replacement_head(head, sizeof head, n, argc, argv, keep);
            join_bounded(whole, head, text + 2);
            if (source_string) {
                object *fresh = atom_object_stringnew(whole);
                if (!fresh) {
                    // Without a new string the atom keeps its text rather than losing it.
                    std::free(whole);
                    return 0;
                }
                atom_setobj(a, fresh);
            } else {
                atom_setsym(a, gensym(whole));
            }
            std::free(whole);
        }
        if (source_string && !nofree)
            atom_object_free(source_string);
        return 1;
    }

    if (prefix != '$')
        return 0;
    if (a->a_type == A_DOLLSYM) {
        const char *dtext = sym_text(a->a_w.w_sym);
        if (!(dtext[0] >= '0' && dtext[0] <= '9'))
            return 0;
        char head[ATOM_TEXT_BUFSIZE];
        char *whole = static_cast<char *>(std::malloc(ATOM_TEXT_BUFSIZE));
        if (!whole)
            return 0;
        replacement_head(head, sizeof head, dtext[0] - '0', argc, argv, keep);
        join_bounded(whole, head, dtext + 1);
        atom_setsym(a, gensym(whole));
        std::free(whole);
        return 1;
    }
    if (a->a_type == A_DOLLAR) {
        replace_whole(a, a->a_w.w_long, argc, argv, keep);
        return 1;
    }
    return 0;
}

/* ---- Copying */

t_plixerr copyatoms(long srcc, const atom *srcv, long *dstc, atom **dstv)
{
    if (!dstc || !dstv)
        return PLIX_ERR_GENERIC;
    if (srcc < 0 || (srcc > 0 && !srcv)) {
        *dstc = 0;
        return PLIX_ERR_GENERIC;
    }
    if (*dstc != 0 && *dstv) {
        long n = srcc < *dstc ? srcc : *dstc;
        if (n > 0)
            std::memmove(*dstv, srcv, (size_t)n * sizeof(atom));
        *dstc = n;
        return PLIX_ERR_NONE;
    }
    if (srcc == 0) {
        *dstc = 0;
        *dstv = nullptr;
        return PLIX_ERR_NONE;
    }
    atom *fresh = nullptr;
    if (!atom_alloc_atoms(srcc, &fresh)) {
        *dstc = 0;
        return PLIX_ERR_GENERIC;
    }
    std::memcpy(fresh, srcv, (size_t)srcc * sizeof(atom));
    *dstv = fresh;
    *dstc = srcc;
    return PLIX_ERR_NONE;
}

t_plixerr cloneatoms(long srcc, const atom *srcv, long *dstc, atom **dstv)
{
    t_plixerr err = copyatoms(srcc, srcv, dstc, dstv);
    if (err != PLIX_ERR_NONE)
        return err;
    for (long i = 0; i < *dstc; i++) {
        atom *a = &(*dstv)[i];
        if (a->a_type != A_OBJ || !a->a_w.w_obj)
            continue;
        object *clone = atom_object_clone(a->a_w.w_obj);
        if (clone)
            a->a_w.w_obj = clone;
        else
            cpost("cloneatoms: non-clonable object; class is %s\n", classname_text(a->a_w.w_obj));
    }
    return err;
}

} // extern "C"
