#!/usr/bin/env bash
# Records a set of headless runs that reach every screen of the editor (the
# trace, PNG shots and memory and text dumps along the way, and the drive's
# files at the end), so that two builds can be compared byte for byte: a
# change that should not change what a person sees, hears or saves leaves
# every file the same.
#
# Usage: tools/compare-runs.sh record PROGRAM RESOURCES OUTDIR
#        tools/compare-runs.sh compare DIR1 DIR2
set -euo pipefail

house=" {Up}{Up}{Enter}"
house+="{4*6}{2*4}{Space}{6*12}{8*6}{4*12}{2*6}{Space}"
house+="{8*6}{Space}999999333333{4*12}{Space}"
house+="{6*6}{2*3}{Enter}4{Ins}"
house+="{Tab}{Tab}{9*3}{Space}{8*4}989{Space}"
# Saved as HOUSE.PIC, back on the menu with the star on the first item.
saved="$house{Esc}{Right}{Enter}HOUSE.PIC{Enter}"

# name|script: each run in a fresh drive; {shot s}, {mem m} and {text t}
# name checkpoints (the runner adds the run's folder).
runs=(
  "title|{text a}{shot b}"
  "menu-walk| {Right}{Right}{Right}{Down}{Down}{Left}{Up}{Up}{Up}{Up}{shot a}{text b}2486{ext 72}{ext 75}H"
  "menu-keys| {F2}{F2}{F3}{Down}{Enter}{text a}{Esc}{F4}{shot b}{F4}{F1}{text c}{Esc}<;{Esc}"
  "draw-pencil| {Up}{Up}{Enter}{shot a}{Space}{6*30}{2*5}{Home}{End}{PgUp}{PgDn}{shot b}{Space}{4*3}-{Space}{8*2}{mem c}{Esc}{text d}"
  "draw-brush| {Up}{Up}{Enter}{Tab}{shot a}{Space}{6*5}{Right*3}{2*2}{wait 5}{mem b}{Space}{9*40}{3*40}{shot c}"
  "draw-spray| {Up}{Up}{Enter}{Tab}{Tab}{shot a}{Space}{6*5}a{2*2}b{mem b}{Space}{S-Tab}{S-Tab}{shot c}{Esc}"
  "draw-fill-undo|$house{shot a}{Del}{shot b}.{mem c}{Enter}{text d}7{Ins}{shot e}{Enter}0{Space}6{Space}2{Space}{Enter}{Ins}{mem f}"
  "tiles|$house{Enter}{text a}0{text b}{Space}6{Space}3{Space}{Esc}{Enter}01{Space}{End}{Space}{Enter}{4*3}{Ins}{mem c}{Enter}5{Ins}{shot d}"
  "block-tool|$house/{shot a}{6*5}{2*3}{mem b}{Enter}{shot c}{4*20}{Space}{mem d}/{6*3}{2*2}*{shot e}/{3*4}+/{1*2}-/{Left*4}{Ins}{shot f}{6*50}{2*30}{Space}/{9*2}.{Esc}{mem g}"
  "block-keys|$house/{F1}{text a}{Esc}{F2}{F2}{F3}{Right}{Enter}{6*4}/R{6*9}{Space}/S{Esc}{mem b}"
  "cut-out|$saved{Up}{Up}{Enter}*{text a}NOPE.PIC{Enter}{text b} HOUSE.PIC{Enter}{shot c}{6*10}{2*5}{Space}{6*8}{2*6}{shot d}{Enter}{shot e}{4*30}{Space}{mem f}*{Enter}{shot g}"
  "cad|$house{Esc}{Down}{Enter}{shot a}{4*20}{2*6}{Enter}{6*30}0{8*5}0{4*30}{Space}{shot b}/{shot c}/{mem d}.{shot e}.{Del}{Ins}-{6*5}0+{F1}{text f}{Esc}{F3}{Right}{Enter}{F4}{mem g}{Esc}"
  "circle|$house{Esc}{Down}{Enter}*{shot a}6666{Right}{Left}{Left}8{Up}{Up}2{Down}{shot b}{F1}{text c}{Esc} {mem d}**{4*20}{Esc}{shot e}.{mem f}"
  "text-entry|$house{Esc}{Enter}{shot a}{Down*2}{Tab*10}Zumbrix{Enter}{Tab*10}{Ins}one picture{Ins}{shot b}{BS}{BS}{Home}{End}{PgUp}{PgDn}{S-Tab}{Left}{Right}{Up}{Down}{F1}{text c}{Esc}{F2}{F2}{F3}{Right}{Enter}{Del}{shot d}{Del}{F4}{mem e}{Esc}"
  "save-load|$saved{text a}{Right}{Enter}HOUSE.PIC{Enter}{text b}Y{Right}{Right}{Enter}{text c}HOUSE.PIC{Enter}{Up}{Up}{Enter}{shot d}{Esc}{Right}{Right}{Enter}Y{text e}NOFILE{Enter}{text f}{Right}{Right}{Enter}Y{text g}{Enter}"
  "print|$house{Esc}{Down}{Right}{Right}{Enter}{shot a}xy {Down}{Right}{Right}{Enter}{Esc}{text b}"
  "magnify|$house{Esc}{Up}{Up}{Left}{Enter}{shot a}66662222{shot b}{Up}{Left}4444{Right}{Down}8888 {shot c}{text d}"
  "magnify-esc| {Up}{Up}{Left}{Enter}{Esc}{text a}"
  "viewer-empty| {Up}{Up}{Right}{Enter}{text a} {text b}"
  "viewer|$saved{Up}{Up}{Right}{Enter}{shot a}{Space}{shot b}{Right}{Left}{PgDn}{PgUp}{Esc}{text c}"
  "directory|$saved{Up}{Enter}{text a} {text b}"
  "shell| {Up}{Right}{Enter}echo zumbrix-shell{Enter}{text a}exit{Enter}{text b} {text c}"
  "restart|$house{Esc}{Down}{Right}{Enter}{text a}N{Down}{Right}{Enter}Y{text b} {text c}"
  "exit-no|$house{Esc}{Up}{Left}{Enter}{text a}N{text b}"
  "exit-yes|$house{Esc}{Up}{Left}{Enter}Y"
  "typed-ahead| {ahead {Up}{Up}{Enter}66666666}{wait 3}{shot a}{ahead 4444{Esc}}{wait 2}{text b}"
)

