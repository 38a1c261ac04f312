/*
** The native helper layer on Linux: alerts and the text prompt, the font and colour panels, popup menus,
** window order, open and save panels, languages, folders and folder copy, as plain functions callable from
** C. A "view" is a juce::Component* (its top-level window stands for the window); a "menu" is a
** juce::PopupMenu* owned by whoever asked for it. Text crosses as NUL-terminated UTF-8; text handed back
** is a new zero-filled block (sysmem_freeptr). GUI calls run on the message thread only: debug builds
** assert it, and calls from other threads answer as cancelled (or are deferred when they answer nothing).
*/
#ifndef PLIX_UI_SERVICES_NATIVE_NATIVE_UTILS_H
#define PLIX_UI_SERVICES_NATIVE_NATIVE_UTILS_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _atomarray;

/* ---- Alerts and the text prompt ---- */

/* A modal alert: message, informative text, up to three buttons (the second and third may be null or
   empty: no button), each enabled by its flag. 1 for the first button, 3 for the second, 2 for the third
   (3 for anything but the first when the third title is empty). With a view the alert is centred on its
   window. Return chooses the first button, Escape the second. */
long cocoa_utils_advise(void *view, const char *message, const char *informative, const char *first,
                        const char *second, const char *third, long enable1, long enable2, long enable3);
/* The code an alert answers for the button the user chose (0 first, 1 second, 2 third, -1 none). */
long native_advise_answer(long chosen, const char *third);
/* A one-line prompt holding the initial text, whole text selected; OK confirms, Cancel cancels.
   Confirmed: 1 and *out a new block with the edited text. Cancelled: 0, *out untouched. */
long cocoa_utils_textdialog(const char *prompt, const char *initial, void *unused, char **out);

/* ---- Font panel ---- */

void cocoa_utils_fontpanel_init(void);
void cocoa_utils_fontpanel_show(long show);
long cocoa_utils_fontpanel_isvisible(void);
/* Puts the font into the panel and remembers it; an unknown name falls back to the preferred default
   font, then to the system sans font. */
void cocoa_utils_fontpanel_setselection(const char *name, const t_jrgba *colour, long fixedwidthonly,
                                        long ismultiple, double size);

/* Deletes the font and colour panels (made again on next use). The GUI library's shutdown must come after:
   a window left over then would outlive the library. */
void native_panels_free(void);

/* ---- Colour panel ---- */

/* The receiver is sent "colorchanged" (a pointer to four doubles) when the user changes the colour, and
   "panelclosing" when the panel closes. */
void cocoa_utils_colorpanel_init(void *receiver);
void cocoa_utils_colorpanel_show(const double *rgba, long showsalpha);
void cocoa_utils_colorpanel_setcolor(const double *rgba);
/* Whether the panel is made and on screen (it is gone once the native panels are freed at quit). */
long cocoa_utils_colorpanel_isvisible(void);

/* ---- Popup menus ---- */

/* A new juce::PopupMenu made from the given one (see native_menus.cpp), owned by the caller. */
void *cocoa_utils_convert_juce_to_nsmenu(const void *menu);
/* Shows the menu at the mouse and waits; *index is the chosen item's index in its own menu, *command its
   id; both 0 when nothing was chosen. */
void cocoa_utils_popup(void *menu, void *view, long x, long y, long *index, long *command, long unused);
/* The index of the item with that id within its own menu (submenus searched depth first), -1 when absent. */
long native_menu_indexof(const void *menu, int id);

/* ---- Windows ---- */

void cocoa_utils_updatewindowsmenu(void);
void *cocoa_utils_nextwindow(void *view);
void *cocoa_utils_prevwindow(void *view);
void *cocoa_utils_topwindow(void);
void *cocoa_utils_bottomwindow(void);
void cocoa_utils_zoom(void *view);
void cocoa_utils_miniaturizeall(void);
/* Raises every window of the application above the other programs' windows, keeping their order; the
   front one takes the focus. */
void native_bringalltofront(void);

/* ---- Open and save panels ---- */

/* The wildcard patterns of the types' suffixes, "*.a,*.b", as a new block; null when there are none. */
char *cocoa_utils_typestopatterns(const t_fourcc *types, long ntypes);
short cocoa_utils_openfiledialog(const char *title, short folder, char *filename, short *path, t_fourcc *type,
                                 const t_fourcc *types, long ntypes, long choosefolder);
short cocoa_utils_openmultiplefiledialog(const char *title, short folder, struct _linklist **out, long unused,
                                         const t_fourcc *types, long ntypes, long options);
/* With a view (any component in a shown window) the save panel is that window's sheet, placed across its
   top; without one it is centred on the screen. Modal either way. */
short cocoa_utils_savedialog(void *view, char *filename, short *path, t_fourcc *type, const t_fourcc *types,
                             long ntypes, short folder, const char *initialname);
t_fourcc cocoa_utils_string_to_ostype(const char *text);

/* One chosen item of the multiple open panel. */
typedef struct _native_fileresult {
    short path;
    char name[512];     /* empty for a folder */
    t_fourcc type;      /* 'fold' for a folder */
} t_native_fileresult;

/* ---- Language, folders, folder copy ---- */

void cocoa_utils_getpreferredlanguage(char **code, char **name);
void cocoa_utils_getnameforlanguagecode(const char *code, char **name);
void cocoa_utils_appsupportfolderpath(short *path);
void cocoa_utils_usersharedfolderpath(short *path);
short cocoa_utils_path_deletefolder(short path, const char *name);
short cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *name, short *newpath,
                                  struct _atomarray *excluded);
/* Opens a file or URL with the desktop's program (xdg-open); 0 when started. */
long native_openurl(const char *target);

/* ---- Cursor and other ---- */

void cocoa_utils_hidecursor(void);
void cocoa_utils_showcursor(void);
/* 1 while the cursor is hidden: the look-and-feel then gives every component no cursor, so moving the
   pointer does not bring it back before the matching show. */
long cocoa_utils_cursorhidden(void);
long cocoa_utils_getscrollbarpreference(void);
void cocoa_utils_editmenustatus(void);
/* On (non-zero): every window's menu bar is shown. Off: the bars are hidden and appear while the pointer is
   over one (or its menu is open). There is no dock to hide. */
void cocoa_utils_showmenubar(long flag);

PLIX_EXTERN_C_END

#endif
