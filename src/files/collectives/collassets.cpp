/*
** Temporary folders of collectives: the shared folder "qxt", each collective's own folder inside it, the
** entries unpacked there when a collective opens, the cache through which look-ups find them, and plug-in
** bundles rebuilt from their entries. Every name that comes from a collective is checked as a plain file
** name before anything is written, so no entry can place a file outside these folders. Files are written
** through the file layer, which replaces a target only when the write completed. Main thread only.
*/
#include "files/collectives/collectives.h"
#include "files/files_private.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/collectives/bundleprops.h"
#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "files/plugins/plugins.h"
#include "files/search/pathcache_private.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

using files_private::TYPE_PLUGIN;

const t_fourcc kFolderType = PLIX_FOURCC('f', 'o', 'l', 'd');
const char *const kBundleSuffix = ".qxo";

short s_qxt = 0;          // the shared folder; 0 when it could not be made
bool s_qxt_tried = false; // made once per run, when the first collective or bundle needs it

// Each collective's folder and the cache of what was unpacked into it. Kept here, beside the record, so the
// reader's record stays as it is; an entry goes when its collective is freed.
struct TempState {
    t_pathcache_fast *cache = nullptr;
    bool tried = false; // the folder was asked for once: a failure is not tried again
};
std::unordered_map<t_xpcoll *, TempState> s_state;

const char *coll_name(t_xpcoll *x)
{
    return x && x->c_name && *x->c_name->s_name ? x->c_name->s_name : "unknown";
}

std::string folder_pathname(short path)
{
    char name[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) != 0)
        return std::string();
    return name;
}

// The name without a final bundle suffix (any case).
std::string without_bundle_suffix(const char *name)
{
    std::string s = name ? name : "";
    size_t k = std::strlen(kBundleSuffix);
    if (s.size() > k && strcasecmp(s.c_str() + s.size() - k, kBundleSuffix) == 0)
        s.resize(s.size() - k);
    return s;
}

bool refuse_unless_plain(t_xpcoll *x, const char *name)
{
    if (name && xpcoll_plainname(name))
        return false;
    error("%s: entry name '%s' is not a plain file name; nothing was written", coll_name(x), name ? name : "");
    return true;
}

// Copies the open stream into a new file of that name in the folder; 0, or -1 when the file cannot be made
// or a read or write fails (the target is then left as it was). The input stays open.
long copy_to_file(t_filehandle in, const char *name, short folder)
{
    t_filehandle out = nullptr;
    if (path_createsysfile(name, folder, 0, &out) != 0)
        return -2;
    char buf[65536];
    long err = 0;
    for (;;) {
        t_ptr_size n = sizeof buf;
        if (sysfile_read(in, &n, buf) != 0 && n == 0) {
            err = -1;
            break;
        }
        if (n == 0)
            break;
        t_ptr_size w = n;
        if (sysfile_write(out, &w, buf) != 0 || w != n) {
            err = -1;
            break;
        }
        if (n < sizeof buf)
            break;
    }
    if (sysfile_close(out) != 0)
        err = -1;
    return err;
}

// Copies an entry into a file of that name; posts as "error creating file" when the file cannot be made.
long write_entry(t_xpcoll *x, t_xpcentry *e, const char *name, short folder, const char *posted_name)
{
    t_filehandle in = nullptr;
    if (xpcoll_openentry(x, e, &in) != 0)
        return -1;
    long err = copy_to_file(in, name, folder);
    sysfile_close(in);
    if (err == -2)
        cpost("error creating file '%s' in temporary folder '%s'\n", posted_name, folder_pathname(folder).c_str());
    return err ? -1 : 0;
}

void cache_add_tree(t_pathcache_fast *cache, short folder, int depth)
{
    if (depth > 64) // a folder tree deeper than this came from no archive of ours
        return;
    pathcache_fast_addfolder(cache, folder);
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    std::vector<short> subs;
    while (path_foldernextfile(f, &type, name, 0)) {
        short sub = 0;
        if (type == kFolderType && path_getpath(folder, name, &sub) == 0 && sub)
            subs.push_back(sub);
    }
    path_closefolder(f);
    for (short sub : subs)
        cache_add_tree(cache, sub, depth + 1);
}

