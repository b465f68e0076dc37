/*
 * Builds the form that gathers a transport report's options and hands them back as the result of a
 * coroutine. The constructor copies the kind, period and language from its inputs into m_options;
 * makeContent() then builds the pickers, whose handlers write straight into m_options, so reading
 * the choices back is a plain copy. follow() redraws the two parts that depend on a choice, the
 * period button and the overview note. The period comes from a function supplied by the caller and
 * is awaited, so the dialog can be closed or deleted in the meantime.
 */
#include "insights/ui/TransportReportOptionsDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/reports/TransportReportData.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace optionTexts {
constexpr TextPair allTrucks{"All trucks", "Всички камиони"};
constexpr TextPair overviewNote{
    "All trucks generates a compact company overview: totals per truck, income by customer, and expenses by category. "
    "Shared or unassigned costs are included separately. Select a truck for the detailed ledger.",
    "„Всички камиони“ показва компактно обобщение за фирмата: суми по камион, приходи по клиент и разходи по категория. "
    "Общите или неразпределени разходи са включени отделно. Изберете камион за подробен дневник."};
constexpr TextPair allDrivers{"All drivers", "Всички шофьори"};
constexpr TextPair allCustomers{"All customers", "Всички клиенти"};
} // namespace optionTexts

// The widest the form's content may grow, in pixels. The dialog is sized 48 wider, 568, wherever
// this constant is used for it.
constexpr int kContentWidth = 520;

// Puts the "all" entry at index 0 and the label at place i of the list at index i + 1. The
// handlers in makeContent() rely on this shift when they turn an index back into an entry of the
// inputs.
QComboBox* scopeCombo(const QString& name, char16_t icon, const QString& all, const QList<QString>& labels, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    const QColor colour = themeOf(parent).scheme.onSurfaceVariant;
    combo->addItem(materialIconOf(icon, colour, 18), all);
    for (const QString& label : labels)
        combo->addItem(label);
    return combo;
}

// Stacks a caption over a field. The field arrives with another parent and becomes a child of the
// block when the block's layout takes it, so showing, hiding or deleting the block covers both.
QWidget* fieldBlock(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(plainTextLabel(caption, parent));
    column->addWidget(field);
    return block;
}

} // namespace

// The flags stand in the order truck, driver, customer. makeContent() creates a picker only for a
// true flag, so a kind given here without a scope can never carry that scope in its options.
TransportReportScopes transportReportScopesOf(TransportReportType kind)
{
    switch (kind) {
    case TransportReportType::truckWorkOrderLedger:
    case TransportReportType::fleetDistanceActivity:
        return {true, false, false};
    case TransportReportType::driverWorkOrderActivity:
        return {false, true, false};
    case TransportReportType::workOrderProfitability:
    case TransportReportType::workOrderRegister:
        return {true, true, true};
    }
    // Reached only by a value outside the cases above; with no flag set the dialog offers just the
    // period and the language.
    return {};
}

// Only the year of the day given counts: both 3 January and 30 December 2025 end the range on 31
// December 2030.
std::pair<QDate, QDate> transportReportRangeBounds(QDate today)
{
    return {QDate(2000, 1, 1), QDate(today.year() + 5, 12, 31)};
}

// The inputs are moved into m_inputs first, so the body must read m_inputs and not the emptied
// parameter. m_options has to be filled before makeContent(), which checks the language button
// from it.
TransportReportOptionsDialog::TransportReportOptionsDialog(TransportReportDialogInputs inputs, QWidget* parent)
    : QDialog(parent), m_inputs(std::move(inputs))
{
    m_options.kind = m_inputs.kind;
    m_options.period = m_inputs.initialPeriod;
    m_options.language = m_inputs.language;
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    // The title follows the language of the application, not the report language in m_options,
    // which the user may set differently.
    const QString title = transportReportTitle(m_inputs.kind, false,
        strings.language() == Language::bulgarian ? ReportLanguage::bulgarian : ReportLanguage::english);
    setObjectName(u"transportReportOptionsDialog"_s);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    QLabel* heading = plainTextLabel(title, u"transportReportTitle"_s, this);
    heading->setWordWrap(true);
    QFont font = heading->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    top->addWidget(heading, 1);
    column->addLayout(top);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"transportReportOptionsBody"_s);
    // The content takes the width of the scroll area, so long texts wrap; with the horizontal bar
    // off, anything wider would be cut with no way to reach it.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(makeContent());
    column->addWidget(scroll, 1);
    addDialogFooter(this, column, u"transportReportCancel"_s, strings(commonTexts::cancel), u"transportReportGenerate"_s,
        strings(commonTexts::generatePdf));
    // The button is found by the object name handed to the footer just above and used at once, so
    // the two names must stay equal.
    findChild<QPushButton*>(u"transportReportGenerate"_s)
        ->setIcon(materialIconOf(materialIcon::pictureAsPdf, themeOf(this).scheme.onPrimary, 18));
    // A false result leaves the size to this dialog, 568 by 560.
    if (!fullScreenReportDialog(this, top, u"transportReportClose"_s, kContentWidth + 48))
        resize(kContentWidth + 48, 560);
    // Must come after makeContent(), which creates the period button that this call fills in.
    follow();
}

