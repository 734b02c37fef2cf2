#!/bin/sh
# Runs a Windows program under Wine with the caller's prefix and display and keeps its exit
# status. Wine's error messages stay on, and a failure names the status: a test that could not
# even start leaves in its log why.
WINEDEBUG="${CORVANTA_WINEDEBUG:--all,err+all}"
export WINEDEBUG
wine "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "wine-run: wine $1 ended with exit status $status" >&2
fi
exit "$status"
