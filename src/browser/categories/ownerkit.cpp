/*
** The category owners' shared pieces (see ownerkit.h).
*/
#include "browser/categories/ownerkit.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/themes/jcolor.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <set>

// Builds the small tab and category dictionaries and the display texts the owners ask for, and
// makes, drives and frees the boxes of an option row. The dictionaries are new ones for the
// caller, while the reading functions answer a default where an entry is absent. The option
// functions rest on the box functions: layout makes a row once and afterwards only sends it
// values, and freeing detaches the owner before the box goes. Box pointers live in the owner's
// t_ownerkit_option, so the owner must pass a box's "free" notice to ownerkit_forgetbox or keep a
// dangling pointer.
t_dictionary *ownerkit_tabs(bool all, const std::vector<symbol *> &names, const char *owner, bool *said)
{
    t_dictionary *d = dictionary_new();
    t_atomarray *tabs = atomarray_new(0, nullptr);
    if (!d || !tabs) {
        if (d)
            object_free(d);
        if (tabs)
            object_free(tabs);
        return nullptr;
    }
    atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN);
    long count = 0;
    auto add = [&](symbol *label) {
        t_dictionary *tab = dictionary_new();
        if (!tab)
            return;
        dictionary_appendsym(tab, gensym("label"), label);
        atom a;
        atom_setobj(&a, tab);
        atomarray_appendatom(tabs, &a);
        count++;
    };
    if (all)
        add(gensym_tr("All"));
    size_t i = 0;
    // The limit is on tabs, not names, so "All" uses up one place: with all set and 150 names, 99
    // are added, i stops at 99 and the message reports 51 left out.
    for (; i < names.size() && count < OWNERKIT_MAXTABS; i++)
        add(names[i]);
    if (i < names.size() && said && !*said) {
        *said = true;
        error("%s: %ld categories left out of the tabs (at most %d tabs)", owner, (long)(names.size() - i),
              OWNERKIT_MAXTABS);
    }
    assert(count <= OWNERKIT_MAXTABS);
    // From here the array goes out inside d, and the caller gets only d to look after.
    dictionary_appendatomarray(d, gensym("tabs"), (object *)tabs);
    dictionary_appendlong(d, gensym("defaultvalue"), 0);
    return d;
}

t_dictionary *ownerkit_category(symbol *name)
{
    t_dictionary *d = dictionary_new();
    // A null name leaves the key out, which ownerkit_getcategory reads back as the empty symbol.
    if (d && name)
        dictionary_appendsym(d, gensym("category"), name);
    return d;
}

symbol *ownerkit_getcategory(t_dictionary *d)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym("category"), &s) != 0 || !s)
        return gensym("");
    return s;
}

std::string ownerkit_cutlastdot(const char *name)
{
    if (!name)
        return "";
    const char *dot = std::strrchr(name, '.');
    // Only the last dot counts: "kick.v2.wav" gives "kick.v2", and ".wav" gives an empty text.
    return dot ? std::string(name, (size_t)(dot - name)) : std::string(name);
}

std::string ownerkit_cutat(const char *name, const char *mark)
{
    if (!name)
        return "";
    const char *at = std::strstr(name, mark);
    return at ? std::string(name, (size_t)(at - name)) : std::string(name);
}

std::string ownerkit_escape(const char *text)
{
    std::string out;
    // One pass over the source text, so the ampersand of an entity just written is not escaped a
    // second time. Null reads as empty, and quotes pass unchanged.
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p == '&')
            out += "&amp;";
        else if (*p == '<')
            out += "&lt;";
        else if (*p == '>')
            out += "&gt;";
        else
            out += *p;
    }
    return out;
}

// Tries the entry as a string first, then as a symbol. def must not be null, since it is turned
// into a std::string.
std::string ownerkit_text(t_dictionary *d, const char *key, const char *def)
{
    if (!d)
        return def;
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) == 0 && s)
        return s;
    symbol *sym = nullptr;
    if (dictionary_getsym(d, gensym(key), &sym) == 0 && sym)
        return sym->s_name;
    return def;
}

t_dictionary *ownerkit_metadata(t_dictionary *row)
{
    t_dictionary *m = nullptr;
    if (!row || dictionary_getdictionary(row, gensym("metadata"), (object **)&m) != 0)
        return nullptr;
    return m;
}

// ---- the panel's option row and the owners' boxes

