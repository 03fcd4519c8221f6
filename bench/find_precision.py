#!/usr/bin/env python3
"""Precision and recall of quarrow-scan --find, per kind, on a corpus built here.

Valid values of every kind and near misses (a card number with a bad Luhn
digit, 256.1.1.1, a version string 1.2.3.4, a GUID one digit short, an
address under an unknown top-level domain, and one near miss or more for
every other kind) are planted, each between zero bytes, among
  - random bytes,
  - this machine's programs (ELF files from /usr/bin),
  - random bytes again, the values in UTF-16 (little- and big-endian),
  - a gzip'd copy of the programs file (scanned with -z);
and a file of random bytes alone counts the false finds per MiB.

A planted value counts as found when a find of its kind has its value and its
offset (with -z, its place in the inflated bytes). A near miss counts as
reported when a find of its kind lies on it. False finds are the finds in
random bytes outside every planted value. Finds in the programs' own bytes
are counted, not judged (bench/find_review.sh shows them); finds of other
kinds on a planted value (a URL's host is a domain) are not errors.

  bench/find_precision.py [--scan build/bin/quarrow-scan] [--work DIR] [--mib N]
"""
import argparse
import base64
import gzip
import hashlib
import ipaddress
import json
import os
import random
import subprocess
import sys
import uuid

KINDS = ["url", "email", "domain", "ipv4", "ipv6", "mac", "path-windows", "path-unix", "registry", "guid",
         "pem", "jwt", "base64", "hex", "card", "iban", "bitcoin", "ethereum"]

# --- hashes and encodings the generators need --------------------------------

KECCAK_RC = [0x0000000000000001, 0x0000000000008082, 0x800000000000808A, 0x8000000080008000, 0x000000000000808B,
             0x0000000080000001, 0x8000000080008081, 0x8000000000008009, 0x000000000000008A, 0x0000000000000088,
             0x0000000080008009, 0x000000008000000A, 0x000000008000808B, 0x800000000000008B, 0x8000000000008089,
             0x8000000000008003, 0x8000000000008002, 0x8000000000000080, 0x000000000000800A, 0x800000008000000A,
             0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008]
KECCAK_ROT = [[0, 36, 3, 41, 18], [1, 44, 10, 45, 2], [62, 6, 43, 15, 61], [28, 55, 25, 21, 56], [27, 20, 39, 8, 14]]
MASK = (1 << 64) - 1


