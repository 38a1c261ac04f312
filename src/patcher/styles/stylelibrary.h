/*
** The style library: the ".plixstyle" files of the application's "styles" folder (factory styles, hidden ones
** under "greenroom"), of the packages and of the user's "styles" folder (library styles), read once at
** start-up; and the style menu's rows and choices for a box or a patcher. The popup menu itself is built by
** the window layer (style_getmenu) from the rows made here. Tables change only under the exclusive style lock.
*/
#ifndef PLIX_PATCHER_STYLES_STYLELIBRARY_H
#define PLIX_PATCHER_STYLES_STYLELIBRARY_H

#include "patcher/patcher_editing.h"

PLIX_EXTERN_C_BEGIN

/* Item numbers of the style menu, before the caller's bits are or-ed in. */
enum {
    STYLE_MENU_NOSTYLE = 1,
    STYLE_MENU_LOCAL = 2000,
    STYLE_MENU_LIBRARY = 4000,
    STYLE_MENU_FACTORY = 6000
};

/* Reads every style file of the folder and its sub-folders into the factory table (factory non-zero; hidden
   non-zero: the hidden factory table, and a sub-folder named "greenroom" is hidden too) or the library table.
   Files that do not read as a dictionary are skipped. */
void style_loadstylesfromfolder(short folder, long factory, long hidden);
/* The user's "styles" folder inside the preferences folder, made when missing; 0 without one. */
short style_prefslibrarypath(void);
/* The same after an old style folder has been moved into it. */
short style_getlibrarypath(void);
/* Moves the files of the old "Packages/Plix/styles" folder of the shared product folder into destination,
   removes it, and removes "Plix" when nothing but hidden files and empty folders is left. */
void style_fixup(short destination);
/* style_fixup with the shared product folder given (tests give one of their own). */
void style_fixupfrom(short shared, short destination);

/* The style a chosen item stands for: the empty symbol for "No Style", null for none (the caller's bits are
   masked off by the caller). A library style is first made available in obj's patcher (style_merge). */
void style_handlemenu(object *obj, long itemnumber, symbol **name);
/* The text of a local or library item: the name, or "name (based on parent)". The text lives in a buffer of
   this thread that the next call replaces; it grows to fit any name. */
void style_menutitle(object *obj, symbol *name, const char **text);
/* Makes the library style *name available in obj's patcher as a local style and gives back the name to use:
   the local one when it equals the library's, else a unique new one. */
void style_merge(object *obj, symbol **name);
/* The first "name-1", "name-2" ... that no style of obj's context has. */
symbol *style_uniquename(object *obj, symbol *name);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
#include <vector>

/* One row of the style menu: an item, a separator or a header, in the order shown. */
struct StyleMenuRow {
    enum Kind { Item, Separator, Header } kind = Item;
    long number = 0;    /* items: the item number with the caller's bits */
    std::string text;
    bool marked = false;
};

/* The style menu's rows for obj with the current style's name; *row and *section say where the mark is
   (-1 and 0 for none). */
std::vector<StyleMenuRow> style_menurows(object *obj, symbol *current, long bits, long *row, long *section);
#endif

#endif
