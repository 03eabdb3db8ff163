#include "Platform/Qt/QtTextPrompt.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::unique_ptr<QDialog> QtTextPrompt::makeDialog(const Request& request) {
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog->setWindowTitle(QString::fromStdString(request.message));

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
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog.get());
    layout->setContentsMargins(20, 18, 20, 14);
    layout->setSpacing(8);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addSpacing(4);
    layout->addWidget(field);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    dialog->setFixedWidth(340);
    return dialog;
}

std::optional<std::string> QtTextPrompt::ask(const Request& request) {
    auto dialog = makeDialog(request);
    dialog->raise();
    dialog->activateWindow();
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->findChild<QLineEdit*>("field")->text().toStdString();
}
