// Patcher files nested hundreds of subpatchers deep: they open, save byte for byte as they were read and
// close, on the stack the process has and on the smallest one the system runs on (the test program started
// again under a 512 KiB and an 8 MiB stack limit); deeper ones are refused, the refusal naming the depth,
// never by running out of stack.
#include <gtest/gtest.h>

#include "files_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"
#include "smallstack.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/jsonreader.h"
#include "patcher/patcher_services.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace deep_test {

namespace {

/* A patcher file whose one box holds a subpatcher holding one, levels deep, in the JSON patchers take: the
   top object, four levels a subpatcher (patcher, boxes, box entry, box), the innermost patcher and its
   empty box array nest 3 + 4 * levels deep. */
std::string nested_file(long levels)
{
    std::string text = "{\"patcher\":";
    for (long i = 0; i < levels; i++)
        text += "{\"fileversion\":1,\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"text\":\"p level\",\"id\":\"obj-1\","
                "\"patching_rect\":[10.0,10.0,60.0,22.0],\"patcher\":";
    text += "{\"fileversion\":1,\"boxes\":[],\"lines\":[]}";
    for (long i = 0; i < levels; i++)
        text += "}}],\"lines\":[]}";
    return text + "}";
}

/* The old text form of the same, frames patchers deep: a "#N vpatcher" frame each, closed by its "#P pop"
   and taken by a box of the frame around it. */
std::string nested_legacy(long frames)
{
    std::string text;
    for (long i = 0; i < frames; i++)
        text += "#N vpatcher 10 10 300 300;\n";
    for (long i = 1; i < frames; i++)
        text += "#P pop;\n#P newobj 10 10 50 196617 p level;\n";
    return text + "#P pop;\n";
}

/* How many subpatchers deep the patcher goes, through the first box of each level. */
long depth_of(t_jpatcher *p)
{
    long n = 0;
    for (;;) {
        std::vector<t_jbox *> boxes = files_boxes(p);
        t_jpatcher *sub = boxes.empty() ? nullptr : files_subpatcher(boxes[0]);
        if (!sub)
            return n;
        p = sub;
        n++;
    }
}

/* An object whose making makes a subpatcher holding a box of its own class: patchers without end. */
struct nestprobe {
    object ob;
    object *sub;
};
long g_nestmade, g_nestfreed;

void *nestprobe_new(symbol *, long, atom *)
{
    auto *x = (nestprobe *)object_alloc(class_findbyname(csym_box, gensym("nestprobe")));
    if (!x)
        return nullptr;
    g_nestmade++;
    t_dictionary *d = dictionary_fromjson(
        "{\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"text\":\"nestprobe\",\"id\":\"obj-1\"}}],\"lines\":[]}");
    atom a;
    atom_setobj(&a, d);
    x->sub = d ? (object *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a) : nullptr;
    if (d)
        object_free(d);
    return x;
}

void nestprobe_free(nestprobe *x)
{
    g_nestfreed++;
    if (x->sub)
        object_free(x->sub);
}

void write_file(const Folder &dir, const std::string &name, const std::string &text)
{
    std::ofstream(dir.full(name), std::ios::binary) << text;
}

} // namespace

// Opened from a file, saved to another and closed, at each depth; the saved file is the opened one byte for
// byte (the opened one is the writer's own text of the same patcher, so nothing but nesting is tested).
TEST(DeepPatcherFiles, HundredsOfLevelsOpenSaveTheSameBytesAndClose)
{
    for (long levels : {200L, 512L}) {
        SCOPED_TRACE(levels);
        Folder dir;
        t_jpatcher *made = files_loadtext(nested_file(levels));
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(jpatcher_saveto(made, nullptr, "deep.plixpat", dir.path(), 0), 0);
        object_free(made);
        const std::string written = dir.read("deep.plixpat");
        ASSERT_FALSE(written.empty());

        t_jpatcher *p = (t_jpatcher *)fileload("deep.plixpat", dir.path());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(depth_of(p), levels);
        ASSERT_EQ(jpatcher_saveto(p, nullptr, "again.plixpat", dir.path(), 0), 0);
        EXPECT_EQ(dir.read("again.plixpat"), written);
        object_free(p);
    }
}

