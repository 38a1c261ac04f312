/*
** The console viewer box (plixviewerbox.h). Colours are the box's attributes, answered by the row's kind and
** place; the console's notices refilter the model and update the latest component; the context menu holds the
** rows it may act on for as long as it is up.
*/
#include "ui/windows/console/plixviewerbox.h"

#include "console/PlixWindowEventViewerModel.h"
#include "console/consolesettings.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "console/rowcolours.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/plixwindowcontroller.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// The t_jbox comes first so that one address serves as object, box and t_plixviewerbox. The C++
// members are held by pointer because the memory comes from object_alloc, which runs no
// constructors: box_new makes them with new and box_free deletes them.
typedef struct _plixviewerbox {
    t_jbox b;
    // Red, green, blue, alpha per ROWCOLOUR index. viewerbox_addcolour computes attribute offsets
    // into this array, so its layout and element type must stay in step with that sum.
    double colours[ROWCOLOUR_COUNT][4];
    std::shared_ptr<PlixWindowEventViewerModel> *model;            // owned
    juce::Component::SafePointer<EventViewerComponent> *component;  // of the latest view; the view's
    t_plixwindow *console;
    t_plixwindowcontroller *controller;
    object *tinged;     // the object tinged for the row under the mouse
    void *tinge;        // the view's handle of that tinge
    object *tingeview;  // the view it shows in (attached, forgotten on its free)
    double fontsize;
    symbol *fontname;
    char focused;       // attribute "focused"
    std::shared_ptr<bool> *alive;   // false once the box is freed: a menu coming back finds out
} t_plixviewerbox;

// Set at the end of plixviewerbox_initclass; while it is null, viewerbox_of answers null for
// whatever it is given.
plixclass *s_viewerboxclass = nullptr;

// The checked cast behind the public functions: null, or an object whose class is not exactly this
// one, gives null, which the helpers below accept.
t_plixviewerbox *viewerbox_of(object *x)
{
    return x && s_viewerboxclass && object_class(x) == s_viewerboxclass ? (t_plixviewerbox *)x : nullptr;
}

// Null for a null box and also while box_new is still running, since the model is made late there.
// The pointer is borrowed and ends with the box.
PlixWindowEventViewerModel *viewermodel_of(t_plixviewerbox *x)
{
    return x && x->model ? x->model->get() : nullptr;
}

// The SafePointer turns null by itself when the view deletes the component, so the answer must be
// fetched anew and not kept across calls that may close a view.
EventViewerComponent *viewercomponent_of(t_plixviewerbox *x)
{
    return x && x->component ? x->component->getComponent() : nullptr;
}

// A negative index, a missing model or a missing row counts as an ordinary post, so a colour
// question gets an answer even for a place past the end of the list.
long viewerbox_kindat(t_plixviewerbox *x, long index)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    const postrow *r = m && index >= 0 ? m->getRow((int)index) : nullptr;
    return r ? (long)r->pr_kind : (long)POSTROW_POST;
}

// The index is used unchecked, so it must be one of the ROWCOLOUR values below ROWCOLOUR_COUNT; a
// null target is simply left alone.
void viewerbox_copycolour(t_plixviewerbox *x, int which, t_jrgba *out)
{
    if (!out)
        return;
    const double *c = x->colours[which];
    *out = t_jrgba{c[0], c[1], c[2], c[3]};
}

void viewerbox_refreshcomponent(t_plixviewerbox *x)
{
    if (EventViewerComponent *c = viewercomponent_of(x))
        c->refresh();
}

/* ---------------------------------------------------------------- colours */

void box_background(t_plixviewerbox *x, t_ptr_int index, t_jrgba *out)
{
    viewerbox_copycolour(x, rowcolour_background(viewerbox_kindat(x, (long)index), (long)index), out);
}

void box_textcolor(t_plixviewerbox *x, t_ptr_int index, t_jrgba *out)
{
    viewerbox_copycolour(x, rowcolour_text(viewerbox_kindat(x, (long)index)), out);
}

