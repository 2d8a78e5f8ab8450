"""The viewer under a real memory limit: moved into a memory cgroup of its
own, it is asked for larger grids. Under overcommit no allocation fails
there; without its own check the viewer would be ended by the kernel's
out-of-memory killer. It must stay alive, refuse each grid that does not fit
with one line on standard error, take each grid that does, keep drawing, and
end with status 0 on Escape:
- in a cgroup of a few hundred MiB, every larger grid up to the largest;
- the same where the cgroup's hierarchy is mounted twice and the mount
  listed first shows another part of it (the viewer runs in a mount
  namespace of its own, where the mounts are arranged so);
- '+' to 32768 in a cgroup a little above the peak that '+' was measured to
  take in an unlimited one, and in one a little below it (where the machine
  has the memory for 32768 at all);
- in 700 MiB, 8192 taken and 16384 refused.

The cgroups are made below the test's own memory cgroup (v2 where the
unified hierarchy has the memory controller, else v1) and removed
afterwards. Where the machine does not let a test make one, the test is
skipped, saying why."""

import os
import re
import stat
import tempfile
import unittest

import viewer_process as process

LIMIT = 256 * 1024 * 1024

# Doublings from 128 to 16384, and to 32768.
PRESSES = 7
PRESSES_TO_32768 = 8
# Computing and compiling the grid of 32768 takes tens of seconds on a
# loaded machine.
LARGE_GRID_TIMEOUT = 300.0

REFUSAL = re.compile(r"vellacor: grid (\d+) x (\d+) refused: it needs (\d+) MiB, (\d+) MiB available")


def mounts():
    """(mount point, root, type, super options) of every cgroup mount."""
    found = []
    with open("/proc/self/mountinfo") as f:
        for line in f:
            fields = line.split()
            after = fields[fields.index("-") + 1:]
            if after[0] in ("cgroup", "cgroup2"):
                found.append((fields[4], fields[3], after[0], after[2].split(",")))
    return found


def own_cgroup(unified):
    with open("/proc/self/cgroup") as f:
        for line in f:
            ident, controllers, path = line.rstrip("\n").split(":", 2)
            if (unified and ident == "0" and not controllers) or (not unified and "memory" in controllers.split(",")):
                return path
    return None


def under(mount_point, root, path):
    if root != "/" and path != root and not path.startswith(root + "/"):
        return None
    return mount_point + path[len(root):] if root != "/" else mount_point + path


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def read(path):
    with open(path) as f:
        return f.read()


class MemoryCgroup:
    """A memory cgroup with a limit of its own (none where `limit` is None);
    skips the test where none can be made. `name` tells sibling cgroups of
    one test apart."""

    def __init__(self, test, limit, name="viewer"):
        self.test = test
        self.limit = limit
        self.name = name
        self.path = None
        self.unified = False
        self.mount_point = None

    def __enter__(self):
        reasons = []
        for mount_point, root, kind, options in mounts():
            unified = kind == "cgroup2"
            if unified:
                try:
                    controllers = read(os.path.join(mount_point, "cgroup.controllers")).split()
                except OSError:
                    controllers = []
                if "memory" not in controllers:
                    reasons.append(f"{mount_point}: the unified hierarchy has no memory controller")
                    continue
            elif "memory" not in options:
                continue
            own = own_cgroup(unified)
            parent = under(mount_point, root, own) if own else None
            if parent is None:
                reasons.append(f"{mount_point}: this process's cgroup {own} is not under the mount")
                continue
            try:
                self._make(parent, unified)
                self.mount_point = mount_point
                return self
            except OSError as error:
                reasons.append(f"{mount_point}: cannot make a memory cgroup below {parent}: {error}")
                self._remove()
        self.test.skipTest("no memory cgroup can be made here: " + ("; ".join(reasons) or "no memory hierarchy"))

    def _make(self, parent, unified):
        if unified:
            # The memory controller must reach the new cgroup from its parent.
            if "memory" not in read(os.path.join(parent, "cgroup.subtree_control")).split():
                write(os.path.join(parent, "cgroup.subtree_control"), "+memory")
        self.path = os.path.join(parent, f"vellacor-e2e-{os.getpid()}-{self.name}")
        os.mkdir(self.path)
        self.unified = unified
        if self.limit is not None:
            write(self.file("memory.max" if unified else "memory.limit_in_bytes"), str(self.limit))

    def file(self, name):
        return os.path.join(self.path, name)

    def move(self, pid):
        write(self.file("cgroup.procs"), str(pid))

    def peak(self):
        """The most memory the cgroup has held."""
        return int(read(self.file("memory.peak" if self.unified else "memory.max_usage_in_bytes")))

    def oom_kills(self):
        """How often the kernel's out-of-memory killer struck in the cgroup,
        where the kernel tells."""
        name = "memory.events" if self.unified else "memory.oom_control"
        for line in read(self.file(name)).splitlines():
            key, value = line.split()
            if key == "oom_kill":
                return int(value)
        return None

    def _remove(self):
        if self.path and os.path.isdir(self.path):
            os.rmdir(self.path)
        self.path = None

    def __exit__(self, *exc):
        self._remove()


