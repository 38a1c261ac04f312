/*
** The view's mapping mode, sidebar and toolbar hooks: the mapping commands and their enablers, the learning
** focus box, showing and hiding sidebar tabs and the views shown in the drawer, the badges and progress bars
** painted over toolbar icons, the toolbar geometry questions and the record of unpinned toolbars.
** Invariants: the mapping mode bits are 0, 1 (MIDI) or 2 (key) and follow "mappingenabled" alone; the saved
** caption of the plug-in scan command is held only while a scan's progress is shown. Everything needing a
** canvas, frame or drawer controller does nothing without it. Main thread only.
*/
#include "ui/patcherview/view/patcherview_sidebar.h"

#include "browser/db/plixdb.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obex.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/inspector/inspectorcontroller.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/services/commands/commands.h"

#include <cassert>
#include <cstring>

namespace {

/* The caption of the plug-in scan command while its progress shows (one for all views). */
symbol *s_savedscancaption = nullptr;

// Null for a null view, a view without a frame and a frame of another type. Callers test this one
// result instead of the three cases.
PatcherViewFrame *frame_of(t_patcherview *x)
{
    return dynamic_cast<PatcherViewFrame *>(x ? x->v_frame : nullptr);
}

/* A tab's name as the drawer controller names it: translated. */
symbol *tr(const char *text)
{
    return gensym(str_tr(text));
}

// Null when there is no controller, so callers may pass v_drawercontroller unchecked.
object *controller_attrobj(object *controller, const char *name)
{
    return controller ? object_attr_getobj(controller, gensym(name)) : nullptr;
}

// Never answers null: a closed drawer, a missing controller and an unnamed tab all give the empty
// symbol. Callers compare the result by pointer, which works because gensym gives one symbol per
// text.
symbol *current_tab_name(t_patcherview *main)
{
    PatcherViewFrame *frame = frame_of(main);
    if (!frame || !frame->isDrawerOpen() || !main->v_drawercontroller)
        return gensym("");
    symbol *name = object_attr_getsym(main->v_drawercontroller, gensym("activeviewname"));
    return name ? name : gensym("");
}

// pva_get_patcherdraweropen computes the attribute from the frame, so nothing is stored that would
// announce itself. Call this after the drawer has changed, or listeners that read the attribute
// get the old state.
void notify_draweropen(t_patcherview *x)
{
    if (object *attr = object_attr_get(x, gensym("patcherdraweropen")))
        object_notify(x, csym_attr_modified, attr);
}

bool view_visible(object *v)
{
    return v && object_attr_getlong(v, csym_visible) != 0;
}

// Activation is taken away first, while the view is still shown, and then it is hidden.
void deactivate_and_hide(object *v)
{
    object_method(v, csym_activate, (t_atom_long)0);
    object_method(v, csym_invis);
}

object *sidebar_patcher(t_patcherview *x)
{
    return x ? (object *)x->v_patcher : nullptr;
}

// Two commands mean MIDI and everything else means key, so a new command symbol sent here counts
// as key until it is added to the test.
symbol *kind_of(symbol *command)
{
    static symbol *const midi = gensym("midi"), *const key = gensym("key");
    return command == gensym("midimap") || command == gensym("enablemidimapping") ? midi : key;
}

} // namespace

// colourname must not be null, since it goes straight to strcmp; patcherview_drawprogress tests
// for null before it calls this.
juce::Colour patcherview_badgecolour(const char *colourname)
{
    // Until a theme names the colour: the badge's red, or the toolbar's dark icon colour.
    juce::Colour c = std::strcmp(colourname, "toolbar_badge") == 0 ? juce::Colour(0xffde4033) : juce::Colour(0xff1a1a1a);
    jcolor_getjucecolor(gensym(colourname), &c);
    return c;
}

// The badge's diameter comes from the width alone, so it stays a circle on an icon that is not
// square. For a 30 by 30 icon it is 9.9 across with its top left corner at (18, 3), which leaves
// about 2 units free on the right.
void patcherview_drawbadge(juce::Graphics &g, int w, int h, const char *colourname)
{
    juce::Colour fill = patcherview_badgecolour(colourname), outline(0xffd9d9d9);
    jcolor_getjucecolor(gensym("toolbar_background_active"), &outline);
    const float d = 0.33f * (float)w;
    const juce::Rectangle<float> r(0.6f * (float)w, 0.1f * (float)h, d, d);
    g.setColour(fill);
    g.fillEllipse(r);
    g.setColour(outline);
    g.drawEllipse(r, 1.0f);
}

