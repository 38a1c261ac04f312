/*
** The category registry, the collection testers the owners share, the shared SQL conditions and the senders
** of the owner protocol. Owners are kept by the pair (key, class namespace) itself, so two different pairs
** never share an owner whatever their names hold. The testers map a collection's name to a dictionary whose
** keys are its files; they are read once per source, user folder first, and a name an earlier source had
** is not read again (the first source of a name is the one a look-up by name finds). Main thread.
*/
#include "browser/registry/categoryowner.h"

#include "browser/categories/fileowners.h"
#include "browser/categories/listowners.h"
#include "browser/collections/collection.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Owners live to the end of the process: the tables are never destroyed, so the owners stay reachable
// through them also while the process ends.
std::map<symbol *, t_categoryowner_new> &creators()
{
    static auto *table = new std::map<symbol *, t_categoryowner_new>;
    return *table;
}

std::map<std::pair<symbol *, symbol *>, object *> &instances()
{
    // The pairs compare by symbol address, so one name must be one symbol. A null class namespace
    // is a key like another and gets an owner of its own.
    static auto *table = new std::map<std::pair<symbol *, symbol *>, object *>;
    return *table;
}

// The collection testers: name -> dictionary of its files (owned by the table), in the order first read.
struct Testers {
    // Set only after all sources have been read, and cleared with the table. The order list holds
    // each name once and decides the order in which a file's collections are reported.
    bool built = false;
    t_hashtab *table = nullptr;
    std::vector<symbol *> order;
};
Testers s_testers;

struct ProtocolSyms {
    symbol *basequery, *baseresult, *finalize, *query, *results, *nthresult, *filter, *filtertab, *ouc_dictionary, *submenucount,
        *makedetails, *collectionmanager;
};

const ProtocolSyms &psyms()
{
    // The initialisers fill the members by position and all have one type, so a new message must
    // be added at the same place in both lists. A slip would compile and send the wrong message.
    static const ProtocolSyms p = {gensym("basequery"),   gensym("baseresult"),       gensym("finalize"),
                                   gensym("query"),       gensym("results"),          gensym("nthresult"), gensym("filter"),
                                   gensym("filtertab"),   gensym("ouc_dictionary"),   gensym("submenucount"),
                                   gensym("makedetails"), gensym("collectionmanager")};
    return p;
}

// Leaves the state as it was before the first build: with the table null and built false, the next
// categoryowner_setupcollections makes a new table. The order list is emptied too, since its names
// would otherwise outlive their testers.
void testers_free()
{
    if (s_testers.table)
        object_free(s_testers.table);
    s_testers.table = nullptr;
    s_testers.order.clear();
    s_testers.built = false;
}

// Reads the collections of one source (a folder) into the testers, skipping names already read.
void testers_read(short folder, std::set<symbol *> *seen)
{
    long count = 0;
    symbol **names = nullptr;
    // A source whose names can't be read adds nothing, and the caller goes on with the next one.
    if (collection_getnamesinvol(nullptr, folder, &count, &names) != 0)
        return;
    for (long i = 0; i < count; i++) {
        // The name is marked as seen before its collection is opened. One that fails to open here
        // is therefore not taken from a later source either.
        if (!seen->insert(names[i]).second)
            continue;
        t_collection *c = collection_getnamedinvol(nullptr, folder, names[i]->s_name);
        if (!c)
            continue;
        // The name is fetched while the collection is still open, because it is needed after the
        // collection is freed below.
        symbol *name = collection_getname(c);
        t_dictionary *tester = nullptr;
        collection_maketestdictionary(c, &tester);
        object_free(c);
        if (!tester)
            continue;
        object *old = nullptr;
        // A non-zero answer means the name is not in the table yet. The test keeps a name from
        // entering the order list twice when two collections that were listed differently give the
        // same own name.
        if (hashtab_lookup(s_testers.table, name, &old) != 0)
            s_testers.order.push_back(name);
        hashtab_store(s_testers.table, name, (object *)tester); // a later one of the same name replaces it
    }
    // Only the array is released here. The symbols in it are still held by the seen set.
    sysmem_freeptr(names);
}

