/*
** Building collectives: begin writes the header with directory offset 0, each add appends the entry's bytes
** where the file stands, end writes the directory and closes the file. A collective being written has
** volume 0, so no look-up reaches it. Names must be plain entry names and all data must end below 2 GiB,
** because readers take offsets and sizes as signed 32-bit numbers.
*/
#include "files/collectives/collectives.h"
#include "files/collectives/collectives_private.h"

#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_fileio.h"

#include <cstdint>

namespace {

const uint64_t k_limit = uint64_t(INT32_MAX);

// The entry record for data about to be written at the current position; null when the name is not fit
// for an entry or the data would pass 2 GiB.
t_xpcentry *begin_entry(t_xpcoll *x, const char *name, uint64_t size)
{
    if (!x || !x->c_file)
        return nullptr;
    if (name && !xpcoll_entryname_ok(name)) {
        error("%s: the entry name %s is not a plain file name", x->c_name->s_name, name);
        return nullptr;
    }
    uint64_t pos = 0;
    if (sysfile_getpos(x->c_file, &pos))
        return nullptr;
    if (pos > k_limit || size > k_limit - pos) {
        error("%s: the collective would pass 2 GiB with %s", x->c_name->s_name, name ? name : "(unnamed)");
        return nullptr;
    }
    t_xpcentry *e = xpcoll_newentry(x);
    if (!e)
        return nullptr;
    e->e_offset = static_cast<int32_t>(pos);
    e->e_size = static_cast<int32_t>(size);
    if (name) {
        e->e_filename = gensym(name);
        e->e_key = xpcoll_keyof(name);
    }
    return e;
}

} // namespace

extern "C" {

long xpcoll_beginwrite(const char *name, short path, t_xpcoll **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    t_filehandle fh = nullptr;
    short err = path_createsysfile(name, path, PLIX_FOURCC('q', 'x', '@', 'c'), &fh);
    if (err || !fh) {
        error("%s: can't create file error %d: %s", name ? name : "", int(err ? err : -1),
              platform_fileio_reason(err ? err : -1));
        return -1;
    }
    if (xpcoll_beginwritetofilehandle(name, path, fh, out)) {
        sysfile_close(fh);
        return -1;
    }
    return 0;
}

long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle fh, t_xpcoll **out)
{
    if (!out || !fh)
        return -1;
    *out = nullptr;
    sysfile_seteof(fh, 0);
    sysfile_setpos(fh, SYSFILE_FROMSTART, 0);
    t_xpcoll *x = xpcoll_new(name ? gensym(name) : csym_emptyname, path, fh, 0);
    if (!x)
        return -1;
    xpcoll_writeheader(x, 0);
    *out = x;
    return 0;
}

t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc restype, long resid,
                             long flags, uint32_t moddate)
{
    const t_ptr_size size = h ? sysmem_handlesize(h) : 0;
    t_xpcentry *e = begin_entry(x, name, size);
    if (!e)
        return nullptr;
    if (size) {
        t_ptr_size count = size;
        sysfile_write(x->c_file, &count, *h);
    }
    e->e_type = type;
    e->e_moddate = moddate;
    e->e_flags = flags;
    e->e_restype = restype;
    e->e_resid = long(static_cast<short>(resid));
    if (restype)
        e->e_flags |= XPCOLL_FLAG_RESOURCE;
    xpcoll_appendentry(x, e);
    return e;
}

t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle fh, t_fourcc type, uint32_t moddate,
                                 long flags)
{
    uint64_t start = 0, eof = 0;
    if (!fh || sysfile_getpos(fh, &start) || sysfile_geteof(fh, &eof))
        return nullptr;
    t_xpcentry *e = begin_entry(x, name, eof > start ? eof - start : 0);
    if (!e)
        return nullptr;
    // The bytes actually copied are the entry's size, so a source that ends early cannot leave the
    // directory pointing past the data.
    uint64_t copied = 0;
    char block[4096];
    while (copied < uint64_t(e->e_size)) {
        const uint64_t left = uint64_t(e->e_size) - copied;
        t_ptr_size count = left < sizeof block ? left : sizeof block;
        sysfile_read(fh, &count, block);
        if (!count)
            break;
        t_ptr_size wrote = count;
        sysfile_write(x->c_file, &wrote, block);
        copied += count;
    }
    if (copied < uint64_t(e->e_size))
        e->e_size = static_cast<int32_t>(copied);
    e->e_type = type;
    e->e_moddate = moddate;
    e->e_flags = flags;
    xpcoll_appendentry(x, e);
    return e;
}

long xpcoll_endwrite(t_xpcoll *x)
{
    if (!x || !x->c_file)
        return -1;
    xpcoll_writedirectory(x);
    t_plixerr err = sysfile_close(x->c_file);
    x->c_file = nullptr;
    if (err)
        error("%s: error %ld writing collective: %s", x->c_name->s_name, long(err), platform_fileio_reason(err));
    return err ? long(err) : 0;
}

} // extern "C"
