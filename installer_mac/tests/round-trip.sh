#!/usr/bin/env bash
# round-trip.sh <build dir> <package dir>: the package on this machine as a new user meets it. Installs it with
# dpkg, answers its question again through dpkg-reconfigure, starts the installed core host and talks to it,
# then removes it with the installed Uninstaller (authorised by a stand-in that runs the script as root) and
# checks that nothing of it is left. Exits 77 (skipped) where it cannot run; leaves the machine as it found it,
# also when it fails.
set -euo pipefail
build=$1
deb=$(ls "$2"/twqz*.deb)
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "installing a package on this machine needs root"
for tool in dpkg dpkg-query dpkg-reconfigure debconf-show debconf-communicate; do
  command -v "$tool" >/dev/null || skip "no $tool on this machine"
done
package_status() { dpkg-query -W -f='${db:Status-Status}' twqz 2>/dev/null || true; }
state=$(package_status)
[[ -z $state || $state == not-installed ]] || skip "twqz is on this machine already ($state); the test would remove it"
options="/var/lib/VORA/Tintwise QZ"
for path in /opt/twqz "$options" /usr/share/doc/twqz /usr/share/lintian/overrides/twqz; do
  [[ ! -e $path ]] || skip "$path exists already; the test would remove it"
done

opt_existed=$([[ -d /opt ]] && echo yes || true)
vora_existed=$([[ -d /var/lib/VORA ]] && echo yes || true)
shared_existed=$([[ -e /var/tmp/twqz-shared ]] && echo yes || true)
work=$(mktemp -d "${TMPDIR:-/tmp}/twqz-round-trip-XXXXXX")
core_pid=""
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  if [[ -n $core_pid ]] && kill -0 "$core_pid" 2>/dev/null; then
    kill -KILL "$core_pid" 2>/dev/null || true
    wait "$core_pid" 2>/dev/null || true
  fi
  [[ ! -d /opt/twqz ]] || chmod 0755 /opt/twqz
  state=$(package_status)
  if [[ -n $state && $state != not-installed ]]; then
    echo "cleaning up: purging twqz ($state)"
    # A removal killed midway may still be ending: dpkg waits for its lock.
    dpkg_waiting --purge --force-remove-reinstreq twqz || { echo "FAIL: twqz could not be purged" >&2; status=1; }
  fi
  rm -rf /opt/twqz "$options" /usr/share/doc/twqz /usr/share/lintian/overrides/twqz
  [[ -n $vora_existed ]] || rmdir /var/lib/VORA 2>/dev/null || true
  [[ -n $shared_existed ]] || rm -rf /var/tmp/twqz-shared
  [[ -z $opt_existed || -d /opt ]] || install -d -m 0755 /opt
  # Questions a broken installation may have left behind.
  echo PURGE | debconf-communicate twqz >/dev/null 2>&1 || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# dpkg waits for a lock another package tool holds, up to a minute.
dpkg_waiting() {
  local i
  for i in $(seq 60); do
    if DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-noninteractive} dpkg "$@" >"$work/dpkg.log" 2>&1; then
      return 0
    fi
    grep -q "lock" "$work/dpkg.log" || { cat "$work/dpkg.log"; return 1; }
    sleep 1
  done
  cat "$work/dpkg.log"
  return 1
}
variant() { sed -n 's:.*<CheckUpdate>\(.*\)</CheckUpdate>.*:\1:p' "$options/InstallOption.xml" 2>/dev/null || true; }

echo "== dpkg -i $(basename "$deb") (noninteractive)"
dpkg_waiting -i "$deb" || fail "the package did not install"
[[ $(package_status) == installed ]] || fail "dpkg -s does not report twqz installed: $(package_status)"
[[ $(variant) == true ]] || fail "a noninteractive install did not keep the default answer (yes): $(variant)"
[[ ! -e "$options/InstallOption_true.xml" && ! -e "$options/InstallOption_false.xml" ]] || fail "a variant stayed"
# Every user's locks go into one folder that is root's and sticky.
if [[ -z $shared_existed ]]; then
  for shared in /var/tmp/twqz-shared /var/tmp/twqz-shared/VORA; do
    [[ $(stat -c '%U %a' "$shared") == "root 1777" ]] || fail "$shared is not root's with mode 1777: $(stat -c '%U %a' "$shared")"
  done
