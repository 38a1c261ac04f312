// A dial-like owner for parameter records in tests: an object with an obex, registered, holding a value, and,
// in its "speaking" form, methods of its own that give the value's text. A record made for it is kept in its
// obex under "_parameter", as a parameter-enabled object keeps its own.
#pragma once

#include "kernel/types.h"
#include "params/param_object.h"

#include <string>

struct ParamTestOwner {
    object ob;
    void *obex;
    double value;
    // The valued form: its "valueof" setter counts the writes, keeps the value and the record's setting
    // state and notify flag seen at the time, and, with reenter set, sets the record again from inside.
    long sets;
    long last_state;
    long last_notify;
    long reenter;
};

/* A valued owner: one with a "valueof" attribute as a parameter-enabled object has. */
ParamTestOwner *param_test_owner_new_valued();

/* A new owner (speaking: with "valuetostring" answering "owner says <value>"); null when the class failed. */
ParamTestOwner *param_test_owner_new(bool speaking = false);
void param_test_owner_free(ParamTestOwner *o);

/* A record for a new owner, with the type, range and unit style given (set through the attributes). */
struct ParamFixtureRecord {
    ParamTestOwner *owner = nullptr;
    t_param_object *p = nullptr;
    ParamFixtureRecord(long type, double lo, double hi, long unitstyle, bool speaking = false, bool valued = false);
    ~ParamFixtureRecord();
    ParamFixtureRecord(const ParamFixtureRecord &) = delete;
    ParamFixtureRecord &operator=(const ParamFixtureRecord &) = delete;
};

/* Sets an attribute of o from a message text ("parameter_range 10 2"); the setter's answer. */
t_plixerr attr_set(void *o, const char *text);
/* The attribute's value as text ("2. 10."-free: numbers as %g, symbols as they are, blank-separated);
   "<failed>" when it cannot be read. */
std::string attr_text(void *o, const char *name);

/* The same for the record's own attributes. */
inline t_plixerr param_set(t_param_object *p, const char *text)
{
    return attr_set(p, text);
}
inline std::string param_get(t_param_object *p, const char *name)
{
    return attr_text(p, name);
}
