// "handleremotesend": a message sent on by name to a named channel reaches the channel's receivers with its
// selector and arguments; a name that is no channel, or too few arguments, reach nothing; a request of a peer
// the remote-object server has not checked is refused. "startplixserver" logs each start and hands it on.
#include <gtest/gtest.h>

#include "appmsg_helper.h"

#include "app/appobject/appobject.h"

#include "files/paths/seams.h"
#include "postcapture.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <vector>

namespace {

struct t_heard {
    object ob;
    std::vector<std::string> *got;
};
plixclass *s_heard_class = nullptr;

void heard_anything(t_heard *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + std::to_string(atom_getlong(av + i));
    x->got->push_back(line);
}

TEST(AppRemoteSend, AMessageReachesTheNamedChannelsReceivers)
{
    if (!s_heard_class) {
        s_heard_class = class_new("remotesendtest_heard", nullptr, nullptr, sizeof(t_heard), nullptr, 0);
        class_addmethod(s_heard_class, PLIX_METHOD(heard_anything), "anything", A_GIMME, 0);
        class_register(gensym("remotesendtest"), s_heard_class);
    }
    t_heard *h = static_cast<t_heard *>(object_alloc(s_heard_class));
    std::vector<std::string> got;
    h->got = &got;
    t_through *chan = through_new(gensym("remotesendtest_chan"));
    ASSERT_NE(chan, nullptr);
    through_add(chan, nullptr, &h->ob);
    const struct {
        std::vector<atom> args;
        size_t heard;
    } cases[] = {
        {{}, 0},
        {{[] { atom a; atom_setsym(&a, gensym("remotesendtest_chan")); return a; }()}, 0},
        {{[] { atom a; atom_setsym(&a, gensym("remotesendtest_nochan")); return a; }(),
          [] { atom a; atom_setsym(&a, gensym("hello")); return a; }()}, 0},
        {{[] { atom a; atom_setsym(&a, gensym("remotesendtest_chan")); return a; }(),
          [] { atom a; atom_setsym(&a, gensym("hello")); return a; }(),
          [] { atom a; atom_setlong(&a, 4); return a; }(),
          [] { atom a; atom_setlong(&a, 5); return a; }()}, 1},
    };
    for (const auto &c : cases) {
        std::vector<atom> args = c.args;
        got.clear();
        object_method_typed(appobject(), gensym("handleremotesend"), static_cast<long>(args.size()), args.data(),
                            nullptr);
        EXPECT_EQ(got.size(), c.heard);
    }
    EXPECT_EQ(got, std::vector<std::string>{"hello 4 5"});
    through_rm(chan, nullptr, &h->ob);
    through_detach(chan);
    object_free(h);
}

} // namespace

namespace {

long s_inrequest = 0, s_authenticated = 0;

// A request the remote-object server carries out for a peer it has not checked reaches no channel and says so;
// the same request of a checked peer, or a message from a patcher, is handed on.
TEST(AppRemoteSend, ARequestOfAnUncheckedPeerIsRefused)
{
    if (!s_heard_class) {
        s_heard_class = class_new("remotesendtest_heard", nullptr, nullptr, sizeof(t_heard), nullptr, 0);
        class_addmethod(s_heard_class, PLIX_METHOD(heard_anything), "anything", A_GIMME, 0);
        class_register(gensym("remotesendtest"), s_heard_class);
    }
    t_heard *h = static_cast<t_heard *>(object_alloc(s_heard_class));
    std::vector<std::string> got;
    h->got = &got;
    t_through *chan = through_new(gensym("remotesendtest_peer"));
    ASSERT_NE(chan, nullptr);
    through_add(chan, nullptr, &h->ob);
    files_remoteseams &r = g_files_remoteseams;
    const files_remoteseams saved = r;
    r.in_request = [] { return s_inrequest; };
    r.peer_authenticated = [] { return s_authenticated; };
    const struct {
        long inrequest, authenticated;
        size_t heard;
        const char *posted;
    } cases[] = {
        {1, 0, 0, "error: handleremotesend: refused: peer not authenticated\n"},
        {1, 1, 1, ""},
        {0, 0, 1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.posted);
        s_inrequest = c.inrequest;
        s_authenticated = c.authenticated;
        got.clear();
        PostCapture cap;
        appsend("handleremotesend", {S("remotesendtest_peer"), S("hello"), L(1)});
        EXPECT_EQ(cap.text(), c.posted);
        EXPECT_EQ(got.size(), c.heard);
    }
    r = saved;
    through_rm(chan, nullptr, &h->ob);
    through_detach(chan);
    object_free(h);
}

} // namespace

namespace {

std::vector<std::string> *s_starts = nullptr;

// "startplixserver" writes its line to the system log each time and hands its arguments to the server's start,
// which makes a server only when none runs.
TEST(AppRemoteServer, StartWritesItsLogLineAndHandsOnItsArguments)
{
    appobject_seams &a = g_appobject_seams;
    auto saved = a.plixserver_start;
    std::vector<std::string> starts;
    s_starts = &starts;
    a.plixserver_start = [](long ac, atom *av) {
        s_starts->push_back(ac >= 1 && av && atom_gettype(av) == A_LONG ? std::to_string(atom_getlong(av)) : "-");
    };
    std::string text;
    {
        PostCapture cap;
        appsend("startplixserver", {L(7474)});
        appsend("startplixserver");
        text = cap.text();
    }
    a.plixserver_start = saved;
    s_starts = nullptr;
    EXPECT_EQ(text, "plix_startplixserver\nplix_startplixserver\n");
    EXPECT_EQ(starts, (std::vector<std::string>{"7474", "-"}));
}

} // namespace
