/*
** The save-as-template window (see saveastemplatewindow.h). The window frees itself from the main queue,
** never inside the click, key or notice that asks for it, since that event's handler is still on the stack.
** The name field keeps one text editor per view of its box: an editor leaves the field's table as it goes,
** and a field going first is forgotten by its editors, so neither reaches the other once freed.
*/
#include "ui/windows/calendar/saveastemplatewindow.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/prototypes/templates.h"
#include "ui/windows/console/SearchRowStandIns.h"
#include "ui/windows/frame/PatcherFrameComponentFocusContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cassert>
#include <cstddef>
#include <map>
#include <string>

/* ---------------------------------------------------------------- the name field */

class TemplateNameEditor;

// One name field box. Its text is shared by the views: a new editor starts from it and each
// keystroke writes it back, so it must point at a symbol before any view asks for an editor.
typedef struct _templatenamefield {
    t_jbox box;
    std::map<object *, TemplateNameEditor *> *editors; /* owned (the editors are their views'); per view */
    symbol *text;
} t_templatenamefield;

namespace {

// Both are null until saveastemplatewindow_initclass has run; templatefield_new refuses to build
// while its class is null.
plixclass *s_templatefield_class, *s_templatewindow_class;
// Keyed by owner view. An entry is made in saveastemplatewindow_show and leaves either in
// templatewindow_free or as soon as the owner's free notice arrives, so no key is a freed view.
std::map<object *, t_saveastemplatewindow *> s_templatewindows;

// The boxes in templatewindow_construct are placed by hand for this size, with a margin of 12: the
// field ends at 12 + 236 = 248 = 260 - 12, and the buttons end at 160 + 24 = 184 = 196 - 12.
// Changing either number means moving the boxes too.
constexpr double kTemplateWidth = 260, kTemplateHeight = 196;

} // namespace

/* One line of text; tells the box's listeners what was typed and when Return was pressed. */
class TemplateNameEditor : public juce::TextEditor, private juce::TextEditor::Listener, private juce::Timer {
public:
    // Built for one view of the field. The listener is added after the text is set, and the text
    // is set without a change message, so filling the editor does not reach the window as typing.
    TemplateNameEditor(t_templatenamefield *f, object *v) : field(f), view(v)
    {
        setMultiLine(false);
        setReturnKeyStartsNewLine(false);
        setPopupMenuEnabled(false);
        setSelectAllWhenFocused(true);
        setFont(juce::Font(13.0f));
        setText(juce::String::fromUTF8(f->text->s_name), false);
        addListener(this);
    }
    // Runs when the view deletes its component, or from templatefield_newpatcherview when the view
    // did not take it. With the field already forgotten there is no table left to touch, hence the
    // test.
    ~TemplateNameEditor() override
    {
        stopTimer();
        removeListener(this);
        if (field && field->editors)
            field->editors->erase(view);
    }
    /* The field has gone: nothing is told any more. */
    void forgetField() { field = nullptr; }
    void visibilityChanged() override
    {
        // The window gives the keyboard to its field the moment it gets it: keys typed as the window
        // arrives, before the timer below has run, would go to the canvas and be lost.
        if (isShowing())
            if (auto *container = findParentComponentOfClass<PatcherFrameComponentFocusContainer>())
                container->setFocusTarget(this);
        // 40 tries at 25 ms give about one second to get the keyboard. Each change of visibility
        // or parent starts the count afresh.
        focusTries = 40;
        startTimer(25);
    }
    void parentHierarchyChanged() override { visibilityChanged(); }

private:
    // A new window takes a moment to have the keyboard: the focus is asked for once the editor shows.
    void timerCallback() override
    {
        if (isShowing() && !hasKeyboardFocus(false))
            grabKeyboardFocus();
        // Stops at the first success, so that the editor does not pull the keyboard back when the
        // user later moves it elsewhere; the count ends the tries for an editor that never shows.
        if (hasKeyboardFocus(false) || --focusTries <= 0)
            stopTimer();
    }
    void textEditorTextChanged(juce::TextEditor &) override
    {
        if (!field)
            return;
        // The symbol is stored before the notice goes out, so a listener reading either the field
        // or the notice's data sees the same text. templatewindow_notify keeps that data as the
        // template name.
        field->text = gensym(getText().toRawUTF8());
        object_notify(field, gensym("searchtext"), field->text);
    }
    void textEditorReturnKeyPressed(juce::TextEditor &) override
    {
        // The notice leads straight to saveastemplatewindow_save while this key handler is still
        // running; that works because a successful save only queues the close, leaving this editor
        // alive until the handler has returned.
        if (field)
            object_notify(field, gensym("return"), nullptr);
    }
    void textEditorEscapeKeyPressed(juce::TextEditor &) override
    {
        if (field)
            object_notify(field, gensym("escape"), nullptr);
    }

