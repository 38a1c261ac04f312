/*
** The on-screen part of a code box in one patcher view: a rounded frame in the box's background colour with
** the label "CodeBox" at the top right and a compile button at the bottom left, around the editor
** (a JedTextEditor made for the box). It scales with the view's zoom and passes presses on the frame to the
** box's on-screen component, so the box can still be selected and dragged.
** Invariants: the editor's annotation component is the only child; a press that starts outside the button is
** forwarded until its release; the editor is told the box's edits come from this view. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_CODEBOX_CODEBOXCOMPONENT_H
#define PLIX_UI_CODEEDITOR_CODEBOX_CODEBOXCOMPONENT_H

#include "kernel/types.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class JedTextEditor;

class CodeBoxComponent : public juce::Component,
                         public JedCodeEditorComponent::JedListener,
                         private juce::CodeDocument::Listener {
public:
    /* The component of a code box (not owned). */
    explicit CodeBoxComponent(object *codeBox);
    ~CodeBoxComponent() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    /* The editor's evaluate key (Ctrl+Return): the box compiles. */
    void evaluate() override;

    /* The view's zoom: the editor's font and the frame scale with it. */
    void zoomTo(double zoom);
    void setMargin(int m) noexcept { margin = m; }
    int getMargin() const noexcept { return margin; }
    void setInsidebar(bool b) noexcept { insidebar = b; }
    bool getInsidebar() const noexcept { return insidebar; }
    float getZoom() const noexcept { return zoom; }
    JedTextEditor &getTextEditor() const noexcept { return *editor; }

    /* The compile button's area and the editor's bounds for a component w x h at zoom z and margin m. */
    static juce::Rectangle<float> buttonArea(int w, int h, float z);
    static juce::Rectangle<int> editorBounds(int w, int h, float z, int m, bool insidebar);
    bool inButton(juce::Point<int> p) const;

    /* The compile icon, loaded once and shared; null when "compile.svg" could not be read. */
    static juce::Drawable *compileIcon();
    static void loadCompileIcon();
    bool isButtonHovered() const noexcept { return buttonHover; }

private:
    void codeDocumentTextInserted(const juce::String &, int) override;
    void codeDocumentTextDeleted(int, int) override;
    void codeDocumentTextRangeChanged(int, int) override;
    void noteEdit();
    juce::Component *enclosingBox() const;
    juce::MouseEvent relativeTo(const juce::MouseEvent &e, juce::Component *c) const;

    object *codeBox;
    std::unique_ptr<JedTextEditor> editor;
    int margin = 0;
    float zoom = 1.0f;
    float baseFontHeight = 12.0f;
    bool buttonHover = false;
    bool buttonDown = false;
    bool insidebar = false;
    bool forwarding = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CodeBoxComponent)
};

#endif
