/*
** The patcher of a console-side floating window (see windowpatcher.h).
*/
#include "console/windowpatcher.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"

#include <cassert>

// Writes the window's settings as attribute text, has it parsed into a dictionary, creates the
// patcher from that dictionary and then sets the lock and the scroll bars on the finished object.
struct _jpatcher *console_windowpatcher_new(const double *r, const char *title, const t_jrgba &bg)
{
    assert(systhread_ismainthread() && r && title);
    // The text is parsed back into atoms, so a title with blanks must be quoted to stay one value.
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f "
                                         "@presentation 0 @noedit 1 @toolbarid \"\"",
                                         r[0], r[1], r[2], r[3], mayquote(title), bg.red, bg.green, bg.blue,
                                         bg.alpha);
    if (!d)
        return nullptr;
    atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<struct _jpatcher *>(object_new_typed(csym_nobox, csym_jpatcher, 1, &a));
    // Comes before the null test so that the dictionary is released whether or not the patcher was
    // made.
    object_free(d);
    if (!p)
        return nullptr;
    object_attr_setlong(p, gensym("locked"), 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    return p;
}
