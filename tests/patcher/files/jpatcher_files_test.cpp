// The patcher dictionary written and read: the conditions of the keys, the fixed rules of reading, pasting
// (ids, cords, namespaces, the oldest version), the legacy text paste and the small loading companions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "files_helper.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

namespace jpatcher_files_test {

namespace {

// Parses the text into a dictionary that belongs to the caller, who ends with object_free. A parse
// failure is recorded without stopping the test, and the null result is still returned.
t_dictionary *json(const std::string &text)
{
    t_dictionary *d = dictionary_fromjson(text.c_str());
    EXPECT_NE(d, nullptr) << text;
    return d;
}

// A null dictionary counts as one with no keys, so the result of a failed look-up can be passed
// straight in.
bool has(t_dictionary *d, const char *key)
{
    return d && dictionary_hasentry(d, sym(key));
}

// The result starts as def and the status of the look-up is ignored, so a missing key shows as
// -999. That keeps "not written" apart from a written 0, which several tests depend on.
t_atom_long getlong(t_dictionary *d, const char *key, t_atom_long def = -999)
{
    t_atom_long v = def;
    dictionary_getlong(d, sym(key), &v);
    return v;
}

/* The patcher dictionary p writes (freed with the holder the caller gets). */
struct Saved {
    // top must stay declared before pd: members are initialised in declaration order, and pd is
    // found by looking into top. Only top is owned; pd points inside it and dies with it, as do
    // all pointers taken from pd.
    t_dictionary *top;
    t_dictionary *pd;
    explicit Saved(t_jpatcher *p) : top(files_savedict(p)), pd(files_patcherdict(top)) {}
    ~Saved() { object_free(top); }
    // Both copies would free the same top, so copying is ruled out.
    Saved(const Saved &) = delete;
    Saved &operator=(const Saved &) = delete;
};

/* The box entries of "boxes", each as its inner "box" dictionary. */
std::vector<t_dictionary *> saved_entries(t_dictionary *pd, const char *list, const char *key)
{
    // Entries that hold no dictionary under key are left out, so the size of the result counts
    // well-formed entries and not list items. The pointers are borrowed from pd and must not be
    // freed or outlive it. A missing list gives an empty vector.
    std::vector<t_dictionary *> out;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(pd, sym(list), &ac, &av) != 0)
        return out;
    for (long i = 0; i < ac; i++) {
        object *inner = nullptr;
        if (dictionary_getdictionary((t_dictionary *)atom_getobj(av + i), sym(key), &inner) == 0)
            out.push_back((t_dictionary *)inner);
    }
    return out;
}

// The id and text go into the JSON unescaped, so a quote or backslash in either would break the
// file. The box is 60 by 22 wherever it is placed; most tests leave all boxes on the same spot
// because position does not matter to them.
std::string file_box(const char *id, const char *text, int x = 10, int y = 10)
{
    return std::string("{\"box\":{\"plixclass\":\"newobj\",\"id\":\"") + id + "\",\"text\":\"" + text +
           "\",\"patching_rect\":[" + std::to_string(x) + "," + std::to_string(y) + ",60,22]}}";
}

// cord("obj-1", 0, "obj-2", 1) gives
// {"patchline":{"source":["obj-1",0],"destination":["obj-2",1]}}: outlet with the source, inlet
// with the destination.
std::string cord(const char *from, int outlet, const char *to, int inlet)
{
    return std::string("{\"patchline\":{\"source\":[\"") + from + "\"," + std::to_string(outlet) +
           "],\"destination\":[\"" + to + "\"," + std::to_string(inlet) + "]}}";
}

/* A patcher file's text with these boxes and cords and extra keys. */
std::string patcherfile(const std::vector<std::string> &boxes, const std::vector<std::string> &cords = {},
                        const std::string &extra = "")
{
    // extra is a run of "key":value pairs without a trailing comma. The comma is added here, and
    // only when extra holds something, since a leading comma would not be valid JSON. "boxes" and
    // "lines" are written even when empty.
    std::string s = "{\"patcher\":{" + extra + (extra.empty() ? "" : ",") + "\"boxes\":[";
    for (size_t i = 0; i < boxes.size(); i++)
        s += (i ? "," : "") + boxes[i];
    s += "],\"lines\":[";
    for (size_t i = 0; i < cords.size(); i++)
        s += (i ? "," : "") + cords[i];
    return s + "]}}";
}

// A cord described by the ids of its boxes rather than by pointers, so cords can be compared with
// literals and across a paste that renames boxes.
struct CordEnds {
    std::string from;
    long outlet;
    std::string to;
    long inlet;
    bool operator==(const CordEnds &o) const
    {
        return from == o.from && outlet == o.outlet && to == o.to && inlet == o.inlet;
    }
};

// The cords come in the order of the patcher's own list, which the paste tests compare element by
// element. A patcher without a list of cords gives an empty vector.
std::vector<CordEnds> cords_of(t_jpatcher *p)
{
    std::vector<CordEnds> v;
    for (long i = 0; p->p_lines && i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        v.push_back({id_of(l->l_box1), (long)l->l_outletnum, id_of(l->l_box2), (long)l->l_inletnum});
    }
    return v;
}

/* A view stand-in: the root view of its patcher, visible or not. */
struct TestView {
    // This must stay the first member: testview hands out its address, and
    // OnlyAnOpenSubpatcherWritesVisible casts that pointer back to TestView to change visible.
    object ob;
    t_atom_long visible;
};
// Null until the first call of testview, then kept for the rest of the process, so the class is
// made and registered once however many views the tests ask for.
plixclass *s_viewclass;

void *testview_new(symbol *, long, atom *)
{
    return object_alloc(s_viewclass);
}
void *testview_rootpatcherview(TestView *v)
{
    return v;
}
object *testview(long visible)
{
    // The class has to be complete and registered before the object_new_typed below, which finds
    // it by name in the "nobox" namespace.
    if (!s_viewclass) {
        s_viewclass = class_new("filestestview", PLIX_METHOD(testview_new), nullptr, (long)sizeof(TestView),
                                nullptr, A_GIMME, 0);
        class_addmethod(s_viewclass, PLIX_METHOD(testview_rootpatcherview), "rootpatcherview", A_CANT, 0);
        // The attribute is tied to the field by its byte offset and has no getter or setter of its
        // own, so a test that assigns visible directly changes what an attribute read sees.
        class_addattr(s_viewclass, attr_offset_new("visible", csym_long, 0, nullptr, nullptr,
                                                   (long)offsetof(TestView, visible)));
        class_register(csym_nobox, s_viewclass);
    }
    auto *v = (TestView *)object_new_typed(csym_nobox, sym("filestestview"), 0, nullptr);
    v->visible = visible;
    return &v->ob;
}

/* ---------------------------------------------------------------- writing */

TEST(PatcherFileWrite, AnEmptyPatcherWritesEmptyBoxesAndLines)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    Saved s(p);
    ASSERT_NE(s.pd, nullptr);
    // Starting at -1 makes the 0 expected below proof that the call wrote the count.
    long n = -1;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(s.pd, sym("boxes"), &n, &av), 0);
    EXPECT_EQ(n, 0);
    // An empty list must still be written as a list: a dropped key or a value of another kind
    // fails here before the count is looked at.
    ASSERT_TRUE(dictionary_entryisatomarray(s.pd, sym("lines")));
    ASSERT_EQ(dictionary_getatoms(s.pd, sym("lines"), &n, &av), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(jpatcher_appendtodictionary(p, nullptr), -1);
    object_free(p);
}

