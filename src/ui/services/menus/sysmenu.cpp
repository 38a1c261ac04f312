/*
** The older system-menu calls, each a thin forward to the "_jm" calls. They keep no state of their own and
** never write into a caller's text.
*/
#include "ui/services/menus/sysmenu.h"

#include "kernel/services/post.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Carries the older menu calls over to the "_jm" ones, for the most part by passing the arguments
// straight on. The work done here lies in the legacy item text, in arguments that are dropped,
// swapped or narrowed, and in the top window's view, which both popup calls hand to jm_popup.
// sysmenu_appenditem adds an item first and has sysmenu_processitemtext set its text afterwards,
// so nothing may be appended between those two steps.
void *top_window_view()
{
    return g_jm_commandseams.interface_gettopwindow();
}

} // namespace

extern "C" {

void sysmenu_init(void) {}

t_jm *sysmenu_new(short id, const char *title)
{
    return jm_new(id, title);
}

void sysmenu_dispose(t_jm *menu)
{
    jm_delete(menu);
}

void sysmenu_appendseparator(t_jm *menu)
{
    jm_appendseparator(menu);
}

void sysmenu_appendrawitem(t_jm *menu, const char *text)
{
    jm_appenditem(menu, text);
}

void sysmenu_appenditem(t_jm *menu, const char *text)
{
    if (!menu)
        return;
    const char *t = text ? text : "";
    const size_t len = std::strlen(t);
    // "Open/O" has its slash second from the end and is kept whole; "1/2" starts with a digit and
    // takes the other path. The length test comes first because len - 2 would wrap round for
    // shorter texts, and the cast keeps bytes above 127 valid for isdigit.
    if (len >= 2 && t[len - 2] == '/' && !std::isdigit((unsigned char)t[0])) {
        jm_appenditem(menu, t);
        return;
    }
    // This text is replaced at once. Items count from 1, so after the append the item count is the
    // new item's index: with three items before, it is 4.
    jm_appenditem(menu, "C");
    sysmenu_processitemtext(menu, jm_itemcount(menu), t);
}

void sysmenu_processitemtext(t_jm *menu, long index, const char *text)
{
    std::string t = text ? text : "";
    // "-12 dB" becomes " -12 dB", while a lone "-" has size 1 and passes unchanged. Null was
    // already turned into an empty text, so it ends as " ".
    if (t.size() > 1 && t[0] == '-')
        t.insert(t.begin(), ' ');
    else if (t.empty())
        t = " ";
    jm_settext(menu, index, t.c_str());
}

void sysmenu_settext(t_jm *menu, long index, const char *text)
{
    // The legacy rules are not applied here: "-12 dB" is passed on without the space in front.
    jm_settext(menu, index, text);
}

void sysmenu_gettext(t_jm *menu, long index, char *buffer, long size)
{
    jm_gettext(menu, index, buffer, size);
}

void sysmenu_gettitle(t_jm *menu, char *buffer, long size)
{
    jm_gettitle(menu, buffer, size);
}

short sysmenu_getid(t_jm *menu)
{
    return (short)jm_getid(menu);
}

long sysmenu_itemcount(t_jm *menu)
{
    return jm_itemcount(menu);
}

void sysmenu_deleteitem(t_jm *menu, long index)
{
    jm_deleteitem(menu, index);
}

void sysmenu_deleteallitems(t_jm *menu)
{
    jm_deleteallitems(menu);
}

void sysmenu_setitem(t_jm *menu, long index, long on)
{
    jm_setitem(menu, index, on);
}

void sysmenu_checkitem(t_jm *menu, long index, long on)
{
    jm_checkitem(menu, index, on);
}

short sysmenu_getcheck(t_jm *menu, long index, short *state)
{
    return jm_getcheck(menu, index, state);
}

void sysmenu_setheader(t_jm *menu, long index, long on)
{
    jm_setheader(menu, index, on);
}

void sysmenu_assignsubmenu(t_jm *menu, long index, t_jm *submenu)
{
    jm_assignsubmenu(menu, index, submenu);
}

void sysmenu_cmdid_set(t_jm *menu, long index, t_atom_long id)
{
    jm_setcmdid(menu, index, id);
}

long sysmenu_setshortcut(t_jm *, t_atom_long id, long, long kind, long key, long modifiers, long fkey)
{
    if (kind != 1 && kind != 2)
        return 1;
    // The menu and index arguments are not used; the shortcut belongs to the command id alone.
    jm_setshortcut(nullptr, id, kind, key, modifiers, fkey);
    return 0;
}

void sysmenu_setreference(t_jm *menu, t_fourcc, void *reference)
{
    jm_setreference(menu, reference);
}

void *sysmenu_getreference(t_jm *menu, t_fourcc)
{
    // The type code is ignored on setting and getting alike, so it cannot keep two references of
    // one menu apart.
    return jm_getreference(menu);
}

long sysmenu_popup(t_jm *menu, long first, long second, long)
{
    // The two numbers are passed on swapped, unlike in sysmenu_cmdid_popup: 10 and 20 arrive as 20
    // and 10 here, as 10 and 20 there. The last argument, 0 or 1, chooses between index and
    // command id as the answer.
    return jm_popup(menu, top_window_view(), second, first, 0);
}

long sysmenu_cmdid_popup(t_jm *menu, long first, long second, long)
{
    return jm_popup(menu, top_window_view(), first, second, 1);
}

void *sysmenu_getbar(void)
{
    return jm_getbar();
}

void sysmenu_setbar(void *model)
{
    jm_setbar(model);
}

void sysmenu_clearbar(void)
{
    jm_setbar(nullptr);
}

void sysmenu_destroybar(void *model)
{
    jm_destroybar(model);
}

void sysmenu_insert(t_jm *menu, long position)
{
    jm_insertmenu(menu, position);
}

void sysmenu_insertsubmenu(t_jm *menu)
{
    jm_insertmenu(menu, -1);
}

short sysmenu_gethelp(void)
{
    return jm_gethelp();
}

void sysmenu_setcmd(void) {}
void sysmenu_delete(void) {}
void sysmenu_deletemh(t_jm *) {}
long sysmenu_menufromid(void)
{
    return 0;
}
void sysmenu_setmark(t_jm *, long, long) {}
void sysmenu_cmdid_settext(void) {}
void sysmenu_cmdid_check(void) {}
void sysmenu_cmdid_getcheck(void) {}
void sysmenu_cmdid_seticonindex(t_atom_long, long) {}

void sysmenu_copyitems(t_jm *, long, long, t_jm *, long)
{
    jm_copyitems();
}

void sysmenu_setfont(void)
{
    bug("sysmenu_setfont: no longer supported");
}

} // extern "C"
