#pragma once

// The downloads block at the bottom of the full home section: one row per
// running download (its name and progress, or a small spinner when the total
// is unknown); when none runs, the last finished file with "Show" and "Add
// to Shelf"; else nothing, taking no space.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <vector>

class DownloadsService;
class QVBoxLayout;

class DownloadsSummary : public QWidget {
public:
    explicit DownloadsSummary(DownloadsService& service, QWidget* parent = nullptr);
    ~DownloadsSummary() override;

    // Builds the rows again from the service (tests call it after a change).
    void refresh();

private:
    DownloadsService& service_;
    QVBoxLayout* column_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};
