// Help bubbles over operators: the file names of operators, the description's tags stripped and its "&" and "<"
// shown literally, the height of a bubble by its lines; and in a real window, a bubble under a box shows on the
// screen (its dark body and its link in the link colour), a click on its link with real input opens the
// operator page and the bubble goes; a bubble whose box is freed goes later, and an operator with a help patcher
// of its own opens that patcher instead. The main-thread queue is served by hand here (sched_dequeue), as the
// application's pump serves it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/externals_path.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/helpover/helpover.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/popupholder/jpopupholder.h"
#include "ui/windows/refbar/refbar.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>
#include <vector>

namespace HelpoverGui_tests {
namespace {

namespace gh = plix_gui_harness;

TEST(Helpover, OperatorsMapToFileNamesByTable)
{
    const char *const cases[][2] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},   {"%", "mod"},
                                    {">", "gt"},   {"<", "lt"},    {"==", "eq"},   {"!=", "noteq"}, {"<=", "lte"},
                                    {">=", "gte"}, {"cos", "cos"}, {"+=", "+="},   {"", ""}};
    for (const auto &c : cases)
        EXPECT_STREQ(map_objectname_to_filename(c[0]), c[1]) << c[0];
}

TEST(Helpover, DescriptionsLoseTheirTagsAndShowEntitiesLiterally)
{
    struct Case {
        const char *description;
        long answer;
        const char *stripped;
    };
    const Case cases[] = {
        {"Adds <b>two</b>  numbers", 0, "Adds two numbers"},
        {"plain", 0, "plain"},
        {"a & b", -1, "(untouched)"},          // not well-formed: used as it is
        {"<i></i>", -1, "(untouched)"},        // no text at all
        {"x &lt; y", 0, "x < y"},
    };
    for (const Case &c : cases) {
        std::string out = "(untouched)";
        EXPECT_EQ(helpover_strip_tags(c.description, out), c.answer) << c.description;
        EXPECT_EQ(out, c.stripped) << c.description;
    }
    EXPECT_EQ(helpover_markuptext("<=", "Less <b>or</b> equal"),
              "<a href=\"doc\" title=\"Open Operator Documentation\">&lt;=</a><br /><br />Less or equal<br />");
    EXPECT_EQ(helpover_markuptext("and", "a & b < c"),
              "<a href=\"doc\" title=\"Open Operator Documentation\">and</a><br /><br />a &amp; b &lt; c<br />");
}

TEST(Helpover, TheBubbleGrowsWithItsLinesAndTheDomainPicksThePage)
{
    EXPECT_DOUBLE_EQ(helpover_height(2, 13), 71);
    EXPECT_DOUBLE_EQ(helpover_height(0, 13), 45);
    EXPECT_STREQ(helpover_docpage(gensym("gmr")), "kolvo_glimr_operators.plixvig.xml");
    EXPECT_STREQ(helpover_docpage(gensym("dsp")), "kolvo~_operators.plixvig.xml");
    EXPECT_STREQ(helpover_docpage(gensym("common")), "kolvo_common_operators.plixvig.xml");
    EXPECT_STREQ(helpover_docpage(gensym("")), "kolvo_common_operators.plixvig.xml");
}

/* Stands in for the application object: hears "showdoc". */
struct App {
    object ob;
    std::vector<std::string> *heard;
};

void app_showdoc(App *x, symbol *, long ac, atom *av)
{
    std::string t;
    for (long i = 0; i < ac; i++)
        t += (i ? " " : "") + std::string(atom_gettype(av + i) == A_SYM ? atom_getsym(av + i)->s_name : "?");
    x->heard->push_back(t);
}

plixclass *app_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("helpover_app", nullptr, nullptr, (long)sizeof(App), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(app_showdoc), "showdoc", A_GIMME, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

class GuiHelpover : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ui_test_externals_on_searchpath();
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        markup_initclass();
        jpopupholder_initclass();
        helpover_initclass();
        const std::string text =
            R"({"patcher": {"rect": [80, 80, 500, 360], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "comment", "text": "lte", "patching_rect": [150.0, 40.0, 60.0, 20.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("helpover.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        box = &jpatcher_getboxfromid(patcher, gensym("obj-1"))->b_ob;
        app = static_cast<App *>(object_alloc(app_class()));
        ASSERT_NE(app, nullptr);
        app->heard = &heard;
        saved = csym_plix->s_thing;
        csym_plix->s_thing = &app->ob;
    }
    void TearDown() override
    {
        csym_plix->s_thing = static_cast<object *>(saved);
        if (patcher)
            object_free(patcher);
        // Bubbles go after their box, later: a bubble a failed test left must not count in the next test.
        gh::waitFor([] { gh::settle(); sched_dequeue(); return helpover_count() == 0; }, 3000);
        if (app)
            object_free(app);
        gh::settle();
    }
    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
    App *app = nullptr;
    void *saved = nullptr;
    std::vector<std::string> heard;
};
gh::Session *GuiHelpover::session_ = nullptr;

