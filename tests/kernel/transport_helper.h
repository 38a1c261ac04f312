// Shared set-up of the transport and time tests: a transport on a scheduler of its own, driven by
// scheduler_run (exact virtual time, read as inside a run), and atom lists written inline.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/time/transport.h"
#include "kernel/scheduling_helper.h"
#include "kernel/scheduling/scheduler.h"

/* One atom of an inline list: a number or a symbol. */
struct AtomArg {
    atom a;
    AtomArg(int v);
    AtomArg(double v);
    AtomArg(const char *s);
};
std::vector<atom> atoms(std::initializer_list<AtomArg> args);

/* Atoms as text, numbers in %g, for comparisons: "0 0 1 0 hh:mm:ss". */
std::string atoms_text(long ac, const atom *av);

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
