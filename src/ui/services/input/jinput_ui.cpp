/*
** The input seam's answers (see jinput_ui.h). Display indices reaching here are in range: the kernel's calls
** refuse the others (asserted in debug builds). Views are reached by their messages ("canvastoscreen",
** "boxcomponent", "patchercontentcomponent"), never by their headers.
*/
#include "ui/services/input/jinput_ui.h"

#include "graphics/jgraphics_types.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/system/jinput.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/services/input/PlixInputCodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cassert>

// Answers the kernel's questions about the mouse, modifiers, cursors and displays by calling the
// GUI library. Control enters through the function pointers that jinput_fillseams stores in
// g_input_seams. Queries first check that the GUI is running and otherwise give a neutral answer
// or leave the output alone. Both cursor setters end in jmouse_dosetcursor, which finds the
// components to change by sending messages to the views. Moving the mouse and changing a cursor
// belong on the message thread.
static_assert (sizeof (t_rect) == PLIX_RECT_BYTES, "the kernel clears out rectangles of this size");

namespace
{

// Asks without creating, so a query made while no GUI exists does not bring a message manager into
// being as a side effect.
bool guiRunning()
{
    return juce::MessageManager::getInstanceWithoutCreating() != nullptr;
}

void assertMessageThread()
{
    assert (juce::MessageManager::existsAndIsCurrentThread());
}

void toRect (juce::Rectangle<int> r, t_rect* out)
{
    out->x = r.getX();
    out->y = r.getY();
    out->width = r.getWidth();
    out->height = r.getHeight();
}

// Null means either no GUI or, in release builds, an index out of range, so callers must test for
// it. The pointer refers to the desktop's own display list, not to the temporary array, and is
// meant for immediate use.
const juce::Displays::Display* displayAt (long index)
{
    if (! guiRunning())
        return nullptr;
    const auto counted = plix_counted_displays (juce::Desktop::getInstance().getDisplays());
    assert (index >= 0 && index < counted.size());
    return index >= 0 && index < counted.size() ? counted[(int) index] : nullptr;
}

// The point is rounded to whole pixels, and the library picks the display. This goes straight to
// its list, so no kernel index is involved.
const juce::Displays::Display* displayFor (double x, double y)
{
    if (! guiRunning())
        return nullptr;
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint (
        juce::Point<double> (x, y).roundToInt());
}

juce::Rectangle<int> areaOf (const juce::Displays::Display& d, long userarea)
{
    return userarea != 0 ? d.userArea : d.totalArea;
}

// Reads the state at the moment of the call rather than that of the last event handled. The 0
// means PLIX_MOD_ADDED is not set here.
long currentModifiers()
{
    if (! guiRunning())
        return 0;
    return plix_modifiers_from_juce_modifier_keys (juce::ModifierKeys::getCurrentModifiersRealtime(), 0);
}

// Both outputs are written in every case; without a GUI they are 0, 0, the default point.
void getMousePosition (int* x, int* y)
{
    juce::Point<int> p;
    if (guiRunning())
        p = juce::Desktop::getMousePosition();
    *x = p.x;
    *y = p.y;
}

void setMousePosition (int x, int y)
{
    // Must precede the thread assertion, which would fail when there is no message manager at all.
    if (! guiRunning())
        return;
    assertMessageThread();
    juce::Desktop::setMousePosition ({ x, y });
}

// The view itself converts canvas to screen coordinates. sx and sy start at zero so that they are
// defined even if the message writes nothing.
void setMousePositionCanvas (object* view, double cx, double cy)
{
    t_pt canvas { cx, cy };
    long sx = 0, sy = 0;
    object_method (view, csym_canvastoscreen, &canvas, &sx, &sy);
    jmouse_setposition_global ((int) sx, (int) sy);
}

// Adds the box's corner in this view to the offset: a box at 100, 40 with offset 5, 5 gives canvas
// point 105, 45.
void setMousePositionBox (object* view, object* box, double bx, double by)
{
    t_rect r {};
    jbox_get_rect_for_view ((t_jbox*) box, view, &r);
    setMousePositionCanvas (view, r.x + bx, r.y + by);
}

void setCursorKind (object* view, object* box, long kind)
{
    jmouse_dosetcursor (view, box, juce::MouseCursor (plix_cursortype_from_kind (kind)));
}

void setCursorSurface (object* view, object* box, struct _jsurface* surface, int hx, int hy)
{
    // A surface without a usable image leaves the current cursor in place. hx and hy are the hot
    // spot within the image.
    const juce::Image* image = jgraphics_image_from_surface ((t_jsurface*) surface);
    if (image == nullptr || ! image->isValid())
        return;
    jmouse_dosetcursor (view, box, juce::MouseCursor (*image, hx, hy));
}

long numDisplays()
{
    return guiRunning() ? plix_counted_displays (juce::Desktop::getInstance().getDisplays()).size() : 0;
}

// When no display is found, rect is not touched and keeps what the caller put there.
void displayRect (long userarea, long index, t_rect* rect)
{
    if (auto* d = displayAt (index))
        toRect (areaOf (*d, userarea), rect);
}

void displayRectForPoint (long userarea, t_rect* rect, double x, double y)
{
    if (auto* d = displayFor (x, y))
        toRect (areaOf (*d, userarea), rect);
}

// Gives the smallest rectangle around the counted displays, including any gaps between them. With
// a GUI but no counted display it writes an empty rectangle.
void displayRectAll (long userarea, t_rect* rect)
{
    if (! guiRunning())
        return;
    juce::Rectangle<int> all;
    bool first = true;
    for (auto* d : plix_counted_displays (juce::Desktop::getInstance().getDisplays()))
    {
        // The first area is taken as it is, because a union with the empty start value would pull
        // in the origin: a lone display at 100, 100 sized 800 by 600 would come out as 0, 0, 900,
        // 700.
        all = first ? areaOf (*d, userarea) : all.getUnion (areaOf (*d, userarea));
        first = false;
    }
    toRect (all, rect);
}

// Falls back to 1.0, so callers can multiply or divide by the result without a check.
double scaleFactor (long index)
{
    auto* d = displayAt (index);
    return d != nullptr ? d->scale : 1.0;
}

double scaleFactorForPoint (double x, double y)
{
    auto* d = displayFor (x, y);
    return d != nullptr ? d->scale : 1.0;
}

void giveCursor (juce::Component* c, const juce::MouseCursor& cursor)
{
    if (c != nullptr)
        c->setMouseCursor (cursor);
}

// The view writes the component's address into c. It stays null if the view supplies none, and
// giveCursor then skips it.
juce::Component* boxComponent (object* view, object* box)
{
    juce::Component* c = nullptr;
    object_method (view, csym_boxcomponent, box, &c);
    return c;
}

} // namespace

