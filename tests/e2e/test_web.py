"""The browser program, vellacor.html, in headless Chromium: what a user sees
of it (title, window, console text, pictures, the end), and keys and
pointer moves reaching the program as freeglut hands them over.

Run by scripts/test/web.sh, with VELLACOR_WEB_PAGE naming the built page.
"""

import re
import unittest

import viewer_logs as logs
import viewer_pictures as pictures
import viewer_process as process
import web_page as web

# As in the Linux tests: where the terrain's near corner lies once the view
# is tilted down, and where the sky stays.
TERRAIN = (0.6, 0.65, 1.0, 1.0)
SKY_ABOVE = (0.0, 0.0, 1.0, 0.5)
TILT_DOWN = (250, 400)
ARROWS = {"\ue013": 101, "\ue012": 100, "\ue015": 103, "\ue014": 102}  # up, left, down, right: GLUT's numbers


def sky_share(shot, area=(0, 0, 1, 1)):
    return pictures.share(pictures.region(shot, *area), lambda p: p == pictures.SKY)


def grey_share(shot, area):
    return pictures.share(pictures.region(shot, *area), pictures.is_grey)


class WebStartUp(unittest.TestCase):
    def test_page_from_its_file_and_from_a_static_server(self):
        with web.Browser() as browser, web.StaticServer() as address:
            for source in (None, address):
                with self.subTest(source=source or "file"):
                    page = browser.open(source)
                    self.assertEqual(browser.driver.title, "Vellacor")
                    self.assertEqual(page.console(), process.CONSOLE_TEXT)
                    self.assertEqual((page.canvas.size["width"], page.canvas.size["height"]), (512, 512))
                    self.assertEqual(page.driver.execute_script("return [canvas.width, canvas.height]"), [512, 512])
                    # The first frame, of sky only, and nothing on standard error.
                    self.assertEqual(page.frames(), 1)
                    self.assertEqual(sky_share(page.shot()), 1.0)
                    self.assertFalse([e for e in page.log() if e.get("stream") == "stderr"])
                    self.assertEqual(page.status(), "Running.")


class WebInput(unittest.TestCase):
    def test_keys_and_pointer_draw_the_terrain_and_escape_ends_it(self):
        with web.Browser() as browser:
            page = browser.open()
            self.assertEqual(page.point(*TILT_DOWN), 1)
            solid = page.shot()
            self.assertGreater(grey_share(solid, TERRAIN), 0.9)
            self.assertGreater(sky_share(solid, SKY_ABOVE), 0.9)

            # Wireframe: the faces' insides show the sky; either case of the
            # letter turns it on and off.
            self.assertEqual(page.key("w"), 1)
            self.assertGreater(sky_share(page.shot(), TERRAIN), 0.3)
            self.assertEqual(page.key("W"), 1)
            self.assertEqual(page.shot(), solid)

            for arrow, number in ARROWS.items():
                with self.subTest(arrow=number):
                    before = page.shot()
                    self.assertEqual(page.key(arrow, call="special"), 1)
                    calls = [e for e in page.log() if e.get("call") == "special"]
                    self.assertEqual(calls[-1]["args"][0], number)
                    self.assertNotEqual(page.shot(), before)

            self.assertEqual(page.escape(), 0)
            self.assertIn("has ended (status 0)", page.status())
            frames = page.frames()
            web.ActionChains(page.driver).send_keys("w").perform()
            self.assertEqual(page.frames(), frames)

    def test_motion_reports_where_the_pointer_is_now(self):
        # The camera turns by the pointer's steps since the last motion, so
        # one move and two that end at the same place give the same view;
        # a motion given the position before it would not.
        with web.Browser() as browser:
            direct = browser.open()
            direct.point(250, 300)
            picture = direct.shot()
            roundabout = browser.open()
            roundabout.point(250, 200)
            roundabout.point(250, 300)
            self.assertEqual(roundabout.shot(), picture)
            motions = [e["args"] for e in roundabout.log() if e.get("call") == "passiveMotion"]
            self.assertEqual(motions, [[250, 200], [250, 300]])


