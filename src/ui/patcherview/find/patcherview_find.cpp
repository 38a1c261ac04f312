/*
** The view's find glue (see patcherview_find.h). Results are kept as box atoms in the patcher's order, with
** a map from box to place so that a box's free notice clears its entry at once: stepping then passes over
** cleared entries, and the next run (which the removal asks for) drops them. The search itself is the
** patcher's "find"; the run adds one walk over this patcher's boxes to turn the ids it answers into boxes.
*/
#include "ui/patcherview/find/patcherview_find.h"

#include "data/translate/translate.h"
#include "graphics/fonts/jfont.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/PatcherFindBar.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/services/popup/jpopupmenu.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct PatcherFindIndex {
    std::unordered_map<void *, long> at;   // result box -> its place in v_findresults, once built
    bool built = false;
    bool barmaster = false;                // the view was made a find bar's master at some time
};

namespace {

PatcherViewFrame *find_frameof(t_patcherview *x)
{
    t_patcherview *main = patcherview_mainview(x);
    return main ? dynamic_cast<PatcherViewFrame *>(main->v_frame) : nullptr;
}

void find_setupdate(t_patcherview *x)
{
    if (x && x->v_findupdate)
        sysqelem_set(x->v_findupdate);
}

void find_updatefn(t_patcherview *x, void *)
{
    patcherview_findqfn(x);
}

/* Fills boxes with the boxes of this patcher that the ids name, in the patcher's order; answers how many. The
   ids come in that order too, so one pass comparing symbols finds them; ids in another order (or naming no box)
   fall back to a set of the ids for a second pass. */
long find_boxesforids(t_jpatcher *p, const atom *ids, long count, atom *boxes)
{
    long n = 0;
    for (t_llelem *e = p->p_boxes ? p->p_boxes->l_head : nullptr; e && n < count; e = e->next) {
        auto *b = (t_jbox *)e->thing;
        if (b && b->b_id == atom_getsym(&ids[n]))
            atom_setobj(&boxes[n++], b);
    }
    if (n == count)
        return n;
    std::unordered_set<symbol *> wanted;
    wanted.reserve((size_t)count);
    for (long i = 0; i < count; i++)
        wanted.insert(atom_getsym(&ids[i]));
    n = 0;
    for (t_llelem *e = p->p_boxes ? p->p_boxes->l_head : nullptr; e && n < count; e = e->next) {
        auto *b = (t_jbox *)e->thing;
        if (b && wanted.count(b->b_id))
            atom_setobj(&boxes[n++], b);
    }
    return n;
}

/* The place of each result box, made on the first free notice after a search (most searches see none). */
PatcherFindIndex &find_indexof(t_patcherview *x)
{
    auto &idx = *x->v_findindexmap;
    if (!idx.built) {
        idx.at.reserve((size_t)x->v_findresultcount);
        for (long i = 0; i < x->v_findresultcount; i++)
            if (void *b = atom_getobj(&x->v_findresults[i]))
                idx.at[b] = i;
        idx.built = true;
    }
    return idx;
}

/* Whether the view is still one of the views of the patcher of that id. */
bool find_viewalive(symbol *patcherid, t_patcherview *x)
{
    t_jpatcher *p = patcherid ? jpatcher_frompatcherid(patcherid) : nullptr;
    if (!p || !p->p_views)
        return false;
    for (t_llelem *e = p->p_views->l_head; e; e = e->next)
        if (e->thing == (void *)x)
            return true;
    return false;
}

/* The place of the next entry that still holds a box, from index in steps of dir (wrapping), or -1. */
long find_livefrom(t_patcherview *x, long index, long dir)
{
    const long n = x->v_findresultcount;
    for (long k = 0; k < n; k++) {
        const long i = ((index + dir * k) % n + n) % n;
        if (atom_getobj(&x->v_findresults[i]))
            return i;
    }
    return -1;
}

void find_showselection(t_patcherview *x, long count, atom *boxes)
{
    object_attr_setvalueof(x, csym_selectedboxes, count, boxes);
    patcherview_scrollselectedobjectsintoview(x, 1);
    if (PatcherComponent *canvas = patcherview_getcanvas(x))
        canvas->grabKeyboardFocus();
}

void find_step(t_patcherview *x, bool forward)
{
    const long n = x->v_findresultcount;
    const long old = x->v_findindex;
    long index;
    if (forward)
        index = old + 1 < n ? old + 1 : 0;
    else
        index = old <= 0 || old - 1 >= n ? n - 1 : old - 1;
    x->v_findindex = index;
    if (index < 0 || index >= n)
        return;
    // An entry whose box was freed since the search is passed over in the direction of the step.
    const long live = find_livefrom(x, index, forward ? 1 : -1);
    if (live < 0)
        return;
    x->v_findindex = live;
    atom a = x->v_findresults[live];
    find_showselection(x, 1, &a);
}

} // namespace

