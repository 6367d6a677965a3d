#!/usr/bin/env bash
# Fails when one of the given test programs loads a movie or network library (FFmpeg, Qt
# Multimedia, Qt Network, the application's modules) or holds code of the windows: the shell's
# own units are meant to link the shell and the layers below it alone.
set -uo pipefail
modules='libQt6Multimedia|libQt6Network|libavformat|libavcodec|libavutil|libswscale|libswresample|libkelvorymedia|libkelvorynetwork'
windows='MainWin::|WindowInfo::|WindowQT::|AboutBoxWin::|UpdateWindow::|registerComposerHandlers|registerAboutHandlers|registerExportRun'
failed=0
for program in "$@"; do
  loaded=$(ldd "$program" | grep -E "$modules")
  if [ -n "$loaded" ]; then
    printf '%s loads:\n%s\n' "$program" "$loaded"
    failed=1
  fi
  held=$(nm -C --defined-only "$program" | grep -E "$windows" | head -5)
  if [ -n "$held" ]; then
    printf '%s holds windows code:\n%s\n' "$program" "$held"
    failed=1
  fi
done
exit $failed
