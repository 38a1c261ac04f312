/*
** The loaders' front ends: dropped and command-line files, the open dialog's choice, files by name and path,
** names on the search path, abstractions with arguments and start-up files, all reaching lowload_type. Every
** patcher is made with exactly LOADER_ARGCOUNT argument atoms: documents get "#0".."#9", abstractions a
** unique number and their first nine box arguments. Main thread only.
*/
#include "files/files.h"
#include "files/files_private.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

using files_private::TYPE_JSON;
using files_private::TYPE_TEXT;
using files_private::TYPE_SNIPPET;
using files_private::TYPE_BINARY;
using files_private::TYPE_DEVICE;
using files_private::TYPE_COLLECTIVE;

// The parameter is a reference to five characters, so only a four-letter literal with its
// terminator compiles; a wrong length is caught at build time.
constexpr t_fourcc fcc(const char (&s)[5])
{
    return PLIX_FOURCC(s[0], s[1], s[2], s[3]);
}

constexpr t_fourcc kCollectiveOld = fcc("plxc");
constexpr t_fourcc kLesson = fcc("mLsn");
constexpr t_fourcc kPackage = fcc("mPak");
constexpr t_fourcc kProject = fcc("mPrj");
constexpr t_fourcc kZippedProject = fcc("mZip");
constexpr t_fourcc kExternal = fcc("iLaX");

/* Type lists built from flag bits, the groups always in this order (as the file dialogs build them). */
enum { TL_EXTERNALS = 2, TL_PATCHERS = 1, TL_COLLECTIVES = 4, TL_DEVICES = 8, TL_SNAPSHOTS = 0x10,
       TL_CODEGEN = 0x20, TL_SNIPPETS = 0x40 };
// All flags together give 1 + 8 + 1 + 1 + 1 + 2 + 1 = 15 types, so one slot is spare. Adding types
// to a group means checking this sum, as every caller's array has this size.
constexpr short kTypeListMax = 16;

// Fills out with the types of the groups set in flags and answers their number. out needs room for
// kTypeListMax entries. TL_PATCHERS alone gives 8, and adding collectives, devices and snippets
// gives 11.
short fileload_typelist(long flags, t_fourcc *out)
{
    short n = 0;
    if (flags & TL_EXTERNALS)
        out[n++] = kExternal;
    if (flags & TL_PATCHERS)
        for (t_fourcc t : {TYPE_JSON, TYPE_BINARY, TYPE_TEXT, fcc("KvoX"), kProject, kZippedProject, kLesson, kPackage})
            out[n++] = t;
    if (flags & TL_COLLECTIVES)
        out[n++] = TYPE_COLLECTIVE;
    if (flags & TL_DEVICES)
        out[n++] = TYPE_DEVICE;
    if (flags & TL_SNAPSHOTS)
        out[n++] = fcc("qx@s");
    if (flags & TL_CODEGEN) {
        out[n++] = fcc("gDSP");
        out[n++] = fcc("gGMR");
    }
    if (flags & TL_SNIPPETS)
        out[n++] = TYPE_SNIPPET;
    assert(n <= kTypeListMax);
    return n;
}

// Asks the list builder rather than comparing with one constant, so a type added to the externals
// group is accepted by dropload and recognised here together.
bool is_listed_external(t_fourcc type)
{
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_EXTERNALS, list);
    for (short i = 0; i < n; i++)
        if (list[i] == type)
            return true;
    return false;
}

// Loads answer null on failure, and this test lets callers pass their result on unchecked.
void send(void *x, symbol *s)
{
    if (x)
        object_method(x, s);
}

long opened(const char *name, short path, t_fourcc type)
{
    return g_files_loadbangseams.opened_load(name, path, type);
}

void *fileload_open_collective(const char *name, short path, short ac, atom *av)
{
    return g_files_documentseams.xpcoll_open(name, path, 1, ac, av);
}

void *window_open(const char *name, short path)
{
    return g_files_loadpatcherseams.windowalreadyopen(name, path);
}

/* Copies a name for the look-up, which may rewrite it with the name found; false when it does not fit. */
bool copy_name(char *dst, size_t size, const char *name)
{
    // The terminator needs a byte too: a name of size - 1 characters fits, one of size characters
    // is refused.
    if (!name || std::strlen(name) >= size)
        return false;
    std::strcpy(dst, name);
    return true;
}

} // namespace

