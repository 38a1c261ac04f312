// The saved text is written while the patcher is walked, each box and cord as soon as it has made its
// dictionary; it must give exactly the bytes of the patcher's whole dictionary put through the JSON writer:
// for every patcher file the repository holds (fixtures and examples), and for generated patchers with many
// kinds of boxes, subpatchers nested in subpatchers, cords, empty and one-element arrays, and each kind of
// box entry (fonts, styles, hidden and named boxes, placeholders, object state, keys a class appends).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/json_engine.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace streamedsave_test {

namespace {

namespace fs = std::filesystem;

/* What jpatcher_savetohandle gives, as text. */
std::string streamed(t_jpatcher *p)
{
    t_handle h = nullptr;
    EXPECT_EQ(jpatcher_savetohandle(p, &h), 0);
    std::string s = h ? std::string(*h, sysmem_handlesize(h)) : std::string();
    if (h)
        sysmem_freehandle(h);
    if (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

/* Loads the text and compares the two saves; the patcher must load. */
void expect_same_bytes(const std::string &text, const std::string &what)
{
    t_jpatcher *p = files_loadtext(text, "streamed.plixpat");
    ASSERT_NE(p, nullptr) << what << " did not load";
    const std::string whole = files_savetext(p);
    ASSERT_FALSE(whole.empty()) << what;
    EXPECT_EQ(streamed(p), whole) << what;
    // A second save of the same patcher gives the same again (nothing of the first is left behind).
    EXPECT_EQ(streamed(p), whole) << what << ", saved again";
    object_free(p);
}

fs::path repo_root()
{
    return fs::canonical(fs::path(PLIX_TEST_FIXTURES).parent_path().parent_path());
}

std::string streamedsave_read_file(const fs::path &f)
{
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StreamedSave, EveryPatcherFileOfTheRepositoryGivesTheBytesOfItsDictionary)
{
    std::vector<fs::path> files;
    for (const char *dir : {"tests", "examples"})
        for (const auto &e : fs::recursive_directory_iterator(repo_root() / dir))
            if (e.is_regular_file() && e.path().extension() == ".plixpat")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 4u) << "the fixture folders were not found from " << repo_root();
    long compared = 0;
    for (const fs::path &f : files) {
        const std::string text = streamedsave_read_file(f);
        t_jpatcher *p = files_loadtext(text, f.filename().c_str());
        if (!p)
            continue;   // a fixture the loader refuses on purpose has no save to compare
        const std::string whole = files_savetext(p);
        EXPECT_EQ(streamed(p), whole) << f;
        object_free(p);
        compared++;
    }
    EXPECT_GE(compared, (long)files.size() / 2) << "most patcher files of the repository load";
}

/* A generated patcher file: boxes of several kinds with texts that need escapes, subpatchers (some holding
   subpatchers of their own, some empty), cords between neighbours, and keys of the patcher's own. */
struct Generator {
    uint64_t state;
    unsigned next(unsigned n)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (unsigned)((state >> 33) % n);
    }

    std::string patcher(int boxes, int depth)
    {
        std::string s = "{\"fileversion\":1,\"rect\":[10.0,20.0,640.0,480.0],\"gridsize\":[15.0,15.0],";
        if (next(2))
            s += "\"title\":\"t" + std::to_string(next(100)) + "\",";
        if (next(2))
            s += "\"description\":\"caf\\u00e9 \\\"q\\\"\\n\",\"tags\":\"a b\",";
        s += "\"boxes\":[";
        for (int i = 0; i < boxes; i++) {
            if (i)
                s += ",";
            s += box(i, depth);
        }
        s += "],\"lines\":[";
        int cords = 0;
        for (int i = 0; i + 1 < boxes; i++) {
            if (next(3) == 0)
                continue;
            if (cords++)
                s += ",";
            s += "{\"patchline\":{\"source\":[\"obj-" + std::to_string(i) + "\",0],\"destination\":[\"obj-" +
                 std::to_string(i + 1) + "\",0]}}";
        }
        s += "]}";
        return s;
    }

    std::string box(int i, int depth)
    {
        const std::string id = "\"id\":\"obj-" + std::to_string(i) + "\",";
        const std::string rect = "\"patching_rect\":[" + std::to_string(next(900)) + ".0," +
                                 std::to_string(next(700)) + ".5,60.0,22.0]";
        switch (next(depth < 3 ? 6 : 5)) {
        case 0:
            return "{\"box\":{" + id + "\"plixclass\":\"newobj\",\"text\":\"+ " + std::to_string(next(50)) + "\"," +
                   rect + "}}";
        case 1:
            return "{\"box\":{" + id + "\"plixclass\":\"message\",\"text\":\"set \\\"x y\\\" $1 ; 2.5\"," + rect +
                   "}}";
        case 2:
            return "{\"box\":{" + id + "\"plixclass\":\"comment\",\"text\":\"tab\\tand \\u00fc\",\"fontsize\":13.0," +
                   rect + "}}";
        case 3:
            return "{\"box\":{" + id + "\"plixclass\":\"newobj\",\"text\":\"t b b\",\"numinlets\":1," +
                   "\"numoutlets\":2," + rect + "}}";
        case 4:
            return "{\"box\":{" + id + "\"plixclass\":\"newobj\",\"text\":\"unknownthing " + std::to_string(i) +
                   " @a 1\"," + rect + "}}";
        default:
            return "{\"box\":{" + id + "\"plixclass\":\"newobj\",\"text\":\"p sub" + std::to_string(i) + "\"," +
                   rect + ",\"patcher\":" + patcher((int)next(4) * (int)next(4), depth + 1) + "}}";
        }
    }
};

TEST(StreamedSave, GeneratedPatchersGiveTheBytesOfTheirDictionary)
{
    // Sizes: no boxes, one box (arrays of one element), and larger ones.
    const int sizes[] = {0, 1, 2, 7, 40, 300};
    for (uint64_t seed = 1; seed <= 6; seed++) {
        for (int n : sizes) {
            Generator g{seed * 7919 + (uint64_t)n};
            const std::string text = "{\"patcher\":" + g.patcher(n, 0) + "}";
            expect_same_bytes(text, "seed " + std::to_string(seed) + ", " + std::to_string(n) + " boxes");
        }
    }
}

TEST(StreamedSave, ASubpatcherSavedOnItsOwnGivesTheBytesOfItsDictionary)
{
    // A subpatcher saved on its own is the outermost patcher of that save: its boxes are written as they are
    // made, and its enclosing patcher's save still writes it whole inside its box.
    Generator g{42};
    const std::string text = "{\"patcher\":{\"boxes\":[{\"box\":{\"id\":\"obj-1\",\"plixclass\":\"newobj\","
                             "\"text\":\"p inner\",\"patching_rect\":[1.0,2.0,3.0,4.0],\"patcher\":" +
                             g.patcher(12, 1) + "}}],\"lines\":[]}}";
    t_jpatcher *p = files_loadtext(text);
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 1u);
    t_jpatcher *inner = files_subpatcher(boxes[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(streamed(inner), files_savetext(inner));
    EXPECT_EQ(streamed(p), files_savetext(p));
    object_free(p);
}

/* Boxes that each exercise one part of a box's entry: the save writes each box straight from the box where it
   can and must give the bytes of its dictionary, before and after the box and the style it uses change. */
struct BoxCase {
    const char *what;
    const char *box;        // the box's keys, without its id
    const char *expected;   // text the saved file holds for it
};

const BoxCase kBoxCases[] = {
    {"per-box fonts",
     R"("plixclass":"newobj","text":"+ 1","fontname":"DejaVu Serif","fontsize":17.0,"fontface":2,)"
     R"("patching_rect":[10.0,10.0,60.0,22.0])",
     R"("fontsize" : 17.0)"},
    {"a named style", R"("plixclass":"comment","text":"styled","style":"s1","patching_rect":[10.0,40.0,80.0,22.0])",
     R"("style" : "s1")"},
    {"a named style and a font of its own",
     R"("plixclass":"comment","text":"own","style":"s1","fontsize":9.0,"patching_rect":[10.0,70.0,80.0,22.0])",
     R"("fontsize" : 9.0)"},
    {"hidden and in the presentation",
     R"("plixclass":"newobj","text":"t b b","hidden":1,"presentation":1,)"
     R"("presentation_rect":[5.0,6.0,70.0,22.0],"patching_rect":[10.0,100.0,60.0,22.0])",
     R"("hidden" : 1)"},
    {"names, hint and annotation",
     R"("plixclass":"message","text":"set $1 ; \"q\" 2.5","varname":"v1","hint":"a hint","annotation":"a note",)"
     R"("patching_rect":[10.0,130.0,90.0,22.0])",
     R"("varname" : "v1")"},
    {"a text field's text",
     R"("plixclass":"comment","text":"a comment long enough to need more than one line here",)"
     R"("patching_rect":[10.0,160.0,50.0,60.0])",
     R"("text" : "a comment long enough)"},
    {"a placeholder's own attributes",
     R"("plixclass":"nosuchuiclass","numinlets":2,"numoutlets":1,"outlettype":"",)"
     R"("patching_rect":[200.0,20.0,60.0,40.0],"dialcolor":[0.2,0.4,0.6,1.0],"mode":"fancy")",
     R"("mode" : "fancy")"},
    {"an object's saved state", R"("plixclass":"newobj","text":"thispatcher","patching_rect":[10.0,230.0,80.0,22.0])",
     R"("save" : [ )"},
    {"keys the class appends", R"("plixclass":"inlet","comment":"in here","patching_rect":[10.0,260.0,30.0,30.0])",
     R"("index" : )"},
    {"a subpatcher",
     R"("plixclass":"newobj","text":"p inner","patching_rect":[10.0,290.0,60.0,22.0],)"
     R"("patcher":{"boxes":[{"box":{"id":"obj-1","plixclass":"newobj","text":"+ 2",)"
     R"("patching_rect":[1.0,2.0,40.0,22.0]}}],"lines":[]})",
     R"("text" : "+ 2")"},
};

/* A patcher with the case's box between two plain boxes, under a style named "s1". */
std::string box_case_text(const BoxCase &c)
{
    return std::string(R"({"patcher":{"boxes":[)") +
           R"({"box":{"id":"obj-10","plixclass":"newobj","text":"+ 1","patching_rect":[300.0,10.0,40.0,22.0]}},)" +
           R"({"box":{"id":"obj-11",)" + c.box + "}}," +
           R"({"box":{"id":"obj-12","plixclass":"newobj","text":"* 2","patching_rect":[300.0,60.0,40.0,22.0]}}],)" +
           R"("lines":[],"styles":[{"name":"s1","default":{"fontsize":14,"bgcolor":[0.25,0.5,0.75,1.0]},)" +
           R"("parentstyle":"","multi":0}]}})";
}

TEST(StreamedSave, EachKindOfBoxGivesTheBytesOfItsDictionary)
{
    for (const BoxCase &c : kBoxCases) {
        t_jpatcher *p = files_loadtext(box_case_text(c));
        ASSERT_NE(p, nullptr) << c.what << " did not load";
        const std::string whole = files_savetext(p);
        EXPECT_NE(whole.find(c.expected), std::string::npos) << c.what << ": " << whole;
        EXPECT_EQ(streamed(p), whole) << c.what;

        // Changed between saves: every box's font, then the style the boxes may use.
        for (t_jbox *b : files_boxes(p))
            object_attr_setfloat(b, gensym("fontsize"), 21.0);
        std::string changed = files_savetext(p);
        EXPECT_NE(changed.find(R"("fontsize" : 21.0)"), std::string::npos) << c.what << ": " << changed;
        EXPECT_EQ(streamed(p), changed) << c.what << ", fonts changed";
        for (t_jbox *b : files_boxes(p))
            object_attr_setsym(b, gensym("style"), gensym("s1"));
        changed = files_savetext(p);
        EXPECT_EQ(streamed(p), changed) << c.what << ", style chosen";
        object_free(p);
    }
}

/* A plain object box and a plain cord are written straight from themselves, without a dictionary made for
   their entry, and the text so written is the element the whole dictionary gives. (The class table hands the
   messages of a class to it through companions: a box whose method was compared with the handler itself was
   never found plain, and every box of every save made its dictionary.) */
TEST(StreamedSave, PlainBoxesAndCordsAreWrittenStraightFromThemselves)
{
    t_jpatcher *p = files_loadtext(
        R"({"patcher":{"boxes":[)"
        R"({"box":{"id":"obj-1","plixclass":"newobj","text":"+ 1","patching_rect":[10.0,10.0,40.0,22.0]}},)"
        R"({"box":{"id":"obj-2","plixclass":"newobj","text":"* 2","patching_rect":[10.0,60.0,40.0,22.0]}}],)"
        R"("lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}}]}})");
    ASSERT_NE(p, nullptr);
    const std::string whole = files_savetext(p);
    ASSERT_FALSE(whole.empty());
    // Each element as the file's "boxes" or "lines" array holds it: three levels deep.
    auto written = [](auto write) {
        t_jsonwriter *w = jsonwriter_new();
        EXPECT_NE(w, nullptr);
        if (!w)
            return std::make_pair(0L, std::string());
        EXPECT_EQ(jsonwriter_setdepth(w, 3), 0);
        const long answer = write(w);
        t_handle h = nullptr;
        EXPECT_EQ(jsonwriter_getoutput(w, &h), 0);
        std::string text = h ? std::string(*h) : std::string();
        object_free(w);
        return std::make_pair(answer, text);
    };
    const std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 2u);
    for (t_jbox *b : boxes) {
        const auto [answer, text] = written([b](t_jsonwriter *w) { return jbox_writeentry(b, csym_box, w, nullptr); });
        EXPECT_EQ(answer, 1) << "the box was not written straight from itself";
        EXPECT_NE(text.find(R"("id" : "obj-)"), std::string::npos) << text;
        EXPECT_NE(whole.find(text), std::string::npos) << text << "\nis not an element of\n" << whole;
    }
    auto *cord = (t_jpatchline *)jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    const auto [answer, text] =
        written([cord](t_jsonwriter *w) { return jpatchline_writeentry(cord, csym_patchline, w, nullptr); });
    EXPECT_EQ(answer, 1) << "the cord was not written straight from itself";
    EXPECT_NE(text.find(R"("source" : [ "obj-1", 0 ])"), std::string::npos) << text;
    EXPECT_NE(whole.find(text), std::string::npos) << text << "\nis not an element of\n" << whole;
    object_free(p);
}

