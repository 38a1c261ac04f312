// Snapshot dictionaries and files in a temporary folder: what the writer writes (a file never holds the file
// reference its dictionary form has), what the reader refuses and defaults, the suffix rule, the sequence of new
// file names, file identities, a list snapshot without entries, finding a name without its suffix, and deleting
// a snapshot's file: only its own, at its stored folder, never a file a crafted reference names.
#include <gtest/gtest.h>

#include "params/snapshots/snapshot_helper.h"

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/snapshots/snapshot_file.h"

#include <cstring>
#include <string>
#include <vector>

namespace snapshot_file_test {
namespace {

// The caller owns the dictionary and must free it.
t_dictionary *payload_of(double v)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendfloat(d, gensym("value"), v);
    return d;
}

/* A writer of a patcher snapshot with a payload. */
t_snapshotwriter *writer(const char *name, const char *origin = "song")
{
    t_snapshotwriter *w = snapshotwriter_new(gensym(name), gensym(origin), "patcher", "Undefined", 0);
    // gtest's ASSERT macros only work in functions that return void, so this helper records the
    // failure and still returns the null; callers that go on to use the writer check it
    // themselves.
    EXPECT_NE(w, nullptr);
    if (w) {
        t_dictionary *p = payload_of(1.5);
        snapshotwriter_addpayload(w, p);
        // The test gives up its own hold on the payload as soon as it is added; the writer is used
        // afterwards without it.
        object_free(p);
    }
    return w;
}

// The result belongs to the caller. A text that does not parse is reported together with its
// source and gives null.
t_dictionary *json(const char *text)
{
    t_dictionary *d = dictionary_fromjson(text);
    EXPECT_NE(d, nullptr) << text;
    return d;
}

} // namespace

TEST(SnapshotFile, AFileHoldsTheSnapshotWithoutTheReferenceItsDictionaryCarries)
{
    SnapshotFolder folder;
    t_snapshotwriter *w = writer("Verse");
    ASSERT_NE(w, nullptr);
    // Sets the target file name and folder without writing anything; the last argument is the
    // position, which comes back as "filepos" in the dictionary form below.
    snapshotwriter_addfileref(w, gensym("Verse"), gensym(folder.dir().c_str()), -1);
    EXPECT_STREQ(w->filename->s_name, "Verse.plixsnap") << "the suffix is added to a name without a dot";
    ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
    ASSERT_TRUE(folder.exists("Verse.plixsnap"));
    const std::string text = folder.read("Verse.plixsnap");
    EXPECT_EQ(text.find("fileref"), std::string::npos) << text;
    // The keys in the writer's order.
    std::vector<size_t> at;
    // The strings include the JSON writer's spacing around the colon, so a change of its layout
    // fails here as well as a change of keys. Each key's offset is collected, and the offsets must
    // rise: a key written too early has a smaller offset than the one before it.
    for (const char *k : {"\"filetype\" : \"NrvSnapshot\"", "\"version\" : 2", "\"minorversion\" : 0", "\"name\"",
                          "\"origin\"", "\"type\" : \"patcher\"", "\"subtype\" : \"Undefined\"", "\"embed\"",
                          "\"snapshot\""}) {
        at.push_back(text.find(k));
        EXPECT_NE(at.back(), std::string::npos) << k << " in " << text;
    }
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_LT(at[i - 1], at[i]) << "key " << i;

    // The same writer now builds the dictionary form, which does carry the reference. The
    // dictionary is separate from the writer and is freed on its own at the end.
    t_dictionary *built = nullptr;
    ASSERT_EQ(snapshotwriter_buildtodictionary(w, &built), 0);
    object *ref = nullptr;
    ASSERT_EQ(dictionary_getdictionary(built, gensym("fileref"), &ref), 0);
    symbol *id = nullptr;
    dictionary_getsym((t_dictionary *)ref, gensym("snapshotfileid"), &id);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(std::strlen(id->s_name), 32u);
    // Symbols are unique for their text, so comparing the two pointers compares the ids.
    // Recomputing the id from name, folder, origin and position must give the one that was stored.
    EXPECT_EQ(id, snapshot_createfileid("Verse.plixsnap", folder.path(), gensym("song"), -1));
    t_atom_long pos = 0;
    dictionary_getlong((t_dictionary *)ref, gensym("filepos"), &pos);
    EXPECT_EQ(pos, -1);

    // Reads the file back from disk, so the name and the payload have passed through the written
    // text and do not come from the writer's memory.
    t_snapshotreader *r = snapshotreader_from_filename("Verse.plixsnap", folder.path());
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(snapshotreader_getname(r)->s_name, "Verse");
    t_dictionary *payload = nullptr;
    snapshotreader_getpayload(r, &payload);
    ASSERT_NE(payload, nullptr);
    double v = 0;
    dictionary_getfloat(payload, gensym("value"), &v);
    EXPECT_DOUBLE_EQ(v, 1.5);
    // The payload is handed to the caller, who frees it separately from the reader.
    object_free(payload);
    object_free(r);
    object_free(built);
    object_free(w);
}