TEST(PatcherFileWrite, OpenRectDecidesBetweenRectAndOpenRect)
{
    // Position counts as held when either coordinate is non-zero, as {30, 0, 300, 200} shows, and
    // "rect" is dropped only when openrect holds a position and a size. With {30, 40, 0, 0} both
    // keys are written, because the size is found in "rect" alone.
    struct {
        t_rect openrect;
        bool rect, open;
    } cases[] = {
        {{0, 0, 0, 0}, true, false},
        {{30, 40, 300, 200}, false, true},
        {{30, 40, 0, 0}, true, true},    // only a position
        {{0, 0, 300, 200}, true, true},  // only a size
        {{30, 0, 300, 200}, false, true},
    };
    for (const auto &c : cases) {
        t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
        ASSERT_NE(p, nullptr);
        // Set on the loaded patcher rather than through the file, so the table exercises writing
        // without depending on how "openrect" is read.
        p->p_openrect = c.openrect;
        Saved s(p);
        EXPECT_EQ(has(s.pd, "rect"), c.rect) << c.openrect.x << " " << c.openrect.width;
        EXPECT_EQ(has(s.pd, "openrect"), c.open) << c.openrect.x << " " << c.openrect.width;
        object_free(p);
    }
}

TEST(PatcherFileWrite, ConditionalKeysAreWrittenOnlyWhenTheirConditionHolds)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    {
        // The inner scope frees this first dictionary before the fields are changed. It shows the
        // starting state: conditional keys absent, and the grid switches written as 1, which
        // stands for off.
        Saved s(p);
        for (const char *k : {"showrootpatcherontab", "helpsidebarclosed", "workspacedisabled", "isolateaudio",
                              "globalpatchername", "defaultfocusbox", "title", "visible", "snippetinfo",
                              "toolbaradditions", "toolbarexclusions"})
            EXPECT_FALSE(has(s.pd, k)) << k;
        EXPECT_EQ(getlong(s.pd, "gridonopen"), 1);
        EXPECT_EQ(getlong(s.pd, "gridsnaponopen"), 1);
    }
    // This key works the other way round from most: it is absent while the patcher has its
    // starting value and appears once the field is 0. The grid fields are shifted by one in the
    // file, so a field of 1 is written as 2.
    p->p_showrootpatcherontab = 0;
    p->p_gridonopen = 1;
    p->p_gridsnaponopen = 1;
    p->p_isolateaudio = 1;
    p->p_title = sym("A title");
    Saved s(p);
    EXPECT_EQ(getlong(s.pd, "showrootpatcherontab"), 0);
    EXPECT_EQ(getlong(s.pd, "gridonopen"), 2);
    EXPECT_EQ(getlong(s.pd, "gridsnaponopen"), 2);
    EXPECT_EQ(getlong(s.pd, "isolateaudio"), 1);
    symbol *title = nullptr;
    dictionary_getsym(s.pd, sym("title"), &title);
    EXPECT_EQ(title, sym("A title"));
    object_free(p);
}

TEST(PatcherFileWrite, OnlyAnOpenSubpatcherWritesVisible)
{
    t_jpatcher *p = files_loadtext(patcherfile({file_box("obj-1", "p sub")}));
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 1u);
    t_jpatcher *sub = files_subpatcher(boxes[0]);
    ASSERT_NE(sub, nullptr);
    object *view = testview(1);
    jpatcher_linkview(sub, view);
    // The top patcher gets a visible view as well, so the missing key below comes from its being
    // the top one and not from its having no view.
    object *topview = testview(1);
    jpatcher_linkview(p, topview);
    // Gives the subpatcher's dictionary inside the saved one, or null unless exactly one box was
    // written. The result belongs to s and must be used before s goes out of scope.
    auto subdict = [&](Saved &s) {
        std::vector<t_dictionary *> e = saved_entries(s.pd, "boxes", "box");
        object *inner = nullptr;
        if (e.size() == 1)
            dictionary_getdictionary(e[0], sym("patcher"), &inner);
        return (t_dictionary *)inner;
    };
    {
        Saved s(p);
        EXPECT_FALSE(has(s.pd, "visible")) << "a top-level patcher never writes it";
        t_dictionary *sd = subdict(s);
        ASSERT_NE(sd, nullptr);
        EXPECT_EQ(getlong(sd, "visible"), 1);
    }
    {
        // The same patcher with the same visible view leaves the key out when the save starts at
        // it: what counts is where the save began, not only whether the patcher sits inside
        // another.
        Saved s(sub);
        EXPECT_FALSE(has(s.pd, "visible")) << "not the patcher the save began at";
    }
    ((TestView *)view)->visible = 0;
    {
        Saved s(p);
        EXPECT_FALSE(has(subdict(s), "visible"));
    }
    // Unlinking comes before the frees, so neither patcher is still linked to a view that has
    // gone.
    jpatcher_unlinkview(sub, view);
    jpatcher_unlinkview(p, topview);
    object_free(view);
    object_free(topview);
    object_free(p);
}

