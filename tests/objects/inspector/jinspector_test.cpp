// The attribute inspector on a real patcher with real boxes: the rows gathered for a selection (common and
// inspectable attributes only, basic marking, in name order per category), every view's filter and the search
// text, the answers the data view's cells get (texts cut to the cell's buffer, values and menus within the
// cell's capacity, the editing component of each editor type), each edit and tool as one step that one undo of
// the patcher gives back, the recent attributes and their file, and inspectees freed under a live inspector.
#include <gtest/gtest.h>

#include "objects/inspector/jinspector.h"
#include "objects/objects_helper.h"
#include "objects/properties/objectlist.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/images/jimage_seams.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/clipboard/clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace jinspector_test {

symbol *sym(const char *s)
{
    return gensym(s);
}

// The list keeps the order of the rows and would show repeats; the set serves the checks that ask
// only whether a name is there.
typedef std::vector<std::string> names_t;
typedef std::set<std::string> nameset_t;

/* Two "pack" boxes and a "route" box in one patcher; inspectors are placed in a second patcher. */
struct Inspector : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jpatcher *host = nullptr;
    t_jpatchercontroller *c = nullptr;
    t_jbox *a = nullptr, *b = nullptr, *r = nullptr;

    void SetUp() override
    {
        // The recent lists belong to the process and not to an inspector, so they are emptied
        // before and after a test; otherwise one test's changes would show in the next one's
        // counts.
        jinspector_recent_clear();
        p = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        host = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(host, nullptr);
        // The controller holds the undo stack that steps() counts and the end time that the tests
        // move back to keep steps apart.
        c = (t_jpatchercontroller *)jpatcher_get_controller(p);
        ASSERT_NE(c, nullptr);
        a = make_box(p, "pack 1 2", 10);
        b = make_box(p, "pack 3 4", 50);
        r = make_box(p, "route x y", 90);
        ASSERT_TRUE(a && b && r);
    }
    void TearDown() override
    {
        // The patcher holding the inspectors goes before the one holding the boxes, so ordinary
        // teardown ends the inspectors while their inspectees still exist.
        if (host)
            object_free(host);
        if (p)
            object_free(p);
        jinspector_recent_clear();
    }
    // The array passed on lives only until this returns, so the inspector can't hold on to it;
    // what it inspects is read later from x->inspectees. The inspector is placed in host and the
    // tests leave it there for TearDown, except where one frees it on purpose.
    t_jinspector *inspect(std::vector<t_jbox *> boxes)
    {
        std::vector<object *> o;
        for (t_jbox *x : boxes)
            o.push_back((object *)x);
        return jinspector_make(host, (long)o.size(), o.data(), 1);
    }
    // Counts the steps that can still be undone: an edit raises it by one and an undo lowers it
    // again, which is how the tests tell one joined step from two.
    long steps() const { return (long)linklist_getsize(c->c_undomanager->m_undostack); }
};

/* The rows shown, as "section/name", sections in order (the empty first section left out). */
names_t shown(t_jinspector *x)
{
    // Reads what the data view holds after view, category and search have filtered it, not the
    // inspector's full set of editors. A section without rows adds nothing to the result.
    names_t v;
    for (t_atom_long s = 0; s < jdataview_numsections(x->dv); s++) {
        t_jdataview_section *sec = jdataview_getnthsection(x->dv, s);
        for (t_atom_long i = 0; i < indexmap_getsize(sec->rows); i++) {
            auto *e = (t_attreditor *)indexmap_datafromindex(sec->rows, i);
            v.push_back(std::string(sec->name->s_name) + "/" + e->name->s_name);
        }
    }
    return v;
}

// Cuts up to the first slash, so "Color/bgcolor" becomes "bgcolor". Order is lost, and a name
// standing in two sections would count once.
nameset_t shown_names(t_jinspector *x)
{
    nameset_t s;
    for (auto &n : shown(x))
        s.insert(n.substr(n.find('/') + 1));
    return s;
}

// The buffer is filled with Z beforehand, so text that is not ended properly shows up in the
// comparison. maxlen includes the ending zero: a maxlen of 5 leaves four characters.
std::string cell(t_jinspector *x, const char *col, t_attreditor *e, long maxlen = 512)
{
    std::vector<char> t((size_t)maxlen, 'Z');
    jdataview_getcelltext(x->dv, sym(col), e, t.data(), maxlen);
    return t.data();
}

// Reads the box itself and not the inspector's cell, so it proves that an edit reached the object.
// A failed read gives an empty vector.
std::vector<double> numbers(object *o, const char *attr)
{
    long n = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(o, sym(attr), &n, &av) == 0 && av) {
        for (long i = 0; i < n; i++)
            v.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
    }
    return v;
}

/* Sets the value cell as the table does: begin, set, end. The controller joins steps of one name that follow
** each other within a moment (typing); the user's edits here are taken to come further apart. */
void edit(t_jinspector *x, t_attreditor *e, std::vector<atom> v)
{
    // Moving the last end time far into the past keeps the next step from being joined to the one
    // before. The controller is found through the first inspectee, so this works after another
    // inspectee has been freed; an inspector that isn't over boxes has none and skips this.
    if (t_jpatchercontroller *pc = x->boxtarget ? (t_jpatchercontroller *)jpatcher_get_controller(
                                                      jbox_get_patcher((t_jbox *)objectlist_getfirst(x->inspectees)))
                                                : nullptr)
        pc->c_lastendtime = -1e9;
    jdataview_begincellchange(x->dv, sym("value"), e);
    jdataview_setcellvalue(x->dv, sym("value"), e, (long)v.size(), v.data());
    jdataview_endcellchange(x->dv, sym("value"), e);
}

// Gives edit() its values as float atoms, four of them for a colour or a rectangle.
std::vector<atom> floats(std::vector<double> d)
{
    std::vector<atom> v(d.size());
    for (size_t i = 0; i < d.size(); i++)
        atom_setfloat(&v[i], d[i]);
    return v;
}

