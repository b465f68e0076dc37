/*
 * Turns one Inputs snapshot into table cells, header texts, colours and fonts. setInputs replaces
 * the whole snapshot under a model reset, and the other methods compute their answers from it on
 * demand, so nothing here is cached. Model column 0 is the tick box, which shifts the visible
 * columns by one: model column n is columns[n - 1]. cellText builds the full text of a cell, with
 * a line break before any second line, and data splits it between the display and second-line
 * roles.
 */
#include "finance/ui/InvoiceTableModel.h"

#include "finance/lists/InvoiceAmountConversion.h"

#include "finance/api/FinanceDocuments.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/ui/InvoiceStatusMenu.h"

#include "core/util/SofiaTime.h"
#include "core/ui/GenericTable.h"
#include "core/ui/PlainToolTip.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kNone = u"—"_s;

QString dayText(const std::optional<Instant>& date)
{
    // A missing date shows as a dash; a present one becomes its calendar day in Sofia, which can
    // differ from the UTC day near midnight.
    return date ? sofiaCalendarDay(*date).toString(u"dd.MM.yyyy"_s) : kNone;
}

QColor mixed(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

void InvoiceTableModel::setInputs(Inputs inputs)
{
    // The reset brackets the swap because rows and columns may both change in number; views drop
    // their indexes instead of using them on the new lists.
    beginResetModel();
    m_inputs = std::move(inputs);
    endResetModel();
}

QString InvoiceTableModel::columnId(int column) const
{
    // The upper bound is inclusive because of the shift: with 13 columns, model column 13 is valid
    // and reads columns[12].
    return column <= 0 || column > m_inputs.columns.size() ? QString() : m_inputs.columns[column - 1].id;
}

int InvoiceTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_inputs.rows.size());
}

int InvoiceTableModel::columnCount(const QModelIndex& parent) const
{
    // The extra column is the tick box. A valid parent gives zero here and in rowCount, since a
    // table has no child rows.
    return parent.isValid() ? 0 : int(m_inputs.columns.size()) + 1;
}

QColor InvoiceTableModel::rowBackground(const Invoice& row, int index, bool selected, bool dark)
{
    // The order of the checks is the precedence: a selected note loses its tint, and a tinted note
    // takes no zebra colour.
    if (selected)
        return dark ? QColor(0x1E3A5F) : QColor(0xE3F2FD);
    switch (documentKind(row)) {
    case FinanceDocumentTableType::creditNote: return mixed(QColor(0xD32F2F), dark ? 0.20 : 0.08);
    case FinanceDocumentTableType::debitNote: return mixed(QColor(0x388E3C), dark ? 0.20 : 0.08);
    case FinanceDocumentTableType::invoice: break;
    }
    // The index counts from zero, so the second, fourth and later even-numbered rows on screen are
    // coloured. The invalid colour returned for the others makes data leave the background unset.
    if (index % 2 == 1)
        return dark ? QColor(0x1A1F26) : QColor(0xF8FAFC);
    return {};
}

QColor InvoiceTableModel::documentTypeColour(const Invoice& row, bool dark)
{
    // The dark theme's lighter red and green: the deep ones sank into its selected row's blue.
    switch (documentKind(row)) {
    case FinanceDocumentTableType::creditNote: return dark ? QColor(0xEF9A9A) : QColor(0xD32F2F);
    case FinanceDocumentTableType::debitNote: return dark ? QColor(0x81C784) : QColor(0x388E3C);
    case FinanceDocumentTableType::invoice: break;
    }
    return {};
}

QString InvoiceTableModel::cellText(const Invoice& row, const InvoiceTableColumn& column) const
{
    if (column.id == u"dueDate") {
        // The callback, when set, decides the due date; otherwise the row's own date is shown. The
        // same fallback is used for the status colour in data, so the two must stay in step.
        QString text = dayText(m_inputs.dueDateOf ? m_inputs.dueDateOf(row) : std::optional<Instant>(row.dueDate));
        if (row.paymentTermStartDate)
            text += u'\n' + TextPair{"Payment-term start", "Начало на срока"}.pick(m_inputs.language) + u": "_s
                + dayText(row.paymentTermStartDate);
        return text;
    }
    if (column.id == u"paymentType")
        return paymentTypeLabel(m_inputs.paymentTypeOf ? m_inputs.paymentTypeOf(row) : row.paymentType, m_inputs.language);
    if (column.id == u"status")
        return invoiceStatusLabel(row.status, m_inputs.language) + u" ▾"_s;
    if (column.id == u"documentType") {
        QString text = documentKindLabel(row, m_inputs.language);
        if (const auto original = noteOriginalInvoiceNumber(row))
            text += u'\n' + TextPair{"Original: ", "Оригинал: "}.pick(m_inputs.language) + *original;
        return text;
    }
    if (column.id == u"subtotal" || column.id == u"total") {
        const bool net = column.id == u"subtotal";
        const double own = net ? row.subtotal() : invoiceGrossAmount(row);
        QString text = formatInvoiceTableMoney(row.currency, own);
        // Without a base currency, or when the row is already in it, the amount stays on a single
        // line.
        if (!m_inputs.baseCurrency.isEmpty() && row.currency != m_inputs.baseCurrency) {
            const std::optional<double> converted =
                m_inputs.conversions ? m_inputs.conversions->amount(row, column.id) : std::nullopt;
            text += u'\n' + formatInvoiceTableMoney(m_inputs.baseCurrency, converted.value_or(net ? 0.0 : own));
        }
        return text;
    }
    return column.cellText(row);
}

