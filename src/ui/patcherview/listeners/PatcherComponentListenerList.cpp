/*
** Listener dispatch and hover pairs. The exit event is raised while the old target is still recorded and the
** enter event after the new one is, so listeners read the target their event is about.
*/
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

PatcherComponentListenerList::PatcherComponentListenerList(PatcherComponent *c) : canvas(c) {}

PatcherComponentListenerList::~PatcherComponentListenerList()
{
    while (!listeners.empty())
        listeners.pop_back();
}

void PatcherComponentListenerList::add(std::unique_ptr<PatcherComponentListener> listener)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert(listener != nullptr);
    if (listener != nullptr)
        listeners.push_back(std::move(listener));
}

namespace {
using L = PatcherComponentListener;
}

static bool isHoverKind(int kind)
{
    return kind == L::hoverBox || kind == L::hoverInlet || kind == L::hoverOutlet || kind == L::hoverLine ||
           kind == L::hoverLineLocked;
}

void PatcherComponentListenerList::raiseExit(int kind)
{
    switch (kind) {
    case L::hoverBox: call([](L &l, PatcherComponent *c) { l.mouseExitBox(c); }); break;
    case L::hoverInlet: call([](L &l, PatcherComponent *c) { l.mouseExitInletArea(c); }); break;
    case L::hoverOutlet: call([](L &l, PatcherComponent *c) { l.mouseExitOutletArea(c); }); break;
    case L::hoverLine: call([](L &l, PatcherComponent *c) { l.mouseExitLine(c); }); break;
    case L::hoverLineLocked: call([](L &l, PatcherComponent *c) { l.mouseExitLineLocked(c); }); break;
    default: break;
    }
}

void PatcherComponentListenerList::raiseEnter(int kind)
{
    switch (kind) {
    case L::hoverBox: call([](L &l, PatcherComponent *c) { l.mouseEnterBox(c); }); break;
    case L::hoverInlet: call([](L &l, PatcherComponent *c) { l.mouseEnterInletArea(c); }); break;
    case L::hoverOutlet: call([](L &l, PatcherComponent *c) { l.mouseEnterOutletArea(c); }); break;
    case L::hoverLine: call([](L &l, PatcherComponent *c) { l.mouseEnterLine(c); }); break;
    case L::hoverLineLocked: call([](L &l, PatcherComponent *c) { l.mouseEnterLineLocked(c); }); break;
    default: break;
    }
}

bool PatcherComponentListenerList::setHover(juce::Component *target, int kind, int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!isHoverKind(kind)) {
        kind = PatcherComponentListener::hoverNone;
        target = nullptr;
    }
    // The index tells inlets, outlets and cord segments apart; for a box body or nothing it means nothing.
    if (kind == PatcherComponentListener::hoverNone || kind == PatcherComponentListener::hoverBox)
        index = 0;
    if (target == hoverTarget.getComponent() && kind == hoverKind && index == hoverIndex)
        return false;
    raiseExit(hoverKind);
    hoverTarget = target;
    hoverKind = kind;
    hoverIndex = index;
    jassert(hoverKind == PatcherComponentListener::hoverNone || isHoverKind(hoverKind));
    raiseEnter(hoverKind);
    return true;
}
