/*
** Loading a patcher from its dictionary and pasting a patcher dictionary into a patcher: the patcher's own
** keys in their fixed steps, then boxes, cords, styles, parameters and groups. Every key may be missing or
** hold a value of the wrong kind; such a key keeps the default. While a paste runs the patcher keeps a
** name-change table (made by the outermost paste into it) and "#PD" names the dictionary; both are put
** back on every path. Main thread only.
*/
#include "patcher/patcher_document.h"
#include "files/devicefiles/devicefiles.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"
#include "patcher/legacy/legacy.h"
#include "patcher/styles/stylegeneration.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/search/search.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/memory/sysrecord.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using patcher_private::as_dictionary;
using patcher_private::is_empty;

t_dictionary *sub_dictionary(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &o) != 0 || !o)
        return nullptr;
    return (t_dictionary *)o;
}

/* The atoms of an array entry, copied: creating boxes may change the dictionary under us. */
std::vector<atom> entries_of(t_dictionary *d, const char *key)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<atom> v;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0 && av && ac > 0)
        v.assign(av, av + ac);
    return v;
}

symbol *dict_sym(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) != 0)
        return nullptr;
    return s;
}

/* "gridonopen" and "gridsnaponopen" are on exactly when the file says 2. */
void read_onopen(t_dictionary *d, const char *key, char *field)
{
    atom a;
    if (dictionary_getatom(d, gensym(key), &a) == 0 && (atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT))
        *field = atom_getfloat(&a) == 2. ? 1 : 0;
}

/* A key read through the patcher's attribute of that name, only when the patcher has one. */
void read_attribute(t_jpatcher *x, t_dictionary *d, const char *key)
{
    if (dictionary_hasentry(d, gensym(key)) && object_attr_get(x, gensym(key)))
        dictionary_getattribute(d, gensym(key), gensym(key), (object *)x);
}

/* Sizes of the oldest files are character heights of 72-dpi fonts: into points through the font's ratio. */
void read_fontsize(t_jpatcher *x, t_dictionary *d, t_atom_long fileversion)
{
    if (fileversion > 0) {
        jpatcher_filekey_read(x, d, "default_fontsize");
        return;
    }
    double size = 0;
    if (dictionary_getfloat(d, csym_default_fontsize, &size) != 0 || !std::isfinite(size))
        return;
    // Only sizes a font can be made at are measured; any other is taken as it stands.
    double ratio = size > 0 && size <= 1000
                       ? textmeasure_heighttocharheightratio(x->p_fontname ? x->p_fontname->s_name : "", size)
                       : 0.;
    x->p_fontsize = ratio > 0 ? size * 1.333333333333 / ratio : size;
    style_generation_advance();
}

/* The patcher's arguments into every symbol "#0".."#9" of a parameter description: "#n" is argument n, as in
   box texts (a loader's argument list begins with the instance number). */
void substitute_arguments(t_dictionary *d, long ac, atom *av, int depth);

void substitute_atoms(long n, atom *v, long ac, atom *av, int depth)
{
    for (long i = 0; i < n; i++) {
        if (atom_gettype(v + i) == A_SYM) {
            const char *s = atom_getsym(v + i)->s_name;
            if (s[0] == '#' && s[1] >= '0' && s[1] <= '9' && !s[2] && s[1] - '0' < ac)
                v[i] = av[s[1] - '0'];
        } else if (t_dictionary *sd = as_dictionary(v + i)) {
            substitute_arguments(sd, ac, av, depth + 1);
        }
    }
}

void substitute_arguments(t_dictionary *d, long ac, atom *av, int depth)
{
    if (depth > 64)
        return;   // deeper than any description is written
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; i++) {
        long vc = 0;
        atom *vv = nullptr;
        if (dictionary_getatoms(d, keys[i], &vc, &vv) == 0 && vv)
            substitute_atoms(vc, vv, ac, av, depth);
    }
    dictionary_freekeys(d, n, keys);
}

