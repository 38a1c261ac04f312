/*
** Path names: reading a name in any style and kind and writing it in another (path_nameconform), with
** the small helpers on separators, last names, joining, splitting and normalising. Every output buffer
** holds MAX_PATH_CHARS bytes; nothing is written past it, and a failed conversion leaves its output empty.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/paths/paths_private.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/text/strutils.h"
#include "platform/platform_files.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using files_private::copy_out;

// The volume name that stands for the root folder. make_absolute writes it in front of boot-form
// names and conform compares against it, case-sensitively, to turn such a name back into boot
// form, so both directions depend on this one spelling.
const char *const k_bootname = "Computer";

// The prefixes one separator style uses for each kind of name. In the slash style the volume Disk
// is written "Disk:/", in the colon style "Disk:" and in the backslash style "Disk:\".
struct Style {
    const char *rel;
    const char *home;
    const char *volsuffix; // the volume form is the name followed by this
    const char *boot;
    char sep;
};

// Every style value other than colon and backslash falls back to the slash table, so a caller
// needs no check for unknown styles.
const Style &style_of(long s)
{
    static const Style slash = {"./", "~/", ":/", "/", '/'};
    static const Style colon = {":", "~:", ":", "^:", ':'};
    static const Style back = {".\\", "~\\", ":\\", "\\", '\\'};
    if (s == PATH_STYLE_COLON)
        return colon;
    if (s == PATH_STYLE_BACKSLASH)
        return back;
    return slash;
}

// All three separators count on input, whatever the style asked for, so a colon or backslash can't
// be part of a component's name.
inline bool is_sep(char c)
{
    return c == '/' || c == ':' || c == '\\';
}

// The special first components: first letter in either case, the rest exactly.
bool match_special(const char *comp, size_t len, const char *word)
{
    // comp isn't terminated at len, so the lengths must agree before any characters are compared.
    // "nrv" and "Nrv" match the word "Nrv", but "NRV" doesn't.
    size_t wl = std::strlen(word);
    if (len != wl || !len)
        return false;
    if (std::tolower((unsigned char)comp[0]) != std::tolower((unsigned char)word[0]))
        return false;
    return std::strncmp(comp + 1, word + 1, wl - 1) == 0;
}

// kind uses the same numbering as the type argument of conform: the two are compared directly, and
// make_absolute passes kind on to folder_name as the folder to look up.
struct Parsed {
    int kind = 1;
    std::string volume;   // kind 1 and 11: the first component
    std::string rest;     // the name after the prefix, separators as they were
};

// Finds the kind of a name from its first characters and cuts that prefix off. "Nrv_VST:/Foo/x"
// gives kind 11, volume "Nrv_VST" and rest "Foo/x"; "./a" gives kind 2 and rest "a". It works on
// the text alone and looks up no folder or volume.
Parsed parse_kind(const std::string &n)
{
    Parsed p;
    size_t skip = 0;
    if ((n.size() >= 2 && n[0] == '.' && (n[1] == '/' || n[1] == '\\'))) {
        p.kind = 2;
        skip = 2;
    } else if (!n.empty() && n[0] == ':') {
        p.kind = 2;
        skip = 1;
    } else if (!n.empty() && (n[0] == '/' || n[0] == '\\' || n[0] == '^')) {
        p.kind = 3;
        // "^:" is the colon style's boot prefix and goes as a whole, so "^:usr:lib" leaves
        // "usr:lib". A lone leading separator takes one character.
        skip = (n[0] == '^' && n.size() > 1 && is_sep(n[1])) ? 2 : 1;
    } else if (!n.empty() && n[0] == '~' && (n.size() == 1 || is_sep(n[1]))) {
        // The tilde must stand alone or before a separator. "~name/x" goes to the last branch and
        // reads as a volume called "~name".
        p.kind = 7;
        skip = n.size() == 1 ? 1 : 2;
    } else {
        size_t len = 0;
        while (len < n.size() && !is_sep(n[len]))
            len++;
        const char *c = n.c_str();
        if (match_special(c, len, "Nrv"))
            p.kind = 4;
        else if (match_special(c, len, "Desktop"))
            p.kind = 6;
        else if (match_special(c, len, "Tempfolder"))
            p.kind = 8;
        else if (match_special(c, len, "Ziduveri"))
            p.kind = 9;
        else if (match_special(c, len, "Nrv_AU") || match_special(c, len, "Nrv_VST3") ||
                 match_special(c, len, "Nrv_VST"))
            p.kind = 11;
        else
            p.kind = 1;
        // A name without any separator is all first component: "Disk" gives volume "Disk" and an
        // empty rest.
        p.volume = n.substr(0, len);
        skip = len;
        // At most two separators are dropped, which covers the volume suffix of every style:
        // "Disk:/a", "Disk:a" and "Disk/a" all leave "a". Further separators stay in rest.
        for (int i = 0; i < 2 && skip < n.size() && is_sep(n[skip]); i++)
            skip++;
    }
    p.rest = n.substr(skip);
    return p;
}

// One character replaces one character, so the length and any offsets into the name stay valid.
std::string with_sep(const std::string &s, char sep)
{
    std::string r(s);
    for (char &c : r)
        if (is_sep(c))
            c = sep;
    return r;
}

std::string volform(const std::string &name, const Style &st)
{
    return name + st.volsuffix;
}

// Whether a name lies under a special folder's name. Names here are case-sensitive: a prefix in other
// letter case is another folder, and taking it for the special one would give a name of a different file.
bool starts_with(const std::string &s, const std::string &prefix)
{
    return s.size() >= prefix.size() && std::strncmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// Declared early because folder_name calls conform, which can call folder_name again through
// make_absolute. It goes no deeper when the folder's path reads as kind 1 or 3, since
// make_absolute resolves those without asking for a folder.
bool conform(const std::string &in, std::string *out, long style, long kind);

// A special folder's full name in the style, absolute, with a final separator.
bool folder_name(int which, long style, std::string *out)
{
    std::string native;
    // Only a native path from the root can be made absolute. On failure *out is left alone, and
    // every conversion that needs this folder fails with it.
    if (!paths_specialfolder_native(which, &native) || native.empty() || native[0] != '/')
        return false;
    std::string abs;
    if (!conform(native, &abs, style, PATH_TYPE_ABSOLUTE))
        return false;
    const Style &st = style_of(style);
    // Normalising can drop the final separator, so it is put back here. Callers append the rest of
    // a name directly, and their prefix tests rely on it to end at a component boundary:
    // "Computer:/a/Nrv/" doesn't match "Computer:/a/Nrv2/x".
    if (abs.empty() || !is_sep(abs.back()))
        abs += st.sep;
    *out = abs;
    return true;
}

// Any volume that is neither of the two named here counts as the VST family, so callers pass only
// a plug-in family's volume name.
const char *plug_family_folder(const std::string &volume)
{
    if (match_special(volume.c_str(), volume.size(), "Nrv_AU"))
        return "AudioUnits";
    if (match_special(volume.c_str(), volume.size(), "Nrv_VST3"))
        return "VST3s";
    return "VSTs";
}

const char *plug_family_suffix(const std::string &volume)
{
    if (match_special(volume.c_str(), volume.size(), "Nrv_AU"))
        return ".auinfo";
    if (match_special(volume.c_str(), volume.size(), "Nrv_VST3"))
        return ".vst3info";
    return ".vstinfo";
}

// Undoes the suffix make_absolute appends, so this list must hold each suffix plug_family_suffix
// can return. At most one is removed, and since none of them is the tail of another, their order
// doesn't matter.
void strip_info_suffix(std::string *s)
{
    for (const char *suf : {".auinfo", ".vstinfo", ".vst3info"}) {
        size_t n = std::strlen(suf);
        if (s->size() >= n && s->compare(s->size() - n, n, suf) == 0) {
            s->resize(s->size() - n);
            return;
        }
    }
}

// The intermediate name of a parsed input in the style, and its kind.
std::string intermediate(const Parsed &p, const Style &st)
{
    // Keeps the kind and changes only the style: ".\a\b" becomes "./a/b" in the slash style. Kinds
    // 1 and 11 take the default branch, which writes their own first component back.
    std::string prefix;
    switch (p.kind) {
    case 2: prefix = st.rel; break;
    case 3: prefix = st.boot; break;
    case 4: prefix = volform("Nrv", st); break;
    case 6: prefix = volform("Desktop", st); break;
    case 7: prefix = st.home; break;
    case 8: prefix = volform("Tempfolder", st); break;
    case 9: prefix = volform("Ziduveri", st); break;
    default: prefix = volform(p.volume, st); break;
    }
    std::string r = prefix + with_sep(p.rest, st.sep);
    // The new prefix can be longer than the one read, so the length is limited again, leaving a
    // byte for the terminator.
    if (r.size() > MAX_PATH_CHARS - 1)
        r.resize(MAX_PATH_CHARS - 1);
    return r;
}

// Kind 1 from any kind: the absolute name in the style.
bool make_absolute(const Parsed &p, const std::string &inter, long style, std::string *out)
{
    // The step most conversions share: conform first brings a name here, then compares or splits
    // the absolute result. It returns false only when a needed special folder can't be found.
    const Style &st = style_of(style);
    std::string rest = with_sep(p.rest, st.sep);
    std::string folder;
    switch (p.kind) {
    case 1:
        *out = inter;
        return true;
    case 2:
        if (!folder_name(PATH_TYPE_RELATIVE, style, &folder))
            return false;
        *out = folder + rest;
        return true;
    case 3: {
        // A boot-form name on a mounted medium is that volume's name.
        std::string posix = "/" + with_sep(p.rest, '/');
        std::string vol;
        size_t restoff = 0;
        if (platform_files_volumeof(posix.c_str(), &vol, &restoff)) {
            *out = volform(vol, st) + with_sep(posix.substr(restoff), st.sep);
            return true;
        }
        *out = volform(k_bootname, st) + rest;
        return true;
    }
    case 4: case 6: case 7: case 8: case 9:
        if (!folder_name(p.kind, style, &folder))
            return false;
        *out = folder + rest;
        return true;
    case 11:
        if (!folder_name(PATHS_PREFS_FOLDER, style, &folder))
            return false;
        *out = folder + plug_family_folder(p.volume);
        // "Nrv_VST:/Foo" becomes "VSTs/Foo.vstinfo" under the preferences folder. An empty rest
        // means the family folder itself, which gets a final separator and no suffix.
        if (!rest.empty())
            *out += st.sep + rest + plug_family_suffix(p.volume);
        else
            *out += st.sep;
        return true;
    }
    return false;
}

// Rewrites mounted-media paths to volume names, splits the name with parse_kind, then builds the
// target kind in r. A target that the input already has is taken from intermediate; the others
// mostly go through make_absolute and swap a folder's full name for its short prefix. All results
// built in r are then cut to length and normalised together.
bool conform(const std::string &input, std::string *out, long style, long kind)
{
    // input is read after this, so it must not be the same string as *out.
    out->clear();
    // Values out of range are replaced by a default, not refused, so a bad style or type alone
    // never makes the conversion fail.
    if (style < 0 || style > 4)
        style = PATH_STYLE_PLIX;
    if (kind < 0 || kind > 11)
        kind = PATH_TYPE_IGNORE;
    const Style &st = style_of(style);
    // A name that is already a native path from the root is returned as it stands apart from the
    // length limit: no volume lookup and no normalising, so "." and ".." steps stay in it.
    if (kind == PATH_TYPE_PATH && style == PATH_STYLE_NATIVE && !input.empty() && input[0] == '/') {
        *out = input.substr(0, MAX_PATH_CHARS - 1);
        return true;
    }
    std::string n = input;
    if (n.size() > MAX_PATH_CHARS - 1)
        n.resize(MAX_PATH_CHARS - 1);
    // "../x" becomes "./../x". Otherwise parse_kind would take ".." for a volume name, and
    // path_normalize keeps leading ".." steps only for a relative name.
    if (n.size() >= 3 && n[0] == '.' && n[1] == '.' && is_sep(n[2]))
        n = "./" + n;
    // "/Volumes/<name>/..." in any separator, and on this system the mounted media, are volume names.
    if (n.size() >= 9 && n.compare(1, 7, "Volumes") == 0 && is_sep(n[0]) && is_sep(n[8])) {
        // "/Volumes/" is nine characters, so the volume name starts at index 9.
        // "/Volumes/Disk/a/b" gives the volume "Disk" and is rewritten as "Disk:/a/b"; with an
        // empty volume name the input stays as it was.
        size_t end = 9;
        while (end < n.size() && !is_sep(n[end]))
            end++;
        std::string vol = n.substr(9, end - 9);
        while (end < n.size() && is_sep(n[end]))
            end++;
        if (!vol.empty())
            n = vol + ":/" + n.substr(end);
    } else if (!n.empty() && n[0] == '/') {
        std::string vol;
        size_t rest = 0;
        // A path on no mounted volume keeps its leading slash and is parsed as boot form.
        if (platform_files_volumeof(n.c_str(), &vol, &rest))
            n = vol + ":/" + n.substr(rest);
    }
    Parsed p = parse_kind(n);
    std::string inter = intermediate(p, st);
    std::string r;
    auto fail = [&]() {
        out->clear();
        return false;
    };
    switch (kind) {
    case PATH_TYPE_ABSOLUTE:
        if (!make_absolute(p, inter, style, &r))
            return fail();
        break;
    case PATH_TYPE_RELATIVE: {
        if (p.kind == 2) {
            r = inter;
            break;
        }
        // Only volume and boot names are tried against the relative folder. Names in a special
        // folder's form are refused even if that folder lies inside it.
        if (p.kind != 1 && p.kind != 3)
            return fail();
        std::string abs, app;
        if (!make_absolute(p, inter, style, &abs) || !folder_name(PATH_TYPE_RELATIVE, style, &app))
            return fail();
        // With "Computer:/App/" as the folder, "Computer:/App/a/b" becomes "./a/b". A name shorter
        // than the folder's compares as different, so it can't pass by accident.
        if (abs.compare(0, app.size(), app) != 0) {
            // The folder itself, written without its final separator, is the relative prefix alone.
            if (abs + st.sep != app)
                return fail();
            r = st.rel;
            break;
        }
        r = st.rel + abs.substr(app.size());
        break;
    }
    case PATH_TYPE_BOOT:
    case PATH_TYPE_PATH: {
        std::string abs;
        if (p.kind == 3) {
            r = inter;
            break;
        }
        if (!make_absolute(p, inter, style, &abs))
            return fail();
        // The absolute name is parsed again only to separate its volume from the rest:
        // "Computer:/usr/lib" gives the volume "Computer" and then "/usr/lib".
        Parsed a = parse_kind(abs);
        std::string rest = with_sep(a.rest, st.sep);
        if (a.volume == k_bootname) {
            r = st.boot + rest;
        } else {
            // A mounted volume uses its real mount point. For any other, the path is spelled out
            // under Volumes, so "Disk:/a" becomes "/Volumes/Disk/a", or "^:Volumes:Disk:a" in the
            // colon style.
            std::string mount = platform_files_volumemount(a.volume.c_str());
            if (!mount.empty())
                r = with_sep(mount, st.sep) + st.sep + rest;
            else
                r = std::string(st.boot) + "Volumes" + st.sep + a.volume + st.sep + rest;
        }
        break;
    }
    case PATH_TYPE_SUPPORT: {
        if (p.kind == 4) {
            r = inter;
            break;
        }
        std::string abs, sup;
        // Relative names are refused before any folder lookup, even if they would resolve to a
        // place inside the support folder.
        if (p.kind == 2 || !make_absolute(p, inter, style, &abs) || !folder_name(4, style, &sup))
            return fail();
        if (!starts_with(abs, sup))
            return fail();
        r = volform("Nrv", st) + abs.substr(sup.size());
        break;
    }
    case PATH_TYPE_DESKTOP:
    case PATH_TYPE_TILDE:
    case PATH_TYPE_TEMPFOLDER:
    case PATH_TYPE_USERMAX: {
        // Source kinds refused for each target, even where the folders lie inside one another. A
        // tilde name may become a Desktop name, but a Desktop name is refused as a tilde name. No
        // list holds its own target, so the same-kind case below stays reachable.
        static const std::vector<int> failing6 = {2, 4, 9, 11}, failing7 = {2, 4, 6, 8, 9, 11},
                                      failing8 = {2, 4, 6, 7, 9, 11}, failing9 = {2, 4, 6, 7, 8, 11};
        const std::vector<int> &failing = kind == 6 ? failing6 : kind == 7 ? failing7 : kind == 8 ? failing8 : failing9;
        for (int k : failing)
            if (p.kind == k)
                return fail();
        if (p.kind == kind) {
            r = inter;
            break;
        }
        std::string abs, folder;
        if (!make_absolute(p, inter, style, &abs) || !folder_name(int(kind), style, &folder))
            return fail();
        if (!starts_with(abs, folder)) {
            // The folder named without its final separator also counts. With "Computer:/Users/a/"
            // as the home folder, "Computer:/Users/a" is one character shorter, gets its separator
            // added and becomes "~/".
            if (!starts_with(abs + st.sep, folder) || abs.size() + 1 != folder.size())
                return fail();
            abs += st.sep; // the folder itself
        }
        std::string prefix = kind == 6 ? volform("Desktop", st)
                             : kind == 7 ? std::string(st.home)
                             : kind == 8 ? volform("Tempfolder", st)
                                         : volform("Ziduveri", st);
        r = prefix + abs.substr(folder.size());
        break;
    }
    case PATH_TYPE_PLUGINFO: {
        if (p.kind == 2 || p.kind == 4 || (p.kind >= 6 && p.kind <= 9))
            return fail();
        if (p.kind == 11) {
            // The input is in family form already, so only a suffix has to go:
            // "Nrv_VST:/Foo.vstinfo" becomes "Nrv_VST:/Foo".
            r = inter;
            strip_info_suffix(&r);
            break;
        }
        std::string abs, prefs;
        if (!make_absolute(p, inter, style, &abs) || !folder_name(PATHS_PREFS_FOLDER, style, &prefs))
            return fail();
        // Slashes let one set of patterns serve every style. This search only picks a likely
        // family from anywhere in the path; the prefix test on fam below decides whether the name
        // really lies in that family's folder.
        std::string slashed = with_sep(abs, '/');
        const char *vol = slashed.find("/AudioUnits") != std::string::npos ? "Nrv_AU"
                          : slashed.find("/VST3s") != std::string::npos ? "Nrv_VST3"
                                                                         : "Nrv_VST";
        std::string fam = prefs + plug_family_folder(vol) + st.sep;
        if (!starts_with(abs, fam))
            return fail();
        r = volform(vol, st) + abs.substr(fam.size());
        strip_info_suffix(&r);
        break;
    }
    // Types without a case of their own change only the style and keep the kind of the input.
    default:
        r = inter;
        break;
    }
    if (r.size() > MAX_PATH_CHARS - 1)
        r.resize(MAX_PATH_CHARS - 1);
    std::vector<char> buf(r.begin(), r.end());
    buf.push_back(0);
    // path_normalize edits in place, so it gets a zero-filled buffer longer than any name left by
    // the cut above.
    buf.resize(MAX_PATH_CHARS + 1, 0);
    path_normalize(buf.data(), st.sep);
    *out = buf.data();
    return true;
}

} // namespace

extern "C" {

const char *path_getbootname(void)
{
    return k_bootname;
}

void path_getboot(void)
{
    // The root folder's volume name is fixed on this system: nothing to read.
}

// Returns 0 on success and -1 on failure. A failed conform leaves dst as an empty string, while
// null arguments return before dst is touched. For the types conform handles, src and dst may be
// the same buffer, since src is copied before dst is written.
short path_nameconform(const char *src, char *dst, long style, long type)
{
    if (!src || !dst)
        return -1;
    // This type goes to the database conversion, which takes no style, so the caller's style has
    // no effect here.
    if (type == PATH_TYPE_PLIXDB) {
        return plixdb_pathname_conform(src, dst);
    }
    std::string out;
    std::string in(src, strnlen(src, MAX_PATH_CHARS * 2));
    bool ok = conform(in, &out, style, type);
    copy_out(ok ? out : std::string(), dst, MAX_PATH_CHARS);
    return ok ? 0 : -1;
}

// Resolves "." and ".." steps in place for one separator. A name without such a step is left
// exactly as it is, repeated separators included: "a//b" stays, but "a//./b" becomes "a/b".
void path_normalize(char *name, char c)
{
    if (!name || !c)
        return;
    size_t len = std::strlen(name);
    const char dd[5] = {c, '.', '.', c, 0}, d[4] = {c, '.', c, 0};
    const char *last = std::strrchr(name, c);
    const char *lastcomp = last ? last + 1 : name;
    if (!std::strstr(name, dd) && !std::strstr(name, d) && std::strcmp(lastcomp, ".") != 0 &&
        std::strcmp(lastcomp, "..") != 0)
        return;
    std::vector<std::string> comps;
    size_t i = 0;
    if (name[0] == c) {
        // The empty first component makes the join below start with a separator, which keeps the
        // name rooted.
        comps.push_back(std::string()); // the root
        i = 1;
    }
    while (i < len) {
        size_t j = i;
        while (j < len && name[j] != c)
            j++;
        // Empty components are skipped, so once a name is rebuilt its repeated separators are
        // gone, and so is a final one if more than the first component remains.
        if (j > i)
            comps.push_back(std::string(name + i, j - i));
        i = j + 1;
    }
    if (comps.empty())
        return;
    // A relative first component keeps leading ".." steps: they lead out of a folder not known here.
    bool relative = comps[0] == "." || (c == ':' && name[0] == ':');
    std::vector<std::string> kept;
    kept.push_back(comps[0]);
    for (size_t k = 1; k < comps.size(); k++) {
        const std::string &s = comps[k];
        if (s == ".")
            continue;
        if (s == "..") {
            // The first component is never removed, so the root, volume or "." survives.
            // "./../a/../b" keeps its first "..", lets the second cancel "a", and gives "./../b".
            if (kept.size() > 1 && kept.back() != "..") {
                kept.pop_back();
                continue;
            }
            if (relative) {
                kept.push_back(s);
                continue;
            }
            // An absolute name can't climb above its first component. The walk ends here and drops
            // what follows, so "Computer:/../x" gives "Computer:/".
            break;
        }
        kept.push_back(s);
    }
    std::string r = kept[0];
    for (size_t k = 1; k < kept.size(); k++)
        r += c + kept[k];
    // A first component left alone needs its separator to remain a folder name: "Computer:"
    // becomes "Computer:/".
    if (kept.size() == 1)
        r += c;
    // The result can be one character longer than the input, as "." becomes "./", so the caller's
    // buffer needs room for that character and the terminator.
    copy_out(r, name, len + 2 > MAX_PATH_CHARS ? MAX_PATH_CHARS : len + 2);
}

// Judges by the first slash or colon and the character after it: "Disk:/x" and "a/b" give 3,
// "C:\x" gives 4, "Disk:x" gives 2. A name with neither of those two characters gives -1.
short path_getstyle(const char *name)
{
    if (!name)
        return -1;
    const char *p = std::strpbrk(name, "/:");
    if (!p)
        return -1;
    if (*p == '/' || p[1] == '/')
        return 3;
    if (p[1] == '\\')
        return 4;
    return 2;
}

char path_getseparator(const char *name)
{
    if (!name)
        return 0;
    const char *p = std::strpbrk(name, "/:\\");
    if (!p)
        return 0;
    // In "Disk:/a" the colon belongs to the volume suffix, and the slash is what separates the
    // components.
    if (*p == ':' && p[1] == '/')
        return '/';
    return *p;
}

// The buffer must hold MAX_PATH_CHARS bytes. Any existing final separator is enough, even one of
// another style, and an empty name becomes a lone separator.
void path_finalseparator(char *name, long style)
{
    if (!name)
        return;
    size_t len = strnlen(name, MAX_PATH_CHARS);
    if (len && is_sep(name[len - 1]))
        return;
    // The separator and the terminator need two bytes, so a name that already fills the buffer is
    // left unchanged.
    if (len >= MAX_PATH_CHARS - 1)
        return;
    name[len] = style == PATH_STYLE_COLON ? ':' : style == PATH_STYLE_BACKSLASH ? '\\' : '/';
    name[len + 1] = 0;
}

short path_namehasseparators(const char *name, char *fullpath)
{
    if (fullpath)
        *fullpath = 0;
    if (!name)
        return 0;
    const char *sep = std::strpbrk(name, "/:\\");
    bool dotslash = name[0] == '.' && (name[1] == '/' || name[1] == '\\');
    if (!sep)
        return 0;
    // The first separator decides: "a/b" gives 0, while "/a" and "Disk:/a" give 1. The relative
    // prefixes "./" and ":" give 1 as well, so this flag doesn't mean that the name is absolute.
    if (fullpath)
        *fullpath = (name[0] == ':' || dotslash || sep == name || *sep == ':' || *sep == '\\') ? 1 : 0;
    return 1;
}

// form tells the two relative prefixes apart: 2 for "./" or ".\", 1 for a leading colon, 0 for
// anything else, null included.
short path_nameisrelative(const char *name, short *form)
{
    short f = 0;
    if (name && name[0] == '.' && (name[1] == '/' || name[1] == '\\'))
        f = 2;
    else if (name && name[0] == ':')
        f = 1;
    if (form)
        *form = f;
    return f ? 1 : 0;
}

void path_namefrompathname(const char *name, char *out)
{
    if (!out)
        return;
    if (!name) {
        *out = 0;
        return;
    }
    size_t len = strnlen(name, MAX_PATH_CHARS - 1);
    size_t start = 0;
    // Starting at 1 leaves a leading separator in place: "/a" stays "/a", while "/a/b" gives "b".
    // A name ending in a separator gives an empty result, unlike in path_lastname.
    for (size_t i = 1; i < len; i++)
        if (is_sep(name[i]))
            start = i + 1;
    copy_out(std::string(name + start, len - start), out, MAX_PATH_CHARS);
}

void path_lastname(const char *name, char *out)
{
    if (!out)
        return;
    if (!name) {
        *out = 0;
        return;
    }
    std::string s(name, strnlen(name, MAX_PATH_CHARS - 1));
    // One final separator is ignored, so "a/b/" gives "b". The search below starts at 0, so "/a"
    // gives "a".
    if (!s.empty() && is_sep(s.back()))
        s.pop_back();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); i++)
        if (is_sep(s[i]))
            start = i + 1;
    copy_out(s.substr(start), out, MAX_PATH_CHARS);
}

// A separator is added only between two non-empty parts and only if folder doesn't end in one of
// any style. The result is built before out is written, so out may be the same buffer as folder or
// name.
void path_concat(char *out, const char *folder, const char *name, char sep)
{
    if (!out)
        return;
    std::string f(folder ? folder : ""), n(name ? name : "");
    if (!f.empty() && !n.empty() && !is_sep(f.back()))
        f += sep ? sep : '/';
    copy_out(f + n, out, MAX_PATH_CHARS);
}

// Splits at the last separator that isn't the final character: "a/b/" gives "a" and "b". Without
// such a separator the whole name is the folder and the file is empty. Either output may be null.
void path_splitnames(const char *name, char *folder, char *file)
{
    std::string s(name ? name : "");
    if (s.size() > MAX_PATH_CHARS - 1)
        s.resize(MAX_PATH_CHARS - 1);
    size_t cut = std::string::npos;
    for (size_t i = 0; i + 1 < s.size(); i++)
        if (is_sep(s[i]))
            cut = i;
    std::string fo, fi;
    if (cut == std::string::npos) {
        fo = s;
        if (!fo.empty() && is_sep(fo.back()) && fo.size() > 1)
            fo.pop_back();
    } else {
        // A name in the root keeps the root as its folder.
        fo = cut == 0 ? s.substr(0, 1) : s.substr(0, cut);
        fi = s.substr(cut + 1);
        if (!fi.empty() && is_sep(fi.back()))
            fi.pop_back();
    }
    if (folder)
        copy_out(fo, folder, MAX_PATH_CHARS);
    if (file)
        copy_out(fi, file, MAX_PATH_CHARS);
}

// out is emptied before name is read, so the two must be different buffers.
short path_toabsolutesystempath(short path, const char *name, char *out)
{
    if (!out)
        return -1;
    *out = 0;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(path, name ? name : "", full, 0))
        return -1;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return -1;
    // Every full name holds MAX_PATH_CHARS bytes with its terminator, as the callers' buffers do: a longer one
    // is refused, never cut.
    const size_t len = std::strlen(native);
    if (len >= MAX_PATH_CHARS)
        return -1;
    std::memcpy(out, native, len + 1);
    return 0;
}

// Turns a file name into a file URL, keeping a "#" or "?" part: for "help.html#intro" the file
// help.html is looked up and "#intro" is put back at the end. name and out must be different
// buffers, because out is emptied first.
short path_tourl(const char *name, char *out)
{
    if (!name || !out)
        return -1;
    *out = 0;
    std::string s(name, strnlen(name, MAX_PATH_CHARS));
    if (s.size() >= MAX_PATH_CHARS)
        return -1;
    size_t cut = s.find('#');
    if (cut == std::string::npos)
        cut = s.find('?');
    std::string tail = cut == std::string::npos ? std::string() : s.substr(cut);
    // With no cut, npos makes this the whole name.
    std::string base = s.substr(0, cut);
    char found[MAX_PATH_CHARS], full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    short path = 0;
    // The lookup gets a writable buffer of its own, and the folder it reports goes with that
    // buffer into path_topathname.
    copy_out(base, found, sizeof found);
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0) || path_topathname(path, found, full))
        return -1;
    if (path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT))
        return -1;
    std::string r = "file://";
    for (const char *p = native; *p; p++)
        if (*p == ' ')
            r += "%20";
        else
            r += *p;
    r += tail;
    // Each space has become three characters and the prefix and tail were added, so a name that
    // fitted before may not fit now. It is refused, since a cut URL would name something else.
    if (r.size() >= MAX_PATH_CHARS)
        return -1;
    copy_out(r, out, MAX_PATH_CHARS);
    return 0;
}

// On success *out takes the buffer from UTF8ToUnicode; nothing here frees it, so it passes to the
// caller. On failure *out is null and the length is 0.
short path_topotentialunicodename(short path, const char *name, uint16_t **out, long *outlen)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (outlen)
        *outlen = 0;
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(path, name ? name : "", full, 0) ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH))
        return -1;
    long len = 0;
    uint16_t *u = UTF8ToUnicode(native, &len);
    if (!u)
        return -1;
    *out = u;
    if (outlen)
        *outlen = len;
    return 0;
}

short path_fromunicodepathname(const uint16_t *name, short *path, char *filename, short mustexist)
{
    if (!name || !path)
        return -1;
    long len = 0;
    char *u8 = UnicodeToUTF8(name, 0, &len);
    if (!u8)
        return -1;
    // mustexist chooses between the lookup of an existing file and that of a name which may not
    // exist yet.
    short err = mustexist ? path_frompathname(u8, path, filename) : path_frompotentialpathname(u8, path, filename);
    // The lookup reads u8, so it is freed only afterwards, whether or not the lookup succeeded.
    sysmem_freeptr(u8);
    return err;
}

void path_test(const char *name)
{
    char full[MAX_PATH_CHARS];
    // full is read only when this returns 0.
    short err = path_topathname(path_getdefault(), name ? name : "", full);
    post("result is %d", err);
    if (!err)
        post("filename is %s and vol is %d", full, 0);
}

// The null checks belong here, because the built-in conversion below searches src without testing
// it.
short plixdb_pathname_conform(const char *src, char *dst)
{
    if (!src || !dst)
        return -1;
    return g_files_dbseams.pathname_conform(src, dst);
}

// Takes the first conversion that succeeds and returns 0 in every case. A failed attempt empties
// dst and the next one reads src again, so the two must be different buffers.
short plixdb_pathname_conform_builtin(const char *src, char *dst)
{
    static const char *const plug[] = {"Nrv_AU:/", "Nrv_VST:/", "Nrv_VST3:/", "/AudioUnits", "/VSTs", "/VST3s"};
    // The markers only show that a plug-in name is worth trying. The attempt is the same whichever
    // marker matched, so one failure ends the loop.
    for (const char *p : plug)
        if (std::strstr(src, p)) {
            if (!path_nameconform(src, dst, PATH_STYLE_PLIX, PATH_TYPE_PLUGINFO))
                return 0;
            break;
        }
    // The order is the preference: special-folder forms come before the general boot and absolute
    // forms, which accept far more names. A file in a support folder under the home folder is
    // therefore written in support form, not with a tilde.
    for (long k : {PATH_TYPE_SUPPORT, PATH_TYPE_TILDE, PATH_TYPE_RELATIVE, PATH_TYPE_BOOT, PATH_TYPE_ABSOLUTE})
        if (!path_nameconform(src, dst, PATH_STYLE_PLIX, k))
            return 0;
    copy_out(std::string(src, strnlen(src, MAX_PATH_CHARS - 1)), dst, MAX_PATH_CHARS);
    return 0;
}

} // extern "C"

// size counts the terminator. A name that doesn't fit is refused, not cut, and out is then an
// empty string.
short FSRefMakePathFormC(const t_fsref *ref, char *out, long size)
{
    if (!out || size <= 0)
        return -1;
    *out = 0;
    if (!paths_fsref_get(ref))
        return -1;
    std::string real = paths_fsref_native(ref);
    const char *name = real.c_str();
    size_t len = std::strlen(name);
    char *nfc = nullptr;
    long nfcsize = 0;
    // The conformed copy can differ in length from the name, so it gets its own size test. If
    // there is no copy, the name is used as it is.
    if (plixstring_conform(name, long(len), &nfc, &nfcsize) && nfc) {
        size_t n = std::strlen(nfc);
        short err = n < size_t(size) ? 0 : -1;
        if (!err)
            std::memcpy(out, nfc, n + 1);
        // Freed before returning on both outcomes, also when the copy was too long for out.
        sysmem_freeptr(nfc);
        return err;
    }
    if (len >= size_t(size))
        return -1;
    std::memcpy(out, name, len + 1);
    return 0;
}
