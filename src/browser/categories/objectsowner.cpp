/*
** The objects category owner, "browser_objects" (see fileowners.h): the object catalogue of the file
** database grouped by package, each package's tags giving its subcategories. The base phase reads the
** packages, then each package's tags; "finalize" builds the tabs. A query filters by package, name, tag and,
** unless the "operators" attribute is on, leaves the math operators out.
** Invariants: package names and tags reach SQL only as bound values (LIKE patterns escaped); the package
** records are made once, from the names the first base query gathered; the base phase runs once per owner.
** The panel's option row is the "Show Math Operators" check box, which sets "operators" and queries again.
** The details carry the class's digest from its reference page; "help" opens the current object's help
** patcher and "ref" asks for its reference page (which works out the documented name: there is no viewer).
*/
#include "browser/categories/fileowners.h"

#include "browser/categories/ownerkit.h"
#include "browser/registry/categoryowner.h"
#include "console/helpopen.h"
#include "files/refpages/classinfo.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// One package, which is one tab after "All". The map collects the tags while the base results come
// in; the sorted list is fixed afterwards and gives the subcategory numbers.
struct ObjectsPackage {
    symbol *name;
    std::map<std::string, std::string> tags; // subcategory -> full tag; the first tag wins
    std::vector<std::string> sorted;         // made by "finalize"
};

struct ObjectsData {
    // Filled by base query 0 and used by number in the later ones, then emptied by "finalize".
    std::vector<symbol *> gathered; // the first base query's package names
    std::vector<ObjectsPackage> packages;
    // "made" stops the packages from being created twice, "built" shuts the whole base phase, and
    // "said" is handed to ownerkit_tabs.
    bool made = false, built = false, said = false;
    // The object whose details were made last; "help" and "ref" act on it and do nothing while it
    // is null.
    symbol *current = nullptr;
    // Both the base queries and "query" answer a pointer to this one statement, so a caller must
    // be done with it before asking for the next.
    t_categoryowner_sql sql;
    std::string details;
    t_dictionary *tabs = nullptr;
};

struct t_objectsowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    symbol *rolename;
    long operators;
    // Borrowed from the last "option_layout" and null before it.
    object *panel;
    t_ownerkit_option option;
    ObjectsData *d;
};

plixclass *s_objects_class = nullptr;

// Each %s takes one condition: package, search text, tag and operators, in the order of the array
// in objectsowner_query. The count of both must stay equal.
const char *const k_objects_head =
    "SELECT _name FROM _things WHERE _kind = 'object' AND (_type IS NULL OR _type = 'iLaX') AND _status = '' %s %s "
    "%s %s ORDER BY _name";

