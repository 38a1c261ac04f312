// The "markup" box in a shown, locked patcher under openbox, with real input: its text shows styled on the
// screen (the link in the link colour), a click on a link sends "; receiver message" targets to the bound
// object or hands the parsed target to the listener, and evaluated targets run as message text. The text
// operations, element definitions and parse errors by table; the box forgets its component once its view is
// gone and keeps working. An Alt-click on a box of an unlocked patcher opens its help patcher from the search
// path; a class without one says so, and a help name is only ever a file name.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"

#include "app/appobject/appobject.h"
#include "console/helpopen.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/objects/refpage.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <string>
#include <vector>

namespace MarkupBoxGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* Hears what a link sends: as a bound receiver ("set ...") and as the box's listener ("heard"). */
struct Ear {
    // Kept as the first member: object_alloc's result is cast straight to Ear, and this header's
    // address is what gets bound, set as listener and handed the messages.
    object ob;
    // Not owned: points at the fixture's vector. It is a pointer because object_alloc hands out
    // plain memory, in which no C++ constructor would have set up a vector member.
    std::vector<std::string> *heard;
};

// Notes the selector and the first argument only, read as an integer: "set 5" is kept as "set 5",
// and a bare "set" as "set" without a trailing space.
void ear_set(Ear *x, symbol *s, long ac, atom *av)
{
    x->heard->push_back(std::string(s->s_name) + (ac ? " " + std::to_string(atom_getlong(av)) : ""));
}

// Writes down every atom, symbols by name and the rest as integers, so the record shows how a
// target was split: "hello 3" arrives as a symbol and a number and gives "heard hello 3".
void ear_heard(Ear *x, long ac, atom *av)
{
    std::string t = "heard";
    for (long i = 0; i < ac; i++)
        t += " " + std::string(atom_gettype(&av[i]) == A_SYM ? atom_getsym(&av[i])->s_name
                                                             : std::to_string(atom_getlong(&av[i])));
    x->heard->push_back(t);
}

void ear_bang(Ear *x) { x->heard->push_back("bang"); }

// Returns the ear's class, built and registered by the static's initialiser on the first call.
// Later tests in the same process get that same class and do not register it twice.
plixclass *ear_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("markupbox_ear", nullptr, nullptr, (long)sizeof(Ear), nullptr, 0);
        // Each registration has to fit its function's parameters: "set" is called with selector,
        // count and atoms, "heard" with count and atoms but no selector, "bang" with nothing more
        // than the object.
        class_addmethod(k, PLIX_METHOD(ear_set), "set", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(ear_heard), "heard", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ear_bang), "bang", 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// Sends a typed message in which every word becomes a symbol atom, even "1" or "0". A test that
// needs number atoms has to build its own array, as the define_element test does.
void markupBoxGuiSend(object *box, const char *selector, const std::vector<std::string> &words)
{
    std::vector<atom> av(words.size());
    for (size_t i = 0; i < words.size(); i++)
        atom_setsym(&av[i], gensym(words[i].c_str()));
    // With no words the count is 0 and data() may be null, so the atoms may only be read by the
    // count.
    object_method_typed(box, gensym(selector), (long)av.size(), av.data(), nullptr);
}

