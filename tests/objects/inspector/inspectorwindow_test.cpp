// The inspector windows' view selector and layout in a real patcher: the tab box reads the four tabs, the
// owner's common tab among them ("Layout" from an owner that names none), across the patcher's width in the
// system font; the layout puts the selector, the line and the inspector where the window view's size says.
#include <gtest/gtest.h>

#include "objects/inspector/inspectorwindow.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/tabbox.h"
#include "objects/objects_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace inspectorwindow_test {

// The object header has to come first, since the tests pass an owner_t as a plain object pointer;
// class_new is given sizeof(owner_t), so freed lies inside what object_alloc hands out.
struct owner_t {
    object ob;
    object *freed;   // the last sender that told it was freed
};

// Filled by the first SetUp that runs and kept for the rest of the process, so the class is
// registered once and later tests allocate from it.
plixclass *s_owner = nullptr;

// Answers a name other than the fallback "Layout", so the second tab shows whether the owner was
// really asked.
void *owner_commontab(owner_t *)
{
    return gensym("Color");
}

// Keeps the sender for "free" alone; other messages leave freed as it was, so a later notice of
// another kind can't hide the one being tested.
void *owner_notify(owner_t *o, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == gensym("free"))
        o->freed = (object *)sender;
    return nullptr;
}

// The null av asks the getter to allocate the array, which is then freed here. A failed read gives
// an empty vector, which can't equal the four names expected.
std::vector<std::string> tabs_of(object *tab)
{
    long n = 0;
    atom *av = nullptr;
    std::vector<std::string> v;
    if (object_attr_getvalueof(tab, gensym("tabs"), &n, &av) == 0 && av) {
        for (long i = 0; i < n; i++)
            v.push_back(atom_getsym(av + i)->s_name);
        sysmem_freeptr(av);
    }
    return v;
}

// Starts from -1 in all four fields, so a call that leaves the rectangle alone gives values that
// no expectation here matches.
std::vector<double> rect_of(object *b)
{
    t_rect r = {-1, -1, -1, -1};
    jbox_get_patching_rect((t_jbox *)b, &r);
    return {r.x, r.y, r.width, r.height};
}

struct InspectorWindow : ::testing::Test {
    t_jpatcher *p = nullptr;
    void SetUp() override
    {
        jinspector_initclass();
        if (!s_owner) {
            s_owner = class_new("inspectorwindowtest.owner", nullptr, nullptr, (long)sizeof(owner_t), nullptr, 0, 0);
            class_addmethod(s_owner, PLIX_METHOD(owner_commontab), "getcommontabname", A_CANT, 0);
            class_addmethod(s_owner, PLIX_METHOD(owner_notify), "notify", A_CANT, 0);
            class_register(gensym("nobox"), s_owner);
        }
        p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(p, nullptr);
        // The width of 500 set here is the width the selector test later expects of the tab box.
        const t_rect r = {200, 200, 500, 400};
        ASSERT_EQ(jpatcher_set_defrect(p, &r), 0);
    }
    void TearDown() override
    {
        // p is null when SetUp stopped at its first assertion, and TearDown still runs then.
        if (p)
            object_free(p);
    }
};

TEST_F(InspectorWindow, TheSelectorHasTheFourTabsWithTheOwnersCommonTab)
{
    object *owner = (object *)object_alloc(s_owner);
    ASSERT_NE(owner, nullptr);
    const std::string all = jinspector_tabname(3)->s_name;
    struct {
        object *owner;
        const char *common;
    } const cases[] = {{nullptr, "Layout"}, {owner, "Color"}};
    for (const auto &c : cases) {
        object *line = (object *)p;   // overwritten: no line box class here
        object *tab = inspector_maketab(c.owner, p, &line, nullptr, 30);
        ASSERT_NE(tab, nullptr) << c.common;
        EXPECT_EQ(line, nullptr);
        // With the owner the list is Basic, Color, Recent and the name of view 3; without one
        // Color becomes Layout and the other three stay.
        EXPECT_EQ(tabs_of(tab), (std::vector<std::string>{"Basic", c.common, "Recent", all})) << c.common;
        EXPECT_EQ(rect_of(tab), (std::vector<double>{0, 0, 500, 30}));
        EXPECT_EQ(jbox_get_fontname((t_jbox *)tab), systemfontsym());
        EXPECT_EQ(object_attr_getlong(tab, gensym("segmented")), 1);
        EXPECT_EQ(tabbox_active(tab), 0);
    }
    object_free(owner);
}

