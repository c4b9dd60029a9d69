// Clipboard text as both the driver and the stand-in game read it.
#pragma once

#include <optional>
#include <string>

namespace kvtools {

// CF_UNICODETEXT of a clipboard that the caller has opened; nullopt when it holds no text.
// Stops at the first NUL and never reads past the memory block, whatever the writer left there.
std::optional<std::u16string> OpenedClipboardText();

}  // namespace kvtools
