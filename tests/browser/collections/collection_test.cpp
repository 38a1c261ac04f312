// Collections: their JSON form read and written, the name rules, container names, and reading, writing,
// renaming, deleting and membership on real files in a temporary documents folder, with the manager's
// notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/collections/collection.h"
#include "browser/collections/collections_helper.h"
#include "files/files.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/document/jpatcher_apiinit.h"
#include "postcapture.h"

namespace {

// A collection as one line: name:type[items], a string object in quotes, a child in braces.
std::string describe(t_collection *c)
{
    // A missing collection gets a text of its own, so the tables below can expect "none" like any
    // other result.
    if (!c)
        return "none";
    std::string s = std::string(collection_getname(c)->s_name) + ":" + collection_gettype(c)->s_name + "[";
    // A collection may have no contents list at all; it then reads as an empty one.
    const long n = c->c_contents ? (long)linklist_getsize(c->c_contents) : 0;
    for (long i = 0; i < n; i++) {
        const atom *a = (const atom *)linklist_getindex(c->c_contents, i);
        s += i ? "," : "";
        // The atom's type is tested before its object is asked for a class, since the other kinds
        // hold no object pointer. Anything unforeseen becomes "?" and so fails the comparison
        // visibly.
        if (a->a_type == A_SYM)
            s += a->a_w.w_sym->s_name;
        else if (a->a_type == A_LONG)
            s += std::to_string(a->a_w.w_long);
        else if (a->a_type == A_OBJ && object_classname(a->a_w.w_obj) == gensym("string"))
            s += std::string("\"") + string_getptr((t_string *)a->a_w.w_obj) + "\"";
        else if (a->a_type == A_OBJ && object_classname(a->a_w.w_obj) == gensym("collection"))
            s += "{" + describe((t_collection *)a->a_w.w_obj) + "}";
        else
            s += "?";
    }
    return s + "]";
}

// The same for a collection the caller was given, which it then frees.
std::string describe_take(t_collection *c)
{
    // The text has to be built before the collection is freed. Null is allowed and gives "none".
    std::string s = describe(c);
    if (c)
        object_free(c);
    return s;
}

// Makes a collection from JSON text; the caller frees it. The dictionary in between can go at
// once, as the collection doesn't depend on it. Text that is no JSON fails the test here but still
// returns null, because ASSERT can't be used in a function that returns a value.
t_collection *from_json(const char *json)
{
    t_dictionary *d = dictionary_fromjson(json);
    EXPECT_NE(d, nullptr) << json;
    if (!d)
        return nullptr;
    t_collection *c = collection_fromdictionary(d);
    object_free(d);
    return c;
}

std::string describe_json(const char *json)
{
    t_collection *c = from_json(json);
    std::string s = describe(c);
    if (c)
        object_free(c);
    return s;
}

// Copies the names into strings, so the comparison doesn't depend on when the caller frees the
// array.
std::vector<std::string> names_of(symbol **names, long count)
{
    std::vector<std::string> r;
    for (long i = 0; i < count; i++)
        r.push_back(names[i]->s_name);
    return r;
}

// A null array gives an empty list, so a test can compare the result without checking first.
std::vector<std::string> names_in(t_atomarray *a)
{
    std::vector<std::string> r;
    long ac = 0;
    atom *av = nullptr;
    if (a)
        atomarray_getatoms(a, &ac, &av);
    for (long i = 0; i < ac; i++)
        r.push_back(atom_getsym(&av[i])->s_name);
    return r;
}

// Lists the keys in the order they were added, not sorted, with their values: a member x.wav reads
// "x.wav=1". The value starts at 0 for each key, so an entry that is no number can't show the one
// before it.
std::vector<std::string> keys_of(t_dictionary *d)
{
    std::vector<std::string> r;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    for (long i = 0; i < n; i++) {
        t_atom_long v = 0;
        dictionary_getlong(d, keys[i], &v);
        r.push_back(std::string(keys[i]->s_name) + "=" + std::to_string(v));
    }
    if (keys)
        dictionary_freekeys(d, n, keys);
    return r;
}

// Two levels of containers with a file list and a query inside, for the tests of nested names, of
// writing and reading back, and of what containers refuse.
const char *const kDrums =
    R"({"name":"Drums","type":"container","contents":[
        {"name":"Kicks","type":"filelist","contents":["k1.wav","k2.wav"]},
        {"name":"Hats","type":"container","contents":[{"name":"Open","type":"query","contents":["kind:audio","open"]}]}
    ]})";

} // namespace

