// A receiver class for the port tests: every method appends "<tag>:<message>" to a shared log and may run a
// per-object hook, so a test can see delivery order and act from inside a delivery.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/types.h"

struct portrecv {
    object ob;
    const char *tag;
    t_outlet *out;
    long stuff;
    std::function<void(portrecv *, const std::string &)> *hook;
};

extern std::vector<std::string> g_portlog;

/* A receiver of the class with every method (bang, int, float, list, anything, in1, in2, ft1), or of the class
** with only "int" (intonly), or with only "bang" (bangonly). */
portrecv *portrecv_new(const char *tag);
portrecv *portrecv_new_intonly(const char *tag);
portrecv *portrecv_new_bangonly(const char *tag);
/* The hook runs after the log line; the object keeps no ownership of it. */
void portrecv_sethook(portrecv *x, std::function<void(portrecv *, const std::string &)> *hook);
std::string portlog_joined();

/* A fixture whose receivers, made by recv(), are freed after the test; the log starts empty. */
class PortTest : public ::testing::Test {
protected:
    void SetUp() override { g_portlog.clear(); }
    void TearDown() override
    {
        for (portrecv *x : made)
            freeobject(&x->ob);
    }
    portrecv *recv(const char *tag)
    {
        made.push_back(portrecv_new(tag));
        return made.back();
    }
    std::vector<portrecv *> made;
};
