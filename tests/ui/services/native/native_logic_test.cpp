// The native helpers' logic without a window: alert answers, file-panel patterns and filters, menu
// conversion, four-character codes, and the path-id forms of folder copy and the language calls.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"
#include "ui/services/native/NativeFileFilter.h"
#include "ui/services/native/native_utils.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace native_logic_tests {
namespace {

TEST(NativeAdvise, ButtonCodes)
{
    // The answer is a code, not the button's position: with a third title, positions 0, 1 and 2
    // give 1, 3 and 2, so the second button is 3 and the third is 2. Position -1 takes the third
    // button's code when there is one, and 3 otherwise.
    struct Case {
        long chosen;
        const char *third;
        long want;
    } cases[] = {
        {0, "Don't Save", 1}, {1, "Don't Save", 3}, {2, "Don't Save", 2},
        {-1, "Don't Save", 2},                   // closed without a button
        {2, "", 3}, {-1, "", 3}, {-1, nullptr, 3}, // no third title: anything but the first is 3
        {0, nullptr, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(native_advise_answer(c.chosen, c.third), c.want) << c.chosen << " " << (c.third ? c.third : "-");
}

TEST(NativeFileFilter, FiltersSplitTrimAndMatchIgnoringCase)
{
    // Comma, colon and semicolon all separate patterns. Blanks around each are trimmed and the
    // empty pieces left by ";;" are dropped, while the letters keep their case: "*.TXT" stays
    // upper case in the list and ignoring case is left to the matching.
    const auto filters = nativeFiltersOf(" *.json, *.TXT:*.plixpat;; ");
    EXPECT_EQ(filters.joinIntoString("|"), "*.json|*.TXT|*.plixpat");
    NativeFileFilter f(filters);
    // The whole name has to fit a pattern: "a.json.bak" only contains the suffix, and "json" has
    // no dot before it.
    struct Case {
        const char *name;
        bool want;
    } cases[] = {
        {"a.json", true}, {"A.JSON", true}, {"notes.txt", true}, {"x.PlixPat", true},
        {"a.json.bak", false}, {"json", false}, {"a.png", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.matchesName(c.name), c.want) << c.name;
    // No filters: everything is shown.
    EXPECT_TRUE(NativeFileFilter(nativeFiltersOf("")).matchesName("anything.bin"));
    // Folders pass although no pattern fits their name; otherwise a filtered panel could not be
    // used to walk into them.
    EXPECT_TRUE(f.isDirectorySuitable(juce::File("/tmp")));
}

TEST(NativeFileFilter, PatternsOfManyTypesAreWhole)
{
    // Far more than a 1,024-byte text holds: every type's suffixes are there, none cut.
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    // The text for one type is the unit of measure, so the test need not know which suffixes the
    // type has.
    const std::string one = nativePatternsOf(&json, 1);
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one[0], '*');
    std::vector<t_fourcc> types(400, json);
    const std::string many = nativePatternsOf(types.data(), (long)types.size());
    // 400 copies of the single text plus one separator character between neighbours, hence 399.
    // Repeated types are therefore written out again, not merged.
    EXPECT_EQ(many.size(), one.size() * 400 + 399);
    // The C form returns the same text in a block that the caller owns and must release with
    // sysmem_freeptr. With no types it returns null, so there is nothing to free.
    char *block = cocoa_utils_typestopatterns(types.data(), (long)types.size());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block), many);
    sysmem_freeptr(block);
    EXPECT_EQ(cocoa_utils_typestopatterns(nullptr, 0), nullptr);
}

TEST(NativeFourcc, StringToOstype)
{
    // A code always has four characters: "TXT" is padded with a space at the end, "TEXTmore" is
    // cut after "TEXT", and null gives four spaces just as the empty text does.
    struct Case {
        const char *text;
        t_fourcc want;
    } cases[] = {
        {"JSON", PLIX_FOURCC('J', 'S', 'O', 'N')}, {"TXT", PLIX_FOURCC('T', 'X', 'T', ' ')},
        {"TEXTmore", PLIX_FOURCC('T', 'E', 'X', 'T')}, {"", PLIX_FOURCC(' ', ' ', ' ', ' ')},
        {nullptr, PLIX_FOURCC(' ', ' ', ' ', ' ')},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cocoa_utils_string_to_ostype(c.text), c.want) << (c.text ? c.text : "-");
}

TEST(NativeMenus, ConversionCutsTitlesAndKeepsState)
{
    juce::PopupMenu sub;
    sub.addItem(21, "Inner<END>hidden");
    juce::PopupMenu menu;
    menu.addItem(juce::PopupMenu::Item("Open<end>with more").setID(5).setTicked(true));
    menu.addSeparator();
    menu.addSectionHeader("Header<end>x");
    menu.addItem(juce::PopupMenu::Item("Disabled").setID(6).setEnabled(false));
    menu.addSubMenu("Recent<end>files", sub, true);
    menu.addItem(juce::PopupMenu::Item("Keyed").setID(7).setColour(juce::Colours::red));
    // The result comes back as an untyped pointer to a new menu that the caller owns, so it is
    // cast and held here to be deleted even if an assertion leaves the test early.
    std::unique_ptr<juce::PopupMenu> out(static_cast<juce::PopupMenu *>(cocoa_utils_convert_juce_to_nsmenu(&menu)));
    ASSERT_NE(out, nullptr);
    std::vector<std::string> seen;
    // Each item becomes one line holding its title, id and only those flags that differ from a
    // plain item, so a single comparison checks order, text and state together.
    for (juce::PopupMenu::MenuItemIterator it(*out); it.next();) {
        const auto &i = it.getItem();
        std::string line = i.isSeparator ? "---" : i.text.toStdString();
        line += " id=" + std::to_string(i.itemID) + (i.isEnabled ? "" : " off") + (i.isTicked ? " tick" : "") +
                (i.isSectionHeader ? " header" : "") + (i.colour.isTransparent() ? "" : " colour");
        if (i.subMenu) {
            juce::PopupMenu::MenuItemIterator inner(*i.subMenu);
            ASSERT_TRUE(inner.next());
            line += " [" + inner.getItem().text.toStdString() + " id=" + std::to_string(inner.getItem().itemID) + "]";
        }
        seen.push_back(line);
    }
    // Titles end before the "<end>" mark in either case, inside submenus too. "Keyed" was added in
    // red, yet its line has no " colour": the conversion does not carry the colour over.
    std::vector<std::string> want{"Open id=5 tick", "--- id=0", "Header id=0 header", "Disabled id=6 off",
                                  "Recent id=0 [Inner id=21]", "Keyed id=7"};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(cocoa_utils_convert_juce_to_nsmenu(nullptr), nullptr);
}

TEST(NativeLanguage, OutsAreNewBlocks)
{
    char *code = nullptr, *name = nullptr;
    cocoa_utils_getpreferredlanguage(&code, &name);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(code), 0u);
    EXPECT_GT(std::strlen(name), 0u);
    // The two texts are separate blocks, each freed on its own.
    sysmem_freeptr(code);
    sysmem_freeptr(name);
    char *de = nullptr;
    cocoa_utils_getnameforlanguagecode("de", &de);
    ASSERT_NE(de, nullptr);
    EXPECT_GT(std::strlen(de), 0u);
    sysmem_freeptr(de);
}

class NativeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-nativefolder-XXXXXX";
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer; root_
        // is taken only once the folder exists.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
    }
    void TearDown() override { platform_files_removetree(root_.c_str()); }
    short id_of(const std::string &folder)
    {
        short id = 0;
        char file[MAX_PATH_CHARS] = {0};
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(path_frompathname(folder.c_str(), &id, file), 0) << folder;
        return id;
    }
    std::string root_;
};

TEST_F(NativeFolderTest, CopyAndDeleteByPathId)
{
    ::mkdir((root_ + "/src").c_str(), 0755);
    ::mkdir((root_ + "/src/cache").c_str(), 0755);
    ::mkdir((root_ + "/out").c_str(), 0755);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the copy starts.
    std::ofstream(root_ + "/src/a.txt") << "A";
    std::ofstream(root_ + "/src/cache/c.txt") << "C";
    // Begins with the skipped name "cache" without being equal to it: the copy must leave out
    // exact names, not prefixes.
    std::ofstream(root_ + "/src/cachefile.txt") << "keep";
    const short src = id_of(root_ + "/src"), out = id_of(root_ + "/out");
    t_atomarray *skip = atomarray_new(0, nullptr);
    atom a;
    atom_setsym(&a, gensym("cache"));
    atomarray_appendatom(skip, &a);
    short made = 0;
    ASSERT_EQ(cocoa_utils_path_copyfolder(src, out, "copy", &made, skip), 0);
    // The copy does not take over the skip list; the caller frees it afterwards.
    object_free(skip);
    EXPECT_NE(made, 0);
    EXPECT_EQ(made, id_of(root_ + "/out/copy"));
    struct stat st;
    EXPECT_EQ(::stat((root_ + "/out/copy/a.txt").c_str(), &st), 0);
    EXPECT_EQ(::stat((root_ + "/out/copy/cachefile.txt").c_str(), &st), 0);
    EXPECT_NE(::stat((root_ + "/out/copy/cache").c_str(), &st), 0);
    // Into itself: refused, the source untouched.
    EXPECT_NE(cocoa_utils_path_copyfolder(src, src, "inner", nullptr, nullptr), 0);
    EXPECT_NE(::stat((root_ + "/src/inner").c_str(), &st), 0);
    // Names that do not resolve answer 1.
    EXPECT_EQ(cocoa_utils_path_copyfolder(src, out, "", nullptr, nullptr), 1);
    EXPECT_EQ(cocoa_utils_path_deletefolder(out, "copy"), 0);
    EXPECT_NE(::stat((root_ + "/out/copy").c_str(), &st), 0);
    // The folder went with the call before, so the name no longer resolves.
    EXPECT_EQ(cocoa_utils_path_deletefolder(out, "copy"), 1);
}

TEST(NativeFolders, ApplicationSupportIsTheDataHome)
{
    short id = 0;
    cocoa_utils_appsupportfolderpath(&id);
    ASSERT_NE(id, 0);
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(id, "", full), 0);
    ASSERT_EQ(path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
    std::string n = native;
    // The converted path may end in a slash, which would spoil the comparison; the size check
    // keeps a bare "/" from becoming empty.
    while (n.size() > 1 && n.back() == '/')
        n.pop_back();
    EXPECT_EQ(n, platform_files_datahome());
}

TEST(NativeMenus, ChosenIndexCountsItsOwnMenu)
{
    juce::PopupMenu sub;
    sub.addItem(40, "First inner");
    sub.addSeparator();
    sub.addItem(42, "Third inner");
    juce::PopupMenu menu;
    menu.addItem(10, "One");
    menu.addSectionHeader("Head");
    menu.addItem(11, "Three");
    menu.addSubMenu("More", sub);
    // Indexes start at 0 within the menu that holds the item, and headers and separators take a
    // place: id 11 is 2 because "Head" is 1, and id 42 is 2 within the submenu, after its
    // separator. An id found nowhere gives -1.
    struct Case {
        int id;
        long want;
    } cases[] = {{10, 0}, {11, 2}, {40, 0}, {42, 2}, {99, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(native_menu_indexof(&menu, c.id), c.want) << c.id;
}

} // namespace
} // namespace native_logic_tests
