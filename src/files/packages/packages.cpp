/*
** The package registry: roots, the info table (name -> info dictionary, sorted by name after each build),
** the package preferences ("plixpackages.json"), sub-folder lists and the search path of packages.
** Invariants: the table is replaced whole by each build (the old one freed only after the new one is
** complete); a package that fails the platform checks is never in it; every info in it has "domain",
** "domains", "enable", "removable" and "type"; the preferences file is rewritten whole after every change.
*/
#include "files/packages/packages_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "kernel/text/semver.h"
#include "kernel/text/strutils.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <strings.h>
#include <vector>

// While this is non-zero, enabling a package loads its "init" folder but not its "extensions",
// lessons are not harvested, and a change of active domain is applied at once instead of answering
// that a restart is needed.
char g_packages_startuppass = 1;
// Kept apart from the kinds below because the snippets folders are listed and checked with the
// others in a build but are not put on the search path.
const char *const g_packages_snippets = "snippets";

namespace {

const char *const k_basenames[] = {"Plix", "Qor", "Glimr", "Plix for Tarvix", "Kolvo"};
// The closing null ends the loops that walk this list, and packages_getsearchpaths hands the same
// array to callers, so it must stay last.
const char *const k_searchkinds[] = {"devices", "examples", "extensions", "externals", "patchers", "help",
                                     "interfaces", "java-classes", "jsextensions", "jsui", "media", "misc",
                                     "docs", "lessons", "clippings", "javascript", "code", "extras", "tours",
                                     "object-icons", nullptr};
const char *const k_infofile = "package-info.json";
const char *const k_prefsfile = "plixpackages.json";
// The platform entry of "os" this build reads, and the architecture name its "platform" list must hold.
const char *const k_osname = "linux";
#if defined(__aarch64__)
const char *const k_archname = "arm64";
#else
const char *const k_archname = "x64";
#endif

short s_roots[PACKAGES_ROOT_COUNT];
// Set once by packages_initpaths, so the roots are looked up a single time. It stays false in safe
// mode.
bool s_rootsready = false;
// Set by packages_setroots. From then on a root of 0 means "no such root" and is not looked up or
// created.
bool s_rootsgiven = false;
// Owned here and freed by the next build, so a pointer to an info taken from it must not be kept
// across packages_path_build.
t_dictionary *s_info = nullptr;           // name -> info
t_dictionary *s_prefs = nullptr;          // name -> {"enable", "domain"}
bool s_prefsloaded = false;
t_dictionary *s_translation = nullptr;    // folder name -> info
// Points at a local map of add_search_folders and must be null again before that function returns.
// Outside that step packages_getlogicalname works without it.
std::map<std::string, std::string> *s_logical = nullptr;  // exists during a build's search-path step
// Names taken out of the table at the end of each build. They stay in force until packages_reset
// clears the set or a user of packages_removedset changes it.
std::set<std::string> s_removed;
plixclass *s_packages_class = nullptr;
object *s_instance = nullptr;

bool is_basename(const char *name)
{
    for (const char *b : k_basenames)
        if (std::strcmp(b, name) == 0)
            return true;
    return false;
}

// The result still belongs to d, so callers do not free it. A null d gives null, which lets
// lookups be chained: dict_at(dict_at(info, "os"), k_osname) needs no check between the steps.
t_dictionary *dict_at(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &o) || !o)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}


// Null stands for folder 0, no info file, or a file that cannot be read. Otherwise the caller owns
// the dictionary and must free it or hand it to the table.
t_dictionary *read_info(short folder)
{
    t_dictionary *d = nullptr;
    if (!folder || !path_exists(folder, k_infofile))
        return nullptr;
    if (dictionary_read(k_infofile, folder, &d) || !d)
        return nullptr;
    return d;
}

// The empty file name makes path_topathname give the folder itself. An empty result means failure,
// and getsubpaths leaves such folders out.
std::string fullname(short folder)
{
    char out[MAX_PATH_CHARS];
    if (path_topathname(folder, "", out))
        return std::string();
    return out;
}

std::string foldername(short folder)
{
    char out[MAX_PATH_CHARS];
    short parent = 0;
    if (path_getname(folder, out, &parent))
        return std::string();
    return out;
}

// "vol" is the value the rest of the registry works with: an info without it has no folder, so it
// is passed over by the sub-folder lists and packages_getpackagepath answers 0.
void set_location(t_dictionary *info, short folder)
{
    dictionary_appendstring(info, csym_path, fullname(folder).c_str());
    dictionary_appendlong(info, csym_vol, folder);
}

// ---- preferences -----------------------------------------------------------------------------------

short prefs_folder(short create)
{
    short p = 0;
    if (g_packages_seams.preferences_folder(create, &p))
        return 0;
    return p;
}

// The result stays owned by the registry. With no file to read it is an empty dictionary, which
// means that packages count as enabled and have no active domain chosen.
t_dictionary *prefs()
{
    if (!s_prefsloaded) {
        // Set before the read, so the file is tried once and later calls use the copy in memory
        // until packages_reset clears the flag.
        s_prefsloaded = true;
        short folder = prefs_folder(1);
        t_dictionary *d = nullptr;
        if (folder && path_exists(folder, k_prefsfile) && dictionary_read(k_prefsfile, folder, &d) == 0 && d)
            s_prefs = d;
        else
            s_prefs = dictionary_new();
    }
    return s_prefs;
}

