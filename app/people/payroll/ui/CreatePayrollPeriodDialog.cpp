/*
 * Shows the dialog in which a payroll period is calculated, reviewed, exported and created.
 * PayrollPeriodForm holds the state: handlers write to it, and refresh() copies it back to the
 * widgets. Work that waits goes through run() and runAction(), which refresh the buttons when it
 * starts and when it ends. The form is given the dialog itself, whose later methods pick a date,
 * ask for the truck, open a file, show a message and close after saving. Form and widgets must
 * both exist before refresh() is called, so the constructor creates them first.
 */
#include "people/payroll/ui/CreatePayrollPeriodDialog.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/DateSelection.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/common/DomainRevisions.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "people/logic/PeopleSharedTexts.h"
#include "people/payroll/PayrollProviders.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/ui/PayLineEditor.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {
namespace {

namespace createPayrollTexts {
// In a TextPair the English text comes first, the Bulgarian second. Names ending in A, B or C are
// pieces of one sentence with figures put between them, so their leading and trailing blanks are
// part of the text.
constexpr TextPair kmSource{"KM Source", "Източник КМ"};
constexpr TextPair tachograph{"Tachograph Kilometers", "Километри от тахограф"};
constexpr TextPair gps{"Actual GPS kilometres for the period", "Реални GPS километри за периода"};
constexpr TextPair tachographHelp{"Sum of kilometers from linked tachograph records in the selected period",
    "Сума от километрите от свързаните тахографски записи за избрания период"};
constexpr TextPair gpsHelp{"All actual kilometres, including empty travel, for the driver’s dated truck assignments. Missing "
                           "historical assignments stay unknown; work orders are shown as a comparison.",
    "Всички реални километри, включително празните преходи, за назначенията на водача по дати. Липсващите назначения остават "
    "неизвестни; заявките се показват за сравнение."};
constexpr TextPair recalculate{"Recalculate", "Преизчисли"};
constexpr TextPair movementDays{"Vehicle movement days", "Дни с движение на автомобила"};
constexpr TextPair movedA{"Vehicle moved on ", "Автомобилът се е движил през "};
constexpr TextPair movedB{" days. This is movement evidence for the current vehicle, not driver attendance; payable days "
                          "remain unchanged.",
    " дни. Това е информация за текущия автомобил, а не присъствие на водача; платимите дни не се променят."};
constexpr TextPair stale{"Calculation inputs or tachograph links changed. Recalculate salary before creating this payroll.",
    "Данните за изчисление или връзките с тахографи са променени. Преизчислете заплатата, преди да създадете фиша."};
constexpr TextPair noCalculation{"Select a worker and calculate earnings before saving payroll.",
    "Избери служител и изчисли възнаграждението преди запис."};
constexpr TextPair noEvidence{"No attributed kilometre evidence is available for this period. Check dated truck assignments and "
                              "GPS/tachograph links, or enter reviewed kilometres and a reason.",
    "Няма обвързани данни за километри за периода. Проверете назначенията на камиони по дати и GPS/тахограф връзките или "
    "въведете проверени километри с причина."};
constexpr TextPair confirmTruck{"Confirm truck for this period", "Потвърдете камиона за периода"};
constexpr TextPair incomplete{"Some distance inputs are incomplete or estimated. Review the saved sources before approval.",
    "Някои данни за разстояние са непълни или прогнозни. Прегледай записаните източници преди одобрение."};
// Joined by refresh(): tachograph 950 and comparison 870.5 read "Distance mismatch: tachograph
// 950.0 km · GPS/work orders 870.5 km. Review before approval."
constexpr TextPair mismatchA{"Distance mismatch: tachograph ", "Разминаване в разстоянието: тахограф "};
constexpr TextPair mismatchB{" km · GPS/work orders ", " км · GPS/работни поръчки "};
constexpr TextPair mismatchC{" km. Review before approval.", " км. Прегледай преди одобрение."};
constexpr TextPair breakdown{"Earnings Breakdown", "Разбивка на приходите"};
constexpr TextPair bonuses{"Bonuses", "Бонуси"};
constexpr TextPair reason{"Reason for manual adjustment", "Причина за ръчната корекция"};
constexpr TextPair reasonHelp{"Required when quantities or rates differ from the calculation. The adjustment is saved for review.",
    "Задължително при промяна на количествата или ставките. Корекцията се запазва за преглед."};
constexpr TextPair truckText{"Confirm the truck this driver used throughout these dates, including empty travel. This reviewed "
                             "mapping applies only to this payslip and does not rewrite assignment history.",
    "Потвърдете камиона, управляван от водача през целия период, включително празните преходи. Потвърждението важи само за "
    "този фиш и не променя историята на назначенията."};
} // namespace createPayrollTexts

// A worker without a rate shows "€0.00", the same as one whose rate is zero.
QString euroRate(std::optional<double> rate)
{
    return QStringLiteral("€") + formatFixed(rate.value_or(0), 2);
}

} // namespace

