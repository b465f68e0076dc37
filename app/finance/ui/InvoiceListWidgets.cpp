#include "finance/ui/InvoiceListWidgets.h"

#include "core/ui/FlowLayout.h"

#include "core/ui/ModalDialogs.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoicingScreenModel.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QPushButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace invoiceListTexts {
constexpr TextPair invoices{"Invoices", "Фактури"};
constexpr TextPair selected{" selected", " избрани"};
constexpr TextPair net{"Net Amount", "Сума без ДДС"};
constexpr TextPair vat{"Total VAT", "Общо ДДС"};
constexpr TextPair gross{"Total Revenue", "Общи приходи"};
constexpr TextPair grossSuffix{" (gross)", " (брутно)"};
constexpr TextPair tableView{"Table View", "Таблична форма"};
constexpr TextPair gridView{"Grid View", "Мрежова форма"};
constexpr TextPair issueDate{"Issue Date", "Дата на издаване"};
constexpr TextPair more{"More", "Още"};
constexpr TextPair invoice{"Invoice ", "Фактура "};
} // namespace invoiceListTexts

constexpr char16_t paymentsGlyph = 0xef63;
constexpr char16_t percentGlyph = 0xeb58;
constexpr char16_t walletGlyph = 0xe850;
constexpr char16_t tableViewGlyph = 0xf101;
constexpr char16_t gridGlyph = 0xe9b0;

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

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

void InvoiceTotalsBar::setTotals(const InvoiceTotals& totals, bool selection)
{
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppStrings& strings = AppStrings::of(parentWidget() ? parentWidget() : this);
    const AppTheme& theme = themeOf(parentWidget() ? parentWidget() : this);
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
        l->setMinimumWidth(l->sizeHint().width());
        layout->addWidget(l);
        if (!value.isEmpty()) {
            QLabel* v = plainLabel(value, "totalsValue", box);
            v->setFont(weighted(v->font(), QFont::DemiBold));
            v->setMinimumWidth(v->sizeHint().width());
            layout->addWidget(v);
        }
        if (m_row->count() > 0) {
            auto* divider = new QFrame(this);
            divider->setFrameShape(QFrame::VLine);
            m_row->addWidget(divider);
        }
        m_row->addWidget(box);
    };
    if (selection)
        item(materialIcon::checkCircle, QString::number(totals.count) + strings(invoiceListTexts::selected), {}, "totalsCount");
    else
        item(materialIcon::receipt, strings(invoiceListTexts::invoices), QString::number(totals.count), "totalsCount");
    const auto money = [&](double amount) { return formatMoney(amount) + u' ' + totals.currency; };
    item(paymentsGlyph, strings(invoiceListTexts::net), money(totals.net), "totalsNet");
    item(percentGlyph, strings(invoiceListTexts::vat), money(totals.vat), "totalsVat");
    item(walletGlyph, strings(invoiceListTexts::gross) + strings(invoiceListTexts::grossSuffix), money(totals.gross), "totalsGross");
}

InvoiceStatusChip::InvoiceStatusChip(InvoiceStatus status, const QColor& colour, QWidget* parent) : QFrame(parent)
{
    setObjectName(u"invoiceStatusChip"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const QColor background = status == InvoiceStatus::cancelled ? QColor(0, 0, 0, 138) : colour;
    setStyleSheet(u"#invoiceStatusChip { background: %1; border-radius: 12px; }"_s.arg(cssColor(background)));
    setMaximumWidth(120);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    QLabel* label = plainLabel(invoiceStatusLabel(status, strings.language()), "invoiceStatusChipText", this);
    QFont font = weighted(label->font(), QFont::Bold);
    font.setPixelSize(12);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(u"color: white;"_s);
    layout->addWidget(label);
}

InvoiceViewToggle::InvoiceViewToggle(InvoiceViewModeController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"invoiceViewToggle"_s);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto segment = [&](const char* name, char16_t glyph, InvoiceViewMode mode) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(materialIconOf(glyph, theme.scheme.primary, 18));
        connect(button, &QToolButton::clicked, this, [this, mode] {
            m_controller.setMode(mode);
            follow();
        });
        layout->addWidget(button);
        return button;
    };
    m_table = segment("invoiceTableViewButton", tableViewGlyph, InvoiceViewMode::table);
    m_grid = segment("invoiceGridViewButton", gridGlyph, InvoiceViewMode::grid);
    connect(&controller, &InvoiceViewModeController::changed, this, &InvoiceViewToggle::follow);
    reword();
    follow();
}