TEST(PatcherFileWrite, ChosenBoxesAndCordsAreWrittenAlone)
{
    t_jpatcher *p = files_loadtext(patcherfile({file_box("obj-1", "a"), file_box("obj-2", "b"), file_box("obj-3", "c")},
                                               {cord("obj-1", 0, "obj-2", 0), cord("obj-2", 0, "obj-3", 0)}));
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 3u);
    // A box may be named by its object or by its id, and one list may mix the two. files_boxes
    // runs from back to front, so boxes[0] is obj-3 and boxes[1] is obj-2; they are named here as
    // obj-3, obj-2 and come out as obj-2, obj-3.
    atom chosen[2];
    atom_setobj(chosen, boxes[0]);
    atom_setsym(chosen + 1, sym("obj-2"));
    t_dictionary *d = dictionary_new();
    jpatcher_appendboxestodictionary(p, d, 2, chosen);
    std::vector<std::string> written;
    for (t_dictionary *b : saved_entries(d, "boxes", "box")) {
        symbol *id = nullptr;
        dictionary_getsym(b, sym("id"), &id);
        written.push_back(id ? id->s_name : "");
    }
    // Front-most first, whatever order they were named in.
    EXPECT_EQ(written, (std::vector<std::string>{id_of(boxes[1]), id_of(boxes[0])}));
    // Cords are chosen by object. Of the two in the patcher one is named, so a result of 2 would
    // mean the choice was ignored. The call adds to the dictionary that already holds the boxes.
    atom line;
    atom_setobj(&line, linklist_getindex(p->p_lines, 0));
    jpatcher_appendlinestodictionary(p, d, 1, &line);
    EXPECT_EQ(saved_entries(d, "lines", "patchline").size(), 1u);
    object_free(d);
    object_free(p);
}

/* ---------------------------------------------------------------- reading */

TEST(PatcherFileRead, GridSwitchesAreOnExactlyWhenTwo)
{
    // The test is for equality with the number 2, not for truth: 1 and 3 are off although
    // non-zero, and the string "2" is off because of its kind.
    struct {
        const char *value;
        char on;
    } cases[] = {{"2", 1}, {"1", 0}, {"0", 0}, {"3", 0}, {"\"2\"", 0}};
    for (const auto &c : cases) {
        std::string extra = std::string("\"gridonopen\":") + c.value + ",\"gridsnaponopen\":" + c.value;
        t_jpatcher *p = files_loadtext(patcherfile({}, {}, extra));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->p_gridonopen, c.on) << c.value;
        EXPECT_EQ(p->p_gridsnaponopen, c.on) << c.value;
        object_free(p);
    }
}

TEST(PatcherFileRead, OldestFilesHaveTheirFontSizeConverted)
{
    // The expected sizes divide by this ratio, so it is measured with the same font and size as
    // the cases and must be above 0. With a ratio of 1.125, for example, size 9 would become 9 *
    // 1.333333333333 / 1.125, about 10.67.
    const double ratio = textmeasure_heighttocharheightratio("Arial", 9);
    ASSERT_GT(ratio, 0);
    // A missing "fileversion" is treated like 0 and converts the size; version 1 keeps 9 as it
    // stands. The last case shows that a size of the wrong kind falls back to 12, with no
    // conversion.
    struct {
        const char *extra;
        double size;
    } cases[] = {
        {"\"default_fontname\":\"Arial\",\"default_fontsize\":9", 9 * 1.333333333333 / ratio},
        {"\"fileversion\":0,\"default_fontname\":\"Arial\",\"default_fontsize\":9", 9 * 1.333333333333 / ratio},
        {"\"fileversion\":1,\"default_fontname\":\"Arial\",\"default_fontsize\":9", 9},
        {"\"fileversion\":1,\"default_fontsize\":\"big\"", 12},
    };
    for (const auto &c : cases) {
        t_jpatcher *p = files_loadtext(patcherfile({}, {}, c.extra));
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->p_fontsize, c.size, 1e-9) << c.extra;
        EXPECT_EQ(p->p_fileversion, 1) << "after loading the patcher is of the current generation";
        object_free(p);
    }
}

TEST(PatcherFileRead, ValuesOfTheWrongKindOrRangeKeepTheDefaults)
{
    // Two rules are at work. A number outside its range is kept but clipped: 99999 becomes 10000
    // and -4 becomes 0. A value of the wrong kind or length is dropped whole, so the "x" in
    // "openrect" also discards the valid 1, 2 and 4 around it.
    t_jpatcher *p = files_loadtext(patcherfile(
        {}, {},
        "\"bglocked\":\"yes\",\"gridsize\":[1,2,3],\"boxanimatetime\":99999,\"statusbarvisible\":-4,"
        "\"title\":[1,2],\"default_fontname\":7,\"rect\":[1,2],\"openrect\":[1,2,\"x\",4],\"devicewidth\":{}"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_bglocked, 0);
    EXPECT_EQ(p->p_gridsize.width, 15);
    EXPECT_EQ(p->p_boxanimatetime, 10000) << "clipped to its range";
    EXPECT_EQ(p->p_statusbarvisible, 0) << "clipped to its range";
    EXPECT_EQ(p->p_title, sym(""));
    EXPECT_NE(p->p_fontname, nullptr);
    EXPECT_EQ(p->p_defrect.width, 640);
    EXPECT_EQ(p->p_openrect.x, 0);
    EXPECT_EQ(p->p_devicewidth, 0);
    object_free(p);
}

TEST(PatcherFileRead, OpenRectGivesTheStartingRectangleWhatItHolds)
{
    // Position and size are taken over separately, and each needs both of its numbers to be
    // non-zero. From "rect" [10,20,500,400], an "openrect" of [30,40,0,0] moves the start to 30,
    // 40 and keeps 500 by 400. In the third case the 40 and the 300 are both ignored, as each is
    // paired with a 0.
    struct {
        const char *openrect;
        t_rect defrect;
    } cases[] = {
        {"[30,40,300,200]", {30, 40, 300, 200}},
        {"[30,40,0,0]", {30, 40, 500, 400}},
        {"[0,40,300,0]", {10, 20, 500, 400}},   // neither both position nor both size
        {"[0,0,300,200]", {10, 20, 300, 200}},
    };
    for (const auto &c : cases) {
        std::string extra = std::string("\"rect\":[10,20,500,400],\"openrect\":") + c.openrect;
        t_jpatcher *p = files_loadtext(patcherfile({}, {}, extra));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->p_defrect.x, c.defrect.x) << c.openrect;
        EXPECT_EQ(p->p_defrect.y, c.defrect.y) << c.openrect;
        EXPECT_EQ(p->p_defrect.width, c.defrect.width) << c.openrect;
        EXPECT_EQ(p->p_defrect.height, c.defrect.height) << c.openrect;
        object_free(p);
    }
}

