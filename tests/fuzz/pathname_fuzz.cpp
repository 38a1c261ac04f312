// Fuzz target for the path-name readers: any bytes as a name, converted into every style and kind and
// normalised with every separator, plus the splitting helpers. The outputs must stay within their
// buffers and be terminated; the first two bytes choose the style and kind.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/files.h"
#include "plix_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (plix_startup(), true);
    (void)started;
    if (size < 2)
        return 0;
    long style = data[0] % 6, kind = data[1] % 13;
    std::string name(reinterpret_cast<const char *>(data + 2), size - 2);
    name = name.c_str(); // names end at their first zero byte
    char out[MAX_PATH_CHARS];
    short err = path_nameconform(name.c_str(), out, style, kind == 10 ? 0 : kind);
    assert(std::strlen(out) < MAX_PATH_CHARS);
    assert(err == 0 || out[0] == 0);
    if (name.size() < MAX_PATH_CHARS) {
        for (char sep : {'/', ':', '\\'}) {
            char buf[MAX_PATH_CHARS];
            std::memcpy(buf, name.c_str(), name.size() + 1);
            path_normalize(buf, sep);
            assert(std::strlen(buf) <= name.size() + 1);
        }
    }
    char a[MAX_PATH_CHARS], b[MAX_PATH_CHARS];
    path_splitnames(name.c_str(), a, b);
    path_lastname(name.c_str(), a);
    path_namefrompathname(name.c_str(), b);
    char full = 0;
    path_namehasseparators(name.c_str(), &full);
    (void)path_getstyle(name.c_str());
    (void)path_getseparator(name.c_str());
    return 0;
}
