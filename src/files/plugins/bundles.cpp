/*
** Loading plug-in object bundles: external_load decides what kind of file it was given, external_bundleload
** opens a ".qxo" bundle, loads its executable with the standard error stream captured, and runs its entry
** point ("ext_main", else "main") inside the classic set-up bracket with "#I" bound to the class name. Every
** way out restores stderr, unbinds "#I" and leaves the set-up stack as it found it. Main thread only.
*/
#include "files/plugins/plugins.h"
#include "files/files_private.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "files/files.h"
#include "files/collectives/collectives.h"
#include "files/collectives/bundleprops.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_bundles.h"
#include "platform/platform_stderrcapture.h"

extern "C" {
short g_plix_nocfmload = 1;
}

namespace {

using files_private::TYPE_PLUGIN;


t_hashtab *g_loadfail = nullptr; // full names of bundles that failed -> 1; made on first failure

// The system's full name of a file in a folder, for the failure cache; false when none can be made.
bool fullname_of(short path, const char *filename, char *out)
{
    return filename && *filename && path_topotentialname(path, filename, out, 0) == 0 && *out;
}

void post_captured_line(void *, const char *line)
{
    post(" %s", line);
}

using entry_fn = void (*)(void *);

} // namespace

extern "C" {

/* ---- The load-failure cache --------------------------------------------------------------------------------- */

void external_loadfailclear(void)
{
    if (g_loadfail)
        hashtab_clear(g_loadfail);
}

static void loadfail_deferredclear(void *, symbol *, short, atom *)
{
    external_loadfailclear();
}

void external_loadfailset(short path, const char *filename)
{
    char full[MAX_PATH_CHARS];
    if (!fullname_of(path, filename, full))
        return;
    if (!g_loadfail) {
        g_loadfail = hashtab_new(0);
        if (!g_loadfail)
            return;
    }
    hashtab_storelong(g_loadfail, gensym(full), 1);
    defer_low(nullptr, PLIX_METHOD(loadfail_deferredclear), nullptr, 0, nullptr);
}

long external_loadfailcheck(short path, const char *filename)
{
    char full[MAX_PATH_CHARS];
    if (!g_loadfail || !fullname_of(path, filename, full))
        return 0;
    t_atom_long v = 0;
    return hashtab_lookuplong(g_loadfail, gensym(full), &v) == 0 && v != 0;
}

/* ---- Standard error capture ----------------------------------------------------------------------------------- */

void install_openredirect(void)
{
    char folder[MAX_PATH_CHARS] = "";
    short temp = path_tempfolder();
    char native[MAX_PATH_CHARS];
    if (temp && path_toabsolutesystempath(temp, "", native) == 0)
        std::snprintf(folder, sizeof folder, "%s", native);
    platform_stderrcapture_begin(folder);
}

void install_closeredirect(void)
{
    platform_stderrcapture_end();
}

void install_postredirect(void)
{
    assert(!platform_stderrcapture_active());
    platform_stderrcapture_lines(256, post_captured_line, nullptr);
}

/* ---- Loading ----------------------------------------------------------------------------------------------------- */

long external_fragload(void *, const char *filename, void *, short path, long)
{
    if (g_plix_nocfmload) {
        char full[MAX_PATH_CHARS];
        if (path > 0 || path_topotentialname(path, filename, full, 0) != 0)
            std::snprintf(full, sizeof full, "%s", filename ? filename : "");
        error("%s: loading old CFM externals disabled", full);
    }
    return 0;
}

long external_load(const char *filename, short path, symbol *classname)
{
    if (!filename || !*filename)
        return -1;
    if (xpcoll_extload(filename, classname, path) == 0)
        return 0;
    char suffix[FILEFORMAT_MAX_SUFFIX] = "";
    t_fourcc type = 0;
    const char *cname = classname ? classname->s_name : filename;
    if (fileformat_ispkg(filename, path, suffix, &type)) {
        if (type == TYPE_PLUGIN || std::strcmp(suffix, ".qxo") == 0)
            return external_bundleload(nullptr, filename, cname, path);
        return -1;
    }
    // A single-file plug-in of the old kind: files have no resource part here, so none holds a code
    // fragment and none is loaded.
    t_filehandle fh = nullptr;
    short err = path_opensysfile(filename, path, &fh, PATH_READ_PERM);
    if (err)
        return err;
    sysfile_close(fh);
    error("%s: unknown external object type", filename);
    return -1;
}

long external_bundleload(void *mem, const char *filename, const char *classname, short path)
{
    char cname[256];
    std::snprintf(cname, sizeof cname, "%s", classname ? classname : "");
    if (mem) {
        error("can't load extern %s from memory", filename ? filename : "");
        return -1;
    }
    if (!filename || !*filename)
        return -1;
    if (external_loadfailcheck(path, filename))
        return -1;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(path, filename, full) != 0)
        return -1;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return -1;
    platform_bundle *b = platform_bundle_create(native);
    if (!b) {
        error("%s: unable to create object bundle", cname);
        external_loadfailset(path, filename);
        return -1;
    }

    char why[1024];
    install_openredirect();
    int loaded = platform_bundle_load(b, why, sizeof why);
    install_closeredirect();
    if (loaded != 0) {
        platform_bundle_release(b, 0);
        error("%s: unable to load object bundle executable", cname);
        post(" %s", why);
        install_postredirect();
        external_loadfailset(path, filename);
        return -1;
    }
    // What a bundle prints while loading is shown only when the load fails.
    platform_stderrcapture_discard();

    auto entry = reinterpret_cast<entry_fn>(platform_bundle_function(b, "ext_main"));
    if (!entry)
        entry = reinterpret_cast<entry_fn>(platform_bundle_function(b, "main"));
    if (!entry) {
        platform_bundle_release(b, 1);
        error("%s: unable to load extern, object has no function named 'ext_main' or 'main' ", cname);
        external_loadfailset(path, filename);
        return -1;
    }

    symbol *csym = gensym(cname);
    symbol *bind = psym_pound_I;
    object *before = bind->s_thing;
    messlist *record = reinterpret_cast<messlist *>(sysmem_newptrclear(sizeof(messlist)));
    if (!record) {
        platform_bundle_release(b, 1);
        return -1;
    }
    record->m_sym = csym;
    bind->s_thing = reinterpret_cast<object *>(csym);
    short depth_before = install_loadingpath();
    c_setup(record, csym, path, gensym(filename));
    entry(b);
    c_install(nullptr);
    assert(install_loadingpath() == depth_before); // the bracket popped exactly what it pushed
    (void)depth_before;
    bind->s_thing = before;
    sysmem_freeptr(record);
    // The executable stays loaded for good: its classes point into it. Only the record goes.
    platform_bundle_release(b, 0);
    classfilename_verify_version(filename, path, cname, 1);
    return 0;
}

/* ---- Retired entry points ------------------------------------------------------------------------------------- */

void Install(void)
{
}

void newobject_reset(void)
{
}

long force_install(void)
{
    bug("force_install: no longer supported");
    return 0;
}

} // extern "C"
