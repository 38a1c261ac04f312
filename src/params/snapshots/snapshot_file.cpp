/*
** Snapshot dictionaries and ".plixsnap" files: the writer, the reader and the helpers on snapshot
** dictionaries (names, file references, identities, the snapshot folder, new file names, finding and deleting
** a snapshot's file).
** Invariants: the writer's dictionary is rebuilt whole by createdict; a reader's payload and list point into its
** own dictionary; every file written is made whole or not at all (the file layer's create and close); a file
** is deleted only through owned_file, never found by a search.
*/
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshots_private.h"
#include "params/params_seams.h"

#include "browser/db/plixdb.h"
#include "browser/projects/lookup/projectlookup.h"
#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/system/syscrypto.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

/* The date new file names carry (yyyymmdd); tests replace it to fix the day. */
long (*g_snapshot_today)(void) = nullptr;

namespace snapshot_file_impl {

using namespace snapshots_private;

// Both stay null until snapshotwriter_initclass makes the classes; the two constructors call it
// before they allocate.
plixclass *s_writer, *s_reader;

// Turns null into the empty symbol, so fields set through it can have s_name read without a null
// check.
symbol *sym_or_empty(symbol *s) { return s ? s : empty(); }

// Packs the day into one number. tm_year counts from 1900 and tm_mon from 0, so 130, 0 and 5 give
// 20300105.
long today()
{
    if (g_snapshot_today)
        return g_snapshot_today();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (long)(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The result still belongs to d and must not be freed by the caller. A null d or a missing key
// gives null, so lookups can be chained without checks between them.
t_dictionary *sub(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

// Never returns null: a null dictionary, a missing key or a failed read all give the empty symbol,
// which is why callers read s_name straight from the result.
symbol *getsym(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!d || !dictionary_hasentry(d, gensym(key)) || dictionary_getsym(d, gensym(key), &s) != 0)
        return empty();
    return sym_or_empty(s);
}

// The caller owns the copy.
t_dictionary *clone_or_null(t_dictionary *d)
{
    return d ? dictionary_clone(d) : nullptr;
}

/* A dictionary slot takes d, freeing what it held. */
void replace(t_dictionary *&slot, t_dictionary *d)
{
    // The held dictionary is freed before d is stored, so d must not be that same dictionary.
    if (slot)
        object_free(slot);
    slot = d;
}

// The free method of the writer's class. The writer owns all three dictionaries; a payload that
// was moved out has left a null here and is skipped.
void writer_free(t_snapshotwriter *x)
{
    for (t_dictionary *d : {x->dictionary, x->payload, x->list})
        if (d)
            object_free(d);
    x->dictionary = x->payload = x->list = nullptr;
}

// The payload and list lie inside the dictionary, so they are cleared and not freed on their own.
// A borrowed dictionary stays with its owner.
void reader_free(t_snapshotreader *x)
{
    if (x->dictionary && !x->borrowed)
        object_free(x->dictionary);
    x->dictionary = nullptr;
    x->payload = x->list = nullptr;
}

bool has_dot(const char *s)
{
    return std::strchr(s, '.') != nullptr;
}

/* A folder's path id from its path name (in any form the file layer reads, the database form included). */
bool folder_of(symbol *folderpath, short *path)
{
    if (!named(folderpath))
        return false;
    char name[MAX_PATH_CHARS] = "";
    short id = 0;
    // An empty name afterwards means the whole path was read as a folder and id is already the
    // answer.
    if (path_frompathname(folderpath->s_name, &id, name) != 0)
        return false;
    if (name[0]) {
        // The name was taken for a file: the folder is the one of that name inside.
        short inner = 0;
        if (path_getpath(id, name, &inner) != 0)
            return false;
        id = inner;
    }
    *path = id;
    return true;
}

/* A file name that stays inside the folder it is joined to. */
bool plain_filename(const char *name)
{
    // Separators, colons and two dots in a row are refused wherever they stand, so "a..b" fails
    // too. These would let a joined name point outside its folder.
    if (!name || !name[0] || std::strchr(name, '/') || std::strchr(name, ':') || std::strstr(name, ".."))
        return false;
    return std::strcmp(name, ".") != 0;
}

// The name must be longer than the suffix, so the suffix alone does not pass. For "a.plixsnap" the
// comparison starts at index 1.
bool ends_with_suffix(const char *name)
{
    const size_t n = std::strlen(name), k = std::strlen(SNAPSHOT_SUFFIX);
    return n > k && std::strcmp(name + n - k, SNAPSHOT_SUFFIX) == 0;
}

/* The snapshot's own file: the reference's file name in the reference's folder, a ".plixsnap" file there that
** reads as a snapshot, whose identity is the one the reference records. Only this is ever deleted. */
bool owned_file(t_dictionary *d, char *filename, short *path)
{
    t_dictionary *ref = sub(d, "fileref");
    symbol *fname = getsym(ref, "filename");
    symbol *folder = getsym(ref, "filepath");
    symbol *id = getsym(ref, "snapshotfileid");
    t_atom_long pos = -1;
    dictionary_getdeflong(ref, gensym("filepos"), &pos, -1);
    if (!ref || !plain_filename(fname->s_name) || !ends_with_suffix(fname->s_name) || !named(id))
        return false;
    short folderid = 0;
    if (!folder_of(folder, &folderid))
        return false;
    // The identity is worked out again from the name, folder, origin and position, and must equal
    // the recorded one. A changed origin or folder therefore disowns the file. Symbols are unique
    // per text, so comparing pointers compares the text.
    if (snapshot_createfileid(fname->s_name, folderid, snapshot_getorigin(d), pos) != id)
        return false;
    char full[MAX_PATH_CHARS] = "";
    if (path_topotentialname(folderid, fname->s_name, full, 1) != 0)
        return false;
    // The file is really read and parsed; a matching name and identity alone do not prove that it
    // holds a snapshot.
    t_snapshotreader *check = snapshotreader_from_filename(fname->s_name, folderid);
    if (!check)
        return false;
    object_free(check);
    // The outputs are written only after each check has passed. The filename buffer must hold
    // MAX_FILENAME_CHARS.
    std::snprintf(filename, MAX_FILENAME_CHARS, "%s", fname->s_name);
    *path = folderid;
    return true;
}

} // namespace snapshot_file_impl

using namespace snapshot_file_impl;

extern "C" {

// May be called any number of times. Each class has its own test, so a call after a failure
// halfway makes just the one that is lacking.
long snapshotwriter_initclass(void)
{
    if (!s_writer) {
        s_writer = class_new("snapshotwriter", nullptr, PLIX_METHOD(writer_free), (long)sizeof(t_snapshotwriter),
                             nullptr, 0);
        if (!s_writer)
            return -1;
        class_register(csym_nobox, s_writer);
    }
    if (!s_reader) {
        s_reader = class_new("snapshotreader", nullptr, PLIX_METHOD(reader_free), (long)sizeof(t_snapshotreader),
                             nullptr, 0);
        if (!s_reader)
            return -1;
        class_register(csym_nobox, s_reader);
    }
    return 0;
}

/* ---- the writer */

t_snapshotwriter *snapshotwriter_new(symbol *name, symbol *origin, const char *type, const char *subtype, char embed)
{
    // A null type or subtype is refused, because both go straight to gensym; a null name or origin
    // becomes the empty symbol.
    if (!type || !subtype || snapshotwriter_initclass() != 0)
        return nullptr;
    auto *x = (t_snapshotwriter *)object_alloc(s_writer);
    if (!x)
        return nullptr;
    x->name = sym_or_empty(name);
    x->origin = sym_or_empty(origin);
    x->type = gensym(type);
    x->subtype = gensym(subtype);
    x->dictionary = dictionary_new();
    x->filename = x->folderpath = empty();
    x->filepos = -1;
    x->embed = embed;
    return x;
}

// Makes a writer that holds copies of everything in d, so d may be changed or freed afterwards. If
// d does not parse as a snapshot, the writer still comes back, without payload and list.
t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_atom_long embed = 0;
    dictionary_getdeflong(d, gensym("embed"), &embed, 0);
    t_snapshotwriter *x = snapshotwriter_new(getsym(d, "name"), getsym(d, "origin"), getsym(d, "type")->s_name,
                                             getsym(d, "subtype")->s_name, (char)embed);
    if (!x)
        return nullptr;
    if (t_dictionary *ref = sub(d, "fileref")) {
        t_atom_long pos = -1;
        dictionary_getdeflong(ref, gensym("filepos"), &pos, -1);
        x->filename = getsym(ref, "filename");
        x->folderpath = getsym(ref, "filepath");
        x->filepos = pos;
    }
    if (t_snapshotreader *r = snapshotreader_from_dictionary(d)) {
        // These must start as null: the getters leave them untouched when a referenced file cannot
        // be read, and the writer would otherwise take a stray pointer and free it later.
        t_dictionary *payload = nullptr, *list = nullptr;
        snapshotreader_getpayload(r, &payload);
        snapshotreader_getlist(r, &list);
        // The getters return copies that the caller owns, so the writer can keep them after the
        // reader is freed.
        x->payload = payload;
        x->list = list;
        object_free(r);
    }
    return x;
}

// Stores a copy and leaves the caller's dictionary alone. A null payload removes the one held.
void snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *payload)
{
    if (x)
        replace(x->payload, clone_or_null(payload));
}

// Ownership passes in every case: without a writer the payload is freed here, so the caller must
// not touch it after the call.
void snapshotwriter_takepayload(t_snapshotwriter *x, t_dictionary *payload)
{
    if (x)
        replace(x->payload, payload);
    else if (payload)
        object_free(payload);
}

// Copies like snapshotwriter_addpayload, and a null list likewise removes the one held.
void snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *list)
{
    if (x)
        replace(x->list, clone_or_null(list));
}

