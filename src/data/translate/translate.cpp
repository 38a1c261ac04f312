/*
** The interface-text translation: the installed translations (sub-folders of the translations folder),
** the chosen language (a small JSON preference file) and the table of the translation in force. The table
** is filled at start-up on the main thread and only read afterwards. A file's text is converted to UTF-8
** at exactly one point (translation_load_text) before either parser sees it.
*/
#include "data/translate/translate.h"
#include "data/translate/translate_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>


// Loads the chosen language's text pairs into one table of symbols and answers look-ups from it.
// translation_init must come first: it records the installed folders, reads the stored choice and
// fills the table, and translation_initpaths then uses the record it made active to redirect the
// search path. File bytes pass through translation_load_text to a parser, which hands pairs to
// store_pair. translation_set changes only the shown and stored choice, so the table and the
// active translation stay as they are for the rest of the run. The state is file-wide and has no
// lock, so filling must be over before other threads look up.
void localize_reset_for_tests(void);

namespace {

namespace fs = std::filesystem;

// One installed translation. The name is the folder's own name, often just a language code, and
// translation_match compares it by two letters.
struct translation {
    symbol *name;
    std::string folder;  // absolute
    long version;
};

// Source symbol to translated symbol. Keys are compared by address, which works because gensym
// answers the same symbol for equal texts.
std::unordered_map<symbol *, symbol *> s_table;
std::deque<translation> s_installed;   // a deque: the active record's address stays put as records are added
symbol *s_current = nullptr;       // the chosen language as shown
// Points into s_installed, or null while English is in force. Whatever empties s_installed must
// clear this too.
const translation *s_active = nullptr;
symbol *s_active_name = nullptr;   // kept apart so tests can make a name active without a folder
// Set once translation_initpaths has changed the search path, so that a second call does not swap
// the folders again.
bool s_switched = false;
bool s_initialised = false;
std::unordered_map<std::string, bool> s_interface_files;  // names in the active "interfaces" folder
std::string s_interfaces_folder;

const char *kEnglish = "English (en)";

std::string seam_folder(long which)
{
    // Starts empty so that a seam which answers 0 but writes nothing reads as "no folder", the
    // same as a failure. Callers test for the empty string.
    char buf[4096];
    buf[0] = '\0';
    if (g_translation_seams.folder(which, buf, sizeof buf) != 0)
        return {};
    buf[sizeof buf - 1] = '\0';
    return buf;
}

bool read_file(const fs::path &p, std::string *out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in)
        return false;
    // Replaces whatever *out held. The stream is binary, so the bytes reach the encoding check
    // unchanged.
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Answers a dictionary the caller must free, or null when the file is unreadable, does not parse
// or holds something other than a dictionary at the top.
t_dictionary *read_dictionary(const fs::path &p)
{
    std::string text;
    if (!read_file(p, &text))
        return nullptr;
    t_jsonreader *r = jsonreader_new();
    if (!r)
        return nullptr;
    atom a;
    // Set beforehand so that a parse which stores nothing is not taken for an object.
    a.a_type = A_NOTHING;
    t_dictionary *d = nullptr;
    if (jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a) == 0 && a.a_type == A_OBJ) {
        if (object_classname(a.a_w.w_obj) == gensym("dictionary"))
            d = static_cast<t_dictionary *>(static_cast<void *>(a.a_w.w_obj));
        else
            object_free(a.a_w.w_obj);
    }
    object_free(r);
    return d;
}

