/*
** The browser's searches (see unibrowser_search.h): fixed heads (SELECT texts) joined to the conditions of
** the search language, run bound on the file database's reading connection, the rows handed back as
** dictionaries.
** Invariants: no query text holds a value typed by the user or read from a file (they are bound); a search
** stores into the result only after its query ran; the object of the day ends after one pass over its rows.
*/
#include "browser/search/unibrowser_search.h"

#include "browser/collections/collection.h"
#include "browser/db/plixdb.h"
#include "browser/search/search_language.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// Posted by database() alone; code that calls plixdb_getdb() directly, as the single snippet
// lookup does, stays silent when there is no connection.
const char *const kNoDatabase = "browser error: can't open the database.";

t_database *database(void)
{
    t_database *db = plixdb_getdb();
    if (!db)
        error("%s", kNoDatabase);
    return db;
}

// Runs a piece with its values bound in list order, the first value going to the first "?". On 0
// the caller must free *out; on -1 *out is null and a partly delivered result has already been
// released, so callers have nothing to clean up.
long run(t_database *db, const t_sqlpiece &q, t_db_result **out)
{
    // These pointers lead into q's own strings, so q must stay unchanged until the call returns.
    std::vector<const char *> v;
    v.reserve(q.values.size());
    for (const std::string &s : q.values)
        v.push_back(s.c_str());
    *out = nullptr;
    long err = db_query_bound(db, out, q.text.c_str(), static_cast<long>(v.size()), v.data());
    if (err != 0 || !*out) {
        if (*out)
            object_free(*out);
        *out = nullptr;
        return -1;
    }
    return 0;
}

// Widens an open condition to things that belong to a project open right now. The caller must have
// written "(_status IS ''" and must close that parenthesis afterwards: an open project named set1
// adds " OR _status IS ?" with the value "project:set1". With no list bound to the symbol, nothing
// is added and the condition still closes properly.
void addprojectstatus(t_sqlpiece *p)
{
    // A symbol can have an object of another kind bound to it, so the class is checked before the
    // cast to a list.
    object *projects = gensym("##currently_open_projects##")->s_thing;
    if (!projects || object_classname(projects) != gensym("linklist"))
        return;
    auto *list = reinterpret_cast<t_linklist *>(projects);
    for (long i = 0; i < static_cast<long>(linklist_getsize(list)); i++) {
        symbol *name = object_attr_getsym(linklist_getindex(list, i), gensym("name"));
        if (!name)
            continue;
        p->text += " OR _status IS ?";
        p->values.push_back(std::string("project:") + name->s_name);
    }
}

// Turns a missing field into "", which lets callers test *s without a null check. No copy is made,
// so the text must be used before the result is freed.
const char *field(t_db_result *r, long rec, long f)
{
    const char *s = db_result_string(r, rec, f);
    return s ? s : "";
}

// Read-only is also the answer when the path can't be converted to a native name, or when access()
// fails for another reason, such as a folder that is gone.
bool folder_readonly(short path)
{
    char name[MAX_PATH_CHARS] = {0}, native[MAX_PATH_CHARS] = {0};
    if (path_topathname(path, "", name) != 0 ||
        path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return true;
    return access(native, W_OK) != 0;
}

// A plain substring test, not a JSON parse: it depends on the exact spacing around the colon. The
// pattern has no closing quote, so a longer type that merely begins with these letters matches
// too.
bool kolvo_mark(const char *meta)
{
    return meta && std::strstr(meta, "\"type\" : \"kolvo") != nullptr;
}

// The snippet's "snippetinfo" dictionary read from its file, as a new copy, or null.
t_dictionary *snippetinfo_of(const char *filename, short path)
{
    t_dictionary *file = nullptr;
    if (dictionary_read(filename, path, &file) != 0 || !file)
        return nullptr;
    object *patcher = nullptr, *info = nullptr;
    t_dictionary *copy = nullptr;
    // The dictionaries found here still belong to the file's dictionary, hence the clone: it
    // outlives the release of the file just below. A file lacking either level gives null.
    if (dictionary_getdictionary(file, gensym("patcher"), &patcher) == 0 && patcher &&
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(patcher), gensym("snippetinfo"), &info) == 0 &&
        info)
        copy = dictionary_clone(reinterpret_cast<t_dictionary *>(info));
    object_free(file);
    return copy;
}

