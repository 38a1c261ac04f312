/*
** The colour editor: interface colours as attributes, saved to and loaded from colour files, and the menu of
** colour files. Invariants as in coloreditor.h.
*/
#include "ui/interface/coloreditor.h"

#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "app/prefs/prefs.h"
#include "patcher/patcher_editing.h"
#include "ui/interface/interface.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/dialogs/jdialog.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Publishes the interface colours as attributes of a registered class and moves them to and from
// colour files. The accessors keep no colours: each works out from the attribute's name which
// jcolor record or global style entry to read or write, so a change made here is a change to the
// live colour. Class set-up adds the attributes and fills the off map that the "_off" accessors
// search, so it has to run before an editor is made. Saving and loading use the generic attribute
// calls and so pass through the same accessors. The class and the two folder ids are found on
// first use and kept in statics.
plixclass *s_coloreditor_class = nullptr;
t_hashtab *s_coloreditor_offmap = nullptr;   // "<id>_off" -> id (a symbol held as the value)
// The file table of the latest menu listing; each new listing frees it and makes another.
t_hashtab *s_coloreditor_files = nullptr;
// 0 means not found yet, here and for the interfaces folder, so a failed lookup is tried again at
// the next call.
short s_coloreditor_savepath = 0;
short s_coloreditor_interfaces = 0;

const char *const k_coloreditor_suffix = ".plixcolors";

// Nothing but the object header: two editors show and change the same colours.
struct coloreditor_obj {
    object ob;
};

// The name is all an accessor has to find its colour by, which lets one get/set pair serve a whole
// group of attributes.
symbol *coloreditor_attrname(object *attr)
{
    return attr ? static_cast<symbol *>(object_method(attr, gensym("getname"))) : nullptr;
}

// Shared ending of the jcolor getters. The array goes back to the caller, who frees it, as
// coloreditor_savecolors_named does after each attribute.
t_plixerr coloreditor_answer(long *ac, atom **av, const t_jrgba &c)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    *ac = 4;
    return PLIX_ERR_NONE;
}

// Four numbers into the colour; fewer leave the colour as it is.
bool coloreditor_read4(long ac, atom *av, t_jrgba *c)
{
    // Tested before the first write, so a colour is replaced whole or not at all; of five atoms
    // the fifth is ignored.
    if (ac < 4 || !av)
        return false;
    *c = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return true;
}

t_plixerr coloreditor_attr_get(coloreditor_obj *, object *attr, long *ac, atom **av)
{
    t_jcolor *c = jcolor_lookup(coloreditor_attrname(attr));
    if (!c)
        return PLIX_ERR_GENERIC;
    return coloreditor_answer(ac, av, c->c_on);
}

// An unknown colour or a list of fewer than four atoms changes nothing and is still answered with
// PLIX_ERR_NONE.
t_plixerr coloreditor_attr_set(coloreditor_obj *, object *attr, long ac, atom *av)
{
    t_jcolor *c = jcolor_lookup(coloreditor_attrname(attr));
    if (c)
        coloreditor_read4(ac, av, &c->c_on);
    return PLIX_ERR_NONE;
}

// Two lookups: the map turns "x_off" into the id "x", and the id leads to the record whose c_off
// is wanted. Null when either step finds nothing.
t_jcolor *coloreditor_offcolor(object *attr)
{
    symbol *name = coloreditor_attrname(attr);
    symbol *id = nullptr;
    // The table's values are typed as objects, so the symbol is read back through the same cast
    // with which coloreditor_makeclass stored it.
    if (!name || hashtab_lookup(s_coloreditor_offmap, name, reinterpret_cast<object **>(&id)) != PLIX_ERR_NONE)
        return nullptr;
    return jcolor_lookup(id);
}

t_plixerr coloreditor_attr_off_get(coloreditor_obj *, object *attr, long *ac, atom **av)
{
    t_jcolor *c = coloreditor_offcolor(attr);
    if (!c)
        return PLIX_ERR_GENERIC;
    return coloreditor_answer(ac, av, c->c_off);
}

t_plixerr coloreditor_attr_off_set(coloreditor_obj *, object *attr, long ac, atom *av)
{
    if (t_jcolor *c = coloreditor_offcolor(attr))
        coloreditor_read4(ac, av, &c->c_off);
    return PLIX_ERR_NONE;
}

// Style colours have no jcolor record; the global style answers for its own attribute of the same
// name.
t_plixerr coloreditor_styleattr_get(coloreditor_obj *, object *attr, long *ac, atom **av)
{
    t_style *g = style_getglobal();
    symbol *name = coloreditor_attrname(attr);
    if (!g || !name)
        return PLIX_ERR_GENERIC;
    return object_attr_getvalueof(g, name, ac, av);
}

