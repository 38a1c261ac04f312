// Parameter colours and MIDI feedback in a real patcher window under openbox, driven by real X input: a fader
// box whose Float parameter draws its track in the colour in force for "control_bg" and its level in that of
// "value_bar". The host's "colors_changed" gives both new colours; a click on the fader moves its parameter
// (the box says it was modified, as a box under the mouse does) and the fader shows its new level in the new
// colours on screen; the parameter is mapped to a controller, so its value goes out at once, as a controller
// message, through the loopback MIDI output that has the mapping flag.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "schedpoll.h"

#include "devices/midi/sysmidi.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/midiports.h"
#include "params/global/param_global.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/param_object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace patcherview_paramcolour_gui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// A fader: a box with a Float parameter of the default range 0..127; its level fills the box from the bottom.
struct Fader {
    t_jbox b;
    double value;
};
plixclass *s_fader = nullptr;

void *fader_new(symbol *, long argc, atom *argv)
{
    auto *x = (Fader *)object_alloc(s_fader);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->value = 0;
    if (t_param_object *r = param_object_new(&x->b.b_ob))
        object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    jbox_ready(&x->b);
    return x;
}
void fader_free(Fader *x) { jbox_free(&x->b); }
void fader_paint(Fader *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_jrgba track = {}, level = {};
    object_parameter_color_get(&x->b.b_ob, gensym("control_bg"), &track);
    object_parameter_color_get(&x->b.b_ob, gensym("value_bar"), &level);
    const double w = x->b.b_patching_rect.width, h = x->b.b_patching_rect.height;
    jgraphics_rectangle(g, 0, 0, w, h);
    jgraphics_set_source_jrgba(g, &track);
    jgraphics_fill(g);
    const double filled = h * x->value / 127.;
    jgraphics_rectangle(g, 0, h - filled, w, filled);
    jgraphics_set_source_jrgba(g, &level);
    jgraphics_fill(g);
}
t_plixerr fader_valueof_get(Fader *x, void *, long *ac, atom **av) { return atom_answer_float(ac, av, x->value); }
t_plixerr fader_valueof_set(Fader *x, void *, long ac, atom *av)
{
    if (ac > 0 && av) {
        x->value = atom_getfloat(av);
        jbox_redraw(&x->b);
    }
    return 0;
}
t_plixerr fader_getvalueof(Fader *x, long *ac, atom **av) { return fader_valueof_get(x, nullptr, ac, av); }
t_plixerr fader_setvalueof(Fader *x, long ac, atom *av) { return fader_valueof_set(x, nullptr, ac, av); }
/* The mouse sets the level at the pointer's height and says the value was modified. */
void fader_mousedown(Fader *x, object *, t_pt pt, long)
{
    const double h = x->b.b_patching_rect.height;
    const double v = std::round(127. * (1. - pt.y / h));
    x->value = v < 0 ? 0 : v > 127 ? 127 : v;
    jbox_redraw(&x->b);
    object_notify(x, gensym("modified"), nullptr);
}

