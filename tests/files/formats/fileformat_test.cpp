// File formats: the built-in suffix table, registration rules, suffix utilities, the ten built-in sniffers
// on small files written here, type lists deciding between sniffers, packages and folders, and the
// "fileformat" and "definesniffer" messages.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "files/files_helper.h"
#include "files/files.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// Tests the file format registry through its public calls: lookups by suffix, decisions by
// contents, package checks and the message handlers that add entries. The registry is shared by
// the whole process, so the fixture rebuilds it around each test, and what one test registers is
// gone before the next. Files to be sniffed are written into the fixture's temporary folder and
// addressed by its path id. Calls to the kind seams are recorded by lambdas that replace the
// defaults. fcs turns a type code back into text, so that a failed comparison prints letters
// instead of a number.
std::string fcs(t_fourcc t)
{
    char s[5];
    fileformat_typetostring(t, s);
    return s;
}

// One recorded filekind_add call, with the symbol names copied into strings so they compare by
// text.
struct KindCall {
    std::string kind, suffix, type;
};
// Kept outside the tests because the lambda that fills it captures nothing and can reach only
// variables with static lifetime. SetUp empties it.
std::vector<KindCall> g_kindcalls;

class FileFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_kindcalls.clear();
        fileformat_shutdown(); // every test starts from the built-in registry
        fileformat_init();
    }
    void TearDown() override
    {
        // The defaults go back before the registry is rebuilt, because fileformat_init reports the
        // built-in table through these seams. A recorder still in place would be called here,
        // after the test body and the local vector it may write to are gone.
        g_fileformat_kindseams = g_fileformat_kindseams_defaults;
        fileformat_shutdown();
        fileformat_init();
    }
    // A fresh folder for each test, since the test framework makes a new fixture object each time.
    // It is still there during TearDown and is removed when the fixture is destroyed.
    TempFolder tmp;
};

} // namespace

TEST_F(FileFormatTest, BuiltInSuffixTableGivesEachSuffixItsFirstType)
{
    // Each row is a file name, the first type registered for its suffix, and the flags. "A.PAT"
    // shows that case is ignored. "a.unknown" has a suffix that no entry knows.
    const std::vector<std::tuple<const char *, const char *, long>> table = {
        {"a.txt", "TEXT", 0},     {"a.qxo", "iLaX", 0},      {"a.app", "APPL", 0},     {"a.pat", "plxb", 0},
        {"a.qxb", "plxb", 0},     {"a.qxf", "qx@c", 0},      {"a.help", "plxb", 1},    {"a.plixpat", "JSON", 0},
        {"a.plixhelp", "JSON", 1}, {"a.strings", "TEXT", 0}, {"a.tqxd", "tqxd", 0},    {"a.plixsnap", "qx@s", 0},
        {"A.PAT", "plxb", 0},     {"a.unknown", "\0\0\0\0", 0}};
    for (const auto &[name, type, flags] : table) {
        // Starts at a value no row expects, so the row that wants 0 passes only if the call really
        // writes it.
        t_fourcc t = 1;
        // The result says whether the name has a suffix, not whether the suffix is registered:
        // "a.unknown" gives 1 with type 0, while "nosuffix" below gives 0.
        EXPECT_EQ(fileformat_type(name, &t), 1) << name;
        // fc pads short names with blanks and so cannot yield 0; the unknown row therefore needs
        // the constant.
        EXPECT_EQ(t, std::strlen(type) ? fc(type) : 0u) << name;
        EXPECT_EQ(fileformat_getflags(name), flags) << name;
    }
    t_fourcc t = 1;
    EXPECT_EQ(fileformat_type("nosuffix", &t), 0);
    EXPECT_EQ(t, 0u);

    // Descriptions and suffix order per type; ".pat" and ".help" are ambiguous from the start.
    symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES];
    const char *descriptions[FILEFORMAT_MAX_TYPESUFFIXES];
    long n = 0;
    fileformat_typetosuffix_description(fc("TEXT"), suffixes, descriptions, &n);
    // Suffixes come back in registration order. ".pat" and ".help" are listed here although
    // fileformat_type answers "plxb" for both, because each is registered for two types and only
    // the first one answers by name.
    ASSERT_EQ(n, 4);
    EXPECT_STREQ(suffixes[0]->s_name, ".txt");
    EXPECT_STREQ(suffixes[1]->s_name, ".pat");
    EXPECT_STREQ(suffixes[2]->s_name, ".help");
    EXPECT_STREQ(suffixes[3]->s_name, ".strings");
    fileformat_typetosuffix_description(fc("JSON"), suffixes, descriptions, &n);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(descriptions[0], "Plix 5 patcher");
    fileformat_typetosuffix(fc("nope"), suffixes, &n);
    EXPECT_EQ(n, 0);
    symbol *first = nullptr;
    fileformat_typetofirstsuffix(fc("plxb"), &first);
    EXPECT_STREQ(first->s_name, ".pat");
    // first still holds ".pat" from the call before, so this also shows that an unknown type
    // overwrites the result instead of leaving it alone.
    fileformat_typetofirstsuffix(fc("nope"), &first);
    EXPECT_EQ(first, gensym(""));

    PostCapture cap;
    fileformat_printlist();
    std::string out = cap.text();
    // The list has one line for each pair of suffix and type. The ambiguous mark belongs to the
    // suffix, so both lines of ".help" carry it, while ".qxb" has one type and shows 0.
    EXPECT_NE(out.find(".pat -> plxb, flags 0, ambiguous 1"), std::string::npos) << out;
    EXPECT_NE(out.find(".help -> TEXT, flags 1, ambiguous 1"), std::string::npos) << out;
    EXPECT_NE(out.find(".qxb -> plxb, flags 0, ambiguous 0"), std::string::npos) << out;
}

