// The formatter: a format's typed slots (integer, float, text) in order, formatting atoms into them (of any
// type, converted), and formats it does not fill (%n, %p, '*', widths past three digits) refused with no
// slots and their text kept as it is. Output never passes its buffer.
#include <gtest/gtest.h>

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

object *formatter(const char *format)
{
    atom a;
    atom_setsym(&a, gensym(format));
    return (object *)object_new_typed(csym_box, gensym("sprintf"), 1, &a);
}

std::string slot_types(object *f)
{
    long ac = -1;
    atom *av = nullptr;
    object_method(f, gensym("getargs"), &ac, &av);
    std::string out;
    for (long i = 0; i < ac; ++i)
        out += av[i].a_type == A_LONG ? 'i' : av[i].a_type == A_FLOAT ? 'f' : av[i].a_type == A_SYM ? 's' : '?';
    return out;
}

std::string eval(object *f, std::vector<atom> args)
{
    std::vector<char> out(SPRINTF_EVAL_SIZE + 16, 'z');
    object_method(f, gensym("eval"), out.data(), (void *)(t_ptr_int)args.size(), args.data());
    EXPECT_EQ(out[SPRINTF_EVAL_SIZE], 'z');
    return out.data();
}

TEST(Sprintf, SlotsFollowTheFormatsConversions)
{
    const struct {
        const char *format, *types;
    } cases[] = {
        {"%d", "i"},       {"%5.2f Hz", "f"},     {"%s and %i", "si"}, {"%%d", ""},  {"plain", ""},
        {"%-08.3e%x%c", "fii"}, {"%lld %g %s", "ifs"}, {"%n", ""},     {"%p", ""},   {"%*d", ""},
        {"%1000d", ""},    {"%.1000f", ""},       {"%d %", ""},        {"%q", ""},
    };
    for (const auto &c : cases) {
        object *f = formatter(c.format);
        ASSERT_NE(f, nullptr) << c.format;
        EXPECT_EQ(slot_types(f), c.types) << c.format;
        object_free(f);
    }
}

TEST(Sprintf, FormatsAtomsIntoTheSlots)
{
    atom i, fl, s;
    atom_setlong(&i, 42);
    atom_setfloat(&fl, 2.5);
    atom_setsym(&s, gensym("dB"));
    const struct {
        const char *format;
        std::vector<atom> args;
        const char *out;
    } cases[] = {
        {"%d voices", {i}, "42 voices"},
        {"%.1f %s", {fl, s}, "2.5 dB"},
        {"%d", {fl}, "2"},              // converted to the slot's type
        {"%s!", {i}, "42!"},
        {"%d %d", {i}, "42 0"},         // a missing atom formats as nothing (0)
        {"100%%", {}, "100%"},
        {"%n refused", {i}, "%n refused"},
    };
    for (const auto &c : cases) {
        object *f = formatter(c.format);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(eval(f, c.args), c.out) << c.format;
        object_free(f);
    }
    // Wide output is cut at the buffer's end.
    object *f = formatter("%999s%999s%999s%999s%999s");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(eval(f, {s, s, s, s, s}).size(), (size_t)SPRINTF_EVAL_SIZE - 1);
    object_free(f);
}

} // namespace
