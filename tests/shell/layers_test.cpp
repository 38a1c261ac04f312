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

CheckRun run_layers_check(const std::string &args)
{
    return run_script("check_layers.py", args);
}

} // namespace

// The tree as it is: every include runs downward (the script lists any that does not).
TEST(Layers, NoFileIncludesAHeaderOfAHigherLayer)
{
    const CheckRun r = run_layers_check("");
    expect_check_answer(r, false, "");
}

// A tree of layers, low -> mid -> gui/base -> gui/view -> top, the two in gui/ sub-layers of a folder that is
// no layer itself: each case adds one file and says whether the check refuses it and which line of its output
// names it.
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
        {"a sub-layer includes the one below it and a layer below", "gui/view/v.cpp",
         "#include \"gui/base/b.h\"\n#include \"mid/m.h\"\n", false, ""},
        {"a sub-layer includes the one above it", "gui/base/up.cpp", "#include \"gui/view/v.h\"\n", true,
         "src/gui/base/up.cpp:1: includes gui/view/v.h of the layer gui/view, above gui/base"},
        {"a sub-layer includes the one above it beside the file", "gui/base/rel.cpp", "#include \"../view/v.h\"\n",
         true, "src/gui/base/rel.cpp:1: includes ../view/v.h of the layer gui/view, above gui/base"},
        {"a sub-layer includes the layer above the folder", "gui/view/top.cpp", "#include \"top/t.h\"\n", true,
         "src/gui/view/top.cpp:1: includes top/t.h of the layer top, above gui/view"},
        {"a layer below includes a sub-layer", "mid/gui.cpp", "#include \"gui/base/b.h\"\n", true,
         "src/mid/gui.cpp:1: includes gui/base/b.h of the layer gui/base, above mid"},
        {"the layer above includes the highest sub-layer", "top/v.cpp", "#include \"gui/view/v.h\"\n", false, ""},
        {"a file at the top of the folder is of its highest sub-layer", "gui/start.cpp",
         "#include \"gui/view/v.h\"\n#include \"gui/base/b.h\"\n", false, ""},
        {"a file at the top of the folder includes the layer above the folder", "gui/up.cpp",
         "#include \"top/t.h\"\n", true, "src/gui/up.cpp:1: includes top/t.h of the layer top, above gui/view"},
        {"a lower sub-layer includes a file at the top of the folder", "gui/base/start.cpp",
         "#include \"gui/start.h\"\n", true, "src/gui/base/start.cpp:1: includes gui/start.h of the layer gui/view"},
        {"a folder in the folder of sub-layers that is no layer", "gui/stray/x.cpp", "\n", true,
         "src/gui/stray/x.cpp: the folder src/gui/stray is no layer"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(root);
        write_file(root / "PlixLayers.cmake", "set(PLIX_LAYER_NAMES low mid gui/base\n    gui/view top)\n");
        write_file(root / "src/low/l.h", "\n");
        write_file(root / "src/mid/m.h", "#include \"low/l.h\"\n");
        write_file(root / "src/gui/base/b.h", "#include \"mid/m.h\"\n");
        write_file(root / "src/gui/view/v.h", "#include \"gui/base/b.h\"\n");
        write_file(root / "src/gui/start.h", "#include \"gui/view/v.h\"\n");
        write_file(root / "src/top/t.h", "#include \"mid/m.h\"\n");
        write_file(root / "src" / k.file, k.text);
        const CheckRun r = run_layers_check("--src '" + (root / "src").string() + "' --layers '" +
                                (root / "PlixLayers.cmake").string() + "'");
        expect_check_answer(r, k.refused, k.named);
    }
    fs::remove_all(root);
}
