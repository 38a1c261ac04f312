/*
** The data layer's half of the kernel's seams: the object model completes a box dictionary handed to a
** constructor with the class's defaults through the box-text helpers, and the object model's start-up makes
** the XML node classes.
*/
#include "data/boxtext/boxtext.h"
#include "data/data_startup.h"
#include "data/xml/xml.h"
#include "kernel/objects/obex.h"

namespace {

void copyunique_defaults(void *dict, plixclass *c)
{
    dictionary_copyunique_defaults(static_cast<t_dictionary *>(dict), c);
}

} // namespace

extern "C" void data_fill_kernel_seams(void)
{
    g_obex_seams.dictionary_copyunique_defaults = copyunique_defaults;
    g_obex_seams.xmltree_init = xmltree_init;
}
