/*
** A dictionary's console text. Lines end in CR while they are written and every CR becomes LF at the end (also
** CRs that came from values), so a value's own line breaks show as line breaks. A dictionary that holds itself,
** directly or further down, is written by name where it recurs rather than entered again.
*/
#include "console/dictionary_text.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_dictionary(const atom &a)
{
    return a.a_type == A_OBJ && a.a_w.w_obj && object_classname(a.a_w.w_obj) == csym_dictionary;
}

void append_atom(std::string &out, atom *a)
{
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(1, a, &size, &text, 0) == PLIX_ERR_NONE && text)
        out += text;
    sysmem_freeptr(text);
}

/* One dictionary being written: its keys, the one whose value is being written and where in that value. */
struct Frame {
    t_dictionary *d;
    symbol **keys;
    long count;
    long k;                   /* the next key */
    long depth;
    atom *av;                 /* the value being written, when invalue */
    long ac;
    long i;                   /* its next atom */
    bool invalue;
    bool last_was_dictionary; /* its last atom was a dictionary written as lines of its own */
};

/* Opens d at depth: false when its keys cannot be had (it writes nothing then). */
bool enter(std::vector<Frame> &open, std::vector<t_dictionary *> &path, t_dictionary *d, long depth)
{
    Frame f{d, nullptr, 0, 0, depth, nullptr, 0, 0, false, false};
    if (dictionary_getkeys_ordered(d, &f.count, &f.keys) != PLIX_ERR_NONE)
        return false;
    open.push_back(f);
    path.push_back(d);
    return true;
}

/* The next atom of the value being written: a dictionary not written around it opens as lines of its own. */
void value_step(std::vector<Frame> &open, std::vector<t_dictionary *> &path, std::string &out)
{
    Frame &f = open.back();
    if (f.i >= f.ac) {
        if (!f.last_was_dictionary)
            out += '\r';
        f.invalue = false;
        return;
    }
    const long i = f.i++;
    atom *a = f.av + i;
    auto *sub = reinterpret_cast<t_dictionary *>(a->a_w.w_obj);
    f.last_was_dictionary = is_dictionary(*a) && std::find(path.begin(), path.end(), sub) == path.end();
    if (f.last_was_dictionary) {
        out += '\r';
        enter(open, path, sub, f.depth + 1);
        return;
    }
    if (is_dictionary(*a))
        out += csym_dictionary->s_name;
    else
        append_atom(out, a);
    if (i + 1 < f.ac)
        out += ' ';
}

/* Writes the lines of d, nested dictionaries indented under their keys, on a stack of its own (dictionaries
** may nest deeper than the machine's stack could follow); path holds the dictionaries being written. */
void dostringify(t_dictionary *top, std::string &out, std::vector<t_dictionary *> &path, long depth)
{
    std::vector<Frame> open;
    enter(open, path, top, depth);
    while (!open.empty()) {
        Frame &f = open.back();
        if (f.invalue) {
            value_step(open, path, out);
            continue;
        }
        if (f.k >= f.count) {
            dictionary_freekeys(f.d, f.count, f.keys);
            path.pop_back();
            open.pop_back();
            continue;
        }
        symbol *key = f.keys[f.k++];
        out.append(static_cast<size_t>(f.depth) * 3, ' ');
        out += key->s_name;
        out += ": ";
        f.ac = 0;
        f.av = nullptr;
        if (dictionary_getatoms_ext(f.d, key, 0, &f.ac, &f.av) != PLIX_ERR_NONE || f.ac <= 0 || !f.av) {
            out += '\r';
            continue;
        }
        f.i = 0;
        f.last_was_dictionary = false;
        f.invalue = true;
    }
}

} // namespace

void dictionary_dostringify(const struct _dictionary *d, std::string &out, long depth)
{
    if (!d)
        return;
    std::vector<t_dictionary *> path;
    dostringify(const_cast<t_dictionary *>(d), out, path, depth < 0 ? 0 : depth);
    assert(path.empty());
}

extern "C" t_plixerr dictionary_stringify(const struct _dictionary *d, char **str)
{
    if (!str)
        return PLIX_ERR_GENERIC;
    *str = nullptr;
    if (!d)
        return PLIX_ERR_GENERIC;
    std::string text;
    text.reserve(2048);
    std::vector<t_dictionary *> path;
    dostringify(const_cast<t_dictionary *>(d), text, path, 0);
    assert(path.empty());
    std::replace(text.begin(), text.end(), '\r', '\n');
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    char *block = reinterpret_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(text.size() + 1)));
    if (!block)
        return PLIX_ERR_GENERIC;
    std::memcpy(block, text.c_str(), text.size() + 1);
    *str = block;
    return PLIX_ERR_NONE;
}