TEST(Collection, TheClassesAndTheManagerAreSetUpAtStart)
{
    ASSERT_NE(collection_manager(), nullptr);
    // The manager is bound to this symbol, through which other code can reach it without calling
    // collection_manager().
    EXPECT_EQ(gensym("##collectionmanager##")->s_thing, collection_manager());
    EXPECT_EQ(object_classname(collection_manager()), gensym("collectionmanager"));
    // Folder listings know collection files by their type.
    EXPECT_EQ(fileformat_suffixtotype(gensym(COLLECTION_SUFFIX)), PLIX_FOURCC('m', 'Q', 'u', 'r'));
    for (const char *cls : {"collection", "collectionlist", "collectionmanager"})
        EXPECT_NE(class_getifloaded(gensym("nobox"), gensym(cls)), nullptr) << cls;
    // Both made by the interface classes' set-up, once, in its order.
    for (const char *row : {"collection_initclass", "browsercategories_initclass"}) {
        // Searches the set-up table by name. The row has to be found before its state is read, and
        // a run count of 1 shows that the set-up wasn't repeated.
        const t_jpatcher_api_row *found = nullptr;
        for (long i = 0; i < jpatcher_api_rowcount(); i++)
            if (std::string(jpatcher_api_row(i)->name) == row)
                found = jpatcher_api_row(i);
        ASSERT_NE(found, nullptr) << row;
        EXPECT_EQ(found->state, JPATCHER_API_SETUP) << row;
        EXPECT_EQ(found->runs, 1) << row;
    }
}

