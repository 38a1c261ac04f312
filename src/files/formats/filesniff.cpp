/*
** Content sniffers: the list of sniffers in installation order (one per type, never removed) and the
** sniffing walk over it. A sniff reads at most FILEFORMAT_MAX_SNIFF bytes from the start of a file or of
** data in memory, reading more of a file only when a later sniffer needs more than the buffer holds.
*/
#include "files/formats/fileformat.h"
#include "files/formats/fileformat_private.h"
#include "files/path.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

struct Sniffer {
    t_fourcc type;
    long length;
    t_fileformat_sniffer fn;
    std::vector<unsigned short> pattern; // empty for function sniffers
};

// Lives for the process: the list outlasts the registry by design.
std::vector<Sniffer> *g_sniffers = new std::vector<Sniffer>;

long sniff_text(t_filehandle, const unsigned char *data, long, long available, t_ptr_size, const unsigned short *)
{
    for (long i = 0; i < available; i++)
        if (!std::isprint(data[i]) && !std::isspace(data[i]))
            return 0;
    return 1;
}

// The low half of a little-endian version 2 or 3 of the binary patcher form.
long sniff_binarypatcher(t_filehandle, const unsigned char *data, long, long available, t_ptr_size,
                         const unsigned short *)
{
    return available >= 2 && (data[0] == 2 || data[0] == 3) && data[1] == 0;
}

long sniff_pattern(t_filehandle, const unsigned char *data, long, long available, t_ptr_size,
                   const unsigned short *pattern)
{
    if (!pattern)
        return 0;
    for (long i = 0; i < available; i++)
        if (pattern[i] != FILEFORMAT_PATTERN_ANY && pattern[i] != data[i])
            return 0;
    return 1;
}

// A pattern from text, '?' standing for any byte.
std::vector<unsigned short> pattern_of(const char *text)
{
    std::vector<unsigned short> p;
    for (const char *c = text; *c; c++)
        p.push_back(*c == '?' ? FILEFORMAT_PATTERN_ANY : static_cast<unsigned char>(*c));
    return p;
}

bool has_sniffer(t_fourcc type)
{
    for (const Sniffer &s : *g_sniffers)
        if (s.type == type)
            return true;
    return false;
}

// One sniff: the file (opened on first need) or the data, and the bytes read from its start.
struct SniffContext {
    const char *name = nullptr;
    short path = 0;
    bool fromfile = false;
    bool loaded = false;
    bool failed = false;
    unsigned char buf[FILEFORMAT_MAX_SNIFF] = {};
    long held = 0;
    t_filehandle fh = nullptr;
    t_ptr_size filesize = 0;

    ~SniffContext()
    {
        if (fh)
            sysfile_close(fh);
    }

    // Reads from the file until the buffer holds want bytes or the file ends.
    void fill(long want)
    {
        want = std::min<long>(want, FILEFORMAT_MAX_SNIFF);
        if (filesize < t_ptr_size(want))
            want = long(filesize);
        if (want <= held || sysfile_setpos(fh, SYSFILE_FROMSTART, held) != 0)
            return;
        t_ptr_size n = t_ptr_size(want - held);
        sysfile_read(fh, &n, buf + held); // a short read leaves what it got
        held += long(std::min<t_ptr_size>(n, t_ptr_size(want - held)));
    }

    // Makes the first bytes ready for a sniffer of that length; false when the file cannot be read.
    bool prepare(long length)
    {
        if (!fromfile)
            return true;
        if (!loaded) {
            loaded = true;
            if (path_opensysfile(name, path, &fh, PATH_READ_PERM) != 0 || !fh) {
                fh = nullptr;
                failed = true;
                return false;
            }
            uint64_t size = 0;
            sysfile_geteof(fh, &size);
            filesize = size;
        }
        if (failed)
            return false;
        if (held < length)
            fill(length); // the missing bytes, up to the sniffer's length or the end of the file
        return true;
    }

    // One walk over the list; filter 0 passes every type.
    bool walk(t_fourcc filter, t_fourcc *found)
    {
        for (const Sniffer &s : *g_sniffers) {
            if (filter && s.type != filter)
                continue;
            if (!prepare(s.length))
                return false;
            long available = std::min(held, s.length);
            assert(available >= 0 && available <= FILEFORMAT_MAX_SNIFF);
            if (s.fn(fh, buf, 0, available, filesize, s.pattern.empty() ? nullptr : s.pattern.data())) {
                *found = s.type;
                return true;
            }
        }
        return false;
    }

