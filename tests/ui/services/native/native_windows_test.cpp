// The native helpers in real windows, driven by real X input under a window manager: alerts and the
// prompt answered by keys and clicks, a popup menu chosen with the mouse, window order after clicks, the
// open and save panels filled in by typing and giving the keyboard back, and the colour panel reporting
// what the user does.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"

#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_files.h"
#include "ui/services/native/NativeColourPanel.h"
#include "ui/services/native/native_utils.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace native_windows_tests {
namespace {

namespace gh = plix_gui_harness;

template <typename T> T *findWindow()
{
    auto &d = juce::Desktop::getInstance();
    for (int i = d.getNumComponents(); --i >= 0;)
        if (auto *w = dynamic_cast<T *>(d.getComponent(i)))
            if (w->isShowing())
                return w;
    return nullptr;
}

juce::Button *findButton(juce::Component &in, const juce::String &text)
{
    for (auto *c : in.getChildren()) {
        if (auto *b = dynamic_cast<juce::Button *>(c); b && b->getButtonText() == text)
            return b;
        if (auto *b = findButton(*c, text))
            return b;
    }
    return nullptr;
}

// Waits for the alert, then does what the test asks with it.
void answerAlert(std::function<void(juce::AlertWindow &)> fn)
{
    gh::whenModalRunning([fn] {
        juce::AlertWindow *w = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (w = findWindow<juce::AlertWindow>()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return w->hasKeyboardFocus(true); }));
        ASSERT_TRUE(gh::waitUntilPlaced(*w)); // its buttons are clicked where the library has them
        fn(*w);
    });
}

struct TestWindow : juce::DocumentWindow {
    explicit TestWindow(const juce::String &name, int x)
        : juce::DocumentWindow(name, juce::Colours::white, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(new juce::Component(), false);
        getContentComponent()->setSize(200, 150);
        setTopLeftPosition(x, 120);
    }
    void closeButtonPressed() override {}
};

class GuiNative : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};
gh::Session *GuiNative::session_ = nullptr;

TEST_F(GuiNative, AlertAnswersTheButtonClicked)
{
    struct Case {
        const char *press; // a button title to click, or a key name
        bool key;
        long want;
    } cases[] = {
        {"Save", false, 1}, {"Cancel", false, 3}, {"Don't Save", false, 2}, {"Return", true, 1}, {"Escape", true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.press);
        answerAlert([c](juce::AlertWindow &w) {
            if (c.key) {
                gh::pressKey(c.press);
            } else {
                auto *b = findButton(w, c.press);
                ASSERT_NE(b, nullptr);
                gh::click(gh::centreOf(*b));
            }
        });
        EXPECT_EQ(cocoa_utils_advise(nullptr, "Save changes?", "They are lost otherwise.", "Save", "Cancel",
                                     "Don't Save", 1, 1, 1),
                  c.want);
    }
}

TEST_F(GuiNative, AlertButtonsFollowTheirEnableFlags)
{
    // The disabled first button ignores the click; the second then answers.
    answerAlert([](juce::AlertWindow &w) {
        auto *ok = findButton(w, "OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->isEnabled());
        gh::click(gh::centreOf(*ok));
        ASSERT_TRUE(w.isShowing());
        gh::click(gh::centreOf(*findButton(w, "Other")));
    });
    EXPECT_EQ(cocoa_utils_advise(nullptr, "Message", nullptr, "OK", "Other", nullptr, 0, 1, 1), 3);
}

TEST_F(GuiNative, TextPromptReturnsTheTypedText)
{
    // The initial text is selected: typing replaces it.
    answerAlert([](juce::AlertWindow &w) {
        auto *editor = w.getTextEditor("text");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return editor->hasKeyboardFocus(false); }));
        EXPECT_EQ(editor->getHighlightedText(), "old");
        ASSERT_TRUE(gh::typeText("new name"));
        gh::pressKey("Return");
    });
    char *out = nullptr;
    ASSERT_EQ(cocoa_utils_textdialog("Name:", "old", nullptr, &out), 1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "new name");
    sysmem_freeptr(out);

    answerAlert([](juce::AlertWindow &w) {
        ASSERT_TRUE(gh::waitFor([&] { return w.getTextEditor("text")->hasKeyboardFocus(false); }));
        gh::typeText("ignored");
        gh::pressKey("Escape");
    });
    char *untouched = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(cocoa_utils_textdialog("Name:", "old", nullptr, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1));
}

