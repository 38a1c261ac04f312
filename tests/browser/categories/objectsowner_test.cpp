// The objects owner on rows of the real file database: packages and their tags read by the base phase into
// tabs and sorted subcategories (tags of other packages' marks skipped, the package's name cut from the
// front, the first letter raised, the first tag of a subcategory kept), the query by package, subcategory,
// name and the math operators' option, values with quotes staying values; details.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/categories/browsermodel.h"
#include "browser/categories/categories_helper.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

std::vector<std::string> mine_objects(const std::vector<std::string> &rows)
{
    std::vector<std::string> out;
    for (const std::string &r : rows)
        if (r.compare(0, 2, "zq") == 0)
            out.push_back(r.substr(0, r.find('|')));
    return out;
}

ThingRow object_row(const char *name, const char *package, const char *tags, const char *type = "")
{
    ThingRow r = thing(name, "object", name);
    r.package = package;
    r.text = "";
    r.type = type;
    r.typedesc = "";
    r.meta = "";
    r.status = "";
    r.path = "/objects-test";
    r.filename = name;
    // The tags go in _tags, which the helper does not write: kept in typedesc's place below.
    r.typedesc = tags;
    return r;
}

std::vector<std::string> subcategories(t_dictionary *tabs, long tab)
{
    object *arr = nullptr;
    std::vector<std::string> out;
    if (!tabs || dictionary_getatomarray(tabs, gensym("tabs"), &arr) != 0)
        return {"(none)"};
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    if (tab >= ac)
        return {"(none)"};
    long n = 0;
    atom *subs = nullptr;
    if (dictionary_getatoms((t_dictionary *)atom_getobj(av + tab), gensym("subcategories"), &n, &subs) != 0)
        return {};
    for (long i = 0; i < n; i++)
        out.push_back(atom_getsym(subs + i)->s_name);
    return out;
}

} // namespace

TEST(ObjectsOwner, PackagesTagsAndQueries)
{
    browsercategories_initclass();
    std::vector<ThingRow> rows = {
        object_row("zqclock", "Plix", "Plix Timing,math"),
        object_row("zqtimer", "Plix", "Plix Timing,Plix Control"),
        object_row("zqadd", "Plix", "Math,Operators"),
        object_row("zqfilter", "Audio Tools", "Plix Timing,math,,Audio Tools,filters"),
        object_row("zqgain", "Audio Tools", "filters, gain"),
        object_row("zqtarvix", "Plix for Tarvix", "Anything"),
        object_row("zqtest", "testpackage", "x"),
        object_row("zqtyped", "Plix", "Plix Other", "JSON"),
    };
    ASSERT_TRUE(things_put("/objects-test", rows));
    // The tags column, written bound.
    for (const ThingRow &r : rows)
        ASSERT_TRUE(things_settags("/objects-test", r.filename, r.typedesc));
    QuietModel qm;
    browsermodel_basequery(qm.model, gensym("browser_objects"), gensym("box"));
    object *owner = categoryowner_lookup(gensym("browser_objects"), gensym("box"), nullptr);
    ASSERT_NE(owner, nullptr);
    t_dictionary *tabs = categoryowner_filtertab(owner);
    EXPECT_EQ(tab_labels(tabs), (std::vector<std::string>{"All", "Audio Tools", "Plix", "Plix for Tarvix"}));
    EXPECT_EQ(subcategories(tabs, 1), (std::vector<std::string>{"All", "", " gain", "Filters", "Math"}));
    EXPECT_EQ(subcategories(tabs, 2), (std::vector<std::string>{"All", "Control", "Math", "Operators", "Timing"}));
    EXPECT_EQ(subcategories(tabs, 3), (std::vector<std::string>{"All"}));
    EXPECT_EQ(categoryowner_submenucount(owner, 2), 4);
    EXPECT_EQ(categoryowner_submenucount(owner, 0), 0);
    EXPECT_EQ(categoryowner_submenucount(owner, 9), 0);

    const struct {
        long operators, tab, sub;
        const char *text;
        std::vector<std::string> names;
    } cases[] = {
        {0, 0, 0, "", {"zqgain", "zqtarvix", "zqtest", "zqtimer"}},
        {1, 0, 0, "", {"zqadd", "zqclock", "zqfilter", "zqgain", "zqtarvix", "zqtest", "zqtimer"}},
        {1, 2, 0, "", {"zqadd", "zqclock", "zqtimer"}},
        {1, 2, 4, "", {"zqclock", "zqtimer"}},
        {1, 1, 3, "", {"zqfilter", "zqgain"}},
        {1, 0, 0, "zqt", {"zqtarvix", "zqtest", "zqtimer"}},
        {0, 2, 4, "", {"zqtimer"}},
    };
    for (const auto &c : cases) {
        object_attr_setlong(owner, gensym("operators"), c.operators);
        t_dictionary *extra = categoryowner_ouc_dictionary(owner, c.tab, c.sub);
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(mine_objects(qm.run("browser_objects", c.text, extra)), c.names)
            << "operators " << c.operators << " tab " << c.tab << " sub " << c.sub << " text " << c.text;
    }
    // A package name holding quotes is a value: it finds nothing, and the rows are all still there.
    object_attr_setlong(owner, gensym("operators"), 1);
    t_dictionary *evil = dictionary_new();
    dictionary_appendsym(evil, gensym("category"), gensym("Plix' OR '1'='1"));
    dictionary_appendsym(evil, gensym("subcategory"), gensym("All"));
    EXPECT_EQ(mine_objects(qm.run("browser_objects", "", evil)), std::vector<std::string>{});
    EXPECT_EQ(mine_objects(qm.run("browser_objects", "", nullptr)).size(), 7u);
    object_attr_setlong(owner, gensym("operators"), 0);
    // Tab dictionaries: "All" alone, a package with "All", a package with a subcategory.
    t_dictionary *d = categoryowner_ouc_dictionary(owner, 1, 0);
    symbol *cat = nullptr, *sub = nullptr;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(dictionary_getsym(d, gensym("category"), &cat), 0);
    EXPECT_EQ(dictionary_getsym(d, gensym("subcategory"), &sub), 0);
    EXPECT_EQ(cat, gensym("Audio Tools"));
    EXPECT_EQ(sub, gensym("All"));
    object_free(d);
    // Details: the name escaped for markup.
    t_dictionary *r = browsermodel_makerow("a<b", gensym("object"), "a<b", nullptr);
    char mustfree = 1;
    EXPECT_STREQ(categoryowner_makedetails(owner, r, &mustfree), "<b>a&lt;b</b> - ");
    object_free(r);
    things_clear("/objects-test");
}

