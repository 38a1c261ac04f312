/*
** The web view's page child program (webview_child.h), handed to the GUI library's web-browser component.
** Invariants: as the header says.
*/
#include "devices/web/webview_child.h"

#include "kernel/threads/systhread.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cassert>
#include <string>
#include <unistd.h>

#ifndef PLIX_WEBVIEW_BUILT
#define PLIX_WEBVIEW_BUILT ""
#endif

namespace {

std::string s_program;

bool runnable(const juce::File &f)
{
    return f.existsAsFile() && ::access(f.getFullPathName().toRawUTF8(), X_OK) == 0;
}

} // namespace

long jweb_pagechild_init(void)
{
    assert(systhread_ismainthread());
    const juce::File beside =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("plix-webview");
    const juce::File built(juce::String::fromUTF8(PLIX_WEBVIEW_BUILT));
    s_program.clear();
    if (runnable(beside))
        s_program = beside.getFullPathName().toStdString();
    else if (juce::File::isAbsolutePath(built.getFullPathName()) && runnable(built))
        s_program = built.getFullPathName().toStdString();
    // An empty name lets the library look beside the executable itself, which finds nothing either.
    juce::WebBrowserComponent::setPageChildProgram(juce::String::fromUTF8(s_program.c_str()));
    return s_program.empty() ? -1 : 0;
}

const char *jweb_pagechild_program(void)
{
    return s_program.c_str();
}
