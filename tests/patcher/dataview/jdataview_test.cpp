// The data view model: a new model's settings, what a new view is told and in which order, the appearance
// setters' notices, freeing during a cell change, the redraw requests of the main thread, and the client
// protocol through a recording client (each query and report with its arguments, optional messages only for
// a class that has them, nothing sent and -1 without a client).
#include "patcher/dataview/dataview_helper.h"

#include "app/appobject/appobject.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/service.h"
#include "schedpoll.h"
#include "kernel/symbols/atom.h"
#include "patcher/patcher_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using DvModelStrings = std::vector<std::string>;

// Drives a data view model through its jdataview_ functions and compares what fake views, a
// recording client and a recording patcher view were told. The fixture adds nothing to
// DataViewTest, which supplies model(), addview(), rows(), pvstate_ and owned_. A request goes
// into the model by column name (dvs) and row id (dvr); it comes out as a named notice on a
// DvFakeView, usually with positions and column ids, or as a log line in a RecClientState.
// Deferred work moves only when a test runs the queue or polls the clock. The seam tables are
// global, so a test that replaces an entry affects whatever uses it afterwards.
class JDataViewModel : public DataViewTest
{
};

/* The main-thread queue runs until nothing the model set is left. */
void dvmodel_runqueue()
{
    // The second pass picks up anything that was set while the first was running. A chain of more
    // than two steps would need more passes.
    sched_dequeue();
    sched_dequeue();
}

} // namespace

TEST_F(JDataViewModel, ANewModelHasOneOpenDefaultSectionAndItsSettings)
{
    t_jdataview *m = model();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(jdataview_numsections(m), 1);
    t_jdataview_section *s = jdataview_getnthsection(m, 0);
    EXPECT_EQ(jdataview_section_getname(m, s), dvs("default"));
    EXPECT_EQ(jdataview_section_isopen(m, s), 1);
    EXPECT_EQ(jdataview_section_headervisible(m, s), 0);
    EXPECT_EQ(jdataview_getnumcolumns(m), 0);
    EXPECT_EQ(jdataview_getheight(m), 18);
    EXPECT_EQ(jdataview_getcolumnheaderheight(m), 22);
    EXPECT_EQ(jdataview_getfontsize(m), 14);
    EXPECT_EQ(jdataview_getfontname(m), systemfontsym());
    EXPECT_EQ(jdataview_getdrawgrid(m), 1);
    EXPECT_EQ(jdataview_getkeyfocusable(m), 1);
    EXPECT_EQ(m->horizscrollvisible, 1);
    EXPECT_EQ(m->vertscrollvisible, 1);
    EXPECT_EQ(jdataview_getdrawheadertopline(m), 1);
    EXPECT_EQ(jdataview_getdrawheaderbottomline(m), 0);
    EXPECT_EQ(jdataview_getusesystemfont(m), 1);
    // The 9s are a marker: a result of 0 alone would not show whether the colour had been written
    // anyway.
    t_jrgba c = {9, 9, 9, 9};
    EXPECT_EQ(jdataview_getbordercolor(m, &c), 0);
    EXPECT_EQ(c.red, 9) << "no border colour set: the output is untouched";
    EXPECT_EQ(jdataview_getinset(m), 0);
    EXPECT_EQ(jdataview_getenabledeletekey(m), 0);
    EXPECT_EQ(jdataview_getselectedrows(m), nullptr) << "no view";
    EXPECT_EQ(jdataview_selectedrowcount(m), 0);
    EXPECT_EQ(jdataview_getsortcolumn(m), 0);
    // With no view there are no scroll values to give, so the call answers -1; the 5s would reveal
    // an output overwritten on that path.
    double a = 5, b = 5, p = 5, v = 5;
    EXPECT_EQ(jdataview_getvertscrollvalues(m, &a, &b, &p, &v), -1);
    EXPECT_EQ(a, 5);
}

TEST_F(JDataViewModel, ANewViewIsAttachedHandedOverAndToldItsSettingsInOrder)
{
    t_jdataview *m = model();
    // Set before any view exists, so the view can learn it only from the stored setting, told
    // while it is being added.
    jdataview_setusecharheightfont(m, 1);
    DvFakeView *first = addview(m);
    ASSERT_NE(first, nullptr);
    // The whole list is compared, so an added, missing or reordered notice fails here. The
    // usecharheight notice comes ahead of the row height and font notices.
    EXPECT_EQ(first->names(), (DvModelStrings{"usecharheight", "rowheightchanged", "fontnamechanged", "fontsizechanged",
                                       "canselectchanged", "update", "keyfocuschanged", "borderchanged"}));
    EXPECT_TRUE(first->attached);
    EXPECT_EQ(pvstate_.log, (DvModelStrings{"setcontainedcomponent 1"}));
    EXPECT_EQ(first->hbar, -1) << "scroll bars untouched until they are set";

    jdataview_setscrollvisible(m, 0, 1); // vertical hidden, horizontal shown
    EXPECT_EQ(first->vbar, 0);
    EXPECT_EQ(first->hbar, 1);
    // Taken after the scroll change, so that anything the first view hears from here on can only
    // come from adding the second.
    const size_t told = first->notices.size();
    DvFakeView *second = addview(m);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->names().front(), "usecharheight");
    EXPECT_EQ(second->vbar, 0) << "a later view copies the stored flags";
    EXPECT_EQ(second->hbar, 1);
    EXPECT_EQ(first->notices.size(), told) << "only the new view is told";
    EXPECT_EQ(jdataview_numviews(m), 2);

    // The view is found by its patcher view, not by its component. The test goes on reading the
    // fake after this call, so the fake has to outlive its removal from the model.
    jdataview_patcherinvis(m, second->patcherview);
    EXPECT_FALSE(second->attached);
    EXPECT_EQ(jdataview_numviews(m), 1);
    jdataview_setheight(m, 30);
    // The single count is the notice from the view's own opening sequence. The first view has that
    // one plus the change to 30, which makes 2.
    EXPECT_EQ(second->count("rowheightchanged"), 1) << "a removed view hears nothing more";
    EXPECT_EQ(first->count("rowheightchanged"), 2);
    jdataview_patcherinvis(m, second->patcherview); // no component for it any more: nothing
    EXPECT_EQ(jdataview_numviews(m), 1);
}