extern "C" {

/* ---- Argument vectors ------------------------------------------------------------------------------------ */

void crosshatch(atom *out)
{
    // One digit is built per slot, so LOADER_ARGCOUNT must not exceed 10; out must have room for
    // that many atoms.
    for (int i = 0; i < LOADER_ARGCOUNT; i++) {
        char s[3] = {'#', char('0' + i), 0};
        atom_setsym(&out[i], gensym(s));
    }
}

// Always fills all ARGPAD_COUNT slots of outav. To keep the rule of exactly LOADER_ARGCOUNT atoms
// for each patcher, the two constants must be equal.
void argpad(short ac, const atom *av, short *outac, atom *outav)
{
    // The kernel pads evaluation arguments from any thread: the counter advances atomically.
    atom_setlong(&outav[0], __atomic_fetch_add(&g_plix_dollzerocount, 1, __ATOMIC_RELAXED));
    // Slot 0 holds the unique number, so argument i - 1 goes to slot i. Arguments 5 and 6 give the
    // number, 5, 6 and then zeros; arguments beyond ARGPAD_COUNT - 1 are dropped. A null av counts
    // as no arguments, whatever ac says.
    for (short i = 1; i < ARGPAD_COUNT; i++) {
        if (av && i - 1 < ac)
            outav[i] = av[i - 1];
        else
            atom_setlong(&outav[i], 0);
    }
    if (outac)
        *outac = ARGPAD_COUNT;
}

/* ---- Document loads ------------------------------------------------------------------------------------- */

void *fileload_extended(const char *name, short path, t_fourcc type, short ac, atom *av, short *out)
{
    // Cleared at once, so it is defined on each return; no other value is written to it here.
    if (out)
        *out = 0;
    char copy[FILELOAD_NAMECHARS];
    // A longer name names no file: refused rather than cut into the name of another one.
    if (!copy_name(copy, sizeof copy, name))
        return nullptr;
    // The file's folder becomes the default path for the load and stays so afterwards, also when
    // the load fails.
    path_setdefault(path, 0);
    // The flag applies to this one load: set for a path above 0, cleared otherwise, and cleared
    // again once lowload_type returns.
    g_plix_no_unlock = path > 0 ? 1 : 0;
    // A type of 0 means the caller does not know it, so it is worked out from the file.
    if (!type)
        path_getplixfiletype(copy, path, &type);
    // Each document load starts the recursion check itself. intload_type does not, so an
    // abstraction loaded through it leaves a check already under way alone.
    loader_startrecursecheck();
    // The last argument is the edit flag: 1 for documents loaded here, 0 in primload_type.
    void *patcher = lowload_type(copy, path, type, ac, av, 1);
    g_plix_no_unlock = 0;
    return patcher;
}

void *fileload(const char *name, short path)
{
    return fileload_type(name, path, 0);
}

void *fileload_type(const char *name, short path, t_fourcc type)
{
    atom hashes[LOADER_ARGCOUNT];
    crosshatch(hashes);
    return fileload_extended(name, path, type, LOADER_ARGCOUNT, hashes, nullptr);
}

// With flag set, a file whose window is already open answers that window without being read again,
// and the caller cannot tell it from a new patcher. With flag 0 a second copy is loaded.
void *fileload_unique(const char *name, short path, t_fourcc type, long flag)
{
    if (flag)
        if (void *open = window_open(name, path))
            return open;
    return fileload_type(name, path, type);
}

// Differs from fileload_extended in three ways: the type must be known, since 0 is not looked up,
// the edit flag is 0, and no recursion check is started.
void *primload_type(const char *name, short path, t_fourcc type)
{
    atom hashes[LOADER_ARGCOUNT];
    crosshatch(hashes);
    path_setdefault(path, 0);
    g_plix_no_unlock = path > 0 ? 1 : 0;
    void *patcher = lowload_type(name, path, type, LOADER_ARGCOUNT, hashes, 0);
    // A load that ends before its bracket (unknown type, refused recursion, device file) leaves the flag as
    // set here: cleared, or the next patcher made anywhere could not be unlocked.
    g_plix_no_unlock = 0;
    return patcher;
}

void *primload(const char *name, short path)
{
    t_fourcc type = 0;
    // A non-zero answer means the type could not be found, and nothing is loaded; the default path
    // is then left alone.
    if (path_getplixfiletype(name, path, &type))
        return nullptr;
    return primload_type(name, path, type);
}

short startupfile(const char *name, short path, t_fourcc type)
{
    symbol *slashes = psym___;
    object *was = slashes->s_thing;
    // While the file loads, this symbol is bound to the same object as csym_plix. The old binding
    // is put back before the result is tested, so a failed load restores it too.
    slashes->s_thing = csym_plix->s_thing;
    void *patcher = primload_type(name, path, type);
    slashes->s_thing = was;
    if (!patcher)
        return 0;
    send(patcher, csym_front);
    return 1;
}

/* ---- Abstractions and names ------------------------------------------------------------------------------ */

void *intload_type(const char *name, short path, t_fourcc type, long ignored, short ac, atom *av, long edit)
{
    (void)ignored;
    // Refused before argpad runs, so no unique number is used up.
    if (g_plix_memislow)
        return nullptr;
    atom padded[ARGPAD_COUNT];
    short n = 0;
    // Every load takes a new number, so two copies of the same abstraction get different first
    // arguments.
    argpad(ac, av, &n, padded);
    return lowload_type(name, path, type, n, padded, edit);
}

void *intload(const char *name, short path, long ignored, short ac, atom *av, long edit)
{
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_PATCHERS, list);
    t_fileinfo info = {};
    // Non-zero means no file of a patcher type was found. Otherwise info.type holds the type that
    // decides how the file is loaded.
    if (path_extendedfileinfo(name, path, &info, list, n, 1))
        return nullptr;
    return intload_type(name, path, info.type, ignored, ac, av, edit);
}