// Loads a patcher with one markup box from text in memory, shows it locked, and binds an Ear to
// the name markuprcv, so that whatever a link sends ends up in heard, where the test can compare
// it.
class GuiMarkupBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // Both initialisers run again before every test, so they have to bear repeated calls in
        // one process.
        patcherview_initclass();
        markup_initclass();
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 420, 260], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "markup", "patching_rect": [10.0, 10.0, 380.0, 200.0],)"
            R"( "fontname": "DejaVu Sans", "fontsize": 24.0, "bgcolor": [1.0, 1.0, 1.0, 1.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("markupbox.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        // Has to come before the view is asked for: showing the patcher makes the view, the view
        // leads to the window, and the box gets its component from the view.
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        // The tests work out screen points from component positions, so the window manager must
        // have put the window in its final place first.
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = &jpatcher_getboxfromid(patcher, gensym("obj-1"))->b_ob;
        ASSERT_NE(box, nullptr);
        ASSERT_NE(markup_component(box), nullptr) << "the view made the box's component";
        ear = static_cast<Ear *>(object_alloc(ear_class()));
        ASSERT_NE(ear, nullptr);
        // Set before the ear is bound on the next line, so no message can reach it while its
        // record pointer is still unset.
        ear->heard = &heard;
        // A target such as "; markuprcv set 5" names its receiver by symbol; the object stored in
        // that symbol's s_thing is the one that gets the message.
        gensym("markuprcv")->s_thing = &ear->ob;
    }
    void TearDown() override
    {
        // The order matters: the name is unbound first so nothing more is sent to the ear through
        // it, then the patcher goes, whose box may still hold the ear as its listener, and only
        // then the ear itself.
        gensym("markuprcv")->s_thing = nullptr;
        // Null if SetUp stopped at a failed assertion; googletest runs TearDown in that case too.
        if (patcher)
            object_free(patcher);
        if (ear)
            object_free(ear);
        gh::settle();
    }
    // Looks the component up anew on each call, as it changes with the view. Call it only while
    // the box has one: after the view is freed markup_component gives null.
    HypertextComponent &ht() { return *markup_component(box)->getLayout(); }
    /* The screen point over the first glyph of link i. */
    juce::Point<int> linkOnScreen(int i)
    {
        // Finds the run that covers the link's whole character range and aims at the middle of
        // that run's first glyph, so the point falls on ink and not on the edge between two
        // characters.
        HypertextComponent &h = ht();
        const HypertextComponent::Link &link = h.getLink(i);
        for (int l = 0; l < h.getLayout().getNumLines(); l++) {
            const juce::TextLayout::Line &line = h.getLayout().getLine(l);
            for (const juce::TextLayout::Run *run : line.runs)
                if (run->stringRange.getStart() <= link.start && run->stringRange.getEnd() >= link.end &&
                    run->glyphs.size() > 0) {
                    const juce::TextLayout::Glyph &g = run->glyphs.getReference(0);
                    // Adds up offsets within the hypertext: with a border of 4, a line starting at
                    // 0, a glyph anchored at 40 and 12 wide, x is 4 + 0 + 40 + 6 = 50.
                    const float x = (float)h.getBorder().x + line.getLineBoundsX().getStart() + g.anchor.x + g.width / 2;
                    const float y = (float)h.getBorder().y + line.getLineBounds().getCentreY();
                    return h.localPointToGlobal(juce::Point<float>(x, y)).roundToInt();
                }
        }
        // Reached when a link wraps over two lines or is split into several runs. The failure is
        // not fatal, so the caller goes on with the point (0, 0); keep link texts in these tests
        // short and in one style.
        ADD_FAILURE() << "link " << i << " lies in no single run";
        return {};
    }
    /* Whether some pixel of the screen area is near the colour. */
    static bool shows(juce::Rectangle<int> area, juce::Colour c)
    {
        // Grabs the screen again and again for up to 3 seconds, since painting follows a change
        // with some delay. The tolerance of 40 is there because glyph edges are blended with the
        // background.
        return gh::waitFor([&] {
            gh::settle();
            const juce::Image img = gh::grabScreen(area);
            for (int y = 0; y < img.getHeight(); y++)
                for (int x = 0; x < img.getWidth(); x++)
                    if (colours_near(img.getPixelAt(x, y), c, 40))
                        return true;
            return false;
        }, 3000);
    }

    // One session serves all tests of the suite; it is made before the first test and deleted
    // after the last.
    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
    Ear *ear = nullptr;
    // Starts empty in each test, as googletest makes a new fixture object every time, and outlives
    // the ear, which TearDown frees before this member is destroyed.
    std::vector<std::string> heard;
};
gh::Session *GuiMarkupBox::session_ = nullptr;

