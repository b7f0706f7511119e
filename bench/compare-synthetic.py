#!/usr/bin/python3
"""Compares what was read from a synthetic MFT dump with the manifest make_synthetic_dump wrote.

  compare-synthetic.py scan MANIFEST SCAN.tsv FILES.tsv
      SCAN.tsv: `tarvelo-cli scan DUMP --depth -1 --format tsv`, FILES.tsv: `tarvelo-cli files
      DUMP --max 0 --format tsv`. Every folder and file of the manifest must be listed once with
      its size, time (to the millisecond) and attributes, every folder with the totals of what
      lies below it, and nothing else. Hard-link names count in each folder that holds one,
      except where the merge of records keeps one name by design: a file whose base record
      shows no data (an empty file) and names that lie in an extension record.
  compare-synthetic.py fsntfsinfo MANIFEST FSNTFSINFO.txt
      FSNTFSINFO.txt: `fsntfsinfo -E all DUMP`, an independent reader. Every name of every
      record in use (hard-link names included) must be a manifest path with the manifest's size,
      time (exactly) and attributes, and every reference to a parent or a base record must carry
      that record's sequence number.

  compare-synthetic.py records DUMP
      The layout of every record as NTFS writes it: the update sequence (array at 0x30 with 3
      entries; each sector ends with the sequence number, the array holds what was there), the
      record's number at 0x2C, attributes 8-byte aligned in ascending type order ending with
      the end marker where the bytes in use say, non-resident run lists that span the VCNs
      their header gives, and attribute lists whose entries name records that point back.

Prints the differences (at most 20 of each kind) and exits 1 if there are any.
"""

import calendar
import re
import struct
import sys
import time
from collections import Counter

SHOW = 20
problems = []


def problem(kind, text):
    problems.append((kind, text))


def read_manifest(path):
    """(folders, files): folders {path: (mtime, attrs)}, files [(path, size, mtime, attrs, notes, links)]."""
    folders, files = {}, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            cols = line.rstrip("\n").split("\t")
            kind, size, mtime, attrs, notes, p = cols[:6]
            if kind == "d":
                folders[p] = (int(mtime), int(attrs, 16))
            else:
                notes = "" if notes == "-" else notes
                files.append((p, int(size), int(mtime), int(attrs, 16), notes, cols[6:]))
    return folders, files


def iso_ms(filetime):
    ms = filetime // 10000
    seconds, rest = divmod(ms - 11644473600000, 1000)
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(seconds)) + ".%03dZ" % rest


def parent_of(p):
    return p.rpartition("/")[0] if "/" in p else ""


def expected_scan(folders, files):
    """What the engine lists: {path: (kind, size, total_size, total_files, total_folders, mtime, attrs)}."""
    listed, dropped = [], 0
    for p, size, mtime, attrs, notes, links in files:
        listed.append((p, size, mtime, attrs))
        # One entry keeps the names of a record that waits for more records (no data yet), and
        # names in an extension record come after the file was complete.
        if size == 0 or "x" in notes:
            dropped += len(links)
        else:
            listed += [(l, size, mtime, attrs) for l in links]
    totals = {p: [0, 0, 0, None] for p in folders}
    for p in folders:
        if p:
            up = parent_of(p)
            while True:
                totals[up][2] += 1
                if not up:
                    break
                up = parent_of(up)
    for p, size, mtime, _ in listed:
        up = parent_of(p)
        while True:
            t = totals[up]
            t[0] += size
            t[1] += 1
            t[3] = mtime if t[3] is None else max(t[3], mtime)
            if not up:
                break
            up = parent_of(up)
    out = {}
    for p, (mtime, attrs) in folders.items():
        t = totals[p]
        out[p] = ("d", 0, t[0], t[1], t[2], max(mtime, t[3] if t[3] is not None else mtime), attrs)
    counts = Counter(p for p, _, _, _ in listed)
    for p, n in counts.items():
        if n > 1:
            problem("manifest", "%d entries share the path %s" % (n, p))
    for p, size, mtime, attrs in listed:
        out[p] = ("f", size, size, 0, 0, mtime, attrs)
    return out, dropped


def cli_path(p):
    if not p.startswith("C:\\"):
        problem("path", "not below C:\\: %r" % p)
        return p
    rel = p[3:]
    # Backslashes join the names; one inside a name is doubled (none of the manifest's has one).
    return rel.replace("\\\\", "\x00").replace("\\", "/").replace("\x00", "\\")


