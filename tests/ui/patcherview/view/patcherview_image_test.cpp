// A patcher view as pictures: the export scale per resolution (the zoom is dpi / 72 as a real number, kept
// within one pixel a side and the surface limit, and the file records what was rendered), the view's image
// messages, which leave zoom, scroll position and selection as they were, and the application object's
// "exportimage", which writes a PNG of the right size and resolution with the boxes' pixels where they stand,
// and refuses what names no patcher, no view or no usable file; without a file name it asks through the save
// dialog that remembers its folder under 'expi'.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "app/appobject/dialogsuppress.h"
#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/BoxImageCache.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_image.h"
#include "ui/windows/dialogs/filedialogs.h"

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"
#include "postcapture.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace patcherview_image_tests {
namespace {

/* ---- The export scale: a table per resolution ---- */

TEST(ViewExportScale, TheZoomIsTheResolutionOverSeventyTwoWithinOnePixelAndTheSurfaceLimit)
{
    struct Case {
        long dpi;
        double w, h;
        long rendered;   // what the file records; the zoom is always rendered / 72
    };
    const Case cases[] = {
        {1, 1000, 500, 1},          // not zoom 0: a real zoom of 1/72
        {71, 1000, 500, 71},        // likewise below 72
        {72, 1000, 500, 72},
        {100, 1000, 500, 100},      // 100/72, not 72-dpi pixels in a file saying 100
        {144, 1000, 500, 144},
        {288, 1000, 500, 288},
        {1000000, 1000, 500, 834},  // capped: (1000 z + 1)(500 z + 1) <= 2^26 gives z < 11.59
        {1, 2, 2, 36},              // raised: a 2-unit area needs zoom 1/2 for one pixel a side
        {72, 100000, 10, 47},       // a side beyond the world is capped too: 65536 / 100000
        {1, 0, 0, 1},               // no area known: no bound
        {0, 1000, 500, 1},          // below 1 counts as 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi over " << c.w << " x " << c.h);
        const PatcherExportScale s = patcherview_exportscale(c.dpi, c.w, c.h);
        EXPECT_EQ(s.dpi, c.rendered);
        EXPECT_DOUBLE_EQ(s.zoom, (double)c.rendered / 72.0);
        if (c.w > 0 && c.h > 0) {
            EXPECT_LE((c.w * s.zoom + 1) * (c.h * s.zoom + 1), (double)PatcherComponent::maxSnapshotPixels);
            EXPECT_GE(std::min(c.w, c.h) * s.zoom, 1.0 - 1e-9);
        }
    }
}

/* ---- PNG files as read back ---- */

struct PngFacts {
    int width = 0, height = 0;
    long dpi = 0;   // from the resolution chunk, 0 without one
    juce::Image image;
};

PngFacts read_png(const std::string &file)
{
    PngFacts f;
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Chunks after the 8-byte signature: length, type, data, checksum.
    for (size_t i = 8; i + 12 <= bytes.size();) {
        const uint32_t len = (uint32_t)bytes[i] << 24 | (uint32_t)bytes[i + 1] << 16 | (uint32_t)bytes[i + 2] << 8 |
                             bytes[i + 3];
        const std::string type(bytes.begin() + (long)i + 4, bytes.begin() + (long)i + 8);
        if (type == "pHYs" && len == 9 && i + 17 <= bytes.size() && bytes[i + 16] == 1) {
            const uint32_t ppm = (uint32_t)bytes[i + 8] << 24 | (uint32_t)bytes[i + 9] << 16 |
                                 (uint32_t)bytes[i + 10] << 8 | bytes[i + 11];
            f.dpi = std::lround(ppm * 0.0254);
        }
        i += 12 + len;
    }
    f.image = juce::ImageFileFormat::loadFrom(bytes.data(), bytes.size());
    f.width = f.image.getWidth();
    f.height = f.image.getHeight();
    return f;
}

bool near_colour(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) < 30 && std::abs(a.getGreen() - b.getGreen()) < 30 &&
           std::abs(a.getBlue() - b.getBlue()) < 30;
}

