// The repository's own files and Python scripts as the tests reach them: a path inside the checkout, a
// script's run with what it wrote, and a generator's --check, which fails when the committed code is not what
// its tables generate. python3 missing is a failure like any other (scripts/setup.sh installs it): the checks
// never skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

/* A file of the checkout, named relative to its top (PLIX_TEST_FIXTURES is <top>/tests/fixtures). */
inline std::string repo_file(const std::string &relative)
{
    std::string top = PLIX_TEST_FIXTURES;
    top.erase(top.rfind('/'));
    top.erase(top.rfind('/'));
    return top + "/" + relative;
}

struct ScriptRun {
    int status;   // the exit status; 127: the program (python3) missing; -1: it did not run or did not exit
    std::string out;   // standard output and standard error
};

/* Runs a shell command line, its standard error joined to its standard output, and waits for it. */
inline ScriptRun run_command(const std::string &command)
{
    ScriptRun r{-1, ""};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/* A run of python3 scripts/<script> with the arguments (quoted as the shell needs them): what it wrote,
   standard error after standard output, and its exit status (127: python3 is missing). */
inline ScriptRun run_script(const std::string &script, const std::string &args)
{
    return run_command("python3 '" + repo_file("scripts/" + script) + "' " + args);
}

/* Writes the text to the file, making its folders: the small trees the scripts' own tests run on. */
inline void write_file(const std::filesystem::path &file, const std::string &text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

/* scripts/<generator> --check: success when the committed code matches what it generates. */
inline ::testing::AssertionResult generated_code_matches(const std::string &generator)
{
    const std::string script = "scripts/" + generator;
    const int status = std::system(("python3 '" + repo_file(script) + "' --check").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ::testing::AssertionSuccess();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        return ::testing::AssertionFailure() << "python3 is missing (scripts/setup.sh installs it)";
    return ::testing::AssertionFailure() << script << " --check failed (status " << status << "): run python3 "
                                         << script;
}
