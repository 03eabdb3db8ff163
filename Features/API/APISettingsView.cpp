#include "Features/API/APISettingsView.h"

#include "IslandCore/API/APISettingsSupport.h"
#include "IslandCore/Foundation/LocaleID.h"
#include "IslandCore/Foundation/RelativeDateText.h"
#include "Platform/Pasteboard.h"
#include "Services/API/APIServer.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString toQString(const std::string& text) { return QString::fromStdString(text); }

QFont withPointSize(QFont font, double points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QLabel* text(const QString& value, const QFont& font, double alpha, QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(value, parent);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(static_cast<float>(alpha));
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QGroupBox* section(const QString& header, QWidget* parent) {
    auto* box = new QGroupBox(header, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    return box;
}

constexpr int kPageWidth = 520;
constexpr double kSecondary = 0.62;
constexpr double kTertiary = 0.45;

}  // namespace

APISettingsView::APISettingsView(APIServer& server, SettingsStore& settings, Pasteboard& pasteboard,
                                 std::function<double()> now, QWidget* parent)
    : QWidget(parent), server_(server), settings_(settings), pasteboard_(pasteboard), now_(std::move(now)) {
    const QFont body = font();
    const QFont caption = withPointSize(body, body.pointSizeF() - 1.5);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(caption.pointSizeF());

    setMinimumWidth(kPageWidth);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(14);

    // Section 1: the switch, the address while on, what it means.
    QGroupBox* first = section(QString(), this);
    switch_ = new QCheckBox(QStringLiteral("Let apps on this computer use the island"), first);
    first->layout()->addWidget(switch_);
    auto* addressLine = new QWidget(first);
    auto* addressLayout = new QHBoxLayout(addressLine);
    addressLayout->setContentsMargins(0, 0, 0, 0);
    addressLayout->addWidget(text(QStringLiteral("Address"), body, 1, addressLine));
    addressLayout->addStretch(1);
    addressRow_ = text(QString(), body, kSecondary, addressLine);
    addressRow_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressRow_->setWordWrap(false);
    addressLayout->addWidget(addressRow_);
    addressLine->setObjectName(QStringLiteral("addressLine"));
    first->layout()->addWidget(addressLine);
    first->layout()->addWidget(
        text(QStringLiteral("Apps ask once and you choose. Only programs on this computer can connect; web "
                            "pages can't."),
             caption, kSecondary, first));
    page->addWidget(first);

    // Section 2: the first request, from a terminal.
    QGroupBox* second = section(QStringLiteral("From scripts and the terminal"), this);
    second->layout()->addWidget(
        text(QStringLiteral("Scripts use the island over HTTP. While the API is on, api.json in Korvid's data "
                            "folder names the port; this asks for the API's version:"),
             caption, kSecondary, second));
    auto* commandLine = new QWidget(second);
    auto* commandLayout = new QHBoxLayout(commandLine);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* command = text(tryCommand(), mono, 1, commandLine);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    command->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 3 + 6);
    command->setMinimumHeight(QFontMetrics(mono).lineSpacing() * 3 + 6);
    commandLayout->addWidget(command, 1);
    copy_ = new QPushButton(QStringLiteral("Copy"), commandLine);
    commandLayout->addWidget(copy_, 0, Qt::AlignVCenter);
    second->layout()->addWidget(commandLine);
    page->addWidget(second);

    // Section 3: the allowed programs.
    QGroupBox* third = section(QStringLiteral("Allowed apps"), this);
    clientsBox_ = third;
    clientsLayout_ = static_cast<QVBoxLayout*>(third->layout());
    page->addWidget(third);
    page->addStretch(1);

    connect(switch_, &QCheckBox::toggled, this, [this](bool on) {
        if (settings_.apiEnabled.value() == on) return;
        settings_.apiEnabled.set(on);
        server_.applyEnabledSetting();
    });
    connect(copy_, &QPushButton::clicked, this, [this] {
        PasteboardContents contents;
        contents.text = tryCommand().toStdString();
        pasteboard_.write(contents);
    });

    const auto changed = [this](const auto&) { scheduleRebuild(); };
    subscriptions_.push_back(settings_.apiEnabled.sink(changed));
    subscriptions_.push_back(server_.port().sink(changed));
    subscriptions_.push_back(server_.problem().sink(changed));
    subscriptions_.push_back(server_.clients().sink(changed));
    rebuild();
}

QString APISettingsView::tryCommand() const {
    return toQString(APISettingsSupport::tryCommand(server_.discoveryFile().string()));
}

void APISettingsView::scheduleRebuild() {
    // Published values are announced before they are stored: redraw after.
    if (rebuildScheduled_) return;
    rebuildScheduled_ = true;
    QPointer<APISettingsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->rebuild();
    });
}