TEST_F(InspectorWindow, TheLayoutFillsTheViewUnderTheSelector)
{
    // Without a line both calls take null for it: no line pointer is handed to inspector_maketab,
    // and the layout places just the two boxes.
    object *tab = inspector_maketab(nullptr, p, nullptr, nullptr, 30);
    ASSERT_NE(tab, nullptr);
    t_jbox *box = make_box(p, "pack 1 2", 300);
    ASSERT_NE(box, nullptr);
    struct {
        // The view shrinks and then grows, so a layout that kept an earlier size would fail. At
        // 310 by 280 the inspector gets {0, 30, 310, 250}.
        double w, h;
    } const sizes[] = {{500, 400}, {310, 280}, {1200, 900}};
    for (const auto &s : sizes) {
        inspector_layout(s.w, s.h, (object *)box, tab, 30, nullptr);
        EXPECT_EQ(rect_of(tab), (std::vector<double>{0, 0, s.w, 30}));
        EXPECT_EQ(rect_of((object *)box), (std::vector<double>{0, 30, s.w, s.h - 30}));
    }
}

TEST_F(InspectorWindow, TheWindowPatcherIsALockedInspectorInItsRectangle)
{
    const double given[4] = {10, 20, 600, 300}, zero[4] = {10, 20, 0, 300};
    // A zero width throws away the whole given rectangle: the position falls back to 200, 200 as
    // well, not just the size. The title stays "inspector" whatever the toolbar id is.
    struct {
        const double *rect;
        const char *toolbar;
        std::vector<double> want;
    } const cases[] = {{given, "inspectorwindow", {10, 20, 600, 300}},
                       {zero, "inspector", {200, 200, 500, 400}},
                       {nullptr, "", {200, 200, 500, 400}}};
    for (const auto &c : cases) {
        auto *owner = (owner_t *)object_alloc(s_owner);
        ASSERT_NE(owner, nullptr);
        owner->freed = nullptr;
        t_jpatcher *w = inspector_makepatcher((object *)owner, c.rect, gensym(c.toolbar));
        ASSERT_NE(w, nullptr) << c.toolbar;
        t_rect r = {0, 0, 0, 0};
        ASSERT_EQ(jpatcher_get_defrect(w, &r), 0);
        EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), c.want) << c.toolbar;
        EXPECT_STREQ(object_attr_getsym(w, gensym("title"))->s_name, "inspector");
        EXPECT_STREQ(object_attr_getsym(w, gensym("toolbarid"))->s_name, c.toolbar);
        EXPECT_STREQ(object_attr_getsym(w, gensym("defaultfocusbox"))->s_name, "insp");
        EXPECT_EQ(object_attr_getlong(w, gensym("locked")), 1);
        EXPECT_EQ(object_attr_getlong(w, gensym("noedit")), 1);
        EXPECT_EQ(object_attr_getlong(w, gensym("enablehscroll")), 0);
        EXPECT_EQ(object_attr_getlong(w, gensym("enablevscroll")), 0);
        EXPECT_EQ(object_attr_getlong(w, gensym("presentation")), 0);
        // The window goes first, while its owner is still alive to be told. Afterwards w is
        // compared as an address and not followed.
        object_free(w);
        EXPECT_EQ(owner->freed, (object *)w) << "the owner hears of the window patcher's end";
        object_free(owner);
    }
}

} // namespace inspectorwindow_test
