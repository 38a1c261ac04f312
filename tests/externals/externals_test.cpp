// The built-in package's box classes, loaded by name from their bundles as the loader finds any plug-in: what
// the console, lesson, tour and help panels send them and rely on. A comment shows its text and cuts it with a
// suffix to a width without splitting a character; a panel fills its rectangle; a line crosses its box; a
// button, a check box, a text button and a range slider tell their clients of a click; a movie box without a
// player answers a duration of 0 and never plays. Each has one inlet, and what a cord brings to it sets it.
// Their pictures come from an off-screen patcher view and are also written to the build tree.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "externals/sender_helper.h"
#include "files/files.h"
#include "graphics/fonts/jfont.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "kernel/containers/linklist.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace externals_tests {
namespace {

/* Records the notices it hears from what it is attached to. */
struct Listener {
    object ob;
    // Borrowed, not owned: it points at the fixture's vector, so the listener must be freed before
    // that vector goes, as TearDown does.
    std::vector<std::string> *heard;
};

// Keeps only the name of the notice and drops the sender and the data. One listener may watch
// several boxes, so a test must clear the vector between steps to know which box spoke.
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    x->heard->push_back(msg->s_name);
    return nullptr;
}

// The class is built and registered once, in a function-local static, because every test makes its
// own listener but the class outlives them all.
Listener *listener_new(std::vector<std::string> *heard)
{
    static plixclass *c = [] {
        plixclass *k = class_new("externalstest_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    auto *x = (Listener *)object_alloc(c);
    x->heard = heard;
    return x;
}

// Looks up the box's method and calls it through a typed pointer, because the point is passed by
// value. The view does no hit testing here: the box gets the coordinates as given, even when they
// lie outside it, with no modifiers.
void call_mouse(object *box, const char *message, double x, double y, object *view)
{
    using mouse_fn = void (*)(object *, object *, t_pt, long);
    method m = zgetfn(box, gensym(message));
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its own
    // check of the notices then decides.
    ASSERT_NE(m, nullptr) << message;
    ((mouse_fn)(void *)m)(box, view, t_pt{x, y}, 0);
}

// Compares channel by channel, bounds included, and ignores alpha. With t = 60, blue (0, 0, 255)
// matches (60, 60, 195) but not (61, 0, 255).
bool near(juce::Colour a, juce::Colour b, int t = 10)
{
    return std::abs(a.getRed() - b.getRed()) <= t && std::abs(a.getGreen() - b.getGreen()) <= t &&
           std::abs(a.getBlue() - b.getBlue()) <= t;
}

// The JUCE initialiser and the search folder are shared by the whole suite, while each test gets a
// fresh patcher. The view and the listener are made only when a test first needs them.
class Externals : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Comes before any test can build a view or paint an image, and is deleted only after the
        // last test has torn its view down.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        char file[MAX_FILENAME_CHARS] = "";
        ASSERT_EQ(path_frompathname(PLIX_TEST_EXTERNALS, &folder_, file), 0) << PLIX_TEST_EXTERNALS;
        // make() gives only class names, so the loader has to reach the bundles through the search
        // path. TearDownTestSuite takes the same folder out again.
        path_addsearchpath(folder_, 0);
    }
    static void TearDownTestSuite()
    {
        path_remove(path_searchlist(), folder_, 0);
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        // The view was built on the patcher, so it goes first. Left to the fixture's destructor,
        // it would outlive the patcher freed at the end of this method.
        view.reset();
        if (listener) {
            // Detaching happens while both sides still exist: the listener is freed next, and the
            // patcher that holds the boxes after it.
            for (object *o : attached)
                object_detach_byptr(listener, o);
            object_free(listener);
        }
        object_free(patcher);
    }
    object *make(const char *text)
    {
        // The text is passed as an argument, not as the format, so a percent sign in it would be
        // taken literally. On failure the check is recorded and null returned, which is why
        // callers assert the result before using it.
        object *b = newobject_sprintf((object *)patcher, "%s", text);
        EXPECT_NE(b, nullptr) << "the loader found no bundle for: " << text;
        return b;
    }
    // One listener serves all the boxes of a test, so their notices land in a single vector in the
    // order they are sent.
    void listenTo(object *o)
    {
        if (!listener)
            listener = listener_new(&heard);
        // The first call registers and attaches in one step. When it returns null, the plain
        // attach is used instead.
        if (object_attach_byptr_register(listener, o, csym_nobox) == nullptr)
            object_attach_byptr(listener, o);
        attached.push_back(o);
    }
    /* The box's content as the view paints it (the box component's margin taken off). */
    juce::Image picture(object *box, const char *name)
    {
        // Built on the first picture and kept for the rest of the test. The last test adds boxes
        // after this point, so the view also has to have components for boxes made later.
        if (!view) {
            view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
            view->getCanvas().setSize(500, 400);
        }
        // This method returns a value, so it can't use a fatal assertion: the failure is recorded
        // and an invalid image returned.
        BoxComponent *c = view->getNotices().componentOf((t_jbox *)box);
        EXPECT_NE(c, nullptr);
        if (!c)
            return {};
        juce::Image img(juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
        {
            // The inner scope ends the drawing context before the image is saved and read.
            juce::Graphics g(img);
            // Opaque black under the box makes unpainted pixels recognisable. The line test relies
            // on it to show that nothing is drawn off the line.
            g.fillAll(juce::Colours::black);
            c->paintEntireComponent(g, true);
        }
        // Saved before cropping, so the written picture still includes the margin.
        plix_gui_harness::saveImage(img, juce::String("externals_") + name);
        // Taking the margin off each side makes pixel (0, 0) the box's own corner, so the tests
        // can sample in box coordinates.
        const int m = c->getMarginForScreen();
        return img.getClippedImage(juce::Rectangle<int>(m, m, img.getWidth() - 2 * m, img.getHeight() - 2 * m));
    }
    // Null until picture() has run once in the test, so a test that passes a view to mouse methods
    // must paint something first.
    object *viewObject() { return view ? view->getViewObject() : nullptr; }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    static short folder_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    Listener *listener = nullptr;
    std::vector<object *> attached;
    std::vector<std::string> heard;
};

juce::ScopedJuceInitialiser_GUI *Externals::gui_ = nullptr;
short Externals::folder_ = 0;

TEST_F(Externals, ACommentCutsItsTextToTheWidthWithTheSuffixOnACharacterBoundary)
{
    object *c = make("@plixclass comment @patching_rect 10 10 200 20 @fontname \"DejaVu Sans\" @fontsize 12 "
                     "@text hello");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(object_attr_getsym(c, gensym("displaytext"))->s_name, "hello");
    atom a;
    atom_setsym(&a, gensym("replaced"));
    object_method_typed(c, gensym("set"), 1, &a, nullptr);
    EXPECT_STREQ(object_attr_getsym(c, gensym("text"))->s_name, "replaced");
    // Same family and size as the box's attributes, so the widths measured here can be compared
    // with the cut the box made.
    t_jfont *font = jfont_create("DejaVu Sans", 0, 0, 12);
    ASSERT_NE(font, nullptr);
    auto width = [font](const std::string &s) {
        double w = 0, h = 0;
        jfont_text_measure(font, s.c_str(), &w, &h);
        return w;
    };
    // Two spaces and one three-byte UTF-8 character, 5 bytes in all.
    const std::string suffix = "  \xe2\x96\xbe";
    // In turn: a short text, one too long for its width, one made of two-byte characters where a
    // bytewise cut could split one, and a width of 1 that leaves room for no text.
    const struct {
        std::string text;
        long width;
    } cases[] = {
        {"Class", 100},
        {"a very long object name that cannot fit the value label", 96},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 60},
        {"nothing fits", 1},
    };
    for (const auto &k : cases) {
        atom av[3];
        atom_setsym(av, gensym(k.text.c_str()));
        atom_setlong(av + 1, k.width);
        atom_setsym(av + 2, gensym(suffix.c_str()));
        object_method_typed(c, gensym("setwithtruncation"), 3, av, nullptr);
        const std::string shown = object_attr_getsym(c, gensym("displaytext"))->s_name;
        SCOPED_TRACE(k.text + " in " + std::to_string(k.width) + ": " + shown);
        // Fatal, because the subtraction below is unsigned and would wrap round if the shown text
        // were shorter than the suffix.
        ASSERT_GE(shown.size(), suffix.size());
        EXPECT_EQ(shown.substr(shown.size() - suffix.size()), suffix) << "ends with the suffix";
        const std::string kept = shown.substr(0, shown.size() - suffix.size());
        EXPECT_EQ(k.text.compare(0, kept.size(), kept), 0) << "a prefix of the text";
        // Looks at the first byte left out: a UTF-8 continuation byte has the top bits 10, so
        // shifted by 6 it gives 2. Cutting C3 A9 after one byte leaves A9, which gives 2 and
        // fails; cutting after both leaves the next C3, which gives 3 and passes. If the whole
        // text was kept, byte 0 is tested instead, so the index stays in range.
        EXPECT_TRUE(kept.empty() || (unsigned char)k.text[kept.size() < k.text.size() ? kept.size() : 0] >> 6 != 2)
            << "never in the middle of a character";
        // With nothing kept only the suffix shows, and that may itself be wider than the limit, so
        // the width isn't checked.
        if (!kept.empty()) {
            EXPECT_LE(width(shown), (double)k.width);
        }
        if (kept.size() < k.text.size()) {
            // Finds the end of the first character left out. With 4 bytes kept of two-byte
            // characters, next starts at 5, finds a continuation byte there and moves to 6.
            size_t next = kept.size() + 1;
            while (next < k.text.size() && ((unsigned char)k.text[next] & 0xC0) == 0x80)
                next++;
            // Together with the check above this pins the cut from both sides: what is shown fits,
            // and one more character would not.
            EXPECT_GT(width(k.text.substr(0, next) + suffix), (double)k.width) << "the widest prefix that fits";
        }
    }
    jfont_destroy(font);
}