TEST_F(JDataViewModel, WithoutTheComponentLayerNoViewIsMadeAndSoSaid)
{
    // Puts the default seams in place before anything is made; with these the model cannot create
    // a view component.
    g_jdataview_seams = g_jdataview_seams_defaults;
    t_jdataview *m = model();
    RecClientState pv;
    object *o = recclient_new(&pv);
    jdataview_patchervis(m, o, nullptr);
    EXPECT_EQ(jdataview_numviews(m), 0);
    EXPECT_TRUE(pv.log.empty()) << "nothing handed to the patcher view";
    // This object was never put in owned_, so the test frees it, and does so while pv, which it
    // records into, still exists.
    object_free(o);
}

TEST_F(JDataViewModel, AppearanceSettersStoreAndTellTheirNotice)
{
    const t_jrgba red = {1, 0, 0, 1};
    // Each case names a setter, the one notice expected from it and a check of the stored value.
    // Some inputs are deliberately odd: multiple selection given 5 and drag given 9 are both
    // stored as 1, while the custom selection colour given 2 stays 2 and so is not reduced to a
    // flag.
    const struct {
        const char *what;
        std::function<void(t_jdataview *)> set;
        const char *notice; // null: none
        std::function<bool(t_jdataview *)> stored;
    } cases[] = {
        {"row height", [](t_jdataview *m) { jdataview_setheight(m, 25); }, "rowheightchanged",
         [](t_jdataview *m) { return jdataview_getheight(m) == 25; }},
        {"header height", [](t_jdataview *m) { jdataview_setcolumnheaderheight(m, 30.5); }, "columnheaderheightchanged",
         [](t_jdataview *m) { return jdataview_getcolumnheaderheight(m) == 30.5; }},
        {"row colour 1", [&](t_jdataview *m) { jdataview_setrowcolor1(m, &red); }, "rowcolorchanged",
         [](t_jdataview *m) { return m->rowcolor1.red == 1 && m->rowcolor1.green == 0; }},
        {"selection colour", [&](t_jdataview *m) { jdataview_setselectcolor(m, &red); }, "rowcolorchanged",
         [](t_jdataview *m) {
             t_jrgba c{};
             jdataview_getselectcolor(m, &c);
             return c.red == 1 && c.blue == 0;
         }},
        {"border colour", [&](t_jdataview *m) { jdataview_setbordercolor(m, &red); }, "borderchanged",
         [](t_jdataview *m) {
             t_jrgba c{};
             return jdataview_getbordercolor(m, &c) == 1 && c.red == 1;
         }},
        {"border thickness", [](t_jdataview *m) { jdataview_setborderthickness(m, 3); }, "borderchanged",
         [](t_jdataview *m) { return jdataview_getborderthickness(m) == 3; }},
        {"multiple selection", [](t_jdataview *m) { jdataview_setcanselectmultiple(m, 5); }, "canselectchanged",
         [](t_jdataview *m) { return jdataview_getcanselectmultiple(m) == 1; }},
        {"key focus", [](t_jdataview *m) { jdataview_setkeyfocusable(m, 0); }, "keyfocuschanged",
         [](t_jdataview *m) { return jdataview_getkeyfocusable(m) == 0; }},
        {"font name", [](t_jdataview *m) { jdataview_setfontname(m, dvs("Courier")); }, "fontnamechanged",
         [](t_jdataview *m) { return jdataview_getfontname(m) == dvs("Courier"); }},
        {"font size", [](t_jdataview *m) { jdataview_setfontsize(m, 11.5); }, "fontsizechanged",
         [](t_jdataview *m) { return jdataview_getfontsize(m) == 11.5; }},
        {"row insets", [](t_jdataview *m) { jdataview_setrowinset(m, 3, 5); }, nullptr,
         [](t_jdataview *m) {
             // The two insets differ, 3 and 5, so outputs handed back in the wrong order would
             // fail.
             long t = 0, b = 0;
             jdataview_getrowinset(m, &t, &b);
             return t == 3 && b == 5;
         }},
        {"grid", [](t_jdataview *m) { jdataview_setdrawgrid(m, 0); }, nullptr,
         [](t_jdataview *m) { return jdataview_getdrawgrid(m) == 0; }},
        {"gradient", [](t_jdataview *m) { jdataview_setusegradient(m, 1); }, nullptr,
         [](t_jdataview *m) { return jdataview_getusegradient(m) == 1; }},
        {"drag", [](t_jdataview *m) { jdataview_setdragenabled(m, 9); }, nullptr,
         [](t_jdataview *m) { return jdataview_getdragenabled(m) == 1; }},
        {"custom selection colour", [](t_jdataview *m) { jdataview_setcustomselectcolor(m, 2); }, nullptr,
         [](t_jdataview *m) { return jdataview_getcustomselectcolor(m) == 2; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh model and view per case keep one setter's stored value and notices out of the
        // next case.
        t_jdataview *m = model();
        DvFakeView *v = addview(m);
        ASSERT_NE(v, nullptr);
        // Adding the view has already produced its opening notices, so the setter is judged by the
        // growth from this count.
        const size_t before = v->notices.size();
        c.set(m);
        EXPECT_TRUE(c.stored(m));
        if (c.notice) {
            ASSERT_EQ(v->notices.size(), before + 1);
            EXPECT_EQ(v->notices.back().name, c.notice);
            // The notice carries only its name; the new value has to be read from the model.
            EXPECT_EQ(v->notices.back().data, nullptr);
        } else {
            EXPECT_EQ(v->notices.size(), before);
        }
    }
}

TEST_F(JDataViewModel, FreeingDuringACellChangeTellsEveryViewWantfreeFirst)
{
    for (bool midchange : {true, false}) {
        SCOPED_TRACE(midchange);
        // Freeing this model is the event under test, so the test makes and frees it itself.
        t_jdataview *m = jdataview_new();
        ASSERT_NE(m, nullptr);
        jdataview_addcolumn(m, dvs("a"), nullptr);
        DvFakeView *v1 = addview(m);
        DvFakeView *v2 = addview(m);
        ASSERT_TRUE(v1 && v2);
        // Begin raises cellchangeunderway and a matching end lowers it. The free below looks at
        // that state: with the flag still 1 both views get one wantfree, after the end they get
        // none.
        jdataview_begincellchange(m, dvs("a"), dvr(1));
        EXPECT_EQ(m->cellchangeunderway, 1);
        if (!midchange)
            jdataview_endcellchange(m, dvs("a"), dvr(1));
        object_free(m);
        // The fakes are read after the model is gone, so they must not be destroyed along with it.
        EXPECT_EQ(v1->count("wantfree"), midchange ? 1 : 0);
        EXPECT_EQ(v2->count("wantfree"), midchange ? 1 : 0);
    }
}

TEST_F(JDataViewModel, BeginAndEndChangeNeedAnExistingColumn)
{
    t_jdataview *m = model();
    RecClientState st;
    object *client = recclient_new(&st);
    // owned_ takes the client over, placed ahead of what it already holds; the test does not free
    // it itself.
    owned_.insert(owned_.begin(), client);
    jdataview_setclient(m, client);
    t_jcolumn *c = jdataview_addcolumn(m, dvs("a"), nullptr);
    // Three different message names, so the log shows which of the column's messages was used for
    // which call.
    jcolumn_setvaluemsg(c, dvs("dvtest_value"), dvs("dvtest_begin"), dvs("dvtest_end"));
    // The column is looked up before the flag is raised, so an unknown name leaves the model as if
    // nothing had begun.
    jdataview_begincellchange(m, dvs("nosuch"), dvr(1));
    EXPECT_EQ(m->cellchangeunderway, 0);
    jdataview_begincellchange(m, dvs("a"), dvr(4));
    EXPECT_EQ(m->cellchangeunderway, 1);
    atom a;
    atom_setlong(&a, 12);
    EXPECT_EQ((t_ptr_int)jdataview_setcellvalue(m, dvs("a"), dvr(4), 1, &a), 7) << "the client's answer";
    EXPECT_EQ(jdataview_setcellvalue(m, dvs("a"), nullptr, 1, &a), nullptr) << "no row id: nothing sent";
    // An end for an unknown column must not finish the change begun on column a; the flag stays 1
    // until the matching call.
    jdataview_endcellchange(m, dvs("nosuch"), dvr(4));
    EXPECT_EQ(m->cellchangeunderway, 1);
    jdataview_endcellchange(m, dvs("a"), dvr(4));
    EXPECT_EQ(m->cellchangeunderway, 0);
    // Exactly three entries: the two calls on the unknown column and the one with no row id never
    // reached the client. The value entry reads column, row, atom count, atom: a, 4, 1, 12.
    EXPECT_EQ(st.log, (DvModelStrings{"dvtest_begin a 4", "dvtest_value a 4 1 12", "dvtest_end a 4"}));
}

TEST_F(JDataViewModel, FullRedrawsCollapseIntoOneCellschangedPerQueueRun)
{
    // Rows 1 and 2 are in the open default section, 11 is in a closed one and 99 is nowhere. A
    // named cell asks for a redraw only if its row is in an open section. A missing row or an
    // empty column name asks for a full redraw instead, even when the row given is 11.
    const struct {
        const char *what;
        std::function<void(t_jdataview *)> ask;
        long cellschanged;
    } cases[] = {
        {"two cells of an open section",
         [](t_jdataview *m) {
             jdataview_redrawcell(m, dvs("a"), dvr(1));
             jdataview_redrawcell(m, dvs("a"), dvr(2));
         },
         1},
        {"a cell of a closed section", [](t_jdataview *m) { jdataview_redrawcell(m, dvs("a"), dvr(11)); }, 0},
        {"a row held by no section", [](t_jdataview *m) { jdataview_redrawcell(m, dvs("a"), dvr(99)); }, 0},
        {"a cell with no row", [](t_jdataview *m) { jdataview_redrawcell(m, dvs("a"), nullptr); }, 1},
        {"a cell with the empty column name", [](t_jdataview *m) { jdataview_redrawcell(m, dvs(""), dvr(11)); }, 1},
        {"a row with no row id, twice",
         [](t_jdataview *m) {
             jdataview_redrawrow(m, nullptr);
             jdataview_redrawrow(m, nullptr);
         },
         1},
        {"the empty column", [](t_jdataview *m) { jdataview_redrawcolumn(m, dvs("")); }, 1},
        {"no column name", [](t_jdataview *m) { jdataview_redrawcolumn(m, nullptr); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t_jdataview *m = model();
        jdataview_addcolumn(m, dvs("a"), nullptr);
        jdataview_addrow(m, dvr(1));
        jdataview_addrow(m, dvr(2));
        // The 0 makes this section closed; the section called second in the next test passes 1
        // there.
        t_jdataview_section *closed = jdataview_newsection(m, "closed", nullptr, nullptr, 0, 1);
        jdataview_addrowtosection(m, closed, dvr(11));
        DvFakeView *v = addview(m);
        ASSERT_NE(v, nullptr);
        c.ask(m);
        // The request only marks the model. That is what lets two requests made before the queue
        // runs end in one notice.
        EXPECT_EQ(v->count("cellschanged"), 0) << "nothing before the queue runs";
        dvmodel_runqueue();
        EXPECT_EQ(v->count("cellschanged"), c.cellschanged);
        // A further run without a new request must add nothing, which shows that the mark is
        // cleared once it has been served.
        dvmodel_runqueue();
        EXPECT_EQ(v->count("cellschanged"), c.cellschanged) << "once only";
    }
}

TEST_F(JDataViewModel, RowAndColumnRedrawsOnTheMainThreadAreToldAtOnce)
{
    t_jdataview *m = model();
    t_jcolumn *b = jdataview_addcolumn(m, dvs("b"), nullptr);
    jdataview_addrows(m, 3, std::vector<void *>{dvr(1), dvr(2), dvr(3)}.data());
    t_jdataview_section *second = jdataview_newsection(m, "second", nullptr, nullptr, 1, 1);
    jdataview_addrowtosection(m, second, dvr(40));
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    // Drops the opening notices, so the indexes below count from the first redraw.
    v->notices.clear();
    jdataview_redrawrow(m, dvr(3));
    jdataview_redrawrow(m, dvr(77)); // held by no section: nothing
    jdataview_redrawrow(m, dvr(40));
    jdataview_redrawcolumn(m, dvs("b"));
    jdataview_redrawcolumn(m, dvs("nosuch"));
    ASSERT_EQ(v->names(), (DvModelStrings{"rowchanged", "rowchanged", "columnchanged", "cellschanged"}));
    // Descriptions give a row's position within its section, not its id: id 3 is the third row of
    // the default section and becomes 2, while id 40 is the first of its own section and becomes
    // 0. A -1 marks the part that does not apply, the column for a row notice and the row for a
    // column notice.
    EXPECT_EQ(v->notices[0].desc.row, 2);
    EXPECT_EQ(v->notices[0].desc.column, -1);
    EXPECT_EQ(v->notices[0].desc.section, jdataview_getnthsection(m, 0));
    EXPECT_EQ(v->notices[1].desc.row, 0);
    EXPECT_EQ(v->notices[1].desc.section, second);
    EXPECT_EQ(v->notices[2].desc.row, -1);
    EXPECT_EQ(v->notices[2].desc.column, jcolumn_getid(b));
    // Both sections are open, yet there is one columnchanged and it names the first section.
    EXPECT_EQ(v->notices[2].desc.section, jdataview_getnthsection(m, 0));
}

TEST_F(JDataViewModel, EnablingARowOrACellTellsTheFlagInItsDescription)
{
    t_jdataview *m = model();
    t_jcolumn *a = jdataview_addcolumn(m, dvs("a"), nullptr);
    jdataview_addrows(m, 2, std::vector<void *>{dvr(1), dvr(2)}.data());
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    jdataview_enablerow(m, dvr(2), 0);
    jdataview_enablecell(m, dvs("a"), dvr(1), 1);
    jdataview_enablecell(m, dvs("nosuch"), dvr(1), 1);
    // The queue is not run in this test, so these notices are sent from within the calls. The
    // rowenabled notice comes ahead of the rowchanged one.
    ASSERT_EQ(v->names(), (DvModelStrings{"rowenabled", "rowchanged", "cellenabled", "cellschanged"}));
    EXPECT_EQ(v->notices[0].desc.row, 1);
    EXPECT_EQ(v->notices[0].desc.column, -1);
    // The new flag travels in the description's value; row id 2 appears as position 1, and column
    // -1 says that the whole row is meant.
    EXPECT_EQ(v->notices[0].desc.value, 0);
    EXPECT_EQ(v->notices[2].desc.column, jcolumn_getid(a));
    EXPECT_EQ(v->notices[2].desc.value, 1);
}

TEST_F(JDataViewModel, SelectionGoesThroughTheFirstView)
{
    t_jdataview *m = model();
    RecClientState st;
    object *client = recclient_new(&st);
    owned_.insert(owned_.begin(), client);
    jdataview_setclient(m, client);
    jdataview_addcolumn(m, dvs("a"), nullptr);
    jdataview_addrows(m, 4, std::vector<void *>{dvr(1), dvr(2), dvr(3), dvr(4)}.data());
    jdataview_selectrow(m, dvr(2), 1); // no view: nothing, and no crash
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    jdataview_selectrow(m, dvr(2), 1);
    // With 0 as the last argument row 4 joins row 2 in the selection rather than replacing it.
    jdataview_selectrow(m, dvr(4), 0);
    EXPECT_EQ(v->selection, (std::vector<void *>{dvr(2), dvr(4)}));
    EXPECT_EQ(jdataview_selectedrowcount(m), 2);
    jdataview_deleteselectedrows(m);
    // Rows 2 and 4 leave the model and the view's selection together, so no deleted row id stays
    // selected.
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (std::vector<t_ptr_int>{1, 3}));
    EXPECT_TRUE(v->selection.empty());
    // Selects something first, because clearing an empty selection would prove nothing.
    jdataview_selectrow(m, dvr(3), 1);
    jdataview_selectrow(m, nullptr, 1);
    EXPECT_TRUE(v->selection.empty()) << "no row id clears the selection";
    // A null result covers an empty selection as well as a missing view, so a caller cannot tell
    // the two apart by it.
    EXPECT_EQ(jdataview_getselectedrows(m), nullptr);

    v->notices.clear();
    jdataview_selectcell(m, dvs("a"), dvr(3));
    ASSERT_EQ(v->names(), (DvModelStrings{"selectcell"}));
    // The view is told a position and the client an id: after the deletion the rows are 1 and 3,
    // so id 3 is at position 1, while the client's log still says 3.
    EXPECT_EQ(v->notices[0].desc.row, 1);
    EXPECT_EQ(st.log.back(), "selected a 3");
}

TEST_F(JDataViewModel, ClientQueriesAndReportsCarryTheirArguments)
{
    // One call is tried against three clients, and each kind has its own expectation. A query that
    // the bare client logs as well needs no optional method; one with an empty bare log is sent
    // only if the class has the method. A result of -100 means that it is not compared.
    struct Case {
        const char *what;
        std::function<long(t_jdataview *)> call; // the call's result where it has one
        DvModelStrings full;                            // what a full client logs
        long fullresult;
        DvModelStrings bare;                            // what a client without the optional methods logs
        long bareresult;
        long noclientresult;
    };
    // The fallbacks differ by query: with nobody to answer, a cell counts as editable (1),
    // colorbycell is 0 and the text and value queries give -1.
    const Case cases[] = {
        {"getcelltext",
         [](t_jdataview *m) {
             // The buffer starts filled so that one left alone shows up. This holds without a
             // client too: -1 comes back only if the text was emptied, otherwise -99.
             char buf[64] = "junk";
             const long r = jdataview_getcelltext(m, dvs("a"), dvr(1), buf, sizeof buf);
             return buf[0] == 0 ? r : -99; // emptied first, whoever answers
         },
         {"getcelltext a 1 64"}, 0, {"getcelltext a 1 64"}, 0, -1},
        {"getcelltext without a row",
         [](t_jdataview *m) {
             char buf[8];
             return jdataview_getcelltext(m, dvs("a"), nullptr, buf, sizeof buf);
         },
         {}, -1, {}, -1, -1},
        {"getcelltextlength (if defined)",
         [](t_jdataview *m) {
             // Starts at 99 while the log expects 0, so the length is reset before the client is
             // asked.
             long len = 99;
             return jdataview_getcelltextlength(m, dvs("a"), dvr(2), &len);
         },
         {"getcelltextlength a 2 0"}, 0, {}, -1, -1},
        {"getcellvalue gets the capacity",
         [](t_jdataview *m) {
             atom av[3];
             // Goes in as the room available in av, which is why the client logs 3.
             long argc = 3;
             return jdataview_getcellvalue(m, dvs("a"), dvr(1), &argc, av);
         },
         {"getcellvalue a 1 3"}, 0, {"getcellvalue a 1 3"}, 0, -1},
        {"getcelleditable (called directly if defined)",
         [](t_jdataview *m) { return jdataview_getcelleditable(m, dvs("a"), dvr(5)); },
         {"getcelleditable a 5"}, 0, {}, 1, 1},
        {"getrowcolor (if defined)",
         [](t_jdataview *m) {
             t_jrgba c{};
             jdataview_getrowcolor(m, dvr(3), 1, &c);
             // Squeezes a colour into the long result: the recording client's green of 0.5 becomes
             // 50. For the other two kinds the model's own colour answers, so their result is not
             // compared.
             return (long)(c.green * 100);
         },
         {"getrowcolor 3 1"}, 50, {}, -100, -100},
        {"colorbycell", [](t_jdataview *m) { return (long)jdataview_colorbycell(m); }, {}, 1, {}, 0, 0},
        {"selected", [](t_jdataview *m) { jdataview_selected(m, dvs("a"), dvr(2)); return 0L; }, {"selected a 2"}, 0, {},
         0, 0},
        {"selected without a row", [](t_jdataview *m) { jdataview_selected(m, dvs("a"), nullptr); return 0L; }, {}, 0,
         {}, 0, 0},
        {"unselected", [](t_jdataview *m) { jdataview_unselected(m); return 0L; }, {"unselected"}, 0, {}, 0, 0},
        {"selectedrow", [](t_jdataview *m) { jdataview_selectedrow(m, dvr(8)); return 0L; }, {"selectedrow 8"}, 0, {},
         0, 0},
        {"doubleclick", [](t_jdataview *m) { jdataview_doubleclick(m, dvs("a"), dvr(1)); return 0L; },
         {"doubleclick a 1"}, 0, {}, 0, 0},
        {"contextualclick", [](t_jdataview *m) { jdataview_contextualclick(m, dvs("a"), dvr(1)); return 0L; },
         {"contextualclick a 1"}, 0, {}, 0, 0},
        {"focuslost", [](t_jdataview *m) { jdataview_focuslost(m, &m->d_ob); return 0L; }, {"focuslost 1"}, 0, {}, 0,
         0},
        {"focusgained", [](t_jdataview *m) { jdataview_focusgained(m, &m->d_ob); return 0L; }, {"focusgained 1"}, 0,
         {}, 0, 0},
        {"cellclick (the column's message, called directly)",
         [](t_jdataview *m) { jdataview_cellclick(m, dvs("a"), dvr(6), 3, 4); return 0L; }, {"dvtest_click a 6 3 4"}, 0,
         {}, 0, 0},
        {"getcellindent: level times spacing",
         [](t_jdataview *m) { return (long)jdataview_getcellindent(m, dvs("a"), dvr(2)); }, {"getcellindentlevel a 2"},
         30, {}, 0, 0},
        {"getcellcomponent (the column's message)",
         [](t_jdataview *m) {
             long options = 0;
             // The logged 0 is the options value passed in, and the result 5 is the componentkind
             // set on the client's state below.
             symbol *label = nullptr;
             return (long)jdataview_getcellcomponent(m, dvs("a"), dvr(2), &options, &label);
         },
         {"dvtest_component a 2 0"}, 5, {}, 0, 0},
        {"getcelltextcolor (the column's message, if defined)",
         [](t_jdataview *m) {
             t_jrgba c{};
             jdataview_getcelltextcolor(m, dvs("a"), dvr(2), &c);
             return (long)c.red;
         },
         {"dvtest_textcolor a 2"}, 1, {}, -100, -100},
        {"clientpaintcell (called directly)",
         [](t_jdataview *m) {
             // The recorder writes the last two arguments before the sizes, so 40, 18, 1, 3 is
             // logged as 1 3 40 18. The four numbers differ, so a swap would show.
             jdataview_clientpaintcell(m, dvs("dvtest_paint"), nullptr, dvs("a"), dvr(2), 40, 18, 1, 3);
             return 0L;
         },
         {"dvtest_paint a 2 1 3 40 18"}, 0, {}, 0, 0},
    };
    // Every case runs once for each kind, with a new model, column and client state, so the log
    // compared holds that single call.
    for (int kind = 0; kind < 3; kind++) { // 0 full client, 1 bare client, 2 no client
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? " (full)" : kind == 1 ? " (bare)" : " (none)"));
            t_jdataview *m = model();
            // The column gets its messages whatever the client is, so an empty log comes from the
            // client and not from a message that was never set.
            t_jcolumn *col = jdataview_addcolumn(m, dvs("a"), nullptr);
            jcolumn_setcellclickmsg(col, dvs("dvtest_click"));
            // Together with the indentlevel of 3 below this gives the expected indent: 3 times 10
            // is 30.
            jcolumn_setindentspacing(col, 10);
            jcolumn_setrowcomponentmsg(col, dvs("dvtest_component"));
            jcolumn_setcelltextcolormsg(col, dvs("dvtest_textcolor"));
            RecClientState st;
            st.indentlevel = 3;
            st.componentkind = 5;
            object *client = kind == 0 ? recclient_new(&st) : kind == 1 ? bareclient_new(&st) : nullptr;
            if (client)
                owned_.insert(owned_.begin(), client);
            jdataview_setclient(m, client);
            long result = c.call(m);
            // One branch is a temporary, so the whole expression yields one, a copy in the other
            // cases; binding it to a const reference keeps it alive to the end of the block.
            // Without a client the expected log is empty for every case.
            const DvModelStrings &want = kind == 0 ? c.full : kind == 1 ? c.bare : DvModelStrings{};
            EXPECT_EQ(st.log, want);
            const long wantresult = kind == 0 ? c.fullresult : kind == 1 ? c.bareresult : c.noclientresult;
            // Skips the comparison for the results marked -100.
            if (wantresult != -100) {
                EXPECT_EQ(result, wantresult);
            }
        }
    }
}

