/*
** The owners of one statement each (see fileowners.h), one record type for all five, each class made from
** a row of the table below: its attributes, its base statement and how a base row adds a category, its
** query and category condition, and how "filter" and "makedetails" shape a row.
*/
#include "browser/categories/fileowners.h"

#include "browser/categories/ownerkit.h"
#include "browser/registry/categoryowner.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Where a base row's category comes from: the last component of its path, its fourth field, or
// nowhere when the class has no base phase.
enum class FoBase { none, lastpath, typedesc };
// How the chosen category narrows the query. In each plan it goes with FoBase: path names are
// matched against _path and type descriptions against _typedesc, so the condition tests the column
// the category was gathered from.
enum class FoCat { none, pathlike, typedesc };
// What a row shows as its name: the file name passed through one of the ownerkit cutters, or the
// second field as it stands.
enum class FoShow { plixpat, field1, lastdot, trobe };
// Which field of a query row goes into its metadata: the second as the description, the fourth as
// "category", or none.
enum class FoMeta { description1, category3, empty };
enum class FoDetails { patcher, plugin, filename, trobe };

// One row of the table. Objects keep a pointer to their plan, which works because the table is
// static and constant.
struct FileOwnerPlan {
    const char *classname, *key, *label, *description, *omnistring, *kind, *prefix;
    long rowheight, detailsheight;
    char multiselect;
    // Base and query rows are read by field position, so a change to a SELECT list must be matched
    // in baseresult, filter and the enums chosen for that plan.
    const char *basequery; // null: no base phase
    FoBase base;
    const char *query;     // "%s" slots: the search condition, then the category condition
    FoCat cat;
    FoShow show;
    const char *rowkind;   // null: the third field
    FoMeta meta;
    FoDetails details;
};

// The initialisers are positional and must follow the order of the fields in FileOwnerPlan.
const FileOwnerPlan s_fileowner_plans[] = {
    {"quenzo_categoryowner", "browsequenzo", "Quenzo", "quenzo", "package:quenzo", "patcher", "", 20, 60, 1,
     "SELECT _path FROM _things WHERE _status = '' AND  _kind IS 'clipping' AND _package = 'quenzo'",
     FoBase::lastpath,
     "SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = 'quenzo' %s %s "
     "ORDER BY _filename",
     FoCat::pathlike, FoShow::plixpat, "clipping", FoMeta::description1, FoDetails::patcher},
    {"trobe_categoryowner", "browsetrobe", "TROBE", "TROBE files", "package:trobe", "patcher", ".tb", 20, 60, 1,
     "SELECT _path FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = 'TROBE' AND _filename "
     "LIKE 'tb.%%'",
     FoBase::lastpath,
     "SELECT _filename, _text FROM _things WHERE _status = '' AND _kind IS 'clipping' AND _package = 'TROBE' %s %s "
     "ORDER BY _filename ASC",
     FoCat::pathlike, FoShow::trobe, "clipping", FoMeta::description1, FoDetails::trobe},
    {"plugin_categoryowner", "browser_plugin", "Plug-ins", "Plug-in files", "kind:audioplugin", "", "", 20, 40, 0,
     "SELECT _filename, _kind, _type, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR _kind IS "
     "'plixfortarvix') AND _status = '' ",
     FoBase::typedesc,
     "SELECT _filename, _name, _kind, _typedesc FROM _things WHERE (_kind IS 'audioplugin' OR _kind IS "
     "'plixfortarvix') %s %s AND _status = '' ORDER BY _name",
     FoCat::typedesc, FoShow::field1, nullptr, FoMeta::category3, FoDetails::plugin},
    {"kolvodsp_categoryowner", "browsekolvodsp", "Kolvo DSP", "Kolvo DSP files", "kind:kolvodsp", "", "", 20, 40, 0,
     nullptr, FoBase::none,
     "SELECT _filename FROM _things WHERE _kind IS 'kolvodsp' %s AND _status = '' ORDER BY _filename", FoCat::none,
     FoShow::lastdot, "kolvodsp", FoMeta::empty, FoDetails::filename},
    {"kolvogmr_categoryowner", "browsekolvogmr", "Kolvo Glimr", "Kolvo Glimr files", "kind:kolvogmr", "", "", 20, 40,
     0, nullptr, FoBase::none,
     "SELECT _filename FROM _things WHERE _kind IS 'kolvogmr' %s AND _status = '' ORDER BY _filename", FoCat::none,
     FoShow::lastdot, "kolvogmr", FoMeta::empty, FoDetails::filename},
};

