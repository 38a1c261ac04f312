// The reference sidebar in a real patcher window's drawer, with real input: a box selected by a click shows its
// reference (the digest in the title line, the description's links in the link colour on the screen), a click
// on a details link goes to that page, the toolbar's back button and the forward command walk the history, the search bar's text filters the
// list, and selecting another box follows it. The details' command links stay inert; the sidebar and its
// documentation patcher free each other once in either order; a patcher of another class namespace shows its
// operator list.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/externals_path.h"
#include "ui/scoped_theme_colour.h"

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markup.h"
#include "ui/windows/refbar/refbar.h"
#include "ui/windows/refbar/refbarwindow.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace RefbarWindowGui_tests {
namespace {

namespace gh = plix_gui_harness;

const char k_panel[] = R"(<refpage>
  <digest>Draw a framed area</digest>
  <description>A plain area behind other boxes. Words go in a <o>comment</o>.</description>
  <attributes><entry name="rounded" digest="Corner radius"/></attributes>
  <seealsos><entry name="comment" digest="One line of text"/></seealsos>
</refpage>
)";
const char k_comment[] = R"(<refpage>
  <digest>Show one line of text</digest>
  <description>Plain words.</description>
  <methods><entry name="set" digest="Replace the text"/></methods>
</refpage>
)";

const juce::Colour k_link(0xffd02020), k_ink(0xff2050c0);

class GuiRefbarWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The main-thread queue served from the loop, as the application does: selection notices wait there.
        pump_ = new toolbar_window_helper::ApplicationPump(false);
        ui_test_externals_on_searchpath();
        // The interface's toolbars, so that the sidebar shows its own with its icons.
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();
        jmenu_fillseams();
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons_, file), 0);
        path_addsearchpath(icons_, 0);
    }
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        refbar_initclass();
        markup_initclass();
        refbarwindow_initclass();
        drawercontroller_initclass();
        drawercontroller_fillseams();
        refpage_classinfo_invalidate();
        folder = juce::File::createTempFile("refbarwindowpages");
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile("panel.plixref.xml").replaceWithText(k_panel));
        ASSERT_TRUE(folder.getChildFile("comment.plixref.xml").replaceWithText(k_comment));
        char name[MAX_FILENAME_CHARS];
        const std::string full = (folder.getFullPathName() + "/panel.plixref.xml").toStdString();
        ASSERT_EQ(path_frompathname(full.c_str(), &pages, name), 0);
        path_addsearchpath(pages, 0);
        const std::string text =
            R"({"patcher": {"rect": [60, 80, 700, 460], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "panel", "patching_rect": [20.0, 20.0, 80.0, 60.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "comment", "text": "words",)"
            R"( "patching_rect": [20.0, 120.0, 80.0, 20.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("refbarwindow.plixpat", 0, text.c_str(), (long)text.size(),
                                                         0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 0);   // a click selects a box
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        panel = &jpatcher_getboxfromid(patcher, gensym("obj-1"))->b_ob;
        comment = &jpatcher_getboxfromid(patcher, gensym("obj-2"))->b_ob;
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        gh::settle();
        path_remove(path_searchlist(), pages, 0);
        refpage_classinfo_invalidate();
        folder.deleteRecursively();
        gh::settle();
    }
    /* Clicks the middle of a box in the (unlocked) window, selecting it. */
    void clickBox(object *box)
    {
        juce::Component *c = view->v_canvasview->getNotices().componentOf((t_jbox *)box);
        ASSERT_NE(c, nullptr) << "the box is on the screen";
        gh::click(c->getScreenBounds().getCentre());
    }
    /* The sidebar the drawer shows now, through its view's owner. */
    object *sidebar()
    {
        object *pane = object_attr_getobj(view->v_drawercontroller, gensym("activeview"));
        return pane ? object_attr_getobj(pane, csym_owner) : nullptr;
    }
    HypertextComponent *details()
    {
        MarkupComponent *m = markup_component(refbarwindow_box(sidebar(), "details"));
        return m ? m->getLayout() : nullptr;
    }
    /* The screen point over the middle of link i's first glyph in the details. */
    juce::Point<int> linkOnScreen(int i)
    {
        HypertextComponent &h = *details();
        const HypertextComponent::Link &link = h.getLink(i);
        for (int l = 0; l < h.getLayout().getNumLines(); l++) {
            const juce::TextLayout::Line &line = h.getLayout().getLine(l);
            for (const juce::TextLayout::Run *run : line.runs)
                if (run->stringRange.getStart() <= link.start && run->stringRange.getEnd() >= link.end &&
                    run->glyphs.size() > 0) {
                    const juce::TextLayout::Glyph &g = run->glyphs.getReference(0);
                    const float x = (float)h.getBorder().x + line.getLineBoundsX().getStart() + g.anchor.x + g.width / 2;
                    const float y = (float)h.getBorder().y + line.getLineBounds().getCentreY();
                    return h.localPointToGlobal(juce::Point<float>(x, y)).roundToInt();
                }
        }
        ADD_FAILURE() << "link " << i << " lies in no single run";
        return {};
    }
    /* How many pixels of the component's screen area are near the colour. */
    static int pixelsNear(juce::Component &c, juce::Colour colour)
    {
        const juce::Image img = gh::grabScreen(c.getScreenBounds());
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += colours_near(img.getPixelAt(x, y), colour, 40);
        return n;
    }
    object *selectedBox()
    {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(view, csym_selectedboxes, &ac, &av) != PLIX_ERR_NONE)
            return nullptr;
        object *b = ac == 1 && atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr;
        sysmem_freeptr(av);
        return b;
    }
    void command(const char *name)
    {
        atom rv;
        ASSERT_EQ(object_handlecommand(sidebar(), gensym(name), 0, nullptr, &rv), PLIX_ERR_NONE) << name;
    }

    static gh::Session *session_;
    static toolbar_window_helper::ApplicationPump *pump_;
    static short icons_;
    juce::File folder;
    short pages = 0;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *panel = nullptr, *comment = nullptr;
};
gh::Session *GuiRefbarWindow::session_ = nullptr;
toolbar_window_helper::ApplicationPump *GuiRefbarWindow::pump_ = nullptr;
short GuiRefbarWindow::icons_ = 0;

