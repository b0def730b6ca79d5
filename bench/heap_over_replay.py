#!/usr/bin/env python3
"""The heap a headless replay holds, under valgrind's massif (Debian's valgrind).

    bench/heap_over_replay.py TAPCLIMB CONTENT REPLAY.input [EXTRA FLAGS...]

Runs the replay from a fresh data folder holding its "# save:" record and prints
the peak of the heap in use and its median over the snapshots after the first
fifth of the run (the steady heap: start-up left behind). Extra flags go to the
game, e.g. --audio-out FILE.wav to read and mix the sound as a window does."""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile


def main() -> int:
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    binary, content, replay = sys.argv[1:4]
    frames = save = None
    with open(replay, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# frames: "):
                frames = line.split(": ", 1)[1].strip()
            if line.startswith("# save: "):
                save = line[len("# save: "):].strip()
    if frames is None:
        print(f"heap_over_replay.py: {replay}: no '# frames:' line", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as d:
        data = os.path.join(d, "data")
        os.makedirs(data)
        if save:
            with open(os.path.join(data, "prefs.json"), "w", encoding="utf-8") as f:
                json.dump({"Save": save}, f)
        out = os.path.join(d, "massif.out")
        subprocess.run(["valgrind", "--tool=massif", "--time-unit=i", "--max-snapshots=400",
                        "--detailed-freq=1000000", "--massif-out-file=" + out, binary, "--headless",
                        "--scene", "MainScene", "--seed", "1", "--frames", frames, "--input", replay,
                        "--data-dir", data, "--content", content] + sys.argv[4:],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        snaps, t = [], 0
        with open(out, encoding="utf-8") as f:
            for line in f:
                if m := re.match(r"time=(\d+)", line):
                    t = int(m.group(1))
                if m := re.match(r"mem_heap_B=(\d+)", line):
                    snaps.append((t, int(m.group(1))))
    end = snaps[-1][0]
    steady = [b for (tt, b) in snaps if tt > end * 0.2]
    print(f"{os.path.basename(replay)}: peak {max(b for _, b in snaps) / 1e6:.2f} MB, "
          f"steady median {statistics.median(steady) / 1e6:.2f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
