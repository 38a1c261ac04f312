/*
** The code box (see codebox.h). Each view that shows the box gets a CodeBoxComponent of its own (views do
** not share a document); the box keeps the text between views in `code`, copied back from the view that
** holds the latest edit ("updatecode": when that view closes, before it is forgotten, and at save); once
** that view has closed, the views left show older text and `code` stays as it is until the next edit.
** Invariants: `views` holds exactly the views not yet freed, as references (each component belongs to its
** view's box component, which deletes it); `lastedited` is null or one of their components; `errors` holds
** the box's own copies of the annotations given. Main thread only.
*/
#include "ui/codeeditor/codebox/codebox.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/codebox/CodeBoxComponent.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/codeeditor/jed/jed.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Holds the state through which the handlers below keep the box's stored text and its views'
// editors in step. Typing only records which component was edited, through codebox_noteedit; the
// text itself moves into `code` when codebox_updatecode runs. In the other direction, load_text
// fills an editor from `code` when a view opens or "setcode" arrives. Errors are kept in the box
// as well as shown, so that a view opened later gets them too. The jbox must stay the first
// member, since the same pointer is used as the object, the jbox and this struct.
typedef struct _codebox {
    t_jbox b;
    symbol *syntax;
    // Nonzero while load_text fills an editor; the components ask for it through
    // codebox_isloading.
    t_atom_long loading;
    int32_t margin;
    t_atom_long insidebar;
    t_hashtab *views;            // view -> CodeBoxComponent, references only
    char *code;                  // sysmem_newptr, or null
    // Receives "compile"; null until codebox_setowner is called. Nothing here frees it.
    object *owner;
    t_linklist *errors;
    char dirty;
    // When set, the editor stays editable in a locked view and the box takes the size of its view.
    char drawermode;
    // Set while a wheel event is being passed to an editor, to stop it coming round again.
    char in_wheel;
    double textcolor[4];
    double bgcolor[4];
    char isfixedwidth;
    CodeBoxComponent *lastedited; // the component holding the latest edit, or null
    char keptclosed;              // `code` holds the latest edit, from a view that has closed since
} t_codebox;

plixclass *s_codebox_class = nullptr;

t_codebox *codebox_of(object *o)
{
    // The class is compared before the cast, so a null object, an object of another class, or a
    // call before codebox_initclass gives null.
    return o && s_codebox_class && object_class(o) == s_codebox_class ? (t_codebox *)o : nullptr;
}

CodeBoxComponent *lookup(t_codebox *x, object *view)
{
    object *c = nullptr;
    // The table is keyed by the view's address, hence the cast to a symbol pointer. A null view
    // and a view the box does not know both give null.
    if (!view || hashtab_lookup(x->views, (symbol *)view, &c) != 0)
        return nullptr;
    return (CodeBoxComponent *)c;
}

std::vector<object *> view_keys(t_codebox *x)
{
    // A copy of the keys, so that callers can add or remove views while they walk it. The array
    // the table hands out is released here.
    std::vector<object *> out;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(x->views, &n, &keys) == 0 && keys)
        for (long i = 0; i < n; i++)
            out.push_back((object *)keys[i]);
    sysmem_freeptr(keys);
    return out;
}

template <typename Fn> void each_component(t_codebox *x, Fn fn)
{
    // Each view is looked up again just before its turn, so one that an earlier call of fn removed
    // from the table is skipped.
    for (object *v : view_keys(x))
        if (CodeBoxComponent *c = lookup(x, v))
            fn(v, *c);
}

// The first view's component: the first key of the table.
CodeBoxComponent *first_component(t_codebox *x)
{
    const std::vector<object *> keys = view_keys(x);
    return keys.empty() ? nullptr : lookup(x, keys.front());
}

// The component whose text is the box's: the one that holds the latest edit, else the first view's; none
// while `code` holds an edit made in a view closed since (the views left show older text).
CodeBoxComponent *text_component(t_codebox *x)
{
    if (x->lastedited)
        return x->lastedited;
    return x->keptclosed ? nullptr : first_component(x);
}

JedCodeEditorComponent *first_editor(t_codebox *x)
{
    CodeBoxComponent *c = first_component(x);
    return c ? &c->getTextEditor().getCodeEditor() : nullptr;
}

