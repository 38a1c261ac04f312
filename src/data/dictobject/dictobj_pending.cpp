/*
** Placeholders for the dict object's file, coll and editor handlers until their own files replace them one
** by one: each does nothing and answers 0, so the messages exist and are harmless meanwhile.
*/
#include "data/dictobject/dictobject.h"

extern "C" {


} // extern "C"