TEST(PatcherFileRead, BoxOrderFrontToBackSurvivesSaveAndLoad)
{
    t_jpatcher *p = files_loadtext(patcherfile({file_box("obj-1", "first"), file_box("obj-2", "second"),
                                                file_box("obj-3", "third"), file_box("obj-4", "fourth")}));
    ASSERT_NE(p, nullptr);
    // The first box of the file is the front-most one: it ends at the tail of the drawing order.
    EXPECT_EQ(files_ids(p), (std::vector<std::string>{"obj-4", "obj-3", "obj-2", "obj-1"}));
    // Moving obj-3 breaks the plain descending order, giving obj-4, obj-2, obj-1, obj-3, so a
    // reload that merely sorted by id or kept the order of the first file would be caught.
    atom a;
    atom_setsym(&a, sym("obj-3"));
    jpatcher_bringtofront(p, sym("bringtofront"), 1, &a);
    std::vector<std::string> before = files_ids(p);
    ASSERT_EQ(before.back(), "obj-3");
    // The save writes front to back and the load puts each new box behind the ones before it, so
    // the two reversals cancel out. Changing the direction of one without the other would flip the
    // drawing order on every round trip.
    std::string text = files_savetext(p);
    object_free(p);
    p = files_loadtext(text);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(files_ids(p), before);
    object_free(p);
}

TEST(PatcherFileRead, ToolbarListsAndNameAreRead)
{
    // The number among the additions is passed over without ending the list: "b", which stands
    // after it, is still read, hence two names from three items.
    t_jpatcher *p = files_loadtext(
        patcherfile({}, {}, "\"name\":\"named\",\"toolbaradditions\":[\"a\",1,\"b\"],\"toolbarexclusions\":[\"c\"]"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->p_name, sym("named"));
    ASSERT_NE(p->p_toolbarinclusions, nullptr);
    EXPECT_EQ(linklist_getsize(p->p_toolbarinclusions), 2) << "only symbols";
    ASSERT_NE(p->p_toolbarexclusions, nullptr);
    EXPECT_EQ(linklist_getsize(p->p_toolbarexclusions), 1);
    object_free(p);
}

TEST(PatcherFileKeys, EveryFieldOfTheKeyTableKeepsItsOwnValue)
{
    // Each key gets a value no other key gets; reading them all and writing each back must give every key its
    // own value, so no two entries share or overlap a field (except the two names of the starting rectangle).
    long n = 0;
    const jpatcher_filekey *keys = jpatcher_filekey_all(&n);
    ASSERT_GT(n, 0);
    t_dictionary *in = dictionary_new();
    for (long i = 0; i < n; i++) {
        const jpatcher_filekey &k = keys[i];
        if (std::string(k.name) == "defrect")
            continue;   // the same field as "rect"
        const double v = (double)(i + 1);
        atom av[4];
        switch (k.kind) {
        case FILEKEY_CHAR:
        case FILEKEY_INT32:
            // With a range, the value lies between min + 1 and max, so it is not clipped on
            // reading and differs from min. For min 0, max 10000 and i = 6 it is 7; for a 0 to 1
            // switch it is 1. Without a range it is simply i + 1.
            dictionary_appendlong(in, sym(k.name), k.min < k.max ? k.min + (i % (k.max - k.min)) + 1 : i + 1);
            break;
        case FILEKEY_DOUBLE:
            dictionary_appendfloat(in, sym(k.name), v + 0.5);
            break;
        case FILEKEY_SYM:
            dictionary_appendsym(in, sym(k.name), sym((std::string("value of ") + k.name).c_str()));
            break;
        case FILEKEY_SIZE:
            // The second number is offset by a quarter so that swapping width and height shows up:
            // for i = 4 the pair is 5, 5.25.
            atom_setfloat(av, v);
            atom_setfloat(av + 1, v + 0.25);
            dictionary_appendatoms(in, sym(k.name), 2, av);
            break;
        case FILEKEY_RECT:
        // Four consecutive hundredths, so that a swapped or shifted component is seen: i = 4 gives
        // 0.05, 0.06, 0.07, 0.08.
        case FILEKEY_RGBA:
            for (int j = 0; j < 4; j++)
                atom_setfloat(av + j, (v + j) / 100.);
            dictionary_appendatoms(in, sym(k.name), 4, av);
            break;
        }
    }
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    // All keys are read before any is written. If two entries shared a field, the later read would
    // overwrite the earlier value and the write-back would differ; reading and writing key by key
    // in one loop would hide that.
    for (long i = 0; i < n; i++) {
        if (dictionary_hasentry(in, sym(keys[i].name))) {
            EXPECT_TRUE(jpatcher_filekey_read(p, in, keys[i].name)) << keys[i].name;
        }
    }
    t_dictionary *out = dictionary_new();
    for (long i = 0; i < n; i++)
        if (dictionary_hasentry(in, sym(keys[i].name)))
            jpatcher_filekey_write(p, out, keys[i].name);
    t_handle a = nullptr, b = nullptr;
    // Comparing the JSON text checks values, kinds and key order in one go. The order matches
    // because both dictionaries are filled by walking the table from its start. Both handles
    // belong to the test and are freed below.
    ASSERT_EQ(jsonblob_write((object *)in, &a), 0);
    ASSERT_EQ(jsonblob_write((object *)out, &b), 0);
    EXPECT_STREQ(*b, *a);
    sysmem_freehandle(a);
    sysmem_freehandle(b);
    object_free(out);
    object_free(in);
    object_free(p);
}

/* ---------------------------------------------------------------- pasting */

TEST(PatcherPaste, KeptIdsAndTheNextIdSkipsTakenOnes)
{
    t_jpatcher *p =
        files_loadtext(patcherfile({file_box("obj-1", "a"), file_box("obj-2", "b"), file_box("obj-5", "c")}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(files_ids(p), (std::vector<std::string>{"obj-5", "obj-2", "obj-1"}));
    // With 1, 2 and 5 taken, the search fills the gaps at 3 and 4 and then steps over 5 to 6. No
    // box is made between the calls, so an id that was handed out must count as used even before a
    // box carries it.
    std::vector<std::string> fresh;
    for (int i = 0; i < 3; i++)
        fresh.push_back(jpatcher_newobjid(p)->s_name);
    EXPECT_EQ(fresh, (std::vector<std::string>{"obj-3", "obj-4", "obj-6"}));
    object_free(p);
}

TEST(PatcherPaste, PastingTwiceGivesFreshIdsAndCordsJoinTheSecondCopy)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    t_dictionary *d =
        json(patcherfile({file_box("obj-1", "src"), file_box("obj-2", "dst")}, {cord("obj-1", 0, "obj-2", 1)}));
    // The dictionary remains the caller's after a paste and can be pasted again. The first paste
    // finds no clash and keeps obj-1 and obj-2; the second finds both taken, and its cord must
    // follow the boxes to their new ids.
    ASSERT_EQ(jpatcher_pastefromdictionary(p, d), 0);
    ASSERT_EQ(jpatcher_pastefromdictionary(p, d), 0);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 4u);
    std::vector<std::string> all = files_ids(p);
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size(); j++)
            EXPECT_NE(all[i], all[j]);
    std::vector<CordEnds> cords = cords_of(p);
    // From back to front the list is now the second dst, the second src, obj-2, obj-1.
    ASSERT_EQ(cords.size(), 2u);
    // The second copy's boxes are the two made last: each new box enters at the back, so they lead the list.
    std::string src2 = id_of(boxes[1]), dst2 = id_of(boxes[0]);
    EXPECT_EQ(id_of(boxes[3]), "obj-1");
    EXPECT_EQ(id_of(boxes[2]), "obj-2");
    EXPECT_NE(src2, "obj-1");
    EXPECT_NE(dst2, "obj-2");
    // The newest cord leads the list. Had the ids in the second paste not been translated, this
    // cord would have joined obj-1 and obj-2 a second time.
    EXPECT_EQ(cords[0], (CordEnds{src2, 0, dst2, 1}));
    EXPECT_EQ(cords[1], (CordEnds{"obj-1", 0, "obj-2", 1}));
    EXPECT_EQ(p->p_namechanges, nullptr) << "the table lives only while a paste runs";
    // The binding used while pasting must be cleared as well, so that code running later does not
    // find a patcher dictionary that may already be freed.
    EXPECT_EQ(sym("#PD")->s_thing, nullptr);
    object_free(d);
    object_free(p);
}