// Guards the one part of a condition that is formatted into the SQL text, as a column name can't
// be bound as a value. Accepts 1 to 64 ASCII letters, digits and underscores, not beginning with a
// digit: "_path" passes, "2nd" and "a b" do not. The length limit also keeps a condition that
// names the column twice well within its text buffer.
bool is_identifier(const char *s)
{
    if (!s || !s[0] || std::strlen(s) > 64)
        return false;
    for (const char *p = s; *p; p++) {
        const bool alpha = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || *p == '_';
        if (!alpha && !(p != s && *p >= '0' && *p <= '9'))
            return false;
    }
    return true;
}

// Characters of a UTF-8 text (bytes that do not continue a sequence).
long characters(const char *s)
{
    // Counts each byte that is not of the form 10xxxxxx. An accented letter stored in two bytes
    // counts once, so two such letters are a text of 2 characters although they take 4 bytes.
    long n = 0;
    for (const unsigned char *p = (const unsigned char *)s; *p; p++)
        if ((*p & 0xC0) != 0x80)
            n++;
    return n;
}

// A value made of a prefix, the escaped text and a suffix, or false when it does not fit.
bool put_value(char *out, const char *before, const char *escaped, const char *after)
{
    // The sum leaves out the terminator, so a value may have at most CATEGORYOWNER_SQLVALUE_MAX -
    // 1 = 1023 bytes. The check comes first because snprintf would cut a longer pattern and so
    // change what it matches.
    const size_t n = std::strlen(before) + std::strlen(escaped) + std::strlen(after);
    if (n >= CATEGORYOWNER_SQLVALUE_MAX)
        return false;
    std::snprintf(out, CATEGORYOWNER_SQLVALUE_MAX, "%s%s%s", before, escaped, after);
    return true;
}

// Ending each string at its first byte is enough to make it read as empty; the bytes after it keep
// their old content.
void sql_clear(t_categoryowner_sql *out)
{
    out->text[0] = 0;
    out->count = 0;
    for (auto &v : out->values)
        v[0] = 0;
}

// The owner classes' set-ups, in their order; a row without a set-up is an owner not built yet.
struct CategoryRow {
    long order;
    const char *owner;
    const char *key;
    void (*setup)(void);
};

// The order numbers must run 1, 2, 3 without a gap, which browsercategories_initclass asserts. The
// key column registers nothing: it is only tested for being empty, so a row without a set-up is
// reported as absent when it has a key and passed over silently when it has none, as row 6 is.
const CategoryRow s_rows[] = {
    {1, "objects_categoryowner", "browser_objects", objects_categoryowner_setup},
    {2, "audio_categoryowner", "browser_audio", audio_categoryowner_setup},
    {3, "video_categoryowner", "browser_video", video_categoryowner_setup},
    {4, "image_categoryowner", "browser_images", image_categoryowner_setup},
    {5, "snippet_categoryowner", "browser_snippet", snippet_categoryowner_setup},
    {6, "shaders set-up", "", nullptr}, // registers nothing: no shader category is offered
    {7, "quenzo_categoryowner", "browsequenzo", quenzo_categoryowner_setup},
    {8, "trobe_categoryowner", "browsetrobe", trobe_categoryowner_setup},
    {9, "collections_categoryowner", "browsecollections", collections_categoryowner_setup},
    {10, "plugin_categoryowner", "browser_plugin", plugin_categoryowner_setup},
    {11, "kolvodsp_categoryowner", "browsekolvodsp", kolvodsp_categoryowner_setup},
    {12, "kolvogmr_categoryowner", "browsekolvogmr", kolvogmr_categoryowner_setup},
    {13, "kolvoop_dsp_categoryowner", "browsekolvoop_dsp", kolvoop_dsp_categoryowner_setup},
    {14, "kolvoop_gmr_categoryowner", "browsekolvoop_gmr", kolvoop_gmr_categoryowner_setup},
};

} // namespace