/* Every writer output refuses to hold more than the given bytes for the scope, as when memory runs out. */
class OutputLimit {
public:
    explicit OutputLimit(long bytes) { plix_json::out_refuse_beyond(bytes); }
    ~OutputLimit() { plix_json::out_refuse_beyond(0); }
    OutputLimit(const OutputLimit &) = delete;
    OutputLimit &operator=(const OutputLimit &) = delete;
};

/* Memory running out anywhere in the text (in a box's entry, among the cords, in the patcher's own keys or
   where the arrays are put together) fails the save: no text is handed out, the old file stays as it was with
   nothing left beside it, and the error says why. A short file reported as saved was possible before. With
   room for exactly the text, the save is whole. */
TEST(StreamedSave, MemoryRunningOutAnywhereFailsTheSaveAndKeepsTheOldFile)
{
    Generator g{4242};
    t_jpatcher *p = files_loadtext("{\"patcher\":" + g.patcher(40, 0) + "}");
    ASSERT_NE(p, nullptr);
    const std::string whole = streamed(p);
    const long size = (long)whole.size() + 1;   // with the zero byte
    ASSERT_GT(size, 4000);
    Folder f;
    const std::string old = "{ \"old\" : 1 }";
    for (long limit : {16L, size / 8, size / 4, size / 2, 3 * size / 4, size - 40, size - 1}) {
        SCOPED_TRACE("room for " + std::to_string(limit) + " of " + std::to_string(size) + " bytes");
        std::ofstream(f.full("kept.plixpat")) << old;
        const OutputLimit room(limit);
        t_handle h = (t_handle)1;
        EXPECT_EQ(jpatcher_savetohandle(p, &h), PLIX_ERR_OUT_OF_MEM);
        EXPECT_EQ(h, nullptr);
        std::string posted;
        t_plixerr err;
        {
            PostCapture cap;
            err = jpatcher_saveto(p, nullptr, "kept.plixpat", f.path(), 0);
            posted = cap.text();
        }
        EXPECT_EQ(err, PLIX_ERR_OUT_OF_MEM);
        EXPECT_NE(posted.find("jpatcher_saveto: error -4 writing kept.plixpat: out of memory"), std::string::npos)
            << posted;
        EXPECT_EQ(f.read("kept.plixpat"), old);
        EXPECT_EQ(f.names(), std::vector<std::string>{"kept.plixpat"});
    }
    {
        const OutputLimit room(size);
        EXPECT_EQ(streamed(p), whole);
        EXPECT_EQ(jpatcher_saveto(p, nullptr, "kept.plixpat", f.path(), 0), 0);
    }
    EXPECT_EQ(f.read("kept.plixpat"), whole);
    object_free(p);
}

} // namespace

} // namespace streamedsave_test
