#pragma once
// One running copy per user session. The first start holds a named mutex for as long as it
// runs; a later start hands over to it (the running window comes forward) and ends, so that two
// copies never save their own lists over each other's phrases.
#include <windows.h>

namespace kvchat::win32 {

class SingleInstance {
  public:
    // `name` is a kernel object name; "Local\..." keeps it to the user's session.
    explicit SingleInstance(const wchar_t* name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True while no other copy holds the name.
    bool first() const { return first_; }

    enum class Handover {
        Handed,    // the running copy answered: this one should end
        TookOver,  // the running copy ended meanwhile: this one is the first now
        NoAnswer,  // a copy holds the name but its window did not answer in time
    };
    // Sends `message` to the running copy's window (found by its class) until it answers with
    // `acknowledgement`. The running copy may still be starting (no window yet) or be ending
    // (its window no longer answers): both are waited out, for at most `timeoutMs`.
    Handover handOver(const wchar_t* windowClass, UINT message, LRESULT acknowledgement,
                      DWORD timeoutMs);

  private:
    bool takeOverIfFree();

    HANDLE mutex_ = nullptr;
    bool first_ = false;
};

}  // namespace kvchat::win32
