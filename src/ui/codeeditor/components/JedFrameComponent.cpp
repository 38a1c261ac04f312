/*
** The editor window's content (see JedFrameComponent.h).
*/
#include "ui/codeeditor/components/JedFrameComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedLineComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/windows/frame/FindComponent.h"

#include <cassert>

// Builds the text editor, find bar and status line as one set, wires them together and stacks them
// in the window. The constructor and every later rebuild go through makeEditorComponents, which
// detaches and deletes the old set before making the new one. The status line keeps a reference to
// the text editor, so it is made after it and deleted before it.
JedFrameComponent::JedFrameComponent(object *o) : owner(o)
{
    assert(systhread_ismainthread());
    makeEditorComponents();
    resized();
}

JedFrameComponent::~JedFrameComponent()
{
    detachLineComponent();
    lineComponent.reset();
    findBar.reset();
    textEditor.reset();
}

void JedFrameComponent::detachLineComponent()
{
    if (!textEditor)
        return;
    JedCodeEditorComponent &editor = textEditor->getCodeEditor();
    // Drops every change listener of the editor, not just the status line.
    editor.removeAllChangeListeners();
    if (lineComponent)
        editor.removeMouseListener(lineComponent.get());
}

void JedFrameComponent::makeEditorComponents()
{
    detachLineComponent();
    lineComponent.reset();
    findBar.reset();
    textEditor.reset();

    textEditor = std::make_unique<JedTextEditor>(owner);
    findBar = std::make_unique<FindComponent>(false);
    findBar->setFindMaster(owner);
    addAndMakeVisible(textEditor->getAnnotationComponent());
    addChildComponent(findBar.get());
    lineComponent = std::make_unique<JedLineComponent>(owner, *textEditor);
    addAndMakeVisible(lineComponent.get());
    // The editor's own events only, not those of its children (the scroll bars, the gutter).
    JedCodeEditorComponent &editor = textEditor->getCodeEditor();
    editor.addMouseListener(lineComponent.get(), false);
    editor.addChangeListener(lineComponent.get());
    // A rebuild leaves the frame's size unchanged, so nothing else would give the new components
    // their bounds.
    resized();
}

void JedFrameComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int d = findBar && findBar->isVisible() ? findBarHeight : 0;
    if (findBar)
        findBar->setBounds(0, 0, w, d);
    // With a height of 400 and the find bar shown, the editor starts at 26 and gets 400 - 26 - 20
    // = 354; a window shorter than its bars gives 0, not a negative height.
    if (textEditor)
        textEditor->getAnnotationComponent().setBounds(0, d, w, juce::jmax(0, h - d - statusHeight));
    if (lineComponent)
        lineComponent->setBounds(0, h - statusHeight, w, statusHeight);
}
