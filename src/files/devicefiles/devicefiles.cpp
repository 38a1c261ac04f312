/*
** Reading device patcher files and making their patchers. A block's length is trusted only after it has been
** checked against the bytes left in the file and the 2 GiB limit, so a damaged file can neither make a huge
** allocation nor a read past its end. The device information lives in the data of the device-load event
** context the typed loader opens; the innermost one answers. Main thread only.
*/
#include "files/files.h"
#include "files/files_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonreader.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdint>
#include <cstring>

namespace {

using files_private::TYPE_COLLECTIVE;

constexpr t_fourcc kKindTag = PLIX_FOURCC('a', 'm', 'p', 'f');
constexpr t_fourcc kPatcherTag = PLIX_FOURCC('p', 't', 'c', 'h');

/* Version numbers assumed for a patcher whose "appversion" leaves one out. */
constexpr t_atom_long kDefaultMajor = 5, kDefaultMinor = 1, kDefaultRevision = 8;

t_fourcc fourcc_of(const unsigned char *p)
{
    return (t_fourcc(p[0]) << 24) | (t_fourcc(p[1]) << 16) | (t_fourcc(p[2]) << 8) | t_fourcc(p[3]);
}

uint32_t le32_of(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

/* Why the block reader gave no block, beside -1 (no such block, or the file ends inside a tag or length). */
enum {
    REFUSED_MALFORMED = -2, /* a block's length reaches past the end of the file */
    REFUSED_TOOLARGE = -3   /* a block reaches past 2 GiB */
};

bool known_kind(t_fourcc kind)
{
    return kind == DEVICEFILE_KIND_AUDIO || kind == DEVICEFILE_KIND_INSTRUMENT || kind == DEVICEFILE_KIND_MIDI;
}

/* Why a device file gave no block: a line in the system log; a file past 2 GiB on the console, since nothing
   else would tell the user why a large file does not open. */
void report(const char *name, t_fourcc block, long err)
{
    const char tag[5] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block), 0};
    if (err == REFUSED_TOOLARGE)
        error("%s: device file too large: blocks past 2 GiB are not read", name);
    else if (err == REFUSED_MALFORMED)
        cpost("%s: device file cut short inside its '%s' block\n", name, tag);
    else
        cpost("%s: device file has no '%s' block where one is needed\n", name, tag);
}

/* The block reader: 0, -1, or why a block's length was refused (its tag in *refused). Every length is
   checked against the bytes left and the 2 GiB limit before it sizes anything. */
long next_block(t_filehandle fh, t_fourcc *type, t_ptr_size *size, t_handle *h, t_fourcc *refused)
{
    if (h)
        *h = nullptr;
    if (!fh || !type || !size || !h)
        return -1;
    uint64_t eof = 0;
    if (sysfile_geteof(fh, &eof))
        return -1;
    for (;;) {
        unsigned char head[8];
        t_ptr_size n = sizeof head;
        sysfile_read(fh, &n, head);
        if (n < sizeof head)
            return -1;
        const t_fourcc tag = fourcc_of(head);
        const uint64_t length = le32_of(head + 4);
        uint64_t pos = 0;
        if (sysfile_getpos(fh, &pos))
            return -1;
        *refused = tag;
        if (pos + length > eof)
            return REFUSED_MALFORMED;
        if (pos + length > DEVICEFILE_MAXOFFSET)
            return REFUSED_TOOLARGE;
        if (*type == 0 || *type == tag) {
            t_handle data = sysmem_newhandle(t_ptr_size(length));
            if (!data)
                return -1;
            t_ptr_size got = t_ptr_size(length);
            if (length)
                sysfile_read(fh, &got, *data);
            if (got != t_ptr_size(length)) {
                sysmem_freehandle(data);
                return REFUSED_MALFORMED;
            }
            *type = tag;
            *size = t_ptr_size(length);
            *h = data;
            return 0;
        }
        if (sysfile_setpos_64(fh, SYSFILE_FROMSTART, int64_t(pos + length)))
            return -1;
    }
}

