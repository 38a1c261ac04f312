/*
** The "clipboard" object over the system clipboard (systemclip) or, without a display, a text in memory.
** The system clipboard on this platform has no change counter: the change mark is this process's own writes
** plus every change of the clipboard's owner, and since a program that copies twice keeps its ownership,
** the caches are also keyed by the text's length and hash. Every call runs on the main thread.
*/
#include "ui/services/clipboard/clipboard.h"

#include "data/compression.h"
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
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/readatom.h"
#include "kernel/threads/systhread.h"
#include "objects/objects.h"
#include "patcher/document/seams.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/clipboard/systemclip.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Set once by clipboard_initclass, which clipboard_new runs before it allocates from this class.
// An instance is a bare object header with no fields of its own, so all clipboard state lives in
// the statics here and every instance sees the same clipboard and the same cache.
plixclass *s_class = nullptr;

// The memory clipboard of a process without a display.
bool s_usememory = false;
std::string s_memory;
// Plays the part of the system change number for the memory clipboard. It goes up on each write,
// even one that stores the same text, and is never reset, so a mark kept in the cache cannot come
// round again.
long s_memorychanges = 0;

// What was worked out for one state of the clipboard. change, length and hash together are the
// key; types is filled as soon as the key is set, while count means something only once counted is
// true.
struct cache {
    bool valid = false;
    long change = 0;
    size_t length = 0;
    uint64_t hash = 0;
    long types = 0;
    bool counted = false;
    long count = 0;
};
cache s_cache;
// Goes up each time current() has to classify the clipboard afresh; clipboard_typecomputations
// reports it, which shows whether the cache is doing its work.
long s_computations = 0;

// The clipboard text; false when it holds none.
bool read_text(std::string &out)
{
    // Cleared first, so a caller that ignores the result, as clipboard_datatypes does, still holds
    // an empty string when there is no text.
    out.clear();
    if (s_usememory) {
        out = s_memory;
        return !out.empty();
    }
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return false;
    long length = 0;
    if (systemclip_gettext(&length, h) == 0 && length > 0)
        out.assign(*h, (size_t)length);
    sysmem_freehandle(h);
    return !out.empty();
}

// The one way out for text: every function that writes the clipboard ends here, so the memory and
// system cases differ in this place only. Null data or a length of zero or less empties the memory
// clipboard, which read_text then reports as holding no text.
long put_text(const char *data, long length)
{
    if (s_usememory) {
        s_memory.assign(data ? data : "", data && length > 0 ? (size_t)length : 0);
        s_memorychanges++;
        return 0;
    }
    return systemclip_puttext(data, length);
}

// The null argument asks only whether an image is there, without taking a surface. The memory
// clipboard holds text alone, so it never has one.
bool has_image()
{
    return !s_usememory && systemclip_getimage(nullptr) == 0;
}

long change_mark()
{
    return s_usememory ? s_memorychanges : systemclip_changenumber();
}

