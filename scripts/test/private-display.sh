# Sourced by the scripts that run a program in an X server of their own
# (first-frame.sh, menu-launch.sh): waiting on a condition with a deadline,
# and starting that server. The sourcing script defines fail MESSAGE, which
# ends it, and removes the server in its own clean-up.

wait_for() {  # SECONDS WHAT COMMAND...: polls COMMAND until it succeeds
  local deadline=$(($(date +%s) + $1)) what=$2
  shift 2
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# Starts Xvfb on a display number it picks itself, which it writes into
# SCRATCH/display once it accepts clients; sets xvfb_pid and exports
# DISPLAY.
start_private_display() {  # SCRATCH
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$1/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  wait_for 30 "Xvfb" test -s "$1/display"
  DISPLAY=:$(head -n 1 "$1/display")
  export DISPLAY
}
