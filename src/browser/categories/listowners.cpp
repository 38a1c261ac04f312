/*
** The collection and operator owners (see listowners.h).
*/
#include "browser/categories/listowners.h"

#include "browser/categories/ownerkit.h"
#include "browser/collections/collection.h"
#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "browser/registry/categoryowner.h"
#include "browser/search/unibrowser_search.h"
#include "data/translate/translate.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- shared ----

// Keeps a name for a search text: it begins with the text, or (for a text of more than 2 characters)
// holds it; an empty text keeps everything.
bool listowner_keeps(const std::string &name, const std::string &text)
{
    if (text.empty())
        return true;
    // The comparison is byte by byte and so tells upper from lower case; the collections lower
    // both sides before they call, the operators pass names and text as they stand. A name shorter
    // than the text cannot match here.
    if (name.compare(0, text.size(), text) == 0)
        return true;
    // For example "abs" keeps "cabs", found at position 1, while "ab" keeps "abs" by its beginning
    // but drops "cabs".
    return text.size() > 2 && name.find(text) != std::string::npos;
}

// Reads an atom as text, whether it holds a symbol or a string object, and copies it, so *out
// outlives the array the atom came from. Any other atom answers false and leaves *out as it was.
bool listowner_text(const atom *a, std::string *out)
{
    if (a->a_type == A_SYM && a->a_w.w_sym) {
        *out = a->a_w.w_sym->s_name;
        return true;
    }
    if (a->a_type == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == gensym("string")) {
        // A std::string must not be assigned from a null pointer, so that becomes the empty text.
        // The answer is still true, which is why the callers test for an empty name themselves.
        const char *t = string_getptr((t_string *)a->a_w.w_obj);
        *out = t ? t : "";
        return true;
    }
    return false;
}

// Shared by the operator and collection classes as their "createpreviewcomponent": the null answer
// means there is no component.
void listowner_nopreview(object *, object *, object **out)
{
    *out = nullptr;
}

// ---- the operator owners ----

struct OperatorPlan {
    // What differs between the two operator owners; the code below is the same for both and reads
    // these through x->plan.
    const char *classname, *key, *ns, *description, *errorname;
};

// The position here is the template argument N of operatorowner_new and operatorowner_setup. A
// further row would also need a slot in s_operator_classes and a setup function of its own.
const OperatorPlan s_operator_plans[] = {
    {"kolvoop_gmr_categoryowner", "browsekolvoop_gmr", "gmr.kolvo", "Kolvo Glmr Operators", "kolvoop_gmr"},
    {"kolvoop_dsp_categoryowner", "browsekolvoop_dsp", "dsp.kolvo", "Kolvo DSP Operators", "kolvoop_dsp"},
};

// Held behind a pointer because object_alloc hands out plain memory: new runs the constructors of
// these members and operatorowner_free runs their destructors with delete.
struct OperatorData {
    bool finalized = false;
    bool said = false;
    std::vector<std::string> classnames; // the namespace's, sorted, without "newobj"
    std::vector<symbol *> categories;    // the operator dictionary's keys, at most OWNERKIT_MAXTABS
    // The category and the text are what "query" leaves behind for "results", which does the
    // actual filtering.
    symbol *category = nullptr;
    std::string text;
    // "nthresult" hands out pointers into these strings, so they must not change between two calls
    // of "results".
    std::vector<std::string> rows;
    // Both are kept here because "filter" and "makedetails" answer a bare character pointer that
    // has to stay valid after they return.
    std::string display, details;
    t_dictionary *tabs = nullptr;
};

struct t_operatorowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    const OperatorPlan *plan;
    OperatorData *d;
};

// One class per plan, null until its setup has run; operatorowner_new<N> allocates from slot N.
plixclass *s_operator_classes[2] = {nullptr, nullptr};

// The operator dictionary bound to the namespace's symbol, or null (said).
t_dictionary *operator_dictionary(t_operatorowner *x)
{
    // Looked up again at each call, so a dictionary bound or replaced later is picked up. The
    // owner only borrows it and must not free it.
    object *thing = gensym(x->plan->ns)->s_thing;
    if (thing && object_classname(thing) == gensym("dictionary"))
        return (t_dictionary *)thing;
    error("%s can't get operator dictionary", x->plan->errorname);
    return nullptr;
}

