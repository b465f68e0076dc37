/*
 * Shows one vehicle: it loads the company's catalogue entries and the defect reports through a
 * repository, hands the entries to the parts panel and builds a card for each report. The loaded
 * lists and the loading and failure flags are members, and refresh rewrites the widgets from them
 * after a change. Loading, changing a status and adding an entry are coroutines, so before
 * touching the widget after a wait they check that it still exists, and a load also checks that no
 * newer one has started. A changed status and an added entry both lead to a fresh load instead of
 * an edit of the lists.
 */
#include "fleet/ui/inspector/VehicleInspector.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "fleet/inspector/InspectorTexts.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>
#include <typeinfo>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {


Language reportsLanguage(const QWidget* widget)
{
    return AppStrings::of(widget).language();
}

// The day comes from sofiaCalendarDay, and the locale is given with the pattern, so the text does
// not follow the regional settings of the computer. The fifth of March starts with "5.03" in
// Bulgarian and with "Mar 5" in English.
QString shortDate(Language language, const Instant& at)
{
    const QDate day = sofiaCalendarDay(at);
    if (language == Language::bulgarian)
        return QLocale(QLocale::Bulgarian, QLocale::Bulgaria).toString(day, u"d.MM.yyyy 'г.'"_s);
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(day, u"MMM d, yyyy"_s);
}

} // namespace

QString defectSeverityLabel(Language language, const QString& severity)
{
    if (severity == u"major")
        return inspectorText(language, u"Major"_s);
    if (severity == u"unsafe")
        return inspectorText(language, u"Unsafe to drive"_s);
    return inspectorText(language, u"Minor"_s);
}

QString defectStatusLabel(Language language, const QString& status)
{
    if (status == u"in_progress")
        return inspectorText(language, u"In progress"_s);
    if (status == u"resolved")
        return inspectorText(language, u"Resolved"_s);
    return inspectorText(language, u"Open"_s);
}

// The widgets are created before refresh runs, because refresh sets text and visibility on them
// without null checks. The initializer list has already stored the vehicle and the repository,
// which panelInputs reads when the panel is made. The load starts last, since it calls refresh
// itself.
VehicleInspector::VehicleInspector(InspectedVehicle vehicle, std::shared_ptr<VehicleInspectionRepository> repository,
    CatalogEntryCallback onEntrySelected, RecordServiceCallback onRecordService, QWidget* parent)
    : QWidget(parent), m_vehicle(std::move(vehicle)), m_repository(std::move(repository)),
      m_onEntrySelected(std::move(onEntrySelected)), m_onRecordService(std::move(onRecordService))
{
    setObjectName(u"vehicleInspector"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"inspectorLoading"_s);
    // A range of 0 to 0 turns the bar into a busy indicator; the load has no measurable progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    m_failure = new QWidget(this);
    m_failure->setObjectName(u"inspectorLoadFailed"_s);
    auto* failure = new FlowLayout(m_failure, 8);
    failure->setContentsMargins(0, 0, 0, 12);
    m_failureText = plainTextLabel(m_failure);
    m_retry = variantButton(u"inspectorRetry"_s, QString(), "text", m_failure);
    failure->addWidget(m_failureText);
    failure->addWidget(m_retry);
    column->addWidget(m_failure);
    connect(m_retry, &QPushButton::clicked, this, &VehicleInspector::startLoad);

    m_panel = new PartsCatalogPanel(panelInputs(), this);
    m_panel->setObjectName(u"inspector-"_s + m_vehicle.truckId);
    column->addWidget(m_panel);

    m_reportsSection = new QWidget(this);
    m_reportsSection->setObjectName(u"inspectorReports"_s);
    auto* reports = new QVBoxLayout(m_reportsSection);
    reports->setContentsMargins(0, 24, 0, 0);
    reports->setSpacing(8);
    reports->addWidget(horizontalRule(m_reportsSection));
    reports->addSpacing(4);
    auto* heading = new QHBoxLayout;
    m_reportsTitle = plainTextLabel(m_reportsSection);
    m_reportsTitle->setProperty("textRole", u"title"_s);
    heading->addWidget(m_reportsTitle, 1);
    m_refresh = iconToolButton(u"inspectorRefreshReports"_s, materialIcon::refresh, themeOf(this).scheme.primary,
        QString(), m_reportsSection);
    heading->addWidget(m_refresh);
    reports->addLayout(heading);
    connect(m_refresh, &QToolButton::clicked, this, &VehicleInspector::startLoad);
    m_reportsNote = plainTextLabel(m_reportsSection);
    m_reportsNote->setWordWrap(true);
    m_reportsNote->setProperty("textRole", u"muted"_s);
    reports->addWidget(m_reportsNote);
    m_noReports = plainTextLabel(m_reportsSection);
    m_noReports->setObjectName(u"inspectorNoReports"_s);
    m_noReports->setContentsMargins(0, 20, 0, 20);
    reports->addWidget(m_noReports);
    m_reportCards = new QVBoxLayout;
    m_reportCards->setSpacing(16);
    reports->addLayout(m_reportCards);
    column->addWidget(m_reportsSection);

    refresh();
    startLoad();
}