void set_code(t_codebox *x, const char *text, size_t length)
{
    // The old buffer goes before the copy is made, so `text` must not point into `code`. The
    // length leaves out the terminator: "a = 1" is passed as 5 and takes 6 bytes. If the
    // allocation fails, `code` is left null.
    sysmem_freeptr(x->code);
    x->code = (char *)sysmem_newptr((t_ptr_size)length + 1);
    if (x->code) {
        std::memcpy(x->code, text, length);
        x->code[length] = 0;
    }
}

void load_text(t_codebox *x, CodeBoxComponent &c, const char *text)
{
    // Raised around setText because the document tells its listeners of the change, and
    // CodeBoxComponent::noteEdit must see that it is not the user's.
    x->loading = 1;
    c.getTextEditor().setText(EditorText::fromOutsideUTF8(text), false, true);
    x->loading = 0;
}

void apply_font(t_codebox *x)
{
    JedCodeEditorComponent *e = first_editor(x);
    if (!e)
        return;
    symbol *name = jbox_get_fontname(&x->b);
    const double size = jbox_get_fontsize(&x->b);
    int style = juce::Font::plain;
    if (jbox_get_font_weight((object *)x))
        style |= juce::Font::bold;
    if (jbox_get_font_slant((object *)x))
        style |= juce::Font::italic;
    // The style bits combine, so bold and slanted together give a bold italic font. The size is
    // then applied again as points: a juce::Font's plain height covers ascent and descent, and the
    // same number taken that way would give smaller letters.
    juce::Font f(textmeasure_string(textmeasure_fontname(name ? name->s_name : "")), (float)size, style);
    f = f.withPointHeight((float)size);
    e->setFont(f);
}

void apply_textcolor(t_codebox *x)
{
    if (JedCodeEditorComponent *e = first_editor(x))
        e->setColour(juce::CodeEditorComponent::defaultTextColourId,
                     juce::Colour::fromFloatRGBA((float)x->textcolor[0], (float)x->textcolor[1],
                                                 (float)x->textcolor[2], (float)x->textcolor[3]));
}

void add_annotations(t_codebox *x, CodeBoxComponent &c)
{
    // Brings a newly opened view up to date with the errors already given, in the order they came.
    const long n = (long)linklist_getsize(x->errors);
    for (long i = 0; i < n; i++)
        annotation_component_add_annotation_to_editor(&c.getTextEditor().getAnnotationComponent(),
                                                      (t_dictionary *)linklist_getindex(x->errors, i));
}

bool read_only_for(t_codebox *x, object *view)
{
    // The sidebar wins over the rest. Outside it, a locked view is read-only unless drawermode is
    // set: locked with drawermode 0 cannot be edited, locked with drawermode 1 can.
    if (x->insidebar)
        return true;
    return patcherview_get_locked(view) != 0 && !x->drawermode;
}

// ---- messages ----