t_atom_long version_part(t_dictionary *appversion, const char *key, t_atom_long absent)
{
    t_atom_long v = absent;
    if (dictionary_getlong(appversion, gensym(key), &v))
        return absent;
    return v;
}

/* Step 2 of making a device's patcher: non-zero when the application refuses the patcher's version. */
long version_refused(const char *text, long length)
{
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return 0;
    atom result;
    atom_setlong(&result, 0);
    long refused = 0;
    if (jsonreader_parse_len(reader, text, length, &result) == 0) {
        object *value = static_cast<object *>(atom_getobj(&result));
        object *patcher = nullptr, *appversion = nullptr;
        if (value && object_classname(value) == csym_dictionary &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(value), csym_patcher, &patcher) == 0 &&
            patcher &&
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), psym_appversion, &appversion) ==
                0 &&
            appversion) {
            t_dictionary *av = reinterpret_cast<t_dictionary *>(appversion);
            object *app = csym_plix->s_thing;
            if (app)
                refused = object_method(app, psym_checkpatcherversion, version_part(av, "major", kDefaultMajor),
                                        version_part(av, "minor", kDefaultMinor),
                                        version_part(av, "revision", kDefaultRevision)) != nullptr;
        }
        if (value)
            object_free(value);
    }
    object_free(reader);
    return refused;
}

/* Opens the collective held in a 'ptch' block, on a memory copy of the data that the collective owns. */
t_xpcoll *open_collective(symbol *name, const char *data, long size)
{
    t_handle copy = sysmem_newhandle(t_ptr_size(size));
    if (!copy)
        return nullptr;
    std::memcpy(*copy, data, size_t(size));
    t_filehandle mem = nullptr;
    if (sysfile_openhandle(copy, SYSFILE_HANDOVER, &mem)) {
        sysmem_freehandle(copy);
        return nullptr;
    }
    t_xpcoll *coll = xpcoll_opensysfile(name ? name->s_name : "", TYPE_COLLECTIVE, mem, 0, 0, nullptr);
    if (!coll)
        sysfile_close(mem); // the handle stays ours on failure; closing it frees the copy
    return coll;
}

/* The main patcher of the collective, read whole; null when it has none or it cannot be read. */
t_handle read_mainpatcher(short vol)
{
    t_filehandle entry = nullptr;
    if (xpcoll_openfile(nullptr, vol, &entry, PATH_READ_PERM) || !entry)
        return nullptr;
    t_handle text = nullptr;
    if (sysfile_readtohandle(entry, &text) && text) {
        sysmem_freehandle(text);
        text = nullptr;
    }
    sysfile_close(entry);
    return text;
}

} // namespace

extern "C" {

long loader_loadtqxd_nextblock_oftype(t_filehandle fh, t_fourcc *type, t_ptr_size *size, t_handle *h)
{
    t_fourcc refused = 0;
    const long err = next_block(fh, type, size, h, &refused);
    if (err == 0 || err == -1)
        return err;
    // The caller hears only -1; the file's name (when it has one on disk) and the block say why.
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    if (path_infoforopensysfile(fh, name, &path) != 0)
        std::strcpy(name, "device file");
    report(name, refused, err);
    return -1;
}

long loader_loadtqxd_tohandle(const char *name, short path, t_handle *h)
{
    if (!h)
        return -1;
    *h = nullptr;
    if (!name)
        return -1;
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, PATH_READ_PERM) || !fh)
        return -1;
    t_fourcc type = kKindTag, refused = kKindTag;
    t_ptr_size size = 0;
    t_handle kind = nullptr;
    long err = next_block(fh, &type, &size, &kind, &refused);
    if (err == 0) {
        if (size >= 4) {
            const t_fourcc value = fourcc_of(reinterpret_cast<const unsigned char *>(*kind));
            if (known_kind(value) && fileutils_is_lowload_tqxd(nullptr))
                dictionary_appendlong(fileutils_get_tqxd_info(), psym_tqxdtype, t_atom_long(value));
        }
        sysmem_freehandle(kind);
        // The patcher block is searched from here on: one before the kind is never found.
        type = refused = kPatcherTag;
        err = next_block(fh, &type, &size, h, &refused);
    }
    sysfile_close(fh);
    if (err) {
        report(name, err == -1 ? type : refused, err);
        return -1;
    }
    assert(*h);
    return 0;
}

