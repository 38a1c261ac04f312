/*
** Registering class tables (see classtable.h). Each row becomes exactly the calls a hand-written set-up
** would make, in row order, so a class set up from a table registers what its hand-written list did.
*/
#include "kernel/objects/classtable.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

void add_symbols(plixclass *c, const char *name, const t_classtable_attrattr &aa, const char *text)
{
    atom av[16];
    long n = 0;
    if (aa.kind == CLASSTABLE_SYMBOLS) {
        for (const char *p = text; n < 16;) {
            const char *bar = std::strchr(p, '|');
            std::string item = bar ? std::string(p, bar) : std::string(p);
            atom_setsym(av + n++, gensym(item.c_str()));
            if (!bar)
                break;
            p = bar + 1;
        }
    } else {
        atom_setsym(av + n++, gensym(text));
    }
    class_attr_addattr_atoms(c, name, aa.key, csym_symbol, aa.flags, n, av);
}

} // namespace

extern "C" {

long classtable_applies(const t_classtable_when *when, long setupflags)
{
    if (!when)
        return 1;
    if ((setupflags & when->all) != when->all)
        return 0;
    if (when->any && !(setupflags & when->any))
        return 0;
    return (setupflags & when->none) == 0;
}

void classtable_addattrs(plixclass *c, const t_classtable_attr *rows, long count, long setupflags,
                         classtable_translate_fn tr)
{
    assert(c && (rows || count == 0));
    for (long i = 0; i < count; i++) {
        const t_classtable_attr &r = rows[i];
        if (!classtable_applies(&r.when, setupflags))
            continue;
        symbol *type = gensym(r.type);
        object *a = r.size > 1 ? attr_offset_array_new(r.name, type, r.size, r.flags, r.get, r.set, 0, r.offset)
                               : attr_offset_new(r.name, type, r.flags, r.get, r.set, r.offset);
        assert(a);
        if (!a)
            continue;
        if (r.clip)
            attr_addfilterset_clip(a, r.clipmin, r.clipmax, 1, 1);
        if (class_addattr(c, a) != PLIX_ERR_NONE) {
            object_free(a);
            continue;
        }
        for (int k = 0; k < CLASSTABLE_MAXATTRATTRS && r.attrattrs[k].key; k++) {
            const t_classtable_attrattr &aa = r.attrattrs[k];
            switch (aa.kind) {
            case CLASSTABLE_PARSE:
                class_attr_addattr_parse(c, r.name, aa.key, gensym(aa.type), aa.flags, aa.text);
                break;
            case CLASSTABLE_TRANSLATED:
                add_symbols(c, r.name, aa, tr ? tr(aa.text) : aa.text);
                break;
            default:
                assert(aa.kind == CLASSTABLE_SYMBOL || aa.kind == CLASSTABLE_SYMBOLS);
                add_symbols(c, r.name, aa, aa.text);
                break;
            }
        }
    }
}

void classtable_addmessages(plixclass *c, const t_classtable_message *rows, long count, long setupflags)
{
    assert(c && (rows || count == 0));
    for (long i = 0; i < count; i++) {
        const t_classtable_message &m = rows[i];
        if (!classtable_applies(&m.when, setupflags))
            continue;
        const char *t = m.types;
        class_addmethod(c, m.fn, m.selector, int(t[0]), int(t[1]), int(t[2]), int(t[3]), int(t[4]), int(t[5]),
                        int(t[6]), 0);
        if (m.undocumented) {
            object *mo = class_getmethod_object(c, gensym(m.selector));
            if (mo)
                object_addattr_parse(mo, "undocumented", csym_long, 0, "1");
        }
    }
}

} // extern "C"
