/*
** A named undo step (class "undoable_command", nobox): do invocations run front to back to redo, undo
** invocations run front to back to undo. While a step is recorded, each changed thing keeps one do invocation
** (the latest value, at its first place) and one undo invocation (the first recorded). Invocations of an
** earlier step that a transaction extends are sealed: never matched, so a cancel can take the new ones out.
*/
#include "patcher/patcher_editing.h"

#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace {

plixclass *s_command_class = nullptr;

enum { FLAG_REPLACE_DO = 1, FLAG_REPLACE = 2 };

char *copy_name(const char *name)
{
    size_t n = name ? std::strlen(name) : 0;
    auto *s = reinterpret_cast<char *>(sysmem_newptr((t_ptr_size)(n + 1)));
    if (s) {
        if (n)
            std::memcpy(s, name, n);
        s[n] = 0;
    }
    return s;
}

t_linklist *new_list()
{
    t_linklist *l = linklist_new_readonly(1);   // main thread only: no lock
    if (l)
        linklist_flags(l, OBJ_FLAG_OBJ);
    return l;
}

/* The first invocation of list, among those open to matching, that match says changes what inv changes. */
t_invocation *find_match(t_undoable_command *x, t_linklist *list, t_invocation *inv, t_invocation_matchfn match)
{
    t_atom_long from = 0, to = list->l_count;
    if (list == x->c_do)
        from = x->c_sealeddo;
    else
        to = list->l_count - x->c_sealedundo;
    t_atom_long i = 0;
    for (t_llelem *e = list->l_head; e && i < to; e = e->next) {
        if (!e->thing || e->marked)
            continue;
        if (i++ < from)
            continue;
        auto *cand = static_cast<t_invocation *>(e->thing);
        if (match(cand, inv))
            return cand;
    }
    return nullptr;
}

void exchange(t_invocation *a, t_invocation *b)
{
    std::swap(a->i_target, b->i_target);
    std::swap(a->i_selector, b->i_selector);
    std::swap(a->i_argc, b->i_argc);
    std::swap(a->i_argv, b->i_argv);
}

void run_all(t_linklist *list)
{
    if (!list)
        return;
    // Handlers never change the list they are replayed from; the walk takes each next element first anyway.
    for (t_llelem *e = list->l_head; e;) {
        t_llelem *next = e->next;
        if (e->thing && !e->marked)
            invocation_invoke(static_cast<t_invocation *>(e->thing));
        e = next;
    }
}

} // namespace

