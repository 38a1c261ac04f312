/*
** The window layer's start-up (see windows_startup.h). It runs once the kernel is up, since making a class
** needs it, and after the patcher module's, whose text field stand-in the patcher view's start-up replaces;
** the shell puts it and the panels' deletion into the application's start-up and shutdown lists.
*/
#include "devices/midi/sysmidi.h"
#include "ui/windows/conflicts/resolveconflicts.h"
#include "patcher/document/seams.h"
#include "ui/windows_startup.h"

#include <juce_events/juce_events.h>

#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "ui/codeeditor/jed/jed.h"
#include "ui/dataview/tree/dictionaryview.h"
#include "ui/dataview/tree/jdatatree.h"
#include "ui/dataview/view/dataview_view_startup.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/patcherview/mouse/BoxContextMenu.h"
#include "ui/patcherview/groups/BoxGroupComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/notices/patcherview_startup.h"
#include "ui/patcherview/patcherview_initjuce.h"
#include "ui/windows/about/sysabout.h"
#include "ui/windows/buttons/buttonboxes.h"
#include "ui/windows/results/chooser.h"
#include "ui/windows/results/photogridbox.h"
#include "ui/windows/results/objectsbycategory.h"
#include "ui/windows/results/querylist.h"
#include "ui/windows/results/resultsbox.h"
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/colours/colorpanel.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/colours/colorwell.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/refbar/refbar.h"
#include "ui/windows/refbar/refbarwindow.h"
#include "ui/windows/lessons/lessonbrowser.h"
#include "ui/windows/snapshots/snapshotwindow.h"
#include "ui/windows/tour/tourguide.h"
#include "ui/windows/helpover/helpover.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/inspector_seams.h"
#include "ui/windows/midisetup/midisetup.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/dialogs/jdialog.h"
#include "ui/windows/magnifier/magnifier.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/bubbles/AssistanceBubble.h"
#include "ui/windows/bubbles/ProbeBubbles.h"
#include "ui/windows/bubbles/LayoutBubble.h"
#include "ui/windows/bubbles/PopupComponent.h"
#include "ui/windows/bubbles/WatchpointDisplayComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_image.h"
#include "ui/services/clipboard/clipboard.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/ViewFrameHost.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/windows/patcherholder/jpatcherholder.h"
#include "ui/windows/popupholder/jpopupholder.h"
#include "ui/windows/tabs/tabmenu.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/controls/viewzoommenu.h"
#include "ui/windows/toolbars/audio/toolbaraudiopower.h"
#include "ui/windows/toolbars/audio/toolbarmeterslider.h"
#include "ui/windows/toolbars/calendar/toolbarcalendar.h"
#include "ui/windows/calendar/calendarwindow.h"
#include "ui/windows/calendar/saveastemplatewindow.h"
#include "ui/windows/draglist/draglist.h"
#include "ui/windows/toolbars/rectbar/rectbar.h"
#include "ui/windows/toolbars/search/toolbarsearchbar.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "ui/windows/filebrowser/browserlabel.h"
#include "ui/windows/filebrowser/patcherbrowser.h"
#include "ui/windows/filebrowser/searchfield.h"
#include "ui/windows/toolbars/snapshots/toolbarautosavesnapshot.h"
#include "ui/windows/toolbars/snapshots/toolbarsnapshotmenu.h"
#include "ui/windows/toolbars/title/toolbartitle.h"
#include "ui/windows/toolbars/transport/toolbartransport.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/palette/palettepopup.h"
#include "ui/windows/window/jwind_seams.h"
#include "ui/windows/windowlist/windowitem.h"

#include <cassert>

