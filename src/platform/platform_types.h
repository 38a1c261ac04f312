/*
** The plain types the platform layer and everything above it share: the C-linkage block markers, the
** pointer-wide integers, memory blocks and four-character codes. The kernel's records (kernel/types.h) are
** built on these; widths are fixed, so layouts that use them are the same in every layer.
*/
#ifndef PLIX_PLATFORM_TYPES_H
#define PLIX_PLATFORM_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define PLIX_EXTERN_C_BEGIN extern "C" {
#define PLIX_EXTERN_C_END }
#else
#define PLIX_EXTERN_C_BEGIN
#define PLIX_EXTERN_C_END
#endif

PLIX_EXTERN_C_BEGIN

typedef int64_t t_ptr_int;       /* an integer as wide as a pointer */
typedef uint64_t t_ptr_size;     /* a byte count as wide as a pointer */
typedef char *t_ptr;             /* a memory block */
typedef char **t_handle;         /* a relocatable block: pointer to its master pointer */
typedef uint32_t t_fourcc;       /* four-character code, first letter in the high byte */

#define PLIX_FOURCC(a, b, c, d) \
    ((t_fourcc)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
                ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

PLIX_EXTERN_C_END

#ifdef __cplusplus
static_assert(sizeof(t_ptr_int) == sizeof(void *), "t_ptr_int is as wide as a pointer");
static_assert(sizeof(t_ptr_size) == sizeof(void *), "t_ptr_size is as wide as a pointer");
#else
_Static_assert(sizeof(t_ptr_int) == sizeof(void *), "t_ptr_int is as wide as a pointer");
#endif

#endif /* PLIX_PLATFORM_TYPES_H */
