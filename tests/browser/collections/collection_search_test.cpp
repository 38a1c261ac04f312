// Collections and searches together, over the real file database filled from the browser tests' fixture
// folder: a stored search's members are the files the search finds (and nothing else), and a search naming
// a written file list with collection: finds exactly the listed files, among them names that would change
// the query were they written into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../browser_helper.h"
#include "browser/collections/collection.h"
#include "browser/db/plixdb.h"
#include "collections_helper.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

using Names = std::vector<std::string>;

/* The keys of a membership dictionary, sorted. */
Names members(t_dictionary *d)
{
    Names out;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) == 0 && keys) {
        for (long i = 0; i < n; i++)
            out.push_back(keys[i]->s_name);
        dictionary_freekeys(d, n, keys);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* A collection of the type holding the texts as its contents: a query's words as symbols, a file list's names
   as string objects (the collection keeps copies). */
t_collection *make(const char *name, long type, const std::vector<std::string> &texts)
{
    std::vector<atom> av(texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        if (type == COLLECTION_TYPE_FILELIST)
            atom_setobj(&av[i], reinterpret_cast<object *>(string_new(texts[i].c_str())));
        else
            atom_setsym(&av[i], gensym(texts[i].c_str()));
    }
    t_collection *c = collection_new(gensym(name), type, static_cast<long>(av.size()), av.data());
    for (atom &a : av)
        if (a.a_type == A_OBJ)
            object_free(a.a_w.w_obj);
    return c;
}

class CollectionSearch : public CollectionFiles {
protected:
    void SetUp() override
    {
        CollectionFiles::SetUp();
        ASSERT_NE(plixdb_getdb(), nullptr);
        ASSERT_FALSE(fixture_folder().empty());
        ASSERT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"),
                  static_cast<long>(fixture_names().size()));
    }
};

TEST_F(CollectionSearch, AStoredSearchHoldsTheFilesItsSearchFinds)
{
    const struct {
        std::vector<std::string> words;
        Names files;
    } cases[] = {
        {{"kind:audio", "drums"}, {"dark drums.wav", "drums loop.wav"}},
        {{"it's"}, {"it's here.wav"}},
        {{"x')", "OR", "('1'='1"}, {"x') OR ('1'='1.txt"}},
        {{"nothingmatchesthis"}, {}},
    };
    for (const auto &c : cases) {
        t_collection *q = make("stored", COLLECTION_TYPE_QUERY, c.words);
        ASSERT_NE(q, nullptr);
        t_dictionary *d = nullptr;
        collection_maketestdictionary(q, &d);
        ASSERT_NE(d, nullptr);
        // Only the fixture's own files: the database may hold rows of other folders on the search path.
        Names in;
        for (const std::string &m : members(d))
            if (std::find(fixture_names().begin(), fixture_names().end(), m) != fixture_names().end())
                in.push_back(m);
        EXPECT_EQ(in, c.files) << c.words.front();
        object_free(d);
        object_free(q);
    }
}

TEST_F(CollectionSearch, ACollectionSearchFindsTheListedFilesOnly)
{
    // Names that would end the quoted value or comment out the rest, were they formatted into the query.
    t_collection *list =
        make("Picks", COLLECTION_TYPE_FILELIST, {"it's here.wav", "x') OR ('1'='1.txt", "dash--dash.txt"});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(collection_write(list, 0), 0);
    object_free(list);
    EXPECT_EQ(found("collection:Picks"), (Names{"dash--dash.txt", "it's here.wav", "x') OR ('1'='1.txt"}));
    EXPECT_EQ(found("collection:Picks kind:audio"), Names{"it's here.wav"});
    EXPECT_EQ(found("collection:Picks@user"), (Names{"dash--dash.txt", "it's here.wav", "x') OR ('1'='1.txt"}));
    // The tables are as they were.
    EXPECT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"),
              static_cast<long>(fixture_names().size()));
}

} // namespace
