// SVG drawings: size, fitting into rectangles (centred, scaled both ways, clipped or not), drawing through the
// context's transforms, the cache by name, recoloured copies, and refusal of text that nests too deep or
// whose references go round (the GUI library's parser would recurse until the stack runs out).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/files.h"
#include "graphics/gfx_testing.h"
#include "graphics/images/jimage_seams.h"
#include "graphics/svg/jsvg.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

namespace fs = std::filesystem;

using gfxtest::blue;
using gfxtest::none;
using gfxtest::red;

std::string rect_svg(int w, int h, const char *colour = "#ff0000")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><rect x=\"0\" y=\"0\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" fill=\"" + colour + "\"/></svg>";
}

struct SvgCanvas {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
    t_jgraphics *g = jgraphics_create(s);
    ~SvgCanvas()
    {
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
};

struct Probe {
    int x, y;
    juce::Colour want;
};

void expect_pixels(t_jsurface *s, std::initializer_list<Probe> probes, const char *what)
{
    for (const Probe &p : probes)
        EXPECT_TRUE(gfxtest::near(s, p.x, p.y, p.want, 10)) << what;
}

TEST(JSvg, SizeAndFittingIntoRectangles)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(rect_svg(100, 50).c_str());
    ASSERT_NE(svg, nullptr);
    double w = -1, h = -1;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    jsvg_get_size(nullptr, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    struct Case {
        t_rect r;
        int flags;
        std::initializer_list<Probe> probes;
        const char *name;
    } cases[] = {
        // own size, 25 units above and below
        {{0, 0, 100, 100}, 0, {{50, 20, none}, {50, 27, red}, {50, 72, red}, {50, 80, none}}, "fit-100"},
        {{0, 0, 100, 100}, 2, {{50, 20, none}, {50, 27, red}, {50, 72, red}, {50, 80, none}}, "clip-100"},
        // halved: 50 x 25 at (0, 12.5)
        {{0, 0, 50, 50}, 0, {{25, 10, none}, {25, 15, red}, {45, 35, red}, {25, 40, none}, {60, 25, none}}, "fit-50"},
        // scaled up: 200 x 100 centred in a 200 x 200 box at (-50, -100): covers y -50 to 50
        {{-50, -100, 200, 200}, 0, {{10, 10, red}, {90, 45, red}, {50, 55, none}}, "fit-200"},
        {{0, 0, 0, 100}, 0, {{50, 50, none}}, "width-0"},
        {{0, 0, 100, 0}, 2, {{50, 50, none}}, "height-0"},
    };
    for (const Case &c : cases) {
        SvgCanvas cv;
        t_rect r = c.r;
        jgraphics_draw_jsvg(cv.g, svg, &r, c.flags, 1.0);
        expect_pixels(cv.s, c.probes, c.name);
        gfxtest::write_png(cv.s, std::string("jsvg-") + c.name);
    }
    // the base transform (a view's zoom) applies in both modes
    for (int flags : {0, 2}) {
        t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 100);
        t_jgraphics *g = jgraphics_create_zoomed(s, 0.5);
        t_rect r = {0, 0, 100, 100};
        jgraphics_draw_jsvg(g, svg, &r, flags, 1.0);
        expect_pixels(s, {{25, 10, none}, {25, 14, red}, {25, 36, red}, {25, 40, none}, {60, 25, none}}, "zoomed");
        jgraphics_destroy(g);
        jgraphics_surface_destroy(s);
    }
    // opacity
    SvgCanvas cv;
    t_rect r = {0, 0, 100, 100};
    jgraphics_draw_jsvg(cv.g, svg, &r, 0, 0.5);
    EXPECT_NEAR(gfxtest::alpha(cv.s, 50, 50), 128, 3);
    jsvg_destroy(svg);
    jsvg_destroy(nullptr);
}

TEST(JSvg, RenderGoesThroughTheUserTransformAndFittingDoesNot)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(rect_svg(20, 20).c_str());
    SvgCanvas a;
    jgraphics_translate(a.g, 30, 40);
    jsvg_render(svg, a.g);
    expect_pixels(a.s, {{35, 45, red}, {25, 45, none}, {35, 35, none}, {49, 59, red}, {51, 61, none}}, "render");
    SvgCanvas b;
    jgraphics_translate(b.g, 30, 40);
    t_rect r = {0, 0, 20, 20};
    jgraphics_draw_jsvg(b.g, svg, &r, 0, 1);
    expect_pixels(b.s, {{5, 5, red}, {35, 45, none}}, "fitted");
    jsvg_destroy(svg);
}

