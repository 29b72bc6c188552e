#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks of what `cmake --install` and `cpack -G DEB` deliver, run by ctest:
#
#   check.sh man     SOURCE_DIR TIKA UMZUG
#   check.sh desktop SOURCE_DIR
#   check.sh tree    SOURCE_DIR BUILD_DIR CMAKE
#   check.sh deb     SOURCE_DIR BUILD_DIR CPACK VERSION
#   check.sh licence SOURCE_DIR
#
# Exit status 0 when everything holds, 1 on the first failure (with a line on
# stderr), 77 when a tool that the check needs is missing (ctest: skipped).
# Nothing outside a temporary folder is written, except the build folder's
# install manifest.
set -uo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit 77
}
have() { command -v "$1" >/dev/null 2>&1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ---- helpers ------------------------------------------------------------------

# Renders a manual page (file or .gz) as plain UTF-8 text and fails on any
# warning of groff. With a third argument, also writes the page rendered with
# lines long enough that every paragraph stays on one line, for searching.
render_man() {
  local page=$1 out=$2 wide=${3:-} warnings
  if [[ $page == *.gz ]]; then
    gzip -t "$page" || fail "$page is not a valid gzip file"
    gzip -dc "$page" >"$scratch/page.1"
    page=$scratch/page.1
  fi
  warnings=$(groff -man -Tutf8 -ww -P-cbou "$page" 2>&1 >"$out") || fail "groff failed on $1"
  [[ -z $warnings ]] || fail "groff warns about $1: $warnings"
  if [[ -n $wide ]]; then
    groff -man -Tutf8 -rLL=5000n -P-cbou "$page" 2>/dev/null | sed 's/^ *//' >"$wide"
  fi
}

# Width and height of a PNG file, from its IHDR chunk.
png_size() {
  local sig
  sig=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
  [[ $sig == 89504e470d0a1a0a ]] || return 1
  local ihdr
  ihdr=$(od -An -tx1 -j12 -N12 "$1" | tr -d ' \n')
  [[ ${ihdr:0:8} == 49484452 ]] || return 1
  echo "$((16#${ihdr:8:8}))x$((16#${ihdr:16:8}))"
}

# The options that a binary's --help lists, one name a line, without "--".
help_options() {
  "$1" --help | sed -n 's/^  --\([a-z-]*\).*/\1/p'
}

# Checks a desktop entry: valid, and naming the program and its icon.
check_desktop_entry() {
  local file=$1 program=$2 out
  out=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate rejects $file: $out"
  if grep -qE '(error|warning):' <<<"$out"; then fail "desktop-file-validate on $file: $out"; fi
  # --hold: started from a menu, the last screen stays until the user lets it go.
  for line in "Type=Application" "Exec=$program --hold" "Icon=$program" "Terminal=false"; do
    grep -qx "$line" "$file" || fail "$file lacks the line $line"
  done
}

# Runs both programs headless from a bin folder: exit status 0 and their last
# screens in the output.
run_programs() {
  local bin=$1 out status
  out=$(cd "$scratch" && "$bin/tika" --headless --key=3000:Enter 1996 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "$bin/tika --headless --key=3000:Enter 1996 exited with $status: $out"
  grep -q 'Syntax: tika \[Jahr\]' <<<"$out" || fail "$bin/tika did not leave its info box: $out"
  out=$(cd "$scratch" && "$bin/umzug" --headless --key=500:Enter 2>&1)
  status=$?
  [[ $status -eq 0 ]] || fail "$bin/umzug --headless --key=500:Enter exited with $status: $out"
  grep -q 'Beachten Sie bitte die neue Anschrift' <<<"$out" || fail "$bin/umzug did not leave its notice: $out"
}

# A DEP-5 copyright file: its format line, a stanza for all files under
# GPL-2+, the fonts' stanza under GPL-2 naming console-data, both licences
# written out with the pointer to the common licence text.
check_copyright() {
  local f=$1
  [[ $(head -n 1 "$f") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$f has no DEP-5 format line"
  grep -qx "Upstream-Name: tika-umzug" "$f" || fail "$f names no upstream"
  awk 'BEGIN{RS=""} /^Files: \*\n/ && /\nLicense: GPL-2\+\n?/ {found=1} END{exit !found}' "$f" ||
    fail "$f has no stanza Files: * with License: GPL-2+"
  awk 'BEGIN{RS=""} /^Files: / && /\nLicense: GPL-2\n/ && /console-data/ {found=1} END{exit !found}' "$f" ||
    fail "$f has no stanza for console-data's fonts under GPL-2"
  for licence in GPL-2+ GPL-2; do
    awk -v l="License: $licence" 'BEGIN{RS=""} index($0, l "\n") == 1 && /\/usr\/share\/common-licenses\/GPL-2/ {found=1}
      END{exit !found}' "$f" || fail "$f does not write out $licence"
  done
  grep -q "[^ -~]" "$f" && fail "$f holds bytes other than printable ASCII"
  return 0
}

# Checks an installed tree below PREFIX (usr/ of a package, or a --prefix).
check_tree() {
  local prefix=$1 source=$2
  local f
  for f in bin/tika bin/umzug; do
    [[ -f $prefix/$f && -x $prefix/$f ]] || fail "$prefix/$f is missing or not executable"
  done
  for f in share/man/man1/tika.1.gz share/man/man1/umzug.1.gz \
    share/applications/tika.desktop share/applications/umzug.desktop \
    share/doc/tika-umzug/copyright share/doc/tika-umzug/changelog.gz; do
    [[ -f $prefix/$f ]] || fail "$prefix/$f is missing"
  done
  # Nothing else: the programs, their pages, entries, icons and documents.
  local unexpected
  unexpected=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -vxE \
    'bin/(tika|umzug)|share/man/man1/(tika|umzug)\.1\.gz|share/applications/(tika|umzug)\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/(tika|umzug)\.png|share/doc/tika-umzug/(copyright|changelog\.gz)')
  [[ -z $unexpected ]] || fail "unexpected files installed: $unexpected"

  # The copyright file as in the sources: machine-readable, with the project's
  # licence and the fonts' origin and licence. The changelog is CHANGELOG.
  f=$prefix/share/doc/tika-umzug/copyright
  cmp -s "$f" "$source/share/doc/copyright" || fail "$f is not share/doc/copyright"
  check_copyright "$f"
  gzip -dc "$prefix/share/doc/tika-umzug/changelog.gz" | cmp -s - "$source/CHANGELOG" ||
    fail "changelog.gz is not CHANGELOG"

  # Icons: PNG files of the size their folder names, the same sizes for both.
  local sizes_tika sizes_umzug
  sizes_tika=$(cd "$prefix/share/icons/hicolor" && ls -d */apps/tika.png 2>/dev/null | cut -d/ -f1 | sort -n | tr '\n' ' ')
  sizes_umzug=$(cd "$prefix/share/icons/hicolor" && ls -d */apps/umzug.png 2>/dev/null | cut -d/ -f1 | sort -n | tr '\n' ' ')
  [[ $sizes_tika == "$sizes_umzug" ]] || fail "icon sizes differ: tika $sizes_tika, umzug $sizes_umzug"
  for size in 32x32 48x48 64x64; do
    [[ " $sizes_tika" == *" $size "* ]] || fail "no $size icons (have: $sizes_tika)"
  done
  for size in $sizes_tika; do
    for program in tika umzug; do
      f=$prefix/share/icons/hicolor/$size/apps/$program.png
      [[ $(png_size "$f") == "$size" ]] || fail "$f is not a $size PNG ($(png_size "$f" || echo not a PNG))"
    done
  done

  # Desktop entries as in the sources, valid, and pointing at what is installed.
  for program in tika umzug; do
    cmp -s "$prefix/share/applications/$program.desktop" "$source/share/applications/$program.desktop" ||
      fail "installed $program.desktop differs from the source"
    if have desktop-file-validate; then
      check_desktop_entry "$prefix/share/applications/$program.desktop" "$program"
    fi
  done

  # Manual pages: the sources, compressed; man finds them below share/man.
  for program in tika umzug; do
    f=$prefix/share/man/man1/$program.1.gz
    gzip -dc "$f" | cmp -s - "$source/share/man/$program.1" || fail "$f is not share/man/$program.1"
    if have groff; then
      render_man "$f" "$scratch/$program.txt"
      grep -q "^NAME" "$scratch/$program.txt" || fail "$f renders without a NAME section"
    fi
    if have man; then
      local found
      found=$(man -M "$prefix/share/man" -w "$program" 2>/dev/null)
      [[ $found == "$f" ]] || fail "man -M $prefix/share/man -w $program finds '$found', not $f"
    fi
  done

  run_programs "$prefix/bin"
}

# ---- the checks ---------------------------------------------------------------

check_man() {
  have groff || skip "groff is not installed"
  local source=$1 tika umzug
  tika=$(realpath "$2") && umzug=$(realpath "$3") || fail "no programs at $2 and $3"
  local program binary page text version
  for program in tika umzug; do
    binary=$tika
    [[ $program == umzug ]] && binary=$umzug
    page=$source/share/man/$program.1
    text=$scratch/$program.wide
    render_man "$page" "$scratch/$program.txt" "$text"

    # The sections a reader looks for.
    for section in NAME SYNOPSIS DESCRIPTION ARGUMENTS "HOST OPTIONS" KEYS "EXIT STATUS" FONTS COPYRIGHT \
      EXAMPLES; do
      grep -qx "$section" "$text" || fail "$program.1 has no section $section"
    done
    # The version of the page is the binary's.
    version=$("$binary" --version | awk '{print $2}')
    grep -q "^\.TH [A-Z]* 1 [0-9-]* \"$program $version\"" "$page" ||
      fail "$program.1 is not for version $version: $(grep '^\.TH' "$page")"
    # Every option of the binary's --help is described.
    local options
    options=$(help_options "$binary")
    [[ $(wc -l <<<"$options") -ge 10 ]] || fail "$program --help lists too few options: $options"
    local described
    described=$(awk '/^\.BI? / { sub(/\[?=$/, "", $2); print $2 }' "$page")
    for option in $options; do
      grep -qxF -- "\\-\\-${option//-/\\-}" <<<"$described" || fail "$program.1 does not describe --$option"
    done
    # The key names.
    for key in Enter Esc Space Tab Backspace F1 F12 Up Down Left Right Home End PgUp PgDn Ins Del \
      'Ctrl-A' 'Ctrl-Z' 'Ctrl-Break' 'Alt+Enter' PrintScreen; do
      grep -qF -- "$key" "$text" || fail "$program.1 does not name the key $key"
    done
    # The fonts and their licence.
    for word in cp865-8x8 cp850-8x8 default8x16 console-data "GNU General Public" "version 2"; do
      grep -qF -- "$word" "$text" || fail "$program.1 does not mention $word in FONTS"
    done
    # The licence: the project's, the fonts', and where the texts are, on any
    # system that has the package (not in another package's folder).
    local copyright
    copyright=$(sed -n '/^COPYRIGHT$/,/^[A-Z][A-Z ]*$/p' "$text" | sed '$d' | tr '\n' ' ')
    for word in "GPL-2.0-or-later" "version 2 of the License, or (at your option) any later" \
      console-data "General Public License, version 2" /usr/share/common-licenses/GPL-2 \
      /usr/share/doc/tika-umzug/copyright COPYING; do
      grep -qF -- "$word" <<<"$copyright" || fail "$program.1's COPYRIGHT does not mention $word"
    done
    grep -qF "/usr/share/doc/console-data" "$text" && fail "$program.1 points into console-data's folder"
    # The examples that run headless work as written.
    local n=0
    while IFS= read -r example; do
      n=$((n + 1))
      mkdir -p "$scratch/example$n"
      read -r -a words <<<"$example"
      [[ ${words[0]} == "$program" ]] || fail "example of $program.1 starts with ${words[0]}"
      for ((i = 1; i < ${#words[@]}; i++)); do words[i]=${words[i]//\'/}; done
      (cd "$scratch/example$n" && "$binary" "${words[@]:1}" >out.txt 2>&1) ||
        fail "the example '$example' of $program.1 fails: $(cat "$scratch/example$n/out.txt")"
      for word in "${words[@]}"; do
        if [[ $word == --screenshot=*:* || $word == --dump-screen=* ]]; then
          local file=${word#*=}
          file=${file#*:}
          [[ -s $scratch/example$n/$file ]] || fail "the example '$example' wrote no $file"
        fi
      done
    done < <(awk '/^\.EX/{on=1; line=""; next} /^\.EE/{on=0; next}
                  on { s=$0; gsub(/\\-/, "-", s); gsub(/\\\(aq/, "'"'"'", s);
                       if (s ~ /\\e$/) { sub(/\\e$/, "", s); line=line s; next }
                       line=line s; print line; line="" }' "$page" | grep -- '--headless')
    [[ $n -ge 1 ]] || fail "$program.1 has no headless example"
  done

  # German texts quoted as the programs have them (code page 437 in the binaries).
  grep -qF "Jahr liegt nicht zwischen 1901 und 2099 !!!!" "$scratch/tika.wide" || fail "tika.1 lacks the year message"
  # What the programs show, not the bytes of the binaries: an optimising build
  # may store a text as pieces of code.
  "$tika" --headless --date=1995-03-05 --time=09:04 2100 2>/dev/null |
    grep -qF "Jahr liegt nicht zwischen 1901 und 2099 !!!!" || fail "tika does not show the year message of tika.1"
  grep -qF "Kein Graphiktreiber vorhanden" "$scratch/tika.wide" || fail "tika.1 lacks the driver message"
  grep -qF "z.B tika 1996  oder  tika 96" "$scratch/tika.wide" || fail "tika.1 lacks the info box's example"
  grep -qF "∙∙∙ Meine Adresse hat sich geändert ∙∙∙" "$scratch/umzug.wide" || fail "umzug.1 lacks the message"
  # The marquee's text exists only as pixels on the screen: it is checked
  # against the message's source, code page 437 escapes as written there.
  grep -qF 'Meine Adresse hat sich ge\x84ndert' "$source/umzug/message.cpp" ||
    fail "umzug does not have the message of umzug.1"
  grep -qF "Beachten Sie bitte die neue Anschrift bei Anfragen, Infos oder Bestellungen:" "$scratch/umzug.wide" ||
    fail "umzug.1 lacks the notice's text"
  # The exit statuses of each program.
  for status in 0 1 2 74 124 203 255; do
    sed -n '/^\.SH EXIT STATUS/,/^\.SH/p' "$source/share/man/tika.1" | grep -qx "\.B $status" ||
      fail "tika.1 does not explain exit status $status"
  done
  for status in 0 2 74 124 255; do
    sed -n '/^\.SH EXIT STATUS/,/^\.SH/p' "$source/share/man/umzug.1" | grep -qx "\.B $status" ||
      fail "umzug.1 does not explain exit status $status"
  done
  grep -qF "tika [HOST OPTION]... [--] [JAHR]..." "$scratch/tika.wide" || fail "tika.1 has another synopsis"
  grep -qF "umzug [HOST OPTION]..." "$scratch/umzug.wide" || fail "umzug.1 has another synopsis"
}

check_desktop() {
  local source=$1
  have desktop-file-validate || skip "desktop-file-validate (desktop-file-utils) is not installed"
  check_desktop_entry "$source/share/applications/tika.desktop" tika
  check_desktop_entry "$source/share/applications/umzug.desktop" umzug
  grep -qx "Categories=Utility;Calendar;" "$source/share/applications/tika.desktop" ||
    fail "tika.desktop is not in Utility and Calendar"
}

check_install() {
  local source=$1 build=$2 cmake=$3
  local prefix=$scratch/prefix
  "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$scratch/install.log")"
  check_tree "$prefix" "$source"
  # The icons are the ones drawn in the build tree.
  for f in "$prefix"/share/icons/hicolor/*/apps/*.png; do
    local size=${f#"$prefix"/share/icons/hicolor/}
    size=${size%%/*}
    cmp -s "$f" "$build/icons/$size/$(basename "$f")" || fail "$f is not the icon of the build tree"
  done
}

check_deb() {
  local source=$1 build=$2 cpack=$3 version=$4
  have dpkg-deb || skip "dpkg-deb is not installed"
  "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(cat "$scratch/cpack.log")"
  local debs=("$scratch"/out/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
  local deb=${debs[0]}

  # Control data.
  local name field
  name=$(dpkg-deb -f "$deb" Package)
  [[ $name =~ ^[a-z0-9][a-z0-9+.-]+$ ]] || fail "bad package name '$name'"
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is $(dpkg-deb -f "$deb" Version), not $version"
  # The changelog it carries begins with this version's entry.
  [[ $(head -n 1 "$source/CHANGELOG") == "$name ($version) "* ]] ||
    fail "CHANGELOG's newest entry is not for $version: $(head -n 1 "$source/CHANGELOG")"
  if have dpkg; then
    [[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] ||
      fail "Architecture is $(dpkg-deb -f "$deb" Architecture)"
  fi
  [[ $(basename "$deb") == "${name}_${version}_$(dpkg-deb -f "$deb" Architecture).deb" ]] ||
    fail "the file is called $(basename "$deb")"
  [[ $(dpkg-deb -f "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "bad Maintainer line '$(dpkg-deb -f "$deb" Maintainer)'"
  for field in Section Priority Description Installed-Size; do
    [[ -n $(dpkg-deb -f "$deb" $field) ]] || fail "no $field field"
  done
  [[ $(dpkg-deb -f "$deb" Description | wc -l) -ge 3 ]] || fail "no long description"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local names
  names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
  for dep in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6; do
    grep -qxF "$dep" <<<"$names" || fail "Depends does not list $dep: $depends"
  done

  # Contents: all below /usr, owned by root, with the usual modes.
  local listing bad
  listing=$(dpkg-deb -c "$deb")
  bad=$(awk '$6 !~ /^\.\/(usr\/.*)?$/' <<<"$listing")
  [[ -z $bad ]] || fail "files outside /usr: $bad"
  bad=$(awk '$2 != "root/root"' <<<"$listing")
  [[ -z $bad ]] || fail "files not owned by root: $bad"
  bad=$(awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
             ($1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x") ||
             ($1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--")' <<<"$listing")
  [[ -z $bad ]] || fail "unusual modes: $bad"

  # Unpacked into a folder (never onto this machine), it holds the same tree
  # and both programs run from there.
  dpkg-deb -x "$deb" "$scratch/root" || fail "dpkg-deb -x failed"
  check_tree "$scratch/root/usr" "$source"
  if have file; then
    file "$scratch/root/usr/bin/tika" | grep -q 'not stripped' && fail "usr/bin/tika is not stripped"
  fi
  # Hardened as dpkg-buildflags asks (when the build had it): read-only
  # relocations, bound at start, fortified functions.
  if have readelf && grep -qx 'TU_HARDENED:INTERNAL=ON' "$build/CMakeCache.txt"; then
    for program in tika umzug; do
      f=$scratch/root/usr/bin/$program
      # Whole outputs first: grep -q ending a pipe early would fail it (pipefail).
      readelf -lW "$f" >"$scratch/segments"
      readelf -dW "$f" >"$scratch/dynamic"
      readelf -sW --dyn-syms "$f" >"$scratch/symbols"
      grep -q GNU_RELRO "$scratch/segments" || fail "$program has no RELRO segment"
      grep -qE '\((BIND_NOW|FLAGS_1)\).*NOW' "$scratch/dynamic" || fail "$program is not bound at start"
      grep -qE '__[a-z]+_chk@' "$scratch/symbols" || fail "$program uses no fortified functions"
    done
  fi
  # Debian's own checks: no errors and no warnings.
  if have lintian; then
    local report status
    report=$(lintian --fail-on error,warning "$deb" 2>&1)
    status=$?
    report=$(grep -v 'running with root privileges' <<<"$report")
    [[ $status -eq 0 ]] && ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian ($status): $report"
  else
    echo "lintian is not installed: its checks are skipped" >&2
  fi
  return 0
}

# Every source, build and script file names its licence with an SPDX line in
# its first three lines (after a #! line or a doctype, where there is one).
check_licence() {
  local src=$1 file missing=()
  while IFS= read -r -d '' file; do
    head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later' || missing+=("${file#"$src"/}")
  done < <(find "$src" \( -path "$src/build*" -o -path "$src/.git" -o -path "$src/fuzz/corpus" \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.in' -o -name '*.cmake' \
    -o -name CMakeLists.txt -o -name '*.sh' -o -name '*.py' -o -path "$src/.ci/run" \) -print0)
  ((${#missing[@]} == 0)) || fail "without an SPDX licence line: ${missing[*]}"
}

mode=${1:-}
shift || true
case $mode in
  man) check_man "$@" ;;
  desktop) check_desktop "$@" ;;
  tree) check_install "$@" ;;
  deb) check_deb "$@" ;;
  licence) check_licence "$@" ;;
  *) fail "unknown check '$mode'" ;;
esac
echo "OK: $mode"
