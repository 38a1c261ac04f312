// The layering of the includes: no file includes a header of a higher layer (scripts/check_layers.py), and
// the check itself catches what it is for, on a small tree of its own.
#include <gtest/gtest.h>

#include "repo_scripts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct CheckRun {
    int status; // the script's exit status; 127: python3 missing
    std::string out;
};

CheckRun run_check(const std::string &args)
{
    std::string command = "python3 '" + repo_file("scripts/check_layers.py") + "' " + args + " 2>&1";
    CheckRun r{-1, ""};
    FILE *p = popen(command.c_str(), "r");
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

void write(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

} // namespace

// The tree as it is: every include runs downward (the script lists any that does not).
TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer)
{
    const CheckRun r = run_check("");
    ASSERT_NE(r.status, 127) << "python3 is missing (scripts/setup.sh installs it)";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

// A tree of three layers, low -> mid -> top: each case adds one file and says whether the check refuses it
// and which line of its output names it.
TEST(Layers, TheCheckRefusesUpwardIncludesAndUnplacedFolders)
{
    const fs::path root = fs::temp_directory_path() / ("plix-layers-" + std::to_string(::getpid()));
    struct Case {
        const char *what;
        const char *file;    // relative to src/
        const char *text;
        bool refused;
        const char *named;   // in the output when refused
    };
    const std::vector<Case> cases = {
        {"a downward include", "mid/m.cpp", "#include \"low/l.h\"\n#include \"mid/m.h\"\n", false, ""},
        {"a system header", "mid/s.cpp", "#include \"stdio.h\"\n#include <vector>\n", false, ""},
        {"an upward include", "low/up.cpp", "\n#include \"mid/m.h\"\n", true, "src/low/up.cpp:2: includes mid/m.h"},
        {"an upward include beside the file", "mid/rel.h", "#include \"../top/t.h\"\n", true,
         "src/mid/rel.h:1: includes ../top/t.h of the layer top"},
        {"an include in a nested folder", "low/deep/d.h", "  #  include \"top/t.h\"\n", true,
         "src/low/deep/d.h:1: includes top/t.h"},
        {"a file at the top is of the top layer", "whole.cpp", "#include \"top/t.h\"\n#include \"low/l.h\"\n", false,
         ""},
        {"a folder that is no layer", "stray/x.cpp", "\n", true, "src/stray/x.cpp: the folder src/stray is no layer"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(root);
        write(root / "PlixLayers.cmake", "set(PLIX_LAYER_NAMES low mid\n    top)\n");
        write(root / "src/low/l.h", "\n");
        write(root / "src/mid/m.h", "#include \"low/l.h\"\n");
        write(root / "src/top/t.h", "#include \"mid/m.h\"\n");
        write(root / "src" / k.file, k.text);
        const CheckRun r = run_check("--src '" + (root / "src").string() + "' --layers '" +
                                (root / "PlixLayers.cmake").string() + "'");
        ASSERT_NE(r.status, 127) << "python3 is missing (scripts/setup.sh installs it)";
        EXPECT_EQ(r.status, k.refused ? 1 : 0) << r.out;
        if (k.refused)
            EXPECT_NE(r.out.find(k.named), std::string::npos) << r.out;
        else
            EXPECT_EQ(r.out, "");
    }
    fs::remove_all(root);
}
