/*
** The archive class "plixzlib" (nobox) through which packages are read, unpacked and backed up: the entry
** list, one entry's bytes, extraction below a folder, and archiving a folder. Names are full path names of
** this system. Invariants: extraction never writes outside the destination (an entry whose name is not a
** chain of plain names refuses the whole archive before anything is written, and each file's place is made
** from the checked parts); an entry read into memory is bounded whatever size the archive declares; an
** archive is written to a temporary file and renamed over the target only when complete.
*/
#include "files/packages/packages_private.h"

#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <juce_core/juce_core.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace {

plixclass *s_zipclass = nullptr;
// The largest entry read into memory (an entry is a small description, never the package's content).
const size_t k_maxentry = 16u << 20;

// The library's strings read UTF-8 trusting it, so a text that is not valid UTF-8 (an archive's name bytes)
// would be read past its end: such a text is refused instead.
bool is_utf8(const char *text)
{
    const size_t n = text ? std::strlen(text) : 0;
    return text && n < (size_t)INT_MAX && juce::CharPointer_UTF8::isValidString(text, (int)n);
}

bool native_of(const char *name, juce::File *out)
{
    char native[MAX_PATH_CHARS];
    if (!name || path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH) || native[0] != '/' ||
        !is_utf8(native))
        return false;
    *out = juce::File(juce::String::fromUTF8(native));
    return true;
}

std::unique_ptr<juce::ZipFile> open_zip(const char *archive)
{
    juce::File f;
    if (!native_of(archive, &f) || !f.existsAsFile())
        return nullptr;
    auto z = std::make_unique<juce::ZipFile>(f);
    return z;
}

// An entry stays below any destination: relative, every component a plain name (no "..", no ".", no
// drive, no control character), within bounds of length and depth. The parts come back joined by "/".
bool entry_parts(const juce::String &name, std::vector<std::string> *parts)
{
    const std::string text = name.toStdString();
    if (text.empty() || text.size() > 1024 || text[0] == '/' || text[0] == '\\' || !is_utf8(text.c_str()))
        return false;
    std::string part;
    for (size_t i = 0; i <= text.size(); i++) {
        const char ch = i < text.size() ? text[i] : '/';
        if (ch == '/') {
            if (!part.empty())
                parts->push_back(part);
            part.clear();
            continue;
        }
        if (ch == '\\' || ch == ':' || (unsigned char)ch < 0x20)
            return false;
        part += ch;
        if (part.size() > 255)
            return false;
    }
    if (parts->empty() || parts->size() > 64)
        return false;
    for (const std::string &p : *parts)
        if (p == "." || p == "..")
            return false;
    return true;
}

void *zip_new()
{
    return object_alloc(s_zipclass);
}

void *zip_getfilelist(object *, const char *archive)
{
    auto z = open_zip(archive);
    if (!z || z->getNumEntries() == 0)
        return nullptr;
    std::vector<atom> names;
    for (int i = 0; i < z->getNumEntries(); i++) {
        const juce::ZipFile::ZipEntry *e = z->getEntry(i);
        if (!e || !is_utf8(e->filename.toRawUTF8()))
            continue;
        atom a;
        atom_setobj(&a, string_new(e->filename.toRawUTF8()));
        names.push_back(a);
    }
    t_atomarray *aa = atomarray_new((long)names.size(), names.data());
    if (aa)
        atomarray_flags(aa, ATOMARRAY_FLAG_FREECHILDREN);
    return aa;
}

