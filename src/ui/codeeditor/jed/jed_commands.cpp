/*
** The text-editor object's commands and the messages of its find bar, go-to-line, errors and external
** editor (see jed_private.h). A command goes first to the owner, when it answers that selector and says it
** did the work; otherwise the editor's own handler runs. Enabling asks the owner first the same way.
*/
#include "ui/codeeditor/jed/jed_private.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/DocumentFind.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/components/JedFrameComponent.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/services/clipboard/clipboard.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace {

// Null when there is no text editor, which each caller tests for. It asks the record each time
// instead of keeping a pointer, because the frame's current editor can be replaced.
JedCodeEditorComponent *editor_of(t_jed *x)
{
    return x->j_editor ? &x->j_editor->getCodeEditor() : nullptr;
}

// ---- command handlers ----

t_plixerr cmd_cut(t_jed *x, symbol *, long, atom *, atom *)
{
    if (auto *e = editor_of(x))
        e->cutToClipboard();
    return PLIX_ERR_NONE;
}

t_plixerr cmd_copy(t_jed *x, symbol *, long, atom *, atom *)
{
    if (auto *e = editor_of(x))
        e->copyToClipboard();
    return PLIX_ERR_NONE;
}

t_plixerr cmd_paste(t_jed *x, symbol *, long, atom *, atom *)
{
    // The paste key of the editor and the menu's Paste both reach the window's one editor.
    if (auto *e = editor_of(x))
        e->handlePaste();
    return PLIX_ERR_NONE;
}

// Selects from position 0 to the character count, so in an empty document both ends are 0 and
// nothing is selected.
t_plixerr cmd_selectall(t_jed *x, symbol *, long, atom *, atom *)
{
    if (auto *e = editor_of(x))
        e->selectRegion(juce::CodeDocument::Position(e->getDocument(), 0),
                        juce::CodeDocument::Position(e->getDocument(), e->getDocument().getNumCharacters()));
    return PLIX_ERR_NONE;
}

// The second argument tells the two uses of jwind_revealfile apart: 0 here only shows the file,
// while jed_handoff passes 1 to send it to the external editor.
t_plixerr cmd_showinfinder(t_jed *x, symbol *, long, atom *, atom *)
{
    if (x->j_wind)
        jwind_revealfile((t_jwind *)x->j_wind, 0);
    return PLIX_ERR_NONE;
}

