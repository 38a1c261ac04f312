/*
** The notices a data view model sends its table components, interned once on first use. Invariant: after
** the first call every member is the unique symbol of its notice. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_DATAVIEWNOTICES_H
#define PLIX_UI_DATAVIEW_VIEW_DATAVIEWNOTICES_H

#include "kernel/types.h"

struct DataViewNoticeSymbols {
    symbol *update, *insetchanged, *numrowschanged, *columnadded, *columnadded_hidden, *columndeleted,
        *columnnamechanged, *rowheightchanged, *columnwidthchanged, *columnminmaxchanged, *draggablechanged,
        *sortablechanged, *hideablechanged, *visibilitychanged, *fontnamechanged, *fontsizechanged,
        *canselectchanged, *showrow, *selectcell, *onecellchanged, *columnchanged, *rowchanged, *cellschanged,
        *rowcolorchanged, *sortcolumn, *resort, *rowenabled, *cellenabled, *editcell, *keyfocuschanged,
        *borderchanged, *wantfree, *showallcolumns, *usecharheight, *columnheaderheightchanged;
};

const DataViewNoticeSymbols &dataViewNoticeSymbols();

#endif