// Each JSON text goes through collection_fromdictionary and is compared as one line. Numbers stay
// numbers in a query, and a plain text inside a container is kept beside its children. "none"
// means that no collection was made at all.
TEST(Collection, DictionariesMakeCollectionsByTheirTypeAndKeepWhatTheTypeHolds)
{
    struct Case {
        const char *json;
        const char *made;
    };
    const Case cases[] = {
        {R"({"name":"a","type":"filelist","contents":["x.wav","y.aif"]})", R"(a:filelist[x.wav,y.aif])"},
        {R"({"name":"q","type":"query","contents":["kind:audio","drums",3]})", R"(q:query[kind:audio,drums,3])"},
        // no type, or a type of no meaning: unknown, contents kept
        {R"({"name":"u","contents":["x.wav"]})", R"(u:unknown[x.wav])"},
        {R"({"name":"w","type":"weird","contents":["x.wav"]})", R"(w:unknown[x.wav])"},
        // a dictionary only makes a child of a container
        {R"({"name":"f","type":"filelist","contents":["x.wav",{"name":"c","contents":[]},"y.wav"]})",
         R"(f:filelist[x.wav,y.wav])"},
        {R"({"name":"C","type":"container","contents":[{"name":"k","type":"filelist","contents":["a"]},"stray"]})",
         R"(C:container[{k:filelist[a]},stray])"},
        // a child that makes no collection is left out
        {R"({"name":"C","type":"container","contents":[{"contents":["a"]},{"name":"ok","type":"query","contents":[]}]})",
         "C:container[{ok:query[]}]"},
        {R"({"name":"e","type":"filelist","contents":[]})", "e:filelist[]"},
        // name and contents are required; a name is a text that is not empty
        {R"({"type":"filelist","contents":["x.wav"]})", "none"},
        {R"({"name":"a","type":"filelist"})", "none"},
        {R"({"name":"","type":"filelist","contents":["x"]})", "none"},
        {R"({"name":5,"type":"filelist","contents":["x"]})", "none"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe_json(c.json), c.made) << c.json;
}

TEST(Collection, ADictionaryMadeFromACollectionMakesTheSameCollectionAgain)
{
    // A nested container, names with spaces and a letter outside ASCII, and a query with an
    // operator word: contents that could suffer on the way through text.
    for (const char *json : {kDrums, R"({"name":"a b","type":"filelist","contents":["x y.wav","ü.aif"]})",
                             R"({"name":"q","type":"query","contents":["kind:audio","NOT","tag:dark"]})"}) {
        t_collection *c = from_json(json);
        ASSERT_NE(c, nullptr) << json;
        t_dictionary *d = collection_todictionary(c);
        ASSERT_NE(d, nullptr);
        // Through JSON text too, as a file holds it.
        t_handle text = nullptr;
        // The handle is read as text in the next line, so the test has to stop here if none was
        // made.
        ASSERT_EQ(dictionary_serializeblob(d, &text), 0);
        t_collection *again = from_json(*text);
        EXPECT_EQ(describe(again), describe(c)) << *text;
        // The text is freed only now, since the comparison above prints it when it fails.
        sysmem_freehandle(text);
        object_free(d);
        object_free(again);
        object_free(c);
    }
}

TEST(Collection, MessagesAnswerOnlyWhenSentDirectly)
{
    t_collection *c = from_json(R"({"name":"a","type":"filelist","contents":["x.wav"]})");
    ASSERT_NE(c, nullptr);
    // Symbols are unique for their text, so comparing the pointers compares the names.
    EXPECT_EQ(object_method(c, gensym("getname")), gensym("a"));
    EXPECT_EQ(object_method(c, gensym("gettype")), gensym("filelist"));
    // The message makes an array for the caller, who frees it; the collection stays as it was.
    auto *contents = (t_atomarray *)object_method(c, gensym("getcontents"));
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(atomarray_getsize(contents), 1);
    object_free(contents);
    auto *clone = (t_collection *)object_method(c, gensym("object_clone"));
    EXPECT_EQ(describe(clone), describe(c));
    object_free(clone);
    // Not callable by typed message: a patcher's message box can't reach them.
    atom rv;
    EXPECT_NE(object_method_typed(c, gensym("getname"), 0, nullptr, &rv), 0);
    object_free(c);

    // A container and an unknown collection can't be cloned.
    for (const char *json : {kDrums, R"({"name":"u","contents":["x"]})"}) {
        // The file list above could be cloned; these two give null instead of a partial copy.
        t_collection *o = from_json(json);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(collection_clone(o), nullptr) << json;
        object_free(o);
    }
}

TEST(Collection, NamesInsideContainersAreTheirPathsAndOnlyFileListsAndQueriesAreFound)
{
    t_collectionlist *list = collectionlist_new();
    ASSERT_NE(list, nullptr);
    // The list takes over what is appended: the test frees only the list at the end, never the
    // collections in it.
    collectionlist_append(list, from_json(kDrums));
    collectionlist_append(list, from_json(R"({"name":"Solo","type":"filelist","contents":["s.wav"]})"));
    long count = 0;
    symbol **names = nullptr;
    EXPECT_EQ(collectionlist_getnames(list, &count, &names), 0);
    // Names come depth first and in list order. Containers add their name to the path of what they
    // hold but have no entry of their own, so two collections in the list give three names.
    EXPECT_EQ(names_of(names, count), (std::vector<std::string>{"Drums/Kicks", "Drums/Hats/Open", "Solo"}));
    sysmem_freeptr(names);

    struct Case {
        const char *name;
        const char *found;
    };
    const Case cases[] = {
        {"Drums/Kicks", R"(Kicks:filelist[k1.wav,k2.wav])"},
        {"Drums/Hats/Open", R"(Open:query[kind:audio,open])"},
        {"Solo", R"(Solo:filelist[s.wav])"},
        {"Drums", "none"}, // a container is never the answer
        {"Drums/Hats", "none"},
        {"Kicks", "none"},
        {"Hats/Open", "none"},
    };
    for (const Case &c : cases) {
        // The answer still belongs to the list, so it is described without being freed. Only a
        // full path from the top matches: "Kicks" alone finds nothing.
        auto *found = (t_collection *)object_method(list, gensym("getnamed"), gensym(c.name));
        EXPECT_EQ(describe(found), c.found) << c.name;
    }
    // Counts the top level only: Drums and Solo, not the collections nested in Drums. The answer
    // comes back as a pointer and is cast through an integer of that size.
    EXPECT_EQ((long)(t_ptr_int)object_method(list, gensym("getsize")), 2);
    // Indexes start at 0, so 2 is one past the end and gives null, not an error.
    EXPECT_EQ(object_method(list, gensym("getindex"), 2), nullptr);
    object_free(list);
}

TEST(Collection, NameRules)
{
    struct Case {
        std::string name;
        bool allowed;
    };
    // Two dots in a row are refused anywhere, as in "a..b", while a single one inside a name is
    // fine. The name with the two-byte letter is split into two literals because the f after it
    // would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Drums", true},
        {"My drums 2", true},
        {"d\xc3\xbc"
         "fte",
         true},
        {"a.b", true},
        {"", false},
        {"a/b", false},
        {"../escape", false},
        {"..", false},
        {"a..b", false},
        {".hidden", false},
        {"a\\b", false},
        {"c:x", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"del\x7f", false},
        {std::string(510, 'n'), false}, // with the suffix longer than a file name may be
    };
    for (const Case &c : cases) {
        // Starts as null for each name, so the check below shows that a reason is given for
        // refused names and for no others.
        const char *why = nullptr;
        EXPECT_EQ(collection_checkname(c.name.c_str(), &why), c.allowed ? 0 : -1) << c.name;
        EXPECT_EQ(why == nullptr, c.allowed) << c.name;
    }
}

