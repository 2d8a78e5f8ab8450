"""The viewer under address-space limits (what `ulimit -v` sets), from too
small to start to large enough for 4096: '+' five times and then 'm'. The GL
driver does not survive being refused memory, so the viewer must weigh its
grids and their terrain against the address space left, and refuse what
does not fit with one line; where the limit leaves too little for the window
or the first frame it must say so and end with status 1. No run may end by a
signal."""

import os
import re
import signal
import stat
import tempfile
import unittest

import viewer_process as process

MiB = 1 << 20
LIMITS_MIB = range(240, 721, 40)
PRESSES = 5

REFUSAL = re.compile(r"vellacor: grid (\d+) x \1 refused: it needs \d+ MiB, \d+ MiB( of address space)? available")
CANNOT_START = re.compile(r"vellacor: not enough address space for the (window|first frame): "
                          r"it needs \d+ MiB, \d+ MiB available")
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


class AddressSpaceLimits(unittest.TestCase):
    def test_every_limit_either_refuses_and_lives_or_cannot_start_and_says_so(self):
        started = []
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
                        self.assertEqual(status, 1, errors)
                        self.assertTrue(any(CANNOT_START.fullmatch(line) or TOOLKIT_GIVES_UP.search(line)
                                            for line in lines), errors)
        # The largest limits hold the viewer, and each grid it could take.
        self.assertIn(max(LIMITS_MIB), started)
        print(f"\nstarted under {started} MiB")


if __name__ == "__main__":
    unittest.main()
