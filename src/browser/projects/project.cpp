/*
** The project document (see project.h): the class and its attributes and messages, the category table,
** making a project (refusing folders no project may live in), loading it by its file into the open-project
** list, cloning, the "notify" handler and freeing. The file format is project_file.cpp's.
** Invariants: the open-project list holds each loaded project once, and is published under
** "##currently_open_projects##" exactly while it is not empty; a project is in it only between its load
** and its free; loading by file makes no project unless the file reads as a project dictionary (a refused
** file is named, and never written); nothing here runs off the main thread.
*/
#include "browser/projects/project.h"

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project_file.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/strutils.h"
#include "platform/platform_files.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Set near the end of project_init, once methods and attributes are in place. A non-null value
// makes a second project_init return at once, and project_make allocates from it, so no project
// can be made before the class is registered.
plixclass *s_project_class = nullptr;
// Filled in row order by categories_build. Lookups hand out pointers straight into this array, so
// an entry must keep its place for as long as anyone may hold one.
t_project_category s_categories[PROJECT_CATEGORY_COUNT];
// Counts the entries filled so far, and every lookup stops here. Before categories_build and after
// project_shutdown it is 0, so no name or kind finds a category.
long s_category_count = 0;
t_linklist *s_open = nullptr; // the open-project list; null while empty

// Equal text gives the same symbol, which is why names and messages in this file are compared by
// pointer and not by their characters.
symbol *sym(const char *s)
{
    return gensym(s);
}

symbol *open_projects_symbol()
{
    return sym("##currently_open_projects##");
}

/* ---- names ---- */

/* NFC, then case folded: how two names are compared ignoring case. */
std::string folded(const char *text)
{
    // Null text counts as empty. If ICU can give no normalizer, the text is still case folded, so
    // plain ASCII names go on matching. Example: "E" followed by a combining acute accent is
    // composed to "É" and then folded to "é", the same result as for a name typed as "é".
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(err);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text ? text : "");
    if (U_SUCCESS(err) && nfc)
        u = nfc->normalize(u, err);
    u.foldCase();
    std::string out;
    u.toUTF8String(out);
    return out;
}

/* The name in composed form (a new symbol only when it holds non-ASCII bytes). */
symbol *conformed(symbol *name)
{
    if (!name || !*name->s_name)
        return name;
    char *result = nullptr;
    long size = 0;
    // On failure, or when no buffer comes back, the name is used as it stood. Otherwise the buffer
    // belongs to this function and is released as soon as gensym has been given the text.
    if (!plixstring_conform(name->s_name, (long)std::strlen(name->s_name), &result, &size) || !result)
        return name;
    symbol *s = gensym(result);
    sysmem_freeptr(result);
    return s;
}

// Gives an empty string when the folder has no path. Trailing slashes are cut, so that
// project_checkfolder can compare two folders by plain string equality.
std::string native_of(short folder)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(folder, "", full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return {};
    std::string s = native;
    // "/Users/a/" becomes "/Users/a", but the length test leaves "/" whole, because
    // project_checkfolder recognises the root by exactly that string.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

/* ---- the open-project list ---- */

void open_add(t_project *x)
{
    // The first project creates the list and publishes it in the same step; project_unload undoes
    // both when the last one leaves. Adding to the list anywhere else would risk breaking that
    // pairing.
    if (!s_open) {
        s_open = linklist_new();
        open_projects_symbol()->s_thing = (object *)s_open;
    }
    linklist_append(s_open, x);
}

/* ---- attributes ---- */

t_plixerr set_autoorganize(t_project *x, void *, long ac, atom *av)
{
    // A message without a value changes nothing and does not mark the project dirty; the setters
    // below that test ac and av work the same way.
    if (ac && av) {
        // Any non-zero value is stored as 1. Both fields take the new value before
        // project_organize_setup runs, so the setup sees the new state.
        x->p_autoorganize = atom_getlong(av) ? 1 : 0;
        x->p_savedautoorganize = x->p_autoorganize;
        project_organize_setup(x, 0);
        project_setdirty(x);
    }
    return 0;
}

// One setter serves three attributes. It asks the attribute object for its name and picks the
// field by it, so a row in add_attributes that uses this setter also needs a branch here, or its
// value is not stored.
t_plixerr set_flag(t_project *x, void *attr, long ac, atom *av)
{
    if (!ac || !av)
        return 0;
    symbol *name = (symbol *)object_method(attr, csym_getname);
    const char v = atom_getlong(av) ? 1 : 0;
    if (name == sym("hideprojectwindow"))
        x->p_hideprojectwindow = v;
    else if (name == sym("autolocalize"))
        x->p_autolocalize = v;
    else if (name == sym("readonly"))
        x->p_readonly = v;
    project_setdirty(x);
    return 0;
}

/* Drops every implicit item (a dependency of others, not in the project in its own right). */
long drop_implicit(t_project *, t_project_dataspec *d, t_project_category *, void *)
{
    return d->d_explicit ? 0 : 1;
}

t_plixerr set_showdependencies(t_project *x, void *, long ac, atom *av)
{
    if (!ac || !av)
        return 0;
    const char v = atom_getlong(av) ? 1 : 0;
    // Turning on what is already on stops here, without a dirty mark. Turning off goes on even
    // when it is already off: 0 over 0 still drops the implicit items and asks for a refresh.
    if (v && x->p_showdependencies)
        return 0;
    x->p_showdependencies = v;
    project_iterate_specs(x, drop_implicit, nullptr);
    project_update(x);
    project_setdirty(x);
    return 0;
}

t_plixerr set_browsertext(t_project *x, void *, long ac, atom *av)
{
    // With no value, or a value that yields no symbol, the empty name is stored, so the field is
    // not left null by this setter.
    symbol *s = (ac && av) ? atom_getsym(av) : nullptr;
    x->p_browsertext = s ? s : csym_emptyname;
    project_setdirty(x);
    return 0;
}

// The attribute has no field behind it (offset 0 in the table), so the path is worked out anew at
// each read. It is the empty name while the project has no file on disk.
t_plixerr get_filepath(t_project *x, void *, long *ac, atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) == 0)
        atom_setsym(*av, project_getfilepath(x));
    return 0;
}

