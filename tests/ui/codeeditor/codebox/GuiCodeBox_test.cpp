// A code box in a patcher window with real input under a window manager: a click into its editor in the unlocked
// patcher gives it the keyboard, typed text and Ctrl+S write it under "code" in the file, and the patcher loaded
// again shows it; in a subpatcher, text typed into the box of its window's only view is kept when Ctrl+W closes
// that window (a view freed with its edit is the headless suite's), and saving the top patcher writes it; in a locked patcher a click on the compile button reaches the
// box's owner, and a press that leaves the button before its release compiles nothing.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/codeeditor/codeeditor_gui.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "platform/platform_files.h"
#include "ui/codeeditor/codebox/CodeBoxComponent.h"
#include "ui/codeeditor/codebox/codebox.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace guicodebox_tests {
namespace {

namespace gh = plix_gui_harness;


std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int s_compiles = 0;
plixclass *s_engine = nullptr;
void *engine_new() { return object_alloc(s_engine); }
void engine_compile(object *) { s_compiles++; }

const char *const kPatcher = R"({"patcher": {"rect": [80, 80, 560, 380], "boxes": [
    {"box": {"id": "code", "plixclass": "codebox", "patching_rect": [20, 20, 320, 220], "code": "var x = 1;"}},
    {"box": {"id": "sub", "plixclass": "newobj", "text": "p inner", "patching_rect": [380, 20, 60, 22],
             "patcher": {"rect": [200, 160, 420, 320], "boxes": [
                {"box": {"id": "deep", "plixclass": "codebox", "patching_rect": [10, 10, 300, 200]}}]}}}]}})";

class GuiCodeBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        codeeditor_gui::startInterface();
        patcherview_initclass();
        jed_initclass();
        if (!s_engine) {
            s_engine = class_new("guicodebox.engine", PLIX_METHOD(engine_new), nullptr, (long)sizeof(object), nullptr, 0);
            class_addmethod(s_engine, PLIX_METHOD(engine_compile), "compile", 0);
            class_register(csym_nobox, s_engine);
        }
    }
    static void TearDownTestSuite()
    {
        codeeditor_gui::stopInterface();
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        s_compiles = 0;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-guicodebox-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        file = root + "/box.plixpat";
        std::ofstream(file) << kPatcher;
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        load();
    }
    void TearDown() override
    {
        if (top)
            object_free(top);
        top = nullptr;
        gh::settle();
        platform_files_removetree(root.c_str());
    }
    void load()
    {
        top = (t_jpatcher *)jpatcher_load("box.plixpat", folder, 0, nullptr);
        ASSERT_NE(top, nullptr);
        view = shown(top);
        ASSERT_NE(view, nullptr);
        box = boxNamed(top, "code");
        ASSERT_NE(box, nullptr);
    }
    // The patcher's window shown, placed and active, its view unlocked.
    object *shown(t_jpatcher *p)
    {
        object_method(p, gensym("vis"));
        object *v = jpatcher_get_firstview(p);
        if (!v)
            return nullptr;
        object_attr_setlong(v, csym_locked, 0);
        PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)v)->v_window);
        EXPECT_NE(w, nullptr);
        if (!w)
            return nullptr;
        EXPECT_TRUE(gh::waitUntilPlaced(*w));
        EXPECT_TRUE(gh::waitFor([w] { return w->isActiveWindow(); }));
        gh::settle();
        return v;
    }
    static object *boxNamed(t_jpatcher *p, const char *id)
    {
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
            if (std::strcmp(((t_jbox *)e->thing)->b_id->s_name, id) == 0)
                return (object *)e->thing;
        return nullptr;
    }
    // Clicks into the box's editor and waits until it has the keyboard.
    void clickInto(object *b, object *v)
    {
        CodeBoxComponent *c = codebox_componentforview(b, v);
        ASSERT_NE(c, nullptr);
        JedCodeEditorComponent &e = c->getTextEditor().getCodeEditor();
        gh::click(e.getScreenBounds().getCentre());
        ASSERT_TRUE(gh::waitFor([&] { return e.hasKeyboardFocus(true); })) << "the click did not reach the editor";
    }
    static std::string text(object *b, object *v)
    {
        CodeBoxComponent *c = codebox_componentforview(b, v);
        return c ? c->getTextEditor().getDocument().getAllContent().toStdString() : "<no component>";
    }
    static bool key(const char *name, int mods = gh::none)
    {
        const bool ok = gh::pressKey(name, mods);
        gh::settle();
        return ok;
    }

    std::string root, file;
    short folder = 0;
    t_jpatcher *top = nullptr;
    object *view = nullptr;
    object *box = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiCodeBox::session_ = nullptr;

