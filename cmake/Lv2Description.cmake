# The framework writes the LV2 description (manifest.ttl, dsp.ttl) after the
# link by running a helper target named juce_lv2_helper on the built library.
# Declaring that target here first puts a wrapper in its place: the helper then
# runs with a HOME inside the build tree, and the description is mended after.
set(PELLOMIR2_MAKER_EMAIL "" CACHE STRING
    "The maker's contact address for the LV2 description; left out when empty")

get_target_property(juce_module_path juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
add_executable(Pellomir2Lv2Helper
    "${juce_module_path}/juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp")
target_compile_features(Pellomir2Lv2Helper PRIVATE cxx_std_17)
target_link_libraries(Pellomir2Lv2Helper PRIVATE ${CMAKE_DL_LIBS})

set(PELLOMIR2_LV2_DESCRIBE_HOME "${CMAKE_BINARY_DIR}/lv2-describe-home")
set(PELLOMIR2_LV2_HELPER "$<TARGET_FILE:Pellomir2Lv2Helper>")
set(PELLOMIR2_LV2_MEND "${CMAKE_CURRENT_LIST_DIR}/lv2-mend-description.awk")
configure_file("${CMAKE_CURRENT_LIST_DIR}/lv2-describe.sh.in" "${CMAKE_BINARY_DIR}/lv2-describe.sh.in" @ONLY)
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/lv2-describe.sh" INPUT "${CMAKE_BINARY_DIR}/lv2-describe.sh.in"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_executable(juce_lv2_helper IMPORTED)
set_target_properties(juce_lv2_helper PROPERTIES IMPORTED_LOCATION "${CMAKE_BINARY_DIR}/lv2-describe.sh")