TEST(PatcherPaste, AMissingVersionIsTheOldestOne)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    t_dictionary *d = json("{\"patcher\":{\"boxes\":[]}}");
    ASSERT_EQ(jpatcher_pastefromdictionary(p, d), 0);
    object *v = nullptr;
    // The look-up is in d, not in the patcher: a paste fills the missing version into the
    // dictionary it was given, so the caller's dictionary is changed by it.
    ASSERT_EQ(dictionary_getdictionary(files_patcherdict(d), sym("appversion"), &v), 0);
    auto *av = (t_dictionary *)v;
    EXPECT_EQ(getlong(av, "major"), 5);
    EXPECT_EQ(getlong(av, "minor"), 0);
    EXPECT_EQ(getlong(av, "revision"), 0);
    symbol *arch = nullptr;
    dictionary_getsym(av, sym("architecture"), &arch);
    EXPECT_EQ(arch, sym("x86"));
    EXPECT_FALSE(has(av, "modernui"));
    object_free(d);
    object_free(p);
}

TEST(PatcherPaste, AnotherNamespaceCannotBePasted)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    t_dictionary *d =
        json("{\"patcher\":{\"classnamespace\":\"dsp.kolvo\",\"boxes\":[" + file_box("obj-1", "x") + "]}}");
    // The refusal posts a message, which is captured both to check its wording and to keep it out
    // of the test output. Begin and end have to be paired.
    post_capture_begin();
    EXPECT_EQ(jpatcher_pastefromdictionary(p, d), -1);
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("cannot paste from dsp.kolvo into box"), std::string::npos) << posted;
    // The namespace is settled before any box is made, so a refused paste leaves nothing half
    // built behind.
    EXPECT_TRUE(files_boxes(p).empty());
    object_free(d);
    // A patcher of that namespace takes a "box" dictionary no more.
    jpatcher_setclassnamespace(p, sym("dsp.kolvo"));
    d = json("{\"patcher\":{\"classnamespace\":\"box\",\"boxes\":[" + file_box("obj-1", "x") + "]}}");
    post_capture_begin();
    EXPECT_EQ(jpatcher_pastefromdictionary(p, d), -1);
    post_capture_end();
    object_free(d);
    object_free(p);
}

