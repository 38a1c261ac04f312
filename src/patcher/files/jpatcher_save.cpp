/*
** Saving a patcher: its file content built whole in a handle first (the patcher text, or a device file of
** tagged blocks), then written through a temporary file beside the target that replaces the old file only
** once the new one is complete and flushed. Only a save that wrote its file renames the patcher, marks it
** clean or announces a device: after a failure the old file, name, folder and dirty state are as they were.
** Also the clean state a save records, and the naming of a patcher after its file. Main thread only.
*/
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/paths/seams.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_fileio.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using patcher_private::MAX_DEPTH;

constexpr t_fourcc kJSON = PLIX_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc kDevice = PLIX_FOURCC('t', 'q', 'x', 'd');
constexpr t_fourcc kSnippet = PLIX_FOURCC('m', 'S', 'n', 'p');
constexpr t_fourcc kMidiKind = PLIX_FOURCC('m', 'm', 'm', 'm');
constexpr t_fourcc kInstrumentKind = PLIX_FOURCC('i', 'i', 'i', 'i');
constexpr t_fourcc kAudioKind = PLIX_FOURCC('a', 'a', 'a', 'a');

/* The patcher's file type; one the type rules cannot give yet is saved as a patcher text. */
t_fourcc save_type(t_jpatcher *x)
{
    t_fourcc type = jpatcher_filetype(x);
    return type ? type : kJSON;
}

/* ---------------------------------------------------------------- the clean state */

t_atom_long topserial(t_jpatcher *p)
{
    if (!p->p_controller)
        return 0;
    return g_jpatcher_seams.controller_topserial(p->p_controller);
}

long own_dirty(t_jpatcher *p, void *)
{
    return p->p_controller && topserial(p) != p->p_savedserial ? 1 : 0;
}

long mark_clean(t_jpatcher *p, void *)
{
    p->p_savedserial = topserial(p);
    // The crash-recovery log stands for the state saved before: it follows the new one at once, or a crash
    // before its next write would replay edits the file now holds.
    if (p->p_controller && object_classname(p->p_controller) == gensym("jpatchercontroller"))
        undomanager_doupdatelogfile(reinterpret_cast<t_jpatchercontroller *>(p->p_controller)->c_undomanager);
    return 0;
}

/* ---------------------------------------------------------------- file content */

/* File text: every CR, LF or CR LF becomes one LF; a final zero byte is dropped. In place (it only shrinks). */
void file_text(t_handle h)
{
    t_ptr_size n = sysmem_handlesize(h);
    char *p = *h;
    if (n && p[n - 1] == 0)
        n--;
    t_ptr_size w = 0;
    for (t_ptr_size r = 0; r < n; r++) {
        char c = p[r];
        if (c == '\r') {
            if (r + 1 < n && p[r + 1] == '\n')
                r++;
            c = '\n';
        }
        p[w++] = c;
    }
    sysmem_resizehandle(h, w);
}

/* The device kind the project gives, as one of the three kinds. */
t_fourcc device_kind(t_jpatcher *x)
{
    t_fourcc kind = 0;
    if (x->p_project && zgetfn(x->p_project, psym_gettqxdtype))
        kind = (t_fourcc)(t_ptr_int)object_method(x->p_project, psym_gettqxdtype);
    return kind == kMidiKind || kind == kInstrumentKind ? kind : kAudioKind;
}

void put_tag(std::string &out, const char *tag, uint32_t length)
{
    out.append(tag, 4);
    for (int i = 0; i < 4; i++)
        out.push_back((char)(unsigned char)((length >> (8 * i)) & 0xff));
}

void put_fourcc(std::string &out, t_fourcc f)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((char)(unsigned char)((f >> shift) & 0xff));
}

/* ---------------------------------------------------------------- the write */

/* Creates (or replaces) the file and writes the bytes; the files layer stages them in a temporary file
   beside the target and renames it over the target at close, after a flush, only when every write worked. */
t_plixerr write_file(const char *name, short path, t_fourcc type, const char *data, t_ptr_size length)
{
    t_filehandle fh = nullptr;
    t_plixerr err;
    t_pathobject folder;
    if (path < 0 && path_getrecord(path, &folder) == 0)
        err = pathobject_createfile_imp(&folder, name, &fh, type, PATH_RW_PERM, 1);   // keeps the real code
    else
        err = path_createsysfile(name, path, type, &fh);
    if (err || !fh)
        return err ? err : (t_plixerr)PLIX_ERR_GENERIC;
    t_ptr_size count = length;
    t_plixerr werr = length ? sysfile_write(fh, &count, data) : 0;
    if (!werr && count != length)
        werr = PLIX_ERR_GENERIC;
    if (werr)
        fh->f_writeerror = fh->f_writeerror ? fh->f_writeerror : werr;   // the close then keeps the old file
    t_plixerr cerr = sysfile_close(fh);
    return werr ? werr : cerr;
}

