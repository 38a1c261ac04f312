/*
** Snippets: saved groups of boxes (".plixsnip" files, type 'mSnp', a patcher file whose patcher dictionary
** carries "snippetinfo"). The snippet information of boxes, whether a dragged snippet fits a patcher, dropping
** one, saving the selection as one in the user's snippets folder, and the look-ups of the file database.
** Invariants: every value a database query takes (names, folders, texts from dragged "snippet:" links) is
** bound, never pasted into the query's text; a drag's answer is cached per patcher and item text only while
** that drag asks again; a snippet file is written staged and renamed over the old one. Main thread.
*/
#include "patcher/editing/edits/drop.h"
#include "patcher/editing/edits/snippets.h"

#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_files.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Handed to locatefile_extended as the single type to accept, so a bare file name in a drag cannot
// resolve to a file of another type.
const t_fourcc kSnippetType = PLIX_FOURCC('m', 'S', 'n', 'p');
// Counted in bytes. db_row lays its columns out back to back at this stride, so column k starts at
// byte k * 4096: 0 for the first, 4096 for the second.
const long kColumn = 4096; // room for one column of a database record

symbol *sym(const char *s)
{
    return gensym(s);
}

/* The first record's first `columns` columns, bound values; 0 found, 1 none, -1 no database. */
long db_row(const char *sql, const std::vector<std::string> &values, long columns, std::vector<std::string> *out)
{
    // These pointers borrow the text of values, so values must stay unchanged until the query
    // returns.
    std::vector<const char *> v;
    for (const std::string &s : values)
        v.push_back(s.c_str());
    std::vector<char> buf((size_t)(columns * kColumn), 0);
    const long r = g_jpatcher_seams.snippet_dbrow(sql, (long)v.size(), v.empty() ? nullptr : v.data(), columns,
                                                  buf.data(), kColumn);
    // On any result but 0 the row comes back empty, so callers must test the result before they
    // touch row[0]. A null out asks whether a record exists and nothing more.
    if (out) {
        out->clear();
        for (long k = 0; r == 0 && k < columns; k++) {
            const char *col = buf.data() + k * kColumn;
            // strnlen stops at the column's edge, so text that fills all 4096 bytes without a
            // terminator does not run on into the next column.
            out->push_back(std::string(col, strnlen(col, (size_t)kColumn)));
        }
    }
    return r;
}

/* The URL a drag carries: its first item's URL object's text, its "url" attribute when it has one, else its
   first item's text. */
std::string drag_url(t_jdrag *drag)
{
    // Tried in order of preference: a URL object in the item, then the drag's own attribute, then
    // plain item text. The first source that exists wins, even when its text is empty.
    if (const char *url = jdrag_urldrag_geturl(jdrag_getobject(drag, 0)))
        return url;
    if (object_attr_get(drag, csym_url)) {
        symbol *url = object_attr_getsym(drag, csym_url);
        return url ? url->s_name : "";
    }
    return jdrag_getitemstring(drag, 0, 0);
}

