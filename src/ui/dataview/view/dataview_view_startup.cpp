/*
** Fills the data view model's component seam with the table component.
*/
#include "ui/dataview/view/dataview_view_startup.h"

#include "ui/dataview/view/DataViewComponent.h"

namespace {
JDataViewView *dataviewcomponent_new(t_jdataview *model)
{
    return model ? new DataViewComponent(model) : nullptr;
}
}  // namespace

void dataviewcomponent_fillseams(void) { g_jdataview_seams.dataviewcomponent_new = dataviewcomponent_new; }
