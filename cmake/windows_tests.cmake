# The Windows build's own tests, beside its unit tests (which CTest starts under Wine, the toolchain's
# emulator): the installer and the installed game's window, and a short kill test. Each makes a Wine
# prefix of its own; the Linux runner of the native build (VM_HEADLESS_TOOL) gives the pictures and
# judges the record files.
set(VM_HEADLESS_TOOL "" CACHE FILEPATH "vartemaani-headless of a native build, the Linux runner")
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
if(NOT VM_WINE OR NOT EXISTS "${VM_HEADLESS_TOOL}")
    message(STATUS "Wine or the Linux runner is missing: the Windows programs' own tests are left out")
    return()
endif()
set(VM_INSTALLER ${CMAKE_BINARY_DIR}/package/vartemaani-${PROJECT_VERSION}-windows-x64-setup.exe)
if(XVFB_RUN AND XDOTOOL)
    # (scripts/windows --package makes the installer)
    add_test(NAME WineInstallPlay
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/install_play_test.sh ${VM_INSTALLER}
                     ${VM_HEADLESS_TOOL} ${CMAKE_SOURCE_DIR}/data/vm.enk
                     ${CMAKE_BINARY_DIR}/windows/icons/32x32/apps/vartemaani.png)
    set_tests_properties(WineInstallPlay PROPERTIES TIMEOUT 420 RUN_SERIAL TRUE)
else()
    message(STATUS "xvfb-run or xdotool is missing: the installed game's window is not tested")
endif()
add_test(NAME WineKill
         COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/crash_test.sh $<TARGET_FILE:vartemaani-headless>
                 ${VM_HEADLESS_TOOL} 20)
set_tests_properties(WineKill PROPERTIES TIMEOUT 180)
# The packages' sums and manifests against the files they name.
add_test(NAME WindowsPackages
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/windows/packages_test.py ${CMAKE_BINARY_DIR}/package
                 ${PROJECT_VERSION})