t_plixerr coloreditor_styleattr_set(coloreditor_obj *, object *attr, long ac, atom *av)
{
    t_style *g = style_getglobal();
    symbol *name = coloreditor_attrname(attr);
    // The value goes under the style's "default" entry. Without a global style, or with fewer than
    // four atoms, the set is dropped without an error.
    if (g && name && ac >= 4)
        style_setvalueof(g, name, gensym("default"), ac, av);
    return PLIX_ERR_NONE;
}

// Used for all three groups of attributes. The class must not be registered yet, and def serves
// only as the "default" shown for the attribute; it sets no colour.
void coloreditor_add(plixclass *c, symbol *name, method get, method set, const char *label, const char *category,
                     const t_jrgba &def)
{
    object *a = attribute_new(name->s_name, gensym("atom"), 0, get, set);
    if (!a)
        return;
    // The class did not take the attribute, so it is still owned here and must be freed; the lines
    // below need it in the class, since they find it by name.
    if (class_addattr(c, a) != PLIX_ERR_NONE) {
        freeobject(a);
        return;
    }
    class_attr_addattr_parse(c, name->s_name, "style", csym_symbol, 0, "rgba");
    class_attr_addattr_format(c, name->s_name, "label", csym_symbol, 0, "s", gensym_tr(label));
    if (category)
        class_attr_addattr_format(c, name->s_name, "category", csym_symbol, 0, "s", gensym_tr(category));
    // Fixed at set-up with four decimals: opaque black becomes "0.0000 0.0000 0.0000 1.0000",
    // which the parse call reads as four atoms.
    char text[128];
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", def.red, def.green, def.blue, def.alpha);
    class_attr_addattr_parse(c, name->s_name, "default", gensym("atom"), 0, text);
}

// A plain file name: not empty, no folder separators, not "." or "..", and room for the suffix.
bool coloreditor_plainname(const char *name)
{
    if (!name || !*name || std::strchr(name, '/') || std::strchr(name, '\\') || !std::strcmp(name, ".") ||
        !std::strcmp(name, ".."))
        return false;
    // Keeps name, suffix and the final NUL within 256 bytes: the suffix has 11 characters, so 244
    // pass (255 in all) and 245 are refused.
    return std::strlen(name) + std::strlen(k_coloreditor_suffix) < 256;
}

short coloreditor_interfacesfolder()
{
    if (!s_coloreditor_interfaces) {
        short id = 0;
        if (path_sysnameinpath("interfaces", &id) == 0)
            s_coloreditor_interfaces = id;
    }
    return s_coloreditor_interfaces;
}

t_plixerr coloreditor_inspector_title(coloreditor_obj *, symbol *, long, atom *, atom *rv)
{
    atom_setsym(rv, gensym_tr("Interface Colors"));
    return PLIX_ERR_NONE;
}

// Takes the inspector itself instead of atoms, hence the A_CANT in its registration.
void coloreditor_inspector_customize(coloreditor_obj *, object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, gensym("name_width"), 260);
}

t_plixerr coloreditor_inspector_toolbarid(coloreditor_obj *, symbol *, long, atom *, atom *rv)
{
    atom_setsym(rv, gensym("coloreditorwindow"));
    return PLIX_ERR_NONE;
}

