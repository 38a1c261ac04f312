// The category owners' option rows and the audio owner's duration slider, in a real patcher with recording
// stand-ins of the panel's box classes ("radiogroup", "comment", "rslider", which plug-in bundles provide):
// the boxes made from their construction texts at their places, set to the owner's value; a change of the
// check box or the slider sets the owner's flag or range and asks the panel to query again; a second layout
// only sets or moves; "close" deletes the boxes, and boxes freed with their patcher are forgotten.
#include <gtest/gtest.h>

#include "browser/categories/fileowners.h"
#include "browser/categories/categories_helper.h"
#include "browser/registry/categoryowner.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace {

// A stand-in box: its values ("set" stores, "int"/"list" store and notify "modified" as a user's change
// would), and the construction attributes the owners give it.
struct standin {
    t_jbox b;
    long count;
    double values[2];
    symbol *text;
    long fontsize;
};

void *standin_new(symbol *s, long argc, atom *argv);
void standin_free(standin *x)
{
    jbox_free(&x->b);
}
void standin_set(standin *x, symbol *, long argc, atom *argv)
{
    x->count = argc < 2 ? argc : 2;
    for (long i = 0; i < x->count; i++)
        x->values[i] = atom_getfloat(argv + i);
}
void standin_change(standin *x, symbol *s, long argc, atom *argv)
{
    standin_set(x, s, argc, argv);
    object_notify(x, csym_modified, nullptr);
}
t_plixerr standin_getvalueof(standin *x, long *ac, atom **av)
{
    *av = (atom *)sysmem_newptr(sizeof(atom) * 2);
    *ac = x->count;
    for (long i = 0; i < x->count; i++)
        atom_setfloat(*av + i, x->values[i]);
    return PLIX_ERR_NONE;
}

plixclass *standin_class(const char *name)
{
    if (plixclass *c = class_findbyname(gensym("box"), gensym(name)))
        return c;
    plixclass *c = class_new(name, PLIX_METHOD(standin_new), PLIX_METHOD(standin_free), (long)sizeof(standin),
                             nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(standin_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_change), "int", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_change), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(standin_getvalueof), "getvalueof", A_CANT, 0);
    class_addattr(c, attr_offset_new("fontsize", csym_long, 0, nullptr, nullptr, offsetof(standin, fontsize)));
    for (const char *a : {"itemtype", "size"})
        class_addattr(c, attr_offset_new(a, csym_long, 0, nullptr, nullptr, offsetof(standin, count)));
    class_register(gensym("box"), c);
    return c;
}

void *standin_new(symbol *s, long argc, atom *argv)
{
    auto *x = (standin *)object_alloc(class_findbyname(gensym("box"), s));
    if (!x)
        return nullptr;
    x->text = gensym("");
    // The box keeps "text" as its own text; the stand-in records what it was given.
    // The arguments are the patcher and the box dictionary.
    if (auto *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr) {
        const char *t = nullptr;
        if (dictionary_getstring(d, gensym("text"), &t) == 0 && t)
            x->text = gensym(t);
        else
            dictionary_getsym(d, gensym("text"), &x->text);
    }
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->count = 0;
    jbox_ready(&x->b);
    return x;
}

// The panel: records what the owners ask of it.
struct panel {
    object ob;
};
plixclass *s_panel = nullptr;
std::vector<std::string> s_asked;
void panel_sendquery(panel *) { s_asked.push_back("sendquery"); }
void panel_initquery(panel *) { s_asked.push_back("initquery"); }
void panel_updatefiltertabs(panel *) { s_asked.push_back("updatefiltertabs"); }

struct Box {
    object *obj;
    std::string cls, text;
    double rect[4];
    long count;
    double values[2];
};

// The boxes of the patcher, in the order they were made (the patcher lists the newest first).
std::vector<Box> boxes(t_jpatcher *p)
{
    std::vector<Box> out;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(p); b; b = jbox_get_nextobject(b)) {
        auto *x = (standin *)jbox_get_object((object *)b);
        Box r{(object *)x, object_classname(x)->s_name, x->text ? x->text->s_name : "", {}, x->count, {x->values[0], x->values[1]}};
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(b, gensym("patching_rect"), &ac, &av) == 0 && ac >= 4)
            for (int i = 0; i < 4; i++)
                r.rect[i] = atom_getfloat(av + i);
        sysmem_freeptr(av);
        out.insert(out.begin(), r);
    }
    return out;
}

void send(object *x, const char *msg, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    object_method_typed(x, gensym(msg), 1, &a, nullptr);
}

class OptionRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        browsercategories_initclass();
        for (const char *c : {"radiogroup", "comment", "rslider"})
            standin_class(c);
        if (!s_panel) {
            s_panel = class_new("optionrows_panel", nullptr, nullptr, (long)sizeof(panel), nullptr, 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_sendquery), "sendquery", 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_initquery), "initquery", 0);
            class_addmethod(s_panel, PLIX_METHOD(panel_updatefiltertabs), "updatefiltertabs", 0);
            class_register(csym_nobox, s_panel);
        }
        pnl = (object *)object_alloc(s_panel);
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        ASSERT_NE(pnl, nullptr);
        s_asked.clear();
    }
    void TearDown() override
    {
        object_free(patcher);
        object_free(pnl);
    }
    object *owner(const char *key)
    {
        object *o = nullptr;
        categoryowner_lookup(gensym(key), gensym("box"), &o);
        EXPECT_NE(o, nullptr) << key;
        return o;
    }
    void layout(object *o, const char *msg, t_rect r) { object_method(o, gensym(msg), pnl, patcher, nullptr, &r); }
    object *pnl = nullptr;
    t_jpatcher *patcher = nullptr;
};

} // namespace

