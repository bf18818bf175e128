# Fonts and icons, compiled in as binary data (see resources/).
add_subdirectory(resources)