// Asks for a name and saves under it. rv holds 0 only after a successful write; a cancelled dialog
// leaves -1 there but returns PLIX_ERR_NONE, since cancelling is no error.
t_plixerr coloreditor_savecolors(coloreditor_obj *x, symbol *, long, atom *, atom *rv)
{
    const short folder = coloreditor_savefolder();
    atom_setlong(rv, -1);
    if (!folder)
        return PLIX_ERR_GENERIC;
    char full[MAX_PATH_CHARS];
    // For information only: when no path text can be made, the save goes on.
    if (path_topathname(folder, "", full) == 0)
        cpost("path is %s\n", full);
    char *name = nullptr;
    if (!jdialog_showtext("Color Filename", "untitled", 0, &name) || !name)
        return PLIX_ERR_NONE;
    const long r = coloreditor_savecolors_named(x, name);
    // The dialog handed over the name's memory, so it is released here, after the save has used
    // it.
    sysmem_freeptr(name);
    atom_setlong(rv, r);
    return r == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

// Expects the full file name as one symbol, suffix included, because nothing is appended:
// "night.plixcolors", where the saver takes "night".
t_plixerr coloreditor_loadcolorfile(coloreditor_obj *x, symbol *, long ac, atom *av, atom *rv)
{
    atom_setlong(rv, -1);
    if (ac < 1 || !av || av[0].a_type != A_SYM)
        return PLIX_ERR_GENERIC;
    const char *name = av[0].a_w.w_sym->s_name;
    if (!coloreditor_plainname(name)) {
        object_error(&x->ob, "loadcolorfile: %s refused: a colour file is named by a plain file name", name);
        return PLIX_ERR_GENERIC;
    }
    t_dictionary *d = nullptr;
    const short interfaces = coloreditor_interfacesfolder();
    // A file in the interfaces folder hides one of the same name in the save folder, which is
    // tried only when the first folder or read fails.
    if (!interfaces || dictionary_read(name, interfaces, &d) != PLIX_ERR_NONE || !d) {
        // Cleared so that the test after the second read cannot see what the first one left.
        d = nullptr;
        const short save = coloreditor_savefolder();
        if (!save || dictionary_read(name, save, &d) != PLIX_ERR_NONE || !d) {
            object_error(&x->ob, "loadcolorfile: can't read %s", name);
            return PLIX_ERR_GENERIC;
        }
    }
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    // Setting by attribute name sends each key to the right accessor, so on, off and style colours
    // need no separate cases. Entries with fewer than four atoms are passed over.
    for (long i = 0; i < n; i++) {
        if (!object_attr_get(x, keys[i]))
            continue;   // no colour of that name here: left out, the others still load
        long vc = 0;
        atom *vv = nullptr;
        if (dictionary_getatoms(d, keys[i], &vc, &vv) == PLIX_ERR_NONE && vc >= 4)
            object_attr_setvalueof(x, keys[i], vc, vv);
    }
    sysmem_freeptr(keys);
    object_free(d);
    // 0 says that the file was read, not that a colour changed: a file without a single known name
    // ends here too.
    atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

} // namespace

extern "C" {

short coloreditor_savefolder(void)
{
    if (!s_coloreditor_savepath) {
        short prefs = 0, sub = 0;
        // The second call needs the folder id from the first, and the result is kept only when
        // both succeed.
        if (preferences_path(nullptr, 1, &prefs) == 0 &&
            preferences_subpath("customized-interfaces", prefs, 1, &sub) == 0)
            s_coloreditor_savepath = sub;
    }
    return s_coloreditor_savepath;
}

long coloreditor_filefilter(t_fourcc, const char *name, short)
{
    // The answer is inverted: 0 keeps the file and 1 leaves it out, as it does for a null name.
    // Type and folder play no part.
    return name && std::strstr(name, k_coloreditor_suffix) ? 0 : 1;
}

long coloreditor_savecolors_named(void *editor, const char *name)
{
    if (!coloreditor_plainname(name)) {
        object_error(static_cast<object *>(editor), "savecolors: %s refused: a colour file is named by a plain "
                     "file name", name ? name : "");
        return -1;
    }
    const short folder = coloreditor_savefolder();
    if (!folder || !editor)
        return -1;
    // The attributes are gathered in a dictionary first, so the file is written in one go at the
    // end.
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    long n = 0;
    symbol **names = nullptr;
    object_attr_getnames(editor, &n, &names);
    for (long i = 0; i < n; i++) {
        long ac = 0;
        // Starts from null in each round, so no getter is handed the array freed in the round
        // before.
        atom *av = nullptr;
        // An attribute that cannot be read or has no value is left out; the others are still
        // saved.
        if (object_attr_getvalueof(editor, names[i], &ac, &av) == PLIX_ERR_NONE && ac > 0)
            dictionary_appendatoms(d, names[i], ac, av);
        sysmem_freeptr(av);
    }
    sysmem_freeptr(names);
    const std::string file = std::string(name) + k_coloreditor_suffix;
    const t_plixerr err = dictionary_write(d, file.c_str(), folder);
    object_free(d);
    // Makes the command's file entries out of date, so that a new file can appear in the menu;
    // done even when the write failed.
    jmenu_command_invalidate(gensym("loadcolorfile"), nullptr, nullptr);
    return err == PLIX_ERR_NONE ? 0 : -1;
}

void *coloreditor_listcolorfiles(void *menu, void *command)
{
    const short interfaces = coloreditor_interfacesfolder();
    const short save = coloreditor_savefolder();
    // The entries are about to be generated anew, so the table of the previous listing goes, with
    // the file records it owns.
    if (s_coloreditor_files)
        object_free(s_coloreditor_files);
    s_coloreditor_files = hashtab_new(0);
    t_jmenu *m = static_cast<t_jmenu *>(menu);
    t_jcommand *c = static_cast<t_jcommand *>(command);
    // Flag 2 is JMENU_ENUM_STRIPSUFFIX; the 10 below adds JMENU_ENUM_APPEND (8), without which the
    // save folder's files would replace these.
    if (interfaces)
        jmenu_enumerate_path(m, c, interfaces, 2, coloreditor_filefilter, 0, s_coloreditor_files, nullptr);
    if (save)
        jmenu_enumerate_path(m, c, save, 10, coloreditor_filefilter, 0, s_coloreditor_files, nullptr);
    return nullptr;
}

plixclass *coloreditor_makeclass(const char *name)
{
    plixclass *c = class_new(name, PLIX_METHOD(coloreditor_new), nullptr, sizeof(coloreditor_obj), nullptr, 0);
    if (!c)
        return nullptr;
    // One map serves every class made here, so a second class adds to it instead of starting over.
    if (!s_coloreditor_offmap) {
        s_coloreditor_offmap = hashtab_new(0);
        // The values are symbols, not objects of the table's own; the flag keeps the table from
        // freeing them.
        hashtab_flags(s_coloreditor_offmap, OBJ_FLAG_DATA);
    }
    long n = 0;
    symbol **ids = nullptr;
    jcolor_getnames(&n, &ids);
    for (long i = 0; i < n; i++) {
        t_jcolor *jc = jcolor_lookup(ids[i]);
        if (!jc)
            continue;
        const char *label = jc->c_label ? jc->c_label : jc->c_id->s_name;
        coloreditor_add(c, jc->c_id, PLIX_METHOD(coloreditor_attr_get), PLIX_METHOD(coloreditor_attr_set), label,
                        jc->c_category, jc->c_on);
    }
    // A second pass, so that the off attributes are added after all the plain ones. A colour "x"
    // labelled "X" gets "x_off", labelled "X (off)"; colours flagged JCOLOR_FLAG_NOOFF get none.
    for (long i = 0; i < n; i++) {
        t_jcolor *jc = jcolor_lookup(ids[i]);
        if (!jc || (jc->c_flags & JCOLOR_FLAG_NOOFF))
            continue;
        const std::string offname = std::string(jc->c_id->s_name) + "_off";
        const std::string label = std::string(jc->c_label ? jc->c_label : jc->c_id->s_name) + " (off)";
        coloreditor_add(c, gensym(offname.c_str()), PLIX_METHOD(coloreditor_attr_off_get),
                        PLIX_METHOD(coloreditor_attr_off_set), label.c_str(), jc->c_category, jc->c_off);
        hashtab_store(s_coloreditor_offmap, gensym(offname.c_str()), reinterpret_cast<object *>(jc->c_id));
    }
    sysmem_freeptr(ids);
    // Without the dictionary the class is still made, only lacking the style attributes.
    if (t_dictionary *styles = dictionary_new()) {
        style_defaultcolors_appendtodictionary(styles);
        long k = 0;
        symbol **keys = nullptr;
        dictionary_getkeys_ordered(styles, &k, &keys);
        for (long i = 0; i < k; i++) {
            if (std::strstr(keys[i]->s_name, "bgfillcolor_"))
                continue;
            // Opaque black stands in when the style entry has fewer than four atoms.
            t_jrgba def = {0, 0, 0, 1};
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(styles, keys[i], &ac, &av) == PLIX_ERR_NONE)
                coloreditor_read4(ac, av, &def);
            coloreditor_add(c, keys[i], PLIX_METHOD(coloreditor_styleattr_get), PLIX_METHOD(coloreditor_styleattr_set),
                            keys[i]->s_name, "Style", def);
        }
        sysmem_freeptr(keys);
        object_free(styles);
    }
    class_addmethod(c, PLIX_METHOD(coloreditor_inspector_title), "inspector_title", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(coloreditor_inspector_customize), "inspector_customize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(coloreditor_inspector_toolbarid), "inspector_toolbarid", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(coloreditor_savecolors), "savecolors", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(coloreditor_loadcolorfile), "loadcolorfile", A_GIMMEBACK, 0);
    // Comes last, when every attribute and message is in place.
    class_register(csym_nobox, c);
    return c;
}

void coloreditor_initclass(void)
{
    // A failed set-up leaves the pointer null, so the next call tries again.
    if (!s_coloreditor_class)
        s_coloreditor_class = coloreditor_makeclass("coloreditor");
}

void *coloreditor_new(void)
{
    // Makes the class on demand, so callers need no set-up call of their own.
    coloreditor_initclass();
    coloreditor_obj *x = static_cast<coloreditor_obj *>(object_alloc(s_coloreditor_class));
    if (!x)
        return nullptr;
    symbol *name = gensym("__coloreditor__");
    object_register_unique(csym_nobox, name, x);
    // Binds the name to this editor, so it can be reached through the symbol; a later editor takes
    // the binding over.
    name->s_thing = &x->ob;
    return x;
}

} // extern "C"