object *ownerkit_newbox(object *patcher, const char *text)
{
    // The text goes through "%s" so that a percent sign in a label or font name is not taken for a
    // format.
    object *box = patcher ? newobject_sprintf(patcher, "%s", text) : nullptr;
    if (!box && patcher) {
        // Said once per class: the panel lays its boxes out again at every resize.
        static std::set<std::string> said;
        const char *cls = std::strstr(text, "@plixclass ");
        // 11 is the length of "@plixclass ", so "@plixclass radiogroup @itemtype 1" gives
        // "radiogroup". Text without that mark is remembered whole.
        std::string name = cls ? std::string(cls + 11, std::strcspn(cls + 11, " ")) : std::string(text);
        if (said.insert(name).second)
            error("browser: could not make the panel's %s box (its class comes with a plug-in bundle)", name.c_str());
    }
    return box;
}

long ownerkit_boxvalue(object *box, double *value, long count)
{
    long ac = 0;
    atom *av = nullptr;
    // Fewer atoms than asked for is a failure as well; value is then left untouched, and an array
    // that did arrive is still freed.
    if (!box || object_getvalueof(box, &ac, &av) != 0 || ac < count || !av) {
        if (av)
            sysmem_freeptr(av);
        return -1;
    }
    for (long i = 0; i < count; i++)
        value[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    return 0;
}

void ownerkit_boxsend(object *box, const char *msg, std::initializer_list<double> values)
{
    if (!box)
        return;
    // Room for four numbers; further ones are dropped.
    atom av[4];
    long ac = 0;
    for (double v : values)
        if (ac < 4) {
            // Whole numbers go out as integer atoms and the rest as floats: 1.0 is sent as 1, 0.5
            // as 0.5.
            if (v == (double)(t_atom_long)v)
                atom_setlong(av + ac++, (t_atom_long)v);
            else
                atom_setfloat(av + ac++, v);
        }
    object_method_typed(box, gensym(msg), ac, av, nullptr);
}

void ownerkit_freebox(object *owner, object **box)
{
    if (!box || !*box)
        return;
    // The owner's pointer is cleared before anything is torn down, so a "free" notice that arrives
    // meanwhile no longer matches in ownerkit_forgetbox.
    object *b = *box;
    *box = nullptr;
    object_detach_byptr(owner, b);
    // A box that sits in a patcher has to be deleted through it; one without a patcher is freed
    // directly.
    if (t_jpatcher *p = jbox_get_patcher((t_jbox *)b))
        jpatcher_deleteobj(p, (t_jbox *)b);
    else
        object_free(b);
}

int ownerkit_forgetbox(object **box, symbol *msg, void *sender)
{
    // sender is only compared as an address, never followed. Other messages from the box also
    // answer 1 but keep the pointer.
    if (!box || !*box || sender != *box)
        return 0;
    if (msg == csym_free)
        *box = nullptr;
    return 1;
}

void ownerkit_option_layout(t_ownerkit_option *o, object *owner, object *patcher, const t_rect *r, double dx,
                            double labeldx, double dy, double h, const char *text, long value)
{
    // An existing box keeps the place it was made at: neither patcher nor r is looked at on this
    // path.
    if (o->box) {
        ownerkit_boxsend(o->box, "set", {(double)value});
        return;
    }
    if (!patcher || !r)
        return;
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "@plixclass radiogroup @itemtype 1 @size 1 @patching_rect %.2f %.2f %.2f %.2f @bgcolor 0 0 0 0",
                  r->x + dx, r->y + dy, 24.0, h);
    o->box = ownerkit_newbox(patcher, buf);
    // Without the check box no label is made either, and as o->box is still null the next layout
    // tries again.
    if (!o->box)
        return;
    jcolor_linkcolor(o->box, gensym("toolbar_enabled_off"), gensym("activecolor"));
    const std::string font = systemfontname();
    std::snprintf(buf, sizeof buf,
                  "@plixclass comment @patching_rect %.2f %.2f %.2f %.2f @fontsize 11 @fontname %s @text %s",
                  r->x + labeldx, r->y + dy, 115.0, h, font.c_str(), mayquote(gensym_tr(text)->s_name));
    o->label = ownerkit_newbox(patcher, buf);
    if (o->label) {
        jcolor_linkcolor(o->label, gensym("toolbar_enabled_off"), gensym("textcolor"));
        object_attach_byptr_register(owner, o->label, csym_box);
    }
    ownerkit_boxsend(o->box, "set", {(double)value});
    // Attached after the first "set", so the owner is not yet a client of the box while its
    // starting value goes in.
    object_attach_byptr_register(owner, o->box, csym_box);
}

void ownerkit_option_free(t_ownerkit_option *o, object *owner)
{
    ownerkit_freebox(owner, &o->box);
    ownerkit_freebox(owner, &o->label);
}
