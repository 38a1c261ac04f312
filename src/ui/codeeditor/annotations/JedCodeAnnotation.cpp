/*
** Annotations of the code editor (see JedCodeAnnotation.h): their placement over the editor and their looks.
*/
#include "ui/codeeditor/annotations/JedCodeAnnotation.h"

#include "ui/codeeditor/components/NamedColour.h"
#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/EditorText.h"

#include <cassert>
#include <cmath>


// ---- the button ----

JedCodeAnnotationButtonComponent::JedCodeAnnotationButtonComponent(JedCodeAnnotation &a) : annotation(a)
{
    setAlwaysOnTop(true);
}

JedCodeAnnotationButtonComponent::~JedCodeAnnotationButtonComponent() = default;

void JedCodeAnnotationButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    // A component registered as a listener on another one gets that one's mouse events here too;
    // only events of this button may flip the bar.
    if (e.eventComponent != this)
        return;
    open = !open;
    // Only the bar needs drawing again: it stays visible as a component and asks isOpen() when it
    // paints, while the button looks the same in both states.
    annotation.getLineComponent().repaint();
}

void JedCodeAnnotationButtonComponent::paint(juce::Graphics &g)
{
    const juce::Font font = annotation.getAnnotationComponent().getCodeEditor().getFont();
    g.setFont(font);
    g.setColour(namedColour("plixwindow_errorbackground"));
    g.fillEllipse(getLocalBounds().toFloat().reduced(1.0f));
    g.setColour(namedColour("plixwindow_errortext"));
    // Centred by the measured width: a button 16 wide and a "!" 4 wide give x = 6. The y passed
    // below is a baseline, hence the ascent.
    const int x = (int)std::lround((float)getWidth() / 2.0f - font.getStringWidthFloat("!") / 2.0f);
    g.drawSingleLineText("!", x, (int)font.getAscent() + 1);
}

// ---- the bar ----

JedCodeAnnotationLineComponent::JedCodeAnnotationLineComponent(JedCodeAnnotation &a) : annotation(a)
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
}

JedCodeAnnotationLineComponent::~JedCodeAnnotationLineComponent() = default;

bool JedCodeAnnotationLineComponent::hitTest(int, int)
{
    return false;
}

void JedCodeAnnotationLineComponent::paint(juce::Graphics &g)
{
    if (!annotation.getButton().isOpen())
        return;
    JedCodeEditorComponent &editor = annotation.getAnnotationComponent().getCodeEditor();
    const juce::Font font = editor.getFont();
    // `line` is one-based, getLine zero-based. Line ends are dropped and tabs expanded so that the
    // length counts the columns the line takes up on screen.
    const juce::String lineText =
        EditorText::convertTabs(editor.getDocument().getLine(annotation.getLine() - 1).trimCharactersAtEnd("\r\n"),
                                editor.getTabSize());
    const int n = lineText.length();
    g.setColour(namedColour("plixwindow_posttext"));
    g.setFont(font);
    // The text may start two characters and 4 pixels past the annotated line's length: 10
    // characters of width 8 give 12 * 8 + 4 = 100.
    const int x0 = (int)std::lround(editor.getCharWidth() * (float)(n + 2)) + 4;
    const int w = getWidth(), h = getHeight();
    if (annotation.getHasDescription())
        g.drawFittedText(annotation.getDescription(), x0, 0, w - x0, h, juce::Justification::centredRight, 1, 0.85f);
    else if (w > x0)
        g.drawFittedText(annotation.getMessage(), x0, 0, w - x0, h, juce::Justification::centredRight, 1, 0.85f);
    // Painted after the text, so it tints that as well. The two stops near the middle make a
    // crease rather than an even fade: in a bar 20 high it lies between 9.6 and 10.4.
    juce::ColourGradient shade(juce::Colour::fromRGBA(255, 255, 255, 204), 0.0f, 0.0f,
                               juce::Colour::fromRGBA(46, 46, 46, 25), 0.0f, (float)h, false);
    shade.addColour(0.48, juce::Colour::fromRGBA(193, 193, 193, 38));
    shade.addColour(0.52, juce::Colour::fromRGBA(46, 46, 46, 25));
    g.setGradientFill(shade);
    g.fillRect(getLocalBounds());
    g.setColour(juce::Colour::fromRGB(229, 229, 229));
    g.drawLine(0.0f, 0.0f, (float)w, 0.0f);
    g.setColour(juce::Colour::fromRGB(209, 209, 209));
    g.drawLine(0.0f, (float)h, (float)w, (float)h);
}

// ---- the annotation ----

JedCodeAnnotation::JedCodeAnnotation(JedCodeAnnotationComponent &c, AnnotationType t, const juce::String &m,
                                     int l, int col)
    : annotationComponent(c), type(t), message(m), line(l), column(col)
{
    // Both parts must exist before the editor can call back, since updateComponents dereferences
    // them. They have no parent yet; the holder's addAnnotation adds them.
    button = std::make_unique<JedCodeAnnotationButtonComponent>(*this);
    lineComponent = std::make_unique<JedCodeAnnotationLineComponent>(*this);
    annotationComponent.getCodeEditor().addListener(this);
}

JedCodeAnnotation::~JedCodeAnnotation()
{
    // Unregistering comes first, so that no callback reaches parts already gone. The editor must
    // still be alive here.
    annotationComponent.getCodeEditor().removeListener(this);
    lineComponent.reset();
    button.reset();
}

void JedCodeAnnotation::codeEditorFirstLineChanged()
{
    updateComponents();
}

void JedCodeAnnotation::codeEditorFontChanged()
{
    updateComponents();
}

void JedCodeAnnotation::setDescription(const juce::String &text)
{
    if (text.isEmpty())
        return;
    description = text;
    hasDescription = true;
    updateComponents();
}

void JedCodeAnnotation::updateComponents()
{
    JedCodeEditorComponent &editor = annotationComponent.getCodeEditor();
    juce::CodeDocument &doc = editor.getDocument();
    const int first = editor.getFirstLineOnScreen();
    if (!EditorText::annotationShows(line, first, editor.getNumLinesOnScreen(), doc.getNumLines())) {
        button->setVisible(false);
        lineComponent->setVisible(false);
        return;
    }
    // The row after the annotated line (zero-based line `line`), also when the annotated line is the last.
    const juce::Rectangle<int> cell = editor.getCharacterBounds(juce::CodeDocument::Position(doc, 0, 0));
    const int h = editor.getLineHeight();
    // Character bounds are relative to the editor, but the button and the bar are its siblings, so
    // the editor's own offset is added.
    const int x = cell.getX() + editor.getX();
    const int y = (line - first) * h + editor.getY();
    lineComponent->setBounds(x, y, juce::jmax(0, editor.getWidth() - x), h);
    button->setBounds(4, y, h, h);
    button->setVisible(true);
    lineComponent->setVisible(true);
    // Setting unchanged bounds repaints nothing, yet the text may be new, as after setDescription.
    button->repaint();
    lineComponent->repaint();
}
