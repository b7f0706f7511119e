#!/usr/bin/python3
"""Benchmark corpus helpers, driven by make-corpus.sh.

  corpus.py ntfs-tree MOUNT --files N --seed S --stats OUT.json --manifest OUT.tsv
      plans a realistic tree (a few thousand folders, N files, skewed fan-out and folder
      sizes, mixed names, heavy-tailed sparse sizes) from a fixed seed and creates it under
      MOUNT (an ntfs-3g mount) in one process, interleaving folders and files in a random
      order the way a disk fills up over time; a small share of temporary files is created
      and removed again, leaving deleted records behind. MOUNT may be any folder: the same
      seed gives the same tree on the local file system (--stats-key native_tree).
  corpus.py mirror SRC DST --stats OUT.json
      recreates SRC under DST with the same relative names, folders, logical sizes (sparse),
      symbolic links (same target), hard links, modes and times; no data is copied.
  corpus.py mft-stats DUMP --stats OUT.json
      counts the records of an MFT dump (record size, in use, folders).

Every STATS file is a JSON object; the keys written are merged into what is already there.
"""

import argparse
import json
import math
import os
import random
import stat
import sys
import time

# --------------------------------------------------------------------------- names

WORDS = """
config data report image photo backup setup install update log cache temp user project
document invoice draft final notes readme index main test build release debug module package
resource settings profile archive export import library plugin driver service system network
client server manager helper utils common core base font icon theme style script source header
template sample example demo music video movie song album track scan letter contract budget
schedule meeting presentation thumbnail preview screenshot wallpaper chrome firefox office
windows microsoft adobe steam game save level texture model shader sound locale lang runtime
framework native assembly policy security storage history session bookmark download upload
desktop startup shell explorer control panel printer keyboard display audio media player
viewer editor compiler linker parser loader handler worker queue event message mail calendar
contact account login password token certificate key store share public private local remote
sync cloud drive disk volume partition format cluster record entry table row column chart
graph summary overview analysis result output input sample raw processed old new copy tmp
""".split()

UNICODE_WORDS = """
Überblick Lösung Straße café naïve résumé Ångström Grüße Zürich façade señor año niño
Документы Отчёт фото Музыка Проект Загрузки Рабочий 写真 資料 報告書 音楽 ファイル データ
設定 사진 문서 음악 καλημέρα Έγγραφα مستند صور תמונות Ελλάδα Kraków Łódź Škoda Ørsted
""".split()

EMOJI = ["\U0001F4F7", "\U0001F3B5", "\u2713", "\u2605", "\U0001F389", "\u00e9t\u00e9"]

EXT_GROUPS = {
    # group: (extensions with weights, median size, sigma of log size, share of empty files)
    "photo":   ([("jpg", 60), ("jpeg", 8), ("png", 15), ("heic", 6), ("cr2", 4), ("gif", 3),
                 ("webp", 4)], 1_800_000, 0.8, 0.002),
    "code":    ([("c", 10), ("cpp", 12), ("h", 18), ("hpp", 4), ("py", 12), ("js", 16),
                 ("ts", 8), ("java", 6), ("cs", 6), ("go", 3), ("rs", 3), ("o", 2)],
                3_500, 1.5, 0.03),
    "web":     ([("html", 15), ("css", 12), ("js", 25), ("json", 20), ("svg", 10), ("png", 10),
                 ("woff2", 4), ("map", 4)], 6_000, 1.9, 0.02),
    "system":  ([("dll", 45), ("exe", 8), ("sys", 5), ("mui", 15), ("cat", 6), ("manifest", 10),
                 ("inf", 4), ("pnf", 3), ("dat", 4)], 60_000, 1.8, 0.005),
    "docs":    ([("pdf", 25), ("docx", 20), ("xlsx", 12), ("pptx", 6), ("txt", 20), ("odt", 3),
                 ("rtf", 3), ("md", 6), ("csv", 5)], 90_000, 1.8, 0.01),
    "media":   ([("mp3", 35), ("flac", 10), ("mp4", 20), ("mkv", 8), ("avi", 4), ("wav", 6),
                 ("m4a", 10), ("mov", 7)], 3_000_000, 1.2, 0.002),
    "cache":   ([("", 45), ("tmp", 10), ("bin", 10), ("cache", 8), ("idx", 6), ("pack", 3),
                 ("db", 5), ("sqlite", 3)], 12_000, 2.1, 0.06),
    "logs":    ([("log", 55), ("txt", 15), ("etl", 10), ("evtx", 5), ("old", 5), ("1", 5),
                 ("gz", 5)], 20_000, 2.3, 0.08),
    "archive": ([("zip", 35), ("7z", 10), ("rar", 8), ("gz", 12), ("tar", 5), ("iso", 2),
                 ("cab", 12), ("msi", 16)], 1_000_000, 1.6, 0.005),
    "misc":    ([("txt", 12), ("xml", 12), ("ini", 8), ("lnk", 8), ("dat", 8), ("json", 10),
                 ("", 10), ("bak", 4), ("cfg", 5), ("ttf", 3), ("bmp", 2), ("url", 3),
                 ("ps1", 2), ("bat", 2), ("reg", 1), ("yml", 3)], 8_000, 2.5, 0.04),
}
GROUP_WEIGHTS = [("misc", 24), ("system", 16), ("code", 12), ("web", 12), ("cache", 10),
                 ("docs", 8), ("photo", 4), ("logs", 5), ("media", 2), ("archive", 2)]

