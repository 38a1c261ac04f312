// Sending messages to the application object as patchers and preference files do, and a probe that records
// what reaches the thing of a symbol (the replies of query messages, forwarded messages).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kernel/types.h"
#include "kernel/atoms_helper.h"

/* The application object (the thing of "plix"); the tests fail at once without it. */
object *appobject();

/* Sends the typed message to the application object; answers the dispatch's result. */
long appsend(const char *selector, std::vector<atom> args = {});

/* A receiver bound to a symbol for its lifetime: every message it gets is recorded as "selector args"
** (numbers in %g), e.g. "int 1", "float 60", "macintosh". */
class ReplyProbe {
public:
    explicit ReplyProbe(const char *name = "appmsg_reply");
    ~ReplyProbe();
    ReplyProbe(const ReplyProbe &) = delete;
    ReplyProbe &operator=(const ReplyProbe &) = delete;

    const std::vector<std::string> &got() const;
    /* Everything received since the last take, then forgets it. */
    std::vector<std::string> take();
    atom name() const; /* the bound symbol as an atom */

private:
    symbol *sym_;
    object *old_;
    struct probe *probe_;
};