void box_name_textcolor(t_plixviewerbox *x, t_ptr_int index, t_jrgba *out, t_jrgba *highlight)
{
    viewerbox_copycolour(x, rowcolour_name(viewerbox_kindat(x, (long)index)), out);
    // The highlight colour does not depend on the row's kind, unlike the name colour above.
    viewerbox_copycolour(x, ROWCOLOUR_HILITETEXT, highlight);
}

/* ---------------------------------------------------------------- views */

void box_focus(t_plixviewerbox *x, bool on)
{
    x->focused = on ? 1 : 0;
    jbox_redraw(&x->b);
    if (EventViewerComponent *c = viewercomponent_of(x))
        c->repaint();
}

// Makes the component for one view. Ownership passes to the view if it takes the component as a
// child; the box keeps just a SafePointer to it.
void box_newpatcherview(t_plixviewerbox *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view || !x->model)
        return;
    // The weak reference lets a component outlive the box: once box_free drops the model, locking
    // it yields null instead of a freed address.
    auto *c = new EventViewerComponent(std::weak_ptr<EventViewerModel>(*x->model));
    // The flag is copied into the callback by value. x->alive itself dies with the box, but this
    // share stays readable, so the callback can test it before it touches x.
    std::shared_ptr<bool> alive = *x->alive;
    c->onFocusChange = [x, alive](bool on) {
        if (*alive)
            box_focus(x, on);
    };
    c->setVisible(true);
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // Having a parent is the test of whether the view accepted the component. On refusal the
    // earlier component, if there is one, remains the latest.
    if (!c->getParentComponent()) {
        delete c;   // the view took nothing: nobody else would delete it
        return;
    }
    *x->component = c;
}

void box_refresh_deferred(t_plixviewerbox *x, symbol *, short, atom *)
{
    viewerbox_refreshcomponent(x);
}

void box_patcherview_vis(t_plixviewerbox *x, object *)
{
    // The refresh is queued and runs after the view's own message has returned, not in the middle
    // of it.
    defer_low(x, PLIX_METHOD(box_refresh_deferred), nullptr, 0, nullptr);
}

// Answers "freepatcherview". No clean-up is needed, because the view owns the component and the
// SafePointer clears itself.
void box_nothing(t_plixviewerbox *, object *) {}

void box_rowdoubleclicked(t_plixviewerbox *x, t_ptr_int index)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    // The index counts visible rows, that is, rows left by the filters, so it is checked against
    // that list and not against the console's full contents.
    if (m && index >= 0 && (size_t)index < m->getVisibleRows().size())
        postrow_reveal(m->getRow((int)index));
}

void box_selectionchanged(t_plixviewerbox *x)
{
    if (x->controller)
        object_method(x->controller, gensym("refreshcommands"));
}

/* ---------------------------------------------------------------- filters */

void box_showonlyerrors(t_plixviewerbox *x, t_ptr_int flag)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!m)
        return;
    // Switching the flag off stores -1, which matches no particular kind.
    const int kind = flag ? POSTROW_ERROR : -1;
    // An unchanged kind returns here, which spares the list a needless refiltering.
    if (m->getKindFilter() == kind)
        return;
    m->setKindFilter(kind);
    m->filterChanged();
}

// Clearing comes before adding, so one message can replace the filter. With class a set, name b
// and clearfirst 1 leaves b alone, while clearfirst 0 adds b beside a. An empty name with
// clearfirst 1 just clears.
void box_classfilter(t_plixviewerbox *x, symbol *name, t_ptr_int clearfirst)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!m)
        return;
    if (clearfirst)
        m->clearClassFilter();
    if (name && name != csym_emptyname && name->s_name[0])
        m->addClassFilter(name);
}