void restore_parameters(t_jpatcher *x, t_dictionary *pd)
{
    t_dictionary *params = sub_dictionary(pd, "parameters");
    if (!params || jpatcher_get_hubholder(x) != x)
        return;
    t_dictionary *copy = dictionary_clone(params);
    if (!copy)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_get(x, csym_arguments) && object_attr_getvalueof(x, csym_arguments, &ac, &av) == 0 && ac > 0)
        substitute_arguments(copy, ac, av, 0);
    sysmem_freeptr(av);
    object *hub = g_jpatcher_seams.parameter_gethub(x, 1);
    if (hub && zgetfn(hub, psym_restorefromdictionary))
        object_method(hub, psym_restorefromdictionary, copy);
    g_jpatcher_seams.parameter_mappings_fromdictionary(x, pd);
    object_free(copy);
}

/* Puts "#PD" and the name-change table back however the paste ends. */
class paste_scope {
public:
    paste_scope(t_jpatcher *x, t_dictionary *pd) : m_x(x), m_PD(psym_pound_PD->s_thing)
    {
        psym_pound_PD->s_thing = (object *)pd;
        if (!x->p_namechanges) {
            x->p_namechanges = dictionary_new();
            m_ownstable = true;
        }
        if (x->p_path > 0) {
            eventcontext_begin(EVENTCONTEXT_KIND_PASTE, 0, 0, (object *)x);
            m_context = true;
        }
    }
    ~paste_scope()
    {
        if (m_ownstable && m_x->p_namechanges) {
            object_free(m_x->p_namechanges);
            m_x->p_namechanges = nullptr;
        }
        psym_pound_PD->s_thing = m_PD;
        if (m_context)
            eventcontext_end();
    }
    paste_scope(const paste_scope &) = delete;
    paste_scope &operator=(const paste_scope &) = delete;

private:
    t_jpatcher *m_x;
    object *m_PD;
    bool m_ownstable = false;
    bool m_context = false;
};

void add_fallback_appversion(t_dictionary *pd)
{
    if (dictionary_hasentry(pd, psym_appversion))
        return;
    if (t_dictionary *v = jpatcher_fallback_version())
        dictionary_appenddictionary(pd, psym_appversion, (object *)v);
}

/* A snippet file's name without its suffix. */
symbol *without_suffix(symbol *name)
{
    std::string s = name->s_name;
    for (const char *suffix : {".plixsnip", ".json"}) {
        size_t n = std::strlen(suffix);
        if (s.size() > n && s.compare(s.size() - n, n, suffix) == 0) {
            s.resize(s.size() - n);
            break;
        }
    }
    return gensym(s.c_str());
}

void read_fileinfo(t_jpatcher *x, t_dictionary *d)
{
    t_dictionary *info = sub_dictionary(d, "snippetinfo");
    t_dictionary *made = nullptr;
    if (info) {
        made = dictionary_clone(info);
    } else {
        t_fourcc type = 0;
        if (!is_empty(x->p_filename) && fileformat_type(x->p_filename->s_name, &type) == 0 &&
            type == PLIX_FOURCC('m', 'S', 'n', 'p')) {
            made = dictionary_new();
            if (made && !is_empty(x->p_name))
                dictionary_appendsym(made, csym_name, without_suffix(x->p_name));
        }
    }
    if (!made)
        return;
    if (x->p_fileinfo)
        object_free(x->p_fileinfo);
    x->p_fileinfo = made;
}

void read_filename(t_jpatcher *x, t_dictionary *d)
{
    symbol *filename = dict_sym(d, "filename");
    if (is_empty(filename)) {
        object *o = nullptr;
        filename = object_obex_lookup(x, csym_filename, &o) == 0 ? (symbol *)o : nullptr;
    }
    t_atom_long vol = 0;
    bool hasvol = dictionary_getlong(d, csym_vol, &vol) == 0;
    if (!hasvol) {
        object *o = nullptr;
        if (object_obex_lookup(x, csym_vol, &o) == 0) {
            vol = (t_atom_long)(t_ptr_int)o;
            hasvol = true;
        }
    }
    if (vol < SHRT_MIN || vol > SHRT_MAX)
        hasvol = false;   // not a path id this system can hold
    if (!is_empty(filename) && hasvol)
        jpatcher_filename(x, filename, (short)vol);
    else if (hasvol)
        x->p_path = vol;
}

