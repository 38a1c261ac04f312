// The category registry: owners made once per key and class namespace; the collection testers built from
// real collection files and rebuilt on the manager's notifications; the description, the search and
// factory-content conditions (their text and bound values, and what they select on a real database); and
// the owner protocol's senders.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/collections/collection.h"
#include "browser/collections/collections_helper.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "files/packages/packages_private.h"
#include "kernel/containers/stringobj.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// A test owner: counts how often it was made, answers "query" with its statement and "filter" by setting
// only the skip flag for odd rows and the display text and kind for even ones; "notify" forwards the
// collection manager's notifications as owners do.
struct TestOwner {
    // The header stays the first member: make_owner hands out &x->ob as the owner, and the tests
    // cast that object pointer back to TestOwner.
    object ob;
    void *obex;
    // The pair the constructor was called with, kept so that a test can see which key and
    // namespace reached it.
    symbol *key, *ns;
    // owner_query gives out the address of this record rather than a copy, so a statement it
    // answered is valid only while the owner lives.
    t_categoryowner_sql sql;
    // Backs the attributes that categoryowner_addcommonattrs declares at this member's offset;
    // make_owner has to fill it before they are read.
    t_categoryowner_common common;
};

// Counts the owners made in the whole process, those of other tests included, so a test compares
// two readings and not the value itself.
long s_made = 0;

// Writes the out pointer for "mine" alone. For another text it leaves it as it was, so the null
// that categoryowner_query then returns has to come from the sender. Symbols of one text are one
// pointer, which is why == is enough.
void *owner_query(TestOwner *x, symbol *text, t_dictionary *, const t_categoryowner_sql **out)
{
    if (text == gensym("mine"))
        *out = &x->sql;
    return nullptr;
}

// Neither branch writes the metadata, and each leaves some other outputs alone: row 1 sets just
// the skip flag, row 2 just the display text and the kind. The protocol test relies on these gaps
// to see that the sender clears the outputs beforehand.
void *owner_filter(TestOwner *, long row, long, char **, t_dictionary *, const char **display, char *skip,
                   t_dictionary **, symbol **kind)
{
    if (row % 2) {
        *skip = 1;
        return nullptr;
    }
    *display = "shown";
    *kind = gensym("audiofile");
    return nullptr;
}

// Reached when the manager this owner is attached to notifies it. The sender goes along unchanged,
// because the handler decides by it whether the testers are rebuilt.
void *owner_notify(TestOwner *x, symbol *, symbol *msg, void *sender, void *data)
{
    categoryowner_handlecollectionnotify(&x->ob, (object *)sender, msg, data);
    return nullptr;
}

// The static initialiser builds the class at the first call and later calls return the same one,
// so its name is registered once. The three methods are A_CANT: the protocol's senders reach them,
// while a typed message is refused.
plixclass *owner_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("categoryowner_test_owner", nullptr, nullptr, sizeof(TestOwner), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(owner_query), "query", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_filter), "filter", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_notify), "notify", A_CANT, 0);
        // Both offsets have to name members of TestOwner as it is laid out, since the class reads
        // and writes the instances through them.
        class_obexoffset_set(k, offsetof(TestOwner, obex));
        categoryowner_addcommonattrs(k, offsetof(TestOwner, common));
        return k;
    }();
    return c;
}

// Serves both as the constructor given to the registry and as a plain function for tests that want
// an owner of their own. An owner made directly belongs to the test, which frees it; one made
// through categoryowner_lookup is kept by the registry. The numbers and names set here are the
// ones the protocol test reads back as attributes.
object *make_owner(symbol *key, symbol *ns)
{
    auto *x = static_cast<TestOwner *>(object_alloc(owner_class()));
    // An owner that could not be allocated is not counted in s_made.
    if (!x)
        return nullptr;
    x->key = key;
    x->ns = ns;
    // The statement has one placeholder, so count is 1 and values[0] is filled below; the three
    // have to change together.
    std::snprintf(x->sql.text, sizeof x->sql.text, "SELECT _name FROM _things WHERE _name = ?");
    x->sql.count = 1;
    x->common.rowheight = 20;
    x->common.detailsheight = 60;
    x->common.label = gensym("Videos");
    x->common.description = gensym("videos");
    x->common.omnistring = gensym("kind:video factory:true");
    x->common.prefix = gensym("");
    x->common.kind = gensym("videofile");
    x->common.multiselect = 1;
    std::snprintf(x->sql.values[0], sizeof x->sql.values[0], "a.wav");
    s_made++;
    return &x->ob;
}

