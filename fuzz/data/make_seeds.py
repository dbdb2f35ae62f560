#!/usr/bin/env python3
"""Writes the seed journals of fuzz_swap_journal into the folder given: a swap as the program
writes it, swaps a crash interrupted part way, and journals that must be set aside."""
import os
import sys

SEEDS = {
    "whole": "mardian-swap 1\nR\t~upg-T-1-1.dbf\tT.dbf\nR\t~upg-T-1-1.fpt\tT.fpt\nR\t~upg-T-1-1.cdx\tT.cdx\n",
    "no_memo": "mardian-swap 1\nR\t~upg-T-1-1.dbf\tT.dbf\nR\t~upg-T-1-1.cdx\tT.cdx\nD\tT.fpt\n",
    "empty": "mardian-swap 1\n",
    "absolute": "mardian-swap 1\nR\t/tmp/x.dbf\t/tmp/victim.txt\nD\t/tmp/keep.txt\n",
    "climbing": "mardian-swap 1\nR\t../outside/victim.txt\tT.dbf\nD\t../outside/keep.txt\n",
    "link": "mardian-swap 1\nR\t~upg-T-2-1.dbf\tT.dbf\n",
    "other_table": "mardian-swap 1\nD\tOTHER.dbf\n",
    "table_itself": "mardian-swap 1\nD\tT.dbf\n",
    "odd_case": "mardian-swap 1\nR\t~UPG-t-1-1.DBF\tt.DBF\n",
    "backslash": "mardian-swap 1\nR\t..\\outside\\victim.txt\tT.dbf\n",
}

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode())