// The state of one object. The strings and the statement here back the pointers handed out by the
// methods, so each such pointer holds only until the next call that refills the same member.
struct FileOwnerData {
    std::set<std::string> categories; // gathered by the base phase
    std::vector<symbol *> sorted;     // made by "finalize"
    // Set by finalize; from then on basequery offers no statement, so the categories are gathered
    // once per object.
    bool built = false;
    bool said = false;
    // Shared by basequery and query: composing one statement overwrites the other.
    t_categoryowner_sql sql;
    std::string display, details;
    t_dictionary *tabs = nullptr;
    symbol *rowkind = nullptr; // the plan's row kind, looked up once
};

// The memory comes from object_alloc, which runs no C++ constructors, so the members that need one
// live behind the pointer d. The object header comes first, since the block is used as both types.
struct t_fileowner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    const FileOwnerPlan *plan;
    FileOwnerData *d;
};

// Maps a browse key to its class and plan, because fileowner_new serves all the classes and is
// given only the key. The map is made on first use and never deleted, so it stays valid during
// static destruction.
std::map<std::string, std::pair<plixclass *, const FileOwnerPlan *>> &fileowner_classes()
{
    static auto *m = new std::map<std::string, std::pair<plixclass *, const FileOwnerPlan *>>;
    return *m;
}

// Reads a field by position and gives "" for a null array, a null field or an index past the end,
// so callers can build strings without checks. A negative index is not tested for.
const char *fo_field(char **fields, long count, long i)
{
    return fields && i < count && fields[i] ? fields[i] : "";
}

void fileowner_free(t_fileowner *x)
{
    // The destructor of FileOwnerData does not release the tab dictionary, so that has to happen
    // before the delete.
    if (x->d && x->d->tabs)
        object_free(x->d->tabs);
    delete x->d;
    x->d = nullptr;
}

// Offers one base statement, as number 0. Any other number, a finished base phase or a plan
// without a base query leaves *out untouched.
void fileowner_basequery(t_fileowner *x, long n, const t_categoryowner_sql **out)
{
    if (x->d->built || n != 0 || !x->plan->basequery)
        return;
    if (categoryowner_composesql(&x->d->sql, x->plan->basequery, nullptr, 0) == 0)
        *out = &x->d->sql;
}

void fileowner_baseresult(t_fileowner *x, long, long, long count, char **fields)
{
    if (x->plan->base == FoBase::lastpath) {
        const char *path = fo_field(fields, count, 0);
        // A path such as "/lib/quenzo/Basics" adds "Basics". A path without a slash adds nothing,
        // and the set drops duplicates from files in the same folder.
        const char *slash = std::strrchr(path, '/');
        if (slash)
            x->d->categories.insert(slash + 1);
    } else if (x->plan->base == FoBase::typedesc) {
        // Field 3 is _typedesc in the base query. A missing one adds an empty name, which query
        // later treats as no category condition.
        x->d->categories.insert(fo_field(fields, count, 3));
    }
}

// Turns the gathered set into the list that filtertab and ouc_dictionary both use, so a tab's
// position means the same category in each. Byte order puts "Zebra" before "alpha".
void fileowner_finalize(t_fileowner *x)
{
    x->d->sorted.clear();
    for (const std::string &c : x->d->categories) // a std::set is in byte order
        x->d->sorted.push_back(gensym(c.c_str()));
    x->d->built = true;
}

void fileowner_filtertab(t_fileowner *x, t_dictionary **out)
{
    // The object owns the tab dictionary and replaces it on each call, so a pointer given out
    // earlier is dead after this.
    if (x->d->tabs)
        object_free(x->d->tabs);
    static const std::vector<symbol *> none;
    const bool withcats = x->plan->base != FoBase::none;
    x->d->tabs = ownerkit_tabs(true, withcats ? x->d->sorted : none, x->plan->classname, &x->d->said);
    *out = x->d->tabs;
}

void fileowner_ouc_dictionary(t_fileowner *x, long tab, long, t_dictionary **out)
{
    symbol *name = nullptr;
    // Tab 1 is sorted[0], hence the minus one: with three categories, tabs 1 to 3 give a name. Tab
    // 0 and any number past the list or past OWNERKIT_MAXTABS pass a null name on.
    if (x->plan->base != FoBase::none && tab >= 1 && tab <= (long)x->d->sorted.size() && tab <= OWNERKIT_MAXTABS)
        name = x->d->sorted[(size_t)(tab - 1)];
    *out = ownerkit_category(name);
}

