// Test bundles for the plug-in tests.
#include "files/plugins/plugins_helper.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <filesystem>

#include "platform/platform_bundles.h"

namespace fs = std::filesystem;

// When bytes is null the Linux folder is still created but stays empty, giving a bundle that has a
// property list and no executable. An empty string is different: it writes a zero-length
// executable.
void make_bundle_with(const TempFolder &folder, const std::string &name, const std::string *bytes)
{
    fs::create_directories(folder.full(name + ".qxo/Contents/Linux"));
    folder.write(name + ".qxo/Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>\n");
    if (bytes)
        folder.write(name + ".qxo/Contents/Linux/" + name + ".so", *bytes);
}

void copy_test_bundle(const TempFolder &folder, const std::string &fixture, const std::string &name)
{
    fs::path from = fs::path(PLIX_TEST_BUNDLES) / (fixture + ".qxo");
    // The fatal assertion returns from this helper only, so the calling test carries on without a
    // bundle unless it checks for the failure itself.
    ASSERT_TRUE(fs::exists(from / "Contents/Linux" / (fixture + ".so"))) << from;
    fs::path to = folder.full(name + ".qxo");
    fs::copy(from, to, fs::copy_options::recursive);
    if (fixture != name)
        fs::rename(to / "Contents/Linux" / (fixture + ".so"), to / "Contents/Linux" / (name + ".so"));
}

std::string elf_header_for_other_machine()
{
    const platform_elfid *self = platform_elf_self();
    unsigned short other = self->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    std::string head(64, '\0');
    head[0] = 0x7f;
    head[1] = 'E';
    head[2] = 'L';
    head[3] = 'F';
    head[EI_CLASS] = static_cast<char>(self->e_class);
    head[EI_DATA] = static_cast<char>(self->e_data);
    head[EI_VERSION] = EV_CURRENT;
    bool little = self->e_data == ELFDATA2LSB;
    // Offsets 16 and 18 are the two-byte e_type and e_machine, stored in the byte order declared
    // above. On little-endian x86-64, other is EM_AARCH64 (183), written as b7 00.
    head[16] = static_cast<char>(little ? ET_DYN : 0);
    head[17] = static_cast<char>(little ? 0 : ET_DYN);
    head[18] = static_cast<char>(little ? other & 0xff : other >> 8);
    head[19] = static_cast<char>(little ? other >> 8 : other & 0xff);
    return head;
}