// A null s starts with nothing; type_fits relies on that for snippets that carry no type.
bool starts_with(const char *s, const char *prefix)
{
    return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

/* Whether a snippet of that type (null: none) fits a patcher of that class namespace. */
bool type_fits(symbol *ns, const char *type)
{
    // The two kolvo namespaces are strict: the type must be present and equal, so an untyped
    // snippet is refused there.
    if (ns == psym_dsp_kolvo)
        return type && std::strcmp(type, "kolvoaudio") == 0;
    if (ns == psym_gmr_kolvo)
        return type && std::strcmp(type, "kolvoglimr") == 0;
    // Every other namespace takes whatever is not a kolvo type: null and "zebbo" fit, "kolvoaudio"
    // does not.
    return !starts_with(type, "kolvo");
}

/* The same question asked of the meta text the database keeps of a snippet (the JSON writer's form). */
bool meta_fits(symbol *ns, const std::string &meta)
{
    // This is a plain text search, so the spaces around the colon matter. If the JSON writer
    // spaced its pairs differently, nothing would fit a kolvo patcher and everything would fit the
    // others.
    if (ns == psym_dsp_kolvo)
        return meta.find("\"type\" : \"kolvoaudio\"") != std::string::npos;
    if (ns == psym_gmr_kolvo)
        return meta.find("\"type\" : \"kolvoglimr\"") != std::string::npos;
    return meta.find("\"type\" : \"kolvo") == std::string::npos;
}

/* The answer of the last question of one drag kind. The answer depends on the patcher's class namespace,
   which is part of the key: a patcher freed and another made at its address (or a namespace changed) must
   not take the old answer. */
struct drag_cache {
    // Compared by address and never dereferenced, so it may outlive the patcher it names.
    t_jpatcher *patcher = nullptr;
    symbol *ns = nullptr;
    std::string item;
    // May be 0: a snippet that was read and does not fit is remembered as well as one that does.
    long answer = 0;
    bool valid = false;
    bool hit(t_jpatcher *p, const std::string &text, long *out) const
    {
        // p itself is read here for its present namespace, so it must be a live patcher; the
        // callers have already turned null away.
        if (!valid || p != patcher || p->p_classnamespace != ns || text != item)
            return false;
        *out = answer;
        return true;
    }
    // Overwrites the one remembered question and returns the answer, so a caller can store and
    // return in one statement.
    long keep(t_jpatcher *p, const std::string &text, long a)
    {
        patcher = p;
        ns = p->p_classnamespace;
        item = text;
        answer = a;
        valid = true;
        return a;
    }
    // Lowering the flag is enough, because hit tests it before the other fields.
    void clear() { valid = false; }
};
// The two kinds of drag have a cache each, so a question of one kind does not push out the answer
// of the other.
drag_cache s_filecache; // snippet-file drags
drag_cache s_urlcache;  // "snippet:" URL drags

/* The snippet file name of a "snippet:" URL (up to a tab or line break), or "" when the URL is none. */
std::string url_snippet_name(const char *url)
{
    if (!starts_with(url, "snippet:"))
        return "";
    // 8 is the length of "snippet:". For "snippet:a.plixsnip" followed by a tab and a title, rest
    // is cut at the tab and "a.plixsnip" is returned.
    std::string rest(url + 8);
    const size_t end = rest.find_first_of("\t\n\r");
    return end == std::string::npos ? rest : rest.substr(0, end);
}

t_jpatcher *outermost_patcher(t_jpatcher *x)
{
    t_jpatcher *top = x;
    // Climbs until a patcher has no parent; null in gives null out.
    while (top && jpatcher_getparentpatcher(top))
        top = jpatcher_getparentpatcher(top);
    return top;
}

bool snippets_understands(object *o, const char *m)
{
    // The look-up can yield the stub method_false for a message an object lacks, so a non-null
    // result alone does not prove that the object handles m.
    method fn = o ? zgetfn(o, gensym(m)) : nullptr;
    return fn && fn != PLIX_METHOD(method_false);
}

/* The boxes to describe: the atoms given, else every box of the patcher. */
std::vector<t_jbox *> snippets_boxes_of(t_jpatcher *x, long count, atom *boxes)
{
    std::vector<t_jbox *> out;
    if (count > 0 && boxes) {
        // Atoms that hold no object are skipped. If none is left the list stays empty; it does not
        // fall back to the whole patcher, which happens when no atoms were given at all.
        for (long i = 0; i < count; i++)
            if (atom_gettype(boxes + i) == A_OBJ && atom_getobj(boxes + i))
                out.push_back(static_cast<t_jbox *>(atom_getobj(boxes + i)));
        return out;
    }
    for (auto *b = reinterpret_cast<t_jbox *>(jpatcher_get_firstobject(x)); b; b = jbox_get_nextobject(b))
        out.push_back(b);
    return out;
}

/* The span of the boxes' patching rectangles; false for none. */
bool span_of(const std::vector<t_jbox *> &boxes, t_rect *out)
{
    // Until a first rectangle is taken the bounds are meaningless zeros, so each test below also
    // asks any. Without it, boxes lying wholly right of and below the origin would give a span
    // that starts at 0, 0.
    bool any = false;
    double l = 0, t = 0, r = 0, btm = 0;
    for (t_jbox *b : boxes) {
        t_rect rect;
        if (jbox_get_patching_rect(b, &rect) != 0)
            continue;
        if (!any || rect.x < l)
            l = rect.x;
        if (!any || rect.y < t)
            t = rect.y;
        if (!any || rect.x + rect.width > r)
            r = rect.x + rect.width;
        if (!any || rect.y + rect.height > btm)
            btm = rect.y + rect.height;
        // For example, boxes at (10, 20) of 50 x 20 and at (100, 10) of 30 x 40 give edges 10, 10,
        // 130 and 50, hence a span at (10, 10) of 120 x 40. A box without a patching rectangle
        // adds nothing.
        any = true;
    }
    *out = t_rect{l, t, r - l, btm - t};
    return any;
}

/* The built-in picture of a snippet without one: a 256 x 256 PNG in base 64, made once. */
const std::string &placeholder_image()
{
    // The lambda runs on the first call, and its result, an empty string included, is kept for the
    // rest of the run.
    static const std::string text = [] {
        std::string s;
        t_jsurface *surf = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
        if (!surf)
            return s;
        t_jgraphics *g = jgraphics_create(surf);
        if (g) {
            jgraphics_set_source_rgba(g, 0.82, 0.82, 0.84, 1.);
            jgraphics_rectangle(g, 0, 0, 256, 256);
            jgraphics_fill(g);
            jgraphics_set_source_rgba(g, 0.55, 0.55, 0.6, 1.);
            for (int i = 0; i < 3; i++) {
                // Three bars at y 56, 112 and 168, each 32 high with 24 between them. Margins of
                // 48 at the sides and 56 above and below centre them in the 256 square.
                jgraphics_rectangle(g, 48, 56 + 56 * i, 160, 32);
                jgraphics_fill(g);
            }
            jgraphics_destroy(g);
        }
        char *b64 = nullptr;
        long size = 0;
        jgraphics_write_image_surface_to_base64(surf, 0, &b64, &size);
        if (b64) {
            // The length comes from size, not from a terminator. The text is copied because the
            // buffer has to go back through sysmem_freeptr.
            s.assign(b64, (size_t)size);
            sysmem_freeptr(b64);
        }
        jgraphics_surface_destroy(surf);
        return s;
    }();
    return text;
}

/* The boxes' picture as base-64 PNG from the view, or "" when it gives none. */
std::string boxes_image(object *view, const t_rect &span)
{
    // Asking first keeps a view without "getimage" from being sent a message it does not handle;
    // the caller then uses the built-in picture.
    if (!view || !snippets_understands(view, "getimage"))
        return "";
    auto *surf = static_cast<t_jsurface *>(object_method(view, gensym("getimage"), &span));
    if (!surf)
        return "";
    char *b64 = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_base64(surf, 0, &b64, &size);
    // The surface the view returns is destroyed here, so "getimage" must hand out one the view
    // does not go on using.
    jgraphics_surface_destroy(surf);
    std::string s;
    if (b64) {
        s.assign(b64, (size_t)size);
        sysmem_freeptr(b64);
    }
    return s;
}

/* The snippet file: a patcher dictionary's "snippetinfo" "type" (null: none); false when it has no info. */
bool snippet_type_of(t_dictionary *file, std::string *type, bool *hastype)
{
    // Follows "patcher" and then "snippetinfo", the same nesting that snippet_save writes. type is
    // set only along with a true hastype, and neither is touched when the result is false.
    t_dictionary *pd = nullptr, *info = nullptr;
    if (!file || dictionary_getdictionary(file, csym_patcher, (object **)&pd) != 0 || !pd ||
        dictionary_getdictionary(pd, psym_snippetinfo, (object **)&info) != 0 || !info)
        return false;
    const char *t = nullptr;
    *hastype = dictionary_getstring(info, csym_type, &t) == 0 && t;
    if (*hastype)
        *type = t;
    return true;
}

/* Pastes the snippet file (a native full name) at the point through the controller acting for the view. */
t_plixerr drop_file(t_jpatcher *x, object *view, const std::string &fullname, double px, double py)
{
    short path = 0;
    char name[MAX_PATH_CHARS];
    // Splits the full name into a folder id and a leaf name, the pair dictionary_read takes.
    if (path_frompathname(fullname.c_str(), &path, name) != 0)
        return -1;
    t_dictionary *file = nullptr;
    if (dictionary_read(name, path, &file) != 0 || !file)
        return -1;
    jpatcher_drop_pastefragment(x, view, file, px, py);
    // The dictionary stays ours through the paste, so it is freed here once the boxes have been
    // made from it.
    object_free(file);
    return 0;
}

// Only builds the name; the folder need not exist. An empty result means there is no data home,
// and callers must test for it, since the name would otherwise start at the root.
std::string user_folder_name()
{
    const std::string home = platform_files_datahome();
    return home.empty() ? "" : home + "/Norvane/Plix/snippets";
}

/* Makes the user's snippets folder and those above it when missing. */
bool make_user_folder()
{
    const std::string home = platform_files_datahome();
    if (home.empty())
        return false;
    std::string at = home;
    // The results of these calls are ignored, because a folder that already exists is no failure.
    // The look-up at the end decides whether the whole chain is there.
    platform_files_makefolder(at.c_str(), 0755);
    // Ordered from the outside in, since each folder is made inside the one before it.
    for (const char *part : {"/Norvane", "/Plix", "/snippets"}) {
        at += part;
        platform_files_makefolder(at.c_str(), 0755);
    }
    return snippet_getuserfolder() != 0;
}

/* Whether a name may be a snippet file's name in the user's folder: no folder parts, nothing hidden. */
bool snippets_plain_name(const std::string &n)
{
    // The leading dot test also turns away "." and "..". The length is in bytes, not characters,
    // and is measured before the extension is added.
    if (n.empty() || n[0] == '.' || n.size() > 200)
        return false;
    // Read as unsigned so that UTF-8 bytes above 0x7F are not negative and do not fall under the
    // control character test.
    for (unsigned char ch : n)
        if (ch == '/' || ch == '\\' || ch == ':' || ch < 0x20)
            return false;
    return true;
}

} // namespace