TEST_F(CollectionFiles, ARefusedNameWritesNothingAnywhereAndSaysWhy)
{
    // The 1 asks for the folder to be made. It exists before the refused writes, so a missing
    // folder can't be the reason why nothing is written.
    const short folder = collection_userfolder(1);
    ASSERT_NE(folder, 0);
    ManagerListener listener;
    ASSERT_TRUE(listener.ok);
    for (const char *name : {"../escape", ".hidden", "a/b", "bad\x01name"}) {
        atom a;
        atom_setsym(&a, gensym("x.wav"));
        t_collection *c = collection_new(gensym(name), COLLECTION_TYPE_FILELIST, 1, &a);
        ASSERT_NE(c, nullptr);
        // A new capture for each name, so an error posted for an earlier name can't satisfy this
        // check.
        PostCapture posts;
        EXPECT_EQ(collection_write(c, folder), -1) << name;
        EXPECT_NE(posts.text().find("error: collection: can't write"), std::string::npos) << name;
        object_free(c);
        // Deleting and renaming take names too, and have to apply the same rules as writing.
        EXPECT_EQ(collection_deletenamed(name), -1) << name;
        EXPECT_EQ(collection_renamenamed("x", name), -1) << name;
    }
    // The listing covers more than the Collections folder, so a file that "../escape" had put one
    // level up would be seen as well.
    EXPECT_TRUE(world->files().empty());
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(CollectionFiles, WrittenCollectionsAreReadListedFoundAndNotified)
{
    ManagerListener listener;
    ASSERT_TRUE(listener.ok);
    // With 0 the folder is only looked up, not made, so there is none until the update below
    // writes its first file.
    EXPECT_EQ(collection_userfolder(0), 0); // none yet
    t_dictionary *d = dictionary_fromjson(R"({"collections":[
        {"name":"Beats","type":"filelist","contents":["b1.wav","b 2.aif"]},
        {"name":"Dark","type":"query","contents":["kind:audio","tag:dark"]},
        {"name":"Box","type":"container","contents":[{"name":"in","type":"filelist","contents":["i.wav"]}]},
        {"name":"Odd","contents":["o.wav"]}]})");
    ASSERT_NE(d, nullptr);
    // Box and Odd are passed over without making the update fail: the result is 0 though only two
    // of the four entries are written.
    EXPECT_EQ(collection_updatefromdictionary(d), 0);
    object_free(d);
    // Only file lists and queries become files, in "Collections", made for them.
    EXPECT_EQ(world->files(),
              (std::vector<std::string>{"Plix/Collections/Beats.plixcoll", "Plix/Collections/Dark.plixcoll"}));
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"modified Beats", "modified Dark"}));
    // A file of another kind beside them is no collection.
    CollectionsWorld::put(world->at("Collections/notes.txt"), "{}");

    long count = 0;
    symbol **names = nullptr;
    // No file name and folder 0 mean the single files in the user's folder, not a list file. The
    // array of names is the caller's to free.
    ASSERT_EQ(collection_getnamesinvol(nullptr, 0, &count, &names), 0);
    EXPECT_EQ(names_of(names, count), (std::vector<std::string>{"Beats", "Dark"}));
    sysmem_freeptr(names);

    t_collection *beats = collection_findnamed(gensym("Beats"), COLLECTION_SOURCE_USER);
    EXPECT_EQ(describe(beats), R"(Beats:filelist[b1.wav,b 2.aif])");
    t_dictionary *tester = nullptr;
    // The membership of a file list has one key for each listed name, in list order, which a file
    // can be looked up in.
    EXPECT_EQ(collection_maketestdictionary(beats, &tester), 0);
    EXPECT_EQ(keys_of(tester), (std::vector<std::string>{"b1.wav=1", "b 2.aif=1"}));
    object_free(tester);
    object_free(beats);
    // Box was never written, and Beats exists only among the user's collections, so asking the
    // factory source doesn't find it.
    EXPECT_EQ(collection_findnamed(gensym("Box"), COLLECTION_SOURCE_USER), nullptr);
    EXPECT_EQ(collection_findnamed(gensym("Beats"), COLLECTION_SOURCE_FACTORY), nullptr);

    t_atomarray *all = nullptr;
    ASSERT_EQ(collection_getallnames(&all, COLLECTION_SOURCE_USER), 0);
    EXPECT_EQ(names_in(all), (std::vector<std::string>{"Beats", "Dark"}));
    object_free(all);
    // The pointer still holds the array freed above; the call replaces it without using it.
    ASSERT_EQ(collection_getall(&all, COLLECTION_SOURCE_USER), 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(atomarray_getsize(all), 2);
    object_free(all);
}

