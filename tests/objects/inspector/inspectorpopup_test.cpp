// Without a display, on real patchers and boxes: the "All" tab's category popup (the categories of the view in
// order, shown at most once a second of one drag, the chosen one opened alone once the popup has closed, an
// inspector freed while its popup runs), the rows' clues (from a reference page of the inspectee's class, else
// the clue table under the inspector's clue class), and the single inspector's clue class and font: the
// inspectee's font attributes handed to the font panel, and the panel's font set back on the inspectee. The
// windows' menu and font panel are stand-ins put in the inspector's seams (and the defaults put back).
#include <gtest/gtest.h>

#include "objects/inspector/inspectorwindow.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/singleinspector.h"
#include "objects/inspector/tabbox.h"
#include "objects/objects_helper.h"

#include "console/clue/jclue.h"
#include "files/files.h"
#include "files/search/search.h"
#include "files/refpages/classinfo.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/properties/objectlist.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace inspectorpopup_test {

symbol *sym(const char *s)
{
    return gensym(s);
}

/* ---- The stand-in popup: what it was shown, and what the "user" chooses ---- */
struct menu_call {
    std::vector<std::string> texts;
    std::vector<bool> icons;
    object *tabbox;
    double offset;
};
std::vector<menu_call> s_menus;
long s_choice = 0;
t_jinspector *s_freeduring = nullptr;   // freed while the menu is up

long standin_menu(long count, const char *const *texts, t_jsurface *const *icons, object *tabbox, double offset)
{
    menu_call c{{}, {}, tabbox, offset};
    for (long i = 0; i < count; i++) {
        c.texts.push_back(texts[i]);
        c.icons.push_back(icons[i] != nullptr);
    }
    s_menus.push_back(c);
    if (s_freeduring) {
        // As the window's going takes its boxes with it.
        jpatcher_deleteobj(jbox_get_patcher((t_jbox *)s_freeduring), (t_jbox *)s_freeduring);
        s_freeduring = nullptr;
    }
    return s_choice;
}

/* The sections of the view by name, with whether each is open (the empty first section left out). */
std::vector<std::pair<std::string, bool>> sections(t_jinspector *x)
{
    std::vector<std::pair<std::string, bool>> v;
    for (t_atom_long i = 0; i < jdataview_numsections(x->dv); i++) {
        t_jdataview_section *s = jdataview_getnthsection(x->dv, i);
        if (jdataview_section_getnumrows(x->dv, s) > 0)
            v.push_back({jdataview_section_getname(x->dv, s)->s_name, jdataview_section_isopen(x->dv, s) != 0});
    }
    return v;
}

struct InspectorPopup : ::testing::Test {
    t_jpatcher *p = nullptr, *host = nullptr;
    t_jbox *a = nullptr;
    t_jinspector *x = nullptr;
    object *tab = nullptr;
    jinspector_seams saved = g_jinspector_seams;

    void SetUp() override
    {
        jinspector_initclass();
        p = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        host = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        ASSERT_TRUE(p && host);
        a = make_box(p, "pack 1 2", 10);
        ASSERT_NE(a, nullptr);
        // One more category, named after a drawing that is not there: its item is cut and has no icon.
        object *only[1] = {(object *)a};
        t_objectlist *l = objectlist_new(1, only);
        atom z;
        atom_setlong(&z, 0);
        ASSERT_NE(objectlist_addattr(l, sym("speed"), sym("long"), 0, 1, &z), nullptr);
        object_free(l);
        ASSERT_EQ(object_attr_addattr_parse(a, "speed", "category", sym("symbol"), 0, "Gesture.svg"), 0);
        object *boxes[1] = {(object *)a};
        x = jinspector_make(host, 1, boxes, 1);
        ASSERT_NE(x, nullptr);
        jinspector_selectview(x, 3);
        tab = inspector_maketab(nullptr, host, nullptr, nullptr, 30);
        ASSERT_NE(tab, nullptr);
        object_method(tab, sym("setdragcallback"), (void *)jinspector_tabdrag, x);
        g_jinspector_seams.categorymenu = standin_menu;
        s_menus.clear();
        s_choice = 0;
        s_freeduring = nullptr;
    }
    void TearDown() override
    {
        g_jinspector_seams = saved;
        if (host)
            object_free(host);
        if (p)
            object_free(p);
        drain_scheduler();
    }
};