TEST_F(GuiNative, PopupOpensAtThePointerAndAnswersNothingWhenDismissed)
{
    TestWindow w("popup", 100);
    ASSERT_TRUE(gh::showAndWait(w));
    juce::PopupMenu sub;
    sub.addItem(40, "First inner");
    juce::PopupMenu menu;
    menu.addItem(10, "One");
    menu.addSubMenu("More", sub);
    std::unique_ptr<juce::PopupMenu> native(static_cast<juce::PopupMenu *>(cocoa_utils_convert_juce_to_nsmenu(&menu)));
    const auto pointer = gh::centreOf(*w.getContentComponent());
    gh::moveTo(pointer);

    juce::Rectangle<int> menuBounds;
    bool submenuOpened = false;
    gh::whenModalRunning([&] {
        juce::Component *menuWindow = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (menuWindow = juce::Component::getCurrentlyModalComponent()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return menuWindow->isShowing() && menuWindow->getNumChildComponents() == 2; }));
        menuBounds = menuWindow->getScreenBounds();
        // Resting on "More" opens its submenu: the menu is live under real pointer input.
        const int before = juce::Desktop::getInstance().getNumComponents();
        gh::moveTo(gh::centreOf(*menuWindow->getChildComponent(1)));
        submenuOpened = gh::waitFor([&] { return juce::Desktop::getInstance().getNumComponents() > before; });
        juce::PopupMenu::dismissAllActiveMenus();
    });
    long index = -1, command = -1;
    cocoa_utils_popup(native.get(), w.getContentComponent(), 0, 0, &index, &command, 0);
    EXPECT_TRUE(submenuOpened);
    EXPECT_LE(std::abs(menuBounds.getX() - pointer.x), 8) << menuBounds.toString();
    EXPECT_LE(std::abs(menuBounds.getY() - pointer.y), 8) << menuBounds.toString();
    EXPECT_EQ(index, 0);
    EXPECT_EQ(command, 0);
}

TEST_F(GuiNative, PopupAnswersTheItemClickedInItsSubmenu)
{
    TestWindow w("popup choice", 100);
    ASSERT_TRUE(gh::showAndWait(w));
    juce::PopupMenu sub;
    sub.addItem(40, "First inner");
    sub.addItem(41, "Second inner");
    juce::PopupMenu menu;
    menu.addItem(10, "One");
    menu.addSubMenu("More", sub);
    std::unique_ptr<juce::PopupMenu> native(static_cast<juce::PopupMenu *>(cocoa_utils_convert_juce_to_nsmenu(&menu)));
    gh::moveTo(gh::centreOf(*w.getContentComponent()));

    // A menu window ignores a release sooner after it opened than a hand could manage: wait that long.
    const auto handsWorth = [](juce::uint32 opened) {
        gh::waitFor([opened] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
    };
    gh::whenModalRunning([&] {
        juce::Component *menuWindow = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (menuWindow = juce::Component::getCurrentlyModalComponent()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return menuWindow->isShowing() && menuWindow->getNumChildComponents() == 2; }));
        // Resting on "More" opens the submenu: the newest window on the desktop.
        auto &desktop = juce::Desktop::getInstance();
        const int before = desktop.getNumComponents();
        gh::moveTo(gh::centreOf(*menuWindow->getChildComponent(1)));
        ASSERT_TRUE(gh::waitFor([&] { return desktop.getNumComponents() > before; }));
        juce::Component *inner = desktop.getComponent(desktop.getNumComponents() - 1);
        ASSERT_TRUE(gh::waitFor([&] { return inner->isShowing() && inner->getNumChildComponents() == 2; }));
        handsWorth(juce::Time::getMillisecondCounter());
        // Along the submenu's row first, as a hand goes, then onto the second item.
        gh::moveTo(gh::centreOf(*inner->getChildComponent(0)));
        gh::click(gh::centreOf(*inner->getChildComponent(1)));
        ASSERT_TRUE(gh::waitFor([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }))
            << "the click chose nothing";
    });
    long index = -1, command = -1;
    cocoa_utils_popup(native.get(), w.getContentComponent(), 0, 0, &index, &command, 0);
    EXPECT_EQ(command, 41);
    EXPECT_EQ(index, 1); // its place within its own menu
}

