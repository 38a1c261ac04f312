/*
** The typed loader and the state that makes nested loading work: the recursion list (file names of the
** loads under way, innermost last), the per-load cache of parsed JSON patcher files, and the outermost-load
** bracket after which load-bangs fire once. Main thread only. Every way out of lowload_type past the
** recursion check removes its name again and closes the bracket, so the in-load flag never stays set.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/devicefiles/devicefiles.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonreader.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/readatom.h"
#include "kernel/text/toolfile.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

using files_private::TYPE_JSON;
using files_private::TYPE_TEXT;
using files_private::TYPE_SNIPPET;
using files_private::TYPE_BINARY;
using files_private::TYPE_DEVICE;

constexpr t_fourcc kOldText = PLIX_FOURCC('K', 'v', 'o', 'X');

/* Bytes the patcher test reads from the start of a JSON file. */
constexpr long kPatcherTestBytes = 256;
/* Event-context variants of the loaders (kind loading). */
constexpr int64_t kVariantLoadbang = EVENTCONTEXT_VARIANT_LOADBANG; /* 1025 */
constexpr int64_t kVariantDevice = EVENTCONTEXT_VARIANT_TQXD;       /* 1027 */

t_linklist *s_recurse = nullptr;   /* file-name symbols, not owned */
long s_suspend = 0;                /* loadbang_suspend nesting */
long s_oldreaderswitch = 0;        /* loader_setdisablesetoldreadatom */
t_hashtab *s_cache = nullptr;      /* "%s+%d" -> parsed file dictionary (owned) */
char s_cachebulk = 0;              /* the cache was begun by jpatcher_bulk_load_begin */
t_dictionary *s_consumable = nullptr; /* jpatcher_load_consumable: the load under way frees it after */
t_fourcc s_presettype = 0;         /* loader_setpath */
short s_presetpath = 0;

/* The namespace the patcher class is made from: the patcher model registers "jpatcher" in "nobox". */
symbol *patcher_namespace()
{
    return g_files_loadpatcherseams.patcher_namespace();
}

symbol *namespace_or_box(symbol *ns)
{
    return (!ns || ns == csym_emptyname || !ns->s_name[0]) ? csym_box : ns;
}

symbol *cache_key(const char *name, short path)
{
    char key[MAX_FILENAME_CHARS + 16];
    std::snprintf(key, sizeof key, "%s+%d", name, (int)path);
    return gensym(key);
}

void clearqueue()
{
    g_files_loadbangseams.clearqueue();
}

/* Sends the patcher "filename" (name, path id, format code) when it answers it. */
void tell_filename(void *patcher, const char *name, short path, long format)
{
    static symbol *s_filenamesel = csym_filename;
    if (!zgetfn(static_cast<object *>(patcher), s_filenamesel))
        return;
    atom av[3];
    atom_setsym(&av[0], gensym(name));
    atom_setlong(&av[1], path);
    atom_setlong(&av[2], format);
    object_method_typed(patcher, s_filenamesel, 3, av, nullptr);
}

/* Shows ".plixref.", ".plixtut." and ".plixvig." XML pages as documentation: 1 when shown. */
long show_as_documentation(const char *name, short path)
{
    char suffix[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name, suffix);
    if (!fileformat_isxml_doublesuffix(name, suffix))
        return 0;
    if (!strcasestr(suffix, ".plixref.") && !strcasestr(suffix, ".plixtut.") && !strcasestr(suffix, ".plixvig."))
        return 0;
    char full[MAX_PATH_CHARS];
    if (path_topathname(path, name, full))
        return 0;
    object *app = csym_plix->s_thing;
    if (app) {
        atom a;
        atom_setsym(&a, gensym(full));
        object_method_typed(app, csym_showdoc, 1, &a, nullptr);
    }
    return 1;
}