TEST_F(InspectorPopup, TheAllTabShowsTheViewsCategoriesAndOpensTheChosenOneAlone)
{
    const std::vector<std::pair<std::string, bool>> before = sections(x);
    ASSERT_GE(before.size(), 3u) << "the box's categories";
    std::vector<std::string> names;
    for (auto &s : before) {
        names.push_back(s.first);
        EXPECT_TRUE(s.second) << s.first << " starts open";
    }
    // Another tab shows nothing.
    jinspector_tabdrag(x, tab, jinspector_tabname(1), 75);
    EXPECT_TRUE(s_menus.empty());

    // The "All" tab: the categories in order, from the tab's own left edge; the chosen one is opened once the
    // popup has closed (not while it returns), every other section closed.
    s_choice = 2;
    jinspector_tabdrag(x, tab, jinspector_tabname(3), 150);
    ASSERT_EQ(s_menus.size(), 1u);
    EXPECT_EQ(s_menus[0].texts, names);
    EXPECT_EQ(s_menus[0].tabbox, tab);
    EXPECT_EQ(s_menus[0].offset, 150);
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_FALSE(s_menus[0].icons[i]) << names[i] << ": no drawing found";
    EXPECT_NE(std::find(names.begin(), names.end(), "Gesture"), names.end()) << "the drawing's name, cut";
    EXPECT_EQ(sections(x), before) << "nothing changes while the popup is closing";
    drain_scheduler();
    const std::vector<std::pair<std::string, bool>> after = sections(x);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_EQ(after[i].second, i == 1) << after[i].first;

    // The same drag within the second shows no second popup; the drag's end lets the next one show.
    jinspector_tabdrag(x, tab, jinspector_tabname(3), 150);
    EXPECT_EQ(s_menus.size(), 1u);
    jinspector_tabdrag(x, tab, nullptr, 0);
    s_choice = 0;
    jinspector_tabdrag(x, tab, jinspector_tabname(3), 150);
    EXPECT_EQ(s_menus.size(), 2u);
    drain_scheduler();
    EXPECT_EQ(sections(x), after) << "nothing chosen: nothing changes";

    // A view without sections shows an empty popup, of which nothing is chosen.
    jinspector_tabdrag(x, tab, nullptr, 0);
    jinspector_setsearch(x, sym("nosuchattributeanywhere"));
    s_choice = 1;
    jinspector_tabdrag(x, tab, jinspector_tabname(3), 0);
    ASSERT_EQ(s_menus.size(), 3u);
    EXPECT_TRUE(s_menus[2].texts.empty());
    drain_scheduler();
    EXPECT_TRUE(sections(x).empty());
}

TEST_F(InspectorPopup, AnInspectorFreedWhileItsPopupRunsIsLeftAlone)
{
    s_choice = 1;
    s_freeduring = x;
    jinspector_tabdrag(x, tab, jinspector_tabname(3), 0);
    ASSERT_EQ(s_menus.size(), 1u);
    t_jinspector *gone = x;
    x = nullptr;
    EXPECT_FALSE(jinspector_islive(gone));
    drain_scheduler();   // nothing queued for the freed inspector runs
    // The tab box still calls with the freed inspector: it is refused.
    jinspector_tabdrag(gone, tab, nullptr, 0);
    jinspector_tabdrag(gone, tab, jinspector_tabname(3), 0);
    EXPECT_EQ(s_menus.size(), 1u);
}

/* ---- The inspector's font target ---- */
struct panel_t {
    object ob;
};
std::vector<std::vector<object *>> s_panelsets;
std::vector<object *> s_panelviews;
void panel_set(panel_t *, long count, atom *atoms, object *view)
{
    std::vector<object *> v;
    for (long i = 0; i < count; i++)
        v.push_back((object *)atom_getobj(atoms + i));
    s_panelsets.push_back(v);
    s_panelviews.push_back(view);
}
object *s_panel = nullptr;
object *standin_panel()
{
    return s_panel;
}

