/*
** The tour's guide, its overlay holder and the boxes stop patchers hold (tourguide.h). Invariants: g_window is
** the guide's window patcher until its free notice (then the guide frees itself unless it is already freeing);
** a stop patcher, its view and holder exist together or not at all; g_masks and g_maskboxes are parallel; a
** holder's component is a child of the window's frame from the setting of "ownerview" until the holder goes;
** selectors queued by buttons run from g_runner, which goes with the guide; g_listeners holds exactly the stop's
** listeners whose l_guide is the guide (a listener forgets its guide when the stop goes); a button with
** unlockedclick on is one of its patcher's box listeners, and only then.
*/
#include "ui/windows/tour/tourguide.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/paths/jpath.h"
#include "graphics/text/jtextlayout.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/toolbars/ToolbarSeams.h"
#include "ui/windows/windows_private.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/tour/tourfile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs a guided tour: one window stays open while stop patchers are swapped in over it, each in a
// view whose holder paints a tinted overlay with holes. guide_new reads the tour file, guide_bang
// opens the window and shows the first stop, and guide_gotoindex unloads one stop and loads the
// next. Masks and buttons inside a stop notify the guide; button selectors are queued and run
// later, because they may free the stop they came from. Boxes made while a stop loads find their
// guide through the s_thing of s_tourguide_key.
plixclass *s_guide_class, *s_holder_class, *s_mask_class, *s_button_class, *s_tourpatcher_class, *s_listener_class;
// s_tourguide_key has two uses: a stop patcher stores its guide under it, and while a stop loads
// its s_thing points at the guide. The other three are the notices that buttons and masks send.
symbol *s_tourguide_key, *s_tour_mouseup, *s_tour_mousedown, *s_tourmask_mousedown;

// How a stop slides in and out of the window.
constexpr int SLIDE_MS = 600;
// Relative speeds for the animator: a slide begins fast and slows down until it rests at its end.
constexpr double SLIDE_START_SPEED = 3.0, SLIDE_END_SPEED = 0.0;

// The containers are held by pointer: guide_new makes them and guide_free deletes them.
// g_windowview is borrowed from the window, whereas g_stopview and g_stoppatcher are the guide's
// own and are freed by guide_unloadstop.
struct t_tourguide {
    object g_ob;
    void *g_obex;
    symbol *g_name;
    t_tourfile *g_tour;
    // Index into g_tour->stops. It is set before the stop's patcher is loaded, so it names the
    // stop asked for even when that patcher cannot be found.
    long g_current;
    // The previous index less the new one: negative when going on, positive when going back, 0 for
    // no slide. From stop 2 to stop 5 it is -3.
    long g_direction;
    long g_previndex;
    t_jpatcher *g_window;
    object *g_windowview;
    object *g_stopview;
    t_jpatcher *g_stoppatcher;
    // Obtained from g_stopview and not freed by the guide; it is forgotten together with that
    // view.
    object *g_holder;
    // Where the stop's canvas rests inside the holder. It is added to the rectangles of masks that
    // are measured in the stop's view.
    long g_originx, g_originy;
    // Holes in the holder's coordinates; the entry at an index belongs to the mask box at the same
    // index of g_maskboxes.
    std::vector<t_rect> *g_masks;
    std::vector<object *> *g_maskboxes;
    std::set<symbol *> *g_maskedcommands;
    // Commands taken from the "pv_" identifiers of the stop's buttons. With g_maskedcommands they
    // are what guide_updatecommand lets through.
    std::set<symbol *> *g_buttoncommands;
    std::vector<symbol *> *g_pending;
    std::vector<object *> *g_listeners; /* the stop's "tourlistener" objects (references) */
    t_qelem *g_runner;
    t_qelem *g_refit;
    // Set first thing in guide_free. It keeps the window's free notice from freeing the guide a
    // second time and a leaving stop from starting a slide.
    char g_freeing;
};

// One layout serves both box classes, so construction, release and the outline are shared. b has
// to stay the first member, because box pointers are cast to this type and back.
struct t_tourbox {
    t_jbox b;
    symbol *command;    /* masks */
    char clickenabled;  /* masks */
    symbol *identifier; /* buttons */
    char unlockedclick; /* buttons */
};

struct t_tourlistener {
    object l_ob;
    t_tourguide *l_guide; /* null once the guide let its stop go */
    void *l_outlet;
};

// t_thispatcher is owned: it is made in tourpatcher_new and freed in tourpatcher_free.
struct t_tourpatcher {
    object t_ob;
    object *t_thispatcher; /* a "thispatcher" of the tour's window, or null */
};

// Tests the class by name before the cast, so callers may pass an object of another class or null
// and get null back. It also answers null until tourguide_initclass has set s_guide_class.
t_tourguide *as_guide(object *o)
{
    return o && s_guide_class && object_classname(o) == gensym("tourguide") ? (t_tourguide *)o : nullptr;
}

bool set_symbol(symbol *s)
{
    return s && s != csym_emptyname;
}

// ---- the holder's component ----

class TourHolderComponent : public juce::Component {
public:
    explicit TourHolderComponent(object *view) : stopView(view)
    {
        setInterceptsMouseClicks(true, true);
        juce::Component *canvas = nullptr;
        object_method(view, gensym("patchercomponent"), &canvas);
        object *patcher = object_attr_getobj(view, csym_patcher);
        object *g = nullptr;
        // The patcher's own entry comes first: guide_loadpatcher stores it before it makes the
        // view. The guide that is loading serves only when the patcher names none.
        if (patcher && object_obex_lookup(patcher, s_tourguide_key, &g) == PLIX_ERR_NONE)
            guide = as_guide(g);
        if (!guide)
            guide = as_guide((object *)s_tourguide_key->s_thing);
        setPatcherComponent(canvas);
    }
    ~TourHolderComponent() override
    {
        // The canvas is taken out first, since it belongs to the view and not to the holder.
        setPatcherComponent(nullptr);
        if (auto *parent = getParentComponent())
            parent->removeChildComponent(this);
    }

    void setPatcherComponent(juce::Component *c)
    {
        // The canvas may already be gone or sit in another parent, so it is removed only while it
        // is still a child here.
        if (patcherComponent != nullptr && patcherComponent->getParentComponent() == this)
            removeChildComponent(patcherComponent.getComponent());
        patcherComponent = c;
        if (c) {
            addAndMakeVisible(c);
            resized();
        }
    }

    void setOwnerView(object *view)
    {
        ownerView = view;
        juce::Component *frame = nullptr;
        if (view)
            object_method(view, gensym("getframecomponent"), &frame);
        // Without a frame the holder keeps the parent and the place it has.
        if (!frame)
            return;
        // Added without being made visible; the stop appears when vis() is called.
        frame->addChildComponent(this);
        updateOwnerRect();
    }