TEST_F(GuiHelpover, ABubbleShowsUnderItsBoxAndItsLinkOpensTheOperatorPage)
{
    object *bubble = helpover_new(&view->v_ob, gensym("kolvo"), box, gensym("<="), "Less than or <i>equal</i>");
    ASSERT_NE(bubble, nullptr);
    ASSERT_EQ(object_classname(bubble), gensym("helpover"));
    EXPECT_EQ((long)(t_ptr_int)object_method(bubble, gensym("isvisible")), 0) << "not shown before vis";
    object_method(bubble, gensym("vis"));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return (long)(t_ptr_int)object_method(bubble, gensym("isvisible")) != 0; },
                            3000));
    ASSERT_NE(helpover_markup(bubble), nullptr);
    MarkupComponent *markup = markup_component(helpover_markup(bubble));
    ASSERT_NE(markup, nullptr) << "the bubble's view made its text";
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return markup->isShowing(); }, 3000));
    // On the screen: the bubble lies under the box, its body dark grey and its link in the link colour.
    juce::Component *top = markup->getTopLevelComponent();
    const juce::Rectangle<int> area = top->getScreenBounds();
    juce::Component *canvas = nullptr;
    object_method(view, gensym("getcomponent"), &canvas);
    ASSERT_NE(canvas, nullptr);
    const juce::Point<int> boxBottom = canvas->localPointToGlobal(juce::Point<int>(180, 60));
    EXPECT_NEAR(area.getCentreX(), boxBottom.x, 3) << "centred under the box";
    EXPECT_NEAR(area.getY(), boxBottom.y + 4, 3) << "4 pixels below the box";
    auto count = [&](juce::Colour c, int tolerance) {
        const juce::Image img = gh::grabScreen(area);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += colours_near(img.getPixelAt(x, y), c, tolerance);
        return n;
    };
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return count(juce::Colour::fromFloatRGBA(.36f, .36f, .36f, 1), 12) > 200; },
                            3000))
        << "the bubble's dark body is on the screen";
    EXPECT_GT(count(juce::Colour::fromFloatRGBA(.43f, .82f, 1, 1), 50), 5) << "its link in the link colour";
    gh::saveImage(gh::grabScreen(area.expanded(20)), "helpover_bubble");

    // A click on the link opens the page and the bubble goes, later.
    HypertextComponent &h = *markup->getLayout();
    ASSERT_GE(h.getNumLinks(), 1);
    const HypertextComponent::Link &link = h.getLink(0);
    EXPECT_EQ(link.target, "doc");
    const juce::TextLayout::Line &line = h.getLayout().getLine(0);
    const juce::Point<float> at((float)h.getBorder().x + line.getLineBoundsX().getStart() + 4,
                                (float)h.getBorder().y + line.getLineBounds().getCentreY());
    gh::click(h.localPointToGlobal(at).roundToInt());
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); sched_dequeue(); return !heard.empty(); }, 3000)) << "the page was asked for";
    EXPECT_EQ(heard, std::vector<std::string>{"kolvo_common_operators.plixvig.xml"});
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); sched_dequeue(); return helpover_count() == 0; }, 3000)) << "the bubble went";

    // The "i" button opens the page too: the button lies at (182, 20) in the bubble, the text at (0, 16).
    heard.clear();
    object *second = helpover_new(&view->v_ob, gensym("kolvo"), box, gensym("*"), "Multiplies");
    ASSERT_NE(second, nullptr);
    object_method(second, gensym("vis"));
    MarkupComponent *text = markup_component(helpover_markup(second));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return text->isShowing(); }, 3000));
    // Showing is not yet placed: on a loaded machine the server had the bubble elsewhere when the click came.
    ASSERT_TRUE(gh::waitUntilPlaced(*text->getTopLevelComponent()));
    gh::click(text->getScreenPosition() + juce::Point<int>(182 + 6, 20 - 16 + 6));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); sched_dequeue(); return !heard.empty(); }, 3000))
        << "the button asked for the page";
    EXPECT_EQ(heard, std::vector<std::string>{"kolvo_common_operators.plixvig.xml"});
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); sched_dequeue(); return helpover_count() == 0; }, 3000));
}

TEST_F(GuiHelpover, ABubbleGoesWithItsBoxAndAnOperatorsOwnHelpPatcherOpensInstead)
{
    object *bubble = helpover_new(&view->v_ob, gensym("kolvo"), box, gensym("+"), "Adds");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(helpover_count(), 1);
    object_free(patcher);   // the box goes with it: the bubble follows, later
    patcher = nullptr;
    EXPECT_EQ(helpover_count(), 1) << "never inside the notice";
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); sched_dequeue(); return helpover_count() == 0; }, 3000));

    // "kolvo-plus.plixhelp" on the search path opens instead of a bubble.
    juce::File folder = juce::File::createTempFile("helpoverhelp");
    ASSERT_TRUE(folder.createDirectory());
    const char help[] = R"({"patcher": {"rect": [300, 300, 200, 120], "boxes": []}})";
    ASSERT_TRUE(folder.getChildFile("kolvo-plus.plixhelp").replaceWithText(help));
    char name[MAX_FILENAME_CHARS];
    short path = 0;
    ASSERT_EQ(path_frompathname((folder.getFullPathName() + "/kolvo-plus.plixhelp").toRawUTF8(), &path, name), 0);
    path_addsearchpath(path, 0);
    object *opened = helpover_new(nullptr, gensym("kolvo"), nullptr, gensym("+"), "Adds");
    path_remove(path_searchlist(), path, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(object_classname(opened), csym_jpatcher) << "the help patcher, not a bubble";
    EXPECT_EQ(helpover_count(), 0);
    object_free(opened);
    gh::settle();
    folder.deleteRecursively();
}

} // namespace
} // namespace HelpoverGui_tests
