// Random edits on a small patcher of boxes and cords: undoing every step gives back the saved patcher text
// exactly, and redoing every step gives the edited text exactly; the dirty state follows. Each run is seeded
// and prints its seed and edits when it fails; PLIX_UNDO_SEED=<n> runs only that seed, PLIX_UNDO_KINDS only
// the edits named, PLIX_UNDO_LENGTH runs of that many edits. Longer runs that once found a fault stay in
// k_regressions and run every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/containers/dictionary.h"
#include "../files/files_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/editing/modeview_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace undo_property_test {

namespace {


/* {"box": an object box "obt.io ins outs" at x, y}, for the caller to free. Boxes that edits make again come
   from their saved dictionaries: an object box keeps its inlets and outlets that way, a test box does not. */
t_dictionary *box_entry(double x, double y, long inlets, long outlets)
{
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 100.);
    atom_setfloat(r + 3, 22.);
    dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
    const std::string text = "obt.io " + std::to_string(inlets) + " " + std::to_string(outlets);
    dictionary_appendstring(d, gensym("text"), text.c_str());
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("box"), (object *)d);
    return outer;
}

/* The fixture: test boxes of several shapes (two fit their width, one is in presentation, one in the
   background layer), two object boxes with text, and cords between them. */
void make_fixture(t_jpatcher *p)
{
    t_dictionary *fit = dictionary_new();
    dictionary_appendlong(fit, gensym("test_boxflags"), JBOX_FIXWIDTH);
    std::vector<t_jbox *> b;
    b.push_back(&testbox_new(p, 10, 10, 1, 2)->tb_box);
    b.push_back(&testbox_new(p, 120, 40, 2, 1)->tb_box);
    b.push_back(&testbox_new(p, 40, 120, 2, 2, fit)->tb_box);
    b.push_back(&testbox_new(p, 200, 160, 1, 1, fit)->tb_box);
    b.push_back(&testbox_new(p, 300, 20, 3, 1)->tb_box);
    b.push_back(objbox_new(p, "obt.io 2 2", 60, 220));
    b.push_back(objbox_new(p, "obt.io 1 1", 250, 260));
    object_free(fit);
    for (t_jbox *x : b)
        ASSERT_NE(x, nullptr);
    jbox_setpresentation(b[1], 1);
    jbox_setrect(b[1], PRES(), 15, 25, 50, 30);
    jbox_setpresentation(b[5], 1);
    jbox_setbackground(b[4], 1);
    ASSERT_NE(test_connect(p, b[0], 0, b[1], 0), nullptr);
    ASSERT_NE(test_connect(p, b[0], 1, b[2], 1), nullptr);
    ASSERT_NE(test_connect(p, b[1], 0, b[3], 0), nullptr);
    ASSERT_NE(test_connect(p, b[2], 0, b[5], 0), nullptr);
    ASSERT_NE(test_connect(p, b[5], 1, b[6], 0), nullptr);
    ASSERT_NE(test_connect(p, b[3], 0, b[4], 2), nullptr);
}

struct Run {
    t_jpatcher *p;
    t_jpatchercontroller *c;
    ModeView *view;   // the view the controller acts for: undo and redo select in it
    std::mt19937 rng;
    std::vector<std::string> log;   // the edits made, for the failure message

    long pick(long n) { return (long)std::uniform_int_distribution<long>(0, n - 1)(rng); }
    double coord(double lo, double hi) { return lo + 0.5 * (double)pick((long)((hi - lo) * 2)); }

    std::vector<t_jbox *> boxes()
    {
        std::vector<t_jbox *> v;
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
            v.push_back(static_cast<t_jbox *>(e->thing));
        return v;
    }
    std::vector<t_jbox *> textboxes()
    {
        std::vector<t_jbox *> v;
        for (t_jbox *b : boxes())
            if (object_classname_compare(b, gensym("newobj")))
                v.push_back(b);
        return v;
    }
    /* Some boxes (at least min; object boxes only with texts), each named as a box or by its id. */
    std::vector<atom> some(long min, long max, std::string &what, bool texts = false)
    {
        std::vector<t_jbox *> all = texts ? textboxes() : boxes();
        std::shuffle(all.begin(), all.end(), rng);
        long n = min + pick(max - min + 1);
        if (n > (long)all.size())
            n = (long)all.size();
        std::vector<atom> v((size_t)n);
        for (long i = 0; i < n; i++) {
            t_jbox *b = all[(size_t)i];
            what += std::string(" ") + jbox_get_id(b)->s_name;
            if (pick(2))
                atom_setobj(&v[(size_t)i], b);
            else
                atom_setsym(&v[(size_t)i], jbox_get_id(b));
        }
        return v;
    }
    symbol *rectname() { return pick(4) ? PR() : PRES(); }
    t_rect somerect() { return {coord(0, 400), coord(0, 300), coord(10, 150), coord(10, 80)}; }
};