    void updateOwnerRect()
    {
        auto *frame = dynamic_cast<PatcherFrameComponent *>(getParentComponent());
        if (!frame)
            return;
        auto b = frame->getLocalBounds();
        // The overlay leaves the drawer free: a frame 800 wide with a drawer of 200 gives a holder
        // 600 wide. A drawer wider than the frame gives 0 and not a negative width.
        b.setWidth(std::max(0, b.getWidth() - frame->getDrawerWidth()));
        // Stored before setBounds, because resized() compares the bounds with it to decide whether
        // the holder is at rest.
        restingBounds = b;
        // A slide under way would end where the window no longer is: the stop takes its place at once.
        auto &animator = juce::Desktop::getInstance().getAnimator();
        if (animator.isAnimating(this))
            animator.cancelAnimation(this, false);
        setBounds(b);
        // setBounds calls resized() only when the size changes. The direct call centres the canvas
        // and records patcherRect also when the size stayed the same.
        resized();
        repaint();
    }

    void vis()
    {
        // Taken before the slide begins. guide_loadpatcher asks for this rectangle right after
        // "vis" and needs the resting place, not one inside a strip one pixel wide.
        if (patcherComponent)
            patcherRect = patcherComponent->getBounds();
        setAlwaysOnTop(true);
        animateVisible();
    }

    void invis()
    {
        // When the guide is going away, or there is none, the stop vanishes at once; a slide needs
        // the guide's direction.
        if (!guide || guide->g_freeing)
            setVisible(false);
        else
            animateInvisible();
    }

    /* A stop reached by going on comes in from the right edge, one reached by going back from the left; the
       first stop shows at once. */
    void animateVisible()
    {
        const long direction = guide ? guide->g_direction : 0;
        const auto b = restingBounds;
        // A slide needs a direction, a parent on screen and a place to end in. If one of them is
        // missing the stop simply appears where it is.
        if (direction != 0 && getParentComponent() && getParentComponent()->isShowing() && !b.isEmpty()) {
            // The slide starts as a strip one pixel wide and grows to the resting bounds. For a
            // holder from 0 to 800, going on starts at x = 799 and going back at x = 0.
            setBounds(direction < 0 ? b.getRight() - 1 : b.getX(), b.getY(), 1, b.getHeight());
            setVisible(true);
            toFront(false);
            juce::Desktop::getInstance().getAnimator().animateComponent(this, b, 1.0f, SLIDE_MS, false,
                                                                         SLIDE_START_SPEED, SLIDE_END_SPEED);
            return;
        }
        setVisible(true);
        toFront(false);
    }

    /* The stop leaves towards the edge the next one does not come from, as a picture of itself: the holder
       itself may go at once, the picture finishes the slide. */
    void animateInvisible()
    {
        // A holder that is not on screen is hidden without a slide, as there would be nothing to
        // see.
        if (!isShowing()) {
            setVisible(false);
            return;
        }
        const auto b = getBounds();
        // guide_gotoindex sets the direction before it unloads the old stop, so this already
        // describes the new move. Going back shrinks the old stop to the right edge while the new
        // one comes from the left.
        const juce::Rectangle<int> strip(guide->g_direction > 0 ? b.getRight() - 1 : b.getX(), b.getY(), 1,
                                         b.getHeight());
        juce::Desktop::getInstance().getAnimator().animateComponent(this, strip, 1.0f, SLIDE_MS, true,
                                                                     SLIDE_START_SPEED, SLIDE_END_SPEED);
        setVisible(false);
    }

    void resized() override
    {
        if (!patcherComponent)
            return;
        const auto b = getLocalBounds();
        const int w = patcherComponent->getWidth(), h = patcherComponent->getHeight();
        // Centres the canvas without changing its size. Each half is rounded down by itself: 801
        // and 400 give 400 - 200 = 200. A canvas larger than the holder gets a negative position
        // and is cut off on both sides.
        patcherComponent->setBounds(b.getX() + b.getWidth() / 2 - w / 2, b.getY() + b.getHeight() / 2 - h / 2, w, h);
        // Only at rest: the stop's place in the window, where its masks are measured from.
        if (getBounds() == restingBounds)
            patcherRect = patcherComponent->getBounds();
    }

    void paint(juce::Graphics &g) override
    {
        if (!guide)
            return;
        // The holes are taken out of the area before it is filled, so nothing is painted there,
        // not even a transparent colour, and what lies beneath shows unchanged.
        juce::RectangleList<int> area(getLocalBounds());
        for (const t_rect &r : *guide->g_masks) {
            const t_rect p = tour_holepixels(r);
            area.subtract(juce::Rectangle<int>((int)p.x, (int)p.y, (int)p.width, (int)p.height));
        }
        const t_jrgba &c = guide->g_tour->overlaycolor;
        g.setColour(juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha));
        for (const auto &r : area)
            g.fillRect(r);
    }

    /* Inside a hole over a toolbar item of the window, the click is not the overlay's: it goes to the item
       beneath, as if the overlay were not there. */
    bool hitTest(int x, int y) override
    {
        if (!guide)
            return true;
        for (long i : tour_maskhits(*guide->g_masks, x, y)) {
            object *box = (*guide->g_maskboxes)[(size_t)i];
            // Both conditions count: a mask without a command stays the overlay's even above a
            // toolbar, and so does a command's hole with no toolbar beneath the point.
            if (set_symbol(((t_tourbox *)box)->command) && toolbarItemAt(x, y))
                return false;
        }
        return true;
    }

    void mouseDown(const juce::MouseEvent &e) override
    {
        if (!guide)
            return;
        const auto hits = tour_maskhits(*guide->g_masks, e.x, e.y);
        std::vector<object *> boxes;
        for (long i : hits)
            boxes.push_back((*guide->g_maskboxes)[(size_t)i]);
        // Each mask under the point is told, not just the topmost. The boxes were gathered
        // beforehand, so this loop does not walk g_maskboxes while their messages run.
        for (object *box : boxes) {
            t_pt pt = {(double)e.x, (double)e.y};
            object_method(box, gensym("toolbarmousedown"), stopView, &pt);
        }
    }

    juce::Component *toolbarItemAt(int x, int y) const
    {
        auto *frame = dynamic_cast<PatcherFrameComponent *>(getParentComponent());
        if (!frame)
            return nullptr;
        // The holder's point is converted to the frame's coordinates, in which the toolbars' areas
        // are compared. What comes back is the toolbar containing the point, not the single item.
        const juce::Point<int> p = frame->getLocalPoint(this, juce::Point<int>(x, y));
        for (int pos = 0; pos < 4; pos++)
            if (auto *bar = frame->getPatcherToolbarComponent(pos))
                if (bar->isVisible() && frame->getLocalArea(bar, bar->getLocalBounds()).contains(p))
                    return bar;
        return nullptr;
    }

    object *stopView;
    object *ownerView = nullptr;
    // The view deletes its canvas before its holder: the holder must not reach a canvas that is gone.
    juce::Component::SafePointer<juce::Component> patcherComponent;
    t_tourguide *guide = nullptr;
    // The canvas's bounds in the holder when no slide moves it; guide_loadpatcher takes the origin
    // for its masks from here.
    juce::Rectangle<int> patcherRect;
    juce::Rectangle<int> restingBounds; /* in the frame: the holder's place when no slide moves it */
};

// ---- the holder object ----

struct t_tourholder {
    object h_ob;
    void *h_obex;
    object *h_view;
    // Owned by this object and deleted in holder_free, although it is also a child of the window's
    // frame.
    TourHolderComponent *h_component;
};

