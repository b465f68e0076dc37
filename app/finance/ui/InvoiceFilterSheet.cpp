/*
 * Provides the Filter button and a sheet of chips drawn entirely from one filters value. A tap
 * copies the current filters, changes its field and hands the copy to set, which stores it, emits
 * the change and queues a rebuild of the chips. There is no apply step, so listeners hear each
 * choice at once. The custom range first waits for the date picker and then joins the same path.
 */
#include "finance/ui/InvoiceFilterSheet.h"

#include "core/runtime/Clock.h"
#include "core/shell/CommonTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceLabels.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace filterTexts {
constexpr TextPair dateRange{"Date Range", "Период"};
constexpr TextPair created{"Created", "Създадено"};
} // namespace filterTexts


// The chips appear in this order, after the All chip that rebuild puts in front.
const InvoiceStatus kSheetStatuses[] = {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::received,
    InvoiceStatus::paid, InvoiceStatus::overdue, InvoiceStatus::cancelled};

// A chip: selected ones tinted with the primary colour, a 1.5 px primary border and semibold text.
QPushButton* chip(QWidget* parent, const QString& name, const QString& text, bool selected, const QColor& dot = {})
{
    const AppTheme& theme = themeOf(parent);
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    if (dot.isValid()) {
        // The circle is 8 pixels wide inside a 10 pixel pixmap, which leaves a clear pixel on each
        // side for its smoothed edge.
        QPixmap mark(10, 10);
        mark.fill(Qt::transparent);
        QPainter painter(&mark);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(1, 1, 8, 8);
        button->setIcon(QIcon(mark));
    }
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.12);
    // The tint is written with HexArgb because the plain colour name drops the alpha, which would
    // turn the faint background into solid primary. The selected look is fixed here and does not
    // follow the button's checked state, so a changed choice needs a new chip.
    button->setStyleSheet(selected
            ? u"QPushButton { background: %1; border: 1.5px solid %2; color: %2; font-weight: 600; border-radius: 8px; padding: 4px 10px; }"_s
                  .arg(tint.name(QColor::HexArgb), theme.scheme.primary.name())
            : u"QPushButton { background: %1; border: 1px solid %2; color: %3; border-radius: 8px; padding: 4px 10px; }"_s
                  .arg(theme.scheme.surface.name(), theme.scheme.outline.name(), theme.scheme.onSurface.name()));
    return button;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

} // namespace

InvoiceFilterButton::InvoiceFilterButton(bool active, QWidget* parent) : QPushButton(parent)
{
    setObjectName(u"invoiceFilterButton"_s);
    // The parent's theme is preferred while the button is being built; later redraws ask the
    // button itself.
    setIcon(materialIconOf(materialIcon::filterAlt, themeOf(parent ? parent : this).scheme.primary, 18));
    setActive(active);
}

void InvoiceFilterButton::setActive(bool active)
{
    m_active = active;
    setText(AppStrings::of(this)(active ? commonTexts::filters : commonTexts::filter));
    update();
}

void InvoiceFilterButton::changeEvent(QEvent* event)
{
    // The funnel was drawn in the theme the button was made in.
    if (event->type() == QEvent::PaletteChange)
        setIcon(materialIconOf(materialIcon::filterAlt, themeOf(this).scheme.primary, 18));
    QPushButton::changeEvent(event);
}

void InvoiceFilterButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the dot lies on top of the button. The dot keeps 3
    // pixels from the right edge: at a width of 100 it covers 89 to 97.
    QPushButton::paintEvent(event);
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).scheme.primary);
    painter.drawEllipse(QRectF(width() - 11, 3, 8, 8));
}

InvoiceFilterSheet::InvoiceFilterSheet(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), m_deps(std::move(dependencies))
{
    setObjectName(u"invoiceFilterSheet"_s);
    m_column = new QVBoxLayout(this);
    rebuild();
}