TEST(SnapshotFile, TheReaderRefusesWhatIsNoSnapshotAndDefaultsWhatIsOptional)
{
    // Versions 1 and 2 are read and 3 is refused. Leaving out any one of filetype, version, name
    // and type refuses the whole snapshot. The value "x" shows that filetype only has to be
    // present, while origin and subtype may be missing.
    struct Case {
        const char *json;
        bool parses;
        const char *origin, *subtype;
    } cases[] = {
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"a\",\"type\":\"patcher\"}", true, "", ""},
        {"{\"filetype\":\"x\",\"version\":3,\"name\":\"a\",\"type\":\"patcher\"}", false, "", ""},
        {"{\"filetype\":\"x\",\"version\":1,\"name\":\"a\",\"type\":\"patcher\",\"origin\":\"o\",\"subtype\":\"s\"}",
         true, "o", "s"},
        {"{\"version\":2,\"name\":\"a\",\"type\":\"patcher\"}", false, "", ""},
        {"{\"filetype\":\"x\",\"version\":2,\"type\":\"patcher\"}", false, "", ""},
        {"{\"filetype\":\"x\",\"name\":\"a\",\"type\":\"patcher\"}", false, "", ""},
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"a\"}", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        t_dictionary *d = json(c.json);
        ASSERT_NE(d, nullptr);
        t_snapshotreader *r = snapshotreader_from_dictionary(d);
        EXPECT_EQ(r != nullptr, c.parses);
        if (r) {
            EXPECT_STREQ(snapshotreader_getorigin(r)->s_name, c.origin);
            EXPECT_STREQ(r->subtype->s_name, c.subtype);
            // None of these texts has "embed" or a file reference, so 0 and -1 are the values the
            // reader falls back on.
            EXPECT_EQ(snapshot_getembed(d), 0);
            EXPECT_EQ(r->filepos, -1);
            object_free(r);
        }
        object_free(d);
    }
    SnapshotFolder folder;
    // Three ways to fail: JSON that breaks off, valid JSON whose top level is an array and not a
    // dictionary, and a file that is not there. Each must give null, not a half-filled reader.
    folder.write("broken.plixsnap", "{\"filetype\" : ");
    folder.write("plain.plixsnap", "[1, 2, 3]");
    for (const char *name : {"broken.plixsnap", "plain.plixsnap", "missing.plixsnap"})
        EXPECT_EQ(snapshotreader_from_filename(name, folder.path()), nullptr) << name;
}

TEST(SnapshotFile, TheSuffixIsAddedOnlyToANameWithoutADot)
{
    // Any dot counts as a suffix, not only the snapshot one: "take.1" stays as it is, while "take"
    // becomes "take.plixsnap".
    struct Case {
        const char *given, *kept;
    } cases[] = {{"take", "take.plixsnap"}, {"take.1", "take.1"}, {"a.plixsnap", "a.plixsnap"}, {"", ""}};
    for (const Case &c : cases) {
        t_snapshotwriter *w = writer("x");
        ASSERT_NE(w, nullptr);
        // The folder is only stored in the writer; this test writes no file.
        snapshotwriter_addfileref(w, gensym(c.given), gensym("/tmp"), -1);
        EXPECT_STREQ(w->filename->s_name, c.kept) << c.given;
        object_free(w);
    }
}

