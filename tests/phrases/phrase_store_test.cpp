#include "phrases/phrase_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fake_desktop.h"

namespace kvchat {
namespace {

namespace fs = std::filesystem;
using testing::u8;

// Byte fixtures. GBK: 你 C4E3, 好 BAC3, 再 D4D9, 见 BCFB, full-width comma A3AC.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kGbkHello = "\xC4\xE3\xBA\xC3";             // 你好
constexpr std::string_view kGbkGoodbye = "\xD4\xD9\xBC\xFB";           // 再见
constexpr std::string_view kUtf8Hello = "\xE4\xBD\xA0\xE5\xA5\xBD";    // 你好
constexpr std::string_view kUtf8Goodbye = "\xE5\x86\x8D\xE8\xA7\x81";  // 再见

std::string cat(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts) result += part;
    return result;
}

bool runningAsRoot() {
    return ::geteuid() == 0;
}

class PhraseStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kvchat-phrases-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        desktop_.directory = folder_;
    }

    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }

    fs::path configPath() const { return folder_ / "config.txt"; }
    fs::path backupPath() const { return folder_ / "config.txt.bak"; }

    static void writeBytes(const fs::path& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }

    static std::optional<std::string> readBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

    void writeConfig(std::string_view bytes) { writeBytes(configPath(), bytes); }
    std::optional<std::string> config() const { return readBytes(configPath()); }

    // Loads through a store of its own, as the next start of the program would.
    std::u16string loadFresh() {
        PhraseStore fresh(desktop_);
        return loadWith(fresh);
    }

    std::u16string loadWith(PhraseStore& store) {
        std::u16string message;
        std::optional<std::u16string> text = store.load(message);
        EXPECT_TRUE(text.has_value()) << u8(message);
        EXPECT_TRUE(message.empty()) << u8(message);
        return text.value_or(u"<failed>");
    }

    void expectSaved(const std::u16string& content) {
        std::u16string message;
        EXPECT_TRUE(store_.save(content, message)) << u8(message);
        EXPECT_TRUE(message.empty()) << u8(message);
    }

    // The message of a save that must fail.
    std::u16string failedSave(const std::u16string& content) {
        std::u16string message;
        EXPECT_FALSE(store_.save(content, message));
        return message;
    }

    std::string configName() const { return configPath().string(); }
    std::string saveFailurePrefix() const { return "无法保存常用语句文件“" + configName() + "”："; }

    fs::path folder_;
    testing::FakeDesktop desktop_;
    PhraseStore store_{desktop_};
};

TEST_F(PhraseStoreTest, PathIsTheProgramFolderAndConfigTxt) {
    EXPECT_EQ(u8(store_.path()), configName());
}

TEST_F(PhraseStoreTest, LoadingJoinsTheLinesWithCrLfAndDropsOnlyLeadingEmptyLines) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no config.txt
        std::u16string phraseText;
    };
    const Case cases[] = {
        {"no file", std::nullopt, u"\r\n"},
        {"empty file", "", u"\r\n"},
        {"empty lines only", "\r\n\r\n\r\n", u"\r\n"},
        {"last line without line end", "A\r\nB", u"A\r\nB\r\n"},
        {"last line with line end", "A\r\nB\r\n", u"A\r\nB\r\n"},
        {"gap in the middle", "A\r\n\r\nB\r\n", u"A\r\n\r\nB\r\n"},
        {"gap at the end kept", "A\r\n\r\n", u"A\r\n\r\n"},
        {"leading empty line dropped", "\r\nA\r\n", u"A\r\n"},
        {"lone CR ends a line", "A\rB", u"A\r\nB\r\n"},
        {"lone LF ends a line", "A\nB\n", u"A\r\nB\r\n"},
        {"LF CR is two line ends", "A\n\rB", u"A\r\n\r\nB\r\n"},
        {"lone CRs and LFs before the first phrase dropped", "\r\n\n\r  \n", u"  \r\n"},
        {"blanks are a phrase", "   \r\n", u"   \r\n"},
        {"nothing trimmed", " a \t\r\n", u" a \t\r\n"},
        {"GBK", cat({kGbkHello, "\r\nok ", kGbkGoodbye, "\r\n"}), u"你好\r\nok 再见\r\n"},
        {"UTF-8 with BOM", cat({kBom, kUtf8Hello, "\r\n"}), u"你好\r\n"},
        {"UTF-8 BOM only", std::string(kBom), u"\r\n"},
        {"UTF-8 without BOM", cat({kUtf8Hello, "\n", kUtf8Goodbye}), u"你好\r\n再见\r\n"},
        {"emoji in UTF-8", "\xF0\x9F\x98\x80\r\n", u"\U0001F600\r\n"},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(configPath(), ec);
        if (c.file) writeConfig(*c.file);
        EXPECT_EQ(u8(loadFresh()), u8(c.phraseText)) << c.what;
    }
}

