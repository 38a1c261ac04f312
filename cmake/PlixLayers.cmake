# The system's layers, each its own static library linking only the layers below it, in the order of the
# subsystems:
#   plix_platform -> plix_kernel -> plix_data -> plix_graphics -> plix_files -> plix_app -> plix_patcher
#   -> plix_objects -> plix_console -> plix_browser -> plix_params -> plix_devices -> plix_api (the plug-in
#   interface's binding, which names the functions of every layer below it) -> the user interface's
#   sub-layers -> plix_shell
# The user interface (src/ui) is no layer itself but an order of sub-layers, each a layer like the others
# (src/ui/<name> is plix_ui_<name>): plix_ui_services (look-and-feel, popups, menus, native helpers, input
# codes, clipboard, the command and menu records) -> plix_ui_patcherview -> plix_ui_dataview ->
# plix_ui_windows -> plix_ui_codeeditor (its editor windows hold the windows' find bar) -> plix_ui_interface.
# The files at the top of src/ui (the ui start-up) belong to the highest of them. src/ui/README.md says what
# lives where.
# The drawing interface needs only the kernel and the data layer, so it sits right above them and every
# later layer draws and measures text with it directly; the user interface (views, windows, menus) sits
# above every layer it shows and fills their seams.
# plix_app is the application core (application object, preferences, workspace); plix_shell, the top, holds
# what knows every layer: the runner, the start-up lists the application and the tests share, the command
# line and the tests' whole-system start (src/plix_startup.cpp). main() is the application's own source
# (src/shell/main): tests link the layers whole, so no library may hold a main. `plix` names the whole
# system for the executables that link it. A call to a higher layer goes through a seam record that the
# higher layer fills when it starts.
#
# The linker checks the layering: each layer is also linked whole into a small executable with only the
# layers below it (<layer>_layercheck, part of the default build), so a call upward is an undefined
# reference and the build fails. Includes are checked too: scripts/check_layers.py (run by a test) fails
# when a file includes a header of a higher layer.

set(_src "${PROJECT_SOURCE_DIR}/src")
# The layers from the bottom up: each folder src/<name> is the layer plix_<name> (a name with a slash, a
# sub-layer: src/ui/windows is plix_ui_windows). Sources are picked up by folder, so adding a module's file
# is adding it to its folder.
set(PLIX_LAYER_NAMES platform kernel data graphics files app patcher objects console browser params
    devices api ui/services ui/patcherview ui/dataview ui/windows ui/codeeditor ui/interface shell)