PatcherFindBar *patcherview_findbar(t_patcherview *x)
{
    PatcherViewFrame *frame = find_frameof(x);
    return frame ? frame->getPatcherFindBar() : nullptr;
}

size_t patcherview_find_cuttext(const char *text, size_t length, size_t max)
{
    if (!text || length <= max)
        return text ? length : 0;
    size_t cut = max;
    // Back off continuation bytes (10xxxxxx) to the lead byte of the character that would be split.
    while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80)
        cut--;
    return cut;
}

void patcherview_find_resulttexts(long count, long subpatchers, long long firstsubcount, char *text1,
                                  size_t size1, char *text2, size_t size2)
{
    std::snprintf(text1, size1, "%ld %s", count, str_tr(count == 1 ? "match" : "matches"));
    if (subpatchers == 1)
        std::snprintf(text2, size2, format_tr("(%lld in a subpatcher)"), firstsubcount);
    else if (subpatchers > 1)
        std::snprintf(text2, size2, format_tr("(%ld subpatchers have matches)"), subpatchers);
    else if (size2 > 0)
        text2[0] = '\0';
}

void patcherview_find_init(t_patcherview *x)
{
    assert(systhread_ismainthread());
    x->v_findupdate = sysqelem_new(x, (method)(void (*)(void))find_updatefn, nullptr, nullptr);
    x->v_findactive = x->v_findactivelocked = 0;
    x->v_findresultcount = x->v_findsubcount = 0;
    x->v_findresults = x->v_findsubresults = nullptr;
    x->v_findindex = -1;
    x->v_findruns = 0;
    x->v_findindexmap = new PatcherFindIndex();
}

void patcherview_find_free(t_patcherview *x)
{
    assert(systhread_ismainthread());
    if (x->v_findupdate)
        object_free(x->v_findupdate);   // a pending run goes with it
    x->v_findupdate = nullptr;
    // The bar outlives views shown in tabs: it must not call this one again. Only a view that was its master
    // asks: a pane shown in the drawer borrows a window that may be gone by now.
    const bool wasmaster = x->v_findindexmap && x->v_findindexmap->barmaster;
    if (PatcherFindBar *bar = wasmaster ? patcherview_findbar(x) : nullptr)
        if (bar->getFindMaster() == (object *)x)
            bar->setFindMaster(nullptr);
    patcherview_clearsearchresults(x);
    delete x->v_findindexmap;
    x->v_findindexmap = nullptr;
}

void patcherview_clearsearchresults(t_patcherview *x)
{
    if (!x)
        return;
    sysmem_freeptr(x->v_findresults);
    sysmem_freeptr(x->v_findsubresults);
    x->v_findresults = x->v_findsubresults = nullptr;
    x->v_findresultcount = x->v_findsubcount = 0;
    if (x->v_findindexmap) {
        x->v_findindexmap->at.clear();
        x->v_findindexmap->built = false;
    }
}