// An example snippet of the object: a snippet file named after it followed by " Example".
bool has_example(t_database *db, const char *object)
{
    t_sqlpiece q;
    q.text = "SELECT _id FROM _things WHERE _kind IS 'snippetfile' AND _status IS '' AND _name IS ?";
    // For an object named gate the bound value is "gate Example", compared as a whole name and not
    // as a pattern.
    q.values.push_back(std::string(object) + " Example");
    t_db_result *r = nullptr;
    if (run(db, q, &r) != 0)
        return false;
    bool found = db_result_numrecords(r) > 0;
    object_free(r);
    return found;
}

// True when the name, or a later word in it, begins with the prefix. Only the name is lowercased
// here, so the prefix must arrive in lower case. "Big Drums" matches "dru" through " dru", while
// "Kick-Drums" does not, because only a space starts a new word. An empty prefix matches
// everything.
bool matches_prefix(const std::string &name, const std::string &prefix)
{
    if (prefix.empty())
        return true;
    std::string l = searchtext_tolower(name);
    return l.compare(0, prefix.size(), prefix) == 0 || l.find(" " + prefix) != std::string::npos;
}

// Builds the array only at the first hit, so null means no match and callers can leave out the key
// altogether instead of storing an empty list. Null entries in names are skipped.
t_atomarray *matching(symbol **names, long count, const std::string &prefix)
{
    t_atomarray *out = nullptr;
    for (long i = 0; i < count; i++) {
        if (!names[i] || !matches_prefix(names[i]->s_name, prefix))
            continue;
        if (!out)
            out = atomarray_new(0, nullptr);
        if (!out)
            return nullptr;
        atom a;
        atom_setsym(&a, names[i]);
        atomarray_appendatom(out, &a);
    }
    return out;
}

// Names the folder that encloses the given one: the first lookup yields the parent, the second the
// parent's name. For a folder Foo/collections the answer is "Foo". A failed lookup or a missing
// parent gives "", which callers treat as a reason to skip the folder.
std::string package_name_of(short folder)
{
    char name[MAX_PATH_CHARS] = {0}, pkg[MAX_PATH_CHARS] = {0};
    short parent = 0, up = 0;
    if (path_getname(folder, name, &parent) != 0 || !parent || path_getname(parent, pkg, &up) != 0)
        return "";
    return pkg;
}

// Completes collection names without a database query. The result's "sqlresult" becomes a
// dictionary with up to three keys: "collections" (user), "norvane" (factory) and "packages", an
// array of one-key dictionaries that map a package name to its matching collections.
void autocomplete_collections(const std::string &typed, t_dictionary *result)
{
    std::string prefix = searchtext_tolower(typed);
    // Only the name part of name@owner is compared, so "dru@ann" searches for "dru". A text that
    // starts with "@" leaves an empty prefix and lists every name.
    size_t at = prefix.find('@');
    if (at != std::string::npos)
        prefix = prefix.substr(0, at);
    t_dictionary *out = dictionary_new();
    if (!out)
        return;
    for (long source : {static_cast<long>(COLLECTION_SOURCE_USER), static_cast<long>(COLLECTION_SOURCE_FACTORY)}) {
        t_atomarray *names = nullptr;
        if (collection_getallnames(&names, source) != 0 || !names) {
            if (names)
                object_free(names);
            continue;
        }
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        // Symbols outlive the array that listed them, so names can be freed while the matches
        // built from it stay valid.
        std::vector<symbol *> syms;
        for (long i = 0; i < ac; i++)
            if (atom_gettype(av + i) == A_SYM)
                syms.push_back(atom_getsym(av + i));
        t_atomarray *m = matching(syms.data(), static_cast<long>(syms.size()), prefix);
        object_free(names);
        if (m)
            dictionary_appendatomarray(out, gensym(source == COLLECTION_SOURCE_USER ? "collections" : "norvane"),
                                       reinterpret_cast<object *>(m));
    }
    t_linklist *folders = packages_createsubpathlist("collections", 0);
    if (folders && linklist_getsize(folders) > 0) {
        t_atomarray *packages = atomarray_new(0, nullptr);
        if (packages) {
            atomarray_flags(packages, ATOMARRAY_FLAG_FREECHILDREN);
            for (long i = 0; i < static_cast<long>(linklist_getsize(folders)); i++) {
                // The list's slots carry folder numbers rather than pointers to objects, so the
                // value is narrowed back to a path id and must not be dereferenced.
                short folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i)));
                std::string pkg = package_name_of(folder);
                long count = 0;
                symbol **names = nullptr;
                if (pkg.empty() || collection_getnamesinvol(nullptr, folder, &count, &names) != 0)
                    continue;
                t_atomarray *m = matching(names, count, prefix);
                // Frees just the array of pointers; the symbols it named are now held by m where
                // they matched.
                if (names)
                    sysmem_freeptr(names);
                if (!m)
                    continue;
                t_dictionary *one = dictionary_new();
                dictionary_appendatomarray(one, gensym(pkg.c_str()), reinterpret_cast<object *>(m));
                atom a;
                atom_setobj(&a, one);
                atomarray_appendatom(packages, &a);
            }
            dictionary_appendatomarray(out, gensym("packages"), reinterpret_cast<object *>(packages));
        }
    }
    if (folders)
        object_free(folders);
    dictionary_appenddictionary(result, gensym("sqlresult"), reinterpret_cast<object *>(out));
}

} // namespace

