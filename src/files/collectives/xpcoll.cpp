/*
** Open collectives as volumes: the "xpcoll" class, the open list with its volume ids (from 10, never
** reused, at most 32,767), entry look-up by lower-cased name and type, entries opened as read-only byte
** ranges that hold a reference until closed, and the seams through which the path layer and the look-up
** reach them. Everything runs on the main thread; the list and the counts have no lock.
*/
#include "files/collectives/collectives.h"
#include "files/files_private.h"
#include "files/collectives/collectives_private.h"
#include "files/collectives/bundleprops.h"

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <climits>
#include <cstring>

namespace {

using files_private::TYPE_TEXT;
using files_private::TYPE_BINARY;

// Set by init_class once the class and its methods are complete; it stays null until then, which
// is also the test that keeps init_class from building the class twice.
plixclass *s_class = nullptr;
// Singly linked through c_nextopen, new collectives at the end. The order matters: when two open
// collectives hold the same name, xpcoll_fromname answers with the one opened first.
t_xpcoll *s_open = nullptr; // opening order
// Wider than the ids it hands out, so it can step past SHRT_MAX without overflowing: after id
// 32767 it holds 32768, and next_volume answers 0 from then on.
long s_nextvol = 10;
bool s_trace = false;

const t_fourcc k_qxac = PLIX_FOURCC('q', 'x', '@', 'c');
const t_fourcc k_json = PLIX_FOURCC('J', 'S', 'O', 'N');

// Release clocks belong to collectives made from named data; kept beside the record so that the
// published record stays as it is.
struct ReleaseClock {
    // Not owned. xpcoll_free removes the record together with its collective, so this pointer does
    // not outlive what it points to.
    t_xpcoll *coll;
    t_clock *clock;
    ReleaseClock *next;
};
ReleaseClock *s_clocks = nullptr;

// Null for a collective opened from a file. xpcoll_reference and xpcoll_dereference use that
// answer to choose between release at once and release by clock.
ReleaseClock *clock_of(t_xpcoll *x)
{
    for (ReleaseClock *r = s_clocks; r; r = r->next)
        if (r->coll == x)
            return r;
    return nullptr;
}

// The next volume id, or 0 once the 16-bit counter is spent: ids are never reused, so a stale id held
// by a path can never reach a later collective.
short next_volume()
{
    if (s_nextvol > SHRT_MAX)
        return 0;
    return static_cast<short>(s_nextvol++);
}

// The look-up form of a name: ASCII letters lower-cased; false for a name too long to be an entry's.
bool lower_name(const char *name, char *out)
{
    // The output buffer must hold XPCOLL_MAXNAME + 1 bytes. The length is checked before anything
    // is written, and the loop runs up to and including n, so the closing zero is copied too.
    size_t n = strlen(name);
    if (n > XPCOLL_MAXNAME)
        return false;
    for (size_t i = 0; i <= n; i++) {
        char c = name[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return true;
}

// A missing or empty type list accepts any type, so callers that don't care about the type can
// pass null and 0.
bool type_listed(t_fourcc type, const t_fourcc *typelist, short n)
{
    if (!typelist || n <= 0)
        return true;
    for (short i = 0; i < n; i++)
        if (typelist[i] == type)
            return true;
    return false;
}

void free_entries(t_xpcoll *x)
{
    t_xpcentry *e = x->c_entries;
    while (e) {
        // The link is read before the entry is freed, since it lives inside the entry.
        t_xpcentry *next = e->e_next;
        sysmem_freeptr(e);
        e = next;
    }
    x->c_entries = nullptr;
}

void unlist(t_xpcoll *x)
{
    // Walks the links rather than the records, so removing the first collective needs no special
    // case. A collective that is not in the list leaves the list as it was.
    for (t_xpcoll **p = &s_open; *p; p = &(*p)->c_nextopen)
        if (*p == x) {
            *p = x->c_nextopen;
            break;
        }
    x->c_nextopen = nullptr;
}

// The class's free method, reached through freeobject. The collective leaves the open list first,
// so look-ups by volume or name no longer find it while the rest is taken apart.
void xpcoll_free(t_xpcoll *x)
{
    unlist(x);
    xpcoll_tempfolder_detach(x);
    free_entries(x);
    for (ReleaseClock **p = &s_clocks; *p; p = &(*p)->next)
        if ((*p)->coll == x) {
            ReleaseClock *r = *p;
            *p = r->next;
            // The clock is stopped before it is freed, because a release that is still pending
            // would call release_tick with a collective that is gone.
            clock_unset(r->clock);
            freeobject(reinterpret_cast<object *>(r->clock));
            sysmem_freeptr(r);
            break;
        }
    // The collective closes its file here. A caller that wants to keep the handle must set c_file
    // to null before freeing the collective, as xpcoll_opensysfile does on its error paths.
    if (x->c_file) {
        sysfile_close(x->c_file);
        x->c_file = nullptr;
    }
    if (x->c_loadav)
        sysmem_freeptr(x->c_loadav);
    x->c_loadav = nullptr;
}

void release_tick(t_xpcoll *x)
{
    // The count has to be tested again: xpcoll_dereference starts the clock on each release, even
    // when other references remain.
    if (x->c_refcount <= 0)
        freeobject(&x->c_ob);
}

long msg_haslowpriority(t_xpcoll *x)
{
    return xpcoll_haslowpriority(x);
}

void init_class()
{
    // Both xpcoll_init and xpcoll_new come through here, so a collective can be made before
    // start-up has run; later calls return at once.
    if (s_class)
        return;
    plixclass *c = class_new("xpcoll", nullptr, PLIX_METHOD(xpcoll_free), sizeof(t_xpcoll), nullptr, 0);
    assert(c);
    // Needed beside the assertion, which vanishes in builds with NDEBUG; methods must not be added
    // to a null class.
    if (!c)
        return;
    // These two messages are the reference count under file names: a handle that xpcoll_openentry
    // ties to the collective stands for one reference, and "fclose" is the message that gives it
    // back.
    class_addmethod(c, PLIX_METHOD(xpcoll_reference), "fopen", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_dereference), "fclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(msg_haslowpriority), "haslowpriority", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_renameentry), "renameentry", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_getentryflags), "getentryflags", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(xpcoll_setentryflags), "setentryflags", A_CANT, 0);
    xpcoll_merge_addmethods(c);
    s_class = c;
}

// Opens a file over the entry's bytes: a second read-only handle on the collective's file limited to the
// entry, or, for a collective in memory, a stream over those bytes of its memory.
long open_range(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh)
{
    // Signs are tested before the casts, and the sum is made in 64 bits so it cannot wrap. With a
    // file size of 100, offset 60 and size 40 pass, since the end may equal the file size; size 41
    // is refused.
    if (e->e_offset < 0 || e->e_size < 0 || uint64_t(e->e_offset) + uint64_t(e->e_size) > x->c_filesize)
        return -1;
    if (x->c_folder == XPCOLL_MEMORYFOLDER) {
        if (!x->c_file || !x->c_file->f_memory || !*x->c_file->f_memory)
            return -1;
        // f_memory points to the pointer, so the address is read afresh at each open. The range
        // start is added because the collective may itself begin somewhere inside that memory.
        char *base = *x->c_file->f_memory + x->c_file->f_rangestart;
        return sysfile_openptrsize(base + e->e_offset, t_ptr_size(e->e_size), 0, fh) ? -1 : 0;
    }
    if (path_opensysfile(x->c_name->s_name, x->c_folder, fh, PATH_READ_PERM))
        return -1;
    uint64_t eof = 0;
    // A collective that is itself an entry of another is already a range: the entry's range lies inside
    // it. The file may also have changed since its directory was read: the range must still fit.
    const uint64_t base = ((*fh)->f_flags & SYSFILE_SUBFILE) ? (*fh)->f_rangestart : 0;
    if (sysfile_geteof(*fh, &eof) || uint64_t(e->e_offset) + uint64_t(e->e_size) > eof ||
        sysfile_subfile(*fh, base + uint64_t(e->e_offset), uint64_t(e->e_size))) {
        // Closed and set to null, so a caller that sees the failure has no handle left to close.
        sysfile_close(*fh);
        *fh = nullptr;
        return -1;
    }
    return 0;
}

t_xpcoll *open_finish(t_xpcoll *x, long load, short ac, atom *av)
{
    // Assets come before loading because xpcoll_filesearch asks the temp cache ahead of the
    // entries: a file looked up by an entry that is being loaded must already see the finished
    // cache.
    xpcoll_copyassets(x);
    if (load)
        xpcoll_load(x, ac, av);
    return x;
}

// The patcher the current event builds from a collective, innermost first: its volume, or 0.
t_xpcoll *loading_collective()
{
    static symbol *s_vol = csym_vol;
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous) {
        if (c->e_kind != 10 || !c->e_object)
            continue;
        t_atom_long vol = object_attr_getlong(c->e_object, s_vol);
        // An id outside 1 to 32767 is reported and the walk goes on to the enclosing event. A
        // valid id ends the walk, even when no open collective has it; the answer is then null.
        if (vol <= 0 || vol > SHRT_MAX) {
            symbol *f = object_attr_getsym(c->e_object, csym_filename);
            cpost("bad trigger of collective load for patcher %s\n", f ? f->s_name : "");
            continue;
        }
        return xpcoll_fromvolid(static_cast<short>(vol));
    }
    return nullptr;
}

// The loaders hand over both kinds of collective: the file's own type tells the legacy ones apart.
t_fourcc document_type(const char *name, short path)
{
    t_fileinfo info;
    // Without file information, or with type 0, the document is tried as the supported kind, and
    // xpcoll_open reports the error if it turns out not to be one.
    if (path_fileinfo(name, path, &info) || !info.type)
        return k_qxac;
    return info.type;
}

} // namespace

extern "C" {

/* ---- what the path layer, the loaders and the recent files ask of collectives ---- */

long xpcoll_collpathname(short vol, short *path, char *name)
{
    // Both outputs are optional. For a collective in memory the folder handed out is
    // XPCOLL_MEMORYFOLDER, not a place on disk.
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (!x || !x->c_name)
        return -1;
    if (path)
        *path = x->c_folder;
    if (name) {
        // The name buffer must have room for MAX_FILENAME_CHARS: strncpy fills the rest with
        // zeros. It writes no closing zero when the name is too long, hence the line after it.
        strncpy(name, x->c_name->s_name, MAX_FILENAME_CHARS - 1);
        name[MAX_FILENAME_CHARS - 1] = 0;
    }
    return 0;
}

long xpcoll_locate(const char *name, short *vol, t_fourcc *type, const t_fourcc *typelist, short count, long *low)
{
    short path = 0;
    long lp = 0;
    // Volume 0 asks the open collectives by name. The outputs are written on success alone; vol
    // and low must not be null, and vol may come back as the folder of an unpacked copy rather
    // than a volume.
    if (xpcoll_filesearch(name, 0, &path, type, typelist, count, &lp))
        return -1;
    *vol = path;
    *low = lp;
    return 0;
}

short xpcoll_loadingvolume(void)
{
    t_xpcoll *x = loading_collective();
    return x ? x->c_vol : 0;
}

short xpcoll_loadingtempfolder(void)
{
    t_xpcoll *x = loading_collective();
    return x ? x->c_tempfolder : 0;
}

void *xpcoll_opendocument(const char *name, short path, long show, short ac, atom *av)
{
    return xpcoll_open(name, path, document_type(name, path), show, ac, av);
}

void xpcoll_openrecent(const char *name, short path, long show)
{
    xpcoll_open(name, path, document_type(name, path), show, 0, nullptr);
}

/* ---- shared inside the folder ---- */

bool xpcoll_tracing(void)
{
    return s_trace;
}

symbol *xpcoll_keyof(const char *name)
{
    char low[XPCOLL_MAXNAME + 1];
    // Keys are symbols, so two names that differ only in ASCII case give the same pointer and
    // look-ups can compare pointers. Null means the name is too long to be an entry's.
    return lower_name(name, low) ? gensym(low) : nullptr;
}

// The new entry belongs to the caller until xpcoll_appendentry links it; before that, freeing the
// collective does not free the entry.
t_xpcentry *xpcoll_newentry(t_xpcoll *x)
{
    t_xpcentry *e = reinterpret_cast<t_xpcentry *>(sysmem_newptrclear(sizeof(t_xpcentry)));
    if (!e)
        return nullptr;
    e->e_coll = x;
    e->e_decoder = csym_emptyname;
    e->e_mergeaction = 2;
    e->e_version = 0;
    return e;
}

void xpcoll_appendentry(t_xpcoll *x, t_xpcentry *e)
{
    // Appending at the end keeps directory order, which decides the order of loading and which of
    // two entries with the same key is found.
    t_xpcentry **p = &x->c_entries;
    while (*p)
        p = &(*p)->e_next;
    e->e_next = nullptr;
    *p = e;
}

// On success the collective owns the handle and closes it when freed; on null the caller still has
// it. Volume 0 is for a collective being written, which look-ups by volume or name pass over.
t_xpcoll *xpcoll_new(symbol *name, short folder, t_filehandle fh, short vol)
{
    init_class();
    t_xpcoll *x = static_cast<t_xpcoll *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->c_name = name ? name : csym_emptyname;
    x->c_folder = folder;
    x->c_file = fh;
    x->c_vol = vol;
    x->c_countsstale = 1;
    t_xpcoll **p = &s_open;
    while (*p)
        p = &(*p)->c_nextopen;
    *p = x;
    return x;
}

/* ---- start-up ---- */

void xpcoll_init(void)
{
    init_class();
    // Numbering starts over only while nothing is open, so a second call cannot hand out the id of
    // an open collective again.
    if (!s_open)
        s_nextvol = 10;
}

void xpcoll_close(void) {}

void xpcoll_setdebug(long on)
{
    s_trace = on != 0;
}

/* ---- opening ---- */

t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, short ac, atom *av)
{
    if (!name)
        return nullptr;
    if (type != k_qxac) {
        // Resource-file collectives need a resource service this system does not have.
        error("%s: legacy resource-file collectives are not supported", name);
        return nullptr;
    }
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, PATH_READ_PERM)) {
        error("%s: error opening file", name);
        return nullptr;
    }
    short vol = next_volume();
    t_xpcoll *x = vol ? xpcoll_new(gensym(name), path, fh, vol) : nullptr;
    // Up to here the handle is still this function's to close. Once the collective exists, freeing
    // it closes the file, so the directory error below must not close it a second time.
    if (!x) {
        sysfile_close(fh);
        error("%s: error opening file", name);
        return nullptr;
    }
    long err = xpcoll_loaddirectory(x);
    if (err) {
        error("%s: error %ld making directory", name, err);
        freeobject(&x->c_ob);
        return nullptr;
    }
    return open_finish(x, load, ac, av);
}

