/*
** The templates menu and its commands: the template folders (the user's "Templates", then the application's
** and each package's "templates") listed into the command's menu, one watched folder each; a chosen entry, or
** a template named by a message, opens as a new untitled patcher; "Save As Template" writes the front
** window's patcher into the user's folder under a plain file name, the name given or typed into the
** save-as-template window it opens. The file table holds exactly the entries
** of the last listing; with no template folder at all the previous listing stays. Main thread only.
*/
#include "ui/interface/interface.h"

#include "data/translate/translate.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "patcher/prototypes/templates.h"
#include "ui/windows/calendar/saveastemplatewindow.h"

#include <cassert>
#include <cstring>

namespace {

t_hashtab *s_table = nullptr;
symbol *s_command = nullptr; // the name of the command last listed into (commands may go away)

// The front document window's view (its owner), or null.
object *front_owner()
{
    object *app = csym_plix->s_thing;
    auto *window = app ? static_cast<object *>(object_attr_getobj(app, csym_activewindow)) : nullptr;
    return window ? static_cast<object *>(object_attr_getobj(window, csym_assoc)) : nullptr;
}

// The front document window's top patcher, or null.
t_jpatcher *front_patcher()
{
    object *owner = front_owner();
    auto *p = owner ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(owner, csym_patcher)) : nullptr;
    if (!p && owner && object_classname(owner) == csym_jpatcher)
        p = reinterpret_cast<t_jpatcher *>(owner);
    return p ? jpatcher_get_toppatcher(p) : nullptr;
}

// The menu shows a new template at its next opening.
void templates_menu_changed()
{
    if (s_command)
        jmenu_command_invalidate(s_command, nullptr, nullptr);
}

} // namespace

extern "C" {

long templates_filter(t_fourcc, const char *name, short)
{
    if (!name)
        return 1;
    const size_t n = std::strlen(name);
    return n > 8 && std::strcmp(name + n - 8, ".plixpat") == 0 ? 0 : 1;
}

void templates_enumerate(t_jmenu *m, t_jcommand *c)
{
    assert(systhread_ismainthread());
    // The command is known even while no template folder exists: the first template saved lists it again.
    if (c)
        s_command = c->c_name;
    short folders[64];
    const long found = templates_folderlist(folders, 64);
    const long n = found < 64 ? found : 64;
    if (n == 0)
        return;
    if (s_table)
        object_free(s_table);
    s_table = hashtab_new(0);
    for (long i = 0; i < n; i++) {
        // The first folder replaces the old entries; the others add theirs after it.
        const long flags = JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX | (i ? JMENU_ENUM_APPEND : 0);
        jmenu_enumerate_path(m, c, folders[i], flags, templates_filter, 1, s_table, nullptr);
        if (c && !jcommand_iswatchingpath(c, folders[i]))
            jcommand_watchpath(c, folders[i], flags);
    }
}

t_jpatcher *templates_fromcmd(t_atom_long id)
{
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    if (jmenu_enumerate_getfile(s_table, id, nullptr, name, sizeof name, &path, nullptr) != 0) {
        object_error(nullptr, "New From Template: the menu entry %ld names no template", (long)id);
        return nullptr;
    }
    return templates_openfile(name, path);
}

void templates_fromname(symbol *name)
{
    templates_openbyname(name);
}

long templates_saveas(symbol *name, long makedefault)
{
    assert(systhread_ismainthread());
    t_jpatcher *p = front_patcher();
    if (!p) {
        object_error(nullptr, "Save As Template: no patcher window is in front");
        return -1;
    }
    if (!name || !name->s_name[0]) {
        // The name is typed into the window, which saves when asked to.
        object *owner = front_owner();
        if (!owner || !object_attr_getobj(owner, csym_patcher)) {
            object_error(nullptr, "Save As Template: the front window shows no patcher to save");
            return -1;
        }
        return saveastemplatewindow_show(owner, templates_menu_changed) ? 0 : -1;
    }
    const long err = (long)templates_savepatcher(p, name, makedefault);
    if (!err)
        templates_menu_changed();
    return err;
}

void templates_menu_shutdown(void)
{
    if (s_table)
        object_free(s_table);
    s_table = nullptr;
    s_command = nullptr;
}

} // extern "C"