void snapshotwriter_addfileref(t_snapshotwriter *x, symbol *filename, symbol *folderpath, int64_t filepos)
{
    if (!x)
        return;
    x->filename = sym_or_empty(filename);
    x->folderpath = sym_or_empty(folderpath);
    x->filepos = filepos;
    snapshotwriter_ensure_suffix(x);
}

void snapshotwriter_ensure_suffix(t_snapshotwriter *x)
{
    // Any dot counts as an extension: "lead" becomes "lead.plixsnap", while "lead.v2" is left as
    // it is. This also makes a second call harmless.
    if (!x || !named(x->filename) || has_dot(x->filename->s_name))
        return;
    char name[MAX_FILENAME_CHARS];
    std::snprintf(name, sizeof name, "%s%s", x->filename->s_name, SNAPSHOT_SUFFIX);
    x->filename = gensym(name);
}

void snapshotwriter_setembed(t_snapshotwriter *x, char embed)
{
    if (x)
        x->embed = embed;
}

void snapshotwriter_setorigin(t_snapshotwriter *x, symbol *origin)
{
    if (x)
        x->origin = sym_or_empty(origin);
}

// With the name gone, the next snapshotwriter_writefilesnapshot picks a new one instead of writing
// over the earlier file.
void snapshotwriter_resetfilename(t_snapshotwriter *x)
{
    if (x)
        x->filename = empty();
}

} // extern "C"