// Reads an attribute as numbers. A failed read gives an empty vector, which cannot match an
// expected colour. The array handed back by the attribute call belongs to the caller, so it is
// freed here.
std::vector<double> numbers_of(object *o, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(o, sym(attr), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
            v.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return v;
}

TEST(PatcherPaste, AClashingStyleKeepsTheExistingOneAndThePastedBoxesKeepTheirLook)
{
    // Text colour (kept by styles as the inverse text colour): an object box holds no value of its own for it,
    // so it reads through the style chain.
    const std::string mine = "{\"name\":\"clash\",\"default\":{\"textcolor_inverse\":[0.1,0.2,0.3,1.0]}}";
    const std::string theirs = "{\"name\":\"clash\",\"default\":{\"textcolor_inverse\":[0.9,0.8,0.7,1.0]}}";
    t_jpatcher *p = files_loadtext("{\"patcher\":{\"styles\":[" + mine +
                                   "],\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"a\","
                                   "\"style\":\"clash\",\"patching_rect\":[5,50,40,20]}}]}}");
    ASSERT_NE(p, nullptr);
    // Kept from before the paste so that the later comparison is of identity: a style of the same
    // name rebuilt from the pasted values would be a different object.
    t_style *existing = style_lookup((object *)p, sym("clash"));
    ASSERT_NE(existing, nullptr);
    t_dictionary *d = json("{\"patcher\":{\"styles\":[" + theirs +
                           "],\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"b\","
                           "\"style\":\"clash\",\"patching_rect\":[5,5,40,20]}}]}}");
    ASSERT_EQ(jpatcher_pastefromdictionary(p, d), 0);
    EXPECT_EQ(style_lookup((object *)p, sym("clash")), existing) << "the patcher's own style stays";
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 2u);
    // The pasted box entered at the back, so it leads the list, and the patcher's own box is
    // boxes[1].
    t_jbox *pasted = boxes[0];
    // The pasted box keeps the style name "clash" although that name now leads to the patcher's
    // style. Its 0.9, 0.8, 0.7 must therefore be held apart from that style, or it would read 0.1,
    // 0.2, 0.3 like its neighbour.
    EXPECT_EQ(object_attr_getsym(pasted, sym("style")), sym("clash"));
    EXPECT_EQ(numbers_of((object *)pasted, "textcolor"), (std::vector<double>{0.9, 0.8, 0.7, 1.0}))
        << "the pasted box looks as it did where it came from";
    EXPECT_EQ(numbers_of((object *)boxes[1], "textcolor"), (std::vector<double>{0.1, 0.2, 0.3, 1.0}))
        << "a box of the patcher's own keeps reading the patcher's style";
    object_free(d);
    object_free(p);
}

TEST(PatcherPaste, MalformedEntriesAreSkipped)
{
    // The bad entries stand before and after the good ones, so the test fails if a number, symbol,
    // list or dictionary without the inner key ends the reading instead of being skipped.
    t_jpatcher *p = files_loadtext("{\"patcher\":{\"boxes\":[1,\"x\",[2]," + file_box("obj-1", "a") + "," +
                                   file_box("obj-2", "b") + ",{\"nobox\":{}}],\"lines\":[3,{\"nopatchline\":{}}," +
                                   cord("obj-1", 0, "obj-9", 0) + "," + cord("obj-1", 0, "obj-2", 0) + "]}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(files_boxes(p).size(), 2u);
    EXPECT_EQ(cords_of(p), (std::vector<CordEnds>{{"obj-1", 0, "obj-2", 0}})) << "a cord to a missing box is not kept";
    object_free(p);
}

TEST(PatcherPaste, LegacyTextIsEvaluatedIntoThePatcherWithItsArgumentsKept)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    t_binbuf *b = binbuf_new();
    std::string text = "#P newex 10 20 60 196617 legacything #1 3;";
    // binbuf_text takes the address of the pointer, so it gets a copy it may move, while text
    // keeps owning the characters.
    char *cursor = text.data();
    ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
    // While the text is read, "#P" names the patcher being built into. The earlier binding is
    // noted here because it has to be back in place once the call returns.
    object *before = csym_pound_P->s_thing;
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
    EXPECT_EQ(csym_pound_P->s_thing, before);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 1u);
    t_dictionary *d = dictionary_new();
    // The box is asked to write itself out, and its text is read from there. "#1" must come back
    // as typed: a paste has no arguments to put in its place, and replacing it would lose the
    // placeholder.
    object_method(boxes[0], sym("appendtodictionary"), d);
    const char *boxtext = nullptr;
    dictionary_getstring(d, sym("text"), &boxtext);
    EXPECT_STREQ(boxtext ? boxtext : "", "legacything #1 3");
    object_free(d);
    object_free(b);
    object_free(p);
}

/* Old text read into a patcher made long before: its own "#N vpatcher" line hands that patcher over and its
** "#P pop" ends it, which puts back the bindings of the patcher's making. Those belong to another time (the
** box that made it may be gone); once the text is read, "#P", "#B" and "#PO" name what they named before. */
TEST(PatcherPaste, LegacyTextOfItsOwnPatcherLeavesTheConstructionBindingsAsTheyWere)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    t_jpatcher *other = files_loadtext("{\"patcher\":{}}");
    ASSERT_TRUE(p && other);
    p->p_creator = other;                 // what "#P" and "#B" named when p was made
    p->p_creatorbox = (t_jbox *)other;
    // A flag of 1 hands p itself to the text. The rows cover a patcher line with a box, one ended
    // by "#P pop 0", and text that has no patcher line at all, where the handed patcher is not
    // claimed by a "#N vpatcher".
    struct Row {
        const char *text;
        long flag;
    } rows[] = {
        {"#N vpatcher 10 10 200 200; #P newex 10 20 60 196617 legacything; #P pop;", 1},
        {"#N vpatcher 10 10 200 200; #P pop 0;", 1},
        {"#P newex 10 20 60 196617 legacything;", 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        t_binbuf *b = binbuf_new();
        std::string text = r.text;
        char *cursor = text.data();
        ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
        // Taken anew for each row, so a binding left behind by one row is not mistaken for damage
        // done by the next.
        object *beforeP = csym_pound_P->s_thing, *beforeB = csym_pound_B->s_thing, *beforePO = sym("#PO")->s_thing;
        EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, r.flag), 0);
        EXPECT_EQ(csym_pound_P->s_thing, beforeP);
        EXPECT_EQ(csym_pound_B->s_thing, beforeB);
        EXPECT_EQ(sym("#PO")->s_thing, beforePO);
        object_free(b);
    }
    // The first and third rows each add one legacything and the second adds none. Boxes found in
    // other would mean that the restored creator bindings had been used as the target.
    EXPECT_GE(files_boxes(p).size(), 2u) << "the text's boxes are in the patcher it was read into";
    EXPECT_EQ(files_boxes(other).size(), 0u);
    // These pointers were planted by the test and own nothing. They are cleared before the frees
    // so that freeing one patcher cannot reach the other through them.
    p->p_creator = nullptr;
    p->p_creatorbox = nullptr;
    object_free(p);
    object_free(other);
}

