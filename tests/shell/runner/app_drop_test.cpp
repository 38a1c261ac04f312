// The built application taking a file dropped from another program, end to end: a test program drops a file
// on the unlocked canvas through the X drag-and-drop protocol, as a file manager would; a file of no known kind
// becomes a message box "read <file>" at the drop point, which the patcher writes to its file; a patcher file
// dropped on an embedded-patcher box becomes what that box shows; Ctrl+Z then takes either drop back. A
// dropped object name opens an empty object box at the drop point with the name typed in, where the user goes
// on typing; Ctrl+Z takes back the typing, then the drop. Every wait is on a condition, bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"
#include "gui_harness/XdndSource.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace app_drop_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowDrop : public AppWindowTest {
protected:
    /* Drops the file at window point (x, y) as another program does: the protocol carries the root point.
       With asText, what is dropped is the text itself instead of a file. */
    ::testing::AssertionResult droppedAt(AppSession &app, Window w, int x, int y, const std::string &path,
                                         bool asText = false)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
        plix_gui_test::XdndSource source(display);
        const Window target = source.targetAt(rx, ry);
        if (target == 0)
            return ::testing::AssertionFailure() << "no window under the point takes drops";
        if (!(asText ? source.dropText(target, rx, ry, path)
                     : source.drop(target, rx, ry, "file://" + path + "\r\n")))
            return ::testing::AssertionFailure() << "accepted " << source.accepted << " finished " << source.done
                                                 << "; the application wrote:\n" << app.output();
        return ::testing::AssertionSuccess();
    }
    /* A click on the empty canvas at window point (x, y), waited for until the window has the keyboard. */
    ::testing::AssertionResult clickToFocus(Window w, int x, int y)
    {
        if (!movePointer(w, x, y) || !setButton(true) || !setButton(false))
            return ::testing::AssertionFailure() << "the pointer or button never moved";
        if (!waitFor([&] { return focused(w); }))
            return ::testing::AssertionFailure() << "the window never took the keyboard";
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

TEST_F(GuiAppWindowDrop, ADroppedObjectNameIsTypedIntoANewBoxWhereTheUserGoesOnTyping)
{
    AppSession app;
    const std::string file = app.root() + "/cord_drag.plixpat";
    std::filesystem::copy_file(kFixtures + "/cord_drag.plixpat", file);
    auto count = [](const std::string &text) {
        size_t n = 0;
        for (size_t k = text.find("{\"box\":{"); k != std::string::npos; k = text.find("{\"box\":{", k + 1))
            ++n;
        return n;
    };
    const size_t boxesBefore = count(normalised(file));
    app.start(file);

    Window w = shownWindow("cord_drag");
    ASSERT_NE(w, 0u) << "no window titled after the file; the application wrote:\n" << app.output();
    int top = -1;
    unsigned long lockedColour = 0;
    ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top, &lockedColour))
        << "the boxes are not drawn; the application wrote:\n" << app.output();
    ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));
    // A click on the empty canvas gives the window the keyboard, as the user's own window has it.
    ASSERT_TRUE(clickToFocus(w, 380, top + 20)) << app.output();

    // Drop the name as text at canvas point (300, 120).
    ASSERT_TRUE(droppedAt(app, w, 300, top + 120, "print", true));

    // The box is open for typing with the name typed in: completion offers the class as it does to typing.
    std::string title;
    ASSERT_TRUE(waitFor([&] { return findTitled(DefaultRootWindow(display), "completion: ", title) != 0; }))
        << "no completion popup; the application wrote:\n" << app.output();
    EXPECT_EQ(title, "completion: print");
    // The user goes on typing an argument, then enters it.
    auto tap = [&](KeySym sym) {
        const KeyCode k = XKeysymToKeycode(display, sym);
        return setKey(k, true) && setKey(k, false);
    };
    ASSERT_TRUE(tap(XK_space) && tap(XK_7) && tap(XK_Return));
    const std::string text = "\"text\":\"print7\"";
    ASSERT_TRUE(handedOverAndShown(app, "cord_drag_save"));
    std::string saved;
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(text) != std::string::npos;
    })) << "the typed box is not in the file:\n" << saved << "\nthe application wrote:\n" << app.output();
    const size_t at = saved.find(text);
    const size_t box = saved.rfind("{\"box\":{", at);
    ASSERT_NE(box, std::string::npos);
    const std::string entry = saved.substr(box, saved.find("}", at) - box);
    EXPECT_NE(entry.find("\"plixclass\":\"newobj\""), std::string::npos) << entry;
    EXPECT_NE(entry.find("\"patching_rect\":[300.0,120.0,"), std::string::npos) << entry;
    EXPECT_EQ(count(saved), boxesBefore + 1) << saved;

    // Ctrl+Z on the canvas takes back the typing (the box stays, without its text), then the drop. Each click
    // is somewhere else: two at one place would be a double click, which opens a new box.
    ASSERT_TRUE(clickToFocus(w, 380, top + 80)) << app.output();
    EXPECT_TRUE(ctrlKey(XK_z));
    ASSERT_TRUE(handedOverAndShown(app, "cord_drag_save"));
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return saved.find(text) == std::string::npos;
    })) << "undo left the typed text; the file:\n" << saved << "\nthe application wrote:\n" << app.output();
    EXPECT_EQ(count(saved), boxesBefore + 1) << saved;
    ASSERT_TRUE(clickToFocus(w, 160, top + 110)) << app.output();
    EXPECT_TRUE(ctrlKey(XK_z));
    ASSERT_TRUE(handedOverAndShown(app, "cord_drag_save"));
    ASSERT_TRUE(waitFor([&] {
        saved = withoutSpace(readFile(file));
        return count(saved) == boxesBefore;
    })) << "undo left the dropped box; the file:\n" << saved << "\nthe application wrote:\n" << app.output();
}

} // namespace
} // namespace app_drop_tests
