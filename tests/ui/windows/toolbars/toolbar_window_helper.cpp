// The shared set-up of the patcher window suites (see toolbar_window_helper.h).
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace toolbar_window_helper {

namespace gh = plix_gui_harness;

namespace {

// Only posts a message, so the queue's service runs on a later turn of the message loop and not
// inside the call that asked for it.
void pumpSysqelem()
{
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
// Deliberately empty: polling is the work of ApplicationPump's timer, when its creator asks for
// that.
void pumpPoll() {}
// Filled by position, and its address is handed to plixapplication_setpump, so it has to outlive
// every ApplicationPump.
const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

// Goes two folders up from the fixtures: /src/tests/fixtures gives /src. A trailing slash would
// use up one of the steps and give /src/tests.
std::filesystem::path app_source_root()
{
    return std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
}

} // namespace

void load_app_interface()
{
    // A file that can't be opened shows up as empty text, which the first assertion below reports.
    std::ifstream in(app_source_root() / "resources" / "plixinterface.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    ASSERT_FALSE(json.empty());
    ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
}

// *icons is written last, so after a failed assertion the caller's value is unchanged.
void add_app_icons(short *icons)
{
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname((app_source_root() / "resources" / "icons").string().c_str(), &path, file), 0);
    path_addsearchpath(path, 0);
    *icons = path;
}

void drop_interface()
{
    jmenu_shutdown();
    jm_shutdown();
    // The list is read afresh on each pass; the loop ends because destroying a bar takes its model
    // off the list.
    while (!PlixMenuModel::liveModels().isEmpty())
        jm_destroybar(PlixMenuModel::liveModels().getFirst());
    g_jm_commandseams = g_jm_commandseams_defaults;
    gh::settle();
}

void open_patcher_window(const char *name, const std::string &text, _jpatcher *&patcher, _patcherview *&view,
                         PatcherFrameComponent *&frame, PlixTopLevelWindow *&window)
{
    // The no-op function is needed because the other overload calls beforeShow without testing it,
    // and an empty std::function would throw.
    open_patcher_window(name, text, patcher, view, frame, window, [](_jpatcher *) {});
}

void open_patcher_window(const char *name, const std::string &text, _jpatcher *&patcher, _patcherview *&view,
                         PatcherFrameComponent *&frame, PlixTopLevelWindow *&window,
                         const std::function<void(_jpatcher *)> &beforeShow)
{
    // The results are filled in one by one, patcher first, so after a later failure the caller
    // still holds the patcher and can free it.
    patcher = (t_jpatcher *)jpatcher_load_frombuffer(name, 0, text.c_str(), (long)text.size(), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    beforeShow(patcher);
    object_method(patcher, gensym("vis"));
    view = (t_patcherview *)jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    juce::Component *c = nullptr;
    object_method(view, gensym("getframecomponent_nosearch"), &c);
    // A null component also casts to null, so one assertion covers both a missing frame and one of
    // another class.
    frame = dynamic_cast<PatcherFrameComponent *>(c);
    ASSERT_NE(frame, nullptr);
    window = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*window));
    PlixTopLevelWindow *w = window;
    ASSERT_TRUE(gh::waitFor([w] { return w->isActiveWindow(); }));
    ASSERT_TRUE(gh::settle());
}

ApplicationPump::ApplicationPump(bool pollScheduler)
{
    plixapplication_setpump(&s_pump);
    // Later sets ask the pump only when they find the queue empty. Served from the loop, not here: the
    // queue's service asks the X server about the active window, which may be a window an earlier suite
    // closed, and only once the GUI library has its display open is such an error not the end of the process.
    pumpSched();
    if (pollScheduler)
        startTimer(2);
}

// Clears the hooks whoever set them, so keep one pump alive at a time. Messages already posted
// still run, and they hold no reference to this object.
ApplicationPump::~ApplicationPump()
{
    stopTimer();
    plixapplication_setpump(nullptr);
}

void ApplicationPump::timerCallback()
{
    double now = systimer_gettime();
    sched_takepoll(1, &now);
}

} // namespace toolbar_window_helper
