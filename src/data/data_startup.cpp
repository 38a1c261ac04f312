/*
** The data layer's start-up: registers the classes of this layer that are made by name only (the "yaml"
** object the dictionary file hooks make on first use, so it must exist before any YAML file is touched).
** Runs once, after the kernel's start-up; later calls do nothing.
*/
#include "data/yaml/yaml.h"
#include "plix_startup.h"

extern "C" void data_startup(void)
{
    yaml_initclass();
}