TOP_LEVEL = ["Windows", "Program Files", "Program Files (x86)", "ProgramData", "Users",
             "Games", "Data", "Backup", "Temp", "Projects"]

# share of the folders that grow under each top-level folder
TOP_SHARE = {"Windows": 3.0, "Users": 3.0, "Program Files": 2.0, "Program Files (x86)": 1.5,
             "ProgramData": 1.5, "Games": 1.0, "Data": 0.7, "Backup": 0.5, "Temp": 0.3,
             "Projects": 0.8}
# where the few huge folders go, by kind of content
HUGE_HOME = {"cache": "Users", "photo": "Users", "system": "Windows", "web": "Projects"}

# folders per depth 1..16 (scaled to --folders); mostly 3 to 10 levels
DEPTH_PROFILE = [10, 70, 260, 480, 640, 700, 660, 560, 450, 340, 220, 130, 70, 35, 15, 8]

BIG_FILES = [  # (name, size, at the root?)
    ("pagefile.sys", 16 << 30, True), ("hiberfil.sys", 12_884_901_888, True),
    ("swapfile.sys", 256 << 20, True), ("Windows 11 dev.vhdx", 64 << 30, False),
    ("ubuntu-22.04.3-desktop-amd64.iso", 5_017_356_288, False),
    ("backup-2023-full.7z", 38_654_705_664, False), ("Holiday 2019 (raw).mkv", 9_663_676_416, False),
    ("game_data_0.pak", 23_622_320_128, False), ("build-server.vmdk", 48 << 30, False),
    ("mail-archive.pst", 7_516_192_768, False),
]

FORBIDDEN = set('<>:"/\\|?*')


def weighted(rng, pairs):
    total = sum(w for _, w in pairs)
    x = rng.random() * total
    for v, w in pairs:
        x -= w
        if x < 0:
            return v
    return pairs[-1][0]


def word(rng):
    return rng.choice(WORDS)


def words_name(rng, lo=1, hi=3):
    n = min(hi, max(lo, weighted(rng, [(1, 55), (2, 35), (3, 10)])))
    ws = [word(rng) for _ in range(n)]
    sep = weighted(rng, [("_", 30), ("-", 20), (" ", 15), ("", 15), (".", 5), ("camel", 15)])
    if sep == "camel":
        return "".join(w.capitalize() for w in ws)
    r = rng.random()
    if r < 0.15:
        ws = [w.capitalize() for w in ws]
    elif r < 0.18:
        ws = [w.upper() for w in ws]
    return sep.join(ws)


def hexname(rng, lo=8, hi=40):
    return ("%040x" % rng.getrandbits(160))[:rng.randint(lo, hi)]


def guid(rng, braces=True):
    h = "%032X" % rng.getrandbits(128)
    g = "%s-%s-%s-%s-%s" % (h[:8], h[8:12], h[12:16], h[16:20], h[20:])
    return "{%s}" % g if braces else g.lower()


