#!/usr/bin/env bash
# Usage: scripts/test/windows-package.sh [BUILD_DIR]
#
# Makes the Windows packages in the Windows build tree (default
# build/windows, built already by scripts/test/windows.sh) with cpack, and
# checks them as a Windows user would meet them:
#   - the program's file: ASLR with high-entropy addresses and
#     non-executable data (its PE flags), its icon and version;
#   - the zip: one folder holding the program, the README and the copyright;
#   - the installer, under Wine in a fresh prefix of its own: installed
#     silently into a folder given with /D=, it puts those files and its
#     uninstaller there, a Start-menu entry naming the program, and its
#     uninstaller in Add/Remove Programs (the registry's Uninstall key); the
#     installed program, run in a private Xvfb, opens its window "Vellacor",
#     draws its first frame and ends with status 0 on Escape; the
#     uninstaller that the registry names, run silently, leaves the files
#     and the registry as they were before the install.
# Every wait is for something to happen (the window, a frame, a process's
# end), with a deadline for a loaded machine; none is a fixed pause.
set -euo pipefail
cd "$(dirname "$0")/../.."

packages=(
  nsis                      # makensis, which cpack's NSIS generator runs
  strip-nondeterminism      # the zip's members sorted and dated (packaging/normalize-zip.cmake)
  wine wine64               # the installer, the program and the uninstaller
  xvfb xdotool imagemagick  # the window, the key, the frame's pixels
  unzip                     # the zip's contents
)
scripts/install-missing.sh "${packages[@]}"

build=${1:-build/windows}
started=$SECONDS

fail() {
  echo "windows-package: FAILED: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
export WINEPREFIX=$PWD/$build/package-test-prefix
export WINEDEBUG=-all
# No Mono or Gecko (their installers would ask to download them), no
# debugger on a crash, and no menu entries of the host's desktop for what
# the installer puts in the Start menu.
export WINEDLLOVERRIDES='mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d'
unset DISPLAY
xvfb_pid=
viewer_pid=
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  # Wine's server for the prefix ends once its last program has.
  if [ -d "$WINEPREFIX" ]; then wineserver --wait; fi
  rm -rf "$scratch" "$WINEPREFIX"
}
trap cleanup EXIT

