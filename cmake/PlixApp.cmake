# The application executable: main() and nothing else outside the layers. It exports the system's interface
# so plug-in bundles resolve their calls against it, and sits at the top of the build tree (build/plix-app),
# where plix.sh and the end-to-end tests find it.
add_executable(plix-app ${PROJECT_SOURCE_DIR}/src/shell/main/plix_main.cpp)
target_link_libraries(plix-app PRIVATE plix)
target_compile_options(plix-app PRIVATE ${PLIX_CXX_OPTIONS} ${PLIX_STRICT_OPTIONS})
set_target_properties(plix-app PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
plix_export_interface(plix-app)
