/*
** The table components' notice symbols, interned on the first call.
*/
#include "ui/dataview/view/DataViewNotices.h"

#include "kernel/symbols/symbol.h"

// Because the symbols are unique, receivers can recognise a notice by comparing pointers instead
// of text.
const DataViewNoticeSymbols &dataViewNoticeSymbols()
{
    // Values are matched to members by position alone. Since every member has the same type, the
    // compiler accepts a swapped pair, so a new notice must go at the same place here and in the
    // struct. The member onecellchanged holds "1cellchanged", as an identifier cannot start with a
    // digit.
    static const DataViewNoticeSymbols k = {
        gensym("update"), gensym("insetchanged"), gensym("numrowschanged"), gensym("columnadded"),
        gensym("columnadded_hidden"), gensym("columndeleted"), gensym("columnnamechanged"),
        gensym("rowheightchanged"), gensym("columnwidthchanged"), gensym("columnminmaxchanged"),
        gensym("draggablechanged"), gensym("sortablechanged"), gensym("hideablechanged"),
        gensym("visibilitychanged"), gensym("fontnamechanged"), gensym("fontsizechanged"),
        gensym("canselectchanged"), gensym("showrow"), gensym("selectcell"), gensym("1cellchanged"),
        gensym("columnchanged"), gensym("rowchanged"), gensym("cellschanged"), gensym("rowcolorchanged"),
        gensym("sortcolumn"), gensym("resort"), gensym("rowenabled"), gensym("cellenabled"), gensym("editcell"),
        gensym("keyfocuschanged"), gensym("borderchanged"), gensym("wantfree"), gensym("showallcolumns"),
        gensym("usecharheight"), gensym("columnheaderheightchanged")};
    return k;
}
