// Helpers of the registration and notification tests.
#include "kernel/registry_helper.h"

#include <cstddef>
#include <map>
#include <string>

long g_listener_frees = 0;

static void *listener_notify(listener *x, symbol *name, symbol *msg, object *sender, void *data)
{
    x->heard++;
    x->lastname = name;
    x->lastmsg = msg;
    x->lastsender = sender;
    x->lastdata = data;
    if (x->hook)
        x->hook(x, msg, sender);
    return nullptr;
}

static void listener_free(listener *)
{
    g_listener_frees++;
}

static void *listener_newcopy(listener *x)
{
    return listener_new(object_class(x));
}

plixclass *listener_class(const char *name, bool slot)
{
    static std::map<std::string, plixclass *> made;
    auto it = made.find(name);
    if (it != made.end())
        return it->second;
    plixclass *c = class_new(name, nullptr, PLIX_METHOD(listener_free), sizeof(listener), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(listener_newcopy), "newcopy", A_CANT, 0);
    if (slot)
        class_obexoffset_set(c, offsetof(listener, extra));
    made[name] = c;
    return c;
}

listener *listener_new(plixclass *c)
{
    return static_cast<listener *>(object_alloc(c));
}