TEST_F(Externals, PanelsLinesAndCommentsDrawInTheirColours)
{
    // Rounding is off so that the pixel at (3, 3) lies in the fill and not outside a curved
    // corner.
    object *panel = make("@plixclass panel @patching_rect 10 10 100 40 @rounded 0 @bgcolor 1 0 0 1");
    object *line = make("@plixclass tarvix.line @patching_rect 10 80 100 10 @linecolor 0 0 1 1");
    object *comment = make("@plixclass comment @patching_rect 10 120 150 20 @fontsize 12 @textcolor 1 1 1 1 "
                           "@bgcolor 0 0.5 0 1 @text Patcher");
    object *movie = make("@plixclass imovie @patching_rect 10 160 200 80");
    ASSERT_TRUE(panel && line && comment && movie);
    const juce::Image p = picture(panel, "panel");
    EXPECT_TRUE(near(p.getPixelAt(3, 3), juce::Colours::red)) << "square corners filled";
    EXPECT_TRUE(near(p.getPixelAt(p.getWidth() / 2, p.getHeight() / 2), juce::Colours::red));
    const juce::Image l = picture(line, "line");
    // The wider tolerance accepts a blue channel down to 195, so the thin line needn't be at full
    // strength in the sampled pixel.
    EXPECT_TRUE(near(l.getPixelAt(l.getWidth() / 2, l.getHeight() / 2), juce::Colours::blue, 60)) << "across its middle";
    EXPECT_TRUE(near(l.getPixelAt(l.getWidth() / 2, 1), juce::Colours::black)) << "and nowhere else";
    const juce::Image c = picture(comment, "comment");
    // Counts bright pixels instead of expecting glyphs at fixed places. The background green has a
    // brightness of about 0.5, under the 0.8 limit, so only the white text adds to the count.
    int light = 0;
    for (int x = 0; x < c.getWidth(); x++)
        for (int y = 0; y < c.getHeight(); y++)
            light += c.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(light, 10) << "its text";
    EXPECT_TRUE(near(c.getPixelAt(c.getWidth() - 3, c.getHeight() - 3), juce::Colour::fromFloatRGBA(0, 0.5f, 0, 1)))
        << "over its background";
    const juce::Image m = picture(movie, "imovie");
    // Only the middle third of the height is searched; in an image 80 pixels high those are rows
    // 26 to 52. A bright edge at the top or bottom therefore can't pass for the text.
    int text = 0;
    for (int x = 0; x < m.getWidth(); x++)
        for (int y = m.getHeight() / 3; y < 2 * m.getHeight() / 3; y++)
            text += m.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT(text, 20) << "\"no movie player\" in its frame";
}

