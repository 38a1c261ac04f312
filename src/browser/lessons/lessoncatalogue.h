/*
** The lesson catalogue: every lesson found in the "lessons" folders of the enabled packages (any depth, any
** file whose name holds ".plixlesson"), each read for what the lessons sidebar shows of it (title,
** description, level, sequence, estimated time, id, topics, cover picture, file), with whether the user has
** seen it before ("knownlessons" of the simple preferences) and its state (in progress while its lesson is open,
** else from the activity calendar).
** Invariants: the catalogue is kept in lesson order (lessoncatalogue_before); the topic index holds exactly
** the lessons of the current catalogue (a rescan empties it with the catalogue, so it never names a lesson
** the rescan let go); an entry handed out (a shared pointer) stays valid after a rescan for as long as it is
** held, though it is then in no topic's list; the quit tasks (the known lessons saved, then the catalogue
** freed) are installed once, at the first scan; a rescan is always deferred to the main thread and ends with
** one "lesson_status_changed" (no data) from the notifier. Main thread only.
*/
#ifndef PLIX_BROWSER_LESSONS_LESSONCATALOGUE_H
#define PLIX_BROWSER_LESSONS_LESSONCATALOGUE_H

#include "graphics/context/jgraphics_context.h"
#include "kernel/containers/dictionary.h"
#include "kernel/system/systime.h"
#include "kernel/types.h"

#include <memory>
#include <string>
#include <vector>

/* One lesson of the catalogue, as read from its file. */
struct LessonEntry {
    symbol *filename = nullptr;       /* the file's name in its folder */
    short path = 0;                   /* the file's folder */
    symbol *title = nullptr;          /* "metadata"/"title"; the empty symbol by default */
    std::string description;          /* "metadata"/"description"; "" by default */
    long estimatedtime = 0;           /* "metadata"/"estimated_time", minutes */
    long level = 0;                   /* 0 intro, 1 intermediate, 2 advanced */
    long sequence = 0;                /* ordering key; -1 orders by title before every other */
    symbol *id = nullptr;             /* "metadata"/"id"; the empty symbol by default */
    std::vector<symbol *> topics;     /* "metadata"/"topics", as written (a topic may repeat) */
    symbol *cover = nullptr;          /* "files"/"coverimage"; null for none */
    t_jsurface *surface = nullptr;    /* the cover picture once loaded; owned */
    char isnew = 0;                   /* the id is not among the known lessons */

    LessonEntry() = default;
    LessonEntry(const LessonEntry &) = delete;
    LessonEntry &operator=(const LessonEntry &) = delete;
    ~LessonEntry();
};
using LessonRef = std::shared_ptr<LessonEntry>;

/* The key of the known lessons in the simple preferences. */
#define LESSONCATALOGUE_KNOWNKEY "knownlessons"

/* Fills the entry from a lesson file's dictionary: missing or mistyped keys keep the defaults above; a level
   other than "intro", "intermediate" and "advanced" leaves 0; numbers read from the file saturate. */
void lessoncatalogue_fromdictionary(LessonEntry *e, t_dictionary *d);
/* The lesson file read (not entered anywhere); null, after the error "lesson %s: can't open", when it cannot be
   read as a dictionary. */
LessonRef lessoncatalogue_readfile(const char *name, short path);
/* Lesson order: sequence -1 first, those by title without regard to case; the others by sequence. */
bool lessoncatalogue_before(const LessonEntry &a, const LessonEntry &b);
/* Sorts stably in lesson order (equal titles keep their order). */
void lessoncatalogue_sort(std::vector<LessonRef> &lessons);

/* Scans when no catalogue exists yet (no scan has run); the catalogue either way. */
const std::vector<LessonRef> &lessoncatalogue_lessons(void);
/* 1 once a scan has run (even one that found nothing). */
long lessoncatalogue_exists(void);
/* Replaces the catalogue by the lessons of the "lessons" folders of the enabled packages. */
void lessoncatalogue_scan(void);
/* Replaces the catalogue by the lessons found in the folders (for the scan, and for tests). */
void lessoncatalogue_scanfolders(const std::vector<short> &folders);
/* Adds one lesson read elsewhere to the catalogue (its cover loaded, its new flag set, order kept). */
void lessoncatalogue_add(const LessonRef &e);
/* Rescans now and notifies "lesson_status_changed" (no data). */
void lessoncatalogue_rescan(void);
/* Asks for a rescan on the main thread (a package holding lessons was enabled). */
void lessonbrowser_harvestlessons(void);
/* Lets go of the catalogue, its covers and the topic index (the last quit task; also for tests). */
void lessoncatalogue_free(void);

/* The catalogue's lessons that name the topic, in catalogue order; all of them for null or the empty symbol. */
std::vector<LessonRef> lessoncatalogue_filter(symbol *topic);
/* 1 when the lesson is in the topic's list of the index; a topic not in the index answers 0. */
long lessoncatalogue_hastopic(const LessonEntry *e, symbol *topic);
/* Every topic of the index, in byte order of the names. */
std::vector<symbol *> lessoncatalogue_topics(void);

/* The known lessons (ids with the value 1) as read by the last scan; null before any. */
t_dictionary *lessoncatalogue_known(void);
/* The quit task's work: every catalogue lesson with an id entered in the known lessons, those stored (a copy)
   in the simple preferences under "knownlessons" and the preferences written at once. */
void lessoncatalogue_saveknown(void);
/* How many quit tasks the catalogue installed (two, once, whatever the number of scans). */
long lessoncatalogue_quittaskcount(void);

/* Forgets everything, the fact that the quit tasks were installed too, so that a test can run them on a quit
   list of its own. For tests. */
void lessoncatalogue_forget_for_tests(void);

/* The lesson's state: 3 in progress while a lesson read from its file has its work patcher open (answer 0, no
   date); else from the activity calendar: 0 not started, 1 started, 2 completed; 1 and the date of the newest
   completion (or of the oldest day a started one was opened) when the calendar has one, else 0. */
long lessoncatalogue_status(const LessonEntry *e, t_datetime *date, long *state);
/* The words of a state, translated: "Not Started", "Started", "Completed", "In Progress"; "" for others. */
const char *lessoncatalogue_statetext(long state);
/* The named colour of a state ("lesson_todo" for any other). */
symbol *lessoncatalogue_statecolourname(long state);

/* The object whose "lesson_status_changed" tells every lesson view that a lesson's state changed (the one
   "lessonbrowserglobal" instance, made at the first call). */
object *lessoncatalogue_notifier(void);

#endif
