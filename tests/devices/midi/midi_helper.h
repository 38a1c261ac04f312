// Shared helpers of the system MIDI tests: a driver class of the tests' own ("testmidi", added to the system
// MIDI object once per process) that records what it is told and sent, ports made on it for one test and
// deleted after it, and polls that hand on every waiting packet.
#pragma once

#include "devices/midi/sysmidi.h"

#include <string>
#include <vector>

/* What the test driver was told and sent since the last clear: "portenable <name> <old>", "send <name> b1 b2
   b3" (the count's bytes), "createinport <name>", "deleteinport <name>", "driver <selector> <atoms>". */
std::vector<std::string> &testdriver_log();
void testdriver_clear();
/* The test driver (made and added once); whether it lets its ports be deleted, and the lines its settings
   add ("#MD" ...). */
object *testdriver();
void testdriver_allowdelete(bool allow);
void testdriver_extraline(const std::string &selector, long value);   /* "" for none */
long testdriver_remembered();   /* the value of the last "remember" it was sent */
/* A thread of the test driver that queues packets on the input port, as a driver's own thread does, until
   the port is deleted through the driver (which then stops using it) or the flood is stopped; the packets it
   queued. */
void testdriver_flood(t_midiportinfo *port);
long testdriver_flooded();
void testdriver_floodstop();

/* Ports on the test driver made by one test, deleted (whatever is left of them) when it goes. */
class TestPorts {
public:
    TestPorts() = default;
    ~TestPorts();
    TestPorts(const TestPorts &) = delete;
    TestPorts &operator=(const TestPorts &) = delete;
    /* A new port of that name; direction 1 input, 0 output. */
    t_midiportinfo *add(const std::string &name, long direction, long flags = SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
    /* Marks and deletes one now. */
    void remove(t_midiportinfo *p);

private:
    std::vector<std::pair<t_midiportinfo *, long>> made_;
};

/* Every port's letter, offset and flags, put back when it goes (ports made meanwhile are left alone). */
class PortSettingsKeeper {
public:
    PortSettingsKeeper();
    ~PortSettingsKeeper();
    PortSettingsKeeper(const PortSettingsKeeper &) = delete;
    PortSettingsKeeper &operator=(const PortSettingsKeeper &) = delete;

private:
    struct Kept {
        t_midiportinfo *port;
        long direction;
        short abbrev, offset;
        char enabled, mapping;
    };
    std::vector<Kept> kept_;
};

/* Polls until no MIDI packet waits. */
void midi_flush();
/* Sends a message written as text ("portabbrev innum foo 2") to the system MIDI object. */
void sysmidi_send(const std::string &message);