namespace {

// A folder of reference pages on the search path for one test, taken off it again at the end.
class ObjectsOwnerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        std::filesystem::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/objpages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::ofstream(root + "/zqdigested.plixref.xml")
            << "<?xml version=\"1.0\"?><refpage><digest>Counts &amp; holds</digest></refpage>";
        char file[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((root + "/zqdigested.plixref.xml").c_str(), &folder, file), 0);
        path_build(path_searchlist(), folder, 0);
        search_cache_free();
        path_buildcache();
        refpage_classinfo_invalidate();
    }
    void TearDown() override
    {
        if (folder) {
            path_removefromlist(path_searchlist(), folder);
            search_cache_free();
            path_buildcache();
        }
        refpage_classinfo_invalidate();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string root;
    short folder = 0;
};

TEST_F(ObjectsOwnerPages, DetailsCarryTheClassDigestAndHelpAsksForTheCurrentObject)
{
    object *owner = categoryowner_lookup(gensym("browser_objects"), gensym("box"), nullptr);
    ASSERT_NE(owner, nullptr);
    const struct {
        const char *name, *details;
    } cases[] = {
        {"zqdigested", "<b>zqdigested</b> - Counts &amp; holds"},
        {"zqundocumented", "<b>zqundocumented</b> - "},
    };
    for (const auto &c : cases) {
        t_dictionary *r = browsermodel_makerow(c.name, gensym("object"), c.name, nullptr);
        char mustfree = 1;
        EXPECT_STREQ(categoryowner_makedetails(owner, r, &mustfree), c.details);
        EXPECT_EQ(mustfree, 0);
        object_free(r);
    }
    // "help" looks for the help patcher of the object the details showed last.
    PostCapture posts;
    object_method(owner, gensym("help"));
    EXPECT_NE(posts.text().find("no help file found for zqundocumented"), std::string::npos) << posts.text();
}

} // namespace
