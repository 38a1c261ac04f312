// The loaders' whole road with real patchers: a file read by name and folder becomes a patcher whose
// subpatchers live in their boxes, whose boxes keep the file's ids, whose cords join the boxes they name and
// whose boxes see the arguments the load was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "files_helper.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"

namespace load_test {

namespace {

t_jbox *box_with_id(t_jpatcher *p, const char *id)
{
    return jpatcher_getboxfromid(p, gensym(id));
}

struct Ends {
    std::string from;
    long outlet;
    std::string to;
    long inlet;
    bool operator==(const Ends &o) const { return from == o.from && outlet == o.outlet && to == o.to && inlet == o.inlet; }
};

std::vector<Ends> cords(t_jpatcher *p)
{
    std::vector<Ends> v;
    for (long i = 0; p->p_lines && i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        EXPECT_EQ(l->l_patcher, p);
        v.push_back({id_of(l->l_box1), (long)l->l_outletnum, id_of(l->l_box2), (long)l->l_inletnum});
    }
    return v;
}

TEST(PatcherLoad, SubpatchersLiveInTheirBoxesWithTheFilesIdsAndCords)
{
    t_jpatcher *top = files_loadfixture("subpatchers.plixpat");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(object_classname(top), gensym("jpatcher"));
    EXPECT_EQ(jpatcher_getparentpatcher(top), nullptr);
    EXPECT_EQ(files_ids(top), (std::vector<std::string>{"obj-3", "obj-4", "obj-5"}));
    // Cords made from the file in its order: the newest stands first in the cord list.
    EXPECT_EQ(cords(top), (std::vector<Ends>{{"obj-3", 1, "obj-4", 1}, {"obj-4", 0, "obj-3", 0}}));

    t_jbox *outerbox = box_with_id(top, "obj-5");
    t_jpatcher *outer = files_subpatcher(outerbox);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->p_box, outerbox);
    EXPECT_EQ(jpatcher_getparentpatcher(outer), top);
    EXPECT_EQ(files_ids(outer), (std::vector<std::string>{"obj-2", "obj-1"})) << "ids are per patcher";
    EXPECT_EQ(cords(outer), (std::vector<Ends>{{"obj-2", 0, "obj-2", 1}}));
    EXPECT_EQ(outer->p_defrect.x, 100);

