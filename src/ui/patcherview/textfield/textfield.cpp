/*
** The box text field (see textfield.h). The field owns its text buffer; its measurement cache, while set,
** holds the measure of its own text in the font its key makes. The box owns the field and frees it first, so
** the field holds its box without a reference. A failed growth of the buffer keeps the old text and capacity,
** so the field stays usable after it.
*/
#include "ui/patcherview/textfield/textfield.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "graphics/fonts/jfont.h"
#include "graphics/fonts/textmeasure.h"
#include "graphics/text/jtextlayout.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/attributes/objattr_private.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/stringobj.h"
#include "kernel/invariants.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/stylegeneration.h"
#include "patcher/styles/stylequick.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

const double k_nolimit = 1000000000.0;

/* The flag attributes, one char each, in this order. */
enum {
    F_EDITWHENUNLOCKED, F_EDITONCLICK, F_SELECTALLONEDIT, F_NOACTIVATE, F_READONLY, F_WORDWRAP, F_USEELLIPSIS,
    F_AUTOSCROLL, F_WANTSRETURN, F_WANTSTAB, F_AUTOFIXWIDTH, F_ISEDITING, F_UNDERLINE, F_DONTSAVE, F_VISIBLE,
    F_READY, F_JUSTIFICATION, F_OWNERTEXTCOLOR, F_COUNT
};
const char *const k_flagnames[F_COUNT] = {
    "editwhenunlocked", "editonclick", "selectallonedit", "noactivate", "readonly", "wordwrap", "useellipsis",
    "autoscroll", "wantsreturn", "wantstab", "autofixwidth", "isediting", "underline", "dontsave", "visible",
    "ready", "justification", "ownertextcolor"};
const char k_flagdefaults[F_COUNT] = {0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0};

/* What a box's font is made from: equal settings make equal fonts, so a cached measurement is found by these
   without making a font. */
struct tf_fontkey {
    symbol *name;
    double size;
    long face;
    char underline;

    bool operator==(const tf_fontkey &o) const
    {
        return name == o.name && size == o.size && face == o.face && underline == o.underline;
    }
};

typedef struct _textfield {
    object tf_ob;
    t_jbox *tf_owner;
    char *tf_text;
    long tf_capacity;
    double tf_textcolor[4];
    double tf_textmargins[4];
    double tf_emwidth, tf_emheight;
    symbol *tf_emptytext;
    object *tf_editview;
    uint64_t tf_fontgeneration;     /* the style generation tf_font was read at; 0: never read */
    tf_fontkey tf_font;             /* the box's font settings as read then (underline left out) */
    tf_fontkey tf_cachekey;         /* the box's font settings the cache was measured in */
    double tf_cachelimit;
    double tf_cachewidth, tf_cacheheight;
    long tf_cachelines;
    double tf_cacheonewidth, tf_cacheoneheight;
    struct tf_paintcache *tf_paintcache; /* the layout the last paint drew, with what it was made from; owned */
    char tf_flags[F_COUNT];
    bool tf_cached;                 /* false: the cache is invalid */
    bool tf_cacheblanks;            /* the cache was measured with blanks counted */
} t_textfield;
// Every box has a field: with the 16 bytes of a pointer block's header it stays within the allocator's
// 320-byte size class (one byte more takes the 384-byte class).
static_assert(sizeof(t_textfield) <= 304, "a text field fits the 320-byte size class with its block header");

plixclass *s_textfield_class = nullptr;

t_textfield *field(object *tf)
{
    return tf && s_textfield_class && object_class(tf) == s_textfield_class ? reinterpret_cast<t_textfield *>(tf) : nullptr;
}

void check(const t_textfield *x)
{
    assert(x->tf_text);
    assert(x->tf_capacity >= 0 && (long)strlen(x->tf_text) <= x->tf_capacity);
    (void)x;
}

void invalidate(t_textfield *x)
{
    x->tf_cached = false;
}

void *as_result(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

/* ---- Creation ---- */

void *tf_new(symbol *, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv)) {
        error("textfield_new: first parameter needs to be the owner.");
        return nullptr;
    }
    char *buf = static_cast<char *>(sysmem_newptrclear(32));
    if (!buf) {
        error("textfield_new: can't allocate text buffer.");
        return nullptr;
    }
    t_textfield *x = static_cast<t_textfield *>(object_alloc(s_textfield_class));
    if (!x) {
        sysmem_freeptr(buf);
        return nullptr;
    }
    x->tf_owner = static_cast<t_jbox *>(atom_getobj(argv));
    x->tf_text = buf;
    x->tf_capacity = 31;
    x->tf_textcolor[3] = 1;
    x->tf_textmargins[0] = 4;
    x->tf_textmargins[1] = 3;
    x->tf_textmargins[2] = 4;
    x->tf_textmargins[3] = 3;
    x->tf_emptytext = csym_emptyname;
    x->tf_fontgeneration = 0;
    memcpy(x->tf_flags, k_flagdefaults, sizeof x->tf_flags);
    if (argc > 1 && atom_gettype(argv + 1) == A_OBJ && atom_getobj(argv + 1) &&
        object_classname(atom_getobj(argv + 1)) == csym_dictionary) {
        const char *s = nullptr;
        t_dictionary *d = reinterpret_cast<t_dictionary *>(atom_getobj(argv + 1));
        if (dictionary_getstring(d, csym_text, &s) == PLIX_ERR_NONE && s)
            object_method(x, csym_settext, s);
    }
    check(x);
    return x;
}

