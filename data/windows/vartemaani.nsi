; The game's Windows installer, made by scripts/windows --package with makensis. It installs for the one
; player who runs it, without administrator rights, into their own programs folder, with a Start-menu
; entry; /S installs and uninstalls silently. The uninstaller removes the program and its entry, never
; the player's own files in %APPDATA%\vartemaani (the record, the last game, the window's settings).
;
; makensis -DVERSION=1.3 -DFILES=<folder of the zip's files> -DOUTFILE=<installer.exe> vartemaani.nsi

; A 64-bit installer for the 64-bit game.
Target amd64-unicode
!include "MUI2.nsh"

!define NAME "Vartemaani - 99"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vartemaani99"

Name "${NAME}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Vartemaani99"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma

!define MUI_ICON "${FILES}\vartemaani.ico"
!define MUI_UNICON "${FILES}\vartemaani.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vartemaani.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--data-folder"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Finnish"
!insertmacro MUI_LANGUAGE "English"

Section "Install"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${FILES}\vartemaani.exe"
    File "${FILES}\vartemaani-headless.exe"
    File "${FILES}\SDL2.dll"
    File "${FILES}\vm.enk"
    File "${FILES}\vartemaani.ico"
    File "${FILES}\README.txt"
    File /r "${FILES}\licences"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The entry starts the game in the player's data folder, made on the first start.
    CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\vartemaani.exe" "--data-folder" "$INSTDIR\vartemaani.ico" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vartemaani.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only the files the installer put there: whatever else stands in the folder, and the player's data
; folder, stay.
Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\${NAME}.lnk"
    Delete "$INSTDIR\vartemaani.exe"
    Delete "$INSTDIR\vartemaani-headless.exe"
    Delete "$INSTDIR\SDL2.dll"
    Delete "$INSTDIR\vm.enk"
    Delete "$INSTDIR\vartemaani.ico"
    Delete "$INSTDIR\README.txt"
    RMDir /r "$INSTDIR\licences"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
