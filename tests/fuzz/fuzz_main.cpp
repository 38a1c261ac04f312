// The fuzz program: every fuzz target of this folder linked into one program, which runs the target its own
// file name names. The build makes a link <name>_fuzz to it for each target, so that
// build-asan/tests/fuzz/<name>_fuzz runs as that target alone would: its initialisation, then its inputs.
// Invariants: exactly one target runs in a process, chosen before the first input and never changed; a name
// that is no target's stops the program before any input, naming the targets there are.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct FuzzTarget {
    const char *name;
    int (*init)(int *, char ***);
    int (*one)(const uint8_t *, size_t);
};

#include "fuzz_targets.inc"

const FuzzTarget *s_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    const char *self = (argc && *argc > 0 && argv && *argv && (*argv)[0]) ? (*argv)[0] : "";
    const char *slash = std::strrchr(self, '/');
    const char *name = slash ? slash + 1 : self;
    for (const FuzzTarget &t : kFuzzTargets) {
        if (std::strcmp(t.name, name) == 0) {
            s_target = &t;
            break;
        }
    }
    if (!s_target) {
        std::fprintf(stderr, "plix_fuzz: \"%s\" is no fuzz target's name; run a target through its link "
                             "(<build>/tests/fuzz/<name>_fuzz). The targets:\n", name);
        for (const FuzzTarget &t : kFuzzTargets)
            std::fprintf(stderr, "  %s\n", t.name);
        std::exit(2);
    }
    return s_target->init ? s_target->init(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return s_target->one(data, size);
}
