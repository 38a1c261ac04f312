// Box groups: the controller's group edits are single undo steps that undo exactly (and a refused one leaves
// none and changes nothing), ungrouping or removing boxes of several groups is one step that undoes into every
// group, a removal leaving fewer than 2 boxes dissolves the group and the rest are renumbered, appending to
// two groups at once is refused, the "boxgroups" entry is written only for groups with boxes and read back in
// both of its forms, a copy keeps only whole groups, and each view's outline follows that view's lock,
// selection and moves (through a stand-in outline seam).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/editing/edits_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"

namespace boxgroups_test {

namespace {

/* A stand-in view: the attributes the groups read, settable so that the group hears them change. */
struct groupview {
    object ob;
    t_jpatcher *patcher;
    t_atom_long locked;
    t_atom_long presentation;
    std::vector<atom> *selected;
};

plixclass *s_groupview = nullptr;

t_plixerr gv_getsel(groupview *v, void *, long *ac, atom **av)
{
    *ac = (long)v->selected->size();
    *av = nullptr;
    if (v->selected->empty())
        return 0;
    *av = (atom *)sysmem_newptr((t_ptr_size)(v->selected->size() * sizeof(atom)));
    std::copy(v->selected->begin(), v->selected->end(), *av);
    return 0;
}

t_plixerr gv_setsel(groupview *v, void *, long ac, atom *av)
{
    v->selected->assign(av, av + ac);
    return 0;
}

groupview *groupview_new(t_jpatcher *p)
{
    if (!s_groupview) {
        s_groupview = class_new("groups_testview", nullptr, nullptr, (long)sizeof(groupview), nullptr, 0);
        class_addattr(s_groupview, attr_offset_new("patcher", csym_object, 0, nullptr, nullptr,
                                                   (long)offsetof(groupview, patcher)));
        class_addattr(s_groupview, attr_offset_new("locked", csym_long, 0, nullptr, nullptr,
                                                   (long)offsetof(groupview, locked)));
        class_addattr(s_groupview, attr_offset_new("presentation", csym_long, 0, nullptr, nullptr,
                                                   (long)offsetof(groupview, presentation)));
        class_addattr(s_groupview, attribute_new("selectedboxes", csym_atom, 0, PLIX_METHOD(gv_getsel),
                                                 PLIX_METHOD(gv_setsel)));
        class_register(csym_nobox, s_groupview);
    }
    auto *v = (groupview *)object_alloc(s_groupview);
    v->patcher = p;
    v->selected = new std::vector<atom>;
    jpatcher_linkview(p, (object *)v);
    return v;
}

void groupview_free(groupview *v)
{
    jpatcher_unlinkview(v->patcher, (object *)v);
    delete v->selected;
    object_free(v);
}

/* The stand-in outlines: what each was last told. */
struct outline {
    object *view;
    t_jboxgroup *group;
    long boxes;
    int updates = 0;
    int shows = 0;
    int fades = 0;
    long selected = -1;
};
std::vector<outline *> g_outlines;

void *ol_new(object *view, t_jboxgroup *g, long argc, atom *)
{
    auto *o = new outline{view, g, argc};
    g_outlines.push_back(o);
    return o;
}
void ol_update(void *o, long argc, atom *)
{
    ((outline *)o)->boxes = argc;
    ((outline *)o)->updates++;
}
void ol_show(void *o) { ((outline *)o)->shows++; }
void ol_setselected(void *o, long s) { ((outline *)o)->selected = s; }
void ol_fade(void *o) { ((outline *)o)->fades++; }
object *ol_view(void *o) { return ((outline *)o)->view; }
void ol_delete(void *o)
{
    auto *ol = (outline *)o;
    g_outlines.erase(std::find(g_outlines.begin(), g_outlines.end(), ol));
    jboxgroup_componentnotify(ol->group, csym_free, ol);
    delete ol;
}

/* Points the outline seam at the stand-ins for one scope. */
struct StandInOutlines {
    StandInOutlines()
    {
        g_jboxgroup_outline_seams.outline_new = ol_new;
        g_jboxgroup_outline_seams.outline_update = ol_update;
        g_jboxgroup_outline_seams.outline_show = ol_show;
        g_jboxgroup_outline_seams.outline_setselected = ol_setselected;
        g_jboxgroup_outline_seams.outline_fade = ol_fade;
        g_jboxgroup_outline_seams.outline_delete = ol_delete;
        g_jboxgroup_outline_seams.outline_view = ol_view;
    }
    ~StandInOutlines() { g_jboxgroup_outline_seams = g_jboxgroup_outline_seams_defaults; }
};

struct GroupsFixture : EditsFixture {
    std::vector<t_jbox *> b;
    GroupsFixture()
    {
        for (int i = 0; i < 6; i++)
            b.push_back(&testbox_new(p, 20. + 60. * i, 20., 1, 1)->tb_box);
    }
    std::vector<atom> atoms(std::initializer_list<int> which) const
    {
        std::vector<atom> v;
        for (int i : which)
            v.push_back(obj_atom(b[(size_t)i]));
        return v;
    }
    t_plixerr create(std::initializer_list<int> which)
    {
        std::vector<atom> v = atoms(which);
        return jpatchercontroller_jboxgroup_create(c, (long)v.size(), v.data());
    }
    /* Each group's members as box numbers, in list order; the index must be the 1-based place. */
    std::vector<std::vector<int>> groups() const
    {
        std::vector<std::vector<int>> out;
        t_linklist *l = jpatcher_getgrouplist(p);
        for (long i = 0; l && i < (long)linklist_getsize(l); i++) {
            auto *g = (t_jboxgroup *)linklist_getindex(l, i);
            EXPECT_EQ(jboxgroup_getindex(g), i + 1);
            long n = 0;
            atom *av = nullptr;
            jboxgroup_getboxes(g, &n, &av);
            std::vector<int> members;
            for (long k = 0; k < n; k++)
                members.push_back(int(std::find(b.begin(), b.end(), (t_jbox *)atom_getobj(av + k)) - b.begin()));
            if (av)
                sysmem_freeptr(av);
            out.push_back(members);
        }
        return out;
    }
};

using G = std::vector<std::vector<int>>;

TEST(BoxGroups, GroupEditsAreUndoStepsThatUndoExactly)
{
    struct Case {
        const char *what;
        G before;
        const char *edit;
        std::vector<int> boxes;
        t_plixerr result;
        G after;
    };
    const Case cases[] = {
        {"one box is no group", {}, "create", {0}, -1, {}},
        {"three boxes", {}, "create", {0, 1, 2}, 0, {{0, 1, 2}}},
        {"ungrouping a whole group", {{0, 1}}, "delete", {0, 1}, 0, {}},
        {"appending to the one group touched", {{0, 1}}, "append", {1, 2, 3}, 0, {{0, 1, 2, 3}}},
        {"appending across two groups", {{0, 1}, {2, 3}}, "append", {1, 2, 4}, -1, {{0, 1}, {2, 3}}},
        {"appending nothing new", {{0, 1, 2}}, "append", {0, 1}, -1, {{0, 1, 2}}},
        {"removing one of three", {{0, 1, 2}}, "remove", {2}, 0, {{0, 1}}},
        {"removing from no group", {{0, 1}}, "remove", {4}, -1, {{0, 1}}},
        {"removing one of two dissolves, and undoing makes the group again", {{0, 1}}, "remove", {1}, 0, {}},
        {"removing across two groups changes neither", {{0, 1, 2}, {3, 4, 5}}, "remove", {2, 3}, -1,
         {{0, 1, 2}, {3, 4, 5}}},
        {"ungrouping boxes of no group", {{0, 1}}, "delete", {4, 5}, -1, {{0, 1}}},
    };
    for (const Case &k : cases) {
        GroupsFixture f;
        for (const std::vector<int> &g : k.before) {
            std::vector<atom> v;
            for (int i : g)
                v.push_back(obj_atom(f.b[(size_t)i]));
            ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, f.p, (long)v.size(), v.data()), 0) << k.what;
        }
        std::vector<atom> v;
        for (int i : k.boxes)
            v.push_back(obj_atom(f.b[(size_t)i]));
        const std::string e = k.edit;
        t_plixerr r = e == "create"   ? jpatchercontroller_jboxgroup_create(f.c, (long)v.size(), v.data())
                      : e == "delete" ? jpatchercontroller_jboxgroup_delete(f.c, (long)v.size(), v.data())
                      : e == "append" ? jpatchercontroller_jboxgroup_append(f.c, (long)v.size(), v.data())
                                      : jpatchercontroller_jboxgroup_remove(f.c, (long)v.size(), v.data());
        EXPECT_EQ(r, k.result) << k.what;
        EXPECT_EQ(f.groups(), k.after) << k.what;
        EXPECT_EQ(f.undosteps(), k.result == 0 ? 1 : 0) << k.what;
        EXPECT_EQ(f.c->c_depth, 0) << k.what;
        if (k.result != 0)
            continue;
        f.undo();
        std::vector<std::vector<int>> back = f.groups();
        // Groups are compared as sets of members: undo may bring a group back at the end of the list.
        for (auto &g : back)
            std::sort(g.begin(), g.end());
        EXPECT_EQ(back, k.before) << k.what << " (undone)";
        f.redo();
        EXPECT_EQ(f.groups(), k.after) << k.what << " (redone)";
    }
}

