#!/usr/bin/env python3
"""Makes a .zip again so that it is the same whoever makes it, wherever:
members in name order, each with the time of SOURCE_DATE_EPOCH (in UTC,
not the maker's time zone), plain Unix modes and no extra fields (CPack's
zip records the maker's user and group ids).

    normalize_zip.py PACKAGE.zip
"""

import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: normalize_zip.py PACKAGE.zip")
    path = sys.argv[1]
    stamp = time.gmtime(max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800))
    with zipfile.ZipFile(path) as old:
        members = [(info, old.read(info)) for info in old.infolist()]
    with zipfile.ZipFile(path + ".new", "w") as new:
        for info, data in sorted(members, key=lambda m: m[0].filename):
            is_dir = info.filename.endswith("/")
            executable = (info.external_attr >> 16) & 0o111
            mode = 0o40755 if is_dir else (0o100755 if executable else 0o100644)
            fixed = zipfile.ZipInfo(info.filename, date_time=stamp[:6])
            fixed.create_system = 3  # Unix, so that the modes mean what they say
            fixed.external_attr = mode << 16 | (0x10 if is_dir else 0)
            fixed.compress_type = zipfile.ZIP_STORED if is_dir else zipfile.ZIP_DEFLATED
            new.writestr(fixed, data, compresslevel=9)
    os.replace(path + ".new", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
