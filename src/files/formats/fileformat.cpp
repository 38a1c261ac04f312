/*
** The file-format registry: entries in registration order (owned), an index by type and one by lower-cased
** suffix (both in registration order, not owning), and the suffix utilities and type decisions built on
** them. Filled on the main thread during start-up and only read afterwards; no lock (as documented).
*/
#include "files/formats/fileformat.h"
#include "files/files_private.h"
#include "files/formats/fileformat_private.h"
#include "files/files.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_packages.h"

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_map>


namespace {

// The record's description pointer aims at the characters of the string beside it, so the two live
// and die together. A short string may keep its characters inside the object itself, so an Entry
// must stay at one address once the pointer is set.
struct Entry {
    t_fileformat_entry e;
    std::string description;
};

// Each entry has its own heap block, so the plain pointers in both indexes stay good while the
// vector grows. Entries are not removed one by one; they all go when the registry is deleted.
struct Registry {
    std::vector<std::unique_ptr<Entry>> entries;
    std::unordered_map<t_fourcc, std::vector<Entry *>> bytype;
    std::unordered_map<std::string, std::vector<Entry *>> bysuffix; // lower-cased suffix
};

// Null means no registry: lookups then find nothing, while an accepted registration makes one.
Registry *g_registry = nullptr;

using files_private::lowered;

// A non-null result has at least one entry, so callers may take front() unchecked. Null covers a
// missing registry, an empty suffix and an unregistered one alike. The lookup uses find, so asking
// about an unknown suffix adds no empty list to the index.
const std::vector<Entry *> *suffix_entries(const char *suffix)
{
    if (!g_registry || !suffix || !*suffix)
        return nullptr;
    auto it = g_registry->bysuffix.find(lowered(suffix));
    return it == g_registry->bysuffix.end() || it->second.empty() ? nullptr : &it->second;
}

// The earliest registration speaks for a suffix: ".pat" answers with "plxb", because that row
// comes before its "TEXT" row.
const Entry *first_entry(const char *suffix)
{
    const std::vector<Entry *> *v = suffix_entries(suffix);
    return v ? v->front() : nullptr;
}

bool type_in(t_fourcc t, const t_fourcc *types, long count)
{
    for (long i = 0; i < count; i++)
        if (types[i] == t)
            return true;
    return false;
}

// Copies a suffix of n bytes into out; one of FILEFORMAT_MAX_SUFFIX bytes or more counts as none.
void put_suffix(const char *from, size_t n, char *out)
{
    if (n >= FILEFORMAT_MAX_SUFFIX)
        n = 0;
    std::memcpy(out, from, n);
    out[n] = 0;
}

// The length of a name, or -1 for a name too long to be a path name (it then has no suffix and no base).
using files_private::name_length;

// Kinds receive the type as a symbol with trailing blanks trimmed, not as a number. A null or
// empty kind registers the suffix without telling the kinds.
void kind_add(symbol *kind, symbol *suffix, t_fourcc type)
{
    if (!kind || kind == csym_emptyname)
        return;
    symbol *t = nullptr;
    fileformat_filetypetosym(type, &t);
    g_fileformat_kindseams.filekind_add(kind, suffix, t);
}

struct Builtin {
    const char *suffix, *type;
    long flags;
    const char *description, *kind;
};

// Row order carries meaning. The first row of a suffix gives its default type and flags, and the
// first row of a type gives the suffix that fileformat_typetofirstsuffix returns, ".aif" rather
// than ".aiff" for "AIFF". A suffix listed with two types, such as ".help", becomes ambiguous.
const Builtin kBuiltins[] = {
    {".txt", "TEXT", 0, "", "textfile"},
    {".qxo", "iLaX", 0, "", "object"},
    {".app", "APPL", 0, "Application", "application"},
    {".pat", "plxb", 0, "", "patcher"},
    {".qxb", "plxb", 0, "", "patcher"},
    {".pat", "TEXT", 0, "", "patcher"},
    {".qxf", "qx@c", 0, "Collective", "collective"},
    {".help", "plxb", 1, "", "helpfile"},
    {".help", "TEXT", 1, "", "helpfile"},
    {".plixpat", "JSON", 0, "Plix 5 patcher", "patcher"},
    {".plixhelp", "JSON", 1, "Plix 5 help file", "helpfile"},
    {".strings", "TEXT", 0, "", "stringsfile"},
    {".tqxd", "tqxd", 0, "Plix for Tarvix device", "plixfortarvix"},
    {".plixsnap", "qx@s", 0, "Plix Snapshot", "plixsnapshot"},
    {".wav", "WAVE", 0, "", "audiofile"},
    {".aif", "AIFF", 0, "", "audiofile"},
    {".aiff", "AIFF", 0, "", "audiofile"},
    {".aifc", "AIFC", 0, "", "audiofile"},
    {".au", "NxTS", 0, "", "audiofile"},
    {".snd", "NxTS", 0, "", "audiofile"},
};

} // namespace