TEST_F(GuiRefbarWindow, TheSelectedBoxsReferenceShowsLinksGoToPagesAndTheHistoryWalksBack)
{
    ScopedThemeColour link("refbar_details_linkcolor", k_link), ink("plixwindow_posttext", k_ink);
    clickBox(panel);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selectedBox() == panel; }, 3000))
        << "the click selects the panel";
    drawercontroller_clicked(view->v_drawercontroller, drawercontroller_tabtitle(1));
    ASSERT_NE(sidebar(), nullptr) << "the drawer shows the reference sidebar";
    RefbarWindowState s = refbarwindow_state(sidebar());
    EXPECT_EQ(s.objectname, "panel");
    EXPECT_EQ(s.refpagename, "panel");
    EXPECT_EQ(s.title, "Draw a framed area");
    EXPECT_EQ(s.details, "A plain area behind other boxes. Words go in a <o>comment</o>.");
    EXPECT_EQ(refbar_describe(refbarwindow_box(sidebar(), "list")),
              "Attributes: rounded (Corner radius)\nSee Also: comment (One line of text)\n");

    // On the screen: the title line in the text colour, the details' link in the link colour.
    ASSERT_NE(details(), nullptr) << "the drawer's view made the details' component";
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return details()->isShowing() && pixelsNear(*details(), k_link) > 10; },
                            3000))
        << "the details show their link";
    gh::saveSnapshot(*window, "refbarwindow_panel");

    // A click on the link goes to that page.
    gh::click(linkOnScreen(0));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return refbarwindow_state(sidebar()).objectname == "comment"; }, 3000))
        << refbarwindow_state(sidebar()).objectname;
    s = refbarwindow_state(sidebar());
    EXPECT_EQ(s.title, "Show one line of text");
    EXPECT_EQ(s.details, "Plain words.");
    EXPECT_EQ(s.back, 1);
    EXPECT_EQ(refbar_describe(refbarwindow_box(sidebar(), "list")), "Messages: set (Replace the text)\n");
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return pixelsNear(*details(), k_link) == 0; }, 3000))
        << "the new page's details have no link";

    // Back returns to the panel, forward to the comment; a new page after going back empties the forward history.
    // Back by the sidebar toolbar's button.
    juce::Component *paneFrame = nullptr;
    object_method(object_attr_getobj(view->v_drawercontroller, gensym("activeview")),
                  gensym("getframecomponent_nosearch"), &paneFrame);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(paneFrame);
    ASSERT_NE(frame, nullptr) << "the sidebar's view has a frame";
    juce::Component *back = frame->getToolbarItemForCommand("refbar_back");
    ASSERT_NE(back, nullptr) << "the sidebar's toolbar has its back button";
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return back->isShowing() && back->isEnabled(); }, 3000))
        << "showing " << back->isShowing() << " enabled " << back->isEnabled();
    gh::click(gh::centreOf(*back));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return refbarwindow_state(sidebar()).objectname == "panel"; }, 3000))
        << "the back button goes back: " << refbarwindow_state(sidebar()).objectname;
    s = refbarwindow_state(sidebar());
    EXPECT_EQ(s.back, 0);
    EXPECT_EQ(s.forward, 1);
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("refbar_back")), 0);
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("refbar_fwd")), 1);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return pixelsNear(*details(), k_link) > 10; }, 3000))
        << "the panel's link is back on the screen";
    command("refbar_fwd");
    EXPECT_EQ(refbarwindow_state(sidebar()).objectname, "comment");
    command("refbar_back");
    ASSERT_EQ(refbarwindow_state(sidebar()).forward, 1);

    // The search bar's text filters the list by name or digest.
    object_method(sidebar(), gensym("performsearch"), "Corner");
    EXPECT_EQ(refbar_describe(refbarwindow_box(sidebar(), "list")), "Attributes: rounded (Corner radius)\n");
    object_method(sidebar(), gensym("performsearch"), "");

    // Selecting the comment box with a click follows it; the forward history goes.
    clickBox(comment);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return refbarwindow_state(sidebar()).objectname == "comment"; }, 3000))
        << "the sidebar follows the selection: " << refbarwindow_state(sidebar()).objectname;
    s = refbarwindow_state(sidebar());
    EXPECT_EQ(s.back, 1);
    EXPECT_EQ(s.forward, 0);

    // The Object menu's Reference on the selected panel (its box gets "reference") opens a sidebar on it.
    clickBox(panel);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selectedBox() == panel; }, 3000));
    object *before = sidebar();
    object_method(view, gensym("reference"));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return sidebar() != before && sidebar() != nullptr; }, 3000))
        << "a new sidebar";
    EXPECT_EQ(refbarwindow_state(sidebar()).objectname, "panel");
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return details() && details()->isShowing() &&
                                                      pixelsNear(*details(), k_link) > 10; }, 3000))
        << "its details on the screen";
}

