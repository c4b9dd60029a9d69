#include "phrases/phrase_store.h"

#include <utility>

#include "phrases/phrase_text.h"

namespace kvchat {

namespace {

constexpr std::u16string_view kFileName = u"config.txt";
constexpr std::u16string_view kBackupSuffix = u".bak";

std::u16string readFailedMessage(const std::u16string& path, const std::u16string& reason) {
    return u"无法读取常用语句文件“" + path + u"”：" + reason;
}

std::u16string saveFailedMessage(const std::u16string& path, const std::u16string& reason) {
    return u"无法保存常用语句文件“" + path + u"”：" + reason + u"\n原文件保持不变。";
}

std::u16string backupFailedMessage(const std::u16string& path, const std::u16string& backup,
                                   const std::u16string& reason) {
    return u"无法保存常用语句文件“" + path + u"”：原文件中有无法识别的字节，先备份到“" + backup +
           u"”时失败：" + reason + u"\n原文件保持不变。";
}

}  // namespace

PhraseStore::PhraseStore(Desktop& desktop) : desktop_(desktop) {}

std::u16string PhraseStore::path() const {
    std::u16string path = desktop_.programDirectory();
    path += desktop_.pathSeparator();
    path += kFileName;
    return path;
}

std::u16string PhraseStore::backupPath() const {
    return path() + std::u16string(kBackupSuffix);
}

std::optional<std::u16string> PhraseStore::load(std::u16string& errorMessage) {
    const std::u16string filePath = path();
    encoding_ = FileEncoding::Ansi;
    keepOriginalAsBackup_ = false;
    originalBytes_.clear();
    if (!desktop_.isRegularFile(filePath)) return std::u16string(kCrLf);

    std::u16string reason;
    std::optional<Bytes> bytes = desktop_.readFile(filePath, reason);
    if (!bytes) {
        errorMessage = readFailedMessage(filePath, reason);
        return std::nullopt;
    }
    DecodedFile decoded = decodePhraseFile(*bytes, desktop_);
    encoding_ = decoded.encoding;
    if (decoded.hadInvalidBytes) {
        keepOriginalAsBackup_ = true;
        originalBytes_ = std::move(*bytes);
    }
    return phraseTextFromFile(std::move(decoded.text));
}

bool PhraseStore::backUpOriginal(std::u16string& errorMessage) {
    const IoResult written = desktop_.replaceFile(backupPath(), originalBytes_);
    if (!written.ok) errorMessage = backupFailedMessage(path(), backupPath(), written.reason);
    return written.ok;
}

bool PhraseStore::save(const std::u16string& content, std::u16string& errorMessage) {
    EncodedFile file = encodePhraseFile(content, encoding_, desktop_);
    if (keepOriginalAsBackup_ && !backUpOriginal(errorMessage)) return false;

    const std::u16string filePath = path();
    const IoResult written = desktop_.replaceFile(filePath, file.bytes);
    if (!written.ok) {
        errorMessage = saveFailedMessage(filePath, written.reason);
        return false;
    }
    encoding_ = file.encoding;
    keepOriginalAsBackup_ = false;
    Bytes().swap(originalBytes_);
    return true;
}

}  // namespace kvchat
