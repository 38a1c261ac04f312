/*
** The lesson list and the lesson bubble (lessonlist.h). The box asks its browser (the lessons sidebar, its
** "browser" attribute) for the row count and the rows through "getitemcount" and "getlessonentry"; the
** component holds the box only through a pointer the box clears when it goes.
*/
#include "ui/windows/lessons/lessonlist.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace lesson_list {
namespace {

// Shows lessons as a scrolling list inside a patcher box, and a single lesson as a timed bubble.
// The list stores no rows: the count and the entries are fetched from the box's browser object
// whenever they are needed. Mouse events update hover state in the list model, which painting
// reads back; a release over a row travels through the box's "itemclicked" to the browser's
// "showlesson". Box and component may go in either order, so each clears the link to itself on the
// way out. The class must be registered before a box can be made.
class LessonListComponent;

// l_box has to stay the first member, since the struct is cast to and from object * and handed to
// the box code.
typedef struct _lessonlist {
    t_jbox l_box;
    // Made in ll_new, deleted in ll_free. The inner pointer turns null by itself when the
    // component is deleted.
    juce::Component::SafePointer<LessonListComponent> *l_component;
    object *l_browser;   /* attribute "browser"; not owned */
} t_lessonlist;

// Null until lessonlist_initclass has run; until then ll_list_of finds no list and ll_new makes
// none.
plixclass *s_class = nullptr;

// A checked cast: null, or an object of another class, gives null, so the public functions below
// can be handed any object.
t_lessonlist *ll_list_of(object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_lessonlist *>(o) : nullptr;
}

// The colour starts as the fallback, which therefore stands whenever the lookup leaves it
// untouched.
juce::Colour ll_named(const char *name, juce::Colour fallback)
{
    juce::Colour c = fallback;
    jcolor_getjucecolor(gensym(name), &c);
    return c;
}

juce::Font ll_sysfont(float size, bool bold)
{
    return juce::Font(systemfontname(), size, bold ? juce::Font::bold : juce::Font::plain);
}

/* The entry of the browser's filtered lessons at the row, or null. */
LessonRef ll_entry_at(t_lessonlist *x, long row)
{
    LessonRef e;
    // Only negative rows are refused here; the upper end is left to the browser. An entry that
    // stays empty makes lessonlist_row answer with ok false.
    if (x && x->l_browser && row >= 0 && zgetfn(x->l_browser, gensym("getlessonentry")))
        object_method(x->l_browser, gensym("getlessonentry"), (t_atom_long)row, &e);
    return e;
}

// Without a box, a browser or the method the count is 0, so a detached list is simply empty.
long ll_item_count(t_lessonlist *x)
{
    t_atom_long n = 0;
    if (x && x->l_browser && zgetfn(x->l_browser, gensym("getitemcount")))
        object_method(x->l_browser, gensym("getitemcount"), &n);
    return (long)n;
}

// A null surface gives an invalid image, which the caller has to test for before drawing.
juce::Image ll_image_of(t_jsurface *s)
{
    juce::Image *img = s ? jgraphics_image_from_surface(s) : nullptr;
    return img ? *img : juce::Image();
}

juce::Colour ll_statecolour(long state)
{
    return lessonlist_statecolour(state);
}

// Feeds the list box and keeps the hover state. The component writes that state, painting only
// reads it.
class LessonList : public juce::ListBoxModel {
public:
    explicit LessonList(t_lessonlist *box) : box_(box) {}
    ~LessonList() override = default;

    int getNumRows() override { return (int)ll_item_count(box_); }