// The field holds a four-character code, but the attribute is shown as a menu position from 0 to
// 3, so reading and writing both pass through the two conversions at the end of the file.
t_plixerr get_tqxdtype(t_project *x, void *, long *ac, atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) == 0)
        atom_setlong(*av, project_tqxdtype_toindex(x->p_tqxdtype));
    return 0;
}

t_plixerr set_tqxdtype(t_project *x, void *, long ac, atom *av)
{
    if (ac && av) {
        // Example: 2 stores the MIDI code. A position outside 1 to 3, such as 7, stores 0 and so
        // reads back as 0, "None".
        x->p_tqxdtype = project_tqxdtype_fromindex((long)atom_getlong(av));
        project_setdirty(x);
    }
    return 0;
}

t_plixerr set_devpathtype(t_project *x, void *, long ac, atom *av)
{
    if (ac && av) {
        // The type goes in first and the present path is then applied again, so that it is taken
        // under the new type. Those who watch "devpath" are told as well, although only the type
        // was set.
        project_set_devpathtype(x, (long)atom_getlong(av));
        project_set_devpath(x, x->p_devpath, 1);
        object_notify(x, sym("devpath"), nullptr);
        project_setdirty(x);
    }
    return 0;
}

t_plixerr set_devpath(t_project *x, void *, long ac, atom *av)
{
    if (ac && av) {
        project_set_devpath(x, atom_getsym(av), 1);
        project_setdirty(x);
    }
    return 0;
}

// The view box is null while the project has no window, so a refresh asked for before opening or
// after closing does nothing.
void refresh_view(t_project *x)
{
    if (x->p_viewbox)
        object_method(x->p_viewbox, sym("refresh"));
}

t_plixerr set_sortmode(t_project *x, void *, long ac, atom *av)
{
    if (ac && av) {
        // The number is a position in the "sortmode" enumvals of add_attributes: 0 manual, 1
        // ascending, 2 descending.
        x->p_sortmode = (long)atom_getlong(av);
        refresh_view(x);
        project_setdirty(x);
    }
    return 0;
}

t_plixerr set_viewmode(t_project *x, void *, long ac, atom *av)
{
    if (ac && av) {
        x->p_viewmode = atom_getlong(av) ? 1 : 0;
        refresh_view(x);
        project_setdirty(x);
    }
    return 0;
}

