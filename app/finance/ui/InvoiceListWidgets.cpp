/*
 * Shows the figures of the invoice list in a bar and a document's status as a coloured chip. The
 * bar starts empty and is filled by setTotals, which throws away the previous figures and builds
 * new ones on each call. The chip is fixed once built, so a changed status needs a new chip.
 */
#include "finance/ui/InvoiceListWidgets.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceListWidgetsParts.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace invoiceListTexts {
constexpr TextPair invoices{"Invoices", "Фактури"};
} // namespace invoiceListTexts

using invoiceListWidgetsParts::plainLabel;
using invoiceListWidgetsParts::weighted;

} // namespace

InvoiceTotalsBar::InvoiceTotalsBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"invoiceTotalsBar"_s);
    // The figures wrap onto a second line where the list is narrow, never over each other.
    m_row = new FlowLayout(this, 12);
    m_row->setContentsMargins(12, 8, 12, 8);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setStyleSheet(u"#invoiceTotalsBar { border-bottom: 1px solid %1; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
}

// Can be called as often as the totals or the selection change. Language and theme are read anew
// each time, so the figures take up a change of either at the next call.
void InvoiceTotalsBar::setTotals(const InvoiceTotals& totals, bool selection)
{
    // The old figures must go first: they would otherwise stay beside the new ones, and the
    // divider check below would put a line before the first figure.
    clearLayoutNow(m_row);
    const AppStrings& strings = AppStrings::of(parentWidget() ? parentWidget() : this);
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
    // Adds one figure: icon, label and, if given, a value. The box keeps these together, so the
    // flow layout wraps whole figures and does not part a label from its value.
    const auto item = [&](char16_t glyph, const QString& label, const QString& value, const char* name) {
        auto* box = new QWidget(this);
        box->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* icon = new MaterialIconLabel(glyph, 18, box);
        icon->setColor(theme.scheme.primary);
        layout->addWidget(icon);
        QLabel* l = plainLabel(label, "totalsLabel", box);
        // Fixing the minimum at the full text width keeps the label from being squeezed, so a
        // narrow bar wraps instead.
        l->setMinimumWidth(l->sizeHint().width());
        layout->addWidget(l);
        if (!value.isEmpty()) {
            QLabel* v = plainLabel(value, "totalsValue", box);
            v->setFont(weighted(v->font(), QFont::DemiBold));
            // Measured after the heavier font is set, since that text can be wider than in the
            // normal weight.
            v->setMinimumWidth(v->sizeHint().width());
            layout->addWidget(v);
        }
        // A divider goes before each figure but the first, so four figures get three dividers.
        if (m_row->count() > 0) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::VLine);
            m_row->addWidget(divider);
        }
        m_row->addWidget(box);
    };
    // A selection puts the number and the word into one label with no separate value, and no blank
    // is added between them. The full list shows its name as the label and the count as the value.
    if (selection)
        item(materialIcon::checkCircle, QString::number(totals.count) + strings(commonTexts::selected), {}, "totalsCount");
    else
        item(materialIcon::receipt, strings(invoiceListTexts::invoices), QString::number(totals.count), "totalsCount");
    // One currency is written after all three amounts, so the totals passed in must be in a single
    // currency.
    const auto money = [&](double amount) { return formatMoney(amount) + u' ' + totals.currency; };
    item(materialIcon::payments, strings(commonTexts::netAmount), money(totals.net), "totalsNet");
    item(materialIcon::percent, strings(commonTexts::totalVat), money(totals.vat), "totalsVat");
    item(materialIcon::accountBalanceWallet, strings(commonTexts::totalRevenue) + strings(commonTexts::grossSuffix), money(totals.gross), "totalsGross");
}

InvoiceStatusChip::InvoiceStatusChip(InvoiceStatus status, const QColor& colour, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"invoiceStatusChip"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    // A cancelled document's chip is black half seen through; on the dark theme's cards, where
    // black vanished, its light text colour half seen through.
    const AppTheme& theme = themeOf(parent ? parent : this);
    // Both branches use the same opacity, 138 of 255 or about 54 percent; withAlpha takes it as a
    // fraction, QColor as a whole number.
    const QColor cancelledGround = theme.isDark() ? withAlpha(theme.scheme.onSurface, 138 / 255.0) : QColor(0, 0, 0, 138);
    // For a cancelled document the colour passed in is ignored.
    const QColor background = status == InvoiceStatus::cancelled ? cancelledGround : colour;
    setStyleSheet(u"#invoiceStatusChip { background: %1; border-radius: 12px; }"_s.arg(cssColor(background)));
    // The side margins of 10 leave at most 100 pixels for the text, and longer status names wrap
    // onto another line.
    setMaximumWidth(120);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    QLabel* label = plainLabel(invoiceStatusLabel(status, strings.language()), "invoiceStatusChipText", this);
    QFont font = weighted(label->font(), QFont::Bold);
    font.setPixelSize(12);
    label->setFont(font);
    label->setWordWrap(true);
    // The text is white on both themes, so a colour passed in has to be dark enough to carry it.
    label->setStyleSheet(u"color: white;"_s);
    layout->addWidget(label);
}

} // namespace quorvane
