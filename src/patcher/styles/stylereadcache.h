/*
** The answers of the style getter kept per object: a few recent reads of values a style answered (numbers
** and symbols, at most four atoms), each with the style generation it was read at. An entry answers only
** while the generation is unchanged, so it always equals what the walk along the chain would read now.
** Invariants: an entry is written only from a walk done under the shared style lock, at the generation read
** under that lock; no entry holds an object atom; the record is freed with the object's inheritance record.
*/
#ifndef PLIX_PATCHER_STYLES_STYLEREADCACHE_H
#define PLIX_PATCHER_STYLES_STYLEREADCACHE_H

#include "kernel/symbols/atom.h"

#include <cstdint>

struct _inheritab;
struct style_readcache;

enum { STYLE_READCACHE_ATOMS = 4 };

/* The cached answer for attr (an attribute object) at generation gen: 1 and its atoms copied to *n, v
   (room for STYLE_READCACHE_ATOMS), else 0. Any thread. */
long style_readcache_find(struct _inheritab *r, const void *attr, uint64_t gen, long *n, atom *v);
/* Keeps n atoms (1 to STYLE_READCACHE_ATOMS, none an object) as attr's answer read at gen; anything else is
   not kept. Any thread; makes the record's cache on first use. */
void style_readcache_store(struct _inheritab *r, const void *attr, uint64_t gen, long n, const atom *v);
/* Frees the record's cache (the inheritance record's free). */
void style_readcache_free(struct _inheritab *r);

#endif
