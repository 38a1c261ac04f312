/*
** The chooser's item list, its attribute form and its sources (see chooseritems.h).
** Invariants: every access to the list's vector is under its lock, and the lock is let go before anything
** else runs; the folder walk keeps the (device, inode) of every folder it entered, so a link back to a
** folder already walked adds nothing and cannot loop.
*/
#include "browser/chooser/chooseritems.h"

#include "browser/search/unibrowser_search.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/objects/dispatch.h"
#include "kernel/threads/systhread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <set>
#include <strings.h>
#include <utility>

/* ---- The list ---- */

long ChooserItems::count() const
{
    std::lock_guard<std::mutex> g(lock_);
    // The number can be out of date as soon as the lock is let go, so an index worked out from it
    // must still be checked, as get does.
    return (long)items_.size();
}

long ChooserItems::append(std::string text)
{
    std::lock_guard<std::mutex> g(lock_);
    items_.push_back(std::move(text));
    // Read under the same lock as the push, so it is the new item's own index even when several
    // threads append.
    return (long)items_.size() - 1;
}

void ChooserItems::insert(long index, std::string text)
{
    std::lock_guard<std::mutex> g(lock_);
    const long n = (long)items_.size();
    // Out-of-range positions are pulled to the nearest end: in a list of 4, -3 inserts at the
    // front and 99 appends.
    index = std::clamp(index, 0L, n);
    items_.insert(items_.begin() + index, std::move(text));
}

// The indices all refer to the list as it was before the call, because items are first marked and
// only then closed up. Order and duplicates therefore do not matter: {1, 1, 9} on a, b, c, d
// removes only b and returns 1.
long ChooserItems::remove(const std::vector<long> &indices)
{
    std::lock_guard<std::mutex> g(lock_);
    std::vector<char> gone(items_.size(), 0);
    long removed = 0;
    for (long i : indices)
        if (i >= 0 && i < (long)items_.size() && !gone[(size_t)i]) {
            gone[(size_t)i] = 1;
            ++removed;
        }
    if (!removed)
        return 0;
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r)
        if (!gone[r]) {
            // Until the first gap w equals r, and moving a string onto itself could lose its text.
            if (w != r)
                items_[w] = std::move(items_[r]);
            ++w;
        }
    // Cuts off the tail, whose strings have been moved down or were marked as gone.
    items_.resize(w);
    return removed;
}

void ChooserItems::clear()
{
    std::lock_guard<std::mutex> g(lock_);
    items_.clear();
}

void ChooserItems::assign(std::vector<std::string> texts)
{
    std::lock_guard<std::mutex> g(lock_);
    // The whole list is swapped under one lock, so a reader gets the old list or the new one, not
    // a mix.
    items_ = std::move(texts);
}

void ChooserItems::sort(long direction)
{
    std::lock_guard<std::mutex> g(lock_);
    // Equal items (ignoring case) come out in the reverse of their order before: reversing first and then
    // sorting stably gives that order in n log n.
    std::reverse(items_.begin(), items_.end());
    // Zero sorts downwards, like a negative direction.
    const bool up = direction > 0;
    std::stable_sort(items_.begin(), items_.end(), [up](const std::string &a, const std::string &b) {
        // Example going up: b, A, a is first reversed to a, A, b, and the stable sort leaves it
        // so, with "a" now ahead of "A".
        const int c = strcasecmp(a.c_str(), b.c_str());
        return up ? c < 0 : c > 0;
    });
}

long ChooserItems::find(const std::string &text) const
{
    std::lock_guard<std::mutex> g(lock_);
    // Compares exact bytes, case included, unlike sort. With duplicates the lowest index wins.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text)
            return (long)i;
    return -1;
}

bool ChooserItems::get(long index, std::string &out) const
{
    std::lock_guard<std::mutex> g(lock_);
    if (index < 0 || index >= (long)items_.size())
        return false;
    // Copied out under the lock, since a reference into the vector could dangle after the next
    // change. On a bad index out keeps its old content.
    out = items_[(size_t)index];
    return true;
}

std::vector<std::string> ChooserItems::snapshot() const
{
    std::lock_guard<std::mutex> g(lock_);
    // The copy lets callers parse or send the items without holding the lock.
    return items_;
}