TEST_F(FileFormatTest, ReRegisteringChangesOnlyTheDescription)
{
    long before = 0, after = 0;
    // A null suffix array asks for the count alone.
    fileformat_typetosuffix(fc("TEXT"), nullptr, &before);
    // ".PAT" with "TEXT" matches the existing pair when case is ignored, so no entry is added: the
    // count stays the same, the entry keeps its place at index 1 and its spelling ".pat", and the
    // new description replaces the old one.
    EXPECT_EQ(fileformat_add(gensym(".PAT"), gensym("TEXT"), 0, gensym("old text patcher"), nullptr), 0);
    symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES];
    const char *descriptions[FILEFORMAT_MAX_TYPESUFFIXES];
    fileformat_typetosuffix_description(fc("TEXT"), suffixes, descriptions, &after);
    EXPECT_EQ(after, before);
    EXPECT_STREQ(suffixes[1]->s_name, ".pat");
    EXPECT_STREQ(descriptions[1], "old text patcher");

    // A new suffix and type pair is appended; a second type for it marks both entries ambiguous.
    EXPECT_EQ(fileformat_add(gensym(".zz"), gensym("ZZ"), 0, nullptr, nullptr), 0);
    // ".ZZ" is the same suffix as ".zz" for lookups, yet each entry keeps the spelling it was
    // registered with. The earlier entry goes on answering, so ".Zz" gives "ZZ" and not "YY".
    EXPECT_EQ(fileformat_add(gensym(".ZZ"), gensym("YY"), 0, nullptr, nullptr), 0);
    EXPECT_EQ(fileformat_suffixtotype(gensym(".Zz")), fc("ZZ"));
    PostCapture cap;
    fileformat_printlist();
    std::string out = cap.text();
    EXPECT_NE(out.find(".zz -> ZZ  , flags 0, ambiguous 1"), std::string::npos) << out;
    EXPECT_NE(out.find(".ZZ -> YY  , flags 0, ambiguous 1"), std::string::npos) << out;

    // Bounded input: no suffix, or one too long for a suffix buffer, is refused.
    EXPECT_EQ(fileformat_add(gensym(""), gensym("TEXT"), 0, nullptr, nullptr), -1);
    // The dot and 300 letters make a suffix of 301 characters.
    EXPECT_EQ(fileformat_add(gensym(("." + std::string(300, 'x')).c_str()), gensym("TEXT"), 0, nullptr, nullptr), -1);
}

TEST_F(FileFormatTest, FileTypeCodesAndSymbols)
{
    EXPECT_EQ(fileformat_symtofiletype(gensym("fold"), nullptr), PLIX_FOURCC('f', 'o', 'l', 'd'));
    t_fourcc out = 0;
    // The code comes back both as the result and through the pointer, which may be null. Names
    // shorter than four letters are padded with blanks, and longer ones are cut, so "TEXTfile"
    // below gives the same code as "TEXT".
    EXPECT_EQ(fileformat_symtofiletype(gensym("ab"), &out), PLIX_FOURCC('a', 'b', ' ', ' '));
    EXPECT_EQ(out, PLIX_FOURCC('a', 'b', ' ', ' '));
    EXPECT_EQ(fileformat_symtofiletype(gensym(""), nullptr), PLIX_FOURCC(' ', ' ', ' ', ' '));
    EXPECT_EQ(fileformat_symtofiletype(gensym("TEXTfile"), nullptr), fc("TEXT"));
    symbol *s = nullptr;
    fileformat_filetypetosym(PLIX_FOURCC('a', 'b', ' ', ' '), &s);
    EXPECT_STREQ(s->s_name, "ab");
    // On the way back both kinds of padding are dropped, blanks and zero bytes, so the two codes
    // for "ab" give the same symbol.
    fileformat_filetypetosym(PLIX_FOURCC('a', 'b', 0, 0), &s);
    EXPECT_STREQ(s->s_name, "ab");
    fileformat_filetypetosym(fc("qx@c"), &s);
    EXPECT_STREQ(s->s_name, "qx@c");
}