TEST_F(GuiNative, WindowOrderFollowsClicks)
{
    TestWindow a("A", 60), b("B", 420);
    ASSERT_TRUE(gh::showAndWait(a));
    ASSERT_TRUE(gh::showAndWait(b));
    auto *ca = a.getContentComponent(), *cb = b.getContentComponent();
    // Apart, wherever the window manager first placed them, so that a click on one never lands on the other.
    // The server must have them there before the click below, which aims at a's new place.
    ASSERT_TRUE(gh::moveAndWait(a, {40, 120}));
    ASSERT_TRUE(gh::moveAndWait(b, {520, 120}));
    // b was shown last: in front.
    ASSERT_TRUE(gh::waitFor([&] { return cocoa_utils_topwindow() == cb; }));
    EXPECT_EQ(cocoa_utils_bottomwindow(), ca);
    EXPECT_EQ(cocoa_utils_nextwindow(cb), ca);
    EXPECT_EQ(cocoa_utils_nextwindow(ca), nullptr);  // the back-most has no next
    EXPECT_EQ(cocoa_utils_prevwindow(ca), cb);
    EXPECT_EQ(cocoa_utils_prevwindow(cb), ca);       // from the front it wraps to the back

    // A click on a's title bar brings it to the front.
    gh::click(a.getScreenPosition().translated(a.getWidth() / 2, -8));
    ASSERT_TRUE(gh::waitFor([&] { return cocoa_utils_topwindow() == ca; }));
    EXPECT_EQ(cocoa_utils_nextwindow(ca), cb);
    EXPECT_EQ(cocoa_utils_bottomwindow(), cb);

    juce::Component stray;
    EXPECT_EQ(cocoa_utils_nextwindow(&stray), nullptr);
    EXPECT_EQ(cocoa_utils_prevwindow(&stray), nullptr);
}