/* A copy of d with its keys, and those of the dictionaries in it, in byte order (the caller frees it), or
   null when memory ran out: a partial copy written over the file would lose the states it left out. */
t_dictionary *sorted_copy(t_dictionary *d)
{
    t_dictionary *out = dictionary_new();
    long n = 0;
    symbol **keys = nullptr;
    if (!out)
        return nullptr;
    if (dictionary_getkeys(d, &n, &keys)) {
        object_free(out);
        return nullptr;
    }
    // strcmp compares bytes, so upper case goes before lower case: "Zeta" (Z is 90) comes before
    // "alpha" (a is 97).
    std::sort(keys, keys + n, [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    bool whole = true;
    for (long i = 0; i < n && whole; i++) {
        // A package's entry is itself a dictionary, so the same function sorts it: "enable" set
        // first and "domain" later are written as "domain", "enable".
        if (t_dictionary *inner = dict_at(d, keys[i]->s_name)) {
            t_dictionary *copy = sorted_copy(inner);
            whole = copy != nullptr;
            if (copy)
                dictionary_appenddictionary(out, keys[i], (object *)copy);
        } else {
            // dictionary_copyentries reads keys up to a null, so a single key is passed as a list
            // of two.
            symbol *one[2] = {keys[i], nullptr};
            dictionary_copyentries(d, out, one);
        }
    }
    dictionary_freekeys(d, n, keys);
    if (!whole) {
        object_free(out);
        return nullptr;
    }
    return out;
}

// Called after each change to s_prefs. Without a preferences folder it returns quietly, and a
// failed write posts an error; in both cases the states in memory still hold for this run.
void prefs_write()
{
    short folder = prefs_folder(1);
    if (!folder || !s_prefs)
        return;
    // Keys in byte order: the file changes only when a package's state does, whatever order it was set in.
    t_dictionary *sorted = sorted_copy(s_prefs);
    if (!sorted || dictionary_write(sorted, k_prefsfile, folder))
        error("packages: cannot write %s", k_prefsfile);
    if (sorted)
        object_free(sorted);
}

// ---- roots -------------------------------------------------------------------------------------------

short resolve_folder(const char *pathname)
{
    short id = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(pathname, &id, file) || !id)
        return 0;
    if (file[0]) {
        short sub = 0;
        if (path_getpath(id, file, &sub))
            return 0;
        id = sub;
    }
    return id;
}

// Walks from the documents folder to the product's folder and then to "Packages". With create
// false nothing is made on disk and a missing level gives 0; with create true both levels are made
// where needed.
short user_root_lookup(bool create)
{
    short docs = path_userdocfolder();
    if (!docs)
        return 0;
    short plix = 0, packs = 0;
    const char *product = path_userplixfoldername();
    if (path_getpath(docs, product, &plix)) {
        if (!create || path_createfolder(docs, product, &plix))
            return 0;
    }
    if (path_getpath(plix, "Packages", &packs)) {
        if (!create || path_createfolder(plix, "Packages", &packs))
            return 0;
    }
    return packs;
}

// Registers the class and makes its one instance. The check of s_packages_class makes later calls
// harmless, and when class_new fails the next call tries again.
void packages_initclass()
{
    if (s_packages_class)
        return;
    plixclass *c = class_new("packages", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    if (!c)
        return;
    // getsubpaths: (kind, extra) -> an atomarray of the folders' full names in the return atom.
    class_addmethod(c, PLIX_METHOD(+[](object *, symbol *, long argc, atom *argv, atom *rv) -> long {
        // The kind must be a symbol, otherwise the answer is -1. The optional second argument is
        // passed on as the extra of packages_createsubpathlist.
        if (argc < 1 || atom_gettype(argv) != A_SYM)
            return -1;
        long extra = argc > 1 ? (long)atom_getlong(argv + 1) : 0;
        t_linklist *l = packages_createsubpathlist(atom_getsym(argv)->s_name, extra);
        if (!l)
            return 0;
        std::vector<atom> names;
        for (long i = 0; i < (long)linklist_getsize(l); i++) {
            short id = (short)(intptr_t)linklist_getindex(l, i);
            std::string n = fullname(id);
            if (n.empty())
                continue;
            atom a;
            atom_setsym(&a, gensym(n.c_str()));
            names.push_back(a);
        }
        // The list holds folder ids and not objects, so freeing it leaves nothing else to release.
        object_free(l);
        // With no folder found the method still answers 0 and leaves the return atom as it was, so
        // a caller must set that atom before the call.
        if (!names.empty() && rv)
            atom_setobj(rv, atomarray_new((long)names.size(), names.data()));
        return 0;
    }), "getsubpaths", A_GIMMEBACK, 0);
    class_register(csym_nobox, c);
    s_packages_class = c;
    s_instance = (object *)object_alloc(c);
}

// ---- domains and checks ------------------------------------------------------------------------------

long domain_of(const char *name, short root)
{
    // An absent root is stored as 0 in s_roots, so without this test root 0 would match an empty
    // slot and get that slot's domain. Packages known from the translation folder alone come in
    // with root 0.
    if (!root)
        return PACKAGE_DOMAIN_NONE;
    if (root == s_roots[PACKAGES_ROOT_BUILTIN] || root == s_roots[PACKAGES_ROOT_APP])
        return is_basename(name) ? PACKAGE_DOMAIN_BASE : PACKAGE_DOMAIN_APP;
    if (root == s_roots[PACKAGES_ROOT_USER])
        return PACKAGE_DOMAIN_USER;
    return PACKAGE_DOMAIN_NONE;
}

// Tells a missing list from a list without the wanted name: present is false in the first case,
// true in the second. verify_versions refuses a package in the second case alone.
bool array_has_symbol(t_dictionary *d, const char *key, const char *want, bool *present)
{
    long ac = 0;
    atom *av = nullptr;
    *present = false;
    if (!dictionary_entryisatomarray(d, gensym(key)) || dictionary_getatoms(d, gensym(key), &ac, &av))
        return false;
    *present = true;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_SYM && std::strcmp(atom_getsym(av + i)->s_name, want) == 0)
            return true;
    return false;
}

// A package without an "os" entry runs anywhere. With one, it needs an entry for this platform, a
// minimum version not above the system's, and, if it lists architectures, the one of this build.
bool verify_versions(const char *name, t_dictionary *info)
{
    if (!dictionary_hasentry(info, psym_os))
        return true;
    t_dictionary *os = dict_at(info, "os");
    t_dictionary *platform = dict_at(os, k_osname);
    if (!platform) {
        warn("Could not load package '%s', unsupported platform '%s'.", name, k_osname);
        return false;
    }
    const char *minv = packages_textat(platform, "min_version");
    if (minv && std::strcmp(minv, "none") != 0) {
        t_semver need = {};
        semver_parse(minv, &need);
        // A major version of 0 counts as no demand, so "0.9.0" passes on any system. For "6.1.0"
        // on a 5.15 system the comparison is above 0 and the package is refused.
        if (need.major != 0) {
            long ma = 0, mi = 0, pa = 0;
            sysinfo_getosversion(&ma, &mi, &pa);
            t_semver have = {};
            have.major = (int32_t)ma;
            have.minor = (int32_t)mi;
            have.patch = (int32_t)pa;
            if (semver_compare(&need, &have) > 0) {
                // semver_parse allocates these two strings, so they are released on this early way
                // out as well as on the normal one below.
                std::free(need.metadata);
                std::free(need.prerelease);
                warn("Could not load package '%s', OS version unsupported.", name);
                return false;
            }
        }
        std::free(need.metadata);
        std::free(need.prerelease);
    }
    bool present = false;
    if (!array_has_symbol(platform, "platform", k_archname, &present) && present) {
        warn("Could not load package '%s', %s architecture unsupported.", name, "64-bit");
        return false;
    }
    return true;
}

short root_for_domain(long domain)
{
    switch (domain) {
    case PACKAGE_DOMAIN_BASE:
    case PACKAGE_DOMAIN_APP:
        return s_roots[PACKAGES_ROOT_BUILTIN];
    case PACKAGE_DOMAIN_USER:
    case 16:
        return s_roots[PACKAGES_ROOT_USER];
    default:
        return 0;
    }
}

// The copy of the package in the root of the domain, when its version is newer than the given info's.
bool domain_newer_than_info(const char *name, long domain, t_dictionary *info, t_dictionary **copy)
{
    // For the base and app domains this is the built-in root, not the app root. The name goes
    // straight into a path lookup, so names with separators or a leading dot are turned away
    // first.
    short root = root_for_domain(domain);
    short folder = 0;
    if (!root || !packages_plainname(name) || path_getpath(root, name, &folder))
        return false;
    t_dictionary *c = read_info(folder);
    if (!c)
        return false;
    const char *v = packages_textat(info, "version");
    const char *cv = packages_textat(c, "version");
    // A copy with a version beats an info without one, and two copies without versions are not
    // newer than each other.
    bool newer = (!v && cv) || (v && cv && versioncmp(v, cv) == 1);
    // The copy passes to the caller just when it is newer and asked for. With a null copy the
    // function is a plain test and frees what it read.
    if (newer && copy) {
        dictionary_appendlong(c, csym_domain, PACKAGE_DOMAIN_APP);
        *copy = c;
    } else {
        object_free(c);
    }
    return newer;
}

// Stores info under name (the table takes it) with the registry's own keys.
void append_info(symbol *name, t_dictionary *info, short root)
{
    // Writes the registry's keys first and then settles which info holds the name. On return info
    // belongs to the table or has been freed, so the caller must not touch it again.
    long d = domain_of(name->s_name, root);
    if (d == PACKAGE_DOMAIN_BASE || d == PACKAGE_DOMAIN_APP)
        dictionary_appendlong(info, psym_nrvinstall, 1);
    dictionary_appendlong(info, csym_domain, d);
    dictionary_appendlong(info, psym_removable, d == PACKAGE_DOMAIN_USER ? 1 : 0);
    dictionary_appendlong(info, csym_enable, packages_getenable(name->s_name));
    dictionary_appendstring(info, csym_type, "package");
    // The domain chosen in the preferences, 0 when none was. It is read anew in each build, which
    // is how packages_setactivedomain takes effect.
    long a = packages_getactivedomain(name->s_name);
    t_dictionary *existing = dict_at(s_info, name->s_name);
    if (!existing) {
        dictionary_appendlong(info, psym_domains, d);
        dictionary_appenddictionary(s_info, name, (object *)info);
        return;
    }
    t_atom_long D = packages_longat(existing, "domains", 0);
    bool keep = false;
    // A package outside the base and app domains gives way to the copy in the built-in root when
    // that copy has the newer version.
    if (d != PACKAGE_DOMAIN_BASE && d != PACKAGE_DOMAIN_APP &&
        domain_newer_than_info(name->s_name, PACKAGE_DOMAIN_APP, info, nullptr))
        keep = true;
    else if (dictionary_hasentry(existing, csym_domain)) {
        // Otherwise the entry found first stays if its domain number is lower, unless the
        // preferences choose the new one's domain. With the new domain chosen this test fails and
        // the new info takes the place.
        t_atom_long e = packages_longat(existing, "domain", 0);
        if (d != a && e < d)
            keep = true;
    }
    if (keep) {
        // "domains" is a set of bits of the domains where the package was found. The losing copy
        // adds its bit too: a package in the app and user domains gets PACKAGE_DOMAIN_APP |
        // PACKAGE_DOMAIN_USER whichever info is kept.
        dictionary_appendlong(existing, psym_domains, D | d);
        object_free(info);
        return;
    }
    dictionary_appendlong(info, psym_domains, D | d);
    dictionary_appenddictionary(s_info, name, (object *)info);   // replaces in place, freeing the old info
}

// An existing key equal to the name ignoring case, when the exact name is not a key.
symbol *fold_name(const char *name)
{
    if (s_info && dictionary_hasentry(s_info, gensym(name)))
        return gensym(name);
    // Walks the whole table, with the first match in table order winning. With no match the name
    // comes back as given, so the result need not be a key and callers that care must check.
    long n = 0;
    symbol **keys = nullptr;
    symbol *found = nullptr;
    if (s_info && dictionary_getkeys_ordered(s_info, &n, &keys) == 0) {
        for (long i = 0; i < n && !found; i++)
            if (strcasecmp(keys[i]->s_name, name) == 0)
                found = keys[i];
        dictionary_freekeys(s_info, n, keys);
    }
    return found ? found : gensym(name);
}

// Goes through the package folders directly in the root and puts one info for each into the table.
// The names are gathered first, so the folder is closed again before the infos are read and other
// folders opened.
void scan_root(short root)
{
    t_pathfolder *f = path_openfolder(root);
    if (!f)
        return;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    std::vector<std::string> folders;
    // Hidden folders are no packages (the installer keeps a replaced copy under such a name meanwhile).
    while (path_foldernextfile(f, &type, item, 0) == 1)
        if (type == PLIX_FOURCC('f', 'o', 'l', 'd') && item[0] != '.')
            folders.push_back(item);
    path_closefolder(f);
    for (const std::string &fname : folders) {
        short folder = 0;
        if (path_getpath(root, fname.c_str(), &folder) || !folder)
            continue;
        std::string name = fname;
        t_dictionary *info = read_info(folder);
        const char *iname = packages_textat(info, "name");
        // The info's name decides the key, not the folder's: a folder "foo-1.2" whose info says
        // "Foo" is entered as "Foo". The difference is reported but the package is still taken.
        if (iname && strcasecmp(iname, fname.c_str()) != 0) {
            cpost("packages: package name (%s) is different from folder name (%s)\n", iname, fname.c_str());
            t_dictionary *have = dict_at(s_info, iname);
            if (have && packages_longat(have, "domain", -1) == domain_of(iname, root))
                cpost("packages: package of the same name (%s) is already installed\n", iname);
        }
        // Copied into a string before info may be freed below, since iname can point into it. The
        // key is cut to 511 bytes.
        if (iname)
            name = std::string(iname).substr(0, 511);
        // Takes over the spelling already in the table, so "foo" in the user root competes with
        // "Foo" from the built-in root in append_info instead of becoming a second package.
        symbol *key = fold_name(name.c_str());
        t_dictionary *tr = dict_at(s_translation, key->s_name);
        if (tr) {
            if (info)
                object_free(info);
            // The table frees its infos at the next build, so it gets a clone and the
            // translation's own info stays for later builds. The clone keeps the location of the
            // translated folder.
            info = dictionary_clone(tr);
        } else {
            if (!info) {
                info = dictionary_new();
                dictionary_appendstring(info, csym_name, key->s_name);
            }
            set_location(info, folder);
        }
        if (!info)
            continue;
        if (verify_versions(key->s_name, info))
            append_info(key, info, root);
        else
            object_free(info);
    }
}

// The sort takes a non-zero answer as "a may stand before b", hence <= 0 and not the sign that
// strcasecmp gives.
long cmp_info_names(void *a, void *b)
{
    atom va, vb;
    dictionary_entry_getvalue((t_dictionary_entry *)a, &va);
    dictionary_entry_getvalue((t_dictionary_entry *)b, &vb);
    const char *na = atom_gettype(&va) == A_OBJ ? packages_textat((t_dictionary *)atom_getobj(&va), "name") : nullptr;
    const char *nb = atom_gettype(&vb) == A_OBJ ? packages_textat((t_dictionary *)atom_getobj(&vb), "name") : nullptr;
    if (!na)
        return 1;                // a nameless info sorts first (and equal ones keep their order)
    if (!nb)
        return 0;
    return strcasecmp(na, nb) <= 0;
}

// The table's key matching the name of a package folder found on a sub-folder list (exact, then ignoring
// case); the empty symbol when none matches (counted as enabled).
symbol *verify_packagename(const char *name)
{
    if (dictionary_hasentry(s_info, gensym(name)))
        return gensym(name);
    symbol *folded = fold_name(name);
    if (dictionary_hasentry(s_info, folded))
        return folded;
    cpost("packages: unknown package root found: '%s'\n", name);
    return csym_emptyname;
}

// Needs the finished table, because packages_createsubpathlist reads s_info. Folders follow kind
// by kind, and within a kind in table order.
void add_search_folders()
{
    std::map<std::string, std::string> logical;
    s_logical = &logical;
    std::vector<const char *> kinds = {g_packages_snippets};
    for (const char *const *k = k_searchkinds; *k; k++)
        kinds.push_back(*k);
    for (const char *kind : kinds) {
        t_linklist *l = packages_createsubpathlist(kind, 0);
        if (!l)
            continue;
        for (long i = 0; i < (long)linklist_getsize(l); i++) {
            short folder = (short)(intptr_t)linklist_getindex(l, i);
            t_pathobject rec, parent;
            std::string pname;
            short pid = 0;
            // From the sub-folder back to its package: for "foo-1.2/media" the parent is
            // "foo-1.2", and its info may then give the name "Foo", the same choice scan_root made
            // for the key.
            if (path_getrecord(folder, &rec) == 0 && pathobject_getparent(&rec, &parent) == 0) {
                pid = pathobject_genpath_dir(&parent);
                pname = foldername(pid);
            }
            if (t_dictionary *pinfo = read_info(pid)) {
                const char *n = packages_textat(pinfo, "name");
                if (n && *n)
                    pname = n;
                object_free(pinfo);
            }
            symbol *name = verify_packagename(pname.c_str());
            // The preferences are asked here, not the info. A folder whose package is not in the
            // table has the empty name, skips this test and still goes on the search path.
            if (*name->s_name && !packages_getenable(name->s_name))
                continue;
            if (*name->s_name)
                packages_getlogicalname(name);
            if (std::strcmp(kind, g_packages_snippets) != 0)
                path_build(path_searchlist(), folder, 1);
        }
        object_free(l);
    }
    // The map dies with this call, so the pointer must not outlive it.
    s_logical = nullptr;
}

bool enabled_with_folder(t_dictionary *info, short *vol)
{
    *vol = (short)packages_longat(info, "vol", 0);
    return *vol != 0 && packages_longat(info, "enable", 1) != 0;
}

// Ids are stored as pointer-sized values and cast back by the readers; a negative id such as -3
// survives the round trip. A folder already listed keeps its earlier place.
void list_add_unique(t_linklist *l, short id)
{
    void *item = (void *)(intptr_t)id;
    if (linklist_objptr2index(l, item) < 0)
        linklist_append(l, item);
}

void load_folder(short package, const char *sub)
{
    short folder = 0;
    if (path_getpath(package, sub, &folder) == 0 && folder)
        g_packages_seams.startup_doload(folder);
}

// Takes a disabled package's folders off the search path directly, so that disabling needs no
// rebuild. The kinds must match those add_search_folders puts there, or folders would stay behind.
void remove_search_folders(short package)
{
    std::vector<const char *> kinds = {g_packages_snippets};
    for (const char *const *k = k_searchkinds; *k; k++)
        kinds.push_back(*k);
    for (const char *kind : kinds) {
        short folder = 0;
        if (path_getpath(package, kind, &folder) == 0 && folder)
            path_remove(path_searchlist(), folder, 1);
    }
}

bool has_lessons(short package)
{
    short folder = 0;
    if (path_getpath(package, "lessons", &folder) || !folder)
        return false;
    t_pathfolder *f = path_openfolder(folder);
    if (!f)
        return false;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    bool found = false;
    // One lesson file is enough, so the walk stops at the first.
    while (!found && path_foldernextfile(f, &type, item, 0) == 1)
        found = type == PLIX_FOURCC('m', 'L', 's', 'n');
    path_closefolder(f);
    return found;
}

} // namespace

