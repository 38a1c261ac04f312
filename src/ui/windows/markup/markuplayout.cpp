/*
** The markup layout engine (markuplayout.h). expat hands over elements and character data; the engine keeps
** the style depths, the font stack and four bounded buffers, and appends runs and links to the host.
** Invariants: the font stack always holds its initial tag; every buffer holds at most LAYOUT_BUFSIZE - 1
** bytes of whole UTF-8 characters and a NUL; a defined element is current only between its start and end.
*/
#include "ui/windows/markup/markuplayout.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"

#include <expat.h>

#include <cassert>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/* Kept out of the anonymous namespace: the layout object's fields use them. */
struct LayoutFontTag {
    // A tag's missing attributes fall through to the tags below it on the stack, so each field has
    // its own "not given" value.
    symbol *face;   // the empty symbol when not given
    int size;       // -1 when not given
    t_jrgba color;  // all zero when not given
};

/* A bounded buffer of whole UTF-8 characters. */
struct LayoutBuffer {
    char text[LAYOUT_BUFSIZE];
    size_t len;
    void clear()
    {
        len = 0;
        text[0] = 0;
    }
    // The bytes that don't fit are dropped without notice. s[n] is the first byte left out; while
    // it is a continuation byte the cut lies inside a character, so n steps back. With room for 1
    // byte and a 2-byte character to add, s[1] is a continuation byte, n goes to 0 and nothing is
    // copied. s needs no NUL.
    void append(const char *s, size_t n)
    {
        size_t room = LAYOUT_BUFSIZE - 1 - len;
        if (n > room) {
            n = room;
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                n--;   // never cut a character
        }
        std::memcpy(text + len, s, n);
        len += n;
        text[len] = 0;
    }
    void append(const char *s) { append(s, std::strlen(s)); }
    void set(const char *s)
    {
        clear();
        append(s);
    }
};

// The memory comes from object_alloc, so no C++ constructor runs: the vector is a pointer made in
// layout_new, and the buffers are cleared by hand. The layout owns fontstack, parser and wrapped;
// host, elements and current are borrowed.
struct _layout {
    object l_ob;
    long justification;
    std::vector<LayoutFontTag> *fontstack;
    XML_Parser parser;
    char *wrapped;
    MarkupComponent *host;
    symbol *fontname;
    long fontsize;
    t_jrgba textcolor;
    long linkbold, linkunderline;
    t_jrgba linkcolor;
    // Depths rather than flags, so that in nested "b" tags the inner end tag doesn't switch bold
    // off for the rest of the outer one.
    long bolddepth, italicdepth, underlinedepth;
    long anchordepth, linkdepth;
    // Text inside "a", "link" or a defined element gathers in linktext, all other text in
    // plaintext.
    LayoutBuffer target, linktext, plaintext, title;
    t_markupelement *current;
    t_hashtab *elements;
};

