// Dictionaries from attribute-argument and box text, boxes made from them, class defaults completing a box
// dictionary, one copied attribute applied to an object, placeholder replacement and the dump.
#include <gtest/gtest.h>

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The entry's atoms as text, one blank between them (texts as they are, numbers as atom_string gives). */
std::string entry(t_dictionary *d, const char *key)
{
    // The zero flag argument reads the entry without turning string objects into symbols, so the
    // loop below has to handle both forms of text.
    long ac = 0;
    atom *av = nullptr;
    // A nonzero result means there is no such entry. The marker keeps a missing key apart from an
    // entry that exists with no text, and shows up clearly in a failed comparison.
    if (dictionary_getatoms_ext(d, gensym(key), 0, &ac, &av))
        return "<missing>";
    std::string out;
    for (long i = 0; i < ac; i++) {
        if (i)
            out += ' ';
        // Symbol text is copied straight from s_name, so values of several thousand characters
        // compare whole and do not pass through atom_string's formatting.
        if (av[i].a_type == A_SYM)
            out += av[i].a_w.w_sym->s_name;
        else if (atomisstring(av + i))
            out += string_getptr((t_string *)av[i].a_w.w_obj);
        else
            out += atom_string(av + i);
    }
    return out;
}

// Gives the atom type of a single-valued entry and -1 for a missing key or any other count. A test
// that expects A_SYM therefore also proves the text was not split: "metro 100" stored as two atoms
// would give -1.
long entry_type(t_dictionary *d, const char *key)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms_ext(d, gensym(key), 0, &ac, &av) || ac != 1)
        return -1;
    return av[0].a_type;
}

std::vector<std::string> keys_of(t_dictionary *d)
{
    long n = 0;
    symbol **k = nullptr;
    dictionary_getkeys_ordered(d, &n, &k);
    // The names are copied into strings before the key array is released, so the result does not
    // depend on the array or on the dictionary living on.
    std::vector<std::string> v;
    for (long i = 0; i < n; i++)
        v.push_back(k[i]->s_name);
    dictionary_freekeys(d, n, k);
    return v;
}

/* ---- Text to dictionary */

TEST(BoxText, AttributeTextBecomesEntries)
{
    // The two lists of a row run in parallel: values[i] is the text expected under keys[i]. Keys
    // are compared in stored order, which is how the repeated-name row can tell first place from
    // last. The value 0.5 is expected as "0.50" because atom_string prints two decimals.
    struct Case {
        const char *text;
        std::vector<std::string> keys;
        std::vector<std::string> values;
    } cases[] = {
        {"@a 1 @b 2 3 @c foo", {"a", "b", "c"}, {"1", "2 3", "foo"}},
        {"", {}, {}},
        {"   ", {}, {}},
        {"x y @a 1", {"a"}, {"1"}},                     // atoms before the first name are not entries
        {"@a", {}, {}},                                 // a name without values stores nothing
        {"@a 1 @a 2", {"a"}, {"2"}},                    // the later value wins, in the first place
        {"@t \"two words\" @f 0.5", {"t", "f"}, {"two words", "0.50"}},
        {"@plixclass newobj @patching_rect 10 20 30 40", {"plixclass", "patching_rect"}, {"newobj", "10 20 30 40"}},
        {"@a::b 1", {"a::b"}, {"1"}},                   // a key path stays one flat key
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_fromtext(c.text);
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_EQ(keys_of(d), c.keys) << c.text;
        // The bound checks both lists, so a row with uneven lists cannot index past the shorter
        // one.
        for (size_t i = 0; i < c.keys.size() && i < c.values.size(); i++)
            EXPECT_EQ(entry(d, c.keys[i].c_str()), c.values[i]) << c.text;
        object_free(d);
    }
    // Null text gives an empty dictionary rather than null, so the caller still owns something it
    // has to free.
    t_dictionary *d = dictionary_fromtext(nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
}

TEST(BoxText, MoreAtomsThanASixteenBitCountAreAllStored)
{
    // Ten entries of 4,000 values, then one of 40,000: 80,011 atoms, past what a 16-bit count can carry,
    // with one group that alone is past it.
    std::string text;
    for (int i = 0; i < 10; i++) {
        text += "@k" + std::to_string(i);
        for (int j = 0; j < 4000; j++)
            text += " " + std::to_string(i);
        // The blank keeps the last value of one group apart from the next name; without it the
        // text would read "0@k1" and the group would not end there.
        text += " ";
    }
    text += "@big";
    // 40,000 is past the signed 16-bit maximum of 32,767 but below 65,535, while the total of
    // 80,011 is past both, so a signed or an unsigned short count would each fail here.
    for (int i = 0; i < 40000; i++)
        text += " 1";
    t_dictionary *d = dictionary_fromtext(text.c_str());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_getentrycount(d), 11);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("k9"), &ac, &av), 0);
    EXPECT_EQ(ac, 4000);
    // Group i holds nothing but the value i, so a 9 at the last index of the last small group
    // shows that no group took atoms from its neighbour.
    EXPECT_EQ(atom_getlong(av + 3999), 9);
    ASSERT_EQ(dictionary_getatoms(d, gensym("big"), &ac, &av), 0);
    EXPECT_EQ(ac, 40000);
    object_free(d);
}

