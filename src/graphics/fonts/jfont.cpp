/*
** Font handles and the context's font. A handle's record has the layout of a state's font record (count,
** then the GUI font), so selecting a handle copies its font and never shares it. Sizes cross this interface in
** points, scaled by the font scale on the way in and divided by it on the way out.
*/
#include "graphics/fonts/jfont.h"

#include <juce_graphics/juce_graphics.h>

#include <cassert>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "graphics/context/jgraphics_internal.h"
#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/commonsyms.h"

// Makes, changes and measures fonts, both as counted handles and as the font held in a graphics
// context's state. Family names pass through textmeasure_fontname and sizes through
// withPointHeight on their way to a JUCE font, and the handle calls and the context calls share
// the same measuring helpers. A box's font is built from its attributes into a new handle that the
// caller must release. Apart from the handles, the file works on the installed font list: it can
// be read ahead on another thread, and its style variants are filtered out before it is handed
// over as symbols.
struct _jfont {
    // A new handle belongs to its creator, so the count starts at 1. It is a plain integer:
    // threads sharing a handle must arrange their own locking.
    int32_t refcount = 1;
    juce::Font font;
};
// A field added to only one of the two records, if it changes the size, stops the build here.
static_assert(sizeof(_jfont) == sizeof(jgraphics_fontrecord), "a handle is laid out like a state's font record");

namespace {

// Each setter multiplies by this and each size getter divides by it, so a size reads back as it
// was set. Both sides must change together.
const double s_jgraphics_fontscale = 1.0;
const juce::String k_ellipsis = textmeasure_string("\xE2\x80\xA6");

// Null passes, since the handle calls accept it; a handle whose count has already fallen to zero
// trips the assertion in debug builds.
void check(const t_jfont *f)
{
    assert(!f || f->refcount > 0);
    (void)f;
}

// Gives a reference into the current state, so assigning to it changes the context's font in
// place. The count must be 1: a record with other owners would change for them as well.
juce::Font &state_font(t_jgraphics *g)
{
    assert(g && g->state && g->state->font.refcount == 1);
    return g->state->font.font;
}

} // namespace

juce::Font jfont_make_juce(const char *family, bool italic, bool bold, double size)
{
    int style = juce::Font::plain;
    if (bold)
        style |= juce::Font::bold;
    if (italic)
        style |= juce::Font::italic;
    // The height of 12 only satisfies the constructor. It is a JUCE height, not points, and
    // withPointHeight replaces it on the next line.
    juce::Font f(textmeasure_string(textmeasure_fontname(family)), 12.f, style);
    return f.withPointHeight(static_cast<float>(size * s_jgraphics_fontscale));
}

// The reference is into the handle itself: it shows later changes by the setters and ends with the
// handle's last release. Null is not accepted here, unlike in the calls below.
const juce::Font &jfont_juce(const t_jfont *f)
{
    assert(f && f->refcount > 0);
    return f->font;
}