// Stores the rows under "sqlresult" as an array of dictionaries keyed by column name. Values go in
// as strings, numbers included, and a null column becomes "". The array is flagged to free its
// children, so the row dictionaries go away with it. The result stays the caller's to free.
void db_result_to_dictionary(t_db_result *result, t_dictionary *d)
{
    t_atomarray *rows = atomarray_new(0, nullptr);
    if (!rows || !d)
        return;
    atomarray_flags(rows, ATOMARRAY_FLAG_FREECHILDREN);
    long records = db_result_numrecords(result), fields = db_result_numfields(result);
    // Column symbols are looked up once before the loop over the rows, since they are the same for
    // each record.
    std::vector<symbol *> names;
    for (long j = 0; j < fields; j++) {
        const char *name = db_result_fieldname(result, j);
        names.push_back(gensym(name ? name : ""));
    }
    // If a row can't be allocated, the loop stops and the rows gathered so far are still
    // delivered.
    for (long i = 0; i < records; i++) {
        t_dictionary *row = dictionary_new();
        if (!row)
            break;
        for (long j = 0; j < fields; j++)
            dictionary_appendstring(row, names[static_cast<size_t>(j)], field(result, i, j));
        atom a;
        atom_setobj(&a, row);
        atomarray_appendatom(rows, &a);
    }
    dictionary_appendatomarray(d, gensym("sqlresult"), reinterpret_cast<object *>(rows));
}

// Parses and normalises the text, joins its conditions to the fixed head and runs the query.
// Returns -1 with the result untouched if the text has no tokens, no condition comes out, or the
// query fails. On 0 the result holds "sqlresult", "optimized" (the normalised text) and "elements"
// (the searched values).
long unibrowser_search_dosearch(const char *text, t_dictionary *result)
{
    if (!result)
        return -1;
    // The status parenthesis is left open for the open projects and closed right after them. The
    // head then ends in " AND ", so it is valid SQL only once a condition follows.
    t_sqlpiece head;
    head.text = "SELECT DISTINCT _filename, _kind, _type, _typedesc, _added, _created, _modified, _tags, _path, _name, "
                "_desc, _package, _icon FROM _things WHERE (_filename IS NOT NULL AND (_status IS ''";
    addprojectstatus(&head);
    head.text += ") AND _kind NOT IN ('folder', 'application')) AND ";
    t_dictionary *elements = dictionary_new();
    t_linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text);
    if (!elements || !tokens || linklist_getsize(tokens) == 0) {
        if (elements)
            object_free(elements);
        if (tokens)
            object_free(tokens);
        return -1;
    }
    t_string *optimized = string_new("");
    // Must run before parsing: it regroups the kind: and package: terms in the same token list
    // that the parser reads below.
    unibrowser_search_optimize(tokens, optimized, elements, nullptr);
    string_chop(optimized, 1);
    // Points into optimized, so that string may be freed only after the last use of o.
    const char *o = string_getptr(optimized);
    // Documentation is hidden from ordinary searches. A plain "drums" gets the extra exclusion,
    // whereas "kind:", "collection:" or "lastadded:" anywhere in the normalised text leaves the
    // documentation kinds in reach.
    if (!std::strstr(o, "kind:") && !std::strstr(o, "collection:") && !std::strstr(o, "lastadded:"))
        head.text += std::string(" (_kind NOT IN ") + unibrowser_dockinds + ") AND ";
    t_unibrowser_queryinfo qi(tokens, false);
    qi.head = head;
    // Any value but 0 means that nothing follows the head's trailing AND, so in that case the
    // database isn't even opened.
    long r = unibrowser_search_parse(&qi, nullptr);
    // qi does not own the list and still points to it after this. The query text is put together
    // from the strings gathered during parsing, so do not parse with qi again.
    object_free(tokens);
    t_database *db = r == 0 ? database() : nullptr;
    t_db_result *rows = nullptr;
    if (!db || run(db, qi.querystring(), &rows) != 0) {
        object_free(optimized);
        object_free(elements);
        return -1;
    }
    db_result_to_dictionary(rows, result);
    dictionary_appendstring(result, gensym("optimized"), o);
    object_free(optimized);
    // Hands elements over to the result, which is why only the failure paths free it.
    dictionary_appenddictionary(result, gensym("elements"), reinterpret_cast<object *>(elements));
    object_free(rows);
    return 0;
}

