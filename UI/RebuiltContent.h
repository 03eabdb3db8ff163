#pragma once

// For views that build their content anew on every change of what they show:
// the content widget that takes the old one's place, the frameless,
// transparent scrolling column of rows such content often holds, and the
// rows of a short list that fit whole.
//
//   RebuiltContent::Fresh fresh(this, content_);   // content_ is now the new, empty widget
//   auto* column = new QVBoxLayout(content_);
//   column->addWidget(RebuiltContent::scrollingRows(content_, [&](QWidget* list, QVBoxLayout* rows) {
//       for (const auto& item : items) rows->addWidget(new Row(item, list));
//   }), 1);
//   // content_ is shown when `fresh` goes

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace RebuiltContent {

// Puts a new, empty widget in place of `content` at the end of `host`'s
// layout, and shows it when this object goes, once it is filled (widgets
// added to a visible parent stay hidden otherwise). The old content is hidden
// now and deleted later: a click inside it may be what asked for the rebuild.
class Fresh {
public:
    Fresh(QWidget* host, QWidget*& content);
    ~Fresh();
    Fresh(const Fresh&) = delete;
    Fresh& operator=(const Fresh&) = delete;

private:
    QWidget* content_;
};

// Puts `next` in place of `old` (none for the first) at the end of the
// layout of `window`, a window kept across uses, and shows it. `old` is hidden
// now and deleted later: the request to replace it may come from inside it.
void replaceInWindow(QWidget* window, QWidget* old, QWidget* next);

// A scrolling column of rows without frame, scroll bars or background; `fill`
// adds the rows (made as children of `list`), a stretch follows them.
QScrollArea* scrollingRows(QWidget* parent, const std::function<void(QWidget* list, QVBoxLayout* rows)>& fill);

// For a short list that shows whole rows only: the first row always shows, each
// next one only where it fits whole, at its size hint and `spacing` below the
// ones before it, within `height`.
void showWholeRows(const std::vector<QWidget*>& rows, int spacing, int height);

}  // namespace RebuiltContent