void InvoiceViewToggle::reword()
{
    const AppStrings& strings = AppStrings::of(this);
    m_table->setText(strings(invoiceListTexts::tableView));
    m_grid->setText(strings(invoiceListTexts::gridView));
}

void InvoiceViewToggle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        reword();
}

void InvoiceViewToggle::follow()
{
    m_table->setChecked(m_controller.mode() == InvoiceViewMode::table);
    m_grid->setChecked(m_controller.mode() == InvoiceViewMode::grid);
}

InvoiceListCard::InvoiceListCard(const Invoice& row, std::optional<Instant> dueDate, bool showDueLabel, Instant now,
    std::function<void()> onOpen, QWidget* parent)
    : QFrame(parent), m_onOpen(std::move(onOpen))
{
    setObjectName(u"invoiceListCard"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setStyleSheet(u"#invoiceListCard { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    auto* text = new QVBoxLayout;
    const bool note = isNoteRow(row);
    QLabel* title = plainLabel(note ? documentKindLabel(row, strings.language()) + u" · "_s + row.invoiceNumber
                                    : strings(invoiceListTexts::invoice) + row.invoiceNumber,
        "invoiceCardTitle", this);
    title->setFont(weighted(title->font(), QFont::Bold));
    text->addWidget(title);
    text->addWidget(plainLabel(row.clientName, "invoiceCardClient", this));
    QString details = formatInvoiceTableMoney(row.currency, invoiceGrossAmount(row));
    if (const auto original = noteOriginalInvoiceNumber(row))
        details += u" · "_s + *original;
    if (showDueLabel && dueDate)
        if (const auto due = invoiceDueLabel(row.status, *dueDate, now, strings.language()))
            details += u' ' + *due;
    QLabel* detailLabel = plainLabel(details, "invoiceCardDetails", this);
    text->addWidget(detailLabel);
    layout->addLayout(text, 1);
    m_statusChip = new InvoiceStatusChip(row.status, dueAwareStatusColor(row.status, dueDate, now), this);
    layout->addWidget(m_statusChip, 0, Qt::AlignTop);
}

void InvoiceListCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed.start();
    QFrame::mousePressEvent(event);
}

void InvoiceListCard::mouseReleaseEvent(QMouseEvent* event)
{
    const bool held = m_pressed.isValid() && m_pressed.elapsed() >= 500;
    m_pressed.invalidate();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        if (!held && m_onStatusTapped && m_statusChip && m_statusChip->geometry().contains(event->position().toPoint()))
            m_onStatusTapped(m_statusChip->mapTo(window(), m_statusChip->rect().bottomLeft()));
        else if (held && m_onShowActions)
            m_onShowActions();
        else if (m_onOpen)
            m_onOpen();
    }
    QFrame::mouseReleaseEvent(event);
}

void InvoiceListCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_onShowActions) {
        m_onShowActions();
        event->accept();
        return;
    }
    QFrame::contextMenuEvent(event);
}

