// The message bar in a real patcher window frame under a window manager, driven by real input: clicking its
// link hands the target to the desktop's program (an xdg-open on PATH that records its argument) only for a
// web link, while the frame hears of every click; ticking "Don't show again" stores the key in the simple
// preferences file, so that after they are read again from disk (as at the next start) messages of that key
// stay hidden.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "platform/platform_open.h"
#include "ui/windows/frame/MessageBarComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/frame_fakes_helper.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <vector>

extern char **environ;

namespace messagebar_window_tests {
namespace {

namespace gh = plix_gui_harness;

struct Window : juce::DocumentWindow {
    Window() : juce::DocumentWindow("message bar test", juce::Colours::grey, juce::DocumentWindow::allButtons, false)
    {
        setUsingNativeTitleBar(true);
    }
    void closeButtonPressed() override {}
};

/* Every program the link starts, so that the test can wait for each to finish. */
std::vector<pid_t> s_started;
int spawnAndKeep(char *const argv[])
{
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    s_started.push_back(pid);
    return 0;
}

class GuiMessageBar : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // An xdg-open of the test's own, first on PATH, that appends its argument to a file beside it.
        ASSERT_TRUE(folder.getFile().createDirectory().wasOk());
        record = folder.getFile().getChildFile("opened.txt");
        auto script = folder.getFile().getChildFile("xdg-open");
        // Unix line ends: the library's default ("\r\n") would name the interpreter "/bin/sh\r".
        ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record.getFullPathName() + "'\n",
                                           false, false, "\n"));
        ASSERT_TRUE(script.setExecutePermission(true));
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (folder.getFile().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        s_started.clear();
        platform_open_setspawn(spawnAndKeep);

        host = std::make_unique<frame_fakes::Host>();
        host->onDesktop = true;
        host->documentWindow = true;
        frame = std::make_unique<PatcherFrameComponent>(*host);
        frame->setSize(700, 300);
        window = std::make_unique<Window>();
        window->setContentNonOwned(frame.get(), true);
        window->setTopLeftPosition(150, 200);
        window->addToDesktop();
        ASSERT_TRUE(gh::showAndWait(*window));
        host->canvas->initBoundsAndVisibility();
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        platform_open_setspawn(nullptr);
        setenv("PATH", oldPath.toRawUTF8(), 1);
        if (t_dictionary *prefs = simpleprefs_dictionary())
            dictionary_deleteentry(prefs, gensym(key.toRawUTF8()));
        folder.getFile().deleteRecursively();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        window.reset();
        frame.reset();
        host.reset();
        gh::settle();
    }
    /* Shows an error in the bar and waits until it has slid out. */
    void showError(const juce::String &message, const juce::String &linkText, const juce::String &link,
                   const juce::String &dontShowKey = {})
    {
        host->hasError = true;
        host->error = {};
        host->error.message = message;
        host->error.linkText = linkText;
        host->error.linkAddress = link;
        host->error.dontShowAgainKey = dontShowKey;
        frame->updateObtrusiveErrors();
        ASSERT_TRUE(gh::waitFor([this] {
            auto *c = frame->getBarContainer(2);
            return c->isSlidOut() && !juce::Desktop::getInstance().getAnimator().isAnimating(c) &&
                   frame->getMessageBar()->isShowing();
        }));
        ASSERT_TRUE(gh::settle());
    }
    /* Waits for every program started so far to end. */
    static void waitForStarted()
    {
        for (pid_t pid : s_started) {
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    juce::StringArray recorded() const
    {
        juce::StringArray lines;
        if (record.existsAsFile())
            lines.addLines(record.loadFileAsString().trimEnd());
        return lines;
    }

    // A key of this run's own: the preferences file may outlive the run.
    const juce::String key = "messagebar_window_test_noshow_" + juce::String(juce::Time::currentTimeMillis());
    juce::TemporaryFile folder;
    juce::File record;
    juce::String oldPath;
    std::unique_ptr<frame_fakes::Host> host;
    std::unique_ptr<PatcherFrameComponent> frame;
    std::unique_ptr<Window> window;
    static gh::Session *session_;
};
gh::Session *GuiMessageBar::session_ = nullptr;

TEST_F(GuiMessageBar, OnlyAWebLinkReachesTheDesktopsProgramButTheFrameHearsEveryClick)
{
    struct Row {
        const char *text, *target;
        bool opens;
    } rows[] = {
        {"https://example.org/looks-safe", "file:///etc/passwd", false},
        {"settings", "plix:preferences", false},
        {"help", "https://example.org/help?a=1&b=2", true},
    };
    for (const auto &r : rows) {
        showError(juce::String("error with ") + r.target, r.text, r.target);
        auto *link = frame->getMessageBar()->getLinkButton();
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->getButtonText(), r.target);
        const auto heardBefore = host->calls.size();
        gh::click(gh::centreOf(*link));
        ASSERT_TRUE(gh::waitFor([&] { return host->calls.size() > heardBefore; })) << r.target;
        EXPECT_EQ(host->calls.back(), std::string("link ") + r.target + " " + r.target);
        EXPECT_EQ(s_started.size(), r.opens ? 1u : 0u) << r.target;
        waitForStarted();
        EXPECT_EQ(recorded(), r.opens ? juce::StringArray(r.target) : juce::StringArray()) << r.target;
        s_started.clear();
    }
}

