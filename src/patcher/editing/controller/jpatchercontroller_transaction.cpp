/*
** Transactions of the editing controller: the outermost one records one undoable command, stacked at its end
** when it did something. A transaction opened within 200 ms of the end of one of the same name extends that
** command; the earlier command's invocations are then sealed, so cancelling or discarding the extension
** takes out only what it added and puts the earlier command back as it was, serial number included.
*/
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

using patcher_private::manager;

const double COALESCE_MS = 200.0;

double now()
{
    return g_jpatchercontroller_seams.now();
}

t_undoable_command *top_undo(t_undomanager *m)
{
    return m && m->m_undostack->l_head ? static_cast<t_undoable_command *>(m->m_undostack->l_head->thing) : nullptr;
}

void drop_indexes(t_undoable_command *cmd)
{
    if (cmd->c_doindex)
        hashtab_chuck(cmd->c_doindex);
    if (cmd->c_undoindex)
        hashtab_chuck(cmd->c_undoindex);
    cmd->c_doindex = cmd->c_undoindex = nullptr;
}

void unseal(t_undoable_command *cmd)
{
    cmd->c_sealeddo = cmd->c_sealedundo = 0;
}

/* The number of undo invocations that the open transaction added in front of the sealed ones. */
t_atom_long added_undo(t_undoable_command *cmd)
{
    return linklist_getsize(cmd->c_undo) - cmd->c_sealedundo;
}

/* Runs the undo invocations the open transaction added (newest first) without recording them. */
void revert_added(t_jpatchercontroller *c, t_undoable_command *cmd)
{
    t_undomanager *m = manager(c);
    t_atom_long n = cmd->c_sealeddo ? added_undo(cmd) : linklist_getsize(cmd->c_undo);
    m->m_undodepth++;
    t_atom_long i = 0;
    for (t_llelem *e = cmd->c_undo->l_head; e && i < n; e = e->next) {
        if (!e->thing || e->marked)
            continue;
        invocation_invoke(static_cast<t_invocation *>(e->thing));
        i++;
    }
    m->m_undodepth--;
}

/* Closes the open transaction without stacking: a fresh command is freed; an extended one loses what the
   transaction added and goes back on top of the undo stack with its old serial number. */
void drop_open(t_jpatchercontroller *c, bool revert)
{
    t_undoable_command *cmd = c->c_opencommand;
    c->c_opencommand = nullptr;
    c->c_depth = 0;
    if (!cmd)
        return;
    if (revert)
        revert_added(c, cmd);
    if (!cmd->c_sealeddo) {
        object_free(cmd);
        return;
    }
    drop_indexes(cmd);
    for (t_atom_long n = added_undo(cmd); n > 0; n--)
        linklist_deleteindex(cmd->c_undo, 0);
    while (linklist_getsize(cmd->c_do) > cmd->c_sealeddo)
        linklist_deleteindex(cmd->c_do, (long)(linklist_getsize(cmd->c_do) - 1));
    unseal(cmd);
    linklist_insertindex(manager(c)->m_undostack, cmd, 0);
}

void notify_views(t_jpatchercontroller *c, bool begin)
{
    if (!c->c_patcher)
        return;
    if (begin)
        jpatcher_notifybegintransaction(c->c_patcher, c->c_view);
    else
        jpatcher_notifyendtransaction(c->c_patcher, c->c_view);
}

t_plixerr begin_named(t_jpatchercontroller *c, const char *name)
{
    return jpatchercontroller_begintransaction(c, name ? name : "");
}

const char *transaction_text(symbol *s)
{
    if (!s)
        return "";
    const char *t = g_jpatchercontroller_seams.transaction_text(s); // without a translation table, the key itself
    return t ? t : "";
}

void clear_selection(object *view)
{
    object_attr_setvalueof(view, csym_selectedboxes, 0, nullptr);
    object_attr_setvalueof(view, csym_selectedlines, 0, nullptr);
}

} // namespace

