/*
** How a command reaches a patcher view and how the menus learn whether it is enabled: the commands the view
** registers with their enablers, the routing to the window's main view, the owner that may take a command
** over (told which view it acts for through its "activeview"), and the menu and toolbar questions the view
** answers (reference item, parent list, toolbar visibility). Invariants: the owner's "activeview" is set
** only for the length of one call and always cleared after it; a command that arrives while the patcher's
** editing controller has a transaction open is dropped. Main thread only.
*/
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/find/patcherview_find.h"
#include "ui/patcherview/commands/favoritesave.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/patcherview/view/patcherview_sidebar.h"

#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/editmenu/PatcherSelectionInfo.h"
#include "ui/services/clipboard/clipboard.h"
#include "ui/services/clipboard/systemclip.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Command symbol -> flags, for the commands registered with non-zero flags (made by the first one).
t_hashtab *s_commandflags = nullptr;

using patcherview_private::controller_of;

bool sym_given(symbol *s)
{
    return s && s->s_name && s->s_name[0];
}

// The owner told which view a call acts for, for the length of the call only.
struct ActiveView {
    object *owner;
    ActiveView(object *o, t_patcherview *view) : owner(o) { object_attr_setobj(owner, psym_activeview, (object *)view); }
    ~ActiveView() { object_attr_setobj(owner, psym_activeview, nullptr); }
    ActiveView(const ActiveView &) = delete;
    ActiveView &operator=(const ActiveView &) = delete;
};

// The view's own handling of a command: the handler registered for it, else the window commands the view
// performs itself (patcherview_windowcommand), which say so for one they do not.
void run_own(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv)
{
    method fn = nullptr;
    if (object_getcommand(x, s, &fn) == PLIX_ERR_NONE && fn)
        object_handlecommand(x, s, argc, argv, rv);
    else
        patcherview_windowcommand(x, s, argc, argv);
}

// Clipboard data bits read for the paste enabler.
enum : long { kPlainText = 1, kOldPatcherText = 2, kBoxes = 4 };

long clipboard_types_for_paste()
{
    systemclip_beginpatchercontext();
    const long types = clipboard_datatypes(nullptr);
    systemclip_endpatchercontext();
    return types;
}

bool in_group(symbol *group, symbol *command)
{
    return jcommandgroup_contains(group, command) != 0;
}

// The patcher uses the default box namespace: "classnamespace" null, empty or "box".
bool box_namespace(t_jpatcher *p)
{
    symbol *ns = p ? p->p_classnamespace : nullptr;
    return !sym_given(ns) || ns == csym_box;
}

bool list_holds(t_linklist *l, symbol *command)
{
    if (!l)
        return false;
    const long n = (long)linklist_getsize(l);
    for (long i = 0; i < n; i++)
        if (static_cast<symbol *>(linklist_getindex(l, i)) == command)
            return true;
    return false;
}

