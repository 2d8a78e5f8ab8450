#!/usr/bin/env python3
"""The wait after a key, measured from the real program: the viewer in its
own Xvfb with the toolkit probe preloaded, driven with real key events.

    bench/key_to_frame.py [--runs N] [--build DIR] [--cgroup] [--no-thp] [--scenario NAME ...]

For every key the probe's times (tests/e2e/glut_probe.cpp) split the wait
into: before the frame (from the key's callback to the frame's first GL
call: weighing, sizing, computing the grid and its mask), the compilation of
the terrain (from glNewList to glEndList: the mesh walk and the driver's
compile, drawn at once), and the rest of the frame up to its swap. Beside
the times it reads the process's memory: resident before the key, its peak
during it (VmHWM, reset before each key), resident and mapped after it, and,
with --cgroup, the peak of a memory cgroup of its own (v1 or v2), which
also counts what the kernel keeps for it.

With --no-thp the viewer runs with transparent huge pages unavailable to it
(prctl PR_SET_THP_DISABLE, inherited across exec), as where the system's
setting is `never`.

Scenarios: 'plus' presses '+' from 128 to 16384 at cap 25; 'cap2048' and
'cap8192' raise the cap with '1' from 25 to 1000 at those grids;
'plus-cap2000' presses '+' from 128 to 16384 at cap 2000; 'largest' presses
'+' from 128 to 65536 at cap 25 and measures from 16384 on, where the memory
guard may refuse the largest grids ('taken' 0). Each scenario
runs --runs times, each run in a new viewer, and the medians are printed as
a table. Needs a built test tree (scripts/test.sh, or the test preset):
build/test/vellacor and the probe.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))

import viewer_process as process  # noqa: E402

MiB = 1 << 20
TIMEOUT = 600.0


def status_figures(pid):
    figures = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            key, _, value = line.partition(':')
            if key in ('VmRSS', 'VmHWM', 'VmSize', 'VmPeak'):
                figures[key] = int(value.split()[0]) * 1024
    return figures


def reset_peak(pid):
    with open(f'/proc/{pid}/clear_refs', 'w') as f:
        f.write('5')


def read_times(path):
    try:
        with open(path) as f:
            return [(what, int(ns)) for what, ns in (line.split() for line in f if line.strip())]
    except FileNotFoundError:
        return []


class PeakCgroup:
    """A memory cgroup without a limit, whose peak is read and reset around
    each key; v2 where the unified hierarchy has the memory controller."""

    def __init__(self):
        self.path = None
        self.unified = False

    def make(self, pid):
        import test_memory  # the end-to-end test knows how to make one
        for mount_point, root, kind, options in test_memory.mounts():
            unified = kind == 'cgroup2'
            if not unified and 'memory' not in options:
                continue
            own = test_memory.own_cgroup(unified)
            parent = test_memory.under(mount_point, root, own) if own else None
            if parent is None:
                continue
            path = os.path.join(parent, f'vellacor-bench-{os.getpid()}')
            try:
                os.mkdir(path)
                with open(os.path.join(path, 'cgroup.procs'), 'w') as f:
                    f.write(str(pid))
            except OSError:
                continue
            self.path, self.unified = path, unified
            return True
        return False

    def reset(self):
        name = 'memory.peak' if self.unified else 'memory.max_usage_in_bytes'
        try:
            with open(os.path.join(self.path, name), 'w') as f:
                f.write('0')
        except OSError:
            pass

    def peak(self):
        name = 'memory.peak' if self.unified else 'memory.max_usage_in_bytes'
        with open(os.path.join(self.path, name)) as f:
            return int(f.read())

    def remove(self):
        if self.path:
            try:
                os.rmdir(self.path)
            except OSError:
                pass


def timed_key(viewer, keysym, cgroup):
    """Presses a key and returns its figures: seconds before the frame, of the
    compilation and of the rest of the frame, and the memory around it."""
    pid = viewer.viewer_pid()
    before = status_figures(pid)
    reset_peak(pid)
    if cgroup:
        cgroup.reset()
    marks = len(read_times(viewer.times_path))
    viewer.key(keysym, timeout=TIMEOUT)
    after = status_figures(pid)
    times = read_times(viewer.times_path)[marks:]
    at = {}
    for what, ns in times:
        at.setdefault(what, ns)  # the first of each after the key
    figures = {
        'before frame': (at['glClear'] - at['input']) / 1e9,
        'compile': (at['glEndList'] - at['glNewList']) / 1e9 if 'glNewList' in at else 0.0,
        'rest of frame': (at['frame'] - at.get('glEndList', at['glClear'])) / 1e9,
        'key to frame': (at['frame'] - at['input']) / 1e9,
        'taken': 1.0 if 'glNewList' in at else 0.0,
        'rss before MiB': before['VmRSS'] / MiB,
        'rss peak MiB': after['VmHWM'] / MiB,
        'rss after MiB': after['VmRSS'] / MiB,
        'mapped after MiB': after['VmSize'] / MiB,
    }
    if cgroup:
        figures['cgroup peak MiB'] = cgroup.peak() / MiB
    return figures


def scenario_steps(name):
    """(label, key, whether to measure it) for each key of a scenario."""
    plus = [(f'+ to {128 << k}', 'equal', True) for k in range(1, 8)]
    caps = [(f'1 to cap {c}', '1', c in (250, 500, 1000)) for c in range(50, 1001, 25)]
    if name == 'plus':
        return plus
    if name == 'cap2048':
        return [(label, key, False) for label, key, _ in plus[:4]] + caps
    if name == 'cap8192':
        return [(label, key, False) for label, key, _ in plus[:6]] + caps
    if name == 'largest':
        return [(f'+ to {128 << k}', 'equal', k >= 7) for k in range(1, 10)]
    if name == 'plus-cap2000':
        return [(f'1 to cap {c}', '1', False) for c in range(50, 2001, 25)] + \
            [(label + ' at cap 2000', key, True) for label, key, _ in plus]
    raise SystemExit(f'no scenario {name}')


def without_huge_pages(binary, directory):
    """A script that runs `binary`, in its place, with transparent huge pages
    unavailable to it."""
    path = os.path.join(directory, 'no-thp')
    with open(path, 'w') as f:
        f.write('#!/usr/bin/env python3\n'
                'import ctypes, os, sys\n'
                'PR_SET_THP_DISABLE = 41\n'
                'ctypes.CDLL(None, use_errno=True).prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0)\n'
                f'os.execv({binary!r}, [{binary!r}] + sys.argv[1:])\n')
    os.chmod(path, 0o755)
    return path


def run_scenario(name, use_cgroup):
    results = {}
    scratch = tempfile.mkdtemp(prefix='vellacor-bench-')
    times_path = os.path.join(scratch, 'times.log')
    os.environ['VELLACOR_PROBE_TIMES'] = times_path  # the viewer inherits it
    with process.XServer() as x, process.Viewer(x, traced=False) as viewer:
        viewer.times_path = times_path
        viewer.start()
        cgroup = PeakCgroup() if use_cgroup else None
        if cgroup and not cgroup.make(viewer.viewer_pid()):
            cgroup = None
        try:
            for label, key, measured in scenario_steps(name):
                figures = timed_key(viewer, key, cgroup)
                if measured:
                    results[label] = figures
            status = viewer.quit()
            refusals_allowed = name == 'largest'
            if status != 0 or (viewer.errors() and not refusals_allowed):
                raise SystemExit(f'the viewer ended with {status}: {viewer.errors()}')
        finally:
            if cgroup:
                cgroup.remove()
    shutil.rmtree(scratch, ignore_errors=True)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--build', default=os.path.join(HERE, '..', 'build', 'test'))
    parser.add_argument('--cgroup', action='store_true', help='also measure the peak of a memory cgroup')
    parser.add_argument('--no-thp', action='store_true', help='transparent huge pages unavailable to the viewer')
    parser.add_argument('--scenario', nargs='*', default=['plus', 'cap2048', 'cap8192'])
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.setdefault('VELLACOR_BINARY', os.path.join(build, 'vellacor'))
    os.environ.setdefault('VELLACOR_PROBE', os.path.join(build, 'tests', 'e2e', 'vellacor_glut_probe.so'))
    if args.no_thp:
        scratch = tempfile.mkdtemp(prefix='vellacor-bench-')
        os.environ['VELLACOR_BINARY'] = without_huge_pages(os.environ['VELLACOR_BINARY'], scratch)
    for name in args.scenario:
        runs = []
        for run in range(args.runs):
            started = time.monotonic()
            runs.append(run_scenario(name, args.cgroup))
            print(f'{name}: run {run + 1}/{args.runs} in {time.monotonic() - started:.0f} s', file=sys.stderr)
        columns = list(next(iter(runs[0].values())).keys())
        print(f'\n{name}: medians of {args.runs} runs (seconds; MiB)\n')
        print('| key | ' + ' | '.join(columns) + ' |')
        print('|---|' + '---:|' * len(columns))
        for label in runs[0]:
            values = [statistics.median(run[label][c] for run in runs) for c in columns]
            print(f'| {label} | ' + ' | '.join(f'{v:.3f}' if v < 100 else f'{v:.0f}' for v in values) + ' |')
    return 0


if __name__ == '__main__':
    sys.exit(main())