    t_templatenamefield *field;
    object *view;
    int focusTries = 0;
};

namespace {

// Builds the box from the dictionary its attributes come in; without one there is no box. The
// table and the text are set before the attributes are read and jbox_ready is called, since a
// view's editor needs both.
void *templatefield_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_templatefield_class)
        return nullptr;
    auto *x = static_cast<t_templatenamefield *>(object_alloc(s_templatefield_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->editors = new std::map<object *, TemplateNameEditor *>();
    x->text = csym_emptyname;
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// jbox_free goes first, while the table still exists: an editor deleted during it takes itself out
// through its destructor. Those left afterwards are told to forget the field, and only then is the
// table deleted.
void templatefield_free(t_templatenamefield *x)
{
    jbox_free(&x->box);
    if (x->editors)
        for (auto &[view, editor] : *x->editors)
            editor->forgetField(); // the editors belong to their views
    delete x->editors;
    x->editors = nullptr;
}

// Gives a view its own editor. The view is handed the component and becomes its owner by taking it
// as a child; the parent is then the sign of whether it did.
void templatefield_newpatcherview(t_templatenamefield *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view || !x->editors)
        return;
    auto *c = new TemplateNameEditor(x, view);
    c->setVisible(true);
    // The cast to juce::Component * matters: the pointer travels untyped through the message, and
    // TemplateNameEditor has several bases, so the receiver must get the address of the component
    // part.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    (*x->editors)[view] = c;
}

/* ---------------------------------------------------------------- the window */

bool templatewindow_valid(const t_saveastemplatewindow *x)
{
    // Checks the window's rules: the name is never null, no box pointer outlives the patcher, and
    // a window with an owner is the one in the table under it. The last rule is waived once
    // freeing is set, as the entry is removed on the way out.
    if (!x->name)
        return false;
    if (!x->patcher && (x->field || x->savebutton || x->cancelbutton))
        return false;
    return x->freeing || !x->owner || (s_templatewindows.count(x->owner) && s_templatewindows.at(x->owner) == x);
}

// Copies the quoted text at once, because the next quotestring call reuses the buffer.
// templatewindow_label quotes two strings in one expression and would otherwise mix them up. A
// null result falls back to the text as given.
std::string templatewindow_quoted(const char *s)
{
    const char *q = quotestring(s); // a per-thread buffer
    return q ? std::string(q) : std::string(s);
}

object *templatewindow_box(t_saveastemplatewindow *x, const std::string &text)
{
    // The text goes in as an argument to "%s" and not as the format, so a percent sign in a
    // template's name or a translated word is kept as it is.
    return x->patcher ? newobject_sprintf((object *)x->patcher, "%s", text.c_str()) : nullptr;
}

// Makes a comment box by composing its attribute text. The font name and the text are quoted since
// they may hold spaces; extra is added raw, so a caller must pass it already in attribute form.
// Answers null when the box could not be made.
object *templatewindow_label(t_saveastemplatewindow *x, double l, double t, double w, double h, const char *text,
                   const char *extra = "")
{
    const char *f = systemfontname();
    char rect[128];
    // %g writes at most 13 characters for a finite number, so the longest result is 15 + 4 * 13 +
    // 3 = 70 characters and fits the buffer.
    std::snprintf(rect, sizeof rect, "@patching_rect %g %g %g %g", l, t, w, h);
    object *b = templatewindow_box(x, std::string("@plixclass comment ") + rect + " @fontsize 12 @fontname "
                                + templatewindow_quoted(f && *f ? f : "Arial") + " @text " + templatewindow_quoted(text) + " " + extra);
    if (b) {
        jcolor_linkcolor(b, gensym("plixwindow_posttext"), csym_textcolor);
        // The Save and Cancel words lie under click screens of the same rectangle; the labels
        // themselves take no clicks.
        object_attr_setlong(b, gensym("ignoreclick"), 1);
    }
    return b;
}

// A screen reports its clicks to the object set as its listener, here the window, which then gets
// the clickscreen messages registered in saveastemplatewindow_initclass. The window tells the two
// screens apart by comparing box pointers.
object *templatewindow_screen(t_saveastemplatewindow *x, double l, double t, double w, double h)
{
    char text[160];
    std::snprintf(text, sizeof text, "@plixclass clickscreen @patching_rect %g %g %g %g", l, t, w, h);
    object *b = templatewindow_box(x, text);
    if (b)
        object_attr_setobj(b, gensym("listener"), (object *)x);
    return b;
}

/* The existing templates as one line of text: their names, sorted, or a word that there are none. */
std::string templatewindow_list()
{
    long n = 0;
    symbol **names = nullptr;
    templates_getfilenames(&n, &names);
    std::string text;
    for (long i = 1; i < n && names; i++) // the first choice is "<none>"
        text += (text.empty() ? "" : ", ") + std::string(names[i]->s_name);
    // Only the array is freed: the names in it are symbols, which belong to the symbol table.
    if (names)
        sysmem_freeptr(names);
    return std::string(str_tr("Existing templates:")) + " " + (text.empty() ? str_tr("none") : text);
}

// Makes the patcher and its boxes. Answers false when the patcher, the field or a click screen is
// missing, and leaves what was made in place: the caller frees the window, and templatewindow_free
// clears up. A missing label is not counted as a failure.
bool templatewindow_construct(t_saveastemplatewindow *x)
{
    double o[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->owner, csym_rect, 4, o);
    t_jrgba bg = {0.94, 0.94, 0.94, 1};
    jcolor_getcolor(gensym("browser_background"), &bg, nullptr);
    const std::string title = templatewindow_quoted(str_tr("Save As Template"));
    // The window opens 40 to the right of and 40 below the owner's rectangle: an owner at 100, 200
    // gives 140, 240. Should the rectangle not be filled in, the zeros put it at 40, 40.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @toolbarvisible 0 @noedit 1",
                                         o[0] + 40, o[1] + 40, kTemplateWidth, kTemplateHeight, title.c_str(), bg.red, bg.green,
                                         bg.blue, bg.alpha);
    if (!d)
        return false;
    atom a;
    atom_setobj(&a, d);
    x->patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!x->patcher)
        return false;
    object_attr_setlong(x->patcher, csym_locked, 1);
    object_attr_setlong(x->patcher, csym_enablehscroll, 0);
    object_attr_setlong(x->patcher, csym_enablevscroll, 0);
    // Attaching brings the patcher's free notice, by which the window learns that the user closed
    // it.
    object_attach_byptr_register(x, x->patcher, csym_nobox);

    templatewindow_label(x, 12, 10, 236, 20, str_tr("Template name:"));
    x->field = templatewindow_box(x, "@plixclass templatenamefield @patching_rect 12 34 236 24");
    // The field is attached so that its "searchtext", "return" and "escape" notices arrive in
    // templatewindow_notify.
    if (x->field)
        object_attach_byptr_register(x, x->field, csym_nobox);
    templatewindow_label(x, 12, 68, 236, 80, templatewindow_list().c_str());
    const char *face = "@bgcolor 0.85 0.85 0.85 1 @textjustification 1";
    templatewindow_label(x, 108, 160, 66, 24, str_tr("Cancel"), face);
    templatewindow_label(x, 182, 160, 66, 24, str_tr("Save"), face);
    x->cancelbutton = templatewindow_screen(x, 108, 160, 66, 24);
    x->savebutton = templatewindow_screen(x, 182, 160, 66, 24);
    return x->field && x->savebutton && x->cancelbutton;
}