extern "C" {

long undoable_command_initclass(void)
{
    if (s_command_class)
        return 0;
    plixclass *c = class_new("undoable_command", nullptr, PLIX_METHOD(undoable_command_free),
                             (long)sizeof(t_undoable_command), nullptr, 0);
    if (!c)
        return -1;
    class_register(csym_nobox, c);
    s_command_class = c;
    return 0;
}

t_undoable_command *undoable_command_new(const char *name)
{
    if (!s_command_class)
        return nullptr;
    auto *x = static_cast<t_undoable_command *>(object_alloc(s_command_class));
    if (!x)
        return nullptr;
    x->c_name = copy_name(name);
    x->c_serialnumber = 0;
    x->c_do = new_list();
    x->c_undo = new_list();
    x->c_doindex = nullptr;
    x->c_undoindex = nullptr;
    x->c_category = csym_emptyname;
    x->c_sealeddo = 0;
    x->c_sealedundo = 0;
    if (!x->c_name || !x->c_do || !x->c_undo) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void undoable_command_free(t_undoable_command *x)
{
    if (!x)
        return;
    if (x->c_do)
        object_free(x->c_do);
    if (x->c_undo)
        object_free(x->c_undo);
    if (x->c_doindex)
        hashtab_chuck(x->c_doindex);
    if (x->c_undoindex)
        hashtab_chuck(x->c_undoindex);
    if (x->c_name)
        sysmem_freeptr(x->c_name);
    x->c_do = x->c_undo = nullptr;
    x->c_doindex = x->c_undoindex = nullptr;
    x->c_name = nullptr;
}

void undoable_command_setname(t_undoable_command *x, const char *name)
{
    if (!x)
        return;
    char *s = copy_name(name);
    if (!s)
        return;
    if (x->c_name)
        sysmem_freeptr(x->c_name);
    x->c_name = s;
}

void undoable_command_set_category(t_undoable_command *x, symbol *category)
{
    if (x)
        x->c_category = category ? category : csym_emptyname;
}

void undoable_command_do(t_undoable_command *x)
{
    if (x)
        run_all(x->c_do);
}

void undoable_command_undo(t_undoable_command *x)
{
    if (x)
        run_all(x->c_undo);
}

t_plixerr undoable_command_add_invocation(t_undoable_command *x, t_linklist *list, long flags, t_invocation *inv,
                                          t_invocation_matchfn match, t_invocation_keyfn key)
{
    if (!inv)
        return PLIX_ERR_GENERIC;
    if (!x || !list || (list != x->c_do && list != x->c_undo)) {
        object_free(inv);
        return PLIX_ERR_GENERIC;
    }
    const bool isdo = list == x->c_do;
    t_hashtab **index = isdo ? &x->c_doindex : &x->c_undoindex;
    // 1. The index of the list, made on the first keyed addition; it never owns its values.
    if (key && !*index) {
        *index = hashtab_new(13);
        if (*index)
            hashtab_flags(*index, OBJ_FLAG_REF);
    }
    // 2. Replace keeps the newest value in place; otherwise the oldest stays.
    const bool replace = (flags & FLAG_REPLACE) || ((flags & FLAG_REPLACE_DO) && isdo);
    // 3. An earlier invocation that changes the same thing.
    void *k = key ? key(inv) : nullptr;
    t_invocation *existing = nullptr;
    bool searched = false;
    if (k && match && *index) {
        object *held = nullptr;
        if (hashtab_lookup(*index, static_cast<symbol *>(k), &held) != PLIX_ERR_NONE)
            searched = true;   // a key never seen: inv is new
        else if (match(reinterpret_cast<t_invocation *>(held), inv))
            existing = reinterpret_cast<t_invocation *>(held);
    }
    if (!existing && !searched && match)
        existing = find_match(x, list, inv, match);
    // 4. Found: the existing one keeps its place, with the new contents when replacing.
    if (existing) {
        if (replace)
            exchange(existing, inv);
        object_free(inv);
        return PLIX_ERR_NONE;
    }
    // 5. New: the do list appends, the undo list puts it first so that undo runs newest first.
    if (isdo)
        linklist_append(list, inv);
    else
        linklist_insertindex(list, inv, 0);
    if (k && *index)
        hashtab_storeflags(*index, static_cast<symbol *>(k), reinterpret_cast<object *>(inv), OBJ_FLAG_REF);
    return PLIX_ERR_NONE;
}

t_plixerr undoable_command_add_do_invocation(t_undoable_command *x, t_invocation *inv, t_invocation_matchfn match,
                                             t_invocation_keyfn key)
{
    return undoable_command_add_invocation(x, x ? x->c_do : nullptr, FLAG_REPLACE, inv, match, key);
}

t_plixerr undoable_command_add_undo_invocation(t_undoable_command *x, t_invocation *inv,
                                               t_invocation_matchfn match, t_invocation_keyfn key)
{
    return undoable_command_add_invocation(x, x ? x->c_undo : nullptr, 4, inv, match, key);
}

void undoable_command_append_command_undo_invocations(t_undoable_command *x, t_undoable_command *other)
{
    if (!x || !other || !other->c_undo)
        return;
    // From the last to the first, each to the front: the clones end up in other's order.
    for (t_llelem *e = other->c_undo->l_tail; e; e = e->prev) {
        if (!e->thing || e->marked)
            continue;
        t_invocation *c = invocation_clone(static_cast<t_invocation *>(e->thing));
        if (c)
            undoable_command_add_invocation(x, x->c_undo, 4, c, nullptr, nullptr);
    }
}

} // extern "C"