// A null patcher is valid and useful together with clearfirst: the filter is emptied and nothing
// is added. When single is set it decides the path, and on then chooses between this patcher and
// none.
void box_patcherfilter(t_plixviewerbox *x, object *patcher, t_ptr_int on, t_ptr_int single, t_ptr_int clearfirst)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!m)
        return;
    if (clearfirst)
        m->clearPatcherFilter();
    if (!patcher)
        return;
    if (single)
        m->setSinglePatcher(on ? patcher : nullptr);
    else if (on)
        m->addPatcherFilter(patcher);
    else
        m->removePatcherFilter(patcher);
}

/* The bytes of the whole, shortest-form UTF-8 character at p (a scalar value, no surrogate), or 0 when p starts
   none; p is a terminated text, so a character cut by the end is none. */
size_t whole_character(const unsigned char *p)
{
    const unsigned char c = p[0];
    // ASCII stands alone. The terminator would count here too, so the caller must stop at it
    // first.
    if (c < 0x80)
        return 1;
    auto in = [](unsigned char b, unsigned char lo, unsigned char hi) { return b >= lo && b <= hi; };
    // Lead bytes C0 and C1 are left out because they could only spell characters below 0x80 in too
    // long a form. For example C3 A9 gives 2, and a lone A9 falls through to 0.
    if (in(c, 0xC2, 0xDF))
        return in(p[1], 0x80, 0xBF) ? 2 : 0;
    if (in(c, 0xE0, 0xEF)) {
        // After E0 a second byte below A0 would be an overlong form of something under U+0800;
        // after ED one above 9F would be a surrogate, D800 to DFFF.
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        // The tests run left to right and stop at the first failure, so no byte behind the
        // terminator is read: in E2 82 00 the zero fails as third byte and the answer is 0.
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
        // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

/* The search text is kept to 63 bytes, cut at a character boundary; bytes that are no part of a whole UTF-8
   character (text sent by a message may hold any) are left out, so the kept text is always valid. */
void box_textfilter(t_plixviewerbox *x, const char *text)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!m)
        return;
    char bounded[64];
    size_t n = 0;
    // Null text is treated as empty, which sets an empty filter.
    for (const auto *t = reinterpret_cast<const unsigned char *>(text ? text : ""); *t;) {
        const size_t len = whole_character(t);
        if (len == 0) {
            // One byte is skipped, not the length the lead byte promised, so a good character
            // behind a broken one survives: E2 82 41 loses two bytes and keeps the letter A.
            t++;   // a stray byte: skipped
            continue;
        }
        // The last byte of the buffer is for the terminator. With 61 bytes kept a two-byte
        // character still fits, making 63; with 62 it would make 64, so 62 are kept. Stopping
        // here, rather than trying later shorter characters, keeps the result free of gaps.
        if (n + len > sizeof bounded - 1)
            break;
        std::memcpy(bounded + n, t, len);
        n += len;
        t += len;
    }
    bounded[n] = 0;
    m->setTextFilter(juce::String::fromUTF8(bounded, (int)n));
}

long box_performfilter(t_plixviewerbox *x, postrow *row)
{
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    return m && row && m->performFilter(row) ? 1 : 0;
}

void box_scrolltoend(t_plixviewerbox *x)
{
    if (EventViewerComponent *c = viewercomponent_of(x))
        c->scrollToEnd(true);
}

void box_focusgained(t_plixviewerbox *x)
{
    box_focus(x, true);
}

void box_focuslost(t_plixviewerbox *x)
{
    box_focus(x, false);
}

/* ---------------------------------------------------------------- the tinge */

void viewerbox_forgettinge(t_plixviewerbox *x)
{
    // Ends the present tinge: the view is told to fade it while the handle is still known, then
    // the box detaches. The field tinged is left to the caller.
    if (x->tingeview) {
        if (x->tinge)
            object_method(x->tingeview, csym_fadetinge, x->tinge, (void *)(t_ptr_int)-1);
        object_detach_byptr(x, x->tingeview);
    }
    x->tingeview = nullptr;
    x->tinge = nullptr;
}

