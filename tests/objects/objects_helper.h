// Shared helpers of the built-in object tests: a recording class ("testrec <tag>", one inlet that takes every
// message and logs it as "<tag> <selector> <atoms>"), patchers made from the small fixture files beside these
// tests, messages written as text, and the assistance texts of a box.
#pragma once

#include "kernel/text/binbuf.h"
#include "patcher/patcher_records.h"

#include <string>
#include <vector>

/* Everything the recorders received since the last clear, in order: "out int 3", "out float 3.5",
** "out list 1 2.5 foo", "out foo 1", "out bang". Floats always show a point or an exponent ("2.0"). */
std::vector<std::string> &rec_log();
void rec_clear();
/* The log joined with " | ", then cleared. */
std::string rec_take();

/* The patcher of tests/objects/fixtures/<name>, loaded by the patcher file loader (jpatcher_load). Freed with
** object_free; null when the file cannot be read or the loaded patcher lacks a box the file names. */
t_jpatcher *fixture_patcher(const char *name);

/* A new object box of that text at (10, y), 100 by 22, made by the patcher's newobject; null when refused. */
t_jbox *make_box(t_jpatcher *p, const std::string &text, double y);

/* A patcher with one object box of that text whose outlets each go to a recorder tagged "o0", "o1", ... */
t_jpatcher *single_box_patcher(const std::string &text, t_jbox **box);

/* The box with that id ("obj-1") and its object. */
t_jbox *box_of(t_jpatcher *p, const char *id);
object *object_of(t_jpatcher *p, const char *id);

/* Sends a message written as text ("int 5", "7.5", "1 2 foo", "set 7 8", "foo bar 4") into inlet n of o:
** numbers alone are int or float messages, a list that starts with a number is a list, else the first word
** is the selector. Words with a point are floats, whole numbers ints, the rest symbols. */
void send_text(object *o, long inlet, const std::string &text);

/* The binbuf as text (binbuf_totext). */
std::string binbuf_string(t_binbuf *b);

/* Runs whatever waits in the main-thread queue. */
void drain_scheduler();

/* One row of a behaviour table: a message written as text into inlet `inlet` of the box with id `box`, and
** the recorders' log it leaves, in order. */
struct BoxStep {
    const char *box;
    long inlet;
    const char *message;
    const char *expect;
};
/* Sends the rows in order, each checked against the log it leaves (taken, so the next starts empty). */
void run_steps(t_jpatcher *p, const BoxStep *steps, size_t n);

/* The assistance text of inlet n (kind 1) or outlet n (kind 2) of the box, and for inlets the cold flag. */
std::string assist_of(t_jbox *b, long kind, long n, char *cold = nullptr);
