/*
** The legacy colour tables (boxcolors.h): the settable box colour table of 16 entries and the fixed global
** palette of 48, both as three 16-bit components, and the box table's text preference file.
** Invariants: entry 0 of the box table keeps its built-in value (written to the file, never read back);
** indexes are checked before any table is read; the file is written whole, through the preference writer's
** staged file and rename. Main thread (the application object's messages and start-up reach it).
*/
#include "app/prefs/boxcolors.h"

#include "app/prefs/prefs.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <cassert>
#include <cstring>

namespace {

const char *const k_boxcolors_file = "plixboxcolors.txt";

const unsigned short k_boxcolors_builtin[BOXCOLOR_COUNT][3] = {
    {0xAAAA, 0xAAAA, 0xAAAA}, {0xCCCC, 0x9C28, 0x6147}, {0xFFFF, 0xBD6F, 0x9C28}, {0xCCCC, 0x8CCC, 0x8CCC},
    {0xFFFF, 0x9C28, 0x9C28}, {0xFFFF, 0xE3D6, 0x170A}, {0x28F5, 0xCCCC, 0x8CCC}, {0x4A3D, 0x9C28, 0x6147},
    {0x6147, 0x9C28, 0x9C28}, {0x9C28, 0xB332, 0xFFFF}, {0xC28E, 0xB5C1, 0xCF5B}, {0x9999, 0x9999, 0xFFFF},
    {0x6666, 0x6666, 0xCCCC}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0x5C28, 0xAE13}, {0xFFFF, 0x8A3C, 0xD709}};

const unsigned short k_boxcolors_palette[PALETTE_COUNT][3] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0000, 0x0000}, {0xCE00, 0x9C00, 0x6300}, {0xFFFF, 0x6666, 0x3333},
    {0x2900, 0xCC00, 0x8D00}, {0x0000, 0xBBBB, 0x0000}, {0x3100, 0x9C00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0x9999, 0xFFFF, 0xFFFF}, {0x0000, 0x9999, 0xFFFF}, {0x0000, 0x0000, 0xDDDD}, {0x3333, 0x0000, 0x9999},
    {0xC300, 0xB600, 0xD100}, {0x9999, 0x9999, 0xFFFF}, {0x6666, 0x6666, 0xCCCC}, {0x3333, 0x3333, 0x6666},
    {0xFFFF, 0x5D00, 0xD700}, {0x9999, 0x0000, 0x6666}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0xFFFF, 0xCCCC},
    {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xCCCC, 0xCCCC, 0xCCCC}, {0xBBBB, 0xBBBB, 0xBBBB},
    {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111}, {0xFFFF, 0xBE00, 0x9D00},
    {0xFFFF, 0xE500, 0x1800}, {0xDDDD, 0x0000, 0x0000}, {0xFFFF, 0x9999, 0x9999}, {0x9C00, 0xB500, 0xFFFF},
    {0xFFFF, 0x8B00, 0xD700}, {0x6300, 0x9C00, 0x9C00}, {0xCE00, 0x8E00, 0x8E00}, {0x7000, 0x1C69, 0x4D6B},
    {0x8000, 0x3F6E, 0x394F}, {0x7657, 0x8DDD, 0x6C79}, {0x534F, 0x5900, 0x2AB8}, {0x5586, 0x8653, 0x9000},
    {0xD000, 0x8F22, 0x26B0}, {0x8E00, 0x6DBF, 0xCDDD}, {0xBDDD, 0xA37C, 0xB0C9}, {0x5EB3, 0xCDDD, 0xCDDD}};

unsigned short s_boxcolors_table[BOXCOLOR_COUNT][3];
bool s_boxcolors_filled = false;
// While the file is read, a line asking to save is not obeyed: the file would be rewritten with the entries of
// the lines after it not yet read, and lose them.
bool s_boxcolors_reading = false;

unsigned short (*boxcolors_table())[3]
{
    if (!s_boxcolors_filled) {
        std::memcpy(s_boxcolors_table, k_boxcolors_builtin, sizeof s_boxcolors_table);
        s_boxcolors_filled = true;
    }
    return s_boxcolors_table;
}

void boxcolors_copy(const unsigned short *from, unsigned short *to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

} // namespace

PLIX_EXTERN_C_BEGIN

void boxcolor_init(void)
{
    // A missing file is no error: the built-in table stays.
    s_boxcolors_reading = true;
    textpreferences_read(k_boxcolors_file, 0, 0);
    s_boxcolors_reading = false;
}

void boxcolor_setcolor(long index, const unsigned short *rgb, long save)
{
    if (index < 1 || index >= BOXCOLOR_COUNT || !rgb)
        return;
    boxcolors_copy(rgb, boxcolors_table()[index]);
    if (save && !s_boxcolors_reading)
        boxcolor_saveprefs();
}

long box_getcolor(void *, long index, unsigned short *rgb)
{
    if (index < 0 || index >= BOXCOLOR_COUNT || !rgb) {
        error("box_getcolor: no box colour %ld (there are %d, from 0)", index, static_cast<int>(BOXCOLOR_COUNT));
        return -1;
    }
    bug("box_getcolor: we need a simple way to do this.");
    boxcolors_copy(boxcolors_table()[index], rgb);
    return 0;
}

long palette_getcolor(void *, long index, unsigned short *rgb)
{
    if (index < 0 || index >= PALETTE_COUNT || !rgb) {
        error("palette_getcolor: no palette colour %ld (there are %d, from 0)", index,
              static_cast<int>(PALETTE_COUNT));
        return -1;
    }
    boxcolors_copy(k_boxcolors_palette[index], rgb);
    return 0;
}

long boxcolor_rgb2index(const unsigned short *rgb)
{
    if (!rgb)
        return -1;
    const unsigned short(*t)[3] = boxcolors_table();
    for (long i = 0; i < BOXCOLOR_COUNT; i++) {
        if (t[i][0] == rgb[0] && t[i][1] == rgb[1] && t[i][2] == rgb[2])
            return i;
    }
    return -1;
}

void boxcolor_saveprefs(void)
{
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    t_binbuf *b = textpreferences_open();
    if (!b)
        return;
    static symbol *const s_boxcolor = gensym("boxcolor");
    const unsigned short(*t)[3] = boxcolors_table();
    for (int i = 0; i < BOXCOLOR_COUNT; i++)
        textpreferences_add(b, "slllll", s_boxcolor, i, t[i][0] >> 8, t[i][1] >> 8, t[i][2] >> 8, 0);
    textpreferences_close(b, k_boxcolors_file, folder);
}

void boxcolor_reset(void)
{
    std::memcpy(boxcolors_table(), k_boxcolors_builtin, sizeof s_boxcolors_table);
    assert(boxcolor_rgb2index(k_boxcolors_builtin[0]) == 0 && "entry 0 is the built-in grey");
}

PLIX_EXTERN_C_END
