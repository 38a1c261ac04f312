/*
** The "markup" box (markup.h). The box keeps its text across views; each view gets a new MarkupComponent,
** owned by the view's box component, and the box refers to the one made last through a SafePointer, so it
** never uses a component its view has freed; when the box goes, every view's component forgets it. Invariants: the text is null or a memory block the box owns;
** the element table owns every definition in it; a component's owner is this box while the box lives.
*/
#include "ui/windows/markup/markup.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/atomtext.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markuplayout.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// Keeps a box's marked-up source text and lays it out into the component of the view made last.
// Text arrives by messages or the text attribute; settext stores a copy, and markup_layout parses
// it with the element table. A clicked link comes back as "action" to markup_action, which
// evaluates it, sends it to the listener or puts it out of the outlet, as the attributes choose.
// markup_initclass has to run first: until then markup_new makes nothing and markup_of answers
// null.
typedef struct _markup {
    t_jbox m_box;
    // The component that markup_layout and the setters work on; markup_new allocates it and
    // markup_free deletes it, as with m_views.
    juce::Component::SafePointer<MarkupComponent> *m_component;
    std::vector<juce::Component::SafePointer<MarkupComponent>> *m_views;   // every view's component
    t_outlet *m_outlet;
    t_atom_long m_border;
    char *m_text;
    t_jrgba m_textcolor;
    t_jrgba m_linkcolor;
    t_jrgba m_bgcolor;
    // When set, it receives link targets in place of the outlet.
    object *m_listener;
    symbol *m_listenermessage;
    // 0 left, 1 centre, 2 right; stored as given, and any other value is shown as left.
    t_atom_long m_justification;
    // m_evaluatehref is tested before m_preservehref and so wins when both are set. m_noviewport
    // is read when a view's component is made, so a change shows in the next view.
    char m_linkunderline, m_linkbold, m_preservehref, m_noviewport, m_evaluatehref;
    char m_documentation;   // the text comes from documentation: its command links are inert
    t_hashtab *m_elements;
} t_markup;

plixclass *s_markup_class;
symbol *s_text, *s_action;

t_markup *markup_of(object *o)
{
    // The cast holds because the box, with its object header, is the first thing in t_markup; the
    // class test keeps other objects out.
    return o && s_markup_class && object_class(o) == s_markup_class ? reinterpret_cast<t_markup *>(o) : nullptr;
}

MarkupComponent *markup_component_of(t_markup *x)
{
    // The SafePointer turns null when the view deletes the component, so callers must expect null
    // even after a view has existed.
    return x->m_component ? x->m_component->getComponent() : nullptr;
}

juce::Justification justification_flags(t_atom_long j)
{
    // JUCE's flags: 1 is left, 2 is right, and 36 is 4 + 32, centred across and down.
    return juce::Justification(j == 2 ? 2 : j == 1 ? 36 : 1);
}

void settext(t_markup *x, const char *text)
{
    char *copy = nullptr;
    if (text) {
        const size_t n = std::strlen(text);
        // The copy is made before the old block is freed, so a failed allocation loses nothing.
        // The extra byte holds the terminator. A null text skips this and just drops the old one.
        copy = static_cast<char *>(sysmem_newptr((long)n + 1));
        if (!copy)
            return;   // out of memory: the old text stays
        std::memcpy(copy, text, n + 1);
    }
    if (x->m_text)
        sysmem_freeptr(x->m_text);
    x->m_text = copy;
}

void markup_layout(t_markup *x)
{
    MarkupComponent *c = markup_component_of(x);
    // Without a view or a text there is nothing to do; newpatcherview lays out a stored text when
    // a view comes.
    if (!c || !x->m_text)
        return;
    t_layout *l = layout_new();
    if (!l)
        return;
    // The component, colours, font and link style are handed over before the parse that uses them.
    layout_setcomponent(l, c);
    layout_setbgcolor(l, &x->m_bgcolor);
    layout_setjustification(l, (long)x->m_justification);
    symbol *font = jbox_get_fontname(&x->m_box);
    layout_setinitialfont(l, font ? font : gensym(""), (long)jbox_get_fontsize(&x->m_box), &x->m_textcolor);
    layout_setlinkstyle(l, x->m_linkbold, x->m_linkunderline, &x->m_linkcolor);
    layout_initparsing(l, x->m_text, x->m_elements);
    const long ok = layout_parse(l);
    // Appending does not lay out by itself; resized does, and it runs after a failed parse as
    // well.
    c->resized();
    if (ok)
        jbox_redraw(&x->m_box);
    else {
        object_error(&x->m_box.b_ob, "parsing error at line %ld: %s", layout_errorline(l), layout_errorstring(l));
        object_error(&x->m_box.b_ob, "text: %s", layout_wrappedtext(l));
    }
    c->repaint();
    // Freed last: the error messages above read their strings from it. Each layout uses a new
    // parser object.
    object_free(l);
}

