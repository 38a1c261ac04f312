// The READMEs name only paths that exist (scripts/check_readme_paths.py), and the check itself catches what it
// is for, on small trees of its own.
#include <gtest/gtest.h>

#include "repofiles.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

ScriptRun run_readme_check(const std::string &args)
{
    return run_script("check_readme_paths.py", args);
}

} // namespace

// The tree as it is: every src/, scripts/ and tests/ path a README names is there (the script lists any that
// is not).
TEST(ReadmePaths, EveryPathTheReadmesNameExists)
{
    const ScriptRun r = run_readme_check("");
    expect_check_answer(r, false, "");
}

// A small tree holding src/a.h, src/lib/ and scripts/run.py: each case writes one README and says whether the
// check refuses it and which line of its output names the fault.
TEST(ReadmePaths, TheCheckRefusesAReadmeNamingAMissingPath)
{
    const fs::path root = fs::temp_directory_path() / ("plix-readmes-" + std::to_string(::getpid()));
    struct Case {
        const char *what;
        const char *readme;   // relative to the tree's top
        const char *text;
        bool refused;
        const char *named;    // in the output when refused
    };
    const std::vector<Case> cases = {
        {"paths that exist", "README.md", "See `src/a.h`, src/lib/ and scripts/run.py.\n", false, ""},
        {"a missing source file", "README.md", "one\n`src/gone.cpp` holds it\n", true,
         "README.md:2: src/gone.cpp does not exist"},
        {"a missing script", "README.md", "run scripts/gone.py\n", true, "README.md:1: scripts/gone.py does not exist"},
        {"a missing test folder", "README.md", "tests/none/ mirrors it\n", true,
         "README.md:1: tests/none/ does not exist"},
        {"braces name each path", "README.md", "src/a.{h,cpp}\n", true, "README.md:1: src/a.cpp does not exist"},
        {"the sentence's full stop is not the path's", "README.md", "It is in src/a.h.\n", false, ""},
        {"a README below the top, paths from the top", "src/lib/README.md", "\n\n`src/lib/missing.h`\n", true,
         "src/lib/README.md:3: src/lib/missing.h does not exist"},
        {"placeholders name patterns", "README.md", "src/<layer>/x.h, src/*.cpp and src/ui/... are left\n", false,
         ""},
        {"paths of other trees are not the tree's", "README.md",
         "build-asan/tests/fuzz/x, /usr/src/linux and $HOME/src/x\n", false, ""},
        {"a build tree's READMEs are left out", "build-asan/juce/README.md", "src/gone.h\n", false, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(root);
        write_file(root / "src/a.h", "\n");
        write_file(root / "src/lib/l.h", "\n");
        write_file(root / "scripts/run.py", "\n");
        write_file(root / k.readme, k.text);
        const ScriptRun r = run_readme_check("--root '" + root.string() + "'");
        expect_check_answer(r, k.refused, k.named);
    }
    fs::remove_all(root);
}