// Builds the search condition and the category condition separately, then composes them into the
// plan's statement. If either step fails, *out is left as it was.
void fileowner_query(t_fileowner *x, symbol *text, t_dictionary *extra, const t_categoryowner_sql **out)
{
    t_categoryowner_sql search, category;
    categoryowner_setfiltercondition(&search, "_filename", text, 0);
    categoryowner_setfiltercondition(&category, "_filename", nullptr, 0); // empty
    symbol *cat = ownerkit_getcategory(extra);
    if (cat->s_name[0] && x->plan->cat == FoCat::pathlike) {
        char escaped[CATEGORYOWNER_SQLVALUE_MAX];
        // The 2 held back leaves room for the "%" on both sides of the longer pattern below.
        // Escaping makes a "%" or "_" in a category name match itself and not act as a wildcard.
        if (categoryowner_likeescape(cat->s_name, escaped, (long)sizeof escaped - 2) != 0)
            return; // a category name too long for a value: no statement, so no rows
        std::snprintf(category.text, sizeof category.text, "%s",
                      "AND (_path LIKE ? ESCAPE '\\' OR _path LIKE ? ESCAPE '\\')");
        // For the category "Basics" the two values are "Basics%" and "%Basics%".
        const std::string starts = std::string(escaped) + "%", holds = "%" + std::string(escaped) + "%";
        std::snprintf(category.values[0], CATEGORYOWNER_SQLVALUE_MAX, "%s", starts.c_str());
        std::snprintf(category.values[1], CATEGORYOWNER_SQLVALUE_MAX, "%s", holds.c_str());
        // The count must equal the number of "?" marks in the condition text: two here, one for
        // the type description.
        category.count = 2;
    } else if (cat->s_name[0] && x->plan->cat == FoCat::typedesc) {
        // Without this test snprintf would cut a long name short, and the statement would look for
        // a different type description.
        if (std::strlen(cat->s_name) >= CATEGORYOWNER_SQLVALUE_MAX)
            return;
        std::snprintf(category.text, sizeof category.text, "%s", "AND _typedesc IS ?");
        std::snprintf(category.values[0], CATEGORYOWNER_SQLVALUE_MAX, "%s", cat->s_name);
        category.count = 1;
    }
    // The order is that of the "%s" slots in the plan's query: search first, category second.
    const t_categoryowner_sql *conds[] = {&search, &category};
    if (categoryowner_composesql(&x->d->sql, x->plan->query, conds, 2) == 0)
        *out = &x->d->sql;
}

// Shapes one query row. A skipped row returns early with only *skip set; otherwise the display
// text points into the object and is overwritten by the next row.
void fileowner_filter(t_fileowner *x, long, long count, char **fields, t_dictionary *, const char **display,
                      char *skip, t_dictionary **metadata, symbol **kind)
{
    const char *name = fo_field(fields, count, 0);
    switch (x->plan->show) {
    case FoShow::plixpat:
        x->d->display = ownerkit_cutat(name, ".plixpat");
        break;
    case FoShow::field1:
        x->d->display = fo_field(fields, count, 1);
        break;
    case FoShow::lastdot:
        x->d->display = ownerkit_cutlastdot(name);
        break;
    case FoShow::trobe:
        if (!std::strstr(name, "tb.") || std::strlen(name) < 3) {
            *skip = 1;
            return;
        }
        // Starts after the first three characters, so "tb.delay.plixpat" passes on
        // "delay.plixpat".
        x->d->display = ownerkit_cutat(name + 3, ".plixpat");
        break;
    }
    *display = x->d->display.c_str();
    *kind = x->d->rowkind ? x->d->rowkind : gensym(fo_field(fields, count, 2));
    // Made anew for each row and not kept by the object. It may be null, so both branches test it
    // before adding anything.
    t_dictionary *m = dictionary_new();
    if (m && x->plan->meta == FoMeta::description1)
        categoryowner_append_description(fo_field(fields, count, 1), m);
    else if (m && x->plan->meta == FoMeta::category3)
        dictionary_appendsym(m, gensym("category"), gensym(fo_field(fields, count, 3)));
    *metadata = m;
}