TEST_F(FileFormatTest, SuffixUtilities)
{
    // A file name with what each call should give for it: the last suffix, the last two suffixes
    // together, and the two halves that fileformat_divide cuts the name into.
    struct Case {
        const char *name, *suffix, *suffix2, *divsuffix, *base;
    };
    // For "a.plixref.xml" the last dot gives ".xml", the last two dots give ".plixref.xml", and
    // dividing at the last dot leaves "a.plixref". In ".hidden" the only dot comes first:
    // fileformat_suffix still reports the whole name, but fileformat_divide takes it as a base
    // without a suffix, so that the base is not left empty.
    const Case cases[] = {
        {"a.plixref.xml", ".xml", ".plixref.xml", ".xml", "a.plixref"},
        {"patch.plixpat", ".plixpat", "", ".plixpat", "patch"},
        {"noext", "", "", "", "noext"},
        {".hidden", ".hidden", "", "", ".hidden"},
        {"a.b.c", ".c", ".b.c", ".c", "a.b"},
        {"trailing.", ".", "", ".", "trailing"},
    };
    for (const Case &c : cases) {
        char s[FILEFORMAT_MAX_SUFFIX], s2[FILEFORMAT_MAX_SUFFIX], ds[FILEFORMAT_MAX_SUFFIX], base[64];
        fileformat_suffix(c.name, s);
        fileformat_suffix2(c.name, s2);
        fileformat_divide(c.name, ds, base);
        EXPECT_STREQ(s, c.suffix) << c.name;
        EXPECT_STREQ(s2, c.suffix2) << c.name;
        EXPECT_STREQ(ds, c.divsuffix) << c.name;
        EXPECT_STREQ(base, c.base) << c.name;
    }
    char s[FILEFORMAT_MAX_SUFFIX] = ".XML";
    // The buffer is both input and output. It must hold the last suffix already, and on success it
    // grows from ".XML" to ".plixref.XML" in the spelling of the file name. Without a second
    // suffix it stays as it was.
    EXPECT_EQ(fileformat_isxml_doublesuffix("a.plixref.XML", s), 1);
    EXPECT_STREQ(s, ".plixref.XML");
    // The call above widened s, so it is set back to a single suffix first.
    std::strcpy(s, ".xml");
    EXPECT_EQ(fileformat_isxml_doublesuffix("plain.xml", s), 0);
    EXPECT_STREQ(s, ".xml");

    // Overlong input stays bounded: a suffix longer than its buffer counts as none.
    std::string longname = "a." + std::string(5000, 'x');
    fileformat_suffix(longname.c_str(), s);
    EXPECT_STREQ(s, "");
    // Large enough for the whole name and its end, and filled with 'z', so an empty base can only
    // come from the call writing one.
    std::vector<char> base(longname.size() + 1, 'z');
    fileformat_divide(longname.c_str(), s, base.data());
    EXPECT_STREQ(s, "");
    EXPECT_STREQ(base.data(), ""); // too long to be a name: no base either, rather than a cut one
    std::string overlong = std::string(MAX_PATH_CHARS, 'n') + ".txt";
    std::string keep = overlong;
    // With no type list a registered ".txt" would normally be stripped, as "synth.txt" shows in
    // the next test. That the text is unchanged here therefore comes from its length.
    fileformat_stripsuffixnosub(overlong.data(), nullptr, 0, 1);
    EXPECT_EQ(overlong, keep);
    fileformat_suffix(nullptr, s);
    EXPECT_STREQ(s, "");

    // ".pat" is registered with flags 0 and gives 1. ".help" is registered too, but with flags 1,
    // and gives 0 just like a suffix nobody registered.
    EXPECT_EQ(fileformat_subok(gensym(".pat")), 1);
    EXPECT_EQ(fileformat_subok(gensym(".HELP")), 0);
    EXPECT_EQ(fileformat_subok(gensym(".nothing")), 0);
    // A name without a suffix rules out no type, so the answer is 1. Once there is a suffix, it
    // has to belong to the type, in upper or lower case.
    EXPECT_EQ(fileformat_suffixcouldmap("x", fc("JSON")), 1);
    EXPECT_EQ(fileformat_suffixcouldmap("x.PlixPat", fc("JSON")), 1);
    EXPECT_EQ(fileformat_suffixcouldmap("x.txt", fc("JSON")), 0);
}

