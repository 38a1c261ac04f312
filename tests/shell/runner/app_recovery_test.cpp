// The built application killed in the middle of its work and started again: two boxes of keys_edit are
// clicked and nudged with the arrow key (one unsaved edit), the process is killed with SIGKILL once the edit
// is in its crash-recovery log, and the next start reopens the patcher from its file and replays the edit:
// saved, the file is the nudged fixture, though the file on disk was never written before the kill. With
// "Recover Edits After Crash" set to "Always" that start restores at once; with "Ask" (a fresh installation's)
// it asks first, and Return takes the offer. A quit leaves no entries behind. An untitled patcher opened
// with the mouse from File > New From Template, its box deleted with the Delete key, comes back after the
// kill from its template with the box still gone; so does a device patcher opened from its device file, and a
// patcher opened with its project, which comes back from the project loaded again.
// Every wait is on a condition, each bounded by a minute.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>

namespace app_recovery_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowRecovery : public KeysEditWindowTest {
protected:
    std::string data;
    void SetUp() override
    {
        KeysEditWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        data = app.root() + "/data";   // the session's own data folder
        ASSERT_TRUE(std::filesystem::is_directory(data));
    }
    void recovery(const char *when)
    {
        const std::string settings = app.root() + "/config/Norvane/Plix/Settings";
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/plixpreferences.plixpref")
            << "{ \"preferences\" : { \"plixatstartup\" : 0, \"startuptour\" : 0, \"crashrecovery\" : \"" << when
            << "\" } }\n";
    }
    /* Opens keys_edit, nudges its two boxes and kills the application once the edit is logged; what the
       killed run left (the workspace file and the log) goes to `left`. */
    void editAndKill()
    {
        open();
        if (HasFatalFailure())
            return;
        const std::string before = normalised(file);
        click(100, 51, false);
        click(290, 111, true);
        tapKey(XK_Right);
        // The edit's record is in the log the workspace names (renamed into place, not only being written).
        ASSERT_TRUE(waitFor([&] { return logSize() > 0; })) << "no crash-recovery log was written; the application wrote:\n" << app.output();
        ASSERT_EQ(kill(app.pid(), SIGKILL), 0);
        left = readFile(data + "/Norvane/Plix/workspace.json");
        std::error_code ec;
        for (auto &e : std::filesystem::directory_iterator(logs(), ec))
            left += "\n" + e.path().filename().string() + ":\n" + readFile(e.path().string());
        EXPECT_EQ(app.waitForExit(), -1);
        ASSERT_EQ(normalised(file), before) << "the file was written before the kill: nothing would be recovered";
        ASSERT_TRUE(waitFor([&] { return noWindowsLeft(); }));
    }
    std::string left;
    std::string logs() const { return data + "/Norvane/Plix/editor-logs"; }
    /* The size of the log the workspace names for the patcher, 0 while it names none or the log is not
       there. The log is written to a temporary file beside it and renamed over it, so only the named file
       holds what a restart replays: the temporary one may be full while the named one is still empty. */
    uintmax_t logSize() const
    {
        const std::string workspace = readFile(data + "/Norvane/Plix/workspace.json");
        const std::string key = "\"logfilename\"";
        const size_t at = workspace.find(key);
        if (at == std::string::npos)
            return 0;
        const size_t open = workspace.find('"', workspace.find(':', at + key.size()));
        const size_t close = open == std::string::npos ? open : workspace.find('"', open + 1);
        if (close == std::string::npos)
            return 0;
        std::error_code ec;
        const uintmax_t size =
            std::filesystem::file_size(logs() + "/" + workspace.substr(open + 1, close - open - 1), ec);
        return ec ? 0 : size;
    }
    /* Waits for the dialog whose title begins with `prefix` as finally shown: the application's own window
       (not a window of the manager, whose frame shows the title too), in the manager's frame and marked
       normal by it (placed), at the same size and place at two looks running, and holding the keyboard. Until
       then a key may go to a window the manager is still placing, or to the dialog before it is laid out.
       The window; 0 after a minute without it. */
    Window offerShown(const std::string &prefix)
    {
        Window last = 0;
        int lastX = 0, lastY = 0, lastW = 0, lastH = 0;
        Window found = 0;
        const Atom wmState = XInternAtom(display, "WM_STATE", False);
        const bool shown = waitFor([&] {
            found = 0;
            for (Window c : clientWindows())
                if (titleOf(c).rfind(prefix, 0) == 0)
                    found = c;
            if (found == 0)
                return false;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(display, found, &root, &parent, &children, &n))
                return false;
            if (children)
                XFree(children);
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char *value = nullptr;
            long state = -1;
            if (XGetWindowProperty(display, found, wmState, 0, 2, False, wmState, &type, &format, &items, &after,
                                   &value) == Success && value) {
                if (format == 32 && items >= 1)
                    state = reinterpret_cast<long *>(value)[0];
                XFree(value);
            }
            XWindowAttributes a;
            int x = 0, y = 0;
            Window child = 0;
            if (!XGetWindowAttributes(display, found, &a) ||
                !XTranslateCoordinates(display, found, root, 0, 0, &x, &y, &child))
                return false;
            const bool same = found == last && x == lastX && y == lastY && a.width == lastW && a.height == lastH;
            last = found;
            lastX = x;
            lastY = y;
            lastW = a.width;
            lastH = a.height;
            return parent != root && viewable(parent) && state == NormalState && same && focused(found);
        });
        note("offer " + describeWindow(found) + (shown ? " shown" : " never settled"));
        return shown ? found : 0;
    }
    /* Whether the window shows a box whose inlet stands where (x0, y0)-(x1, y1) is on its canvas. */
    bool drawnAt(Window win, int x0, int y0, int x1, int y1)
    {
        XImage *img = picture(win);
        if (!img)
            return false;
        const int canvas = pictureCanvasTop(img);
        const bool drawn = canvas >= 0 && pictureContrast(img, x0, canvas + y0, x1, canvas + y1) >= 60;
        XDestroyImage(img);
        return drawn;
    }
    /* File > New From Template > its first entry, with the mouse, from the window w whose menu bar is
       `bar` high: the File menu opened, the pointer on "New From Template" opens the templates, and a click
       on the first chooses it. */
    ::testing::AssertionResult newFromTemplate(Window win, int bar)
    {
        constexpr size_t kTemplateRow = 4;   // New, New Text, New Project, New From Clipboard, New From Template
        XImage *screen = nullptr;
        std::string why;
        const Window fileMenu = openMenu(win, bar, kFileMenu, screen, why);
        if (!fileMenu)
            return ::testing::AssertionFailure() << why;
        std::vector<std::pair<int, int>> rows;
        XImage *menu = waitFor([&] { return drawnOver(fileMenu, screen); }) ? settledMenu(fileMenu, rows) : nullptr;
        if (!menu) {
            XDestroyImage(screen);
            return ::testing::AssertionFailure() << "the File menu never drew itself" << describeTopWindows();
        }
        keepPicture(menu, "app_recovery_file_menu.ppm");
        const int width = menu->width;
        XDestroyImage(menu);
        if (rows.size() <= kTemplateRow) {
            XDestroyImage(screen);
            return ::testing::AssertionFailure() << "the File menu shows " << rows.size() << " rows";
        }
        // (One entry: a menu lower than the bar's own popups.)
        const std::set<Window> before = popups(10);
        Window templates = 0;
        const bool opened = movePointer(fileMenu, width / 3, (rows[kTemplateRow].first + rows[kTemplateRow].second) / 2) &&
                            waitFor([&] {
                                for (Window p : popups(10))
                                    if (!before.count(p) && p != fileMenu)
                                        templates = p;
                                return templates != 0;
                            });
        if (!opened) {
            XDestroyImage(screen);
            return ::testing::AssertionFailure() << "the templates never opened beside the File menu"
                                                 << describeTopWindows();
        }
        bool closedByItself = false;
        ::testing::AssertionResult chosen = chooseRowOfPopup(templates, screen, std::chrono::steady_clock::now(), 0,
                                                             "app_recovery_templates.ppm", closedByItself);
        XDestroyImage(screen);
        return chosen;
    }
    /* Deletes keys_edit's "t b" (selected with a click) in the shown window w, and kills the application once
       the edit is in the log; what the killed run left goes to `left`. */
    void deleteFirstBoxAndKill()
    {
        unsigned long lockedColour = 0;
        ASSERT_TRUE(boxesDrawn(w, 40, 40, 56, 45, top, &lockedColour)) << app.output();
        ASSERT_TRUE(unlockedByHandOver(app, w, top, lockedColour));
        click(100, 51, false);
        tapKey(XK_Delete);
        ASSERT_TRUE(waitFor([&] { return !drawnAt(w, 40, 40, 56, 45); })) << "Delete left the box; " << app.output();
        ASSERT_TRUE(drawnAt(w, 220, 100, 236, 105));
        ASSERT_TRUE(waitFor([&] { return logSize() > 0; }))
            << "no crash-recovery log was written; the application wrote:\n" << app.output();
        ASSERT_EQ(kill(app.pid(), SIGKILL), 0);
        left = readFile(data + "/Norvane/Plix/workspace.json");
        EXPECT_EQ(app.waitForExit(), -1);
        ASSERT_TRUE(waitFor([&] { return noWindowsLeft(); }));
    }
    /* After the restart: the window titled `title` shows keys_edit's "print edited" (an empty patcher would
       show none) and not the deleted "t b". */
    void restoredWithoutFirstBox(const std::string &title)
    {
        w = shownWindow(title);
        ASSERT_NE(w, 0u) << "the patcher was not brought back; the application wrote:\n" << app.output()
                         << "\nwhat the killed run left:\n" << left;
        ASSERT_TRUE(boxesDrawn(w, 220, 100, 236, 105, top)) << app.output() << "\nwhat the killed run left:\n" << left;
        EXPECT_TRUE(waitFor([&] { return !drawnAt(w, 40, 40, 56, 45); }))
            << "the deleted box is back: the edit was not replayed; " << app.output()
            << "\nwhat the killed run left:\n" << left;
        EXPECT_TRUE(drawnAt(w, 220, 100, 236, 105));
    }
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
};

} // namespace

