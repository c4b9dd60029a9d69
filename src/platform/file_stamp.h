#pragma once
// The stamp of a file from the standard library, for the desktops that have no system call of
// their own for it (the POSIX ones and the test stand-ins).
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/desktop.h"

namespace kvchat {

inline std::optional<FileStamp> fileStampOf(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    const auto ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return FileStamp{static_cast<std::uint64_t>(size), static_cast<std::int64_t>(ticks)};
}

}  // namespace kvchat