TEST(BoxGroups, UngroupingDissolvesAndRenumbers)
{
    GroupsFixture f;
    ASSERT_EQ(f.create({0, 1}), 0);
    ASSERT_EQ(f.create({2, 3}), 0);
    ASSERT_EQ(f.create({4, 5}), 0);
    // Removing one box of a two-box group dissolves it; the later group takes index 2.
    std::vector<atom> v = f.atoms({2});
    EXPECT_EQ(jboxgroup_freegroup_withboxes(f.p, nullptr, (long)v.size(), v.data()), 0);
    EXPECT_EQ(f.groups(), (G{{0, 1}, {4, 5}}));
    EXPECT_EQ(jboxgroup_boxisgrouped(f.b[3]), 0);
    // Two groups dissolved at once are one undo step.
    const t_atom_long steps = f.undosteps();
    v = f.atoms({1, 5});
    EXPECT_EQ(jboxgroup_freegroup_withboxes(f.p, nullptr, (long)v.size(), v.data()), 0);
    EXPECT_EQ(f.groups(), G{});
    EXPECT_EQ(f.undosteps(), steps + 1);
    f.undo();
    EXPECT_EQ(f.groups().size(), 2u);
}

/* Each group's member ids, sorted, and the groups sorted: boxes that an undo makes again are new objects with
   their old ids, and groups it makes again may stand anywhere in the list. */