// The order matters: the form comes first, then the widgets, then the listeners and the first
// refresh, which need both. Texts, theme and language come from `parent`; the language code given
// to the form is set once, here.
CreatePayrollPeriodDialog::CreatePayrollPeriodDialog(ProviderContainer& account, SystemOpener* opener, const Clock& clock,
    std::function<void()> onCreated, QWidget* parent, QString documentsFolder)
    : QDialog(parent), m_account(account), m_opener(opener), m_clock(clock), m_onCreated(std::move(onCreated)),
      m_documentsFolder(std::move(documentsFolder))
{
    setObjectName(QStringLiteral("createPayrollPeriodDialog"));
    const AppStrings& s = AppStrings::of(parent);
    m_form = std::make_unique<PayrollPeriodForm>(account.read(payrollCalculatorProvider), account.read(payslipDocumentServiceProvider),
        account.read(payslipStorageProvider), account.read(payrollRepositoryProvider), clock, *this,
        s.language() == Language::bulgarian ? QStringLiteral("bg") : QStringLiteral("en"));
    const QDate today = sofiaCalendarDay(clock.now());
    // Starts with the 30 days before today plus today itself: on 31 March the period runs from 1
    // to 31 March.
    m_form->setDates(today.addDays(-30), today);
    build();
    m_workers = m_account.listen(workersListProvider, [this] { refreshWorkers(); });
    // Tachograph kilometres follow the worker links of the imports: a changed link makes a
    // tachograph calculation stale.
    m_tachoLinkRevision = m_account.read(tachoLinkRevisionProvider);
    // A call that brings the same revision is ignored. A new one is remembered under the GPS
    // source too, but invalidates the calculation only while tachograph kilometres are selected.
    m_tachoLinks = m_account.listen(tachoLinkRevisionProvider, [this] {
        const qint64 revision = m_account.read(tachoLinkRevisionProvider);
        if (revision == m_tachoLinkRevision)
            return;
        m_tachoLinkRevision = revision;
        if (m_form->kilometerSource() != KilometerSource::tachograph)
            return;
        m_form->invalidateCalculation();
        refresh();
    });
    refreshWorkers();
    refresh();
}

CreatePayrollPeriodDialog::~CreatePayrollPeriodDialog() = default;

// Creates the widgets once, in the order in which they appear. Texts and visibility that depend on
// state are left to refresh() and refreshWorkers(). The footer is added outside the scroll area,
// so Cancel, Export and Create stay in view while the content scrolls.
void CreatePayrollPeriodDialog::build()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    setWindowTitle(s(peopleSharedTexts::createPayrollPeriod));
    setFixedWidth(640);
    resize(640, 760);
    auto* outer = new QVBoxLayout(this);
    QLabel* heading = plainTextLabel(windowTitle(), this);
    heading->setFont(theme.font(TextStyleRole::titleLarge));
    outer->addWidget(heading);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("createPayrollScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    buildWorkerPicker(column, content);
    buildRatesAndPeriod(column, content);
    buildActions(column, content);
    column->addWidget(buildReview(content));
    column->addStretch(1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll, 1);
    outer->addLayout(buildFooter());
    applyTheme(theme, this);
}

// Loading bar, error text and list are all created here; refreshWorkers() shows the ones that fit
// the state of the workers list.
void CreatePayrollPeriodDialog::buildWorkerPicker(QVBoxLayout* column, QWidget* content)
{
    const AppStrings& s = AppStrings::of(parentWidget());
    // 1. Worker
    auto* loading = new QProgressBar(content);
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setFixedHeight(4);
    loading->setObjectName(QStringLiteral("createPayrollWorkersLoading"));
    m_workersLoading = loading;
    column->addWidget(loading);
    m_workersError = wrappedTextLabel(QString(), QStringLiteral("createPayrollWorkersError"), content);
    column->addWidget(m_workersError);
    column->addWidget(plainTextLabel(s(commonTexts::selectWorker), content));
    m_worker = new QComboBox(content);
    m_worker->setObjectName(QStringLiteral("createPayrollWorker"));
    // `activated` fires only when the user picks an entry. currentIndexChanged would also fire
    // while refreshWorkers() clears and refills the list, and would select workers nobody chose.
    connect(m_worker, &QComboBox::activated, this, [this](int index) {
        const QString id = m_worker->itemData(index).toString();
        // The list entry carries only the name and the id; the full record is looked up in
        // m_workerList, which refreshWorkers() replaces together with the entries. An id not found
        // leaves the form's worker as it was.
        for (const Worker& worker : m_workerList)
            if (worker.id == id) {
                m_form->selectWorker(worker);
                break;
            }
        refresh();
    });
    column->addWidget(m_worker);
}

