// Test doubles for the dict box: a receiver that logs what reaches it from an outlet, a listener that logs
// the notices of the objects it attaches to, and a stand-in patcher with only the "dirty" attribute.
#pragma once

#include <string>
#include <vector>

#include "data/dictobject/dictobject.h"

/* Logs each message as "selector atoms" (ints as "int n"). */
struct DictRecv {
    object *o = nullptr;
    DictRecv();
    ~DictRecv();
    std::vector<std::string> &log();
    /* Everything logged since the last take, one message per line, then clears the log. */
    std::string take();
};

/* Logs "<message>" for each notice of the objects it listens to. */
struct DictListener {
    object *o = nullptr;
    DictListener();
    ~DictListener();
    void listen(void *server);
    std::vector<std::string> &log();
};

/* A patcher stand-in: its "dirty" attribute is all a dict object touches. */
struct FakePatcher {
    object *o = nullptr;
    FakePatcher();
    ~FakePatcher();
    long dirty() const;
};

/* A dict box made from words of text ("name @embed 1"); its four outlets go to receivers. */
struct DictBox {
    t_dictobj *x = nullptr;
    DictRecv out[4];
    explicit DictBox(const std::string &args = "");
    ~DictBox();
    /* Sends a message written as words ("set a 1 2"); into inlet 1 through the proxy when inlet is 1. */
    void send(const std::string &message, int inlet = 0);
};

std::vector<std::string> split_words(const std::string &text);
