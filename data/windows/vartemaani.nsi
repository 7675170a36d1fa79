; The game's Windows installer, made by scripts/windows --package with makensis. It installs for the one
; player who runs it, without administrator rights, into their own programs folder, with a Start-menu
; entry and, when chosen, a desktop shortcut; /S installs and uninstalls silently (/D= names another
; folder). Neither starts while the game runs. The uninstaller removes the program and its entries, never
; the player's own files in %APPDATA%\vartemaani (the record, the last game, the window's settings).
; The same files give the same installer: no file times are stored.
;
; makensis -DVERSION=1.3 -DPUBLISHER=... -DHOMEPAGE=... -DFILES=<folder of the zip's files>
;          -DOUTFILE=<installer.exe> vartemaani.nsi

; A 64-bit installer for the 64-bit game.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define NAME "Vartemaani - 99"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vartemaani99"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vartemaani99"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
SetDateSave off

; The installer's own version resource, as the programs have theirs.
VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "OriginalFilename" "vartemaani-${VERSION}-windows-x64-setup.exe"

!define MUI_ICON "${FILES}\vartemaani.ico"
!define MUI_UNICON "${FILES}\vartemaani.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vartemaani.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--data-folder"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Finnish"
!insertmacro MUI_LANGUAGE "English"

; The game holds this mutex while it runs (hosts/sdl/host_system.h): files in use cannot be replaced.
!macro RefuseWhileTheGameRuns
    retry:
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Vartemaani99.Running") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        IfSilent 0 +2
            Abort
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Vartemaani - 99 on käynnissä: sulje peli ja valitse Uudelleen.$\r$\n$\r$\nVartemaani - 99 is running: close the game and choose Retry." IDRETRY retry
        Abort
    ${EndIf}
!macroend

Function .onInit
    !insertmacro RefuseWhileTheGameRuns
FunctionEnd

Function un.onInit
    !insertmacro RefuseWhileTheGameRuns
FunctionEnd

Section "!Vartemaani - 99" SectionGame
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${FILES}\vartemaani.exe"
    File "${FILES}\vartemaani.com"
    File "${FILES}\vartemaani-headless.exe"
    File "${FILES}\SDL2.dll"
    File "${FILES}\vm.enk"
    File "${FILES}\vartemaani.ico"
    File "${FILES}\README.txt"
    File "${FILES}\LUEMINUT.txt"
    File /r "${FILES}\licences"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entry starts the game in the player's data folder, made on the first start.
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\vartemaani.exe" "--data-folder" "$INSTDIR\vartemaani.ico" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    ; The installed files' size in KiB, as the list of programs shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vartemaani.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Off unless chosen (in a silent install too).
Section /o "Työpöydän pikakuvake / Desktop shortcut" SectionDesktop
    SetShellVarContext current
    CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\vartemaani.exe" "--data-folder" "$INSTDIR\vartemaani.ico" 0
SectionEnd

; Only the files the installer put there: whatever else stands in the folder, and the player's data
; folder, stay.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$DESKTOP\${NAME}.lnk"
    Delete "$INSTDIR\vartemaani.exe"
    Delete "$INSTDIR\vartemaani.com"
    Delete "$INSTDIR\vartemaani-headless.exe"
    Delete "$INSTDIR\SDL2.dll"
    Delete "$INSTDIR\vm.enk"
    Delete "$INSTDIR\vartemaani.ico"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LUEMINUT.txt"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
