#include "finance/ui/FinanceDisplayRows.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace quorvane {

namespace {
namespace financeDisplayRowsTexts {
constexpr TextPair sourceDocuments{"View source documents", "Преглед на изходните документи"};
constexpr TextPair noInvoices{"No invoices yet", "Все още няма фактури"};
constexpr TextPair firstInvoice{"Create your first invoice to get started", "Създайте първата си фактура за да започнете"};
} // namespace financeDisplayRowsTexts

constexpr char16_t receiptIcon = 0xe8b0;

QLabel* plain(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

bool labelValueSideBySide(double width, double scaledSixteenPx)
{
    return width >= 360 && (scaledSixteenPx <= 24 || width >= 600);
}

// ---------------------------------------------------------------------------------------------
LabelValueRow::LabelValueRow(const QString& label, const QString& value, std::optional<QFont> labelFont,
                             std::optional<QFont> valueFont, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labelValueRow"));
    m_label = plain(label, "labelValueLabel", this);
    m_value = plain(value, "labelValueValue", this);
    if (labelFont)
        m_label->setFont(*labelFont);
    if (valueFont)
        m_value->setFont(*valueFont);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* part : {m_label, m_value}) {
        part->setWordWrap(true);
        part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_label, 1);
    m_layout->addWidget(m_value, 1);
    arrange();
}

void LabelValueRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void LabelValueRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrange();
}

void LabelValueRow::arrange()
{
    // What the user's text size makes of a 16 px font.
    const double scale = font().pointSizeF() / QApplication::font().pointSizeF();
    m_sideBySide = labelValueSideBySide(width(), 16.0 * scale);
    m_layout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(m_sideBySide ? 8 : 4);
}

// ---------------------------------------------------------------------------------------------
SourceDocumentsLink::SourceDocumentsLink(std::function<void()> onTap, QWidget* child, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("sourceDocumentsLink"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppStrings::of(parent ? parent : this)(financeDisplayRowsTexts::sourceDocuments));
    setMinimumHeight(44);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    child->setParent(this);
    layout->addWidget(child, 0, Qt::AlignVCenter);
}

void SourceDocumentsLink::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// ---------------------------------------------------------------------------------------------
NoInvoicesYetView::NoInvoicesYetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noInvoicesYetView"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto* icon = new MaterialIconLabel(receiptIcon, 64, this);
    icon->setColor(theme.scheme.onSurfaceVariant);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = plain(strings(financeDisplayRowsTexts::noInvoices), "noInvoicesTitle", this);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* hint = plain(strings(financeDisplayRowsTexts::firstInvoice), "noInvoicesHint", this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
}

} // namespace quorvane