TEST_F(JDataViewModel, WithoutARowColourMethodTheParityPicksTheModelsColours)
{
    t_jdataview *m = model();
    const t_jrgba one = {0.1, 0.1, 0.1, 1}, two = {0.9, 0.9, 0.9, 1};
    jdataview_setrowcolor1(m, &one);
    jdataview_setrowcolor2(m, &two);
    RecClientState st;
    object *bare = bareclient_new(&st);
    owned_.insert(owned_.begin(), bare);
    // A missing client and one lacking the method must end in the same fallback.
    for (object *client : {(object *)nullptr, bare}) {
        jdataview_setclient(m, client);
        t_jrgba c{};
        // The number after the row id picks the colour: 1 gives rowcolor1 (0.1) and 0 gives
        // rowcolor2 (0.9). The row itself plays no part, so a null id is accepted in the second
        // call.
        jdataview_getrowcolor(m, dvr(1), 1, &c);
        EXPECT_EQ(c.red, 0.1);
        jdataview_getrowcolor(m, nullptr, 0, &c);
        EXPECT_EQ(c.red, 0.9);
    }
    EXPECT_TRUE(st.log.empty());
}

TEST_F(JDataViewModel, TheCellMenuNeverComesBackLongerThanTheRoomGiven)
{
    t_jdataview *m = model();
    jdataview_addcolumn(m, dvs("a"), nullptr);
    RecClientState st;
    object *client = recclient_new(&st);
    owned_.insert(owned_.begin(), client);
    jdataview_setclient(m, client);
    // The client offers items, the caller has room for capacity, and count is the smaller of the
    // two: 10 offered with room for 4 gives 4. The other cases are a short menu, an empty one and
    // an exact fit at 128.
    const struct {
        long items, capacity, count;
    } cases[] = {{10, 4, 4}, {3, 128, 3}, {0, 8, 0}, {128, 128, 128}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items);
        st.menuitems = c.items;
        // One atom more than the call is told about. It holds a guard symbol, so a single item
        // written too far would replace it.
        std::vector<atom> room((size_t)c.capacity + 1);
        atom_setsym(&room[(size_t)c.capacity], dvs("guard"));
        // argc works both ways: the room goes in and the number of items comes back. It therefore
        // has to be set again before every call.
        long argc = c.capacity, current = -7;
        char *enabled = nullptr;
        EXPECT_EQ(jdataview_getcellmenu(m, dvs("a"), dvr(1), &argc, room.data(), &enabled, &current), 0);
        EXPECT_EQ(argc, c.count);
        EXPECT_EQ(atom_getsym(&room[(size_t)c.capacity]), dvs("guard")) << "nothing written past the room";
        EXPECT_EQ(st.log.back(), "getcellmenu a 1 " + std::to_string(c.capacity)) << "the capacity goes in";
    }
    long argc = 4;
    jdataview_setclient(m, nullptr);
    // The null outputs go with having no client, where the call gives up with -1; this does not
    // show that they are accepted when a client answers.
    EXPECT_EQ(jdataview_getcellmenu(m, dvs("a"), dvr(1), &argc, nullptr, nullptr, nullptr), -1);
}