void patcherview_find(t_patcherview *x)
{
    assert(systhread_ismainthread());
    if (!x)
        return;
    // 1.
    PatcherViewFrame *frame = find_frameof(x);
    PatcherFindBar *bar = frame ? frame->getPatcherFindBar() : nullptr;
    if (!bar)
        return;
    // 2.
    object *master = (object *)x;
    if (x->v_locked) {
        master = nullptr;
        if (x->v_findmaster && zgetfn(x->v_findmaster, csym_showfind)) {
            juce::Component *shown = nullptr;
            object_method(x->v_findmaster, csym_showfind, &shown);
            if (shown)
                master = x->v_findmaster;
        }
        if (!master)
            return;
    }
    // 3.
    const bool selectAll = zgetfn(master, csym_find_enableselectall) &&
                           object_method(master, csym_find_enableselectall) != nullptr;
    frame->setFindVisible(true, selectAll);
    // 4.
    x->v_findactive = 1;
    if (x->v_locked)
        x->v_findactivelocked = 1;
    // 5.
    bar->setFindMaster(master);
    if (master == (object *)x && x->v_findindexmap)
        x->v_findindexmap->barmaster = true;
}

void patcherview_findqfn(t_patcherview *x)
{
    assert(systhread_ismainthread());
    // 1.
    if (!x || x->v_locked || !x->v_patcher)
        return;
    PatcherFindBar *bar = patcherview_findbar(x);
    if (!bar)
        return;
    x->v_findruns++;
    // 2. The text is cut to what "find" reads, on a whole character.
    const juce::String text = bar->getFindText();
    const char *utf8 = text.toRawUTF8();
    std::string pattern(utf8, patcherview_find_cuttext(utf8, std::strlen(utf8), PATCHERVIEW_FIND_MAXTEXT));
    const long flags = (long)bar->getFindFlags();
    patcherview_clearsearchresults(x);
    // 3.
    long count = 0, count2 = 0;
    atom *ids = nullptr, *pairs = nullptr;
    if (jpatcher_find(x->v_patcher, pattern.c_str(), flags, &count, &ids, &count2, &pairs) != PLIX_ERR_NONE) {
        count = count2 = 0;
        ids = pairs = nullptr;
    }
    if (count > 0) {
        auto *boxes = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)count));
        x->v_findresults = boxes;
        x->v_findresultcount = boxes ? find_boxesforids(x->v_patcher, ids, count, boxes) : 0;
    }
    sysmem_freeptr(ids);
    x->v_findsubresults = pairs;
    x->v_findsubcount = pairs ? count2 : 0;
    // 4.
    bar->setFindEnablement(x->v_findresultcount > 0);
    // 5, 6.
    char text1[128], text2[128];
    const long long firstsub = x->v_findsubcount == 1 ? (long long)atom_getlong(&x->v_findsubresults[1]) : 0;
    patcherview_find_resulttexts(x->v_findresultcount, x->v_findsubcount, firstsub, text1, sizeof text1, text2,
                                 sizeof text2);
    bar->setFindResult1Text(juce::String::fromUTF8(text1));
    bar->setFindResult2Text(juce::String::fromUTF8(text2));
}

void patcherview_find_boxadded(t_patcherview *x)
{
    if (x && x->v_findactive)
        find_setupdate(x);
}

void patcherview_find_boxfreed(t_patcherview *x, t_jbox *box)
{
    if (!x || !box || !x->v_findindexmap)
        return;
    auto &at = find_indexof(x).at;
    auto it = at.find(box);
    if (it != at.end()) {
        assert(it->second >= 0 && it->second < x->v_findresultcount);
        atom_setobj(&x->v_findresults[it->second], nullptr);
        at.erase(it);
    }
    if (x->v_findactive)
        find_setupdate(x);
}

