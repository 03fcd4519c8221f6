#!/usr/bin/env python3
"""Recall and noise of quarrow-scan --strings --charset.

Builds a corpus from real translations (the .mo files under /usr/share/locale,
read with msgunfmt): texts of 8 characters or more in many scripts, encoded
as UTF-8, UTF-16LE, UTF-16BE and the language's code pages, planted between
random bytes and between bytes of this machine's programs. Each file is
scanned with its own --charset and a planted text counts as found when one
string holds it whole. Then counts the strings beyond ASCII reported per MiB
of random bytes and of a real compressed file, with a dozen charsets at once.

    bench/unicode_recall.py [--scan build/bin/quarrow-scan] [--texts 60] [--work DIR]
"""
import argparse
import bisect
import glob
import json
import lzma
import os
import random
import subprocess
import sys
import tempfile

LANGUAGES = {
    # language: code pages (WHATWG label, Python codec)
    "ru": [("windows-1251", "cp1251"), ("koi8-r", "koi8_r")],
    "uk": [("windows-1251", "cp1251"), ("koi8-u", "koi8_u")],
    "el": [("iso-8859-7", "iso8859_7"), ("windows-1253", "cp1253")],
    "ja": [("shift_jis", "cp932"), ("euc-jp", "euc_jp")],
    "zh_CN": [("gbk", "gbk"), ("gb18030", "gb18030")],
    "zh_TW": [("big5", "big5")],
    "ko": [("euc-kr", "cp949")],
    "ka": [],
    "ar": [("windows-1256", "cp1256"), ("iso-8859-6", "iso8859_6")],
    "he": [("windows-1255", "cp1255"), ("iso-8859-8", "iso8859_8")],
    "th": [("windows-874", "cp874")],
    "hi": [],
}
UNICODE_FORMS = [("utf-8", "utf-8"), ("utf-16le", "utf-16-le"), ("utf-16be", "utf-16-be")]
NOISE_CHARSETS = "utf-8,utf-16le,utf-16be,windows-1251,koi8-r,iso-8859-7,shift_jis,euc-jp,gbk,big5,euc-kr,windows-1256"


def translations(language, wanted, rng):
    texts = set()
    for mo in sorted(glob.glob(f"/usr/share/locale/{language}/LC_MESSAGES/*.mo")):
        try:
            po = subprocess.run(["msgunfmt", mo], capture_output=True, check=True).stdout.decode("utf-8", "replace")
        except subprocess.CalledProcessError:
            continue
        for entry in po.split("\nmsgstr")[1:]:
            body = []
            for line in entry.split("\n")[0:]:
                line = line.strip()
                if line.startswith('"') and line.endswith('"'):
                    body.append(line[1:-1])
                elif line.startswith(' "') or line.startswith('"'):
                    body.append(line.strip()[1:-1])
                elif body:
                    break
                elif line.startswith('[') or line == "":
                    continue
            text = "".join(body)
            text = text.replace('\\"', '"').replace("\\\\", "\\")
            for piece in text.replace("\\t", "\n").split("\\n"):
                piece = piece.strip()
                if len(piece) >= 8 and any(ord(c) > 0x7f for c in piece) and "\ufffd" not in piece:
                    texts.add(piece)
    texts = sorted(texts)
    rng.shuffle(texts)
    return texts[:wanted]


def background_bytes(kind, size, rng, programs):
    if kind == "random":
        return bytes(rng.getrandbits(8) for _ in range(size))
    start = rng.randrange(0, len(programs) - size)
    return programs[start:start + size]


def scan(program, path, charsets, extra=()):
    out = subprocess.run([program, "--strings", f"--charset={charsets}", "--format=json", *extra, path],
                         capture_output=True, check=True).stdout.decode("utf-8")
    return [json.loads(line) for line in out.splitlines()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scan", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "quarrow-scan"))
    parser.add_argument("--texts", type=int, default=60)
    parser.add_argument("--noise-mib", type=int, default=8)
    parser.add_argument("--work", default=None)
    parser.add_argument("--keep-noise", action="store_true")
    parser.add_argument("--misses", action="store_true", help="print each text not found whole, and what was found near it")
    parser.add_argument("--only", default=None, help="only this language")
    args = parser.parse_args()
    rng = random.Random(19)
    work = args.work or tempfile.mkdtemp(prefix="quarrow-recall-")
    os.makedirs(work, exist_ok=True)
    extra = ["--keep-noise"] if args.keep_noise else []

    programs = b""
    for path in sorted(glob.glob("/usr/bin/*"))[:200]:
        if os.path.isfile(path) and not os.path.islink(path):
            with open(path, "rb") as f:
                programs += f.read()
        if len(programs) > 32 << 20:
            break

    total = found = 0
    print(f"{'language':8} {'charset':14} {'between':8} {'found':>9}")
    for language, pages in LANGUAGES.items():
        texts = translations(language, args.texts, rng)
        if args.only and language != args.only:
            continue
        if not texts:
            print(f"{language:8} no translations found")
            continue
        for label, codec in UNICODE_FORMS + pages:
            for kind in ("random", "programs"):
                data = bytearray()
                planted = []
                for text in texts:
                    try:
                        encoded = text.encode(codec)
                    except UnicodeEncodeError:
                        continue
                    data += background_bytes(kind, rng.randrange(16, 200), rng, programs)
                    planted.append((len(data), text))
                    data += encoded
                data += background_bytes(kind, 64, rng, programs)
                path = os.path.join(work, f"{language}-{label}-{kind}.bin")
                with open(path, "wb") as f:
                    f.write(data)
                strings = scan(args.scan, path, label, extra)
                # A string holds a text whole only when it starts at or before
                # it, and no string is longer than 4 bytes a character.
                strings.sort(key=lambda s: s["offset"])
                starts = [s["offset"] for s in strings]
                reach = max((4 * len(s["text"]) for s in strings), default=0)
                hits = 0
                for offset, text in planted:
                    k = bisect.bisect_right(starts, offset)
                    near = []
                    while k > 0 and starts[k - 1] >= offset - reach:
                        k -= 1
                        if starts[k] + 4 * len(strings[k]["text"]) >= offset:
                            near.append(strings[k]["text"])
                    if any(text in t for t in near):
                        hits += 1
                    elif args.misses:
                        print(f"    missed {text!r}\n      found {near[:3]!r}")
                total += len(planted)
                found += hits
                print(f"{language:8} {label:14} {kind:8} {hits:4}/{len(planted):<4}")
    print(f"found whole: {found}/{total} = {100.0 * found / max(total, 1):.1f}%")

    noise_rng = random.Random(7)
    random_path = os.path.join(work, "random.bin")
    with open(random_path, "wb") as f:
        f.write(bytes(noise_rng.getrandbits(8) for _ in range(args.noise_mib << 20)))
    compressed_path = os.path.join(work, "compressed.xz")
    with open(compressed_path, "wb") as f:
        f.write(lzma.compress(programs, preset=6))
    for name, path in (("random bytes", random_path), ("xz-compressed programs", compressed_path)):
        strings = scan(args.scan, path, NOISE_CHARSETS, extra)
        beyond = [s for s in strings if any(ord(c) > 0x7f for c in s["text"])]
        mib = os.path.getsize(path) / (1 << 20)
        print(f"{name}: {len(beyond) / mib:.2f} strings beyond ASCII per MiB ({len(beyond)} in {mib:.1f} MiB)")
        for s in beyond[:8]:
            print(f"    {s['encoding']:12} {s['script']:10} {s['text'][:60]!r}")


if __name__ == "__main__":
    main()
