/*
** Image files: loading by name and path id (a file inside a collective through a temporary copy, deleted
** afterwards), the table that shares one surface per file, and the PNG and JPEG file writers, which stage
** the encoded bytes in a temporary file beside the target and rename it over the target only when all was
** written. A file no decoder of the GUI library reads is offered to the video library's movie box, when that
** library is there, for its first frame. Invariant: every surface in the table carries the key it is stored
** under, and no other surface carries a key; the table holds no reference (the surface's last release takes its
** key out).
*/
#include "graphics/context/jgraphics_internal.h"
#include "graphics/context/jgraphics_seams.h"
#include "graphics/images/jimage.h"
#include "graphics/images/jimage_seams.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_fileio.h"

#include <cstdio>
#include <cstring>

namespace {

t_hashtab *s_jgraphics_surftab = nullptr;

// The native full name of name in path (an existing file), or false.
bool native_name(short path, const char *name, char *out, bool potential)
{
    const jgraphics_fileseams &f = g_jgraphics_fileseams;
    char full[JGRAPHICS_MAX_PATH_CHARS];
    full[0] = 0;
    if (potential ? f.topotentialname(path, name, full, 0) != 0 : f.topathname(path, name, full) != 0)
        return false;
    return f.nameconform(full, out, JGRAPHICS_PATH_STYLE_SLASH, JGRAPHICS_PATH_TYPE_BOOT) == 0;
}

// Writes the bytes to the file name in path through a temporary file; 0 or -1 (the old file left).
long write_file(const char *who, const char *filename, short path, const void *bytes, size_t size)
{
    char native[JGRAPHICS_MAX_PATH_CHARS];
    if (!filename || !*filename || !native_name(path, filename, native, true)) {
        error("%s: can't get a file name for %s", who, filename ? filename : "(none)");
        return -1;
    }
    int32_t ref = 0;
    char *tempname = nullptr;
    short err = platform_fileio_begin_replace(native, 0, &ref, &tempname);
    if (err == 0) {
        uint64_t count = size;
        err = platform_fileio_write(ref, bytes, &count, 0);
        if (err == 0 && count != size)
            err = PLATFORM_FILE_IOERR;
        if (err == 0)
            err = platform_fileio_commit_replace(ref, tempname, native);
        else
            platform_fileio_abandon_replace(ref, tempname);
    }
    if (tempname)
        sysmem_freeptr(tempname);
    if (err != 0) {
        error("%s: can't write %s (%s)", who, native, platform_fileio_reason(err));
        return -1;
    }
    return 0;
}

bool image_has_pixels(t_jsurface *s)
{
    juce::Image *img = jgraphics_image_from_surface(s);
    return img && img->isValid() && img->getWidth() > 0 && img->getHeight() > 0;
}

} // namespace

t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path)
{
    if (path == 0 || !filename || !*filename)
        return nullptr;
    char name[JGRAPHICS_MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", filename);
    short usepath = path;
    bool temporary = false;
    if (path > 0) {
        // A file inside a collective exists only as bytes of it: the codecs read a copy.
        char tempname[JGRAPHICS_MAX_PATH_CHARS];
        short temppath = 0;
        if (g_jgraphics_fileseams.copytotempfile(path, name, &temppath, tempname) != 0) {
            error("jgraphics_image_surface_create_from_file: unable to write temp file");
            return nullptr;
        }
        std::snprintf(name, sizeof name, "%s", tempname);
        usepath = temppath;
        temporary = true;
    }
    t_jsurface *s = nullptr;
    char native[JGRAPHICS_MAX_PATH_CHARS];
    if (native_name(usepath, name, native, false)) {
        juce::File file(juce::String::fromUTF8(native));
        juce::FileInputStream in(file);
        if (in.openedOk() && in.getTotalLength() > 0) {
            juce::MemoryBlock bytes;
            in.readIntoMemoryBlock(bytes);
            s = jgraphics_image_surface_create_from_filedata(bytes.getData(), (unsigned long)bytes.getSize());
            // Surfaces of files draw as ARGB; an image that keeps alpha in its own format stays as it is.
            if (s && !jgraphics_image_from_surface(s)->hasAlphaChannel()) {
                juce::Image argb = jgraphics_image_from_surface(s)->convertedToFormat(juce::Image::ARGB);
                jgraphics_surface_destroy(s);
                s = jgraphics_image_surface_create_from_juce_image(argb);
            }
        }
        if (!s)
            s = jgraphics_image_surface_create_from_qtfile(name, usepath);
        if (!s)
            s = jgraphics_image_surface_create_from_gmr_movie(native);
    }
    if (temporary)
        g_jgraphics_fileseams.deletefile(name, usepath);
    return s;
}

t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path)
{
    assert(systhread_ismainthread()); // the table is not locked
    if (!filename || !*filename)
        return nullptr;
    char keytext[JGRAPHICS_MAX_PATH_CHARS + 16];
    std::snprintf(keytext, sizeof keytext, "%s_%d", filename, (int)path);
    symbol *key = gensym(keytext);
    if (!s_jgraphics_surftab) {
        s_jgraphics_surftab = hashtab_new(0);
        hashtab_flags(s_jgraphics_surftab, OBJ_FLAG_DATA);
    }
    object *found = nullptr;
    if (hashtab_lookup(s_jgraphics_surftab, key, &found) == 0 && found) {
        auto *s = reinterpret_cast<t_jsurface *>(found);
        assert(s->cache_key == key);
        return jgraphics_surface_reference(s);
    }
    t_jsurface *s = jgraphics_image_surface_create_from_file(filename, path);
    if (s) {
        hashtab_storeflags(s_jgraphics_surftab, key, reinterpret_cast<object *>(s), OBJ_FLAG_DATA);
        s->cache_key = key;
    }
    return s;
}