PLIX_EXTERN_C_BEGIN

short snippet_getuserfolder(void);

void snippet_init(void) {}

t_plixerr jpatcher_getsnippetinfo(t_jpatcher *x, object *view, t_dictionary *info, long count, atom *boxes)
{
    if (!x || !info)
        return 0;
    if (!dictionary_hasentry(info, csym_name)) {
        // Named after the outermost patcher's file, else that patcher's name, so a snippet taken
        // from a nested subpatcher still points to the document it came from.
        t_jpatcher *top = outermost_patcher(x);
        const char *from = top && top->p_filename && *top->p_filename->s_name ? top->p_filename->s_name
                           : top && top->p_name && *top->p_name->s_name       ? top->p_name->s_name
                                                                              : "untitled patcher";
        dictionary_appendstring(info, csym_name, (std::string("Untitled Snippet (from ") + from + ")").c_str());
    }
    // An ordinary patcher has no type, so an entry left in info is removed; type_fits would
    // otherwise judge the snippet by it. An unknown namespace is reported and leaves the entry as
    // it was.
    symbol *ns = x->p_classnamespace;
    if (!ns || ns == csym_box)
        dictionary_deleteentry(info, csym_type);
    else if (ns == psym_dsp_kolvo)
        dictionary_appendstring(info, csym_type, "kolvoaudio");
    else if (ns == psym_gmr_kolvo)
        dictionary_appendstring(info, csym_type, "kolvoglimr");
    else if (ns == sym("zebbo"))
        dictionary_appendstring(info, csym_type, "zebbo");
    else
        object_error((object *)x, "unknown class name space %s", ns->s_name);

    const std::vector<t_jbox *> list = snippets_boxes_of(x, count, boxes);
    std::vector<symbol *> classes;
    bool midi = false, opengl = false, video = false, tarvix = false, javascript = false, java = false, audio = false,
         kolvo = false;
    for (t_jbox *b : list) {
        // A box without an inner object or class name adds no class and no tag, but it still
        // counts in the description.
        object *o = b->b_firstin;
        symbol *cls = o ? object_classname(o) : nullptr;
        if (!cls || !*cls->s_name)
            continue;
        // A linear search keeps the classes in the order they are first met, and that order shows
        // in the "objects" text.
        if (std::find(classes.begin(), classes.end(), cls) == classes.end())
            classes.push_back(cls);
        const char *n = cls->s_name;
        midi = midi || snippets_understands(o, "inportdeleted") || snippets_understands(o, "outportdeleted") ||
               std::strstr(n, "midi");
        // The longer prefix has to be tested first: "gmr.gl.x" also starts with "gmr." and would
        // otherwise be tagged as video.
        if (starts_with(n, "gmr.gl."))
            opengl = true;
        else if (starts_with(n, "gmr."))
            video = true;
        tarvix = tarvix || starts_with(n, "tarvix.");
        javascript = javascript || starts_with(n, "js");
        java = java || starts_with(n, "qxj");
        audio = audio || std::strchr(n, '~');
        kolvo = kolvo || object_attr_get(o, sym("kolvo")) != nullptr;
    }
    std::string objects;
    for (symbol *c : classes)
        objects += (objects.empty() ? "" : ", ") + std::string(c->s_name);
    // Unlike name, tags and description, this entry is written even when info already has one, so
    // it matches the boxes being described.
    dictionary_appendstring(info, sym("objects"), objects.c_str());

    if (!dictionary_hasentry(info, sym("tags"))) {
        std::vector<const char *> tags;
        // The table fixes the order of the tags whatever the order of the boxes: boxes of classes
        // "cycle~" and "midiin" give the objects "cycle~, midiin" but the tags "midi, audio".
        const struct {
            bool on;
            const char *word;
        } order[] = {{midi, "midi"},
                     {javascript, "javascript"},
                     {java, "java"},
                     {audio, "audio"},
                     {video, "video"},
                     {opengl, "opengl"},
                     {tarvix, "p4x"},
                     {kolvo, "kolvo"},
                     {ns == psym_dsp_kolvo, "kolvoaudio"},
                     {ns == psym_gmr_kolvo, "kolvoglimr"},
                     {ns == sym("zebbo"), "zebbo"}};
        std::string text;
        for (const auto &t : order)
            if (t.on)
                text += (text.empty() ? "" : ", ") + std::string(t.word);
        dictionary_appendstring(info, sym("tags"), text.c_str());
    }
    t_rect span{0, 0, 0, 0};
    const bool spanned = span_of(list, &span);
    if (!dictionary_hasentry(info, csym_description)) {
        char text[128];
        // The casts drop fractions: a span of 120.7 x 40.2 with two boxes reads "120 x 40,
        // containing 2 objects".
        std::snprintf(text, sizeof text, "%d x %d, containing %ld %s", (int)span.width, (int)span.height,
                      (long)list.size(), list.size() == 1 ? "object" : "objects");
        dictionary_appendstring(info, csym_description, text);
    }
    // Without a span there is no area to draw, so the view is not asked.
    std::string image = view && spanned && !list.empty() ? boxes_image(view, span) : "";
    if (image.empty())
        image = placeholder_image();
    dictionary_appendstring(info, sym("image"), image.c_str());
    return 0;
}

