/*
** The drags the system makes itself, for things that come from no source object: files dragged in from the
** desktop, text and URLs dragged in, and colours. Each is an item object the drag owns; colours and files are
** started by content key, so that the same content announced again keeps its drag, items and offers.
** Invariants: the module keeps at most one drag of its own (the last made); item names are bounded as every
** drag item's is; a colour's components lie within 0..1.
*/
#include "patcher/editing/edits/drop.h"

#include "files/files.h"
#include "files/kinds/kinds.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/syscrypto.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The object header has to stay the first member of this and the two structs below, because the
// creators return the struct cast to a plain object pointer.
struct jdragkind_file {
    object ob;
    symbol *dragrole;
    symbol *name;
    symbol *key;
};

struct jdragkind_url {
    object ob;
    symbol *dragrole;
    t_string *url; /* the whole text, owned */
    // What follows "object:" in the text, or the empty symbol for any other text.
    symbol *objname;
};

struct jdragkind_color {
    object ob;
    symbol *dragrole;
    // Red, green, blue, alpha, in that order; the hex key puts alpha first instead.
    double color[4];
    symbol *text;
    symbol *label;
};

// Null until jdragkind_initclasses has run. They also serve as type tests: an item is cast to its
// struct only after its class has been compared with one of these.
plixclass *s_jdragkind_fileclass = nullptr;
plixclass *s_jdragkind_urlclass = nullptr;
plixclass *s_jdragkind_colorclass = nullptr;

void jdragkind_file_getname(jdragkind_file *x, symbol **out)
{
    if (out)
        *out = x->name;
}

void jdragkind_file_setname(jdragkind_file *x, symbol *name)
{
    // A null name is ignored. As filedrag_new also puts the empty symbol in place of null, getname
    // gives a symbol at all times.
    if (name)
        x->name = name;
}

void jdragkind_url_getname(jdragkind_url *x, symbol **out)
{
    if (out)
        *out = x->objname;
}

void jdragkind_url_free(jdragkind_url *x)
{
    // The string can be null here: urldrag_new frees a half-made item when string_new fails.
    if (x->url)
        object_free((object *)x->url);
    x->url = nullptr;
}

// Each creator calls this first, so no start-up order is needed. A class pointer is set only after
// its class is registered, and its own test keeps a later call from registering it again.
void jdragkind_initclasses()
{
    if (!s_jdragkind_fileclass) {
        plixclass *c = class_new("filedrag", nullptr, nullptr, (long)sizeof(jdragkind_file), nullptr, 0);
        class_addattr(c, attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(jdragkind_file, dragrole)));
        class_addmethod(c, PLIX_METHOD(jdragkind_file_getname), "getname", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jdragkind_file_setname), "setname", A_CANT, 0);
        class_register(csym_nobox, c);
        s_jdragkind_fileclass = c;
    }
    if (!s_jdragkind_urlclass) {
        plixclass *c = class_new("urldrag", nullptr, PLIX_METHOD(jdragkind_url_free), (long)sizeof(jdragkind_url),
                                 nullptr, 0);
        class_addattr(c, attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(jdragkind_url, dragrole)));
        class_addattr(c, attr_offset_new("url", csym_object, 0, nullptr, nullptr, (long)offsetof(jdragkind_url, url)));
        class_addmethod(c, PLIX_METHOD(jdragkind_url_getname), "getname", A_CANT, 0);
        class_register(csym_nobox, c);
        s_jdragkind_urlclass = c;
    }
    if (!s_jdragkind_colorclass) {
        plixclass *c = class_new("colordrag", nullptr, nullptr, (long)sizeof(jdragkind_color), nullptr, 0);
        class_addattr(c, attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(jdragkind_color, dragrole)));
        class_addattr(c,
                      attr_offset_array_new("color", csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba),
                                            0, (long)offsetof(jdragkind_color, color)));
        class_attr_addattr_parse(c, "color", "paint", csym_long, 0, "1");
        class_addattr(c, attr_offset_new("label", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(jdragkind_color, label)));
        class_register(csym_nobox, c);
        s_jdragkind_colorclass = c;
    }
}