/* What "#P" and "#B" name when a line of the text reaches the probe. */
struct bindingprobe {
    object ob;
};
// Filled by the probe at the moment its line is evaluated. Looking at the bindings after the paste
// would not do, since by then they are restored in any case.
object *s_probeP, *s_probeB;
void bindingprobe_anything(bindingprobe *, symbol *, long, atom *)
{
    s_probeP = csym_pound_P->s_thing;
    s_probeB = csym_pound_B->s_thing;
}

/* The end of a patcher handed over to the text gives back the bindings from before the reading: the text
** read on after its "#P pop" makes nothing for the objects of the patcher's making, which may be gone. */
TEST(PatcherPaste, TheEndOfAHandedPatcherGivesBackTheBindingsFromBeforeTheReading)
{
    static plixclass *probeclass = nullptr;
    if (!probeclass) {
        probeclass = class_new("bindingprobe58", nullptr, nullptr, (long)sizeof(bindingprobe), nullptr, 0);
        class_addmethod(probeclass, PLIX_METHOD(bindingprobe_anything), "anything", A_GIMME, 0);
    }
    object *probe = (object *)object_alloc(probeclass);
    ASSERT_NE(probe, nullptr);
    // Binding the symbol to the object makes the text line "probe58 look" arrive at the probe as a
    // message, right after "#P pop" has been handled.
    sym("probe58")->s_thing = probe;
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    t_jpatcher *maker = files_loadtext("{\"patcher\":{}}");
    ASSERT_TRUE(p && maker);
    p->p_creator = maker;                 // what "#P" and "#B" named when p was made
    p->p_creatorbox = (t_jbox *)maker;
    t_binbuf *b = binbuf_new();
    std::string text = "#N vpatcher 10 10 200 200; #P pop; probe58 look;";
    char *cursor = text.data();
    ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
    object *beforeP = csym_pound_P->s_thing, *beforeB = csym_pound_B->s_thing;
    s_probeP = s_probeB = (object *)b;   // neither binding could name the text itself
    // With the flag, "#N vpatcher" takes p instead of making a patcher, and "#P pop" ends it. The
    // probe must then see the bindings from before the call, not maker, which p's creator fields
    // name.
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 1), 0);
    EXPECT_EQ(s_probeP, beforeP);
    EXPECT_EQ(s_probeB, beforeB);
    // Read without the flag, a patcher the text makes itself ends with the bindings of its making as before.
    s_probeP = s_probeB = (object *)b;
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
    EXPECT_EQ(s_probeP, (object *)p) << "the new patcher was made while \"#P\" named p";
    // Unbound before the probe is freed, so no later text can send a message to a dead object.
    sym("probe58")->s_thing = nullptr;
    object_free(probe);
    object_free(b);
    p->p_creator = nullptr;
    p->p_creatorbox = nullptr;
    object_free(p);
    object_free(maker);
}

/* A patcher handed to old text through "#PO" is for that text alone: text read without the flag (another
** text, read while the handed one waits) makes a patcher of its own and leaves the handed one waiting. */
TEST(PatcherPaste, LegacyTextNotHandedAPatcherLeavesTheHandedOneWaiting)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    t_jpatcher *waiting = files_loadtext("{\"patcher\":{}}");
    ASSERT_TRUE(p && waiting);
    t_binbuf *b = binbuf_new();
    std::string text = "#N vpatcher 10 10 200 200; #P newex 10 20 60 196617 legacything; #P pop;";
    char *cursor = text.data();
    ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
    object *saved = sym("#PO")->s_thing;
    // Sets up by hand the state of a patcher waiting for its text, as it would stand while some
    // other text is read in between.
    sym("#PO")->s_thing = (object *)waiting;
    EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
    EXPECT_EQ(sym("#PO")->s_thing, (object *)waiting) << "still waiting for the text it was handed to";
    EXPECT_EQ(files_boxes(waiting).size(), 0u) << "nothing was built into it";
    // Put back before waiting is freed, otherwise "#PO" would go on naming a freed patcher.
    sym("#PO")->s_thing = saved;
    object_free(b);
    object_free(p);
    object_free(waiting);
}

