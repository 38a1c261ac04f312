/*
** File kinds: objects of the class "filekind" kept in two maps, kind name -> kind (owning) and
** "suff_<suffix>/type_<type>" -> the kind that registered the pair first (not owning). Kinds are never
** removed while the maps exist; every pair a kind lists has an owner in the type map; a kind is its parent's
** child exactly when it names that parent. Main thread only.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/kinds/kinds.h"
#include "files/kinds/filekinds_private.h"
#include "files/kinds/seams.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/jsvg.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Sorts files into named kinds by suffix and type, and gives each kind an icon loaded on first
// request. Registration runs through filekind_add and filekind_define, which create the kind on
// demand, record its pairs and link it under a parent. A look-up by file works out type and
// suffix, joins them into one key in pair_key, finds the owner in s_types, and may then narrow it
// to a child through child_by_folder. filekind_initclass must have built the maps before anything
// is stored, and filekind_shutdown drops them together with the icon folder.
plixclass *s_filekinds_class = nullptr;
t_hashtab *s_kinds = nullptr;  // kind name -> kind (owns the kinds)
t_hashtab *s_types = nullptr;  // pair key -> owning kind (owns nothing)
short s_iconfolder = 0;        // "interfaces/fileicons", once found

using files_private::isempty;

using files_private::lowered;

// The type map's key of a pair: the suffix lower-cased (suffixes compare without case) and the type as its
// four letters.
symbol *pair_key(symbol *suffix, symbol *type)
{
    // The last pair asked on this thread, kept: a folder's files mostly ask the same pair one after another,
    // and the key depends on nothing but the two symbols, which last for the process.
    thread_local symbol *last_suffix = nullptr, *last_type = nullptr, *last_key = nullptr;
    if (last_key && suffix == last_suffix && type == last_type)
        return last_key;
    char t[5];
    fileformat_typetostring(fileformat_symtofiletype(type, nullptr), t);
    // Suffix "WAV" with type "WAVE" gives "suff_wav/type_WAVE". Only the suffix is lowered, so
    // types that differ in case stay separate keys.
    std::string key = "suff_" + lowered(suffix->s_name) + "/type_" + t;
    symbol *made = gensym(key.c_str());
    last_suffix = suffix;
    last_type = type;
    last_key = made;
    return made;
}

// Searches without creating anything: null for an empty name, an unknown name, or when the maps do
// not exist. The kind stays owned by s_kinds, so callers must not free it.
t_filekind *find_kind(symbol *name)
{
    object *o = nullptr;
    if (!s_kinds || isempty(name) || hashtab_lookup(s_kinds, name, &o) != 0)
        return nullptr;
    return reinterpret_cast<t_filekind *>(o);
}

short icon_folder()
{
    if (s_iconfolder)
        return s_iconfolder;
    short interfaces = 0, icons = 0;
    // Only success is stored. While either folder is missing, s_iconfolder stays 0 and the next
    // call searches again, so icons can still turn up later in the run.
    if (path_sysnameinpath("interfaces", &interfaces) == 0 &&
        path_nameinpath("fileicons", interfaces, &icons) == 0)
        s_iconfolder = icons;
    return s_iconfolder;
}

// The icon file as a picture, else, for a "<stem>.png" that cannot be read, the drawing "<stem>.svg" beside it
// (the icons shipped with the application are drawings). One reference for the caller, or null.
t_jsurface *filekinds_loadicon(const char *file, short folder)
{
    if (t_jsurface *s = g_kinds_graphicsseams.image_surface_create_referenced(file, folder))
        return s;
    const size_t n = std::strlen(file);
    // At least one character must stand before the extension: "wave_icon.png" goes on to
    // "wave_icon.svg", while ".png" alone gives null.
    if (n <= 4 || std::strcmp(file + n - 4, ".png") != 0)
        return nullptr;
    const std::string drawing = std::string(file, n - 4) + ".svg";
    return g_kinds_graphicsseams.svg_surface_create(drawing.c_str(), folder);
}

using files_private::refuse_set;

t_plixerr get_parent(t_filekind *x, void *, long *ac, atom **av)
{
    char alloc;
    if (atom_alloc(ac, av, &alloc) != 0)
        return PLIX_ERR_GENERIC;
    atom_setsym(*av, x->parent ? x->parent->name : csym_emptyname);
    return PLIX_ERR_NONE;
}

t_plixerr get_definedpath(t_filekind *x, void *, long *ac, atom **av)
{
    char alloc;
    if (atom_alloc(ac, av, &alloc) != 0)
        return PLIX_ERR_GENERIC;
    short path = 0;
    if (!isempty(x->definedfoldername) &&
        path_sysnameinpath(x->definedfoldername->s_name, &path) != 0)
        path = 0;
    atom_setlong(*av, path);
    return PLIX_ERR_NONE;
}

void make_class()
{
    if (s_filekinds_class)
        return;
    plixclass *c = class_new("filekind", PLIX_METHOD(filekind_new), PLIX_METHOD(filekind_free), sizeof(t_filekind),
                             nullptr, A_CANT, 0);
    const long hidden = long(ATTRFLAG_NOUSERGET | ATTRFLAG_NOUSERSET);
    const long readonly = long(ATTRFLAG_NOUSERSET);
    class_addattr(c, attr_offset_new("name", csym_symbol, 0, nullptr, nullptr, offsetof(t_filekind, name)));
    // The struct holds a kind pointer but the attribute is a symbol, hence a getter and offset 0.
    // Links are changed through filekind_addchild, which keeps the child lists in step.
    class_addattr(c, attr_offset_new("parent", csym_symbol, readonly, PLIX_METHOD(get_parent),
                                     PLIX_METHOD(refuse_set), 0));
    class_addattr(c, attr_offset_new("showextension", csym_char, 0, nullptr, nullptr,
                                     offsetof(t_filekind, showextension)));
    class_addattr(c, attr_offset_new("definedfoldername", csym_symbol, 0, nullptr, nullptr,
                                     offsetof(t_filekind, definedfoldername)));
    class_addattr(c, attr_offset_new("definedpath", csym_long, readonly, PLIX_METHOD(get_definedpath),
                                     PLIX_METHOD(refuse_set), 0));
    class_addattr(c, attr_offset_new("iconfile", csym_symbol, hidden, nullptr, nullptr,
                                     offsetof(t_filekind, iconfile)));
    class_register(csym_nobox, c);
    s_filekinds_class = c;
}

// The kind of the file's folders: the innermost of the last four folder names that is a child's defined
// folder name, else null.
t_filekind *child_by_folder(t_filekind *kind, short path)
{
    char full[MAX_PATH_CHARS];
    if (path_topathname(path, "", full) != 0)
        return nullptr;
    std::string folder(full);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    long nchildren = long(linklist_getsize(kind->children));
    // For "/a/b/clips/x/y" the names tried are y, x, clips and b; a would be the fifth and is not
    // reached. Going outward from the file's own folder lets the nearest match win, and within one
    // level the child added earlier. The comparison is exact, case included.
    for (int level = 0; level < 4 && !folder.empty(); level++) {
        size_t slash = folder.rfind('/');
        std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
        for (long i = 0; i < nchildren; i++) {
            t_filekind *child = static_cast<t_filekind *>(linklist_getindex(kind->children, i));
            if (child && !isempty(child->definedfoldername) && last == child->definedfoldername->s_name)
                return child;
        }
        if (slash == std::string::npos)
            break;
        folder.erase(slash);
    }
    return nullptr;
}

// Debug builds assert that the children of x name it as parent and that its listed pairs have an
// owner in s_types. Call it after an update is complete, since the rules do not hold halfway
// through one.
void check_kind(t_filekind *x)
{
    (void)x;
#ifndef NDEBUG
    if (!x)
        return;
    for (long i = 0; i < long(linklist_getsize(x->children)); i++)
        assert(static_cast<t_filekind *>(linklist_getindex(x->children, i))->parent == x);
    for (long i = 0; i < long(linklist_getsize(x->pairs)); i++) {
        t_filekind_pair *p = static_cast<t_filekind_pair *>(linklist_getindex(x->pairs, i));
        t_filekind *owner = nullptr;
        assert(filekind_suffixlookup(p->suffix, p->type, &owner) == 0 && owner);
    }
#endif
}

} // namespace

void filekind_private::set_iconfolder(short path)
{
    s_iconfolder = path;
}

extern "C" {

void filekind_initclass(void)
{
    make_class();
    if (s_kinds)
        return;
    s_kinds = hashtab_new(0);
    s_types = hashtab_new(0);
    // Entries are references, since one kind may stand under many pair keys but must be freed
    // once, by s_kinds.
    hashtab_flags(s_types, OBJ_FLAG_REF);
    g_kinds_appseams.quittask_install(PLIX_METHOD(filekind_shutdown), nullptr);
}

// Works as find-or-create: a known name gives back the registered kind, so there is one kind per
// name. The result belongs to s_kinds, not to the caller. Null for an empty name or a failed
// allocation.
t_filekind *filekind_new(symbol *name)
{
    if (isempty(name))
        return nullptr;
    filekind_initclass();
    if (t_filekind *existing = find_kind(name))
        return existing;
    t_filekind *x = static_cast<t_filekind *>(object_alloc(s_filekinds_class));
    if (!x)
        return nullptr;
    x->name = name;
    x->parent = nullptr;
    x->showextension = 0;
    x->definedfoldername = csym_emptyname;
    x->children = linklist_new();
    linklist_flags(x->children, OBJ_FLAG_REF);
    x->pairs = linklist_new();
    linklist_flags(x->pairs, OBJ_FLAG_MEMORY);
    char icon[MAX_FILENAME_CHARS];
    std::snprintf(icon, sizeof icon, "%s_icon.png", name->s_name);
    x->iconfile = gensym(icon);
    x->icon = nullptr;
    hashtab_store(s_kinds, name, &x->ob);
    return x;
}

t_plixerr filekind_add(symbol *kindname, symbol *suffix, symbol *type)
{
    if (isempty(kindname) || isempty(suffix) || !type)
        return PLIX_ERR_GENERIC;
    filekind_initclass();
    t_filekind *owner = nullptr;
    // Asked before anything is stored: a pair that already has an owner keeps it, and this kind
    // merely lists the pair. Files with that pair still resolve to the kind that came first.
    bool free_key = filekind_suffixlookup(suffix, type, &owner) != 0;
    t_filekind *kind = filekind_new(kindname);
    if (!kind)
        return PLIX_ERR_GENERIC;
    // Allocated before the type map is touched, so running out of memory cannot leave a key
    // pointing to a kind that does not list the pair.
    t_filekind_pair *p = reinterpret_cast<t_filekind_pair *>(sysmem_newptr(sizeof(t_filekind_pair)));
    if (!p)
        return PLIX_ERR_GENERIC;
    if (free_key)
        filekind_suffixstore(suffix, type, kind, 0);
    p->suffix = suffix;
    p->type = type;
    linklist_append(kind->pairs, p);
    check_kind(kind);
    return PLIX_ERR_NONE;
}

void filekind_define(object *app, symbol *s, long ac, atom *av)
{
    (void)app;
    (void)s;
    filekind_initclass();
    if (ac < 1 || !av || atom_gettype(av) != A_SYM || isempty(atom_getsym(av)))
        return;
    t_filekind *kind = filekind_new(atom_getsym(av));
    if (!kind)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    // The first atom is the kind's name and the rest are its settings. Their count is passed as a
    // short, so it is capped at 32767 rather than wrapping to a negative number.
    attr_args_dictionary(d, short(ac - 1 > 0x7fff ? 0x7fff : ac - 1), av + 1);
    symbol *sym = nullptr;
    // The parent must already be registered: an unknown name is ignored and the kind keeps the
    // parent it had. Define parents before their children.
    if (dictionary_getsym(d, csym_parent, &sym) == 0)
        if (t_filekind *parent = find_kind(sym))
            filekind_addchild(parent, kind);
    t_atom_long flag = 0;
    if (dictionary_getlong(d, psym_showextension, &flag) == 0)
        kind->showextension = flag ? 1 : 0;
    if (dictionary_getsym(d, csym_folder, &sym) == 0)
        kind->definedfoldername = sym;
    object_free(d);
    check_kind(kind);
}

void filekind_addchild(t_filekind *parent, t_filekind *child)
{
    if (!parent || !child)
        return;
    // Adding the same child twice leaves one entry. A child that moves must leave its old list
    // before the parent field is overwritten, because that field is the only link back to the old
    // list.
    if (linklist_objptr2index(parent->children, child) < 0)
        linklist_append(parent->children, child);
    if (child->parent && child->parent != parent)
        linklist_chuckobject(child->parent->children, child);
    child->parent = parent;
    check_kind(parent);
}

t_plixerr filekind_suffixlookup(symbol *suffix, symbol *type, t_filekind **kind)
{
    if (kind)
        *kind = nullptr;
    object *o = nullptr;
    if (!s_types || !suffix || !type || !kind || hashtab_lookup(s_types, pair_key(suffix, type), &o) != 0)
        return PLIX_ERR_GENERIC;
    *kind = reinterpret_cast<t_filekind *>(o);
    return PLIX_ERR_NONE;
}

// With owns 0, a pair that has an owner is refused; with owns nonzero, the new kind takes the key
// over. The pair is not added to kind->pairs here, which filekind_add does itself.
t_plixerr filekind_suffixstore(symbol *suffix, symbol *type, t_filekind *kind, long owns)
{
    if (!suffix || !type || !kind)
        return PLIX_ERR_GENERIC;
    filekind_initclass();
    t_filekind *existing = nullptr;
    if (!owns && filekind_suffixlookup(suffix, type, &existing) == 0)
        return PLIX_ERR_GENERIC;
    return hashtab_storeflags(s_types, pair_key(suffix, type), &kind->ob, OBJ_FLAG_REF);
}

t_plixerr filekind_suffixtokindname(symbol *suffix, symbol *type, symbol **name)
{
    if (!name)
        return PLIX_ERR_GENERIC;
    t_filekind *kind = nullptr;
    if (filekind_suffixlookup(suffix, type, &kind) != 0) {
        *name = csym_emptyname;
        return PLIX_ERR_GENERIC;
    }
    *name = kind->name;
    return PLIX_ERR_NONE;
}

namespace {

// The type and suffix of filekind_gettypeandsuffix; foldertest 0 for a name known to be a plain file.
void type_and_suffix(const char *name, short path, long foldertest, symbol **type, symbol **suffix)
{
    // The symbol of the last type named on this thread, kept (a type's letters never change).
    thread_local t_fourcc last_type = 0;
    thread_local symbol *last_typesym = nullptr;
    t_fourcc t = 0;
    if (fileformat_filetype_foldertest(name, path, &t, nullptr, 0, 1, foldertest) && t) {
        if (!last_typesym || t != last_type) {
            char letters[5];
            fileformat_typetostring(t, letters);
            last_typesym = gensym(letters);
            last_type = t;
        }
        *type = last_typesym;
    } else {
        t = 0;
        *type = csym_emptyname;
    }
    char s[FILEFORMAT_MAX_SUFFIX];
    s[0] = 0;
    // A recognised type lets fileformat_typesuffix choose the suffix. Without a type, or when that
    // yields nothing, the suffix is taken from the name alone.
    if (t)
        fileformat_typesuffix(name, s, &t, 1);
    if (!s[0])
        fileformat_suffix(name, s);
    *suffix = gensym(lowered(s).c_str());
}

t_plixerr kind_of(const char *name, short path, long foldertest, t_filekind **kind)
{
    if (!kind)
        return PLIX_ERR_GENERIC;
    *kind = nullptr;
    if (!name)
        return PLIX_ERR_GENERIC;
    filekind_initclass();
    symbol *type = nullptr, *suffix = nullptr;
    t_filekind *found = nullptr;
    type_and_suffix(name, path, foldertest, &type, &suffix);
    if (filekind_suffixlookup(suffix, type, &found) != 0)
        return PLIX_ERR_GENERIC;
    // The folder's full name is built only for kinds that have children. A path of -1 skips the
    // step, and when no folder matches the parent kind itself is the answer.
    if (linklist_getsize(found->children) > 0 && path != -1)
        if (t_filekind *child = child_by_folder(found, path))
            found = child;
    *kind = found;
    return PLIX_ERR_NONE;
}

} // namespace

t_plixerr filekind_gettypeandsuffix(const char *name, short path, symbol **type, symbol **suffix)
{
    if (!name || !type || !suffix)
        return PLIX_ERR_GENERIC;
    type_and_suffix(name, path, 1, type, suffix);
    return PLIX_ERR_NONE;
}

t_plixerr filekind_getobj(const char *name, short path, t_filekind **kind)
{
    return kind_of(name, path, 1, kind);
}

// On failure *out is still set, to the folder or the file symbol, so a caller can use it despite
// the error. A null name counts as a file.
t_plixerr filekind_getname(const char *name, short path, symbol **out)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    t_filekind *kind = nullptr;
    if (filekind_getobj(name, path, &kind) == 0) {
        *out = kind->name;
        return PLIX_ERR_NONE;
    }
    *out = name && path_namesfolder(path, name, 0) ? csym_folder : csym_file;
    return PLIX_ERR_GENERIC;
}

t_plixerr filekind_getname_plainfile(const char *name, short path, symbol **out)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    t_filekind *kind = nullptr;
    if (kind_of(name, path, 0, &kind) == 0) {
        *out = kind->name;
        return PLIX_ERR_NONE;
    }
    *out = csym_file; // a plain file is no folder
    return PLIX_ERR_GENERIC;
}

// Works from the name and a fallback type with no folder given, so child kinds are not picked by
// folder and the pair's owner is the answer. On an error with a valid out, *out is the file
// symbol.
t_plixerr filekind_getname_fromfilename(const char *name, t_fourcc type, symbol **out)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    *out = csym_file;
    filekind_initclass();
    char s[FILEFORMAT_MAX_SUFFIX];
    s[0] = 0;
    if (name)
        fileformat_typesuffix(name, s, nullptr, 0);
    t_fourcc t = s[0] ? fileformat_suffixtotype(gensym(s)) : 0;
    symbol *suffix = gensym(s);
    // A type found from the name's suffix wins. Failing that, the passed type is paired with its
    // own first suffix, so the key does not mix that type with an unknown suffix from the name.
    if (!t && type) {
        fileformat_typetofirstsuffix(type, &suffix);
        if (isempty(suffix))
            return PLIX_ERR_GENERIC;
        t = type;
    }
    if (!t)
        return PLIX_ERR_GENERIC;
    symbol *typesym = nullptr;
    fileformat_filetypetosym(t, &typesym);
    t_filekind *kind = nullptr;
    if (filekind_suffixlookup(suffix, typesym, &kind) != 0)
        return PLIX_ERR_GENERIC;
    *out = kind->name;
    return PLIX_ERR_NONE;
}

t_plixerr filekind_getfiletypes(symbol *kindname, long *count, t_fourcc **types, char *alloc)
{
    if (!count || !types || !alloc)
        return PLIX_ERR_GENERIC;
    *count = 0;
    *types = nullptr;
    *alloc = 0;
    t_filekind *kind = find_kind(kindname);
    if (!kind)
        return PLIX_ERR_GENERIC;
    long n = long(linklist_getsize(kind->pairs));
    if (n == 0)
        return PLIX_ERR_NONE;
    t_fourcc *a = reinterpret_cast<t_fourcc *>(sysmem_newptr(t_ptr_size(n) * sizeof(t_fourcc)));
    if (!a)
        return PLIX_ERR_GENERIC;
    // One entry per listed pair, so a type registered with two suffixes appears twice. The 1 in
    // *alloc tells the caller that the array is theirs to free.
    for (long i = 0; i < n; i++) {
        t_filekind_pair *p = static_cast<t_filekind_pair *>(linklist_getindex(kind->pairs, i));
        a[i] = fileformat_symtofiletype(p->type, nullptr);
    }
    *count = n;
    *types = a;
    *alloc = 1;
    return PLIX_ERR_NONE;
}

t_plixerr filekind_getnames(long *count, symbol ***names)
{
    if (!count || !names)
        return PLIX_ERR_GENERIC;
    *count = 0;
    *names = nullptr;
    filekind_initclass();
    if (hashtab_getsize(s_kinds) == 0)
        return PLIX_ERR_NONE;
    t_plixerr err = hashtab_getkeys(s_kinds, count, names);
    // The hash table promises no useful order, so the names are sorted. The array passes to the
    // caller; filekind_dump frees its own key array with sysmem_freeptr.
    if (err == PLIX_ERR_NONE && *count > 0)
        symbolarray_sort(*count, *names);
    return err;
}

t_jsurface *filekind_drawsvgicon(const char *name, short path)
{
    if (!name || !*name || !path_exists(path, name))
        return nullptr;
    t_jsvg *svg = jsvg_create_from_file(name, path);
    if (!svg)
        return nullptr;
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    t_jsurface *s = nullptr;
    if (w >= 1 && h >= 1 && std::isfinite(w) && std::isfinite(h)) {
        // The longer side sets the scale, which never exceeds 1. With M for FILEKIND_ICON_MAXSIDE,
        // a drawing 2M wide and M/2 high gets scale 0.5 and a surface of M by M/4. A very thin
        // drawing could round to 0 pixels, hence the floor of 1.
        const double scale = std::min(1.0, FILEKIND_ICON_MAXSIDE / std::max(w, h));
        const long iw = std::max(1L, std::lround(w * scale)), ih = std::max(1L, std::lround(h * scale));
        assert(iw <= FILEKIND_ICON_MAXSIDE && ih <= FILEKIND_ICON_MAXSIDE);
        s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, iw, ih);
        // Drawn in its own coordinates (scaled down only past the largest side), so its pixels stand where
        // the file places them.
        if (t_jgraphics *g = s ? jgraphics_create(s) : nullptr) {
            if (scale < 1.0)
                jgraphics_scale(g, scale, scale);
            jsvg_render(svg, g);
            jgraphics_destroy(g);
        }
    }
    jsvg_destroy(svg);
    return s;
}

t_jsurface *filekind_nametoicon(symbol *kindname)
{
    filekind_initclass();
    t_filekind *kind = find_kind(kindname);
    short folder = icon_folder();
    if (kind) {
        if (!kind->icon && folder && !isempty(kind->iconfile))
            kind->icon = filekinds_loadicon(kind->iconfile->s_name, folder);
        if (!kind->icon)
            return nullptr;
        // The caller gets a reference of its own while the kind keeps the first one, so destroying
        // the result leaves the cached icon alive for later requests.
        return g_kinds_graphicsseams.surface_reference(kind->icon);
    }
    if (!folder)
        return nullptr;
    char file[MAX_FILENAME_CHARS];
    // A name without a registered kind may still have an icon file; a null name looks for
    // "bogus_icon.png". This surface is not cached, so each request loads it again.
    std::snprintf(file, sizeof file, "%s_icon.png", kindname ? kindname->s_name : "bogus");
    return filekinds_loadicon(file, folder);
}

t_plixerr filekind_iconfileforname(symbol *kindname, symbol *filename)
{
    t_filekind *kind = find_kind(kindname);
    if (!kind || !filename)
        return PLIX_ERR_GENERIC;
    // Symbols are unique per text, so comparing pointers shows whether the name changed. Dropping
    // the cached icon makes the next filekind_nametoicon load the new file; references already
    // handed out stay valid.
    if (kind->iconfile != filename && kind->icon) {
        g_kinds_graphicsseams.surface_destroy(kind->icon);
        kind->icon = nullptr;
    }
    kind->iconfile = filename;
    return PLIX_ERR_NONE;
}

void filekind_dump(void)
{
    post("current kind mappings:");
    if (!s_types)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(s_types, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; i++) {
        object *o = nullptr;
        if (hashtab_lookup(s_types, keys[i], &o) == 0 && o)
            post(" %s -> %s", keys[i]->s_name, reinterpret_cast<t_filekind *>(o)->name->s_name);
    }
    sysmem_freeptr(keys);
}

void filekind_free(t_filekind *x)
{
    if (!x)
        return;
    if (x->icon)
        g_kinds_graphicsseams.surface_destroy(x->icon);
    x->icon = nullptr;
    // Only the list goes, not the kinds in it: s_kinds owns them and, while it is being freed, may
    // already have released some. The pairs belong to this kind alone and are freed with their
    // list.
    if (x->children)
        linklist_chuck(x->children);
    if (x->pairs)
        object_free(x->pairs);
    x->children = nullptr;
    x->pairs = nullptr;
}

void filekind_shutdown(void)
{
    // The type map first: it only refers to the kinds the name map frees.
    if (s_types)
        hashtab_chuck(s_types);
    if (s_kinds)
        object_free(s_kinds);
    // Null marks the maps as missing, so later look-ups fail cleanly and filekind_initclass can
    // build new ones. s_filekinds_class is kept and used again.
    s_types = nullptr;
    s_kinds = nullptr;
    s_iconfolder = 0;
}


} // extern "C"