foreach(layer ${PLIX_LAYER_NAMES})
  string(REPLACE "/" "_" name ${layer})
  file(GLOB_RECURSE PLIX_${name}_SOURCES CONFIGURE_DEPENDS ${_src}/${layer}/*.cpp ${_src}/${layer}/*.c)
endforeach()
# The files at the top of src/ (the whole-system start and its seam check) belong to the shell, those at the
# top of src/ui (the ui start-up) to the highest ui sub-layer.
file(GLOB _top CONFIGURE_DEPENDS ${_src}/*.cpp)
list(APPEND PLIX_shell_SOURCES ${_top})
list(FILTER PLIX_shell_SOURCES EXCLUDE REGEX "/src/shell/main/")
# The MIDI drivers are plug-in bundles of their own (cmake/PlixMidiDrivers.cmake), not part of the layer.
list(FILTER PLIX_devices_SOURCES EXCLUDE REGEX "/src/devices/midi/drivers/")
# The stub library plug-ins link against is a library of its own (cmake/PlixPlugins.cmake), not part of the layer.
list(FILTER PLIX_api_SOURCES EXCLUDE REGEX "/src/api/stub/")
file(GLOB _top CONFIGURE_DEPENDS ${_src}/ui/*.cpp)
list(APPEND PLIX_ui_interface_SOURCES ${_top})

# With PLIX_UNITY the layers named here compile their sources in batches: each batch reads the shared
# headers once, which is most of a source's compile time. A layer joins once no two of its sources clash
# in a batch (names at file scope, macros); the GUI library's own target is never batched.
set(PLIX_UNITY_LAYERS plix_platform plix_kernel plix_data plix_graphics plix_files plix_patcher plix_objects
  plix_app plix_console plix_params plix_ui_services plix_ui_patcherview plix_ui_dataview plix_ui_windows
  plix_ui_codeeditor plix_ui_interface
  plix_shell)
# Sources a batch holds: a larger batch reads the shared headers fewer times. scripts/unity_check.py finds the
# names two sources of a target both define; it cannot see a same-named overload of one source that takes the
# calls of another (only a whole compile's unused-function warning may); scripts/unity_overloads.py lists such
# pairs from the sources' text. Another size is built and its suites run before it is used.
set(PLIX_UNITY_BATCH 16 CACHE STRING "Sources compiled together in one unity batch (PLIX_UNITY)")

set(_plix_layercheck_main "${PROJECT_BINARY_DIR}/layercheck_main.c")
file(CONFIGURE OUTPUT "${_plix_layercheck_main}"
  CONTENT "/* Entry of the layer link checks: they are built, never run. */\nint main(void) { return 0; }\n")

# plix_layer(<name> <sources> <links...>): the layer's static library and its link check.
function(plix_layer name sources)
  set_property(GLOBAL APPEND PROPERTY PLIX_LAYER_TARGETS ${name})
  add_library(${name} STATIC ${${sources}})
  target_include_directories(${name} PUBLIC ${_src})
  target_compile_options(${name} PRIVATE ${PLIX_CXX_OPTIONS} ${PLIX_STRICT_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARGN})
  if(PLIX_UNITY AND name IN_LIST PLIX_UNITY_LAYERS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PLIX_UNITY_BATCH})
  endif()
  # The user interface's sources nearly all include the GUI library's whole header.
  if(name MATCHES "^plix_ui")
    plix_precompile(${name} <juce_gui_basics/juce_gui_basics.h>)
  endif()
  add_executable(${name}_layercheck "${_plix_layercheck_main}")
  target_link_libraries(${name}_layercheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# The classic set-up calls end their fixed parameters with a short before the variable ones, as the
# interface is published; Clang warns that va_start then reads a promoted argument.
set_source_files_properties(${_src}/kernel/objects/classic.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-varargs>)
# The JSON scanner builds its class table indexed by character literals (all below 128), and the JSON
# writer keeps a helper in an anonymous namespace inside its C-linkage block; Clang's -Wall warns of both.
set_source_files_properties(${_src}/kernel/text/json_engine.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-char-subscripts>)
set_source_files_properties(${_src}/kernel/text/jsonwriter.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-return-type-c-linkage>)

# The X library's header defines macros such as None, Bool and Status that would reach every source after
# it in a batch: its one user compiles alone.
set_source_files_properties(${_src}/platform/platform_input.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The conflict window's controller shares its file-local helpers' names (the class pointers, the command
# answers, the enablers) with the console's and the file preferences' controllers: it compiles alone.
set_source_files_properties(${_src}/ui/windows/conflicts/resolveconflicts.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The plug-in interface's generated tables declare every function they name with one placeholder type: they
# compile alone, where no header's declaration meets theirs.
set_source_files_properties(${_src}/api/interface_gen.cpp ${_src}/shell/startup/interface_above_gen.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# The session bus: the platform layer asks the desktop's file manager to show files (platform_reveal).
pkg_check_modules(PLIX_DBUS REQUIRED IMPORTED_TARGET dbus-1)
# Font resolution and the process's private fonts go through fontconfig (platform_fonts).
pkg_check_modules(PLIX_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
plix_layer(plix_platform PLIX_platform_SOURCES Threads::Threads ICU::uc ICU::i18n ${CMAKE_DL_LIBS} rt
           PkgConfig::PLIX_DBUS PkgConfig::PLIX_FONTCONFIG)
plix_layer(plix_kernel PLIX_kernel_SOURCES plix_platform plix_juce OpenSSL::Crypto ICU::uc ICU::i18n)
# Sanitized builds keep the C library's allocator so the tools see every block.
if(PLIX_MIMALLOC AND NOT PLIX_SANITIZE AND NOT PLIX_TSAN)
  find_package(mimalloc 2.0 CONFIG REQUIRED)
  target_link_libraries(plix_kernel PUBLIC mimalloc)
  target_compile_definitions(plix_kernel PUBLIC PLIX_HAVE_MIMALLOC=1)
endif()
# Regular expressions, XML and YAML are read through their system libraries.
pkg_check_modules(PLIX_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(PLIX_EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(PLIX_YAML REQUIRED IMPORTED_TARGET yaml-0.1)
plix_layer(plix_data PLIX_data_SOURCES plix_kernel ZLIB::ZLIB PkgConfig::PLIX_PCRE2 PkgConfig::PLIX_EXPAT
           PkgConfig::PLIX_YAML)
# The layers above data, each on the one below it; a folder with no code yet makes no layer.
set(_upper ${PLIX_LAYER_NAMES})
list(REMOVE_ITEM _upper platform kernel data)
set(_below plix_data)
foreach(layer ${_upper})
  string(REPLACE "/" "_" name ${layer})
  if(PLIX_${name}_SOURCES)
    plix_layer(plix_${name} PLIX_${name}_SOURCES ${_below})
    set(_below plix_${name})
  endif()
endforeach()
# The file database is an SQLite file (the browser's database client).
find_package(SQLite3 REQUIRED)
# The sidebar's local search server speaks HTTP through libmicrohttpd.
pkg_check_modules(PLIX_MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
if(TARGET plix_browser)
  target_link_libraries(plix_browser PUBLIC SQLite::SQLite3 PkgConfig::PLIX_MICROHTTPD)
endif()
# The whole system, as the application, the tests and the benchmarks link it.
add_library(plix INTERFACE)
target_link_libraries(plix INTERFACE plix_shell)
# The application's version number comes from the project's.
set_source_files_properties(${_src}/app/app_startup.cpp ${_src}/shell/startup/startup.cpp PROPERTIES COMPILE_DEFINITIONS
  "PLIX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};PLIX_VERSION_MINOR=${PROJECT_VERSION_MINOR};PLIX_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
