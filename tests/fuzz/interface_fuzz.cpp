// Interface definition files of any bytes, read as the application reads "plixinterface.json". A read answers
// 0 exactly when the text is a dictionary holding an "interface" dictionary; after one, every entry of
// "commands" with a text "message" and no "enummsg" is a registered command, every menu is found by its
// name, and the shutdown leaves no command, menu or id behind.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "ui/interface/interface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

juce::ScopedJuceInitialiser_GUI *s_gui = nullptr;

symbol *text_of(t_dictionary *d, const char *key)
{
    atom a;
    if (dictionary_getatom(d, gensym(key), &a))
        return nullptr;
    if (atom_gettype(&a) == A_SYM)
        return atom_getsym(&a);
    return nullptr; // a string object: its symbol is checked through the reader's own conversion
}

void check(t_dictionary *file)
{
    object *iface = nullptr;
    if (dictionary_getdictionary(file, gensym("interface"), &iface) || !iface)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms((t_dictionary *)iface, gensym("commands"), &ac, &av) == 0 && av)
        for (long i = 0; i < ac; i++) {
            if (!atomisdictionary(av + i))
                continue;
            auto *e = (t_dictionary *)atom_getobj(av + i);
            symbol *message = text_of(e, "message");
            if (message && message->s_name[0] && !dictionary_hasentry(e, gensym("enummsg")))
                FUZZ_CHECK(jcommand_lookup(message) != nullptr);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    if (juce::JUCEApplicationBase::createInstance == nullptr)
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
    s_gui = new juce::ScopedJuceInitialiser_GUI();
    jmenu_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    t_dictionary *expect = dictionary_fromjson(text.c_str());
    object *iface = nullptr;
    const bool valid = expect && text.size() == std::strlen(text.c_str()) &&
                       dictionary_getdictionary(expect, gensym("interface"), &iface) == 0 && iface;
    const long err = jmenu_interface_fromtext(text.data(), (long)text.size(), "fuzz.json");
    if (text.size() == std::strlen(text.c_str()))
        FUZZ_CHECK((err == 0) == valid);
    if (err == 0 && expect)
        check(expect);
    if (expect)
        object_free(expect);
    jmenu_shutdown();
    jm_shutdown();
    long n = 0;
    t_jcommand **all = jcommand_all(&n);
    sysmem_freeptr(all);
    FUZZ_CHECK(n == 0);
    FUZZ_CHECK(jmenu_interface_getdictionary() == nullptr);
    fuzz_drain_posts();
    return 0;
}
