// Files through the Desktop port: the phrase file is replaced all or nothing, read whole, and
// found only when it is an ordinary file.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_util.h"
#include "test_support.h"

namespace kvchat::win32 {
namespace {

using test::exists;
using test::readBytes;
using test::u8;
using test::writeBytes;

// The names in a folder, "." and ".." left out.
std::vector<std::u16string> folderEntries(const std::u16string& folder) {
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(narrow16(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

class DesktopFiles : public ::testing::Test {
  protected:
    Win32Desktop desktop{u""};
    test::ScratchFolder folder;
    const std::u16string config = folder.entry(u"config.txt");
};

TEST_F(DesktopFiles, ReplaceFileWritesExactlyTheBytesAndLeavesNothingBeside) {
    const std::string binary("\xB4\xF3\xBC\xD2\r\n\0\xFF\r\r\n", 11);
    const std::string large(3 * 1024 * 1024 + 7, '\xA3');
    struct Case {
        const char* what;
        const char* before;  // nullptr: no file yet
        std::string bytes;
    };
    const Case cases[] = {
        {"new file", nullptr, "1.大家好\r\n"},
        {"shorter content over a longer file", "a much longer old content\r\n", "short"},
        {"longer content over a shorter file", "old", "1.first\r\n2.second\r\n"},
        {"empty content", "old", ""},
        {"any byte value", "old", binary},
        {"several megabytes", nullptr, large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(wide(config).c_str());
        if (c.before) writeBytes(config, c.before);

        const IoResult result = desktop.replaceFile(config, c.bytes);

        ASSERT_TRUE(result.ok) << u8(result.reason);
        std::string written;
        ASSERT_TRUE(readBytes(config, written));
        EXPECT_TRUE(written == c.bytes) << written.size() << " bytes instead of " << c.bytes.size();
        EXPECT_EQ(folderEntries(folder.path()), std::vector<std::u16string>{u"config.txt"});
    }
}

TEST(DesktopReplaceFile, FailureGivesAReasonAndKeepsTheOldFile) {
    const std::string old = "1.old phrase\r\n";
    struct Case {
        const char* what;
        // Prepares the folder and gives the path to replace.
        std::function<std::u16string(const test::ScratchFolder&)> arrange;
        std::vector<std::u16string> entriesAfter;
    };
    const Case cases[] = {
        {"read-only file",
         [&](const test::ScratchFolder& folder) {
             const std::u16string path = folder.entry(u"config.txt");
             writeBytes(path, old);
             SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
             return path;
         },
         {u"config.txt"}},
        {"folder does not exist",
         [](const test::ScratchFolder& folder) { return folder.entry(u"不存在\\config.txt"); },
         {}},
        {"a folder stands at the path",
         [](const test::ScratchFolder& folder) {
             const std::u16string path = folder.entry(u"config.txt");
             CreateDirectoryW(wide(path).c_str(), nullptr);
             return path;
         },
         {u"config.txt"}},
    };
    Win32Desktop desktop{u""};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScratchFolder folder;
        const std::u16string target = c.arrange(folder);

        const IoResult result = desktop.replaceFile(target, "1.new phrase\r\n");

        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(folderEntries(folder.path()), c.entriesAfter) << "nothing written beside it";
        std::string kept;
        if (readBytes(target, kept)) {
            EXPECT_EQ(kept, old);
        }
    }
}

TEST_F(DesktopFiles, ReadFileReturnsTheWholeFile) {
    const std::string bytes("\xB4\xF3\r\n\0\xFF", 6);
    writeBytes(config, bytes);
    std::u16string reason;
    EXPECT_EQ(desktop.readFile(config, reason), bytes);

    writeBytes(config, "");
    const std::optional<Bytes> empty = desktop.readFile(config, reason);
    ASSERT_TRUE(empty.has_value()) << "an empty file is a file";
    EXPECT_EQ(*empty, "");

    // The file the program wrote reads back as written, read-only or not.
    ASSERT_TRUE(desktop.replaceFile(config, "1.大家好\r\n").ok);
    SetFileAttributesW(wide(config).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(desktop.readFile(config, reason), "1.大家好\r\n");
}

TEST_F(DesktopFiles, ReadFileOfAMissingFileFailsWithAReason) {
    for (const std::u16string& path :
         {folder.entry(u"config.txt"), folder.entry(u"无\\config.txt")}) {
        std::u16string reason;
        EXPECT_FALSE(desktop.readFile(path, reason).has_value()) << u8(path);
        EXPECT_FALSE(reason.empty()) << u8(path);
    }
}

TEST_F(DesktopFiles, IsRegularFileOnlyForOrdinaryFiles) {
    const std::u16string normal = folder.entry(u"普通.txt");
    const std::u16string readOnly = folder.entry(u"只读.txt");
    const std::u16string hidden = folder.entry(u"隐藏.txt");
    const std::u16string subfolder = folder.entry(u"config.txt");
    writeBytes(normal, "x");
    writeBytes(readOnly, "x");
    SetFileAttributesW(wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    writeBytes(hidden, "x");
    SetFileAttributesW(wide(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW(wide(subfolder).c_str(), nullptr);

    const std::pair<std::u16string, bool> cases[] = {
        {normal, true},
        {readOnly, true},
        {hidden, false},
        {subfolder, false},
        {folder.entry(u"missing.txt"), false},
        {folder.path(), false},
    };
    for (const auto& [path, regular] : cases) {
        EXPECT_EQ(desktop.isRegularFile(path), regular) << u8(path);
    }
}

TEST(DesktopProgramDirectory, IsTheFolderOfTheRunningProgramWithoutTrailingSeparator) {
    Win32Desktop desktop{u""};
    const std::u16string directory = desktop.programDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_NE(directory.back(), u'\\');
    EXPECT_NE(directory.back(), u'/');

    wchar_t module[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, 32768);
    const std::u16string program = narrow16(std::wstring_view(module, length));
    EXPECT_EQ(u8(directory + desktop.pathSeparator() + u"kvchat_win32_tests.exe"), u8(program));
    EXPECT_TRUE(desktop.isRegularFile(directory + u"\\kvchat_win32_tests.exe"));
}

}  // namespace
}  // namespace kvchat::win32