TEST_F(PhraseStoreTest, BytesValidInNeitherEncodingBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string file;
        std::u16string phraseText;
    };
    const Case cases[] = {
        {"byte that is no GBK", cat({kGbkHello, "\xFF\r\n"}), u"你好\uFFFD\r\n"},
        {"lead byte without its pair at the end", cat({kGbkHello, "\r\n\xC4"}),
         u"你好\r\n\uFFFD\r\n"},
        {"lead byte before an ASCII digit", cat({kGbkHello, "\x81\x30"}), u"你好\uFFFD0\r\n"},
        {"UTF-8 with one damaged byte stays UTF-8",
         cat({kUtf8Hello, kUtf8Goodbye, kUtf8Hello, kUtf8Goodbye, "\xFF\r\n"}),
         u"你好再见你好再见\uFFFD\r\n"},
        {"damaged UTF-8 after a BOM", cat({kBom, kUtf8Hello, "\xE4\xBD\r\n"}),
         u"你好\uFFFD\uFFFD\r\n"},
    };
    for (const Case& c : cases) {
        writeConfig(c.file);
        EXPECT_EQ(u8(loadFresh()), u8(c.phraseText)) << c.what;
    }
}

// Large damaged files are decoded in pieces; the pieces must join without losing or doubling a
// character, whether or not the damaged stretch has ASCII to cut at.
TEST_F(PhraseStoreTest, ADamagedByteInALargeGbkFileCostsOnlyThatByte) {
    std::string lines;
    std::u16string expectedLines;
    for (int i = 0; i < 3000; ++i) {
        lines += cat({kGbkHello, "abc ", kGbkGoodbye, "\r\n"});
        expectedLines += u"你好abc 再见\r\n";
    }
    std::string longLine;
    std::u16string expectedLongLine;
    for (int i = 0; i < 2000; ++i) {
        longLine += kGbkHello;
        expectedLongLine += u"你好";
    }
    const std::string file = lines + longLine + "\xFF" + longLine + "\r\n" + lines;
    writeConfig(file);
    EXPECT_EQ(loadFresh(), expectedLines + expectedLongLine + u"\uFFFD" + expectedLongLine +
                               u"\r\n" + expectedLines);
}

TEST_F(PhraseStoreTest, AFolderNamedConfigTxtCountsAsNoFile) {
    fs::create_directory(configPath());
    EXPECT_EQ(loadFresh(), u"\r\n");
}

TEST_F(PhraseStoreTest, AFileThatCannotBeReadIsAnErrorNamingTheFileAndTheReason) {
    // /proc/self/mem is an ordinary file that nobody, root included, can read from its start.
    if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    fs::create_symlink("/proc/self/mem", configPath());
    std::u16string message;
    EXPECT_EQ(store_.load(message), std::nullopt);
    EXPECT_EQ(u8(message), "无法读取常用语句文件“" + configName() + "”：Input/output error");
}

