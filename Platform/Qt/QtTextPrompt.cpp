#include "Platform/Qt/QtTextPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<std::string> QtTextPrompt::ask(const Request& request) {
    QDialog dialog;
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setWindowTitle(QString::fromStdString(request.message));

    auto* message = new QLabel(QString::fromStdString(request.message));
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(QString::fromStdString(request.informative));
    informative->setWordWrap(true);
    auto* field = new QLineEdit(QString::fromStdString(request.initialText));
    field->setObjectName("field");
    field->setFixedSize(260, 24);

    auto* buttons = new QDialogButtonBox;
    QPushButton* accept = buttons->addButton(QString::fromStdString(request.acceptTitle), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromStdString(request.cancelTitle), QDialogButtonBox::RejectRole);
    accept->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(field);
    layout->addWidget(buttons);

    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->text().toStdString();
}