PLIX_EXTERN_C_BEGIN

// ---- the registry ----

void browsercategories_initclass(void)
{
    static bool done = false;
    if (done)
        return;
    // Set before the set-ups run, so a call that comes back here from one of them returns at once
    // instead of running them again.
    done = true;
    std::string absent;
    long previous = 0;
    for (const CategoryRow &r : s_rows) {
        assert(r.order == previous + 1); // the rows keep the set-up order
        previous = r.order;
        if (r.setup)
            r.setup();
        else if (r.key[0])
            absent += std::string(absent.empty() ? "" : ", ") + r.owner;
    }
#ifndef NDEBUG
    if (!absent.empty())
        post("browser category owners not available yet: %s", absent.c_str());
#endif
}

void categoryowner_register(symbol *key, t_categoryowner_new fn)
{
    if (!key || !fn)
        return;
    // Replacing a constructor affects only pairs not made yet, since a look-up returns an existing
    // owner before it asks for a constructor.
    creators()[key] = fn;
}

object *categoryowner_lookup(symbol *key, symbol *classnamespace, object **out)
{
    if (out)
        *out = nullptr;
    // Done before the key is checked, so the testers get built even by a look-up that finds no
    // owner, and they are ready when a constructor runs.
    categoryowner_setupcollections();
    if (!key)
        return nullptr;
    const auto pair = std::make_pair(key, classnamespace);
    auto found = instances().find(pair);
    object *owner = nullptr;
    if (found != instances().end()) {
        owner = found->second;
    } else {
        auto creator = creators().find(key);
        if (creator == creators().end())
            return nullptr;
        owner = creator->second(key, classnamespace);
        // A constructor that answers null is not remembered; the next look-up of the same pair
        // calls it again.
        if (owner)
            instances()[pair] = owner; // kept for the life of the process
    }
    if (out)
        *out = owner;
    return owner;
}

// The offset is where the t_categoryowner_common block begins in the instance, and each field's
// own place is added to it: a block at 100 with a field 8 bytes into it gives 108. A type in the
// table must match the field's C type, because the attribute reads the instance's memory at that
// place directly.
void categoryowner_addcommonattrs(plixclass *c, long offset)
{
    if (!c)
        return;
    struct Attr {
        const char *name;
        symbol *type;
        size_t field;
    };
    const Attr attrs[] = {
        {"rowheight", csym_long, offsetof(t_categoryowner_common, rowheight)},
        {"detailsheight", csym_long, offsetof(t_categoryowner_common, detailsheight)},
        {"label", csym_symbol, offsetof(t_categoryowner_common, label)},
        {"description", csym_symbol, offsetof(t_categoryowner_common, description)},
        {"omnistring", csym_symbol, offsetof(t_categoryowner_common, omnistring)},
        {"prefix", csym_symbol, offsetof(t_categoryowner_common, prefix)},
        {"kind", csym_symbol, offsetof(t_categoryowner_common, kind)},
        {"multiselect", csym_char, offsetof(t_categoryowner_common, multiselect)},
    };
    for (const Attr &a : attrs)
        class_addattr(c, attr_offset_new(a.name, a.type, 0, nullptr, nullptr, offset + (long)a.field));
}

// ---- collection membership ----

void categoryowner_setupcollections(void)
{
    if (s_testers.built)
        return;
    // The table is made even when no collection is found, so later look-ups simply miss.
    if (!s_testers.table)
        s_testers.table = hashtab_new(0);
    // One set is shared by all the sources. That is what makes the user's collection win over a
    // package's collection of the same name.
    std::set<symbol *> seen;
    if (const short user = collection_userfolder(0))
        testers_read(user, &seen);
    t_linklist *packages = collection_packagefolders();
    // The list's items are folder ids stored in the pointers themselves, hence the cast through an
    // integer instead of a dereference.
    for (long i = 0; packages && i < (long)linklist_getsize(packages); i++)
        testers_read((short)(t_ptr_int)linklist_getindex(packages, i), &seen);
    if (packages)
        object_free(packages);
    // Set also when no source gave a collection, so an empty result is not searched for again at
    // every look-up. Only categoryowner_reinitializecollections brings in later changes.
    s_testers.built = true;
}

