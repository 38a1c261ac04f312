// The sound-file header readers over any bytes, from a file handle over memory: the AIFF walk with both
// blocks, the AU header and the WAVE walk, whole and cut short. The blocks are at least their minimum sizes,
// and every marker the marker block counts lies whole inside it.
#include "fuzz_support.h"

#include "devices/audio/soundfile/sfheader.h"
#include "kernel/memory/sysmem.h"
#include "kernel/system/sysfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void check_marks(const unsigned char *b, t_ptr_size size)
{
    uint16_t count = 0;
    std::memcpy(&count, b + 8, 2);
    t_ptr_size p = 10;
    for (uint16_t i = 0; i < count; i++) {
        FUZZ_CHECK(p + 7 <= size);
        const t_ptr_size len = b[p + 6];
        p += 7 + len + (len % 2 == 0 ? 1 : 0);
        FUZZ_CHECK(p <= size);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> bytes(data, data + size);
    for (size_t length : {size, size / 2}) {
        for (int reader = 0; reader < 3; reader++) {
            t_filehandle fh = nullptr;
            if (sysfile_openptrsize(bytes.data(), (t_ptr_size)length, 0, &fh) != 0 || !fh)
                continue;
            t_soundfile_info info;
            std::memset(&info, 0, sizeof(info));
            const short err = reader == 0 ? aiff_getinfo(fh, &info) : reader == 1 ? au_getinfo(fh, &info)
                                                                                  : wave_getinfo(fh, &info);
            FUZZ_CHECK(err == 0 || err == -1);
            if (info.instblock)
                FUZZ_CHECK(sysmem_ptrsize((t_ptr)info.instblock) >= 28);
            if (info.markblock) {
                const t_ptr_size n = sysmem_ptrsize((t_ptr)info.markblock);
                FUZZ_CHECK(n >= 272);
                check_marks((const unsigned char *)info.markblock, n);
            }
            FUZZ_CHECK(reader == 0 || (!info.instblock && !info.markblock));
            sysmem_freeptr(info.instblock);
            sysmem_freeptr(info.markblock);
            sysfile_close(fh);
        }
    }
    fuzz_drain_posts();
    return 0;
}