void paintcache_free(t_textfield *x);

void tf_free(t_textfield *x)
{
    paintcache_free(x);
    invalidate(x);
    sysmem_freeptr(x->tf_text);
    x->tf_text = nullptr;
}

/* ---- The box side ---- */

const char *frozen_text(t_jbox *b)
{
    if (!b || !object_attr_get(b, csym_frozen_text))
        return nullptr;
    object *str = object_attr_getobj(b, csym_frozen_text);
    return str ? static_cast<const char *>(object_method(str, csym_getptr)) : nullptr;
}

t_jpatcher *patcher_of(t_textfield *x)
{
    return x->tf_owner ? jbox_get_patcher(x->tf_owner) : nullptr;
}

long view_locked(object *view)
{
    return view ? g_textfield_viewcalls.get_locked(view) : 0;
}

long view_presentation(object *view)
{
    return view ? g_textfield_viewcalls.get_presentation(view) : 0;
}

/* ---- Measuring ---- */

/* The box's font settings through its style chain, as jbox_createfont reads them (underline left out). */
tf_fontkey read_fontkey(t_textfield *x)
{
    object *b = reinterpret_cast<object *>(x->tf_owner);
    return {object_attr_getsym(b, csym_fontname), static_cast<double>(object_attr_getfloat(b, csym_fontsize)),
            static_cast<long>(object_attr_getlong(b, csym_fontface)), 0};
}

/* The last font settings read for a box whose style attributes are all read through its patcher
   (style_readsthroughpatcher): every box of its class and patcher reads the same while the generation stands,
   so the first measure of a patcher's many boxes (the first save after an open without a view) reads the
   chain once for them all, not once a box. */
struct shared_fontkey {
    plixclass *cls;
    uint64_t patcher;   /* the patcher's serial; 0: nothing kept */
    uint64_t generation;
    tf_fontkey key;
};

/* Whether the class's font attributes are read by the style getter alone, so that the box's own state plays
   no part once it keeps nothing of its own. */
bool font_readsthechain(plixclass *c)
{
    return style_attr_readsthechain(c, csym_fontname) && style_attr_readsthechain(c, csym_fontsize) &&
           style_attr_readsthechain(c, csym_fontface);
}

tf_fontkey read_fontkey_at(t_textfield *x, uint64_t now)
{
    thread_local shared_fontkey kept = {nullptr, 0, 0, {nullptr, 0, 0, 0}};
    object *b = reinterpret_cast<object *>(x->tf_owner);
    const uint64_t patcher = style_readsthroughpatcher(b);
    plixclass *c = object_class(b);
    if (patcher && kept.patcher == patcher && kept.cls == c && kept.generation == now) {
#if PLIX_INVARIANTS
        const tf_fontkey fresh = read_fontkey(x);
        assert((fresh == kept.key || style_generation() != now) && "boxes reading through one patcher read one font");
#endif
        return kept.key;
    }
    const tf_fontkey key = read_fontkey(x);
    if (patcher && style_generation() == now && font_readsthechain(c))
        kept = {c, patcher, now, key};
    return key;
}

/* The settings createfont makes the font from. The style chain is read again only when the style generation
   has moved since the last reading: anything that changes what the chain answers advances it. */
tf_fontkey fontkey(t_textfield *x)
{
    const uint64_t now = style_generation();
    if (x->tf_fontgeneration != now) {
        x->tf_font = read_fontkey_at(x, now);   // a change while reading leaves now stale: read again next time
        x->tf_fontgeneration = now;
    }
#if PLIX_INVARIANTS
    else {
        const tf_fontkey fresh = read_fontkey(x);
        assert((fresh == x->tf_font || style_generation() != now) && "the font read at a generation holds through it");
    }
#endif
    tf_fontkey key = x->tf_font;
    key.underline = x->tf_flags[F_UNDERLINE];
    return key;
}

t_jfont *createfont(t_textfield *x)
{
    t_jfont *f = jbox_createfont(reinterpret_cast<object *>(x->tf_owner));
    if (f && x->tf_flags[F_UNDERLINE])
        jfont_set_underline(f, 1);
    return f;
}

/* Line breaks at the start, and, when the text has anything else, at the end: the measurement leaves them out. */
long extra_lines(const char *t)
{
    size_t n = strlen(t), lead = 0;
    while (lead < n && (t[lead] == '\r' || t[lead] == '\n'))
        lead++;
    if (lead == n)
        return static_cast<long>(n);
    size_t trail = 0;
    while (trail < n - lead && (t[n - 1 - trail] == '\r' || t[n - 1 - trail] == '\n'))
        trail++;
    return static_cast<long>(lead + trail);
}

