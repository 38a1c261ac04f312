// The owners of one statement each and the audio owner, on rows of the real file database: each owner's query
// for each tab and search text finds the expected files (search texts and category names holding quotes,
// "%" and "_" find only matching rows), base phases build the tabs, "filter" shapes display names, kinds and
// metadata, "makedetails" texts; the audio owner's duration map, slider range, labels and duration tabs, and
// the sound-file header slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_seams.h"
#include "browser/categories/browsermodel.h"
#include "browser/categories/fileowners.h"
#include "browser/categories/ownerkit.h"
#include "browser/registry/categoryowner.h"
#include "browser/categories/categories_helper.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"

#include <cstring>

namespace {

// Runs each category owner through its public path: rows go into the file database under a test
// folder, browsermodel_basequery lets the owner gather its tabs, QuietModel runs a query, and the
// resulting rows come back as text to compare with a table. The order matters, since the base
// phase reads the rows that are present at that moment. The FileOwners tests share one set of rows
// under this folder, put in once for the suite and cleared by the same folder name at its end. The
// audio tests put in their own rows under another folder, and the last tests call helper functions
// directly with no rows at all.
const std::string kFolder = "/categories-test";

// Rows of other folders the test process indexed are left out: every row here holds "zq".
std::vector<std::string> mine(const std::vector<std::string> &rows)
{
    // The order of the rows is kept, so comparing the result with an expected list also checks how
    // the owner sorted them.
    std::vector<std::string> out;
    for (const std::string &r : rows)
        if (r.find("zq") != std::string::npos)
            out.push_back(r);
    return out;
}

// sub is appended to the folder and its last part becomes the category of a clipping:
// "/quenzo/Blur" gives the tab "Blur". Plug-ins take their category from typedesc instead, which
// is why that text is written to both type and typedesc.
ThingRow row(const std::string &filename, const std::string &kind, const std::string &package,
             const std::string &sub, const std::string &text = "", const std::string &name = "",
             const std::string &typedesc = "")
{
    ThingRow r = thing(filename, kind, name);
    r.package = package;
    r.path = kFolder + sub;
    r.text = text;
    r.typedesc = typedesc;
    r.type = typedesc;
    return r;
}

const std::vector<ThingRow> &file_rows()
{
    // Several rows are here to be confused with another one. "zqXwipe" would match the search text
    // "zq_" if "_" stood for any character, and "zqnoclip" has the TROBE package but no "tb." in
    // its name, so the browsetrobe tab must leave it out. "zqa.b.c" has two dots, to show that
    // only the last extension is cut for display.
    static const std::vector<ThingRow> rows = {
        row("zqFader.plixpat", "clipping", "quenzo", "/quenzo/Blur", "## Fades a picture ##"),
        row("zq_wipe.plixpat", "clipping", "quenzo", "/quenzo/Color%Tools"),
        row("zqXwipe.plixpat", "clipping", "quenzo", "/quenzo/Blur"),
        row("tb.zqadsr.plixpat", "clipping", "TROBE", "/trobe/Envelopes", "## An envelope ##"),
        row("tb.zqosc.plixpat", "clipping", "TROBE", "/trobe/Mod'ulation"),
        row("xtb.zqlfo.plixpat", "clipping", "TROBE", "/trobe/Mod'ulation"),
        row("zqnoclip.plixpat", "clipping", "TROBE", "/trobe/Envelopes"),
        row("zqverb.vst3", "audioplugin", "", "/plugins", "", "zq Verb", "VST3"),
        row("zqdelay.so", "plixfortarvix", "", "/plugins", "", "zq Delay", "It's LV2"),
        row("zqa.b.c", "kolvodsp", "", "/dsp"),
        row("zq'q.kolvodsp", "kolvodsp", "", "/dsp"),
        row("zqglow.kolvogmr", "kolvogmr", "", "/gmr"),
    };
    return rows;
}

class FileOwners : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The classes must be set up before an owner can
    // be looked up, and the rows must be stored before the base phases, which build the tabs from
    // them. If storing fails, ASSERT_TRUE leaves this function and no base phase runs.
    static void SetUpTestSuite()
    {
        browsercategories_initclass();
        ASSERT_TRUE(things_put(kFolder, file_rows()));
        // The base phases, once for the process, over these rows.
        QuietModel qm;
        // The "box" symbol given here is the same one the tests pass to categoryowner_lookup, so
        // they reach the owners whose tabs were built here.
        for (const char *key : {"browsequenzo", "browsetrobe", "browser_plugin", "browsekolvodsp", "browsekolvogmr"})
            browsermodel_basequery(qm.model, gensym(key), gensym("box"));
    }
    static void TearDownTestSuite() { things_clear(kFolder); }
};

} // namespace