TEST_F(FileFormatTest, TypeSuffixAndStripping)
{
    const t_fourcc patchers[] = {fc("JSON"), fc("plxb"), fc("TEXT")};
    const t_fourcc externals[] = {fc("iLaX")};
    // One call each of fileformat_typesuffix and fileformat_stripsuffixnosub. A null type list
    // accepts any registered suffix, and ignorehelp set to 1 lets help suffixes be stripped as
    // well.
    struct Case {
        const char *name;
        const t_fourcc *types;
        long count;
        long ignorehelp;
        const char *typesuffix, *stripped;
    };
    // The suffix comes back in its registered spelling, so "synth.PLIXPAT" yields ".plixpat".
    // Finding a suffix does not mean it is stripped: "synth.plixhelp" reports ".plixhelp" in both
    // rows but loses it only when ignorehelp is 1.
    const Case cases[] = {
        {"synth.plixpat", patchers, 3, 0, ".plixpat", "synth"},
        {"synth.PLIXPAT", patchers, 3, 0, ".plixpat", "synth"},
        {"synth.plixhelp", patchers, 3, 0, ".plixhelp", "synth.plixhelp"}, // help files keep their suffix
        {"synth.plixhelp", patchers, 3, 1, ".plixhelp", "synth"},
        {"synth.txt", externals, 1, 0, "", "synth.txt"},
        {"synth.txt", nullptr, 0, 0, ".txt", "synth"},                    // no types: any registered suffix
        {"synth.qxo", externals, 1, 0, ".qxo", "synth"},
        {"conf.other.xml", patchers, 3, 0, ".xml", "conf.other.xml"},     // double suffix, not of these types
        {"conf.other.xml", nullptr, 0, 0, ".xml", "conf.other"},
        {"plain", patchers, 3, 0, "", "plain"},
    };
    for (const Case &c : cases) {
        char out[FILEFORMAT_MAX_SUFFIX];
        fileformat_typesuffix(c.name, out, c.types, c.count);
        EXPECT_STREQ(out, c.typesuffix) << c.name;
        char name[64];
        // Stripping edits the name in place, so it works on a copy and leaves the table's text
        // alone.
        std::strcpy(name, c.name);
        fileformat_stripsuffixnosub(name, c.types, c.count, c.ignorehelp);
        EXPECT_STREQ(name, c.stripped) << c.name << " ignorehelp " << c.ignorehelp;
    }
    char name[64] = "a.plixhelp";
    // Without the extra argument help files keep their suffix, as with ignorehelp 0.
    fileformat_stripsuffix(name, patchers, 3);
    EXPECT_STREQ(name, "a.plixhelp");

    // A registered double suffix is found through its ".xml" ending.
    fileformat_add(gensym(".plixref.xml"), gensym("XREF"), 0, nullptr, nullptr);
    char out[FILEFORMAT_MAX_SUFFIX];
    const t_fourcc xref[] = {fc("XREF")};
    fileformat_typesuffix("doc.PlixRef.xml", out, xref, 1);
    EXPECT_STREQ(out, ".plixref.xml");
    t_fourcc t = 0;
    tmp.write("doc.plixref.xml", "<x/>");
    // Sniffing is off, so the name alone decides. ".xml" is a registered suffix by itself, and the
    // result XREF shows that the longer double suffix is preferred to it.
    EXPECT_EQ(fileformat_filetype("doc.plixref.xml", tmp.path(), &t, nullptr, 0, 0), 1);
    EXPECT_EQ(t, fc("XREF"));
}

