// The built application's reference sidebar with real input, end to end: a click selects a box, the Object
// menu's Reference opens the window's sidebar on that box's class, and the sidebar draws the class's page from
// the built-in package (its digest in the title line, its sections in the list) beside the canvas. Once for a
// plain class ("pack") and once for division ("/"), whose page is filed under another name than the class's.
// The fixture "reference" holds "pack 0 0" at 40 40 and "/ 2" at 220 100. Every wait is on a condition, each
// bounded; the pictures are kept in the build tree.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace app_reference_tests {
namespace {

using namespace plix_app_test;

// The menu bar's Object menu: New Object, Reference, ... (separators are no rows).
constexpr size_t kObjectMenu = 3, kReferenceRow = 1;

/* The rows of the window's picture, right of column x0 and from row y0 to y1 (the bottom when -1), holding
   text: a dark pixel and a light one in the same row. An empty pane (a blank title line, an empty list and
   details) has none but the toolbar's and the frame's. */
int textRows(XImage *img, int x0, int y0, int y1 = -1)
{
    int n = 0;
    for (int y = y0; y < (y1 < 0 ? img->height - 4 : std::min(y1, img->height - 4)); ++y)
        n += pictureContrast(img, x0, y, img->width - 6, y) >= 120 ? 1 : 0;
    return n;
}

class GuiAppWindowReference : public AppWindowTest {
protected:
    /* Pixels right of column x0 and below row y0 that differ between two pictures. */
    static long differing(XImage *a, XImage *b, int x0, int y0)
    {
        long n = 0;
        for (int y = y0; y < std::min(a->height, b->height) - 4; ++y)
            for (int x = x0; x < std::min(a->width, b->width) - 6; ++x)
                n += XGetPixel(a, x, y) != XGetPixel(b, x, y) ? 1 : 0;
        return n;
    }
    /* A click at (x, y) of the canvas: on a box, it selects it. */
    void select(int x, int y)
    {
        ASSERT_TRUE(movePointer(w, x, top + y)) << "the pointer never reached " << x << "," << y;
        ASSERT_TRUE(setButton(true) && setButton(false)) << "the click never went";
    }
    /* The window's picture once it is wider than `narrow` by the sidebar, its width settled, and the sidebar
       shows a page unlike `unlike` (when given); null when it never does. Kept under `shot`. */
    XImage *sidebarShown(int narrow, XImage *unlike, const std::string &shot)
    {
        XImage *seen = nullptr;
        int last = -1;
        const bool shown = waitFor([&] {
            if (seen)
                XDestroyImage(seen);
            seen = picture(w);
            if (!seen)
                return false;
            const bool settled = seen->width > narrow + 100 && seen->width == last;
            last = seen->width;
            // The title line (the page's digest) beside the canvas's top, then the list and the details.
            return settled && textRows(seen, narrow + 8, top, top + 33) >= 5 &&
                   textRows(seen, narrow + 8, top + 50) >= 40 &&
                   (!unlike || differing(seen, unlike, narrow + 8, top) > 300);
        });
        if (seen)
            keepPicture(seen, shot);
        if (!shown && seen) {
            ADD_FAILURE() << "the sidebar shows no page (" << shot << "): width " << seen->width << " of " << narrow
                          << ", " << textRows(seen, narrow + 8, top, top + 33) << " rows of text in the title line, "
                          << textRows(seen, narrow + 8, top + 50) << " below"
                          << (unlike ? ", " + std::to_string(differing(seen, unlike, narrow + 8, top)) +
                                           " pixels unlike the other page"
                                     : std::string());
            XDestroyImage(seen);
            return nullptr;
        }
        return seen;
    }

    Window w = 0;
    int top = -1;
};

TEST_F(GuiAppWindowReference, TheObjectMenusReferenceShowsThePageOfAPlainClassAndOfDivision)
{
    struct Case {
        const char *name;
        int x, y;   // the box's middle on the canvas
    };
    // Division's page is filed under "%2F".
    const Case cases[] = {{"pack", 80, 51}, {"division", 250, 111}};
    XImage *pages[2] = {nullptr, nullptr};
    int narrow = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        // A launch of its own for each, so that the sidebar shown is the command's alone (an open sidebar
        // follows the selection).
        AppSession launch;
        const std::string patcher = launch.root() + "/reference.plixpat";
        std::filesystem::copy_file(kFixtures + "/reference.plixpat", patcher);
        launch.start(patcher);
        w = shownWindow("reference");
        ASSERT_NE(w, 0u) << launch.launchState(true) << "\n" << launch.output();
        ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top)) << launch.output();
        unsigned long locked = 0;
        {
            XImage *img = nullptr;
            ASSERT_TRUE(waitFor([&] { return (img = picture(w)) != nullptr; }));
            locked = XGetPixel(img, 300, top + 60);
            narrow = img->width;
            XDestroyImage(img);
        }
        ASSERT_TRUE(unlockedByHandOver(launch, w, top, locked));
        // The window takes the keyboard, as a user's click on its empty canvas gives it.
        select(300, 200);
        ASSERT_TRUE(waitFor([&] { return focused(w); })) << "the window never held the keyboard";
        select(cases[i].x, cases[i].y);
        const std::string shot = std::string("app_reference_") + cases[i].name;
        ASSERT_TRUE(chooseFromMenu(w, top, kObjectMenu, kReferenceRow, shot + "_menu.ppm")) << launch.output();
        pages[i] = sidebarShown(narrow, i > 0 ? pages[0] : nullptr, shot + ".ppm");
        ASSERT_NE(pages[i], nullptr) << launch.output();
        ASSERT_EQ(launch.quit(), 0) << launch.output();
    }
    for (XImage *p : pages)
        if (p)
            XDestroyImage(p);
}

} // namespace
} // namespace app_reference_tests