extern "C" {

// ---- Handles ----

t_jfont *jfont_create(const char *family, long slant, long weight, double size)
{
    t_jfont *f = new t_jfont;
    // Any nonzero slant or weight counts as italic or bold here, whereas the setters below compare
    // with the one named constant.
    f->font = jfont_make_juce(family, slant != 0, weight != 0, size);
    return f;
}

t_jfont *jfont_create_from_plixfont(short number, short size)
{
    symbol *name = fontinfo_getname(number);
    // A number the tables lack already comes back as Arial; Courier steps in only for a symbol
    // without usable text.
    const char *family = name && name->s_name && *name->s_name ? name->s_name : "Courier";
    return jfont_create(family, JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_NORMAL, size);
}

// Returns the same handle, not a copy, so a change through one holder is seen by all. Every
// reference taken needs its own jfont_destroy.
t_jfont *jfont_reference(t_jfont *f)
{
    check(f);
    if (f)
        f->refcount++;
    return f;
}

void jfont_destroy(t_jfont *f)
{
    check(f);
    if (f && --f->refcount == 0)
        delete f;
}

// Compares the fonts by value, so two separate handles can be equal. A null on either side gives
// 0, even when both are null.
long jfont_isequalto(t_jfont *a, t_jfont *b)
{
    return a && b && a->font == b->font ? 1 : 0;
}

void jfont_set_family(t_jfont *f, symbol *family)
{
    if (f && family)
        f->font.setTypefaceName(textmeasure_string(textmeasure_fontname(family->s_name)));
}

// The JUCE string is a temporary, so its text goes through gensym and a symbol is returned, never
// a pointer into the string.
symbol *jfont_get_family(t_jfont *f)
{
    return f ? gensym(f->font.getTypefaceName().toRawUTF8()) : csym_emptyname;
}

void jfont_set_slant(t_jfont *f, long slant)
{
    if (f)
        f->font.setItalic(slant == JGRAPHICS_FONT_SLANT_ITALIC);
}

long jfont_get_slant(t_jfont *f)
{
    return f && f->font.isItalic() ? 1 : 0;
}

void jfont_set_weight(t_jfont *f, long weight)
{
    if (f)
        f->font.setBold(weight == JGRAPHICS_FONT_WEIGHT_BOLD);
}

long jfont_get_weight(t_jfont *f)
{
    return f && f->font.isBold() ? 1 : 0;
}

void jfont_set_font_size(t_jfont *f, double size)
{
    if (f)
        f->font = f->font.withPointHeight(static_cast<float>(size * s_jgraphics_fontscale));
}

double jfont_get_font_size(t_jfont *f)
{
    return f ? static_cast<double>(f->font.getHeightInPoints()) / s_jgraphics_fontscale : 0;
}

void jfont_set_underline(t_jfont *f, long underline)
{
    // Only the low byte decides: 1 turns the underline on, 256 (0x100) turns it off.
    if (f)
        f->font.setUnderline((underline & 0xff) != 0);
}

long jfont_get_underline(t_jfont *f)
{
    return f && f->font.isUnderlined() ? 1 : 0;
}

// ---- Measuring ----

static void extents_of(const juce::Font &font, t_jfont_extents *e)
{
    if (!e)
        return;
    e->ascent = static_cast<double>(font.getAscent());
    e->descent = static_cast<double>(font.getDescent());
    e->height = static_cast<double>(font.getHeight());
    // The advances are not measured; they are 0 for every font.
    e->max_x_advance = 0;
    e->max_y_advance = 0;
}

// The two results are independent: a null text still yields the height but leaves *width as it
// was, so callers passing null should preset it.
static void measure_with(const juce::Font &font, const char *utf8, double *width, double *height)
{
    if (height)
        *height = static_cast<double>(font.getHeight());
    if (utf8 && width)
        *width = static_cast<double>(font.getStringWidthFloat(textmeasure_string(utf8)));
}

void jfont_extents(t_jfont *f, t_jfont_extents *extents)
{
    if (f)
        extents_of(f->font, extents);
}

void jfont_text_measure(t_jfont *f, const char *utf8, double *width, double *height)
{
    if (f)
        measure_with(f->font, utf8, width, height);
}

void jfont_get_em_dimensions(t_jfont *f, double *width, double *height)
{
    if (!f)
        return;
    juce::Typeface::Ptr t = f->font.getTypefacePtr();
    if (!t)
        return;
    // A typeface measures at a height of 1, so the result is multiplied by the font's height: an M
    // of 0.8 at height 15 is 12 wide.
    if (width)
        *width = static_cast<double>(t->getStringWidth("M") * f->font.getHeight());
    if (height)
        *height = static_cast<double>(f->font.getHeight());
}

double jfont_get_heighttocharheightratio(t_jfont *f)
{
    if (!f)
        return 1.0;
    juce::Typeface::Ptr t = f->font.getTypefacePtr();
    // Written as "not greater than zero" so that a NaN factor is caught together with zero and
    // negative ones before the division. A factor of 0.8 gives a ratio of 1.25.
    if (!t || !(t->getHeightToPointsFactor() > 0))
        return 1.0;
    return 1.0 / static_cast<double>(t->getHeightToPointsFactor());
}

// Shortens the text in its own buffer; size is the whole buffer in bytes, terminator included.
// When not even one character and the ellipsis fit, the text is left unchanged.
void jfont_ellipsifytext(t_jfont *f, char *utf8, long size, double width)
{
    if (!f || !utf8 || size < 1)
        return;
    const juce::String text = textmeasure_string(utf8);
    // The test is strict: text exactly as wide as the limit is shortened too.
    if (width > static_cast<double>(f->font.getStringWidthFloat(text)))
        return;
    const double e = static_cast<double>(f->font.getStringWidthFloat(k_ellipsis));
    // The glyph offsets find where the fitting prefixes end in one pass; each candidate is then measured on
    // its own (a prefix is measured without the kerning into the character after it).
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    f->font.getGlyphPositions(text, glyphs, offsets);
    // Starting one below the length drops at least one character, and stopping at 1 keeps at least
    // one.
    int k = text.length() - 1;
    // offsets[k] is where character k begins, so roughly the width of the first k. The extra 1.0
    // is slack for the kerning difference: with width 50 and an ellipsis of 10, only offsets above
    // 41 are skipped, and the exact test below decides the rest.
    while (k >= 1 && k < offsets.size() && static_cast<double>(offsets[k]) > width - e + 1.0)
        k--;
    for (; k >= 1; k--) {
        const juce::String prefix = text.substring(0, k);
        if (width >= static_cast<double>(f->font.getStringWidthFloat(prefix)) + e) {
            (prefix + k_ellipsis).copyToUTF8(utf8, static_cast<size_t>(size));
            return;
        }
    }
}

// ---- Installed fonts ----

long jfont_filterfontlist(const char **names, long count)
{
    static const char *const endings[] = {" bold", " italic", " bold italic", " bolditalic", " oblique",
                                          " bold oblique", " boldoblique"};
    if (!names || count <= 0)
        return 0;
    // Counts of the names still listed, exactly and lower-cased, so that each look-up is constant time.
    std::unordered_map<std::string, long> exact, lower;
    auto lowered = [](const std::string &s) { return textmeasure_string(s.c_str()).toLowerCase().toStdString(); };
    for (long i = 0; i < count; i++) {
        exact[names[i]]++;
        lower[lowered(names[i])]++;
    }
    std::vector<bool> removed(static_cast<size_t>(count), false);
    // Runs backwards because a variant is dropped only while its base is still listed. With
    // "Arial", "Arial Bold", "Arial Bold Italic", the last goes because "Arial Bold" is there,
    // then "Arial Bold" goes because of "Arial". Forwards, "Arial Bold" would go first and strand
    // the third.
    for (long i = count - 1; i >= 0; i--) {
        const juce::String entry = textmeasure_string(names[i]);
        for (const char *ending : endings) {
            if (!entry.endsWithIgnoreCase(ending))
                continue;
            const std::string base =
                entry.dropLastCharacters(static_cast<int>(strlen(ending))).trimEnd().toStdString();
            auto found = exact.find(base);
            auto plain = lower.find(lowered(base + " plain"));
            // The base must match in exact case, or the base with " plain" added in any case. The
            // counts are tested as well because a removed name keeps its key with a count of 0.
            if ((found != exact.end() && found->second > 0) || (plain != lower.end() && plain->second > 0)) {
                removed[static_cast<size_t>(i)] = true;
                // Counts rather than flags, so that of two equal entries one can go while the
                // other still serves as a base.
                exact[names[i]]--;
                lower[lowered(names[i])]--;
            }
            break;
        }
    }
    // Moves the kept pointers to the front in their old order. Nothing is freed, and entries
    // beyond the returned count are leftovers.
    long kept = 0;
    for (long i = 0; i < count; i++)
        if (!removed[static_cast<size_t>(i)])
            names[kept++] = names[i];
    return kept;
}

long jfont_getfontlist(long *count, symbol ***list)
{
    const juce::StringArray all = juce::Font::findAllTypefaceNames();
    std::vector<std::string> text;
    for (const juce::String &s : all)
        if (s.isNotEmpty())
            text.push_back(s.toStdString());
    // Pointers are taken only after text is complete; while it was still growing, a reallocation
    // could move the strings and leave the pointers dangling.
    std::vector<const char *> names;
    for (const std::string &s : text)
        names.push_back(s.c_str());
    const long n = jfont_filterfontlist(names.data(), static_cast<long>(names.size()));
    if (count)
        *count = n;
    // The block has room for at least one pointer, so an empty list does not ask for zero bytes.
    // Either output may be null, and the block passes to the caller.
    if (list) {
        *list = reinterpret_cast<symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n > 0 ? n : 1) * sizeof(symbol *)));
        for (long i = 0; *list && i < n; i++)
            (*list)[i] = gensym(names[static_cast<size_t>(i)]);
    }
    return 0;
}