// The bar is 4 units high at any icon size, while its place and width scale. For a 30 by 30 icon
// it starts at (3, 21.75) and is 24 wide; 25 percent fills 6 of those. A null colourname gives the
// cyan bar.
void patcherview_drawprogress(juce::Graphics &g, int w, int h, double percent, const char *colourname)
{
    juce::Colour fg = juce::Colours::cyan, bg = juce::Colours::skyblue;
    if (colourname) {
        fg = patcherview_badgecolour(colourname);
        bg = fg.brighter(0.4f);
    }
    const juce::Rectangle<float> r(0.1f * (float)w, 0.725f * (float)h, 0.8f * (float)w, 4.0f);
    g.setColour(bg.withAlpha(0.8f));
    g.fillRoundedRectangle(r, 2.0f);
    // The clamp keeps the filled part inside its background: 120 draws as 100 and a negative value
    // as 0.
    const double p = juce::jlimit(0.0, 100.0, percent);
    g.setColour(fg.withAlpha(0.9f));
    g.fillRoundedRectangle(r.withWidth(r.getWidth() * (float)(p / 100.0)), 2.0f);
}

PLIX_EXTERN_C_BEGIN

/* ---- sidebar tabs ---- */

long patcherview_sidebartab_enable(t_patcherview *x, symbol *command, symbol *tabname, long needsselection,
                                   long *iscurrent, long setcheck)
{
    if (iscurrent)
        *iscurrent = 0;
    // 1.
    t_patcherview *main = patcherview_mainview(x);
    if (!main || !frame_of(main) || !main->v_window)
        return 0;
    // Refuses a window that has the attribute and holds 0 in it. A window without the attribute
    // passes, so both tests are needed.
    if (object_attr_get(main->v_window, csym_hasgrow) && object_attr_getlong(main->v_window, csym_hasgrow) == 0)
        return 0;
    // 2.
    symbol *current = current_tab_name(main);
    // 3.
    long state = 1;
    // The state is the number of selected boxes, not a plain flag: with 3 boxes selected the
    // answer is 3, with none 0. The selection is that of x, while the drawer belongs to the main
    // view.
    if (needsselection) {
        const struct _pvselinfo *info = patcherview_updateselectioninfo(x);
        state = info ? (long)info->boxes : 0;
    }
    // 4.
    if (frame_of(main)->isDrawerOpen() && tabname && current == tabname) {
        if (setcheck && command)
            jmenu_command_setstate(command, state != 0);
        if (iscurrent)
            *iscurrent = 1;
        return 1;
    }
    // 5.
    if (setcheck && command)
        jmenu_command_setstate(command, 0);
    return state;
}

void patcherview_closepatcherdrawer(t_patcherview *x)
{
    PatcherViewFrame *frame = frame_of(x);
    if (!frame)
        return;
    // The tab's view is asked for before the drawer closes. It is then the view to activate, and
    // it must not be hidden when it is also the active one.
    object *tab = nullptr;
    patcherview_currenttabpatcherview(x, &tab);
    frame->closeDrawer();
    // The controller's "activeview" is read but not cleared here, so
    // patcherview_opendrawerwithpatcherview without a view can find it again.
    object *active = controller_attrobj(x->v_drawercontroller, "activeview");
    if (active && active != tab && active != (object *)x)
        deactivate_and_hide(active);
    // Comes after the drawer's view was deactivated, so that activation ends with the view that
    // stays visible.
    if (tab)
        object_method(tab, csym_activate, (t_atom_long)1);
    notify_draweropen(x);
}

// Shows the tab or, when it is already the current one in an open drawer, closes the drawer. force
// turns this into a plain show. A null tabname never matches the current name, so it also shows
// every time. show gets the main view's controller, since the drawer hangs on the main view and
// not on x.
void patcherview_togglesidebar(t_patcherview *x, t_patcherview_showtab show, void *arg, symbol *tabname,
                               long force)
{
    t_patcherview *main = patcherview_mainview(x);
    if (!main)
        return;
    if (!main->v_drawercontroller || !frame_of(main)) {
        // A window without a sidebar drawer (none is made yet, or the view heads no window).
        patcherview_notavailable(main, tabname ? tabname->s_name : "sidebar");
        return;
    }
    if (current_tab_name(main) != tabname || force || !frame_of(main)->isDrawerOpen())
        show(main->v_drawercontroller, arg);
    else
        patcherview_closepatcherdrawer(main);
}

