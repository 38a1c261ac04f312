// The body of the main() of a benchmark program that makes views: the system and the GUI library are started
// before any benchmark runs and stay up until the last has ended (components need the GUI library's message
// manager and desktop; boxes need the system's classes and symbols).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench_main.h"
#include "plix_startup.h"

namespace gui_bench {

/* Starts the system and the GUI library and runs the benchmarks the command line asks for: the exit status. */
inline int run(int argc, char **argv)
{
    plix_startup();
    juce::ScopedJuceInitialiser_GUI gui;
    return bench_main::run_benchmarks(argc, argv);
}

} // namespace gui_bench
