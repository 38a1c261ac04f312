/*
** The MIDI settings files, one per driver in the settings folder, "midi@<driver>.txt": lines of messages to
** the system MIDI object ("#SM") with each saved port's letter, channel offset, on/off and mapping flags,
** and the driver's own lines ("#MD"). Written through a temporary file renamed over the old one; read back
** line by line, where only those settings are taken: any other line is refused and posted, so that a settings
** file changes MIDI settings and nothing else.
** Invariants: "#MD" is bound to the driver only while its file is read; a port made on request is saved with
** a "createport" line before its settings, and asked of its driver again when the file is read.
*/
#include "devices/midi/sysmidi.h"
#include "devices/midi/sysmidi_private.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sysmidi_private;

void file_name(object *driver, char *out, size_t size)
{
    std::snprintf(out, size, "midi@%s.txt", driver_name(driver)->s_name);
}

void add_port_lines(t_binbuf *b, object *driver, long direction)
{
    t_linklist *list = ports(direction);
    if (!list)
        return;
    symbol *which = direction ? S.innum : S.outnum;
    const int last = direction ? 0 : 1;
    t_linklist_walk w;
    linklist_walk_begin(list, &w);
    while (auto *p = static_cast<t_midiportinfo *>(linklist_walk_next(&w))) {
        if (p->p_driver != driver || !p->p_saved || p->p_deletemark)
            continue;
        if (p->p_created)
            textpreferences_addraw(b, "ssss", S.pound_SM, S.createport, which, p->p_name);
        textpreferences_addraw(b, "ssssl", S.pound_SM, S.portabbrev, which, p->p_name, (int)p->p_abbrev);
        textpreferences_addraw(b, "ssssl", S.pound_SM, S.portoffset, which, p->p_name, (int)p->p_chanoffset);
        textpreferences_addraw(b, "sssll", S.pound_SM, S.portenable, p->p_name,
                               (int)__atomic_load_n(&p->p_enabled, __ATOMIC_RELAXED), last);
        textpreferences_addraw(b, "sssll", S.pound_SM, S.mappingenable, p->p_name, (int)p->p_mappingenable, last);
    }
    linklist_walk_end(&w);
}

/* A port made on request, saved as such: asked of the driver whose file is read, unless it is there. */
void recreate(object *driver, const std::vector<atom> &line)
{
    if (line.size() < 4 || line[2].a_type != A_SYM || line[3].a_type != A_SYM)
        return;
    const long direction = line[2].a_w.w_sym == S.innum ? 1 : 0;
    symbol *name = line[3].a_w.w_sym;
    if (sysmidi_nametoport_flags(name, direction, 0))
        return;
    atom av[2];
    atom_setsym(av, name);
    atom_setsym(av + 1, driver_name(driver));
    create_onrequest(direction ? S.createinport : S.createoutport, 2, av, driver);
}

bool is_setting(symbol *s)
{
    return s == S.portabbrev || s == S.portoffset || s == S.portenable || s == S.mappingenable ||
           s == S.driverselect;
}

/* One line of the file: taken (null), or why it is refused. */
const char *apply_line(object *driver, const std::vector<atom> &line)
{
    object *sm = sysmidi_getinstance();
    if (line[0].a_type != A_SYM || !sm)
        return "it names no receiver";
    symbol *to = line[0].a_w.w_sym;
    const short rest = (short)(line.size() - 2 > 32767 ? 32767 : line.size() - 2);
    if (to == S.pound_SM) {
        if (line.size() < 2 || line[1].a_type != A_SYM)
            return "it names no setting";
        symbol *setting = line[1].a_w.w_sym;
        if (setting == S.createport) {
            recreate(driver, line);
            return nullptr;
        }
        if (!is_setting(setting))
            return "it is no MIDI setting";
        typedmess(sm, setting, rest, const_cast<atom *>(line.data()) + 2);
        return nullptr;
    }
    if (to == S.pound_MD) {
        if (line.size() < 2 || line[1].a_type != A_SYM)
            return "it names no message";
        // Only the driver's own messages: not the kernel's that every object answers ("free" would free it).
        symbol *message = line[1].a_w.w_sym;
        if (message == csym_free || !class_fastmess(object_class(driver), message))
            return "the driver has no such message";
        typedmess(driver, message, rest, const_cast<atom *>(line.data()) + 2);
        return nullptr;
    }
    // The first line names the driver through the application's "midi" message, which does nothing more.
    if (to == csym_plix && line.size() >= 3 && line[1].a_type == A_SYM && line[1].a_w.w_sym == S.midi &&
        line[2].a_type == A_SYM && line[2].a_w.w_sym == S.driverselect)
        return nullptr;
    return "it is addressed to neither the MIDI system nor its driver";
}

