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
    hadFile_ = false;
    stamp_.reset();
    Bytes().swap(fileBytes_);
    // The stamp before the bytes: a write in between then shows as a change at the next check.
    const std::optional<FileStamp> stamp = desktop_.fileStamp(filePath);
    if (!desktop_.isRegularFile(filePath)) return std::u16string(kCrLf);

    std::u16string reason;
    std::optional<Bytes> bytes = desktop_.readFile(filePath, reason);
    if (!bytes) {
        errorMessage = readFailedMessage(filePath, reason);
        return std::nullopt;
    }
    return takeIn(std::move(*bytes), stamp);
}

std::u16string PhraseStore::takeIn(Bytes bytes, std::optional<FileStamp> stamp) {
    DecodedFile decoded = decodePhraseFile(bytes, desktop_);
    encoding_ = decoded.encoding;
    keepOriginalAsBackup_ = decoded.hadInvalidBytes;
    hadFile_ = true;
    stamp_ = stamp;
    fileBytes_ = std::move(bytes);
    return phraseTextFromFile(std::move(decoded.text));
}

DiskCheck PhraseStore::checkDisk() {
    const std::u16string filePath = path();
    const std::optional<FileStamp> stamp = desktop_.fileStamp(filePath);
    if (!stamp) return {hadFile_ ? DiskChange::Gone : DiskChange::None, {}, {}};
    if (hadFile_ && stamp == stamp_) return {};

    std::u16string reason;
    std::optional<Bytes> bytes = desktop_.readFile(filePath, reason);
    if (!bytes) return {DiskChange::Unreadable, {}, readFailedMessage(filePath, reason)};
    if (hadFile_ && *bytes == fileBytes_) {
        stamp_ = stamp;  // touched, or written back as it was
        return {};
    }
    return {DiskChange::Changed, takeIn(std::move(*bytes), stamp), {}};
}

bool PhraseStore::backUpOriginal(std::u16string& errorMessage) {
    const IoResult written = desktop_.replaceFile(backupPath(), fileBytes_);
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
    hadFile_ = true;
    stamp_ = desktop_.fileStamp(filePath);
    fileBytes_ = std::move(file.bytes);
    return true;
}

}  // namespace kvchat
