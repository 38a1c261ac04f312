/*
** SVG drawing handles, their checks, drawing and the cache by name. Invariant: a handle's drawable is built
** from text that passed jsvg_depth_ok and has no reference cycle (the GUI library's parser recurses along
** both without a bound), and is created and deleted under the message-manager lock. The cache owns its
** handles; its entries are only added by jsvg_load_cached and only removed with their handle destroyed.
*/
#include "graphics/svg/jsvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_internal.h"
#include "graphics/images/jimage.h"
#include "graphics/svg/DrawableRemapper.h"
#include "graphics/images/jimage_seams.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

struct _jsvg {
    juce::Drawable *drawable = nullptr;
    double pagewidth = 0, pageheight = 0;   // the root's "width" and "height" as read (0 when not given)
};

struct _jsvg_remap {
    DrawableRemapper remapper;
    explicit _jsvg_remap(const juce::Drawable *d) : remapper(d) {}
};

namespace {

t_hashtab *s_jgraphics_svg_cache = nullptr;

// The message-manager lock while a message thread exists and this is not it. Without a message manager there
// is no other thread to keep out, and the GUI library's lock would wait for one for ever.
class MessageLock {
public:
    MessageLock()
    {
        auto *mm = juce::MessageManager::getInstanceWithoutCreating();
        if (mm && !mm->currentThreadHasLockedMessageManager())
            lock_.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> lock_;
};

bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (unsigned char)c >= 0x80;
}

// Skips from i to just past the terminator; the end when it never comes.
size_t skip_past(const char *t, size_t n, size_t i, const char *end)
{
    const size_t m = std::strlen(end);
    for (; i + m <= n; i++)
        if (std::memcmp(t + i, end, m) == 0)
            return i + m;
    return n;
}

// The ids the attribute value refers to: "#id" of an href, and every "url(#id)".
void references(const juce::String &attr, const juce::String &value, std::vector<std::string> &out)
{
    if ((attr == "href" || attr.endsWith(":href")) && value.startsWithChar('#'))
        out.push_back(value.substring(1).trim().toStdString());
    int at = 0;
    while ((at = value.indexOfIgnoreCase(at, "url(")) >= 0) {
        juce::String inside = value.substring(at + 4).upToFirstOccurrenceOf(")", false, false).trim();
        inside = inside.unquoted().trim();
        if (inside.startsWithChar('#'))
            out.push_back(inside.substring(1).trim().toStdString());
        at += 4;
    }
}

using Graph = std::unordered_map<std::string, std::vector<std::string>>;

// Every reference made inside an element with an id is an edge from that id: a reference from anywhere in
// the referenced subtree is followed when the element is used.
void collect(const juce::XmlElement &e, std::vector<std::string> &ids, Graph &g)
{
    const juce::String id = e.getStringAttribute("id");
    const bool has_id = id.isNotEmpty();
    if (has_id) {
        ids.push_back(id.toStdString());
        g[ids.back()];
    }
    std::vector<std::string> refs;
    for (int i = 0; i < e.getNumAttributes(); i++)
        references(e.getAttributeName(i), e.getAttributeValue(i), refs);
    for (const std::string &r : refs)
        for (const std::string &from : ids)
            g[from].push_back(r);
    for (const auto *child : e.getChildIterator())
        collect(*child, ids, g);
    if (has_id)
        ids.pop_back();
}

// The drawable of the document (null when it draws nothing).
juce::Drawable *build(const juce::XmlElement &root)
{
    return juce::Drawable::createFromSVG(root).release();
}

// The text as UTF-8 the GUI library can walk: each byte that begins no well-formed sequence becomes U+FFFD,
// the replacement character (its strings step past their end over malformed sequences; a replacement that
// is markup, such as '?' after '<', would make instructions the text never had). Processing instructions
// ("<?" to "?>", the declaration among them) are left out: a drawing has no use for them, and the parser
// refuses a document with one inside an element and loops for ever over some that are malformed. Stops at
// a zero byte, as the parser would.
std::string valid_utf8(const char *text, size_t n)
{
    std::string out;
    out.reserve(n);
    const auto *t = (const unsigned char *)text;
    size_t i = 0;
    while (i < n && t[i]) {
        if (t[i] == '<' && i + 1 < n && t[i + 1] == '?') {
            i = skip_past(text, n, i + 1, "?>"); // "<?>" ends itself, as the parser reads it
            continue;
        }
        const unsigned char c = t[i];
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; k++)
            ok = (t[i + k] & 0xc0) == 0x80;
        if (ok && len > 1) {
            // no overlong forms, surrogates or values past U+10FFFF
            const unsigned v = len == 2 ? (c & 0x1fu) << 6 | (t[i + 1] & 0x3fu)
                             : len == 3 ? (c & 0x0fu) << 12 | (t[i + 1] & 0x3fu) << 6 | (t[i + 2] & 0x3fu)
                                        : (c & 0x07u) << 18 | (t[i + 1] & 0x3fu) << 12 | (t[i + 2] & 0x3fu) << 6 |
                                              (t[i + 3] & 0x3fu);
            ok = (len == 2 && v >= 0x80) || (len == 3 && v >= 0x800 && (v < 0xd800 || v > 0xdfff)) ||
                 (len == 4 && v >= 0x10000 && v <= 0x10ffff);
        }
        if (!ok) {
            out += "\xef\xbf\xbd";
            i++;
            continue;
        }
        out.append(text + i, len);
        i += len;
    }
    return out;
}

