/*
** The console's process-wide settings (consolesettings.h).
*/
#include "console/consolesettings.h"

#include "console/plixwindow.h"
#include "console/postrow.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

// Holds the settings as plain statics behind getters and setters that correct or refuse bad
// values. Chunk size is kept here and passed on to plixwindow, while queue size lives only there
// and is asked for each time.
const double k_settingsdefaultrect[4] = {730, 100, 575, 480};
double s_settingsrect[4] = {730, 100, 575, 480};
// Looked up on first request, so no symbol is needed during static initialisation.
symbol *s_settingsfont = nullptr;   // "Arial" until set
double s_settingsfontsize = 12;
long s_settingschunk = POSTROW_CHUNKSIZE;

} // namespace

extern "C" {

void consolesettings_getrect(double out[4])
{
    for (int i = 0; i < 4; i++)
        out[i] = s_settingsrect[i];
}

void consolesettings_setrect(const double r[4])
{
    s_settingsrect[0] = r[0];
    s_settingsrect[1] = r[1];
    // Too small a size is corrected, not refused: 80 by 480 is kept as 100 by 480.
    s_settingsrect[2] = r[2] < 100 ? 100 : r[2];
    s_settingsrect[3] = r[3] < 100 ? 100 : r[3];
}

symbol *consolesettings_fontname(void)
{
    if (!s_settingsfont)
        s_settingsfont = gensym("Arial");
    return s_settingsfont;
}

void consolesettings_setfontname(symbol *name)
{
    if (name && name->s_name && name->s_name[0])
        s_settingsfont = name;
}

double consolesettings_fontsize(void)
{
    return s_settingsfontsize;
}

t_plixerr consolesettings_setfontsize(double size)
{
    // Written as a negation so that a NaN is refused too.
    if (!(size > 0))
        return PLIX_ERR_GENERIC;
    s_settingsfontsize = size;
    return PLIX_ERR_NONE;
}

long consolesettings_chunksize(void)
{
    return s_settingschunk;
}

t_plixerr consolesettings_setchunksize(long n)
{
    if (n < POSTROW_CHUNKSIZE)
        return PLIX_ERR_GENERIC;
    s_settingschunk = n;
    plixwindow_setchunksize(n);
    return PLIX_ERR_NONE;
}

long consolesettings_queuesize(void)
{
    return plixwindow_queuesize();
}

t_plixerr consolesettings_setqueuesize(long n)
{
    if (n < POSTROW_QUEUESIZE)
        return PLIX_ERR_GENERIC;
    assert(systhread_ismainthread());
    // Setting the present size again must not resize, since that would drop queued rows.
    if (n != plixwindow_queuesize())
        plixwindow_setqueuesize(n);
    return PLIX_ERR_NONE;
}

void consolesettings_reset(void)
{
    consolesettings_setrect(k_settingsdefaultrect);
    s_settingsfont = gensym("Arial");
    s_settingsfontsize = 12;
    s_settingschunk = POSTROW_CHUNKSIZE;
    // The drain holds its own chunk size, so resetting the static alone would leave the two
    // different.
    plixwindow_setchunksize(POSTROW_CHUNKSIZE);
}

} // extern "C"
