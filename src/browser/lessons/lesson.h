/*
** A lesson: a guided tutorial read from a ".plixlesson" file (a JSON dictionary). Opening one loads its start
** patcher as an untitled, unlocked work patcher and shows the lesson window (lessonwindow.h) in that window's
** drawer. This module reads the file, keeps the index of topics, derives a lesson's state from the activity
** calendar, and owns the `headmaster`, whose notice "lesson_status_changed" tells every lesson view of a
** change.
** Invariants: a lesson's strings point into its own dictionary, which it keeps until it is freed; a lesson is
** reference counted (lesson_open gives the caller one reference, a lesson window holds one while it is open),
** so a lesson in use stays valid until its window closes; a lesson leaves the topic index when it is freed;
** every step's stop is a time >= 0 or -1 (the last step running to the movie's end). Main thread only.
*/
#ifndef PLIX_BROWSER_LESSONS_LESSON_H
#define PLIX_BROWSER_LESSONS_LESSON_H

#include "graphics/jgraphics_types.h"
#include "kernel/system/systime.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* One step of a lesson, in file order. */
typedef struct _lessonstep {
    double start;            /* milliseconds */
    double stop;             /* milliseconds; -1: a last step running to the end of the movie */
    const char *description; /* the dictionary's own string; "" when absent */
    const char *comment;     /* "" when absent */
    long number;             /* "number", by default the position counted from 1 */
    symbol *page;            /* "name": the HTML page (lessons without a movie only); empty by default */
} t_lessonstep;

typedef struct _lesson {
    object l_ob;
    long l_stepcount;
    long l_hasmovie;
    t_lessonstep *l_steps;     /* l_stepcount records in one block, or null */
    const char *l_description;
    const char *l_introtext;   /* always "" */
    long l_estimatedtime;      /* minutes */
    long l_level;              /* 0 intro, 1 intermediate, 2 advanced */
    long l_sequence;
    symbol *l_filename;
    short l_path;
    symbol *l_coverimage;      /* null by default */
    symbol *l_id;
    symbol *l_title;
    symbol *l_startpatcher;    /* null when the file names none */
    symbol *l_endpatcher;      /* null when the file names none */
    symbol *l_movie;           /* empty when there is none */
    object *l_workpatcher;
    object *l_workview;
    object *l_lessonwindow;
    symbol *l_htmlfolder;
    short l_contentpath;       /* 0 until resolved */
    symbol *l_htmlintro;
    long l_minwidth;           /* 0: none */
    long l_maxwidth;           /* 0: none */
    char l_new;
    /* our own: the dictionary the strings point into, the references held, the topics entered */
    struct _dictionary *l_dict;
    long l_refcount;
    long l_topiccount;
    symbol **l_topics;
} t_lesson;

/* The widest drawer a lesson file may ask for ("minwidth", "maxwidth"). */
#define LESSON_MAXDRAWERWIDTH 16384L

/* Sets up the classes `lesson` and `headmaster`, the topic index and the headmaster; once. */
void lesson_initclass(void);

/* Reads the lesson file (name in the folder path) and, when show is non-zero, shows it (lesson_show). The new
   lesson with one reference for the caller (lesson_release), or null after the error "lesson <name>: can't
   open". Asked to show a file whose lesson is being worked on, that lesson is fronted and handed out with a
   further reference. */
t_lesson *lesson_open(const char *name, short path, long show);
/* Takes and gives back a reference; the last one frees the lesson. */
void lesson_retain(t_lesson *x);
void lesson_release(t_lesson *x);

/* Fills the fields from a lesson file's dictionary; the lesson takes the dictionary over (it frees it). Times
   that are not "m:s:cs" are posted as errors naming the step and count as their
   parsable fields say. */
void lesson_fromdictionary(t_lesson *x, struct _dictionary *d);
/* A lesson made from a dictionary alone (file name and path as given, no file read): for the file readers'
   tests and fuzzing. One reference for the caller. */
t_lesson *lesson_fromdictionary_new(struct _dictionary *d, const char *name, short path);

/* A step's time under the key: an integer or float is milliseconds; a symbol "m:s:cs" is minutes, seconds
   and hundredths; any other value 0. *malformed (may be null) becomes 1 for a symbol that is not exactly
   three whole numbers separated by colons, or whose value is out of range. */
double lesson_gettime(struct _dictionary *step, symbol *key, long *malformed);
/* The same for a time's text. */
double lesson_parsetime(const char *text, long *malformed);

/* Brings the work patcher to the front, or records a "lesson" event and opens it. */
void lesson_show(t_lesson *x);
/* Opens the start patcher as the work patcher, with the lesson window in its drawer. */
void lesson_makeworkpatcher(t_lesson *x);
void lesson_makeuntitled(t_lesson *x, object *patcher);
/* 1 when a name a lesson file gives (a page, its page folder, its start patcher) stays inside the lesson's
   folder: not empty, not absolute, no ".." among its parts and no volume ("name:"). */
long lesson_isrelativename(const char *name);
/* Resolves the content path: the HTML folder inside the lesson file's folder. 0 or a path error; a folder name
   that would leave the lesson's folder is refused with an error naming it. */
short lesson_resolvecontenturl(t_lesson *x);
/* Every topic of the index, sorted by name in byte order; the caller frees the array (sysmem_freeptr). */
void lesson_gettopics(long *count, symbol ***topics);
long lesson_hastopic(t_lesson *x, symbol *topic);
/* Records the lesson in the activity calendar ("lesson" or "completed_lesson") and notifies the change. */
void lesson_addevent(t_lesson *x, long completed);
/* 1 with the calendar date found, else 0; *state 0 not started, 1 started, 2 completed, 3 in progress. */
long lesson_status(t_lesson *x, t_datetime *date, long *state);
void lesson_colorforstate(long state, t_jrgba *colour);
object *lesson_getheadmaster(void);
/* The lesson whose work patcher this is, or null. */
t_lesson *lesson_forworkpatcher(object *patcher);
/* The lesson read from this file (name in the folder path) whose work patcher is open, or null. */
t_lesson *lesson_working(const char *name, short path);
/* Called by the lesson window as it goes: the work patcher, view and window are forgotten, the change told. */
void lesson_windowclosed(t_lesson *x);

/* Drawer arithmetic over the main display's user area: the default drawer width (0.38 of the width, whole
   part, at most 500), and the drawer width a lesson gets beside a view that wide; *shortfall (may be null)
   gets how much the view must shrink so that a drawer of the minimum width fits (0 when it fits). */
long lesson_defaultdrawerwidth(double userwidth);
long lesson_drawerwidth(double userwidth, double viewwidth, long minwidth, long maxwidth, double *shortfall);
/* The user area read once (tests may set it; a width of 0 reads the display again). */
void lesson_setuserarea(double x, double y, double width, double height);
void lesson_getuserarea(double *x, double *y, double *width, double *height);

/* The lessons alive, for tests. */
long lesson_count(void);

PLIX_EXTERN_C_END

#endif