namespace snapshot_file_impl {

/* The writer's dictionary made afresh; the payload moved into it rather than copied when move_payload. */
t_plixerr create_dict(t_snapshotwriter *x, long withfileref, bool move_payload)
{
    if (!x)
        return -1;
    if (!x->dictionary)
        x->dictionary = dictionary_new();
    t_dictionary *d = x->dictionary;
    if (!d)
        return -1;
    // Entries of an earlier build go first; otherwise an old "fileref" or "snapshotlist" would
    // survive a build that adds none.
    dictionary_clear(d);
    dictionary_appendsym(d, gensym("filetype"), gensym("NrvSnapshot"));
    dictionary_appendlong(d, gensym("version"), SNAPSHOT_VERSION);
    dictionary_appendlong(d, gensym("minorversion"), 0);
    dictionary_appendsym(d, gensym("name"), x->name);
    dictionary_appendsym(d, gensym("origin"), x->origin);
    dictionary_appendsym(d, gensym("type"), x->type);
    dictionary_appendsym(d, gensym("subtype"), x->subtype);
    dictionary_appendlong(d, gensym("embed"), x->embed);
    if (x->payload && move_payload) {
        dictionary_appenddictionary(d, gensym("snapshot"), (object *)x->payload);
        // The dictionary now owns the payload. Were the pointer kept, writer_free would free it a
        // second time.
        x->payload = nullptr;
    } else if (x->payload) {
        if (t_dictionary *copy = dictionary_clone(x->payload))
            dictionary_appenddictionary(d, gensym("snapshot"), (object *)copy);
    }
    // The list is copied even when the payload is moved, so the writer keeps its list for later
    // builds.
    if (x->list)
        if (t_dictionary *copy = dictionary_clone(x->list))
            dictionary_appenddictionary(d, gensym("snapshotlist"), (object *)copy);
    if (withfileref && named(x->filename))
        snapshot_append_fileref(d, x->name, x->filename, x->folderpath, x->origin, x->filepos);
    return 0;
}

// Hands the finished dictionary to the caller, who must free it.
t_plixerr build_to_dictionary(t_snapshotwriter *x, t_dictionary **out, bool move_payload)
{
    if (!x || !out)
        return -1;
    create_dict(x, 1, move_payload);
    *out = x->dictionary;
    // The writer gets an empty dictionary in place of the one given away. Should this fail, the
    // next create_dict tries again.
    x->dictionary = dictionary_new();
    return *out ? 0 : -1;
}

} // namespace snapshot_file_impl

