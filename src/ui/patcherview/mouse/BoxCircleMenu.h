/*
** The menus of one box: the circle menu (the interface menu "modifymenu", opened by the button at the box's
** left edge) and the inlet menu ("boxinletmenu", opened by a contextual click on an inlet). Entries are the
** interface menu's commands: one entry each, or the texts a command's enumeration message gets from the
** patcher view. The chosen entry goes back as a message named by its command. Entry ids: item id x 65536 for
** a one-entry command, plus 0x40000000 + the text's index for a generated entry. A menu exists only while
** it is shown (modal). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXCIRCLEMENU_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXCIRCLEMENU_H

#include "kernel/types.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class BoxComponent;
class PatcherComponent;
struct _jpopupmenu;

namespace BoxCircleMenu {

constexpr long generatedBit = 0x40000000;

/* Ends the box's text edit, selects it alone, shows the circle menu centred on its left edge and acts on the
   choice. Nothing shows when "modifymenu" is missing or gives no entry. */
void show(BoxComponent &box, PatcherComponent &canvas);
/* The same menu opened by a contextual click on the box: its top left at the screen point given. */
void showAt(BoxComponent &box, PatcherComponent &canvas, juce::Point<int> screen);

/* Shows the inlet menu above the box and acts on the choice (nothing without "boxinletmenu" or entries). */
void showInletMenu(BoxComponent &box, PatcherComponent &canvas, long inlet);

/* The inlet whose menu is being built for box (a box's object, or the box), for the view's enumeration of
   it; 0 (the leftmost) at any other time. */
long inletMenuInlet(object *box);

/* How a built menu is shown: answers the chosen id (0: none). Tests replace it to choose without a screen;
   an empty function restores the modal popup. circle tells the circle menu from the inlet menu; (x, y) is
   the screen point the circle menu is centred on (its top left when opened at the pointer). */
using Chooser = std::function<long(struct _jpopupmenu *menu, bool circle, double x, double y)>;
void setChooser(Chooser chooser);

} // namespace BoxCircleMenu

#endif