void CreatePayrollPeriodDialog::buildRatesAndPeriod(QVBoxLayout* column, QWidget* content)
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    // 2. Pay rates
    m_rates = new QWidget(content);
    // The heading and the three rates share one widget, so refresh() can hide them together until
    // a worker is chosen.
    auto* rates = new QVBoxLayout(m_rates);
    rates->setContentsMargins(0, 0, 0, 0);
    QLabel* ratesHeading = plainTextLabel(s(peopleSharedTexts::payRates), m_rates);
    ratesHeading->setFont(theme.font(TextStyleRole::titleSmall));
    rates->addWidget(ratesHeading);
    auto* rateRow = new QHBoxLayout;
    m_rateKm = plainTextLabel(QString(), QStringLiteral("createPayrollRateKm"), m_rates);
    m_rateDropoff = plainTextLabel(QString(), QStringLiteral("createPayrollRateDropoff"), m_rates);
    m_rateDay = plainTextLabel(QString(), QStringLiteral("createPayrollRateDay"), m_rates);
    rateRow->addWidget(m_rateKm);
    rateRow->addWidget(m_rateDropoff);
    rateRow->addWidget(m_rateDay);
    rateRow->addStretch(1);
    rates->addLayout(rateRow);
    column->addWidget(m_rates);

    // 3. Period: side by side, the dialog being wider than 520 px.
    auto* period = new QHBoxLayout;
    // Makes a captioned button that shows the date as its text, filled in by refresh(). The click
    // handler copies `isStart`, because it runs long after the references held by this lambda have
    // ended.
    const auto dateBox = [&](const TextPair& caption, const char* name, bool isStart) {
        auto* box = new QVBoxLayout;
        box->addWidget(plainTextLabel(s(caption), content));
        auto* button = new QPushButton(content);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIconOf(materialIcon::calendarToday, theme.scheme.primary, 18));
        button->setProperty("variant", "outlined");
        connect(button, &QPushButton::clicked, this, [this, isStart] {
            run("payrollPickDate", [this, isStart] { return m_form->pickPayrollDate(isStart); });
        });
        box->addWidget(button);
        period->addLayout(box, 1);
        return button;
    };
    m_start = dateBox(peopleSharedTexts::periodStart, "createPayrollStart", true);
    m_end = dateBox(peopleSharedTexts::periodEnd, "createPayrollEnd", false);
    column->addLayout(period);

    // 4. Kilometre source
    QLabel* sourceHeading = plainTextLabel(s(createPayrollTexts::kmSource), content);
    sourceHeading->setFont(theme.font(TextStyleRole::titleSmall));
    column->addWidget(sourceHeading);
    auto* chips = new QHBoxLayout;
    const auto chip = [&](const TextPair& text, const char* name, KilometerSource source) {
        auto* button = new QPushButton(s(text), content);
        button->setObjectName(QString::fromLatin1(name));
        // The two chips are not in an exclusive group: a click first toggles the clicked one, and
        // refresh() then sets both from the form. So clicking the chosen chip again leaves it
        // checked.
        button->setCheckable(true);
        button->setProperty("variant", "outlined");
        button->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; }")
                                  .arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.onPrimaryContainer)));
        connect(button, &QPushButton::clicked, this, [this, source] {
            m_form->setKilometerSource(source);
            refresh();
        });
        chips->addWidget(button);
        return button;
    };
    m_tachoChip = chip(createPayrollTexts::tachograph, "createPayrollSourceTachograph", KilometerSource::tachograph);
    m_gpsChip = chip(createPayrollTexts::gps, "createPayrollSourceGps", KilometerSource::gpsTotal);
    chips->addStretch(1);
    column->addLayout(chips);
    m_sourceText = wrappedTextLabel(QString(), QStringLiteral("createPayrollSourceHelp"), content);
    column->addWidget(m_sourceText);
}

void CreatePayrollPeriodDialog::buildActions(QVBoxLayout* column, QWidget* content)
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    // 5. Actions. They wrap onto a second line rather than widen the dialog's column: "Recalculate"
    // and the GPS source's label beside the movement days are wider than the dialog in Bulgarian.
    auto* actionRow = new QWidget(content);
    actionRow->setObjectName(QStringLiteral("createPayrollActions"));
    auto* actions = new FlowLayout(actionRow, 6);
    actions->setContentsMargins(0, 0, 0, 0);
    m_calculate = new QPushButton(content);
    m_calculate->setObjectName(QStringLiteral("createPayrollCalculate"));
    m_calculate->setProperty("variant", "filled");
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        // The form's choice is translated into the enum that runPayrollCalculation takes at the
        // moment of the click: tachograph stays tachograph, and the other choice becomes
        // gpsOdometer.
        PayrollKilometerSource source = PayrollKilometerSource::gpsOdometer;
        if (m_form->kilometerSource() == KilometerSource::tachograph)
            source = PayrollKilometerSource::tachograph;
        run("payrollCalculate", [this, source] { return m_form->runPayrollCalculation(source); });
    });
    actions->addWidget(m_calculate);
    m_movementDays = new QPushButton(s(createPayrollTexts::movementDays), content);
    m_movementDays->setObjectName(QStringLiteral("createPayrollMovementDays"));
    m_movementDays->setProperty("variant", "outlined");
    connect(m_movementDays, &QPushButton::clicked, this, [this] {
        run("payrollMovementDays", [this] { return m_form->loadVehicleMovementDays(); });
    });
    actions->addWidget(m_movementDays);
    m_sourceInfo = plainTextLabel(QString(), QStringLiteral("createPayrollSourceInfo"), content);
    m_sourceInfo->setStyleSheet(QStringLiteral("border: 1px solid %1; border-radius: 8px; padding: 4px 8px;")
                                    .arg(cssColor(theme.scheme.outlineVariant)));
    actions->addWidget(m_sourceInfo);
    column->addWidget(actionRow);

    // 6. Notice
    m_notice = wrappedTextLabel(QString(), QStringLiteral("createPayrollNotice"), content);
    column->addWidget(m_notice);
}