namespace fileformat_private {

std::vector<const t_fileformat_entry *> entries_for_suffix(const char *suffix)
{
    std::vector<const t_fileformat_entry *> r;
    if (const std::vector<Entry *> *v = suffix_entries(suffix))
        for (Entry *e : *v)
            r.push_back(&e->e);
    return r;
}

} // namespace fileformat_private

extern "C" {

void fileformat_init(void)
{
    if (g_registry)
        return;
    // The pointer must be set before the loop: fileformat_add calls this function again, and only
    // the check above stops the recursion.
    g_registry = new Registry;
    int row = 0;
    for (const Builtin &b : kBuiltins) {
        fileformat_add(gensym(b.suffix), gensym(b.type), b.flags, gensym(b.description), gensym(b.kind));
        // Runs once, after the third row, when the kinds of the first three rows have already been
        // added. Inserting or moving rows near the top changes which kinds come before this call.
        if (++row == 3)
            g_fileformat_kindseams.filekind_iconfileforname(csym_object, psym_object_icon_png);
    }
    // Sniffers outlive a shutdown, and a type that has one is passed over, so making the registry
    // a second time adds no duplicates.
    fileformat_private::install_builtin_sniffers();
}

void fileformat_shutdown(void)
{
    // Description pointers handed out earlier die with the entries. Clearing the global lets a
    // later init or registration build the table afresh.
    delete g_registry;
    g_registry = nullptr;
}

// A pair of suffix (without case) and type has one entry. A new type for a known suffix adds an
// entry behind the earlier ones, so the suffix's default type does not change.
t_plixerr fileformat_add(symbol *suffix, symbol *type, long flags, symbol *description, symbol *kind)
{
    if (!suffix || !type || !suffix->s_name[0] || strnlen(suffix->s_name, FILEFORMAT_MAX_SUFFIX) >= FILEFORMAT_MAX_SUFFIX)
        return PLIX_ERR_GENERIC;
    fileformat_init();
    t_fourcc code = fileformat_symtofiletype(type, nullptr);
    const char *desc = description ? description->s_name : "";
    std::string key = lowered(suffix->s_name);
    // Creates the list for a new suffix. The reference stays valid below because nothing else is
    // inserted into this index before the function ends.
    std::vector<Entry *> &same = g_registry->bysuffix[key];
    Entry *found = nullptr;
    for (Entry *e : same)
        if (e->e.type == code)
            found = e;
    // Repeating a pair replaces only the description; the flags and the suffix spelling of the
    // first registration stay. The pointer is taken again because assigning the string may move
    // its characters.
    if (found) {
        found->description = desc;
        found->e.description = found->description.c_str();
    } else {
        auto owned = std::make_unique<Entry>();
        Entry *e = owned.get();
        e->description = desc;
        e->e = {suffix, code, flags, e->description.c_str(), 0};
        // Moving the owner does not move the Entry, so e can still go into both indexes.
        g_registry->entries.push_back(std::move(owned));
        g_registry->bytype[code].push_back(e);
        same.push_back(e);
        // Repeated types were caught above, so two entries here mean two different types. All of
        // them are marked, the earlier ones included: adding ".pat" as "TEXT" also marks its
        // "plxb" entry.
        if (same.size() >= 2)
            for (Entry *x : same)
                x->e.ambiguous = 1;
    }
    // Also reached for a repeated pair, so registering it again with another kind still links that
    // kind.
    kind_add(kind, suffix, code);
    return PLIX_ERR_NONE;
}

t_plixerr fileformat_addmulti(symbol *suffix, symbol *type, long flags, symbol *description, long count,
                              symbol **kinds)
{
    t_plixerr err = fileformat_add(suffix, type, flags, description, count > 0 && kinds ? kinds[0] : nullptr);
    if (err)
        return err;
    t_fourcc code = fileformat_symtofiletype(type, nullptr);
    // Starts at 1 because fileformat_add has already handled the first kind.
    for (long i = 1; kinds && i < count; i++)
        kind_add(kinds[i], suffix, code);
    return PLIX_ERR_NONE;
}

void fileformat_addfromatoms(long ac, const atom *av)
{
    if (ac < 2 || !av || av[0].a_type != A_SYM || av[1].a_type != A_SYM)
        return;
    // The optional atoms are told apart by position and type. After the suffix and type, an
    // integer is the flags and the next symbol is the description; the symbols left are kinds. A
    // single trailing symbol is therefore a description, not a kind.
    long i = 2, flags = 0;
    symbol *description = csym_emptyname;
    if (i < ac && av[i].a_type == A_LONG)
        flags = long(av[i++].a_w.w_long);
    if (i < ac && av[i].a_type == A_SYM)
        description = av[i++].a_w.w_sym;
    std::vector<symbol *> kinds;
    for (; i < ac; i++)
        if (av[i].a_type == A_SYM)
            kinds.push_back(av[i].a_w.w_sym);
    if (kinds.empty())
        kinds.push_back(csym_emptyname);
    fileformat_addmulti(av[0].a_w.w_sym, av[1].a_w.w_sym, flags, description, long(kinds.size()), kinds.data());
}

void fileformat_printlist(void)
{
    if (!g_registry)
        return;
    for (const auto &e : g_registry->entries) {
        char t[5];
        fileformat_typetostring(e->e.type, t);
        post("%s -> %s, flags %ld, ambiguous %d", e->e.suffix->s_name, t, e->e.flags, e->e.ambiguous);
    }
}

// Pads or cuts the name to four characters: "GIF" becomes 'G', 'I', 'F' and a blank, and anything
// past the fourth is ignored. A null symbol gives four blanks, not zero.
t_fourcc fileformat_symtofiletype(symbol *s, t_fourcc *out)
{
    char c[4] = {' ', ' ', ' ', ' '};
    const char *name = s ? s->s_name : "";
    for (int i = 0; i < 4 && name[i]; i++)
        c[i] = name[i];
    t_fourcc t = PLIX_FOURCC(c[0], c[1], c[2], c[3]);
    if (out)
        *out = t;
    return t;
}

void fileformat_filetypetosym(t_fourcc type, symbol **out)
{
    if (!out)
        return;
    char t[5];
    fileformat_typetostring(type, t);
    // Trims from the end only, so blanks inside the type are kept. A type of zero comes out as the
    // empty symbol.
    int n = 4;
    while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == 0))
        t[--n] = 0;
    *out = gensym(t);
}