/* Written to a temporary file renamed over the old one, so a failed write never leaves half a file. */
bool write_dictionary(const fs::path &p, t_dictionary *d)
{
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return false;
    t_handle h = nullptr;
    bool ok = jsonwriter_writedictionary(w, d) == 0 && jsonwriter_getoutput(w, &h) == 0 && h && *h;
    // The text is copied out before the writer is freed, so the file steps below do not depend on
    // the writer's output.
    std::string text = ok ? std::string(*h) : std::string();
    object_free(w);
    if (!ok)
        return false;
    // The temporary name is the full name plus ".tmp", as in "translation2.plixpref.tmp". It lies
    // in the same folder, so the rename does not have to cross file systems.
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        // Closed before the test because buffered bytes may only reach the disk here; a full disk
        // would otherwise go unnoticed and the good file would be replaced.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// The callback both parsers call for a pair. The lengths count, not a terminator, hence the string
// copies. A source seen before gets the newer translation.
void store_pair(void *, const char *s, size_t sl, const char *t, size_t tl)
{
    // A source without a translation keeps its own text: storing the empty text would blank it out.
    if (sl == 0 || tl == 0)
        return;
    s_table[gensym(std::string(s, sl).c_str())] = gensym(std::string(t, tl).c_str());
}

// The key by which languages are compared: "German (de)" and "de" both give "de". The case counts,
// so "Deutsch" gives "De" and does not match them. A shorter text gives what it has.
std::string two_letters(const char *s)
{
    const char *p = std::strchr(s, '(');
    p = p ? p + 1 : s;
    return std::string(p, strnlen(p, 2));
}

// The first match in the order of adding wins. With folders "pt-BR" and "pt-PT", a choice of "pt"
// finds "pt-BR", since start-up adds them sorted.
const translation *find_installed(symbol *language)
{
    for (const translation &t : s_installed)
        if (translation_match(language, t.name))
            return &t;
    return nullptr;
}

// Null and the empty symbol count as English, so callers may use language->s_name once this has
// answered false.
bool is_english(symbol *language)
{
    return !language || !*language->s_name || translation_match(language, gensym("en"));
}

// A missing or unreadable file, or one without the "version" key, gives 0.
long read_version(const fs::path &folder)
{
    t_dictionary *d = read_dictionary(folder / "versioninfo.json");
    if (!d)
        return 0;
    t_atom_long v = 0;
    dictionary_getlong(d, gensym("version"), &v);
    object_free(d);
    return static_cast<long>(v);
}

// Reads only the files directly in the folder, not those in sub-folders. File names matter:
// translation_load_text ignores those that are neither ".csv" nor ".txt".
void load_translation(const translation &t)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry &e : fs::directory_iterator(t.folder, ec))
        if (e.is_regular_file(ec))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());  // a later file's pair replaces an earlier one's, in name order
    for (const fs::path &p : files) {
        std::string bytes;
        if (!read_file(p, &bytes))
            continue;  // a file that cannot be read is skipped
        translation_load_text(p.filename().c_str(), bytes.data(), bytes.size());
    }
}

/* The display name of a language code in the current locale, or null when there is none. */
std::string display_name(const char *code)
{
    UChar out[256];
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_getDisplayLanguage(code, nullptr, out, 256, &err);
    // ICU gives the default warning when it has no name for the code and hands back the code
    // itself; that counts as no name. A name too long for the buffer is a failure.
    if (U_FAILURE(err) || err == U_USING_DEFAULT_WARNING || n <= 0)
        return {};
    // Large enough for a full buffer: 256 UTF-16 units need at most 3 bytes each, 768 in all.
    char utf8[1024];
    int32_t m = 0;
    err = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &m, out, n, &err);
    if (U_FAILURE(err) || m <= 0 || m >= static_cast<int32_t>(sizeof utf8))
        return {};
    std::string s(utf8, static_cast<size_t>(m));
    return s == code ? std::string() : s;
}

// With an English locale "de" becomes "German (de)"; a code without a display name stays bare. The
// code in parentheses lets two_letters recognise the entry later.
std::string entry_text(const char *code)
{
    std::string name = display_name(code);
    return name.empty() ? std::string(code) : name + " (" + code + ")";
}

void add_with_children(const fs::path &folder)
{
    g_translation_seams.path_addfolder(folder.c_str(), 1);
}

void remove_named(const std::string &name, long children)
{
    g_translation_seams.path_removenamed(name.c_str(), children);
}

/* Each sub-folder, depth first, takes the place of the search-path folder of the same name. */
void substitute_subfolders(const fs::path &folder)
{
    std::error_code ec;
    std::vector<fs::path> subs;
    for (const fs::directory_entry &e : fs::directory_iterator(folder, ec))
        if (e.is_directory(ec))
            subs.push_back(e.path());
    // Directory order is unspecified, so sorting makes the resulting search path the same on each
    // run.
    std::sort(subs.begin(), subs.end());
    for (const fs::path &p : subs) {
        substitute_subfolders(p);
        remove_named(p.filename().string(), 1);
        add_with_children(p);
    }
}

} // namespace