extern "C" {

t_plixerr snapshotwriter_createdict(t_snapshotwriter *x, long withfileref)
{
    return create_dict(x, withfileref, false);
}

t_plixerr snapshotwriter_buildtodictionary(t_snapshotwriter *x, t_dictionary **out)
{
    return build_to_dictionary(x, out, false);
}

// Saves copying a large payload, at the price that the writer has none afterwards: a second build
// lacks "snapshot" unless a payload is added again.
t_plixerr snapshotwriter_buildtodictionary_taking(t_snapshotwriter *x, t_dictionary **out)
{
    return build_to_dictionary(x, out, true);
}

t_plixerr snapshotwriter_buildtohandle(t_snapshotwriter *x, t_handle *out)
{
    if (!x || !out)
        return -1;
    *out = nullptr;
    // The text only: the payload and list are written where they are, not copied first.
    t_dictionary *payload = x->payload, *list = x->list;
    // Hidden from createdict, the two are not cloned; they are put back right after it, before any
    // return, so the writer keeps owning them.
    x->payload = x->list = nullptr;
    // The zero leaves "fileref" out, so the text does not record where it is stored.
    snapshotwriter_createdict(x, 0);
    x->payload = payload;
    x->list = list;
    t_dictionary *d = x->dictionary;
    if (!d)
        return -1;
    if (payload)
        dictionary_appendobject_flags(d, gensym("snapshot"), (object *)payload, DICTIONARY_FLAG_REF);
    if (list)
        dictionary_appendobject_flags(d, gensym("snapshotlist"), (object *)list, DICTIONARY_FLAG_REF);
    const t_plixerr err = jsonblob_write((object *)d, out);
    dictionary_clear(d);   // the references go, never what they name
    return err;
}

// Writes the writer's text to the given file, replacing the handle's life and the file's with one
// call: both are released here whether or not the write succeeds.
t_plixerr snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path)
{
    if (!x || !filename || !filename[0])
        return -1;
    t_handle h = nullptr;
    t_plixerr err = snapshotwriter_buildtohandle(x, &h);
    if (err || !h)
        return err ? err : -1;
    t_filehandle fh = nullptr;
    err = path_createsysfile(filename, path, SNAPSHOT_FILETYPE, &fh);
    if (!err) {
        // The file is closed even when the write fails, and the first error wins: a close error is
        // returned only if the write went well.
        err = sysfile_writetextfile(fh, h, TEXT_LB_UNIX);
        const t_plixerr closed = sysfile_close(fh);   // the close puts the whole file in place
        err = err ? err : closed;
    }
    sysmem_freehandle(h);
    return err;
}

// Fills in a missing file name and folder before saving. They are kept in the writer, so a
// dictionary built afterwards carries a "fileref" to the same file.
t_plixerr snapshotwriter_writefilesnapshot(t_snapshotwriter *x)
{
    if (!x)
        return -1;
    if (!named(x->filename)) {
        x->filename = snapshot_newname(x);
        x->filepos = -1;
    }
    // This comes after the name is chosen; snapshot_newname falls back to the same default folder
    // when none is set, so the free name it found is free here.
    if (!named(x->folderpath))
        x->folderpath = snapshot_snapshotfolder();
    snapshotwriter_ensure_suffix(x);
    // Checked after the suffix is added, on the name as it will be used, so that the file cannot
    // land outside the folder.
    if (!named(x->filename) || !named(x->folderpath) || !plain_filename(x->filename->s_name))
        return -1;
    short folder = 0;
    if (!folder_of(x->folderpath, &folder))
        return -1;
    snapshotwriter_saveto(x, x->filename->s_name, folder);
    return 0;
}

/* ---- the reader */

t_snapshotreader *snapshotreader_new(void)
{
    // The symbol fields start as the empty symbol, so a reader whose parse fails or finds no
    // "fileref" can still be asked for them.
    if (snapshotwriter_initclass() != 0)
        return nullptr;
    auto *x = (t_snapshotreader *)object_alloc(s_reader);
    if (!x)
        return nullptr;
    x->filetype = x->type = x->subtype = x->name = x->origin = x->filename = x->folderpath = empty();
    x->filepos = -1;
    return x;
}

// Reads d into the fields without copying or taking it: payload and list point into d, so d must
// outlive their use. The fields are set only once all the checks have passed.
t_plixerr snapshotreader_parse(t_snapshotreader *x, t_dictionary *d)
{
    if (!x || !d)
        return -1;
    for (const char *required : {"filetype", "type", "version"})
        if (!dictionary_hasentry(d, gensym(required)))
            return -1;
    t_atom_long version = 0, minor = 0, zipped = 0;
    dictionary_getdeflong(d, gensym("version"), &version, 0);
    dictionary_getdeflong(d, gensym("minorversion"), &minor, 0);
    // A higher version is refused, while any minorversion is accepted and merely recorded. With
    // SNAPSHOT_VERSION itself the test passes.
    if (version > SNAPSHOT_VERSION || !dictionary_hasentry(d, gensym("name")))
        return -1;
    x->filetype = getsym(d, "filetype");
    x->type = getsym(d, "type");
    x->version = version;
    x->minorversion = minor;
    x->name = getsym(d, "name");
    x->origin = getsym(d, "origin");
    x->subtype = getsym(d, "subtype");
    dictionary_getdeflong(d, gensym("snapshot_is_zipped"), &zipped, 0);
    x->compressed = zipped;
    x->payload = sub(d, "snapshot");
    x->list = sub(d, "snapshotlist");
    if (t_dictionary *ref = sub(d, "fileref")) {
        t_atom_long pos = -1;
        dictionary_getdeflong(ref, gensym("filepos"), &pos, -1);
        x->filename = getsym(ref, "filename");
        x->folderpath = getsym(ref, "filepath");
        x->filepos = pos;
    }
    return 0;
}

