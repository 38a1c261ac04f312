/*
** The window layer's answers to the patcher's questions about windows: untitled names and prefix, the
** windows and the views they show, and the view of the active top window. Filled at the window layer's
** start-up; without the interface's message loop there are no windows and the answers say so.
*/
#include "ui/windows/window/jwind_seams.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "files/load/seams.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_services.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/quit/quit.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"


namespace {

object *viewat(long index)
{
    t_jwind *w = jwind_getat(index);
    return w ? w->w_owner : nullptr;
}

object *topwindow_activeview()
{
    t_jwind *w = jwind_gettopwindow();
    return w && w->w_active ? w->w_owner : nullptr;
}

long refresh_one(object *owner, void *, t_jwind *w)
{
    (void)owner;
    object_method(w, csym_refresh);
    return 0;
}

// "refresh": every document window, the last of the list first.
void windows_refreshall() { jwind_iterate(refresh_one, nullptr); }

void cursor_show(long on) { on ? cocoa_utils_showcursor() : cocoa_utils_hidecursor(); }

} // namespace

void jwind_fillseams(void)
{
    g_jpatcher_seams.window_nextuntitled = jwind_nextuntitled;
    g_jpatcher_seams.window_count = jwind_getcount;
    g_jpatcher_seams.window_untitledinuse = jwind_setuntitlednum_inuse;
    g_jpatcher_seams.window_viewat = viewat;
    g_jpatcher_seams.topwindow_activeview = topwindow_activeview;
    g_jpatcher_notify_seams.untitledprefix = jwind_getuntitledprefix;
    // A change of the scroll-bar preference reaches every window.
    g_preferences_seams.jwind_refreshscrollbarmode = jwind_refreshscrollbarmode;
    // The application object's "clean".
    g_appobject_seams.windows_allclean = wind_allclean;
    // The application object's display messages.
    g_appobject_seams.windows_refreshall = windows_refreshall;
    g_appobject_seams.cursor_show = cursor_show;
    g_appobject_seams.menubars_show = cocoa_utils_showmenubar;
}