// Every built-in sniffer against a small file with no suffix, no type list: the first match wins.
TEST_F(FileFormatTest, EachBuiltInSnifferRecognisesItsFiles)
{
    // The length is given because the bytes include zeros, at which a plain string constructor
    // would stop. The control byte at the front also keeps the samples that contain bin from
    // passing as text.
    const std::string bin("\x01\x00\xfe\x00", 4);
    // In some formats the tag does not stand at the start or is split. There bin fills the four
    // bytes in between: "FORM", four bytes, then "AIFC", or four bytes before "moov". An empty
    // type means that no sniffer may match.
    const std::vector<std::pair<std::string, const char *>> table = {
        {"hello world\n\tplain text here", "TEXT"},
        {std::string("\x02\x00", 2) + bin, "plxb"},
        {std::string("\x03\x00", 2) + bin, "plxb"},
        {"qx@c" + bin, "qx@c"},
        {"FORM" + bin + "AIFC" + bin, "AIFF"},
        {".snd" + bin, "NxTS"},
        {"RIFF" + bin + "WAVEfmt " + bin, "WAVE"},
        {"MThd" + bin, "Midi"},
        {"GIF89a" + bin, "GIFf"},
        {std::string("\xff\xd8\xff\xe0", 4) + bin, "JPEG"},
        {bin + "moov" + bin, "MooV"},
        {"", "TEXT"}, // an empty file is judged on the bytes it has
        {std::string("\x04\x00", 2) + bin, ""},
    };
    int i = 0;
    for (const auto &[bytes, type] : table) {
        // No suffix in the name, so the type can only come from the contents.
        std::string name = "sniffme" + std::to_string(i++);
        tmp.write(name, bytes);
        t_fourcc t = 0;
        long found = fileformat_filetype(name.c_str(), tmp.path(), &t, nullptr, 0, 1);
        EXPECT_EQ(found, *type ? 1 : 0) << name << " expected " << type;
        if (*type) {
            EXPECT_EQ(fcs(t), type) << name;
        }
        // The same bytes in memory sniff the same way.
        t_fourcc d = 0;
        EXPECT_EQ(fileformat_sniffdata(bytes.data(), bytes.size(), &d, nullptr, 0), *type ? 1 : 0) << name;
        if (*type) {
            EXPECT_EQ(fcs(d), type) << name;
        }
    }
}

