/*
** The clipboard calls over juce::SystemClipboard (its image calls are our addition to the library on
** Linux). The change number counts this process's writes and every change of the clipboard's owner, so it
** stays put between two reads without a write and moves after any put.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/clipboard/systemclip.h"
#include "ui/services/native/native_thread.h"

#include "graphics/surface/jsurface.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "platform/platform_selection.h"

#include <cassert>
#include <cstring>

namespace {

long s_depth = 0;
long s_puts = 0;
long s_ownerchanges = 0;
unsigned long s_lastowner = 0;
// The graphics engine's maker, unless a caller put another in its place.
struct _jsurface *engine_surface(const void *image)
{
    return jgraphics_image_surface_create_from_juce_image(*static_cast<const juce::Image *>(image));
}
systemclip_surface_maker s_maker = engine_surface;

void put(const juce::String &text)
{
    juce::SystemClipboard::copyTextToClipboard(text);
    s_puts++;
}

} // namespace

extern "C" {

long systemclip_puttext(const char *data, long length)
{
    if (!native_on_message_thread("systemclip_puttext"))
        return -1;
    put(data && length > 0 ? juce::String::fromUTF8(data, (int)length) : juce::String());
    return 0;
}

long systemclip_puttext_open(const char *data, int32_t length)
{
    return systemclip_puttext(data, (long)length);
}

long systemclip_gettext(long *length, t_handle handle)
{
    if (!native_on_message_thread("systemclip_gettext"))
        return -1;
    const juce::String text = juce::SystemClipboard::getTextFromClipboard();
    const char *utf8 = text.toRawUTF8();
    const size_t n = std::strlen(utf8); // up to the first NUL
    if (length)
        *length = (long)n;
    if (!handle)
        return -1;
    if (sysmem_resizehandle(handle, (t_ptr_size)(n + 1)))
        return -1;
    std::memcpy(*handle, utf8, n);
    (*handle)[n] = 0;
    return 0;
}

long systemclip_getimage(struct _jsurface **out)
{
    if (!native_on_message_thread("systemclip_getimage"))
        return -1;
    juce::Image image;
    if (!juce::SystemClipboard::getImageFromClipboard(image, out != nullptr))
        return -1;
    if (!out)
        return 0;
    // The surface shares its image's pixels: it gets a copy of its own.
    juce::Image copy = image.createCopy();
    struct _jsurface *s = s_maker(&copy);
    if (!s)
        return -1;
    *out = s;
    return 0;
}

long systemclip_clear(void)
{
    return -1;
}

long cocoa_utils_pasteboardchangenumber(void)
{
    const unsigned long owner = platform_clipboard_owner();
    if (owner != s_lastowner) {
        s_lastowner = owner;
        s_ownerchanges++;
    }
    return s_puts + s_ownerchanges;
}

long systemclip_changenumber(void)
{
    return cocoa_utils_pasteboardchangenumber();
}

void systemclip_beginpatchercontext(void)
{
    s_depth++;
}

void systemclip_endpatchercontext(void)
{
    assert(s_depth > 0 && "a patcher clipboard bracket ended that never began");
    s_depth--;
}

long systemclip_patchercontextdepth(void)
{
    return s_depth;
}

void systemclip_setsurfacemaker(systemclip_surface_maker maker)
{
    s_maker = maker ? maker : engine_surface;
}

} // extern "C"

bool systemclip_getjuceimage(juce::Image &out)
{
    if (!native_on_message_thread("systemclip_getjuceimage"))
        return false;
    return juce::SystemClipboard::getImageFromClipboard(out, true);
}

void systemclip_putjuceimage(const juce::Image &image)
{
    if (!native_on_message_thread("systemclip_putjuceimage"))
        return;
    juce::SystemClipboard::copyImageToClipboard(image);
    s_puts++;
}