// Completes the last item of a comma-separated text, with the earlier items as filters. Mode 0
// returns matching files as row dictionaries, mode 1 an array of tag symbols, mode 2 collection
// names. Returns 0 for modes 0 and 1, 1 for mode 2, and -1 for empty text, an unknown mode or a
// failed query.
long unibrowser_search_autocomplete_dosearch(long mode, const char *text, t_dictionary *result)
{
    if (!text || !*text || !result)
        return -1;
    std::vector<std::string> items = searchtext_split(text, ",");
    if (items.empty())
        return -1;
    // Rewrites the finished items as search language. An item containing a space needs quotes or
    // it would split into several terms: "kind:audio file,dru" becomes kind:"audio file" dru.
    // Values that already start with a quote or a parenthesis are left as typed.
    std::string context;
    for (size_t i = 0; i + 1 < items.size(); i++) {
        std::string item = items[i];
        if (i)
            context += " ";
        if (item.find(' ') != std::string::npos) {
            size_t colon = item.find(':');
            std::string value = colon == std::string::npos ? item : item.substr(colon + 1);
            if (!value.empty() && value[0] != '"' && value[0] != '(') {
                std::string before = colon == std::string::npos ? "" : item.substr(0, colon + 1);
                item = before + "\"" + value + "\"";
            }
        }
        context += item;
    }
    std::string prefix = searchtext_tolower(searchtext_trim(items.back()));
    context += " " + prefix;
    // Collections ignore the earlier items, so this branch leaves before any parsing or database
    // work. It returns 1 even when no name matched.
    if (mode == 2) {
        autocomplete_collections(searchtext_unquote(prefix), result);
        return 1;
    }
    if (mode != 0 && mode != 1)
        return -1;
    // Two forms of the typed prefix are in use: this escaped one for LIKE patterns, and further
    // down an unescaped one for comparing strings directly.
    std::string e = searchtext_escape_forlike(searchtext_unquote(prefix));
    t_linklist *tokens = unibrowser_search_searchstring_to_tokenlist(context.c_str());
    if (!tokens || linklist_getsize(tokens) == 0) {
        if (tokens)
            object_free(tokens);
        return -1;
    }
    t_unibrowser_queryinfo qi(tokens, false);
    // The return value can be ignored here because an empty condition text is tested for before it
    // is joined to the query.
    unibrowser_search_parse(&qi, nullptr);
    object_free(tokens);
    t_sqlpiece q;
    if (mode == 1) {
        // A tag can start the field, follow a space or follow a comma. For "dar" the patterns are
        // "dar%", "% dar%" and "%,dar%", which find "dark,drone", "very dark" and "drone,dark".
        q.text = "SELECT DISTINCT _tags FROM _things WHERE (";
        searchtext_like(&q, "_tags", "", e, "%");
        q.text += "OR ";
        searchtext_like(&q, "_tags", "% ", e, "%");
        q.text += "OR ";
        searchtext_like(&q, "_tags", "%,", e, "%");
        q.text += ")";
    } else {
        q.text = "SELECT _filename, _desc, _kind FROM _things WHERE (_filename IS NOT NULL AND (_status IS ''";
        addprojectstatus(&q);
        q.text += ") AND _kind NOT IN ('folder', 'application')) AND (";
        searchtext_like(&q, "_filename", "", e, "%");
        // Short input would match far too much in the middle of names, so the reach grows with the
        // length in bytes of the escaped text. One byte matches only the start of a file name, two
        // also match after a space, hyphen, dot or underscore, and three or more match anywhere.
        if (e.size() >= 3) {
            q.text += " OR ";
            searchtext_like(&q, "_filename", "%", e, "%");
        } else if (e.size() == 2) {
            for (const char *pre : {"% ", "%-", "%.", "%\\_"}) {
                q.text += " OR ";
                searchtext_like(&q, "_filename", pre, e, "%");
            }
        }
        q.text += ")";
    }
    t_sqlpiece cond = qi.querystring();
    if (!cond.text.empty()) {
        // The parentheses keep an OR among the filters from widening the head. append() adds the
        // filter values after those already in q, in step with the order of the "?" in the text.
        q.text += " AND (";
        q.append(cond);
        q.text += ")";
    }
    t_database *db = database();
    t_db_result *rows = nullptr;
    if (!db || run(db, q, &rows) != 0)
        return -1;
    if (mode == 0) {
        db_result_to_dictionary(rows, result);
    } else {
        std::string p = searchtext_unquote(prefix);
        // The vector keeps the order in which tags were found, while the set drops repeats. Equal
        // texts give the same symbol, so comparing pointers is enough.
        std::vector<symbol *> found;
        std::set<symbol *> seen;
        // A row carries the whole tag list of a thing, including tags that did not match. For
        // "dar" the row "dark,drone" passes the query, but only "dark" survives this second test.
        for (long i = 0; i < db_result_numrecords(rows); i++)
            for (const std::string &piece : searchtext_split(field(rows, i, 0), ",")) {
                std::string l = searchtext_tolower(searchtext_trim(piece));
                if (l.compare(0, p.size(), p) != 0 && l.find(" " + p) == std::string::npos)
                    continue;
                symbol *s = gensym(piece.c_str());
                if (seen.insert(s).second)
                    found.push_back(s);
            }
        t_atomarray *arr = atomarray_new(0, nullptr);
        for (symbol *s : found) {
            atom a;
            atom_setsym(&a, s);
            atomarray_appendatom(arr, &a);
        }
        dictionary_appendatomarray(result, gensym("sqlresult"), reinterpret_cast<object *>(arr));
    }
    object_free(rows);
    return 0;
}