void APISettingsView::rebuild() {
    rebuildScheduled_ = false;
    const bool on = settings_.apiEnabled.value();
    {
        const QSignalBlocker quiet(switch_);
        switch_->setChecked(on);
    }
    QWidget* addressLine = findChild<QWidget*>(QStringLiteral("addressLine"));
    addressLine->setVisible(on);
    if (const auto& port = server_.port().value())
        addressRow_->setText(toQString(APISettingsSupport::address(*port)));
    else if (const auto& problem = server_.problem().value())
        addressRow_->setText(toQString(*problem));
    else
        addressRow_->setText(QStringLiteral("Starting\u2026"));
    addressLine->layout()->activate();

    while (QLayoutItem* item = clientsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    removeButtons_.clear();
    const QFont body = font();
    const QFont caption = withPointSize(body, body.pointSizeF() - 1.5);
    const QFont caption2 = withPointSize(body, body.pointSizeF() - 2.5);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(caption2.pointSizeF());

    const auto& clients = server_.clients().value();
    if (clients.empty()) {
        QLabel* none = text(QStringLiteral("No app has asked yet."), body, kSecondary, clientsBox_);
        clientsLayout_->addWidget(none);
        none->show();
        layout()->activate();
        return;
    }
    const Date now = Date::fromSecondsSince1970(now_ ? now_() : 0);
    for (const APIClient& client : clients) {
        auto* row = new QWidget(clientsBox_);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(
            text(toQString(client.name), withPointSize(body, body.pointSizeF(), QFont::Medium), 1, row, false));
        QStringList scopes;
        for (const std::string& scope : client.scopeNames()) scopes << toQString(scope);
        stack->addWidget(text(scopes.join(QStringLiteral(", ")), caption, kSecondary, row, false));
        if (client.program) {
            QLabel* program = text(toQString(*client.program), mono, kTertiary, row, false);
            program->setText(QFontMetrics(mono).elidedText(toQString(*client.program), Qt::ElideMiddle, 320));
            stack->addWidget(program);
        }
        const QString used =
            client.lastUsed
                ? QStringLiteral("Last used %1")
                      .arg(toQString(RelativeDateText::named(*client.lastUsed, now, LocaleID::kPlainEnglish)))
                : QStringLiteral("Not used yet");
        stack->addWidget(text(used, caption2, kTertiary, row, false));
        rowLayout->addLayout(stack, 1);
        auto* remove = new QPushButton(QStringLiteral("Remove"), row);
        QPalette palette = remove->palette();
        palette.setColor(QPalette::ButtonText, DesignTokens::FormPalette::destructive);
        remove->setPalette(palette);
        rowLayout->addWidget(remove, 0, Qt::AlignTop);
        const std::string id = client.id;
        connect(remove, &QPushButton::clicked, this, [this, id] { server_.revoke(id); });
        removeButtons_.push_back(remove);
        clientsLayout_->addWidget(row);
        row->show();
    }
    layout()->activate();
}

QStringList APISettingsView::texts() const {
    QStringList out;
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->isVisibleTo(this) && !label->text().isEmpty()) out << label->text();
    return out;
}