// The boxes belong to the patcher, so their pointers are dropped together whenever the patcher
// goes.
void templatewindow_forget(t_saveastemplatewindow *x)
{
    x->field = x->savebutton = x->cancelbutton = x->valuesource = nullptr;
}

void templatewindow_closenow(t_saveastemplatewindow *x)
{
    if (!x->freeing)
        object_free(x);
}

// Asks for the window to be freed later from the queue. The one element is made on first use and
// set again by later requests, so Return followed by a click on Cancel still frees the window
// once.
void templatewindow_queueclose(t_saveastemplatewindow *x)
{
    if (x->freeing)
        return;
    if (!x->closer)
        x->closer = qelem_new(x, PLIX_METHOD(templatewindow_closenow));
    if (x->closer)
        qelem_set((t_qelem *)x->closer);
}

// Only records the owner. The table entry, the attachment to the owner and the patcher are added
// by saveastemplatewindow_show, so a failure there has the single way out of freeing the object.
void *templatewindow_new(symbol *, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    auto *x = (t_saveastemplatewindow *)object_alloc(s_templatewindow_class);
    if (!x)
        return nullptr;
    x->owner = (object *)atom_getobj(argv);
    x->name = csym_emptyname;
    object_register(csym_nobox, symbol_unique(), x);
    return x;
}