TEST_F(GuiCodeBox, TypedCodeIsSavedAndShownAgainAfterLoading)
{
    EXPECT_EQ(text(box, view), "var x = 1;");
    clickInto(box, view);
    ASSERT_TRUE(key("End", gh::ctrl));
    ASSERT_TRUE(gh::typeText(" x = 2;"));
    gh::settle();
    EXPECT_EQ(text(box, view), "var x = 1; x = 2;");
    ASSERT_TRUE(key("s", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return read_file(file).find("\"code\" : \"var x = 1; x = 2;\"") != std::string::npos; }))
        << read_file(file);
    object_free(top);
    top = nullptr;
    gh::settle();
    load();
    EXPECT_EQ(text(box, view), "var x = 1; x = 2;");
}

TEST_F(GuiCodeBox, TheEditOfAClosedSubpatcherWindowIsKept)
{
    t_jbox *sub = (t_jbox *)boxNamed(top, "sub");
    ASSERT_NE(sub, nullptr);
    long index = 0;
    auto *inner = (t_jpatcher *)object_subpatcher(jbox_get_object((object *)sub), &index, nullptr);
    ASSERT_NE(inner, nullptr);
    object *deep = boxNamed(inner, "deep");
    ASSERT_NE(deep, nullptr);
    object *innerView = shown(inner);
    ASSERT_NE(innerView, nullptr);
    clickInto(deep, innerView);
    ASSERT_TRUE(gh::typeText("let kept = 1;"));
    gh::settle();
    EXPECT_EQ(text(deep, innerView), "let kept = 1;");
    // Ctrl+W in the box's editor: the subpatcher's window goes (a subpatcher's window hides; its view, with the
    // edit, stays until the patcher goes).
    PlixTopLevelWindow *innerWindow = jwind_getwindow((t_jwind *)((t_patcherview *)innerView)->v_window);
    ASSERT_NE(innerWindow, nullptr);
    ASSERT_TRUE(key("w", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return !innerWindow->isShowing(); })) << "the window did not close";
    PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)view)->v_window);
    ASSERT_NE(w, nullptr);
    w->toFront(true);
    ASSERT_TRUE(gh::waitFor([w] { return w->isActiveWindow(); }));
    ASSERT_TRUE(key("s", gh::ctrl));
    EXPECT_TRUE(gh::waitFor([&] { return read_file(file).find("\"code\" : \"let kept = 1;\"") != std::string::npos; }))
        << read_file(file);
}

// In a locked patcher the box's component takes its own clicks: the button compiles, the editor stays read-only.
TEST_F(GuiCodeBox, TheCompileButtonReachesTheOwner)
{
    object_attr_setlong(view, csym_locked, 1);
    gh::settle();
    object *engine = (object *)object_new(csym_nobox, gensym("guicodebox.engine"));
    ASSERT_NE(engine, nullptr);
    codebox_setowner(box, engine);
    CodeBoxComponent *c = codebox_componentforview(box, view);
    ASSERT_NE(c, nullptr);
    const juce::Rectangle<float> area = CodeBoxComponent::buttonArea(c->getWidth(), c->getHeight(), c->getZoom());
    const juce::Point<int> button = c->localPointToGlobal(area.getCentre().roundToInt());
    gh::click(button);
    gh::settle();
    EXPECT_EQ(s_compiles, 1);
    // Pressed on the button, released away from it: nothing.
    gh::moveTo(button);
    gh::buttonDown();
    gh::moveTo(c->localPointToGlobal(juce::Point<int>(c->getWidth() / 2, c->getHeight() - 4)));
    gh::buttonUp();
    gh::settle();
    EXPECT_EQ(s_compiles, 1);
    codebox_setowner(box, nullptr);
    object_free(engine);
}

} // namespace
} // namespace guicodebox_tests