void rebuild_cache(t_xpcoll *x)
{
    TempState &st = s_state[x];
    if (st.cache) {
        pathcache_fast_free(st.cache);
        st.cache = nullptr;
    }
    if (!x->c_tempfolder)
        return;
    st.cache = pathcache_fast_new(0);
    if (!st.cache)
        return;
    // Only this module writes into the folder, and it rebuilds the cache after each copy: watches (a
    // limited resource of the system) would tell it nothing.
    st.cache->nowatch = 1;
    cache_add_tree(st.cache, x->c_tempfolder, 0);
}

// Unzips the entry into dest through a zip file of that name in the application's temporary folder.
long unzip_entry(t_xpcoll *x, const std::string &entryname, const std::string &zipname, short dest)
{
    t_xpcentry *e = xpcoll_getnamedentry(x, entryname.c_str());
    if (!e)
        return 0;
    t_filehandle in = nullptr;
    if (xpcoll_openentry(x, e, &in) != 0)
        return 0;
    if (refuse_unless_plain(x, zipname.c_str())) {
        sysfile_close(in);
        return 0;
    }
    object *zip = static_cast<object *>(object_new(csym_nobox, psym_plixzlib));
    if (!zip) {
        sysfile_close(in);
        return 0;
    }
    short temp = path_tempfolder();
    long copied = temp ? copy_to_file(in, zipname.c_str(), temp) : -2;
    sysfile_close(in);
    if (copied != 0) {
        if (copied == -2)
            cpost("error creating file '%s' in temporary folder '%s'\n", zipname.c_str(),
                  folder_pathname(temp).c_str());
        object_free(zip);
        return 0;
    }
    char archive[MAX_PATH_CHARS];
    std::string destname = folder_pathname(dest);
    long ok = 0;
    if (path_topathname(temp, zipname.c_str(), archive) == 0 && !destname.empty())
        ok = reinterpret_cast<intptr_t>(object_method(zip, psym_unzip, archive, destname.c_str())) == 0;
    path_deletefile(zipname.c_str(), temp);
    object_free(zip);
    return ok;
}

/* The folder step of copying assets for one entry: a zipped folder ("name/zipfolder") that opens is
   unzipped under its name into dest, or (dest 0) into the collective's own folder, made when needed. */
void unzip_folder_entry(t_xpcoll *x, t_xpcentry *e, short dest)
{
    const char *name = e->e_filename ? e->e_filename->s_name : nullptr;
    const char *slash = name ? std::strchr(name, '/') : nullptr;
    if (!slash || std::strcmp(slash + 1, "zipfolder") != 0)
        return;
    t_filehandle probe = nullptr;
    if (xpcoll_openentry(x, e, &probe) != 0)
        return;
    sysfile_close(probe);
    std::string folder(name, size_t(slash - name));
    if (refuse_unless_plain(x, folder.c_str()))
        return;
    if (!dest)
        dest = xpcoll_tempfolder_ensure(x);
    if (dest)
        xpcoll_unzipfolder(x, folder.c_str(), dest);
}

} // namespace

extern "C" long xpcoll_unpackedintemp(t_xpcoll *x, const char *filename)
{
    return filename && *filename && xpcoll_tempcache_locate(x, filename, nullptr, nullptr, nullptr, 0) == 0 ? 1 : 0;
}

extern "C" void xpcoll_unzipfolders(t_xpcoll *x, short folder)
{
    if (!x || !folder)
        return;
    x->c_refcount++;   // held, not counted: closing the entries opened here must not free it
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next)
        unzip_folder_entry(x, e, folder);
    x->c_refcount--;
}

extern "C" long xpcoll_writemergedextern(t_xpcoll *x, t_xpcentry *e, short folder)
{
    if (!e || !e->e_filename)
        return -1;
    const char *name = e->e_filename->s_name;
    return xpcoll_writemachoextern(x, e, name, name, folder, 1);
}

