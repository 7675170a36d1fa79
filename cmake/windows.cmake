# The Windows programs' own parts: the game's icon and the programs' manifest as Windows resources, the
# window program without a console of its own, and the delivered record file beside the programs, where
# the zip and the installer put it too.
enable_language(RC)
find_program(VM_ICOTOOL icotool REQUIRED)

# One .ico with an image drawn for each size Windows shows it at (the title bar and the small task bar at
# 16, 20 and 24 at 100 to 150 % scaling, the task bar and Alt+Tab at 32, 40 and 48, Explorer's views at
# 64 and 256); the largest kept as PNG inside it, as Windows reads it.
set(VM_ICO_SIZES 16 20 24 32 40 48 64 256)
set(VM_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(VM_ICO ${VM_WINDOWS_DIR}/vartemaani.ico)
set(VM_ICO_FILES)
foreach(size IN LISTS VM_ICO_SIZES)
    list(APPEND VM_ICO_FILES ${VM_WINDOWS_DIR}/icons/${size}x${size}/apps/vartemaani.png)
endforeach()
set(VM_ICO_SMALL ${VM_ICO_FILES})
list(POP_BACK VM_ICO_SMALL VM_ICO_LARGEST)
add_custom_command(
    OUTPUT ${VM_ICO}
    COMMAND ${VM_ICON_TOOL} ${VM_WINDOWS_DIR}/icons ${VM_ICO_SIZES}
    COMMAND ${VM_ICOTOOL} --create --output=${VM_ICO} ${VM_ICO_SMALL} --raw=${VM_ICO_LARGEST}
    DEPENDS ${VM_ICON_TOOL}
    COMMENT "Drawing the icon at each size into vartemaani.ico")
add_custom_target(windows_icon DEPENDS ${VM_ICO})

set(VM_MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/vartemaani.manifest)
string(REPLACE "." "," VM_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
# Who makes the game, for the programs' version resources and the installer's entry.
set(VM_PUBLISHER "The Vartemaani - 99 developers")
set(VM_COPYRIGHT "Copyright (c) 2026 The Vartemaani - 99 developers")

# The game from a console: the same program as a console one, vartemaani.com beside vartemaani.exe.
# cmd.exe and PowerShell take .com before .exe when "vartemaani" is typed, wait for it and get its exit
# status, and its --help, --version and errors print there; started from Explorer it lets go of the
# console Windows made for it and is the window program.
add_executable(vartemaani-console src/hosts/sdl/main.cpp)
target_link_libraries(vartemaani-console PRIVATE vm_sdl vm_flow)
target_compile_definitions(vartemaani-console PRIVATE VM_GAME_VERSION="${PROJECT_VERSION}" VM_CONSOLE_PROGRAM)
set_target_properties(vartemaani-console PROPERTIES OUTPUT_NAME vartemaani SUFFIX .com)

# Each program's resources: the icon, the manifest, the version with its own file name.
foreach(entry "vartemaani|vartemaani.exe|Vartemaani - 99" "vartemaani-console|vartemaani.com|Vartemaani - 99 (console)"
              "vartemaani-headless|vartemaani-headless.exe|Vartemaani - 99 headless runner")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 VM_RC_FILENAME)
    list(GET entry 2 VM_RC_DESCRIPTION)
    string(REGEX REPLACE "\\.[a-z]+$" "" VM_RC_NAME "${VM_RC_FILENAME}")
    set(rc ${VM_WINDOWS_DIR}/${program}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/data/windows/vartemaani.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${VM_ICO};${VM_MANIFEST}")
    target_sources(${program} PRIVATE ${rc})
    add_dependencies(${program} windows_icon)
    # The same bytes from the same sources: no link time in the header.
    target_link_options(${program} PRIVATE -Wl,--no-insert-timestamp)
endforeach()
# Started from the Start menu or by a double click, the game opens no console window; started from a
# console it attaches to that one itself.
set_target_properties(vartemaani PROPERTIES WIN32_EXECUTABLE TRUE)

# SDL2.dll and the delivered record file beside the programs.
get_target_property(VM_SDL2_DLL SDL2::SDL2 IMPORTED_LOCATION_RELEASE)
configure_file(${VM_SDL2_DLL} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/SDL2.dll COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/data/vm.enk ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/vm.enk COPYONLY)