void read_arguments(t_jpatcher *x, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, csym_arguments, &ac, &av) != 0 || !av)
        return;
    if (object_attr_get(x, csym_arguments))
        object_deleteattr(x, csym_arguments);
    // Invisible to the inspector, readable by the boxes that replace "#n".
    object_addattr_atoms(x, "arguments", csym_atom, 0x300, ac, av);
}

void read_rects(t_jpatcher *x, t_dictionary *d)
{
    jpatcher_filekey_read(x, d, "rect");
    jpatcher_filekey_read(x, d, "defrect");
    jpatcher_filekey_read(x, d, "openrect");
}

/* Step 10: a fixed window location replaces what it gives of the starting rectangle. */
void apply_openrect(t_jpatcher *x)
{
    const t_rect &o = x->p_openrect;
    if (o.x != 0 && o.y != 0) {
        x->p_defrect.x = o.x;
        x->p_defrect.y = o.y;
    }
    if (o.width != 0 && o.height != 0) {
        x->p_defrect.width = o.width;
        x->p_defrect.height = o.height;
    }
}

/* Frees element i of the array under key once its box or cord is made, when the load under way frees the
   dictionary after it anyway: the entries of a large file then go while the patcher grows, instead of all of
   them standing beside all the boxes. Only an element the array still holds and owns is freed. */
void consume_entry(t_dictionary *pd, symbol *key, long i, const atom &e)
{
    if (pd != jpatcher_load_consumable() || atom_gettype(&e) != A_OBJ)
        return;
    t_atomarray *arr = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatomarray(pd, key, reinterpret_cast<object **>(&arr)) != 0 || !arr ||
        !(atomarray_getflags(arr) & ATOMARRAY_FLAG_FREECHILDREN) || atomarray_getatoms(arr, &ac, &av) != 0 ||
        i >= ac || atom_gettype(av + i) != A_OBJ || atom_getobj(av + i) != atom_getobj(&e))
        return;
    atom gone;
    atom_setlong(&gone, 0);
    atomarray_setindex(arr, i, &gone);
    object_free(atom_getobj(&e));
}

/* A cord entry of the plainest form, {"patchline": {"destination": [id, n], "source": [id, n]}} (the two keys in
   either order, each id a text or a symbol, each n an integer), held as those values while the boxes are made:
   a large file has one such entry a box, and its dictionaries cost far more than the cord made from it. Rebuilt
   with the same keys, order and kinds of values just before its cord is made. Ports held in 32 bits (an entry
   naming a larger one stays a dictionary), so that the record of a whole file's cords, made while its text
   is parsed, takes 32 bytes a cord. */
struct plain_cord {
    symbol *id[2] = {nullptr, nullptr};
    int32_t port[2] = {0, 0};
    bool held = false;
    bool sourcefirst = false;      /* "source" was the first key */
    bool text[2] = {false, false}; /* destination, source: the id was a text (else a symbol) */
};
static_assert(sizeof(plain_cord) == 32, "a held cord takes 32 bytes");

/* One end, [id, n], of a plain cord entry into c at end k; false when it is not of that form. */
bool read_plain_end(t_dictionary *pl, symbol *key, plain_cord &c, int k)
{
    long ac = 0;
    atom *av = nullptr;
    if (!dictionary_entryisatomarray(pl, key) || dictionary_getatoms(pl, key, &ac, &av) != 0 || ac != 2 || !av ||
        atom_gettype(av + 1) != A_LONG)
        return false;
    if (atom_gettype(av) == A_SYM) {
        c.id[k] = atom_getsym(av);
        c.text[k] = false;
    } else if (atom_gettype(av) == A_OBJ && atom_getobj(av) &&
               object_classname_compare(static_cast<object *>(atom_getobj(av)), csym_string)) {
        const char *t = string_getptr(static_cast<t_string *>(atom_getobj(av)));
        c.id[k] = gensym(t ? t : "");
        c.text[k] = true;
    } else {
        return false;
    }
    const t_atom_long port = atom_getlong(av + 1);
    if (port < INT32_MIN || port > INT32_MAX)
        return false;
    c.port[k] = static_cast<int32_t>(port);
    return c.id[k] != nullptr;
}