// On success the collective takes over the handle; on failure the caller keeps it. A file of
// another type than k_qxac becomes a collective with one entry that covers the whole file.
t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle fh, long load, short ac, atom *av)
{
    const char *n = name ? name : "";
    if (!fh)
        return nullptr;
    if (type == PLIX_FOURCC('p', 'l', 'x', 'c') || type == PLIX_FOURCC('q', 'x', 'f', 'r')) {
        error("%s: legacy resource-file collectives are not supported", n);
        return nullptr;
    }
    short vol = next_volume();
    t_xpcoll *x = vol ? xpcoll_new(gensym(n), XPCOLL_MEMORYFOLDER, fh, vol) : nullptr;
    if (!x) {
        error("%s: error opening file", n);
        return nullptr;
    }
    if (type == k_qxac) {
        long err = xpcoll_loaddirectory(x);
        if (err) {
            error("%s: error %ld making directory", n, err);
            x->c_file = nullptr; // the handle stays the caller's
            freeobject(&x->c_ob);
            return nullptr;
        }
    } else {
        uint64_t eof = 0;
        t_xpcentry *e = xpcoll_newentry(x);
        // The entry's size is a signed 32-bit number, so a file longer than 2,147,483,647 bytes is
        // refused rather than cut.
        if (!e || sysfile_geteof(fh, &eof) || eof > uint64_t(INT32_MAX) || !xpcoll_entryname_ok(n)) {
            error("%s: error opening file", n);
            // The entry is not linked yet, so free_entries would miss it and it must be freed by
            // hand.
            sysmem_freeptr(e);
            x->c_file = nullptr;
            freeobject(&x->c_ob);
            return nullptr;
        }
        // Must be set before open_finish loads anything, because open_range refuses an entry that
        // ends beyond c_filesize.
        x->c_filesize = eof;
        e->e_filename = gensym(n);
        e->e_key = xpcoll_keyof(n);
        e->e_type = type;
        e->e_offset = 0;
        e->e_size = static_cast<int32_t>(eof);
        e->e_flags = XPCOLL_FLAG_LOADATOPEN;
        xpcoll_appendentry(x, e);
    }
    return open_finish(x, load, ac, av);
}

