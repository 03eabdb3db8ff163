#pragma once

// Edits one island profile: name, symbol, which sections it shows and in
// which order, the section it opens on, and the wings it hides. Every change
// is stored through the profile service at once; setProfile() shows the
// stored profile again, keeping the field being typed in as it is.

#include "IslandCore/Profiles/IslandProfile.h"

#include <QWidget>

#include <string>
#include <vector>

class FeatureRegistry;
class ProfileService;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

class ProfileEditor : public QWidget {
public:
    ProfileEditor(const IslandProfile& profile, ProfileService& service, const FeatureRegistry& registry,
                  QWidget* parent = nullptr);

    void setProfile(const IslandProfile& profile);
    const IslandProfile& profile() const { return profile_; }

    // Swaps the section with its neighbour `step` places away (-1 or +1).
    void move(const std::string& section, int step);

    // The wings a profile can hide, with their titles.
    static const std::vector<std::pair<std::string, std::string>>& hideableWings();

private:
    struct SectionRow {
        std::string id;
        QWidget* row;
        QCheckBox* toggle;
        QLabel* number;
        QToolButton* up;
        QToolButton* down;
    };

    void store(IslandProfile profile);
    void showProfile();

    IslandProfile profile_;
    ProfileService& service_;
    const FeatureRegistry& registry_;
    QLineEdit* name_ = nullptr;
    QLineEdit* symbol_ = nullptr;
    QLabel* defaultNote_ = nullptr;
    QCheckBox* normalSections_ = nullptr;
    QWidget* sectionList_ = nullptr;
    std::vector<SectionRow> sections_;
    QComboBox* openFirst_ = nullptr;
    std::vector<std::string> openFirstOptions_;
    std::vector<std::pair<std::string, QCheckBox*>> wings_;
    QFormLayout* form_ = nullptr;
    QWidget* wingsBox_ = nullptr;
};
