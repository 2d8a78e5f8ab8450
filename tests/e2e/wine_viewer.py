"""The Windows program, vellacor.exe, run under Wine in an XServer of its own.

It runs through scripts/windows/wine-run.sh (the Windows build's Wine prefix
and settings) with the X server's DISPLAY, under `apitrace trace` when
traced: apitrace's library, preloaded into Wine's own processes, records the
GL calls that Wine's X11 driver passes on to the system's GL.

The toolkit probe of the Linux tests cannot see into the Windows program,
whose freeglut is linked in, so nothing marks the return of a callback. A
test waits instead for what it can observe: the window mapped, a picture
that the frame it waits for must show (viewer_pictures.settled), the
process's end. X delivers events in order and Wine queues them in that
order, so a sequence of inputs sent once the first frame shows, followed by
Escape, reaches the program whole before it ends; a trace read after that
end holds every frame of the sequence.

Every program of the prefix talks to one Wine server, and the server's
desktop process to the X display it was started on. So a run starts only
once the previous run's server has ended, and waits for its own to end:
runs go one after another, each in its own X server.

Paths come from the environment: VELLACOR_WINDOWS_BINARY (vellacor.exe) and
WINEPREFIX (the prefix the Windows build's tests use).
"""

import os
import shutil
import signal
import subprocess
import tempfile

import viewer_process as process

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WINE_RUN = os.path.join(REPOSITORY, "scripts", "windows", "wine-run.sh")

# A place in the 1024 x 768 screen that the window, made at (50, 50) with a
# client area of 512 x 512, does not cover.
OUTSIDE_THE_WINDOW = (1000, 740)


def windows_binary():
    return os.environ["VELLACOR_WINDOWS_BINARY"]


def wait_for_wine_server(env, timeout=process.DEFAULT_TIMEOUT):
    """Waits until the prefix's Wine server, and with it every program it
    started, has ended (at once when none runs)."""
    subprocess.run(["wineserver", "--wait"], env=env, check=True, timeout=timeout)


class WineViewer(process.Viewer):
    """One run of vellacor.exe under Wine in an XServer; use as a context
    manager. What the Linux viewer offers for its console, window and trace
    holds here too; driving it is `send`, and waiting is on pictures."""

    def __init__(self, xserver, traced=False):
        super().__init__(xserver, traced=traced)

    def wine_env(self):
        env = self.x.env()
        env.pop("LD_PRELOAD", None)
        return env

    def __enter__(self):
        command = [WINE_RUN, "--display", windows_binary()]
        wait_for_wine_server(self.wine_env())
        self.workdir = tempfile.mkdtemp(prefix="vellacor-wine-e2e-")
        self.stdout_path = os.path.join(self.workdir, "stdout.txt")
        self.stderr_path = os.path.join(self.workdir, "stderr.txt")
        self.trace_path = os.path.join(self.workdir, "viewer.trace")
        if self.traced:
            command = ["apitrace", "trace", "-o", self.trace_path, *command]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(command, env=self.wine_env(), stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, cwd=self.workdir)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            # The program first: killed alone, apitrace would leave it running.
            if self.traced:
                try:
                    os.kill(self.viewer_pid(), signal.SIGKILL)
                except (AssertionError, OSError):
                    pass
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        try:
            wait_for_wine_server(self.wine_env())
        finally:
            if os.environ.get("VELLACOR_E2E_KEEP"):
                print("kept", self.workdir)
            else:
                shutil.rmtree(self.workdir, ignore_errors=True)

    def console_bytes(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def find_window(self):
        """Waits for the window to be mapped (Wine names its X window before)."""
        def search():
            self.check_running()
            found = self.x.run("xdotool", "search", "--onlyvisible", "--name", "^Vellacor$", check=False)
            return found.stdout.split()[0] if found.stdout.split() else None
        self.window = process.wait_for(search, "the Windows program's window")
        return self.window

    def send(self, *steps):
        """Sends inputs without waiting for them: each step ("point", x, y)
        moves the pointer within the window, ("key", keysym) presses and
        releases a key."""
        for kind, *args in steps:
            if kind == "point":
                self.x.xdotool("mousemove", "--window", self.window, *args)
            elif kind == "key":
                self.x.xdotool("key", *args)
            else:
                raise ValueError(kind)

    def quit(self, timeout=process.DEFAULT_TIMEOUT):
        """Presses Escape and returns the exit status, which Wine passes on
        from the Windows process."""
        self.x.xdotool("key", "Escape")
        return self.wait_for_exit(timeout)