extern "C" {

t_plixerr jpatchercontroller_begintransaction(t_jpatchercontroller *c, const char *name)
{
    t_undomanager *m = manager(c);
    if (!m)
        return PLIX_ERR_GENERIC;
    // 1. Inside an open transaction only the depth counts.
    if (c->c_opencommand) {
        c->c_depth++;
        return PLIX_ERR_NONE;
    }
    // 2. The same name soon after the last stacked step extends that step.
    t_undoable_command *prev = top_undo(m);
    if (prev && name && std::strcmp(prev->c_name, name) == 0 && now() < c->c_lastendtime + COALESCE_MS) {
        linklist_chuckindex(m->m_undostack, 0);
        prev->c_sealeddo = linklist_getsize(prev->c_do);
        prev->c_sealedundo = linklist_getsize(prev->c_undo);
        c->c_opencommand = prev;
    } else {
        // 3. Otherwise a new step.
        c->c_opencommand = undoable_command_new(name);
        if (!c->c_opencommand)
            return PLIX_ERR_GENERIC;
    }
    // 4. The transaction is open; the views are told.
    c->c_depth = 1;
    notify_views(c, true);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_begintransaction_command(t_jpatchercontroller *c, symbol *command)
{
    const char *label = command ? g_jpatchercontroller_seams.command_label(command) : nullptr;
    return begin_named(c, label);
}

t_plixerr jpatchercontroller_begintransaction_submenu_command(t_jpatchercontroller *c, symbol *menu, symbol *command)
{
    const char *mlabel = menu ? g_jpatchercontroller_seams.menu_label(menu) : nullptr;
    const char *clabel = command ? g_jpatchercontroller_seams.command_label(command) : nullptr;
    std::string name = mlabel ? mlabel : "";
    if (clabel)
        name.append(" ").append(clabel);
    if (name.size() > 2048)
        name.resize(2048);
    return begin_named(c, name.c_str());
}

t_plixerr jpatchercontroller_begintransaction_localized(t_jpatchercontroller *c, symbol *s)
{
    return begin_named(c, transaction_text(s));
}

t_plixerr jpatchercontroller_renametransaction_localized(t_jpatchercontroller *c, symbol *s)
{
    if (!c || !c->c_opencommand)
        return PLIX_ERR_GENERIC;
    undoable_command_setname(c->c_opencommand, transaction_text(s));
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_endtransaction(t_jpatchercontroller *c)
{
    // 1.-2. Only the outermost end closes the transaction.
    if (!c || c->c_depth <= 0 || !c->c_opencommand)
        return PLIX_ERR_GENERIC;
    if (--c->c_depth > 0)
        return PLIX_ERR_NONE;
    t_undoable_command *cmd = c->c_opencommand;
    c->c_opencommand = nullptr;
    // 3. Nothing done: nothing stacked, no notice. An extended step that gained nothing goes back unchanged.
    if (linklist_getsize(cmd->c_do) == 0) {
        object_free(cmd);
        return PLIX_ERR_NONE;
    }
    if (cmd->c_sealeddo && linklist_getsize(cmd->c_do) == cmd->c_sealeddo &&
        linklist_getsize(cmd->c_undo) == cmd->c_sealedundo) {
        c->c_opencommand = cmd;
        c->c_depth = 1;
        drop_open(c, false);
        return PLIX_ERR_NONE;
    }
    // 4. Stack the step and mark the patcher dirty.
    drop_indexes(cmd);
    unseal(cmd);
    undomanager_pushundoablecommand(c->c_undomanager, cmd);
    c->c_lastendtime = now();
    jpatcher_updatedirty(c->c_patcher);
    notify_views(c, false);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_canceltransaction(t_jpatchercontroller *c, long revert)
{
    if (!c || !c->c_opencommand)
        return PLIX_ERR_GENERIC;
    if (c->c_depth-- != 1)
        return PLIX_ERR_NONE;
    drop_open(c, revert != 0);
    return PLIX_ERR_NONE;
}

long jpatchercontroller_insidetransaction(t_jpatchercontroller *c)
{
    return c && c->c_opencommand ? 1 : 0;
}

long jpatchercontroller_currenttransactionisempty(t_jpatchercontroller *c)
{
    if (!c || !c->c_opencommand)
        return 1;
    return linklist_getsize(c->c_opencommand->c_do) <= c->c_opencommand->c_sealeddo ? 1 : 0;
}

t_plixerr jpatchercontroller_wrapper_begin(t_jpatchercontroller *c, symbol *s)
{
    if (c && !undomanager_inside_undo_or_redo(c->c_undomanager))
        jpatchercontroller_begintransaction_localized(c, s);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_wrapper_end(t_jpatchercontroller *c, long discard)
{
    if (!c || undomanager_inside_undo_or_redo(c->c_undomanager))
        return PLIX_ERR_NONE;
    if (!discard) {
        jpatchercontroller_endtransaction(c);
        return PLIX_ERR_NONE;
    }
    if (c->c_opencommand && c->c_depth-- == 1)
        drop_open(c, false);   // the changes stay, unrecorded
    return PLIX_ERR_NONE;
}

long jpatchercontroller_canundo(t_jpatchercontroller *c)
{
    return undomanager_canundo(manager(c));
}

long jpatchercontroller_canredo(t_jpatchercontroller *c)
{
    return undomanager_canredo(manager(c));
}

const char *jpatchercontroller_topundoname(t_jpatchercontroller *c)
{
    return undomanager_topundoname(manager(c));
}

const char *jpatchercontroller_topredoname(t_jpatchercontroller *c)
{
    return undomanager_topredoname(manager(c));
}

t_atom_long jpatchercontroller_topserialnumber(t_jpatchercontroller *c)
{
    return undomanager_topserialnumber(manager(c));
}

symbol *jpatchercontroller_topundocategory(t_jpatchercontroller *c)
{
    return undomanager_topundocategory(manager(c));
}

symbol *jpatchercontroller_topredocategory(t_jpatchercontroller *c)
{
    return undomanager_topredocategory(manager(c));
}

t_plixerr jpatchercontroller_undo(t_jpatchercontroller *c)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    if (c->c_view)
        clear_selection(c->c_view);
    t_plixerr err = undomanager_undo(c->c_undomanager);
    jpatcher_updatedirty(c->c_patcher);
    return err;
}

t_plixerr jpatchercontroller_redo(t_jpatchercontroller *c)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    if (c->c_view)
        clear_selection(c->c_view);
    t_plixerr err = undomanager_redo(c->c_undomanager);
    jpatcher_updatedirty(c->c_patcher);
    return err;
}

} // extern "C"