// What is in here depends on a calculation, so refresh() shows or hides m_review as a whole and
// then its warnings one by one. The fixed warnings get their text now; the mismatch text contains
// figures and is written by refresh().
QWidget* CreatePayrollPeriodDialog::buildReview(QWidget* content)
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    m_review = new QWidget(content);
    m_review->setObjectName(QStringLiteral("createPayrollReview"));
    auto* review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    m_noEvidence = wrappedTextLabel(QString(), QStringLiteral("createPayrollNoEvidence"), m_review);
    m_noEvidence->setText(s(createPayrollTexts::noEvidence));
    review->addWidget(m_noEvidence);
    m_confirmTruck = new QPushButton(s(createPayrollTexts::confirmTruck), m_review);
    m_confirmTruck->setObjectName(QStringLiteral("createPayrollConfirmTruck"));
    m_confirmTruck->setProperty("variant", "outlined");
    connect(m_confirmTruck, &QPushButton::clicked, this, [this] {
        run("payrollConfirmTruck", [this] { return m_form->reviewTruckForPeriod(); });
    });
    review->addWidget(m_confirmTruck, 0, Qt::AlignLeft);
    m_incomplete = wrappedTextLabel(QString(), QStringLiteral("createPayrollIncomplete"), m_review);
    m_incomplete->setText(s(createPayrollTexts::incomplete));
    review->addWidget(m_incomplete);
    m_mismatch = wrappedTextLabel(QString(), QStringLiteral("createPayrollMismatch"), m_review);
    review->addWidget(m_mismatch);
    review->addWidget(horizontalRule(m_review));
    m_breakdownHeading = plainTextLabel(s(createPayrollTexts::breakdown), QStringLiteral("createPayrollBreakdownHeading"), m_review);
    m_breakdownHeading->setFont(theme.font(TextStyleRole::titleSmall));
    review->addWidget(m_breakdownHeading);
    review->addWidget(buildBreakdown());
    return m_review;
}

