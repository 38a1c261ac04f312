// Shared set-up of the transport and time tests.
#include "kernel/transport_helper.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

// Gives each test a scheduler of its own at 1000 ms and a transport created on it, then frees the
// transport before that scheduler.
void ItmTest::SetUp()
{
    SchedTest::SetUp();
    itm_initclass();
    s = scheduler_new();
    scheduler_is_run_by_pluginterface(s);
    scheduler_settime(s, 1000);
    x = itm_new(gensym("itm_test"), s, nullptr);
    ASSERT_NE(x, nullptr);
}

void ItmTest::TearDown()
{
    // Also runs after a failed assertion in SetUp, when x is null.
    if (x)
        object_free(x);
    if (s)
        object_free(s);
    SchedTest::TearDown();
}

void ItmTest::run_to(double t)
{
    scheduler_run(s, t);
}

double ItmTest::now()
{
    double t = 0;
    scheduler_gettime(s, &t);
    return t;
}
