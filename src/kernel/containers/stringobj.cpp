/*
** String objects. The recorded capacity is never larger than the block: every replacement records the size
** it allocated, and a taken block (string_setptr) records the text's length plus one. Appends grow by the
** added length plus 512 so that many small appends move the block rarely.
*/
#include "kernel/containers/stringobj.h"
#include "kernel/kernel_private.h"
#include "kernel/invariants.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/strutils.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"

#include <cassert>
#include <cstring>
#include <mutex>
#include <string>

namespace {

plixclass *s_stringobj_class;

/* Replaces the block by a copy of text with capacity length + 1; no text when memory runs out. */
void set_copy(t_string *x, const char *text)
{
    sysmem_freeptr(x->s_text);
    x->s_text = nullptr;
    x->s_size = 0;
    if (!text)
        return;
    size_t n = std::strlen(text) + 1;
    x->s_text = sysmem_newptr((t_ptr_size)n);
    if (x->s_text) {
        std::memcpy(x->s_text, text, n);
        x->s_size = (t_atom_long)n;
    }
}

} // namespace

extern "C" {

long string_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("string", PLIX_METHOD(string_new), PLIX_METHOD(string_free), (long)sizeof(t_string),
                                 nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_getptr), "getptr", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_reserve), "reserve", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_append), "append", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_clear), "clear", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_replace), "replace", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_substitute), "substitute", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_chop), "chop", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_getvalueof), "getvalueof", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_setvalueof), "setvalueof", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_getvaluetext), "getvaluetext", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_setvaluetext), "setvaluetext", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_clone), "object_clone", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_setptr), "setptr", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_serializeblob), "serializeblob", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(string_deserializeblob), "deserializeblob", A_CANT, 0);
        c->c_flags |= kernel_private::CLASS_FLAG_RECORDS;
        class_register(csym_nobox, c);
        s_stringobj_class = c;
    });
    return 0;
}

t_string *string_new(const char *text)
{
    string_initclass();
    auto *x = (t_string *)object_alloc(s_stringobj_class);
    if (!x)
        return nullptr;
    x->s_text = nullptr;
    x->s_size = 0;
    set_copy(x, text);
    return x;
}

void string_free(t_string *x)
{
    if (!x)
        return;
    sysmem_freeptr(x->s_text);
    x->s_text = nullptr;
    x->s_size = 0;
}

t_string *string_clone(t_string *x)
{
    if (!x)
        return nullptr;
    /* a fresh object rather than a byte copy: the copy must never share the block */
    t_string *y = string_new(nullptr);
    if (!y)
        return nullptr;
    set_copy(y, x->s_text);
    return y;
}

const char *string_getptr(t_string *x) { return x ? x->s_text : nullptr; }

void string_reserve(t_string *x, long size)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x || size <= x->s_size)
        return;
    char *n = x->s_text ? sysmem_resizeptr(x->s_text, (t_ptr_size)size) : sysmem_newptrclear((t_ptr_size)size);
    if (!n)
        return;
    x->s_text = n;
    x->s_size = size;
}

void string_append(t_string *x, const char *s)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x || !s || !x->s_text)
        return;
    long n = (long)std::strlen(s), m = (long)std::strlen(x->s_text);
    if (n + m >= x->s_size) {
        long cap = (long)x->s_size + n + 512;
        char *b = sysmem_resizeptr(x->s_text, (t_ptr_size)cap);
        if (!b)
            return;
        x->s_text = b;
        x->s_size = cap;
    }
    strncat_zero(x->s_text, s, (long)x->s_size);
}

void string_clear(t_string *x)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (x && x->s_text)
        x->s_text[0] = 0;
}

void string_replace(t_string *x, const char *s)
{
    string_clear(x);
    string_append(x, s);
}

void string_substitute(t_string *x, const char *oldtext, const char *newtext, long ignorecase)
{
    if (!x || !x->s_text || !oldtext || !newtext)
        return;
    char *copy = stringutils_substitute(x->s_text, oldtext, newtext, ignorecase);
    if (!copy)
        return;
    string_clear(x);
    string_append(x, copy);
    sysmem_freeptr(copy);
}

void string_chop(t_string *x, long count)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x || !x->s_text || count <= 0)
        return;
    long len = (long)std::strlen(x->s_text);
    x->s_text[count > len ? 0 : len - count] = 0;
}