void *holder_new(symbol *, long argc, atom *argv)
{
    assert(systhread_ismainthread());
    if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    auto *x = (t_tourholder *)object_alloc(s_holder_class);
    if (!x)
        return nullptr;
    x->h_view = (object *)atom_getobj(argv);
    x->h_component = new TourHolderComponent(x->h_view);
    // The component has to exist by now: an "ownerview" in the dictionary goes through its setter,
    // which calls the component and places it in the window's frame.
    if (argc >= 2 && atom_gettype(argv + 1) == A_OBJ && atom_getobj(argv + 1))
        attr_dictionary_process(x, atom_getobj(argv + 1));
    return x;
}

void holder_free(t_tourholder *x)
{
    delete x->h_component;
    x->h_component = nullptr;
}

void holder_vis(t_tourholder *x)
{
    x->h_component->vis();
}

void holder_invis(t_tourholder *x)
{
    x->h_component->invis();
}

void holder_getrect(t_tourholder *x, t_rect *r)
{
    if (!r)
        return;
    // The bounds of this moment, which during a slide are those of the moving strip;
    // holder_getpatcherrect answers from the stored resting place instead.
    const auto b = x->h_component->getBounds();
    *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

void holder_getpatcherrect(t_tourholder *x, t_rect *r)
{
    if (!r)
        return;
    const auto b = x->h_component->patcherRect;
    *r = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
}

// Answers "setrect" and "notify". The holder's place follows the window's frame, so a rectangle
// given from outside is ignored.
void holder_nothing(t_tourholder *) {}

void holder_getdefaultfocuscomponent(t_tourholder *x, juce::Component **out)
{
    if (out)
        *out = x->h_component->getWantsKeyboardFocus() ? x->h_component : nullptr;
}

void holder_getcomponentpeer(t_tourholder *x, juce::ComponentPeer **out)
{
    if (out)
        *out = x->h_component->getPeer();
}

long holder_paintsbackground(t_tourholder *)
{
    return 1;
}

void holder_helpok(t_tourholder *, long *out)
{
    if (out)
        *out = 0;
}

void holder_setguide(t_tourholder *x, object *g)
{
    // An object that is not a guide clears the pointer; the holder then paints no overlay and
    // answers clicks without passing them on.
    x->h_component->guide = as_guide(g);
}

t_plixerr holder_get_ownerview(t_tourholder *x, void *, long *ac, atom **av)
{
    return atom_answer_obj(ac, av, x->h_component->ownerView);
}

t_plixerr holder_set_ownerview(t_tourholder *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // An atom that holds no object counts as a null view: the stored view is cleared and the
    // component stays in its present parent.
    x->h_component->setOwnerView(atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr);
    return PLIX_ERR_NONE;
}

// ---- the guide ----

void guide_unloadstop(t_tourguide *x)
{
    // The holes and their boxes are dropped before the patcher that contains the boxes is freed,
    // so the holder cannot look them up while the stop is being taken down.
    x->g_masks->clear();
    x->g_maskboxes->clear();
    x->g_maskedcommands->clear();
    x->g_buttoncommands->clear();
    // Listeners may outlive this call. Without their guide they no longer touch its list when they
    // are freed.
    for (object *l : *x->g_listeners)
        ((t_tourlistener *)l)->l_guide = nullptr;
    x->g_listeners->clear();
    if (t_jpatcher *p = x->g_stoppatcher) {
        // The fields are cleared before anything is freed, so a notice arriving on the way finds
        // no stop. The view goes before the patcher it shows.
        x->g_stoppatcher = nullptr;
        object *view = x->g_stopview;
        x->g_stopview = nullptr;
        x->g_holder = nullptr;
        if (view) {
            // Detached first, so the guide gets no free notice from a view it is freeing itself.
            object_detach_byptr(x, view);
            object_free(view);
        }
        object_free(p);
    }
}

/* The toolbar item of command in the window, in the frame's coordinates. */
bool guide_cmdrect(t_tourguide *x, symbol *command, t_rect *out)
{
    juce::Component *c = nullptr;
    if (x->g_windowview)
        object_method(x->g_windowview, gensym("getframecomponent"), &c);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
    if (!frame)
        return false;
    juce::Rectangle<int> b;
    int position = 0;
    if (!frame->getToolbarItemScreenBounds(juce::String(command->s_name), b, position) || b.isEmpty())
        return false;
    // The item's bounds are in screen coordinates: an item at x = 340 in a frame at 300 lies at
    // 40. The holder rests at the frame's origin, so the result also fits the overlay.
    const auto origin = frame->getScreenPosition();
    *out = {(double)(b.getX() - origin.x), (double)(b.getY() - origin.y), (double)b.getWidth(), (double)b.getHeight()};
    return true;
}

void guide_setupmasks(t_tourguide *x)
{
    x->g_masks->clear();
    x->g_maskboxes->clear();
    x->g_maskedcommands->clear();
    // Goes through the stop's boxes and picks out the masks. A mask with a command gets the
    // rectangle of that toolbar item, one without gets its own rectangle in the stop.
    for (object *b = jpatcher_get_firstobject(x->g_stoppatcher); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
        if (object_classname(jbox_get_object(b)) != gensym("tourmask"))
            continue;
        auto *m = (t_tourbox *)jbox_get_object(b);
        t_rect r{};
        if (set_symbol(m->command)) {
            // If the item is not in the toolbar the mask is passed over altogether: no hole is cut
            // and the command is not added to those let through.
            if (!guide_cmdrect(x, m->command, &r))
                continue;
            x->g_maskedcommands->insert(m->command);
            // A toolbar item may stand for a command of another name; that one has to be let
            // through too, or the uncovered item would stay disabled.
            symbol *toolbarid = object_attr_getsym(x->g_window, gensym("toolbarid"));
            if (symbol *held = tourguide_heldcommand(toolbarid, m->command))
                x->g_maskedcommands->insert(held);
        } else {
            if (jbox_get_rect_for_view(&m->b, x->g_stopview, &r) != PLIX_ERR_NONE)
                continue;
            // From the canvas to the holder: a box at x = 30 on a canvas resting at x = 120 gets
            // its hole at 150.
            r.x += (double)x->g_originx;
            r.y += (double)x->g_originy;
        }
        // The rectangle and the box are added together, after the last point where a mask can be
        // passed over, which keeps the two lists the same length.
        x->g_masks->push_back(r);
        x->g_maskboxes->push_back((object *)m);
        // The guide observes the mask in order to receive its "tourmask_mousedown" notice.
        object_attach_byptr(x, m);
    }
    assert(x->g_masks->size() == x->g_maskboxes->size());
}

void guide_updatemasks(t_tourguide *x)
{
    // Measures the command masks again, since toolbar items move with the window. An item that
    // cannot be found now keeps its last rectangle, so the lists stay parallel.
    for (size_t i = 0; i < x->g_maskboxes->size(); i++) {
        auto *m = (t_tourbox *)(*x->g_maskboxes)[i];
        t_rect r{};
        if (set_symbol(m->command) && guide_cmdrect(x, m->command, &r))
            (*x->g_masks)[i] = r;
    }
}

void guide_loadpatcher(t_tourguide *x, symbol *name, long transparent, long lockedit)
{
    for (object *l : *x->g_listeners)
        ((t_tourlistener *)l)->l_guide = nullptr;
    x->g_listeners->clear();
    char file[256];
    std::snprintf(file, sizeof file, "%s", name->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) {
        error("tour %s: no stop patcher %s", x->g_name->s_name, name->s_name);
        return;
    }
    // Boxes made during the load have no patcher entry to go by yet, so they read the guide from
    // here. The old value is put back afterwards, which also keeps nested loads apart.
    object *was = s_tourguide_key->s_thing;
    s_tourguide_key->s_thing = (object *)x;
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    s_tourguide_key->s_thing = was;
    if (!p)
        return;
    x->g_stoppatcher = p;
    // A transparent stop hands its background colour to the window and then gets a clear one
    // itself, so the window's content shows through on the colour the stop was designed with. An
    // opaque stop leaves its own colour alone, and the window takes the tour's.
    if (transparent) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(p, gensym("locked_bgcolor"), &ac, &av) == PLIX_ERR_NONE && ac == 4) {
            object_attr_setvalueof(x->g_window, gensym("locked_bgcolor"), ac, av);
            object_attr_setvalueof(x->g_window, gensym("editing_bgcolor"), ac, av);
        }
        // The attribute call allocated these atoms for the caller, so they are freed whether or
        // not there were four.
        if (av)
            sysmem_freeptr(av);
        const double clear[4] = {0, 0, 0, 0};
        object_attr_setdouble_array(p, gensym("locked_bgcolor"), 4, (double *)clear);
    } else {
        const t_jrgba &c = x->g_tour->bgcolor;
        double v[4] = {c.red, c.green, c.blue, c.alpha};
        object_attr_setdouble_array(x->g_window, gensym("locked_bgcolor"), 4, v);
        object_attr_setdouble_array(x->g_window, gensym("editing_bgcolor"), 4, v);
    }
    // Stored before the view is made, because the holder's constructor looks for its guide here.
    object_obex_storeflags(p, s_tourguide_key, (object *)x, OBJ_FLAG_REF);
    t_dictionary *d = dictionary_new();
    // The window's view travels in the dictionary as the holder's "ownerview", which names the
    // frame the holder will sit in.
    dictionary_appendobject_flags(d, gensym("ownerview"), x->g_windowview, OBJ_FLAG_REF);
    atom args[3];
    atom_setobj(args, p);
    atom_setsym(args + 1, gensym("tourholder"));
    atom_setobj(args + 2, d);
    x->g_stopview = (object *)object_new_typed(csym_nobox, csym_patcherview, 3, args);
    object_free(d);
    // A stop is kept with both its patcher and its view or not at all, so without a view the
    // patcher is freed too.
    if (!x->g_stopview) {
        object_free(p);
        x->g_stoppatcher = nullptr;
        return;
    }
    object_attr_setobj(x->g_stopview, gensym("owner"), (object *)x);
    object_attr_setlong(p, gensym("noedit"), lockedit);
    object_attr_setlong(x->g_windowview, gensym("overridelockedcommandenable"), 1);
    object_method(x->g_stopview, csym_getholder, &x->g_holder);
    if (x->g_holder)
        object_method(x->g_holder, gensym("setguide"), x);
    // "vis" records where the canvas rests. The origin is read after it, and the masks are
    // measured only once the origin is known.
    object_method(x->g_stopview, csym_vis);
    t_rect pr{};
    if (x->g_holder)
        object_method(x->g_holder, gensym("getpatcherrect"), &pr);
    x->g_originx = (long)pr.x;
    x->g_originy = (long)pr.y;
    guide_setupmasks(x);
    // Buttons are observed for their mouse notices. An identifier such as "pv_zoom" also adds
    // "zoom" to the commands the stop leaves enabled; a bare "pv_" adds none.
    for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
        object *o = jbox_get_object(b);
        if (object_classname(o) != gensym("tourbutton"))
            continue;
        object_attach_byptr(x, o);
        symbol *id = ((t_tourbox *)o)->identifier;
        if (id && std::strncmp(id->s_name, "pv_", 3) == 0 && id->s_name[3])
            x->g_buttoncommands->insert(gensym(id->s_name + 3));
    }
    object_attach_byptr(x, x->g_stopview);
    // The holder was shown before the masks were known, so it is painted again with its holes.
    if (x->g_holder)
        ((t_tourholder *)x->g_holder)->h_component->repaint();
}

