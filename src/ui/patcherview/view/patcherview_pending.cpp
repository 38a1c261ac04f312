/*
** View messages whose code has not landed yet. Each posts "<message>: not available yet" as the view's
** error the first time a view gets it (a view is sent some of these on every change: once keeps the console
** readable and still shows the gap) and answers its nothing: null, or an error code with an empty result.
** A handler leaves this file when its real code arrives.
*/
#include "ui/patcherview/view/patcherview_private.h"

// Answers view messages that have no behaviour yet, so that a sender still gets a defined reply.
// The shape of a handler decides that reply: one that takes just the view posts and returns null,
// one that takes a symbol, a count and atoms posts and returns nothing, and one with a trailing rv
// hands rv to patcherview_notavailable_result and passes its error code back. The handlers read
// none of the sender's arguments, do no work beyond the post and its result, and do not call each
// other, so they can be sent in any order.
PLIX_EXTERN_C_BEGIN

void *pvpending_gettoolbaritemcanvasboundsandbar(t_patcherview *x)
{
    // The text is the message's own name, which is the function's name without pvpending_. It is
    // what a reader of the posted error has to go by, so a rename must change both.
    patcherview_notavailable(x, "gettoolbaritemcanvasboundsandbar");
    return nullptr;
}

void *pvpending_gettoolbaritemscreenboundsandbar(t_patcherview *x)
{
    patcherview_notavailable(x, "gettoolbaritemscreenboundsandbar");
    return nullptr;
}

void *pvpending_gettoolbaritemcanvasbounds(t_patcherview *x)
{
    patcherview_notavailable(x, "gettoolbaritemcanvasbounds");
    return nullptr;
}

void *pvpending_gettoolbaritemscreenbounds(t_patcherview *x)
{
    patcherview_notavailable(x, "gettoolbaritemscreenbounds");
    return nullptr;
}

void *pvpending_invalidatetoolbar(t_patcherview *x)
{
    patcherview_notavailable(x, "invalidatetoolbar");
    return nullptr;
}

// Null from the three image messages means no image. Nothing is allocated for the answer, so the
// caller has nothing to release.
void *pvpending_getimage(t_patcherview *x)
{
    patcherview_notavailable(x, "getimage");
    return nullptr;
}

void *pvpending_getzoomedimage(t_patcherview *x)
{
    patcherview_notavailable(x, "getzoomedimage");
    return nullptr;
}

void *pvpending_getboximage(t_patcherview *x)
{
    patcherview_notavailable(x, "getboximage");
    return nullptr;
}

void *pvpending_addmouselistener(t_patcherview *x)
{
    patcherview_notavailable(x, "addmouselistener");
    return nullptr;
}

// Adding a listener above records nothing, so there is nothing to undo here and a remove without
// an earlier add gives the same answer.
void *pvpending_removemouselistener(t_patcherview *x)
{
    patcherview_notavailable(x, "removemouselistener");
    return nullptr;
}

// The symbol, count and atoms are unnamed because they are not read: an empty argument list and a
// long one give the same answer. They stay in the signature so that rv keeps its place as the
// fifth parameter.
t_plixerr pvpending_transform_object(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    // rv goes through the helper and is not left alone, so the sender finds a defined value in it
    // next to the error code.
    return patcherview_notavailable_result(x, "transform_object", rv);
}

// A null pointer and not an empty list, here and in the other list messages: a caller has to test
// the answer before it walks it.
void *pvpending_listboxtransform(t_patcherview *x)
{
    patcherview_notavailable(x, "listboxtransform");
    return nullptr;
}

void *pvpending_listgeneralhelp(t_patcherview *x)
{
    patcherview_notavailable(x, "listgeneralhelp");
    return nullptr;
}

void *pvpending_listboxgeneralhelp(t_patcherview *x)
{
    patcherview_notavailable(x, "listboxgeneralhelp");
    return nullptr;
}

void *pvpending_listparents(t_patcherview *x)
{
    patcherview_notavailable(x, "listparents");
    return nullptr;
}

void *pvpending_insertboxtext(t_patcherview *x)
{
    patcherview_notavailable(x, "insertboxtext");
    return nullptr;
}

// Neither the selection nor the clipboard is touched, so a cut that answers with the error code
// has not lost any boxes. The same holds for clr, which removes nothing.
t_plixerr pvpending_cut(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "cut", rv);
}

t_plixerr pvpending_copy(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "copy", rv);
}

t_plixerr pvpending_copycompressed(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "copycompressed", rv);
}

// No box is added, and the error code is how a caller can tell this from a paste that had nothing
// to add.
t_plixerr pvpending_paste(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "paste", rv);
}

t_plixerr pvpending_clr(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "clr", rv);
}

t_plixerr pvpending_dup(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "dup", rv);
}

// Returns void, so no code reaches the sender: the posted error is the one sign that no edit
// began. endeditbox and the two messages after it do not check for an open edit either.
void pvpending_begineditbox(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "begineditbox");
}

void pvpending_endeditbox(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "endeditbox");
}

