"""The Windows program, vellacor.exe, under Wine, each run in an Xvfb of its
own: what a user sees of it (console, window, pictures, exit status), that
its first frame is the reshaped one, and that it compiles the same terrain
as the Linux program, call for call, when both get the same inputs.

Run by scripts/test/windows.sh, with VELLACOR_WINDOWS_BINARY and WINEPREFIX
for the Windows program and VELLACOR_BINARY and VELLACOR_PROBE for the Linux
program of the test build.
"""

import unittest

import viewer_logs as logs
import viewer_pictures as pictures
import viewer_process as process
import wine_viewer as wine

# As in the Linux tests: where the terrain's near corner lies once the view
# is tilted down by 75 degrees, and where the sky stays.
TERRAIN = (0.6, 0.65, 1.0, 1.0)
SKY_ABOVE = (0.0, 0.0, 1.0, 0.5)
TILT_DOWN = ("point", 250, 400)
ARROWS = ("Up", "Left", "Down", "Right")


def sky_share(shot, area=(0, 0, 1, 1)):
    return pictures.share(pictures.region(shot, *area), lambda p: p == pictures.SKY)


def grey_share(shot, area):
    return pictures.share(pictures.region(shot, *area), pictures.is_grey)


def start_away_from_the_pointer(x):
    """Moves the pointer off the place the window is made at: a window made
    under the pointer gets a motion from Windows, which turns the camera."""
    x.xdotool("mousemove", *wine.OUTSIDE_THE_WINDOW)


class WindowsStartUp(unittest.TestCase):
    """Started under the pointer, as from a click, and ended with Escape,
    nothing else."""

    @classmethod
    def setUpClass(cls):
        with process.XServer() as x, wine.WineViewer(x) as viewer:
            viewer.find_window()
            cls.first = pictures.settled(viewer, lambda shot: sky_share(shot) > 0, "the first frame")
            cls.geometry = viewer.geometry()
            cls.status = viewer.quit()
            cls.console = viewer.console_bytes()
            cls.errors = viewer.errors()

    def test_console_holds_the_linux_programs_text_with_windows_line_ends(self):
        self.assertEqual(self.console, process.CONSOLE_TEXT.replace("\n", "\r\n").encode())

    def test_window_is_titled_sized_and_placed(self):
        self.assertEqual((self.geometry["title"], self.geometry["width"], self.geometry["height"]),
                         ("Vellacor", 512, 512))
        # Windows places the window with its frame at (50, 50); the X window
        # is its client area, inside a border and below a title bar.
        border, top = self.geometry["x"] - 50, self.geometry["y"] - 50
        self.assertTrue(0 < border <= 16 and border < top <= 64, self.geometry)
        self.assertEqual(self.first[:2], (512, 512))

    def test_escape_ends_with_status_0_and_nothing_on_standard_error(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.errors, "")


class WindowsInput(unittest.TestCase):
    """Pointer and keys, seen in the window's pictures, from a first frame
    of the level view (the window made away from the pointer). Each picture
    is taken once the window shows what sets it apart from the one before."""

    @classmethod
    def setUpClass(cls):
        cls.shots = {}
        with process.XServer() as x:
            start_away_from_the_pointer(x)
            with wine.WineViewer(x) as viewer:
                viewer.find_window()
                previous = pictures.settled(viewer, lambda shot: sky_share(shot) == 1.0,
                                            "the first frame, all sky")
                cls.shots["first frame"] = previous

                def after(label, step, condition):
                    nonlocal previous
                    viewer.send(step)
                    before = previous
                    previous = pictures.settled(viewer, lambda shot: shot != before and condition(shot),
                                                f"the picture after {label}")
                    cls.shots[label] = previous

                # The pointer comes into the window here, and with it the
                # keyboard: Xvfb has no window manager to give the focus.
                after("tilt down", TILT_DOWN, lambda shot: grey_share(shot, TERRAIN) > 0.9)
                after("w", ("key", "w"), lambda shot: sky_share(shot, TERRAIN) > 0.3)
                after("w again", ("key", "w"), lambda shot: sky_share(shot, TERRAIN) == 0)
                for label, key in (("m", "m"), ("+", "plus"), *[(arrow, arrow) for arrow in ARROWS]):
                    after(label, ("key", key), lambda shot: grey_share(shot, TERRAIN) > 0.9)
                cls.status = viewer.quit()
                cls.errors = viewer.errors()

    def test_first_frame_is_all_sky(self):
        self.assertEqual(self.shots["first frame"][:2], (512, 512))
        self.assertEqual(sky_share(self.shots["first frame"]), 1.0)

    def test_tilting_the_view_shows_the_terrain_in_greys_below_the_sky(self):
        tilted = self.shots["tilt down"]
        self.assertGreater(grey_share(tilted, TERRAIN), 0.9)
        self.assertEqual(sky_share(tilted, SKY_ABOVE), 1.0)

    def test_wireframe_shows_the_sky_through_the_mesh_and_w_again_makes_it_solid(self):
        wire = self.shots["w"]
        self.assertGreater(sky_share(wire, TERRAIN), 0.3)
        self.assertGreater(grey_share(wire, TERRAIN), 0.01)
        self.assertEqual(sky_share(self.shots["w again"], TERRAIN), 0.0)

    def test_shading_grid_and_arrow_keys_each_change_the_terrain_shown(self):
        # Each picture differs from the one before it (the wait made sure of
        # that) and shows sky and terrain only.
        for label in ("m", "+", *ARROWS):
            with self.subTest(key=label):
                shot = self.shots[label]
                self.assertGreater(grey_share(shot, TERRAIN), 0.9)
                self.assertEqual(sky_share(shot) + grey_share(shot, (0, 0, 1, 1)), 1.0)

    def test_escape_ends_with_status_0_and_nothing_on_standard_error(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.errors, "")