// Declared ahead because snapshotreader_payloadref uses it before its definition.
static void reader_part(t_snapshotreader *x, t_dictionary **out, bool list);

// A reader on the caller's own dictionary, without a copy. The caller must keep d alive and
// unchanged while the reader is in use, and still frees it.
t_snapshotreader *snapshotreader_over(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_snapshotreader *x = snapshotreader_new();
    if (!x)
        return nullptr;
    x->dictionary = d;
    // Must be set before the parse: if that fails, freeing x would otherwise free the caller's
    // dictionary.
    x->borrowed = 1;
    if (snapshotreader_parse(x, d) != 0) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// Avoids a copy when the payload is at hand. With owned at 0 the result belongs to the reader and
// lasts as long as it; with 1 it was copied from the referenced file and the caller must free it.
t_dictionary *snapshotreader_payloadref(t_snapshotreader *x, long *owned)
{
    if (owned)
        *owned = 0;
    if (!x)
        return nullptr;
    if (x->payload)
        return x->payload;
    t_dictionary *fromfile = nullptr;
    reader_part(x, &fromfile, false);
    if (fromfile && owned)
        *owned = 1;
    return fromfile;
}

// The reader works on its own copy, so d may go away at once. On a failed parse the copy is freed
// along with the reader.
t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_snapshotreader *x = snapshotreader_new();
    if (!x)
        return nullptr;
    x->dictionary = dictionary_clone(d);
    if (!x->dictionary || snapshotreader_parse(x, x->dictionary) != 0) {
        object_free(x);
        return nullptr;
    }
    return x;
}

t_snapshotreader *snapshotreader_from_filename(const char *filename, short path)
{
    if (!filename || !filename[0])
        return nullptr;
    t_filehandle fh = nullptr;
    if (path_opensysfile(filename, path, &fh, PATH_READ_PERM) != 0)
        return nullptr;
    t_handle h = sysmem_newhandle(0);
    // The zero terminator is asked for because the JSON parser is handed plain text without a
    // length.
    t_plixerr err = h ? sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE) : -1;
    sysfile_close(fh);
    t_dictionary *d = nullptr;
    if (!err && *h)
        d = dictionary_fromjson(*h);   // the reader put a zero byte after the text
    if (h)
        sysmem_freehandle(h);
    if (!d)
        return nullptr;
    t_snapshotreader *x = snapshotreader_new();
    if (!x) {
        object_free(d);
        return nullptr;
    }
    // From here the reader owns d, so freeing x on a failed parse frees both; before this point d
    // has to be freed by hand.
    x->dictionary = d;
    if (snapshotreader_parse(x, d) != 0) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// Looks only in the folder the reference names, with no search elsewhere. The name must be plain,
// since a reference may come from a file and could otherwise lead out of that folder.
t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x)
{
    short folder = 0;
    if (!x || !named(x->folderpath) || !named(x->filename) || !plain_filename(x->filename->s_name) ||
        !folder_of(x->folderpath, &folder))
        return nullptr;
    return snapshotreader_from_filename(x->filename->s_name, folder);
}

// With a name, the file is looked for on the search path; without one, the user picks it in a
// dialog. A cancelled dialog gives null, as does a file that is not a snapshot.
t_snapshotreader *snapshotreader_from_userpath(symbol *name, long)
{
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    typelist_make(types, TYPELIST_SNAPSHOTS, &count);
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    if (named(name)) {
        std::snprintf(filename, sizeof filename, "%s", name->s_name);
        if (locatefile_extended(filename, &path, &type, types, count) != 0) {
            // A name with a dot is taken as complete. Only a name without one gets a second try,
            // so "lead" is looked for as "lead" and then as "lead.plixsnap".
            if (has_dot(name->s_name))
                return nullptr;
            std::snprintf(filename, sizeof filename, "%s%s", name->s_name, SNAPSHOT_SUFFIX);
            if (locatefile_extended(filename, &path, &type, types, count) != 0)
                return nullptr;
        }
    } else {
        g_params_dialogseams.dialog_setkey(SNAPSHOT_FILETYPE);
        if (g_params_dialogseams.open_dialog(filename, &path, &type, types, count) != 0)
            return nullptr;
    }
    t_snapshotreader *x = snapshotreader_from_filename(filename, path);
    if (!x)
        return nullptr;
    char folder[MAX_PATH_CHARS] = "";
    if (path_topathname(path, "", folder) == 0 && x->dictionary) {
        // The reference stored in the file may name an old place, so it is replaced by one for the
        // folder where the file was found.
        dictionary_deleteentry(x->dictionary, gensym("fileref"));
        snapshot_append_fileref(x->dictionary, x->name, gensym(filename), gensym(folder), x->origin, -1);
    }
    return x;
}

