/*
** Semantic versions: major.minor.patch, optionally "-" a pre-release part and "+" a metadata part
** (1.4.2-beta.3+build.7). Ordering follows semantic-version precedence; metadata never affects it.
** A version text is at most SEMVER_MAXLEN - 1 characters; nothing longer is read past that bound.
*/
#ifndef PLIX_KERNEL_SEMVER_H
#define PLIX_KERNEL_SEMVER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define SEMVER_MAXLEN 256
#define SEMVER_PIECE_MAX 50 /* longest numeric piece of major.minor.patch */

/* The caller zeroes the record before parsing and owns metadata and prerelease afterwards
** (allocated with malloc, freed with free; null when absent). */
typedef struct _semver {
    int32_t major;
    int32_t minor;
    int32_t patch;
    char *metadata;
    char *prerelease;
} t_semver;

/* 0, or -1 when the text is not a valid version (the part texts may still have been set). Missing
** minor or patch pieces leave their fields as they were; a fourth piece is checked and ignored. */
long semver_parse(const char *text, t_semver *record);
/* 1 when the text is shorter than SEMVER_MAXLEN and uses only digits, ASCII letters, ".", "-", "+". */
long semver_is_valid(const char *text);
/* 1 when a is later, -1 when earlier, 0 when of equal precedence. */
long semver_compare(const t_semver *a, const t_semver *b);

PLIX_EXTERN_C_END

#endif
