/*
** Small helpers and file type codes that file-layer sources of several folders share, kept in one place so
** that each has one definition (the sources may be compiled together in one batch). Not part of the
** plug-in interface.
*/
#ifndef PLIX_FILES_FILES_PRIVATE_H
#define PLIX_FILES_FILES_PRIVATE_H

#include "files/files.h"
#include "files/paths/seams.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "kernel/types.h"
#include "platform/platform_types.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace files_private {

constexpr t_fourcc TYPE_FOLDER = PLIX_FOURCC('f', 'o', 'l', 'd');
constexpr t_fourcc TYPE_JSON = PLIX_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc TYPE_TEXT = PLIX_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc TYPE_BINARY = PLIX_FOURCC('p', 'l', 'x', 'b');
constexpr t_fourcc TYPE_SNIPPET = PLIX_FOURCC('m', 'S', 'n', 'p');
constexpr t_fourcc TYPE_DEVICE = PLIX_FOURCC('t', 'q', 'x', 'd');
constexpr t_fourcc TYPE_COLLECTIVE = PLIX_FOURCC('q', 'x', '@', 'c');
constexpr t_fourcc TYPE_PLUGIN = PLIX_FOURCC('i', 'L', 'a', 'X');

inline bool isempty(symbol *s) { return !s || !s->s_name[0]; }

/* s in lower case: ASCII letters as in the C locale, other bytes by the C library's rule; null reads as the
   empty text. */
inline std::string lowered(const char *s)
{
    std::string r(s ? s : "");
    for (char &c : r) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            c = char(u - 'A' + 'a');
        else if (u >= 0x80) // a byte the locale alone can say the case of
            c = char(std::tolower(u));
    }
    return r;
}

/* The length of a full name, or -1 for null or a name that does not fit MAX_PATH_CHARS. */
inline long name_length(const char *name)
{
    if (!name)
        return -1;
    size_t len = strnlen(name, MAX_PATH_CHARS);
    return len >= MAX_PATH_CHARS ? -1 : long(len);
}

/* text into a buffer of size bytes, cut to fit, always terminated. */
inline void copy_out(std::string_view text, char *out, size_t size)
{
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

inline object *current_project() { return g_files_projectseams.event_getproject(); }

inline bool main_thread() { return systhread_ismainthread() != 0; }

/* The setter of a read-only attribute: every set is refused. */
inline t_plixerr refuse_set(void *, void *, long, atom *) { return PLIX_ERR_GENERIC; }

} // namespace files_private

#endif