// The highest byte comes first, matching the order in which the characters are packed. Bytes are
// copied as they are, printable or not.
void fileformat_typetostring(t_fourcc type, char *out)
{
    if (!out)
        return;
    out[0] = char(type >> 24);
    out[1] = char(type >> 16);
    out[2] = char(type >> 8);
    out[3] = char(type);
    out[4] = 0;
}

// The dot is included: "a.b.wav" gives ".wav" and "name." gives ".". A name that starts with its
// only dot is all suffix here, unlike in fileformat_divide.
void fileformat_suffix(const char *name, char *out)
{
    if (!out)
        return;
    *out = 0;
    if (name_length(name) < 0)
        return;
    size_t len = size_t(name_length(name));
    const char *dot = static_cast<const char *>(memrchr(name, '.', len));
    if (dot)
        put_suffix(dot, size_t(name + len - dot), out);
}

void fileformat_suffix2(const char *name, char *out)
{
    if (!out)
        return;
    *out = 0;
    if (name_length(name) < 0)
        return;
    size_t len = size_t(name_length(name));
    const char *last = static_cast<const char *>(memrchr(name, '.', len));
    if (!last)
        return;
    // The search ends before the last dot, so "a.foo.xml" finds the dot of ".foo.xml".
    const char *second = static_cast<const char *>(memrchr(name, '.', size_t(last - name)));
    if (second)
        put_suffix(second, size_t(name + len - second), out);
}

