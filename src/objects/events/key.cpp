/*
** key and keyup: every object of a class reports the same keys. Each class owns four free-standing shared
** outlets (made with its first object, kept for the run); each object's outlets are connections of them, so one
** message through a shared outlet leaves through every object's matching outlet. Main thread. Invariant: an
** object's four outlets are connected to the shared ones from construction to free.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>

namespace {

using objects_private::ASSIST_SIZE;

enum { KEY_OUTLETS = 4 };

/* Modifier bits of the kernel word that key objects read. */
enum { MOD_COMMAND = 1, MOD_SHIFT = 2, MOD_CONTROL = 4, MOD_OPTION = 8, MOD_FURTHER = 256, MOD_SILENT = 512 };

typedef struct _key {
    object k_ob;
    t_outlet *k_out[KEY_OUTLETS];   /* leftmost first: character, key code, modifiers, kernel key code */
} t_key;

/* One of the two classes with its shared outlets (leftmost first), null until its first object. */
struct keyclass {
    plixclass *c;
    t_outlet *shared[KEY_OUTLETS];
    const char *word;               /* "Pressed" or "Released" */
};

keyclass s_down = {nullptr, {nullptr, nullptr, nullptr, nullptr}, "Pressed"};
keyclass s_up = {nullptr, {nullptr, nullptr, nullptr, nullptr}, "Released"};

keyclass *kind_of(t_key *x)
{
    return object_class(x) == s_down.c ? &s_down : &s_up;
}

void *key_make(keyclass *k)
{
    assert(systhread_ismainthread());
    class_setnoinlet(k->c);
    if (!k->shared[0]) {
        // All four or none: the entry points read shared[0] as "the outlets exist".
        t_outlet *made[KEY_OUTLETS] = {nullptr, nullptr, nullptr, nullptr};
        for (long i = 0; i < KEY_OUTLETS; i++)
            if (!(made[i] = outlet_new(nullptr, "int"))) {
                for (long j = 0; j < i; j++)
                    object_free(made[j]);
                return nullptr;
            }
        for (long i = 0; i < KEY_OUTLETS; i++)
            k->shared[i] = made[i];
    }
    auto *x = (t_key *)object_alloc(k->c);
    if (!x)
        return nullptr;
    for (long i = KEY_OUTLETS - 1; i >= 0; i--)   // right to left
        x->k_out[i] = outlet_new(x, "int");
    for (long i = 0; i < KEY_OUTLETS; i++)
        outlet_add(k->shared[i], (object *)x->k_out[i]);
    return x;
}

void *key_new(void) { return key_make(&s_down); }
void *keyup_new(void) { return key_make(&s_up); }

void key_free(t_key *x)
{
    keyclass *k = kind_of(x);
    for (long i = 0; i < KEY_OUTLETS; i++)
        outlet_rm(k->shared[i], (object *)x->k_out[i]);
}

void key_assist(t_key *x, void *, long kind, long n, char *text)
{
    static const char *const what[KEY_OUTLETS] = {"ASCII Code", "Platform-Specific Keyboard Code", "Modifier Keys",
                                                  "Platform-Independent Keyboard Code"};
    if (kind == 2 && n >= 0 && n < KEY_OUTLETS)
        std::snprintf(text, ASSIST_SIZE, "%s of Key %s", what[n], kind_of(x)->word);
}

long key_keyboard(t_key *)
{
    return 1;
}

/* The modifier word of older key objects. */
t_atom_long legacy_modifiers(long m)
{
    t_atom_long out = 0;
    if (m & MOD_COMMAND)
        out += 256;
    if (m & MOD_SHIFT)
        out += 512;
    if (m & MOD_FURTHER)
        out += 1024;
    if (m & MOD_OPTION)
        out += 2048;
    if (m & MOD_CONTROL)
        out += 4096;
    return out;
}

/* Right to left through the shared outlets. */
void plix_dounicodekey(keyclass *k, long character, long keycode, long modifiers, long kernelkeycode)
{
    if (modifiers & MOD_SILENT)
        return;
    outlet_int(k->shared[3], kernelkeycode);
    outlet_int(k->shared[2], legacy_modifiers(modifiers));
    if (keycode != -1)
        outlet_int(k->shared[1], keycode);
    if (character != 0)
        outlet_int(k->shared[0], character);
}

long key_event(keyclass *k, const char *message, long character, long keycode, long modifiers, long kernelkeycode,
               long flags)
{
    assert(systhread_ismainthread());
    if (object *notifier = ksym_pound_eventnotifier->s_thing) {
        long values[KEY_OUTLETS] = {character, keycode, modifiers, kernelkeycode};
        object_notify(notifier, gensym(message), values);
    }
    if (flags & 1)
        return 1;
    if (!k->shared[0])
        return 0;
    plix_dounicodekey(k, character, keycode, modifiers, kernelkeycode);
    return 1;
}

plixclass *key_class(const char *name, method make)
{
    plixclass *c = class_new(name, make, PLIX_METHOD(key_free), (long)sizeof(t_key), nullptr, 0);
    if (!c)
        return nullptr;
    class_addmethod(c, PLIX_METHOD(key_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(key_keyboard), "(keyboard)", A_CANT, 0);
    if (object *mo = class_getmethod_object(c, psym__keyboard_))
        object_addattr_parse(mo, "documentable", csym_long, 0, "1");
    class_register(csym_box, c);
    return c;
}

} // namespace

extern "C" {

void key_setup(void)
{
    if (s_down.c)
        return;
    s_down.c = key_class("key", PLIX_METHOD(key_new));
    s_up.c = key_class("keyup", PLIX_METHOD(keyup_new));
}

long plix_unicodekeydown_flags(long character, long keycode, long modifiers, long kernelkeycode, long flags)
{
    return key_event(&s_down, "key", character, keycode, modifiers, kernelkeycode, flags);
}

long plix_unicodekeydown(long character, long keycode, long modifiers, long kernelkeycode)
{
    return plix_unicodekeydown_flags(character, keycode, modifiers, kernelkeycode, 0);
}

long plix_unicodekeyup_flags(long character, long keycode, long modifiers, long kernelkeycode)
{
    return key_event(&s_up, "keyup", character, keycode, modifiers, kernelkeycode, 0);
}

long plix_unicodekeyup(long character, long keycode, long modifiers, long kernelkeycode)
{
    return plix_unicodekeyup_flags(character, keycode, modifiers, kernelkeycode);
}

} // extern "C"