TEST(BoxText, SprintfFormatsAndCutsAtTheBuffer)
{
    t_dictionary *d = dictionary_sprintf("@plixclass %s @patching_rect %d %d %d %d", "toggle", 1, 2, 3, 4);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(entry(d, "plixclass"), "toggle");
    EXPECT_EQ(entry(d, "patching_rect"), "1 2 3 4");
    object_free(d);

    // 6,000 characters are more than the format buffer holds, so the formatted text is cut inside
    // the value of "a".
    std::string longtext(6000, 'x');
    d = dictionary_sprintf("@a %s @b 1", longtext.c_str());
    ASSERT_NE(d, nullptr);
    // One place in the buffer goes to the terminating zero and three to "@a ", and the value gets
    // the rest. The text " @b 1" lies behind the cut, so no entry "b" may appear.
    EXPECT_EQ(entry(d, "a").size(), size_t(BOXTEXT_BUFSIZE - 1 - 3));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("b")));
    object_free(d);
}

TEST(BoxText, BoxTextKeepsTheTextExactly)
{
    // Each text has to come back unchanged as one symbol under "text", even where the attribute
    // parser would normally split it, drop characters or start a new name.
    const char *texts[] = {
        "metro 100",
        "print \"a b\"",          // quotes stay, escaped inside the quoted value
        "\"",
        "a\\b",                   // a backslash is text, not an escape
        "print \\, hi",
        "foo\\",                  // a final backslash must not swallow the closing quote
        "",
        "5",
        "t ; x , y",
        "caf\xc3\xa9 \xe2\x82\xac",
        "line\none",
        "@foo bar",               // a leading "@" does not start an entry of its own
        "@",
        "  @x 1 @y 2",
        "\"@q\"",
    };
    for (const char *t : texts) {
        t_dictionary *d = dictionary_fromboxtext(t);
        ASSERT_NE(d, nullptr) << t;
        EXPECT_EQ(entry(d, "plixclass"), "newobj") << t;
        // The type check matters for texts such as "5": parsed as a number it would still print as
        // "5", and the text comparison alone would pass.
        EXPECT_EQ(entry_type(d, "text"), A_SYM) << t;
        EXPECT_EQ(entry(d, "text"), t);
        object_free(d);
    }
}

TEST(BoxText, TextBeginningWithNewobjIsReadAsAttributes)
{
    // The leading word becomes the class entry and the rest is parsed as attributes, as if the
    // input were "@plixclass newobj @text x @patching_rect 1 2 3 4". That is why plixclass comes
    // first in the key order.
    t_dictionary *d = dictionary_fromboxtext("newobj @text x @patching_rect 1 2 3 4");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{"plixclass", "text", "patching_rect"}));
    EXPECT_EQ(entry(d, "plixclass"), "newobj");
    EXPECT_EQ(entry(d, "text"), "x");
    object_free(d);
}

TEST(BoxText, LongBoxTextIsKeptWhole)
{
    std::string euros;
    for (int i = 0; i < 3000; i++)
        euros += "\xe2\x82\xac";
    // The quotes and backslashes double to 10,000 characters once each one is escaped, and the
    // 3,000 euro signs take 9,000 bytes. Room reckoned from the plain length, or from characters
    // instead of bytes, would lose part of these texts.
    const std::string texts[] = {std::string(5000, 'a'), std::string(5000, '"'), std::string(5000, '\\'), euros};
    for (const std::string &t : texts) {
        t_dictionary *d = dictionary_fromboxtext(t.c_str());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(entry(d, "text"), t);
        object_free(d);
    }
    // The attribute form goes through the buffer and is cut there.
    std::string longform = "newobj @text " + std::string(5000, 'b');
    t_dictionary *d = dictionary_fromboxtext(longform.c_str());
    ASSERT_NE(d, nullptr);
    // The rewritten prefix "@plixclass newobj @text " takes 24 characters of the buffer and the
    // terminating zero takes one, so BOXTEXT_BUFSIZE - 25 characters of the value survive.
    EXPECT_EQ(entry(d, "text"), std::string(BOXTEXT_BUFSIZE - 1 - std::strlen("@plixclass newobj @text "), 'b'));
    object_free(d);
}

/* ---- Boxes from dictionaries: a patcher that answers "newobject" */

