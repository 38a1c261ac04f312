/*
** The remembered dialog folders between runs: the text preference file "plixdialogpaths.txt" of lines
** "plix setdialogpath <key> <folder>", read at start and written at quit. A line that is not of that form, or
** whose folder is not there, is refused with a post naming it and kept as it was, so that the next write
** puts it back (unless its key was remembered anew meanwhile): a folder on a disk not mounted today stays.
** Invariants: main thread only (the dialogs' records are); the file is written whole by rename.
*/
#include "app/prefs/prefs.h"

#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/atomtext.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const k_file = "plixdialogpaths.txt";
// A binbuf message holds at most this many atoms: a longer refused line could not be written back whole.
const size_t k_maxatoms = 4096;

struct KeptLine {
    std::vector<atom> atoms;
    t_fourcc key;   // the key the line would remember, 0 when it names none
};

std::vector<KeptLine> &kept()
{
    static auto *v = new std::vector<KeptLine>();
    return *v;
}

symbol *setdialogpath_sym()
{
    static symbol *s = gensym("setdialogpath");
    return s;
}

/* The key's text of a key atom: a symbol's name, or an integer's digits (a key such as "1234" reads back as a
   number); "" for anything else. */
std::string key_text(const atom &a)
{
    if (a.a_type == A_SYM && a.a_w.w_sym)
        return a.a_w.w_sym->s_name;
    if (a.a_type == A_LONG)
        return std::to_string(static_cast<long long>(a.a_w.w_long));
    return "";
}

/* Applies one line; the reason it is refused, or null. */
const char *apply(std::vector<atom> &line, t_fourcc *key)
{
    *key = 0;
    if (line.size() != 4 || line[0].a_type != A_SYM || line[0].a_w.w_sym != csym_plix ||
        line[1].a_type != A_SYM || line[1].a_w.w_sym != setdialogpath_sym())
        return "not \"plix setdialogpath <key> <folder>\"";
    const std::string k = key_text(line[2]);
    if (k.empty() || line[3].a_type != A_SYM || !line[3].a_w.w_sym)
        return "not \"plix setdialogpath <key> <folder>\"";
    // a key is four printable ASCII characters at most: any other byte would not be written back as read
    for (size_t i = 0; i < k.size() && i < 4; i++)
        if (k[i] <= ' ' || k[i] > '~')
            return "a key of other characters than printable ASCII";
    // "#" and a digit is written as an argument ("$1") and reads back as one, not as the key
    if (k[0] == '#' && k.size() > 1 && k[1] >= '0' && k[1] <= '9')
        return "a key that the file would read back as an argument";
    *key = fileutils_dialogkey(k.c_str());
    if (fileutils_setdialogpath(k.c_str(), line[3].a_w.w_sym->s_name) != 0)
        return "no such folder";
    return nullptr;
}

void refuse(std::vector<atom> &line, long number, const char *why, t_fourcc key)
{
    std::string text = atoms_text(static_cast<long>(line.size()), line.data(), 0);
    if (text.size() > 200)
        text = text.substr(0, 200) + "...";
    error("%s: line %ld refused (%s): %s", k_file, number, why, text.c_str());
    if (line.size() <= k_maxatoms)
        kept().push_back({line, key});
}

bool remembered(t_fourcc key)
{
    t_fourcc k = 0;
    long cancelled = 0;
    for (long i = 0; fileutils_dialogpathat(i, &k, nullptr, &cancelled) == 0; i++)
        if (k == key && !cancelled)
            return true;
    return false;
}

} // namespace

extern "C" {

long dialogpaths_read(const char *text, long size)
{
    assert(systhread_ismainthread());
    kept().clear();
    long refused = 0;
    auto each = [](void *arg, long number, long ac, atom *av) {
        std::vector<atom> line(av, av + ac);
        t_fourcc key = 0;
        if (const char *why = apply(line, &key)) {
            refuse(line, number, why, key);
            ++*static_cast<long *>(arg);
        }
    };
    if (textpreferences_eachline(text, size, each, &refused) != 0)
        error("%s: too large to read; nothing read from it", k_file);
    return refused;
}

void dialogpaths_write(t_binbuf *b)
{
    assert(systhread_ismainthread());
    if (!b)
        return;
    t_fourcc key = 0;
    short path = 0;
    long cancelled = 0;
    char full[MAX_PATH_CHARS];
    for (long i = 0; fileutils_dialogpathat(i, &key, &path, &cancelled) == 0; i++) {
        if (cancelled || path_topathname(path, "", full) != 0 || !full[0])
            continue;
        char k[5] = {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
                     static_cast<char>(key), 0};
        if (char *space = std::strchr(k, ' '))
            *space = 0;
        if (!k[0])
            continue;
        textpreferences_add(b, "sss", setdialogpath_sym(), gensym(k), gensym(full));
    }
    for (const KeptLine &line : kept()) {
        if (line.key && remembered(line.key))
            continue;
        std::vector<atom> atoms = line.atoms;   // the insert converts symbols in place
        binbuf_insert(b, nullptr, static_cast<long>(atoms.size()), atoms.data());
    }
}

long dialogpaths_totext(t_handle h, long *size)
{
    if (!h || !size)
        return 1;
    t_binbuf *b = binbuf_new();
    if (!b)
        return 1;
    dialogpaths_write(b);
    *size = 0;
    const long err = binbuf_totext(b, h, size);
    object_free(b);
    return err;
}

void fileutils_init(void)
{
    short folder = 0;
    if (preferences_path(nullptr, 0, &folder) != 0)
        return;
    t_fileinfo info;
    if (path_fileinfo(k_file, folder, &info) != 0)
        return;
    t_filehandle fh = nullptr;
    if (path_opensysfile(k_file, folder, &fh, PATH_READ_PERM) != 0) {
        error("%s: could not be opened; the dialogs start in their usual folders", k_file);
        return;
    }
    t_handle h = nullptr;
    const t_plixerr err = sysfile_readtohandle(fh, &h);
    sysfile_close(fh);
    if (err || !h) {
        error("%s: could not be read; the dialogs start in their usual folders", k_file);
    } else {
        dialogpaths_read(*h, static_cast<long>(sysmem_handlesize(h)));
    }
    if (h)
        sysmem_freehandle(h);
}

void fileutils_saveprefs(void)
{
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    dialogpaths_write(b);
    textpreferences_close(b, k_file, folder);
}

} // extern "C"
