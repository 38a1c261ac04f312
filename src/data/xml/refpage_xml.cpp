/*
** The reference page reader (refpage_xml.h), over expat. Invariants: the reader holds one element context per
** open element and refuses every element its parent does not allow; a description's markup is the bytes
** between its tags as written (the input is read as UTF-8, so those bytes are the text); on refusal the
** partly built dictionary is freed and nothing is answered.
*/
#include "data/xml/refpage_xml.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <expat.h>

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a reference page into nested dictionaries in one pass, driven by expat's callbacks over a
// shared Reader. refpage_parse seeds the stack with Ctx::root and hands expat the whole page at
// once; on_start then checks each element against the context on top and pushes a new one, and
// on_end pops it and stores what was collected. Digest text is gathered by on_text, while
// descriptions are cut out of the input by byte offset. The first refusal sets error, which
// silences later callbacks and makes refpage_parse discard the page.
enum class Ctx { root, page, digest, description, section, entry, entrydescription, markup };

// Each name serves both as the element accepted under "refpage" and as the key of its dictionary
// in the page.
const char *const k_sections[] = {"inlets", "outlets", "objargs", "methods", "attributes", "seealsos", "tags"};

/* Open elements past this depth are refused: a description's markup needs far fewer. */
constexpr size_t k_max_depth = 256;

// Lives for one refpage_parse call and reaches the handlers as expat's user data. It borrows the
// input bytes, and its section and entry pointers refer into the tree under page, so freeing page
// is enough to release them.
struct Reader {
    XML_Parser parser = nullptr;
    const char *bytes = nullptr;
    std::string error;
    t_dictionary *page = nullptr;
    std::vector<Ctx> stack;
    std::vector<std::string> seen;  /* the page's own elements already read, at most once each */
    t_dictionary *section = nullptr;  /* the open section's dictionary (owned by the page) */
    bool seealsos = false;
    t_dictionary *entry = nullptr;    /* the open entry's dictionary (owned by its section or group) */
    std::string text;                 /* a digest's text */
    XML_Index markup_start = 0;       /* first byte of the open description's content */
    size_t markup_depth = 0;          /* elements open inside the description */
    bool entry_has_description = false;
};

void refuse(Reader &r, const std::string &what)
{
    // The first refusal wins, so the message names the original cause and not a consequence of it.
    if (!r.error.empty())
        return;
    r.error = "line " + std::to_string((unsigned long)XML_GetCurrentLineNumber(r.parser)) + ": " + what;
    // XML_FALSE makes the stop final. Expat may still deliver a callback or two after it, which is
    // why the handlers test error before doing anything.
    XML_StopParser(r.parser, XML_FALSE);
}

bool blank(const char *s, int len)
{
    for (int i = 0; i < len; i++)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r')
            return false;
    return true;
}

// False means the page has already been refused, so callers must return without pushing a context.
bool once(Reader &r, const char *name)
{
    for (const std::string &s : r.seen)
        if (s == name) {
            refuse(r, std::string("a second \"") + name + "\" element");
            return false;
        }
    r.seen.push_back(name);
    return true;
}

void begin_markup(Reader &r)
{
    // The index is that of the tag's "<", so adding the tag's byte count gives the first content
    // byte: a 13-byte "<description>" at offset 10 gives 23.
    r.markup_start = XML_GetCurrentByteIndex(r.parser) + XML_GetCurrentByteCount(r.parser);
    r.markup_depth = 0;
}

/* The description's bytes up to the end tag being read now. */
symbol *end_markup(Reader &r)
{
    // During an end tag the index is that of its "<". In "<description>a <b>x</b></description>"
    // at offset 0, the content runs from 13 to 23, so the 10 bytes "a <b>x</b>" are kept.
    const XML_Index end = XML_GetCurrentByteIndex(r.parser);
    // Both "<description></description>" and "<description/>" have no bytes between start and end,
    // and give the empty symbol.
    if (end <= r.markup_start)
        return gensym("");
    return gensym(std::string(r.bytes + r.markup_start, (size_t)(end - r.markup_start)).c_str());
}

