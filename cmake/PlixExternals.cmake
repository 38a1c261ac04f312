# The built-in package's box classes: plug-in bundles of our own ("externals/*.c"), each one class named
# after its file, built into the "externals" folder of the package "Plix" in the application's support
# folder (build/resources/packages/Plix/externals), where the loader finds them by name like any plug-in.
# PLIX_EXTERNALS_DIR names that folder for the tests.
set(PLIX_EXTERNALS_DIR "${PROJECT_BINARY_DIR}/resources/packages/Plix/externals")
set(PLIX_EXTERNALS comment panel tarvix.line tarvix.button radiogroup textbutton rslider imovie)
add_custom_target(plix_externals ALL)
foreach(name ${PLIX_EXTERNALS})
  string(REPLACE "." "_" target "plixext_${name}")
  plix_bundle(${target} ${name} ${PROJECT_SOURCE_DIR}/externals/${name}.c OUTPUT "${PLIX_EXTERNALS_DIR}")
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${target} PRIVATE m)
  add_dependencies(plix_externals ${target})
  install(DIRECTORY "${PLIX_EXTERNALS_DIR}/${name}.qxo" DESTINATION share/plix/resources/packages/Plix/externals)
endforeach()
add_dependencies(plix-app plix_externals)
