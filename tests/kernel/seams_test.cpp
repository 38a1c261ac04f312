// The kernel's seams into the layers above it: the whole-system start fills every call, and an empty
// seam answers its documented "nothing" (the kernel runs without the layers above).
#include <gtest/gtest.h>

#include "console/postrow.h"
#include "kernel/seams.h"
#include "kernel/symbols/atom.h"
#include "platform/platform_seams.h"

#include <cstring>

namespace {

// Every field of a seam record is a function pointer; none may be left empty after start-up.
template <typename Seam> void expect_all_filled(const Seam &s, const char *name)
{
    static_assert(sizeof(Seam) % sizeof(void (*)(void)) == 0, "seam records hold function pointers only");
    void (*calls[sizeof(Seam) / sizeof(void (*)(void))])(void);
    std::memcpy(calls, &s, sizeof calls);
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; i++)
        EXPECT_NE(calls[i], nullptr) << name << " call " << i << " is empty";
}

// Puts one seam record back to its defaults (what it holds with no provider) for the life of the guard.
template <typename Seam> struct emptied {
    Seam &seam;
    Seam saved;
    emptied(Seam &s, const Seam &defaults) : seam(s), saved(s) { seam = defaults; }
    ~emptied() { seam = saved; }
};

} // namespace

TEST(KernelSeams, StartUpFillsEverySeam)
{
    expect_all_filled(g_kernel_consoleseams, "console");
    expect_all_filled(g_kernel_fileseams, "files");
    expect_all_filled(g_kernel_objectseams, "objects");
    expect_all_filled(g_kernel_uiseams, "ui");
    expect_all_filled(g_platform_seams, "platform");
}

TEST(KernelSeams, EmptyFileSeamFindsNothing)
{
    emptied<kernel_fileseams> guard(g_kernel_fileseams, g_kernel_fileseams_defaults);
    t_filehandle fh = reinterpret_cast<t_filehandle>(&guard);
    EXPECT_EQ(seam_path_opensysfile("anything", 0, &fh, SEAM_PATH_READ_PERM), -1);
    EXPECT_EQ(fh, nullptr);
    fh = reinterpret_cast<t_filehandle>(&guard);
    EXPECT_EQ(seam_path_createsysfile("anything", 0, 0, &fh), -1);
    EXPECT_EQ(fh, nullptr);
    EXPECT_EQ(seam_path_deletefile("anything", 0), -1);
    EXPECT_EQ(seam_path_overwritefile("a", 0, "b", 0), -1);
    char full[SEAM_MAX_PATH_CHARS];
    EXPECT_EQ(seam_path_topathname(0, "anything", full), -1);
    char fullpath = 1;
    EXPECT_EQ(seam_path_namehasseparators("/a/b", &fullpath), 0);
    EXPECT_EQ(fullpath, 0);
    short n = 5;
    atom padded[SEAM_ARGPAD_COUNT];
    seam_argpad(0, nullptr, &n, padded);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(seam_fileload_unique("anything", 0, 0, 1), nullptr);
}

TEST(KernelSeams, EmptyConsoleAndUiSeamsShowNothing)
{
    postrow_drain(-1, [](void *, const postrow *) {}, nullptr);
    {
        emptied<kernel_consoleseams> console(g_kernel_consoleseams, g_kernel_consoleseams_defaults);
        emptied<kernel_uiseams> ui(g_kernel_uiseams, g_kernel_uiseams_defaults);
        EXPECT_EQ(seam_postrow_refname(nullptr), nullptr);
        char *text = reinterpret_cast<char *>(&console);
        EXPECT_EQ(seam_dictionary_stringify(nullptr, &text), -1);
        EXPECT_EQ(text, nullptr);
        seam_object_poststring(nullptr, POSTLINE_POST, POSTLINE_FLAGS_LINE, "goes nowhere");
        seam_ouchstring("%s", "goes nowhere");
        seam_readerror("nowhere");
    }
    EXPECT_EQ(postrow_drain(-1, [](void *, const postrow *) {}, nullptr), 0);
    // Filled again, the same calls reach the console.
    seam_ouchstring("%s", "shown");
    seam_readerror("shown");
    EXPECT_EQ(postrow_drain(-1, [](void *, const postrow *) {}, nullptr), 2);
}