/* The cord entries of a load that frees its dictionary anyway, those of the plainest form taken out of the
   array and held as their values (index by index; an entry of any other form stays where it is). */
std::vector<plain_cord> hold_plain_cords(t_dictionary *pd)
{
    std::vector<plain_cord> held;
    if (pd != jpatcher_load_consumable())
        return held;
    const std::vector<atom> lines = entries_of(pd, "lines");
    held.resize(lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        t_dictionary *entry = as_dictionary(&lines[i]);
        t_dictionary *pl = entry && dictionary_getentrycount(entry) == 1 ? sub_dictionary(entry, "patchline") : nullptr;
        if (!pl || dictionary_getentrycount(pl) != 2)
            continue;
        plain_cord c;
        c.sourcefirst = dictionary_getorderedkey(pl, 0) == csym_source;
        if (!read_plain_end(pl, csym_destination, c, 0) || !read_plain_end(pl, csym_source, c, 1))
            continue;
        c.held = true;
        held[i] = c;
        consume_entry(pd, csym_lines, (long)i, lines[i]);
    }
    return held;
}

/* The patchline dictionary of a held cord, as the file had it; null when memory runs out. */
t_dictionary *rebuild_plain_cord(const plain_cord &c)
{
    t_dictionary *pl = dictionary_new();
    if (!pl)
        return nullptr;
    for (int n = 0; n < 2; n++) {
        const int k = c.sourcefirst ? 1 - n : n;
        atom av[2];
        if (c.text[k]) {
            t_string *s = string_new(c.id[k]->s_name);
            if (!s) {
                object_free(pl);
                return nullptr;
            }
            atom_setobj(av, s);
        } else {
            atom_setsym(av, c.id[k]);
        }
        atom_setlong(av + 1, c.port[k]);
        if (dictionary_appendatoms(pl, k ? csym_source : csym_destination, 2, av) != 0) {
            if (c.text[k])
                object_free(atom_getobj(av));
            object_free(pl);
            return nullptr;
        }
    }
    return pl;
}

void jpatcher_paste_make_cord(t_jpatcher *x, t_dictionary *pl)
{
    atom av[2];
    atom_setobj(av, (object *)x);
    atom_setobj(av + 1, (object *)pl);
    auto *l = (t_jpatchline *)object_new_typed(csym_nobox, csym_jpatchline, 2, av);
    // A cord is made to be dragged with one end open; a pasted one whose box is missing is not kept.
    if (l && (!l->l_box1 || !l->l_box2))
        object_free(l);
}

void make_cords(t_jpatcher *x, t_dictionary *pd, const std::vector<plain_cord> &held)
{
    long i = -1;
    for (atom &e : entries_of(pd, "lines")) {
        i++;
        if ((size_t)i < held.size() && held[(size_t)i].held) {
            if (t_dictionary *pl = rebuild_plain_cord(held[(size_t)i])) {
                jpatcher_paste_make_cord(x, pl);
                object_free(pl);
            }
            continue;
        }
        t_dictionary *entry = as_dictionary(&e);
        t_dictionary *pl = entry ? sub_dictionary(entry, "patchline") : nullptr;
        if (!pl)
            continue;
        jpatcher_paste_make_cord(x, pl);
        consume_entry(pd, csym_lines, i, e);
    }
}

void make_boxes(t_jpatcher *x, t_dictionary *pd, t_dictionary *conflicts, bool conflict)
{
    long i = -1;
    for (atom &e : entries_of(pd, "boxes")) {
        i++;
        if (!as_dictionary(&e))
            continue;
        atom rv;
        atom_setobj(&rv, nullptr);
        const t_plixerr made = jpatcher_newobject(x, csym_newobject, 1, &e, &rv);
        consume_entry(pd, csym_boxes, i, e);
        if (made != 0 || atom_gettype(&rv) != A_OBJ)
            continue;
        auto *b = (t_jbox *)atom_getobj(&rv);
        if (b && conflict)
            jpatcher_checkstylename(x, b, conflicts);
    }
}

} // namespace