TEST_F(PhraseStoreTest, AFileWithoutReadPermissionIsAnError) {
    if (runningAsRoot()) GTEST_SKIP() << "root reads files without read permission";
    writeConfig("A\r\n");
    fs::permissions(configPath(), fs::perms::none);
    std::u16string message;
    EXPECT_EQ(store_.load(message), std::nullopt);
    EXPECT_EQ(u8(message), "无法读取常用语句文件“" + configName() + "”：Permission denied");
}

// Saving writes S and one CR LF in the encoding the file was read in; the next start reads back
// the same phrase text, leading gaps aside.
TEST_F(PhraseStoreTest, SavingWritesTheContentAndOneCrLfInTheFilesEncoding) {
    struct Case {
        const char* what;
        std::optional<std::string> fileBefore;  // nothing: no config.txt
        std::u16string content;
        std::string fileAfter;
        std::u16string phraseTextAfterRestart;
    };
    // "好你" in UTF-8, read as GBK: saved as GBK it would come back as "好你".
    const std::u16string mojibake = desktop_.decodeAnsi("\xE5\xA5\xBD\xE4\xBD\xA0").value();
    const Case cases[] = {
        {"phrases", std::nullopt, u"A\r\nB", "A\r\nB\r\n", u"A\r\nB\r\n"},
        {"empty content", std::nullopt, u"", "\r\n", u"\r\n"},
        {"gap at the end", std::nullopt, u"A\r\n", "A\r\n\r\n", u"A\r\n\r\n"},
        {"leading gap dropped at restart", std::nullopt, u"\r\nA", "\r\nA\r\n", u"A\r\n"},
        {"Chinese without a file is GBK", std::nullopt, u"你好", cat({kGbkHello, "\r\n"}),
         u"你好\r\n"},
        {"GBK file stays GBK", cat({kGbkHello, "\r\n"}), u"你好\r\n再见",
         cat({kGbkHello, "\r\n", kGbkGoodbye, "\r\n"}), u"你好\r\n再见\r\n"},
        {"UTF-8 with BOM stays so", cat({kBom, "A\r\n"}), u"你好", cat({kBom, kUtf8Hello, "\r\n"}),
         u"你好\r\n"},
        {"UTF-8 without BOM stays so", cat({kUtf8Hello, "\r\n"}), u"再见",
         cat({kUtf8Goodbye, "\r\n"}), u"再见\r\n"},
        {"Hangul does not fit GBK", cat({kGbkHello, "\r\n"}), u"你好\r\n한",
         cat({kBom, kUtf8Hello, "\r\n\xED\x95\x9C\r\n"}), u"你好\r\n한\r\n"},
        {"emoji does not fit GBK", std::nullopt, u"\U0001F600", cat({kBom, "\xF0\x9F\x98\x80\r\n"}),
         u"\U0001F600\r\n"},
        {"GBK bytes that would read back as UTF-8", std::nullopt, mojibake,
         cat({kBom, u8(mojibake), "\r\n"}), mojibake + u"\r\n"},
        {"U+FEFF first in a file without BOM", cat({kUtf8Hello, "\r\n"}), u"\uFEFFA",
         cat({kBom, kBom, "A\r\n"}), u"\uFEFFA\r\n"},
        {"a lone surrogate, which no encoding holds, becomes U+FFFD", std::nullopt,
         std::u16string(u"A") + char16_t(0xD800), cat({kBom, "A\xEF\xBF\xBD\r\n"}), u"A\uFFFD\r\n"},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove(configPath(), ec);
        if (c.fileBefore) writeConfig(*c.fileBefore);
        loadWith(store_);
        expectSaved(c.content);
        EXPECT_EQ(config(), c.fileAfter) << c.what;
        EXPECT_EQ(u8(loadFresh()), u8(c.phraseTextAfterRestart)) << c.what;
    }
}

TEST_F(PhraseStoreTest, SavingWhatWasLoadedGivesTheSameBytesInEveryEncoding) {
    const std::string files[] = {
        cat({kGbkHello, "\r\nhello, ", kGbkGoodbye, "\xA3\xAC ok\r\n\r\n   \r\n"}),
        cat({kBom, kUtf8Hello, "\r\n\r\nabc\r\n"}),
        cat({kUtf8Hello, "\r\n", kUtf8Goodbye, "\r\n"}),
        "plain ascii\r\n",
    };
    for (const std::string& file : files) {
        writeConfig(file);
        std::u16string phraseText = loadWith(store_);
        phraseText.resize(phraseText.size() - 2);
        expectSaved(phraseText);
        EXPECT_EQ(config(), file);
    }
}

