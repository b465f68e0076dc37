#!/usr/bin/env python3
"""Writes a copy of a TrueType/OpenType font whose name table carries another family name.

    rename-font-family.py <source> <target> <old family> <new family>

Every name record that holds the old family (family, full name, unique id, typographic family) gets
the new one in its place, and the PostScript name the new family without spaces. The tables are
laid out again with their checksums and the file's checksum adjustment. A source whose name table
does not hold the old family is an error, so a changed upstream font is noticed at build time.
"""
import struct
import sys


def checksum(data: bytes) -> int:
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(data) // 4}I", data)) & 0xFFFFFFFF


def renamed_name_table(table: bytes, old: str, new: str) -> bytes:
    fmt, count, storage = struct.unpack(">HHH", table[:6])
    if fmt != 0:
        raise SystemExit(f"name table format {fmt} is not handled")
    old_ps, new_ps = old.replace(" ", ""), new.replace(" ", "")
    records, strings, found = [], b"", False
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(">6H", table[6 + 12 * i:18 + 12 * i])
        raw = table[storage + offset:storage + offset + length]
        codec = "utf-16-be" if platform in (0, 3) else "latin-1"
        text = raw.decode(codec)
        if name_id in (1, 3, 4, 16, 21) and old in text:
            text, found = text.replace(old, new), True
        elif name_id == 6 and old_ps in text:
            text = text.replace(old_ps, new_ps)
        raw = text.encode(codec)
        records.append(struct.pack(">6H", platform, encoding, language, name_id, len(raw), len(strings)))
        strings += raw
    if not found:
        raise SystemExit(f"the name table does not hold the family {old!r}")
    return struct.pack(">HHH", 0, count, 6 + 12 * count) + b"".join(records) + strings


def main() -> None:
    source, target, old, new = sys.argv[1:5]
    font = open(source, "rb").read()
    version, count = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = bytearray(font[offset:offset + length])
    if b"name" not in tables or b"head" not in tables:
        raise SystemExit(f"{source} has no name or head table")
    tables[b"name"] = bytearray(renamed_name_table(bytes(tables[b"name"]), old, new))
    tables[b"head"][8:12] = b"\0\0\0\0"
    tags = sorted(tables)
    search = 1 << (count.bit_length() - 1)
    header = struct.pack(">IHHHH", version, count, search * 16, search.bit_length() - 1, count * 16 - search * 16)
    offset = 12 + 16 * count
    directory, body, head = b"", b"", 0
    for tag in tags:
        data = bytes(tables[tag])
        if tag == b"head":
            head = offset + len(body)
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out = bytearray(header + directory + body)
    out[head + 8:head + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF)
    open(target, "wb").write(out)


if __name__ == "__main__":
    main()
