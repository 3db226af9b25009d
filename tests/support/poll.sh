# The one way the shell tests wait for the window system or another process:
# polling for what they wait for up to a deadline, never a fixed pause, which
# a busy machine outlasts. Sourced by the tests.
#   wait_until MILLISECONDS COMMAND...  succeeds as soon as COMMAND does
#   holds_for MILLISECONDS COMMAND...   fails as soon as COMMAND does: for
#                                       what must not happen meanwhile
#   until_holds COMMAND...              waits up to 10 s for COMMAND, quietly;
#                                       if it never holds, runs it once more
#                                       with its words shown

now_ms() { local now=${EPOCHREALTIME/[.,]/}; echo $((now / 1000)); }

wait_until() {
  local end=$(($(now_ms) + $1))
  shift
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.05
  done
}

holds_for() {
  local end=$(($(now_ms) + $1))
  shift
  while [ "$(now_ms)" -lt "$end" ]; do
    "$@" || return 1
    sleep 0.05
  done
  "$@"
}

quietly() { "$@" >/dev/null 2>&1; }
until_holds() { wait_until 10000 quietly "$@" || "$@"; }
