// Annotations in a code editor: a dictionary's keys with their defaults (only "msg": an error on line 1; a
// "warning"; an empty description leaves the message, a description replaces it); the bar and the button lie on
// the row after the annotated line, follow scrolling (hidden while the line is off screen, and for a line past
// the end), keep their line when lines are typed above, and the button folds the bar away and back; the bar
// never takes a click.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"

#include <string>

namespace annotations_tests {
namespace {

class Annotations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        juce::String text;
        for (int i = 1; i <= 100; i++)
            text << "line " << i << "\n";
        doc.replaceAllContent(text);
        holder = std::make_unique<JedCodeAnnotationComponent>(doc, nullptr);
        holder->setSize(500, 200);
    }
    JedCodeAnnotation *add(t_dictionary *d)
    {
        annotation_component_add_annotation_to_editor(holder.get(), d);
        object_free(d);
        return holder->getAnnotation(holder->getNumAnnotations() - 1);
    }
    JedCodeEditorComponent &editor() { return holder->getCodeEditor(); }

    juce::CodeDocument doc;
    std::unique_ptr<JedCodeAnnotationComponent> holder;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *Annotations::gui_ = nullptr;

TEST_F(Annotations, TheDictionaryKeysHaveTheirDefaults)
{
    t_dictionary *only = dictionary_new();
    dictionary_appendstring(only, gensym("msg"), "just a message");
    JedCodeAnnotation *a = add(only);
    EXPECT_EQ(a->getType(), JedCodeAnnotation::error);
    EXPECT_EQ(a->getLine(), 1);
    EXPECT_EQ(a->getColumn(), -1);
    EXPECT_EQ(a->getMessage(), "just a message");
    EXPECT_FALSE(a->getHasDescription());

    t_dictionary *warn = dictionary_new();
    dictionary_appendsym(warn, gensym("type"), gensym("warning"));
    dictionary_appendlong(warn, gensym("line"), 4);
    dictionary_appendlong(warn, gensym("col"), 7);
    dictionary_appendsym(warn, gensym("msg"), gensym("as a symbol"));
    dictionary_appendstring(warn, gensym("description"), "");
    JedCodeAnnotation *w = add(warn);
    EXPECT_EQ(w->getType(), JedCodeAnnotation::warning);
    EXPECT_EQ(w->getColumn(), 7);
    EXPECT_EQ(w->getMessage(), "as a symbol");
    EXPECT_FALSE(w->getHasDescription()) << "an empty description leaves the message";

    t_dictionary *described = dictionary_new();
    dictionary_appendsym(described, gensym("type"), gensym("error"));
    dictionary_appendstring(described, gensym("msg"), "short");
    dictionary_appendstring(described, gensym("description"), "the longer story");
    JedCodeAnnotation *d = add(described);
    EXPECT_TRUE(d->getHasDescription());
    EXPECT_EQ(d->getDescription(), "the longer story");
    EXPECT_EQ(holder->getNumAnnotations(), 3);
    holder->clearAnnotations();
    EXPECT_EQ(holder->getNumAnnotations(), 0);
}

TEST_F(Annotations, TheBarLiesUnderItsLineAndFollowsScrolling)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("line"), 3);
    dictionary_appendstring(d, gensym("msg"), "bad");
    JedCodeAnnotation *a = add(d);
    const int h = editor().getLineHeight();
    ASSERT_TRUE(a->getLineComponent().isVisible());
    EXPECT_EQ(a->getLineComponent().getY(), 3 * h) << "the row after line 3";
    EXPECT_EQ(a->getLineComponent().getHeight(), h);
    EXPECT_EQ(a->getButton().getBounds(), juce::Rectangle<int>(4, 3 * h, h, h));
    EXPECT_FALSE(a->getLineComponent().hitTest(10, 2)) << "clicks pass to the editor";

    // Lines typed above do not move it: it stays with its number.
    editor().moveCaretTo(juce::CodeDocument::Position(doc, 0, 0), false);
    editor().insertTextAtCaret("new\nlines\n");
    a->updateComponents();
    EXPECT_EQ(a->getLine(), 3);
    EXPECT_EQ(a->getLineComponent().getY(), 3 * h);

    // Scrolled past it: hidden; back: shown at its row again.
    editor().scrollToLine(10);
    holder->codeEditorFirstLineChanged();
    a->codeEditorFirstLineChanged();
    EXPECT_FALSE(a->getLineComponent().isVisible());
    EXPECT_FALSE(a->getButton().isVisible());
    editor().scrollToLine(1);
    a->codeEditorFirstLineChanged();
    ASSERT_TRUE(a->getLineComponent().isVisible());
    EXPECT_EQ(a->getLineComponent().getY(), 2 * h);

    // Past the end of the document: never shown.
    t_dictionary *past = dictionary_new();
    dictionary_appendlong(past, gensym("line"), 500);
    JedCodeAnnotation *p = add(past);
    EXPECT_FALSE(p->getLineComponent().isVisible());
}

TEST_F(Annotations, TheButtonFoldsTheBarAwayAndBack)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("line"), 1);
    dictionary_appendstring(d, gensym("msg"), "a message shown at the right end of the bar");
    JedCodeAnnotation *a = add(d);
    JedCodeAnnotationButtonComponent &b = a->getButton();
    ASSERT_TRUE(b.isOpen());
    auto press = [&] {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &b, &b, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                 juce::Time::getCurrentTime(), 1, false);
        b.mouseUp(e);
    };
    // An open bar paints over its row; a folded one paints nothing.
    auto painted = [&] {
        juce::Image img(juce::Image::ARGB, a->getLineComponent().getWidth(), a->getLineComponent().getHeight(), true);
        juce::Graphics g(img);
        a->getLineComponent().paintEntireComponent(g, false);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += img.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(painted(), 0);
    press();
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(painted(), 0);
    EXPECT_TRUE(b.isVisible()) << "folding hides only the bar";
    press();
    EXPECT_TRUE(b.isOpen());
    EXPECT_GT(painted(), 0);
}

} // namespace
} // namespace annotations_tests
