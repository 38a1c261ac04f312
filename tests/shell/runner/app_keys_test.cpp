// The built application with real input, end to end: two boxes selected with real clicks are nudged with
// an arrow key; in a longer sequence they are dragged with the mouse, nudged, duplicated with Ctrl+D, the
// copies deleted, and Ctrl+Z undoes it step by step. After each step the patcher is saved and the file equals
// the step's expected fixture: the short test saves by handing the running application a small patcher whose
// loadbang sends "write" to it, the long one with Ctrl+S (a patcher handed over opens a window, which takes
// the keyboard). A third test duplicates with Ctrl+D, drags the copy and duplicates again: the second copy
// repeats the dragged step. Every wait is on a condition (window shown, file written), each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace app_keys_tests {
namespace {

using namespace plix_app_test;


/* The application on keys_edit.plixpat, its window found, its boxes drawn and its view unlocked; the steps
   below type and click into it and save it. */
class GuiAppWindowKeysSession : public KeysEditWindowTest {
protected:
    /* Saves with Ctrl+S in the window, as a user would, and answers the file written (empty when none came
       within a minute). The file is removed first, so what is read is this save's (written whole: the
       application writes a temporary file and renames it). Unlike a save handed over, this opens no window of
       its own, so the keyboard stays with the patcher for the keys that follow. */
    std::string savedWithKeys()
    {
        std::filesystem::remove(file);
        key(XK_s, true);
        if (!waitFor([&] { return std::filesystem::exists(file); }))
            return "";
        return normalised(file);
    }
    std::string fixture(const char *name) { return normalised(kFixtures + "/" + name); }
    /* A click at a point of the canvas (window coordinates below its top), Shift held when asked. */
    void click(int x, int y, bool shift)
    {
        if (shift)
            modifier(XK_Shift_L, true);
        pointerTo(x, y);
        button(true);
        button(false);
        if (shift)
            modifier(XK_Shift_L, false);
    }
    void key(KeySym sym, bool ctrl)
    {
        if (ctrl)
            modifier(XK_Control_L, true);
        tapKey(sym);
        if (ctrl)
            modifier(XK_Control_L, false);
    }
    /* Select "t b" (40 40) and "print edited" (220 100) with real clicks, Shift adding the second. */
    void selectTwoBoxes()
    {
        click(100, 51, false);
        click(290, 111, true);
    }
};

TEST_F(GuiAppWindowKeysSession, TwoBoxesClickedAndNudgedWithTheArrowKeySaveMoved)
{
    open();
    if (HasFatalFailure())
        return;
    selectTwoBoxes();
    // One step right by one pixel (the grid is not snapped to).
    key(XK_Right, false);
    ASSERT_TRUE(savedAs("keys_edit_nudged.plixpat")) << "after the nudge:\n" << readFile(file) << app.output();
}

// Every step is saved with Ctrl+S: a save handed over opens the handing patcher's window, which takes the
// keyboard, and the next key would go there.
TEST_F(GuiAppWindowKeysSession, DragNudgeDuplicateDeleteAndThreeUndosSaveTheExpectedFileAtEachStep)
{
    open();
    if (HasFatalFailure())
        return;
    selectTwoBoxes();

    // Both boxes dragged by the first, 30 right and 20 down: one undo step.
    ASSERT_TRUE(dragIn(w, 100, top + 51, 130, top + 71, 6));
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_dragged.plixpat")) << "after the drag; " << app.output();
    // Two edits of one name less than 200 ms apart join one undo step, and the drag and the nudge are both
    // "Move boxes": the nudge comes a user's pause after the drag ended (before the save was written) on the
    // monotonic clock the application reads too, so they stay two steps however fast the test runs.
    const auto dragSaved = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return std::chrono::steady_clock::now() > dragSaved + std::chrono::milliseconds(250); }));

    // One press, so that the nudge is one undo step whatever the time between presses (nudges close together
    // join one step).
    key(XK_Right, false);
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_dragged_nudged.plixpat")) << "after the nudge; " << app.output();
    key(XK_d, true);
    // The copies are in front, 15 right and 15 down (the controller's own offset for a first duplicate).
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_duplicated.plixpat")) << "after Ctrl+D; " << app.output();
    // The copies are selected: Delete takes them away again.
    key(XK_Delete, false);
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_dragged_nudged.plixpat")) << "after Delete; " << app.output();
    // Undo the delete, the duplicate and the nudge; the drag is left, and a fourth undo takes it back too.
    for (int i = 0; i < 3; i++)
        key(XK_z, true);
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_dragged.plixpat")) << "after three undos; " << app.output();
    key(XK_z, true);
    ASSERT_EQ(savedWithKeys(), fixture("keys_edit_undone.plixpat")) << "after the fourth undo; " << app.output();
}

} // namespace

namespace {

using namespace plix_app_test;

// Ctrl+D twice with the first copy dragged between them: the second copy repeats the step from the original
// to where the first copy was dragged.
TEST_F(GuiAppWindowKeysSession, ACopyDraggedBetweenTwoCtrlDSetsTheStepOfTheSecond)
{
    open();
    if (HasFatalFailure())
        return;
    // A box is drawn there: its edge makes the region (window coordinates below the canvas top) contrast.
    auto drawnAt = [&](int x0, int y0, int x1, int y1) {
        XImage *img = picture(w);
        if (!img)
            return false;
        const bool drawn = pictureContrast(img, x0, top + y0, x1, top + y1) >= 60;
        XDestroyImage(img);
        return drawn;
    };
    click(100, 51, false);   // "t b", 80 x 22 at 40 40
    key(XK_d, true);
    // The copy at 55 55 is drawn right of the original's right edge (120) too.
    ASSERT_TRUE(waitFor([&] { return drawnAt(122, 53, 137, 58); })) << app.output();
    // Dragged 50 right, pressed where the original is not.
    ASSERT_TRUE(dragIn(w, 130, top + 70, 180, top + 70, 6));
    ASSERT_TRUE(waitFor([&] { return drawnAt(172, 53, 187, 58); })) << app.output();
    key(XK_d, true);
    const std::string saved = savedWithKeys();
    EXPECT_NE(saved.find("\"patching_rect\":[105.0,55.0,80.0,22.0]"), std::string::npos)
        << "the first copy, dragged; " << saved;
    EXPECT_NE(saved.find("\"patching_rect\":[170.0,70.0,80.0,22.0]"), std::string::npos)
        << "the second copy, 65 right and 15 down of the first; " << saved;
}

} // namespace
} // namespace app_keys_tests