// Whether the document type declaration, if any, is free of references: an entity whose value refers to
// another makes the GUI library's parser expand in a loop that need not end (it searches from the wrong
// place). The declaration is measured as the parser measures it: from "<!DOCTYPE" until its '<' and '>'
// balance; in it there may be no '&' and no '%'.
bool doctype_ok(const std::string &t)
{
    size_t i = t.find("<!DOCTYPE");
    if (i == std::string::npos)
        return true;
    long open = 1;
    for (i += 9; i < t.size() && open > 0; i++) {
        const char c = t[i];
        if (c == '<')
            open++;
        else if (c == '>')
            open--;
        else if (c == '&' || c == '%')
            return false;
    }
    return true;
}

// The handle for the text, or null without a document element. who names the caller in errors.
t_jsvg *from_text(const char *text, size_t length, const char *who, bool lock)
{
    if (!jsvg_depth_ok(text, length)) {
        error("%s: the drawing nests deeper than %d elements", who, JSVG_MAX_DEPTH);
        return nullptr;
    }
    if (length > (size_t)INT32_MAX) {
        error("%s: %zu bytes of text refused (too long)", who, length);
        return nullptr;
    }
    const std::string utf8 = valid_utf8(text, length);
    if (!doctype_ok(utf8)) {
        error("%s: the document type declares entities that refer to others", who);
        return nullptr;
    }
    std::unique_ptr<juce::XmlElement> root =
        juce::XmlDocument::parse(juce::String::fromUTF8(utf8.data(), (int)utf8.size()));
    if (!root)
        return nullptr;
    const std::string cycle = jsvg_reference_cycle(*root);
    if (!cycle.empty()) {
        error("%s: the drawing refers to itself through #%s", who, cycle.c_str());
        return nullptr;
    }
    auto *svg = new t_jsvg;
    svg->pagewidth = root->getDoubleAttribute("width");
    svg->pageheight = root->getDoubleAttribute("height");
    if (lock) {
        const MessageLock held;
        svg->drawable = build(*root);
    } else {
        assert(systhread_ismainthread());
        svg->drawable = build(*root);
    }
    return svg;
}

void check_main()
{
    assert(systhread_ismainthread());
}

// The GUI library keeps component and clip rectangles in int: a drawing whose coordinates, or whose mapping of
// the clip back into its own space, reach beyond about a hundred million would overflow them while it paints
// (far coordinates, or a drawing so small that fitting it scales by 1e20). Such a drawing is not drawn.
bool drawable_paints_in_range(juce::Graphics &gfx, juce::Drawable &d, const juce::AffineTransform &t)
{
    constexpr float limit = 1.0e8f;
    const auto within = [](const juce::Rectangle<float> &r) {
        const float edges[] = {r.getX(), r.getY(), r.getRight(), r.getBottom()};
        for (float e : edges)
            if (!std::isfinite(e) || std::abs(e) >= limit)
                return false;
        return true;
    };
    if (!within(d.getDrawableBounds()))
        return false;
    const juce::AffineTransform full = d.getTransform().followedBy(t);
    if (full.isSingularity())
        return false;
    return within(gfx.getClipBounds().toFloat().transformedBy(full.inverted()));
}

} // namespace