void InvoiceFilterSheet::set(CompactListFilters filters)
{
    // The filters are stored before the signal goes out, so a listener that calls filters() sees
    // the new value. The rebuild is queued on this sheet, so it is dropped if the sheet is
    // destroyed first, and it reads whatever filters are current when it runs.
    m_deps.filters = filters;
    emit changed(m_deps.filters);
    // The chips are remade after the tap that changed them has been handled.
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void InvoiceFilterSheet::rebuild()
{
    // An item taken from the column belongs to this loop and must be deleted, but deleting it does
    // not delete its widget. The chips sit one level down in row layouts, so those are emptied as
    // well; otherwise the old chips would remain as children of the sheet. Widgets go through
    // deleteLater and exist until the event loop gets to them.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                if (inner->widget())
                    inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const CompactListFilters& f = m_deps.filters;
    const auto row = [this](const QList<QPushButton*>& chips) {
        auto* wrap = new QHBoxLayout;
        for (QPushButton* c : chips)
            wrap->addWidget(c);
        wrap->addStretch(1);
        m_column->addLayout(wrap);
    };

    m_column->addWidget(sectionTitle(strings(commonTexts::status), this));
    QList<QPushButton*> statusChips;
    // No stored status means All. An empty optional never equals a status, so All and a single
    // status are not shown selected together.
    QPushButton* allStatus = chip(this, u"statusChip_all"_s, strings(commonTexts::all), !f.status);
    connect(allStatus, &QPushButton::clicked, this, [this] {
        CompactListFilters next = m_deps.filters;
        next.status.reset();
        set(next);
    });
    statusChips.append(allStatus);
    for (InvoiceStatus status : kSheetStatuses) {
        QPushButton* c = chip(this, u"statusChip_"_s + storedValue(status), invoiceStatusLabel(status, language),
            f.status == status, invoiceStatusColour(status));
        connect(c, &QPushButton::clicked, this, [this, status] {
            CompactListFilters next = m_deps.filters;
            next.status = status;
            set(next);
        });
        statusChips.append(c);
    }
    // Seven chips make rows of three, three and one: All, Draft, Sent; then Received, Paid,
    // Overdue; then Cancelled. A further status would join the last row.
    row(statusChips.mid(0, 3));
    row(statusChips.mid(3, 3));
    row(statusChips.mid(6));

    m_column->addWidget(sectionTitle(strings(filterTexts::dateRange), this));
    const Instant now = m_deps.clock->now();
    // Only the range is stored, not the chip that set it. The selected chip is worked out from the
    // range and the present time at each rebuild.
    const InvoiceDateChip selected = selectedInvoiceDateChip(f.dateRange, now);
    QList<QPushButton*> dateChips;
    const InvoiceDateChip chips[] = {InvoiceDateChip::all, InvoiceDateChip::today, InvoiceDateChip::currentWeek,
        InvoiceDateChip::currentMonth, InvoiceDateChip::last30Days, InvoiceDateChip::custom};
    for (InvoiceDateChip kind : chips) {
        // Leaving the chip out is what lets pickCustom use the picker without a null check.
        if (kind == InvoiceDateChip::custom && !m_deps.rangePicker)
            continue;
        QPushButton* c = chip(this, u"dateChip_%1"_s.arg(int(kind)), invoiceDateChipLabel(kind, language), selected == kind);
        connect(c, &QPushButton::clicked, this, [this, kind] {
            if (kind == InvoiceDateChip::custom) {
                startOwnedTask(this, u"invoiceFilterRange"_s, [this] { return pickCustom(); });
                return;
            }
            CompactListFilters next = m_deps.filters;
            // The clock is read again at the tap, so a sheet left open does not apply a range
            // counted from the time it was drawn.
            next.dateRange = invoiceDateChipRange(kind, m_deps.clock->now());
            set(next);
        });
        dateChips.append(c);
    }
    // With a picker the rows hold three and three chips, without one three and two.
    row(dateChips.mid(0, 3));
    row(dateChips.mid(3));

    m_column->addWidget(sectionTitle(strings(commonTexts::sortBy), this));
    QPushButton* byIssue = chip(this, u"sortChip_issueDate"_s, strings(financeSharedTexts::issueDate),
        f.sortField == InvoiceMobileSortField::issueDate);
    QPushButton* byCreated = chip(this, u"sortChip_createdAt"_s, strings(filterTexts::created),
        f.sortField == InvoiceMobileSortField::createdAt);
    // Each handler keeps its own copy of the field. Choosing a sort changes neither the status nor
    // the date range.
    for (auto [button, field] : {std::pair{byIssue, InvoiceMobileSortField::issueDate}, std::pair{byCreated, InvoiceMobileSortField::createdAt}}) {
        connect(button, &QPushButton::clicked, this, [this, field] {
            CompactListFilters next = m_deps.filters;
            next.sortField = field;
            set(next);
        });
    }
    row({byIssue, byCreated});

    if (f.active()) {
        auto* clear = new QPushButton(materialIconOf(materialIcon::clearAll, themeOf(this).scheme.primary, 18),
            strings(commonTexts::clearFilters), this);
        clear->setObjectName(u"invoiceFilterClear"_s);
        clear->setFlat(true);
        clear->setMinimumHeight(48);
        // A fresh filters value replaces everything, so the sort field returns to its default
        // along with the status and the range.
        connect(clear, &QPushButton::clicked, this, [this] { set(CompactListFilters{}); });
        m_column->addWidget(clear);
    }
    m_column->addStretch(1);
}

QCoro::Task<void> InvoiceFilterSheet::pickCustom()
{
    // The sheet can be closed while the picker is open. This guarded pointer is tested before any
    // member is touched after the await.
    QPointer<InvoiceFilterSheet> self(this);
    const Instant now = m_deps.clock->now();
    // With no range chosen yet, the picker starts on the last 30 days: 30 times 86400 seconds back
    // from now.
    const DateTimeRange initial = m_deps.filters.dateRange.value_or(DateTimeRange{now.addSecs(-30 * 86400), now});
    auto picking = m_deps.rangePicker->pickDateRange(initial);
    const std::optional<DateTimeRange> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    // The filters are copied after the picker answers, so a status or sort changed meanwhile is
    // kept. A dismissed picker has already returned and emits nothing.
    CompactListFilters next = m_deps.filters;
    next.dateRange = *picked;
    set(next);
}

QCoro::Task<void> showInvoiceFilterSheet(QWidget* context, InvoiceFilterSheet::Dependencies dependencies,
    std::function<void(const CompactListFilters&)> changed)
{
    // Made inside the context first, so that it reads its language and theme from there.
    auto* sheet = new InvoiceFilterSheet(std::move(dependencies), context);
    // The sheet is also the connection's context object, so the callback is disconnected when the
    // sheet is destroyed.
    QObject::connect(sheet, &InvoiceFilterSheet::changed, sheet, std::move(changed));
    AppBottomSheet::Options options;
    options.title = AppStrings::of(context)(commonTexts::filters);
    // Closed with Cancel as well as by its close button, like the app's other sheets.
    options.showCancelButton = true;
    auto showing = showAppBottomSheet(context, sheet, options);
    co_await std::move(showing);
}

} // namespace quorvane
