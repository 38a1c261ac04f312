// The message bar of the built application across a restart, with real input: a patcher whose object reports
// an obtrusive error under a "Don't show again" key shows the yellow bar; ticking its check box with the mouse
// records the choice in the settings folder; after a quit and a new start on the same settings, that error no
// longer shows while an error of another key, reported later in the same run, still does. The reporting object
// is a test plug-in (plixtest_obtrusive) found in the user's packages folder. A click on the bar reveals the
// object at fault, in its own patcher's window when it lives in a subpatcher. Every wait is on a condition.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <string>

namespace {

using namespace plix_app_test;

/* Where the bar shows in a window's picture: the rows of its yellow at the picture's middle column and the
   last yellow column of its middle row. */
struct BarBand {
    int top = -1, bottom = -1, right = -1;
    bool shown() const { return top >= 0 && bottom - top >= 12; }
    bool operator==(const BarBand &o) const { return top == o.top && bottom == o.bottom && right == o.right; }
};

/* The bar's vertical gradient runs from (255, 242, 182) to (250, 231, 147). */
bool isBarYellow(unsigned long p)
{
    const int r = (int)((p >> 16) & 0xff), g = (int)((p >> 8) & 0xff), b = (int)(p & 0xff);
    return r >= 245 && g >= 224 && g <= 248 && b >= 140 && b <= 190;
}

class GuiAppMessageBar : public AppWindowTest {
protected:
    BarBand band(Window w)
    {
        BarBand out;
        XImage *img = picture(w);
        if (!img)
            return out;
        const int x = img->width / 2;
        for (int y = 0; y < img->height; ++y) {
            if (!isBarYellow(XGetPixel(img, x, y))) {
                if (out.top >= 0)
                    break;
                continue;
            }
            if (out.top < 0)
                out.top = y;
            out.bottom = y;
        }
        if (out.top >= 0) {
            const int mid = (out.top + out.bottom) / 2;
            for (int cx = img->width - 1; cx >= 0; --cx)
                if (isBarYellow(XGetPixel(img, cx, mid))) {
                    out.right = cx;
                    break;
                }
        }
        if (out.shown())
            keepPicture(img, "app_messagebar_" + std::to_string(w) + ".ppm");
        XDestroyImage(img);
        return out;
    }
    /* Waits for the bar to have slid out whole (25 of its 26 rows yellow, the last its edge line) and to stay
       where it is from one picture to the next. */
    bool settledBand(Window w, BarBand &out)
    {
        BarBand last;
        return waitFor([&] {
            const BarBand now = band(w);
            const bool settled = now.shown() && now.bottom - now.top >= 23 && now == last;
            last = now;
            out = now;
            return settled;
        });
    }
    /* Whether a file under the folder holds the text. */
    static bool someFileHolds(const std::string &folder, const std::string &text)
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec) && readFile(it->path().string()).find(text) != std::string::npos)
                return true;
        return false;
    }
    /* The plug-in in the user's packages folder of the session (its documents folder is the session's). */
    static void installProbe(AppSession &app)
    {
        const std::string docs = app.root() + "/documents";
        const std::filesystem::path externals = docs + "/Plix/Packages/obtrusiveprobe/externals";
        std::filesystem::create_directories(externals);
        std::filesystem::copy(std::filesystem::path(PLIX_TEST_APP_BUNDLES) / "plixtest_obtrusive.qxo",
                              externals / "plixtest_obtrusive.qxo", std::filesystem::copy_options::recursive);
        app.setEnv("XDG_DOCUMENTS_DIR", docs);
    }
};

