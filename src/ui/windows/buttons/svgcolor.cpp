/*
** The "svgcolor" box class (svgcolor.h).
** Invariants: every table count is within 0..8; the component pointer is a safe pointer made with the box and
** deleted with it; the view the box is attached to is forgotten when it frees itself or hides the box.
*/
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/buttons/SvgButtonComponent.h"

#include "data/dictobj.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"

#include <cassert>
#include <cstddef>
#include <cstring>

namespace {

// Keeps the state of an SVG button box and passes it to the component that draws it. Messages and
// attributes store their value in the box first and then tell the component, if there is one;
// svgcolor_newpatcherview replays the stored settings to each new component, so they outlast a
// change of view. Colour pairs go into five remap tables, which are read back through "getremap"
// or svgcolor_getremap. The order of these names must match the SVGCOLOR_REMAP_ values, because a
// name's position is used as the table index: "remap_mousedown" is at 2, as is
// SVGCOLOR_REMAP_MOUSEDOWN.
const char *const k_svgcolor_tables[5] = {"remap_global", "remap_mouseover", "remap_mousedown", "remap_on",
                                          "remap_off"};

// The t_jbox must stay first, since the box is cast to and from a plain object pointer. Many
// fields are read and written by attributes through their offset, so a field's type must agree
// with the type named for it in svgcolor_initclass.
typedef struct _svgcolor {
    t_jbox s_box;
    juce::Component::SafePointer<SvgButtonComponent> *s_component;
    // The view the box is attached to, or null; svgcolor_vis sets it only together with an
    // attachment.
    object *s_view;
    symbol *s_filename;
    symbol *s_dataname;
    symbol *s_dragrole;
    t_atom_long s_dataindex;
    // The number last received by "int", kept whole; the component is only told whether it is
    // zero.
    t_atom_long s_value;
    char s_togglemode;
    char s_draggable;
    char s_freesize;
    char s_pulsating;
    char s_visible;
    char s_drawcontentarea;
    t_svgcolor_remap s_remap[5];
    t_dictionary *s_dictionary;
    t_atom_long s_bordersize;
    // Storage the four state-remap attributes read back: what was last set through each.
    double s_stateremap[4][4];
} t_svgcolor;

plixclass *s_svgcolor_class;

// Null while no component exists, which is normal before a view is made and after it is freed.
// Callers then just keep the stored value.
SvgButtonComponent *svgcolor_component(t_svgcolor *x)
{
    return x && x->s_component ? x->s_component->getComponent() : nullptr;
}

void svgcolor_repaint(t_svgcolor *x)
{
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->repaint();
}

// Compares exactly, with no tolerance and with alpha included: sources that differ only in alpha 1
// and 0.5 are two separate entries.
bool svgcolor_same(const t_jrgba &a, const t_jrgba &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// Replaces the target when the source is already in the table, otherwise appends the pair. This is
// what keeps each source colour from appearing twice through the remap messages.
void svgcolor_addentry(t_svgcolor_remap &t, const t_jrgba &src, const t_jrgba &dst)
{
    assert(t.count >= 0 && t.count <= SVGCOLOR_REMAP_ENTRIES);
    for (long i = 0; i < t.count; i++)
        if (svgcolor_same(t.source[i], src)) {
            t.target[i] = dst;
            return;
        }
    // Tested after the search, so a full table still accepts a new target for a source it holds.
    // With 8 entries held, a ninth source is dropped without a message.
    if (t.count >= SVGCOLOR_REMAP_ENTRIES)
        return;
    t.source[t.count] = src;
    t.target[t.count] = dst;
    t.count++;
}

// Gives an index fit for s_remap, or -1 for a null or unknown name; callers must test for -1
// before indexing.
long svgcolor_tableof(symbol *s)
{
    for (long i = 0; i < 5; i++)
        if (s && std::strcmp(s->s_name, k_svgcolor_tables[i]) == 0)
            return i;
    return -1;
}

// Serves all five remap messages; the name the message arrived under picks the table.
void svgcolor_remap(t_svgcolor *x, symbol *s, long argc, atom *argv)
{
    const long table = svgcolor_tableof(s);
    if (table < 0)
        return;
    // The first four numbers form the source and the next four the target: "remap_on 0 0 0 1 1 0 0
    // 1" stores source {0, 0, 0, 1} and target {1, 0, 0, 1} in table 3. Arguments after the eighth
    // are ignored.
    if (argc < 8 || !argv) {
        object_error((object *)x, "%s requires 8 arguments", s->s_name);
        return;
    }
    const t_jrgba src{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    const t_jrgba dst{atom_getfloat(argv + 4), atom_getfloat(argv + 5), atom_getfloat(argv + 6),
                      atom_getfloat(argv + 7)};
    svgcolor_addentry(x->s_remap[table], src, dst);
    svgcolor_repaint(x);
}

void svgcolor_clear(t_svgcolor *x, symbol *, long argc, atom *argv)
{
    // A table name empties that table alone, and an unknown name empties none. Without a leading
    // symbol, all five are emptied.
    if (argc > 0 && argv && atom_gettype(argv) == A_SYM) {
        const long table = svgcolor_tableof(atom_getsym(argv));
        if (table >= 0)
            x->s_remap[table].count = 0;
    } else {
        // Resetting the count is enough: the old colours stay in the arrays, but readers stop at
        // the count.
        for (t_svgcolor_remap &t : x->s_remap)
            t.count = 0;
    }
    svgcolor_repaint(x);
}

/* The setter of "off_remap", "mouseover_remap", "mousedown_remap" and "on_remap": the first entry's target. */
t_plixerr svgcolor_setstateremap(t_svgcolor *x, object *attr, long argc, atom *argv)
{
    // Four attributes share this setter, so the attribute object is asked which of them is being
    // set.
    symbol *name = attr ? (symbol *)object_method(attr, csym_getname) : nullptr;
    // The table and the slot are numbered differently: "off_remap" fills table 4 but slot 0, while
    // "on_remap" has 3 for both. The slot must follow the order of stateattrs in
    // svgcolor_initclass, which fixes where each attribute reads its values.
    long table = -1, slot = -1;
    if (name == gensym("off_remap"))
        table = SVGCOLOR_REMAP_OFF, slot = 0;
    else if (name == gensym("mouseover_remap"))
        table = SVGCOLOR_REMAP_MOUSEOVER, slot = 1;
    else if (name == gensym("mousedown_remap"))
        table = SVGCOLOR_REMAP_MOUSEDOWN, slot = 2;
    else if (name == gensym("on_remap"))
        table = SVGCOLOR_REMAP_ON, slot = 3;
    // Anything but exactly four values is ignored and still reported as no error.
    if (table < 0 || argc != 4 || !argv)
        return PLIX_ERR_NONE;
    t_svgcolor_remap &t = x->s_remap[table];
    // An empty table gets a first entry with an all-zero source. In a table already filled by a
    // remap message, the first entry keeps its source and only its target changes.
    if (t.count == 0) {
        t.source[0] = t_jrgba{0, 0, 0, 0};
        t.count = 1;
    }
    t.target[0] =
        t_jrgba{atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
    for (long i = 0; i < 4; i++)
        x->s_stateremap[slot][i] = atom_getfloat(argv + i);
    svgcolor_repaint(x);
    return PLIX_ERR_NONE;
}

t_plixerr svgcolor_setfilename(t_svgcolor *x, object *, long argc, atom *argv)
{
    if (argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return PLIX_ERR_NONE;
    // Stored even when no component exists; svgcolor_newpatcherview then hands the name to the
    // constructor of the next one.
    x->s_filename = atom_getsym(argv);
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setFilename(x->s_filename);
    return PLIX_ERR_NONE;
}

t_plixerr svgcolor_settogglemode(t_svgcolor *x, object *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_NONE;
    x->s_togglemode = (char)(atom_getlong(argv) != 0);
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setToggleMode(x->s_togglemode != 0);
    return PLIX_ERR_NONE;
}

t_plixerr svgcolor_setvisible(t_svgcolor *x, object *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_NONE;
    x->s_visible = (char)(atom_getlong(argv) != 0);
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setVisible(x->s_visible != 0);
    return PLIX_ERR_NONE;
}

t_plixerr svgcolor_setdrawcontentarea(t_svgcolor *x, object *, long argc, atom *argv)
{
    if (argc < 1 || !argv)
        return PLIX_ERR_NONE;
    x->s_drawcontentarea = (char)(atom_getlong(argv) != 0);
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setDrawContentArea(x->s_drawcontentarea != 0);
    return PLIX_ERR_NONE;
}

void svgcolor_int(t_svgcolor *x, t_atom_long n)
{
    x->s_value = n;
    // Any non-zero number counts as on: 5 leaves 5 in s_value and gives the component 1.
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setOnState(n != 0 ? 1 : 0);
    jbox_redraw(&x->s_box);
}

void svgcolor_pulsate(t_svgcolor *x, t_atom_long n)
{
    const char on = (char)(n != 0);
    // The argument is reduced to 0 or 1 first, so "pulsate 2" after "pulsate 1" changes nothing
    // and does not reach the component again.
    if (on == x->s_pulsating)
        return;
    x->s_pulsating = on;
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->setPulsing(on != 0);
}

// Stores nothing in the box, so without a component the message has no effect.
void svgcolor_reload(t_svgcolor *x)
{
    if (SvgButtonComponent *c = svgcolor_component(x))
        c->reload();
}

void svgcolor_dictionary(t_svgcolor *x, symbol *name)
{
    // The new dictionary is retained before the old one is released, so naming the dictionary
    // already held cannot drop its last reference. An unknown name leaves the old dictionary, name
    // and role as they were.
    t_dictionary *d = name ? dictobj_findregistered_retain(name) : nullptr;
    if (!d) {
        object_error((object *)x, "no dictionary named %s", name ? name->s_name : "");
        return;
    }
    if (x->s_dictionary)
        dictobj_release(x->s_dictionary);
    x->s_dictionary = d;
    x->s_dataname = name;
    // Replaces the role "object" set in svgcolor_new, and only once a dictionary has been found.
    x->s_dragrole = gensym("patcherdictionary");
}

void svgcolor_getname(t_svgcolor *x, symbol **name)
{
    if (name)
        *name = x->s_dataname;
}

// Each output pointer may be null and is then skipped. Arrays that are given need room for
// SVGCOLOR_REMAP_ENTRIES colours, since up to that many are written. A bad index writes nothing,
// not even the count.
void svgcolor_getremap_method(t_svgcolor *x, long index, long *count, t_jrgba *source, t_jrgba *target)
{
    if (index < 0 || index >= 5)
        return;
    const t_svgcolor_remap &t = x->s_remap[index];
    if (count)
        *count = t.count;
    for (long i = 0; i < t.count; i++) {
        if (source)
            source[i] = t.source[i];
        if (target)
            target[i] = t.target[i];
    }
}

void svgcolor_forgetview(t_svgcolor *x)
{
    if (x->s_view)
        object_detach_byptr(x, x->s_view);
    x->s_view = nullptr;
}

void *svgcolor_notify(t_svgcolor *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The view is going away by itself, so the pointer is dropped without detaching;
    // svgcolor_forgetview must not reach it later.
    if (sender && sender == x->s_view && msg == csym_free)
        x->s_view = nullptr;
    return jbox_notify(&x->s_box, s, msg, sender, data);
}

void svgcolor_vis(t_svgcolor *x, object *view)
{
    // Ignoring the view already held avoids a second attachment, which the single detach in
    // svgcolor_forgetview would not match.
    if (!view || view == x->s_view)
        return;
    svgcolor_forgetview(x);
    object_attach_byptr_register(x, view, csym_nobox);
    x->s_view = view;
}

void svgcolor_invis(t_svgcolor *x, object *view)
{
    if (view && view == x->s_view)
        svgcolor_forgetview(x);
}

void svgcolor_newpatcherview(t_svgcolor *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new SvgButtonComponent(&x->s_box.b_ob, view, x->s_filename);
    c->setVisible(x->s_visible != 0);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    // The parent shows whether the view took ownership. Only a component that was taken is stored,
    // so the setters never reach one that is deleted here.
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    *x->s_component = c;
    // The constructor was given only the box, the view and the file name, so the other settings
    // are replayed from the box. A new setting that the component must know needs a line here as
    // well as in its setter.
    c->setToggleMode(x->s_togglemode != 0);
    c->setOnState(x->s_value != 0 ? 1 : 0);
    // The meaning is inverted: s_freesize 0, the default, keeps the drawing's proportions.
    c->setKeepProportions(x->s_freesize == 0);
    c->setDrawContentArea(x->s_drawcontentarea != 0);
    if (x->s_pulsating)
        c->setPulsing(true);
}

void svgcolor_freepatcherview(t_svgcolor *x, object *)
{
    *x->s_component = nullptr;
}

void *svgcolor_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_svgcolor_class)
        return nullptr;
    auto *x = static_cast<t_svgcolor *>(object_alloc(s_svgcolor_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->s_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->s_box.b_firstin = &x->s_box.b_ob;
    // Made empty, before the attributes are processed, so that svgcolor_component can be called
    // from any setter.
    x->s_component = new juce::Component::SafePointer<SvgButtonComponent>();
    x->s_view = nullptr;
    x->s_filename = csym_emptyname;
    x->s_dataname = csym_emptyname;
    x->s_dragrole = gensym("object");
    x->s_dataindex = 0;
    x->s_value = 0;
    x->s_togglemode = 0;
    x->s_draggable = 1;
    x->s_freesize = 0;
    x->s_pulsating = 0;
    x->s_visible = 1;
    x->s_drawcontentarea = 0;
    for (t_svgcolor_remap &t : x->s_remap)
        t.count = 0;
    x->s_dictionary = nullptr;
    x->s_bordersize = 0;
    std::memset(x->s_stateremap, 0, sizeof x->s_stateremap);
    // Must follow the defaults above, which would otherwise overwrite the values taken from the
    // dictionary. No view has supplied a component yet, so setters called from here only store.
    attr_dictionary_process(x, d);
    jbox_ready(&x->s_box);
    return x;
}

// Detaches from the view while the box is still whole. The safe pointer is deleted after
// jbox_free, so anything that calls back into the box during it can still ask for the component.
void svgcolor_free(t_svgcolor *x)
{
    svgcolor_forgetview(x);
    jbox_free(&x->s_box);
    if (x->s_dictionary)
        dictobj_release(x->s_dictionary);
    x->s_dictionary = nullptr;
    delete x->s_component;
    x->s_component = nullptr;
}

// An accepted attribute belongs to the class; one that the class refuses is still owned here and
// is freed.
void svgcolor_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

void svgcolor_attrattr(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

} // namespace

void svgcolor_initclass(void)
{
    assert(systhread_ismainthread());
    // Registers the class once; later calls return at once.
    if (s_svgcolor_class)
        return;
    plixclass *c = class_new("svgcolor", PLIX_METHOD(svgcolor_new), PLIX_METHOD(svgcolor_free),
                             (long)sizeof(t_svgcolor), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    svgcolor_attrattr(c, "patching_rect", "default", "float64", "0. 0. 200. 200.");
    symbol *sym = csym_symbol, *chr = csym_char, *lng = csym_long;
    svgcolor_addattr(c, attr_offset_new("filename", sym, 0, nullptr, PLIX_METHOD(svgcolor_setfilename),
                                        (long)offsetof(t_svgcolor, s_filename)));
    svgcolor_attrattr(c, "filename", "save", "long", "1");
    svgcolor_attrattr(c, "filename", "paint", "long", "1");
    svgcolor_addattr(c, attr_offset_new("dataname", sym, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_dataname)));
    svgcolor_attrattr(c, "dataname", "save", "long", "1");
    svgcolor_addattr(c,
                     attr_offset_new("dataindex", lng, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_dataindex)));
    svgcolor_attrattr(c, "dataindex", "save", "long", "1");
    svgcolor_addattr(c, attr_offset_new("togglemode", chr, 0, nullptr, PLIX_METHOD(svgcolor_settogglemode),
                                        (long)offsetof(t_svgcolor, s_togglemode)));
    svgcolor_attrattr(c, "togglemode", "save", "long", "1");
    svgcolor_addattr(c, attr_offset_new("dragrole", sym, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_dragrole)));
    svgcolor_addattr(c,
                     attr_offset_new("draggable", chr, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_draggable)));
    svgcolor_attrattr(c, "draggable", "save", "long", "1");
    svgcolor_attrattr(c, "draggable", "style", "symbol", "onoff");
    svgcolor_attrattr(c, "draggable", "label", "symbol", "Draggable");
    svgcolor_addattr(c, attr_offset_new("freesize", chr, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_freesize)));
    svgcolor_addattr(c, attr_offset_new("visible", chr, 0, nullptr, PLIX_METHOD(svgcolor_setvisible),
                                        (long)offsetof(t_svgcolor, s_visible)));
    svgcolor_addattr(c,
                     attr_offset_new("bordersize", lng, 0, nullptr, nullptr, (long)offsetof(t_svgcolor, s_bordersize)));
    svgcolor_addattr(c, attr_offset_new("drawcontentarea", chr, 0, nullptr, PLIX_METHOD(svgcolor_setdrawcontentarea),
                                        (long)offsetof(t_svgcolor, s_drawcontentarea)));
    // Listed in slot order, not in the order of the remap tables; svgcolor_setstateremap relies on
    // the same order.
    const char *const stateattrs[4] = {"off_remap", "mouseover_remap", "mousedown_remap", "on_remap"};
    for (long i = 0; i < 4; i++) {
        // Each attribute covers one row of four doubles in s_stateremap. For i = 2 the offset is 8
        // * 4 * 2 = 64 bytes past its start, the row that the setter fills as slot 2 for
        // "mousedown_remap".
        svgcolor_addattr(c, attr_offset_array_new(stateattrs[i], csym_float64, 4, 0, nullptr,
                                                  PLIX_METHOD(svgcolor_setstateremap), 0,
                                                  (long)(offsetof(t_svgcolor, s_stateremap) + sizeof(double) * 4 * i)));
        svgcolor_attrattr(c, stateattrs[i], "paint", "long", "1");
    }
    // Registers one method under all five table names; svgcolor_remap tells them apart by the
    // message name.
    for (const char *m : k_svgcolor_tables)
        class_addmethod(c, PLIX_METHOD(svgcolor_remap), m, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_clear), "clear", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_pulsate), "pulsate", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_reload), "reload", 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_dictionary), "dictionary", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_getremap_method), "getremap", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(svgcolor_freepatcherview), "freepatcherview", A_CANT, 0);
    class_register(csym_box, c);
    s_svgcolor_class = c;
}

bool svgcolor_getremap(object *box, long index, t_svgcolor_remap *out)
{
    if (!out)
        return false;
    // Cleared before the tests, so a caller that ignores the result still sees an empty table.
    out->count = 0;
    // The class is compared before the cast, which checks nothing itself. The index is tested here
    // too, because svgcolor_getremap_method returns nothing that could report a bad one.
    if (!box || !s_svgcolor_class || object_class(box) != s_svgcolor_class || index < 0 || index >= 5)
        return false;
    svgcolor_getremap_method(reinterpret_cast<t_svgcolor *>(box), index, &out->count, out->source, out->target);
    return true;
}