struct fakepatcher {
    // The object header has to stay the first member, because the same pointer is used both as a
    // fakepatcher and as an object.
    object ob;
    long calls;
    t_dictionary *received;   // a clone of what it was given
    // Borrowed from the test and handed out as the reply; fakepatcher_free leaves it alone.
    object *answer;
    // The method's return code, set apart from the answer so that a call can fail while still
    // supplying a box.
    long status;
};

// Filled by the first new_fakepatcher call and reused afterwards, so the class is registered once
// per run.
plixclass *s_patcher;

t_plixerr fakepatcher_newobject(fakepatcher *x, symbol *, long ac, atom *av, atom *rv)
{
    x->calls++;
    if (ac == 1 && atomisdictionary(av)) {
        // Dropping the earlier clone keeps at most one wrapper alive, and the instance count in
        // the test relies on that.
        if (x->received)
            object_free(x->received);
        // The caller releases its wrapper after the call, so the test needs a copy of its own to
        // look at later.
        x->received = dictionary_clone((t_dictionary *)av[0].a_w.w_obj);
    }
    // The answer is written even when the status reports failure. This lets the test see whether
    // the caller goes by the status or simply takes whatever object is in the return atom.
    atom_setobj(rv, x->answer);
    return x->status;
}

void fakepatcher_free(fakepatcher *x)
{
    if (x->received)
        object_free(x->received);
}

fakepatcher *new_fakepatcher()
{
    if (!s_patcher) {
        s_patcher = class_new("boxtext_test_patcher", nullptr, PLIX_METHOD(fakepatcher_free), sizeof(fakepatcher),
                              nullptr, 0);
        // A_GIMMEBACK passes the arguments as a count and an array, plus an atom for the reply,
        // which is the parameter list fakepatcher_newobject has.
        class_addmethod(s_patcher, PLIX_METHOD(fakepatcher_newobject), "newobject", A_GIMMEBACK, 0);
        class_register(gensym("nobox"), s_patcher);
    }
    auto *x = static_cast<fakepatcher *>(object_alloc(s_patcher));
    x->calls = 0;
    // This has to be null before the first message, since the handler frees any earlier clone it
    // finds here.
    x->received = nullptr;
    x->answer = nullptr;
    x->status = 0;
    return x;
}

TEST(BoxText, BoxesAreMadeFromWrappedBoxDictionaries)
{
    fakepatcher *p = new_fakepatcher();
    t_dictionary *box = dictionary_new();
    p->answer = (object *)box;
    // The count is taken after the answer box was made, so that box is already part of it and only
    // dictionaries made later show up as a difference.
    long before = dictionary_instancecount();

    EXPECT_EQ(newobject_fromboxtext(&p->ob, "metro 100"), (object *)box);
    ASSERT_NE(p->received, nullptr);
    object *inner = nullptr;
    // The patcher does not get the box dictionary itself but a wrapper holding it under the key
    // "box".
    ASSERT_EQ(dictionary_getdictionary(p->received, gensym("box"), &inner), 0);
    EXPECT_EQ(entry((t_dictionary *)inner, "plixclass"), "newobj");
    EXPECT_EQ(entry((t_dictionary *)inner, "text"), "metro 100");

    EXPECT_EQ(newobject_sprintf(&p->ob, "@plixclass %s @patching_rect %d %d %d %d", "toggle", 5, 6, 20, 20),
              (object *)box);
    // The inner dictionary has to be fetched again: the second call replaced p->received, and the
    // earlier pointer went with the old clone.
    ASSERT_EQ(dictionary_getdictionary(p->received, gensym("box"), &inner), 0);
    EXPECT_EQ(entry((t_dictionary *)inner, "plixclass"), "toggle");
    EXPECT_EQ(entry((t_dictionary *)inner, "patching_rect"), "5 6 20 20");
    EXPECT_EQ(p->calls, 2);
    // The wrappers and box dictionaries are gone; only the patcher's clone of the last wrapper and its box
    // are left.
    EXPECT_EQ(dictionary_instancecount(), before + 2);

    p->answer = nullptr;   // a patcher answering without a box
    EXPECT_EQ(newobject_fromboxtext(&p->ob, "metro 100"), nullptr);
    p->answer = (object *)box;
    p->status = -1;        // a failing call
    // The return atom holds a box here, yet the failing status must win and the result is null.
    // The dictionary passed in stays the caller's and is freed at the end of the test.
    EXPECT_EQ(newobject_fromdictionary(&p->ob, box), nullptr);

    t_dictionary *plain = dictionary_new();   // an object without "newobject"
    EXPECT_EQ(newobject_fromboxtext((object *)plain, "metro 100"), nullptr);
    EXPECT_EQ(newobject_fromdictionary(nullptr, box), nullptr);
    object_free(plain);
    // Frees the fake patcher's last clone along with it, but not the box, which therefore needs
    // its own call.
    object_free(p);
    object_free(box);
}

