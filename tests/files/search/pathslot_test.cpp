// Path slots: without an owner the user slots of the search-path preferences, kept in step with the search
// list (setting a path adds the folder and drops the old one, changing the flags walks the folder again with
// or without its sub-folders), read-only system slots, refused paths that change nothing, and an owner's
// messages with its defaults when it answers nothing.
#include "files/files_helper.h"
#include "files/search/pathslot.h"
#include "files/search/search_fixture.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Each test starts from the same tree: A with one sub-folder, B with none, and a plain file. That
// makes the recursive flag visible, since A yields two entries in the search list with it and one
// without.
class PathSlot : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        t.mkdir("A");
        t.mkdir("A/sub");
        t.mkdir("B");
        t.write("file.txt", "text");
    }
    // Turns a native path into the form a user slot is expected to report, so both sides of a
    // comparison are written alike. The result is copied into a string before the local buffer
    // goes away; "!" stands for a failed conversion.
    std::string conformed(const std::string &native)
    {
        char conf[MAX_PATH_CHARS];
        return path_nameconform(native.c_str(), conf, PATH_STYLE_PLIX, PATH_TYPE_IGNORE) == 0 ? conf : "!";
    }
    // Reads a slot without an owner. The symbol starts as null, so a call that reports success but
    // fills in nothing also gives "!".
    std::string path_of(long slot)
    {
        symbol *s = nullptr;
        return pathslot_getpath(nullptr, slot, &s) == 0 && s ? s->s_name : "!";
    }
    // Folders are named relative to the temporary folder, which is why the tests can expect short
    // names such as "A/sub".
    Names searched() { return list_names(path_searchlist(), t.dir()); }
    TempFolder t;
};

TEST_F(PathSlot, SettingPathsAndFlagsKeepsTheSearchListInStep)
{
    const long slot = PATHSLOT_FIRSTUSERSLOT;
    ASSERT_EQ(pathslot_addslot(nullptr, slot, nullptr, PATHSLOT_RECURSIVE, nullptr, 0), 0);
    symbol *name = nullptr;
    ASSERT_EQ(pathslot_getname(nullptr, slot, &name), 0);
    EXPECT_STREQ(name->s_name, "userpath_5");
    EXPECT_EQ(path_of(slot), "<none>");
    // The size equals the slot's number, 5, although this test added a single slot, so it is not a
    // count of the slots added.
    EXPECT_EQ(pathslot_getprefsize(nullptr), slot);
    EXPECT_TRUE(searched().empty());

    ASSERT_EQ(pathslot_setpath(nullptr, slot, gensym(t.full("A").c_str())), 0);
    EXPECT_EQ(path_of(slot), conformed(t.full("A")));
    EXPECT_EQ(searched(), (Names{"A", "A/sub"}));
    // The name and flags stay with the slot.
    ASSERT_EQ(pathslot_getname(nullptr, slot, &name), 0);
    EXPECT_STREQ(name->s_name, "userpath_5");

    // Sub-folders off: the folder alone; on again: with them.
    ASSERT_EQ(pathslot_setflags(nullptr, slot, 0), 0);
    EXPECT_EQ(searched(), (Names{"A"}));
    // Starts at -1 so that the 0 expected below can only come from the call.
    long flags = -1;
    ASSERT_EQ(pathslot_getflags(nullptr, slot, &flags), 0);
    EXPECT_EQ(flags, 0);
    ASSERT_EQ(pathslot_setflags(nullptr, slot, PATHSLOT_RECURSIVE), 0);
    EXPECT_EQ(searched(), (Names{"A", "A/sub"}));

    // Another folder replaces the old one in the search list; renaming keeps path and flags.
    ASSERT_EQ(pathslot_setpath(nullptr, slot, gensym(t.full("B").c_str())), 0);
    // Both A and A/sub must be gone. B adds one entry even though the recursive flag is still set,
    // because it has no sub-folders.
    EXPECT_EQ(searched(), (Names{"B"}));
    ASSERT_EQ(pathslot_setname(nullptr, slot, gensym("mine")), 0);
    ASSERT_EQ(pathslot_getname(nullptr, slot, &name), 0);
    EXPECT_STREQ(name->s_name, "mine");
    EXPECT_EQ(path_of(slot), conformed(t.full("B")));
    ASSERT_EQ(pathslot_getflags(nullptr, slot, &flags), 0);
    EXPECT_EQ(flags, PATHSLOT_RECURSIVE);

    // Emptied: the folder leaves the search list.
    ASSERT_EQ(pathslot_setpath(nullptr, slot, gensym("<none>")), 0);
    EXPECT_TRUE(searched().empty());
    EXPECT_EQ(path_of(slot), "<none>");
}

