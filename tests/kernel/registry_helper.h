// Helpers of the registration and notification tests: a listener object that records the notifications it
// hears and counts how many of its kind were freed, and can run a hook while it is being notified.
#pragma once

#include <gtest/gtest.h>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"

struct listener;
typedef void (*listener_hook)(listener *self, symbol *msg, object *sender);

struct listener {
    object ob;
    struct _hashtab *extra;
    long heard;
    symbol *lastmsg;
    symbol *lastname;
    object *lastsender;
    void *lastdata;
    listener_hook hook;
    void *arg;
};

/* Frees of listeners of every class so far. */
extern long g_listener_frees;

/* A listener class of that name (made once) with "notify" and "newcopy"; with slot 0 the class has no
** extra-table slot of its own. */
plixclass *listener_class(const char *name, bool slot = true);
listener *listener_new(plixclass *c);