atom sym_atom(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

atom long_atom(long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

atom float_atom(double v)
{
    atom a;
    atom_setfloat(&a, v);
    return a;
}

/* ---- A patcher with two painted boxes and a view on it ---- */

class GuiViewImage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        red = uitestbox_new(patcher, 40, 30, 50, 20, 1, 1);
        blue = uitestbox_new(patcher, 150, 90, 30, 40, 1, 1);
        ASSERT_NE(red, nullptr);
        ASSERT_NE(blue, nullptr);
        red->paintcolour = t_jrgba{1, 0, 0, 1};
        blue->paintcolour = t_jrgba{0, 0, 1, 1};
        atom av;
        atom_setobj(&av, patcher);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &av);
        ASSERT_NE(view, nullptr);
        canvas = patcherview_getcanvas(view);
        ASSERT_NE(canvas, nullptr);
        object_method(view, gensym("vis"));
        ASSERT_TRUE(plix_gui_harness::waitFor([this] { return canvas->isShowing() && canvas->getWidth() > 0; }));
        folder = std::filesystem::temp_directory_path() /
                 ("plix-viewimage-" + std::to_string((long)getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        bind = gensym(("viewimage_" + std::to_string((long)getpid())).c_str());
        bind->s_thing = (object *)patcher;
    }
    void TearDown() override
    {
        if (bind)
            bind->s_thing = nullptr;
        if (patcher)
            object_free(patcher);   // and its view
        PatcherComponent::s_boxfadetime = savedFade;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Sends "exportimage" to the application object with the bound name first.
    void exportimage(std::vector<atom> rest)
    {
        std::vector<atom> av{sym_atom(bind->s_name)};
        av.insert(av.end(), rest.begin(), rest.end());
        object *app = gensym("plix")->s_thing;
        ASSERT_NE(app, nullptr);
        object_method_typed(app, gensym("exportimage"), (long)av.size(), av.data(), nullptr);
    }
    std::string file(const char *name) const { return (folder / name).string(); }

    static plix_gui_harness::Session *gui_;
    t_jpatcher *patcher = nullptr;
    t_uitestbox *red = nullptr, *blue = nullptr;
    t_patcherview *view = nullptr;
    PatcherComponent *canvas = nullptr;
    symbol *bind = nullptr;
    std::filesystem::path folder;
    int savedFade = 0;
};

plix_gui_harness::Session *GuiViewImage::gui_ = nullptr;

TEST_F(GuiViewImage, ExportAt288DpiWritesFourTimesTheAreaWithTheBoxesWhereTheyStand)
{
    const std::string out = file("four.png");
    exportimage({sym_atom(out.c_str()), long_atom(288), float_atom(20), float_atom(10), float_atom(200),
                 float_atom(150)});
    ASSERT_TRUE(std::filesystem::exists(out));
    const PngFacts f = read_png(out);
    ASSERT_TRUE(f.image.isValid());
    plix_gui_harness::saveImage(f.image, "view-export-288dpi");
    EXPECT_EQ(f.dpi, 288);
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
    // Canvas point (p) lands at 4 (p - area origin).
    auto at = [&](double x, double y) { return f.image.getPixelAt((int)(4 * (x - 20)), (int)(4 * (y - 10))); };
    EXPECT_TRUE(near_colour(at(65, 40), juce::Colours::red)) << at(65, 40).toDisplayString(true);
    EXPECT_TRUE(near_colour(at(165, 110), juce::Colours::blue)) << at(165, 110).toDisplayString(true);
    EXPECT_FALSE(near_colour(at(120, 60), juce::Colours::red));   // between them: neither box
    EXPECT_FALSE(near_colour(at(120, 60), juce::Colours::blue));
    // The view is as it was.
    EXPECT_DOUBLE_EQ(canvas->getZoomFactor(), 1.0);
}

// The resolution the file records is the one its pixels were rendered at, whatever was asked.
TEST_F(GuiViewImage, EachResolutionRendersItsOwnSizeAndSaysSo)
{
    struct Case {
        long dpi;
        int width, height;   // of the area 200 x 150
        long recorded;
    };
    const Case cases[] = {{72, 200, 150, 72}, {100, 278, 208, 100}, {144, 400, 300, 144}, {36, 100, 75, 36}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        const std::string out = file(("res" + std::to_string(c.dpi) + ".png").c_str());
        exportimage({sym_atom(out.c_str()), long_atom(c.dpi), float_atom(20), float_atom(10), float_atom(200),
                     float_atom(150)});
        const PngFacts f = read_png(out);
        EXPECT_EQ(f.dpi, c.recorded);
        EXPECT_NEAR(f.width, c.width, 1);
        EXPECT_NEAR(f.height, c.height, 1);
    }
}

// Without a resolution the preference says, and a preference of none the screen's 72.
TEST_F(GuiViewImage, WithoutAResolutionThePreferenceDecides)
{
    struct PreferenceKeeper {
        t_atom_long kept = preferences_getlong("export_dpi");
        ~PreferenceKeeper() { preferences_setlong("export_dpi", kept); }
    } keeper;
    struct Case {
        t_atom_long preference;
        long recorded;
        int width;   // of the area 100 x 50
    };
    for (const Case &c : {Case{150, 150, 208}, Case{0, 72, 100}, Case{-5, 72, 100}}) {
        SCOPED_TRACE(c.preference);
        ASSERT_EQ(preferences_setlong("export_dpi", c.preference), PLIX_ERR_NONE);
        const std::string out = file(("pref" + std::to_string(c.recorded) + ".png").c_str());
        exportimage({sym_atom(out.c_str()), long_atom(0), float_atom(40), float_atom(30), float_atom(100),
                     float_atom(50)});
        const PngFacts f = read_png(out);
        EXPECT_EQ(f.dpi, c.recorded);
        EXPECT_NEAR(f.width, c.width, 1);
    }
}

TEST_F(GuiViewImage, WithoutAnAreaTheSelectionOrElseTheWholeCanvasIsExported)
{
    // The selection's span: the blue box alone, 30 x 40, at 144 dpi.
    atom sel;
    atom_setobj(&sel, blue);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &sel);
    const std::string selected = file("selected.png");
    exportimage({sym_atom(selected.c_str()), long_atom(144)});
    const PngFacts s = read_png(selected);
    EXPECT_EQ(s.width, 60);
    EXPECT_EQ(s.height, 80);
    EXPECT_TRUE(near_colour(s.image.getPixelAt(30, 40), juce::Colours::blue));
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 1);   // the selection stays

    // Nothing selected: all the canvas, which holds both boxes.
    object_attr_setvalueof(view, gensym("selectedboxes"), 0, nullptr);
    const std::string whole = file("whole.png");
    exportimage({sym_atom(whole.c_str()), long_atom(72)});
    const PngFacts w = read_png(whole);
    EXPECT_GE(w.width, 180);
    EXPECT_GE(w.height, 130);
    EXPECT_EQ(w.dpi, 72);
}

