// Fuzz target for the content sniffers and the suffix utilities: the input is sniffed in memory with no
// type list and once per built-in type (so every one of the ten sniffers sees it, first bytes and all),
// written to a file and sniffed there, and read as a file name for the suffix calls.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/files.h"
#include "fuzz_scratch.h"
#include "plix_startup.h"

namespace {
const char *const kTypes[] = {"TEXT", "plxb", "qx@c", "AIFF", "NxTS", "WAVE", "Midi", "GIFf", "JPEG", "MooV"};
short g_folder = 0;

t_fourcc code(const char *s)
{
    return PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    plix_startup();
    fileformat_init();
    fuzz_scratch_make("filesniff");
    g_folder = fuzz_scratch_folder("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_fourcc t = 0;
    fileformat_sniffdata(data, size, &t, nullptr, 0);
    for (const char *type : kTypes) {
        t_fourcc one = code(type);
        fileformat_sniffdata(data, size, &t, &one, 1);
    }
    t_fourcc reversed[10];
    for (int i = 0; i < 10; i++)
        reversed[i] = code(kTypes[9 - i]);
    fileformat_sniffdata(data, size, &t, reversed, 10);

    fuzz_scratch_put("input", data, size);
    fileformat_sniff("input", g_folder, &t, reversed, 10);
    fileformat_filetype("input", g_folder, &t, nullptr, 0, 1);

    std::string name(reinterpret_cast<const char *>(data), size);
    name.resize(std::strlen(name.c_str())); // up to the first zero byte
    char suffix[FILEFORMAT_MAX_SUFFIX];
    std::string base(name.size() + 1, '\0');
    fileformat_suffix(name.c_str(), suffix);
    fileformat_suffix2(name.c_str(), suffix);
    fileformat_isxml_doublesuffix(name.c_str(), suffix);
    fileformat_divide(name.c_str(), suffix, base.data());
    fileformat_type(name.c_str(), &t);
    fileformat_typesuffix(name.c_str(), suffix, nullptr, 0);
    std::string strip = name;
    fileformat_stripsuffixnosub(strip.data(), nullptr, 0, 1);
    return 0;
}