t_xpcoll *xpcoll_fromnameddata(t_handle data, long create, symbol *name)
{
    if (!name)
        return nullptr;
    // An open collective that already holds the name is handed out as it is, without a reference
    // being added and without looking at the data.
    if (t_xpcoll *x = xpcoll_fromname(name))
        return x;
    if (!data || !create || !xpcoll_entryname_ok(name->s_name))
        return nullptr;
    t_handle mem = sysmem_newhandleclear(16);
    t_filehandle fh = nullptr, src = nullptr;
    if (!mem || sysfile_openhandle(mem, SYSFILE_WRITEABLE | SYSFILE_GROWABLE | SYSFILE_HANDOVER, &fh)) {
        sysmem_freehandle(mem);
        return nullptr;
    }
    short vol = next_volume();
    t_xpcoll *x = vol ? xpcoll_new(symbol_unique(), XPCOLL_MEMORYFOLDER, fh, vol) : nullptr;
    ReleaseClock *r = x ? reinterpret_cast<ReleaseClock *>(sysmem_newptrclear(sizeof(ReleaseClock))) : nullptr;
    // Two failures share this block: if the record is missing, freeing the collective closes the
    // file; if the collective is missing, the file must be closed directly.
    if (!x || !r) {
        if (x)
            freeobject(&x->c_ob);
        else
            sysfile_close(fh);
        sysmem_freeptr(r);
        return nullptr;
    }
    r->coll = x;
    r->clock = clock_new(x, PLIX_METHOD(release_tick));
    if (r->clock)
        clock_set_mainthread(r->clock, 1);
    // Linked even when no clock could be made, so that the failure path at the end needs just
    // freeobject: xpcoll_free finds the record and frees it.
    r->next = s_clocks;
    s_clocks = r;
    char suffix[MAX_FILENAME_CHARS];
    fileformat_suffix(name->s_name, suffix);
    t_fourcc type = *suffix ? fileformat_suffixtotype(gensym(suffix)) : 0;
    t_xpcentry *e = nullptr;
    if (!sysfile_openhandle(data, 0, &src)) {
        e = xpcoll_addfilehandle(x, name->s_name, src, type, 0, 0);
        sysfile_close(src);
    }
    // The size is taken after the entry was added, when the memory has grown; with the old value
    // open_range would refuse the entry.
    uint64_t eof = 0;
    sysfile_geteof(fh, &eof);
    x->c_filesize = eof;
    if (!e || !r->clock) {
        freeobject(&x->c_ob);
        return nullptr;
    }
    return x;
}