/* ---- Class defaults */

struct thing {
    object ob;
    // Slot for the object's extra data; class_obexoffset_set below is given its offset.
    struct _hashtab *extra;
    t_atom_long size;
    t_atom_long active;
    symbol *label;
    // Each colour is a pair, a count and room for four doubles. The array attributes are given
    // both offsets and report as many values as the count says.
    long bgcolor_count;
    double bgcolor[4];
    long bgfill_count;
    double bgfill[4];
    long color1_count;
    double bgfill_color1[4];
    long color2_count;
    double bgfill_color2[4];
    symbol *bgfill_type;
    t_atom_long bgfill_angle;
};

plixclass *thing_class()
{
    // The static lambda builds the class on first use and once per run. The tests share its
    // prototype, so a test that changed it would change the defaults the others see.
    static plixclass *c = [] {
        plixclass *k = class_new("boxtext_test_thing", nullptr, nullptr, sizeof(thing), nullptr, 0);
        class_obexoffset_set(k, offsetof(thing, extra));
        class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(thing, size)));
        class_addattr(k, attr_offset_new("active", gensym("long"), 0, nullptr, nullptr, offsetof(thing, active)));
        class_addattr(k, attr_offset_new("label", gensym("symbol"), 0, nullptr, nullptr, offsetof(thing, label)));
        class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(thing, bgcolor_count), offsetof(thing, bgcolor)));
        class_addattr(k, attr_offset_array_new("bgfill", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(thing, bgfill_count), offsetof(thing, bgfill)));
        class_addattr(k, attr_offset_array_new("bgfill_color1", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(thing, color1_count), offsetof(thing, bgfill_color1)));
        class_addattr(k, attr_offset_array_new("bgfill_color2", gensym("float64"), 4, 0, nullptr, nullptr,
                                               offsetof(thing, color2_count), offsetof(thing, bgfill_color2)));
        class_addattr(k, attr_offset_new("bgfill_type", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(thing, bgfill_type)));
        class_addattr(k, attr_offset_new("bgfill_angle", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(thing, bgfill_angle)));
        // The styles decide which foreign values fit: active takes an integer no higher than 1,
        // and the rgba attributes take four doubles no higher than 1.0.
        class_attr_addattr_parse(k, "active", "style", gensym("symbol"), 0, "onoff");
        class_attr_addattr_parse(k, "bgcolor", "style", gensym("symbol"), 0, "rgba");
        class_attr_addattr_parse(k, "bgfill", "style", gensym("symbol"), 0, "rgba");
        // This marks bgfill as a fill, so that applying it also brings bgfill_color1, bgfill_type
        // and the other parts. The attribute bgcolor has no such mark and serves as the
        // counterexample.
        class_attr_addattr_parse(k, "bgfill", "fill", gensym("long"), 0, "1");
        // The legacy defaults differ from the prototype values set further down (99 against 12,
        // "one two three" against "plain"), so a test can tell from the value which source was
        // used.
        class_attr_addattr_parse(k, "size", "legacydefault", gensym("long"), 0, "99");
        class_attr_addattr_parse(k, "label", "legacydefault", gensym("symbol"), 0, "one two three");
        class_register(gensym("nobox"), k);
        // This is the class's own prototype, not a copy: the entries added here are what
        // dictionary_copyunique_defaults later finds, and it is not freed here.
        t_dictionary *proto = dictionary_prototypefromclass(k);
        dictionary_appendlong(proto, gensym("size"), 12);
        dictionary_appendsym(proto, gensym("label"), gensym("plain"));
        atom rect[4];
        for (int i = 0; i < 4; i++)
            atom_setlong(rect + i, i * 10);
        dictionary_appendatoms(proto, gensym("rect"), 4, rect);
        // From the append on, the nested dictionary belongs to the prototype. It is there to show
        // that nested values are cloned and not shared.
        t_dictionary *sub = dictionary_new();
        dictionary_appendlong(sub, gensym("inner"), 1);
        dictionary_appenddictionary(proto, gensym("sub"), (object *)sub);
        // Stored as a string object, unlike the symbol under "label", so that both kinds of text
        // are covered.
        dictionary_appendstring(proto, gensym("note"), "a text");
        return k;
    }();
    return c;
}

/* A thing whose colours hold their four values, as a drawn object's do. */
thing *new_thing()
{
    auto *x = static_cast<thing *>(object_alloc(thing_class()));
    // Without the counts the colours would read back as empty lists, and the rows that expect four
    // zeros after a refused value would fail.
    x->bgcolor_count = x->bgfill_count = x->color1_count = x->color2_count = 4;
    return x;
}

long s_modern = 1;
long modernui(t_dictionary *) { return s_modern; }

