# Builds the JUCE modules the program uses into one static library. Everything that links it
# gets the modules' include paths and configuration, so each module is compiled only once.
# Extra arguments are compile and link options, for the sanitizer builds.
function (ferrowin_add_juce_library target)
    add_library (${target} STATIC)
    target_link_libraries (${target}
        PRIVATE
            juce::juce_core
            juce::juce_events
            juce::juce_data_structures
            juce::juce_graphics
            juce::juce_gui_basics
        PUBLIC
            juce::juce_recommended_config_flags
            PkgConfig::CURL
            z png jpeg)
    target_compile_definitions (${target}
        PUBLIC
            JUCE_STANDALONE_APPLICATION=1
            JUCE_MODAL_LOOPS_PERMITTED=1
            JUCE_USE_CURL=1
            JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
            JUCE_WEB_BROWSER=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_REPORT_APP_USAGE=0
            JUCE_CHECK_MEMORY_LEAKS=0)
    if (ARGN)
        target_compile_options (${target} PUBLIC ${ARGN})
        target_link_options (${target} PUBLIC ${ARGN})
    endif()
    target_include_directories (${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    set_target_properties (${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Adds a static library of our own from the sources of one folder, linking the libraries given:
#   ferrowin_add_folder_library (target [libraries...] [SOURCES patterns...] [EXCEPT patterns...])
# It takes the sources whose names match a pattern after SOURCES (every .cpp file without it),
# less those that match one after EXCEPT, so that a folder may build two libraries by name.
function (ferrowin_add_folder_library target)
    cmake_parse_arguments (F "" "" "SOURCES;EXCEPT" ${ARGN})
    if (NOT F_SOURCES)
        set (F_SOURCES *.cpp)
    endif()
    set (sources)
    foreach (pattern ${F_SOURCES})
        file (GLOB matching CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
        list (APPEND sources ${matching})
    endforeach()
    foreach (pattern ${F_EXCEPT})
        file (GLOB matching CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
        if (matching)
            list (REMOVE_ITEM sources ${matching})
        endif()
    endforeach()
    list (REMOVE_DUPLICATES sources)
    list (FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
    add_library (${target} STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/Empty.cpp)
    target_include_directories (${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries (${target} PUBLIC ferrowin_juce ${F_UNPARSED_ARGUMENTS})
endfunction()

# Builds only juce_core and juce_events, compiled and linked with the extra options given, for
# test programs that need no windows (the sanitizer builds of the transfer tests). Much cheaper
# than a second build of every module.
function (ferrowin_add_juce_core_library target)
    add_library (${target} STATIC)
    target_link_libraries (${target}
        PRIVATE
            juce::juce_core
            juce::juce_events
        PUBLIC
            juce::juce_recommended_config_flags
            PkgConfig::CURL
            z)
    target_compile_definitions (${target}
        PUBLIC
            JUCE_STANDALONE_APPLICATION=1
            JUCE_USE_CURL=1
            JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
            JUCE_CHECK_MEMORY_LEAKS=0)
    target_compile_options (${target} PUBLIC ${ARGN})
    target_link_options (${target} PUBLIC ${ARGN})
    target_include_directories (${target} INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
endfunction()