void *nameload_unique_internal(const char *name, short path, t_fourcc type, short ac, atom *av, long show,
                               long unique)
{
    // An open window is answered as it is: ac and av have no effect on it, and it is brought to
    // the front only when show is set.
    if (unique) {
        if (void *open = window_open(name, path)) {
            if (show)
                send(open, csym_front);
            return open;
        }
    }
    // These types load as abstractions, with a unique number and the caller's arguments instead of
    // the "#0" placeholders, and with the edit flag 0.
    if (type == TYPE_JSON || type == TYPE_TEXT || type == TYPE_SNIPPET || type == TYPE_BINARY) {
        loader_startrecursecheck();
        void *patcher = intload_type(name, path, type, 0, ac, av, 0);
        if (show && patcher) {
            char suffix[FILEFORMAT_MAX_SUFFIX];
            fileformat_suffix(name, suffix);
            // The suffix is compared without case, so ".PlixHelp" counts too. The attribute is set
            // before the patcher is made visible, so it already holds when the window appears.
            // Loads without show are not marked.
            if (!strcasecmp(suffix, ".plixhelp"))
                object_attr_setlong(patcher, psym_ishelpfile, 1);
            send(patcher, csym_vis);
        }
        return patcher;
    }
    if (type == kCollectiveOld || type == TYPE_COLLECTIVE) {
        // The collective is opened but no patcher is answered, so null from this function does not
        // always mean that nothing happened.
        g_files_documentseams.xpcoll_open(name, path, 1, ac, av);
        return nullptr;
    }
    return nullptr;
}

void *nameload_unique(const char *name, short ac, atom *av, long show, long unique)
{
    char found[MAX_PATH_CHARS];
    if (!copy_name(found, sizeof found, name))
        return nullptr;
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_PATCHERS | TL_COLLECTIVES | TL_DEVICES | TL_SNIPPETS, list);
    short path = 0;
    t_fourcc type = 0;
    // On success found, path and type describe the file located, and all later steps must use
    // found rather than name. Non-zero means no file on the search path has a listed type.
    if (locatefile_extended(found, &path, &type, list, n))
        return nullptr;
    return nameload_unique_internal(found, path, type, ac, av, show, unique);
}

void *nameload(const char *name, short ac, atom *av, long show)
{
    return nameload_unique(name, ac, av, show ? 1 : 0, 0);
}

void *stringload_unique(const char *name, long unique)
{
    char found[MAX_PATH_CHARS];
    if (!copy_name(found, sizeof found, name))
        return nullptr;
    // Only patcher types are searched for, so a collective or device of that name is not found,
    // unlike in nameload_unique.
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_PATCHERS, list);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, list, n))
        return nullptr;
    if (unique) {
        if (void *open = window_open(found, path)) {
            send(open, csym_vis);
            return open;
        }
    }
    // Loads as a document, with placeholders and the edit flag set, where nameload_unique makes an
    // abstraction from its arguments.
    void *patcher = fileload_type(found, path, type);
    // The result may be null here; send then does nothing and null is answered.
    send(patcher, csym_vis);
    return patcher;
}

void *stringload(const char *name)
{
    return stringload_unique(name, 0);
}

/* ---- Drops, the open dialog and windows ------------------------------------------------------------------ */

short dropload(const char *name, short path)
{
    return dropload_withoutcome(name, path, nullptr);
}

