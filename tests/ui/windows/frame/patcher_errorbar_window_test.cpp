// A patcher's "errorwithlink" in its own real window under a window manager, driven by real input: the
// message shows in the window's message bar (its yellow face on the screen) with the link as the button's
// text; a click on an https link hands it to the desktop's program (an xdg-open on PATH that records its
// argument); a "plix:" link naming a message an error bar may not send is refused and sends nothing; a click
// on the bar's close square clears the patcher's error and the bar slides away.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include "files/search/search.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "platform/platform_open.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/MessageBarComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

// The fixture opens a real patcher window and puts its own xdg-open first on PATH, with
// spawnAndKeep as the hook that starts programs. A test sends the error message, waits for barOut,
// clicks in the bar and then reads three things: the programs in s_started, the argument the
// script wrote to opened.txt, and the patcher's own error count. The order matters after a click
// on a link, because the file is complete only once the started program has been waited for.
extern char **environ;

namespace patcher_errorbar_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// Filled by spawnAndKeep and emptied in SetUp, so its size counts the programs started by the
// current test alone.
std::vector<pid_t> s_started;
// Returns 0 and keeps the process id when the program started, or -1 with nothing kept when it did
// not. posix_spawnp looks argv[0] up on PATH, which is how the script from SetUp is found before
// any installed xdg-open.
int spawnAndKeep(char *const argv[])
{
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return -1;
    s_started.push_back(pid);
    return 0;
}

class GuiPatcherErrorBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
    }
    static void TearDownTestSuite()
    {
        // icons_ is still 0 when loading the interface failed, because the assertion in
        // SetUpTestSuite returns before the icons are added. There is then no search path entry to
        // remove.
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(folder.getFile().createDirectory().wasOk());
        record = folder.getFile().getChildFile("opened.txt");
        auto script = folder.getFile().getChildFile("xdg-open");
        // The script joins its arguments into one line and appends it, so a second start would add
        // a second line and fail the comparison with a one-element array.
        ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + record.getFullPathName() + "'\n",
                                           false, false, "\n"));
        ASSERT_TRUE(script.setExecutePermission(true));
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (folder.getFile().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        s_started.clear();
        platform_open_setspawn(spawnAndKeep);

        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [150, 150, 640, 360], "boxes": []}})";
        // Fills the four pointers the tests use. TearDown frees only the patcher, and does so only
        // if this step got far enough to set it.
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("errorbar.plixpat", text, patcher, view, frame, window));
    }
    void TearDown() override
    {
        platform_open_setspawn(nullptr);
        setenv("PATH", oldPath.toRawUTF8(), 1);
        folder.getFile().deleteRecursively();
        // With false the animations stop where they are instead of jumping to their end, so no bar
        // is still sliding when the patcher is freed.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }
    /* The patcher is sent "errorwithlink" with these words (the last the link). */
    void sendError(const std::vector<const char *> &words)
    {
        // Every word becomes a symbol atom of its own, so {"see", "plix:hidecursor"} is sent as
        // two arguments and the link is recognised by being last.
        std::vector<atom> av(words.size());
        for (size_t i = 0; i < words.size(); i++)
            atom_setsym(&av[i], gensym(words[i]));
        typedmess((object *)patcher, gensym("errorwithlink"), (short)av.size(), av.data());
    }
    // The animator has to be idle as well, since a click position computed from a bar that is
    // still moving could miss its target.
    bool barOut() const
    {
        auto *c = frame->getBarContainer(2);
        return c->isSlidOut() && !juce::Desktop::getInstance().getAnimator().isAnimating(c) &&
               frame->getMessageBar()->isShowing();
    }
    /* The share of the bar's pixels on the screen that are its yellow face. */
    double yellowShare() const
    {
        const juce::Image shot = gh::grabScreen(frame->getMessageBar()->getScreenBounds());
        // A failed grab counts as no yellow. The checks for an absent bar accept that, while the
        // check for a shown bar fails on it.
        if (!shot.isValid())
            return 0;
        int yellow = 0;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++) {
                const juce::Colour c = shot.getPixelAt(x, y);
                // Adds 1 for a pixel in the range. The upper limit on blue keeps white out: (250,
                // 230, 160) counts, (255, 255, 255) does not.
                yellow += c.getRed() >= 245 && c.getGreen() >= 225 && c.getBlue() >= 140 && c.getBlue() <= 190;
            }
        return (double)yellow / (shot.getWidth() * shot.getHeight());
    }
    // Asks for error 0, 1, 2 and so on until one has no message. The pointer is reset on each
    // turn, so an index that leaves it untouched ends the count, and the limit of 16 ends the loop
    // in any case.
    long errorCount() const
    {
        long n = 0;
        while (n < 16) {
            const char *message = nullptr;
            jpatcher_get_obtrusiveerror(patcher, n, nullptr, &message, nullptr, nullptr, nullptr, nullptr, nullptr);
            if (!message)
                break;
            n++;
        }
        return n;
    }
    // Gives an empty list when the script never ran. The trim drops the newline that printf
    // writes, so that one start yields exactly one line.
    juce::StringArray recorded() const
    {
        juce::StringArray lines;
        if (record.existsAsFile())
            lines.addLines(record.loadFileAsString().trimEnd());
        return lines;
    }

    juce::TemporaryFile folder;
    juce::File record;
    juce::String oldPath;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    static gh::Session *session_;
    static short icons_;
};
gh::Session *GuiPatcherErrorBar::session_ = nullptr;
short GuiPatcherErrorBar::icons_ = 0;

