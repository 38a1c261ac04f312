/*
** Images in memory: decoding encoded bytes (after a look at the size their header claims, so a hostile
** header cannot make a huge allocation), encoding to blocks and base-64, the resolution chunk of PNG
** files, bundle resources and the placeholder picture. Every block handed out is a kernel block.
*/
#include "graphics/context/jgraphics_internal.h"
#include "graphics/images/jimage.h"
#include "kernel/symbols/atom.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/syscrypto.h"

#include <cmath>
#include <cstring>
#include <climits>
#include <zlib.h>

namespace {

uint32_t be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

const unsigned char k_png_signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// The JPEG frame header (any SOFn marker) gives the size; walks the marker segments up to it.
int sniff_jpeg(const unsigned char *d, size_t n, long *w, long *h)
{
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xff)
            return 0;
        const unsigned char m = d[i + 1];
        if (m == 0xff) { // fill byte
            i++;
            continue;
        }
        if (m == 0xd8 || m == 0x01 || (m >= 0xd0 && m <= 0xd7)) { // markers without a length
            i += 2;
            continue;
        }
        const size_t len = (size_t)d[i + 2] << 8 | d[i + 3];
        if (len < 2)
            return 0;
        const bool sof = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (sof) {
            if (i + 9 > n)
                return 0;
            *h = (long)d[i + 5] << 8 | d[i + 6];
            *w = (long)d[i + 7] << 8 | d[i + 8];
            return 1;
        }
        i += 2 + len;
    }
    return 0;
}

// A GIF's size: the larger of its screen and its first image (the decoder sizes the image by the latter).
int sniff_gif(const unsigned char *d, size_t n, long *w, long *h)
{
    *w = (long)(d[6] | d[7] << 8);
    *h = (long)(d[8] | d[9] << 8);
    size_t i = 13;
    if (n < 13)
        return 1;
    if (d[10] & 0x80)
        i += 3u * (2u << (d[10] & 7));
    // As the decoder reads: extensions are passed over, the first image descriptor gives the image, the
    // trailer ends, and any other byte is skipped.
    while (i < n && d[i] != 0x3b) {
        if (d[i] == 0x2c) {
            if (i + 9 > n)
                break;
            const long iw = (long)(d[i + 5] | d[i + 6] << 8), ih = (long)(d[i + 7] | d[i + 8] << 8);
            *w = juce::jmax(*w, iw);
            *h = juce::jmax(*h, ih);
            if (iw == 0 || ih == 0) // an empty side makes no image either
                *w = *h = 0;
            break;
        }
        if (d[i] != 0x21) {
            i++;
            continue;
        }
        i += 2; // extension introducer and label, then sub-blocks up to an empty one
        while (i < n && d[i] != 0)
            i += 1u + d[i];
        i++;
    }
    return 1;
}

// A new surface from the bytes; who names the caller in the error of a refused size.
t_jsurface *decode(const void *data, size_t size, const char *who)
{
    if (!data || size == 0)
        return nullptr;
    long w = 0, h = 0;
    if (jimage_sniff_size((const unsigned char *)data, size, &w, &h) &&
        (w < 1 || h < 1 || !jsurface_size_ok(who, (double)w, (double)h)))
        return nullptr;
    juce::Image img = juce::ImageFileFormat::loadFrom(data, size);
    if (!img.isValid() || img.getWidth() < 1 || img.getHeight() < 1)
        return nullptr;
    return jgraphics_image_surface_create_from_juce_image(img);
}

bool encode(t_jsurface *s, long type, juce::MemoryOutputStream &out)
{
    juce::Image *img = jgraphics_image_from_surface(s);
    if (!img || !img->isValid())
        return false;
    if (type == JGRAPHICS_FILEFORMAT_PNG)
        return juce::PNGImageFormat().writeImageToStream(*img, out);
    if (type == JGRAPHICS_FILEFORMAT_JPEG) {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(1.0f);
        return jpeg.writeImageToStream(img->hasAlphaChannel() ? img->convertedToFormat(juce::Image::RGB) : *img,
                                       out);
    }
    return false;
}

} // namespace

int jimage_sniff_size(const unsigned char *d, size_t n, long *w, long *h)
{
    if (!d || !w || !h)
        return 0;
    if (n >= 24 && std::memcmp(d, k_png_signature, 8) == 0 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        // Widths above 2^31 are no surface either: they stay large instead of turning negative.
        *w = (long)be32(d + 16);
        *h = (long)be32(d + 20);
        return 1;
    }
    if (n >= 10 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        return sniff_gif(d, n, w, h);
    if (n >= 4 && d[0] == 0xff && d[1] == 0xd8)
        return sniff_jpeg(d, n, w, h);
    return 0;
}

std::string jimage_png_with_resolution(const void *png, size_t size, double dpi)
{
    const auto *d = (const unsigned char *)png;
    std::string out(d ? (const char *)d : "", d ? size : 0);
    // The header chunk is always first: signature (8) and IHDR (4 length, 4 type, 13 data, 4 check).
    const size_t after_header = 8 + 4 + 4 + 13 + 4;
    if (!(dpi >= 1) || !d || size < after_header || std::memcmp(d, k_png_signature, 8) != 0 ||
        std::memcmp(d + 12, "IHDR", 4) != 0 || be32(d + 8) != 13)
        return out;
    // Pixels per metre, halves to even (the current rounding mode), within the chunk's 31 bits.
    const double ppm = std::nearbyint(dpi * 39.3700787);
    const uint32_t v = ppm >= 2147483647.0 ? 2147483647u : (uint32_t)ppm;
    unsigned char chunk[4 + 4 + 9 + 4];
    put_be32(chunk, 9);
    std::memcpy(chunk + 4, "pHYs", 4);
    put_be32(chunk + 8, v);
    put_be32(chunk + 12, v);
    chunk[16] = 1; // unit: the metre
    put_be32(chunk + 17, (uint32_t)crc32(crc32(0L, Z_NULL, 0), chunk + 4, 4 + 9));
    out.insert(after_header, (const char *)chunk, sizeof chunk);
    return out;
}

t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datasize)
{
    return decode(data, datasize, "jgraphics_image_surface_create_from_filedata");
}