VehicleInspector::~VehicleInspector() = default;

// A load that is still running is not stopped here; the generation number in loadInspectionData
// makes it drop its results.
void VehicleInspector::startLoad()
{
    startOwnedTask(this, u"loadInspectionData"_s, [this] { return loadInspectionData(); });
}

void VehicleInspector::setVehicle(InspectedVehicle vehicle, std::shared_ptr<VehicleInspectionRepository> repository)
{
    // Compared before the moves below overwrite the old values. A changed isTrailer alone leaves
    // this false, since neither fetch depends on the kind.
    const bool reload = vehicle.truckId != m_vehicle.truckId || vehicle.companyId != m_vehicle.companyId
        || repository != m_repository;
    m_vehicle = std::move(vehicle);
    m_repository = std::move(repository);
    if (reload) {
        // Emptied before refresh, so that the entries and reports of the previous vehicle do not
        // stay on screen under the new one while its load runs.
        m_company.clear();
        m_reports.clear();
    }
    refresh();
    if (reload)
        startLoad();
}

// Called again on each refresh, so the button label follows the language, and adding follows the
// repository and the outcome of the last load.
PartsCatalogPanelInputs VehicleInspector::panelInputs() const
{
    PartsCatalogPanelInputs inputs;
    inputs.isTrailer = m_vehicle.isTrailer;
    inputs.companyEntries = m_company;
    inputs.onEntrySelected = m_onEntrySelected;
    // After a failed load onAdd stays empty too, which disables adding until a load succeeds.
    if (m_repository && !m_failed) {
        // The callback is handed to another object, so it holds a QPointer and does nothing once
        // the inspector is gone. The const_cast is needed because this method is const while
        // adding an entry is not.
        inputs.onAdd = [self = QPointer<VehicleInspector>(const_cast<VehicleInspector*>(this))] {
            if (self)
                startOwnedTask(self.data(), u"addCatalogEntry"_s, [self] { return self->addCustomEntry(); });
        };
    }
    inputs.onRecordService = m_onRecordService;
    inputs.recordServiceLabel = inspectorText(reportsLanguage(this), u"Record service"_s);
    return inputs;
}

