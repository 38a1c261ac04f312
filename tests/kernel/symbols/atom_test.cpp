// Atoms: conversions and text forms table by table, then the list conventions, replacement and copying.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/readatom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

// A minimal object of a named class, laid out as the frozen header records say: the object points at
// entry 1 of a method table whose marker entry 0 holds the class record.
struct FakeObject {
    // Table entry 0 and ob point into this same struct. A copied FakeObject would still refer to
    // the original's members, so these objects are used in place.
    plixclass cls{};
    messlist table[3]{};
    object ob{};
    explicit FakeObject(const char *classname)
    {
        cls.c_sym = gensym(classname);
        table[0].m_sym = reinterpret_cast<symbol *>(&cls);
        uint64_t marker = OBEX_MARKER;
        // The marker is written as eight raw bytes across m_type, which is not declared as a
        // 64-bit integer.
        std::memcpy(table[0].m_type, &marker, sizeof marker);
        ob.o_messlist = &table[1];
        // Marks the object as live; clearing this field later makes it count as freed.
        ob.o_magic = OB_MAGIC;
    }
    // The atom only borrows the address of ob, so the FakeObject must outlive it.
    atom as_atom() { atom a; atom_setobj(&a, &ob); return a; }
};


} // namespace

TEST(Atom, SettersStoreAndRefuseNull)
{
    atom a;
    EXPECT_EQ(atom_setlong(&a, -7), 0);
    EXPECT_EQ(a.a_type, A_LONG);
    EXPECT_EQ(a.a_w.w_long, -7);
    EXPECT_EQ(atom_setfloat(&a, 1.5), 0);
    EXPECT_EQ(a.a_type, A_FLOAT);
    EXPECT_EQ(atom_setsym(&a, gensym("x")), 0);
    EXPECT_EQ(a.a_type, A_SYM);
    // A null object is a legal value and still sets the type to A_OBJ; what the setters refuse is
    // a null atom.
    EXPECT_EQ(atom_setobj(&a, nullptr), 0);
    EXPECT_EQ(a.a_type, A_OBJ);
    EXPECT_EQ(atom_setlong(nullptr, 1), PLIX_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setfloat(nullptr, 1), PLIX_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setsym(nullptr, gensym("x")), PLIX_ERR_INVALID_PTR);
    EXPECT_EQ(atom_setobj(nullptr, nullptr), PLIX_ERR_INVALID_PTR);
}

struct NumberCase {
    atom in;
    t_atom_long l;
    double f;
    // Expected byte value, from 0 to 255. Longs are clamped, so 300 gives 255 and -3 gives 0.
    // Floats are scaled from the range 0 to 1: 0.5 * 255 = 127.5, cut to 127. Symbols give 0 even
    // when they spell a number.
    t_atom_long charfix;
};

