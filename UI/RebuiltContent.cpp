#include "UI/RebuiltContent.h"

#include "UI/SeeThrough.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace RebuiltContent {

namespace {

void retire(QWidget* host, QWidget* old) {
    if (!old) return;
    host->layout()->removeWidget(old);
    old->hide();
    old->deleteLater();
}

}  // namespace

Fresh::Fresh(QWidget* host, QWidget*& content) {
    retire(host, content);
    content = new QWidget(host);
    host->layout()->addWidget(content);
    content_ = content;
}

Fresh::~Fresh() { content_->show(); }

void replaceInWindow(QWidget* window, QWidget* old, QWidget* next) {
    retire(window, old);
    next->setParent(window);
    window->layout()->addWidget(next);
    next->show();
}

QScrollArea* scrollingRows(QWidget* parent, const std::function<void(QWidget* list, QVBoxLayout* rows)>& fill) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    SeeThrough::apply(*scroll);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    fill(list, rows);
    rows->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

void showWholeRows(const std::vector<QWidget*>& rows, int spacing, int height) {
    int used = 0;
    for (QWidget* row : rows) {
        used += (used ? spacing : 0) + row->sizeHint().height();
        row->setVisible(row == rows.front() || used <= height);
    }
}

}  // namespace RebuiltContent