/* What the creation lines of pasted old text make and no "#P newobj" line of it takes is freed with the reading:
** the last one, and one whose offer a later "#N" line replaced (with another object, or with nothing as the
** inlet description "comlet" and an unknown name answer). A box keeps what it took until the box goes. */
TEST(PatcherPaste, LegacyCreationLinesNoBoxTakesAreFreedWithTheReading)
{
    files_register_offerprobe();
    // The sixth row traced: the first "#N" makes an object, the second replaces it and the first
    // is freed, then "#P newobj" takes the second, so 2 are made and 1 is freed. In the seventh
    // the box takes the first, and the one made after it is left over and freed.
    struct Row {
        const char *text;
        long made, freed;   // by the paste; the rest go with their boxes
    } rows[] = {
        {"#N offerprobe58;", 1, 1},
        {"#N offerprobe58; #N comlet left;", 1, 1},
        {"#N offerprobe58; #N offerprobe58;", 2, 2},
        {"#N offerprobe58; #N nosuchthing58;", 1, 1},
        {"#N offerprobe58; #P newobj 10 10 50 196617 offerprobe58;", 1, 0},
        {"#N offerprobe58; #N offerprobe58; #P newobj 10 10 50 196617 offerprobe58;", 2, 1},
        {"#N offerprobe58; #P newobj 10 10 50 196617 offerprobe58; #N offerprobe58;", 2, 1},
        {"#N vpatcher 10 10 200 200; #N offerprobe58; #P pop;", 1, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
        ASSERT_NE(p, nullptr);
        t_binbuf *b = binbuf_new();
        std::string text = r.text;
        char *cursor = text.data();
        ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
        // Reset right before the paste, so the counts cover this row alone.
        g_files_offersmade = g_files_offersfreed = 0;
        post_capture_begin();
        EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
        post_capture_end();
        EXPECT_EQ(g_files_offersmade, r.made);
        EXPECT_EQ(g_files_offersfreed, r.freed);
        // What was made and not freed must sit in a box. In the row with its own patcher this
        // gives 0 for p, since the one object was left over.
        EXPECT_EQ((long)files_boxes(p).size(), r.made - r.freed) << "each object taken is in its box";
        object_free(b);
        object_free(p);
        // Equality catches both failures: a smaller count means an object leaked with its box, a
        // larger one that something was freed twice.
        EXPECT_EQ(g_files_offersfreed, r.made) << "the boxes free what they took, once";
        if (object *pending = csym_g_inout_binlet->s_thing) {   // the "comlet" description no inlet took
            // The binding is cleared before the object is freed, so the symbol does not name freed
            // memory, and the next row starts without a left-over description.
            csym_g_inout_binlet->s_thing = nullptr;
            object_free(pending);
        }
    }
}

/* ---------------------------------------------------------------- companions */

TEST(PatcherFileType, EveryNamespaceGivesFourLetters)
{
    // A name without a type of its own gets an underscore and its first three letters in capitals,
    // filled up with underscores to four: "abcd" gives "_ABC", "ab" gives "_AB_". An empty name
    // counts as "box".
    struct {
        const char *ns;
        const char *type;
    } cases[] = {
        {"box", "JSON"}, {"", "JSON"}, {"dsp.kolvo", "kDSP"}, {"gmr.kolvo", "kGMR"}, {"zebbo", "oZEB"},
        {"abcd", "_ABC"}, {"ab", "_AB_"}, {"a", "_A__"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(jpatcher_filetype_fornamespace(sym(c.ns))->s_name, c.type) << c.ns;
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_filetype(p), PLIX_FOURCC('J', 'S', 'O', 'N'));
    jpatcher_setclassnamespace(p, sym("ab"));
    EXPECT_EQ(jpatcher_filetype(p), PLIX_FOURCC('_', 'A', 'B', '_'));
    object_free(p);
    // Snippet information decides the type ahead of the namespace: this patcher has the default
    // namespace, yet its type is not "JSON".
    p = files_loadtext("{\"patcher\":{\"snippetinfo\":{\"name\":\"s\"}}}");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_getfiletype(p), sym("mSnp"));
    object_free(p);
}

TEST(PatcherFileServices, BoxesHubHolderAndTheirNullCases)
{
    t_jpatcher *p = files_loadtext(patcherfile({file_box("obj-1", "p sub"), file_box("obj-2", "x")}));
    ASSERT_NE(p, nullptr);
    long n = -1;
    atom *av = nullptr;
    // A missing count pointer is refused with -1 before the real call is made.
    EXPECT_EQ(jpatcher_getboxes(p, nullptr, &av), -1);
    ASSERT_EQ(jpatcher_getboxes(p, &n, &av), 0);
    ASSERT_EQ(n, 2);
    std::vector<t_jbox *> boxes = files_boxes(p);
    EXPECT_EQ(atom_getobj(av), (void *)boxes[0]);
    EXPECT_EQ(atom_getobj(av + 1), (void *)boxes[1]);
    // The array of atoms is the caller's to free; the boxes it names still belong to the patcher.
    sysmem_freeptr(av);
    // obj-1, the first box of the file, is front-most and so last in the list, which is why the
    // subpatcher is found at index 1.
    t_jpatcher *sub = files_subpatcher(boxes[1]);
    ASSERT_NE(sub, nullptr);
    // A subpatcher answers with the patcher that contains it, and a top-level one with itself, so
    // the result can be used without a null check in both cases.
    EXPECT_EQ(jpatcher_get_hubholder(sub), p);
    EXPECT_EQ(jpatcher_get_hubholder(p), p);
    object_free(p);
    p = files_loadtext("{\"patcher\":{}}");
    ASSERT_EQ(jpatcher_getboxes(p, &n, &av), 0);
    EXPECT_EQ(n, 0);
    // av still held the address freed above, so a null here proves that the call resets the
    // pointer when there are no boxes, and there is nothing to free.
    EXPECT_EQ(av, nullptr);
    object_free(p);
}

TEST(PatcherFileServices, TheSnapshotListIsKeptWrittenAndFreedWithThePatcher)
{
    jpatcher_seams saved = g_jpatcher_seams;
    // A plain dictionary serves as the list, because object_free can dispose of it without a class
    // made for the test.
    g_jpatcher_seams.snapshotlist_new = [](t_jpatcher *, t_dictionary *) { return (object *)dictionary_new(); };
    g_jpatcher_seams.snapshotlist_appendtodictionary = [](object *, t_dictionary *d) {
        dictionary_appendlong(d, sym("snapshotlist_marker"), 1);
    };
    t_jpatcher *p = files_loadtext("{\"patcher\":{}}");
    ASSERT_NE(p, nullptr);
    // Loading may already have made a list through the replaced function, so one is made here only
    // if none is there.
    if (!jpatcher_get_snapshotlist(p))
        jpatcher_init_snapshotlist(p, nullptr);
    object *list = jpatcher_get_snapshotlist(p);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(object_method(p, sym("getsnapshotlist")), (void *)list);
    {
        Saved s(p);
        std::vector<std::string> keys = files_keys(s.pd);
        auto at = [&](const char *k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
        // A missing key gives an index equal to the number of keys, which would also pass the
        // check for coming after "lines", so its presence is asserted first.
        ASSERT_LT(at("snapshotlist_marker"), (long)keys.size());
        EXPECT_GT(at("snapshotlist_marker"), at("lines"));
    }
    jpatcher_free_snapshotlist(p);
    EXPECT_EQ(jpatcher_get_snapshotlist(p), nullptr);
    jpatcher_init_snapshotlist(p, nullptr);   // freed with the patcher (the leak check sees it otherwise)
    object_free(p);
    // Restored after the patcher is freed, so that the same functions are in place for as long as
    // it holds its list.
    g_jpatcher_seams = saved;
}

} // namespace

} // namespace jpatcher_files_test