extern "C" {

t_plixerr jpatcher_fromdictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return -1;
    // 1.-4. Defaults, and the box the patcher is stored in.
    jpatcher_initdefaults(x);
    object *box = nullptr;
    const bool storedbox = dictionary_getobject(d, psym_pound_box, &box) == 0 && box;
    if (storedbox)
        object_obex_storeflags(x, psym_pound_box, box, OBJ_FLAG_REF);
    if (fileutils_is_lowload_tqxd(x))
        x->p_toolbarid = psym_projectpatcher;
    read_arguments(x, d);
    // 5. The file version.
    t_atom_long fileversion = 0;
    if (dictionary_getlong(d, psym_fileversion, &fileversion) != 0)
        fileversion = 0;
    symbol *ns = dict_sym(d, "classnamespace");
    x->p_classnamespace = is_empty(ns) ? csym_box : ns;
    // 6. Rectangles and colours.
    read_rects(x, d);
    jpatcher_filekey_read(x, d, "bgcolor");
    jpatcher_filekey_read(x, d, "editing_bgcolor");
    jpatcher_filekey_read(x, d, "default_fontname");
    jpatcher_filekey_read(x, d, "default_fontface");
    read_fontsize(x, d, fileversion);
    // 7. The patcher's settings.
    for (const char *key : {"subpatcher_template", "bglocked", "boxanimatetime", "openinpresentation",
                            "globalpatchername", "toolbarid", "tallnewobj"})
        jpatcher_filekey_read(x, d, key);
    read_onopen(d, "gridonopen", &x->p_gridonopen);
    read_onopen(d, "gridsnaponopen", &x->p_gridsnaponopen);
    for (const char *key : {"objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned",
                            "toptoolbarpinned", "righttoolbarpinned", "bottomtoolbarpinned",
                            "toolbars_unpinned_last_save", "enablehscroll", "enablevscroll", "defaultfocusbox"})
        jpatcher_filekey_read(x, d, key);
    t_atom_long imprint = 0;
    dictionary_getlong(d, csym_imprint, &imprint);
    jpatcher_filekey_read(x, d, "devicewidth");
    jpatcher_filekey_read(x, d, "showrootpatcherontab");
    atom a;
    if (dictionary_getatom(d, psym_showontab, &a) == 0)
        jpatcher_attrset_showontab(x, nullptr, 1, &a);
    for (const char *key : {"workspacedisabled", "helpsidebarclosed", "description", "digest", "tags"})
        jpatcher_filekey_read(x, d, key);
    read_attribute(x, d, "saveundostack");
    jpatcher_filekey_read(x, d, "isolateaudio");
    read_attribute(x, d, "style");
    // 8.-9. Dependencies, grid and name.
    jpatcher_restoredependencies(x, d);
    jpatcher_filekey_read(x, d, "gridsize");
    if (symbol *name = dict_sym(d, "name"))
        x->p_name = name;
    jpatcher_filekey_read(x, d, "title");
    jpatcher_filekey_read(x, d, "noedit");
    // 10.-11. The window rectangle and the undo history.
    apply_openrect(x);
    if (t_dictionary *undo = sub_dictionary(d, "undo"))
        if (x->p_controller)
            jpatchercontroller_restoreundofromdictionary((t_jpatchercontroller *)x->p_controller, undo);
    if (x->p_views && linklist_getsize(x->p_views) > 0) {
        atom r[4];
        atom_setfloat(r, x->p_defrect.x);
        atom_setfloat(r + 1, x->p_defrect.y);
        atom_setfloat(r + 2, x->p_defrect.width);
        atom_setfloat(r + 3, x->p_defrect.height);
        object_attr_setvalueof(linklist_getindex(x->p_views, 0), csym_rect, 4, r);
    }
    // 12.-14. File name, file information and style colours.
    read_filename(x, d);
    read_fileinfo(x, d);
    jpatcher_stylecolors_fromdictionary(x, d);
    jpatcher_toolbarmods_fromdictionary(x, d);
    // 15. The boxes and cords.
    t_plixerr result = jpatcher_pastefromdictionary(x, d);
    // 16. Applying the object defaults to an imprinted patcher is the editing controller's, which has no
    // such operation yet: the flag is read and nothing more happens.
    (void)imprint;
    // 17. Forget the stored box.
    if (storedbox)
        object_obex_chuck(x, psym_pound_box);
    x->p_fileversion = 1;
    return result;
}