TEST_F(PathSlot, RefusedPathsChangeNothing)
{
    const long slot = PATHSLOT_FIRSTUSERSLOT;
    // Flags of 0 leave A/sub out, so the list to be preserved through every refusal is exactly one
    // entry.
    ASSERT_EQ(pathslot_addslot(nullptr, slot, gensym(t.full("A").c_str()), 0, gensym("a"), 0), 0);
    ASSERT_EQ(searched(), (Names{"A"}));
    // The parent-step case leads to B, which exists, so its refusal must come from the ".." itself
    // and not from a missing folder.
    const struct {
        std::string path;
        const char *why;
    } cases[] = {
        {"A", "relative"},
        {t.full("A") + "/../B", "a parent step"},
        {t.full("missing"), "no such folder"},
        {t.full("file.txt"), "a file, not a folder"},
        {"../" + t.full("B"), "relative with a parent step"},
    };
    for (const auto &c : cases) {
        // A new capture for each case keeps an earlier case's message from satisfying the check
        // for this path.
        PostCapture cap;
        EXPECT_EQ(pathslot_setpath(nullptr, slot, gensym(c.path.c_str())), -1) << c.why;
        EXPECT_EQ(path_of(slot), conformed(t.full("A"))) << c.why;
        EXPECT_EQ(searched(), (Names{"A"})) << c.why;
        EXPECT_NE(cap.text().find(c.path), std::string::npos) << c.why << ": " << cap.text();
        // The same path must also be refused when a slot is created with it. The size staying at 5
        // shows that no slot 6 was left behind.
        EXPECT_EQ(pathslot_addslot(nullptr, slot + 1, gensym(c.path.c_str()), 0, nullptr, 0), -1) << c.why;
        EXPECT_EQ(pathslot_getprefsize(nullptr), slot) << c.why;
    }
}

