/*
** Popup menus of the drawing interface: a GUI-library popup menu with a look-and-feel of its own (colours,
** font, item height, inset and minimum width per menu), built item by item or from an interface menu and
** shown modally at a point, beside a rectangle or a box, or centred. A popup owns its look-and-feel and is
** owned by its caller (jpopupmenu_create .. jpopupmenu_destroy). Every shown popup reports the hovered item
** to the one item callback. Main thread only (asserted); showing runs a nested modal loop.
*/
#ifndef PLIX_UI_SERVICES_POPUP_JPOPUPMENU_H
#define PLIX_UI_SERVICES_POPUP_JPOPUPMENU_H

#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _jpopupmenu t_jpopupmenu;
struct _jsurface;
struct _jmenu;

/* Told which item the pointer (or the arrow keys) highlight: the item's UTF-8 text and id (empty and 0
** when the highlight leaves every item), whether it is enabled, ticked and opens a submenu, and the item's
** row component (a juce::Component, or null). */
typedef void (*t_jpopupmenu_itemcallback)(void *userdata, const char *text, long itemid, long enabled,
                                          long ticked, long hassubmenu, void *component);

/* ---- Building ---- */
t_jpopupmenu *jpopupmenu_create(void);
void jpopupmenu_destroy(t_jpopupmenu *menu); /* null is ignored */
void jpopupmenu_clear(t_jpopupmenu *menu);
/* textcolor null: the menu's text colour; icon: a surface whose image becomes the item's icon when it holds
** pixels. */
void jpopupmenu_additem(t_jpopupmenu *menu, long itemid, const char *utf8text, const t_jrgba *textcolor,
                        long checked, long disabled, struct _jsurface *icon);
/* image: a juce::Image (used when it holds pixels), else drawable: a juce::Drawable, copied; either may be
** null. shortcut: its last character with the command modifier becomes the item's shortcut text. */
void jpopupmenu_additemwithshortcut(t_jpopupmenu *menu, long itemid, const char *utf8text,
                                    const t_jrgba *textcolor, long checked, long disabled, const void *image,
                                    const void *drawable, const char *shortcut);
void jpopupmenu_addsubmenu(t_jpopupmenu *menu, const char *utf8name, t_jpopupmenu *submenu, long disabled);
void jpopupmenu_addseparator(t_jpopupmenu *menu);
void jpopupmenu_addseperator(t_jpopupmenu *menu); /* the same; both names are entry points */
void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8text);
/* Sends the owner "createitemcomponent" (menu, juce::Component** out, long* trigger out); adds the component
** it answers as a custom item of that id, at its ideal size; nothing when it answers none. */
void jpopupmenu_addownerdrawitem(t_jpopupmenu *menu, long itemid, object *owner);
void jpopupmenu_setfixedwidth(t_jpopupmenu *menu, long width); /* the minimum item width; 0: none */
void jpopupmenu_setminimumitemheight(t_jpopupmenu *menu, long height); /* items but separators; 0: none */

/* Style 1: the system font, bold, 10.5 (fontsize 0), the interface's menu colours; style 2: "Welmark Sans
** Medium", 9.5, colours unchanged. A non-zero inset sets the line-height factor 1.4 and that inset. Any other
** style is refused with the warning "no menu style %d defined". */
void jpopupmenu_setstandardstyle(t_jpopupmenu *menu, long style, long inset, double fontsize);
double jpopupmenu_standardstyle_fontheight(void *ignored, double fontsize);
/* A colour whose alpha is exactly 0 leaves its slot as it is. */
void jpopupmenu_setcolors(t_jpopupmenu *menu, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext,
                          t_jrgba highlightedbg);
void jpopupmenu_setheadercolor(t_jpopupmenu *menu, t_jrgba color); /* always sets */
void jpopupmenu_setfont(t_jpopupmenu *menu, t_jfont *font);
void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *userdata);

void *jpopupmenu_getjucemenu(t_jpopupmenu *menu);  /* the juce::PopupMenu inside */
void *jpopupmenu_copyjucemenu(t_jpopupmenu *menu); /* a new juce::PopupMenu the caller deletes */
void jpopupmenu_closeall(void);

/* Items numbered from 1 by their place in the interface menu: run the chosen one with jmenu_processitem.
** textcolor and headercolor may be null; a given text colour is kept for this and later menus made so. */
t_jpopupmenu *jpopupmenu_makefromjmenu(struct _jmenu *jmenu, const t_jrgba *textcolor, const t_jrgba *headercolor);

/* ---- Showing: each answers the chosen item's id, 0 for none. item > 0 names an item that must be visible. */
long jpopupmenu_popup(t_jpopupmenu *menu, long item, double x, double y);
long jpopupmenu_popup_belowrect(t_jpopupmenu *menu, long item, t_rect rect);
long jpopupmenu_popup_aboverect(t_jpopupmenu *menu, long item, t_rect rect);
long jpopupmenu_popup_nearbox(t_jpopupmenu *menu, object *box, object *view, long item);
long jpopupmenu_popup_abovebox(t_jpopupmenu *menu, object *box, object *view, long offset, long item);
long jpopupmenu_popup_leftofpt(t_jpopupmenu *menu, long item, long compact, double x, double y);
long jpopupmenu_popup_centered(t_jpopupmenu *menu, long item, double x, double y);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <juce_gui_basics/juce_gui_basics.h>

class JPopupMenuLookAndFeel;

/* The popup's own look-and-feel, for callers (and tests) that read or set what no call above reaches. */
JPopupMenuLookAndFeel *jpopupmenu_getlookandfeel(t_jpopupmenu *menu);

/* Where and how a popup opens: the shared item callback, the target screen area, the direction and, for
** item > 0, the item that must be visible. */
juce::PopupMenu::Options jpopupmenu_options(juce::Rectangle<int> target, long item,
                                            juce::PopupMenu::Options::PopupDirection direction);

/* The screen areas the showing calls open against (exposed so that placement is checked without a menu). */
juce::Rectangle<int> jpopupmenu_aboverect_target(t_rect rect, juce::Rectangle<int> userArea);
juce::Rectangle<int> jpopupmenu_leftofpt_target(double x, double y, juce::Point<int> menuSize);
#endif

#endif
