// The browser window's pages without a window: which pane folders give a base URL over temporary page
// folders (versions, the "8.0.5" folder, missing files, a downloaded "Updates" copy that is never used and
// said so once), the routing of addresses against a base, the remembered rectangles and the open-state
// preferences, and the constructor's address handed to the page script side.
#include <gtest/gtest.h>

#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/unibrowser/unibrowser.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <vector>

namespace unibrowser_tests {
namespace {

// A pages root of our own: the pane folders given, each with an index page and, when the version is not
// empty, an "info.json" holding it.
struct Pages {
    juce::File root;
    // The time and a random number name the parent folder, and the given name is the last part of
    // the path. Two roots called "Updates" can therefore exist in one test without sharing files.
    explicit Pages(const char *name)
        : root(juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("unibrowser_test_" + juce::String(juce::Time::getCurrentTime().toMilliseconds()) +
                                 "_" + juce::String(juce::Random::getSystemRandom().nextInt()))
                   .getChildFile(name))
    {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(root.createDirectory()) << root.getFullPathName();
    }
    // Deletes the uniquely named parent, not just root, so no empty folder stays behind in the
    // temporary directory.
    ~Pages() { root.getParentDirectory().deleteRecursively(); }
    // With "file", "1.0.0", true and "8.0.5" this writes 8.0.5/unibrowser/file/index.html under
    // the root, and beside it an info.json holding {"version": "1.0.0"}. An empty last argument
    // puts the unibrowser folder directly in the root.
    void pane(const char *folder, const char *version, bool index = true, const char *under = "")
    {
        juce::File dir = (*under ? root.getChildFile(under) : root).getChildFile("unibrowser").getChildFile(folder);
        ASSERT_TRUE(dir.createDirectory());
        if (index) {
            ASSERT_TRUE(dir.getChildFile("index.html").replaceWithText("<html></html>"));
        }
        if (*version) {
            ASSERT_TRUE(dir.getChildFile("info.json").replaceWithText(juce::String("{\"version\": \"") + version + "\"}"));
        }
    }
    std::string url(const char *folder, const char *under = "") const
    {
        const juce::File dir = (*under ? root.getChildFile(under) : root).getChildFile("unibrowser").getChildFile(folder);
        return ("file://" + dir.getChildFile("index.html").getFullPathName()).toStdString();
    }
};

// Copies the text into a string of its own, so a value taken earlier stays the same when the base
// paths are looked up again.
std::string base(const char *pane)
{
    return unibrowser_baseurl(gensym(pane));
}

class Unibrowser : public ::testing::Test {
protected:
    void SetUp() override { unibrowser_initclass(); }
    // The base paths are shared state that would otherwise still name a temporary folder which the
    // test has already deleted.
    void TearDown() override { unibrowser_getbasepaths(); }
};

TEST_F(Unibrowser, EachPaneFindsItsOwnIndexPageInTheSupportPages)
{
    Pages pages("docs");
    pages.pane("docs", "1.2.0");
    pages.pane("file", "2.0.0");
    pages.pane("package", "");  // no "info.json": counted as older, so not used
    // Null for the second folder means there is no updates folder to look at.
    unibrowser_getbasepaths_from(pages.root.getFullPathName().toRawUTF8(), nullptr);
    EXPECT_EQ(base("docs"), pages.url("docs"));
    EXPECT_EQ(base("file"), pages.url("file"));
    // The pane is called "pman" but its folder is "package", so this is the pane written above
    // without a version.
    EXPECT_EQ(base("pman"), "");
    EXPECT_EQ(base("anything else"), pages.url("docs")) << "any other pane is the documentation's";
    EXPECT_STREQ(unibrowser_version(gensym("file")), "2.0.0");
    EXPECT_STREQ(unibrowser_version(gensym("pman")), "");
}

TEST_F(Unibrowser, AVersionFolderIsUsedInsteadOfTheRootAndMissingPiecesLeaveAPaneEmpty)
{
    struct Case {
        const char *what;
        bool index;
        const char *version;
        bool found;
    };
    const Case cases[] = {
        {"an index page and a version", true, "1.0.0", true},
        {"no index page", false, "1.0.0", false},
        {"no version file", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case and deleted at the end of the pass, so files from one case
        // cannot satisfy the next.
        Pages pages("docs");
        pages.pane("file", c.version, c.index, "8.0.5");
        pages.pane("docs", "1.0.0");  // beside the version folder: not looked at
        unibrowser_getbasepaths_from(pages.root.getFullPathName().toRawUTF8(), nullptr);
        EXPECT_EQ(base("file"), c.found ? pages.url("file", "8.0.5") : "");
        // The version folder holds only the "file" pane, so "docs" stays empty in all three cases:
        // there is no falling back to the root pane by pane.
        EXPECT_EQ(base("docs"), "") << "the root's own pages when a version folder is there";
    }
}

TEST_F(Unibrowser, PagesInTheUpdatesFolderAreNeverUsedAndOneLineSaysSo)
{
    Pages pages("docs");
    pages.pane("file", "1.2.0");
    Pages updates("Updates");
    updates.pane("file", "9.9.9");
    updates.pane("docs", "1.0.0");  // a pane the support pages lack: still not taken from the updates
    // Capturing starts before the lookup, as the line is posted while the folders are being read.
    PostCapture cap;
    unibrowser_getbasepaths_from(pages.root.getFullPathName().toRawUTF8(), updates.root.getFullPathName().toRawUTF8());
    EXPECT_EQ(base("file"), pages.url("file"));
    EXPECT_EQ(base("docs"), "");
    const std::string said = cap.text();
    const std::string line = "unibrowser: the pages in " + updates.root.getFullPathName().toStdString() +
                             " are ignored: pages load only from the application's own folder\n";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    // The second search starts one character after the first match, so it finds only a repeat of
    // the line.
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << "said more than once: " << said;
    // A folder without pages is not mentioned.
    Pages empty("Updates");
    // A second capture, so that the line posted by the first lookup is not mistaken for one from
    // this lookup.
    PostCapture quiet;
    unibrowser_getbasepaths_from(pages.root.getFullPathName().toRawUTF8(), empty.root.getFullPathName().toRawUTF8());
    EXPECT_EQ(quiet.text().find("unibrowser:"), std::string::npos) << quiet.text();
}

TEST_F(Unibrowser, ThePagesNameIsPercentEncodedInItsURL)
{
    Pages pages("docs with space");
    pages.pane("file", "1.2.0");
    unibrowser_getbasepaths_from(pages.root.getFullPathName().toRawUTF8(), nullptr);
    const std::string url = base("file");
    EXPECT_EQ(url.find(' '), std::string::npos) << url;
    // Only the tail is compared, because the front of the path is the machine's temporary folder
    // and differs from run to run.
    EXPECT_NE(url.find("docs%20with%20space/unibrowser/file/index.html"), std::string::npos) << url;
}

// Needs no fixture: the routing works on the strings it is given and leaves the base paths alone.
TEST(UnibrowserRoute, AnAddressIsJoinedToTheBaseOrKeptWhenItIsWithinIt)
{
    struct Case {
        const char *base, *current, *address, *full, *relative;
        // The expected return value: 1 when the current page is already the base page, so that
        // only the part after "#" changes, and 0 when another page, or none, is showing.
        long inpage;
    };
    const std::string b = "file:///pages/file/index.html";
    const std::string within = b + "#browse/drums";
    // The table holds pointers into b and within, so both strings must outlive it unchanged. In
    // the fourth row a full address inside the base is kept as it is and its relative part is what
    // follows the base, "#browse/drums". In the last row there is no base, so both results are the
    // address itself.
    const Case cases[] = {
        {b.c_str(), b.c_str(), "#browse/drums", within.c_str(), "#browse/drums", 1},
        {b.c_str(), "file:///other/index.html", "#browse/drums", within.c_str(), "#browse/drums", 0},
        {b.c_str(), "", "", b.c_str(), "", 0},
        {b.c_str(), within.c_str(), within.c_str(), within.c_str(), "#browse/drums", 1},
        {"", "", "http://example.org/", "http://example.org/", "http://example.org/", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.address);
        // Both buffers must have room for UNIBROWSER_URLMAX characters, as the function is not
        // told their size.
        char full[UNIBROWSER_URLMAX], relative[UNIBROWSER_URLMAX];
        EXPECT_EQ(unibrowser_route(c.base, c.current, c.address, full, relative), c.inpage);
        EXPECT_STREQ(full, c.full);
        EXPECT_STREQ(relative, c.relative);
    }
    // An address too long for a URL is cut, never written past the buffer.
    const std::string longaddress(3 * UNIBROWSER_URLMAX, 'a');
    char full[UNIBROWSER_URLMAX], relative[UNIBROWSER_URLMAX];
    unibrowser_route(b.c_str(), "", longaddress.c_str(), full, relative);
    // The longest text is one less than the buffer, since the last place holds the terminating
    // null.
    EXPECT_EQ(std::strlen(full), (size_t)UNIBROWSER_URLMAX - 1);
    EXPECT_EQ(std::strlen(relative), (size_t)UNIBROWSER_URLMAX - 1);
}

TEST_F(Unibrowser, TheRectanglePreferencesReadTheDefaultUntilSetAndTheOpenStateReadsZero)
{
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr) << "no application object";
    double r[4];
    unibrowser_getrect(gensym("pman"), r);
    // These numbers are the default, so the check holds only while nothing has saved another
    // rectangle for this pane.
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{100, 100, 800, 600}));
    atom set[4];
    // Stores 10, 20, 30 and 40, four different values, so that a swapped or repeated element would
    // show up.
    for (int k = 0; k < 4; k++)
        atom_setfloat(set + k, 10.0 * (k + 1));
    ASSERT_EQ(object_attr_setvalueof(app, gensym("unibrowser_pmanrect"), 4, set), PLIX_ERR_NONE);
    // A zero count and a null pointer ask the getter to allocate the array itself, which is why it
    // is freed with sysmem_freeptr below.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(app, gensym("unibrowser_pmanrect"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    for (int k = 0; k < 4; k++)
        EXPECT_DOUBLE_EQ(atom_getfloat(av + k), 10.0 * (k + 1));
    sysmem_freeptr(av);
    unibrowser_getrect(gensym("docs"), r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{100, 100, 800, 600})) << "another pane moved";
    // The preferences belong to the application object, which outlives this test, so the default
    // is put back by hand. Without it, 10, 20, 30, 40 would remain for whatever reads the pane's
    // rectangle next.
    const double back[4] = {100, 100, 800, 600};
    unibrowser_setrect(gensym("pman"), back);
    for (const char *pref : {"unibrowser_docsopen", "unibrowser_fileopen", "unibrowser_pmanopen"}) {
        SCOPED_TRACE(pref);
        EXPECT_EQ(object_attr_getlong(app, gensym(pref)), 0);
    }
}

} // namespace
} // namespace unibrowser_tests