/* ---------------------------------------------------------------- file watching */

/* The patcher's client of its file's shared watch, or null. */
object *watcher_of(t_jpatcher *x)
{
    return filewatcherclient_watcher(x->p_filewatcher) ? x->p_filewatcher : nullptr;
}

/* The "%ld-%s" key of path id and file name. */
std::string watch_key(long path, const char *name)
{
    return std::to_string(path) + "-" + name;
}

/* ---------------------------------------------------------------- the patcher saved */

/* With flag bit 0: the nearest patcher up from x that has a file path or no embedding box. */
t_jpatcher *file_patcher(t_jpatcher *x)
{
    for (int depth = 0; depth < MAX_DEPTH && x->p_path == 0 && x->p_box; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(x);
        if (!up)
            break;
        x = up;
    }
    return x;
}

void announce_device(t_jpatcher *x, const char *name, short path)
{
    object *app = (object *)csym_plix->s_thing;
    if (!app)
        return;
    t_fourcc kind = device_kind(x);
    symbol *browsertext = x->p_project ? object_attr_getsym(x->p_project, psym_browsertext) : nullptr;
    atom av[4];
    atom_setsym(&av[0], kind == kMidiKind ? psym_midi : kind == kInstrumentKind ? psym_instrument : psym_audio);
    atom_setsym(&av[1], gensym(name));
    atom_setlong(&av[2], path);
    long ac = 3;
    if (browsertext && browsertext->s_name[0])
        atom_setsym(&av[ac++], browsertext);
    object_method_typed(app, psym_maketqxd, ac, av, nullptr);
}

/* A saved patcher file joins the search path when the application asks for it. */
void add_to_searchpath(const char *name, short path, t_fourcc type)
{
    if (!g_jpatcher_seams.save_addstosearchpath() || type == kSnippet)
        return;
    if (g_files_projectseams.event_getproject())
        return;
    char full[MAX_PATH_CHARS];
    if (path_topathname(path, name, full) == 0)
        path_addfile(full);
}

/* "write" and "writeas" with a name: a full path name, or a file name in the document's folder (the default
   folder for a document without one). */
void save_named(t_jpatcher *x, const char *selector, symbol *name)
{
    char file[MAX_FILENAME_CHARS];
    short path = 0;
    char full = 0;
    if (path_namehasseparators(name->s_name, &full)) {
        if (path_frompotentialpathname(name->s_name, &path, file) != 0 || !file[0]) {
            object_error((object *)x, "%s: %s: no such folder", selector, name->s_name);
            return;
        }
    } else {
        if (std::strlen(name->s_name) >= sizeof file) {
            object_error((object *)x, "%s: %s: file name too long", selector, name->s_name);
            return;
        }
        std::strcpy(file, name->s_name);
        t_jpatcher *doc = file_patcher(x);
        path = doc->p_path ? (short)doc->p_path : path_getdefault();
    }
    jpatcher_saveto(x, nullptr, file, path, 1);
}

/* The objects of a patcher being saved hear "savebang" first, so they can set their state before it is
   written: the objects of the patcher and of the subpatchers saved with it (not those of abstractions,
   which have files of their own). */
long savebang_object(void *, void *item)
{
    object *o = (object *)item;
    if (o && zgetfn(o, psym_savebang))
        object_method(o, psym_savebang);
    return 0;
}

long savebang_patcher(t_jpatcher *p, void *)
{
    long stopped = 0;
    jpatcher_iterate(p, savebang_object, nullptr, 2, &stopped);
    return 0;
}

} // namespace

long jpatcher_files_getdirty(t_jpatcher *x, bool subpatchers)
{
    if (!x || !x->p_cansave || x->p_collective)
        return 0;
    if (own_dirty(x, nullptr))
        return 1;
    if (!subpatchers)
        return 0;
    long result = 0;
    jpatcher_traverse_flags(x, own_dirty, nullptr, &result, 1);   // 1: not into patchers with files
    return result ? 1 : 0;
}

extern "C" {

/* ---------------------------------------------------------------- dirty state */

long jpatcher_getdirty(t_jpatcher *x)
{
    return jpatcher_files_getdirty(x, true);
}

char jpatcher_get_dirty(t_jpatcher *x)
{
    return (char)jpatcher_getdirty(x);
}

t_plixerr jpatcher_set_dirty(t_jpatcher *x, char dirty)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (dirty)
        return PLIX_ERR_NONE;
    mark_clean(x, nullptr);
    long result = 0;
    jpatcher_traverse_flags(x, mark_clean, nullptr, &result, 1);
    assert(!own_dirty(x, nullptr));
    jpatcher_updatedirty(x);
    return PLIX_ERR_NONE;
}