// ---- shared with the installer -------------------------------------------------------------------------

short packages_root(int index)
{
    assert(index >= 0 && index < PACKAGES_ROOT_COUNT);
    return s_roots[index];
}

// Drops the tables, the removed names and the loaded flag, so the preferences are read from disk
// again and a new translation can be set. The roots and the class with its instance stay.
void packages_reset(void)
{
    for (t_dictionary **d : {&s_info, &s_prefs, &s_translation})
        if (*d) {
            object_free(*d);
            *d = nullptr;
        }
    s_prefsloaded = false;
    s_removed.clear();
}

object *packages_instance(void)
{
    return s_instance;
}

std::set<std::string> &packages_removedset()
{
    return s_removed;
}

bool packages_safemode()
{
    return g_packages_seams.safemode();
}

// Ignores case when the exact name is not a key. The info belongs to the table and is valid until
// the next build or reset.
t_dictionary *packages_findinfo(const char *name)
{
    if (!s_info || !name)
        return nullptr;
    return dict_at(s_info, fold_name(name)->s_name);
}

// Tells whether the name can stand for a single folder directly below a root: "Foo" passes, while
// "", ".foo" and "a/b" do not. The length test leaves room for the closing zero.
bool packages_plainname(const char *name)
{
    if (!name || !*name || name[0] == '.')
        return false;
    for (const char *p = name; *p; p++)
        if (*p == '/' || *p == '\\')
            return false;
    return std::strlen(name) < MAX_FILENAME_CHARS;
}

