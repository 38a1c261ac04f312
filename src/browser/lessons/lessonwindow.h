/*
** The lesson window: the player of a lesson (lesson.h), an object of the "nobox" class `lessonwindow` owning a
** small patcher of its own, whose embedded view is shown in the drawer of the work patcher's window. An HTML
** lesson shows its pages in a web view ("jweb") with previous and next buttons; a movie lesson shows its
** steps and texts, and says in the window that movies cannot play on this system. The window moves through
** the steps, records the lesson's completion once, and keeps the step description panel (lessondesc.h) in
** step for a movie lesson. The pure layout arithmetic is here too, for tests.
** Invariants: the window holds one reference of its lesson until it is freed; 0 <= current step < step
** count whenever the lesson has steps; the completion is recorded at most once per window. Main thread only.
*/
#ifndef PLIX_BROWSER_LESSONS_LESSONWINDOW_H
#define PLIX_BROWSER_LESSONS_LESSONWINDOW_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _lesson;

/* Where the window's boxes go in a view W x H: rectangles as left, top, width, height. */
typedef struct _lessonlayout {
    t_rect title, content, steplabel, time, scrubber, range, previous, next, replay, play, comment;
} t_lessonlayout;

/* The layout of a view W x H; the movie's size (moview x movieh) for a movie lesson, else 640 x 800. */
void lessonwindow_layout(double W, double H, long hasmovie, double moview, double movieh, t_lessonlayout *out);

/* Registers `lessonwindow`, `scrubber` and the description panel's classes; once. */
void lessonwindow_initclass(void);
/* A lesson window for the lesson in the drawer of the owner view (the work patcher's first view). */
object *lessonwindow_new(struct _lesson *lesson, object *ownerview);
/* The window's embedded view (its "view" attribute). */
object *lessonwindow_getview(object *window);

/* What the window shows, for tests: the current step (from 0), the intro flag, the completion flag. */
long lessonwindow_currentstep(object *window);
long lessonwindow_intro(object *window);
long lessonwindow_completed(object *window);
/* The page last loaded (a full path name or a URL), the empty symbol before any. */
symbol *lessonwindow_page(object *window);
/* The buttons as a click on them does: -1 previous, 1 next, 0 play/pause. */
void lessonwindow_press(object *window, long which);

/* The description panel's buttons, called deferred: save the work patcher under a new name, close it without
   a question, start the lesson again from its first step. */
void lessonwindow_saveworkpatcher(object *window);
void lessonwindow_closeworkpatcher(object *window);
void lessonwindow_replaylessonvideo(object *window);

PLIX_EXTERN_C_END

#endif