// Called with the object under the mouse, or null for none. Repeating the same object returns at
// once, so moving within a row does not restart the tinge.
void box_tinge(t_plixviewerbox *x, object *o)
{
    t_plixwindowcontroller *c = x->controller;
    if (!c || o == x->tinged || !c->c_rootpatcherview)
        return;
    object *view = plixwindowcontroller_getactivepatcherview(c);
    object *patcher = plixwindowcontroller_getactivepatcher(c);
    if (!view) {
        // Forgetting the object lets a later call with the same one get past the test above once
        // there is an active view again.
        x->tinged = nullptr;
        return;
    }
    // The old tinge goes before the new object is judged, so moving to a row whose object cannot
    // be tinged still removes it.
    viewerbox_forgettinge(x);
    x->tinged = nullptr;
    // The poster may have been freed since it posted, so it is validated before object_patcher is
    // asked about it. An object outside the active patcher gets no tinge.
    if (!o || !postrow_validobject(o) || !patcher || object_patcher(o) != patcher)
        return;
    atom a;
    atom_setobj(&a, o);
    void *handle = object_method(view, csym_tinge, (void *)(t_ptr_int)1, &a, nullptr, (void *)0, (void *)0,
                                 (void *)(t_ptr_int)1);
    // Recorded even when the view returns no handle, so the same object is not tried again on the
    // next mouse move.
    x->tinged = o;
    if (handle) {
        x->tinge = handle;
        x->tingeview = view;
        // The box must hear of the view's end, or tingeview would dangle. If the registering
        // attach gives null, the plain attach is used instead; box_notify then handles the free
        // notice.
        if (object_attach_byptr_register(x, view, csym_nobox) == nullptr)
            object_attach_byptr(x, view);
    }
}

/* ---------------------------------------------------------------- the context menu */

/* A menu comes back after a nested loop: the rows it acts on are held meanwhile and read again after. */
struct HeldRows {
    // The console is kept here rather than read through the box, because the destructor also runs
    // when the box was freed while the menu was up.
    t_plixwindow *console;
    plixwindow_holder holder{};
    explicit HeldRows(t_plixwindow *c) : console(c) { plixwindow_addholder(console, &holder); }
    ~HeldRows()
    {
        // The console too may have gone in the nested loop, so its address is compared with the
        // current one before it is used.
        if (plixwindow_peek() == console)
            plixwindow_removeholder(console, &holder);
    }
    // The console is given the address of the holder member, so a copy would have a holder that
    // was not added yet be removed by its destructor.
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;
};

// Carries out a menu item, numbered from 1 in the order of the texts in box_contextmenu. The
// poster is read from the row and validated at this point, since it may have been freed while the
// menu was open.
void viewerbox_choose(t_plixviewerbox *x, postrow *row, long item)
{
    object *poster = row ? row->pr_object : nullptr;
    if (!poster || !postrow_validobject(poster))
        return;
    switch (item) {
    case 1: postrow_reveal(row); break;
    case 2: postrow_select(row); break;
    case 3:
        if (x->controller)
            plixwindowcontroller_filterbyobject(x->controller, poster);
        break;
    case 4: {
        // This gathers visible rows, so output hidden by a filter is neither copied here nor
        // deleted by item 5.
        std::vector<postrow *> rows = plixviewerbox_selectbyreferent((object *)x, poster);
        if (rows.empty())
            break;
        char *text = plixwindow_gettext((long)rows.size(), rows.data());
        // Empty text leaves the clipboard as it was. The length excludes the terminator.
        if (text && text[0])
            systemclip_puttext_open(text, (int32_t)std::strlen(text));
        // The text is a block this function owns, so it is released whether or not it was copied.
        if (text)
            sysmem_freeptr(text);
        break;
    }
    case 5: {
        std::vector<postrow *> rows = plixviewerbox_selectbyreferent((object *)x, poster);
        if (!rows.empty())
            plixwindow_delete(x->console, (long)rows.size(), rows.data());
        break;
    }
    default: break;
    }
}