// Holds the editable lines for days, kilometres and drop-offs, the bonus row, the reason for an
// adjustment and the total. Typing goes to m_form->inputs first, and what is shown afterwards is
// read back from there.
QWidget* CreatePayrollPeriodDialog::buildBreakdown()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    auto* box = new QFrame(m_review);
    box->setObjectName(QStringLiteral("createPayrollBreakdown"));
    // The selector names this frame alone. A bare border rule would also reach the labels inside,
    // since QLabel is a QFrame and style sheets pass down to children.
    box->setStyleSheet(QStringLiteral("QFrame#createPayrollBreakdown { border: 1px solid %1; border-radius: 8px; }")
                           .arg(cssColor(theme.scheme.outlineVariant)));
    auto* lines = new QVBoxLayout(box);
    m_movement = wrappedTextLabel(QString(), QStringLiteral("createPayrollMovement"), box);
    lines->addWidget(m_movement);
    // Makes the edit handler for one line from two members of PayrollBreakdownInputs. For the days
    // line it stores the typed texts in dayQuantity and dayRate and then calls breakdownEdited().
    // The inner lambda copies both member pointers because it outlives this function.
    const auto edited = [this](QString PayrollBreakdownInputs::*quantity, QString PayrollBreakdownInputs::*rate) {
        return [this, quantity, rate](const QString& q, const QString& r) {
            m_form->inputs.*quantity = q;
            m_form->inputs.*rate = r;
            breakdownEdited();
        };
    };
    m_days = new PayLineEditor(s(commonTexts::days), {}, {}, false, QStringLiteral("payrollDays"),
        edited(&PayrollBreakdownInputs::dayQuantity, &PayrollBreakdownInputs::dayRate), box);
    m_km = new PayLineEditor(s(peopleSharedTexts::km), {}, {}, true, QStringLiteral("payrollKm"),
        edited(&PayrollBreakdownInputs::kmQuantity, &PayrollBreakdownInputs::kmRate), box);
    m_dropoffs = new PayLineEditor(s(peopleSharedTexts::dropoffs), {}, {}, false, QStringLiteral("payrollDropoffs"),
        edited(&PayrollBreakdownInputs::dropoffQuantity, &PayrollBreakdownInputs::dropoffRate), box);
    PayLineEditor::shareLabelColumn({m_days, m_km, m_dropoffs});
    for (PayLineEditor* line : {m_days, m_km, m_dropoffs}) {
        lines->addWidget(line);
        if (line != m_dropoffs) {
            lines->addWidget(horizontalRule(box));
        }
    }
    m_bonusSlot = new QWidget(box);
    m_bonusSlot->setObjectName(QStringLiteral("createPayrollBonus"));
    new QVBoxLayout(m_bonusSlot);
    m_bonusSlot->layout()->setContentsMargins(0, 0, 0, 0);
    lines->addWidget(m_bonusSlot);
    m_reasonBlock = new QWidget(box);
    auto* reasonLayout = new QVBoxLayout(m_reasonBlock);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    reasonLayout->addWidget(plainTextLabel(s(createPayrollTexts::reason), m_reasonBlock));
    m_reason = new QPlainTextEdit(m_reasonBlock);
    m_reason->setObjectName(QStringLiteral("createPayrollReason"));
    m_reason->setPlaceholderText(s(createPayrollTexts::reason));
    m_reason->setMaximumHeight(m_reason->fontMetrics().lineSpacing() * 4 + 12);
    // Storing the text before refresh() matters: syncBreakdown() then finds field and form equal
    // and leaves the field alone. With the calls swapped, the typed text would be replaced by the
    // older one.
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        m_form->inputs.adjustmentReason = m_reason->toPlainText();
        refresh();
    });
    reasonLayout->addWidget(m_reason);
    QLabel* help = wrappedTextLabel(QString(), QStringLiteral("createPayrollReasonHelp"), m_reasonBlock);
    help->setText(s(createPayrollTexts::reasonHelp));
    help->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    reasonLayout->addWidget(help);
    lines->addWidget(m_reasonBlock);
    auto* totalRow = new QHBoxLayout;
    QLabel* totalCaption = plainTextLabel(s(commonTexts::total), box);
    QFont bold = theme.font(TextStyleRole::titleMedium);
    bold.setBold(true);
    totalCaption->setFont(bold);
    m_total = plainTextLabel(QString(), QStringLiteral("createPayrollTotal"), box);
    m_total->setFont(bold);
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    totalRow->addWidget(m_total);
    lines->addLayout(totalRow);
    return box;
}

// Cancel goes through the dialog's own reject(), which refuses while saving; the other two run
// actions of the form. The buttons belong to the dialog, and the caller adds the returned layout
// to its own.
QHBoxLayout* CreatePayrollPeriodDialog::buildFooter()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AppTheme& theme = themeOf(parentWidget());
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    m_cancel = new QPushButton(s(commonTexts::cancel), this);
    m_cancel->setObjectName(QStringLiteral("createPayrollCancel"));
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, &CreatePayrollPeriodDialog::reject);
    m_export = new QPushButton(materialIconOf(materialIcon::pictureAsPdf, theme.scheme.primary, 18), s(commonTexts::exportPdf), this);
    m_export->setObjectName(QStringLiteral("createPayrollExport"));
    m_export->setProperty("variant", "outlined");
    connect(m_export, &QPushButton::clicked, this, [this] {
        run("payrollExport", [this] { return m_form->exportPayrollPdf(); });
    });
    m_create = new QPushButton(s(commonTexts::create), this);
    m_create->setObjectName(QStringLiteral("createPayrollCreate"));
    m_create->setProperty("variant", "filled");
    connect(m_create, &QPushButton::clicked, this, [this] {
        run("payrollCreate", [this] { return m_form->createPayrollPeriod(); });
    });
    footer->addWidget(m_cancel);
    footer->addWidget(m_export);
    footer->addWidget(m_create);
    return footer;
}

// Called at the start and when the workers list reports a change. Error and value are tested
// separately, so a list that still has a value stays usable next to an error text.
void CreatePayrollPeriodDialog::refreshWorkers()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    const AsyncValue<QList<Worker>>& workers = m_account.read(workersListProvider);
    m_workersLoading->setVisible(workers.isLoading());
    m_workersError->setVisible(workers.hasError());
    if (workers.hasError())
        m_workersError->setText(s(peopleSharedTexts::loadingWorkersFailed) + failureText(workers.error()));
    m_worker->setVisible(workers.hasValue());
    if (!workers.hasValue())
        return;
    m_workerList = workers.value();
    m_worker->clear();
    for (const Worker& worker : m_workerList)
        m_worker->addItem(worker.name, worker.id);
    // Refilling changes the current entry (the first item added to an empty box becomes current),
    // so the form's worker is selected again by id. With no worker chosen, or one no longer
    // listed, the index is -1 and the box shows no selection; the form keeps its worker either
    // way.
    const std::optional<Worker>& chosen = m_form->worker();
    m_worker->setCurrentIndex(chosen ? m_worker->findData(chosen->id) : -1);
}