void pvpending_seteditboxhighlightedregion(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "seteditboxhighlightedregion");
}

void pvpending_seteditboxcaretposition(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "seteditboxcaretposition");
}

// Takes no ownership. A component passed by the sender is not even read, so it stays the sender's
// to delete.
void *pvpending_setcontainedcomponent(t_patcherview *x)
{
    patcherview_notavailable(x, "setcontainedcomponent");
    return nullptr;
}

void *pvpending_getcontainedcomponent(t_patcherview *x)
{
    patcherview_notavailable(x, "getcontainedcomponent");
    return nullptr;
}

// Has no held component to let go, so it needs no earlier setcontainedcomponent and changes
// nothing about who owns what.
void *pvpending_forgetcontainedcomponent(t_patcherview *x)
{
    patcherview_notavailable(x, "forgetcontainedcomponent");
    return nullptr;
}

void *pvpending_startprogress(t_patcherview *x)
{
    patcherview_notavailable(x, "startprogress");
    return nullptr;
}

// startprogress keeps no value pointer, so a stop has nothing to end and may come without a start.
void *pvpending_stopprogress(t_patcherview *x)
{
    patcherview_notavailable(x, "stopprogress");
    return nullptr;
}

void *pvpending_dragactive(t_patcherview *x)
{
    patcherview_notavailable(x, "dragactive");
    return nullptr;
}

void *pvpending_tinge(t_patcherview *x)
{
    patcherview_notavailable(x, "tinge");
    return nullptr;
}

void *pvpending_fadetinge(t_patcherview *x)
{
    patcherview_notavailable(x, "fadetinge");
    return nullptr;
}

void *pvpending_updatecommand(t_patcherview *x)
{
    patcherview_notavailable(x, "updatecommand");
    return nullptr;
}

// The post names the message and not the particular command, because the arguments that could tell
// it are not read.
void pvpending_command(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "command");
}

// Posts the fixed word, not the selector that arrived: the symbol parameter is unnamed. Two
// different unknown messages therefore look the same in the console.
void pvpending_anything(t_patcherview *x, symbol *, long, atom *)
{
    patcherview_notavailable(x, "anything");
}

// A sender that reads the pointer as a flag gets 0, that is, not visible.
void *pvpending_toolbarcommandvisible(t_patcherview *x)
{
    patcherview_notavailable(x, "toolbarcommandvisible");
    return nullptr;
}

void *pvpending_updatevisibletoolbarcommands(t_patcherview *x)
{
    patcherview_notavailable(x, "updatevisibletoolbarcommands");
    return nullptr;
}

void *pvpending_showtarget(t_patcherview *x)
{
    patcherview_notavailable(x, "showtarget");
    return nullptr;
}

void *pvpending_refreshtoolbars(t_patcherview *x)
{
    patcherview_notavailable(x, "refreshtoolbars");
    return nullptr;
}

// Read as a number the answer is a width of 0. A pointer for the width, if one is passed, is not
// written.
void *pvpending_getdrawerwidth(t_patcherview *x)
{
    patcherview_notavailable(x, "getdrawerwidth");
    return nullptr;
}

void *pvpending_updatefind(t_patcherview *x)
{
    patcherview_notavailable(x, "updatefind");
    return nullptr;
}

void *pvpending_executefind(t_patcherview *x)
{
    patcherview_notavailable(x, "executefind");
    return nullptr;
}

void *pvpending_findnextclicked(t_patcherview *x)
{
    patcherview_notavailable(x, "findnextclicked");
    return nullptr;
}

void *pvpending_findprevclicked(t_patcherview *x)
{
    patcherview_notavailable(x, "findprevclicked");
    return nullptr;
}

void *pvpending_findselectallclicked(t_patcherview *x)
{
    patcherview_notavailable(x, "findselectallclicked");
    return nullptr;
}

void *pvpending_findtextchanged(t_patcherview *x)
{
    patcherview_notavailable(x, "findtextchanged");
    return nullptr;
}

void *pvpending_findreturnkeypressed(t_patcherview *x)
{
    patcherview_notavailable(x, "findreturnkeypressed");
    return nullptr;
}

void *pvpending_findresults1clicked(t_patcherview *x)
{
    patcherview_notavailable(x, "findresults1clicked");
    return nullptr;
}

void *pvpending_findresults2clicked(t_patcherview *x)
{
    patcherview_notavailable(x, "findresults2clicked");
    return nullptr;
}

void *pvpending_finddoneclicked(t_patcherview *x)
{
    patcherview_notavailable(x, "finddoneclicked");
    return nullptr;
}

void *pvpending_find_enableselectall(t_patcherview *x)
{
    patcherview_notavailable(x, "find_enableselectall");
    return nullptr;
}

void *pvpending_find_active(t_patcherview *x)
{
    patcherview_notavailable(x, "find_active");
    return nullptr;
}

// Null is not an empty text: a caller has to test it before it reads characters.
void *pvpending_getfindtext(t_patcherview *x)
{
    patcherview_notavailable(x, "getfindtext");
    return nullptr;
}

