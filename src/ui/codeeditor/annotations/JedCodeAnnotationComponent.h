/*
** The component that holds a code editor and its annotations, in editor windows and code boxes alike: the
** editor fills it, and each annotation's button and bar lie over the editor. Annotations are added from
** dictionaries ("type", "line", "col", "msg", "description") and removed all at once.
** Invariants: the editor is the only child that is not an annotation's; annotations are kept in the order
** added and each is registered with the editor while it exists. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_ANNOTATIONS_JEDCODEANNOTATIONCOMPONENT_H
#define PLIX_UI_CODEEDITOR_ANNOTATIONS_JEDCODEANNOTATIONCOMPONENT_H

#include "ui/codeeditor/annotations/JedCodeAnnotation.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

struct _dictionary;

class JedCodeAnnotationComponent : public juce::Component, public JedCodeEditorComponent::JedListener {
public:
    /* Makes the code editor on the document with the tokeniser (neither owned) and gives it the interface's
       command manager. */
    JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~JedCodeAnnotationComponent() override;

    void resized() override;
    void codeEditorFirstLineChanged() override;
    void codeEditorFontChanged() override;

    /* A new annotation, appended, with its button and bar added as (hidden) children, then placed. */
    JedCodeAnnotation *addAnnotation(JedCodeAnnotation::AnnotationType type, const juce::String &message,
                                     int line, int column);
    void clearAnnotations();
    void updateAnnotations();
    int getNumAnnotations() const noexcept { return annotations.size(); }
    JedCodeAnnotation *getAnnotation(int i) const noexcept { return annotations[i]; }

    JedCodeEditorComponent &getCodeEditor() const noexcept { return *codeEditor; }
    bool isInActiveWindow() const;

private:
    std::unique_ptr<JedCodeEditorComponent> codeEditor;
    juce::OwnedArray<JedCodeAnnotation> annotations;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeAnnotationComponent)
};

/* Adds the annotation a dictionary describes: "type" "warning" a warning, else an error; "line" one-based
   (default 1); "col" (default -1); "msg" (default empty); a non-empty "description" shown instead. */
void annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *c, struct _dictionary *d);

/* The copy an editor keeps of the annotation a "seterror" message gives: a deep copy of the dictionary its first
   atom holds; null when the first atom holds no dictionary (another object is never taken for one). */
struct _dictionary *annotation_dictionary_copy(long ac, atom *av);

#endif
