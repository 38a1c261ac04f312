// The save-by-name strip of a patcher window in a real window under a window manager, driven by real input:
// a click on the toolbar's "savesnippet" button opens the strip beside it with a proposed name selected; a
// typed name and Return write "<name>.plixsnip" (the boxes with their snippet information) into the user's
// snippets folder, the strip says "Snippet Saved!" and fades away; Escape cancels, writes nothing and the
// strip says "Save cancelled"; names with folder parts, "", "." and ".." are refused, nothing is written and
// the strip shows the reason naming them. The strip is read on the screen (its face, then its absence).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/scoped_theme_colour.h"
#include "postcapture.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/commands/favoritesave.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/SaveByNameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace savebyname_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// SetUp points XDG_DATA_HOME at a temporary folder and opens an unlocked patcher whose two boxes
// are both selected, so that the toolbar button is enabled. A test then calls openStrip, enter and
// usually expectFadesAway, in that order, and checks the strip's phase, its text, its pixels on
// the screen and the files below the temporary folder. The helpers contain fatal assertions, which
// only leave the helper itself, so tests wrap the calls in ASSERT_NO_FATAL_FAILURE to stop as
// well.
class GuiSaveByName : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
    }
    static void TearDownTestSuite()
    {
        // Nothing was added to the search path if the suite's setup stopped before the icons, and
        // icons_ is then still 0.
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(home.getFile().createDirectory().wasOk());
        const char *old = std::getenv("XDG_DATA_HOME");
        // Remembers whether the variable was set at all, since oldHome is empty both for an unset
        // variable and for an empty one. TearDown unsets it in the first case and writes the old
        // value back in the second.
        hadHome = old != nullptr;
        oldHome = old ? old : "";
        setenv("XDG_DATA_HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        // Only the path is formed here. The folder is not created, so a test that saves nothing
        // may find it missing and has to accept that.
        snippets = home.getFile().getChildFile("Norvane/Plix/snippets");
        favoritesave_resetdisappearance();

        patcherview_initclass();
        // The text is put together around toolbarId, which lets a derived fixture open the same
        // patcher with another toolbar.
        const std::string text =
            std::string(R"({"patcher": {"rect": [120, 120, 900, 380], "toolbarvisible": 1, "toolbarid": ")") +
            toolbarId + R"(", "boxes": [)"
            R"({"box": {"plixclass": "newobj", "id": "obj-1", "text": "+ 1", "patching_rect": [40, 40, 50, 22]}},)"
            R"({"box": {"plixclass": "newobj", "id": "obj-2", "text": "+ 2", "patching_rect": [40, 100, 50, 22]}}],)"
            R"("lines": []}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("savebyname.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(view, gensym("locked"), 0);
        std::vector<atom> av;
        for (object *b = jpatcher_get_firstobject(patcher); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
            av.emplace_back();
            atom_setobj(&av.back(), b);
        }
        ASSERT_EQ(av.size(), 2u) << "the fixture's two boxes";
        // The whole selection is set in one call from the array of both boxes, and the toolbar is
        // then invalidated so that its button can follow the new selection.
        object_attr_setvalueof(view, csym_selectedboxes, (long)av.size(), av.data());
        frame->invalidateToolbar();
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        // Closing is allowed to finish while XDG_DATA_HOME still names the temporary folder. Only
        // then is the variable restored and the folder deleted.
        gh::settle();
        if (hadHome)
            setenv("XDG_DATA_HOME", oldHome.toRawUTF8(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        home.getFile().deleteRecursively();
    }

    SaveByNameComponent &strip() const { return *frame->getSaveByName(); }

    /* Clicks the toolbar button and waits for the strip's entry with its field focused. */
    void openStrip()
    {
        // A request within a second of the strip's disappearance opens nothing, so that time is
        // cleared here. Without this, a test that opens the strip several times in a row could
        // have its click ignored.
        favoritesave_resetdisappearance();
        juce::Component *button = frame->getToolbarItemForCommand("savesnippet");
        ASSERT_NE(button, nullptr) << "the patcher toolbar has the save-as-snippet button";
        ASSERT_TRUE(button->isShowing());
        ASSERT_TRUE(gh::waitFor([&] { return button->isEnabled(); })) << "enabled with boxes selected";
        gh::click(gh::centreOf(*button));
        // Keys go to whatever has the focus, so a visible strip is not enough: text typed before
        // the editor has the focus would be lost to the field.
        ASSERT_TRUE(gh::waitFor([&] {
            return strip().isShowing() && strip().getPhase() == SaveByNameComponent::entry &&
                   strip().getField().getEditor().hasKeyboardFocus(false);
        })) << "the click opened the strip with its field focused";
        // Beside the button, as high as it.
        const juce::Rectangle<int> b = button->getScreenBounds(), s = strip().getScreenBounds();
        EXPECT_EQ(s.getHeight(), b.getHeight());
        EXPECT_EQ(s.getWidth(), SaveByNameComponent::stripWidth);
        EXPECT_EQ(s.getY(), b.getY());
        // Both places are valid because the strip is moved left when it would pass the frame's
        // edge. With an item ending at 730 and a frame 900 wide, a strip of 310 would reach 1040,
        // so it starts at 590 instead.
        EXPECT_TRUE(s.getX() == b.getRight() || s.getRight() == frame->getScreenBounds().getRight())
            << "next to the button, or moved left to end at the frame's edge";
        // The pointer away from the strip, so that it fades when its time is over.
        gh::moveTo(frame->getScreenBounds().getCentre().translated(0, 60));
    }

    /* The share of the strip's screen pixels that show its face (the overlay background). */
    double faceShare() const
    {
        const juce::Colour face = PlixLookAndFeel::interfaceColour("toolbar_overlay_background");
        juce::Rectangle<int> area = strip().getScreenBounds();
        // When the strip no longer has an area of its own, the place stored by expectFadesAway is
        // read instead, so the check still looks where the face used to be.
        if (area.isEmpty())
            area = lastArea;
        const juce::Image shot = gh::grabScreen(area);
        if (!shot.isValid())
            return 0;
        int n = 0;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++) {
                const juce::Colour c = shot.getPixelAt(x, y);
                // Each channel may differ by up to 6. With the face set to (240, 224, 160), a
                // pixel of (236, 229, 158) counts and a white one does not.
                n += std::abs(c.getRed() - face.getRed()) <= 6 && std::abs(c.getGreen() - face.getGreen()) <= 6 &&
                     std::abs(c.getBlue() - face.getBlue()) <= 6;
            }
        return (double)n / (shot.getWidth() * shot.getHeight());
    }

    /* Dark (text) pixels in the strip's phase-text room on the screen. */
    int textPixels() const
    {
        // Counts pixels in a part 90 wide that starts at the text inset. The text colour set below
        // has a brightness of about 0.06 and the face about 0.94, so the limit of 0.45 separates
        // them clearly. A failed grab gives 0.
        const juce::Rectangle<int> s = strip().getScreenBounds();
        const juce::Image shot =
            gh::grabScreen({s.getX() + SaveByNameComponent::textInset, s.getY(), 90, s.getHeight()});
        int n = 0;
        for (int y = 0; shot.isValid() && y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++)
                n += shot.getPixelAt(x, y).getBrightness() < 0.45f;
        return n;
    }

    /* Types the name over the proposal (an empty name clears it) and presses the key. */
    void enter(const juce::String &name, const char *key)
    {
        // This relies on the proposal being selected when the strip opens: typing then replaces
        // all of it, and a single BackSpace empties the field.
        if (name.isEmpty())
            ASSERT_TRUE(gh::pressKey("BackSpace"));
        else
            ASSERT_TRUE(gh::typeText(name));
        // The key is pressed only when the field holds the complete name, as Return would
        // otherwise save under a part of it.
        ASSERT_TRUE(gh::waitFor([&] { return strip().getField().getEditor().getText() == name; }))
            << "the field holds what was typed: " << strip().getField().getEditor().getText();
        ASSERT_TRUE(gh::pressKey(key));
        ASSERT_TRUE(gh::settle());
    }

    /* Waits for the strip to fade away, then checks its face is gone from the screen. */
    void expectFadesAway(int withinMs)
    {
        // The place is noted while the strip is still there, because faceShare may need it after
        // the strip has gone.
        lastArea = strip().getScreenBounds();
        ASSERT_TRUE(gh::waitFor([&] { return !strip().isVisible(); }, withinMs)) << "the strip faded away";
        ASSERT_TRUE(gh::settle());
        EXPECT_LT(faceShare(), 0.05) << "the strip's face left the screen";
        EXPECT_EQ(strip().getOwner(), nullptr) << "the strip let go of its owner";
    }

    // The strip's face and texts in known colours: its face is what the screen is read for.
    ScopedThemeColour faceColour{"toolbar_overlay_background", juce::Colour(0xfff0e0a0)};
    // These overrides are members, so they are in force before SetUp opens the window and end only
    // after TearDown has closed it.
    ScopedThemeColour textColour{"plixwindow_posttext", juce::Colour(0xff101010)};
    ScopedThemeColour fieldColour{"toolbar_searchbar_background", juce::Colours::white};
    ScopedThemeColour fieldText{"toolbar_searchbar_text", juce::Colour(0xff202020)};
    // Read by SetUp when it builds the patcher, so a derived fixture has to change it in its
    // constructor.
    std::string toolbarId = "patchereditor";
    juce::TemporaryFile home;
    juce::File snippets;
    bool hadHome = false;
    juce::String oldHome;
    juce::Rectangle<int> lastArea;
    // Freed in TearDown. The view, frame and window below belong to the opened patcher window and
    // are not deleted by the fixture.
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    static gh::Session *session_;
    static short icons_;
};
gh::Session *GuiSaveByName::session_ = nullptr;
short GuiSaveByName::icons_ = 0;

TEST_F(GuiSaveByName, ATypedNameAndReturnSaveTheSelectionAsASnippetFileAndTheStripFades)
{
    ASSERT_NO_FATAL_FAILURE(openStrip());
    // Read before saving, because the proposal contains the current number and a successful save
    // raises it by one.
    const long serial = favoritesave_serial();
    char proposal[64];
    // The number is padded to three digits: a serial of 7 with the first box "+ 1" gives
    // "snippet-+007".
    std::snprintf(proposal, sizeof proposal, "snippet-+%.3ld", serial); // the class of the first box's object
    EXPECT_EQ(strip().getField().getEditor().getText(), juce::String(proposal));
    EXPECT_EQ(strip().getField().getEditor().getHighlightedRegion().getLength(), (int)std::strlen(proposal))
        << "the proposal is selected, so typing replaces it";
    EXPECT_EQ(strip().getPhaseText(), "Save Snippet");
    // The result is kept instead of asserted at once, so that a picture of the frame can be saved
    // before the test stops.
    const bool face = gh::waitFor([&] { return faceShare() > 0.3; });
    if (!face)
        gh::saveImage(gh::grabScreen(frame->getScreenBounds()), "savebyname_entry");
    ASSERT_TRUE(face) << "the strip's face is on the screen (savebyname_entry.png)";

    ASSERT_NO_FATAL_FAILURE(enter("my pair", "Return"));
    const juce::File saved = snippets.getChildFile("my pair.plixsnip");
    ASSERT_TRUE(gh::waitFor([&] { return saved.existsAsFile(); })) << "Return wrote " << saved.getFullPathName();
    const juce::var file = juce::JSON::parse(saved);
    const juce::var p = file["patcher"];
    EXPECT_EQ(p["snippetinfo"]["name"].toString(), "my pair");
    EXPECT_EQ(p["boxes"].size(), 2) << saved.loadFileAsString();
    // The number moves on by exactly one for the one file saved.
    EXPECT_EQ(favoritesave_serial(), serial + 1);
    EXPECT_EQ(strip().getPhase(), SaveByNameComponent::confirmedResult);
    EXPECT_EQ(strip().getPhaseText(), "Snippet Saved!");
    EXPECT_FALSE(strip().getField().isVisible());
    EXPECT_TRUE(strip().getLink().isVisible()) << "two boxes saved: the link to the browser";
    EXPECT_TRUE(strip().isVisible()) << "the result stays for a while";
    EXPECT_TRUE(gh::waitFor([&] { return textPixels() > 20; })) << "the result's text is drawn";
    ASSERT_NO_FATAL_FAILURE(expectFadesAway(6000));
    // Nothing but the one file went into the folder.
    EXPECT_EQ(snippets.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(GuiSaveByName, EscapeCancelsWritesNothingAndTheStripSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(openStrip());
    ASSERT_NO_FATAL_FAILURE(enter("never", "Escape"));
    EXPECT_EQ(strip().getPhase(), SaveByNameComponent::cancelledResult);
    EXPECT_EQ(strip().getPhaseText(), "Save cancelled");
    EXPECT_FALSE(strip().getField().isVisible());
    EXPECT_FALSE(snippets.getChildFile("never.plixsnip").exists());
    EXPECT_TRUE(gh::waitFor([&] { return textPixels() > 20; })) << "the result's text is drawn";
    // The wait below allows 4000 ms, more than the 3000 checked after it. A strip that goes after
    // 3500 ms is therefore reported as too slow, not as one that never faded.
    const long long start = juce::Time::currentTimeMillis();
    ASSERT_NO_FATAL_FAILURE(expectFadesAway(4000));
    EXPECT_LT(juce::Time::currentTimeMillis() - start, 3000) << "a cancelled entry goes after about a second";
    // Holds both when the folder was never made and when it was made but left empty.
    EXPECT_FALSE(snippets.exists() && snippets.getNumberOfChildFiles(juce::File::findFilesAndDirectories) > 0);
}

TEST_F(GuiSaveByName, NamesThatAreNoPlainFileNamesAreRefusedNamingThemAndWriteNothing)
{
    // Two names with a folder separator, the two special folder names, and the empty name, which
    // enter produces by clearing the field.
    const char *refused[] = {"../escape", "sub/name", ".", "..", ""};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        // The strip is opened again while it may still show the reason for the previous name, so
        // openStrip waits for the entry phase and not just for a visible strip.
        ASSERT_NO_FATAL_FAILURE(openStrip());
        post_capture_begin();
        ASSERT_NO_FATAL_FAILURE(enter(name, "Return"));
        const std::string posted = post_capture_end();
        // This phase says that the entry ended with Return, not that a file was written. Only the
        // text tells a refusal from a save.
        EXPECT_EQ(strip().getPhase(), SaveByNameComponent::confirmedResult);
        const juce::String shown = strip().getPhaseText();
        EXPECT_NE(shown, "Snippet Saved!");
        EXPECT_FALSE(strip().getLink().isVisible()) << "nothing saved, nothing to show in the browser";
        // The name is looked for with its quotes, which makes the check meaningful for the empty
        // name too: the text must then contain a pair of quotes with nothing between.
        EXPECT_TRUE(shown.contains("\"" + juce::String(name) + "\"")) << shown;
        EXPECT_NE(posted.find(std::string("\"") + name + "\""), std::string::npos) << posted;
        EXPECT_TRUE(gh::waitFor([&] { return textPixels() > 20; })) << "the reason is drawn";
    }
    // Nothing was written, neither in the folder nor beside or above it.
    EXPECT_FALSE(snippets.exists() && snippets.getNumberOfChildFiles(juce::File::findFilesAndDirectories) > 0);
    juce::Array<juce::File> all;
    // The search covers the whole temporary home, since "../escape" would land beside the snippets
    // folder and "sub/name" in a folder below it.
    home.getFile().findChildFiles(all, juce::File::findFiles, true, "*.plixsnip");
    EXPECT_TRUE(all.isEmpty()) << all[0].getFullPathName();
    ASSERT_NO_FATAL_FAILURE(expectFadesAway(6000));
}

TEST_F(GuiSaveByName, AFailedSaveShowsItsReasonAndWritesNothing)
{
    // A plain file where the snippets folder should be: the folder cannot be made.
    ASSERT_TRUE(snippets.getParentDirectory().createDirectory().wasOk());
    // With a file already at this path, no directory of the same name can be created, so the save
    // fails even though the typed name is acceptable.
    ASSERT_TRUE(snippets.replaceWithText("not a folder"));
    ASSERT_NO_FATAL_FAILURE(openStrip());
    post_capture_begin();
    ASSERT_NO_FATAL_FAILURE(enter("fine name", "Return"));
    const std::string posted = post_capture_end();
    const juce::String shown = strip().getPhaseText();
    // The reason has to mention the folder, both on the strip and in the posted text, so that the
    // user can see what stood in the way.
    EXPECT_TRUE(shown.contains("snippets")) << shown;
    EXPECT_NE(shown, "Snippet Saved!");
    EXPECT_NE(posted.find("snippets"), std::string::npos) << posted;
    EXPECT_TRUE(snippets.existsAsFile()) << "the file in the folder's place is left alone";
    EXPECT_EQ(snippets.loadFileAsString(), "not a folder");
    juce::Array<juce::File> all;
    home.getFile().findChildFiles(all, juce::File::findFiles, true, "*.plixsnip");
    EXPECT_TRUE(all.isEmpty());
}

TEST_F(GuiSaveByName, WithThePointerOnTheStripWhenItsTimeIsOverItStaysUntilThePointerLeaves)
{
    ASSERT_NO_FATAL_FAILURE(openStrip());
    ASSERT_NO_FATAL_FAILURE(enter("kept", "Escape"));
    // The pointer has to reach the strip before its display time ends, which is about a second
    // after Escape.
    gh::moveTo(strip().getScreenBounds().getCentre());
    // A pending fade shows that the time is over and that only the pointer holds the strip back.
    // Checking visibility alone would also pass before the time was up.
    ASSERT_TRUE(gh::waitFor([&] { return strip().isFadePending(); }, 3000)) << "the second went by under the pointer";
    // Leaves time in which a fade that ignored the pointer would show itself, and settles before
    // looking.
    juce::Thread::sleep(600);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(strip().isVisible()) << "the strip waits for the pointer";
    EXPECT_TRUE(gh::waitFor([&] { return faceShare() > 0.3; })) << "and shows on the screen";
    gh::moveTo(frame->getScreenBounds().getCentre().translated(0, 60));
    ASSERT_NO_FATAL_FAILURE(expectFadesAway(2000));
}

TEST_F(GuiSaveByName, AClickOutsideTheFieldCancelsAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(openStrip());
    ASSERT_TRUE(gh::typeText("elsewhere"));
    // No key ends this entry. The click takes the focus from the field, and that alone has to
    // count as a cancel, leaving the typed text unsaved.
    gh::click(frame->getScreenBounds().getTopLeft().translated(400, 200));
    ASSERT_TRUE(gh::waitFor([&] { return strip().getPhase() == SaveByNameComponent::cancelledResult; }))
        << "the field lost the focus";
    EXPECT_EQ(strip().getPhaseText(), "Save cancelled");
    EXPECT_FALSE(strip().getLink().isVisible());
    EXPECT_FALSE(snippets.getChildFile("elsewhere.plixsnip").exists());
    ASSERT_NO_FATAL_FAILURE(expectFadesAway(4000));
}

// The same window with a toolbar that has no save-as-snippet button.
class GuiSaveByNameWithoutToolbar : public GuiSaveByName {
protected:
    // Runs before SetUp, so the patcher is already built with this toolbar name.
    GuiSaveByNameWithoutToolbar() { toolbarId = "tarvixeditor9"; }
};

TEST_F(GuiSaveByNameWithoutToolbar, TheStripStandsAtTheFrameBottomLeftAndStillSaves)
{
    juce::Component *button = frame->getToolbarItemForCommand("savesnippet");
    // Either case will do: the frame has no item for the command, or it has one that is not
    // showing.
    ASSERT_TRUE(button == nullptr || !button->isShowing()) << "no toolbar shows the button";
    atom rv;
    post_capture_begin();
    // Without a button to click, the command is sent straight to the view. Posted text is captured
    // so that a failure to open can be explained in the message below.
    object_method_typed(view, gensym("savesnippet"), 0, nullptr, &rv);
    const std::string posted = post_capture_end();
    ASSERT_TRUE(gh::waitFor([&] {
        return strip().isShowing() && strip().getField().getEditor().hasKeyboardFocus(false);
    })) << "the command opened the strip with its field focused: phase " << strip().getPhase() << " at "
        << strip().getBounds().toString() << " showing " << strip().isShowing() << "; posted " << posted;
    // With no item to stand beside, the strip sits at the frame's left edge with its lower edge on
    // the frame's bottom. These bounds are relative to the parent, not to the screen.
    EXPECT_EQ(strip().getBounds(), juce::Rectangle<int>(0, frame->getHeight() - SaveByNameComponent::fallbackHeight,
                                                        SaveByNameComponent::stripWidth,
                                                        SaveByNameComponent::fallbackHeight));
    // Here the pointer goes above the centre, away from a strip that stands at the bottom.
    gh::moveTo(frame->getScreenBounds().getCentre().translated(0, -60));
    EXPECT_TRUE(gh::waitFor([&] { return faceShare() > 0.3; })) << "the strip shows on the screen";
    ASSERT_NO_FATAL_FAILURE(enter("bottom", "Return"));
    EXPECT_TRUE(gh::waitFor([&] { return snippets.getChildFile("bottom.plixsnip").existsAsFile(); }));
}

TEST_F(GuiSaveByName, AskingAgainWithinASecondOfTheDisappearanceOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(openStrip());
    ASSERT_NO_FATAL_FAILURE(enter("x", "Escape"));
    // Noted before the second request, so that a strip handed over to a new owner would be
    // noticed.
    object *owner = strip().getOwner();
    std::vector<atom> av(1);
    atom_setobj(av.data(), jpatcher_get_firstobject(patcher));
    // The request has a valid view, frame and box, and the disappearance time is deliberately not
    // reset as openStrip would do. The null result therefore comes from asking too soon.
    EXPECT_EQ(favoritesave_new(view, frame, gensym("savesnippet"), 1, av.data()), nullptr);
    EXPECT_EQ(strip().getOwner(), owner) << "the strip keeps its result";
    EXPECT_EQ(strip().getPhase(), SaveByNameComponent::cancelledResult);
}

} // namespace
} // namespace savebyname_window_tests


