/*
** The lessons sidebar ("lessonbrowser" in "nobox"): behind the lessons tab of a patcher window's drawer. It
** owns a small locked patcher, built in code, holding one header and one "rectbar" per level ("intro",
** "intermediate", "advanced") with a rectangle per lesson coloured by its state, a topic label and tab, and a
** "lessonlist" of the lessons passing the topic filter. A click on a rectangle or a row opens the lesson
** (through the document seam's lesson opener); hovering a rectangle shows the lesson's bubble. Invariants: the
** patcher, its view, the owner view, the bars, the tab, the catalogue's notifier and the lessons' headmaster
** (a lesson opened, completed or closed) are attached by pointer and forgotten on their free notices; the sidebar and its patcher free each other exactly once, in either order;
** the filtered lessons and the levels hold the catalogue's entries by shared pointer, so a rescan never leaves
** them dangling, and are rebuilt at every "lesson_status_changed"; at most one bubble lives. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_LESSONS_LESSONBROWSER_H
#define PLIX_UI_WINDOWS_LESSONS_LESSONBROWSER_H

#include "kernel/types.h"

#include <string>
#include <vector>

/* Registers "lessonbrowser" and the "lessonlist" box class (once). */
void lessonbrowser_initclass(void);

/* The drawer's lessons pane for the owner view: a new sidebar's patcher view (null when none can be made). */
object *lessonbrowser_drawerview(object *owner);

/* For tests: the sidebar whose view this is (null for another view); its boxes by name ("header0".."header2",
   "bar0".."bar2", "topiclabel", "topictab", "list"); the titles of its filtered lessons and of a level's. */
object *lessonbrowser_fromview(object *view);
object *lessonbrowser_box(object *browser, const char *which);
std::vector<std::string> lessonbrowser_filtered(object *browser);
std::vector<std::string> lessonbrowser_level(object *browser, long level);
/* The title of the lesson whose bubble shows now, "" without one. */
std::string lessonbrowser_bubbletitle(object *browser);

#endif
