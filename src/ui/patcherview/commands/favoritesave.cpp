/*
** The snippet owner of the save-by-name strip (see favoritesave.h). Texts go to the strip as symbols
** ("gettext", "getcmd") or as the answer of the call (the phase texts, which live as long as the owner).
*/
#include "ui/patcherview/commands/favoritesave.h"

#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/snippets.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"

#include <cassert>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct t_favoritesave_obj {
    object ob;
    t_patcherview *view;
    symbol *command;
    long count;
    atom *boxes;
    long record;  // the saved snippet's database record, -1 when none
    symbol *done; // what the strip shows after the entry: the reason of a failed save, or null
};

plixclass *fs_class = nullptr;
t_atom_long fs_disappeared = 0; // milliseconds; 0: never
long fs_serial = 1;
constexpr t_atom_long fs_quietMs = 1000;

t_atom_long fs_now_ms()
{
    return (t_atom_long)juce::Time::currentTimeMillis();
}

// After a failed save there is nothing to show: no boxes count then, and the strip offers no link.
void fs_getcount(t_favoritesave_obj *x, long *out)
{
    if (out)
        *out = x->done ? 0 : x->count;
}

void fs_gettext(t_favoritesave_obj *x, symbol **out)
{
    if (!out)
        return;
    object *first = x->count > 0 ? (object *)atom_getobj(x->boxes) : nullptr;
    object *o = first ? jbox_get_object(first) : nullptr;
    symbol *cls = object_classname(o ? o : first);
    char text[512];
    std::snprintf(text, sizeof text, "snippet-%s%.3ld", cls && cls->s_name ? cls->s_name : "", fs_serial);
    *out = gensym(text);
}

void fs_getcmd(t_favoritesave_obj *x, symbol **out)
{
    if (out)
        *out = x->command;
}

// The boxes of the selection that are still in the view's patcher (one walk over the patcher).
long fs_live_boxes(t_favoritesave_obj *x, atom *out)
{
    t_jpatcher *p = x->view ? x->view->v_patcher : nullptr;
    if (!p)
        return 0;
    std::unordered_set<object *> present;
    for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b))
        present.insert(b);
    long n = 0;
    for (long i = 0; i < x->count; i++)
        if (object *b = (object *)atom_getobj(x->boxes + i); b && present.count(b))
            atom_setobj(out + n++, b);
    return n;
}

void fs_returnkey(t_favoritesave_obj *x, const char *text)
{
    std::vector<atom> live((size_t)(x->count > 0 ? x->count : 1));
    const long n = fs_live_boxes(x, live.data());
    std::string reason;
    t_jpatcher *p = x->view ? x->view->v_patcher : nullptr;
    const t_plixerr err = snippet_save(p, (object *)x->view, text ? text : "", n, live.data(), &x->record, &reason);
    if (err != PLIX_ERR_NONE) {
        if (reason.empty())
            reason = "the snippet could not be saved";
        object_error((object *)x->view, "save snippet: %s", reason.c_str());
        x->done = gensym(reason.c_str());
    } else {
        x->done = nullptr;
    }
    fs_serial++;
}

void fs_focuslost(t_favoritesave_obj *, const char *) {}

const char *fs_description(t_favoritesave_obj *)
{
    return str_tr("Save Snippet");
}

const char *fs_success(t_favoritesave_obj *x)
{
    return x->done ? x->done->s_name : str_tr("Snippet Saved!");
}

void fs_disappeartime(t_favoritesave_obj *, t_ptr_int ms)
{
    fs_disappeared = (t_atom_long)ms;
}

void fs_editclicked(t_favoritesave_obj *x)
{
    if (x->record != -1)
        snippet_showbrowserforid(x->record);
}

// The strip let go: frameClosing means the frame (and so perhaps the view) is on its way out.
void fs_cleanup(t_favoritesave_obj *x, t_ptr_int frameClosing)
{
    if (x->command)
        jmenu_command_setstate(x->command, 0);
    if (!frameClosing && x->view)
        object_method(x->view, gensym("commandupdate"));
    object_free((object *)x);
}

// The view going away leaves the owner without boxes to save (its strip may live on in another view's frame).
void fs_notify(t_favoritesave_obj *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free && sender == x->view)
        x->view = nullptr;
}

void fs_free(t_favoritesave_obj *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = nullptr;
    if (x->boxes)
        sysmem_freeptr(x->boxes);
    x->boxes = nullptr;
}

} // namespace

void favoritesave_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("favoritesave", nullptr, PLIX_METHOD(fs_free), (long)sizeof(t_favoritesave_obj),
                                 nullptr, 0);
        class_addmethod(c, PLIX_METHOD(fs_getcount), "getcount", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_gettext), "gettext", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_getcmd), "getcmd", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_returnkey), "savebynamereturnkey", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_focuslost), "savebynamefocuslost", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_description), "savebynamedescriptionstring", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_success), "savebynamesuccessstring", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_disappeartime), "disappeartime", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_editclicked), "editclicked", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_cleanup), "cleanup", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fs_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
        fs_class = c;
    });
}

long favoritesave_serial(void)
{
    return fs_serial;
}

void favoritesave_resetdisappearance(void)
{
    fs_disappeared = 0;
}

object *favoritesave_new(t_patcherview *view, PatcherViewFrame *frame, symbol *command, long count, atom *boxes)
{
    assert(systhread_ismainthread());
    favoritesave_initclass();
    if (!view || count < 1 || !boxes)
        return nullptr;
    if (fs_disappeared != 0 && fs_now_ms() - fs_disappeared < fs_quietMs)
        return nullptr;
    auto *x = (t_favoritesave_obj *)object_alloc(fs_class);
    if (!x)
        return nullptr;
    x->view = view;
    object_attach_byptr(x, view);
    x->command = command;
    x->count = count;
    x->boxes = (atom *)sysmem_newptrclear((t_ptr_size)(count * (long)sizeof(atom)));
    for (long i = 0; i < count; i++)
        x->boxes[i] = boxes[i];
    x->record = -1;
    x->done = nullptr;
    if (frame) {
        // A frame without the strip would never let the owner go.
        if (!frame->showSaveByName((object *)x)) {
            object_free((object *)x);
            return nullptr;
        }
        if (command)
            jmenu_command_setstate(command, 1);
    }
    return (object *)x;
}

t_plixerr patcherview_savesnippet(t_patcherview *x, symbol *s, long, atom *, atom *)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    long ac = 0;
    atom *av = nullptr;
    object_attr_getvalueof(x, csym_selectedboxes, &ac, &av);
    auto *frame = dynamic_cast<PatcherViewFrame *>(patcherview_getpatcherframe(x));
    const char *refusal = ac < 1 || !av ? "nothing is selected" : !frame ? "the patcher has no window" : nullptr;
    // The owner may not be made (asked again at once): the strip then stays as it is.
    if (!refusal)
        favoritesave_new(x, frame, s, ac, av);
    if (av)
        sysmem_freeptr(av);
    if (refusal) {
        object_error((object *)x, "save snippet: %s", refusal);
        return PLIX_ERR_GENERIC;
    }
    return PLIX_ERR_NONE;
}

long patcherview_savesnippet_enable(t_patcherview *x, symbol *)
{
    long ac = 0;
    atom *av = nullptr;
    if (!x || x->v_locked)
        return 0;
    object_attr_getvalueof(x, csym_selectedboxes, &ac, &av);
    if (av)
        sysmem_freeptr(av);
    return ac > 0 ? 1 : 0;
}