using Edit = std::function<void(Run &, std::string &)>;

/* Each edit names itself and its arguments in what. */
std::vector<std::pair<const char *, Edit>> edits()
{
    return {
        {"setboxrect",
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(1, 1, what);
             t_rect rect = r.somerect();
             symbol *n = r.rectname();
             what += std::string(" ") + n->s_name;
             jpatchercontroller_setboxrect(r.c, 1, b.data(), n, &rect);
         }},
        {"setboxrect_scaled",   // the font scales with the rectangle
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(1, 1, what);
             t_rect rect = r.somerect();
             symbol *n = r.rectname();
             what += std::string(" ") + n->s_name;
             jpatchercontroller_setboxrect(r.c, 3, b.data(), n, &rect);
         }},
        {"move",   // the way the view records a drag of several boxes
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(1, 3, what);
             symbol *n = r.rectname();
             double dx = r.coord(-50, 50), dy = r.coord(-50, 50);
             what += std::string(" ") + n->s_name + " " + std::to_string(dx) + " " + std::to_string(dy);
             jpatchercontroller_begintransaction(r.c, "move");
             // The rectangles from before, named by the view's mode or by the rectangle name.
             r.view->presentation = n == PRES();
             std::vector<atom> saved(1);
             if (r.pick(2))
                 atom_setobj(&saved[0], r.view);
             else
                 atom_setsym(&saved[0], n);
             saved.insert(saved.end(), b.begin(), b.end());
             jpatchercontroller_saveboxrect(r.c, (long)saved.size(), saved.data());
             jpatchercontroller_moveboxes(r.c, (long)b.size(), b.data(), n, dx, dy);
             jpatchercontroller_dosaveboxrects(r.c, r.c->c_opencommand->c_do, n, (long)b.size(), b.data());
             jpatchercontroller_endtransaction(r.c);
         }},
        {"drag",   // a mouse move or resize the view finishes
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(1, 1, what);
             t_jbox *box = jpatcher_boxfromatom(r.p, b.data());
             t_rect before = {0, 0, 0, 0}, to = r.somerect();
             jbox_getrect(box, PR(), &before);
             jpatchercontroller_begintransaction(r.c, "drag");
             jbox_setrect(box, PR(), to.x, to.y, to.width, to.height);
             jpatchercontroller_finishmoveorsizebox(r.c, box, PR(), &before, 0);
             jpatchercontroller_endtransaction(r.c);
         }},
        {"fixwidth",
         [](Run &r, std::string &what) {
             std::vector<atom> av(1);
             if (r.pick(2)) {
                 r.view->presentation = r.pick(2);
                 atom_setobj(&av[0], r.view);
                 what += r.view->presentation ? " (presentation view)" : " (patching view)";
             } else {
                 atom_setsym(&av[0], r.rectname());
             }
             std::vector<atom> b = r.some(1, 3, what);
             av.insert(av.end(), b.begin(), b.end());
             jpatchercontroller_fixwidth_imp(r.c, gensym("fixwidth"), (long)av.size(), av.data());
         }},
        {"alignboxes",
         [](Run &r, std::string &what) {
             std::vector<atom> av(1);
             atom_setsym(&av[0], r.rectname());
             std::vector<atom> b = r.some(2, 4, what);
             av.insert(av.end(), b.begin(), b.end());
             jpatchercontroller_alignboxes_imp(r.c, gensym("alignboxes"), (long)av.size(), av.data());
         }},
        {"alignboxes_specific",
         [](Run &r, std::string &what) {
             const char *how[] = {"align_left", "align_center", "align_right", "align_top", "align_middle",
                                  "align_bottom"};
             std::vector<atom> av(2);
             atom_setsym(&av[0], r.rectname());
             atom_setsym(&av[1], gensym(how[r.pick(6)]));
             what += std::string(" ") + atom_getsym(&av[1])->s_name;
             std::vector<atom> b = r.some(2, 4, what);
             av.insert(av.end(), b.begin(), b.end());
             jpatchercontroller_alignboxes_specific_imp(r.c, gensym("alignboxes_specific"), (long)av.size(),
                                                        av.data());
         }},
        {"distribute",
         [](Run &r, std::string &what) {
             symbol *dir = gensym(r.pick(2) ? "distribute_horizontally" : "distribute_vertically");
             what += std::string(" ") + dir->s_name;
             std::vector<atom> b = r.some(3, 5, what);
             jpatchercontroller_distribute(r.c, r.rectname(), dir, (long)b.size(), b.data());
         }},
        {"lineupconnections",
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(2, 7, what);
             jpatchercontroller_alignconnections_imp(r.c, (long)b.size(), b.data());
         }},
        {"restack",
         [](Run &r, std::string &what) {
             t_plixerr (*fn[])(t_jpatchercontroller *, symbol *, long, atom *) = {
                 jpatchercontroller_bringtofront_imp, jpatchercontroller_sendtoback_imp,
                 jpatchercontroller_bringforward_imp, jpatchercontroller_sendbackward_imp,
                 jpatchercontroller_includebg_imp,    jpatchercontroller_excludebg_imp};
             const char *names[] = {"front", "back", "forward", "backward", "includebg", "excludebg"};
             long k = r.pick(6);
             what += std::string(" ") + names[k];
             std::vector<atom> b = r.some(1, 3, what);
             fn[k](r.c, gensym("x"), (long)b.size(), b.data());
         }},
        {"new",
         [](Run &r, std::string &what) {
             if (r.boxes().size() >= 12)
                 return;
             t_dictionary *entry = box_entry(r.coord(0, 400), r.coord(0, 300), 1 + r.pick(3), 1 + r.pick(3));
             const long flags[] = {0, NEWOBJ_FRONT, NEWOBJ_SELECT};
             atom a;
             atom_setobj(&a, entry);
             jpatchercontroller_newobjects(r.c, flags[r.pick(3)], 1, &a);
             object_free(entry);
             auto *made = (t_jbox *)r.p->p_lastnewobject;
             what += std::string(" -> ") + (made ? jbox_get_id(made)->s_name : "none");
         }},
        {"remove",
         [](Run &r, std::string &what) {
             if (r.textboxes().size() <= 2)
                 return;
             std::vector<atom> b = r.some(1, 2, what, true);
             jpatchercontroller_removeobjects(r.c, (long)b.size(), b.data());
         }},
        {"replace",
         [](Run &r, std::string &what) {
             std::vector<atom> b = r.some(1, 1, what, true);
             if (b.empty())
                 return;
             t_dictionary *frag = dictionary_new();
             atom e;
             atom_setobj(&e, box_entry(r.coord(0, 400), r.coord(0, 300), 1 + r.pick(3), 1 + r.pick(3)));
             dictionary_appendatoms(frag, gensym("boxes"), 1, &e);
             jpatchercontroller_begintransaction(r.c, "swap");
             jpatchercontroller_replaceboxes(r.c, frag, 1, b.data(), 0);
             jpatchercontroller_endtransaction(r.c);
             object_free(frag);
         }},
        {"setattr",
         [](Run &r, std::string &what) {
             const char *names[] = {"fontsize", "hidden", "ignoreclick", "color"};
             long k = r.pick(4);
             what += std::string(" ") + names[k];
             std::vector<atom> v;
             if (k == 0) {
                 v.resize(1);
                 atom_setfloat(&v[0], 8 + r.pick(12));
             } else if (k == 3) {
                 v.resize(4);
                 for (atom &x : v)
                     atom_setfloat(&x, (double)r.pick(5) / 4);
             } else {
                 v.resize(1);
                 atom_setlong(&v[0], r.pick(2));
             }
             std::vector<atom> b = r.some(1, 3, what);
             jpatchercontroller_setattr(r.c, (long)b.size(), b.data(), gensym(names[k]), -1, (long)v.size(), v.data());
         }},
        {"flag",
         [](Run &r, std::string &what) {
             t_plixerr (*fn[])(t_jpatchercontroller *, symbol *, long, atom *) = {
                 jpatchercontroller_hideobjects_imp, jpatchercontroller_showobjects_imp,
                 jpatchercontroller_ignoreclick_imp, jpatchercontroller_respondtoclick_imp};
             const char *names[] = {"hide", "show", "ignoreclick", "respondtoclick"};
             long k = r.pick(4);
             what += std::string(" ") + names[k];
             std::vector<atom> b = r.some(1, 3, what);
             fn[k](r.c, gensym(names[k]), (long)b.size(), b.data());
         }},
        {"presentation",
         [](Run &r, std::string &what) {
             t_plixerr (*fn[])(t_jpatchercontroller *, symbol *, long, atom *) = {
                 jpatchercontroller_addtopresentation_imp, jpatchercontroller_removefrompresentation_imp};
             const char *names[] = {"addtopresentation", "removefrompresentation"};
             long k = r.pick(2);
             what += std::string(" ") + names[k];
             std::vector<atom> b = r.some(1, 3, what);
             fn[k](r.c, gensym(names[k]), (long)b.size(), b.data());
         }},
        {"type",
         [](Run &r, std::string &what) {
             std::vector<t_jbox *> texts = r.textboxes();
             if (texts.empty())
                 return;
             t_jbox *b = texts[(size_t)r.pick((long)texts.size())];
             const char *choices[] = {"obt.io 2 2", "obt.io 1 1", "obt.io 3 2", "obt.io 2 2 extra"};
             const char *text = choices[r.pick(4)];
             what += std::string(" ") + jbox_get_id(b)->s_name + " \"" + text + "\"";
             atom a;
             atom_setobj(&a, b);
             jpatchercontroller_beginentertext(r.c, &a);
             jpatchercontroller_entertext(r.c, &a, 0, text);
         }},
        {"connect",
         [](Run &r, std::string &what) {
             std::vector<t_jbox *> all = r.boxes();
             t_jbox *src = all[(size_t)r.pick((long)all.size())], *dst = all[(size_t)r.pick((long)all.size())];
             long outs = (long)object_attr_getlong(src, gensym("numoutlets"));
             long ins = (long)object_attr_getlong(dst, gensym("numinlets"));
             if (src == dst || outs < 1 || ins < 1)
                 return;
             long o = r.pick(outs), i = r.pick(ins);
             what += std::string(" ") + jbox_get_id(src)->s_name + ":" + std::to_string(o) + " -> " +
                     jbox_get_id(dst)->s_name + ":" + std::to_string(i);
             jpatchercontroller_connectobjects(r.c, src, o, dst, i, nullptr);
         }},
        {"removeline",
         [](Run &r, std::string &what) {
             long n = (long)linklist_getsize(r.p->p_lines);
             if (n < 1)
                 return;
             auto *l = (t_jpatchline *)linklist_getindex(r.p->p_lines, r.pick(n));
             what += std::string(" ") + jbox_get_id(l->l_box1)->s_name + ":" + std::to_string(l->l_outletnum) +
                     " -> " + jbox_get_id(l->l_box2)->s_name + ":" + std::to_string(l->l_inletnum);
             atom a;
             atom_setobj(&a, l);
             jpatchercontroller_removelines(r.c, 1, &a);
         }},
    };
}