TEST_F(OptionRows, CheckBoxesAtTheirPlacesSetTheFlagAndQueryAgain)
{
    const struct {
        const char *key, *attr, *label;
        double dx, labeldx, dy, h;
        std::vector<std::string> asked;
    } cases[] = {
        {"browser_objects", "operators", "Show Math Operators", 5, 23, 2, 24, {"sendquery"}},
        {"browser_audio", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"sendquery"}},
        {"browser_images", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"updatefiltertabs", "sendquery"}},
        {"browser_video", nullptr, "Include Built-in Content", 3, 22, 4, 20, {"updatefiltertabs", "sendquery"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        object *o = owner(c.key);
        ASSERT_NE(o, nullptr);
        const long before = c.attr ? object_attr_getlong(o, gensym(c.attr)) : 1;
        layout(o, "option_layout", {10, 100, 200, 30});
        std::vector<Box> b = boxes(patcher);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].cls, "radiogroup");
        EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}),
                  (std::vector<double>{10 + c.dx, 100 + c.dy, 24, c.h}));
        EXPECT_EQ(b[0].count, 1);
        EXPECT_EQ(b[0].values[0], (double)before);
        EXPECT_EQ(b[1].cls, "comment");
        EXPECT_EQ(b[1].text, c.label);
        EXPECT_EQ((std::vector<double>{b[1].rect, b[1].rect + 4}),
                  (std::vector<double>{10 + c.labeldx, 100 + c.dy, 115, c.h}));
        // The user turns it over: the owner takes the value and asks for a new query.
        object *toggle = b[0].obj;
        send(toggle, "int", before ? 0 : 1);
        EXPECT_EQ(s_asked, c.asked);
        if (c.attr) {
            EXPECT_EQ(object_attr_getlong(o, gensym(c.attr)), before ? 0 : 1);
        }
        // A second layout makes nothing new and sets the box to the owner's value.
        send(toggle, "set", 7);
        layout(o, "option_layout", {10, 100, 200, 30});
        b = boxes(patcher);
        ASSERT_EQ(b.size(), 2u);
        EXPECT_EQ(b[0].values[0], before ? 0 : 1);
        // Put the flag back for the other tests; "close" deletes both boxes.
        send(toggle, "int", before);
        object_method(o, gensym("close"));
        EXPECT_TRUE(boxes(patcher).empty());
        s_asked.clear();
    }
}

TEST_F(OptionRows, TheDurationSliderAndItsLabelsChooseTheRange)
{
    object *o = owner("browser_audio");
    ASSERT_NE(o, nullptr);
    layout(o, "filtertab_layout", {0, 0, 150, 254});
    std::vector<Box> b = boxes(patcher);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].cls, "rslider");
    EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}), (std::vector<double>{0, 0, 30, 254}));
    EXPECT_EQ(b[0].count, 2);
    const double low = b[0].values[0], high = b[0].values[1];
    const char *texts[5] = {"600 samples", "275 ms", "1.1 seconds", "3.5 seconds", "16 seconds"};
    const long entries[5] = {15, 39, 63, 87, 111};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(b[1 + i].text, texts[i]);
        EXPECT_EQ((std::vector<double>{b[1 + i].rect, b[1 + i].rect + 4}),
                  (std::vector<double>{32, 254.0 * entries[i] / 127 - 10, 118, 20}));
    }
    // The user drags it to 0..127: the widest range, and the panel asks for a new tab dictionary.
    object *slider = b[0].obj;
    atom range[2];
    atom_setlong(range, 0);
    atom_setlong(range + 1, 127);
    object_method_typed(slider, gensym("list"), 2, range, nullptr);
    EXPECT_EQ(s_asked, std::vector<std::string>{"initquery"});
    t_dictionary *d = nullptr;
    object_method(o, gensym("ouc_dictionary"), 0L, 0L, &d);
    ASSERT_NE(d, nullptr);
    double mn = -1, mx = -1;
    dictionary_getfloat(d, gensym("minduration"), &mn);
    dictionary_getfloat(d, gensym("maxduration"), &mx);
    object_free(d);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 1200000);
    // A second layout moves the slider only.
    layout(o, "filtertab_layout", {5, 7, 150, 100});
    b = boxes(patcher);
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ((std::vector<double>{b[0].rect, b[0].rect + 4}), (std::vector<double>{5, 7, 30, 100}));
    atom_setlong(range, (t_atom_long)low);
    atom_setlong(range + 1, (t_atom_long)high);
    object_method_typed(slider, gensym("list"), 2, range, nullptr);
    // Boxes freed with their patcher are forgotten: the next layout makes new ones in the new patcher.
    object_free(patcher);
    patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    layout(o, "filtertab_layout", {0, 0, 150, 254});
    layout(o, "option_layout", {0, 0, 150, 30});
    EXPECT_EQ(boxes(patcher).size(), 8u);
    object_method(o, gensym("close"));
    EXPECT_TRUE(boxes(patcher).empty());
}