extern "C" {

/* ---- Folders ------------------------------------------------------------------------------------------------- */

void xpcoll_createtempfolder(void)
{
    s_qxt = 0;
    s_qxt_tried = true;
    short temp = path_tempfolder();
    std::string tempname = temp ? folder_pathname(temp) : std::string();
    if (tempname.empty()) {
        cpost("error locating temporary folder\n");
        return;
    }
    short made = 0;
    short err = path_createnewfolder(temp, "qxt", &made);
    if (err || !made) {
        cpost("error %d creating folder '%s' in '%s'\n", err, "qxt", tempname.c_str());
        return;
    }
    s_qxt = made;
    t_filehandle fh = nullptr;
    if (path_createsysfile("oobo", s_qxt, 0, &fh) != 0) {
        cpost("could not write file in temporary folder '%s'\n", folder_pathname(s_qxt).c_str());
        return;
    }
    char zero = 0;
    t_ptr_size n = 1;
    sysfile_write(fh, &n, &zero);
    sysfile_close(fh);
}

short xpcoll_tempfolder(void)
{
    if (!s_qxt_tried)
        xpcoll_createtempfolder();
    return s_qxt;
}

short xpcoll_temppath_forinstance(t_xpcoll *x)
{
    if (!x || !xpcoll_tempfolder())
        return 0;
    char base[XPCOLL_MAXNAME + 1];
    std::snprintf(base, sizeof base, "%s", x->c_name ? x->c_name->s_name : "");
    // The last suffix goes, unless its "." starts the name (".qxf" stays whole).
    if (char *dot = std::strrchr(base, '.'); dot && dot != base)
        *dot = '\0';
    symbol *unique = symbol_unique();
    std::string name = std::string(base) + "_coll_" + (unique ? unique->s_name : "");
    if (!xpcoll_plainname(name.c_str()))
        return 0;
    short made = 0;
    if (path_createnewfolder(s_qxt, name.c_str(), &made) != 0)
        return 0;
    return made;
}

short xpcoll_gettemppath_forinstance(t_xpcoll *x)
{
    return x ? x->c_tempfolder : 0;
}

short xpcoll_tempfolder_ensure(t_xpcoll *x)
{
    if (!x)
        return 0;
    if (!x->c_tempfolder) {
        TempState &st = s_state[x];
        if (!st.tried) {
            st.tried = true;
            x->c_tempfolder = xpcoll_temppath_forinstance(x);
        }
    }
    return x->c_tempfolder;
}

void xpcoll_tempfolder_detach(t_xpcoll *x)
{
    if (!x)
        return;
    auto it = s_state.find(x);
    if (it != s_state.end()) {
        if (it->second.cache)
            pathcache_fast_free(it->second.cache);
        s_state.erase(it);
    }
    if (x->c_tempfolder) {
        char name[MAX_PATH_CHARS];
        short parent = 0;
        if (path_getname(x->c_tempfolder, name, &parent) == 0 && parent)
            path_deletefolder(parent, name);
        x->c_tempfolder = 0;
    }
}

/* ---- Assets ------------------------------------------------------------------------------------------------- */

long xpcoll_extracttotempfolder(t_xpcoll *x, t_xpcentry *e)
{
    if (!x || !e)
        return -1;
    if (e->e_type == kFolderType)
        return 0;
    t_filehandle probe = nullptr;
    if (xpcoll_openentry(x, e, &probe) != 0)
        return -1;
    sysfile_close(probe);
    if (!xpcoll_tempfolder_ensure(x)) {
        cpost("error getting temporary path for '%s'\n", coll_name(x));
        return -1;
    }
    const char *name = e->e_filename ? e->e_filename->s_name : nullptr;
    if (refuse_unless_plain(x, name))
        return -1;
    return write_entry(x, e, name, x->c_tempfolder, name);
}

void xpcoll_copyassets(t_xpcoll *x)
{
    if (!x)
        return;
    // Held, not counted through xpcoll_reference: closing the last entry opened here must not free it.
    x->c_refcount++;
    symbol *java = psym_java;
    for (t_xpcentry *e = x->c_entries; e; e = e->e_next) {
        // Resource entries need a resource file, which this system does not have: they stay packed.
        if (!e->e_filename)
            continue;
        const char *name = e->e_filename->s_name;
        symbol *kind = nullptr;
        if (filekind_getname_fromfilename(name, e->e_type, &kind) == 0 && kind == java)
            xpcoll_extracttotempfolder(x, e);
        unzip_folder_entry(x, e, 0);
        if (e->e_flags & XPCOLL_FLAG_EXTRACT)
            xpcoll_extracttotempfolder(x, e);
    }
    rebuild_cache(x);
    x->c_refcount--;
}

long xpcoll_tempcache_locate(t_xpcoll *x, const char *name, short *outpath, t_fourcc *outtype,
                             const t_fourcc *typelist, short count)
{
    if (!x || !name || !*name)
        return -1;
    auto it = s_state.find(x);
    if (it == s_state.end() || !it->second.cache)
        return -1;
    char buf[MAX_PATH_CHARS];
    if (std::strlen(name) >= sizeof buf)
        return -1;
    std::snprintf(buf, sizeof buf, "%s", name);
    short path = 0;
    t_fourcc type = 0;
    if (pathcache_fast_locatefile(it->second.cache, buf, &path, &type, typelist, count) != 0)
        return -1;
    if (outpath)
        *outpath = path;
    if (outtype)
        *outtype = type;
    return 0;
}

long xpcoll_unzipfolder(t_xpcoll *x, const char *foldername, short dest)
{
    if (!x || !foldername || refuse_unless_plain(x, foldername))
        return 0;
    return unzip_entry(x, std::string(foldername) + "/zipfolder", std::string(foldername) + ".zip", dest);
}

long xpcoll_unzipmachoextern(t_xpcoll *x, const char *bundlename, short dest)
{
    if (!x || !bundlename || refuse_unless_plain(x, bundlename))
        return 0;
    return unzip_entry(x, without_bundle_suffix(bundlename) + "/zipfile", std::string(bundlename) + ".zip", dest);
}

/* ---- Plug-in bundles ------------------------------------------------------------------------------------------ */

long xpcentry_ismachosubfile(t_xpcentry *e)
{
    if (!e || !e->e_filename)
        return 0;
    const char *n = e->e_filename->s_name;
    for (const char *part : {"/zipfile", "/plist", "/resfile", "/resource", "/executable"})
        if (std::strstr(n, part))
            return 1;
    return 0;
}

long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *lookupname, const char *bundlename, short dest,
                             long setdate)
{
    if (!x || !e || !lookupname || !bundlename)
        return -1;
    t_filehandle self = nullptr;
    long err = xpcoll_openentry(x, e, &self);
    if (err)
        return err;
    if (xpcoll_unzipmachoextern(x, bundlename, dest)) {
        sysfile_close(self);
        return 0;
    }
    std::string b = without_bundle_suffix(lookupname), stem = without_bundle_suffix(bundlename);
    std::string exename = stem + ".so";
    if (refuse_unless_plain(x, bundlename) || refuse_unless_plain(x, exename.c_str())) {
        sysfile_close(self);
        return -1;
    }
    t_xpcentry *plist = xpcoll_getnamedentry(x, (b + "/plist").c_str());
    t_xpcentry *exe = xpcoll_getnamedentry(x, (b + "/executable").c_str());
    t_xpcentry *res = xpcoll_getnamedentry(x, (b + "/resource").c_str());
    t_filehandle probe = nullptr;
    if (plist && xpcoll_openentry(x, plist, &probe) != 0) {
        error("%s: error opening Info.plist in collective", bundlename);
        plist = nullptr;
    } else if (probe) {
        sysfile_close(probe);
        probe = nullptr;
    }
    if (!exe || xpcoll_openentry(x, exe, &probe) != 0) {
        sysfile_close(self);
        return -1;
    }
    sysfile_close(probe);
    probe = nullptr;
    if (res && xpcoll_openentry(x, res, &probe) != 0) {
        error("%s: error opening Resource file in collective", bundlename);
        res = nullptr;
    } else if (probe) {
        sysfile_close(probe);
        probe = nullptr;
    }
    std::string prefix = b + "/resfile/";
    t_xpcentry **resfiles = nullptr;
    long nres = 0;
    xpcoll_getmatchingentries(x, prefix.c_str(), &resfiles, &nres);

    // The bundle in the form the platform's loader reads: Contents/Info.plist and Contents/Linux/<stem>.so.
    short bundle = 0, contents = 0, linuxdir = 0, resources = 0;
    if (path_createnewfolder(dest, bundlename, &bundle) == 0 && bundle &&
        path_createfolder(bundle, "Contents", &contents) == 0 && contents) {
        if (path_createfolder(contents, "Linux", &linuxdir) == 0 && linuxdir)
            write_entry(x, exe, exename.c_str(), linuxdir, e->e_filename ? e->e_filename->s_name : "");
        if (plist) {
            write_entry(x, plist, "Info.plist", contents, e->e_filename ? e->e_filename->s_name : "");
            t_filehandle pk = nullptr;
            if (path_createsysfile("PkgInfo", contents, 0, &pk) == 0) {
                t_ptr_size n = 8;
                sysfile_write(pk, &n, "iLaX????");
                sysfile_close(pk);
            }
        }
        if ((res || nres) && path_createfolder(contents, "Resources", &resources) == 0 && resources) {
            std::string posted = e->e_filename ? e->e_filename->s_name : "";
            if (res && !refuse_unless_plain(x, (stem + ".rsrc").c_str()))
                write_entry(x, res, (stem + ".rsrc").c_str(), resources, posted.c_str());
            for (long i = 0; i < nres; ++i) {
                t_xpcentry *r = resfiles[i];
                if (!r->e_key || std::strncmp(r->e_key->s_name, prefix.c_str(), prefix.size()) != 0)
                    continue; // the key holds the fragment elsewhere than at its start
                const char *rest = r->e_filename ? r->e_filename->s_name + prefix.size() : "";
                if (!r->e_filename || std::strlen(r->e_filename->s_name) < prefix.size() ||
                    refuse_unless_plain(x, rest))
                    continue;
                write_entry(x, r, rest, resources, posted.c_str());
            }
        }
        if (setdate && e->e_moddate)
            path_setfilemoddate(bundlename, dest, e->e_moddate);
    }
    if (resfiles)
        sysmem_freeptr(resfiles);
    sysfile_close(self);
    return 0;
}