namespace {

// Writes one parenthesised group that matches the text at the start of a word in _name, or after a
// separator in _refs. Adds nine values: five for _name and four for _refs. The argument must
// already be escaped for LIKE.
void name_patterns(t_sqlpiece *q, const std::string &e)
{
    q->text += "(";
    searchtext_like(q, "_name", "", e, "%");
    // The last entry reaches the database as %\_ and stands for a literal underscore; without the
    // backslash it would match any character.
    for (const char *pre : {"% ", "%.", "%-", "%\\_"}) {
        q->text += "OR ";
        searchtext_like(q, "_name", pre, e, "%");
    }
    for (const char *pre : {"%:", "%.", "%-", "%\\_"}) {
        q->text += "OR ";
        searchtext_like(q, "_refs", pre, e, "%");
    }
    q->text += ") ";
}

} // namespace

// Finds snippets by id or by text and stores their info dictionaries in the result under their
// file names. A nonzero id takes precedence and the text is then ignored. Returns 0 only if at
// least one snippet was stored.
long unibrowser_search_snippets_dosearch(long id, const char *text, t_dictionary *result, long exact)
{
    if (!result || (id == 0 && (!text || !*text)))
        return -1;
    t_database *db = database();
    if (!db)
        return -1;
    t_sqlpiece q;
    q.text = "SELECT _filename, _path, _id, _meta FROM _things WHERE _kind IS 'snippetfile' AND _status IS '' AND (";
    if (id != 0) {
        q.text += "_id IS ?";
        // Bound values are strings throughout, so the number travels as decimal text.
        q.values.push_back(std::to_string(id));
    } else if (exact) {
        // Exact mode wants the whole name, or the text as a complete entry between colons in
        // _refs: "gate" matches ":gate:" but not ":gated:".
        q.text += "(_name IS ? OR ";
        q.values.push_back(text);
        searchtext_like(&q, "_refs", "%:", searchtext_escape_forlike(text), ":%");
        q.text += ") ";
    } else {
        name_patterns(&q, searchtext_escape_forlike(text));
        // Text of several words is tried whole and then word by word, all joined with OR. "snare
        // roll" therefore also finds snippets that contain only "snare" or only "roll".
        if (std::strchr(text, ' '))
            for (const std::string &w : searchtext_split(text, " ")) {
                q.text += " OR ";
                name_patterns(&q, searchtext_escape_forlike(w));
            }
    }
    q.text += ")";
    t_db_result *rows = nullptr;
    if (run(db, q, &rows) != 0)
        return -1;
    long stored = 0;
    for (long i = 0; i < db_result_numrecords(rows); i++) {
        const char *filename = field(rows, i, 0), *folder = field(rows, i, 1);
        // The row only tells where to look; the info itself comes from the file. Rows without a
        // name or folder, and files that can't be resolved or read, are skipped without failing
        // the search.
        if (!*filename || !*folder)
            continue;
        char full[MAX_PATH_CHARS * 2];
        std::snprintf(full, sizeof full, "%s/%s", folder, filename);
        short path = 0;
        char name[MAX_PATH_CHARS] = {0};
        if (path_frompathname(full, &path, name) != 0 || !path)
            continue;
        t_dictionary *info = snippetinfo_of(name, path);
        if (!info)
            continue;
        // The "readonly" and "kolvosnippet" keys exist only when they apply, so their absence
        // means no.
        if (folder_readonly(path))
            dictionary_appendlong(info, gensym("readonly"), 1);
        dictionary_appendlong(info, gensym("id"), db_result_long(rows, i, 2));
        if (kolvo_mark(field(rows, i, 3)))
            dictionary_appendlong(info, gensym("kolvosnippet"), 1);
        // Results are keyed by file name alone. When two folders hold a file of the same name, the
        // later row replaces the earlier one.
        dictionary_deleteentry(result, gensym(filename));
        dictionary_appenddictionary(result, gensym(filename), reinterpret_cast<object *>(info));
        stored++;
    }
    object_free(rows);
    return stored ? 0 : -1;
}

