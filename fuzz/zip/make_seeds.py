#!/usr/bin/env python3
"""Writes a few small archives as the starting corpus of fuzz_zip: stored and deflated entries,
folders, a Russian name with and without the UTF-8 flag, a name with a backslash."""
import io
import os
import sys
import zipfile

out = sys.argv[1] if len(sys.argv) > 1 else "corpus_zip"
os.makedirs(out, exist_ok=True)


def write(name, entries, compression=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", compression) as z:
        for entry, data in entries:
            z.writestr(entry, data)
    with open(os.path.join(out, name), "wb") as f:
        f.write(buf.getvalue())


write("plain.zip", [("dbf/ZARVX.DBF", b"\x03" + b"x" * 300), ("Sablon/", b""), ("Sablon/a.rtf", b"{\\rtf1}")])
write("stored.zip", [("a.txt", b"abc"), ("b/c.txt", b"def" * 50)], zipfile.ZIP_STORED)
write("utf8.zip", [("Шаблоны/Приказ.rtf", b"{\\rtf1 }")])
info = zipfile.ZipInfo("DBF\\x.dbf")
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.writestr(info, b"backslash")
with open(os.path.join(out, "backslash.zip"), "wb") as f:
    f.write(buf.getvalue())