// Runs on each refresh that shows a calculation, so also after a keystroke; it has to leave
// untouched what already matches.
void CreatePayrollPeriodDialog::syncBreakdown()
{
    // The fields show the form's figures; typing changed those first, so only a calculation (or a
    // confirmed truck) rewrites a field.
    const PayrollBreakdownInputs& in = m_form->inputs;
    // Setting a text moves the cursor to the end, which would disturb typing in the middle of a
    // field, so equal texts are skipped.
    const auto sync = [](QLineEdit* field, const QString& value) {
        if (field->text() != value)
            field->setText(value);
    };
    sync(m_days->quantityField(), in.dayQuantity);
    sync(m_days->rateField(), in.dayRate);
    sync(m_km->quantityField(), in.kmQuantity);
    sync(m_km->rateField(), in.kmRate);
    sync(m_dropoffs->quantityField(), in.dropoffQuantity);
    sync(m_dropoffs->rateField(), in.dropoffRate);
    if (m_reason->toPlainText() != in.adjustmentReason) {
        // Without the blocker, setPlainText would fire textChanged, whose handler calls refresh()
        // and so this method again, before the first call has finished.
        const QSignalBlocker quiet(m_reason);
        m_reason->setPlainText(in.adjustmentReason);
    }
    // The bonus row is rebuilt only when the total has changed, not on each keystroke. The old row
    // is cleared before a new one is added, and a total that falls to zero hides the slot.
    if (m_shownBonus == in.bonusTotal)
        return;
    m_shownBonus = in.bonusTotal;
    const AppStrings& s = AppStrings::of(parentWidget());
    QLayout* bonus = m_bonusSlot->layout();
    clearLayoutNow(bonus);
    if (in.bonusTotal > 0)
        bonus->addWidget(paySummaryRow(s(createPayrollTexts::bonuses), in.bonusTotal, m_bonusSlot));
    m_bonusSlot->setVisible(in.bonusTotal > 0);
}

// The total is recomputed first because refresh() only displays inputs.totalEarnings; in the other
// order it would lag one edit behind.
void CreatePayrollPeriodDialog::breakdownEdited()
{
    recomputeBreakdownTotal(m_form->inputs);
    refresh();
}

// Brings the widgets into line with the form. Call it after a change to the form, since the
// widgets do not follow it by themselves.
void CreatePayrollPeriodDialog::refresh()
{
    const AppStrings& s = AppStrings::of(parentWidget());
    PayrollPeriodForm& form = *m_form;
    // `idle` follows the form's busy(), `locked` only saving and exporting. Worker, dates and
    // source depend on `locked` alone, so a running calculation leaves them open to change; the
    // calculate and movement buttons and the breakdown lines wait for `idle`.
    const bool idle = !form.busy();
    const bool locked = form.saving() || form.exporting();
    const std::optional<Worker>& worker = form.worker();
    const std::optional<PayrollCalculation>& calculation = form.calculation();

    m_worker->setEnabled(!locked);
    m_rates->setVisible(worker.has_value());
    if (worker) {
        m_rateKm->setText(euroRate(worker->perKmRate) + s(sharedTexts::perKm));
        m_rateDropoff->setText(euroRate(worker->perTripRate) + s(peopleSharedTexts::unitDropoff));
        m_rateDay->setText(euroRate(worker->perDayRate) + s(sharedTexts::perDay));
    }
    m_start->setText(formatDateOrDash(form.periodStart()));
    m_end->setText(formatDateOrDash(form.periodEnd()));
    m_start->setEnabled(!locked);
    m_end->setEnabled(!locked);

    const bool tacho = form.kilometerSource() == KilometerSource::tachograph;
    // setChecked does not fire `clicked`, so setting the chips here does not call their handlers.
    m_tachoChip->setChecked(tacho);
    m_gpsChip->setChecked(!tacho);
    m_tachoChip->setEnabled(!locked);
    m_gpsChip->setEnabled(!locked);
    m_sourceText->setText(s(tacho ? createPayrollTexts::tachographHelp : createPayrollTexts::gpsHelp));

    m_calculate->setText(s(form.needsRecalculation() ? createPayrollTexts::recalculate : commonTexts::calculate));
    m_calculate->setEnabled(worker.has_value() && idle);
    m_calculate->setProperty("busy", form.calculating());
    m_movementDays->setEnabled(worker.has_value() && idle);
    m_movementDays->setProperty("busy", form.loadingMovementDays());
    m_sourceInfo->setVisible(worker.has_value());
    m_sourceInfo->setText(s(tacho ? createPayrollTexts::tachograph : createPayrollTexts::gps));

    // If a recalculation is needed, that text wins over the one for no calculation at all. With a
    // current calculation the label keeps its last text but is hidden.
    if (form.needsRecalculation())
        m_notice->setText(s(createPayrollTexts::stale));
    else if (!calculation)
        m_notice->setText(s(createPayrollTexts::noCalculation));
    m_notice->setVisible(form.needsRecalculation() || !calculation);

    // Both optionals must be set, since the block below reads through them without testing again.
    const bool reviewShown = calculation && worker;
    m_review->setVisible(reviewShown);
    if (reviewShown) {
        syncBreakdown();
        m_noEvidence->setVisible(!calculation->hasDistanceEvidence);
        // Confirming a truck is offered only for the GPS source when no distance evidence was
        // found; with tachograph kilometres the no-evidence text stands alone.
        m_confirmTruck->setVisible(!calculation->hasDistanceEvidence && !tacho);
        m_confirmTruck->setEnabled(idle);
        m_incomplete->setVisible(!calculation->hasCompleteCoverage);
        // Only tachograph kilometres are held against the comparison distance; with the GPS source
        // the warning stays hidden however far the two differ.
        const bool mismatch = tacho && isDistanceMismatch(calculation->totalDistance, calculation->comparisonDistance);
        m_mismatch->setVisible(mismatch);
        if (mismatch)
            m_mismatch->setText(s(createPayrollTexts::mismatchA) + groupThousands(formatFixed(calculation->totalDistance, 1))
                + s(createPayrollTexts::mismatchB) + groupThousands(formatFixed(calculation->comparisonDistance, 1))
                + s(createPayrollTexts::mismatchC));
        const std::optional<qint64> moved = form.inputs.vehicleMovementDays;
        m_movement->setVisible(moved.has_value());
        if (moved)
            m_movement->setText(s(createPayrollTexts::movedA) + QString::number(*moved) + s(createPayrollTexts::movedB));
        for (PayLineEditor* line : {m_days, m_km, m_dropoffs})
            line->setInputEnabled(idle);
        // The reason is asked for only when breakdownAdjusted() finds the inputs changed against
        // the calculation and the worker. Hiding the block does not clear a reason already typed;
        // it stays in the form.
        const bool adjusted = breakdownAdjusted(form.inputs, *calculation, *worker);
        m_reasonBlock->setVisible(adjusted);
        m_reason->setEnabled(!locked);
        m_total->setText(QStringLiteral("€") + formatFixed(form.inputs.totalEarnings, 2));
    }

    // Cancel follows saving alone, the same condition as in reject(), so the button and the Escape
    // key agree.
    m_cancel->setEnabled(!form.saving());
    m_export->setVisible(reviewShown);
    // Export and Create share one condition from the form, so a payslip that cannot be saved
    // cannot be exported either.
    const bool can = form.canSavePayroll();
    m_export->setEnabled(can);
    m_create->setEnabled(can);
    m_create->setProperty("busy", form.saving());
    m_export->setProperty("busy", form.exporting());
}