/* What measuring a text in a font gives before a field adds its margins and its leading and trailing line
   breaks: a function of the font, the text, the width it wraps at and whether blanks count alone. */
struct font_measure {
    double width, height;
    long lines;
    double emwidth, emheight, lineheight;
};

/* The font key makes, for measuring only (never changed, never handed out): boxes share a few fonts, and
   making one costs more than measuring with it. Each thread keeps its own few, the last made replacing the
   oldest. Each font keeps what it measured, by text, wrap width and blanks: the boxes of a patcher share a few
   texts ("+ 1" ten thousand times over), and each is measured once while its font is kept. What a font keeps
   is bounded in answers and in bytes of text: past either bound its answers are all dropped. */
class MeasureFonts {
public:
    struct Entry {
        tf_fontkey key;
        t_jfont *font;
        std::unordered_map<std::string, font_measure> measured;
        size_t measuredbytes;   // the bytes of the keys of measured
        double emwidth;         // the font's em width, rounded up as a field uses it
    };

    ~MeasureFonts()
    {
        for (Entry &e : entries)
            jfont_destroy(e.font);
    }
    Entry *get(const tf_fontkey &key)
    {
        for (Entry &e : entries)
            if (e.font && e.key == key)
                return &e;
        long weight = 0, slant = 0;
        jfont_face_to_weight_slant(key.face, &weight, &slant);
        t_jfont *f = jfont_create(key.name ? key.name->s_name : nullptr, slant, weight, key.size);
        if (!f)
            return nullptr;
        if (key.underline)
            jfont_set_underline(f, 1);
        Entry &e = entries[next];
        next = (next + 1) % k_count;
        jfont_destroy(e.font);
        e.key = key;
        e.font = f;
        e.measured.clear();
        e.measuredbytes = 0;
        double emw = 0, emh = 0;
        jfont_get_em_dimensions(f, &emw, &emh);
        e.emwidth = std::ceil(emw - 0.0001);
        return &e;
    }

    /* What one font keeps at most: answers, and bytes of the texts they are kept by. */
    static constexpr size_t k_keptmeasures = 1024;
    static constexpr size_t k_keptbytes = 64 * 1024;

private:
    static constexpr int k_count = 8;
    Entry entries[k_count] = {};
    int next = 0;
};

/* The text measured in the font, wrapped at limit. */
font_measure measure_in(t_jfont *font, const char *text, long blanks, double limit)
{
    font_measure r = {0, 0, 0, 0, 0, 0};
    jfont_get_em_dimensions(font, &r.emwidth, &r.emheight);
    jfont_text_measuretext_wrapped(font, text, limit, blanks, &r.width, &r.height, &r.lines);
    t_jfont_extents e;
    jfont_extents(font, &e);
    r.lineheight = e.height;
    return r;
}

/* What the font's entry keeps a measure under: the text, then a zero byte (never in the text), whether blanks
   count and the bytes of the wrap limit. */
std::string measure_key(const char *text, long blanks, double limit)
{
    std::string k(text);
    k.push_back('\0');
    k.push_back(blanks ? 1 : 0);
    k.append(reinterpret_cast<const char *>(&limit), sizeof limit);
    return k;
}

/* The em width of the font (rounded up as a field uses it), read when the font was made. */
double em_width(MeasureFonts::Entry *entry)
{
#if PLIX_INVARIANTS
    double emw = 0, emh = 0;
    jfont_get_em_dimensions(entry->font, &emw, &emh);
    assert(entry->emwidth == std::ceil(emw - 0.0001) && "a font's em width is read once");
#endif
    return entry->emwidth;
}