std::vector<std::vector<std::string>> id_groups(t_jpatcher *p)
{
    std::vector<std::vector<std::string>> out;
    t_linklist *l = jpatcher_getgrouplist(p);
    for (long i = 0; l && i < (long)linklist_getsize(l); i++) {
        long n = 0;
        atom *av = nullptr;
        jboxgroup_getboxes((t_jboxgroup *)linklist_getindex(l, i), &n, &av);
        std::vector<std::string> ids;
        for (long k = 0; k < n; k++)
            ids.push_back(jbox_get_id((t_jbox *)atom_getobj(av + k))->s_name);
        if (av)
            sysmem_freeptr(av);
        std::sort(ids.begin(), ids.end());
        out.push_back(ids);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Ungrouping a selection that touches several groups, and removing grouped boxes (with no view open): each is
// one undo step whose undo puts every box back in its group.
TEST(BoxGroups, UngroupingAndRemovingAcrossGroupsUndoAsOneStep)
{
    struct Case {
        const char *what;
        G before;
        std::vector<int> boxes;
        G after;   // the ungrouping's groups
    };
    const Case cases[] = {
        {"one of three", {{0, 1, 2}}, {0}, {{1, 2}}},
        {"one of two", {{0, 1}}, {1}, {}},
        {"one of each of two groups of three", {{0, 1, 2}, {3, 4, 5}}, {2, 3}, {{0, 1}, {4, 5}}},
        {"one dissolving, one staying", {{0, 1}, {2, 3, 4}}, {1, 4}, {{2, 3}}},
        {"a box of no group beside a grouped one", {{0, 1, 2}}, {2, 5}, {{0, 1}}},
    };
    for (const Case &k : cases) {
        for (const bool removing : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (removing ? " (removing the boxes)" : " (ungrouping)"));
            GroupsFixture f;
            for (const std::vector<int> &g : k.before) {
                std::vector<atom> v;
                for (int i : g)
                    v.push_back(obj_atom(f.b[(size_t)i]));
                ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, f.p, (long)v.size(), v.data()), 0);
            }
            const auto before = id_groups(f.p);
            std::vector<atom> v;
            for (int i : k.boxes)
                v.push_back(obj_atom(f.b[(size_t)i]));
            if (removing) {
                ASSERT_EQ(jpatchercontroller_removeobjects(f.c, (long)v.size(), v.data()), 0);
            } else {
                EXPECT_EQ(jboxgroup_freegroup_withboxes(f.p, nullptr, (long)v.size(), v.data()), 0);
                EXPECT_EQ(f.groups(), k.after);
            }
            EXPECT_EQ(f.undosteps(), 1);
            EXPECT_EQ(f.c->c_depth, 0);
            const auto after = id_groups(f.p);
            f.undo();
            EXPECT_EQ(id_groups(f.p), before) << "undone";
            f.redo();
            EXPECT_EQ(id_groups(f.p), after) << "redone";
        }
    }
}

