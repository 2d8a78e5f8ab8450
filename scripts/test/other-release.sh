#!/usr/bin/env bash
# Usage: scripts/test/other-release.sh [--remove | --mirror | --help]
#
# The test command on the other supported Debian release, in a chroot: on
# Debian 12 (bookworm) a Debian 13 (trixie) system, on Debian 13 a Debian 12
# one, made with Debian's own debootstrap (minimal variant) in
# build/chroot/RELEASE and kept there between runs. It is made again only
# when it is missing or stale: older than a week, or made from another
# mirror or recipe than this script's.
#
# Inside, scripts/test.sh runs on a copy of this checkout (build/ and .git
# left out) with the release's own compiler, libraries and packaging tools,
# all but the Windows and browser steps: the Windows program and the page
# are cross-built and tested once, on the host, whose release's source
# packages their libraries come from (the other release's are not all served by every mirror: a .dsc
# missing there would fail the step for want of a file, not of the program),
# and the arm64 step's unit tests run on one emulated processor, not four
# (the host's step has run the four on the same source; what differs here is
# the compiler and the libraries, which one pass meets), and the packages
# are not built a second time to compare (the host's step shows that a
# commit's packages are reproducible); its build trees stay in the chroot,
# so a later run builds only what changed. When the chroot holds the newer
# release, the package that the host's test command built (build/test) is
# then installed there with apt, checked with that release's lintian, run
# to its first frame and from its installed menu entry, and removed again.
#
# The chroot's /proc, /sys and /dev are bound in a mount namespace of this
# script's own, so they vanish with it however it ends, and build/ can always
# be removed safely. Needs root (through sudo when not root) and a Debian
# mirror: the one this machine's apt already uses (scripts/apt-sources.py
# reads it from the apt sources), or VELLACOR_DEBIAN_MIRROR when set; the
# step says which, and from where. VELLACOR_SKIP_OTHER_RELEASE=1 leaves the
# step out; --remove deletes the chroot; --mirror only says which mirror the
# step would use.
set -euo pipefail
cd "$(dirname "$0")/../.."

# Inside the chroot: the test command, then, when the chroot holds the newer
# release, the host's package.
inside() {
  echo "other Debian release: the test command on Debian $(cat /etc/debian_version)"
  scripts/test.sh
  [ "$1" = yes ] || return 0
  local deb
  deb=$(ls /root/host-package/vellacor_*.deb)
  echo "other Debian release: the host's package $(basename "$deb") on Debian $(cat /etc/debian_version)"
  scripts/install-missing.sh lintian
  lintian --fail-on error,warning --info --pedantic "$deb"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
  scripts/test/first-frame.sh /usr/bin/vellacor
  scripts/test/menu-launch.sh /
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vellacor
}
if [ "${1:-}" = --inside ]; then
  inside "$2"
  exit 0
fi

# Sets mirror and says where it comes from: a mirror named by the user wins,
# otherwise the Debian archive in this machine's apt sources, so that the
# chroot is fetched from where the machine already fetches its packages.
find_mirror() {
  if [ -n "${VELLACOR_DEBIAN_MIRROR:-}" ]; then
    mirror=$VELLACOR_DEBIAN_MIRROR
    echo "other Debian release: mirror $mirror, from VELLACOR_DEBIAN_MIRROR"
    return
  fi
  local found
  found=$(python3 scripts/apt-sources.py mirror) || {
    echo "other Debian release: no Debian mirror; name one with VELLACOR_DEBIAN_MIRROR" >&2
    exit 1
  }
  mirror=${found%% *}
  echo "other Debian release: mirror $mirror, from this machine's apt sources (${found#* })"
}

case ${1:-} in
  --help)
    sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
    exit 0
    ;;
  --mirror)
    find_mirror
    exit 0
    ;;
esac

if [ -n "${VELLACOR_SKIP_OTHER_RELEASE:-}" ]; then
  echo "other Debian release: skipped (VELLACOR_SKIP_OTHER_RELEASE is set)"
  exit 0
fi