/* Measures text in the font key makes (the box's font) into the cache; false without a font. */
bool measure(t_textfield *x, const char *text, long blanks, double width, const tf_fontkey &key)
{
    thread_local MeasureFonts fonts;
    MeasureFonts::Entry *entry = fonts.get(key);
    if (!entry)
        return false;
    const long extra = extra_lines(text);
    const double emw = em_width(entry);
    const double win = width < emw ? emw : width;
    const double *m = x->tf_textmargins;
    const double limit = x->tf_flags[F_WORDWRAP] ? win - m[0] - m[2] : k_nolimit;
    std::string kept = measure_key(text, blanks, limit);
    auto it = entry->measured.find(kept);
    font_measure fm;
    if (it != entry->measured.end()) {
        fm = it->second;
#if PLIX_INVARIANTS
        const font_measure fresh = measure_in(entry->font, text, blanks, limit);
        assert(fresh.width == fm.width && fresh.height == fm.height && fresh.lines == fm.lines &&
               fresh.emwidth == fm.emwidth && fresh.emheight == fm.emheight && fresh.lineheight == fm.lineheight &&
               "a kept measure is the font's measure");
#endif
    } else {
        fm = measure_in(entry->font, text, blanks, limit);
        if (kept.size() <= MeasureFonts::k_keptbytes) {   // a text longer than the bound is measured each time
            if (entry->measured.size() >= MeasureFonts::k_keptmeasures ||
                entry->measuredbytes + kept.size() > MeasureFonts::k_keptbytes) {
                entry->measured.clear();
                entry->measuredbytes = 0;
            }
            entry->measuredbytes += kept.size();
            entry->measured.emplace(std::move(kept), fm);
        }
    }
    x->tf_emwidth = std::ceil(fm.emwidth - 0.0001);
    x->tf_emheight = std::ceil(fm.emheight - 0.0001);
    double w = fm.width < x->tf_emwidth ? x->tf_emwidth : fm.width;
    double h = fm.height < x->tf_emheight ? x->tf_emheight : fm.height;
    h += static_cast<double>(extra) * fm.lineheight;
    x->tf_cached = true;
    x->tf_cachekey = key;
    x->tf_cacheblanks = blanks != 0;
    x->tf_cachelimit = limit;
    x->tf_cachewidth = std::ceil(w - 0.0001) + m[0] + m[2];
    x->tf_cacheheight = std::ceil(h - 0.0001) + m[1] + m[3];
    x->tf_cachelines = fm.lines;
    x->tf_cacheonewidth = x->tf_emwidth + m[0] + m[2];
    x->tf_cacheoneheight = x->tf_emheight + m[1] + m[3];
    return true;
}

/* Whether the cache holds the measure wrapped at width (at least an em wide) in the font key makes. */
bool cached_layout(t_textfield *x, long blanks, double width, const tf_fontkey &key)
{
    if (!x->tf_cached || x->tf_cacheblanks != (blanks != 0) || !(x->tf_cachekey == key))
        return false;
    const double *m = x->tf_textmargins;
    const double win = width < x->tf_emwidth ? x->tf_emwidth : width;
    return x->tf_cachelimit == (x->tf_flags[F_WORDWRAP] ? win - m[0] - m[2] : k_nolimit);
}

void *tf_getlayoutinfo(t_textfield *x, long blanks, double *width, double *height, long *lines, double *onewidth,
                       double *oneheight)
{
    if (!x->tf_owner)
        return nullptr;
    const char *text = x->tf_text;
    const char *fz = frozen_text(x->tf_owner);
    const bool frozen = fz && strlen(fz) > strlen(text);
    if (frozen) {
        text = fz;
        invalidate(x);
    }
    // The font is made only to measure: a cached measure is found by the settings it would be made from.
    const tf_fontkey key = fontkey(x);
    if (!cached_layout(x, blanks, width ? *width : 0, key) && !measure(x, text, blanks, width ? *width : 0, key))
        return nullptr;
    if (width)
        *width = x->tf_cachewidth;
    if (height)
        *height = x->tf_cacheheight;
    if (lines)
        *lines = x->tf_cachelines;
    if (onewidth)
        *onewidth = x->tf_cacheonewidth;
    if (oneheight)
        *oneheight = x->tf_cacheoneheight;
    // A measure of the frozen text is not kept: once the box thaws, the field's own text must be measured.
    if (frozen)
        invalidate(x);
    return nullptr;
}

void sizeboxtofittext(t_textfield *x, symbol *which, double minwidth, double maxwidth)
{
    t_jbox *b = x->tf_owner;
    if (!b)
        return;
    t_rect r = {0, 0, 0, 0};
    jbox_getrect(b, which, &r);
    double w = maxwidth, h = r.height, onew = 0, oneh = 0;
    long lines = 0;
    tf_getlayoutinfo(x, 1, &w, &h, &lines, &onew, &oneh);
    const double measured = w;
    double nw = x->tf_text[0] ? measured : r.width;
    const double floor = onew > minwidth ? onew : minwidth;
    if (nw < floor)
        nw = floor;
    else if (nw > maxwidth)
        nw = maxwidth;
    if (nw != measured) {
        w = nw;
        h = r.height;
        tf_getlayoutinfo(x, 1, &w, &h, &lines, &onew, &oneh);
    }
    const double nh = h > oneh ? h : oneh;
    jbox_setrect(b, which, r.x, r.y, nw, nh);
}

/* ---- Text ---- */