    void paintListBoxItem(int row, juce::Graphics &g, int w, int h, bool) override
    {
        rowwidth = w;
        // The stripe is filled before the row is fetched, so a row whose lesson is missing still
        // gets its background. Row 0 takes the "row2" colour.
        g.fillAll(ll_named(row % 2 == 0 ? "lessonbrowser_row2_background" : "lessonbrowser_row1_background",
                        row % 2 == 0 ? juce::Colour(0xfff4f4f4) : juce::Colour(0xffe9e9e9)));
        const LessonRow item = lessonlist_row(reinterpret_cast<object *>(box_), row);
        if (!item.ok)
            return;
        const juce::Colour text = ll_named("patcherbrowser_results_textcolor", juce::Colour(0xff202020));
        // A new lesson's title moves right to clear the badge, whose disc spans x 14 to 29. The
        // text width shrinks by the same amount: at w = 400 the title runs from 37 to 260 or from
        // 17 to 260, short of the picture at 270.
        const int m = item.isnew ? 37 : 17;
        if (item.isnew) {
            // The badge: a red disc centred in 9, 8, 25, 25.
            g.setColour(juce::Colours::red);
            g.fillEllipse(juce::Rectangle<float>(9, 8, 25, 25).reduced(5.0f));
        }
        g.setColour(text);
        g.setFont(ll_sysfont(13, true));
        g.drawFittedText(juce::String::fromUTF8(item.title.c_str()), m, 10, w - 140 - m, 20,
                         juce::Justification::centredLeft, 1);
        g.setFont(ll_sysfont(13, false));
        g.drawFittedText(juce::String::fromUTF8(item.description.c_str()), 17, 30, w - 157, 40,
                         juce::Justification::centredLeft, 2);
        juce::AttributedString line;
        // Only state 0, a lesson not started, is set in plain type; the other states are bold.
        line.append(juce::String::fromUTF8(item.statetext.c_str()), ll_sysfont(13, item.state != 0),
                    ll_statecolour(item.state));
        if (!item.date.empty()) {
            line.append("  ", ll_sysfont(13, false), text);
            line.append(juce::String::fromUTF8(item.date.c_str()), ll_sysfont(13, false), text);
        }
        line.setJustification(juce::Justification::centredLeft);
        line.draw(g, juce::Rectangle<float>(17, 70, (float)(w - 157), 20));
        if (item.surface) {
            const juce::Image img = ll_image_of(item.surface);
            // The whole picture is stretched to 130 by the row height, whatever its own
            // proportions.
            if (img.isValid())
                g.drawImage(img, w - 130, 0, 130, h, 0, 0, img.getWidth(), img.getHeight());
        }
        if (row == mouserow) {
            // The play disc covers x from w - 87 to w - 42 and y from 25 to 70. handleMouse tests
            // the same square, so the numbers must change together.
            const juce::Rectangle<float> circle((float)(w - 87), 25, 45, 45);
            g.setColour(juce::Colours::white.withAlpha(overplay ? 0.9f : 0.64f));
            g.fillEllipse(circle);
            g.setColour(juce::Colours::darkgrey);
            g.drawEllipse(circle, 5.0f);
            juce::Path p;
            p.addTriangle((float)(w - 70), 38, (float)(w - 53), 48, (float)(w - 70), 58);
            g.fillPath(p);
        }
    }

    void selectedRowsChanged(int) override {}

    /* Sets the mouse row and flags; true when any changed. */
    bool setMouseInsideRow(int row, bool pressed, bool play)
    {
        // Compared before the fields are overwritten; callers use the answer to skip repaints
        // while the mouse moves within one area.
        const bool changed = row != mouserow || pressed != mousepressed || play != overplay;
        mouserow = row;
        mousepressed = pressed;
        overplay = play;
        return changed;
    }

    void forget() { box_ = nullptr; }
    t_lessonlist *box() const { return box_; }

    // -1 means that the mouse is over no row.
    int mouserow = -1;
    bool mousepressed = false, overplay = false;
    int rowwidth = 0;

private:
    t_lessonlist *box_;
};

class LessonListComponent : public juce::Component {
public:
    explicit LessonListComponent(t_lessonlist *box) : box_(box), model_(box)
    {
        list_.setModel(&model_);
        // The offsets in paintListBoxItem and the play test in handleMouse are laid out for this
        // height.
        list_.setRowHeight(100);
        list_.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        // The true asks for events from nested children too. The row components lie on top and
        // would otherwise keep the mouse to themselves.
        list_.addMouseListener(this, true);
        addAndMakeVisible(list_);
    }
    ~LessonListComponent() override
    {
        list_.removeMouseListener(this);
        // model_ is declared after list_ and so is destroyed before it; the list box must let go
        // of the model first.
        list_.setModel(nullptr);
        // The box's pointer is cleared only if it still names this component, so that one made for
        // another view is not lost.
        if (box_ && box_->l_component && box_->l_component->getComponent() == this)
            *box_->l_component = nullptr;
    }