TEST_F(GuiRefbarWindow, EntriesShowTheirDetailsAndDocumentationLinksRunNoMessages)
{
    object *x = (object *)object_new(csym_nobox, gensym("refbarwindow"), gensym("panel"), nullptr, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    object *list = refbarwindow_box(x, "list");
    ASSERT_NE(list, nullptr);
    struct Case {
        const char *section, *entry, *details;
    };
    const Case cases[] = {
        {"attributes", "rounded", "<b>rounded</b><br /> Corner radius"},
        {"seealsos", "comment", "<link type=\"refpage\" name=\"comment\" display=\"One line of text\">One line of "
                                "text</link><br /> Plain words."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        atom av[2];
        atom_setsym(av, gensym(c.section));
        atom_setsym(av + 1, gensym(c.entry));
        object_attr_setvalueof(list, gensym("selecteditem"), 2, av);
        EXPECT_EQ(refbarwindow_state(x).details, c.details);
    }
    // A "link" of type refpage goes to the page named, shown under its display name.
    atom link[7];
    const char *words[] = {"link", "type", "refpage", "name", "comment", "display", "comment"};
    for (int i = 0; i < 7; i++)
        atom_setsym(link + i, gensym(words[i]));
    // With the details hidden the list takes the whole height below the title line.
    object_attr_setchar(x, gensym("showdetails"), 0);
    object_method(x, gensym("linkaction"), (void *)(t_ptr_int)7, link);
    EXPECT_EQ(refbarwindow_state(x).objectname, "comment");
    {
        double vr[4] = {0, 0, 0, 0};
        object *sidebarview = object_attr_getobj(x, gensym("view"));
        ASSERT_NE(sidebarview, nullptr);
        object_attr_getdouble_array(sidebarview, csym_rect, 4, vr);
        t_rect lr{};
        jbox_get_patching_rect((t_jbox *)refbarwindow_box(x, "list"), &lr);
        EXPECT_DOUBLE_EQ(lr.y, 33);
        EXPECT_DOUBLE_EQ(lr.height, vr[3] - 33);
        EXPECT_EQ(object_attr_getlong(refbarwindow_box(x, "details"), gensym("hidden")), 1);
        EXPECT_EQ(object_attr_getlong(refbarwindow_box(x, "frame"), gensym("hidden")), 1);
    }

    // The details' text is documentation: a "; receiver message" link sends nothing.
    object *details = refbarwindow_box(x, "details");
    ASSERT_NE(details, nullptr);
    object *target = (object *)object_new(csym_nobox, gensym("refbarwindow"), gensym("comment"), nullptr, nullptr,
                                          nullptr);
    ASSERT_NE(target, nullptr);
    gensym("refbarwindow_rcv")->s_thing = target;
    object_method(details, gensym("action"), "; refbarwindow_rcv linkaction object panel");
    EXPECT_EQ(refbarwindow_state(target).objectname, "comment") << "the command link ran";
    gensym("refbarwindow_rcv")->s_thing = nullptr;

    // Freed first, the sidebar frees its patcher; its patcher freed first frees the sidebar: once each, either
    // way (the sanitized build sees a second free).
    object_free(target);
    object *patcher = (object *)jbox_get_patcher((t_jbox *)details);
    ASSERT_NE(patcher, nullptr);
    object_free(patcher);
    gh::settle();
}

TEST_F(GuiRefbarWindow, ASidebarMadeForTheWindowsViewShowsInItsDrawerAndTheNextReplacesIt)
{
    // Made for the view, the sidebar hands it its view ("setdocwindowview"): the drawer shows it as its pane.
    object *first = (object *)object_new(csym_nobox, gensym("refbarwindow"), gensym("panel"), nullptr, nullptr,
                                         &view->v_ob);
    ASSERT_NE(first, nullptr);
    object *pane = object_attr_getobj(view->v_drawercontroller, gensym("activeview"));
    ASSERT_NE(pane, nullptr) << "the drawer shows a pane";
    EXPECT_EQ(pane, object_attr_getobj(first, gensym("view")));
    EXPECT_EQ(sidebar(), first);
    EXPECT_EQ(object_attr_getsym(view->v_drawercontroller, gensym("activeviewname")), drawercontroller_tabtitle(1));
    EXPECT_EQ(object_attr_getlong(view, gensym("patcherdraweropen")), 1);
    ASSERT_NE(details(), nullptr);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return details()->isShowing(); }, 3000)) << "its details show";
    // A view that is no pane of the drawer yet replaces the pane, which is closed with its sidebar.
    object *second = (object *)object_new(csym_nobox, gensym("refbarwindow"), gensym("comment"), nullptr, nullptr,
                                          &view->v_ob);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(sidebar(), second);
    EXPECT_EQ(refbarwindow_state(sidebar()).title, "Show one line of text");
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return details() && details()->isShowing(); }, 3000));
    // The drawer's reference tab, asked now, makes its own sidebar in their place.
    drawercontroller_clicked(view->v_drawercontroller, drawercontroller_tabtitle(1));
    EXPECT_NE(sidebar(), nullptr);
    EXPECT_EQ(object_attr_getobj(view->v_drawercontroller, gensym("activeview")),
              object_attr_getobj(sidebar(), gensym("view")));
}