/* ---- look-up ---- */

t_xpcoll *xpcoll_fromvolid(short vol)
{
    // Volume 0 is shared by collectives being written, so it cannot identify one.
    if (vol <= 0)
        return nullptr;
    for (t_xpcoll *x = s_open; x; x = x->c_nextopen)
        if (x->c_vol == vol)
            return x;
    return nullptr;
}

// A null name asks for the main patcher's entry, and type 0 accepts any type. Resource entries are
// passed over in both cases, and the first match in directory order wins.
t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, const char *name, t_fourcc type)
{
    if (!x)
        return nullptr;
    symbol *key = nullptr;
    if (name) {
        key = xpcoll_keyof(name);
        if (!key)
            return nullptr;
    }
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next) {
        if (e->e_flags & XPCOLL_FLAG_RESOURCE)
            continue;
        if (!key) {
            if (e->e_flags & XPCOLL_FLAG_MAINPATCHER)
                return e;
            continue;
        }
        if (e->e_key == key && (!type || e->e_type == type))
            return e;
    }
    return nullptr;
}

t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, const char *name)
{
    return xpcoll_gettypenamedentry(x, name, 0);
}

// The caller frees the array with sysmem_freeptr; the entries in it stay the collective's. No
// match, a name too long or no memory all give null and 0, and an empty fragment matches each
// entry that has a key.
void xpcoll_getmatchingentries(t_xpcoll *x, const char *fragment, t_xpcentry ***out, long *count)
{
    if (!out || !count)
        return;
    *out = nullptr;
    *count = 0;
    char low[XPCOLL_MAXNAME + 1];
    if (!x || !fragment || !lower_name(fragment, low))
        return;
    long n = 0;
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        if (e->e_key && strstr(e->e_key->s_name, low))
            n++;
    if (!n)
        return;
    t_xpcentry **a = reinterpret_cast<t_xpcentry **>(sysmem_newptr(t_ptr_size(n) * sizeof(t_xpcentry *)));
    if (!a)
        return;
    // The test must stay the same as in the counting pass, or the array would be overrun or left
    // partly unset.
    long i = 0;
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        if (e->e_key && strstr(e->e_key->s_name, low))
            a[i++] = e;
    *out = a;
    *count = n;
}