TEST_F(Inspector, GathersTheCommonInspectableAttributesInNameOrderPerCategory)
{
    atom one;
    atom_setlong(&one, 1);
    object *only_a[1] = {(object *)a};
    // The list is only a means of adding the attribute: freeing it leaves "level" on the box,
    // where the one-box inspector below finds it.
    t_objectlist *la = objectlist_new(1, only_a);
    ASSERT_NE(objectlist_addattr(la, sym("level"), sym("long"), 0, 1, &one), nullptr);   // on a alone
    object_free(la);

    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    // View 3 filters nothing out, so what it shows can be set against the full count of editors.
    jinspector_selectview(x, 3);
    names_t rows = shown(x);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(jinspector_editor(x, sym("level")), nullptr) << "an attribute of one box only";
    EXPECT_EQ(jinspector_editor(x, sym("varname")), nullptr) << "a unique attribute over two boxes";
    EXPECT_NE(jinspector_editor(x, sym("patching_rect")), nullptr);
    // Sections in byte order, and names in byte order inside each.
    for (size_t i = 1; i < rows.size(); i++)
        EXPECT_LT(rows[i - 1], rows[i]);
    // As the set drops repeats, equal counts mean that the rows shown cover all editors and that
    // no attribute stands in two sections.
    nameset_t names = shown_names(x);
    EXPECT_EQ((long)names.size(), jinspector_editorcount(x));
    for (auto &n : names)
        EXPECT_EQ(object_attr_inspectable(a, sym(n.c_str())), 1) << n;

    // One box: its own instance attribute and its name join the rows.
    t_jinspector *y = inspect({a});
    ASSERT_NE(y, nullptr);
    EXPECT_NE(jinspector_editor(y, sym("level")), nullptr);
    EXPECT_NE(jinspector_editor(y, sym("varname")), nullptr);

    // An attribute made invisible leaves the live inspector's rows; made visible again it comes back.
    ASSERT_NE(jinspector_editor(x, sym("hint")), nullptr);
    // Only one of the two boxes hides it, and that is enough: a row needs the attribute to be
    // inspectable on all inspectees. The inspector follows without being made anew or told to
    // change its view.
    object_attr_setinvisible(a, sym("hint"), 1);
    EXPECT_EQ(jinspector_editor(x, sym("hint")), nullptr);
    EXPECT_EQ(shown_names(x).count("hint"), 0u);
    object_attr_setinvisible(a, sym("hint"), 0);
    EXPECT_NE(jinspector_editor(x, sym("hint")), nullptr);
    EXPECT_EQ(shown_names(x).count("hint"), 1u);
}

TEST_F(Inspector, MarksTheFewBasicRows)
{
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    nameset_t basic;
    jinspector_selectview(x, 3);
    // Counts the rows that don't come from the box itself. With no more than two of them, box rows
    // such as "hidden" and "annotation" are expected among the basic ones, which is what the next
    // assertion makes sure of.
    long exclusive = 0;
    for (auto &n : shown_names(x)) {
        t_attreditor *e = jinspector_editor(x, sym(n.c_str()));
        if (e->basic)
            basic.insert(n);
        exclusive += !e->boxattr;
    }
    ASSERT_LE(exclusive, 2) << "the case where the usual box rows become basic too";
    for (const char *n : {"hidden", "annotation", "color"})
        EXPECT_EQ(basic.count(n), 1u) << n;
    EXPECT_EQ(basic.count("patching_rect"), 0u);
    // An upper bound and not an exact count, so the basic view stays short without this test
    // fixing its full contents.
    EXPECT_LE(basic.size(), 8u);
    // View 0 has to show exactly the rows flagged as basic while view 3 was open, so the flag and
    // the filter can't drift apart.
    jinspector_selectview(x, 0);
    EXPECT_EQ(shown_names(x), basic);
}

TEST_F(Inspector, EachViewAndTheSearchTextFilterTheRows)
{
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3);
    const nameset_t all = shown_names(x);
    jinspector_selectview(x, 1);
    nameset_t common = shown_names(x);
    for (auto &n : all) {
        t_attreditor *e = jinspector_editor(x, sym(n.c_str()));
        // The rule of the common view written out: a box attribute, less four names. "varname"
        // can't appear over two boxes anyway, as it is unique to one.
        bool expect = e->boxattr && n != "ignoreclick" && n != "hint" && n != "annotation" && n != "varname";
        EXPECT_EQ(common.count(n), expect ? 1u : 0u) << n;
    }
    // The two sets are samples and not full lists; a row named in neither passes unchecked, except
    // that the Color category also tests the editor type of all its rows.
    struct Case {
        const char *category;
        nameset_t has;
        nameset_t lacks;
    } const cases[] = {
        {"Font", {"fontname", "fontsize", "fontface"}, {"color", "patching_rect"}},
        {"Color", {"color", "bgcolor", "textcolor"}, {"fontname", "hint"}},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.category);
        jinspector_selectcategory(x, sym(k.category));
        // A category that is not the name of a tab puts the inspector in view 4, the category
        // view.
        EXPECT_EQ(x->view, 4);
        nameset_t got = shown_names(x);
        for (auto &n : k.has)
            EXPECT_EQ(got.count(n), 1u) << n;
        for (auto &n : k.lacks)
            EXPECT_EQ(got.count(n), 0u) << n;
        for (auto &n : got) {
            if (std::string(k.category) == "Color") {
                EXPECT_EQ(object_attr_geteditortype(a, sym(n.c_str())), sym("rgba")) << n;
            }
        }
    }
    // A class name shows every row whose objects are all of that class.
    jinspector_selectcategory(x, object_classname(a));
    // Both boxes are made from "pack" and share a class, so the class name lets through the same
    // rows as view 3.
    EXPECT_EQ(shown_names(x), all);
    // The tab names select their views.
    jinspector_selectcategory(x, jinspector_tabname(0));
    // A tab name takes the other way through the same call: it opens the tab's own view and not
    // view 4.
    EXPECT_EQ(x->view, 0);
    jinspector_selectcategory(x, jinspector_tabname(3));
    EXPECT_EQ(x->view, 3);
    EXPECT_EQ(shown_names(x), all);

    // The search: as typed, then in upper case on both sides.
    struct Search {
        // The last search has no name to find and the full set to miss, so it stands for an empty
        // result.
        const char *text;
        nameset_t has;
        nameset_t lacks;
    } const searches[] = {
        {"COL", {"color", "bgcolor", "textcolor"}, {"fontsize", "hidden", "patching_rect"}},
        {"font", {"fontname", "fontsize", "fontface"}, {"color", "hidden"}},
        {"zzzz", {}, all},
    };
    for (auto &s : searches) {
        SCOPED_TRACE(s.text);
        // The filter works on top of view 3, selected just before. "COL" finds "bgcolor", so the
        // match ignores case and may begin inside the name.
        jinspector_setsearch(x, sym(s.text));
        nameset_t got = shown_names(x);
        for (auto &n : s.has)
            EXPECT_EQ(got.count(n), 1u) << n;
        for (auto &n : s.lacks)
            EXPECT_EQ(got.count(n), 0u) << n;
    }
    // Null takes the search off again, and the view's rows come back without selecting it anew.
    jinspector_setsearch(x, nullptr);
    EXPECT_EQ(shown_names(x), all);
}

