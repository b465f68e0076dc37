#pragma once

#include "core/ui/ItemListLayout.h"

namespace quorvane {

// Lays its items out left to right and wraps them onto new lines, `spacing` apart on a line and
// `lineSpacing` (the same by default) between lines, in the whole rectangle it is given (its
// margins not left out).
class FlowLayout : public ItemListLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 6, int lineSpacing = -1);

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;
    int m_spacing;
    int m_lineSpacing;
};

} // namespace quorvane