// Both lists are read into locals and stored together, so a failure in either fetch leaves the
// previous pair in place. Loads may overlap: if numbers 4 and 5 run at once, number 4 writes
// nothing, even when it finishes last.
QCoro::Task<void> VehicleInspector::loadInspectionData()
{
    // Raised before the repository check, so a call without a repository also outdates a load in
    // progress.
    const int generation = ++m_generation;
    if (!m_repository)
        co_return;
    // Local copies, because setVehicle may replace the members, or the widget may be deleted,
    // while a fetch is awaited. The shared pointer keeps the repository alive until then.
    const std::shared_ptr<VehicleInspectionRepository> repository = m_repository;
    const InspectedVehicle vehicle = m_vehicle;
    m_loading = true;
    refresh();
    QPointer<VehicleInspector> self(this);
    // self is tested first, so the generation is not read through a deleted widget.
    const auto current = [&] { return self && generation == self->m_generation; };
    try {
        auto reading = repository->fetchCompanyCatalog(vehicle.companyId);
        QList<VehicleComponentCatalogEntry> catalog = co_await std::move(reading);
        auto reportsReading = repository->fetchDefectReports(vehicle.truckId);
        QList<VehicleDefectReport> reports = co_await std::move(reportsReading);
        if (current()) {
            m_company = std::move(catalog);
            m_reports = std::move(reports);
            m_failed = false;
        }
    } catch (const std::invalid_argument&) {
        // A row that cannot be read is a fault of ours, not of the connection: no failure row.
        if (current()) {
            m_loading = false;
            refresh();
        }
        // Thrown on even when the load is outdated. This handler has to stand before the next one,
        // because std::exception is a base of std::invalid_argument and would catch it first.
        throw;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Vehicle inspection load failed:" << typeid(error).name();
        // The flag is cleared by a successful load, not at the start of one, so the failure row
        // stays visible during a retry with its button disabled.
        if (current())
            m_failed = true;
    }
    if (current()) {
        m_loading = false;
        refresh();
    }
}

// Sends the new status and then reads both lists again, so the card shows what the repository
// returns. The strings are taken by value because they must outlive the waits. A failed update
// leaves the cards as they are and shows a message.
QCoro::Task<void> VehicleInspector::changeDefectStatus(QString reportId, QString status)
{
    if (!m_repository)
        co_return;
    const std::shared_ptr<VehicleInspectionRepository> repository = m_repository;
    QPointer<VehicleInspector> self(this);
    try {
        auto updating = repository->updateDefectStatus(reportId, status);
        co_await std::move(updating);
        if (!self)
            co_return;
        auto reloading = loadInspectionData();
        co_await std::move(reloading);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Vehicle defect update failed:" << typeid(error).name();
        if (!self)
            co_return;
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(inspectorText(reportsLanguage(this), u"Could not update the report. Try again."_s),
                MessageHost::Tone::error);
    }
}

