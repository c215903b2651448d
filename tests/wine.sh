#!/bin/sh
# Starts and stops the Wine prefix that the Windows build's tests run in:
# created once per test run, its server kept running in between.
# Usage: wine.sh start|stop     (WINEPREFIX names the prefix)
case $1 in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -k > /dev/null 2>&1 < /dev/null
    wineserver -p > /dev/null 2>&1 < /dev/null &&
      wineboot -i > "$WINEPREFIX.log" 2>&1 < /dev/null || { cat "$WINEPREFIX.log"; exit 1; } ;;
  stop)
    wineserver -k > /dev/null 2>&1 < /dev/null || true ;;
esac
