# The shared-code target Pellomir2 is a static library holding every source of
# core/, widgets/ and editor/ plus the JUCE modules; the plug-in formats, the
# tests and the benchmarks all link it.
# With PELLOMIR2_BUILD_FORMATS off the wrappers are still declared (the shared
# code is compiled for them) but left out of the default build.
option(PELLOMIR2_BUILD_FORMATS "Build the plug-in format wrappers by default" ON)
set(PELLOMIR2_AAX_SDK_PATH "" CACHE PATH "Path of an AAX SDK; the AAX plug-in is built when given")

set(PELLOMIR2_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND PELLOMIR2_FORMATS AU)
endif()
if(PELLOMIR2_AAX_SDK_PATH)
    juce_set_aax_sdk_path("${PELLOMIR2_AAX_SDK_PATH}")
    list(APPEND PELLOMIR2_FORMATS AAX)
endif()

juce_add_plugin(Pellomir2
    PRODUCT_NAME "Pellomir 2"
    COMPANY_NAME "Quorvane"
    COMPANY_WEBSITE "${PELLOMIR2_WEBSITE_URL}"
    COMPANY_EMAIL "${PELLOMIR2_MAKER_EMAIL}"
    DESCRIPTION "Natural Sounding De-Esser"
    VERSION 1.0.0
    PLUGIN_MANUFACTURER_CODE Qvne
    PLUGIN_CODE Vslo
    FORMATS ${PELLOMIR2_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Dynamics
    AAX_IDENTIFIER "${PELLOMIR2_AAX_IDENTIFIER}"
    AAX_CATEGORY ePlugInCategory_Dynamics ePlugInCategory_Effect
    LV2URI "${PELLOMIR2_LV2_URI}"
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_compile_definitions(Pellomir2
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        # The tests pump the message loop by hand.
        JUCE_MODAL_LOOPS_PERMITTED=1
        # This JUCE derives a relative LV2 URI unless it is given here.
        JucePlugin_LV2URI="${PELLOMIR2_LV2_URI}"
        PELLOMIR2_SERVICE_BASE_URL="${PELLOMIR2_SERVICE_BASE_URL}"
        PELLOMIR2_WEBSITE_URL="${PELLOMIR2_WEBSITE_URL}"
        PELLOMIR2_LINK_HOST_URL="${PELLOMIR2_LINK_HOST_URL}")

target_include_directories(Pellomir2 PUBLIC "${PROJECT_SOURCE_DIR}")

target_link_libraries(Pellomir2
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The framework's headers take the project's warning flags too; read as system
# headers, their own warnings stay out of the build's output.
# The framework's own sources, compiled into the targets, build without them.
get_target_property(juce_modules_path juce::juce_core INTERFACE_JUCE_MODULE_PATH)
target_include_directories(Pellomir2 SYSTEM PUBLIC "${juce_modules_path}")
file(GLOB juce_module_sources "${juce_modules_path}/juce_*/juce_*.cpp")
set_source_files_properties(${juce_module_sources} PROPERTIES COMPILE_OPTIONS -w)

set_target_properties(Pellomir2 PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(TARGET Pellomir2_LV2)
    add_dependencies(Pellomir2_LV2 Pellomir2Lv2Helper)
endif()

if(NOT PELLOMIR2_BUILD_FORMATS)
    foreach(format IN LISTS PELLOMIR2_FORMATS ITEMS All)
        if(TARGET Pellomir2_${format})
            set_target_properties(Pellomir2_${format} PROPERTIES EXCLUDE_FROM_ALL TRUE)
        endif()
    endforeach()
endif()

# Links a test or benchmark executable against the shared code, with the same
# include paths and definitions the JUCE modules were compiled with.
function(pellomir2_link_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Pellomir2,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Pellomir2,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Pellomir2)
endfunction()

# Copies the VST3 and LV2 bundles into the user's plug-in folders (~/.vst3, ~/.lv2).
if(TARGET Pellomir2_VST3 AND TARGET Pellomir2_LV2)
    add_custom_target(install_plugins
        COMMAND ${CMAKE_COMMAND}
            -DVST3_BUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:Pellomir2_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>
            -DLV2_BUNDLE=$<GENEX_EVAL:$<TARGET_PROPERTY:Pellomir2_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>
            -P "${PROJECT_SOURCE_DIR}/cmake/InstallPlugins.cmake"
        DEPENDS Pellomir2_VST3 Pellomir2_LV2
        COMMENT "Installing the plug-ins into ~/.vst3 and ~/.lv2"
        VERBATIM)
endif()