namespace {
// The clue functions installed below are lambdas that capture nothing, so what they record has to
// live outside the test body.
DvModelStrings s_dvclue;
} // namespace

TEST_F(JDataViewModel, HoverCluesGoThroughTheConsolesClueSeams)
{
    t_jdataview *m = model();
    t_jcolumn *col = jdataview_addcolumn(m, dvs("a"), nullptr);
    jcolumn_setcellcluemsg(col, dvs("dvtest_clue"));
    RecClientState st;
    object *client = recclient_new(&st);
    owned_.insert(owned_.begin(), client);
    jdataview_setclient(m, client);
    // These seams are shared by the whole process, so they are copied here and put back on the
    // last line. The checks in between are EXPECTs; a failing ASSERT would return before the
    // restore.
    const appobject_seams saved = g_appobject_seams;
    s_dvclue.clear();
    g_appobject_seams.jclue_writetext = [](long user, const char *h, const char *t) {
        s_dvclue.push_back("text " + std::to_string(user) + " " + h + "/" + t);
    };
    g_jdataview_seams.jclue_writemessage = [](const char *h, const char *t) {
        s_dvclue.push_back(std::string("message ") + h + "/" + t);
    };
    g_jdataview_seams.jclue_clear = [] { s_dvclue.push_back("clear"); };
    // The client's ismessage chooses the way out: 1 goes to the message seam, 0 to the text seam
    // along with the usertext number. Both strings must be present, so Gain with a null text shows
    // nothing.
    const struct {
        const char *headline, *text;
        long ismessage, usertext;
        DvModelStrings shown;
    } cases[] = {
        {"Gain", "in decibels", 0, 1, {"text 1 Gain/in decibels"}},
        {"jpatcher", "growbox", 1, 0, {"message jpatcher/growbox"}},
        {"Gain", nullptr, 0, 0, {}}, // one text missing: nothing shown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.empty() ? "none" : c.shown[0]);
        s_dvclue.clear();
        st.clueheadline = c.headline;
        st.cluetext = c.text;
        st.cluemessage = c.ismessage;
        st.clueusertext = c.usertext;
        jdataview_cellenter(m, dvs("a"), dvr(2), 0, 0);
        EXPECT_EQ(s_dvclue, c.shown);
        // The client is asked in all three cases, including the one that shows nothing; the
        // decision is made from its answer.
        EXPECT_EQ(st.log.back(), "dvtest_clue a 2");
    }
    s_dvclue.clear();
    jdataview_cellexit(m, dvs("a"), dvr(2), 0, 0);
    EXPECT_EQ(s_dvclue, (DvModelStrings{"clear"}));
    g_appobject_seams = saved;
}

