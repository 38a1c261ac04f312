// The text-file reader over any bytes, read from a file handle over memory with every line-ending request,
// with and without the encoding step, whole and cut short. Text it brings to UTF-8 is valid UTF-8.
#include "fuzz_support.h"

#include "kernel/memory/sysmem.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/charset.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    charset_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const long flags[] = {0, TEXT_LB_NATIVE, TEXT_LB_MAC, TEXT_LB_PC, TEXT_LB_UNIX,
                                 TEXT_LB_PC | TEXT_NULL_TERMINATE, TEXT_ENCODING_USE_FILE | TEXT_LB_MAC};
    std::vector<char> bytes(data, data + size);
    for (long f : flags) {
        for (uint64_t maxlen : {(uint64_t)0, (uint64_t)size / 2}) {
            t_filehandle fh = nullptr;
            if (sysfile_openptrsize(bytes.data(), (t_ptr_size)size, 0, &fh) != 0 || !fh)
                continue;
            t_handle h = sysmem_newhandle(0);
            FUZZ_CHECK(h);
            t_plixerr err = sysfile_readtextfile(fh, h, maxlen, f);
            long n = (long)sysmem_handlesize(h);
            if (err == 0 && !(f & TEXT_ENCODING_USE_FILE)) {
                long textlen = (f & TEXT_NULL_TERMINATE) && n > 0 ? n - 1 : n;
                FUZZ_CHECK(charset_isvalidutf8(*h, textlen, nullptr));
            }
            sysmem_freehandle(h);
            sysfile_close(fh);
        }
    }
    fuzz_drain_posts();
    return 0;
}