long jfont_isfixedwidth(const char *family)
{
    juce::Font f = jfont_make_juce(family, false, false, 12);
    juce::Typeface::Ptr t = f.getTypefacePtr();
    return t && t->isFixedWidth() ? 1 : 0;
}

const char *jfont_get_default_fixedwidth_name(void)
{
    // Resolved once, on the first call, by asking the typeface for its real name, since JUCE's
    // default name is only a placeholder. The static string keeps the returned pointer valid after
    // the call.
    static const std::string name = [] {
        juce::Font f(juce::Font::getDefaultMonospacedFontName(), 12.f, juce::Font::plain);
        juce::Typeface::Ptr t = f.getTypefacePtr();
        return t ? t->getName().toStdString() : std::string("DejaVu Sans Mono");
    }();
    return name.c_str();
}

void jfont_copy_juce_default_fontname(char *buf, long size)
{
    if (!buf || size < 1)
        return;
    juce::Font f(juce::Font::getDefaultSansSerifFontName(), 12.f, juce::Font::plain);
    juce::Typeface::Ptr t = f.getTypefacePtr();
    const juce::String name = t ? t->getName() : juce::String("DejaVu Sans");
    name.copyToUTF8(buf, static_cast<size_t>(size));
}

// Works in two steps: a call with a null buffer looks the name up and remembers it, later calls
// copy it. Without that first call the copy is an empty string.
void jfont_copy_juce_platform_fontname(char *buf, long size)
{
    static char remembered[128];
    if (!buf) {
        jfont_copy_juce_default_fontname(remembered, sizeof remembered);
        return;
    }
    if (size < 1)
        return;
    strncpy(buf, remembered, static_cast<size_t>(size));
    // strncpy leaves no terminator when the name fills the buffer: "Arial" into 4 bytes copies
    // "Aria", and this line makes it "Ari".
    buf[size - 1] = 0;
}

