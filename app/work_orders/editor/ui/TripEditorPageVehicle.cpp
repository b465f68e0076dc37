// The vehicle section: the truck, the trailer (the fleet's field where it offers one), the driver
// and the driver's phone.
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/WorkOrderEditorFields.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TruckPickController.h"
#include "work_orders/editor/ui/DriverPickerField.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/editor/ui/PickerFieldParts.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/editor/ui/TruckPickerField.h"
#include "work_orders/editor/ui/VehicleSelectionSheets.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

QWidget* TripEditorPage::vehicleBody(QWidget* parent, bool browse)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* body = new QWidget(parent);
    body->setObjectName(u"work-order-vehicle-fields"_qs);
    auto* grid = new QVBoxLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    auto* row1 = new QHBoxLayout();
    auto* truck = new TruckPickerField(m_account, *m_truckPick, body);
    row1->addWidget(editorLabelledField(strings(sharedTexts::truckPlateNumber), truck, body));
    QWidget* trailer = trailerField(body);
    auto* driver = new DriverPickerField(m_account, body);
    if (browse && vehicleSelectionSheetsAvailable(m_account)) {
        truck->setBrowse([this](QWidget* context) { return browseTrucks(context, m_account); });
        driver->setBrowse([this, driver] {
            startOwnedTask(driver, u"browseDrivers"_qs, [this, driver] { return browseDrivers(driver, m_account); });
        });
        // The trailer field is the fleet's: its sheet opens from a button beside it.
        auto* box = new QWidget(body);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(trailer, 1);
        auto* open = new QToolButton(box);
        open->setObjectName(u"work-order-trailer-browse"_qs);
        open->setAutoRaise(true);
        open->setIcon(materialIconOf(materialIcon::search, themeOf(this).scheme.primary, 20));
        open->setToolTip(strings(kPageBrowseTrailers));
        connect(open, &QToolButton::clicked, box, [this, box] {
            startOwnedTask(box, u"browseTrailers"_qs, [this, box] { return browseTrailers(box, m_account); });
        });
        line->addWidget(open);
        trailer = box;
    }
    row1->addWidget(editorLabelledField(strings(commonTexts::trailerPlateNumberOptional), trailer, body));
    auto* row2 = new QHBoxLayout();
    // Top-aligned: the driving-time note under the driver field leaves the phone field in place.
    row2->addWidget(editorLabelledField(strings(workOrderSharedTexts::pageDriverName), driver, body), 1, Qt::AlignTop);
    QLineEdit* phone = boundText(m_account, editorDriverPhoneProvider, u"work-order-driver-phone-field"_qs, strings(kPageDriverPhoneHint), body, m_keep);
    // Its clear button empties the text as an edit would, so the driver phone becomes none.
    phone->setClearButtonEnabled(true);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    row2->addWidget(editorLabelledField(strings(workOrderSharedTexts::pageDriverPhone), phone, body), 1, Qt::AlignTop);
    grid->addLayout(row1);
    grid->addLayout(row2);
    // The routing profile's axles follow the trailer of a picked truck.
    QPointer<QWidget> alive(body);
    m_keep.push_back(m_account.listen(editorTrailerProvider, [this, alive, last = std::optional<QString>(
        m_account.read(editorTrailerProvider) ? std::optional<QString>(m_account.read(editorTrailerProvider)->id) : std::nullopt)]() mutable {
        if (!alive)
            return;
        const std::optional<Truck> trailer = m_account.read(editorTrailerProvider);
        const std::optional<QString> id = trailer ? std::optional<QString>(trailer->id) : std::nullopt;
        if (id == last)
            return;
        last = id;
        if (const std::optional<Truck> truck = m_account.read(editorTruckProvider)) {
            applyVehicleAxleCount(m_account, *truck, trailer);
            scheduleRouteRecalculation(m_draft);
        }
    }));
    return body;
}