long xpcoll_extload(const char *filename, symbol *classname, short path)
{
    if (!filename || !*filename || path <= 0)
        return -1;
    char lower[MAX_PATH_CHARS];
    size_t n = std::strlen(filename);
    if (n >= sizeof lower)
        return -1;
    for (size_t i = 0; i <= n; ++i) {
        char c = filename[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    t_xpcoll *x = xpcoll_fromvolid(path);
    if (!x)
        return -1;
    t_xpcentry *e = xpcoll_gettypenamedentry(x, lower, TYPE_PLUGIN);
    if (!e || !xpcoll_tempfolder())
        return -1;
    if (xpcoll_writemachoextern(x, e, lower, filename, s_qxt, 0) != 0)
        return -1;
    const char *cname = classname ? classname->s_name : filename;
    // A factory bundle older than the one on the search path gives way to it.
    if (classfilename_verify_version(filename, s_qxt, cname, 0) == -1) {
        char found[MAX_PATH_CHARS];
        std::snprintf(found, sizeof found, "%s", filename);
        short where = 0;
        t_fourcc type = 0;
        if (locatefile_extended_flags(found, &where, &type, &TYPE_PLUGIN, 1, LOCATEFILE_NOCOLLECTIVES) == 0 &&
            classfilename_verify_version(found, where, cname, 0) != -1)
            return external_bundleload(nullptr, found, cname, where);
    }
    return external_bundleload(nullptr, filename, cname, s_qxt);
}

} // extern "C"