// Hands the action to startOwnedTask with the dialog as its owner. runAction() takes the function
// by value, so its coroutine has a copy that lasts across the waits.
void CreatePayrollPeriodDialog::run(const char* name, std::function<QCoro::Task<void>()> action)
{
    startOwnedTask(this, QString::fromLatin1(name), [this, action = std::move(action)] { return runAction(action); });
}

QCoro::Task<void> CreatePayrollPeriodDialog::runAction(std::function<QCoro::Task<void>()> action)
{
    // The dialog can be destroyed while the action runs, for instance after Cancel during a
    // calculation. After the wait `self` is therefore tested before a member is touched.
    QPointer<CreatePayrollPeriodDialog> self(this);
    const bool hadCalculation = m_form->calculation().has_value() && !m_form->needsRecalculation();
    QCoro::Task<void> running = action();
    // The action set its flag before its first wait: the buttons show it.
    refresh();
    co_await std::move(running);
    if (!self)
        co_return;
    refresh();
    const bool fresh = m_form->calculation().has_value() && !m_form->needsRecalculation();
    // Going from none or stale to current scrolls the breakdown into view; recalculating a current
    // one does not, so the view stays where the user has it. The zero timer returns to the event
    // loop first, which gives the review just made visible a chance to be laid out before the
    // position is computed.
    if (fresh && !hadCalculation)
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_scroll->ensureWidgetVisible(self->m_breakdownHeading);
        });
}

// Cancel, Escape and the window's close button all end up here. While saving it does nothing and
// the dialog stays open; saved() closes it through accept() instead.
void CreatePayrollPeriodDialog::reject()
{
    if (m_form->saving())
        return;
    QDialog::reject();
}

// Swallows Escape while saving; other keys, and Escape at other times, keep QDialog's handling.
void CreatePayrollPeriodDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_form->saving()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QCoro::Task<std::optional<QDate>> CreatePayrollPeriodDialog::pickDate(QDate current, QDate earliest, QDate latest)
{
    co_return co_await showSingleDateDialog(this, current, QString(), m_clock, earliest, latest);
}