TEST(BoxGroups, AFreedMemberLeavesItsGroupWithoutDissolvingIt)
{
    GroupsFixture f;
    ASSERT_EQ(f.create({0, 1}), 0);
    object_free(f.b[1]);
    f.b[1] = nullptr;
    EXPECT_EQ(f.groups(), (G{{0}}));
    EXPECT_EQ(jboxgroup_boxisgrouped(f.b[0]), 1);
    // The patcher's own free takes the group list with it (the sanitizer checks nothing is left).
}

// A group takes only boxes of its own patcher: it is saved with their ids, which must name boxes there. A
// box of another patcher, or an object that is no box, leaves no member, and freeing it changes nothing.
TEST(BoxGroups, OnlyThePatchersOwnBoxesJoinItsGroup)
{
    GroupsFixture f;
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    t_jbox *foreign = &testbox_new(q, 20., 20., 1, 1)->tb_box;
    std::vector<atom> v = f.atoms({0, 1});
    v.push_back(obj_atom(foreign));
    v.push_back(obj_atom(q));
    ASSERT_EQ(jpatcher_newboxgroup(f.p, (long)v.size(), v.data()), 0);
    EXPECT_EQ(f.groups(), (G{{0, 1}}));
    EXPECT_EQ(jboxgroup_boxisgrouped(foreign), 0);
    object_free(q);
    EXPECT_EQ(f.groups(), (G{{0, 1}}));
}

TEST(BoxGroups, SavedOnlyWithBoxesAndReadInBothForms)
{
    GroupsFixture f;
    EXPECT_EQ(f.text().find("boxgroups"), std::string::npos);
    ASSERT_EQ(f.create({0, 2}), 0);
    ASSERT_EQ(f.create({3, 4, 5}), 0);
    const std::string text = f.text();
    ASSERT_NE(text.find("\"boxgroups\""), std::string::npos);
    t_jpatcher *q = files_loadtext(text);
    ASSERT_NE(q, nullptr);
    // The test boxes keep their ports in their dictionaries, not their files: the groups are compared.
    const auto groups_part = [](const std::string &t) { return t.substr(t.find("\"boxgroups\"")); };
    EXPECT_EQ(groups_part(files_savetext(q)), groups_part(text));
    t_linklist *l = jpatcher_getgrouplist(q);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(linklist_getsize(l), 2);
    object_free(q);

    // The bare array form, and ids that name nothing: the group stays with the members found.
    const std::string ids0 = jbox_get_id(f.b[0])->s_name, ids1 = jbox_get_id(f.b[1])->s_name;
    std::string bare = text;
    const size_t at = bare.find("\"boxgroups\"");
    const size_t end = bare.rfind(']') + 1;
    bare.replace(at, end - at,
                 "\"boxgroups\" : [ [ \"" + ids0 + "\", \"" + ids1 + "\" ], { \"boxes\" : [ \"obj-none\" ] } ]");
    q = files_loadtext(bare);
    ASSERT_NE(q, nullptr);
    l = jpatcher_getgrouplist(q);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(linklist_getsize(l), 2);
    long n = 0;
    atom *av = nullptr;
    jboxgroup_getboxes((t_jboxgroup *)linklist_getindex(l, 0), &n, &av);
    EXPECT_EQ(n, 2);
    sysmem_freeptr(av);
    jboxgroup_getboxes((t_jboxgroup *)linklist_getindex(l, 1), &n, &av);
    EXPECT_EQ(n, 0);
    // A group without boxes is not written.
    const std::string again = groups_part(files_savetext(q));
    EXPECT_NE(again.find(ids1), std::string::npos) << again;
    EXPECT_EQ(again.find("obj-none"), std::string::npos) << again;
    EXPECT_EQ(std::count(again.begin(), again.end(), '{'), 1) << again;
    object_free(q);
}