// Clamps a component to 0..1: 1.5 gives 1 and -0.2 gives 0. The comparison is written so that NaN
// fails it and falls to the last branch.
double jdragkind_unit(double v)
{
    return v > 0. ? (v < 1. ? v : 1.) : 0.;   // NaN too becomes 0
}

} // namespace

PLIX_EXTERN_C_BEGIN

object *filedrag_new(symbol *key, symbol *name, symbol *kind)
{
    jdragkind_initclasses();
    auto *x = static_cast<jdragkind_file *>(object_alloc(s_jdragkind_fileclass));
    if (!x)
        return nullptr;
    x->dragrole = kind ? kind : csym_file;
    x->name = name ? name : gensym("");
    x->key = key;
    return (object *)x;
}

object *urldrag_new(const char *text)
{
    jdragkind_initclasses();
    auto *x = static_cast<jdragkind_url *>(object_alloc(s_jdragkind_urlclass));
    if (!x)
        return nullptr;
    const char *t = text ? text : "";
    const size_t n = std::strlen(t);
    // The string keeps the whole text, with any "object:" prefix, since jdrag_url_tostring
    // compares complete texts.
    x->url = string_new(t);
    if (!x->url) {
        object_free(x);
        return nullptr;
    }
    // "object:foo" gives an item of role object named "foo"; any other text gets role url and an
    // empty name. The match is case-sensitive and takes the 7 characters of the prefix.
    if (std::strncmp(t, "object:", 7) == 0) {
        x->dragrole = csym_object;
        std::string name(t + 7, n - 7);
        // 2047 bytes and the terminator fill a 2048-byte name.
        if (name.size() > 2047)
            name.resize(2047);
        x->objname = gensym(name.c_str());
    } else {
        x->dragrole = gensym("url");
        x->objname = gensym("");
    }
    return (object *)x;
}

// Returns null for anything but a url item, including when no url item has been made yet and the
// class is still null. The pointer leads into the string the item owns, so it must not be freed or
// kept beyond the item.
const char *jdrag_urldrag_geturl(object *item)
{
    if (!item || !s_jdragkind_urlclass || object_class(item) != s_jdragkind_urlclass)
        return nullptr;
    t_string *url = reinterpret_cast<jdragkind_url *>(item)->url;
    return url ? string_getptr(url) : nullptr;
}

object *colordrag_new(symbol *text, symbol *label, double red, double green, double blue, double alpha)
{
    jdragkind_initclasses();
    auto *x = static_cast<jdragkind_color *>(object_alloc(s_jdragkind_colorclass));
    if (!x)
        return nullptr;
    x->dragrole = csym_color;
    x->color[0] = jdragkind_unit(red);
    x->color[1] = jdragkind_unit(green);
    x->color[2] = jdragkind_unit(blue);
    x->color[3] = jdragkind_unit(alpha);
    x->text = text ? text : gensym("");
    x->label = label ? label : gensym("");
    return (object *)x;
}

// Finds or makes the drag for a colour, keyed by its eight hex digits: alpha, red, green, blue.
// Red 1, green 0.5, blue 0, alpha 1 gives "ffff8000", as 127.5 rounds up to 128. Colours that
// round to the same bytes share one drag, which keeps the components it was first made with.
const char *jdrag_color_tostring(symbol *label, double red, double green, double blue, double alpha)
{
    // Clamping before the rounding keeps each value within 0..255, so each takes exactly two
    // digits.
    auto byte = [](double v) { return (unsigned)std::lround(jdragkind_unit(v) * 255.); };
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", byte(alpha), byte(red), byte(green), byte(blue));
    char isnew = 0;
    t_jdrag *d = jdrag_newhash(gensym(text), &isnew);
    if (!d)
        return "";
    if (isnew) {
        jdrag_keep(d);
        symbol *role = csym_color;
        jdrag_addowned(d, "", colordrag_new(gensym(text), label, red, green, blue, alpha), 1, &role);
    } else if (object *item = jdrag_getobject(d, 0)) {
        if (object_class(item) == s_jdragkind_colorclass)
            reinterpret_cast<jdragkind_color *>(item)->label = label ? label : gensym("");
    }
    return jdrag_tostring(d);
}

