/*
** What holds a toolbar caption: at most one, owned, deleted with the holder or when hidden. A caption that
** hides itself asks its container, so the container never keeps a deleted caption.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCAPTIONCONTAINER_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCAPTIONCONTAINER_H

#include <memory>

class ToolbarCaptionComponent;

class ToolbarCaptionContainer {
public:
    ToolbarCaptionContainer();
    virtual ~ToolbarCaptionContainer();

    /* Deletes the caption, if any, and forgets it. */
    virtual void hideCaption();
    /* Takes the caption over, replacing (deleting) the one held. */
    void holdCaption(std::unique_ptr<ToolbarCaptionComponent> newCaption);
    ToolbarCaptionComponent *getCaptionComponent() const noexcept { return caption.get(); }

private:
    std::unique_ptr<ToolbarCaptionComponent> caption;
};

#endif