void guide_gotoindex(t_tourguide *x, long index)
{
    // tour_step answers -1 past either end, so "prev" on the first stop and "next" on the last do
    // nothing here. The same goes for a guide whose window is not open.
    if (index < 0 || index >= (long)x->g_tour->stops.size() || !x->g_window)
        return;
    const t_tourstop &stop = x->g_tour->stops[(size_t)index];
    x->g_current = index;
    // Set before guide_unloadstop, because the leaving stop reads the direction to choose the edge
    // it slides to.
    x->g_direction = x->g_previndex - index;
    x->g_previndex = index;
    jpatcher_set_locked(x->g_window, (char)(stop.locked != 0));
    // Locked is applied to the window before the new stop loads, and to the stop's patcher and
    // both views after it, so that they agree from the start.
    object_attr_setlong(x->g_window, gensym("noedit"), stop.locked);
    guide_unloadstop(x);
    guide_loadpatcher(x, stop.patcher, stop.transparent, stop.lockedit);
    if (x->g_stoppatcher)
        jpatcher_set_locked(x->g_stoppatcher, (char)(stop.locked != 0));
    if (x->g_stopview) // its canvas keeps the state the patcher had when the view was made
        patcherview_set_locked(x->g_stopview, (char)(stop.locked != 0));
    if (x->g_windowview)
        patcherview_set_locked(x->g_windowview, (char)(stop.locked != 0));
    // What the toolbar's items may do changed with the stop: they ask again.
    juce::Component *c = nullptr;
    if (x->g_windowview)
        object_method(x->g_windowview, gensym("getframecomponent"), &c);
    if (auto *frame = dynamic_cast<PatcherFrameComponent *>(c))
        frame->invalidateToolbar();
}

void guide_gotostop(t_tourguide *x, symbol *id)
{
    const long index = tourfile_findstop(x->g_tour, id);
    if (index < 0) {
        // A wrong id is reported and the present stop remains, since nothing has been unloaded
        // yet.
        object_error((object *)x, "no tour stop %s", id ? id->s_name : "");
        return;
    }
    guide_gotoindex(x, index);
}