/* ---- The "items" attribute ---- */

std::string chooseritems_text(long ac, atom *av)
{
    if (ac <= 0 || !av)
        return std::string();
    long size = 0;
    char *text = nullptr;
    // The text buffer is made by the call and must be freed here on both paths; the answer is a
    // copy of it.
    if (atom_gettext(ac, av, &size, &text, 2) != PLIX_ERR_NONE || !text) {
        sysmem_freeptr(text);
        return std::string();
    }
    std::string r = text;
    sysmem_freeptr(text);
    return r;
}

// Writes the items as one flat atom list with a comma atom between neighbours, the form
// chooseritems_fromatoms splits again. The array is newly allocated on each call, whatever *av
// held before, and is the caller's to free.
void chooseritems_getatoms(const ChooserItems &items, long *ac, atom **av)
{
    if (!ac || !av)
        return;
    std::vector<atom> out;
    const std::vector<std::string> all = items.snapshot();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i > 0) {
            atom comma;
            comma.a_type = A_COMMA;
            comma.a_w.w_long = 0;
            out.push_back(comma);
        }
        long n = 0;
        atom *parsed = nullptr;
        // An empty text that parses to no atoms counts as a success and adds nothing between its
        // commas.
        const bool ok = atom_setparse(&n, &parsed, all[i].c_str()) == PLIX_ERR_NONE && (parsed || n == 0);
        // An item whose text parses into a separator (a symbol that held a comma or a semicolon) goes out as one
        // symbol of its whole text: split again at its comma it would come back as two items.
        bool separator = false;
        for (long k = 0; ok && k < n; ++k)
            separator = separator || parsed[k].a_type == A_COMMA || parsed[k].a_type == A_SEMI;
        if (ok && !separator) {
            out.insert(out.end(), parsed, parsed + n);
        } else {
            atom whole;
            // Text that would not parse also ends up here, so no item is dropped.
            atom_setsym(&whole, gensym(all[i].c_str()));
            out.push_back(whole);
        }
        sysmem_freeptr(parsed);
    }
    // An empty list still gives one atom, the "<empty>" symbol, which chooseritems_fromatoms turns
    // back into no items.
    if (out.empty()) {
        atom e;
        atom_setsym(&e, gensym("<empty>"));
        out.push_back(e);
    }
    *ac = (long)out.size();
    *av = (atom *)sysmem_newptr((t_ptr_size)(out.size() * sizeof(atom)));
    if (!*av) {
        *ac = 0;
        return;
    }
    std::memcpy(*av, out.data(), out.size() * sizeof(atom));
}

std::vector<std::string> chooseritems_fromatoms(long ac, atom *av)
{
    std::vector<std::string> out;
    if (ac <= 0 || !av)
        return out;
    if (ac == 1 && atom_gettype(av) == A_SYM && atom_getsym(av) == gensym("<empty>"))
        return out;
    long start = 0;
    // Each comma closes the slice that began at start. For 1 2 , foo the comma at index 2 closes
    // the two atoms from 0, start becomes 3, and the last slice is taken after the loop.
    for (long i = 0; i < ac; ++i)
        if (av[i].a_type == A_COMMA) {
            out.push_back(chooseritems_text(i - start, av + start));
            start = i + 1;
        }
    if (start < ac)
        out.push_back(chooseritems_text(ac - start, av + start));
    return out;
}

std::string chooseritems_fullpath(short folder, const std::string &text)
{
    char full[MAX_PATH_CHARS];
    // With no folder, a text too long for the buffer or a failed conversion, the text comes back
    // as it was given.
    if (folder && text.size() < MAX_PATH_CHARS && path_topotentialname(folder, text.c_str(), full, 0) == 0)
        return full;
    return text;
}

/* ---- Tests of names and types ---- */

bool chooseritems_filefilter(const std::string &filter, const char *name)
{
    if (filter.empty())
        return true;
    if (!name)
        return false;
    // A single character must begin the name, while a longer filter may sit anywhere in it: "b"
    // passes "bass" but not "tub", "ub" passes "tub". Case counts in both.
    if (filter.size() == 1)
        return name[0] == filter[0];
    return std::strstr(name, filter.c_str()) != nullptr;
}