// Swaps a plain ".xml" in the suffix buffer for the longer double suffix, so that ".foo.xml" can
// be looked up as one. The buffer must hold FILEFORMAT_MAX_SUFFIX bytes, since the result can be
// longer than what was there. With any other suffix, or only one dot, it is left alone.
long fileformat_isxml_doublesuffix(const char *name, char *suffix)
{
    if (!name || !suffix || strcasecmp(suffix, ".xml") != 0)
        return 0;
    char two[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix2(name, two);
    if (!*two)
        return 0;
    std::strcpy(suffix, two);
    return 1;
}

void fileformat_divide(const char *name, char *suffix, char *base)
{
    if (suffix)
        *suffix = 0;
    if (base)
        *base = 0;
    if (name_length(name) < 0)
        return;
    size_t len = size_t(name_length(name));
    const char *dot = static_cast<const char *>(memrchr(name, '.', len));
    // A name whose only dot is its first character is all base, and a suffix too long for the
    // buffer stays part of the base. "song.aif" splits into "song" and ".aif".
    if (dot == name || (dot && size_t(name + len - dot) >= FILEFORMAT_MAX_SUFFIX))
        dot = nullptr;
    size_t baselen = dot ? size_t(dot - name) : len;
    if (base) {
        std::memmove(base, name, baselen);
        base[baselen] = 0;
    }
    if (suffix && dot)
        put_suffix(dot, size_t(name + len - dot), suffix);
}

// True means only that the name has a suffix and a registry exists. For an unregistered suffix the
// result is still 1 with a type of 0, so callers must check the type as well.
long fileformat_type(const char *name, t_fourcc *type)
{
    if (type)
        *type = 0;
    char s[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name, s);
    if (!*s || !g_registry)
        return 0;
    const Entry *e = first_entry(s);
    if (type && e)
        *type = e->e.type;
    return 1;
}

long fileformat_getflags(const char *name)
{
    char s[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name, s);
    const Entry *e = first_entry(s);
    return e ? e->e.flags : 0;
}

// The suffix is passed with its dot. Unregistered suffixes and those whose first entry is a help
// entry give 0.
long fileformat_subok(symbol *suffix)
{
    const Entry *e = suffix ? first_entry(suffix->s_name) : nullptr;
    return e && !(e->e.flags & FILEFORMAT_FLAG_HELP);
}

t_fourcc fileformat_suffixtotype(symbol *suffix)
{
    const Entry *e = suffix ? first_entry(suffix->s_name) : nullptr;
    return e ? e->e.type : 0;
}

// Fills the arrays in registration order and stops at FILEFORMAT_MAX_TYPESUFFIXES, the size
// callers must provide. Either array may be null. The descriptions belong to the registry and must
// not be freed.
void fileformat_typetosuffix_description(t_fourcc type, symbol **suffixes, const char **descriptions,
                                         long *count)
{
    long n = 0;
    if (g_registry) {
        auto it = g_registry->bytype.find(type);
        if (it != g_registry->bytype.end())
            for (Entry *e : it->second) {
                if (n == FILEFORMAT_MAX_TYPESUFFIXES)
                    break;
                if (suffixes)
                    suffixes[n] = e->e.suffix;
                if (descriptions)
                    descriptions[n] = e->e.description;
                n++;
            }
    }
    if (count)
        *count = n;
}

void fileformat_typetosuffix(t_fourcc type, symbol **suffixes, long *count)
{
    fileformat_typetosuffix_description(type, suffixes, nullptr, count);
}

void fileformat_typetofirstsuffix(t_fourcc type, symbol **out)
{
    if (!out)
        return;
    symbol *s[FILEFORMAT_MAX_TYPESUFFIXES];
    long n = 0;
    fileformat_typetosuffix(type, s, &n);
    *out = n ? s[0] : csym_emptyname;
}

// A name without a suffix rules nothing out and gives 1. Otherwise the suffix must be one of the
// type's own: for "AIFF", "x.aiff" passes and "x.wav" does not.
long fileformat_suffixcouldmap(const char *name, t_fourcc type)
{
    char s[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name, s);
    if (!*s)
        return 1;
    symbol *list[FILEFORMAT_MAX_TYPESUFFIXES];
    long n = 0;
    fileformat_typetosuffix(type, list, &n);
    for (long i = 0; i < n; i++)
        if (strcasecmp(list[i]->s_name, s) == 0)
            return 1;
    return 0;
}

void fileformat_typesuffix(const char *name, char *out, const t_fourcc *types, long count)
{
    if (!out)
        return;
    *out = 0;
    char s[FILEFORMAT_MAX_SUFFIX];
    fileformat_suffix(name, s);
    // Must come before the lookup: for "a.foo.xml" the text looked up is ".foo.xml", not ".xml".
    long doubled = fileformat_isxml_doublesuffix(name, s);
    std::string low = lowered(s);
    if (const std::vector<Entry *> *v = suffix_entries(low.c_str()))
        for (Entry *e : *v)
            if (count <= 0 || (types && type_in(e->e.type, types, count))) {
                std::strcpy(out, low.c_str());
                return;
            }
    // The double suffix did not match, so the name counts as plain ".xml", whether or not that is
    // registered or of a requested type. fileformat_stripsuffixnosub checks the types again for
    // this reason.
    if (doubled)
        std::strcpy(out, ".xml");
}

void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, long ignorehelp)
{
    if (name_length(name) < 0)
        return;
    char s[FILEFORMAT_MAX_SUFFIX];
    fileformat_typesuffix(name, s, types, count);
    if (!*s)
        return;
    // Help suffixes stay on the name unless the caller asks otherwise: "x.plixhelp" is unchanged
    // when ignorehelp is 0.
    const Entry *first = first_entry(s);
    if (first && (first->e.flags & FILEFORMAT_FLAG_HELP) && !ignorehelp)
        return;
    if (count > 0) {
        bool registered = false;
        if (const std::vector<Entry *> *v = suffix_entries(s))
            for (Entry *e : *v)
                registered = registered || (types && type_in(e->e.type, types, count));
        if (!registered)
            return;
    }
    // The suffix found is lower-cased, hence the comparison without case: "Song.AIF" is cut after
    // four characters to "Song". The name is shortened in place.
    size_t len = strnlen(name, MAX_PATH_CHARS), n = std::strlen(s);
    if (n <= len && strcasecmp(name + len - n, s) == 0)
        name[len - n] = 0;
}