// Returns 1 if the snapshot's type is among types. With allowlist, a snapshot of type "list" is
// judged by its entries instead: each entry that parses must fit, others are passed over, and a
// list without readable entries fits.
long snapshotreader_fitstype(t_snapshotreader *x, long count, symbol **types, long allowlist)
{
    if (!x)
        return 0;
    auto fits = [&](symbol *t) {
        for (long i = 0; i < count; ++i)
            if (types && types[i] == t)
                return true;
        return false;
    };
    if (allowlist && x->type == gensym("list")) {
        long n = 0;
        atom *av = nullptr;
        if (!x->list || dictionary_getatoms(x->list, gensym("entries"), &n, &av) != 0)
            return 1;
        for (long i = 0; i < n; ++i) {
            if (av[i].a_type != A_OBJ || !av[i].a_w.w_obj || object_classname(av[i].a_w.w_obj) != gensym("dictionary"))
                continue;
            t_snapshotreader *entry = snapshotreader_new();
            if (!entry)
                return 0;
            // The parse only looks into the entry. The reader's dictionary field is not set, so
            // freeing the reader leaves the entry in its list.
            const bool parsed = snapshotreader_parse(entry, (t_dictionary *)av[i].a_w.w_obj) == 0;
            const bool ok = parsed && fits(entry->type);
            object_free(entry);
            if (parsed && !ok)
                return 0;
        }
        return 1;
    }
    return fits(x->type) ? 1 : 0;
}

// The caller gets a copy to free, or null when there is no reader or dictionary.
void snapshotreader_getsnapshot(t_snapshotreader *x, t_dictionary **out)
{
    if (out)
        *out = x ? clone_or_null(x->dictionary) : nullptr;
}

/* A part of the reader's dictionary, or of its file's when the dictionary has a file but not the part. */
static void reader_part(t_snapshotreader *x, t_dictionary **out, bool list)
{
    if (!out)
        return;
    t_dictionary *mine = x ? (list ? x->list : x->payload) : nullptr;
    // The reader's own part wins; the file is opened only when the part is absent.
    if (mine) {
        *out = dictionary_clone(mine);
        return;
    }
    if (!x || !x->dictionary || !named(x->filename)) {
        *out = nullptr;
        return;
    }
    t_snapshotreader *file = snapshotreader_from_fileref(x);
    if (!file)
        return;   // a file that cannot be read leaves the out value as it was
    // The file's own part is read directly rather than through its getter, so a reference inside
    // that file is not followed and two files naming each other cannot loop.
    t_dictionary *theirs = list ? file->list : file->payload;
    *out = clone_or_null(theirs);
    // Freed after the copy is made, since the part lies inside the file reader's dictionary.
    object_free(file);
}

void snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out)
{
    reader_part(x, out, false);
}

void snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out)
{
    reader_part(x, out, true);
}

symbol *snapshotreader_getname(t_snapshotreader *x)
{
    return x ? x->name : empty();
}

symbol *snapshotreader_getorigin(t_snapshotreader *x)
{
    return x ? x->origin : empty();
}

// Looks only at the reader's own dictionary: a payload that lies solely in the referenced file
// gives 0, although snapshotreader_getpayload may still fetch it.
long snapshotreader_haspayload(t_snapshotreader *x)
{
    return x && x->dictionary && dictionary_hasentry(x->dictionary, gensym("snapshot")) ? 1 : 0;
}

long snapshotreader_haslist(t_snapshotreader *x)
{
    return x && x->dictionary && dictionary_hasentry(x->dictionary, gensym("snapshotlist")) ? 1 : 0;
}

symbol *snapshotreader_getfileid(t_snapshotreader *x)
{
    return x ? snapshot_getfileid(x->dictionary) : empty();
}

/* ---- snapshot dictionaries */

symbol *snapshot_getname(t_dictionary *d) { return getsym(d, "name"); }
symbol *snapshot_getorigin(t_dictionary *d) { return getsym(d, "origin"); }
symbol *snapshot_gettype(t_dictionary *d) { return getsym(d, "type"); }
symbol *snapshot_getsubtype(t_dictionary *d) { return getsym(d, "subtype"); }

// A null dictionary or a missing entry gives 0.
char snapshot_getembed(t_dictionary *d)
{
    t_atom_long embed = 0;
    if (d)
        dictionary_getdeflong(d, gensym("embed"), &embed, 0);
    return (char)embed;
}

void snapshot_setname(t_dictionary *d, symbol *name)
{
    if (d)
        dictionary_appendsym(d, gensym("name"), sym_or_empty(name));
}

void snapshot_setembed(t_dictionary *, char) {}

// The identity as it was recorded, not worked out anew. It is the empty symbol if there is no
// reference.
symbol *snapshot_getfileid(t_dictionary *d)
{
    return getsym(sub(d, "fileref"), "snapshotfileid");
}

// Either output may be null if it is not wanted; a missing reference gives empty symbols.
void snapshot_getfilepathandname(t_dictionary *d, symbol **folderpath, symbol **filename)
{
    t_dictionary *ref = sub(d, "fileref");
    if (folderpath)
        *folderpath = getsym(ref, "filepath");
    if (filename)
        *filename = getsym(ref, "filename");
}

