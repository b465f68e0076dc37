#include "finance/ui/InvoiceEditorPage.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceEditorPageParts.h"
#include "finance/ui/InvoiceLineItemRow.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/InvoiceTotalsPanel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace invoiceEditorPageParts;

QWidget* InvoiceEditorPage::buildLines(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFrame* box = pageCard(parent, "invoiceLineItemsSection");
    auto* column = new QVBoxLayout(box);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(pageHeading(strings(financeSharedTexts::lineItems), box), 1);
    // A raised button, its label in primary: the plus with it, not in the colour on a filled button.
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.primary, 18), strings(financeSharedTexts::addItem), box);
    add->setObjectName(u"invoiceAddItemButton"_s);
    connect(add, &QPushButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { addLine(); }); });
    titleRow->addWidget(add);
    column->addLayout(titleRow);

    // The settings bar: one unit for every line, and the document currency among the eleven
    // offered, with the company's own currency and the document's ahead of them.
    m_settingsBar = new LineItemSettingsBar(lineItemSettingsUnit(m_fields->lineItems), m_fields->selectedCurrency,
        m_fields->homeCurrency,
        [this](InvoiceQuantityType unit) { setUnitForAllLines(unit); },
        [this](const QString& code) { selectCurrency(code); }, box);
    column->addWidget(m_settingsBar);

    // The heading and the rows, framed as one table.
    auto* table = new InvoiceLineTable(box);
    column->addWidget(table);
    QWidget* heading = InvoiceLineItemRow::makeHeading({u"#"_s, strings(commonTexts::type), strings(commonTexts::description),
                                                           strings(commonTexts::quantity), strings(financeSharedTexts::unitPrice),
                                                           strings(commonTexts::amount)},
        table);
    table->addRow(heading);
    // A price or quantity longer than its column widens that column in every row and the heading:
    // a cell too narrow for its figure showed its end with the first digits cut away.
    const auto fitColumns = [this, heading = QPointer<QWidget>(heading)] {
        InvoiceLineItemRow::fitFigureColumns(heading, m_lineRows);
    };
    const QList<LineItemDraft>& drafts = m_fields->lineItems;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        InvoiceLineItemRow::Setup row;
        row.line = drafts[i];
        row.index = i;
        row.currency = m_fields->selectedCurrency;
        row.paymentType = m_fields->paymentType;
        row.canMoveUp = i > 0;
        row.canMoveDown = i < drafts.size() - 1;
        row.makeCategoryField = [this](std::optional<QString> current, PaymentType paymentType,
                                    std::function<void(const QString&)> picked, QWidget* parent) {
            return fieldViews().makeCategoryField(std::move(current), paymentType, std::move(picked), parent);
        };
        auto* lineRow = new InvoiceLineItemRow(std::move(row), table);
        connect(lineRow, &InvoiceLineItemRow::lineChanged, this, [this](qsizetype index, const LineItemDraft& line) {
            replaceLine(index, line);
        });
        connect(lineRow, &InvoiceLineItemRow::removeRequested, this, [this](qsizetype index) { removeLine(index); });
        connect(lineRow, &InvoiceLineItemRow::moveRequested, this, [this](qsizetype from, qsizetype to) { moveLine(from, to); });
        connect(lineRow, &InvoiceLineItemRow::figureWidthsChanged, this, fitColumns);
        m_lineRows.append(lineRow);
        table->addRow(lineRow);
    }
    fitColumns();
    return box;
}

QWidget* InvoiceEditorPage::buildTotals(QWidget* parent)
{
    auto* panel = new InvoiceTotalsPanel(*m_fields,
        [this](QString from, QString to, double amount) { return editorWork().convert(std::move(from), std::move(to), amount); },
        parent);
    m_totals = panel;
    return panel;
}

void InvoiceEditorPage::refreshTotals()
{
    if (m_totals)
        m_totals->refresh();
}

} // namespace quorvane
