# Sourced by the Windows tests: what a test waits for is polled, never slept
# for, up to a deadline that only a fault reaches.

# Runs COMMAND until it succeeds, for at most SECONDS; its status is the last.
within() {  # seconds command...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# COMMAND polled quietly until it succeeds; if it never does, run once more
# with its words shown.
until_holds() {  # command...
  within 10 quietly "$@" || "$@"
}
quietly() { "$@" >/dev/null 2>&1; }