class GuiNativeFiles : public GuiNative {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-panels-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
        for (const char *n : {"a.plixpat", "B.PLIXPAT", "c.json", "d.txt"})
            std::ofstream(root_ + "/" + n) << "{}";
        char file[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root_.c_str(), &folder_, file), 0);
    }
    void TearDown() override
    {
        platform_files_removetree(root_.c_str());
        GuiNative::TearDown();
    }

    // Waits for the panel, checks what its list shows, types a name and confirms.
    static void fillPanel(const juce::String &name, juce::StringArray *listed)
    {
        gh::whenModalRunning([name, listed] {
            juce::FileChooserDialogBox *box = nullptr;
            ASSERT_TRUE(gh::waitFor([&] { return (box = findWindow<juce::FileChooserDialogBox>()) != nullptr; }));
            ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
            // The name field is clicked below: the panel must be where the library has it.
            ASSERT_TRUE(gh::waitUntilPlaced(*box));
            if (listed) {
                // The list fills from a background thread: wait for it to settle on the two JSON files.
                // What the panel lists, read from its own file list once loading is done (folders aside).
                std::function<juce::DirectoryContentsDisplayComponent *(juce::Component &)> listIn =
                    [&](juce::Component &c) -> juce::DirectoryContentsDisplayComponent * {
                    if (auto *l = dynamic_cast<juce::DirectoryContentsDisplayComponent *>(&c))
                        return l;
                    for (auto *ch : c.getChildren())
                        if (auto *l = listIn(*ch))
                            return l;
                    return nullptr;
                };
                auto *view = listIn(*box);
                ASSERT_NE(view, nullptr);
                auto &contents = view->directoryContentsList;
                auto read = [&] {
                    listed->clear();
                    for (int i = 0; i < contents.getNumFiles(); i++)
                        if (!contents.getFile(i).isDirectory())
                            listed->add(contents.getFile(i).getFileName());
                    listed->sort(true);
                };
                // The list fills from a thread of its own: wait until it has read the folder.
                ASSERT_TRUE(gh::waitFor([&] {
                    read();
                    return listed->size() >= 2 && !contents.isStillLoading();
                }));
                gh::settle();
                read();
            }
            // Into the name field: replace what it holds and confirm.
            std::function<juce::TextEditor *(juce::Component &)> editorIn =
                [&](juce::Component &c) -> juce::TextEditor * {
                if (auto *e = dynamic_cast<juce::TextEditor *>(&c))
                    return e;
                for (auto *ch : c.getChildren())
                    if (auto *e = editorIn(*ch))
                        return e;
                return nullptr;
            };
            auto *field = editorIn(*box);
            ASSERT_NE(field, nullptr);
            gh::click(gh::centreOf(*field));
            gh::pressKey("a", gh::ctrl);
            ASSERT_TRUE(gh::typeText(name));
            gh::pressKey("Return");
        });
    }

    std::string root_;
    short folder_ = 0;
};

TEST_F(GuiNativeFiles, OpenPanelShowsMatchingFilesAndAnswersTheChosenOne)
{
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    juce::StringArray listed;
    fillPanel("a.plixpat", &listed);
    char name[MAX_FILENAME_CHARS] = {0};
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(cocoa_utils_openfiledialog("Open", folder_, name, &path, &type, &json, 1, 0), 0);
    // Files of the patcher type, whatever the case of their suffix; ".json" is of that type once the interface
    // classes are set up, and a text file is not.
    EXPECT_EQ(listed.joinIntoString(","), "a.plixpat,B.PLIXPAT,c.json");
    EXPECT_STREQ(name, "a.plixpat");
    EXPECT_EQ(path, folder_);
    EXPECT_EQ(type, json);
}

TEST_F(GuiNativeFiles, SavePanelTypeFollowsTheName)
{
    const t_fourcc types[2] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('T', 'E', 'X', 'T')};
    struct Case {
        const char *typed;
        const t_fourcc *types;
        long ntypes;
        t_fourcc want;
    } cases[] = {
        {"notes.txt", types, 2, types[1]},
        {"other.bin", types, 2, types[0]},      // no type's suffix: the first type
        {"data.plixpat", types, 2, types[0]},
        {"plain.txt", &types[1], 1, types[1]}, // a lone TEXT type: no choice of type, answered TEXT
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        fillPanel(c.typed, nullptr);
        char name[MAX_FILENAME_CHARS] = {0};
        short path = 0;
        t_fourcc type = 0;
        ASSERT_EQ(cocoa_utils_savedialog(nullptr, name, &path, &type, c.types, c.ntypes, folder_, "untitled.json"), 0);
        EXPECT_STREQ(name, c.typed);
        EXPECT_EQ(path, folder_);
        EXPECT_EQ(type, c.want);
    }
    // Cancelled: -1.
    gh::whenModalRunning([] {
        juce::FileChooserDialogBox *box = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (box = findWindow<juce::FileChooserDialogBox>()) != nullptr; }));
        // The key goes where the server has the focus: to the panel only once the manager gave it the focus.
        ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
        gh::pressKey("Escape");
    });
    char name[MAX_FILENAME_CHARS] = {0};
    short path = 0;
    EXPECT_EQ(cocoa_utils_savedialog(nullptr, name, &path, nullptr, types, 2, folder_, nullptr), -1);
}