namespace {

plixclass *s_layout_class;
symbol *s_b, *s_i, *s_u, *s_br, *s_font, *s_a, *s_link;

// All zero stands for "no colour", so fully transparent black can't be asked for; opaque black has
// alpha 1 and counts as given.
bool jrgba_iszero(const t_jrgba &c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 0;
}

juce::Colour to_colour(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

/* The lower-cased name, cut at LAYOUT_MAXNAME bytes on a character boundary. */
symbol *lowername(const char *name)
{
    size_t n = std::strlen(name);
    if (n > LAYOUT_MAXNAME) {
        n = LAYOUT_MAXNAME;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            n--;
    }
    std::string s(name, n);
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return gensym(s.c_str());
}

HypertextComponent *layout_hypertext(t_layout *x)
{
    return x->host ? x->host->getLayout() : nullptr;
}

// Face and size are looked up separately, from the innermost font tag outwards. With a base of
// Serif 12, then a tag giving only size 18, then one giving only face Mono, the result is Mono 18.
// linkmode takes bold and underline from the link style instead of the depths; italic comes from
// the depth either way.
juce::Font layout_currentfont(t_layout *x, bool linkmode)
{
    symbol *face = nullptr;
    int size = -1;
    for (auto it = x->fontstack->rbegin(); it != x->fontstack->rend() && (!face || size == -1); ++it) {
        if (!face && it->face && it->face->s_name[0])
            face = it->face;
        if (size == -1 && it->size != -1)
            size = it->size;
    }
    int style = juce::Font::plain;
    if (linkmode ? x->linkbold != 0 : x->bolddepth != 0)
        style |= juce::Font::bold;
    if (x->italicdepth != 0)
        style |= juce::Font::italic;
    if (linkmode ? x->linkunderline != 0 : x->underlinedepth != 0)
        style |= juce::Font::underlined;
    return juce::Font(juce::String::fromUTF8(face ? face->s_name : ""), (float)(size < 0 ? 0 : size), style);
}

// A current defined element comes first, even for plain text, and falls back to the link colour
// when it has none of its own. Otherwise links take the link colour, and text the innermost font
// tag with a colour.
juce::Colour layout_currentcolour(t_layout *x, bool linkmode)
{
    if (x->current)
        return to_colour(x->current->hascolor ? x->current->color : x->linkcolor);
    if (linkmode)
        return to_colour(x->linkcolor);
    for (auto it = x->fontstack->rbegin(); it != x->fontstack->rend(); ++it)
        if (!jrgba_iszero(it->color))
            return to_colour(it->color);
    return juce::Colour(0x00000000);
}

// Appends the collected plain text in the style that holds now, so it must run before a tag
// changes any depth or the font stack. For a, then b in a "b" tag, then c: the start tag flushes
// "a" plain, the end tag flushes "b" bold, and the end of the wrapping root element flushes "c".
// Without a host the text is just dropped.
void layout_flush(t_layout *x)
{
    if (x->plaintext.len == 0)
        return;
    if (HypertextComponent *h = layout_hypertext(x))
        h->appendText(juce::String::fromUTF8(x->plaintext.text), layout_currentfont(x, false),
                      layout_currentcolour(x, false));
    x->plaintext.clear();
}

// linkfont chooses the box's link style; false keeps the current depths, which is how a defined
// element's own bold or underline reaches its link.
void layout_appendlink(t_layout *x, const char *text, const char *target, const char *title, bool linkfont)
{
    HypertextComponent *h = layout_hypertext(x);
    if (!h)
        return;
    const juce::String t = juce::String::fromUTF8(target);
    const juce::String tip = juce::String::fromUTF8(title);
    // The target shows too, so a link never hides what it does.
    const juce::String tooltip = tip.isEmpty() ? t : (t.isEmpty() ? tip : tip + "\n" + t);
    h->appendLink(juce::String::fromUTF8(text), t, tooltip, layout_currentfont(x, linkfont),
                  layout_currentcolour(x, true));
}

void XMLCALL layout_start(void *ud, const XML_Char *name, const XML_Char **atts)
{
    auto *x = static_cast<t_layout *>(ud);
    symbol *s = lowername(name);
    layout_flush(x);
    if (s == s_b)
        x->bolddepth++;
    else if (s == s_i)
        x->italicdepth++;
    else if (s == s_u)
        x->underlinedepth++;
    else if (s == s_a) {
        x->anchordepth++;
        x->linktext.clear();
        x->title.clear();
        x->target.clear();   // an "a" without "href" has no target, never the previous link's
        // expat passes attributes as name, value, name, value and a closing null, hence the step
        // of 2.
        for (int k = 0; atts && atts[k]; k += 2) {
            if (strcasecmp(atts[k], "href") == 0)
                x->target.set(atts[k + 1]);
            else if (std::strcmp(atts[k], "title") == 0)
                x->title.set(atts[k + 1]);
        }
    } else if (s == s_font) {
        // Pushed even when the tag has no attributes, because the end tag pops one entry
        // regardless.
        LayoutFontTag tag{gensym(""), -1, {0, 0, 0, 0}};
        for (int k = 0; atts && atts[k]; k += 2) {
            if (std::strcmp(atts[k], "face") == 0)
                tag.face = gensym(atts[k + 1]);
            else if (std::strcmp(atts[k], "size") == 0)
                tag.size = std::atoi(atts[k + 1]);
            else if (std::strcmp(atts[k], "color") == 0)
                tag.color = markup_readcolor(atts[k + 1]);
        }
        x->fontstack->push_back(tag);
    } else if (s == s_link) {
        x->linkdepth++;
        // The attributes become the words of a message. Attributes a="x y" and b="3" give: link a
        // "x y" b 3, with a space at the end. The quotes keep a value with spaces together as one
        // word.
        x->target.set("link ");
        x->linktext.clear();
        x->title.clear();
        for (int k = 0; atts && atts[k]; k += 2) {
            x->target.append(atts[k]);
            x->target.append(" ");
            const bool quote = std::strchr(atts[k + 1], ' ') != nullptr;
            if (quote)
                x->target.append("\"");
            x->target.append(atts[k + 1]);
            if (quote)
                x->target.append("\"");
            x->target.append(" ");
        }
    } else if (x->elements) {
        // Reached only for names that are not built in, so a definition called "b" or "font" is
        // never used. The lookup takes the lower-cased symbol, so keys must be lower case, and the
        // definition's name must equal its key or layout_end won't recognise the end tag.
        object *found = nullptr;
        if (hashtab_lookup(x->elements, s, &found) == PLIX_ERR_NONE && found) {
            auto *def = reinterpret_cast<t_markupelement *>(found);
            x->linktext.clear();
            x->title.clear();
            x->current = def;
            // Each flag adds exactly 1 whatever its value, and layout_end takes the same amount
            // off again, so the definition must not change during a parse.
            x->bolddepth += def->bold ? 1 : 0;
            x->italicdepth += def->italic ? 1 : 0;
            x->underlinedepth += def->underline ? 1 : 0;
        }
    }
}

// Links and defined elements are appended here and not at the start tag, since only now is their
// text complete. expat has already checked that the end tag matches its start tag.
void XMLCALL layout_end(void *ud, const XML_Char *name)
{
    auto *x = static_cast<t_layout *>(ud);
    symbol *s = lowername(name);
    layout_flush(x);
    if (s == s_b)
        x->bolddepth--;
    else if (s == s_i)
        x->italicdepth--;
    else if (s == s_u)
        x->underlinedepth--;
    else if (s == s_a) {
        if (x->anchordepth > 0) {
            x->anchordepth--;
            layout_appendlink(x, x->linktext.text, x->target.text, x->title.text, true);
        }
    } else if (s == s_br) {
        // expat reports an empty element as a start and an end; adding the break only at the end
        // yields one per tag.
        if (HypertextComponent *h = layout_hypertext(x))
            h->appendText("\r", layout_currentfont(x, false), layout_currentcolour(x, false));
    } else if (s == s_font) {
        // The bottom entry is the initial font from layout_initparsing and must stay, as it gives
        // every run its fallback face, size and colour.
        if (x->fontstack->size() >= 2)
            x->fontstack->pop_back();
    } else if (s == s_link) {
        if (x->linkdepth > 0) {
            x->linkdepth--;
            layout_appendlink(x, x->linktext.text, x->target.text, "", true);
        }
    } else if (x->current && x->current->name == s) {
        t_markupelement *def = x->current;
        if (def->link) {
            // The format is the definition's own text; only its first %s is filled, never a directive.
            std::string formatted;
            // With the format "open %s now" and the text "abc" the target is "open abc now"; at +
            // 2 skips the "%s" itself. A format without "%s" is the target as it stands, and no
            // format means the text is its own target.
            const char *fmt = def->format ? def->format->s_name : "%s";
            const char *at = std::strstr(fmt, "%s");
            if (at)
                formatted.assign(fmt, (size_t)(at - fmt)).append(x->linktext.text).append(at + 2);
            else
                formatted = fmt;
            // The filled format can outgrow a buffer, so it is cut to the same limit as other
            // targets, on a character boundary.
            LayoutBuffer cut;
            cut.set(formatted.c_str());
            layout_appendlink(x, x->linktext.text, cut.text, "", false);
        } else if (HypertextComponent *h = layout_hypertext(x)) {
            // Only trailing spaces go; a leading one stays.
            std::string t(x->linktext.text, x->linktext.len);
            while (!t.empty() && t.back() == ' ')
                t.pop_back();
            h->appendText(juce::String::fromUTF8(t.c_str()), layout_currentfont(x, false),
                          layout_currentcolour(x, false));
        }
        // Undone after the append, because the font is read from the depths and the colour from
        // current.
        x->bolddepth -= def->bold ? 1 : 0;
        x->italicdepth -= def->italic ? 1 : 0;
        x->underlinedepth -= def->underline ? 1 : 0;
        x->current = nullptr;
    }
}

void XMLCALL layout_chars(void *ud, const XML_Char *s, int len)
{
    auto *x = static_cast<t_layout *>(ud);
    // expat hands over UTF-8; runs of white space become one space, a leading run included.
    LayoutBuffer &into = x->anchordepth > 0 || x->linkdepth > 0 || x->current ? x->linktext : x->plaintext;
    std::string out;
    out.reserve((size_t)len);
    // expat splits one run of white space at line breaks: a run that began in the fragment before stays one.
    bool inspace = into.len > 0 && into.text[into.len - 1] == ' ';
    // Going byte by byte is enough, as these ASCII values never occur inside a multi-byte UTF-8
    // character. Fragments "a ", "\n" and " b" end up as "a b". A no-break space is not in the
    // list and is kept.
    for (int k = 0; k < len; k++) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        if (space) {
            if (!inspace)
                out.push_back(' ');
            inspace = true;
        } else {
            out.push_back((char)c);
            inspace = false;
        }
    }
    into.append(out.data(), out.size());
}

// The pointer is nulled so that layout_initparsing and layout_free can both call this in any
// order.
void layout_releaseparser(t_layout *x)
{
    if (x->parser)
        XML_ParserFree(x->parser);
    x->parser = nullptr;
}

void *layout_msg_setcomponent(t_layout *x, MarkupComponent *c) { layout_setcomponent(x, c); return nullptr; }
void *layout_msg_setjustification(t_layout *x, long j) { layout_setjustification(x, j); return nullptr; }
void *layout_msg_setinitialfont(t_layout *x, symbol *f, long size, t_jrgba *c)
{
    layout_setinitialfont(x, f, size, c);
    return nullptr;
}
void *layout_msg_setlinkstyle(t_layout *x, long bold, long underline, t_jrgba *c)
{
    layout_setlinkstyle(x, bold, underline, c);
    return nullptr;
}
void *layout_msg_setbgcolor(t_layout *x, t_jrgba *c) { layout_setbgcolor(x, c); return nullptr; }
void *layout_msg_initparsing(t_layout *x, const char *text, t_hashtab *h)
{
    layout_initparsing(x, text, h);
    return nullptr;
}
// The 1 or 0 from layout_parse travels as the pointer's value; it is not an address.
void *layout_msg_parse(t_layout *x) { return (void *)(t_ptr_int)layout_parse(x); }

} // namespace

