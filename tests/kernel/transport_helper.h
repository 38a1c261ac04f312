// Shared set-up of the transport and time tests: a transport on a scheduler of its own, driven by
// scheduler_run (exact virtual time, read as inside a run), and atom lists written inline.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "kernel/time/transport.h"
#include "kernel/scheduling_helper.h"
#include "kernel/scheduling/scheduler.h"

class ItmTest : public SchedTest {
protected:
    t_scheduler *s = nullptr;
    t_itm *x = nullptr;
    void SetUp() override;
    void TearDown() override;
    /* Runs the transport's scheduler up to time t (ms). */
    void run_to(double t);
    double now();
};