long jpatcher_snippet_fits(t_jpatcher *x, const char *type)
{
    return x && type_fits(x->p_classnamespace, type) ? 1 : 0;
}

long jpatcher_wantsdrag_snippet(t_jpatcher *x, t_jdrag *drag)
{
    assert(systhread_ismainthread()); // the drag caches are the main thread's
    if (!x || !drag)
        return 0;
    const std::string item = jdrag_getitemstring(drag, 0, 0);
    long answer = 0;
    // A drag asks again and again while it hovers; a hit here saves finding and reading the file
    // each time.
    if (s_filecache.hit(x, item, &answer))
        return answer;
    char name[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    bool found = false;
    // Text with a slash is taken as a path. A bare name is searched for, and the length test
    // ensures that copying it into name cuts nothing.
    if (item.find('/') != std::string::npos)
        found = path_frompathname(item.c_str(), &path, name) == 0;
    else if (!item.empty() && item.size() < MAX_PATH_CHARS) {
        std::snprintf(name, sizeof name, "%s", item.c_str());
        found = locatefile_extended(name, &path, &type, &kSnippetType, 1) == 0;
    }
    t_dictionary *file = nullptr;
    std::string stype;
    bool hastype = false;
    // The order matters: name and path hold values only once found is true, and file is looked
    // into only after a successful read.
    if (!found || dictionary_read(name, path, &file) != 0 || !snippet_type_of(file, &stype, &hastype)) {
        // A file can be read and still carry no snippet information, so this failure path may own
        // a dictionary.
        if (file)
            object_free(file);
        // Failures are not remembered, so the next question looks again and notices a file that
        // has since appeared.
        s_filecache.clear();
        return 0;
    }
    object_free(file);
    return s_filecache.keep(x, item, type_fits(x->p_classnamespace, hastype ? stype.c_str() : nullptr) ? 1 : 0);
}

long jpatcher_wantsdrag_url(t_jpatcher *x, t_jdrag *drag, char *out)
{
    assert(systhread_ismainthread());
    if (!x || !drag)
        return 0;
    const std::string text = drag_url(drag);
    // Filled before the URL is judged, so the caller gets the text even when the answer is 0. out
    // must have room for 512 bytes; longer text is cut there, while the checks below use all of
    // it.
    if (out)
        std::snprintf(out, 512, "%s", text.c_str());
    const std::string name = url_snippet_name(text.c_str());
    if (name.empty())
        return 0;
    long answer = 0;
    if (s_urlcache.hit(x, text, &answer))
        return answer;
    std::vector<std::string> row;
    // The name comes from whatever was dragged, so it is bound to the question mark and cannot
    // alter the query.
    if (db_row("SELECT _meta FROM _things WHERE _kind = 'snippetfile' AND _status = '' AND _filename = ?", {name}, 1,
               &row) != 0) {
        s_urlcache.clear();
        return 0;
    }
    // The cache key is the whole URL text, the same value hit is asked about, and not the snippet
    // name cut from it.
    return s_urlcache.keep(x, text, meta_fits(x->p_classnamespace, row[0]) ? 1 : 0);
}

t_plixerr jpatcher_snippet_drop(t_jpatcher *x, t_jdrag *drag, long, object *view, const char *name)
{
    if (!x || !drag || !name || !*name)
        return -1;
    t_pt at{0, 0};
    jdrag_getlocation(drag, 0, &at);
    // Moves the paste point up and left, so a drop at (110, 60) pastes at (100, 50).
    at.x -= 10;
    at.y -= 10;
    // A slash or backslash marks the name as a path. If it cannot be brought into native form it
    // is tried as it stands.
    if (std::strchr(name, '/') || std::strchr(name, '\\')) {
        char native[MAX_PATH_CHARS];
        if (path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
            std::snprintf(native, sizeof native, "%s", name);
        return drop_file(x, view, native, at.x, at.y);
    }
    std::vector<std::string> row;
    if (db_row("SELECT _path FROM _things WHERE _kind = 'snippetfile' AND _status = '' AND _filename = ?", {name}, 1,
               &row) != 0)
        return -1;
    // The database keeps folder and file name apart, so they are joined into the full name
    // drop_file expects.
    return drop_file(x, view, row[0] + "/" + name, at.x, at.y);
}

void jpatcher_drag_url(t_jpatcher *x, t_jdrag *d, t_ptr_int i, object *v, symbol *)
{
    // Asked again at the drop, so a snippet that does not fit is not pasted whatever was answered
    // during the drag. The cache usually makes this cheap.
    if (!jpatcher_wantsdrag_url(x, d, nullptr))
        return;
    const std::string name = url_snippet_name(drag_url(d).c_str());
    if (!name.empty())
        jpatcher_snippet_drop(x, d, (long)i, v, name.c_str());
}

long snippet_file_to_dbid(const char *filename, short path)
{
    if (!filename || !*filename)
        return 0;
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(path, "", full) != 0)
        return 0;
    std::string folder = full;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) == 0 && *native)
        folder = native;
    // The query compares folders as exact text, and other code here joins them with a "/", so
    // "/a/b/" must become "/a/b" to match. The size test keeps the root "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::vector<std::string> row;
    if (db_row("SELECT _id FROM _things WHERE _kind = 'snippetfile' AND _status = '' AND _path = ? AND _filename = ?",
               {folder, filename}, 1, &row) != 0)
        return 0;
    return std::strtol(row[0].c_str(), nullptr, 10);
}

