// The browser window under a window manager, on the application's own file page: "showunibrowser" with a
// search opens a window titled "File Browser" whose web view fills it and loads the pane's index page with the
// search's route ("#browse/" and the encoded text); the page is on the screen (its header's colour) and the
// web view tells its watchers "onloadend" when a page finishes; closing the window frees the browser, whose
// rectangle is remembered for the pane.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace UnibrowserGui_tests {
namespace {

namespace gh = plix_gui_harness;

// The header colour of the file page (resources/docs/unibrowser/file/index.html).
const juce::Colour kHeader(0x2f, 0x6f, 0xb0);

// The object header must stay the first member, because the same pointer is handed to
// object_alloc, object_attach_byptr_register and object_free as a plain object. The count goes up
// only in watcher_notify.
struct Watcher {
    object ob;
    long loads;
};
// Called for each notice the watched object sends, so messages other than the end of a page load
// must fall through without counting. Comparing pointers is enough, since gensym gives one symbol
// for one text.
void *watcher_notify(Watcher *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("onloadend"))
        x->loads++;
    return nullptr;
}
// The static's initialiser runs once, so the class is registered a single time however often this
// is called. The size given to class_new is that of the whole Watcher; with a smaller one, loads
// would lie outside the allocated object.
plixclass *watcher_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("unibrowsertest_watcher", nullptr, nullptr, (long)sizeof(Watcher), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(watcher_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// Returns null when no window matches, which lets callers poll it while a window is being made, or
// use it to check that one is gone. A hidden window with the right title does not count.
PlixTopLevelWindow *windowTitledUnibrowser(const juce::String &title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++)
        if (auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (w->getName() == title && w->isShowing())
                return w;
    return nullptr;
}

class GuiUnibrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    // A failed ASSERT here skips the test body but still runs TearDown, which is why the members
    // start out null and are tested there.
    void SetUp() override
    {
        patcherview_initclass();
        jwind_initclass();
        unibrowser_initclass();
        // Two folders up from the fixtures, then down again: fixtures in /src/tests/fixtures would
        // give /src/resources/docs.
        const juce::File docs = juce::File(PLIX_TEST_FIXTURES).getParentDirectory().getParentDirectory().getChildFile(
            "resources/docs");
        ASSERT_TRUE(docs.isDirectory()) << docs.getFullPathName();
        unibrowser_getbasepaths_from(docs.getFullPathName().toRawUTF8(), nullptr);
        ASSERT_STRNE(unibrowser_baseurl(gensym("file")), "") << "the application's file page";
    }
    // The order matters: the watcher is detached while the web view still exists, and only then is
    // the patcher that holds the web view freed. A test that has done part of this itself sets the
    // pointer to null, so nothing is detached or freed twice.
    void TearDown() override
    {
        if (watcher_) {
            if (web_)
                object_detach_byptr(watcher_, web_);
            object_free(watcher_);
        }
        if (patcher_)
            object_free(patcher_);
        gh::settle();
        // The base paths outlive the fixture, so they are looked up afresh in place of the folder
        // SetUp gave.
        unibrowser_getbasepaths();
    }
    static gh::Session *session_;
    Watcher *watcher_ = nullptr;
    object *patcher_ = nullptr, *web_ = nullptr;
};
gh::Session *GuiUnibrowser::session_ = nullptr;

TEST_F(GuiUnibrowser, ASearchOpensTheFilePageWithItsRouteAndThePageLoads)
{
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr) << "no application object";
    PostCapture cap;
    atom a;
    atom_setsym(&a, gensym("drum loops"));
    object_method_typed(app, psym_showunibrowser, 1, &a, nullptr);
    const std::string said = cap.text();
    EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
    PlixTopLevelWindow *w = nullptr;
    // The lambda stores the window it finds in w, so w is valid once the wait succeeds.
    ASSERT_TRUE(gh::waitFor([&] { return (w = windowTitledUnibrowser("File Browser")) != nullptr; })) << "no browser window";
    ASSERT_TRUE(gh::waitUntilPlaced(*w));
    auto *view = (t_patcherview *)w->getWindowObject()->w_owner;
    ASSERT_NE(view, nullptr);
    // Kept in the fixture at once, so that TearDown frees the patcher even when a later ASSERT
    // leaves the test early.
    patcher_ = (object *)view->v_patcher;
    ASSERT_NE(patcher_, nullptr);
    EXPECT_EQ(jpatcher_get_count((t_jpatcher *)patcher_), 1) << "one web view in the browser's patcher";
    object *box = jpatcher_get_firstobject((t_jpatcher *)patcher_);
    ASSERT_NE(box, nullptr);
    web_ = jbox_get_object(box);
    ASSERT_EQ(object_classname(web_), gensym("jweb"));

    // The space in "drum loops" must arrive as %20, giving the base URL followed by
    // "#browse/drum%20loops".
    const std::string expected = std::string(unibrowser_baseurl(gensym("file"))) + "#browse/drum%20loops";
    auto url = [&] {
        symbol *u = object_attr_getsym(web_, csym_url);
        return std::string(u ? u->s_name : "");
    };
    // The queue is emptied on each poll, so work deferred to it can run while the test waits. The
    // URL in the failure message is read after the wait, so it shows the last state.
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return url() == expected;
    }, 20000)) << "the page shown: " << url();
    // The web view fills the window's view, and the page is on the screen: its header's colour near the top.
    juce::Component *page = nullptr;
    // The view writes the component through the pointer passed last; page stays null if it has
    // none for this object, and the next line catches that.
    object_method(view, csym_getcontainedcomponent, web_, &page);
    ASSERT_NE(page, nullptr);
    const juce::Rectangle<int> onScreen = page->getScreenBounds();
    EXPECT_GT(onScreen.getWidth(), 300);
    // Halfway across and 12 pixels down: a page at (100, 80) that is 800 wide is sampled at (500,
    // 92).
    const juce::Point<int> header = onScreen.getTopLeft() + juce::Point<int>(onScreen.getWidth() / 2, 12);
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image img = gh::grabScreen({header.x, header.y, 1, 1});
        return img.isValid() && colours_near(img.getPixelAt(0, 0), kHeader, 30);
    }, 10000)) << "the page's header is not on the screen";

    // A page finished loading is told to the web view's watchers.
    watcher_ = (Watcher *)object_alloc(watcher_class());
    ASSERT_NE(watcher_, nullptr);
    // Set to 0 before attaching, so that a notice arriving straight after the attach is not wiped
    // out.
    watcher_->loads = 0;
    object_attach_byptr_register(watcher_, web_, csym_box);
    const std::string other =
        juce::URL(juce::File(PLIX_TEST_FIXTURES "/web/first.html")).toString(false).toStdString();
    atom_setsym(&a, gensym(other.c_str()));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    EXPECT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return watcher_->loads > 0;
    }, 20000)) << "no onloadend";

    // Closing the window frees the browser and remembers where its window was.
    object_detach_byptr(watcher_, web_);
    web_ = nullptr;
    double before[4];
    unibrowser_getrect(gensym("file"), before);
    // A marker one pixel off the stored rectangle: with 100 stored, 101 is written. If closing the
    // window saved nothing, 101 would be read back and the check below would fail.
    const double moved[4] = {before[0] + 1, before[1], before[2], before[3]};
    unibrowser_setrect(gensym("file"), moved);
    object_free(patcher_);
    // Cleared straight after the free, or TearDown would free the same patcher again.
    patcher_ = nullptr;
    gh::settle();
    double after[4];
    unibrowser_getrect(gensym("file"), after);
    EXPECT_NE(after[0], moved[0]) << "the window's own rectangle was not saved";
    EXPECT_EQ(windowTitledUnibrowser("File Browser"), nullptr);
}

TEST_F(GuiUnibrowser, SettingAnOpenStatePreferenceOpensThatPanesWindowLater)
{
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr);
    // The window must not exist beforehand, or the wait further down could find an old one and
    // prove nothing.
    ASSERT_EQ(windowTitledUnibrowser("Package Manager"), nullptr);
    object_attr_setlong(app, gensym("unibrowser_pmanopen"), 1);
    // The queue has not been run by the test since the preference was set, so a window found here
    // would have been made inside the setter itself.
    EXPECT_EQ(windowTitledUnibrowser("Package Manager"), nullptr) << "made at once, not queued";
    PlixTopLevelWindow *w = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return (w = windowTitledUnibrowser("Package Manager")) != nullptr;
    })) << "no window for the package pane";
    // Although 1 was written, the attribute reads 0 again: setting it acts as a request to open
    // the pane and not as a stored flag.
    EXPECT_EQ(object_attr_getlong(app, gensym("unibrowser_pmanopen")), 0) << "the open state is not kept";
    // Handed to the fixture, whose TearDown closes this window by freeing its patcher.
    patcher_ = (object *)((t_patcherview *)w->getWindowObject()->w_owner)->v_patcher;
}

} // namespace
} // namespace UnibrowserGui_tests
