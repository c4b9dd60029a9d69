#pragma once
// The phrase file config.txt in the program's folder: loading it into the phrase text, saving
// a new content over it, and noticing when another program (a player's text editor) wrote it.
#include <cstdint>
#include <optional>
#include <string>

#include "phrases/phrase_file.h"
#include "platform/desktop.h"

namespace kvchat {

// The file on disk next to what the store last read or wrote.
enum class DiskChange : std::uint8_t {
    None,        // the same file as then, or still no file
    Changed,     // written by another program, or created: taken in as the phrase text
    Gone,        // there was a file and there is none now (deleted, moved away)
    Unreadable,  // there is a file, but it cannot be read now
};

struct DiskCheck {
    DiskChange change = DiskChange::None;
    std::u16string phraseText;  // Changed: the phrase text of the file as it is now
    std::u16string message;     // Unreadable: what failed, for the user
};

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

    // Compares the file with what was last read or written: its stamp first, its bytes only
    // when the stamp moved. A changed file is taken in as load takes it in (its encoding is
    // the one the next save keeps), so that the next save starts from it.
    DiskCheck checkDisk();

    std::u16string path() const;

  private:
    // The phrase text of a file's bytes; remembers what saving needs and what the file held.
    std::u16string takeIn(Bytes bytes, std::optional<FileStamp> stamp);

    std::u16string backupPath() const;
    // Keeps the damaged file's original bytes as config.txt.bak before it is first overwritten.
    bool backUpOriginal(std::u16string& errorMessage);

    Desktop& desktop_;
    // How the file read at start-up is encoded, which saving keeps; see phrase_file.h.
    FileEncoding encoding_ = FileEncoding::Ansi;
    // Set when loading replaced undecodable bytes with U+FFFD: the first save keeps the
    // original bytes (fileBytes_) beside the file, since the new file no longer holds them.
    bool keepOriginalAsBackup_ = false;
    // What the file held when it was last read or written, to tell another program's writes
    // from ours: whether there was one, its stamp and its bytes (kept rather than a digest of
    // them: moving them here costs nothing, hashing a large file costs a pass over it).
    bool hadFile_ = false;
    std::optional<FileStamp> stamp_;
    Bytes fileBytes_;
};

}  // namespace kvchat
