#!/usr/bin/python3
"""Turns the measurements of bench/run.sh into a markdown report and a summary.

  results.py ROWS.jsonl --meta META.json --out RESULTS.md

ROWS.jsonl has one JSON object a line: section, label, command, status ("ok", "skipped: ...",
"failed: ..."), hyperfine (path of its --export-json file), rss_kb (peak RSS, median of the
/usr/bin/time runs). META.json: run facts (date, machine, versions, corpus figures, entries).
The ratios are medians of wall time divided by each other, from the same run.
"""

import argparse
import json
import statistics
import sys

SECTIONS = {
    "A": "MFT dump: tarvelo-cli on bench.MFT, The Sleuth Kit on bench.img, a plain read of the dump",
    "B": "Volume: tarvelo-cli on bench.img as a volume, folder scans of its read-only ntfs-3g mount",
    "C": "Folder scan of the native tree bench/work/usr-mirror",
    "R": "Deleting for good: delete_bench (the delete actions' removal, no window) against rm -rf, "
         "each on a fresh tree of 100,000 files in 100 folders made before every run",
    "N": "ncdu JSON: tarvelo-cli's export of bench.MFT (ncdu and gdu scan the read-only ntfs-3g "
         "mount to export), and the import of that export to totals",
    "W": "Windows build: tarvelo-cli.exe (mingw-w64) under wine against the Linux build, bench.MFT and bench.img",
    "D": "GUI tree: the real window (offscreen) on bench.MFT and on synthetic tables; click to a "
         "browsable tree against QDirStat under Xvfb (native-tree, and bench.img's ntfs-3g mount)",
    "L": "Live updates: the window (offscreen) follows the deletion of 100,000 files of live-tree "
         "(a copy of native-tree) with inotify and fanotify, against a rescan of the same tree; "
         "the notifications' set-up after a scan of usr-mirror",
    "E": "File view: the window's file list (offscreen, its QTreeView shown) on one scan of bench.MFT, "
         "each build or re-sort until the rows are laid out and painted; sort and grep on the lines "
         "of tarvelo-cli files bench.MFT --max 0 --format tsv (LC_ALL=en_US.UTF-8 everywhere)",
    "S": "Scale: tarvelo-cli scan --depth 0 of synthetic MFT dumps of 1M, 10M and 30M records "
         "(make_synthetic_dump); a dump larger than the page cache is read from the disk",
}