TEST_F(JDataViewModel, ScrollingAndFindingACellReachEveryView)
{
    t_jdataview *m = model();
    t_jcolumn *b = jdataview_addcolumn(m, dvs("b"), nullptr);
    jdataview_addrows(m, 3, std::vector<void *>{dvr(1), dvr(2), dvr(3)}.data());
    DvFakeView *v1 = addview(m);
    DvFakeView *v2 = addview(m);
    ASSERT_TRUE(v1 && v2);
    jdataview_forcecellvisible(m, dvs("b"), dvr(3));
    jdataview_scrolltotop(m);
    jdataview_setvertscrollvalues(m, 10, 20);
    // Both views must have the same list. It starts with attach from being added; then the cell
    // becomes a scroll to row position 2 in the default section, followed by a scroll to the
    // column by its id.
    for (DvFakeView *v : {v1, v2})
        EXPECT_EQ(v->calls, (DvModelStrings{"attach", "scrollrow default 2", "scrollcolumn " + std::to_string(jcolumn_getid(b)),
                                     "scrolltosection default", "setscrollvalues 0 10 20"}));
    jdataview_showrow(m, dvr(2));
    EXPECT_EQ(v2->notices.back().name, "showrow");
    // This one arrives as a notice and not as a direct call, and its data is the row id itself
    // instead of a position.
    EXPECT_EQ(v2->notices.back().data, dvr(2));
}

