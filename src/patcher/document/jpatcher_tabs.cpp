/*
** Patcher tabs: the tab objects (class "patchertabimpl" in "nobox") of the subpatchers a patcher shows as tabs
** of its window, and the host's sorted tab list. Invariants: a tab is in at most one list, its host's, and only
** while it is to be shown; a list exists only while it holds a tab other than the root tab (the host's own,
** first in order), which is made and freed with it; every change of a list is told "tabschanged". Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_private.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

struct t_patchertab {
    object t_ob;
    t_atom_long t_showontab;
    t_jpatcher *t_host;         /* the patcher whose list holds (or would hold) the tab */
    t_jpatcher *t_tabpatcher;
    char t_listed;              /* 1 while in the host's list */
};

plixclass *s_patchertab_class = nullptr;
// Host -> its root tab, which exists while the host has a tab list.
std::unordered_map<t_jpatcher *, t_patchertab *> s_roottabs;

symbol *sym_tabschanged()
{
    static symbol *s = gensym("tabschanged");
    return s;
}

void tabs_changed(t_jpatcher *host)
{
    jpatcher_patchernotify(host, sym_tabschanged());
}

bool tab_is_root(const t_patchertab *t) { return t->t_tabpatcher && t->t_tabpatcher == t->t_host; }

// True when a stands before b: the root first, then tabs of patchers without a box, then by the boxes' left
// edges and, at equal left, their tops. A strict order, so that equal tabs keep their places.
bool tab_before(const t_patchertab *a, const t_patchertab *b)
{
    if (tab_is_root(a) || tab_is_root(b))
        return tab_is_root(a) && !tab_is_root(b);
    t_jbox *ba = a->t_tabpatcher ? a->t_tabpatcher->p_box : nullptr;
    t_jbox *bb = b->t_tabpatcher ? b->t_tabpatcher->p_box : nullptr;
    if (!ba || !bb)
        return !ba && bb;
    if (ba->b_patching_rect.x != bb->b_patching_rect.x)
        return ba->b_patching_rect.x < bb->b_patching_rect.x;
    return ba->b_patching_rect.y < bb->b_patching_rect.y;
}

std::vector<t_patchertab *> tabs_of(t_jpatcher *host)
{
    std::vector<t_patchertab *> out;
    if (host && host->p_tabs)
        for (long i = 0; i < (long)linklist_getsize(host->p_tabs); i++)
            out.push_back(static_cast<t_patchertab *>(linklist_getindex(host->p_tabs, i)));
    return out;
}

// The tabs are references: the list never frees them.
t_linklist *new_tab_list()
{
    t_linklist *list = linklist_new();
    linklist_flags(list, OBJ_FLAG_REF);
    return list;
}

// Puts the list in tab order; true when that changed it.
bool tabs_sort(t_jpatcher *host)
{
    std::vector<t_patchertab *> tabs = tabs_of(host);
    std::vector<t_patchertab *> sorted = tabs;
    std::stable_sort(sorted.begin(), sorted.end(), tab_before);
    if (sorted == tabs)
        return false;
    t_linklist *list = new_tab_list();
    for (t_patchertab *t : sorted)
        linklist_append(list, t);
    linklist_chuck(host->p_tabs);
    host->p_tabs = list;
    return true;
}

// Each tab once, every one listed and held by this host, and none stands before its predecessor.
[[maybe_unused]] bool tabs_in_order(t_jpatcher *host)
{
    std::vector<t_patchertab *> tabs = tabs_of(host);
    for (size_t i = 0; i < tabs.size(); i++) {
        if (!tabs[i]->t_listed || tabs[i]->t_host != host)
            return false;
        if (i > 0 && (tabs[i] == tabs[i - 1] || tab_before(tabs[i], tabs[i - 1])))
            return false;
    }
    return true;
}

t_plixerr tab_get_tabname(t_patchertab *x, void *, long *ac, atom **av)
{
    symbol *title = jpatcher_get_windowtitle(x->t_tabpatcher, nullptr);
    if (!patcher_private::named(title))
        return atom_answer_sym(ac, av, gensym("unnamed"));
    if (tab_is_root(x)) {
        char text[600];
        std::snprintf(text, sizeof text, "%s (root)", title->s_name);
        return atom_answer_sym(ac, av, gensym(text));
    }
    return atom_answer_sym(ac, av, title);
}

t_plixerr tab_set_showontab(t_patchertab *x, void *, long ac, atom *av)
{
    patchertabimpl_setshowontab(&x->t_ob, ac > 0 && av && atom_getlong(av) ? 1 : 0);
    return PLIX_ERR_NONE;
}

void tab_list_remove(t_patchertab *t);

void tab_free(t_patchertab *x)
{
    tab_list_remove(x);
}

void tab_initclass()
{
    if (s_patchertab_class)
        return;
    plixclass *c = class_new("patchertabimpl", nullptr, PLIX_METHOD(tab_free), (long)sizeof(t_patchertab), nullptr, 0);
    class_addattr(c, attribute_new("tabname", csym_symbol, 0,
                                   PLIX_METHOD(tab_get_tabname), nullptr));
    class_addattr(c, attr_offset_new("tabpatcher", csym_object, 0, nullptr,
                                     nullptr, (long)offsetof(t_patchertab, t_tabpatcher)));
    class_addattr(c, attr_offset_new("showontab", csym_long, 0, nullptr, PLIX_METHOD(tab_set_showontab),
                                     (long)offsetof(t_patchertab, t_showontab)));
    class_register(csym_nobox, c);
    s_patchertab_class = c;
}