fi
# Everything installed finds every library it links.
for file in /opt/twqz/bin/* /opt/twqz/lib/* /opt/twqz/libs/* /opt/twqz/plugins/*; do
  if ldd "$file" 2>&1 | grep "not found"; then
    fail "$file does not find a library it links"
  fi
done

echo "== dpkg-reconfigure twqz (asked, answered no, then yes)"
for answer in no yes; do
  echo "$answer" | env -u DEBIAN_PRIORITY DEBIAN_FRONTEND=teletype dpkg-reconfigure twqz >"$work/reconfigure.log" 2>&1 ||
    { cat "$work/reconfigure.log"; fail "dpkg-reconfigure"; }
  grep -q "Check for updates?" "$work/reconfigure.log" || { cat "$work/reconfigure.log"; fail "reconfiguring did not ask"; }
  expected=$([[ $answer == yes ]] && echo true || echo false)
  [[ $(variant) == "$expected" ]] || fail "InstallOption.xml holds $(variant) after answering $answer"
done

echo "== the installed core host"
home="$work/home"
mkdir -p "$home"
export TWQZ_HOME="$home" TWQZ_SIM_DIR="$work/sim" TWQZ_SHARED_DIR="$work/shared" TWQZ_COMMON_DATA_DIR="$work/common"
export XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" TWQZ_COLORSYNC_DIR="$work/colorsync"
/opt/twqz/bin/twqz_ovcore -p 47600 >"$work/core.log" 2>&1 &
core_pid=$!
for _ in $(seq 200); do
  [[ -s "$home/.org.twqz.twqz_ovcore" ]] && break
  kill -0 "$core_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -s "$home/.org.twqz.twqz_ovcore" ]] || { cat "$work/core.log"; fail "the installed core did not publish its port"; }
client() { timeout 30 "$build/bin/flexclient" -m twqz_ovcore "$@"; }
client Version >"$work/version.log" 2>&1 || { cat "$work/version.log"; fail "Version"; }
grep -qF '< strings Return "Version" "ovframe" "65536"' "$work/version.log" || { cat "$work/version.log"; fail "no Version answer"; }
cat "$work/version.log"
# The plug-in was loaded from the package's plugins folder.
client -b -r ReturnFlexTWGetCMMs FlexTWGetCMMs >"$work/plugin.log" 2>&1 || { cat "$work/plugin.log" "$work/core.log"; fail "the plug-in does not answer"; }
grep -q '^< bytes ReturnFlexTWGetCMMs' "$work/plugin.log" || { cat "$work/plugin.log"; fail "no answer from the plug-in"; }
kill -TERM "$core_pid"
core_status=0
wait "$core_pid" || core_status=$?
core_pid=""
[[ $core_status -eq 0 ]] || { cat "$work/core.log"; fail "the core host ended with status $core_status"; }
# The helper the core starts for display profiles runs from the package: it assigns a profile and reads it back.
profile=$(ls /usr/share/color/argyll/ref/sRGB.icm /usr/share/color/icc/*.ic[cm] 2>/dev/null | head -n 1 || true)
if [[ -n $profile ]]; then
  /opt/twqz/bin/twsubprocess ApplyICCProfile 20000001 RK111 "$profile" || fail "the installed twsubprocess did not apply $profile"
  [[ $(/opt/twqz/bin/twsubprocess GetICCProfile 20000001 RK111 -) == "$profile" ]] || fail "the installed twsubprocess did not read $profile back"
else
  echo "no ICC profile on this machine: the helper's check skipped"
fi
unset TWQZ_HOME TWQZ_SIM_DIR TWQZ_SHARED_DIR TWQZ_COMMON_DATA_DIR XDG_CONFIG_HOME XDG_DATA_HOME TWQZ_COLORSYNC_DIR

# The authoriser in pkexec's place: records its call and runs the script as root, as pkexec would.
calls="$work/calls"
printf '#!/bin/sh\necho "$@" >> "%s"\nexec "$@"\n' "$calls" >"$work/authorise"
chmod 0755 "$work/authorise"
uninstaller() { printf "$1" | TWQZ_PKEXEC="$work/authorise" timeout 300 /opt/twqz/bin/Uninstaller >"$work/uninstaller.log" 2>&1; }
still_installed() {
  [[ $(package_status) == installed && -x /opt/twqz/bin/twqz_ovcore && -f "$options/InstallOption.xml" ]]
}

echo "== Uninstaller, Cancel"
uninstaller 'c\n' || { cat "$work/uninstaller.log"; fail "Cancel did not end with status 0"; }
[[ ! -e $calls ]] || fail "Cancel ran the authoriser"
still_installed || fail "Cancel changed the installation"

echo "== Uninstaller with /opt/twqz writable by others"
chmod 0777 /opt/twqz
uninstaller 'u\nc\n' || true
chmod 0755 /opt/twqz
grep -q "Nothing was run: the folder /opt/twqz above /opt/twqz/share/twqz/uninstall" "$work/uninstaller.log" ||
  { cat "$work/uninstaller.log"; fail "the untrusted script was not refused"; }
[[ ! -e $calls ]] || fail "an untrusted script was run"
still_installed || fail "a refused removal changed the installation"

echo "== Uninstaller, Uninstall"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's:^\.::' >"$work/contents"
uninstaller 'u\n' || { cat "$work/uninstaller.log"; fail "the Uninstaller did not end with status 0"; }
cat "$work/uninstaller.log"
[[ $(tail -n 1 "$work/uninstaller.log") == "Tintwise QZ was removed." ]] || fail "the last message does not say it was removed"
[[ $(wc -l <"$calls") -eq 1 ]] || fail "the authoriser was not called once: $(cat "$calls")"
state=$(package_status)
[[ -z $state || $state == not-installed ]] || fail "dpkg still knows twqz: $state"
[[ ! -e /opt/twqz ]] || fail "/opt/twqz is still there: $(find /opt/twqz | head)"
[[ ! -e "$options/InstallOption.xml" && ! -e "$options" ]] || fail "the option folder is still there"
while read -r path; do
  [[ $path == */ ]] && continue
  [[ ! -e $path ]] || fail "$path is still there"
done <"$work/contents"
[[ -n $shared_existed || ! -e /var/tmp/twqz-shared ]] || fail "the shared lock folder is still there"
[[ -z $(debconf-show twqz 2>/dev/null) ]] || fail "debconf still holds twqz's question"
! grep -qs '^Name: twqz/' /var/cache/debconf/templates.dat || fail "debconf still holds twqz's template"
echo "round trip done"