TEST_F(InspectorPopup, TheFontPanelIsToldTheInspectedBoxesAndTheirFontChanges)
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("inspectorpopuptest.panel", nullptr, nullptr, (long)sizeof(panel_t), nullptr, 0, 0);
        class_addmethod(c, PLIX_METHOD(panel_set), "set", A_CANT, 0);
    }
    s_panel = (object *)object_alloc(c);
    const jdataview_seams dvsaved = g_jdataview_seams;
    g_jdataview_seams.fontpanel_getinstance = standin_panel;
    s_panelsets.clear();
    s_panelviews.clear();
    t_jbox *b = make_box(p, "pack 5 6", 60);
    ASSERT_NE(b, nullptr);
    object *two[2] = {(object *)a, (object *)b};
    t_jinspector *y = jinspector_make(host, 2, two, 1);
    ASSERT_NE(y, nullptr);
    // Asked by a font row ("Show Fonts..."): the inspected boxes, no view without a controller.
    jdataview_updatefontpanelforclient(y->dv, 0);
    ASSERT_EQ(s_panelsets.size(), 1u);
    EXPECT_EQ(s_panelsets[0], (std::vector<object *>{(object *)a, (object *)b}));
    EXPECT_EQ(s_panelviews[0], nullptr);
    // A font change of an inspected box tells the panel again; another attribute's change does not.
    const struct {
        const char *attr;
        size_t sets;
    } changes[] = {{"fontsize", 2}, {"hint", 2}, {"fontname", 3}};
    for (const auto &k : changes) {
        SCOPED_TRACE(k.attr);
        if (std::string(k.attr) == "fontname")
            object_attr_setsym(b, sym("fontname"), sym("Courier"));
        else if (std::string(k.attr) == "hint")
            object_attr_setsym(b, sym("hint"), sym("a hint"));
        else
            object_attr_setfloat(b, sym("fontsize"), 15);
        EXPECT_EQ(s_panelsets.size(), k.sets);
    }
    g_jdataview_seams = dvsaved;
    object_free(s_panel);
    s_panel = nullptr;
}

/* ---- Clues ---- */

/* A nobox class with two attributes: "loudness", which its reference page describes, and "tone", which it does not. */
struct thing_t {
    object ob;
    t_atom_long loudness;
    t_atom_long tone;
    symbol *facename;
    double facesize;
    t_atom_long facestyle;
};
plixclass *s_thing = nullptr;
symbol *thing_clueclass(thing_t *)
{
    return gensym("thingclues");
}
void thing_fontattr(thing_t *, symbol **name, symbol **size, symbol **face)
{
    *name = gensym("facename");
    *size = gensym("facesize");
    *face = gensym("facestyle");
}
thing_t *thing_new()
{
    if (!s_thing) {
        s_thing = class_new("inspectorpopuptest.thing", nullptr, nullptr, (long)sizeof(thing_t), nullptr, 0, 0);
        class_addattr(s_thing, attr_offset_new("loudness", csym_long, 0, nullptr, nullptr,
                                               (long)offsetof(thing_t, loudness)));
        class_attr_addattr_parse(s_thing, "loudness", "label", csym_symbol, 0, "Loudness");
        class_addattr(s_thing, attr_offset_new("tone", csym_long, 0, nullptr, nullptr, (long)offsetof(thing_t, tone)));
        class_addattr(s_thing, attr_offset_new("facename", csym_symbol, 0, nullptr, nullptr,
                                               (long)offsetof(thing_t, facename)));
        class_addattr(s_thing, attr_offset_new("facesize", csym_float64, 0, nullptr, nullptr,
                                               (long)offsetof(thing_t, facesize)));
        class_addattr(s_thing, attr_offset_new("facestyle", csym_long, 0, nullptr, nullptr,
                                               (long)offsetof(thing_t, facestyle)));
        class_addmethod(s_thing, PLIX_METHOD(thing_clueclass), "inspector_clueclass", A_CANT, 0);
        class_addmethod(s_thing, PLIX_METHOD(thing_fontattr), "inspector_fontattr", A_CANT, 0);
    }
    auto *t = (thing_t *)object_alloc(s_thing);
    t->loudness = 3;
    t->tone = 1;
    t->facename = gensym("Courier");
    t->facesize = 17;
    t->facestyle = 2;
    return t;
}

