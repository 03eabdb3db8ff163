#pragma once

// Shows a file selected in the desktop's file manager through
// org.freedesktop.FileManager1.ShowItems on the session bus.

#include <filesystem>

namespace FileManagerReveal {
// Whether a file manager took the request.
bool showItem(const std::filesystem::path& file);
}  // namespace FileManagerReveal