QVariant InvoiceTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_inputs.rows.size())
        return {};
    const Invoice& row = m_inputs.rows[index.row()];
    // A row without an id cannot be in the selected set, so it shows as unticked.
    const bool selected = row.id && m_inputs.selected.contains(*row.id);
    if (role == Qt::BackgroundRole) {
        const QColor background = rowBackground(row, index.row(), selected, m_inputs.dark);
        return background.isValid() ? QVariant(background) : QVariant();
    }
    // Answered before the column is looked at, so a delegate can ask this of any cell in the row,
    // the tick box included.
    if (role == tableRowRoles::selected)
        return selected;
    if (index.column() == 0)
        return role == Qt::CheckStateRole ? QVariant(selected ? Qt::Checked : Qt::Unchecked) : QVariant();
    const InvoiceTableColumn& column = m_inputs.columns[index.column() - 1];
    switch (role) {
    case Qt::DisplayRole:
        // A second line (the original invoice, the payment-term start) is drawn smaller below.
        return cellText(row, column).section(u'\n', 0, 0);
    // Takes everything after the first line break: "A\nB" shows "A" and yields "B" here, while a
    // one-line text yields an empty string.
    case tableRowRoles::secondLine:
        return cellText(row, column).section(u'\n', 1);
    case Qt::ToolTipRole:
        return plainToolTip(cellText(row, column));
    case Qt::ForegroundRole:
        if (column.id == u"documentType") {
            // An ordinary invoice has no colour of its own, so it passes the checks below and ends
            // with the view's default.
            if (const QColor colour = documentTypeColour(row, m_inputs.dark); colour.isValid())
                return colour;
        }
        if (column.id == u"status")
            return dueAwareStatusColor(row.status, m_inputs.dueDateOf ? m_inputs.dueDateOf(row) : std::optional(row.dueDate),
                m_inputs.now);
        if (column.id == u"paymentType") {
            const PaymentType type = m_inputs.paymentTypeOf ? m_inputs.paymentTypeOf(row) : row.paymentType;
            return type == PaymentType::debit ? QColor(0x4CAF50) : QColor(0xF44336);
        }
        return {};
    case Qt::DecorationRole:
        if (column.id == u"status") {
            // The status dot, in the label's colour.
            const int size = invoiceStatusCellMetrics(m_inputs.zoom).dot;
            QPixmap dot(size, size);
            dot.fill(Qt::transparent);
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // Asks this same method for the foreground, so a change to the status colour rule
            // reaches the dot and the label together.
            painter.setBrush(data(index, Qt::ForegroundRole).value<QColor>());
            painter.drawEllipse(dot.rect());
            return dot;
        }
        return {};
    case Qt::FontRole:
        if (column.id == u"invoiceNumber" || column.id == u"total") {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (column.id == u"documentType" || column.id == u"dueDate") {
            QFont semibold;
            semibold.setWeight(QFont::DemiBold);
            return semibold;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::CheckState invoiceHeaderCheckState(const QList<Invoice>& shown, const QSet<QString>& selected)
{
    int ids = 0;
    int ticked = 0;
    for (const Invoice& row : shown) {
        if (!row.id)
            continue;
        ++ids;
        if (selected.contains(*row.id))
            ++ticked;
    }
    // Of three shown rows, one without an id and two selected, ids and ticked are both 2 and the
    // box is ticked. Requiring ids above 0 keeps an empty table unticked. Selected ids that are
    // not among the shown rows do not count.
    if (ids > 0 && ticked == ids)
        return Qt::Checked;
    return ticked > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

QVariant InvoiceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
        switch (invoiceHeaderCheckState(m_inputs.rows, m_inputs.selected)) {
        case Qt::Checked: return u"☑"_s;
        case Qt::PartiallyChecked: return u"⊟"_s;
        default: return u"☐"_s;
        }
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section <= 0 || section > m_inputs.columns.size())
        return {};
    const InvoiceTableColumn& column = m_inputs.columns[section - 1];
    QString text = column.title;
    // The filter mark goes before the sort arrow, so a filtered column sorted downwards reads
    // "Total ⏷ ↓".
    if (m_inputs.filteredColumns.contains(column.id))
        text += u" ⏷"_s;
    if (m_inputs.sortColumn == column.id)
        text += m_inputs.ascending ? u" ↑"_s : u" ↓"_s;
    return text;
}

Qt::ItemFlags InvoiceTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Cells are not selectable in Qt's sense; selection here is the set of ids in the inputs. The
    // class overrides no setData, so a new tick reaches the model through setInputs.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

} // namespace quorvane