TEST_F(FileOwners, EachTabAndTextFindsTheExpectedFiles)
{
    // An expected row reads display name, file name, kind. For browsetrobe the display name loses
    // its extension and its first three characters, whatever they are: "tb.zqadsr.plixpat" shows
    // as "zqadsr" but "xtb.zqlfo.plixpat" as ".zqlfo". That row still comes last, so the order
    // follows the file name and not the display name. Likewise "zqv" finds "zq Verb" through its
    // file name zqverb.vst3, as the display name has a blank in between.
    const struct {
        const char *key, *text, *category;
        std::vector<std::string> rows;
    } cases[] = {
        {"browsequenzo", "", "",
         {"zqFader|zqFader.plixpat|clipping", "zqXwipe|zqXwipe.plixpat|clipping", "zq_wipe|zq_wipe.plixpat|clipping"}},
        {"browsequenzo", "zq_", "", {"zq_wipe|zq_wipe.plixpat|clipping"}},
        {"browsequenzo", "", "Blur", {"zqFader|zqFader.plixpat|clipping", "zqXwipe|zqXwipe.plixpat|clipping"}},
        {"browsequenzo", "", "Color%Tools", {"zq_wipe|zq_wipe.plixpat|clipping"}},
        {"browsequenzo", "", "Color_Tools", {}},
        {"browsequenzo", "", "Blur' OR '1'='1", {}},
        {"browsetrobe", "", "",
         {"zqadsr|tb.zqadsr.plixpat|clipping", "zqosc|tb.zqosc.plixpat|clipping", ".zqlfo|xtb.zqlfo.plixpat|clipping"}},
        {"browsetrobe", "", "Mod'ulation", {"zqosc|tb.zqosc.plixpat|clipping", ".zqlfo|xtb.zqlfo.plixpat|clipping"}},
        {"browsetrobe", "tb.zqa", "", {"zqadsr|tb.zqadsr.plixpat|clipping"}},
        {"browser_plugin", "", "", {"zq Delay|zqdelay.so|plixfortarvix", "zq Verb|zqverb.vst3|audioplugin"}},
        {"browser_plugin", "", "It's LV2", {"zq Delay|zqdelay.so|plixfortarvix"}},
        {"browser_plugin", "zqv", "", {"zq Verb|zqverb.vst3|audioplugin"}},
        {"browsekolvodsp", "", "", {"zq'q|zq'q.kolvodsp|kolvodsp", "zqa.b|zqa.b.c|kolvodsp"}},
        {"browsekolvodsp", "zq'", "", {"zq'q|zq'q.kolvodsp|kolvodsp"}},
        {"browsekolvodsp", "zq%", "", {}},
        {"browsekolvogmr", "", "", {"zqglow|zqglow.kolvogmr|kolvogmr"}},
    };
    QuietModel qm;
    for (const auto &c : cases) {
        // An empty category means no dictionary at all, which asks for the files of every
        // category.
        t_dictionary *extra = c.category[0] ? dict_sym("category", c.category) : nullptr;
        EXPECT_EQ(mine(qm.run(c.key, c.text, extra)), c.rows) << c.key << " text [" << c.text << "] category ["
                                                              << c.category << "]";
    }
    // The rows the injection attempt would have reached are all still there.
    EXPECT_EQ(mine(qm.run("browsequenzo", "", nullptr)).size(), 3u);
}