// Text drags have no content key. Instead the text is compared with the first item of the live
// drag, and an exact match returns that drag again, so repeating the same text during a drag does
// not replace it.
const char *jdrag_url_tostring(const char *text)
{
    const char *t = text ? text : "";
    if (t_jdrag *live = jdrag_getlive()) {
        const char *url = jdrag_urldrag_geturl(jdrag_getobject(live, 0));
        if (url && std::strcmp(url, t) == 0)
            return jdrag_tostring(live);
    }
    // The item is made before the drag, so a failure here returns with no new drag made or kept.
    object *item = urldrag_new(t);
    if (!item)
        return "";
    t_jdrag *d = jdrag_keep(jdrag_new());
    symbol *role = nullptr;
    symbol *name = nullptr;
    object_method(item, gensym("getname"), &name);
    role = reinterpret_cast<jdragkind_url *>(item)->dragrole;
    jdrag_addowned(d, name ? name->s_name : "", item, 1, &role);
    return jdrag_tostring(d);
}

// Returns 1 for text that begins with "color:", whatever follows, and 0 otherwise, leaving out
// untouched. The digits are read after "color: " with its space: "color: 80ff0000" gives red 1,
// green 0, blue 0 and alpha 128/255. With no digits there, all four components are 0.
long jdrag_parse_colortext(const char *text, t_jrgba *out)
{
    const char *t = text ? text : "";
    if (std::strncmp(t, "color:", 6) != 0)
        return 0;
    const char *digits = std::strstr(t, "color: ");
    unsigned long v = 0;
    if (digits) {
        digits += 7;
        // Room for eight digits and the terminator. Stopping at eight keeps the value within 32
        // bits, which unsigned long holds on all platforms; further digits are ignored. Fewer
        // digits fill from the low end, so "color: ff" is blue 1 with alpha 0.
        char hex[9];
        size_t n = 0;
        while (n < 8 && std::isxdigit((unsigned char)digits[n])) {
            hex[n] = digits[n];
            n++;
        }
        hex[n] = 0;
        v = n ? std::strtoul(hex, nullptr, 16) : 0;
    }
    if (out)
        *out = t_jrgba{(double)((v >> 16) & 0xff) / 255., (double)((v >> 8) & 0xff) / 255.,
                       (double)(v & 0xff) / 255., (double)((v >> 24) & 0xff) / 255.};
    return 1;
}

// Colour text is tried first, and everything else becomes a url drag. The bytes survive the trip
// through doubles: "color: 80ff0000" ends up under the key "80ff0000".
const char *jdrag_interpret_text(const char *text)
{
    const char *t = text ? text : "";
    t_jrgba c{};
    if (jdrag_parse_colortext(t, &c))
        return jdrag_color_tostring(gensym(""), c.red, c.green, c.blue, c.alpha);
    return jdrag_url_tostring(t);
}

// Finds or makes the drag for a list of files. The key is the MD5 digest of the paths joined in
// the order given, so the same files in another order make another drag. The folder flags do not
// enter the key.
t_jdrag *jdrag_getfiledrag(long count, const char *const *paths, const char *folders, symbol **key, char *isnew)
{
    // Cleared first, so that each early return below reports no new drag.
    if (isnew)
        *isnew = 0;
    if (count <= 0 || !paths)
        return nullptr;
    std::string joined;
    for (long k = 0; k < count; k++)
        joined += paths[k] ? paths[k] : "";
    char *digest = nullptr;
    if (md5_hash(joined.data(), (long)joined.size(), &digest) != 0 || !digest)
        return nullptr;
    symbol *k = gensym(digest);
    sysmem_freeptr(digest);
    // Handed out before the drag is looked up, so the caller has the key even if that fails.
    if (key)
        *key = k;
    char fresh = 0;
    t_jdrag *d = jdrag_newhash(k, &fresh);
    if (!d)
        return nullptr;
    // Only a new drag is filled; a known key returns its drag with the items it already has.
    if (fresh) {
        jdrag_keep(d);
        long n = 0;
        atom *names = nullptr;
        makeFilenames(count, paths, &n, &names);
        // Names and paths must run in step, because folders is indexed with the same i. No names
        // come back when their array could not be allocated.
        assert(n == 0 || n == count);
        for (long i = 0; i < n; i++) {
            symbol *name = atom_getsym(names + i);
            symbol *role = jdrag_filekind(name->s_name, folders && folders[i]);
            // Every item of the drag carries the same key, the digest of the whole list.
            jdrag_addowned(d, name->s_name, filedrag_new(k, name, role), 1, &role);
        }
        if (names)
            sysmem_freeptr(names);
    }
    if (isnew)
        *isnew = fresh;
    return d;
}