TEST_F(CollectionFiles, NoCollectionsAnywhereGiveNoNamesAndAnEmptyList)
{
    t_atomarray *all = nullptr;
    // Sources are bits and can be combined. With nothing found the names give -1 and no array,
    // while collection_getall gives 0 and an empty array that still has to be freed. Callers have
    // to treat the two differently.
    EXPECT_EQ(collection_getallnames(&all, COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES), -1);
    EXPECT_EQ(all, nullptr);
    ASSERT_EQ(collection_getall(&all, COLLECTION_SOURCE_USER | COLLECTION_SOURCE_PACKAGES), 0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(atomarray_getsize(all), 0);
    object_free(all);
    // Starts at 5 to show that a failing call sets the count to 0, so a caller looping over it
    // reads no names.
    long count = 5;
    symbol **names = nullptr;
    EXPECT_EQ(collection_getnamesinvol(nullptr, 0, &count, &names), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(collection_getatomarrayforvol(nullptr, 0), nullptr);
}

TEST_F(CollectionFiles, TheLowerCaseFolderIsReadAndWrittenToo)
{
    // The folder exists in lower case before anything is asked for, so the lookup has to find that
    // spelling.
    CollectionsWorld::put(world->at("collections/Old.plixcoll"),
                          R"({"name":"Old","type":"filelist","contents":["o.wav"]})");
    EXPECT_EQ(describe_take(collection_findnamed(gensym("Old"), COLLECTION_SOURCE_USER)), R"(Old:filelist[o.wav])");
    atom a;
    atom_setsym(&a, gensym("n.wav"));
    t_collection *c = collection_new(gensym("New"), COLLECTION_TYPE_FILELIST, 1, &a);
    t_collectionlist *list = collectionlist_new();
    collectionlist_append(list, c);
    // Writes into the folder that is there instead of making a second one called "Collections";
    // the listing below would show both.
    EXPECT_EQ(collectionlist_writeindividual(list, 0), 0);
    // Frees the new collection too, since the list owns it.
    object_free(list);
    EXPECT_EQ(world->files(),
              (std::vector<std::string>{"Plix/collections/New.plixcoll", "Plix/collections/Old.plixcoll"}));
}

TEST_F(CollectionFiles, DeletingRemovesTheFileAndNotifiesAMissingOneNothing)
{
    CollectionsWorld::put(world->at("Collections/Gone.plixcoll"),
                          R"({"name":"Gone","type":"filelist","contents":["g.wav"]})");
    CollectionsWorld::put(world->at("Collections/Stays.plixcoll"),
                          R"({"name":"Stays","type":"filelist","contents":["s.wav"]})");
    // Listening starts after the files are put in place, and the delete of a name that doesn't
    // exist comes first, so the one notification at the end can only belong to "Gone".
    ManagerListener listener;
    ASSERT_TRUE(listener.ok);
    EXPECT_EQ(collection_deletenamed("Nothing"), -1);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(collection_deletenamed("Gone"), 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"delete Gone"}));
    EXPECT_EQ(world->files(), (std::vector<std::string>{"Plix/Collections/Stays.plixcoll"}));
}

