// The application's display messages on a real screen under a window manager: with the pointer over a
// patcher's window, "hidecursor" leaves the server showing no cursor there, however often it came and however
// the pointer moves, and one "showcursor" shows it again; "pupdate" and "movecursor" put the server's pointer
// where they say.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/load/load.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

namespace display_messages_gui_tests {
namespace {

namespace gh = plix_gui_harness;

// Sends a message to the application object as a patcher's message box would.
void tell_app(const char *selector, std::vector<atom> args = {})
{
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr) << "the application object is bound to \"plix\"";
    typedmess(app, gensym(selector), (short)args.size(), args.data());
}

atom num(long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

class GuiDisplayMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        int event = 0, error = 0;
        ASSERT_TRUE(XFixesQueryExtension(display_, &event, &error)) << "the server has no XFIXES";
    }
    void TearDown() override
    {
        tell_app("showcursor");
        gh::settle();
        if (display_)
            XCloseDisplay(display_);
    }

    /* Whether the cursor the server shows now has any pixel that is not fully transparent. */
    bool cursorVisible()
    {
        XFixesCursorImage *img = XFixesGetCursorImage(display_);
        if (!img)
            return false;
        bool seen = false;
        for (int i = 0; i < (int)img->width * (int)img->height && !seen; i++)
            seen = ((img->pixels[i] >> 24) & 0xff) != 0;
        XFree(img);
        return seen;
    }
    juce::Point<int> serverPointer()
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
        return {x, y};
    }

    Display *display_ = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiDisplayMessages::session_ = nullptr;

TEST_F(GuiDisplayMessages, HiddenCursorShowsNothingUntilOneShowcursor)
{
    patcherview_initclass();
    const std::string text = R"({"patcher": {"rect": [150, 150, 400, 300], "boxes": []}})";
    auto *patcher = (t_jpatcher *)jpatcher_load_frombuffer("cursor.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                           nullptr);
    ASSERT_NE(patcher, nullptr);
    object_method(patcher, gensym("vis"));
    auto *view = (t_patcherview *)jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    PlixTopLevelWindow *window = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    ASSERT_TRUE(gh::settle());
    const juce::Point<int> inside = window->getScreenBounds().getCentre();
    gh::moveTo(inside);
    ASSERT_TRUE(gh::waitFor([&] { return cursorVisible(); })) << "the window's own cursor shows";

    tell_app("hidecursor");
    tell_app("hidecursor");
    ASSERT_TRUE(gh::waitFor([&] { return !cursorVisible(); })) << "hidden over the window";
    // Moving over the window keeps it hidden.
    for (int step = 1; step <= 4; step++) {
        gh::moveTo(inside + juce::Point<int>(15 * step, 8 * step));
        gh::settle();
        EXPECT_FALSE(cursorVisible()) << "after move " << step;
    }

    tell_app("showcursor");   // once, after two hides
    EXPECT_TRUE(gh::waitFor([&] { return cursorVisible(); })) << "shown again";
    object_free(patcher);
    gh::settle();
}

TEST_F(GuiDisplayMessages, PointerMessagesMoveTheServersPointer)
{
    struct Case {
        const char *selector;
        long x, y;
    };
    const Case cases[] = {{"pupdate", 210, 180}, {"movecursor", 320, 240}, {"pupdate", 40, 30}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        tell_app(c.selector, {num(c.x), num(c.y)});
        EXPECT_TRUE(gh::waitFor([&] { return serverPointer() == juce::Point<int>((int)c.x, (int)c.y); }))
            << serverPointer().toString();
    }
}

} // namespace
} // namespace display_messages_gui_tests