TEST_F(GuiViewImage, RefusalsNameWhatWasRefusedAndWriteNothing)
{
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    {
        PostCapture cap;
        std::string t;
        object_method_typed(app, gensym("exportimage"), 0, nullptr, nullptr);
        EXPECT_NE((t = cap.text()).find("exportimage: missing arguments"), std::string::npos) << t;
    }
    {
        PostCapture cap;
        std::string t;
        atom a = sym_atom("viewimage_nothing_bound");
        object_method_typed(app, gensym("exportimage"), 1, &a, nullptr);
        EXPECT_NE((t = cap.text()).find("exportimage: no patcher associated with viewimage_nothing_bound"),
                  std::string::npos)
            << t;
    }
    {
        // A patcher without a view.
        t_jpatcher *bare = uitest_patcher_new();
        symbol *name = gensym("viewimage_noview");
        name->s_thing = (object *)bare;
        PostCapture cap;
        std::string t;
        atom a = sym_atom(name->s_name);
        object_method_typed(app, gensym("exportimage"), 1, &a, nullptr);
        EXPECT_NE((t = cap.text()).find("exportimage: no patcherview for patcher"), std::string::npos) << t;
        name->s_thing = nullptr;
        object_free(bare);
    }
    {
        // A name too long for a path is refused, never cut to another file's name.
        const std::string longname = folder.string() + "/" + std::string(2100, 'x') + ".png";
        PostCapture cap;
        std::string t;
        exportimage({sym_atom(longname.c_str()), long_atom(72)});
        EXPECT_NE((t = cap.text()).find("export image: can't write to"), std::string::npos) << t;
    }
    {
        // No file name and the dialog suppressed: cancelled, silently, nothing written.
        const t_atom_long kept = g_plix_testing_dialogsuppress;
        g_plix_testing_dialogsuppress = 1;
        PostCapture cap;
        exportimage({});
        g_plix_testing_dialogsuppress = kept;
        EXPECT_EQ(cap.text(), "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

/* ---- The export's save dialog ---- */


// What the panel showed when it came up: its folder, the name it proposed and whether the scheduler had been
// told a dialog is up (the previous in-dialog mark; asking again with 1 leaves the state as it is).
struct ImageDialogSeen {
    juce::String folder, proposed;
    long indialog = -1;
};

// Answers the next save panel with the key, after noting what it showed.
void imagedialog_answer(ImageDialogSeen *seen, const juce::String &key)
{
    plix_gui_harness::whenModalRunning([seen, key] {
        juce::FileChooserDialogBox *box = nullptr;
        ASSERT_TRUE(plix_gui_harness::waitFor(
            [&] { return (box = plix_gui_harness::findShown<juce::FileChooserDialogBox>()) != nullptr; }));
        ASSERT_TRUE(plix_gui_harness::waitFor([&] { return box->hasKeyboardFocus(true); }));
        ASSERT_TRUE(plix_gui_harness::waitUntilPlaced(*box));
        auto *browser = plix_gui_harness::findShown<juce::FileBrowserComponent>();
        ASSERT_NE(browser, nullptr);
        auto *field = plix_gui_harness::editableTextIn(*box);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(plix_gui_harness::waitFor([&] { return field->hasKeyboardFocus(false); }));
        seen->folder = browser->getRoot().getFullPathName();
        seen->proposed = field->getText();
        seen->indialog = sched_ignorecancel(1);
        ASSERT_TRUE(plix_gui_harness::pressKey(key));
        ASSERT_TRUE(plix_gui_harness::waitFor([] { return juce::Component::getNumCurrentlyModalComponents() == 0; }))
            << "the panel stayed after " << key;
    });
}

// Without a file name the export asks where through the save dialog of the key 'expi': it starts in the folder
// that key remembers, proposing the patcher's name with ".png"; a cancel writes nothing and keeps the folder;
// the place chosen gets the picture. While the panel is up the scheduler ignores the cancel key, and honours it
// again after. Suppressed, the dialog answers as cancelled and leaves no key behind.
TEST_F(GuiViewImage, WithoutANameTheSaveDialogStartsInTheFolderItsKeyRemembers)
{
    const t_fourcc key = PLIX_FOURCC('e', 'x', 'p', 'i');
    std::filesystem::create_directories(folder / "kept");
    short kept = 0;
    char leaf[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname((folder / "kept").string().c_str(), &kept, leaf), 0);
    ASSERT_NE(kept, 0);
    fileutils_savedialogpath(key, kept, 0);
    const symbol *pname = patcher->p_name;
    const std::string proposed = std::string(pname && pname->s_name[0] ? pname->s_name : "Untitled") + ".png";
    const std::string keptFolder = std::filesystem::canonical(folder / "kept").string();

    // Cancelled: nothing written, the folder kept.
    ImageDialogSeen seen;
    imagedialog_answer(&seen, "Escape");
    {
        PostCapture cap;
        exportimage({});
        EXPECT_EQ(cap.text(), "") << "a cancel is silent";
    }
    EXPECT_EQ(std::filesystem::canonical(seen.folder.toStdString()).string(), keptFolder)
        << "the dialog did not start in the folder its key remembers";
    EXPECT_EQ(seen.proposed.toStdString(), proposed);
    EXPECT_EQ(seen.indialog, 1) << "the scheduler was not told a dialog is up";
    EXPECT_EQ(sched_ignorecancel(0), 0) << "the dialog left the scheduler ignoring the cancel key";
    EXPECT_TRUE(std::filesystem::is_empty(folder / "kept"));
    short remembered = 0;
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, kept) << "the cancel lost the folder remembered";
    EXPECT_EQ(dialog_getkey(), 0u);

    // Chosen: the proposed name in that folder gets the picture.
    seen = ImageDialogSeen();
    imagedialog_answer(&seen, "Return");
    exportimage({});
    EXPECT_EQ(std::filesystem::canonical(seen.folder.toStdString()).string(), keptFolder);
    const std::filesystem::path written = folder / "kept" / proposed;
    ASSERT_TRUE(std::filesystem::exists(written)) << written;
    const PngFacts png = read_png(written.string());
    EXPECT_GT(png.width, 0);
    EXPECT_GT(png.height, 0);
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, kept);

    // Suppressed: cancelled at once, nothing written, no key left set for the next dialog.
    std::filesystem::remove(written);
    const t_atom_long keptSuppress = g_plix_testing_dialogsuppress;
    g_plix_testing_dialogsuppress = 1;
    exportimage({});
    g_plix_testing_dialogsuppress = keptSuppress;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "kept"));
    EXPECT_EQ(dialog_getkey(), 0u);
    ASSERT_EQ(fileutils_getdialogpath(key, &remembered), 0);
    EXPECT_EQ(remembered, kept);
}