InvoiceActionsSheet::InvoiceActionsSheet(const Invoice& row, const QColor& statusColour, const QList<RowMenuEntry>& entries,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"invoiceActionsSheet"_s);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QFrame(this);
    header->setObjectName(u"invoiceActionsSheetHeader"_s);
    header->setFrameShape(QFrame::StyledPanel);
    auto* headerRow = new QHBoxLayout(header);
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainLabel(row.clientName, "invoiceActionsSheetClient", header));
    QLabel* amount = plainLabel(formatInvoiceTableMoney(row.currency, invoiceGrossAmount(row)), "invoiceActionsSheetAmount", header);
    QPalette primary = amount->palette();
    primary.setColor(QPalette::WindowText, theme.scheme.primary);
    amount->setPalette(primary);
    amount->setFont(weighted(amount->font(), QFont::DemiBold));
    texts->addWidget(amount);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(new InvoiceStatusChip(row.status, statusColour, header), 0, Qt::AlignTop);
    column->addWidget(header);
    for (const RowMenuEntry& entry : entries) {
        auto* tile = new QPushButton(entry.text, this);
        tile->setObjectName(u"sheetAction_"_s + entry.key);
        tile->setFlat(true);
        tile->setMinimumHeight(44);
        tile->setStyleSheet(u"text-align: left; padding: 8px;"_s);
        if (entry.destructive) {
            QPalette red = tile->palette();
            red.setColor(QPalette::ButtonText, theme.scheme.error);
            tile->setPalette(red);
        }
        connect(tile, &QPushButton::clicked, this, [this, key = entry.key] { finishEnclosingSheet(this, key); });
        column->addWidget(tile);
    }
}

InvoiceFilterChips::InvoiceFilterChips(const CompactListFilters& filters, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"invoiceFilterChips"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    struct Chip {
        QString text;
        std::optional<QColor> colour;
        void (InvoiceFilterChips::*closed)();
        const char* name;
    };
    QList<Chip> chips;
    if (filters.status)
        chips.append({invoiceStatusLabel(*filters.status, strings.language()), invoiceFilterChipColour(*filters.status),
            &InvoiceFilterChips::statusCleared, "statusFilterChip"});
    if (filters.dateRange) {
        const auto day = [](Instant i) { return i.isUtc() ? sofiaCalendarDay(i) : dayOf(i); };
        const QDate from = day(filters.dateRange->start);
        const QDate to = day(filters.dateRange->end);
        chips.append({u"%1/%2 - %3/%4"_s.arg(from.day()).arg(from.month()).arg(to.day()).arg(to.month()), std::nullopt,
            &InvoiceFilterChips::dateRangeCleared, "dateFilterChip"});
    }
    if (filters.sortField == InvoiceMobileSortField::issueDate)
        chips.append({strings(invoiceListTexts::issueDate), std::nullopt, &InvoiceFilterChips::sortCleared, "sortFilterChip"});
    if (chips.size() > 2) {
        const qsizetype hidden = chips.size() - 2;
        chips = chips.mid(0, 2);
        chips.append({u"+"_s + QString::number(hidden) + u' ' + strings(invoiceListTexts::more).toLower(), std::nullopt,
            &InvoiceFilterChips::moreRequested, "moreFilterChip"});
    }
    for (const Chip& chip : chips) {
        const QColor colour = chip.colour.value_or(QColor(0x334155));
        const QColor shown = chip.colour ? colour : (theme.isDark() ? theme.scheme.onSurface : colour);
        auto* box = new QFrame(this);
        box->setObjectName(QString::fromLatin1(chip.name));
        QColor tint = shown;
        tint.setAlphaF(0.10);
        box->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s.arg(QString::fromLatin1(chip.name), cssColor(tint)));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(8, 4, 4, 4);
        row->setSpacing(4);
        if (chip.colour) {
            auto* dot = new QFrame(box);
            dot->setFixedSize(8, 8);
            dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(cssColor(colour)));
            row->addWidget(dot);
        }
        QLabel* label = plainLabel(chip.text, "filterChipText", box);
        label->setStyleSheet(u"color: %1;"_s.arg(cssColor(shown)));
        row->addWidget(label);
        auto* close = new QToolButton(box);
        close->setObjectName(u"filterChipClose"_s);
        close->setAutoRaise(true);
        close->setIcon(materialIconOf(materialIcon::close, shown, 14));
        connect(close, &QToolButton::clicked, this, chip.closed);
        row->addWidget(close);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    setVisible(!chips.isEmpty());
}

} // namespace quorvane