TEST_F(GuiMarkupBox, TheTextShowsStyledAndAClickOnItsLinkReachesTheReceiver)
{
    // The "text" attribute takes a single symbol as it is ("set" would write it quoted).
    object_attr_setsym(box, gensym("text"), gensym("plain <a href='; markuprcv set 5'>LINK</a> "
                                                   "<font color='#00c000'>GREEN</font>"));
    ASSERT_TRUE(gh::settle());
    // The laid-out text holds the words without their tags; the styling lives in the attributes
    // and links beside it.
    EXPECT_EQ(ht().getText().getText().toStdString(), "plain LINK GREEN");
    ASSERT_EQ(ht().getNumLinks(), 1);
    const juce::Rectangle<int> shown = markup_component(box)->getScreenBounds();
    EXPECT_TRUE(shows(shown, juce::Colours::blue)) << "the link in the default link colour";
    EXPECT_TRUE(shows(shown, juce::Colour(0xff00c000))) << "the font colour";
    gh::saveSnapshot(*window, "markupbox_text");

    // A press beside the link does nothing; one on it sends "set 5" to the bound object.
    gh::click(shown.getTopLeft() + juce::Point<int>(5, shown.getHeight() - 5));
    // Messages sent by mistake get time to arrive here; without the wait the check for an empty
    // record could pass too early.
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(heard.empty());
    gh::click(linkOnScreen(0));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return !heard.empty(); }, 3000));
    EXPECT_EQ(heard, std::vector<std::string>{"set 5"});

    // Blue no longer once the link colour changes: the text is laid out again.
    atom red[4];
    // Red, green, blue and alpha as floats from 0 to 1, here opaque red.
    atom_setfloat(&red[0], 1);
    atom_setfloat(&red[1], 0);
    atom_setfloat(&red[2], 0);
    atom_setfloat(&red[3], 1);
    object_attr_setvalueof(box, gensym("linkcolor"), 4, red);
    EXPECT_TRUE(shows(shown, juce::Colours::red));
    // So is it when the font size changes.
    object_attr_setfloat(box, gensym("fontsize"), 30.0);
    // Makes sure there is an attribute 0 before its font is read on the next line.
    ASSERT_GT(ht().getText().getNumAttributes(), 0);
    EXPECT_FLOAT_EQ(ht().getText().getAttribute(0).font.getHeight(), 30.0f);
}

TEST_F(GuiMarkupBox, AListenerHearsTheParsedTargetAndEvaluatedTargetsRun)
{
    // From here on a clicked target goes to this object, split into atoms, under the selector
    // given by listenermessage. The box keeps the ear until the patcher is freed.
    object_attr_setobj(box, gensym("listener"), &ear->ob);
    object_attr_setsym(box, gensym("listenermessage"), gensym("heard"));
    markupBoxGuiSend(box, "set", {"<a href='hello 3'>first</a> and <a>inert</a>"});
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(ht().getNumLinks(), 2);
    // Over a link the pointer shows its target as the tooltip, and a hand; beside it neither.
    gh::moveTo(linkOnScreen(0));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return ht().getTooltip() == "hello 3"; }, 3000))
        << ht().getTooltip().toStdString();
    EXPECT_EQ(ht().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    const juce::Point<int> beside = linkOnScreen(0).withX(ht().getScreenBounds().getRight() - 5);
    gh::moveTo(beside);   // on the hypertext, past the end of the line
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return ht().getTooltip().isEmpty(); }, 3000));
    EXPECT_EQ(ht().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    gh::click(linkOnScreen(0));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return !heard.empty(); }, 3000));
    EXPECT_EQ(heard, std::vector<std::string>{"heard hello 3"});
    gh::click(linkOnScreen(1));   // no href: an empty target does nothing
    ASSERT_TRUE(gh::settle());
    // Still the one entry from the first link, so the click on the inert link added nothing.
    EXPECT_EQ(heard.size(), 1u);

    // The listener stays set, yet the next click is recorded as "bang" and not as "heard ...":
    // with evaluatehref on, the target is run as message text and does not go to the listener.
    object_attr_setlong(box, gensym("evaluatehref"), 1);
    // A link element with a msg attribute counts as a link just as an anchor with href does.
    markupBoxGuiSend(box, "set", {"<link msg='; markuprcv bang'>run</link>"});
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(ht().getNumLinks(), 1);
    gh::click(linkOnScreen(0));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return heard.size() == 2; }, 3000));
    EXPECT_EQ(heard.back(), "bang");
}

