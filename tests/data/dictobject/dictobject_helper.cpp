// Test doubles for the dict box tests: small classes of their own, registered once in "nobox".
#include "data/dictobject/dictobject_helper.h"

#include <cstddef>
#include <sstream>

#include "kernel/atoms_helper.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

struct t_logger {
    object ob;
    std::vector<std::string> *log;
};

struct t_fakepatcher {
    object ob;
    char dirty;
};

void logger_free(t_logger *x)
{
    delete x->log;
}

void logger_anything(t_logger *x, symbol *s, long ac, atom *av)
{
    std::string line = s ? s->s_name : "";
    if (ac > 0)
        line += " " + atoms_text(ac, av);
    x->log->push_back(line);
}

void logger_int(t_logger *x, t_atom_long n)
{
    x->log->push_back("int " + std::to_string((long long)n));
}

void logger_bang(t_logger *x)
{
    x->log->push_back("bang");
}

void logger_notify(t_logger *x, symbol *, symbol *msg, void *, void *)
{
    x->log->push_back(msg ? msg->s_name : "");
}

plixclass *logger_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("dicttest_logger", nullptr, PLIX_METHOD(logger_free), (long)sizeof(t_logger),
                                 nullptr, 0);
        class_addmethod(k, PLIX_METHOD(logger_anything), "anything", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(logger_anything), "list", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(logger_int), "int", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(logger_bang), "bang", 0);
        class_addmethod(k, PLIX_METHOD(logger_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

object *new_logger()
{
    t_logger *x = static_cast<t_logger *>(object_alloc(logger_class()));
    x->log = new std::vector<std::string>;
    return &x->ob;
}

plixclass *fakepatcher_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("dicttest_patcher", nullptr, nullptr, (long)sizeof(t_fakepatcher), nullptr, 0);
        object *a = attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr,
                                    (long)offsetof(t_fakepatcher, dirty));
        class_addattr(k, a);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

} // namespace

DictRecv::DictRecv() : o(new_logger()) {}
DictRecv::~DictRecv() { object_free(o); }
std::vector<std::string> &DictRecv::log() { return *reinterpret_cast<t_logger *>(o)->log; }
std::string DictRecv::take()
{
    std::string out;
    for (const std::string &l : log())
        out += (out.empty() ? "" : "\n") + l;
    log().clear();
    return out;
}

DictListener::DictListener() : o(new_logger()) {}
DictListener::~DictListener() { object_free(o); }
void DictListener::listen(void *server) { object_attach_byptr_register(o, server, csym_nobox); }
std::vector<std::string> &DictListener::log() { return *reinterpret_cast<t_logger *>(o)->log; }

FakePatcher::FakePatcher() : o(static_cast<object *>(object_alloc(fakepatcher_class()))) {}
FakePatcher::~FakePatcher() { object_free(o); }
long FakePatcher::dirty() const { return reinterpret_cast<t_fakepatcher *>(o)->dirty; }

std::vector<std::string> split_words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

DictBox::DictBox(const std::string &args)
{
    std::vector<atom> av = word_atoms(split_words(args));
    x = static_cast<t_dictobj *>(
        object_new_typed(csym_box, gensym("dict"), (long)av.size(), av.empty() ? nullptr : av.data()));
    if (x)
        for (long i = 0; i < 4; i++)
            outlet_add(outlet_nth(&x->d_ob, i), out[i].o);
}

DictBox::~DictBox()
{
    if (x)
        object_free(x);
}

void DictBox::send(const std::string &message, int inlet)
{
    std::vector<std::string> words = split_words(message);
    if (words.empty() || !x)
        return;
    std::vector<atom> av = word_atoms(std::vector<std::string>(words.begin() + 1, words.end()));
    object *to = inlet == 1 ? static_cast<object *>(x->d_proxy) : &x->d_ob;
    typedmess(to, gensym(words[0].c_str()), (short)av.size(), av.empty() ? nullptr : av.data());
}