QWidget* TripEditorPage::trailerField(QWidget* parent)
{
    const std::shared_ptr<WorkOrderEditorFields> fields = m_account.read(workOrderEditorFieldsPoint);
    if (!fields)
        return boundText(m_account, editorTrailerPlateProvider, u"work-order-trailer-field"_qs, QString(), parent, m_keep);
    EditorTrailerField field = fields->trailerField(m_account,
        [this](const std::optional<QString>& trailerId, const std::optional<QString>& plate) {
            // A fleet trailer is kept as the record the live list holds; a typed plate as its text.
            std::optional<Truck> trailer;
            if (trailerId) {
                const AsyncValue<QList<Truck>> trailers = m_account.read(fleetTrailersStreamProvider);
                if (const QList<Truck>* list = trailers.valueOrNull())
                    for (const Truck& t : *list)
                        if (t.id == *trailerId)
                            trailer = t;
            }
            m_account.set(editorTrailerProvider, trailer);
            m_account.set(editorTrailerPlateProvider, plate);
        },
        parent);
    field.input->setObjectName(u"work-order-trailer-field"_qs);
    auto show = [this, shown = field.show, guard = QPointer<QWidget>(field.widget), input = QPointer<QLineEdit>(field.input)] {
        if (!guard || !input)
            return;
        const std::optional<Truck> trailer = m_account.read(editorTrailerProvider);
        const std::optional<QString> plate = m_account.read(editorTrailerPlateProvider);
        shown(trailer ? std::optional<QString>(trailer->id) : std::nullopt, plate);
        // A plate without a fleet trailer (typed, or stored with the work order) is shown as it is:
        // the picker itself shows only its own trailers.
        if (!trailer && !input->hasFocus() && input->text() != plate.value_or(QString()))
            input->setText(plate.value_or(QString()));
    };
    show();
    m_keep.push_back(m_account.listen(editorTrailerProvider, show));
    m_keep.push_back(m_account.listen(editorTrailerPlateProvider, show));
    if (field.setCustomerId) {
        // The order's customer's saved trailers come first (a forwarded order's customer only).
        auto offerFor = [this, setCustomer = field.setCustomerId, guard = QPointer<QWidget>(field.widget)] {
            if (guard)
                setCustomer(vehiclePickerCustomerId(m_account));
        };
        offerFor();
        m_keep.push_back(m_account.listen(editorCustomerProvider, offerFor));
        m_keep.push_back(m_account.listen(editorIsForwarderProvider, offerFor));
    }
    // The fleet's trailer list: a thin bar while it loads; when it cannot be read, its error in
    // place of the field (plain, as the trailer is optional).
    auto* box = new QWidget(parent);
    box->setObjectName(u"work-order-trailer-picker"_qs);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    field.widget->setParent(box);
    column->addWidget(field.widget);
    QProgressBar* loading = pickerLoadingBar(u"work-order-trailer-list-loading"_qs, box);
    column->addWidget(loading);
    QLabel* error = plainTextLabel(QString(), box);
    error->setObjectName(u"work-order-trailer-list-error"_qs);
    error->setWordWrap(true);
    column->addWidget(error);
    // The live list stands in an empty list for a failed read, so the trailers are also read once
    // here, as the picker's own check; a failed read is read again with the next change of the list.
    struct ListState {
        bool reading = false;
        std::optional<QString> failure;
    };
    auto state = std::make_shared<ListState>();
    auto render = [this, guard = QPointer<QWidget>(box), input = QPointer<QWidget>(field.widget), loading, error, state] {
        if (!guard || !input)
            return;
        const AsyncValue<QList<Truck>> trailers = m_account.read(fleetTrailersStreamProvider);
        std::optional<QString> failure = state->failure;
        if (trailers.hasError())
            failure = failureText(trailers.error());
        loading->setVisible(trailers.isLoading() || state->reading);
        input->setVisible(!failure);
        error->setVisible(failure.has_value());
        if (failure)
            error->setText(AppStrings::of(guard.data())(kPageTrailerListError) + *failure);
    };
    auto check = [this, owner = QPointer<QWidget>(box), state, render] {
        if (!owner || state->reading)
            return;
        state->reading = true;
        render();
        startOwnedTask(owner.data(), u"readTrailers"_qs, [this, guard = owner, state, render]() -> QCoro::Task<void> {
            std::optional<QString> failure;
            try {
                auto reading = m_account.read(trucksRepositoryProvider).fetchTrailers();
                co_await reading;
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            if (!guard)
                co_return;
            state->reading = false;
            state->failure = failure;
            render();
        });
    };
    check();
    m_keep.push_back(m_account.listen(fleetTrailersStreamProvider, [render, check, state] {
        if (state->failure)
            check();
        render();
    }));
    return box;
}

} // namespace quorvane