// Opens the drawer on d, or on the view it last showed when d is null. The steps depend on each
// other: the old pane is hidden, then d gets its frame and window, then it is made visible, and
// only then is its component put in the drawer.
void *patcherview_opendrawerwithpatcherview(t_patcherview *x, object *d)
{
    // 1.
    PatcherViewFrame *frame = frame_of(x);
    if (!frame)
        return nullptr;
    object *a = controller_attrobj(x->v_drawercontroller, "activeview");
    if (!d)
        d = a;
    // 2.
    if (!d) {
        if (!x->v_drawercontroller)
            return nullptr;
        // With no view to show, the controller is asked to pick a tab: the reference for a help
        // file, otherwise the default tab. This call then returns without opening the drawer
        // itself.
        if (x->v_patcher && object_attr_getlong(x->v_patcher, gensym("ishelpfile"))) {
            g_patcherview_sidebarseams.drawercontroller_reference(x->v_drawercontroller);
        } else {
            symbol *tab = g_patcherview_sidebarseams.drawercontroller_defaulttab(x->v_drawercontroller);
            g_patcherview_sidebarseams.drawercontroller_clicked(x->v_drawercontroller, tab);
        }
        return nullptr;
    }
    // 3.
    if (a && a != d && view_visible(a))
        deactivate_and_hide(a);
    // 4. A pane view is a patcher view; one without a frame gets one for the drawer.
    auto *dv = (t_patcherview *)d;
    // d may be of another class, so the class test has to come before any field of dv is read. The
    // cast alone says nothing about what d is.
    if (object_classname(d) == gensym("patcherview") && !dv->v_frame)
        patcherview_makeframe(dv);
    // 5. The pane shows in this view's window from now on, which it must never free as its own; a window it
    //    made for itself stays with whatever holds it (no pane of today's is made with one).
    if (object_classname(d) == gensym("patcherview") && dv->v_window != x->v_window) {
        dv->v_ownswindow = 0;
        dv->v_window = x->v_window;
    }
    object_method(d, gensym("makevisible"));
    // 6.
    juce::Component *component = nullptr;
    // The local stays null when d does not answer the message, and openDrawer then gets null.
    object_method(d, gensym("getcomponent"), &component);
    frame->openDrawer(component);
    // 7.
    if (x->v_drawercontroller)
        object_attr_setobj(x->v_drawercontroller, gensym("activeview"), d);
    // Sent after the drawer is open and "activeview" is set, so a listener that looks at either
    // finds the new state.
    notify_draweropen(x);
    object_notify(d, gensym("indrawer"), x->v_patcher);
    return nullptr;
}

void *patcherview_deactivatedrawerview(t_patcherview *x)
{
    object *active = controller_attrobj(x->v_drawercontroller, "activeview");
    if (active && view_visible(active))
        deactivate_and_hide(active);
    return nullptr;
}

// Without a frame the answer is 0, the same as for a closed drawer.
t_plixerr pva_get_patcherdraweropen(t_patcherview *x, void *, long *argc, atom **argv)
{
    PatcherViewFrame *frame = frame_of(x);
    return atom_answer_long(argc, argv, frame && frame->isDrawerOpen() ? 1 : 0);
}

void *patcherview_tabmenu(t_patcherview *x, symbol *name, struct _jpopupmenu *menu, struct _linklist **out)
{
    g_patcherview_sidebarseams.tabmenu_popup((object *)x, name, menu, out);
    return nullptr;
}

void *patcherview_tabmenu_result(t_patcherview *x, symbol *name, struct _jpopupmenu *menu, long item)
{
    g_patcherview_sidebarseams.tabmenu_result((object *)x, name, menu, item);
    return nullptr;
}

void patcherview_hideslideouts(t_patcherview *x, long shrink)
{
    // The file-browser panel of the view: shrunk when asked, else closed.
    if (object *panel = g_patcherview_sidebarseams.patcherbrowser_visiblefortarget((object *)x)) {
        if (shrink)
            object_method(panel, gensym("shrink"));
        else
            object_free(panel);
    }
}

/* ---- the sidebar commands ---- */

static void show_mappings(object *controller, void *)
{
    g_patcherview_sidebarseams.drawercontroller_mappings(controller);
}

static void show_search(object *controller, void *)
{
    g_patcherview_sidebarseams.drawercontroller_search(controller);
}

