#include "work_orders/ui/TripStatusChip.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/views/TripStatusLook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {
constexpr int kDot = 6;

// The text in at most two lines of `width`, the second cut with an ellipsis.
QString twoLines(const QString& text, const QFont& font, int width)
{
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    // A one-word label narrower than its column breaks inside the word rather than overflow.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return text;
    }
    first.setLineWidth(width);
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    if (rest >= text.size())
        return text;
    const QFontMetrics metrics(font);
    return text.left(rest).trimmed() + u'\n' + metrics.elidedText(text.mid(rest).trimmed(), Qt::ElideRight, width);
}
} // namespace

TripStatusChip::TripStatusChip(TripStatus status, QWidget* parent) : QWidget(parent), m_status(status)
{
    setObjectName(QStringLiteral("tripStatusChip"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kDot + 6, 0, 0, 0);
    row->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("tripStatusChipLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(m_label);
    refresh();
}

void TripStatusChip::setStatus(TripStatus status)
{
    m_status = status;
    refresh();
}

QString TripStatusChip::text() const
{
    return m_label->text();
}

QSize TripStatusChip::sizeHint() const
{
    // As wide as the whole label on one line, whatever the label shows now: a label cut to the
    // width of a shorter one (the status or the language changed) would otherwise keep the chip at
    // that width and never be given the room to show whole again.
    QSize hint = QWidget::sizeHint();
    const int whole = kDot + 6 + int(std::ceil(QFontMetricsF(m_label->font()).horizontalAdvance(m_full)));
    hint.setWidth(std::max(hint.width(), whole));
    return hint;
}

void TripStatusChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void TripStatusChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QString shown = twoLines(m_full, m_label->font(), width() - (kDot + 6));
    if (shown != m_label->text())
        m_label->setText(shown);
}

void TripStatusChip::refresh()
{
    QFont font = themeOf(this).font(TextStyleRole::labelSmall);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_full = tripStatusLabel(m_status, AppStrings::of(this).language());
    const QColor colour = tripStatusColor(m_status, AppPalette::of(this));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_label->setPalette(palette);
    m_label->setText(twoLines(m_full, m_label->font(), width() - (kDot + 6)));
    updateGeometry();
    update();
}

void TripStatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tripStatusColor(m_status, AppPalette::of(this)));
    // Beside the label's first line, where the label centres its text in a taller chip.
    const int lineHeight = QFontMetrics(m_label->font()).height();
    const int textTop = m_label->y() + std::max(0, (m_label->height() - m_label->sizeHint().height()) / 2);
    painter.drawEllipse(QRectF(0, textTop + (lineHeight - kDot) / 2.0, kDot, kDot));
}

} // namespace quorvane
