# The MIDI drivers: plug-in bundles of their own (src/devices/midi/drivers, outside the devices layer), built
# into the "mididrivers" folder of the application's support folder, where the system MIDI object looks for
# them first. Each links its operating-system library; the application does not.
set(PLIX_MIDIDRIVERS "${PROJECT_BINARY_DIR}/resources/mididrivers")
pkg_check_modules(PLIX_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(PLIX_JACK REQUIRED IMPORTED_TARGET jack)
set(_drivers "${PROJECT_SOURCE_DIR}/src/devices/midi/drivers")
plix_bundle(plix_alsaseq alsaseq "${_drivers}/alsaseq.cpp" OUTPUT "${PLIX_MIDIDRIVERS}")
target_link_libraries(plix_alsaseq PRIVATE PkgConfig::PLIX_ALSA Threads::Threads)
plix_bundle(plix_jackmidi jackmidi "${_drivers}/jackmidi.cpp" OUTPUT "${PLIX_MIDIDRIVERS}")
target_link_libraries(plix_jackmidi PRIVATE PkgConfig::PLIX_JACK Threads::Threads)
foreach(driver plix_alsaseq plix_jackmidi)
  target_compile_options(${driver} PRIVATE ${PLIX_CXX_OPTIONS} ${PLIX_STRICT_OPTIONS})
  add_dependencies(plix-app ${driver})
endforeach()
install(DIRECTORY "${PLIX_MIDIDRIVERS}" DESTINATION share/plix/resources)
