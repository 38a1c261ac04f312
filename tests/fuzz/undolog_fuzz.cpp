// The crash-recovery log's reader over any bytes. What it accepts is a dictionary whose "undo" entry loads
// into an undo manager and replays (onto no target) for any saved serial number the input names, leaving
// stacks whose serial numbers keep their order and lie at or below the last one given out. An input that
// begins with 'F' is turned into a log first: the rest, cut at each byte 0x1e, gives the records' texts,
// framed with their right lengths and checksums, so that the replay of any records is reached too.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_editing.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <zlib.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string framed;
    if (size > 0 && data[0] == 'F') {
        framed = "plix-undo-log 1\n";
        std::string rest((const char *)data + 1, size - 1);
        size_t at = 0;
        while (at <= rest.size()) {
            size_t end = rest.find('\x1e', at);
            if (end == std::string::npos)
                end = rest.size();
            const std::string body = rest.substr(at, end - at);
            char head[48];
            std::snprintf(head, sizeof head, "%zu %08lx\n", body.size(),
                          (unsigned long)crc32(0L, (const Bytef *)body.data(), (uInt)body.size()));
            framed += head + body + "\n";
            at = end + 1;
        }
        data = (const uint8_t *)framed.data();
        size = framed.size();
    }
    t_dictionary *d = undolog_read((const char *)data, (long)size);
    if (d) {
        t_undomanager *m = undomanager_new(nullptr);
        FUZZ_CHECK(m);
        t_atom_long saved = size > 0 ? data[size - 1] : 0;
        FUZZ_CHECK(undomanager_restorefromdictionary(m, d, saved) == 0);
        t_atom_long prev = 0;
        for (t_llelem *e = m->m_undostack->l_head; e; e = e->next) {
            t_atom_long n = static_cast<t_undoable_command *>(e->thing)->c_serialnumber;
            FUZZ_CHECK(n <= m->m_lastserial);
            FUZZ_CHECK(!prev || n < prev);
            prev = n;
        }
        for (t_llelem *e = m->m_redostack->l_head; e; e = e->next)
            FUZZ_CHECK(static_cast<t_undoable_command *>(e->thing)->c_serialnumber <= m->m_lastserial);
        while (undomanager_undo(m) == 0) {
        }
        while (undomanager_redo(m) == 0) {
        }
        object_free(m);
        object_free(d);
    }
    fuzz_drain_posts();
    return 0;
}
