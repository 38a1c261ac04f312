// The saved text is written while the patcher is walked, each box and cord as soon as it has made its
// dictionary; it must give exactly the bytes of the patcher's whole dictionary put through the JSON writer:
// for every patcher file the repository holds (fixtures and examples), and for generated patchers with many
// kinds of boxes, subpatchers nested in subpatchers, cords, empty and one-element arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_helper.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_services.h"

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

std::string read_file(const fs::path &f)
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
        const std::string text = read_file(f);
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

} // namespace

} // namespace streamedsave_test