short dropload_withoutcome(const char *name, short path, dropload_outcome *out)
{
    dropload_outcome ignored;
    // A caller without interest in the outcome gets a local record, so the code below can write to
    // out without testing it.
    if (!out)
        out = &ignored;
    // Cleared before the first return, so a refused file reports type 0 and no patcher.
    out->type = 0;
    out->patcher = nullptr;
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_EXTERNALS | TL_PATCHERS | TL_COLLECTIVES | TL_DEVICES | TL_SNIPPETS, list);
    t_fileinfo info = {};
    if (!name || path_extendedfileinfo(name, path, &info, list, n, 1))
        return 0;
    t_fourcc type = info.type;
    // Text is what the sniffers call any file of readable bytes whose suffix is not a patcher's (".json",
    // ".txt", none at all): a person who drops a JSON patcher means it, whatever it is called.
    if (type == TYPE_TEXT && jpatcher_dictionaryfile_isjpatcher(name, path))
        type = TYPE_JSON;
    // Recorded after the text correction, so a JSON patcher with another suffix is reported as
    // TYPE_JSON, the type it is loaded as.
    out->type = type;
    // Collectives get the same placeholder arguments as documents. The answer is 1 whatever the
    // open call returned.
    if (type == TYPE_COLLECTIVE || type == kCollectiveOld) {
        atom hashes[LOADER_ARGCOUNT];
        crosshatch(hashes);
        path_setdefault(path, 0);
        fileload_open_collective(name, path, LOADER_ARGCOUNT, hashes);
        return 1;
    }
    if (is_listed_external(type)) {
        g_files_documentseams.external_load_file(name, path, type);
        return 1;
    }
    if (type == TYPE_JSON || type == TYPE_TEXT || type == TYPE_DEVICE || type == TYPE_SNIPPET || type == TYPE_BINARY) {
        // The last argument asks for an open window first, so dropping a file that is already open
        // shows its window instead of loading a second copy.
        void *patcher = fileload_unique(name, path, type, 1);
        out->patcher = patcher;
        if (patcher)
            send(patcher, csym_vis);
        else
            opened(name, path, type);
        // 1 says that the type was handled, not that a patcher was made: when the load answers
        // null, opened_load is told instead, and out->patcher stays null.
        return 1;
    }
    // A lesson is opened and reported to opened_load, yet the answer is 0, the same as for a type
    // without a branch.
    if (type == kLesson) {
        g_files_documentseams.lesson_open(name, path, 1);
        opened(name, path, type);
        return 0;
    }
    if (type == kPackage) {
        g_files_documentseams.packages_unpack(name, path);
        return 1;
    }
    if (type == kProject) {
        g_files_documentseams.project_load(name, path);
        return 1;
    }
    if (type == kZippedProject) {
        g_files_documentseams.project_unpack(name, path);
        return 1;
    }
    // Reached by types that the list admits but no branch above takes; they are only reported to
    // opened_load.
    opened(name, path, type);
    return 0;
}

void dropload_markready(void)
{
}

// Only the last branch makes a patcher. For lessons, packages, projects and collectives the answer
// is null even when they open, so null alone is no sign of failure.
void *menuload_doload(const char *name, short path, t_fourcc dialogtype, t_fourcc filetype)
{
    (void)dialogtype;
    void *patcher = nullptr;
    if (filetype == kLesson) {
        g_files_documentseams.lesson_open(name, path, 1);
    } else if (filetype == kPackage) {
        g_files_documentseams.packages_unpack(name, path);
    } else if (filetype == kProject) {
        g_files_documentseams.project_load(name, path);
    } else if (filetype == kZippedProject) {
        g_files_documentseams.project_unpack(name, path);
    } else if (filetype == kCollectiveOld || filetype == TYPE_COLLECTIVE) {
        // Unlike a dropped collective, one chosen in the dialog gets no arguments.
        fileload_open_collective(name, path, 0, nullptr);
    } else {
        atom hashes[LOADER_ARGCOUNT];
        crosshatch(hashes);
        patcher = fileload_extended(name, path, filetype, LOADER_ARGCOUNT, hashes, nullptr);
        send(patcher, csym_vis);
    }
    return patcher;
}

void menuload(void)
{
    t_fourcc list[kTypeListMax];
    short n = fileload_typelist(TL_PATCHERS | TL_COLLECTIVES | TL_DEVICES | TL_SNIPPETS, list);
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc dialogtype = 0;
    // Non-zero ends the command without loading anything; otherwise name and path hold the choice.
    if (g_files_documentseams.open_dialog(name, &path, &dialogtype, list, n))
        return;
    t_fileinfo info = {};
    // The type is read again from the chosen file, and this one, not the dialog's, selects the
    // branch in menuload_doload.
    if (path_extendedfileinfo(name, path, &info, list, n, 1))
        return;
    menuload_doload(name, path, dialogtype, info.type);
}

void *loader_findtoplevelwindow(const char *name, short path)
{
    if (!name)
        return nullptr;
    char full[MAX_PATH_CHARS];
    // A negative path is a folder that has to be joined with name. With 0 or above, name is taken
    // as the full path already, and path is not used. A name that does not fit finds no window.
    if (path < 0) {
        if (path_topathname(path, name, full))
            return nullptr;
    } else if (!copy_name(full, sizeof full, name)) {
        return nullptr;
    }
    // Windows are looked up by the symbol of the full path, so the text must be spelled exactly as
    // it was when the window was registered.
    return g_files_loadpatcherseams.toplevelwindow_forfilepath(gensym(full));
}

} // extern "C"