# The releases the project supports, oldest first; each is tested in the
# other's chroot.
host_release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case $host_release in
  bookworm) release=trixie ;;
  trixie) release=bookworm ;;
  *)
    echo "other Debian release: skipped on ${host_release:-an unknown release} (only Debian 12 and 13 test each other)"
    exit 0
    ;;
esac
newer=$([ "$release" = trixie ] && echo yes || echo no)

chroot_dir=$PWD/build/chroot/$release
stamp=$chroot_dir/.vellacor-chroot
max_age_days=7

mounted_under() {  # DIR: whether anything is mounted at or below DIR
  findmnt -rn -o TARGET | grep -q -e "^$1\$" -e "^$1/"
}

remove_chroot() {
  if mounted_under "$chroot_dir"; then
    echo "other Debian release: something is mounted under $chroot_dir; not removing it" >&2
    exit 1
  fi
  rm -rf "$chroot_dir" "$chroot_dir.new"
}

# The recipe (set once the mirror is known): what a chroot was made from.
# Another one, or none, is stale.
stale() {
  [ -f "$stamp" ] || return 0
  [ "$(head -n 1 "$stamp")" = "$recipe" ] || return 0
  [ -n "$(find "$stamp" -mtime "+$((max_age_days - 1))")" ]
}

make_chroot() {
  echo "other Debian release: making a Debian $release system in $chroot_dir (debootstrap from $mirror)"
  scripts/install-missing.sh debootstrap rsync
  remove_chroot
  mkdir -p "$(dirname "$chroot_dir")"
  debootstrap --variant=minbase "$release" "$chroot_dir.new" "$mirror" >"$chroot_dir.log" 2>&1 \
    || { tail -n 20 "$chroot_dir.log" >&2; exit 1; }
  echo "$recipe" >"$chroot_dir.new/.vellacor-chroot"
  mv "$chroot_dir.new" "$chroot_dir"
}

# In the script's own mount namespace: binds what the chroot needs and runs
# the test command inside it.
in_namespace() {
  # The chroot's root is a mount point, as a system's root is: tools that
  # change the propagation of / (unshare --mount) need one.
  mount --bind "$chroot_dir" "$chroot_dir"
  for fs in proc sys dev; do
    mount --rbind "/$fs" "$chroot_dir/$fs"
  done
  chroot "$chroot_dir" /usr/bin/env -i \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-dumb}" VELLACOR_SKIP_OTHER_RELEASE=1 VELLACOR_SKIP_ARM64="${VELLACOR_SKIP_ARM64:-}" \
    VELLACOR_ARM64_ONE_PASS=1 VELLACOR_SKIP_WINDOWS=1 VELLACOR_SKIP_REPRODUCIBLE=1 VELLACOR_SKIP_WEB=1 \
    /root/vellacor/scripts/test/other-release.sh --inside "$newer"
}

case ${1:-} in
  --in-namespace)
    in_namespace
    exit 0
    ;;
  --remove)
    remove_chroot
    echo "other Debian release: removed $chroot_dir"
    exit 0
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "other Debian release: making and entering a chroot needs root; run as root, or skip it with VELLACOR_SKIP_OTHER_RELEASE=1" >&2
    exit 1
  }
  exec sudo --preserve-env=VELLACOR_DEBIAN_MIRROR,VELLACOR_SKIP_ARM64,TERM "$0" "$@"
fi

started=$(date +%s)
scripts/install-missing.sh python3
find_mirror
recipe="release=$release mirror=$mirror variant=minbase"
if stale; then
  make_chroot
else
  echo "other Debian release: reusing the Debian $release system in $chroot_dir"
fi
scripts/install-missing.sh rsync
rsync -a --delete --exclude=/build/ --exclude=/.git ./ "$chroot_dir/root/vellacor/"
rm -rf "$chroot_dir/root/host-package"
if [ "$newer" = yes ]; then
  mkdir -p "$chroot_dir/root/host-package"
  cp build/test/vellacor_*_"$(dpkg --print-architecture)".deb "$chroot_dir/root/host-package/"
fi
unshare --mount --propagation private "$0" --in-namespace
echo "other Debian release: Debian $release passed in $(($(date +%s) - started)) s;" \
  "the chroot takes $(du -sh "$chroot_dir" | cut -f1)"
