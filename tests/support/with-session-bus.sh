#!/usr/bin/env bash
# Runs a program in a private D-Bus session bus of its own, with a throw-away
# home, so that a test can meet a key store without touching the user's.
#   with-session-bus.sh keyring PROGRAM [ARGS...]   a Secret Service (GNOME Keyring, unlocked)
#   with-session-bus.sh bare PROGRAM [ARGS...]      a bus on which nothing answers
# The bus starts no service by itself (no service files), so "bare" stays bare
# on a desktop too. Everything ends with the program: the bus, the keyring
# daemon and the home folder. QUORVEL_KEYSTORE_CASE tells the program which.
set -euo pipefail

[ $# -ge 2 ] || {
    echo "usage: $0 keyring|bare PROGRAM [ARGS...]" >&2
    exit 2
}
mode="$1"
shift
case "$mode" in
keyring | bare) ;;
*)
    echo "with-session-bus: unknown mode $mode" >&2
    exit 2
    ;;
esac
for tool in dbus-run-session gnome-keyring-daemon dbus-send; do
    command -v "$tool" >/dev/null || {
        echo "with-session-bus: $tool is missing (run scripts/setup-deps.sh)" >&2
        exit 1
    }
done

home="$(mktemp -d /tmp/quorvel-bus.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run" "$home/data" "$home/config"
cat >"$home/bus.conf" <<'XML'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML

export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export QUORVEL_KEYSTORE_CASE="$mode"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_KEYRING_CONTROL

# shellcheck disable=SC2016 # expanded by the inner shell
exec dbus-run-session --config-file="$home/bus.conf" -- bash -c '
set -euo pipefail
if [ "$QUORVEL_KEYSTORE_CASE" = keyring ]; then
    # A login keyring made and unlocked with a throw-away password, then the
    # Secret Service on the bus.
    printf "quorvel-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    gnome-keyring-daemon --start --components=secrets >/dev/null
    for _ in $(seq 100); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.ListNames 2>/dev/null | grep -q "org.freedesktop.secrets"; then
            break
        fi
        sleep 0.1
    done
fi
exec "$@"
' with-session-bus "$@"