TEST(BoxGroups, ACopyKeepsOnlyWholeGroups)
{
    GroupsFixture f;
    ASSERT_EQ(f.create({0, 1}), 0);
    ASSERT_EQ(f.create({2, 3, 4}), 0);
    struct Case {
        std::initializer_list<int> copied;
        long groups;
    };
    for (const Case &k : {Case{{0, 2, 3}, 0}, Case{{0, 1, 2}, 1}, Case{{0, 1, 2, 3, 4}, 2}}) {
        std::vector<atom> v = f.atoms(k.copied);
        t_dictionary *d = dictionary_new();
        jboxgroup_groupstodictionary(f.p, d, (long)v.size(), v.data());
        long n = 0;
        atom *av = nullptr;
        dictionary_getatoms(d, psym_boxgroups, &n, &av);
        EXPECT_EQ(n, k.groups) << v.size();
        object_free(d);
    }
}

TEST(BoxGroups, EachViewsOutlineFollowsThatView)
{
    g_jboxgroup_outline_seams.outline_new = ol_new;
    g_jboxgroup_outline_seams.outline_update = ol_update;
    g_jboxgroup_outline_seams.outline_show = ol_show;
    g_jboxgroup_outline_seams.outline_setselected = ol_setselected;
    g_jboxgroup_outline_seams.outline_fade = ol_fade;
    g_jboxgroup_outline_seams.outline_delete = ol_delete;
    g_jboxgroup_outline_seams.outline_view = ol_view;
    {
        GroupsFixture f;
        groupview *v1 = groupview_new(f.p);
        groupview *v2 = groupview_new(f.p);
        ASSERT_EQ(f.create({0, 1}), 0);
        jboxgroup_attach_patcherview((object *)v2);
        ASSERT_EQ(g_outlines.size(), 2u);
        outline *o1 = g_outlines[0]->view == (object *)v1 ? g_outlines[0] : g_outlines[1];
        outline *o2 = o1 == g_outlines[0] ? g_outlines[1] : g_outlines[0];
        EXPECT_EQ(o1->selected, 1);   // made from the first view's selection

        // A box moved in one view refreshes that view's outline only.
        const int u1 = o1->updates, u2 = o2->updates;
        object_notify(f.b[0], psym_moved_or_resized, v2);
        EXPECT_EQ(o1->updates, u1);
        EXPECT_EQ(o2->updates, u2 + 1);

        // Locking fades the outline out; unlocking shows it again; a locked view shows nothing.
        atom one, zero;
        atom_setlong(&one, 1);
        atom_setlong(&zero, 0);
        object_attr_setvalueof(v1, csym_locked, 1, &one);
        EXPECT_EQ(o1->fades, 1);
        const int shown = o1->shows;
        object_notify(f.b[0], psym_moved_or_resized, v1);
        EXPECT_EQ(o1->shows, shown);
        object_attr_setvalueof(v1, csym_locked, 1, &zero);
        EXPECT_EQ(o1->shows, shown + 1);

        // Selecting a member marks the outline selected; selecting another box unmarks it.
        atom sel = obj_atom(f.b[4]);
        object_attr_setvalueof(v2, csym_selectedboxes, 1, &sel);
        EXPECT_EQ(o2->selected, 0);
        sel = obj_atom(f.b[1]);
        object_attr_setvalueof(v2, csym_selectedboxes, 1, &sel);
        EXPECT_EQ(o2->selected, 1);

        // Dissolving the group deletes its outlines.
        std::vector<atom> r = f.atoms({0});
        jpatchercontroller_jboxgroup_remove(f.c, 1, r.data());
        EXPECT_TRUE(g_outlines.empty());
        groupview_free(v1);
        groupview_free(v2);
    }
    g_jboxgroup_outline_seams = g_jboxgroup_outline_seams_defaults;
}