/* The 'tqxd' case: the device file's patcher made inside its device-load context. */
void *load_device(const char *name, short path)
{
    t_dictionary *info = dictionary_new();
    if (!info)
        return nullptr;
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, kVariantDevice, (t_ptr_int)info, nullptr);
    bool ownbulk = s_cache == nullptr;
    if (ownbulk)
        jpatcher_bulk_load_begin();
    void *patcher = nullptr;
    t_handle h = nullptr;
    if (loader_loadtqxd_tohandle(name, path, &h) == 0 && h) {
        t_hashtab *proto = hashtab_new(0);
        symbol *filename = gensym(name);
        if (proto) {
            hashtab_storeflags(proto, psym_pound_pluginvol, (object *)(t_ptr_int)path, OBJ_FLAG_DATA);
            hashtab_storeflags(proto, psym_pound_pluginfilename, (object *)filename, OBJ_FLAG_DATA);
            hashtab_storeflags(proto, psym_pound_attributedefiner, nullptr, OBJ_FLAG_DATA);
        }
        dictionary_appendsym(info, csym_name, filename);
        patcher = lowload_jpatcher_fromtqxd_data(filename, *h, (long)sysmem_handlesize(h), proto);
        if (proto)
            hashtab_chuck(proto);
    }
    if (h)
        sysmem_freehandle(h);
    if (ownbulk)
        jpatcher_bulk_load_end();
    eventcontext_end();
    object_free(info);
    return patcher;
}

/* A text whose patchers nest deeper than a patcher may is refused before anything of it is made. */
bool nests_too_deep(t_binbuf *b, const char *name)
{
    const long depth = loader_framedepth(b);
    if (depth <= PATCHER_MAXNESTING)
        return false;
    error("%s: patchers nested %ld levels deep, deeper than the %d levels allowed: not read", name, depth,
          (int)PATCHER_MAXNESTING);
    return true;
}

/* Reads the file as a message buffer and evaluates it (steps 5 and 6 of the typed loader). */
void *load_messages(const char *name, short path, t_fourcc type, short ac, atom *av, long edit, long shownasdoc,
                    long *format)
{
    if (type == TYPE_BINARY) {
        if (bf_newformat(name, path))
            return nullptr;
        if (g_bf_newformat) {
            *format = LOADER_FORMAT_FASTBINARY;
            g_plix_memislow = 0;
            return bf_fastload(name, path, 1, ac, av);
        }
    }
    t_binbuf *b = binbuf_new();
    if (!b)
        return nullptr;
    long old = 0;
    if (!s_oldreaderswitch)
        old = cmdlex_setoldreadatom(1);
    long err = binbuf_read(b, name, path, type == TYPE_BINARY ? 1 : 0);
    if (!s_oldreaderswitch)
        cmdlex_setoldreadatom(old);
    void *patcher = nullptr;
    if (!err) {
        if (!binbuf_chkload(b)) {
            if (edit && type == TYPE_BINARY) {
                g_files_editorseams.binbuf(b);
            } else if (edit && !shownasdoc) {
                g_files_editorseams.openfile(name, path);
            }
        } else if (!nests_too_deep(b, name)) {
            g_plix_memislow = 0;
            patcher = binbuf_loadeval(b, ac, av, nullptr);
            *format = type == TYPE_BINARY ? LOADER_FORMAT_BINBUF : LOADER_FORMAT_TEXT;
        }
    }
    object_free(b);
    return patcher;
}

} // namespace