def compare_scan(manifest, scan_path, files_path):
    folders, files = read_manifest(manifest)
    expected, dropped = expected_scan(folders, files)
    seen = {}
    with open(scan_path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            depth, kind, size, total, nfiles, nfolders, mtime, attrs, p = line.rstrip("\n").split("\t")
            p = cli_path(p)
            if p in seen:
                problem("twice", "listed twice: %s" % p)
            seen[p] = (kind, int(size), int(total), int(nfiles), int(nfolders), mtime, int(attrs, 16))
    names = ("kind", "size", "total size", "total files", "total folders", "modified", "attributes")
    for p, e in expected.items():
        got = seen.get(p)
        if got is None:
            problem("missing", "%s %s" % (e[0], p))
            continue
        want = e[:5] + (iso_ms(e[5]), e[6])
        for name, w, g in zip(names, want, got):
            if w != g:
                problem(name, "%s: %s %r, manifest %r" % (p, name, g, w))
    for p in seen.keys() - expected.keys():
        problem("unexpected", "%s %s" % (seen[p][0], p))

    want_files = Counter((p, e[1]) for p, e in expected.items() if e[0] == "f")
    got_files = Counter()
    with open(files_path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            size, mtime, attrs, p = line.rstrip("\n").split("\t")
            got_files[(cli_path(p), int(size))] += 1
    for k in (want_files - got_files):
        problem("file list", "missing from the file list: %s (%d bytes)" % (k[0], k[1]))
    for k in (got_files - want_files):
        problem("file list", "in the file list, not in the manifest: %s (%d bytes)" % (k[0], k[1]))

    nlinks = sum(len(l) for *_, l in files)
    print("manifest: %d folders, %d files, %d further hard-link names (%d kept by one entry by design)" %
          (len(folders), len(files), nlinks, dropped))
    print("scan: %d entries, file list: %d files" % (len(seen), sum(got_files.values())))


MONTHS = {m: i for i, m in enumerate(calendar.month_abbr) if m}
TIME = re.compile(r"(\w{3}) (\d+), (\d{4}) (\d\d):(\d\d):(\d\d)\.(\d{9}) UTC")


def filetime(text):
    m = TIME.match(text)
    if not m:
        return None
    mon, day, year, hh, mm, ss, ns = m.groups()
    secs = calendar.timegm((int(year), MONTHS[mon], int(day), int(hh), int(mm), int(ss)))
    return (secs + 11644473600) * 10_000_000 + int(ns) // 100


def read_fsntfsinfo(path):
    """Records: {number: dict(allocated, seq, base, baseseq, attrs)}; attrs: list of dicts."""
    records, rec, attr = {}, None, None
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("MFT entry: "):
                rec = {"attrs": []}
                records[int(line.split()[2])] = rec
                attr = None
                continue
            if rec is None:
                continue
            if line.startswith("Attribute: "):
                attr = {}
                rec["attrs"].append(attr)
                continue
            if not line.startswith("\t") or line.startswith("\t\t") or ":" not in line:
                continue
            key, _, value = line.strip().partition(":")
            key, value = key.strip(), value.strip()
            if attr is None:
                if key == "Is allocated":
                    rec["allocated"] = value == "true"
                elif key == "File reference":
                    rec["seq"] = int(value.split("-")[1])
                elif key == "Base record file reference":
                    rec["base"] = None if value.startswith("Not set") else tuple(map(int, value.split("-")))
            elif key not in attr:
                attr[key] = value
    return records


# fsntfsinfo 20200921 turns a surrogate pair into a wrong character: both sides compare with
# every character beyond the basic plane replaced.
ASTRAL = re.compile("[\U00010000-\U0010FFFF]")


def plane0(p):
    return ASTRAL.sub("\uFFFD", p)


def compare_fsntfsinfo(manifest, info_path):
    folders, files = read_manifest(manifest)
    want = {plane0(p): ("d", 0, m, a) for p, (m, a) in folders.items()}
    for p, size, mtime, attrs, notes, links in files:
        for q in [p] + links:
            want[plane0(q)] = ("f", size, mtime, attrs)
    records = read_fsntfsinfo(info_path)
    got, allocated = {}, 0
    for number, rec in records.items():
        if not rec.get("allocated"):
            continue
        allocated += 1
        base = rec.get("base")
        if base is not None:
            if base[0] not in records or records[base[0]].get("seq") != base[1]:
                problem("base reference", "record %d names base %d-%d" % (number, *base))
            continue
        attrs = rec["attrs"]
        si = next((a for a in attrs if a.get("Type", "").startswith("$STANDARD_INFORMATION")), None)
        data = [a for a in attrs if a.get("Type", "").startswith("$DATA") and "Name" not in a]
        folder = any(a.get("Type", "").startswith("$INDEX_ROOT") and a.get("Name") == "$I30" for a in attrs)
        size = int(data[0]["Data size"].split()[0]) if data else 0
        for a in attrs:
            if not a.get("Type", "").startswith("$FILE_NAME") or a.get("Name space", "").startswith("DOS ("):
                continue
            parent, pseq = map(int, a["Parent file reference"].split("-"))
            if parent not in records or records[parent].get("seq") != pseq:
                problem("parent reference", "record %d: %s names parent %d-%d" % (number, a.get("Name"), parent, pseq))
            hint = a.get("Path hint", "")
            p = plane0(hint[1:].replace("\\", "/"))
            if p in got:
                problem("twice", "two names at %s" % p)
            got[p] = ("d" if folder else "f", size, filetime(si["Modification time"]) if si else None,
                      int(si["File attribute flags"], 16) if si else None)
    for p in want.keys() - got.keys():
        problem("missing", "in the manifest, not in the dump: %s" % p)
    for p in got.keys() - want.keys():
        problem("unexpected", "in the dump, not in the manifest: %s" % p)
    for p in want.keys() & got.keys():
        if want[p] != got[p]:
            problem("differs", "%s: dump %r, manifest %r" % (p, got[p], want[p]))
    print("fsntfsinfo: %d records, %d in use, %d names; manifest: %d names" %
          (len(records), allocated, len(got), len(want)))


def runs_span(rec, at):
    """VCNs a mapping-pairs list starting at `at` spans, or None if it runs off the record."""
    vcns = 0
    while at < len(rec):
        h = rec[at]
        if h == 0:
            return vcns
        ln, lo = h & 15, h >> 4
        if ln == 0 or ln > 8 or lo > 8 or at + 1 + ln + lo > len(rec):
            return None
        vcns += int.from_bytes(rec[at + 1:at + 1 + ln], "little", signed=True)
        at += 1 + ln + lo
    return None


def check_records(dump):
    data = open(dump, "rb").read()
    n = len(data) // 1024
    lists = {}  # base record -> records its attribute list names
    bases = {}  # extension record -> its base
    for r in range(n):
        rec = bytearray(data[r * 1024:(r + 1) * 1024])
        if rec[:4] != b"FILE":
            problem("signature", "record %d" % r)
            continue
        usa, count = struct.unpack_from("<HH", rec, 4)
        if (usa, count) != (0x30, 3):
            problem("update sequence", "record %d: array at %#x, %d entries" % (r, usa, count))
            continue
        usn = rec[usa:usa + 2]
        for i in (1, 2):
            if rec[i * 512 - 2:i * 512] != usn:
                problem("update sequence", "record %d: sector %d does not end with the sequence number" % (r, i))
            rec[i * 512 - 2:i * 512] = rec[usa + 2 * i:usa + 2 * i + 2]
        first, flags, used, allocated = struct.unpack_from("<HHII", rec, 0x14)
        base = struct.unpack_from("<Q", rec, 0x20)[0] & 0xFFFFFFFFFFFF
        if struct.unpack_from("<I", rec, 0x2C)[0] != r & 0xFFFFFFFF:
            problem("record number", "record %d says %d" % (r, struct.unpack_from("<I", rec, 0x2C)[0]))
        if allocated != 1024 or used > 1024 or first < 0x38:
            problem("header", "record %d: first attribute %d, %d of %d bytes used" % (r, first, used, allocated))
            continue
        if base:
            bases[r] = base
        at, last = first, 0
        while True:
            if at % 8 or at + 8 > used:
                problem("attributes", "record %d: attribute at %d past the bytes in use" % (r, at))
                break
            t, length = struct.unpack_from("<II", rec, at)
            if t == 0xFFFFFFFF:
                if at + 8 != used:
                    problem("attributes", "record %d: end marker at %d, %d bytes in use" % (r, at, used))
                break
            if length < 24 or length % 8 or at + length > used or t < last:
                problem("attributes", "record %d: attribute %#x at %d, %d bytes" % (r, t, at, length))
                break
            last = t
            if rec[at + 8]:
                lowest, highest, runs = struct.unpack_from("<QQH", rec, at + 16)
                span = runs_span(rec[:at + length], at + runs)
                if span is None or span != (highest + 1 - lowest) & 0xFFFFFFFFFFFFFFFF:
                    problem("runs", "record %d: attribute %#x spans %s VCNs, header says %d" % (r, t, span, highest + 1))
            elif t == 0x20:
                vlen, voff = struct.unpack_from("<IH", rec, at + 16)
                q, names = at + voff, set()
                while q < at + voff + vlen:
                    elen = struct.unpack_from("<H", rec, q + 4)[0]
                    names.add(struct.unpack_from("<Q", rec, q + 16)[0] & 0xFFFFFFFFFFFF)
                    q += elen or vlen
                lists[r] = names
            at += length
    for ext, base in bases.items():
        if ext not in lists.get(base, ()):
            problem("attribute list", "record %d names base %d, whose list does not name it" % (ext, base))
    for base, names in lists.items():
        for r in names - {base}:
            if bases.get(r) != base:
                problem("attribute list", "record %d's list names %d, which is not its extension" % (base, r))
    print("records: %d, %d with an attribute list, %d extension records" % (n, len(lists), len(bases)))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "scan":
        compare_scan(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "fsntfsinfo":
        compare_fsntfsinfo(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "records":
        check_records(sys.argv[2])
    else:
        sys.exit(__doc__)
    by_kind = Counter(k for k, _ in problems)
    shown = Counter()
    for kind, text in problems:
        shown[kind] += 1
        if shown[kind] <= SHOW:
            print("  %s: %s" % (kind, text))
    for kind, n in sorted(by_kind.items()):
        if n > SHOW:
            print("  ... %d more of %s" % (n - SHOW, kind))
    print("differences: %d" % len(problems))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
