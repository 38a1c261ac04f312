// A text window as the font panel's client under openbox: once the window is the front one the panel's only
// target is the window itself; its "showfontpanel" command shows the system panel with the window's font; a
// family clicked in the panel becomes the window's font and its editor draws with it; the window's font set
// from outside reaches the shown panel; "hidefontpanel" hides it. The client attributes a window class lacks
// are kept with each window, and the two the panel asks about are read-only.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/codeeditor/codeeditor_gui.h"

#include "files/files.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/services/native/NativeFontPanel.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace FontClientWindowGui_tests {
namespace {

namespace gh = plix_gui_harness;

// Each test opens a real text window on a file in a temporary folder and works with three things:
// the panel object that keeps the targets, the kernel object of the text window (editor), and its
// window on the screen. Commands and attributes go to editor, clicks go to the system panel, and
// the results are read from the other side. The tests rely on the window being the active one,
// which SetUp waits for, because the panel takes its targets from the front window.
class GuiFontClientWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The session comes first, then the interface, then the text window's class.
        // TearDownTestSuite goes back in the opposite order, with the native panels freed while
        // the interface is still running.
        codeeditor_gui::startInterface();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        native_panels_free();
        codeeditor_gui::stopInterface();
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // Made first, so that it hears the window become the front one.
        panel = fontpanel_getinstance();
        ASSERT_NE(panel, nullptr);
        // An unset and an empty TMPDIR both lead to /tmp.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-fontclient-XXXXXX";
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // buffer; afterwards pattern holds the name of the new folder.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        std::ofstream(root + "/notes.txt") << "some words\nand more\n";
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        ASSERT_EQ(jed_openfile("notes.txt", folder), 0);
        // The callback captures nothing, so that it can be passed as a function pointer, and the
        // window found travels through the void pointer. It answers 1 when it has found an owner
        // of class jed and 0 for others, including windows without an owner.
        jwind_iterate(
            [](object *owner, void *v, t_jwind *) -> long {
                if (owner && object_classname(owner) == gensym("jed")) {
                    *static_cast<object **>(v) = owner;
                    return 1;
                }
                return 0;
            },
            &editor);
        ASSERT_NE(editor, nullptr);
        window = jwind_getwindow((t_jwind *)object_attr_getobj(editor, gensym("wind")));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        // Being placed on the screen is not enough: the window manager may activate the window
        // later, and the panel's targets depend on that.
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        // A test that never showed the system panel has nothing to hide.
        if (NativeFontPanel::exists())
            object_method(panel, gensym("hide"));
        // The panel lets go of its view before the text window is freed, so that it is not left
        // with a target that no longer exists.
        fontpanel_setview(panel, nullptr, 0);
        // TearDown also runs when an ASSERT in SetUp has failed, and then editor may still be
        // null.
        if (editor)
            object_free(editor);
        gh::settle();
        platform_files_removetree(root.c_str());
    }
    // Returns the number of targets and gives the first through the argument, or null when there
    // are none, so a caller never reads an old pointer.
    long targets(object **first) const
    {
        object **t = nullptr;
        const long n = fontpanel_gettargets(panel, &t);
        *first = n > 0 ? t[0] : nullptr;
        return n;
    }
    t_plixerr command(const char *name)
    {
        atom rv;
        // The answer starts at 0, so the 1 expected below must have been written by the command
        // itself. The error code is returned separately for the caller to check.
        atom_setlong(&rv, 0);
        const t_plixerr err = object_method_typed(editor, gensym(name), 0, nullptr, &rv);
        EXPECT_EQ(atom_getlong(&rv), 1) << name << " answers 1";
        return err;
    }
    JedCodeEditorComponent &code() { return jed_gettexteditor(editor)->getCodeEditor(); }

    static gh::Session *session_;
    object *panel = nullptr;
    std::string root;
    short folder = 0;
    object *editor = nullptr;
    PlixTopLevelWindow *window = nullptr;
};
gh::Session *GuiFontClientWindow::session_ = nullptr;

