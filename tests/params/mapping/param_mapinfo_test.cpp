// Mapping records as dictionaries (keys written only when they differ from the defaults, the older "toggle",
// values out of range refused) and mapping files written and read back, with files whose source names are too
// long or of the wrong form refused whole and named in the error.
#include <gtest/gtest.h>

#include "postcapture.h"

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/mapping/param_mapinfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Drives the mapping code through two round trips and two tables of inputs. A record struct goes
// to a dictionary and back, and a dictionary goes to a file in a fresh temporary folder and back.
// Small owners free the dictionaries and remove the folder when a scope ends, so a fatal assertion
// that leaves a test early still cleans up what they hold. Records made by
// parameter_mapinfo_fromdictionary have no such owner and are freed by hand. Refusals are checked
// through the reason buffer for records and through captured posts for files.
std::string info_text(symbol *s)
{
    // A null symbol becomes readable text, because reading s_name through it would be undefined.
    return s ? s->s_name : "(null)";
}

// Takes over the dictionary it is given and frees it with object_free, so a wrapped dictionary
// must not be freed anywhere else.
struct Dict {
    t_dictionary *d;
    explicit Dict(t_dictionary *x = nullptr) : d(x ? x : dictionary_new()) {}
    ~Dict()
    {
        if (d)
            object_free(d);
    }
    // A copy would hold the same pointer and free the dictionary twice.
    Dict(const Dict &) = delete;
    Dict &operator=(const Dict &) = delete;
};

// A temporary directory that lives as long as the test. path stays 0 when the directory can't be
// made or turned into a path id, so each test asserts that it is not 0 before using it.
struct Folder {
    std::string dir;
    short path = 0;
    Folder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "plix-mappings-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so it needs the string's
        // own writable buffer.
        char *made = mkdtemp(templ.data());
        if (!made)
            return;
        dir = std::filesystem::canonical(templ).string();
        char file[MAX_FILENAME_CHARS];
        if (path_frompathname(dir.c_str(), &path, file) != 0)
            path = 0;
    }
    ~Folder()
    {
        std::error_code ec;
        // The error code form doesn't throw on a filesystem error, which matters inside a
        // destructor. An empty dir means nothing was made.
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the caller reads it. Binary mode keeps them exact.
        std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Keeps the order of dictionary_getkeys_ordered, so comparing with a list checks the order of the
// keys too. The names are copied into strings before the key array is freed.
std::vector<std::string> keys_of(t_dictionary *d)
{
    std::vector<std::string> out;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == 0) {
        for (long i = 0; i < n; ++i)
            out.push_back(keys[i]->s_name);
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

} // namespace

TEST(MapInfo, RecordsWriteOnlyWhatDiffersAndReadBack)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym("midi");
    m.srcname = gensym("7.ctrl.0.chan.midi");
    m.dstname = gensym("cutoff");
    // One step of double precision above 1. The key list below has no "scale", so a difference
    // this small must count as the default.
    m.exponent = 1.0000000000000002;
    m.flags = 2;
    {
        // With 0 as the second argument the record leaves out srctype and dstname; the call with 1
        // further down includes them.
        Dict d(parameter_mapinfo_todictionary(&m, 0));
        EXPECT_EQ(keys_of(d.d), (std::vector<std::string>{"srcname", "min", "zod", "flags"}));
    }
    m.exponent = 2;
    m.steps = 4;
    m.active = 0;
    m.relative = 2;
    m.trigger = 3;
    m.pickup = 1;
    // The range runs backwards, 10 down to -5, and must come back unswapped.
    m.min = 10;
    m.zod = -5;
    Dict full(parameter_mapinfo_todictionary(&m, 1));
    EXPECT_EQ(keys_of(full.d), (std::vector<std::string>{"srctype", "srcname", "dstname", "min", "zod", "scale",
                                                          "steps", "flags", "active", "relative", "trigger",
                                                          "pickup"}));
    char why[256];
    // The source type and destination arguments are null, so both must come from the dictionary's
    // own "srctype" and "dstname" keys.
    t_parameter_mapinfo *back = parameter_mapinfo_fromdictionary(nullptr, nullptr, nullptr, full.d, why, sizeof why);
    ASSERT_NE(back, nullptr) << why;
    EXPECT_EQ(back->srctype, m.srctype);
    EXPECT_EQ(back->srcname, m.srcname);
    EXPECT_EQ(back->dstname, m.dstname);
    EXPECT_EQ(back->min, 10);
    EXPECT_EQ(back->zod, -5);
    EXPECT_EQ(back->exponent, 2);
    EXPECT_EQ(back->steps, 4);
    EXPECT_EQ(back->flags, 2u);
    EXPECT_EQ(back->active, 0);
    EXPECT_EQ(back->relative, 2);
    EXPECT_EQ(back->trigger, 3);
    EXPECT_EQ(back->pickup, 1);
    sysmem_freeptr(back);
}

