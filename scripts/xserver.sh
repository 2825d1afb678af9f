# Sourced by the run and test scripts: makes sure an X display is there.
# Starts a private Xvfb when DISPLAY is unset or does not answer; KALVOR_XVFB_PID names it.
kalvor_ensure_display() {
    if [ -n "${DISPLAY:-}" ]; then
        local d=${DISPLAY#*:}
        d=${d%%.*}
        if [ -S "/tmp/.X11-unix/X${d}" ]; then return 0; fi
    fi
    if ! command -v Xvfb >/dev/null 2>&1; then return 1; fi
    local n
    for n in $(seq 90 120); do
        [ -e "/tmp/.X${n}-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        KALVOR_XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 1 50); do
            if [ -e "/tmp/.X11-unix/X${n}" ]; then return 0; fi
            sleep 0.1
        done
        kill "$KALVOR_XVFB_PID" 2>/dev/null || true
    done
    return 1
}
kalvor_stop_display() {
    if [ -n "${KALVOR_XVFB_PID:-}" ]; then kill "$KALVOR_XVFB_PID" 2>/dev/null || true; fi
}