TEST_F(Inspector, CellTextsValuesAndMenusKeepToTheCellsBuffers)
{
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    t_attreditor *rect = jinspector_editor(x, sym("patching_rect"));
    ASSERT_NE(rect, nullptr);
    const std::string label = object_attr_getlabel(a, sym("patching_rect"))->s_name;
    EXPECT_EQ(cell(x, "name", rect), label);
    EXPECT_EQ(cell(x, "attrname", rect), "patching_rect");
    EXPECT_EQ(cell(x, "value", rect), "10. 10. 100. 22.");
    // The full text has 16 characters; with a buffer of 5 the first four, "10. ", and the ending
    // zero remain.
    EXPECT_EQ(cell(x, "value", rect, 5), "10. ") << "cut to the buffer, ended inside it";
    // A buffer of one has room for the ending zero alone, so the answer is empty text.
    EXPECT_EQ(cell(x, "name", rect, 1), "");
    long len = 0;
    jdataview_getcelltextlength(x->dv, sym("value"), rect, &len);
    // The length includes the ending zero: 16 characters give 17, which is the buffer size a
    // caller needs for the whole text.
    EXPECT_EQ(len, (long)std::string("10. 10. 100. 22.").size() + 1);

    // Values: never more atoms than the cell has room for.
    atom v[4];
    // The count goes in as the room available and comes back as the number written. The rectangle
    // has four numbers, but only two fit here.
    long n = 2;
    jdataview_getcellvalue(x->dv, sym("value"), rect, &n, v);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getfloat(v + 1), 10.);
    // The room has to be set again, since the call before left its own answer in n. The name
    // column then writes one symbol although four would fit.
    n = 4;
    jdataview_getcellvalue(x->dv, sym("attrname"), rect, &n, v);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getsym(v), sym("patching_rect"));

    // A frozen attribute shows its frozen text in braces after the label.
    ASSERT_EQ(object_attr_freeze(a, sym("patching_rect"), 1), 0);
    std::string frozen = cell(x, "name", rect);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the label and an opening brace.
    EXPECT_EQ(frozen.rfind(label + " {", 0), 0u) << frozen;
    EXPECT_EQ(frozen.back(), '}') << frozen;
    // Unfrozen again, so that the inspector made below starts from an ordinary box.
    object_attr_freeze(a, sym("patching_rect"), 0);

    // An instance attribute named with "_" shows "(hidden)" as its name; an enumeration of 40 items is
    // answered within the capacity the cell passes, with the current item ticked when it is among them.
    object *only_a[1] = {(object *)a};
    t_objectlist *la = objectlist_new(1, only_a);
    atom three;
    atom_setsym(&three, sym("i3"));
    ASSERT_NE(objectlist_addattr(la, sym("_mode"), sym("symbol"), 0, 1, &three), nullptr);
    object_free(la);
    std::string items;
    // Builds "i0 i1" and so on up to "i39", so an item's number is also its index in the menu.
    for (int i = 0; i < 40; i++)
        items += "i" + std::to_string(i) + " ";
    ASSERT_EQ(object_attr_addattr_parse(a, "_mode", "enumvals", sym("atom"), 0, items.c_str()), 0);
    ASSERT_EQ(object_attr_addattr_parse(a, "_mode", "style", sym("symbol"), 0, "enum"), 0);
    // Made once the attribute has its items and its "enum" style, so the row is gathered as an
    // enumeration from the start.
    t_jinspector *y = inspect({a});
    ASSERT_NE(y, nullptr);
    t_attreditor *mode = jinspector_editor(y, sym("_mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(cell(y, "attrname", mode), gensym_tr("(hidden)")->s_name);
    struct MenuCase {
        // The current item is i3. With room for 64 all 40 items come back and index 3 is current;
        // with room for 8 the list is cut but i3 is still in it; with room for 2 only i0 and i1
        // fit and current is -1.
        long capacity, count, current;
    } const menus[] = {{64, 40, 3}, {8, 8, 3}, {2, 2, -1}};
    for (auto &m : menus) {
        SCOPED_TRACE(m.capacity);
        // Four atoms more than the capacity that is reported, with the first of them holding a
        // marker: a write past the end changes the marker and not foreign memory.
        std::vector<atom> buf((size_t)m.capacity + 4);
        atom_setsym(&buf[(size_t)m.capacity], sym("guard"));
        // 99 is no answer that any case expects, so a current item left unset fails the check.
        long count = m.capacity, current = 99;
        char *enabled = nullptr;
        jdataview_getcellmenu(y->dv, sym("value"), mode, &count, buf.data(), &enabled, &current);
        EXPECT_EQ(count, m.count);
        EXPECT_EQ(current, m.current);
        EXPECT_EQ(atom_getsym(&buf[(size_t)m.capacity]), sym("guard")) << "written past the capacity";
        EXPECT_EQ(atom_getsym(&buf[1]), sym("i1"));
        // No array of enabled flags is handed back for an enumeration, so there is nothing to free
        // here.
        EXPECT_EQ(enabled, nullptr);
    }
}

// The style decides the kind of component where there is one, and the type only where there is
// none: "c_rgba" and "c_off" differ in type and both get kind 4. Within one kind the options tell
// rows apart, as 512 for a long and 256 for a float.
TEST_F(Inspector, EachEditorTypeGetsItsComponent)
{
    object *only_a[1] = {(object *)a};
    t_objectlist *la = objectlist_new(1, only_a);
    struct Case {
        const char *name, *type, *style;
        long kind, options;
        bool disabled;
    } const cases[] = {
        {"c_rgba", "float64", "rgba", 4, 0, false},
        {"c_off", "long", "rgba", 4, 0x1000, true},
        {"c_onoff", "long", "onoff", 1, 0, false},
        {"c_enum", "symbol", "enum", 5, 8, false},
        {"c_index", "long", "enumindex", 5, 9, false},
        {"c_clear", "symbol", "fileclear", 2, 65545, false},
        {"c_file", "symbol", "file", 2, 25, false},
        {"c_time", "symbol", "time", 2, 128, false},
        {"c_long", "long", nullptr, 2, 512, false},
        {"c_float", "float64", nullptr, 2, 256, false},
    };
    for (auto &k : cases) {
        atom z;
        // The same zero starts off the attributes of all types, symbols included; only type, style
        // and the disabled state matter to this test.
        atom_setlong(&z, 0);
        ASSERT_NE(objectlist_addattr(la, sym(k.name), sym(k.type), 0, 1, &z), nullptr) << k.name;
        if (k.style) {
            ASSERT_EQ(object_attr_addattr_parse(a, k.name, "style", sym("symbol"), 0, k.style), 0);
        }
        // Disabling changes the options and not the kind: "c_off" keeps the colour component of
        // "c_rgba" but answers 0x1000 where that one answers 0.
        if (k.disabled) {
            ASSERT_EQ(object_attr_setdisabled(a, sym(k.name), 1), 0);
        }
    }
    object_free(la);
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    for (auto &k : cases) {
        SCOPED_TRACE(k.name);
        t_attreditor *e = jinspector_editor(x, sym(k.name));
        ASSERT_NE(e, nullptr);
        // Zero is a real answer for several rows, so the start value has to be something else for
        // an unset result to be noticed.
        long options = -1;
        symbol *label = nullptr;
        int kind = jdataview_getcellcomponent(x->dv, sym("value"), e, &options, &label);
        EXPECT_EQ(kind, k.kind);
        EXPECT_EQ(options, k.options);
        EXPECT_EQ(label, sym(k.name));
        // filekind is checked after the component has been asked for. It holds the style's own
        // symbol for the two file rows and is null for the others, "c_time" among them although it
        // has the same kind.
        bool file = std::string(k.name) == "c_clear" || std::string(k.name) == "c_file";
        EXPECT_EQ(e->filekind, file ? sym(k.style) : nullptr);
    }
}

TEST_F(Inspector, AnEditOfTwoBoxesIsOneStepThatOneUndoGivesBack)
{
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    // The colours of both boxes are kept separately, because undo has to give each box its own
    // value back and not the first one's.
    const std::vector<double> ca = numbers((object *)a, "color"), cb = numbers((object *)b, "color");
    const std::vector<double> ra = numbers((object *)a, "patching_rect");
    const long before = steps();
    // One edit of the cell writes to both boxes but adds a single step; a step per box would give
    // before + 2 here.
    edit(x, jinspector_editor(x, sym("color")), floats({1, 0, 0, 1}));
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(numbers((object *)b, "color"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(steps(), before + 1);
    edit(x, jinspector_editor(x, sym("patching_rect")), floats({30, 40, 100, 22}));
    EXPECT_EQ(numbers((object *)b, "patching_rect"), (std::vector<double>{30, 40, 100, 22}));
    EXPECT_EQ(steps(), before + 2);
    // Begin and end of a cell change have to balance: a count left above zero would mean that the
    // inspector still takes itself to be in the middle of a change.
    EXPECT_EQ(x->changing, 0);

    // Undo goes backwards through the two edits: the rectangle returns first while the red colour
    // stays, and the second undo brings the colours back.
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(numbers((object *)a, "patching_rect"), ra);
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{1, 0, 0, 1}));
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(numbers((object *)a, "color"), ca);
    EXPECT_EQ(numbers((object *)b, "color"), cb);
    EXPECT_EQ(steps(), before);
    // The undo changed the boxes behind the inspector's back, and the row must still answer with a
    // value.
    EXPECT_EQ(cell(x, "value", jinspector_editor(x, sym("color"))).empty(), false);
}

TEST_F(Inspector, RevertFrozenValueAndInstanceAttributesAreEachUndoable)
{
    t_jinspector *one = inspect({a});
    ASSERT_NE(one, nullptr);
    t_attreditor *col = jinspector_editor(one, sym("color"));
    ASSERT_NE(col, nullptr);
    const std::vector<double> orig = numbers((object *)a, "color");
    ASSERT_GT(col->revertcount, 0) << "one box: the value is kept at construction";
    edit(one, col, floats({0, 1, 0, 1}));
    // The tools are called directly and not through edit(), so the joining of steps has to be
    // prevented by hand here and before the tools below.
    c->c_lastendtime = -1e9;
    jinspector_tool_revert(one, col);
    EXPECT_EQ(numbers((object *)a, "color"), orig);
    // Had the revert been joined to the edit before it, this undo would go past green and back to
    // the original colour.
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{0, 1, 0, 1})) << "revert was one step";

    // Two boxes keep no revert values, and revert then does nothing.
    t_jinspector *two = inspect({a, b});
    ASSERT_NE(two, nullptr);
    t_attreditor *c2 = jinspector_editor(two, sym("color"));
    edit(two, c2, floats({0, 0, 1, 1}));
    EXPECT_EQ(c2->revertcount, 0);
    const long s = steps();
    jinspector_tool_revert(two, c2);
    EXPECT_EQ(steps(), s);

    // The frozen value of the first box that has one.
    object_attr_setfloat_array(b, sym("color"), 4, std::vector<float>{0.5f, 0.5f, 0.5f, 1}.data());
    // Only the second box gets a frozen value, so the tool has to pass over the first box to find
    // it and then apply it to both.
    ASSERT_EQ(object_attr_freeze(b, sym("color"), 1), 0);
    // Sets both boxes to white first, so that the grey expected afterwards can only come from the
    // frozen value.
    edit(two, c2, floats({1, 1, 1, 1}));
    jinspector_tool_settofrozenvalue(two, c2);
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{0.5, 0.5, 0.5, 1}));

    // Add, rename and remove an instance attribute on both boxes, each one step.
    const long n0 = steps();
    c->c_lastendtime = -1e9;
    jinspector_tool_addinstance(two);
    // The tool picks the name itself; with no other untitled attribute on the boxes it ends in 1.
    t_attreditor *e = jinspector_editor(two, sym("untitled_attr_1"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(shown_names(two).count("untitled_attr_1"), 1u);
    EXPECT_NE(object_attr_get(a, sym("untitled_attr_1")), nullptr);
    EXPECT_NE(object_attr_get(b, sym("untitled_attr_1")), nullptr);
    EXPECT_EQ(steps(), n0 + 1);
    // Only the first box gets the 7. Finding it on both boxes after the rename shows that the
    // first box's value is carried to all of them.
    object_attr_setlong(a, sym("untitled_attr_1"), 7);
    atom nn;
    atom_setsym(&nn, sym("speed"));
    // Writing to the name column of an instance attribute renames it. The row's editor is kept, so
    // the pointer e stays good under the new name.
    jdataview_setcellvalue(two->dv, sym("name"), e, 1, &nn);
    EXPECT_EQ(jinspector_editor(two, sym("untitled_attr_1")), nullptr);
    EXPECT_EQ(jinspector_editor(two, sym("speed")), e);
    for (t_jbox *x : {a, b}) {
        EXPECT_EQ(object_attr_get(x, sym("untitled_attr_1")), nullptr);
        ASSERT_NE(object_attr_get(x, sym("speed")), nullptr);
        EXPECT_EQ(object_attr_getlong(x, sym("speed")), 7) << "the first box's old value";
    }
    // A name another row holds is refused and loses nothing.
    atom taken;
    atom_setsym(&taken, sym("color"));
    // "color" already has a row. If the rename went ahead it would replace a real attribute, so
    // both the old name and the colour are checked afterwards.
    jdataview_setcellvalue(two->dv, sym("name"), e, 1, &taken);
    EXPECT_EQ(jinspector_editor(two, sym("speed")), e);
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{0.5, 0.5, 0.5, 1}));

    const long n1 = steps();
    c->c_lastendtime = -1e9;
    jinspector_tool_removeinstance(two, e);
    // From here on rows are looked up by name; e is not used again once its row is removed.
    EXPECT_EQ(jinspector_editor(two, sym("speed")), nullptr);
    EXPECT_EQ(object_attr_get(a, sym("speed")), nullptr);
    EXPECT_EQ(steps(), n1 + 1);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    // One undo puts the attribute back on both boxes, as the removal was one step for the two of
    // them.
    EXPECT_NE(object_attr_get(a, sym("speed")), nullptr);
    EXPECT_NE(object_attr_get(b, sym("speed")), nullptr);
    // A box attribute is no instance attribute: removing it does nothing.
    jinspector_tool_removeinstance(two, jinspector_editor(two, sym("color")));
    EXPECT_NE(jinspector_editor(two, sym("color")), nullptr);
}

