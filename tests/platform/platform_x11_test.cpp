// The platform layer's X connection: every module that asks the server shares one library load and one
// connection, and the input state, which any thread may ask, shares it with the main thread's queries
// without the connection's requests and replies crossing (an unlocked Xlib connection aborts or answers
// garbage under this load). Tests run under a virtual display (with_display.sh).
#include <gtest/gtest.h>

#include "platform/platform_input.h"
#include "platform/platform_selection.h"
#include "platform/platform_stacking.h"
#include "platform/platform_windowowner.h"
#include "platform/platform_windowshape.h"
#include "platform/platform_x11.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

bool x11test_has_display()
{
    const char *d = std::getenv("DISPLAY");
    return d && *d;
}

// The root window: the one window every server has.
unsigned long x11test_root()
{
    platform_x11::Connection x;
    return x.display() ? x.api().RootOf(x.display()) : 0;
}

} // namespace

TEST(PlatformX11, InputFromManyThreadsBesideMainThreadQueries)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    // Declared first, so that nothing in the process has asked the server before: the threads and the main
    // thread reach the first open together, which loads and connects once.
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; t++)
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 300; i++) {
                // Nothing is held down on the virtual display; a crossed reply shows as a key or button.
                if (cocoa_utils_shiftdown() != 0 || cocoa_utils_leftmousebuttondown() != 0 ||
                    cocoa_utils_keydown(0) != 0)
                    wrong++;
                const long front = platform_process_isfront();
                if (front != 0 && front != 1)
                    wrong++;
            }
        });
    go = true;
    const unsigned long root = x11test_root();
    EXPECT_NE(root, 0u);
    for (int i = 0; root != 0 && i < 300; i++) {
        // The root is no child of itself: it keeps its place; it has no owner.
        const std::vector<unsigned long> windows{root};
        if (platform_stacking_fronttoback(windows) != windows || platform_windowowner_get(root) != 0)
            wrong++;
        (void)platform_clipboard_owner();
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(platform_x11::library_opens(), 1);
    EXPECT_EQ(platform_x11::connection_opens(), 1);
}

TEST(PlatformX11, EveryModuleSharesOneLibraryAndOneConnection)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    (void)cocoa_utils_shiftdown();
    (void)cocoa_utils_keydown(47);
    (void)platform_process_isfront();
    (void)platform_clipboard_owner();
    (void)platform_stacking_fronttoback({x11test_root()});
    (void)platform_windowowner_get(x11test_root());
    (void)platform_windowshape_available();
    EXPECT_EQ(platform_x11::library_opens(), 1);
    EXPECT_EQ(platform_x11::connection_opens(), 1);
    platform_x11::Connection x;
    EXPECT_NE(x.display(), nullptr);
}

TEST(PlatformX11, AQueryOfAWindowThatIsGoneFailsAndTheProcessGoesOn)
{
    ASSERT_TRUE(x11test_has_display()) << "the test needs the virtual display with_display.sh gives";
    // No window has this id (the server's own ids are few and low): Xlib's own handler would end the process.
    const unsigned long gone = 0x1ffffeUL;
    EXPECT_EQ(platform_windowowner_get(gone), 0u);
    EXPECT_EQ(platform_stacking_fronttoback({gone}), (std::vector<unsigned long>{gone}));
    EXPECT_EQ(platform_windowowner_get(x11test_root()), 0u) << "the connection still answers";
    EXPECT_EQ(cocoa_utils_shiftdown(), 0);
}