record() {
  local program resources out
  program=$(realpath "$1")
  resources=$(realpath "$2")
  mkdir -p "$3"
  out=$(realpath "$3")
  for entry in "${runs[@]}"; do
    local name=${entry%%|*} script=${entry#*|}
    local dir="$out/$name" drive state
    mkdir -p "$dir"
    drive=$(mktemp -d)
    # What the program remembers between runs stays out of the drive and
    # out of the user's own state.
    state=$(mktemp -d)
    # Checkpoints and the at-end dumps go into the run's folder.
    script=$(printf '%s' "$script" | sed -E "s#\\{(shot|mem|text) ([a-z])\\}#{\\1 $dir/\\2}#g")
    local status=0
    (cd "$drive" && SHELL=/bin/sh HOME="$drive" XDG_STATE_HOME="$state" "$program" --headless --drive "$drive" \
      --resources "$resources" --keys "$script" --trace "$dir/trace" \
      --at-end "{shot $dir/end.png}{mem $dir/end.mem}{text $dir/end.txt}" \
      >"$dir/stdout" 2>"$dir/stderr") || status=$?
    echo "$status" >"$dir/status"
    # Where the drive is differs from run to run: a kept picture's line names it.
    sed -i "s#$drive/#DRIVE/#g" "$dir/stderr"
    (cd "$drive" && find . -type f -print0 | sort -z | xargs -0 -r sha256sum) >"$dir/drive"
    rm -rf "$drive" "$state"
  done
  # The free space dir reports is the host disk's, not the program's.
  grep -rlZ 'bytes free' "$out" | xargs -0 -r sed -i -E 's/[0-9]+ bytes free/N bytes free/'
  # Resource screens that are missing or damaged.
  local empty damaged
  empty=$(mktemp -d)
  damaged=$(mktemp -d)
  cp "$resources"/* "$damaged"/ 2>/dev/null || true
  printf 'not a screen' >"$damaged/zumb.002"
  local extra=("no-resources|$empty| " "damaged-help|$damaged| {Up}{Up}{Enter}{Space}{6*20}{F1}{text a}N{text b}")
  for entry in "${extra[@]}"; do
    local name=${entry%%|*} rest=${entry#*|}
    local res=${rest%%|*} script=${rest#*|}
    local dir="$out/$name" drive status=0
    mkdir -p "$dir"
    drive=$(mktemp -d)
    script=$(printf '%s' "$script" | sed -E "s#\\{(shot|mem|text) ([a-z])\\}#{\\1 $dir/\\2}#g")
    (cd "$drive" && XDG_STATE_HOME="$drive/.state" "$program" --headless --drive "$drive" \
      --resources "$res" --keys "$script" \
      --trace "$dir/trace" --at-end "{shot $dir/end.png}{mem $dir/end.mem}{text $dir/end.txt}" \
      >"$dir/stdout" 2>"$dir/stderr") || status=$?
    echo "$status" >"$dir/status"
    rm -rf "$drive"
  done
  rm -rf "$empty" "$damaged"
  echo "recorded $(find "$out" -type f | wc -l) files of ${#runs[@]} + ${#extra[@]} runs in $out"
}

case ${1:-} in
  record) record "$2" "$3" "$4" ;;
  compare)
    differences=$(diff -r -q "$2" "$3" || true)
    if [ -n "$differences" ]; then
      printf '%s\n' "$differences" | head -n 40
      echo "$(printf '%s\n' "$differences" | wc -l) differences"
      exit 1
    fi
    echo "the same: $(find "$2" -type f | wc -l) files"
    ;;
  *)
    sed -n '2,10p' "$0" >&2
    exit 2
    ;;
esac