void box_contextmenu(t_plixviewerbox *x, postrow *row, t_ptr_int sx, t_ptr_int sy)
{
    assert(systhread_ismainthread());
    if (!row || !postrow_validobject(row->pr_object))
        return;
    // The hold must begin before the menu opens and last until the choice is carried out, as the
    // row is read again then.
    HeldRows held(x->console);
    // A local share of the flag, because x and x->alive may both be gone when the popup returns.
    std::shared_ptr<bool> alive = *x->alive;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    const char *const items[5] = {"Show This Object", "Select This Object", "Filter By This Object",
                                  "Copy All Output By This Object", "Delete All Output By This Object"};
    // Numbering from 1 leaves zero and below to mean that nothing was chosen.
    for (long i = 0; i < 5; i++)
        jpopupmenu_additem(menu, i + 1, str_tr(items[i]), nullptr, 0, 0, nullptr);
    // The rectangle ends at the click's height, so the menu opens right under the pointer: a click
    // at 200, 150 gives a 10 by 10 square at 200, 140 with its lower edge at 150.
    const long chosen = jpopupmenu_popup_belowrect(menu, -1, t_rect{(double)sx, (double)sy - 10, 10, 10});
    jpopupmenu_destroy(menu);
    // The nested loop may have freed the box, cleared the rows or freed the poster.
    if (!*alive || chosen <= 0)
        return;
    viewerbox_choose(x, row, chosen);
}

/* ---------------------------------------------------------------- notices */