void objectsowner_free(t_objectsowner *x)
{
    cpost("objects_categoryowner_free\n");
    // Also called by "close", so it may run twice for the same owner.
    ownerkit_option_free(&x->option, &x->ob);
    if (x->d && x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

void objectsowner_makepackages(t_objectsowner *x)
{
    // Runs at the first result of a tag query, or in "finalize" when there was none. Names
    // gathered after that would get no record.
    if (x->d->made)
        return;
    x->d->made = true;
    for (symbol *p : x->d->gathered)
        x->d->packages.push_back({p, {}, {}});
}

void objectsowner_basequery(t_objectsowner *x, long n, const t_categoryowner_sql **out)
{
    // Base query 0 asks for the packages and query n for the tags of package n. With 2 packages, 1
    // and 2 answer a statement and 3 leaves *out untouched.
    if (x->d->built)
        return;
    if (n == 0) {
        if (categoryowner_composesql(&x->d->sql,
                                     "SELECT DISTINCT _package FROM _things WHERE _status = '' AND _kind = 'object' AND "
                                     "(_type IS NULL OR  _type = 'iLaX') GROUP BY LOWER(_package)",
                                     nullptr, 0) == 0)
            *out = &x->d->sql;
        return;
    }
    if (n > (long)x->d->gathered.size())
        return;
    t_categoryowner_sql package;
    package.count = 1;
    std::snprintf(package.text, sizeof package.text, "%s", "AND _package = ?");
    const char *name = x->d->gathered[(size_t)(n - 1)]->s_name;
    // A name that does not fit gets no statement; cut short, it could match another package.
    if (std::strlen(name) >= CATEGORYOWNER_SQLVALUE_MAX)
        return;
    // The number n is the link between the two phases: gathered[n - 1] here becomes packages[n -
    // 1] in "baseresult", so the order must not change in between.
    std::snprintf(package.values[0], CATEGORYOWNER_SQLVALUE_MAX, "%s", name);
    const t_categoryowner_sql *conds[] = {&package};
    if (categoryowner_composesql(&x->d->sql,
                                 "SELECT _tags FROM _things WHERE _status = '' AND _kind = 'object' AND (_type IS NULL "
                                 "OR  _type = 'iLaX') %s",
                                 conds, 1) == 0)
        *out = &x->d->sql;
}

// One tag of package p, as the base phase reads it.
void objectsowner_addtag(ObjectsPackage &p, std::string tag)
{
    const std::string pname = p.name->s_name;
    // This package gets no subcategories at all, and a tag that only repeats its package's name
    // would say nothing new.
    if (pname == "Plix for Tarvix" || tag == pname)
        return;
    const struct {
        const char *mark;
    } marks[] = {{"Qor"}, {"Plix"}, {"Glimr"}};
    // A tag that holds one of these words anywhere is kept only by the package of exactly that
    // name.
    for (const auto &m : marks)
        if (tag.find(m.mark) != std::string::npos && pname != m.mark)
            return;
    std::string sub = tag;
    // An empty package name would be found at position 0 of any tag, so it is left out of the
    // search.
    const size_t at = pname.empty() ? std::string::npos : tag.find(pname);
    if (at != std::string::npos) {
        sub = tag.substr(at + pname.size());
        sub.erase(0, sub.find_first_not_of(' ') == std::string::npos ? sub.size() : sub.find_first_not_of(' '));
    }
    if (!sub.empty()) {
        // For package "Foo" and tag "Foo video" the subcategory is "video", 5 of 9 characters, so
        // the capital goes to position 4. That stores "Video" with the full tag "Foo Video", from
        // which the query later makes its patterns.
        const char first = (char)std::toupper((unsigned char)sub[0]);
        // The full tag changes with it: the subcategory is a part of it.
        const size_t where = tag.size() - sub.size();
        tag[where] = first;
        sub[0] = first;
    }
    p.tags.emplace(sub, tag); // the first tag of a subcategory wins
}

void objectsowner_baseresult(t_objectsowner *x, long n, long, long count, char **fields)
{
    if (x->d->built)
        return;
    // Missing fields and a null first field both count as empty text.
    const char *first = count > 0 && fields && fields[0] ? fields[0] : "";
    if (n == 0) {
        if (first[0] && std::strcmp(first, "testpackage") != 0)
            x->d->gathered.push_back(gensym(first));
        return;
    }
    objectsowner_makepackages(x);
    // Checked against the packages made just above; a result for any other number is dropped.
    if (n < 1 || n > (long)x->d->packages.size())
        return;
    ObjectsPackage &p = x->d->packages[(size_t)(n - 1)];
    const std::string text = first;
    size_t start = 0;
    // Cuts the list at its commas: "Foo video,Foo audio" gives positions 0 to 9, then starts again
    // at 10. Empty text gives no tags.
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        objectsowner_addtag(p, text.substr(start, end - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

void objectsowner_finalize(t_objectsowner *x)
{
    if (x->d->built)
        return;
    // Needed when no tag query had a result: the packages then still get their tabs, with "All" as
    // the only subcategory.
    objectsowner_makepackages(x);
    if (x->d->tabs)
        object_free(x->d->tabs);
    std::vector<symbol *> names;
    for (ObjectsPackage &p : x->d->packages) {
        p.sorted.clear();
        for (const auto &t : p.tags) // a std::map is in byte order
            p.sorted.push_back(t.first);
        names.push_back(p.name);
    }
    x->d->tabs = ownerkit_tabs(true, names, "objects_categoryowner", &x->d->said);
    // Each package tab gets its subcategories: "All", then the sorted names.
    t_atomarray *tabs = nullptr;
    // The tab dictionaries are changed in place, inside the dictionary this owner keeps.
    if (x->d->tabs && dictionary_getatomarray(x->d->tabs, gensym("tabs"), (object **)&tabs) == 0 && tabs) {
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(tabs, &ac, &av);
        // Starts at 1 because tab 0 is "All", so tab i belongs to packages[i - 1]. There can be
        // fewer tabs than packages, hence both limits.
        for (long i = 1; i < ac && i <= (long)x->d->packages.size(); i++) {
            const ObjectsPackage &p = x->d->packages[(size_t)(i - 1)];
            std::vector<atom> subs(p.sorted.size() + 1);
            atom_setsym(&subs[0], gensym_tr("All"));
            for (size_t k = 0; k < p.sorted.size(); k++)
                atom_setsym(&subs[k + 1], gensym(p.sorted[k].c_str()));
            dictionary_appendatoms((t_dictionary *)atom_getobj(av + i), gensym("subcategories"), (long)subs.size(),
                                   subs.data());
        }
    }
    x->d->gathered.clear();
    // From here on "basequery", "baseresult" and "finalize" return at once, so the packages and
    // their sorted lists stay fixed and the tab numbers keep their meaning.
    x->d->built = true;
}

void objectsowner_filtertab(t_objectsowner *x, t_dictionary **out)
{
    *out = x->d->tabs; // none before the base phase
}

void objectsowner_ouc_dictionary(t_objectsowner *x, long tab, long sub, t_dictionary **out)
{
    // Turns a tab and subcategory number into the names "query" reads back. The new dictionary is
    // handed over in *out and not kept here.
    t_dictionary *d = dictionary_new();
    *out = d;
    if (!d)
        return;
    // The translated "All" must be the same symbol as in objectsowner_query, which recognises it
    // by pointer.
    symbol *all = gensym_tr("All");
    if (tab <= 0 || tab > (long)x->d->packages.size()) {
        dictionary_appendsym(d, gensym("category"), all);
        return;
    }
    const ObjectsPackage &p = x->d->packages[(size_t)(tab - 1)];
    dictionary_appendsym(d, gensym("category"), p.name);
    // Subcategory 0 is "All" and 2 is sorted[1]; a number out of range counts as "All" too.
    symbol *s = sub >= 1 && sub <= (long)p.sorted.size() ? gensym(p.sorted[(size_t)(sub - 1)].c_str()) : all;
    dictionary_appendsym(d, gensym("subcategory"), s);
}

void objectsowner_submenucount(t_objectsowner *x, long tab, long *out)
{
    *out = tab >= 1 && tab <= (long)x->d->packages.size() ? (long)x->d->packages[(size_t)(tab - 1)].sorted.size() : 0;
}

void objectsowner_query(t_objectsowner *x, symbol *text, t_dictionary *extra, const t_categoryowner_sql **out)
{
    // Builds up to four conditions and composes them into one statement. Each early return leaves
    // *out untouched, so a value that does not fit gives no statement instead of a wrong one.
    symbol *all = gensym_tr("All");
    symbol *category = ownerkit_getcategory(extra);
    symbol *sub = nullptr;
    if (!extra || dictionary_getsym(extra, gensym("subcategory"), &sub) != 0 || !sub)
        sub = gensym("");
    t_categoryowner_sql package, search, tag, operators;
    // These three start as empty conditions, since each is filled only when its filter applies but
    // all are composed below.
    categoryowner_setfiltercondition(&package, "_name", nullptr, 0);
    categoryowner_setfiltercondition(&tag, "_name", nullptr, 0);
    categoryowner_setfiltercondition(&operators, "_name", nullptr, 0);
    if (category->s_name[0] && category != all) {
        if (std::strlen(category->s_name) >= CATEGORYOWNER_SQLVALUE_MAX)
            return;
        std::snprintf(package.text, sizeof package.text, "%s", "AND _package = ?");
        std::snprintf(package.values[0], CATEGORYOWNER_SQLVALUE_MAX, "%s", category->s_name);
        package.count = 1;
    }
    if (categoryowner_setfiltercondition(&search, "_name", text, 1) != 0)
        return;
    // The subcategory is only a part of the tag, so its package's map has to give back the full
    // one. If the package or the subcategory is unknown, the condition stays empty and the package
    // filter alone counts.
    if (sub->s_name[0] && sub != all) {
        const ObjectsPackage *p = nullptr;
        for (const ObjectsPackage &q : x->d->packages)
            if (q.name == category)
                p = &q;
        auto found = p ? p->tags.find(sub->s_name) : std::map<std::string, std::string>::const_iterator();
        // The test of p comes first because the iterator made without a package belongs to no map
        // and must not be compared.
        if (p && found != p->tags.end()) {
            char escaped[CATEGORYOWNER_SQLVALUE_MAX];
            // Three characters are held back because the longer pattern adds "%," in front and "%"
            // behind.
            if (categoryowner_likeescape(found->second.c_str(), escaped, (long)sizeof escaped - 3) != 0)
                return;
            // The tags are one comma-separated text, so a tag stands at its start or after a
            // comma. "Foo Video" is found in "Foo Video,Bar" by the first pattern and in "Bar,Foo
            // Video" by the second; "My Foo Video" matches neither.
            const std::string starts = std::string(escaped) + "%", after = "%," + std::string(escaped) + "%";
            std::snprintf(tag.text, sizeof tag.text, "%s", "AND (_tags LIKE ? ESCAPE '\\' OR _tags LIKE ? ESCAPE '\\')");
            std::snprintf(tag.values[0], CATEGORYOWNER_SQLVALUE_MAX, "%s", starts.c_str());
            std::snprintf(tag.values[1], CATEGORYOWNER_SQLVALUE_MAX, "%s", after.c_str());
            tag.count = 2;
        }
    }
    // The same two places are tested for each word: "Foo,Math Tools" is left out by '%,Math%'. The
    // text goes through "%s" because its own percent signs would be read as conversions in a
    // format.
    if (!x->operators)
        std::snprintf(operators.text, sizeof operators.text, "%s",
                      "AND (_tags NOT LIKE 'Operator%' AND _tags NOT LIKE '%,Operator%' AND _tags NOT LIKE 'Math%' "
                      "AND _tags NOT LIKE '%,Math%')");
    const t_categoryowner_sql *conds[] = {&package, &search, &tag, &operators};
    if (categoryowner_composesql(&x->d->sql, k_objects_head, conds, 4) == 0)
        *out = &x->d->sql;
}

void objectsowner_filter(t_objectsowner *, long, long count, char **fields, t_dictionary *, const char **display,
                         char *, t_dictionary **, symbol **kind)
{
    *display = count > 0 && fields[0] ? fields[0] : "";
    *kind = gensym("object");
}

void objectsowner_makedetails(t_objectsowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    // A row without a file name gives empty details and leaves the current object as it was.
    x->d->details.clear();
    symbol *name = nullptr;
    if (row && dictionary_getsym(row, gensym("filename"), &name) == 0 && name) {
        x->d->current = name;
        // The class's digest comes from its reference page (the empty text without one).
        std::string digest;
        if (t_dictionary *info = refpage_classinfo_get(csym_box, name)) {
            symbol *d = nullptr;
            const char *str = nullptr;
            // The page's digest may be stored as a symbol or as a string, so both are tried.
            // Without either, nothing follows the dash.
            if (dictionary_getsym(info, gensym("digest"), &d) == 0 && d)
                digest = d->s_name;
            else if (dictionary_getstring(info, gensym("digest"), &str) == 0 && str)
                digest = str;
        }
        x->d->details = "<b>" + ownerkit_escape(name->s_name) + "</b> - " + ownerkit_escape(digest.c_str());
    }
    *text = x->d->details.c_str();
    *mustfree = 0;
}

void objectsowner_nopreview(t_objectsowner *, object *, object **out)
{
    *out = nullptr;
}

void objectsowner_option_layout(t_objectsowner *x, object *panel, object *patcher, object *, t_rect *r)
{
    // Remembered so that a change of the check box can make this panel query again.
    x->panel = panel;
    ownerkit_option_layout(&x->option, &x->ob, patcher, r, 5, 23, 2, 24, "Show Math Operators", x->operators);
}

void objectsowner_notify(t_objectsowner *x, symbol *, symbol *msg, void *sender, void *)
{
    // Only a message from the check box itself goes on; the label's and any other sender's end
    // here.
    if (ownerkit_forgetbox(&x->option.label, msg, sender) || !ownerkit_forgetbox(&x->option.box, msg, sender))
        return;
    double v = 0;
    if (msg != csym_modified || ownerkit_boxvalue(x->option.box, &v) != 0)
        return;
    // Set before "sendquery", because the query that follows reads it to decide on the operators
    // condition.
    x->operators = v != 0 ? 1 : 0;
    if (x->panel)
        object_method(x->panel, gensym("sendquery"));
}

void objectsowner_help(t_objectsowner *x)
{
    // Nothing happens before details have been made for a first object.
    if (x->d->current)
        classname_openhelp(x->d->current);
}

void objectsowner_ref(t_objectsowner *x)
{
    if (x->d->current)
        classname_openrefpage(x->d->current);
}

void objectsowner_close(t_objectsowner *x)
{
    // The option row goes with the panel, while packages and tabs stay for the next opening.
    ownerkit_option_free(&x->option, &x->ob);
}

object *objectsowner_new(symbol *, symbol *)
{
    auto *x = static_cast<t_objectsowner *>(object_alloc(s_objects_class));
    if (!x)
        return nullptr;
    x->d = new ObjectsData;
    x->common.rowheight = 22;
    x->common.detailsheight = 60;
    x->common.label = gensym_tr("Objects");
    x->common.description = gensym_tr("objects");
    x->common.omnistring = gensym("kind:object factory:true");
    x->common.prefix = gensym("");
    x->common.kind = gensym("object");
    x->common.multiselect = 0;
    x->rolename = gensym("object");
    x->operators = 0;
    x->panel = nullptr;
    // object_alloc runs no constructors, so the option, which lies inside the object itself, is
    // constructed in place; the data above has its own new.
    new (&x->option) t_ownerkit_option;
    return &x->ob;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void objects_categoryowner_setup(void)
{
    // Makes a repeated call harmless: the class is created and registered once.
    if (s_objects_class)
        return;
    plixclass *c = class_new("objects_categoryowner", nullptr, PLIX_METHOD(objectsowner_free), sizeof(t_objectsowner),
                             nullptr, 0);
    class_obexoffset_set(c, offsetof(t_objectsowner, obex));
    class_addmethod(c, PLIX_METHOD(objectsowner_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_baseresult), "baseresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_submenucount), "submenucount", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_nopreview), "createpreviewcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_option_layout), "option_layout", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_close), "close", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_help), "help", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(objectsowner_ref), "ref", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_objectsowner, common));
    class_addattr(c, attr_offset_new("rolename", csym_symbol, 0, nullptr, nullptr, offsetof(t_objectsowner, rolename)));
    // The attribute and the check box share this field. Setting the attribute alone does not query
    // again; the next query picks it up.
    class_addattr(c, attr_offset_new("operators", csym_long, 0, nullptr, nullptr, offsetof(t_objectsowner, operators)));
    class_register(csym_nobox, c);
    // Must come before the registration, since objectsowner_new allocates from it.
    s_objects_class = c;
    categoryowner_register(gensym("browser_objects"), objectsowner_new);
}

PLIX_EXTERN_C_END
