// Shared helpers of the editing tests (see editing_helper.h).
#include "patcher/editing/editing_helper.h"

#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"

namespace {

// Gives the editing tests objects that write down what reaches them, and a way to record edits on
// a controller's open transaction. Both plix classes are made on first use and kept in file
// statics, so later objects share them. record_set builds "set" invocations; when one is replayed
// it arrives at target_set, which stores the number and logs it. record_set itself assigns the
// value directly, so it adds no log line of its own.
plixclass *s_target = nullptr;
plixclass *s_view = nullptr;

void target_set(rectarget *t, symbol *, long argc, atom *argv)
{
    // A "set" without an argument stores and logs -1.
    t_atom_long n = argc > 0 ? atom_getlong(argv) : -1;
    t->value = n;
    if (t->log)
        t->log->push_back("set " + std::to_string(n));
}

void view_notify(recview *v, symbol *, symbol *msg, void *, void *)
{
    v->log->push_back(std::string("notify:") + msg->s_name);
}

void editing_helper_view_patchernotify(recview *v, symbol *s, void *)
{
    v->log->push_back(std::string("patchernotify:") + s->s_name);
}

} // namespace

double testclock::now = 1000.0;

testclock::testclock()
{
    g_jpatchercontroller_seams.now = [] { return testclock::now; };
}

testclock::~testclock()
{
    // Puts back the default clock, not the one found at construction, so of two overlapping
    // instances the first to go ends the hand-moved time for both. The time itself is static and
    // is not reset: it carries on from one test to the next.
    g_jpatchercontroller_seams.now = g_jpatchercontroller_seams_defaults.now;
}

rectarget *rectarget_new(std::vector<std::string> *log)
{
    if (!s_target) {
        s_target = class_new("undotest_target", nullptr, nullptr, (long)sizeof(rectarget), nullptr, 0);
        class_addmethod(s_target, PLIX_METHOD(target_set), "set", A_GIMME, 0);
    }
    auto *t = static_cast<rectarget *>(object_alloc(s_target));
    t->log = log;
    t->value = 0;
    return t;
}

void rectarget_free(rectarget *t)
{
    object_free(t);
}

t_invocation *set_invocation(rectarget *t, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n);
    return invocation_new(&t->ob, gensym("set"), 1, &a);
}

long match_same_target(t_invocation *a, t_invocation *b)
{
    return a->i_target == b->i_target && a->i_selector == b->i_selector;
}

void *key_of_target(t_invocation *inv)
{
    return inv->i_target;
}

void record_set(t_jpatchercontroller *c, rectarget *t, t_atom_long value)
{
    // Must run before t->value changes, since the old value is read from there: going from 3 to 7,
    // the undo side gets "set 3" and the do side "set 7".
    undoable_command_add_undo_invocation(c->c_opencommand, set_invocation(t, t->value), match_same_target,
                                         key_of_target);
    undoable_command_add_do_invocation(c->c_opencommand, set_invocation(t, value), match_same_target,
                                       key_of_target);
    t->value = value;
}

void edit(t_jpatchercontroller *c, const char *name, rectarget *t, t_atom_long value)
{
    jpatchercontroller_begintransaction(c, name);
    record_set(c, t, value);
    jpatchercontroller_endtransaction(c);
}

recview *recview_new(t_jpatcher *p, std::vector<std::string> *log)
{
    if (!s_view) {
        s_view = class_new("undotest_view", nullptr, nullptr, (long)sizeof(recview), nullptr, 0);
        class_addmethod(s_view, PLIX_METHOD(view_notify), "notify", A_CANT, 0);
        class_addmethod(s_view, PLIX_METHOD(editing_helper_view_patchernotify), "patchernotify", A_CANT, 0);
    }
    auto *v = static_cast<recview *>(object_alloc(s_view));
    v->log = log;
    // The log is set before linking because both handlers write through it unchecked, and a linked
    // view can be sent notices.
    jpatcher_linkview(p, &v->ob);
    return v;
}