// Creates the form's widgets and connects them to m_options. Pointers for scopes the kind lacks
// stay null, and so does m_overviewNote for kinds other than the ledger, which is why follow()
// tests it.
QWidget* TransportReportOptionsDialog::makeContent()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kContentWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* bannerRow = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(materialIcon::route, 20, content);
    icon->setColor(theme.scheme.primary);
    bannerRow->addWidget(icon, 0, Qt::AlignTop);
    QLabel* banner = plainTextLabel(strings(insightsSharedTexts::transportPickerNotice), u"transportReportBanner"_s, content);
    banner->setWordWrap(true);
    bannerRow->addWidget(banner, 1);
    column->addLayout(bannerRow);

    // Made without text: follow() writes the dates, here at the start and again after a new period
    // is picked.
    m_period = new QPushButton(materialIconOf(materialIcon::calendarToday, theme.scheme.primary, 18), QString(), content);
    m_period->setObjectName(u"transportReportPeriod"_s);
    m_period->setStyleSheet(u"text-align: left; padding: 8px;"_s);
    // A slot cannot await, so the coroutine is handed to startOwnedTask with the dialog as its
    // owner.
    connect(m_period, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"transportReportPeriod"_s, [this] { return pickPeriod(); });
    });
    column->addWidget(m_period);

    const TransportReportScopes scopes = transportReportScopesOf(m_inputs.kind);
    if (scopes.truck) {
        QList<QString> plates;
        for (const TransportReportTruck& truck : std::as_const(m_inputs.trucks))
            plates.append(truck.plate);
        m_truck = scopeCombo(u"transportReportTruck"_s, materialIcon::localShipping, strings(optionTexts::allTrucks), plates, content);
        // activated is sent for a choice by the user, not for an index set in code. Index 0 clears
        // the truck and index 3 takes m_inputs.trucks[2], so that list must keep its order once
        // the combo is filled.
        connect(m_truck, &QComboBox::activated, this, [this](int index) {
            m_options.truck = index <= 0 ? std::nullopt : std::optional<TransportReportTruck>(m_inputs.trucks[index - 1]);
            follow();
        });
        auto* block = new QWidget(content);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(8);
        blockColumn->addWidget(fieldBlock(strings(commonTexts::truck), m_truck, block));
        // The fleet distance kind also has a truck picker, but no note.
        if (m_inputs.kind == TransportReportType::truckWorkOrderLedger) {
            m_overviewNote = plainTextLabel(strings(optionTexts::overviewNote), u"transportReportOverviewNote"_s, block);
            m_overviewNote->setWordWrap(true);
            m_overviewNote->setStyleSheet(u"color: %1; font-size: 11px;"_s.arg(cssColor(theme.scheme.onSurfaceVariant)));
            blockColumn->addWidget(m_overviewNote);
        }
        column->addWidget(block);
    }
    const auto labelsOf = [](const QList<TransportReportOption>& options) {
        QList<QString> labels;
        for (const TransportReportOption& option : options)
            labels.append(option.label);
        return labels;
    };
    if (scopes.driver) {
        m_driver = scopeCombo(u"transportReportDriver"_s, materialIcon::badge, strings(optionTexts::allDrivers),
            labelsOf(m_inputs.drivers), content);
        // Same index shift as for the truck. No follow() here, since nothing shown in the dialog
        // depends on the driver; the customer below is alike.
        connect(m_driver, &QComboBox::activated, this, [this](int index) {
            m_options.driver = index <= 0 ? std::nullopt : std::optional<TransportReportOption>(m_inputs.drivers[index - 1]);
        });
        column->addWidget(fieldBlock(strings(commonTexts::driver), m_driver, content));
    }
    if (scopes.customer) {
        m_customer = scopeCombo(u"transportReportCustomer"_s, materialIcon::business, strings(optionTexts::allCustomers),
            labelsOf(m_inputs.customers), content);
        connect(m_customer, &QComboBox::activated, this, [this](int index) {
            m_options.customer =
                index <= 0 ? std::nullopt : std::optional<TransportReportOption>(m_inputs.customers[index - 1]);
        });
        column->addWidget(fieldBlock(strings(commonTexts::customer), m_customer, content));
    }

    auto* languageBlock = new QVBoxLayout;
    languageBlock->setSpacing(8);
    languageBlock->addWidget(plainTextLabel(strings(commonTexts::reportLanguage), content));
    auto* languages = new QHBoxLayout;
    m_english = new QRadioButton(strings(commonTexts::english), content);
    m_english->setObjectName(u"transportReportEnglish"_s);
    m_bulgarian = new QRadioButton(strings(commonTexts::bulgarian), content);
    m_bulgarian->setObjectName(u"transportReportBulgarian"_s);
    // Exclusive: one segment is always chosen.
    auto* group = new QButtonGroup(content);
    group->addButton(m_english);
    group->addButton(m_bulgarian);
    (m_options.language == ReportLanguage::bulgarian ? m_bulgarian : m_english)->setChecked(true);
    // One change of language toggles both buttons, one off and one on; only the one switched on
    // writes, so the order of the two signals does not matter.
    connect(m_english, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_options.language = ReportLanguage::english;
    });
    connect(m_bulgarian, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            m_options.language = ReportLanguage::bulgarian;
    });
    languages->addWidget(m_english);
    languages->addWidget(m_bulgarian);
    languages->addStretch(1);
    languageBlock->addLayout(languages);
    column->addLayout(languageBlock);
    column->addStretch(1);
    return content;
}