void fader_class()
{
    if (s_fader)
        return;
    s_fader = class_new("colourfader", PLIX_METHOD(fader_new), PLIX_METHOD(fader_free), (long)sizeof(Fader), nullptr,
                        A_GIMME, 0);
    ASSERT_NE(s_fader, nullptr);
    jbox_initclass(s_fader, 0);
    class_obexoffset_set(s_fader, (long)offsetof(t_jbox, b_obex));
    class_addattr(s_fader, attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(fader_valueof_get),
                                         PLIX_METHOD(fader_valueof_set)));
    class_addmethod(s_fader, PLIX_METHOD(fader_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(s_fader, PLIX_METHOD(fader_setvalueof), "setvalueof", A_CANT, 0);
    class_addmethod(s_fader, PLIX_METHOD(fader_paint), "paint", A_CANT, 0);
    class_addmethod(s_fader, PLIX_METHOD(fader_mousedown), "mousedown", A_CANT, 0);
    class_register(csym_box, s_fader);
}

// What reaches the MIDI output ports: each message as "<port>: <b1> <b2> <b3>", then handed to the driver.
std::mutex s_sent_lock;
std::vector<std::string> s_sent;
long (*s_driver_send)(t_midiportinfo *, long, long, long, long) = nullptr;
long recording_send(t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    {
        std::lock_guard<std::mutex> g(s_sent_lock);
        s_sent.push_back(std::string(port->p_name->s_name) + ": " + std::to_string(b1) + " " + std::to_string(b2) +
                         " " + std::to_string(b3));
    }
    return s_driver_send(port, count, b1, b2, b3);
}
std::vector<std::string> sent()
{
    std::lock_guard<std::mutex> g(s_sent_lock);
    return s_sent;
}

class GuiParamColour : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
    }
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fader_class());
        patcherview_initclass();
        // the loopback's first output takes part in mappings, from its first channel on
        ASSERT_NE(sysmidi_getinstance(), nullptr);
        typedmess(sysmidi_getinstance(), gensym("autosetup"), 0, nullptr);
        out = sysmidi_nametoport(gensym("to loopback 1"), 0);
        ASSERT_NE(out, nullptr);
        kept_flag = out->p_mappingenable;
        kept_offset = out->p_chanoffset;
        out->p_mappingenable = 1;
        out->p_chanoffset = 0;
        s_driver_send = g_midiport_seams.sendbytes;
        g_midiport_seams.sendbytes = recording_send;
        const std::string text =
            R"({"patcher": {"rect": [120, 120, 360, 300], "boxes": [)"
            R"({"box": {"plixclass": "colourfader", "id": "obj-1", "patching_rect": [60.0, 40.0, 60.0, 127.0]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("paramcolour.plixpat", text, patcher, view, frame, window));
        fader = (t_jbox *)jpatcher_get_firstobject(patcher);
        ASSERT_NE(fader, nullptr);
        auto *r = (t_param_object *)parameter_api_getparameter((object *)patcher, (object *)fader);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(object_attr_setsym(r, gensym("parameter_longname"), gensym("level")), 0);
        auto *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 1);
        ASSERT_NE(hub, nullptr);
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
        t_parameter_mapinfo m;
        parameter_mapinfo_init(&m, (object *)patcher);
        m.srctype = gensym("midi");
        m.srcname = gensym("7.ctrl.0.chan.midi");
        m.dstname = gensym("level");
        m.min = 0;
        m.zod = 127;
        m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
        t_dictionary *d = parameter_mapinfo_todictionary(&m, 1);
        ASSERT_NE(d, nullptr);
        const t_plixerr mapped = parameter_map_docreate_direct(patcher, d);
        object_free(d);
        ASSERT_EQ(mapped, 0);
        object_attr_setlong(view, gensym("locked"), 1);   // a click in a locked patcher goes to the box
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
        if (s_driver_send)
            g_midiport_seams.sendbytes = s_driver_send;
        if (out) {
            out->p_mappingenable = kept_flag;
            out->p_chanoffset = kept_offset;
        }
        // the colours in force go back to the palette's
        param_global_initializecolors();
    }
    /* The screen position of a point of the fader, from its top left. */
    juce::Point<int> onScreen(double dx, double dy)
    {
        PatcherComponent *canvas = patcherview_getcanvas(view);
        t_rect r{};
        jbox_get_patching_rect(fader, &r);
        return canvas->localPointToGlobal(juce::Point<int>((int)(r.x + dx), (int)(r.y + dy)));
    }
    /* Whether the screen shows that colour (within a few steps) at that point of the fader. */
    bool shows(double dx, double dy, int red, int green, int blue)
    {
        sysqelem_dequeue();   // the box's redraw waits in the interface queue the application's pump runs
        const auto at = onScreen(dx, dy);
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x - 2, at.y - 2, 5, 5));
        if (!shot.isValid())
            return false;
        const juce::Colour c = shot.getPixelAt(2, 2);
        return std::abs(c.getRed() - red) < 6 && std::abs(c.getGreen() - green) < 6 && std::abs(c.getBlue() - blue) < 6;
    }
    std::string colourAt(double dx, double dy)
    {
        const auto at = onScreen(dx, dy);
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x - 2, at.y - 2, 5, 5));
        return shot.isValid() ? shot.getPixelAt(2, 2).toDisplayString(false).toStdString() : "no picture";
    }
    /* Runs the scheduler past its pending clocks (the feedback's is due at once). */
    static void pollScheduler()
    {
        double now = 0;
        scheduler_gettime(scheduler_getglobal(), &now);
        plixtest_poll_at(now + 1);
    }
    double level() const { return ((Fader *)fader->b_firstin)->value; }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *fader = nullptr;
    t_midiportinfo *out = nullptr;
    char kept_flag = 0;
    short kept_offset = 0;
    static gh::Session *session_;
};

gh::Session *GuiParamColour::session_ = nullptr;

TEST_F(GuiParamColour, NewColoursShowWhenTheMappedFaderMovesAndItsValueLeavesThroughTheLoopback)
{
    // the palette's colours to begin with: the whole track in control_bg
    ASSERT_TRUE(gh::waitFor([&] { return shows(30, 20, 165, 165, 165) && shows(30, 110, 165, 165, 165); }))
        << colourAt(30, 20) << " " << colourAt(30, 110);

    // the host gives the track and the level new colours
    t_dictionary *d = dictionary_new();
    atom track[4], bar[4];
    const double t[4] = {0.8, 0.2, 0.2, 1}, b[4] = {0.2, 0.2, 0.8, 1};
    for (int i = 0; i < 4; ++i) {
        atom_setfloat(track + i, t[i]);
        atom_setfloat(bar + i, b[i]);
    }
    dictionary_appendatoms(d, gensym("control_bg"), 4, track);
    dictionary_appendatoms(d, gensym("value_bar"), 4, bar);
    object *global = gensym("param_global_instance")->s_thing;
    ASSERT_NE(global, nullptr);
    object_method(global, gensym("colors_changed"), d);
    object_free(d);

    // a click in the fader's lower half moves it to about a third and it repaints in the new colours
    {
        std::lock_guard<std::mutex> g(s_sent_lock);
        s_sent.clear();
    }
    gh::click(onScreen(30, 85));
    ASSERT_TRUE(gh::waitFor([&] { return level() > 30 && level() < 55; })) << level();
    ASSERT_TRUE(gh::waitFor([&] { return shows(30, 20, 204, 51, 51); })) << "track: " << colourAt(30, 20);
    ASSERT_TRUE(gh::waitFor([&] { return shows(30, 115, 51, 51, 204); })) << "level: " << colourAt(30, 115);
    gh::saveSnapshot(*frame, "paramcolour_fader");

    // the mapped parameter's value went out as controller 7 on the first channel of the flagged loopback port
    const std::string want = "to loopback 1: 176 7 " + std::to_string((long)std::lround(level()));
    ASSERT_TRUE(gh::waitFor([&] {
        pollScheduler();
        for (const std::string &s : sent())
            if (s == want)
                return true;
        return false;
    })) << want;
    for (const std::string &s : sent())
        EXPECT_EQ(s.rfind("to loopback 1:", 0), 0u) << "only the flagged port hears it: " << s;
}

} // namespace
} // namespace patcherview_paramcolour_gui_tests