namespace {

// The list's reading, from its start to the wait that ends it (the future is empty before and after).
std::mutex s_prefetch_lock;
std::future<void> s_prefetch;
// Never reset, so the list is read ahead at most once, even after the wait has emptied the future
// or the thread could not be started.
bool s_prefetch_started = false;

} // namespace

void jfont_prefetch_fontlist(void)
{
    std::lock_guard<std::mutex> held(s_prefetch_lock);
    if (s_prefetch_started)
        return;
    s_prefetch_started = true;
    try {
        // The library makes its list of faces once, under its own lock: a font asked for on another thread
        // while this runs waits for the whole list rather than seeing a part of it.
        s_prefetch = std::async(std::launch::async, [] { (void)juce::Font::findAllTypefaceNames(); });
    } catch (const std::system_error &) {
        // No thread to be had: the list is read where a font is first used, as without this.
    }
}

void jfont_prefetch_wait(void)
{
    std::future<void> running;
    {
        std::lock_guard<std::mutex> held(s_prefetch_lock);
        // The future is moved out under the lock and waited for outside it, so a long reading does
        // not block other callers of these two functions. A second waiter finds it empty and
        // returns at once, even if the first is still waiting.
        running = std::move(s_prefetch);
    }
    // An empty future must not be asked for its result, so a wait without a prefetch simply
    // returns.
    if (running.valid())
        running.get();
}