void jgraphics_write_image_surface_to_filedata(t_jsurface *surf, long fmttype, void **filedata, long *filedatasize)
{
    if (!filedata || !filedatasize)
        return;
    *filedata = nullptr;
    *filedatasize = 0;
    juce::MemoryOutputStream out(1024);
    if (!encode(surf, fmttype, out) || out.getDataSize() == 0)
        return;
    auto *block = (char *)sysmem_newptr((t_ptr_size)out.getDataSize());
    if (!block)
        return;
    std::memcpy(block, out.getData(), out.getDataSize());
    *filedata = block;
    *filedatasize = (long)out.getDataSize();
}

t_jsurface *jgraphics_image_surface_create_from_base64(const char *base64, unsigned long datasize)
{
    const char *who = "jgraphics_image_surface_create_from_base64";
    if (!base64 || datasize == 0)
        return nullptr;
    if (datasize > (unsigned long)LONG_MAX / 2) {
        error("%s: %lu characters of text refused (too long)", who, datasize);
        return nullptr;
    }
    char *bytes = nullptr;
    long count = 0;
    if (b64_unencode_nonl(base64, (long)datasize, &bytes, &count) != 0) {
        error("%s: the text (%lu characters) is not base-64", who, datasize);
        return nullptr;
    }
    t_jsurface *s = decode(bytes, (size_t)count, who);
    sysmem_freeptr(bytes);
    // No picture in its place: a caller that saved it back would lose the image it stood for.
    if (!s)
        error("%s: the text decodes to %ld bytes that are not an image this program reads", who, count);
    return s;
}

void jgraphics_write_image_surface_to_base64(t_jsurface *surf, long fmttype, char **base64, long *datasize)
{
    if (!surf || !base64 || !datasize)
        return;
    *base64 = nullptr;
    *datasize = 0;
    juce::MemoryOutputStream out(1024);
    if (!encode(surf, fmttype, out) || out.getDataSize() == 0)
        return;
    char *text = nullptr;
    long size = 0;
    if (b64_encode_nonl((const char *)out.getData(), (long)out.getDataSize(), &text, &size) != 0)
        return;
    *base64 = text;
    *datasize = size > 0 ? size - 1 : 0; // the text's length, without its terminator
}

t_jsurface *jgraphics_image_surface_create_placeholder(void)
{
    // A light grey card with a frame and a cross: plainly a stand-in, never mistaken for the image.
    juce::Image img(juce::Image::ARGB, 512, 512, true);
    juce::Graphics g(img);
    g.fillAll(juce::Colour(0xffe0e0e0));
    g.setColour(juce::Colour(0xff808080));
    g.drawRect(0, 0, 512, 512, 8);
    g.drawLine(0, 0, 512, 512, 8);
    g.drawLine(512, 0, 0, 512, 8);
    return jgraphics_image_surface_create_from_juce_image(img);
}

long jgraphics_get_resource_data(const platform_bundle *bundle, const char *name, long nextensions,
                                 const atom *extensions, void **data, long *datasize)
{
    if (!bundle || !name || !*name || !data || !datasize)
        return 0;
    // The executable is "<folder>/Contents/Linux/<stem>.so": the resources sit beside its folder.
    std::string exe = platform_bundle_executablepath(bundle);
    const size_t at = exe.rfind("/Contents/Linux/");
    if (at == std::string::npos)
        return 0;
    const std::string resources = exe.substr(0, at) + "/Contents/Resources/";
    // A resource name is a file name in that folder, never a way out of it.
    if (std::strchr(name, '/') || std::strcmp(name, "..") == 0)
        return 0;
    juce::File found;
    for (long i = 0; i < nextensions && extensions && found == juce::File(); i++) {
        if (atom_gettype(&extensions[i]) != A_SYM)
            continue;
        juce::File f(resources + name + "." + atom_getsym(&extensions[i])->s_name);
        if (f.existsAsFile())
            found = f;
    }
    if (found == juce::File()) {
        juce::File f(resources + name);
        if (!f.existsAsFile())
            return 0;
        found = f;
    }
    juce::MemoryBlock bytes;
    if (!found.loadFileAsData(bytes) || bytes.getSize() > (size_t)LONG_MAX)
        return 0;
    auto *block = (char *)sysmem_newptr((t_ptr_size)juce::jmax((size_t)1, bytes.getSize()));
    if (!block)
        return 0;
    if (bytes.getSize())
        std::memcpy(block, bytes.getData(), bytes.getSize());
    *data = block;
    *datasize = (long)bytes.getSize();
    return 0;
}

t_jsurface *jgraphics_image_surface_create_from_resource(const platform_bundle *bundle, const char *name)
{
    atom ext[2];
    atom_setsym(&ext[0], csym_png);
    atom_setsym(&ext[1], csym_jpg);
    void *data = nullptr;
    long size = 0;
    jgraphics_get_resource_data(bundle, name, 2, ext, &data, &size);
    t_jsurface *s = nullptr;
    if (data) {
        s = decode(data, (size_t)size, "jgraphics_image_surface_create_from_resource");
        sysmem_freeptr(data);
    }
    return s;
}