// Takes the window apart in an order that keeps late events away: first the queued close, then the
// owner and the table entry, then the patcher.
void templatewindow_free(t_saveastemplatewindow *x)
{
    // Checked before freeing is set, because that flag switches off the table rule.
    assert(templatewindow_valid(x));
    x->freeing = 1;
    // A close still waiting in the queue would otherwise run on a freed window.
    if (x->closer) {
        qelem_free((t_qelem *)x->closer);
        x->closer = nullptr;
    }
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        auto it = s_templatewindows.find(x->owner);
        // The entry is erased only if it names this window, so another window of the same owner
        // would keep its place.
        if (it != s_templatewindows.end() && it->second == x)
            s_templatewindows.erase(it);
    }
    if (t_jpatcher *p = x->patcher) {
        if (x->field)
            object_detach_byptr(x, x->field);
        object_detach_byptr(x, p);
        // The pointers are cleared before the patcher is freed, so nothing that runs during
        // object_free(p) can reach the dying patcher or its boxes through this window.
        x->patcher = nullptr;
        templatewindow_forget(x);
        object_free(p); // its window and boxes go with it
    }
    object_unregister(x);
}

void *templatewindow_notify(t_saveastemplatewindow *x, symbol *, symbol *msg, void *sender, void *data)
{
    // Notices that arrive while the window is being freed are dropped. The sender test also keeps
    // a null sender from matching one of the pointers already cleared below.
    if (!msg || !sender || x->freeing)
        return nullptr;
    if (msg == csym_free) {
        if (sender == x->patcher) {
            x->patcher = nullptr;
            templatewindow_forget(x);
            templatewindow_queueclose(x);
        } else if (sender == x->owner) {
            // The entry must go while the owner is still known: once owner is null,
            // templatewindow_free no longer looks in the table.
            s_templatewindows.erase(x->owner);
            x->owner = nullptr;
            templatewindow_queueclose(x);
        } else if (sender == x->field) {
            x->field = nullptr;
        }
        return nullptr;
    }
    if (msg == gensym("searchtext") && sender == x->field) {
        // A notice without data means no text; the empty symbol stands in for it so that name is
        // never null.
        x->name = data ? (symbol *)data : csym_emptyname;
    } else if (msg == gensym("modified") && sender == x->valuesource) {
        long ac = 0;
        atom *av = nullptr;
        if (object_getvalueof(x->valuesource, &ac, &av) == 0 && ac > 0)
            x->makedefault = (long)atom_getlong(av);
        if (av)
            sysmem_freeptr(av);
    } else if (msg == gensym("return") && sender == x->field) {
        saveastemplatewindow_save(x);
    } else if (msg == gensym("escape") && sender == x->field) {
        templatewindow_queueclose(x);
    }
    return nullptr;
}

void templatewindow_clickinscreen(t_saveastemplatewindow *x)
{
    templatewindow_queueclose(x);
}

// The press does nothing: the buttons act on release.
void templatewindow_clickscreen_mousedown(t_saveastemplatewindow *, object *, object *, t_pt, long) {}

