// The owners that serve their own rows: the operator owners over a namespace's classes and the operator
// dictionary bound to its symbol (tabs in the dictionary's order, a category's names in order, every class
// but "newobj" for "All", search texts that begin or, past two characters, are contained, the error without
// a dictionary); the collection owner over real collection files (one tab per collection, no "All", the
// chosen collection's files, kinds from the database, the search text, rebuilding after a change).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/categories/browsermodel.h"
#include "browser/categories/categories_helper.h"
#include "browser/collections/collection.h"
#include "browser/collections/collections_helper.h"
#include "browser/registry/categoryowner.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

void register_in(const char *ns, const char *name)
{
    plixclass *c = class_new(name, nullptr, nullptr, sizeof(object), nullptr, 0);
    class_register(gensym(ns), c);
}

t_dictionary *names_dict(const std::vector<const char *> &names)
{
    t_dictionary *d = dictionary_new();
    for (const char *n : names)
        dictionary_appendlong(d, gensym(n), 1);
    return d;
}

} // namespace

TEST(OperatorOwners, CategoriesNamesAndSearchTexts)
{
    browsercategories_initclass();
    for (const char *n : {"gmr.b", "newobj", "gmr.a", "gmr.abs.x", "gmr.cab"})
        register_in("gmr.kolvo", n);
    t_dictionary *ops = dictionary_new();
    dictionary_appenddictionary(ops, gensym("Math"), (object *)names_dict({"zeta", "abs", "+", "abs.sq"}));
    dictionary_appenddictionary(ops, gensym("Shape Ops"), (object *)names_dict({"circle"}));
    object *saved = gensym("gmr.kolvo")->s_thing;
    gensym("gmr.kolvo")->s_thing = (object *)ops;
    QuietModel qm;
    browsermodel_basequery(qm.model, gensym("browsekolvoop_gmr"), gensym("box"));
    object *owner = categoryowner_lookup(gensym("browsekolvoop_gmr"), gensym("box"), nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), (std::vector<std::string>{"All", "Math", "Shape Ops"}));
    const struct {
        long tab;
        const char *text;
        std::vector<std::string> rows;
    } cases[] = {
        {0, "", {"gmr|gmr.a|object", "gmr.abs|gmr.abs.x|object", "gmr|gmr.b|object", "gmr|gmr.cab|object"}},
        {1, "", {"zeta|zeta|object", "abs|abs|object", "+|+|object", "abs|abs.sq|object"}},
        {1, "ab", {"abs|abs|object", "abs|abs.sq|object"}},
        {1, "Abs", {}},
        {1, "bs.", {"abs|abs.sq|object"}},
        {1, "et", {}},
        {0, "gmr.ab", {"gmr.abs|gmr.abs.x|object"}},
        {0, "cab", {"gmr|gmr.cab|object"}},
        {2, "", {"circle|circle|object"}},
    };
    for (const auto &c : cases) {
        t_dictionary *extra = categoryowner_ouc_dictionary(owner, c.tab, 0);
        ASSERT_NE(extra, nullptr);
        EXPECT_EQ(qm.run("browsekolvoop_gmr", c.text, extra), c.rows) << "tab " << c.tab << " text " << c.text;
    }
    gensym("gmr.kolvo")->s_thing = saved;
    object_free(ops);
    // Without an operator dictionary: the error, only "All", and no rows.
    object *dsp = categoryowner_lookup(gensym("browsekolvoop_dsp"), gensym("box"), nullptr);
    ASSERT_NE(dsp, nullptr);
    gensym("dsp.kolvo")->s_thing = nullptr;
    PostCapture posts;
    EXPECT_EQ(tab_labels(categoryowner_filtertab(dsp)), std::vector<std::string>{"All"});
    EXPECT_EQ(qm.run("browsekolvoop_dsp", "", nullptr), std::vector<std::string>{});
    const std::string said = posts.text();
    EXPECT_NE(said.find("error: kolvoop_dsp can't get operator dictionary"), std::string::npos) << said;
}

class CollectionOwner : public CollectionFiles {};

TEST_F(CollectionOwner, OneTabPerCollectionListingItsFiles)
{
    browsercategories_initclass();
    CollectionsWorld::put(world->at("Collections/Drums.plixcoll"),
                          "{\"name\":\"Drums\",\"type\":\"filelist\",\"contents\":[\"abc.plixpat\",\"xabc.plixpat\","
                          "\"Kick 'hard'.wav\"]}");
    CollectionsWorld::put(world->at("Collections/Empty.plixcoll"),
                          "{\"name\":\"Empty\",\"type\":\"filelist\",\"contents\":[]}");
    ASSERT_TRUE(things_put("/collections-test", {thing("Kick 'hard'.wav", "audiofile", "Kick 'hard'")}));
    object *owner = categoryowner_lookup(gensym("browsecollections"), gensym("box"), nullptr);
    ASSERT_NE(owner, nullptr);
    // Whatever an earlier test left: closed, then told of a change, the owner gathers its collections anew.
    object_method(owner, gensym("close"));
    object_notify(collection_manager(), csym_modified, gensym("Drums"));
    QuietModel qm;
    browsermodel_basequery(qm.model, gensym("browsecollections"), gensym("box"));
    const std::vector<std::string> labels = tab_labels(categoryowner_filtertab(owner));
    ASSERT_EQ(labels, (std::vector<std::string>{"Drums", "Empty"}));
    t_dictionary *first = categoryowner_ouc_dictionary(owner, 0, 0);
    ASSERT_NE(first, nullptr);
    symbol *cat = nullptr;
    EXPECT_EQ(dictionary_getsym(first, gensym("category"), &cat), 0);
    EXPECT_EQ(cat, gensym("Drums")) << "tab 0 is the first collection: there is no All tab";
    object_free(first);
    const struct {
        const char *category, *text;
        std::vector<std::string> rows;
    } cases[] = {
        {"Drums", "",
         {"abc.plixpat|abc.plixpat|", "xabc.plixpat|xabc.plixpat|", "Kick 'hard'.wav|Kick 'hard'.wav|audiofile"}},
        {"Drums", "ab", {"abc.plixpat|abc.plixpat|"}},
        {"Drums", "ABC", {"abc.plixpat|abc.plixpat|", "xabc.plixpat|xabc.plixpat|"}},
        {"Drums", "kick '", {"Kick 'hard'.wav|Kick 'hard'.wav|audiofile"}},
        {"Empty", "", {}},
        {"Gone", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qm.run("browsecollections", c.text, dict_sym("category", c.category)), c.rows)
            << c.category << " [" << c.text << "]";
    // A new collection, told while the owner is closed, is a tab at the next base phase.
    CollectionsWorld::put(world->at("Collections/Bass.plixcoll"),
                          "{\"name\":\"Bass\",\"type\":\"filelist\",\"contents\":[\"sub.wav\"]}");
    object_notify(collection_manager(), csym_modified, gensym("Bass"));
    browsermodel_basequery(qm.model, gensym("browsecollections"), gensym("box"));
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), (std::vector<std::string>{"Bass", "Drums", "Empty"}));
    things_clear("/collections-test");
}