TEST_F(GuiMessageBar, OnlyAClickOnTheCloseSquareClearsTheErrorAndTheBarThenSlidesAway)
{
    showError("the probe went wrong", {}, {});
    auto *bar = frame->getMessageBar();
    const auto r = bar->getScreenBounds();
    ASSERT_GT(r.getHeight(), 0);
    // Pressed on the square but released beside it: nothing is cleared.
    const juce::Point<int> square(r.getRight() - r.getHeight() / 2, r.getCentreY());
    const auto heardBefore = host->calls.size();
    gh::drag(square, square.translated(-3 * r.getHeight(), 0));
    ASSERT_TRUE(gh::settle());
    for (size_t i = heardBefore; i < host->calls.size(); i++)
        EXPECT_NE(host->calls[i], "clear error");
    // A click on the square asks the host to clear the first error.
    gh::click(square);
    ASSERT_TRUE(gh::waitFor([&] { return !host->calls.empty() && host->calls.back() == "clear error"; }));
    // The host cleared it: the bar slides away.
    host->hasError = false;
    frame->updateObtrusiveErrors();
    ASSERT_TRUE(gh::waitFor([this] {
        auto *c = frame->getBarContainer(2);
        return !c->isSlidOut() && !juce::Desktop::getInstance().getAnimator().isAnimating(c);
    }));
}

TEST_F(GuiMessageBar, DontShowAgainTickedWithTheMouseHoldsWhenThePreferencesAreReadAgain)
{
    showError("Unsaved changes were restored!", {}, {}, key);
    auto *box = frame->getMessageBar()->getCheckBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isShowing());
    gh::click(gh::centreOf(*box));
    ASSERT_TRUE(gh::waitFor([box] { return box->getToggleState(); }));
    EXPECT_TRUE(MessageBarComponent::isDontShowAgainChosen(key));

    // The file is written back from the main queue; reading it again stands for the next start.
    short path = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &path), 0);
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();   // the application's pump runs the main queue; this process has none
        t_dictionary *d = nullptr;
        t_atom_long v = 0;
        const bool stored = dictionary_read(SIMPLEPREFS_FILENAME, path, &d) == 0 && d &&
                            dictionary_getlong(d, gensym(key.toRawUTF8()), &v) == 0 && v == 1;
        if (d)
            object_free(d);
        return stored;
    }));
    simpleprefs_reset_for_tests();
    simpleprefs_init();
    EXPECT_TRUE(MessageBarComponent::isDontShowAgainChosen(key));

    host->hasError = false;
    frame->updateObtrusiveErrors();
    host->hasError = true;
    frame->updateObtrusiveErrors();
    ASSERT_TRUE(gh::waitFor([this] { return !juce::Desktop::getInstance().getAnimator().isAnimating(frame->getBarContainer(2)); }));
    EXPECT_FALSE(frame->getBarContainer(2)->isSlidOut());
}

} // namespace
} // namespace messagebar_window_tests
