/*
** Helpers that the interface's sources share, kept in one place so that each has one definition (the sources
** may be compiled together in one batch). Main thread only.
*/
#ifndef PLIX_UI_INTERFACE_INTERFACE_PRIVATE_H
#define PLIX_UI_INTERFACE_INTERFACE_PRIVATE_H

namespace interface_private {

/* The constructor of the definition file's record classes: the records are made by their readers with
** object_alloc, never through the class's constructor, so it makes nothing. */
inline void *record_classnew()
{
    return nullptr;
}

} // namespace interface_private

#endif
