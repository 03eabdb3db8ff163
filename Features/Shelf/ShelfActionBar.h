#pragma once

// The shelf's place for running work and its outcome, under the tiles of
// the strip and the grid: the first running job (title, progress, cancel),
// up to three suggested actions for the selection, the latest toast and an
// "Undo" for what the last action added. Hidden (taking no space) when it
// has nothing to show.

#include "Features/Shelf/ShelfRefresh.h"
#include "IslandCore/Foundation/UUID.h"

#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class IconButton;
class QHBoxLayout;
class QLabel;
class ShelfService;
class ToolbarTextButton;

// A thin progress track in the accent colour: a fraction, or (with none) a
// segment that keeps moving while the bar is on screen.
class ShelfProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit ShelfProgressBar(QWidget* parent = nullptr);
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }
    bool isIndeterminate() const { return !fraction_; }
    // Whether the segment's timer runs.
    bool isSpinning() const { return spin_.isActive(); }
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpin();

    std::optional<double> fraction_;
    QTimer spin_;
    int phase_ = 0;
};

class ShelfActionBar : public QWidget {
    Q_OBJECT

public:
    explicit ShelfActionBar(ShelfService& service, QWidget* parent = nullptr);

    // Reads the store again (done on its own after every change).
    void refresh();

    bool hasContent() const { return hasContent_; }
    // What is shown, for tests.
    QString jobTitle() const;
    const ShelfProgressBar* progressBar() const { return progress_; }
    std::vector<std::string> suggestionIDs() const { return suggestionIDs_; }
    QString toastText() const;
    bool showsUndo() const;
    QWidget* suggestionButton(const std::string& id) const;

private:
    void sampleProgress();

    ShelfService& service_;
    ShelfRefresh watcher_;
    bool hasContent_ = false;
    std::optional<UUID> jobID_;

    QWidget* jobRow_;
    QLabel* jobTitle_;
    ShelfProgressBar* progress_;
    IconButton* cancel_;
    QTimer poll_;

    QHBoxLayout* actionRow_;
    std::vector<QWidget*> suggestions_;
    std::vector<std::string> suggestionIDs_;
    QLabel* toast_;
    ToolbarTextButton* undo_;
};