long zip_getfiledata(object *, const char *archive, const char *entry, char **data, long *size)
{
    if (!data || !size)
        return -1;
    *data = nullptr;
    *size = 0;
    auto z = open_zip(archive);
    if (!z || !is_utf8(entry))
        return -1;
    int index = z->getIndexOfFileName(juce::String::fromUTF8(entry));
    if (index < 0)
        return -1;
    // The sizes an archive declares are not trusted: one entry is read in pieces, up to a bound.
    std::unique_ptr<juce::InputStream> in(z->createStreamForEntry(index));
    if (!in)
        return -1;
    juce::MemoryBlock mb;
    char piece[65536];
    for (;;) {
        int got = in->read(piece, (int)sizeof piece);
        if (got <= 0)
            break;
        if (mb.getSize() + (size_t)got > k_maxentry)
            return -1;
        mb.append(piece, (size_t)got);
    }
    char *block = (char *)sysmem_newptr((t_ptr_size)mb.getSize() + 1);
    if (!block)
        return -1;
    if (mb.getSize())
        std::memcpy(block, mb.getData(), mb.getSize());
    block[mb.getSize()] = 0;
    *data = block;
    *size = (long)mb.getSize();
    return 0;
}

long zip_unzip(object *, const char *archive, const char *destination)
{
    juce::File dest;
    auto z = open_zip(archive);
    if (!z || !native_of(destination, &dest) || !dest.isDirectory())
        return -1;
    // Every entry is checked before anything is written, and each one's place is made from its checked parts
    // (never from the name as the archive gives it), so a hostile archive is refused whole.
    std::vector<std::vector<std::string>> places((size_t)z->getNumEntries());
    for (int i = 0; i < z->getNumEntries(); i++)
        if (!entry_parts(z->getEntry(i)->filename, &places[(size_t)i]))
            return -1;
    for (int i = 0; i < z->getNumEntries(); i++) {
        const juce::ZipFile::ZipEntry *e = z->getEntry(i);
        juce::File target = dest;
        for (const std::string &p : places[(size_t)i])
            target = target.getChildFile(juce::String::fromUTF8(p.c_str()));
        const bool folder = e->filename.endsWithChar('/') || e->filename.endsWithChar('\\');
        if (folder) {
            if (!target.createDirectory().wasOk())
                return -1;
            continue;
        }
        if (!target.getParentDirectory().createDirectory().wasOk() || e->isSymbolicLink)
            return -1;
        std::unique_ptr<juce::InputStream> in(z->createStreamForEntry(i));
        if (!in)
            return -1;
        target.deleteFile();
        juce::FileOutputStream out(target);
        if (!out.openedOk())
            return -1;
        char piece[65536];
        for (;;) {
            int got = in->read(piece, (int)sizeof piece);
            if (got <= 0)
                break;
            if (!out.write(piece, (size_t)got))
                return -1;
        }
        out.flush();
        if (out.getStatus().failed())
            return -1;
    }
    return 0;
}

long zip_zipext(object *, const char *source, const char *destination, const char *suffix)
{
    juce::File src, dst;
    if (!native_of(source, &src) || !src.isDirectory() || !native_of(destination, &dst))
        return -1;
    if (suffix && !is_utf8(suffix))
        return -1;
    juce::File target(dst.getFullPathName() + juce::String::fromUTF8(suffix ? suffix : ""));
    juce::File temp = target.getSiblingFile("." + target.getFileName() + ".part");
    juce::ZipFile::Builder b;
    juce::Array<juce::File> files;
    src.findChildFiles(files, juce::File::findFiles, true);
    for (const juce::File &f : files)
        b.addFile(f, 9, src.getFileName() + "/" + f.getRelativePathFrom(src).replaceCharacter('\\', '/'));
    bool ok;
    {
        juce::FileOutputStream out(temp);
        ok = out.openedOk() && out.setPosition(0) && out.truncate().wasOk() && b.writeToStream(out, nullptr);
        if (ok) {
            out.flush();
            ok = !out.getStatus().failed();
        }
    }
    if (!ok || !temp.moveFileTo(target)) {
        temp.deleteFile();
        return -1;
    }
    return 0;
}

} // namespace

void plixzlib_initclass(void)
{
    if (s_zipclass)
        return;
    plixclass *c = class_new("plixzlib", PLIX_METHOD(zip_new), nullptr, (long)sizeof(object), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(zip_getfilelist), "getfilelist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(zip_getfiledata), "getfiledata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(zip_unzip), "unzip", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(zip_zipext), "zipext", A_CANT, 0);
    class_register(csym_nobox, c);
    s_zipclass = c;
}
