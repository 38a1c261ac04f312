/*
** The JSON text engine shared by the reader and writer classes (internal to src/data, C++ only).
** The reader half is a byte-driven push-down automaton: two constant tables, one token buffer, a stack of
** open containers whose atoms go straight into the values a sink makes. The writer half is the growable
** output text with the system's layout rules for strings and numbers. Neither half knows kernel classes:
** jsonreader.cpp and jsonwriter.cpp bind them to dictionaries, atom arrays and strings.
*/
#ifndef PLIX_KERNEL_TEXT_JSON_ENGINE_H
#define PLIX_KERNEL_TEXT_JSON_ENGINE_H

#include "kernel/text/jsonreader.h"
#include "kernel/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace plix_json {

/* Stack-entry modes. */
enum { MODE_TOP = 1, MODE_DICT = 2, MODE_KEY = 3, MODE_MEMBER = 5, MODE_ARRAY = 9 };

/* What the reader makes values with. Every object handed to a sink call belongs to the sink's value from
** then on; the engine frees only objects that it still holds when a parse fails. */
struct Sink {
    void *(*dictionary_new)(long slots);                              /* empty, unlocked read-only mode */
    t_plixerr (*dictionary_store)(void *dict, symbol *key, atom *v);  /* the dictionary owns v's object */
    void *(*atomarray_new)(long count, atom *atoms);                  /* owns the objects of its atoms */
    void *(*string_new)(const char *text);
    void (*object_free)(void *obj);
};

struct StackEntry {
    int mode;
    std::vector<atom> atoms;
};

/* Parse state: the reader object's fields, in their order, then the engine's own. */
struct ParseState {
    const unsigned char *text = nullptr;
    long length = 0;
    long position = 0;
    int state = 0;
    symbol *pendingkey = nullptr;
    std::vector<StackEntry> *stack = nullptr; /* open containers, top last; only during a parse */
    long error = 0;
    long line = 1;
    long linestart = 0;
    long column = 1;
    long modeatexit = -1;
    char *token = nullptr;
    long tokenlen = 0;
    long tokencap = 0;
    long escaped = 0;
    long sizingoff = 0;

    /* engine-only */
    long truncated = 0;       /* the text ended before the top-level value was complete */
    long toodeep = 0;         /* containers nested deeper than MAXDEPTH: how deep the text nests */
    long nesting = 0;         /* containers open */
    unsigned pendinghigh = 0; /* a \u high surrogate waiting for its low half */
    long depth = 0;           /* entries in use on the stack */
    std::vector<long> *sizes = nullptr; /* pre-scanned hash sizes of the dictionaries, by '{' position */
    size_t sizecursor = 0;
    enum { KEYCACHE = 256 };
    struct CachedKey {
        symbol *sym;
        long len;
    };
    CachedKey keycache[KEYCACHE] = {}; /* recent keys by a hash of their text, cleared for every parse */
};

/* The deepest nesting of objects and arrays a text may have (see jsonreader.h); deeper texts are refused. */
enum { MAXDEPTH = JSONREADER_MAXDEPTH };

/* Parses length bytes (a final zero byte excluded) and writes the top-level value to out on success.
** Answers 0, or -1 on a syntax error, on a text that ends before the value is complete, on nesting deeper
** than MAXDEPTH, or when memory runs out; out is then left as it was. */
long parse(ParseState &ps, const Sink &sink, const char *text, long length, atom *out);

/* The description of the last parse's error, written whole into buf (at most bufsize bytes, terminated). */
void errorstring(const ParseState &ps, const char *text, char *buf, size_t bufsize);

/* Frees whatever a parse left (stack and token buffer). */
void release(ParseState &ps, const Sink &sink);

/* Hash-table slots for a dictionary with that many keys at its first level (the large-text rule). */
long slots_for_keys(long colons);

/* Size of a buffer that always holds an error description. */
enum { ERRORSTRING_SIZE = 1024 };

/* ---- Writer text ------------------------------------------------------------------------------------ */

/* The writer's output: a handle, always zero-terminated, grown by doubling. data is *h, refreshed after
** every resize. A growth refused once marks it failed for good: every later append and the trim are
** refused too, so a text with a piece missing is never taken for a whole one. */
struct Output {
    t_handle h = nullptr; /* 1 byte at first */
    char *data = nullptr;
    long length = 0;
    long capacity = 0;
    bool failed = false;
};

bool out_init(Output &o);
void out_free(Output &o);
bool out_trim(Output &o);                               /* the handle cut to the text and its zero byte */
/* For tests: an append that would make any output hold more than bytes (its zero byte included) is refused
** as when memory runs out (0: none). */
void out_refuse_beyond(long bytes);
bool out_append(Output &o, const char *s, long n);
bool out_indent(Output &o, long depth);                 /* depth tabs, at most 511 */
bool out_string(Output &o, const char *s);              /* a JSON string; null writes "" */
/* A dictionary member up to its value: ",\n" when comma, depth tabs (at most 511), the key and " : ". */
bool out_member_head(Output &o, bool comma, long depth, const char *key);
/* The same with the key already written as a JSON string (quotes included), n bytes of it. */
bool out_member_head_quoted(Output &o, bool comma, long depth, const char *quoted, long n);
/* Room for n more bytes and the zero byte, made at once (false, and the output failed, when memory ran out). */
bool out_room(Output &o, long n);
/* Text written in place: out_claim makes room for n more bytes and the zero byte as appends do and answers
** where they go (null when memory ran out); out_commit ends the text at end, at most n bytes further, with
** its zero byte (false, and the output failed, past the bound tests set). */
char *out_claim(Output &o, long n);
bool out_commit(Output &o, char *end);
/* The most bytes one byte of text takes in a JSON string ("\u00XX"). */
enum { ESCAPE_MAX = 6 };
/* Writes the len bytes of s as a JSON string at p, which has room for ESCAPE_MAX * len + 2 bytes; answers the
** end. */
char *put_quoted(char *p, const char *s, size_t len);
bool out_long(Output &o, t_atom_long v);                /* "%lld" */
/* A double in the writer's form; answers false (and writes "0.") for inf and nan. */
bool out_float(Output &o, t_atom_float v, bool *outofrange);
/* Formats a double as the writer does into buf (at least FLOATBUF bytes); answers the length. */
enum { FLOATBUF = 400 };
long format_float(char *buf, t_atom_float v);

} // namespace plix_json

#endif
