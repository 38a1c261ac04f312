# The GUI library, compiled once into the shared object plix_juce; everything else links that target.
# We extend the library with the small patches in juce-patches/ (listed in order in its "series" file). They are
# applied at configure time to a copy of the system's module sources at a fixed place in the build tree; the
# system copy is never touched. The copy is remade only when the library version or a patch changes (stamp
# file), so an unchanged tree keeps its timestamps and the library is not recompiled needlessly.

set(PLIX_JUCE_VERSION_WANTED 7.0.5)
# juce_gui_extra brings the code editor and its tokenisers, and the web view (see the end of this file). The audio modules read and write sound files (FLAC and Ogg Vorbis through the system's
# codec libraries: the system's module sources carry no codec code) and make the playback sources.
set(PLIX_JUCE_MODULES juce_core juce_cryptography juce_events juce_data_structures juce_graphics juce_gui_basics
    juce_gui_extra juce_audio_basics juce_audio_formats juce_audio_devices)

find_path(PLIX_JUCE_CMAKE_DIR JUCEModuleSupport.cmake
  PATH_SUFFIXES
    lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${PLIX_JUCE_VERSION_WANTED}
    lib/cmake/JUCE-${PLIX_JUCE_VERSION_WANTED}
  REQUIRED)
find_path(PLIX_JUCE_SYSTEM_MODULES juce_core/juce_core.h PATH_SUFFIXES share/juce/modules REQUIRED)
find_program(PLIX_PATCH_PROGRAM patch REQUIRED)

# The version the module sources declare, so that a changed library remakes the copy (and the patches say
# at once whether they still apply).
file(STRINGS "${PLIX_JUCE_SYSTEM_MODULES}/juce_core/juce_core.h" _juce_version_line
  REGEX "^[ \t]*version:[ \t]*[0-9.]+" LIMIT_COUNT 1)
string(REGEX REPLACE "^[ \t]*version:[ \t]*([0-9.]+).*$" "\\1" PLIX_JUCE_VERSION "${_juce_version_line}")
if(NOT PLIX_JUCE_VERSION STREQUAL PLIX_JUCE_VERSION_WANTED)
  message(FATAL_ERROR "The GUI library's patches are made for version ${PLIX_JUCE_VERSION_WANTED}; "
    "${PLIX_JUCE_SYSTEM_MODULES} holds '${PLIX_JUCE_VERSION}'")
endif()

set(PLIX_JUCE_PATCH_DIR "${PROJECT_SOURCE_DIR}/juce-patches")
file(STRINGS "${PLIX_JUCE_PATCH_DIR}/series" _juce_series REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PLIX_JUCE_PATCH_DIR}/series")

set(_juce_stamp_text "version ${PLIX_JUCE_VERSION}\nsource ${PLIX_JUCE_SYSTEM_MODULES}\nmodules ${PLIX_JUCE_MODULES}\n")
set(_juce_patches)
foreach(_p IN LISTS _juce_series)
  string(STRIP "${_p}" _p)
  if(_p STREQUAL "")
    continue()
  endif()
  set(_path "${PLIX_JUCE_PATCH_DIR}/${_p}")
  if(NOT EXISTS "${_path}")
    message(FATAL_ERROR "juce-patches/series names ${_p}, which does not exist")
  endif()
  file(SHA256 "${_path}" _hash)
  string(APPEND _juce_stamp_text "${_p} ${_hash}\n")
  list(APPEND _juce_patches "${_path}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_path}")
endforeach()

set(PLIX_JUCE_PATCHED "${PROJECT_BINARY_DIR}/juce/modules")
set(_juce_stamp "${PROJECT_BINARY_DIR}/juce/patched.stamp")
set(_juce_old_stamp "")
if(EXISTS "${_juce_stamp}")
  file(READ "${_juce_stamp}" _juce_old_stamp)
endif()