    void mouseMove(const juce::MouseEvent &e) override { handleMouse(e, false); }
    void mouseEnter(const juce::MouseEvent &e) override { handleMouse(e, false); }
    void mouseExit(const juce::MouseEvent &e) override { handleMouse(e, false); }
    void mouseDown(const juce::MouseEvent &e) override { handleMouse(e, true); }
    void mouseUp(const juce::MouseEvent &e) override
    {
        // Refreshes the mouse row from the release point. A release outside the rows leaves -1 and
        // opens nothing; otherwise the row under the release counts, not the one pressed, and
        // anywhere in it will do.
        handleMouse(e, false);
        const int row = model_.mouserow;
        if (row >= 0 && box_) {
            const juce::Point<int> p = e.getEventRelativeTo(&list_).getPosition();
            object_method(reinterpret_cast<object *>(box_), gensym("itemclicked"), (t_atom_long)row,
                          (t_atom_long)p.x, (t_atom_long)p.y);
        }
    }
    void resized() override { list_.setBounds(getLocalBounds()); }

    void updateList()
    {
        list_.deselectAllRows();
        list_.updateContent();
        list_.scrollToEnsureRowIsOnscreen(0);
        // An explicit repaint is needed because a new filter can give the same number of rows with
        // different lessons in them.
        list_.repaint();
    }
    void repaintRow(int row) { list_.repaintRow(row); }
    void forget()
    {
        box_ = nullptr;
        // The model has its own copy of the box pointer, so both must be cleared.
        model_.forget();
    }
    juce::ListBox &listBox() { return list_; }
    LessonList &model() { return model_; }

private:
    void handleMouse(const juce::MouseEvent &e, bool pressed)
    {
        // Events arrive from this component or from a nested child, each with its own origin, so
        // the point is first brought into the list's coordinates.
        const juce::Point<int> p = e.getEventRelativeTo(&list_).getPosition();
        // 1.
        if (!list_.getLocalBounds().contains(p)) {
            if (model_.setMouseInsideRow(-1, false, false))
                list_.repaint();
            return;
        }
        // 2.
        const int row = list_.getRowContainingPosition(p.x, p.y);
        // The list box remembers the count from its last update, while getNumRows asks the browser
        // now; the row must pass the current count as well.
        if (row >= 0 && row < model_.getNumRows()) {
            const juce::Rectangle<int> r = list_.getRowPosition(row, true);
            const int dx = p.x - r.getX(), dy = p.y - r.getY(), w = r.getWidth();
            // With w = 400 the play area is dx 313 to 357 and dy 25 to 69, measured from the row's
            // own corner, so scrolling does not matter.
            const bool play = w - 87 <= dx && dx < w - 42 && 25 <= dy && dy < 70;
            if (model_.setMouseInsideRow(row, pressed, play))
                list_.repaint();
            return;
        }
        // 3.
        const bool was = model_.mouserow >= 0;
        model_.setMouseInsideRow(-1, false, false);
        if (was)
            list_.repaint();
    }

