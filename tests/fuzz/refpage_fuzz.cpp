// Reference pages over any bytes, as a page file on the search path is read: the reader either refuses the
// page with a reason that names a line, or answers a dictionary of exactly the page's form: "digest" and
// "description" symbols and the known sections, each a dictionary of entries holding only "digest",
// "displayname" and "description" symbols ("seealsos" one level deeper, by kind), every description being
// bytes of the input as written. The same bytes as a class name become one file name of the folder searched,
// or none: no folder separator, no leading dot, and the name given back whole by undoing the percent form.
#include "fuzz_support.h"

#include "files/files.h"
#include "files/refpages/classinfo.h"

#include "data/xml/refpage_xml.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool one_of(symbol *s, const char *const *names)
{
    for (; *names; names++)
        if (std::strcmp(s->s_name, *names) == 0)
            return true;
    return false;
}

void check_symbol(t_dictionary *d, symbol *key, const std::string &input, bool markup)
{
    symbol *value = nullptr;
    FUZZ_CHECK(dictionary_getsym(d, key, &value) == PLIX_ERR_NONE && value);
    if (markup)
        FUZZ_CHECK(input.find(value->s_name) != std::string::npos);
}

t_dictionary *dict_at(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    FUZZ_CHECK(dictionary_getdictionary(d, key, &o) == PLIX_ERR_NONE && o);
    return (t_dictionary *)o;
}

template <typename F> void each_key(t_dictionary *d, F f)
{
    long n = 0;
    symbol **keys = nullptr;
    FUZZ_CHECK(dictionary_getkeys_ordered(d, &n, &keys) == PLIX_ERR_NONE);
    for (long i = 0; i < n; i++)
        f(keys[i]);
    if (keys)
        dictionary_freekeys(d, n, keys);
}

void check_entries(t_dictionary *section, const std::string &input)
{
    static const char *const fields[] = {"digest", "displayname", "description", nullptr};
    each_key(section, [&](symbol *name) {
        FUZZ_CHECK(name->s_name[0] != 0);
        t_dictionary *entry = dict_at(section, name);
        each_key(entry, [&](symbol *field) {
            FUZZ_CHECK(one_of(field, fields));
            check_symbol(entry, field, input, std::strcmp(field->s_name, "description") == 0);
        });
    });
}

/* The class name up to the input's first zero byte, filed as a page. */
void check_filename(const std::string &input)
{
    const std::string name = input.substr(0, input.find('\0'));
    char file[MAX_FILENAME_CHARS];
    if (refpage_filename(name.c_str(), file, (long)sizeof file) != 0) {
        FUZZ_CHECK(file[0] == 0);
        FUZZ_CHECK(name.empty() || name[0] == '.' || name.size() * 3 + 13 > sizeof file);
        return;
    }
    const std::string out = file, suffix = ".plixref.xml";
    FUZZ_CHECK(out.find('/') == std::string::npos && out.find('\\') == std::string::npos && out[0] != '.');
    FUZZ_CHECK(out.size() > suffix.size() && out.compare(out.size() - suffix.size(), suffix.size(), suffix) == 0);
    std::string back;
    for (size_t i = 0; i + suffix.size() < out.size(); i++) {
        if (out[i] != '%') {
            back += out[i];
            continue;
        }
        FUZZ_CHECK(i + 2 + suffix.size() < out.size());
        back += (char)std::stoi(out.substr(i + 1, 2), nullptr, 16);
        i += 2;
    }
    FUZZ_CHECK(back == name);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    check_filename(input);
    std::string error;
    t_dictionary *page = refpage_parse(input.data(), input.size(), error);
    if (!page) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0 || error.rfind("a page of ", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(error.empty());
    static const char *const sections[] = {"inlets", "outlets", "objargs", "methods", "attributes", "tags",
                                           nullptr};
    each_key(page, [&](symbol *key) {
        if (std::strcmp(key->s_name, "digest") == 0 || std::strcmp(key->s_name, "description") == 0)
            check_symbol(page, key, input, std::strcmp(key->s_name, "description") == 0);
        else if (std::strcmp(key->s_name, "seealsos") == 0) {
            t_dictionary *groups = dict_at(page, key);
            each_key(groups, [&](symbol *kind) {
                FUZZ_CHECK(kind->s_name[0] != 0);
                check_entries(dict_at(groups, kind), input);
            });
        } else {
            FUZZ_CHECK(one_of(key, sections));
            check_entries(dict_at(page, key), input);
        }
    });
    object_free(page);
    return 0;
}