void *lowload_jpatcher_fromtqxd_data(symbol *name, const char *data, long size, t_hashtab *prototype)
{
    if (size < 0 || (!data && size))
        return nullptr;
    const char *text = data;
    long length = size;
    t_xpcoll *coll = nullptr;
    short vol = 0;
    t_handle extracted = nullptr;

    // 1. A frozen device: the patcher text is the collective's main patcher.
    t_fourcc sniffed = 0;
    if (data && fileformat_sniffdata(data, t_ptr_size(size), &sniffed, &TYPE_COLLECTIVE, 1) && sniffed == TYPE_COLLECTIVE) {
        coll = open_collective(name, data, size);
        if (!coll)
            return nullptr;
        xpcoll_reference(coll);
        vol = xpcoll_getvol(coll);
        extracted = read_mainpatcher(vol);
        if (extracted) {
            text = *extracted;
            length = long(sysmem_handlesize(extracted));
        }
    }

    // 2. The application may refuse a patcher saved by a newer version.
    if (text && version_refused(text, length)) {
        if (coll)
            xpcoll_dereference(coll);
        sysmem_freehandle(extracted);
        return nullptr;
    }

    // 3. The prototype and the device information.
    t_hashtab *proto = prototype ? prototype : hashtab_new(0);
    t_dictionary *info = fileutils_get_tqxd_info();
    if (proto && vol)
        hashtab_storeflags(proto, csym_vol, reinterpret_cast<object *>(t_ptr_int(vol)), OBJ_FLAG_DATA);
    if (proto && coll)
        hashtab_storeflags(proto, csym_collective, &coll->c_ob, OBJ_FLAG_REF);
    if (info && coll) {
        dictionary_appendobject_flags(info, csym_collective, &coll->c_ob, OBJ_FLAG_REF);
        dictionary_appendlong(info, csym_frozen, 1);
    }

    // 4.-6. One parse cache for the device's patchers, the patcher made as an outermost load.
    jpatcher_bulk_load_begin();
    void *patcher = lowload_jpatcher_frombuffer_withobexprototype(text ? text : "", text ? length : 0, proto);
    jpatcher_bulk_load_end();

    // 7. The patcher keeps the collective by its own reference; the entries naming it here go with ours.
    if (coll) {
        if (proto)
            hashtab_chuckkey(proto, csym_collective);
        if (info && !patcher)
            dictionary_chuckentry(info, csym_collective);
        xpcoll_dereference(coll);
    }
    if (proto && proto != prototype)
        hashtab_chuck(proto);
    sysmem_freehandle(extracted);
    return patcher;
}

long fileutils_is_lowload_tqxd(void *patcher)
{
    t_dictionary *info = fileutils_get_tqxd_info();
    if (!info)
        return 0;
    if (!patcher) {
        dictionary_chuckentry(info, csym_patcher);
        return 1;
    }
    object *top = nullptr;
    if (dictionary_getobject(info, csym_patcher, &top) == 0)
        return top == patcher ? 1 : 0;
    dictionary_appendobject_flags(info, csym_patcher, static_cast<object *>(patcher), OBJ_FLAG_REF);
    return 1;
}

t_dictionary *fileutils_get_tqxd_info(void)
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_LOADING && c->e_variant == EVENTCONTEXT_VARIANT_TQXD && c->e_data)
            return reinterpret_cast<t_dictionary *>(c->e_data);
    return nullptr;
}

} // extern "C"