// Returns a new dictionary that the caller must free, or null. The file must both be found on disk
// and have a current snippet row in the database; info read from a file without such a row is
// discarded.
t_dictionary *unibrowser_search_getsnippetdictionary(const char *name)
{
    // Refusing overlong names here means the copy into buf is never cut short and so can't name a
    // different file.
    if (!name || std::strlen(name) >= MAX_PATH_CHARS)
        return nullptr;
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, "%s", name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buf, &path, &type, nullptr, 0) != 0)
        return nullptr;
    t_dictionary *copy = snippetinfo_of(buf, path);
    if (!copy)
        return nullptr;
    t_database *db = plixdb_getdb();
    char folder[MAX_PATH_CHARS] = {0}, dbform[MAX_PATH_CHARS] = {0};
    t_db_result *rows = nullptr;
    bool ok = false;
    if (db && path_topathname(path, "", folder) == 0 &&
        path_nameconform(folder, dbform, PATH_STYLE_PLIX, PATH_TYPE_PLIXDB) == 0) {
        // _path is compared for equality, so trailing slashes are stripped: "Nrv:/docs/" becomes
        // "Nrv:/docs". The size test keeps a lone "/" from turning into an empty text.
        std::string f = dbform;
        while (f.size() > 1 && f.back() == '/')
            f.pop_back();
        t_sqlpiece q;
        q.text = "SELECT DISTINCT _id, _meta FROM _things WHERE _status IS '' AND _kind IS 'snippetfile' AND "
                 "_filename IS ? AND _path IS ?";
        q.values = {buf, f};
        if (run(db, q, &rows) == 0 && db_result_numrecords(rows) > 0) {
            dictionary_appendlong(copy, gensym("id"), db_result_long(rows, 0, 0));
            if (folder_readonly(path))
                dictionary_appendlong(copy, gensym("readonly"), 1);
            if (kolvo_mark(field(rows, 0, 1)))
                dictionary_appendlong(copy, gensym("kolvosnippet"), 1);
            ok = true;
        }
    }
    // A query that succeeds with no records still delivers a result object, so it is released
    // whether or not a row was found.
    if (rows)
        object_free(rows);
    if (!ok) {
        object_free(copy);
        return nullptr;
    }
    return copy;
}