TEST_F(Externals, ClickableBoxesTellTheirClients)
{
    object *button = make("@plixclass tarvix.button @patching_rect 10 10 40 20 @hint \"Next\"");
    object *check = make("@plixclass radiogroup @patching_rect 10 40 20 20 @itemtype 1 @size 1");
    object *text = make("@plixclass textbutton @patching_rect 10 70 120 20 @text Go");
    object *range = make("@plixclass rslider @patching_rect 10 100 200 20 @min 0 @size 100");
    ASSERT_TRUE(button && check && text && range);
    picture(button, "button");   // the view whose clicks these are
    // Attached after the picture was taken, so notices from making and first painting the boxes
    // are not in the vector.
    for (object *o : {button, check, text, range})
        listenTo(o);
    EXPECT_STREQ(jbox_get_hint((t_jbox *)button)->s_name, "Next");
    call_mouse(button, "mousedown", 5, 5, viewObject());
    call_mouse(button, "mouseup", 5, 5, viewObject());
    // The whole vector is compared, so press and release together must give exactly one notice; a
    // second one would fail too.
    EXPECT_EQ(heard, std::vector<std::string>{"modified"}) << "a click on the button";
    heard.clear();
    call_mouse(button, "mousedown", 5, 5, viewObject());
    // The button is 40 wide, so x = 100 is well outside, although the press was inside.
    call_mouse(button, "mouseup", 100, 5, viewObject());
    EXPECT_TRUE(heard.empty()) << "released outside: no click";

    // Reads the first atom of the box's value, or gives -1 when there is none, which no expected
    // value equals. The atoms are handed to the caller, who frees them.
    auto value = [](object *o) {
        long ac = 0;
        atom *av = nullptr;
        object_getvalueof(o, &ac, &av);
        const t_atom_long v = ac > 0 ? atom_getlong(av) : -1;
        sysmem_freeptr(av);
        return v;
    };
    object_method(check, gensym("set"), (void *)1);
    EXPECT_EQ(value(check), 1);
    EXPECT_TRUE(heard.empty()) << "\"set\" tells no one";
    // The value was set to 1 just above, so the 0 read afterwards shows that a click toggles the
    // item instead of always ticking it.
    call_mouse(check, "mousedown", 5, 5, viewObject());
    EXPECT_EQ(heard, std::vector<std::string>{"modified"});
    EXPECT_EQ(value(check), 0) << "the click unticked it";
    heard.clear();

    call_mouse(text, "mousedown", 5, 5, viewObject());
    // Checked before the release: the press alone must already have told the client, under its own
    // message name. What the release sends is cleared without being checked.
    EXPECT_EQ(heard, std::vector<std::string>{"mousedown"});
    call_mouse(text, "mouseup", 5, 5, viewObject());
    heard.clear();

    atom ends[2];
    atom_setfloat(ends, 20);
    atom_setfloat(ends + 1, 70);
    // On a scale of 0 to 100, the pixel at a tenth of the width stands near 10, outside the range
    // 20 to 70, and the one at half the width near 50, inside it. Their colours must therefore
    // differ.
    object_method_typed(range, gensym("list"), 2, ends, nullptr);
    EXPECT_TRUE(heard.empty()) << "a range set tells no one";
    const juce::Image r = picture(range, "rslider");
    EXPECT_FALSE(near(r.getPixelAt(r.getWidth() / 10, r.getHeight() / 2), r.getPixelAt(r.getWidth() / 2, r.getHeight() / 2)))
        << "the range from 20 to 70 is drawn apart from the rest";
    // There is no release here: the press by itself has to change the range and send the notice.
    call_mouse(range, "mousedown", 50, 5, viewObject());
    EXPECT_EQ(heard, std::vector<std::string>{"modified"});
}