    t_lessonlist *box_;
    juce::ListBox list_{juce::String()};
    LessonList model_;
};

LessonListComponent *ll_component_of(t_lessonlist *x)
{
    return x && x->l_component ? x->l_component->getComponent() : nullptr;
}

/* ---- the box's methods ---- */

void ll_newpatcherview(t_lessonlist *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new LessonListComponent(x);
    c->setVisible(true);
    // The cast fixes the pointer type before it passes through an untyped call.
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    // Having a parent is the sign that the view accepted the component. Without one nobody owns
    // it, so it is deleted here and l_component stays as it was.
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    *x->l_component = c;
}

void ll_nothing(t_lessonlist *, object *) {}

void *ll_notify(t_lessonlist *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The name is asked for only when data answers "getname". Whatever the message, it goes on to
    // jbox_notify afterwards.
    if (msg == csym_attr_modified && data && zgetfn((object *)data, csym_getname) &&
        (symbol *)object_method(data, csym_getname) == gensym("patching_rect"))
        if (LessonListComponent *c = ll_component_of(x))
            c->resized();
    return jbox_notify(&x->l_box, s, msg, sender, data);
}

// Does nothing while the box has no component; one made later fetches its rows afresh.
void ll_refresh(t_lessonlist *x)
{
    if (LessonListComponent *c = ll_component_of(x))
        c->updateList();
}

void ll_repaintrow(t_lessonlist *x, t_atom_long row)
{
    if (LessonListComponent *c = ll_component_of(x))
        c->repaintRow((int)row);
}

void ll_getitemcount(t_lessonlist *x, t_atom_long *count)
{
    if (count)
        *count = ll_item_count(x);
}

// The click position is ignored: the whole row opens the lesson.
void ll_itemclicked(t_lessonlist *x, t_atom_long row, t_atom_long, t_atom_long)
{
    if (x->l_browser && zgetfn(x->l_browser, gensym("showlesson")))
        object_method(x->l_browser, gensym("showlesson"), row);
}

void *ll_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_class)
        return nullptr;
    auto *x = static_cast<t_lessonlist *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->l_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->l_box.b_firstin = &x->l_box.b_ob;
    x->l_component = new juce::Component::SafePointer<LessonListComponent>();
    // Must come before the attributes are read, since the dictionary may set "browser" and a later
    // null would wipe it.
    x->l_browser = nullptr;
    attr_dictionary_process(x, d);
    jbox_ready(&x->l_box);
    return x;
}

void ll_free(t_lessonlist *x)
{
    // The component is told first, so that it no longer reaches back to the box while jbox_free
    // takes it down. The pointer holder is deleted last, so a message arriving meanwhile can still
    // look through it.
    if (LessonListComponent *c = ll_component_of(x))
        c->forget();
    jbox_free(&x->l_box);
    delete x->l_component;
    x->l_component = nullptr;
}

} // namespace
} // namespace lesson_list

juce::Colour lessonlist_statecolour(long state)
{
    // Until a theme names them: slate for a lesson not started, amber started, green completed, blue in progress.
    static const juce::Colour fallback[] = {juce::Colour(0xff7f8c99), juce::Colour(0xffe0a030),
                                            juce::Colour(0xff3fae49), juce::Colour(0xff3d8fd6)};
    // A state outside 0 to 3 counts as 0 for both the name and the fallback: 7 gives slate.
    const long s = state >= 0 && state < 4 ? state : 0;
    return lesson_list::ll_named(lessoncatalogue_statecolourname(s)->s_name, fallback[s]);
}

std::string lessonlist_description(const LessonEntry &e)
{
    // With no estimate the description stays bare; "Basics" with 10 becomes "Basics (10 minutes)".
    // The combined text is held to 499 bytes.
    if (e.estimatedtime == 0)
        return e.description;
    char buf[500];
    std::snprintf(buf, sizeof buf, "%s (%ld minutes)", e.description.c_str(), e.estimatedtime);
    return buf;
}

LessonRow lessonlist_row(object *box, long row)
{
    using namespace lesson_list;
    LessonRow r;
    // A null or foreign box, or a row without an entry, ends in an empty row with ok false;
    // callers must check that before using the rest.
    LessonRef e = ll_entry_at(ll_list_of(box), row);
    if (!e)
        return r;
    r.ok = true;
    r.surface = e->surface;
    r.title = e->title ? e->title->s_name : "";
    r.description = lessonlist_description(*e);
    t_datetime d{};
    // Fills in the state as well as the date, so it has to run before the state text is looked up.
    // A zero result means there is no date to show.
    const long dated = lessoncatalogue_status(e.get(), &d, &r.state);
    r.statetext = lessoncatalogue_statetext(r.state);
    if (dated) {
        char buf[512];
        sysdateformat_formatdatetime(&d, 0, 0, buf, sizeof buf);
        r.date = buf;
    }
    r.isnew = e->isnew != 0;
    return r;
}

juce::Component *lessonlist_component(object *box)
{
    using namespace lesson_list;
    return ll_component_of(ll_list_of(box));
}

