// A menu open from a window's menu bar, with real input under openbox, stays open while the keyboard focus
// is parked on nothing or moves to another window of ours, once the library has read the focus-out and its
// own grace time has run out; it closes when a window of another client takes the focus.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/menus/menusession_helper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gh = plix_gui_harness;

namespace {

struct Model : juce::MenuBarModel {
    juce::StringArray getMenuBarNames() override { return {"File"}; }
    juce::PopupMenu getMenuForIndex(int, const juce::String &) override
    {
        juce::PopupMenu m;
        m.addItem(1, "New");
        m.addItem(2, "Open");
        m.addItem(3, "Close");
        return m;
    }
    void menuItemSelected(int id, int) override { log.push_back("selected " + std::to_string(id)); }
    void menuItemHighlighted(int id) override { log.push_back("highlighted " + std::to_string(id)); }
    void menuClosed() override { log.push_back("closed"); }
    bool saw(const std::string &what) const { return std::find(log.begin(), log.end(), what) != log.end(); }
    std::vector<std::string> log;
};

struct BarWindow : juce::Component {
    BarWindow(juce::MenuBarModel *model, int x) : bar(model)
    {
        setWantsKeyboardFocus(true);
        addAndMakeVisible(bar);
        bar.setBounds(0, 0, 300, 24);
        setBounds(x, 150, 300, 150);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    juce::MenuBarComponent bar;
};

// A connection of the test's own: where the server has the focus, and a window of another client.
class Server {
public:
    Server() : d_(XOpenDisplay(nullptr)) {}
    ~Server()
    {
        if (other_ != 0)
            XDestroyWindow(d_, other_);
        XCloseDisplay(d_);
    }
    ::Display *display() const { return d_; }

    ::Window focus() const
    {
        ::Window w = 0;
        int revert = 0;
        XGetInputFocus(d_, &w, &revert);
        return w;
    }
    void setFocus(::Window w)
    {
        XSetInputFocus(d_, w, RevertToParent, CurrentTime);
        XSync(d_, False);
    }
    // The window manager's check window, where it parks the focus when no window is to have it.
    ::Window windowManagerCheck() const
    {
        const Atom check = XInternAtom(d_, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return 0;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        ::Window w = 0;
        if (XGetWindowProperty(d_, DefaultRootWindow(d_), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                               &left, &data) == Success &&
            type == XA_WINDOW && format == 32 && items == 1)
            w = (::Window) * reinterpret_cast<unsigned long *>(data);
        if (data != nullptr)
            XFree(data);
        return w;
    }
    // A plain window of this connection (another client), mapped; its id once the server shows it.
    ::Window otherClientWindow()
    {
        other_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 600, 150, 120, 80, 0, 0, 0);
        XMapWindow(d_, other_);
        XSync(d_, False);
        return other_;
    }
    bool viewable(::Window w) const
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(d_, w, &a) != 0 && a.map_state == IsViewable;
    }

private:
    ::Display *d_;
    ::Window other_ = 0;
};

class GuiPopupFocus : public MenuSessionTest {};

::Window nativeWindow(const juce::Component &c)
{
    return (::Window) c.getPeer()->getNativeHandle();
}

// Runs the message loop until the library's own grace time after a focus-out (10 ms) has certainly passed.
void outlastGrace()
{
    const auto until = juce::Time::getMillisecondCounter() + 60;
    gh::waitFor([&] { return juce::Time::getMillisecondCounter() > until; });
}

TEST_F(GuiPopupFocus, MenuStaysOpenWhileTheFocusIsOursOrNowhereAndClosesForAnotherClient)
{
    ASSERT_TRUE(gh::windowManagerRunning());

    enum class Where { parkedOnNothing, anotherWindowOfOurs, anotherClient };
    struct Case {
        const char *name;
        Where where;
        bool staysOpen;
    };
    const Case cases[] = {
        {"focus parked on the window manager's check window", Where::parkedOnNothing, true},
        {"focus moved to another window of ours", Where::anotherWindowOfOurs, true},
        {"focus taken by a window of another client", Where::anotherClient, false},
    };

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Server server;
        Model model;
        BarWindow window(&model, 150);
        ASSERT_TRUE(gh::showAndWait(window));
        std::unique_ptr<BarWindow> second;
        if (c.where == Where::anotherWindowOfOurs) {
            second = std::make_unique<BarWindow>(nullptr, 500);
            ASSERT_TRUE(gh::showAndWait(*second, false));
            ASSERT_TRUE(gh::showAndWait(window));
        }
        ::Window other = 0;
        if (c.where == Where::anotherClient) {
            other = server.otherClientWindow();
            ASSERT_TRUE(gh::waitFor([&] { return server.viewable(other); }));
            ASSERT_TRUE(gh::windowManagerSync());
            ASSERT_TRUE(gh::showAndWait(window));
        }

        gh::click(window.bar.localPointToGlobal(juce::Point<int>(15, 12))); // "File"
        juce::Component *item = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (item = menuItem("New")) != nullptr; }));
        gh::moveTo(gh::centreOf(*item));
        ASSERT_TRUE(gh::waitFor([&] { return model.saw("highlighted 1"); }));

        switch (c.where) {
        case Where::parkedOnNothing: {
            const ::Window check = server.windowManagerCheck();
            ASSERT_NE(check, 0u);
            server.setFocus(check);
            // The library has read the focus-out: the process no longer counts as active.
            ASSERT_TRUE(gh::waitFor([&] { return !juce::Process::isForegroundProcess(); }));
            ASSERT_EQ(server.focus(), check);
            break;
        }
        case Where::anotherWindowOfOurs:
            server.setFocus(nativeWindow(*second));
            // The window the menu belongs to has lost the focus to it, and the library has read that.
            ASSERT_TRUE(gh::waitFor([&] { return !window.getPeer()->isFocused(); }));
            break;
        case Where::anotherClient:
            server.setFocus(other);
            break;
        }

        if (c.staysOpen) {
            outlastGrace();
            // A real move over the menu makes it check the focus at once, besides its timer.
            juce::Component *open = menuItem("Open");
            ASSERT_NE(open, nullptr) << "the menu closed while the focus moved";
            gh::moveTo(gh::centreOf(*open));
            ASSERT_TRUE(gh::waitFor([&] { return model.saw("highlighted 2") || model.saw("closed"); }));
            gh::settle();
            EXPECT_FALSE(model.saw("closed"));
            EXPECT_NE(menuItem("Open"), nullptr);
        } else {
            EXPECT_TRUE(gh::waitFor([&] { return model.saw("closed"); }));
            EXPECT_FALSE(model.saw("selected 1"));
            EXPECT_EQ(menuItem("Open"), nullptr);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
    }
}

} // namespace