bool jsvg_depth_ok(const char *t, size_t n)
{
    if (!t)
        return true;
    long depth = 0;
    size_t i = 0;
    while (i < n) {
        if (t[i] != '<') {
            i++;
            continue;
        }
        if (i + 4 <= n && std::memcmp(t + i, "<!--", 4) == 0) {
            i = skip_past(t, n, i + 4, "-->");
        } else if (i + 9 <= n && std::memcmp(t + i, "<![CDATA[", 9) == 0) {
            i = skip_past(t, n, i + 9, "]]>");
        } else if (i + 1 < n && t[i + 1] == '?') {
            i = skip_past(t, n, i + 2, "?>");
        } else if (i + 1 < n && t[i + 1] == '!') {
            // a declaration, with an internal subset in brackets
            long brackets = 0;
            for (i += 2; i < n; i++) {
                if (t[i] == '[')
                    brackets++;
                else if (t[i] == ']')
                    brackets--;
                else if (t[i] == '>' && brackets <= 0)
                    break;
            }
            i++;
        } else if (i + 1 < n && t[i + 1] == '/') {
            depth--;
            i = skip_past(t, n, i + 2, ">");
        } else if (i + 1 < n && name_char(t[i + 1])) {
            // a start tag: its end, outside quoted values, says whether it is empty
            char quote = 0;
            bool empty = false;
            for (i += 1; i < n; i++) {
                if (quote) {
                    if (t[i] == quote)
                        quote = 0;
                } else if (t[i] == '"' || t[i] == '\'') {
                    quote = t[i];
                } else if (t[i] == '>') {
                    empty = t[i - 1] == '/';
                    break;
                }
            }
            i++;
            if (!empty && ++depth > JSVG_MAX_DEPTH)
                return false;
        } else {
            i++;
        }
    }
    return true;
}

std::string jsvg_reference_cycle(const juce::XmlElement &root)
{
    Graph g;
    std::vector<std::string> ids;
    collect(root, ids, g);
    // Depth-first, without recursion: 1 on the current chain, 2 done.
    std::unordered_map<std::string, int> state;
    for (const auto &start : g) {
        if (state[start.first])
            continue;
        std::vector<std::pair<const std::string *, size_t>> stack {{&start.first, 0}};
        state[start.first] = 1;
        while (!stack.empty()) {
            auto &[node, next] = stack.back();
            const auto it = g.find(*node);
            if (it == g.end() || next >= it->second.size()) {
                state[*node] = 2;
                stack.pop_back();
                continue;
            }
            const std::string &to = it->second[next++];
            if (g.find(to) == g.end())
                continue; // no element has that id
            int &s = state[to];
            if (s == 1)
                return to;
            if (s == 0) {
                s = 1;
                stack.push_back({&g.find(to)->first, 0});
            }
        }
    }
    return {};
}

void jsvg_pagesize(t_jsvg *svg, double *width, double *height)
{
    if (width)
        *width = svg ? svg->pagewidth : 0;
    if (height)
        *height = svg ? svg->pageheight : 0;
}

juce::Drawable *jsvg_drawable(t_jsvg *svg)
{
    return svg ? svg->drawable : nullptr;
}

t_jsvg *jsvg_create_from_file(const char *filename, short path)
{
    const char *who = "jsvg_create_from_file";
    if (!filename)
        return nullptr;
    char name[JGRAPHICS_MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename);
    const jgraphics_fileseams &f = g_jgraphics_fileseams;
    short usepath = path;
    bool temporary = false;
    if (path > 0) {
        char tempname[JGRAPHICS_MAX_PATH_CHARS];
        short temppath = 0;
        if (f.copytotempfile(path, name, &temppath, tempname) != 0) {
            error("jsvg_create_from_file: unable to write temp file");
            return nullptr;
        }
        std::snprintf(name, sizeof name, "%s", tempname);
        usepath = temppath;
        temporary = true;
    }
    t_jsvg *svg = nullptr;
    char full[JGRAPHICS_MAX_PATH_CHARS], native[JGRAPHICS_MAX_PATH_CHARS];
    if (f.topathname(usepath, name, full) != 0) {
        error("jsvg_create_from_file: can't get pathname");
    } else if (f.nameconform(full, native, JGRAPHICS_PATH_STYLE_SLASH, JGRAPHICS_PATH_TYPE_BOOT) == 0) {
        // Read as text: the parser then resolves no entity from other files.
        juce::MemoryBlock bytes;
        if (juce::File(juce::String::fromUTF8(native)).loadFileAsData(bytes))
            svg = from_text((const char *)bytes.getData(), bytes.getSize(), who, true);
    }
    if (temporary)
        f.deletefile(name, usepath);
    return svg;
}