TEST_F(CollectionFiles, RenamingWritesTheNewFileBeforeTheOldGoes)
{
    // Kept to compare the files byte for byte after the refused renames; a rewritten file could
    // differ even with the same contents.
    const std::string old_text = R"({"name":"Old","type":"filelist","contents":["o.wav"]})";
    const std::string other_text = R"({"name":"Other","type":"query","contents":["kind:audio"]})";
    CollectionsWorld::put(world->at("Collections/Old.plixcoll"), old_text);
    CollectionsWorld::put(world->at("Collections/Other.plixcoll"), other_text);
    CollectionsWorld::put(world->at("Collections/Odd.plixcoll"), R"({"name":"Odd","contents":["x.wav"]})");
    ManagerListener listener;
    ASSERT_TRUE(listener.ok);

    struct Case {
        const char *from, *to;
        long result;
        const char *said; // in the error, or null for none
    };
    // Four reasons to refuse, told apart by the text of the error: the new name is taken, the old
    // file can't be read, its type would not be written, or the new name breaks the rules.
    const Case refused[] = {
        {"Old", "Other", -1, "a collection of that name exists already"},
        {"Missing", "New", -1, "it could not be read"},
        {"Odd", "Odd2", -1, "never written"}, // its type is never written: renaming would lose it
        {"Old", "../Old", -1, "may not"},
    };
    for (const Case &c : refused) {
        PostCapture posts;
        EXPECT_EQ(collection_renamenamed(c.from, c.to), c.result) << c.from << " -> " << c.to;
        EXPECT_NE(posts.text().find(c.said), std::string::npos) << c.from << " -> " << c.to;
    }
    // A name the file system refuses: the write fails, the old file stays whole.
    {
        PostCapture posts;
        // 300 letters pass for a name but, with the suffix, exceed the 255 bytes that common file
        // systems allow, so the failure comes while writing.
        EXPECT_EQ(collection_renamenamed("Old", std::string(300, 'l').c_str()), -1);
        EXPECT_NE(posts.text().find("error"), std::string::npos);
    }
    // None of the refused renames may have told listeners of a change, and both files have to hold
    // their old text.
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(CollectionsWorld::get(world->at("Collections/Old.plixcoll")), old_text);
    EXPECT_EQ(CollectionsWorld::get(world->at("Collections/Other.plixcoll")), other_text);

    EXPECT_EQ(collection_renamenamed("Old", "Renamed"), 0);
    // The order is the point: the new file is written before the old one is deleted, so a failure
    // in between leaves two files and not none.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"modified Renamed", "delete Old"}));
    EXPECT_FALSE(CollectionsWorld::exists(world->at("Collections/Old.plixcoll")));
    // The name inside the file has changed too, not just the file's name.
    EXPECT_EQ(describe_take(collection_getnamedinvol(nullptr, 0, "Renamed")), R"(Renamed:filelist[o.wav])");
    // The same name only rewrites the file.
    listener.heard.clear();
    // There must be no "delete" here: removing the old name would remove the file just written.
    EXPECT_EQ(collection_renamenamed("Renamed", "Renamed"), 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"modified Renamed"}));
    EXPECT_EQ(world->files(),
              (std::vector<std::string>{"Plix/Collections/Odd.plixcoll", "Plix/Collections/Other.plixcoll",
                                        "Plix/Collections/Renamed.plixcoll"}));
}