TEST_F(PhraseStoreTest, AfterFallingBackToUtf8LaterSavesStayUtf8) {
    loadWith(store_);
    expectSaved(u"한");
    expectSaved(u"你好");
    EXPECT_EQ(config(), cat({kBom, kUtf8Hello, "\r\n"}));
}

TEST_F(PhraseStoreTest, TheFirstSaveOverADamagedFileKeepsItsBytesAsBak) {
    const std::string damaged = cat({kGbkHello, "\xFF\r\n"});
    writeConfig(damaged);
    EXPECT_EQ(loadWith(store_), u"你好\uFFFD\r\n");

    expectSaved(u"你好\uFFFD");
    EXPECT_EQ(readBytes(backupPath()), damaged);
    // U+FFFD has no GBK form, so the repaired file is UTF-8 and reads back unchanged.
    EXPECT_EQ(config(), cat({kBom, kUtf8Hello, "\xEF\xBF\xBD\r\n"}));
    EXPECT_EQ(loadFresh(), u"你好\uFFFD\r\n");

    writeBytes(backupPath(), "changed by the user");
    expectSaved(u"A");
    EXPECT_EQ(readBytes(backupPath()), "changed by the user");
    EXPECT_EQ(desktop_.callsStartingWith("write " + backupPath().string()).size(), 1u);
}

TEST_F(PhraseStoreTest, AnUndamagedFileGetsNoBak) {
    writeConfig(cat({kGbkHello, "\r\n"}));
    loadWith(store_);
    expectSaved(u"A");
    EXPECT_FALSE(fs::exists(backupPath()));
}

TEST_F(PhraseStoreTest, WhenTheBakCannotBeWrittenConfigTxtIsNotOverwritten) {
    const std::string damaged = "A\xFF\r\n";
    writeConfig(damaged);
    loadWith(store_);
    fs::create_directory(backupPath());

    const std::u16string message = failedSave(u"B");
    EXPECT_TRUE(u8(message).starts_with(saveFailurePrefix())) << u8(message);
    EXPECT_NE(u8(message).find("“" + backupPath().string() + "”"), std::string::npos)
        << u8(message);
    EXPECT_TRUE(u8(message).ends_with("\n原文件保持不变。")) << u8(message);
    EXPECT_EQ(config(), damaged);
    EXPECT_EQ(desktop_.calls, std::vector<std::string>{"write " + backupPath().string()});

    fs::remove(backupPath());
    expectSaved(u"B");
    EXPECT_EQ(readBytes(backupPath()), damaged);
}

// Failures that stop a save even for root.
TEST_F(PhraseStoreTest, AFailedSaveReportsTheFileAndReasonAndLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& config)> breakIt;
        std::string reason;
        std::function<bool(const fs::path& config)> leftAsItWas;
    };
    const Case cases[] = {
        {"a folder is in the way",
         [](const fs::path&, const fs::path& config) {
             fs::remove(config);
             fs::create_directory(config);
             fs::create_directory(config / "keep");
         },
         "Is a directory",
         [](const fs::path& config) { return fs::is_directory(config / "keep"); }},
        {"config.txt is read-only",
         [](const fs::path&, const fs::path& config) {
             fs::permissions(config, fs::perms::owner_read);
         },
         "Permission denied",
         [](const fs::path& config) {
             return readBytes(config) == cat({kGbkHello, "\r\n"});
         }},
        {"the program folder is gone",
         [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); },
         "No such file or directory",
         [](const fs::path& config) { return !fs::exists(config.parent_path()); }},
    };
    for (const Case& c : cases) {
        fs::create_directories(folder_);
        writeConfig(cat({kGbkHello, "\r\n"}));
        loadWith(store_);
        c.breakIt(folder_, configPath());

        const std::u16string message = failedSave(u"한");
        EXPECT_EQ(u8(message), saveFailurePrefix() + c.reason + "\n原文件保持不变。") << c.what;
        EXPECT_TRUE(c.leftAsItWas(configPath())) << c.what;
        EXPECT_FALSE(fs::exists(configPath().string() + ".new")) << c.what;

        // Nothing changed in the store either: it still writes GBK once the way is clear.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        expectSaved(u"你好");
        EXPECT_EQ(config(), cat({kGbkHello, "\r\n"})) << c.what;
    }
}