t_plixerr jpatcher_pastefromdictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return -1;
    t_dictionary *pd = sub_dictionary(d, "patcher");
    if (!pd)
        pd = d;
    // 1. Boxes of one namespace mean nothing in another.
    symbol *ns = dict_sym(pd, "classnamespace");
    if (is_empty(ns) && pd != d)
        ns = dict_sym(d, "classnamespace");
    symbol *mine = is_empty(x->p_classnamespace) ? csym_box : x->p_classnamespace;
    if (!is_empty(ns) && ns != mine) {
        object_error((object *)x, "cannot paste from %s into %s", ns->s_name, mine->s_name);
        return -1;
    }
    // 2.-3. The paste's scope and a fallback application version.
    paste_scope scope(x, pd);
    add_fallback_appversion(pd);
    // 4. Name conflicts with boxes already there.
    t_dictionary *conflicts = dictionary_new();
    long conflict = 0;
    if (conflicts)
        jpatcher_definestylesfromdictionary(x, pd, conflicts, &conflict);
    // 5. Parameters.
    restore_parameters(x, pd);
    // 6.-7. The boxes, the plainest cord entries of a load held compactly meanwhile.
    const std::vector<plain_cord> held = hold_plain_cords(pd);
    make_boxes(x, pd, conflicts, conflict != 0);
    if (conflicts)
        object_free(conflicts);
    // The boxes' entries of a load are freed by now, in blocks of their own sizes: gathered, they serve the
    // cords, which are of other sizes, instead of each cord taking fresh memory.
    if (pd == jpatcher_load_consumable())
        sysmem_gather();
    // 8.-9. The cords and groups.
    make_cords(x, pd, held);
    jboxgroup_restorefromdictionary(x, pd);
    return 0;
}

long jpatcher_pastefrombinbuf(t_jpatcher *x, struct _binbuf *b, long flag)
{
    if (!x || !b)
        return 0;
    const long depth = loader_framedepth(b);
    if (depth > PATCHER_MAXNESTING) {
        object_error((object *)x, "patchers nested %ld levels deep, deeper than the %d levels allowed: not pasted",
                     depth, (int)PATCHER_MAXNESTING);
        return 0;
    }
    const short savedpath = path_getdefault();
    if (x->p_path)
        path_setdefault((short)x->p_path, 0);
    // "#n" in the text stays as written.
    atom args[10];
    for (int i = 0; i < 10; i++) {
        char name[4];
        std::snprintf(name, sizeof name, "#%d", i);
        atom_setsym(args + i, gensym(name));
    }
    object *savedpatcher = csym_patcher->s_thing;
    object *savedP = csym_pound_P->s_thing;
    // The text's "#P pop" of the patcher it was handed gives back the bindings before this reading (not those
    // of the patcher's making, long gone); "#B" is given back afterwards like the others.
    object *savedB = csym_pound_B->s_thing;
    object *savedPO = psym_pound_PO->s_thing;
    csym_patcher->s_thing = (object *)x;
    csym_pound_P->s_thing = (object *)x;
    // Only text given the flag takes a patcher through "#PO"; any other text must not take (and so clear) one
    // handed to another text that is still being read.
    psym_pound_PO->s_thing = flag ? (object *)x : nullptr;
    if (x->p_fontrecord)
        x->p_fontrecord->f_number = -1;
    x->p_linecount = 0;
    // What the text's creation lines make and no later line of it claims (a box taking its object) belongs to
    // nobody: it is freed here, not left behind, whether it was the last thing made or a later "#N" line
    // replaced it.
    newest_frame_enter(1);
    if (flag)
        jpatcher_legacy_handover_begin(x, savedP, savedB);
    binbuf_eval(b, 10, args, nullptr);
    if (flag)
        jpatcher_legacy_handover_end();
    newest_frame_end(nullptr);
    csym_pound_P->s_thing = savedP;
    csym_pound_B->s_thing = savedB;
    csym_patcher->s_thing = savedpatcher;
    psym_pound_PO->s_thing = savedPO;
    if (x->p_fontrecord)
        x->p_fontrecord->f_number = -1;
    x->p_linecount = 0;
    path_restoredefault(savedpath);
    return 0;
}

