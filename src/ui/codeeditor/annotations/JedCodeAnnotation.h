/*
** One error or warning mark in a code editor: under its line a translucent bar across the text area with the
** message at its right end, and a round "!" button in the gutter that folds the bar away and back. It follows
** the editor's scrolling and font changes as an editor listener; its line number stays as given (edits above
** do not move it). Both types are drawn alike.
** Invariants: the button and the bar are children of the annotation component for the annotation's life; the
** bar never takes a click. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_ANNOTATIONS_JEDCODEANNOTATION_H
#define PLIX_UI_CODEEDITOR_ANNOTATIONS_JEDCODEANNOTATION_H

#include "ui/codeeditor/components/JedCodeEditorComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class JedCodeAnnotationComponent;
class JedCodeAnnotation;

/* The gutter button of an annotation: a circle with "!", on top of its siblings; a click folds the bar. */
class JedCodeAnnotationButtonComponent : public juce::Component {
public:
    explicit JedCodeAnnotationButtonComponent(JedCodeAnnotation &a);
    ~JedCodeAnnotationButtonComponent() override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    bool isOpen() const noexcept { return open; }

private:
    JedCodeAnnotation &annotation;
    bool open = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotationButtonComponent)
};

/* The bar under the annotated line; clicks pass through it to the editor. */
class JedCodeAnnotationLineComponent : public juce::Component {
public:
    explicit JedCodeAnnotationLineComponent(JedCodeAnnotation &a);
    ~JedCodeAnnotationLineComponent() override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics &g) override;

private:
    JedCodeAnnotation &annotation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotationLineComponent)
};

class JedCodeAnnotation : public JedCodeEditorComponent::JedListener {
public:
    enum AnnotationType { error = 0, warning = 1 };

    /* An annotation of component's editor about one-based line; registers with the editor. */
    JedCodeAnnotation(JedCodeAnnotationComponent &component, AnnotationType type, const juce::String &message,
                      int line, int column);
    ~JedCodeAnnotation() override;

    void codeEditorFirstLineChanged() override;
    void codeEditorFontChanged() override;

    /* Places (or hides) the button and the bar for the editor's current lines. */
    void updateComponents();
    /* A longer text the bar shows instead of the message; an empty one changes nothing. */
    void setDescription(const juce::String &text);

    AnnotationType getType() const noexcept { return type; }
    const juce::String &getMessage() const noexcept { return message; }
    const juce::String &getDescription() const noexcept { return description; }
    bool getHasDescription() const noexcept { return hasDescription; }
    int getLine() const noexcept { return line; }
    int getColumn() const noexcept { return column; }
    JedCodeAnnotationComponent &getAnnotationComponent() const noexcept { return annotationComponent; }
    JedCodeAnnotationButtonComponent &getButton() const noexcept { return *button; }
    JedCodeAnnotationLineComponent &getLineComponent() const noexcept { return *lineComponent; }

private:
    JedCodeAnnotationComponent &annotationComponent;
    std::unique_ptr<JedCodeAnnotationButtonComponent> button;
    std::unique_ptr<JedCodeAnnotationLineComponent> lineComponent;
    AnnotationType type;
    juce::String message;
    juce::String description;
    bool hasDescription = false;
    int line;
    int column;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotation)
};

#endif