TEST_F(GuiAppMessageBar, DontShowAgainTickedWithTheMouseHoldsAfterARestart)
{
    AppSession app;
    installProbe(app);
    const std::string first = app.root() + "/noshow_first.plixpat";
    const std::string second = app.root() + "/noshow_second.plixpat";
    std::filesystem::copy_file(kFixtures + "/noshow_first.plixpat", first);
    std::filesystem::copy_file(kFixtures + "/noshow_second.plixpat", second);

    // First run: the error shows in the bar; its check box is ticked by a click.
    app.start(first);
    Window a = shownWindow("noshow_first");
    ASSERT_NE(a, 0u) << app.output();
    ASSERT_TRUE(waitFor([&] { return app.output().find("reported plixtest_noshow_first") != std::string::npos; }))
        << "the probe never reported its error; the application wrote:\n" << app.output();
    BarBand bar;
    ASSERT_TRUE(settledBand(a, bar)) << "the error never showed in the bar; the application wrote:\n" << app.output();
    // The check box ends 31 pixels left of the bar's right end (the close button and its margins).
    ASSERT_GT(bar.right, 200);
    ASSERT_TRUE(click(a, bar.right - 40, (bar.top + bar.bottom) / 2));
    ASSERT_TRUE(waitFor([&] { return someFileHolds(app.root() + "/config", "plixtest_noshow_first"); }))
        << "the choice never reached the settings folder; the application wrote:\n" << app.output();
    ASSERT_EQ(app.quit(), 0) << app.output();
    ASSERT_TRUE(noWindowsLeft());

    // Second run on the same settings: the same error is reported but the bar stays away, while a later
    // patcher's error of another key shows. Both windows' bars are updated by the one main thread in the order
    // the errors came, so once the second shows, the first has had its turn.
    app.start(first);
    a = shownWindow("noshow_first");
    ASSERT_NE(a, 0u) << app.output();
    ASSERT_TRUE(waitFor([&] { return app.output().find("reported plixtest_noshow_first") != std::string::npos; }))
        << "the probe never reported its error after the restart; the application wrote:\n" << app.output();
    ASSERT_TRUE(app.handOver(second)) << app.output();
    Window b = shownWindow("noshow_second");
    ASSERT_NE(b, 0u) << app.output();
    ASSERT_TRUE(waitFor([&] { return band(b).shown(); }))
        << "the other key's error never showed; the application wrote:\n" << app.output();
    EXPECT_FALSE(band(a).shown()) << "the error chosen not to show again shows after the restart";
    EXPECT_EQ(app.quit(), 0) << app.output();
}

// A subpatcher without a window of its own reports in its parent's bar; a click on the bar's text opens the
// subpatcher's window with the object's box revealed.
TEST_F(GuiAppMessageBar, AClickOnTheBarRevealsTheObjectOfASubpatcherInItsOwnWindow)
{
    AppSession app;
    installProbe(app);
    const std::string file = app.root() + "/noshow_reveal.plixpat";
    std::filesystem::copy_file(kFixtures + "/noshow_reveal.plixpat", file);
    app.start(file);
    Window w = shownWindow("noshow_reveal");
    ASSERT_NE(w, 0u) << app.output();
    BarBand bar;
    ASSERT_TRUE(settledBand(w, bar))
        << "the subpatcher's error never showed in the parent's bar; the application wrote:\n" << app.output();
    ASSERT_EQ(findByTitle(DefaultRootWindow(display), "[inner]"), 0u) << "the subpatcher was open before the click";

    ASSERT_TRUE(click(w, 120, (bar.top + bar.bottom) / 2));
    Window sub = 0;
    ASSERT_TRUE(waitFor([&] {
        sub = findByTitle(DefaultRootWindow(display), "[inner]");
        return sub != 0 && viewable(sub);
    })) << "the subpatcher did not open; windows named" << titles(DefaultRootWindow(display))
        << "\nthe application wrote:\n" << app.output();
    // The probe's box lies at 40 700 of the subpatcher, far below the 240 rows its window shows: the reveal
    // scrolls it into view (its grey fill then covers thousands of pixels left of the scroll bar).
    XImage *seen = nullptr;
    int fill = 0;
    const bool revealed = waitFor([&] {
        if (seen)
            XDestroyImage(seen);
        seen = picture(sub);
        if (!seen)
            return false;
        fill = 0;
        for (int y = 0; y < seen->height; ++y)
            for (int x = 0; x < seen->width - 20; ++x)
                fill += isNearColour(XGetPixel(seen, x, y), 0x4a4f4d) ? 1 : 0;
        return fill >= 2000;
    });
    if (seen) {
        if (!revealed)
            keepPicture(seen, "app_messagebar_reveal.ppm");
        XDestroyImage(seen);
    }
    EXPECT_TRUE(revealed) << "the object's box was not scrolled into the subpatcher's window (" << fill
                          << " pixels of its fill)";
    EXPECT_EQ(app.quit(), 0) << app.output();
}

} // namespace
