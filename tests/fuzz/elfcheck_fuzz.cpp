// Fuzz target for the ELF header check that runs before a bundle's executable is loaded: any bytes are read
// as the start of a file and checked against this process's identity and against the identity they carry.
// A header that reads as ELF must compare equal to its own identity, and the check agrees with the reading.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/platform_bundles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const platform_elfid *self = platform_elf_self();
    int answer = platform_elf_check(data, size, self);
    FUZZ_CHECK(answer == PLATFORM_ELF_NOTELF || answer == PLATFORM_ELF_SAMEMACHINE ||
               answer == PLATFORM_ELF_OTHERMACHINE);

    platform_elfid own{};
    int elf = platform_elf_readid(data, size, &own);
    FUZZ_CHECK((answer == PLATFORM_ELF_NOTELF) == (elf == 0));
    if (elf) {
        FUZZ_CHECK(platform_elf_check(data, size, &own) == PLATFORM_ELF_SAMEMACHINE);
        bool same = own.e_class == self->e_class && own.e_data == self->e_data && own.e_machine == self->e_machine;
        FUZZ_CHECK(same == (answer == PLATFORM_ELF_SAMEMACHINE));
    }
    return 0;
}