extern "C" {

// Text of an unwanted file type, binary data and a failed conversion are dropped silently. Pairs
// are added to what the table already holds; nothing is cleared first.
void translation_load_text(const char *filename, const char *bytes, size_t len)
{
    if (!filename || !bytes)
        return;
    // ".csv" counts anywhere in the name, while ".txt" must be its end: "a.csv.txt" is parsed as
    // CSV, and "a.txt.bak" is ignored.
    const bool csv = std::strstr(filename, ".csv") != nullptr;
    const size_t n = std::strlen(filename);
    const bool pairs = !csv && n >= 4 && std::strcmp(filename + n - 4, ".txt") == 0;
    if (!csv && !pairs)
        return;
    // The one conversion to UTF-8: UTF-16 and Mac Roman texts are converted, UTF-8 taken as it is.
    std::string text;
    symbol *enc = len ? charset_whichencoding(bytes, static_cast<long>(len), nullptr) : gensym("utf-8");
    if (enc == gensym("utf-16be") || enc == gensym("utf-16le") || enc == gensym("macroman")) {
        char *out = nullptr;
        long outlen = 0;
        if (charset_convert(enc, bytes, static_cast<long>(len), gensym("utf-8"), &out, &outlen) != 0 || !out)
            return;
        text.assign(out, static_cast<size_t>(outlen));
        sysmem_freeptr(out);
        // Zero bytes at the end of the converted text would otherwise become part of the last
        // pair.
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
    } else if (enc == gensym("binary")) {
        return;
    } else {
        text.assign(bytes, len);
    }
    // A byte order mark left in place would stick to the first source text, and its look-up would
    // never match.
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0)
        text.erase(0, 3);
    if (text.size() >= 2 && (std::memcmp(text.data(), "\xFE\xFF", 2) == 0 || std::memcmp(text.data(), "\xFF\xFE", 2) == 0))
        text.erase(0, 2);
    if (csv)
        translation_parse_csv(text.data(), text.size(), store_pair, nullptr);
    else
        translation_parse_pairs(text.data(), text.size(), store_pair, nullptr);
}

// Equal symbols match at once; otherwise the two-letter keys decide, so regional variants of one
// language match each other.
long translation_match(symbol *a, symbol *b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    return two_letters(a->s_name) == two_letters(b->s_name) ? 1 : 0;
}

long translation_add(symbol *name, long version)
{
    // Only a plain folder name is accepted, so the result stays directly inside the translations
    // folder.
    if (!name || !*name->s_name || std::strchr(name->s_name, '/') || std::strcmp(name->s_name, "..") == 0 ||
        std::strcmp(name->s_name, ".") == 0)
        return -1;
    const std::string root = seam_folder(TRANSLATION_FOLDER_TRANSLATIONS);
    std::error_code ec;
    const fs::path folder = root.empty() ? fs::path() : fs::path(root) / name->s_name;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return -1;
    if (version == -1) {
        version = read_version(folder);
    } else {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("version"), version);
        const bool ok = write_dictionary(folder / "versioninfo.json", d);
        object_free(d);
        // A failed write is only posted. The translation is still recorded with the given version
        // and can be used in this run.
        if (!ok)
            error("translation: cannot write %s", (folder / "versioninfo.json").c_str());
    }
    s_installed.push_back({name, folder.string(), version});
    return 0;
}

