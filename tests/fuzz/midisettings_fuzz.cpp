// MIDI settings files ("midi@<driver>.txt") of any bytes, read for the loopback driver: only MIDI settings
// and the driver's own messages are taken, every other line refused. Each input's changes are undone after
// it (ports it had made deleted, the loopback ports' settings put back), and then written and read back: the
// file the system writes reads back to the same settings. Nothing may crash or leak.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "devices/midi/sysmidi.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Settings {
    t_midiportinfo *port;
    long direction;
    short abbrev, offset;
    char enabled, mapping;
};

std::vector<Settings> s_start;
object *s_driver = nullptr;

std::vector<Settings> now()
{
    std::vector<Settings> out;
    for (long direction : {1L, 0L}) {
        t_linklist *list = sysmidi_getports(direction);
        for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
            auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
            out.push_back({p, direction, p->p_abbrev, p->p_chanoffset, p->p_enabled, p->p_mappingenable});
        }
    }
    return out;
}

bool same(const std::vector<Settings> &a, const std::vector<Settings> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].port != b[i].port || a[i].abbrev != b[i].abbrev || a[i].offset != b[i].offset ||
            a[i].enabled != b[i].enabled || a[i].mapping != b[i].mapping)
            return false;
    return true;
}

/* Deletes the ports an input made and puts the others' settings back. */
void undo()
{
    for (long direction : {1L, 0L}) {
        t_linklist *list = sysmidi_getports(direction);
        for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
            auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
            bool kept = false;
            for (const Settings &s : s_start)
                kept = kept || s.port == p;
            if (!kept)
                p->p_deletemark = 1;
        }
        sysmidi_deletemarked(direction);
    }
    for (const Settings &s : s_start) {
        s.port->p_abbrev = s.abbrev;
        s.port->p_chanoffset = s.offset;
        s.port->p_enabled = s.enabled;
        s.port->p_mappingenable = s.mapping;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("midisettings").c_str(), 1);
    fuzz_startup();
    t_midiportinfo *p = sysmidi_nametoport(gensym("from loopback 1"), 1);
    FUZZ_CHECK(p && p->p_driver);
    s_driver = p->p_driver;
    s_start = now();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    sysmidi_readprefstext(s_driver, reinterpret_cast<const char *>(data), (long)size);
    // What the input left is saved and read back over the settings of the start: the same settings again.
    const std::vector<Settings> after = now();
    if (sysmidi_saveprefs(s_driver) == 0) {
        for (const Settings &s : s_start) {
            s.port->p_abbrev = s.abbrev;
            s.port->p_chanoffset = s.offset;
            s.port->p_enabled = s.enabled;
            s.port->p_mappingenable = s.mapping;
        }
        FUZZ_CHECK(sysmidi_restoreprefs(s_driver) == 0);
        const std::vector<Settings> back = now();
        bool kept = back.size() == after.size();
        for (size_t i = 0; kept && i < s_start.size(); i++)
            kept = same({back[i]}, {after[i]});
        FUZZ_CHECK(kept);
    }
    undo();
    FUZZ_CHECK(same(now(), s_start));
    fuzz_drain_posts();
    return 0;
}
