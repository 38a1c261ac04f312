/*
** The data layer's start-up: registers the classes of this layer, the "yaml" object the dictionary file hooks
** make on first use (so it must exist before any YAML file is touched) and the dict object of patchers. Both
** the whole system's start and the application's start-up list run it, once, after the kernel's start-up;
** later calls do nothing.
*/
#include "data/data_startup.h"
#include "data/dictobject/dictobject.h"
#include "data/yaml/yaml.h"

extern "C" void data_startup(void)
{
    yaml_initclass();
    dictobj_initclass();
}