// What the application object hands the view of each form of arguments: a file name when the second is a
// symbol, a resolution when the next is a whole number, a rectangle only when four numbers remain.
struct ExportCall {
    int calls = 0;
    object *view = nullptr;
    std::string file;   // "(none)" for no name
    long dpi = -1;
    double r[4] = {-1, -1, -1, -1};
    bool onMainThread = false;
};
ExportCall s_exportcall;

// Puts a recorder of the calls in the view's place for the scope.
struct ExportRecorder {
    decltype(g_appobject_seams.view_exportimage) kept = g_appobject_seams.view_exportimage;
    ExportRecorder()
    {
        s_exportcall = ExportCall();
        g_appobject_seams.view_exportimage = [](object *v, symbol *f, long dpi, double x, double y, double w,
                                                double h) {
            s_exportcall.calls++;
            s_exportcall.view = v;
            s_exportcall.file = f ? f->s_name : "(none)";
            s_exportcall.dpi = dpi;
            const double r[4] = {x, y, w, h};
            std::copy(r, r + 4, s_exportcall.r);
            s_exportcall.onMainThread = systhread_ismainthread() != 0;
        };
    }
    ~ExportRecorder() { g_appobject_seams.view_exportimage = kept; }
};

TEST_F(GuiViewImage, TheMessageReadsItsArgumentsInTheirOrder)
{
    struct Case {
        std::vector<atom> rest;
        std::string file;
        long dpi;
        double r[4];
    };
    const Case cases[] = {
        {{}, "(none)", 0, {0, 0, 0, 0}},
        {{sym_atom("a.png")}, "a.png", 0, {0, 0, 0, 0}},
        {{sym_atom("a.png"), long_atom(150)}, "a.png", 150, {0, 0, 0, 0}},
        {{sym_atom("a.png"), long_atom(150), float_atom(1), float_atom(2), float_atom(3), float_atom(4)}, "a.png",
         150, {1, 2, 3, 4}},
        {{long_atom(96)}, "(none)", 96, {0, 0, 0, 0}},
        {{sym_atom("a.png"), float_atom(5), long_atom(6), float_atom(7), float_atom(8)}, "a.png", 0, {5, 6, 7, 8}},
        {{sym_atom("a.png"), long_atom(72), float_atom(1), float_atom(2), float_atom(3)}, "a.png", 72, {0, 0, 0, 0}},
    };
    ExportRecorder recorder;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.dpi);
        s_exportcall = ExportCall();
        exportimage(c.rest);
        EXPECT_TRUE(s_exportcall.onMainThread);
        EXPECT_EQ(s_exportcall.calls, 1);
        EXPECT_EQ(s_exportcall.view, (object *)view);
        EXPECT_EQ(s_exportcall.file, c.file);
        EXPECT_EQ(s_exportcall.dpi, c.dpi);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(s_exportcall.r[k], c.r[k]) << k;
    }
}