TEST_F(JDataViewModel, AnEditStarts300MsLaterWithTheCellWhereItStandsThen)
{
    t_jdataview *m = model();
    jdataview_addcolumn(m, dvs("a"), nullptr);
    jdataview_addrows(m, 3, std::vector<void *>{dvr(1), dvr(2), dvr(3)}.data());
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    double now = 0;
    // Read before the edit is requested, so the 300 ms cannot run out earlier than now + 300. The
    // polls at 250 and 350 leave 50 ms on either side.
    clock_getftime(&now);
    jdataview_editcell(m, dvs("a"), dvr(3));
    plixtest_poll_at(now + 250);
    EXPECT_EQ(v->count("editcell"), 0) << "not before 300 ms";
    // Moves the cell while the timer is pending: row 3 goes from position 2 to 1. A position
    // worked out at the request would be stale, so the edit has to be kept by row id until it
    // fires.
    jdataview_deleterow(m, dvr(1));
    plixtest_poll_at(now + 350);
    ASSERT_EQ(v->count("editcell"), 1);
    EXPECT_EQ(v->notices.back().desc.row, 1) << "row 3 stands at position 1 when the timer fires";
    EXPECT_EQ(v->notices.back().desc.column, jdataview_colname2id(m, dvs("a")));

    // a model freed before its timer fires is never told
    t_jdataview *gone = jdataview_new();
    ASSERT_NE(gone, nullptr);
    clock_getftime(&now);
    jdataview_editcell(gone, dvs("a"), dvr(3));
    object_free(gone);
    // Runs the clock past the 300 ms after the model is gone. There is nothing to compare: a timer
    // that outlived its model would fire here on freed memory.
    plixtest_poll_at(now + 400);
}