if(NOT _juce_old_stamp STREQUAL _juce_stamp_text OR NOT EXISTS "${PLIX_JUCE_PATCHED}/juce_core/juce_core.h")
  message(STATUS "Preparing the patched GUI library sources in ${PLIX_JUCE_PATCHED}")
  file(REMOVE "${_juce_stamp}")
  file(REMOVE_RECURSE "${PLIX_JUCE_PATCHED}")
  file(MAKE_DIRECTORY "${PLIX_JUCE_PATCHED}")
  foreach(_m IN LISTS PLIX_JUCE_MODULES)
    file(COPY "${PLIX_JUCE_SYSTEM_MODULES}/${_m}" DESTINATION "${PLIX_JUCE_PATCHED}")
  endforeach()
  foreach(_path IN LISTS _juce_patches)
    execute_process(
      COMMAND "${PLIX_PATCH_PROGRAM}" -p1 --forward --batch --silent --no-backup-if-mismatch
              -d "${PLIX_JUCE_PATCHED}" -i "${_path}"
      RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
    if(NOT _rc EQUAL 0)
      file(REMOVE_RECURSE "${PLIX_JUCE_PATCHED}")
      message(FATAL_ERROR "Could not apply ${_path} to the GUI library sources:\n${_out}${_err}")
    endif()
  endforeach()
  file(WRITE "${_juce_stamp}" "${_juce_stamp_text}")
endif()

# The library's own CMake support, pointed at the patched copy. Its module targets (juce_core, ...) carry
# their sources as interface sources; they are linked privately here and their include paths and
# definitions are re-exported to whoever links plix_juce.
set(JUCE_MODULES_DIR "${PLIX_JUCE_PATCHED}" CACHE INTERNAL "The path to the GUI library's modules")
include("${PLIX_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
foreach(_m IN LISTS PLIX_JUCE_MODULES)
  juce_add_module("${PLIX_JUCE_PATCHED}/${_m}" ALIAS_NAMESPACE juce)
endforeach()

# The system's module sources read images with the system's libpng and libjpeg.
pkg_check_modules(PLIX_JUCE_IMAGES REQUIRED IMPORTED_TARGET libpng libjpeg)
# ... and codes FLAC and Ogg Vorbis with the system's codec libraries.
pkg_check_modules(PLIX_JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)

# Reading the library's whole header takes a few seconds, most of the compile time of a source that includes
# it. Under clang, whose precompiled headers load lazily, a target with many such sources reads its headers
# once: plix_precompile(<target> <header>...) precompiles the headers named (angle-bracket names) for the
# target's C++ sources, which then all see them first. GCC's precompiled header of the library is 230 MB and
# takes about as long to load as the header to read, so under GCC nothing is precompiled.
function(plix_precompile target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(_headers)
  foreach(_h IN LISTS ARGN)
    string(REPLACE ">" "$<ANGLE-R>" _h "${_h}")
    list(APPEND _headers "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
  # The compiler cache keeps such compiles only when it need not compare the time stamps of the precompiled
  # header, made afresh by each build, and of what it holds (the compiler checks the header's definitions
  # itself); nor may the header record them.
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  if(CCACHE_PROGRAM)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CCACHE_PROGRAM}")
  endif()
endfunction()

# What our code compiles with to use the library, whether this tree compiles it or takes another's.
set(PLIX_JUCE_DEFINITIONS
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_INCLUDE_FLAC_CODE=0
  JUCE_INCLUDE_OGGVORBIS_CODE=0)

# The web view: the library's web-browser component on WebKit2GTK, whose page runs in a program of our own,
# plix-webview (cmake/PlixApp.cmake), loading GTK and WebKit at run time. Only the component's own source and
# the sources that show pages (plix_web_sources) see the class: JUCE_WEB_BROWSER is 0 for everything else,
# since a definition every source reads would recompile them all, and no other declaration depends on it.
pkg_check_modules(PLIX_WEBKIT REQUIRED webkit2gtk-4.0 gtk+-3.0)
set(PLIX_WEB_COMPILE_OPTIONS -UJUCE_WEB_BROWSER -DJUCE_WEB_BROWSER=1)
# Such a source reads the library's header with its own definition, so it takes no precompiled header made with
# the other (clang trees precompile it for the tests and the interface layers).
function(plix_web_sources)
  set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS ${PLIX_WEB_COMPILE_OPTIONS})
  set_property(SOURCE ${ARGN} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The library is a shared object: every executable links it in a moment instead of copying it whole, and a
# tree of the same sources may use the one another tree compiled instead of compiling it again: test.sh's
# sanitized trees use the normal tree's (PLIX_JUCE_LIBRARY, its libplix_juce.so; the library's own code is
# not what the sanitizers are there to check, and the objects our code makes of its headers are the
# sanitized tree's own). That tree must be configured from the same sources and patches.
set(PLIX_JUCE_LIBRARY "" CACHE FILEPATH
  "The GUI library another tree of these sources compiled (its libplix_juce.so), used instead of compiling it")
if(PLIX_JUCE_LIBRARY)
  if(NOT EXISTS "${PLIX_JUCE_LIBRARY}")
    message(FATAL_ERROR "PLIX_JUCE_LIBRARY names ${PLIX_JUCE_LIBRARY}, which does not exist (build that tree's "
      "plix_juce first)")
  endif()
  add_library(plix_juce_shared SHARED IMPORTED)
  set_target_properties(plix_juce_shared PROPERTIES IMPORTED_LOCATION "${PLIX_JUCE_LIBRARY}")
  add_library(plix_juce INTERFACE)
  target_link_libraries(plix_juce INTERFACE plix_juce_shared juce::juce_recommended_config_flags
                        PkgConfig::PLIX_JUCE_IMAGES)
  target_compile_definitions(plix_juce INTERFACE ${PLIX_JUCE_DEFINITIONS})
  # The modules' own definitions and include paths, read without linking them (which would compile them).
  foreach(_m IN LISTS PLIX_JUCE_MODULES)
    target_compile_definitions(plix_juce INTERFACE $<TARGET_PROPERTY:${_m},INTERFACE_COMPILE_DEFINITIONS>)
    target_include_directories(plix_juce INTERFACE $<TARGET_PROPERTY:${_m},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  return()
endif()

add_library(plix_juce SHARED)
target_link_libraries(plix_juce
  PRIVATE
    juce::juce_core
    juce::juce_cryptography
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_devices
    PkgConfig::PLIX_JUCE_CODECS
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::PLIX_JUCE_IMAGES)
target_compile_definitions(plix_juce
  PUBLIC ${PLIX_JUCE_DEFINITIONS}
  INTERFACE $<TARGET_PROPERTY:plix_juce,COMPILE_DEFINITIONS>)
target_include_directories(plix_juce
  INTERFACE $<TARGET_PROPERTY:plix_juce,INCLUDE_DIRECTORIES>)
# The library's own code is not ours to warn about. The thread-sanitized tree compiles it unoptimised: the
# sanitizer sees every access all the same, the library's sources then compile in well under half the time,
# and the threaded suites spend little of their time in it.
target_compile_options(plix_juce PRIVATE -w $<$<BOOL:${PLIX_TSAN}>:-O0>)
# URL streams go through libcurl (HTTP and HTTPS with the system's TLS). Only the core module's own source
# reads JUCE_USE_CURL, no header does, so the setting is that one source's: the definitions every other
# source compiles with stay as they are.
find_package(CURL REQUIRED)
set_property(SOURCE "${PLIX_JUCE_PATCHED}/juce_core/juce_core.cpp" APPEND PROPERTY COMPILE_OPTIONS
  -UJUCE_USE_CURL -DJUCE_USE_CURL=1)
target_link_libraries(plix_juce PRIVATE CURL::libcurl)

set_property(SOURCE "${PLIX_JUCE_PATCHED}/juce_gui_extra/juce_gui_extra.cpp" APPEND PROPERTY COMPILE_OPTIONS
  ${PLIX_WEB_COMPILE_OPTIONS} ${PLIX_WEBKIT_CFLAGS})
