// Tour files read as the tour's guide reads them: defaults for what is missing or of the wrong kind, stops
// without an id or a patcher skipped with a console line, a later stop with an id replacing the earlier in the
// look-up; the selectors; stepping between stops; the overlay's holes; and the shipped start-up tour, whose
// stops must all name patchers that ship beside it.
#include <gtest/gtest.h>

#include "postcapture.h"
#include "repo_scripts.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "ui/windows/tour/tourfile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tourfile_tests {
namespace {

/* Reads the JSON text as a tour; fails the test when the text is no dictionary. */
void read_json(const char *text, t_tourfile *t)
{
    // The assertion returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a tour that was never filled.
    t_dictionary *d = dictionary_fromjson(text);
    ASSERT_NE(d, nullptr) << text;
    tourfile_fromdictionary(t, d, "test.plixtour");
    // The dictionary goes as soon as the tour is filled, so nothing a test reads from t afterwards
    // may depend on it.
    object_free(d);
}

// Each row is a whole tour file followed by the values it must give. A colour is judged by one
// component: alpha for the overlay, red for the background. Three numbers are no colour, so
// [1,0,0] leaves alpha at 0.4, while [1,0,0,7] is accepted and its 7 held to 1.0.
TEST(TourFile, KeysAndTheirDefaults)
{
    struct Case {
        const char *json;
        const char *title;
        long locked, width, height;
        double overlay_alpha, bg_red;
    } cases[] = {
        {"{}", "Welcome", 1, 800, 600, 0.4, 0.33},
        {R"({"title":"Hi","locked":0,"size":[640,480]})", "Hi", 0, 640, 480, 0.4, 0.33},
        {R"({"size":[300]})", "Welcome", 1, 800, 600, 0.4, 0.33},           // one number: kept
        {R"({"size":[1,2,3]})", "Welcome", 1, 800, 600, 0.4, 0.33},         // three: kept
        {R"({"size":["a","b"]})", "Welcome", 1, 800, 600, 0.4, 0.33},       // not numbers
        {R"({"size":[-5,100]})", "Welcome", 1, 800, 600, 0.4, 0.33},        // no window of that size
        {R"({"size":[1e300,1e300]})", "Welcome", 1, 800, 600, 0.4, 0.33},   // saturated, then refused
        {R"({"title":5,"locked":"x"})", "Welcome", 1, 800, 600, 0.4, 0.33}, // wrong kinds
        {R"({"overlaycolor":[1,0,0,0.8],"bgcolor":[0.5,0.5,0.5,1]})", "Welcome", 1, 800, 600, 0.8, 0.5},
        {R"({"overlaycolor":[1,0,0],"bgcolor":"red"})", "Welcome", 1, 800, 600, 0.4, 0.33},
        {R"({"overlaycolor":[1,0,0,7]})", "Welcome", 1, 800, 600, 1.0, 0.33}, // held to 0 .. 1
    };
    for (const Case &c : cases) {
        // A new tour for each row, so no value can carry over from the row before and pass for a
        // default.
        t_tourfile t;
        ASSERT_NO_FATAL_FAILURE(read_json(c.json, &t));
        EXPECT_STREQ(t.title->s_name, c.title) << c.json;
        EXPECT_EQ(t.locked, c.locked) << c.json;
        EXPECT_EQ(t.width, c.width) << c.json;
        EXPECT_EQ(t.height, c.height) << c.json;
        EXPECT_DOUBLE_EQ(t.overlaycolor.alpha, c.overlay_alpha) << c.json;
        EXPECT_DOUBLE_EQ(t.bgcolor.red, c.bg_red) << c.json;
        EXPECT_TRUE(t.stops.empty()) << c.json;
    }
}

TEST(TourFile, StopsKeptInOrderWithTheirFlags)
{
    t_tourfile t;
    ASSERT_NO_FATAL_FAILURE(read_json(R"({"stops":[
        {"id":"a","patcher":"a.plixpat"},
        {"id":"b","patcher":"b.plixpat","locked":0,"lockedit":1,"opaque":1}]})",
                                      &t));
    ASSERT_EQ(t.stops.size(), 2u);
    // gensym gives one symbol for equal text, so comparing pointers compares the names.
    EXPECT_EQ(t.stops[0].id, gensym("a"));
    EXPECT_EQ(t.stops[0].patcher, gensym("a.plixpat"));
    // The first stop sets no flags, so these three lines check the defaults; the second stop sets
    // each flag to the opposite.
    EXPECT_EQ(t.stops[0].locked, 1);
    EXPECT_EQ(t.stops[0].lockedit, 0);
    // The flag is kept inverted: "opaque" absent gives transparent 1, and "opaque":1 gives 0.
    EXPECT_EQ(t.stops[0].transparent, 1);
    EXPECT_EQ(t.stops[1].locked, 0);
    EXPECT_EQ(t.stops[1].lockedit, 1);
    EXPECT_EQ(t.stops[1].transparent, 0);
    EXPECT_EQ(tourfile_findstop(&t, gensym("b")), 1);
    EXPECT_EQ(tourfile_findstop(&t, gensym("nosuchstop")), -1);
}

