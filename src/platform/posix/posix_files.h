#pragma once
// The files side of the Desktop port on POSIX systems: where the program and its phrase file
// live, reading, and replacing a file in one step. Paths are UTF-8 on disk and UTF-16 in the core.
#include <map>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace kvchat::posix {

// The folder that holds the running program (from /proc/self/exe), without a trailing slash.
std::u16string executableDirectory();

// Where config.txt lives: beside the program when one is there (a portable folder), otherwise
// in the user's configuration folder, $XDG_CONFIG_HOME/kvchat (default ~/.config/kvchat), which
// saving creates. `environment` holds XDG_CONFIG_HOME and HOME as the process sees them.
std::u16string phraseFolder(const std::u16string& programFolder,
                            const std::map<std::string, std::string>& environment);
// The same, for this process.
std::u16string phraseFolderOfThisProcess();

bool isRegularFile(const std::u16string& path);
std::optional<FileStamp> fileStamp(const std::u16string& path);
std::optional<Bytes> readFile(const std::u16string& path, std::u16string& reason);
// Writes `path`.new beside the file, syncs it to disk and renames it over `path`; creates the
// folder first when it is missing. A file without any write permission is left as it is.
IoResult replaceFile(const std::u16string& path, const Bytes& bytes);

// A system error number as a short Chinese reason for the user.
std::u16string errorText(int error);

}  // namespace kvchat::posix
