/*
** The category owners that serve their rows themselves ("query" answers no statement; the model asks for
** "results" and "nthresult"): the collections ("browsecollections": one tab per user collection, listing
** the chosen collection's files) and the operators of the code-generation languages ("browsekolvoop_gmr"
** over the namespace "gmr.kolvo", "browsekolvoop_dsp" over "dsp.kolvo": the categories and names of the
** operator dictionary bound to the namespace's symbol); and, beside them, the owners grouped by collections:
** images ("browser_images"), snippets ("browser_snippet") and videos ("browser_video", collectionowners.cpp).
** Invariants: the rows answered live in the owner until its next query; tabs are bounded (OWNERKIT_MAXTABS)
** and the categories past that are said once and left out; a file's kind is looked up bound.
*/
#ifndef PLIX_BROWSER_CATEGORIES_LISTOWNERS_H
#define PLIX_BROWSER_CATEGORIES_LISTOWNERS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

void collections_categoryowner_setup(void);
void image_categoryowner_setup(void);
void snippet_categoryowner_setup(void);
void video_categoryowner_setup(void);
void kolvoop_gmr_categoryowner_setup(void);
void kolvoop_dsp_categoryowner_setup(void);

PLIX_EXTERN_C_END

#endif
