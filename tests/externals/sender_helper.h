// A box of the tests' own that sends a fixed message from its one outlet when clicked or banged, as a
// message box would: a lone number goes as "int" or "float", numbers as a list, a word leads a message of its
// own. It stands at the start of a cord so that what a box hears through an inlet comes by a real cord.
// Invariants: the box has no inlet and one outlet; its message is parsed afresh each time it is sent.
#pragma once

#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace externals_tests {

/* Registers "externalstest_sender" in the box namespace (once). Its attribute "message" is the text sent. */
void sender_register();

/* Sends the sender's message from its outlet, as a click on it does. */
void sender_send(object *sender);

} // namespace externals_tests