def keccak256(data):
    def rol(x, n):
        return ((x << n) | (x >> (64 - n))) & MASK if n else x
    rate = 136
    m = bytearray(data) + b"\x01"
    while len(m) % rate:
        m.append(0)
    m[-1] |= 0x80
    a = [[0] * 5 for _ in range(5)]
    for o in range(0, len(m), rate):
        for i in range(rate // 8):
            a[i % 5][i // 5] ^= int.from_bytes(m[o + 8 * i:o + 8 * i + 8], "little")
        for rc in KECCAK_RC:
            c = [a[x][0] ^ a[x][1] ^ a[x][2] ^ a[x][3] ^ a[x][4] for x in range(5)]
            d = [c[(x - 1) % 5] ^ rol(c[(x + 1) % 5], 1) for x in range(5)]
            a = [[a[x][y] ^ d[x] for y in range(5)] for x in range(5)]
            b = [[0] * 5 for _ in range(5)]
            for x in range(5):
                for y in range(5):
                    b[y][(2 * x + 3 * y) % 5] = rol(a[x][y], KECCAK_ROT[x][y])
            a = [[b[x][y] ^ ((~b[(x + 1) % 5][y]) & b[(x + 2) % 5][y]) for y in range(5)] for x in range(5)]
            a[0][0] ^= rc
    return b"".join(a[i % 5][i // 5].to_bytes(8, "little") for i in range(4))


B58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"


def base58check(payload):
    data = payload + hashlib.sha256(hashlib.sha256(payload).digest()).digest()[:4]
    n = int.from_bytes(data, "big")
    out = ""
    while n:
        n, r = divmod(n, 58)
        out = B58[r] + out
    return "1" * (len(data) - len(data.lstrip(b"\0"))) + out


BECH32 = "qpzry9x8gf2tvdw0s3jn54khce6mua7l"


def bech32_polymod(values):
    gen = [0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3]
    chk = 1
    for v in values:
        top = chk >> 25
        chk = (chk & 0x1ffffff) << 5 ^ v
        for i in range(5):
            chk ^= gen[i] if ((top >> i) & 1) else 0
    return chk


def segwit_address(version, program):
    data, acc, bits = [version], 0, 0
    for b in program:
        acc = (acc << 8) | b
        bits += 8
        while bits >= 5:
            bits -= 5
            data.append((acc >> bits) & 31)
    if bits:
        data.append((acc << (5 - bits)) & 31)
    const = 1 if version == 0 else 0x2bc830a3
    hrp = [ord(x) >> 5 for x in "bc"] + [0] + [ord(x) & 31 for x in "bc"]
    polymod = bech32_polymod(hrp + data + [0] * 6) ^ const
    checksum = [(polymod >> 5 * (5 - i)) & 31 for i in range(6)]
    return "bc1" + "".join(BECH32[d] for d in data + checksum)


def luhn_digit(partial):
    total = 0
    for i, d in enumerate(reversed(partial)):
        d = int(d)
        if i % 2 == 0:
            d *= 2
            d = d - 9 if d > 9 else d
        total += d
    return str((10 - total % 10) % 10)


def iban(country, bban):
    rearranged = bban + country + "00"
    number = int("".join(str(int(ch, 36)) for ch in rearranged))
    return country + "%02d" % (98 - number % 97) + bban


# --- values -------------------------------------------------------------------

WORDS = ["alpha", "report", "invoice", "backup", "server", "data", "config", "update", "mail", "portal",
         "cloud", "files", "secure", "login", "assets", "archive", "market", "images", "media", "static"]
HOSTS_TLDS = ["com", "org", "net", "de", "fr", "nl", "co.uk", "com.au", "io", "app", "dev", "info", "ch", "jp"]
FREE_TLDS = ["com", "org", "net", "de", "fr", "nl", "co.uk", "se", "ch", "jp", "info", "edu"]


class Values:
    def __init__(self, rng):
        self.r = rng

    def word(self):
        return self.r.choice(WORDS) + str(self.r.randint(1, 999))

    def host(self, tlds=HOSTS_TLDS):
        return "%s.%s.%s" % (self.r.choice(["www", "mail", "api", "cdn"]), self.word(), self.r.choice(tlds))

    def valid(self, kind):
        r = self.r
        if kind == "url":
            form = r.randint(0, 3)
            if form == 0:
                return "https://%s/%s/%s?id=%d" % (self.host(), self.word(), self.word(), r.randint(1, 99999))
            if form == 1:
                return "http://%s:%d/%s.html" % (self.host(), r.randint(1024, 65535), self.word())
            if form == 2:
                return "ftp://%s/pub/%s.tar.gz" % (self.host(), self.word())
            return "www.%s.%s/%s" % (self.word(), r.choice(HOSTS_TLDS), self.word())
        if kind == "email":
            return "%s.%s@%s.%s" % (self.word(), self.word(), self.word(), r.choice(HOSTS_TLDS))
        if kind == "domain":
            form = r.randint(0, 2)
            if form == 0:
                return "%s.%s" % (self.word(), r.choice(FREE_TLDS))
            if form == 1:
                return "www.%s.%s" % (self.word(), r.choice(["app", "dev", "xyz", "online", "io"]))
            return "%s.%s.io" % (self.word(), self.word())
        if kind == "ipv4":
            # 0.x.y.z is left out on purpose (kind_ipv4.cpp): not an address in use.
            return ".".join(str(r.randint(1 if i == 0 else 0, 255)) for i in range(4))
        if kind == "ipv6":
            a = ipaddress.IPv6Address(r.getrandbits(128) & ~(0xffff << 48) if r.random() < 0.5 else r.getrandbits(128))
            form = r.randint(0, 2)
            if form == 0:
                return a.exploded
            if form == 1:
                return a.compressed if "::" in a.compressed else "2001:db8::%x" % r.randint(1, 65535)
            return "::ffff:%d.%d.%d.%d" % tuple(r.randint(0, 255) for _ in range(4))
        if kind == "mac":
            sep = r.choice([":", "-"])
            text = sep.join("%02x" % r.randint(0, 255) for _ in range(6))
            return text.upper() if r.random() < 0.5 else text
        if kind == "path-windows":
            if r.random() < 0.3:
                return "\\\\%s\\%s\\%s\\%s.docx" % (self.word(), self.word(), self.word(), self.word())
            return "%s:\\Users\\%s\\Documents\\%s\\%s.xlsx" % (r.choice("CDE"), self.word(), self.word(), self.word())
        if kind == "path-unix":
            return r.choice(["/usr/lib/%s/%s.so.%d" % (self.word(), self.word(), r.randint(0, 9)),
                             "/home/%s/.config/%s/settings.ini" % (self.word(), self.word()),
                             "/var/log/%s/%s.log" % (self.word(), self.word())])
        if kind == "registry":
            return r.choice(["HKEY_LOCAL_MACHINE\\SOFTWARE\\%s\\%s\\CurrentVersion" % (self.word(), self.word()),
                             "HKCU\\Software\\%s\\%s" % (self.word(), self.word()),
                             "HKLM\\SYSTEM\\CurrentControlSet\\Services\\%s" % self.word()])
        if kind == "guid":
            g = str(uuid.UUID(int=r.getrandbits(128)))
            g = g.upper() if r.random() < 0.5 else g
            return "{%s}" % g if r.random() < 0.5 else g
        if kind == "pem":
            body = bytes(r.getrandbits(8) for _ in range(r.randint(300, 900)))
            der = b"\x30\x82" + len(body).to_bytes(2, "big") + body
            b64 = base64.b64encode(der).decode()
            lines = [b64[i:i + 64] for i in range(0, len(b64), 64)]
            label = r.choice(["CERTIFICATE", "PUBLIC KEY", "PRIVATE KEY"])
            return "\n".join(["-----BEGIN %s-----" % label] + lines + ["-----END %s-----" % label])
        if kind == "jwt":
            def b64u(b):
                return base64.urlsafe_b64encode(b).rstrip(b"=").decode()
            header = b64u(json.dumps({"alg": r.choice(["HS256", "RS256"]), "typ": "JWT"}).encode())
            payload = b64u(json.dumps({"sub": self.word(), "iat": r.randint(10 ** 9, 2 * 10 ** 9)}).encode())
            return "%s.%s.%s" % (header, payload, b64u(bytes(r.getrandbits(8) for _ in range(32))))
        if kind == "base64":
            text = "user=%s; token=%s; note=%s %s" % (self.word(), self.word(), self.word(), self.word())
            return base64.b64encode(text.encode()).decode()
        if kind == "hex":
            h = r.choice([hashlib.md5, hashlib.sha1, hashlib.sha256])(str(r.random()).encode()).hexdigest()
            return h.upper() if r.random() < 0.3 else h
        if kind == "card":
            prefix, length = r.choice([("4", 16), ("51", 16), ("55", 16), ("2221", 16), ("34", 15), ("37", 15),
                                       ("6011", 16), ("3530", 16), ("36", 14)])
            partial = prefix + "".join(str(r.randint(0, 9)) for _ in range(length - len(prefix) - 1))
            number = partial + luhn_digit(partial)
            if r.random() < 0.5 and length == 16:
                number = " ".join(number[i:i + 4] for i in range(0, 16, 4))
            return number
        if kind == "iban":
            country, bban = r.choice([
                ("DE", "".join(str(r.randint(0, 9)) for _ in range(18))),
                ("GB", "WEST" + "".join(str(r.randint(0, 9)) for _ in range(14))),
                ("NL", "ABNA" + "".join(str(r.randint(0, 9)) for _ in range(10))),
                ("FR", "".join(str(r.randint(0, 9)) for _ in range(23))),
                ("CH", "".join(str(r.randint(0, 9)) for _ in range(17))),
            ])
            value = iban(country, bban)
            if r.random() < 0.5:
                value = " ".join(value[i:i + 4] for i in range(0, len(value), 4))
            return value
        if kind == "bitcoin":
            form = r.randint(0, 3)
            if form < 2:
                return base58check(bytes([0 if form == 0 else 5]) + bytes(r.getrandbits(8) for _ in range(20)))
            if form == 2:
                return segwit_address(0, bytes(r.getrandbits(8) for _ in range(r.choice([20, 32]))))
            return segwit_address(1, bytes(r.getrandbits(8) for _ in range(32)))
        if kind == "ethereum":
            raw = bytes(r.getrandbits(8) for _ in range(20)).hex()
            if r.random() < 0.5:
                return "0x" + raw
            digest = keccak256(raw.encode()).hex()
            return "0x" + "".join(c.upper() if c.isalpha() and int(digest[i], 16) >= 8 else c
                                  for i, c in enumerate(raw))
        raise ValueError(kind)

    def near_misses(self, kind):
        """Values that look like the kind but are not, with a name for each."""
        r = self.r
        v = self.valid
        if kind == "url":
            return [("unknown top-level domain", "https://%s.notatld/%s" % (self.word(), self.word())),
                    ("one slash", "http:/%s.com/%s" % (self.word(), self.word()))]
        if kind == "email":
            return [("unknown top-level domain", "%s@%s.invalidtld" % (self.word(), self.word())),
                    ("two dots", "%s..%s@%s.com" % (self.word(), self.word(), self.word()))]
        if kind == "domain":
            return [("unknown top-level domain", "%s.%s.notatld" % (self.word(), self.word())),
                    ("file name", "%s.so" % self.word()), ("identifier", "%s.name" % self.word())]
        if kind == "ipv4":
            return [("part over 255", "256.%d.%d.%d" % (r.randint(0, 255), r.randint(0, 255), r.randint(0, 255))),
                    ("version string", "version %d.%d.%d.%d" % tuple(r.randint(0, 9) for _ in range(4))),
                    ("five parts", ".".join(str(r.randint(0, 255)) for _ in range(5)))]
        if kind == "ipv6":
            return [("nine groups", ":".join("%x" % r.randint(1, 65535) for _ in range(9))),
                    ("two gaps", "2001:db8::%x::1" % r.randint(1, 65535))]
        if kind == "mac":
            return [("five pairs", ":".join("%02x" % r.randint(0, 255) for _ in range(5)))]
        if kind == "path-windows":
            return [("drive alone", "%s:\\" % r.choice("CDE"))]
        if kind == "path-unix":
            return [("one part", "/%s" % self.word())]
        if kind == "registry":
            return [("root alone, short", "HKLM"), ("not a root", "HKEY_%s\\Software" % self.word().upper())]
        if kind == "guid":
            g = str(uuid.UUID(int=r.getrandbits(128)))
            return [("one digit short", g[:7] + g[8:])]
        if kind == "pem":
            text = base64.b64encode(("not a key " * 12).encode()).decode()
            return [("not DER inside", "-----BEGIN PUBLIC KEY-----\n%s\n-----END PUBLIC KEY-----" % text)]
        if kind == "jwt":
            def b64u(b):
                return base64.urlsafe_b64encode(b).rstrip(b"=").decode()
            return [("no alg", "%s.%s.%s" % (b64u(b'{"typ":"JWT"}'), b64u(b'{"sub":"x"}'), b64u(b"sig-bytes")))]
        if kind == "base64":
            return [("decodes to random bytes",
                     base64.b64encode(bytes(r.getrandbits(8) | 0x80 for _ in range(30))).decode())]
        if kind == "hex":
            return [("31 digits", hashlib.md5(str(r.random()).encode()).hexdigest()[:31]),
                    ("mixed case", "aB" + hashlib.md5(str(r.random()).encode()).hexdigest()[2:])]
        if kind == "card":
            good = v("card").replace(" ", "")
            bad = good[:-1] + str((int(good[-1]) + 1) % 10)
            return [("bad Luhn digit", bad)]
        if kind == "iban":
            good = v("iban").replace(" ", "")
            return [("bad check", good[:-1] + str((int(good[-1]) + 1) % 10) if good[-1].isdigit() else good[:-1] + "0")]
        if kind == "bitcoin":
            good = base58check(b"\0" + bytes(r.getrandbits(8) for _ in range(20)))
            last = B58[(B58.index(good[-1]) + 1) % 58]
            return [("bad base58 checksum", good[:-1] + last)]
        if kind == "ethereum":
            while True:
                raw = bytes(r.getrandbits(8) for _ in range(20)).hex()
                letters = [i for i, c in enumerate(raw) if c.isalpha()]
                if len(letters) >= 2:
                    break
            digest = keccak256(raw.encode()).hex()
            right = "".join(c.upper() if c.isalpha() and int(digest[i], 16) >= 8 else c for i, c in enumerate(raw))
            i = letters[0]
            wrong = right[:i] + right[i].swapcase() + right[i + 1:]
            if wrong.lower() == wrong or wrong.upper() == wrong:
                i = letters[1]
                wrong = wrong[:i] + wrong[i].swapcase() + wrong[i + 1:]
            return [("bad EIP-55 case", "0x" + wrong)]
        raise ValueError(kind)


# --- corpus -------------------------------------------------------------------

def program_bytes(size):
    out = bytearray()
    for name in sorted(os.listdir("/usr/bin")):
        path = os.path.join("/usr/bin", name)
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            continue
        if data[:4] == b"\x7fELF":
            out += data
        if len(out) >= size:
            break
    return bytes(out[:size])


def encode(text, encoding):
    raw = text.encode("latin-1")
    if encoding == "s":
        return raw
    if encoding == "l":
        return b"".join(bytes([c, 0]) for c in raw)
    return b"".join(bytes([0, c]) for c in raw)


def plant(carrier, values, encoding, rng):
    """Puts each value, between zero bytes, at a random place of the carrier;
    returns the bytes and each slot as (kind, value, is_valid, label, offset, length)."""
    # UTF-16 text in files sits at even offsets.
    positions = sorted(rng.randrange(len(carrier)) & ~(0 if encoding == "s" else 1) for _ in values)
    out, slots, last = bytearray(), [], 0
    for (kind, value, valid, label), pos in zip(values, positions):
        out += carrier[last:pos]
        last = pos
        pad = b"\0\0\0\0"
        out += pad
        slots.append((kind, value, valid, label, len(out), len(encode(value, encoding))))
        out += encode(value, encoding)
        out += pad
    out += carrier[last:]
    return bytes(out), slots


def scan(program, path, inflate):
    args = [program, "--find=all", "--format=json", path]
    if inflate:
        args.insert(1, "-z")
    result = subprocess.run(args, stdout=subprocess.PIPE, check=True)
    return [json.loads(line) for line in result.stdout.splitlines()]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scan", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "quarrow-scan"))
    parser.add_argument("--work", default="/tmp/quarrow-find-precision")
    parser.add_argument("--mib", type=int, default=16, help="MiB of each carrier")
    parser.add_argument("--per-kind", type=int, default=40, help="valid values planted per kind and corpus")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    rng = random.Random(20261216)
    gen = Values(rng)

    def planted_set():
        values = []
        for kind in KINDS:
            for _ in range(args.per_kind):
                values.append((kind, gen.valid(kind), True, "valid"))
            for _ in range(max(1, args.per_kind // 4)):
                for label, value in gen.near_misses(kind):
                    values.append((kind, value, False, label))
        rng.shuffle(values)
        return values

    size = args.mib << 20
    random_carrier = rng.randbytes(size)
    programs = program_bytes(size)
    corpora = []  # (name, path, slots, inflate, random carrier?)
    for name, carrier, encoding, is_random in [("random bytes", random_carrier, "s", True),
                                               ("programs", programs, "s", False),
                                               ("UTF-16LE in random", random_carrier, "l", True),
                                               ("UTF-16BE in random", random_carrier, "b", True)]:
        data, slots = plant(carrier, planted_set(), encoding, rng)
        path = os.path.join(args.work, name.replace(" ", "_") + ".bin")
        with open(path, "wb") as f:
            f.write(data)
        corpora.append((name, path, slots, False, is_random, data))
        if name == "programs":
            gz = path + ".gz"
            with open(gz, "wb") as f:
                f.write(gzip.compress(data, 6))
            corpora.append(("gzip'd programs (-z)", gz, slots, True, False, data))
    pure = os.path.join(args.work, "random_only.bin")
    with open(pure, "wb") as f:
        f.write(rng.randbytes(4 * size))

    stats = {k: dict(valid=0, found=0, near=0, near_reported=0, false_random=0, programs_own=0) for k in KINDS}
    misses, reported = [], []
    random_mib = 0.0
    for name, path, slots, inflate, is_random, data in corpora:
        finds = scan(args.scan, path, inflate)
        where = (lambda f: f["inflated_offset"]) if inflate else (lambda f: f["offset"])
        by_place = {}
        for f in finds:
            by_place.setdefault((f["kind"], where(f)), []).append(f)
        spans = sorted((s[4], s[4] + s[5]) for s in slots)
        import bisect
        starts = [s for s, _ in spans]

        def on_slot(offset):
            i = bisect.bisect_right(starts, offset) - 1
            return i >= 0 and offset < spans[i][1]

        for kind, value, valid, label, offset, length in slots:
            st = stats[kind]
            if valid:
                st["valid"] += 1
                if any(f["value"] == value for f in by_place.get((kind, offset), [])):
                    st["found"] += 1
                else:
                    misses.append((name, kind, value))
            else:
                st["near"] += 1
                hit = [f for f in finds if f["kind"] == kind and offset <= where(f) < offset + length]
                if hit:
                    st["near_reported"] += 1
                    reported.append((name, kind, label, value, hit[0]["value"]))
        if is_random:
            random_mib += (len(data) - sum(s[5] + 8 for s in slots)) / (1 << 20)
        for f in finds:
            if on_slot(where(f)):
                continue
            if is_random:
                stats[f["kind"]]["false_random"] += 1
            else:
                stats[f["kind"]]["programs_own"] += 1
    finds = scan(args.scan, pure, False)
    random_mib += 4 * args.mib
    for f in finds:
        stats[f["kind"]]["false_random"] += 1

    print("corpora: %d MiB each of random bytes, programs, UTF-16LE and UTF-16BE in random bytes, the programs "
          "gzip'd (-z); %d MiB of random bytes alone; %d valid values per kind per corpus" %
          (args.mib, 4 * args.mib, args.per_kind))
    print("%-13s %6s %6s %7s %6s %8s %7s %9s %10s %9s" % ("kind", "valid", "found", "recall", "near", "reported",
                                                          "false", "false/MiB", "precision", "programs"))
    total = dict(valid=0, found=0, near=0, near_reported=0, false_random=0)
    for kind in KINDS:
        st = stats[kind]
        tp = st["found"]
        fp = st["near_reported"] + st["false_random"]
        print("%-13s %6d %6d %6.1f%% %6d %8d %7d %9.3f %9.1f%% %9d" % (
            kind, st["valid"], tp, 100.0 * tp / max(1, st["valid"]), st["near"], st["near_reported"],
            st["false_random"], st["false_random"] / random_mib, 100.0 * tp / max(1, tp + fp), st["programs_own"]))
        for key in total:
            total[key] += st[key]
    print("%-13s %6d %6d %6.1f%% %6d %8d %7d %9.3f" % (
        "all", total["valid"], total["found"], 100.0 * total["found"] / max(1, total["valid"]), total["near"],
        total["near_reported"], total["false_random"], total["false_random"] / random_mib))
    print("random bytes looked at: %.1f MiB" % random_mib)
    for name, kind, value in misses[:20]:
        print("missed   %-22s %-13s %r" % (name, kind, value))
    for name, kind, label, value, found in reported[:20]:
        print("reported %-22s %-13s %s: %r as %r" % (name, kind, label, value, found))
    return 0


if __name__ == "__main__":
    sys.exit(main())