TEST_F(JDataViewModel, TheColourAttributesStoreWithoutTellingAndTheDirectMethodsAnswer)
{
    t_jdataview *m = model();
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    const struct {
        const char *name;
        std::function<t_jrgba(t_jdataview *)> stored;
    } cases[] = {
        {"rowcolor1", [](t_jdataview *x) { return x->rowcolor1; }},
        {"rowcolor2", [](t_jdataview *x) { return x->rowcolor2; }},
        {"selectcolor", [](t_jdataview *x) { return x->selectcolor; }},
        {"bordercolor", [](t_jdataview *x) { return x->bordercolor; }},
        {"headerbgcolor", [](t_jdataview *x) { return x->headerbgcolor; }},
        {"headertextcolor", [](t_jdataview *x) { return x->headertextcolor; }},
        {"headerlinecolor", [](t_jdataview *x) { return x->headerlinecolor; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        atom av[4];
        // The four values differ, so mixed-up components show, and they are exact in binary, so
        // they can be compared for equality even after passing through a narrower float.
        atom_setfloat(av, 0.125);
        atom_setfloat(av + 1, 0.25);
        atom_setfloat(av + 2, 0.5);
        atom_setfloat(av + 3, 1);
        // This path differs from the setter functions: jdataview_setrowcolor1 also sends
        // rowcolorchanged, whereas writing the attribute sends no notice to the view.
        ASSERT_EQ(object_attr_setvalueof(m, dvs(c.name), 4, av), 0);
        const t_jrgba got = c.stored(m);
        EXPECT_EQ(got.red, 0.125);
        EXPECT_EQ(got.green, 0.25);
        EXPECT_EQ(got.blue, 0.5);
        EXPECT_EQ(object_attr_attr_getlong(m, dvs(c.name), dvs("paint")), 1);
    }
    EXPECT_TRUE(v->notices.empty()) << "setting an attribute by message only stores the colour";
    // A message's answer comes back as a pointer-sized value, so the height is read by casting it
    // to an integer; 18 is a new model's row height.
    EXPECT_EQ((t_ptr_int)object_method(m, dvs("getheight")), 18);
    object_method(m, dvs("showhidden"));
    object_method(m, dvs("notifycomponents"), dvs("mynotice"), dvr(5));
    // showhidden reaches the view under another name, showallcolumns, while notifycomponents
    // passes on the name and data it was given unchanged.
    EXPECT_EQ(v->names(), (DvModelStrings{"showallcolumns", "mynotice"}));
    EXPECT_EQ(v->notices.back().data, dvr(5));
}