struct LoadingPatcher {
    // The member initializer runs before the constructor body, so the copy holds the seams as they
    // were before the replacement.
    boxtext_patcherseams saved = g_boxtext_patcherseams;
    explicit LoadingPatcher(long modern)
    {
        s_modern = modern;
        g_boxtext_patcherseams.dictionary_modernui = modernui;
    }
    // Restoring in the destructor also covers a test that leaves its block early through a failed
    // ASSERT.
    ~LoadingPatcher() { g_boxtext_patcherseams = saved; }
};

TEST(BoxText, DefaultsFillOnlyMissingKeysWithClones)
{
    plixclass *c = thing_class();
    t_dictionary *proto = dictionary_prototypefromclass(c);
    t_dictionary *box = dictionary_fromtext("@plixclass thing @size 3");
    ASSERT_EQ(dictionary_copyunique_defaults(box, c), 0);
    // Keys already present keep their places, and the missing ones follow in the prototype's
    // order. The key size appears once, with the box's own 3 and not the default 12.
    EXPECT_EQ(keys_of(box), (std::vector<std::string>{"plixclass", "size", "label", "rect", "sub", "note"}));
    EXPECT_EQ(entry(box, "size"), "3");
    EXPECT_EQ(entry(box, "label"), "plain");
    EXPECT_EQ(entry(box, "rect"), "0 10 20 30");
    EXPECT_EQ(entry(box, "note"), "a text");
    object *mine = nullptr, *theirs = nullptr;
    ASSERT_EQ(dictionary_getdictionary(box, gensym("sub"), &mine), 0);
    ASSERT_EQ(dictionary_getdictionary(proto, gensym("sub"), &theirs), 0);
    // Different pointers prove a clone. With a shared object, editing or freeing one box would
    // reach the prototype and through it later boxes.
    EXPECT_NE(mine, theirs);
    ASSERT_EQ(dictionary_getatomarray(box, gensym("rect"), &mine), 0);
    ASSERT_EQ(dictionary_getatomarray(proto, gensym("rect"), &theirs), 0);
    EXPECT_NE(mine, theirs);
    // The prototype's text stays a text (it is not converted by being read).
    EXPECT_TRUE(dictionary_entryisstring(proto, gensym("note")));
    object_free(box);
    // Read after the box is gone: had the box shared the prototype's array, freeing the box would
    // have taken it along.
    EXPECT_EQ(entry(proto, "rect"), "0 10 20 30");
}

TEST(BoxText, LegacyDefaultsReplacePrototypeValuesOnlyForLegacyPatchers)
{
    plixclass *c = thing_class();
    {
        // The replaced seam answers 0, which stands for a legacy patcher. The block ends the
        // object's life, so the seam is back in place before the modern half saves it again.
        LoadingPatcher legacy(0);
        t_dictionary *box = dictionary_new();
        dictionary_copyunique_defaults(box, c);
        EXPECT_EQ(entry(box, "size"), "99");
        // The three words have to arrive as the value of a single symbol attribute, blanks
        // included.
        EXPECT_EQ(entry(box, "label"), "one two three");
        EXPECT_EQ(entry(box, "rect"), "0 10 20 30");   // no legacy default: the prototype's
        object_free(box);
    }
    {
        LoadingPatcher modern(1);
        t_dictionary *box = dictionary_new();
        dictionary_copyunique_defaults(box, c);
        EXPECT_EQ(entry(box, "size"), "12");
        EXPECT_EQ(entry(box, "label"), "plain");
        object_free(box);
    }
}

plixclass *s_override_patcher;
t_dictionary *s_override;
void *override_prototype(object *, plixclass *) { return s_override; }

TEST(BoxText, ThePatcherUnderConstructionMayOverrideThePrototype)
{
    if (!s_override_patcher) {
        s_override_patcher = class_new("boxtext_test_override", nullptr, nullptr, sizeof(fakepatcher), nullptr, 0);
        // A_CANT marks a method with plain C arguments that is not type-checked as a message,
        // which suits a function taking an object and a class and returning a pointer.
        class_addmethod(s_override_patcher, PLIX_METHOD(override_prototype), "getoverriddenprototype", A_CANT, 0);
        class_register(gensym("nobox"), s_override_patcher);
    }
    object *p = (object *)object_alloc(s_override_patcher);
    // The patcher under construction is found through the symbol "#P". The old binding is kept
    // because the symbol is global and shared with the other tests.
    object *saved = gensym("#P")->s_thing;
    gensym("#P")->s_thing = p;
    s_override = dictionary_fromtext("@size 7 @only here");
    t_dictionary *box = dictionary_new();
    dictionary_copyunique_defaults(box, thing_class());
    // The override takes the place of the class prototype and is not merged with it: label, rect,
    // sub and note do not arrive.
    EXPECT_EQ(keys_of(box), (std::vector<std::string>{"size", "only"}));
    EXPECT_EQ(entry(box, "size"), "7");
    object_free(box);
    // The override stays the property of the one who supplied it, so the test frees it after the
    // box it was used for.
    object_free(s_override);
    s_override = nullptr;   // answering null falls back to the class's prototype
    box = dictionary_new();
    dictionary_copyunique_defaults(box, thing_class());
    EXPECT_EQ(entry(box, "size"), "12");
    object_free(box);
    // The binding is put back before the patcher is freed, so "#P" at no time points to a freed
    // object.
    gensym("#P")->s_thing = saved;
    object_free(p);
}

