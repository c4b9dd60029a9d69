#include "platform/win32/single_instance.h"

#include "platform/win32/win32_util.h"

namespace kvchat::win32 {

namespace {
constexpr DWORD kRetryMs = 50;
constexpr UINT kAnswerTimeoutMs = 2000;  // a running copy may be in the middle of a send
}  // namespace

SingleInstance::SingleInstance(const wchar_t* name) {
    mutex_ = CreateMutexW(nullptr, TRUE, name);
    if (!mutex_) {
        // Without the name there is no telling: run rather than refuse to start.
        logFailure(L"CreateMutexW");
        first_ = true;
        return;
    }
    first_ = GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
    if (!mutex_) return;
    if (first_) ReleaseMutex(mutex_);
    CloseHandle(mutex_);
}

bool SingleInstance::takeOverIfFree() {
    // A holder that ended leaves the mutex abandoned: it is ours then.
    const DWORD result = WaitForSingleObject(mutex_, 0);
    first_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return first_;
}

SingleInstance::Handover SingleInstance::handOver(const wchar_t* windowClass, UINT message,
                                                  LRESULT acknowledgement, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        if (takeOverIfFree()) return Handover::TookOver;
        if (HWND running = FindWindowW(windowClass, nullptr)) {
            DWORD processId = 0;
            GetWindowThreadProcessId(running, &processId);
            // The user started this copy, so it may bring a window forward; pass that on.
            AllowSetForegroundWindow(processId);
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(running, message, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                                    &answer) &&
                static_cast<LRESULT>(answer) == acknowledgement) {
                return Handover::Handed;
            }
        }
        Sleep(kRetryMs);
    } while (GetTickCount64() < deadline);
    return takeOverIfFree() ? Handover::TookOver : Handover::NoAnswer;
}

}  // namespace kvchat::win32
