/*
** Simple preferences: one free-form dictionary for the whole process, read from the preferences folder at
** early start-up and written back whole once per main-queue run after any top-level key was stored.
** Removing a key or changing a nested dictionary writes nothing until the next top-level store.
*/
#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

struct t_simpleprefs_watcher {
    object ob;
    t_qelem *qelem;
};

plixclass *s_simpleprefs_watcher_class = nullptr;
t_dictionary *s_dictionary = nullptr;
t_simpleprefs_watcher *s_watcher = nullptr;

void write_now(void *)
{
    short path = 0;
    if (!s_dictionary || preferences_path(nullptr, 1, &path) != 0)
        return;
    // A failed write is posted with its reason by dictionary_write; the old file stays whole, and the next
    // change tries again.
    dictionary_write(s_dictionary, SIMPLEPREFS_FILENAME, path);
}

void *simpleprefs_watcher_notify(t_simpleprefs_watcher *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == csym_hashtab_entry_new && x->qelem)
        qelem_set(x->qelem);
    return nullptr;
}

void simpleprefs_watcher_free(t_simpleprefs_watcher *x)
{
    if (s_dictionary)
        object_detach_byptr(x, dictionary_table(s_dictionary));
    if (x->qelem)
        qelem_free(x->qelem);
    x->qelem = nullptr;
}

void *simpleprefs_watcher_new(void)
{
    return nullptr;   // made only by simpleprefs_init
}

} // namespace

extern "C" {

void simpleprefs_init(void)
{
    if (!s_simpleprefs_watcher_class) {
        plixclass *c = class_new("simpleprefs_watcher", PLIX_METHOD(simpleprefs_watcher_new),
                                 PLIX_METHOD(simpleprefs_watcher_free), sizeof(t_simpleprefs_watcher), nullptr, 0);
        if (!c)
            return;
        class_addmethod(c, PLIX_METHOD(simpleprefs_watcher_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
        s_simpleprefs_watcher_class = c;
    }
    if (s_dictionary)
        return;
    short path = 0;
    uint64_t size = 0;
    if (preferences_path(nullptr, 1, &path) == 0 && path_getfilesize(SIMPLEPREFS_FILENAME, path, &size) == 0 &&
        (dictionary_read(SIMPLEPREFS_FILENAME, path, &s_dictionary) != 0 || !s_dictionary)) {
        if (s_dictionary)
            object_free(s_dictionary);
        s_dictionary = nullptr;
        prefs_set_aside(SIMPLEPREFS_FILENAME, path, size ? "could not be read" : "is empty");
    }
    if (!s_dictionary)
        s_dictionary = dictionary_new();
    if (!s_dictionary)
        return;
    auto *x = static_cast<t_simpleprefs_watcher *>(object_alloc(s_simpleprefs_watcher_class));
    if (!x)
        return;
    x->qelem = qelem_new(x, PLIX_METHOD(write_now));
    object_attach_byptr_register(x, dictionary_table(s_dictionary), csym_nobox);
    s_watcher = x;
}

t_dictionary *simpleprefs_dictionary(void)
{
    return s_dictionary;
}

} // extern "C"

void simpleprefs_reset_for_tests(void)
{
    if (s_watcher)
        object_free(s_watcher);
    s_watcher = nullptr;
    if (s_dictionary)
        object_free(s_dictionary);
    s_dictionary = nullptr;
}
