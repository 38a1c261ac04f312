// Interface-text translation: the quoted-pairs and CSV file formats, the table and its look-ups, the
// checked formatter, the language choice and its preference file, and the class texts.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonreader.h"
#include "data/translate/translate.h"
#include "data/translate/translate_gui.h"
#include "data/translate/translate_private.h"
#include "files/files.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstring>
#include <unicode/uloc.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pairs = std::vector<std::pair<std::string, std::string>>;

// Receives one pair from either parser. The texts come as pointer and length and are copied at
// once; ctx is the vector to fill. Repeated keys are kept in file order, since replacing an
// earlier pair is left to the table.
void collect(void *ctx, const char *s, size_t sl, const char *t, size_t tl)
{
    static_cast<pairs *>(ctx)->emplace_back(std::string(s, sl), std::string(t, tl));
}

// Both parsers take the same arguments and report through the same callback, so one flag chooses
// between them.
pairs parse(bool csv, const std::string &text)
{
    pairs out;
    (csv ? translation_parse_csv : translation_parse_pairs)(text.data(), text.size(), collect, &out);
    return out;
}

TEST(TranslationFiles, QuotedPairs)
{
    // A "%" gets a blank in front unless one is there already or the string ends with it, and
    // blanks right after it are dropped: "50% done" becomes "50 %done". The same is done to the
    // key and to its translation, so a look-up has to use the key in this form.
    const struct {
        const char *text;
        pairs expected;
    } cases[] = {
        {"\"Delete %s?\" \"Löschen %s?\"", {{"Delete %s?", "Löschen %s?"}}},
        {"\"File:%s\" \"Datei:%s\"", {{"File: %s", "Datei: %s"}}},
        {"\"50% done\" \"50%   fertig\"", {{"50 %done", "50 %fertig"}}},
        {"\"%d items\" \"%d Dinge\"", {{" %d items", " %d Dinge"}}},        // a string may open with it
        {"\"100%\" \"100%\"", {{"100%", "100%"}}},                         // none before the closing quote
        {"\"say \\\"hi\\\"\" \"sag \\\"hallo\\\"\"", {{"say \"hi\"", "sag \"hallo\""}}},
        {"\"a\\\\b\" \"c\\d\"", {{"ab", "cd"}}},                           // a backslash is never stored
        {"junk \"a\" more\n\"b\" // \"c\"", {{"a", "b"}}},                // an unpaired string is dropped
        {"\"a\" \"b", {}},                                                // nor an unterminated one
        {"\"x\" \"1\"\n\"x\" \"2\"", {{"x", "1"}, {"x", "2"}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(false, c.text), c.expected);
    }
}

TEST(TranslationFiles, AQuotedStringIsCutAtAWholeCharacter)
{
    // Each "é" takes two bytes, so the length expected below shows that the limit counts
    // characters and not bytes; a cut by bytes would keep half as many.
    std::string many;
    for (int i = 0; i < TRANSLATION_STRING_MAX + 5; i++)
        many += "é";
    pairs got = parse(false, "\"" + many + "\" \"x\"");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first.size(), 2u * TRANSLATION_STRING_MAX);
    EXPECT_EQ(got[0].first, many.substr(0, 2 * TRANSLATION_STRING_MAX));
}