// Stops are numbered from one in the console line. An empty id and an id that is a number are
// reported just like a missing one.
TEST(TourFile, StopsWithoutIdOrPatcherAreSkippedWithALine)
{
    struct Case {
        const char *stop;
        const char *line;
    } cases[] = {
        {R"({"patcher":"p.plixpat"})", "stop 1 skipped: it has no \"id\""},
        {R"({"id":"x"})", "stop 1 skipped: it has no \"patcher\""},
        {R"({"id":"","patcher":"p.plixpat"})", "stop 1 skipped: it has no \"id\""},
        {R"({"id":3,"patcher":"p.plixpat"})", "stop 1 skipped: it has no \"id\""},
        {R"("justtext")", "stop 1 skipped: it is not a dictionary"},
        {R"(7)", "stop 1 skipped: it is not a dictionary"},
    };
    for (const Case &c : cases) {
        // The bad stop comes first and a good one follows, which shows that skipping one does not
        // end the reading of the list.
        const std::string json = std::string(R"({"stops":[)") + c.stop + R"(,{"id":"ok","patcher":"ok.plixpat"}]})";
        // The capture has to exist before the tour is read, since the lines are posted during the
        // reading.
        PostCapture posts;
        t_tourfile t;
        ASSERT_NO_FATAL_FAILURE(read_json(json.c_str(), &t));
        ASSERT_EQ(t.stops.size(), 1u) << json;
        EXPECT_EQ(t.stops[0].id, gensym("ok")) << json;
        const std::string text = posts.text();
        // The name in the prefix is the one read_json hands to tourfile_fromdictionary.
        EXPECT_NE(text.find(std::string("tour test.plixtour: ") + c.line), std::string::npos) << json << "\n" << text;
    }
}

TEST(TourFile, ALaterStopWithTheSameIdTakesTheLookUp)
{
    t_tourfile t;
    ASSERT_NO_FATAL_FAILURE(read_json(
        R"({"stops":[{"id":"a","patcher":"1.plixpat"},{"id":"b","patcher":"2.plixpat"},{"id":"a","patcher":"3.plixpat"}]})",
        &t));
    ASSERT_EQ(t.stops.size(), 3u);
    // The list still holds all three stops in file order; only the look-up by id prefers index 2
    // over index 0.
    EXPECT_EQ(tourfile_findstop(&t, gensym("a")), 2);
}

TEST(TourFile, AFileThatCannotBeFoundGivesNoStops)
{
    t_tourfile t;
    // A stop left over from before, so that the empty list below proves a failed read clears the
    // tour instead of leaving it alone.
    t.stops.push_back({gensym("left"), gensym("over.plixpat"), 1, 1, 0});
    EXPECT_EQ(tourfile_read(&t, "no_such_tour_anywhere.plixtour"), 1);
    EXPECT_TRUE(t.stops.empty());
    EXPECT_EQ(t.width, 800);
    const std::string longname(400, 'x');
    EXPECT_EQ(tourfile_read(&t, longname.c_str()), 1);
}

// Names match whole and by case, so "Next" and "nextstop" are stops to go to. A "pv_" prefix is
// cut off and the rest becomes the argument, but with nothing after it "pv_" counts as a stop's
// name too.
TEST(TourSelectors, ClassifiedByTable)
{
    struct Case {
        const char *sel;
        e_toursel kind;
        const char *arg;
    } cases[] = {
        {"prev", TOURSEL_PREV, "prev"},
        {"end", TOURSEL_END, "end"},
        {"next", TOURSEL_NEXT, "next"},
        {"unlock", TOURSEL_UNLOCK, "unlock"},
        {"lock", TOURSEL_LOCK, "lock"},
        {"presentation", TOURSEL_PRESENTATION, "presentation"},
        {"patching", TOURSEL_PATCHING, "patching"},
        {"meta_lessons", TOURSEL_LESSONS, "meta_lessons"},
        {"meta_docs", TOURSEL_DOCS, "meta_docs"},
        {"pv_lock", TOURSEL_VIEWMESSAGE, "lock"},
        {"pv_showgrid", TOURSEL_VIEWMESSAGE, "showgrid"},
        {"pv_", TOURSEL_GOTO, "pv_"},
        {"Next", TOURSEL_GOTO, "Next"},
        {"toolbar", TOURSEL_GOTO, "toolbar"},
        {"nextstop", TOURSEL_GOTO, "nextstop"},
    };
    for (const Case &c : cases) {
        // Null beforehand, so the assertion below shows that the argument is set for every kind,
        // not just for view messages.
        symbol *arg = nullptr;
        EXPECT_EQ(toursel_classify(gensym(c.sel), &arg), c.kind) << c.sel;
        ASSERT_NE(arg, nullptr) << c.sel;
        EXPECT_STREQ(arg->s_name, c.arg) << c.sel;
    }
}