TEST_F(GuiAppWindowRecovery, AnEditMadeBeforeAKillIsThereAfterTheRestart)
{
    recovery("Always");
    editAndKill();
    if (HasFatalFailure())
        return;
    app.start("");
    w = shownWindow("keys_edit");
    ASSERT_NE(w, 0u) << "the patcher was not reopened; the application wrote:\n" << app.output();
    ASSERT_TRUE(savedAs("keys_edit_nudged.plixpat")) << "after the restart:\n" << readFile(file) << app.output()
                                                  << "\nwhat the killed run left:\n" << left;
}

TEST_F(GuiAppWindowRecovery, TheNextStartAsksAndReturnRestores)
{
    recovery("Ask");
    editAndKill();
    if (HasFatalFailure())
        return;
    app.start("");
    ASSERT_NE(offerShown("Plix did not shut down properly"), 0u)
        << "no offer to restore was shown with the keyboard; the application wrote:\n" << app.output();
    EXPECT_EQ(shownCount("keys_edit"), 0) << "nothing is reopened before the answer";
    tapKey(XK_Return);
    w = shownWindow("keys_edit");
    ASSERT_NE(w, 0u) << "the patcher was not reopened; the application wrote:\n" << app.output();
    ASSERT_TRUE(savedAs("keys_edit_nudged.plixpat")) << "after the restart:\n" << readFile(file) << app.output()
                                                  << "\nwhat the killed run left:\n" << left;
}

