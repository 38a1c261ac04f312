# Plug-in object bundles and the interface they call.
#
# A bundle's executable calls the kernel's C interface by name, resolved against the program that loads it:
# plix_export_interface(<executable>) exports the program's symbols and links the system's layers into it
# whole, so no interface function is left out because the program itself never calls it.
# plix_bundle(<target> <name> <source>... OUTPUT <folder>) builds the module <target> laid out as the bundle
# "<folder>/<name>.qxo" with "Contents/Info.plist" and "Contents/Linux/<name>.so".

function(plix_export_interface target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  get_property(_layers GLOBAL PROPERTY PLIX_LAYER_TARGETS)
  set(_archives)
  foreach(layer ${_layers})
    list(APPEND _archives "$<TARGET_FILE:${layer}>")
  endforeach()
  list(JOIN _archives " " _archives)
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive ${_archives} -Wl,--no-whole-archive")
  add_dependencies(${target} ${_layers})
endfunction()

function(plix_bundle target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "OUTPUT" "")
  set(_bundle "${arg_OUTPUT}/${name}.qxo")
  add_library(${target} MODULE ${arg_UNPARSED_ARGUMENTS})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
                        LIBRARY_OUTPUT_DIRECTORY "${_bundle}/Contents/Linux")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  file(CONFIGURE OUTPUT "${_bundle}/Contents/Info.plist" CONTENT [[<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>CFBundleExecutable</key>
	<string>@name@</string>
	<key>CFBundleIdentifier</key>
	<string>com.norvane.plix.@name@</string>
	<key>CFBundlePackageType</key>
	<string>iLaX</string>
</dict>
</plist>
]] @ONLY)
endfunction()
