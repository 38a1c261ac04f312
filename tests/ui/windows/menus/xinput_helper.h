// Real input for window tests: pointer moves, clicks and keys sent to the display through the XTest
// extension, so the window system delivers them as it would a user's. The libraries are opened at run time
// (the test executables link no X library of their own). Every call fails the test when the extension is
// missing rather than skipping it.
#pragma once

#include <functional>
#include <string>

namespace xinput {

/* Opens the display of $DISPLAY and the XTest extension; false (with why in *error) when either is missing. */
bool open(std::string *error);
void close();

void move(int x, int y);
void click(int x, int y);           // button 1 down and up at the point
void key(const char *keysym, bool down); // by keysym name: "Control_L", "o", "F3"
void tap(const char *keysym);       // down and up
void flush();

/* Runs the GUI library's message loop until done() holds or timeoutMs passed; answers done(). A bounded
** wait for something the test caused, never a pause for its own sake. */
bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 5000);
/* Runs the message loop until everything posted before this call has been delivered. */
bool drain();

} // namespace xinput