// Finds the snapshot's file, first in the recorded folder and then on the search path. Because of
// that second step the result may be a different file of the same name, so it must not decide what
// to delete; snapshot_deletefile uses owned_file for that.
t_plixerr snapshot_getfilenameandvol(t_dictionary *d, char *name, short *path)
{
    symbol *folder = nullptr, *fname = nullptr;
    snapshot_getfilepathandname(d, &folder, &fname);
    // Emptied before the checks, so a failed call does not leave an old name behind.
    if (name)
        name[0] = 0;
    if (!named(fname) || !name || !path)
        return -1;
    // Where the reference says first: a file of the same name elsewhere on the search path is another's.
    short folderid = 0;
    char full[MAX_PATH_CHARS] = "";
    if (plain_filename(fname->s_name) && folder_of(folder, &folderid) &&
        path_topotentialname(folderid, fname->s_name, full, 1) == 0) {
        std::snprintf(name, MAX_FILENAME_CHARS, "%s", fname->s_name);
        *path = folderid;
        return 0;
    }
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    typelist_make(types, TYPELIST_SNAPSHOTS, &count);
    char found[MAX_PATH_CHARS] = "";
    std::snprintf(found, sizeof found, "%s", fname->s_name);
    t_fourcc type = 0;
    short foundpath = 0;
    if (plain_filename(fname->s_name) && locatefile_extended(found, &foundpath, &type, types, count) == 0) {
        // The name is taken from the buffer the search worked on, not from the reference, so it
        // goes with the folder that was found.
        std::snprintf(name, MAX_FILENAME_CHARS, "%s", found);
        *path = foundpath;
        return 0;
    }
    return -1;
}

// A file of that name found by the search counts too, so 1 does not mean that snapshot_deletefile
// would accept it.
long snapshot_fileexists(t_dictionary *d)
{
    char name[MAX_PATH_CHARS];
    short path = 0;
    return snapshot_getfilenameandvol(d, name, &path) == 0 ? 1 : 0;
}

t_plixerr snapshot_deletefile(t_dictionary *d)
{
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    if (!d || !owned_file(d, name, &path))
        return -1;
    char full[MAX_PATH_CHARS] = "";
    // The full path is made while the file still exists. The database entry is removed only after
    // the file itself is gone, so a failed delete keeps both.
    path_topathname(path, name, full);
    if (path_deletefile(name, path) != 0)
        return -1;
    if (full[0])
        plixdb_removefile(full);
    return 0;
}

void snapshot_append_fileref(t_dictionary *d, symbol *name, symbol *filename, symbol *folderpath, symbol *origin,
                             int64_t filepos)
{
    if (!d)
        return;
    t_dictionary *ref = dictionary_new();
    if (!ref)
        return;
    dictionary_appendsym(ref, gensym("name"), sym_or_empty(name));
    dictionary_appendsym(ref, gensym("filename"), sym_or_empty(filename));
    char dbform[MAX_PATH_CHARS] = "";
    // The folder is stored in the database form, which folder_of can read back. If it cannot be
    // converted, an empty path is stored, and the reference then resolves to no folder.
    if (named(folderpath) && path_nameconform(folderpath->s_name, dbform, PATH_STYLE_PLIX, PATH_TYPE_PLIXDB) != 0)
        dbform[0] = 0;
    dictionary_appendstring(ref, gensym("filepath"), dbform);
    dictionary_appendlong(ref, gensym("filepos"), filepos);
    // An unknown folder counts as id 0, and the reference is still written with an identity made
    // from that.
    short folder = 0;
    if (!folder_of(folderpath, &folder))
        folder = 0;
    // Made from the same four inputs that owned_file uses to check it. A change to one side must
    // be made on the other, or existing files stop being recognised.
    dictionary_appendsym(ref, gensym("snapshotfileid"),
                         snapshot_createfileid(sym_or_empty(filename)->s_name, folder, origin, filepos));
    // The reference becomes part of d and is freed with it.
    dictionary_appenddictionary(d, gensym("fileref"), (object *)ref);
}

// The identity is the MD5 digest of the full path, the origin and the position, joined without
// separators. A path ending in "a.plixsnap", the origin "synth" and the position -1 end in
// "a.plixsnapsynth-1". Altering this text changes the identity of each snapshot already saved.
symbol *snapshot_createfileid(const char *filename, short path, symbol *origin, int64_t filepos)
{
    char full[MAX_PATH_CHARS] = "";
    // The last argument is 0 because the file may not have been written yet. If no path can be
    // formed, the file name alone stands in.
    if (path_topotentialname(path, filename ? filename : "", full, 0) != 0)
        std::snprintf(full, sizeof full, "%s", filename ? filename : "");
    std::string text = full;
    text += sym_or_empty(origin)->s_name;
    text += std::to_string((long long)filepos);
    char *digest = nullptr;
    if (md5_hash(text.data(), (long)text.size(), &digest) != 0 || !digest)
        return empty();
    symbol *s = gensym(digest);
    sysmem_freeptr(digest);
    return s;
}