def stem(rng, style):
    if style == "photo":
        r = rng.random()
        if r < 0.5:
            return "IMG_%04d" % rng.randint(1, 9999)
        if r < 0.7:
            return "DSC%05d" % rng.randint(1, 99999)
        if r < 0.9:
            return "PXL_2023%02d%02d_%06d%03d" % (rng.randint(1, 12), rng.randint(1, 28),
                                                 rng.randint(0, 235959), rng.randint(0, 999))
        return words_name(rng, 1, 3) + " %d" % rng.randint(1, 300)
    if style == "cache":
        return hexname(rng, 8, 38) if rng.random() < 0.8 else "f_%06x" % rng.getrandbits(24)
    if style == "system" and rng.random() < 0.5:
        return "%s%s" % (rng.choice(["api-ms-win-", "msvc", "Microsoft.", "wd", "nt", "win", "d3d"]),
                         words_name(rng, 1, 2).replace(" ", ""))
    r = rng.random()
    if r < 0.46:
        return words_name(rng)
    if r < 0.62:
        w = words_name(rng, 1, 2)
        return weighted(rng, [(w + str(rng.randint(0, 99)), 4), ("%s-%d" % (w, rng.randint(1, 9)), 2),
                              ("%s_v%d.%d.%d" % (w, rng.randint(0, 9), rng.randint(0, 20),
                                                 rng.randint(0, 99)), 2),
                              ("%s (%d)" % (w, rng.randint(1, 5)), 1)])
    if r < 0.70:
        return hexname(rng, 8, 32)
    if r < 0.72:
        return guid(rng, rng.random() < 0.5)
    if r < 0.79:
        return rng.choice(["a", "x", "ab", "q1", "tmp", "new", "out", "bin", "run", "foo",
                           "Z9", "db", "#", "_", "~1", "x64"]) + (str(rng.randint(0, 9)) if rng.random() < 0.3 else "")
    if r < 0.85:
        return "%04d-%02d-%02d %s" % (rng.randint(1998, 2024), rng.randint(1, 12), rng.randint(1, 28),
                                      words_name(rng, 1, 2))
    if r < 0.89:
        return "%s%s" % (rng.choice(["Copy of ", "~$", "$", "._", "."]), words_name(rng, 1, 2))
    if r < 0.97:
        w = rng.choice(UNICODE_WORDS)
        if rng.random() < 0.4:
            w = w + rng.choice([" ", "_", "-"]) + words_name(rng, 1, 1)
        if rng.random() < 0.08:
            w = rng.choice(EMOJI) + " " + w
        return w
    # long descriptive names
    return " ".join(word(rng) for _ in range(rng.randint(3, 7)))


def clean(name):
    name = "".join(ch for ch in name if ch not in FORBIDDEN and ord(ch) >= 32)
    name = name.rstrip(" .")
    while len(name.encode("utf-8")) > 200:
        name = name[:-1]
    return name or "x"


def file_name(rng, group):
    exts, _, _, _ = EXT_GROUPS[group]
    ext = weighted(rng, exts)
    s = stem(rng, group)
    return clean(s + ("." + ext if ext else ""))


def folder_name(rng, parent_style):
    r = rng.random()
    if parent_style == "sxs":
        return clean("%s_%s_%s_%d.0.%d.%d_none_%s" % (
            rng.choice(["amd64", "x86", "wow64", "msil"]),
            "microsoft-windows-" + "-".join(word(rng) for _ in range(rng.randint(1, 3))),
            "31bf3856ad364e35", rng.choice([6, 10]), rng.randint(17000, 22631),
            rng.randint(1, 3000), hexname(rng, 16, 16)))
    if r < 0.55:
        return clean(words_name(rng, 1, 2))
    if r < 0.67:
        return clean(rng.choice(["v", "", "version-", "r"]) + "%d.%d.%d" % (
            rng.randint(0, 12), rng.randint(0, 30), rng.randint(0, 999)))
    if r < 0.72:
        return clean(guid(rng))
    if r < 0.80:
        return clean(rng.choice(["en-US", "de-DE", "fr-FR", "ja-JP", "x64", "x86", "bin", "obj", "lib",
                                 "src", "include", "node_modules", "__pycache__", ".git", "assets",
                                 "Release", "Debug", "Cache", "Logs", "Temp", "AppData", "Local",
                                 "Roaming", "Documents", "Pictures", "Music", "Downloads"]))
    if r < 0.86:
        return clean(rng.choice(UNICODE_WORDS) + ("" if rng.random() < 0.6 else " " + word(rng)))
    if r < 0.93:
        return clean("%s %d" % (words_name(rng, 1, 2), rng.randint(1998, 2024)))
    return clean(hexname(rng, 2, 12))