long jgraphics_image_file_supported(const char *filename)
{
    if (!filename || !*filename)
        return 0;
    // The importer hook never exists here: what the GUI library decodes is what is supported.
    const juce::String name = juce::String::fromUTF8(filename);
    const juce::String suffix = name.fromLastOccurrenceOf(".", false, false).toLowerCase();
    if (suffix.isEmpty() || suffix == name.toLowerCase())
        return 0;
    return juce::ImageFileFormat::findImageFormatForFileExtension(juce::File("/x." + suffix)) != nullptr ? 1 : 0;
}

long jgraphics_image_surface_writepng(t_jsurface *surface, const char *filename, short path, long dpi)
{
    if (!image_has_pixels(surface))
        return -1;
    juce::MemoryOutputStream out(32768);
    if (!juce::PNGImageFormat().writeImageToStream(*jgraphics_image_from_surface(surface), out))
        return -1;
    const std::string bytes = jimage_png_with_resolution(out.getData(), out.getDataSize(), (double)dpi);
    return write_file("jgraphics_image_surface_writepng", filename, path, bytes.data(), bytes.size());
}

long jgraphics_image_surface_writejpeg(t_jsurface *surface, const char *filename, short path)
{
    if (!image_has_pixels(surface))
        return -1;
    void *data = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_filedata(surface, JGRAPHICS_FILEFORMAT_JPEG, &data, &size);
    if (!data)
        return -1;
    long r = write_file("jgraphics_image_surface_writejpeg", filename, path, data, (size_t)size);
    sysmem_freeptr(data);
    return r;
}

void jgraphics_getfiletypes(void *, long *count, t_fourcc **filetypes, char *alloc)
{
#define FCC(a, b, c, d) ((t_fourcc)(a) << 24 | (t_fourcc)(b) << 16 | (t_fourcc)(c) << 8 | (t_fourcc)(d))
    static t_fourcc types[34] = {
        FCC('M', 'o', 'o', 'V'), FCC('s', 'o', 'o', 'V'), FCC('T', 'V', 'e', 'x'), FCC('M', 'P', 'G', ' '),
        FCC('M', 'P', 'E', 'G'), FCC('V', 'f', 'W', ' '), FCC('d', 'v', 'c', '!'), FCC('F', 'L', 'I', ' '),
        FCC('G', 'I', 'F', 'f'), FCC('B', 'I', 'N', 'A'), FCC('q', 'm', 'e', 'd'), FCC('C', 'a', 'c', 'h'),
        FCC('S', 'W', 'F', 'L'), FCC('R', 'T', 'S', 'P'), FCC('S', 'D', 'P', ' '), FCC('S', 'w', 'a', 'T'),
        FCC('.', 'S', 'M', 'I'), FCC('J', 'P', 'E', 'G'), FCC('3', 'D', 'M', 'F'), FCC('M', 'P', 'G', 'v'),
        FCC('M', 'P', 'G', 'x'), FCC('B', 'M', 'P', ' '), FCC('8', 'B', 'P', 'S'), FCC('P', 'N', 'G', 'f'),
        FCC('P', 'N', 'G', ' '), FCC('q', 'd', 'g', 'x'), FCC('q', 't', 'i', 'f'), FCC('S', 'G', 'I', ' '),
        FCC('T', 'P', 'I', 'C'), FCC('T', 'I', 'F', 'F'), FCC('F', 'L', 'I', ' '), FCC('P', 'I', 'C', 'S'),
        FCC('P', 'I', 'C', 'T'), FCC('s', 'v', 'g', ' '),
    };
#undef FCC
    if (count)
        *count = 34;
    if (filetypes)
        *filetypes = types;
    if (alloc)
        *alloc = 0;
}

t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *, short)
{
    return nullptr;
}

t_jsurface *jgraphics_image_surface_create_from_gmr_movie(const char *pathname)
{
    // The video library's movie box reads the first frame; without the library nothing is made (asked first,
    // so that a file no decoder reads does not also post that the movie class is missing).
    static bool s_busy = false;
    if (s_busy || !pathname || !*pathname || !obex_gmr_init())
        return nullptr;
    s_busy = true;
    t_jsurface *surface = nullptr;
    if (auto *movie = static_cast<object *>(object_new_typed(csym_box, gensym("gmr.movie"), 0, nullptr))) {
        if (auto *inner = static_cast<object *>(obex_gmr_innerobject(movie))) {
            object_attr_setlong(inner, gensym("forceloadwithengine"), 1);
            atom args[4], rv;
            atom_setsym(args, gensym(pathname));
            atom_setfloat(args + 1, 0);
            atom_setlong(args + 2, 0);
            atom_setlong(args + 3, 0);
            rv.a_type = A_NOTHING;
            rv.a_w.w_obj = nullptr;
            if (object_method_typed(inner, gensym("frameasjsurface"), 4, args, &rv) == PLIX_ERR_NONE &&
                rv.a_type != A_NOTHING)
                surface = reinterpret_cast<t_jsurface *>(rv.a_w.w_obj);
        }
        object_method_typed(movie, gensym("dispose"), 0, nullptr, nullptr);
        object_free(movie);
    }
    s_busy = false;
    return surface;
}

void jgraphics_image_forgetfile(symbol *key)
{
    if (s_jgraphics_surftab && key)
        hashtab_chuckkey(s_jgraphics_surftab, key);
}
