/*
** The search rows' stand-in box classes (SearchRowStandIns.h). The picture is drawn by a component of each
** view, which lets every click through to the click screen over it.
*/
#include "ui/windows/console/SearchRowStandIns.h"

#include "graphics/colour/jrgba.h"
#include "graphics/svg/DrawableRemapper.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <vector>

namespace {

/* ---------------------------------------------------------------- clickscreen */

typedef struct _clickscreen {
    // The box record comes first, so a pointer to the whole object is also a pointer to its box
    // part.
    t_jbox b;
    // Set through the "listener" attribute. While it is null, clicks are swallowed without a
    // message.
    object *listener;
} t_clickscreen;

// Filled in by searchrow_standins_register, which has to run before the first box is made. It
// stays null when a box class of that name already existed.
plixclass *s_clickscreen = nullptr;

using listener_fn = void (*)(object *, object *, object *, t_pt, long);

void clickscreen_tell(t_clickscreen *x, symbol *s, object *view, t_pt pt, long modifiers)
{
    if (!x->listener)
        return;
    // A listener without a method of that name is skipped silently. One that has it must take
    // exactly the arguments of listener_fn, with the point passed by value, because the cast
    // removes any checking by the compiler.
    if (method m = zgetfn(x->listener, s))
        ((listener_fn)(void *)m)(x->listener, (object *)x, view, pt, modifiers);
}

void clickscreen_mousedown(t_clickscreen *x, object *view, t_pt pt, long modifiers)
{
    clickscreen_tell(x, gensym("clickscreen_mousedown"), view, pt, modifiers);
}

void clickscreen_mouseup(t_clickscreen *x, object *view, t_pt pt, long modifiers)
{
    clickscreen_tell(x, gensym("clickscreen_mouseup"), view, pt, modifiers);
}

void *clickscreen_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_clickscreen *)object_alloc(s_clickscreen);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // The first argument is passed over and the dictionary is looked for among the rest. Its
    // attributes, the listener among them, are applied before the box is declared ready.
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void clickscreen_free(t_clickscreen *x)
{
    jbox_free(&x->b);
}

// Drawing nothing keeps the picture under the click screen visible.
void clickscreen_paint(t_clickscreen *, object *) {}

/* ---------------------------------------------------------------- svgcolor */

struct SvgColours {
    // Each pair is a source colour and its replacement. One instance is shared by a box and its
    // components in all views, so a pair added later shows at their next paint.
    std::vector<std::pair<juce::Colour, juce::Colour>> global, off;
    // Once set, this replaces the target of every pair in off: a pair from red to grey then paints
    // red as offTarget.
    juce::Colour offTarget;
    bool offTargetSet = false;
};

class SvgStandInComponent : public juce::Component {
public:
    SvgStandInComponent(std::unique_ptr<juce::Drawable> d, std::shared_ptr<SvgColours> c)
        : drawable(std::move(d)), colours(std::move(c))
    {
        // Neither the component nor its children take clicks, so they reach what lies around it.
        setInterceptsMouseClicks(false, false);
    }
    void paint(juce::Graphics &g) override
    {
        // Without a drawable for the icon, the component stays blank.
        if (!drawable)
            return;
        // The colours are changed on a copy made at each paint. The drawable keeps its source
        // colours, so the pairs can be matched against them again after the lists change.
        DrawableRemapper remapper(drawable.get());
        for (const auto &m : colours->global)
            remapper.setMapColor(m.first, m.second);
        for (const auto &m : colours->off)
            remapper.setMapColor(m.first, colours->offTargetSet ? colours->offTarget : m.second);
        if (auto copy = remapper.createRemappedCopy())
            copy->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

private:
    std::unique_ptr<juce::Drawable> drawable;
    std::shared_ptr<SvgColours> colours;
};

typedef struct _svgstandin {
    t_jbox b;
    symbol *filename;
    t_atom_long draggable;
    double offremap[4];
    double mouseoverremap[4];
    // A pointer to the shared pointer, because object_alloc hands out the record without running
    // C++ constructors. svg_new makes it and svg_free deletes it.
    std::shared_ptr<SvgColours> *colours;   // shared with the components
} t_svgstandin;

plixclass *s_svgcolor = nullptr;

juce::Colour standin_colourof(const double *c)
{
    return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
}

void standin_remap(t_svgstandin *x, std::vector<std::pair<juce::Colour, juce::Colour>> &into, long argc, atom *argv)
{
    // Eight numbers are needed, four for the source colour and four for its replacement: 1 0 0 1 0
    // 0 1 1 maps opaque red to opaque blue. Shorter lists are ignored, and extra numbers are not
    // read.
    if (argc < 8 || !argv)
        return;
    double v[8];
    for (int i = 0; i < 8; i++)
        v[i] = atom_getfloat(argv + i);
    into.emplace_back(standin_colourof(v), standin_colourof(v + 4));
    jbox_redraw(&x->b);
}

void svg_remap_global(t_svgstandin *x, symbol *, long argc, atom *argv)
{
    standin_remap(x, (*x->colours)->global, argc, argv);
}

void svg_remap_off(t_svgstandin *x, symbol *, long argc, atom *argv)
{
    standin_remap(x, (*x->colours)->off, argc, argv);
}

void svg_remap_other(t_svgstandin *, symbol *, long, atom *)
{
    // The stand-in has one state: the click screen over it takes the pointer.
}

t_plixerr svg_setoffremap(t_svgstandin *x, void *attr, long argc, atom *argv)
{
    // The attribute's own storage is filled first, since the shared target is then computed from
    // offremap.
    jgraphics_attr_setrgba(x, (object *)attr, argc, argv);
    (*x->colours)->offTarget = standin_colourof(x->offremap);
    (*x->colours)->offTargetSet = true;
    jbox_redraw(&x->b);
    return PLIX_ERR_NONE;
}

void svg_newpatcherview(t_svgstandin *x, object *view)
{
    if (!view)
        return;
    // Each view gets its own component and drawable, while the colours are shared. The component
    // holds its own share, so it can still paint if it outlives the box.
    auto *c = new SvgStandInComponent(PatcherToolbarItemComponent::createDrawableForIcon(x->filename), *x->colours);
    c->setVisible(true);
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // A component without a parent was not taken by the view, so nobody else would delete it.
    if (!c->getParentComponent())
        delete c;
}

void svg_nothing(t_svgstandin *, object *) {}

void *svg_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_svgstandin *)object_alloc(s_svgcolor);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->filename = csym_emptyname;
    // The colours have to exist before the dictionary is read, because an "off_remap" entry runs
    // svg_setoffremap, which writes into them.
    x->colours = new std::shared_ptr<SvgColours>(std::make_shared<SvgColours>());
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    // Set after the dictionary, so that no entry in it can undo it.
    x->b.b_ignoreclick = 1;
    jbox_ready(&x->b);
    return x;
}