/* A run of n edits from seed: the failures it finds, with the seed and the edits. */
void run_seed(unsigned seed, int n)
{
    testclock clock;
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    make_fixture(p);
    if (::testing::Test::HasFatalFailure()) {
        object_free(p);
        return;
    }
    Run r{p, reinterpret_cast<t_jpatchercontroller *>(p->p_controller), modeview_new(), std::mt19937(seed), {}};
    jpatchercontroller_setpatcherview(r.c, &r.view->ob);
    // PLIX_UNDO_KINDS=<name,name,...> keeps only those edits: the way to narrow down a failure. Without it
    // the edits listed in known_faults (none now) are left out while they do not undo exactly; naming them
    // runs them.
    auto table = edits();
    const std::string known_faults = ",";
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const auto &e) {
                                   return !std::getenv("PLIX_UNDO_KINDS") &&
                                          known_faults.find(std::string(",") + e.first + ",") != std::string::npos;
                               }),
                table.end());
    if (const char *k = std::getenv("PLIX_UNDO_KINDS")) {
        const std::string kinds = std::string(",") + k + ",";
        table.erase(std::remove_if(table.begin(), table.end(),
                                   [&](const auto &e) {
                                       return kinds.find(std::string(",") + e.first + ",") == std::string::npos;
                                   }),
                    table.end());
        ASSERT_FALSE(table.empty()) << "no edit of that name";
    }
    const std::string original = files_savetext(p);
    ASSERT_EQ(jpatcher_getdirty(p), 0);
    for (int i = 0; i < n; i++) {
        // Mostly apart, sometimes within the window in which same-named steps merge.
        clock.advance(r.pick(3) ? 1000 : 50);
        // Now and then a few steps are undone, and some of them redone, before editing goes on: the steps
        // undone and not redone are dropped by the next edit.
        if (r.pick(12) == 0) {
            long k = 1 + r.pick(3), back = 0, again = 0;
            for (long j = 0; j < k && jpatchercontroller_canundo(r.c); j++, back++)
                jpatchercontroller_undo(r.c);
            for (long j = r.pick(k + 1); j > 0 && jpatchercontroller_canredo(r.c); j--, again++)
                jpatchercontroller_redo(r.c);
            r.log.push_back("undo " + std::to_string(back) + ", redo " + std::to_string(again));
            continue;
        }
        const auto &e = table[(size_t)r.pick((long)table.size())];
        std::string what = e.first;
        const long shape = r.pick(10);
        if (shape == 0) {
            // Inside an outer transaction: one step for both edits.
            jpatchercontroller_begintransaction(r.c, "outer");
            e.second(r, what);
            const auto &e2 = table[(size_t)r.pick((long)table.size())];
            what += std::string(" + ") + e2.first;
            e2.second(r, what);
            jpatchercontroller_endtransaction(r.c);
            what = "outer(" + what + ")";
        } else if (shape == 1) {
            // Cancelled with revert: nothing of it stays.
            const std::string before = files_savetext(p);
            jpatchercontroller_begintransaction(r.c, "cancelled");
            e.second(r, what);
            jpatchercontroller_canceltransaction(r.c, 1);
            what = "cancelled(" + what + ")";
            r.log.push_back(what);
            EXPECT_EQ(files_savetext(p), before) << "seed " << seed << ": a cancelled edit left changes: " << what
                                                 << ", after:" << [&] {
                                                        std::string t;
                                                        for (const std::string &x : r.log)
                                                            t += "\n  " + x;
                                                        return t;
                                                    }();
            continue;
        } else {
            e.second(r, what);
        }
        r.log.push_back(what);
    }
    std::ostringstream trail;
    trail << "seed " << seed << ", edits:";
    for (const std::string &s : r.log)
        trail << "\n  " << s;
    SCOPED_TRACE(trail.str());
    const std::string edited = files_savetext(p);
    const t_atom_long steps = linklist_getsize(r.c->c_undomanager->m_undostack);
    EXPECT_EQ(jpatcher_getdirty(p) != 0, steps > 0);
    long undone = 0;
    while (jpatchercontroller_canundo(r.c) && undone <= steps) {
        jpatchercontroller_undo(r.c);
        undone++;
    }
    EXPECT_EQ(undone, steps);
    EXPECT_EQ(files_savetext(p), original);
    EXPECT_EQ(jpatcher_getdirty(p), 0);
    long redone = 0;
    // Steps undone at the end of the run are still on the redo stack, beyond the edited state.
    while (jpatchercontroller_canredo(r.c) && redone < steps) {
        jpatchercontroller_redo(r.c);
        redone++;
    }
    EXPECT_EQ(redone, steps);
    EXPECT_EQ(files_savetext(p), edited);
    object_free(p);
    object_free(r.view);
}

} // namespace

