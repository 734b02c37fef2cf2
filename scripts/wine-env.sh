# Sourced by the scripts: a Wine prefix of the project's own, a virtual X display when there is
# none, and a running wineserver so every Wine process starts in a fraction of a second.
# Everything started here is stopped by corvanta_wine_stop (the scripts trap EXIT on it).

# corvanta_wine_prefix <root>: the project's Wine prefix, made when it does not exist yet. It needs
# no display, so a first run can make it in the background while it builds.
corvanta_wine_prefix() {
  export WINEPREFIX=${CORVANTA_WINEPREFIX:-$1/build/wineprefix}
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer prompts
  # Chinese texts render once the prefix is made under a Chinese UTF-8 locale.
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
}

corvanta_wine_start() {
  local root=$1
  CORVANTA_XVFB_PID=
  if [ -z "${DISPLAY:-}" ] || [ "${CORVANTA_XVFB:-}" = 1 ]; then
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    CORVANTA_XVFB_PID=$!
    # Xvfb writes its display number once it accepts connections.
    local i number=
    for i in $(seq 1 200); do
      number=$(head -n1 "$fd_file")
      [ -n "$number" ] && break
      kill -0 "$CORVANTA_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$fd_file"
    if [ -z "$number" ]; then
      echo "wine: the virtual display (Xvfb) did not start" >&2
      return 1
    fi
    export DISPLAY=":$number"
  fi
  corvanta_wine_prefix "$root"
  # Debian's Wine looks for its own fonts where they are not, so without this copy the caption
  # buttons come out as the letters of the Marlett font's stand-in.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  # Run in the foreground, the server returns once it listens. Started in the background, it
  # could lose the race to the first program below, which then started a server of its own that
  # shuts down whenever no program runs, so each test would start and stop its own server.
  if ! wineserver -p >/dev/null 2>&1 < /dev/null; then
    echo "wine: a Wine server already runs for $WINEPREFIX; sharing it" >&2
  fi
  # The first program that touches the window system makes Wine start its desktop and services.
  # Start them here, detached from our output: a test that started them would leave them holding
  # its output pipe, and ctest would wait for that pipe until the test times out.
  wine rundll32.exe user32.dll,GetSystemMetrics >/dev/null 2>&1 < /dev/null || true
  # On the virtual display, which has no window manager, Wine draws every window's caption and
  # frame itself (otherwise it also waits about 2 s on each window it destroys). On a desktop the
  # window manager must frame and move the windows, so the setting goes.
  local x11='HKCU\Software\Wine\X11 Driver'
  if [ -n "$CORVANTA_XVFB_PID" ]; then
    wine reg add "$x11" /v Managed /d N /f >/dev/null 2>&1 < /dev/null || true
  else
    wine reg delete "$x11" /v Managed /f >/dev/null 2>&1 < /dev/null || true
  fi
  # Linux has none of the Chinese faces the program asks for; WenQuanYi Micro Hei draws them
  # cleanly at 12 pixels, where Wine's default stand-in loses strokes. 微软雅黑 is asked for in
  # bold, which Micro Hei only fakes, a pixel wider per character than a real bold face: Noto
  # Sans CJK has one.
  local face
  for face in 宋体 新宋体 SimSun NSimSun; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f \
      >/dev/null 2>&1 < /dev/null || true
  done
  for face in 微软雅黑 "Microsoft YaHei"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "Noto Sans CJK SC" /f \
      >/dev/null 2>&1 < /dev/null || true
  done
}

corvanta_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${CORVANTA_XVFB_PID:-}" ]; then
    kill "$CORVANTA_XVFB_PID" 2>/dev/null || true
    wait "$CORVANTA_XVFB_PID" 2>/dev/null || true
  fi
}

# corvanta_wait_window <title> <seconds>: waits for a top-level window of exactly that title on
# $DISPLAY and prints its X window id; fails when none has appeared in time.
corvanta_wait_window() {
  local title=$1 deadline=$((SECONDS + $2)) id
  while [ "$SECONDS" -lt "$deadline" ]; do
    id=$(xwininfo -name "$title" 2>/dev/null | awk '/Window id:/ { print $4; exit }')
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

# corvanta_capture <png> [window id]: saves the window, or the whole screen, as a PNG.
corvanta_capture() {
  local png=$1 window=${2:-root}
  mkdir -p "$(dirname "$png")"
  import -window "$window" "$png"
}