t_fourcc chooseritems_typecode(const char *text)
{
    // Short texts are padded with blanks: "ab" becomes 0x61622020, and null becomes four blanks.
    // Characters after the fourth are ignored.
    char four[5] = {' ', ' ', ' ', ' ', 0};
    if (text) {
        const size_t n = strnlen(text, 63);
        for (size_t i = 0; i < 4 && i < n; ++i)
            four[i] = text[i];
    }
    // The unsigned char casts keep a byte above 0x7f from being sign-extended, which would set the
    // bits of the characters before it.
    return ((t_fourcc)(unsigned char)four[0] << 24) | ((t_fourcc)(unsigned char)four[1] << 16) |
           ((t_fourcc)(unsigned char)four[2] << 8) | (t_fourcc)(unsigned char)four[3];
}

std::string chooseritems_typename(t_fourcc code)
{
    std::string s(4, ' ');
    // The reverse of chooseritems_typecode: the shifts run 24, 16, 8, 0, so the top byte comes
    // first and padding blanks stay in the name.
    for (int i = 0; i < 4; ++i)
        s[(size_t)i] = (char)((code >> (24 - 8 * i)) & 0xff);
    return s;
}

bool chooseritems_typepasses(const std::vector<t_fourcc> &types, t_fourcc code)
{
    return types.empty() || std::find(types.begin(), types.end(), code) != types.end();
}

/* ---- The folder walk ---- */

