// The patcher's small services to the rest of the application: the open rectangle and a device's size, the
// grid spacing, the background colours and what the views hear of them, and the old interface's accessors.
#include <gtest/gtest.h>

#include "patcher/document/views_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_bgcolors.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstring>
#include <string>
#include <vector>

namespace accessors_test {

namespace {

class Accessors : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        views_on();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        v = fakeview_new(p);
        ASSERT_NE(v, nullptr);
    }
    void TearDown() override
    {
        views_off();
        if (p)
            object_free(p);
    }
    /* What the view heard since the last call. */
    std::string heard()
    {
        std::string s = heard_text(v);
        v->heard->clear();
        return s;
    }
    t_jpatcher *p = nullptr;
    fakeview *v = nullptr;
};

TEST_F(Accessors, TheOpenRectangleIsKeptAndADevicesSizeFollowsIt)
{
    struct Row {
        double devicewidth, deviceheight;   // before
        double wantwidth, wantheight;       // the device size after setting 10 20 300 200
    } rows[] = {{0, 0, 0, 0}, {640, 0, 300, 0}, {0, 480, 0, 200}, {640, 480, 300, 200}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.devicewidth) + " x " + std::to_string(r.deviceheight));
        p->p_devicewidth = r.devicewidth;
        p->p_deviceheight = r.deviceheight;
        heard();
        jpatcher_setopenrect(p, 10, 20, 300, 200);
        EXPECT_EQ(std::vector<double>({p->p_openrect.x, p->p_openrect.y, p->p_openrect.width, p->p_openrect.height}),
                  std::vector<double>({10, 20, 300, 200}))
            << "the rectangle given is kept whole";
        EXPECT_DOUBLE_EQ(p->p_devicewidth, r.wantwidth);
        EXPECT_DOUBLE_EQ(p->p_deviceheight, r.wantheight);
        EXPECT_EQ(heard(), "patchernotify:redraw");
    }
}

TEST_F(Accessors, GridSpacingTakesOnlyValuesAboveOne)
{
    struct Row {
        double x, y;
        double wantx, wanty;
        bool noticed;
    } rows[] = {
        {15, 15, 15, 15, false},    // the current spacing: nothing at all
        {0.5, 20, 15, 20, true},    // only y changes
        {30, 1, 30, 20, true},      // only x changes
        {-4, 0, 30, 20, true},      // neither, but it was asked
    };
    p->p_gridsize.width = p->p_gridsize.height = 15;
    heard();
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.x) + " " + std::to_string(r.y));
        jpatcher_setgridsize(p, r.x, r.y);
        EXPECT_DOUBLE_EQ(p->p_gridsize.width, r.wantx);
        EXPECT_DOUBLE_EQ(p->p_gridsize.height, r.wanty);
        EXPECT_EQ(heard(), r.noticed ? "patchernotify:snaptogrid" : "");
    }
}

std::vector<atom> floats(std::vector<double> d)
{
    std::vector<atom> a(d.size());
    for (size_t i = 0; i < d.size(); i++)
        atom_setfloat(&a[i], d[i]);
    return a;
}

TEST_F(Accessors, BackgroundColoursAreToldToTheViewsByName)
{
    struct Row {
        const char *attr;
        std::vector<double> given;
        t_plixerr result;
        std::vector<double> want;   // the stored colour
        const char *notice;         // what the view hears, "" for nothing
    } rows[] = {
        {"locked_bgcolor", {0.1, 0.2, 0.3, 0.4}, 0, {0.1, 0.2, 0.3, 0.4}, "patchernotify:locked_bgcolor"},
        {"locked_bgcolor", {0.5}, 0, {0.5, 0, 0, 1}, "patchernotify:locked_bgcolor"},
        {"editing_bgcolor", {0.6, 0.7, 0.8}, 0, {0.6, 0.7, 0.8, 1}, "patchernotify:bgcolor"},
        {"editing_bgcolor", {0.9, 0.9}, -1, {0.6, 0.7, 0.8, 1}, ""},   // too few: refused, unchanged
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.attr) + " of " + std::to_string(r.given.size()));
        heard();
        std::vector<atom> av = floats(r.given);
        const bool locked = std::strcmp(r.attr, "locked_bgcolor") == 0;
        const t_plixerr err = locked ? jpatcher_attrsetlockedbgcolor(p, nullptr, (long)av.size(), av.data())
                                     : jpatcher_attrseteditingbgcolor(p, nullptr, (long)av.size(), av.data());
        EXPECT_EQ(err, r.result);
        const t_jrgba &c = locked ? p->p_locked_bgcolor : p->p_editing_bgcolor;
        EXPECT_EQ(std::vector<double>({c.red, c.green, c.blue, c.alpha}), r.want);
        EXPECT_EQ(heard(), r.notice);
    }
}

/* A message of the class called the way the old interface calls it: raw arguments, a raw answer. */
t_ptr_int call(t_jpatcher *p, const char *msg, void *a = nullptr, void *b = nullptr, void *c = nullptr)
{
    return (t_ptr_int)object_method(p, gensym(msg), a, b, c);
}

TEST_F(Accessors, OldInterfaceAnswers)
{
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(call(p, "extension", buf, (void *)9), 0);   // ".plixpat" and its end fit in nine bytes
    EXPECT_STREQ(buf, ".plixpat");
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(call(p, "extension", buf, (void *)8), 8) << "too small: the length needed";
    EXPECT_EQ(buf[0], '\0');

    call(p, "setcompiledflag", (void *)7);
    EXPECT_EQ(call(p, "getcompiledflag"), 1);
    call(p, "setcompiledflag", (void *)0);
    EXPECT_EQ(call(p, "getcompiledflag"), 0);

    EXPECT_EQ(call(p, "subpatcher", (void *)0), (t_ptr_int)p);
    EXPECT_EQ(call(p, "subpatcher", (void *)1), 0);
    EXPECT_EQ(call(p, "getlocked"), 0);
    EXPECT_EQ(call(p, "getparent"), 0);
    EXPECT_EQ(call(p, "getvnewobj"), 0);
    EXPECT_EQ(call(p, "getvnewobjparent"), 0);

    heard();
    call(p, "setname", gensym("named"));
    call(p, "settitle", gensym("titled"));
    EXPECT_EQ(call(p, "getname"), (t_ptr_int)gensym("named"));
    EXPECT_EQ(p->p_title, gensym("titled"));
    EXPECT_EQ(heard(), "patchernotify:title, patchernotify:title");

    // The pvar list: appended, removed.
    t_jpatcher *pv = test_patcher_new();   // any object stands for a pvar
    ASSERT_NE(pv, nullptr);
    const long before = p->p_pvars ? (long)linklist_getsize(p->p_pvars) : 0;
    call(p, "addpvar", pv);
    ASSERT_NE(p->p_pvars, nullptr);
    EXPECT_EQ((long)linklist_getsize(p->p_pvars), before + 1);
    call(p, "deletepvar", pv);
    EXPECT_EQ((long)linklist_getsize(p->p_pvars), before);
    object_free(pv);
}

} // namespace

} // namespace accessors_test
