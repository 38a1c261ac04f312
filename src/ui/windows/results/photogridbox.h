/*
** The "photogrid" box: the browser's results as a grid of thumbnails (PhotoGrid2Component) in each patcher
** view, loaded from the box's controller one result per main-thread queue run and kept, item by item, in the
** application's cache of grid items (keyed by each file's full path). The grid's mouse, menu and drag
** events go on to the controller under the "results_" selectors.
** Invariants: the view owns the grid and the box holds it by safe pointer; loading stops when the controller
** goes; names longer than a full path are refused with a message, never cut. Main thread only.
*/
#pragma once

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

void photogrid2_initclass(void);

/* What the grid reads of its box. */
struct PhotoGridSettings {
    long itemsize = 80;
    object *supplier = nullptr;
    t_jrgba bgcolor{0, 0, 0, 0};
    t_jrgba imagebgcolor{0, 0, 0, 0};
    symbol *kind = nullptr;
    char centeringmode = 1, scalingmode = 0, playpreview = 0, readpending = 0;
};
PhotoGridSettings photogrid2_settings(object *box);

class PhotoGrid2Component;
/* The box's grid in its view, or null; whether it is loading. */
PhotoGrid2Component *photogrid2_getgrid(object *box);
long photogrid2_loading(object *box);
