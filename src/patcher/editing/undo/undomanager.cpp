/*
** A patcher's undo and redo stacks (class "undomanager", nobox). Invariants: serial numbers on the undo stack
** fall from the top down; the top serial number (or the base one for an empty undo stack) names the current
** document state; neither stack holds more than m_limit commands, and dropping the oldest undo command moves
** the base serial number to its number, since that state is now the one an empty undo stack stands for.
*/
#include "patcher/patcher_editing.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

namespace {

// Null until undomanager_initclass has registered the class; undomanager_new gives no manager
// before that.
plixclass *s_manager_class = nullptr;

// The head is the newest command. This only looks at it, and a null or empty stack gives null.
t_undoable_command *top(t_linklist *stack)
{
    return stack && stack->l_head ? static_cast<t_undoable_command *>(stack->l_head->thing) : nullptr;
}

void log_write(t_undomanager *x)
{
    undomanager_doupdatelogfile(x);
}

/* Drops the oldest commands beyond the limit; from the undo stack the base serial number follows them. */
void trim(t_undomanager *x, t_linklist *stack)
{
    // A limit of zero or less means no bound, so nothing is dropped.
    if (!stack || x->m_limit <= 0)
        return;
    while (linklist_getsize(stack) > x->m_limit) {
        auto *oldest = static_cast<t_undoable_command *>(stack->l_tail->thing);
        // The number is read before the delete, which may free the command. With a limit of 2 and
        // numbers 3, 2, 1 on the undo stack, command 1 goes and the base becomes 1, so undoing the
        // other two still reports state 1, not 0.
        if (stack == x->m_undostack && oldest)
            x->m_baseserial = oldest->c_serialnumber;
        linklist_deleteindex(stack, (long)(linklist_getsize(stack) - 1));
    }
}

#ifndef NDEBUG
/* Constant time, so that it runs on every stack change: the top two numbers and the bound. */
void undomanager_check(t_undomanager *x)
{
    // The stack needs no null test: undomanager_new does not hand out a manager lacking one.
    t_llelem *e = x->m_undostack->l_head;
    if (e) {
        auto *a = static_cast<t_undoable_command *>(e->thing);
        assert(a->c_serialnumber <= x->m_lastserial && "no number above the last one given out");
        if (e->next)
            assert(static_cast<t_undoable_command *>(e->next->thing)->c_serialnumber < a->c_serialnumber &&
                   "undo serial numbers fall from the top down");
    }
    assert((x->m_limit <= 0 || linklist_getsize(x->m_undostack) <= x->m_limit) && "the undo stack is bounded");
}
#else
void undomanager_check(t_undomanager *) {}
#endif

} // namespace

