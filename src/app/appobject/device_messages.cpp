/*
** The application object's device patcher messages: "maketqxd" wraps an ordinary patcher file in a device
** file ("ampf" kind, optional "anno" annotation, "ptch" with the source's bytes unchanged) beside the source,
** and "opentqxd" opens a device file's patcher as "testdevice".
** Invariants: the device file is written through the file layer's temporary file, so a failed write leaves an
** old file whole; a source whose device file would pass the reader's 2 GiB block limit is refused, so no
** length field is ever cut; names given with a folder id are plain file names (the file layer refuses others).
*/
#include "app/appobject/appobject.h"

#include "files/devicefiles/devicefiles.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

const t_fourcc kSourceTypes[] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                 PLIX_FOURCC('T', 'E', 'X', 'T')};
const t_fourcc kDeviceType = PLIX_FOURCC('t', 'q', 'x', 'd');

// The device kind of a word: 0 for no kind word.
t_fourcc kind_of(symbol *s)
{
    if (!s)
        return 0;
    const char *w = s->s_name;
    if (!std::strcmp(w, "audio") || !std::strcmp(w, "a"))
        return DEVICEFILE_KIND_AUDIO;
    if (!std::strcmp(w, "midi") || !std::strcmp(w, "m"))
        return DEVICEFILE_KIND_MIDI;
    if (!std::strcmp(w, "instrument") || !std::strcmp(w, "i"))
        return DEVICEFILE_KIND_INSTRUMENT;
    return 0;
}

char *put_tag(char *p, t_fourcc tag)
{
    p[0] = (char)((tag >> 24) & 0xFF);
    p[1] = (char)((tag >> 16) & 0xFF);
    p[2] = (char)((tag >> 8) & 0xFF);
    p[3] = (char)(tag & 0xFF);
    return p + 4;
}

char *put_length(char *p, uint32_t n)
{
    for (int i = 0; i < 4; i++)
        p[i] = (char)((n >> (8 * i)) & 0xFF);
    return p + 4;
}

// The output name: the source name cut at its last "." with ".tqxd" appended.
bool device_name(const char *source, char *out, size_t size)
{
    const char *dot = std::strrchr(source, '.');
    const size_t base = dot ? (size_t)(dot - source) : std::strlen(source);
    if (base + 6 > size)
        return false;
    std::memcpy(out, source, base);
    std::memcpy(out + base, ".tqxd", 6);
    return true;
}

} // namespace

