// Parameter-capable box classes for the parameter interface tests: a dial-like class made in the test
// (getvalueof and setvalueof of its own, "int" wrapped by the parameter interface, attributes "lo", "hi" and
// "size" for a mappable range) and the dial of the test plug-in, loaded from its bundle once per process.
#pragma once

#include "kernel/types.h"
#include "params/param_object.h"
#include "params/param_owner_helper.h"  // attr_text, attr_set

#include <string>

struct _jpatcher;
struct _param_mappable;

struct TestDial {
    object ob;
    void *obex;
    double value;
    long received;    // numbers the class's own "int" handler got
    long sets;        // calls of its setvalueof
    t_atom_long size;
    double lo, hi;
};

/* A dial-like box class named name (registered in "box"); mappable with d when d is not null. Each name is made
   once per process; a second call answers the class made first. */
plixclass *test_dial_class(const char *name, const struct _param_mappable *d = nullptr);

/* A patcher with one object box of the class; its object, record and "valueof" reached through it. */
struct DialBox {
    struct _jpatcher *patcher = nullptr;
    object *box = nullptr;
    object *obj = nullptr;
    explicit DialBox(const char *classname, const char *extra = "");
    ~DialBox();
    DialBox(const DialBox &) = delete;
    DialBox &operator=(const DialBox &) = delete;
    TestDial *dial() const { return (TestDial *)obj; }
    t_param_object *record() const;
    object *valueof() const;
    /* Switches parameter mode; the setter's answer. */
    long enable(long on) const;
};

/* Whether the record is named and entered in a hub (values set through the interface then reach the owner). */
bool in_hub(t_param_object *p);

/* Loads the test plug-in's dial class ("paramdial") once; 0 when it is there. */
long load_paramdial();

/* An attribute-attribute of a class attribute as a number; 0 when either is missing. */
long class_attrattr_long(plixclass *c, symbol *attr, symbol *attrattr);
/* Runs what waits in the main thread's queue. */
void drain_main_queue();
