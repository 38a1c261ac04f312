/*
** Console rows: made on the posting thread in one block that holds the row and its text, so a post costs one
** allocation; text appended later (a growing partial line) moves to a block of its own. The credited name
** and the class are taken while the poster is known to be alive.
*/
#include "console/postrow.h"
#include "console/plixwindow_private.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// Builds, extends, frees and prints console rows. postrow_new resolves the name and class once, so
// printing a row later needs no call into the poster. pr_ownblock ties the rest together: it is 0
// while the text sits behind the row, postrow_appendtext sets it to 1, and postrow_free reads it
// to decide between one free and two. The mirror switch is atomic because postrow_mirror may run
// on any thread.
std::atomic<bool> s_stdoutmirror{false};

std::mutex &mirror_mutex()
{
    static std::mutex m;
    return m;
}

} // namespace

extern "C" {

long postrow_validobject(object *x)
{
    // Reads the object's header, so a non-null x must point to readable memory.
    return x && x->o_magic == OB_MAGIC ? 1 : 0;
}

symbol *postrow_refname(object *x)
{
    static symbol *const empty = gensym("");
    if (!postrow_validobject(x))
        return empty;
    // An object can choose its credited name by answering this method; a null or empty answer
    // falls through to the class name.
    if (method m = zgetfn(x, csym_postname)) {
        auto *name = static_cast<symbol *>(m(x));
        if (name && name->s_name[0])
            return name;
    }
    return object_classname(x);
}

postrow *postrow_new(object *poster, long kind, long flags, const char *text, t_atom_long badge, object *loop)
{
    if (!text)
        text = "";
    size_t len = std::strlen(text);
    // Only trailing line ends go, inner ones stay: "ab\r\n" drops from length 4 to 2, and text
    // made only of line ends becomes an empty row.
    while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n'))
        len--;
    auto *row = static_cast<postrow *>(std::malloc(sizeof(postrow) + len + 1));
    if (!row)
        return nullptr;
    const bool valid = postrow_validobject(poster) != 0;
    symbol *name = postrow_refname(poster);
    static symbol *const jpatcher = gensym("jpatcher");
    static symbol *const patcher = gensym("patcher");
    row->pr_object = poster;
    row->pr_name = name == jpatcher ? patcher : name;
    // The text starts right behind the struct in the same block, so this pointer must not be freed
    // by itself while pr_ownblock is 0.
    row->pr_text = reinterpret_cast<char *>(row + 1);
    std::memcpy(row->pr_text, text, len);
    row->pr_text[len] = 0;
    row->pr_loop = loop;
    row->pr_kind = static_cast<signed char>(kind);
    row->pr_flags = static_cast<unsigned char>(flags);
    row->pr_listed = 0;
    row->pr_ownblock = 0;
    row->pr_badge = badge;
    double now = 0;
    clock_getftime(&now);
    row->pr_time = now;
    // Keeps the real class, so a "jpatcher" poster is shown as "patcher" but still has class
    // "jpatcher".
    row->pr_class = valid ? object_classname(poster) : nullptr;
    row->pr_serial = 0;
    return row;
}

t_plixerr postrow_appendtext(postrow *row, const postrow *other)
{
    if (!row || !other)
        return PLIX_ERR_GENERIC;
    const size_t a = std::strlen(row->pr_text), b = std::strlen(other->pr_text);
    // A space is added only after existing text: "ab" and "cd" give 2 + 1 + 2 = 5 characters plus
    // the NUL, with "cd" copied to offset 3.
    const size_t total = a ? a + 1 + b : b;
    auto *text = static_cast<char *>(std::malloc(total + 1));
    if (!text)
        return PLIX_ERR_GENERIC;
    size_t at = 0;
    if (a) {
        std::memcpy(text, row->pr_text, a);
        text[a] = ' ';
        at = a + 1;
    }
    std::memcpy(text + at, other->pr_text, b);
    text[total] = 0;
    // The old text is released only after both copies are done, and a failed allocation has
    // already returned with the row unchanged.
    if (row->pr_ownblock)
        std::free(row->pr_text);
    row->pr_text = text;
    row->pr_ownblock = 1;
    return PLIX_ERR_NONE;
}

void postrow_free(postrow *row)
{
    if (!row)
        return;
    if (row->pr_ownblock)
        std::free(row->pr_text);
    std::free(row);
}

void postrow_setstdoutmirror(long on)
{
    s_stdoutmirror.store(on != 0);
}

long postrow_getstdoutmirror(void)
{
    return s_stdoutmirror.load() ? 1 : 0;
}

} // extern "C"

// One whole line per row under one lock, so rows from several threads never interleave.
void postrow_mirror(const postrow *row)
{
    if (!s_stdoutmirror.load(std::memory_order_relaxed))
        return;
    std::string line;
    if (row->pr_name && row->pr_name->s_name[0])
        line += std::string(row->pr_name->s_name) + ": ";
    if (row->pr_kind == POSTROW_ERROR)
        line += "error: ";
    else if (row->pr_kind == POSTROW_WARNING)
        line += "warning: ";
    line += row->pr_text;
    line += '\n';
    // The line is built before locking, so the mutex is held just for the write and flush.
    std::lock_guard<std::mutex> lock(mirror_mutex());
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
