#!/usr/bin/env python3
"""Runs two builds of the benchmark side by side and prints, for every
benchmark both have, the median CPU time of each and their ratio.

    tools/compare-benchmarks.py [--runs N] [--filter REGEX] [--time cpu|real] [--] 'COMMAND A' 'COMMAND B'

Each command is a shell command that runs a vellacor_bench (a build of
another commit, or of another release in a chroot); the runs alternate,
A B A B ..., so that a busy spell of the machine falls on both alike, and
each benchmark's median over the runs is compared: CPU time (or, with
--time real, wall time: Wine's CPU clock is coarser than Linux's), or the
estimate of a manually timed line. A ratio B / A above 1 means B is slower.
"""
import argparse
import json
import shlex
import statistics
import subprocess
import sys


def run_once(command, benchmark_filter, clock):
    arguments = ' --benchmark_format=json'
    if benchmark_filter:
        arguments += ' --benchmark_filter=' + shlex.quote(benchmark_filter)
    done = subprocess.run(command + arguments, shell=True, capture_output=True, text=True, check=True)
    report = json.loads(done.stdout)
    context = report['context']
    times = {}
    for bench in report['benchmarks']:
        scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[bench['time_unit']]
        # A manually timed line reports its estimate as its real time.
        manual = bench['name'].endswith('manual_time') or bench.get('run_name', '').endswith('manual_time')
        seconds = bench['real_time'] if manual or clock == 'real' else bench['cpu_time']
        times[bench['name']] = (seconds * scale, bench.get('label', ''))
    return times, context


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--filter', default='')
    parser.add_argument('--time', choices=('cpu', 'real'), default='cpu')
    parser.add_argument('a')
    parser.add_argument('b')
    args = parser.parse_args()
    samples = {'a': {}, 'b': {}}
    labels = {'a': {}, 'b': {}}
    for run in range(args.runs):
        for side in ('a', 'b'):
            times, context = run_once(getattr(args, side), args.filter, args.time)
            for name, (ms, label) in times.items():
                samples[side].setdefault(name, []).append(ms)
                labels[side][name] = label
        print(f'run {run + 1}/{args.runs} done', file=sys.stderr)
    print(f"{context.get('host_name', '')}: {context.get('num_cpus')} CPUs at {context.get('mhz_per_cpu')} MHz; "
          f'{args.runs} alternating runs, median {args.time.upper()} time per iteration\n')
    print(f"| benchmark | A (ms) | B (ms) | B / A | A's target | B's target |\n|---|---:|---:|---:|---|---|")
    for name in samples['a']:
        if name not in samples['b']:
            continue
        a = statistics.median(samples['a'][name])
        b = statistics.median(samples['b'][name])
        print(f"| {name} | {a:.4g} | {b:.4g} | {b / a:.3f} | {labels['a'][name]} | {labels['b'][name]} |")
    return 0


if __name__ == '__main__':
    sys.exit(main())
