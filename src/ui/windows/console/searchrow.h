/*
** A console search row ("searchrow" in "nobox"): "criterion is value" above the console list, the criterion
** Class, Patcher or Object and the value "Any" or one class, patcher or object that has posted, chosen from
** menus; a minus and a plus button delete the row and add one below. The row places eleven boxes in its
** controller's patcher and hears the clicks on them; the controller turns the rows into the view's filters.
** Invariants: the value is the long -1 ("Any"), a class name for Class, or an object for Patcher and Object;
** "this patcher" is set only for a Patcher value chosen as the active patcher; the row's boxes are freed by
** searchrow_freeobjects before the row. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_SEARCHROW_H
#define PLIX_UI_WINDOWS_CONSOLE_SEARCHROW_H

#include "kernel/types.h"

#include <string>
#include <vector>

struct _plixwindowcontroller;

enum { SEARCHROW_CLASS = 1, SEARCHROW_PATCHER = 2, SEARCHROW_OBJECT = 3 };

/* Menu texts are cut to this many bytes, at a character boundary. */
#define SEARCHROW_MAXITEM 511

typedef struct _searchrow {
    object r_ob;
    object *r_criterionlabel;   /* comment */
    object *r_criterionbutton;  /* clickscreen */
    object *r_islabel;          /* comment: "is" */
    object *r_valuelabel;       /* comment */
    object *r_valuebutton;      /* clickscreen */
    object *r_minusicon;        /* svgcolor: minus.svg */
    object *r_minusbutton;      /* clickscreen */
    object *r_plusicon;         /* svgcolor: plus.svg */
    object *r_plusbutton;       /* clickscreen */
    object *r_panel;            /* panel: the row's ground */
    object *r_separator;        /* tarvix.line: under the row */
    long r_criterion;           /* SEARCHROW_CLASS .. SEARCHROW_OBJECT */
    atom r_value;
    char r_thispatcher;         /* the value follows the active patcher */
    struct _plixwindowcontroller *r_controller;
} t_searchrow;

/* A value menu: the items' texts from id 1 on ("Any" first) and the value of each item from id 2 on. */
struct SearchRowMenu {
    std::vector<std::string> texts;
    std::vector<atom> values;
};

PLIX_EXTERN_C_BEGIN

void searchrow_initclass(void);
/* Class is Any, this patcher off, its boxes made in the controller's patcher. */
t_searchrow *searchrow_new(struct _plixwindowcontroller *controller);
/* Reports "searchchanged" to the controller and shows the criterion and the value. */
void searchrow_update(t_searchrow *x);
/* Lays the boxes out as the row at index of a window view of that width. */
void searchrow_resized(t_searchrow *x, long index, double width);
void searchrow_freeobjects(t_searchrow *x);
/* "Class" for 1, "Patcher" for 2, "Object" otherwise (translated). */
const char *searchrow_criteriatostring(long criterion);
/* The comment box shows the text cut to its width less 4 and ended with "  \xe2\x96\xbe". */
void searchrow_setmenutext(object *box, const char *text);
/* Sets criterion (kept when 0) and value (null: Any), the value followed; nothing is reported. */
void searchrow_setvalue(t_searchrow *x, long criterion, const atom *value, long thispatcher);

PLIX_EXTERN_C_END

/* The value shown for the row's value: "Any", a patcher's name, an object's class name, or the symbol. */
std::string searchrow_valuetext(const t_searchrow *x);
/* The value menu for a criterion with the active patcher (or null), from the console's tables. */
SearchRowMenu searchrow_valuemenu(long criterion, object *activepatcher);
/* The text of an Object item: "<class> <name> (in <patcher>)", the name only for print objects. */
std::string searchrow_objecttext(object *o);
/* Item c of the value menu chosen (1: Any); the value and "this patcher" as the click would set them. */
void searchrow_choosevalue(t_searchrow *x, const SearchRowMenu &menu, long item, object *activepatcher);
/* Item c of the criterion menu chosen: a new criterion resets the value to Any; the same one changes nothing. */
void searchrow_choosecriterion(t_searchrow *x, long item);

#endif