// Sent from another thread, the export waits for the main thread, where views may be drawn.
TEST_F(GuiViewImage, FromAnotherThreadTheExportRunsOnTheMainThread)
{
    ExportRecorder recorder;
    const std::string name = bind->s_name;
    std::thread other([name] {
        atom av[2];
        atom_setsym(av, gensym(name.c_str()));
        atom_setsym(av + 1, gensym("late.png"));
        object_method_typed(gensym("plix")->s_thing, gensym("exportimage"), 2, av, nullptr);
    });
    other.join();
    EXPECT_EQ(s_exportcall.calls, 0);
    ASSERT_TRUE(plix_gui_harness::waitFor([] {
        sched_dequeue();
        return s_exportcall.calls > 0;
    }));
    EXPECT_EQ(s_exportcall.calls, 1);
    EXPECT_TRUE(s_exportcall.onMainThread);
    EXPECT_EQ(s_exportcall.file, "late.png");
}

TEST_F(GuiViewImage, AnEmptyPatcherHasNothingToExport)
{
    t_jpatcher *empty = uitest_patcher_new();
    atom av;
    atom_setobj(&av, empty);
    auto *v = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &av);
    ASSERT_NE(v, nullptr);
    const std::string out = file("empty.png");
    PostCapture cap;
    t_rect r = {0, 0, 0, 0};
    EXPECT_NE(patcherview_doexportimage(v, gensym(out.c_str()), 72, 0, &r), 0);
    EXPECT_EQ(cap.text(), "export image: nothing to do since patcher is empty\n");
    EXPECT_FALSE(std::filesystem::exists(out));
    object_free(empty);
}