void translation_init(void)
{
    if (s_initialised)
        return;
    s_initialised = true;
    s_current = gensym(kEnglish);
    std::string root = seam_folder(TRANSLATION_FOLDER_TRANSLATIONS);
    std::error_code ec;
    if (!root.empty()) {
        std::vector<fs::path> subs;
        for (const fs::directory_entry &e : fs::directory_iterator(root, ec))
            if (e.is_directory(ec))
                subs.push_back(e.path());
        // The order fixes which of two matching folders find_installed answers.
        std::sort(subs.begin(), subs.end());
        for (const fs::path &p : subs)
            translation_add(gensym(p.filename().c_str()), -1);
    }
    const std::string prefs = seam_folder(TRANSLATION_FOLDER_PREFERENCES);
    const std::string support = seam_folder(TRANSLATION_FOLDER_SUPPORT);
    // The first file that reads as a dictionary decides alone, even if it lacks the key.
    // translation_set writes "translation2.plixpref", so its choice comes before the two others.
    const fs::path order[] = {prefs.empty() ? fs::path() : fs::path(prefs) / "translation2.plixpref",
                              support.empty() ? fs::path() : fs::path(support) / "translation.plixpref",
                              prefs.empty() ? fs::path() : fs::path(prefs) / "translation.plixpref"};
    t_dictionary *d = nullptr;
    for (const fs::path &p : order)
        if (!p.empty() && (d = read_dictionary(p)) != nullptr)
            break;
    if (!d)
        return;
    symbol *chosen = nullptr;
    dictionary_getsym(d, gensym("current_translation"), &chosen);
    object_free(d);
    if (!chosen || is_english(chosen))
        return;
    if (root.empty()) {
        error("translation: %s was chosen, but there is no translations folder: English is used",
              chosen->s_name);
        return;
    }
    const translation *t = find_installed(chosen);
    if (!t)
        return;  // not installed: English
    // From here the translation is in force. The early returns above leave s_active null, the
    // table unfilled and s_current at English.
    load_translation(*t);
    s_current = chosen;
    g_translation_seams.packages_settranslation(t->name, t->folder.c_str());
    s_active = t;
    s_active_name = t->name;
}

