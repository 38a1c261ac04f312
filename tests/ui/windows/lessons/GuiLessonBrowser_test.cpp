// The lessons sidebar made for a drawer over a fixture folder of lessons: its layout by level (a level without
// lessons hidden, the topic controls and the list placed below the shown ones), the states its bars ask, the
// topic tab filtering the list and "All" showing every lesson again, the list's rows (description with its
// minutes, state words, the new mark) and the bubble's width; and a sidebar with no lessons at all hides every
// level and the topic controls.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "browser/lessons/lessoncatalogue.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/lessons/lessonbrowser.h"
#include "ui/windows/lessons/lessonlist.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace guilessonbrowser_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

t_rect rect_of(object *box)
{
    t_rect r{0, 0, 0, 0};
    if (box)
        jbox_get_patching_rect((t_jbox *)box, &r);
    return r;
}

bool hidden(object *box)
{
    return box && jbox_get_hidden((t_jbox *)box) != 0;
}

class GuiLessonBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/lessonbrowser-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        patcherview_initclass();
        lessonbrowser_initclass();
    }
    void TearDown() override
    {
        if (browser)
            object_free(browser);
        browser = nullptr;
        gh::settle();
        lessoncatalogue_free();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string &name, const std::string &json) { std::ofstream(root + "/" + name) << json; }
    void scan()
    {
        write("marker.txt", "");
        char name[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root + "/marker.txt").c_str(), &folder, name), 0);
        lessoncatalogue_scanfolders({folder});
    }
    void make()
    {
        object *view = lessonbrowser_drawerview(nullptr);
        ASSERT_NE(view, nullptr);
        browser = lessonbrowser_fromview(view);
        ASSERT_NE(browser, nullptr);
        object_method(browser, gensym("refresh"));
    }
    object *box(const char *which) { return lessonbrowser_box(browser, which); }

    std::string root;
    short folder = 0;
    object *browser = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiLessonBrowser::session_ = nullptr;

