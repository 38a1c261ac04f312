/*
** The lesson list (box class "lessonlist") and the lesson bubble. The list shows the lessons sidebar's filtered
** lessons in rows 100 pixels high (title, description with its minutes, state and date, a "new" badge, the
** cover on the right and, under the mouse, a play circle); a click on a row opens its lesson. The bubble is the
** small floating window the sidebar shows while the mouse is over a lesson's rectangle of a level bar; it hides
** itself after its timer. Invariants: the box keeps the component of the last view made for it (or none) and
** a component outliving its box forgets it; the model's mouse row is -1 whenever the mouse is outside the
** list; the texts of a row come from the browser's entry of that row, read anew at every paint. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_LESSONS_LESSONLIST_H
#define PLIX_UI_WINDOWS_LESSONS_LESSONLIST_H

#include "browser/lessons/lessoncatalogue.h"
#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

/* Registers "lessonlist" in "box" (once). */
void lessonlist_initclass(void);

/* One row as the list paints it (for the list's model and for tests). */
struct LessonRow {
    bool ok = false;
    t_jsurface *surface = nullptr;
    std::string title, description, statetext, date;
    long state = 0;
    bool isnew = false;
};
/* The row of the box's browser's filtered lessons; ok false past the end. */
LessonRow lessonlist_row(object *box, long row);
/* The colour of a lesson state (its named colour, or this system's own until a theme names it). */
juce::Colour lessonlist_statecolour(long state);
/* The description line of a lesson: its description, with " (%ld minutes)" when it has an estimated time. */
std::string lessonlist_description(const LessonEntry &e);

/* The list's component of the box (the last one made), or null; and its mouse row and play-button flag. */
juce::Component *lessonlist_component(object *box);
long lessonlist_mouserow(object *box, bool *overplay);

/* The bubble for a lesson: hides itself when its timer fires. */
class LessonBubble : public juce::BubbleComponent, private juce::Timer {
public:
    explicit LessonBubble(LessonRef lesson);
    ~LessonBubble() override;
    void getContentSize(int &w, int &h) override;
    void paintContent(juce::Graphics &g, int w, int h) override;
    /* Shows the bubble, its arrow at the screen point, and starts the timer. */
    void showAt(juce::Point<int> screen, int ms);
    const LessonEntry *lesson() const { return lesson_.get(); }

private:
    void timerCallback() override;
    LessonRef lesson_;
};

#endif