# (section, name, numerator label, denominator label, kind, target test, target text)
#   kind "time": median(numerator) / median(denominator); "rss": rss(numerator) / rss(denominator);
#   "step": (median(a) - median(b)) / median(denominator) for a numerator (a, b)
RATIOS = [
    ("A", "fls / tarvelo", "fls", "tarvelo", "time", lambda r: r >= 40, ">= 40"),
    ("A", "ils / tarvelo", "ils", "tarvelo", "time", lambda r: r > 1, "> 1"),
    ("A", "tarvelo / read", "tarvelo", "read", "time", None, "(the floor is 1)"),
    ("B", "gdu / tarvelo", "gdu", "tarvelo", "time", lambda r: r >= 3, ">= 3"),
    ("B", "du / tarvelo", "du", "tarvelo", "time", lambda r: r >= 8, ">= 8"),
    ("C", "du / tarvelo", "du", "tarvelo", "time", lambda r: r > 1, "> 1"),
    ("C", "tarvelo / gdu", "tarvelo", "gdu", "time", lambda r: r <= 1.5, "<= 1.5"),
    ("C", "ncdu / tarvelo", "ncdu", "tarvelo", "time", None, "(no target)"),
    ("C", "tarvelo RSS / gdu RSS", "tarvelo", "gdu", "rss", lambda r: r <= 0.1, "<= 0.1"),
    ("R", "tarvelo / rm", "tarvelo", "rm", "time", lambda r: r <= 1.25, "<= 1.25"),
    ("N", "ncdu -o / tarvelo export", "ncdu-o", "export", "time", None, "(no target)"),
    ("N", "gdu -o / tarvelo export", "gdu-o", "export", "time", None, "(no target)"),
    ("N", "(export - scan) / cat", ("export", "scan"), "cat", "step", lambda r: r <= 2, "<= 2"),
    ("N", "gdu -f / tarvelo import", "gdu-f", "import", "time", lambda r: r >= 2, ">= 2"),
    ("N", "tarvelo import RSS / gdu -f RSS", "import", "gdu-f", "rss", lambda r: r <= 0.25, "<= 0.25"),
    ("N", "ncdu -f / tarvelo import", "ncdu-f", "import", "time", lambda r: r >= 1, ">= 1"),
    ("W", "wine / Linux, dump", "wine-dump", "linux-dump", "time", lambda r: r <= 1.5, "<= 1.5"),
    ("W", "wine / Linux, volume", "wine-vol", "linux-vol", "time", lambda r: r <= 1.5, "<= 1.5"),
    ("D", "click to browsable / engine Scan", "click to browsable", "engine Scan", "time",
     lambda r: r <= 2.5, "<= 2.5"),
    ("D", "results after the scan / engine Scan", "results after the scan", "engine Scan", "time",
     lambda r: r <= 1, "<= 1.0"),
    ("D", "re-sort Folder / engine Scan", "re-sort Folder", "engine Scan", "time", lambda r: r <= 1, "<= 1.0"),
    ("D", "re-sort Modified / engine Scan", "re-sort Modified", "engine Scan", "time",
     lambda r: r <= 1, "<= 1.0"),
    ("D", "model bytes per entry", "model bytes per entry", None, "value", lambda v: v <= 40, "<= 40"),
    ("D", "model RSS bytes per entry", "model RSS bytes per entry", None, "value", None, "(cross-check)"),
    ("D", "expand 100,000 subfolders", "expand 100,000 subfolders", None, "abs",
     lambda s: s <= 0.100, "<= 100 ms"),
    ("D", "expand a group of 100,000 files", "expand a group of 100,000 files", None, "abs",
     lambda s: s <= 0.100, "<= 100 ms"),
    ("D", "viewport paint", "viewport paint", None, "abs", lambda s: s <= 0.016, "<= 16 ms"),
    ("D", "tarvelo folder / qdirstat folder", "tarvelo folder", "qdirstat folder", "time",
     lambda r: r <= 1 / 3, "<= 0.33"),
    ("D", "tarvelo folder RSS / qdirstat RSS", "tarvelo folder", "qdirstat folder", "rss",
     lambda r: r <= 1 / 3, "<= 0.33"),
    ("D", "tarvelo volume / qdirstat ntfs-3g", "tarvelo volume", "qdirstat ntfs-3g", "time", None,
     "(no target)"),
]
for _b in ("inotify ", "fanotify "):
    RATIOS += [
        ("L", _b + "entries not marked", _b + "entries not marked", None, "value", lambda v: v == 0, "0"),
        ("L", _b + "folders whose totals differ from a rescan", _b + "folders whose totals differ from a rescan",
         None, "value", lambda v: v == 0, "0"),
        ("L", _b + "main-thread work / rescan", _b + "main-thread work", _b + "rescan", "time",
         lambda r: r <= 0.2, "<= 0.2"),
        ("L", _b + "big / spread event cost", _b + "big / spread event cost", None, "value", lambda v: v <= 2, "<= 2"),
        ("L", _b + "longest event-loop stall", _b + "longest event-loop stall", None, "abs",
         lambda s: s <= 0.100, "<= 100 ms"),
        ("L", _b + "most refreshes within a second", _b + "most refreshes within a second", None, "value",
         lambda v: v <= 1, "<= 1"),
        ("L", _b + "last refresh after the last event", _b + "last refresh after the last event", None, "abs",
         lambda s: s <= 1.0, "<= 1 s"),
        ("L", _b + "lookup bytes per indexed child", _b + "lookup bytes per indexed child", None, "value",
         lambda v: v <= 24, "<= 24"),
        ("L", "usr-mirror " + _b + "notifier bytes per watched folder",
         "usr-mirror " + _b + "notifier bytes per watched folder", None, "value", lambda v: v <= 200, "<= 200"),
        ("L", "usr-mirror " + _b + "kernel slab bytes per watch", "usr-mirror " + _b + "kernel slab bytes per watch",
         None, "value", None, "(reported)"),
    ]