TEST(UndoProperty, UndoingEverythingGivesBackTheOriginalAndRedoingItTheEdited)
{
    // PLIX_UNDO_LENGTH=<n> makes runs of n edits: short runs give short failing sequences.
    const char *len = std::getenv("PLIX_UNDO_LENGTH");
    const int n = len ? std::atoi(len) : 40;
    if (const char *s = std::getenv("PLIX_UNDO_SEED")) {
        run_seed((unsigned)std::strtoul(s, nullptr, 10), n);
        return;
    }
    for (unsigned seed = 1; seed <= 150 && !::testing::Test::HasFailure(); seed++)
        run_seed(seed, n);
}

namespace {

/* Longer runs that once found a fault the default runs miss, each a distinct one: they must keep passing. */
struct Regression {
    unsigned seed;
    int length;
};

const Regression k_regressions[] = {
    {629, 200},   // a background box that stood last of all, brought to the front in a cancelled step
    {221, 150},   // a font size held as the box's own at its style's value, lost by a cancelled retype
    {538, 178},   // the same through a cancelled replace
    {343, 150},   // the order of fanned-out cords after a cancelled move of boxes at one x
    {894, 150},   // the same after cancelled moves, drags and alignments
};

struct UndoPropertyRegression : ::testing::TestWithParam<Regression> {};

} // namespace

TEST_P(UndoPropertyRegression, RunsAgainWithoutFault) { run_seed(GetParam().seed, GetParam().length); }

INSTANTIATE_TEST_SUITE_P(Found, UndoPropertyRegression, ::testing::ValuesIn(k_regressions),
                         [](const ::testing::TestParamInfo<Regression> &info) {
                             return "seed" + std::to_string(info.param.seed) + "_length" +
                                    std::to_string(info.param.length);
                         });

} // namespace undo_property_test