TEST(MapInfo, ReadingTakesOlderFormsAndRefusesBadValues)
{
    // trigger and srcname are checked only where ok is true. An explicit "trigger" wins over
    // "toggle", and short key names come back in the long form: "97.char.key" becomes
    // "0.modifiers.97.code.key". The flags value 4294967298 is 2^32 + 2, which would pass as 2 if
    // it were cut to 32 bits before the check.
    struct Case {
        const char *json;
        bool ok;
        long trigger;
        const char *srcname;
    } cases[] = {
        {R"({"srcname":"0.modifiers.97.code.key","toggle":1})", true, 1, "0.modifiers.97.code.key"},
        {R"({"srcname":"0.modifiers.97.code.key","toggle":1,"trigger":2})", true, 2, "0.modifiers.97.code.key"},
        {R"({"srcname":"97.char.key"})", true, 0, "0.modifiers.97.code.key"},
        {R"({"srcname":"-2.code.key"})", true, 0, "0.modifiers.-2.code.key"},
        {R"({"srcname":"7.ctrl.0.chan.midi"})", false, 0, nullptr},   // a MIDI name under "key"
        {R"({"min":0})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","trigger":4})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","relative":-1})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","pickup":3})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","steps":1e300})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","scale":0})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","min":"x"})", false, 0, nullptr},
        {R"({"srcname":"97.char.key","flags":4294967298})", false, 0, nullptr},
    };
    for (const Case &c : cases) {
        Dict d(dictionary_fromjson(c.json));
        ASSERT_NE(d.d, nullptr) << c.json;
        // Starts empty, so a non-empty buffer after a refusal shows that this call wrote a reason.
        char why[256] = "";
        // These dictionaries carry neither a source type nor a destination, so "key" and "gain"
        // are passed in, and "key" decides which source names are valid.
        t_parameter_mapinfo *m =
            parameter_mapinfo_fromdictionary(nullptr, gensym("key"), gensym("gain"), d.d, why, sizeof why);
        EXPECT_EQ(m != nullptr, c.ok) << c.json;
        if (m) {
            EXPECT_EQ(m->trigger, c.trigger) << c.json;
            EXPECT_EQ(info_text(m->srcname), c.srcname) << c.json;
            EXPECT_EQ(m->dstname, gensym("gain"));
        } else {
            EXPECT_NE(why[0], 0) << c.json;
        }
        sysmem_freeptr(m);
    }
}