// Gathers the collections by origin. "factory" and "collections" appear only when their lists
// exist, whereas "packages" is stored even if it is empty.
long unibrowser_search_collection_getall(t_dictionary *result)
{
    if (!result)
        return -1;
    t_atomarray *factory = nullptr, *user = nullptr;
    collection_getall(&factory, COLLECTION_SOURCE_FACTORY);
    if (factory)
        dictionary_appendatomarray(result, gensym("factory"), reinterpret_cast<object *>(factory));
    collection_getall(&user, COLLECTION_SOURCE_USER);
    if (user)
        dictionary_appendatomarray(result, gensym("collections"), reinterpret_cast<object *>(user));
    t_atomarray *packages = atomarray_new(0, nullptr);
    if (!packages)
        return -1;
    atomarray_flags(packages, ATOMARRAY_FLAG_FREECHILDREN);
    t_linklist *folders = packages_createsubpathlist("collections", 0);
    for (long i = 0; folders && i < static_cast<long>(linklist_getsize(folders)); i++) {
        short folder = static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(folders, i)));
        std::string pkg = package_name_of(folder);
        if (pkg.empty())
            continue;
        t_atomarray *contents = collection_getatomarrayforvol(nullptr, folder);
        if (!contents)
            continue;
        // Packages with an empty list get no entry, and the array obtained for them has no other
        // owner, so it is freed here.
        if (atomarray_getsize(contents) == 0) {
            object_free(contents);
            continue;
        }
        // A package is presented as a container: its name, the type "container" and its
        // collections under "contents". The entry takes over the contents array.
        t_dictionary *entry = dictionary_new();
        dictionary_appendsym(entry, gensym("name"), gensym(pkg.c_str()));
        dictionary_appendsym(entry, gensym("type"), gensym("container"));
        dictionary_appendatomarray(entry, gensym("contents"), reinterpret_cast<object *>(contents));
        atom a;
        atom_setobj(&a, entry);
        atomarray_appendatom(packages, &a);
    }
    if (folders)
        object_free(folders);
    dictionary_appendatomarray(result, gensym("packages"), reinterpret_cast<object *>(packages));
    return -1;
}

// Picks the object of the day and stores its "name" and "description". Returns 0 whenever the
// query ran, even if no object qualified, so callers must check for the keys to learn whether
// there is a pick.
long unibrowser_search_ootd(t_dictionary *result)
{
    t_database *db = database();
    if (!db)
        return -1;
    t_sqlpiece q;
    // Takes objects that are not aliases and have a reference page in one of the listed packages.
    // The group of path conditions stays open so that the repository folder can be added as an
    // alternative; two closing parentheses then end the group and the inner SELECT.
    q.text = "SELECT _name, _desc FROM _things WHERE _status IS '' AND _kind IS 'object' AND _aliasof IS NULL AND "
             "_name IN (SELECT _name from _things WHERE _kind IS 'reffile' AND _status IS '' AND _package in "
             "('Plix', 'Qor', 'Glimr', 'Plix for Tarvix') AND (_path LIKE 'Nrv:/docs%'";
    if (const char *repos = plixdb_nrvrepos()) {
        q.text += " OR ";
        searchtext_like(&q, "_path", "", searchtext_escape_forlike(repos), "/plixqor-misc/p5-docs/refpages/%");
    }
    q.text += "))";
    t_db_result *rows = nullptr;
    if (run(db, q, &rows) != 0)
        return -1;
    long n = db_result_numrecords(rows);
    if (n > 0 && result) {
        // Today's local midnight seeds a generator of our own; one pass over the rows in its order finds
        // the first object with an example, so the pick ends even when none has one.
        time_t now = std::time(nullptr);
        struct tm day = {};
        localtime_r(&now, &day);
        day.tm_hour = day.tm_min = day.tm_sec = 0;
        // Clearing hour, minute and second takes the time of day out of the seed, so the order
        // doesn't change with every call.
        std::mt19937 gen(static_cast<uint32_t>(mktime(&day)));
        std::vector<long> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0L);
        std::shuffle(order.begin(), order.end(), gen);
        // Each step costs one more query, made only until an object with an example turns up.
        // Shuffling indices rather than drawing at random means no row is tried twice.
        for (long i : order) {
            const char *name = field(rows, i, 0);
            if (*name && has_example(db, name)) {
                dictionary_appendstring(result, gensym("name"), name);
                dictionary_appendstring(result, gensym("description"), field(rows, i, 1));
                break;
            }
        }
    }
    object_free(rows);
    return 0;
}
