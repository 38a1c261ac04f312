// Source names typed into the mappings window of any bytes, read as a MIDI and as a key source: a name that
// is taken is a canonical source name of its kind within the length limit, its readable form reads back to
// the same source, and a refused text gives nothing.
#include "fuzz_support.h"

#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_sources.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A typed text never holds a zero byte: the cell hands over text up to its first.
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    symbol *typed = gensym(text.c_str());

    if (symbol *midi = parameter_map_source_midi_setreadablename(typed)) {
        FUZZ_CHECK(std::strlen(midi->s_name) <= PARAMETER_MAP_SRCNAME_MAX);
        t_parameter_map_midiname fields;
        FUZZ_CHECK(parameter_map_midiname_parse(midi->s_name, &fields) == 0);
        FUZZ_CHECK(parameter_map_midiname_make(&fields) == midi);
        symbol *readable = parameter_map_source_midi_getreadablename(midi);
        FUZZ_CHECK(readable);
        FUZZ_CHECK(parameter_map_source_midi_setreadablename(readable) == midi);
    }
    if (symbol *key = parameter_map_source_key_setreadablename(typed)) {
        FUZZ_CHECK(std::strlen(key->s_name) <= PARAMETER_MAP_SRCNAME_MAX);
        FUZZ_CHECK(parameter_map_source_key_normalize(key) == key);
        symbol *readable = parameter_map_source_key_getreadablename(key);
        FUZZ_CHECK(readable);
        FUZZ_CHECK(parameter_map_source_key_setreadablename(readable) == key);
    }
    fuzz_drain_posts();
    return 0;
}
