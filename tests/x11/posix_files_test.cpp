// config.txt on Linux: where it lives, and replacing it in one step.
#include "platform/posix/posix_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/utf8.h"

namespace kvchat::posix {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("kvchat-files-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder);
    }

    static std::u16string u16(const fs::path& path) { return *utf8ToUtf16(path.string()); }
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder;
};

TEST_F(PosixFiles, ThePhraseFileIsBesideTheProgramWhenOneIsThereOtherwiseInTheConfigFolder) {
    const fs::path program = folder / "portable";
    fs::create_directories(program);
    struct Case {
        const char* what;
        bool configBesideProgram;
        std::map<std::string, std::string> environment;
        fs::path expected;
    };
    const Case cases[] = {
        {"portable folder", true, {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/h"}}, program},
        {"XDG_CONFIG_HOME",
         false,
         {{"XDG_CONFIG_HOME", "/x/conf/"}, {"HOME", "/h"}},
         "/x/conf/kvchat"},
        {"relative XDG_CONFIG_HOME is ignored",
         false,
         {{"XDG_CONFIG_HOME", "conf"}, {"HOME", "/h"}},
         "/h/.config/kvchat"},
        {"empty XDG_CONFIG_HOME",
         false,
         {{"XDG_CONFIG_HOME", ""}, {"HOME", "/h"}},
         "/h/.config/kvchat"},
        {"no XDG_CONFIG_HOME", false, {{"HOME", "/home/玩家"}}, "/home/玩家/.config/kvchat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(program / "config.txt");
        if (c.configBesideProgram) write(program / "config.txt", "a\r\n");
        EXPECT_EQ(phraseFolder(u16(program), c.environment), u16(c.expected));
    }
    fs::create_directories(program / "config.txt");  // a folder of that name is no phrase file
    EXPECT_EQ(phraseFolder(u16(program), {{"HOME", "/h"}}), u"/h/.config/kvchat");
}

TEST_F(PosixFiles, ReplacingCreatesTheConfigFolderAndLeavesNothingElseBehind) {
    const fs::path target = folder / "config" / "kvchat" / "config.txt";
    ASSERT_TRUE(replaceFile(u16(target), "大家好\r\n").ok);
    EXPECT_EQ(read(target), "大家好\r\n");
    ASSERT_TRUE(replaceFile(u16(target), "GG\r\n").ok);
    EXPECT_EQ(read(target), "GG\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
}

TEST_F(PosixFiles, ReplacingKeepsTheFilesPermissions) {
    const fs::path target = folder / "config.txt";
    write(target, "old\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replaceFile(u16(target), "new\r\n").ok);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PosixFiles, AReadOnlyFileStaysAsItIs) {
    const fs::path target = folder / "config.txt";
    write(target, "old\r\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    const IoResult result = replaceFile(u16(target), "new\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(read(target), "old\r\n");
    EXPECT_FALSE(fs::exists(folder / "config.txt.new"));
}

TEST_F(PosixFiles, AFailedWriteLeavesTheOldFile) {
    const fs::path target = folder / "config.txt";
    write(target, "old\r\n");
    fs::create_directories(folder / "config.txt.new");  // the new file cannot be made
    const IoResult result = replaceFile(u16(target), "new\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(read(target), "old\r\n");
}

TEST_F(PosixFiles, ReadingGivesTheBytesOrTheReasonInChinese) {
    const fs::path target = folder / "config.txt";
    write(target, std::string("a\0b\xC4\xE3\r\n", 7));
    std::u16string reason;
    EXPECT_EQ(readFile(u16(target), reason), std::string("a\0b\xC4\xE3\r\n", 7));
    EXPECT_EQ(readFile(u16(folder / "missing.txt"), reason), std::nullopt);
    EXPECT_EQ(reason, u"找不到文件或文件夹。");
    EXPECT_EQ(readFile(u16(folder), reason), std::nullopt);
    EXPECT_EQ(reason, u"这是一个文件夹，不是文件。");
}

TEST_F(PosixFiles, OnlyOrdinaryFilesCountAndHaveStamps) {
    const fs::path target = folder / "config.txt";
    EXPECT_FALSE(isRegularFile(u16(target)));
    EXPECT_EQ(fileStamp(u16(target)), std::nullopt);
    write(target, "abc");
    EXPECT_TRUE(isRegularFile(u16(target)));
    const std::optional<FileStamp> first = fileStamp(u16(target));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 3u);
    ASSERT_TRUE(replaceFile(u16(target), "abcd").ok);
    EXPECT_NE(fileStamp(u16(target)), first);
    EXPECT_FALSE(isRegularFile(u16(folder)));
}

}  // namespace
}  // namespace kvchat::posix
