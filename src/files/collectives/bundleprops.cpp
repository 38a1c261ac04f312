/*
** Bundle properties: Info.plist read with expat into the version text and the "NrvObjectProperties" pairs,
** the per-file-name property cache (made on first use, never emptied), and the version check of factory
** bundles. Text kept from a list is bounded as it is read and always cut at a UTF-8 character boundary, so
** a hostile list can make neither a huge buffer nor an invalid symbol. Main thread only.
*/
#include "files/collectives/bundleprops.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <expat.h>

#include "files/files.h"
#include "files/plugins/plugins.h"
#include "files/search/search.h"
#include "kernel/containers/hashtab.h"
#include "kernel/services/post.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

struct _bundleplist {
    bool has_version = false;
    std::string version;
    bool has_properties = false;
    std::vector<std::pair<std::string, std::string>> properties;
};

struct _bundleinfo {
    std::string folder; // native full name of the bundle folder
    bool info_read = false;
    t_bundleplist *info = nullptr;
};

namespace {

const char *const kVersionKey = "CFBundleVersion";
const char *const kPropertiesKey = "NrvObjectProperties";
const t_fourcc kBundleTypes[] = {PLIX_FOURCC('i', 'L', 'a', 'X')};

// The longest prefix of s of at most limit bytes that does not end inside a UTF-8 character.
void cut_utf8(std::string &s, size_t limit)
{
    if (s.size() <= limit)
        return;
    size_t n = limit;
    // Back off continuation bytes so the cut falls before a lead byte.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    s.resize(n);
}

/* ---- The expat reader ----
   Element depth counts from 1 for the root. The top dictionary is the root itself or the root "plist"'s
   first dictionary child; its entries are at top_depth + 1, the properties' at top_depth + 2. */
struct PlistReader {
    t_bundleplist *out = nullptr;
    XML_Parser parser = nullptr;
    int depth = 0;
    int top_depth = 0;      // depth of the top dictionary, 0 until found
    bool top_done = false;  // the top dictionary has ended: later elements are ignored
    bool root_is_plist = false;
    bool bad = false;
    // Entries of the top dictionary
    std::string pending_key;
    bool have_key = false;
    // Which text is being gathered, and its bound
    enum { NONE, TOPKEY, VERSION, PROPKEY, PROPVALUE } gather = NONE;
    int gather_depth = 0;
    bool gather_nested = false; // an element inside the text element: the value is not plain text
    std::string text;
    size_t limit = 0;
    // Properties dictionary
    int props_depth = 0;
    std::string prop_key;
    bool have_prop_key = false;

