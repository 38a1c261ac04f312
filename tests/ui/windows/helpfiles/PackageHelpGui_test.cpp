// The built-in package's help patchers: with the package's "help" folder on the search path, alt-clicking an
// object box in a patcher window (its Help) opens that class's help patcher in a window of its own, which
// holds the object it is about and is painted on the screen.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

namespace gh = plix_gui_harness;

/* The shown top-level window other than except whose title holds text, or null. */
PlixTopLevelWindow *windowTitled(const char *text, PlixTopLevelWindow *except)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); i++) {
        auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::Desktop::getInstance().getComponent(i));
        if (w && w != except && w->isVisible() && w->getName().contains(text))
            return w;
    }
    return nullptr;
}

/* The classes of the patcher's boxes' objects. */
bool holds_class(t_jpatcher *p, const char *name)
{
    for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b))
        if (object *o = jbox_get_object(b))
            if (object_classname(o) == gensym(name))
                return true;
    return false;
}

class GuiPackageHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        std::string root = PLIX_TEST_FIXTURES;
        root = root.substr(0, root.rfind("/tests/"));
        help_folder = root + "/resources/packages/Plix/help/";
    }
    void TearDown() override { close(); }
    /* Opens a patcher window holding one object box of the class, unlocked. */
    void open(const char *cls)
    {
        const std::string text = std::string(R"({"patcher": {"rect": [60, 60, 300, 160], "boxes": [)") +
                                 R"({"box": {"id": "obj-1", "plixclass": "newobj", "patching_rect": [40.0, 40.0, 100.0, 22.0],)" +
                                 R"( "text": ")" + cls + R"("}}]}})";
        ASSERT_NO_FATAL_FAILURE(
            toolbar_window_helper::open_patcher_window("caller.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(view, gensym("locked"), 0);
        canvas = frame->getActivePatcherComponent();
        ASSERT_NE(canvas, nullptr);
        ASSERT_TRUE(gh::settle());
        shown_class = cls;
    }
    void close()
    {
        if (!shown_class.empty())
            if (PlixTopLevelWindow *w = windowTitled(shown_class.c_str(), window))
                if (t_jwind *j = w->getWindowObject())
                    if (j->w_owner)
                        object_method(j->w_owner, gensym("wclose"));
        gh::settle();
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        shown_class.clear();
        gh::settle();
    }
    static gh::Session *session_;
    std::string help_folder, shown_class;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherComponent *canvas = nullptr;
};
gh::Session *GuiPackageHelp::session_ = nullptr;

TEST_F(GuiPackageHelp, AltClickingAnObjectBoxOpensItsHelpPatcherOnScreen)
{
    // One object of the example patcher and one MIDI object.
    for (const char *cls : {"pack", "notein"}) {
        SCOPED_TRACE(cls);
        char name[MAX_FILENAME_CHARS];
        short path = 0;
        ASSERT_EQ(path_frompathname((help_folder + cls + ".plixhelp").c_str(), &path, name), 0) << help_folder;
        path_addsearchpath(path, 0);
        ASSERT_NO_FATAL_FAILURE(open(cls));
        ASSERT_EQ(windowTitled(cls, window), nullptr);
        int sx = 0, sy = 0;
        canvas->canvasToScreen(60.0, 51.0, sx, sy);
        gh::click({sx, sy}, 1, gh::alt);
        PlixTopLevelWindow *help = nullptr;
        ASSERT_TRUE(gh::waitFor([&] {
            gh::settle();
            help = windowTitled(cls, window);
            return help != nullptr && help->isShowing();
        }, 5000)) << "the help patcher's window opens";
        ASSERT_TRUE(gh::waitUntilPlaced(*help));
        t_jwind *j = help->getWindowObject();
        ASSERT_NE(j, nullptr);
        ASSERT_NE(j->w_owner, nullptr);
        // The window's owner is the view of the patcher it shows.
        t_jpatcher *shown = (t_jpatcher *)patcherview_get_patcher(j->w_owner);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(holds_class(shown, cls)) << "the help patcher holds a " << cls;
        // Painted: its boxes' text and frames stand out from the patcher's background, the commonest colour.
        juce::Image shot;
        int standing = 0;
        gh::waitFor([&] {
            gh::settle();
            shot = gh::grabScreen(help->getScreenBounds());
            std::map<juce::uint32, int> counts;
            for (int y = 0; y < shot.getHeight(); y++)
                for (int x = 0; x < shot.getWidth(); x++)
                    counts[shot.getPixelAt(x, y).getARGB()]++;
            juce::Colour back;
            int most = 0;
            for (const auto &c : counts)
                if (c.second > most)
                    most = c.second, back = juce::Colour(c.first);
            standing = 0;
            for (int y = 0; y < shot.getHeight(); y++)
                for (int x = 0; x < shot.getWidth(); x++)
                    standing += std::abs(shot.getPixelAt(x, y).getBrightness() - back.getBrightness()) > 0.3f ? 1 : 0;
            return most > shot.getWidth() * shot.getHeight() / 3 && standing > 200;
        }, 5000);
        gh::saveImage(shot, juce::String("package_help_") + cls);
        EXPECT_GT(standing, 200) << "the help patcher's boxes are painted";
        close();
    }
}

} // namespace