void guide_doselector(t_tourguide *x, symbol *sel)
{
    symbol *arg = nullptr;
    switch (toursel_classify(sel, &arg)) {
    case TOURSEL_PREV:
        // The step is worked out from g_current, so after a jump by id "prev" and "next" go on
        // from the stop jumped to.
        guide_gotoindex(x, tour_step(x->g_current, (long)x->g_tour->stops.size(), -1));
        break;
    case TOURSEL_NEXT:
        guide_gotoindex(x, tour_step(x->g_current, (long)x->g_tour->stops.size(), 1));
        break;
    case TOURSEL_END:
        // Freeing the window sends its free notice back to guide_notify, which frees the guide.
        // This case therefore works with the local w and leaves x alone after the call.
        if (t_jpatcher *w = x->g_window) {
            if (x->g_windowview)
                object_attr_setobj(x->g_windowview, gensym("owner"), nullptr);
            object_free(w); // its free notice frees the guide
        }
        break;
    case TOURSEL_UNLOCK:
    case TOURSEL_LOCK:
        // Both selectors share this case, and classifying again tells them apart. The change is
        // made on the window's view; the "locked" notice that guide_notify handles carries it to
        // the stop.
        if (x->g_windowview)
            patcherview_set_locked(x->g_windowview, toursel_classify(sel, nullptr) == TOURSEL_LOCK ? 1 : 0);
        break;
    case TOURSEL_PRESENTATION:
    case TOURSEL_PATCHING:
        if (x->g_windowview)
            patcherview_set_presentation(x->g_windowview,
                                         toursel_classify(sel, nullptr) == TOURSEL_PRESENTATION ? 1 : 0);
        break;
    case TOURSEL_LESSONS:
        // A patcher of its own shows the lessons in its sidebar, the tour's window staying as it is.
        if (t_jpatcher *p = jpatcher_newdefault()) {
            if (object *view = jpatcher_get_firstview(p)) {
                atom rv;
                atom_setlong(&rv, 0);
                object_method_typed(view, gensym("lessonbrowser"), 0, nullptr, &rv);
            }
        } else {
            object_error((object *)x, "%s: could not make a patcher", sel->s_name);
        }
        break;
    case TOURSEL_DOCS:
        if (object *app = windows_private::app_object())
            object_method(app, psym_showunibrowser);
        break;
    case TOURSEL_VIEWMESSAGE:
        // arg is the part after "pv_", sent to the window's view without arguments.
        if (x->g_windowview)
            object_method_typed(x->g_windowview, arg, 0, nullptr, nullptr);
        break;
    case TOURSEL_GOTO:
        guide_gotostop(x, arg);
        break;
    }
}

void guide_run(t_tourguide *x)
{
    std::vector<symbol *> pending;
    // The list is swapped out before it is run, so a selector queued meanwhile goes into the
    // emptied list and waits for the next run.
    pending.swap(*x->g_pending);
    for (symbol *s : pending) {
        if (x->g_freeing || !x->g_window)
            break;
        guide_doselector(x, s);
    }
}

void guide_refit(t_tourguide *x)
{
    if (x->g_holder)
        ((t_tourholder *)x->g_holder)->h_component->updateOwnerRect();
    // The holder has only been marked for repainting at this point, so the paint that follows sees
    // the new rectangles.
    guide_updatemasks(x);
}

void *guide_notify(t_tourguide *x, symbol *, symbol *msg, void *sender, void *data)
{
    // A freed window clears both pointers first, so guide_free finds no window to free again. A
    // freed view clears just its own pointer; later selectors then pass over the steps that need
    // it.
    if (msg == csym_free) {
        if (sender == (void *)x->g_window) {
            x->g_window = nullptr;
            x->g_windowview = nullptr;
            if (!x->g_freeing)
                object_free(x);
        } else if (sender == (void *)x->g_windowview) {
            x->g_windowview = nullptr;
        }
        return nullptr;
    }
    if (msg == s_tour_mouseup && data) {
        // A button's selector is queued and not run here: it may free the stop, and with it the
        // button that is still sending this notice. The press notice is not acted on; the release
        // is what counts.
        x->g_pending->push_back((symbol *)data);
        qelem_set(x->g_runner);
    } else if (msg == s_tourmask_mousedown && set_symbol((symbol *)data) && x->g_windowview) {
        object_method_typed(x->g_windowview, (symbol *)data, 0, nullptr, nullptr);
    } else if ((msg == psym_lineconnected || msg == psym_linedisconnected) && data) {
        auto *cord = (t_jpatchline *)data;
        t_jbox *from = jpatchline_get_box1(cord), *to = jpatchline_get_box2(cord);
        if (from && to) {
            // A listener's output may change the stop: the stop's listeners as they were are told.
            const std::vector<object *> listeners = *x->g_listeners;
            for (object *l : listeners)
                if (std::find(x->g_listeners->begin(), x->g_listeners->end(), l) != x->g_listeners->end())
                    object_method(l, msg, from, to);
        }
    } else if (msg == csym_attr_modified && sender == (void *)x->g_windowview && data &&
               zgetfn((object *)data, csym_getname)) {
        symbol *attr = (symbol *)object_method((object *)data, csym_getname);
        // A change of size is handled later from the queue, whereas a change of the lock is passed
        // on at once.
        if (attr == csym_rect)
            qelem_set(x->g_refit);
        else if (attr == csym_locked && x->g_stoppatcher) {
            // Locking or unlocking the window's view is mirrored in the stop's patcher and in its
            // view, which keeps a state of its own.
            const char locked = patcherview_get_locked(x->g_windowview);
            jpatcher_set_locked(x->g_stoppatcher, locked);
            if (x->g_stopview)
                patcherview_set_locked(x->g_stopview, locked);
        }
    }
    return nullptr;
}

void *guide_updatecommand(t_tourguide *x, symbol *command, long *flag)
{
    // Only commands that a mask uncovers or a button names give 0; the rest, and a null command,
    // give 1. Loading a stop rebuilds both sets, which is why guide_gotoindex has the toolbar ask
    // again.
    const bool uncovered = command && (x->g_buttoncommands->count(command) || x->g_maskedcommands->count(command));
    if (flag)
        *flag = uncovered ? 0 : 1;
    return nullptr; // the guide's class enables no command of its own
}

/* The window shows its toolbar: the stops point at its buttons. */
void guide_makepatcher(t_tourguide *x)
{
    // The window's size comes from the tour, 800 by 600 when the file gives none; reading the file
    // has already held both to their range.
    t_dictionary *d =
        dictionary_sprintf("@defrect 0. 0. %ld %ld @presentation 0 @toolbarvisible 1 @toolbarid patchereditor",
                           x->g_tour->width, x->g_tour->height);
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!p)
        return;
    object_attr_setsym(p, gensym("title"), x->g_tour->title);
    jpatcher_set_locked(p, (char)(x->g_tour->locked != 0));
    for (const char *w : {"flags", "exec"}) {
        atom av[2];
        atom_setsym(av, gensym(w));
        atom_setsym(av + 1, gensym("nogrow"));
        // "flags" is sent with "nogrow" as its argument and "exec" without any; the first letter
        // decides whether one atom or two are passed.
        object_method_typed(p, gensym("window"), w[0] == 'f' ? 2 : 1, av, nullptr);
    }
    // Attaching fails for an object that is not registered. The patcher is then registered under a
    // unique name and attached again.
    if (object_attach_byptr(x, p) != PLIX_ERR_NONE) {
        object_register(csym_nobox, symbol_unique(), p);
        object_attach_byptr(x, p);
    }
    x->g_window = p;
    object_method(p, csym_vis);
    // Fetched after "vis", since it is the view that showing the window brings about.
    x->g_windowview = jpatcher_get_firstview(p);
    if (x->g_windowview) {
        object_attr_setobj(x->g_windowview, gensym("owner"), (object *)x);
        // The view is observed for its "rect" and "locked" changes, and for its free notice.
        object_attach_byptr(x, x->g_windowview);
    }
}

/* Whether the guide was typed into a patcher's box: the box owns it then, and frees it. */
bool guide_in_box(t_tourguide *x)
{
    object *patcher = nullptr;
    return object_obex_lookup(x, gensym("#P"), &patcher) == 0 && patcher;
}