t_xpcoll *xpcoll_fromname(symbol *name)
{
    if (!name)
        return nullptr;
    // A collective being written (volume 0) cannot be searched, so it must not hide an open one.
    for (t_xpcoll *x = s_open; x; x = x->c_nextopen)
        if (x->c_vol > 0 && !(x->c_flags & 1) &&
            (xpcoll_getnamedentry(x, name->s_name) ||
             xpcoll_tempcache_locate(x, name->s_name, nullptr, nullptr, nullptr, 0) == 0))
            return x;
    return nullptr;
}

long xpcoll_filesearch(const char *name, short vol, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                       short numtypes, long *lowpriority)
{
    t_xpcoll *x = nullptr;
    if (vol)
        x = xpcoll_fromvolid(vol);
    else if (name)
        x = xpcoll_fromname(gensym(name));
    if (!x || x->c_vol == 0)
        return -1;
    short unpacked = 0;
    t_fourcc unpackedtype = 0;
    // An unpacked copy comes first: the answer is then the real folder that holds it, with low
    // priority 0, and not the collective's volume. If the copy does not match, the entry itself is
    // tried.
    if (xpcoll_tempcache_locate(x, name, &unpacked, &unpackedtype, typelist, numtypes) == 0) {
        if (outpath)
            *outpath = unpacked;
        if (outtype)
            *outtype = unpackedtype;
        if (lowpriority)
            *lowpriority = 0;
        return 0;
    }
    t_xpcentry *e = xpcoll_getnamedentry(x, name);
    if (!e || !type_listed(e->e_type, typelist, numtypes))
        return -1;
    if (outtype)
        *outtype = e->e_type;
    if (outpath)
        *outpath = x->c_vol;
    if (lowpriority)
        *lowpriority = (e->e_flags & XPCOLL_FLAG_LOWPRIORITY) ? 1 : 0;
    return 0;
}

