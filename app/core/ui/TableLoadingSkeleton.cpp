/*
 * Shows a placeholder table of grey bars with a band sweeping over them. One animation, owned by
 * TableLoadingSkeleton, drives all its bars: each repaints when the value changes and reads the
 * current value while painting, so the bands move in step. The header sits in the layout, while
 * the body of rows is placed by resizeEvent; row grounds and lines are painted by the skeleton
 * itself beneath both. Colours are looked up at each paint, so a palette change shows at the next
 * one.
 */
#include "core/ui/TableLoadingSkeleton.h"

#include "core/shell/AppPalette.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvane {

namespace {
constexpr int kHeaderHeight = 48;
constexpr int kBarHeight = 16;
constexpr int kCellPadding = 8;
constexpr int kFirstCellWidth = 80;
constexpr int kSweepMs = 1500;
} // namespace

SkeletonColors skeletonColors(const QWidget* widget)
{
    const AppPalette& p = AppPalette::of(widget);
    const QColor surface = widget ? widget->palette().color(QPalette::Base) : QColor(Qt::white);
    // Filled by position: this order must match the fields of SkeletonColors, which all have the
    // same type, so a swap would still compile.
    return {p.neutral200, p.neutral300, p.neutral200, p.neutral300, p.neutral50, surface, p.neutral200};
}

std::array<double, 3> skeletonGradientStops(double v)
{
    auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
    // 0.5 gives 0, 0.5, 1; -1 gives three zeros and 2 gives three ones.
    return {clamp(v - 1), clamp(v), clamp(v + 1)};
}

// The animation is not owned and must live as long as the bar paints. Without one the bar stays
// still, painted as at value 0.
SkeletonBar::SkeletonBar(int width, int height, const QVariantAnimation* animation, QWidget* parent)
    : QWidget(parent), m_width(width), m_height(height), m_animation(animation)
{
    setObjectName(QStringLiteral("skeletonBar"));
    setFixedHeight(height);
    if (width > 0)
        setFixedWidth(width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (animation)
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize SkeletonBar::sizeHint() const
{
    return {m_width > 0 ? m_width : 40, m_height};
}

void SkeletonBar::paintEvent(QPaintEvent*)
{
    const SkeletonColors colors = skeletonColors(this);
    const double v = m_animation ? m_animation->currentValue().toDouble() : 0.0;
    const auto stops = skeletonGradientStops(v);
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    // QLinearGradient takes the stops in order; equal positions keep the later colour, so the
    // clamped ends continue as the end colours do.
    gradient.setColorAt(stops[0], colors.base);
    gradient.setColorAt(stops[1], colors.band);
    // Base goes in last, so at -1 and at 2, where the stops coincide, it covers the whole bar and
    // the loop restarts without a jump.
    gradient.setColorAt(stops[2], colors.base);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(path, gradient);
}

// Negative rows become 0 and at least one column is kept. The animation is made in the initialiser
// list because the bars built below connect to it.
TableLoadingSkeleton::TableLoadingSkeleton(int rows, int columns, QWidget* parent)
    : QWidget(parent), m_rows(std::max(0, rows)), m_columns(std::max(1, columns)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("tableLoadingSkeleton"));
    // The band enters from the left edge and leaves at the right one.
    m_animation->setStartValue(-1.0);
    m_animation->setEndValue(2.0);
    m_animation->setDuration(kSweepMs);
    m_animation->setLoopCount(-1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("skeletonHeader"));
    header->setFixedHeight(kHeaderHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kCellPadding, 0, kCellPadding, 0);
    // Margins and spacing equal those of the rows, and each column has stretch 1, so header and
    // body columns line up.
    headerRow->setSpacing(kCellPadding * 2);
    for (int c = 0; c < m_columns; ++c)
        headerRow->addWidget(new SkeletonBar(0, kBarHeight, m_animation, header), 1);
    column->addWidget(header);
    column->addStretch(1);
    // The rows stand outside the layout, at their own height, and the skeleton cuts those past its
    // bottom as a list does: laid out, they would hold a short window taller than its screen.
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("skeletonBody"));
    auto* rowColumn = new QVBoxLayout(m_body);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    for (int r = 0; r < m_rows; ++r) {
        auto* row = new QWidget(m_body);
        row->setObjectName(QStringLiteral("skeletonRow%1").arg(r));
        // Set on even rows too: paintEvent knows a row by the property being present and picks the
        // ground by its value.
        row->setProperty("oddRow", r % 2 == 1);
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
        cells->setSpacing(kCellPadding * 2);
        for (int c = 0; c < m_columns; ++c) {
            if (c == 0) {
                // The wrapper takes the column's full share while the 80 px bar stays at its left.
                auto* first = new QWidget(row);
                auto* box = new QHBoxLayout(first);
                box->setContentsMargins(0, 0, 0, 0);
                box->addWidget(new SkeletonBar(kFirstCellWidth, kBarHeight, m_animation, first));
                box->addStretch(1);
                cells->addWidget(first, 1);
            } else {
                cells->addWidget(new SkeletonBar(0, kBarHeight, m_animation, row), 1);
            }
        }
        rowColumn->addWidget(row);
    }
    // Takes up spare height, so a body taller than its rows does not stretch them.
    rowColumn->addStretch(1);
}

// The base hint covers the header alone, as the body is outside the layout. A row is 16 + 8 + 8 =
// 32 px, so five rows ask for 48 + 160 = 208.
QSize TableLoadingSkeleton::sizeHint() const
{
    const QSize header = QWidget::sizeHint();
    return {std::max(header.width(), m_body->sizeHint().width()), kHeaderHeight + m_body->sizeHint().height()};
}

void TableLoadingSkeleton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The body never gets less than its rows need. At height 148 with five rows, 100 px are left
    // but the body stays 160 px; three rows and 4 px of the fourth show.
    m_body->setGeometry(0, kHeaderHeight, width(), std::max(m_body->sizeHint().height(), height() - kHeaderHeight));
}

void TableLoadingSkeleton::showEvent(QShowEvent* event)
{
    m_animation->start();
    QWidget::showEvent(event);
}

void TableLoadingSkeleton::hideEvent(QHideEvent* event)
{
    // Stopped while hidden, so the bars get no ticks; the next show starts the sweep again.
    m_animation->stop();
    QWidget::hideEvent(event);
}

void TableLoadingSkeleton::paintEvent(QPaintEvent*)
{
    // Row backgrounds and lines are painted here, under the bars, so the rows stay plain widgets.
    const SkeletonColors colors = skeletonColors(this);
    QPainter painter(this);
    // The even ground fills everything first; header, odd rows and lines go over it, so this order
    // matters.
    painter.fillRect(rect(), colors.evenRow);
    painter.fillRect(QRect(0, 0, width(), kHeaderHeight), colors.header);
    painter.fillRect(QRect(0, kHeaderHeight - 1, width(), 1), colors.headerLine);
    for (QWidget* row : m_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!row->property("oddRow").isValid())
            continue;
        // Row geometry is relative to the body and is moved into the skeleton's coordinates.
        const QRect r = row->geometry().translated(m_body->pos());
        if (row->property("oddRow").toBool())
            painter.fillRect(r, colors.oddRow);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors.separator);
    }
}

} // namespace quorvane