extern "C" {

char g_plix_no_unlock = 0;
char g_plix_hidethisobject = 0;
t_atom_long g_plix_dollzerocount = 1000;
long g_jpatcher_loaddepth = 0;
char g_loader_inlowload = 0;

long loader_framedepth(t_binbuf *b)
{
    // A message's first atom names its receiver, except after a comma, which sends on to the same one.
    symbol *const vpatcher = gensym("vpatcher");
    long depth = 0, deepest = 0;
    symbol *receiver = nullptr;
    bool at_receiver = true, at_selector = false;
    long ti = 0, di = 0;
    atom a;
    while (b && binbuf_getatom(b, &ti, &di, &a) == 0) {
        if (a.a_type == A_SEMI || a.a_type == A_COMMA) {
            at_receiver = a.a_type == A_SEMI;
            at_selector = !at_receiver && receiver;
            continue;
        }
        if (at_receiver) {
            receiver = a.a_type == A_SYM ? a.a_w.w_sym : nullptr;
            at_receiver = false;
            at_selector = receiver != nullptr;
            continue;
        }
        if (!at_selector)
            continue;
        at_selector = false;
        if (a.a_type != A_SYM)
            continue;
        if (receiver == csym_pound_N && a.a_w.w_sym == vpatcher && ++depth > deepest)
            deepest = depth;
        else if (receiver == csym_pound_P && a.a_w.w_sym == psym_pop && depth > 0)
            depth--;
    }
    return deepest;
}

/* ---- Recursion list ------------------------------------------------------------------------------------ */

void loader_startrecursecheck(void)
{
    // While a load is under way its names stay listed: a document opened from inside it (a box that opens
    // its own patcher while it is made) must still be refused, or it would load itself for ever.
    if (g_loader_inlowload && s_recurse)
        return;
    if (s_recurse)
        linklist_chuck(s_recurse);
    s_recurse = linklist_new();
    if (s_recurse)
        linklist_flags(s_recurse, OBJ_FLAG_DATA);
}

long loader_checkrecurse(const char *name)
{
    symbol *s = gensym(name ? name : "");
    if (!s_recurse)
        loader_startrecursecheck();
    if (!s_recurse)
        return 0;
    if (linklist_objptr2index(s_recurse, s) >= 0)
        return 1;
    linklist_append(s_recurse, s);
    return 0;
}

void loader_collapserecurse(void)
{
    if (s_recurse && linklist_getsize(s_recurse) > 0)
        linklist_chuckindex(s_recurse, long(linklist_getsize(s_recurse) - 1));
}

/* ---- Outermost load and load-bangs ------------------------------------------------------------------------ */

long lowload_preload(short path)
{
    assert(systhread_ismainthread() && "loader state is main-thread data");
    long nested = 1;
    if (!g_loader_inlowload) {
        if (!s_suspend)
            clearqueue();
        g_loader_inlowload = 1;
        // The flag tells nested loads that memory ran short in this load; one left from an earlier load
        // would refuse every abstraction of this one.
        g_plix_memislow = 0;
        nested = 0;
    }
    g_plix_hidethisobject = 0;
    g_plix_no_unlock = path > 0 ? 1 : 0;
    return nested;
}

void lowload_postload(void *patcher, long nested)
{
    assert(g_loader_inlowload && "a bracket closes only what a preload opened");
    g_plix_no_unlock = 0;
    if (nested)
        return;
    g_loader_inlowload = 0;
    if (s_suspend)
        return;
    eventcontext_begin(EVENTCONTEXT_KIND_LOADING, kVariantLoadbang, (t_ptr_int)patcher, nullptr);
    if (patcher)
        g_files_loadbangseams.patcher(patcher);
    clearqueue();
    eventcontext_end();
}

long loadbang_suspend(void)
{
    if (s_suspend == 0)
        clearqueue();
    return ++s_suspend;
}

long loadbang_resume(void)
{
    // An unmatched resume must not drive the count below zero: later suspensions would never hold.
    if (s_suspend <= 0)
        return 0;
    if (--s_suspend == 0 && !g_loader_inlowload)
        g_files_loadbangseams.dequeue();
    return s_suspend;
}

long loader_setdisablesetoldreadatom(long value)
{
    long was = s_oldreaderswitch;
    s_oldreaderswitch = value;
    return was;
}

void loader_setpath(t_fourcc type, short path)
{
    s_presettype = type;
    s_presetpath = path;
}

void loader_getpath(t_fourcc *type, short *path)
{
    if (type)
        *type = s_presettype;
    if (path)
        *path = s_presetpath;
}

/* ---- JSON patcher files ------------------------------------------------------------------------------------ */

long jpatcher_dictionaryfile_isjpatcher(const char *name, short path)
{
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, path, &fh, PATH_READ_PERM) || !fh)
        return 0;
    char buf[kPatcherTestBytes + 1];
    t_ptr_size count = kPatcherTestBytes;
    t_plixerr err = sysfile_read(fh, &count, buf);
    sysfile_close(fh);
    // A short file reports the end of file with what it holds: a small patcher is still a patcher.
    if ((err && err != SYSFILE_EOF) || count == 0)
        return 0;
    buf[count] = 0;
    static const char kKey[] = "\"patcher\"";
    const size_t keylen = sizeof kKey - 1;
    for (size_t i = 0; i + keylen <= count; i++)
        if (!std::memcmp(buf + i, kKey, keylen))
            return 1;
    return 0;
}

void jpatcher_bulk_load_begin(void)
{
    if (!s_cache) {
        s_cache = hashtab_new(0);
        s_cachebulk = 1;
    }
}

void jpatcher_bulk_load_end(void)
{
    if (s_cache && s_cachebulk) {
        object_free(s_cache);
        s_cache = nullptr;
        s_cachebulk = 0;
    }
}

