/*
** Class texts: category and identifier to an interface text, read once from "plixelements.json" with each
** text passed through the translation table. Filled on the main thread at start-up, read-only afterwards;
** every failed look-up answers the identifier's own name, so callers always get a text.
*/
#include "data/translate/translate.h"
#include "data/data_private.h"
#include "data/translate/translate_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/seams.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// category -> identifier -> text (null: the identifier has no text)
std::unordered_map<symbol *, std::unordered_map<symbol *, symbol *>> s_classes;

using data_private::is_dictionary;

} // namespace

extern "C" {

void localize_init(void)
{
    short path = g_translation_seams.path_sysnameinpath("interfaces");
    if (path)
        localize_interface_fromfile("plixelements.json", path);
}

long localize_interface_fromfile(const char *name, short path)
{
    if (!name)
        return -1;
    std::string n(name, strnlen(name, 511));
    t_filehandle fh = nullptr;
    if (seam_path_opensysfile(n.c_str(), path, &fh, SEAM_PATH_READ_PERM) != 0 || !fh)
        return -1;
    sysfile_close(fh);
    return localize_interface_fromjsonfile(n.c_str(), path);
}

long localize_interface_fromjsonfile(const char *name, short path)
{
    t_dictionary *d = nullptr;
    long err = dictionary_read(name, path, &d);
    if (err || !d)
        return err ? err : -1;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("plixelements"), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
            if (av[i].a_type == A_OBJ && is_dictionary(av[i].a_w.w_obj))
                localize_class_fromdictionary(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj));
    object_free(d);
    return 0;
}

long localize_class_fromdictionary(t_dictionary *d)
{
    symbol *category = nullptr;
    if (!d || dictionary_getsym(d, gensym("class"), &category) != 0 || !category)
        return 0;
    auto &ids = s_classes[category];
    ids.clear();  // a category given twice keeps only its second list
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("elements"), &ac, &av) != 0)
        return 0;
    for (long i = 0; i < ac; i++) {
        if (av[i].a_type != A_OBJ || !is_dictionary(av[i].a_w.w_obj))
            continue;
        auto *e = reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj);
        symbol *id = nullptr, *label = nullptr;
        if (dictionary_getsym(e, gensym("id"), &id) != 0 || !id)
            continue;
        if (dictionary_getsym(e, gensym("label"), &label) != 0)
            label = nullptr;
        ids[id] = label ? symbol_tr(label) : nullptr;
    }
    return 0;
}

long localize_lookupstring(symbol *category, symbol *id, const char **text)
{
    const char *own = id ? id->s_name : "";
    if (text)
        *text = own;
    auto c = s_classes.find(category);
    if (c == s_classes.end())
        return -1;
    auto t = c->second.find(id);
    if (t == c->second.end() || !t->second)
        return -1;
    if (text)
        *text = t->second->s_name;
    return 0;
}

} // extern "C"

void localize_reset_for_tests(void)
{
    s_classes.clear();
}
