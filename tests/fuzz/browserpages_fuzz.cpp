// The browser window's page folders over any bytes as a pane's "info.json" (and, after a zero byte, as the
// downloaded copy's): a base URL is empty or "file://" and the encoded name of the pane's index page, never
// longer than a URL may be, never holding a blank; the downloaded copy is never used, whatever it holds; a
// version is at most 64 bytes.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/symbols/symbol.h"
#include "ui/windows/unibrowser/unibrowser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string s_root;

void write(const std::string &name, const std::string &bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    FUZZ_CHECK(out.good());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    s_root = fuzz_scratch_make("browserpages");
    fuzz_startup();
    for (const char *d : {"/docs", "/docs/unibrowser", "/docs/unibrowser/file", "/Updates", "/Updates/unibrowser",
                          "/Updates/unibrowser/file"})
        FUZZ_CHECK(std::filesystem::create_directory(s_root + d) || std::filesystem::is_directory(s_root + d));
    write(s_root + "/docs/unibrowser/file/index.html", "<html></html>");
    write(s_root + "/Updates/unibrowser/file/index.html", "<html></html>");
    unibrowser_initclass();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const std::string all((const char *)data, size);
    const size_t zero = all.find('\0');
    write(s_root + "/docs/unibrowser/file/info.json", all.substr(0, zero));
    write(s_root + "/Updates/unibrowser/file/info.json", zero == std::string::npos ? "" : all.substr(zero + 1));
    const std::string docs = s_root + "/docs", updates = s_root + "/Updates";
    unibrowser_getbasepaths_from(docs.c_str(), updates.c_str());
    const std::string base = unibrowser_baseurl(gensym("file"));
    FUZZ_CHECK(base.size() < UNIBROWSER_URLMAX);
    FUZZ_CHECK(std::strlen(unibrowser_version(gensym("file"))) <= UNIBROWSER_VERSIONMAX);
    if (!base.empty()) {
        FUZZ_CHECK(base.rfind("file://", 0) == 0);
        FUZZ_CHECK(base.find(' ') == std::string::npos);
        FUZZ_CHECK(base.find("/docs/unibrowser/file/index.html") != std::string::npos);
        FUZZ_CHECK(base.find("Updates") == std::string::npos);
        FUZZ_CHECK(unibrowser_version(gensym("file"))[0] != 0);
    }
    FUZZ_CHECK(std::string(unibrowser_baseurl(gensym("docs"))).empty());
    return 0;
}
