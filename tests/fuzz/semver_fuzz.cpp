// Semantic versions over any bytes: validity, parsing and ordering. A version compares equal to itself,
// and ordering two versions either way gives opposite answers.
#include "fuzz_support.h"

#include "kernel/text/semver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Two texts: the bytes up to the first zero byte, and those after it.
    std::string all((const char *)data, size);
    size_t cut = all.find('\0');
    std::string a = all.substr(0, cut), b = cut == std::string::npos ? std::string("1.0.0") : all.substr(cut + 1);
    semver_is_valid(a.c_str());
    t_semver va = {}, vb = {};
    long ra = semver_parse(a.c_str(), &va);
    long rb = semver_parse(b.c_str(), &vb);
    if (ra == 0 && rb == 0) {
        FUZZ_CHECK(semver_compare(&va, &va) == 0);
        FUZZ_CHECK(semver_compare(&va, &vb) == -semver_compare(&vb, &va));
    }
    std::free(va.metadata);
    std::free(va.prerelease);
    std::free(vb.metadata);
    std::free(vb.prerelease);
    fuzz_drain_posts();
    return 0;
}