/* A guide whose tour has nothing to show goes at once: no window would ever free it (unless a box holds it). */
void guide_bang(t_tourguide *x)
{
    // A second bang while the tour is open changes nothing, so the viewer's place in it is kept.
    if (x->g_window)
        return;
    if (!x->g_tour->stops.empty())
        guide_makepatcher(x);
    if (!x->g_window) {
        // x is gone after this free, so the function returns without using it again.
        if (!guide_in_box(x))
            object_free(x);
        return;
    }
    // Equal to the index shown next, so the direction is 0 and the first stop appears without a
    // slide.
    x->g_previndex = 0;
    guide_gotoindex(x, 0);
    // Reached only when a window was made; a tour with nothing to show leaves the preference as it
    // was.
    preferences_setchar("startuptour", 0);
}

void *guide_new(symbol *, long argc, atom *argv)
{
    assert(systhread_ismainthread());
    auto *x = (t_tourguide *)object_alloc(s_guide_class);
    if (!x)
        return nullptr;
    x->g_name = argc >= 1 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : csym_emptyname;
    x->g_tour = new t_tourfile();
    x->g_masks = new std::vector<t_rect>();
    x->g_maskboxes = new std::vector<object *>();
    x->g_maskedcommands = new std::set<symbol *>();
    x->g_buttoncommands = new std::set<symbol *>();
    x->g_pending = new std::vector<symbol *>();
    x->g_listeners = new std::vector<object *>();
    x->g_runner = qelem_new(x, PLIX_METHOD(guide_run));
    x->g_refit = qelem_new(x, PLIX_METHOD(guide_refit));
    x->g_current = 0;
    x->g_direction = 0;
    x->g_previndex = 0;
    object_register(csym_nobox, symbol_unique(), x);
    // A tour that cannot be read still gives a guide, with the default settings and no stops;
    // guide_bang then finds nothing to show and ends it.
    if (tourfile_read(x->g_tour, x->g_name->s_name) != 0)
        object_error((object *)x, "no tour file %s could be read", x->g_name->s_name);
    return x;
}

void guide_free(t_tourguide *x)
{
    // Set before anything is released, since the frees below can lead back into guide_notify and
    // into the holder.
    x->g_freeing = 1;
    qelem_free(x->g_runner);
    qelem_free(x->g_refit);
    // The stop goes before the window, as its holder is a child of the window's frame, and before
    // the containers, which this call still clears.
    guide_unloadstop(x);
    // Empty when the guide ends because its window did. Otherwise the guide lets go of the window
    // and detaches first, so the free below sends it no notice.
    if (t_jpatcher *w = x->g_window) {
        x->g_window = nullptr;
        object_detach_byptr(x, w);
        if (x->g_windowview)
            object_attr_setobj(x->g_windowview, gensym("owner"), nullptr);
        x->g_windowview = nullptr;
        object_free(w);
    }
    delete x->g_tour;
    delete x->g_masks;
    delete x->g_maskboxes;
    delete x->g_maskedcommands;
    delete x->g_buttoncommands;
    delete x->g_pending;
    delete x->g_listeners;
    object_unregister(x);
}

// ---- the mask and button boxes ----

void *tourbox_new(plixclass *c, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    // A box of either class is built from a dictionary; without one no object is made.
    if (!d)
        return nullptr;
    auto *x = static_cast<t_tourbox *>(object_alloc(c));
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = &x->b.b_ob;
    // The defaults go in before the dictionary's attributes, which then replace them.
    // unlockedclick needs its 0 here because its setter compares the new value with the old.
    x->command = csym_emptyname;
    x->identifier = csym_emptyname;
    x->clickenabled = 0;
    x->unlockedclick = 0;
    attr_dictionary_process(x, d);
    // Called last, once the attributes are in place.
    jbox_ready(&x->b);
    return x;
}

void *mask_new(symbol *, long argc, atom *argv)
{
    return tourbox_new(s_mask_class, argc, argv);
}

void *button_new(symbol *, long argc, atom *argv)
{
    return tourbox_new(s_button_class, argc, argv);
}

void tourbox_free(t_tourbox *x)
{
    // The patcher must not keep a listener that is gone, so the button leaves the list before the
    // box is released.
    if (x->unlockedclick && x->b.b_patcher)
        jpatcher_removeboxlistener(x->b.b_patcher, (object *)x);
    jbox_free(&x->b);
}

/* The dashed outline and the label of a box, drawn only while its view is unlocked. */
void tourbox_outline(t_tourbox *x, object *view, double dash, symbol *label)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    t_rect r{};
    jbox_get_rect_for_view(&x->b, view, &r);
    const t_jrgba black = {0, 0, 0, 1};
    jgraphics_set_source_jrgba(g, &black);
    jgraphics_set_line_width(g, 1);
    const double dashes[2] = {dash, dash};
    jgraphics_set_dash(g, dashes, 2, 0);
    // Half a pixel inwards, so that a line one pixel wide covers whole pixels: a box 50 wide is
    // outlined from 0.5 to 49.5.
    jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
    jgraphics_stroke(g);
    // The dashes are switched off again so that they do not carry over to later strokes.
    jgraphics_set_dash(g, nullptr, 0, 0);
    if (!set_symbol(label))
        return;
    jgraphics_select_font_face(g, "Arial", 0, 0);
    jgraphics_set_font_size(g, 11);
    double w = 0, h = 0;
    jgraphics_text_measure(g, label->s_name, &w, &h);
    // Centres the label: in a box 50 wide a text of 30 starts at x = 10. Across the height, 20
    // with a text of 12 gives a baseline at 16 - 2 = 14.
    jgraphics_move_to(g, (r.width - w) / 2, (r.height + h) / 2 - 2);
    jgraphics_show_text(g, label->s_name);
}

void mask_paint(t_tourbox *x, object *view)
{
    if (!patcherview_get_locked(view))
        tourbox_outline(x, view, 4, x->command);
}

void mask_mousedown(t_tourbox *x, object *, t_pt, long)
{
    // A click on the box itself counts only when clicks are enabled, even if a command is set.
    if (x->clickenabled && x->command)
        object_notify(x, s_tourmask_mousedown, x->command);
}

void mask_toolbarmousedown(t_tourbox *x, object *, t_pt *)
{
    // The holder calls this for a click in the overlay's hole. A command alone is enough here; the
    // guide drops the notice when the command is empty.
    if (set_symbol(x->command) || x->clickenabled)
        object_notify(x, s_tourmask_mousedown, x->command);
}

void button_paint(t_tourbox *x, object *view)
{
    // A button that also works in an unlocked view shows no outline there, so it looks the same in
    // both states.
    if (!patcherview_get_locked(view) && !x->unlockedclick)
        tourbox_outline(x, view, 2, x->identifier);
}

void button_mousedown(t_tourbox *x, object *, t_pt, long)
{
    object_notify(x, s_tour_mousedown, x->identifier);
}

void button_mouseup(t_tourbox *x, object *, t_pt, long)
{
    object_notify(x, s_tour_mouseup, x->identifier);
}