bool association_is(t_jpatcher *p, const char *classname)
{
    object *assoc = p ? p->p_association : nullptr;
    return assoc && std::strcmp(object_classname(assoc)->s_name, classname) == 0;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_addcommand(plixclass *c, method handler, method enabler, const char *name, long flags)
{
    assert(c && name);
    if (flags) {
        if (!s_commandflags)
            s_commandflags = hashtab_new(0);
        hashtab_storelong(s_commandflags, gensym(name), flags);
    }
    class_addcommand(c, handler, enabler, PLIX_METHOD(patcherview_docommand), name);
}

long patcherview_commandflags(symbol *command)
{
    t_atom_long flags = 0;
    if (s_commandflags && command)
        hashtab_lookuplong(s_commandflags, command, &flags);
    return (long)flags;
}

t_patcherview *patcherview_targetforcommand(t_patcherview *x, symbol *command)
{
    if (x && (patcherview_commandflags(command) & 1))
        return patcherview_mainview(x);
    return x;
}

t_plixerr patcherview_docommand(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv)
{
    assert(systhread_ismainthread());
    if (!x || !s)
        return PLIX_ERR_GENERIC;
    // 1. An edit being recorded is never interrupted by another: the command is dropped, and says it is busy.
    if (t_jpatchercontroller *c = controller_of(x); c && jpatchercontroller_insidetransaction(c))
        return PLIX_ERR_GENERIC;
    // 2.
    t_patcherview *target = patcherview_targetforcommand(x, s);
    atom local;
    if (!rv)
        rv = &local;
    atom_setlong(rv, 0);
    // 3, 4. An owner with a method of the command's name runs it first; the view follows when the owner
    //    failed or left the result at 0.
    object *owner = target->v_owner;
    if (owner && zgetfn(owner, s)) {
        t_plixerr err;
        {
            ActiveView active(owner, target);
            err = object_method_typed(owner, s, argc, argv, rv);
        }
        if (err != PLIX_ERR_NONE || atom_getlong(rv) == 0)
            run_own(target, s, argc, argv, rv);
    } else {
        run_own(target, s, argc, argv, rv);
    }
    // 5.
    patcherview_commandupdate(target);
    return PLIX_ERR_NONE;
}

void patcherview_command(t_patcherview *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return;
    atom rv;
    patcherview_docommand(x, atom_getsym(argv), argc - 1, argv + 1, &rv);
}

void patcherview_anything(t_patcherview *x, symbol *s, long argc, atom *argv)
{
    atom rv;
    patcherview_docommand(x, s, argc, argv, &rv);
}

long patcherview_commandenable(t_patcherview *x, symbol *command)
{
    if (!x || !command)
        return -1;
    // 1, 2. The owner answers first when it sets the answer.
    t_patcherview *target = patcherview_targetforcommand(x, command);
    if (object *owner = target->v_owner; owner && zgetfn(owner, csym_updatecommand)) {
        t_atom_long answered = 0;
        void *got;
        {
            ActiveView active(owner, target);
            got = object_method(owner, csym_updatecommand, command, &answered);
        }
        if (answered)
            return (long)(t_ptr_int)got;
    }
    // 3.
    method fn = nullptr;
    if (object_getenabler(target, command, &fn) == PLIX_ERR_NONE && fn)
        return object_commandenabled(target, command) ? 1 : 0;
    return patcherview_windowcommand_enable(target, command);
}

long patcherview_donothing_enabler(t_patcherview *, symbol *)
{
    return 0;
}

t_plixerr patcherview_donothing_command(t_patcherview *, symbol *, long, atom *, atom *)
{
    return PLIX_ERR_NONE;
}

long patcherview_copy_enable(t_patcherview *x, symbol *command)
{
    return patcherview_edit_enable(x, command == csym_copy ? csym_copy : psym_copycompressed) == 1 ? 1 : 0;
}

long patcherview_cut_enable(t_patcherview *x, symbol *)
{
    return patcherview_edit_enable(x, csym_cut) == 1 ? 1 : 0;
}

long patcherview_dup_enable(t_patcherview *x, symbol *)
{
    return patcherview_edit_enable(x, psym_dup) == 1 ? 1 : 0;
}

long patcherview_clear_enable(t_patcherview *x, symbol *)
{
    return patcherview_edit_enable(x, psym_clr) == 1 ? 1 : 0;
}

long patcherview_paste_enable(t_patcherview *x, symbol *)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    // 1.
    if (!canvas || patcherview_texteditor_focused(x))
        return 0;
    // 2.
    const long types = clipboard_types_for_paste();
    // 3. Text typed into a box takes plain text, never boxes.
    if (canvas->getCurrentEditBox())
        return (types & (kPlainText | kBoxes)) == kPlainText ? 1 : 0;
    // 4.
    long handled = 0;
    const long answer = patcherview_focusedbox_menu_enable(x, csym_bpaste, &handled);
    if (handled)
        return answer;
    // 5.
    return (types & (kOldPatcherText | kBoxes)) ? 1 : 0;
}

long patcherview_transform_enable(t_patcherview *x, symbol *command)
{
    if (!x || !patcherview_getcanvas(x))
        return 0;
    const t_pvselinfo *info = patcherview_updateselectioninfo(x);
    if (info->boxes >= 1 && info->sameClass) {
        jmenu_command_invalidate(command, nullptr, (object *)x);
        return 1;
    }
    if (t_jcommand *c = jcommand_lookup(command))
        jmenu_clearenums(nullptr, c);
    return 0;
}

long patcherview_referenceitem_enable(t_patcherview *x, symbol *command, const char *label)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    // 1.
    if (!canvas) {
        jmenu_command_settext(command, label);
        return 0;
    }
    // 2.
    const t_pvselinfo *info = patcherview_updateselectioninfo(x);
    // 3.
    auto &selected = canvas->getSelectedBoxes();
    if (info->boxes == 1 && selected.getNumSelected() == 1) {
        t_jpatcher *p = x->v_patcher;
        if (box_namespace(p) || command == csym_reference) {
            t_jbox *box = static_cast<t_jbox *>(selected.getSelectedObject(0));
            char refname[512] = "", preferred[512] = "";
            if (box)
                jbox_get_helpname_for_namespace(box, p ? p->p_classnamespace : nullptr, refname, preferred,
                                                (long)sizeof refname);
            char text[1600];
            const char *name = preferred[0] ? preferred : refname;
            if (name[0])
                std::snprintf(text, sizeof text, "%s %s %s", str_tr("Open"), name, label);
            else
                sprintf_tr(text, sizeof text, "%s for Selected Object", label);
            jmenu_command_settext(command, text);
            return 1;
        }
    } else if (!info->editing) {
        // 4.
        return 1;
    }
    // 5.
    jmenu_command_settext(command, label);
    return 0;
}

