#pragma once

// The small blocks the work-order detail is made of: a collapsible section, a label-and-value
// line, a metric tile with room for an edit button, and a row of tiles of one height.

#include <QIcon>
#include <QLabel>
#include <QString>
#include <array>

namespace quorvane {

// materialIconOf, drawn once per glyph, colour and size: a work order of many stops repeats the
// same few icons hundreds of times.
QIcon detailIcon(char16_t glyph, const QColor& color, int pixelSize);

// A plain-text label of the detail. A work order of many stops holds hundreds of them, and a
// wrapped one is laid out again for every size question the layouts ask; this one answers the
// hints of a wrapped text from one line of the font and keeps its height for the last few widths
// (of one text and font).
class DetailTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit DetailTextLabel(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // The layouts ask a few widths in turn (while the scroll area settles, then the final one).
    struct KeptHeight {
        int width = -1;
        int height = 0;
    };
    mutable std::array<KeptHeight, 4> m_kept{};
    mutable int m_nextKept = 0;
    mutable QString m_keptText;
};
QLabel* detailTextLabel(const QString& text, QWidget* parent);

// A heading line with an optional trailing text (a count) or widget.
QWidget* detailSectionHeading(const QString& objectName, const QString& title, QWidget* trailing, QWidget* parent);

} // namespace quorvane
