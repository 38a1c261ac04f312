// Drawing by messages into a real window under openbox: a component paints through a bound "mgraphics"
// object, storing each paint's context for the messages and clearing it after the paint, as an owner box
// does. Real clicks add squares at the pointer; the screen shows them, the shapes drawn in relative
// coordinates and the group patterns, and messages sent between paints draw nothing.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "graphics/context/jgraphics_context.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/graphics/mgraphics.h"
#include "postcapture.h"

#include <sstream>
#include <string>
#include <vector>

namespace mgraphics_window_tests {
namespace {

namespace gh = plix_gui_harness;

// Sends "selector args..." (numbers as floats, other words as symbols).
void mgw_send(object *x, const std::string &message)
{
    std::istringstream in(message);
    std::string w;
    std::vector<atom> av;
    while (in >> w) {
        atom a;
        char *end = nullptr;
        const double d = std::strtod(w.c_str(), &end);
        if (end && *end == 0)
            atom_setfloat(&a, d);
        else
            atom_setsym(&a, gensym(w.c_str()));
        av.push_back(a);
    }
    atom rv;
    object_method_typed(x, atom_getsym(&av[0]), (long)av.size() - 1, av.data() + 1, &rv);
}

// The owner: it binds its mgraphics object to each paint's context and clears it afterwards.
class MgraphicsOwner : public juce::Component
{
public:
    MgraphicsOwner()
    {
        atom a;
        atom_setobj(&a, &ownerStandIn);
        mg = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics"), 1, &a));
        setSize(200, 100);
    }
    ~MgraphicsOwner() override { object_free(mg); }

    void paint(juce::Graphics &g) override
    {
        t_jgraphics *ctx = jgraphics_create_internal(&g, juce::AffineTransform(), getWidth(), getHeight());
        object_attr_setobj(mg, gensym("jgraphics"), reinterpret_cast<object *>(ctx));
        t_atom_long size[2] = {getWidth(), getHeight()};
        object_attr_setlong_array(mg, gensym("size"), 2, size);
        object_attr_setlong(mg, gensym("relative_coords"), 0);
        mgw_send(mg, "set_source_rgb 1 1 1");
        mgw_send(mg, "paint");
        // The centre disc and the right-hand bar in relative coordinates: -2..2 across, 1..-1 down.
        object_attr_setlong(mg, gensym("relative_coords"), 1);
        mgw_send(mg, "set_source_rgb 0 0 1");
        mgw_send(mg, "ellipse -0.2 0.2 0.4 0.4");
        mgw_send(mg, "fill");
        mgw_send(mg, "push_group");
        mgw_send(mg, "set_source_rgb 0 0.5 0");
        mgw_send(mg, "rectangle 1.6 1 0.4 2");
        mgw_send(mg, "fill");
        mgw_send(mg, "pop_group_to_source");
        mgw_send(mg, "paint");
        object_attr_setlong(mg, gensym("relative_coords"), 0);
        mgw_send(mg, "set_source_rgb 1 0 0");
        for (auto p : clicks)
            mgw_send(mg, "rectangle " + std::to_string(p.x - 5) + " " + std::to_string(p.y - 5) + " 10 10");
        mgw_send(mg, "fill");
        object_attr_setobj(mg, gensym("jgraphics"), nullptr);
        jgraphics_destroy(ctx);
        paints++;
    }

    void mouseDown(const juce::MouseEvent &e) override
    {
        clicks.push_back(e.getPosition());
        repaint();
    }

    object *mg = nullptr;
    std::vector<juce::Point<int>> clicks;
    int paints = 0;

private:
    object ownerStandIn{};
};

class GuiMgraphicsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    static gh::Session *session_;
};
gh::Session *GuiMgraphicsWindow::session_ = nullptr;

bool mgw_near(juce::Colour c, juce::Colour want, int tol = 24)
{
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(c.getRed(), want.getRed()) <= tol && d(c.getGreen(), want.getGreen()) <= tol &&
           d(c.getBlue(), want.getBlue()) <= tol;
}

TEST_F(GuiMgraphicsWindow, ClicksDrawSquaresThroughMessagesAndTheScreenShowsThem)
{
    MgraphicsOwner owner;
    ASSERT_NE(owner.mg, nullptr);
    owner.setOpaque(true);
    owner.setTopLeftPosition(100, 100);
    owner.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    ASSERT_TRUE(gh::showAndWait(owner, false));
    ASSERT_TRUE(gh::waitFor([&] { return owner.paints > 0; }));
    const juce::Rectangle<int> area = owner.getScreenBounds();
    ASSERT_TRUE(gh::waitFor([&] { return mgw_near(gh::grabScreen(area).getPixelAt(100, 50), juce::Colours::blue); }));

    gh::click(area.getTopLeft() + juce::Point<int>(30, 30));
    gh::click(area.getTopLeft() + juce::Point<int>(60, 70));
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(owner.clicks.size(), 2u);
    ASSERT_TRUE(gh::waitFor([&] { return mgw_near(gh::grabScreen(area).getPixelAt(60, 70), juce::Colours::red); }));
    const juce::Image shot = gh::grabScreen(area);
    gh::saveImage(shot, "mgraphics_window");
    struct Probe {
        int x, y;
        juce::Colour want;
        const char *what;
    } probes[] = {
        {30, 30, juce::Colours::red, "first click"},
        {60, 70, juce::Colours::red, "second click"},
        {100, 50, juce::Colours::blue, "disc at the relative origin"},
        {195, 50, juce::Colour(0xff008000), "bar drawn in a group"},
        {150, 20, juce::Colours::white, "background"},
        {45, 30, juce::Colours::white, "beside the first square"},
    };
    for (const Probe &p : probes)
        EXPECT_TRUE(mgw_near(shot.getPixelAt(p.x, p.y), p.want))
            << p.what << ": " << shot.getPixelAt(p.x, p.y).toDisplayString(true);

    // Between paints the context is cleared: a message draws nothing and says why.
    PostCapture cap;
    mgw_send(owner.mg, "fill");
    EXPECT_NE(cap.text().find("mgraphics: no jgraphics context"), std::string::npos);
    owner.removeFromDesktop();
}

} // namespace
} // namespace mgraphics_window_tests