TEST_F(FileOwners, BasePhasesBuildTheTabsAndTabsGiveTheirCategories)
{
    // Labels are compared whole, without the mine() filter, so a stray category from other indexed
    // rows would show up as a failure. The last two owners offer "All" alone even though they have
    // files.
    const struct {
        const char *key;
        std::vector<std::string> labels;
    } cases[] = {
        {"browsequenzo", {"All", "Blur", "Color%Tools"}},
        {"browsetrobe", {"All", "Envelopes", "Mod'ulation"}},
        {"browser_plugin", {"All", "It's LV2", "VST3"}},
        {"browsekolvodsp", {"All"}},
        {"browsekolvogmr", {"All"}},
    };
    for (const auto &c : cases) {
        object *owner = categoryowner_lookup(gensym(c.key), gensym("box"), nullptr);
        ASSERT_NE(owner, nullptr) << c.key;
        EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), c.labels) << c.key;
        for (size_t t = 0; t < c.labels.size(); t++) {
            // Tab 0 is "All" and must carry no "category" key, since a key would narrow the query.
            // Each later tab carries its own label as the category.
            t_dictionary *d = categoryowner_ouc_dictionary(owner, (long)t, 0);
            ASSERT_NE(d, nullptr);
            symbol *cat = nullptr;
            // dictionary_getsym returns 0 when the key is found, so has is true only for a tab
            // that names a category.
            const bool has = dictionary_getsym(d, gensym("category"), &cat) == 0;
            EXPECT_EQ(has, t > 0) << c.key << " tab " << t;
            if (has) {
                EXPECT_EQ(std::string(cat->s_name), c.labels[t]);
            }
            // The dictionary made for a tab belongs to the caller and is freed on each pass, while
            // the one from categoryowner_filtertab is only read.
            object_free(d);
        }
    }
}

TEST_F(FileOwners, DetailsTexts)
{
    // The owners differ in what they do with a description: browsetrobe shows it alone and falls
    // back to the bold file name, while browsequenzo puts it after the bold display name. Names
    // are escaped for markup, so "Verb <3" becomes "Verb &lt;3", but the tags the owner adds stay
    // as they are.
    const struct {
        const char *key, *filename, *display, *metakey, *metavalue, *details;
    } cases[] = {
        {"browsekolvodsp", "a<b>&c.kolvodsp", "a<b>&c", nullptr, nullptr, "<b>a&lt;b&gt;&amp;c.kolvodsp</b><br />"},
        {"browsekolvogmr", "glow.kolvogmr", "glow", nullptr, nullptr, "<b>glow.kolvogmr</b><br />"},
        {"browsetrobe", "tb.adsr.plixpat", "adsr", "description", "An envelope", "An envelope"},
        {"browsetrobe", "tb.adsr.plixpat", "adsr", nullptr, nullptr, "<b>tb.adsr.plixpat</b><br />"},
        {"browsequenzo", "Fader.plixpat", "Fader", "description", "Fades", "<b>Fader</b> - Fades"},
        {"browsequenzo", "Fader.plixpat", "Fader", nullptr, nullptr, "<b>Fader</b>"},
        {"browser_plugin", "verb.vst3", "Verb <3", "category", "VST3", "<b>Verb &lt;3</b><br />VST3"},
    };
    for (const auto &c : cases) {
        object *owner = categoryowner_lookup(gensym(c.key), gensym("box"), nullptr);
        ASSERT_NE(owner, nullptr) << c.key;
        t_dictionary *meta = c.metakey ? dict_sym(c.metakey, c.metavalue) : nullptr;
        t_dictionary *r = browsermodel_makerow(c.filename, gensym("x"), c.display, meta);
        // Starts at 1 so that the 0 checked below proves the owner wrote it: the text is not the
        // caller's to free.
        char mustfree = 1;
        const char *text = categoryowner_makedetails(owner, r, &mustfree);
        ASSERT_NE(text, nullptr) << c.key;
        EXPECT_STREQ(text, c.details) << c.key;
        EXPECT_EQ(mustfree, 0);
        object_free(r);
    }
}