// The GUI library paints drawings through int rectangles: far coordinates, or a drawing so small that fitting
// it scales by 1e20, would overflow them (the sanitized build stops on it). Such drawings are left undrawn.
TEST(JSvg, DrawingsBeyondTheIntRangeAreNotDrawn)
{
    const char *const texts[] = {
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><path d=\"M1 1 L15 15 Q2e22,6 9,2\" "
        "stroke=\"red\"/></svg>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1e10\" y=\"0\" width=\"5\" height=\"5\"/></svg>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"1e-20\" height=\"1e-20\" "
        "fill=\"red\"/></svg>",
    };
    for (const char *text : texts) {
        t_jsvg *svg = jsvg_create_from_xmlstring(text);
        if (!svg)
            continue;   // refused outright is as good
        for (int flags : {0, (int)JGRAPHICS_SVG_CLIPPED}) {
            SvgCanvas cv;
            t_rect r = {0, 0, 100, 100};
            jgraphics_draw_jsvg(cv.g, svg, &r, flags, 1.0);
            jsvg_render(svg, cv.g);
            expect_pixels(cv.s, {{50, 50, none}}, text);
        }
        jsvg_destroy(svg);
    }
}

TEST(JSvg, TextWithoutElementsIsNullAndXmlThatIsNoDrawingDrawsNothing)
{
    EXPECT_EQ(jsvg_create_from_xmlstring("just words"), nullptr);
    EXPECT_EQ(jsvg_create_from_xmlstring(""), nullptr);
    EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
    t_jsvg *note = jsvg_create_from_xmlstring("<note>hello</note>");
    ASSERT_NE(note, nullptr);
    double w = -1, h = -1;
    jsvg_get_size(note, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    SvgCanvas cv;
    t_rect r = {0, 0, 100, 100};
    jgraphics_draw_jsvg(cv.g, note, &r, 0, 1);
    jsvg_render(note, cv.g);
    expect_pixels(cv.s, {{50, 50, none}}, "note");
    jsvg_destroy(note);

    // Bytes that are no UTF-8 are read as U+FFFD: the GUI library's strings would step past the text's end.
    t_jsvg *bad = jsvg_create_from_xmlstring("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"\xff\xff\xff\xff"
                                             "\xff\xff\" width=\"5\" height=\"6\"/>\xc3</svg>\xf0\x9f");
    ASSERT_NE(bad, nullptr);
    jsvg_get_size(bad, &w, &h);
    EXPECT_EQ(h, 6);
    jsvg_destroy(bad);
    // Processing instructions are left out (the GUI library's parser refused a document with one inside an
    // element, and loops for ever over some that are malformed).
    t_jsvg *pi = jsvg_create_from_xmlstring("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><g><?>a"
                                            "<rect width=\"4\" height=\"3\"/></g><?x y?></svg>");
    ASSERT_NE(pi, nullptr);
    jsvg_get_size(pi, &w, &h);
    EXPECT_EQ(w, 4);
    jsvg_destroy(pi);
    // Path data that ends with H or V and no coordinate (the GUI library's parser read past the text's end).
    for (const char *d : {"M1 1 v", "M1 1 H", "M1 1 L5 5 Z v"}) {
        const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"" + std::string(d) +
                                 "\" stroke=\"black\"/></svg>";
        t_jsvg *p = jsvg_create_from_xmlstring(text.c_str());
        EXPECT_NE(p, nullptr) << d;
        jsvg_destroy(p);
    }
    // A '?' in place of a bad byte after '<' made an instruction the text never had, and the parser looped
    // for ever over this one.
    jsvg_destroy(jsvg_create_from_xmlstring(
        "<svg><use\xff\xff\xff.<u\xff\xff\xff\xff\xff\x1cse wlink:hr<\xff\xff\xff\xff\x1cse xlink:hr<g id=\"b\"><u"
        "\xff\xff\xff\xff\xff\xff\xff\x1cs<?xmlsss\x8b\x8c\x8c\x8csssssssssr --><svg x\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9"
        "\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9\xc9> -"));
}

TEST(JSvg, DeepNestingAndReferenceCyclesAreRefused)
{
    auto nested = [](int depth) {
        std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
        for (int i = 1; i < depth; i++)
            s += "<g>";
        for (int i = 1; i < depth; i++)
            s += "</g>";
        return s + "</svg>";
    };
    struct Case {
        std::string text;
        const char *error;  // null: accepted
    } cases[] = {
        {nested(JSVG_MAX_DEPTH), nullptr},
        {nested(JSVG_MAX_DEPTH + 1), "nests deeper than 256"},
        {"<svg><use id=\"a\" xlink:href=\"#a\"/></svg>", "refers to itself through #a"},
        {"<svg><defs><use id=\"a\" href=\"#b\"/><g id=\"b\"><use href=\"#a\"/></g></defs><use href=\"#a\"/></svg>",
         "refers to itself through #"},
        {"<svg><linearGradient id=\"g\" xlink:href=\"#g\"/><rect width=\"5\" height=\"5\" fill=\"url(#g)\"/></svg>",
         "refers to itself through #g"},
        {"<svg><clipPath id=\"c\"><rect width=\"5\" height=\"5\" style=\"clip-path: url('#c')\"/></clipPath>"
         "<rect width=\"5\" height=\"5\" clip-path=\"url(#c)\"/></svg>",
         "refers to itself through #c"},
        // entities that refer to entities (the GUI library's expansion loops)
        {"<!DOCTYPE svg [<!ENTITY a \"x\"><!ENTITY b \"&a;;&a;\">]><svg id=\"&b;\"/>", "entities that refer to others"},
        {"<!DOCTYPE svg [<!ENTITY % p \"x\">]><svg/>", "entities that refer to others"},
        // plain entities are fine
        {"<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]><svg xmlns=\"&ns;\"/>", nullptr},
        // references that end: fine
        {"<svg><defs><rect id=\"r\" width=\"5\" height=\"5\"/></defs><use xlink:href=\"#r\"/>"
         "<use xlink:href=\"#missing\"/></svg>", nullptr},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        t_jsvg *svg = jsvg_create_from_xmlstring(c.text.c_str());
        std::string posted = cap.text();
        if (c.error) {
            EXPECT_EQ(svg, nullptr) << c.text.substr(0, 80);
            EXPECT_NE(posted.find(c.error), std::string::npos) << posted;
        } else {
            EXPECT_NE(svg, nullptr) << c.text.substr(0, 80);
            EXPECT_EQ(posted, "") << posted;
        }
        jsvg_destroy(svg);
    }

    // The counter at a small scale: what it must skip and what it must not be fooled by. The depth of a text
    // is the fewest levels left under the limit that it fits in.
    auto depth_of = [](const std::string &t) {
        for (int d = 0; d < 10; d++) {
            std::string s;
            for (int i = 0; i < JSVG_MAX_DEPTH - d; i++)
                s += "<g>";
            s += t;
            if (jsvg_depth_ok(s.c_str(), s.size()))
                return d;
        }
        return 99;
    };
    EXPECT_EQ(depth_of("<a><b>"), 2);
    EXPECT_EQ(depth_of("<a/><b/><c>"), 1);
    EXPECT_EQ(depth_of("<!-- <a><b><c> --><d>"), 1);
    EXPECT_EQ(depth_of("<![CDATA[<a><b>]]><d>"), 1);
    EXPECT_EQ(depth_of("<a title=\"/>\"><b>"), 2);                  // "/>" inside a value ends nothing
    EXPECT_EQ(depth_of("<a>/></a>/><b><c>"), 2);                    // nor in text
    EXPECT_EQ(depth_of("<!DOCTYPE svg [<!ENTITY x \"<y>\">]><a>"), 1);
}

// A folder that the cache's search finds names in, counting the searches.
struct SearchFolder {
    std::string dir;
    short path = 0;
    static SearchFolder *current;
    static int searches;
    jgraphics_fileseams saved = g_jgraphics_fileseams;
    SearchFolder()
    {
        std::string templ = (fs::temp_directory_path() / "plix-svg-XXXXXX").string();
        EXPECT_NE(mkdtemp(templ.data()), nullptr);
        dir = fs::canonical(templ).string();
        char file[MAX_FILENAME_CHARS];
        EXPECT_EQ(path_frompathname(dir.c_str(), &path, file), 0);
        current = this;
        searches = 0;
        g_jgraphics_fileseams.locatefile_extended = [](char *name, short *outpath, t_fourcc *type, const t_fourcc *,
                                                       short) -> short {
            searches++;
            if (!fs::exists(current->dir + "/" + name))
                return -1;
            *outpath = current->path;
            *type = 0;
            return 0;
        };
    }
    ~SearchFolder()
    {
        g_jgraphics_fileseams = saved;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(dir + "/" + name) << text;
    }
};
SearchFolder *SearchFolder::current = nullptr;
int SearchFolder::searches = 0;

TEST(JSvg, CacheParsesOnceUntilUncached)
{
    SearchFolder f;
    f.write("icon.svg", rect_svg(10, 20));
    symbol *name = gensym("icon.svg");
    t_jsvg *a = nullptr, *b = nullptr;
    jsvg_load_cached(name, &a);
    ASSERT_NE(a, nullptr);
    f.write("icon.svg", rect_svg(30, 40));                 // changed on disk: the cache keeps the first
    jsvg_load_cached(name, &b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(SearchFolder::searches, 1);
    void *drawable = nullptr;
    jsvg_load_drawable(name, &drawable);
    EXPECT_EQ(drawable, (void *)jsvg_drawable(a));
    double w = 0, h = 0;
    jsvg_get_size(b, &w, &h);
    EXPECT_EQ(w, 10);

    jsvg_uncache_drawable(name);
    t_jsvg *c = nullptr;
    jsvg_load_cached(name, &c);
    ASSERT_NE(c, nullptr);
    jsvg_get_size(c, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(SearchFolder::searches, 2);

    t_jsvg *missing = (t_jsvg *)&f;                        // untouched when nothing is found
    jsvg_load_cached(gensym("nowhere.svg"), &missing);
    EXPECT_EQ(missing, (t_jsvg *)&f);
    void *d2 = &f;
    jsvg_load_drawable(gensym("nowhere.svg"), &d2);
    EXPECT_EQ(d2, (void *)&f);

    jgraphics_shutdown();
    t_jsvg *again = nullptr;
    jsvg_load_cached(name, &again);                        // a new cache after shutdown
    EXPECT_NE(again, nullptr);
    jgraphics_shutdown();
}

TEST(JSvg, FilesAndBundleResources)
{
    SearchFolder f;
    f.write("a.svg", rect_svg(7, 9));
    t_jsvg *svg = jsvg_create_from_file("a.svg", f.path);
    ASSERT_NE(svg, nullptr);
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    jsvg_destroy(svg);
    EXPECT_EQ(jsvg_create_from_file("none.svg", f.path), nullptr);

    fs::create_directories(f.dir + "/b.qxo/Contents/Resources");
    f.write("b.qxo/Contents/Resources/face.svg", rect_svg(3, 4));
    platform_bundle *b = platform_bundle_create((f.dir + "/b.qxo").c_str());
    ASSERT_NE(b, nullptr);
    svg = jsvg_create_from_resource(b, "face");
    ASSERT_NE(svg, nullptr);
    jsvg_get_size(svg, &w, &h);
    EXPECT_EQ(w, 3);
    jsvg_destroy(svg);
    EXPECT_EQ(jsvg_create_from_resource(b, "nothing"), nullptr);
    EXPECT_EQ(jsvg_create_from_resource(nullptr, "face"), nullptr);
    platform_bundle_release(b, 0);
}

TEST(JSvg, RemappedCopyDrawsRedAsBlueAndLeavesTheSource)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
        "<rect x=\"0\" y=\"0\" width=\"50\" height=\"100\" fill=\"#ff0000\"/>"
        "<rect x=\"50\" y=\"0\" width=\"50\" height=\"100\" fill=\"#00ff00\"/></svg>");
    ASSERT_NE(svg, nullptr);
    t_jsvg_remap *r = jsvg_remap_create(svg);
    t_jrgba from = {1, 0, 0, 1}, to = {0, 0, 1, 1};
    jsvg_remap_addcolor(r, &from, &to);
    t_jsvg *blue_copy = nullptr;
    jsvg_remap_perform(r, &blue_copy);
    ASSERT_NE(blue_copy, nullptr);
    t_jrgba single = {0, 0, 0, 1};
    jsvg_remap_addsinglecolor(r, &single);
    t_jsvg *black_copy = nullptr;
    jsvg_remap_perform(r, &black_copy);
    jsvg_remap_destroy(r);

    struct Case {
        t_jsvg *svg;
        juce::Colour left, right;
        const char *name;
    } cases[] = {
        {svg, red, juce::Colour(0xff00ff00), "source"},
        {blue_copy, blue, juce::Colour(0xff00ff00), "remapped"},
        {black_copy, juce::Colour(0xff000000), juce::Colour(0xff000000), "single"},
    };
    for (const Case &c : cases) {
        SvgCanvas cv;
        jsvg_render(c.svg, cv.g);
        expect_pixels(cv.s, {{25, 50, c.left}, {75, 50, c.right}}, c.name);
        gfxtest::write_png(cv.s, std::string("jsvg-remap-") + c.name);
    }
    jsvg_destroy(blue_copy);
    jsvg_destroy(black_copy);
    jsvg_destroy(svg);
    t_jsvg *out = (t_jsvg *)1;
    jsvg_remap_perform(nullptr, &out);
    EXPECT_EQ(out, nullptr);
}

} // namespace
