// The built application taking a file dropped from another program, end to end: a test program drops a file
// on the unlocked canvas through the X drag-and-drop protocol, as a file manager would; a file of no known kind
// becomes a message box "read <file>" at the drop point, which the patcher writes to its file; a patcher file
// dropped on an embedded-patcher box becomes what that box shows; Ctrl+Z then takes either drop back. Every
// wait is on a condition, bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"
#include "gui_harness/XdndSource.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace plix_app_test;

class GuiAppWindowDrop : public AppWindowTest {
protected:
    /* Drops the file at window point (x, y) as another program does: the protocol carries the root point. */
    ::testing::AssertionResult droppedAt(AppSession &app, Window w, int x, int y, const std::string &path)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        plix_gui_test::XdndSource source(display);
        const Window target = source.targetAt(rx, ry);
        if (target == 0)
            return ::testing::AssertionFailure() << "no window under the point takes drops";
        if (!source.drop(target, rx, ry, "file://" + path + "\r\n"))
            return ::testing::AssertionFailure() << "accepted " << source.accepted << " finished " << source.done
                                                 << "; the application wrote:\n" << app.output();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(GuiAppWindowDrop, AFileDroppedOnTheCanvasBecomesABoxAndUndoTakesItBack)
{
    AppSession app;
    const std::string file = app.root() + "/cord_drag.plixpat";
    std::filesystem::copy_file(kFixtures + "/cord_drag.plixpat", file);
    const std::string dropped = app.root() + "/notes.dat";
    std::ofstream(dropped) << "some bytes\n";
    app.start(file);

    Window w = shownWindow("cord_drag");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    unsigned long lockedColour = 0;
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top, &lockedColour))
        << "the boxes are not drawn; the application wrote:\n" << app.output();
    ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));

    // Drop the file at canvas point (300, 120).
    ASSERT_TRUE(droppedAt(app, w, 300, top + 120, dropped));

    const std::string made = "{\"box\":{\"plixclass\":\"message\"";
    const std::string text = "\"text\":\"read" + dropped + "\"";
    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat")) << app.output();
    std::string saved;
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(text) != std::string::npos;
    })) << "the dropped file made no message box; the file:\n" << saved << "\nthe application wrote:\n"
        << app.output();
    // It stands where it was dropped.
    const size_t at = saved.find(text);
    const size_t box = saved.rfind(made, at);
    ASSERT_NE(box, std::string::npos);
    const std::string entry = saved.substr(box, saved.find("}", at) - box);
    EXPECT_NE(entry.find("\"patching_rect\":[300.0,120.0,"), std::string::npos) << entry;

    // A click on the empty canvas gives the window the keyboard; Ctrl+Z there takes the drop back.
    ASSERT_TRUE(movePointer(w, 380, top + 20));
    ASSERT_TRUE(setButton(true));
    ASSERT_TRUE(setButton(false));
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << app.output();
    EXPECT_TRUE(ctrlKey(XK_z));
    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat")) << app.output();
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(text) == std::string::npos;
    })) << "undo left the dropped box; the file:\n" << saved << "\nthe application wrote:\n" << app.output();
}

TEST_F(GuiAppWindowDrop, APatcherFileDroppedOnAnEmbeddedPatcherBoxBecomesWhatItShows)
{
    AppSession app;
    const std::string file = app.root() + "/box_drop.plixpat";
    std::filesystem::copy_file(kFixtures + "/box_drop.plixpat", file);
    const std::string dropped = app.root() + "/inner.plixpat";
    std::ofstream(dropped) << R"({"patcher": {"boxes": [{"box": {"id": "obj-1", "plixclass": "newobj",
        "text": "print inner", "patching_rect": [10.0, 10.0, 80.0, 22.0]}}]}})";
    app.start(file);

    Window w = shownWindow("box_drop");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    unsigned long lockedColour = 0;
    // Across the left edge of the "print dragged" box: canvas, then the box.
    ASSERT_TRUE(boxesDrawn(w, 212, 185, 228, 190, top, &lockedColour, "box_drop_start.ppm"))
        << "the boxes are not drawn (box_drop_start.ppm); the application wrote:\n" << app.output();
    ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));

    // Drop the file inside the box (40, 40, 160, 100): the box offers one action, which runs at once.
    ASSERT_TRUE(droppedAt(app, w, 100, top + 80, dropped));

    const std::string named = "\"name\":\"" + dropped + "\"";
    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat")) << app.output();
    std::string saved;
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(named) != std::string::npos;
    })) << "the box did not take the dropped patcher; the file:\n" << saved << "\nthe application wrote:\n"
        << app.output();
    // The box took it: the patcher made no box of its own for the file.
    const size_t at = saved.find(named);
    const size_t box = saved.rfind("{\"box\":{", at);
    ASSERT_NE(box, std::string::npos);
    EXPECT_NE(saved.substr(box, at - box).find("\"plixclass\":\"bpatcher\""), std::string::npos) << saved;
    size_t boxes = 0;
    for (size_t k = saved.find("{\"box\":{"); k != std::string::npos; k = saved.find("{\"box\":{", k + 1))
        ++boxes;
    EXPECT_EQ(boxes, 4u) << "the patcher made a box for the file too:\n" << saved;

    // Ctrl+Z takes the drop back.
    ASSERT_TRUE(movePointer(w, 380, top + 20));
    ASSERT_TRUE(setButton(true));
    ASSERT_TRUE(setButton(false));
    ASSERT_TRUE(waitFor([&] { return focused(w); })) << app.output();
    EXPECT_TRUE(ctrlKey(XK_z));
    ASSERT_TRUE(app.handOver(kFixtures + "/cord_drag_save.plixpat")) << app.output();
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(named) == std::string::npos;
    })) << "undo left the dropped patcher in the box; the file:\n" << saved << "\nthe application wrote:\n"
        << app.output();
}

} // namespace
