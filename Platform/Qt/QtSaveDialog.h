#pragma once

// The save panel of Korvid's exports: Qt's own file dialog (not the
// desktop's), kept above the island, that never hands back a file in one of
// Korvid's own folders (OwnFolders). Confirming such a file shows a warning
// over the panel with OwnFolders::kRefusal, before Qt would ask whether to
// replace it, and the panel stays open for another choice; a folder typed or
// chosen is opened as Qt opens it. The file judged is the one that would be
// written, with the suffix Qt adds to a name typed without one. Main thread only.

#include <QFileDialog>

#include <filesystem>
#include <optional>
#include <string>

class QtSaveDialog final : public QFileDialog {
public:
    // A panel showing `folder` with `proposedName` to save as, offering the
    // files of `nameFilter` ("*.md"); `suffix` (without the dot, none when
    // empty) is added to a name given without one.
    QtSaveDialog(const std::filesystem::path& folder, const std::string& proposedName, const QString& nameFilter,
                 const QString& suffix);

    // Shows the panel modally, in front; the chosen file, none when cancelled.
    std::optional<std::filesystem::path> choose();

    void accept() override;
};