void categoryowner_reinitializecollections(void)
{
    testers_free();
    categoryowner_setupcollections();
}

long categoryowner_handlecollectionnotify(object *owner, object *sender, symbol *message, void *data)
{
    (void)owner;
    // The sender's class is checked before data is used, because the code below reads data as a
    // symbol, which holds only for the collection manager's notifications.
    if (!sender || !data || object_classname(sender) != psyms().collectionmanager)
        return 0;
    cpost("collections_categoryowner_notify: collection %s: %s\n", ((symbol *)data)->s_name,
          message ? message->s_name : "");
    // Everything is read again whatever the message says, so the change need not be worked out
    // from it. All owners share the testers, so one forwarded notification updates them for all.
    categoryowner_reinitializecollections();
    return 1;
}

void categoryowner_testcollectionmembership(object *owner, symbol *filename, t_linklist *list)
{
    (void)owner;
    if (!filename || !list)
        return;
    // The names come out in the order first read, not sorted; categoryowner_sortcollectionlist
    // does that. A negative index means the list lacks the name, so one list can be filled for
    // several files without duplicates. Before the testers are built the loop has nothing to
    // visit.
    for (symbol *name : s_testers.order)
        if (categoryowner_isfileincollection(filename, name) && linklist_objptr2index(list, name) < 0)
            linklist_append(list, name);
}

long categoryowner_isfileincollection(symbol *filename, symbol *collection)
{
    object *tester = nullptr;
    // This does not build the testers: without a table each file counts as being in no collection.
    // A non-zero look-up means the collection is unknown.
    if (!filename || !collection || !s_testers.table || hashtab_lookup(s_testers.table, collection, &tester) != 0)
        return 0;
    t_atom_long held = 0;
    return dictionary_getlong((t_dictionary *)tester, filename, &held) == 0 && held != 0 ? 1 : 0;
}

void categoryowner_sortcollectionlist(t_linklist *list)
{
    if (!list)
        return;
    linklist_sort(list, [](void *a, void *b) -> long {
        // The comparator answers 1 when a may stand before b, not the negative, zero or positive
        // of strcmp. Bytes are compared, so capitals come before small letters: "Zoo" is sorted
        // ahead of "amp".
        return std::strcmp(((symbol *)a)->s_name, ((symbol *)b)->s_name) <= 0 ? 1 : 0;
    });
}

// ---- shared helpers ----

void categoryowner_append_description(const char *text, t_dictionary *d)
{
    if (!text || !d)
        return;
    const char *start = std::strstr(text, "##");
    if (!start)
        return;
    start += 2;
    if (*start == ' ')
        start++;
    // The mark with a blank before it is looked for first through the whole rest of the text, so
    // the blank stays out of the description. A bare "##" ends it only when no " ##" follows: "##
    // low pass ##" gives "low pass", and "## a## b ##" gives "a## b".
    const char *end = std::strstr(start, " ##");
    if (!end)
        end = std::strstr(start, "##");
    if (!end)
        return;
    size_t n = (size_t)(end - start);
    if (n > 510) {
        n = 510;
        // start[n] is the first byte left out. While it continues a character, the cut moves back
        // to that character's first byte: with a two-byte character at 509 and 510, n goes from
        // 510 to 509 and the character is dropped whole.
        while (n > 0 && (((unsigned char)start[n]) & 0xC0) == 0x80)
            n--; // never a character cut in two
    }
    dictionary_appendstring(d, gensym("description"), std::string(start, n).c_str());
}