/* The thing's reference page in a folder of the search path for the test's time. */
struct RefFolder {
    std::string dir;
    short path = 0;
    RefFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "plix-inspector-clue-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            return;
        dir = std::filesystem::canonical(templ).string();
        std::ofstream(dir + "/inspectorpopuptest.thing.plixref.xml")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><refpage><digest>A thing</digest><attributes>"
               "<entry name=\"loudness\" digest=\"How loud\"><description>How loud it plays.</description></entry>"
               "</attributes></refpage>";
        char file[MAX_FILENAME_CHARS];
        if (path_frompathname(dir.c_str(), &path, file) != 0)
            path = 0;
        if (path) {
            path_build(path_searchlist(), path, 0);
            path_buildcache();
        }
        refpage_classinfo_invalidate();
    }
    ~RefFolder()
    {
        if (path) {
            path_removefromlist(path_searchlist(), path);
            path_buildcache();
        }
        refpage_classinfo_invalidate();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

struct clue_t {
    std::string headline, text;
    long ismessage;
};

clue_t clue_of(t_jinspector *x, const char *col, t_attreditor *e)
{
    char *headline = nullptr, *text = nullptr;
    long ismessage = -1, isuser = -1;
    object_method(x, sym("cell_clue"), sym(col), e, &headline, &text, &ismessage, &isuser);
    clue_t c{headline ? headline : "(none)", text ? text : "(none)", ismessage};
    sysmem_freeptr(headline);
    sysmem_freeptr(text);
    return c;
}

TEST(InspectorClues, ARowsClueIsItsReferenceElseTheClueTablesUnderTheClueClass)
{
    RefFolder ref;
    ASSERT_NE(ref.path, 0) << "the reference folder";
    ASSERT_NE(refpage_classinfo_get(csym_box, sym("inspectorpopuptest.thing")), nullptr) << "the page is found";
    jinspector_initclass();
    auto *host = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
    ASSERT_NE(host, nullptr);
    thing_t *t = thing_new();
    object *objs[1] = {(object *)t};
    t_jinspector *x = jinspector_make_text(host, 1, objs, 0, 1, "");
    ASSERT_NE(x, nullptr);
    t_attreditor *loud = jinspector_editor(x, sym("loudness")), *tone = jinspector_editor(x, sym("tone"));
    ASSERT_TRUE(loud && tone);
    const std::string none = "No reference description available";
    const struct {
        const char *col;
        t_attreditor *e;
        long lookup;
        clue_t want;
    } cases[] = {
        {"name", loud, 0, {"Loudness", "How loud it plays.", 0}},
        {"value", loud, 1, {"Loudness", "How loud it plays.", 0}},
        {"value", tone, 0, {"tone", none, 0}},
        {"attrname", tone, 1, {"thingclues", "tone", 1}},
        {"tool", loud, 1, {"(none)", "(none)", -1}},
    };
    object_attr_setsym(x, sym("clueclass"), sym("thingclues"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.col) + " " + c.e->name->s_name);
        object_attr_setlong(x, sym("cluelookupattr"), c.lookup);
        const clue_t got = clue_of(x, c.col, c.e);
        EXPECT_EQ(got.headline, c.want.headline);
        EXPECT_EQ(got.text, c.want.text);
        EXPECT_EQ(got.ismessage, c.want.ismessage);
    }
    // The table's info-button text comes through the data view, the caller's to free.
    object_attr_setlong(x, sym("cluelookupattr"), 0);
    char *text = nullptr;
    jdataview_getcellclue(x->dv, sym("value"), loud, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "How loud it plays.");
    sysmem_freeptr(text);
    // The column headers' clues are the clue table's, under "inspector": the project's clue file has each.
    std::ifstream in(std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path() / "resources" /
                         "plixclues.json",
                     std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    t_dictionary *clues = dictionary_fromjson(json.c_str());
    ASSERT_NE(clues, nullptr) << "the project's clue file";
    jclue_interface_fromdictionary(clues);
    object_free(clues);
    for (const char *col : {"attrname", "name", "value"}) {
        SCOPED_TRACE(col);
        symbol *cls = nullptr, *element = nullptr;
        long flag = 0;
        object_method(x, sym("columnheaderclue"), sym(col), &cls, &element, &flag);
        EXPECT_EQ(cls, sym("inspector"));
        EXPECT_EQ(element, sym((std::string(col) + "header").c_str()));
        EXPECT_EQ(flag, 1);
        const char *head = nullptr, *body = nullptr;
        EXPECT_EQ(jclue_getmessage(cls ? cls->s_name : "", element ? element->s_name : "", &head, &body), 0);
        EXPECT_TRUE(head && *head && body && *body);
    }
    object_free(host);
    object_free(t);
}

/* ---- The single inspector's clue class and font ---- */
struct font_call {
    object *window;
    std::string name;
    long face;
    double size;
};
std::vector<font_call> s_fonts;
std::vector<plixclass *> s_fontclasses;
long standin_initclass(plixclass *c)
{
    s_fontclasses.push_back(c);
    return 1;
}
void standin_setfontinfo(object *w, symbol *name, long face, double size)
{
    s_fonts.push_back({w, name ? name->s_name : "(none)", face, size});
}

TEST(SingleInspectorFont, TheObjectsClueClassAndFontReachTheWindowAndThePanelsFontTheObject)
{
    const jinspector_seams saved = g_jinspector_seams;
    struct Restore {
        jinspector_seams s;
        ~Restore() { g_jinspector_seams = s; }
    } restore{saved};
    g_jinspector_seams.fontclient_initclass = standin_initclass;
    g_jinspector_seams.fontclient_setfontinfo = standin_setfontinfo;
    s_fonts.clear();
    s_fontclasses.clear();
    singleinspector_initclass();
    thing_t *t = thing_new();
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->inspector, nullptr);
    EXPECT_EQ(s->inspector->clueclass, sym("thingclues"));
    EXPECT_EQ(s->inspector->cluelookupattr, 1);
    ASSERT_LE(s_fontclasses.size(), 1u) << "the class joins the font panel once";
    if (!s_fontclasses.empty()) {
        EXPECT_EQ(s_fontclasses[0], object_class(s));
    }
    // The object's font is the window's and the panel's.
    ASSERT_EQ(s_fonts.size(), 1u);
    EXPECT_EQ(s_fonts[0].window, (object *)s);
    EXPECT_EQ(s_fonts[0].name, "Courier");
    EXPECT_EQ(s_fonts[0].face, 2);
    EXPECT_EQ(s_fonts[0].size, 17);
    EXPECT_EQ(object_attr_getsym(s, csym_fontname), sym("Courier"));

    // A change of one of its font attributes updates them; of another attribute, not.
    const struct {
        const char *attr;
        double value;
        size_t calls;
    } changes[] = {{"facesize", 20, 2}, {"loudness", 5, 2}, {"facestyle", 1, 3}};
    for (const auto &c : changes) {
        SCOPED_TRACE(c.attr);
        object_attr_setfloat(t, sym(c.attr), c.value);
        EXPECT_EQ(s_fonts.size(), c.calls);
    }
    EXPECT_EQ(s_fonts.back().size, 20);
    EXPECT_EQ(s_fonts.back().face, 1);

    // The font panel set the window's font: the object takes it; a size of 0 keeps the object's.
    object_attr_setsym(s, csym_fontname, sym("Serif"));
    object_attr_setfloat(s, csym_fontsize, 0);
    object_attr_setlong(s, csym_fontface, 3);
    object_method(s, sym("fontinfochanged"));
    EXPECT_EQ(t->facename, sym("Serif"));
    EXPECT_EQ(t->facesize, 20);
    EXPECT_EQ(t->facestyle, 3);
    object_attr_setfloat(s, csym_fontsize, 9);
    object_method(s, sym("fontinfochanged"));
    EXPECT_EQ(t->facesize, 9);
    object_free(t);   // its window goes with it
    EXPECT_EQ(singleinspector_find((object *)t), nullptr);
}