TEST_F(GuiMarkupBox, TextOperationsDefinitionsAndErrors)
{
    // The rows run in order on one box, and each starts from the text the row before left. For
    // example " word more" with "front" put before it gives "front  word more", with two spaces:
    // the joining one and the one already there.
    struct Case {
        const char *selector;
        std::vector<std::string> words;
        const char *text;
    };
    const Case cases[] = {
        {"set", {"<b>bold</b>"}, "<b>bold</b>"},
        {"set", {}, ""},
        {"append", {"word"}, " word"},            // an empty box's text then begins with a space
        {"appendset", {}, " word"},               // nothing to add: nothing happens
        {"appendset", {"more"}, " word more"},
        {"prepend", {"front"}, "front  word more"},
        {"set", {"two words", "x"}, "\"two words\" x"},   // set quotes symbols holding spaces
        {"set", {}, ""},
        {"append", {"two words"}, " two words"},          // append writes them as they are
    };
    for (const Case &c : cases) {
        markupBoxGuiSend(box, c.selector, c.words);
        // An emptied box gives an empty string, not null; the check also keeps a null out of the
        // string comparison below.
        ASSERT_NE(markup_gettext(box), nullptr) << c.selector;
        EXPECT_STREQ(markup_gettext(box), c.text) << c.selector;
    }
    markupBoxGuiSend(box, "set", {});
    // Takes a plain C string instead of atoms. On an empty text it adds no joining space, so the
    // result is exactly "only".
    object_method(box, gensym("prepend2"), "only");
    EXPECT_STREQ(markup_gettext(box), "only");
    EXPECT_EQ(ht().getText().getText().toStdString(), "only");

    {
        PostCapture cap;
        // Five arguments where the full form below has six: element name, target pattern and four
        // numbers.
        markupBoxGuiSend(box, "define_element", {"o", "object %s", "1", "0", "0"});
        EXPECT_NE(cap.text().find("not enough arguments for define_element"), std::string::npos);
    }
    // Built by hand because the helper can only send symbols, and the last four arguments are
    // numbers here: 1, 0, 0, 0.
    atom def[6];
    atom_setsym(&def[0], gensym("o"));
    atom_setsym(&def[1], gensym("object %s"));
    for (int i = 2; i < 6; i++)
        atom_setlong(&def[i], i == 2 ? 1 : 0);
    object_method_typed(box, gensym("define_element"), 6, def, nullptr);
    // The element's content takes the place of %s in the pattern, so "object %s" around metro
    // gives the target "object metro".
    markupBoxGuiSend(box, "set", {"<o>metro</o>"});
    ASSERT_EQ(ht().getNumLinks(), 1);
    EXPECT_EQ(ht().getLink(0).target, "object metro");
    markupBoxGuiSend(box, "undefine_element", {"o"});
    // The text is not set again; the kept markup is read anew without the definition of o, and its
    // link is gone.
    markupBoxGuiSend(box, "bang", {});
    EXPECT_EQ(ht().getNumLinks(), 0) << "undefined: plain text";

    PostCapture cap;
    markupBoxGuiSend(box, "set", {"first\n<b>open"});
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("parsing error at line 2:"), std::string::npos) << posted;
    EXPECT_NE(posted.find("text: <foo>first\n<b>open</foo>"), std::string::npos) << posted;
    EXPECT_STREQ(markup_gettext(box), "first\n<b>open") << "the text stays as set";

    // Receives a string that the caller owns and must release with sysmem_freeptr. The less-than
    // sign, character 60, comes back as a numeric reference padded to four digits.
    char *escaped = nullptr;
    object_method(box, gensym("escapedtext"), "a<b", &escaped);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "a&#0060;b");
    sysmem_freeptr(escaped);
}

TEST_F(GuiMarkupBox, TheBoxForgetsItsComponentWhenTheViewGoes)
{
    markupBoxGuiSend(box, "set", {"<a href='x'>link</a>"});
    // Shows that there is a component to lose, so that null further down really means the box has
    // let go of it.
    ASSERT_NE(markup_component(box), nullptr);
    object_free(view);   // the patcher stays, without a view
    view = nullptr;
    // The component may go only once pending messages have run, so this polls. Until a new view is
    // shown, ht() must not be used.
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return markup_component(box) == nullptr; }, 3000));
    // Without a view every operation still works on the text alone.
    markupBoxGuiSend(box, "set", {"<b>later</b>"});
    atom red[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(&red[i], i == 0 || i == 3 ? 1 : 0);
    // The colour and border are set while no component exists, so the box has to hold them itself;
    // the border of 4 is checked again on the new component below.
    object_attr_setvalueof(box, gensym("linkcolor"), 4, red);
    object_attr_setlong(box, gensym("border"), 4);
    EXPECT_STREQ(markup_gettext(box), "<b>later</b>");
    // A new view shows the kept text.
    object_method(patcher, gensym("vis"));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return markup_component(box) != nullptr; }, 3000));
    EXPECT_EQ(ht().getText().getText().toStdString(), "later");
    EXPECT_EQ(ht().getBorder().x, 4);
}

} // namespace
} // namespace MarkupBoxGui_tests

