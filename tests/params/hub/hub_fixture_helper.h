// Shared set-up of the hub tests: a dial-like box class ("hubdial", a box whose object is parameter-enabled:
// its record is made with it and kept in its obex under "_parameter", and its value lives in a "valueof"
// attribute), patchers of such boxes, and a test host: a plug interface ("plugcontext" 1) with a parameter
// buffer of a fixed number of automation records and an audio buffer whose schedule time is a test clock, and
// a host-sequencer device answering the device messages.
#pragma once

#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "patcher/patcher_records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HubDial {
    object ob;
    void *obex;
    double value;
    long sets;
};

/* A dial box in p (with the scripting name varname when given); null when it was not made. */
t_jbox *hubdial_box(t_jpatcher *p, const char *varname = nullptr);
/* The box's dial object and its record. */
HubDial *hubdial_of(t_jbox *b);
t_param_object *record_of(t_jbox *b);
/* A dial named longname (through "parameter_longname", which names and enters it at once). */
t_jbox *named_dial(t_jpatcher *p, const char *longname);
/* Runs the patcher's parameter phase of a load-bang. */
void parameter_phase(t_jpatcher *p);
/* The hub of the patcher (made when make). */
t_param_hub *hub_of(t_jpatcher *p, bool make = false);
/* Sets a record attribute from a message text ("parameter_range 10 20"); the setter's answer. */
t_plixerr hub_param_set(t_param_object *r, const char *text);
/* The record of a dial named longname in p with each setting text applied (each one must be taken). */
t_param_object *set_dial(t_jpatcher *p, const char *longname, const std::vector<const char *> &settings = {});
/* The patcher's hub with its list gathered (of every level) and made current. */
t_param_hub *gathered_hub(t_jpatcher *p);

/* The test host. */
struct HostBuffer {
    object ob;
    long capacity;
    std::vector<t_param_automation_record> *records;
    std::vector<std::vector<unsigned char>> *bytes;   // each record as the buffer received it
};

struct HostAudio {
    object ob;
    int64_t now;
};

struct HostInterface {
    object ob;
    HostBuffer *buffer;
    HostAudio *audio;
};

struct HostDevice {
    object ob;
    uint32_t state;
    std::map<long, long> *parameter_states;
    std::vector<long> *focused;
    long deviceselected;
    long asked;
    long bankschanged;
};

/* A top-level patcher that is a host device's: plug interface, buffer of capacity records, audio clock, device.
** Everything is freed with it. */
struct HostPatcher {
    t_jpatcher *p = nullptr;
    HostInterface *plug = nullptr;
    HostDevice *device = nullptr;
    explicit HostPatcher(long capacity);
    ~HostPatcher();
    HostPatcher(const HostPatcher &) = delete;
    HostPatcher &operator=(const HostPatcher &) = delete;
    std::vector<t_param_automation_record> &written() { return *plug->buffer->records; }
};

/* A plain top-level patcher, freed at the end of its scope. */
struct HubPatcher {
    t_jpatcher *p = nullptr;
    HubPatcher();
    ~HubPatcher();
    HubPatcher(const HubPatcher &) = delete;
    HubPatcher &operator=(const HubPatcher &) = delete;
};

/* The long names of the hub's current list, in order, and the index of each. */
std::vector<std::string> list_names(t_param_hub *hub);
std::vector<long> list_indexes(t_param_hub *hub);
