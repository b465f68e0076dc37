#include "gps/ui/GpsFleetImportDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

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
constexpr TextPair kFleetTitle{"Import to Fleet", "Импортирай в автопарка"};
constexpr TextPair kFleetCheckError{"Error checking existing trucks: ", "Грешка при проверка на съществуващите камиони: "};
constexpr TextPair kFleetAlreadyInFleet{"This plate number already exists in Fleet", "Този регистрационен номер вече съществува в автопарка"};
constexpr TextPair kFleetImported{"Trucks created: ", "Създадени камиони: "};
constexpr TextPair kFleetNotImported{"Not imported:", "Не са импортирани:"};
constexpr TextPair kFleetClose{"Close", "Затвори"};
constexpr TextPair kFleetCancel{"Cancel", "Отказ"};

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

GpsFleetImportDialog::GpsFleetImportDialog(QList<GpsVehicle> vehicles, PlateExists plateExists, CreateTruck createTruck, QWidget* parent)
    : QDialog(parent), m_vehicles(std::move(vehicles)), m_plateExists(std::move(plateExists)), m_createTruck(std::move(createTruck))
{
    setObjectName(u"gpsFleetImportDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(kFleetTitle));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_column = new QVBoxLayout(m_body);
    m_column->setSpacing(8);
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_close = new QPushButton(s(kFleetCancel), this);
    m_close->setObjectName(u"gpsFleetImportClose"_s);
    m_close->setFlat(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_close);
    m_import = new QPushButton(s(kFleetTitle), this);
    m_import->setObjectName(u"gpsFleetImportRun"_s);
    m_import->setDefault(true);
    connect(m_import, &QPushButton::clicked, this, [this] { runImport(); });
    actions->addWidget(m_import);
    outer->addLayout(actions);
    resize(480, 520);
    rebuild();
    checkExistingPlates();
}

void GpsFleetImportDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (!m_import || m_restyling || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    m_restyling = true;
    setWindowTitle(AppStrings::of(this)(kFleetTitle));
    m_import->setText(AppStrings::of(this)(kFleetTitle));
    rebuild();
    m_restyling = false;
}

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
                if (!self)
                    co_return;
            }
        } catch (...) {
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
    if (m_busy || m_selection.isEmpty())
        return;
    m_busy = true;
    rebuild();
    QPointer<GpsFleetImportDialog> self(this);
    startOwnedTask(this, u"gpsFleetImport"_s, [self, vehicles = m_vehicles, selection = m_selection, create = m_createTruck]() -> QCoro::Task<void> {
        auto importing = importGpsVehiclesToFleet(vehicles, selection, create);
        GpsVehicleImportResult result = co_await std::move(importing);
        if (!self)
            co_return;
        self->m_result = std::move(result);
        self->m_busy = false;
        self->rebuild();
    });
}

void GpsFleetImportDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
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
    } else {
        for (const GpsVehicle& vehicle : m_vehicles) {
            auto* box = new QCheckBox(plateForGpsVehicle(vehicle) + (vehicle.name.isEmpty() ? QString() : u" · "_s + vehicle.name), m_body);
            box->setObjectName(u"gpsFleetImportVehicle-"_s + vehicle.id);
            box->setChecked(m_selection.contains(vehicle.id));
            box->setEnabled(!m_busy);
            if (m_existing.contains(vehicle.id))
                box->setToolTip(s(kFleetAlreadyInFleet));
            connect(box, &QCheckBox::toggled, this, [this, id = vehicle.id](bool on) {
                if (on)
                    m_selection.insert(id);
                else
                    m_selection.remove(id);
                m_import->setEnabled(!m_busy && !m_selection.isEmpty());
            });
            add(box);
        }
    }
    m_column->addStretch(1);
    m_import->setVisible(!m_result);
    m_import->setEnabled(!m_busy && !m_selection.isEmpty());
    m_close->setText(s(m_result ? kFleetClose : kFleetCancel));
    m_close->setEnabled(!m_busy || !m_result);
}

} // namespace quorvane