// Looks for the hub on the patcher that holds it, which jpatcher_get_hubholder finds and which
// need not be x's own. The answer is 0 for no view, no patcher, no holder or no hub.
long patcherview_showparameters_enable(t_patcherview *x)
{
    t_jpatcher *holder = x && x->v_patcher ? jpatcher_get_hubholder(x->v_patcher) : nullptr;
    object *hub = nullptr;
    return holder && object_obex_lookup(holder, gensym("_parameter_hub"), &hub) == PLIX_ERR_NONE && hub ? 1 : 0;
}

t_plixerr patcherview_showmappings(t_patcherview *x, symbol *, long, atom *, atom *)
{
    patcherview_togglesidebar(x, show_mappings, nullptr, tr("Mappings"), 0);
    return PLIX_ERR_NONE;
}

long patcherview_showmappings_enable(t_patcherview *x, symbol *command)
{
    // The check mark is cleared here because patcherview_sidebartab_enable, which would set it, is
    // not reached without a hub.
    if (!patcherview_showparameters_enable(x)) {
        jmenu_command_setstate(command, 0);
        return 0;
    }
    return patcherview_sidebartab_enable(x, command, tr("Mappings"), 0, nullptr, 1);
}

static void show_console(object *controller, void *)
{
    g_patcherview_sidebarseams.drawercontroller_clicked(controller, tr("Plix"));
}

t_plixerr patcherview_openplixwindowsidebar(t_patcherview *x, symbol *, long, atom *, atom *)
{
    patcherview_togglesidebar(x, show_console, nullptr, tr("Plix"), 0);
    return PLIX_ERR_NONE;
}

long patcherview_openplixwindowsidebar_enable(t_patcherview *x, symbol *command)
{
    return patcherview_sidebartab_enable(x, command, tr("Plix"), 0, nullptr, 1);
}

static void show_lessons(object *controller, void *)
{
    g_patcherview_sidebarseams.drawercontroller_clicked(controller, tr("Lessons"));
}

t_plixerr patcherview_lessonbrowser(t_patcherview *x, symbol *, long, atom *, atom *)
{
    patcherview_togglesidebar(x, show_lessons, nullptr, tr("Lessons"), 0);
    return PLIX_ERR_NONE;
}

long patcherview_lessonbrowser_enable(t_patcherview *x, symbol *command)
{
    return patcherview_sidebartab_enable(x, command, tr("Lessons"), 0, nullptr, 1);
}

// Unlike the command for the same tab this never closes it: an open tab is left as it is. The
// answer is the view shown in the tab, or null.
void *patcherview_keepopenplixsidebar(t_patcherview *x)
{
    t_patcherview *main = patcherview_mainview(x);
    if (!main || !main->v_drawercontroller || !frame_of(main))
        return nullptr;
    if (current_tab_name(main) != tr("Plix") || !frame_of(main)->isDrawerOpen())
        show_console(main->v_drawercontroller, nullptr);
    // Tested again because the controller may not have opened the tab; without this the view of
    // some other tab could be returned.
    if (current_tab_name(main) != tr("Plix") || !frame_of(main)->isDrawerOpen())
        return nullptr;
    return controller_attrobj(main->v_drawercontroller, "activeview");
}

void *patcherview_setdocwindowview(t_patcherview *x, object *view)
{
    assert(systhread_ismainthread());
    t_patcherview *main = patcherview_mainview(x);
    if (!view || !main || !main->v_drawercontroller)
        return nullptr;
    g_patcherview_sidebarseams.drawercontroller_setdocview(main->v_drawercontroller, view);
    return nullptr;
}

void *patcherview_closesidebar(t_patcherview *x)
{
    if (t_patcherview *main = patcherview_mainview(x))
        patcherview_closepatcherdrawer(main);
    return nullptr;
}

// The selection is set before the inspector opens, so it opens on those boxes. Without atoms the
// present selection stands.
void patcherview_inspector(t_patcherview *x, symbol *, long argc, atom *argv)
{
    assert(systhread_ismainthread());
    // The canvas keeps only the boxes it shows: an atom that names no box of this view selects nothing.
    if (argc > 0 && argv)
        object_attr_setvalueof(x, gensym("selectedboxes"), argc, argv);
    inspectorcontroller_open((object *)x, 1, 0);
}

t_plixerr patcherview_showsidebarsearch(t_patcherview *x, symbol *, long, atom *, atom *)
{
    patcherview_togglesidebar(x, show_search, nullptr, tr("Search"), 0);
    return PLIX_ERR_NONE;
}

long patcherview_showsidebarsearch_enable(t_patcherview *x, symbol *command)
{
    return patcherview_sidebartab_enable(x, command, tr("Search"), 0, nullptr, 1);
}