long categoryowner_likeescape(const char *text, char *out, long size)
{
    if (!out || size <= 0)
        return -1;
    out[0] = 0;
    if (!text)
        return 0;
    long n = 0;
    for (const char *p = text; *p; p++) {
        const bool special = *p == '%' || *p == '_' || *p == '\\';
        // The >= keeps one byte for the terminator. With size 4, "abc" fits exactly, while "ab%"
        // is refused because its last character needs two bytes. The output is emptied then, so a
        // half-escaped pattern is never used.
        if (n + (special ? 2 : 1) >= size) {
            out[0] = 0;
            return -1;
        }
        if (special)
            out[n++] = '\\';
        out[n++] = *p;
    }
    out[n] = 0;
    return 0;
}

long categoryowner_setfiltercondition(t_categoryowner_sql *out, const char *column, symbol *text, long flags)
{
    if (!out)
        return -1;
    sql_clear(out);
    // No search text means no restriction and counts as success, before the column is looked at.
    if (!text || !text->s_name[0])
        return 0;
    if (!is_identifier(column)) {
        error("browser: search condition refused: \"%s\" is no column name", column ? column : "");
        return -1;
    }
    char escaped[CATEGORYOWNER_SQLVALUE_MAX];
    // The limit applies to the escaped text, so how long a search text may be depends on how many
    // of its characters need a backslash.
    bool fits = categoryowner_likeescape(text->s_name, escaped, sizeof escaped) == 0;
    const char *c = column;
    // Length is counted in characters, so accented text is treated like plain text. "osc" binds
    // "osc%" and "%osc%".
    if (fits && characters(text->s_name) >= 3) {
        std::snprintf(out->text, sizeof out->text, "AND ( %s LIKE ? ESCAPE '\\' OR %s LIKE ? ESCAPE '\\' )", c, c);
        fits = put_value(out->values[0], "", escaped, "%") && put_value(out->values[1], "%", escaped, "%");
        out->count = 2;
    } else if (fits && (flags & 1)) {
        std::snprintf(out->text, sizeof out->text, "AND ( %s LIKE ? ESCAPE '\\' OR %s LIKE ? ESCAPE '\\' )", c, c);
        fits = put_value(out->values[0], "", escaped, "%") && put_value(out->values[1], "%.", escaped, "%");
        out->count = 2;
    } else if (fits) {
        std::snprintf(out->text, sizeof out->text, "AND %s LIKE ? ESCAPE '\\'", c);
        fits = put_value(out->values[0], "", escaped, "%");
        out->count = 1;
    }
    if (!fits) {
        sql_clear(out);
        // The number printed is 1024 / 2 - 2 = 510, the length that fits even if each byte is
        // escaped: 510 * 2 plus the two "%" is 1022. A text with fewer special characters may be
        // longer and still be accepted.
        error("browser: search text refused: longer than %d bytes", CATEGORYOWNER_SQLVALUE_MAX / 2 - 2);
        return -1;
    }
    return 0;
}

void categoryowner_setfactorycontentcondition(t_categoryowner_sql *out, long includefactory)
{
    if (!out)
        return;
    sql_clear(out);
    // The text goes in as an argument of "%s", so its doubled "%%" stays doubled in the condition.
    // In a LIKE pattern two wildcards in a row match the same as one.
    if (!includefactory)
        std::snprintf(out->text, sizeof out->text, "%s",
                      "AND (_path NOT LIKE 'Nrv:/%%' AND _path NOT LIKE './%%' AND _path NOT LIKE '%%examples%%')");
}

