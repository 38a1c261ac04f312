/*
** Snippet preview pictures (photogridsnippet.h).
** Invariants: every read of the header bytes is checked against their size; nothing is decoded in full
** before its size was checked.
*/
#include "ui/windows/results/photogridsnippet.h"

#include "graphics/images/jimage.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace {

long be16(const unsigned char *p) { return ((long)p[0] << 8) | (long)p[1]; }
long be32(const unsigned char *p)
{
    return (long)(((unsigned long)p[0] << 24) | ((unsigned long)p[1] << 16) | ((unsigned long)p[2] << 8) |
                  (unsigned long)p[3]);
}

} // namespace

int photogrid_image_dimensions(const unsigned char *d, size_t n, long *w, long *h)
{
    if (!d || !w || !h)
        return 0;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (n >= 24 && std::memcmp(d, png, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        *w = be32(d + 16);
        *h = be32(d + 20);
        return 1;
    }
    if (n >= 10 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
        // The decoder makes a picture of the first frame's size, which the screen size does not bound.
        *w = (long)d[6] | ((long)d[7] << 8);
        *h = (long)d[8] | ((long)d[9] << 8);
        size_t i = 13;
        if (n >= 11 && (d[10] & 0x80))
            i += 3 * (size_t)(2 << (d[10] & 7));
        while (i < n && d[i] != ';') {
            if (d[i] == '!') {
                // As the decoder reads an extension: its label; for a control extension its first block,
                // whatever its size; then blocks up to an empty one.
                if (i + 1 >= n)
                    break;
                const unsigned char label = d[i + 1];
                i += 2;
                if (label == 0xf9 && i < n)
                    i += 1 + (size_t)d[i];
                size_t block = 1;
                while (i < n && block > 0) {
                    block = d[i];
                    i += 1 + block;
                }
                continue;
            }
            if (d[i] != ',') {
                i++;   // the decoder passes over stray bytes
                continue;
            }
            if (i + 9 < n) {
                *w = (long)d[i + 5] | ((long)d[i + 6] << 8);
                *h = (long)d[i + 7] | ((long)d[i + 8] << 8);
            }
            break;
        }
        return 1;
    }
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8) {
        size_t i = 2;
        while (i + 4 <= n) {
            if (d[i] != 0xff) {
                ++i;   // stray bytes between segments
                continue;
            }
            const unsigned char marker = d[i + 1];
            if (marker == 0xff) {
                ++i;
                continue;
            }
            if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
                i += 2;
                continue;
            }
            const size_t len = (size_t)be16(d + i + 2);
            const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof) {
                if (i + 9 > n || len < 7)
                    return 0;
                *h = be16(d + i + 5);
                *w = be16(d + i + 7);
                return 1;
            }
            if (marker == 0xd9 || marker == 0xda || len < 2)
                return 0;
            i += 2 + len;
        }
    }
    return 0;
}

t_jsurface *photogrid_base64_surface(const char *text, size_t length)
{
    if (!text || length == 0)
        return nullptr;
    if (length > k_snippet_image_maxtext) {
        post("photogrid: a snippet's picture of %lu bytes of text is refused (at most %lu)", (unsigned long)length,
             (unsigned long)k_snippet_image_maxtext);
        return nullptr;
    }
    // The header, from the start of the text (a whole number of base-64 groups), before the whole is decoded.
    const size_t head = juce::jmin<size_t>(length, 128u * 1024u) & ~(size_t)3;
    juce::MemoryOutputStream out;
    if (head > 0 && juce::Base64::convertFromBase64(out, juce::StringRef(juce::String(text, head)))) {
        const auto *d = (const unsigned char *)out.getData();
        const size_t n = out.getDataSize();
        long w = 0, h = 0;
        const bool known = photogrid_image_dimensions(d, n, &w, &h) != 0;
        // A picture the decoder reads whose size is not in its first bytes (a JPEG frame header far in) is
        // refused too: its size could be anything.
        const bool decodable = (n >= 2 && d[0] == 0xff && d[1] == 0xd8) ||
                               (n >= 4 && std::memcmp(d, "\x89PNG", 4) == 0) || (n >= 3 && std::memcmp(d, "GIF", 3) == 0);
        if (!known && decodable) {
            post("photogrid: a snippet's picture whose size is not in its header is refused");
            return nullptr;
        }
        if (known && (w <= 0 || h <= 0 || w > k_snippet_image_maxside || h > k_snippet_image_maxside)) {
            post("photogrid: a snippet's picture of %ld x %ld is refused (at most %ld on a side)", w, h,
                 k_snippet_image_maxside);
            return nullptr;
        }
    }
    return jgraphics_image_surface_create_from_base64(text, (unsigned long)length);
}

t_jsurface *photogrid_snippet_surface(const char *filename, short path)
{
    t_dictionary *d = nullptr;
    if (!filename || dictionary_read(filename, path, &d) != PLIX_ERR_NONE || !d)
        return nullptr;
    t_jsurface *s = nullptr;
    object *patcher = nullptr, *info = nullptr;
    const char *image = nullptr;
    if (dictionary_getdictionary(d, gensym("patcher"), &patcher) == PLIX_ERR_NONE && patcher &&
        dictionary_getdictionary((t_dictionary *)patcher, gensym("snippetinfo"), &info) == PLIX_ERR_NONE && info &&
        dictionary_getstring((t_dictionary *)info, gensym("image"), &image) == PLIX_ERR_NONE && image)
        s = photogrid_base64_surface(image, std::strlen(image));
    object_free(d);
    return s;
}