// Deeper than a patcher may nest: the JSON file is refused by its reader, the old text form by its loader,
// each naming how deep the file nests; nothing is made of either and the process runs on.
TEST(DeepPatcherFiles, AHundredThousandLevelsAreRefusedWithTheDepthNamed)
{
    const long levels = 100000;   // subpatchers in the JSON file; patchers in the old text
    const struct {
        const char *name;
        std::string text;
        std::string named;
    } cases[] = {
        {"deep.plixpat", nested_file(levels),
         "nested " + std::to_string(3 + 4 * levels) + " levels deep, deeper than the " +
             std::to_string(JSONREADER_MAXDEPTH) + " levels allowed"},
        {"deep.pat", nested_legacy(levels),
         "patchers nested " + std::to_string(levels) + " levels deep, deeper than the " +
             std::to_string(PATCHER_MAXNESTING) + " levels allowed"},
        {"limit.pat", nested_legacy(PATCHER_MAXNESTING + 1),
         "patchers nested " + std::to_string(PATCHER_MAXNESTING + 1) + " levels deep"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        write_file(dir, c.name, c.text);
        PostCapture cap;
        void *p = fileload(c.name, dir.path());
        const std::string posted = cap.text();
        EXPECT_EQ(p, nullptr);
        if (p)
            object_free(p);
        EXPECT_NE(posted.find(c.named), std::string::npos) << posted.substr(0, 2000);
    }
    // At the limit the old text form is read.
    Folder dir;
    write_file(dir, "limit.pat", nested_legacy(PATCHER_MAXNESTING));
    void *p = fileload("limit.pat", dir.path());
    ASSERT_NE(p, nullptr);
    object_free(p);
}

// Patchers made inside each other's making without end (a box whose object makes a subpatcher holding such a
// box): they nest down to the limit on stack segments, the one past it is not made, with one error, and the
// whole tree frees.
TEST(DeepPatcherFiles, PatchersMadeInsideEachOtherStopAtTheLimitWithOneError)
{
    if (!class_findbyname(csym_box, gensym("nestprobe"))) {
        plixclass *c = class_new("nestprobe", PLIX_METHOD(nestprobe_new), PLIX_METHOD(nestprobe_free),
                                 (long)sizeof(nestprobe), nullptr, A_GIMME, 0);
        ASSERT_NE(c, nullptr);
        class_register(csym_box, c);
    }
    g_nestmade = g_nestfreed = 0;
    PostCapture cap;
    t_jpatcher *top = files_loadtext(
        "{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"text\":\"nestprobe\",\"id\":\"obj-1\"}}]}}");
    const std::string posted = cap.text();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(g_nestmade, PATCHER_MAXNESTING) << "one in each patcher, the top one included";
    const std::string said = "subpatchers nested " + std::to_string(PATCHER_MAXNESTING + 1) +
                             " levels deep, deeper than the " + std::to_string(PATCHER_MAXNESTING) + " levels allowed";
    const size_t first = posted.find(said);
    EXPECT_NE(first, std::string::npos) << posted.substr(0, 2000);
    EXPECT_EQ(posted.find(said, first + 1), std::string::npos) << "said once";
    object_free(top);
    EXPECT_EQ(g_nestfreed, g_nestmade);
}

// What does not need the main thread, on a thread with the smallest stack the system runs work on: the JSON of
// a patcher file hundreds of subpatchers deep is read, written, read again and written byte for byte as
// before, copied and cloned whole, and freed; a hundred thousand levels are refused with the depth named.
// (Making, saving and freeing the patchers themselves is the main thread's: the test above runs them under
// that stack limit.)
TEST(DeepPatcherFiles, TheirJsonIsReadWrittenCopiedAndFreedOnAThreadWithTheSmallestStack)
{
    for (long levels : {200L, 512L}) {
        SCOPED_TRACE(levels);
        const std::string text = nested_file(levels);
        std::string written, again, cloned, copied;
        run_on_smallest_stack([&] {
            t_dictionary *d = dictionary_fromjson(text.c_str());
            written = json_of(d);
            t_dictionary *back = dictionary_fromjson(written.c_str());
            again = json_of(back);
            t_dictionary *clone = d ? dictionary_clone(d) : nullptr;
            cloned = json_of(clone);
            t_dictionary *copy = dictionary_new();
            if (d && copy && dictionary_copyunique(copy, d) == 0)
                copied = json_of(copy);
            for (t_dictionary *f : {d, back, clone, copy})
                if (f)
                    object_free(f);
        });
        ASSERT_FALSE(written.empty());
        const std::string key = "\"patcher\"";
        size_t patchers = 0;
        for (size_t at = written.find(key); at != std::string::npos; at = written.find(key, at + 1))
            patchers++;
        EXPECT_EQ(patchers, size_t(levels + 1)) << "every level read and written";
        EXPECT_EQ(again, written);
        EXPECT_EQ(cloned, written);
        EXPECT_EQ(copied, written);
    }
    const long levels = 100000;
    const std::string text = nested_file(levels);
    object *value = nullptr;
    char err[JSONREADER_ERRORSTRING_SIZE] = "";
    t_plixerr read = 0;
    run_on_smallest_stack([&] { read = jsonblob_read(text.c_str(), csym_dictionary, &value, err); });
    EXPECT_NE(read, 0);
    EXPECT_EQ(value, nullptr);
    if (value)
        object_free(value);
    EXPECT_NE(std::string(err).find("nested " + std::to_string(3 + 4 * levels) + " levels deep"), std::string::npos)
        << err;
}

// The same tests in this program started again with the stack limit of the smallest thread stack the system
// runs on (512 KiB) and the usual one (8 MiB): the process's main thread, where patchers live, gets that
// stack. They must pass there too.
TEST(DeepPatcherFiles, TheSameOnTheSmallestStackAndAnEightMiBOne)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (int kib : {512, 8192}) {
        SCOPED_TRACE(kib);
        // Not one of this run's shards, and no report of its own over this run's.
        const std::string command = "ulimit -s " + std::to_string(kib) +
                                    " && exec env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_OUTPUT '" + self +
                                    "' --gtest_filter='DeepPatcherFiles.*-DeepPatcherFiles.TheSame*:"
                                    "DeepPatcherFiles.Their*' 2>&1";
        FILE *child = popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, child)) > 0)
            out.append(buf, n);
        const int status = pclose(child);
        ASSERT_TRUE(WIFEXITED(status)) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        EXPECT_NE(out.find("[  PASSED  ] 3 tests"), std::string::npos) << out.substr(0, 4000);
    }
}

} // namespace deep_test
