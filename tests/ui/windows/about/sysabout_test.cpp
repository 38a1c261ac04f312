// The about box: its place on the screen, its version line, and the window with real input under a window
// manager: it opens and shows its text, showing it again brings up the same window, clicking its button sends
// "copysupportinfotoclipboard" to the application object, which puts the support information on the
// clipboard, and once closed the next show builds it anew.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/externals_path.h"
#include "app/appobject/appobject.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/about/AboutStandIns.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/windows/about/sysabout.h"

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"

#include <cstring>
#include <string>

namespace sysabout_tests {
namespace {

TEST(Sysabout, WindowIsCentredOnTheUsableArea)
{
    struct Case {
        t_rect area;
        double x, y;
    };
    const Case cases[] = {
        {{0, 0, 1440, 900}, 474, 228},
        {{100, 50, 1920, 1080}, 814, 368},
        {{0, 0, 400, 300}, -46, -72},   // smaller than the box: centred all the same
    };
    for (const Case &c : cases) {
        const t_rect r = sysabout_windowrect(c.area);
        EXPECT_DOUBLE_EQ(r.x, c.x);
        EXPECT_DOUBLE_EQ(r.y, c.y);
        EXPECT_DOUBLE_EQ(r.width, 492);
        EXPECT_DOUBLE_EQ(r.height, 444);
    }
}

TEST(Sysabout, VersionLineAndMessageTexts)
{
    char buf[128];
    sysabout_getversion(buf, sizeof buf);
    EXPECT_EQ(std::strncmp(buf, "Version 8.0.5 (", 15), 0) << buf;
    EXPECT_NE(std::strstr(buf, ") (64-bit linux)"), nullptr) << buf;
    char tiny[8];
    sysabout_getversion(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Version");   // cut, never overrun

    // Only ";"-led segments with a bound receiver are sent.
    struct Case {
        const char *text;
        long sent;
    };
    const Case cases[] = {{";plix getversion", 1}, {"plix getversion", 0}, {";", 0}, {";nosuchreceiver_about x", 0},
                          {";plix", 0}, {";plix getversion; plix getversion", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PostCapture cap;
        EXPECT_EQ(aboutstandins_sendtext(c.text), c.sent);
    }
}

// The patcher's first view, from its list.
t_patcherview *first_view(t_jpatcher *p)
{
    if (!p || !p->p_views || linklist_getsize(p->p_views) == 0)
        return nullptr;
    return (t_patcherview *)linklist_getindex(p->p_views, 0);
}

class GuiSysabout : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new plix_gui_harness::Session();
        patcherview_initclass();   // views exist once the interface's loop does
        ui_test_externals_on_searchpath();   // its comments and its button are the built-in package's
    }
    static void TearDownTestSuite()
    {
        if (t_sysabout *a = sysabout_get())
            if (a->a_patcher)
                object_free(a->a_patcher);
        delete session_;
        session_ = nullptr;
    }
    static PatcherComponent *canvasOf(t_jpatcher *p)
    {
        auto *view = first_view(p);
        return view ? patcherview_getcanvas(view) : nullptr;
    }
    static juce::Component *boxNamed(t_jpatcher *p, const char *varname)
    {
        auto *view = first_view(p);
        object *box = (object *)object_method(p, gensym("getnamedbox"), gensym(varname));
        if (!view || !box)
            return nullptr;
        return view->v_canvasview->getNotices().componentOf((t_jbox *)box);
    }

    static plix_gui_harness::Session *session_;
};

plix_gui_harness::Session *GuiSysabout::session_ = nullptr;

TEST_F(GuiSysabout, OpensShowsAndClosesAndTheButtonReachesTheApplication)
{
    t_sysabout *about = sysabout_show(0);
    ASSERT_NE(about, nullptr);
    t_jpatcher *p = about->a_patcher;
    ASSERT_NE(p, nullptr);
    PatcherComponent *canvas = canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    juce::Component *window = canvas->getTopLevelComponent();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(plix_gui_harness::waitUntilPlaced(*window));
    EXPECT_TRUE(window->isShowing());
    EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
    auto *view = first_view(p);
    EXPECT_EQ(object_attr_getobj(view, gensym("owner")), (object *)about) << "the view asks the about object";

    // Showing again brings up the same window.
    EXPECT_EQ(sysabout_show(0), about);
    EXPECT_EQ(about->a_patcher, p);

    // A real click on the button: the hidden message box sends "copysupportinfotoclipboard" to the application
    // object, which puts the support information on the system clipboard as JSON text, with this window's
    // version text among it.
    juce::Component *button = boxNamed(p, "about_tb");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(plix_gui_harness::settle());
    systemclip_puttext("", 0);
    PostCapture cap;
    plix_gui_harness::click(plix_gui_harness::centreOf(*button));
    ASSERT_TRUE(plix_gui_harness::settle());
    const std::string posted = cap.text();
    EXPECT_EQ(posted.find("error"), std::string::npos) << posted;
    t_handle clip = sysmem_newhandle(0);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(systemclip_gettext(nullptr, clip), 0);
    const std::string text = *clip;
    sysmem_freehandle(clip);
    char version[256];
    sysabout_getversion(version, sizeof version);
    EXPECT_NE(text.find(std::string("\"version\" : \"") + version + "\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"osversion\""), text.find("\"eventinterval\"")) << text;
    EXPECT_NE(text.find("\"packages\""), std::string::npos) << text;

    juce::Image shot = plix_gui_harness::saveSnapshot(*window, "about_box");
    EXPECT_FALSE(shot.isNull());

    // Closing frees the patcher; the next show builds a new one.
    object_method(p, gensym("wclose"));
    ASSERT_TRUE(plix_gui_harness::settle());
    EXPECT_EQ(about->a_patcher, nullptr) << "the closed box is forgotten";
    EXPECT_EQ(sysabout_show(0), about);
    ASSERT_NE(about->a_patcher, nullptr);
    ASSERT_NE(canvasOf(about->a_patcher), nullptr);
    EXPECT_TRUE(plix_gui_harness::waitUntilPlaced(*canvasOf(about->a_patcher)->getTopLevelComponent()));
}

} // namespace
} // namespace sysabout_tests