/* ---- mapping ---- */

static t_jbox *selected_box(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    // Mapping works on one box at a time: two selected boxes give null, just like none.
    if (!canvas || canvas->boxselectcount() != 1)
        return nullptr;
    // The one selected box, when its component is a box's (a canvas of plain components has no boxes).
    if (auto *bc = dynamic_cast<BoxComponent *>(canvas->getSelectedBoxes().getSelectedItem(0)))
        return bc->getBox();
    return nullptr;
}

static bool mappable(t_patcherview *x, t_jbox *box)
{
    return box && g_canvas_mappingseams.parameter_api_objectismappable(sidebar_patcher(x), (object *)box, 1) != 0;
}

// Turns a box's parameter on or off for mapping and moves the learning focus to match. It leaves
// early unless the box is mappable and has an object, since the attribute lives on that object and
// not on the box.
void patcherview_enablemapping_impl(t_patcherview *x, symbol *kind, t_jbox *box, long on)
{
    // 1.
    if (!mappable(x, box) || !jbox_get_object((object *)box))
        return;
    // 2.
    object *o = jbox_get_object((object *)box);
    // Both sides are reduced to true or false, so a stored 5 equals an asked-for 1. An unchanged
    // state then skips the set and its event context.
    if ((object_attr_getlong(o, gensym("parameter_enable")) != 0) != (on != 0)) {
        // Must be matched by eventcontext_end below, so no return may be added between the two.
        eventcontext_begin(EVENTCONTEXT_KIND_PARAMETERMAPPING, 4096, (t_ptr_int)x->v_patcher, nullptr);
        atom target, value;
        atom_setobj(&target, box);
        atom_setlong(&value, on ? 1 : 0);
        // With an editing controller the change goes through it, with the box as target; without
        // one the attribute is set directly on the object.
        if (t_jpatchercontroller *c = patcherview_private::controller_of(x))
            jpatchercontroller_setattr(c, 1, &target, gensym("parameter_enable"), 0, 1, &value);
        else
            object_attr_setlong(o, gensym("parameter_enable"), on ? 1 : 0);
        eventcontext_end();
    }
    // 3.
    if (on) {
        // Mapping is turned on before the focus is set, because patcherview_setlearningfocusbox
        // does nothing while the mode is 0. This runs even when the parameter was already on, so
        // the command still moves the focus.
        g_canvas_mappingseams.parameter_map_mappingenabled(sidebar_patcher(x), kind, 1);
        patcherview_setlearningfocusbox(x, box);
    } else if (x->v_mappingmode) {
        patcherview_setlearningfocusbox(x, nullptr);
    }
}

void patcherview_enablemapping(t_patcherview *x, symbol *kind)
{
    if (t_jbox *box = selected_box(x))
        patcherview_enablemapping_impl(x, kind, box, 1);
}

t_plixerr patcherview_enablemapping_command(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    patcherview_enablemapping(x, kind_of(s));
    return PLIX_ERR_NONE;
}

long patcherview_enablemapping_enable(t_patcherview *x, symbol *)
{
    return mappable(x, selected_box(x)) ? 1 : 0;
}

// Toggles one kind and leaves v_mappingmode alone, which patcherview_mappingenabled sets. In MIDI
// mode (1) "midimap" finds its bit and asks for off; "keymap" tests bit 2, finds 0 and asks for
// on.
t_plixerr patcherview_map_fromtoolbar(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    if (!x || !x->v_patcher)
        return PLIX_ERR_GENERIC;
    symbol *kind = kind_of(s);
    const int bit = kind == gensym("midi") ? 1 : 2;
    g_canvas_mappingseams.parameter_map_mappingenabled(sidebar_patcher(x), kind, (x->v_mappingmode & bit) ? 0 : 1);
    return PLIX_ERR_NONE;
}

// The button stays enabled in either state; only its check mark follows the mode.
long patcherview_map_fromtoolbar_enable(t_patcherview *x, symbol *command)
{
    const int bit = kind_of(command) == gensym("midi") ? 1 : 2;
    jmenu_command_setstate(command, x && (x->v_mappingmode & bit) ? 1 : 0);
    return 1;
}