void operatorowner_free(t_operatorowner *x)
{
    // The tab dictionary is the owner's own, made by ownerkit_tabs, and goes before the data that
    // points to it.
    if (x->d && x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

// Leaves *out untouched, so no base statement is answered: the names come from the class registry
// and the bound dictionary.
void operatorowner_basequery(t_operatorowner *, long, const t_categoryowner_sql **) {}

void operatorowner_finalize(t_operatorowner *x)
{
    long count = 0;
    symbol **names = nullptr;
    // Unlike the collection owner's, this "finalize" may run again at any time: it empties the
    // list and gathers the class names anew.
    x->d->classnames.clear();
    if (class_namespace_getclassnames(gensym(x->plan->ns), &count, &names) == 0 && names) {
        bool removed = false;
        for (long i = 0; i < count; i++) {
            // Symbols are unique per name, so comparing pointers compares the names.
            if (!removed && names[i] == gensym("newobj")) {
                removed = true; // the first "newobj" only
                continue;
            }
            x->d->classnames.push_back(names[i]->s_name);
        }
        // The array is the caller's to free; the symbols in it are not.
        sysmem_freeptr(names);
    }
    // Sorted by bytes, so a capital comes before a small letter: "Zed" stands before "add". This
    // is the order "results" shows when no category is chosen.
    std::sort(x->d->classnames.begin(), x->d->classnames.end());
    x->d->finalized = true;
}

void operatorowner_filtertab(t_operatorowner *x, t_dictionary **out)
{
    // Rebuilds tabs and categories together, because a tab number is later turned into a category
    // by position alone. Without an operator dictionary the key list stays empty and the tabs are
    // made from no categories.
    x->d->categories.clear();
    std::vector<symbol *> keys;
    if (t_dictionary *ops = operator_dictionary(x)) {
        long n = 0;
        symbol **k = nullptr;
        if (dictionary_getkeys_ordered(ops, &n, &k) == 0) {
            keys.assign(k, k + n);
            // The keys were copied into the vector just before, so the dictionary's key array can
            // go back at once.
            dictionary_freekeys(ops, n, k);
        }
    }
    // The dictionary given out by an earlier "filtertab" dies here; a caller must not hold on to
    // it across calls.
    if (x->d->tabs)
        object_free(x->d->tabs);
    x->d->tabs = ownerkit_tabs(true, keys, x->plan->classname, &x->d->said);
    // The tabs after "All" are the categories kept.
    const size_t kept = std::min(keys.size(), (size_t)OWNERKIT_MAXTABS - 1);
    // One place of OWNERKIT_MAXTABS goes to "All", hence the minus one above. The list is cut at
    // the same point as the tabs so that a category without a tab cannot be chosen.
    x->d->categories.assign(keys.begin(), keys.begin() + (long)kept);
    *out = x->d->tabs;
}

void operatorowner_ouc_dictionary(t_operatorowner *x, long tab, long, t_dictionary **out)
{
    // Tab 0 is "All" and has no category; tab 3 is categories[2]. A tab outside the list is
    // treated like "All" and gives a null name.
    symbol *name = tab >= 1 && tab <= (long)x->d->categories.size() ? x->d->categories[(size_t)(tab - 1)] : nullptr;
    *out = ownerkit_category(name);
}

void operatorowner_query(t_operatorowner *x, symbol *text, t_dictionary *extra, const t_categoryowner_sql **out)
{
    // Only notes what was asked and answers no statement. A null text counts as empty, which keeps
    // each name.
    x->d->text = text ? text->s_name : "";
    x->d->category = ownerkit_getcategory(extra);
    *out = nullptr;
}

void operatorowner_results(t_operatorowner *x, long *rows, long *fields)
{
    // Emptied before the dictionary is looked for, so a missing one gives 0 rows and not those of
    // the last query.
    x->d->rows.clear();
    *rows = 0;
    *fields = 1;
    // Needed even when no category is chosen: without the dictionary the class names are not
    // listed either.
    t_dictionary *ops = operator_dictionary(x);
    if (!ops)
        return;
    std::vector<std::string> candidates;
    t_dictionary *inner = nullptr;
    // A category that has an inner dictionary lists that dictionary's keys in their own order. No
    // category, or one the dictionary does not hold, falls through to the sorted class names of
    // the namespace.
    if (x->d->category && x->d->category->s_name[0] &&
        dictionary_getdictionary(ops, x->d->category, (object **)&inner) == 0 && inner) {
        long n = 0;
        symbol **k = nullptr;
        if (dictionary_getkeys_ordered(inner, &n, &k) == 0) {
            for (long i = 0; i < n; i++)
                candidates.push_back(k[i]->s_name);
            // The candidates are copies, so the keys can be released before the filtering below.
            dictionary_freekeys(inner, n, k);
        }
    } else {
        candidates = x->d->classnames;
    }
    for (const std::string &c : candidates)
        if (listowner_keeps(c, x->d->text))
            x->d->rows.push_back(c);
    *rows = (long)x->d->rows.size();
}

void operatorowner_nthresult(t_operatorowner *x, long row, char **fields)
{
    // A row out of range leaves fields[0] as the caller set it. The pointer is to the owner's own
    // string and lasts until "results" runs again.
    if (row >= 0 && row < (long)x->d->rows.size())
        fields[0] = x->d->rows[(size_t)row].data();
}

void operatorowner_filter(t_operatorowner *x, long, long count, char **fields, t_dictionary *, const char **display,
                          char *, t_dictionary **metadata, symbol **kind)
{
    // The shortened name needs a buffer of its own, since fields[0] still has to show the full
    // one. The next "filter" call overwrites it.
    x->d->display = ownerkit_cutlastdot(count > 0 && fields[0] ? fields[0] : "");
    *display = x->d->display.c_str();
    static symbol *const object_kind = gensym("object");
    *kind = object_kind;
    *metadata = dictionary_new();
}

void operatorowner_makedetails(t_operatorowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    // The name is escaped because the text around it is markup; a "<" in an operator's name would
    // otherwise be read as a tag.
    x->d->details = "<b>" + ownerkit_escape(ownerkit_text(row, "filename").c_str()) + "</b><br />";
    *text = x->d->details.c_str();
    *mustfree = 0;
}

// The registry gets a plain function without a plan argument, so each N makes its own factory,
// bound to its class and its plan.
template <int N>
object *operatorowner_new(symbol *, symbol *)
{
    auto *x = static_cast<t_operatorowner *>(object_alloc(s_operator_classes[N]));
    if (!x)
        return nullptr;
    x->plan = &s_operator_plans[N];
    x->d = new OperatorData;
    x->common.rowheight = 20;
    x->common.detailsheight = 40;
    x->common.label = gensym_tr("Operators");
    x->common.description = gensym_tr(x->plan->description);
    x->common.omnistring = gensym("");
    x->common.prefix = gensym("");
    x->common.kind = gensym("");
    x->common.multiselect = 0;
    return &x->ob;
}

template <int N>
void operatorowner_setup()
{
    // A second call does nothing, so the class is made and registered once.
    if (s_operator_classes[N])
        return;
    const OperatorPlan &s = s_operator_plans[N];
    plixclass *c = class_new(s.classname, nullptr, PLIX_METHOD(operatorowner_free), sizeof(t_operatorowner), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_operatorowner, obex));
    class_addmethod(c, PLIX_METHOD(operatorowner_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_results), "results", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_nthresult), "nthresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(operatorowner_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(listowner_nopreview), "createpreviewcomponent", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_operatorowner, common));
    class_register(csym_nobox, c);
    // Set before the owner is registered, because the factory allocates from this slot.
    s_operator_classes[N] = c;
    categoryowner_register(gensym(s.key), operatorowner_new<N>);
}

// ---- the collection owner ----

struct CollectionRow {
    // The path is empty for the entries of a "filelist" collection; only the search behind a
    // "query" collection supplies one.
    std::string name, path;
    symbol *kind;
};

struct CollectionsData {
    // Each entry is a reference this owner holds and frees, in collectionsowner_clear or at the
    // end. Its position is the tab number.
    std::vector<t_collection *> collections;
    // Of these, "pending" means the collections changed while the panel was open, and "closed"
    // that a close has come at least once. Together they decide whether a change clears the list
    // now or at the close.
    bool finalized = false, pending = false, closed = false, said = false;
    std::vector<CollectionRow> rows;
    std::string details;
    t_dictionary *tabs = nullptr;
};

struct t_collectionsowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    CollectionsData *d;
};

