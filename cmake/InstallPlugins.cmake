# cmake -DVST3_BUNDLE=... -DLV2_BUNDLE=... -P InstallPlugins.cmake
# HOME is read when this runs, not when the project is configured.
foreach(pair "VST3_BUNDLE;.vst3" "LV2_BUNDLE;.lv2")
    list(GET pair 0 variable)
    list(GET pair 1 folder)
    set(bundle "${${variable}}")
    get_filename_component(name "${bundle}" NAME)
    set(destination "$ENV{HOME}/${folder}/${name}")
    file(REMOVE_RECURSE "${destination}")
    file(MAKE_DIRECTORY "$ENV{HOME}/${folder}")
    file(COPY "${bundle}" DESTINATION "$ENV{HOME}/${folder}")
    message(STATUS "Installed ${destination}")
endforeach()