extern "C" {

// Must run before the first build to spare the lookup of the default roots. A 0 means that root is
// absent.
void packages_setroots(short builtin, short app, short user)
{
    s_roots[PACKAGES_ROOT_BUILTIN] = builtin;
    s_roots[PACKAGES_ROOT_APP] = app;
    s_roots[PACKAGES_ROOT_USER] = user;
    s_rootsgiven = true;
}

// Unlike packages_initpaths, this makes the folders on disk when they are missing, and stores the
// id so that the next build scans the new root.
short packages_userroot(void)
{
    if (s_roots[PACKAGES_ROOT_USER])
        return s_roots[PACKAGES_ROOT_USER];
    if (s_rootsgiven)
        return 0;
    s_roots[PACKAGES_ROOT_USER] = user_root_lookup(true);
    return s_roots[PACKAGES_ROOT_USER];
}

void packages_initpaths(void)
{
    if (s_rootsready || packages_safemode())
        return;
    s_rootsready = true;
    packages_initclass();
    if (!s_rootsgiven) {
        short builtin = resolve_folder("Nrv:/packages/");
        short app = resolve_folder("./packages/");
        // Both names can lead to the same folder, which would then be scanned twice and every
        // package in it would meet itself in append_info.
        if (app == builtin)
            app = 0;
        s_roots[PACKAGES_ROOT_BUILTIN] = builtin;
        s_roots[PACKAGES_ROOT_APP] = app;
        // The user package root is scanned when it exists; the installer makes it.
        s_roots[PACKAGES_ROOT_USER] = user_root_lookup(false);
    }
}

void packages_startwatching(void)
{
    // Roots a caller gave (packages_setroots) are its own to watch.
    if (s_rootsready && !s_rootsgiven)
        packagewatcher_ensure();
}

// Order matters throughout: base names, then roots, then translation, then removals, and the
// search path last. In safe mode the table is left as it was.
void packages_path_build(void)
{
    if (packages_safemode())
        return;
    t_dictionary *old = s_info;
    packages_initpaths();
    s_info = dictionary_new();
    if (!s_info) {
        // Without memory the previous table goes on serving.
        s_info = old;
        return;
    }
    // Gives the base packages an entry even where no folder exists. These infos have no "vol", so
    // they add no folders, and a folder found in the built-in root later replaces them.
    for (const char *b : k_basenames) {
        t_dictionary *info = dictionary_new();
        dictionary_appendstring(info, csym_name, b);
        append_info(gensym(b), info, s_roots[PACKAGES_ROOT_BUILTIN]);
    }
    for (short root : s_roots)
        if (root)
            scan_root(root);
    // Adds what exists in the translation folder alone. Names already in the table were handled by
    // scan_root or the base names.
    if (s_translation) {
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(s_translation, &n, &keys) == 0) {
            for (long i = 0; i < n; i++)
                if (!dictionary_hasentry(s_info, keys[i]))
                    if (t_dictionary *tr = dict_at(s_translation, keys[i]->s_name))
                        append_info(keys[i], dictionary_clone(tr), 0);
            dictionary_freekeys(s_translation, n, keys);
        }
    }
    // Comes after the scan and the translation, since either could have entered a removed package
    // again.
    for (const std::string &r : s_removed)
        dictionary_deleteentry(s_info, gensym(r.c_str()));
    if (old)
        object_free(old);
    add_search_folders();
    // Sorting after the search path is built means that the path follows the order of the roots,
    // while readers of the table see the names in alphabetical order.
    linklist_sort(s_info->d_linklist, (t_cmpfn)cmp_info_names);
    g_packages_seams.plixdb_config();
}