void codebox_updatecode(t_codebox *x)
{
    // With no component to read from, `code` is left as it is: either no view is open, or it
    // already holds an edit newer than what the open views show.
    CodeBoxComponent *c = text_component(x);
    if (!c)
        return;
    const juce::String text = c->getTextEditor().getDocument().getAllContent();
    // The byte count, not the character count, goes with the UTF-8 pointer; they differ as soon as
    // the text holds a character outside ASCII. The local string keeps the pointer valid during
    // the copy.
    set_code(x, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void codebox_newpatcherview(t_codebox *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    // Registers the box with the view so that changes to the view's attributes, such as its lock
    // and zoom, arrive in codebox_notify.
    object_attach_byptr_register(x, view, csym_nobox);
    auto *c = new CodeBoxComponent((object *)x);
    // Stored before the component is handed over, so that a lookup made while the view takes it
    // already finds it.
    hashtab_store(x->views, (symbol *)view, (object *)c);
    c->setVisible(true);
    // The margin goes in before the layout, because setMargin only stores the number and resized
    // is what uses it.
    c->setMargin(x->margin);
    c->resized();
    c->setInsidebar(x->insidebar != 0);
    c->getTextEditor().getCodeEditor().setReadOnly(read_only_for(x, view));
    // Offers the component to the view. Whether it was accepted shows only in its having a parent
    // afterwards, which the next test relies on.
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        // The view took nothing (the box shows no component there): nobody else would delete it.
        hashtab_chuckkey(x->views, (symbol *)view);
        object_detach_byptr(x, view);
        delete c;
        return;
    }
    apply_font(x);
    // The text goes in before the annotations, which are placed by line and column in it. With no
    // stored text the editor stays empty.
    if (x->code)
        load_text(x, *c, x->code);
    add_annotations(x, *c);
}

void codebox_freepatcherview(t_codebox *x, object *view)
{
    juce::Component *held = nullptr;
    object_method(view, gensym("getcontainedcomponent"), x, &held);
    CodeBoxComponent *c = lookup(x, view);
    // Neither the view nor the table has a component for this box, so there is nothing to undo.
    if (!held && !c)
        return;
    // The closing view's text first when it holds the latest edit: it would be lost once the view is
    // forgotten. Otherwise the view holding the latest edit (or, with no edit, any view: they all show the
    // stored text) keeps its text the box's.
    const bool closingHoldsEdit = c && c == x->lastedited;
    if (closingHoldsEdit) {
        // Must run while `lastedited` is still set, because text_component chooses by it. Suppose
        // views A and B are open and A was edited. When A closes, its text goes to `code` and
        // `keptclosed` is set; when B closes later, text_component gives null and A's text
        // survives.
        codebox_updatecode(x);
        x->lastedited = nullptr;
        x->keptclosed = 1;
    }
    hashtab_chuckkey(x->views, (symbol *)view);
    object_detach_byptr(x, view);
    // Runs after the view has left the table, so the text comes from a view that remains. After
    // the last view, none is found and `code` stands.
    if (!closingHoldsEdit)
        codebox_updatecode(x);
}

void codebox_jsave(t_codebox *x, t_dictionary *d)
{
    // Fetches any edit still held only by a view, so that the saved text is the current one. A box
    // that has never had text gets no "code" entry.
    codebox_updatecode(x);
    if (x->code && d)
        dictionary_appendstring(d, gensym("code"), x->code);
}

void codebox_setcode(t_codebox *x, t_string *s)
{
    if (!x || !s)
        return;
    const char *text = string_getptr(s);
    // A string object without text empties the box, while a null string object leaves it
    // unchanged.
    if (!text)
        text = "";
    set_code(x, text, std::strlen(text));
    // The new text replaces any edit not yet copied back. Both marks are cleared because every
    // open view is about to show `code`, so any of them can serve as the source again.
    x->lastedited = nullptr;
    x->keptclosed = 0;
    each_component(x, [&](object *, CodeBoxComponent &c) { load_text(x, c, x->code); });
}

void codebox_compile(t_codebox *x)
{
    // The box does not compile anything itself: the button, the evaluate key and the "compile"
    // message all end here and are passed to the owner, if there is one.
    if (x->owner)
        object_method(x->owner, gensym("compile"));
}

t_plixerr codebox_seterror(t_codebox *x, symbol *, long ac, atom *av, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    // One copy is shown in each open view and then kept in the list for views opened later. A
    // message without a dictionary is ignored, and the result is 0 either way.
    t_dictionary *copy = annotation_dictionary_copy(ac, av);
    if (!copy)
        return PLIX_ERR_NONE;
    each_component(x, [&](object *, CodeBoxComponent &c) {
        annotation_component_add_annotation_to_editor(&c.getTextEditor().getAnnotationComponent(), copy);
    });
    linklist_append(x->errors, copy);
    return PLIX_ERR_NONE;
}

t_plixerr codebox_clearerrors(t_codebox *x, symbol *, long, atom *, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    // The open views and the kept list are both cleared; if the old list stayed, add_annotations
    // would show its errors again in the next view opened.
    each_component(x, [](object *, CodeBoxComponent &c) { c.getTextEditor().getAnnotationComponent().clearAnnotations(); });
    if (x->errors)
        object_free(x->errors);
    x->errors = linklist_new();
    return PLIX_ERR_NONE;
}

t_plixerr codebox_highlight_range(t_codebox *x, symbol *, long ac, atom *av, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    JedCodeEditorComponent *e = first_editor(x);
    if (ac != 4 || !av || !e)
        return PLIX_ERR_NONE;
    juce::CodeDocument &doc = e->getDocument();
    // The four numbers are start line, start column, end line and end column, counted from zero as
    // juce::CodeDocument does: 2 0 2 5 selects the first five characters of the third line.
    const juce::CodeDocument::Position start(doc, (int)atom_getlong(av), (int)atom_getlong(av + 1));
    const juce::CodeDocument::Position end(doc, (int)atom_getlong(av + 2), (int)atom_getlong(av + 3));
    // An end before the start gives an empty range at the start: positions 40 and 30 become 40 to
    // 40.
    const int from = start.getPosition(), to = std::max(from, end.getPosition());
    e->setHighlightedRegion(juce::Range<int>(from, to));
    return PLIX_ERR_NONE;
}

void codebox_clear_highlights(t_codebox *x)
{
    each_component(x, [](object *, CodeBoxComponent &c) {
        c.getTextEditor().getCodeEditor().setHighlightedRegion(juce::Range<int>(0, 0));
    });
}

void codebox_repaint(t_codebox *x)
{
    each_component(x, [](object *, CodeBoxComponent &c) { c.repaint(); });
}

// A component's editor that asked to paste through the box, or the first view's.
JedCodeEditorComponent *editor_from(t_codebox *x, long ac, atom *av)
{
    if (ac >= 1 && av && atom_gettype(av) == A_OBJ && atom_getobj(av)) {
        JedCodeEditorComponent *found = nullptr;
        // Only one of this box's own editors: the atom is never trusted as a pointer on its own.
        each_component(x, [&](object *, CodeBoxComponent &c) {
            if ((void *)&c.getTextEditor().getCodeEditor() == (void *)atom_getobj(av))
                found = &c.getTextEditor().getCodeEditor();
        });
        // An object that matches none of the box's editors gives null and not the first editor, so
        // codebox_paste then does nothing. The first view's editor is used only when no object was
        // passed.
        return found;
    }
    return first_editor(x);
}

t_plixerr codebox_paste(t_codebox *x, symbol *, long ac, atom *av, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    if (JedCodeEditorComponent *e = editor_from(x, ac, av))
        e->handlePaste();
    return PLIX_ERR_NONE;
}

void codebox_cancopy_forview(t_codebox *x, object *view, long *out)
{
    if (!out)
        return;
    *out = 0;
    // An unknown view leaves the answer at 0.
    if (CodeBoxComponent *c = lookup(x, view))
        *out = c->getTextEditor().getCodeEditor().isHighlightActive() ? 1 : 0;
}

void codebox_copy_forview(t_codebox *x, object *view)
{
    if (CodeBoxComponent *c = lookup(x, view))
        c->getTextEditor().getCodeEditor().copyToClipboard();
}

void codebox_selectall_forview(t_codebox *x, object *view)
{
    if (CodeBoxComponent *c = lookup(x, view))
        c->getTextEditor().getCodeEditor().selectAll();
}

// These edit messages name no view, so they act on the first view's editor and do nothing when no
// view is open. The _forview handlers above serve callers that know their view.
void codebox_bcut(t_codebox *x) { if (auto *e = first_editor(x)) e->cutToClipboard(); }
void codebox_bcopy(t_codebox *x) { if (auto *e = first_editor(x)) e->copyToClipboard(); }
void codebox_bpaste(t_codebox *x) { if (auto *e = first_editor(x)) e->pasteFromClipboard(); }
void codebox_selectall(t_codebox *x) { if (auto *e = first_editor(x)) e->selectAll(); }
// With a selection this deletes it; without one it would take the character after the caret, which
// is why codebox_menuitem_enable offers "bclear" only while something is selected.
void codebox_bclear(t_codebox *x) { if (auto *e = first_editor(x)) e->deleteForwards(false); }
void codebox_bundo(t_codebox *x) { if (auto *e = first_editor(x)) e->undo(); }
void codebox_bredo(t_codebox *x) { if (auto *e = first_editor(x)) e->redo(); }

void *codebox_menuitem_enable(t_codebox *x, symbol *item)
{
    JedCodeEditorComponent *e = first_editor(x);
    // With no open view every item is off, and an item not named below is off too.
    if (!e || !item)
        return nullptr;
    juce::CodeDocument &doc = e->getDocument();
    long on = 0;
    if (item == gensym("bundo"))
        on = doc.getUndoManager().canUndo();
    else if (item == gensym("bredo"))
        on = doc.getUndoManager().canRedo();
    else if (item == gensym("bpaste"))
        on = (jclipboard_datatypes() & 1) != 0;
    else if (item == gensym("bcopy") || item == gensym("bcut") || item == gensym("bclear"))
        on = e->isHighlightActive();
    else if (item == gensym("selectall"))
        on = doc.getNumCharacters() > 0;
    // The answer travels as a pointer-sized integer in the return value; the inner cast widens the
    // long first, as it is narrower than a pointer on 64-bit Windows.
    return (void *)(t_ptr_int)on;
}

long codebox_wantsunlockedinteraction(t_codebox *x, object *view, t_pt pt, long)
{
    t_rect r;
    if (jbox_get_rect_for_view(&x->b, view, &r) != 0)
        return 0;
    // Accepts points over the editor and refuses those on the frame, where a press is meant for
    // the box. For a box of 200 x 200 with margin 4, x must lie between 4 and 196, both excluded,
    // and y from 16 up to but not including 184.
    return pt.x > x->margin && pt.x < r.width - x->margin && pt.y >= 16 && pt.y < r.height - 16 ? 1 : 0;
}

long codebox_continuousfocus(t_codebox *) { return 1; }

void codebox_mousewheeldirect(t_codebox *x, object *view, const juce::MouseEvent *e,
                              const juce::MouseWheelDetails *wheel)
{
    // A JUCE component can pass a wheel event on to its parents, which could bring it back to this
    // handler; the flag ends that loop.
    if (x->in_wheel || !e || !wheel)
        return;
    x->in_wheel = 1;
    if (CodeBoxComponent *c = lookup(x, view)) {
        JedCodeEditorComponent &ed = c->getTextEditor().getCodeEditor();
        // The event's position is relative to the component that received it and is converted to
        // the editor's own coordinates.
        ed.mouseWheelMove(e->getEventRelativeTo(&ed), *wheel);
    }
    x->in_wheel = 0;
}

void codebox_notifyzoom(t_codebox *x, object *view)
{
    if (CodeBoxComponent *c = lookup(x, view))
        c->zoomTo(patcherview_get_zoomfactor(view));
}

void codebox_nothing(t_codebox *, object *) {}

void *codebox_notify(t_codebox *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The data is the changed attribute, which is asked for its name. For the view's attributes
    // the sender is looked up first, so a sender that is not one of the box's views changes
    // nothing. Every message, handled or not, goes on to jbox_notify at the end.
    if (msg == csym_attr_modified && data) {
        symbol *name = (symbol *)object_method(data, csym_getname);
        if (name == gensym("zoomfactor")) {
            codebox_notifyzoom(x, (object *)sender);
        } else if (name == csym_locked) {
            if (CodeBoxComponent *c = lookup(x, (object *)sender))
                c->getTextEditor().getCodeEditor().setReadOnly(patcherview_get_locked((object *)sender) != 0 &&
                                                               !x->drawermode);
        } else if (name == csym_rect) {
            if (x->drawermode && lookup(x, (object *)sender)) {
                double r[4] = {0, 0, 0, 0};
                object_attr_getdouble_array(sender, csym_rect, 4, r);
                // Only the size of the view is used and the origin is zero: a view rect of 100 50
                // 400 300 gives a box of 0 0 400 300, which fills the view.
                const t_rect box{0, 0, r[2], r[3]};
                jbox_set_rect_for_view(&x->b, (object *)sender, &box);
            }
        } else if (name == gensym("textcolor")) {
            apply_textcolor(x);
        } else if (name == gensym("fontname") || name == gensym("fontsize") || name == gensym("fontface")) {
            apply_font(x);
        }
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

t_plixerr set_margin(t_codebox *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    const auto m = (int32_t)atom_getlong(av);
    if (m == x->margin)
        return PLIX_ERR_NONE;
    x->margin = m;
    each_component(x, [&](object *, CodeBoxComponent &c) {
        // setMargin only stores the value, so the layout is redone by hand.
        c.setMargin(m);
        c.resized();
    });
    return PLIX_ERR_NONE;
}

t_plixerr set_insidebar(t_codebox *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_NONE;
    // Reduced to 0 or 1 before the comparison, so that setting 5 when it is already 1 counts as no
    // change.
    const t_atom_long on = atom_getlong(av) != 0 ? 1 : 0;
    if (on == x->insidebar)
        return PLIX_ERR_NONE;
    x->insidebar = on;
    each_component(x, [&](object *, CodeBoxComponent &c) { c.setInsidebar(on != 0); });
    return PLIX_ERR_NONE;
}

void *codebox_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    // The box can only be made from a dictionary.
    if (!d)
        return nullptr;
    auto *x = (t_codebox *)object_alloc(s_codebox_class);
    if (!x)
        return nullptr;
    x->loading = 0;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN | 0x02 | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    const char *code = nullptr;
    atom a;
    // The text may be stored as a string object or as a symbol; anything else leaves the box
    // without text. The object's class name is checked before it is used as a string.
    if (dictionary_getatom(d, gensym("code"), &a) == 0) {
        if (a.a_type == A_OBJ && atom_getobj(&a) && object_classname(atom_getobj(&a)) == gensym("string"))
            code = string_getptr((t_string *)atom_getobj(&a));
        else if (a.a_type == A_SYM)
            code = atom_getsym(&a)->s_name;
    }
    if (code)
        set_code(x, code, std::strlen(code));
    x->isfixedwidth = 1;
    x->owner = nullptr;
    // Made before the attributes are processed, because the margin and insidebar setters walk this
    // table.
    x->views = hashtab_new(0);
    // The table holds references only, so removing an entry or the table does not delete
    // components, which belong to their views.
    hashtab_flags(x->views, OBJ_FLAG_REF);
    object *prefs = csym_plix->s_thing;
    symbol *font = prefs ? object_attr_getsym(prefs, gensym("jed_fontname")) : nullptr;
    // The preferred font is set before the dictionary's attributes are applied, so a font name
    // saved with the box overrides it.
    if (font && font != csym_emptyname)
        object_attr_setsym(x, gensym("fontname"), font);
    attr_dictionary_process(x, d);
    // Cleared after the attributes, since "dirty" is one of them and the dictionary could have set
    // it.
    x->dirty = 0;
    x->in_wheel = 0;
    jbox_ready(&x->b);
    x->errors = linklist_new();
    return x;
}

void codebox_free(t_codebox *x)
{
    sysmem_freeptr(x->code);
    x->code = nullptr;
    // The box detaches from its views while the table still lists them; once the table is gone
    // there is no other record of which views it registered with.
    for (object *v : view_keys(x))
        object_detach_byptr(x, v);
    if (x->views)
        hashtab_chuck(x->views);
    x->views = nullptr;
    x->lastedited = nullptr;
    jbox_free(&x->b);
    if (x->errors)
        object_free(x->errors);
    x->errors = nullptr;
}

void aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    // Sets a property of an attribute, such as its default or label, from text that is parsed as
    // the named type.
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

void codebox_add_attr(plixclass *c, object *a)
{
    // An attribute the class refuses would have no owner, so it is freed here.
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

void add_colour(plixclass *c, const char *name, long offset, const char *label, const char *preview)
{
    // The offset must be that of an array of four doubles in t_codebox: red, green, blue and
    // alpha, each from 0 to 1.
    codebox_add_attr(c, attr_offset_array_new(name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                      offset));
    aa(c, name, "paint", "long", "1");
    aa(c, name, "preview", "symbol", preview);
    aa(c, name, "style", "symbol", "rgba");
    // The value is parsed, so the label is put in quotes to keep "Text Color" a single symbol
    // instead of two.
    const std::string quoted = std::string("\"") + str_tr(label) + "\"";
    aa(c, name, "label", "symbol", quoted.c_str());
    aa(c, name, "save", "long", "1");
    aa(c, name, "category", "symbol", str_tr("Color"));
    class_attr_setstyle(c, name);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void codebox_setowner(object *box, object *owner)
{
    if (t_codebox *x = codebox_of(box))
        x->owner = owner;
}

const char *codebox_getcode(object *box)
{
    t_codebox *x = codebox_of(box);
    // This is the text as last copied back, so an edit made since then is missing until
    // "updatecode" is sent. The pointer stays the box's own and is valid only until the text is
    // next replaced or the box freed.
    return x ? x->code : nullptr;
}

void codebox_initclass(void)
{
    assert(systhread_ismainthread());
    // A second call does nothing. The pointer is set at the very end, once the class is complete
    // and registered.
    if (s_codebox_class)
        return;
    plixclass *c = class_new("codebox", PLIX_METHOD(codebox_new), PLIX_METHOD(codebox_free), (long)sizeof(t_codebox),
                             nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // Comes before the box's own attributes, because "patching_rect", whose default is changed
    // next, is not added by this function itself.
    jbox_initclass(c, JBOX_FONTATTR);
    aa(c, "patching_rect", "default", "float64", "0. 0. 200. 200.");
    codebox_add_attr(c, attr_offset_new("syntax", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_codebox, syntax)));
    aa(c, "syntax", "default", "symbol", ".js");
    // Margin and insidebar have setters because open views must follow a change. The attributes
    // given no setter are plain values in the struct, read when they are next needed.
    codebox_add_attr(c, attr_offset_new("margin", gensym("int32"), 0, nullptr, PLIX_METHOD(set_margin),
                                (long)offsetof(t_codebox, margin)));
    aa(c, "margin", "default", "long", "4");
    codebox_add_attr(c, attr_offset_new("dirty", csym_char, 0, nullptr, nullptr, (long)offsetof(t_codebox, dirty)));
    codebox_add_attr(c, attr_offset_new("insidebar", csym_long, 0, nullptr, PLIX_METHOD(set_insidebar),
                                (long)offsetof(t_codebox, insidebar)));
    aa(c, "insidebar", "default", "long", "0");
    codebox_add_attr(c, attr_offset_new("drawermode", csym_char, 0, nullptr, nullptr,
                                        (long)offsetof(t_codebox, drawermode)));
    aa(c, "drawermode", "invisible", "long", "1");
    add_colour(c, "textcolor", (long)offsetof(t_codebox, textcolor), "Text Color", "text_letter");
    add_colour(c, "bgcolor", (long)offsetof(t_codebox, bgcolor), "Background Color", "rect_fill");
    aa(c, "bgcolor", "legacydefault", "float64", "0.49019607843137 0.49803921568627 0.51764705882353 1.");
    codebox_add_attr(c, attr_offset_new("fontpanel_isfixedwidth", csym_char, 0, nullptr, nullptr,
                                (long)offsetof(t_codebox, isfixedwidth)));
    aa(c, "fontpanel_isfixedwidth", "invisible", "long", "1");

    // Handlers added with A_GIMMEBACK share one form: message name, atom count, atoms and a result
    // atom. Those added with A_CANT receive C arguments directly and unchecked, so their
    // parameters must match what the sender passes.
    class_addmethod(c, PLIX_METHOD(codebox_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_mousewheeldirect), "mousewheeldirect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_cancopy_forview), "cancopy_forview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_copy_forview), "copy_forview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_selectall_forview), "selectall_forview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_paste), "paste", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(codebox_updatecode), "updatecode", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_jsave), "jsave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_wantsunlockedinteraction), "wantsunlockedinteraction", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_continuousfocus), "unlockedinteraction_continuousfocus", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_notifyzoom), "notifyzoom", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_compile), "compile", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_setcode), "setcode", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bcut), "bcut", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bcopy), "bcopy", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bpaste), "bpaste", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_selectall), "selectall", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bclear), "bclear", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bundo), "bundo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_bredo), "bredo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_menuitem_enable), "menuitem_enable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_clearerrors), "clearerrors", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(codebox_seterror), "seterror", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(codebox_highlight_range), "highlight_range", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(codebox_repaint), "repaint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(codebox_clear_highlights), "clear_highlights", A_CANT, 0);
    class_register(csym_box, c);
    s_codebox_class = c;
}

PLIX_EXTERN_C_END

CodeBoxComponent *codebox_componentforview(object *box, object *view)
{
    t_codebox *x = codebox_of(box);
    return x ? lookup(x, view) : nullptr;
}

void codebox_noteedit(object *box, CodeBoxComponent *component)
{
    if (t_codebox *x = codebox_of(box)) {
        // The last view edited wins. Its text now counts as newer than anything a closed view left
        // in `code`, so `keptclosed` is cleared and the next codebox_updatecode reads this
        // component.
        x->lastedited = component;
        x->keptclosed = 0;
    }
}

bool codebox_isloading(object *box)
{
    t_codebox *x = codebox_of(box);
    return x && x->loading != 0;
}