// May be called at any time, since the handlers keep m_options current. A scope without a picker,
// or left on its "all" entry, is empty.
TransportReportOptions TransportReportOptionsDialog::options() const
{
    return m_options;
}

// Nothing happens when no picker function was supplied. The current period is passed along so that
// the picker can open on it.
QCoro::Task<void> TransportReportOptionsDialog::pickPeriod()
{
    // Lives in the coroutine's own frame, so it can still be asked after the await, when the
    // dialog itself may be gone.
    const QPointer<TransportReportOptionsDialog> alive(this);
    if (!m_inputs.pickRange)
        co_return;
    QCoro::Task<std::optional<ReportPeriod>> asking = m_inputs.pickRange(this, m_options.period);
    // After this await the pointer must be tested before any member is touched. Result 0 also
    // stands for Rejected, so a cancelled dialog is told from an open one only by isVisible().
    const std::optional<ReportPeriod> range = co_await std::move(asking);
    // A range picked after the dialog ended changes nothing.
    if (!alive || !range || alive->result() != 0 || !alive->isVisible())
        co_return;
    m_options.period = *range;
    follow();
}

// Call after any change to the period or the truck. The note shows while no truck is chosen, as it
// describes the report over the whole fleet.
void TransportReportOptionsDialog::follow()
{
    m_period->setText(formatDateOrDash(m_options.period.start) + u" - "_s + formatDateOrDash(m_options.period.end));
    if (m_overviewNote)
        m_overviewNote->setVisible(!m_options.truck);
}

QCoro::Task<std::optional<TransportReportOptions>> showTransportReportOptionsDialog(QWidget* context,
    TransportReportDialogInputs inputs)
{
    QPointer<TransportReportOptionsDialog> dialog = new TransportReportOptionsDialog(std::move(inputs), context);
    // The dialog deletes itself once closed, so it is held by a QPointer and its options are
    // copied out before any further await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await std::move(waiting);
    // Cancelling, closing and a dialog destroyed together with its parent end alike, with no
    // options.
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    TransportReportOptions options = dialog->options();
    co_return options;
}

} // namespace quorvane