    void begin_gather(int what, size_t bound)
    {
        gather = static_cast<decltype(gather)>(what);
        gather_depth = depth;
        gather_nested = false;
        text.clear();
        limit = bound;
    }
};

bool is(const XML_Char *name, const char *want)
{
    return std::strcmp(name, want) == 0;
}

void XMLCALL on_start(void *ud, const XML_Char *name, const XML_Char **)
{
    auto *r = static_cast<PlistReader *>(ud);
    ++r->depth;
    if (r->depth > 4096) { // far deeper than any property list; refuse before the stack grows without end
        r->bad = true;
        XML_StopParser(r->parser, XML_FALSE);
        return;
    }
    if (r->gather != PlistReader::NONE) {
        r->gather_nested = true;
        return;
    }
    if (r->top_done)
        return;
    if (r->depth == 1) {
        r->root_is_plist = is(name, "plist");
        if (is(name, "dict"))
            r->top_depth = 1;
        else if (!r->root_is_plist)
            r->bad = true;
        return;
    }
    if (r->top_depth == 0) {
        if (r->depth == 2 && r->root_is_plist) {
            if (is(name, "dict"))
                r->top_depth = 2;
            else
                r->bad = true; // a list whose top value is not a dictionary
        }
        return;
    }
    int entry = r->top_depth + 1;
    if (r->depth == entry) {
        if (is(name, "key")) {
            r->begin_gather(PlistReader::TOPKEY, 4096);
            return;
        }
        // A value: it belongs to the key before it, once.
        bool keyed = r->have_key;
        r->have_key = false;
        if (!keyed)
            return;
        if (r->pending_key == kVersionKey) {
            if (is(name, "string"))
                r->begin_gather(PlistReader::VERSION, BUNDLEPROPS_MAXVERSION);
            else {
                r->out->has_version = false;
                r->out->version.clear();
            }
        } else if (r->pending_key == kPropertiesKey) {
            if (is(name, "dict")) {
                r->out->has_properties = true;
                r->out->properties.clear(); // a repeated dictionary replaces the earlier one
                r->props_depth = r->depth;
                r->have_prop_key = false;
            } else {
                r->out->has_properties = false;
                r->out->properties.clear();
            }
        }
        return;
    }
    if (r->props_depth && r->depth == r->props_depth + 1) {
        if (is(name, "key")) {
            r->begin_gather(PlistReader::PROPKEY, BUNDLEPROPS_MAXKEY);
            return;
        }
        bool keyed = r->have_prop_key;
        r->have_prop_key = false;
        if (keyed && is(name, "string"))
            r->begin_gather(PlistReader::PROPVALUE, BUNDLEPROPS_MAXVALUE);
    }
}

void XMLCALL on_end(void *ud, const XML_Char *)
{
    auto *r = static_cast<PlistReader *>(ud);
    if (r->gather != PlistReader::NONE && r->depth == r->gather_depth) {
        cut_utf8(r->text, r->limit);
        bool plain = !r->gather_nested;
        switch (r->gather) {
        case PlistReader::TOPKEY:
            r->pending_key = r->text;
            r->have_key = plain;
            break;
        case PlistReader::VERSION:
            r->out->has_version = plain;
            r->out->version = plain ? r->text : std::string();
            break;
        case PlistReader::PROPKEY:
            r->prop_key = r->text;
            r->have_prop_key = plain;
            break;
        case PlistReader::PROPVALUE:
            if (plain)
                r->out->properties.emplace_back(r->prop_key, r->text);
            break;
        case PlistReader::NONE:
            break;
        }
        r->gather = PlistReader::NONE;
    }
    if (r->props_depth && r->depth == r->props_depth)
        r->props_depth = 0;
    if (r->top_depth && r->depth == r->top_depth)
        r->top_done = true;
    --r->depth;
}

void XMLCALL on_text(void *ud, const XML_Char *s, int len)
{
    auto *r = static_cast<PlistReader *>(ud);
    if (r->gather == PlistReader::NONE || len <= 0)
        return;
    // Keep a few bytes past the bound so the cut can see where the last character ends.
    size_t room = r->limit + 4;
    if (r->text.size() >= room)
        return;
    size_t take = std::min(static_cast<size_t>(len), room - r->text.size());
    r->text.append(s, take);
}

bool read_file(const std::string &name, std::string &out)
{
    struct stat st;
    if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > BUNDLEPROPS_MAXPLIST)
        return false;
    FILE *f = std::fopen(name.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    char buf[8192];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > static_cast<size_t>(BUNDLEPROPS_MAXPLIST)) { // it grew since stat
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

// Reads one decimal number as "%d" does (leading blanks, a sign, digits); held at the bounds of int.
bool read_int(const char *&s, int &out)
{
    const char *p = s;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool neg = false;
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (neg)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    out = static_cast<int>(v);
    s = p;
    return true;
}

t_hashtab *g_propcache = nullptr; // file name -> property table; made on first use, lives for the run

bool has_suffix(const char *name, const char *suffix)
{
    size_t n = std::strlen(name), k = std::strlen(suffix);
    return n >= k && strcasecmp(name + n - k, suffix) == 0;
}

} // namespace

extern "C" {

/* ---- The information property list ------------------------------------------------------------------------- */

t_bundleplist *bundleplist_parse(const char *bytes, size_t size)
{
    if (!bytes || size > static_cast<size_t>(BUNDLEPROPS_MAXPLIST))
        return nullptr;
    std::unique_ptr<t_bundleplist> out(new t_bundleplist);
    PlistReader r;
    r.out = out.get();
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (!p)
        return nullptr;
    r.parser = p;
    // Property lists name an external DTD: it is never fetched, and no parameter entity is expanded.
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetUserData(p, &r);
    XML_SetElementHandler(p, on_start, on_end);
    XML_SetCharacterDataHandler(p, on_text);
    XML_Status st = XML_Parse(p, bytes, static_cast<int>(size), XML_TRUE);
    XML_ParserFree(p);
    if (st != XML_STATUS_OK || r.bad || r.top_depth == 0)
        return nullptr;
    return out.release();
}

void bundleplist_free(t_bundleplist *p)
{
    delete p;
}

const char *bundleplist_version(const t_bundleplist *p)
{
    return p && p->has_version ? p->version.c_str() : nullptr;
}

long bundleplist_hasproperties(const t_bundleplist *p)
{
    return p && p->has_properties;
}

long bundleplist_propertycount(const t_bundleplist *p)
{
    return p ? static_cast<long>(p->properties.size()) : 0;
}

const char *bundleplist_propertykey(const t_bundleplist *p, long index)
{
    if (!p || index < 0 || index >= static_cast<long>(p->properties.size()))
        return nullptr;
    return p->properties[static_cast<size_t>(index)].first.c_str();
}

const char *bundleplist_propertyvalue(const t_bundleplist *p, long index)
{
    if (!p || index < 0 || index >= static_cast<long>(p->properties.size()))
        return nullptr;
    return p->properties[static_cast<size_t>(index)].second.c_str();
}

long long bundleplist_versionnumber(const char *text, int *major, int *minor, int *patch)
{
    int n[3] = {0, 0, 0};
    const char *s = text ? text : "";
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (*s != '.')
                break;
            ++s;
        }
        if (!read_int(s, n[i]))
            break;
    }
    if (major)
        *major = n[0];
    if (minor)
        *minor = n[1];
    if (patch)
        *patch = n[2];
    return static_cast<long long>(n[0]) * 256 + static_cast<long long>(n[1]) * 16 + n[2];
}