long xpcoll_gettype(const char *name, short vol, const t_fourcc *typelist, short numtypes, t_fourcc *type)
{
    // Volume 0 would make xpcoll_filesearch go through all open collectives, while this question
    // is about one.
    if (vol <= 0)
        return -1;
    return xpcoll_filesearch(name, vol, nullptr, type, typelist, numtypes, nullptr);
}

long xpcoll_sourcetype(const char *name, short vol)
{
    (void)name;
    t_xpcoll *x = xpcoll_fromvolid(vol);
    return x && x->c_resfile ? 1 : 0;
}

/* ---- opening entries ---- */

long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    if (!x || !e)
        return -1;
    if (e->e_decoder && *e->e_decoder->s_name) {
        // No decoding class is part of this system.
        error("Unable to open entry %s", e->e_filename ? e->e_filename->s_name : "");
        return -1;
    }
    // The reference is taken after the range has opened, so a failed open leaves the count as it
    // was.
    if (open_range(x, e, fh))
        return -1;
    xpcoll_reference(x);
    sysfile_setobject(*fh, &x->c_ob);
    return 0;
}

long xpcoll_openfile(const char *name, short vol, t_filehandle *fh, short perm)
{
    if (!fh)
        return -1;
    *fh = nullptr;
    t_xpcoll *x = xpcoll_fromvolid(vol);
    if (x) {
        // An unpacked copy is a real file: code that opens it by name gets that file.
        short unpacked = 0;
        if (name && xpcoll_tempcache_locate(x, name, &unpacked, nullptr, nullptr, 0) == 0 &&
            path_opensysfile(name, unpacked, fh, perm) == 0) {
            xpcoll_reference(x);
            sysfile_setobject(*fh, &x->c_ob);
            return 0;
        }
        // The requested permission plays no part here: entries open as read-only ranges. A null
        // name opens the main patcher's entry.
        t_xpcentry *e = xpcoll_getnamedentry(x, name);
        return e ? xpcoll_openentry(x, e, fh) : -1;
    }
    if (!name)
        return -1;
    char found[MAX_FILENAME_CHARS];
    // The length is checked before the copy; the search gets a buffer of its own because it may
    // replace the name, for example with a suffixed one.
    if (strlen(name) >= sizeof found)
        return -1;
    strcpy(found, name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0))
        return -1;
    if (path > 0 && !xpcoll_fromvolid(path))
        return -1;
    return path_opensysfile(found, path, fh, perm) ? -1 : 0;
}

