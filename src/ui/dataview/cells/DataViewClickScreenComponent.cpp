/*
** The table's click screen (see DataViewClickScreenComponent.h).
*/
#include "ui/dataview/cells/DataViewClickScreenComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/dataview/view/DataViewComponent.h"

// The screen takes clicks itself and lets none through to child components.
DataViewClickScreenComponent::DataViewClickScreenComponent(DataViewComponent &table, object *t)
    : target(t)
{
    owner = &table;
    setInterceptsMouseClicks(true, false);
}

DataViewClickScreenComponent::~DataViewClickScreenComponent()
{
    if (auto *p = getParentComponent())
        p->removeChildComponent(this);
}

// Keep the call last: the message closes the popup, and closing it deletes this screen, so no
// member may be touched afterwards.
void DataViewClickScreenComponent::mouseDown(const juce::MouseEvent &)
{
    if (target != nullptr)
        object_method(target, gensym("clickinscreen"));
}