extern "C" {

void plix_maketqxd(t_plix *, symbol *, long ac, atom *av)
{
    t_fourcc kind = DEVICEFILE_KIND_AUDIO;
    bool firstisname = false;
    if (ac >= 1 && av && atom_gettype(av) == A_SYM && atom_getsym(av)->s_name[0]) {
        const t_fourcc k = kind_of(atom_getsym(av));
        if (k)
            kind = k;
        else
            firstisname = ac == 2;
    }
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    bool named = false;
    if (ac == 2) {
        const atom *n = firstisname ? av : av + 1;
        if (atom_gettype(n) == A_SYM && atom_getsym(n)->s_name[0]) {
            std::strncpy(name, atom_getsym(n)->s_name, sizeof name - 1);
            t_fourcc type = 0;
            named = locatefile_extended(name, &path, &type, kSourceTypes, 3) == 0;
            if (!named)
                return; // a source that is not found: nothing is written and nothing is posted
        }
    } else if (ac >= 3) {
        if (atom_gettype(av + 1) == A_SYM && atom_getsym(av + 1)->s_name[0]) {
            std::strncpy(name, atom_getsym(av + 1)->s_name, sizeof name - 1);
            path = (short)atom_getlong(av + 2);
            named = true;
        }
    }
    if (!named) {
        t_fourcc type = 0;
        name[0] = 0;
        if (g_files_documentseams.open_dialog(name, &path, &type, kSourceTypes, 3) != 0)
            return;
    }
    const char *annotation = ac >= 4 && atom_gettype(av + 3) == A_SYM ? atom_getsym(av + 3)->s_name : nullptr;

    t_filehandle in = nullptr;
    if (path_opensysfile(name, path, &in, PATH_READ_PERM) != 0 || !in)
        return;
    uint64_t size = 0;
    if (sysfile_geteof(in, &size) != 0 || size == 0) {
        sysfile_close(in);
        return;
    }
    const uint64_t annolen = annotation ? std::strlen(annotation) + 1 : 0;
    const uint64_t total = 12 + (annotation ? 8 + annolen : 0) + 8 + size;
    if (total > DEVICEFILE_MAXOFFSET) {
        sysfile_close(in);
        error("maketqxd: %s is too large for a device file (%llu bytes; a device file holds at most %llu)", name,
              (unsigned long long)size, (unsigned long long)(DEVICEFILE_MAXOFFSET - 20 - (annotation ? 8 + annolen : 0)));
        return;
    }
    char *block = reinterpret_cast<char *>(sysmem_newptrclear((t_ptr_size)total));
    if (!block) {
        sysfile_close(in);
        error("maketqxd: no memory for a device file of %llu bytes", (unsigned long long)total);
        return;
    }
    char *p = put_length(put_tag(block, PLIX_FOURCC('a', 'm', 'p', 'f')), 4);
    p = put_tag(p, kind);
    if (annotation) {
        p = put_length(put_tag(p, PLIX_FOURCC('a', 'n', 'n', 'o')), (uint32_t)annolen);
        std::memcpy(p, annotation, (size_t)annolen);
        p += annolen;
    }
    p = put_length(put_tag(p, PLIX_FOURCC('p', 't', 'c', 'h')), (uint32_t)size);
    assert(p + size == block + total);
    t_ptr_size count = (t_ptr_size)size;
    const t_plixerr rerr = sysfile_read(in, &count, p);
    sysfile_close(in);
    if (rerr != 0 || count != (t_ptr_size)size) {
        sysmem_freeptr(block);
        error("maketqxd: %s could not be read whole", name);
        return;
    }

    char outname[MAX_FILENAME_CHARS];
    if (!device_name(name, outname, sizeof outname)) {
        sysmem_freeptr(block);
        error("maketqxd: the device file name for %s is too long", name);
        return;
    }
    t_filehandle out = nullptr;
    if (path_createsysfile(outname, path, kDeviceType, &out) != 0 || !out) {
        out = nullptr;
        if (path_opensysfile(outname, path, &out, PATH_WRITE_PERM) != 0 || !out) {
            sysmem_freeptr(block);
            error("Could not open %s for writing", outname);
            return;
        }
    }
    sysfile_setpos(out, SYSFILE_FROMSTART, 0);
    sysfile_seteof(out, 0);
    t_ptr_size written = (t_ptr_size)total;
    const t_plixerr werr = sysfile_write(out, &written, block);
    const t_plixerr cerr = sysfile_close(out);
    sysmem_freeptr(block);
    if (werr != 0 || written != (t_ptr_size)total || cerr != 0)
        error("maketqxd: error %d writing %s; the file was left as it was", (int)(werr ? werr : cerr ? cerr : -1),
              outname);
}

void plix_opentqxd(t_plix *, symbol *, long ac, atom *av)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    if (ac >= 1 && av && atom_gettype(av) == A_SYM && atom_getsym(av)->s_name[0]) {
        std::strncpy(name, atom_getsym(av)->s_name, sizeof name - 1);
        if (locatefile_extended(name, &path, &type, &kDeviceType, 1) != 0) {
            error("opentqxd: %s: no such device file", atom_getsym(av)->s_name);
            return;
        }
    } else if (g_files_documentseams.open_dialog(name, &path, &type, &kDeviceType, 1) != 0) {
        return;
    }
    t_handle h = nullptr;
    if (loader_loadtqxd_tohandle(name, path, &h) != 0 || !h) {
        if (h)
            sysmem_freehandle(h);
        return;
    }
    object *patcher = static_cast<object *>(
        lowload_jpatcher_fromtqxd_data(gensym("testdevice"), *h, (long)sysmem_handlesize(h), nullptr));
    if (patcher)
        object_method(patcher, gensym("vis"));
    sysmem_freehandle(h);
}

} // extern "C"