    bool run(t_fourcc *type, const t_fourcc *types, long count)
    {
        t_fourcc found = 0;
        bool ok = false;
        if (count <= 0 || !types) {
            ok = walk(0, &found);
        } else {
            for (long i = 0; i < count && !ok; i++)
                ok = walk(types[i], &found);
        }
        if (ok && type)
            *type = found;
        return ok;
    }
};

} // namespace

namespace fileformat_private {

void install_builtin_sniffers()
{
    struct Pat {
        const char *type, *pattern;
    };
    fileformat_installsniffer(PLIX_FOURCC('T', 'E', 'X', 'T'), sniff_text, 16, nullptr);
    fileformat_installsniffer(PLIX_FOURCC('p', 'l', 'x', 'b'), sniff_binarypatcher, 16, nullptr);
    const Pat pats[] = {{"qx@c", "qx@c"}, {"AIFF", "FORM????AIF"}, {"NxTS", ".snd"}, {"WAVE", "RIFF????WAVE"},
                        {"Midi", "MThd"}, {"GIFf", "GIF"}, {"JPEG", "\xFF\xD8\xFF"}, {"MooV", "????moov"}};
    for (const Pat &p : pats) {
        std::vector<unsigned short> v = pattern_of(p.pattern);
        fileformat_installsniffer(fileformat_symtofiletype(gensym(p.type), nullptr), sniff_pattern, long(v.size()),
                                  v.data());
    }
}

} // namespace fileformat_private

extern "C" {

t_plixerr fileformat_installsniffer(t_fourcc type, t_fileformat_sniffer fn, long length,
                                    const unsigned short *pattern)
{
    if (!fn || length < 0 || length > FILEFORMAT_MAX_SNIFF)
        return PLIX_ERR_GENERIC;
    if (has_sniffer(type))
        return PLIX_ERR_NONE;
    Sniffer s{type, length, fn, {}};
    if (pattern)
        s.pattern.assign(pattern, pattern + length);
    g_sniffers->push_back(std::move(s));
    return PLIX_ERR_NONE;
}

void fileformat_definesniffer(long ac, const atom *av)
{
    if (ac < 2 || !av || av[0].a_type != A_SYM || ac - 1 > FILEFORMAT_MAX_SNIFF)
        return;
    std::vector<unsigned short> pattern;
    for (long i = 1; i < ac; i++) {
        const atom &a = av[i];
        if (a.a_type == A_LONG)
            pattern.push_back(static_cast<unsigned short>(static_cast<unsigned char>(a.a_w.w_long)));
        else if (a.a_type == A_SYM && a.a_w.w_sym && std::strcmp(a.a_w.w_sym->s_name, "*") != 0)
            pattern.push_back(static_cast<unsigned char>(a.a_w.w_sym->s_name[0]));
        else
            pattern.push_back(FILEFORMAT_PATTERN_ANY);
    }
    fileformat_installsniffer(fileformat_symtofiletype(av[0].a_w.w_sym, nullptr), sniff_pattern,
                              long(pattern.size()), pattern.data());
}

long fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count)
{
    if (!name || !*name)
        return 0;
    SniffContext c;
    c.name = name;
    c.path = path;
    c.fromfile = true;
    return c.run(type, types, count);
}

long fileformat_sniffdata(const void *data, t_ptr_size size, t_fourcc *type, const t_fourcc *types, long count)
{
    if (!data && size)
        return 0;
    SniffContext c;
    c.held = long(std::min<t_ptr_size>(size, FILEFORMAT_MAX_SNIFF));
    if (c.held)
        std::memcpy(c.buf, data, size_t(c.held));
    c.filesize = size;
    return c.run(type, types, count);
}

long fileformat_sniffambiguous(const char *name, short path, const t_fileformat_entry *entry, t_fourcc *type)
{
    if (!entry)
        return 0;
    t_fourcc types[16];
    long n = 0;
    for (const t_fileformat_entry *e : fileformat_private::entries_for_suffix(entry->suffix->s_name))
        if (n < 16)
            types[n++] = e->type;
    return fileformat_sniff(name, path, type, types, n);
}

} // extern "C"
