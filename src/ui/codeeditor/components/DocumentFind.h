/*
** Find forward and backward in a code document, ignoring case, with the wrapping of EditorText's text search
** (which says what is found): it reads the document's lines where they are, without copying the whole text,
** and compares an ASCII needle byte by byte. A needle with a line break (it may span lines) or beyond ASCII
** takes the text search over the whole text. Offsets count characters.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_DOCUMENTFIND_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_DOCUMENTFIND_H

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>

namespace DocumentFind {

/* As EditorText::findNextIgnoringCase over the document's text. */
int findNext(const juce::CodeDocument &doc, const juce::String &needle, int from);
/* As EditorText::findPreviousIgnoringCase over the document's text. */
int findPrevious(const juce::CodeDocument &doc, const juce::String &needle, int caret);

/* The text of a document kept for finding while the document is unchanged: a document of ASCII is then searched
   as one block of bytes. The owner calls invalidate on every change of the document. */
class Snapshot {
public:
    explicit Snapshot(const juce::CodeDocument &d) : doc(d) {}
    void invalidate() noexcept { valid = false; }
    int findNext(const juce::String &needle, int from);
    int findPrevious(const juce::String &needle, int caret);

private:
    bool ready();   // true when the document is ASCII and bytes holds it
    const juce::CodeDocument &doc;
    std::string bytes;
    bool valid = false;
    bool ascii = false;
};

} // namespace DocumentFind

#endif
