/*
 * Lists a set of GPS vehicles with tick boxes and creates a fleet truck for the ticked ones. The
 * constructor builds a fixed frame and starts checkExistingPlates, which asks vehicle by vehicle
 * whether its plate is in the fleet and ticks the rest. runImport then hands the ticked ids to
 * importGpsVehiclesToFleet and either accepts the dialog or leaves the failures on show. Both work
 * as coroutines that change the state fields and call rebuild, which draws the whole body from
 * m_busy, m_importing, m_error, m_result, m_existing and m_selection. New state therefore needs a
 * rebuild after it to become visible.
 */
#include "gps/ui/GpsFleetImportDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/api/GpsSharedTexts.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr TextPair kFleetCheckError{"Error checking existing trucks: ", "Грешка при проверка на съществуващите камиони: "};
constexpr TextPair kFleetImported{"Trucks created: ", "Създадени камиони: "};
constexpr TextPair kFleetNotImported{"Not imported:", "Не са импортирани:"};
// This text and the two after it are made for counted(): the English half starts with a space
// because the number stands before it, the Bulgarian half ends in a colon and a space because the
// number follows. With 5 vehicles they read "5 GPS vehicles found" and "Намерени GPS превозни
// средства: 5".
constexpr TextPair kFleetFound{" GPS vehicles found", "Намерени GPS превозни средства: "};
constexpr TextPair kFleetSelected{" selected for import", "Избрани за импортиране: "};
constexpr TextPair kFleetAlreadyCount{" already in Fleet", "Вече в автопарка: "};
constexpr TextPair kFleetBadge{"Already in Fleet", "Вече в автопарка"};
constexpr TextPair kFleetModel{"Model: ", "Модел: "};
constexpr TextPair kFleetOdometer{"Odometer: ", "Одометър: "};
constexpr TextPair kFleetAccount{"Account: ", "Акаунт: "};

// The number with its words: English puts it first, Bulgarian after the words.
QString counted(const AppStrings& s, const TextPair& words, int count)
{
    const QString number = QString::number(count);
    return s.isEnglish() ? number + s(words) : s(words) + number;
}

// Rethrows the stored exception to get at its type again. A std::exception gives its what() read
// as UTF-8; anything else gives an empty string, so the caller's message then ends after its own
// prefix.
QString fleetErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}
} // namespace

