/*
 * Turns values passed to constructors into two widgets: a filter bar with worker and status
 * drop-downs, and a card for one payslip. The content is laid out once, during construction;
 * afterwards the resize handlers just switch the stored box layouts between row and column. A
 * user's choice leaves the bar through the callbacks it was given and the card through its
 * signals, so whoever created them carries out the filtering or the payroll action. Small helpers
 * build the card's icon-and-text pairs and the buttons of both widgets.
 */
#include "people/payroll/ui/PayrollWidgets.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/ExactMoney.h"
#include "core/util/NumberText.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/ui/PayLineEditor.h"
#include "people/payroll/ui/PayrollWidgetsParts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

namespace quorvane {

namespace {

// Builds a small row of icon and text and hands back the text label, not the row. The row is the
// label's parent, so a caller that places the whole chip must take parentWidget() of the result;
// adding the label itself to another layout would pull it out of its row and leave the icon
// behind.
QLabel* statChip(char16_t icon, const QString& text, QWidget* parent)
{
    auto* chip = new QWidget(parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(4);
    auto* mark = new MaterialIconLabel(icon, 16, chip);
    mark->setColor(AppPalette::of(parent).neutral500);
    row->addWidget(mark);
    QLabel* label = plainTextLabel(text, chip);
    row->addWidget(label);
    return label;
}

// Keeps the variant as a dynamic property, which a style sheet can select on, and chooses the
// icon's colouring from the same word. The QByteArray makes the comparison go by characters;
// comparing the two char pointers would depend on where the literals are stored.
QPushButton* iconButton(char16_t icon, const QString& text, const char* variant, const char* name, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    const bool filled = QByteArray(variant) == "filled";
    auto* button = new QPushButton(actionButtonIconOf(icon, theme.scheme, filled, 18), text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("variant", variant);
    return button;
}

} // namespace

// The switch has no default, so a compiler can warn when a status is added without a colour. The
// return after it serves a value outside the three enumerators and gives it the draft colour.
QColor payslipStatusColor(const QWidget* context, PayrollStatus status)
{
    const AppPalette& palette = AppPalette::of(context);
    switch (status) {
    case PayrollStatus::draft: return palette.neutral500;
    case PayrollStatus::approved: return palette.neutral600;
    case PayrollStatus::paid: return palette.success;
    }
    return palette.neutral500;
}

// ---- PayrollFilterBar

PayrollFilterBar::PayrollFilterBar(const AsyncValue<QList<Worker>>& workers, std::optional<QString> workerId,
    std::optional<PayrollStatus> status, std::function<void(std::optional<QString>)> onWorker,
    std::function<void(std::optional<PayrollStatus>)> onStatus, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("payrollFilterBar"));
    const AppStrings& s = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    // Stacked until the bar is given its width: side by side from the start, the two would hold a
    // compact window wider than it is.
    m_dropdowns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_dropdowns->setSpacing(16);
    column->addLayout(m_dropdowns);

    auto* workerSlot = new QVBoxLayout;
    workerSlot->addWidget(plainTextLabel(s(commonTexts::worker), this));
    std::optional<QString> workerName;
    // Loading is asked first, then failure, and value() is read when neither holds, so the list is
    // not touched before it has arrived. In the first two states a progress bar or a message takes
    // the place of the box, while the status box below is built in all three.
    if (workers.isLoading()) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("payrollWorkersLoading"));
        // Equal minimum and maximum put a QProgressBar in its busy mode, which shows movement
        // without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        workerSlot->addWidget(progress);
    } else if (workers.hasError()) {
        workerSlot->addWidget(plainTextLabel(s(peopleSharedTexts::loadingWorkersFailed) + failureText(workers.error()),
            QStringLiteral("payrollWorkersError"), this));
    } else {
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("payrollWorkerFilter"));
        // The first entry carries a null QVariant as the mark for no filter. The handler below
        // turns it back into nullopt; the other entries carry the worker's id.
        box->addItem(s(peopleSharedTexts::allWorkers), QVariant());
        for (const Worker& worker : workers.value()) {
            box->addItem(worker.name, worker.id);
            // Keeps the name of the first match for the chip, which agrees with findData below: it
            // too returns the first entry with that id.
            if (workerId && worker.id == *workerId && !workerName)
                workerName = worker.name;
        }
        // findData gives -1 for an id that is not in the list, and the box then falls back to
        // entry 0. With workers a and b the entries are 0, 1 and 2: filtering by b selects 2, an
        // unlisted id selects 0. The chip still appears for an unlisted id, with the general
        // worker caption in place of a name.
        const int at = workerId ? box->findData(*workerId) : 0;
        box->setCurrentIndex(at < 0 ? 0 : at);
        // activated fires on a user's choice and not on setCurrentIndex, so setting the starting
        // entry above does not call back into the owner. With currentIndexChanged in its place,
        // later changes made by code would count as choices too.
        connect(box, &QComboBox::activated, this, [box, onWorker](int index) {
            const QVariant id = box->itemData(index);
            if (onWorker)
                onWorker(id.isNull() ? std::nullopt : std::optional<QString>(id.toString()));
        });
        workerSlot->addWidget(box);
    }
    m_dropdowns->addLayout(workerSlot, 1);

    auto* statusSlot = new QVBoxLayout;
    statusSlot->addWidget(plainTextLabel(s(commonTexts::status), this));
    auto* statusBox = new QComboBox(this);
    statusBox->setObjectName(QStringLiteral("payrollStatusFilter"));
    // -1 marks the entry without a filter. The other entries hold the enumerator as an int and the
    // handler reads a negative number as nullopt, so no status may have a negative value.
    statusBox->addItem(s(payrollWidgetsTexts::allStatuses), -1);
    for (PayrollStatus each : {PayrollStatus::draft, PayrollStatus::approved, PayrollStatus::paid})
        statusBox->addItem(s(payrollStatusLabel(each)), int(each));
    statusBox->setCurrentIndex(status ? statusBox->findData(int(*status)) : 0);
    connect(statusBox, &QComboBox::activated, this, [statusBox, onStatus](int index) {
        const int value = statusBox->itemData(index).toInt();
        if (onStatus)
            onStatus(value < 0 ? std::nullopt : std::optional<PayrollStatus>(PayrollStatus(value)));
    });
    statusSlot->addWidget(statusBox);
    m_dropdowns->addLayout(statusSlot, 1);

    // The row of chips exists while at least one filter is set, so Clear Filters is not offered
    // when there is nothing to clear.
    if (workerId || status) {
        auto* chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("payrollFilterChips"));
        auto* flow = new FlowLayout(chips, 8);
        if (workerId)
            flow->addWidget(plainTextLabel(workerName.value_or(s(commonTexts::worker)), QStringLiteral("payrollWorkerChip"), chips));
        if (status)
            flow->addWidget(plainTextLabel(s(payrollStatusLabel(*status)), QStringLiteral("payrollStatusChip"), chips));
        QPushButton* clear = iconButton(materialIcon::clear, s(commonTexts::clearFilters), "text", "payrollClearFilters", chips);
        connect(clear, &QPushButton::clicked, this, [onClear] {
            if (onClear)
                onClear();
        });
        flow->addWidget(clear);
        // Reaches the one or two labels made above and passes over the button, which is not a
        // QLabel. A label added to the row after this loop would stay without the border.
        for (QLabel* chip : chips->findChildren<QLabel*>())
            chip->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 4px 8px;")
                                    .arg(cssColor(themeOf(parent).scheme.outlineVariant)));
        column->addWidget(chips);
    }
}

