#pragma once

// One condition of a rule in the rule editor: a bullet, what the condition
// asks (applications with their names, a time range with weekday chips, or
// its summary), and a button that removes it. Every edit goes to `change`
// at once (a new condition, or none to remove it); the row shows what it is
// given next and keeps its widgets where the kind stays the same.
// Application names come from the workspace it is given.

#include "IslandCore/Profiles/ProfileCondition.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QLabel;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;
class Workspace;

class ConditionRow : public QWidget {
public:
    using Change = std::function<void(std::optional<ProfileCondition>)>;
    // Asks the user for an application; its desktop-file id, or none.
    using PickApp = std::function<std::optional<std::string>()>;

    // `workspace` outlives the row.
    ConditionRow(ProfileCondition condition, Change change, PickApp pickApp, Workspace& workspace,
                 QWidget* parent = nullptr);

    void setCondition(const ProfileCondition& condition);
    const ProfileCondition& condition() const { return condition_; }
    void setChange(Change change) { change_ = std::move(change); }

    // The summary with its first letter in upper case ("Microphone in use").
    static QString capitalizedSummary(const ProfileCondition& condition);
    // The name an application is shown by: its entry's Name=, else its id.
    static QString applicationName(Workspace& workspace, const std::string& id);

private:
    void build();
    void showCondition();
    void buildApps(QVBoxLayout* column);
    void buildTimeRange(QVBoxLayout* column);

    ProfileCondition condition_;
    Change change_;
    PickApp pickApp_;
    Workspace& workspace_;
    QVBoxLayout* content_ = nullptr;
    QWidget* body_ = nullptr;
    // Time range parts, kept between updates.
    QTimeEdit* start_ = nullptr;
    QTimeEdit* end_ = nullptr;
    std::vector<QToolButton*> chips_;
    QLabel* everyDay_ = nullptr;
    // Application lines and the summary.
    QVBoxLayout* appLines_ = nullptr;
    QLabel* summary_ = nullptr;
};