TEST_F(GuiNativeFiles, SavePanelOverAWindowHangsFromItsTop)
{
    TestWindow parent("parent", 100);
    parent.setSize(700, 400);
    ASSERT_TRUE(gh::showAndWait(parent));
    ASSERT_TRUE(gh::moveAndWait(parent, {60, 100})); // far from where a panel centred on the screen goes
    const auto content = parent.getContentComponent()->getScreenBounds();
    juce::Rectangle<int> panel;
    gh::whenModalRunning([&] {
        juce::FileChooserDialogBox *box = nullptr;
        ASSERT_TRUE(gh::waitFor([&] { return (box = findWindow<juce::FileChooserDialogBox>()) != nullptr; }));
        ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
        ASSERT_TRUE(gh::waitUntilPlaced(*box));
        panel = box->getScreenBounds();
        gh::pressKey("Escape");
    });
    char name[MAX_FILENAME_CHARS] = {0};
    short path = 0;
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    EXPECT_EQ(cocoa_utils_savedialog(parent.getContentComponent(), name, &path, nullptr, &json, 1, folder_, "x.json"),
              -1);
    // Across the window's middle, its top at the top of the window's content (within its frame's title).
    EXPECT_LE(std::abs(panel.getCentreX() - parent.getScreenBounds().getCentreX()), 4) << panel.toString();
    EXPECT_GE(panel.getY(), content.getY() - 40) << panel.toString() << " " << content.toString();
    EXPECT_LE(panel.getY(), content.getY() + 4) << panel.toString() << " " << content.toString();
}

// A panel gives the keyboard back to the component that had it before the panel's window goes: the server
// has it with that window the moment the call returns, before anything else is dispatched. A panel's window
// that went with the keyboard left the window manager to pick the next window when it saw it go, after a
// window the caller opened meanwhile had been brought to the front.
TEST_F(GuiNativeFiles, APanelGivesTheKeyboardBackBeforeItsWindowGoes)
{
    TestWindow parent("parent", 100);
    juce::Component *content = parent.getContentComponent();
    content->setWantsKeyboardFocus(true);
    ASSERT_TRUE(gh::showAndWait(parent));
    content->grabKeyboardFocus();
    ASSERT_TRUE(gh::waitFor([&] { return content->hasKeyboardFocus(false) && parent.getPeer()->isFocused(); }));
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    enum Kind { open, save, cancelledSave };
    // Whether the panel took the keyboard before the library's modal loop began (and the library then leaves
    // it with the panel) varies with the window manager's speed: the open panel comes first and again last.
    for (const Kind kind : {open, save, cancelledSave, open}) {
        SCOPED_TRACE(kind == open ? "open panel" : kind == save ? "save panel" : "cancelled save panel");
        if (kind == cancelledSave)
            gh::whenModalRunning([] {
                juce::FileChooserDialogBox *box = nullptr;
                ASSERT_TRUE(gh::waitFor([&] { return (box = findWindow<juce::FileChooserDialogBox>()) != nullptr; }));
                ASSERT_TRUE(gh::waitFor([&] { return box->hasKeyboardFocus(true); }));
                gh::pressKey("Escape");
            });
        else
            fillPanel(kind == open ? "a.plixpat" : "new.json", nullptr);
        char name[MAX_FILENAME_CHARS] = {0};
        short path = 0;
        const short r = kind == open
                            ? cocoa_utils_openfiledialog("Open", folder_, name, &path, nullptr, &json, 1, 0)
                            : cocoa_utils_savedialog(content, name, &path, nullptr, &json, 1, folder_, "x.json");
        EXPECT_EQ(r, kind == cancelledSave ? -1 : 0);
        EXPECT_TRUE(parent.getPeer()->isFocused()) << "the server has the keyboard elsewhere as the panel returns";
        EXPECT_TRUE(content->hasKeyboardFocus(false));
        // The manager has seen the panel go before the next one comes.
        gh::settle();
    }
}

} // namespace
} // namespace native_windows_tests
