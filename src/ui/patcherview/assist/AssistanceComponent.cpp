/*
** The assistance bubble of the hovered inlet or outlet (see AssistanceComponent.h).
*/
#include "ui/patcherview/assist/AssistanceComponent.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "kernel/objects/dispatch.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/overlays/OverlayColours.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"
#include "ui/services/menus/jm.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

// Gathers what the canvas says is hovered into one look (screen rectangle, centre of the inlet or
// outlet, colours, side) and one text, then hands both to the bubble or to the clue window. show()
// does the whole job in a single pass and reads the hover state afresh, so a target that went away
// during the delay ends it early with false. The bubble is made by the first show that needs one
// and reused by later ones of the same component. The destructor undoes whichever of the two
// outputs the preference selects.
AssistanceComponent::AssistanceComponent(PatcherComponent &c) : canvas(c)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

AssistanceComponent::~AssistanceComponent()
{
    assert(systhread_ismainthread());
    if (juce::Component *b = bubble.getComponent()) {
        // The member is cleared before the window is handed over, so getBubble() no longer returns
        // a component that is already fading out.
        bubble = nullptr;
        g_patcherview_assistanceseams.fadeoutanddelete(b);
    }
    if (!g_plix_assist)
        g_jm_commandseams.jclue_clear();
}

int AssistanceComponent::biasFor(double boxLeft, double cordLeft, double cordRight) noexcept
{
    // The first test wins when a cord reaches to both sides. With boxLeft 100, a cord from 50 to
    // 200 gives 1 because 80 > 50; one from 85 to 130 fails that test and gives -1 because 130 >
    // 100; one from 85 to 95 gives 0.
    if (boxLeft - 20 > cordLeft)
        return 1;
    if (cordRight > boxLeft)
        return -1;
    return 0;
}

bool AssistanceComponent::show()
{
    assert(systhread_ismainthread());
    // 1. What is hovered now, not what was when the delay began.
    const PatcherComponentListenerList &hover = canvas.getListeners();
    const int kind = hover.getHoverKind();
    if (kind != PatcherComponentListener::hoverInlet && kind != PatcherComponentListener::hoverOutlet)
        return false;
    // A null hover target casts to null as well, so a target that is gone and one that is no box
    // both end in the same return.
    auto *bc = dynamic_cast<BoxComponent *>(hover.getHoverTarget());
    t_jbox *b = bc ? bc->getBox() : nullptr;
    if (!b)
        return false;
    const bool outlet = kind == PatcherComponentListener::hoverOutlet;
    const long index = hover.getHoverIndex();

    // 2, 3. The box and its inlet or outlet on the screen.
    t_rect r{};
    jbox_get_patching_rect(b, &r);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas.canvasToScreen(r.x, r.y, x0, y0);
    canvas.canvasToScreen(r.x + r.width, r.y + r.height, x1, y1);
    // Both corners are converted and then subtracted, so the size is in screen pixels with the
    // zoom already in it; a negative difference becomes 0.
    look.box = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    t_rect port{};
    if (jbox_ioplacement(b, canvas.getHost().getViewForEditing(), index, &port, nullptr, outlet ? 1 : 0) != 0)
        return false;   // no such inlet or outlet (any more)
    // The placement is relative to the box, so the box's origin is added before the point can be
    // converted to the screen.
    port.x += r.x;
    port.y += r.y;

    // 4. A cord being drawn keeps the bubble off its side.
    look.bias = 0;
    PatcherConnector &connector = canvas.getConnector();
    if (connector.hasPendingLines())
        if (auto *cord = dynamic_cast<ZoomableComponent *>(canvas.cordComponentFromCord(connector.getPendingLine(0)))) {
            double cx = 0, cy = 0, cw = 0, ch = 0;
            cord->getBoundsCanvasRelative(cx, cy, cw, ch);
            look.bias = biasFor(r.x, cx, cx + cw);
        }

    // 5. The box's own words, in a buffer of ours (always terminated).
    std::vector<char> buf((size_t)textSize, '\0');
    char cold = 0;
    // The direction is coded differently from the placement call above: here an inlet is 1 and an
    // outlet 2, there an inlet is 0 and an outlet 1.
    assist_getstring(b, outlet ? 2 : 1, index, buf.data(), &cold);
    buf[(size_t)textSize - 1] = '\0';
    text = buf.data();

    // 6, 7. Colours, and the centre of the inlet or outlet.
    const bool coldInlet = !outlet && cold != 0;
    look.port = overlay_interface_colour(outlet ? "patcher_outlet" : coldInlet ? "patcher_cool_inlet" : "patcher_hot_inlet",
                                         coldInlet ? juce::Colours::blue : juce::Colours::red);
    look.background = overlay_interface_colour("assistance_background", juce::Colour(0xfff0f0e0));
    look.text = overlay_interface_colour("assistance_text", juce::Colours::black);
    int px = 0, py = 0;
    canvas.canvasToScreen(port.x + port.width / 2, port.y + port.height / 2, px, py);
    look.point = {px, py};
    // The radius follows the zoom: 3 at factor 1, 6 at factor 2.
    look.radius = 3 * canvas.getZoomFactor();
    look.outlet = outlet;
    look.blue = coldInlet;

    // 10. Without bubbles the clue window tells it.
    if (!g_plix_assist) {
        symbol *cls = jbox_get_plixclass(b);
        g_appobject_seams.jclue_writetext(0, cls && cls->s_name ? cls->s_name : "", text.c_str());
        shown = true;
        return true;
    }
    // 8, 9, 11.
    if (bubble == nullptr)
        bubble = g_patcherview_assistanceseams.make();
    if (bubble != nullptr)
        g_patcherview_assistanceseams.show(bubble.getComponent(), &look, text.c_str());
    shown = true;
    return true;
}
