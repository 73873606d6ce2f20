#!/usr/bin/env python3
"""A second, independent implementation of the till's database file encryption, for the tests.

Key derivation, page keys and page vectors use hashlib's MD5 and an RC4 written here; AES-128-CBC
is the `openssl enc` command, one call per page. It shares no code with the till.

  pagecodec_ref.py key KEYHEX                     hex of the 16-byte database key
  pagecodec_ref.py iv PAGE                        hex of the page's initialisation vector
  pagecodec_ref.py pagekey KEYHEX PAGE            hex of the page's key
  pagecodec_ref.py decrypt KEYHEX IN OUT [JOURNAL]
        writes the plain database; with JOURNAL, its hot rollback journal is played back first
        (records checked against their checksums over the stored bytes, as the engine does)
  pagecodec_ref.py encrypt KEYHEX IN OUT          writes IN (a plain database) encrypted

KEYHEX is the key text in hexadecimal, so that a terminating zero byte can be part of it.
"""
import hashlib
import struct
import subprocess
import sys

PADDING = bytes.fromhex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")
JOURNAL_MAGIC = bytes.fromhex("d9d505f920a163d7")


def md5(data):
    return hashlib.md5(data).digest()


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) & 0xFF
        state[i], state[j] = state[j], state[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + state[i]) & 0xFF
        state[i], state[j] = state[j], state[i]
        out.append(byte ^ state[(state[i] + state[j]) & 0xFF])
    return bytes(out)


def database_key(text):
    used = text[:32]
    user = used + PADDING[: 32 - len(used)]
    digest = md5(PADDING)
    for _ in range(50):
        digest = md5(digest)
    owner = user
    for i in range(20):
        owner = rc4(bytes(b ^ i for b in digest), owner)
    digest = md5(user + owner)
    for _ in range(50):
        digest = md5(digest)
    return digest


def page_key(key, page):
    return md5(key + struct.pack("<I", page) + b"kWpE")


def page_iv(page):
    z = page + 1
    zs = b""
    for _ in range(4):
        z = (40692 * z) % 2147483399
        zs += struct.pack("<I", z)
    return md5(zs)


def aes_cbc(key, page, data, encrypt):
    command = ["openssl", "enc", "-aes-128-cbc", "-e" if encrypt else "-d", "-nopad",
               "-K", page_key(key, page).hex(), "-iv", page_iv(page).hex()]
    out = subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout
    if len(out) != len(data):
        raise SystemExit("openssl returned %d bytes for %d" % (len(out), len(data)))
    return out


def header_page_size(header):
    if header[:16] != b"SQLite format 3\0":
        raise SystemExit("not a database header (wrong key?)")
    size = (header[16] << 8) | (header[17] << 16)
    return size


def play_journal(journal, pages, key):
    """Applies the hot journal's records to `pages` (page number -> plain bytes)."""
    offset = 0
    original_pages = None
    while offset + 28 <= len(journal) and journal[offset:offset + 8] == JOURNAL_MAGIC:
        records, nonce, db_pages, sector, page_size = struct.unpack(
            ">IIIII", journal[offset + 8:offset + 28])
        original_pages = db_pages
        offset += sector
        if records == 0xFFFFFFFF:
            records = (len(journal) - offset) // (page_size + 8)
        for _ in range(records):
            if offset + page_size + 8 > len(journal):
                return original_pages
            page = struct.unpack(">I", journal[offset:offset + 4])[0]
            image = journal[offset + 4:offset + 4 + page_size]
            checksum = struct.unpack(">I", journal[offset + 4 + page_size:offset + 8 + page_size])[0]
            expected = (nonce + sum(image[k] for k in range(page_size - 200, 0, -200))) & 0xFFFFFFFF
            if checksum != expected:
                return original_pages
            pages[page] = aes_cbc(key, page, image, False)
            offset += page_size + 8
        offset = (offset + sector - 1) // sector * sector
    return original_pages


def decrypt(key, source, target, journal_path=None):
    data = open(source, "rb").read()
    journal = open(journal_path, "rb").read() if journal_path else b""
    if journal[:8] == JOURNAL_MAGIC:
        page_size = struct.unpack(">I", journal[24:28])[0]
    else:
        page_size = header_page_size(aes_cbc(key, 1, data[:32], False))
    pages = {}
    for index in range(len(data) // page_size):
        pages[index + 1] = aes_cbc(key, index + 1, data[index * page_size:(index + 1) * page_size],
                                   False)
    count = len(pages)
    if journal[:8] == JOURNAL_MAGIC:
        restored = play_journal(journal, pages, key)
        if restored is not None:
            count = restored
    with open(target, "wb") as out:
        for page in range(1, count + 1):
            out.write(pages.get(page, bytes(page_size)))


def encrypt(key, source, target):
    data = open(source, "rb").read()
    page_size = header_page_size(data[:32])
    with open(target, "wb") as out:
        for index in range(len(data) // page_size):
            plain = data[index * page_size:(index + 1) * page_size]
            out.write(aes_cbc(key, index + 1, plain, True))


def main(args):
    command = args[0]
    if command == "iv":
        print(page_iv(int(args[1])).hex())
        return
    key = database_key(bytes.fromhex(args[1]))
    if command == "key":
        print(key.hex())
    elif command == "pagekey":
        print(page_key(key, int(args[2])).hex())
    elif command == "decrypt":
        decrypt(key, args[2], args[3], args[4] if len(args) > 4 else None)
    elif command == "encrypt":
        encrypt(key, args[2], args[3])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
