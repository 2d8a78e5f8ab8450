"""The viewer under address-space limits (what `ulimit -v` sets), from too
small to start to large enough for 4096: '+' five times and then 'm'. The GL
driver does not survive being refused memory, so the viewer must weigh its
grids and their terrain against the address space left, and refuse what
does not fit with one line; where the limit leaves too little for the window
or the first frame it must say so and end with status 1. No run may end by a
signal.

Nor may it decline to start where it could: the lowest limit it starts from
on this machine follows from the line it writes where it cannot start (what
it had mapped, plus what it needs), and above that limit every run must
start. A viewer that wastes address space (threads each reserving an
allocator arena of their own, say) declines there and fails the sweep.

And the second weighing, with the terrain, must refuse by itself where only
the terrain does not fit: a limit set on the running viewer, just above what
the grids of the next size need, shows it."""

import os
import re
import signal
import stat
import subprocess
import tempfile
import unittest

import viewer_process as process

MiB = 1 << 20
# The margin the memory guard keeps in the address space beyond a change's
# own need.
ADDRESS_SPACE_MARGIN = 16 * MiB
LIMITS_MIB = range(240, 721, 40)
PRESSES = 5

REFUSAL = re.compile(r"vellacor: grid (\d+) x \1 refused: it needs \d+ MiB, \d+ MiB( of address space)? available")
CANNOT_START = re.compile(r"vellacor: not enough address space for the (window|first frame): "
                          r"it needs (\d+) MiB, (\d+) MiB available")
# The needs and the available address space are rounded to whole MiB, and
# what the viewer maps before it weighs the window varies a little from run
# to run.
START_SLACK_MIB = 16
# Below what even the driver's libraries need, the toolkit gives up by itself.
TOOLKIT_GIVES_UP = re.compile(r"freeglut .*(failed|Unable)", re.IGNORECASE)


def limited(binary, limit, directory):
    """A script that runs `binary` under an address-space limit of `limit`
    bytes, in place of its process (so the viewer keeps the script's pid)."""
    path = os.path.join(directory, f"vellacor-as-{limit >> 20}")
    with open(path, "w") as f:
        f.write(f'#!/bin/sh\nexec prlimit --as={limit} -- "{binary}" "$@"\n')
    os.chmod(path, stat.S_IRWXU)
    return path


def vm_size(pid):
    """What a process has mapped, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmSize for {pid}")


def run_under(limit, directory):
    """(how it ended, its standard error, how many grids it took)."""
    binary = process.viewer_binary()
    os.environ["VELLACOR_BINARY"] = limited(binary, limit, directory)
    try:
        with process.XServer() as x, process.Viewer(x, traced=False) as viewer:
            try:
                viewer.start()
            except AssertionError:
                status = viewer.wait_for_exit()
                return status, viewer.errors(), 0
            compiled = viewer.compilations()
            for _ in range(PRESSES):
                viewer.key("equal")
            taken = viewer.compilations() - compiled
            viewer.key("m")
            return viewer.quit(), viewer.errors(), taken
    finally:
        os.environ["VELLACOR_BINARY"] = binary


def start_limit(limit_mib, lines):
    """The lowest limit, in MiB, the viewer starts from, from the line it
    wrote where `limit_mib` left too little for the window; None where the
    run said nothing about the window."""
    for line in lines:
        found = CANNOT_START.fullmatch(line)
        if found and found.group(1) == "window":
            needs, available = int(found.group(2)), int(found.group(3))
            return limit_mib - available + needs
    return None


class AddressSpaceLimits(unittest.TestCase):
    def test_every_limit_either_refuses_and_lives_or_cannot_start_and_says_so(self):
        started, declined, lowest = [], [], None
        with tempfile.TemporaryDirectory() as directory:
            for mib in LIMITS_MIB:
                with self.subTest(limit=f"{mib} MiB"):
                    status, errors, taken = run_under(mib * MiB, directory)
                    lines = errors.splitlines()
                    self.assertGreaterEqual(status, 0, f"ended by {signal.Signals(-status).name if status < 0 else ''}")
                    if status == 0:
                        started.append(mib)
                        self.assertEqual(len(lines), PRESSES - taken, errors)
                        for line in lines:
                            self.assertRegex(line, REFUSAL)
                    else:
                        declined.append(mib)
                        self.assertEqual(status, 1, errors)
                        self.assertTrue(any(CANNOT_START.fullmatch(line) or TOOLKIT_GIVES_UP.search(line)
                                            for line in lines), errors)
                        lowest = lowest or start_limit(mib, lines)
        # The largest limits hold the viewer, and each grid it could take.
        self.assertIn(max(LIMITS_MIB), started)
        print(f"\nstarted under {started} MiB; starts from {lowest} MiB")
        if declined:
            self.assertIsNotNone(lowest, "no run said what the window needs: the lowest start cannot be told")
            could = [mib for mib in declined if mib >= lowest + START_SLACK_MIB]
            self.assertEqual(could, [], f"declined to start above {lowest} MiB, where it can")

    def test_the_terrain_alone_can_be_refused(self):
        """At 1024, a limit set on the running viewer leaves room for the
        grids of 2048 and a little more, not for their terrain: the second
        weighing refuses '+', and the viewer goes on with its grid."""
        with process.XServer() as x, process.Viewer(x, traced=False) as viewer:
            viewer.start()
            for _ in range(3):
                viewer.key("equal")
            compiled = viewer.compilations()
            mapped = vm_size(viewer.viewer_pid())
            limit = mapped + 3 * 2048 * 2048 + ADDRESS_SPACE_MARGIN + 8 * MiB
            subprocess.run(["prlimit", f"--pid={viewer.viewer_pid()}", f"--as={limit}"], check=True)
            viewer.key("equal")
            self.assertEqual(viewer.compilations(), compiled, "the grid of 2048 was taken")
            line = viewer.errors().strip()
            found = re.fullmatch(r"vellacor: grid 2048 x 2048 refused: it needs (\d+) MiB, "
                                 r"(\d+) MiB of address space available", line)
            self.assertIsNotNone(found, line)
            # Weighed with the new grids held: the address space it saw left
            # is less than the limit left by their 12 MiB. The first weighing
            # saw all of it, more than the grids' need.
            left_before = (limit - mapped) // MiB
            self.assertLess(int(found.group(2)), left_before - 8, f"{line}: refused before the grids were taken")
            viewer.key("m")
            self.assertEqual(viewer.compilations(), compiled + 1)
            self.assertEqual(viewer.quit(), 0)


if __name__ == "__main__":
    unittest.main()