// Builds the details markup from the row and from the metadata that filter attached. Names and
// descriptions are escaped, as they are placed among tags.
void fileowner_makedetails(t_fileowner *x, t_dictionary *row, const char **text, char *mustfree)
{
    t_dictionary *m = ownerkit_metadata(row);
    const std::string filename = ownerkit_text(row, "filename");
    std::string &out = x->d->details;
    switch (x->plan->details) {
    case FoDetails::patcher: {
        // The suffix is stripped in place, so the name needs a writable copy; snprintf cuts it to
        // the buffer size.
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", filename.c_str());
        const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
        fileformat_stripsuffix(name, &json, 1);
        out = "<b>" + ownerkit_escape(name) + "</b>";
        const std::string desc = ownerkit_text(m, "description");
        if (!desc.empty())
            out += " - " + ownerkit_escape(desc.c_str());
        break;
    }
    case FoDetails::plugin:
        out = "<b>" + ownerkit_escape(ownerkit_text(row, "displayname").c_str()) + "</b><br />" +
              ownerkit_escape(ownerkit_text(m, "category").c_str());
        break;
    case FoDetails::filename:
        out = "<b>" + ownerkit_escape(filename.c_str()) + "</b><br />";
        break;
    case FoDetails::trobe: {
        const std::string desc = ownerkit_text(m, "description");
        // A description replaces the file name here, while the patcher form shows both.
        out = desc.empty() ? "<b>" + ownerkit_escape(filename.c_str()) + "</b><br />" : ownerkit_escape(desc.c_str());
        break;
    }
    }
    *text = out.c_str();
    *mustfree = 0;
}

void fileowner_createpreviewcomponent(t_fileowner *, object *, object **out)
{
    *out = nullptr;
}

// Looks up the class and plan by key and copies the plan's attributes into the object. An unknown
// key or a failed allocation gives null, so setup must have run for that key first.
object *fileowner_new(symbol *key, symbol *)
{
    auto found = fileowner_classes().find(key ? key->s_name : "");
    if (found == fileowner_classes().end())
        return nullptr;
    auto *x = static_cast<t_fileowner *>(object_alloc(found->second.first));
    if (!x)
        return nullptr;
    const FileOwnerPlan *s = found->second.second;
    x->plan = s;
    x->d = new FileOwnerData;
    x->d->rowkind = s->rowkind ? gensym(s->rowkind) : nullptr;
    x->common.rowheight = s->rowheight;
    x->common.detailsheight = s->detailsheight;
    x->common.label = gensym_tr(s->label);
    x->common.description = gensym_tr(s->description);
    x->common.omnistring = gensym(s->omnistring);
    x->common.prefix = gensym(s->prefix);
    x->common.kind = gensym(s->kind);
    x->common.multiselect = s->multiselect;
    return &x->ob;
}

// Makes and registers the class for one row of the table. A second call for the same row returns
// early, as its key is already in the map. An unknown name trips the assert, or does nothing where
// asserts are compiled out.
void fileowner_setup(const char *classname)
{
    const FileOwnerPlan *plan = nullptr;
    for (const FileOwnerPlan &s : s_fileowner_plans)
        if (std::strcmp(s.classname, classname) == 0)
            plan = &s;
    assert(plan);
    if (!plan || fileowner_classes().count(plan->key))
        return;
    plixclass *c = class_new(plan->classname, nullptr, PLIX_METHOD(fileowner_free), sizeof(t_fileowner), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_fileowner, obex));
    class_addmethod(c, PLIX_METHOD(fileowner_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_baseresult), "baseresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_finalize), "finalize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_filtertab), "filtertab", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_ouc_dictionary), "ouc_dictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_query), "query", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_filter), "filter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_makedetails), "makedetails", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fileowner_createpreviewcomponent), "createpreviewcomponent", A_CANT, 0);
    categoryowner_addcommonattrs(c, offsetof(t_fileowner, common));
    class_register(csym_nobox, c);
    // Recorded before the constructor is registered, since fileowner_new finds its class and plan
    // only through this map.
    fileowner_classes()[plan->key] = {c, plan};
    categoryowner_register(gensym(plan->key), fileowner_new);
}

} // namespace

// The setup functions have C linkage. The name each one passes must match a classname in the table
// exactly, as it is compared with strcmp.
PLIX_EXTERN_C_BEGIN

void quenzo_categoryowner_setup(void)
{
    fileowner_setup("quenzo_categoryowner");
}

void trobe_categoryowner_setup(void)
{
    fileowner_setup("trobe_categoryowner");
}

void plugin_categoryowner_setup(void)
{
    fileowner_setup("plugin_categoryowner");
}

void kolvodsp_categoryowner_setup(void)
{
    fileowner_setup("kolvodsp_categoryowner");
}

void kolvogmr_categoryowner_setup(void)
{
    fileowner_setup("kolvogmr_categoryowner");
}

PLIX_EXTERN_C_END