void fileformat_stripsuffix(char *name, const t_fourcc *types, long count)
{
    fileformat_stripsuffixnosub(name, types, count, 0);
}

long fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count,
                         long sniff)
{
    return fileformat_filetype_foldertest(name, path, type, types, count, sniff, 1);
}

// Decides in a fixed order: package, plain folder, registered suffix, then content. The types list
// limits only the final sniff; a registered suffix gives its type even when that type is not in
// the list.
long fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                    long count, long sniff, long foldertest)
{
    if (!g_registry || !name || !type)
        return 0;
    char s[FILEFORMAT_MAX_SUFFIX];
    t_fourcc fallback = 0;
    // A package supplies its suffix and a fallback type. It is a folder, with no bytes of its own
    // to read, so sniffing is turned off.
    if (foldertest && fileformat_ispkg(name, path, s, &fallback)) {
        sniff = 0;
    } else if (foldertest && path_namesfolder(path, name, 0)) {
        *type = PLIX_FOURCC('f', 'o', 'l', 'd');
        return 1;
    } else {
        fileformat_suffix(name, s);
        fallback = 0;
    }
    if (*s) {
        fileformat_isxml_doublesuffix(name, s);
        std::string low = lowered(s);
        const std::vector<Entry *> *v = suffix_entries(low.c_str());
        if (v) {
            const Entry *first = v->front();
            *type = first->e.type;
            // Content chooses among the types registered for this suffix. A ".pat" file is tried
            // as "plxb" first, then as "TEXT"; if neither sniffer accepts it, the first entry's
            // type stands.
            if (sniff && first->e.ambiguous) {
                t_fourcc found = 0;
                if (fileformat_sniffambiguous(name, path, &first->e, &found))
                    *type = found;
            }
            return 1;
        }
        // An unknown suffix still counts as decided when sniffing is off. The type is then the
        // package's own, or 0 for an ordinary file.
        if (!sniff) {
            *type = fallback;
            return 1;
        }
    } else if (!sniff) {
        return 0;
    }
    return fileformat_sniff(name, path, type, types, count);
}

