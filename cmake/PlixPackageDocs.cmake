# The built-in package "Plix"'s reference pages ("docs": <class>.plixref.xml and its README), help patchers
# ("help": <class>.plixhelp), lessons ("lessons") and tours ("tours": .plixtour files and their stop patchers),
# copied from resources/packages/Plix into the package in the application's support folder
# (build/resources/packages/Plix), where the search path finds them, and installed beside it. Operators' pages
# have names a build rule cannot list ("<", "&&"), so each folder is copied whole on every build.
foreach(folder docs help lessons tours)
  add_custom_target(plix_package_${folder} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${PROJECT_SOURCE_DIR}/resources/packages/Plix/${folder}"
            "${PROJECT_BINARY_DIR}/resources/packages/Plix/${folder}"
    VERBATIM)
  add_dependencies(plix-app plix_package_${folder})
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/packages/Plix/${folder}"
          DESTINATION share/plix/resources/packages/Plix)
endforeach()