TEST(SingleInspectorFont, AFontRowsShowFontsTargetsTheWindowThatHandsTheFontToTheObjectsOwnAttributes)
{
    const jinspector_seams saved = g_jinspector_seams;
    const jdataview_seams dvsaved = g_jdataview_seams;
    static plixclass *pc = nullptr;
    if (!pc) {
        pc = class_new("inspectorpopuptest.windowpanel", nullptr, nullptr, (long)sizeof(panel_t), nullptr, 0, 0);
        class_addmethod(pc, PLIX_METHOD(panel_set), "set", A_CANT, 0);
    }
    s_panel = (object *)object_alloc(pc);
    struct Restore {
        jinspector_seams s;
        jdataview_seams d;
        ~Restore()
        {
            g_jinspector_seams = s;
            g_jdataview_seams = d;
            object_free(s_panel);
            s_panel = nullptr;
        }
    } restore{saved, dvsaved};
    g_jinspector_seams.fontclient_initclass = standin_initclass;
    g_jinspector_seams.fontclient_setfontinfo = standin_setfontinfo;
    g_jdataview_seams.fontpanel_getinstance = standin_panel;
    s_panelsets.clear();
    s_panelviews.clear();
    singleinspector_initclass();
    thing_t *t = thing_new();
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->inspector, nullptr);
    jdataview_updatefontpanelforclient(s->inspector->dv, 1);
    ASSERT_EQ(s_panelsets.size(), 1u);
    // The panel sets "fontname" and the rest; the object's font is "facename" and the rest, which the window
    // hands on.
    EXPECT_EQ(s_panelsets[0], (std::vector<object *>{(object *)s})) << "the window, not the object";
    EXPECT_EQ(s_panelviews[0], (object *)s);
    object_free(t);
}

} // namespace inspectorpopup_test