long fileformat_ispackage(t_fileref *f, symbol **extension, t_fourcc *type)
{
    if (!f || !(f->f_flags & FILEREF_FOLDER))
        return 0; // only folders are packages
    char name[MAX_PATH_CHARS];
    if (fileref_getname(f, name) != 0)
        return 0;
    // One byte less than a suffix buffer, leaving room for the dot that this extension lacks.
    char ext[FILEFORMAT_MAX_SUFFIX - 1];
    t_fourcc t = 0;
    if (platform_package_ofname(name, ext, sizeof ext, &t) != 1)
        return 0;
    assert(t != 0);
    if (extension)
        *extension = *ext ? gensym(ext) : nullptr;
    if (type)
        *type = t;
    return 1;
}

// A result of 0 leaves both outputs untouched. The suffix is taken from the name the file
// reference reports, not from the name passed in.
long fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type)
{
    t_fileref f;
    if (!name || !*name || fileref_frompath(&f, path, name) != 0 || !(f.f_flags & FILEREF_FOLDER) ||
        !fileref_ispackage(&f))
        return 0;
    char own[MAX_PATH_CHARS];
    if (suffix) {
        suffix[0] = 0;
        if (fileref_getname(&f, own) == 0)
            fileformat_suffix(own, suffix);
    }
    if (type)
        *type = f.f_type;
    return 1;
}

} // extern "C"

extern "C" long fileformat_packagetype(t_fileref *f, t_fourcc *type)
{
    t_fourcc own = 0;
    if (!fileformat_ispackage(f, nullptr, &own))
        return 0;
    char name[MAX_PATH_CHARS];
    t_fourcc registered = 0;
    // fileformat_type returns 1 even for an unregistered suffix, so the type itself is tested too.
    // A registered type wins over the platform's; without one the platform's stays.
    if (fileref_getname(f, name) == 0 && fileformat_type(name, &registered) && registered)
        own = registered;
    if (type)
        *type = own;
    return 1;
}
