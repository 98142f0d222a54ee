#!/usr/bin/env python3
"""Writes the seed images of elf_version_fuzzer into corpus/elf_version_fuzzer/: small ELF files
of both classes and byte orders whose note sections hold the version note beside other notes."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "elf_version_fuzzer")


def note(order, owner, kind, descriptor, alignment):
    name = owner + b"\0"
    data = struct.pack(order + "III", len(name), len(descriptor), kind) + name
    data += b"\0" * (-len(data) % alignment) + descriptor
    return data + b"\0" * (-len(data) % alignment)


def image(is64, big, sections):
    order = ">" if big else "<"
    header_size = 64 if is64 else 52
    entry_size = 64 if is64 else 40
    body = bytearray(header_size)
    body[0:7] = b"\x7fELF" + bytes([2 if is64 else 1, 2 if big else 1, 1])
    placed = []
    for kind, alignment, content in sections:
        body += b"\0" * (-len(body) % 8)
        placed.append((kind, alignment, len(body), len(content)))
        body += content
    body += b"\0" * (-len(body) % 8)
    table = len(body)
    body += bytes(entry_size)
    for kind, alignment, offset, size in placed:
        if is64:
            body += struct.pack(order + "IIQQQQIIQQ", 0, kind, 0, 0, offset, size, 0, 0, alignment, 0)
        else:
            body += struct.pack(order + "IIIIIIIIII", 0, kind, 0, 0, offset, size, 0, 0, alignment, 0)
    if is64:
        struct.pack_into(order + "Q", body, 0x28, table)
        struct.pack_into(order + "HH", body, 0x3A, entry_size, len(placed) + 1)
    else:
        struct.pack_into(order + "I", body, 0x20, table)
        struct.pack_into(order + "HH", body, 0x2E, entry_size, len(placed) + 1)
    return bytes(body)


def version(order, a, b, c, d):
    return struct.pack(order + "II", (a << 16) | b, (c << 16) | d)


def main():
    os.makedirs(HERE, exist_ok=True)
    for is64 in (True, False):
        for big in (False, True):
            order = ">" if big else "<"
            ours = note(order, b"Zarvel", 1, version(order, 4, 15, 4, 0), 4)
            build_id = note(order, b"GNU", 3, bytes(range(20)), 4)
            property_note = note(order, b"GNU", 5, bytes(16), 8)
            sections = [(7, 8, property_note), (7, 4, build_id + ours), (1, 16, b"code")]
            name = "elf%d%s.bin" % (64 if is64 else 32, "be" if big else "le")
            with open(os.path.join(HERE, name), "wb") as out:
                out.write(image(is64, big, sections))


if __name__ == "__main__":
    main()
