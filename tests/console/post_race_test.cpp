// The console is made once even when its first posts come from eight threads at the same moment, and every
// row of every thread arrives once, in the order its thread posted.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/console_helper.h"
#include "console/plixwindow.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"

namespace {

long consoles_registered()
{
    long n = 0;
    symbol **names = nullptr;
    if (object_register_getnames(gensym("nobox"), &n, &names) != PLIX_ERR_NONE)
        return -1;
    long found = 0;
    for (long i = 0; i < n; i++) {
        void *o = object_findregistered(gensym("nobox"), names[i]);
        if (o && object_classname(o) == gensym("plixwindow"))
            found++;
    }
    sysmem_freeptr(names);
    return found;
}

} // namespace

TEST(ConsoleRace, EightFirstPostsMakeOneConsole)
{
    ASSERT_NE(fresh_console(), nullptr);
    ASSERT_EQ(consoles_registered(), 1);
    plixwindow_shutdown();
    ASSERT_EQ(plixwindow_peek(), nullptr);
    ASSERT_EQ(consoles_registered(), 0);

    constexpr int kThreads = 8, kEach = 200;
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t, &waiting] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            for (int i = 0; i < kEach; i++)
                object_poststring(nullptr, 0, 7, (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    for (auto &th : threads)
        th.join();

    t_plixwindow *x = plixwindow_peek();
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(consoles_registered(), 1) << "one console, whoever came first";
    EXPECT_EQ(gensym("__plixwindow__")->s_thing, reinterpret_cast<object *>(x));
    plixwindow_flush(x);
    std::vector<int> next(kThreads, 0);
    long rows = 0;
    for (long i = 0; i < plixwindow_getcount(x); i++) {
        const std::string text = plixwindow_getrow(x, i)->pr_text;
        const size_t colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << text;
        const int t = std::stoi(text.substr(0, colon)), n = std::stoi(text.substr(colon + 1));
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(n, next[static_cast<size_t>(t)]++) << "thread " << t << " in order";
        rows++;
    }
    EXPECT_EQ(rows, kThreads * kEach);
}
