// The retired entry points older plug-ins still call: each posts its one fixed line (a bug report or an
// error) or nothing, every time it is called, whatever arguments it is given (none is read or formatted into
// the line), and the two that answer a pointer answer null.
#include <gtest/gtest.h>

#include "postcapture.h"
#include "ui/windows/retired/retired.h"

#include <functional>
#include <string>

namespace retired_tests {
namespace {

TEST(RetiredEntryPoints, EachPostsItsFixedLineEveryTimeAndReadsNoArgument)
{
    int dummy = 0;
    const char *format = "%s %n %d";   // formatted, it would crash or show in the line
    struct Case {
        const char *name;
        std::function<void *()> call;
        std::string line;   // posted once per call ("" for none)
    } cases[] = {
        {"plug_setloopfun", [&]() -> void * { plug_setloopfun(&dummy, format, 7); return nullptr; },
         "bug: plug_setloopfun: no longer supported in plix 5.\n"},
        {"plixupdatechecker_init", []() -> void * { plixupdatechecker_init(); return nullptr; }, ""},
        {"plixupdatechecker_new", [&]() -> void * { return plixupdatechecker_new(&dummy); }, ""},
        {"plixupdatechecker_startcheck", [&]() -> void * { plixupdatechecker_startcheck(format, 1.5); return nullptr; }, ""},
        {"CopyFromGWorld", [&]() -> void * { CopyFromGWorld(format, &dummy); return nullptr; },
         "bug: CopyFromGWorld: not supported on 64 bit build of plix\n"},
        {"GWorldFromPict", [&]() -> void * { GWorldFromPict(format); return nullptr; },
         "bug: GWorldFromPict: no longer supported\n"},
        {"drawstr", [&]() -> void * { drawstr(format, 3, 4); return nullptr; }, "bug: drawstr: no longer supported\n"},
        {"ed_new", [&]() -> void * { return ed_new(format, &dummy); }, "error: ed_new: no longer supported\n"},
        {"ed_settext", [&]() -> void * { ed_settext(&dummy, format, 12L); return nullptr; },
         "error: ed_settext: no longer supported\n"},
        {"ed_vis", [&]() -> void * { ed_vis(&dummy); return nullptr; }, "error: ed_vis: no longer supported\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostCapture cap;
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(cap.text(), c.line + c.line);
    }
    // Without arguments too.
    PostCapture cap;
    EXPECT_EQ(ed_new(), nullptr);
    plug_setloopfun();
    EXPECT_EQ(cap.text(), "error: ed_new: no longer supported\nbug: plug_setloopfun: no longer supported in plix 5.\n");
}

} // namespace
} // namespace retired_tests