// Builds what stays for the dialog's whole life: the scroll area with m_column inside it and the
// two buttons below. The content of m_column is replaced on each rebuild, so no pointer to a
// widget in it is kept as a member.
GpsFleetImportDialog::GpsFleetImportDialog(QList<GpsVehicle> vehicles, PlateExists plateExists, CreateTruck createTruck, QWidget* parent)
    : QDialog(parent), m_vehicles(std::move(vehicles)), m_plateExists(std::move(plateExists)), m_createTruck(std::move(createTruck))
{
    setObjectName(u"gpsFleetImportDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(gpsSharedTexts::importToFleet));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"gpsFleetImportScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_column = new QVBoxLayout(m_body);
    m_column->setSpacing(8);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_close = new QPushButton(s(commonTexts::cancel), this);
    m_close->setObjectName(u"gpsFleetImportClose"_s);
    m_close->setFlat(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_close);
    m_import = new QPushButton(s(gpsSharedTexts::importToFleet), this);
    m_import->setObjectName(u"gpsFleetImportRun"_s);
    m_import->setDefault(true);
    connect(m_import, &QPushButton::clicked, this, [this] { runImport(); });
    actions->addWidget(m_import);
    outer->addLayout(actions);
    resize(480, 520);
    // Has to follow the creation of m_column, m_close and m_import, since rebuild uses all three
    // without a null check; the plate check below rebuilds as well.
    rebuild();
    checkExistingPlates();
}

void GpsFleetImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A change event can arrive while the constructor is still running. m_import is the last
    // widget made there, so once it is set the others exist too. m_restyling stops an event raised
    // by the rebuild from starting another one.
    if (!m_import || m_restyling || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    m_restyling = true;
    setWindowTitle(AppStrings::of(this)(gpsSharedTexts::importToFleet));
    rebuild();
    m_restyling = false;
}

// Fills m_existing and the first selection. The coroutine works on its own copies of the vehicles
// and of the lookup and collects into locals, so the dialog's fields change in one go at the end
// and not while lookups are pending.
void GpsFleetImportDialog::checkExistingPlates()
{
    m_busy = true;
    rebuild();
    QPointer<GpsFleetImportDialog> self(this);
    startOwnedTask(this, u"gpsFleetImportPlates"_s, [self, vehicles = m_vehicles, plateExists = m_plateExists]() -> QCoro::Task<void> {
        QSet<QString> existing;
        QString error;
        bool failed = false;
        try {
            for (const GpsVehicle& vehicle : vehicles) {
                auto asking = plateExists(plateForGpsVehicle(vehicle));
                if (co_await std::move(asking))
                    existing.insert(vehicle.id);
                // The dialog may have been destroyed during the wait; from here on self has to be
                // tested after each co_await before it is used.
                if (!self)
                    co_return;
            }
        } catch (...) {
            // The first lookup that throws ends the loop. Plates found before it stay marked, the
            // remaining vehicles are ticked like new ones, and the error is shown above the list.
            failed = true;
            error = fleetErrorText(std::current_exception());
        }
        if (!self)
            co_return;
        self->m_existing = existing;
        for (const GpsVehicle& vehicle : vehicles)
            if (!existing.contains(vehicle.id))
                self->m_selection.insert(vehicle.id);
        if (failed)
            self->m_error = AppStrings::of(self.data())(kFleetCheckError) + error;
        self->m_busy = false;
        self->rebuild();
    });
}

void GpsFleetImportDialog::runImport()
{
    // An empty selection must not reach the import: its result would hold no failures, and the
    // dialog would close as if trucks had been made.
    if (m_busy || m_selection.isEmpty())
        return;
    m_busy = true;
    // Tells an import from the plate check, which sets m_busy too: rebuild keeps the vehicle list
    // on screen during an import but leaves it out during the check.
    m_importing = true;
    rebuild();
    QPointer<GpsFleetImportDialog> self(this);
    startOwnedTask(this, u"gpsFleetImport"_s, [self, vehicles = m_vehicles, selection = m_selection, create = m_createTruck]() -> QCoro::Task<void> {
        auto importing = importGpsVehiclesToFleet(vehicles, selection, create);
        GpsVehicleImportResult result = co_await std::move(importing);
        if (!self)
            co_return;
        // Stored before accept(), so that whoever waited for the dialog can read the count from
        // result().
        self->m_result = std::move(result);
        self->m_busy = false;
        self->m_importing = false;
        // Every truck made: the dialog closes with the count; failures stay listed.
        if (self->m_result->failures.isEmpty()) {
            self->accept();
            co_return;
        }
        self->rebuild();
    });
}

// Throws away the content of m_column and builds it anew for one of three phases: checking (bar
// only), choosing or importing (the vehicle list, locked while busy), and finished with failures
// (the count and the failed plates in place of the list). An error of the plate check stays on top
// in each of them.
void GpsFleetImportDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    clearLayoutLater(m_column);
    const auto add = [this](QWidget* w) {
        m_column->addWidget(w);
        w->show();
    };
    if (m_busy)
        add(busyBar(u"gpsFleetImportBusy"_s, m_body));
    if (!m_error.isEmpty()) {
        QLabel* error = plainTextLabel(m_error, m_body);
        error->setObjectName(u"gpsFleetImportError"_s);
        error->setWordWrap(true);
        error->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
        add(error);
    }
    if (m_result) {
        QLabel* created = plainTextLabel(s(kFleetImported) + QString::number(m_result->created), m_body);
        created->setObjectName(u"gpsFleetImportCreated"_s);
        add(created);
        if (!m_result->failures.isEmpty()) {
            QLabel* heading = plainTextLabel(s(kFleetNotImported), m_body);
            heading->setObjectName(u"gpsFleetImportFailuresHeading"_s);
            add(heading);
            for (const QString& failure : m_result->failures) {
                // The plate and the backend's error text, as plain text.
                QLabel* line = plainTextLabel(failure, m_body);
                line->setObjectName(u"gpsFleetImportFailure"_s);
                line->setWordWrap(true);
                line->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.error.name()));
                add(line);
            }
        }
    } else if (!m_busy || m_importing) {
        // Vehicles that can be ticked at all. With 5 vehicles of which 2 are in the fleet it is 3,
        // and the button reads "Deselect All" once the selection holds 3 ids.
        int importable = 0;
        for (const GpsVehicle& vehicle : m_vehicles)
            importable += !m_existing.contains(vehicle.id);
        auto* countRow = new QWidget(m_body);
        auto* countLine = new QHBoxLayout(countRow);
        countLine->setContentsMargins(0, 0, 0, 0);
        QLabel* found = plainTextLabel(counted(s, kFleetFound, int(m_vehicles.size())), u"gpsFleetImportFound"_s, countRow);
        // Beside the Bulgarian "Deselect All" the line does not fit the dialog's width on one line.
        found->setWordWrap(true);
        countLine->addWidget(found, 1);
        const bool all = importable > 0 && m_selection.size() == importable;
        auto* toggle = new QPushButton(s(all ? gpsSharedTexts::deselectAll : commonTexts::selectAll), countRow);
        toggle->setObjectName(u"gpsFleetImportSelectAll"_s);
        toggle->setFlat(true);
        toggle->setEnabled(importable > 0 && !m_busy);
        connect(toggle, &QPushButton::clicked, this, [this, importable] {
            // Compared again at the click instead of reusing `all`: a ticked box changes
            // m_selection at once but its rebuild is queued, so the label may be older than the
            // selection.
            const bool everything = m_selection.size() == importable;
            m_selection.clear();
            if (!everything)
                for (const GpsVehicle& vehicle : m_vehicles)
                    if (!m_existing.contains(vehicle.id))
                        m_selection.insert(vehicle.id);
            rebuild();
        });
        countLine->addWidget(toggle);
        add(countRow);
        QString summary = counted(s, kFleetSelected, int(m_selection.size()));
        QLabel* selected = plainTextLabel(summary, u"gpsFleetImportSelected"_s, m_body);
        // HexArgb writes the alpha into the colour; the plain name() would drop it and paint the
        // band in the full primary colour.
        selected->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; padding: 8px; }"_s.arg(
            withAlpha(theme.scheme.primary, 0.08).name(QColor::HexArgb)));
        add(selected);
        if (!m_existing.isEmpty()) {
            QLabel* already = plainTextLabel(counted(s, kFleetAlreadyCount, int(m_existing.size())), u"gpsFleetImportAlready"_s, m_body);
            already->setStyleSheet(u"color: #FF9800;"_s);
            add(already);
        }
        for (const GpsVehicle& vehicle : m_vehicles) {
            const bool inFleet = m_existing.contains(vehicle.id);
            auto* card = new QFrame(m_body);
            card->setObjectName(u"gpsFleetImportCard"_s);
            card->setFrameShape(QFrame::StyledPanel);
            card->setEnabled(!inFleet);
            auto* row = new QHBoxLayout(card);
            auto* box = new QCheckBox(plateForGpsVehicle(vehicle), card);
            box->setObjectName(u"gpsFleetImportVehicle-"_s + vehicle.id);
            QFont bold = box->font();
            bold.setBold(true);
            box->setFont(bold);
            // Set before the connect below, so that restoring the tick does not count as a click
            // and queue another rebuild.
            box->setChecked(m_selection.contains(vehicle.id));
            box->setEnabled(!m_busy && !inFleet);
            if (inFleet)
                box->setToolTip(s(gpsSharedTexts::fleetAlreadyInFleet));
            connect(box, &QCheckBox::toggled, this, [this, id = vehicle.id](bool on) {
                if (on)
                    m_selection.insert(id);
                else
                    m_selection.remove(id);
                // Queued because the rebuild replaces the very checkbox that is still sending this
                // signal.
                QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
            });
            auto* texts = new QVBoxLayout();
            auto* head = new QHBoxLayout();
            head->addWidget(box);
            if (inFleet) {
                QLabel* badge = plainTextLabel(s(kFleetBadge), u"gpsFleetImportBadge"_s, card);
                badge->setStyleSheet(u"color: #FF9800; border: 1px solid #FF9800; border-radius: 8px; padding: 1px 6px;"_s);
                head->addWidget(badge);
            }
            head->addStretch(1);
            texts->addLayout(head);
            QStringList lines;
            if (vehicle.model && !vehicle.model->trimmed().isEmpty())
                lines.append(s(kFleetModel) + vehicle.model->trimmed());
            // Whole kilometres: 120345.6 is shown as 120346. A vehicle without a reading gets no
            // line, just as a blank model or account label gets none.
            if (vehicle.odometerKm)
                lines.append(s(kFleetOdometer) + QString::number(qRound64(*vehicle.odometerKm)) + s(sharedTexts::km));
            if (vehicle.accountLabel && !vehicle.accountLabel->trimmed().isEmpty())
                lines.append(s(kFleetAccount) + vehicle.accountLabel->trimmed());
            for (const QString& line : std::as_const(lines))
                texts->addWidget(plainTextLabel(line, u"gpsFleetImportLine"_s, card));
            row->addLayout(texts, 1);
            const bool range = vehicle.provider == GpsProvider::rangeGps;
            auto* icon = new MaterialIconLabel(range ? materialIcon::radar : materialIcon::satellite, 22, card);
            icon->setColor(range ? QColor(0xFF2196F3) : QColor(0xFF4CAF50));
            row->addWidget(icon);
            add(card);
        }
    }
    m_column->addStretch(1);
    // Once there is a result the button is gone for good, so one dialog runs at most one import; a
    // further attempt needs a new dialog.
    m_import->setVisible(!m_result);
    m_import->setText(m_importing ? s(commonTexts::fleetImporting)
                                  : s(gpsSharedTexts::import) + QString::number(m_selection.size()) + s(commonTexts::vehiclesCount));
    m_import->setEnabled(!m_busy && !m_selection.isEmpty());
    m_close->setText(s(m_result ? commonTexts::close : commonTexts::cancel));
    // m_result is filled in the same step that ends m_busy, so the button stays usable during the
    // plate check and the import.
    m_close->setEnabled(!m_busy || !m_result);
}

} // namespace quorvane
