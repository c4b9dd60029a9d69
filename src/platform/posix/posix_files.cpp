#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/file_stamp.h"
#include "platform/utf8.h"

namespace kvchat::posix {

namespace {

constexpr char16_t kConfigFileName[] = u"config.txt";

std::string onDisk(const std::u16string& path) {
    return utf16ToUtf8(path);
}

std::u16string fromDisk(const std::string& path) {
    // Names that are not UTF-8 still have to come back whole: keep their bytes as Latin-1.
    if (auto text = utf8ToUtf16(path)) return *std::move(text);
    return std::u16string(path.begin(), path.end());
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // The result of close(2): a delayed write error shows up here.
    bool close() {
        if (fd_ < 0) return true;
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// A file whose owner, group and others may all not write it: the user made it read-only.
bool isReadOnly(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The permissions the new file gets: the old file's where there is one.
mode_t modeFor(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    return 0644;
}

void syncFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());  // best effort: the rename itself has succeeded
}

std::string homeFolder(const std::map<std::string, std::string>& environment) {
    if (auto home = environment.find("HOME"); home != environment.end() && !home->second.empty())
        return home->second;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

}  // namespace

std::u16string executableDirectory() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return fromDisk(std::filesystem::current_path(error).string());
    return fromDisk(self.parent_path().string());
}

std::u16string phraseFolder(const std::u16string& programFolder,
                            const std::map<std::string, std::string>& environment) {
    if (isRegularFile(programFolder + u"/" + kConfigFileName)) return programFolder;
    std::string base;
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (auto xdg = environment.find("XDG_CONFIG_HOME");
        xdg != environment.end() && !xdg->second.empty() && xdg->second.front() == '/') {
        base = xdg->second;
    } else {
        base = homeFolder(environment) + "/.config";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return fromDisk(base + "/kvchat");
}

std::u16string phraseFolderOfThisProcess() {
    std::map<std::string, std::string> environment;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        if (const char* value = std::getenv(name)) environment[name] = value;
    }
    return phraseFolder(executableDirectory(), environment);
}

bool isRegularFile(const std::u16string& path) {
    struct stat info {};
    return ::stat(onDisk(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileStamp> fileStamp(const std::u16string& path) {
    return fileStampOf(std::filesystem::path(onDisk(path)));
}

std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason) {
    Descriptor fd(::open(onDisk(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        reason = errorText(errno);
        return std::nullopt;
    }
    Bytes content;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = errorText(errno);
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return content;
}

IoResult replaceFile(const std::u16string& path, const Bytes& bytes) {
    const std::string target = onDisk(path);
    const std::string temp = target + ".new";
    if (isReadOnly(target)) return IoResult::failure(errorText(EACCES));

    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) return IoResult::failure(errorText(made.value()));

    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modeFor(target)));
    if (!fd.valid()) return IoResult::failure(errorText(errno));
    auto fail = [&](int error) {
        fd.close();
        ::unlink(temp.c_str());
        return IoResult::failure(errorText(error));
    };
    if (!writeAll(fd.get(), bytes)) return fail(errno);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (!fd.close()) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return IoResult::failure(errorText(error));
    }
    syncFolder(folder);
    return IoResult::success();
}

std::u16string errorText(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return u"没有权限（文件或文件夹是只读的，或属于其他用户）。";
        case ENOENT:
            return u"找不到文件或文件夹。";
        case ENOSPC:
        case EDQUOT:
            return u"磁盘空间不足。";
        case EROFS:
            return u"文件所在的位置是只读的。";
        case EISDIR:
            return u"这是一个文件夹，不是文件。";
        case ENOTDIR:
            return u"路径中有一部分不是文件夹。";
        case ENAMETOOLONG:
            return u"路径太长。";
        case EIO:
            return u"读写磁盘时出错。";
        case EMFILE:
        case ENFILE:
            return u"打开的文件太多。";
        case EBUSY:
        case ETXTBSY:
            return u"文件正被占用。";
        default:
            break;
    }
    std::u16string text = u"系统错误 ";
    for (char c : std::to_string(error)) text += static_cast<char16_t>(c);
    const std::string what = std::strerror(error);
    text += u"（" + fromDisk(what) + u"）";
    return text;
}

}  // namespace kvchat::posix