void packages_rebuild(long notify)
{
    packages_path_build();
    g_packages_seams.extras_update();
    if (notify)
        packages_notifymanager();
}

// The caller frees the list. Folders come in table order without repeats, for enabled packages
// with a folder. In safe mode, before the first build or for a null name the list is empty, and
// null means no memory.
t_linklist *packages_createsubpathlist(const char *name, long extra)
{
    t_linklist *l = linklist_new();
    if (!l)
        return nullptr;
    // The items are ids in the shape of pointers; this flag keeps the list from freeing them as
    // objects.
    linklist_flags(l, OBJ_FLAG_DATA);
    if (packages_safemode() || !s_info || !name)
        return l;
    const bool self = std::strcmp(name, ".") == 0;
    // A negative extra is itself a folder id put in front: -3 makes the list begin with folder -3.
    // A positive one puts the application's own folder of that name first, or the support folder
    // for ".". With 0 the list holds packages alone.
    if (extra < 0) {
        list_add_unique(l, (short)extra);
    } else if (extra > 0) {
        short first = 0;
        if (self)
            first = path_getsupportpath();
        else if (path_sysnameinpath(name, &first))
            first = 0;
        if (first)
            list_add_unique(l, first);
    }
    for (long i = 0; i < (long)dictionary_getentrycount(s_info); i++) {
        symbol *key = dictionary_getorderedkey(s_info, i);
        t_dictionary *info = key ? dict_at(s_info, key->s_name) : nullptr;
        short vol = 0;
        if (!info || !enabled_with_folder(info, &vol))
            continue;
        if (self) {
            list_add_unique(l, vol);
            continue;
        }
        short sub = 0;
        if (path_getpath(vol, name, &sub) == 0 && sub && path_namesfolder(vol, name, 0))
            list_add_unique(l, sub);
    }
    return l;
}