/* ---- references and loading ---- */

short xpcoll_getvol(t_xpcoll *x)
{
    return x ? x->c_vol : 0;
}

void xpcoll_reference(t_xpcoll *x)
{
    if (!x)
        return;
    x->c_refcount++;
    // Stops a release that is waiting, so a collective taken up again within the delay lives on.
    if (ReleaseClock *r = clock_of(x))
        clock_unset(r->clock);
}

void xpcoll_dereference(t_xpcoll *x)
{
    if (!x)
        return;
    const long before = x->c_refcount--;
    if (ReleaseClock *r = clock_of(x)) {
        // Each release starts the delay anew, and release_tick decides at its end. A collective
        // without a clock is freed below instead, as soon as its last reference goes.
        clock_delay(r->clock, 60000);
        return;
    }
    // A count of 2 before the call leaves the collective alive, 1 frees it. A count of 0 frees it
    // too, which lets a collective that nobody referenced be closed this way.
    if (before <= 1)
        freeobject(&x->c_ob);
}

void xpcoll_setclientcallback(t_xpcoll *x, void *arg, xpcoll_clientfn fn)
{
    if (!x)
        return;
    x->c_clientarg = arg;
    x->c_clientfn = fn;
}

static void xpcoll_loadentry(t_xpcoll *x, t_xpcentry *e)
{
    if (!e->e_filename)
        return;
    void *loaded = fileload_type(e->e_filename->s_name, x->c_vol, e->e_type);
    // Needs both the argument and the function. The client is told even when loading gave null,
    // and it takes the place of the "frontcoll" message below.
    if (x->c_clientfn && x->c_clientarg) {
        x->c_clientfn(x->c_clientarg, x, loaded);
        return;
    }
    if (loaded && x->c_loading) {
        static symbol *s_frontcoll = psym_frontcoll;
        if (zgetfn(static_cast<object *>(loaded), s_frontcoll))
            object_method(loaded, s_frontcoll, x, (void *)(t_ptr_int)(g_xpcoll_seams.noclose() ? 1 : 0));
    }
}

