#!/usr/bin/env bash
# Remakes the README's screen shots in docs/screens/ through the headless
# harness: each screen reached by a key script, shot, and stretched to the
# window's 4:3; then the contact sheet of them, each made a picture file
# first (docs/screens/sheet.png). Usage: tools/make-screenshots.sh
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$top/build/release"
"$top/tools/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release >&2
out="$top/docs/screens"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() { # name script
  local name=$1 script=$2
  "$build/zumbrix" --headless --drive "$work" --resources "$build/resources" \
    --keys "$script{shot $work/$name.png}" >/dev/null
  "$build/tools/zumbrix_shot43" "$work/$name.png" "$out/$name.png"
}

# A house drawn with the pencil, its walls filled with a pattern, and smoke
# from the spray: the picture the other shots start from.
house=" {Up}{Up}{Enter}"
house+="{4*6}{2*4}{Space}{6*12}{8*6}{4*12}{2*6}{Space}"   # the walls
house+="{8*6}{Space}999999333333{4*12}{Space}"       # the roof
house+="{6*6}{2*3}{Enter}4{Ins}"                          # walls filled with a pattern
house+="{Tab}{Tab}{9*3}{Space}{8*4}989{Space}"      # smoke from the spray

shoot title ""
shoot menu " "
shoot draw "$house{6*8}"
shoot help "$house{F1}"
shoot tiles "$house{Enter}"
shoot cad "$house{Esc}{Down}{Enter}{4*20}{2*6}{Enter}{6*30}0{8*5}0{4*30}0{6*15}{9*2}{6*12}{2*4}*6666"
shoot text "$house{Esc}{Enter}{Down*2}{Tab*10}Zumbrix{Enter}{Tab*10}{Ins}one picture, 640 x 200{Ins}"
# The shots as picture files, and their contact sheet.
mkdir "$work/pictures"
for shot in "$out"/*.png; do
  name=$(basename "$shot" .png)
  [ "$name" = sheet ] && continue
  "$build/zumbrix" convert --to picture "$shot" "$work/pictures/${name^^}.PIC"
done
"$build/zumbrix" sheet "$out/sheet.png" "$work/pictures"
echo "made $(ls "$work/pictures" | wc -l) shots and their sheet in $out" >&2