extern "C" {

// Calling it again does not register the manager class twice, but does run the two other class
// set-ups again. When class_new fails, the static stays null and a later call retries.
long undomanager_initclass(void)
{
    if (!s_manager_class) {
        plixclass *c = class_new("undomanager", nullptr, PLIX_METHOD(undomanager_free), (long)sizeof(t_undomanager),
                                 nullptr, 0);
        if (!c)
            return -1;
        class_register(csym_nobox, c);
        s_manager_class = c;
    }
    invocation_initclass();
    undoable_command_initclass();
    return 0;
}

t_undomanager *undomanager_new(object *owner)
{
    if (!s_manager_class)
        return nullptr;
    auto *x = static_cast<t_undomanager *>(object_alloc(s_manager_class));
    if (!x)
        return nullptr;
    x->m_owner = owner;
    x->m_undostack = linklist_new_readonly(1);
    x->m_redostack = linklist_new_readonly(1);
    x->m_lastserial = 0;
    x->m_baseserial = 0;
    x->m_current = nullptr;
    x->m_undodepth = 0;
    x->m_redodepth = 0;
    x->m_loading = 0;
    x->m_logqelem = qelem_new(x, PLIX_METHOD(log_write));
    x->m_limit = UNDOMANAGER_DEFAULT_LIMIT;
    x->m_log = nullptr;
    // object_free runs undomanager_free on the half-built manager, so the fields that function
    // reads, the log included, must be set before this point.
    if (!x->m_undostack || !x->m_redostack) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void undomanager_free(t_undomanager *x)
{
    if (!x)
        return;
    // The queue element goes first, so that no log write can be started from it while the log and
    // stacks are being released.
    if (x->m_logqelem)
        qelem_free(x->m_logqelem);
    undomanager_logrelease(x);
    if (x->m_undostack)
        object_free(x->m_undostack);
    if (x->m_redostack)
        object_free(x->m_redostack);
    x->m_logqelem = nullptr;
    x->m_undostack = x->m_redostack = nullptr;
}

void undomanager_pushundoablecommand(t_undomanager *x, t_undoable_command *cmd)
{
    if (!x || !cmd)
        return;
    // Numbers are not reused: after pushing 1 and 2 and undoing 2, the next command gets 3, so the
    // new state cannot be mistaken for the undone one. The first number is 1, which leaves 0 for
    // the state before any command.
    cmd->c_serialnumber = ++x->m_lastserial;
    linklist_insertindex(x->m_undostack, cmd, 0);
    // A new command starts another course of edits, so the undone ones can no longer be redone.
    linklist_clear(x->m_redostack);
    trim(x, x->m_undostack);
    undomanager_check(x);
    undomanager_lognote(x, 'p', cmd);
    undomanager_updatelogfile(x);
}

t_plixerr undomanager_undo(t_undomanager *x)
{
    t_undoable_command *cmd = x ? top(x->m_undostack) : nullptr;
    if (!cmd)
        return PLIX_ERR_GENERIC;
    // The command is taken off without being freed, and sits on neither stack while it runs. Code
    // it calls can therefore change or clear the stacks without deleting it.
    linklist_chuckindex(x->m_undostack, 0);
    x->m_undodepth++;
    // The outer command is saved and the depth counted, so that an undo or redo begun inside this
    // one leaves both right for the rest of the outer run.
    t_undoable_command *outer = x->m_current;
    x->m_current = cmd;
    undoable_command_undo(cmd);
    x->m_current = outer;
    x->m_undodepth--;
    linklist_insertindex(x->m_redostack, cmd, 0);
    // The command just put in is at the head and trimming deletes from the tail down to a limit of
    // at least 1, so cmd is still valid for the log note below.
    trim(x, x->m_redostack);
    undomanager_check(x);
    undomanager_lognote(x, 'u', cmd);
    undomanager_updatelogfile(x);
    return PLIX_ERR_NONE;
}

t_plixerr undomanager_redo(t_undomanager *x)
{
    t_undoable_command *cmd = x ? top(x->m_redostack) : nullptr;
    if (!cmd)
        return PLIX_ERR_GENERIC;
    linklist_chuckindex(x->m_redostack, 0);
    x->m_redodepth++;
    t_undoable_command *outer = x->m_current;
    x->m_current = cmd;
    undoable_command_do(cmd);
    x->m_current = outer;
    x->m_redodepth--;
    // The command keeps its serial number, so the top number returns to its value before the undo.
    // With 1 on the undo stack and 2 on top of 3 on the redo stack, redoing gives 2 over 1.
    linklist_insertindex(x->m_undostack, cmd, 0);
    trim(x, x->m_undostack);
    undomanager_check(x);
    undomanager_lognote(x, 'r', cmd);
    undomanager_updatelogfile(x);
    return PLIX_ERR_NONE;
}

long undomanager_canundo(t_undomanager *x)
{
    return x && linklist_getsize(x->m_undostack) > 0 ? 1 : 0;
}

long undomanager_canredo(t_undomanager *x)
{
    return x && linklist_getsize(x->m_redostack) > 0 ? 1 : 0;
}

// Gives the nesting depth, not just 0 or 1; a redo does not count here.
long undomanager_insideundo(t_undomanager *x)
{
    return x ? x->m_undodepth : 0;
}

long undomanager_inside_undo_or_redo(t_undomanager *x)
{
    return x && (x->m_undodepth || x->m_redodepth) ? 1 : 0;
}

long undomanager_inside_loadfromlogfile(t_undomanager *x)
{
    return x ? x->m_loading : 0;
}

t_undoable_command *undomanager_currentcommand(t_undomanager *x)
{
    return x ? x->m_current : nullptr;
}

// The result is the command's own string, not a copy, so a caller should not rely on it after the
// stacks change.
const char *undomanager_topundoname(t_undomanager *x)
{
    t_undoable_command *c = x ? top(x->m_undostack) : nullptr;
    return c && c->c_name ? c->c_name : "";
}

const char *undomanager_topredoname(t_undomanager *x)
{
    t_undoable_command *c = x ? top(x->m_redostack) : nullptr;
    return c && c->c_name ? c->c_name : "";
}

symbol *undomanager_topundocategory(t_undomanager *x)
{
    t_undoable_command *c = x ? top(x->m_undostack) : nullptr;
    return c && c->c_category ? c->c_category : csym_emptyname;
}

symbol *undomanager_topredocategory(t_undomanager *x)
{
    t_undoable_command *c = x ? top(x->m_redostack) : nullptr;
    return c && c->c_category ? c->c_category : csym_emptyname;
}

t_atom_long undomanager_topserialnumber(t_undomanager *x)
{
    if (!x)
        return 0;
    t_undoable_command *c = top(x->m_undostack);
    return c ? c->c_serialnumber : x->m_baseserial;
}

void undomanager_setlimit(t_undomanager *x, t_atom_long limit)
{
    if (!x)
        return;
    // Negative limits are stored as 0, no bound. A lower limit takes effect at once: going to 2
    // with 9, 8, 7, 6 on the undo stack drops 6, then 7, and leaves the base at 7.
    x->m_limit = limit > 0 ? limit : 0;
    trim(x, x->m_undostack);
    trim(x, x->m_redostack);
}

t_atom_long undomanager_getlimit(t_undomanager *x)
{
    return x ? x->m_limit : 0;
}

} // extern "C"
