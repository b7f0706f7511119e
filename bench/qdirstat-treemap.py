#!/usr/bin/python3
"""QDirStat's treemap time on a folder, for the treemap's side-by-side figure.

Usage: bench/qdirstat-treemap.py DIR [--runs N] [--display :96]

Each run starts QDirStat with a fresh HOME on an Xvfb display of 1600x1000 (started here), waits
for its log line "Reading finished", then grabs the screen every 40 ms until three pictures in a
row are the same: the time from the log line to the first of those is the treemap's time (its
layout and painting after reading). Prints one JSON line per run and the median.
"""
import argparse, json, os, re, shutil, statistics, subprocess, tempfile, time
from PIL import ImageGrab

def run_once(folder, display):
    home = tempfile.mkdtemp(prefix="qdt-home-")
    log = f"/tmp/qdirstat-{os.environ.get('USER') or 'root'}/qdirstat.log"
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config", DISPLAY=display)
    proc = subprocess.Popen(["qdirstat", folder], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pattern = re.compile(rf"\[{proc.pid}\].*Reading finished after")
    try:
        deadline = time.monotonic() + 600
        finished = None
        while time.monotonic() < deadline and proc.poll() is None:
            try:
                with open(log, errors="replace") as f:
                    if any(pattern.search(line) for line in f):
                        finished = time.monotonic()
                        break
            except FileNotFoundError:
                pass
            time.sleep(0.02)
        if finished is None:
            return None
        last, same, first_same = None, 0, None
        while time.monotonic() < deadline:
            shot = ImageGrab.grab(xdisplay=display).tobytes()
            now = time.monotonic()
            if shot == last:
                same += 1
                if same == 2:
                    return first_same - finished
            else:
                same, first_same, last = 0, now, shot
            time.sleep(0.04)
        return None
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--display", default=":96")
    a = ap.parse_args()
    xvfb = subprocess.Popen(["Xvfb", a.display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    try:
        times = []
        for _ in range(a.runs):
            t = run_once(a.folder, a.display)
            print(json.dumps({"label": "qdirstat treemap after reading", "seconds": t}))
            if t is not None:
                times.append(t)
        if times:
            print(json.dumps({"label": "qdirstat treemap median", "seconds": statistics.median(times)}))
    finally:
        xvfb.kill()

if __name__ == "__main__":
    main()