void svg_free(t_svgstandin *x)
{
    jbox_free(&x->b);
    // Only the box's share goes here. The colours themselves live on until the last component lets
    // go of them.
    delete x->colours;
    x->colours = nullptr;
}

void standin_addcolour(plixclass *c, const char *name, long offset, method setter)
{
    // The offset must point at four doubles in the record. An attribute that could not be made is
    // left out.
    if (object *a = attr_offset_array_new(name, csym_float64, 4, 0, nullptr, setter, 0, offset))
        class_addattr(c, a);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void searchrow_standins_register(void)
{
    assert(systhread_ismainthread());
    // A second call does nothing, and a box class already registered under the name is left in
    // place.
    if (!s_clickscreen && !class_findbyname(csym_box, gensym("clickscreen"))) {
        plixclass *c = class_new("clickscreen", PLIX_METHOD(clickscreen_new), PLIX_METHOD(clickscreen_free),
                                 (long)sizeof(t_clickscreen), nullptr, A_GIMME, 0);
        jbox_initclass(c, 0);
        class_addmethod(c, PLIX_METHOD(clickscreen_mousedown), "mousedown", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clickscreen_mouseup), "mouseup", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clickscreen_paint), "paint", A_CANT, 0);
        class_addattr(c, attr_offset_new("listener", csym_object, 0, nullptr, nullptr,
                                         (long)offsetof(t_clickscreen, listener)));
        class_register(csym_box, c);
        s_clickscreen = c;
    }
    if (!s_svgcolor && !class_findbyname(csym_box, gensym("svgcolor"))) {
        plixclass *c = class_new("svgcolor", PLIX_METHOD(svg_new), PLIX_METHOD(svg_free), (long)sizeof(t_svgstandin),
                                 nullptr, A_GIMME, 0);
        jbox_initclass(c, 0);
        class_addmethod(c, PLIX_METHOD(svg_remap_global), "remap_global", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(svg_remap_off), "remap_off", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(svg_remap_other), "remap_mouseover", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(svg_newpatcherview), "newpatcherview", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(svg_nothing), "freepatcherview", A_CANT, 0);
        class_addattr(c, attr_offset_new("filename", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(t_svgstandin, filename)));
        class_addattr(c, attr_offset_new("draggable", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(t_svgstandin, draggable)));
        // This attribute has its own setter because the value must also reach the shared colours.
        // The mouseover one is only stored, as painting does not use it.
        standin_addcolour(c, "off_remap", (long)offsetof(t_svgstandin, offremap), PLIX_METHOD(svg_setoffremap));
        standin_addcolour(c, "mouseover_remap", (long)offsetof(t_svgstandin, mouseoverremap),
                   PLIX_METHOD(jgraphics_attr_setrgba));
        class_register(csym_box, c);
        s_svgcolor = c;
    }
}

PLIX_EXTERN_C_END