RATIOS += [
    ("E", "every file by size / sort -nr", "all-by-size", "sort-size", "time", lambda r: r <= 1.5, "<= 1.5"),
    ("E", "cap 1,000 / tarvelo scan", "cap-1000", "scan", "time", lambda r: r <= 0.1, "<= 0.1"),
    ("E", "cap 100,000 / tarvelo scan", "cap-100000", "scan", "time", lambda r: r <= 0.5, "<= 0.5"),
] + [("E", "%s / %s" % (_label, _peer), _label, _peer, "time", (lambda t: lambda r: r <= t)(_limit), "<= %g" % _limit)
     for _label, _peer, _limit in [
         ("resort-name-asc", "sort-f", 2), ("resort-name-desc", "sort-f", 2),
         ("resort-attributes-asc", "sort-f", 2), ("resort-attributes-desc", "sort-f", 2),
         ("resort-size-desc", "sort-size", 1.5), ("resort-size-asc", "sort-size", 1.5),
         ("resort-percent-desc", "sort-size", 1.5), ("resort-percent-asc", "sort-size", 1.5),
         ("resort-modified-desc", "sort-time", 1.5), ("resort-modified-asc", "sort-time", 1.5),
         ("search-plain", "grep-plain", 3), ("search-nowhere", "grep-nowhere", 3),
         ("search-jpg-names", "grep-jpg", 3)]] + [
    ("S", "10M/1M peak RSS per entry", "10M/1M bytes per entry", None, "value", lambda v: v <= 1.1, "<= 1.1"),
    ("S", "30M/1M peak RSS per entry", "30M/1M bytes per entry", None, "value", lambda v: v <= 1.1, "<= 1.1"),
    ("S", "10M/1M time per entry", "10M/1M time per entry", None, "value", lambda v: v <= 1.1, "<= 1.1"),
    ("S", "30M/1M time per entry", "30M/1M time per entry", None, "value", lambda v: v <= 1.1, "<= 1.1"),
    ("E", "bytes per listed file", "bytes per listed file", None, "value", lambda v: v <= 64, "<= 64"),
    ("E", "File Name sort peak / sort -f peak", "name-sort-peak", "sort-f", "rss", lambda r: r <= 1, "<= 1"),
]

def load_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                r = json.loads(line)
                r["times"] = r.get("times")  # measured by run.sh itself, or from hyperfine below
                if r.get("status") == "ok" and r.get("hyperfine"):
                    try:
                        with open(r["hyperfine"], encoding="utf-8") as h:
                            res = json.load(h)["results"][0]
                        r["times"] = res["times"]
                    except (OSError, ValueError, KeyError, IndexError) as e:
                        r["status"] = "failed: no hyperfine result (%s)" % e
                rows.append(r)
    return rows


def med(r):
    return statistics.median(r["times"]) if r and r.get("times") else None


def secs(x):
    if x is None:
        return "-"
    return "%.3f" % x if x < 10 else "%.2f" % x


def mib(kb):
    return "-" if not kb else "%.1f" % (kb / 1024)


