#pragma once
/// The folder the game keeps its saved data in, and whole-file reads and writes inside it.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace zel {

/// The saved-data folder, ending in '/': `override` when not empty, else $XDG_DATA_HOME/zelvarra,
/// else $HOME/.local/share/zelvarra. Created with its parents when missing; "" (and one error
/// line) when it cannot be made.
std::string ResolveDataFolder(const std::string& override = "");

/// Creates `path` and its parents (0700 for new folders). Succeeds when it already exists.
Result<void> CreateFolder(const std::string& path);

/// Replaces `path` with `bytes` so that any reader sees either the old file or the new one:
/// a temporary file in the same folder, fsync, rename over the old one, fsync the folder.
/// On failure the old file is untouched and the temporary file is removed. Temporary files of
/// `path` left by writers that were killed mid-write are removed after a successful write.
Result<void> WriteFileAtomic(const std::string& path, std::string_view bytes);

/// The whole file; fails when it is missing, unreadable or longer than `maxBytes`.
Result<std::string> ReadWholeFile(const std::string& path, size_t maxBytes = 64u << 20);

}  // namespace zel