TEST(MapInfo, MappingFilesWriteAndReadBack)
{
    Folder f;
    ASSERT_NE(f.path, 0);
    Dict form(dictionary_fromjson(
        R"({"midi":{"cutoff":{"srcname":"7.ctrl.0.chan.midi","min":0.0,"zod":100.0,"flags":2}},)"
        R"("key":{"gain":{"srcname":"0.modifiers.-2.code.key","min":0.0,"zod":1.0,"flags":1}}})"));
    ASSERT_NE(form.d, nullptr);
    ASSERT_EQ(parameter_map_file_write(form.d, "Untitled.plixmap", f.path), 0);
    // rfind with position 0 can match only at the start, so this is a prefix test. The writer adds
    // the "parameter_map" wrapper itself, since form doesn't have it.
    EXPECT_EQ(f.read("Untitled.plixmap").rfind("{\n\t\"parameter_map\"", 0), 0u) << f.read("Untitled.plixmap");
    t_dictionary *file = nullptr;
    ASSERT_EQ(parameter_map_file_read("Untitled.plixmap", f.path, &file), 0);
    // back, midi and cutoff below are reached through this dictionary and are not freed
    // separately.
    Dict held(file);
    object *back = nullptr;
    ASSERT_EQ(dictionary_getdictionary(file, gensym("parameter_map"), &back), 0);
    EXPECT_EQ(keys_of((t_dictionary *)back), (std::vector<std::string>{"midi", "key"}));
    object *midi = nullptr, *cutoff = nullptr;
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)back, gensym("midi"), &midi), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)midi, gensym("cutoff"), &cutoff), 0);
    double zod = 0;
    EXPECT_EQ(dictionary_getfloat((t_dictionary *)cutoff, gensym("zod"), &zod), 0);
    EXPECT_EQ(zod, 100.0);
    // an empty table writes an empty "parameter_map"
    ASSERT_EQ(parameter_map_file_write(nullptr, "empty.plixmap", f.path), 0);
    t_dictionary *empty = nullptr;
    ASSERT_EQ(parameter_map_file_read("empty.plixmap", f.path, &empty), 0);
    Dict held2(empty);
    EXPECT_EQ(keys_of(empty), (std::vector<std::string>{"parameter_map"}));
    // writing over a file replaces it whole and leaves nothing beside it
    ASSERT_EQ(parameter_map_file_write(nullptr, "Untitled.plixmap", f.path), 0);
    // Equal bytes show that nothing of the longer earlier content is left behind.
    EXPECT_EQ(f.read("Untitled.plixmap"), f.read("empty.plixmap"));
    long files = 0;
    for (auto &e : std::filesystem::directory_iterator(f.dir)) {
        (void)e;
        ++files;
    }
    // Untitled.plixmap and empty.plixmap; a leftover temporary file would make it three.
    EXPECT_EQ(files, 2);
}

TEST(MapInfo, FilesWithBadSourceNamesAreRefusedWhole)
{
    Folder f;
    ASSERT_NE(f.path, 0);
    // 300 digits and a 17 character ending, 317 characters in all. Its case looks for just the
    // first digits in the error.
    const std::string longname = std::string(300, '1') + ".ctrl.0.chan.midi";
    // A result of -2 means the file parsed as a dictionary but its mappings are wrong, and the
    // error names the culprit. -1 means no dictionary could be read, and 0 covers a dictionary
    // without "parameter_map". In the second case the valid mapping "a" doesn't save the file from
    // the bad "b".
    struct Case {
        std::string json;
        long result;
        const char *named;   // a part of the error
    } cases[] = {
        {R"({"parameter_map":{"midi":{"a":{"srcname":")" + longname + R"("}}}})", -2, "midi source name 111"},
        {R"({"parameter_map":{"midi":{"a":{"srcname":"1.ctrl.0.chan.midi"},"b":{"srcname":"x"}}}})", -2,
         "midi source name x"},
        {R"({"parameter_map":{"osc":{"a":{"srcname":"x"}}}})", -2, "mapping kind osc"},
        {R"({"parameter_map":{"midi":{"a":3}}})", -2, "the mapping of a"},
        {R"({"parameter_map":7})", -2, "no dictionary"},
        {R"({"other":1})", 0, nullptr},
        {R"([1,2])", -1, nullptr},
        {"{\"parameter_map\":", -1, nullptr},
    };
    for (const Case &c : cases) {
        f.write("in.plixmap", c.json);
        // Made anew for each case and before the read, so the text holds this case's posts and not
        // those of an earlier one.
        PostCapture posts;
        t_dictionary *file = nullptr;
        EXPECT_EQ(parameter_map_file_read("in.plixmap", f.path, &file), c.result) << c.json.substr(0, 80);
        // The out pointer must stay null on every failure, so there is something to free only when
        // the read succeeded.
        EXPECT_EQ(file != nullptr, c.result == 0);
        if (file)
            object_free(file);
        const std::string said = posts.text();
        if (c.named) {
            EXPECT_NE(said.find("mapping file in.plixmap: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.named), std::string::npos) << said;
        } else {
            // Cases that name no culprit, including those that return -1, must not post a "mapping
            // file" error.
            EXPECT_EQ(said.find("mapping file"), std::string::npos) << said;
        }
    }
    t_dictionary *none = nullptr;
    // A file that isn't there gives the same -1 as one that can't be parsed.
    EXPECT_EQ(parameter_map_file_read("missing.plixmap", f.path, &none), -1);
}