TEST_F(CollectionFiles, AListFileIsReadThroughCollectionsAndFindsNestedNames)
{
    // A list file lies in a folder of its own and holds all its collections under one
    // "collections" key, unlike the single files above.
    const std::string folder = world->docs + "/interfaces";
    CollectionsWorld::put(folder + "/" COLLECTION_FACTORYFILE, R"({"collections":[
        {"name":"Drums","type":"container","contents":[{"name":"Kicks","type":"filelist","contents":["k.wav"]}]},
        {"type":"filelist","contents":["nameless.wav"]},
        {"name":"Pads","type":"odd","contents":["p.wav",{"name":"inner","contents":[]}]}]})");
    const short id = CollectionsWorld::folder_id(folder);
    ASSERT_NE(id, 0);

    long count = 0;
    symbol **names = nullptr;
    ASSERT_EQ(collection_getnamesinvol(COLLECTION_FACTORYFILE, id, &count, &names), 0);
    // Only containers are left out of the names: Pads has an unknown type and is still listed. The
    // entry without a name is dropped.
    EXPECT_EQ(names_of(names, count), (std::vector<std::string>{"Drums/Kicks", "Pads"}));
    sysmem_freeptr(names);
    EXPECT_EQ(describe_take(collection_getnamedinvol(COLLECTION_FACTORYFILE, id, "Drums/Kicks")),
              R"(Kicks:filelist[k.wav])");
    // A container's own name finds nothing in a file either, just as in a list in memory.
    EXPECT_EQ(collection_getnamedinvol(COLLECTION_FACTORYFILE, id, "Drums"), nullptr);

    // Normalised: the nameless entry dropped, the type named, the dictionary out of a non-container.
    t_atomarray *all = collection_getatomarrayforvol(COLLECTION_FACTORYFILE, id);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(atomarray_getsize(all), 2);
    atom second;
    atomarray_getindex(all, 1, &second);
    // The array holds dictionaries, not collections. This one still belongs to the array, so only
    // the collection made from it is freed here.
    t_collection *pads = collection_fromdictionary((t_dictionary *)atom_getobj(&second));
    EXPECT_EQ(describe(pads), R"(Pads:unknown[p.wav])");
    object_free(pads);
    object_free(all);
    // A missing file gives null, not an empty array.
    EXPECT_EQ(collection_getatomarrayforvol("missing.json", id), nullptr);
}