t_markupelement *element_new(symbol *name, symbol *format, long link, long bold, long italic, long underline,
                             const t_jrgba *color)
{
    // Cleared memory matters: with a null color the field stays all zero, hascolor becomes 0, and
    // the element is drawn in the link colour. Passing an all-zero colour has the same effect.
    auto *e = reinterpret_cast<t_markupelement *>(sysmem_newptrclear((long)sizeof(t_markupelement)));
    if (!e)
        return nullptr;
    e->name = name;
    e->format = format;
    e->link = link;
    e->bold = bold;
    e->italic = italic;
    e->underline = underline;
    if (color)
        e->color = *color;
    e->hascolor = jrgba_iszero(e->color) ? 0 : 1;
    return e;
}

t_jrgba markup_readcolor(const char *s)
{
    t_jrgba black = {0, 0, 0, 1};
    if (!s)
        return black;
    if (*s == '#')
        s++;
    if (std::strlen(s) != 6)
        return black;
    double v[3];
    for (int k = 0; k < 3; k++) {
        int byte = 0;
        for (int d = 0; d < 2; d++) {
            const char c = s[2 * k + d];
            int n;
            if (c >= '0' && c <= '9')
                n = c - '0';
            else if (c >= 'a' && c <= 'f')
                n = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                n = c - 'A' + 10;
            else
                return black;
            byte = byte * 16 + n;
        }
        v[k] = byte / 255.0;
    }
    return {v[0], v[1], v[2], 1.0};
}

