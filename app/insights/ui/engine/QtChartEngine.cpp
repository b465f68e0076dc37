/*
 * Draws line charts and pies with Qt Charts behind two plain interfaces and exports a table of
 * functions that create them. Each view class is both the QChartView and the interface, so a
 * single object serves both and is deleted by its Qt parent. A line chart is built whole from its
 * figure, and afterwards only its bottom labels can be replaced; a pie starts empty and is filled,
 * then updated in place, by setSections(). Pointer and resize events, and taps on a slice, leave
 * through functions the caller sets, and are dropped while none is set.
 */
#include "insights/ui/engine/ChartEngine.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFontMetrics>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <QResizeEvent>
#include <QSplineSeries>

#include <algorithm>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// The line chart's view: the curves as splines over copies of their points that fill the areas.
class QtLineChart final : public QChartView, public LineChartEngine {
public:
    // The order matters: series and axes must belong to the chart before they are attached to one
    // another, and the bottom labels come last because placing them reads the axis's font and
    // range.
    QtLineChart(QWidget* parent, const LineChartFigure& figure) : QChartView(parent), LineChartEngine(this)
    {
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        // Made without a parent; setChart() hands it to the view, and the chart in turn owns the
        // series and axes added to it.
        auto* chart = new QChart;
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setAnimationOptions(QChart::NoAnimation);
        setChart(chart);
        for (const ChartCurve& curve : figure.curves) {
            auto* line = new QSplineSeries;
            line->setName(curve.name);
            line->append(curve.points);
            QPen pen(curve.colour);
            pen.setWidthF(curve.width);
            line->setPen(pen);
            line->setPointsVisible(curve.pointsVisible);
            // The area under the line: a copy of its points, so the line keeps its own pen.
            auto* upper = new QLineSeries(chart);
            upper->append(curve.points);
            auto* area = new QAreaSeries(upper);
            area->setName(curve.name + u"Area"_s);
            area->setBrush(curve.areaFill);
            area->setPen(Qt::NoPen);
            // Series are painted in the order they are added, so the area goes first and its own
            // line stays on top of it.
            chart->addSeries(area);
            chart->addSeries(line);
            // Kept in the order of the figure's curves, which makes the place in this list the
            // curve number positionOf() expects.
            m_lines.append(line);
        }
        m_axisX = new QCategoryAxis(chart);
        m_axisY = new QCategoryAxis(chart);
        // By default a category's label sits in the middle of its interval; here it belongs
        // exactly at its value, where the grid line is.
        m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        m_axisY->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        QFont labelFont = font();
        labelFont.setPixelSize(figure.labelPixels);
        for (QCategoryAxis* axis : {m_axisX, m_axisY}) {
            axis->setLabelsFont(labelFont);
            axis->setLineVisible(false);
            axis->setGridLineColor(figure.gridColour);
        }
        m_axisY->setLabelsColor(figure.yLabelColour);
        m_axisX->setLabelsColor(figure.xLabelColour);
        chart->addAxis(m_axisX, Qt::AlignBottom);
        chart->addAxis(m_axisY, Qt::AlignLeft);
        // This covers the areas as well as the lines; an area left unattached would not share its
        // line's scale.
        for (QAbstractSeries* series : chart->series()) {
            series->attachAxis(m_axisX);
            series->attachAxis(m_axisY);
        }
        m_axisX->setRange(figure.minX, figure.maxX);
        m_axisY->setRange(figure.minY, figure.maxY);
        // QCategoryAxis ignores a label whose text it already has or whose value is not above the
        // previous one, so labels must come in rising order: 0, 50, 100 all appear, while in 0,
        // 100, 50 the last is lost.
        for (const ChartAxisLabel& label : figure.yLabels)
            m_axisY->append(label.text, label.value);
        setXLabels(figure.xLabels);
    }

    QWidget* surface() const override { return viewport(); }

    void setXLabels(const QList<ChartAxisLabel>& labels) override
    {
        // The old labels go first, since a text present in both sets would otherwise be refused
        // and stay at its old value. The loop runs over a returned list, so removing from the axis
        // does not disturb it.
        for (const QString& label : m_axisX->categoriesLabels())
            m_axisX->remove(label);
        for (const ChartAxisLabel& label : labels)
            m_axisX->append(label.text, label.value);
        // Done for each new set, as the new edge label may be wider or narrower. The margin
        // changes the plot's width, so positions obtained earlier may no longer hold.
        keepEdgeLabelInView(labels);
    }

    // The point is mapped through the axes of its own series and then into the view, which rounds
    // to whole pixels. An unknown curve or index gives (0, 0) rather than an error.
    QPointF positionOf(int curve, int index) const override
    {
        if (curve < 0 || curve >= m_lines.size() || index < 0 || index >= m_lines[curve]->count())
            return {};
        return mapFromScene(chart()->mapToPosition(m_lines[curve]->at(index), m_lines[curve]));
    }

