#pragma once

// Rows of the screens that show figures: a label with its value that stacks when narrow, and a
// tappable area that opens the source documents of a figure.

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;

namespace quorvane {

// Side by side when the row is at least 360 px wide and either the text is not enlarged much (a
// 16 px font scaled to at most 24 px) or the row is at least 600 px wide; else stacked.
bool labelValueSideBySide(double width, double scaledSixteenPx);

// A label and its value, side by side or stacked by the width it gets; the value aligned right.
class LabelValueRow : public QWidget {
    Q_OBJECT
public:
    LabelValueRow(const QString& label, const QString& value, std::optional<QFont> labelFont = std::nullopt,
                  std::optional<QFont> valueFont = std::nullopt, QWidget* parent = nullptr);
    bool isSideBySide() const { return m_sideBySide; }
    // The two texts, for a screen that names or styles them its own way.
    QLabel* labelText() const { return m_label; }
    QLabel* valueText() const { return m_value; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();
    QLabel* m_label;
    QLabel* m_value;
    QBoxLayout* m_layout;
    bool m_sideBySide = true;
};

// `child` in a tappable box at least 44 px high with the tooltip "View source documents".
class SourceDocumentsLink : public QWidget {
    Q_OBJECT
public:
    SourceDocumentsLink(std::function<void()> onTap, QWidget* child, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace quorvane