void *tf_textchanged(t_textfield *x)
{
    invalidate(x);
    t_jbox *b = x->tf_owner;
    if (!x->tf_flags[F_READY] || !b || (b->b_state & JBOX_STATE_DEFERMEASURE))
        return nullptr;
    t_jpatcher *p = patcher_of(x);
    if (p && x->tf_flags[F_EDITWHENUNLOCKED]) {
        const bool autofix = x->tf_flags[F_ISEDITING] && g_plix_autowidth && x->tf_flags[F_AUTOFIXWIDTH];
        double limit = k_nolimit;
        long viewpres = 0;
        if (autofix) {
            object *view = x->tf_editview ? x->tf_editview : jpatcher_get_firstview(p);
            if (view) {
                limit = jbox_maxonscreenwidth_forview(b, view);
                viewpres = view_presentation(view);
            }
        }
        if (jbox_get_presentation(b)) {
            t_rect r;
            jbox_get_presentation_rect(b, &r);
            sizeboxtofittext(x, csym_presentation_rect, r.width, autofix && viewpres ? limit : r.width);
        }
        t_rect r;
        jbox_get_patching_rect(b, &r);
        sizeboxtofittext(x, csym_patching_rect, r.width, autofix && !viewpres ? limit : r.width);
        jpatcher_boxnotify(p, b, csym_textchanged);
    }
    object_method(b, csym_textchanged);
    return nullptr;
}

void *tf_settext(t_textfield *x, const char *text)
{
    if (!x || !text)
        return as_result(-1);
    if (!strcmp(text, x->tf_text))
        return as_result(0);
    const long n = static_cast<long>(strlen(text));
    if (n > x->tf_capacity) {
        // The new buffer is had before the old one goes, so a failure keeps the old text.
        char *buf = static_cast<char *>(sysmem_newptr(n + 1));
        if (!buf) {
            error("textfield_settext: out of memory\n");
            return as_result(-4);
        }
        sysmem_freeptr(x->tf_text);
        x->tf_text = buf;
        x->tf_capacity = n;
    }
    memcpy(x->tf_text, text, static_cast<size_t>(n) + 1);
    check(x);
    tf_textchanged(x);
    return as_result(0);
}

long grow(t_textfield *x, long need)
{
    if (need <= x->tf_capacity)
        return 0;
    char *buf = static_cast<char *>(sysmem_resizeptr(x->tf_text, need + 1));
    if (!buf)
        return -1;
    x->tf_text = buf;
    x->tf_capacity = need;
    return 0;
}

void *tf_appendtext(t_textfield *x, const char *text)
{
    if (!text)
        return as_result(-1);
    const long old = static_cast<long>(strlen(x->tf_text)), n = static_cast<long>(strlen(text));
    if (grow(x, old + n))
        return as_result(-1);
    memcpy(x->tf_text + old, text, static_cast<size_t>(n) + 1);
    check(x);
    tf_textchanged(x);
    return as_result(0);
}

void *tf_prependtext(t_textfield *x, const char *text)
{
    if (!text)
        return as_result(-1);
    const long old = static_cast<long>(strlen(x->tf_text)), n = static_cast<long>(strlen(text));
    if (grow(x, old + n))
        return as_result(-1);
    memmove(x->tf_text + n, x->tf_text, static_cast<size_t>(old) + 1);
    memcpy(x->tf_text, text, static_cast<size_t>(n));
    check(x);
    tf_textchanged(x);
    return as_result(0);
}

void *tf_gettextptr(t_textfield *x, char **text, long *capacity)
{
    if (!x || !text)
        return as_result(-1);
    invalidate(x);  // the caller may write into it
    *text = x->tf_text;
    if (capacity)
        *capacity = x->tf_capacity;
    return as_result(0);
}

void *tf_getptr(t_textfield *x)
{
    invalidate(x);
    return x->tf_text;
}

const char *text_forview(t_textfield *x, object *view)
{
    if (view && !view_locked(view)) {
        const char *fz = frozen_text(x->tf_owner);
        if (fz)
            return fz;
    }
    invalidate(x);
    return x->tf_text;
}

void *tf_getptr_forview(t_textfield *x, object *view)
{
    return const_cast<char *>(text_forview(x, view));
}

void *tf_seteditview(t_textfield *x, object *view)
{
    x->tf_editview = view;
    x->tf_flags[F_ISEDITING] = view ? 1 : 0;
    return nullptr;
}

void *tf_appendtodictionary(t_textfield *x, t_dictionary *d)
{
    if (d)
        dictionary_appendstring(d, csym_text, x->tf_text);
    return nullptr;
}

/* ---- Painting ---- */

void *tf_createfont(t_textfield *x)
{
    return createfont(x);
}

/* What a box's text layout is made from, but for the font. */
struct tf_layoutinputs {
    const char *text;
    double width, height;
    long justification, flags;
};

tf_layoutinputs layout_inputs(t_textfield *x, object *view)
{
    t_jbox *b = x->tf_owner;
    const char *text = nullptr;
    if (method m = b ? zgetfn(reinterpret_cast<object *>(b), csym_getptr_forview) : nullptr)
        text = reinterpret_cast<const char *(*)(t_jbox *, object *, object *)>(reinterpret_cast<void (*)(void)>(m))(
            b, reinterpret_cast<object *>(x), view);
    else
        text = text_forview(x, view);
    if (!text || !*text)
        text = x->tf_emptytext ? x->tf_emptytext->s_name : "";
    t_rect r = {0, 0, 0, 0};
    if (b && jbox_get_presentation(b))
        jbox_get_rect_for_view(b, view, &r);
    else if (b)
        jbox_get_patching_rect(b, &r);
    const double *m = x->tf_textmargins;
    long flags = 0;
    if (x->tf_flags[F_USEELLIPSIS])
        flags = JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
    else if (!x->tf_flags[F_WORDWRAP])
        flags = JGRAPHICS_TEXTLAYOUT_NOWRAP;
    return {text, r.width - m[0] - m[2], r.height - m[1] - m[3], (long)x->tf_flags[F_JUSTIFICATION], flags};
}

