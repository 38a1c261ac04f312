/*
** The content of an editor window: the find bar on top (26 pixels while shown, else none), the editor in its
** annotation component, and the status line (20 pixels) at the bottom. The frame makes these again, as a set,
** when the window object rebuilds its editor for another syntax.
** Invariants: the text editor, find bar and status line exist together from the first build on; the status
** line listens to the current code editor only. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_JEDFRAMECOMPONENT_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_JEDFRAMECOMPONENT_H

#include "kernel/types.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class FindComponent;
class JedLineComponent;
class JedTextEditor;

class JedFrameComponent : public juce::Component {
public:
    static constexpr int findBarHeight = 26;
    static constexpr int statusHeight = 20;

    /* The content of the editor window object owner (not owned). */
    explicit JedFrameComponent(object *owner);
    ~JedFrameComponent() override;

    /* New text editor, find bar and status line, the old ones deleted. */
    void makeEditorComponents();
    void resized() override;

    JedTextEditor *getTextEditor() const noexcept { return textEditor.get(); }
    FindComponent *getFindBar() const noexcept { return findBar.get(); }
    JedLineComponent *getLineComponent() const noexcept { return lineComponent.get(); }

private:
    void detachLineComponent();

    std::unique_ptr<JedTextEditor> textEditor;
    std::unique_ptr<FindComponent> findBar;
    object *owner;
    std::unique_ptr<JedLineComponent> lineComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedFrameComponent)
};

#endif