TEST_F(PathSlot, SystemSlotsAreReadOnlyWithoutAnOwner)
{
    // 4 and 5 are the two sides of the boundary between system and user slots. Slot 9 is not added
    // here and still counts as writable.
    const struct {
        long slot;
        long readonly;
    } cases[] = {{1, 1}, {4, 1}, {5, 0}, {9, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(pathslot_isreadonly(nullptr, c.slot), c.readonly) << c.slot;
}

/* An owner of the class "pathslot.owner": three slots kept in the object, slot 1 read-only; it logs
   removals. A second class, "pathslot.mute", answers none of the messages. */
struct Owner {
    // Must stay the first member: the tests hold the instance as an object pointer and cast it to
    // Owner and back.
    object ob;
    // The arrays are indexed by slot number directly, so slots 1 to 3 need four entries and entry
    // 0 is never reached through a message.
    symbol *names[4];
    symbol *paths[4];
    long flags[4];
    long removed;
};
plixclass *s_ownerclass = nullptr, *s_muteclass = nullptr;

// Slot numbers arrive in a pointer-sized argument and are cast back here. Slot 2 gives 2, while 0
// or 7 gives 0, on which the setters store nothing and the getters leave the caller's variable
// untouched.
long in_range(void *slot) { long s = (long)(t_ptr_int)slot; return s >= 1 && s <= 3 ? s : 0; }
void owner_getname(Owner *x, void *slot, symbol **out) { if (long s = in_range(slot)) *out = x->names[s]; }
void owner_setname(Owner *x, void *slot, symbol *n) { if (long s = in_range(slot)) x->names[s] = n; }
void owner_getpath(Owner *x, void *slot, symbol **out) { if (long s = in_range(slot)) *out = x->paths[s]; }
void owner_setpath(Owner *x, void *slot, symbol *p) { if (long s = in_range(slot)) x->paths[s] = p; }
void owner_getflags(Owner *x, void *slot, long *out) { if (long s = in_range(slot)) *out = x->flags[s]; }
void owner_setflags(Owner *x, void *slot, void *f) { if (long s = in_range(slot)) x->flags[s] = (long)(t_ptr_int)f; }
void *owner_isreadonly(Owner *, void *slot) { return (void *)(t_ptr_int)((long)(t_ptr_int)slot == 1); }
void *owner_getprefsize(Owner *) { return (void *)(t_ptr_int)3; }
// Only records the number, which the test reads back; the slot's name, path and flags stay in
// place.
void owner_removeslot(Owner *x, void *slot) { x->removed = (long)(t_ptr_int)slot; }
void *owner_listpaths(Owner *)
{
    // Four bytes hold the three characters and the terminating zero. The handle passes to the
    // caller, who frees it.
    t_handle h = sysmem_newhandle(4);
    std::memcpy(*h, "/a\n", 4);
    return h;
}
void *owner_new(symbol *, long, atom *)
{
    auto *x = (Owner *)object_alloc(s_ownerclass);
    // Gives every entry a value that shows its index, so a read of the wrong slot is noticed: slot
    // 2 starts as "n2", "/p2" and 2.
    for (int i = 0; i < 4; i++) {
        x->names[i] = gensym(("n" + std::to_string(i)).c_str());
        x->paths[i] = gensym(("/p" + std::to_string(i)).c_str());
        x->flags[i] = i;
    }
    return x;
}
void *mute_new(symbol *, long, atom *) { return object_alloc(s_muteclass); }

void owner_classes()
{
    // Both classes are set up together and last for the process, so this one pointer guards
    // against registering either again.
    if (s_ownerclass)
        return;
    plixclass *c = class_new("pathslot.owner", PLIX_METHOD(owner_new), nullptr, (long)sizeof(Owner), nullptr, A_GIMME, 0);
    const struct {
        const char *name;
        method fn;
    } m[] = {{"pathslot_getname", PLIX_METHOD(owner_getname)},   {"pathslot_setname", PLIX_METHOD(owner_setname)},
             {"pathslot_getpath", PLIX_METHOD(owner_getpath)},   {"pathslot_setpath", PLIX_METHOD(owner_setpath)},
             {"pathslot_getflags", PLIX_METHOD(owner_getflags)}, {"pathslot_setflags", PLIX_METHOD(owner_setflags)},
             {"pathslot_isreadonly", PLIX_METHOD(owner_isreadonly)},
             {"pathslot_getprefsize", PLIX_METHOD(owner_getprefsize)},
             {"pathslot_removeslot", PLIX_METHOD(owner_removeslot)},
             {"pathslot_listpaths", PLIX_METHOD(owner_listpaths)}};
    for (const auto &k : m)
        class_addmethod(c, k.fn, k.name, A_CANT, 0);
    class_register(csym_nobox, c);
    s_ownerclass = c;
    plixclass *mute = class_new("pathslot.mute", PLIX_METHOD(mute_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    class_register(csym_nobox, mute);
    s_muteclass = mute;
}

TEST_F(PathSlot, AnOwnerAnswersForItsSlotsAndTheSearchPathIsLeftAlone)
{
    owner_classes();
    auto *owner = (object *)object_new_typed(csym_nobox, gensym("pathslot.owner"), 0, nullptr);
    auto *mute = (object *)object_new_typed(csym_nobox, gensym("pathslot.mute"), 0, nullptr);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(mute, nullptr);
    symbol *s = nullptr;
    ASSERT_EQ(pathslot_getname(owner, 2, &s), 0);
    EXPECT_STREQ(s->s_name, "n2");
    ASSERT_EQ(pathslot_setpath(owner, 2, gensym(t.full("A").c_str())), 0);
    ASSERT_EQ(pathslot_getpath(owner, 2, &s), 0);
    // Compared with the native path as given, not the conformed form user slots report: the
    // owner's stored symbol comes back unchanged.
    EXPECT_EQ(std::string(s->s_name), t.full("A"));
    EXPECT_TRUE(searched().empty());
    ASSERT_EQ(pathslot_setflags(owner, 3, PATHSLOT_EMBED), 0);
    long flags = -1;
    ASSERT_EQ(pathslot_getflags(owner, 3, &flags), 0);
    EXPECT_EQ(flags, PATHSLOT_EMBED);
    EXPECT_EQ(pathslot_isreadonly(owner, 1), 1);
    EXPECT_EQ(pathslot_isreadonly(owner, 2), 0);
    EXPECT_EQ(pathslot_getprefsize(owner), 3);
    pathslot_removeslot(owner, 2);
    EXPECT_EQ(((Owner *)owner)->removed, 2);
    t_handle h = pathslot_listpaths(owner);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "/a\n");
    sysmem_freehandle(h);

    // An owner that answers nothing: empty names and paths, sub-folders on, nothing embedded, no slots.
    ASSERT_EQ(pathslot_getname(mute, 1, &s), 0);
    // The variable still held the first owner's path, so the empty name must have been written by
    // this call.
    EXPECT_STREQ(s->s_name, "");
    ASSERT_EQ(pathslot_getpath(mute, 1, &s), 0);
    EXPECT_STREQ(s->s_name, "");
    ASSERT_EQ(pathslot_getflags(mute, 1, &flags), 0);
    EXPECT_EQ(flags, PATHSLOT_RECURSIVE);
    EXPECT_EQ(pathslot_getprefsize(mute), 0);
    EXPECT_EQ(pathslot_isreadonly(mute, 1), 0);
    EXPECT_EQ(pathslot_listpaths(mute), nullptr);
    object_free(owner);
    object_free(mute);
}

} // namespace