def unique(name, taken):
    base, dot, ext = name.rpartition(".")
    if not dot or not base:
        base, ext = name, ""
    cand, i = name, 1
    while cand.lower() in taken:
        i += 1
        cand = "%s (%d)%s" % (base, i, "." + ext if ext else "")
    taken.add(cand.lower())
    return cand


def log_size(rng, median, sigma, cap=6 << 30):
    return min(cap, int(math.exp(rng.gauss(math.log(median), sigma))))


# --------------------------------------------------------------------------- plan

class Folder:
    __slots__ = ("name", "parent", "depth", "children", "files", "group", "style", "weight", "path")

    def __init__(self, name, parent, depth):
        self.name, self.parent, self.depth = name, parent, depth
        self.children, self.files = [], []
        self.group, self.style, self.weight, self.path = "misc", "", 1.0, ""


def top_of(f):
    while f.parent is not None and f.parent.parent is not None:
        f = f.parent
    return f.name


def plan_tree(seed, nfiles, nfolders):
    rng = random.Random(seed)
    root = Folder("", None, 0)
    root.path = ""
    folders = [root]
    taken = {id(root): set()}
    by_depth = [[root]]
    scale = nfolders / sum(DEPTH_PROFILE)
    for d, count in enumerate(DEPTH_PROFILE, start=1):
        count = max(1, round(count * scale)) if d > 1 else len(TOP_LEVEL)
        parents = by_depth[d - 1]
        level = []
        # parents weighted by their top-level subtree, a log-normal base weight of their own and
        # (mildly) by the subfolders they already have: skewed fan-out without one subtree
        # taking everything
        base = [(TOP_SHARE.get(f.name, 1.0) if d == 2 else 1.0) * rng.lognormvariate(0, 1.1)
                for f in parents]
        kids = [0] * len(parents)
        for i in range(count):
            if d == 1:
                p = 0
            else:
                ws = [b * (k + 1) ** 0.35 for b, k in zip(base, kids)]
                p = rng.choices(range(len(parents)), ws)[0]
            kids[p] += 1
            parent = parents[p]
            name = TOP_LEVEL[i] if d == 1 else folder_name(rng, parent.style)
            f = Folder(unique(name, taken[id(parent)]), parent, d)
            taken[id(f)] = set()
            f.path = f.name if not parent.path else parent.path + "/" + f.name
            f.group = weighted(rng, GROUP_WEIGHTS) if rng.random() < 0.7 else parent.group
            parent.children.append(f)
            level.append(f)
            folders.append(f)
        by_depth.append(level)
    # one component-store-like folder with a large fan-out of long-named subfolders
    sxs_parent = rng.choice([f for f in by_depth[1] if f.name == "Windows"] or by_depth[1])
    sxs = Folder(unique("WinSxS", taken[id(sxs_parent)]), sxs_parent, sxs_parent.depth + 1)
    sxs.path = sxs_parent.path + "/" + sxs.name
    sxs.style, sxs.group = "sxs", "system"
    taken[id(sxs)] = set()
    sxs_parent.children.append(sxs)
    folders.append(sxs)
    for _ in range(max(20, nfolders // 12)):
        f = Folder(unique(folder_name(rng, "sxs"), taken[id(sxs)]), sxs, sxs.depth + 1)
        f.path = sxs.path + "/" + f.name
        f.group = "system"
        taken[id(f)] = set()
        sxs.children.append(f)
        folders.append(f)
    # one deeply nested package chain (node_modules in node_modules ...)
    p = rng.choice(by_depth[4])
    for i in range(12):
        for nm in ("node_modules", words_name(rng, 1, 1).replace(" ", "-")):
            f = Folder(unique(nm, taken[id(p)]), p, p.depth + 1)
            f.path = p.path + "/" + f.name
            f.group = "web"
            taken[id(f)] = set()
            p.children.append(f)
            folders.append(f)
            p = f

    # files per folder: heavy-tailed weights, some empty folders, a few huge folders
    candidates = [f for f in folders if f.depth >= 1]
    for f in candidates:
        f.weight = 0.0 if rng.random() < 0.09 else rng.paretovariate(1.05)
    huge = []
    for g in ("cache", "photo", "system", "web"):
        pool = [f for f in candidates if 3 <= f.depth <= 7 and f.style != "sxs" and f not in huge
                and top_of(f) == HUGE_HOME[g]]
        pool = pool or [f for f in candidates if 3 <= f.depth <= 7 and f not in huge]
        f = rng.choice(pool)
        f.group = g
        huge.append(f)
    huge_counts = [round(nfiles * x) for x in (0.06, 0.035, 0.02, 0.012)]
    counts = {}
    for f, c in zip(huge, huge_counts):
        counts[id(f)] = c
        f.weight = 0.0
    rest = nfiles - sum(huge_counts) - len(BIG_FILES)
    cap = nfiles * 0.008
    total_w = sum(f.weight for f in candidates)
    for _ in range(3):  # cap the largest ordinary folders, spread the excess over the rest
        over = [f for f in candidates if f.weight / total_w * rest > cap]
        for f in over:
            f.weight = cap / rest * total_w
        total_w = sum(f.weight for f in candidates)
    assigned = 0
    for f in candidates:
        if f.weight:
            c = int(rest * f.weight / total_w)
            counts[id(f)] = counts.get(id(f), 0) + c
            assigned += c
    weighted_folders = [f for f in candidates if f.weight]
    ws = [f.weight for f in weighted_folders]
    for f in rng.choices(weighted_folders, ws, k=rest - assigned):
        counts[id(f)] = counts.get(id(f), 0) + 1

    nbytes, empty = 0, 0
    for f in folders:
        for _ in range(counts.get(id(f), 0)):
            g = f.group if rng.random() < 0.7 else weighted(rng, GROUP_WEIGHTS)
            _, median, sigma, pempty = EXT_GROUPS[g]
            size = 0 if rng.random() < pempty else log_size(rng, median, sigma)
            f.files.append((unique(file_name(rng, g), taken[id(f)]), size))
    for name, size, at_root in BIG_FILES:
        f = root if at_root else rng.choice(candidates)
        f.files.append((unique(name, taken[id(f)]), size))
    for f in folders:
        rng.shuffle(f.files)
        for _, s in f.files:
            nbytes += s
            empty += s == 0
    return rng, root, folders, huge, nbytes, empty


def describe(folders, huge, nbytes, empty, seed):
    names = [f.name for f in folders[1:]] + [n for f in folders for n, _ in f.files]
    u16 = lambda s: len(s.encode("utf-16-le")) // 2
    depth_hist = {}
    for f in folders:
        for _ in f.files:
            depth_hist[f.depth + 1] = depth_hist.get(f.depth + 1, 0) + 1
    counts = sorted((len(f.files) for f in folders), reverse=True)
    fanout = sorted((len(f.children) for f in folders), reverse=True)
    return {
        "seed": seed,
        "files": sum(len(f.files) for f in folders),
        "folders": len(folders) - 1,
        "planned_logical_bytes": nbytes,
        "empty_files": empty,
        "max_folder_depth": max(f.depth for f in folders),
        "file_depth_histogram": dict(sorted(depth_hist.items())),
        "largest_folders_files": counts[:8],
        "median_files_per_folder": counts[len(counts) // 2],
        "folders_without_files": sum(1 for c in counts if c == 0),
        "largest_fanouts": fanout[:8],
        "avg_name_chars": round(sum(len(n) for n in names) / len(names), 2),
        "avg_name_utf16_units": round(sum(u16(n) for n in names) / len(names), 2),
        "non_ascii_names": sum(1 for n in names if not n.isascii()),
        "huge_folders": [f.path for f in huge],
    }


def cmd_ntfs_tree(a):
    t0 = time.time()
    rng, root, folders, huge, nbytes, empty = plan_tree(a.seed, a.files, a.folders)
    info = describe(folders, huge, nbytes, empty, a.seed)
    print("planned %d files in %d folders (%.1f GB logical) in %.1f s" % (
        info["files"], info["folders"], nbytes / 1e9, time.time() - t0), file=sys.stderr, flush=True)
    if a.plan_only:
        print(json.dumps(info, indent=1, ensure_ascii=False))
        return
    if a.manifest:
        with open(a.manifest, "w", encoding="utf-8", errors="surrogateescape") as m:
            m.write("# kind\tsize\tpath (relative to the volume root)\n")
            for f in folders[1:]:
                m.write("d\t0\t%s\n" % f.path)
            for f in folders:
                for n, s in f.files:
                    m.write("f\t%d\t%s\n" % (s, f.path + "/" + n if f.path else n))

    # work items, picked in random order as soon as their folder exists:
    # ("d", folder) creates a folder, ("f", folder, lo, hi) a batch of its files,
    # ("x", path) removes a temporary file created earlier
    rootfd = os.open(a.mount, os.O_RDONLY | os.O_DIRECTORY)
    ready = [("f", root, lo, min(lo + 64, len(root.files))) for lo in range(0, len(root.files), 64)]
    ready += [("d", c) for c in root.children]
    done_files, deleted, t1, last = 0, 0, time.time(), time.time()
    flags = os.O_CREAT | os.O_EXCL | os.O_WRONLY | os.O_CLOEXEC
    tmpno = 0
    while ready:
        i = rng.randrange(len(ready))
        ready[i], ready[-1] = ready[-1], ready[i]
        item = ready.pop()
        if item[0] == "d":
            f = item[1]
            os.mkdir(f.path, 0o755, dir_fd=rootfd)
            ready += [("d", c) for c in f.children]
            lo = 0
            while lo < len(f.files):
                hi = min(len(f.files), lo + rng.choice((8, 32, 128, 512)))
                ready.append(("f", f, lo, hi))
                lo = hi
        elif item[0] == "f":
            f, lo, hi = item[1], item[2], item[3]
            dfd = os.open(f.path or ".", os.O_RDONLY | os.O_DIRECTORY, dir_fd=rootfd)
            try:
                for name, size in f.files[lo:hi]:
                    fd = os.open(name, flags, 0o644, dir_fd=dfd)
                    if size:
                        os.ftruncate(fd, size)
                    os.close(fd)
                extra = (hi - lo) * a.temp_share
                for _ in range(int(extra) + (rng.random() < extra - int(extra))):
                    tmpno += 1
                    name = "~tmp%05d.%s" % (tmpno, rng.choice(("tmp", "part", "crdownload", "log")))
                    fd = os.open(name, flags, 0o644, dir_fd=dfd)
                    os.ftruncate(fd, log_size(rng, 40_000, 2.0))
                    os.close(fd)
                    ready.append(("x", (f.path + "/" if f.path else "") + name))
            finally:
                os.close(dfd)
            done_files += hi - lo
        else:
            os.unlink(item[1], dir_fd=rootfd)
            deleted += 1
        now = time.time()
        if now - last >= 15:
            last = now
            rate = done_files / (now - t1)
            print("  %d / %d files, %.0f files/s, about %.0f s left" % (
                done_files, info["files"], rate, (info["files"] - done_files) / max(rate, 1)),
                file=sys.stderr, flush=True)
    os.close(rootfd)
    info["temporary_files_created_and_removed"] = deleted
    info["populate_seconds"] = round(time.time() - t1, 1)
    print("created %d files and %d folders in %.1f s (%.0f files/s)" % (
        done_files, info["folders"], time.time() - t1, done_files / (time.time() - t1)),
        file=sys.stderr)
    merge_stats(a.stats, {a.stats_key: info})


# --------------------------------------------------------------------------- mirror

def cmd_mirror(a):
    t0 = time.time()
    src, dst = os.path.abspath(a.src), os.path.abspath(a.dst)
    os.makedirs(dst)
    counts = {"folders": 0, "files": 0, "symlinks": 0, "hardlinks": 0, "skipped_special": 0,
              "logical_bytes": 0}
    links = {}
    pending_times = []  # folders get their times after their contents
    st = os.lstat(src)
    pending_times.append((dst, st))
    stack = [(src, dst)]
    while stack:
        s, d = stack.pop()
        with os.scandir(s) as it:
            entries = list(it)
        for e in entries:
            sp, dp = e.path, os.path.join(d, e.name)
            st = e.stat(follow_symlinks=False)
            m = st.st_mode
            if stat.S_ISDIR(m):
                os.mkdir(dp, 0o700)
                os.chmod(dp, stat.S_IMODE(m))
                pending_times.append((dp, st))
                counts["folders"] += 1
                if st.st_dev == os.lstat(s).st_dev:
                    stack.append((sp, dp))
            elif stat.S_ISLNK(m):
                os.symlink(os.readlink(sp), dp)
                os.utime(dp, ns=(st.st_atime_ns, st.st_mtime_ns), follow_symlinks=False)
                counts["symlinks"] += 1
            elif stat.S_ISREG(m):
                key = (st.st_dev, st.st_ino)
                if st.st_nlink > 1 and key in links:
                    os.link(links[key], dp)
                    counts["hardlinks"] += 1
                    continue
                if st.st_nlink > 1:
                    links[key] = dp
                fd = os.open(dp, os.O_CREAT | os.O_EXCL | os.O_WRONLY | os.O_CLOEXEC, 0o600)
                if st.st_size:
                    os.ftruncate(fd, st.st_size)
                os.fchmod(fd, stat.S_IMODE(m) & 0o1777)
                os.close(fd)
                os.utime(dp, ns=(st.st_atime_ns, st.st_mtime_ns))
                counts["files"] += 1
                counts["logical_bytes"] += st.st_size
            else:
                counts["skipped_special"] += 1
    for dp, st in reversed(pending_times):
        os.utime(dp, ns=(st.st_atime_ns, st.st_mtime_ns))
    counts["entries"] = counts["folders"] + counts["files"] + counts["symlinks"] + counts["hardlinks"]
    counts["source"] = src
    counts["seconds"] = round(time.time() - t0, 1)
    print("mirrored %s: %d entries (%d folders, %d files, %d symbolic links, %d hard links) in %.1f s"
          % (src, counts["entries"], counts["folders"], counts["files"], counts["symlinks"],
             counts["hardlinks"], counts["seconds"]), file=sys.stderr)
    merge_stats(a.stats, {"usr_mirror": counts})


# --------------------------------------------------------------------------- MFT dump

def cmd_mft_stats(a):
    size = os.path.getsize(a.dump)
    with open(a.dump, "rb") as f:
        head = f.read(1024)
        if head[:4] != b"FILE":
            sys.exit("%s: record 0 is not a FILE record" % a.dump)
        rec = int.from_bytes(head[0x1C:0x20], "little")
        f.seek(0)
        records = in_use = dirs = empty = 0
        while True:
            buf = f.read(rec * 4096)
            if not buf:
                break
            for off in range(0, len(buf) - rec + 1, rec):
                records += 1
                if buf[off:off + 4] != b"FILE":
                    empty += 1
                    continue
                fl = buf[off + 0x16] | buf[off + 0x17] << 8
                if fl & 1:
                    in_use += 1
                    if fl & 2:
                        dirs += 1
    merge_stats(a.stats, {"mft": {"dump_bytes": size, "record_size": rec, "records": records,
                                  "records_in_use": in_use, "folders_in_use": dirs,
                                  "records_not_initialised": empty}})
    print("%s: %d bytes, %d records of %d bytes, %d in use (%d folders)" % (
        a.dump, size, records, rec, in_use, dirs), file=sys.stderr)


def merge_stats(path, update):
    if not path:
        return
    data = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    data.update(update)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    t = sub.add_parser("ntfs-tree")
    t.add_argument("mount")
    t.add_argument("--files", type=int, default=1_000_000)
    t.add_argument("--folders", type=int, default=4600)
    t.add_argument("--seed", type=int, default=20241222)
    t.add_argument("--temp-share", type=float, default=0.01,
                   help="temporary files created and removed again, per file")
    t.add_argument("--stats")
    t.add_argument("--stats-key", default="image", help="the key of the figures in STATS")
    t.add_argument("--manifest")
    t.add_argument("--plan-only", action="store_true")
    m = sub.add_parser("mirror")
    m.add_argument("src")
    m.add_argument("dst")
    m.add_argument("--stats")
    d = sub.add_parser("mft-stats")
    d.add_argument("dump")
    d.add_argument("--stats")
    a = ap.parse_args()
    {"ntfs-tree": cmd_ntfs_tree, "mirror": cmd_mirror, "mft-stats": cmd_mft_stats}[a.cmd](a)


if __name__ == "__main__":
    main()