    void onPointer(std::function<void(const QMouseEvent&)> pointer) override { m_pointer = std::move(pointer); }
    void onResized(std::function<void(int)> resized) override { m_resized = std::move(resized); }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QChartView::mousePressEvent(event);
        tell(*event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QChartView::mouseMoveEvent(event);
        tell(*event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QChartView::mouseReleaseEvent(event);
        tell(*event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The base class fits the chart to the new size before the caller hears of it.
        QChartView::resizeEvent(event);
        if (m_resized)
            m_resized(width());
    }

private:
    // A label on the axis's last value is centred on the plot's right edge: the chart keeps room
    // for its right half, which would otherwise be cut off by the view.
    void keepEdgeLabelInView(const QList<ChartAxisLabel>& labels)
    {
        const QFontMetrics metrics(m_axisX->labelsFont());
        int half = 0;
        // Only labels at or past the axis's maximum count, and the widest decides. Half the width
        // is rounded up: a label 31 pixels wide reserves 16.
        for (const ChartAxisLabel& label : labels) {
            if (label.value >= m_axisX->max())
                half = std::max(half, (metrics.horizontalAdvance(label.text) + 1) / 2);
        }
        // With no label at the edge this is zero, which also takes back room kept for an earlier
        // set.
        chart()->setMargins(QMargins(0, 0, half, 0));
    }

    // Calling an empty std::function throws, hence the test.
    void tell(const QMouseEvent& event) const
    {
        if (m_pointer)
            m_pointer(event);
    }

    // Not owned here: the chart deletes the lines and the two axes.
    QList<QSplineSeries*> m_lines;
    QCategoryAxis* m_axisX;
    QCategoryAxis* m_axisY;
    std::function<void(const QMouseEvent&)> m_pointer;
    std::function<void(int)> m_resized;
};

// The pie's view: sections set again in place, so that new values animate from the old ones.
class QtPieChart final : public QChartView, public PieChartEngine {
public:
    // The style is copied because slices are created later, in setSections(), and need it then.
    QtPieChart(QWidget* parent, const PieChartStyle& style)
        : QChartView(parent), PieChartEngine(this), m_style(style), m_series(new QPieSeries)
    {
        // The pie fills the plot, and since Qt measures the hole against the same plot, the hole's
        // size equals its share of the pie's radius.
        m_series->setPieSize(1.0);
        m_series->setHoleSize(style.holeShare);
        auto* chart = new QChart;
        chart->addSeries(m_series);
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(style.animationMs);
        setChart(chart);
        setRenderHint(QPainter::Antialiasing);
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(u"background: transparent;"_s);
    }

    QWidget* surface() const override { return viewport(); }

    // Matches sections to slices by place, so a reordered list changes the values of existing
    // slices instead of moving them.
    void setSections(const QList<PieChartSection>& sections) override
    {
        const QList<QPieSlice*> slices = m_series->slices();
        // remove() also deletes the slice. From five slices to three sections, places 4 and 3 go;
        // the list taken above still holds those two pointers, but the next loop stops at place 2
        // and never touches them. The signed index lets an empty pie skip the loop.
        for (qsizetype i = slices.size() - 1; i >= sections.size(); --i)
            m_series->remove(slices[i]);
        for (qsizetype i = 0; i < sections.size(); ++i) {
            QPieSlice* slice = i < slices.size() ? slices[i] : nullptr;
            if (!slice) {
                slice = new QPieSlice;
                // The look is set once per slice, at creation; value, colours and title are set
                // again below on each call.
                slice->setBorderWidth(m_style.gapWidth);
                slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
                slice->setLabelColor(m_style.titleColour);
                QFont font = slice->labelFont();
                font.setBold(m_style.titleBold);
                font.setPixelSize(m_style.titlePixels);
                slice->setLabelFont(font);
                // The place of the section when tapped: the sections may have changed since.
                QObject::connect(slice, &QPieSlice::clicked, this, [this, slice] {
                    if (m_tapped)
                        m_tapped(int(m_series->slices().indexOf(slice)));
                });
                // The series takes ownership. The slice enters with its default value of 0 and
                // receives the real one afterwards, so the animation has a start to grow from.
                m_series->append(slice);
            }
            const PieChartSection& section = sections[i];
            slice->setValue(section.value);
            slice->setColor(section.colour);
            slice->setBorderColor(section.gap);
            slice->setLabel(section.title);
            slice->setLabelVisible(!section.title.isEmpty());
        }
    }

    PieChartDrawn drawn() const override
    {
        PieChartDrawn drawn;
        drawn.holeShare = m_series->holeSize();
        drawn.animated = chart()->animationOptions().testFlag(QChart::SeriesAnimations);
        drawn.animationMs = chart()->animationDuration();
        // The plot area goes from chart to scene to view; the last step yields whole pixels.
        drawn.plot = mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
        // The angles are worked out by the series from the values: 1, 1 and 2 start at 0, 90 and
        // 180 degrees and span 90, 90 and 180.
        for (QPieSlice* slice : m_series->slices())
            drawn.sections.append({.title = slice->label(), .value = slice->value(), .colour = slice->color(),
                .gapWidth = double(slice->borderWidth()), .titleColour = slice->labelColor(), .titleBold = slice->labelFont().bold(),
                .titleVisible = slice->isLabelVisible(), .startAngle = slice->startAngle(), .angleSpan = slice->angleSpan()});
        return drawn;
    }

    void onSectionTapped(std::function<void(int)> tapped) override { m_tapped = std::move(tapped); }

private:
    PieChartStyle m_style;
    // Owned by the chart once added to it, and so valid as long as the view.
    QPieSeries* m_series;
    std::function<void(int)> m_tapped;
};

// The parent owns the result. The interface's destructor is protected, so a caller cannot delete
// the view through the returned pointer.
LineChartEngine* createLineChart(QWidget* parent, const LineChartFigure& figure)
{
    return new QtLineChart(parent, figure);
}

PieChartEngine* createPieChart(QWidget* parent, const PieChartStyle& style)
{
    return new QtPieChart(parent, style);
}

// Filled by position, so the order must match the fields of ChartEngineCalls.
constexpr ChartEngineCalls kCalls{&createLineChart, &createPieChart};

} // namespace
} // namespace quorvane

// C linkage keeps the name unmangled, so it can be looked up by its plain text. The table is
// static: the caller must not free it, and it is valid only while the module stays loaded.
extern "C" const quorvane::ChartEngineCalls* quorvane_chart_engine()
{
    return &quorvane::kCalls;
}