/* A fresh folder for the recent attributes file and its path. */
struct Folder {
    std::filesystem::path dir;
    // Stays 0 until a test turns the folder's name into a path number; the constructor only makes
    // the folder.
    short path = 0;
    // mkdtemp writes the final name over the X's in the string itself. If it fails, dir stays
    // empty, which the test checks before using the folder.
    Folder()
    {
        std::string t = (std::filesystem::temp_directory_path() / "plix-inspector-XXXXXX").string();
        if (mkdtemp(t.data()))
            dir = t;
    }
    ~Folder()
    {
        // An empty dir means that no folder was made, so there is nothing to remove.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
    std::string file() const { return (dir / "inspector_recent.plixpref").string(); }
};

// Null asks for the list of attributes common to all boxes, a class name for that class's own
// list. Index 0 is the newest.
std::vector<std::string> recent(symbol *cls)
{
    std::vector<std::string> v;
    for (long i = 0; i < jinspector_recent_count(cls); i++)
        v.push_back(jinspector_recent_get(cls, i)->s_name);
    return v;
}

TEST_F(Inspector, RecentAttributesFollowChangesAndPersistInTheirFile)
{
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    x->controller = (object *)host;   // only an inspector with a controller records
    // The second "hint" moves up instead of being listed twice, and "color" falls out as the fifth
    // when "fontsize" arrives. "bgcolor" goes to the list of the box's class and takes no place in
    // the common one.
    for (const char *n : {"hint", "color", "hidden", "hint", "textcolor", "bgcolor", "fontsize"}) {
        t_attreditor *e = jinspector_editor(x, sym(n));
        ASSERT_NE(e, nullptr) << n;
        long cnt = 0;
        atom *av = nullptr;
        ASSERT_EQ(object_attr_getvalueof(a, sym(n), &cnt, &av), 0);
        // Writes back the value just read: the setting itself counts as a change, whether or not
        // the value differs.
        object_attr_setvalueof(a, sym(n), cnt, av);
        sysmem_freeptr(av);
    }
    EXPECT_EQ(recent(nullptr), (std::vector<std::string>{"fontsize", "textcolor", "hint", "hidden"}))
        << "four box attributes, newest first, no repeats";
    EXPECT_EQ(recent(object_classname(a)), (std::vector<std::string>{"bgcolor"}));
    // This entry pushes "hidden" off the end, which leaves patching_rect, fontsize, textcolor and
    // hint.
    object_attr_setfloat_array(a, sym("patching_rect"), 4, std::vector<float>{20, 20, 100, 22}.data());
    EXPECT_EQ(recent(nullptr).front(), "patching_rect");
    jinspector_selectview(x, 2);
    // The view joins the common list with that of the class and leaves out the rectangle, which
    // stays in the list and is saved with it.
    EXPECT_EQ(shown_names(x), (nameset_t{"fontsize", "textcolor", "hint", "bgcolor"}))
        << "the recent rows, never the box's place";

    Folder f;
    ASSERT_FALSE(f.dir.empty());
    ASSERT_EQ(path_frompathname(f.dir.string().c_str(), &f.path, nullptr), 0);
    ASSERT_EQ(jinspector_saverecent(f.path), 0);
    // Emptied in memory first, so what is found after loading can only have come from the file.
    jinspector_recent_clear();
    ASSERT_EQ(jinspector_loadrecent(f.path), 0);
    EXPECT_EQ(recent(nullptr), (std::vector<std::string>{"patching_rect", "fontsize", "textcolor", "hint"}));
    EXPECT_EQ(recent(object_classname(a)), (std::vector<std::string>{"bgcolor"}));
    // Holds the name of a file other than the saved one, should saving leave any in the folder.
    std::filesystem::path tmp_left;
    for (auto &ent : std::filesystem::directory_iterator(f.dir))
        if (ent.path().filename() != "inspector_recent.plixpref")
            tmp_left = ent.path();
    EXPECT_TRUE(tmp_left.empty()) << "left behind: " << tmp_left;

    // A file written by hand: "a", "b" newest first gives "a" in front; a class list of more than ten keeps ten.
    {
        // The inner block closes the stream and so writes the text out before the file is loaded.
        std::ofstream o(f.file(), std::ios::trunc);
        o << "{ \"jboxattr\" : [ \"a\", \"b\" ], \"metro\" : [ \"k1\", \"k2\", \"k3\", \"k4\", \"k5\", \"k6\", "
             "\"k7\", \"k8\", \"k9\", \"k10\", \"k11\", \"k12\" ] }";
    }
    jinspector_recent_clear();
    ASSERT_EQ(jinspector_loadrecent(f.path), 0);
    EXPECT_EQ(recent(nullptr), (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> m = recent(sym("metro"));
    // The file's order is kept: k1 stays in front, and k11 and k12 are dropped as the oldest.
    ASSERT_EQ(m.size(), 10u);
    EXPECT_EQ(m.front(), "k1");
    EXPECT_EQ(m.back(), "k10");

    // An unreadable file is an error and leaves the lists as they were.
    {
        std::ofstream o(f.file(), std::ios::trunc);
        // The list and the object are never closed, so parsing fails after a name has been read.
        // The lists are not emptied before this load: "a" and "b" must still be there, and "zz"
        // must not be.
        o << "{ \"jboxattr\" : [ \"zz\"";
    }
    EXPECT_NE(jinspector_loadrecent(f.path), 0);
    EXPECT_EQ(recent(nullptr), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Inspector, AnInspecteeFreedUnderALiveInspectorLeavesItsListsAndView)
{
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3);
    ASSERT_GT(jdataview_getnumrows(x->dv), 0);
    atom box;
    atom_setobj(&box, a);
    object_method_typed(p, sym("deleteobj"), 1, &box, nullptr);   // whichever way the patcher frees it
    // deleteobj may or may not have freed the box by now, so this asks whether the pointer is
    // still live before freeing it by hand.
    if (jbox_islive(a))
        object_free(a);
    // The fixture's pointer is cleared, since the box behind it is gone.
    a = nullptr;
    EXPECT_EQ(objectlist_count(x->inspectees), 1);
    EXPECT_EQ(objectlist_getfirst(x->inspectees), (object *)b);
    // The rows shown are dropped when an inspectee goes. They are filled again only when a view is
    // selected, as the next step does.
    EXPECT_EQ(jdataview_getnumrows(x->dv), 0);
    // The rows still answer, over the box that is left.
    jinspector_selectview(x, 3);
    t_attreditor *col = jinspector_editor(x, sym("color"));
    ASSERT_NE(col, nullptr);
    // edit() asks the first inspectee for its controller, which is now the second box; the freed
    // one is not touched.
    edit(x, col, floats({0.25, 0.25, 0.25, 1}));
    EXPECT_EQ(numbers((object *)b, "color"), (std::vector<double>{0.25, 0.25, 0.25, 1}));
}

TEST_F(Inspector, APatcherFileOrTypedTextMakesNoInspectorOverAddresses)
{
    // No inspector has been made yet in this test. Without the class in place, nothing would be
    // made from the text whatever the rule was, and the check would prove nothing.
    jinspector_initclass();
    for (const char *text : {"@plixclass inspector @inspectees 140000000000 1 2",
                             "@plixclass inspector"}) {
        SCOPED_TRACE(text);
        t_dictionary *box = dictionary_sprintf("%s", text);
        ASSERT_NE(box, nullptr);
        t_dictionary *d = dictionary_new();
        // From here the box dictionary goes with d, so d is the only one freed at the end.
        dictionary_appenddictionary(d, sym("box"), (object *)box);
        atom av, rv;
        atom_setobj(&av, d);
        atom_setobj(&rv, nullptr);
        object_method_typed(p, sym("newobject"), 1, &av, &rv);
        object *made = (object *)atom_getobj(&rv);
        // Either answer is good: no object at all, or one of another class. Only a real inspector
        // built from the text would fail.
        EXPECT_TRUE(!made || object_classname(made) != sym("inspector"));
        object_free(d);
    }
    // And the call that controllers use keeps only live objects.
    object *junk[2] = {(object *)r, (object *)(uintptr_t)0x1000};
    t_jinspector *x = jinspector_make(host, 2, junk, 1);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(objectlist_count(x->inspectees), 1);
}

} // namespace jinspector_test
namespace jinspector_test {

TEST_F(Inspector, LabelsOfUnsavedAttributesIndentsAndTheDefaultTools)
{
    ASSERT_EQ(object_addattr_parse(a, "scratch", sym("long"), 0, "1"), 0);   // not saved with the patcher
    ASSERT_EQ(object_attr_saveable(a, sym("scratch")), 0);
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3);
    struct Case {
        // The same unsaved attribute appears with the marking switched on and off, giving styles 2
        // and 0; a saved one gets 0 even with it on.
        const char *attr;
        char showsaveable;
        long style;
    } const cases[] = {{"scratch", 1, 2}, {"scratch", 0, 0}, {"patching_rect", 1, 0}};
    for (auto &k : cases) {
        SCOPED_TRACE(k.attr);
        x->showsaveable = k.showsaveable;
        long style = -1, extra = -1;
        jdataview_getcelltextstyle(x->dv, sym("name"), jinspector_editor(x, sym(k.attr)), &style, &extra);
        EXPECT_EQ(style, k.style);
    }
    // Indent: the attribute-name column, or the label column while the name column is hidden.
    t_attreditor *e = jinspector_editor(x, sym("patching_rect"));
    t_jcolumn *names = jdataview_getnamedcolumn(x->dv, sym("attrname"));
    ASSERT_NE(names, nullptr);
    // The indent moves with the leftmost name column: the label has 20 while the attribute names
    // are hidden and 0 once they show. The attribute-name column answers 20 in both cases.
    const double step = 20;
    EXPECT_EQ(jdataview_getcellindent(x->dv, sym("name"), e), step);
    EXPECT_EQ(jdataview_getcellindent(x->dv, sym("attrname"), e), step);
    jcolumn_setvisible(names, 1);
    EXPECT_EQ(jdataview_getcellindent(x->dv, sym("name"), e), 0.);
    EXPECT_EQ(jdataview_getcellindent(x->dv, sym("attrname"), e), step);

    // Default on styled boxes: one step, given back by one undo; no defaults value: the named default
    // changes nothing.
    t_attreditor *col = jinspector_editor(x, sym("color"));
    // The default tool takes the colour from the box's style, so a box without one would not test
    // this path.
    ASSERT_EQ(object_hasstyle((object *)a), 1);
    // Green is set first so that going back to the style's colour is a visible change.
    edit(x, col, floats({0, 1, 0, 1}));
    const long s0 = steps();
    c->c_lastendtime = -1e9;
    jinspector_tool_default(x, col);
    EXPECT_EQ(steps(), s0 + 1);
    EXPECT_NE(numbers((object *)a, "color"), (std::vector<double>{0, 1, 0, 1})) << "the style's colour";
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(numbers((object *)a, "color"), (std::vector<double>{0, 1, 0, 1}));
    const std::vector<double> now = numbers((object *)a, "color");
    jinspector_tool_settonamedvalue(x, col);
    // With no named default to take, the tool has to leave the value alone; the count of open
    // changes is checked afterwards too.
    EXPECT_EQ(numbers((object *)a, "color"), now);
    EXPECT_EQ(x->changing, 0);
}

TEST_F(Inspector, TabsAreRememberedPerBoxAndClassButViewFourIsNot)
{
    t_jinspector *one = inspect({a});
    ASSERT_NE(one, nullptr);
    // Making an inspector remembers nothing by itself; only choosing a view or a category does.
    EXPECT_EQ(jinspector_boxtab((object *)a), nullptr);
    // With one inspectee the choice is stored twice, under the box and under its class.
    jinspector_selectview(one, 0);
    EXPECT_EQ(jinspector_boxtab((object *)a), jinspector_tabname(0));
    EXPECT_EQ(jinspector_classtab(object_classname(a)), jinspector_tabname(0));
    jinspector_selectcategory(one, sym("Font"));
    // A category is remembered by its own name, which selectcategory can take again; the number 4
    // alone would not say which category was open.
    EXPECT_EQ(jinspector_boxtab((object *)a), sym("Font"));
    jinspector_selectview(one, 4);   // the category view again: nothing new to remember
    EXPECT_EQ(jinspector_boxtab((object *)a), sym("Font"));
    jinspector_selectview(one, 2);
    EXPECT_EQ(jinspector_boxtab((object *)a), jinspector_tabname(2));
    // Two boxes of one class: the class remembers, neither box does.
    t_jinspector *two = inspect({b, r});
    ASSERT_NE(two, nullptr);
    jinspector_selectview(two, 3);
    // With two inspectees the choice is kept for the class only, so the box still answers null.
    EXPECT_EQ(jinspector_boxtab((object *)b), nullptr);
    EXPECT_EQ(jinspector_classtab(object_classname(b)), jinspector_tabname(3));
}

TEST_F(Inspector, UnitsFileTypesAndDescriptionsOfARow)
{
    object *only_a[1] = {(object *)a};
    t_objectlist *la = objectlist_new(1, only_a);
    atom z;
    atom_setsym(&z, sym("none"));
    for (const char *n : {"folder", "durat", "place"})
        ASSERT_NE(objectlist_addattr(la, sym(n), sym("symbol"), 0, 1, &z), nullptr) << n;
    object_free(la);
    // This style gives the row a chooser, which "place" lacks although it has the same type and
    // value.
    ASSERT_EQ(object_attr_addattr_parse(a, "folder", "style", sym("symbol"), 0, "filefolder"), 0);
    ASSERT_EQ(object_attr_addattr_parse(a, "durat", "units", sym("atom"), 0, "ms ticks hz"), 0);
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    // The folder chooser offers folders; a row without a chooser offers nothing.
    struct Case {
        const char *attr;
        long count;
    } const cases[] = {{"folder", 1}, {"place", 0}};
    for (auto &k : cases) {
        SCOPED_TRACE(k.attr);
        t_attreditor *e = jinspector_editor(x, sym(k.attr));
        ASSERT_NE(e, nullptr);
        long opt = 0;
        symbol *l = nullptr;
        // Component first, then file types: the row's filekind is known to be set once the
        // component has been asked for, as the editor type test shows.
        jdataview_getcellcomponent(x->dv, sym("value"), e, &opt, &l);
        // The three answers start from values that no case expects, so a call that sets nothing
        // can't pass.
        long count = -1;
        t_ptr_int *types = nullptr;
        char alloc = -1;
        jdataview_getcellfiletypes(x->dv, sym("value"), e, &count, &types, &alloc);
        ASSERT_EQ(count, k.count);
        // alloc of 1 says that the array was allocated for the caller, who frees it below; with no
        // types there is no array to free.
        EXPECT_EQ(alloc, k.count ? 1 : 0);
        if (k.count) {
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types[0], (t_ptr_int)PLIX_FOURCC('f', 'o', 'l', 'd'));
            sysmem_freeptr(types);
        }
    }
    long n = 0;
    atom *units = nullptr;
    jdataview_getcellunitsyms(x->dv, sym("value"), jinspector_editor(x, sym("durat")), &n, &units);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(atom_getsym(units + 1), sym("ticks"));
    sysmem_freeptr(units);
    // Starts from a wrong count on purpose: for a column without units the call itself has to set
    // it to 0, and leave the array null.
    n = 5;
    units = nullptr;
    jdataview_getcellunitsyms(x->dv, sym("name"), jinspector_editor(x, sym("durat")), &n, &units);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(units, nullptr);
    // The call takes no length, so the caller must offer enough room. The x's make sure that the
    // text found was ended by the call and not by zeros already there.
    std::vector<char> desc(4096, 'x');
    jdataview_getcelldescription(x->dv, sym("value"), jinspector_editor(x, sym("patching_rect")), desc.data());
    EXPECT_STREQ(desc.data(), object_attr_getlabel(a, sym("patching_rect"))->s_name);
}

TEST_F(Inspector, AChangeMadeOnAnotherThreadIsTakenUpOnTheMainThread)
{
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    x->controller = (object *)host;
    std::thread worker([this] { object_attr_setsym(a, sym("hint"), sym("from the worker")); });
    // Joining first means that the attribute is already set when the count is read, so a 0 shows
    // that recording was put off and not that the worker was late.
    worker.join();
    EXPECT_EQ(jinspector_recent_count(nullptr), 0) << "the worker touched the main thread's lists";
    // Runs what was queued for the main thread, and only then does the change enter the recent
    // list.
    drain_scheduler();
    ASSERT_EQ(jinspector_recent_count(nullptr), 1);
    EXPECT_EQ(jinspector_recent_get(nullptr, 0), sym("hint"));

    // A change whose inspector is freed before the main thread takes it up is dropped.
    std::thread again([this] { object_attr_setsym(a, sym("annotation"), sym("late")); });
    again.join();
    // The second change is still waiting when its inspector goes. Running the queue must not reach
    // the freed inspector, and the list keeps its single entry "hint".
    object_free(x);
    drain_scheduler();
    EXPECT_EQ(jinspector_recent_count(nullptr), 1);
}

TEST_F(Inspector, ACopiedAttributePastesOntoTwoBoxesAsOneStep)
{
    // The clipboard is kept in memory, away from the display's.
    clipboard_usememory(1);
    // Puts the clipboard back from its destructor, so that it happens also when an assertion
    // leaves the test early.
    struct Restore {
        ~Restore() { clipboard_usememory(0); }
    } restore;
    // The source is a box outside the target pair, so the colour the two boxes get can only have
    // come through the clipboard.
    t_jinspector *one = inspect({r});
    ASSERT_NE(one, nullptr);
    object_attr_setfloat_array(r, sym("color"), 4, std::vector<float>{0.25f, 0.5f, 0.75f, 1}.data());
    ASSERT_EQ(jinspector_copy(one, jinspector_editor(one, sym("color"))), 0);
    t_jinspector *two = inspect({a, b});
    ASSERT_NE(two, nullptr);
    const std::vector<double> before = numbers((object *)a, "color");
    const long s0 = steps();
    c->c_lastendtime = -1e9;
    // Pasting goes past edit(), hence the end time moved back above. The two boxes share the one
    // step.
    ASSERT_EQ(jinspector_paste(two, jinspector_editor(two, sym("color"))), 0);
    for (t_jbox *x : {a, b})
        EXPECT_EQ(numbers((object *)x, "color"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(steps(), s0 + 1);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(numbers((object *)a, "color"), before);
    EXPECT_EQ(numbers((object *)b, "color"), before);
    // Onto a row of another attribute the paste is refused and changes nothing.
    EXPECT_NE(jinspector_paste(two, jinspector_editor(two, sym("textcolor"))), 0);
    EXPECT_EQ(steps(), s0);
}

TEST_F(Inspector, ACategoryNamingAnSvgFileShowsWithoutItsEndingAndWithTheDrawing)
{
    // The drawing's search finds names in a folder of the test's own.
    static std::string dir;
    static short dirpath = 0;
    std::string templ = (std::filesystem::temp_directory_path() / "plix-inspector-svg-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    // Resolves links in the temporary path, so the folder is known by one real name from here on.
    dir = std::filesystem::canonical(templ).string();
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(dir.c_str(), &dirpath, file), 0);
    // The temporary stream closes at the end of this statement, so the drawing is complete on disk
    // before anything looks for it.
    std::ofstream(dir + "/Motion.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"8\"><rect width=\"12\" height=\"8\" "
           "fill=\"#ff0000\"/></svg>";
    // The seams are global, so the old set is kept and put back when the test ends, by whichever
    // way it leaves.
    const jgraphics_fileseams saved = g_jgraphics_fileseams;
    struct Restore {
        jgraphics_fileseams s;
        ~Restore()
        {
            g_jgraphics_fileseams = s;
            std::error_code ec;
            // The form with an error code does not throw, which matters inside a destructor.
            std::filesystem::remove_all(dir, ec);
        }
    } restore{saved};
    // Finds names in the test's folder only: "Motion.svg" gives 0 and the folder's path number,
    // while "Missing.svg" gives -1 and leaves the outputs untouched.
    g_jgraphics_fileseams.locatefile_extended = [](char *name, short *outpath, t_fourcc *type, const t_fourcc *,
                                                   short) -> short {
        if (!std::filesystem::exists(dir + "/" + name))
            return -1;
        *outpath = dirpath;
        *type = 0;
        return 0;
    };
    object *only_a[1] = {(object *)a};
    t_objectlist *la = objectlist_new(1, only_a);
    atom z;
    atom_setlong(&z, 0);
    ASSERT_NE(objectlist_addattr(la, sym("speed"), sym("long"), 0, 1, &z), nullptr);
    ASSERT_NE(objectlist_addattr(la, sym("spin"), sym("long"), 0, 1, &z), nullptr);
    object_free(la);
    ASSERT_EQ(object_attr_addattr_parse(a, "speed", "category", sym("symbol"), 0, "Motion.svg"), 0);
    ASSERT_EQ(object_attr_addattr_parse(a, "spin", "category", sym("symbol"), 0, "Missing.svg"), 0);
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3);
    t_jdataview_section *motion = nullptr, *missing = nullptr;
    for (t_atom_long i = 0; i < jdataview_numsections(x->dv); i++) {
        t_jdataview_section *sec = jdataview_getnthsection(x->dv, i);
        if (sec->name == sym("Motion"))
            motion = sec;
        if (sec->name == sym("Missing"))
            missing = sec;
        EXPECT_EQ(std::string(sec->name->s_name).find(".svg"), std::string::npos) << sec->name->s_name;
    }
    ASSERT_NE(motion, nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->icon, nullptr) << "a drawing not found: no icon, the name still cut";
    ASSERT_NE(motion->icon, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(motion->icon), 12);
    EXPECT_EQ(jgraphics_image_surface_get_height(motion->icon), 8);
    t_jrgba px = {};
    // The middle of the 12 by 8 drawing, well inside the red rectangle that covers it. The limits
    // of 0.9 and 0.1 leave room for rounding in the drawing.
    jgraphics_image_surface_get_pixel(motion->icon, 6, 4, &px);
    EXPECT_GT(px.red, 0.9);
    EXPECT_LT(px.green, 0.1);
    // Adding 0u makes the signed count unsigned, to match the type of size().
    EXPECT_EQ(shown(x).size(), jinspector_editorcount(x) + 0u);
    // Only the section's name is cut; the row's own category keeps its ending.
    EXPECT_EQ(attreditor_category(jinspector_editor(x, sym("speed"))), sym("Motion.svg"));
}

/* A listener ("inspectortest.listener") that logs every notice it hears with its data. */
struct Listener {
    object ob;
};
// One log for all listeners, so a test has to empty it before counting. The data pointers are kept
// to be compared and are not followed.
std::vector<std::pair<std::string, void *>> &heard()
{
    static std::vector<std::pair<std::string, void *>> v;
    return v;
}
void *listener_notify(Listener *, symbol *, symbol *msg, void *, void *data)
{
    heard().push_back({msg->s_name, data});
    return nullptr;
}
// The class is made and registered on the first call; later calls only allocate from it. The
// caller frees the listener.
object *new_listener()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("inspectortest.listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0, 0);
        class_addmethod(c, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(sym("nobox"), c);
    }
    return (object *)object_alloc(c);
}

TEST_F(Inspector, TheSelectedRowIsToldToTheInspectorsListeners)
{
    t_jinspector *x = inspect({a});
    ASSERT_NE(x, nullptr);
    object *l = new_listener();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(object_attach_byptr(l, x), 0);
    // Emptied after attaching, so nothing heard before the selection counts towards the two
    // notices expected.
    heard().clear();
    t_attreditor *e = jinspector_editor(x, sym("color"));
    jdataview_selected(x->dv, sym("value"), e);
    jdataview_unselected(x->dv);
    ASSERT_EQ(heard().size(), 2u);
    // The notice carries the editor of the selected row itself, so a listener learns which row it
    // was without asking back.
    EXPECT_EQ(heard()[0], (std::pair<std::string, void *>{"selectedrow", e}));
    EXPECT_EQ(heard()[1].first, "unselected");
    // Detached before it is freed, so the inspector, which lives on until TearDown, has no dead
    // listener to tell.
    object_detach_byptr(l, x);
    object_free(l);
}

} // namespace jinspector_test
