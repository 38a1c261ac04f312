// The application's font messages, as preference and start-up files send them, reach the drawing layer's
// font-number table and font-name map: later words replace earlier ones for the same name, the save forms only
// append to the save list, and the retired table writers are understood and post nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/appobject/appmsg_helper.h"
#include "graphics/fonts/fontinfo.h"
#include "kernel/atoms_helper.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// The save list's record of name, -1 when it has none; its mapped name and generic mark through the pointers.
long save_entry(const char *name, symbol **mapped, long *generic)
{
    symbol *n = nullptr;
    for (long i = 0; fontmap_getentry(1, i, &n, mapped, generic); i++)
        if (n == gensym(name))
            return i;
    return -1;
}

TEST(AppFontMessages, FontinfoNumbersAFontBothWays)
{
    PostCapture cap;
    appsend("fontinfo", {L(4711), S("Appfont Test Sans")});
    EXPECT_EQ(fontinfo_getname(4711), gensym("Appfont Test Sans"));
    EXPECT_EQ(fontinfo_getnumber(gensym("appfont test sans")), 4711);
    appsend("fontinfo", {L(4711), S("Appfont Other")});
    EXPECT_EQ(fontinfo_getname(4711), gensym("Appfont Other"));
    EXPECT_EQ(cap.text(), "");
}

TEST(AppFontMessages, FontmapReplacesAndGenericMarksOnlyNewRecords)
{
    struct Case {
        const char *selector, *name, *mapped;
        const char *want;   // the active map's answer for name after the message
    } const cases[] = {
        {"fontmap", "Appfont Map A", "Appfont First", "Appfont First"},
        {"fontmap", "Appfont Map A", "Appfont Second", "Appfont Second"},
        {"genericfontmap", "Appfont Map B", "Appfont Generic", "Appfont Generic"},
        {"genericfontmap", "Appfont Map A", "Appfont Third", "Appfont Third"},
    };
    PostCapture cap;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " " + c.name + " " + c.mapped);
        appsend(c.selector, {S(c.name), S(c.mapped)});
        long found = 0;
        EXPECT_EQ(fontmap_getmapping(gensym(c.name), &found), gensym(c.want));
        EXPECT_EQ(found, 1);
    }
    EXPECT_EQ(cap.text(), "");
}

TEST(AppFontMessages, SaveFormsAppendToTheSaveListOnly)
{
    appsend("savefontmap", {S("Appfont Saved"), S("Appfont Saved To")});
    appsend("genericsavefontmap", {S("Appfont Saved Generic"), S("Appfont Saved Generic To")});
    symbol *mapped = nullptr;
    long generic = -1;
    ASSERT_GE(save_entry("Appfont Saved", &mapped, &generic), 0);
    EXPECT_EQ(mapped, gensym("Appfont Saved To"));
    EXPECT_EQ(generic, 0);
    ASSERT_GE(save_entry("Appfont Saved Generic", &mapped, &generic), 0);
    EXPECT_EQ(generic, 1);
    long found = -1;
    fontmap_getmapping(gensym("Appfont Saved"), &found);
    EXPECT_EQ(found, 0) << "the save list does not change the active map";
}

TEST(AppFontMessages, RetiredTableWritersPostNothing)
{
    PostCapture cap;
    appsend("fontinfomake", {S("somefile")});
    appsend("fontinfomakecode", {S("somefile")});
    EXPECT_EQ(cap.text(), "");
}

} // namespace