// Brings the window layer up in one straight run: some calls make the classes of windows, toolbars
// and views, others fill seams, the global structs of function pointers through which code
// elsewhere reaches functions of this layer. No result is read, so the order of the lines is the
// only control there is. A pointer in a seam is set only once its line has run, so start-up code
// that calls through one has to come after it. Just two steps are conditional, the classes of the
// patcher view and of jed, which are left out when no JUCE message manager exists.
extern "C" void ui_windows_startup(void)
{
    // With NDEBUG defined this check compiles to nothing, so keeping to the main thread is then
    // the caller's duty. Nothing below takes a lock, and the seams are written by plain
    // assignment.
    assert(systhread_ismainthread());
    clipboard_initclass();
    jm_initclass();
    jmenu_init();
    jmenu_fillseams();
    // The patcher view's steps from here on run in a headless process too; only
    // patcherview_initclass near the end depends on the message loop. A filled seam is therefore
    // no sign that the patcher view class exists.
    ui_patcherview_startup();
    patcherview_initjuce_fillseams();
    sysabout_fillseams();
    popup_fillseams();
    layoutbubble_fillseams();
    assistancebubble_fillseams();
    watchpointdisplay_fillseams();
    probebubbles_fillseams();
    BoxGroupComponent::fillSeams();
    CanvasOverlays::fillSeams();
    patcherdrop_fillseams();
    boxcontextmenu_fillseams();
    // The class is made first and its seams are filled second, as with drawercontroller and
    // plixwindowcontroller further down. Jed at the end goes the other way round, with its seams
    // filled whether or not its class follows.
    jwind_initclass();
    jwind_fillseams();
    patcherview_image_fillseams();
    jdialog_fillseams();
    jpatcherholder_initclass();
    jpopupholder_initclass();
    magnifier_fillseams();
    windowitem_initclass();
    caption_initclass();
    drawercontroller_initclass();
    drawercontroller_fillseams();
    // g_patcherview_sidebarseams is filled in two places: the tab menu's pair here, and
    // patcherbrowser_visiblefortarget only after the patcher browser's class is made. Between the
    // two the struct is incomplete, so a step added in that stretch must not count on the third
    // pointer.
    g_patcherview_sidebarseams.tabmenu_popup = tabmenu_popup;
    g_patcherview_sidebarseams.tabmenu_result = tabmenu_result;
    viewzoommenu_initclass();
    toolbartitle_initclass();
    toolbartransport_initclass();
    toolbarmeterslider_initclass();
    toolbaraudiopower_initclass();
    toolbarcalendar_initclass();
    calendarwindow_initclass();
    saveastemplatewindow_initclass();
    draglist_initclass();
    toolbarsearchbar_initclass();
    toolbarsnapshotmenu_initclass();
    playcircle_initclass();
    closebutton_initclass();
    results_initclass();
    photogrid2_initclass();
    obc_initclass();
    querylist_initclass();
    chooser_initclass();
    svgcolor_initclass();
    colorpanel_initclass();
    colorpopup_initclass();
    colorwell_initclass();
    markup_initclass();
    refbar_initclass();
    refbarwindow_initclass();
    lessonbrowser_initclass();
    snapshotwindow_initclass();
    unibrowser_initclass();
    unibrowser_communicator_initclass();
    patcherbrowser_initclass();
    g_patcherview_sidebarseams.patcherbrowser_visiblefortarget = patcherbrowser_visiblefortarget;
    // The names differ across this seam: what the application object calls filebrowser_open is
    // patcherbrowser_openforwindow here. A search for the first name alone does not lead to the
    // function that does the work.
    g_appobject_seams.filebrowser_open = patcherbrowser_openforwindow;
    browsersearchfield_initclass();
    browserlabel_initclass();
    helpover_initclass();
    palettepopup_initclass();
    // The font panel has no class step in this function. It only lends two functions, each to a
    // different module's seam: one to the application settings, one to the data view.
    g_appsettings_seams.fontpanel_addfavorite = fontpanel_addfavorite;
    g_jdataview_seams.fontpanel_getinstance = fontpanel_getinstance;
    toolbarautosavesnapshot_initclass();
    rectbar_initclass();
    tourguide_initclass();
    jdatatree_initclass();
    dataviewcomponent_fillseams();
    jdatatest_initclass();
    // The seam passes a t_jpatcher * while resolveconflicts_show is handed an object *, so a small
    // lambda stands between them. It captures nothing, which is what lets it convert to a plain
    // function pointer; the cast changes the pointer's type and checks nothing.
    g_jpatcher_seams.resolveconflicts_show = [](t_jpatcher *p) { resolveconflicts_show((object *)p); };
    g_sysmidi_seams.midisetup_show = midisetup_show;
    g_sysmidi_seams.midisetup_invalidate = midisetup_invalidate;
    dictionaryview_initclass();
    datacells_fillseams();
    inspector_fillseams();
    plixwindowcontroller_initclass();
    plixwindowcontroller_fillseams();
    // Called on the class itself, with no host object needed, and outside the message loop test
    // below, so the frame maker is registered in a headless process as well.
    ViewFrameHost::registerFrameMaker();
    // Patcher views are interface components: they exist only where the interface's message loop runs, so a
    // process without it (headless, or a tool) keeps its patchers without views, as before views existed.
    if (juce::MessageManager::getInstanceWithoutCreating())
        patcherview_initclass();
    // Text windows and code boxes hold interface components too.
    jed_fillseams();
    // getInstanceWithoutCreating returns null when there is no message manager, whereas
    // getInstance would create one and so make the test true everywhere. The class is skipped in
    // that case, but the seams were filled just above regardless.
    if (juce::MessageManager::getInstanceWithoutCreating())
        jed_initclass();
}
