// "seq dump" under a window manager: the file chosen in the open dialog (a stand-in answers it) is shown byte by
// byte, eight a line, in a new text window, whose text is then on the screen, and the file is left as it was;
// a file that cannot be opened makes no window and says so.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/codeeditor/codeeditor_gui.h"

#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/seq/seq.h"
#include "platform/platform_files.h"
#include "postcapture.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/scoped_theme_colour.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace guiseqdump_tests {
namespace {

namespace gh = plix_gui_harness;

// A type-0 file of one empty track: 26 bytes.
const unsigned char kFile[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                               'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
// Each byte in decimal with a space after it, and a line break after every eighth. The 26 bytes
// make three full lines and a last one of two, which ends in a space without a line break. 0xFF
// must show as 255, so bytes have to be read as unsigned.
const char *const kShown = "77 84 104 100 0 0 0 6 \n0 0 0 1 0 96 77 84 \n114 107 0 0 0 4 0 255 \n47 0 ";

// The open dialog's answer, scripted: the file to choose, and the types it was asked for.
std::string s_choose;
// Set by SetUp to the test's own folder, and handed out by choose() together with s_choose.
short s_folder = 0;
std::vector<t_fourcc> s_types;

// Stands in for the open dialog and has its signature. It returns 0 even when s_choose names no
// existing file, so the failure to open comes from the dump itself.
long choose(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count)
{
    // Copied, because the test looks at the types only after the dump has returned.
    s_types.assign(typelist, typelist + count);
    std::snprintf(name, MAX_FILENAME_CHARS, "%s", s_choose.c_str());
    *path = s_folder;
    *type = count > 0 ? typelist[0] : 0;
    return 0;
}

// Gives the jed object that owns an open window, or null when there is none. The tests use it both
// to get the editor and to show that no window was made.
object *find_editor()
{
    object *found = nullptr;
    // The lambda captures nothing, so it can be passed as a plain function; the result travels
    // through the void pointer.
    jwind_iterate(
        [](object *owner, void *v, t_jwind *) -> long {
            // A window may have no owner, so that is checked before the class name is asked for.
            if (owner && object_classname(owner) == gensym("jed")) {
                *static_cast<object **>(v) = owner;
                return 1;
            }
            return 0;
        },
        &found);
    return found;
}

class GuiSeqDump : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        codeeditor_gui::startInterface();
        jed_initclass();
    }
    static void TearDownTestSuite()
    {
        // The reverse of the setup: the interface stops and pending events run out while the
        // session still exists.
        codeeditor_gui::stopInterface();
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-seqdump-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so the string must be writable and
        // root is copied from it afterwards.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before a dump reads it.
        std::ofstream(root + "/take.mid", std::ios::binary).write((const char *)kFile, sizeof kFile);
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &s_folder, leaf), 0);
        // The dump gets its window through this seam. Checked here, an unfilled seam is reported
        // as such and not as a missing window later.
        ASSERT_NE(g_seq_seams.jed_new, g_seq_seams_defaults.jed_new) << "the text editor did not fill its seam";
        // A window left by an earlier test could be taken for the one the dump opens.
        ASSERT_EQ(find_editor(), nullptr);
        kept = g_files_documentseams.open_dialog;
        g_files_documentseams.open_dialog = choose;
        // Black on white gives the brightness limits in the screen check a known contrast.
        colours.push_back(std::make_unique<ScopedThemeColour>("jed_background", juce::Colours::white));
        colours.push_back(std::make_unique<ScopedThemeColour>("jed_defaulttext", juce::Colours::black));
        seq = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
        ASSERT_NE(seq, nullptr);
    }
    void TearDown() override
    {
        g_files_documentseams.open_dialog = kept;
        if (seq)
            object_free(seq);
        // Each pass frees the editor found, and the loop ends when no jed window is left.
        while (object *e = find_editor())
            object_free(e);
        gh::settle();
        // Cleared only after the editors are freed and events have settled, so no window is still
        // drawing with these colours.
        colours.clear();
        platform_files_removetree(root.c_str());
    }

    std::string root;
    object *seq = nullptr;
    long (*kept)(char *, short *, t_fourcc *, const t_fourcc *, short) = nullptr;
    std::vector<std::unique_ptr<ScopedThemeColour>> colours;
    static gh::Session *session_;
};
gh::Session *GuiSeqDump::session_ = nullptr;

TEST_F(GuiSeqDump, TheFileShowsByteByByteInANewTextWindow)
{
    s_choose = "take.mid";
    // The checks that follow do not wait, so the dump must have asked for the file and filled the
    // window by the time this returns.
    typedmess(seq, gensym("dump"), 0, nullptr);
    ASSERT_EQ(s_types, std::vector<t_fourcc>{PLIX_FOURCC('M', 'i', 'd', 'i')});
    object *editor = find_editor();
    ASSERT_NE(editor, nullptr) << "no text window";
    EXPECT_EQ(jed_gettexteditor(editor)->getDocument().getAllContent().toStdString(), kShown);
    std::ifstream in(root + "/take.mid", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length is given because the bytes contain zeros, which would end a C string early.
    EXPECT_EQ(after, std::string((const char *)kFile, sizeof kFile)) << "the file is only read";
    PlixTopLevelWindow *window = jwind_getwindow((t_jwind *)object_attr_getobj(editor, gensym("wind")));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    // On the screen: the first line's digits, dark on the editor's white.
    JedCodeEditorComponent &code = jed_gettexteditor(editor)->getCodeEditor();
    const juce::Rectangle<int> cell =
        code.getCharacterBounds(juce::CodeDocument::Position(code.getDocument(), 0, 0));
    // Kept outside the lambda so that the last picture is still there to save if the text never
    // shows.
    juce::Image shot;
    auto textShown = [&] {
        shot = gh::grabScreen(code.getScreenBounds());
        if (!shot.isValid())
            return false;
        int dark = 0, light = 0;
        // Twenty character widths stay inside the first line, which has 22 characters, and the
        // picture's size limits both loops.
        for (int x = cell.getX(); x < cell.getX() + cell.getWidth() * 20 && x < shot.getWidth(); ++x)
            for (int y = cell.getY(); y < cell.getBottom() && y < shot.getHeight(); ++y) {
                const juce::Colour c = shot.getPixelAt(x, y);
                // Pixels between the two limits, such as smoothed glyph edges, count as neither.
                dark += c.getBrightness() < 0.35f;
                light += c.getBrightness() > 0.9f;
            }
        // A blank window fails the first condition and an all-black picture the second.
        return dark > 20 && light > dark;
    };
    const bool seen = gh::waitFor(textShown);
    if (!seen)
        gh::saveImage(shot, "guiseqdump_text");
    EXPECT_TRUE(seen) << "no text on the first line (picture: guiseqdump_text.png)";
}

TEST_F(GuiSeqDump, AFileThatCannotBeOpenedMakesNoWindow)
{
    s_choose = "missing.mid";
    // Made before the message is sent, so that it catches what the dump posts.
    PostCapture cap;
    typedmess(seq, gensym("dump"), 0, nullptr);
    // Lets pending events run first, so a window that opened late would still be found below.
    gh::settle();
    EXPECT_NE(cap.text().find("missing.mid: can't open"), std::string::npos);
    EXPECT_EQ(find_editor(), nullptr);
}

} // namespace
} // namespace guiseqdump_tests