// "a<b" becomes "a&#0060;b", which expat turns back into the plain character. "&" is replaced too,
// so text that is already escaped shows exactly as typed. The caller owns the result and frees it
// with sysmem_freeptr; it is null for null text or when memory runs out.
char *markup_escapedtext_util(const char *text)
{
    if (!text)
        return nullptr;
    std::string out;
    const bool escape = std::strpbrk(text, "&<>") != nullptr;
    for (const char *p = text; *p; p++) {
        if (escape && *p == '&')
            out += "&#0038;";
        else if (escape && *p == '<')
            out += "&#0060;";
        else if (escape && *p == '>')
            out += "&#0062;";
        else
            out.push_back(*p);
    }
    char *r = static_cast<char *>(sysmem_newptr((long)out.size() + 1));
    if (r)
        std::memcpy(r, out.c_str(), out.size() + 1);
    return r;
}

void layout_initclass(void)
{
    assert(systhread_ismainthread());
    // Later calls return here, which lets layout_new call this each time. The tag symbols are thus
    // set before any handler compares against them.
    if (s_layout_class)
        return;
    s_b = gensym("b");
    s_i = gensym("i");
    s_u = gensym("u");
    s_br = gensym("br");
    s_font = gensym("font");
    s_a = gensym("a");
    s_link = gensym("link");
    plixclass *c = class_new("layout", nullptr, PLIX_METHOD(layout_free), (long)sizeof(t_layout), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_setcomponent), "setcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_setjustification), "setjustification", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_setinitialfont), "setinitialfont", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_setlinkstyle), "setlinkstyle", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_setbgcolor), "setbgcolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_initparsing), "initparsing", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(layout_msg_parse), "parse", A_CANT, 0);
    class_register(csym_nobox, c);
    s_layout_class = c;
}

