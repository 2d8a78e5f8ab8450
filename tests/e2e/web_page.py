"""The browser program, build/web/vellacor.html, in headless Chromium driven
through chromium-driver: its page's console text, log and pictures, and
keys and pointer moves sent as a user's.

Every step waits for a marker the page logs (vellacorPage.log): a line
written, a frame drawn, an input callback returned, the exit.
"""

import functools
import http.server
import io
import os
import tempfile
import threading
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

TIMEOUT = 120.0

# Headless with WebGL through SwiftShader; nothing that reaches the network.
CHROMIUM_ARGUMENTS = [
    "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-quic", "--window-size=900,1000",
]


def page_file():
    return os.environ["VELLACOR_WEB_PAGE"]


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class StaticServer:
    """The page's folder served over HTTP on the loopback, as a static
    server would serve it."""

    def __enter__(self):
        handler = functools.partial(QuietHandler, directory=os.path.dirname(page_file()))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        host, port = self.server.server_address[:2]
        return f"http://{host}:{port}/{os.path.basename(page_file())}"

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with a profile of its own."""

    def __enter__(self):
        self.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in CHROMIUM_ARGUMENTS + ["--user-data-dir=" + self.profile.name]:
            options.add_argument(argument)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        # A script run while the page computes a large grid waits until
        # the grid is done: seconds at 16384 on a loaded machine.
        self.driver.set_script_timeout(TIMEOUT)
        self.driver.set_page_load_timeout(TIMEOUT)
        return self

    def __exit__(self, *exc):
        self.driver.quit()
        self.profile.cleanup()

    def open(self, address=None, log_gl_calls=False):
        """Opens the page (by default from its file) and waits for its
        first frame; the program logs its GL calls if asked to."""
        self.driver.get((address or "file://" + page_file()) + ("?log-gl-calls" if log_gl_calls else ""))
        page = Page(self.driver)
        page.wait_for(lambda log: any("frame" in entry for entry in log), "the first frame")
        return page


class Page:
    def __init__(self, driver):
        self.driver = driver
        self.canvas = driver.find_element(By.ID, "canvas")

    def log(self):
        return self.driver.execute_script("return window.vellacorPage ? vellacorPage.log : []")

    def wait_for(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while True:
            log = self.log()
            if predicate(log):
                return log
            if any("abort" in entry for entry in log) or time.monotonic() > deadline:
                raise AssertionError(f"no {what} on the page; its log ends {log[-5:]}")
            time.sleep(0.05)

    def console(self):
        return "".join(entry["text"] + "\n" for entry in self.log() if "stream" in entry)

    def frames(self):
        return sum(1 for entry in self.log() if "frame" in entry)

    def _step(self, act, call, what):
        """Acts, waits until the page logs the input callback `call`
        returned, and gives the frames drawn meanwhile."""
        before = len(self.log())
        act()
        log = self.wait_for(lambda log: any(entry.get("call") == call for entry in log[before:]), what)
        return sum(1 for entry in log[before:] if "frame" in entry)

    def key(self, key, call="keyboard"):
        return self._step(lambda: ActionChains(self.driver, duration=0).send_keys(key).perform(), call,
                          f"callback for key {key!r}")

    def shifted_key(self, key):
        """A key typed with Shift held, as a user types '+' or 'M': Shift
        reaches the special-key callback first."""
        chain = ActionChains(self.driver, duration=0).key_down(Keys.SHIFT).send_keys(key).key_up(Keys.SHIFT)
        return self._step(chain.perform, "keyboard", f"callback for key {key!r}")

    def point(self, x, y):
        """Moves the pointer to window pixel (x, y) in one move."""
        # Offsets count from the element's centre.
        width = self.canvas.size["width"]
        height = self.canvas.size["height"]
        move = ActionChains(self.driver, duration=0).move_to_element_with_offset(
            self.canvas, x - width // 2, y - height // 2)
        return self._step(move.perform, "passiveMotion", f"motion to {x}, {y}")

    def escape(self):
        before = len(self.log())
        ActionChains(self.driver, duration=0).send_keys("\ue00c").perform()
        log = self.wait_for(lambda log: any("exit" in entry for entry in log[before:]), "exit")
        return next(entry["exit"] for entry in log[before:] if "exit" in entry)

    def gl_calls(self):
        """The GL calls the program has logged, one line each (a page opened
        with log_gl_calls)."""
        return self.driver.execute_script("return vellacorPage.glCalls()").splitlines()

    def status(self):
        return self.driver.find_element(By.ID, "status").text

    def shot(self):
        """The window's pixels as (width, height, rows of (r, g, b))."""
        image = Image.open(io.BytesIO(self.canvas.screenshot_as_png)).convert("RGB")
        width, height = image.size
        pixels = list(image.getdata())
        return width, height, [pixels[row * width:(row + 1) * width] for row in range(height)]
