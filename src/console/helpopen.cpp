/*
** The help opener (helpopen.h). A help name comes from patcher files and plug-ins: it is only ever a file
** name looked up on the search path, never a path of its own, so a name with a folder separator or a leading
** dot is refused.
*/
#include "console/helpopen.h"

#include "files/files.h"
#include "files/kinds/kinds.h"
#include "files/search/search.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

/* The help name of a class name: the registered one, else the name itself, at most 1,023 bytes. */
std::string help_name(symbol *classname)
{
    char help[NAMETAB_HELPNAME_SIZE] = {0};
    // A name registered as empty counts as none, and the class name is used instead.
    if (nametab_helpname(help, classname) && help[0])
        return help;
    std::string name = classname->s_name;
    if (name.size() > 1023) {
        // The cut must not split a UTF-8 character, so while the first byte left out is a
        // continuation byte the cut moves back. A three-byte character at bytes 1022 to 1024 takes
        // n from 1023 to 1022 and is dropped whole.
        size_t n = 1023;
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            n--;
        name.resize(n);
    }
    return name;
}

} // namespace

// Once the arguments pass, out is emptied before the name is judged, so a refusal leaves an empty
// string there. A name that is too long is refused, never cut to fit.
t_plixerr classname_helpfilename(symbol *classname, char *out, long size)
{
    if (!classname || !out || size <= 0)
        return PLIX_ERR_GENERIC;
    out[0] = 0;
    const std::string name = help_name(classname);
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return PLIX_ERR_GENERIC;
    const std::string file = name + ".plixhelp";
    // The terminating NUL counts against both limits: "gain" becomes the 13 bytes of
    // "gain.plixhelp", which fit a size of 14 but not one of 13.
    if ((long)file.size() + 1 > size || file.size() + 1 > MAX_FILENAME_CHARS)
        return PLIX_ERR_GENERIC;
    std::memcpy(out, file.c_str(), file.size() + 1);
    return PLIX_ERR_NONE;
}

long classname_openhelp(symbol *classname)
{
    assert(systhread_ismainthread());
    if (!classname || classname == csym_emptyname || !classname->s_name[0])
        return 0;
    char file[MAX_FILENAME_CHARS];
    short path = 0;
    t_fourcc type = 0;
    // A refused name and a file that is not found end alike, in the message below; loading needs
    // both steps to succeed.
    if (classname_helpfilename(classname, file, (long)sizeof(file)) == PLIX_ERR_NONE &&
        locatefile_extended(file, &path, &type, nullptr, 0) == 0) {
        onecopy_fileload(file, path);
        return 1;
    }
    object_error(nullptr, "no help file found for %s", help_name(classname).c_str());
    return 1;
}

symbol *object_refpage_objname2objname_impl(symbol *name, object *x, symbol *)
{
    if (!name)
        return csym_emptyname;
    for (const char *same : {"gmr.qt.movie", "gmr.qt.grab", "gmr.qt.record"})
        if (!std::strcmp(name->s_name, same))
            return name;
    char help[NAMETAB_HELPNAME_SIZE] = {0};
    if (!nametab_helpname(help, name) || !help[0])
        return !std::strcmp(name->s_name, "jpatcher") ? gensym("patcher") : name;
    if (!std::strncmp(name->s_name, "mc.", 3)) {
        symbol *file = nametab_filename_for_helpname(gensym(help));
        if (file && !std::strcmp(file->s_name, "mc.wrapper~"))
            return gensym((std::string("mc.") + help).c_str());
        if (!x)
            return name;
        // The method rewrites help in place, and on entry help holds the registered name. The last
        // byte is zeroed afterwards so that gensym meets an end even when the method filled the
        // whole buffer.
        if (method m = zgetfn(x, gensym("refpagename"))) {
            m(x, help);
            help[NAMETAB_HELPNAME_SIZE - 1] = 0;
            return gensym(help);
        }
        return name;
    }
    return gensym(help);
}

symbol *object_refpage_objname2objname(symbol *name, void *, symbol *classnamespace)
{
    // With no object to ask, an "mc." name outside the wrapper comes back unchanged from here; a
    // page name written by the class needs the call with an object.
    return object_refpage_objname2objname_impl(name, nullptr, classnamespace);
}

long classname_openrefpage(symbol *classname)
{
    if (!classname || classname == csym_emptyname || !classname->s_name[0])
        return 0;
    (void)object_refpage_objname2objname(classname, nullptr, csym_box);
    return 1;
}