TEST(Atom, NumericGettersConvert)
{
    // Floats become longs by cutting toward zero, so -2.7 gives -2, and values out of range stop
    // at the largest or smallest long. Symbols are scanned from the front, past leading blanks, up
    // to the first character that does not fit: "  12abc" gives 12.
    const NumberCase cases[] = {
        {L(42), 42, 42.0, 42},
        {L(300), 300, 300.0, 255},
        {L(-3), -3, -3.0, 0},
        {F(-2.7), -2, -2.7, 0},
        {F(2.7), 2, 2.7, 255},
        {F(0.5), 0, 0.5, 127},
        {F(1.5), 1, 1.5, 255},
        {F(-0.1), 0, -0.1, 0},
        {F(1e300), LLONG_MAX, 1e300, 255},
        {F(-1e300), LLONG_MIN, -1e300, 0},
        {S("42"), 42, 42.0, 0},
        {S("  12abc"), 12, 12.0, 0},
        {S("0x10"), 0, 16.0, 0}, // single-precision scanning reads hexadecimal forms
        {T(A_SEMI), 0, 0.0, 0},
        {T(A_DOLLAR, 3), 0, 0.0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(atom_string(&c.in));
        EXPECT_EQ(atom_getlong(&c.in), c.l);
        EXPECT_DOUBLE_EQ(atom_getfloat(&c.in), c.f);
        EXPECT_EQ(atom_getcharfix(&c.in), c.charfix);
    }
    EXPECT_EQ(atom_getlong(nullptr), 0);
    EXPECT_EQ(atom_getfloat(nullptr), 0.0);
    EXPECT_EQ(atom_getcharfix(nullptr), 0);
    // NaN has no integer value, and converting it directly is undefined in C++, so both integer
    // getters must answer 0.
    atom nan = F(std::nan(""));
    EXPECT_EQ(atom_getlong(&nan), 0);
    EXPECT_EQ(atom_getcharfix(&nan), 0);
}

TEST(Atom, SymbolScansSinglePrecision)
{
    atom a = S("0.1");
    // 0.1f widened to double is about 0.100000001, not 0.1. Scanning in double precision would
    // fail both checks.
    EXPECT_EQ(atom_getfloat(&a), (double)0.1f);
    EXPECT_NE(atom_getfloat(&a), 0.1);
}

TEST(Atom, BadNumberWarnsWithTheText)
{
    atom a = S("abc");
    post_capture_begin();
    // Text that is no number still yields 0, but a warning quoting it is posted as well.
    EXPECT_EQ(atom_getlong(&a), 0);
    EXPECT_EQ(atom_getfloat(&a), 0.0);
    std::string err = post_capture_end();
    EXPECT_NE(err.find("abc: bad number"), std::string::npos) << err;
}

TEST(Atom, ToIntAndToFloatIgnoreSymbols)
{
    atom s = S("42"), f = F(-9.9), l = L(5);
    // atom_getlong would scan this symbol and return 42; atom_toint looks at numeric atoms only
    // and gives 0.
    EXPECT_EQ(atom_toint(&s), 0);
    EXPECT_EQ(atom_tofloat(&s), 0.0);
    EXPECT_EQ(atom_toint(&f), -9);
    EXPECT_EQ(atom_tofloat(&l), 5.0);
}

TEST(Atom, SymbolAndObjectGetters)
{
    // An object that is not a string has no text to give, so it reads as the empty symbol, like
    // numbers and separators. Symbols are unique per text, which is why comparing pointers is
    // enough.
    FakeObject dict("dictionary");
    const atom cases[] = {L(1), F(1), T(A_SEMI), dict.as_atom()};
    for (const auto &c : cases)
        EXPECT_EQ(atom_getsym(&c), gensym(""));
    EXPECT_EQ(atom_getsym(nullptr), gensym(""));
    atom s = S("foo");
    EXPECT_EQ(atom_getsym(&s), gensym("foo"));
    atom d = dict.as_atom();
    EXPECT_EQ(atom_getobj(&d), &dict.ob);
    EXPECT_EQ(atom_getobj(&s), nullptr);
    EXPECT_EQ(atom_getobj(nullptr), nullptr);
    EXPECT_EQ(atom_gettype(nullptr), 0);
    EXPECT_EQ(atom_gettype(&d), A_OBJ);
}

TEST(Atom, ArgumentReadersCheckEveryBound)
{
    atom av[2] = {L(7), S("foo")};
    t_atom_long l = -1;
    EXPECT_EQ(atom_arg_getlong(&l, 0, 2, av), 0);
    EXPECT_EQ(l, 7);
    // Reset to -1 as a marker. The calls below fail in turn for an index past the end, a negative
    // index, an empty list, a null array and a null destination, and l must still be -1 after
    // them.
    l = -1;
    EXPECT_EQ(atom_arg_getlong(&l, 2, 2, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, -1, 2, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, 0, 0, av), -1);
    EXPECT_EQ(atom_arg_getlong(&l, 0, 2, nullptr), -1);
    EXPECT_EQ(atom_arg_getlong(nullptr, 0, 2, av), -1);
    EXPECT_EQ(l, -1);
    float f = 0;
    EXPECT_EQ(atom_arg_getfloat(&f, 0, 2, av), 0);
    EXPECT_EQ(f, 7.0f);
    double d = 0;
    EXPECT_EQ(atom_arg_getdouble(&d, 0, 2, av), 0);
    EXPECT_EQ(d, 7.0);
    symbol *s = nullptr;
    EXPECT_EQ(atom_arg_getsym(&s, 1, 2, av), 0);
    EXPECT_EQ(s, gensym("foo"));
    // An atom of another type is not a bounds failure: the call succeeds and replaces "foo" with
    // the empty symbol.
    EXPECT_EQ(atom_arg_getsym(&s, 0, 2, av), 0);
    EXPECT_EQ(s, gensym(""));
}

TEST(Atom, TypeTestsByClassName)
{
    FakeObject arr("atomarray"), dict("dictionary"), str("string");
    atom a = arr.as_atom(), d = dict.as_atom(), s = str.as_atom(), n = L(1);
    atom nullobj;
    // The type is A_OBJ but there is no object behind it, so the class test must answer 0 without
    // following the pointer.
    atom_setobj(&nullobj, nullptr);
    EXPECT_EQ(atomisatomarray(&a), 1);
    EXPECT_EQ(atomisatomarray(&d), 0);
    EXPECT_EQ(atomisdictionary(&d), 1);
    EXPECT_EQ(atomisdictionary(&n), 0);
    EXPECT_EQ(atomisdictionary(nullptr), 0);
    EXPECT_EQ(atomisstring(&s), 1);
    EXPECT_EQ(atomisstring(&nullobj), 0);
    // The class name is still in place, so it is the cleared magic field that makes the answer
    // change.
    str.ob.o_magic = 0; // a freed object is no longer a string
    EXPECT_EQ(atomisstring(&s), 0);
}

TEST(Atom, DynamicArraysUseTheFixedOneWhenItFits)
{
    atom fixed[4] = {};
    // A request equal to the capacity still fits, and so does a request for nothing; only the 100
    // below needs memory of its own.
    EXPECT_EQ(atom_dynamic_start(fixed, 4, 4), fixed);
    EXPECT_EQ(atom_dynamic_start(fixed, 4, 0), fixed);
    atom *big = atom_dynamic_start(fixed, 4, 100);
    ASSERT_NE(big, nullptr);
    EXPECT_NE(big, fixed);
    // Touches the last of the 100 atoms, so an allocation that is too small can be noticed by a
    // memory checker.
    big[99] = L(1);
    // Both pointers are passed because comparing them tells whether there is anything to free.
    atom_dynamic_end(fixed, big);
    atom_dynamic_end(fixed, fixed); // no-op
}

TEST(Atom, AtomStringTable)
{
    FakeObject dict("dictionary");
    atom nullobj;
    atom_setobj(&nullobj, nullptr);
    // Floats are shortened to two decimals here, so 3.14159 reads "3.14". Dollar atoms get their
    // sign back, a null object reads "NULL", and a type without a text form reads "?".
    const struct {
        atom in;
        const char *text;
    } cases[] = {
        {T(A_NOTHING), "(end)"}, {L(-12), "-12"}, {F(3.14159), "3.14"}, {S("foo bar"), "foo bar"},
        {dict.as_atom(), "dictionary"}, {nullobj, "NULL"}, {T(A_SEMI), ";"}, {T(A_COMMA), ","},
        {T(A_DOLLAR, 3), "$3"}, {DS("1-foo"), "$1-foo"}, {T(A_GIMME), "?"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(atom_string(&c.in), c.text);
}

TEST(Atom, AttostrTable)
{
    FakeObject dict("dictionary");
    // The type comes separately from the value. Unlike atom_string, a float gives "?" here, and
    // the extra 0x100 bit on a long does not change its text.
    const struct {
        long type;
        word w;
        const char *text;
    } cases[] = {
        {A_NOTHING, {0}, "(end)"},
        {A_LONG, {.w_long = 5}, "5"},
        {A_FLOAT, {.w_float = 2.5}, "?"},
        {A_SYM, {.w_sym = gensym("x")}, "x"},
        {A_OBJ, {.w_obj = &dict.ob}, "dictionary"},
        {0x100 | A_LONG, {.w_long = 9}, "9"},
        {A_SEMI, {0}, ";"},
        {A_COMMA, {0}, ","},
        {A_DOLLAR, {.w_long = 2}, "$2"},
        {A_DOLLSYM, {.w_sym = gensym("2x")}, "$2x"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(attostr(c.type, &c.w), c.text);
}

TEST(Atom, AppendatomTable)
{
    FakeObject dict("dictionary");
    // Each piece that is written ends in a blank, and floats carry six decimals. Separators and
    // A_NOTHING add nothing, not even the blank.
    const struct {
        atom in;
        const char *text;
    } cases[] = {
        {L(3), "3 "}, {F(2.5), "2.500000 "}, {S("foo"), "foo "}, {dict.as_atom(), "dictionary "},
        {T(A_DOLLAR, 1), "$1 "}, {DS("1abc"), "$1abc "}, {T(A_SEMI), ""}, {T(A_COMMA), ""},
        {T(A_NOTHING), ""},
    };
    for (const auto &c : cases) {
        // Starts with text in place, so the check also shows that the piece is added after it and
        // does not overwrite it.
        char buf[64] = "x ";
        appendatom(&c.in, buf);
        EXPECT_EQ(std::string(buf), std::string("x ") + c.text);
    }
}

TEST(Atom, AppendatomNeverWritesMoreThanItsBound)
{
    // A symbol longer than the text buffer: the piece is cut, the blank kept, nothing past the bound.
    std::string huge(ATOM_TEXT_BUFSIZE + 500, 'q');
    atom a = S(huge.c_str());
    // Filled with '#' and given 64 spare bytes, so a write beyond the bound would show as a
    // changed byte.
    std::vector<char> buf(2 + ATOM_TEXT_BUFSIZE + 64, '#');
    std::strcpy(buf.data(), "x ");
    appendatom(&a, buf.data());
    size_t len = std::strlen(buf.data());
    // Two characters were there before, and ATOM_TEXT_BUFSIZE - 1 are added, the last being the
    // blank. The terminator sits at len, so len + 1 is the first byte that must be untouched.
    EXPECT_EQ(len, 2u + ATOM_TEXT_BUFSIZE - 1);
    EXPECT_EQ(buf[len - 1], ' ');
    EXPECT_EQ(buf[len + 1], '#');
}

TEST(Atom, AtomsToText)
{
    char buf[256];
    atom av[] = {L(1), F(2.5)};
    // The count includes the terminator: "1 2.500000" has 10 characters, so the result is 11. The
    // blank after the last atom is removed.
    EXPECT_EQ(atoms_totext(buf, 2, av), 11);
    EXPECT_STREQ(buf, "1 2.500000");
    // Puts old text in the buffer to show that an empty list clears it. The result is then 0, with
    // no terminator counted.
    std::strcpy(buf, "junk");
    EXPECT_EQ(atoms_totext(buf, 0, av), 0);
    EXPECT_STREQ(buf, "");
    atom semi[] = {S("a"), T(A_SEMI)};
    // The semicolon adds no text, so only "a" and its terminator are counted.
    EXPECT_EQ(atoms_totext(buf, 2, semi), 2);
    EXPECT_STREQ(buf, "a");
}

TEST(Atom, TextToAtomsReadsWithDefaultRules)
{
    atom av[16];
    short ac = 99;
    // Nine atoms come out: route, 1, 2.5, "a b", $1, the semicolon, x, the comma and y. Quotes
    // keep a blank inside one symbol, and the separators split the text without blanks around
    // them.
    EXPECT_EQ(text_toatoms("route 1 2.5 \"a b\" $1; x,y", &ac, av), 0);
    ASSERT_EQ(ac, 9);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("route"));
    EXPECT_EQ(av[1].a_type, A_LONG);
    EXPECT_EQ(av[2].a_type, A_FLOAT);
    EXPECT_EQ(av[3].a_w.w_sym, gensym("a b"));
    EXPECT_EQ(av[4].a_type, A_DOLLAR);
    EXPECT_EQ(av[5].a_type, A_SEMI);
    EXPECT_EQ(av[7].a_type, A_COMMA);
    EXPECT_EQ(av[8].a_w.w_sym, gensym("y"));
    // Blanks alone are not an error: the result is 0, and the count is overwritten with 0.
    EXPECT_EQ(textToAtoms("   ", &ac, av), 0);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(text_toatoms(nullptr, &ac, av), 0);
    EXPECT_EQ(ac, 0);
}

TEST(Atom, TextToAtomsRefusesANullCountOrArrayAndWritesNothing)
{
    struct {
        const char *text;
        bool count, array;
        t_plixerr result;
        // Compared only in rows that pass a count; in the others ac must keep its 99, since its
        // address is not handed over.
        short ac; // the count afterwards, when there is one
    } cases[] = {
        {"route 1 2", false, true, -1, 0},
        {"route 1 2", true, false, -1, 0},
        {"route 1 2", false, false, -1, 0},
        {nullptr, false, true, -1, 0},
        {nullptr, true, false, 0, 0}, // a null text reads nothing, array or not
    };
    for (const auto &c : cases) {
        atom av[4];
        for (atom &a : av)
            a = L(777);
        short ac = 99;
        EXPECT_EQ(text_toatoms(c.text, c.count ? &ac : nullptr, c.array ? av : nullptr), c.result)
            << (c.text ? c.text : "(null)") << " count " << c.count << " array " << c.array;
        EXPECT_EQ(ac, c.count ? c.ac : 99);
        for (const atom &a : av)
            EXPECT_EQ(a.a_w.w_long, 777);
    }
}

TEST(Atom, TextToAtomsStopsAtTheCountLimit)
{
    // 40000 separators would wrap a 16-bit count; the array sized for the limit is never overrun.
    std::string text(40000, ';');
    // One atom more than the limit: the extra one holds 12345 as a guard, and writing past the
    // limit would change it.
    std::vector<atom> av(TEXT_TOATOMS_MAX + 1);
    av[TEXT_TOATOMS_MAX] = L(12345);
    short ac = 0;
    post_capture_begin();
    // Reports failure, yet the atoms up to the limit are kept and counted, so a caller can still
    // use what was read.
    EXPECT_EQ(text_toatoms(text.c_str(), &ac, av.data()), -1);
    post_capture_end();
    EXPECT_EQ(ac, TEXT_TOATOMS_MAX);
    EXPECT_EQ(av[TEXT_TOATOMS_MAX].a_w.w_long, 12345);
    EXPECT_EQ(av[TEXT_TOATOMS_MAX - 1].a_type, A_SEMI);
}

TEST(Atom, AllocIfEmpty)
{
    long ac = 0;
    atom *av = nullptr;
    // Neither 0 nor 1, so each answer checked below must have been written by the call.
    char alloc = 7;
    // With no array given, one atom is allocated and the flag becomes 1, which tells the caller to
    // free it.
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(alloc, 1);
    ASSERT_NE(av, nullptr);
    sysmem_freeptr(av);

    atom mine[5];
    ac = 5;
    av = mine;
    // An array of the caller's own is used as it stands: the count stays 5, and the flag 0 says
    // there is nothing to free.
    EXPECT_EQ(atom_alloc(&ac, &av, &alloc), 0);
    EXPECT_EQ(alloc, 0);
    EXPECT_EQ(ac, 5);
    EXPECT_EQ(av, mine);

    ac = 2;
    // Two atoms cannot hold three, so the call fails and leaves the count at 2; no larger array is
    // put in its place.
    EXPECT_EQ(atom_alloc_array(3, &ac, &av, &alloc), -1);
    EXPECT_EQ(ac, 2);
    ac = 5;
    // With room for five, the count drops to the three asked for.
    EXPECT_EQ(atom_alloc_array(3, &ac, &av, &alloc), 0);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(av, mine);

    ac = 0;
    av = nullptr;
    // The flag is optional; without it the caller has to know for itself that the array is new.
    EXPECT_EQ(atom_alloc_array(3, &ac, &av, nullptr), 0);
    EXPECT_EQ(ac, 3);
    ASSERT_NE(av, nullptr);
    av[2] = L(1);
    sysmem_freeptr(av);

    ac = 0;
    av = nullptr;
    // The size in bytes does not fit in a long, so this must fail as out of memory rather than
    // wrap to a small block. The count stays 0.
    EXPECT_EQ(atom_alloc_array(LONG_MAX, &ac, &av, &alloc), PLIX_ERR_OUT_OF_MEM);
    EXPECT_EQ(ac, 0);
}

// Getter answers: the values go into the caller's array when it holds them all (and the count becomes theirs,
// never the array's size) or into a new array; a short array is refused and left as it was; no values make
// no array.
TEST(Atom, GetterAnswersFillTheCallersArrayOrANewOne)
{
    const double v[4] = {1.5, -2, 3, 4};
    struct Case {
        const char *what;
        long room;   // the caller's array, 0 for none
        long n;
        t_plixerr result;
        // For the short array this is the 3 that went in, since a refused call changes nothing; in
        // the other rows it is the number of values.
        long ac;
    };
    const Case cases[] = {
        {"no array: a new one", 0, 4, PLIX_ERR_NONE, 4},
        {"a larger array", 6, 4, PLIX_ERR_NONE, 4},
        {"an array of the size", 4, 4, PLIX_ERR_NONE, 4},
        {"a short array", 3, 4, PLIX_ERR_GENERIC, 3},
        {"no values and no array", 0, 0, PLIX_ERR_NONE, 0},
        {"no values into an array", 6, 0, PLIX_ERR_NONE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        atom mine[6];
        // Symbols cannot be mistaken for the float answers, so a refused call that wrote something
        // would be seen.
        for (atom &a : mine)
            atom_setsym(&a, gensym("untouched"));
        long ac = c.room;
        atom *av = c.room ? mine : nullptr;
        EXPECT_EQ(atom_answer_floats(&ac, &av, c.n, v), c.result);
        EXPECT_EQ(ac, c.ac);
        if (c.room) {
            EXPECT_EQ(av, mine);
        } else if (c.n == 0) {
            EXPECT_EQ(av, nullptr);
        }
        if (c.result == PLIX_ERR_NONE) {
            for (long i = 0; i < c.n; i++) {
                EXPECT_EQ(atom_gettype(av + i), A_FLOAT) << i;
                EXPECT_EQ(atom_getfloat(av + i), v[i]) << i;
            }
        } else {
            EXPECT_EQ(atom_getsym(mine), gensym("untouched"));
        }
        // Only an array made by the call is freed; mine lives on the stack.
        if (av && av != mine)
            sysmem_freeptr(av);
    }

    // One value of each kind into a caller's larger array: the count is that of the answer.
    atom mine[3];
    // Plain addresses serve as objects here, because the test compares the pointers and checks
    // atom types without using what they point to.
    void *const objs[2] = {&mine[1], &mine[2]};
    struct One {
        const char *what;
        // A std::function, because the object rows capture objs and so could not be stored as
        // plain function pointers.
        std::function<t_plixerr(long *, atom **)> answer;
        long ac;
        long type;
    } ones[] = {
        {"long", [](long *ac, atom **av) { return atom_answer_long(ac, av, 7); }, 1, A_LONG},
        {"float", [](long *ac, atom **av) { return atom_answer_float(ac, av, 0.25); }, 1, A_FLOAT},
        {"symbol", [](long *ac, atom **av) { return atom_answer_sym(ac, av, gensym("s")); }, 1, A_SYM},
        {"null symbol", [](long *ac, atom **av) { return atom_answer_sym(ac, av, nullptr); }, 1, A_SYM},
        {"object", [&](long *ac, atom **av) { return atom_answer_obj(ac, av, objs[0]); }, 1, A_OBJ},
        {"objects", [&](long *ac, atom **av) { return atom_answer_objs(ac, av, 2, objs); }, 2, A_OBJ},
    };
    for (const One &o : ones) {
        SCOPED_TRACE(o.what);
        // Larger than any of the answers, so a count left at the size of the array would be
        // caught.
        long ac = 3;
        atom *av = mine;
        ASSERT_EQ(o.answer(&ac, &av), PLIX_ERR_NONE);
        EXPECT_EQ(ac, o.ac);
        EXPECT_EQ(av, mine);
        EXPECT_EQ(atom_gettype(av), o.type);
    }
    long ac = 3;
    atom *av = mine;
    // A null symbol is stored as the empty symbol, so a reader of the answer does not meet a null
    // pointer.
    ASSERT_EQ(atom_answer_sym(&ac, &av, nullptr), PLIX_ERR_NONE);
    EXPECT_EQ(atom_getsym(av), gensym(""));
    // The answer before this one lowered the count to 1, which would be too short for two objects.
    ac = 3;
    ASSERT_EQ(atom_answer_objs(&ac, &av, 2, objs), PLIX_ERR_NONE);
    EXPECT_EQ(atom_getobj(av + 1), objs[1]);

    EXPECT_EQ(atom_answer_long(nullptr, &av, 1), PLIX_ERR_INVALID_PTR);
    // The missing array pointer is refused even though there are no values to store.
    EXPECT_EQ(atom_answer_floats(&ac, nullptr, 0, v), PLIX_ERR_INVALID_PTR);
}

TEST(Atom, EqualityTable)
{
    FakeObject o("thing");
    // A long and a float match within a small tolerance: 2 equals 2.0005 but not 2.002, and -2
    // does not equal -2.9995, so the float is not just cut to an integer. NaN does not equal
    // itself, an object atom does not match even the same object, and the symbol "1" is not the
    // number 1.
    const struct {
        atom a, b;
        long equal;
    } cases[] = {
        {L(2), L(2), 1},           {L(2), L(3), 0},          {F(1.5), F(1.5), 1},
        {F(std::nan("")), F(std::nan("")), 0},                {L(2), F(2.0005), 1},
        {F(2.0005), L(2), 1},      {L(2), F(2.002), 0},      {L(-2), F(-2.9995), 0},
        {L(-2), F(-2.0005), 1},    {S("a"), S("a"), 1},      {S("a"), S("b"), 0},
        {S("1"), L(1), 0},         {o.as_atom(), o.as_atom(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(atom_equal(&c.a, &c.b), c.equal) << atom_string(&c.a);
}

TEST(Atom, ReplaceargTable)
{
    // Placeholders count from zero: 0 is the number 7 and 1 is the symbol foo. Any other index in
    // the table is out of range.
    const atom args[] = {L(7), S("foo")};
    // A lone placeholder takes the type of its argument, so "#0" becomes the long 7, while "#0-x"
    // is joined into the symbol "7-x". An index out of range gives 0, or with keep stays a
    // placeholder, written with '#' even when the prefix is '$': dollar 9 becomes "#9". Text that
    // does not start with the prefix and a digit is left alone, with result 0.
    const struct {
        atom in;
        char prefix;
        long keep;
        long result;
        atom out;
    } cases[] = {
        {S("#1"), '#', 0, 1, S("foo")},
        {S("#0"), '#', 0, 1, L(7)},
        {S("#1bar"), '#', 0, 1, S("foobar")},
        {S("#0-x"), '#', 0, 1, S("7-x")},
        {S("#5"), '#', 1, 1, S("#5")},
        {S("#5"), '#', 0, 1, L(0)},
        {S("#5z"), '#', 1, 1, S("#5z")},
        {S("#5z"), '#', 0, 1, S("0z")},
        {S("$1"), '#', 0, 0, S("$1")},
        {S("#x"), '#', 0, 0, S("#x")},
        {L(3), '#', 0, 0, L(3)},
        {T(A_DOLLAR, 1), '$', 0, 1, S("foo")},
        {T(A_DOLLAR, 9), '$', 1, 1, S("#9")},
        {T(A_DOLLAR, -1), '$', 0, 1, L(0)},
        {T(A_DOLLAR, 1), '#', 0, 0, T(A_DOLLAR, 1)},
        {DS("1-bar"), '$', 0, 1, S("foo-bar")},
        {DS("4x"), '$', 0, 1, S("0x")},
        {DS("4x"), '$', 1, 1, S("#4x")},
        {S("$1"), '$', 0, 1, S("foo")},
    };
    for (const auto &c : cases) {
        // Replacement works in place, so each row is changed on a copy.
        atom a = c.in;
        SCOPED_TRACE(atom_string(&c.in));
        EXPECT_EQ(atom_replacearg(&a, 2, args, c.prefix, c.keep, 0), c.result);
        EXPECT_EQ(a.a_type, c.out.a_type);
        // Reads whichever member is set as one 64-bit value. For symbols that is the pointer, and
        // equal text gives an equal pointer.
        EXPECT_EQ(a.a_w.w_long, c.out.a_w.w_long);
    }
}

TEST(Atom, ReplaceargBoundsTheJoinedText)
{
    // The argument alone is already longer than the text buffer, so the join has to be cut and
    // "tail" is lost entirely.
    std::string longarg(ATOM_TEXT_BUFSIZE + 10, 'a');
    const atom args[] = {S(longarg.c_str())};
    atom a = S("#0tail");
    EXPECT_EQ(atom_replacearg(&a, 1, args, '#', 0, 0), 1);
    // One byte of the buffer goes to the terminator.
    EXPECT_EQ(std::strlen(a.a_w.w_sym->s_name), (size_t)ATOM_TEXT_BUFSIZE - 1);
}

TEST(Atom, CopyatomsIntoCallerArrayOrNewOne)
{
    const atom src[] = {L(1), S("b"), F(3)};
    long dc = 0;
    atom *dv = nullptr;
    // A null array asks for a new one, which the caller then frees.
    EXPECT_EQ(copyatoms(3, src, &dc, &dv), 0);
    ASSERT_EQ(dc, 3);
    EXPECT_EQ(dv[1].a_w.w_sym, gensym("b"));
    sysmem_freeptr(dv);

    atom mine[2];
    dc = 2;
    dv = mine;
    // Copies only as many atoms as fit and still returns 0, unlike the getter answers, which
    // refuse a short array. A caller has to compare the count to notice the cut: here 2 of 3.
    EXPECT_EQ(copyatoms(3, src, &dc, &dv), 0);
    EXPECT_EQ(dc, 2);
    EXPECT_EQ(dv, mine);
    EXPECT_EQ(mine[0].a_w.w_long, 1);

    EXPECT_EQ(copyatoms(3, src, nullptr, &dv), -1);
    EXPECT_EQ(copyatoms(3, src, &dc, nullptr), -1);
    dc = 0;
    dv = nullptr;
    EXPECT_EQ(copyatoms(0, src, &dc, &dv), 0);
    EXPECT_EQ(dc, 0);
}

TEST(Atom, CloneatomsSharesObjectsThatCannotBeCloned)
{
    // This object has no clone method in its table, so the copied atom keeps the same pointer.
    FakeObject o("thing");
    const atom src[] = {o.as_atom(), L(2)};
    long dc = 0;
    atom *dv = nullptr;
    EXPECT_EQ(cloneatoms(2, src, &dc, &dv), 0);
    ASSERT_EQ(dc, 2);
    EXPECT_EQ(dv[0].a_w.w_obj, &o.ob);
    EXPECT_EQ(dv[1].a_w.w_long, 2);
    // Releases the array alone; the shared object lives on the stack.
    sysmem_freeptr(dv);
}