uint64_t fnv(const std::string &s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The cache for the clipboard as it is now, refreshed when the mark or the text moved.
cache &current(const std::string &text)
{
    // The text is read and hashed on every query; what the cache saves is the classifying and the
    // counting. The caller must pass the text it has just read, since the mark is taken here and
    // the two are stored as one state.
    const long mark = change_mark();
    const uint64_t h = fnv(text);
    if (!s_cache.valid || s_cache.change != mark || s_cache.length != text.size() || s_cache.hash != h) {
        // A whole fresh record, not just new keys: this also drops counted, so a count made for
        // the former text cannot be returned for this one.
        s_cache = cache();
        s_cache.valid = true;
        s_cache.change = mark;
        s_cache.length = text.size();
        s_cache.hash = h;
        s_computations++;
        // The types are a set of bits. An image and a text can be present together, and a
        // recognised text carries CLIPBOARD_TEXT as well as its own bit, so a patcher fragment
        // also answers to a query for text.
        long types = has_image() ? CLIPBOARD_IMAGE : 0;
        if (!text.empty()) {
            types |= CLIPBOARD_TEXT;
            const long single = clipboard_textdatatype(text.data(), (long)text.size());
            if (single != CLIPBOARD_PLAINTEXT)
                types |= single;
        }
        s_cache.types = types;
    }
    return s_cache;
}

bool starts_with(const char *p, const char *end, const char *word)
{
    const size_t n = std::strlen(word);
    return (size_t)(end - p) >= n && std::memcmp(p, word, n) == 0;
}

// A bounded search, since the text need not end in a zero byte. A null start gives null, and the
// loop stops once fewer bytes are left than the word has.
const char *find(const char *from, const char *end, const char *word)
{
    const size_t n = std::strlen(word);
    for (const char *p = from; p && (size_t)(end - p) >= n; p++)
        if (std::memcmp(p, word, n) == 0)
            return p;
    return nullptr;
}

// The box count of the older text: its copy count line, or its "#P" lines that make boxes.
long oldtext_count(const char *text, const char *end)
{
    static const char k_countline[] = "window clipboard copycount";
    // A count line settles the matter and the "#P" lines are not looked at. Reading stops as soon
    // as the number reaches 2: "1" gives 1, while "12" goes 1, then 12, and is returned as 2. With
    // no digit after the words the count is 0.
    if (const char *p = find(text, end, k_countline)) {
        p += sizeof k_countline; // one character past the words
        long n = 0;
        while (p < end && n < 2 && *p >= '0' && *p <= '9')
            n = n * 10 + (*p++ - '0');
        return n > 2 ? 2 : n;
    }
    static const char *const k_notboxes[] = {" window setfont", " connect", " pop", " fasten", " objectname",
                                             " window linecount"};
    long n = 0;
    // The search resumes just past the "#P" it found and ends at the second box, as callers get no
    // more than "two or more".
    for (const char *p = find(text, end, "#P"); p && n < 2; p = find(p + 2, end, "#P")) {
        const char *rest = p + 2;
        bool box = true;
        for (const char *name : k_notboxes) {
            // Over the shorter of the name and what is left of the text.
            const size_t len = std::min(std::strlen(name), (size_t)(end - rest));
            // A text cut off in the middle of a name still matches it: with only " con" left, four
            // bytes are compared and the line is taken for " connect". A "#P" at the very end
            // compares zero bytes and so is not a box either.
            if (std::memcmp(rest, name, len) == 0) {
                box = false;
                break;
            }
        }
        if (box)
            n++;
    }
    return n;
}

// The box count of a fragment: a "box" key, and a second one after the object that follows the first.
long fragment_count(const std::string &text)
{
    const char *const end = text.data() + text.size();
    const char *key = find(text.data(), end, "\"box\" :");
    if (!key)
        return 0;
    // Seven characters is the length of the key with its quotes, the space and the colon, so p
    // lands on what follows the colon.
    const char *p = key + 7;
    while (p < end && std::isspace((unsigned char)*p))
        p++;
    if (p >= end || *p != '{')
        return 1;
    // Skipping the whole object keeps "box" keys nested inside the first box, such as those of a
    // subpatcher, from being counted as a second one. If the object cannot be skipped, the first
    // key still counts and the answer is 1.
    const char *after = json_skipobject(p);
    if (!after || after > end)
        return 1;
    return find(after, end, "\"box\" :") ? 2 : 1;
}

} // namespace

