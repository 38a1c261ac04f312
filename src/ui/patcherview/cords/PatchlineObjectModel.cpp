/*
** Reads a jpatchline through its attributes and messages. Point arrays are read into a fixed buffer of the
** attribute's declared capacity, so a cord can never make the reader overrun it.
*/
#include "ui/patcherview/cords/PatchlineObjectModel.h"

#include "graphics/context/jgraphics_internal.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "patcher/patcher_document.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <cassert>
#include <cmath>

namespace {

/* The declared capacity of the cord's point arrays. */
constexpr long MAX_COORDS = 1024;

} // namespace

// Answers the cord component's questions by attribute reads, messages and direct calls on the cord
// object, and converts the replies to GUI library types. No answer is cached, so a result reflects
// the cord at the moment of the call. Missing or failed replies mostly become neutral values such
// as an empty path, -1 or black, while hitTest and getChannels report them through their return
// value. The cord and the view are borrowed pointers that are not freed here, so a deferred caller
// asks isLive() before it reads anything else.
PatchlineObjectModel::PatchlineObjectModel(object *c, object *v) : cord(c), view(v)
{
    assert(cord != nullptr);
}

void *PatchlineObjectModel::getBox1() const
{
    return object_attr_getobj(cord, csym_box1);
}

void *PatchlineObjectModel::getBox2() const
{
    return object_attr_getobj(cord, csym_box2);
}

int PatchlineObjectModel::getOutletNum() const
{
    return (int)object_attr_getlong(cord, csym_outletnum);
}

int PatchlineObjectModel::getInletNum() const
{
    return (int)object_attr_getlong(cord, csym_inletnum);
}

bool PatchlineObjectModel::isHidden()
{
    return object_attr_getchar(cord, csym_hidden) != 0;
}

void PatchlineObjectModel::setHidden(bool hidden)
{
    object_attr_setchar(cord, csym_hidden, hidden ? 1 : 0);
}

juce::Rectangle<double> PatchlineObjectModel::getBounds()
{
    t_rect r{0, 0, 0, 0};
    jpatchline_getbounds(reinterpret_cast<t_jpatchline *>(cord), &r);
    // One NaN or infinite value would spread into any layout computed from the rectangle, so the
    // whole answer becomes an empty one.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return {};
    return {r.x, r.y, r.width, r.height};
}

std::vector<juce::Point<double>> PatchlineObjectModel::points(const char *attribute)
{
    std::vector<double> coords((size_t)MAX_COORDS);
    const long n = object_attr_getdouble_array(cord, gensym(attribute), MAX_COORDS, coords.data());
    std::vector<juce::Point<double>> out;
    // Coordinates come as x, y pairs, so 1024 values hold at most 512 points. A count of 5 gives
    // two points and drops the odd value; zero or a negative count gives none. The minimum keeps
    // the loop inside the buffer even if a larger count is reported.
    for (long i = 0; i + 1 < juce::jmin(n, MAX_COORDS); i += 2)
        out.emplace_back(coords[(size_t)i], coords[(size_t)i + 1]);
    return out;
}

std::vector<juce::Point<double>> PatchlineObjectModel::getAllPoints()
{
    return points("allpoints");
}

std::vector<juce::Point<double>> PatchlineObjectModel::getMidpoints()
{
    return points("midpoints");
}

juce::Path PatchlineObjectModel::getStrokedPath()
{
    // The outline the cord keeps of its drawn path: the hover shadow follows a curved cord's curve.
    t_jpath *outline = jpatchline_getstrokedpath(reinterpret_cast<t_jpatchline *>(cord));
    // Returned by value: the caller's copy stays valid when the cord later replaces or frees its
    // own outline.
    return outline ? *jpath_juce(outline) : juce::Path();
}

juce::Path PatchlineObjectModel::getPath()
{
    auto *l = reinterpret_cast<t_jpatchline *>(cord);
    // Looks only at the path the cord already holds and does not ask for one, unlike buildPath(),
    // so an empty result here does not mean that the cord has no shape.
    if (!l || !l->l_path)
        return {};
    return *jpath_juce(static_cast<t_jpath *>(l->l_path));
}

juce::Path PatchlineObjectModel::buildPath()
{
    t_jpath *path = jpatchline_getpath(reinterpret_cast<t_jpatchline *>(cord));
    return path ? *jpath_juce(path) : juce::Path();
}

bool PatchlineObjectModel::hitTest(float x, float y, float width, float height, long &segment)
{
    atom av[4], rv;
    atom_setfloat(av + 0, x);
    atom_setfloat(av + 1, y);
    atom_setfloat(av + 2, width);
    atom_setfloat(av + 3, height);
    // Preset to -1 so that a handler that succeeds without writing a result reads as "no segment
    // hit".
    atom_setlong(&rv, -1);
    // On failure segment keeps the caller's value, so the return value must be tested before
    // segment is used.
    if (object_method_typed(cord, csym_hittest, 4, av, &rv) != PLIX_ERR_NONE)
        return false;
    segment = (long)atom_getlong(&rv);
    return true;
}

