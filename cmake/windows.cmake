# The Windows programs' own parts: the game's icon and the programs' manifest as Windows resources, the
# window program without a console of its own, and the delivered record file beside the programs, where
# the zip and the installer put it too.
enable_language(RC)
find_program(VM_ICOTOOL icotool REQUIRED)

# One .ico of every size; the largest kept as PNG inside it, as Windows reads it.
set(VM_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(VM_ICO ${VM_WINDOWS_DIR}/vartemaani.ico)
set(VM_ICO_SMALL ${VM_ICON_FILES})
list(POP_BACK VM_ICO_SMALL VM_ICO_LARGEST)
add_custom_command(
    OUTPUT ${VM_ICO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_WINDOWS_DIR}
    COMMAND ${VM_ICOTOOL} --create --output=${VM_ICO} ${VM_ICO_SMALL} --raw=${VM_ICO_LARGEST}
    DEPENDS ${VM_ICON_FILES}
    COMMENT "Packing the icon into vartemaani.ico")
add_custom_target(windows_icon DEPENDS ${VM_ICO})

set(VM_MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/vartemaani.manifest)
set(VM_RC ${VM_WINDOWS_DIR}/vartemaani.rc)
string(REPLACE "." "," VM_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
configure_file(${CMAKE_SOURCE_DIR}/data/windows/vartemaani.rc.in ${VM_RC} @ONLY)
set_source_files_properties(${VM_RC} PROPERTIES OBJECT_DEPENDS "${VM_ICO};${VM_MANIFEST}")
foreach(program vartemaani vartemaani-headless)
    target_sources(${program} PRIVATE ${VM_RC})
    add_dependencies(${program} windows_icon)
endforeach()
# Started from the Start menu or by a double click, the game opens no console window; started from a
# console it attaches to that one itself.
set_target_properties(vartemaani PROPERTIES WIN32_EXECUTABLE TRUE)

# SDL2.dll and the delivered record file beside the programs.
get_target_property(VM_SDL2_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
configure_file(${VM_SDL2_DLL} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/SDL2.dll COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/vm.enk ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/vm.enk COPYONLY)
