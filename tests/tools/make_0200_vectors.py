#!/usr/bin/python3
"""Format 0200 containers made and read with PyNaCl, apart from our own code.

    make_0200_vectors.py make [FOLDER]   writes the known containers (default tests/data/0200)
    make_0200_vectors.py verify CONTAINER PASSWORD LENGTH
                                         opens a container made elsewhere and checks that it
                                         holds the pattern of LENGTH bytes; status 0 when it
                                         does, 1 when not, 77 when PyNaCl is missing
    make_0200_vectors.py verify-file CONTAINER PASSWORD PLAIN_FILE
                                         the same, the plain text being PLAIN_FILE's bytes
    make_0200_vectors.py slow CONTAINER PASSWORD LENGTH PASSES KIB
                                         writes one container of the pattern of LENGTH bytes
                                         with these parameters (many passes: a key that
                                         takes seconds, for the tests of a cancel meanwhile)

Needs Debian's python3-nacl (scripts/install-deps). The containers use a fixed salt and
stream header, so that our writer, given the same bytes through its test seam, must make
them byte for byte; tests/test_container0200.cpp holds the same names, lengths and
passwords. PyNaCl has no way to choose the header of init_push, but init_push is init_pull
over a random header, so a stream set up by init_pull over a fixed header pushes the same
records.

The plain text of LENGTH bytes is byte i = (i * 31 + i // 65536) % 256, so every piece
differs from the others.
"""

import pathlib
import sys

try:
    from nacl import bindings as nacl
except ImportError:
    nacl = None

MAGIC = b"NACHTWACHE_by_QX"
HEAD = 104
PIECE = 65536
ABYTES = 17
TAG_MESSAGE = 0x00
TAG_PUSH = 0x01
TAG_REKEY = 0x02
TAG_FINAL = 0x03

SALT = bytes(range(0x10, 0x20))
STREAM_HEADER = bytes(range(0x40, 0x58))
PASSWORD = "пароль🔑"
SMALL = (1, 8192)
WRITTEN = (3, 262144)

# name, plain length, (passes, KiB), password
GOOD = [
    ("empty", 0, SMALL, PASSWORD),
    ("one", 1, SMALL, PASSWORD),
    ("piece-less-one", PIECE - 1, SMALL, PASSWORD),
    ("piece", PIECE, SMALL, PASSWORD),
    ("piece-plus-one", PIECE + 1, SMALL, PASSWORD),
    ("three-pieces-plus-five", 3 * PIECE + 5, SMALL, PASSWORD),
    ("written-parameters", 1000, WRITTEN, "Kennwort"),
]


