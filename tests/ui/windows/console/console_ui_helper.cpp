// The console window tests' shared pieces (console_ui_helper.h).
#include "ui/windows/console/console_ui_helper.h"
#include "ui/externals_path.h"

#include "console/PlixWindowEventViewerModel.h"
#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/windows/console/plixviewerbox.h"

#include <cstring>

namespace console_ui {

void ensure_externals()
{
    ui_test_externals_on_searchpath();
}

void drain()
{
    if (t_plixwindow *x = plixwindow_peek())
        plixwindow_flush(x);
}

// Empties the console in a set order: queued work runs first, since it may post rows, then the
// flush stores what is queued, and the clear comes last. Clearing before the flush would leave the
// flushed rows in the store.
t_plixwindow *fresh_console()
{
    t_plixwindow *x = plixwindow_get();
    EXPECT_NE(x, nullptr) << "the console exists after start-up";
    if (!x)
        return nullptr;
    for (int i = 0; i < 4; i++)
        sched_dequeue();
    plixwindow_flush(x);
    plixwindow_clear(x);
    return x;
}

// The caller owns the patcher and releases it with object_free.
t_jpatcher *patcher_with_prints(const char *name, const std::vector<std::string> &printnames)
{
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (!p)
        return nullptr;
    object_attr_setsym(p, gensym("name"), gensym(name));
    double y = 10;
    // Boxes stack downwards at y 10, 40, 70 and so on; at 22 high, each leaves a gap of 8 before
    // the next.
    for (const std::string &n : printnames) {
        const std::string text = "@plixclass newobj @text \"print " + n + "\" @patching_rect 10 " +
                                 std::to_string(y) + " 100 22";
        // One box that fails frees the whole patcher, so a caller gets every box or null.
        if (!newobject_sprintf((object *)p, "%s", text.c_str())) {
            object_free(p);
            return nullptr;
        }
        y += 30;
    }
    return p;
}

object *print_of(t_jpatcher *p, const char *printname)
{
    // A null patcher skips the loop and gives null.
    for (t_jbox *b = p ? (t_jbox *)jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b)) {
        object *o = jbox_get_object((object *)b);
        if (!o || object_classname(o) != gensym("print"))
            continue;
        symbol *n = postrow_refname(o);
        // With duplicate names, the first match in the patcher's box order wins.
        if (n && std::strcmp(n->s_name, printname) == 0)
            return o;
    }
    return nullptr;
}

void post_as(object *o, long kind, const char *text)
{
    // The text goes through "%s", so a percent sign in it is posted literally; an unlisted kind
    // becomes a plain post.
    switch (kind) {
    case POSTROW_ERROR: object_error(o, "%s", text); break;
    case POSTROW_WARNING: object_warn(o, "%s", text); break;
    case POSTROW_BUG: object_bug(o, "%s", text); break;
    default: object_post(o, "%s", text); break;
    }
}

std::vector<std::string> shown_texts(object *viewerbox)
{
    // Stays empty both when the box has no model and when its model shows no rows.
    std::vector<std::string> out;
    if (PlixWindowEventViewerModel *m = plixviewerbox_getmodel(viewerbox))
        for (const postrow *r : m->getVisibleRows())
            out.push_back(r->pr_text);
    return out;
}

} // namespace console_ui
