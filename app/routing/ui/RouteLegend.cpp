/*
 * Rebuilds a row of legend entries from a list, each entry being a small widget with a painted
 * colour sample beside a text label. The sample reads the same colour constants as the map's
 * lines, so a change to those constants reaches both.
 */
#include "routing/ui/RouteLegend.h"

#include "core/ui/FlowLayout.h"
#include "core/ui/ScreenState.h"
#include "routing/ui/RouteMapDrawing.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using routeMapViewParts::scaledFont;

// A 24 × 10 sample of a line colour with its outline.
class RouteLegendItem : public QWidget {
public:
    RouteLegendItem(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected) { setFixedSize(24, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_selected ? 6.5 : 5.5;
        const QColor outline = m_selected ? routeMapColors::selectedOutline : routeMapColors::alternativeOutline;
        const QColor fill = m_selected ? routeMapColors::selected : routeMapColors::alternative;
        // The bar keeps 1 px free at each side for the outline. At height 10 a 6.5 px bar starts
        // at 1.75 and a 5.5 px bar at 2.25, so both sit centred.
        const QRectF bar(1, (height() - width) / 2, this->width() - 2, width);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(bar, width / 2, width / 2);
    }

private:
    bool m_selected;
};

} // namespace

RouteLegend::RouteLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"routeLegend"_s);
    new FlowLayout(this, 14);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void RouteLegend::setEntries(const QList<RouteLegendEntry>& entries)
{
    // The old entries go first, so an empty list leaves the legend blank.
    clearLayoutNow(layout());
    for (const RouteLegendEntry& entry : entries) {
        auto* row = new QWidget(this);
        row->setObjectName(u"routeLegendEntry"_s);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 3, 0, 3);
        rowLayout->setSpacing(6);
        // Every kind other than alternatives takes the selected colours, including one added
        // later.
        const bool selected = entry.kind != RouteLegendEntry::Kind::alternatives;
        rowLayout->addWidget(new RouteLegendItem(selected, row));
        auto* label = new QLabel(entry.label, row);
        // Markup in a label is shown as typed.
        label->setTextFormat(Qt::PlainText);
        label->setFont(scaledFont(label->font(), 0.85));
        rowLayout->addWidget(label);
        layout()->addWidget(row);
    }
}

} // namespace quorvane