TEST(SnapshotFile, NewNamesTakeTheDateAndThenACount)
{
    SnapshotFolder folder;
    // Pins the date so that the expected names can be written out; with the real date they would
    // change daily.
    FixedDate date(20240131);
    const char *expected[] = {"Verse.plixsnap", "Verse_20240131.plixsnap", "Verse_20240131_1.plixsnap",
                              "Verse_20240131_2.plixsnap"};
    // The rounds depend on each other: every file stays in the folder and pushes the next writer
    // one name further, from the plain name to the date, then to _1 and _2.
    for (const char *want : expected) {
        t_snapshotwriter *w = writer("Verse");
        ASSERT_NE(w, nullptr);
        // Only the folder is set, without a file reference, so the write has to choose the file
        // name itself and leave it in filename.
        w->folderpath = gensym(folder.dir().c_str());
        ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        EXPECT_STREQ(w->filename->s_name, want);
        EXPECT_TRUE(folder.exists(want)) << want;
        object_free(w);
    }
    t_snapshotwriter *odd = writer("a.plixsnap");
    odd->folderpath = gensym(folder.dir().c_str());
    // Here the name is the snapshot's title, not a file name, so the suffix is added even though
    // the title already ends in it. This differs from snapshotwriter_addfileref, which leaves a
    // name with a dot alone.
    EXPECT_STREQ(snapshot_newname(odd)->s_name, "a.plixsnap.plixsnap");
    object_free(odd);
}

TEST(SnapshotFile, AnIdentityFollowsTheFileTheOriginAndThePositionNotTheFilesExistence)
{
    SnapshotFolder folder;
    // The base is taken before the file exists. The next three checks change one input at a time,
    // origin, position and file name, so each is shown to matter by itself.
    symbol *base = snapshot_createfileid("s.plixsnap", folder.path(), gensym("song"), -1);
    EXPECT_NE(base, snapshot_createfileid("s.plixsnap", folder.path(), gensym("other"), -1));
    EXPECT_NE(base, snapshot_createfileid("s.plixsnap", folder.path(), gensym("song"), 0));
    EXPECT_NE(base, snapshot_createfileid("t.plixsnap", folder.path(), gensym("song"), -1));
    folder.write("s.plixsnap", "{}");
    EXPECT_EQ(base, snapshot_createfileid("s.plixsnap", folder.path(), gensym("song"), -1)) << "existence changes nothing";
}

TEST(SnapshotFile, AListSnapshotWithoutEntriesFitsAndEntriesOfOtherTypesDoNot)
{
    // Only "patcher" is asked for and not "list", so a list is judged by its entries. One with no
    // entry list, or an empty "snapshotlist", has nothing that conflicts and fits; a single
    // "movie" entry makes it fail, just as a plain movie snapshot does.
    symbol *types[1] = {gensym("patcher")};
    struct Case {
        const char *json;
        long fits;
    } cases[] = {
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"l\",\"type\":\"list\"}", 1},
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"l\",\"type\":\"list\",\"snapshotlist\":{}}", 1},
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"l\",\"type\":\"list\",\"snapshotlist\":{\"entries\":["
         "{\"filetype\":\"x\",\"version\":2,\"name\":\"a\",\"type\":\"patcher\"}]}}", 1},
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"l\",\"type\":\"list\",\"snapshotlist\":{\"entries\":["
         "{\"filetype\":\"x\",\"version\":2,\"name\":\"a\",\"type\":\"movie\"}]}}", 0},
        {"{\"filetype\":\"x\",\"version\":2,\"name\":\"a\",\"type\":\"movie\"}", 0},
    };
    for (const Case &c : cases) {
        t_dictionary *d = json(c.json);
        t_snapshotreader *r = snapshotreader_from_dictionary(d);
        ASSERT_NE(r, nullptr) << c.json;
        EXPECT_EQ(snapshotreader_fitstype(r, 1, types, 1), c.fits) << c.json;
        // The reader is released before the dictionary it was made from.
        object_free(r);
        object_free(d);
    }
}

TEST(SnapshotFile, ANameWithoutItsSuffixFindsTheSnapshotFileAndTheReaderCarriesItsReference)
{
    SnapshotFolder folder;
    t_snapshotwriter *w = writer("Chorus");
    snapshotwriter_addfileref(w, gensym("Chorus.plixsnap"), gensym(folder.dir().c_str()), -1);
    ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
    object_free(w);
    // The path is given in full but without the suffix, so the reader has to find
    // "Chorus.plixsnap" by itself.
    t_snapshotreader *r = snapshotreader_from_userpath(gensym(folder.full("Chorus").c_str()), 0);
    ASSERT_NE(r, nullptr);
    // The file on disk holds no reference, so this id can only come from where the file was found.
    // It must equal the id computed from the full file name, suffix included.
    EXPECT_EQ(snapshotreader_getfileid(r), snapshot_createfileid("Chorus.plixsnap", folder.path(), gensym("song"), -1));
    object_free(r);
    EXPECT_EQ(snapshotreader_from_userpath(gensym(folder.full("Nothing").c_str()), 0), nullptr);
}