void patcherview_find_activated(t_patcherview *x)
{
    PatcherViewFrame *frame = find_frameof(x);
    PatcherFindBar *bar = frame ? frame->getPatcherFindBar() : nullptr;
    if (!bar || !frame->isFindVisible())
        return;
    bar->setFindMaster((object *)x);
    if (x->v_findindexmap)
        x->v_findindexmap->barmaster = true;
    find_setupdate(x);
}

t_plixerr patcherview_find_command(t_patcherview *x, symbol *, long, atom *, atom *)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    patcherview_find(x);
    find_setupdate(x);
    return PLIX_ERR_NONE;
}

long patcherview_find_enable(t_patcherview *, symbol *)
{
    return 1;
}

/* ---------------------------------------------------------------- messages */

void patcherview_updatefind(t_patcherview *x)
{
    find_setupdate(x);
}

void patcherview_executefind(t_patcherview *x, const char *text)
{
    if (!x || x->v_locked)
        return;
    patcherview_find(x);
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindText(juce::String::fromUTF8(text ? text : ""));
    find_setupdate(x);
}

void patcherview_findnextclicked(t_patcherview *x)
{
    if (x)
        find_step(x, true);
}

void patcherview_findprevclicked(t_patcherview *x)
{
    if (x)
        find_step(x, false);
}

void patcherview_findselectallclicked(t_patcherview *x)
{
    if (!x || x->v_findresultcount <= 0)
        return;
    std::vector<atom> live;
    live.reserve((size_t)x->v_findresultcount);
    for (long i = 0; i < x->v_findresultcount; i++)
        if (atom_getobj(&x->v_findresults[i]))
            live.push_back(x->v_findresults[i]);
    if (!live.empty())
        find_showselection(x, (long)live.size(), live.data());
}

void patcherview_findtextchanged(t_patcherview *x)
{
    find_setupdate(x);
}

void patcherview_findreturnkeypressed(t_patcherview *x)
{
    if (!x)
        return;
    find_setupdate(x);
    // Each box flashes on its own, so that far apart boxes each show their tint.
    for (long i = 0; i < x->v_findresultcount; i++) {
        atom a = x->v_findresults[i];
        if (atom_getobj(&a))
            patcherview_showboxes(x, 1, &a, nullptr, 0, 1, 1, 0);
    }
}

void patcherview_findresults1clicked(t_patcherview *, double, double) {}