/* ---- Bundles --------------------------------------------------------------------------------------------------- */

t_bundleinfo *classfilename_loadbundle(const char *filename, short path)
{
    if (!filename || !*filename)
        return nullptr;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(path, filename, full) != 0)
        return nullptr;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return nullptr;
    struct stat st;
    if (stat(native, &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    auto *b = new t_bundleinfo;
    b->folder = native;
    while (b->folder.size() > 1 && b->folder.back() == '/')
        b->folder.pop_back();
    return b;
}

void classfilename_releasebundle(t_bundleinfo *b)
{
    if (!b)
        return;
    bundleplist_free(b->info);
    delete b;
}

const t_bundleplist *bundleinfo_getinfo(t_bundleinfo *b)
{
    if (!b)
        return nullptr;
    if (!b->info_read) {
        b->info_read = true;
        std::string bytes;
        if (read_file(b->folder + "/Contents/Info.plist", bytes))
            b->info = bundleplist_parse(bytes.data(), bytes.size());
    }
    return b->info;
}

/* ---- Properties ------------------------------------------------------------------------------------------------ */

long classfilename_doreadproperties(const char *filename, short path, t_hashtab *table)
{
    t_bundleinfo *b = classfilename_loadbundle(filename, path);
    if (!b)
        return -1;
    const t_bundleplist *info = bundleinfo_getinfo(b);
    if (!info) {
        classfilename_releasebundle(b);
        return -1;
    }
    for (long i = 0; table && i < bundleplist_propertycount(info); ++i)
        hashtab_storesym(table, gensym(bundleplist_propertykey(info, i)), gensym(bundleplist_propertyvalue(info, i)));
    classfilename_releasebundle(b);
    return 0;
}

long classfilename_readproperties(const char *filename, short path, t_hashtab *table)
{
    if (!filename || !*filename)
        return -1;
    if (path == 0) {
        char name[MAX_PATH_CHARS];
        if (std::strlen(filename) >= sizeof name)
            return -1;
        std::snprintf(name, sizeof name, "%s", filename);
        t_fourcc type = 0;
        if (locatefile_extended(name, &path, &type, kBundleTypes, 1) != 0)
            return -1;
        return classfilename_doreadproperties(name, path, table);
    }
    return classfilename_doreadproperties(filename, path, table);
}

symbol *classfilename_getproperty_forfile(const char *filename, short path, symbol *key)
{
    if (!filename || !*filename || !key)
        return nullptr;
    if (!g_propcache) {
        g_propcache = hashtab_new(0);
        if (!g_propcache)
            return nullptr;
    }
    symbol *name = gensym(filename);
    object *found = nullptr;
    t_hashtab *table = nullptr;
    if (hashtab_lookup(g_propcache, name, &found) == 0 && found) {
        table = reinterpret_cast<t_hashtab *>(found);
    } else {
        table = hashtab_new(0);
        if (!table)
            return nullptr;
        // Stored before reading: a file that cannot be read keeps its empty table and is not read again.
        hashtab_store(g_propcache, name, reinterpret_cast<object *>(table));
        classfilename_readproperties(filename, path, table);
    }
    symbol *value = nullptr;
    if (hashtab_lookupsym(table, key, &value) != 0)
        return nullptr;
    return value;
}

symbol *classfilename_getproperty(const char *filename, symbol *key)
{
    return classfilename_getproperty_forfile(filename, 0, key);
}

symbol *class_getproperty(plixclass *c, symbol *key)
{
    if (!c || !c->c_filename || !*c->c_filename->s_name)
        return nullptr;
    // A class keeps its file name without the bundle suffix; the cache is keyed by the file's own name.
    const char *stem = c->c_filename->s_name;
    if (has_suffix(stem, ".qxo"))
        return classfilename_getproperty(stem, key);
    std::string file = std::string(stem) + ".qxo";
    return classfilename_getproperty(file.c_str(), key);
}

long classfilename_verify_version(const char *filename, short path, const char *classname, long report)
{
    if (path == 0 || !filename)
        return 0;
    symbol *factory = classfilename_getproperty_forfile(filename, path, psym_nrvfactoryexternal);
    if (!factory || std::strcmp(factory->s_name, "yes") != 0)
        return 0;
    t_bundleinfo *b = classfilename_loadbundle(filename, path);
    if (!b)
        return 0;
    char text[BUNDLEPROPS_MAXVERSION + 1] = "";
    const char *v = bundleplist_version(bundleinfo_getinfo(b));
    if (v)
        std::snprintf(text, sizeof text, "%s", v);
    classfilename_releasebundle(b);
    int major = 0, minor = 0, patch = 0;
    long long n = bundleplist_versionnumber(text, &major, &minor, &patch);
    if (n == BUNDLEPROPS_SHIPPED_VERSION)
        return 0;
    if (report) {
        bug("You are using %s version of '%s' (%d.%d.%d) than was shipped with Plix %d.%d.%d.",
            n > BUNDLEPROPS_SHIPPED_VERSION ? "a newer" : "an older", classname ? classname : filename, major, minor,
            patch, BUNDLEPROPS_SHIPPED_MAJOR, BUNDLEPROPS_SHIPPED_MINOR, BUNDLEPROPS_SHIPPED_PATCH);
        bug("Please verify your installation and your search paths.");
    }
    return n > BUNDLEPROPS_SHIPPED_VERSION ? 1 : -1;
}

} // extern "C"
