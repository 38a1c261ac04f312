/*
** The system clipboard as the kernel reaches it: text as UTF-8 in kernel memory, images as surfaces (or
** GUI-library images for the ui's own callers), a change number that moves whenever the clipboard is
** written, and the patcher editor's brackets. Every call runs on the message thread; the clipboard is
** read and written through the GUI library's SystemClipboard.
*/
#ifndef PLIX_UI_SERVICES_CLIPBOARD_SYSTEMCLIP_H
#define PLIX_UI_SERVICES_CLIPBOARD_SYSTEMCLIP_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _jsurface;

/* Makes the bytes (null: an empty text) the clipboard's only contents; answers 0. */
long systemclip_puttext(const char *data, long length);
long systemclip_puttext_open(const char *data, int32_t length);
/* The clipboard text up to its first NUL: its length into *length (when given); with a handle, the handle
   is resized to length + 1 and filled with the text and a NUL (0); without one -1. -1 too when the handle
   cannot be resized (it is then left as it was). */
long systemclip_gettext(long *length, t_handle handle);
/* 0 when the clipboard holds an image (and, with out, a new surface of it was made); -1 otherwise. */
long systemclip_getimage(struct _jsurface **out);
long systemclip_clear(void);
long systemclip_changenumber(void);
long cocoa_utils_pasteboardchangenumber(void);
void systemclip_beginpatchercontext(void);
void systemclip_endpatchercontext(void);
/* The bracket depth (0 outside every bracket). */
long systemclip_patchercontextdepth(void);

/* The maker of a surface from a GUI-library image (a juce::Image*): the graphics engine's unless replaced
   (null restores it). */
typedef struct _jsurface *(*systemclip_surface_maker)(const void *image);
void systemclip_setsurfacemaker(systemclip_surface_maker maker);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce { class Image; }
/* The clipboard image for the ui's own callers: true and the image when there is one. */
bool systemclip_getjuceimage(juce::Image &out);
/* Puts the image on the clipboard (as PNG), replacing its contents. */
void systemclip_putjuceimage(const juce::Image &image);
#endif

#endif