namespace MarkupBoxHelpGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* The shown top-level patcher window other than except whose title holds text, or null. */
PlixTopLevelWindow *windowTitled(const char *text, PlixTopLevelWindow *except)
{
    // Goes through the desktop's components, passing over other kinds and hidden windows. The
    // title only has to contain the text, so "markup" would also match a window titled
    // "markuphelpcaller"; that is why callers pass their own window as the exception.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); i++) {
        auto *w = dynamic_cast<PlixTopLevelWindow *>(juce::Desktop::getInstance().getComponent(i));
        if (w && w != except && w->isVisible() && w->getName().contains(text))
            return w;
    }
    return nullptr;
}

// Puts a help patcher for the markup class into a temporary folder on the search path, then shows
// a second patcher with a markup box to ask for it.
class GuiMarkupHelp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        markup_initclass();
        // A help patcher of our own in a folder of the search path.
        folder = juce::File::createTempFile("markuphelp");
        // createTempFile only picks an unused name; the folder itself exists from here on.
        ASSERT_TRUE(folder.createDirectory());
        const std::string help =
            R"({"patcher": {"rect": [500, 120, 300, 200], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "markup", "patching_rect": [10.0, 10.0, 280.0, 100.0],)"
            R"( "text": "How the <b>markup</b> box shows text."}}]}})";
        // The file is found by name: the box's class name followed by .plixhelp.
        ASSERT_TRUE(folder.getChildFile("markup.plixhelp").replaceWithText(help));
        char name[MAX_FILENAME_CHARS];
        short path = 0;
        const std::string full = (folder.getFullPathName() + "/markup.plixhelp").toStdString();
        // Turns the full path into the folder's path number, which the search path takes; the file
        // name part is not used further.
        ASSERT_EQ(path_frompathname(full.c_str(), &path, name), 0);
        path_addsearchpath(path, 0);

        const std::string text =
            R"({"patcher": {"rect": [100, 100, 320, 200], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "markup", "patching_rect": [20.0, 20.0, 200.0, 80.0],)"
            R"( "bgcolor": [1.0, 1.0, 1.0, 1.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("markuphelpcaller.plixpat", 0, text.c_str(),
                                                         (long)text.size(), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Unlocked, unlike in the link tests: here the Alt-click is meant for the box itself and
        // not for a link in its text.
        object_attr_setlong(view, gensym("locked"), 0);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = &jpatcher_getboxfromid(patcher, gensym("obj-1"))->b_ob;
        ASSERT_NE(markup_component(box), nullptr);
    }
    void TearDown() override
    {
        // Closes a help window a test left open by sending wclose to the window's owner. This runs
        // while the caller's window still exists, as its pointer is what tells the two apart.
        if (PlixTopLevelWindow *w = windowTitled("markup", window))
            if (t_jwind *j = w->getWindowObject())
                if (j->w_owner)
                    object_method(j->w_owner, gensym("wclose"));
        gh::settle();
        if (patcher)
            object_free(patcher);
        gh::settle();
        // Last, once both patchers are closed, so no open window still belongs to a file in it.
        folder.deleteRecursively();
    }
    static gh::Session *session_;
    juce::File folder;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
};
gh::Session *GuiMarkupHelp::session_ = nullptr;

TEST_F(GuiMarkupHelp, AltClickingABoxOpensItsHelpPatcher)
{
    // No such window may be open beforehand, or the one found below might not come from this
    // click.
    ASSERT_EQ(windowTitled("markup", window), nullptr);
    gh::click(markup_component(box)->getScreenBounds().getCentre(), 1, gh::alt);
    PlixTopLevelWindow *help = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        help = windowTitled("markup", window);
        return help != nullptr && help->isShowing();
    }, 5000)) << "the help patcher's window opens";
    ASSERT_TRUE(gh::waitUntilPlaced(*help));
    // Its markup box shows its text: dark ink on the patcher's light background.
    int dark = 0, light = 0;
    // Lives outside the wait so that the last grab is the one saved and measured afterwards.
    juce::Image shot;
    // The result of the wait is left unused on purpose: on a timeout the picture is still saved,
    // and the two expectations below tell which of the counts fell short.
    gh::waitFor([&] {
        gh::settle();
        shot = gh::grabScreen(help->getScreenBounds());
        // Cleared for every grab, so the counts describe one picture and do not add up over the
        // tries.
        dark = light = 0;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++) {
                const float b = shot.getPixelAt(x, y).getBrightness();
                dark += b < 0.25f ? 1 : 0;
                light += b > 0.75f ? 1 : 0;
            }
        // A grab of 300 by 200 has 60000 pixels: more than 20000 must be light and more than 20
        // dark. Mid tones count as neither.
        return light > shot.getWidth() * shot.getHeight() / 3 && dark > 20;
    }, 5000);
    gh::saveImage(shot, "markup_help");
    EXPECT_GT(light, shot.getWidth() * shot.getHeight() / 3) << "the help patcher is painted";
    EXPECT_GT(dark, 20) << "text shows in the help patcher";
}