t_layout *layout_new(void)
{
    layout_initclass();
    auto *x = static_cast<t_layout *>(object_alloc(s_layout_class));
    if (!x)
        return nullptr;
    // From here until layout_initparsing there is no parser, and layout_parse returns 0.
    x->fontstack = new std::vector<LayoutFontTag>();
    x->parser = nullptr;
    x->wrapped = nullptr;
    x->host = nullptr;
    x->fontname = gensym("");
    x->fontsize = 12;
    x->textcolor = {0, 0, 0, 1};
    x->linkbold = 0;
    x->linkunderline = 1;
    x->linkcolor = {0, 0, 1, 1};
    x->target.clear();
    x->linktext.clear();
    x->plaintext.clear();
    x->title.clear();
    return x;
}

void layout_free(t_layout *x)
{
    if (!x)
        return;
    layout_releaseparser(x);
    delete x->fontstack;
    x->fontstack = nullptr;
    if (x->wrapped)
        sysmem_freeptr(x->wrapped);
    x->wrapped = nullptr;
}

// The pointer is kept as given, so it must be reset before the component goes away. Null is
// allowed: parsing still works, but its runs and links go nowhere.
void layout_setcomponent(t_layout *x, MarkupComponent *host) { x->host = host; }

void layout_setjustification(t_layout *x, long j)
{
    x->justification = j;
    // In JUCE's flags 2 is right, 36 is centred both ways (4 + 32) and 1 is left, which also
    // serves for any other j.
    if (HypertextComponent *h = layout_hypertext(x))
        h->setJustification(juce::Justification(j == 2 ? 2 : j == 1 ? 36 : 1));
}