/* The context box and the kind, when the canvas is there and the patcher maps. */
static t_jbox *context_box(t_patcherview *x, symbol **kind)
{
    *kind = nullptr;
    // ismapping writes the kind as well as answering, so a null kind is refused too and callers
    // may use it whenever a box comes back.
    if (!patcherview_getcanvas(x) || !g_canvas_mappingseams.parameter_map_ismapping(sidebar_patcher(x), kind) || !*kind)
        return nullptr;
    // Set only while patcherview_boxmappingmenu runs, so outside that menu the context commands
    // find no box and do nothing.
    return (t_jbox *)x->v_mapping_ctx_box;
}

t_plixerr patcherview_enablemapping_ctx(t_patcherview *x, symbol *, long, atom *, atom *)
{
    symbol *kind = nullptr;
    t_jbox *box = context_box(x, &kind);
    if (!mappable(x, box))
        return PLIX_ERR_NONE;
    const long state = g_canvas_mappingseams.parameter_api_getparameterenablestate(sidebar_patcher(x), (object *)box);
    // State 3 is the one that turns the box off; any other turns it on. The enabler below allows
    // only 2 and 3 and uses the same test for the text, so the caption matches what the command
    // does.
    patcherview_enablemapping_impl(x, kind, box, state == 3 ? 0 : 1);
    return PLIX_ERR_NONE;
}

long patcherview_enablemapping_ctx_enable(t_patcherview *x, symbol *command)
{
    symbol *kind = nullptr;
    t_jbox *box = context_box(x, &kind);
    if (!mappable(x, box))
        return 0;
    const long state = g_canvas_mappingseams.parameter_api_getparameterenablestate(sidebar_patcher(x), (object *)box);
    jmenu_command_settext(command, str_tr(state == 3 ? "Disable for Mapping" : "Enable for Mapping"));
    return state == 2 || state == 3 ? 1 : 0;
}

t_plixerr patcherview_deletemapping_ctx(t_patcherview *x, symbol *, long, atom *, atom *)
{
    symbol *kind = nullptr;
    t_jbox *box = context_box(x, &kind);
    if (!box)
        return PLIX_ERR_NONE;
    // The mapping is deleted by parameter name, so a box without one is passed over without an
    // error.
    symbol *name = g_canvas_mappingseams.parameter_api_getparamname(sidebar_patcher(x), (object *)box);
    if (name)
        g_canvas_mappingseams.parameter_map_deletemap_forsource(sidebar_patcher(x), kind, name);
    return PLIX_ERR_NONE;
}

long patcherview_deletemapping_ctx_enable(t_patcherview *x, symbol *)
{
    symbol *kind = nullptr;
    t_jbox *box = context_box(x, &kind);
    return mappable(x, box) && g_canvas_parameterseams.parameter_map_ismapped(sidebar_patcher(x), (object *)box, kind)
               ? 1
               : 0;
}

// Receives the mapping state and brings the view, canvas overlay and menu commands into line with
// it. The modes exclude each other: flag 1 with key gives 2 and drops an earlier 1, and a kind
// that is neither gives 0.
void *patcherview_mappingenabled(t_patcherview *x, t_atom_long flag, symbol *kind, t_jrgba *colour)
{
    // Cleared before the canvas is looked for, so a view without a canvas does not stay in an old
    // mode.
    x->v_mappingmode = 0;
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return nullptr;
    static symbol *const midi = gensym("midi"), *const key = gensym("key");
    x->v_mappingmode = (char)(flag && kind == midi ? 1 : flag && kind == key ? 2 : 0);
    assert(x->v_mappingmode >= 0 && x->v_mappingmode <= 2);
    // The canvas reads the mode from the view: its overlay shows while mapping; leaving drops the learn focus.
    if (auto *overlay = canvas->getMappingOverlayComponent())
        overlay->enableMapping(x->v_mappingmode != 0, kind, colour);
    if (!x->v_mappingmode)
        canvas->setLearningFocusBox(nullptr, false);
    jmenu_command_setstate(gensym("midimap"), flag && kind == midi ? 1 : 0);
    jmenu_command_setstate(gensym("keymap"), flag && kind == key ? 1 : 0);
    // Comes last, so the commands are updated from the new mode and check marks.
    patcherview_docommandupdate(x);
    return nullptr;
}

void *patcherview_getlearningfocusbox(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!x->v_mappingmode || !canvas)
        return nullptr;
    BoxComponent *focus = canvas->getLearningFocusBox();
    return focus ? focus->getBox() : nullptr;
}

// Acts only while mapping. A null box clears the focus, and so does a box without a component of
// type BoxComponent here.
void *patcherview_setlearningfocusbox(t_patcherview *x, t_jbox *box)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!x->v_mappingmode || !canvas)
        return nullptr;
    auto *component = box ? dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(box)) : nullptr;
    canvas->setLearningFocusBox(component, component != nullptr);
    return nullptr;
}