/* With unlocked click on, the button hears of the clicks on its box from its patcher (these come in an
   unlocked view too); a locked view's clicks reach its own mouse methods, so only the unlocked ones count
   here, or a click would run its selector twice. */
void button_boxmouse(t_tourbox *x, t_jbox *box, object *view, symbol *notice)
{
    // The patcher reports clicks on its other boxes too, so the box is compared first. A null view
    // is treated as unlocked.
    if (!x->unlockedclick || box != &x->b || (view && patcherview_get_locked(view)))
        return;
    object_notify(x, notice, x->identifier);
}

void button_boxmousedown(t_tourbox *x, t_jbox *box, object *view)
{
    button_boxmouse(x, box, view, s_tour_mousedown);
}

void button_boxmouseup(t_tourbox *x, t_jbox *box, object *view)
{
    button_boxmouse(x, box, view, s_tour_mouseup);
}

t_plixerr button_set_unlockedclick(t_tourbox *x, void *, long ac, atom *av)
{
    const char on = ac >= 1 && av && atom_getlong(av) != 0 ? 1 : 0;
    // An unchanged value returns early, so the button is not added to the patcher's listeners
    // twice or removed without having been added.
    if (on == x->unlockedclick)
        return PLIX_ERR_NONE;
    x->unlockedclick = on;
    if (t_jpatcher *p = x->b.b_patcher) {
        if (on)
            jpatcher_addboxlistener(p, (object *)x);
        else
            jpatcher_removeboxlistener(p, (object *)x);
    }
    return PLIX_ERR_NONE;
}

void button_mouseenter(t_tourbox *, object *view, t_pt, long)
{
    jmouse_setcursor(view, nullptr, PLIX_CURSOR_POINTINGHAND);
}

void button_mouseleave(t_tourbox *, object *view, t_pt, long)
{
    jmouse_setcursor(view, nullptr, PLIX_CURSOR_ARROW);
}

void tourbox_addattr(plixclass *c, const char *name, symbol *type, long offset, const char *style,
                     method set = nullptr)
{
    // Without a setter the value is written straight to the field at offset; unlockedclick passes
    // one because it also has to join or leave the patcher's listeners.
    if (object *a = attr_offset_new(name, type, 0, nullptr, set, offset)) {
        class_addattr(c, a);
        class_attr_addattr_parse(c, name, "save", gensym("long"), 0, "1");
        class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
        if (style)
            class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, style);
    }
}

// ---- the patcher and listener boxes ----

/* The guide of a stop patcher being loaded: the one its patcher names, else the one loading it. */
t_tourguide *loading_guide()
{
    object *g = nullptr;
    // During a stop's load its patcher has no entry yet, as guide_loadpatcher stores it
    // afterwards, so the fallback below answers. A box made later finds the guide here.
    if (object *p = csym_pound_P->s_thing; p && object_obex_lookup(p, s_tourguide_key, &g) == PLIX_ERR_NONE)
        if (t_tourguide *x = as_guide(g))
            return x;
    return as_guide((object *)s_tourguide_key->s_thing);
}

void *tourpatcher_new(void)
{
    assert(systhread_ismainthread());
    auto *x = (t_tourpatcher *)object_alloc(s_tourpatcher_class);
    if (!x)
        return nullptr;
    x->t_thispatcher = nullptr;
    t_tourguide *g = loading_guide();
    // Without a guide or its window there is nothing to script: the box is still made, and
    // tourpatcher_anything drops what it receives.
    if (g && g->g_window) {
        // Made as if it sat in the tour's window: it scripts that window, not the stop.
        object *was = csym_pound_P->s_thing;
        // The new object takes its patcher from this symbol. The stop's patcher is put back right
        // afterwards, so the boxes that follow are made in the stop.
        csym_pound_P->s_thing = (object *)g->g_window;
        x->t_thispatcher = (object *)object_new_typed(csym_box, gensym("thispatcher"), 0, nullptr);
        csym_pound_P->s_thing = was;
    }
    return x;
}

void tourpatcher_free(t_tourpatcher *x)
{
    if (x->t_thispatcher)
        object_free(x->t_thispatcher);
    x->t_thispatcher = nullptr;
}

void tourpatcher_anything(t_tourpatcher *x, symbol *s, long argc, atom *argv)
{
    if (x->t_thispatcher)
        object_method_typed(x->t_thispatcher, s, argc, argv, nullptr);
}

void *listener_new(void)
{
    assert(systhread_ismainthread());
    auto *x = (t_tourlistener *)object_alloc(s_listener_class);
    if (!x)
        return nullptr;
    x->l_outlet = outlet_new(x, nullptr);
    // Reads just the guide that is loading, not the patcher's entry: a listener made after the
    // load has no guide and is not told of connections.
    x->l_guide = as_guide((object *)s_tourguide_key->s_thing);
    if (x->l_guide)
        x->l_guide->g_listeners->push_back((object *)x);
    return x;
}

void listener_free(t_tourlistener *x)
{
    // The listener takes itself out of the guide's list before it goes. One whose stop was let go
    // has a null guide and has nothing to remove.
    if (t_tourguide *g = x->l_guide) {
        auto &l = *g->g_listeners;
        l.erase(std::remove(l.begin(), l.end(), (object *)x), l.end());
    }
    x->l_guide = nullptr;
}

/* A box as a listener names it: its scripting name, else its object's class. */
symbol *listener_boxname(t_jbox *b)
{
    symbol *name = jbox_get_varname(b);
    if (set_symbol(name))
        return name;
    object *o = jbox_get_object((object *)b);
    return o ? object_classname(o) : csym_emptyname;
}

void listener_output(t_tourlistener *x, symbol *s, short argc, atom *argv)
{
    outlet_anything((t_outlet *)x->l_outlet, s, argc, argv);
}

void listener_tell(t_tourlistener *x, symbol *msg, t_jbox *from, t_jbox *to)
{
    atom av[2];
    // The names are looked up now, while both boxes are at hand; the output itself runs later.
    atom_setsym(av, listener_boxname(from));
    atom_setsym(av + 1, listener_boxname(to));
    // Out of the cord's notice first: what the outlet reaches may change the patcher.
    defer_low(x, PLIX_METHOD(listener_output), msg, 2, av);
}

void listener_lineconnected(t_tourlistener *x, t_jbox *from, t_jbox *to)
{
    listener_tell(x, psym_lineconnected, from, to);
}

void listener_linedisconnected(t_tourlistener *x, t_jbox *from, t_jbox *to)
{
    listener_tell(x, psym_linedisconnected, from, to);
}

plixclass *box_class(const char *name, method fn)
{
    plixclass *c = class_new(name, fn, PLIX_METHOD(tourbox_free), (long)sizeof(t_tourbox), nullptr, A_GIMME, 0);
    // Makes the constructor receive the dictionary that tourbox_new insists on.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 50. 50.");
    return c;
}

} // namespace