// Only stored here; it takes effect at the next layout_initparsing, which puts it at the bottom of
// the font stack. A null color keeps the previous one.
void layout_setinitialfont(t_layout *x, symbol *fontname, long size, const t_jrgba *color)
{
    x->fontname = fontname ? fontname : gensym("");
    x->fontsize = size;
    if (color)
        x->textcolor = *color;
}

// Read when a link is appended, so links already in the host keep their look until the text is
// parsed again.
void layout_setlinkstyle(t_layout *x, long bold, long underline, const t_jrgba *color)
{
    x->linkbold = bold;
    x->linkunderline = underline;
    if (color)
        x->linkcolor = *color;
}

// Passed straight on and not stored, so it has no effect before a host is set.
void layout_setbgcolor(t_layout *x, const t_jrgba *color)
{
    if (x->host && color)
        x->host->setBackgroundColor(to_colour(*color));
}

// Needed before every layout_parse: a parser that has been given its final piece of input takes no
// more, so a new one is made each time.
void layout_initparsing(t_layout *x, const char *text, t_hashtab *elements)
{
    layout_releaseparser(x);
    x->parser = XML_ParserCreate(nullptr);
    if (x->parser) {
        XML_SetUserData(x->parser, x);
        XML_SetElementHandler(x->parser, layout_start, layout_end);
        XML_SetCharacterDataHandler(x->parser, layout_chars);
    }
    if (x->wrapped)
        sysmem_freeptr(x->wrapped);
    // XML allows just one root element, so the text is wrapped in one. The two tags take 5 + 6
    // bytes and the NUL 1, which fits in the 16 extra.
    const size_t n = std::strlen(text ? text : "");
    x->wrapped = static_cast<char *>(sysmem_newptr((long)(n + 16)));
    if (x->wrapped)
        std::snprintf(x->wrapped, n + 16, "<foo>%s</foo>", text ? text : "");
    // A parse that stopped at an error leaves half-collected text, raised depths and perhaps a
    // current element; none of it may leak into the next text.
    x->target.clear();
    x->linktext.clear();
    x->plaintext.clear();
    x->title.clear();
    x->bolddepth = x->italicdepth = x->underlinedepth = x->anchordepth = x->linkdepth = 0;
    x->current = nullptr;
    x->fontstack->clear();
    x->fontstack->push_back({x->fontname, (int)x->fontsize, x->textcolor});
    // Borrowed, not copied: the table and its definitions must outlive the parse.
    x->elements = elements;
    if (x->host) {
        if (juce::Viewport *v = x->host->getViewport())
            v->setViewPosition(0, 0);
        x->host->getLayout()->clear();
    }
}

// Returns 1 on success. On an error, the runs and links appended before it stay in the host. The
// parser is kept afterwards because layout_errorline and layout_errorstring read from it.
long layout_parse(t_layout *x)
{
    if (!x->parser || !x->wrapped)
        return 0;
    const size_t n = std::strlen(x->wrapped);
    // XML_Parse takes its length as an int, so a longer text is refused instead of being passed
    // with a wrong length.
    if (n > (size_t)INT32_MAX)
        return 0;
    return XML_Parse(x->parser, x->wrapped, (int)n, 1) == XML_STATUS_OK ? 1 : 0;
}

long layout_errorline(t_layout *x)
{
    // The wrapping tag adds no line break, so the number matches the line in the caller's own
    // text, counted from 1.
    return x->parser ? (long)XML_GetCurrentLineNumber(x->parser) : 0;
}

const char *layout_errorstring(t_layout *x)
{
    if (!x->parser)
        return "no parser";
    const XML_Error e = XML_GetErrorCode(x->parser);
    return e == XML_ERROR_NONE ? "" : XML_ErrorString(e);
}

const char *layout_wrappedtext(t_layout *x)
{
    // The pointer holds only until the next layout_initparsing or layout_free, which free the
    // text.
    return x->wrapped ? x->wrapped : "";
}
