"""The release zip as a player gets it. scripts/package makes dist/kvchat-<version>-win64.zip
(<version> is the CMake project version) and scripts/test runs these tests after it; they skip
while the zip does not exist.

First the files, read as Windows would read them: the name and the checksum line, exactly one
folder with kvchat.exe, config.txt and the guide, names in the code page Chinese Windows reads,
the starter phrases in the program's own format (GBK, CR LF), a guide that Notepad shows right
(UTF-8 with a byte-order mark, CR LF) and whose quotes of the window's texts are in the program,
a static GUI program carrying the project's version. Then the zip unpacked into a fresh folder,
the program started from there under Wine with its starter phrases in the list and the
quick-command menus, and one of them sent into the stand-in game.
"""

from __future__ import annotations

import calendar
import hashlib
import os
import re
import struct
import subprocess
import tempfile
import unicodedata
import unittest
import zipfile
import zlib
from pathlib import Path

import harness
from harness import VK_MENU, vk_of
from kvchat import TITLE, KvChat

REPO = harness.REPO
SOURCES = REPO / "package"
CONFIG, GUIDE = "config.txt", "使用说明.txt"
UTF8_BOM = b"\xef\xbb\xbf"
VERSION_MARK = "@KVCHAT_VERSION@"
GUIDE_COLUMNS = 76  # Notepad does not wrap lines by default

# What a program that needs nothing but Windows may import.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "winmm.dll",
               "msvcrt.dll", "advapi32.dll", "shell32.dll", "ole32.dll", "imm32.dll",
               "uxtheme.dll", "dwmapi.dll", "shcore.dll", "ucrtbase.dll"}
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
UNICODE_PATH_FIELD = 0x7075
UTF8_NAME_FLAG = 0x800

# The points the guide must cover (issue 9), each with a text that shows it is there.
GUIDE_TOPICS = {
    "what the tool is for": "全屏游戏里常常用不了中文输入法",
    "the first start": "第一次使用",
    "how a send works": "按 Alt+Tab",
    "the fixed waits": "整个发送大约 0.55 秒",
    "creating a phrase": "Ctrl+N",
    "overwriting a phrase": "Ctrl+S",
    "deleting a phrase": "Shift+Del",
    "the numbered list": "编号",
    "quick commands": "按 Alt+1 打开「快捷命令1+」",
    "the history menu": "「历史聊天」",
    "edge docking": "窗口自动移到屏幕右边",
    "the hotkey": "Ctrl+F1",
    "the options": "「窗口置于顶层」",
    "a busy clipboard": "「剪贴板正被其他程序占用",
    "no switch to the game": "「没能切换到游戏窗口",
    "keys refused by an administrator game": "以管理员身份运行",
    "a phrase file that cannot be saved": "「无法保存常用语句文件",
    "where the phrases are kept": "kvchat.exe 旁边的 config.txt",
    "backing them up": "备份",
    "upgrading without losing phrases": "只把里面的 kvchat.exe 复制",
    "not unpacking over an old folder": "不要把整个压缩包解压到旧文件夹里覆盖",
}

# The design captions of the first two quick-command menus (the second item's ends in a blank).
QUICK_MENU_1 = [f"语句...&{d}" + (" " if d == "2" else "") for d in "1234567890"]
QUICK_MENU_2 = [f"语句{11 + i}...&{d}" for i, d in enumerate("1234567890")]


