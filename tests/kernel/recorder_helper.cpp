// The message recorder of the message-text tests.
#include "kernel/recorder_helper.h"

#include <mutex>

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

// Keeps each message sent to a recorder as one line of text in the recorder's own list. A single
// "anything" method takes the messages, and the list is created in recorder_new and deleted by the
// class's free method.
plixclass *g_class = nullptr;

void *rec_anything(recorder *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    // One space goes before each atom, so a message without arguments is just its name.
    for (long i = 0; i < ac; i++) {
        line += ' ';
        line += atom_string(&av[i]);
    }
    x->got->push_back(line);
    return x;
}

void rec_free(recorder *x)
{
    delete x->got;
}

} // namespace

recorder *recorder_new()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_class = class_new("text_recorder", nullptr, PLIX_METHOD(rec_free), sizeof(recorder), nullptr, 0);
        class_addmethod(g_class, PLIX_METHOD(rec_anything), "anything", A_GIMME, 0);
    });
    recorder *r = static_cast<recorder *>(object_alloc(g_class));
    r->got = new std::vector<std::string>;
    return r;
}

void recorder_bind(const char *name, recorder *r)
{
    // Replaces whatever the symbol was bound to before.
    gensym(name)->s_thing = reinterpret_cast<object *>(r);
}
