#!/usr/bin/env bash
# check-package.sh <package dir>: checks what the built Debian package holds and declares, runs lintian on it
# and, as root, installs and removes it in a private root for each way its question is answered.
set -euo pipefail
deb=$(ls "$1"/twqz*.deb)
work=$(mktemp -d "${TMPDIR:-/tmp}/twqz-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb --contents "$deb" >"$work/contents"
# Every program the core runs (twsubprocess beside it), the plug-in and the library it loads at run time.
for item in ./opt/twqz/bin/twqz_ovcore ./opt/twqz/bin/twsubprocess ./opt/twqz/bin/InstallOptionPaneQZ \
            ./opt/twqz/bin/Uninstaller ./opt/twqz/plugins/libtw_procs.so ./opt/twqz/lib/libovstd.so \
            ./opt/twqz/libs/libscrquery2.so ./opt/twqz/share/twqz/InstallOption_true.xml \
            ./opt/twqz/share/twqz/InstallOption_false.xml ./opt/twqz/share/twqz/uninstall \
            ./usr/share/doc/twqz/copyright ./usr/share/doc/twqz/changelog.gz; do
  grep -q " $item\$" "$work/contents" || { cat "$work/contents"; fail "the package lacks $item"; }
done
! grep -E "_double|_tests?\b|/bench" "$work/contents" || fail "the package holds test or benchmark files"
grep -q '^-rwxr-xr-x root/root .* ./opt/twqz/share/twqz/uninstall$' "$work/contents" || fail "the uninstall script is not root's 0755"
dpkg-deb -e "$deb" "$work/control"
for item in templates config postinst postrm; do
  [[ -f "$work/control/$item" ]] || fail "the package's control lacks $item"
done
# The libraries the binaries link, as dpkg-shlibdeps found them, beside debconf and the polkit tool.
depends=$(dpkg-deb -f "$deb" Depends)
for package in debconf pkexec libc6 libstdc++6 libtinyxml2 liblcms2 libsqlite3 libftdi1 libusb-1.0 \
               libpocofoundation libpoconet libssl zlib1g; do
  [[ ", $depends" == *", $package"* ]] || fail "Depends lacks $package: $depends"
done

if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown.
  status=0
  lintian --fail-on error --display-level ">=warning" "$deb" >"$work/lintian" 2>&1 || status=$?
  grep -v "root privileges" "$work/lintian" || true
  [[ $status -eq 0 ]] || fail "lintian reports errors"
else
  echo "lintian is not installed: its check skipped"
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "not root: installation into a private root skipped"
  exit 0
fi
# Each way of answering: noninteractive (the default holds), preseeded false, and asked in an interactive set-up
# at debconf's default priority, answered "no".
for way in default preseeded asked; do
  root="$work/root-$way"
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  # A root of its own has debconf's settings and databases.
  mkdir -p "$root/etc" "$root/var/cache/debconf"
  cp /etc/debconf.conf "$root/etc/debconf.conf"
  frontend=noninteractive answer=true
  case $way in
    preseeded)
      answer=false
      printf 'Name: twqz/check-updates\nTemplate: twqz/check-updates\nValue: false\nOwners: twqz\nFlags: seen\n\n' \
        >"$root/var/cache/debconf/config.dat" ;;
    asked) frontend=teletype answer=false ;;
  esac
  dpkg_in_root() {
    env -u DEBIAN_PRIORITY DEBIAN_FRONTEND=$frontend dpkg --instdir="$root" --admindir="$root/var/lib/dpkg" \
      --force-script-chrootless --force-depends "$@"
  }
  echo no | dpkg_in_root -i "$deb" >"$work/install-$way.log" 2>&1 || { cat "$work/install-$way.log"; fail "install ($way)"; }
  if [[ $way == asked ]]; then
    grep -q "Check for updates?" "$work/install-$way.log" || { cat "$work/install-$way.log"; fail "the question was not asked"; }
  fi
  options="$root/var/lib/VORA/Tintwise QZ"
  grep -q "<CheckUpdate>$answer</CheckUpdate>" "$options/InstallOption.xml" || { cat "$work/install-$way.log"; fail "InstallOption.xml is not the $answer variant ($way)"; }
  [[ ! -e "$options/InstallOption_true.xml" && ! -e "$options/InstallOption_false.xml" ]] || fail "a variant stayed ($way)"
  [[ -x "$root/opt/twqz/bin/twqz_ovcore" ]] || fail "the core host is not installed"
  dpkg_in_root --purge twqz >"$work/remove-$way.log" 2>&1 || { cat "$work/remove-$way.log"; fail "purge ($way)"; }
  [[ ! -e "$root/opt/twqz/bin/twqz_ovcore" && ! -e "$options/InstallOption.xml" ]] || fail "files stayed after the purge ($way)"
done
echo "package checked"