void *pvpending_setfindtext(t_patcherview *x)
{
    patcherview_notavailable(x, "setfindtext");
    return nullptr;
}

// Read as a number this is 0, no flag set. setfindflags stores nothing, so a get after a set still
// answers 0.
void *pvpending_getfindflags(t_patcherview *x)
{
    patcherview_notavailable(x, "getfindflags");
    return nullptr;
}

void *pvpending_setfindflags(t_patcherview *x)
{
    patcherview_notavailable(x, "setfindflags");
    return nullptr;
}

void *pvpending_setfindresult1text(t_patcherview *x)
{
    patcherview_notavailable(x, "setfindresult1text");
    return nullptr;
}

void *pvpending_setfindresult2text(t_patcherview *x)
{
    patcherview_notavailable(x, "setfindresult2text");
    return nullptr;
}

void *pvpending_setfindenablement(t_patcherview *x)
{
    patcherview_notavailable(x, "setfindenablement");
    return nullptr;
}

void *pvpending_addclickscreen(t_patcherview *x)
{
    patcherview_notavailable(x, "addclickscreen");
    return nullptr;
}

void *pvpending_removeclickscreen(t_patcherview *x)
{
    patcherview_notavailable(x, "removeclickscreen");
    return nullptr;
}

void *pvpending_disableui(t_patcherview *x)
{
    patcherview_notavailable(x, "disableui");
    return nullptr;
}

// Null reads as 0, no interest, which is the quiet answer for a drag: the files are not claimed
// for the view.
void *pvpending_isinterestedinfiledrag(t_patcherview *x)
{
    patcherview_notavailable(x, "isinterestedinfiledrag");
    return nullptr;
}

void *pvpending_dragenter(t_patcherview *x)
{
    patcherview_notavailable(x, "dragenter");
    return nullptr;
}

void *pvpending_dragmove(t_patcherview *x)
{
    patcherview_notavailable(x, "dragmove");
    return nullptr;
}

void *pvpending_dragexit(t_patcherview *x)
{
    patcherview_notavailable(x, "dragexit");
    return nullptr;
}

// The dropped paths are not read, so a drop that reaches this handler opens nothing.
void *pvpending_dropfiles(t_patcherview *x)
{
    patcherview_notavailable(x, "dropfiles");
    return nullptr;
}

void *pvpending_opendrawerwithpatcherview(t_patcherview *x)
{
    patcherview_notavailable(x, "opendrawerwithpatcherview");
    return nullptr;
}

void *pvpending_deactivatedrawerview(t_patcherview *x)
{
    patcherview_notavailable(x, "deactivatedrawerview");
    return nullptr;
}

void *pvpending_reference(t_patcherview *x)
{
    patcherview_notavailable(x, "reference");
    return nullptr;
}

void *pvpending_reference_enable(t_patcherview *x)
{
    patcherview_notavailable(x, "reference_enable");
    return nullptr;
}

void *pvpending_tabmenu(t_patcherview *x)
{
    patcherview_notavailable(x, "tabmenu");
    return nullptr;
}

void *pvpending_tabmenu_result(t_patcherview *x)
{
    patcherview_notavailable(x, "tabmenu_result");
    return nullptr;
}

// The mapping commands use the form with rv, so they answer an error code where the mapping
// queries further down answer null.
t_plixerr pvpending_showmappings(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "showmappings", rv);
}

t_plixerr pvpending_enablemidimapping(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "enablemidimapping", rv);
}

t_plixerr pvpending_enablekeymapping(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "enablekeymapping", rv);
}

t_plixerr pvpending_midimap(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "midimap", rv);
}

t_plixerr pvpending_keymap(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "keymap", rv);
}

t_plixerr pvpending_enableformapping(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "enableformapping", rv);
}

t_plixerr pvpending_deletemapping(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "deletemapping", rv);
}

// Leaves the view's mapping mode alone whatever flag and kind are sent.
void *pvpending_mappingenabled(t_patcherview *x)
{
    patcherview_notavailable(x, "mappingenabled");
    return nullptr;
}

// Null here is also the natural answer for no focus box, so a caller needs no special case for it.
void *pvpending_getlearningfocusbox(t_patcherview *x)
{
    patcherview_notavailable(x, "getlearningfocusbox");
    return nullptr;
}

void *pvpending_setlearningfocusbox(t_patcherview *x)
{
    patcherview_notavailable(x, "setlearningfocusbox");
    return nullptr;
}

void *pvpending_repaintlearningfocusbox(t_patcherview *x)
{
    patcherview_notavailable(x, "repaintlearningfocusbox");
    return nullptr;
}

// Draws nothing over the icon, so it stays as the toolbar painted it.
void *pvpending_paintovericon(t_patcherview *x)
{
    patcherview_notavailable(x, "paintovericon");
    return nullptr;
}

t_plixerr pvpending_showsidebarsearch(t_patcherview *x, symbol *, long, atom *, atom *rv)
{
    return patcherview_notavailable_result(x, "showsidebarsearch", rv);
}

PLIX_EXTERN_C_END