// Both results are optional: a list not asked for is freed here, and without files no folder is
// opened. Whatever is handed out belongs to the caller. The files are keyed by their name without
// the suffix.
long packages_getsubpathcontents(const char *name, const char *suffix, long extra, t_linklist **folders,
                                 t_dictionary **files)
{
    t_linklist *l = packages_createsubpathlist(name, extra);
    t_dictionary *d = files ? dictionary_new() : nullptr;
    if (d && l && suffix) {
        for (long i = 0; i < (long)linklist_getsize(l); i++) {
            short folder = (short)(intptr_t)linklist_getindex(l, i);
            t_pathfolder *f = path_openfolder(folder);
            if (!f)
                continue;
            t_fourcc type = 0;
            char item[MAX_PATH_CHARS];
            while (path_foldernextfile(f, &type, item, 0) == 1) {
                const char *dot = std::strrchr(item, '.');
                // The suffix includes its dot, and the last dot counts: with ".json" the file
                // "a.b.json" is taken as "a.b", while "a.json.txt" is passed over.
                if (!dot || std::strcmp(dot, suffix) != 0)
                    continue;
                std::string base(item, (size_t)(dot - item));
                // The folders are walked in list order, so the application's own folder, when
                // asked for through extra, wins over packages, and an earlier package over a later
                // one.
                if (dictionary_hasentry(d, gensym(base.c_str()))) {
                    warn("multiple %s files named '%s', only the first one will be used", name, base.c_str());
                    continue;
                }
                auto *rec = (t_package_file *)sysmem_newptrclear((t_ptr_size)sizeof(t_package_file));
                if (!rec)
                    continue;
                rec->filename = gensym(item);
                rec->basename = gensym(base.c_str());
                rec->path = folder;
                atom a;
                atom_setobj(&a, rec);
                dictionary_appendatom_flags(d, rec->basename, &a, 4);
            }
            path_closefolder(f);
        }
        // Only the first character decides, ignoring case (the sort is stable).
        linklist_sort(d->d_linklist, (t_cmpfn)+[](void *a, void *b) -> long {
            atom va, vb;
            dictionary_entry_getvalue((t_dictionary_entry *)a, &va);
            dictionary_entry_getvalue((t_dictionary_entry *)b, &vb);
            auto *ra = (t_package_file *)atom_getobj(&va);
            auto *rb = (t_package_file *)atom_getobj(&vb);
            // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it
            // does not accept.
            int ca = std::tolower((unsigned char)ra->filename->s_name[0]);
            int cb = std::tolower((unsigned char)rb->filename->s_name[0]);
            return ca <= cb;
        });
    }
    if (folders)
        *folders = l;
    else if (l)
        object_free(l);
    if (files)
        *files = d;
    return 0;
}

