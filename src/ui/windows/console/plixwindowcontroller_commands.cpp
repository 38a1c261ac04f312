/*
** The console window controller's commands, their enablers and menu marks, and its direct methods: the
** command questions of its view, saving the shown rows as text, the search text, the font and the search rows.
** A command the controller runs answers 1, so its view does not run one of its own after it.
*/
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/console/plixwindowcontroller_private.h"

#include "console/PlixWindowEventViewerModel.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/plixviewerbox.h"
#include "ui/windows/console/searchrow.h"

#include <cstring>

namespace {

const t_fourcc k_text = PLIX_FOURCC('T', 'E', 'X', 'T');

// Lets the commands pass the box on without testing the controller themselves; the result is null
// for no controller and after the patcher has gone.
object *controller_box(t_plixwindowcontroller *x)
{
    return x ? x->c_viewerbox : nullptr;
}

PlixWindowEventViewerModel *controller_model(t_plixwindowcontroller *x)
{
    return plixviewerbox_getmodel(controller_box(x));
}

// Writes the 1 that tells the view the command was handled. A command that returns without coming
// here leaves rv as it was, as cmd_dialog does when it has nothing to inspect.
t_plixerr command_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// For enablers of commands that can be switched on and off: the state goes to the menu mark, while
// the answer stays 1, so the item can be chosen in both states.
long command_mark(symbol *command, long on)
{
    jmenu_command_setstate(command, on ? 1 : 0);
    return 1;
}

void copy_selected(t_plixwindowcontroller *x)
{
    // The text is a buffer this function has to free, also when it is empty. An empty text is not
    // put on the clipboard, so what was there before remains.
    char *text = plixviewerbox_getselectedtext(controller_box(x));
    if (text && text[0])
        systemclip_puttext_open(text, (int32_t)std::strlen(text));
    if (text)
        sysmem_freeptr(text);
}

// Finds the box through the "#B" entry of the poster's obex. Objects without such an entry give
// null. The poster must have passed postrow_validobject first, because a row can outlast the
// object that posted it.
object *box_of_poster(object *poster)
{
    object *box = nullptr;
    if (poster && object_obex_lookup(poster, gensym("#B"), &box) == PLIX_ERR_NONE)
        return box;
    return nullptr;
}

// Null for a null view, and also when the view writes no answer, since root starts as null.
object *root_of(object *view)
{
    object *root = nullptr;
    if (view)
        object_method(view, gensym("rootpatcherview"), &root);
    return root;
}

/* ---------------------------------------------------------------- commands */

t_plixerr cmd_cut(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    // Copying has to come first, as deleting the rows takes away the selection the text is made
    // from.
    copy_selected(x);
    plixviewerbox_deleteselectedrows(controller_box(x));
    return command_done(rv);
}

t_plixerr cmd_copy(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    copy_selected(x);
    return command_done(rv);
}

t_plixerr cmd_clr(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    plixviewerbox_deleteselectedrows(controller_box(x));
    return command_done(rv);
}

long en_selected(t_plixwindowcontroller *x, symbol *)
{
    return plixviewerbox_numselectedrows(controller_box(x)) > 0 ? 1 : 0;
}

t_plixerr cmd_selectall(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    plixviewerbox_selectallrows(controller_box(x));
    return command_done(rv);
}

long en_always(t_plixwindowcontroller *, symbol *)
{
    return 1;
}

t_plixerr cmd_windsaveas(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (object *w = plixwindowcontroller_getwind(x))
        object_method(w, csym_saveas);
    return command_done(rv);
}

t_plixerr cmd_windsave(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    if (object *w = plixwindowcontroller_getwind(x))
        object_method(w, csym_save);
    return command_done(rv);
}

t_plixerr cmd_showonlyerrors(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    // The flag is flipped before the model is looked up, so the menu mark follows it even when
    // there is no model. A kind of -1 lets rows of all kinds through; otherwise just those of kind
    // POSTROW_ERROR pass.
    x->c_showonlyerrors = x->c_showonlyerrors ? 0 : 1;
    if (PlixWindowEventViewerModel *m = controller_model(x)) {
        const int kind = x->c_showonlyerrors ? POSTROW_ERROR : -1;
        // Setting the kind does not filter by itself; filterChanged does, and it is spared when
        // the model already has the wanted kind.
        if (m->getKindFilter() != kind) {
            m->setKindFilter(kind);
            m->filterChanged();
        }
    }
    plixviewerbox_refresh(controller_box(x));
    return command_done(rv);
}

long en_showonlyerrors(t_plixwindowcontroller *x, symbol *s)
{
    return command_mark(s, x->c_showonlyerrors);
}

t_plixerr cmd_reveal(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    plixviewerbox_reveal(controller_box(x));
    return command_done(rv);
}

long en_reveal(t_plixwindowcontroller *x, symbol *)
{
    postrow *r = plixviewerbox_firstselected(controller_box(x));
    // The count and the pointer are both tested, and then the poster, which may have been freed
    // since it posted.
    return plixviewerbox_numselectedrows(controller_box(x)) == 1 && r && postrow_validobject(r->pr_object) ? 1 : 0;
}

/* The inspector: of the first selected row's poster, or the sidebar's window's inspector. */
t_plixerr cmd_dialog(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    // Which inspector opens depends on the active window's command target, not on this
    // controller's own view. A target that is its own root has the poster inspected directly;
    // otherwise the root view is asked to open its inspector on the poster's box.
    object *v = plixwindowcontroller_activepatcherview();
    object *r = root_of(v);
    postrow *row = plixviewerbox_firstselected(controller_box(x));
    if (row) {
        object *poster = row->pr_object;
        // A poster that no longer exists still counts as handled, so the view does not start an
        // inspector of its own instead.
        if (!postrow_validobject(poster))
            return command_done(rv);
        if (v == r) {
            object_inspect(1, &poster);
        } else if (object *box = box_of_poster(poster)) {
            atom a;
            atom_setobj(&a, box);
            object_method_typed(r, gensym("inspector"), 1, &a, nullptr);
        }
    } else if (v != r && r) {
        object_method_typed(r, gensym("inspector"), 0, nullptr, nullptr);
    } else {
        return PLIX_ERR_GENERIC;
    }
    return command_done(rv);
}

long en_dialog(t_plixwindowcontroller *x, symbol *)
{
    object *v = plixwindowcontroller_activepatcherview();
    if (!v)
        return 0;
    // Mirrors the cases of cmd_dialog: a target that is its own root needs exactly one selected
    // row with a living poster, while in a patcher window the inspector can open without a
    // selection. Keep the two in step.
    if (v == root_of(v)) {
        postrow *r = plixviewerbox_firstselected(controller_box(x));
        return plixviewerbox_numselectedrows(controller_box(x)) == 1 && r && postrow_validobject(r->pr_object) ? 1 : 0;
    }
    return 1;
}

t_plixerr cmd_plixclearall(t_plixwindowcontroller *, symbol *, long, atom *, atom *rv)
{
    // Clears the shared console and not just this controller's view, so the other consoles lose
    // their rows too.
    plixwindow_clear(plixwindow_get());
    return command_done(rv);
}

t_plixerr cmd_closesidebar(t_plixwindowcontroller *, symbol *, long, atom *, atom *rv)
{
    if (object *root = root_of(plixwindowcontroller_activepatcherview()))
        object_method(root, gensym("closesidebar"));
    return command_done(rv);
}

t_plixerr cmd_sidebarpatcher(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    // The flag changes even when there is no active patcher yet.
    // plixwindowcontroller_updateactivepatcher reads it and sets the model's patcher once one
    // becomes active.
    x->c_sidebarpatcher = x->c_sidebarpatcher ? 0 : 1;
    object *active = plixwindowcontroller_getactivepatcher(x);
    if (x->c_rootpatcherview && active) {
        if (PlixWindowEventViewerModel *m = controller_model(x)) {
            // Null lifts the restriction to one patcher; the search rows' filters are separate and
            // are left as they are.
            m->setSinglePatcher(x->c_sidebarpatcher ? active : nullptr);
            m->filterChanged();
        }
        plixviewerbox_refresh(controller_box(x));
    }
    return command_done(rv);
}

long en_sidebarpatcher(t_plixwindowcontroller *x, symbol *s)
{
    return command_mark(s, x->c_sidebarpatcher);
}

// For entries that exist for their enabler's sake. It still answers 1, so the view does not look
// for a command of its own under that name.
t_plixerr cmd_nothing(t_plixwindowcontroller *, symbol *, long, atom *, atom *rv)
{
    return command_done(rv);
}

long en_titleenabler(t_plixwindowcontroller *x, symbol *s)
{
    // The view is asked for "hasfocus" only if it has that method, and counts as unfocused
    // otherwise. The result shows as the command's mark, not as its enabled state.
    const long focus = x->c_windowview && zgetfn(x->c_windowview, gensym("hasfocus"))
                           ? (long)(t_ptr_int)object_method(x->c_windowview, gensym("hasfocus"))
                           : 0;
    return command_mark(s, focus);
}

t_plixerr cmd_addsearchrow(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    // Null as the row to insert after puts the new row at the top.
    plixwindowcontroller_insertsearchrow(x, nullptr);
    return command_done(rv);
}

t_plixerr cmd_now(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    x->c_now = x->c_now ? 0 : 1;
    // Switching on jumps to the newest row at once instead of waiting for the next post. Switching
    // off leaves the list where it stands.
    if (x->c_now)
        plixviewerbox_scrolltoend(controller_box(x));
    return command_done(rv);
}

long en_now(t_plixwindowcontroller *x, symbol *s)
{
    return command_mark(s, x->c_now);
}

t_plixerr cmd_showtimestamps(t_plixwindowcontroller *x, symbol *, long, atom *, atom *rv)
{
    x->c_showtimestamps = x->c_showtimestamps ? 0 : 1;
    // The flag in the controller is what the menu mark and the attribute show; the model holds its
    // own copy, which is brought in line here.
    if (PlixWindowEventViewerModel *m = controller_model(x))
        if (m->getShowTimes() != (x->c_showtimestamps != 0))
            m->setShowTimes(x->c_showtimestamps != 0);
    if (EventViewerComponent *c = plixviewerbox_getcomponent(controller_box(x))) {
        c->refresh();
        c->repaint();
    }
    return command_done(rv);
}

long en_showtimestamps(t_plixwindowcontroller *x, symbol *s)
{
    return command_mark(s, x->c_showtimestamps);
}

/* ---------------------------------------------------------------- methods */

void *m_updatecommand(t_plixwindowcontroller *x, symbol *command, t_atom_long *answered)
{
    // Only the controller's own commands: the view answers the others (closing, the window menu ...).
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

/* The console's toolbars are its own: every item of them shows (the search bar too, which patcher windows
   leave out until asked). */
long m_toolbarcommandvisible(t_plixwindowcontroller *, symbol *, t_ptr_int)
{
    return 1;
}

long m_saveto(t_plixwindowcontroller *x, const char *filename, t_ptr_int path)
{
    // The path arrives as a pointer-sized argument, as the message passes it, and is narrowed to
    // the short that the file layer takes.
    return (long)plixwindowcontroller_saveto(x, filename, (short)path);
}

long m_caninspect(t_plixwindowcontroller *)
{
    return 1;
}

// Offers one type, the same k_text that plixwindowcontroller_saveto gives the file. The array is
// allocated for the caller, who has to free it; when the allocation fails, the count is set to 0
// and -1 returned.
long m_gettypelist(t_plixwindowcontroller *, object *, long *count, t_fourcc **types)
{
    if (!count || !types)
        return -1;
    *types = (t_fourcc *)sysmem_newptr((t_ptr_size)sizeof(t_fourcc));
    if (!*types) {
        *count = 0;
        return -1;
    }
    (*types)[0] = k_text;
    *count = 1;
    return 0;
}

long m_getdefext(t_plixwindowcontroller *, object *, char *ext)
{
    if (!ext)
        return -1;
    // Writes five bytes with the closing zero, so the caller's buffer has to hold at least that
    // many.
    std::strcpy(ext, ".txt");
    return 0;
}

long m_getdeftype(t_plixwindowcontroller *, object *, t_fourcc *type)
{
    if (!type)
        return -1;
    *type = k_text;
    return 0;
}

void m_refreshcommands(t_plixwindowcontroller *x)
{
    // Asks the console patcher's first view to update its commands; with no patcher or no view
    // there is nothing to update.
    if (object *view = x->c_patcher ? jpatcher_get_firstview(x->c_patcher) : nullptr)
        object_method(view, gensym("commandupdate"));
}

void m_performsearch(t_plixwindowcontroller *x, const char *text)
{
    if (!x->c_viewerbox)
        return;
    // The search text is a filter of the box, apart from the search rows' filters in the model, so
    // changing one does not reset the other. A null text is passed on as an empty one.
    object_method(x->c_viewerbox, gensym("textfilter"), text ? text : "");
    plixviewerbox_refresh(x->c_viewerbox);
}

void m_fontinfochanged(t_plixwindowcontroller *x, symbol *name, double *size)
{
    // A missing size is passed on as 0, and plixwindowcontroller_setfont hands it on unchanged.
    plixwindowcontroller_setfont(x, name, size ? *size : 0);
}

void m_searchchanged(t_plixwindowcontroller *x, t_searchrow *)
{
    plixwindowcontroller_searchchanged(x);
}

void m_insertsearchrow(t_plixwindowcontroller *x, t_searchrow *after)
{
    plixwindowcontroller_insertsearchrow(x, after);
}

long m_deletesearchrow(t_plixwindowcontroller *x, t_searchrow *row)
{
    return plixwindowcontroller_deletesearchrow(x, row);
}

/* "selectedboxes": the box of the first selected row's poster. */
t_plixerr get_selectedboxes(t_plixwindowcontroller *x, void *, long *ac, atom **av)
{
    // Worked out anew at each reading, from the selection at that moment. No selected row, a
    // poster that is gone and a poster without a box all give the error, and ac and av are then
    // not written.
    postrow *r = plixviewerbox_firstselected(controller_box(x));
    object *poster = r ? r->pr_object : nullptr;
    object *box = poster && postrow_validobject(poster) ? box_of_poster(poster) : nullptr;
    if (!box)
        return PLIX_ERR_GENERIC;
    return atom_answer_obj(ac, av, box);
}

} // namespace

t_plixerr plixwindowcontroller_saveto(t_plixwindowcontroller *x, const char *filename, short path)
{
    if (!x || !filename || !filename[0])
        return PLIX_ERR_GENERIC;
    PlixWindowEventViewerModel *m = controller_model(x);
    std::vector<postrow *> rows;
    // Takes the rows as the filters leave them, so hidden rows are not saved. Without a model the
    // list stays empty.
    if (m)
        rows = m->getVisibleRows();
    char *text = plixwindow_gettext((long)rows.size(), rows.data());
    if (!text)
        return PLIX_ERR_OUT_OF_MEM;
    t_filehandle fh = nullptr;
    t_plixerr err = path_createsysfile(filename, path, k_text, &fh);
    if (err == PLIX_ERR_NONE) {
        // sysfile_write takes the number of bytes wanted and gives back the number written in the
        // same variable, hence the copy in want. If 100 were wanted and 60 written without an
        // error code, the comparison turns that into PLIX_ERR_GENERIC.
        t_ptr_size count = (t_ptr_size)std::strlen(text);
        const t_ptr_size want = count;
        err = sysfile_write(fh, &count, text);
        if (err == PLIX_ERR_NONE && count != want)
            err = PLIX_ERR_GENERIC;
        // Sets the file's end right after the text, so nothing of a longer earlier content can
        // follow it.
        if (err == PLIX_ERR_NONE)
            err = sysfile_seteof(fh, want);
        // The file replaces the old one only when closing finds every write done.
        const t_plixerr closed = sysfile_close(fh);
        // The first error wins: the result of closing counts only if writing went well. The file
        // is closed in both cases, so the handle does not leak.
        if (err == PLIX_ERR_NONE)
            err = closed;
    }
    sysmem_freeptr(text);
    return err;
}

void plixwindowcontroller_addcommands(plixclass *c)
{
    // Ties each command name to the function that runs it and the one that enables it. A name
    // missing here is not the controller's own: m_updatecommand does not answer for it and leaves
    // it to the view.
    const struct {
        const char *name;
        method command;
        method enabler;
    } commands[] = {
        {"cut", PLIX_METHOD(cmd_cut), PLIX_METHOD(en_selected)},
        {"copy", PLIX_METHOD(cmd_copy), PLIX_METHOD(en_selected)},
        {"clr", PLIX_METHOD(cmd_clr), PLIX_METHOD(en_selected)},
        {"selectall", PLIX_METHOD(cmd_selectall), PLIX_METHOD(en_always)},
        {"windsaveas", PLIX_METHOD(cmd_windsaveas), PLIX_METHOD(en_always)},
        {"windsave", PLIX_METHOD(cmd_windsave), PLIX_METHOD(en_always)},
        {"showonlyerrors", PLIX_METHOD(cmd_showonlyerrors), PLIX_METHOD(en_showonlyerrors)},
        {"reveal", PLIX_METHOD(cmd_reveal), PLIX_METHOD(en_reveal)},
        {"dialog", PLIX_METHOD(cmd_dialog), PLIX_METHOD(en_dialog)},
        {"plixclearall", PLIX_METHOD(cmd_plixclearall), PLIX_METHOD(en_always)},
        {"closesidebar", PLIX_METHOD(cmd_closesidebar), PLIX_METHOD(en_always)},
        {"sidebarpatcherplixwindow", PLIX_METHOD(cmd_sidebarpatcher), PLIX_METHOD(en_sidebarpatcher)},
        {"sidebarsearchbarenabler", PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_always)},
        {"titleenabler", PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_titleenabler)},
        {"addsearchrow", PLIX_METHOD(cmd_addsearchrow), PLIX_METHOD(en_always)},
        {"now", PLIX_METHOD(cmd_now), PLIX_METHOD(en_now)},
        {"showtimestamps", PLIX_METHOD(cmd_showtimestamps), PLIX_METHOD(en_showtimestamps)},
    };
    for (const auto &k : commands)
        class_addcommand(c, k.command, k.enabler, nullptr, k.name);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"updatecommand", PLIX_METHOD(m_updatecommand)},
        {"saveto", PLIX_METHOD(m_saveto)},
        {"toolbarcommandvisible", PLIX_METHOD(m_toolbarcommandvisible)},
        {"caninspect", PLIX_METHOD(m_caninspect)},
        {"gettypelist", PLIX_METHOD(m_gettypelist)},
        {"getdefext", PLIX_METHOD(m_getdefext)},
        {"getdeftype", PLIX_METHOD(m_getdeftype)},
        {"refreshcommands", PLIX_METHOD(m_refreshcommands)},
        {"performsearch", PLIX_METHOD(m_performsearch)},
        {"fontinfochanged", PLIX_METHOD(m_fontinfochanged)},
        {"searchchanged", PLIX_METHOD(m_searchchanged)},
        {"insertsearchrow", PLIX_METHOD(m_insertsearchrow)},
        {"deletesearchrow", PLIX_METHOD(m_deletesearchrow)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, A_CANT, 0);
}

void plixwindowcontroller_addselectedboxes(plixclass *c)
{
    // There is no setter, and the flags refuse setting, because the value follows from the
    // selection and is stored nowhere.
    class_addattr(c, attribute_new("selectedboxes", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET,
                                   PLIX_METHOD(get_selectedboxes), nullptr));
}