TEST_F(FileFormatTest, AmbiguousSuffixIsDecidedByContents)
{
    tmp.write("binary.PAT", std::string("\x02\x00\x10\x00\xff", 5));
    tmp.write("text.pat", "#N vpatcher 10 10 200 200;\n");
    // These bytes match neither type registered for ".pat": they do not start like the binary
    // sample and they are not text.
    tmp.write("neither.pat", std::string("\x7f\x00\x01", 3));
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_filetype("binary.PAT", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "plxb");
    EXPECT_EQ(fileformat_filetype("text.pat", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "TEXT");
    EXPECT_EQ(fileformat_filetype("neither.pat", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "plxb"); // no sniffer matched: the first entry's type
    EXPECT_EQ(fileformat_filetype("text.pat", tmp.path(), &t, nullptr, 0, 0), 1);
    EXPECT_EQ(fcs(t), "plxb"); // without sniffing the first entry decides
    // A missing file with an ambiguous suffix still gets the first entry's type.
    EXPECT_EQ(fileformat_filetype("missing.pat", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "plxb");
    // An unknown suffix: sniffed when asked, else the fallback 0.
    tmp.write("notes.unknownsfx", "just words");
    EXPECT_EQ(fileformat_filetype("notes.unknownsfx", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "TEXT");
    // A value other than 0, to show that the fallback is written and not just left over.
    t = 5;
    EXPECT_EQ(fileformat_filetype("notes.unknownsfx", tmp.path(), &t, nullptr, 0, 0), 1);
    EXPECT_EQ(t, 0u);
    // Here the result is 0, while the unknown suffix above gave 1 with type 0. Callers can tell a
    // name without a suffix from one whose suffix is not registered.
    EXPECT_EQ(fileformat_filetype("nosuffix", tmp.path(), &t, nullptr, 0, 0), 0);
    EXPECT_EQ(fileformat_filetype("missing", tmp.path(), &t, nullptr, 0, 1), 0); // cannot be opened
}

TEST_F(FileFormatTest, TypeListOrderDecidesAndShortFilesAreJudgedOnAllTheirBytes)
{
    // These four bytes satisfy two sniffers, the "qx@c" tag and plain text, so the order of the
    // type list has to settle it.
    tmp.write("q", "qx@c");
    // One byte short of the "MThd" tag. A file shorter than the pattern is compared on the bytes
    // it has, so it still matches.
    tmp.write("m", "MTh");
    // Ten bytes: printable at first, a control byte at 6. A later sniffer that needs more bytes than the
    // buffer holds reads up to the end of the file, not just up to what an earlier sniffer wanted.
    tmp.write("late", std::string("abcdef\x01ghi", 10));
    const t_fourcc coll_text[] = {fc("qx@c"), fc("TEXT")};
    const t_fourcc text_coll[] = {fc("TEXT"), fc("qx@c")};
    const t_fourcc midi[] = {fc("Midi")};
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_sniff("q", tmp.path(), &t, coll_text, 2), 1);
    EXPECT_EQ(fcs(t), "qx@c");
    EXPECT_EQ(fileformat_sniff("q", tmp.path(), &t, text_coll, 2), 1);
    EXPECT_EQ(fcs(t), "TEXT");
    EXPECT_EQ(fileformat_sniff("m", tmp.path(), &t, midi, 1), 1);
    EXPECT_EQ(fcs(t), "Midi");
    EXPECT_EQ(fileformat_sniff("late", tmp.path(), &t, coll_text, 2), 0);
    EXPECT_EQ(fileformat_sniff("late", tmp.path(), &t, nullptr, 0), 0);
    // In memory at most 256 bytes are looked at.
    std::string data(300, 'a');
    // Index 280 lies beyond the 256 bytes examined, so the control byte is not seen and the data
    // still counts as text.
    data[280] = '\x01';
    EXPECT_EQ(fileformat_sniffdata(data.data(), data.size(), &t, nullptr, 0), 1);
    EXPECT_EQ(fcs(t), "TEXT");
}

TEST_F(FileFormatTest, FoldersAndPackages)
{
    tmp.mkdir("looks.plixpat");
    tmp.mkdir("Tool.app");
    tmp.mkdir("Thing.bundle");
    tmp.mkdir("Ext.QXO");
    t_fourcc t = 0;
    // The suffix belongs to JSON, but a folder with it is no package, so it is reported as a
    // folder. "Ext.QXO" below has a package suffix and gets the type of that suffix.
    EXPECT_EQ(fileformat_filetype("looks.plixpat", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "fold");
    EXPECT_EQ(fileformat_filetype("Tool.app", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "APPL");
    EXPECT_EQ(fileformat_filetype("Thing.bundle", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "BNDL"); // not registered: the package's own type
    EXPECT_EQ(fileformat_filetype("Ext.QXO", tmp.path(), &t, nullptr, 0, 1), 1);
    EXPECT_EQ(fcs(t), "iLaX");
    // Without the folder test the name alone decides.
    EXPECT_EQ(fileformat_filetype_foldertest("looks.plixpat", tmp.path(), &t, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(fcs(t), "JSON");

    char suffix[FILEFORMAT_MAX_SUFFIX];
    EXPECT_EQ(fileformat_ispkg("Tool.app", tmp.path(), suffix, &t), 1);
    EXPECT_STREQ(suffix, ".app");
    EXPECT_EQ(fileformat_ispkg("looks.plixpat", tmp.path(), suffix, &t), 0);
    symbol *ext = nullptr;
    t_fileref f;
    ASSERT_EQ(fileref_frompath(&f, tmp.path(), "Ext.QXO"), 0);
    EXPECT_EQ(fileformat_ispackage(&f, &ext, &t), 1);
    // This call gives the extension without its dot and in the spelling of the name, whereas
    // fileformat_ispkg above returns ".app" with the dot.
    EXPECT_STREQ(ext->s_name, "QXO");
    // A package suffix on a plain file: the suffix is not enough, the item must also be a folder.
    tmp.write("file.app", "not a folder");
    ASSERT_EQ(fileref_frompath(&f, tmp.path(), "file.app"), 0);
    EXPECT_EQ(fileformat_ispackage(&f, &ext, &t), 0);
}

// One decision of what a package is: the format table's, asked by file references, folder walks, folder
// tests and type decisions alike.
TEST_F(FileFormatTest, PathLayerAndFormatTableAgreeOnPackages)
{
    struct Case {
        const char *name;
        bool folder;
        const char *type; // the type every part of the layer reports
    };
    const Case cases[] = {
        {"Tool.app", true, "APPL"},     {"Thing.bundle", true, "BNDL"},   {"Ext.QXO", true, "iLaX"},
        {"Unit.component", true, "AUpi"}, {"Plug.vst3", true, "BNDL"}, {"looks.plixpat", true, "fold"},
        {"plain", true, "fold"},        {"file.app", false, nullptr},
    };
    // All items are made before the walk starts, so that it meets each of them.
    for (const Case &c : cases) {
        if (c.folder)
            tmp.mkdir(c.name);
        else
            tmp.write(c.name, "not a folder");
    }
    t_pathfolder *walk = path_openfolder(tmp.path());
    ASSERT_NE(walk, nullptr);
    // Keyed by name because the order in which a folder is walked is not part of what is tested.
    std::map<std::string, std::string> walked;
    char name[MAX_PATH_CHARS];
    t_fourcc wt = 0;
    while (path_foldernextfile(walk, &wt, name, 0))
        walked[name] = fcs(wt);
    path_closefolder(walk);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A package is a folder with a type other than "fold". The folder flag is tested first
        // because "file.app" has a null type, from which no string may be built.
        bool package = c.folder && std::string(c.type) != "fold";
        t_fileref f;
        ASSERT_EQ(fileref_frompath(&f, tmp.path(), c.name), 0);
        EXPECT_EQ(fileref_ispackage(&f), package ? 1 : 0);
        EXPECT_EQ(fileformat_ispkg(c.name, tmp.path(), nullptr, &wt), package ? 1 : 0);
        // A package is a folder on disk but counts as a file here, so only "looks.plixpat" and
        // "plain" answer 1.
        EXPECT_EQ(path_namesfolder(tmp.path(), c.name, 1), c.folder && !package ? 1 : 0);
        t_fileinfo info;
        ASSERT_EQ(path_fileinfo(c.name, tmp.path(), &info), 0);
        EXPECT_EQ((info.flags & PATH_FILEINFO_PACKAGE) != 0, package);
        t_fourcc t = 0;
        // "plain" has no suffix and sniffing is off, so its answer of 1 comes from the folder
        // test.
        ASSERT_EQ(fileformat_filetype(c.name, tmp.path(), &t, nullptr, 0, 0), 1);
        if (c.type) {
            EXPECT_EQ(fcs(t), c.type);
            EXPECT_EQ(fcs(fileref_getfiletype(&f, 0)), c.type);
        }
        // A walk reports a package as one file of the package's type, a plain folder as a folder.
        ASSERT_EQ(walked.count(c.name), 1u);
        if (c.type) {
            EXPECT_EQ(walked[c.name], c.type);
        }
    }
}

TEST_F(FileFormatTest, FileFormatMessageAndKinds)
{
    // Set before the message is sent, so that the calls it makes are recorded instead of reaching
    // the default.
    g_fileformat_kindseams.filekind_add = [](symbol *k, symbol *s, symbol *t) {
        g_kindcalls.push_back({k->s_name, s->s_name, t->s_name});
    };
    // The message's arguments in order: suffix, type, flags, description, then any number of
    // kinds. The two kinds here lead to two filekind_add calls with the same suffix and type.
    atom av[6];
    atom_setsym(av, gensym(".plixlesson"));
    atom_setsym(av + 1, gensym("mLsn"));
    atom_setlong(av + 2, 1);
    atom_setsym(av + 3, gensym("Plix lesson"));
    atom_setsym(av + 4, gensym("lesson"));
    atom_setsym(av + 5, gensym("helpfile"));
    fileformat_addfromatoms(6, av);
    EXPECT_EQ(fileformat_getflags("a.plixlesson"), 1);
    symbol *suffixes[FILEFORMAT_MAX_TYPESUFFIXES];
    const char *descriptions[FILEFORMAT_MAX_TYPESUFFIXES];
    long n = 0;
    fileformat_typetosuffix_description(fc("mLsn"), suffixes, descriptions, &n);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(descriptions[0], "Plix lesson");
    ASSERT_EQ(g_kindcalls.size(), 2u);
    EXPECT_EQ(g_kindcalls[0].kind, "lesson");
    EXPECT_EQ(g_kindcalls[1].kind, "helpfile");
    EXPECT_EQ(g_kindcalls[1].type, "mLsn");

    // Only the two symbols: flags 0, no description, no kind.
    g_kindcalls.clear();
    fileformat_addfromatoms(2, av + 0);
    atom bad[2];
    // A number where the suffix should be. The message is ignored, and the number is not turned
    // into a suffix "3", which the lookup below confirms.
    atom_setlong(bad, 3);
    atom_setsym(bad + 1, gensym("BAD "));
    fileformat_addfromatoms(2, bad);
    fileformat_addfromatoms(1, av);
    EXPECT_TRUE(g_kindcalls.empty());
    EXPECT_EQ(fileformat_suffixtotype(gensym("3")), 0u);

    // The built-in table goes to the kinds at start-up, with the object kind's icon after the third row.
    std::vector<std::string> order;
    static std::vector<std::string> *record = &order;
    g_fileformat_kindseams.filekind_add = [](symbol *k, symbol *s, symbol *t) {
        record->push_back(std::string(k->s_name) + " " + s->s_name + " " + t->s_name);
    };
    g_fileformat_kindseams.filekind_iconfileforname = [](symbol *k, symbol *f) {
        record->push_back(std::string("icon ") + k->s_name + " " + f->s_name);
    };
    // The table is sent to the kinds during fileformat_init, so the registry is restarted once
    // both recorders are in place.
    fileformat_shutdown();
    fileformat_init();
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], "textfile .txt TEXT");
    EXPECT_EQ(order[1], "object .qxo iLaX");
    EXPECT_EQ(order[2], "application .app APPL");
    EXPECT_EQ(order[3], "icon object object_icon.png");
    // Then the sound files' suffixes, which the sound-file header reader takes its types from.
    const std::vector<std::string> tail = {"plixsnapshot .plixsnap qx@s", "audiofile .wav WAVE",
                                           "audiofile .aif AIFF",         "audiofile .aiff AIFF",
                                           "audiofile .aifc AIFC",        "audiofile .au NxTS",
                                           "audiofile .snd NxTS"};
    // Makes sure that stepping back from the end stays inside the vector. Only the last seven
    // entries are compared, so rows in the middle of the table may change without breaking the
    // test.
    ASSERT_GE(order.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(order.end() - (long)tail.size(), order.end()), tail);
}

TEST_F(FileFormatTest, DefineSnifferInstallsOnePatternPerType)
{
    // The type comes first, then one atom for each pattern byte: a number is the byte itself, "*"
    // accepts any byte, and another symbol stands for its first letter. The pattern is therefore
    // 'P', anything, 'K', and "P\x01K\x02" matches because bytes after the pattern are not looked
    // at.
    atom av[4];
    atom_setsym(av, gensym("PKZ1"));
    atom_setlong(av + 1, 'P');
    atom_setsym(av + 2, gensym("*"));
    atom_setsym(av + 3, gensym("Kay"));
    fileformat_definesniffer(4, av);
    // With only this type in the list, no built-in sniffer can answer instead.
    const t_fourcc only[] = {fc("PKZ1")};
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_sniffdata("P\x01K\x02", 4, &t, only, 1), 1);
    EXPECT_EQ(fcs(t), "PKZ1");
    EXPECT_EQ(fileformat_sniffdata("Q\x01K", 3, &t, only, 1), 0);
    // A second sniffer for the type changes nothing.
    atom_setlong(av + 1, 'Q');
    fileformat_definesniffer(4, av);
    EXPECT_EQ(fileformat_sniffdata("Q\x01K", 3, &t, only, 1), 0);
    // Together with the line above this shows that the first pattern was neither replaced nor
    // joined by the second.
    EXPECT_EQ(fileformat_sniffdata("P\x01K", 3, &t, only, 1), 1);

    // No pattern bytes (it would match everything), too many, or no type: nothing is installed.
    atom one[1];
    atom_setsym(one, gensym("EMPT"));
    fileformat_definesniffer(1, one);
    const t_fourcc empt[] = {fc("EMPT")};
    EXPECT_EQ(fileformat_sniffdata("abc", 3, &t, empt, 1), 0);
    // One atom for the type and FILEFORMAT_MAX_SNIFF + 1 for bytes, which is one byte over the
    // limit.
    std::vector<atom> big(FILEFORMAT_MAX_SNIFF + 2);
    atom_setsym(big.data(), gensym("BIGG"));
    for (size_t i = 1; i < big.size(); i++)
        atom_setlong(&big[i], 'a');
    fileformat_definesniffer(long(big.size()), big.data());
    const t_fourcc bigg[] = {fc("BIGG")};
    // Short data is compared on the bytes it has, so "aaa" would match this pattern if it had been
    // installed.
    EXPECT_EQ(fileformat_sniffdata("aaa", 3, &t, bigg, 1), 0);
    EXPECT_EQ(fileformat_installsniffer(fc("NULL"), nullptr, 4, nullptr), -1);
}

TEST_F(FileFormatTest, NoRegistryAnswersNothing)
{
    fileformat_shutdown();
    t_fourcc t = 7;
    // The built-in table gives "TEXT" for this name, so the 0 comes from the absent registry and
    // not from the suffix.
    EXPECT_EQ(fileformat_type("a.txt", &t), 0);
    EXPECT_EQ(fileformat_filetype("a.txt", tmp.path(), &t, nullptr, 0, 1), 0);
    EXPECT_EQ(fileformat_suffixtotype(gensym(".txt")), 0u);
    // A registration makes the registry again, built-in entries first.
    EXPECT_EQ(fileformat_add(gensym(".new"), gensym("NEW "), 0, nullptr, nullptr), 0);
    EXPECT_EQ(fileformat_suffixtotype(gensym(".txt")), fc("TEXT"));
}