void templatewindow_clickscreen_mouseup(t_saveastemplatewindow *x, object *box, object *, t_pt, long)
{
    // After the patcher has gone both button pointers are null, and a null box would match the
    // first of them.
    if (!box)
        return;
    if (box == x->savebutton)
        saveastemplatewindow_save(x); // closes the window once written
    else if (box == x->cancelbutton)
        templatewindow_queueclose(x);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void saveastemplatewindow_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_templatewindow_class)
        return;
    // The click screen and field classes must be registered before any window is built, as
    // templatewindow_construct makes its boxes by class name.
    searchrow_standins_register(); // the click screens
    plixclass *f = class_new("templatenamefield", PLIX_METHOD(templatefield_new), PLIX_METHOD(templatefield_free),
                             (long)sizeof(t_templatenamefield), nullptr, A_GIMME, 0);
    f->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(f, 0);
    class_addmethod(f, PLIX_METHOD(jbox_notify), "notify", A_CANT, 0);
    class_addmethod(f, PLIX_METHOD(templatefield_newpatcherview), "newpatcherview", A_CANT, 0);
    class_register(csym_box, f);
    s_templatefield_class = f;
    plixclass *c = class_new("saveastemplatewindow", PLIX_METHOD(templatewindow_new), PLIX_METHOD(templatewindow_free),
                             (long)sizeof(t_saveastemplatewindow), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_saveastemplatewindow, obex));
    class_addmethod(c, PLIX_METHOD(templatewindow_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(templatewindow_clickinscreen), "clickinscreen", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(templatewindow_clickscreen_mousedown), "clickscreen_mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(templatewindow_clickscreen_mouseup), "clickscreen_mouseup", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, since it is also the mark by which later calls return early.
    s_templatewindow_class = c;
}

t_saveastemplatewindow *saveastemplatewindow_show(object *owner, void (*saved)(void))
{
    assert(systhread_ismainthread());
    if (!owner)
        return nullptr;
    saveastemplatewindow_initclass();
    if (t_saveastemplatewindow *w = saveastemplatewindow_find(owner)) {
        if (w->patcher)
            object_method(w->patcher, csym_front);
        return w;
    }
    // Asked from the window's own menu bar: that window stays the one, its own patcher is no template.
    object *shown = object_attr_getobj(owner, csym_patcher);
    // A view of a save window's own patcher is recognised by that patcher, and the window already
    // open is brought forward instead of a second one being made for it.
    for (auto &[view, w] : s_templatewindows)
        if (w->patcher && (object *)w->patcher == shown && !w->freeing) {
            object_method(w->patcher, csym_front);
            return w;
        }
    atom a;
    atom_setobj(&a, owner);
    auto *x = (t_saveastemplatewindow *)object_new_typed(csym_box, gensym("saveastemplatewindow"), 1, &a);
    if (!x)
        return nullptr;
    x->saved = saved;
    // Entered in the table before the window is built: if building fails, object_free runs
    // templatewindow_free, whose check expects a window with an owner to be in the table.
    s_templatewindows[owner] = x;
    object_attach_byptr_register(x, owner, csym_nobox);
    if (!templatewindow_construct(x)) {
        object_error(nullptr, "Save As Template: the window could not be made");
        object_free(x);
        return nullptr;
    }
    // Shown only once all the boxes are in place.
    object_method(x->patcher, csym_vis);
    assert(templatewindow_valid(x));
    return x;
}

// A null owner is treated as not found, and a window already being freed is not handed out.
t_saveastemplatewindow *saveastemplatewindow_find(object *owner)
{
    auto it = owner ? s_templatewindows.find(owner) : s_templatewindows.end();
    return it == s_templatewindows.end() || it->second->freeing ? nullptr : it->second;
}

long saveastemplatewindow_save(t_saveastemplatewindow *x)
{
    assert(systhread_ismainthread());
    if (!x || x->freeing || !x->owner)
        return -1;
    // The patcher is asked of the view at each save and not kept, so the window holds no pointer
    // to a patcher it is not attached to.
    auto *p = (t_jpatcher *)object_attr_getobj(x->owner, csym_patcher);
    if (!p) {
        object_error(nullptr, "Save As Template: the window's patcher has gone");
        return -1;
    }
    const long err = (long)templates_savepatcher(jpatcher_get_toppatcher(p), x->name, x->makedefault);
    if (err)
        return err; // said by name; the window stays with its text
    // An owner without this method is passed over; the message is sent only when the method is
    // found.
    if (zgetfn(x->owner, gensym("commandupdate")))
        object_method(x->owner, gensym("commandupdate"));
    if (x->saved)
        x->saved();
    // The close is only queued, so x stays usable for the callers above, which may be a key or
    // click handler of this very window.
    templatewindow_queueclose(x);
    return 0;
}

PLIX_EXTERN_C_END
