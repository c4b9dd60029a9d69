#include "fakes/fake_desktop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/file_stamp.h"
#include "platform/posix/gbk_codec.h"
#include "platform/utf8.h"

namespace kvchat::testing {

std::string u8(std::u16string_view text) {
    return utf16ToUtf8(text);
}
std::u16string u16(std::string_view utf8) {
    return utf8ToUtf16(utf8).value();
}

namespace {
std::filesystem::path toPath(const std::u16string& path) {
    return std::filesystem::path(u8(path));
}
std::u16string errnoText() {
    return u16(std::strerror(errno));
}

std::string formatTwips(double twips) {
    std::ostringstream out;
    out << twips;
    return out.str();
}
}  // namespace

bool FakeDesktop::sendKey(std::uint8_t virtualKey, KeyAction action) {
    calls.push_back("key " + std::to_string(virtualKey) +
                    (action == KeyAction::Press ? " down" : " up"));
    if (action == KeyAction::Release) std::erase(heldModifiers, virtualKey);
    if (onKey) onKey(virtualKey, action);
    return !refuseKeys;
}

void FakeDesktop::sleepMs(int milliseconds) {
    clockMs += milliseconds;
    calls.push_back("sleep " + std::to_string(milliseconds));
}

void FakeDesktop::setTopmost(bool on) {
    topmost = on;
    calls.push_back(on ? "topmost on" : "topmost off");
}

void FakeDesktop::setWindowLeftTwips(double newLeft) {
    left = newLeft;
    calls.push_back("left " + formatTwips(newLeft));
}

void FakeDesktop::hookHotKey(int modifiers, int virtualKey, int id) {
    hooked = true;
    calls.push_back("hook " + std::to_string(modifiers) + " " + std::to_string(virtualKey) + " " +
                    std::to_string(id));
}

void FakeDesktop::unhookHotKey() {
    hooked = false;
    calls.push_back("unhook");
}

void FakeDesktop::messageBox(const std::u16string& text) {
    messages.push_back(text);
    calls.push_back("message " + u8(text));
}

bool FakeDesktop::askYesNo(const std::u16string& text) {
    questions.push_back(text);
    calls.push_back(std::string("ask ") + (answerYes ? "yes " : "no ") + u8(text));
    return answerYes;
}

void FakeDesktop::endProgram() {
    ended = true;
    calls.push_back("end");
}

bool FakeDesktop::clearClipboard() {
    calls.push_back(clipboardBusy ? "clipboard clear busy" : "clipboard clear");
    if (clipboardBusy) return false;
    clipboard.clear();
    return true;
}

bool FakeDesktop::setClipboardText(const std::u16string& text) {
    calls.push_back(clipboardBusy ? "clipboard set busy" : "clipboard set " + u8(text));
    if (clipboardBusy) return false;
    clipboard = text;
    return true;
}

std::u16string FakeDesktop::programDirectory() {
    return u16(directory.string());
}

bool FakeDesktop::isRegularFile(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(toPath(path), ec);
}

std::optional<FileStamp> FakeDesktop::fileStamp(const std::u16string& path) {
    return fileStampOf(toPath(path));
}

std::optional<Bytes> FakeDesktop::readFile(const std::u16string& path, std::u16string& reason) {
    if (!readFailure.empty()) {
        reason = readFailure;
        return std::nullopt;
    }
    std::ifstream in(toPath(path), std::ios::binary);
    if (!in) {
        reason = errnoText();
        return std::nullopt;
    }
    // Read in blocks and look at the stream afterwards: copying rdbuf() into a string stream
    // swallows a read error and hands back an empty file, which a save would then overwrite.
    Bytes content;
    char block[1 << 16];
    errno = 0;
    while (in) {
        in.read(block, sizeof block);
        content.append(block, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad() || !in.eof()) {
        reason = errno != 0 ? errnoText() : u16("read error");
        return std::nullopt;
    }
    return content;
}

IoResult FakeDesktop::replaceFile(const std::u16string& path, const Bytes& bytes) {
    calls.push_back("write " + u8(path));
    const std::filesystem::path target = toPath(path);
    // Windows refuses to move a file over a read-only one; a POSIX rename would replace it (and
    // root ignores permissions anyway), so the fake refuses it as Windows does.
    std::error_code statError;
    const std::filesystem::file_status status = std::filesystem::status(target, statError);
    if (!statError && std::filesystem::is_regular_file(status) &&
        (status.permissions() & std::filesystem::perms::owner_write) ==
            std::filesystem::perms::none) {
        return IoResult::failure(u16(std::strerror(EACCES)));
    }
    std::filesystem::path temp = target;
    temp += ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return IoResult::failure(errnoText());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const std::u16string why = errnoText();
            std::filesystem::remove(temp);
            return IoResult::failure(why);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp);
        return IoResult::failure(u16(ec.message()));
    }
    return IoResult::success();
}

std::optional<std::u16string> FakeDesktop::decodeAnsi(std::string_view bytes) {
    return gbk::decode(bytes);
}

std::optional<Bytes> FakeDesktop::encodeAnsi(std::u16string_view text) {
    return gbk::encode(text);
}

std::vector<std::string> FakeDesktop::callsStartingWith(std::string_view prefix) const {
    std::vector<std::string> result;
    for (const std::string& call : calls) {
        if (call.starts_with(prefix)) result.push_back(call);
    }
    return result;
}

}  // namespace kvchat::testing