void *patcherview_repaintlearningfocusbox(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    // Sets the focus box the canvas already has, so the focus does not move.
    if (canvas)
        canvas->setLearningFocusBox(canvas->getLearningFocusBox(), false);
    return nullptr;
}

// Shows the mapping menu for one box. The menu's commands take no box argument, so the box waits
// in v_mapping_ctx_box, where context_box finds it, and is cleared once the popup message returns.
void patcherview_boxmappingmenu(t_patcherview *x, t_jbox *box, long sx, long sy)
{
    assert(systhread_ismainthread());
    t_jmenu *menu = jmenu_lookup(gensym("boxmappingcontextmenu"));
    if (!x || !box || !menu)
        return;
    x->v_mapping_ctx_box = (object *)box;
    // The entries' texts and states are those of this box.
    jmenu_update(menu, (object *)x);
    object_method(x, gensym("popupmenu"), menu, (t_atom_long)sx, (t_atom_long)sy);
    x->v_mapping_ctx_box = nullptr;
}

/* ---- toolbar icons ---- */

void *patcherview_paintovericon(t_patcherview *x, symbol *command, t_atom_long flag, t_atom_long,
                                juce::Graphics *g, t_atom_long w, t_atom_long h)
{
    // Returning null here, and at the end, leaves the icon as it is; drawing takes place only for
    // the four commands tested below.
    if (!flag || !command || !g)
        return nullptr;
    const int width = (int)w, height = (int)h;
    if (command == gensym("openplixwindowsidebar")) {
        long current = 0;
        // The badge shows only if the tab could be opened and is not the one on show. The null
        // command and the 0 for setcheck keep this question from changing a check mark while
        // painting.
        if (x->v_consolenews &&
            patcherview_sidebartab_enable(x, nullptr, tr("Plix"), 0, &current, 0) && !current)
            patcherview_drawbadge(*g, width, height, x->v_consolenewserror ? "toolbar_badge" : "toolbar_enabled_off");
    } else if (command == gensym("packagemanager")) {
        if (g_patcherview_sidebarseams.packages_hasupdates())
            patcherview_drawbadge(*g, width, height, "toolbar_enabled_on");
    } else if (command == gensym("omnibrowser")) {
        const long progress = plixdb_getprogress();
        // A negative progress means there is nothing to show; 0 already draws the empty bar.
        if (progress >= 0)
            patcherview_drawprogress(*g, width, height, (double)progress, nullptr);
    } else if (command == gensym("browser_plugin")) {
        t_jcommand *c = jcommand_lookup(command);
        object *app = csym_plix->s_thing;
        if (!c || !app)
            return nullptr;
        const long progress = (long)(t_ptr_int)object_method(app, gensym("vstscan_getprogress"));
        // Outside 0 to 98 the scan counts as not running: at 99 the saved caption goes back and no
        // bar is drawn. With nothing saved the caption is left alone.
        if (progress < 0 || progress > 98) {
            if (s_savedscancaption) {
                c->c_caption = s_savedscancaption;
                s_savedscancaption = nullptr;
            }
            return nullptr;
        }
        // Saved on the first paint of a scan only; later paints would save the progress text in
        // place of the real caption. A missing caption is saved as the empty symbol, since null
        // stands for no scan.
        if (!s_savedscancaption)
            s_savedscancaption = c->c_caption ? c->c_caption : gensym("");
        if (auto *tip = (symbol *)object_method(app, gensym("vstscan_gettooltip")))
            c->c_caption = tip;
        patcherview_drawprogress(*g, width, height, (double)progress, nullptr);
    }
    return nullptr;
}

/* ---- toolbars ---- */

void *patcherview_invalidatetoolbar(t_patcherview *x)
{
    if (PatcherViewFrame *frame = frame_of(x))
        frame->invalidateToolbar();
    return nullptr;
}

void *patcherview_refreshtoolbars(t_patcherview *x)
{
    PatcherViewFrame *frame = frame_of(x);
    if (x->v_toolbarvisible && frame)
        frame->toolbarChanged();
    return nullptr;
}

void *patcherview_getdrawerwidth(t_patcherview *x, long *out)
{
    if (out) {
        PatcherViewFrame *frame = frame_of(x);
        *out = frame ? frame->getDrawerWidth() : 0;
    }
    return nullptr;
}