void patcherview_findresults2clicked(t_patcherview *x, double sx, double sy)
{
    if (!x || x->v_findsubcount <= 0 || !x->v_findsubresults)
        return;
    // The subpatchers as they are now: a search may run while the menu is up and replace the results.
    std::vector<symbol *> ids;
    std::vector<long long> counts;
    for (long i = 0; i < x->v_findsubcount; i++) {
        ids.push_back(atom_getsym(&x->v_findsubresults[2 * i]));
        counts.push_back((long long)atom_getlong(&x->v_findsubresults[2 * i + 1]));
    }
    // 1, 2.
    long chosen = 0;
    if (ids.size() == 1) {
        chosen = 1;
    } else {
        t_jpopupmenu *menu = jpopupmenu_create();
        if (!menu)
            return;
        t_jfont *font = jfont_create(systemfontsym()->s_name, 0, 1, 11.5);
        if (font) {
            jpopupmenu_setfont(menu, font);
            jfont_destroy(font);
        }
        jpopupmenu_setheadercolor(menu, t_jrgba{0.5, 0.5, 0.5, 1.0});
        const t_jrgba text{61 / 255.0, 53 / 255.0, 53 / 255.0, 1.0};
        jpopupmenu_setcolors(menu, text, t_jrgba{244 / 255.0, 251 / 255.0, 215 / 255.0, 1.0}, text,
                             t_jrgba{216 / 255.0, 221 / 255.0, 192 / 255.0, 1.0});
        long items = 0;
        for (size_t i = 0; i < ids.size(); i++) {
            t_jpatcher *sub = jpatcher_frompatcherid(ids[i]);
            if (!sub)
                continue;   // freed since the search
            char description[512] = "";
            jpatcher_getdescription(sub, description, (long)sizeof description);
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, format_tr(" (%lld match%s)"), counts[i], counts[i] == 1 ? "" : "es");
            jpopupmenu_additem(menu, (long)i + 1, (std::string(description) + suffix).c_str(), nullptr, 0, 0,
                               nullptr);
            items++;
        }
        // The menu runs its own loop, in which the window (and this view) may close.
        symbol *home = x->v_patcher ? x->v_patcher->p_patcherid : nullptr;
        chosen = items > 0 ? jpopupmenu_popup(menu, 0, sx, sy) : 0;
        jpopupmenu_destroy(menu);
        if (!find_viewalive(home, x) || chosen < 1 || chosen > (long)ids.size())
            return;
    }
    // 3.
    t_jpatcher *sub = jpatcher_frompatcherid(ids[(size_t)chosen - 1]);
    if (!sub)
        return;
    object *view = jpatcher_get_firstview(sub);
    // 4. A subpatcher shown as a tab of this window gets its tab; any other opens its own window.
    PatcherViewFrame *frame = find_frameof(x);
    bool tabbed = false;
    if (view && patcherview_mainview(x) == x && frame)
        tabbed = frame->showTabForView(view);
    if (!tabbed) {
        object_method(sub, csym_vis);
        view = jpatcher_get_firstview(sub);
    }
    // 5.
    PatcherFindBar *bar = patcherview_findbar(x);
    if (!view || !bar)
        return;
    const juce::String findText = bar->getFindText();
    if (findText.isEmpty())
        return;
    object_attr_setlong(view, csym_locked, 0);
    object_method(view, csym_executefind, findText.toRawUTF8());
}

void patcherview_finddoneclicked(t_patcherview *x)
{
    if (!x)
        return;
    x->v_findactive = 0;
    if (x->v_locked)
        x->v_findactivelocked = 0;
    if (PatcherViewFrame *frame = find_frameof(x))
        frame->setFindVisible(false, false);
}

void *patcherview_find_enableselectall(t_patcherview *)
{
    return (void *)(t_ptr_int)1;
}

void *patcherview_find_active(t_patcherview *x)
{
    if (!x)
        return nullptr;
    return (void *)(t_ptr_int)(x->v_locked ? x->v_findactivelocked : x->v_findactive);
}

void patcherview_getfindtext(t_patcherview *x, char **out)
{
    PatcherFindBar *bar = patcherview_findbar(x);
    if (!bar || !out)
        return;
    const juce::String text = bar->getFindText();
    const char *utf8 = text.toRawUTF8();
    const size_t n = std::strlen(utf8);
    char *copy = (char *)sysmem_newptr((t_ptr_size)(n + 1));
    if (!copy)
        return;
    std::memcpy(copy, utf8, n + 1);
    *out = copy;
}

void patcherview_setfindtext(t_patcherview *x, const char *text)
{
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindText(juce::String::fromUTF8(text ? text : ""));
}

void patcherview_getfindflags(t_patcherview *x, unsigned long *out)
{
    PatcherFindBar *bar = patcherview_findbar(x);
    if (bar && out)
        *out = bar->getFindFlags();
}

void patcherview_setfindflags(t_patcherview *x, unsigned long flags)
{
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindFlags(flags);
}

void patcherview_setfindresult1text(t_patcherview *x, const char *text)
{
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindResult1Text(juce::String::fromUTF8(text ? text : ""));
}

void patcherview_setfindresult2text(t_patcherview *x, const char *text)
{
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindResult2Text(juce::String::fromUTF8(text ? text : ""));
}

void patcherview_setfindenablement(t_patcherview *x, long flag)
{
    if (PatcherFindBar *bar = patcherview_findbar(x))
        bar->setFindEnablement(flag != 0);
}