MiB = 1 << 20

# How far above and below the measured peak of '+' to 32768 the limits lie.
MARGIN = 64 * MiB


def press_plus(viewer, presses):
    """Presses '=' (the '+' command without Shift) `presses` times; returns
    the sizes it took and the sizes it was refused."""
    size, taken, refused = 128, [], []
    for _ in range(presses):
        compiled = viewer.compilations()
        viewer.key("equal", timeout=LARGE_GRID_TIMEOUT)
        if viewer.compilations() > compiled:
            size *= 2
            taken.append(size)
        else:
            refused.append(size * 2)
    return taken, refused


def plus_in(test, limit, presses, name="viewer"):
    """Starts the viewer, moves it into a cgroup of `limit` bytes (None: no
    limit) and presses '+' `presses` times. Returns (taken, refused, standard
    error, exit status on Escape, peak of the cgroup, OOM kills)."""
    with MemoryCgroup(test, limit, name) as group, process.XServer() as x, \
            process.Viewer(x, traced=False) as viewer:
        viewer.start()
        group.move(viewer.viewer_pid())
        taken, refused = press_plus(viewer, presses)
        status = viewer.quit()
        return taken, refused, viewer.errors(), status, group.peak(), group.oom_kills()


def reordering_mounts(directory, other, mount_point, unified):
    """A script that runs a program in a mount namespace of its own, where the
    memory hierarchy is mounted again at `mount_point`, after a bind mount of
    the cgroup `other`: the first mount of the hierarchy listed then shows
    another cgroup than the viewer's."""
    path = os.path.join(directory, "reordered")
    bind = os.path.join(directory, "other")
    os.mkdir(bind)
    kind = "-t cgroup2" if unified else "-t cgroup -o memory"
    with open(path, "w") as f:
        f.write("#!/bin/sh\n"
                f'exec unshare --mount --propagation private sh -c \'mount --bind "{other}" "{bind}" && '
                f'umount -l "{mount_point}" && mount {kind} none "{mount_point}" && exec "$0" "$@"\' '
                f'"{process.viewer_binary()}" "$@"\n')
    os.chmod(path, stat.S_IRWXU)
    return path


def memory_mounts_seen(pid, unified):
    """The roots of the memory hierarchy's mounts as process `pid` sees them,
    in the order listed."""
    roots = []
    with open(f"/proc/{pid}/mountinfo") as f:
        for line in f:
            fields = line.split()
            after = fields[fields.index("-") + 1:]
            if (unified and after[0] == "cgroup2") or (not unified and after[0] == "cgroup"
                                                      and "memory" in after[2].split(",")):
                roots.append(fields[3])
    return roots


