/*
** The JSON reader class: the automaton of json_engine.cpp bound to dictionaries, atom arrays and strings.
** A reader keeps only its pending key and its last error between parses; the stack and token buffer live
** for one parse.
*/
#include "kernel/text/jsonreader.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/text/json_engine.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstring>
#include <mutex>
#include <new>

// Turns JSON text into kernel values by handing the shared parse engine a table of callbacks that
// build dictionaries, atom arrays and strings. Each reader object owns one heap-allocated parse
// state, made with the reader and released with it. Parsing goes through that state, and a later
// request for the error text reads it again, so the description belongs to the reader's latest
// parse. Nothing here locks the state, so a reader serves one parse at a time. The section
// skippers at the end are plain character scans that need no reader.
struct _jsonreader {
    object ob;
    plix_json::ParseState *ps;
};

namespace {

plixclass *s_jsonreader_class;

void *sink_dictionary_new(long slots)
{
    return dictionary_new_unlocked(slots);
}

t_plixerr sink_dictionary_store(void *d, symbol *key, atom *v)
{
    // The engine has given up v by now, so when the store fails its object must be freed here or
    // it would leak.
    t_plixerr r = dictionary_appendatom((t_dictionary *)d, key, v);
    if (r && v->a_type == A_OBJ && v->a_w.w_obj)
        object_free(v->a_w.w_obj);
    return r;
}

void *sink_atomarray_new(long count, atom *atoms)
{
    t_atomarray *a = atomarray_new(count, atoms);
    if (!a)
        return nullptr;
    if (count > 0 && a->ac != count) { /* no memory for the atoms */
        object_free(a);
        return nullptr;
    }
    // Set only once the array is known to be complete: from here on, freeing the array also frees
    // the objects its atoms hold.
    atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return a;
}

void *sink_string_new(const char *text) { return string_new(text); }

void sink_object_free(void *o) { object_free(o); }

// Filled by position, so the order must match the fields of Sink.
const plix_json::Sink kSink = {sink_dictionary_new, sink_dictionary_store, sink_atomarray_new, sink_string_new,
                               sink_object_free};

void jsonreader_free(t_jsonreader *x)
{
    // ps is null when jsonreader_new could not allocate the state and frees the half-made reader.
    if (x->ps) {
        plix_json::release(*x->ps, kSink);
        delete x->ps;
        x->ps = nullptr;
    }
}

} // namespace

extern "C" {

long jsonreader_initclass(void)
{
    static std::once_flag once;
    // Threads that arrive during the first call wait here, so none returns before
    // s_jsonreader_class is set.
    std::call_once(once, [] {
        plixclass *c = class_new("jsonreader", PLIX_METHOD(jsonreader_new), PLIX_METHOD(jsonreader_free),
                                 (long)sizeof(t_jsonreader), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonreader_parse), "parse", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonreader_parse_len), "parse_len", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(jsonreader_errorstring), "errorstring", A_CANT, 0);
        class_register(csym_nobox, c);
        s_jsonreader_class = c;
    });
    return 0;
}

t_jsonreader *jsonreader_new(void)
{
    jsonreader_initclass();
    dictionary_initclass();
    auto *x = (t_jsonreader *)object_alloc(s_jsonreader_class);
    if (!x)
        return nullptr;
    x->ps = new (std::nothrow) plix_json::ParseState();
    if (!x->ps) {
        object_free(x);
        return nullptr;
    }
    return x;
}

t_plixerr jsonreader_parse(t_jsonreader *x, const char *text, atom *result)
{
    // Checked before the call below because strlen must not be given null.
    if (!x || !text || !result)
        return PLIX_ERR_GENERIC;
    return jsonreader_parse_len(x, text, (long)std::strlen(text), result);
}

t_plixerr jsonreader_parse_len(t_jsonreader *x, const char *text, long length, atom *result)
{
    if (!x || !text || !result)
        return PLIX_ERR_GENERIC;
    return plix_json::parse(*x->ps, kSink, text, length, result);
}

t_plixerr jsonreader_errorstring(t_jsonreader *x, const char *text, char *buf)
{
    if (!x || !buf)
        return PLIX_ERR_GENERIC;
    plix_json::errorstring(*x->ps, text, buf, JSONREADER_ERRORSTRING_SIZE);
    return PLIX_ERR_NONE;
}

// Counts only the given pair, which must be two different characters. For {"a":"}"},1 the depth
// becomes 1 at the first brace, the quoted brace is passed over, and the last brace brings it to
// 0, so the answer points at the comma.
const char *json_skipsection(const char *text, char open, char close)
{
    if (!text || *text != open)
        return nullptr;
    long depth = 0;
    bool quoted = false;
    for (const char *p = text; *p; p++) {
        char c = *p;
        if (quoted) {
            if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == open) {
            depth++;
        } else if (c == close) {
            if (--depth == 0)
                return p + 1;
        }
    }
    return nullptr;
}

const char *json_skipobject(const char *text) { return json_skipsection(text, '{', '}'); }

} // extern "C"
