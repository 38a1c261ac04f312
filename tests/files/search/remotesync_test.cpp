// The search-path mirror against a fake remote-object server: a peer that records what it is sent, and an
// authentication answer the test sets. Folders added here are announced, folders the peer adds are built
// into the search list and not echoed, and an unauthenticated peer changes nothing.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/paths/seams.h"
#include "files/search/search.h"
#include "postcapture.h"

#include "kernel/atoms_helper.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sent {
    std::string selector, name;
    t_atom_long value;
    long ac;
};

struct FakeServer {
    std::vector<Sent> sent;
    std::vector<std::string> lookups;  // remote ids asked for
    long authenticated = 1;
    bool server = true;                // a remote URL exists
    bool peerexists = true;            // the counterpart is found
};
FakeServer *g_fake = nullptr;
int g_peer = 0;  // the handle the fake answers

const char *fake_url()
{
    return g_fake->server ? "plix://127.0.0.1:7474" : nullptr;
}

void *fake_get(const char *url, symbol *id)
{
    EXPECT_STREQ(url, "plix://127.0.0.1:7474");
    g_fake->lookups.push_back(id ? id->s_name : "<null>");
    return g_fake->peerexists ? &g_peer : nullptr;
}

void fake_method(void *remote, symbol *s, long ac, atom *av)
{
    EXPECT_EQ(remote, &g_peer);
    Sent m{s->s_name, "", 0, ac};
    if (ac >= 1)
        m.name = atom_getsym(&av[0])->s_name;
    if (ac >= 2) {
        EXPECT_EQ(av[1].a_type, A_LONG);
        m.value = atom_getlong(&av[1]);
    }
    g_fake->sent.push_back(m);
}

long fake_auth()
{
    return g_fake->authenticated;
}

// The mirror's view of a folder: its full name as announcements carry it.
std::string fullname(short path)
{
    char name[MAX_PATH_CHARS];
    EXPECT_EQ(path_topotentialname(path, "", name, 0), 0);
    return name;
}

bool in_search_list(short path)
{
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next)
        if (n->l_path == path)
            return true;
    return false;
}

class RemoteSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_files_remoteseams;
        g_fake = &fake_;
        g_files_remoteseams = {fake_url, fake_get, fake_method, fake_auth, [] { return 1L; }};
        // The checks count the list's folders: what earlier tests of this process left in the search list
        // is set aside for the test and given back after it.
        others_ = *path_searchlist();
        *path_searchlist() = nullptr;
    }
    void TearDown() override
    {
        for (const std::string &d : added_)
            path_removenamed(d.c_str());
        for (object *o : made_)
            freeobject(o);
        g_files_remoteseams = saved_;
        g_fake = nullptr;
        EXPECT_EQ(*path_searchlist(), nullptr) << "a folder this test added is still listed";
        *path_searchlist() = others_;
    }
    object *make(std::vector<atom> args)
    {
        object *o = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("remoteplixpathsync"),
                                                            long(args.size()), args.empty() ? nullptr : args.data()));
        EXPECT_NE(o, nullptr);
        made_.push_back(o);
        return o;
    }
    void unmake(object *o)
    {
        made_.erase(std::find(made_.begin(), made_.end(), o));
        freeobject(o);
    }
    // A folder of the temporary folder, removed from the search list at the end.
    std::string folder(const std::string &name)
    {
        tmp_.mkdir(name);
        added_.push_back(tmp_.full(name));
        return tmp_.full(name);
    }
    atom call(object *o, const char *msg, std::vector<atom> args, t_plixerr *err = nullptr)
    {
        atom rv;
        t_plixerr e = object_method_typed(o, gensym(msg), long(args.size()), args.empty() ? nullptr : args.data(), &rv);
        if (err)
            *err = e;
        return rv;
    }

    FakeServer fake_;
    TempFolder tmp_;

private:
    files_remoteseams saved_ = g_files_remoteseams_defaults;
    std::vector<object *> made_;
    t_pathlink *others_ = nullptr;   // the search list as earlier tests left it
    std::vector<std::string> added_;
};