void tourguide_initclass(void)
{
    assert(systhread_ismainthread());
    // s_guide_class is set last, so it stands for the whole registration and a second call returns
    // without doing anything.
    if (s_guide_class)
        return;
    // The symbols come before the classes, because constructors and notices use them as soon as an
    // object exists.
    s_tourguide_key = gensym("__tourguide__");
    s_tour_mouseup = gensym("tour_mouseup");
    s_tour_mousedown = gensym("tour_mousedown");
    s_tourmask_mousedown = gensym("tourmask_mousedown");

    plixclass *h = class_new("tourholder", PLIX_METHOD(holder_new), PLIX_METHOD(holder_free),
                             (long)sizeof(t_tourholder), nullptr, A_GIMME, 0);
    class_obexoffset_set(h, (long)offsetof(t_tourholder, h_obex));
    class_addmethod(h, PLIX_METHOD(holder_vis), "vis", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_invis), "invis", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_getrect), "getrect", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_getpatcherrect), "getpatcherrect", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_nothing), "setrect", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_nothing), "notify", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_getdefaultfocuscomponent), "getdefaultfocuscomponent", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_getcomponentpeer), "getcomponentpeer", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_paintsbackground), "paintsbackground", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_helpok), "helpok", A_CANT, 0);
    class_addmethod(h, PLIX_METHOD(holder_setguide), "setguide", A_CANT, 0);
    class_addattr(h, attribute_new("ownerview", csym_object, 0, PLIX_METHOD(holder_get_ownerview),
                                   PLIX_METHOD(holder_set_ownerview)));
    class_register(csym_nobox, h);
    s_holder_class = h;

    plixclass *m = box_class("tourmask", PLIX_METHOD(mask_new));
    tourbox_addattr(m, "command", csym_symbol, (long)offsetof(t_tourbox, command), nullptr);
    tourbox_addattr(m, "clickenabled", csym_char, (long)offsetof(t_tourbox, clickenabled), "onoff");
    class_addmethod(m, PLIX_METHOD(mask_paint), "paint", A_CANT, 0);
    class_addmethod(m, PLIX_METHOD(mask_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(m, PLIX_METHOD(mask_toolbarmousedown), "toolbarmousedown", A_CANT, 0);
    class_register(csym_box, m);
    s_mask_class = m;

    plixclass *b = box_class("tourbutton", PLIX_METHOD(button_new));
    tourbox_addattr(b, "identifier", csym_symbol, (long)offsetof(t_tourbox, identifier), nullptr);
    tourbox_addattr(b, "unlockedclick", csym_char, (long)offsetof(t_tourbox, unlockedclick), "onoff",
                    PLIX_METHOD(button_set_unlockedclick));
    class_attr_addattr_format(b, "unlockedclick", "label", gensym("symbol"), 0, "s", gensym_tr("Unlocked Click"));
    class_attr_addattr_parse(b, "unlockedclick", "default", gensym("long"), 0, "0");
    class_addmethod(b, PLIX_METHOD(button_paint), "paint", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_mousedown), "mousedown", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_mouseup), "mouseup", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_mouseenter), "mouseenter", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_mouseleave), "mouseleave", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_boxmousedown), "boxmousedown", A_CANT, 0);
    class_addmethod(b, PLIX_METHOD(button_boxmouseup), "boxmouseup", A_CANT, 0);
    class_register(csym_box, b);
    s_button_class = b;

    plixclass *t = class_new("tourpatcher", PLIX_METHOD(tourpatcher_new), PLIX_METHOD(tourpatcher_free),
                             (long)sizeof(t_tourpatcher), nullptr, 0);
    class_addmethod(t, PLIX_METHOD(tourpatcher_anything), "anything", A_GIMME, 0);
    class_register(csym_box, t);
    s_tourpatcher_class = t;

    plixclass *l = class_new("tourlistener", PLIX_METHOD(listener_new), PLIX_METHOD(listener_free),
                             (long)sizeof(t_tourlistener), nullptr, 0);
    class_addmethod(l, PLIX_METHOD(listener_lineconnected), "lineconnected", A_CANT, 0);
    class_addmethod(l, PLIX_METHOD(listener_linedisconnected), "linedisconnected", A_CANT, 0);
    class_register(csym_box, l);
    s_listener_class = l;

    plixclass *g = class_new("tourguide", PLIX_METHOD(guide_new), PLIX_METHOD(guide_free), (long)sizeof(t_tourguide),
                             nullptr, A_GIMME, 0);
    // Tells the class where the g_obex field is; guide_in_box looks up "#P" through the guide's
    // obex.
    class_obexoffset_set(g, (long)offsetof(t_tourguide, g_obex));
    class_addmethod(g, PLIX_METHOD(guide_notify), "notify", A_CANT, 0);
    class_addmethod(g, PLIX_METHOD(guide_bang), "bang", 0);
    class_addmethod(g, PLIX_METHOD(guide_updatecommand), "updatecommand", A_CANT, 0);
    class_register(csym_box, g);
    s_guide_class = g;
}

long tourguide_current(object *g)
{
    t_tourguide *x = as_guide(g);
    // -1 means that g is not a guide. A guide that has not shown a stop yet answers 0, the same as
    // on its first stop.
    return x ? x->g_current : -1;
}

long tourguide_direction(object *g)
{
    t_tourguide *x = as_guide(g);
    return x ? x->g_direction : 0;
}

long tourguide_stopcount(object *g)
{
    t_tourguide *x = as_guide(g);
    return x ? (long)x->g_tour->stops.size() : -1;
}

object *tourguide_windowview(object *g)
{
    t_tourguide *x = as_guide(g);
    return x ? x->g_windowview : nullptr;
}

object *tourguide_stoppatcher(object *g)
{
    t_tourguide *x = as_guide(g);
    return x ? (object *)x->g_stoppatcher : nullptr;
}

const std::vector<t_rect> *tourguide_masks(object *g)
{
    t_tourguide *x = as_guide(g);
    // The guide's own list, not a copy: it changes with each stop and is deleted with the guide.
    return x ? x->g_masks : nullptr;
}

void tourguide_doselector(object *g, symbol *sel)
{
    // Runs at once and not from the queue, so with "end" the guide may be gone when this returns.
    if (t_tourguide *x = as_guide(g))
        guide_doselector(x, sel);
}

symbol *tourguide_heldcommand(symbol *toolbarid, symbol *command)
{
    if (!set_symbol(command) || !set_symbol(toolbarid))
        return nullptr;
    const toolbar_interfaceseams &t = g_toolbar_interfaceseams;
    for (long position = 0; position < 4; position++) {
        // Looks through the four toolbar positions in order; a position without a definition
        // counts as empty.
        symbol *name = t.definition_forposition(toolbarid, position);
        const long n = name ? t.definition_size(name) : 0;
        for (long i = 0; i < n; i++) {
            toolbar_entryinfo e;
            if (!t.definition_entry(name, i, &e) || e.name != command)
                continue;
            // A menu entry answers with its command's name where it has one. Failing that, a menu
            // or a control answers with its enabler.
            if (e.menu && e.command && set_symbol(e.command->c_name))
                return e.command->c_name;
            if ((e.menu || e.control) && set_symbol(e.enabler))
                return e.enabler;
            // The first entry of that name settles the answer, even when it holds no other
            // command; later entries and positions are not searched.
            return nullptr;
        }
    }
    return nullptr;
}

juce::Component *tourguide_holdercomponent(object *g)
{
    t_tourguide *x = as_guide(g);
    // The component belongs to the stop's holder, so a pointer kept from here does not outlast the
    // stop.
    return x && x->g_holder ? ((t_tourholder *)x->g_holder)->h_component : nullptr;
}
