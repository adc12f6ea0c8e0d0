#!/usr/bin/env bash
# check-package.sh <build dir> <cpack>: builds the Debian package from the build tree, checks what it holds and,
# as root, installs and removes it in a private root for each answer to its question.
set -euo pipefail
build=$1
cpack=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/twqz-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/twqz*.deb)
dpkg-deb --contents "$deb" >"$work/contents"
for item in ./opt/twqz/bin/twqz_ovcore ./opt/twqz/bin/InstallOptionPaneQZ ./opt/twqz/bin/Uninstaller \
            ./opt/twqz/plugins/libtw_procs.so ./opt/twqz/share/twqz/InstallOption_true.xml \
            ./opt/twqz/share/twqz/InstallOption_false.xml ./opt/twqz/share/twqz/uninstall; do
  grep -q " $item\$" "$work/contents" || { cat "$work/contents"; fail "the package lacks $item"; }
done
grep -q '^-rwxr-xr-x root/root .* ./opt/twqz/share/twqz/uninstall$' "$work/contents" || fail "the uninstall script is not root's 0755"
dpkg-deb -e "$deb" "$work/control"
for item in templates config postinst postrm; do
  [[ -f "$work/control/$item" ]] || fail "the package's control lacks $item"
done

if [[ $(id -u) -ne 0 ]]; then
  echo "not root: installation into a private root skipped"
  exit 0
fi
for answer in true false; do
  root="$work/root-$answer"
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  # A root of its own has debconf's settings and databases; the answer "false" is preseeded there.
  mkdir -p "$root/etc" "$root/var/cache/debconf"
  cp /etc/debconf.conf "$root/etc/debconf.conf"
  if [[ $answer == false ]]; then
    printf 'Name: twqz/check-updates\nTemplate: twqz/check-updates\nValue: false\nOwners: twqz\nFlags: seen\n\n' \
      >"$root/var/cache/debconf/config.dat"
  fi
  dpkg_in_root() {
    env DEBIAN_FRONTEND=noninteractive dpkg --instdir="$root" --admindir="$root/var/lib/dpkg" \
      --force-script-chrootless --force-depends "$@"
  }
  dpkg_in_root -i "$deb" >"$work/install-$answer.log" 2>&1 || { cat "$work/install-$answer.log"; fail "install ($answer)"; }
  options="$root/var/lib/VORA/Tintwise QZ"
  grep -q "<CheckUpdate>$answer</CheckUpdate>" "$options/InstallOption.xml" || { cat "$work/install-$answer.log"; fail "InstallOption.xml is not the $answer variant"; }
  [[ ! -e "$options/InstallOption_true.xml" && ! -e "$options/InstallOption_false.xml" ]] || fail "a variant stayed ($answer)"
  [[ -x "$root/opt/twqz/bin/twqz_ovcore" ]] || fail "the core host is not installed"
  dpkg_in_root --purge twqz >"$work/remove-$answer.log" 2>&1 || { cat "$work/remove-$answer.log"; fail "purge ($answer)"; }
  [[ ! -e "$root/opt/twqz/bin/twqz_ovcore" && ! -e "$options/InstallOption.xml" ]] || fail "files stayed after the purge ($answer)"
done
echo "package checked"
