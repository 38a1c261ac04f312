// YAML text of any bytes read into a dictionary. What the reader accepts must be written (the writer never
// fails on what was read), read back to the same dictionary (compared as JSON text), and written again to
// the same YAML text. What it refuses leaves no dictionary and a bounded description.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "data/yaml/yaml.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string as_json(t_dictionary *d)
{
    t_handle h = nullptr;
    FUZZ_CHECK(jsonblob_write((object *)d, &h) == 0);
    std::string s = h && *h ? *h : "";
    sysmem_freehandle(h);
    return s;
}

std::string as_yaml(t_dictionary *d)
{
    t_handle h = nullptr;
    FUZZ_CHECK(yaml_dictionary_totext(d, &h) == 0);
    FUZZ_CHECK(h && *h);
    std::string s = *h;
    sysmem_freehandle(h);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char err[YAML_ERRORSTRING_SIZE];
    t_dictionary *d = nullptr;
    if (yaml_dictionary_fromtext((const char *)data, (long)size, &d, err) != 0) {
        FUZZ_CHECK(d == nullptr);
        FUZZ_CHECK(err[0] && std::strlen(err) < sizeof err);
        fuzz_drain_posts();
        return 0;
    }
    FUZZ_CHECK(d);
    std::string yaml = as_yaml(d);
    t_dictionary *back = nullptr;
    FUZZ_CHECK(yaml_dictionary_fromtext(yaml.data(), (long)yaml.size(), &back, err) == 0);
    FUZZ_CHECK(back);
    FUZZ_CHECK(as_json(back) == as_json(d)); // inf and nan: both written as 0 with a warning, still equal
    FUZZ_CHECK(as_yaml(back) == yaml);
    object_free(back);
    object_free(d);
    fuzz_drain_posts();
    return 0;
}