void *jpatcher_load_fromdictionary_namespace(const char *name, short path, t_dictionary *filedict, short ac,
                                             atom *av, symbol *classnamespace)
{
    object *sub = nullptr;
    if (!filedict || dictionary_getdictionary(filedict, csym_patcher, &sub) || !sub) {
        error("patcher file %s missing patcher!", name ? name : "");
        return nullptr;
    }
    t_dictionary *pd = reinterpret_cast<t_dictionary *>(sub);
    dictionary_deleteentry(pd, csym_arguments);
    if (ac > 0 && av)
        dictionary_appendatoms(pd, csym_arguments, ac, av);
    if (name && name[0] && path != 0) {
        dictionary_appendsym(pd, csym_filename, gensym(name));
        dictionary_appendlong(pd, csym_vol, path);
    }
    dictionary_appendsym(pd, psym_classnamespace, namespace_or_box(classnamespace));
    atom a;
    atom_setobj(&a, pd);
    return object_new_typed(patcher_namespace(), csym_jpatcher, 1, &a);
}

void *jpatcher_load_fromdictionary(const char *name, short path, t_dictionary *filedict, short ac, atom *av)
{
    return jpatcher_load_fromdictionary_namespace(name, path, filedict, ac, av, csym_box);
}

} // extern "C"

namespace {

/* The file's dictionary parsed from its text, or null (the error posted). */
t_dictionary *parse_patcher_text(const char *name, const char *text, long length)
{
    t_jsonreader *reader = jsonreader_new();
    if (!reader)
        return nullptr;
    atom result;
    atom_setlong(&result, 0);
    t_dictionary *d = nullptr;
    if (jsonreader_parse_len(reader, text, length, &result)) {
        char why[JSONREADER_ERRORSTRING_SIZE];
        jsonreader_errorstring(reader, text, why);
        error("error parsing patcher file %s %s", name ? name : "", why);
    } else {
        object *value = static_cast<object *>(atom_getobj(&result));
        if (value && object_classname(value) == csym_dictionary) {
            d = reinterpret_cast<t_dictionary *>(value);
        } else {
            // JSON text whose top value is not an object holds no patcher.
            error("patcher file %s missing patcher!", name ? name : "");
            if (value)
                object_free(value);
        }
    }
    object_free(reader);
    return d;
}

/* The patcher of a parsed file; the dictionary is kept in the parse cache when one runs and nothing frees it
   with this load (consumable: the caller's cache ends with this load), else freed. */
void *load_parsed(const char *name, short path, t_dictionary *d, short ac, atom *av, symbol *classnamespace,
                  bool consumable)
{
    const bool cached = name && name[0] && s_cache && !consumable;
    t_dictionary *outer = s_consumable;
    object *sub = nullptr;
    s_consumable = (!cached && dictionary_getdictionary(d, csym_patcher, &sub) == 0 && sub)
                       ? reinterpret_cast<t_dictionary *>(sub)
                       : nullptr;
    void *patcher = jpatcher_load_fromdictionary_namespace(name, path, d, ac, av, classnamespace);
    s_consumable = outer;
    if (cached)
        hashtab_store(s_cache, cache_key(name, path), reinterpret_cast<object *>(d));
    else
        object_free(d);
    return patcher;
}

} // namespace

extern "C" {

t_dictionary *jpatcher_load_consumable(void)
{
    return s_consumable;
}

void *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length, short ac,
                                         atom *av, symbol *classnamespace)
{
    if (!text || length <= 0)
        return object_new_typed(patcher_namespace(), csym_jpatcher, 0, nullptr);
    t_dictionary *d = parse_patcher_text(name, text, length);
    return d ? load_parsed(name, path, d, ac, av, classnamespace, false) : nullptr;
}

void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, short ac, atom *av)
{
    return jpatcher_load_frombuffer_namespace(name, path, text, length, ac, av, csym_box);
}