void *box_notify(t_plixviewerbox *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Notices from the console are consumed here and do not reach jbox_notify.
    if (sender && sender == (void *)x->console) {
        PlixWindowEventViewerModel *m = viewermodel_of(x);
        if (!m)
            return nullptr;
        EventViewerComponent *c = viewercomponent_of(x);
        if (msg == csym_add) {
            // The model takes in the new rows first, because the component's refresh reads its
            // rows from the model.
            m->rowsAdded();
            if (c) {
                c->refresh();
                // The list follows new output to the end just when the controller's c_now is set;
                // otherwise the reader's place is kept.
                if (x->controller && x->controller->c_now)
                    c->scrollToEnd(true);
            }
        } else if (msg == csym_clear || msg == csym_invalidate) {
            m->filterChanged();
            if (c) {
                // The selection is held as row numbers. After a clear these would point at
                // whatever is posted next, so it is dropped; an invalidate leaves it.
                if (msg == csym_clear)
                    c->getList().deselectAllRows();
                c->refresh();
            }
        }
        return nullptr;
    }
    // The view is going away, so its handle is dropped without a fade message, unlike in
    // viewerbox_forgettinge.
    if (sender && sender == (void *)x->tingeview && msg == csym_free) {
        object_detach_byptr(x, x->tingeview);
        x->tingeview = nullptr;
        x->tinge = nullptr;
        return nullptr;
    }
    if (sender == (void *)x && msg == csym_attr_modified) {
        symbol *name = attr_getname((t_attr *)data);
        // The box's own font attributes were changed from outside; the new values are passed to
        // the model and list, and the notice then goes on to the general box handling.
        if (name == csym_fontname || name == csym_fontsize)
            plixviewerbox_setfont((object *)x, jbox_get_fontname(&x->b), jbox_get_fontsize(&x->b));
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

/* ---------------------------------------------------------------- life */

void *box_new(symbol *, long argc, atom *argv)
{
    // The first atom is skipped in the search for the dictionary, so fewer than two arguments can
    // hold none and no box is made.
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (!d)
        return nullptr;
    auto *x = (t_plixviewerbox *)object_alloc(s_viewerboxclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_NODRAWBOX | JBOX_GROWBOTH | JBOX_HILITE, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->fontname = consolesettings_fontname();
    x->fontsize = consolesettings_fontsize();
    // Colours come in layers: the table's default is loaded first, the theme's named colour may
    // replace it, and the dictionary processed below may override both.
    for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
        const double *def = rowcolour_defaults[i];
        t_jrgba c{def[0], def[1], def[2], def[3]};
        jcolor_getcolor(gensym(rowcolour_named[i]), &c, nullptr);
        x->colours[i][0] = c.red;
        x->colours[i][1] = c.green;
        x->colours[i][2] = c.blue;
        x->colours[i][3] = c.alpha;
    }
    // The flag and the SafePointer exist before the attributes are processed, since setting those
    // may already send notices to the box. The model does not exist yet, and viewermodel_of
    // answers null until it does.
    x->alive = new std::shared_ptr<bool>(std::make_shared<bool>(true));
    x->component = new juce::Component::SafePointer<EventViewerComponent>();
    attr_dictionary_process(x, d);
    for (int i = 0; i < ROWCOLOUR_COUNT; i++)
        jcolor_linkcolor((object *)x, gensym(rowcolour_named[i]), gensym(rowcolour_attributes[i]));
    // A font from the dictionary or the class defaults wins over the console settings; an empty
    // name or a size of zero keeps the setting.
    if (symbol *f = jbox_get_fontname(&x->b); f && f->s_name[0])
        x->fontname = f;
    if (jbox_get_fontsize(&x->b) > 0)
        x->fontsize = jbox_get_fontsize(&x->b);
    x->console = plixwindow_get();
    x->model = new std::shared_ptr<PlixWindowEventViewerModel>(
        std::make_shared<PlixWindowEventViewerModel>(x->console, (object *)x));
    // Attached after the model is made, so the first notice from the console finds a model to
    // update.
    if (x->console)
        object_attach_byptr(x, x->console);
    jbox_ready(&x->b);
    return x;
}

void box_free(t_plixviewerbox *x)
{
    // Lowered before anything is torn down, so that focus callbacks and an open context menu
    // holding a share of the flag leave the box alone.
    if (x->alive)
        **x->alive = false;
    // The box can go before its patcher (deleted in it): the controller's commands must not reach it then.
    if (x->controller && x->controller->c_viewerbox == (object *)x)
        x->controller->c_viewerbox = nullptr;
    x->controller = nullptr;
    viewerbox_forgettinge(x);
    if (x->model) {
        // Someone who has locked a weak reference could keep the model alive a little longer; it
        // must not call back into the freed box.
        if (*x->model)
            (*x->model)->forgetOwner();
        delete x->model;   // a component still shown keeps no share: it paints its ground from now on
        x->model = nullptr;
    }
    jbox_free(&x->b);
    // The console may have been freed before the box, so its address is compared with the current
    // one before detaching.
    if (x->console && plixwindow_peek() == x->console)
        object_detach_byptr(x, x->console);
    x->console = nullptr;
    // Deletes the reference, not the component, which belongs to its view.
    delete x->component;
    x->component = nullptr;
    delete x->alive;
    x->alive = nullptr;
}

void viewerbox_addcolour(plixclass *c, int index)
{
    // Steps over four doubles per colour: with eight-byte doubles, index 2 lies 64 bytes into the
    // array.
    const long offset = (long)(offsetof(t_plixviewerbox, colours) + sizeof(double) * 4 * (size_t)index);
    object *a = attr_offset_array_new(rowcolour_attributes[index], csym_float64, 4, 0, nullptr,
                                      PLIX_METHOD(jgraphics_attr_setrgba), 0, offset);
    // If the class refuses the attribute it is still ours to free. The colour then keeps working
    // from the array but cannot be set by name.
    if (!a || class_addattr(c, a) != PLIX_ERR_NONE) {
        if (a)
            object_free(a);
        return;
    }
    class_attr_addattr_parse(c, rowcolour_attributes[index], "paint", csym_long, 0, "1");
}

} // namespace

/* ---------------------------------------------------------------- the interface */

PLIX_EXTERN_C_BEGIN

void plixviewerbox_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_viewerboxclass)
        return;
    plixclass *c = class_new("plixviewerbox", PLIX_METHOD(box_new), PLIX_METHOD(box_free),
                             (long)sizeof(t_plixviewerbox), nullptr, A_GIMME, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"newpatcherview", PLIX_METHOD(box_newpatcherview)},
        {"patcherview_vis", PLIX_METHOD(box_patcherview_vis)},
        {"freepatcherview", PLIX_METHOD(box_nothing)},
        {"rowdoubleclicked", PLIX_METHOD(box_rowdoubleclicked)},
        {"selectionchanged", PLIX_METHOD(box_selectionchanged)},
        {"background", PLIX_METHOD(box_background)},
        {"textcolor", PLIX_METHOD(box_textcolor)},
        {"name_textcolor", PLIX_METHOD(box_name_textcolor)},
        {"showonlyerrors", PLIX_METHOD(box_showonlyerrors)},
        {"classfilter", PLIX_METHOD(box_classfilter)},
        {"patcherfilter", PLIX_METHOD(box_patcherfilter)},
        {"textfilter", PLIX_METHOD(box_textfilter)},
        {"contextmenu", PLIX_METHOD(box_contextmenu)},
        {"tinge", PLIX_METHOD(box_tinge)},
        {"performfilter", PLIX_METHOD(box_performfilter)},
        {"scrolltoend", PLIX_METHOD(box_scrolltoend)},
        {"focusgained", PLIX_METHOD(box_focusgained)},
        {"focuslost", PLIX_METHOD(box_focuslost)},
    };
    // A_CANT leaves the arguments unchecked, so the parameter list of a handler must match exactly
    // what its senders pass through object_method.
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, A_CANT, 0);
    jbox_initclass(c, JBOX_FONTATTR | JBOX_COLOR | 0x100000);
    // The box's own notices replace those the box set-up adds.
    class_addmethod(c, PLIX_METHOD(box_notify), "notify", A_CANT, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    class_attr_addattr_parse(c, "fontname", "default", csym_symbol, 0, "Arial");
    class_attr_addattr_parse(c, "fontname", "save", csym_long, 0, "1");
    class_attr_addattr_parse(c, "fontname", "paint", csym_long, 0, "1");
    class_attr_addattr_parse(c, "fontsize", "default", csym_float64, 0, "10.");
    class_attr_addattr_parse(c, "fontsize", "save", csym_long, 0, "1");
    class_attr_addattr_parse(c, "fontsize", "paint", csym_long, 0, "1");
    for (int i = 0; i < ROWCOLOUR_COUNT; i++)
        viewerbox_addcolour(c, i);
    // The attribute has no setter of its own: writing it changes the byte directly and does not
    // run box_focus, so the component is not repainted by that route.
    class_addattr(c, attr_offset_new("focused", csym_char, 0, nullptr, nullptr,
                                     (long)offsetof(t_plixviewerbox, focused)));
    class_register(csym_box, c);
    s_viewerboxclass = c;
}