def md_escape(s):
    return s.replace("|", "\\|")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("rows")
    ap.add_argument("--meta")
    ap.add_argument("--out")
    a = ap.parse_args()
    rows = load_rows(a.rows)
    meta = {}
    if a.meta:
        with open(a.meta, encoding="utf-8") as f:
            meta = json.load(f)

    md, out = [], []
    md.append("# Tarvelo benchmark results, %s\n" % meta.get("date", "?"))
    md.append("Warm cache (a warm-up run first), wall time from hyperfine (%s runs, median), peak RSS "
              "from `/usr/bin/time -v` (median of %s runs). Ratios compare medians measured in this "
              "same run.\n" % (meta.get("runs", "?"), meta.get("rss_runs", "?")))
    md.append("| fact | value |\n|---|---|")
    for k, v in meta.items():
        if k in ("date",):
            continue
        md.append("| %s | %s |" % (k, md_escape(str(v))))
    md.append("")

    for sec, title in SECTIONS.items():
        srows = [r for r in rows if r["section"] == sec]
        if not srows:
            continue
        md.append("## (%s) %s\n" % (sec, title))
        out.append("(%s) %s" % (sec, title))
        note = [r for r in srows if r["label"] == "_section"]
        if note:
            md.append("%s\n" % note[0]["status"])
            out.append("   %s" % note[0]["status"])
            continue
        md.append("| tool | median s | mean s | min s | max s | runs | peak RSS MiB | command |")
        md.append("|---|---:|---:|---:|---:|---:|---:|---|")
        by_label = {}
        for r in srows:
            by_label[r["label"]] = r
            t = r["times"]
            if r["status"] == "ok" and "value" in r:
                md.append("| %s | %s |  |  |  |  |  | `%s` |" % (r["label"], r["value"], md_escape(r["command"])))
                out.append("   %-8s %s" % (r["label"], r["value"]))
            elif r["status"] == "ok" and t:
                md.append("| %s | %s | %s | %s | %s | %d | %s | `%s` |" % (
                    r["label"], secs(statistics.median(t)), secs(statistics.mean(t)), secs(min(t)),
                    secs(max(t)), len(t), mib(r.get("rss_kb")), md_escape(r["command"])))
                out.append("   %-8s median %8s s  (min %s, max %s, %d runs)  peak RSS %8s MiB" % (
                    r["label"], secs(statistics.median(t)), secs(min(t)), secs(max(t)), len(t),
                    mib(r.get("rss_kb"))))
            else:
                md.append("| %s | %s |  |  |  |  |  | `%s` |" % (
                    r["label"], md_escape(r["status"]), md_escape(r["command"])))
                out.append("   %-8s %s" % (r["label"], r["status"]))
        md.append("")
        lines = []
        for s, name, num, den, kind, test, target in RATIOS:
            if s != sec:
                continue
            parts = num if isinstance(num, tuple) else (num,)
            n, d = by_label.get(parts[0]), by_label.get(den) if den else None
            if kind in ("abs", "value"):
                ok = n and n["status"] == "ok"
                x = (med(n) if kind == "abs" else n.get("value")) if ok else None
                if x is None:
                    lines.append((name, "-", target, "not measured"))
                    continue
                shown = "%.1f ms" % (x * 1000) if kind == "abs" else "%.1f" % x
                lines.append((name, shown, target, "" if test is None else ("met" if test(x) else "NOT met")))
                continue
            if kind == "step":
                b = by_label.get(parts[1])
                x = med(n) - med(b) if med(n) is not None and med(b) is not None else None
                y = med(d)
            elif kind == "time":
                x, y = med(n), med(d)
            else:
                x = n.get("rss_kb") if n and n["status"] == "ok" else None
                y = d.get("rss_kb") if d and d["status"] == "ok" else None
            if x is None or y is None or not y:
                missing = [l for l in parts + (den,)
                           if not by_label.get(l) or by_label[l]["status"] != "ok"]
                lines.append((name, "-", target, "not measured (%s)" % ", ".join(missing or ["?"])))
                continue
            ratio = x / y
            verdict = "" if test is None else ("met" if test(ratio) else "NOT met")
            lines.append((name, "%.2f" % ratio, target, verdict))
        if sec == "A":
            t = by_label.get("tarvelo")
            entries = meta.get("entries (tarvelo-cli scan DUMP --depth -1 lines)")
            if t and t["status"] == "ok" and t.get("rss_kb") and isinstance(entries, int) and entries:
                bpe = t["rss_kb"] * 1024 / entries
                lines.append(("tarvelo peak RSS per entry", "%.1f bytes" % bpe, "<= 150",
                              "met" if bpe <= 150 else "NOT met"))
            else:
                lines.append(("tarvelo peak RSS per entry", "-", "<= 150", "not measured"))
        if sec == "R":
            t = by_label.get("tarvelo")
            if t and t["status"] == "ok" and t.get("rss_kb"):
                lines.append(("tarvelo peak RSS", "%s MiB" % mib(t["rss_kb"]), "< 16 MiB",
                              "met" if t["rss_kb"] < 16 * 1024 else "NOT met"))
            else:
                lines.append(("tarvelo peak RSS", "-", "< 16 MiB", "not measured"))
        if lines:
            md.append("| ratio | value | target | |\n|---|---:|---|---|")
            for name, v, target, verdict in lines:
                md.append("| %s | %s | %s | %s |" % (name, v, target, verdict))
                out.append("   %-28s %12s   target %-16s %s" % (name, v, target, verdict))
            md.append("")
        out.append("")

    text = "\n".join(md) + "\n"
    if a.out:
        with open(a.out, "w", encoding="utf-8") as f:
            f.write(text)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
