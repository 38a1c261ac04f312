/*
** The holder of one toolbar caption (see ToolbarCaptionContainer.h).
*/
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"

#include "ui/windows/toolbars/ToolbarCaptionComponent.h"

// Keeps the caption in a unique_ptr; these bodies live here because deleting it needs the complete
// ToolbarCaptionComponent type, which the header only forward-declares.
ToolbarCaptionContainer::ToolbarCaptionContainer() = default;

ToolbarCaptionContainer::~ToolbarCaptionContainer()
{
    caption.reset();
}

void ToolbarCaptionContainer::hideCaption()
{
    caption.reset();
}

void ToolbarCaptionContainer::holdCaption(std::unique_ptr<ToolbarCaptionComponent> newCaption)
{
    caption = std::move(newCaption);
}