long lessonlist_mouserow(object *box, bool *overplay)
{
    using namespace lesson_list;
    LessonListComponent *c = ll_component_of(ll_list_of(box));
    // Written even when there is no component, as false, so the caller never reads a stale flag.
    if (overplay)
        *overplay = c && c->model().overplay;
    return c ? c->model().mouserow : -1;
}

void lessonlist_initclass(void)
{
    using namespace lesson_list;
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("lessonlist", PLIX_METHOD(ll_new), PLIX_METHOD(ll_free), (long)sizeof(t_lessonlist),
                             nullptr, A_GIMME, 0);
    // Makes creation pass a dictionary, without which ll_new returns null.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0x40000);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 100.");
    // With no getter or setter the value goes straight into l_browser, and no reference is taken.
    if (object *a = attr_offset_new("browser", csym_object, 0, nullptr, nullptr, (long)offsetof(t_lessonlist, l_browser)))
        class_addattr(c, a);
    class_addmethod(c, PLIX_METHOD(ll_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(ll_repaintrow), "repaintrow", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_getitemcount), "getitemcount", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(ll_itemclicked), "itemclicked", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so that the class counts as present only once it is complete and registered; a
    // second call then returns early.
    s_class = c;
}

/* ---- the bubble ---- */

LessonBubble::LessonBubble(LessonRef lesson) : lesson_(std::move(lesson))
{
    setAllowedPlacement(juce::BubbleComponent::below);
    juce::Colour bg(0xfff0f0f0);
    jcolor_getjucecolor(gensym("toolbar_background_inactive"), &bg);
    // This is the shared default look, so the colour also reaches other bubbles that draw with it.
    juce::LookAndFeel::getDefaultLookAndFeel().setColour(juce::BubbleComponent::backgroundColourId, bg);
}

LessonBubble::~LessonBubble()
{
    stopTimer();
}

void LessonBubble::getContentSize(int &w, int &h)
{
    using namespace lesson_list;
    const juce::String title = juce::String::fromUTF8(lesson_ && lesson_->title ? lesson_->title->s_name : "");
    // The font must match the title font in paintContent, or the width would not fit. A title 90
    // wide gives 105 and is raised to 130; one of 200 gives 215.
    const int tw = ll_sysfont(14, true).getStringWidth(title) + 15;
    w = juce::jmax(130, tw);
    h = 78;
}

void LessonBubble::paintContent(juce::Graphics &g, int w, int)
{
    using namespace lesson_list;
    if (!lesson_)
        return;
    long state = 0;
    // Read at each paint, so a bubble redrawn after a change shows the new state. The date is not
    // wanted, hence the null.
    lessoncatalogue_status(lesson_.get(), nullptr, &state);
    g.setFont(ll_sysfont(13, false));
    g.setColour(ll_statecolour(state));
    g.drawText(juce::String::fromUTF8(lessoncatalogue_statetext(state)), 5, 3, w - 3, 15,
               juce::Justification::centredLeft, true);
    const juce::Colour text = ll_named("patcherbrowser_results_textcolor", juce::Colour(0xff202020));
    g.setFont(ll_sysfont(14, true));
    g.setColour(text);
    g.drawText(juce::String::fromUTF8(lesson_->title ? lesson_->title->s_name : ""), 5, 20, w - 3, 18,
               juce::Justification::centredLeft, true);
    // Without an estimate the third line stays blank; the bubble keeps its height.
    if (lesson_->estimatedtime != 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%ld minutes", lesson_->estimatedtime);
        g.setFont(ll_sysfont(13, false));
        g.drawText(buf, 5, 45, w - 3, 15, juce::Justification::centredLeft, true);
    }
}

void LessonBubble::showAt(juce::Point<int> screen, int ms)
{
    setPosition(screen, 10);
    setVisible(true);
    // Showing again while visible restarts the countdown from the full time.
    startTimer(ms);
}

void LessonBubble::timerCallback()
{
    // A JUCE timer repeats until stopped, so the first tick ends it. The bubble is only hidden
    // here; deleting it is left to its owner.
    stopTimer();
    setVisible(false);
}