TEST_F(GuiPatcherErrorBar, AnErrorWithALinkShowsInTheBarItsWebLinkOpensAndTheCloseSquareClearsIt)
{
    ASSERT_LT(yellowShare(), 0.05) << "no bar before the error";
    const char *link = "https://example.org/help?topic=probe";
    sendError({"the", "probe", "failed", link});
    ASSERT_TRUE(gh::waitFor([this] { return barOut(); })) << "the bar slides out";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(errorCount(), 1);
    auto *button = frame->getMessageBar()->getLinkButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonText(), link);
    EXPECT_GT(yellowShare(), 0.5) << "the bar's face is on the screen";
    gh::saveSnapshot(*frame, "patcher_errorbar_shown");

    gh::click(gh::centreOf(*button));
    // The start has to be seen first: with s_started still empty, the loop below would wait for
    // nothing and the file could be read too early.
    ASSERT_TRUE(gh::waitFor([] { return s_started.size() == 1; })) << "the desktop's program was started";
    for (pid_t pid : s_started) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    EXPECT_EQ(recorded(), juce::StringArray(link));

    // The close square, at the bar's right end.
    const auto r = frame->getMessageBar()->getScreenBounds();
    // The square is as wide as the bar is high, so its centre lies half the height in from the
    // right end: a bar ending at x 790 with height 24 is clicked at x 778.
    gh::click({r.getRight() - r.getHeight() / 2, r.getCentreY()});
    ASSERT_TRUE(gh::waitFor([this] { return errorCount() == 0; })) << "the click cleared the patcher's error";
    ASSERT_TRUE(gh::waitFor([this] {
        auto *c = frame->getBarContainer(2);
        return !c->isSlidOut() && !juce::Desktop::getInstance().getAnimator().isAnimating(c);
    })) << "the bar slides away";
    ASSERT_TRUE(gh::settle());
    EXPECT_LT(yellowShare(), 0.05) << "the bar has left the screen";
}

TEST_F(GuiPatcherErrorBar, APlixLinkToAMessageTheBarMayNotSendIsRefusedAndSendsNothing)
{
    sendError({"see", "plix:hidecursor"});
    ASSERT_TRUE(gh::waitFor([this] { return barOut(); }));
    ASSERT_TRUE(gh::settle());
    auto *button = frame->getMessageBar()->getLinkButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonText(), "plix:hidecursor");
    // Capturing starts before the click so that the refusal posted in answer to it is included.
    post_capture_begin();
    gh::click(gh::centreOf(*button));
    ASSERT_TRUE(gh::settle());
    const std::string posted = post_capture_end();
    EXPECT_NE(posted.find("link refused: \"hidecursor\""), std::string::npos) << posted;
    EXPECT_TRUE(s_started.empty()) << "nothing was handed to the desktop";
    EXPECT_EQ(errorCount(), 1) << "the error stays until it is closed";
}

} // namespace
} // namespace patcher_errorbar_window_tests