// A constructor that fails every time, for the lookups that must answer null and for showing that
// an existing owner is returned without a constructor being called.
object *make_nothing(symbol *, symbol *)
{
    return nullptr;
}

// Copies the names out in list order, so a test can sort its copy and still look at the order of
// the list itself. The entries must be symbols.
std::vector<std::string> names_in(t_linklist *list)
{
    std::vector<std::string> r;
    for (long i = 0; i < (long)linklist_getsize(list); i++)
        r.push_back(((symbol *)linklist_getindex(list, i))->s_name);
    return r;
}

// An empty list for symbols. The flag marks its entries as plain data, as the symbols do not
// belong to the list and are used again after object_free has removed it.
t_linklist *name_list()
{
    t_linklist *l = linklist_new();
    linklist_flags(l, OBJ_FLAG_DATA);
    return l;
}

// Writes the file straight to the disk, past the collection manager, so nothing is notified and
// the testers stay as they were until they are rebuilt. The files argument is ready JSON, quoted
// names with commas between them; the name goes in unescaped and so must hold no quote or
// backslash.
void put_collection(const CollectionsWorld &w, const std::string &name, const std::string &files)
{
    CollectionsWorld::put(w.at("Collections/" + name + ".plixcoll"),
                          "{\"name\":\"" + name + "\",\"type\":\"filelist\",\"contents\":[" + files + "]}");
}

