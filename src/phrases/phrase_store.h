#pragma once
// The phrase file config.txt in the program's folder: loading it into the phrase text and
// saving a new content over it.
#include <optional>
#include <string>

#include "phrases/phrase_file.h"
#include "platform/desktop.h"

namespace kvchat {

class PhraseStore {
  public:
    explicit PhraseStore(Desktop& desktop);

    // Reads config.txt into a phrase text (a lone CR LF without a file). Nothing, with a
    // message for the user naming the failure, when the file exists but cannot be read.
    // Remembers the file's encoding for saving (phrase_file.h tells how it is found).
    std::optional<std::u16string> load(std::u16string& errorMessage);

    // Writes the content S (and one CR LF) over config.txt, all or nothing. False, with a
    // message for the user naming the file and the system's reason, when it failed; the old
    // file is then untouched, and so is this store. On success the new phrase text is S + CR LF.
    // A file that was read with undecodable bytes is first copied to config.txt.bak as it was;
    // when that copy fails, config.txt is not written.
    bool save(const std::u16string& content, std::u16string& errorMessage);

    std::u16string path() const;

  private:
    std::u16string backupPath() const;
    // Keeps the damaged file's original bytes as config.txt.bak before it is first overwritten.
    bool backUpOriginal(std::u16string& errorMessage);

    Desktop& desktop_;
    // How the file read at start-up is encoded, which saving keeps; see phrase_file.h.
    FileEncoding encoding_ = FileEncoding::Ansi;
    // Set when loading replaced undecodable bytes with U+FFFD: the first save keeps the
    // original bytes beside the file, since the new file no longer holds them.
    bool keepOriginalAsBackup_ = false;
    Bytes originalBytes_;
};

}  // namespace kvchat
