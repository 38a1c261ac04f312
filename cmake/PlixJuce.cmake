# The GUI library, compiled once into plix_juce; everything else links that target.
# Its module targets carry their sources as interface sources, so they are linked privately here
# and their include paths and definitions are re-exported to whoever links plix_juce.
add_library(plix_juce STATIC)
target_link_libraries(plix_juce
  PRIVATE
    juce::juce_core
    juce::juce_cryptography
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
  PUBLIC
    juce::juce_recommended_config_flags)
target_compile_definitions(plix_juce
  PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
  INTERFACE
    $<TARGET_PROPERTY:plix_juce,COMPILE_DEFINITIONS>)
target_include_directories(plix_juce
  INTERFACE $<TARGET_PROPERTY:plix_juce,INCLUDE_DIRECTORIES>)
# The library's own code is not ours to warn about.
target_compile_options(plix_juce PRIVATE -w)
set_target_properties(plix_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