// Serves "name" and "filepath", which can be read as attributes but not set. The name also decides
// which file the project lives in, so it must not change through a plain attribute write.
t_plixerr refuse_set(t_project *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

// One row of the table in add_attributes. An offset of 0 means that no field backs the attribute
// and its getter and setter do the work, so a field placed at the very start of t_project could
// not be listed this way. A null label or style is left out.
struct AttrRow {
    const char *name;
    symbol *type;
    long offset;
    method get;
    method set;
    const char *label;
    const char *style;
    const char *extra; // further attribute-attributes, "name value;" each
};

void add_attributes(plixclass *c)
{
    const AttrRow rows[] = {
        {"autoorganize", csym_char, offsetof(t_project, p_autoorganize), nullptr, PLIX_METHOD(set_autoorganize),
         "Keep Project Folder Organized", "onoff", nullptr},
        {"hideprojectwindow", csym_char, offsetof(t_project, p_hideprojectwindow), nullptr, PLIX_METHOD(set_flag),
         "Hide Project Window After Opening", "onoff", nullptr},
        {"showdependencies", csym_char, offsetof(t_project, p_showdependencies), nullptr,
         PLIX_METHOD(set_showdependencies), "Show Patcher Dependencies", "onoff", nullptr},
        {"autolocalize", csym_char, offsetof(t_project, p_autolocalize), nullptr, PLIX_METHOD(set_flag),
         "Always Localize Project Items", "onoff", nullptr},
        {"browsertext", csym_symbol, offsetof(t_project, p_browsertext), nullptr, PLIX_METHOD(set_browsertext),
         "Annotation", "text_onesymbol", "save"},
        {"name", csym_symbol, offsetof(t_project, p_name), nullptr, PLIX_METHOD(refuse_set), nullptr, nullptr,
         "invisible"},
        {"filepath", csym_symbol, 0, PLIX_METHOD(get_filepath), PLIX_METHOD(refuse_set), nullptr, nullptr,
         "invisible"},
        {"tqxdtype", csym_long, 0, PLIX_METHOD(get_tqxdtype), PLIX_METHOD(set_tqxdtype),
         "Plix for Tarvix Device Type", "enumindex", "save"},
        {"pluginvol", csym_filepath, offsetof(t_project, p_pluginvol), nullptr, nullptr, nullptr, nullptr,
         "invisible"},
        {"readonly", csym_char, offsetof(t_project, p_readonly), nullptr, PLIX_METHOD(set_flag),
         "Plix for Tarvix Device is read only", "onoff", "save"},
        {"devpathtype", csym_long, offsetof(t_project, p_devpathtype), nullptr, PLIX_METHOD(set_devpathtype),
         "Development Path Type", "enumindex", "save"},
        {"devpath", csym_symbol, offsetof(t_project, p_devpath), nullptr, PLIX_METHOD(set_devpath),
         "Development Path", "filefolder", "save"},
        {"sortmode", csym_long, offsetof(t_project, p_sortmode), nullptr, PLIX_METHOD(set_sortmode),
         "Project Items Sort Order", "enumindex", "save"},
        {"viewmode", csym_char, offsetof(t_project, p_viewmode), nullptr, PLIX_METHOD(set_viewmode), nullptr,
         nullptr, "save invisible"},
    };
    for (const AttrRow &r : rows) {
        // Rows with an offset are tied to that field and may leave get null. Rows without one,
        // "filepath" and "tqxdtype", must bring a getter of their own.
        object *a = r.offset ? attr_offset_new(r.name, r.type, 0, r.get, r.set, r.offset)
                             : attribute_new(r.name, r.type, 0, r.get, r.set);
        // An attribute that cannot be made or added is passed over with all its extras, and the
        // remaining rows are still added.
        if (!a || class_addattr(c, a) != 0)
            continue;
        class_attr_addattr_parse(c, r.name, "category", csym_symbol, 0, "Project");
        // Labels hold spaces, so each goes in as one ready-made symbol. In the parsed form a value
        // with spaces needs quotes, as "relative to device" has below.
        if (r.label)
            class_attr_addattr_format(c, r.name, "label", csym_symbol, 0, "s", sym(r.label));
        if (r.style)
            class_attr_addattr_parse(c, r.name, "style", csym_symbol, 0, r.style);
        // The words are found by plain text search, so their order and separator do not matter:
        // "save invisible" sets both.
        const std::string extra = r.extra ? r.extra : "";
        if (extra.find("save") != std::string::npos)
            class_attr_addattr_parse(c, r.name, "save", csym_long, 0, "1");
        if (extra.find("invisible") != std::string::npos)
            class_attr_addattr_parse(c, r.name, "invisible", csym_long, 0, "1");
    }
    // The order of these words must match project_tqxdtype_toindex and project_tqxdtype_fromindex:
    // None 0, Audio 1, MIDI 2, Instrument 3. A word put in the middle would shift the meaning of
    // the ones after it.
    class_attr_addattr_parse(c, "tqxdtype", "enumvals", csym_atom, 0, "None Audio MIDI Instrument");
    class_attr_addattr_parse(c, "devpathtype", "enumvals", csym_atom, 0,
                             "disabled \"relative to device\" absolute");
    class_attr_addattr_parse(c, "devpathtype", "order", csym_long, 0, "-1");
    class_attr_addattr_parse(c, "devpath", "order", csym_long, 0, "-2");
    class_attr_addattr_parse(c, "sortmode", "enumvals", csym_atom, 0, "Manual Ascending Descending");
    class_attr_addattr_parse(c, "sortmode", "basic", csym_long, 0, "1");
}

/* ---- messages ---- */

void m_update(t_project *x)
{
    project_update(x);
}

short m_getprojectpath(t_project *x)
{
    return project_getprojectfolder(x);
}

object *m_getplugdevice(t_project *x)
{
    // The device is looked up on the owner, not on the project itself. A project without an owner
    // has none and gives null.
    object *device = nullptr;
    if (x->p_owner)
        object_obex_lookup(x->p_owner, sym("##plugdevice##"), &device);
    return device;
}

// Stands in for "vis" and "parentpatcher_changed", so that both messages are answered although the
// project has nothing to do for them.
void m_nothing(t_project *)
{
}

long m_buildtohandle(t_project *)
{
    return 0;
}

// Only asks the window to close. The window fields are cleared later, in m_notify, when the window
// reports that it is being freed.
void m_unvis(t_project *x)
{
    if (x->p_window)
        object_method(x->p_window, sym("wclose"));
}

void m_getfoldername(t_project *x, char *out)
{
    project_getfoldername(x, out);
}

long m_getsearchpath(t_project *x, long *count, short **paths)
{
    return project_getsearchpath(x, count, paths);
}

// Takes the code itself, not a menu position, and unlike the attribute setter leaves the project
// unmarked. The code arrives in a pointer-sized argument, hence the step through an integer of
// pointer size before it is narrowed.
void m_settqxdtype(t_project *x, void *code)
{
    x->p_tqxdtype = (t_fourcc)(t_ptr_int)code;
}

t_fourcc m_gettqxdtype(t_project *x)
{
    return x->p_tqxdtype;
}

t_dictionary *m_serialize(t_project *x)
{
    return project_serialize(x);
}

void m_deserialize(t_project *x, t_dictionary *d)
{
    project_deserialize(x, d);
}

t_project *m_clone(t_project *x, symbol *newname, short destfolder)
{
    return project_clone(x, newname, destfolder);
}

void m_getdefaultpath(t_project *x, short *out)
{
    if (out)
        *out = project_get_defaultpath(x);
}

/* The project frees itself later, on the low-priority queue (the caller may still be using it). */
void selffree_deferred(t_project *x, symbol *, short, atom *)
{
    object_free(x);
}

void selffree(t_project *x)
{
    defer_low(x, PLIX_METHOD(selffree_deferred), nullptr, 0, nullptr);
}

// Acts on three messages: the search path window closing, an attached object being freed, and new
// text in the search box. It also decides the project's lifetime: once there is neither a window
// nor an open patcher, whichever went last, the project frees itself.
void *m_notify(t_project *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == sym("wclose") && sender && sender == x->p_searchpathwindow) {
        // The path cache is rebuilt once, on closing, and only if something was changed meanwhile.
        // Clearing the flag keeps the next close without changes from rebuilding again.
        if (x->p_searchpathchanged) {
            project_pathcache_rebuild(x);
            x->p_searchpathchanged = 0;
        }
        return nullptr;
    }
    if (msg == csym_free && sender) {
        // The sender is going away, so the link to it is cut first, whether it was the window or a
        // patcher.
        object_detach_byptr(x, sender);
        if (sender == x->p_window) {
            long ac = 0;
            atom *av = nullptr;
            // The view rectangle has to be read before p_viewbox is cleared below. Fewer than four
            // numbers leave the old p_viewrect standing.
            if (x->p_viewbox && object_attr_getvalueof(x->p_viewbox, sym("rect"), &ac, &av) == 0 && ac >= 4)
                for (int i = 0; i < 4; i++)
                    x->p_viewrect[i] = atom_getfloat(av + i);
            // Outside the test above on purpose of ownership: the atoms were allocated for this
            // call and must be released even when too few came back.
            if (av)
                sysmem_freeptr(av);
            // The fields for the window's parts are cleared along with it. From here on
            // refresh_view and the "searchtext" branch find null instead of a pointer into a
            // window that is gone.
            x->p_window = nullptr;
            x->p_viewbox = nullptr;
            x->p_detailspanel = nullptr;
            x->p_detailsline = nullptr;
            x->p_searchbox = nullptr;
            // Open patchers keep the project alive without its window. The last of them to be
            // freed then brings about selffree, in the test further down.
            if (x->p_openpatchers <= 0)
                selffree(x);
            return nullptr;
        }
        // A result of 0 ends the matter here. Otherwise the count of open patchers is looked at
        // again, since this may have been the last one.
        if (!project_items_patcherfreed(x, (object *)sender))
            return nullptr;
        if (!x->p_window && x->p_openpatchers <= 0)
            selffree(x);
        return nullptr;
    }
    // For this message data carries the new text as a symbol, which is passed on to the view as
    // its filter.
    if (msg == sym("searchtext") && sender && sender == x->p_searchbox) {
        if (x->p_viewbox)
            object_attr_setsym(x->p_viewbox, sym("filtertext"), (symbol *)data);
        return nullptr;
    }
    return nullptr;
}

