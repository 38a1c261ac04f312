/*
** The application's start-up, after the file layer's: the new-object set-up makes the application object
** "plix" (with its preferences' defaults), "#N", and the video placeholder, so start-up files and patchers
** that address "plix" or create objects by name find their receivers. Runs once, on the main thread.
*/
#include "plix_startup.h"

#include "app/appobject/appobject.h"

extern "C" void app_startup(void)
{
    m_obj_init();
}