// Turns the paths into an array of symbol atoms, one for each path and in the same order; a null
// path becomes an empty string first. The outputs are set only once all names are done, and stay 0
// and null on failure. The caller frees the array with sysmem_freeptr.
void makeFilenames(long count, const char *const *paths, long *outcount, atom **outnames)
{
    if (!outcount || !outnames)
        return;
    *outcount = 0;
    *outnames = nullptr;
    if (count <= 0 || !paths)
        return;
    auto *names = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)count * (t_ptr_size)sizeof(atom)));
    if (!names)
        return;
    for (long i = 0; i < count; i++) {
        const char *path = paths[i] ? paths[i] : "";
        // The composed form: a name typed or stored elsewhere compares equal to the one dragged in, whichever
        // form the desktop handed over.
        char *composed = nullptr;
        long size = 0;
        const bool conformed = plixstring_conform(path, (long)std::strlen(path), &composed, &size) != 0 && composed;
        std::string name = conformed ? composed : path;
        // Freed even when the conversion reported failure, and only after name has taken its copy.
        if (composed)
            sysmem_freeptr(composed);
        if (name.size() > MAX_PATH_CHARS - 1) {
            size_t cut = MAX_PATH_CHARS - 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back to a byte that
            // starts one drops a character straddling the limit whole, instead of leaving half of
            // it.
            while (cut > 0 && ((unsigned char)name[cut] & 0xC0) == 0x80)
                cut--;
            name.resize(cut);
        }
        // The system's path form of the name; a name it refuses stays as it came.
        char out[MAX_PATH_CHARS];
        if (path_nameconform(name.c_str(), out, PATH_STYLE_SLASH, PATH_TYPE_BOOT) == 0 && out[0])
            name = out;
        atom_setsym(names + i, gensym(name.c_str()));
    }
    *outcount = count;
    *outnames = names;
}

// Picks the role of a dragged file: first the registered kind, then folder, then whatever the
// suffix says. The folder flag is looked at only after the registry, so a folder with a registered
// kind of its own gets that kind.
symbol *jdrag_filekind(const char *name, long isfolder)
{
    const char *n = name ? name : "";
    // The file's folder and name; a name that does not split, or splits into no folder, is looked for along
    // the search path.
    short folder = 0;
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s", n);
    char split[MAX_PATH_CHARS] = "";
    if (path_frompathname(n, &folder, split) == 0 && folder != 0) {
        std::snprintf(file, sizeof file, "%s", split);
    } else {
        folder = 0;
        t_fourcc type = 0;
        if (locatefile_extended(file, &folder, &type, nullptr, 0) != 0) {
            // A failed search puts both values back, so the kind lookup below works on the name as
            // given with folder 0.
            folder = 0;
            std::snprintf(file, sizeof file, "%s", n);
        }
    }
    symbol *kind = nullptr;
    // A kind with an empty name counts as none and falls through to the suffix.
    if (filekind_getname(file, folder, &kind) == 0 && kind && kind->s_name[0])
        return kind;
    // A file of no registered kind: the kinds its suffix names among the media and code files the system
    // places (these are not all registered kinds yet); a folder stays a folder.
    if (kind == csym_folder || isfolder)
        return csym_folder;
    return jdrag_role_for_file(n, 0);
}

PLIX_EXTERN_C_END
