/*
** The video-library placeholder: stands in the names "glimr" and "gmr" until the separately loaded video
** library exists. Its first message loads the library by making one of the library's objects; once the
** library has bound its own object to "glimr", this message and every later one are forwarded there. The
** placeholder is never freed ("gmr" keeps pointing at it). Main thread: loading a bundle belongs there.
*/
#include "app/appobject/appobject.h"

#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>

namespace {

plixclass *s_glimrdummy_class = nullptr;

const char kLibraryClass[] = "gmr.matrix";

short shortcount(long ac)
{
    return static_cast<short>(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac));
}

} // namespace

extern "C" {

void glimrdummy_initclass(void)
{
    if (s_glimrdummy_class)
        return;
    plixclass *c = class_new("glimrdummy", PLIX_METHOD(glimrdummy_new), nullptr,
                             static_cast<long>(sizeof(t_glimrdummy)), nullptr, A_CANT, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(glimrdummy_anything), "anything", A_GIMME, 0);
    class_register(csym_nobox, c);
    s_glimrdummy_class = c;
}

void *glimrdummy_new(void)
{
    object *bound = ksym_glimr->s_thing;
    if (bound)
        return bound;
    if (!s_glimrdummy_class)
        return nullptr;
    t_glimrdummy *x = static_cast<t_glimrdummy *>(object_alloc(s_glimrdummy_class));
    if (x)
        x->initialised = 0;
    return x;
}

void glimrdummy_anything(t_glimrdummy *x, symbol *s, long ac, atom *av)
{
    assert(x && x->ob.o_magic == OB_MAGIC);
    symbol *glimr = ksym_glimr;
    if (x->initialised) {
        object *library = glimr->s_thing;
        if (library && library != &x->ob)
            typedmess(library, s, shortcount(ac), av);
        return;
    }

    // The library's bundle is looked for first, so that without it nothing is posted.
    const t_fourcc bundle = PLIX_FOURCC('i', 'L', 'a', 'X');
    char name[MAX_PATH_CHARS];
    std::strncpy(name, kLibraryClass, sizeof name - 1);
    name[sizeof name - 1] = 0;
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, &bundle, 1) != 0)
        return;

    object *loader = static_cast<object *>(newinstance(gensym(kLibraryClass), 0, nullptr));
    if (!loader) {
        post("glimrdummy: could not initialize Glimr");
        return;
    }
    object *library = glimr->s_thing;
    if (!library || library == &x->ob) {
        post("glimrdummy: could not initialize Glimr");
    } else {
        typedmess(library, s, shortcount(ac), av);
        x->initialised = 1;
    }
    freeobject(loader);
}

} // extern "C"
