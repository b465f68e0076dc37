#pragma once

// The strip at the top of a bottom sheet that opens or closes it with one tap: an arrow (up while
// the sheet is collapsed, down while it is expanded) and the hint of what a tap or a swipe does.
// The whole strip is one button; its accessible name is the shown hint. The owner decides what a
// tap does (`clicked`) and tells the strip whether its sheet counts as expanded.

#include "core/runtime/TextPair.h"

#include <QAbstractButton>
#include <QString>

namespace quorvane {

// The hints every sheet of the GPS screens shows.
inline constexpr TextPair kSheetSwipeUpHint{"Swipe up or tap to see more", "Плъзнете нагоре или докоснете за още"};
inline constexpr TextPair kSheetSwipeDownHint{"Swipe down or tap to collapse", "Плъзнете надолу или докоснете за свиване"};

class SheetToggleHandle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    static constexpr int kIconSize = 22;

    // `key` becomes the object name (for example "gps-history-sheet-toggle").
    SheetToggleHandle(const QString& key, TextPair collapsedHint, TextPair expandedHint, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // The hint shown now, in the current language.
    QString shownHint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void relabel();

    TextPair m_collapsedHint;
    TextPair m_expandedHint;
    bool m_expanded = false;
    bool m_hovered = false;
};

} // namespace quorvane