TEST(SnapshotFile, DeletingRemovesOnlyTheSnapshotsOwnFileAtItsStoredFolder)
{
    SnapshotFolder folder, elsewhere;
    // Writes a snapshot file into the folder and returns its dictionary form, whose reference
    // points at that file. The caller owns the dictionary; the writer is already freed.
    auto own = [&](const char *name) {
        t_snapshotwriter *w = writer(name);
        snapshotwriter_addfileref(w, gensym(name), gensym(folder.dir().c_str()), -1);
        EXPECT_EQ(snapshotwriter_writefilesnapshot(w), 0);
        t_dictionary *d = nullptr;
        snapshotwriter_buildtodictionary(w, &d);
        object_free(w);
        return d;
    };
    // Files that must survive: a text file, a snapshot of the same name elsewhere, a file beside the folder.
    folder.write("notes.txt", "keep");
    t_dictionary *bridge = own("Bridge");
    // An exact copy under the same name, so only the folder tells the two files apart.
    elsewhere.write("Bridge.plixsnap", folder.read("Bridge.plixsnap"));
    // With same_id set, the id is computed from the forged name and folder, so a mismatched id
    // cannot be the cause of the refusal and another rule has to catch the case. Without it a
    // fixed text stands in as the id.
    struct Forged {
        const char *what;
        std::string filename;
        std::string folderpath;
        bool same_id;
    };
    const std::string up = folder.dir() + "/..";
    const Forged forged[] = {
        {"another kind of file", "notes.txt", folder.dir(), true},
        {"a name that climbs out of the folder", "../Bridge.plixsnap", folder.dir(), true},
        {"a folder that is not the stored one", "Bridge.plixsnap", elsewhere.dir(), false},
        {"an identity that is not the file's", "Bridge.plixsnap", folder.dir(), false},
        {"a path in the file name", elsewhere.dir() + "/Bridge.plixsnap", folder.dir(), true},
    };
    for (const Forged &f : forged) {
        SCOPED_TRACE(f.what);
        // Each case changes its own clone, so bridge keeps its true reference for the deletion at
        // the end.
        t_dictionary *d = dictionary_clone(bridge);
        object *ref = nullptr;
        ASSERT_EQ(dictionary_getdictionary(d, gensym("fileref"), &ref), 0);
        auto *r = (t_dictionary *)ref;
        // Appending under a key that is already there replaces its value, so the clone ends up
        // with the forged name and folder in place of the stored ones.
        dictionary_appendsym(r, gensym("filename"), gensym(f.filename.c_str()));
        dictionary_appendstring(r, gensym("filepath"), f.folderpath.c_str());
        short fp = 0;
        char nm[MAX_PATH_CHARS];
        // Turns the folder's text into the path number that snapshot_createfileid needs.
        path_frompathname(f.folderpath.c_str(), &fp, nm);
        symbol *id = f.same_id ? snapshot_createfileid(f.filename.c_str(), fp, gensym("song"), -1)
                               : gensym("0123456789abcdef");
        dictionary_appendsym(r, gensym("snapshotfileid"), id);
        EXPECT_EQ(snapshot_deletefile(d), -1);
        object_free(d);
    }
    // Checked after all the forged cases, because the return value alone would not show a call
    // that reported -1 and removed a file anyway.
    EXPECT_TRUE(folder.exists("notes.txt"));
    EXPECT_TRUE(folder.exists("Bridge.plixsnap"));
    EXPECT_TRUE(elsewhere.exists("Bridge.plixsnap"));

    // The untouched reference goes last. It shows that the refusals above came from the forged
    // parts and not from a deletion that never works.
    EXPECT_EQ(snapshot_deletefile(bridge), 0) << "its own file goes";
    EXPECT_FALSE(folder.exists("Bridge.plixsnap"));
    EXPECT_TRUE(elsewhere.exists("Bridge.plixsnap")) << "the one of the same name elsewhere stays";
    // The dictionary is unchanged and still names the file, so a second call fails only because
    // the file is gone.
    EXPECT_EQ(snapshot_deletefile(bridge), -1) << "nothing is left to delete";
    object_free(bridge);
}

} // namespace snapshot_file_test
