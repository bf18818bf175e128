# The framework's VST3 wrapper allocates and frees on the audio thread in every
# process call: one of its headers copies a channel-map entry by value. The
# wrapper is built from a copy of that header, made here from the installed
# framework's file and the patch in cmake/patches/, and found first on the
# include path of the VST3 target only. A framework whose header no longer
# takes the patch stops the configure.
if(NOT TARGET Pellomir2_VST3)
    return()
endif()

find_program(PELLOMIR2_PATCH_EXECUTABLE patch REQUIRED)

set(vst3_header "juce_audio_processors/format_types/juce_VST3Common.h")
set(vst3_header_patch "${PROJECT_SOURCE_DIR}/cmake/patches/juce_VST3Common-mapping-by-reference.patch")
set(patched_juce_dir "${CMAKE_BINARY_DIR}/patched-juce")

file(REMOVE "${patched_juce_dir}/${vst3_header}")
get_filename_component(patched_header_dir "${patched_juce_dir}/${vst3_header}" DIRECTORY)
file(MAKE_DIRECTORY "${patched_header_dir}")
execute_process(
    COMMAND "${PELLOMIR2_PATCH_EXECUTABLE}" --batch --forward --fuzz=0 --reject-file=-
            --output=${patched_juce_dir}/${vst3_header}
            "${juce_modules_path}/${vst3_header}" "${vst3_header_patch}"
    RESULT_VARIABLE patch_result
    OUTPUT_VARIABLE patch_output
    ERROR_VARIABLE patch_output)
if(NOT patch_result EQUAL 0)
    file(REMOVE "${patched_juce_dir}/${vst3_header}")
    message(FATAL_ERROR
        "${vst3_header_patch} no longer applies to ${juce_modules_path}/${vst3_header} "
        "(JUCE ${JUCE_VERSION}). Check whether this framework still copies the channel "
        "mapping in setUpInputChannels; drop or remake the patch.\n${patch_output}")
endif()

target_include_directories(Pellomir2_VST3 BEFORE PRIVATE "${patched_juce_dir}")

# A framework update or a changed patch makes the copy again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${juce_modules_path}/${vst3_header}" "${vst3_header_patch}")
