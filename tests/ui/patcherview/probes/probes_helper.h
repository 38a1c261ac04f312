// What the cord probe tests share: the canvas's listener of a given class.
#pragma once

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"

/* The canvas's listener of class L, or null. */
template <typename L> L *probes_listener(PatcherComponent &canvas)
{
    auto &list = canvas.getListeners();
    for (int i = 0; i < list.size(); i++)
        if (auto *l = dynamic_cast<L *>(list.get(i)))
            return l;
    return nullptr;
}