TEST_F(RemoteSync, LocalChangesAreAnnouncedToThePeer)
{
    make({S("peer-7")});
    std::string a = folder("a"), b = folder("b");
    ASSERT_EQ(path_addnamed(1, a.c_str(), 1), 0);
    ASSERT_EQ(path_addnamed(1, b.c_str(), 0), 0);
    ASSERT_EQ(path_addnamed(1, a.c_str(), 1), 0);  // already listed: not announced again
    path_removenamed(a.c_str());
    ASSERT_EQ(fake_.sent.size(), 3u);
    EXPECT_EQ(fake_.sent[0].selector, "addpath");
    EXPECT_EQ(fake_.sent[0].name, fullname(folder_id(a)));
    EXPECT_EQ(fake_.sent[0].value, 1);
    EXPECT_EQ(fake_.sent[0].ac, 2);
    EXPECT_EQ(fake_.sent[1].selector, "addpath");
    EXPECT_EQ(fake_.sent[1].value, 0);
    EXPECT_EQ(fake_.sent[2].selector, "removepath");
    EXPECT_EQ(fake_.sent[2].name, fullname(folder_id(a)));
    EXPECT_EQ(fake_.sent[2].value, 0);
    // The counterpart was looked up once, by the remote id.
    EXPECT_EQ(fake_.lookups, (std::vector<std::string>{"peer-7"}));
}

TEST_F(RemoteSync, PeerChangesApplyWithoutEcho)
{
    object *x = make({S("peer")});
    std::string a = folder("a");
    atom rv = call(x, "addpath", {S(a), L(1)});
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_TRUE(in_search_list(folder_id(a)));
    rv = call(x, "removepath", {S(a)});
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_FALSE(in_search_list(folder_id(a)));
    EXPECT_TRUE(fake_.sent.empty());
    // Without arguments both answer -1.
    EXPECT_EQ(atom_getlong(&(rv = call(x, "addpath", {}))), -1);
    EXPECT_EQ(atom_getlong(&(rv = call(x, "removepath", {}))), -1);
    // A name that is no folder is an error, not a success.
    rv = call(x, "addpath", {S(tmp_.full("no-such-folder"))});
    EXPECT_NE(atom_getlong(&rv), 0);
    // Once the peer's change is done, local changes are announced again.
    std::string b = folder("b");
    ASSERT_EQ(path_addnamed(1, b.c_str(), 0), 0);
    ASSERT_EQ(fake_.sent.size(), 1u);
    EXPECT_EQ(fake_.sent[0].name, fullname(folder_id(b)));
}

TEST_F(RemoteSync, AddPathsTakesCompletePairsOnly)
{
    object *x = make({S("peer")});
    std::string a = folder("a"), b = folder("b"), c = folder("c");
    atom rv = call(x, "addpaths", {S(a), L(1), S(b), L(0), S(c)});
    EXPECT_EQ(atom_getlong(&rv), 0);
    EXPECT_TRUE(in_search_list(folder_id(a)));
    EXPECT_TRUE(in_search_list(folder_id(b)));
    EXPECT_FALSE(in_search_list(folder_id(c)));
    EXPECT_TRUE(fake_.sent.empty());

    // "getallpaths" lists the top folders with their flags, in list order.
    rv = call(x, "getallpaths", {});
    ASSERT_EQ(rv.a_type, A_OBJ);
    t_atomarray *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(arr, &ac, &av);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(std::string(atom_getsym(&av[0])->s_name), fullname(folder_id(a)));
    EXPECT_EQ(atom_getlong(&av[1]), 1);
    EXPECT_EQ(std::string(atom_getsym(&av[2])->s_name), fullname(folder_id(b)));
    EXPECT_EQ(atom_getlong(&av[3]), 0);
    freeobject(&arr->ob);
}