class WebMemory(unittest.TestCase):
    def test_plus_is_refused_with_its_line_where_the_heap_ends(self):
        # Each '+' doubles the grid until the heap (at most 2 GiB) cannot
        # hold the next one with its terrain; the refused key still draws
        # its frame, and the grid held stays in use. No picture is taken of
        # the largest grids: SwiftShader takes longer to draw them than
        # chromium-driver waits for one.
        refusal = re.compile(r"vellacor: grid (\d+) x \1 refused: it needs (\d+) MiB, (\d+) MiB available")
        with web.Browser() as browser:
            page = browser.open()
            page.point(*TILT_DOWN)
            grid = 128
            while True:
                self.assertEqual(page.key("+"), 1)
                errors = [e["text"] for e in page.log() if e.get("stream") == "stderr"]
                if errors:
                    break
                grid *= 2
                self.assertLessEqual(grid, 65536)
            self.assertEqual(len(errors), 1)
            found = refusal.fullmatch(errors[0])
            self.assertIsNotNone(found, errors[0])
            self.assertEqual(int(found.group(1)), 2 * grid)
            self.assertGreater(int(found.group(2)), int(found.group(3)))
            self.assertLess(int(found.group(3)), 2048)
            self.assertGreaterEqual(grid, 8192)
            self.assertEqual(page.console(), process.CONSOLE_TEXT + errors[0] + "\n")
            # Back down: the grid held was in use, and halving it fits.
            self.assertEqual(page.key("-"), 1)
            self.assertEqual(page.console(), process.CONSOLE_TEXT + errors[0] + "\n")


# The scenarios both programs go through: pointer moves to window pixels,
# and keys by xdotool's names.
SCENARIOS = {
    "start-up": [],
    "tour": [("point", *TILT_DOWN)] + [("key", name) for name in (
        "plus", "minus", "equal", "underscore", "1", "2", "m", "M", "w", "W", "i", "I", "c", "C",
        "Up", "Left", "Right", "Down")],
    "flight": [("point", *TILT_DOWN), ("key", "Up"), ("key", "Up"), ("key", "Up"), ("point", 300, 380),
               ("key", "Left"), ("key", "Left"), ("point", 200, 350), ("key", "Down"), ("key", "Right"),
               ("point", 260, 420)],
    # Every shading mode in either colour convention.
    "shadings": [("point", *TILT_DOWN), ("key", "m"), ("key", "m"), ("key", "c"), ("key", "m"), ("key", "m")],
}
# The keys typed with Shift held, and what the page is sent for each key.
SHIFTED = {"plus": "+", "underscore": "_", "M": "M", "W": "W", "I": "I", "C": "C"}
TYPED = {"minus": "-", "equal": "=", "Up": "\ue013", "Left": "\ue012", "Down": "\ue015", "Right": "\ue014"}


def linux_calls(steps):
    """The Linux program's GL calls through the steps, read from its trace
    once it has ended, and its exit status."""
    return process.run_traced(steps, logs.call_lines)


def page_calls(browser, steps):
    """The page's GL calls through the same steps, read before Escape."""
    page = browser.open(log_gl_calls=True)
    for kind, *args in steps:
        if kind == "point":
            page.point(*args)
        elif args[0] in SHIFTED:
            page.shifted_key(SHIFTED[args[0]])
        elif args[0] in ARROWS_BY_NAME:
            page.key(ARROWS_BY_NAME[args[0]], call="special")
        else:
            page.key(TYPED.get(args[0], args[0]))
    calls = page.gl_calls()
    return calls, page.escape()


ARROWS_BY_NAME = {name: TYPED[name] for name in ("Up", "Left", "Down", "Right")}


def first_difference(page, linux):
    """Where two call logs first differ, said in words, with the frame."""
    for index, (a, b) in enumerate(zip(page, linux)):
        if a != b:
            frame = page[:index].count("glutSwapBuffers") + 1
            return f"call {index} (frame {frame}): {a[:120]!r} in the browser, {b[:120]!r} on Linux"
    if len(page) != len(linux):
        return f"{len(page)} calls in the browser, {len(linux)} on Linux"
    return None


class WebLikeLinux(unittest.TestCase):
    """The page and the Linux program through each scenario, every GL call
    of each compared exactly, their arguments bit for bit: state, camera,
    projection, frames, and the terrain lists (whose vertices carry every
    height of the grids drawn)."""

    @classmethod
    def setUpClass(cls):
        cls.runs = {}
        with web.Browser() as browser:
            for name, steps in SCENARIOS.items():
                cls.runs[name] = (page_calls(browser, steps), linux_calls(steps))

    def test_both_make_the_same_gl_calls(self):
        for name, ((page, _), (linux, _)) in self.runs.items():
            with self.subTest(scenario=name):
                self.assertGreater(linux.count("glutSwapBuffers"), len(SCENARIOS[name]))
                self.assertIsNone(first_difference(page, linux))

    def test_both_end_with_status_0(self):
        for name, ((_, page), (_, linux)) in self.runs.items():
            with self.subTest(scenario=name):
                self.assertEqual((page, linux), (0, 0))


if __name__ == "__main__":
    unittest.main()