// r is zeroed first, so an item that is not found reads as an empty rectangle. bar is written only
// when a position is known, so the caller must give it a starting value.
void *patcherview_gettoolbaritemscreenboundsandbar(t_patcherview *x, symbol *command, t_rect *r, long *bar)
{
    if (r)
        *r = {0, 0, 0, 0};
    // The frame comes from patcherview_getpatcherframe and not from v_frame, so the two need not
    // be the same.
    auto *frame = dynamic_cast<PatcherViewFrame *>(patcherview_getpatcherframe(x));
    if (!frame || !command)
        return nullptr;
    juce::Rectangle<int> b;
    int position = -1;
    if (!frame->getToolbarItemScreenBounds(juce::String::fromUTF8(command->s_name), b, position))
        return nullptr;
    if (r)
        *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    if (bar && position >= 0)
        *bar = position;
    return nullptr;
}

void *patcherview_gettoolbaritemcanvasboundsandbar(t_patcherview *x, symbol *command, t_rect *r, long *bar)
{
    t_rect s = {0, 0, 0, 0};
    patcherview_gettoolbaritemscreenboundsandbar(x, command, &s, bar);
    if (!r)
        return nullptr;
    // An empty rectangle is passed on as zeros: converted, its corner would become some canvas
    // point and no longer read as not found.
    if (s.width == 0 && s.height == 0) {
        *r = s;
        return nullptr;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both corners are converted and the size is their difference, so zoom is taken into account.
    // Where two screen pixels make one canvas unit, an item 40 wide comes out 20 wide.
    patcherview_screentocanvas(x, (long)s.x, (long)s.y, &x0, &y0);
    patcherview_screentocanvas(x, (long)(s.x + s.width), (long)(s.y + s.height), &x1, &y1);
    *r = {x0, y0, x1 - x0, y1 - y0};
    return nullptr;
}

void *patcherview_gettoolbaritemscreenbounds(t_patcherview *x, symbol *command, t_rect *r)
{
    return patcherview_gettoolbaritemscreenboundsandbar(x, command, r, nullptr);
}

void *patcherview_gettoolbaritemcanvasbounds(t_patcherview *x, symbol *command, t_rect *r)
{
    return patcherview_gettoolbaritemcanvasboundsandbar(x, command, r, nullptr);
}

// Turns a mask bit into a toolbar position, and is not a plain bit index: bit 1 is position 2 and
// bit 8 position 0. Anything but a single known bit gives -1, so a combined mask such as 3 must be
// split first.
long patcherview_toolbarposition_forbit(long bit)
{
    switch (bit) {
    case 1: return 2;
    case 2: return 1;
    case 4: return 3;
    case 8: return 0;
    default: return -1;
    }
}

void patcherview_unlockunpinnedtoolbar(t_patcherview *x, long bit)
{
    PatcherViewFrame *frame = frame_of(x);
    const long position = patcherview_toolbarposition_forbit(bit);
    if (frame && position >= 0)
        frame->unlockToolbar((int)position);
}

// -1 means there is no frame to ask, while 0 means no toolbar is unpinned. With positions 2 and 0
// unpinned the mask is 1 + 8 = 9.
long patcherview_unpinnedtoolbarmask(t_patcherview *x)
{
    PatcherViewFrame *frame = frame_of(x);
    if (!frame)
        return -1;
    long mask = 0;
    for (long bit : {1L, 2L, 4L, 8L})
        if (frame->getToolbarPinnedState((int)patcherview_toolbarposition_forbit(bit)) == 0)
            mask |= bit;
    return mask;
}

void patcherview_update_jpatcher_toolbars_unpinned_last_save_attr(t_patcherview *x)
{
    const long mask = patcherview_unpinnedtoolbarmask(x);
    // Without a frame the mask is -1 and the patcher keeps the value it has.
    if (mask >= 0 && x->v_patcher)
        object_attr_setlong(x->v_patcher, gensym("toolbars_unpinned_last_save"), mask);
}

/* ---- box progress ---- */

void *patcherview_startprogress(t_patcherview *x, t_jbox *box, double *value)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    auto *b = canvas && box ? dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(box)) : nullptr;
    if (b)
        b->startProgress(value);
    return nullptr;
}

void *patcherview_stopprogress(t_patcherview *x, t_jbox *box)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    auto *b = canvas && box ? dynamic_cast<BoxComponent *>(canvas->findBoxComponent(box)) : nullptr;
    if (b)
        b->stopProgress();
    return nullptr;
}

PLIX_EXTERN_C_END
