/*
 * Keeps one order's invoice number and turns it into the badge's size, tooltip and painting. A
 * read first empties the badge, then starts a task that loads the numbers and hands them to
 * buildChip; the subscription made in the constructor starts the same read again. All of the
 * display follows m_number: while it is empty, the badge has zero size and paints nothing.
 */
#include "work_orders/lists/ui/WorkOrderInvoiceBadge.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderInvoicing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair invoicePrefix{"Invoice: ", "Фактура: "};
constexpr int kSide = 6, kIcon = 12, kGap = 4, kHeight = 18;

// The fixed pixel size replaces the base font's own size, so a large base font cannot outgrow the
// chip's height of 18.
QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

WorkOrderInvoiceBadge::WorkOrderInvoiceBadge(ProviderContainer& account, QString workOrderId, QWidget* parent)
    : QWidget(parent), m_account(account), m_workOrderId(std::move(workOrderId))
{
    setObjectName(u"workOrderInvoiceBadge"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without an invoicing object there is no subscription, and the read() below leaves the badge
    // empty.
    if (const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint))
        m_watch = invoicing->listenInvoiceNumbers(m_account, [this] { read(); });
    read();
}

WorkOrderInvoiceBadge::~WorkOrderInvoiceBadge() = default;

void WorkOrderInvoiceBadge::read()
{
    clearChip();
    const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint);
    if (!invoicing)
        return;
    // Only the newest read may fill the mark: a reload that ends before an older read must win.
    const int reading = ++m_reads;
    QPointer<WorkOrderInvoiceBadge> self(this);
    ProviderContainer* account = &m_account;
    startOwnedTask(this, u"workOrderInvoiceBadge"_s, [invoicing, account, self, reading]() -> QCoro::Task<void> {
        QHash<QString, QString> numbers;
        try {
            auto task = invoicing->invoiceNumbersByWorkOrder(*account);
            numbers = co_await std::move(task);
        } catch (...) {
            // A failed read keeps the empty state that clearChip() set before the task began.
            co_return;
        }
        // The badge may be gone after the wait, so the pointer is tested before any member is
        // touched. With reads 1 and 2 under way m_reads is 2, so read 1 ends without effect.
        if (self && self->m_reads == reading)
            self->buildChip(numbers);
    });
}

void WorkOrderInvoiceBadge::buildChip(const QHash<QString, QString>& numbers)
{
    // An order missing from the hash yields an empty string, which is the "no chip" state.
    m_number = numbers.value(m_workOrderId);
    refresh();
}

void WorkOrderInvoiceBadge::clearChip()
{
    m_number.clear();
    refresh();
}

// Has to run after each change of number, font or language, because the fixed size is a snapshot
// of sizeHint().
void WorkOrderInvoiceBadge::refresh()
{
    setToolTip(m_number.isEmpty() ? QString() : tooltipText(m_number, AppStrings::of(this).language()));
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

QSize WorkOrderInvoiceBadge::sizeHint() const
{
    return m_number.isEmpty() ? QSize(0, 0) : chipSize(font());
}

QSize WorkOrderInvoiceBadge::chipSize(const QFont& base)
{
    return QSize(kSide + kIcon + kGap + QFontMetrics(labelFont(base)).horizontalAdvance(u"INV"_s) + kSide, kHeight);
}

void WorkOrderInvoiceBadge::paintChip(QPainter* painter, const QRect& chip, const QFont& base, const AppTheme& theme)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(chip), 4, 4);
    painter->fillPath(box, theme.scheme.primaryContainer);
    // For a chip at top 0 the centre is y 8, so the icon starts at 8 - 6 + 1 = 3 and leaves 3 px
    // above and below.
    materialIconOf(materialIcon::receiptLong, theme.scheme.onPrimaryContainer, kIcon)
        .paint(painter, QRect(chip.left() + kSide, chip.center().y() - kIcon / 2 + 1, kIcon, kIcon));
    painter->setFont(labelFont(base));
    painter->setPen(theme.scheme.onPrimaryContainer);
    painter->drawText(chip.adjusted(kSide + kIcon + kGap, 0, -kSide, 0), Qt::AlignVCenter | Qt::AlignLeft, u"INV"_s);
    painter->restore();
}

QString WorkOrderInvoiceBadge::tooltipText(const QString& invoiceNumber, Language language)
{
    return invoicePrefix.pick(language) + invoiceNumber;
}

void WorkOrderInvoiceBadge::paintEvent(QPaintEvent*)
{
    if (m_number.isEmpty())
        return;
    QPainter painter(this);
    paintChip(&painter, rect(), font(), themeOf(this));
}

void WorkOrderInvoiceBadge::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        refresh();
}

} // namespace quorvane