void *markup_new(symbol *, long argc, atom *argv)
{
    // The box is built from a dictionary; without one, or before the class exists, creation fails.
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_markup_class)
        return nullptr;
    auto *x = static_cast<t_markup *>(object_alloc(s_markup_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->m_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->m_box.b_firstin = &x->m_box.b_ob;
    x->m_component = new juce::Component::SafePointer<MarkupComponent>();
    x->m_views = new std::vector<juce::Component::SafePointer<MarkupComponent>>();
    x->m_outlet = outlet_new(x, nullptr);
    // Null before the attributes are processed, since settext frees whatever pointer it finds
    // here.
    x->m_text = nullptr;
    x->m_noviewport = 0;
    x->m_documentation = 0;
    x->m_elements = hashtab_new(0);
    // Element definitions are plain memory blocks, not kernel objects, and the flag tells the
    // table so.
    hashtab_flags(x->m_elements, OBJ_FLAG_MEMORY);
    // Runs the attribute setters, which use the component pointer, the text and the table, so it
    // has to follow their set-up.
    attr_dictionary_process(x, d);
    jbox_ready(&x->m_box);
    return x;
}

void markup_free(t_markup *x)
{
    // A view may outlive the box for a moment: none of its components may send to it any more.
    for (auto &c : *x->m_views)
        if (MarkupComponent *m = c.getComponent())
            m->setOwner(nullptr);
    jbox_free(&x->m_box);
    delete x->m_component;
    // Nulled once deleted, so that markup_component_of answers null from here on.
    x->m_component = nullptr;
    delete x->m_views;
    x->m_views = nullptr;
    if (x->m_text)
        sysmem_freeptr(x->m_text);
    x->m_text = nullptr;
    if (x->m_elements)
        object_free(x->m_elements);
    x->m_elements = nullptr;
}

/* "set" quotes symbols holding spaces; "append", "appendset" and "prepend" write them as they are. */
std::string text_of(long ac, atom *av, bool quoted)
{
    return ac > 0 && av ? atoms_text(ac, av, quoted ? 0 : ATOM_GETTEXT_NOQUOTE) : std::string();
}

void markup_set(t_markup *x, symbol *, long ac, atom *av)
{
    // Without arguments this stores an empty string, not null, so the layout still runs and shows
    // the emptied text.
    settext(x, text_of(ac, av, true).c_str());
    markup_layout(x);
}

bool markup_doappendset(t_markup *x, long ac, atom *av)
{
    // Answers whether anything was added, so that the caller lays out only then. "one" with "two
    // three" appended becomes "one two three".
    const std::string add = text_of(ac, av, false);
    if (add.empty())
        return false;
    std::string t = x->m_text ? x->m_text : "";
    t += ' ';
    t += add;
    settext(x, t.c_str());
    return true;
}

// Stores without laying out, so a text can be built up piece by piece and shown by a later "bang"
// or "append".
void markup_appendset(t_markup *x, symbol *, long ac, atom *av) { markup_doappendset(x, ac, av); }

void markup_append(t_markup *x, symbol *, long ac, atom *av)
{
    if (markup_doappendset(x, ac, av))
        markup_layout(x);
}

void markup_prepend2(t_markup *x, const char *s)
{
    if (!s)
        return;
    // Put together in a separate string, because settext frees the old text. "new" before "old"
    // gives "new old"; before an empty text it gives "new" with no trailing space.
    std::string t = s;
    if (x->m_text && x->m_text[0]) {
        t += ' ';
        t += x->m_text;
    }
    settext(x, t.c_str());
    markup_layout(x);
}

void markup_prepend(t_markup *x, symbol *, long ac, atom *av)
{
    const std::string t = text_of(ac, av, false);
    if (!t.empty())
        markup_prepend2(x, t.c_str());
}

void markup_bang(t_markup *x) { markup_layout(x); }

void markup_define_element(t_markup *x, symbol *, long ac, atom *av)
{
    // Six atoms are required: the name, the format and four flags, where any nonzero number counts
    // as set.
    if (ac < 6 || !av) {
        object_error(&x->m_box.b_ob, "not enough arguments for define_element");
        return;
    }
    symbol *name = atom_getsym(&av[0]);
    symbol *format = atom_getsym(&av[1]);
    // Stays all zero unless a seventh atom is given and is a symbol.
    t_jrgba colour = {0, 0, 0, 0};
    if (ac > 6 && atom_gettype(&av[6]) == A_SYM)
        colour = markup_readcolor(atom_getsym(&av[6])->s_name);
    t_markupelement *e = element_new(name, format, atom_getlong(&av[2]) != 0, atom_getlong(&av[3]) != 0,
                                     atom_getlong(&av[4]) != 0, atom_getlong(&av[5]) != 0, &colour);
    // The table owns the definition once it is stored; if storing fails it is still ours to free.
    if (e && hashtab_store(x->m_elements, name, (object *)e) != PLIX_ERR_NONE)
        sysmem_freeptr(e);
}

void markup_undefine_element(t_markup *x, symbol *name)
{
    hashtab_delete(x->m_elements, name);
}

void markup_escapedtext(t_markup *, const char *text, char **out)
{
    if (out)
        *out = markup_escapedtext_util(text);
}

void markup_action(t_markup *x, const char *target)
{
    if (!target)
        return;
    long ac = 0;
    atom *av = nullptr;
    // Documentation is read from files nobody in this patcher wrote: its links may name pages and objects,
    // never run messages.
    if (x->m_evaluatehref && !x->m_documentation) {
        // The target is parsed twice: its third atom must be a symbol, whose text is the message.
        // For a target of three atoms whose last is the symbol "foo 1 2", the second parse gives
        // foo, 1 and 2, and these are evaluated; the first two atoms are not used.
        if (atom_setparse(&ac, &av, target) == PLIX_ERR_NONE && ac >= 3 && atom_gettype(&av[2]) == A_SYM) {
            long mc = 0;
            atom *mv = nullptr;
            if (atom_setparse(&mc, &mv, atom_getsym(&av[2])->s_name) == PLIX_ERR_NONE && mc > 0) {
                if (t_atombuf *b = atombuf_new(mc, mv)) {
                    atombuf_eval(b, 0, nullptr, nullptr);
                    atombuf_free(b);
                }
            }
            sysmem_freeptr(mv);
        }
        sysmem_freeptr(av);
        // Ends here even when nothing could be evaluated: in this mode a target does not reach the
        // listener or the outlet. With m_documentation set the block is skipped and the modes
        // below apply.
        return;
    }
    // The target goes out whole and unparsed, as one C string to the listener or one symbol to the
    // outlet. Further down the listener gets an atom count and an array instead, so its method has
    // to match the mode.
    if (x->m_preservehref) {
        if (x->m_listener)
            object_method(x->m_listener, x->m_listenermessage, target);
        else
            outlet_anything(x->m_outlet, gensym(target), 0, nullptr);
        return;
    }
    // A target that does not parse, or holds no atoms, sends nothing.
    if (atom_setparse(&ac, &av, target) != PLIX_ERR_NONE || ac == 0) {
        sysmem_freeptr(av);
        return;
    }
    // A leading semicolon addresses a named receiver and bypasses listener and outlet. "; foo set
    // 5" parses to four atoms: what is bound to foo gets "set" with 4 - 3 = 1 argument, starting
    // at av + 3. Other targets go on as atoms, limited to 32767 for the outlet because its count
    // is a short.
    if (atom_gettype(&av[0]) == A_SEMI) {
        if (!x->m_documentation && ac >= 3 && atom_gettype(&av[1]) == A_SYM && atom_gettype(&av[2]) == A_SYM) {
            object *rcv = static_cast<object *>(atom_getsym(&av[1])->s_thing);
            // Null when nothing is bound to the name; the click is then dropped.
            if (rcv)
                object_method_typed(rcv, atom_getsym(&av[2]), ac - 3, av + 3, nullptr);
        }
    } else if (x->m_listener)
        object_method(x->m_listener, x->m_listenermessage, (void *)(t_ptr_int)ac, av);
    else
        outlet_atoms(x->m_outlet, (short)std::min<long>(ac, 32767), av);
    // Freed after the sends, since the receivers read the atoms during the call.
    sysmem_freeptr(av);
}

t_plixerr markup_gettextattr(t_markup *x, object *, long *ac, atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    // A new string object for each read, holding "" when there is no text.
    atom_setobj(*av, string_new(x->m_text ? x->m_text : ""));
    return PLIX_ERR_NONE;
}

t_plixerr markup_settextattr(t_markup *x, object *, long ac, atom *av)
{
    // Three forms are taken: an object that answers "getptr" with a C string, a single symbol used
    // literally, and otherwise a list of atoms written out as text.
    if (ac == 1 && av && atom_gettype(av) == A_OBJ && atom_getobj(av)) {
        const char *t = static_cast<const char *>(object_method(atom_getobj(av), gensym("getptr")));
        settext(x, t ? t : "");
    } else if (ac == 1 && av && atom_gettype(av) == A_SYM)
        settext(x, atom_getsym(av)->s_name);
    else {
        const std::string t = text_of(ac, av, true);
        // An empty list leaves the text as it was, unlike "set" without arguments, which empties
        // it.
        if (t.empty())
            return PLIX_ERR_NONE;
        settext(x, t.c_str());
    }
    markup_layout(x);
    return PLIX_ERR_NONE;
}

t_plixerr markup_attr_setborder(t_markup *x, object *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const t_atom_long n = atom_getlong(av);
    // Limited in the wide type before the cast, so a huge number cannot wrap: 20000 gives 10000
    // and -5 gives 0.
    const int b = (int)std::max<t_atom_long>(0, std::min<t_atom_long>(n, 10000));
    x->m_border = b;
    // Set directly because markup_layout returns early when there is no text. A component made
    // later reads m_border instead.
    if (MarkupComponent *c = markup_component_of(x))
        c->setBorderSize(b);
    markup_layout(x);
    return PLIX_ERR_NONE;
}

void markup_setjustification(t_markup *x, t_atom_long j)
{
    x->m_justification = j;
    // No new parse is needed: setJustification lays the existing text out again if the flags
    // changed.
    if (MarkupComponent *c = markup_component_of(x))
        c->getLayout()->setJustification(justification_flags(j));
}

t_plixerr markup_attr_setjustification(t_markup *x, object *, long ac, atom *av)
{
    if (ac >= 1 && av)
        markup_setjustification(x, atom_getlong(av));
    return PLIX_ERR_NONE;
}

void markup_getattrtext(t_markup *x, symbol *name, atom *, long *len, char **text)
{
    // Other names leave both outputs untouched. For "text" the caller receives a block of its own,
    // not the box's, and a length without the terminator; if the allocation fails it gets null and
    // 0.
    if (name != s_text || !len || !text)
        return;
    const char *t = x->m_text ? x->m_text : "";
    const size_t n = std::strlen(t);
    *text = static_cast<char *>(sysmem_newptr((long)n + 1));
    if (*text)
        std::memcpy(*text, t, n + 1);
    *len = *text ? (long)n : 0;
}

void markup_newpatcherview(t_markup *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    // m_noviewport is inverted here: 0 gives a scrolling viewport, nonzero a plain child.
    auto *c = new MarkupComponent(&x->m_box.b_ob, !x->m_noviewport);
    c->setVisible(true);
    // The new component starts with defaults, so the box's stored settings are copied in.
    c->getLayout()->setJustification(justification_flags(x->m_justification));
    c->setBorderSize((int)x->m_border);
    // The call passes its arguments untyped, so the conversion to the base class has to be made
    // here.
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // A parent is the sign that the view accepted the component and now owns it.
    if (!c->getParentComponent()) {
        delete c;   // the view took nothing: nobody else would delete it
        return;
    }
    *x->m_component = c;
    // Drops entries whose component has gone, so the list does not grow each time a view is closed
    // and opened.
    x->m_views->erase(std::remove_if(x->m_views->begin(), x->m_views->end(),
                                     [](const juce::Component::SafePointer<MarkupComponent> &p) {
                                         return p.getComponent() == nullptr;
                                     }),
                      x->m_views->end());
    x->m_views->emplace_back();
    x->m_views->back() = c;   // assigned: the pointer-taking constructor trips -Wshadow on the kernel's object
    // Comes after m_component is set, because markup_layout writes into that component.
    if (x->m_text)
        markup_layout(x);
}

// Stands in for three view messages. Freeing a view needs no work here, as the view deletes its
// component and the SafePointers turn null.
void markup_nothing(t_markup *, object *) {}

void *markup_notify(t_markup *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Only the box's own attribute changes count, and data must answer "getname" before it is
    // asked for its name.
    if (msg == csym_attr_modified && sender == x && data && zgetfn((object *)data, csym_getname)) {
        symbol *name = static_cast<symbol *>(object_method(data, csym_getname));
        // The text setter has laid out already, so "text" is left out. For the rest the "paint"
        // mark decides: a change of linkbold lays out again, one of preservehref does not.
        if (name && name != s_text && object_attr_attr_getlong(x, name, gensym("paint")))
            markup_layout(x);
    }
    return jbox_notify(&x->m_box, s, msg, sender, data);
}

void markup_assist(t_markup *, void *, long io, long index, char *s)
{
    if (!s)
        return;
    // io 1 is the inlet and 2 the outlet; s must have room for 512 bytes.
    if (io == 1 && index == 0)
        std::snprintf(s, 512, "%s", str_tr("Messages to Set or Modify Text"));
    else if (io == 2 && index == 0)
        std::snprintf(s, 512, "%s", str_tr("Output When Link Clicked"));
}

void markup_aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

void label(plixclass *c, const char *attr, const char *text, const char *category)
{
    // Quoted because the value is parsed: "Border Size" would otherwise split at its space.
    const std::string quoted = std::string("\"") + str_tr(text) + "\"";
    markup_aa(c, attr, "label", "symbol", quoted.c_str());
    const std::string cat = std::string("\"") + str_tr(category) + "\"";
    markup_aa(c, attr, "category", "symbol", cat.c_str());
}

void add_attr(plixclass *c, object *a)
{
    // The class owns the attribute once it is added; a refused one is freed here.
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

void add_colour(plixclass *c, const char *name, long offset, const char *text, const char *deflt)
{
    // Four doubles from the offset on, the layout of a t_jrgba; the default string lists them in
    // the same order.
    add_attr(c, attr_offset_array_new(name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                      offset));
    label(c, name, text, "Color");
    markup_aa(c, name, "style", "symbol", "rgba");
    markup_aa(c, name, "default", "float64", deflt);
    markup_aa(c, name, "save", "long", "1");
    markup_aa(c, name, "paint", "long", "1");
    markup_aa(c, name, "basic", "long", "1");
}

void add_onoff(plixclass *c, const char *name, long offset, const char *deflt, const char *text, bool paint)
{
    add_attr(c, attr_offset_new(name, csym_char, 0, nullptr, nullptr, offset));
    markup_aa(c, name, "default", "long", deflt);
    markup_aa(c, name, "save", "long", "1");
    // A null text leaves the attribute without label and style, as for noviewport, which is also
    // marked invisible.
    if (text) {
        label(c, name, text, "Text");
        markup_aa(c, name, "style", "symbol", "onoff");
    }
    if (paint)
        markup_aa(c, name, "paint", "long", "1");
}

} // namespace

MarkupComponent *markup_component(object *box)
{
    t_markup *x = markup_of(box);
    return x ? markup_component_of(x) : nullptr;
}

const char *markup_gettext(object *box)
{
    t_markup *x = markup_of(box);
    // The pointer is the box's own block and goes stale at the next change of text; it is null
    // when no text was set or the object is not a markup box.
    return x ? x->m_text : nullptr;
}

void markup_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_markup_class)
        return;
    s_text = gensym("text");
    s_action = gensym("action");
    // The parser's class must exist before markup_layout first calls layout_new.
    layout_initclass();
    plixclass *c = class_new("markup", PLIX_METHOD(markup_new), PLIX_METHOD(markup_free), (long)sizeof(t_markup),
                             nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    // This attribute is not added here, so the line has to follow jbox_initclass.
    markup_aa(c, "patching_rect", "default", "float64", "0. 0. 200. 200.");
    add_attr(c, attr_offset_new("border", gensym("int32"), 0, nullptr, PLIX_METHOD(markup_attr_setborder),
                                (long)offsetof(t_markup, m_border)));
    label(c, "border", "Border Size", "Appearance");
    markup_aa(c, "border", "default", "long", "0");
    markup_aa(c, "border", "save", "long", "1");
    markup_aa(c, "border", "paint", "long", "1");
    // Has no offset, unlike its neighbours: reading makes a string object, and writing must go
    // through settext to replace the owned block.
    add_attr(c, attribute_new("text", csym_atom, 0, PLIX_METHOD(markup_gettextattr), PLIX_METHOD(markup_settextattr)));
    label(c, "text", "Source Text", "Text");
    markup_aa(c, "text", "style", "symbol", "text_large_stringobject");
    markup_aa(c, "text", "save", "long", "1");
    markup_aa(c, "text", "paint", "long", "1");
    markup_aa(c, "text", "basic", "long", "1");
    add_colour(c, "bgcolor", (long)offsetof(t_markup, m_bgcolor), "Background Color", "0. 0. 0. 0.");
    add_colour(c, "textcolor", (long)offsetof(t_markup, m_textcolor), "Text Color", "0. 0. 0. 1.");
    add_colour(c, "linkcolor", (long)offsetof(t_markup, m_linkcolor), "Link Color", "0. 0. 1. 1.");
    add_attr(c, attr_offset_new("listener", csym_object, 0, nullptr, nullptr, (long)offsetof(t_markup, m_listener)));
    markup_aa(c, "listener", "invisible", "long", "1");
    add_attr(c, attr_offset_new("listenermessage", csym_symbol, 0, nullptr, nullptr,
                                (long)offsetof(t_markup, m_listenermessage)));
    markup_aa(c, "listenermessage", "invisible", "long", "1");
    add_onoff(c, "linkunderline", (long)offsetof(t_markup, m_linkunderline), "1", "Underline Links", true);
    add_onoff(c, "linkbold", (long)offsetof(t_markup, m_linkbold), "0", "Links in Boldface", true);
    // This and evaluatehref matter only at a click, so they carry no "paint" mark and cause no new
    // layout.
    add_onoff(c, "preservehref", (long)offsetof(t_markup, m_preservehref), "0", "Output HREFs as Symbols", false);
    add_onoff(c, "evaluatehref", (long)offsetof(t_markup, m_evaluatehref), "0", "Evaluate HREFs as Messages", false);
    add_attr(c, attr_offset_new("justification", gensym("int32"), 0, nullptr,
                                PLIX_METHOD(markup_attr_setjustification), (long)offsetof(t_markup, m_justification)));
    label(c, "justification", "Justification", "Text");
    markup_aa(c, "justification", "style", "symbol", "enumindex");
    {
        // The order gives the stored index, so it must agree with justification_flags: left 0,
        // center 1, right 2.
        const std::string vals = std::string("\"") + str_tr("left") + "\" \"" + str_tr("center") + "\" \"" +
                                 str_tr("right") + "\"";
        markup_aa(c, "justification", "enumvals", "atom", vals.c_str());
    }
    markup_aa(c, "justification", "default", "long", "0");
    markup_aa(c, "justification", "save", "long", "1");
    markup_aa(c, "justification", "paint", "long", "1");
    add_onoff(c, "noviewport", (long)offsetof(t_markup, m_noviewport), "0", nullptr, false);
    markup_aa(c, "noviewport", "invisible", "long", "1");
    add_attr(c, attr_offset_new("documentation", csym_char, 0, nullptr, nullptr,
                                (long)offsetof(t_markup, m_documentation)));
    markup_aa(c, "documentation", "invisible", "long", "1");

    class_addmethod(c, PLIX_METHOD(markup_set), "set", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(markup_append), "append", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(markup_appendset), "appendset", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(markup_prepend), "prepend", A_GIMME, 0);
    // Registered A_CANT because it takes a C string where "prepend" takes atoms; "action" and
    // "escapedtext" likewise deal in C pointers.
    class_addmethod(c, PLIX_METHOD(markup_prepend2), "prepend2", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(markup_define_element), "define_element", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(markup_undefine_element), "undefine_element", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(markup_escapedtext), "escapedtext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_action), "action", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_getattrtext), "getattrtext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(markup_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so that markup_new and markup_of treat the class as absent until it is complete.
    s_markup_class = c;
}