TEST(AudioOwner, TheDurationMapTheSliderRangeAndTheLabels)
{
    // The low steps are counts of samples at 44.1 per millisecond, the later ones plain
    // milliseconds. Index 35 is 8000 / 44.1, about 181.4 ms, so the change to 200 ms at index 36
    // still goes up. An index below 0 gives 0, and any above 127 gives the one huge value that
    // stands for no upper end.
    const struct {
        long index;
        double ms;
    } map[] = {{-3, 0},        {0, 0},      {5, 50 / 44.1}, {6, 60 / 44.1}, {15, 600 / 44.1}, {35, 8000 / 44.1},
               {36, 200},      {52, 600},   {102, 8500},    {127, 1200000},  {128, 4503599627370496.0},
               {500, 4503599627370496.0}};
    for (const auto &m : map)
        EXPECT_DOUBLE_EQ(audio_categoryowner_duration(m.index), m.ms) << m.index;
    // Each entry is larger than the one before it.
    for (long i = 1; i <= 128; i++)
        EXPECT_LT(audio_categoryowner_duration(i - 1), audio_categoryowner_duration(i)) << i;
    // A range holds both indices within 0 to 127, so 300 gives 1200000 here and not the huge value
    // the duration map gives for it. Reversed indices are not swapped: 127 and 0 come back as
    // 1200000 and 0.
    const struct {
        long low, high;
        double minimum, maximum;
    } ranges[] = {{25, 75, 600, 8500}, {0, 127, 0, 1200000}, {-5, 300, 0, 1200000}, {127, 0, 1200000, 0}};
    for (const auto &r : ranges) {
        // No expected value is -1, so an output left unwritten fails the comparison.
        double lo = -1, hi = -1;
        audio_categoryowner_range(r.low, r.high, &lo, &hi);
        EXPECT_DOUBLE_EQ(lo, r.minimum) << r.low << " " << r.high;
        EXPECT_DOUBLE_EQ(hi, r.maximum) << r.low << " " << r.high;
    }
    // The unit changes along the slider: samples first, then milliseconds, then seconds. Index 15
    // is 600 / 44.1 ms in the map above and reads "600 samples" here.
    const struct {
        long index;
        const char *label;
    } labels[] = {{15, "600 samples"}, {39, "275 ms"}, {63, "1.1 seconds"}, {87, "3.5 seconds"}, {111, "16 seconds"}};
    for (const auto &l : labels) {
        char buf[64];
        EXPECT_STREQ(audio_categoryowner_durationlabel(l.index, buf, sizeof buf), l.label) << l.index;
    }
}