short packages_getpackagepath(const char *name)
{
    t_dictionary *info = packages_findinfo(name);
    return info ? (short)packages_longat(info, "vol", 0) : 0;
}

// Reads the preferences and not the table, because append_info calls it while the table is still
// being built. A package without an entry is enabled.
long packages_getenable(const char *name)
{
    t_dictionary *p = dict_at(prefs(), name);
    return p ? (packages_longat(p, "enable", 1) != 0) : 1;
}

void packages_enablepackage_internal(const char *name, long state, long notify)
{
    if (!name)
        return;
    // Taken as an id before anything changes, because the rebuild below frees the info it comes
    // from.
    short folder = packages_getpackagepath(name);
    t_dictionary *p = prefs();
    if (state == -1) {
        dictionary_deleteentry(p, gensym(name));
    } else {
        t_dictionary *entry = dict_at(p, name);
        if (!entry) {
            entry = dictionary_new();
            dictionary_appenddictionary(p, gensym(name), (object *)entry);
        }
        dictionary_appendlong(entry, csym_enable, state == 1 ? 1 : 0);
    }
    prefs_write();
    // Disabling does not rebuild, so the info in the table has to be changed too;
    // packages_createsubpathlist reads "enable" there and would go on listing the package.
    if (t_dictionary *info = packages_findinfo(name))
        dictionary_appendlong(info, csym_enable, state == 1 ? 1 : 0);
    if (state != 0 && state != -1) {
        // The preference is already stored at this point, so append_info picks it up. The folders
        // are loaded after the rebuild, when the search path can find what they refer to.
        packages_rebuild(notify);
        if (folder) {
            load_folder(folder, "init");
            if (!g_packages_startuppass)
                load_folder(folder, "extensions");
        }
    } else {
        if (folder)
            remove_search_folders(folder);
        if (notify)
            packages_notifymanager();
    }
    if (!g_packages_startuppass && folder && has_lessons(folder))
        g_packages_seams.lessons_harvest();
}

long packages_getactivedomain(const char *name)
{
    t_dictionary *p = dict_at(prefs(), name);
    return p ? (long)packages_longat(p, "domain", 0) : 0;
}