    t_jpatcher *inner = files_subpatcher(box_with_id(outer, "obj-1"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(jpatcher_getparentpatcher(inner), outer);
    EXPECT_EQ(inner->p_title, gensym("innermost"));
    EXPECT_EQ(files_ids(inner), (std::vector<std::string>{"obj-9"}));
    EXPECT_EQ(jpatcher_get_hubholder(inner), top);
    object_free(top);
}

TEST(PatcherLoad, TheLoadsArgumentsReachTheBoxesDownTheSubpatchers)
{
    // As the abstraction loaders hand them on: the instance number first, then the arguments.
    atom given[2];
    atom_setlong(given, 7);
    atom_setsym(given + 1, gensym("word"));
    short ac = 0;
    atom args[ARGPAD_COUNT];
    argpad(2, given, &ac, args);
    t_jpatcher *top = files_loadfixture("args.plixpat", ac, args);
    ASSERT_NE(top, nullptr);
    t_jbox *thing = box_with_id(top, "obj-1");
    ASSERT_NE(thing, nullptr);
    ASSERT_NE(thing->b_binbuf, nullptr);
    ASSERT_EQ(thing->b_binbuf->a_argc, 3);
    EXPECT_EQ(atom_getlong(thing->b_binbuf->a_argv + 1), 7);
    EXPECT_EQ(atom_getsym(thing->b_binbuf->a_argv + 2), gensym("word"));
    t_jpatcher *inner = files_subpatcher(box_with_id(top, "obj-2"));
    ASSERT_NE(inner, nullptr);
    t_jbox *deep = box_with_id(inner, "obj-1");
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->b_binbuf->a_argc, 2);
    EXPECT_EQ(atom_getlong(deep->b_binbuf->a_argv + 1), 7) << "a subpatcher shares its patcher's arguments";
    object_free(top);
}

// A load that frees the file's entries as it makes the boxes and cords (a file loaded alone), one that keeps
// them for later loads (a bulk load, whose second load reads the kept dictionary) and the load of the saved
// file (a revert) all make the patcher that saves the same text.
TEST(PatcherLoad, FreeingTheFilesEntriesWhileLoadingChangesNothingSavedOrKeptForLaterLoads)
{
    for (const char *name : {"subpatchers.plixpat", "everykey.plixpat", "args.plixpat", "empty.plixpat"}) {
        SCOPED_TRACE(name);
        t_jpatcher *alone = files_loadfixture(name);
        ASSERT_NE(alone, nullptr);
        const std::string saved = files_savetext(alone);
        object_free(alone);
        EXPECT_NE(saved.find("\"boxes\""), std::string::npos) << saved;

        jpatcher_bulk_load_begin();
        t_jpatcher *first = files_loadfixture(name);
        t_jpatcher *again = files_loadfixture(name);
        jpatcher_bulk_load_end();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(files_savetext(first), saved);
        EXPECT_EQ(files_savetext(again), saved) << "the kept dictionary is whole for the second load";
        object_free(first);
        object_free(again);

        Folder dir;
        std::ofstream(dir.full("reverted.plixpat"), std::ios::binary) << saved;
        auto *back = (t_jpatcher *)jpatcher_load("reverted.plixpat", dir.path(), 0, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(files_savetext(back), saved);
        object_free(back);
    }
}

// Cord entries of every form: the plainest ({"patchline": {"destination": [id, n], "source": [id, n]}}, either
// key first) are held as their values while a load that frees its entries makes the boxes. Held or read in
// place, the same cords join the same boxes in the same order and the patcher saves the same text.
TEST(PatcherLoad, EveryFormOfCordEntryMakesTheSameCordsWhetherTheLoadFreesItsEntriesOrKeepsThem)
{
    std::string text = "{\"patcher\": {\"fileversion\": 1, \"rect\": [0, 0, 400, 300], \"boxes\": [";
    for (int i = 1; i <= 3; i++)
        text += std::string(i > 1 ? ", " : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i) +
                "\", \"plixclass\": \"newobj\", \"numinlets\": 2, \"numoutlets\": 1, \"outlettype\": [\"int\"], "
                "\"patching_rect\": [" +
                std::to_string(10 + 80 * i) + ", 10, 50, 22], \"text\": \"+ 1\"}}";
    text += "], \"lines\": ["
            "{\"patchline\": {\"destination\": [\"obj-2\", 0], \"source\": [\"obj-1\", 0]}}, "
            "{\"patchline\": {\"source\": [\"obj-2\", 0], \"destination\": [\"obj-3\", 1]}}, "
            "{\"patchline\": {\"destination\": [\"obj-3\", 0], \"hidden\": 1, \"source\": [\"obj-1\", 0]}}, "
            "{\"patchline\": {\"destination\": [\"obj-9\", 0], \"source\": [\"obj-1\", 0]}}, "
            "{\"patchline\": {\"destination\": [\"obj-1\", 1], \"source\": [\"obj-3\", 0]}, \"note\": 1}, "
            "{\"patchline\": {\"destination\": [\"obj-2\", 1, 5], \"source\": [\"obj-3\", 0]}}, "
            "{\"patchline\": {\"destination\": [\"obj-3\"], \"source\": [\"obj-2\", 0]}}, "
            "{\"patchline\": {\"destination\": [\"obj-2\", 1], \"source\": [\"obj-2\", 0]}}, "
            // An inlet number past 32 bits (one more than 2^32) names no inlet, held or not.
            "{\"patchline\": {\"destination\": [\"obj-3\", 4294967297], \"source\": [\"obj-1\", 0]}}"
            "]}}";
    Folder dir;
    std::ofstream(dir.full("cords.plixpat"), std::ios::binary) << text;

    auto *freed = (t_jpatcher *)jpatcher_load("cords.plixpat", dir.path(), 0, nullptr);
    ASSERT_NE(freed, nullptr);
    jpatcher_bulk_load_begin();
    auto *kept = (t_jpatcher *)jpatcher_load("cords.plixpat", dir.path(), 0, nullptr);
    jpatcher_bulk_load_end();
    ASSERT_NE(kept, nullptr);

    const std::vector<Ends> made = cords(freed);
    EXPECT_EQ(made, cords(kept));
    const std::vector<Ends> plain = {{"obj-1", 0, "obj-2", 0},
                                     {"obj-2", 0, "obj-3", 1},
                                     {"obj-1", 0, "obj-3", 0},
                                     {"obj-3", 0, "obj-1", 1},
                                     {"obj-2", 0, "obj-2", 1}};
    // The newest cord stands first in the patcher's list.
    size_t at = 0;
    for (auto e = made.rbegin(); e != made.rend(); ++e)
        if (at < plain.size() && *e == plain[at])
            at++;
    std::string seen;
    for (const Ends &e : made)
        seen += e.from + ":" + std::to_string(e.outlet) + ">" + e.to + ":" + std::to_string(e.inlet) + " ";
    EXPECT_EQ(at, plain.size()) << "every cord of a well-formed entry is made, in the file's order: " << seen;
    for (const Ends &e : made)
        EXPECT_NE(e.to, "obj-9") << "no cord to a box that is not there";
    t_jpatchline *hidden = nullptr;
    for (long i = 0; i < linklist_getsize(freed->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(freed->p_lines, i);
        if (id_of(l->l_box1) == "obj-1" && id_of(l->l_box2) == "obj-3")
            hidden = l;
    }
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->l_hidden) << "an entry with more keys is read whole";
    EXPECT_EQ(files_savetext(freed), files_savetext(kept));
    object_free(freed);
    object_free(kept);
}

// An abstraction's file is parsed once per outer load and kept for its later instances: each instance has the
// whole of it, though the outer file's own entries are freed while its boxes are made.
TEST(PatcherLoad, EachInstanceOfAnAbstractionHasItsWholeFile)
{
    Folder dir;
    path_build(path_searchlist(), dir.path(), 0);
    const long complete = locatefile_getcompletesearch();
    locatefile_setcompletesearch(1);
    std::ofstream(dir.full("twiceabs.plixpat"), std::ios::binary)
        << "{\"patcher\":{\"fileversion\":1,\"boxes\":["
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"t 0\",\"patching_rect\":[10,10,40,22]}},"
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-2\",\"text\":\"+ 1\",\"patching_rect\":[10,60,40,22]}}],"
           "\"lines\":[{\"patchline\":{\"source\":[\"obj-1\",0],\"destination\":[\"obj-2\",0]}}]}}";
    std::ofstream(dir.full("twicemain.plixpat"), std::ios::binary)
        << "{\"patcher\":{\"fileversion\":1,\"boxes\":["
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"twiceabs\",\"patching_rect\":[10,10,80,22]}},"
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-2\",\"text\":\"twiceabs\",\"patching_rect\":[10,60,80,22]}}],"
           "\"lines\":[]}}";
    auto *p = (t_jpatcher *)jpatcher_load("twicemain.plixpat", dir.path(), 0, nullptr);
    locatefile_setcompletesearch(complete);
    path_removepath(dir.path());
    ASSERT_NE(p, nullptr);
    const std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 2u);
    for (t_jbox *b : boxes) {
        t_jpatcher *inner = files_subpatcher(b);
        ASSERT_NE(inner, nullptr) << id_of(b);
        EXPECT_EQ(files_ids(inner), (std::vector<std::string>{"obj-2", "obj-1"})) << id_of(b);   // back-most first
        EXPECT_EQ(cords(inner), (std::vector<Ends>{{"obj-1", 0, "obj-2", 0}})) << id_of(b);
    }
    object_free(p);
}

TEST(PatcherLoad, TextThatHoldsNoPatcherMakesNone)
{
    const char *cases[] = {"[1,2,3]", "{\"nopatcher\":{}}", "{\"patcher\":", "{\"patcher\":7}"};
    for (const char *text : cases) {
        post_capture_begin();
        t_jpatcher *p = files_loadtext(text);
        post_capture_end();
        EXPECT_EQ(p, nullptr) << text;
        if (p)
            object_free(p);
    }
}

} // namespace

namespace {

/* A file of the old text form loads as the patcher its first "#N vpatcher" line makes and its last "#P pop"
** ends: its boxes, a subpatcher in the box that took it with the ports of its inlet and outlet boxes and their
** cord, and a "#N" object taken by its box. What a "#N" line made and no box took is freed with the reading. */
TEST(PatcherLoad, AnOldTextFileLoadsWithItsSubpatchersAndFreesWhatNoBoxTook)
{
    files_register_offerprobe();
    g_files_offersmade = g_files_offersfreed = 0;
    t_jpatcher *top = files_fileloadfixture("oldform.txt");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(object_classname(top), gensym("jpatcher"));
    EXPECT_EQ(jpatcher_getparentpatcher(top), nullptr);
    EXPECT_EQ(g_files_offersmade, 3);
    EXPECT_EQ(g_files_offersfreed, 1) << "only the object no box took";
    std::vector<std::string> classes;
    t_jpatcher *inner = nullptr;
    t_jbox *innerbox = nullptr;
    for (t_jbox *b : files_boxes(top)) {
        classes.push_back(object_classname(jbox_getobject(b))->s_name);
        if (t_jpatcher *sub = files_subpatcher(b)) {
            inner = sub;
            innerbox = b;
        }
    }
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string>{"jpatcher", "offerprobe58", "offerprobe58"}));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->p_box, innerbox);
    EXPECT_EQ(jpatcher_getparentpatcher(inner), top);
    EXPECT_EQ(jbox_numinlets(innerbox), 1);
    EXPECT_EQ(jbox_numoutlets(innerbox), 1);
    EXPECT_EQ(files_boxes(inner).size(), 2u);
    EXPECT_EQ(cords(inner).size(), 1u);
    object_free(top);
    EXPECT_EQ(g_files_offersfreed, 3) << "the boxes free what they took";
}

/* A patcher the text closed and no box took is freed with the reading, with the boxes it holds; an object made
** while it was being built is not taken by a box of the patcher outside it (it would name a freed patcher): it is
** refused, said, and freed too. */
TEST(PatcherLoad, AnOldTextPatcherNoBoxTookIsFreedWithWhatWasMadeForIt)
{
    files_register_offerprobe();
    g_files_offersmade = g_files_offersfreed = 0;
    PostCapture cap;
    t_jpatcher *top = files_fileloadfixture("oldform_popped.txt");
    const std::string said = cap.text();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(g_files_offersmade, 2);
    EXPECT_EQ(g_files_offersfreed, 2) << "the one in the patcher no box took, and the one made for it";
    EXPECT_NE(said.find("offerprobe58: made for another patcher: not taken by this box"), std::string::npos) << said;
    const std::vector<t_jbox *> boxes = files_boxes(top);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(object_classname(jbox_getobject(boxes[0])), gensym("offerprobe58"));
    object_free(top);
    EXPECT_EQ(g_files_offersfreed, 2);
}

} // namespace

} // namespace load_test
