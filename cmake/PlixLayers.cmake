# The system's layers, each its own static library linking only the layers below it:
#   plix_platform -> plix_kernel -> plix_data -> plix (every later subsystem; the whole system but main()).
# The kernel's layer also holds the dictionary and the JSON reader and writer from src/data: the object
# model stores its class and object records in dictionaries and reads and writes them as JSON, so they sit
# with the object model rather than above it (src/kernel/README.md). A call to a higher layer goes through a
# seam record that the higher layer fills when it starts.
#
# The linker checks the layering: each layer is also linked whole into a small executable with only the
# layers below it (<layer>_layercheck, part of the default build), so a call upward is an undefined
# reference and the build fails.

set(_src "${PROJECT_SOURCE_DIR}/src")
set(PLIX_KERNEL_DATA_SOURCES
  ${_src}/data/dictionary.cpp
  ${_src}/data/json_engine.cpp
  ${_src}/data/jsonreader.cpp
  ${_src}/data/jsonwriter.cpp)

# Sources are picked up by folder, so adding a module is adding its files.
file(GLOB_RECURSE PLIX_PLATFORM_SOURCES CONFIGURE_DEPENDS ${_src}/platform/*.cpp ${_src}/platform/*.c)
file(GLOB_RECURSE PLIX_KERNEL_SOURCES CONFIGURE_DEPENDS ${_src}/kernel/*.cpp ${_src}/kernel/*.c)
list(APPEND PLIX_KERNEL_SOURCES ${PLIX_KERNEL_DATA_SOURCES})
file(GLOB_RECURSE PLIX_DATA_SOURCES CONFIGURE_DEPENDS ${_src}/data/*.cpp ${_src}/data/*.c)
list(REMOVE_ITEM PLIX_DATA_SOURCES ${PLIX_KERNEL_DATA_SOURCES})
file(GLOB_RECURSE PLIX_SOURCES CONFIGURE_DEPENDS ${_src}/*.cpp ${_src}/*.c)
list(REMOVE_ITEM PLIX_SOURCES ${PLIX_PLATFORM_SOURCES} ${PLIX_KERNEL_SOURCES} ${PLIX_DATA_SOURCES})
list(FILTER PLIX_SOURCES EXCLUDE REGEX "/src/app/main/")

set(_plix_layercheck_main "${PROJECT_BINARY_DIR}/layercheck_main.c")
file(CONFIGURE OUTPUT "${_plix_layercheck_main}"
  CONTENT "/* Entry of the layer link checks: they are built, never run. */\nint main(void) { return 0; }\n")

# plix_layer(<name> <sources> <links...>): the layer's static library and its link check.
function(plix_layer name sources)
  add_library(${name} STATIC ${${sources}})
  target_include_directories(${name} PUBLIC ${_src})
  target_compile_options(${name} PRIVATE ${PLIX_CXX_OPTIONS} ${PLIX_STRICT_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARGN})
  add_executable(${name}_layercheck "${_plix_layercheck_main}")
  target_link_libraries(${name}_layercheck PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
endfunction()

# The classic set-up calls end their fixed parameters with a short before the variable ones, as the
# interface is published; Clang warns that va_start then reads a promoted argument.
set_source_files_properties(${_src}/kernel/objects/classic.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-varargs>)
# The JSON scanner builds its class table indexed by character literals (all below 128), and the JSON
# writer keeps a helper in an anonymous namespace inside its C-linkage block; Clang's -Wall warns of both.
set_source_files_properties(${_src}/data/json_engine.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-char-subscripts>)
set_source_files_properties(${_src}/data/jsonwriter.cpp PROPERTIES
  COMPILE_OPTIONS $<$<CXX_COMPILER_ID:Clang>:-Wno-return-type-c-linkage>)

# The session bus: the platform layer asks the desktop's file manager to show files (platform_reveal).
pkg_check_modules(PLIX_DBUS REQUIRED IMPORTED_TARGET dbus-1)
# Font resolution and the process's private fonts go through fontconfig (platform_fonts).
pkg_check_modules(PLIX_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
plix_layer(plix_platform PLIX_PLATFORM_SOURCES Threads::Threads ICU::uc ICU::i18n ${CMAKE_DL_LIBS} rt
           PkgConfig::PLIX_DBUS PkgConfig::PLIX_FONTCONFIG)
plix_layer(plix_kernel PLIX_KERNEL_SOURCES plix_platform plix_juce OpenSSL::Crypto ICU::uc ICU::i18n)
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
plix_layer(plix_data PLIX_DATA_SOURCES plix_kernel ZLIB::ZLIB PkgConfig::PLIX_PCRE2 PkgConfig::PLIX_EXPAT
           PkgConfig::PLIX_YAML)
plix_layer(plix PLIX_SOURCES plix_data)
# The application's version number comes from the project's.
set_source_files_properties(${_src}/app/app_startup.cpp ${_src}/app/startup/startup.cpp PROPERTIES COMPILE_DEFINITIONS
  "PLIX_VERSION_MAJOR=${PROJECT_VERSION_MAJOR};PLIX_VERSION_MINOR=${PROJECT_VERSION_MINOR};PLIX_VERSION_PATCH=${PROJECT_VERSION_PATCH}")