TEST_F(CollectionFiles, AListIsWrittenAsOneFileAndReadBack)
{
    const short id = CollectionsWorld::folder_id(world->docs);
    ASSERT_NE(id, 0);
    t_collectionlist *list = collectionlist_new();
    ASSERT_NE(list, nullptr);
    collectionlist_append(list, from_json(kDrums));
    collectionlist_append(list, from_json(R"({"name":"Solo","type":"filelist","contents":["s.wav"]})"));
    // Sent as a message to test that way in as well. The folder id is widened to pointer size, as
    // the arguments carry no types the compiler could convert to.
    EXPECT_EQ((long)(t_ptr_int)object_method(list, gensym("write"), "mine.json", (t_ptr_int)id), 0);
    t_collectionlist *back = nullptr;
    ASSERT_EQ(collectionlist_read("mine.json", id, &back), 0);
    ASSERT_EQ(collectionlist_getsize(back), 2);
    for (long i = 0; i < 2; i++)
        EXPECT_EQ(describe(collectionlist_getindex(back, i)), describe(collectionlist_getindex(list, i)));
    object_free(back);
    // An out argument missing: nothing done, 0 all the same.
    long count = 3;
    // The pointer for the names is null, so the count has to stay at 3: the call sets both or
    // neither.
    EXPECT_EQ((long)(t_ptr_int)object_method(list, gensym("getnames"), &count, nullptr), 0);
    EXPECT_EQ(count, 3);
    object_free(list);

    t_collectionlist *empty = collectionlist_new();
    // An empty list makes no dictionary and so no file. Writing it fails with -1 instead of
    // leaving a file that would read as no collections.
    EXPECT_EQ(collectionlist_write(empty, "empty.json", id), -1);
    EXPECT_EQ(collectionlist_todictionary(empty), nullptr);
    object_free(empty);
    EXPECT_FALSE(CollectionsWorld::exists(world->docs + "/empty.json"));

    // Files that hold no collections read as none.
    CollectionsWorld::put(world->docs + "/none.json", R"({"collections":[]})");
    CollectionsWorld::put(world->docs + "/nameless.json", R"({"collections":[{"contents":["x"]}]})");
    CollectionsWorld::put(world->docs + "/broken.json", R"({"collections":[{"name":)");
    for (const char *file : {"none.json", "nameless.json", "broken.json", "missing.json"}) {
        // A pointer that is not null, and never followed, shows that a failing read clears it and
        // doesn't merely leave it alone.
        back = reinterpret_cast<t_collectionlist *>(1);
        EXPECT_EQ(collectionlist_read(file, id, &back), -1) << file;
        EXPECT_EQ(back, nullptr) << file;
    }
}

// File names may come as string objects or as symbols, and both kinds are mixed here. The checks
// follow who owns which string on the way in and on the way out.
TEST(Collection, StringObjectsAreCopiedInAndOut)
{
    t_string *text = string_new("x y.wav");
    atom a[2];
    atom_setobj(&a[0], text);
    atom_setsym(&a[1], gensym("z.wav"));
    t_collection *c = collection_new(gensym("s"), COLLECTION_TYPE_FILELIST, 2, a);
    string_replace(text, "changed"); // the collection holds its own copy
    object_free(text);
    EXPECT_EQ(describe(c), R"(s:filelist["x y.wav",z.wav])");
    t_atomarray *contents = collection_getcontents(c);
    ASSERT_EQ(atomarray_getsize(contents), 2);
    atom first;
    atomarray_getindex(contents, 0, &first);
    // The atom inside the collection, to compare with the one handed out. Were both the same
    // object, freeing the returned contents would leave the collection with a freed string.
    const atom *held = (const atom *)linklist_getindex(c->c_contents, 0);
    EXPECT_NE(atom_getobj(&first), atom_getobj(held)); // a copy the caller frees
    object_free(contents);
    t_dictionary *tester = nullptr;
    collection_maketestdictionary(c, &tester);
    // Both kinds give the same sort of key, so looking up a file doesn't depend on how its name
    // was stored.
    EXPECT_EQ(keys_of(tester), (std::vector<std::string>{"x y.wav=1", "z.wav=1"}));
    object_free(tester);
    object_free(c);
}

TEST(Collection, MembershipOfContainersAndUnknownCollectionsIsEmpty)
{
    for (const char *json : {kDrums, R"({"name":"u","contents":["x.wav"]})"}) {
        t_collection *c = from_json(json);
        ASSERT_NE(c, nullptr);
        t_dictionary *tester = nullptr;
        // Having no members is no error here: the call gives 0 and an empty dictionary, which the
        // caller frees as usual. The names inside kDrums don't count as members of the container.
        EXPECT_EQ(collection_maketestdictionary(c, &tester), 0);
        ASSERT_NE(tester, nullptr);
        EXPECT_TRUE(keys_of(tester).empty()) << json;
        object_free(tester);
        object_free(c);
    }
}