t_plixerr snippet_locate(t_dictionary *d, char *filename, short *path)
{
    if (!d)
        return -1;
    t_atom_long id = 0;
    const char *name = nullptr;
    std::vector<std::string> row;
    long r = -1;
    const char *head = "SELECT _filename, _path FROM _things WHERE _kind IS 'snippetfile' AND _status IS ''";
    // An id of 0 counts as no id, so the name is tried next. With neither entry there is nothing
    // to ask and the result is -1.
    if (dictionary_getlong(d, sym("id"), &id) == 0 && id != 0)
        r = db_row((std::string(head) + " AND _id IS ?").c_str(), {std::to_string(id)}, 2, &row);
    else if (dictionary_getstring(d, csym_name, &name) == 0 && name)
        r = db_row((std::string(head) + " AND _name IS ?").c_str(), {name}, 2, &row);
    else
        return -1;
    if (r != 0)
        return r;
    if (filename)
        std::snprintf(filename, 512, "%s", row[0].c_str());
    char leaf[MAX_PATH_CHARS];
    short folder = 0;
    // The folder is reported only if it still resolves; otherwise *path keeps its old value though
    // the result is 0. A caller should set *path beforehand to tell the two apart.
    if (path && path_frompathname(row[1].c_str(), &folder, leaf) == 0)
        *path = folder;
    return 0;
}