void *patcherview_reference_enable(t_patcherview *x, symbol *command)
{
    return (void *)(t_ptr_int)patcherview_referenceitem_enable(x, command ? command : csym_reference,
                                                               str_tr("Reference"));
}

void *patcherview_listparents(t_patcherview *x, t_jmenu *menu, t_jcommand *command)
{
    if (!x || !x->v_patcher || !menu || !command)
        return nullptr;
    std::vector<t_jpatcher *> parents;
    for (t_jpatcher *p = jpatcher_getparentpatcher(x->v_patcher); p; p = jpatcher_getparentpatcher(p))
        parents.push_back(p);
    if (parents.empty())
        return nullptr;
    const long count = (long)parents.size();
    for (long i = count - 1; i >= 0; i--) {
        symbol *name = object_attr_getsym(parents[(size_t)i], csym_name);
        if (!sym_given(name))
            name = object_attr_getsym(parents[(size_t)i], csym_title);
        char text[1024];
        std::snprintf(text, sizeof text, "%s", sym_given(name) ? name->s_name : "");
        debracket(text);
        t_jmenuitem *item = nullptr;
        jmenu_addenum2(menu, command, text, &item);
        if (item)
            item->i_value = i;   // the top-level patcher count - 1, down to 0 for the direct parent
    }
    jmenu_addseparator(menu);
    return nullptr;
}

long patcherview_toolbarcommand_visible(t_patcherview *x, symbol *c, long v)
{
    if (!x || !c)
        return 0;
    // 1.
    if (x->v_owner && zgetfn(x->v_owner, psym_toolbarcommandvisible))
        return (long)(t_ptr_int)object_method(x->v_owner, psym_toolbarcommandvisible, c, (void *)(t_ptr_int)v);
    t_jpatcher *p = x->v_patcher;
    // 2.
    const bool readonly = p && p->p_abstraction && !p->p_editedabstraction;
    const bool kolvo = association_is(p, "kolvo.patcher");
    const bool zebbo = association_is(p, "zebbopatcher");
    // 3 - 5.
    bool hidden = in_group(psym_patchereditor_hidden, c);
    if (!hidden && readonly)
        hidden = in_group(psym_readonlypatcher_hidden, c);
    if (!hidden && kolvo)
        hidden = in_group(psym_kolvoeditor_hidden, c);
    if (!hidden && zebbo)
        hidden = in_group(psym_zebbopatcher_hidden, c);
    // 6. A hidden command comes back where the patcher's kind names it.
    if (hidden && readonly)
        hidden = !in_group(psym_readonlypatcher, c);
    if (hidden && p && p->p_project)
        hidden = !in_group(psym_projecteditor, c);
    if (hidden && p && jpatcher_isintarvix(p))
        hidden = !in_group(psym_tarvixeditor, c);
    if (hidden && kolvo) {
        char group[600];
        std::snprintf(group, sizeof group, "kolvoeditor_%s",
                      p->p_classnamespace ? p->p_classnamespace->s_name : "");
        hidden = !in_group(gensym(group), c);
    }
    if (hidden && zebbo)
        hidden = !in_group(psym_zebbopatcher, c);
    // 7.
    if (v == 0)
        return hidden ? 0 : 1;
    // 8.
    if (!hidden)
        hidden = in_group(psym_default_excluded, c);
    // 9. The patcher's own toolbar changes have the last word.
    if (hidden)
        return p && list_holds(p->p_toolbarinclusions, c) ? 1 : 0;
    return p && list_holds(p->p_toolbarexclusions, c) ? 0 : 1;
}

void *patcherview_toolbarcommandvisible(t_patcherview *x, symbol *c, t_atom_long v)
{
    return (void *)(t_ptr_int)patcherview_toolbarcommand_visible(x, c, (long)v);
}