TEST_F(Externals, AMovieBoxWithoutAPlayerNeverPlays)
{
    object *movie = make("@plixclass imovie @patching_rect 10 10 160 120 @name clip.mov @autofit 1");
    ASSERT_NE(movie, nullptr);
    using duration_fn = double (*)(object *);
    using state_fn = void (*)(object *, char *, double *, double *);
    method d = zgetfn(movie, gensym("getdurationms"));
    method s = zgetfn(movie, gensym("getplaystate"));
    ASSERT_TRUE(d && s);
    EXPECT_EQ(((duration_fn)(void *)d)(movie), 0.0);
    atom a;
    atom_setfloat(&a, 0.25);
    // The seek comes before the resume, so the check below also shows that resuming without a
    // player leaves the position where it was.
    object_method_typed(movie, gensym("pos"), 1, &a, nullptr);
    object_method_typed(movie, gensym("resume"), 0, nullptr, nullptr);
    // The outputs start with values the test would reject, so it passes only if the method really
    // writes the playing flag and the position.
    char playing = 1;
    double position = -1, third = -1;
    ((state_fn)(void *)s)(movie, &playing, &position, &third);
    EXPECT_EQ(playing, 0) << "resumed, it still does not play";
    EXPECT_DOUBLE_EQ(position, 0.25);
    // Positions are fractions of the movie, so 3 lies past the end and has to be held at 1.
    atom_setfloat(&a, 3);
    object_method_typed(movie, gensym("pos"), 1, &a, nullptr);
    ((state_fn)(void *)s)(movie, &playing, &position, &third);
    EXPECT_DOUBLE_EQ(position, 1.0) << "a seek past the end is the end";
    // Starts at -1 so that the zeros expected below must have been written by the attribute's
    // getter.
    t_atom_long dim[2] = {-1, -1};
    EXPECT_EQ(object_attr_getlong_array(movie, gensym("moviedim"), 2, dim), 2);
    EXPECT_EQ(dim[0], 0);
    EXPECT_EQ(dim[1], 0);
    EXPECT_STREQ(object_attr_getsym(movie, gensym("name"))->s_name, "clip.mov");
}