// Asks which truck the driver used in the period and answers its id with the trimmed reason.
// Nothing comes back when the dialog went away during either wait or when the question was not
// accepted.
QCoro::Task<std::optional<std::pair<QString, QString>>> CreatePayrollPeriodDialog::reviewTruck()
{
    QPointer<CreatePayrollPeriodDialog> self(this);
    QCoro::Task<QList<Truck>> loading = readFuture(m_account, fleetTrucksStreamProvider);
    const QList<Truck> trucks = co_await std::move(loading);
    // The dialog closed while the trucks were read: there is nothing to ask on.
    if (!self)
        co_return std::nullopt;
    const AppStrings& s = AppStrings::of(parentWidget());
    // Held by QPointer because it is a child of this dialog: if the parent is destroyed during
    // openAndAwait, the child goes too and the pointer turns null.
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("payrollTruckDialog"));
    dialog->setFixedWidth(420);
    auto* layout = new QVBoxLayout(dialog);
    QLabel* title = plainTextLabel(s(createPayrollTexts::confirmTruck), dialog);
    title->setFont(themeOf(this).font(TextStyleRole::titleMedium));
    layout->addWidget(title);
    layout->addWidget(plainTextLabel(formatDateOrDash(m_form->periodStart()) + QStringLiteral(" – ") + formatDateOrDash(m_form->periodEnd()),
        QStringLiteral("payrollTruckPeriod"), dialog));
    QLabel* text = wrappedTextLabel(QString(), QStringLiteral("payrollTruckText"), dialog);
    text->setText(s(createPayrollTexts::truckText));
    layout->addWidget(text);
    layout->addWidget(plainTextLabel(s(commonTexts::plate), dialog));
    auto* plates = new QComboBox(dialog);
    plates->setObjectName(QStringLiteral("payrollTruckPlate"));
    for (const Truck& truck : trucks)
        plates->addItem(truck.plateNumber, truck.id);
    // The first item added becomes current by itself; clearing it makes the user choose a plate on
    // purpose.
    plates->setCurrentIndex(-1);
    layout->addWidget(plates);
    auto* reason = new QPlainTextEdit(dialog);
    reason->setObjectName(QStringLiteral("payrollTruckReason"));
    reason->setPlaceholderText(s(createPayrollTexts::reason));
    reason->setMaximumHeight(reason->fontMetrics().lineSpacing() * 4 + 12);
    layout->addWidget(reason);
    addDialogFooter(dialog, layout, QStringLiteral("payrollTruckCancel"), s(commonTexts::cancel),
        QStringLiteral("payrollTruckCalculate"), s(commonTexts::calculate));
    // Found by the object name passed to addDialogFooter above; the two texts must stay equal, or
    // the check below has no button to act on.
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("payrollTruckCalculate"));
    const auto follow = [plates, reason, confirm] {
        if (confirm)
            confirm->setEnabled(plates->currentIndex() >= 0 && !reason->toPlainText().trimmed().isEmpty());
    };
    connect(plates, &QComboBox::currentIndexChanged, dialog, follow);
    connect(reason, &QPlainTextEdit::textChanged, dialog, follow);
    // The signals report changes only, so the first state, with confirm disabled, is set by hand.
    follow();
    applyTheme(themeOf(this), dialog);
    const int result = co_await openAndAwait(dialog);
    // Comes before reading `plates` and `reason`, which belong to the dialog and are gone if it
    // is.
    if (!dialog)
        co_return std::nullopt;
    std::optional<std::pair<QString, QString>> choice;
    if (result == QDialog::Accepted && plates->currentIndex() >= 0)
        choice = std::pair{plates->currentData().toString(), reason->toPlainText().trimmed()};
    // No delete-on-close attribute is set here; without this line a hidden dialog would remain
    // under the parent after each question.
    dialog->deleteLater();
    co_return choice;
}

bool CreatePayrollPeriodDialog::openFile(const QString& path)
{
    return m_opener && m_opener->openFile(path).success;
}

// The host is looked up from the parent widget, so the message belongs to the page behind and not
// to the dialog. Where there is no host the text is dropped.
void CreatePayrollPeriodDialog::showMessage(TextPair text, QString detail)
{
    const QString shown = AppStrings::of(parentWidget())(text) + detail;
    if (MessageHost* host = MessageHost::of(parentWidget()))
        host->showMessage(shown);
}

// Runs the creator's callback before closing. accept() is called on QDialog directly and so does
// not pass the saving check in reject().
void CreatePayrollPeriodDialog::saved()
{
    if (m_onCreated)
        m_onCreated();
    QDialog::accept();
}

QString CreatePayrollPeriodDialog::documentsFolder() const
{
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Returns at once: open() shows the dialog window-modal, and a successful creation is reported
// through `onCreated`. The dialog deletes itself on closing, so the pointer need not be kept.
// `context` becomes its parent and supplies texts, theme and message host.
void openCreatePayrollPeriodDialog(QWidget* context, ProviderContainer& account, SystemOpener* opener, const Clock& clock,
    std::function<void()> onCreated)
{
    auto* dialog = new CreatePayrollPeriodDialog(account, opener, clock, std::move(onCreated), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace quorvane