// Frees the host's root tab and list once no other tab is left in it.
void tabs_drop_if_only_root(t_jpatcher *host)
{
    for (t_patchertab *t : tabs_of(host))
        if (!tab_is_root(t))
            return;
    auto found = s_roottabs.find(host);
    t_patchertab *root = found != s_roottabs.end() ? found->second : nullptr;
    if (found != s_roottabs.end())
        s_roottabs.erase(found);
    if (host->p_tabs)
        linklist_chuck(host->p_tabs);
    host->p_tabs = nullptr;
    if (root) {
        root->t_listed = 0;
        root->t_host = nullptr;
        object_free(root);
    }
}

void tab_list_remove(t_patchertab *t)
{
    t_jpatcher *host = t->t_host;
    if (!t->t_listed || !host || !host->p_tabs)
        return;
    linklist_chuckobject(host->p_tabs, t);
    t->t_listed = 0;
    if (!tab_is_root(t))
        tabs_drop_if_only_root(host);
    tabs_changed(host);
}

void tab_list_insert(t_patchertab *t)
{
    t_jpatcher *host = t->t_host;
    if (t->t_listed || !host || !t->t_showontab)
        return;
    if (!host->p_tabs) {
        if (tab_is_root(t))
            return;   // the root tab is shown only beside another
        host->p_tabs = new_tab_list();
        // The host itself is then shown as the root tab (or not), never as a tab of its own parent.
        jpatcher_set_showrootpatcherontab(host, host->p_showrootpatcherontab);
        if (host->p_tabobject && host->p_tabobject != &t->t_ob)
            patchertabimpl_setshowontab(host->p_tabobject, 0);
    }
    linklist_append(host->p_tabs, t);
    t->t_listed = 1;
    tabs_sort(host);
    assert(tabs_in_order(host));
    tabs_changed(host);
}

t_patchertab *as_tab(object *o)
{
    return o && s_patchertab_class && object_classname(o) == gensym("patchertabimpl")
               ? reinterpret_cast<t_patchertab *>(o)
               : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

object *patchertabimpl_new(t_jpatcher *tabpatcher, long show)
{
    assert(systhread_ismainthread());
    tab_initclass();
    auto *x = static_cast<t_patchertab *>(object_alloc(s_patchertab_class));
    if (!x)
        return nullptr;
    x->t_tabpatcher = tabpatcher;
    x->t_showontab = show ? 1 : 0;
    return &x->t_ob;
}

long patchertabimpl_getshowontab(object *tab)
{
    t_patchertab *t = as_tab(tab);
    return t ? (long)t->t_showontab : 0;
}

void patchertabimpl_setshowontab(object *tab, long flag)
{
    t_patchertab *t = as_tab(tab);
    if (!t || (t->t_showontab != 0) == (flag != 0))
        return;
    if (t->t_host) {
        tab_list_remove(t);
        t->t_showontab = flag ? 1 : 0;
        tab_list_insert(t);
    } else {
        t->t_showontab = flag ? 1 : 0;
    }
}

void patchertabimpl_updatename(object *tab)
{
    t_patchertab *t = as_tab(tab);
    if (t && t->t_listed && t->t_host)
        tabs_changed(t->t_host);
}

void jpatcher_addtab(t_jpatcher *host, object *tab)
{
    t_patchertab *t = as_tab(tab);
    if (!t || !host)
        return;
    if (t->t_host != host) {
        tab_list_remove(t);
        t->t_host = host;
    }
    tab_list_insert(t);
}

void jpatcher_removetab(t_jpatcher *host, object *tab)
{
    t_patchertab *t = as_tab(tab);
    if (t && t->t_host == host)
        tab_list_remove(t);
}

void jpatcher_tabbox_moved(t_jpatcher *host, t_jbox *box)
{
    // Only the box of a listed tab's patcher moves a tab: other boxes cost one look.
    auto *p = box ? patcher_private::as_patcher(jbox_getobject(box)) : nullptr;
    t_patchertab *t = p ? as_tab(p->p_tabobject) : nullptr;
    if (t && t->t_listed && t->t_host == host)
        jpatcher_resorttabs(host);
}

void jpatcher_resorttabs(t_jpatcher *host)
{
    if (host && host->p_tabs && tabs_sort(host))
        tabs_changed(host);
}

void jpatcher_set_showrootpatcherontab(t_jpatcher *x, long flag)
{
    if (!x)
        return;
    x->p_showrootpatcherontab = flag ? 1 : 0;
    if (!x->p_tabs)
        return;
    t_patchertab *&root = s_roottabs[x];
    if (!root) {
        root = reinterpret_cast<t_patchertab *>(patchertabimpl_new(x, 0));
        if (!root) {
            s_roottabs.erase(x);
            return;
        }
        root->t_host = x;
    }
    patchertabimpl_setshowontab(&root->t_ob, flag);
}

void jpatcher_freetabs(t_jpatcher *x)
{
    if (!x)
        return;
    for (t_patchertab *t : tabs_of(x)) {
        t->t_listed = 0;
        if (!tab_is_root(t))
            t->t_host = nullptr;
    }
    if (x->p_tabs)
        linklist_chuck(x->p_tabs);
    x->p_tabs = new_tab_list();
    tabs_drop_if_only_root(x);
}

t_jpatcher *jpatcher_gettabpatcherbyname(t_jpatcher *host, symbol *name)
{
    for (t_patchertab *t : tabs_of(host))
        if (t->t_tabpatcher && name && object_attr_getsym(t->t_tabpatcher, csym_name) == name)
            return t->t_tabpatcher;
    return nullptr;
}

t_jpatcher *jpatcher_gettabpatcherbyindex(t_jpatcher *host, long index)
{
    std::vector<t_patchertab *> tabs = tabs_of(host);
    return index >= 0 && index < (long)tabs.size() ? tabs[(size_t)index]->t_tabpatcher : nullptr;
}

PLIX_EXTERN_C_END