// Tries three places in turn: the folder the current project gives for snapshots, "Snapshots" in
// the user's Plix folder, made if it is missing, and the desktop. The empty symbol means that none
// could be had.
symbol *snapshot_snapshotfolder(void)
{
    short folder = 0;
    if (object *project = project_event_getproject()) {
        // The project is asked first whether it has this method; without it the folder stays 0 and
        // the next place is tried.
        if (zgetfn(project, gensym("getpathforfilekind")))
            folder = (short)(t_ptr_int)object_method(project, gensym("getpathforfilekind"), gensym("plixsnapshot"));
    }
    if (!folder) {
        const short user = path_userplixfolder();
        if (user && path_getpath(user, "Snapshots", &folder) != 0) {
            // A failed lookup may have left something in folder, and 0 is what sends the code on
            // to the desktop below.
            folder = 0;
            const short err = path_createfolder(user, "Snapshots", &folder);
            if (err) {
                error("could not create '%s' folder in the Plix folder (%i)", "Snapshots", (int)err);
                folder = 0;
            }
        }
    }
    if (!folder)
        folder = path_desktopfolder();
    char name[MAX_PATH_CHARS] = "";
    if (!folder || path_topathname(folder, "", name) != 0)
        return empty();
    return gensym(name);
}

// Finds a file name not yet used in the writer's folder, or in the default folder. It only picks
// the name and creates nothing, so the file should be written soon after.
symbol *snapshot_newname(t_snapshotwriter *x)
{
    if (!x)
        return empty();
    symbol *folder = named(x->folderpath) ? x->folderpath : snapshot_snapshotfolder();
    if (!named(folder))
        return empty();
    char candidate[MAX_PATH_CHARS];
    std::snprintf(candidate, sizeof candidate, "%s/%s%s", folder->s_name, x->name->s_name, SNAPSHOT_SUFFIX);
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompotentialpathname(candidate, &path, name) != 0 || !name[0])
        return empty();
    std::string current = name;
    char full[MAX_PATH_CHARS];
    // Each turn means the current name is taken. "a.plixsnap" is followed by "a" with the day,
    // then by the same with "_1", "_2" and so on.
    for (long k = 0; path_topotentialname(path, current.c_str(), full, 1) == 0; ++k) {
        if (k > 100000)
            return empty();   // a folder of that many versions: give up rather than walk on
        // Cutting at the last dot removes just the suffix, since each candidate ends with it; dots
        // inside the snapshot's name survive.
        std::string base = current.substr(0, current.rfind('.'));
        if (k == 0) {
            char date[16];
            std::snprintf(date, sizeof date, "_%ld", today());
            base += date;
        } else {
            // The first count needs its own underscore. Without it the cut at the last underscore
            // would remove the day instead of an earlier count.
            if (k == 1)
                base += "_";
            base = base.substr(0, base.rfind('_') + 1) + std::to_string(k);
        }
        current = base + SNAPSHOT_SUFFIX;
        // The limit includes the closing zero, so a name of exactly MAX_FILENAME_CHARS is already
        // too long.
        if (current.size() >= MAX_FILENAME_CHARS)
            return empty();
    }
    return gensym(current.c_str());
}

// Returns 0 when a file name and folder were found and 1 otherwise, a cancelled dialog included. A
// given path is used without asking; only without one does the save dialog open, with the
// snapshot's name as its suggestion.
long snapshot_userpathtofilename(symbol *pathname, symbol *snapshotname, char *filename, short *path)
{
    if (!filename || !path)
        return 1;
    if (named(pathname)) {
        return path_frompotentialpathname(pathname->s_name, path, filename) == 0 && filename[0] ? 0 : 1;
    }
    std::string base = sym_or_empty(snapshotname)->s_name;
    if (base.size() > MAX_FILENAME_CHARS - 1)
        base.resize(MAX_FILENAME_CHARS - 1);
    const size_t dot = base.rfind('.');
    // A dot in first place is kept, as cutting there would leave nothing. "lead.v2" is suggested
    // as "lead.plixsnap".
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    std::snprintf(filename, MAX_FILENAME_CHARS, "%s%s", base.c_str(), SNAPSHOT_SUFFIX);
    // The dialog's settings have to be made before it is opened.
    g_params_dialogseams.saveas_promptset("Save Snapshot...");
    g_params_dialogseams.saveas_autoextension(1);
    g_params_dialogseams.saveas_setselectedtype(SNAPSHOT_FILETYPE);
    t_fourcc type = SNAPSHOT_FILETYPE;
    const t_fourcc types[1] = {SNAPSHOT_FILETYPE};
    return g_params_dialogseams.saveasdialog_extended(filename, path, &type, types, 1) == 0 ? 0 : 1;
}

} // extern "C"