long snippet_exists_forobjectname(symbol *classname)
{
    if (!classname || !*classname->s_name)
        return 0;
    // The link between object and snippet is the name alone: for class "cycle~" the record looked
    // for is "cycle~ Example".
    return db_row("SELECT _id FROM _things WHERE _kind IS 'snippetfile' AND _status IS '' AND _name IS ?",
                  {std::string(classname->s_name) + " Example"}, 1, nullptr) == 0
               ? 1
               : 0;
}

void snippet_showbrowserforname(const char *filename)
{
    // Nothing opens unless an object is bound to this symbol.
    if (!filename || !gensym("##zavuviziz_file##")->s_thing)
        return;
    const std::string where = std::string("#browse/false/kind/snippet/") + filename;
    atom av[2];
    atom_setsym(av, gensym(where.c_str()));
    atom_setsym(av + 1, csym_file);
    object_new_typed(csym_nobox, gensym("unibrowser"), 2, av);
}

void snippet_showbrowserforid(long id)
{
    std::vector<std::string> row;
    if (db_row("SELECT _filename FROM _things WHERE _id = ?", {std::to_string(id)}, 1, &row) == 0)
        snippet_showbrowserforname(row[0].c_str());
}

short snippet_getuserfolder(void)
{
    const std::string folder = user_folder_name();
    short id = 0;
    char leaf[MAX_PATH_CHARS] = "";
    // A file of that name is no folder: its path would name the folder around it.
    if (folder.empty() || path_frompathname(folder.c_str(), &id, leaf) != 0 || leaf[0] != '\0')
        return 0;
    return id;
}

