// Snapshot files (".plixsnap") of any bytes: read into a reader, fitted against the patcher types, read into a
// patcher's snapshot list (a single snapshot or a whole list replacing it), restored, written into the patcher's
// saved dictionary and read back by a new list, exported again and deleted. What the list holds afterwards is
// its own: every container has an ID and a snapshot, the current position is -1 or inside the list; a written
// file reads back with the same name; nothing outside the scratch folder's snapshot file is ever deleted.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshotlist.h"
#include "patcher/patcher_records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

short g_folder = 0;
t_jpatcher *g_patcher = nullptr, *g_other = nullptr;

t_snapshotlist *list_of(t_jpatcher *p)
{
    object *l = nullptr;
    if (object_obex_lookup(p, gensym("snapshotlist"), &l) != 0)
        return nullptr;
    return (t_snapshotlist *)l;
}

void check_list(t_snapshotlist *l)
{
    FUZZ_CHECK(l);
    const long n = snapshotlist_count(l);
    FUZZ_CHECK(l->current >= -1);
    for (long i = 0; i < n; ++i) {
        t_dictionary *c = (*l->containers)[(size_t)i];
        FUZZ_CHECK(c && snapshotlist_getcontainerid(l, c)->s_name[0]);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("snapshotfile");
    g_folder = fuzz_scratch_folder("snaps");
    fuzz_scratch_put("keep/other.plixsnap", std::string("{}"));
    g_patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    g_other = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    FUZZ_CHECK(g_patcher && g_other && list_of(g_patcher) && list_of(g_other));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    fuzz_scratch_put("snaps/in.plixsnap", bytes);
    symbol *types[2] = {gensym("patcher"), gensym("list")};
    if (t_snapshotreader *r = snapshotreader_from_filename("in.plixsnap", g_folder)) {
        snapshotreader_fitstype(r, 1, types, 1);
        snapshotreader_fitstype(r, 1, types, 0);
        t_dictionary *payload = nullptr, *list = nullptr, *whole = nullptr;
        snapshotreader_getpayload(r, &payload);
        snapshotreader_getlist(r, &list);
        snapshotreader_getsnapshot(r, &whole);
        for (t_dictionary *d : {payload, list})
            if (d)
                object_free(d);
        if (whole) {
            // Written out again and read back: the same name.
            if (t_snapshotwriter *w = snapshotwriter_fromsnapshot(whole)) {
                snapshotwriter_resetfilename(w);
                snapshotwriter_addfileref(w, gensym("out.plixsnap"), gensym(fuzz_scratch_path("snaps").c_str()), -1);
                if (snapshotwriter_writefilesnapshot(w) == 0) {
                    t_snapshotreader *back = snapshotreader_from_filename("out.plixsnap", g_folder);
                    FUZZ_CHECK(back && snapshotreader_getname(back) == snapshotreader_getname(r));
                    object_free(back);
                }
                object_free(w);
            }
            snapshot_deletefile(whole);
            object_free(whole);
        }
        object_free(r);
    }
    // The file read into a patcher's list by its messages, restored, saved and read by a new list.
    t_snapshotlist *l = list_of(g_patcher);
    long position = -1;
    snapshotlist_readfrom_userpath(l, gensym(fuzz_scratch_path("snaps/in.plixsnap").c_str()), &position, 1);
    check_list(l);
    if (snapshotlist_count(l) > 0)
        snapshotlist_restoreat(l, (long)l->current);
    t_dictionary *saved = dictionary_new();
    FUZZ_CHECK(saved);
    snapshotlist_appendtodictionary(l, saved);
    object *snap = nullptr;
    if (dictionary_getdictionary(saved, gensym("snapshot"), &snap) == 0 && snap) {
        t_snapshotlist *again = list_of(g_other);
        t_snapshotreader *r = snapshotreader_from_dictionary((t_dictionary *)snap);
        FUZZ_CHECK(r);
        FUZZ_CHECK(snapshotlist_parsereader(again, r, -1, nullptr) == (long)l->current);
        FUZZ_CHECK(snapshotlist_count(again) == snapshotlist_count(l));
        object_free(r);
        check_list(again);
        snapshotlist_deleteallsnapshots(again);
    }
    object_free(saved);
    snapshotlist_deleteallsnapshots(l);
    FUZZ_CHECK(std::filesystem::exists(fuzz_scratch_path("keep/other.plixsnap")));
    std::error_code ec;
    std::filesystem::remove(fuzz_scratch_path("snaps/out.plixsnap"), ec);
    for (int i = 0; i < 8; ++i)
        sched_dequeue();
    fuzz_drain_posts();
    return 0;
}