void string_setptr(t_string *x, char *block)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x)
        return;
    sysmem_freeptr(x->s_text);
    x->s_text = block;
    x->s_size = block ? (t_atom_long)std::strlen(block) + 1 : 0;
}

t_plixerr string_getvalueof(t_string *x, long *ac, atom **av)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    return atom_setparse(ac, av, x->s_text ? x->s_text : "");
}

t_plixerr string_setvalueof(t_string *x, long ac, atom *av)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x)
        return PLIX_ERR_GENERIC;
    sysmem_freeptr(x->s_text);
    x->s_text = nullptr;
    x->s_size = 0;
    if (ac < 0 || (ac > 0 && !av))
        return PLIX_ERR_GENERIC;
    long size = 0;
    char *text = nullptr;
    t_plixerr r = atom_gettext(ac, av, &size, &text, 0);
    if (r || !text) {
        sysmem_freeptr(text);
        return r ? r : (t_plixerr)PLIX_ERR_GENERIC;
    }
    x->s_text = text;
    x->s_size = (t_atom_long)sysmem_ptrsize(text);
    return PLIX_ERR_NONE;
}

t_plixerr string_getvaluetext(t_string *x, long *size, char **text)
{
    if (!x || !size || !text)
        return PLIX_ERR_GENERIC;
    const char *src = x->s_text ? x->s_text : "";
    long len = (long)std::strlen(src);
    if (*size == 0 || !*text) {
        *text = sysmem_newptr((t_ptr_size)len + 1);
        if (!*text)
            return PLIX_ERR_GENERIC;
        *size = len + 1;
    }
    long n = len < *size - 1 ? len : *size - 1;
    if (n > 0)
        std::memcpy(*text, src, (size_t)n);
    (*text)[n < 0 ? 0 : n] = 0;
    return PLIX_ERR_NONE;
}

t_plixerr string_setvaluetext(t_string *x, const char *text)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x)
        return PLIX_ERR_GENERIC;
    set_copy(x, text ? text : "");
    return PLIX_ERR_NONE;
}

t_plixerr string_serializeblob(t_string *x, t_handle *h)
{
    if (!x || !h)
        return PLIX_ERR_GENERIC;
    const char *src = x->s_text ? x->s_text : "";
    size_t n = std::strlen(src) + 1;
    t_handle nh = sysmem_newhandle((t_ptr_size)n);
    if (!nh)
        return PLIX_ERR_GENERIC;
    std::memcpy(*nh, src, n);
    *h = nh;
    return PLIX_ERR_NONE;
}

t_plixerr string_deserializeblob(t_string *x, long length, const char *data)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_STRING, 0, string_check(x));
    if (!x)
        return PLIX_ERR_GENERIC;
    sysmem_freeptr(x->s_text);
    x->s_text = nullptr;
    x->s_size = 0;
    if (length <= 0)
        return PLIX_ERR_GENERIC;
    x->s_text = sysmem_newptr((t_ptr_size)length);
    if (!x->s_text)
        return PLIX_ERR_GENERIC;
    x->s_size = length;
    x->s_text[0] = 0;
    if (data)
        strncpy_zero(x->s_text, data, length);
    return PLIX_ERR_NONE;
}

/* The recorded capacity is never larger than the block, and the text ends inside it. */
void string_check(t_string *x)
{
    if (!x)
        return;
    assert(x->s_size >= 0);
    if (!x->s_text) {
        assert(x->s_size == 0 && "no capacity without a block");
        return;
    }
    assert((t_ptr_size)x->s_size <= sysmem_ptrsize(x->s_text) && "the capacity is never larger than the block");
    assert((x->s_size == 0 || std::memchr(x->s_text, 0, (size_t)x->s_size)) && "the text ends inside the capacity");
}

void string_toatom(atom *a)
{
    if (!a || a->a_type != A_OBJ || !a->a_w.w_obj || object_classname(a->a_w.w_obj) != csym_string)
        return;
    auto *s = (t_string *)a->a_w.w_obj;
    symbol *sym = gensym(s->s_text ? s->s_text : "");
    object_free(s);
    atom_setsym(a, sym);
}

} // extern "C"