/* A patcher is saved as a device file when it has a project and carries the device mark. */
long jpatcher_holdstqxd(t_jpatcher *x)
{
    object *mark = nullptr;
    return x && x->p_project && object_obex_lookup(x, psym_pound_tqxd, &mark) == 0 ? 1 : 0;
}

/* ---------------------------------------------------------------- file content into handles */

t_plixerr jpatcher_savetohandle(t_jpatcher *x, t_handle *h)
{
    if (!h)
        return PLIX_ERR_GENERIC;
    *h = nullptr;
    if (!x)
        return PLIX_ERR_GENERIC;
    return jpatcher_writetext(x, h);
}

t_plixerr jpatcher_savetarvixdevicetohandle(t_jpatcher *x, t_handle *h)
{
    if (!h)
        return PLIX_ERR_GENERIC;
    *h = nullptr;
    if (!x)
        return PLIX_ERR_GENERIC;
    t_handle text = nullptr;
    t_plixerr err = jpatcher_writetext(x, &text);
    if (err)
        return err;
    file_text(text);
    t_ptr_size n = sysmem_handlesize(text);
    if ((uint64_t)n > UINT32_MAX) {   // the block length has 32 bits
        sysmem_freehandle(text);
        return PLIX_ERR_GENERIC;
    }
    std::string head;
    put_tag(head, "ampf", 4);
    put_fourcc(head, device_kind(x));
    put_tag(head, "ptch", (uint32_t)n);
    t_handle out = sysmem_newhandle((t_ptr_size)head.size() + n);
    if (!out) {
        sysmem_freehandle(text);
        return PLIX_ERR_OUT_OF_MEM;
    }
    std::memcpy(*out, head.data(), head.size());
    if (n)
        std::memcpy(*out + head.size(), *text, n);
    sysmem_freehandle(text);
    *h = out;
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_buildtohandle(t_jpatcher *x, t_handle *h)
{
    if (!h)
        return PLIX_ERR_GENERIC;
    *h = nullptr;
    if (!x || !x->p_project || !zgetfn(x->p_project, psym_buildtohandle))
        return PLIX_ERR_GENERIC;
    t_handle out = sysmem_newhandle(0);
    if (!out)
        return PLIX_ERR_OUT_OF_MEM;
    t_plixerr err = (t_plixerr)(t_ptr_int)object_method(x->p_project, psym_buildtohandle, out, 1, 0);
    if (err) {
        sysmem_freehandle(out);
        return err;
    }
    *h = out;
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- naming after the file */

void jpatcher_filename(t_jpatcher *x, symbol *filename, short path)
{
    if (!x || !filename)
        return;
    const char *given = filename->s_name;
    // The name is the file name without the suffix of the patcher's type (of any patcher type for one made
    // by the numeric form); the whole name is kept, however long (the suffix calls look at MAX_PATH_CHARS).
    const size_t length = std::strlen(given);
    std::vector<char> stripped(given, given + length + 1);
    static const t_fourcc patchertypes[] = {kJSON, PLIX_FOURCC('p', 'l', 'x', 'b'), PLIX_FOURCC('T', 'E', 'X', 'T')};
    const t_fourcc type = save_type(x);
    if (length < MAX_PATH_CHARS && x->p_legacycreation)
        fileformat_stripsuffix(stripped.data(), patchertypes, 3);
    else if (length < MAX_PATH_CHARS)
        fileformat_stripsuffix(stripped.data(), &type, 1);
    x->p_path = path;
    x->p_name = gensym(stripped.data());
    if (x->p_legacycreation)
        x->p_openedfilename = filename;
    else
        x->p_filename = filename;

    // The watcher follows the file: one for another file goes, a folder of the path table gets one.
    object *w = watcher_of(x);
    t_filewatcher *kw = filewatcherclient_watcher(w);
    if (x->p_filewatcher && (!kw || watch_key(kw->path, kw->filename) != watch_key(path, given))) {
        object_free(x->p_filewatcher);
        x->p_filewatcher = nullptr;
        w = nullptr;
    }
    if (path < 0 && !w) {
        w = filewatcherclient_new((object *)x, path, given);
        x->p_filewatcher = w;
    }
    if (w)
        filewatcherclient_start(w);

    jpatcher_patchernotify(x, csym_filepath);
    jpatcher_patchernotify(x, csym_title);
}

/* ---------------------------------------------------------------- the save */

t_plixerr jpatcher_saveto(t_jpatcher *x, object *view, const char *filename, short path, long flags)
{
    if (!x || !filename || !*filename)
        return PLIX_ERR_GENERIC;
    x->p_savingview = nullptr;
    if (flags & 1)
        x = file_patcher(x);
    else
        x->p_savingview = view;
    long walked = 0;
    jpatcher_traverse_flags(x, savebang_patcher, nullptr, &walked, 1);

    if (x->p_saver) {
        long done = 0;
        t_handle h = sysmem_newhandle(0);
        object_method(x->p_saver, psym_goandsave, x, h, &done);
        sysmem_freehandle(h);
        if (done) {
            x->p_savingview = nullptr;
            return PLIX_ERR_NONE;
        }
    }

    const bool inplace = x->p_filename && x->p_filename->s_name[0] && x->p_path != 0 && x->p_path == path &&
                         std::strcmp(x->p_filename->s_name, filename) == 0;
    const t_fourcc type = save_type(x);
    const bool device = type == kDevice;

    // The content is complete before anything is touched on disk.
    t_handle content = nullptr;
    t_plixerr err = 0;
    t_atom_long frozen = 0;
    if (device && object_obex_lookuplong(x, csym_frozen, &frozen) == 0 && frozen) {
        post("freezing device...");
        x->p_savepath = path;
        err = jpatcher_buildtohandle(x, &content);
        x->p_savepath = 0;
        if (err) {
            x->p_savingview = nullptr;
            return err;
        }
        post("freeze complete");
    } else if (device) {
        err = jpatcher_savetarvixdevicetohandle(x, &content);
    } else {
        err = jpatcher_savetohandle(x, &content);
        if (!err)
            file_text(content);
    }

    object *w = inplace ? watcher_of(x) : nullptr;
    if (!err) {
        if (w)
            filewatcherclient_stop(w);   // our own write is no outside change
        err = write_file(filename, path, type, content ? *content : nullptr, sysmem_handlesize(content));
    }
    sysmem_freehandle(content);
    if (err)
        post("jpatcher_saveto: error %d writing %s: %s", (int)err, filename,
             err == PLIX_ERR_OUT_OF_MEM ? "out of memory" : platform_fileio_reason(err));
    else
        add_to_searchpath(filename, path, type);
    // Only a file that was written is announced as a device.
    if (!err && device)
        announce_device(x, filename, path);
    if (w)
        filewatcherclient_start(w);   // reads the new date, so the write is not reported back
    if (w && !err)
        filewatcherclient_notifyothers(w);   // the other patchers of this file hear of the new contents
    if (err) {
        x->p_savingview = nullptr;
        return err;
    }

    x->p_legacycreation = 0;
    if (x->p_editedabstraction || inplace || !jpatcher_getparentpatcher(x)) {
        jpatcher_filename(x, gensym(filename), path);
        jpatcher_set_dirty(x, 0);
    }
    object *snapshots = inplace ? nullptr : jpatcher_get_snapshotlist(x);
    if (snapshots) {
        symbol *origin = x->p_name && x->p_name->s_name[0] ? x->p_name : x->p_title;
        if (origin && origin->s_name[0])
            g_jpatcher_seams.snapshotlist_setorigin(snapshots, origin);
    }
    x->p_openedfilename = csym_emptyname;
    if (x->p_project && x->p_ownsproject) {
        object_attr_setlong(x->p_project, psym_pluginvol, path);
        jpatcher_parentpatcher_changed(x, x->p_project);
    }
    x->p_savingview = nullptr;
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- messages */

void jpatcher_write(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    if (argc > 0 && argv && atom_gettype(argv) == A_SYM && atom_getsym(argv)->s_name[0]) {
        save_named(x, "write", atom_getsym(argv));
        return;
    }
    t_jpatcher *doc = file_patcher(x);
    if (!doc->p_filename || !doc->p_filename->s_name[0] || doc->p_path == 0) {
        object_error((object *)x, "write: the patcher has no file yet; give a file name");
        return;
    }
    jpatcher_saveto(doc, nullptr, doc->p_filename->s_name, (short)doc->p_path, 0);
}

void jpatcher_writeas(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    if (argc > 0 && argv && atom_gettype(argv) == A_SYM && atom_getsym(argv)->s_name[0])
        save_named(x, "writeas", atom_getsym(argv));
    else
        object_error((object *)x, "writeas: give a file name");
}

/* "filename" (file name, path id, and a format code that naming does not need): the loaders tell every
   patcher they made its file as a typed message. */
void jpatcher_msg_filename(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (argc >= 2 && atom_gettype(argv) == A_SYM && atom_gettype(argv + 1) == A_LONG)
        jpatcher_filename(x, atom_getsym(argv), (short)atom_getlong(argv + 1));
}

} // extern "C"
