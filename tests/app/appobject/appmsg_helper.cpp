// The application object's message senders and the reply probe.
#include "app/appobject/appmsg_helper.h"

#include <gtest/gtest.h>

#include <mutex>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

// Sends typed messages to the application object and records the messages that reach a symbol's
// thing. A ReplyProbe binds an instance of a test class to its symbol; that class's "anything"
// method turns a message into one line of text, which got() shows and take() moves out. The
// application object is captured once when the test environment is set up, so a later rebinding of
// "plix" does not change where appsend sends.
struct probe {
    object ob;
    std::vector<std::string> *got;
};

namespace {

plixclass *g_probeclass = nullptr;

void *probe_anything(probe *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    const std::string args = atoms_text(ac, av);
    if (!args.empty())
        line += " " + args;
    x->got->push_back(line);
    return nullptr;
}

void probe_free(probe *x)
{
    delete x->got;
}

// The application object as the start-up made it, taken before any test runs: tests of other modules may
// bind their own stand-ins to "plix".
object *g_appobject = nullptr;

class AppObjectEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_appobject = gensym("plix")->s_thing; }
};
const ::testing::Environment *const g_appenv = ::testing::AddGlobalTestEnvironment(new AppObjectEnvironment);

} // namespace

object *appobject()
{
    EXPECT_NE(g_appobject, nullptr) << "the application object is missing";
    return g_appobject;
}

long appsend(const char *selector, std::vector<atom> args)
{
    atom rv;
    rv.a_type = A_NOTHING;
    rv.a_w.w_long = 0;
    return object_method_typed(appobject(), gensym(selector), (long)args.size(), args.empty() ? nullptr : args.data(),
                               &rv);
}

ReplyProbe::ReplyProbe(const char *name) : sym_(gensym(name)), old_(sym_->s_thing)
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_probeclass = class_new("appmsg_probe", nullptr, PLIX_METHOD(probe_free), sizeof(probe), nullptr, 0);
        class_addmethod(g_probeclass, PLIX_METHOD(probe_anything), "anything", A_GIMME, 0);
    });
    probe_ = static_cast<probe *>(object_alloc(g_probeclass));
    // object_alloc knows the class's size but runs no C++ constructor, so the vector is made
    // separately here and deleted in probe_free.
    probe_->got = new std::vector<std::string>;
    sym_->s_thing = &probe_->ob;
}

ReplyProbe::~ReplyProbe()
{
    // The old thing goes back before the probe is freed, so the symbol does not point at a dead
    // object. Probes on one symbol must therefore end in the reverse order of their making.
    sym_->s_thing = old_;
    object_free(probe_);
}

const std::vector<std::string> &ReplyProbe::got() const
{
    return *probe_->got;
}

std::vector<std::string> ReplyProbe::take()
{
    std::vector<std::string> v;
    v.swap(*probe_->got);
    return v;
}

atom ReplyProbe::name() const
{
    return S(sym_->s_name);
}
