#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QVariantAnimation;

namespace quorvane {

// The colours of a loading skeleton: the bar, the band that sweeps over it, the header, the odd
// body rows and the row lines.
struct SkeletonColors {
    QColor base, band, header, headerLine, oddRow, evenRow, separator;
};
SkeletonColors skeletonColors(const QWidget* widget);

// The stops of the sweep at animation value `v`: [v - 1, v, v + 1], each clamped to 0..1.
std::array<double, 3> skeletonGradientStops(double v);

// One grey bar with a lighter band moving across it; it repaints on every tick of `animation`.
// A width of 0 takes the width it is given.
class SkeletonBar : public QWidget {
    Q_OBJECT
public:
    SkeletonBar(int width, int height, const QVariantAnimation* animation, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
    int m_height;
    const QVariantAnimation* m_animation;
};

// What a table screen shows while its first page loads: a 48 px header row of bars, one per
// column, over `rows` body rows whose first cell is an 80 px bar. The sweep runs while the
// skeleton is shown and its animation goes with it. It asks for the height of all its rows but
// needs only its header's: given less, it shows the rows that fit, the last one cut.
class TableLoadingSkeleton : public QWidget {
    Q_OBJECT
public:
    TableLoadingSkeleton(int rows, int columns, QWidget* parent = nullptr);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    QVariantAnimation* animation() const { return m_animation; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rows;
    int m_columns;
    QVariantAnimation* m_animation;
    QWidget* m_body = nullptr;
};

} // namespace quorvane