void jpatcher_toolbarmods_fromdictionary(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    struct {
        const char *key;
        t_linklist **list;
    } lists[] = {{"toolbaradditions", &x->p_toolbarinclusions}, {"toolbarexclusions", &x->p_toolbarexclusions}};
    for (auto &l : lists) {
        for (atom &a : entries_of(d, l.key)) {
            if (atom_gettype(&a) != A_SYM)
                continue;
            if (!*l.list) {
                *l.list = linklist_new();
                if (!*l.list)
                    break;
                linklist_flags(*l.list, OBJ_FLAG_REF);   // symbols, never freed
            }
            linklist_append(*l.list, atom_getsym(&a));
        }
    }
}

void jpatcher_definestylesfromdictionary(t_jpatcher *x, struct _dictionary *d, struct _dictionary *conflicts,
                                         long *conflict)
{
    if (!x || !d)
        return;
    for (atom &a : entries_of(d, "styles")) {
        t_dictionary *sd = as_dictionary(&a);
        if (!sd)
            continue;
        long clash = 0;
        style_mergetopatcher(x, sd, &clash);
        symbol *name = dict_sym(sd, "name");
        if (!clash || is_empty(name) || !conflicts)
            continue;
        if (t_dictionary *copy = dictionary_clone(sd))
            dictionary_appenddictionary(conflicts, name, (object *)copy);
        if (conflict)
            *conflict = 1;
    }
}

void jpatcher_checkstylename(t_jpatcher *x, t_jbox *b, struct _dictionary *conflicts)
{
    if (!x || !b || !conflicts || !object_attr_get(b, csym_style))
        return;
    symbol *name = object_attr_getsym(b, csym_style);
    t_dictionary *incoming = is_empty(name) ? nullptr : sub_dictionary(conflicts, name->s_name);
    if (incoming)
        style_applydifferences(x, b, name, incoming);
}

void jpatcher_restoredependencies(t_jpatcher *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    if (!dictionary_entryisatomarray(d, psym_dependencies)) {
        if (x->p_dependencies)
            object_free(x->p_dependencies);
        x->p_dependencies = nullptr;
        return;
    }
    object *project = x->p_project;
    for (atom &a : entries_of(d, "dependencies")) {
        t_dictionary *entry = as_dictionary(&a);
        symbol *name = entry ? dict_sym(entry, "name") : nullptr;
        symbol *typesym = entry ? dict_sym(entry, "type") : nullptr;
        if (is_empty(name))
            continue;
        t_fourcc type = 0;
        if (!is_empty(typesym))
            fileformat_symtofiletype(typesym, &type);
        if (!project) {
            jpatcher_adddependency(x, name, type);
            continue;
        }
        char filename[MAX_PATH_CHARS];
        std::snprintf(filename, sizeof filename, "%s", name->s_name);
        if (std::strlen(name->s_name) >= sizeof filename)
            continue;   // a cut name would be another file
        short path = 0;
        t_fourcc found = 0;
        const bool folder = type == PLIX_FOURCC('f', 'o', 'l', 'd');
        if (folder) {
            if (locatefile_extended(filename, &path, &found, &type, 1) != 0)
                continue;
            object_method(project, csym_addfolder, (void *)(t_ptr_int)path);
        } else {
            char leaf[MAX_PATH_CHARS];
            if (path_frompathname(name->s_name, &path, leaf) != 0)
                continue;
            object_method(project, csym_add, gensym(leaf), (void *)(t_ptr_int)path);
        }
    }
    if (project)
        object_method(project, csym_update);
}

} // extern "C"