PLIX_EXTERN_C_END

bool plixviewerbox_is(object *x)
{
    return viewerbox_of(x) != nullptr;
}

PlixWindowEventViewerModel *plixviewerbox_getmodel(object *box)
{
    return viewermodel_of(viewerbox_of(box));
}

EventViewerComponent *plixviewerbox_getcomponent(object *box)
{
    return viewercomponent_of(viewerbox_of(box));
}

// A bare pointer with no attachment behind it. The box uses it on console notices and selection
// changes, so it must stay valid or be replaced by null before the controller goes.
void plixviewerbox_setcontroller(object *box, t_plixwindowcontroller *controller)
{
    if (t_plixviewerbox *x = viewerbox_of(box))
        x->controller = controller;
}

void plixviewerbox_refresh(object *box)
{
    viewerbox_refreshcomponent(viewerbox_of(box));
}

// Null or an empty name keeps the present font, and a size of zero or less the present size, so
// null with 12 changes the size alone. The box's attributes are not written, which is why
// box_notify can call this without causing a further notice.
void plixviewerbox_setfont(object *box, symbol *name, double size)
{
    t_plixviewerbox *x = viewerbox_of(box);
    if (!x)
        return;
    if (name && name->s_name[0])
        x->fontname = name;
    if (size > 0)
        x->fontsize = size;
    // The model gets the font before the component is told, because the list is laid out anew from
    // what the model holds.
    if (PlixWindowEventViewerModel *m = viewermodel_of(x))
        m->setFont(PlixWindowEventViewerModel::fontFor(x->fontname, x->fontsize));
    if (EventViewerComponent *c = viewercomponent_of(x))
        c->fontChanged();
}