TEST_F(GuiFontClientWindow, TheFrontWindowIsThePanelsTargetAndAFamilyClickedBecomesItsFont)
{
    object *first = nullptr;
    // The targets are updated some time after the window becomes active, so the count is polled
    // instead of read once.
    ASSERT_TRUE(gh::waitFor([&] { return targets(&first) == 1; })) << "the front window's targets";
    EXPECT_EQ(first, editor) << "a client window's font target is the window itself";

    ASSERT_EQ(command("showfontpanel"), PLIX_ERR_NONE);
    ASSERT_TRUE(NativeFontPanel::exists());
    NativeFontPanel &fp = NativeFontPanel::get();
    ASSERT_TRUE(gh::waitUntilPlaced(fp));
    ASSERT_TRUE(gh::moveAndWait(fp, {650, 80}));
    symbol *before = object_attr_getsym(editor, gensym("fontname"));
    ASSERT_NE(before, nullptr);
    // The attribute may hold a name that is not an installed family, so it is resolved to the real
    // family before it is compared with the panel's selection.
    EXPECT_EQ(fp.getSelectedFamily(), NativeFontPanel::resolve(before->s_name)) << "the panel shows the window's font";

    // The text window offers fixed-width families only: a proportional one clicked is refused, then another
    // fixed-width family than the window's own is taken.
    const juce::StringArray families = juce::Font::findAllTypefaceNames();
    juce::String pick, proportional;
    for (const juce::String &f : families) {
        // The family already in use is left out after resolving it, because clicking that one
        // would leave the font as it was and prove nothing. The first match of each kind is kept.
        if (pick.isEmpty() && NativeFontPanel::isFixedWidth(f) && f != NativeFontPanel::resolve(before->s_name))
            pick = f;
        if (proportional.isEmpty() && !NativeFontPanel::isFixedWidth(f))
            proportional = f;
    }
    ASSERT_TRUE(pick.isNotEmpty() && proportional.isNotEmpty()) << "the tests' fonts are installed";
    juce::ListBox &list = fp.getFamilyList();
    // The index in families is used as the row number, so this relies on the panel listing the
    // families in the order JUCE returns them. The row is scrolled into view before its position
    // is taken, as the position changes with scrolling.
    auto clickFamily = [&](const juce::String &f) {
        const int row = families.indexOf(f, true);
        list.scrollToEnsureRowIsOnscreen(row);
        gh::settle();
        gh::click(list.localPointToGlobal(list.getRowPosition(row, true).getCentre()));
        gh::settle();
        // The panel's change may be waiting in the kernel's queue. It is run here by hand, between
        // one settle() that delivers the click and another that lets the windows follow.
        sysqelem_dequeue();
        return gh::settle();
    };
    ASSERT_TRUE(clickFamily(proportional));
    // Symbols are unique for each name, so comparing the two pointers is enough to show that the
    // name has not changed.
    EXPECT_EQ(object_attr_getsym(editor, gensym("fontname")), before) << proportional << " was refused";
    ASSERT_TRUE(clickFamily(pick));
    symbol *after = object_attr_getsym(editor, gensym("fontname"));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(juce::String(after->s_name), pick) << "the window took the family";
    EXPECT_EQ(code().getFont().getTypefaceName(), NativeFontPanel::resolve(pick)) << "and its editor draws with it";

    // The window's font set from outside reaches the panel while the window is its only target.
    fontpanel_clientwindow_setfontinfo(editor, after, 0, 17.0);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(editor, gensym("fontsize")), 17.0);
    EXPECT_DOUBLE_EQ(fp.getSelectedSize(), 17.0);
    symbol *name = nullptr;
    double size = 0;
    // The -1 is there so that a face of 0 can only be the getter's answer and not a leftover.
    long face = -1;
    fontpanel_clientwindow_getfontinfo(editor, &name, &size, &face);
    EXPECT_EQ(name, after);
    EXPECT_DOUBLE_EQ(size, 17.0);
    EXPECT_EQ(face, 0);

    ASSERT_EQ(command("hidefontpanel"), PLIX_ERR_NONE);
    // fp can still be used after the command: the panel is hidden, not deleted.
    EXPECT_TRUE(gh::waitFor([&] { return !fp.isVisible(); })) << "hidden by the window's command";
    // Both commands stay enabled with the panel hidden, so neither depends on whether the panel is
    // showing.
    EXPECT_TRUE(object_commandenabled(editor, gensym("showfontpanel")));
    EXPECT_TRUE(object_commandenabled(editor, gensym("hidefontpanel")));
}

TEST_F(GuiFontClientWindow, TheAttributesAClassLacksAreKeptPerWindowAndTheTwoAskedAboutAreReadOnly)
{
    EXPECT_EQ(object_attr_getlong(editor, gensym("fontpanel_isclientwindow")), 1);
    EXPECT_EQ(object_attr_getobj(editor, gensym("fonttarget")), editor);
    // The write is expected to have no effect: the value read next is still 1.
    object_attr_setlong(editor, gensym("fontpanel_isclientwindow"), 0);
    EXPECT_EQ(object_attr_getlong(editor, gensym("fontpanel_isclientwindow")), 1) << "read-only";

    // The text window keeps no colour field of its own: the colour lives with the window.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(editor, gensym("fontcolor"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    // The four atoms are red, green, blue and alpha, so av + 3 is the opacity and av the red part.
    EXPECT_EQ(atom_getfloat(av + 3), 1.0) << "opaque black before any is set";
    EXPECT_EQ(atom_getfloat(av), 0.0);
    sysmem_freeptr(av);
    atom red[4];
    atom_setfloat(red, 1.0);
    atom_setfloat(red + 1, 0.0);
    atom_setfloat(red + 2, 0.0);
    // An alpha of 0.5 differs from the default of 1, so the read below proves that all four values
    // are stored and not just the colour. It is also exact in binary, which allows a comparison
    // with ==.
    atom_setfloat(red + 3, 0.5);
    ASSERT_EQ(object_attr_setvalueof(editor, gensym("fontcolor"), 4, red), PLIX_ERR_NONE);
    ac = 0;
    // The pointer still holds the address of the block just freed. It is set to null so that the
    // next call allocates a new block and does not write into the old one.
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(editor, gensym("fontcolor"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av), 1.0);
    EXPECT_EQ(atom_getfloat(av + 3), 0.5);
    sysmem_freeptr(av);

    // A second window of the class has its own.
    std::ofstream(root + "/other.txt") << "other\n";
    ASSERT_EQ(jed_openfile("other.txt", folder), 0);
    object *other = nullptr;
    // The pair carries both what the search must skip, the first window, and where to put the one
    // it finds.
    std::pair<object *, object **> seek(editor, &other);
    jwind_iterate(
        [](object *owner, void *v, t_jwind *) -> long {
            auto *p = static_cast<std::pair<object *, object **> *>(v);
            if (owner && owner != p->first && object_classname(owner) == gensym("jed")) {
                *p->second = owner;
                return 1;
            }
            return 0;
        },
        &seek);
    ASSERT_NE(other, nullptr);
    ac = 0;
    av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(other, gensym("fontcolor"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    // The first window is red by now. A red part of 0 here shows that the colour is stored with
    // the window and not with the class.
    EXPECT_EQ(atom_getfloat(av), 0.0) << "the other window's colour is its own";
    sysmem_freeptr(av);
    // TearDown frees the first window only, so the second is freed by the test that opened it.
    object_free(other);
}

} // namespace
} // namespace FontClientWindowGui_tests