TEST(BoxText, AnUnclonableDefaultIsLoggedAndStoredAsNull)
{
    plixclass *k = class_new("boxtext_test_noclone", nullptr, nullptr, sizeof(thing), nullptr, 0);
    class_register(gensym("nobox"), k);
    object *odd = (object *)object_alloc(k);
    t_dictionary *proto = dictionary_prototypefromclass(k);
    // The reference flag lets the prototype hold the object without owning it, and the test frees
    // the object itself.
    dictionary_appendobject_flags(proto, gensym("odd"), odd, DICTIONARY_FLAG_REF);
    t_dictionary *box = dictionary_new();
    PostCapture cap;
    dictionary_copyunique_defaults(box, k);
    EXPECT_NE(cap.text().find("dictionary_copyunique_defaults_cb: non-clonable entity for key odd; class is "
                              "boxtext_test_noclone"),
              std::string::npos);
    atom a;
    // The key must be present although its value could not be cloned: the entry is an object atom
    // holding null, so readers of box entries have to allow for that.
    ASSERT_EQ(dictionary_getatom(box, gensym("odd"), &a), 0);
    EXPECT_EQ(a.a_type, A_OBJ);
    EXPECT_EQ(a.a_w.w_obj, nullptr);
    object_free(box);
    object_free(odd);
}

TEST(BoxText, TheObjectModelCompletesPassedBoxDictionaries)
{
    // The object model's seam reaches the same call.
    t_dictionary *box = dictionary_fromtext("@size 5");
    // An ASSERT, since the next line calls through this pointer and must not run when it is null.
    ASSERT_NE(g_obex_seams.dictionary_copyunique_defaults, nullptr);
    g_obex_seams.dictionary_copyunique_defaults(box, thing_class());
    EXPECT_EQ(entry(box, "label"), "plain");
    object_free(box);
}

/* ---- Applying one copied attribute */