TEST_F(GuiRefbarWindow, APatcherOfAnotherNamespaceShowsItsOperatorListFilteredBySearch)
{
    // The namespace's symbol bound to a dictionary of operator categories, as a code-generation patcher's is.
    t_dictionary *ops = dictionary_new();
    t_dictionary *math = dictionary_new();
    t_dictionary *sine = dictionary_new();
    dictionary_appendsym(sine, gensym("digest"), gensym("Sine of the input"));
    dictionary_appenddictionary(math, gensym("sin"), (object *)sine);
    dictionary_appenddictionary(math, gensym("cos"), (object *)dictionary_new());
    dictionary_appenddictionary(ops, gensym("math"), (object *)math);
    t_dictionary *logic = dictionary_new();
    dictionary_appenddictionary(logic, gensym("and"), (object *)dictionary_new());
    dictionary_appenddictionary(ops, gensym("logic"), (object *)logic);
    symbol *ns = gensym("dsp.kolvo");
    ns->s_thing = (object *)ops;
    atom a;
    atom_setsym(&a, ns);
    object_method_typed(patcher, gensym("setclassnamespace"), 1, &a, nullptr);
    ASSERT_EQ(object_attr_getsym(patcher, gensym("classnamespace")), ns);

    object *x = (object *)object_new(csym_nobox, gensym("refbarwindow"), gensym(""), nullptr, nullptr, &view->v_ob);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(refbarwindow_state(x).title, "operator list");
    ASSERT_NE(object_method(x, gensym("makepatcherview"), (void *)(t_ptr_int)1), nullptr) << "as the drawer asks";
    object *list = refbarwindow_box(x, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(refbar_describe(list), "math: sin (Sine of the input), cos\nlogic: and\n");
    object_method(x, gensym("performsearch"), "Sine");
    EXPECT_EQ(refbar_describe(list), "math: sin (Sine of the input)\n");
    object_method(x, gensym("performsearch"), "an");
    EXPECT_EQ(refbar_describe(list), "logic: and\n");
    // Help is for "box" objects only; the forward and back commands wait for a history.
    EXPECT_EQ(object_commandenabled(x, gensym("refbar_help")), 0);
    EXPECT_EQ(object_commandenabled(x, gensym("refbar_ref")), 1);
    EXPECT_EQ(object_commandenabled(x, gensym("refbar_back")), 0);

    object_free(x);
    atom_setsym(&a, csym_box);
    object_method_typed(patcher, gensym("setclassnamespace"), 1, &a, nullptr);
    ns->s_thing = nullptr;
    object_free(ops);
}


// A gesture changing many boxes tells the sidebar once a box, and it reads the selection once for all of them:
// Select All of hundreds of boxes, then the panel alone in their place, each cost one read, and the sidebar
// ends on the page of the box left selected.
TEST_F(GuiRefbarWindow, AGestureOverManyBoxesReadsTheSelectionOnceAndShowsTheBoxLeftSelected)
{
    const int many = 400;
    for (int i = 0; i < many; i++)
        ASSERT_NE(newobject_sprintf((object *)patcher, "@plixclass comment @text w @patching_rect %d %d 30 20",
                                    120 + (i % 20) * 24, 20 + (i / 20) * 18),
                  nullptr);
    clickBox(comment);
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selectedBox() == comment; }, 3000))
        << "the click selects the comment";
    drawercontroller_clicked(view->v_drawercontroller, drawercontroller_tabtitle(1));
    ASSERT_NE(sidebar(), nullptr) << "the drawer shows the reference sidebar";
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(refbarwindow_state(sidebar()).objectname, "comment");
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);

    long before = refbarwindow_state(sidebar()).selectionreads;
    canvas->selectAll();
    ASSERT_EQ(canvas->boxselectcount(), many + 2);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(refbarwindow_state(sidebar()).selectionreads - before, 1) << "one read for the whole Select All";
    EXPECT_EQ(refbarwindow_state(sidebar()).objectname, "comment") << "many selected: the page stays";

    before = refbarwindow_state(sidebar()).selectionreads;
    canvas->getSelectedBoxes().setSelectedObjects({(void *)panel});
    ASSERT_EQ(canvas->boxselectcount(), 1);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(refbarwindow_state(sidebar()).selectionreads - before, 1) << "one read for all the boxes leaving";
    EXPECT_EQ(refbarwindow_state(sidebar()).objectname, "panel") << "the box left selected";
    EXPECT_EQ(refbarwindow_state(sidebar()).title, "Draw a framed area");
}

} // namespace
} // namespace RefbarWindowGui_tests
