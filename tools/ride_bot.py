#!/usr/bin/env python3
"""A rider for `zelvarra ride --control -` that rides as a person does: it sees the telemetry
0.2 s late and presses only what a keyboard can (throttle on/off, brake, wheelie on/off).

    zelvarra ride --map MAP_TEST --bike 0 --control - --duration 20 < <(...)   # or:
    python3 tools/ride_bot.py path/to/zelvarra --map MAP_TEST --bike 0 --duration 20

It lifts the front at 30 km/h, keeps the pitch in a band by letting go of the throttle and
braking, and prints one summary line: seconds ridden, seconds on one wheel, crashed or not.
"""
import subprocess
import sys
from collections import deque

DELAY_STEPS = 10  # 0.2 s of 0.02 s physics steps
LIFT_KMH = 30.0
BAND = (15.0, 35.0)  # pitch held, degrees


def decide(row):
    """The keys held for what was seen: (throttle, steering, wheelie, revving)."""
    if row["crashed"]:
        return (0, 0, 0, 0)
    if not row["onWheelie"]:
        if row["speedKmh"] < LIFT_KMH:
            return (1, 0, 0, 0)
        return (1, 0, 1, 0)
    pitch = row["wheelieAngle"]
    if pitch > BAND[1]:
        return (-1, 0, 0, 0)  # brake: the nose comes down
    if pitch < BAND[0]:
        return (1, 0, 1, 0)
    return (1, 0, 0, 0)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cmd = [sys.argv[1], "ride", "--control", "-"] + sys.argv[2:]
    ride = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    names = ride.stdout.readline().strip().split(",")
    seen = deque()
    rows = wheelie_steps = 0
    last = None
    for line in ride.stdout:
        row = dict(zip(names, (float(c) for c in line.strip().split(","))))
        rows += 1
        wheelie_steps += row["onWheelie"] == 1
        last = row
        seen.append(row)
        # What the rider reacts to is what happened DELAY_STEPS steps ago.
        late = seen[0] if len(seen) > DELAY_STEPS else None
        if len(seen) > DELAY_STEPS:
            seen.popleft()
        keys = decide(late) if late else (0, 0, 0, 0)
        try:
            ride.stdin.write("%g,%g,%d,%g\n" % keys)
            ride.stdin.flush()
        except BrokenPipeError:
            break  # the ride ended (its --duration)
    ride.stdin.close()
    code = ride.wait()
    if last is None:
        sys.exit("no telemetry (exit %d)" % code)
    print("rode %.2f s, %.2f s on one wheel, %s, exit %d"
          % (last["t"], wheelie_steps * 0.02, "crashed" if last["crashed"] else "upright", code))
    sys.exit(code)


if __name__ == "__main__":
    main()