t_jtextlayout *make_layout(t_textfield *x, const tf_layoutinputs &in)
{
    t_jfont *font = createfont(x);
    t_jtextlayout *l = font ? jtextlayout_create() : nullptr;
    if (l)
        jtextlayout_set(l, in.text, font, 0, 0, in.width, in.height, (int)in.justification, in.flags);
    jfont_destroy(font);
    return l;
}

/* The layout the last paint drew and everything it was made from: the next paint draws it again while all of
   that stands (the text compared whole, since writers of the text buffer tell no one). */
struct tf_paintcache {
    t_jtextlayout *layout;
    std::string text;
    tf_fontkey font;
    double fontscale, width, height;
    long justification, flags;
};

void paintcache_free(t_textfield *x)
{
    if (!x->tf_paintcache)
        return;
    jtextlayout_destroy(x->tf_paintcache->layout);
    delete x->tf_paintcache;
    x->tf_paintcache = nullptr;
}

t_jtextlayout *paint_layout(t_textfield *x, object *view)
{
    const tf_layoutinputs in = layout_inputs(x, view);
    const tf_fontkey font = fontkey(x);
    const double scale = jgraphics_getfontscale();
    tf_paintcache *c = x->tf_paintcache;
    if (c && c->font == font && c->fontscale == scale && c->width == in.width && c->height == in.height &&
        c->justification == in.justification && c->flags == in.flags && c->text == in.text)
        return c->layout;
    t_jtextlayout *l = make_layout(x, in);
    if (!l)
        return nullptr;
    if (!c)
        c = x->tf_paintcache = new tf_paintcache{nullptr, {}, {}, 0, 0, 0, 0, 0};
    jtextlayout_destroy(c->layout);
    *c = {l, in.text, font, scale, in.width, in.height, in.justification, in.flags};
    return l;
}

void *tf_newtextlayout(t_textfield *x, object *view, t_jtextlayout **out)
{
    if (!out)
        return as_result(-1);
    *out = make_layout(x, layout_inputs(x, view));
    return as_result(*out ? 0 : -1);
}

void *tf_paint(t_textfield *x, object *view)
{
    if (!view || view == x->tf_editview)
        return nullptr;
    t_jgraphics *g = g_textfield_viewcalls.get_jgraphics(view);
    if (!g)
        return nullptr;
    t_jtextlayout *l = paint_layout(x, view);
    if (!l)
        return nullptr;
    t_jrgba c = {x->tf_textcolor[0], x->tf_textcolor[1], x->tf_textcolor[2], x->tf_textcolor[3]};
    t_jbox *b = x->tf_owner;
    if (!x->tf_text[0]) {
        c = t_jrgba{0.5, 0.5, 0.5, 1};  // while the theme does not name the colour
        jcolor_getcolor(psym_toolbar_searchbar_emptytext, &c, nullptr);
    } else if (method m = b ? zgetfn(reinterpret_cast<object *>(b), psym_gettextdisplaycolor) : nullptr) {
        reinterpret_cast<void (*)(t_jbox *, t_jrgba *)>(reinterpret_cast<void (*)(void)>(m))(b, &c);
    } else if (b) {
        long ac = 0;
        atom *av = nullptr;
        if (!object_attr_getvalueof(b, csym_textcolor, &ac, &av) && ac >= 4 && av)
            c = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
        if (av)
            sysmem_freeptr(av);
    }
    // The layout lies at the box's origin; the text starts inside the margins.
    jgraphics_save(g);
    jgraphics_translate(g, x->tf_textmargins[0], x->tf_textmargins[1]);
    jtextlayout_settextcolor(l, &c);
    jtextlayout_draw(l, g);
    jgraphics_restore(g);
    return nullptr;
}

/* ---- Attributes ---- */

void attr_changed(t_textfield *x, symbol *name)
{
    if (!x->tf_flags[F_READY]) {
        invalidate(x);
        return;
    }
    t_jpatcher *p = patcher_of(x);
    if (!p) {
        error("textfield_notify: no patcher.");
        return;
    }
    static const char *const notifyonly[] = {"textcolor", "noactivate", "readonly", "autoscroll", "wantsreturn",
                                             "wantstab", "underline", "editonclick"};
    static const char *const relayout[] = {"textmargins", "wordwrap", "useellipsis", "justification"};
    for (const char *n : relayout)
        if (name == gensym(n)) {
            invalidate(x);
            jpatcher_boxnotify(p, x->tf_owner, name);
            return;
        }
    for (const char *n : notifyonly)
        if (name == gensym(n)) {
            jpatcher_boxnotify(p, x->tf_owner, name);
            return;
        }
}