extern "C" {

// Sorts text into exactly one kind. The tests run in order: the older text by its first words
// after any white space, then JSON by the keys it contains, then compressed JSON; whatever passes
// none of them is plain text, as are null and empty input.
long clipboard_textdatatype(const char *text, long length)
{
    if (!text || length <= 0)
        return CLIPBOARD_PLAINTEXT;
    const char *end = text + length;
    const char *p = text;
    while (p < end && std::isspace((unsigned char)*p))
        p++;
    if (starts_with(p, end, "plix v2;") || starts_with(p, end, "#P") || starts_with(p, end, "#N"))
        return CLIPBOARD_OLDTEXT;
    if (p < end && *p == '{') {
        // "boxes" is tried before "attributes", so JSON that contains both is a fragment. The keys
        // are searched for anywhere in the text, at any depth, without parsing it.
        if (find(p, end, "\"boxes\""))
            return CLIPBOARD_FRAGMENT;
        if (find(p, end, "\"attributes\""))
            return CLIPBOARD_ATTRIBUTES;
    }
    const std::string copy(text, (size_t)length); // the test reads up to a zero byte
    if (compression_istextcompressedjson(copy.c_str(), length))
        return CLIPBOARD_FRAGMENT;
    return CLIPBOARD_PLAINTEXT;
}

// The answer is 0, 1 or 2, where 2 stands for two or more. Plain text and attributes count 0, and
// so does a compressed fragment, which is not expanded just to be counted.
long clipboard_textobjectcount(const char *text, long length)
{
    if (!text || length <= 0)
        return 0;
    const std::string s(text, (size_t)length);
    switch (clipboard_textdatatype(text, length)) {
    case CLIPBOARD_OLDTEXT:
        return oldtext_count(s.data(), s.data() + s.size());
    case CLIPBOARD_FRAGMENT:
        return compression_istextcompressedjson(s.c_str(), length) ? 0 : fragment_count(s);
    default:
        return 0;
    }
}

// flag works both ways. On entry, a value other than 0 asks for text without a header to be
// wrapped in a patcher; on return it tells whether the clipboard's own text had the header, so
// wrapped text reports 0. With a null flag nothing is wrapped.
t_plixerr clipboard_tobinbuf(object *, struct _binbuf *b, short *flag)
{
    std::string text;
    if (!read_text(text))
        return -1;
    if (!b)
        return -1;
    const bool headed = text.find("plix v2;") != std::string::npos;
    if (!headed && flag && *flag) {
        // A bare fragment is wrapped in a patcher of the default size, 100 larger each way.
        text = "plix v2;\r#N vpatcher 100 100 700 500;\r" + text + "#P pop;\r";
    }
    if (flag)
        *flag = headed ? 1 : 0;
    // The older reading of atoms is switched on for this one parse only. The former setting is put
    // back before the result is looked at, so a failed parse does not leave it on for other
    // readers.
    const long was = cmdlex_setoldreadatom(1);
    char *cursor = text.data();
    const long err = binbuf_text(b, &cursor, (long)text.size());
    cmdlex_setoldreadatom(was);
    return err ? -1 : 0;
}

t_plixerr clipboard_frombinbuf(object *, struct _binbuf *b)
{
    if (!b)
        return -1;
    t_handle h = sysmem_newhandle(0);
    if (!h)
        return -1;
    long size = 0;
    t_plixerr err = binbuf_totext(b, h, &size) ? -1 : 0;
    if (!err)
        err = put_text(*h, size);
    sysmem_freehandle(h);
    return err;
}

t_plixerr clipboard_todictionary(object *x, struct _dictionary **out)
{
    if (!out)
        return -1;
    *out = nullptr;
    std::string text;
    if (!read_text(text))
        return -1;
    // Compressed text must be expanded before the JSON reader sees it. From here on both forms
    // take the same path, and a failure in either step is posted against x.
    if (compression_istextcompressedjson(text.c_str(), (long)text.size())) {
        std::string expanded, why;
        if (plix_compression::expand(text.data(), (long)text.size(), true, expanded, &why) != 0) {
            object_error(x, "clipboard JSON conversion: %s", why.c_str());
            return -1;
        }
        text.swap(expanded);
    }
    object *value = nullptr;
    char why[JSONREADER_ERRORSTRING_SIZE] = {0};
    const t_plixerr err = jsonblob_read(text.c_str(), csym_dictionary, &value, why);
    if (err) {
        object_error(x, "clipboard JSON conversion: %s", why);
        return err;
    }
    if (!value)
        return -1; // valid JSON, but not a dictionary
    *out = (struct _dictionary *)value;
    return 0;
}

t_plixerr clipboard_fromdictionary_compress(object *, struct _dictionary *d, long compress)
{
    if (!d)
        return -1;
    t_handle h = nullptr;
    const t_plixerr err = dictionary_serializeblob(d, &h);
    if (err || !h) {
        // The serializer's handle is freed even when it reports an error, and a success without a
        // handle is turned into a failure.
        if (h)
            sysmem_freehandle(h);
        return err ? err : -1;
    }
    // The length is taken up to the terminating zero, so that byte does not go onto the clipboard.
    const long length = (long)std::strlen(*h);
    t_plixerr result;
    if (compress) {
        const std::string packed = plix_compression::compress(*h, length, true);
        result = put_text(packed.data(), (long)packed.size());
    } else {
        result = put_text(*h, length);
    }
    sysmem_freehandle(h);
    return result;
}

t_plixerr clipboard_fromdictionary(object *x, struct _dictionary *d)
{
    return clipboard_fromdictionary_compress(x, d, 0);
}

// Takes the text kept between the copytext words and the next "#E" in the older format and puts
// it, zero-terminated, in the caller's handle. Any other kind of clipboard text fails and leaves
// the handle as it was.
t_plixerr clipboard_getcopytext(object *, t_handle h)
{
    std::string text;
    if (!h || !read_text(text) || clipboard_textdatatype(text.data(), (long)text.size()) != CLIPBOARD_OLDTEXT)
        return -1;
    static const char k_line[] = "window clipboard copytext";
    const size_t at = text.find(k_line);
    if (at == std::string::npos)
        return -1;
    const size_t from = at + sizeof k_line; // one character past the words
    const size_t mark = from <= text.size() ? text.find("#E", from) : std::string::npos;
    if (mark == std::string::npos)
        return -1;
    // The character just before "#E" is dropped, then one quote at each end if present. With
    // copytext "hello";#E at the start of the text, from is 26 and mark is 34, so seven characters
    // are taken, "hello" with its quotes, and hello remains.
    std::string copy = mark >= from + 1 ? text.substr(from, mark - 1 - from) : std::string();
    if (!copy.empty() && copy.front() == '"')
        copy.erase(0, 1);
    if (!copy.empty() && copy.back() == '"')
        copy.pop_back();
    if (sysmem_resizehandle(h, (t_ptr_size)copy.size() + 1))
        return -1;
    std::memcpy(*h, copy.data(), copy.size());
    (*h)[copy.size()] = 0;
    return 0;
}

long clipboard_objectcount(object *)
{
    std::string text;
    read_text(text);
    cache &c = current(text);
    // Counted only when first asked for, since type queries do not need it. The reference points
    // into the static cache, so the count stays there for later calls until the mark or the text
    // changes.
    if (!c.counted) {
        c.count = clipboard_textobjectcount(text.data(), (long)text.size());
        c.counted = true;
    }
    return c.count;
}

long clipboard_clear(object *)
{
    return 0;
}

long clipboard_datatypes(object *)
{
    std::string text;
    read_text(text);
    return current(text).types;
}

// True when at least one of the bits is present, not only when all of them are.
long clipboard_hasdatatype(object *x, long bits)
{
    return (clipboard_datatypes(x) & bits) ? 1 : 0;
}

long clipboard_getdatasize(object *, long type)
{
    if (type == CLIPBOARD_IMAGE)
        return 0;
    std::string text;
    read_text(text);
    // Bytes of text without a terminator; clipboard_getdata makes the handle one byte larger than
    // this for the zero it adds.
    return (long)text.size();
}

t_plixerr clipboard_getimage(object *, struct _jsurface **out)
{
    if (!out || s_usememory)
        return -1;
    return systemclip_getimage(out);
}

// What out points to depends on type: the address of a surface pointer for an image, otherwise a
// handle that is resized to fit the text.
t_plixerr clipboard_getdata(object *x, void *out, long type)
{
    if (!out)
        return -1;
    if (type == CLIPBOARD_IMAGE)
        return clipboard_getimage(x, (struct _jsurface **)out);
    std::string text;
    if (!read_text(text))
        return -1;
    auto h = (t_handle)out;
    if (sysmem_resizehandle(h, (t_ptr_size)text.size() + 1))
        return -1;
    std::memcpy(*h, text.data(), text.size());
    (*h)[text.size()] = 0;
    return 0;
}

// Apart from refusing images, type is not used: the bytes are stored as they are and classified
// from their content when next queried. A size of 0 is accepted, with or without data.
t_plixerr clipboard_setdata(object *, long size, long type, const char *data)
{
    if (type == CLIPBOARD_IMAGE || size < 0 || (size > 0 && !data))
        return -1;
    return put_text(data, size);
}

void *clipboard_newfrom(object *x)
{
    assert(systhread_ismainthread());
    loadbang_clearqueue();
    const long types = clipboard_datatypes(x);
    // Tested before CLIPBOARD_TEXT, because patcher text carries that bit too and would otherwise
    // open in a text window. A clipboard with only an image, or with attributes and no boxes, does
    // not come in here.
    if (types & (CLIPBOARD_OLDTEXT | CLIPBOARD_FRAGMENT)) {
        // The user's default template is preferred; a bare patcher is made only when none can be
        // loaded.
        auto *p = templates_loaddefault(csym_box);
        if (!p)
            p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        if (!p) {
            object_error(x, "New From Clipboard: could not make a patcher");
            return nullptr;
        }
        // The paste runs inside a single named transaction. Without a controller this is passed
        // over and the patcher comes up without the clipboard's boxes.
        if (auto *c = (t_jpatchercontroller *)p->p_controller) {
            jpatchercontroller_begintransaction(c, "New From Clipboard");
            jpatchercontroller_paste(c);
            jpatchercontroller_endtransaction(c);
        }
        // The windows' untitled counter, reached as the patcher module reaches it.
        p->p_name = g_jpatcher_seams.window_nextuntitled();
        object_attr_setlong(p, csym_locked, 0);
        jpatcher_vis_unlocked(p);
        jpatcher_loadbang(p);
        loadbang_clearqueue();
        // Marked dirty after the loading steps, so the new patcher is returned as having unsaved
        // changes.
        jpatcher_dirty(p);
        return p;
    }
    if (types & CLIPBOARD_TEXT) {
        // Plain text opens in a new text window, made by class name: the editor sits above this layer.
        object *editor = class_getifloaded(csym_nobox, csym_jed) ? (object *)object_new(csym_nobox, csym_jed, nullptr, 0)
                                                                 : nullptr;
        if (!editor) {
            object_error(x, "New From Clipboard: no text window can be made here");
            return nullptr;
        }
        object_attr_setsym(editor, csym_title, g_jpatcher_seams.window_nextuntitled());
        atom rv;
        atom_setlong(&rv, 0);
        object_method_typed(editor, csym_paste, 0, nullptr, &rv);
        return editor;
    }
    return nullptr;
}

void clipboard_usememory(long on)
{
    s_usememory = on != 0;
    // Switching in either direction empties the memory text and drops the cache, because the marks
    // of the two clipboards come from unrelated counters and could happen to be equal.
    s_memory.clear();
    s_memorychanges++;
    s_cache = cache();
}

long clipboard_typecomputations(void)
{
    return s_computations;
}

long clipboard_initclass(void)
{
    static std::once_flag once;
    // Registration happens once however often this is called, which lets clipboard_new call it
    // every time instead of relying on start-up order.
    std::call_once(once, [] {
        plixclass *c = class_new("clipboard", PLIX_METHOD(clipboard_new), nullptr, (long)sizeof(object), nullptr,
                                 0);
        class_addmethod(c, PLIX_METHOD(clipboard_newfrom), "newfrom", 0);
        class_addmethod(c, PLIX_METHOD(clipboard_tobinbuf), "tobinbuf", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_frombinbuf), "frombinbuf", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_todictionary), "todictionary", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_fromdictionary), "fromdictionary", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_fromdictionary_compress), "fromdictionary_compress", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_getcopytext), "getcopytext", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_objectcount), "objectcount", 0); // also by message text
        class_addmethod(c, PLIX_METHOD(clipboard_clear), "clear", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_hasdatatype), "hasdatatype", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_datatypes), "datatypes", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_getdatasize), "getdatasize", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_getdata), "getdata", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_setdata), "setdata", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(clipboard_getimage), "getimage", A_CANT, 0);
        class_register(csym_nobox, c);
        s_class = c;
    });
    return 0;
}

object *clipboard_new(void)
{
    clipboard_initclass();
    return (object *)object_alloc(s_class);
}

} // extern "C"