TEST_F(GuiLessonBrowser, LevelsTopicsAndListAreLaidOutBelowTheShownLevels)
{
    write("a.plixlesson", R"({"metadata":{"title":"Abc","level":"intro","sequence":2,"estimated_time":15,)"
                          R"("description":"Filters","topics":["filters"],"id":"a"}})");
    write("b.plixlesson", R"({"metadata":{"title":"Bee","level":"intro","sequence":1,"topics":["mixing"],)"
                          R"("description":"Mixing"}})");
    write("c.plixlesson", R"({"metadata":{"title":"Sea","level":"advanced","sequence":1,"topics":["filters"]}})");
    ASSERT_NO_FATAL_FAILURE(scan());
    ASSERT_NO_FATAL_FAILURE(make());
    EXPECT_EQ(lessonbrowser_level(browser, 0), (std::vector<std::string>{"Bee", "Abc"}));
    EXPECT_TRUE(lessonbrowser_level(browser, 1).empty());
    EXPECT_EQ(lessonbrowser_level(browser, 2), (std::vector<std::string>{"Sea"}));

    const double w = rect_of(box("list")).width;
    ASSERT_GT(w, 40);
    struct Row {
        const char *box;
        bool shown;
        double x, y, width, height;   // width < 0: not checked
    } rows[] = {
        {"header0", true, 15, 6, -1, 27},    {"bar0", true, 20, 33, w - 20, 16},
        {"header1", false, 0, 0, -1, 0},     {"bar1", false, 0, 0, -1, 0},
        {"header2", true, 15, 52, -1, 27},   {"bar2", true, 20, 79, w - 20, 16},
        {"topiclabel", true, 15, 122, 95, 20}, {"topictab", true, 110, 121, 150, 20},
        {"list", true, 0, 162, w, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.box);
        object *b = box(r.box);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(hidden(b), !r.shown);
        if (!r.shown)
            continue;
        const t_rect got = rect_of(b);
        EXPECT_DOUBLE_EQ(got.x, r.x);
        EXPECT_DOUBLE_EQ(got.y, r.y);
        if (r.width >= 0) {
            EXPECT_DOUBLE_EQ(got.width, r.width);
        }
        if (r.height >= 0) {
            EXPECT_DOUBLE_EQ(got.height, r.height);
        }
    }
    EXPECT_GT(rect_of(box("header0")).width, 5);

    // The bars ask the states: 1 + "not started" for every lesson, 1 for a place without one.
    auto state = [&](long level, long index) {
        return (long)(t_ptr_int)object_method(browser, gensym("getstate"), (t_atom_long)level, (t_atom_long)index);
    };
    EXPECT_EQ(state(0, 0), 1);
    EXPECT_EQ(state(0, 5), 1);
    EXPECT_EQ(state(7, 0), 1);

    // The list: every lesson, in catalogue order (by sequence, whatever the level); a row's texts.
    EXPECT_EQ(lessonbrowser_filtered(browser), (std::vector<std::string>{"Bee", "Sea", "Abc"}));
    const LessonRow abc = lessonlist_row(box("list"), 2);
    ASSERT_TRUE(abc.ok);
    EXPECT_EQ(abc.title, "Abc");
    EXPECT_EQ(abc.description, "Filters (15 minutes)");
    EXPECT_EQ(abc.statetext, "Not Started");
    EXPECT_EQ(abc.date, "");
    EXPECT_TRUE(abc.isnew);
    EXPECT_EQ(lessonlist_row(box("list"), 0).description, "Mixing");
    EXPECT_FALSE(lessonlist_row(box("list"), 3).ok);

    // The topic tab filters the list; "All" shows every lesson again; a topic none has leaves it empty.
    object *tab = box("topictab");
    object_method(tab, gensym("symbol"), gensym("filters"));
    EXPECT_EQ(lessonbrowser_filtered(browser), (std::vector<std::string>{"Sea", "Abc"}));
    object_method(tab, gensym("symbol"), gensym("All"));
    EXPECT_EQ(lessonbrowser_filtered(browser).size(), 3u);

    // A rescan's notice rebuilds the lists from the new catalogue.
    fs::remove(root + "/c.plixlesson");
    lessoncatalogue_scanfolders({folder});
    object_notify(lessoncatalogue_notifier(), gensym("lesson_status_changed"), nullptr);
    EXPECT_EQ(lessonbrowser_filtered(browser), (std::vector<std::string>{"Bee", "Abc"}));
    EXPECT_TRUE(lessonbrowser_level(browser, 2).empty());
    EXPECT_TRUE(hidden(box("bar2")));
}

TEST_F(GuiLessonBrowser, WithoutLessonsEveryLevelAndTheTopicControlsAreHidden)
{
    ASSERT_NO_FATAL_FAILURE(scan());
    ASSERT_NO_FATAL_FAILURE(make());
    for (const char *b : {"header0", "bar0", "header1", "bar1", "header2", "bar2", "topiclabel", "topictab"})
        EXPECT_TRUE(hidden(box(b))) << b;
    EXPECT_FALSE(hidden(box("list")));
    EXPECT_DOUBLE_EQ(rect_of(box("list")).y, 30);
    EXPECT_TRUE(lessonbrowser_filtered(browser).empty());
}

TEST_F(GuiLessonBrowser, ABubbleForAShortTitleHasTheLeastWidth)
{
    auto e = std::make_shared<LessonEntry>();
    e->title = gensym("abc");
    LessonBubble small(e);
    int w = 0, h = 0;
    small.getContentSize(w, h);
    EXPECT_EQ(w, 130);
    EXPECT_EQ(h, 78);
    auto longer = std::make_shared<LessonEntry>();
    longer->title = gensym("A title long enough to pass the least width of a bubble");
    LessonBubble wide(longer);
    wide.getContentSize(w, h);
    EXPECT_GT(w, 130);
}

} // namespace
} // namespace guilessonbrowser_tests
