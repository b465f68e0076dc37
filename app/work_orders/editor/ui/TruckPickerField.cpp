#include "work_orders/editor/ui/TruckPickerField.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/CommonTexts.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SuggestionOverlay.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TruckPickController.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <QEvent>
#include <QLabel>
#include <QAction>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kBrowseTrucks{"Browse trucks", "Преглед на камионите"};
constexpr TextPair kTruckListError{"Error loading trucks: ", "Грешка при зареждане на камионите: "};

} // namespace

TruckPickerField::TruckPickerField(ProviderContainer& account, TruckPickController& controller, QWidget* parent)
    : QWidget(parent), m_account(account), m_controller(&controller)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(QStringLiteral("work-order-truck-picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("work-order-truck-field"));
    m_input->setPlaceholderText(strings(sharedTexts::plateSearchHint));
    m_input->setStyleSheet(editorInputDecoration(parent ? parent : this));
    m_input->setClearButtonEnabled(true);
    m_input->installEventFilter(this);
    layout->addWidget(m_input);
    m_loading = new QProgressBar(this);
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setFixedHeight(2);
    layout->addWidget(m_loading);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("work-order-truck-list-error"));
    m_error->setWordWrap(true);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent ? parent : this).scheme.error);
    m_error->setPalette(palette);
    layout->addWidget(m_error);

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
    const auto followCarrier = [this] { m_saved->followCarrier(vehiclePickerCustomerId(m_account).value_or(QString())); };
    m_keep.push_back(m_account.listen(editorCustomerProvider, followCarrier));
    m_keep.push_back(m_account.listen(editorIsForwarderProvider, followCarrier));
    followCarrier();
    m_saved->followText(m_input->text());
    m_keep.push_back(m_account.listen(editorTruckPlateProvider, [this] { syncText(); }));
    syncText();
    showLists();
}

void TruckPickerField::setBrowse(Browse browse)
{
    m_browse = std::move(browse);
    if (!m_browseAction) {
        m_browseAction = m_input->addAction(materialIconOf(materialIcon::search, themeOf(this).scheme.primary, 18), QLineEdit::TrailingPosition);
        m_browseAction->setObjectName(QStringLiteral("work-order-truck-browse"));
        m_browseAction->setToolTip(AppStrings::of(this)(kBrowseTrucks));
        // The clear button stands there while the field holds text.
        connect(m_input, &QLineEdit::textChanged, m_browseAction, [this](const QString& text) { m_browseAction->setVisible(text.isEmpty()); });
        connect(m_browseAction, &QAction::triggered, this, [this] {
            if (!m_browse)
                return;
            QPointer<TruckPickerField> self(this);
            startOwnedTask(this, QStringLiteral("browseTrucks"), [self, browse = m_browse]() -> QCoro::Task<void> {
                auto choosing = browse(self.data());
                const std::optional<Truck> truck = co_await choosing;
                if (!self || !truck)
                    co_return;
                self->m_input->setText(truck->plateNumber);
                const AsyncValue<QList<Truck>> vehicles = self->m_account.read(fleetTrucksStreamProvider);
                self->m_controller->pick(truckOptionFromTruck(*truck),
                    vehicles.valueOrNull() ? std::optional<QList<Truck>>(*vehicles.valueOrNull()) : std::nullopt);
            });
        });
    }
    m_browseAction->setVisible(m_input->text().isEmpty());
}

TruckPickerField::~TruckPickerField()
{
    hideSuggestions();
}

QList<TruckOption> TruckPickerField::options() const
{
    const AsyncValue<QList<Truck>> vehicles = m_account.read(fleetTrucksStreamProvider);
    if (!vehicles.valueOrNull())
        return {};
    return buildTruckOptions(m_saved->rows(), *vehicles.valueOrNull(), vehiclePickerCustomerId(m_account));
}

void TruckPickerField::showLists()
{
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<QList<Truck>> vehicles = m_account.read(fleetTrucksStreamProvider);
    m_loading->setVisible(vehicles.isLoading());
    const bool failed = vehicles.hasError();
    m_error->setVisible(failed);
    m_input->setVisible(!failed);
    if (failed)
        m_error->setText(strings(kTruckListError) + failureText(vehicles.error()));
    if (m_input->hasFocus() && m_overlay)
        showSuggestions();
}

void TruckPickerField::syncText()
{
    const QString plate = m_account.read(editorTruckPlateProvider).value_or(QString());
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
        const QString makeModel = (option.make.value_or(QString()) + u' ' + option.model.value_or(QString())).trimmed();
        if (!makeModel.isEmpty())
            row.subtitle = makeModel;
        else if (option.customerTruckId && (!option.truckId || option.truckId->isEmpty()))
            row.subtitle = strings(commonTexts::customerSaved);
        if (selected && option.truckId == selected->id)
            row.badge = QString(QChar(materialIcon::check));
        row.accent = option.prioritized ? scheme.tertiary : scheme.primary;
        row.objectName = QStringLiteral("work-order-truck-option");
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
    if (watched == m_input && event->type() == QEvent::FocusOut)
        m_controller->leave(m_input->text(), options());
    if (watched == m_input
        && followSuggestionFocus(this, m_input, event, suggestionsShown(), [this] { showSuggestions(); }, [this] { hideSuggestions(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvane
