// Expression texts over any bytes (what users type into expr and if boxes, and what plug-ins pass): the text,
// cut at a NUL and at 255 characters as the objects cut it, compiled on a bare expression object and, when it
// compiles, evaluated with integer, float and symbol variables. Compiling the same text twice must agree,
// and so must two evaluations of a text without random(). Nothing may crash, trap or leak.
#include "fuzz_support.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/expr/expr_private.h"
#include "objects/objects.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

namespace {

t_expr *compiled(const std::string &text)
{
    auto *x = (t_expr *)object_alloc(expr_getclass());
    if (!x)
        return nullptr;
    x->exp_stack = nullptr;
    for (int i = 0; i < EX_MAXVARS; i++) {
        x->exp_var[i] = t_ex_ex{};
        x->exp_decl[i] = 0;
    }
    if (ex_new(x, text.c_str())) {
        object_free(x);
        return nullptr;
    }
    return x;
}

bool same(const atom &a, const atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    if (a.a_type == A_FLOAT)
        return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(double)) == 0;
    return a.a_w.w_long == b.a_w.w_long;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.substr(0, text.find('\0'));
    if (text.size() > EX_MAXTEXT)
        text.resize(EX_MAXTEXT);
    t_expr *x = compiled(text);
    t_expr *y = compiled(text);
    FUZZ_CHECK((x == nullptr) == (y == nullptr));
    if (y)
        object_free(y);
    if (x) {
        atom args[EX_MAXVARS];
        for (int i = 0; i < EX_MAXVARS; i++) {
            switch (x->exp_var[i].ex_type) {
            case ET_FI: atom_setfloat(args + i, i % 2 ? -0.5 : 1.0e300); break;
            case ET_SI: atom_setsym(args + i, gensym("fuzztable")); break;
            default: atom_setlong(args + i, i % 2 ? INT64_MIN : -1); break;
            }
        }
        atom r1, r2;
        const short ok1 = expr_eval(x, EX_MAXVARS, args, &r1);
        const short ok2 = expr_eval(x, EX_MAXVARS, args, &r2);
        if (text.find("random") == std::string::npos && text.find("store") == std::string::npos) {
            FUZZ_CHECK(ok1 == ok2);
            FUZZ_CHECK(!ok1 || same(r1, r2));
        }
        expr_eval(x, 1, args, &r1);   // the rest cleared
        object_free(x);
    }
    fuzz_drain_posts();
    return 0;
}
