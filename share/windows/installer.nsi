; SPDX-License-Identifier: GPL-2.0-or-later
; The installer of tika and umzug for 64-bit Windows (Debian's nsis):
;   makensis -DVERSION=2.2.0 -DSTAGE=folder -DOUTFILE=setup.exe installer.nsi
; Per user, without administrator rights: the programs into
; %LOCALAPPDATA%\Programs\tika-umzug, Start menu entries that start them
; with --hold, an uninstaller in Windows' list of programs. /S is silent.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
!include FileFunc.nsh

!define PRODUCT "tika und umzug"
!define KEY "tika-umzug"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KEY}"
!define MENU "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${KEY}"
InstallDirRegKey HKCU "Software\${KEY}" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\tika.exe"
  File "${STAGE}\umzug.exe"
  File "${STAGE}\SDL2.dll"
  File "${STAGE}\README.txt"
  File "${STAGE}\COPYING"
  File "${STAGE}\SDL2-LICENSE.txt"
  File "${STAGE}\THIRD-PARTY.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The entries start in the Pictures folder, where PrintScreen's files land.
  CreateDirectory "${MENU}"
  SetOutPath "$PICTURES"
  CreateShortcut "${MENU}\tika.lnk" "$INSTDIR\tika.exe" "--hold" "$INSTDIR\tika.exe" 0 \
    SW_SHOWNORMAL "" "Kalender eines Jahres"
  CreateShortcut "${MENU}\umzug.lnk" "$INSTDIR\umzug.exe" "--hold" "$INSTDIR\umzug.exe" 0 \
    SW_SHOWNORMAL "" "Umzugsmitteilung"
  CreateShortcut "${MENU}\README.lnk" "$INSTDIR\README.txt"

  WriteRegStr HKCU "Software\${KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tika.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "tika-umzug developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${MENU}\tika.lnk"
  Delete "${MENU}\umzug.lnk"
  Delete "${MENU}\README.lnk"
  RMDir "${MENU}"
  Delete "$INSTDIR\tika.exe"
  Delete "$INSTDIR\umzug.exe"
  Delete "$INSTDIR\SDL2.dll"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\COPYING"
  Delete "$INSTDIR\SDL2-LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\${KEY}"
SectionEnd