// Needs translation_init first, since without an active translation it does nothing.
void translation_initpaths(void)
{
    if (!s_active || s_switched)
        return;
    const fs::path root(s_active->folder);
    std::error_code ec;
    // For these two only the sub-folders are swapped; the folder itself is not put on the search
    // path.
    for (const char *name : {"help", "content"})
        if (fs::is_directory(root / name, ec))
            substitute_subfolders(root / name);
    if (fs::is_directory(root / "docs", ec)) {
        remove_named("docs", 1);
        add_with_children(root / "docs");
    }
    for (const char *name : {"tours", "extras"})
        if (fs::is_directory(root / name, ec)) {
            substitute_subfolders(root / name);
            // Removed without its children, so original sub-folders that have no translated
            // counterpart stay on the search path.
            remove_named(name, 0);
            add_with_children(root / name);
        }
    s_interface_files.clear();
    s_interfaces_folder.clear();
    if (fs::is_directory(root / "interfaces", ec)) {
        s_interfaces_folder = (root / "interfaces").string();
        // Files at any depth are recorded by bare name. An error while walking ends the loop and
        // keeps the names found so far.
        for (auto it = fs::recursive_directory_iterator(root / "interfaces", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                s_interface_files[it->path().filename().string()] = true;
    }
    s_switched = true;
}

long translation_set(symbol *language)
{
    symbol *name = nullptr;
    if (is_english(language)) {
        // Quoted like the first entry of translation_enumvals. When read back as "English (en)" in
        // quotes, two_letters still finds "en" after the parenthesis.
        name = gensym(("\"" + entry_text("en") + "\"").c_str());
    } else if (find_installed(language)) {
        name = language;
    } else {
        error("%s: no such translation", language->s_name);
        return -1;
    }
    s_current = name;
    const std::string prefs = seam_folder(TRANSLATION_FOLDER_PREFERENCES);
    // Without a preferences folder the choice is shown for this run but not stored, and that
    // counts as success.
    if (prefs.empty())
        return 0;
    const fs::path file = fs::path(prefs) / "translation2.plixpref";
    // The existing file is read first so that its other keys survive the rewrite.
    t_dictionary *d = read_dictionary(file);
    if (!d)
        d = dictionary_new();
    if (!d)
        return -1;
    dictionary_appendsym(d, gensym("current_translation"), name);
    bool ok = write_dictionary(file, d);
    object_free(d);
    if (!ok) {
        error("translation: cannot write %s", file.c_str());
        return -1;
    }
    return 0;
}

symbol *translation_getcurrent(void)
{
    return s_current ? s_current : gensym(kEnglish);
}

symbol *translation_getactive(void)
{
    return s_active_name;
}

void translation_enumvals(char *out, size_t size)
{
    if (!out || !size)
        return;
    std::string all = "\"" + entry_text("en") + "\"";
    for (const translation &t : s_installed) {
        std::string entry = " \"" + entry_text(t.name->s_name) + "\"";
        // Keeps one byte for the terminator. The English entry and a space plus "German (de)" in
        // quotes take 14 bytes each, 28 together, so a size of 28 leaves German out and 29 holds
        // both.
        if (all.size() + entry.size() >= size)
            break;  // cut at a whole entry
        all += entry;
    }
    // When even the English entry does not fit, the answer is the empty text, not half an entry.
    if (all.size() >= size)
        all.clear();
    std::memcpy(out, all.c_str(), all.size() + 1);
}

void translation_getpreferredlanguage(char **code, char **name)
{
    if (code)
        *code = nullptr;
    if (name)
        *name = nullptr;
    g_translation_seams.preferredlanguage(code, name);
}

// Looks in the table whether or not a translation is active. The class texts are translated
// through it while they are read, so the table must be filled before that.
symbol *symbol_tr(symbol *s)
{
    if (!s)
        return nullptr;
    auto it = s_table.find(s);
    return it == s_table.end() ? s : it->second;
}

symbol *gensym_tr(const char *s)
{
    symbol *sym = gensym(s);
    return s_active_name ? symbol_tr(sym) : sym;
}

// A translated result is the symbol's own text and must not be freed or changed. Getting the same
// pointer back tells the caller that nothing was translated.
const char *str_tr(const char *s)
{
    if (!s_active_name || !s)
        return s;
    symbol *t = symbol_tr(gensym(s));
    return t && t != gensym(s) ? t->s_name : s;
}

const char *format_tr(const char *format)
{
    return format ? translation_checkformat(format, str_tr(format)) : format;
}

int sprintf_tr(char *buf, size_t size, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Both formats are handed on because the arguments were passed to suit the original one, which
    // is the fallback.
    int n = translation_vformat(buf, size, format, format ? str_tr(format) : nullptr, ap);
    va_end(ap);
    return n;
}

const char *mayquote(const char *name)
{
    enum { QUOTE_MAX = 510 };
    // 510 bytes of name, two quotes and the terminator make 513. One buffer per thread means a
    // second quoted name overwrites the first.
    thread_local char buf[QUOTE_MAX + 3];
    if (!name)
        return name;
    const size_t n = std::strlen(name);
    if (!std::strchr(name, ' ') || (n >= 2 && name[0] == '"' && name[n - 1] == '"'))
        return name;
    size_t take = std::min<size_t>(n, QUOTE_MAX);
    // UTF-8 continuation bytes have the form 10xxxxxx. If a two-byte character fills bytes 509 and
    // 510, the cut at 510 would split it, so take drops to 509 and the character is left out
    // whole.
    while (take > 0 && take < n && (static_cast<unsigned char>(name[take]) & 0xC0) == 0x80)
        take--;  // never cut inside a character
    buf[0] = '"';
    std::memcpy(buf + 1, name, take);
    buf[take + 1] = '"';
    buf[take + 2] = '\0';
    return buf;
}

long translation_getinterfacepath(const char *name, short *path)
{
    if (!name || !path)
        return -1;
    *path = 0;
    // The names are known only after translation_initpaths; before that the search path answers.
    // It also answers when the translated folder yields no path id.
    if (!s_interfaces_folder.empty() && s_interface_files.count(name)) {
        short p = g_translation_seams.path_fromfolder(s_interfaces_folder.c_str());
        if (p) {
            *path = p;
            return 0;
        }
    }
    short p = g_translation_seams.path_sysnameinpath("interfaces");
    *path = p;
    return p ? 0 : -1;
}

// Clears the installed records and the pointer into them together, and lowers both once-only flags
// so that start-up can run again. Search-path changes are not undone.
void translation_reset_for_tests(void)
{
    localize_reset_for_tests();
    translation_forget_refusals();
    s_table.clear();
    s_installed.clear();
    s_current = nullptr;
    s_active = nullptr;
    s_active_name = nullptr;
    s_switched = false;
    s_initialised = false;
    s_interface_files.clear();
    s_interfaces_folder.clear();
}

// Sets only the name the look-ups test. s_active stays as it was, so translation_initpaths is not
// affected.
void translation_setactive_for_tests(symbol *name)
{
    s_active_name = name;
}

} // extern "C"