TEST_F(GuiAppWindowRecovery, AnUntitledPatcherFromATemplateComesBackFromItWithItsEdit)
{
    recovery("Always");
    // The user's template folder holds keys_edit: "t b" at 40 40, "print edited" at 220 100.
    const std::string docs = app.root() + "/docs";
    std::filesystem::create_directories(docs + "/Plix/Templates");
    std::filesystem::copy_file(kFixtures + "/keys_edit.plixpat", docs + "/Plix/Templates/keys_edit.plixpat");
    app.setEnv("XDG_DOCUMENTS_DIR", docs);
    file = app.root() + "/menus.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", file);
    app.start(file);
    const Window menus = shownWindow("menus");
    ASSERT_NE(menus, 0u) << "the application wrote:\n" << app.output();
    int bar = -1;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(menus);
        bar = img ? pictureCanvasTop(img) : -1;
        if (img)
            XDestroyImage(img);
        return bar > 8;
    })) << app.output();
    ASSERT_TRUE(newFromTemplate(menus, bar)) << app.output();
    w = shownWindow("Untitled1");
    ASSERT_NE(w, 0u) << "the template opened no untitled window; the application wrote:\n" << app.output();
    // "t b" selected with a click and deleted: its place is bare canvas, "print edited" stays.
    deleteFirstBoxAndKill();
    if (HasFatalFailure())
        return;
    ASSERT_NE(left.find("keys_edit.plixpat"), std::string::npos) << "the entry names no template:\n" << left;
    app.start("");
    restoredWithoutFirstBox("Untitled1");
}