t_jsvg *jsvg_create_from_xmlstring(const char *svgstring)
{
    check_main();
    if (!svgstring)
        return nullptr;
    return from_text(svgstring, std::strlen(svgstring), "jsvg_create_from_xmlstring", false);
}

t_jsvg *jsvg_create_from_resource(const platform_bundle *bundle, const char *name)
{
    check_main();
    atom ext;
    atom_setsym(&ext, csym_svg);
    void *data = nullptr;
    long size = 0;
    jgraphics_get_resource_data(bundle, name, 1, &ext, &data, &size);
    if (!data)
        return nullptr;
    t_jsvg *svg = from_text((const char *)data, (size_t)size, "jsvg_create_from_resource", false);
    sysmem_freeptr(data);
    return svg;
}

void jsvg_get_size(t_jsvg *svg, double *width, double *height)
{
    check_main();
    juce::Rectangle<int> b;
    if (svg && svg->drawable)
        b = svg->drawable->getBounds();
    if (width)
        *width = svg && svg->drawable ? b.getRight() : 0;
    if (height)
        *height = svg && svg->drawable ? b.getBottom() : 0;
}

void jsvg_destroy(t_jsvg *svg)
{
    if (!svg)
        return;
    if (svg->drawable) {
        const MessageLock held;
        delete svg->drawable;
    }
    delete svg;
}

void jsvg_render(t_jsvg *svg, t_jgraphics *g)
{
    check_main();
    if (!svg || !svg->drawable || !g)
        return;
    juce::Graphics *gfx = jgraphics_gfx(g);
    const juce::AffineTransform t = jgraphics_user_to_graphics(g->state);
    if (gfx && drawable_paints_in_range(*gfx, *svg->drawable, t))
        svg->drawable->draw(*gfx, 1.0f, t);
}

void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int flags, double opacity)
{
    check_main();
    if (!g || !svg || !svg->drawable || !r || r->width == 0 || r->height == 0)
        return;
    juce::Graphics *gfx = jgraphics_gfx(g);
    if (!gfx)
        return;
    const juce::Rectangle<float> dest((float)r->x, (float)r->y, (float)r->width, (float)r->height);
    const juce::RectanglePlacement placement(juce::RectanglePlacement::xMid | juce::RectanglePlacement::yMid);
    juce::Rectangle<float> source = svg->drawable->getDrawableBounds();
    const float alpha = (float)juce::jlimit(0.0, 1.0, opacity);
    if (!(flags & JGRAPHICS_SVG_CLIPPED)) {
        if (source.isEmpty())
            return;
        const juce::AffineTransform t = placement.getTransformToFit(source, dest).followedBy(g->state->base);
        if (drawable_paints_in_range(*gfx, *svg->drawable, t))
            svg->drawable->draw(*gfx, alpha, t);
        return;
    }
    if (auto *composite = dynamic_cast<juce::DrawableComposite *>(svg->drawable))
        source = composite->getContentArea();
    if (source.isEmpty())
        return;
    const juce::AffineTransform fit = placement.getTransformToFit(source, dest);
    if (!drawable_paints_in_range(*gfx, *svg->drawable, fit.followedBy(g->state->base)))
        return;
    juce::Graphics::ScopedSaveState saved(*gfx);
    gfx->addTransform(g->state->base);
    gfx->addTransform(fit);
    gfx->reduceClipRegion(source.getSmallestIntegerContainer());
    svg->drawable->draw(*gfx, alpha, juce::AffineTransform());
}