void *tf_notify(t_textfield *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (sender == x && msg == csym_attr_modified && data)
        attr_changed(x, attr_getname(static_cast<t_attr *>(data)));
    return nullptr;
}

t_plixerr set_scalar(void *owner, void *attr, long ac, atom *av)
{
    t_plixerr e = attr_offset_set(owner, static_cast<t_attr_offset *>(attr), ac, av);
    tf_notify(static_cast<t_textfield *>(owner), nullptr, csym_attr_modified, owner, attr);
    return e;
}

t_plixerr set_array(void *owner, void *attr, long ac, atom *av)
{
    t_plixerr e = attr_offset_array_set(owner, static_cast<t_attr_offset_array *>(attr), ac, av);
    tf_notify(static_cast<t_textfield *>(owner), nullptr, csym_attr_modified, owner, attr);
    return e;
}

void add_attr(plixclass *c, const char *name, symbol *type, long count, size_t offset, bool settable)
{
    const long flags = settable ? 0 : static_cast<long>(ATTRFLAG_NOUSERSET);
    method set = count ? PLIX_METHOD(set_array) : PLIX_METHOD(set_scalar);
    object *a = count ? attr_offset_array_new(name, type, count, flags, nullptr, set, 0, static_cast<long>(offset))
                      : attr_offset_new(name, type, flags, nullptr, set, static_cast<long>(offset));
    assert(a);
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

/* ---- The box code's calls ---- */

/* Fields not of this class (boxes made before the ui started keep their headless stand-ins) get the
   record's defaults, which call the stand-in. */
const textfield_seams &s_standin = g_textfield_seams_defaults;

void seam_settext(object *tf, const char *text)
{
    if (t_textfield *x = field(tf))
        tf_settext(x, text ? text : "");
    else
        s_standin.settext(tf, text);
}

const char *seam_gettext(object *tf)
{
    if (t_textfield *x = field(tf))
        return x->tf_text;
    return s_standin.gettext(tf);
}

void seam_settextcolor(object *tf, const t_jrgba *c)
{
    if (t_textfield *x = field(tf)) {
        atom av[4];
        atom_setfloat(av, c->red);
        atom_setfloat(av + 1, c->green);
        atom_setfloat(av + 2, c->blue);
        atom_setfloat(av + 3, c->alpha);
        object_attr_setvalueof(x, csym_textcolor, 4, av);
    } else {
        s_standin.settextcolor(tf, c);
    }
}

void seam_gettextcolor(object *tf, t_jrgba *c)
{
    if (t_textfield *x = field(tf))
        *c = t_jrgba{x->tf_textcolor[0], x->tf_textcolor[1], x->tf_textcolor[2], x->tf_textcolor[3]};
    else
        s_standin.gettextcolor(tf, c);
}

void seam_setjustification(object *tf, long j)
{
    if (t_textfield *x = field(tf))
        object_attr_setchar(x, psym_justification, static_cast<char>(j));
    else
        s_standin.setjustification(tf, j);
}

long seam_getjustification(object *tf)
{
    if (t_textfield *x = field(tf))
        return x->tf_flags[F_JUSTIFICATION];
    return s_standin.getjustification(tf);
}

long seam_isediting(object *tf)
{
    if (t_textfield *x = field(tf))
        return x->tf_flags[F_ISEDITING];
    return s_standin.isediting(tf);
}

long seam_getuseellipsis(object *tf)
{
    if (t_textfield *x = field(tf))
        return x->tf_flags[F_USEELLIPSIS];
    return s_standin.getuseellipsis(tf);
}

long seam_getdontsave(object *tf)
{
    // An attribute of the field's own under the name answers before the class's flag.
    object *own = nullptr;
    if (t_textfield *x = field(tf))
        if (object_obex_lookup(tf, csym_attributes, &own) != PLIX_ERR_NONE || !own)
            return x->tf_flags[F_DONTSAVE];
    return object_attr_get(tf, csym_dontsave) ? (long)object_attr_getlong(tf, csym_dontsave) : 0;
}

void seam_textchanged(object *tf)
{
    if (t_textfield *x = field(tf))
        tf_textchanged(x);
    else
        s_standin.textchanged(tf);
}

/* The box code's least width: no narrower box keeps every word of the text whole (and never below one em). */
double widest_word(t_textfield *x, double onewidth)
{
    t_jbox *b = x->tf_owner;
    symbol *name = b ? object_attr_getsym(b, csym_fontname) : nullptr;
    double size = b ? static_cast<double>(object_attr_getfloat(b, csym_fontsize)) : 0;
    long weight = 0, slant = 0;
    if (b)
        jbox_fontface_to_weight_slant(reinterpret_cast<object *>(b), &weight, &slant);
    t_textmeasure m;
    textmeasure_layout(name ? name->s_name : nullptr, size > 0 ? size : 12, (weight ? 1 : 0) | (slant ? 2 : 0),
                       x->tf_text, 1, 0, &m);
    const double w = std::ceil(m.minwidth - 0.0001) + x->tf_textmargins[0] + x->tf_textmargins[2];
    return w > onewidth ? w : onewidth;
}

void seam_getlayoutinfo(object *tf, long wrap, double *width, double *height, long *lines, double *minwidth,
                        double *minheight)
{
    if (t_textfield *x = field(tf)) {
        double onewidth = 0;
        tf_getlayoutinfo(x, wrap, width, height, lines, &onewidth, minheight);
        if (minwidth)
            *minwidth = widest_word(x, onewidth);
    } else
        s_standin.getlayoutinfo(tf, wrap, width, height, lines, minwidth, minheight);
}

void seam_sizeboxtofittext(object *tf, symbol *which, double minwidth, double maxwidth)
{
    if (t_textfield *x = field(tf))
        sizeboxtofittext(x, which, minwidth, maxwidth);
    else
        s_standin.sizeboxtofittext(tf, which, minwidth, maxwidth);
}

} // namespace