TEST_F(GuiViewImage, ImageMessagesRenderAtTheirZoomAndLeaveTheViewAsItWas)
{
    atom sel;
    atom_setobj(&sel, red);
    object_attr_setvalueof(view, gensym("selectedboxes"), 1, &sel);
    const double zoomBefore = canvas->getZoomFactor();
    const auto visibleBefore = canvas->getVisibleCanvasRect();

    t_rect area = {30, 20, 100, 60};
    auto *plain = (t_jsurface *)object_method(view, gensym("getimage"), &area);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(plain), 100);
    EXPECT_TRUE(near_colour(jgraphics_image_from_surface(plain)->getPixelAt(35, 20), juce::Colours::red));
    jgraphics_surface_destroy(plain);

    const double two = 2.0;
    auto *zoomed = (t_jsurface *)object_method(view, gensym("getzoomedimage"), &area, &two);
    ASSERT_NE(zoomed, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(zoomed), 200);
    EXPECT_TRUE(near_colour(jgraphics_image_from_surface(zoomed)->getPixelAt(70, 40), juce::Colours::red));
    jgraphics_surface_destroy(zoomed);

    // The box at zoom 4 from its margin on: 4 x its size, red all through, no selection frame.
    t_rect size = {0, 0, 50, 20};
    auto *boximage = (t_jsurface *)object_method(view, gensym("getboximage"), red, &size);
    ASSERT_NE(boximage, nullptr);
    const juce::Image *bi = jgraphics_image_from_surface(boximage);
    plix_gui_harness::saveImage(*bi, "view-boximage");
    EXPECT_EQ(bi->getWidth(), 200);
    EXPECT_EQ(bi->getHeight(), 80);
    for (auto [px, py] : {std::pair{100, 40}, std::pair{12, 40}, std::pair{188, 40}})
        EXPECT_TRUE(near_colour(bi->getPixelAt(px, py), juce::Colours::red)) << px << "," << py;
    jgraphics_surface_destroy(boximage);
    // Nothing of zoom 4 is kept for the box.
    if (t_boxlayer *frame = jbox_get_layer(&red->b, (object *)view, gensym("#framelayer")); frame && frame->surface) {
        EXPECT_LE(jgraphics_image_surface_get_width(frame->surface), 50 + 14 + 1);
    }

    // A box without a component here: null, and the view unchanged all the same.
    EXPECT_EQ(object_method(view, gensym("getboximage"), nullptr, &size), nullptr);

    EXPECT_DOUBLE_EQ(canvas->getZoomFactor(), zoomBefore);
    EXPECT_EQ(canvas->getVisibleCanvasRect(), visibleBefore);
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 1);
    EXPECT_TRUE(canvas->getSelectedBoxes().isSelected(canvas->boxComponentFromBox(red)));
}

