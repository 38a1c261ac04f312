// The GUI library's web view with its page in the page child program, under Xvfb with real input, on pages
// of files: the page is on the screen, its title and URL arrive, a click on a "plixmessage:" link is asked
// about and not followed when refused, a link that is allowed loads the next page, and a text search counts
// its matches, one step per search after the first; every page sees the script object PlixScript. Views closed
// before their page program runs leave no program and no descriptor behind.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "devices/web/webview_child.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace H = plix_gui_harness;

class RecordingBrowser : public juce::WebBrowserComponent {
public:
    RecordingBrowser() : juce::WebBrowserComponent(Options{}) {}

    bool pageAboutToLoad(const juce::String &url) override
    {
        asked.push_back(url);
        return !url.startsWith("plixmessage:");
    }
    void pageFinishedLoading(const juce::String &url) override { finished.push_back(url); }
    void pageTitleChanged(const juce::String &t) override { title = t; }
    void pageTextSearched(int n) override
    {
        matches = n;
        searches++;
    }

    std::vector<juce::String> asked, finished;
    juce::String title;
    int matches = -1, searches = 0;
};

class Window : public juce::DocumentWindow {
public:
    Window() : juce::DocumentWindow("web", juce::Colours::white, 0, true)
    {
        setUsingNativeTitleBar(true);
        setContentNonOwned(&browser, false);
        browser.setSize(400, 300);
        setResizable(false, false);
        setTopLeftPosition(40, 40);
        setSize(400, 300);
    }
    RecordingBrowser browser;
};

juce::String fixture(const char *name)
{
    return juce::URL(juce::File(PLIX_TEST_FIXTURES "/web").getChildFile(name)).toString(false);
}

juce::Colour screenColourAt(juce::Point<int> p)
{
    juce::Image img = H::grabScreen({p.x, p.y, 1, 1});
    return img.isValid() ? img.getPixelAt(0, 0) : juce::Colours::transparentBlack;
}

// The processes this one started that still run or wait to be reaped (a page program between its start and
// its own program's name has this one's name).
int childProcesses()
{
    int n = 0;
    for (const auto &e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const auto close = line.rfind(')');
        char state = 0;
        long ppid = 0;
        if (close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == (long)getpid())
            n++;
    }
    return n;
}

int openDescriptors()
{
    int n = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator("/proc/self/fd"))
        n++;
    return n;
}

class GuiWebView : public testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new H::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    static H::Session *session_;
};
H::Session *GuiWebView::session_ = nullptr;

TEST_F(GuiWebView, APageShowsItsTitleAndUrlAndItsLinksAreAskedAbout)
{
    ASSERT_EQ(jweb_pagechild_init(), 0) << "no page child program was built";
    Window w;
    ASSERT_TRUE(H::showAndWait(w));
    const juce::String first = fixture("first.html");
    w.browser.goToURL(first);
    // The child reports its own blank page too, at a time of its own.
    ASSERT_TRUE(H::waitFor([&] {
        return w.browser.title == "First page" &&
               std::find(w.browser.finished.begin(), w.browser.finished.end(), first) != w.browser.finished.end();
    }, 20000)) << "title '" << w.browser.title << "', pages finished " << w.browser.finished.size();

    // The page is on the screen: the message link's red in the upper part, the blue link below.
    const auto area = w.browser.getScreenBounds();
    const juce::Point<int> upper(area.getCentreX(), area.getY() + area.getHeight() / 4);
    const juce::Point<int> lower(area.getCentreX(), area.getBottom() - area.getHeight() / 8);
    ASSERT_TRUE(H::waitFor([&] { return screenColourAt(upper) == juce::Colour(0xffff0000); }, 10000))
        << "the page is not shown: " << screenColourAt(upper).toDisplayString(true);
    H::saveImage(H::grabScreen(area), "webview_first");

    H::click(upper);
    ASSERT_TRUE(H::waitFor([&] {
        for (auto &u : w.browser.asked)
            if (u == "plixmessage:hello/world")
                return true;
        return false;
    })) << "the link was not asked about";
    H::settle();
    EXPECT_EQ(w.browser.title, "First page") << "a refused link is not followed";

    // One search of a new text finds every match; the same text again steps once per request.
    w.browser.searchText("WORD", true, false);
    ASSERT_TRUE(H::waitFor([&] { return w.browser.searches >= 1; }));
    EXPECT_EQ(w.browser.matches, 3);
    for (int i = 0; i < 4; i++)
        w.browser.searchText("WORD", false, false);
    ASSERT_TRUE(H::waitFor([&] { return w.browser.searches >= 5; }));
    w.browser.searchText("absent", true, false);
    ASSERT_TRUE(H::waitFor([&] { return w.browser.searches >= 6; }));
    EXPECT_EQ(w.browser.matches, 0);

    // An allowed link loads the next page in place.
    H::moveTo(upper);
    H::click(lower);
    ASSERT_TRUE(H::waitFor([&] {
        return w.browser.title == "Second page" && w.browser.finished.back() == fixture("second.html");
    }, 20000)) << w.browser.title;
    ASSERT_TRUE(H::waitFor([&] { return screenColourAt(upper) == juce::Colour(0xff00ff00); }, 10000));

    // Every page sees the script object, whose exec answers its fixed text.
    w.browser.goToURL(fixture("script.html"));
    ASSERT_TRUE(H::waitFor([&] { return w.browser.title.startsWith("exec"); }, 20000)) << w.browser.title;
    EXPECT_EQ(w.browser.title, "exec answers");
}

// A view is made without waiting for its page program; closed before the program runs, the program is stopped
// and reaped at once and the view's pipes are closed.
TEST_F(GuiWebView, ViewsClosedBeforeTheirPageProgramRunsLeaveNothingBehind)
{
    ASSERT_EQ(jweb_pagechild_init(), 0) << "no page child program was built";
    // A first view made and closed: what the library opens once for good is open before the count.
    std::make_unique<Window>()->browser.goToURL(fixture("first.html"));
    const int children = childProcesses(), descriptors = openDescriptors();
    for (int i = 0; i < 5; i++) {
        auto w = std::make_unique<Window>();
        w->browser.goToURL(fixture("first.html"));
        EXPECT_EQ(childProcesses(), children + 1) << "view " << i << " started no page program";
    }
    EXPECT_EQ(childProcesses(), children) << "a page program outlived its view";
    EXPECT_EQ(openDescriptors(), descriptors) << "a view's pipes outlived it";
}

} // namespace