QCoro::Task<void> VehicleInspector::addCustomEntry()
{
    if (!m_repository)
        co_return;
    // The dialog takes the repository by reference; this share keeps it alive if setVehicle swaps
    // the member while the dialog is open.
    const std::shared_ptr<VehicleInspectionRepository> repository = m_repository;
    QPointer<VehicleInspector> self(this);
    auto* dialog = new CatalogEntryDialog(*repository, m_vehicle, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto opening = openAndAwait(dialog);
    // The dialog deletes itself on closing, so the result is taken from the awaited value and not
    // read from the pointer afterwards.
    const int result = co_await std::move(opening);
    if (result == QDialog::Accepted && self) {
        auto reloading = loadInspectionData();
        co_await std::move(reloading);
    }
}

// Can be repeated whenever the state changes. A language change uses it as well, which is why the
// fixed texts are set here and not in the constructor.
void VehicleInspector::refresh()
{
    const Language language = reportsLanguage(this);
    m_progress->setVisible(m_loading);
    m_failure->setVisible(m_failed);
    m_failureText->setText(inspectorText(language, u"Company catalog / reports could not be loaded."_s));
    m_retry->setText(inspectorText(language, u"Retry"_s));
    m_retry->setEnabled(!m_loading);
    m_panel->setInputs(panelInputs());
    m_reportsSection->setVisible(m_repository != nullptr);
    m_reportsTitle->setText(inspectorText(language, u"Driver defect reports"_s));
    m_refresh->setToolTip(inspectorText(language, u"Refresh"_s));
    m_refresh->setEnabled(!m_loading);
    m_reportsNote->setText(
        inspectorText(language, u"Latest 50 reports. These are reported issues, not a live vehicle diagnosis."_s));
    m_noReports->setText(inspectorText(language, u"No defect reports for this vehicle."_s));
    // Held back while a load runs or after one failed, since an empty list does not mean then that
    // there are no reports.
    m_noReports->setVisible(!m_failed && m_reports.isEmpty() && !m_loading);
    refreshReports();
}

// The cards are built anew each time, because their texts and colours are fixed at creation. The
// layout has to be cleared first, as the loop appends one card for each report.
void VehicleInspector::refreshReports()
{
    clearLayoutLater(m_reportCards);
    const Language language = reportsLanguage(this);
    const ColorScheme& scheme = themeOf(this).scheme;
    for (const VehicleDefectReport& report : m_reports) {
        auto* card = new QFrame(m_reportsSection);
        card->setObjectName(u"inspectorReportCard"_s);
        card->setProperty("reportId", report.id);
        // The rule names the card because QLabel is a QFrame too; a plain QFrame rule would also
        // draw the border round the labels inside.
        card->setStyleSheet(u"QFrame#inspectorReportCard { border: 1px solid %1; border-radius: 10px; }"_s.arg(
            cssColor(scheme.outlineVariant)));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        auto* header = new QWidget(card);
        auto* flow = new FlowLayout(header, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        const bool unsafe = report.severity == u"unsafe";
        auto* icon = plainTextLabel(QString(QChar(unsafe ? materialIcon::warning : materialIcon::report)), header);
        icon->setObjectName(unsafe ? u"inspectorReportUnsafe"_s : u"inspectorReportIcon"_s);
        icon->setFont(materialIconFont(21));
        icon->setStyleSheet(u"color: %1;"_s.arg(cssColor(unsafe ? scheme.error : scheme.primary)));
        flow->addWidget(icon);
        auto* component = plainTextLabel(report.componentName, header);
        // Without this the label could take angle brackets in a reported name for markup.
        component->setTextFormat(Qt::PlainText);
        flow->addWidget(component);
        auto* labels = plainTextLabel(
            defectSeverityLabel(language, report.severity) + u" · "_s + defectStatusLabel(language, report.status), header);
        labels->setObjectName(u"inspectorReportLabels"_s);
        labels->setProperty("textRole", u"muted"_s);
        flow->addWidget(labels);
        flow->addWidget(plainTextLabel(shortDate(language, report.createdAt), header));
        texts->addWidget(header);
        auto* description = plainTextLabel(report.description, card);
        description->setTextFormat(Qt::PlainText);
        description->setWordWrap(true);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        auto* menuButton = new QToolButton(card);
        menuButton->setObjectName(u"inspectorReportStatus"_s);
        menuButton->setText(inspectorText(language, u"Update status"_s));
        menuButton->setToolTip(menuButton->text());
        menuButton->setPopupMode(QToolButton::InstantPopup);
        menuButton->setStyleSheet(u"color: %1;"_s.arg(cssColor(scheme.primary)));
        // The button is the parent because setMenu does not take ownership; this way the menu is
        // deleted with the card.
        auto* menu = new QMenu(menuButton);
        // The three codes are offered whatever the present status is, so a report can also go
        // back, for example from resolved to open.
        for (const QString& status : {u"open"_s, u"in_progress"_s, u"resolved"_s}) {
            QAction* action = menu->addAction(defectStatusLabel(language, status));
            action->setObjectName(u"status-"_s + status);
            // The id is copied because report refers into m_reports, which a reload replaces while
            // the connection may still exist.
            connect(action, &QAction::triggered, this, [this, id = report.id, status] {
                startOwnedTask(this, u"changeDefectStatus"_s, [this, id, status] { return changeDefectStatus(id, status); });
            });
        }
        menuButton->setMenu(menu);
        row->addWidget(menuButton, 0, Qt::AlignRight | Qt::AlignTop);
        m_reportCards->addWidget(card);
    }
}

void VehicleInspector::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quorvane
