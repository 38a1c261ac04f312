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

/* Writes the lines of d at depth; path holds the dictionaries being written around it. */
void dostringify(t_dictionary *d, std::string &out, long depth, std::vector<t_dictionary *> &path)
{
    long count = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &count, &keys) != PLIX_ERR_NONE)
        return;
    path.push_back(d);
    for (long k = 0; k < count; k++) {
        out.append(static_cast<size_t>(depth) * 3, ' ');
        out += keys[k]->s_name;
        out += ": ";
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms_ext(d, keys[k], 0, &ac, &av) != PLIX_ERR_NONE || ac <= 0 || !av) {
            out += '\r';
            continue;
        }
        bool last_was_dictionary = false;
        for (long i = 0; i < ac; i++) {
            auto *sub = reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj);
            last_was_dictionary = is_dictionary(av[i]) && std::find(path.begin(), path.end(), sub) == path.end();
            if (last_was_dictionary) {
                out += '\r';
                dostringify(sub, out, depth + 1, path);
                continue;
            }
            if (is_dictionary(av[i]))
                out += csym_dictionary->s_name;
            else
                append_atom(out, av + i);
            if (i + 1 < ac)
                out += ' ';
        }
        if (!last_was_dictionary)
            out += '\r';
    }
    path.pop_back();
    dictionary_freekeys(d, count, keys);
}

} // namespace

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
    dostringify(const_cast<t_dictionary *>(d), text, 0, path);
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