// An export draws every box at its own zoom once: no box keeps a picture of that zoom afterwards (a thousand
// boxes would keep a thousand), and the pictures the screen keeps are neither redrawn nor dropped.
TEST_F(GuiViewImage, AnExportLeavesNoPicturesOfItsZoomBehind)
{
    ASSERT_TRUE(plix_gui_harness::settle());
    auto *component = dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(red));
    ASSERT_NE(component, nullptr);
    auto *kept = dynamic_cast<BoxImageCache *>(component->getCachedComponentImage());
    ASSERT_NE(kept, nullptr) << "boxes keep a picture on screen";
    const int redrawsBefore = kept->getRedraws();
    const std::string out = file("nothing-kept.png");
    exportimage({sym_atom(out.c_str()), long_atom(288), float_atom(20), float_atom(10), float_atom(200),
                 float_atom(150)});
    ASSERT_TRUE(near_colour(read_png(out).image.getPixelAt(180, 120), juce::Colours::red));
    EXPECT_EQ(component->getCachedComponentImage(), kept);
    EXPECT_EQ(kept->getRedraws(), redrawsBefore);
    for (t_uitestbox *b : {red, blue}) {
        t_boxlayer *frame = jbox_get_layer(&b->b, (object *)view, gensym("#framelayer"));
        ASSERT_NE(frame, nullptr);
        // Either let go, or the screen's (zoom 1: the box and its margins of 7, unscaled).
        if (frame->surface) {
            EXPECT_LE(jgraphics_image_surface_get_width(frame->surface), (long)(b->b.b_patching_rect.width + 14 + 1));
        }
    }
}

// The view is scrolled and zoomed when asked: both come back.
TEST_F(GuiViewImage, AZoomedAndScrolledViewKeepsItsZoomAndPlace)
{
    ASSERT_TRUE(canvas->ZoomTo(1.5, false, {}));
    const juce::Point<double> to(30, 20);
    canvas->scrollViewportTo(&to, false);
    const auto visibleBefore = canvas->getVisibleCanvasRect();
    const std::string out = file("zoomed.png");
    exportimage({sym_atom(out.c_str()), long_atom(288), float_atom(0), float_atom(0), float_atom(100),
                 float_atom(100)});
    EXPECT_EQ(read_png(out).width, 400);
    EXPECT_DOUBLE_EQ(canvas->getZoomFactor(), 1.5);
    EXPECT_EQ(canvas->getVisibleCanvasRect(), visibleBefore);
}

} // namespace
} // namespace patcherview_image_tests