// A small database of `_things` rows, to run the conditions on.
class Things {
public:
    // Inserts the rows in the given order, which makes the row ids follow it. The first step that
    // fails turns ok_ false, and the && chain then skips all later ones, so a test needs to ask
    // ok() just once.
    explicit Things(const std::vector<std::pair<std::string, std::string>> &rows)
    {
        ok_ =
            sqlite3_open(":memory:", &db_) == SQLITE_OK &&
            sqlite3_exec(db_, "CREATE TABLE _things (_name TEXT, _path TEXT)", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const auto &r : rows) {
            sqlite3_stmt *st = nullptr;
            ok_ = ok_ && sqlite3_prepare_v2(db_, "INSERT INTO _things VALUES (?, ?)", -1, &st, nullptr) == SQLITE_OK;
            ok_ = ok_ && sqlite3_bind_text(st, 1, r.first.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                  sqlite3_bind_text(st, 2, r.second.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                  sqlite3_step(st) == SQLITE_DONE;
            // Runs after a failed step too; for a statement that was never prepared the pointer is
            // null, which SQLite accepts and ignores.
            sqlite3_finalize(st);
        }
    }
    // SQLite refuses to close a connection with open statements, so the constructor and select
    // finalize theirs before they return.
    ~Things() { sqlite3_close(db_); }
    bool ok() const { return ok_; }
    // The names the condition selects, in row order; "error: ..." when the statement fails.
    std::string select(const t_categoryowner_sql &c)
    {
        // "WHERE 1" is true for every row, so a condition can start with its own AND, and an empty
        // one selects the whole table.
        const std::string sql = std::string("SELECT _name FROM _things WHERE 1 ") + c.text + " ORDER BY rowid";
        sqlite3_stmt *st = nullptr;
        // No statement exists after a failed prepare, so there is nothing to finalize; the message
        // comes back as the result and shows up in the failed comparison.
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            return std::string("error: ") + sqlite3_errmsg(db_);
        // SQLite numbers its placeholders from 1, the values count from 0. A placeholder beyond
        // count would stay NULL, and a LIKE against NULL matches no row.
        for (long i = 0; i < c.count; i++)
            sqlite3_bind_text(st, (int)i + 1, c.values[i], -1, SQLITE_TRANSIENT);
        std::string names;
        // The names are joined by single blanks, so the test rows use names without blanks to keep
        // the result unambiguous.
        while (sqlite3_step(st) == SQLITE_ROW)
            names += std::string(names.empty() ? "" : " ") + (const char *)sqlite3_column_text(st, 0);
        sqlite3_finalize(st);
        return names;
    }

private:
    sqlite3 *db_ = nullptr;
    bool ok_ = false;
};

} // namespace

TEST(CategoryOwner, OwnersAreMadeOncePerKeyAndClassNamespace)
{
    // Owners live as long as the process: each run of the test has keys of its own.
    static long run = 0;
    // In the first run "_video" becomes "t1_video", in a repeated one "t2_video", so owners left
    // by an earlier run are not found again.
    const std::string r = "t" + std::to_string(++run);
    auto key = [&r](const char *name) { return gensym((r + name).c_str()); };
    categoryowner_register(key("_video"), make_owner);
    categoryowner_register(key("_a_b"), make_owner);
    categoryowner_register(key("_a"), make_owner);
    const long before = s_made;
    object *out = nullptr;
    object *first = categoryowner_lookup(key("_video"), gensym("box"), &out);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(out, first);
    // The out argument may be null; the owner is returned either way.
    EXPECT_EQ(categoryowner_lookup(key("_video"), gensym("box"), nullptr), first);
    object *other = categoryowner_lookup(key("_video"), gensym("kolvo"), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(((TestOwner *)other)->ns, gensym("kolvo"));
    // Three lookups so far, two of them for "box": one owner for "box" and one for "kolvo" make 2.
    EXPECT_EQ(s_made - before, 2);
    // Pairs whose names joined with "_" read the same are still two pairs.
    object *ab_c = categoryowner_lookup(key("_a_b"), gensym("c"), nullptr);
    // In the first run both pairs join to "t1_a_b_c", so a registry that looked owners up by the
    // joined name would return the first owner here.
    object *a_bc = categoryowner_lookup(key("_a"), gensym("b_c"), nullptr);
    EXPECT_NE(ab_c, a_bc);
    EXPECT_EQ(((TestOwner *)a_bc)->key, key("_a"));

    // A key nothing registered, and a constructor that makes nothing: null, the out argument cleared.
    out = first;
    // out holds the first owner on entry, so a null afterwards can only have been written by this
    // lookup.
    EXPECT_EQ(categoryowner_lookup(key("_unregistered"), gensym("box"), &out), nullptr);
    EXPECT_EQ(out, nullptr);
    categoryowner_register(key("_nothing"), make_nothing);
    EXPECT_EQ(categoryowner_lookup(key("_nothing"), gensym("box"), nullptr), nullptr);
    // A later registration serves the pairs not made yet; the made ones stay.
    categoryowner_register(key("_video"), make_nothing);
    // The key's constructor is make_nothing by now; getting the first owner back shows that the
    // made pair is found before a constructor is called. The new pair after it does reach
    // make_nothing and gives null.
    EXPECT_EQ(categoryowner_lookup(key("_video"), gensym("box"), nullptr), first);
    EXPECT_EQ(categoryowner_lookup(key("_video"), gensym("other"), nullptr), nullptr);
}

TEST_F(CollectionFiles, TestersKnowTheFilesOfTheUsersCollectionsAndFollowTheManager)
{
    put_collection(*world, "Beats", R"("kick.wav","snare.wav")");
    put_collection(*world, "alpha", R"("snare.wav")");
    put_collection(*world, "Zed", R"("kick.wav")");
    // The three files were written without the manager, so the testers have to be rebuilt before
    // they know them.
    categoryowner_reinitializecollections();

    struct Case {
        const char *file, *collection;
        long in;
    };
    // kick.wav lies in Beats and Zed, snare.wav in Beats and alpha. A file that no collection
    // lists and a collection that does not exist both answer 0, not an error.
    const Case cases[] = {
        {"kick.wav", "Beats", 1}, {"kick.wav", "alpha", 0}, {"snare.wav", "alpha", 1},
        {"hat.wav", "Beats", 0},  {"kick.wav", "Nope", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(categoryowner_isfileincollection(gensym(c.file), gensym(c.collection)), c.in)
            << c.file << " in " << c.collection;

    // Each collection once, however often a file is tested; then sorted by bytes.
    t_linklist *list = name_list();
    // The first call adds Beats and Zed, the second adds alpha and finds Beats already there, the
    // third adds nothing.
    categoryowner_testcollectionmembership(nullptr, gensym("kick.wav"), list);
    categoryowner_testcollectionmembership(nullptr, gensym("snare.wav"), list);
    categoryowner_testcollectionmembership(nullptr, gensym("kick.wav"), list);
    std::vector<std::string> names = names_in(list);
    // The order in which names are added is left open, so a sorted copy is compared here, and the
    // list's own order is checked only after categoryowner_sortcollectionlist.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Beats", "Zed", "alpha"}));
    // By bytes the capital Z comes before the small a, so Zed stands before alpha; a sort that
    // ignored case would put alpha first.
    categoryowner_sortcollectionlist(list);
    EXPECT_EQ(names_in(list), (std::vector<std::string>{"Beats", "Zed", "alpha"}));
    object_free(list);

    // An owner attached to the manager forwards its notifications: a new collection and a deleted one are
    // known at once.
    object *owner = make_owner(gensym("test_notified"), gensym("box"));
    ASSERT_NE(owner, nullptr);
    // From here on the manager's notifications arrive in owner_notify, which stands in for the
    // explicit rebuild used above.
    ASSERT_EQ(object_attach_byptr(owner, collection_manager()), 0);
    atom file;
    atom_setsym(&file, gensym("pad.wav"));
    t_collection *pads = collection_new(gensym("Pads"), COLLECTION_TYPE_FILELIST, 1, &file);
    EXPECT_EQ(collection_write(pads, collection_userfolder(0)), 0);
    // The object goes before the question is asked, so the answer has to come from the testers.
    object_free(pads);
    EXPECT_EQ(categoryowner_isfileincollection(gensym("pad.wav"), gensym("Pads")), 1);
    EXPECT_EQ(collection_deletenamed("Beats"), 0);
    // kick.wav is still listed in Zed; the 0 is for the deleted collection alone.
    EXPECT_EQ(categoryowner_isfileincollection(gensym("kick.wav"), gensym("Beats")), 0);
    // Detached before it is freed, so that the manager has no freed object to notify.
    object_detach_byptr(owner, collection_manager());
    object_free(owner);

    // Another sender is not the manager: nothing rebuilt.
    put_collection(*world, "Quiet", R"("q.wav")");
    object *stranger = make_owner(gensym("test_stranger"), gensym("box"));
    // Message and data are those of a real change and just the sender is wrong, so the 0 and the
    // unchanged tester below can be put down to the sender.
    EXPECT_EQ(categoryowner_handlecollectionnotify(nullptr, stranger, csym_modified, gensym("Quiet")), 0);
    EXPECT_EQ(categoryowner_isfileincollection(gensym("q.wav"), gensym("Quiet")), 0);
    // The right sender without a collection name is turned down as well; the same call with the
    // name returns 1 and makes the file on the disk known.
    EXPECT_EQ(categoryowner_handlecollectionnotify(nullptr, collection_manager(), csym_modified, nullptr), 0);
    EXPECT_EQ(categoryowner_handlecollectionnotify(nullptr, collection_manager(), csym_modified, gensym("Quiet")), 1);
    EXPECT_EQ(categoryowner_isfileincollection(gensym("q.wav"), gensym("Quiet")), 1);
    object_free(stranger);
}

// The package roots of one test: an empty built-in and application root and a user root in the world; the
// roots the process had come back afterwards.
class PackageRoots {
public:
    // Reads the three saved roots before they are replaced, then builds the package path once the
    // new roots are set. The destructor keeps the same order: reset, roots, path.
    explicit PackageRoots(short user)
    {
        for (int i = 0; i < PACKAGES_ROOT_COUNT; i++)
            saved_[i] = packages_root(i);
        packages_reset();
        packages_setroots(0, 0, user);
        packages_path_build();
    }
    // Runs also when an ASSERT leaves the test early, so the roots of one test do not reach the
    // next.
    ~PackageRoots()
    {
        packages_reset();
        packages_setroots(saved_[PACKAGES_ROOT_BUILTIN], saved_[PACKAGES_ROOT_APP], saved_[PACKAGES_ROOT_USER]);
        packages_path_build();
    }

private:
    // Indexed by the PACKAGES_ROOT_ constants, which is how the destructor picks the three
    // arguments.
    short saved_[PACKAGES_ROOT_COUNT] = {};
};

TEST_F(CollectionFiles, PackagesCollectionsComeAfterTheUsersOnes)
{
    const std::string root = world->docs + "/packs";
    CollectionsWorld::put(root + "/Alpha/package-info.json", R"({"name": "Alpha", "version": "1.0.0"})");
    // The user and the package both have a "Shared", each with a different file in it, so the file
    // found tells which of the two was taken. "Extra" exists in the package alone.
    put_collection(*world, "Shared", R"("from-user.wav")");
    CollectionsWorld::put(root + "/Alpha/collections/Shared.plixcoll",
                          R"({"name":"Shared","type":"filelist","contents":["from-package.wav"]})");
    CollectionsWorld::put(root + "/Alpha/collections/Extra.plixcoll",
                          R"({"name":"Extra","type":"filelist","contents":["extra.wav"]})");
    const short user_root = CollectionsWorld::folder_id(root);
    ASSERT_NE(user_root, 0);
    // Has to stay in scope for all lookups below; leaving the test brings the former roots back.
    PackageRoots roots(user_root);
    t_linklist *folders = collection_packagefolders();
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(linklist_getsize(folders), 1) << "the package's collections folder";
    object_free(folders);

    t_atomarray *names = nullptr;
    // Names are not merged across sources: "Shared" is listed twice, which makes three entries for
    // two different names.
    ASSERT_EQ(collection_getallnames(&names, COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES), 0);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(names, &ac, &av);
    std::vector<std::string> listed;
    for (long i = 0; i < ac; i++)
        listed.push_back(atom_getsym(av + i)->s_name);
    object_free(names);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0], "Shared") << "the user's first";
    // The order within the package is left open, so the entries after the first are sorted before
    // the comparison.
    std::sort(listed.begin() + 1, listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Shared", "Extra", "Shared"}));

    struct Case {
        const char *name;
        long flags;
        const char *file; // the one file of the collection found, or null for none
    };
    const Case cases[] = {
        {"Shared", COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES, "from-user.wav"},
        {"Shared", COLLECTION_SOURCE_PACKAGES, "from-package.wav"},
        {"Extra", COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES, "extra.wav"},
        {"Extra", COLLECTION_SOURCE_USER, nullptr},
    };
    for (const Case &c : cases) {
        t_collection *found = collection_findnamed(gensym(c.name), c.flags);
        EXPECT_EQ(found != nullptr, c.file != nullptr) << c.name << " " << c.flags;
        if (!found)
            continue;
        t_dictionary *tester = nullptr;
        // The test dictionary has the file names as keys, so a lookup that returns 0 means the
        // file is in the collection; the stored value is not looked at. The dictionary and the
        // collection are both the caller's to free.
        collection_maketestdictionary(found, &tester);
        t_atom_long in = 0;
        EXPECT_EQ(dictionary_getlong(tester, gensym(c.file), &in), 0) << c.name << " " << c.flags;
        object_free(tester);
        object_free(found);
    }

    // The testers take the user's collection of a name both have.
    categoryowner_reinitializecollections();
    // The user's collection replaces the package's one of the same name and is not joined with it,
    // so from-package.wav is not in "Shared". A name that only the package has is still known.
    EXPECT_EQ(categoryowner_isfileincollection(gensym("from-user.wav"), gensym("Shared")), 1);
    EXPECT_EQ(categoryowner_isfileincollection(gensym("from-package.wav"), gensym("Shared")), 0);
    EXPECT_EQ(categoryowner_isfileincollection(gensym("extra.wav"), gensym("Extra")), 1);
}

TEST(CategoryOwner, DescriptionsLieBetweenTheMarks)
{
    struct Case {
        std::string text;
        const char *description; // null: none added
    };
    // The results fit the text from the first mark to the last, less one blank at each end: "a ##
    // b##c ## d" keeps its inner marks, "##  two blanks ##" keeps its second blank, and "## ##"
    // gives an empty description, which differs from none at all.
    const Case cases[] = {
        {"intro ## Mixes two signals ## rest", "Mixes two signals"},
        {"##Mixes##", "Mixes"},
        {"## no end", nullptr},
        {"no marks at all", nullptr},
        {"##  two blanks ##", " two blanks"},
        {"a ## b##c ## d", "b##c"},
        {"## ##", ""},
    };
    for (const Case &c : cases) {
        t_dictionary *d = dictionary_new();
        categoryowner_append_description(c.text.c_str(), d);
        // The result code is not looked at here: got starts as null and has to stay null when no
        // description was added.
        const char *got = nullptr;
        dictionary_getstring(d, gensym("description"), &got);
        if (c.description)
            EXPECT_STREQ(got, c.description) << c.text;
        else
            EXPECT_EQ(got, nullptr) << c.text;
        object_free(d);
    }
    // A long one keeps 510 bytes, never half a character.
    std::string long_text = "## " + std::string(509, 'x') + "\xc3\xa9" + "tail ##";
    t_dictionary *d = dictionary_new();
    categoryowner_append_description(long_text.c_str(), d);
    const char *got = nullptr;
    ASSERT_EQ(dictionary_getstring(d, gensym("description"), &got), 0);
    // The 509 letters and the two bytes of the accented character make 511, one above the limit. A
    // cut at 510 would leave half of that character, so it is dropped whole and 509 bytes remain.
    EXPECT_EQ(std::string(got), std::string(509, 'x'));
    object_free(d);
}

TEST(CategoryOwner, SearchConditionsHoldTheTextOnlyAsBoundValues)
{
    const char *both = "AND ( _name LIKE ? ESCAPE '\\' OR _name LIKE ? ESCAPE '\\' )";
    const char *prefix = "AND _name LIKE ? ESCAPE '\\'";
    struct Case {
        const char *text;
        long flags;
        const char *sql;
        std::vector<std::string> values;
    };
    // With flag 1 the second pattern finds the text after a dot. With flag 0 a text of one or two
    // characters is matched at the start only, and from three on also anywhere, so "ab" has one
    // value and "abc" two. The underscore, the percent sign and the backslash are escaped inside
    // the value. An empty text gives no condition and still succeeds.
    const Case cases[] = {
        {"ab", 1, both, {"ab%", "%.ab%"}},
        {"ab", 0, prefix, {"ab%"}},
        {"abc", 0, both, {"abc%", "%abc%"}},
        {"a_b", 0, both, {"a\\_b%", "%a\\_b%"}},
        {"5%", 0, prefix, {"5\\%%"}},
        {"x\\", 1, both, {"x\\\\%", "%.x\\\\%"}},
        {"\xc3\xa9t", 0, prefix, {"\xc3\xa9t%"}}, // two characters, three bytes
        {"x') OR ('1'='1", 0, both, {"x') OR ('1'='1%", "%x') OR ('1'='1%"}},
        {"", 1, "", {}},
    };
    for (const Case &c : cases) {
        t_categoryowner_sql out;
        EXPECT_EQ(categoryowner_setfiltercondition(&out, "_name", gensym(c.text), c.flags), 0) << c.text;
        EXPECT_STREQ(out.text, c.sql) << c.text;
        // Takes just the first count values, so a wrong count fails the comparison as a wrong text
        // does.
        std::vector<std::string> values(out.values, out.values + out.count);
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST(CategoryOwner, ABadColumnOrATooLongTextIsRefused)
{
    // 1021 / 2 is 510 letters, none of which needs an escape; the wider pattern has 512 characters
    // with its two percent signs.
    const std::string longest(1021 / 2, 'z'); // escaped and wrapped, it still fits a value
    // Every percent sign gains a backslash, so 600 characters grow to 1200; the length that counts
    // is the escaped one.
    const std::string too_long(600, '%');
    struct Case {
        const char *column;
        std::string text;
        long result;
    };
    // A column name cannot be bound and becomes part of the SQL text, so an empty one, one
    // starting with a digit and one with punctuation are refused.
    const Case cases[] = {
        {"_name", longest, 0}, {"_name", too_long, -1}, {"_name; DROP TABLE _things", "ab", -1},
        {"_name)", "ab", -1},  {"", "ab", -1},          {"1col", "ab", -1},
    };
    for (const Case &c : cases) {
        t_categoryowner_sql out;
        // Made before the call, so that it catches the message which the refusal posts.
        PostCapture posts;
        EXPECT_EQ(categoryowner_setfiltercondition(&out, c.column, gensym(c.text.c_str()), 0), c.result) << c.column;
        const std::string said = posts.text();
        if (c.result == 0)
            continue;
        // A refusal leaves an empty condition without values, not a part of one.
        EXPECT_STREQ(out.text, "") << c.column;
        EXPECT_EQ(out.count, 0) << c.column;
        EXPECT_NE(said.find("error: browser: search"), std::string::npos) << c.column;
    }
}

TEST(CategoryOwner, ConditionsSelectTheRightRowsOfARealDatabase)
{
    // The rows come in pairs that differ where a wildcard would show: a_b.wav and axb.wav, 50%.wav
    // and 500.wav. Three paths count as factory content: the one under Nrv:/, the one starting
    // with ./ and the one in an examples folder.
    Things things({{"ab.wav", "/u/ab.wav"},
                   {"xab.wav", "/u/xab.wav"},
                   {"x.ab.wav", "/u/x.ab.wav"},
                   {"a_b.wav", "Nrv:/lib/a_b.wav"},
                   {"axb.wav", "./axb.wav"},
                   {"50%.wav", "/u/examples/50%.wav"},
                   {"500.wav", "/u/500.wav"},
                   {"it's.wav", "/u/it's.wav"}});
    ASSERT_TRUE(things.ok());
    struct Case {
        const char *text;
        long flags;
        const char *selected;
    };
    // "ab" with flag 0 is too short to match inside a name, so xab.wav is left out; flag 1 adds
    // x.ab.wav for its dot; "ab." has three characters and matches anywhere. The last text would
    // select every row if it were read as SQL.
    const Case cases[] = {
        {"ab", 0, "ab.wav"},       {"ab", 1, "ab.wav x.ab.wav"}, {"ab.", 0, "ab.wav xab.wav x.ab.wav"},
        {"a_b", 0, "a_b.wav"},  // the underscore is no wildcard
        {"50%", 0, "50%.wav"},  // nor the percent sign
        {"it'", 0, "it's.wav"}, // a quote is only a character
        {"x') OR ('1'='1", 0, ""},
    };
    for (const Case &c : cases) {
        t_categoryowner_sql cond;
        ASSERT_EQ(categoryowner_setfiltercondition(&cond, "_name", gensym(c.text), c.flags), 0);
        EXPECT_EQ(things.select(cond), c.selected) << c.text;
    }
    t_categoryowner_sql factory;
    categoryowner_setfactorycontentcondition(&factory, 0);
    // The factory patterns are fixed and stand in the text itself, so there is nothing to bind.
    EXPECT_EQ(factory.count, 0);
    EXPECT_EQ(things.select(factory), "ab.wav xab.wav x.ab.wav 500.wav it's.wav");
    // The same record is used again, so the empty text also shows that the earlier condition is
    // cleared.
    categoryowner_setfactorycontentcondition(&factory, 1);
    EXPECT_STREQ(factory.text, "");
    EXPECT_EQ(things.select(factory), "ab.wav xab.wav x.ab.wav a_b.wav axb.wav 50%.wav 500.wav it's.wav");
}

TEST(CategoryOwner, TheProtocolSendsDirectlyAndClearsEveryOut)
{
    object *owner = make_owner(gensym("test_protocol"), gensym("box"));
    ASSERT_NE(owner, nullptr);
    const t_categoryowner_sql *sql = categoryowner_query(owner, gensym("mine"), nullptr);
    ASSERT_NE(sql, nullptr);
    EXPECT_STREQ(sql->text, "SELECT _name FROM _things WHERE _name = ?");
    EXPECT_EQ(categoryowner_query(owner, gensym("other"), nullptr), nullptr); // supplies its rows itself

    // What the owner leaves unset reads empty, whatever the caller's record held before.
    t_categoryowner_filtered f;
    // Every field starts with a value the owner would not give. The metadata pointer is just a
    // non-null mark and is not followed.
    f.display = "stale";
    f.skip = 7;
    f.metadata = (t_dictionary *)owner;
    f.kind = gensym("stale");
    categoryowner_filter(owner, 1, 0, nullptr, nullptr, &f);
    EXPECT_EQ(f.display, nullptr);
    EXPECT_EQ(f.skip, 1);
    EXPECT_EQ(f.metadata, nullptr);
    EXPECT_EQ(f.kind, nullptr);
    // The record still has skip at 1 from row 1, and owner_filter does not write it for an even
    // row; the 0 comes from the sender.
    categoryowner_filter(owner, 2, 0, nullptr, nullptr, &f);
    EXPECT_STREQ(f.display, "shown");
    EXPECT_EQ(f.skip, 0);
    EXPECT_EQ(f.kind, gensym("audiofile"));

    // Messages the owner does not register answer nothing.
    EXPECT_EQ(categoryowner_basequery(owner, 0), nullptr);
    long fields = 9;
    EXPECT_EQ(categoryowner_results(owner, &fields), 0);
    EXPECT_EQ(fields, 0);
    EXPECT_EQ(categoryowner_filtertab(owner), nullptr);
    EXPECT_EQ(categoryowner_ouc_dictionary(owner, 0, 0), nullptr);
    EXPECT_EQ(categoryowner_submenucount(owner, 0), 0);
    char mustfree = 5;
    EXPECT_EQ(categoryowner_makedetails(owner, nullptr, &mustfree), nullptr);
    // Cleared along with the null result, so a caller that looks at the flag has nothing to free.
    EXPECT_EQ(mustfree, 0);
    // The attributes the browser reads, on the owner's own fields.
    EXPECT_EQ(object_attr_getlong(owner, gensym("rowheight")), 20);
    EXPECT_EQ(object_attr_getlong(owner, gensym("detailsheight")), 60);
    EXPECT_EQ(object_attr_getsym(owner, gensym("label")), gensym("Videos"));
    EXPECT_EQ(object_attr_getsym(owner, gensym("description")), gensym("videos"));
    EXPECT_EQ(object_attr_getsym(owner, gensym("omnistring")), gensym("kind:video factory:true"));
    EXPECT_EQ(object_attr_getsym(owner, gensym("kind")), gensym("videofile"));
    EXPECT_EQ(object_attr_getchar(owner, gensym("multiselect")), 1);
    // Not callable by typed message.
    atom rv;
    EXPECT_NE(object_method_typed(owner, gensym("query"), 0, nullptr, &rv), 0);
    // Made by make_owner directly and unknown to the registry, so the test frees it.
    object_free(owner);
}