def pattern(length):
    # Piece p is the first piece's bytes plus p: fast enough for tens of megabytes.
    first = bytes((i * 31) % 256 for i in range(PIECE))
    pieces = []
    for p in range(0, (length + PIECE - 1) // PIECE):
        shift = bytes((b + p) % 256 for b in range(256))
        pieces.append(first.translate(shift))
    return b"".join(pieces)[:length]


def head_and_stream(password, parameters):
    passes, kib = parameters
    derived = nacl.crypto_pwhash_alg(64, password.encode("utf-8"), SALT, passes, kib * 1024,
                                     nacl.crypto_pwhash_ALG_ARGON2ID13)
    head = (MAGIC + b"0200" + b"0001" + passes.to_bytes(4, "little") +
            kib.to_bytes(4, "little") + SALT + STREAM_HEADER + derived[32:])
    assert len(head) == HEAD
    state = nacl.crypto_secretstream_xchacha20poly1305_state()
    nacl.crypto_secretstream_xchacha20poly1305_init_pull(state, STREAM_HEADER, derived[:32])
    return head, state


def container(password, parameters, records):
    """records: (plain, tag) in order; the first authenticates the head."""
    head, state = head_and_stream(password, parameters)
    out = bytearray(head)
    for index, (plain, tag) in enumerate(records):
        out += nacl.crypto_secretstream_xchacha20poly1305_push(
            state, plain, head if index == 0 else None, tag)
    return bytes(out)


def pieces(length):
    plain = pattern(length)
    cut = [plain[start:start + PIECE] for start in range(0, length - length % PIECE, PIECE)]
    cut.append(plain[length - length % PIECE:])
    return [(piece, TAG_MESSAGE) for piece in cut[:-1]] + [(cut[-1], TAG_FINAL)]


# Records that open but break the rules of the format; name, records.
def crafted():
    plain = pattern(2 * PIECE)
    return [
        ("tag-push", [(plain[:PIECE], TAG_PUSH), (plain[PIECE:PIECE + 3], TAG_FINAL)]),
        ("tag-rekey", [(plain[:5], TAG_REKEY)]),
        ("tag-final-and-more", [(plain[:5], TAG_FINAL | 0x04)]),
        # A record is read as the next 65553 bytes, so a short MESSAGE record is seen as
        # one only at the end.
        ("message-short", [(plain[:100], TAG_MESSAGE)]),
        ("final-full", [(plain[:PIECE], TAG_FINAL)]),
        ("record-after-final", [(plain[:5], TAG_FINAL), (plain[5:10], TAG_FINAL)]),
    ]


def make(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for name, length, parameters, password in GOOD:
        (folder / f"{name}.nachtwache").write_bytes(
            container(password, parameters, pieces(length)))
    for name, records in crafted():
        (folder / f"crafted-{name}.nachtwache").write_bytes(
            container(PASSWORD, SMALL, records))


def verify(path, password, expected):
    data = pathlib.Path(path).read_bytes()
    head = data[:HEAD]
    if len(data) < HEAD + ABYTES or head[:24] != MAGIC + b"02000001":
        return "not a 0200 container"
    passes = int.from_bytes(head[24:28], "little")
    kib = int.from_bytes(head[28:32], "little")
    if not (1 <= passes <= 16 and 8192 <= kib <= 1048576 and passes * kib <= 4096 * 1024):
        return "parameters out of bounds"
    derived = nacl.crypto_pwhash_alg(64, password.encode("utf-8"), head[32:48], passes,
                                     kib * 1024, nacl.crypto_pwhash_ALG_ARGON2ID13)
    if derived[32:] != head[72:104]:
        return "check value differs"
    state = nacl.crypto_secretstream_xchacha20poly1305_state()
    nacl.crypto_secretstream_xchacha20poly1305_init_pull(state, head[48:72], derived[:32])
    plain = bytearray()
    offset = HEAD
    tag = None
    while offset < len(data):
        if tag == TAG_FINAL:
            return "bytes after the final record"
        record = data[offset:offset + PIECE + ABYTES]
        try:
            piece, tag = nacl.crypto_secretstream_xchacha20poly1305_pull(
                state, record, head if offset == HEAD else None)
        except Exception:  # PyNaCl's own RuntimeError, or ValueError for a short record
            return f"the record at {offset} does not open"
        offset += len(record)
        if tag == TAG_MESSAGE and len(piece) != PIECE:
            return "message record of the wrong length"
        if tag == TAG_FINAL and len(piece) >= PIECE:
            return "final record too long"
        if tag not in (TAG_MESSAGE, TAG_FINAL):
            return f"tag {tag}"
        plain += piece
    if tag != TAG_FINAL:
        return "no final record"
    if bytes(plain) != expected:
        return "plain text differs"
    return None


def main(argv):
    if nacl is None:
        print("PyNaCl is missing (python3-nacl)", file=sys.stderr)
        return 77
    if len(argv) >= 2 and argv[1] == "make":
        default = pathlib.Path(__file__).resolve().parent.parent / "data" / "0200"
        make(pathlib.Path(argv[2]) if len(argv) > 2 else default)
        return 0
    if len(argv) == 5 and argv[1] == "verify":
        problem = verify(argv[2], argv[3], pattern(int(argv[4])))
        if problem:
            print(f"{argv[2]}: {problem}", file=sys.stderr)
            return 1
        return 0
    if len(argv) == 5 and argv[1] == "verify-file":
        problem = verify(argv[2], argv[3], pathlib.Path(argv[4]).read_bytes())
        if problem:
            print(f"{argv[2]}: {problem}", file=sys.stderr)
            return 1
        return 0
    if len(argv) == 7 and argv[1] == "slow":
        length = int(argv[4])
        parameters = (int(argv[5]), int(argv[6]))
        pathlib.Path(argv[2]).write_bytes(container(argv[3], parameters, pieces(length)))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
