/*
** Small kernel helpers. The classes here are made once on first use (or by their init calls at start-up)
** and never change afterwards.
*/
#include "kernel/objects/kernhelpers.h"
#include "kernel/seams.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/saturate.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/text/jsonwriter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

plixclass *g_onecopy_class = nullptr;
plixclass *g_symobject_class = nullptr;

void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

} // namespace

extern "C" {

void onecopy_init(void)
{
    static std::once_flag once;
    // call_once makes a second thread arriving during the first call wait until the class is
    // registered and stored, so onecopy_new never allocates from a null or half-made class.
    std::call_once(once, [] {
        plixclass *c = class_new("onecopy", PLIX_METHOD(onecopy_new), PLIX_METHOD(onecopy_free), sizeof(object),
                                 nullptr, 0);
        class_register(csym_box, c);
        g_onecopy_class = c;
    });
}

void *onecopy_new(void)
{
    onecopy_init();
    return object_alloc(g_onecopy_class);
}

void onecopy_free(void *x)
{
    (void)x;
}

void *onecopy_fileload(const char *name, short path)
{
    void *o = seam_fileload_unique(name, path, 0, 1);
    if (o)
        object_method(o, csym_vis);
    return o;
}

void atom_copy(long argc, const atom *src, atom *dst)
{
    // The test also stops a negative argc, which the cast to size_t would turn into an enormous
    // byte count.
    if (argc > 0)
        sysmem_copyptr(src, dst, sizeof(atom) * size_t(argc));
}

void postdictionary(object *d)
{
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return;
    t_handle text = nullptr;
    object_method(w, csym_writedictionary, d);
    object_method(w, csym_getoutput, &text);
    if (text && *text)
        post("%s", *text); // the text is data, never a format
    object_free(w);
}

void *atom_getobjclass(const atom *a, symbol *cls)
{
    if (!a || a->a_type != A_OBJ || !a->a_w.w_obj)
        return nullptr;
    object *o = a->a_w.w_obj;
    // The magic word is checked before the class name is asked for, so an object already marked
    // dead is refused first. Names are compared as symbol pointers, not as text.
    if (o->o_magic != OB_MAGIC || object_classname(o) != cls)
        return nullptr;
    return o;
}

method my_object_getmethod(void *x, symbol *s)
{
    method m = object_getmethod(x, s);
    // Looking up null on null yields the do-nothing method itself, which serves here as the value
    // that means "not found".
    return m == object_getmethod(nullptr, nullptr) ? nullptr : m;
}

void symobject_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("symobject", PLIX_METHOD(symobject_new), nullptr, sizeof(t_symobject), nullptr,
                                 A_DEFSYM, 0);
        class_register(csym_nobox, c);
        g_symobject_class = c;
    });
}

t_symobject *symobject_new(symbol *sym)
{
    symobject_initclass();
    t_symobject *x = static_cast<t_symobject *>(object_alloc(g_symobject_class));
    if (!x)
        return nullptr;
    // A null argument becomes the empty symbol, so sym is not null after creation.
    x->sym = sym ? sym : csym_emptyname;
    x->thing1 = nullptr;
    x->thing2 = nullptr;
    return x;
}

long symobject_linklist_match(void *a, void *b)
{
    // a is the stored symobject and b a bare symbol, not a second symobject. A null a simply does
    // not match.
    return (a && static_cast<t_symobject *>(a)->sym == static_cast<symbol *>(b)) ? 1 : 0;
}

void double_to_ieee_80(char *dst, double val)
{
    unsigned char *p = reinterpret_cast<unsigned char *>(dst);
    // Negative zero is not below 0, so it is written as ten zero bytes like positive zero.
    int sign = val < 0 ? 1 : 0;
    double m = std::fabs(val);
    if (m == 0 || !std::isfinite(m)) {
        std::memset(p, 0, 10);
        if (!std::isfinite(m)) { // infinity and NaN: the all-ones exponent
            p[0] = (unsigned char)(0x7F | (sign << 7));
            p[1] = 0xFF;
            p[2] = std::isnan(m) ? 0xC0 : 0x80;
        }
        return;
    }
    // The bias is added before truncating, so the sum is positive and truncation rounds down even
    // for values below 1: 0.5 gives -1 + 16383 = 16382.
    uint16_t e = uint16_t(plix_trunc_to_long(std::log(m) / 0.6931471805599453 + 16383));
    // Scales the leading one bit to bit 31, since this format stores that bit explicitly. For
    // -2.5, e is 16384 and s is 2.5 * 2^30 = 0xA0000000, so the bytes are C0 00 A0 00 and six
    // zeros.
    double s = std::ldexp(m, 16414 - int(e));
    if (s >= 4294967296.0) { // the logarithm came out a hair low: one more in the exponent
        e++;
        s = std::ldexp(m, 16414 - int(e));
    }
    double upper = std::floor(s);
    // The fraction left over supplies the low 32 bits. A double has at most 53 significant bits,
    // so the two halves hold them all.
    double lower = std::floor((s - upper) * 4294967296.0);
    p[0] = (unsigned char)((e >> 8) | (sign << 7));
    p[1] = (unsigned char)(e & 255);
    put_be32(p + 2, uint32_t(plix_trunc_to_long(upper)));
    put_be32(p + 6, uint32_t(plix_trunc_to_long(lower)));
}

} // extern "C"
