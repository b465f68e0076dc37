/*
 * Joins a plate input to a suggestion list and passes what the user does on to the controller.
 * Typing goes to the controller first, then refreshes the suggestions and tells m_saved the new
 * text; a click on a row or a browse choice goes through pick(). In the other direction, provider
 * subscriptions call showLists() when the fleet or saved trucks change and syncText() when the
 * form's plate changes. The list is computed afresh from the providers and m_saved each time it is
 * shown, so the field keeps no copy of the options.
 */
#include "work_orders/editor/ui/TruckPickerField.h"
#include "work_orders/editor/ui/PickerFieldParts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/CommonTexts.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TruckPickController.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <QEvent>
#include <QAction>
#include <QPointer>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kBrowseTrucks{"Browse trucks", "Преглед на камионите"};
constexpr TextPair kTruckListError{"Error loading trucks: ", "Грешка при зареждане на камионите: "};

} // namespace

// The input and its state labels are set before the first subscription, because the callbacks use
// them. The subscriptions capture this and are held in m_keep, which ties them to the field's
// lifetime.
TruckPickerField::TruckPickerField(ProviderContainer& account, TruckPickController& controller, QWidget* parent)
    : QWidget(parent), m_account(account), m_controller(&controller)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(QStringLiteral("work-order-truck-picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const PickerFieldParts parts = addPickerFieldParts(this, layout, QStringLiteral("truck"), strings(sharedTexts::plateSearchHint));
    m_input = parts.input;
    m_loading = parts.loading;
    m_error = parts.error;

    // textEdited reports typing but not setText(), so a plate written by syncText(), a clicked row
    // or the browse choice does not come back here and reach the controller as typed text.
    connect(m_input, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) {
            m_controller->clear();
        } else {
            m_controller->type(text);
        }
        showSuggestions();
        m_saved->followText(text);
    });
    m_keep.push_back(m_account.listen(fleetTrucksStreamProvider, [this] { showLists(); }));
    m_saved = std::make_unique<CarrierAssetPages<CustomerTruck>>(m_account, customerTrucksProvider,
        companyCustomerTruckPageProvider, this, [this] { showLists(); });
    // The customer id is read through vehiclePickerCustomerId() on each call, so a change of
    // either the customer or the forwarder flag is followed by the same lambda. No id is passed on
    // as an empty string.
    const auto followCarrier = [this] { m_saved->followCarrier(vehiclePickerCustomerId(m_account).value_or(QString())); };
    m_keep.push_back(m_account.listen(editorCustomerProvider, followCarrier));
    m_keep.push_back(m_account.listen(editorIsForwarderProvider, followCarrier));
    followCarrier();
    m_saved->followText(m_input->text());
    m_keep.push_back(m_account.listen(editorTruckPlateProvider, [this] { syncText(); }));
    syncText();
    showLists();
}

// May be called repeatedly: the action is created and connected once, and later calls replace only
// the function it runs.
void TruckPickerField::setBrowse(Browse browse)
{
    m_browse = std::move(browse);
    if (!m_browseAction) {
        m_browseAction = addPickerBrowseAction(m_input, QStringLiteral("work-order-truck-browse"), AppStrings::of(this)(kBrowseTrucks));
        connect(m_browseAction, &QAction::triggered, this, [this] {
            if (!m_browse)
                return;
            // The field can be destroyed while the choice is open, so the coroutine holds a
            // QPointer and tests it after the wait, before touching a member. The browse function
            // is copied in, so a later setBrowse() does not alter a choice in progress.
            QPointer<TruckPickerField> self(this);
            startOwnedTask(this, QStringLiteral("browseTrucks"), [self, browse = m_browse]() -> QCoro::Task<void> {
                auto choosing = browse(self.data());
                const std::optional<Truck> truck = co_await choosing;
                if (!self || !truck)
                    co_return;
                self->m_input->setText(truck->plateNumber);
                // Read after the wait, so the controller gets the fleet as it is at the time of
                // the pick. Without a loaded list it gets nullopt, which differs from an empty
                // fleet.
                const AsyncValue<QList<Truck>> vehicles = self->m_account.read(fleetTrucksStreamProvider);
                self->m_controller->pick(truckOptionFromTruck(*truck),
                    vehicles.valueOrNull() ? std::optional<QList<Truck>>(*vehicles.valueOrNull()) : std::nullopt);
            });
        });
    }
    // The button is offered for an empty field; one that already holds a plate starts without it.
    m_browseAction->setVisible(m_input->text().isEmpty());
}

