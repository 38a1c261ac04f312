# The application executable: main() and nothing else outside the layers. It exports the system's interface
# so plug-in bundles resolve their calls against it, and sits at the top of the build tree (build/plix-app),
# where plix.sh and the end-to-end tests find it.
add_executable(plix-app ${PROJECT_SOURCE_DIR}/src/shell/main/plix_main.cpp)
target_link_libraries(plix-app PRIVATE plix)
target_compile_options(plix-app PRIVATE ${PLIX_CXX_OPTIONS} ${PLIX_STRICT_OPTIONS})
set_target_properties(plix-app PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
plix_export_interface(plix-app)

# The application's resources: installed under <prefix>/share/plix/resources; the build tree keeps them in the
# "resources" folder beside build/plix-app, which the application takes as its support folder when it finds no
# installed copy. (Not build/share/plix: the test programs in build/tests would take that for an installation.)
set(PLIX_INTERFACE_FILE "${PROJECT_SOURCE_DIR}/resources/plixinterface.json")
set(PLIX_INTERFACE_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/plixinterface.json")
add_custom_command(OUTPUT "${PLIX_INTERFACE_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_INTERFACE_FILE}" "${PLIX_INTERFACE_BUILT}"
  DEPENDS "${PLIX_INTERFACE_FILE}" VERBATIM)
# The default colour theme: the interface colours the application's look-and-feel draws with.
set(PLIX_THEME_FILE "${PROJECT_SOURCE_DIR}/resources/themes/default.plixtheme")
set(PLIX_THEME_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/themes/default.plixtheme")
add_custom_command(OUTPUT "${PLIX_THEME_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_THEME_FILE}" "${PLIX_THEME_BUILT}"
  DEPENDS "${PLIX_THEME_FILE}" VERBATIM)
add_custom_target(plix_resources ALL DEPENDS "${PLIX_INTERFACE_BUILT}" "${PLIX_THEME_BUILT}")
add_dependencies(plix-app plix_resources PlixAPI)
install(FILES "${PLIX_INTERFACE_FILE}" DESTINATION share/plix/resources/interfaces)
install(FILES "${PLIX_THEME_FILE}" DESTINATION share/plix/resources/interfaces/themes)

# The completion's winners file: the names the popup proposes first among those the typed word begins, read
# from the same "interfaces" folder as the interface file.
set(PLIX_WINNERS_FILE "${PROJECT_SOURCE_DIR}/resources/winners.json")
set(PLIX_WINNERS_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/winners.json")
add_custom_command(OUTPUT "${PLIX_WINNERS_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_WINNERS_FILE}" "${PLIX_WINNERS_BUILT}"
  DEPENDS "${PLIX_WINNERS_FILE}" VERBATIM)
add_custom_target(plix_winners ALL DEPENDS "${PLIX_WINNERS_BUILT}")
add_dependencies(plix-app plix_winners)
install(FILES "${PLIX_WINNERS_FILE}" DESTINATION share/plix/resources/interfaces)

# The clue window's texts: a short help text per menu command, per column of the watchpoints window and per
# patcher element, read from the same "interfaces" folder.
set(PLIX_CLUES_FILE "${PROJECT_SOURCE_DIR}/resources/plixclues.json")
set(PLIX_CLUES_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/plixclues.json")
add_custom_command(OUTPUT "${PLIX_CLUES_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_CLUES_FILE}" "${PLIX_CLUES_BUILT}"
  DEPENDS "${PLIX_CLUES_FILE}" VERBATIM)
add_custom_target(plix_clues ALL DEPENDS "${PLIX_CLUES_BUILT}")
add_dependencies(plix-app plix_clues)
install(FILES "${PLIX_CLUES_FILE}" DESTINATION share/plix/resources/interfaces)

# The object catalogue of the built-in objects (scripts/gen_objqlookup.py writes it): their categories and
# one-line descriptions, read from the same "interfaces" folder.
set(PLIX_OBJLOOKUP_FILE "${PROJECT_SOURCE_DIR}/resources/obj-qlookup.json")
set(PLIX_OBJLOOKUP_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/obj-qlookup.json")
add_custom_command(OUTPUT "${PLIX_OBJLOOKUP_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_OBJLOOKUP_FILE}" "${PLIX_OBJLOOKUP_BUILT}"
  DEPENDS "${PLIX_OBJLOOKUP_FILE}" VERBATIM)
add_custom_target(plix_objlookup ALL DEPENDS "${PLIX_OBJLOOKUP_BUILT}")
add_dependencies(plix-app plix_objlookup)
install(FILES "${PLIX_OBJLOOKUP_FILE}" DESTINATION share/plix/resources/interfaces)

# The sidebar's search page, read by the sidebar's search pane from the same "interfaces" folder (never from
# the search path or a writable folder).
set(PLIX_SEARCHPAGE_FILE "${PROJECT_SOURCE_DIR}/resources/pages/nrvsearch.client.html")
set(PLIX_SEARCHPAGE_BUILT "${PROJECT_BINARY_DIR}/resources/interfaces/nrvsearch.client.html")
add_custom_command(OUTPUT "${PLIX_SEARCHPAGE_BUILT}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PLIX_SEARCHPAGE_FILE}" "${PLIX_SEARCHPAGE_BUILT}"
  DEPENDS "${PLIX_SEARCHPAGE_FILE}" VERBATIM)
add_custom_target(plix_searchpage ALL DEPENDS "${PLIX_SEARCHPAGE_BUILT}")
add_dependencies(plix-app plix_searchpage)
install(FILES "${PLIX_SEARCHPAGE_FILE}" DESTINATION share/plix/resources/interfaces)

# The pictures of a resources folder (resources/<folder>/*.svg), copied into the folder of that name inside the
# "interfaces" folder by the target <target>, which the application depends on.
function(plix_interface_pictures folder target)
  file(GLOB pictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/${folder}/*.svg")
  set(built_pictures "")
  foreach(picture ${pictures})
    get_filename_component(picture_name "${picture}" NAME)
    set(built "${PROJECT_BINARY_DIR}/resources/interfaces/${folder}/${picture_name}")
    add_custom_command(OUTPUT "${built}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${picture}" "${built}"
      DEPENDS "${picture}" VERBATIM)
    list(APPEND built_pictures "${built}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${built_pictures})
  add_dependencies(plix-app ${target})
  install(FILES ${pictures} DESTINATION share/plix/resources/interfaces/${folder})
endfunction()

# The pictures of the kinds of names the completion list shows, read from the "fileicons" folder of the
# "interfaces" folder.
plix_interface_pictures(fileicons plix_kind_icons)
# The toolbar icons, read from the "icons" folder of the "interfaces" folder.
plix_interface_pictures(icons plix_toolbar_icons)

# The web view's page child: the library's GTK and WebKit side of a page, a program of its own beside the
# application (the library starts it for every page; it never re-executes the application).
add_executable(plix-webview ${PROJECT_SOURCE_DIR}/src/shell/main/plix_webview.cpp)
target_link_libraries(plix-webview PRIVATE plix_juce)
target_compile_options(plix-webview PRIVATE ${PLIX_CXX_OPTIONS})
set_target_properties(plix-webview PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
add_dependencies(plix-app plix-webview)
# The web sources find it beside the executable, else (tests, the build tree's own runs) where it was built.
plix_web_sources(${PROJECT_SOURCE_DIR}/src/devices/web/webview_child.cpp ${PROJECT_SOURCE_DIR}/src/devices/web/jweb.cpp)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/devices/web/webview_child.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  "PLIX_WEBVIEW_BUILT=\"$<TARGET_FILE:plix-webview>\"")

# The browser window's pages (resources/docs/unibrowser/<pane>/index.html and info.json), copied into the
# "docs" folder of the support folder, where the browser looks for them.
file(GLOB_RECURSE PLIX_BROWSER_PAGES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/docs/*")
set(PLIX_BROWSER_PAGES_BUILT "")
foreach(page ${PLIX_BROWSER_PAGES})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/resources" "${page}")
  set(built "${PROJECT_BINARY_DIR}/resources/${rel}")
  add_custom_command(OUTPUT "${built}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${page}" "${built}"
    DEPENDS "${page}" VERBATIM)
  list(APPEND PLIX_BROWSER_PAGES_BUILT "${built}")
  get_filename_component(reldir "${rel}" DIRECTORY)
  install(FILES "${page}" DESTINATION share/plix/resources/${reldir})
endforeach()
add_custom_target(plix_browser_pages ALL DEPENDS ${PLIX_BROWSER_PAGES_BUILT})
add_dependencies(plix-app plix_browser_pages)