# The same inputs for both programs. Both windows are made under the
# pointer, as a user starting the viewer from where they click would.
SCENARIOS = {
    "start-up": [],
    "tour": [TILT_DOWN, ("key", "plus"), ("key", "Up"), ("key", "Left"), ("point", 300, 380),
             ("key", "Right"), ("key", "Down"), ("key", "minus")],
    "shading": [TILT_DOWN, ("key", "m"), ("key", "m"), ("key", "m"), ("key", "c"), ("key", "i")],
}
# The compilations each scenario makes: the first frame's, one per grid or
# shading key.
COMPILATIONS = {"start-up": 1, "tour": 3, "shading": 6}


def run_linux(steps):
    """Terrain lists and exit status of the Linux program; each step waits
    for the probe's marker of its callbacks."""
    lists, status = process.run_traced(steps, logs.terrain_lists)
    return lists, status, None


def run_windows(steps, with_calls):
    """Terrain lists and exit status of the Windows program, and every call
    of its trace when asked for. The inputs go once its first frame shows:
    before that the window has not been reshaped, and the program draws
    nothing for them."""
    with process.XServer() as x, wine.WineViewer(x, traced=True) as viewer:
        viewer.find_window()
        pictures.settled(viewer, lambda shot: sky_share(shot) > 0, "the first frame")
        viewer.send(*steps)
        status = viewer.quit()
        return logs.terrain_lists(viewer.trace_path), status, viewer.trace() if with_calls else None


def first_difference(windows, linux):
    """Where two sequences of lists first differ, said in words."""
    if len(windows) != len(linux):
        return f"{len(windows)} lists on Windows, {len(linux)} on Linux"
    for number, (w, l) in enumerate(zip(windows, linux), 1):
        if len(w) != len(l):
            return f"list {number}: {len(w)} calls on Windows, {len(l)} on Linux"
        for index, (a, b) in enumerate(zip(w, l)):
            if a != b:
                return f"list {number}, call {index}: {a} on Windows, {b} on Linux"
    return None


class WindowsLikeLinux(unittest.TestCase):
    """Both programs through each scenario, traced; then Escape."""

    @classmethod
    def setUpClass(cls):
        cls.runs = {}
        for name, steps in SCENARIOS.items():
            cls.runs[name] = (run_windows(steps, with_calls=name == "start-up"), run_linux(steps))

    def test_both_compile_the_same_terrain_lists_call_for_call(self):
        for name, ((windows, _, _), (linux, _, _)) in self.runs.items():
            with self.subTest(scenario=name):
                self.assertEqual(len(linux), COMPILATIONS[name])
                self.assertIsNone(first_difference(windows, linux))

    def test_both_end_with_status_0(self):
        for name, ((_, windows, _), (_, linux, _)) in self.runs.items():
            with self.subTest(scenario=name):
                self.assertEqual((windows, linux), (0, 0))

    def test_first_frame_under_the_pointer_follows_the_first_reshape(self):
        # Windows sends a window made under the pointer a motion, and
        # freeglut leaves the first reshape to its event loop, where the
        # motion can come first: its handler must not draw yet.
        calls = self.runs["start-up"][0][2]
        reshape = next(index for index, call in enumerate(calls) if self.reshapes_at(calls, index))
        frames = [c for c in calls[:reshape] if c.name in ("glClear", "glXSwapBuffers") and not c.fake]
        self.assertEqual(frames, [])
        first = logs.frames_of(calls[reshape:])[0]
        logs.reshape_calls(first[:6], 512, 512)
        self.assertTrue(logs.DisplayPass(first[6:]).compiles)

    @staticmethod
    def reshapes_at(calls, index):
        """Whether the reshape handler's calls start at `index`: a viewport
        with the projection after it (freeglut sets a viewport of its own
        while it makes the window, before the handler is registered)."""
        if calls[index].name != "glViewport" or calls[index].fake:
            return False
        try:
            logs.reshape_calls(logs.program_calls(calls[index:index + 12])[:6], 512, 512)
        except AssertionError:
            return False
        return True

if __name__ == "__main__":
    unittest.main()