// The overlay's rows hold callbacks that capture this, so the list is closed before the field
// goes.
TruckPickerField::~TruckPickerField()
{
    hideSuggestions();
}

QList<TruckOption> TruckPickerField::options() const
{
    const AsyncValue<QList<Truck>> vehicles = m_account.read(fleetTrucksStreamProvider);
    // Until the fleet list has a value there are no options at all, even if m_saved already has
    // rows.
    if (!vehicles.valueOrNull())
        return {};
    return buildTruckOptions(m_saved->rows(), *vehicles.valueOrNull(), vehiclePickerCustomerId(m_account));
}

void TruckPickerField::showLists()
{
    showPickerListState({m_input, m_loading, m_error}, m_account.read(fleetTrucksStreamProvider), AppStrings::of(this)(kTruckListError));
    // m_overlay starts as null, so data arriving before the first suggestions does not open a list
    // by itself; the focus test also keeps it from opening under a field the user has left.
    if (m_input->hasFocus() && m_overlay)
        showSuggestions();
}

void TruckPickerField::syncText()
{
    const QString plate = m_account.read(editorTruckPlateProvider).value_or(QString());
    // An empty or absent plate leaves the field's text alone. Equal text is skipped because
    // setText() would move the cursor to the end and clear the undo history.
    if (!plate.isEmpty() && m_input->text() != plate)
        m_input->setText(plate);
}

bool TruckPickerField::suggestionsShown() const
{
    return m_overlay && m_overlay->isVisible();
}

void TruckPickerField::showSuggestions()
{
    const QList<TruckOption> shown = offeredTruckOptions(options(), m_input->text());
    // Nothing to offer and no focus end the same way: an open list is closed instead of staying
    // with outdated rows.
    if (shown.isEmpty() || !m_input->hasFocus()) {
        hideSuggestions();
        return;
    }
    const AppStrings& strings = AppStrings::of(this);
    const auto& scheme = themeOf(this).scheme;
    emptySuggestionOverlay(m_overlay, m_input, 300);
    const std::optional<Truck> selected = m_account.read(editorTruckProvider);
    for (const TruckOption& option : shown) {
        SuggestionOverlay::Row row;
        row.glyph = option.prioritized ? materialIcon::star : materialIcon::localShipping;
        row.title = option.plateNumber;
        // With a make but no model the joined text ends in a space, which trimmed() drops; with
        // neither it becomes empty, and a customer's truck without a fleet id gets the saved label
        // instead.
        const QString makeModel = (option.make.value_or(QString()) + u' ' + option.model.value_or(QString())).trimmed();
        if (!makeModel.isEmpty())
            row.subtitle = makeModel;
        else if (option.customerTruckId && (!option.truckId || option.truckId->isEmpty()))
            row.subtitle = strings(commonTexts::customerSaved);
        // An option without a truckId never equals the selected id, so it gets no check mark.
        if (selected && option.truckId == selected->id)
            row.badge = QString(QChar(materialIcon::check));
        row.accent = option.prioritized ? scheme.tertiary : scheme.primary;
        row.objectName = QStringLiteral("work-order-truck-option");
        // The option is captured by value because the list it comes from ends with this method,
        // while the click comes later.
        row.onClick = [this, option] {
            hideSuggestions();
            m_input->setText(option.plateNumber);
            const AsyncValue<QList<Truck>> vehicles = m_account.read(fleetTrucksStreamProvider);
            m_controller->pick(option, vehicles.valueOrNull() ? std::optional<QList<Truck>>(*vehicles.valueOrNull()) : std::nullopt);
        };
        m_overlay->addRow(std::move(row));
    }
    m_overlay->showUnderAnchor();
}

void TruckPickerField::hideSuggestions()
{
    closeSuggestionOverlay(m_overlay);
}

bool TruckPickerField::eventFilter(QObject* watched, QEvent* event)
{
    // The controller hears of the leaving with the text and options of that moment, before the
    // list is handled below. The event is not consumed here and goes on to the next test.
    if (watched == m_input && event->type() == QEvent::FocusOut)
        m_controller->leave(m_input->text(), options());
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, suggestionsShown(), [this] { showSuggestions(); }, [this] { hideSuggestions(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