long categoryowner_composesql(t_categoryowner_sql *out, const char *format, const t_categoryowner_sql *const *conds,
                              long count)
{
    if (!out)
        return -1;
    // The result is cleared before the conditions are read, so out must not be one of them.
    sql_clear(out);
    if (!format)
        return -1;
    std::string text;
    long slot = 0;
    bool ok = true;
    for (const char *p = format; *p && ok; p++) {
        if (p[0] != '%') {
            text += *p;
        } else if (p[1] == '%') {
            text += '%';
            p++;
        } else if (p[1] == 's' && slot < count && conds && conds[slot]) {
            const t_categoryowner_sql *c = conds[slot++];
            text += c->text;
            for (long i = 0; i < c->count && ok; i++) {
                ok = out->count < CATEGORYOWNER_SQLVALUES;
                if (ok)
                    std::snprintf(out->values[out->count++], CATEGORYOWNER_SQLVALUE_MAX, "%s", c->values[i]);
            }
            p++;
        } else {
            ok = false; // a slot without a condition, or a conversion the formats never hold
        }
    }
    // Strictly less, so that the terminator copied below has room.
    ok = ok && text.size() < sizeof out->text;
    if (!ok) {
        sql_clear(out);
        error("browser: a category's statement refused: more slots, text or values than it can hold");
        return -1;
    }
    std::memcpy(out->text, text.c_str(), text.size() + 1);
    return 0;
}

// ---- the owner protocol ----

const t_categoryowner_sql *categoryowner_basequery(object *owner, long n)
{
    const t_categoryowner_sql *sql = nullptr;
    object_method(owner, psyms().basequery, n, &sql);
    return sql;
}

void categoryowner_baseresult(object *owner, long n, long row, long fieldcount, char **fields)
{
    object_method(owner, psyms().baseresult, n, row, fieldcount, fields);
}

void categoryowner_finalize(object *owner)
{
    object_method(owner, psyms().finalize);
}

const t_categoryowner_sql *categoryowner_query(object *owner, symbol *text, t_dictionary *query)
{
    const t_categoryowner_sql *sql = nullptr;
    // A null text is sent as a symbol too, so a handler needs no test for null.
    object_method(owner, psyms().query, text ? text : gensym(""), query, &sql);
    return sql;
}

long categoryowner_results(object *owner, long *fieldcount)
{
    // Both numbers start at 0, so an owner that supplies no rows itself need not answer the
    // message.
    long rows = 0, fields = 0;
    object_method(owner, psyms().results, &rows, &fields);
    if (fieldcount)
        *fieldcount = fields;
    return rows;
}

void categoryowner_nthresult(object *owner, long row, char **fields)
{
    if (fields)
        object_method(owner, psyms().nthresult, row, fields);
}

void categoryowner_filter(object *owner, long row, long fieldcount, char **fields, t_dictionary *query,
                          t_categoryowner_filtered *out)
{
    if (!out)
        return;
    out->display = nullptr;
    out->skip = 0;
    out->metadata = nullptr;
    out->kind = nullptr;
    // The handler gets the address of each member, in the order display, skip, metadata, kind, and
    // must take them in that order. Members it leaves alone keep the cleared values, which mean a
    // row that is shown, without text, metadata or kind.
    object_method(owner, psyms().filter, row, fieldcount, fields, query, &out->display, &out->skip, &out->metadata,
                  &out->kind);
}

t_dictionary *categoryowner_filtertab(object *owner)
{
    t_dictionary *d = nullptr;
    object_method(owner, psyms().filtertab, &d);
    return d;
}

t_dictionary *categoryowner_ouc_dictionary(object *owner, long tab, long subcategory)
{
    t_dictionary *d = nullptr;
    object_method(owner, psyms().ouc_dictionary, tab, subcategory, &d);
    return d;
}

long categoryowner_submenucount(object *owner, long tab)
{
    long count = 0;
    object_method(owner, psyms().submenucount, tab, &count);
    return count;
}

const char *categoryowner_makedetails(object *owner, t_dictionary *entry, char *mustfree)
{
    const char *text = nullptr;
    // A local takes the flag, so the handler can write it even when the caller passed null for
    // mustfree. It starts at 0: text that the owner does not mark stays the owner's.
    char free_it = 0;
    object_method(owner, psyms().makedetails, entry, &text, &free_it);
    if (mustfree)
        *mustfree = free_it;
    return text;
}

PLIX_EXTERN_C_END
