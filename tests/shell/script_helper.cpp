// Runs the repository's scripts for their tests (see script_helper.h).
#include "shell/script_helper.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

ScriptRun run_script(const char *script, const std::string &args)
{
    std::string tests = PLIX_TEST_FIXTURES;
    // Drops the last path component: /r/tests/fixtures becomes /r/tests, so the scripts are sought
    // in /r/tests/../scripts.
    tests.erase(tests.rfind('/'));
    const std::string command = "python3 '" + tests + "/../scripts/" + script + "' " + args + " 2>&1";
    ScriptRun r{-1, ""};
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reading to end of file before pclose keeps a script with much output from blocking on a full
    // pipe.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    // An end by signal has no exit code, so it gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

void write_file(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes here, so a script run next sees the whole text.
    std::ofstream(file) << text;
}
