// The layering of the includes: no file includes a header of a higher layer (scripts/check_layers.py), and
// the check itself catches what it is for, on a small tree of its own.
#include <gtest/gtest.h>

#include "repofiles.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using CheckRun = ScriptRun;

CheckRun run_check(const std::string &args)
{
    return run_script("check_layers.py", args);
}

} // namespace

// The tree as it is: every include runs downward (the script lists any that does not).
TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer)
{
    const CheckRun r = run_check("");
    expect_check_answer(r, false, "");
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
        write_file(root / "PlixLayers.cmake", "set(PLIX_LAYER_NAMES low mid\n    top)\n");
        write_file(root / "src/low/l.h", "\n");
        write_file(root / "src/mid/m.h", "#include \"low/l.h\"\n");
        write_file(root / "src/top/t.h", "#include \"mid/m.h\"\n");
        write_file(root / "src" / k.file, k.text);
        const CheckRun r = run_check("--src '" + (root / "src").string() + "' --layers '" +
                                (root / "PlixLayers.cmake").string() + "'");
        expect_check_answer(r, k.refused, k.named);
    }
    fs::remove_all(root);
}