postrow *plixviewerbox_firstselected(object *box)
{
    t_plixviewerbox *x = viewerbox_of(box);
    EventViewerComponent *c = viewercomponent_of(x);
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!c || !m || c->getList().getNumSelectedRows() == 0)
        return nullptr;
    // Selected row 0 means the topmost of the selected rows, not row 0 of the list. The row
    // returned belongs to the console and must not be freed.
    return m->getRow(c->getList().getSelectedRow(0));
}

long plixviewerbox_numselectedrows(object *box)
{
    EventViewerComponent *c = viewercomponent_of(viewerbox_of(box));
    return c ? c->getList().getNumSelectedRows() : 0;
}

std::vector<postrow *> plixviewerbox_makeselectedarray(object *box)
{
    std::vector<postrow *> out;
    t_plixviewerbox *x = viewerbox_of(box);
    EventViewerComponent *c = viewercomponent_of(x);
    PlixWindowEventViewerModel *m = viewermodel_of(x);
    if (!c || !m)
        return out;
    const juce::SparseSet<int> selected = c->getList().getSelectedRows();
    // The set is read by position, not by range: a selection of 1, 4 and 5 has size 3 and yields
    // these three numbers. Numbers without a row are passed over, so the result can be shorter
    // than the selection.
    for (int i = 0; i < selected.size(); i++)
        if (postrow *r = m->getRow(selected[i]))
            out.push_back(r);
    return out;
}

std::vector<postrow *> plixviewerbox_selectbyreferent(object *box, object *poster)
{
    std::vector<postrow *> out;
    PlixWindowEventViewerModel *m = viewermodel_of(viewerbox_of(box));
    if (!m || !poster)
        return out;
    // Posters are compared by address and not followed. The result is a separate list, so a caller
    // may delete the rows even though that changes the model's visible ones.
    for (postrow *r : m->getVisibleRows())
        if (r->pr_object == poster)
            out.push_back(r);
    return out;
}

char *plixviewerbox_getselectedtext(object *box)
{
    std::vector<postrow *> rows = plixviewerbox_makeselectedarray(box);
    return plixwindow_gettext((long)rows.size(), rows.data());
}

void plixviewerbox_deleteselectedrows(object *box)
{
    t_plixviewerbox *x = viewerbox_of(box);
    // The rows are gathered as pointers before the deletion, since row numbers shift once rows
    // disappear.
    std::vector<postrow *> rows = plixviewerbox_makeselectedarray(box);
    if (x && !rows.empty())
        plixwindow_delete(x->console, (long)rows.size(), rows.data());
}

void plixviewerbox_selectallrows(object *box)
{
    EventViewerComponent *c = viewercomponent_of(viewerbox_of(box));
    // An empty list is left out because its range would run from 0 to -1. The last argument keeps
    // the list from scrolling to the selection.
    if (c && c->getList().getNumRows() > 0)
        c->getList().selectRangeOfRows(0, c->getList().getNumRows() - 1, true);
}

void plixviewerbox_reveal(object *box)
{
    if (postrow *r = plixviewerbox_firstselected(box))
        postrow_reveal(r);
}

void plixviewerbox_scrolltoend(object *box)
{
    if (t_plixviewerbox *x = viewerbox_of(box))
        box_scrolltoend(x);
}

// Unlike the menu path this takes no hold on the rows, so the row passed in must be alive for the
// whole call.
void plixviewerbox_contextchoice(object *box, postrow *row, long item)
{
    if (t_plixviewerbox *x = viewerbox_of(box))
        viewerbox_choose(x, row, item);
}