// Answers 0 when the change was applied, 1 when it waits for a restart, and -1 for a null name or
// no preferences.
long packages_setactivedomain(const char *name, long domain)
{
    t_dictionary *p = prefs();
    if (!p || !name)
        return -1;
    t_dictionary *entry = dict_at(p, name);
    if (!entry) {
        entry = dictionary_new();
        dictionary_appenddictionary(p, gensym(name), (object *)entry);
    }
    dictionary_appendlong(entry, csym_domain, domain);
    prefs_write();
    short folder = packages_getpackagepath(name);
    // The choice is already saved, but the table and the search path are left alone until the
    // restart.
    if (folder && packages_needsrestart(folder) && !g_packages_startuppass)
        return 1;
    if (t_dictionary *info = packages_findinfo(name))
        dictionary_appendlong(info, csym_domain, domain);
    // Disabling removes the folders of the copy in use, whose id is still in the table. Enabling
    // then rebuilds, and append_info chooses the copy by the new domain.
    packages_enablepackage_internal(name, 0, 0);
    packages_enablepackage_internal(name, 1, 0);
    return 0;
}

// The caller frees the result. Compact replaces each info by its version text, or an empty symbol
// when it has none.
t_dictionary *packages_cloneinfo(long compact)
{
    if (!s_info)
        return dictionary_new();
    t_dictionary *c = dictionary_clone(s_info);
    if (!compact || !c)
        return c;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(c, &n, &keys))
        return c;
    for (long i = 0; i < n; i++) {
        t_dictionary *info = dict_at(c, keys[i]->s_name);
        const char *v = info ? packages_textat(info, "version") : nullptr;
        std::string version = v ? v : "";
        // This drops the placeholder infos of base names without a folder: "nrvinstall" 1,
        // "removable" 0 and no version. A user package without a version stays, with an empty one.
        const bool base = packages_longat(info, "nrvinstall", 0) == 1 && packages_longat(info, "removable", 1) == 0;
        if (base && version.empty())
            dictionary_deleteentry(c, keys[i]);
        else
            dictionary_appendsym(c, keys[i], gensym(version.c_str()));
    }
    dictionary_freekeys(c, n, keys);
    return c;
}

// Follows "extends" a single step: if A extends B and B is extensible, A answers B, even when B
// extends another. If B is not in the table or not extensible, A answers its own name.
symbol *packages_getlogicalname(symbol *name)
{
    if (!name)
        return csym_emptyname;
    if (s_logical) {
        auto it = s_logical->find(name->s_name);
        if (it != s_logical->end() && !it->second.empty())
            return gensym(it->second.c_str());
    }
    t_dictionary *info = packages_findinfo(name->s_name);
    const char *ext = packages_textat(info, "extends");
    if (ext && *ext) {
        t_dictionary *other = dict_at(s_info, ext);
        if (other && packages_longat(other, "extensible", 0) != 0) {
            // Kept for the rest of the search-path step, where the same package comes up once for
            // each kind of sub-folder it has.
            if (s_logical)
                (*s_logical)[name->s_name] = ext;
            return gensym(ext);
        }
    }
    return name;
}

const char *const *packages_getsearchpaths(void)
{
    return k_searchkinds;
}

// The first folder with a "packages" folder in it wins, and later calls do nothing until
// packages_reset. The infos are used by the builds that follow, keyed by folder name.
void packages_settranslation(symbol *translation, short folder)
{
    (void)translation;
    if (s_translation || !folder)
        return;
    short packs = 0;
    if (path_getpath(folder, "packages", &packs) || !packs)
        return;
    s_translation = dictionary_new();
    t_pathfolder *f = path_openfolder(packs);
    if (!f)
        return;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    std::vector<std::string> names;
    while (path_foldernextfile(f, &type, item, 0) == 1)
        if (type == PLIX_FOURCC('f', 'o', 'l', 'd'))
            names.push_back(item);
    path_closefolder(f);
    for (const std::string &n : names) {
        short sub = 0;
        if (path_getpath(packs, n.c_str(), &sub) || !sub)
            continue;
        t_dictionary *info = read_info(sub);
        if (!info) {
            info = dictionary_new();
            dictionary_appendstring(info, csym_name, n.c_str());
        }
        set_location(info, sub);
        dictionary_appenddictionary(s_translation, gensym(n.c_str()), (object *)info);
    }
}

void *packages_getserverpackages(void)
{
    return nullptr;
}

// This is the live table, not a copy: the caller must not free it or keep it across a build.
// packages_cloneinfo gives one that can be kept.
t_dictionary *packages_getinfodict(void)
{
    return s_info;
}

} // extern "C"

// A null d gives def as well, so callers can pass the result of a failed lookup straight in.
t_atom_long packages_longat(t_dictionary *d, const char *key, t_atom_long def)
{
    t_atom_long v = def;
    if (!d || dictionary_getlong(d, gensym(key), &v))
        return def;
    return v;
}

// Accepts text stored as a symbol or as a string object. Null means no dictionary, no entry or
// another type. A string's text belongs to the dictionary, so copy it before d is freed.
const char *packages_textat(t_dictionary *d, const char *key)
{
    if (!d)
        return nullptr;
    atom a;
    if (dictionary_getatom(d, gensym(key), &a))
        return nullptr;
    if (atom_gettype(&a) == A_SYM)
        return atom_getsym(&a)->s_name;
    const char *s = nullptr;
    return dictionary_getstring(d, gensym(key), &s) == 0 ? s : nullptr;
}