void *jpatcher_load_namespace(const char *name, short path, short ac, atom *av, symbol *classnamespace)
{
    if (!jpatcher_dictionaryfile_isjpatcher(name, path))
        return nullptr;
    g_jpatcher_loaddepth++;
    bool owncache = false;
    void *patcher = nullptr;
    object *cached = nullptr;
    if (s_cache && !hashtab_lookup(s_cache, cache_key(name, path), &cached) && cached) {
        patcher = jpatcher_load_fromdictionary_namespace(name, path, reinterpret_cast<t_dictionary *>(cached), ac,
                                                         av, classnamespace);
        g_jpatcher_loaddepth--;
        return patcher;
    }
    if (!s_cache) {
        s_cache = hashtab_new(0);
        s_cachebulk = 0;
        owncache = s_cache != nullptr;
    }
    t_filehandle fh = nullptr;
    short err = path_opensysfile(name, path, &fh, PATH_READ_PERM);
    if (err || !fh) {
        error("can't load patcher: error %d opening %s", err ? (int)err : -1, name);
    } else {
        t_handle h = sysmem_newhandle(0);
        t_plixerr rerr = h ? sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE) : -1;
        sysfile_close(fh);
        if (rerr) {
            error("can't load patcher: error %d opening %s", (int)rerr, name);
        } else {
            t_ptr_size size = sysmem_handlesize(h);
            // The reader adds the terminating zero; the text is what precedes it.
            long length = 0;
            if (size > (t_ptr_size)LONG_MAX) {
                error("jpatcher_load_namespace: patcher [%s] is too big!", name);
            } else {
                length = (long)size;
                if (length > 0 && (*h)[length - 1] == 0)
                    length--;
                if (length <= 0) {
                    patcher = jpatcher_load_frombuffer_namespace(name, path, *h, length, ac, av, classnamespace);
                } else if (t_dictionary *d = parse_patcher_text(name, *h, length)) {
                    // The text is not needed once parsed: the boxes are made without it. A cache made for this
                    // load alone ends with it, so nothing reads the dictionary afterwards.
                    sysmem_freehandle(h);
                    h = nullptr;
                    patcher = load_parsed(name, path, d, ac, av, classnamespace, owncache);
                }
            }
        }
        if (h)
            sysmem_freehandle(h);
    }
    if (owncache && s_cache && !s_cachebulk) {
        object_free(s_cache);
        s_cache = nullptr;
    }
    g_jpatcher_loaddepth--;
    assert(g_jpatcher_loaddepth >= 0);
    assert((!owncache || !s_cache) && "a cache made for one load ends with it");
    return patcher;
}

void *jpatcher_load(const char *name, short path, short ac, atom *av)
{
    return jpatcher_load_namespace(name, path, ac, av, csym_box);
}

void *lowload_jpatcher_frombuffer(const char *text, long length)
{
    long nested = lowload_preload(0);
    g_plix_no_unlock = 1;
    void *patcher = jpatcher_load_frombuffer(nullptr, 0, text, length, 0, nullptr);
    lowload_postload(patcher, nested);
    return patcher;
}

void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, t_hashtab *prototype)
{
    t_hashtab *previous = g_files_loadpatcherseams.setnextobexprototype(prototype);
    void *patcher = lowload_jpatcher_frombuffer(text, length);
    g_files_loadpatcherseams.setnextobexprototype(previous);
    return patcher;
}

/* ---- The typed loader ------------------------------------------------------------------------------------ */

void *lowload_type(const char *name, short path, t_fourcc type, short ac, atom *av, long edit)
{
    if (!name || !name[0])
        return nullptr;
    long shownasdoc = 0;
    bool jsoncandidate = false;
    if (type == TYPE_JSON || type == TYPE_SNIPPET) {
        jsoncandidate = true;
    } else if (type == TYPE_TEXT) {
        char suffix[FILEFORMAT_MAX_SUFFIX];
        fileformat_suffix(name, suffix);
        if (suffix[0] && fileformat_suffixtotype(gensym(suffix)) == TYPE_JSON)
            jsoncandidate = true;
        else
            shownasdoc = show_as_documentation(name, path);
    } else if (type == kOldText || type == TYPE_BINARY) {
        // text or binary, never JSON
    } else if (type == TYPE_DEVICE) {
        return load_device(name, path);
    } else {
        return nullptr;
    }
    bool isjson = jsoncandidate && jpatcher_dictionaryfile_isjpatcher(name, path);

    if (loader_checkrecurse(name)) {
        error("patcher attempting to load itself: %s", name);
        error("perhaps you have mistakenly named a patcher file the same name as an object it contains. this is "
              "not permitted.");
        return nullptr;
    }
    long nested = lowload_preload(path);
    void *patcher = nullptr;
    long format = LOADER_FORMAT_TEXT;
    if (isjson)
        patcher = jpatcher_load_namespace(name, path, ac, av, csym_box);
    else
        patcher = load_messages(name, path, type, ac, av, edit, shownasdoc, &format);

    if (patcher && g_plix_memislow) {
        if (g_plix_memislow == 1)
            error("%s: can't load, out of memory", name);
        object_free(patcher);
        patcher = nullptr;
    } else if (patcher) {
        tell_filename(patcher, name, path, format);
    }
    loader_collapserecurse();
    lowload_postload(patcher, nested);
    assert((nested || !g_loader_inlowload) && "the outermost load ends with the in-load flag clear");
    return patcher;
}

long files_texteditor_present(void)
{
    return g_files_editorseams.openfile != g_files_editorseams_defaults.openfile ? 1 : 0;
}

} // extern "C"