// The result is current plus delta when that is a stop's index, otherwise -1: 2 + 1 = 3 is past
// the end of three stops. A current of -1 stays nowhere even though -1 + 1 would be 0.
TEST(TourSteps, PrevOnTheFirstAndNextOnTheLastGoNowhere)
{
    struct Case {
        long current, count, delta, to;
    } cases[] = {{0, 3, -1, -1}, {0, 3, 1, 1},  {1, 3, 1, 2},  {2, 3, 1, -1},
                 {2, 3, -1, 1},  {0, 1, 1, -1}, {0, 0, 1, -1}, {-1, 3, 1, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(tour_step(c.current, c.count, c.delta), c.to) << c.current << " of " << c.count << " by " << c.delta;
}

TEST(TourOverlay, HolesTakeTheClicksInsideThem)
{
    // Position, then size: the first spans 10 to 30 both ways, the second 20 to 40, the third 100
    // to 105.5 across and 0 to 5.5 down. Hits are indexes into this list.
    const std::vector<t_rect> masks = {{10, 10, 20, 20}, {20, 20, 20, 20}, {100, 0, 5.5, 5.5}};
    struct Case {
        double x, y;
        std::vector<long> hits;
    } cases[] = {
        {10, 10, {0}},    // the top-left corner is inside
        {30, 15, {}},     // the right edge is not
        {15, 30, {}},     // nor the bottom edge
        {25, 25, {0, 1}}, // both overlapping masks, in order
        {39.9, 39.9, {1}}, {40, 40, {}}, {105.4, 5.4, {2}}, {105.5, 1, {}}, {0, 0, {}}, {-1, -1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tour_maskhits(masks, c.x, c.y), c.hits) << c.x << "," << c.y;
}

// The left and top edges round down and the right and bottom edges up, and the size is taken from
// the rounded edges. From 10.5 with width 20 the right edge is 30.5, so the hole runs from 10 to
// 31, 21 wide. Rounding down also holds below zero, where -0.5 becomes -1, and an empty hole on
// whole pixels stays empty.
TEST(TourOverlay, HolesWidenToWholePixels)
{
    struct Case {
        t_rect in, out;
    } cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
        {{10.5, 10.25, 20, 20}, {10, 10, 21, 21}},
        {{-0.5, 3.9, 1, 0.2}, {-1, 3, 2, 2}},
        {{5, 5, 0, 0}, {5, 5, 0, 0}},
    };
    for (const Case &c : cases) {
        const t_rect r = tour_holepixels(c.in);
        EXPECT_DOUBLE_EQ(r.x, c.out.x);
        EXPECT_DOUBLE_EQ(r.y, c.out.y);
        EXPECT_DOUBLE_EQ(r.width, c.out.width);
        EXPECT_DOUBLE_EQ(r.height, c.out.height);
    }
}

TEST(TourFile, TheShippedStartUpTourNamesItsOwnStops)
{
    const std::filesystem::path folder = repo_file("resources/packages/Plix/tours");
    const std::filesystem::path file = folder / "plix_startuptour.plixtour";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    t_dictionary *d = nullptr;
    short path = 0;
    char name[512];
    // Splits the full path into the folder's path number and the bare file name, the two forms
    // dictionary_read takes.
    ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0) << file;
    ASSERT_EQ(dictionary_read(name, path, &d), PLIX_ERR_NONE);
    ASSERT_NE(d, nullptr);
    PostCapture posts;
    t_tourfile t;
    tourfile_fromdictionary(&t, d, "plix_startuptour.plixtour");
    object_free(d);
    EXPECT_GE(t.stops.size(), 2u);
    // Skipped stops never reach the list, so the loop below could not notice them; the console
    // text does.
    EXPECT_EQ(posts.text().find("skipped"), std::string::npos);
    for (const t_tourstop &s : t.stops) {
        EXPECT_TRUE(std::filesystem::exists(folder / s.patcher->s_name)) << s.patcher->s_name;
        // The loop variable is a reference into the vector, so the subtraction gives the stop's
        // own index. A repeated id would fail here, because the look-up would answer with the
        // later stop.
        EXPECT_EQ(tourfile_findstop(&t, s.id), &s - t.stops.data()) << s.id->s_name;
    }
}

} // namespace
} // namespace tourfile_tests