// jed_handoff may free x, so nothing here may touch x after the call.
t_plixerr cmd_openexternaleditor(t_jed *x, symbol *, long, atom *, atom *)
{
    jed_handoff(x);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_windsave(t_jed *x, symbol *, long, atom *, atom *)
{
    if (x->j_wind)
        jwind_save((t_jwind *)x->j_wind);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_windsaveas(t_jed *x, symbol *, long, atom *, atom *)
{
    if (x->j_wind)
        jwind_saveas((t_jwind *)x->j_wind);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_undo(t_jed *x, symbol *, long, atom *, atom *)
{
    if (auto *e = editor_of(x))
        e->undo();
    return PLIX_ERR_NONE;
}

t_plixerr cmd_redo(t_jed *x, symbol *, long, atom *, atom *)
{
    if (auto *e = editor_of(x))
        e->redo();
    return PLIX_ERR_NONE;
}

// Shows or hides the find bar and lays the frame out again, as the bar's visibility has just
// changed. Hiding gives the keyboard focus back to the code editor, so typing goes on in the text
// after the bar's Done.
void show_find(t_jed *x, bool show)
{
    FindComponent *bar = x->j_frame ? x->j_frame->getFindBar() : nullptr;
    if (!bar)
        return;
    bar->setVisible(show);
    bar->setActive(show);
    if (show)
        bar->activateFind(true);
    x->j_frame->resized();
    if (!show)
        if (auto *e = editor_of(x))
            e->grabKeyboardFocus();
}

t_plixerr cmd_find(t_jed *x, symbol *, long, atom *, atom *)
{
    show_find(x, true);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_findnext(t_jed *x, symbol *, long, atom *, atom *)
{
    jed_findnext(x, true);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_findprev(t_jed *x, symbol *, long, atom *, atom *)
{
    jed_findnext(x, false);
    return PLIX_ERR_NONE;
}

// ---- enablers ----

long en_copy(t_jed *x, symbol *)
{
    auto *e = editor_of(x);
    return e && e->isHighlightActive() ? 1 : 0;
}

// Looks at the clipboard through a temporary object, freed before the answer is given. Either
// plain text or a fragment is enough to enable Paste; if the object cannot be made, the command is
// disabled.
long en_paste(t_jed *, symbol *)
{
    auto *clip = (object *)object_new(csym_nobox, csym_clipboard);
    if (!clip)
        return 0;
    const long types = clipboard_datatypes(clip);
    object_free(clip);
    return (types & (CLIPBOARD_TEXT | CLIPBOARD_FRAGMENT)) ? 1 : 0;
}

long en_always(t_jed *, symbol *) { return 1; }

// The window decides, through its own "externaleditor_enabled" message. Showing the file in the
// Finder depends on the same answer as opening it in the external editor.
long en_externaleditor(t_jed *x, symbol *)
{
    return x->j_wind && object_method(x->j_wind, gensym("externaleditor_enabled")) ? 1 : 0;
}

long en_undo(t_jed *x, symbol *)
{
    return x->j_editor && x->j_editor->getDocument().getUndoManager().canUndo() ? 1 : 0;
}

long en_redo(t_jed *x, symbol *)
{
    return x->j_editor && x->j_editor->getDocument().getUndoManager().canRedo() ? 1 : 0;
}

// ---- the common handler ----

t_plixerr jed_command(t_jed *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    bool context = false;
    // When the owner sits in a patcher, found through its "#P" entry, the command runs inside an
    // event context for the top patcher. The local context records that it was begun, so it is
    // ended once, and only then.
    if (x->j_owner) {
        object *p = nullptr;
        if (object_obex_lookup(x->j_owner, gensym("#P"), &p) == 0 && p)
            if (t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)p)) {
                eventcontext_begin(0, 0, (t_ptr_int)top, nullptr);
                context = true;
            }
    }
    bool done = false;
    // The owner counts as having done the work only if its method returns no error and a nonzero
    // result. An owner that answers the selector with 0 therefore just watches: the editor's
    // handler still runs afterwards.
    if (x->j_owner && zgetfn(x->j_owner, s)) {
        atom result;
        atom_setlong(&result, 0);
        const t_plixerr err = object_method_typed(x->j_owner, s, ac, av, &result);
        done = err == PLIX_ERR_NONE && atom_getlong(&result) != 0;
        if (rv)
            *rv = result;
    }
    t_plixerr err = PLIX_ERR_NONE;
    if (!done)
        err = object_handlecommand(x, s, ac, av, rv);
    // The handler may have freed x by now (openexternaleditor does), so from here on only locals
    // are used.
    if (context)
        eventcontext_end();
    return err;
}

// The flag tells whether the owner decided at all, since its return value alone could be a plain
// "disabled". It starts at 0, so an owner that leaves it untouched hands the question on to the
// command's own enabler.
void *m_updatecommand(t_jed *x, symbol *command)
{
    if (x->j_owner && zgetfn(x->j_owner, csym_updatecommand)) {
        long flag = 0;
        void *r = object_method(x->j_owner, csym_updatecommand, command, &flag);
        if (flag)
            return r;
    }
    return (void *)(t_ptr_int)object_commandenabled(x, command);
}

// ---- find bar messages ----

void m_findnext(t_jed *x) { jed_findnext(x, true); }
void m_findprev(t_jed *x) { jed_findnext(x, false); }
void m_findnothing(t_jed *) {}
void m_finddone(t_jed *x) { show_find(x, false); }
void m_selectline(t_jed *x, long line) { jed_selectline(x, line); }

// ---- errors ----

t_plixerr m_seterror(t_jed *x, symbol *, long ac, atom *av, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    t_dictionary *copy = annotation_dictionary_copy(ac, av);
    if (!copy)
        return PLIX_ERR_NONE;
    if (x->j_editor)
        annotation_component_add_annotation_to_editor(&x->j_editor->getAnnotationComponent(), copy);
    linklist_append(x->j_errors, copy);
    return PLIX_ERR_NONE;
}

// The component's annotations are cleared before the list is freed, because both were given the
// same dictionaries. A new empty list takes its place at once, ready for the next seterror.
t_plixerr m_clearerrors(t_jed *x, symbol *, long, atom *, atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    if (x->j_editor)
        x->j_editor->getAnnotationComponent().clearAnnotations();
    if (x->j_errors)
        object_free(x->j_errors);
    x->j_errors = linklist_new();
    return PLIX_ERR_NONE;
}

// One command: its selector, the handler that does the work, and the enabler whose nonzero answer
// makes it available.
struct CommandRow {
    const char *name;
    method handler;
    method enabler;
};

} // namespace

// Searches from the caret for the text in the find bar, and leaves caret and selection alone when
// nothing is found. A match is selected whole: "abc" found at 10 selects 10 to 13.
void jed_findnext(t_jed *x, bool forward)
{
    FindComponent *bar = x->j_frame ? x->j_frame->getFindBar() : nullptr;
    JedCodeEditorComponent *e = editor_of(x);
    if (!bar || !e)
        return;
    const juce::String t = bar->getFindText();
    const int c = e->getCaretPos().getPosition();
    DocumentFind::Snapshot &text = x->j_editor->getFindText();
    const int b = forward ? text.findNext(t, c) : text.findPrevious(t, c);
    if (b < 0)
        return;
    juce::CodeDocument &doc = e->getDocument();
    e->selectRegion(juce::CodeDocument::Position(doc, b), juce::CodeDocument::Position(doc, b + t.length()));
    e->grabKeyboardFocus();
}

// Lines count from 1 for the caller and from 0 in the document, so 5 becomes index 4, and 0 or a
// negative number goes to the first line.
void jed_selectline(t_jed *x, long line)
{
    JedCodeEditorComponent *e = editor_of(x);
    if (!e)
        return;
    const int l = line <= 0 ? 0 : (int)(line - 1);
    juce::CodeDocument &doc = e->getDocument();
    e->moveCaretTo(juce::CodeDocument::Position(doc, l, 0), false);
    // Column 1000 stands for the end of the line: juce limits a position to the line's length, so
    // a line of 40 characters is selected from 0 to 40.
    e->moveCaretTo(juce::CodeDocument::Position(doc, l, 1000), true);
    e->scrollToKeepCaretOnScreen();
}

// Closes this editor after passing its file on, and frees x unless the user cancels or the save
// fails. Callers must treat x as gone.
void jed_handoff(t_jed *x)
{
    // Unsaved changes are asked about before the editor goes: the external editor opens the file as saved.
    if (x->j_dirty && !x->j_scratch && x->j_wind) {
        symbol *name = x->j_title != csym_emptyname ? x->j_title : x->j_filename;
        const short answer = wind_advise(x->j_wind, "Save changes to %s before opening it in the external editor?",
                                         name ? name->s_name : "");
        // Answer 3 cancels and keeps the editor open. Answer 1 saves first, and a nonzero result
        // from the save also keeps it open, so the changes are not lost. Any other answer goes on
        // without saving.
        if (answer == 3)
            return;
        if (answer == 1 && jwind_save((t_jwind *)x->j_wind) != 0)
            return;
    }
    if (x->j_wind)
        jwind_revealfile((t_jwind *)x->j_wind, 1);
    // The window's position has to be stored while x and its window still exist, so this comes
    // before the free.
    jed_savewindowlocation(x, x->j_title);
    object_free(x);
}

void jed_addcommands(plixclass *c)
{
    const CommandRow rows[] = {
        {"cut", PLIX_METHOD(cmd_cut), PLIX_METHOD(en_copy)},
        {"copy", PLIX_METHOD(cmd_copy), PLIX_METHOD(en_copy)},
        {"paste", PLIX_METHOD(cmd_paste), PLIX_METHOD(en_paste)},
        {"clr", PLIX_METHOD(cmd_cut), PLIX_METHOD(en_copy)},
        {"selectall", PLIX_METHOD(cmd_selectall), PLIX_METHOD(en_always)},
        {"showinfinder", PLIX_METHOD(cmd_showinfinder), PLIX_METHOD(en_externaleditor)},
        {"openexternaleditor", PLIX_METHOD(cmd_openexternaleditor), PLIX_METHOD(en_externaleditor)},
        {"windsave", PLIX_METHOD(cmd_windsave), PLIX_METHOD(en_always)},
        {"windsaveas", PLIX_METHOD(cmd_windsaveas), PLIX_METHOD(en_always)},
        // The interface's Save and Save As send the window's owner "save" and "saveas".
        {"save", PLIX_METHOD(cmd_windsave), PLIX_METHOD(en_always)},
        {"saveas", PLIX_METHOD(cmd_windsaveas), PLIX_METHOD(en_always)},
        {"undo", PLIX_METHOD(cmd_undo), PLIX_METHOD(en_undo)},
        {"redo", PLIX_METHOD(cmd_redo), PLIX_METHOD(en_redo)},
        {"find", PLIX_METHOD(cmd_find), PLIX_METHOD(en_always)},
        {"findnext", PLIX_METHOD(cmd_findnext), PLIX_METHOD(en_always)},
        {"findprev", PLIX_METHOD(cmd_findprev), PLIX_METHOD(en_always)},
    };
    // Each row registers jed_command as the message method, with the row's handler and enabler
    // beside it; this is what lets the owner step in before any of them.
    for (const CommandRow &r : rows)
        class_addcommand(c, r.handler, r.enabler, PLIX_METHOD(jed_command), r.name);
    class_addmethod(c, PLIX_METHOD(m_updatecommand), "updatecommand", A_CANT, 0);
    for (const char *next : {"findnextclicked", "findreturnkeypressed"})
        class_addmethod(c, PLIX_METHOD(m_findnext), next, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_findprev), "findprevclicked", A_CANT, 0);
    // The find bar sends these too, and they are answered by doing nothing: typing in the bar, for
    // one, does not start a search until Return or a button asks for it.
    for (const char *nothing : {"findselectallclicked", "findtextchanged", "findresults1clicked", "findresults2clicked"})
        class_addmethod(c, PLIX_METHOD(m_findnothing), nothing, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_finddone), "finddoneclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_selectline), "selectline", A_CANT, 0);
    // These two take atoms and a result slot, unlike the messages above, which are called with
    // plain C arguments.
    class_addmethod(c, PLIX_METHOD(m_clearerrors), "clearerrors", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(m_seterror), "seterror", A_GIMMEBACK, 0);
}