TEST(TranslationFiles, CsvLines)
{
    // The first field is the key and the last one that isn't empty the translation: "a,b,c" gives
    // a and c, while "a,b," keeps b. An empty line still yields a pair of empty strings, but a
    // final line feed doesn't open another line.
    const struct {
        const char *text;
        pairs expected;
    } cases[] = {
        {"\"Open\",\"Öffnen\"\n", {{"Open", "Öffnen"}}},
        {"\"Say \"\"hi\"\"\",\"Sag \"\"hallo\"\"\"\n", {{"Say \"hi\"", "Sag \"hallo\""}}},
        {"Open,Öffnen", {{"Open", "Öffnen"}}},                              // no line feed at the end
        {"\"a, b\",c\n", {{"a, b", "c"}}},
        {"a,b,c\n", {{"a", "c"}}},                                          // a later field replaces
        {"a,b,\n", {{"a", "b"}}},
        {"say \"hi\" there,b", {{"say \"hi\" there", "b"}}},               // a quote inside a field
        {"x\\\"y,z\\\\w", {{"x\"y", "z\\w"}}},
        {"a\\b,c", {{"ab", "c"}}},                                          // a lone backslash is dropped
        {"a,\"b", {{"a", ""}}},                                             // an open quote drops the field
        {"a,b\r\nc,d\n", {{"a", "b\r"}, {"c", "d"}}},                       // a CR stays on its line
        {"\n\nk,v", {{"", ""}, {"", ""}, {"k", "v"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(true, c.text), c.expected);
    }
}

// The lambdas put in place of the path functions capture nothing, so they record their calls in
// this global. The fixture doesn't clear it; a test that records clears it first.
std::vector<std::string> g_pathcalls;

// Gives each test its own folder tree with translations, preferences and support, and points the
// folder look-up at it. Whatever the process held before, the seams and the default locale, is put
// back afterwards.
class Translation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the first change, since TearDown() puts back exactly this copy.
        saved_ = g_translation_seams;
        // Language names are shown in the session's language: these tests read them in English.
        saved_locale_ = uloc_getDefault();
        UErrorCode err = U_ZERO_ERROR;
        uloc_setDefault("en_US", &err);
        // Drops the state left by the test before. Tests also call it between rounds to act out a
        // new start of the program within one process.
        translation_reset_for_tests();
        // The process id and the test's name keep test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() / ("plix-translate-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "translations");
        fs::create_directories(root_ / "prefs");
        fs::create_directories(root_ / "support");
        // The lambda below has no captures and can't reach root_, so it reads this static copy.
        s_root = root_;
        g_translation_seams = g_translation_seams_defaults;
        g_translation_seams.folder = [](long which, char *out, long size) -> long {
            // The folder number is used as the index: 0 gives translations, 1 prefs and 2 support.
            // The order must therefore follow the TRANSLATION_FOLDER constants, and a new constant
            // needs an entry here.
            const char *names[] = {"translations", "prefs", "support"};
            std::string p = (s_root / names[which]).string();
            std::snprintf(out, (size_t)size, "%s", p.c_str());
            return 0;
        };
    }
    void TearDown() override
    {
        // The state is dropped while the test's seams and folders are still there; the seams go
        // back next and the folders are removed last.
        translation_reset_for_tests();
        g_translation_seams = saved_;
        UErrorCode err = U_ZERO_ERROR;
        uloc_setDefault(saved_locale_.c_str(), &err);
        fs::remove_all(root_);
    }
    // Creates the parent folders too, so writing an empty file is a short way to make a folder.
    // The stream is closed at the end of its statement, so the file is complete before the code
    // under test opens it.
    void write(const fs::path &rel, const std::string &text)
    {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    // A file that can't be opened reads as an empty string, so callers notice a missing file by
    // its content.
    std::string read(const fs::path &rel)
    {
        std::ifstream in(root_ / rel, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static fs::path s_root;
    fs::path root_;
    translation_seams saved_;
    std::string saved_locale_;
};
fs::path Translation::s_root;

TEST_F(Translation, WithoutATranslationEveryTextAnswersItself)
{
    const char *text = "Open...";
    // EXPECT_EQ on two char pointers compares addresses, so this proves that no copy was made. It
    // also runs before translation_init(), so the look-up has to work without a table.
    EXPECT_EQ(str_tr(text), text);  // the very pointer
    EXPECT_EQ(gensym_tr(text), gensym(text));
    translation_init();
    EXPECT_EQ(translation_getactive(), nullptr);
    EXPECT_EQ(str_tr(text), text);
    EXPECT_STREQ(translation_getcurrent()->s_name, "English (en)");
}

TEST_F(Translation, TheChosenTranslationIsLoaded)
{
    // The files stay the same for every row below; just the preference changes. "Close" stands
    // twice and "Quit" has an empty translation, to test how pairs enter the table.
    write("translations/de/menu.txt", "\"Open\" \"Öffnen\"\n\"Close\" \"Schließen\"\n\"Close\" \"Zu\"\n"
                                      "\"Quit\" \"\"\n");
    write("translations/de/more.csv.txt", "\"Save\",\"Sichern\"\nSave As,\n");
    write("translations/de/ignored.json", "\"Help\" \"Hilfe\"");
    write("translations/fr/menu.txt", "\"Open\" \"Ouvrir\"");
    // The preference may hold the bare code or the shown name with the code in brackets: "German
    // (de)" loads the folder "de". A missing key, or a file that isn't JSON, leaves the texts as
    // they are.
    const struct {
        const char *preference;
        const char *active;
        const char *open;
    } cases[] = {
        {"{ \"current_translation\" : \"de\" }", "de", "Öffnen"},
        {"{ \"current_translation\" : \"German (de)\" }", "de", "Öffnen"},
        {"{ \"current_translation\" : \"it\" }", nullptr, "Open"},                   // not installed
        {"{ \"current_translation\" : \"\\\"English (en)\\\"\" }", nullptr, "Open"},
        {"{ }", nullptr, "Open"},
        {"not json", nullptr, "Open"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preference);
        // Without the reset the translation loaded in the round before would still be in force.
        translation_reset_for_tests();
        write("prefs/translation2.plixpref", c.preference);
        translation_init();
        symbol *active = translation_getactive();
        // EXPECT_STREQ takes null on either side and holds two nulls equal, so a row without a
        // translation needs no branch here.
        EXPECT_STREQ(active ? active->s_name : nullptr, c.active);
        EXPECT_STREQ(str_tr("Open"), c.open);
        if (!c.active)
            continue;
        EXPECT_STREQ(str_tr("Close"), "Zu");       // a later pair replaces an earlier one
        EXPECT_STREQ(str_tr("Quit"), "Quit");      // an empty translation never blanks a text
        EXPECT_STREQ(str_tr("Save"), "Sichern");   // ".csv" anywhere in the name: CSV
        EXPECT_STREQ(str_tr("Save As"), "Save As");
        EXPECT_STREQ(str_tr("Help"), "Help");      // neither text nor CSV
        EXPECT_STREQ(gensym_tr("Other")->s_name, "Other");
    }
}

// Without a translations folder a chosen translation cannot be loaded: the console says so in those words (the
// folder's search used to report the users' shared folder missing instead); English chosen needs no folder.
TEST_F(Translation, AChosenTranslationWithoutATranslationsFolderIsSaidPlainly)
{
    // Fails for the translations folder alone. The other two must still be found, or the
    // preference naming "de" would never be read.
    g_translation_seams.folder = [](long which, char *out, long size) -> long {
        if (which == TRANSLATION_FOLDER_TRANSLATIONS)
            return -1;
        const char *name = which == TRANSLATION_FOLDER_PREFERENCES ? "prefs" : "support";
        std::snprintf(out, (size_t)size, "%s", (s_root / name).c_str());
        return 0;
    };
    const struct {
        const char *preference;
        const char *said;   // null: nothing
    } cases[] = {
        {"{ \"current_translation\" : \"de\" }",
         "translation: de was chosen, but there is no translations folder: English is used"},
        {"{ \"current_translation\" : \"English (en)\" }", nullptr},
        {"{ }", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preference);
        translation_reset_for_tests();
        write("prefs/translation2.plixpref", c.preference);
        PostCapture cap;
        translation_init();
        // The text is fetched once and then compared, so a row with a null must have posted
        // nothing at all, not merely something else.
        const std::string said = cap.text();
        EXPECT_EQ(translation_getactive(), nullptr);
        EXPECT_STREQ(translation_getcurrent()->s_name, "English (en)");
        if (c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

TEST_F(Translation, AddingATranslationRecordsItsVersion)
{
    fs::create_directories(root_ / "translations/de");
    fs::create_directories(root_ / "translations/fr");
    write("translations/fr/versioninfo.json", "{ \"version\" : 3 }");
    // A version of -1 asks for the number already in the folder's file, so "fr" keeps its 3. Any
    // other number is written, which gives "de" a version file it didn't have. A refused name has
    // no file to look at.
    const struct {
        const char *name;
        long version;
        long result;
        const char *written;   // the version file afterwards, null: none
    } cases[] = {
        {"de", 7, 0, "7"},
        {"fr", -1, 0, "3"},        // read, not written
        {"it", 2, -1, nullptr},    // no such folder
        {"../de", 2, -1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(translation_add(gensym(c.name), c.version), c.result);
        if (!c.written)
            continue;
        std::string text = read(fs::path("translations") / c.name / "versioninfo.json");
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }
}

TEST_F(Translation, TheActiveTranslationOutlivesLaterAdditions)
{
    write("translations/de/help/objects/a.txt", "");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    ASSERT_NE(translation_getactive(), nullptr);
    // Sixty-four more entries make the list of translations grow well past its first one. If the
    // active translation were held by an address inside that list, growing could leave it pointing
    // at freed memory.
    for (int i = 0; i < 64; i++) {
        // The folder has to exist first, because translation_add() refuses a name without one.
        fs::create_directories(root_ / "translations" / ("x" + std::to_string(i)));
        translation_add(gensym(("x" + std::to_string(i)).c_str()), -1);
    }
    g_pathcalls.clear();
    g_translation_seams.path_addfolder = [](const char *abspath, long) {
        g_pathcalls.push_back(fs::relative(abspath, s_root).string());
    };
    translation_initpaths();
    // Just the help folder exists under "de", so it is the one folder added; the others that could
    // be added are passed over.
    EXPECT_EQ(g_pathcalls, (std::vector<std::string>{"translations/de/help/objects"}));
}

TEST_F(Translation, GuiStringsAreTranslatedToo)
{
    write("translations/de/menu.txt", "\"Open\" \"Öffnen\"");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    EXPECT_EQ(String_tr("Open"), juce::String::fromUTF8("Open"));
    translation_init();
    EXPECT_EQ(String_tr("Open"), juce::String::fromUTF8("Öffnen"));
    EXPECT_EQ(String_tr("Other"), juce::String("Other"));
    // Null gives an empty string, so a caller may pass a missing text on without a check.
    EXPECT_EQ(String_tr(nullptr), juce::String());
}

TEST_F(Translation, ThePreferenceFilesAreReadInTheirOrder)
{
    write("translations/de/menu.txt", "\"Open\" \"Öffnen\"");
    write("translations/fr/menu.txt", "\"Open\" \"Ouvrir\"");
    // Two older files disagree here: the one in the support folder says "fr", the one in prefs
    // says "de", and the support folder's wins.
    write("support/translation.plixpref", "{ \"current_translation\" : \"fr\" }");
    write("prefs/translation.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    EXPECT_STREQ(str_tr("Open"), "Ouvrir");
    translation_reset_for_tests();
    // With translation2.plixpref present neither older file counts: "de" is used although the
    // support folder still says "fr".
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    EXPECT_STREQ(str_tr("Open"), "Öffnen");
}

TEST_F(Translation, FilesInOtherEncodingsAreConvertedOnce)
{
    // UTF-16 little-endian with its mark.
    std::string u16 = "\xFF\xFE";
    // Every ASCII character becomes its own byte followed by a zero byte. The text is built as a
    // std::string, whose length counts the zeros, so write() stores them all.
    for (char c : std::string("\"Open\" \"Offen\""))
        u16 += std::string(1, c) + '\0';
    write("translations/de/utf16.txt", u16);
    // UTF-8 with its mark, already holding a character outside ASCII: never converted a second time.
    write("translations/de/utf8.txt", "\xEF\xBB\xBF\"Close\" \"Schließen\"");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    EXPECT_STREQ(str_tr("Open"), "Offen");
    EXPECT_STREQ(str_tr("Close"), "Schließen");
}

TEST_F(Translation, ChoosingALanguageStoresItForTheNextStart)
{
    write("translations/de/menu.txt", "\"Open\" \"Öffnen\"");
    translation_init();
    {
        PostCapture cap;
        // An unknown language is refused before anything is stored: the file must not exist
        // afterwards, or the next start would ask for a translation that isn't there.
        EXPECT_EQ(translation_set(gensym("fr")), -1);
        EXPECT_NE(cap.text().find("fr: no such translation"), std::string::npos);
        EXPECT_FALSE(fs::exists(root_ / "prefs/translation2.plixpref"));
    }
    // The name is stored as it was given, except that "en" and the empty name both become the
    // English entry with its own quotes.
    const struct {
        const char *language;
        const char *stored;
    } cases[] = {
        {"de", "de"},
        {"German (de)", "German (de)"},
        {"en", "\"English (en)\""},
        {"", "\"English (en)\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_EQ(translation_set(gensym(c.language)), 0);
        t_jsonreader *r = jsonreader_new();
        atom a;
        // Reads the stored file back through the JSON reader, so that the value is compared and
        // not its layout. The reader can be freed at once; the dictionary in the atom lives on and
        // is freed by the test.
        ASSERT_EQ(jsonreader_parse(r, read("prefs/translation2.plixpref").c_str(), &a), 0);
        object_free(r);
        symbol *s = nullptr;
        dictionary_getsym((t_dictionary *)a.a_w.w_obj, gensym("current_translation"), &s);
        EXPECT_STREQ(s ? s->s_name : "", c.stored);
        object_free(a.a_w.w_obj);
        // Current and active differ on purpose: the current name follows the choice at once, while
        // the active translation stays what translation_init() made it, here none.
        EXPECT_STREQ(translation_getcurrent()->s_name, c.stored);
        EXPECT_EQ(translation_getactive(), nullptr);  // in force only from the next start
    }
    // Any other name in this folder would be a file left over from writing the preference.
    for (const auto &e : fs::directory_iterator(root_ / "prefs"))
        EXPECT_EQ(e.path().filename(), "translation2.plixpref");  // no temporary left behind
}

TEST_F(Translation, TheLanguageListIsBounded)
{
    write("translations/de/a.txt", "");
    write("translations/zz/a.txt", "");
    translation_init();
    char buf[4096];
    translation_enumvals(buf, sizeof buf);
    // Entries are quoted because their names hold blanks, and parted by a single blank. "zz" has
    // no known language name, so its bare code is listed.
    EXPECT_STREQ(buf, "\"English (en)\" \"German (de)\" \"zz\"");
    char small[30];
    std::memset(small, 'x', sizeof small);
    // The first entry takes 14 characters and the second, with its blank, 14 more. With the
    // closing zero that makes 29 bytes, one more than the 28 allowed, so the second entry is left
    // out entirely.
    translation_enumvals(small, 28);
    EXPECT_STREQ(small, "\"English (en)\"");  // cut at a whole entry
    // The buffer has two bytes more than the size given, filled with "x"; the first of them shows
    // that nothing was written past the end.
    EXPECT_EQ(small[28], 'x');
}

// The format check: the arguments were pushed for the original.
TEST(TranslationFormat, ATranslatedFormatMustTakeTheSameArguments)
{
    // Two formats agree when they fetch the same kinds of arguments in the same order. "%d", "%i",
    // "%x" and "%u" all fetch an int, so they may replace each other, while "%ld" fetches a long.
    // A "*" takes an argument of its own, so "%*d" needs two where "%d" needs one. "%%" takes
    // none, and flags or modest widths change nothing.
    const struct {
        const char *original;
        const char *translated;
        long agree;
    } cases[] = {
        {"%d files", "%d Dateien", 1},
        {"%d of %s", "%s von %d", 0},
        {"%s", "%s %s", 0},
        {"%s %s", "%s", 0},
        {"%s", "%n%s", 0},
        {"%5d", "%-8d", 1},
        {"%d", "%*d", 0},
        {"%.*s", "%.*s", 1},
        {"%ld", "%d", 0},
        {"%d", "%i", 1},
        {"%x", "%u", 1},
        {"%f", "%.2f", 1},
        {"%s", "%1$s", 0},
        {"%s", "%ls", 0},
        {"%d%%", "%d %%", 1},
        {"%s", "%s%", 0},
        {"%lld", "%lld", 1},
        {"%c", "%s", 0},
        {"%p", "%s", 0},
        {"%s", "%hs", 0},
        {"%s", "%d", 0},
        {"%-12s|%.3f", "%s|%8.1f", 1},
        {"%d %s", "%s %d", 0},
        {"%d", "%99999d", 0},     // a field that wide only makes the C library pad in vain
        {"%s", "%.4096s", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.original) + " / " + c.translated);
        // The two formats are compared as texts; no argument is fetched, so even the "%n" row does
        // no harm here.
        EXPECT_EQ(translation_formats_agree(c.original, c.translated), c.agree);
    }
}

TEST_F(Translation, SprintfTrFallsBackAndStaysInsideTheBuffer)
{
    // In the table these keys become " %d files in %s" and " %s", which is why the calls below
    // start with a blank. "Hinweis:%s" likewise gains one.
    write("translations/de/f.txt", "\"%d files in %s\" \"%s: %d Dateien\"\n\"Note: %s\" \"Hinweis:%s\"\n"
                                   "\"%s\" \"%n%s\"");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    char buf[64];
    // Keys and translations get a space before "%": the code's texts carry it too.
    EXPECT_EQ(sprintf_tr(buf, sizeof buf, "Note: %s", "x"), 10);
    EXPECT_STREQ(buf, "Hinweis: x");
    // The translation would fetch the text first, taking the number 3 for a pointer. The original
    // is used instead, and its 15 characters include the leading blank.
    EXPECT_EQ(sprintf_tr(buf, sizeof buf, " %d files in %s", 3, "box"), 15);  // swapped: the original
    EXPECT_STREQ(buf, " 3 files in box");
    EXPECT_EQ(sprintf_tr(buf, sizeof buf, " %s", "y"), 2);                     // "%n" is never used
    EXPECT_STREQ(buf, " y");

    char small[9];
    std::memset(small, '#', sizeof small);
    // As with snprintf, the result is the length the whole text would need: "Hinweis: " has 9
    // characters and "a long text" 11. Just seven and the closing zero fit in the 8 bytes.
    EXPECT_EQ(sprintf_tr(small, 8, "Note: %s", "a long text"), 20);
    EXPECT_STREQ(small, "Hinweis");
    // The ninth byte lies outside the size given and must keep its mark.
    EXPECT_EQ(small[8], '#');
}

// A translation file is outside input. Each way its text for a format can take other values than the
// original (reordered, one more, one fewer, another kind, "%n", positional, wide, another length, unknown)
// leaves the original in force and is posted once, however often the text is formatted; a translation that
// differs only in flags and widths is used.
TEST_F(Translation, AMismatchedTranslatedFormatGivesWayToTheOriginalAndIsPostedOnce)
{
    // The fixture lies beside the test's sources, so its path is built from the fixtures folder
    // the build passes in.
    std::ifstream in(fs::path(PLIX_TEST_FIXTURES).parent_path() / "data/translate/fixtures/mismatched_formats.csv",
                     std::ios::binary);
    ASSERT_TRUE(in) << "the fixture translation";
    // The name holds ".csv", so the copy is parsed as CSV although it ends in ".txt".
    write("translations/xx/formats.csv.txt",
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"xx\" }");
    translation_init();
    ASSERT_NE(translation_getactive(), nullptr);
    // A refused row shows the original wording with the values in place, and the last two rows
    // show the translation. The German word in the result tells the two apart.
    const struct {
        const char *format;
        const char *shown;   // with "box" and 3
        bool refused;
    } cases[] = {
        {"%s has %d", "box has 3", true},     {"%s holds %d", "box holds 3", true},
        {"%s keeps %d", "box keeps 3", true}, {"%s owns %d", "box owns 3", true},
        {"%s took %d", "box took 3", true},   {"%s gave %d", "box gave 3", true},
        {"%s lent %d", "box lent 3", true},   {"%s lost %d", "box lost 3", true},
        {"%s made %d", "box made 3", true},   {"%s with %d", "box      mit     3", false},
        {"%s and %d%%", "box und 3 %", false},
    };
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        // Opened anew for each row, before the first look-up, since the report belongs to that
        // look-up and is not repeated.
        PostCapture cap;
        // Each round goes through both sprintf_tr() and format_tr(), so a format is looked up four
        // times before its reports are counted.
        for (int round = 0; round < 2; round++) {
            char buf[64];
            EXPECT_EQ(sprintf_tr(buf, sizeof buf, c.format, "box", 3), (int)std::strlen(c.shown));
            EXPECT_STREQ(buf, c.shown);
            // format_tr() hands back a format for the caller's own printf, so it needs the same
            // check as sprintf_tr(), and both ways must print the same text.
            std::snprintf(buf, sizeof buf, format_tr(c.format), "box", 3);
            EXPECT_STREQ(buf, c.shown);
        }
        if (c.refused) {
            // Compares addresses: a copy of the original with equal letters would fail here.
            EXPECT_EQ(format_tr(c.format), c.format);  // the very text: nothing of the file's is used
        }
        const std::string posted = cap.text();
        const std::string report = std::string("translation of \"") + c.format + "\" refused";
        const size_t first = posted.find(report);
        EXPECT_EQ(first != std::string::npos, c.refused) << posted;
        if (first != std::string::npos) {
            // The search goes on one character after the first report, so a second one anywhere
            // later is found.
            EXPECT_EQ(posted.find(report, first + 1), std::string::npos) << "posted once: " << posted;
        }
    }
#pragma GCC diagnostic pop
}

TEST(Mayquote, QuotesANameWithASpaceOnce)
{
    const struct {
        const char *name;
        const char *expected;
    } cases[] = {
        {"plain", "plain"},
        {"two words", "\"two words\""},
        {"\"two words\"", "\"two words\""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(mayquote(c.name), c.expected);
    // The name is 602 characters long. The result stops at 512: the opening quote, 510 characters
    // of the name and the closing quote, so a cut name still ends in a quote.
    std::string longname = "a " + std::string(600, 'b');
    const char *q = mayquote(longname.c_str());
    EXPECT_EQ(std::strlen(q), 512u);
    EXPECT_EQ(std::string(q), "\"" + longname.substr(0, 510) + "\"");
}

// Turns JSON text into a dictionary that the caller must free. The text has to hold an object at
// its top, because the atom is cast without a look at its type. EXPECT is used since a gtest
// ASSERT can't stand in a function that returns a value.
t_dictionary *dict_of(const char *json)
{
    t_jsonreader *r = jsonreader_new();
    atom a;
    EXPECT_EQ(jsonreader_parse(r, json, &a), 0) << json;
    object_free(r);
    return (t_dictionary *)a.a_w.w_obj;
}

TEST_F(Translation, ClassTexts)
{
    write("translations/de/t.txt", "\"Move\" \"Bewegen\"");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    translation_init();
    // Of the five elements two can be used. One lacks its label, one its id, and the last is a
    // number; they are skipped, and the call still returns 0.
    t_dictionary *d = dict_of("{ \"class\" : \"transactions\", \"elements\" : [ "
                              "{ \"id\" : \"move\", \"label\" : \"Move\" }, { \"id\" : \"paste\", \"label\" : \"Paste\" },"
                              "{ \"id\" : \"nolabel\" }, { \"label\" : \"no id\" }, 5 ] }");
    EXPECT_EQ(localize_class_fromdictionary(d), 0);
    // Freed before the first look-up, so the class texts can't lean on the dictionary they came
    // from.
    object_free(d);
    const struct {
        const char *category;
        const char *id;
        long rc;
        const char *text;
    } cases[] = {
        {"transactions", "move", 0, "Bewegen"},
        {"transactions", "paste", 0, "Paste"},
        {"transactions", "nolabel", -1, "nolabel"},
        {"transactions", "cut", -1, "cut"},
        {"datenames", "move", -1, "move"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.id);
        // Reset to null for each row, so the comparison proves that the look-up also sets the text
        // when it returns -1, namely to the id. A caller can thus show it without testing the
        // result.
        const char *text = nullptr;
        EXPECT_EQ(localize_lookupstring(gensym(c.category), gensym(c.id), &text), c.rc);
        EXPECT_STREQ(text, c.text);
    }
    // A category given again keeps only its second list.
    d = dict_of("{ \"class\" : \"transactions\", \"elements\" : [ { \"id\" : \"cut\", \"label\" : \"Cut\" } ] }");
    localize_class_fromdictionary(d);
    object_free(d);
    const char *text = nullptr;
    // "move" was in the first list and is gone now, since a second list replaces the first and
    // isn't merged with it.
    EXPECT_EQ(localize_lookupstring(gensym("transactions"), gensym("move"), &text), -1);
    EXPECT_EQ(localize_lookupstring(gensym("transactions"), gensym("cut"), &text), 0);
    EXPECT_STREQ(text, "Cut");
}

TEST_F(Translation, ClassTextsFromTheirFile)
{
    // A file wraps its classes in a list, so one file can hold several. Each entry has the form
    // that localize_class_fromdictionary() takes.
    write("interfaces/plixelements.json",
          "{ \"plixelements\" : [ { \"class\" : \"datenames\", \"elements\" : [ { \"id\" : \"mon\", \"label\" : "
          "\"Monday\" } ] } ] }");
    short path = 0;
    char name[512];
    // Turns the full path into the folder's number, which the calls below need along with a bare
    // file name.
    ASSERT_EQ(path_frompathname((root_ / "interfaces/plixelements.json").c_str(), &path, name), 0);
    EXPECT_EQ(localize_interface_fromfile("missing.json", path), -1);
    EXPECT_EQ(localize_interface_fromfile("plixelements.json", path), 0);
    const char *text = nullptr;
    EXPECT_EQ(localize_lookupstring(gensym("datenames"), gensym("mon"), &text), 0);
    EXPECT_STREQ(text, "Monday");
}

} // namespace

namespace {


TEST_F(Translation, TheActiveTranslationsFoldersTakeThePlaceOfTheSearchPaths)
{
    // The files are there for their folders' sake: the switch works on folders, and "deep" and
    // "menus" show how inner ones are treated.
    write("translations/de/help/objects/a.txt", "");
    write("translations/de/help/objects/deep/b.txt", "");
    write("translations/de/docs/index.html", "");
    write("translations/de/extras/menus/m.json", "");
    write("translations/de/interfaces/sub/plixelements.json", "{}");
    write("prefs/translation2.plixpref", "{ \"current_translation\" : \"de\" }");
    g_pathcalls.clear();
    // A "+" in the record stands for the flag that takes in the subfolders, so the list below
    // checks that flag along with the order of the calls.
    g_translation_seams.path_removenamed = [](const char *name, long children) {
        g_pathcalls.push_back(std::string("remove ") + name + (children ? " +" : ""));
    };
    g_translation_seams.path_addfolder = [](const char *abspath, long children) {
        g_pathcalls.push_back("add " + fs::relative(abspath, s_root).string() + (children ? " +" : ""));
    };
    // The folder numbers 7 and 3 are made up, one for the translation's interfaces folder and one
    // for the normal folder, so the answers below tell which was chosen.
    g_translation_seams.path_fromfolder = [](const char *abspath) -> short {
        return fs::path(abspath) == s_root / "translations/de/interfaces" ? 7 : 0;
    };
    g_translation_seams.path_sysnameinpath = [](const char *name) -> short {
        return std::string(name) == "interfaces" ? 3 : 0;
    };
    short path = -1;
    EXPECT_EQ(translation_getinterfacepath("plixelements.json", &path), 0);
    EXPECT_EQ(path, 3);  // before the switch: the normal folder

    translation_init();
    translation_initpaths();
    translation_initpaths();  // once only
    // Inner folders come before the outer ones that contain them, and each name is removed before
    // the translation's folder of that name is added. "extras" is the one removed without its
    // subfolders. The second call of translation_initpaths() leaves no trace in this list.
    EXPECT_EQ(g_pathcalls, (std::vector<std::string>{
                               "remove deep +", "add translations/de/help/objects/deep +",
                               "remove objects +", "add translations/de/help/objects +",
                               "remove docs +", "add translations/de/docs +",
                               "remove menus +", "add translations/de/extras/menus +",
                               "remove extras", "add translations/de/extras +"}));
    // The file lies in a subfolder of the translation's interfaces folder, yet the answer is the
    // number of the interfaces folder itself.
    EXPECT_EQ(translation_getinterfacepath("plixelements.json", &path), 0);
    EXPECT_EQ(path, 7);
    // The translation doesn't have this file, so the normal folder answers: the choice is made
    // file by file.
    EXPECT_EQ(translation_getinterfacepath("other.json", &path), 0);
    EXPECT_EQ(path, 3);
}

TEST_F(Translation, WithoutAnActiveTranslationTheSearchPathStays)
{
    // The folder is installed but no preference names it, so merely being there must not change
    // the search paths.
    write("translations/de/help/objects/a.txt", "");
    g_pathcalls.clear();
    g_translation_seams.path_removenamed = [](const char *name, long) { g_pathcalls.push_back(name); };
    translation_init();
    translation_initpaths();
    EXPECT_TRUE(g_pathcalls.empty());
}

} // namespace
