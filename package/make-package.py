#!/usr/bin/env python3
"""Makes the release zip for players and its checksum. The CMake target kvchat_zip runs it (and
scripts/package builds that target):

    make-package.py --version 1.1.0 --exe .../kvchat.exe --out dist

It writes dist/kvchat-<version>-win64.zip, which holds one folder, kvchat-<version>/, with
kvchat.exe, config.txt (the starter phrases of this folder: GBK with CR LF, as they are) and
使用说明.txt (the guide of this folder: UTF-8 with a byte-order mark and CR LF, with
@KVCHAT_VERSION@ replaced by the version), and beside it kvchat-<version>-win64.zip.sha256, the
line sha256sum prints for the zip.

The zip is the same byte for byte whenever the inputs are: a fixed order, nothing from the file
system but the contents, and every entry dated at SOURCE_DATE_EPOCH if it is set, else at the
time of the checked-out commit. Zip times carry no time zone; they are written as China
Standard Time (UTC+8), the players' clock.

The guide's Chinese file name is stored in GBK without the UTF-8 flag, as the zip programs on
Chinese Windows write it: Windows Explorer decodes names in the system's OEM code page (936
there), and older versions ignore the UTF-8 flag. An Info-ZIP Unicode Path field (0x7075) also
carries the name in UTF-8, for the programs that read it (7-Zip, Info-ZIP unzip, libarchive).

Python standard library only.
"""

from __future__ import annotations

import argparse
import datetime
import hashlib
import os
import struct
import subprocess
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parent

CONFIG_NAME = "config.txt"
GUIDE_NAME = "使用说明.txt"
VERSION_MARK = b"@KVCHAT_VERSION@"
UTF8_BOM = b"\xef\xbb\xbf"
CHINA_STANDARD_TIME = datetime.timezone(datetime.timedelta(hours=8))

# Zip record signatures and fields.
LOCAL_HEADER, CENTRAL_HEADER, END_OF_CENTRAL_DIRECTORY = 0x04034B50, 0x02014B50, 0x06054B50
VERSION_20 = 20          # "version needed to extract": deflate and folders
MADE_ON_MS_DOS = 0       # upper byte of "version made by": the attributes are MS-DOS ones
STORED, DEFLATED = 0, 8
DOS_DIRECTORY, DOS_ARCHIVE = 0x10, 0x20
UNICODE_PATH_FIELD = 0x7075


def fail(message: str) -> None:
    sys.exit(f"make-package: {message}")


def entry_time(repo: Path) -> datetime.datetime:
    """When the entries are dated: SOURCE_DATE_EPOCH, else the commit's time."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        try:
            epoch = subprocess.run(["git", "-C", str(repo), "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            fail("not a git checkout: set SOURCE_DATE_EPOCH to date the zip's entries")
    return datetime.datetime.fromtimestamp(int(epoch), CHINA_STANDARD_TIME)


def dos_date_time(when: datetime.datetime) -> tuple[int, int]:
    when = max(when, datetime.datetime(1980, 1, 1, tzinfo=when.tzinfo))
    time = (when.hour << 11) | (when.minute << 5) | (when.second // 2)
    date = ((when.year - 1980) << 9) | (when.month << 5) | when.day
    return date, time


def zip_bytes(entries: list[tuple[str, bytes | None]], when: datetime.datetime) -> bytes:
    """A zip of (name, contents) entries in this order; contents None is a folder."""
    date, time = dos_date_time(when)
    body = bytearray()
    central = bytearray()
    for name, contents in entries:
        try:
            stored_name = name.encode("ascii")
            extra = b""
        except UnicodeEncodeError:
            stored_name = name.encode("gbk")
            unicode_name = name.encode("utf-8")
            field = struct.pack("<BI", 1, zlib.crc32(stored_name)) + unicode_name
            extra = struct.pack("<HH", UNICODE_PATH_FIELD, len(field)) + field
        if contents is None:
            method, data, crc, size, attributes = STORED, b"", 0, 0, DOS_DIRECTORY
        else:
            packer = zlib.compressobj(9, zlib.DEFLATED, -15)
            data = packer.compress(contents) + packer.flush()
            method = DEFLATED
            if len(data) >= len(contents):
                method, data = STORED, contents
            crc, size, attributes = zlib.crc32(contents), len(contents), DOS_ARCHIVE
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", LOCAL_HEADER, VERSION_20, 0, method, time, date, crc,
                            len(data), size, len(stored_name), len(extra))
        body += stored_name + extra + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", CENTRAL_HEADER,
                               (MADE_ON_MS_DOS << 8) | VERSION_20, VERSION_20, 0, method, time,
                               date, crc, len(data), size, len(stored_name), len(extra), 0, 0, 0,
                               attributes, offset)
        central += stored_name + extra
    end = struct.pack("<IHHHHIIH", END_OF_CENTRAL_DIRECTORY, 0, 0, len(entries), len(entries),
                      len(central), len(body), 0)
    return bytes(body + central + end)


def starter_config() -> bytes:
    data = (HERE / CONFIG_NAME).read_bytes()
    try:
        data.decode("gbk")
    except UnicodeDecodeError as problem:
        fail(f"{CONFIG_NAME} is not GBK: {problem}")
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r") \
            or not data.endswith(b"\r\n"):
        fail(f"{CONFIG_NAME} must end every line with CR LF")
    return data


def guide(version: str) -> bytes:
    data = (HERE / GUIDE_NAME).read_bytes()
    if not data.startswith(UTF8_BOM):
        fail(f"{GUIDE_NAME} must start with the UTF-8 byte-order mark (Notepad needs it)")
    if data.replace(b"\r\n", b"").count(b"\n") or not data.endswith(b"\r\n"):
        fail(f"{GUIDE_NAME} must end every line with CR LF")
    if VERSION_MARK not in data:
        fail(f"{GUIDE_NAME} does not name the version ({VERSION_MARK.decode()})")
    return data.replace(VERSION_MARK, version.encode("ascii"))


def write_atomically(path: Path, data: bytes) -> None:
    partial = path.with_name(path.name + ".partial")
    partial.write_bytes(data)
    os.replace(partial, path)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--version", required=True, help="the project version, e.g. 1.1.0")
    parser.add_argument("--exe", required=True, type=Path, help="the Release kvchat.exe")
    parser.add_argument("--out", required=True, type=Path, help="the folder for the zip")
    options = parser.parse_args()

    folder = f"kvchat-{options.version}/"
    entries = [
        (folder, None),
        (folder + "kvchat.exe", options.exe.read_bytes()),
        (folder + CONFIG_NAME, starter_config()),
        (folder + GUIDE_NAME, guide(options.version)),
    ]
    archive = zip_bytes(entries, entry_time(REPO))

    options.out.mkdir(parents=True, exist_ok=True)
    zip_path = options.out / f"kvchat-{options.version}-win64.zip"
    write_atomically(zip_path, archive)
    digest = hashlib.sha256(archive).hexdigest()
    write_atomically(zip_path.with_name(zip_path.name + ".sha256"),
                     f"{digest}  {zip_path.name}\n".encode("ascii"))
    print(f"{zip_path}\n{zip_path}.sha256: {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
