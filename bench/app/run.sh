#!/bin/sh
# Start-up benchmark of the dialog: process start to dialog mapped, and peak memory, against a
# minimal GTK 3 program that maps one window of the same size, interleaved by compare-processes
# ROUNDS times on one private Xvfb (map-timer starts each program and reports what it saw). The
# baseline runs twice per round: empty ("baseline"), and with the same text and two buttons in
# GTK's default font ("same_text", the same content), which shows what the Japanese text itself
# costs. Also reports the processor time each uses in 1 s of waiting for input, and the peak
# memory both up to the window mapped and over the whole run, which includes what the tool
# prepares for Run while it waits.
# Targets: map time at most 1.1 times same_text's; peak memory up to the window mapped not
# above 1.31 times its.
# Usage: bench/app/run.sh BUILD_DIR [ROUNDS [OTHER]]     (BUILD_DIR e.g. build/release)
#   OTHER: another build's Tallyvane, measured as a side of its own in the same run ("other").
set -eu
build=${1:?usage: run.sh BUILD_DIR [ROUNDS [OTHER]]}
rounds=${2:-15}
other=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
text='現在、ご利用中の端末をQuillobar64を起動させる観点から調査いたします。端末のハードウエア情報の一部を開発メーカー側へ転送することに同意し、実行ボタンをクリックしてください。'
"$here/../../tests/support/display/with-xvfb" sh -c '
  build=$1; rounds=$2; text=$3; other=$4
  timer=$build/bench/app/map-timer
  app=$build/app/Tallyvane
  baseline=$build/bench/app/minimal-dialog
  # One run first, to learn the dialog size.
  size=$("$timer" 0.1 "$app" | sed -n "s/.*width=\([0-9]*\) height=\([0-9]*\).*/\1 \2/p")
  [ -z "$other" ] || set -- --figure "tallyvane.map_ms/other.map_ms" \
    --figure "tallyvane.mapped_peak_rss_kb/other.mapped_peak_rss_kb" \
    --figure "tallyvane.peak_rss_kb/other.peak_rss_kb" --reporting other "$timer" 1 "$other"
  exec "$build/bench/process/compare-processes" --rounds "$rounds" \
    --figure "tallyvane.map_ms/same_text.map_ms<=1.1" \
    --figure "tallyvane.mapped_peak_rss_kb/same_text.mapped_peak_rss_kb<=1.31" \
    --figure "tallyvane.peak_rss_kb/same_text.peak_rss_kb" \
    --figure "tallyvane.map_ms/baseline.map_ms" \
    --figure "tallyvane.peak_rss_kb/baseline.peak_rss_kb" \
    --reporting tallyvane "$timer" 1 "$app" \
    --reporting baseline "$timer" 1 "$baseline" $size \
    --reporting same_text "$timer" 1 "$baseline" $size "$text" "$@"
' sh "$build" "$rounds" "$text" "$other"
