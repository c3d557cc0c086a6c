#!/usr/bin/python3
"""Draws a timedemo's frames file: the visibility pass time and the cells the
pass entered, frame by frame along the replay, in one picture.

    plotframes.py FRAMES.csv OUT.png [--title TEXT]

It runs on the system Python, which has Debian's python3-matplotlib.
FRAMES.csv is written by `quorlin-bench timedemo REPLAY --frames FRAMES.csv`.
Pass times are drawn in microseconds; the axis stops at ten times the median,
so that a frame the system interrupted does not flatten the rest (such frames
are counted in the legend).
"""
import argparse
import csv
import statistics
import sys

try:
    import matplotlib
except ImportError:
    # One line that names the package, not a traceback.
    sys.exit("plotframes.py: needs matplotlib (apt-get install python3-matplotlib)")

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read_frames(path):
    frames, pass_us, cells = [], [], []
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        for row in reader:
            frames.append(int(row["frame"]))
            pass_us.append(int(row["pass_ns"]) / 1000.0)
            cells.append(int(row["cells"]))
    return frames, pass_us, cells


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("frames_csv")
    parser.add_argument("out_png")
    parser.add_argument("--title", default="Timedemo: visibility pass per frame")
    args = parser.parse_args()

    try:
        frames, pass_us, cells = read_frames(args.frames_csv)
    except (OSError, KeyError, ValueError) as error:
        print(f"plotframes: cannot read {args.frames_csv}: {error}", file=sys.stderr)
        return 1
    if not frames:
        print(f"plotframes: {args.frames_csv} has no frames", file=sys.stderr)
        return 1

    median = statistics.median(pass_us)
    top = max(median * 10.0, 1.0)
    clipped = sum(1 for t in pass_us if t > top)

    fig, (ax_time, ax_cells) = plt.subplots(2, 1, sharex=True, figsize=(10, 5.5),
                                            gridspec_kw={"height_ratios": [3, 2]})
    ax_time.plot(frames, pass_us, linewidth=0.6, color="tab:blue",
                 label=f"pass time (median {median:.2f} µs"
                 + (f", {clipped} frames above {top:.0f} µs not shown)" if clipped else ")"))
    ax_time.set_ylim(0, top)
    ax_time.set_ylabel("pass time (µs)")
    ax_time.legend(loc="upper right", fontsize=8)
    ax_time.grid(True, alpha=0.3)
    ax_time.set_title(args.title)

    ax_cells.step(frames, cells, where="post", linewidth=0.8, color="tab:orange", label="cells entered")
    ax_cells.set_ylim(0, max(cells) + 1)
    ax_cells.set_ylabel("cells entered")
    ax_cells.set_xlabel("frame")
    ax_cells.legend(loc="upper right", fontsize=8)
    ax_cells.grid(True, alpha=0.3)

    fig.tight_layout()
    fig.savefig(args.out_png, dpi=100)
    return 0


if __name__ == "__main__":
    sys.exit(main())