double jgraphics_getfontscale(void)
{
    return s_jgraphics_fontscale;
}

long jgraphics_system_canantialiastexttotransparentbg(void)
{
    return 1;
}

// ---- The context's font ----

void jgraphics_select_font_face(t_jgraphics *g, const char *family, long slant, long weight)
{
    juce::Font &font = state_font(g);
    // The size is read before the font is replaced, as a new face keeps the old size. The
    // underline is not carried over: the new font has only the bold and italic styles.
    const double size = static_cast<double>(font.getHeightInPoints()) / s_jgraphics_fontscale;
    font = jfont_make_juce(family, slant != 0, weight != 0, size);
}

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *f)
{
    check(f);
    if (f)
        state_font(g) = f->font;
}

void jgraphics_set_font_size(t_jgraphics *g, double size)
{
    juce::Font &font = state_font(g);
    font = font.withPointHeight(static_cast<float>(size * s_jgraphics_fontscale));
}

void jgraphics_set_underline(t_jgraphics *g, long underline)
{
    state_font(g).setUnderline((underline & 0xff) != 0);
}

void jgraphics_font_extents(t_jgraphics *g, t_jfont_extents *extents)
{
    extents_of(state_font(g), extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height)
{
    measure_with(state_font(g), utf8, width, height);
}

void jgraphics_text_measuretext_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth, long includewhitespace,
                                        double *width, double *height, long *numlines)
{
    // A handle on the stack, for a call that wants one. Its count of 1 passes the checks, but it
    // ends with this function and must never reach jfont_destroy.
    t_jfont f;
    f.font = state_font(g);
    jfont_text_measuretext_wrapped(&f, utf8, wrapwidth, includewhitespace, width, height, numlines);
}

// ---- A box's font ----

void jfont_face_to_weight_slant(long fontface, long *weight, long *slant)
{
    // Face 1 is bold, 2 italic and 3 both; any other value, such as 4, gives neither. Either
    // output may be null, which the two single getters below rely on.
    if (weight)
        *weight = (fontface == 1 || fontface == 3) ? 1 : 0;
    if (slant)
        *slant = (fontface == 2 || fontface == 3) ? 1 : 0;
}

void jbox_fontface_to_weight_slant(object *box, long *weight, long *slant)
{
    // Without a box the face is 0, so both results are still written, as regular.
    long face = box ? static_cast<long>(object_attr_getlong(box, csym_fontface)) : 0;
    jfont_face_to_weight_slant(face, weight, slant);
}

long jbox_get_font_weight(object *box)
{
    long weight = 0;
    jbox_fontface_to_weight_slant(box, &weight, nullptr);
    return weight;
}

long jbox_get_font_slant(object *box)
{
    long slant = 0;
    jbox_fontface_to_weight_slant(box, nullptr, &slant);
    return slant;
}

t_jfont *jbox_createfont(object *box)
{
    if (!box)
        return nullptr;
    symbol *name = object_attr_getsym(box, csym_fontname);
    double size = static_cast<double>(object_attr_getfloat(box, csym_fontsize));
    long weight = 0, slant = 0;
    jbox_fontface_to_weight_slant(box, &weight, &slant);
    // A missing font name is passed on as null for jfont_make_juce to resolve through
    // textmeasure_fontname. The new handle is the caller's to release with jfont_destroy.
    return jfont_create(name ? name->s_name : nullptr, slant, weight, size);
}

} // extern "C"