extern "C" double jbox_maxonscreenwidth_forview(t_jbox *b, object *view)
{
    t_rect box = {0, 0, 0, 0}, vis = {0, 0, 0, 0};
    if (b)
        jbox_get_rect_for_view(b, view, &box);
    if (!(view && g_textfield_viewcalls.getvisiblecanvasrect(view, &vis) == 0))
        return k_nolimit;
    return vis.x + vis.width - box.x - 5;
}

extern "C" void textfield_setup(void)
{
    assert(systhread_ismainthread());
    if (s_textfield_class)
        return;
    plixclass *c = class_new("textfield", PLIX_METHOD(tf_new), PLIX_METHOD(tf_free),
                             static_cast<long>(sizeof(t_textfield)), nullptr, A_GIMME, 0);
    if (!c)
        return;
    struct {
        const char *name;
        method m;
    } const methods[] = {
        {"newtextlayout", PLIX_METHOD(tf_newtextlayout)}, {"createfont", PLIX_METHOD(tf_createfont)},
        {"paint", PLIX_METHOD(tf_paint)}, {"settext", PLIX_METHOD(tf_settext)},
        {"appendtext", PLIX_METHOD(tf_appendtext)}, {"prependtext", PLIX_METHOD(tf_prependtext)},
        {"gettextptr", PLIX_METHOD(tf_gettextptr)}, {"getptr", PLIX_METHOD(tf_getptr)},
        {"getptr_forview", PLIX_METHOD(tf_getptr_forview)}, {"seteditview", PLIX_METHOD(tf_seteditview)},
        {"textchanged", PLIX_METHOD(tf_textchanged)}, {"notify", PLIX_METHOD(tf_notify)},
        {"getlayoutinfo", PLIX_METHOD(tf_getlayoutinfo)}, {"appendtodictionary", PLIX_METHOD(tf_appendtodictionary)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.m, m.name, A_CANT, 0);
    add_attr(c, "owner", csym_object, 0, offsetof(t_textfield, tf_owner), false);
    add_attr(c, "textcolor", csym_float64, 4, offsetof(t_textfield, tf_textcolor), true);
    add_attr(c, "textmargins", csym_float64, 4, offsetof(t_textfield, tf_textmargins), true);
    add_attr(c, "emptytext", csym_symbol, 0, offsetof(t_textfield, tf_emptytext), true);
    add_attr(c, "editview", csym_object, 0, offsetof(t_textfield, tf_editview), false);
    for (int i = 0; i < F_COUNT; i++)
        add_attr(c, k_flagnames[i], csym_char, 0, offsetof(t_textfield, tf_flags) + static_cast<size_t>(i),
                 i != F_READY);
    // The patcher's headless stand-in was registered under the same name; boxes made from now on get this one.
    if (t_hashtab *ns = class_namespace_fromsym(csym_nobox))
        if (class_getifloaded(csym_nobox, csym_textfield))
            hashtab_chuckkey(ns, csym_textfield);
    // The box sets its field's attributes and saves the field's text itself: a modified record would cost
    // every field an extra table that nothing reads.
    class_attr_keepnomodified(c);
    class_register(csym_nobox, c);
    s_textfield_class = c;
    textfield_seams &s = g_textfield_seams;
    s.settext = seam_settext;
    s.gettext = seam_gettext;
    s.settextcolor = seam_settextcolor;
    s.gettextcolor = seam_gettextcolor;
    s.setjustification = seam_setjustification;
    s.getjustification = seam_getjustification;
    s.isediting = seam_isediting;
    s.getuseellipsis = seam_getuseellipsis;
    s.getdontsave = seam_getdontsave;
    s.textchanged = seam_textchanged;
    s.getlayoutinfo = seam_getlayoutinfo;
    s.sizeboxtofittext = seam_sizeboxtofittext;
    s.maxonscreenwidth_forview = jbox_maxonscreenwidth_forview;
}
