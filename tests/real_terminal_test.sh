#!/bin/sh
# The real (ncurses) terminal under tmux: start QM as `make run` does, read
# the menu from the pane, choose entries, type a reply, press ESC and F8,
# leave.  Usage: real_terminal_test.sh BIN_DIR
set -u
bin=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed"; exit 77
fi
home=$(mktemp -d)
sock="qmtest$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAIL: $1"; echo "--- pane:"; tmux -L "$sock" capture-pane -p -t qm; exit 1; }
# Waits until the pane shows the text (up to 10 s).
expect() {
  i=0
  while [ $i -lt 100 ]; do
    tmux -L "$sock" capture-pane -p -t qm 2>/dev/null | grep -F -q -- "$1" && return 0
    sleep 0.1; i=$((i + 1))
  done
  fail "the pane never showed '$1'"
}
keys() { tmux -L "$sock" send-keys -t qm "$@"; }

# A brand-new installation directory starts with the installation screens,
# which write QM.SYS and go on to the menu program.
tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
  "env -u QM_KEYS -u QM_SCREEN QM_HOME=$home QM_DATE=03/15/87 TERM=xterm-256color $bin/QM QLGTEST; echo EXITED \$?; sleep 30"
expect "AUTO-INSTALL Utility"
expect "monochrome (single color) display screen (Y/N) ?"
keys N Enter
expect "color graphics display screen (Y/N) ?"
keys Y Enter
expect "F1 to redo the above configuration"
keys Enter
expect "Leave the Quillmark system"
[ "$(wc -c <"$home/QM.SYS")" -eq 1952 ] || fail "the installation did not write QM.SYS of 1952 bytes"
tmux -L "$sock" kill-server 2>/dev/null; sleep 0.5

tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
  "env -u QM_KEYS -u QM_SCREEN QM_HOME=$home QM_DATE=03/15/87 TERM=xterm-256color $bin/QM QLGTEST; echo EXITED \$?; sleep 30"
expect "QLGTEST 4.00"
expect "Return to Program Menu"
expect "03/15/87"

keys 1 Enter
expect "Type a number :"
# Typed UTF-8 becomes CP437 at the terminal: an en dash in its DOS form "-",
# a character no DOS byte stands for refused with the reason shown.
keys -l "7–日"
expect "Type a number : 7-"
expect "That character is not in the DOS character set: it cannot be stored."
keys BSpace BSpace
keys "150-" Enter
expect "Value =-150"
keys Enter
expect "Your choice :"

# ESC inside an option goes back to the menu.
keys 2 Enter
expect "Level 0 - continue"
keys Escape
expect "Your choice :"
keys 3 Enter
expect "Open files: 0"
keys Enter

# F8 changes the system date shown on the menu.
keys F8
expect "New date (MM/DD/YY) :"
keys "04/01/87" Enter
expect "04/01/87"

# Return to Program Menu hands over to QLG4, whose last entry leaves.
keys Down Down Down Down Down Down Down Down Down Enter
expect "QLG4 4.00"
keys Up Enter
expect "EXITED 0"

# The demo installation that `make run` uses: the menu program lists the
# installed programs; the chart listing asks for the client; ESC goes back.
tmux -L "$sock" kill-session -t qm
demo="$home/demo"
"$bin/gltool" demo "$demo" --date 03/15/87 >/dev/null || fail "gltool demo failed"
tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
  "env -u QM_KEYS -u QM_SCREEN QM_HOME=$demo QM_DATE=03/15/87 TERM=xterm-256color $bin/QM; echo EXITED \$?; sleep 30"
expect "QLG4 4.00"
expect "QLG413   Chart of accounts listing"
number=$(tmux -L "$sock" capture-pane -p -t qm | sed -n 's/^ *\([0-9]*\)\.  QLG413.*/\1/p')
[ -n "$number" ] || fail "no menu number for QLG413"
keys "$number" Enter
expect "QLG413 4.10"
keys 2 Enter
expect "Harbor Street Hardware"
keys Escape
expect "Print Chart of Accounts"
keys 3 Enter
expect "QLG4 4.00"
keys Up Enter
expect "EXITED 0"

# NO_COLOR: no colour at all, the highlighted menu entry in reverse video.
tmux -L "$sock" kill-session -t qm
tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
  "env -u QM_KEYS -u QM_SCREEN QM_HOME=$demo QM_DATE=03/15/87 NO_COLOR=1 TERM=xterm-256color $bin/QM; echo EXITED \$?; sleep 30"
expect "QLG4 4.00"
codes=$(tmux -L "$sock" capture-pane -e -p -t qm | grep -o "$(printf '\033')\[[0-9;]*m" | sort -u | tr -d '\033' | tr '\n' ' ')
echo "$codes" | grep -q -E '\[(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38;|48;)' && fail "colours with NO_COLOR: $codes"
echo "$codes" | grep -q -F '[7m' || fail "no reverse video with NO_COLOR: $codes"
keys Up Enter
expect "EXITED 0"

# Whatever ends a program gives the terminal back first: SIGTERM or SIGHUP
# sent to QM (passed on to the program that owns the terminal), and an
# error nothing caught.  The shell's stty after the end shows a terminal in
# its ordinary mode again (canonical input, echo), not the raw one.
for ending in TERM HUP fault; do
  tmux -L "$sock" kill-session -t qm
  rm -f "$home/stty.txt" "$home/qm.pid"
  tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
    "sh -c 'echo \$\$ >$home/qm.pid; exec env -u QM_KEYS -u QM_SCREEN QM_HOME=$home QM_DATE=03/15/87 TERM=xterm-256color $bin/QM QLGTEST 2>$home/stderr.txt'; echo EXITED \$?; stty -a >$home/stty.txt; sleep 30"
  expect "QLGTEST 4.00"
  expect "Your choice :"
  case $ending in
    fault) keys 10 Enter; want="the program ended on an error it could not handle: a fault for the test"; code=134 ;;
    TERM) kill -TERM "$(cat "$home/qm.pid")"; want="QM: ended by SIGTERM"; code=1 ;;
    HUP) kill -HUP "$(cat "$home/qm.pid")"; want="QM: the terminal has gone away (hang-up)"; code=1 ;;
  esac
  expect "EXITED $code"
  i=0; while [ ! -s "$home/stty.txt" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  grep -q -E '(^| )icanon' "$home/stty.txt" && grep -q -E '(^| )echo( |$)' "$home/stty.txt" ||
    fail "the terminal was left raw after $ending: $(cat "$home/stty.txt")"
  grep -q -F "$want" "$home/stderr.txt" || fail "no '$want' after $ending: $(cat "$home/stderr.txt")"
  tmux -L "$sock" capture-pane -p -t qm | grep -q -F "Your choice :" && fail "the program's screen stayed after $ending"
done

# A terminal without cursor addressing is refused with a message, before a
# session starts.
tmux -L "$sock" kill-session -t qm
tmux -L "$sock" new-session -d -s qm -x 100 -y 30 \
  "env -u QM_KEYS -u QM_SCREEN QM_HOME=$demo TERM=dumb $bin/QM; echo EXITED \$?; sleep 30"
expect "this terminal cannot show the suite's screens (TERM=dumb); use a terminal such as xterm"
expect "EXITED 4"
echo "ok"