TEST_F(PhraseStoreTest, SavingIntoAReadOnlyFolderFailsAndKeepsTheFile) {
    if (runningAsRoot()) GTEST_SKIP() << "root writes into read-only folders";
    writeConfig("A\r\n");
    loadWith(store_);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);

    const std::u16string message = failedSave(u"B");
    EXPECT_EQ(u8(message), saveFailurePrefix() + "Permission denied\n原文件保持不变。");
    EXPECT_EQ(config(), "A\r\n");
}

// Another program (a text editor) writes config.txt while the program runs. Each write gets a
// time of its own: two writes within one tick of the file system's clock would look alike.
class OutsideWritesTest : public PhraseStoreTest {
  protected:
    void writeOutside(std::string_view bytes) {
        writeConfig(bytes);
        fs::last_write_time(configPath(),
                            fs::file_time_type::clock::now() + std::chrono::seconds(++writes_));
    }

    DiskCheck check() { return store_.checkDisk(); }

    int writes_ = 0;
};

TEST_F(OutsideWritesTest, AChangeIsTakenInOnlyWhenAnotherProgramWroteTheFile) {
    loadWith(store_);  // no file yet
    EXPECT_EQ(check().change, DiskChange::None);

    writeOutside("A\r\n");
    DiskCheck created = check();
    EXPECT_EQ(created.change, DiskChange::Changed);
    EXPECT_EQ(created.phraseText, u"A\r\n");
    EXPECT_EQ(check().change, DiskChange::None) << "taken in once";

    expectSaved(u"A\r\nB");
    EXPECT_EQ(check().change, DiskChange::None) << "our own save is no outside write";

    writeOutside("A\r\nB\r\n");  // saved again as it was: the stamp moved, the bytes did not
    EXPECT_EQ(check().change, DiskChange::None);

    writeOutside(cat({kUtf8Hello, "\r\nB\r\n"}));
    const DiskCheck edited = check();
    EXPECT_EQ(edited.change, DiskChange::Changed);
    EXPECT_EQ(edited.phraseText, u"你好\r\nB\r\n");
    expectSaved(u"你好\r\nB\r\n再见");
    EXPECT_EQ(config(), cat({kUtf8Hello, "\r\nB\r\n", kUtf8Goodbye, "\r\n"}))
        << "the next save keeps the encoding the editor wrote";
}

TEST_F(OutsideWritesTest, AFileThatGoesAwayOrCannotBeReadIsReportedNotTakenIn) {
    writeConfig("A\r\n");
    loadWith(store_);

    fs::remove(configPath());
    EXPECT_EQ(check().change, DiskChange::Gone);
    EXPECT_EQ(check().change, DiskChange::Gone) << "and stays so while it is gone";

    writeOutside("A\r\n");
    EXPECT_EQ(check().change, DiskChange::None) << "back as it was";

    desktop_.readFailure = u"另一个程序正在使用此文件，进程无法访问。";
    writeOutside("A\r\nB\r\n");
    const DiskCheck unreadable = check();
    EXPECT_EQ(unreadable.change, DiskChange::Unreadable);
    EXPECT_NE(u8(unreadable.message).find("另一个程序正在使用此文件"), std::string::npos)
        << u8(unreadable.message);
    EXPECT_NE(u8(unreadable.message).find(configName()), std::string::npos);
}

}  // namespace
}  // namespace kvchat