// The arguments choose the target: box and view change the box in that view, a box alone changes
// it in every view of its patcher, a view alone changes the view's content. With both null nothing
// happens.
void jmouse_dosetcursor (object* patcherview, object* box, const juce::MouseCursor& cursor)
{
    if (! guiRunning())
        return;
    assertMessageThread();
    if (box != nullptr && patcherview != nullptr)
    {
        giveCursor (boxComponent (patcherview, box), cursor);
    }
    else if (box != nullptr)
    {
        t_jpatcher* patcher = jbox_get_patcher ((t_jbox*) box);
        // Follows the chain of views through their nextview attribute; a box without a patcher
        // gives no first view, so the loop body does not run.
        for (object* v = patcher ? jpatcher_get_firstview (patcher) : nullptr; v != nullptr;
             v = object_attr_getobj (v, csym_nextview))
            giveCursor (boxComponent (v, box), cursor);
    }
    else if (patcherview != nullptr)
    {
        juce::Component* content = nullptr;
        object_method (patcherview, psym_patchercontentcomponent, &content);
        if (content != nullptr)
        {
            content->setMouseCursor (cursor);
            // Refreshes the pointer at once, so the new shape does not wait for the next mouse
            // movement.
            content->updateMouseCursor();
        }
    }
}

// The functions stored here have internal linkage, so these pointers are the kernel's way to reach
// them. Running it again stores the same values.
void jinput_fillseams()
{
    g_input_seams.getcurrentmodifiers = currentModifiers;
    g_input_seams.getmouseposition = getMousePosition;
    g_input_seams.setmouseposition = setMousePosition;
    g_input_seams.setmouseposition_view = setMousePositionCanvas;
    g_input_seams.setmouseposition_box = setMousePositionBox;
    g_input_seams.setcursor = setCursorKind;
    g_input_seams.setcursor_surface = setCursorSurface;
    g_input_seams.numdisplays = numDisplays;
    g_input_seams.displayrect = displayRect;
    g_input_seams.displayrect_forpoint = displayRectForPoint;
    g_input_seams.displayrect_all = displayRectAll;
    g_input_seams.scalefactor = scaleFactor;
    g_input_seams.scalefactor_forpoint = scaleFactorForPoint;
}