// A group made, extended or shrunk through the first view is framed anew in every open view of its patcher.
TEST(BoxGroups, MembersJoiningOrLeavingReframeTheGroupInEveryView)
{
    StandInOutlines seams;
    {
        GroupsFixture f;
        groupview *v1 = groupview_new(f.p);
        groupview *v2 = groupview_new(f.p);
        ASSERT_EQ(f.create({0, 1, 2}), 0);
        struct Step {
            const char *what;
            std::function<t_plixerr()> edit;
            long members;
        };
        const Step steps[] = {
            {"made", [] { return 0; }, 3},
            {"two joining",
             [&] {
                 std::vector<atom> v = f.atoms({2, 3, 4});
                 return jpatchercontroller_jboxgroup_append(f.c, (long)v.size(), v.data());
             },
             5},
            {"one leaving",
             [&] {
                 std::vector<atom> v = f.atoms({3});
                 return jpatchercontroller_jboxgroup_remove(f.c, (long)v.size(), v.data());
             },
             4},
            {"the leaving undone", [&] { return jpatchercontroller_undo(f.c), t_plixerr(0); }, 5},
        };
        for (const Step &k : steps) {
            EXPECT_EQ(k.edit(), 0) << k.what;
            std::vector<object *> framed;
            for (outline *o : g_outlines) {
                EXPECT_EQ(o->boxes, k.members) << k.what;
                framed.push_back(o->view);
            }
            std::sort(framed.begin(), framed.end());
            std::vector<object *> views = {(object *)v1, (object *)v2};
            std::sort(views.begin(), views.end());
            EXPECT_EQ(framed, views) << k.what;
        }
        groupview_free(v1);
        groupview_free(v2);
    }
}

// A pasted copy of a whole group is a new group of the copies; undoing the paste takes it away and redoing
// brings it back once, with both copies.
TEST(BoxGroups, APastedGroupComesBackOnceOnRedo)
{
    GroupsFixture f;
    ASSERT_EQ(f.create({0, 1}), 0);
    std::vector<atom> v = f.atoms({0, 1, 2});
    t_dictionary *d = nullptr;
    ASSERT_EQ(jpatchercontroller_copytodictionary(f.c, (long)v.size(), v.data(), &d), 0);
    ASSERT_NE(d, nullptr);
    const t_atom_long steps = f.undosteps();
    EXPECT_EQ(jpatchercontroller_pastefromdictionary(f.c, d, 0), 0);
    object_free(d);
    EXPECT_EQ(f.undosteps(), steps + 1);
    const auto pasted = id_groups(f.p);
    ASSERT_EQ(pasted.size(), 2u);
    f.undo();
    EXPECT_EQ(id_groups(f.p).size(), 1u);
    f.redo();
    EXPECT_EQ(id_groups(f.p), pasted);
    for (const auto &g : id_groups(f.p))
        EXPECT_EQ(g.size(), 2u);
}

} // namespace

namespace {

// Pasting the group form into a view selects the new boxes: when the fragment holds a group already, the
// other new boxes join that group (one group of all three) instead of a second group laid over it. Without a
// view the new boxes make one group of their own.
TEST(BoxGroups, TheGroupFormJoinsTheNewBoxesIntoTheGroupTheyBring)
{
    struct Case {
        bool view;
        std::vector<size_t> newgroups;   // member counts of the groups the paste adds, in list order
    };
    const Case cases[] = {{true, {3}}, {false, {2, 3}}};
    for (const Case &k : cases) {
        GroupsFixture f;
        groupview *v = k.view ? groupview_new(f.p) : nullptr;
        jpatchercontroller_setpatcherview(f.c, (object *)v);
        ASSERT_EQ(jboxgroup_newforpatcherview(nullptr, f.p, 2, f.atoms({0, 1}).data()), 0);
        std::vector<atom> sel = f.atoms({0, 1, 2});
        t_dictionary *d = nullptr;
        ASSERT_EQ(jpatchercontroller_copytodictionary(f.c, (long)sel.size(), sel.data(), &d), 0);
        t_dictionary *form = dictionary_new();
        dictionary_appenddictionary(form, csym_group, (object *)d);
        const auto before = id_groups(f.p);
        const t_atom_long steps = f.undosteps();
        EXPECT_EQ(jpatchercontroller_pastefromdictionary(f.c, form, NEWOBJ_SELECT), 0) << k.view;
        object_free(form);
        EXPECT_EQ(f.undosteps(), steps + 1) << k.view;
        const auto after = id_groups(f.p);
        ASSERT_EQ(after.size(), before.size() + k.newgroups.size()) << k.view;
        for (size_t i = 0; i < k.newgroups.size(); i++)
            EXPECT_EQ(after[before.size() + i].size(), k.newgroups[i]) << k.view << " group " << i;
        f.undo();
        EXPECT_EQ(id_groups(f.p), before) << k.view << " (undone)";
        f.redo();
        EXPECT_EQ(id_groups(f.p), after) << k.view << " (redone)";
        jpatchercontroller_setpatcherview(f.c, nullptr);
        if (v)
            groupview_free(v);
    }
}

} // namespace

} // namespace boxgroups_test
