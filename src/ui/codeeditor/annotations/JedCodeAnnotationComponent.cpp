/*
** The holder of a code editor and its annotations (see JedCodeAnnotationComponent.h).
*/
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/services/menus/jm.h"

#include <cassert>

// Holds one code editor together with the error and warning marks laid over it, and builds such
// marks from dictionaries. The editor fills the holder, and each mark then places itself from the
// editor's measurements, so the editor is always laid out first. A dictionary's values are read
// with defaults and passed to addAnnotation, which creates the mark, adopts its button and bar as
// children and places them. Marks are registered with the editor as listeners, so they have to be
// destroyed before it. Construction belongs on the main thread.
JedCodeAnnotationComponent::JedCodeAnnotationComponent(juce::CodeDocument &document, juce::CodeTokeniser *t)
{
    assert(systhread_ismainthread());
    codeEditor = std::make_unique<JedCodeEditorComponent>(document, t);
    addAndMakeVisible(codeEditor.get());
    codeEditor->setCommandManager(static_cast<juce::ApplicationCommandManager *>(jm_getcommandmanager()));
    resized();
    codeEditor->addListener(this);
}

JedCodeAnnotationComponent::~JedCodeAnnotationComponent()
{
    codeEditor->removeListener(this);
    // Each mark's destructor unregisters from the editor, so the marks go while it still exists.
    clearAnnotations();
    codeEditor.reset();
}

void JedCodeAnnotationComponent::resized()
{
    codeEditor->setBounds(getLocalBounds());
    updateAnnotations();
}

// Nothing to do: each annotation listens to the editor itself and follows the scrolling.
void JedCodeAnnotationComponent::codeEditorFirstLineChanged() {}

void JedCodeAnnotationComponent::codeEditorFontChanged()
{
    // The bounds are the same as before; the call serves to place the marks again for the new line
    // height.
    resized();
    repaint();
}

JedCodeAnnotation *JedCodeAnnotationComponent::addAnnotation(JedCodeAnnotation::AnnotationType type,
                                                             const juce::String &message, int line, int column)
{
    auto *a = annotations.add(new JedCodeAnnotation(*this, type, message, line, column));
    // Added without being shown: updateComponents below decides whether the row is on screen.
    addChildComponent(a->getButton());
    addChildComponent(a->getLineComponent());
    a->updateComponents();
    return a;
}

void JedCodeAnnotationComponent::clearAnnotations()
{
    annotations.clear();
}

void JedCodeAnnotationComponent::updateAnnotations()
{
    for (auto *a : annotations)
        a->updateComponents();
}

bool JedCodeAnnotationComponent::isInActiveWindow() const
{
    // The nearest enclosing top-level window decides; a holder that is in no window counts as
    // inactive.
    for (const juce::Component *c = this; c; c = c->getParentComponent())
        if (auto *w = dynamic_cast<const juce::TopLevelWindow *>(c))
            return w->isActiveWindow();
    return false;
}

namespace {

// A key's text, whether it holds a symbol or a string object; absent: def, and present false.
juce::String textOf(t_dictionary *d, const char *key, const char *def, bool *present = nullptr)
{
    atom a;
    if (present)
        *present = false;
    if (!d || dictionary_getatom(d, gensym(key), &a) != 0)
        return juce::String::fromUTF8(def);
    // Set for a value of whatever type, so a key holding an unsupported one is present although
    // its text is `def`.
    if (present)
        *present = true;
    if (a.a_type == A_SYM)
        return EditorText::fromOutsideUTF8(atom_getsym(&a)->s_name);
    if (a.a_type == A_OBJ && atom_getobj(&a) && object_classname(atom_getobj(&a)) == gensym("string"))
        if (const char *s = string_getptr((t_string *)atom_getobj(&a)))
            return EditorText::fromOutsideUTF8(s);
    if (a.a_type == A_LONG)
        return juce::String((juce::int64)atom_getlong(&a));
    if (a.a_type == A_FLOAT)
        return juce::String(atom_getfloat(&a));
    return juce::String::fromUTF8(def);
}

} // namespace

void annotation_component_add_annotation_to_editor(JedCodeAnnotationComponent *c, t_dictionary *d)
{
    if (!c || !d)
        return;
    // A missing type means an error, and so does any type other than "warning" further down.
    symbol *type = nullptr;
    dictionary_getdefsym(d, gensym("type"), &type, gensym("error"));
    t_atom_long line = 1, column = -1;
    dictionary_getdeflong(d, gensym("line"), &line, 1);
    dictionary_getdeflong(d, gensym("col"), &column, -1);
    const juce::String message = textOf(d, "msg", "");
    bool hasDescription = false;
    const juce::String description = textOf(d, "description", "", &hasDescription);
    JedCodeAnnotation *a =
        c->addAnnotation(type == gensym("warning") ? JedCodeAnnotation::warning : JedCodeAnnotation::error,
                         message, (int)line, (int)column);
    if (hasDescription && description.isNotEmpty())
        a->setDescription(description);
}

t_dictionary *annotation_dictionary_copy(long ac, atom *av)
{
    // Only the first atom counts; it must hold an object.
    if (ac < 1 || !av || atom_gettype(av) != A_OBJ || !atom_getobj(av))
        return nullptr;
    auto *o = (object *)atom_getobj(av);
    // The class is checked before the cast, as the atom may hold an object of another kind.
    if (object_classname(o) != gensym("dictionary"))
        return nullptr;
    // The caller gets a separate dictionary, to which no reference is kept here.
    return dictionary_clone((t_dictionary *)o);
}
