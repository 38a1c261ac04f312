// Type lists: the groups of each flag in their fixed order whatever the flags, the combinations the system
// uses, and membership counted over the first entries only.
#include <gtest/gtest.h>

#include "files/dialogs/typelist.h"
#include "files/files_helper.h"

#include <string>

namespace {

std::string typelist_text(long flags)
{
    t_fourcc types[TYPELIST_MAX + 1] = {0};
    short n = -1;
    typelist_make(types, flags, &n);
    std::string out;
    for (short i = 0; i < n; i++) {
        if (i)
            out += ",";
        for (int s = 24; s >= 0; s -= 8)
            out += static_cast<char>((types[i] >> s) & 0xff);
    }
    return out;
}

TEST(Typelist, GroupsComeInTheirOwnOrder)
{
    struct Case {
        long flags;
        const char *want;
    } cases[] = {
        {0, ""},
        {1, "JSON,plxb,TEXT,KvoX,mPrj,mZip,mLsn,mPak"},
        {2, "iLaX"},
        {3, "iLaX,JSON,plxb,TEXT,KvoX,mPrj,mZip,mLsn,mPak"},
        {0x4d, "JSON,plxb,TEXT,KvoX,mPrj,mZip,mLsn,mPak,qx@c,tqxd,mSnp"},
        {0x30, "qx@s,gDSP,gGMR"},
        {0x7f, "iLaX,JSON,plxb,TEXT,KvoX,mPrj,mZip,mLsn,mPak,qx@c,tqxd,qx@s,gDSP,gGMR,mSnp"},
        {0x80, ""},   // an unknown bit adds nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(typelist_text(c.flags), c.want) << "flags " << c.flags;
    short n = 0;
    typelist_make(nullptr, 0x7f, &n);
    EXPECT_EQ(n, TYPELIST_MAX);
}

TEST(Typelist, IncludedLooksAtTheFirstCountEntriesOnly)
{
    t_fourcc types[TYPELIST_MAX];
    short n = 0;
    typelist_make(types, 3, &n);
    EXPECT_EQ(typelist_included(PLIX_FOURCC('J', 'S', 'O', 'N'), types, n), 1);
    EXPECT_EQ(typelist_included(PLIX_FOURCC('J', 'S', 'O', 'N'), types, 1), 0);
    EXPECT_EQ(typelist_included(PLIX_FOURCC('m', 'S', 'n', 'p'), types, n), 0);
    EXPECT_EQ(typelist_included(PLIX_FOURCC('J', 'S', 'O', 'N'), nullptr, 5), 0);
}

} // namespace

namespace typelist_filetype_tests {

// The type of a file a dialog chose comes from its name alone, never from reading it: a patcher's suffix gives
// the patcher type even over text that is no patcher, and a name of no known kind gives none.
TEST(Getfiletype, TheNameSaysTheTypeWithoutReadingTheFile)
{
    TempFolder t;
    t.write("a.plixpat", "not json at all");
    t.write("notes.txt", "{\"patcher\":{}}");
    t.write("plain", "{\"patcher\":{}}");
    struct Case {
        const char *name;
        short want;
        t_fourcc type;
    } cases[] = {
        {"a.plixpat", 0, PLIX_FOURCC('J', 'S', 'O', 'N')},
        {"notes.txt", 0, PLIX_FOURCC('T', 'E', 'X', 'T')},
        {"plain", 1, 0},
        {"", 1, 0},
    };
    for (const Case &c : cases) {
        t_fourcc type = 99;
        EXPECT_EQ(getfiletype(c.name, t.path(), &type), c.want) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    EXPECT_NE(getfiletype("a.plixpat", t.path(), nullptr), 0);
}

} // namespace typelist_filetype_tests