plixclass *s_collections_class = nullptr;

void collectionsowner_clear(t_collectionsowner *x)
{
    // Drops the gathered collections and resets "finalized", so that the next "finalize" reads
    // them again. Rows and tabs are left alone.
    if (!x->d->finalized)
        return;
    for (t_collection *c : x->d->collections)
        object_free(c);
    x->d->collections.clear();
    x->d->finalized = false;
}

void collectionsowner_free(t_collectionsowner *x)
{
    if (!x->d)
        return;
    // Detached first, so that the manager cannot notify an owner whose data is already gone.
    object_detach_byptr(x, collection_manager());
    for (t_collection *c : x->d->collections)
        object_free(c);
    if (x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

void collectionsowner_basequery(t_collectionsowner *, long, const t_categoryowner_sql **) {}

void collectionsowner_finalize(t_collectionsowner *x)
{
    // A second call would gather each collection twice; collectionsowner_clear is what opens this
    // again.
    if (x->d->finalized)
        return;
    t_atomarray *names = nullptr;
    if (collection_getallnames(&names, 5) == 0 && names) {
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(names, &ac, &av);
        for (long i = 0; i < ac; i++) {
            symbol *name = atom_getsym(av + i);
            // Empty names and names the manager no longer finds are skipped, so the list holds no
            // null pointers.
            if (t_collection *c = name && name->s_name[0] ? collection_findnamed(name, 5) : nullptr)
                x->d->collections.push_back(c);
        }
        object_free(names);
    }
    // Set even when no names were answered: an empty result is not asked for again until a change
    // clears it.
    x->d->finalized = true;
}

void collectionsowner_filtertab(t_collectionsowner *x, t_dictionary **out)
{
    std::vector<symbol *> names;
    for (t_collection *c : x->d->collections)
        names.push_back(collection_getname(c));
    if (x->d->tabs)
        object_free(x->d->tabs);
    // No "All" tab is asked for here, so tab 0 is the first collection, unlike the operators,
    // where it is tab 1.
    x->d->tabs = ownerkit_tabs(false, names, "collections_categoryowner", &x->d->said);
    *out = x->d->tabs;
}

void collectionsowner_ouc_dictionary(t_collectionsowner *x, long tab, long, t_dictionary **out)
{
    // The OWNERKIT_MAXTABS test matters because the vector keeps all collections found, also those
    // beyond the last tab.
    symbol *name = tab >= 0 && tab < (long)x->d->collections.size() && tab < OWNERKIT_MAXTABS
                       ? collection_getname(x->d->collections[(size_t)tab])
                       : nullptr;
    *out = name ? ownerkit_category(name) : nullptr;
}

std::string collections_lower(const std::string &s)
{
    // Names and search text are cut to 512 bytes alike, so a match further along in a longer name
    // is not found.
    std::string out = s.substr(0, 512);
    for (char &c : out)
        c = (char)std::tolower((unsigned char)c);
    return out;
}

// The kind of a file name in the database: the first record's, or the empty symbol.
symbol *collections_kind(const std::string &name)
{
    t_database *db = plixdb_getdb();
    t_db_result *result = nullptr;
    const char *values[] = {name.c_str()};
    symbol *kind = gensym("");
    // A failed query, a missing database and a name without records end the same way, with the
    // empty symbol.
    if (db && db_query_bound(db, &result, "SELECT DISTINCT _kind FROM _things WHERE _filename IS ?", 1, values) == 0 &&
        result && db_result_numrecords(result) > 0) {
        const char *k = db_result_string(result, 0, 0);
        kind = gensym(k ? k : "");
    }
    if (result)
        object_free(result);
    return kind;
}

void collectionsowner_query(t_collectionsowner *x, symbol *text, t_dictionary *extra, const t_categoryowner_sql **out)
{
    *out = nullptr;
    // The rows are worked out here, not in "results", which only counts them. Clearing first makes
    // an unknown category answer no rows, and ends the pointers "nthresult" gave out before.
    x->d->rows.clear();
    symbol *category = ownerkit_getcategory(extra);
    t_collection *found = nullptr;
    for (t_collection *c : x->d->collections)
        if (collection_getname(c) == category) {
            found = c;
            break;
        }
    if (!found)
        return;
    std::vector<std::pair<std::string, std::string>> entries;
    symbol *type = collection_gettype(found);
    t_atomarray *contents = collection_getcontents(found);
    long ac = 0;
    atom *av = nullptr;
    if (contents)
        atomarray_getatoms(contents, &ac, &av);
    // A "filelist" holds file names, one per atom, with no path. A type other than this and
    // "query" leaves the entries empty.
    if (type == gensym("filelist")) {
        for (long i = 0; i < ac; i++) {
            std::string name;
            if (listowner_text(av + i, &name) && !name.empty())
                entries.emplace_back(name, "");
        }
    } else if (type == gensym("query")) {
        std::string search;
        for (long i = 0; i < ac; i++) {
            std::string term;
            // The terms are joined by single spaces and empty ones skipped: "kick", "", "loud"
            // becomes "kick loud".
            if (listowner_text(av + i, &term) && !term.empty())
                search += (search.empty() ? "" : " ") + term;
        }
        t_dictionary *result = dictionary_new();
        long rows = 0;
        atom *row = nullptr;
        if (result && unibrowser_search_dosearch(search.c_str(), result) == 0 &&
            dictionary_getatoms(result, gensym("sqlresult"), &rows, &row) == 0) {
            for (long i = 0; i < rows; i++) {
                if (row[i].a_type != A_OBJ)
                    continue;
                auto *r = (t_dictionary *)row[i].a_w.w_obj;
                const std::string name = ownerkit_text(r, "_filename");
                if (!name.empty())
                    entries.emplace_back(name, ownerkit_text(r, "_path"));
            }
        }
        // The entries hold their own copies of name and path, so the result dictionary can go
        // here.
        if (result)
            object_free(result);
    }
    if (contents)
        object_free(contents); // a new array, the caller's
    const std::string lowered = text ? collections_lower(text->s_name) : "";
    // The kind costs one database query per row, so it is looked up only for the entries the text
    // keeps.
    for (const auto &e : entries)
        if (listowner_keeps(collections_lower(e.first), lowered))
            x->d->rows.push_back({e.first, e.second, collections_kind(e.first)});
}

void collectionsowner_results(t_collectionsowner *x, long *rows, long *fields)
{
    *rows = (long)x->d->rows.size();
    *fields = 2;
}

void collectionsowner_nthresult(t_collectionsowner *x, long row, char **fields)
{
    // Field 0 is the name and field 1 the path, the order "filter" reads them in. A row out of
    // range leaves both untouched.
    if (row < 0 || row >= (long)x->d->rows.size())
        return;
    fields[0] = x->d->rows[(size_t)row].name.data();
    fields[1] = x->d->rows[(size_t)row].path.data();
}

void collectionsowner_filter(t_collectionsowner *x, long row, long count, char **fields, t_dictionary *,
                             const char **display, char *, t_dictionary **metadata, symbol **kind)
{
    *display = count > 0 && fields[0] ? fields[0] : "";
    *kind = row >= 0 && row < (long)x->d->rows.size() ? x->d->rows[(size_t)row].kind : gensym("");
    // The path goes into the row's metadata, where collectionsowner_getname looks for it later.
    t_dictionary *m = dictionary_new();
    if (m)
        dictionary_appendstring(m, gensym("path"), count > 1 && fields[1] ? fields[1] : "");
    *metadata = m;
}

void collectionsowner_makedetails(t_collectionsowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    const std::string filename = ownerkit_text(row, "filename");
    symbol *kindname = nullptr;
    if (filekind_getname_fromfilename(filename.c_str(), PLIX_FOURCC('T', 'E', 'X', 'T'), &kindname) != 0 || !kindname)
        kindname = gensym("");
    // A side effect on the owner: its kind follows the file whose details were made last, and is
    // empty for a file name without a known kind.
    x->common.kind = kindname;
    x->d->details = "<b>" + ownerkit_escape(filename.c_str()) + "</b><br />" + ownerkit_escape(kindname->s_name);
    *text = x->d->details.c_str();
    *mustfree = 0;
}

void collectionsowner_getname(t_collectionsowner *, object *panel, long row, symbol *def, symbol **out)
{
    *out = def;
    // The panel answers the row dictionary (its own), or null beyond its rows.
    auto *entry = (t_dictionary *)object_method(panel, gensym("getnthresult"), (t_atom_long)row);
    if (!entry)
        return;
    // Only a row with a path, one from a "query" collection, answers its file name; a "filelist"
    // row keeps the default.
    if (!ownerkit_text(ownerkit_metadata(entry), "path").empty())
        *out = gensym(ownerkit_text(entry, "filename").c_str());
}

void collectionsowner_notify(t_collectionsowner *x, symbol *, symbol *msg, void *sender, void *data)
{
    // Other senders are ignored, and so is a notification without data. Which message it was makes
    // no difference.
    if (!sender || !data || object_classname((object *)sender) != gensym("collectionmanager"))
        return;
    (void)msg;
    // While the panel is open its tabs point into the collections by position, so clearing waits
    // for the close.
    if (x->d->closed)
        collectionsowner_clear(x);
    else
        x->d->pending = true;
}

void collectionsowner_close(t_collectionsowner *x)
{
    x->d->closed = true; // stays set
    // Clears at most once per change: a close without a change in between keeps the collections
    // for the next opening.
    if (x->d->pending) {
        collectionsowner_clear(x);
        x->d->pending = false;
    }
}

object *collectionsowner_new(symbol *, symbol *)
{
    auto *x = static_cast<t_collectionsowner *>(object_alloc(s_collections_class));
    if (!x)
        return nullptr;
    x->d = new CollectionsData;
    x->common.rowheight = 20;
    x->common.detailsheight = 40;
    x->common.label = gensym_tr("Collections");
    x->common.description = gensym_tr("collections");
    x->common.omnistring = gensym("");
    x->common.prefix = gensym("");
    x->common.kind = gensym("");
    x->common.multiselect = 0;
    // Makes the manager's notifications reach collectionsowner_notify; collectionsowner_free
    // undoes it. It comes after the data is made, since the notify method uses x->d.
    object_attach_byptr(x, collection_manager());
    return &x->ob;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void kolvoop_gmr_categoryowner_setup(void)
{
    // The number must match the row of s_operator_plans: 0 is "gmr.kolvo", 1 is "dsp.kolvo".
    operatorowner_setup<0>();
}

void kolvoop_dsp_categoryowner_setup(void)
{
    operatorowner_setup<1>();
}

void collections_categoryowner_setup(void)
{
    if (s_collections_class)
        return;
    plixclass *c = class_new("collections_categoryowner", nullptr, PLIX_METHOD(collectionsowner_free),
                             sizeof(t_collectionsowner), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_collectionsowner, obex));
    class_addmethod(c, PLIX_METHOD(collectionsowner_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_results), "results", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_nthresult), "nthresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(collectionsowner_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(listowner_nopreview), "createpreviewcomponent", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_collectionsowner, common));
    class_register(csym_nobox, c);
    // As with the operators, the class is stored before registering, because collectionsowner_new
    // allocates from it.
    s_collections_class = c;
    categoryowner_register(gensym("browsecollections"), collectionsowner_new);
}

PLIX_EXTERN_C_END