long snippet_pathisreadonly(short path)
{
    const short user = snippet_getuserfolder();
    if (!user)
        return 1;
    // Climbs from the folder towards the root. For a folder snippets/a/b it visits b, a and
    // snippets, and answers 0 on reaching the user's folder. A path of 0 skips the loop and counts
    // as read-only.
    for (short p = path; p;) {
        if (p == user)
            return 0;
        short parent = 0;
        char leaf[MAX_PATH_CHARS];
        char full[MAX_PATH_CHARS];
        if (path_toabsolutesystempath(p, "", full) != 0)
            return 1;
        std::string s = full;
        // A trailing slash would make the cut below remove nothing but the slash and name the same
        // folder again.
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        const size_t slash = s.rfind('/');
        if (slash == std::string::npos || slash == 0 ||
            path_frompathname(s.substr(0, slash).c_str(), &parent, leaf) != 0)
            return 1;
        // A folder that resolves to itself as its parent would keep the loop running for ever.
        if (parent == p)
            return 1;
        p = parent;
    }
    return 1;
}

PLIX_EXTERN_C_END

t_plixerr snippet_save(t_jpatcher *x, object *view, const char *name, long count, atom *boxes, long *record,
                       std::string *reason)
{
    std::string why;
    t_plixerr err = -1;
    t_dictionary *fragment = nullptr;
    auto *c = x ? (t_jpatchercontroller *)x->p_controller : nullptr;
    const std::string given = name ? name : "";
    std::string file = given;
    // ".plixsnip" is 9 characters long. The size test comes first because size() - 9 would wrap
    // round for a shorter name: "abc" becomes "abc.plixsnip", while "abc.plixsnip" stays.
    if (file.size() < 9 || file.compare(file.size() - 9, 9, ".plixsnip") != 0)
        file += ".plixsnip";
    if (record)
        *record = -1;
    // The checks run from cheap to costly and the first failure ends the chain, so no folder is
    // made for a bad name and nothing is copied unless the folder is there.
    if (!c || count < 1 || !boxes)
        why = "nothing is selected";
    else if (!snippets_plain_name(given))
        why = "\"" + given + "\" is no snippet name";
    else if (!make_user_folder())
        why = "cannot make the snippets folder " + user_folder_name();
    else if (jpatchercontroller_copytodictionary(c, count, boxes, &fragment) != 0 || !fragment)
        why = "the boxes could not be copied";
    if (why.empty()) {
        t_dictionary *pd = nullptr;
        // The copied fragment may hold a "patcher" entry or be the patcher dictionary itself; pd
        // is the patcher dictionary either way.
        if (dictionary_getdictionary(fragment, csym_patcher, (object **)&pd) != 0 || !pd)
            pd = fragment;
        t_dictionary *info = dictionary_new();
        // Set before the information is gathered, because jpatcher_getsnippetinfo keeps a name it
        // finds and would otherwise put in "Untitled Snippet".
        dictionary_appendstring(info, csym_name, given.c_str());
        jpatcher_getsnippetinfo(x, view, info, count, boxes);
        dictionary_appenddictionary(pd, psym_snippetinfo, (object *)info);
        t_dictionary *top = fragment;
        // A bare patcher dictionary is wrapped, so that the written file has the "patcher" entry
        // snippet_type_of looks for.
        if (pd == fragment) {
            top = dictionary_new();
            dictionary_appenddictionary(top, csym_patcher, (object *)fragment);
        }
        const short folder = snippet_getuserfolder();
        err = folder ? dictionary_write(top, file.c_str(), folder) : -1;
        if (err)
            why = "cannot write " + user_folder_name() + "/" + file;
        else if (record)
            *record = snippet_file_to_dbid(file.c_str(), folder);
        // top holds the fragment and, inside it, info, so this one call releases all of them,
        // after a failed write too.
        object_free(top);
    }
    if (reason)
        *reason = why;
    return why.empty() ? 0 : -1;
}