TEST_F(GuiAppWindowRecovery, ADevicePatcherComesBackFromItsDeviceFileWithItsEdit)
{
    recovery("Always");
    // keys_edit wrapped in a device file: the 'ampf' block with the kind, then 'ptch' with the patcher.
    const std::string patcher = readFile(kFixtures + "/keys_edit.plixpat");
    ASSERT_FALSE(patcher.empty());
    auto le32 = [](size_t n) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; i++)
            b[(size_t)i] = (char)((n >> (8 * i)) & 0xFF);
        return b;
    };
    file = app.root() + "/keys_dev.tqxd";
    std::ofstream(file, std::ios::binary) << "ampf" << le32(4) << "aaaa" << "ptch" << le32(patcher.size()) << patcher;
    app.start(file);
    w = shownWindow("keys_dev.tqxd");
    ASSERT_NE(w, 0u) << "the device file opened no window; the application wrote:\n" << app.output();
    deleteFirstBoxAndKill();
    if (HasFatalFailure())
        return;
    ASSERT_NE(left.find("\"" + file + "\""), std::string::npos) << "the entry names not the device file:\n" << left;
    app.start("");
    restoredWithoutFirstBox("keys_dev.tqxd");
}

TEST_F(GuiAppWindowRecovery, APatcherOfAProjectComesBackFromTheProjectWithItsEdit)
{
    recovery("Always");
    // A project "Song" whose one patcher, opened with the project, is keys_edit.
    const std::string folder = app.root() + "/Song";
    std::filesystem::create_directories(folder + "/patchers");
    std::filesystem::copy_file(kFixtures + "/keys_edit.plixpat", folder + "/patchers/keys_edit.plixpat");
    const std::string project = folder + "/Song.plixproj";
    std::ofstream(project) << R"({"name":"Song","version":1,)"
                           << R"("contents":{"patchers":{"keys_edit.plixpat":{"kind":"patcher","toplevel":1}}},)"
                           << R"("searchpath":{}})";
    app.start(project);
    w = shownWindow("keys_edit");
    ASSERT_NE(w, 0u) << "the project opened no patcher; the application wrote:\n" << app.output();
    deleteFirstBoxAndKill();
    if (HasFatalFailure())
        return;
    ASSERT_NE(left.find("\"projectfilepath\""), std::string::npos) << "the entry names no project:\n" << left;
    ASSERT_NE(left.find("Song.plixproj"), std::string::npos) << left;
    app.start("");
    restoredWithoutFirstBox("keys_edit");
    EXPECT_EQ(shownCount("keys_edit"), 1) << "the project's own opening found the restored patcher open";
    // The restored patcher is the project's: its new entry names the project again.
    const std::string entries = data + "/Norvane/Plix/workspace.json";
    EXPECT_TRUE(waitFor([&] {
        const std::string now = readFile(entries);
        return now != left && now.find("\"projectfilepath\"") != std::string::npos;
    })) << "the restored patcher is not the project's; the entries now:\n" << readFile(entries)
        << "\nwhat the killed run left:\n" << left;
}

TEST_F(GuiAppWindowRecovery, AQuitLeavesNothingToRecover)
{
    recovery("Ask");
    open();
    if (HasFatalFailure())
        return;
    const std::string entries = data + "/Norvane/Plix/workspace.json";
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(entries); })) << "the open patcher has no entry";
    EXPECT_EQ(app.quit(), 0) << app.output();
    EXPECT_FALSE(std::filesystem::exists(entries)) << readFile(entries);
}

} // namespace app_recovery_tests
