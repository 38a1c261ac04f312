/*
** The start-up of the built-in classes: one call per family, in a block per family, each class made once.
** Runs from plix_startup after patcher_startup, on the main thread.
*/
#include "app/prefs/prefs.h"
#include "objects/inspector/inspectorcontroller.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/singleinspector.h"
#include "objects/midi/midiports.h"
#include "objects/midi/seq/seq.h"
#include "objects/objects.h"
#include "objects/ui/menubar/menubar.h"

#include <mutex>

extern "C" void objects_startup(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        // ---- operators ----
        // Their set-up belongs to the early start-up; it runs first here instead, so the operators still
        // exist before every other built-in class.
        obj2_init();
        // ---- pack ----
        pack_setup();
        // ---- gate, switch, swap and grab ----
        gate_setup();
        switch_setup();
        c_swap();
        grab_setup();
        // ---- load-bang queue ----
        loadbang_queue_startup();
        // ---- patcher event objects, key and keyup, print ----
        events_setup();
        key_setup();
        print_setup();
        // ---- sprintf ----
        sprintf_setup();
        // ---- send and receive ----
        send_initclass();
        // ---- route, messfilt and select ----
        route_initclass();
        sel_initclass();
        // ---- trigger and unpack ----
        trigger_initclass();
        unpack_initclass();
        // ---- value and pvar ----
        value_initclass();
        pvar_initclass();
        // ---- small state objects ----
        state_initclass();
        // ---- thispatcher and pcontrol ----
        thispatcher_initclass();
        pcontrol_initclass();
        // ---- inlet and outlet boxes ----
        inoutlet_initclass();
        jbpatcher_initclass();
        // ---- expression language ----
        expr_setup();
        ifthen_setup();
        // ---- midiparse and midiformat ----
        midiparse_setup();
        midiformat_setup();
        midiports_setup();
        // ---- the sequencer and the score follower ----
        midiseq_setup();
        follow_setup();
        // ---- a patcher's own menu bar ----
        menubar_initclass();
        // ---- the attribute inspector and its recent attributes file ----
        jinspector_initclass();
        preferences_addclient(jinspector_prefsclient);
        // ---- its windows: the controllers of the selection and the single inspector ----
        inspectorcontroller_initclass();
        singleinspector_initclass();
    });
}