TEST(AudioOwner, DurationTabsAndTheSliderKeepTheFilesOfTheirRange)
{
    browsercategories_initclass();
    // The name is the file name up to its first dot, and meta is stored as raw text, so a row can
    // hold metadata that does not parse.
    auto audio = [](const std::string &file, const std::string &meta) {
        ThingRow r = thing(file, "audiofile", file.substr(0, file.find('.')));
        r.meta = meta;
        r.path = "/categories-audio";
        return r;
    };
    // The last two rows have empty and unreadable metadata. Neither appears in any expected list
    // below, not even the one for the open range, because a file without a known duration is left
    // out.
    ASSERT_TRUE(things_put("/categories-audio",
                           {audio("zqhit.wav", "{\"duration\": 800, \"channels\": 3, \"format\": \"WAVE\"}"),
                            audio("zqloop.wav", "{\"duration\": 4000, \"channels\": 2}"),
                            audio("zqrec.wav", "{\"duration\": 5000, \"channels\": 1}"),
                            audio("zqlong.wav", "{\"duration\": 60000.5}"), audio("zqnometa.wav", ""),
                            audio("zqbad.wav", "{not a dictionary")}));
    QuietModel qm;
    browsermodel_basequery(qm.model, gensym("browser_audio"), gensym("box"));
    object *owner = categoryowner_lookup(gensym("browser_audio"), gensym("box"), nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)),
              (std::vector<std::string>{"All", "Impulses", "Hits", "Samples", "Loops", "Recordings"}));
    auto range = [](double lo, double hi) {
        t_dictionary *d = dictionary_new();
        dictionary_appendfloat(d, gensym("minduration"), lo);
        dictionary_appendfloat(d, gensym("maxduration"), hi);
        return d;
    };
    // The lower end is included and the upper end is not: 3000 to 5000 keeps the 4000 ms loop but
    // drops the recording of exactly 5000, which 5000 to 0 then finds. An upper end of 0 means
    // there is no limit.
    const struct {
        double lo, hi;
        std::vector<std::string> rows;
    } cases[] = {
        {0, 0,
         {"zqhit|zqhit.wav|audiofile", "zqlong|zqlong.wav|audiofile", "zqloop|zqloop.wav|audiofile",
          "zqrec|zqrec.wav|audiofile"}},
        {0, 1000, {"zqhit|zqhit.wav|audiofile"}},
        {3000, 5000, {"zqloop|zqloop.wav|audiofile"}},
        {5000, 0, {"zqlong|zqlong.wav|audiofile", "zqrec|zqrec.wav|audiofile"}},
        {600, 8500, {"zqhit|zqhit.wav|audiofile", "zqloop|zqloop.wav|audiofile", "zqrec|zqrec.wav|audiofile"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mine(qm.run("browser_audio", "", range(c.lo, c.hi))), c.rows) << c.lo << ".." << c.hi;
    // With no dictionary there is no range, and the search text alone selects the files.
    EXPECT_EQ(mine(qm.run("browser_audio", "zql", nullptr)),
              (std::vector<std::string>{"zqlong|zqlong.wav|audiofile", "zqloop|zqloop.wav|audiofile"}));
    // The tab dictionary carries the slider's range: an owner starts with the class-wide 25..75.
    t_dictionary *d = categoryowner_ouc_dictionary(owner, 3, 0);
    // Slider positions 25 and 75 map to 600 and 8500 ms, the same pair the range test above
    // expects.
    ASSERT_NE(d, nullptr);
    double lo = 0, hi = 0;
    EXPECT_EQ(dictionary_getfloat(d, gensym("minduration"), &lo), 0);
    EXPECT_EQ(dictionary_getfloat(d, gensym("maxduration"), &hi), 0);
    EXPECT_DOUBLE_EQ(lo, 600);
    EXPECT_DOUBLE_EQ(hi, 8500);
    object_free(d);
    // Details: the metadata's format, length and channels.
    const struct {
        const char *meta, *details;
    } details[] = {
        {"{\"duration\": 800, \"channels\": 3, \"format\": \"WAVE\"}",
         "Name: a<b.wav<br/><br/>Format: WAVE<br/>Length: 0.8 seconds<br/>3 Channels"},
        {"{\"channels\": 1}", "Name: a<b.wav<br/><br/>Format: Unknown<br/>Length: 0.0 seconds<br/>Mono"},
        {"{\"channels\": 2, \"duration\": 61000}", "Name: a<b.wav<br/><br/>Format: Unknown<br/>Length: 61.0 seconds<br/>Stereo"},
    };
    for (const auto &c : details) {
        t_dictionary *meta = dictionary_new();
        // Parses the text into the still empty dictionary; 0 means success, and anything else ends
        // the test before a row is built on it.
        ASSERT_EQ(dictionary_deserializeblob(meta, (long)std::strlen(c.meta), c.meta), 0);
        t_dictionary *r = browsermodel_makerow("a<b.wav", gensym("audiofile"), "a<b", meta);
        char mustfree = 1;
        const char *text = categoryowner_makedetails(owner, r, &mustfree);
        std::string expect = c.details;
        // The table spells the name plainly for reading. Its first "a<b" is swapped for the
        // escaped form the owner must produce, and the other tags are left alone.
        expect.replace(expect.find("a<b"), 3, "a&lt;b");
        // A null text becomes an empty string, which fails the comparison instead of crashing in
        // the std::string constructor.
        EXPECT_EQ(std::string(text ? text : ""), expect);
        object_free(r);
    }
    things_clear("/categories-audio");
}

namespace {

// Takes the place of the sound file reader in the seam table. It knows one file name, and for any
// other it returns -1 and leaves the outputs untouched.
long stand_in_info(const char *filename, short, double *rate, long *channels, double *length)
{
    if (std::string(filename) != "tone.wav")
        return -1;
    *rate = 48000;
    *channels = 2;
    *length = 1500;
    return 0;
}

} // namespace

TEST(AudioOwner, APreviewLengthComesFromTheFilesHeaderOrStays)
{
    double length = 42;
    // The seam table is global to the process, so its entry is saved here and put back at the end
    // for later tests.
    const auto kept = g_browser_soundseams.soundfile_info;
    // A file that is not there has no header: the length stays.
    EXPECT_EQ(audio_categoryowner_filelength("tone.wav", 0, &length), -1);
    EXPECT_EQ(length, 42);
    g_browser_soundseams.soundfile_info = stand_in_info;
    // The length reported by the seam, 1500, arrives unchanged and replaces the 42.
    EXPECT_EQ(audio_categoryowner_filelength("tone.wav", 0, &length), 0);
    EXPECT_EQ(length, 1500);
    EXPECT_EQ(audio_categoryowner_filelength("gone.wav", 0, &length), -1);
    // After a failed read the length still holds the value of the last successful one.
    EXPECT_EQ(length, 1500);
    // Reached even when a check above fails, since EXPECT_EQ, unlike ASSERT_EQ, lets the test go
    // on.
    g_browser_soundseams.soundfile_info = kept;
}

TEST(OwnerKit, MoreCategoriesThanTabsAreSaidOnceAndLeftOut)
{
    // With "All" in front, 99 of the 150 names fit into 100 tabs. They are taken in the order
    // given, "cat 0" to "cat 98", which leaves 150 - 99 = 51 out.
    std::vector<symbol *> names;
    for (int i = 0; i < 150; i++)
        names.push_back(gensym(("cat " + std::to_string(i)).c_str()));
    // Kept outside the loop because it carries the memory between calls: the first round posts the
    // message and sets it, and the second leaves out just as many names without a word.
    bool said = false;
    for (int round = 0; round < 2; round++) {
        // A fresh capture for each round, so the second round's text cannot contain the first
        // round's message.
        PostCapture posts;
        t_dictionary *tabs = ownerkit_tabs(true, names, "test_categoryowner", &said);
        const std::vector<std::string> labels = tab_labels(tabs);
        ASSERT_EQ(labels.size(), (size_t)OWNERKIT_MAXTABS);
        EXPECT_EQ(labels.front(), "All");
        EXPECT_EQ(labels.back(), "cat 98");
        const std::string text = posts.text();
        EXPECT_EQ(text.find("51 categories left out") != std::string::npos, round == 0) << text;
        object_free(tabs);
    }
    // A name holding blanks, quotes, "@" and ";" is one tab.
    t_dictionary *tabs = ownerkit_tabs(false, {gensym("a b \"c\" @label d; e")}, "test_categoryowner", nullptr);
    EXPECT_EQ(tab_labels(tabs), std::vector<std::string>{"a b \"c\" @label d; e"});
    object_free(tabs);
}
