/*
** The three factories of the table component's cell controls, each a single slot filled at start-up.
** Invariant: a slot is null until the module that makes those controls fills it. Main thread only.
*/
#include "ui/dataview/view/CellFactory.h"

namespace {
CellFactoryFn g_cellFactory = nullptr;
InfoButtonFactoryFn g_infoButtonFactory = nullptr;
ClickScreenFactoryFn g_clickScreenFactory = nullptr;
}  // namespace

void setCellFactory(CellFactoryFn fn) { g_cellFactory = fn; }
CellFactoryFn cellFactory() { return g_cellFactory; }
void setInfoButtonFactory(InfoButtonFactoryFn fn) { g_infoButtonFactory = fn; }
InfoButtonFactoryFn infoButtonFactory() { return g_infoButtonFactory; }
void setClickScreenFactory(ClickScreenFactoryFn fn) { g_clickScreenFactory = fn; }
ClickScreenFactoryFn clickScreenFactory() { return g_clickScreenFactory; }
