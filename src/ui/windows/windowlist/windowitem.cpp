/*
** Window list items (see windowitem.h). The class is made on first use and lives while the process runs;
** items have no free method of their own, since they own nothing. Titles are cut to the caller's buffer and
** to WINDOWITEM_TITLEMAX bytes, always on a character boundary, so that a menu never shows half a character.
*/
#include "ui/windows/windowlist/windowitem.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>

namespace {

plixclass *s_windowitem_class = nullptr;

const char *windowitem_title_text(const t_windowitem *x)
{
    symbol *t = x && x->wi_window ? object_attr_getsym(x->wi_window, csym_title) : nullptr;
    return t && t->s_name[0] ? t->s_name : "<untitled>";
}

} // namespace

PLIX_EXTERN_C_BEGIN

void windowitem_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_windowitem_class)
        return;
    s_windowitem_class = class_new("windowitem", nullptr, nullptr, (long)sizeof(t_windowitem), nullptr, 0);
    class_register(csym_nobox, s_windowitem_class);
}

t_windowitem *windowitem_new(t_jwind *window, void *data)
{
    windowitem_initclass();
    auto *x = static_cast<t_windowitem *>(object_alloc(s_windowitem_class));
    if (!x)
        return nullptr;
    x->wi_window = window;
    x->wi_data = data;
    return x;
}

long windowlist_traverse(jwind_iterate_fn fn, void *arg)
{
    assert(systhread_ismainthread());
    return jwind_iterate(fn, arg);
}

size_t windowitem_utf8_prefix(const char *text, size_t max)
{
    if (!text)
        return 0;
    const size_t n = strnlen(text, max + 1);
    if (n <= max)
        return n;
    // A character is at most four bytes: more than three continuation bytes in a row is not UTF-8, and such
    // text is cut where the limit falls.
    size_t cut = max;
    for (int back = 0; back < 3 && cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80; back++)
        cut--;
    return ((unsigned char)text[cut] & 0xC0) == 0x80 ? max : cut;
}

void windowitem_makemenutitle(const t_windowitem *x, char *buf, size_t capacity)
{
    if (!buf || capacity == 0)
        return;
    const size_t limit = capacity - 1 < WINDOWITEM_TITLEMAX ? capacity - 1 : WINDOWITEM_TITLEMAX;
    const char *title = windowitem_title_text(x);
    const size_t n = windowitem_utf8_prefix(title, limit);
    std::memcpy(buf, title, n);
    buf[n] = '\0';
}

int windowitem_comparetitles(const t_windowitem *a, const t_windowitem *b)
{
    char ta[WINDOWITEM_TITLEMAX + 1];
    char tb[WINDOWITEM_TITLEMAX + 1];
    windowitem_makemenutitle(a, ta, sizeof ta);
    windowitem_makemenutitle(b, tb, sizeof tb);
    return std::strcmp(ta, tb);
}

void windowlist_hidesubwindows(void) {}

PLIX_EXTERN_C_END