long xpcoll_load(t_xpcoll *x, short ac, atom *av)
{
    if (!x)
        return 0;
    // Holds the collective through both loops. Without it, an entry opened and closed while
    // loading would take the count from 0 to 1 and back, freeing the collective and the entry list
    // being walked.
    xpcoll_reference(x);
    if (x->c_loadav)
        sysmem_freeptr(x->c_loadav);
    x->c_loadav = nullptr;
    x->c_loadac = 0;
    if (ac > 0 && av) {
        // The arguments are copied because the caller's array need not outlive this call. If there
        // is no memory for the copy, loading goes on without arguments.
        x->c_loadav = reinterpret_cast<atom *>(sysmem_newptr(t_ptr_size(ac) * sizeof(atom)));
        if (x->c_loadav) {
            memcpy(x->c_loadav, av, size_t(ac) * sizeof(atom));
            x->c_loadac = ac;
        }
    }
    x->c_loading = 1;
    // Text entries whose key begins with these five characters load in a pass of their own, ahead
    // of the entries marked to load at opening.
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        if (e->e_type == TYPE_TEXT && e->e_key && !strncmp(e->e_key->s_name, "init*", 5))
            xpcoll_loadentry(x, e);
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        if ((e->e_flags & XPCOLL_FLAG_LOADATOPEN) &&
            (e->e_type == k_json || e->e_type == TYPE_TEXT || e->e_type == TYPE_BINARY))
            xpcoll_loadentry(x, e);
    x->c_loading = 0;
    x->c_refcount--; // without freeing: a collective that loaded nothing stays open
    return 0;
}

/* ---- entry messages ---- */

long xpcoll_haslowpriority(t_xpcoll *x)
{
    for (t_xpcentry *e = x ? x->c_entries : nullptr; e; e = e->e_next)
        if (e->e_flags & XPCOLL_FLAG_LOWPRIORITY)
            return 1;
    return 0;
}

long xpcoll_getentryflags(t_xpcoll *x, const char *name)
{
    // The null test matters: a null name passed on would select the main patcher's entry. A result
    // of 0 means either no flags or no such entry.
    t_xpcentry *e = name ? xpcoll_getnamedentry(x, name) : nullptr;
    return e ? e->e_flags : 0;
}

void xpcoll_setentryflags(t_xpcoll *x, const char *name, long flags)
{
    t_xpcentry *e = name ? xpcoll_getnamedentry(x, name) : nullptr;
    // Replaces the whole set of flags, so a caller that wants to change one bit must read the
    // others first with xpcoll_getentryflags.
    if (e)
        e->e_flags = flags;
}

long xpcoll_renameentry(t_xpcoll *x, const char *oldname, const char *newname)
{
    t_xpcentry *e = xpcoll_getnamedentry(x, oldname);
    if (!e || !newname || !xpcoll_entryname_ok(newname))
        return -1;
    // Name and key must change together: messages and loading use the name, while look-ups compare
    // the key.
    e->e_filename = gensym(newname);
    e->e_key = xpcoll_keyof(newname);
    return 0;
}

} // extern "C"