TEST_F(RemoteSync, EmptySearchListAnswersNothing)
{
    object *x = make({S("peer")});
    t_plixerr err = -1;
    atom rv = call(x, "getallpaths", {}, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(rv.a_type, A_NOTHING);
}

TEST_F(RemoteSync, UnauthenticatedPeerChangesNothing)
{
    object *x = make({S("peer")});
    std::string a = folder("a");
    for (long auth : {0L, -1L}) {
        for (bool seam : {true, false}) {
            fake_.authenticated = auth;
            g_files_remoteseams.peer_authenticated = seam ? fake_auth : g_files_remoteseams_defaults.peer_authenticated;
            PostCapture cap;
            atom rv = call(x, "addpath", {S(a), L(1)});
            EXPECT_EQ(atom_getlong(&rv), -1);
            rv = call(x, "addpaths", {S(a), L(0)});
            EXPECT_EQ(atom_getlong(&rv), -1);
            std::string out = cap.text();
            EXPECT_NE(out.find("remoteplixpathsync: addpath refused: peer not authenticated"), std::string::npos) << out;
            EXPECT_NE(out.find("remoteplixpathsync: addpaths refused: peer not authenticated"), std::string::npos) << out;
            EXPECT_FALSE(in_search_list(folder_id(a)));
        }
    }
    // A folder listed here cannot be removed by such a peer either.
    g_files_remoteseams.peer_authenticated = fake_auth;
    fake_.authenticated = 1;
    ASSERT_EQ(path_addnamed(1, a.c_str(), 0), 0);
    fake_.authenticated = 0;
    PostCapture cap;
    atom rv = call(x, "removepath", {S(a)});
    EXPECT_EQ(atom_getlong(&rv), -1);
    EXPECT_NE(cap.text().find("removepath refused"), std::string::npos);
    EXPECT_TRUE(in_search_list(folder_id(a)));
    // Nor read the folder names of this machine.
    PostCapture cap2;
    rv = call(x, "getallpaths", {});
    EXPECT_EQ(atom_gettype(&rv), A_NOTHING);
    EXPECT_NE(cap2.text().find("getallpaths refused"), std::string::npos);
}

TEST_F(RemoteSync, NothingIsSentWithoutARemoteObject)
{
    std::string a = folder("a");
    object *noid = make({});
    EXPECT_STREQ(object_attr_getsym(noid, gensym("remoteobjid"))->s_name, "");
    ASSERT_EQ(path_addnamed(1, a.c_str(), 1), 0);
    EXPECT_TRUE(fake_.sent.empty());
    EXPECT_TRUE(fake_.lookups.empty());

    // A remote id the server does not know, and no server at all: nothing either.
    object *x = make({S("ghost")});
    fake_.peerexists = false;
    remoteplixpathsync_handlenotify(x, folder_id(a), gensym("addpath"), 1);
    EXPECT_EQ(fake_.lookups.size(), 1u);
    fake_.server = false;
    fake_.peerexists = true;
    remoteplixpathsync_handlenotify(x, folder_id(a), gensym("addpath"), 1);
    EXPECT_TRUE(fake_.sent.empty());
    // An id that names no folder sends nothing.
    fake_.server = true;
    remoteplixpathsync_handlenotify(x, PATH_NOFOLDER, gensym("addpath"), 1);
    EXPECT_TRUE(fake_.sent.empty());
    // With the server back, the messages that cannot be called by name still announce.
    object_method(x, gensym("notifypathadded"), (void *)(t_ptr_int)folder_id(a), (void *)(t_ptr_int)1);
    object_method(x, gensym("notifypathwillberemoved"), (void *)(t_ptr_int)folder_id(a));
    ASSERT_EQ(fake_.sent.size(), 2u);
    EXPECT_EQ(fake_.sent[0].selector, "addpath");
    EXPECT_EQ(fake_.sent[0].value, 1);
    EXPECT_EQ(fake_.sent[1].selector, "removepath");
    EXPECT_EQ(fake_.sent[1].value, 0);
    // Those are not messages a peer can send.
    t_plixerr err = 0;
    call(x, "notifypathadded", {L(folder_id(a)), L(1)}, &err);
    EXPECT_NE(err, 0);
    EXPECT_EQ(fake_.sent.size(), 2u);
}

TEST_F(RemoteSync, TheNewestInstanceIsActive)
{
    object *first = make({S("one")});
    EXPECT_EQ(remoteplixpathsync_active(), first);
    object *second = make({S("two")});
    EXPECT_EQ(remoteplixpathsync_active(), second);
    unmake(first);  // freeing another instance changes nothing
    EXPECT_EQ(remoteplixpathsync_active(), second);
    unmake(second);
    EXPECT_EQ(remoteplixpathsync_active(), nullptr);
}

TEST_F(RemoteSync, LocalIdNamesTheInstance)
{
    object *x = make({S("peer")});
    object *y = make({});
    symbol *ix = object_attr_getsym(x, gensym("localobjid"));
    symbol *iy = object_attr_getsym(y, gensym("localobjid"));
    ASSERT_NE(ix, nullptr);
    EXPECT_NE(ix, iy);
    EXPECT_EQ(ix->s_thing, x);
    EXPECT_EQ(iy->s_thing, y);
    object_attr_setsym(x, gensym("localobjid"), gensym("other"));  // never changes
    EXPECT_EQ(object_attr_getsym(x, gensym("localobjid")), ix);
    EXPECT_STREQ(object_attr_getsym(x, gensym("remoteobjid"))->s_name, "peer");
    unmake(x);
    EXPECT_EQ(ix->s_thing, nullptr);
}

} // namespace