void PatchlineObjectModel::paint(_jgraphics *g, bool selected, bool mouseOver)
{
    // The paint message carries the view but not g, so the cord can reach the drawing context only
    // through the view. The earlier context is kept and put back so that a paint nested inside
    // another leaves the outer one its own context. Without a view nothing is set, and the cord
    // receives a null view.
    t_jgraphics *before = view ? patcherview_get_jgraphics(view) : nullptr;
    if (view)
        patcherview_set_jgraphics(view, g);
    object_method(cord, csym_paint, view, (void *)(intptr_t)(selected ? 1 : 0), (void *)(intptr_t)(mouseOver ? 1 : 0));
    if (view)
        patcherview_set_jgraphics(view, before);
}

bool PatchlineObjectModel::isLive()
{
    // The cord's address is looked up and a serial of 0 means that it is gone.
    return jpatcher_live_serial(cord) != 0;
}

object *PatchlineObjectModel::watchpoint() const
{
    return object_attr_getobj(cord, csym_wiretap);
}

bool PatchlineObjectModel::hasWatchpoint()
{
    return watchpoint() != nullptr;
}

long PatchlineObjectModel::getWatchpointId()
{
    object *w = watchpoint();
    return w ? g_jpatchline_seams.wiretap_getid(w) : -1;
}

long PatchlineObjectModel::getWatchpointFlags()
{
    // The flags are kept on the cord, not on the watchpoint object, so they are reported only
    // while a watchpoint is attached; otherwise the answer is 0 whatever the field holds.
    return watchpoint() ? (long)reinterpret_cast<t_jpatchline *>(cord)->l_wiretapflags : 0;
}

juce::String PatchlineObjectModel::getWatchpointLastMessage()
{
    object *w = watchpoint();
    if (!w)
        return {};
    long ac = 0;
    atom *av = nullptr;
    juce::String out;
    // Both pointers start as null and are freed outside the success tests, so a buffer is released
    // even when the reply is empty or the conversion to text fails. The string takes its own copy
    // of the text before that memory goes.
    if (object_attr_getvalueof(w, csym_lastmessage, &ac, &av) == PLIX_ERR_NONE && ac > 0 && av) {
        long size = 0;
        char *text = nullptr;
        if (atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && text)
            out = juce::String::fromUTF8(text);
        if (text)
            sysmem_freeptr(text);
    }
    if (av)
        sysmem_freeptr(av);
    return out;
}

bool PatchlineObjectModel::isDisabled()
{
    return object_attr_getchar(cord, csym_disabled) != 0;
}

bool PatchlineObjectModel::isMultichannelSignal()
{
    return jpatchline_ismultichannelsignal(reinterpret_cast<t_jpatchline *>(cord)) != 0;
}

bool PatchlineObjectModel::getChannels(long &channels)
{
    long ac = 0;
    atom *av = nullptr;
    bool found = false;
    if (object_attr_getvalueof(cord, gensym("channels"), &ac, &av) == PLIX_ERR_NONE && ac > 0 && av) {
        // Only the first value counts: a reply of 4, 2 gives 4. When there is no value, channels
        // is left as the caller had it.
        channels = (long)atom_getlong(av);
        found = true;
    }
    if (av)
        sysmem_freeptr(av);
    return found;
}

juce::Colour PatchlineObjectModel::getPaintColour()
{
    // Alpha starts at 1, so a reply of just three components gives an opaque colour; fewer than
    // three gives black.
    double c[4] = {0, 0, 0, 1};
    if (object_attr_getdouble_array(cord, gensym("paintcolor"), 4, c) < 3)
        return juce::Colours::black;
    return juce_color_from_doubles(c[0], c[1], c[2], c[3]);
}

bool PatchlineObjectModel::isPulsating()
{
    return reinterpret_cast<t_jpatchline *>(cord)->l_pulsate != 0;
}

std::unique_ptr<PatcherCanvasCord> PatchlineObjectModel::makeComponent(PatcherComponent &canvas, t_jpatchline *cord,
                                                                       object *view)
{
    assert(systhread_ismainthread());
    if (!cord)
        return nullptr;
    // The component takes ownership of the model, while the model only borrows the cord and the
    // view. A null cord gives a null component, because the model's constructor asserts that it
    // has a cord.
    return std::make_unique<PatchlineComponent>(canvas, std::make_unique<PatchlineObjectModel>((object *)cord, view));
}