def project_version() -> str:
    cmake = (REPO / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(kvchat\s+VERSION\s+([0-9.]+)", cmake, re.MULTILINE)
    assert found, "CMakeLists.txt: project(kvchat VERSION ...) not found"
    return found.group(1)


VERSION = project_version()
ZIP = REPO / "dist" / f"kvchat-{VERSION}-win64.zip"
FOLDER = f"kvchat-{VERSION}"

requires_package = unittest.skipUnless(ZIP.is_file(), f"{ZIP} is not made (scripts/package)")


# ---------------------------------------------------------------------------------------------
# Reading the files as Windows would


def open_zip() -> zipfile.ZipFile:
    """The zip, names decoded as Windows Explorer on Chinese Windows decodes names without the
    UTF-8 flag: in code page 936."""
    return zipfile.ZipFile(ZIP, metadata_encoding="gbk")


def central_directory(data: bytes) -> list[dict]:
    """The raw entries of a zip's central directory: flags, name bytes and extra fields."""
    end = data.rindex(struct.pack("<I", 0x06054B50))
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    entries = []
    position = offset
    for _ in range(count):
        fields = struct.unpack_from("<IHHHHHHIIIHHHHHII", data, position)
        assert fields[0] == 0x02014B50, "a central directory header"
        flags = fields[3]
        name_length, extra_length, comment_length = fields[10:13]
        name = data[position + 46:position + 46 + name_length]
        extra = data[position + 46 + name_length:position + 46 + name_length + extra_length]
        fields_by_id = {}
        at = 0
        while at + 4 <= len(extra):
            field_id, field_size = struct.unpack_from("<HH", extra, at)
            fields_by_id[field_id] = extra[at + 4:at + 4 + field_size]
            at += 4 + field_size
        entries.append({"flags": flags, "name": name, "extra": fields_by_id})
        position += 46 + name_length + extra_length + comment_length
    assert position == offset + size, "the central directory's size"
    return entries


def phrase_file_problems(data: bytes) -> list[str]:
    """Why the program would not show these bytes as starter phrases, written in its own format:
    GBK (code page 936) without a byte-order mark, CR LF after every line."""
    problems = []
    if data.startswith(UTF8_BOM):
        problems.append("starts with a UTF-8 byte-order mark: the program would read UTF-8")
    try:
        text = data.decode("gbk")
    except UnicodeDecodeError as problem:
        return problems + [f"not valid GBK: {problem}"]
    if any(byte >= 0x80 for byte in data):
        try:
            data.decode("utf-8")
            problems.append("also valid UTF-8: the program would read it as UTF-8")
        except UnicodeDecodeError:
            pass
    if not data.endswith(b"\r\n") or re.search(rb"\r(?!\n)|(?<!\r)\n", data):
        problems.append("a line does not end with CR LF")
    phrases = text.split("\r\n")[:-1]
    if not 10 <= len(phrases) <= 30:
        problems.append(f"{len(phrases)} phrases: the first quick-command menu needs ten, and "
                        "the quick commands reach thirty")
    for number, phrase in enumerate(phrases, 1):
        if not phrase or phrase != phrase.strip():
            problems.append(f"phrase {number} {phrase!r} is empty or has blanks at an end")
        if len(phrase) > 15:
            problems.append(f"phrase {number} {phrase!r}: the quick-command menus show 15 "
                            "characters")
        for bad, why in ((".", "a click in the list takes the text before it"),
                         ("&", "it is a menu access key"), ("...", "the history cuts there")):
            if bad in phrase:
                problems.append(f"phrase {number} {phrase!r} holds {bad!r}: {why}")
    return problems


def display_columns(line: str) -> int:
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)


def guide_problems(data: bytes, version: str) -> list[str]:
    """Why Notepad would not show the guide right, or why it is not the shipped guide of this
    version: UTF-8 with a byte-order mark (without one, Notepad on Chinese Windows may take it
    for GBK and show mojibake), CR LF line ends, no double-encoded text."""
    problems = []
    if not data.startswith(UTF8_BOM):
        problems.append("no UTF-8 byte-order mark: Notepad may show mojibake")
    try:
        text = data.removeprefix(UTF8_BOM).decode("utf-8")
    except UnicodeDecodeError as problem:
        return problems + [f"not valid UTF-8: {problem}"]
    if not data.endswith(b"\r\n") or re.search(rb"\r(?!\n)|(?<!\r)\n", data):
        problems.append("a line does not end with CR LF")
    if re.search("[\x00-\x09\x0b\x0c\x0e-\x1f\ufffd\ufeff]", text):
        problems.append("control characters or replacement characters")
    if re.search("[\u00c2-\u00f4][\u0080-\u00bf]", text):
        problems.append("UTF-8 decoded as Latin-1 and encoded again")
    if VERSION_MARK in text:
        problems.append(f"{VERSION_MARK} was not replaced")
    if not re.search(rf"^版本：{re.escape(version)}\r$", text, re.MULTILINE):
        problems.append(f"no line 版本：{version}")
    if sum(1 for c in text if "\u4e00" <= c <= "\u9fff") < 1000:
        problems.append("hardly any Chinese characters")
    for number, line in enumerate(text.split("\r\n"), 1):
        if display_columns(line) > GUIDE_COLUMNS:
            problems.append(f"line {number} is wider than {GUIDE_COLUMNS} columns")
    return problems


def quoted_window_texts(guide: str) -> list[str]:
    """The texts the guide quotes 「like this」, lines joined where the guide wraps them."""
    return [re.sub(r"\r\n *", "", quote) for quote in re.findall(r"「([^」]+)」", guide)]


def pe_facts(exe: bytes) -> dict:
    """The subsystem, the imported DLLs (delay-loaded ones included) and the fixed version of a
    64-bit Windows program."""
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[pe:pe + 4] == b"PE\0\0", "a PE file"
    sections, optional_size = struct.unpack_from("<H12xH", exe, pe + 6)
    optional = pe + 24
    assert struct.unpack_from("<H", exe, optional)[0] == 0x20B, "a 64-bit (PE32+) program"
    subsystem = struct.unpack_from("<H", exe, optional + 68)[0]
    directories = optional + 112
    table = [struct.unpack_from("<8xIIII", exe, optional + optional_size + 40 * i)
             for i in range(sections)]

    def offset(rva: int) -> int:
        for virtual_size, address, raw_size, raw in table:
            if address <= rva < address + max(virtual_size, raw_size):
                return rva - address + raw
        raise ValueError(f"rva {rva:#x} is in no section")

    def name_at(rva: int) -> str:
        start = offset(rva)
        return exe[start:exe.index(b"\0", start)].decode("ascii")

    dlls = []
    for directory, size, name_field in ((1, 20, 12), (13, 32, 4)):  # imports, delay imports
        rva, length = struct.unpack_from("<II", exe, directories + 8 * directory)
        position = offset(rva) if length else None
        while position is not None and any(exe[position:position + size]):
            dlls.append(name_at(struct.unpack_from("<I", exe, position + name_field)[0]))
            position += size
    fixed = exe.find(struct.pack("<I", 0xFEEF04BD))
    assert fixed >= 0, "a version resource"
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", exe, fixed + 8)
    return {
        "subsystem": subsystem,
        "dlls": dlls,
        "file_version": (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
        "product_version": (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16,
                            product_ls & 0xFFFF),
    }


def version_string(exe: bytes, key: str) -> str:
    """A value of the version resource's string table, such as ProductVersion."""
    start = exe.index((key + "\0").encode("utf-16-le"))
    start += len(key + "\0") * 2
    while exe[start:start + 2] == b"\0\0":  # padding to a 32-bit boundary
        start += 2
    end = start
    while exe[end:end + 2] != b"\0\0":
        end += 2
    return exe[start:end].decode("utf-16-le")


def version_numbers(version: str) -> tuple[int, int, int, int]:
    parts = [int(part) for part in version.split(".")]
    return tuple((parts + [0, 0, 0, 0])[:4])


# ---------------------------------------------------------------------------------------------
# The files


@requires_package
class PackageFilesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = ZIP.read_bytes()
        with open_zip() as archive:
            cls.names = archive.namelist()
            cls.files = {name: archive.read(name) for name in cls.names if not name.endswith("/")}
        cls.exe = cls.files.get(f"{FOLDER}/kvchat.exe", b"")
        cls.config = cls.files.get(f"{FOLDER}/{CONFIG}", b"")
        cls.guide = cls.files.get(f"{FOLDER}/{GUIDE}", b"")

    def test_the_zip_holds_one_folder_with_the_program_the_phrases_and_the_guide(self):
        self.assertCountEqual(self.names, [f"{FOLDER}/", f"{FOLDER}/kvchat.exe",
                                           f"{FOLDER}/{CONFIG}", f"{FOLDER}/{GUIDE}"])
        with open_zip() as archive:
            self.assertIsNone(archive.testzip(), "every entry's CRC")

    def test_the_checksum_file_is_the_sha256sum_line_of_the_zip(self):
        line = ZIP.with_name(ZIP.name + ".sha256").read_text(encoding="ascii")
        self.assertRegex(line, r"^[0-9a-f]{64}  " + re.escape(ZIP.name) + r"\n$")
        self.assertEqual(line.split()[0], hashlib.sha256(self.data).hexdigest())
        checked = subprocess.run(["sha256sum", "-c", ZIP.name + ".sha256"], cwd=ZIP.parent,
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_names_are_in_the_code_page_of_chinese_windows_with_a_utf8_copy(self):
        for entry in central_directory(self.data):
            name = entry["name"].decode("gbk")
            self.assertFalse(entry["flags"] & UTF8_NAME_FLAG, name)
            if not name.isascii():
                field = entry["extra"].get(UNICODE_PATH_FIELD)
                self.assertIsNotNone(field, f"{name}: no Unicode Path field")
                version, crc = struct.unpack_from("<BI", field)
                self.assertEqual((version, crc), (1, zlib.crc32(entry["name"])), name)
                self.assertEqual(field[5:].decode("utf-8"), name)

    def test_the_starter_phrases_are_the_repository_file_in_the_programs_format(self):
        self.assertEqual(self.config, (SOURCES / CONFIG).read_bytes())
        self.assertEqual(phrase_file_problems(self.config), [])

    def test_the_guide_is_the_repository_file_with_the_version_and_notepad_shows_it(self):
        source = (SOURCES / GUIDE).read_bytes()
        self.assertEqual(self.guide, source.replace(VERSION_MARK.encode(), VERSION.encode()))
        self.assertEqual(guide_problems(self.guide, VERSION), [])

    def test_the_guide_covers_every_point(self):
        text = self.guide.decode("utf-8-sig").replace("\r\n", "\n")
        joined = re.sub(r"\n *", "", text)  # wrapped lines joined
        missing = [topic for topic, mark in GUIDE_TOPICS.items() if mark not in joined]
        self.assertEqual(missing, [])
        self.assertIn(f"kvchat-{VERSION}-win64.zip", joined)

    def test_every_window_text_the_guide_quotes_is_in_the_program(self):
        quotes = quoted_window_texts(self.guide.decode("utf-8-sig"))
        self.assertGreater(len(quotes), 20)
        missing = [quote for quote in quotes
                   if any(piece and piece.encode("utf-16-le") not in self.exe
                          for piece in quote.split("……"))]
        self.assertEqual(missing, [], "quoted in the guide but not texts of kvchat.exe")

    def test_the_program_is_static_gui_only_and_carries_the_project_version(self):
        facts = pe_facts(self.exe)
        self.assertEqual(facts["subsystem"], IMAGE_SUBSYSTEM_WINDOWS_GUI)
        self.assertTrue(facts["dlls"])
        foreign = [dll for dll in facts["dlls"]
                   if dll.lower() not in SYSTEM_DLLS and not dll.lower().startswith("api-ms-win-")]
        self.assertEqual(foreign, [], "DLLs that Windows does not have")
        self.assertEqual(facts["file_version"], version_numbers(VERSION))
        self.assertEqual(facts["product_version"], version_numbers(VERSION))
        self.assertEqual(version_string(self.exe, "ProductVersion"), VERSION)
        self.assertEqual(version_string(self.exe, "FileVersion"),
                         ".".join(map(str, version_numbers(VERSION))))

    def test_the_window_caption_names_the_same_version(self):
        major, minor = VERSION.split(".")[:2]
        self.assertIn(f" v{major}.{minor} - ", TITLE)
        self.assertIn(TITLE.encode("utf-16-le"), self.exe)

    def test_packing_the_same_files_again_gives_the_same_zip(self):
        with open_zip() as archive:
            when = archive.getinfo(f"{FOLDER}/kvchat.exe").date_time
        # The zip's times are China Standard Time (UTC+8).
        epoch = calendar.timegm(when + (0, 0, 0)) - 8 * 3600
        with tempfile.TemporaryDirectory() as scratch:
            exe = Path(scratch) / "kvchat.exe"
            exe.write_bytes(self.exe)
            again = Path(scratch) / "out"
            subprocess.run(["python3", str(SOURCES / "make-package.py"), "--version", VERSION,
                            "--exe", str(exe), "--out", str(again)],
                           env={**os.environ, "SOURCE_DATE_EPOCH": str(epoch)}, check=True,
                           capture_output=True)
            self.assertEqual((again / ZIP.name).read_bytes(), self.data)


class FileChecksTest(unittest.TestCase):
    """The checks above fail on the files a careless edit would make."""

    def test_phrases_saved_in_another_format_fail(self):
        phrases = (SOURCES / CONFIG).read_bytes().decode("gbk")
        self.assertEqual(phrase_file_problems(phrases.encode("gbk")), [])
        for broken in (phrases.encode("utf-8"),                          # UTF-8
                       UTF8_BOM + phrases.encode("utf-8"),               # Notepad's UTF-8
                       phrases.replace("\r\n", "\n").encode("gbk"),      # LF only
                       phrases.encode("gbk")[:-2],                       # no final line end
                       phrases.encode("utf-16-le"),                      # "Unicode"
                       phrases.encode("gbk") + "1.5倍经验\r\n".encode("gbk")):  # a full stop
            self.assertNotEqual(phrase_file_problems(broken), [], broken[:40])

    def test_a_guide_that_notepad_would_garble_fails(self):
        guide = (SOURCES / GUIDE).read_bytes().replace(VERSION_MARK.encode(), b"1.2.3")
        self.assertEqual(guide_problems(guide, "1.2.3"), [])
        text = guide.decode("utf-8-sig")
        for broken in (guide.removeprefix(UTF8_BOM),                              # no mark
                       text.encode("gbk", errors="replace"),                      # GBK
                       UTF8_BOM + text.encode("utf-8").decode("latin-1").encode(),  # twice
                       guide.replace(b"\r\n", b"\n"),                             # LF only
                       (SOURCES / GUIDE).read_bytes()):                           # no version
            self.assertNotEqual(guide_problems(broken, "1.2.3"), [], broken[:40])


# ---------------------------------------------------------------------------------------------
# The unpacked program


def starter_phrases() -> list[str]:
    return (SOURCES / CONFIG).read_bytes().decode("gbk").split("\r\n")[:-1]


@requires_package
class UnpackedProgramTest(unittest.TestCase):
    """Unpacked into a fresh folder with a Chinese name, as into a player's 下载 folder, and
    started from there."""

    def setUp(self):
        self.session = harness.session()
        self.driver = self.session.driver
        self.folder = self.session.new_path("下载", "")
        self.folder.mkdir()
        with open_zip() as archive:
            archive.extractall(self.folder)
        self.program = self.folder / FOLDER / "kvchat.exe"
        self.config = self.program.with_name(CONFIG).read_bytes()
        self.game = harness.start_game()
        self.addCleanup(self.game.stop)

    def test_the_unpacked_program_shows_the_starter_phrases_and_sends_one(self):
        self.assertEqual(sorted(p.name for p in self.program.parent.iterdir()),
                         sorted(["kvchat.exe", CONFIG, GUIDE]))
        kv = KvChat(app=self.session.start_app(self.program, in_place=True))
        self.addCleanup(kv.stop)
        self.session.screenshot_window(kv.hwnd, self.session.new_path("unpacked-window", ".png"))
        self.assertEqual(kv.info()["caption"], TITLE)

        phrases = starter_phrases()
        self.assertEqual(kv.items(), [f"{n}.{phrase}" for n, phrase in enumerate(phrases, 1)])
        menu = kv.menu()
        first = [item["text"] for item in harness.menu_find(menu, "快捷命令1+")["items"]]
        self.assertEqual(first, [f"{caption} ... {phrase[:15]}"
                                 for caption, phrase in zip(QUICK_MENU_1, phrases)])
        second = [item["text"] for item in harness.menu_find(menu, "快捷命令10+")["items"]]
        rest = phrases[10:] + [""] * 10
        self.assertEqual(second, [f"{caption} ... {phrase[:15]}" if phrase else caption
                                  for caption, phrase in zip(QUICK_MENU_2, rest)])

        # Alt+1, then 2: the second starter phrase goes into the game's chat line.
        mark = self.game.mark()
        kv.keys(VK_MENU, vk_of("1"))
        harness.wait_until(lambda: kv.info()["menu_mode"],
                           message="the quick-command menu to open")
        self.driver.keys(vk_of("2"))
        harness.wait_until(lambda: self.game.chats(mark), message="the game's chat line")
        self.assertEqual(self.game.chats(mark), [phrases[1]])
        self.assertEqual(self.program.with_name(CONFIG).read_bytes(), self.config)


if __name__ == "__main__":
    unittest.main()