// Reads the direction that resizeEvent set last. Before the first resize it is false, since the
// constructor starts with the stacked layout.
bool PayrollFilterBar::sideBySide() const
{
    return m_dropdowns->direction() == QBoxLayout::LeftToRight;
}

// A width equal to the limit already counts as wide, because the comparison is >=.
void PayrollFilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The width alone decides: the bar does not divide by the text scale.
    m_dropdowns->setDirection(width() >= kPayrollFilterBarSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// ---- PayslipCard

PayslipCard::PayslipCard(const PayrollPeriod& payslip, std::optional<QString> workerName, bool busy, Buttons shown,
    QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("payslipCard"));
    // Cards share one object name, which the style sheet below needs, so the id is kept in a
    // property to tell them apart.
    setProperty("payslipId", payslip.id);
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // The selector limits the border to the card. QLabel derives from QFrame, so a bare QFrame
    // rule would also draw a border round the labels inside. It matches the object name set above,
    // and the two must change together.
    setStyleSheet(QStringLiteral("QFrame#payslipCard { border: 1px solid %1; border-radius: 12px; }").arg(cssColor(theme.scheme.outlineVariant)));
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* who = new QVBoxLayout;
    if (workerName && !workerName->isEmpty()) {
        QLabel* name = plainTextLabel(*workerName, QStringLiteral("payslipWorkerName"), this);
        QFont semi = theme.font(TextStyleRole::titleSmall);
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        name->setWordWrap(true);
        // Caps the name at two lines and 2 pixels: a line spacing of 18 gives 18 * 2 + 2 = 38. A
        // longer name wraps and is then cut off, so it cannot stretch the card.
        name->setMaximumHeight(QFontMetrics(semi).lineSpacing() * 2 + 2);
        who->addWidget(name);
    }
    QLabel* label = plainTextLabel(payslipPeriodLabel(payslip, s.language()), QStringLiteral("payslipPeriodLabel"), this);
    QFont bold = theme.font(TextStyleRole::titleMedium);
    bold.setBold(true);
    label->setFont(bold);
    who->addWidget(label);
    m_header->addLayout(who, 1);
    auto* state = new QHBoxLayout;
    if (hasSavedPayslipPdf(payslip)) {
        auto* pdf = new MaterialIconLabel(materialIcon::pictureAsPdf, 20, this);
        pdf->setObjectName(QStringLiteral("payslipPdfMark"));
        pdf->setColor(theme.scheme.error);
        pdf->setToolTip(s(commonTexts::openPdf));
        state->addWidget(pdf);
    }
    const QColor tone = payslipStatusColor(parent, payslip.status);
    // A copy of the status colour with alpha 0.4 for the chip's background; the text keeps the
    // colour unchanged.
    QColor tint = tone;
    tint.setAlphaF(0.4);
    QLabel* chip = plainTextLabel(s(payrollStatusLabel(payslip.status)), QStringLiteral("payslipStatusChip"), this);
    QFont chipFont = theme.font(TextStyleRole::labelMedium);
    chipFont.setWeight(QFont::DemiBold);
    chip->setFont(chipFont);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                            .arg(cssColor(tone), cssColor(tint)));
    state->addWidget(chip, 0, Qt::AlignTop);
    state->setAlignment(Qt::AlignTop);
    m_header->addLayout(state);
    column->addLayout(m_header);

    column->addWidget(plainTextLabel(formatDateOrDash(payrollPeriodStartDay(payslip)) + QStringLiteral(" → ")
            + formatDateOrDash(payrollPeriodEndDay(payslip)), QStringLiteral("payslipDates"), this));

    auto* stats = new QWidget(this);
    stats->setObjectName(QStringLiteral("payslipStats"));
    auto* flow = new FlowLayout(stats, 8);
    flow->addWidget(statChip(materialIcon::route, QString::number(payslip.totalTrips) + s(payrollWidgetsTexts::trips), stats)->parentWidget());
    flow->addWidget(statChip(materialIcon::straighten, formatPayAmount(payslip.totalDistance) + s(sharedTexts::km), stats)->parentWidget());
    flow->addWidget(statChip(materialIcon::localShipping, QString::number(payslip.totalDropoffs) + s(payrollWidgetsTexts::dropoffs), stats)->parentWidget());
    flow->addWidget(statChip(materialIcon::calendarToday, QString::number(payslip.totalDays) + s(commonTexts::daysSuffix), stats)->parentWidget());
    column->addWidget(stats);

    column->addWidget(horizontalRule(this));

    m_amounts = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* lines = new QVBoxLayout;
    const QString currency = u' ' + payslip.currency;
    // Adds one amount row. It captures the constructor's locals by reference and runs within the
    // constructor alone, so it must not be stored or connected to a signal.
    const auto line = [&](const TextPair& caption, double amount, const char* name, std::optional<QColor> color = {}) {
        QLabel* text = plainTextLabel(s(caption) + formatPayAmount(amount) + currency, QString::fromLatin1(name), this);
        if (color)
            text->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(*color)));
        lines->addWidget(text);
    };
    line(payrollWidgetsTexts::base, payslip.baseEarnings, "payslipBase");
    // The base row is shown even at zero, the three others when their amount is above zero. Base
    // 1000, days 0, bonus 50 and deductions 20 give three rows: base, bonus and deductions, the
    // last in the error colour.
    if (payslip.dayEarnings > 0)
        line(payrollWidgetsTexts::dayAmount, payslip.dayEarnings, "payslipDays");
    if (payslip.bonusEarnings > 0)
        line(payrollWidgetsTexts::bonus, payslip.bonusEarnings, "payslipBonus");
    if (payslip.deductions > 0)
        line(payrollWidgetsTexts::deductions, payslip.deductions, "payslipDeductions", theme.scheme.error);
    m_amounts->addLayout(lines, 1);
    auto* totalBlock = new QVBoxLayout;
    QLabel* totalCaption = plainTextLabel(s(commonTexts::total), this);
    totalCaption->setFont(theme.font(TextStyleRole::labelSmall));
    totalCaption->setAlignment(Qt::AlignRight);
    // The total comes from payslipNetPay and not from adding up the rows above, so leaving out a
    // row does not change it.
    QLabel* net = plainTextLabel(formatPayAmount(payslipNetPay(payslip)) + currency, QStringLiteral("payslipNet"), this);
    QFont netFont = theme.font(TextStyleRole::titleMedium);
    netFont.setBold(true);
    net->setFont(netFont);
    net->setAlignment(Qt::AlignRight);
    net->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
    totalBlock->addWidget(totalCaption);
    totalBlock->addWidget(net);
    m_amounts->addLayout(totalBlock);
    column->addLayout(m_amounts);

    if (busy) {
        auto* progress = new QProgressBar(this);
        progress->setObjectName(QStringLiteral("payslipBusy"));
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        column->addWidget(progress);
    }

    if (shown.openPdf || shown.approve || shown.markPaid) {
        auto* buttons = new QWidget(this);
        auto* row = new FlowLayout(buttons, 8);
        // Connects the click straight to one of the card's signals, so the card starts no payroll
        // action itself. While busy the buttons stay visible but disabled, which keeps a second
        // click from starting another action.
        const auto add = [&](bool show, void (PayslipCard::*clicked)(), char16_t icon, const TextPair& text, const char* variant,
                             const char* name) {
            if (!show)
                return;
            QPushButton* button = iconButton(icon, s(text), variant, name, buttons);
            button->setEnabled(!busy);
            connect(button, &QPushButton::clicked, this, clicked);
            row->addWidget(button);
        };
        add(shown.openPdf, &PayslipCard::openPdfClicked, materialIcon::pictureAsPdf, commonTexts::openPdf, "outlined",
            "payslipOpenPdf");
        add(shown.approve, &PayslipCard::approveClicked, materialIcon::verified, commonTexts::approve, "outlined", "payslipApprove");
        add(shown.markPaid, &PayslipCard::markPaidClicked, materialIcon::payments, payrollTexts::markPaid, "filled",
            "payslipMarkPaid");
        column->addWidget(buttons);
    }
}

void PayslipCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The widget that got the press also gets the release, even after a drag beyond its edge.
    // Testing the position lets the user call off a tap by moving away before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void PayslipCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    const double w = width();
    // Header and amounts have a limit each, so one can be stacked while the other is still a row.
    // The order inside them stays: stacked, the name stands above the status and the amount rows
    // above the total.
    m_header->setDirection(payrollSideBySide(w, kPayslipHeaderSideBySide) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_amounts->setDirection(payrollSideBySide(w, kPayslipAmountsSideBySide) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// ---- PayLineEditor

// ---- PaySummaryRow

} // namespace quorvane