TEST(BoxText, ApplyingAnAttributeFindsTheEntryOrAFittingValue)
{
    // The entry with the attribute's own name comes first, and without one an entry whose value
    // fits is taken. In the label row the 3 is passed over and foo is used. The refused rows also
    // check that the attribute keeps its zero value.
    struct Case {
        const char *attr;
        const char *dict;
        t_plixerr result;
        const char *after;   // the attribute's value afterwards
    } cases[] = {
        {"bgcolor", "@bgcolor 0.5 0.5 0.5 1. @color 0.1 0.2 0.3 0.4", 0, "0.50 0.50 0.50 1.00"},
        {"bgcolor", "@color 0.1 0.2 0.3 1.", 0, "0.10 0.20 0.30 1.00"},
        {"bgcolor", "@color 0.1 0.2 2. 1.", -1, "0.00 0.00 0.00 0.00"},    // above 1.0 does not fit rgba
        {"bgcolor", "@color 1 0 0 1", -1, "0.00 0.00 0.00 0.00"},          // rgba wants a double first
        {"bgcolor", "@color 0.1 0.2 0.3", -1, "0.00 0.00 0.00 0.00"},      // three values for four
        {"active", "@x 1", 0, "1"},
        {"active", "@x 2", -1, "0"},                                     // onoff: not above 1
        {"active", "@x 0.5", -1, "0"},                                   // onoff: an integer
        {"size", "@w 7.", 0, "7"},                                       // integers and doubles interchange
        {"size", "@w foo", -1, "0"},
        {"label", "@w 3 @v foo", 0, "foo"},
        {"size", "", -1, "0"},
    };
    for (const Case &c : cases) {
        thing *x = new_thing();
        t_dictionary *d = dictionary_fromtext(c.dict);
        EXPECT_EQ(dictionary_applyattributes(d, &x->ob, gensym(c.attr)), c.result) << c.attr << " / " << c.dict;
        long ac = 0;
        atom *av = nullptr;
        std::string got;
        // With a zero count and a null pointer going in, the call allocates the atoms itself, and
        // the test has to release them.
        if (object_attr_getvalueof(x, gensym(c.attr), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                got += (i ? " " : "") + std::string(atom_string(av + i));
        sysmem_freeptr(av);
        EXPECT_EQ(got, c.after) << c.attr << " / " << c.dict;
        object_free(d);
        object_free(x);
    }
}

TEST(BoxText, AFillAttributeBringsAllItsPartsWhateverTheKeyOrder)
{
    // Every order of the keys: the hash order must not decide which parts of the fill arrive.
    const char *parts[] = {"@bgfill_color1 0.1 0.1 0.1 1.", "@bgfill_color2 0.2 0.2 0.2 1.", "@bgfill_type gradient",
                           "@bgfill_angle 45", "@bgfill 0.9 0.8 0.7 1."};
    for (int first = 0; first < 5; first++) {
        std::string text;
        for (int i = 0; i < 5; i++)
            text += std::string(parts[(first + i) % 5]) + " ";
        thing *x = new_thing();
        // One hash slot: the hash order is the order of storing, so every rotation puts the fill's own key at
        // another place among its parts.
        t_dictionary *parsed = dictionary_fromtext(text.c_str());
        t_dictionary *d = dictionary_new_hashsize(1);
        // Copies into the one-slot dictionary in the order of the text. The source is freed right
        // after, so d has to stand on its own from here.
        dictionary_copyunique(d, parsed);
        object_free(parsed);
        EXPECT_EQ(dictionary_applyattributes(d, &x->ob, gensym("bgfill")), 0) << text;
        EXPECT_DOUBLE_EQ(x->bgfill[0], 0.9);
        EXPECT_DOUBLE_EQ(x->bgfill_color1[0], 0.1);
        EXPECT_DOUBLE_EQ(x->bgfill_color2[0], 0.2);
        // Symbols are unique per name, so comparing the pointers compares the texts.
        EXPECT_EQ(x->bgfill_type, gensym("gradient"));
        EXPECT_EQ(x->bgfill_angle, 45);
        object_free(d);
        object_free(x);
    }
    // Parts of a fill are applied only for a fill attribute.
    thing *x = new_thing();
    // The key bgcolor_x begins with the attribute's name as a part of a fill would. Since bgcolor
    // is not a fill, the extra key must neither be applied nor turn the result into an error.
    t_dictionary *d = dictionary_fromtext("@bgcolor_x 3 @bgcolor 0.5 0.5 0.5 1.");
    EXPECT_EQ(dictionary_applyattributes(d, &x->ob, gensym("bgcolor")), 0);
    object_free(d);
    object_free(x);
}

/* ---- Placeholders */

TEST(BoxText, PlaceholdersAreReplacedAndTheOldValuesHandedBack)
{
    // The number in a placeholder is the index into this array: "#0" gives 0 and "#1" gives 5.
    // With two arguments "#3" has no value, so the keep flag decides between leaving it and
    // putting 0. In "#0x" the number ends at the x, which gives "0x".
    atom args[2];
    atom_setlong(args, 0);
    atom_setlong(args + 1, 5);
    struct Case {
        const char *dict;
        long keep;
        long changed;
        const char *after;
        const char *old;
    } cases[] = {
        {"@v #1", 0, 1, "5", "#1"},
        {"@v abc", 0, 0, "abc", nullptr},
        {"@v foo #1 #0x 7", 0, 1, "foo 5 0x 7", "foo #1 #0x 7"},
        {"@v #3", 1, 0, "#3", nullptr},            // kept as it was: no change
        {"@v #3", 0, 1, "0", "#3"},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_fromtext(c.dict);
        // Both outputs start with values the call would not produce, so the rows without a change
        // prove that it writes 0 and null instead of leaving them alone.
        long oc = -1;
        atom *ov = (atom *)1;
        EXPECT_EQ(dictionary_replaceargs(d, gensym("v"), 2, args, '#', c.keep, &oc, &ov) != 0, c.changed != 0)
            << c.dict;
        EXPECT_EQ(entry(d, "v"), c.after) << c.dict;
        if (c.old) {
            std::string old;
            for (long i = 0; i < oc; i++)
                old += (i ? " " : "") + std::string(atom_string(ov + i));
            EXPECT_EQ(old, c.old) << c.dict;
            // Picks an atom that held a placeholder, the second in the four-atom list and
            // otherwise the first. It must be the symbol as it was before, not the number that
            // replaced it.
            EXPECT_EQ(ov[oc > 1 ? 1 : 0].a_type, A_SYM);
        } else {
            EXPECT_EQ(oc, 0);
            EXPECT_EQ(ov, nullptr);
        }
        sysmem_freeptr(ov);
        object_free(d);
    }
}

TEST(BoxText, PlaceholdersInTextsAndMissingKeys)
{
    atom args[2];
    atom_setlong(args, 0);
    atom_setsym(args + 1, gensym("five"));
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("s"), "#1");
    atom mixed[2];
    atom_setobj(mixed, string_new("plain"));
    atom_setobj(mixed + 1, string_new("#1-x"));
    dictionary_appendatoms(d, gensym("m"), 2, mixed);

    long oc = 0;
    atom *ov = nullptr;
    // A missing key counts as no change: the result is 0 and no array is handed back.
    EXPECT_EQ(dictionary_replaceargs(d, gensym("missing"), 2, args, '#', 0, &oc, &ov), 0);
    EXPECT_EQ(ov, nullptr);

    ASSERT_NE(dictionary_replaceargs(d, gensym("s"), 2, args, '#', 0, &oc, &ov), 0);
    EXPECT_EQ(entry(d, "s"), "five");
    ASSERT_EQ(oc, 1);
    EXPECT_EQ(ov[0].a_type, A_SYM);
    EXPECT_EQ(ov[0].a_w.w_sym, gensym("#1"));
    sysmem_freeptr(ov);

    ASSERT_NE(dictionary_replaceargs(d, gensym("m"), 2, args, '#', 0, &oc, &ov), 0);
    // The digit ends at the hyphen, so "#1-x" becomes "five" followed by "-x", while "plain" has
    // nothing to replace.
    EXPECT_EQ(entry(d, "m"), "plain five-x");
    ASSERT_EQ(oc, 2);
    // The copy's texts are symbols; the dictionary keeps its untouched string.
    EXPECT_EQ(ov[0].a_type, A_SYM);
    EXPECT_EQ(ov[0].a_w.w_sym, gensym("plain"));
    EXPECT_EQ(ov[1].a_w.w_sym, gensym("#1-x"));
    long ac = 0;
    atom *av = nullptr;
    dictionary_getatoms_ext(d, gensym("m"), 0, &ac, &av);
    EXPECT_TRUE(atomisstring(av));
    sysmem_freeptr(ov);
    object_free(d);
}

/* ---- Dump */

TEST(BoxText, DumpWritesOneLinePerEntryAndNestedValuesWhenAsked)
{
    t_dictionary *d = dictionary_fromtext("@a 1 @b two @c 1 2");
    t_dictionary *sub = dictionary_fromtext("@f 2");
    dictionary_appenddictionary(d, gensym("e"), (object *)sub);
    atom inlist[2];
    // A list that mixes a number with a nested dictionary makes the nested dump go through an
    // array into a dictionary. Everything nested belongs to d, which is why d alone is freed.
    atom_setlong(inlist, 4);
    atom_setobj(inlist + 1, dictionary_fromtext("@g 3"));
    dictionary_appendatoms(d, gensym("h"), 2, inlist);
    dictionary_appendstring(d, gensym("s"), "some text");

    const std::string flat = "key: a, type 1, value 1\n"
                             "key: b, type 3, value two\n"
                             "key: c, type 4, value atomarray\n"
                             "key: e, type 4, value dictionary\n"
                             "key: h, type 4, value atomarray\n"
                             "key: s, type 4, value some text\n";
    {
        PostCapture cap;
        // The second argument asks for nested values and the third for the system log. With both
        // at 0, a list or nested dictionary shows just its class name, while a string object shows
        // its text.
        EXPECT_EQ(dictionary_dump(d, 0, 0), 0);
        EXPECT_EQ(cap.text(), flat);
    }
    {
        PostCapture cap;
        dictionary_dump(d, 1, 0);
        EXPECT_EQ(cap.text(), "key: a, type 1, value 1\n"
                              "key: b, type 3, value two\n"
                              "key: c, type 4, value atomarray\n"
                              "-> atomarray (2 items)\n"
                              "0: 1\n"
                              "1: 2\n"
                              "key: e, type 4, value dictionary\n"
                              "--begin--\n"
                              "key: f, type 1, value 2\n"
                              "--end--\n"
                              "key: h, type 4, value atomarray\n"
                              "-> atomarray (2 items)\n"
                              "0: 4\n"
                              "1: dictionary\n"
                              "--begin--\n"
                              "key: g, type 1, value 3\n"
                              "--end--\n"
                              "key: s, type 4, value some text\n");
    }
    {
        PostCapture cap;
        dictionary_dump(d, 0, 1);   // the system log: the same lines, on standard error here
        EXPECT_EQ(cap.text(), flat);
    }
    object_free(d);

    std::string huge(3000, 'z');
    d = dictionary_new();
    dictionary_appendsym(d, gensym("k"), gensym(huge.c_str()));
    PostCapture cap;
    dictionary_dump(d, 0, 0);
    std::string line = cap.text();
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test.
    EXPECT_EQ(line.rfind("key: k, type 3, value zzzz", 0), 0u);   // cut, not lost
    // The line carries extra text before the value, so being shorter than the 3,000 characters
    // proves that the value itself was cut.
    EXPECT_LT(line.size(), huge.size());
    object_free(d);
}

} // namespace
