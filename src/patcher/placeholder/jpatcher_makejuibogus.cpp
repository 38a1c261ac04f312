/*
** The patcher's way out when a box's class cannot be made: a "juibogus" box made from a copy of the box
** dictionary, so that everything the dictionary said survives and is saved back. The caller's dictionary is
** never changed; the copy lives only while the box is made. Main thread only.
*/
#include "patcher/patcher_services.h"

#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"


namespace {

const char *no_such_object_format()
{
    static const char *const fmt = "%s: no such object";
    return translation_checkformat(fmt, g_jpatcher_seams.str_tr(fmt));
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_jbox *jpatcher_makejuibogus(t_jpatcher *x, symbol *classname, struct _dictionary *d)
{
    if (!x)
        return nullptr;
    t_dictionary *copy = d ? dictionary_clone(d) : dictionary_new();
    if (!copy)
        return nullptr;
    dictionary_readonly(copy, 1);
    // The patcher rides along as a reference: the copy must not free it.
    dictionary_appendobject_flags(copy, csym_pound_P, reinterpret_cast<object *>(x), DICTIONARY_FLAG_REF);
    if (classname)
        dictionary_appendsym(copy, csym_realclass, classname);
    atom a;
    atom_setobj(&a, reinterpret_cast<object *>(copy));
    auto *b = static_cast<t_jbox *>(object_new_typed(csym_box, csym_juibogus, 1, &a));
    dictionary_chuckentry(copy, csym_pound_P);
    object_free(copy);
    if (!b)
        return nullptr;
    b->b_bogus = 1;
    object_error(reinterpret_cast<object *>(b), no_such_object_format(),
                 classname && classname->s_name ? classname->s_name : "");
    return b;
}

PLIX_EXTERN_C_END