# Polls COMMAND until it succeeds, for at most SECONDS.
wait_for() {  # SECONDS WHAT COMMAND...
  local deadline=$((SECONDS + $1)) what=$2
  shift 2
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# --- the program's file and the packages -----------------------------------------

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
program=$build/vellacor.exe
flags=$(x86_64-w64-mingw32-objdump -p "$program")
for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
  grep -qw "$flag" <<<"$flags" || fail "$program lacks $flag"
done
resources=$(x86_64-w64-mingw32-windres -J coff -i "$program" -O rc)
grep -q '^"GLUT_ICON" 14 ' <<<"$resources" || fail "$program has no icon GLUT_ICON"
grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" || fail "$program's version is not $version"

# Both packages hold the same program: stripping stamps a time into it, the
# one cpack takes for the packages (packaging/source-date.cmake).
rm -f "$build"/vellacor-*-win64.zip "$build"/vellacor-*-win64.exe
(cd "$build" && cpack -G "ZIP;NSIS" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
! grep -q 'CPack Warning' "$scratch/cpack.log" || fail "cpack warned: $(cat "$scratch/cpack.log")"
zip=$build/vellacor-$version-win64.zip
installer=$build/vellacor-$version-win64.exe
[ -f "$zip" ] && [ -f "$installer" ] || fail "cpack made: $(ls "$build"/vellacor-*-win64.* 2>/dev/null)"
echo "windows-package: $zip, $(stat -c %s "$zip") bytes; $installer, $(stat -c %s "$installer") bytes"

folder=vellacor-$version-win64
zipinfo -1 "$zip" | sort >"$scratch/zip-contents"
printf '%s\n' "$folder/COPYRIGHT.txt" "$folder/README.txt" "$folder/vellacor.exe" | sort >"$scratch/zip-expected"
diff -u "$scratch/zip-expected" "$scratch/zip-contents" || fail "the zip's contents"
unzip -q "$zip" -d "$scratch/unzipped"
cmp -s README.md "$scratch/unzipped/$folder/README.txt" || fail "the zip's README.txt is not README.md"

# --- installed in a fresh prefix ----------------------------------------------------

rm -rf "$WINEPREFIX"
wineboot --init >/dev/null 2>&1
wineserver --wait

# What the prefix holds before the install: its files (Wine's temporary
# folder aside), and its machine's and user's software settings.
snapshot() {  # NAME
  (cd "$WINEPREFIX/drive_c" && find . ! -path './users/*/Temp/*' | sort) >"$scratch/files.$1"
  wine reg export 'HKLM\Software' "$scratch/machine.$1.reg" /y >/dev/null
  wine reg export 'HKCU\Software' "$scratch/user.$1.reg" /y >/dev/null
}

# Not the default folder, so that the test shows /D= is obeyed. It comes
# last and unquoted, as NSIS wants it; Wine quotes an argument with a space
# when it makes the Windows command line, so the folder has none here. It
# goes into a folder of the user's own, which the uninstall must leave.
install_dir='C:\Apps\Vellacor'
unix_dir=$WINEPREFIX/drive_c/Apps/Vellacor
mkdir "$WINEPREFIX/drive_c/Apps"
snapshot before
wine "$installer" /S "/D=$install_dir" || fail "the installer ended with status $?"
# The installer's helpers are the prefix's too: all ended when its server has.
wineserver --wait
(cd "$unix_dir" && ls) >"$scratch/installed"
printf '%s\n' COPYRIGHT.txt README.txt Uninstall.exe vellacor.exe >"$scratch/install-expected"
diff -u "$scratch/install-expected" "$scratch/installed" || fail "the installed files"
cmp -s "$unix_dir/vellacor.exe" "$scratch/unzipped/$folder/vellacor.exe" || fail "the installer's program is not the zip's"

start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/'Start Menu'/Programs/Vellacor
(cd "$start_menu" && ls) >"$scratch/shortcuts" || fail "no Start-menu folder Vellacor"
printf '%s\n' Uninstall.lnk Vellacor.lnk >"$scratch/shortcuts-expected"
diff -u "$scratch/shortcuts-expected" "$scratch/shortcuts" || fail "the Start-menu entries"
strings -a "$start_menu/Vellacor.lnk" | grep -qxF "$install_dir\\vellacor.exe" ||
  fail "the Start-menu entry does not name $install_dir\\vellacor.exe"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellacor'
wine reg query "$uninstall_key" >"$scratch/uninstall-key" 2>/dev/null || fail "no $uninstall_key"
value() { tr -d '\r' <"$scratch/uninstall-key" | sed -n "s/^ *$1 *REG_SZ *//p"; }
[ "$(value DisplayName)" = Vellacor ] || fail "DisplayName: $(value DisplayName)"
[ "$(value DisplayVersion)" = "$version" ] || fail "DisplayVersion: $(value DisplayVersion)"
[ "$(value DisplayIcon)" = "$install_dir\\vellacor.exe" ] || fail "DisplayIcon: $(value DisplayIcon)"
uninstaller=$(value UninstallString)
[ "$uninstaller" = "\"$install_dir\\Uninstall.exe\"" ] || fail "UninstallString: $uninstaller"

# --- the installed program, to its first frame ----------------------------------------

# Xvfb writes its display number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >/dev/null 2>&1 &
xvfb_pid=$!
wait_for 30 "Xvfb" test -s "$scratch/display"
export DISPLAY=:$(head -n 1 "$scratch/display")

wine "$install_dir\\vellacor.exe" >"$scratch/stdout" 2>"$scratch/stderr" </dev/null &
viewer_pid=$!
window=$(timeout 120 xdotool search --sync --name '^Vellacor$' | head -n 1) ||
  fail "no window Vellacor: $(cat "$scratch/stderr")"
# The first frame: the sky's colour, which only a drawn frame clears the
# window to (startup.cpp's glClearColor), fills part of the window.
sky_drawn() {
  import -window "$window" "$scratch/frame.png" 2>/dev/null &&
    convert "$scratch/frame.png" -format %c histogram:info:- | grep -q '#0AC0F5'
}
wait_for 60 "the first frame" sky_drawn
xdotool mousemove --window "$window" 256 256 key Escape
exited() { ! kill -0 "$viewer_pid" 2>/dev/null; }
wait_for 60 "the installed program to end on Escape" exited
status=0
wait "$viewer_pid" || status=$?
viewer_pid=
[ "$status" -eq 0 ] || fail "the installed program ended with status $status on Escape: $(cat "$scratch/stderr")"
[ "$(head -n 1 "$scratch/stdout" | tr -d '\r')" = Vellacor ] || fail "console: $(cat "$scratch/stdout")"
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
unset DISPLAY
wineserver --wait

# --- uninstalled, as Add/Remove Programs does it ----------------------------------------

# The uninstaller copies itself to the temporary folder and runs from there,
# so that it can delete itself: the program started here ends at once, and
# the copy is done when the prefix's server is.
uninstall_program=${uninstaller#\"}
wine "${uninstall_program%\"}" /S || fail "the uninstaller ended with status $?"
wineserver --wait
[ ! -e "$unix_dir" ] || fail "$install_dir is left: $(ls -A "$unix_dir")"
[ ! -e "$start_menu" ] || fail "the Start-menu folder is left: $(ls -A "$start_menu")"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "$uninstall_key is left"
snapshot after
diff -u "$scratch/files.before" "$scratch/files.after" || fail "files left or removed by the uninstall"
for settings in machine user; do
  diff -u <(iconv -f UTF-16 -t UTF-8 "$scratch/$settings.before.reg") \
    <(iconv -f UTF-16 -t UTF-8 "$scratch/$settings.after.reg") || fail "registry keys left by the uninstall"
done

echo "windows-package: installed, run to its first frame and uninstalled in $((SECONDS - started)) s"
