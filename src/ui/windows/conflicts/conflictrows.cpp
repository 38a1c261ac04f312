/*
** The conflict-resolver's rows (see conflictrows.h). Nothing here keeps state but the translated texts.
*/
#include "ui/windows/conflicts/conflictrows.h"

#include "data/translate/translate.h"
#include "files/collectives/collmerge.h"
#include "kernel/system/systime.h"

#include <cassert>
#include <cstdio>

namespace {

// The type that resolveconflicts_infostr tests for when it leaves out the size.
constexpr t_fourcc k_bundletype = PLIX_FOURCC('i', 'L', 'a', 'X');

struct Texts {
    std::string choose, device, disk, none, usedevice, usedisk, newer, older;
    std::string mb, kb, bytes;
};

// The table is a function-local static filled by the first call, so str_tr runs once for each text
// and every later call returns the same strings. Members that hold %s or %ld are formats and go
// through fill() before they are shown.
const Texts &texts()
{
    static const Texts t = [] {
        Texts x;
        x.choose = str_tr("Choose...");
        x.device = std::string("\xE2\x86\x90 ") + str_tr("Use Device Version");
        x.disk = std::string(str_tr("Use Disk Version")) + " \xE2\x86\x92";
        x.none = str_tr("No Action");
        x.usedevice = std::string("\xE2\x86\x90 ") + str_tr("Use (%s) Device Version");
        x.usedisk = std::string(str_tr("Use (%s) Disk Version")) + " \xE2\x86\x92";
        x.newer = str_tr("Newer");
        x.older = str_tr("Older");
        x.mb = str_tr(" - %ld MB");
        x.kb = str_tr(" - %ld KB");
        x.bytes = str_tr(" - %ld bytes");
        return x;
    }();
    return t;
}

// One %s of a translated format filled; a translation without it keeps its own text.
std::string fill(const std::string &format, const std::string &word)
{
    // The format is searched, not handed to printf, so a translation that lacks the marker or
    // holds other percent signs can't make it read an argument that isn't there. Only the first %s
    // is replaced.
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + word + format.substr(at + 2);
}

// One %ld of a translated format filled.
std::string fill(const std::string &format, long n)
{
    const size_t at = format.find("%ld");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + std::to_string(n) + format.substr(at + 3);
}

} // namespace

t_xpcentry *resolveconflicts_getnthconflict(t_xpcoll *x, long n)
{
    if (!x || n < 1)
        return nullptr;
    // The && lowers n on conflicts only, so other entries don't count. With n = 2 the first
    // conflict brings n to 1 and the second brings it to 0 and is returned.
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        if (xpcentry_isconflict(e) && --n == 0)
            return e;
    return nullptr;
}

std::string resolveconflicts_infostr(t_fourcc type, uint32_t date, long size)
{
    t_datetime d;
    systime_secondstodate(date, &d);
    char buf[256] = "";
    sysdateformat_formatdatetime(&d, SYSDATEFORMAT_RELATIVE, 0, buf, (long)sizeof buf);
    std::string out = buf;
    if (type == k_bundletype)
        return out;
    const Texts &t = texts();
    // Whole units, rounded down: 1023 stays in bytes, 2047 gives 1 KB, 1048575 gives 1023 KB and
    // 1048576 gives 1 MB.
    if (size > 1048575)
        out += fill(t.mb, size / 1048576);
    else if (size >= 1024)
        out += fill(t.kb, size / 1024);
    else
        out += fill(t.bytes, size);
    return out;
}

std::string resolveconflicts_actiontext(long action)
{
    if (action == XPCENTRY_MERGE_USECOLLECTIVE)
        return texts().device;
    if (action == XPCENTRY_MERGE_USEDISK)
        return texts().disk;
    return texts().choose;
}

void resolveconflicts_menuitems(const t_xpcentry *e, std::string items[3])
{
    assert(e);
    const Texts &t = texts();
    // The index here is the menu item number that resolveconflicts_actionvalue and
    // resolveconflicts_itemaction use, so the three must keep the same order.
    items[0] = t.none;
    // Both tests are strict, so equal dates give the "Older" word on both items.
    items[1] = fill(t.usedevice, e->e_moddate > e->e_diskmoddate ? t.newer : t.older);
    items[2] = fill(t.usedisk, e->e_diskmoddate > e->e_moddate ? t.newer : t.older);
}

long resolveconflicts_actionvalue(long action)
{
    return action == XPCENTRY_MERGE_USECOLLECTIVE ? 1 : action == XPCENTRY_MERGE_USEDISK ? 2 : 0;
}

long resolveconflicts_itemaction(long item)
{
    return item == 1 ? XPCENTRY_MERGE_USECOLLECTIVE : item == 2 ? XPCENTRY_MERGE_USEDISK : XPCENTRY_MERGE_UNDECIDED;
}

bool resolveconflicts_actionundecided(long action)
{
    // Any value but the two choices counts as undecided, which matches the "Choose..." that
    // resolveconflicts_actiontext falls back to.
    return action != XPCENTRY_MERGE_USECOLLECTIVE && action != XPCENTRY_MERGE_USEDISK;
}

std::string resolveconflicts_listline(long i, const t_xpcentry *e)
{
    assert(e);
    char head[64];
    std::snprintf(head, sizeof head, "conflict %ld: ", i);
    return std::string(head) + (e->e_filename ? e->e_filename->s_name : "") + ": device (" +
           resolveconflicts_infostr(e->e_type, e->e_moddate, e->e_size) + "), disk (" +
           resolveconflicts_infostr(e->e_type, e->e_diskmoddate, e->e_disksize) + ")";
}