void patcherview_registercommands(plixclass *c)
{
    const struct {
        const char *name;
        method handler;
        method enabler;
        long flags;
    } commands[] = {
        {"transform_object", PLIX_METHOD(patcherview_donothing_command), PLIX_METHOD(patcherview_transform_enable), 0},
        {"cut", PLIX_METHOD(patcherview_cut), PLIX_METHOD(patcherview_cut_enable), 0},
        {"copy", PLIX_METHOD(patcherview_copy), PLIX_METHOD(patcherview_copy_enable), 0},
        {"copycompressed", PLIX_METHOD(patcherview_copycompressed), PLIX_METHOD(patcherview_copy_enable), 0},
        {"paste", PLIX_METHOD(patcherview_paste), PLIX_METHOD(patcherview_paste_enable), 0},
        {"contextualpaste", PLIX_METHOD(patcherview_contextualpaste), PLIX_METHOD(patcherview_paste_enable), 0},
        {"clr", PLIX_METHOD(patcherview_clr), PLIX_METHOD(patcherview_clear_enable), 0},
        {"dup", PLIX_METHOD(patcherview_dup), PLIX_METHOD(patcherview_dup_enable), 0},
        {"scale", PLIX_METHOD(patcherview_scale), PLIX_METHOD(patcherview_scale_enable), 0},
        {"scalespacing", PLIX_METHOD(patcherview_scale), PLIX_METHOD(patcherview_scale_enable), 0},
        {"makespace", PLIX_METHOD(patcherview_scale), PLIX_METHOD(patcherview_scale_enable), 0},
        // A command as well as an attribute: the menus send its name with their item's id, which the
        // attribute would take for the state to set, so choosing it again never left the presentation.
        {"presentation", PLIX_METHOD(patcherview_presentation_command), PLIX_METHOD(patcherview_mode_enable), 0},
        {"find", PLIX_METHOD(patcherview_find_command), PLIX_METHOD(patcherview_find_enable), 0},
        {"watchpoint_watch", PLIX_METHOD(patcherview_watchpoint_command), PLIX_METHOD(patcherview_watchpoint_enable), 0},
        {"watchpoint_break", PLIX_METHOD(patcherview_watchpoint_command), PLIX_METHOD(patcherview_watchpoint_enable), 0},
        {"watchpoint_print", PLIX_METHOD(patcherview_watchpoint_command), PLIX_METHOD(patcherview_watchpoint_enable), 0},
        {"watchpoint_remove", PLIX_METHOD(patcherview_watchpoint_command), PLIX_METHOD(patcherview_watchpoint_enable), 0},
        {"savesnippet", PLIX_METHOD(patcherview_savesnippet), PLIX_METHOD(patcherview_savesnippet_enable), 0},
        // The browser window's commands: its view's owner, the browser, answers them; any other view has them off.
        {"browser_back", PLIX_METHOD(patcherview_donothing_command), PLIX_METHOD(patcherview_donothing_enabler), 0},
        {"browser_fwd", PLIX_METHOD(patcherview_donothing_command), PLIX_METHOD(patcherview_donothing_enabler), 0},
        {"browser_home", PLIX_METHOD(patcherview_donothing_command), PLIX_METHOD(patcherview_donothing_enabler), 0},
    };
    for (const auto &k : commands)
        patcherview_addcommand(c, k.handler, k.enabler, k.name, k.flags);
    // The mapping and sidebar commands; the two sidebar tabs run on the window's main view.
    const struct {
        const char *name;
        method handler;
        method enabler;
        long flags;
    } sidebar[] = {
        {"showmappings", PLIX_METHOD(patcherview_showmappings), PLIX_METHOD(patcherview_showmappings_enable), 1},
        {"enablemidimapping", PLIX_METHOD(patcherview_enablemapping_command),
         PLIX_METHOD(patcherview_enablemapping_enable), 0},
        {"enablekeymapping", PLIX_METHOD(patcherview_enablemapping_command),
         PLIX_METHOD(patcherview_enablemapping_enable), 0},
        {"midimap", PLIX_METHOD(patcherview_map_fromtoolbar), PLIX_METHOD(patcherview_map_fromtoolbar_enable), 0},
        {"keymap", PLIX_METHOD(patcherview_map_fromtoolbar), PLIX_METHOD(patcherview_map_fromtoolbar_enable), 0},
        {"enableformapping", PLIX_METHOD(patcherview_enablemapping_ctx),
         PLIX_METHOD(patcherview_enablemapping_ctx_enable), 0},
        {"deletemapping", PLIX_METHOD(patcherview_deletemapping_ctx),
         PLIX_METHOD(patcherview_deletemapping_ctx_enable), 0},
        {"showsidebarsearch", PLIX_METHOD(patcherview_showsidebarsearch),
         PLIX_METHOD(patcherview_showsidebarsearch_enable), 1},
        {"openplixwindowsidebar", PLIX_METHOD(patcherview_openplixwindowsidebar),
         PLIX_METHOD(patcherview_openplixwindowsidebar_enable), 1},
        {"lessonbrowser", PLIX_METHOD(patcherview_lessonbrowser), PLIX_METHOD(patcherview_lessonbrowser_enable), 1},
    };
    for (const auto &k : sidebar)
        patcherview_addcommand(c, k.handler, k.enabler, k.name, k.flags);
}

t_plixerr patcherview_notavailable_command(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    patcherview_notavailable(x, s ? s->s_name : "");
    return PLIX_ERR_GENERIC;
}

PLIX_EXTERN_C_END