class MemoryLimit(unittest.TestCase):
    def test_grids_beyond_a_cgroup_limit_are_refused_and_the_viewer_lives_on(self):
        # Untraced: the probe shows each compilation of the terrain.
        with MemoryCgroup(self, LIMIT) as group, process.XServer() as x, \
                process.Viewer(x, traced=False) as viewer:
            viewer.start()
            group.move(viewer.viewer_pid())
            size = 128
            refused = []
            for _ in range(PRESSES):
                compiled = viewer.compilations()
                viewer.key("plus", frames=2)
                if viewer.compilations() > compiled:
                    self.assertEqual(refused, [], "a grid taken after one was refused")
                    size *= 2
                else:
                    refused.append(size * 2)
            viewer.point(250, 300)
            status = viewer.quit()
            errors = viewer.errors()
            console = viewer.console()
            oom_kills = group.oom_kills()
        self.assertEqual(status, 0)
        self.assertEqual(console, process.CONSOLE_TEXT)
        # 1024 fits easily in the limit, 16384 never.
        self.assertGreaterEqual(size, 1024)
        self.assertTrue(refused)
        lines = errors.splitlines()
        self.assertEqual(len(lines), len(refused), errors)
        for asked, line in zip(refused, lines):
            match = REFUSAL.fullmatch(line)
            self.assertIsNotNone(match, line)
            self.assertEqual((int(match[1]), int(match[2])), (asked, asked))
            needed, available = int(match[3]), int(match[4])
            self.assertGreater(needed, available, line)
            self.assertLess(available, LIMIT >> 20, line)
        self.assertIn(oom_kills, (0, None))
        print(f"\ntaken up to {size}; refused: {lines[0]}")


    def test_a_limit_behind_a_mount_of_another_cgroup_is_found(self):
        if os.geteuid() != 0:
            self.skipTest("rearranging mounts needs root")
        with MemoryCgroup(self, None, "other") as other, MemoryCgroup(self, LIMIT) as group, \
                tempfile.TemporaryDirectory() as directory:
            binary = process.viewer_binary()
            os.environ["VELLACOR_BINARY"] = reordering_mounts(directory, other.path, group.mount_point,
                                                               group.unified)
            try:
                with process.XServer() as x, process.Viewer(x, traced=False) as viewer:
                    viewer.start()
                    roots = memory_mounts_seen(viewer.viewer_pid(), group.unified)
                    group.move(viewer.viewer_pid())
                    taken, refused = press_plus(viewer, PRESSES)
                    status = viewer.quit()
                    errors = viewer.errors()
            finally:
                os.environ["VELLACOR_BINARY"] = binary
            oom_kills = group.oom_kills()
        self.assertEqual(len(roots), 2, roots)
        self.assertNotEqual(roots[0], "/", "the first mount listed shows another cgroup")
        self.assertEqual(status, 0)
        self.assertIn(oom_kills, (0, None))
        self.assertTrue(refused, f"took {taken}")
        self.assertEqual(len(errors.splitlines()), len(refused), errors)
        for line in errors.splitlines():
            self.assertIsNotNone(REFUSAL.fullmatch(line), line)

    def test_32768_fits_a_little_above_its_peak_and_not_below(self):
        taken, refused, errors, status, peak, _ = plus_in(self, None, PRESSES_TO_32768, "unlimited")
        self.assertEqual(status, 0, errors)
        if refused:
            # A machine without the memory: the guard must have said so.
            self.assertEqual(refused, [32768], errors)
            self.assertIsNotNone(REFUSAL.fullmatch(errors.rstrip("\n")), errors)
            self.skipTest(f"this machine has not the memory for 32768: {errors.strip()}")
        self.assertEqual(taken[-1], 32768, errors)
        for limit, fits in ((peak + MARGIN, True), (peak - MARGIN, False)):
            with self.subTest(limit=f"{limit >> 20} MiB", peak=f"{peak >> 20} MiB"):
                taken, refused, errors, status, _, oom_kills = plus_in(self, limit, PRESSES_TO_32768, f"{limit}")
                self.assertEqual(status, 0)
                self.assertIn(oom_kills, (0, None))
                self.assertEqual(taken[-1] == 32768, fits, errors)
                self.assertEqual(refused, [] if fits else [32768])
                if not fits:
                    self.assertRegex(errors, r"^vellacor: grid 32768 x 32768 refused: it needs \d+ MiB, "
                                             r"\d+ MiB available\n$")
        print(f"\npeak of '+' to 32768: {peak >> 20} MiB")

    def test_700_mib_hold_8192_and_not_16384(self):
        taken, refused, errors, status, _, oom_kills = plus_in(self, 700 * MiB, PRESSES)
        self.assertEqual(status, 0)
        self.assertIn(oom_kills, (0, None))
        self.assertEqual(taken[-1], 8192, errors)
        self.assertEqual(refused, [16384])
        self.assertIsNotNone(REFUSAL.fullmatch(errors.rstrip("\n")), errors)


if __name__ == "__main__":
    unittest.main()