void jsvg_load_cached(symbol *name, t_jsvg **svg)
{
    check_main();
    if (!name || !svg || !*name->s_name)
        return;
    if (!s_jgraphics_svg_cache) {
        s_jgraphics_svg_cache = hashtab_new(0);
        hashtab_flags(s_jgraphics_svg_cache, OBJ_FLAG_DATA);
    }
    object *found = nullptr;
    if (hashtab_lookup(s_jgraphics_svg_cache, name, &found) == 0 && found) {
        *svg = reinterpret_cast<t_jsvg *>(found);
        return;
    }
    const jgraphics_fileseams &f = g_jgraphics_fileseams;
    char filename[JGRAPHICS_MAX_PATH_CHARS];
    std::snprintf(filename, sizeof filename, "%s", name->s_name);
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc svgtype = (t_fourcc)'s' << 24 | (t_fourcc)'v' << 16 | (t_fourcc)'g' << 8 | ' ';
    if (f.locatefile_extended(filename, &path, &type, &svgtype, 1) != 0) {
        // ".svg" is no registered suffix of that type unless the interface file says so: a name that carries
        // the suffix is looked for as it is.
        const size_t len = std::strlen(name->s_name);
        std::snprintf(filename, sizeof filename, "%s", name->s_name);
        if (len < 4 || strcasecmp(name->s_name + len - 4, ".svg") != 0 ||
            f.locatefile_extended(filename, &path, &type, nullptr, 0) != 0)
            return;
    }
    if (t_jsvg *made = jsvg_create_from_file(filename, path)) {
        hashtab_storeflags(s_jgraphics_svg_cache, name, reinterpret_cast<object *>(made), OBJ_FLAG_DATA);
        *svg = made;
    }
}

void jsvg_load_drawable(symbol *name, void **drawable)
{
    if (!drawable)
        return;
    t_jsvg *svg = nullptr;
    jsvg_load_cached(name, &svg);
    if (svg && svg->drawable)
        *drawable = svg->drawable;
}

void jsvg_uncache_drawable(symbol *name)
{
    check_main();
    if (!s_jgraphics_svg_cache || !name)
        return;
    object *found = nullptr;
    if (hashtab_lookup(s_jgraphics_svg_cache, name, &found) == 0) {
        hashtab_chuckkey(s_jgraphics_svg_cache, name);
        jsvg_destroy(reinterpret_cast<t_jsvg *>(found));
    }
}

void jgraphics_shutdown(void)
{
    check_main();
    if (!s_jgraphics_svg_cache)
        return;
    long count = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(s_jgraphics_svg_cache, &count, &keys);
    for (long i = 0; i < count; i++) {
        object *found = nullptr;
        if (hashtab_lookup(s_jgraphics_svg_cache, keys[i], &found) == 0)
            jsvg_destroy(reinterpret_cast<t_jsvg *>(found));
    }
    if (keys)
        sysmem_freeptr(keys);
    hashtab_chuck(s_jgraphics_svg_cache);
    s_jgraphics_svg_cache = nullptr;
}

// ---- Recolouring ----

t_jsvg_remap *jsvg_remap_create(t_jsvg *svg)
{
    check_main();
    return svg ? new _jsvg_remap(svg->drawable) : nullptr;
}

void jsvg_remap_destroy(t_jsvg_remap *r)
{
    delete r;
}

void jsvg_remap_addcolor(t_jsvg_remap *r, const t_jrgba *src, const t_jrgba *dst)
{
    if (r && src && dst)
        r->remapper.setMapColor(juce_color_from_doubles(src->red, src->green, src->blue, src->alpha),
                                juce_color_from_doubles(dst->red, dst->green, dst->blue, dst->alpha));
}

void jsvg_remap_addsinglecolor(t_jsvg_remap *r, const t_jrgba *color)
{
    if (r && color)
        r->remapper.setSingleMapColor(juce_color_from_doubles(color->red, color->green, color->blue, color->alpha));
}

void jsvg_remap_perform(t_jsvg_remap *r, t_jsvg **svg)
{
    check_main();
    if (!svg)
        return;
    *svg = nullptr;
    if (!r)
        return;
    std::unique_ptr<juce::Drawable> copy = r->remapper.createRemappedCopy();
    if (!copy)
        return;
    *svg = new t_jsvg;
    (*svg)->drawable = copy.release();
}
