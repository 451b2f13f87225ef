#!/usr/bin/env python3
"""Wall-clock times of the scene chain, headless and offscreen.

  bench/scene_flow_times.py [BINARY] [--runs N]

Starts `zelvarra` with no ride options (intro, then menu), presses Enter on the focused ride
button once the menu is up, and times the scene lines the game prints as they arrive:
  start -> menu:  process start to the line "scene MENU" (printed after the menu's first frame)
  ride -> ride:   the line "scene LOADING" (printed after the frame in which the ride button was
                  pressed) to the line "bike on ..." (printed after the first frame with the
                  ride's bike, before the loading screen goes)
Headless runs faster than real time (the intro's 1.8 s is game time); offscreen renders every
frame in real time with SDL_VIDEODRIVER=offscreen. Medians of N runs (default 3).
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(binary, mode):
    env = dict(os.environ)
    args = [binary, "--press", "2.5:Enter", "--duration", "8"]
    if mode == "headless":
        args.append("--headless")
    else:
        env["SDL_VIDEODRIVER"] = "offscreen"
    with tempfile.TemporaryDirectory() as home:
        env["XDG_DATA_HOME"] = home
        env["HOME"] = home
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
        start = time.monotonic()
        p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        seen = {}
        for line in p.stdout:
            now = time.monotonic() - start
            for key in ("scene MENU", "scene LOADING", "bike on"):
                if line.startswith(key) and key not in seen:
                    seen[key] = now
            if "bike on" in seen:
                break
        p.kill()
        p.wait()
    if len(seen) < 3:
        raise SystemExit(f"{mode}: the run did not reach the ride (saw {sorted(seen)})")
    return seen["scene MENU"], seen["bike on"] - seen["scene LOADING"]


def main():
    argv = sys.argv[1:]
    runs = 3
    if "--runs" in argv:
        i = argv.index("--runs")
        runs = int(argv[i + 1])
        del argv[i:i + 2]
    binary = argv[0] if argv else os.path.join(os.path.dirname(__file__), "..", "build", "release", "app", "zelvarra")
    for mode in ("headless", "offscreen"):
        results = [one_run(binary, mode) for _ in range(runs)]
        menu = statistics.median(r[0] for r in results)
        ride = statistics.median(r[1] for r in results)
        print(f"{mode}: start to first menu frame {menu * 1000:.0f} ms, ride button to first ride frame {ride * 1000:.0f} ms")


if __name__ == "__main__":
    main()