void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **atts)
{
    Reader &r = *static_cast<Reader *>(data);
    if (!r.error.empty())
        return;
    // The stack's bottom item is Ctx::root and no element, so 255 open elements fit and the 256th
    // is refused.
    if (r.stack.size() >= k_max_depth) {
        refuse(r, "elements nested too deeply");
        return;
    }
    const Ctx at = r.stack.back();
    // Inside a description names and attributes go unchecked, since the bytes are copied later.
    // The push is still needed so that each end tag pops its own context and the description's end
    // is recognised.
    if (at == Ctx::description || at == Ctx::entrydescription || at == Ctx::markup) {
        r.markup_depth++;
        r.stack.push_back(Ctx::markup);
        return;
    }
    const bool entry_element = at == Ctx::section && std::strcmp(name, "entry") == 0;
    // Only entries in a section take attributes; those are checked one by one below.
    if (at != Ctx::section && atts[0]) {
        refuse(r, std::string("attribute \"") + atts[0] + "\" on \"" + name + "\"");
        return;
    }
    switch (at) {
    case Ctx::root:
        if (std::strcmp(name, "refpage") != 0) {
            refuse(r, std::string("root element \"") + name + "\" (a page is a \"refpage\")");
            return;
        }
        r.stack.push_back(Ctx::page);
        return;
    case Ctx::page:
        if (std::strcmp(name, "digest") == 0) {
            if (once(r, name)) {
                r.text.clear();
                r.stack.push_back(Ctx::digest);
            }
            return;
        }
        if (std::strcmp(name, "description") == 0) {
            if (once(r, name)) {
                begin_markup(r);
                r.stack.push_back(Ctx::description);
            }
            return;
        }
        for (const char *s : k_sections)
            if (std::strcmp(name, s) == 0) {
                if (!once(r, name))
                    return;
                // The new dictionary is attached before it is filled, so a refusal halfway through
                // the section leaves nothing to free separately.
                r.section = dictionary_new();
                dictionary_appenddictionary(r.page, gensym(s), (object *)r.section);
                r.seealsos = std::strcmp(s, "seealsos") == 0;
                r.stack.push_back(Ctx::section);
                return;
            }
        refuse(r, std::string("element \"") + name + "\" in \"refpage\"");
        return;
    case Ctx::section: {
        if (!entry_element) {
            refuse(r, std::string("element \"") + name + "\" in a section (entries are \"entry\")");
            return;
        }
        const char *ename = nullptr, *digest = nullptr, *display = nullptr, *kind = nullptr;
        // Expat passes names and values alternately, ended by a null name, hence the step of two.
        for (size_t i = 0; atts[i]; i += 2) {
            const char *key = atts[i], *value = atts[i + 1];
            if (std::strcmp(key, "name") == 0)
                ename = value;
            else if (std::strcmp(key, "digest") == 0)
                digest = value;
            else if (std::strcmp(key, "displayname") == 0)
                display = value;
            else if (std::strcmp(key, "kind") == 0 && r.seealsos)
                kind = value;
            else {
                refuse(r, std::string("attribute \"") + key + "\" on \"entry\"");
                return;
            }
        }
        if (!ename || !ename[0]) {
            refuse(r, "an \"entry\" without a name");
            return;
        }
        // A missing kind falls back to "refpage" below, but kind="" is refused.
        if (kind && !kind[0]) {
            refuse(r, "an \"entry\" with an empty kind");
            return;
        }
        t_dictionary *into = r.section;
        // The group for a kind is made by its first entry and reused by later ones. Names are
        // therefore compared within a kind: "x" without a kind clashes with "x" of kind "refpage",
        // but not with "x" of another kind.
        if (r.seealsos) {
            symbol *group = gensym(kind ? kind : "refpage");
            object *found = nullptr;
            if (dictionary_getdictionary(r.section, group, &found) != PLIX_ERR_NONE || !found) {
                found = (object *)dictionary_new();
                dictionary_appenddictionary(r.section, group, found);
            }
            into = (t_dictionary *)found;
        }
        symbol *key = gensym(ename);
        // Tested before the entry's dictionary is made, so a duplicate neither replaces the first
        // entry nor leaves an unattached dictionary.
        if (dictionary_hasentry(into, key)) {
            refuse(r, std::string("a second entry \"") + ename + "\"");
            return;
        }
        r.entry = dictionary_new();
        if (digest)
            dictionary_appendsym(r.entry, gensym("digest"), gensym(digest));
        if (display)
            dictionary_appendsym(r.entry, gensym("displayname"), gensym(display));
        dictionary_appenddictionary(into, key, (object *)r.entry);
        r.entry_has_description = false;
        r.stack.push_back(Ctx::entry);
        return;
    }
    case Ctx::entry:
        if (std::strcmp(name, "description") != 0 || r.entry_has_description) {
            refuse(r, std::string(r.entry_has_description ? "a second \"" : "element \"") + name +
                          "\" in \"entry\"");
            return;
        }
        r.entry_has_description = true;
        begin_markup(r);
        r.stack.push_back(Ctx::entrydescription);
        return;
    case Ctx::digest:
        refuse(r, std::string("element \"") + name + "\" in a digest (a digest is plain text)");
        return;
    default:
        // Description and markup contexts returned earlier. With assertions compiled out, the
        // refusal still stops the parse.
        assert(!"every context is handled above");
        refuse(r, std::string("element \"") + name + "\"");
        return;
    }
}

