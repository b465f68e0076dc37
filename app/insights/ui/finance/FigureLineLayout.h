#pragma once

#include "core/ui/ItemListLayout.h"

namespace quorvane {

// A label and its figure: on one line while both fit, the label taking the room the figure leaves
// it (and wrapping there onto a second line at most); where that room is narrower, the figure takes
// a line of its own under the label, at the right. So a card is never wider than its widest word or
// figure. The first item added is the label (a widget or a layout), the second the figure.
class FigureLineLayout : public ItemListLayout {
public:
    explicit FigureLineLayout(QWidget* parent = nullptr, int spacing = 6);

    void addLayout(QLayout* layout);
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    QLayoutItem* part(int index) const;
    bool oneLine(int width) const;
    int arrange(const QRect& rect, bool apply) const override;
    int m_spacing;
};

} // namespace quorvane
