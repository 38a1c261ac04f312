// Text that arrives as a drag's description (any program's, or a forged address): it names the live drag only
// when it is exactly that drag's own text form, and is never followed as an address. The input also chooses
// whether a drag is live, and may carry the live drag's form inside it, to reach the near misses.
#include "fuzz_support.h"

#include "patcher/editing/edits/drop.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1024)
        return 0;
    const uint8_t mode = data[0];
    std::string text((const char *)data + 1, size - 1);
    t_jdrag *live = (mode & 1) ? jdrag_new() : nullptr;
    const std::string form = live ? jdrag_tostring(live) : std::string();
    // "@@" in the input stands for the live drag's form, so that it can be embedded, cut or padded.
    for (size_t at = text.find("@@"); live && at != std::string::npos; at = text.find("@@", at + form.size()))
        text.replace(at, 2, form);
    const size_t nul = text.find('\0');
    const std::string asC = nul == std::string::npos ? text : text.substr(0, nul);
    t_jdrag *liveNow = jdrag_getlive();
    FUZZ_CHECK(!live || liveNow == live);
    const std::string liveForm = liveNow ? jdrag_tostring(liveNow) : std::string();
    t_jdrag *got = jdrag_fromstring(asC.c_str());
    FUZZ_CHECK(got == (liveNow && asC == liveForm ? liveNow : nullptr));
    if (live) {
        object_free(live);
        FUZZ_CHECK(jdrag_fromstring(form.c_str()) == nullptr);
    }
    return 0;
}
