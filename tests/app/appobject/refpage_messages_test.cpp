// The application object's reference-page messages: the cache is emptied on "invalidaterefcache", and the
// reference-generation folders are stored from a folder name, cleared with none, and kept when the name
// is no folder.
#include <gtest/gtest.h>

#include "appmsg_helper.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Sends one symbol argument and returns what was posted while the capture was alive. An empty
// folder still travels as one argument, the empty symbol, which is how the test below clears a
// setting.
std::string send_folder(const char *selector, const std::string &folder)
{
    atom a;
    atom_setsym(&a, gensym(folder.c_str()));
    PostCapture posts;
    object_method_typed(appobject(), gensym(selector), 1, &a, nullptr);
    return posts.text();
}

TEST(AppRefpageMessages, InvalidaterefcacheEmptiesTheClassInformationCache)
{
    // The lookup fills the cache first, so the 0 at the end comes from the message and not from a
    // cache that was empty all along.
    refpage_classinfo_get(gensym("box"), gensym("apprefnopage"));
    ASSERT_GE(refpage_classinfo_cached(), 1);
    object_method_typed(appobject(), gensym("invalidaterefcache"), 0, nullptr, nullptr);
    EXPECT_EQ(refpage_classinfo_cached(), 0);
}

TEST(AppRefpageMessages, SetrefgenFoldersAreStoredClearedAndKeptWhenNotFound)
{
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char templ[] = "/tmp/plixrefgenXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    short id = 0;
    char file[MAX_PATH_CHARS] = {0};
    ASSERT_EQ(path_frompathname(dir.c_str(), &id, file), 0);
    // A cleared setting reads 0, so a folder id of 0 could not be told from it.
    ASSERT_NE(id, 0);
    struct Case {
        const char *selector;
        short (*read)(void);
    };
    const Case cases[] = {{"setrefgensourcepath", refpage_sourcepath},
                          {"setrefgendestinationpath", refpage_destinationpath},
                          {"setrefgentestpath", refpage_testpath}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        EXPECT_EQ(send_folder(c.selector, dir), "");
        EXPECT_EQ(c.read(), id);
        // Sent after a good folder and before the clearing, so the id read next can only be the
        // one stored earlier.
        EXPECT_EQ(send_folder(c.selector, dir + "/missing"),
                  std::string("error: ") + c.selector + ": no folder " + dir + "/missing\n");
        EXPECT_EQ(c.read(), id);
        EXPECT_EQ(send_folder(c.selector, ""), "");
        EXPECT_EQ(c.read(), 0);
    }
    rmdir(dir.c_str());
}

} // namespace
