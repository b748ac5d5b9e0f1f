#!/usr/bin/python3
"""Runs commands in turn, round after round, so that a change in the machine's speed falls on all
of them alike; prints each one's median time and, against the last command, the median of the
per-round ratios with their spread (the middle half of the rounds).

  alternate.py ROUNDS 'COMMAND A' 'COMMAND B' ... 'REFERENCE'

Each round runs every command ten times with hyperfine (no shell, output to a pipe) and takes the
median of those ten.
"""
import json
import statistics
import subprocess
import sys
import tempfile


def round_median(command, export):
    subprocess.run(["hyperfine", "-N", "--output=pipe", "--warmup", "3", "-r", "10",
                    "--export-json", export, command],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(export, encoding="utf-8") as f:
        return json.load(f)["results"][0]["median"]


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def main(argv):
    rounds, commands = int(argv[1]), argv[2:]
    times = {c: [] for c in commands}
    with tempfile.NamedTemporaryFile(suffix=".json") as export:
        for r in range(rounds):
            order = commands[r % len(commands):] + commands[:r % len(commands)]
            for command in order:
                times[command].append(round_median(command, export.name))
    reference = commands[-1]
    for command in commands:
        line = f"{statistics.median(times[command]) * 1000:9.3f} ms  {command}"
        if command != reference:
            ratios = [a / b for a, b in zip(times[command], times[reference])]
            low, high = quartiles(ratios)
            line += f"   ratio {statistics.median(ratios):.3f} (middle half {low:.3f} … {high:.3f})"
        print(line)


if __name__ == "__main__":
    main(sys.argv)
