// Messages of any bytes to the drawing-by-messages classes: the first byte picks the mode (offscreen with the
// first message's atoms as its size, or bound to a stand-in owner with a context stored and cleared at a
// chosen message), the text that follows is read as messages separated by ";". Answered objects (atom
// arrays, patterns, paths) are kept in a small pool that later atoms refer to by "#<n>", so patterns, paths
// and SVG objects travel as arguments, and are freed at the end. Nothing may crash or leak; an offscreen
// object's surface never exceeds the surface limit.
#include "fuzz_support.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "objects/graphics/mgraphics.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Words that pick a class of their own among the messages: "pattern:", "path:" and "svg:" send the rest of the
// message to pool object n (the first number) instead.
std::vector<object *> s_pool;

object *pool_at(const atom &a)
{
    if (s_pool.empty() || atom_gettype(&a) != A_LONG)
        return nullptr;
    return s_pool[(size_t)atom_getlong(&a) % s_pool.size()];
}

// "#3" becomes pool object 3 (an object atom), anything else stays.
void resolve(std::vector<atom> &av)
{
    for (atom &a : av)
        if (atom_gettype(&a) == A_SYM && atom_getsym(&a)->s_name[0] == '#' && !s_pool.empty()) {
            const long n = std::strtol(atom_getsym(&a)->s_name + 1, nullptr, 10);
            atom_setobj(&a, s_pool[(size_t)(n < 0 ? -n : n) % s_pool.size()]);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    mgraphics_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const bool bound = data[0] & 1;
    const size_t unbind_at = data[1];
    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b != nullptr);
    std::string text((const char *)data + 2, size - 2);
    char *cursor = text.data();
    binbuf_text(b, &cursor, (long)text.size());
    std::vector<std::vector<atom>> messages(1);
    long ti = 0, doff = 0;
    atom a;
    while (binbuf_getatom(b, &ti, &doff, &a) == 0) {
        if (atom_gettype(&a) == A_SEMI || atom_gettype(&a) == A_COMMA)
            messages.emplace_back();
        else if (messages.back().size() < 32 && atom_gettype(&a) != A_DOLLAR && atom_gettype(&a) != A_DOLLSYM)
            messages.back().push_back(a);
    }

    t_jsurface *target = nullptr;
    t_jgraphics *g = nullptr;
    object owner{};
    object *x = nullptr;
    if (bound) {
        atom o;
        atom_setobj(&o, &owner);
        x = (object *)object_new_typed(csym_nobox, gensym("mgraphics"), 1, &o);
        FUZZ_CHECK(x != nullptr);
        target = jgraphics_image_surface_create(0, 32, 24);
        g = jgraphics_create(target);
        object_attr_setobj(x, gensym("jgraphics"), (object *)g);
        t_atom_long sz[2] = {32, 24};
        object_attr_setlong_array(x, gensym("size"), 2, sz);
    } else {
        // Sizes from the bytes, kept small enough to run fast; the cap itself is tested beside the class.
        std::vector<atom> &args = messages[0];
        for (atom &s : args)
            if (atom_gettype(&s) == A_LONG)
                atom_setlong(&s, atom_getlong(&s) % 300);
            else if (atom_gettype(&s) == A_FLOAT)
                atom_setfloat(&s, 16);
        x = (object *)object_new_typed(csym_nobox, gensym("mgraphics"), (long)args.size(), args.data());
        FUZZ_CHECK(x != nullptr);
        t_jsurface *s = ((t_mgraphics *)x)->m_surface;
        FUZZ_CHECK(s && jgraphics_image_surface_get_width(s) <= JSURFACE_MAX_SIDE);
    }
    for (size_t m = 1; m < messages.size() && m < 200; m++) {
        if (bound && m == unbind_at)
            object_attr_setobj(x, gensym("jgraphics"), nullptr);   // the owner's paint is over
        std::vector<atom> &msg = messages[m];
        if (msg.empty() || atom_gettype(&msg[0]) != A_SYM)
            continue;
        resolve(msg);
        symbol *sel = atom_getsym(&msg[0]);
        object *to = x;
        size_t skip = 1;
        if (!std::strcmp(sel->s_name, "pool:") && msg.size() >= 3 && atom_gettype(&msg[2]) == A_SYM) {
            to = pool_at(msg[1]);
            sel = atom_getsym(&msg[2]);
            skip = 3;
        }
        if (!to)
            continue;
        atom rv;
        atom_setlong(&rv, 0);
        object_method_typed(to, sel, (long)(msg.size() - skip), msg.data() + skip, &rv);
        if (atom_gettype(&rv) == A_OBJ && atom_getobj(&rv)) {
            if (s_pool.size() < 16)
                s_pool.push_back((object *)atom_getobj(&rv));
            else
                object_free(atom_getobj(&rv));
        }
    }
    object_free(x);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(target);
    for (object *o : s_pool)
        object_free(o);
    s_pool.clear();
    object_free(b);
    fuzz_drain_posts();
    return 0;
}
