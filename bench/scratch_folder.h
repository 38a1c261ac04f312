// A benchmark's scratch folder: a fresh folder under /tmp made by mkdtemp (its full name answered, links
// resolved), removed with everything in it when the process ends normally. A benchmark that cannot make its
// folder stops at once: figures measured elsewhere would mean nothing.
// Invariant: only folders this call made are ever removed; their names are kept where the exit handler can still
// read them after the process's other static objects are gone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

inline std::string bench_scratch_folder(const std::string &prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "bench: can't make a scratch folder %s\n", pattern.c_str());
        std::exit(1);
    }
    char *real = realpath(pattern.c_str(), nullptr);
    const std::string made = real ? real : pattern;
    std::free(real);
    // Never freed: the exit handler reads it after the static objects' destructors ran.
    static auto *folders = new std::vector<std::string>;
    if (folders->empty())
        std::atexit([] {
            for (const std::string &f : *folders) {
                std::error_code ignored;
                std::filesystem::remove_all(f, ignored);
            }
        });
    folders->push_back(made);
    return made;
}