namespace {

constexpr t_fourcc k_fold = PLIX_FOURCC('f', 'o', 'l', 'd');

/* The (device, inode) of a folder of the system's path form; false when it cannot be had. */
bool folder_identity(const std::string &full, std::pair<unsigned long long, unsigned long long> &id)
{
    char native[MAX_PATH_CHARS];
    if (full.size() >= MAX_PATH_CHARS || path_nameconform(full.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return false;
    struct stat st;
    // stat follows links, so a link answers with its target's identity; the walk relies on this to
    // recognise a folder it has entered before.
    if (::stat(native, &st) != 0)
        return false;
    id = {(unsigned long long)st.st_dev, (unsigned long long)st.st_ino};
    return true;
}

// One Walk serves the whole recursion: seen and out are shared by all levels. s is held by
// reference and must outlive it.
struct Walk {
    const ChooserSourceSettings &s;
    object *owner;
    char sep;
    std::set<std::pair<unsigned long long, unsigned long long>> seen;
    std::vector<std::string> out;

    void folder(const std::string &full, long level, short path)
    {
        // The starting folder is level 0, so depth 0 lists only that folder and depth 1 adds its
        // direct subfolders.
        if (level > s.depth)
            return;
        std::pair<unsigned long long, unsigned long long> id;
        // The folder is recorded before it is opened, so a link to it from further down is already
        // caught. One whose identity cannot be had is still walked, bounded by the depth.
        if (folder_identity(full, id) && !seen.insert(id).second)
            return; // reached again through a link: walked already
        t_pathfolder *f = path_openfolder(path);
        if (!f) {
            object_post(owner, "no folder");
            return;
        }
        char name[MAX_PATH_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0)) {
            const bool dotted = name[0] == '.';
            if (!dotted || s.showdotfiles) {
                t_fourcc t = type;
                // The type is looked up only when a type filter needs it. If that fails t stays 0
                // and passes only if the filter lists 0.
                if (t == 0 && !s.types.empty()) {
                    t_fileinfo info;
                    if (path_extendedfileinfo(name, path, &info, s.types.data(), (short)s.types.size(), 0) == 0)
                        t = info.type;
                }
                if (chooseritems_typepasses(s.types, t) && chooseritems_filefilter(s.filtertext, name)) {
                    if (level == 0)
                        out.emplace_back(name);
                    else
                        out.push_back(full.substr(std::min(full.size(), s.prefix.size())) + name);
                }
            }
            // Stands apart from the type and text filters above: a folder that they keep out of
            // the list is still searched for items that pass.
            if (type == k_fold && s.depth != 0) {
                std::string sub = full;
                // The prefix may come without a closing separator; subfolder paths built here do
                // end in one.
                if (sub.empty() || sub.back() != sep)
                    sub += sep;
                sub += name;
                sub += sep;
                short subpath = 0;
                char file[MAX_PATH_CHARS] = "";
                // A subfolder whose path is too long or does not resolve is passed over, and the
                // walk goes on with the next entry.
                if (sub.size() < MAX_PATH_CHARS && path_frompathname(sub.c_str(), &subpath, file) == 0 && subpath)
                    folder(sub, level + 1, subpath);
            }
        }
        // Closed only after the subfolders are done, so one folder stays open per level of
        // recursion.
        path_closefolder(f);
    }
};

} // namespace

std::vector<std::string> chooseritems_walk(const ChooserSourceSettings &s, object *owner)
{
    if (!s.prefixpath)
        return {};
    char sep = path_getseparator(s.prefix.c_str());
    // Falls back to "/" when the prefix shows no separator.
    Walk w{s, owner, sep ? sep : '/', {}, {}};
    w.folder(s.prefix, 0, s.prefixpath);
    // out is a member of w and not a local itself, so without the move the vector would be copied.
    return std::move(w.out);
}

/* ---- The database query ---- */

bool chooseritems_querytext(const ChooserSourceSettings &s, object *owner, std::string &out)
{
    // A collection takes precedence; the file kind is used only when no collection is set.
    const bool bykind = s.collection.empty();
    const std::string &name = bykind ? s.filekind : s.collection;
    // Names with blanks are wrapped in double quotes below, and a quote inside would end that part
    // early. On refusal out is left as it was.
    if (name.find('"') != std::string::npos) {
        object_error(owner, "%s: refused a name with a double quote: %s", bykind ? "filekind" : "collection",
                     name.c_str());
        return false;
    }
    out = bykind ? "kind:" : "collection:";
    // Example: the collection My Kits with factorycontent set gives collection:"My Kits"
    // factory:true, while the kind audio alone gives kind:audio.
    if (name.find(' ') != std::string::npos)
        out += "\"" + name + "\"";
    else
        out += name;
    if (s.factorycontent)
        out += " factory:true";
    if (out.size() > 2047)
        out.resize(2047);
    return true;
}

std::vector<std::string> chooseritems_query(const ChooserSourceSettings &s, object *owner, bool *ok)
{
    assert(systhread_ismainthread());
    std::vector<std::string> out;
    // Set to false first, so every early return reports failure. True with an empty result means
    // that the query gave rows but none passed.
    if (ok)
        *ok = false;
    std::string text;
    if (!chooseritems_querytext(s, owner, text))
        return out;
    t_dictionary *d = dictionary_new();
    if (!d)
        return out;
    object *rows = nullptr;
    unibrowser_search_dosearch(text.c_str(), d);
    if (dictionary_getatomarray(d, gensym("sqlresult"), &rows) == PLIX_ERR_NONE && rows) {
        if (ok)
            *ok = true;
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)rows, &n, &av);
        static symbol *const k_filename = gensym("_filename"), *const k_path = gensym("_path"),
                             *const k_type = gensym("_type");
        for (long i = 0; i < n && av; ++i) {
            if (atom_gettype(av + i) != A_OBJ)
                continue;
            auto *o = static_cast<object *>(atom_getobj(av + i));
            // The class is checked before the cast, because an object atom may hold something
            // other than a dictionary.
            if (!o || object_classname(o) != gensym("dictionary"))
                continue;
            auto *row = (t_dictionary *)o;
            const char *file = nullptr, *where = nullptr, *type = nullptr;
            // A row needs all three texts to count, the path included, although only the file name
            // goes into the result.
            if (dictionary_getstring(row, k_filename, &file) || dictionary_getstring(row, k_path, &where) ||
                dictionary_getstring(row, k_type, &type) || !file || !where || !type)
                continue;
            if (file[0] == '.' && !s.showdotfiles)
                continue;
            // Rows carry their type as text, so it is packed into a code before the test the
            // folder walk uses as well.
            if (!s.types.empty() && !chooseritems_typepasses(s.types, chooseritems_typecode(type)))
                continue;
            if (!chooseritems_filefilter(s.filtertext, file))
                continue;
            out.emplace_back(file);
        }
    }
    // The rows were reached through d, so it is freed only now that the file names have been
    // copied into out.
    object_free(d);
    return out;
}
