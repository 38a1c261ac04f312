// A receiver for message-text tests: every message it gets is recorded as its text ("set 5"), and each
// call answers the receiver itself, so evaluation results can be checked.
#pragma once

#include <string>
#include <vector>

#include "kernel/types.h"

struct recorder {
    object ob;
    std::vector<std::string> *got;
};

/* A new recorder (free with object_free; its log is freed with it). */
recorder *recorder_new();
/* Binds the recorder to the thing of the named symbol; null unbinds. */
void recorder_bind(const char *name, recorder *r);
