// The ELF header check of bundle executables and the standard error capture, on their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <elf.h>
#include <string>
#include <unistd.h>

#include "platform/platform_bundles.h"
#include "platform/platform_stderrcapture.h"

namespace {

// Feeds hand-made ELF beginnings to the platform's check as plain bytes in memory, so no foreign
// executable is needed. The header builder writes a field only where the requested size has room
// for it and leaves the rest zero, which lets the case table cut a header short at an exact byte.
// The table compares against a fixed identity instead of the running machine's, so its verdicts
// are the same on any host. The capture tests work on the process-wide stderr, so a capture has to
// end before later output is checked.
std::string header(unsigned char cls, unsigned char data, unsigned short machine, size_t size = 64)
{
    std::string h(size, '\0');
    const char magic[] = {0x7f, 'E', 'L', 'F'};
    for (size_t i = 0; i < 4 && i < size; i++)
        h[i] = magic[i];
    if (size > EI_DATA) {
        h[EI_CLASS] = static_cast<char>(cls);
        h[EI_DATA] = static_cast<char>(data);
    }
    // The machine number fills bytes 18 and 19, so 20 bytes are the least that hold it.
    if (size >= 20) {
        // Any order value but big-endian, even an invalid one, is written low byte first:
        // EM_X86_64 (0x3e) becomes 3e 00, or 00 3e when big-endian.
        bool little = data != ELFDATA2MSB;
        h[18] = static_cast<char>(little ? machine & 0xff : machine >> 8);
        h[19] = static_cast<char>(little ? machine >> 8 : machine & 0xff);
    }
    return h;
}

struct ElfCase {
    const char *what;
    std::string bytes;
    int expected;
};

TEST(PlatformElfCheck, TellsThisMachineFromOthersAndNonElfBytes)
{
    const platform_elfid self = {ELFCLASS64, ELFDATA2LSB, EM_X86_64};
    const ElfCase cases[] = {
        {"this machine", header(ELFCLASS64, ELFDATA2LSB, EM_X86_64), PLATFORM_ELF_SAMEMACHINE},
        {"another machine", header(ELFCLASS64, ELFDATA2LSB, EM_AARCH64), PLATFORM_ELF_OTHERMACHINE},
        {"32-bit", header(ELFCLASS32, ELFDATA2LSB, EM_X86_64), PLATFORM_ELF_OTHERMACHINE},
        // Big-endian: the machine bytes are read in the file's order (0x003e would read as 0x3e00 otherwise).
        {"big-endian", header(ELFCLASS64, ELFDATA2MSB, EM_X86_64), PLATFORM_ELF_OTHERMACHINE},
        {"twenty bytes", header(ELFCLASS64, ELFDATA2LSB, EM_X86_64, 20), PLATFORM_ELF_SAMEMACHINE},
        {"nineteen bytes", header(ELFCLASS64, ELFDATA2LSB, EM_X86_64, 19), PLATFORM_ELF_NOTELF},
        {"unknown class", header(3, ELFDATA2LSB, EM_X86_64), PLATFORM_ELF_NOTELF},
        {"unknown byte order", header(ELFCLASS64, 0, EM_X86_64), PLATFORM_ELF_NOTELF},
        {"script", std::string("#!/bin/sh\n") + std::string(60, ' '), PLATFORM_ELF_NOTELF},
        {"empty", std::string(), PLATFORM_ELF_NOTELF},
    };
    for (const ElfCase &c : cases) {
        auto bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
        EXPECT_EQ(platform_elf_check(bytes, c.bytes.size(), &self), c.expected) << c.what;
    }
    platform_elfid id{};
    // EM_PPC64 is 21, stored here as 00 15; read in the wrong order it would come out as 0x1500.
    std::string big = header(ELFCLASS64, ELFDATA2MSB, EM_PPC64);
    ASSERT_EQ(platform_elf_readid(reinterpret_cast<const unsigned char *>(big.data()), big.size(), &id), 1);
    EXPECT_EQ(id.e_machine, EM_PPC64);
    EXPECT_EQ(id.e_data, ELFDATA2MSB);
}

TEST(PlatformElfCheck, ThisProcessIsItsOwnMachine)
{
    const platform_elfid *self = platform_elf_self();
    EXPECT_EQ(self->e_class, sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32);
    EXPECT_NE(self->e_machine, EM_NONE);
}

TEST(PlatformStderrCapture, OneCaptureAtATimeAndTheStreamComesBack)
{
    // The test framework's capture goes outermost, so the text after the inner capture's end shows
    // that stderr was put back to where it pointed before.
    testing::internal::CaptureStderr();
    ASSERT_EQ(platform_stderrcapture_begin(nullptr), 0);
    EXPECT_EQ(platform_stderrcapture_begin(nullptr), 1); // nested: refused, nothing changes
    std::fputs("captured\n", stderr);
    platform_stderrcapture_end();
    EXPECT_FALSE(platform_stderrcapture_active());
    std::fputs("not captured\n", stderr);
    std::string lines;
    // The bar after each line makes both the number of calls and the missing newline visible in
    // one comparison.
    platform_stderrcapture_lines(256, [](void *ctx, const char *line) {
        *static_cast<std::string *>(ctx) += std::string(line) + "|";
    }, &lines);
    EXPECT_EQ(lines, "captured|");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "not captured\n");
}

TEST(PlatformStderrCapture, AFolderThatCannotHoldTheFileLeavesStderrAlone)
{
    EXPECT_EQ(platform_stderrcapture_begin("/nonexistent-folder-for-capture"), -1);
    EXPECT_FALSE(platform_stderrcapture_active());
}

} // namespace