TEST_F(Externals, EachBoxHasOneInletAndACordsMessageSetsIt)
{
    // Has to come before the first sender is made below, as the box is created by its class name.
    sender_register();
    // Gives -1 if the box has no such method, so the comparison fails instead of a null pointer
    // being called.
    auto movieAt = [](object *movie) {
        using state_fn = void (*)(object *, char *, double *, double *);
        method s = zgetfn(movie, gensym("getplaystate"));
        char playing = 1;
        double position = -1, third = -1;
        if (s)
            ((state_fn)(void *)s)(movie, &playing, &position, &third);
        return position;
    };
    auto valueOf = [](object *b) {
        long ac = 0;
        atom *av = nullptr;
        object_getvalueof(b, &ac, &av);
        const t_atom_long v = ac > 0 ? atom_getlong(av) : -1;
        sysmem_freeptr(av);
        return v;
    };
    // An invalid picture gives transparent black, which is near none of the colours expected, so a
    // box without a component fails its check.
    auto colourAtMiddle = [this](object *box, const char *name) {
        const juce::Image img = picture(box, name);
        return img.isValid() ? img.getPixelAt(img.getWidth() / 2, img.getHeight() / 2) : juce::Colour();
    };
    // Each case pairs a box with the text its sender sends. The check before shows that the box
    // isn't already in the state the message should bring; without it, a message that never
    // arrived could go unnoticed.
    const struct {
        const char *box;
        const char *message;
        std::function<void(object *)> before, after;
    } cases[] = {
        {"@plixclass comment @patching_rect 10 10 200 20 @text old", "set hello there",
         [](object *b) { EXPECT_STREQ(object_attr_getsym(b, gensym("text"))->s_name, "old"); },
         [](object *b) { EXPECT_STREQ(object_attr_getsym(b, gensym("displaytext"))->s_name, "hello there"); }},
        {"@plixclass panel @patching_rect 10 10 100 40 @bgcolor 1 0 0 1", "bgcolor 0 0 1 1",
         [&](object *b) { EXPECT_TRUE(near(colourAtMiddle(b, "panel_before"), juce::Colours::red)); },
         [&](object *b) { EXPECT_TRUE(near(colourAtMiddle(b, "panel_after"), juce::Colours::blue)); }},
        {"@plixclass tarvix.line @patching_rect 10 80 100 10 @linecolor 0 0 1 1", "linecolor 0 1 0 1",
         [&](object *b) { EXPECT_TRUE(near(colourAtMiddle(b, "line_before"), juce::Colours::blue, 60)); },
         [&](object *b) { EXPECT_TRUE(near(colourAtMiddle(b, "line_after"), juce::Colours::lime, 60)); }},
        {"@plixclass tarvix.button @patching_rect 10 10 40 20", "bang",
         [this](object *) { EXPECT_TRUE(heard.empty()); },
         [this](object *) { EXPECT_EQ(heard, std::vector<std::string>{"modified"}); }},
        {"@plixclass radiogroup @patching_rect 10 40 20 60 @size 3 @itemheight 16", "2",
         [&](object *b) { EXPECT_EQ(valueOf(b), 0); },
         [&](object *b) { EXPECT_EQ(valueOf(b), 2) << "the third item"; }},
        {"@plixclass textbutton @patching_rect 10 70 120 20 @text Go", "set Stop",
         [](object *b) { EXPECT_STREQ(object_attr_getsym(b, gensym("text"))->s_name, "Go"); },
         [](object *b) { EXPECT_STREQ(object_attr_getsym(b, gensym("text"))->s_name, "Stop"); }},
        {"@plixclass rslider @patching_rect 10 100 200 20 @min 0 @size 100", "20 70",
         [&](object *b) {
             // The tolerance of 2 is tighter than the default: before the message both sample
             // points must look the same, so the difference seen later comes from the range.
             const juce::Image r = picture(b, "rslider_before");
             EXPECT_TRUE(near(r.getPixelAt(r.getWidth() / 10, r.getHeight() / 2),
                              r.getPixelAt(r.getWidth() / 2, r.getHeight() / 2), 2));
         },
         [&](object *b) {
             const juce::Image r = picture(b, "rslider_after");
             EXPECT_FALSE(near(r.getPixelAt(r.getWidth() / 10, r.getHeight() / 2),
                               r.getPixelAt(r.getWidth() / 2, r.getHeight() / 2)))
                 << "the range from 20 to 70 is drawn apart from the rest";
         }},
        {"@plixclass imovie @patching_rect 10 10 160 120", "pos 0.5",
         [&](object *b) { EXPECT_DOUBLE_EQ(movieAt(b), 0.0); },
         [&](object *b) { EXPECT_DOUBLE_EQ(movieAt(b), 0.5); }},
    };
    // All cases share one patcher and one view, so boxes and cords pile up from case to case.
    // Overlapping boxes don't disturb the pictures, since each one paints a single component.
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.box) + " <- " + k.message);
        object *box = make(k.box);
        // The inner quotes keep a message of several words, such as "set hello there", together as
        // one attribute value.
        object *sender = newobject_sprintf((object *)patcher, "@plixclass externalstest_sender @patching_rect 300 10 "
                                           "40 20 @message \"%s\"", k.message);
        ASSERT_TRUE(box && sender);
        EXPECT_EQ(jbox_numinlets((t_jbox *)box), 1);
        listenTo(box);
        // Cords of earlier cases are still there, so the count is compared with its value just
        // before the connection and not with 1.
        const long cords = (long)linklist_getsize(patcher->p_lines);
        ASSERT_NE(jpatcher_doconnectobj(patcher, (t_jbox *)sender, 0, (t_jbox *)box, 0), nullptr)
            << "a cord reaches the inlet";
        ASSERT_EQ((long)linklist_getsize(patcher->p_lines), cords + 1);
        // Runs after the cord is in place, so it also shows that connecting alone changes nothing;
        // for the button it shows that no notice was sent.
        k.before(box);
        sender_send(sender);
        k.after(box);
        // Earlier boxes stay attached to the same listener, so the vector must be empty before the
        // next case, above all for the button's check.
        heard.clear();
    }
}

} // namespace
} // namespace externals_tests