// Run by the queue element p_refresh, which project_update sets. The redraw therefore happens
// after the change that asked for it, not in the middle of it.
void refresh_task(t_project *x)
{
    refresh_view(x);
}

// Run by the queue element p_savetask, which project_setdirty sets, so a setter returns before the
// file is written.
void save_task(t_project *x)
{
    project_writefile(x);
}

/* ---- the category table ---- */

void categories_build()
{
    // Slots a row does not fill are null and are skipped by the loop below. A row holds at most
    // eight kinds.
    struct Row {
        const char *name;
        const char *kinds[8];
    };
    static const Row rows[PROJECT_CATEGORY_COUNT] = {
        {"patchers", {"patcher", "helpfile", "clipping", "snippetfile", "plixfortarvix"}},
        {"media", {"audiofile", "moviefile", "imagefile", "vectorimagefile", "material", "model"}},
        {"code", {"javascript", "shader", "pass", "java", "lua", "kolvogmr", "kolvodsp"}},
        {"data", {"textfile", "xmlfile", "json", "plixsnapshot", "plixdatafile", "glimrdatafile"}},
        {"externals", {"object"}},
        {"other", {}},
    };
    // Two passes are needed. Registering a kind looks up both its own category and "other" by
    // name, and "other" is the last row; in a single pass it would not be found yet and would not
    // learn which kinds to refuse.
    s_category_count = 0;
    for (const Row &r : rows) {
        t_project_category &c = s_categories[s_category_count];
        c.c_name = sym(r.name);
        c.c_accepted = nullptr;
        c.c_refused = nullptr;
        s_category_count++;
    }
    // Example: "audiofile" in the row "media" enters the accepted table of "media" and the refused
    // table of "other".
    for (const Row &r : rows)
        for (const char *kind : r.kinds)
            if (kind)
                project_registertypeinclusion(sym(r.name), sym(kind));
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ---- the class ---- */

void project_init(void)
{
    if (s_project_class)
        return;
    plixclass *c = class_new("project", PLIX_METHOD(project_new), PLIX_METHOD(project_free), sizeof(t_project),
                             nullptr, A_CANT, 0);
    class_obexoffset_set(c, offsetof(t_project, p_obex));
    struct Msg {
        const char *name;
        method fn;
    };
    const Msg msgs[] = {
        {"update", PLIX_METHOD(m_update)},
        {"getprojectpath", PLIX_METHOD(m_getprojectpath)},
        {"getplugdevice", PLIX_METHOD(m_getplugdevice)},
        {"notify", PLIX_METHOD(m_notify)},
        {"vis", PLIX_METHOD(m_nothing)},
        {"unvis", PLIX_METHOD(m_unvis)},
        {"buildtohandle", PLIX_METHOD(m_buildtohandle)},
        {"getfoldername", PLIX_METHOD(m_getfoldername)},
        {"getsearchpath", PLIX_METHOD(m_getsearchpath)},
        {"serialize", PLIX_METHOD(m_serialize)},
        {"deserialize", PLIX_METHOD(m_deserialize)},
        {"parentpatcher_changed", PLIX_METHOD(m_nothing)},
        {"settqxdtype", PLIX_METHOD(m_settqxdtype)},
        {"gettqxdtype", PLIX_METHOD(m_gettqxdtype)},
        {"getdefaultpath", PLIX_METHOD(m_getdefaultpath)},
        {"clone", PLIX_METHOD(m_clone)},
    };
    // While this is in force, each method added to the class is marked "undocumented". It is
    // lifted after the loop, before project_items_addmethods, so the methods added there do not
    // get the mark.
    object *sticky = attribute_new_parse("undocumented", csym_long, 0, "1");
    // A non-zero result means that the class did not take the attribute over, so it is still ours
    // to free.
    if (sticky && class_sticky(c, csym_sticky_method, sym("undocumented"), sticky))
        freeobject(sticky);
    for (const Msg &m : msgs)
        class_addmethod(c, m.fn, m.name, A_CANT, 0);
    class_sticky_clear(c, csym_sticky_method, sym("undocumented"));
    add_attributes(c);
    project_items_addmethods(c);
    class_register(csym_nobox, c);
    s_project_class = c;
    // The kinds are registered through the same public function that others may call later to add
    // their own.
    categories_build();
    fileformat_add(sym(PROJECT_SUFFIX), sym("mPrj"), 0, sym("Project"), nullptr);
}

void project_shutdown(void)
{
    // Changes of projects still open that no turn has written yet are written before the process ends.
    for (long i = 0; s_open && i < (long)linklist_getsize(s_open); i++)
        project_writefile((t_project *)linklist_getindex(s_open, i));
    // Each entry is reset after its tables are freed, and the count then drops to 0, so a later
    // lookup finds nothing rather than a freed table.
    for (long i = 0; i < s_category_count; i++) {
        if (s_categories[i].c_accepted)
            object_free(s_categories[i].c_accepted);
        if (s_categories[i].c_refused)
            object_free(s_categories[i].c_refused);
        s_categories[i] = t_project_category{};
    }
    s_category_count = 0;
    project_clean_defaultpath(project_getdefaultpotentialvol(0));
    project_clean_defaultpath(project_getdefaultpotentialvol(1));
    project_defaultpaths_reset();
}

// Makes a category take a kind and "other" refuse it. An unknown category or a null kind gives -1
// and changes nothing. Registering the same kind again merely stores the same mark.
long project_registertypeinclusion(symbol *category, symbol *kind)
{
    t_project_category *c = project_resolve_catname(category);
    t_project_category *other = project_resolve_catname(sym("other"));
    if (!c || !kind)
        return -1;
    // Creating this table also changes how the category judges: without one it takes whatever it
    // does not refuse, with one it takes only what is listed. The first kind registered for a
    // category makes that switch.
    if (!c->c_accepted)
        c->c_accepted = hashtab_new(0);
    hashtab_storelong(c->c_accepted, kind, 1);
    if (other && other != c) {
        if (!other->c_refused)
            other->c_refused = hashtab_new(0);
        hashtab_storelong(other->c_refused, kind, 1);
    }
    return 0;
}

t_project_category *project_resolve_catname(symbol *name)
{
    if (!name)
        return nullptr;
    // The lookup ignores case by lowering a copy: "Media" finds "media". Names in the table must
    // therefore be lower case, or they could not be found.
    std::string lower = name->s_name;
    for (char &ch : lower)
        ch = char_tolower(ch);
    symbol *s = sym(lower.c_str());
    for (long i = 0; i < s_category_count; i++)
        if (s_categories[i].c_name == s)
            return &s_categories[i];
    return nullptr;
}

// Gives null outside 0 to count minus 1, so a caller may count up until null comes back.
t_project_category *project_category_getindex(long index)
{
    return (index >= 0 && index < s_category_count) ? &s_categories[index] : nullptr;
}

long project_category_accepts(t_project_category *c, symbol *kind)
{
    if (!c || !kind)
        return 0;
    t_atom_long v = 0;
    // hashtab_lookuplong gives 0 when the kind is found, so non-zero here means "not listed" and
    // the refused test below is the other way round. Example: "audiofile" passes in "media" and is
    // refused by "other"; a kind nobody registered fails in the categories that have a list and
    // passes in "other".
    if (c->c_accepted && hashtab_lookuplong(c->c_accepted, kind, &v) != 0)
        return 0;
    if (c->c_refused && hashtab_lookuplong(c->c_refused, kind, &v) == 0)
        return 0;
    return 1;
}

t_project_category *project_category_forkind(symbol *kind)
{
    // The first category in table order wins, so a kind registered in two of them goes to the
    // earlier one. A kind none of them lists ends up in "other"; a null kind gives null.
    for (long i = 0; i < s_category_count; i++)
        if (project_category_accepts(&s_categories[i], kind))
            return &s_categories[i];
    return nullptr;
}

/* ---- names and folders ---- */

long project_checkname(const char *name, const char **why)
{
    // The first reason that applies is reported. The length is that of the whole file name, suffix
    // included, and must stay below the limit so that the closing zero fits too. The reason is
    // null when the name is accepted.
    const char *reason = nullptr;
    if (!name || !*name)
        reason = "it is empty";
    else if (std::strlen(name) + std::strlen(PROJECT_SUFFIX) >= PROJECT_NAME_MAX)
        reason = "it is too long";
    else if (std::strchr(name, '/'))
        reason = "it holds \"/\"";
    else if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
        reason = "it names a folder";
    if (why)
        *why = reason;
    return reason ? -1 : 0;
}

// Gives 0 for a usable folder, -1 for the root, the home folder or the desktop, and -2 when the
// folder has no path. Only those folders themselves are refused: one inside the desktop passes. A
// caller that passes fullname must give room for MAX_PATH_CHARS; it is emptied first, so it is
// readable even after -2.
long project_checkfolder(short folder, char *fullname)
{
    char full[MAX_PATH_CHARS];
    if (fullname)
        *fullname = 0;
    if (path_topathname(folder, "", full) != 0)
        return -2;
    if (fullname)
        std::strcpy(fullname, full);
    const std::string native = native_of(folder);
    if (native.empty() || native == "/")
        return -1;
    const std::string home = native_of(path_userfolder());
    if (!home.empty() && native == home)
        return -1;
    // Brought to the same form as native_of gives, without trailing slashes, or the comparison
    // would miss. A home or desktop that cannot be found is simply not compared.
    std::string desktop = platform_files_userdir("DESKTOP", "Desktop");
    while (desktop.size() > 1 && desktop.back() == '/')
        desktop.pop_back();
    if (!desktop.empty() && native == desktop)
        return -1;
    return 0;
}

/* ---- making and freeing ---- */

namespace {

/* Applies a project file's dictionary (which the caller still owns) to a folder project: the contents are
   made again from it, what it holds counts as saved, and the open actions follow on the low queue. */
void apply_file(t_project *x, t_dictionary *d)
{
    project_setup_itemdict(x);
    // Reading the dictionary can go through setters that mark the project dirty. While held, such
    // marks are only noted, and the release with 0 drops them, so opening a project does not cause
    // a save of it.
    project_dirty_hold(x);
    project_deserialize(x, d);
    project_dirty_release(x, 0);
    x->p_dirtystamp = 0; // what was read is what the file holds, with its modification date
    project_update(x);
    defer_low(x, PLIX_METHOD(project_openactions_deferred), nullptr, 0, nullptr);
}

/* Reads the file a project is opened from. 0 with *d the file's dictionary (the caller frees it); else -1,
   having said which file was refused and why, and the file is left exactly as it was. */
long read_projectfile(const char *file, short folder, t_dictionary **d)
{
    *d = nullptr;
    // Only for the message: if no full path can be had, the bare file name is shown.
    char full[MAX_PATH_CHARS];
    if (path_toabsolutesystempath(folder, file, full) != 0)
        snprintf(full, sizeof full, "%s", file);
    const char *why = nullptr;
    if (path_namesfolder(folder, file, 0))
        why = "it is a folder, not a project file";
    else if (!path_exists(folder, file))
        why = "there is no such file";
    else if (dictionary_read(file, folder, d) != 0 || !*d)
        why = "it does not read as a project dictionary";
    if (!why)
        return 0;
    // A failed read may still have left a dictionary behind; it is freed here because the caller
    // gets none on -1.
    if (*d)
        object_free(*d);
    *d = nullptr;
    error("project: cannot open '%s': %s; the file is left as it is", full, why);
    return -1;
}

/* project_new, given the file's dictionary when the caller has read it already (then never read again). */
t_project *project_make(symbol *name, short folder, long flags, t_dictionary *read);

} // namespace

t_project *project_new(symbol *name, short folder, long flags)
{
    // With no dictionary given, project_make looks for the project's file itself through
    // project_initload, and a missing file is no error there.
    return project_make(name, folder, flags, nullptr);
}

namespace {

t_project *project_make(symbol *name, short folder, long flags, t_dictionary *read)
{
    // Folder 0 and embedded projects have no location of their own to judge, so only real folders
    // are checked.
    if (folder && folder != PROJECT_EMBEDDED) {
        char full[MAX_PATH_CHARS];
        const long verdict = project_checkfolder(folder, full);
        if (verdict == -2)
            return nullptr;
        if (verdict != 0) {
            // The location is checked before the name, so the name may still be null here.
            const char *n = name ? name->s_name : "";
            error("The project '%s' appears to have been moved to an inappropriate location (%s).", n, full);
            error("Please put the %s.plixproj file back in its original enclosing folder and try again.", n);
            return nullptr;
        }
    }
    if (!name || !*name->s_name) {
        warn("a project without a name is like a day without sunshine. fatal.");
        return nullptr;
    }
    const char *why = nullptr;
    if (project_checkname(name->s_name, &why) != 0) {
        error("project: refused the name '%.64s': %s", name->s_name, why);
        return nullptr;
    }
    auto *x = (t_project *)object_alloc(s_project_class);
    if (!x)
        return nullptr;
    // Must be matched by the eventcontext_end at the bottom. Every refusal comes before this line,
    // and no return may be put between the two.
    eventcontext_begin(0, 0, 0, (object *)x);
    x->p_folder = folder;
    // The contents dictionary has to exist before project_setup_itemdict, which does nothing
    // without it.
    x->p_contents = dictionary_new();
    project_setup_itemdict(x);
    x->p_name = conformed(name);
    x->p_autoorganize = 1;
    x->p_savedautoorganize = 1;
    x->p_showdependencies = 1;
    x->p_noopenonload = (flags & PROJECT_FLAG_NOOPENONLOAD) ? 1 : 0;
    x->p_nodatabase = (flags & PROJECT_FLAG_NODATABASE) ? 1 : 0;
    x->p_viewrect[2] = 300;
    x->p_viewrect[3] = 500;
    x->p_tqxdtype = PROJECT_TQXD_AUDIO;
    x->p_browsertext = csym_emptyname;
    x->p_devpath = sym(".");
    // Until p_savetask is made, project_setdirty returns at once; the queue elements must exist
    // before any file is applied.
    x->p_refresh = qelem_new(x, PLIX_METHOD(refresh_task));
    x->p_savetask = qelem_new(x, PLIX_METHOD(save_task));
    systime_datetime(&x->p_creationdate);
    x->p_modificationdate = x->p_creationdate;
    // The pointer is replaced by what registration returns, so everything after this line must use
    // the new value.
    x = (t_project *)object_register(csym_nobox, symbol_unique(), x);
    x->p_searchpath = linklist_new();
    if (folder != PROJECT_EMBEDDED) {
        project_searchpath_addself(x);
        // A dictionary already read by project_load is applied directly. Without one the project's
        // own file is tried. If neither yields contents, as for a new project, the path cache
        // still has to be built, and that happens here.
        if (read && project_has_path(x))
            apply_file(x, read);
        else if (read || project_initload(x) != 0)
            project_pathcache_rebuild(x);
    } else {
        project_pathcache_rebuild(x);
    }
    eventcontext_end();
    return x;
}

} // namespace

void project_free(t_project *x)
{
    if (!x)
        return;
    // From now on project_setdirty ignores marks, so nothing done while taking the project apart
    // can queue another save. The write that follows has to come while the contents and items
    // still exist.
    x->p_freeing = 1;
    // Changes not written yet are written now: a folder project loses nothing when it closes.
    project_writefile(x);
    project_filewatchers_free(x);
    // Leaves the open list before its parts are freed, so nobody walking the list meets a
    // half-freed project.
    project_unload(x);
    if (x->p_searchbox)
        object_detach_byptr(x, x->p_searchbox);
    if (x->p_window) {
        // Detached before it is freed: otherwise the window's "free" message would come back to
        // m_notify, which could queue a second freeing of this project. The fields are cleared
        // first and the window is freed through a local copy for the same reason.
        object_detach_byptr(x, x->p_window);
        object *w = x->p_window;
        x->p_window = x->p_viewbox = x->p_detailspanel = x->p_detailsline = x->p_searchbox = nullptr;
        object_free(w);
    }
    if (x->p_searchpathwindow) {
        object_detach_byptr(x, x->p_searchpathwindow);
        object_free(x->p_searchpathwindow);
        x->p_searchpathwindow = nullptr;
    }
    project_items_freeall(x);
    if (x->p_contents)
        object_free(x->p_contents);
    x->p_contents = nullptr;
    project_pathcache_free(x);
    project_searchpath_clear(x);
    if (x->p_searchpath)
        object_free(x->p_searchpath);
    x->p_searchpath = nullptr;
    if (x->p_refresh)
        qelem_free(x->p_refresh);
    if (x->p_savetask)
        qelem_free(x->p_savetask);
    // Cleared so that project_update and project_setdirty, which test these fields, do nothing if
    // called after this.
    x->p_refresh = x->p_savetask = nullptr;
    object_unregister(x);
}

// Empties the contents and puts in one empty dictionary per category, under the category's name.
// Each new dictionary is handed to the contents and not freed here.
void project_setup_itemdict(t_project *x)
{
    if (!x || !x->p_contents)
        return;
    dictionary_clear(x->p_contents);
    for (long i = 0; i < s_category_count; i++)
        dictionary_appenddictionary(x->p_contents, s_categories[i].c_name, (object *)dictionary_new());
}

t_project *project_load(const char *filename, short folder)
{
    if (!filename || !*filename)
        return nullptr;
    if (s_open) {
        // Matches on the folder and the exact file name. A hit is sent "vis" and returned as it
        // is, without reading its file again.
        for (long i = 0; i < (long)linklist_getsize(s_open); i++) {
            auto *p = (t_project *)linklist_getindex(s_open, i);
            if (p && p->p_folder == folder && std::string(p->p_name->s_name) + PROJECT_SUFFIX == filename) {
                object_method(p, sym("vis"));
                return p;
            }
        }
    }
    std::string name = filename;
    const size_t suffix = name.find(PROJECT_SUFFIX);
    if (suffix != std::string::npos)
        name.resize(suffix);
    char own[MAX_PATH_CHARS];
    short parent = 0;
    // A guard against a project file that strayed out of its folder. If the folder's name cannot
    // be had, the check is left out.
    if (path_getname(folder, own, &parent) == 0) {
        const std::string f = folded(own), n = folded(name.c_str());
        // The file name must begin with the folder's name, ignoring case and composition. In a
        // folder "Song", "song" and "Song 2" pass, while "Tune" and the shorter "Son" are refused.
        if (n.compare(0, f.size(), f) != 0) {
            error("project '%s' is probably not in its project folder (which should have the same name)", filename);
            error("to avoid unwanted side effects, project '%s' will not be loaded.", filename);
            return nullptr;
        }
    }
    // A file that is missing or does not read as a project is refused before any project is made: an empty
    // project in its place would write itself over the file at the first save.
    const std::string file = name + PROJECT_SUFFIX;
    t_dictionary *d = nullptr;
    if (read_projectfile(file.c_str(), folder, &d) != 0)
        return nullptr;
    // The dictionary is passed on so that the file is read once. It stays owned here and is freed
    // whether or not a project came of it; only a project that was made enters the open list.
    t_project *x = project_make(sym(name.c_str()), folder, 0, d);
    object_free(d);
    if (x)
        open_add(x);
    return x;
}

void project_unload(t_project *x)
{
    if (!s_open || !x)
        return;
    // Only takes the project off the list; freeing it is project_free's business. That function
    // calls this for each project it frees, also for those made by project_new, which were not put
    // on the list.
    linklist_chuckobject(s_open, x);
    if (linklist_getsize(s_open) == 0) {
        // The list goes and its published symbol is cleared together, so that nobody can reach a
        // freed list through the symbol.
        linklist_chuck(s_open);
        s_open = nullptr;
        open_projects_symbol()->s_thing = nullptr;
    }
}

// Null when nothing is open, not an empty list. The list stays owned here and may vanish when a
// project is freed, so it should not be kept.
t_linklist *project_openprojects(void)
{
    return s_open;
}

// Gives 0 when the project's file was read and applied. Unlike read_projectfile it refuses without
// a message, since a new project has no file yet and project_make then goes on with empty
// contents.
long project_initload(t_project *x)
{
    if (!x || !project_has_path(x))
        return -1;
    const short folder = project_getprojectfolder(x);
    if (!folder)
        return -1;
    const std::string file = std::string(x->p_name->s_name) + PROJECT_SUFFIX;
    t_dictionary *d = nullptr;
    if (!path_exists(folder, file.c_str()) || dictionary_read(file.c_str(), folder, &d) != 0 || !d) {
        if (d)
            object_free(d);
        return -1;
    }
    apply_file(x, d);
    object_free(d);
    return 0;
}

t_project *project_clone(t_project *x, symbol *newname, short destfolder)
{
    if (!x || !newname)
        return nullptr;
    const char *why = nullptr;
    if (project_checkname(newname->s_name, &why) != 0) {
        error("project: cannot clone '%s' as '%.64s': %s", x->p_name->s_name, newname->s_name, why);
        return nullptr;
    }
    const short from = project_getprojectfolder(x);
    // Folder 0 as destination means the default place. A source without a folder cannot be cloned,
    // because the clone is a copy of files on disk.
    if (!destfolder)
        destfolder = project_get_defaultpath(x);
    if (!from || !destfolder) {
        error("project: cannot clone '%s': it has no folder", x->p_name->s_name);
        return nullptr;
    }
    // The file holds every change first, so the copy is the project as it is now.
    project_writefile(x);
    short copied = 0;
    if (path_copyfolder(from, destfolder, newname->s_name, 1, &copied) != 0 || !copied) {
        error("project: cannot copy '%s' to '%s'", x->p_name->s_name, newname->s_name);
        return nullptr;
    }
    const std::string oldfile = std::string(x->p_name->s_name) + PROJECT_SUFFIX;
    const std::string newfile = std::string(newname->s_name) + PROJECT_SUFFIX;
    // The copied folder still holds the project file under its old name, so it is renamed; cloning
    // under the same name into another place skips this.
    if (oldfile != newfile && path_renamefile(oldfile.c_str(), copied, newfile.c_str()) != 0)
        return nullptr;
    t_dictionary *d = nullptr;
    if (dictionary_read(newfile.c_str(), copied, &d) != 0 || !d)
        return nullptr;
    // The copied file still carries the old project's name inside, so the entry is replaced to
    // agree with the new file name.
    dictionary_deleteentry(d, sym("name"));
    dictionary_appendsym(d, sym("name"), newname);
    object *sp = nullptr;
    // The inner dictionary belongs to d and is not freed on its own. Entry "0" is not carried over
    // from the original; project_make calls project_searchpath_addself for the copy.
    if (dictionary_getdictionary(d, sym("searchpath"), &sp) == 0 && sp)
        dictionary_deleteentry((t_dictionary *)sp, sym("0"));
    // The result is kept so that d is freed on both outcomes before it is looked at.
    const t_plixerr err = dictionary_write(d, newfile.c_str(), copied);
    object_free(d);
    if (err != 0)
        return nullptr;
    // The copy is opened by reading the file just written. It goes through project_new, not
    // project_load, so it does not enter the open-project list.
    return project_new(newname, copied, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
}

/* ---- questions ---- */

long project_is_device(t_project *x)
{
    if (!x || !x->p_owner)
        return 0;
    object *device = nullptr;
    // Two signs make a device: an attached plug device of the class "tarvixowner", or anything
    // attached to the owner under "##tqxd##". The second is tried whenever the first fails, even
    // if a plug device of another class was found.
    if (object_obex_lookup(x->p_owner, sym("##plugdevice##"), &device) == 0 && device &&
        object_classname(device) == sym("tarvixowner"))
        return 1;
    object *tqxd = nullptr;
    return object_obex_lookup(x->p_owner, sym("##tqxd##"), &tqxd) == 0 ? 1 : 0;
}

long project_is_frozendevice(t_project *x, object **collective)
{
    // Cleared first, so the caller finds a collective there exactly when the result is 1.
    if (collective)
        *collective = nullptr;
    if (!project_is_device(x))
        return 0;
    // The owner needs no null test here, since project_is_device gives 0 for a project without
    // one.
    object *coll = (object *)object_method(x->p_owner, sym("getcollective"));
    if (!coll)
        return 0;
    if (collective)
        *collective = coll;
    return 1;
}

symbol *project_getfilepath(t_project *x)
{
    if (!x)
        return csym_emptyname;
    const short folder = project_getprojectfolder(x);
    const std::string file = std::string(x->p_name->s_name) + PROJECT_SUFFIX;
    char full[MAX_PATH_CHARS];
    // Only a negative folder number goes on to a path; 0 and above give the empty name. So does a
    // project whose file is not on disk yet.
    if (folder >= 0 || !path_exists(folder, file.c_str()) || path_topathname(folder, file.c_str(), full) != 0)
        return csym_emptyname;
    return sym(full);
}

/* ---- changes ---- */

void project_update(t_project *x)
{
    if (x && x->p_refresh)
        qelem_set(x->p_refresh);
}

void project_setdirty(t_project *x)
{
    // Projects being freed, embedded ones, which have no file of their own to save, and ones
    // without a save task are not marked.
    if (!x || x->p_freeing || x->p_folder == PROJECT_EMBEDDED || !x->p_savetask)
        return;
    if (x->p_dirtyheld > 0) {
        x->p_dirtypending = 1; // one mark, with one date, when the reading ends
        return;
    }
    // The stamp rises with each change, and apply_file sets it to 0 after reading. The date is
    // taken before the save is queued, so the file gets the date of the change.
    x->p_dirtystamp++;
    systime_datetime(&x->p_modificationdate);
    qelem_set(x->p_savetask);
}

// Holds nest. Each one needs a project_dirty_release of its own, or the project's changes would
// stay pending and not be queued for saving.
void project_dirty_hold(t_project *x)
{
    if (x)
        x->p_dirtyheld++;
}

void project_dirty_release(t_project *x, long keep)
{
    if (!x)
        return;
    assert(x->p_dirtyheld > 0);
    // Only the outermost release goes on: after two holds the first release takes the count from 2
    // to 1 and returns, the second takes it to 0 and settles the mark.
    if (x->p_dirtyheld > 0 && --x->p_dirtyheld > 0)
        return;
    // With keep 0 the noted changes are forgotten, as after reading a file; otherwise they become
    // a single mark. The count is already 0 here, or project_setdirty would only note the change
    // again.
    const bool pending = x->p_dirtypending && keep;
    x->p_dirtypending = 0;
    if (pending)
        project_setdirty(x);
}

// A code that is none of the three, 0 included, shows as position 0, "None".
long project_tqxdtype_toindex(t_fourcc code)
{
    switch (code) {
    case PROJECT_TQXD_AUDIO:
        return 1;
    case PROJECT_TQXD_MIDI:
        return 2;
    case PROJECT_TQXD_INSTRUMENT:
        return 3;
    default:
        return 0;
    }
}

// The inverse of the function above for 1 to 3: position 3 gives the instrument code, which turns
// back into 3. Any other position gives 0, which means no type.
t_fourcc project_tqxdtype_fromindex(long index)
{
    switch (index) {
    case 1:
        return PROJECT_TQXD_AUDIO;
    case 2:
        return PROJECT_TQXD_MIDI;
    case 3:
        return PROJECT_TQXD_INSTRUMENT;
    default:
        return 0;
    }
}

PLIX_EXTERN_C_END