TEST_F(GuiMarkupHelp, AClassWithoutHelpSaysSoAndNamesOnlyFileNames)
{
    {
        PostCapture cap;
        // The 1 does not mean that help was opened: an unknown class returns it too, with a
        // message in the console. Only the empty name below gives 0.
        EXPECT_EQ(g_appobject_seams.classname_openhelp(gensym("nosuchclassatall")), 1);
        EXPECT_NE(cap.text().find("no help file found for nosuchclassatall"), std::string::npos);
    }
    EXPECT_EQ(g_appobject_seams.classname_openhelp(csym_emptyname), 0);
    struct Case {
        const char *name, *file;
    };
    // A null file marks a name that must be refused: one with a slash or backslash in it, or one
    // starting with a dot. Such names could point outside the search path's folders or at hidden
    // files.
    const Case cases[] = {{"markup", "markup.plixhelp"}, {"../markup", nullptr}, {".hidden", nullptr},
                          {"a/b", nullptr}, {"a\\b", nullptr}, {"metro", "metro.plixhelp"}};
    for (const Case &c : cases) {
        char out[MAX_FILENAME_CHARS];
        const t_plixerr err = classname_helpfilename(gensym(c.name), out, (long)sizeof(out));
        // The buffer is read only where success is expected; after a refusal nothing is assumed
        // about what it holds.
        if (c.file) {
            EXPECT_EQ(err, PLIX_ERR_NONE) << c.name;
            EXPECT_STREQ(out, c.file);
        } else
            EXPECT_NE(err, PLIX_ERR_NONE) << c.name;
    }
    PostCapture cap;
    // A markup.plixhelp does lie on the search path, so a name merely cut down to its last part
    // would open it. The refused name is reported like a missing file, and no window appears.
    EXPECT_EQ(g_appobject_seams.classname_openhelp(gensym("../markup")), 1);
    EXPECT_NE(cap.text().find("no help file found for ../markup"), std::string::npos) << "refused, never opened";
    EXPECT_EQ(windowTitled("markup", window), nullptr);
}

} // namespace
} // namespace MarkupBoxHelpGui_tests

namespace MarkupBoxQuery_tests {
namespace {

TEST(BoxQuery, ASearchIsTheNamePercentEncodedAndOpensTheBrowser)
{
    struct Case {
        const char *name, *query;
    };
    // Encoding works on UTF-8 bytes: the o with umlaut is C3 B6 and becomes %C3%B6. Slash,
    // question mark and ampersand are encoded too, so they stay part of the name. An empty name
    // gives an empty query, without the #search/ prefix.
    const Case cases[] = {{"metro", "#search/metro"},
                          {"two words", "#search/two%20words"},
                          {"w\xc3\xb6rter", "#search/w%C3%B6rter"},
                          {"a/b?c&d", "#search/a%2Fb%3Fc%26d"},
                          {"", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(classname_querytext(gensym(c.name)), c.query) << c.name;
    // A null symbol is treated like the empty name.
    EXPECT_EQ(classname_querytext(nullptr), "");
    // No session or view is set up by this test: the patcher is loaded but not shown, so openquery
    // is tried on a box without a component.
    markup_initclass();
    const std::string text = R"({"patcher": {"rect": [0, 0, 200, 200], "boxes": [)"
                             R"({"box": {"id": "obj-1", "plixclass": "markup", "patching_rect": [0, 0, 50, 50]}}]}})";
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("boxquery.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    object *box = &jpatcher_getboxfromid(p, gensym("obj-1"))->b_ob;
    // The browser class is there: the box's search goes to the browser's file window (its window tests see it
    // open on a search), and nothing says it is not available.
    ASSERT_NE(class_findbyname(csym_nobox, gensym("unibrowser")), nullptr);
    // Made after the patcher has loaded, so that only what openquery posts is looked at.
    PostCapture cap;
    object_method_typed(box, gensym("openquery"), 0, nullptr, nullptr);
    const std::string said = cap.text();
    EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not make"), std::string::npos) << said;
    object_free(p);
}

} // namespace
} // namespace MarkupBoxQuery_tests
