// The repository's own files and Python scripts as the tests reach them: a path inside the checkout, and a
// generator's --check, which fails when the committed code is not what its tables generate. python3 missing
// is a failure like any other (scripts/setup.sh installs it): the checks never skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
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