void XMLCALL on_end(void *data, const XML_Char *)
{
    Reader &r = *static_cast<Reader *>(data);
    // An element refused by on_start pushed nothing, so popping for its end tag would unbalance
    // the stack.
    if (!r.error.empty())
        return;
    assert(!r.stack.empty());
    const Ctx at = r.stack.back();
    r.stack.pop_back();
    switch (at) {
    case Ctx::markup:
        r.markup_depth--;
        break;
    case Ctx::digest:
        // Stored only now because expat may deliver one run of text in several pieces, which
        // on_text joins.
        dictionary_appendsym(r.page, gensym("digest"), gensym(r.text.c_str()));
        break;
    case Ctx::description:
        dictionary_appendsym(r.page, gensym("description"), end_markup(r));
        break;
    case Ctx::entrydescription:
        dictionary_appendsym(r.entry, gensym("description"), end_markup(r));
        break;
    case Ctx::entry:
        r.entry = nullptr;
        break;
    case Ctx::section:
        r.section = nullptr;
        break;
    default:
        break;
    }
}

void XMLCALL on_text(void *data, const XML_Char *s, int len)
{
    Reader &r = *static_cast<Reader *>(data);
    if (!r.error.empty())
        return;
    // Digest text arrives with references decoded, so "a &amp; b" becomes "a & b", whereas a
    // description keeps "&amp;" as written. Whitespace between other elements is ignored.
    const Ctx at = r.stack.back();
    if (at == Ctx::digest)
        r.text.append(s, (size_t)len);
    else if (at != Ctx::description && at != Ctx::entrydescription && at != Ctx::markup && !blank(s, len))
        refuse(r, "text outside a digest or a description");
}

// Entities can only be declared in a document type, so refusing it also keeps entity expansion out
// of the text and the byte offsets.
void XMLCALL on_doctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    refuse(*static_cast<Reader *>(data), "a document type declaration");
}

} // namespace

struct _dictionary *refpage_parse(const char *bytes, size_t length, std::string &error)
{
    error.clear();
    // The limit also keeps the length within the int that XML_Parse takes.
    if (length > REFPAGE_MAX_BYTES) {
        error = "a page of " + std::to_string((unsigned long)length) + " bytes (at most " +
                std::to_string((unsigned long)REFPAGE_MAX_BYTES) + ")";
        return nullptr;
    }
    Reader r;
    r.bytes = bytes ? bytes : "";
    r.parser = XML_ParserCreate("UTF-8");
    if (!r.parser) {
        error = "no memory for the reader";
        return nullptr;
    }
    r.page = dictionary_new();
    // on_start and on_text read the top of the stack unconditionally, so it must not be empty when
    // parsing begins.
    r.stack.push_back(Ctx::root);
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, on_start, on_end);
    XML_SetCharacterDataHandler(r.parser, on_text);
    XML_SetStartDoctypeDeclHandler(r.parser, on_doctype);
    // The page goes in as one final chunk, which makes expat's byte indexes valid offsets into
    // r.bytes. An empty page fails here, as XML requires a root element.
    const XML_Status status = XML_Parse(r.parser, r.bytes, (int)length, XML_TRUE);
    // A refusal also makes XML_Parse report an error; testing r.error first keeps the specific
    // message. The line number and error code must be read before the parser is freed.
    if (r.error.empty() && status != XML_STATUS_OK)
        r.error = "line " + std::to_string((unsigned long)XML_GetCurrentLineNumber(r.parser)) + ": " +
                  XML_ErrorString(XML_GetErrorCode(r.parser));
    XML_ParserFree(r.parser);
    if (!r.error.empty()) {
        object_free(r.page);
        error = r.error;
        return nullptr;
    }
    // In a well-formed page every element has been closed, leaving just the Ctx::root pushed at
    // the start.
    assert(r.stack.size() == 1 && r.markup_depth == 0);
    return r.page;
}
