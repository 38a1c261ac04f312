/*
** The "eventreporter" box, which shows users the event their message arrived in, and the global event
** notifier, the one object key and MIDI input notify through. Both are made once; the notifier lives for the
** whole run in the thing of "##eventnotifier##".
*/
#include "kernel/services/eventcontext.h"
#include "kernel/attributes/objattr.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/ports/stackguard.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <mutex>

namespace {

// The object header comes first, so a pointer to the box can be handled as a plain object, as
// eventreporter_anything does to reach the outlet.
typedef struct _eventreporter {
    object r_ob;
} t_eventreporter;

plixclass *s_reporterclass = nullptr;

symbol *none()
{
    return csym_angle_none;
}

// A missing attribute gives the empty name rather than null, so callers can test s_name[0]
// directly.
symbol *attr_sym(object *x, const char *name)
{
    symbol *s = object_attr_getsym(x, gensym(name));
    return s ? s : csym_emptyname;
}

object *attr_obj(object *x, const char *name)
{
    return object_attr_getobj(x, gensym(name));
}

using obex_private::valid;

symbol *project_name(object *project)
{
    symbol *name = attr_sym(project, "name");
    return name->s_name[0] ? name : ksym_project_untitled;
}

void *eventreporter_new(symbol *, long, atom *)
{
    auto *x = static_cast<t_eventreporter *>(object_alloc(s_reporterclass));
    if (x)
        outlet_new(x, nullptr);
    return x;
}

} // namespace

extern "C" {

const char *eventcontext_kindname(int64_t kind)
{
    // The kind number is the index, so the order must follow EVENTCONTEXT_KIND_UNKNOWN (0) to
    // EVENTCONTEXT_KIND_LOADING (8). Kind 2 gives "class_ui"; kinds 9 and -1 both fall outside and
    // give "class_other".
    static const char *const names[] = {"class_unknown", "class_startup", "class_ui",
                                        "class_queue",   "class_scheduler", "class_sysqueue",
                                        "class_audio",   "class_midi",      "class_loading"};
    return kind >= 0 && kind <= 8 ? names[kind] : "class_other";
}

const char *eventcontext_variantname(int64_t variant)
{
    // Variants are matched by exact value, not by range: 0x301 reports "variant_entertext" and
    // isn't folded into keyboard (0x300), while 0x304 gives "variant_other".
    switch (variant) {
    case EVENTCONTEXT_VARIANT_NONE: return "variant_none";
    case EVENTCONTEXT_VARIANT_COMMAND: return "variant_command";
    case EVENTCONTEXT_VARIANT_MOUSE: return "variant_mouse";
    case EVENTCONTEXT_VARIANT_KEYBOARD: return "variant_keyboard";
    case EVENTCONTEXT_VARIANT_ENTERTEXT: return "variant_entertext";
    case EVENTCONTEXT_VARIANT_PAINT: return "variant_paint";
    case EVENTCONTEXT_VARIANT_WINDOW: return "variant_window";
    case EVENTCONTEXT_VARIANT_CONSTRUCTION: return "variant_construction";
    case EVENTCONTEXT_VARIANT_LOADBANG: return "variant_loadbang";
    case EVENTCONTEXT_VARIANT_PLIXTILDE: return "variant_plixtilde";
    case EVENTCONTEXT_VARIANT_TQXD: return "variant_tqxd";
    default: return "variant_other";
    }
}

long global_eventnotifier_init(void)
{
    static std::once_flag once;
    static long result = 0;
    // Threads that arrive during the first call wait for it to finish, so they read the final
    // result. A failed class_new also uses up the flag: later calls return 0 without trying again.
    std::call_once(once, [] {
        // There is no constructor because the single instance is allocated directly below. The
        // free method is an empty function, as the notifier owns nothing beyond its object header.
        plixclass *c = class_new("##global_eventnotifier##", nullptr, PLIX_METHOD(+[](object *) {}),
                                 sizeof(object), nullptr, 0);
        if (!c)
            return;
        class_register(csym_nobox, c);
        ksym_pound_eventnotifier->s_thing = static_cast<object *>(object_alloc(c));
        result = 1;
    });
    return result;
}

void eventreporter_init(void)
{
    // The class pointer serves both as the once guard and as what eventreporter_new allocates
    // from, so this must run before a box is made.
    if (s_reporterclass)
        return;
    plixclass *c = class_new("eventreporter", PLIX_METHOD(eventreporter_new), nullptr, sizeof(t_eventreporter),
                             nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(eventreporter_anything), "anything", A_GIMME, 0);
    class_register(csym_box, c);
    s_reporterclass = c;
}

// The message and its arguments are ignored; what goes out depends only on the context current on
// the calling thread. The six atoms keep fixed positions: kind, variant, data, class, patcher,
// project.
void eventreporter_anything(object *x, symbol *, long, atom *)
{
    atom out[6];
    t_eventcontext *e = eventcontext_get();
    if (!e) {
        object_post(x, "no event context");
        atom_setsym(&out[0], none());
        atom_setsym(&out[1], none());
        // Data stays an integer even without a context, so a patch that unpacks the list by
        // position finds the same types in both cases.
        atom_setlong(&out[2], 0);
        for (int i = 3; i < 6; i++)
            atom_setsym(&out[i], none());
        outlet_anything(x->o_outlet, ksym_event, 6, out);
        return;
    }
    atom_setsym(&out[0], gensym(eventcontext_kindname(e->e_kind)));
    atom_setsym(&out[1], gensym(eventcontext_variantname(e->e_variant)));
    atom_setlong(&out[2], static_cast<t_atom_long>(e->e_data));

    object *o = e->e_object;
    symbol *classname = none(), *patchername = none(), *projectname = none();
    if (valid(o)) {
        classname = object_classname(o);
        if (object *patcher = object_top_patcher(o)) {
            symbol *file = attr_sym(patcher, "filename");
            patchername = file->s_name[0] ? file : ksym_patcher_untitled;
            object *project = attr_obj(patcher, "project");
            if (valid(project))
                projectname = project_name(project);
        } else if (object_classname(o) == ksym_project) {
            projectname = project_name(o);
        }
    }
    atom_setsym(&out[3], classname);
    atom_setsym(&out[4], patchername);
    atom_setsym(&out[5], projectname);
    outlet_anything(x->o_outlet, ksym_event, 6, out);
}

} // extern "C"