void refuse(object *driver, const std::vector<atom> &line, long number, const char *why)
{
    // The line as text, its first atoms only and cut short: a line of a file can be any length.
    std::string text;
    for (size_t i = 0; i < line.size() && i < 16 && text.size() < 200; i++) {
        if (i)
            text += ' ';
        text += atom_string(&line[i]);
    }
    size_t cut = text.size() > 200 ? 200 : text.size();
    while (cut > 0 && cut < text.size() && ((unsigned char)text[cut] & 0xC0) == 0x80)
        cut--;   // not inside a character
    text.resize(cut);
    char name[MAX_FILENAME_CHARS];
    file_name(driver, name, sizeof name);
    error("sysmidi: %s: line %ld (%s) is ignored: %s", name, number, text.c_str(), why);
}

/* The text of a file of the settings folder, or false when it is missing or cannot be read. */
bool read_file(const char *name, std::vector<char> *text)
{
    short folder = 0;
    t_fileinfo info;
    if (preferences_path(nullptr, 0, &folder) != 0 || path_fileinfo(name, folder, &info) != 0)
        return false;
    t_filehandle fh = nullptr;
    if (path_opensysfile(name, folder, &fh, PATH_READ_PERM) != 0)
        return false;
    t_handle h = nullptr;
    const t_plixerr err = sysfile_readtohandle(fh, &h);
    sysfile_close(fh);
    const bool ok = !err && h;
    if (ok)
        text->assign(*h, *h + sysmem_handlesize(h));
    if (h)
        sysmem_freehandle(h);
    return ok;
}

} // namespace

extern "C" {

short sysmidi_saveprefs(object *driver)
{
    assert(systhread_ismainthread());
    if (!sysmidi_getinstance() || !driver)
        return -1;
    short folder = 0;
    if (preferences_path("", 1, &folder) != 0)
        return -1;
    t_binbuf *b = textpreferences_open();
    if (!b)
        return -1;
    textpreferences_add(b, "sss", S.midi, S.driverselect, csym_emptyname);
    add_port_lines(b, driver, 1);
    add_port_lines(b, driver, 0);
    method m = getfn(driver, S.saveprefs);
    m(driver, S.pound_MD, b);
    char name[MAX_FILENAME_CHARS];
    file_name(driver, name, sizeof name);
    return textpreferences_close(b, name, folder);
}

short sysmidi_restoreprefs(object *driver)
{
    assert(systhread_ismainthread());
    if (!sysmidi_getinstance() || !driver)
        return -1;
    char name[MAX_FILENAME_CHARS];
    file_name(driver, name, sizeof name);
    std::vector<char> text;
    bool found = read_file(name, &text);
    if (!found && std::strcmp(driver_name(driver)->s_name, k_defaultdriver) == 0)
        found = read_file("plixmidiprefs.txt", &text);
    if (!found)
        return -1;
    sysmidi_readprefstext(driver, text.data(), (long)text.size());
    return 0;
}

long sysmidi_readprefstext(object *driver, const char *text, long size)
{
    if (!sysmidi_getinstance() || !driver || !text || size <= 0)
        return 0;
    object *old = S.pound_MD->s_thing;
    S.pound_MD->s_thing = driver;
    struct Reading {
        object *driver;
        long refused;
    } r{driver, 0};
    auto each = [](void *arg, long number, long ac, atom *av) {
        auto *reading = static_cast<Reading *>(arg);
        const std::vector<atom> line(av, av + ac);
        if (const char *why = apply_line(reading->driver, line)) {
            refuse(reading->driver, line, number, why);
            reading->refused++;
        }
    };
    if (textpreferences_eachline(text, size, each, &r) != 0) {
        char name[MAX_FILENAME_CHARS];
        file_name(driver, name, sizeof name);
        error("sysmidi: %s: too large to read; nothing read from it", name);
    }
    S.pound_MD->s_thing = old;
    return r.refused;
}

} // extern "C"
