/*
 * Runs the vehicle wizard for adding and editing. The state object is the single source for what
 * is shown: step signals write into it, and rebuild() creates a whole new page from it. Changes
 * that alter the visible fields go through scheduleRebuild(), while moving between steps rebuilds
 * at once. The account supplies the makes and workers through subscriptions, loading and saving
 * run as coroutines, and the busy flag blocks navigation and a second save while a save is under
 * way.
 */
#include "fleet/ui/VehicleEditorStepper.h"

#include "core/auth/AccountSession.h"
#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/StepPage.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetPageAccount.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/VehicleEditorDetailsStep.h"
#include "fleet/ui/VehicleEditorSections.h"
#include "fleet/ui/VehicleEditorSpecsStep.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"
#include "people/api/PeopleProviders.h"

#include <QComboBox>
#include <QCompleter>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kEditVehicleTitle{"Edit Vehicle", "Редактиране на превозно средство"};
constexpr TextPair kIncomplete{"Please complete all required fields", "Моля, попълнете всички задължителни полета"};
constexpr TextPair kVehicleAdded{"Vehicle added successfully", "Превозното средство е добавено успешно"};
constexpr TextPair kVehicleUpdated{"Vehicle updated successfully", "Превозното средство е обновено успешно"};

} // namespace

// The account can be null; the wizard is then still built, but nothing is watched, loaded or
// saved. The truck id is copied from m_options, not from the parameter, which has been moved from
// by then.
VehicleEditorStepper::VehicleEditorStepper(PageContext context, VehicleFormOptions options, QWidget* parent)
    : QWidget(parent), m_context(context), m_account(fleetAccount(context)),
      m_options(std::move(options)), m_truckId(m_options.truckId)
{
    setObjectName(QStringLiteral("vehicleEditorStepper"));
    m_state.editing = m_truckId.has_value();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_account) {
        // A change in the workers refills the operator box in place instead of rebuilding the
        // page, so the other fields of the step are left alone. Nothing happens while no such box
        // is shown.
        m_workersSubscription = m_account->listen(workersStreamProvider, [this] {
            if (m_operator)
                fillOperatorChoices(m_operator, *m_account, m_state.operatorId, m_state.operatorName);
        });
        // The page is built below without waiting for this task; loadTruck() builds it again once
        // the values are there.
        if (m_truckId)
            startOwnedTask(this, QStringLiteral("vehicleEditorLoad"), [this] { return loadTruck(); });
    }
    // A prefill counts only for a new vehicle. The makes are watched after it has been applied,
    // because watchMakes() reads the category from the state.
    if (!m_truckId && m_options.prefill) {
        m_state.fillPrefill(m_options.prefill->plateNumber);
        watchMakes();
    }
    rebuild();
}

VehicleEditorStepper::~VehicleEditorStepper() = default;

QCoro::Task<void> VehicleEditorStepper::loadTruck()
{
    // The account may end (a sign-out) while the vehicle is read: the wizard is filled from it only
    // while both the wizard and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    auto task = m_state.loadTruck(*m_account, *m_truckId, alive);
    const bool filled = co_await std::move(task);
    // The ticket is tested first, since after the wait this object may be gone and its members
    // must not be touched.
    if (!alive || !filled)
        co_return;
    // The new page reads the makes, so the list for the loaded category must be watched before the
    // rebuild.
    watchMakes();
    rebuild();
}

// Points the wizard at the list of makes for the current category. It must run after each category
// change, or the details step would go on offering the makes of the former category.
void VehicleEditorStepper::watchMakes()
{
    // The old subscription and reader go first, so without an account or a category makes()
    // returns null instead of an outdated list.
    m_makesSubscription.reset();
    m_readMakes = nullptr;
    if (!m_account || !m_state.category)
        return;
    ProviderContainer* account = m_account;
    // Only the second step shows makes. A change that arrives during another step needs no
    // rebuild, because the list is read afresh when that step is built.
    const auto changed = [this] {
        if (m_state.step == 1)
            scheduleRebuild();
    };
    if (*m_state.category == u"truck") {
        m_makesSubscription = m_account->listen(truckMakesProvider, changed);
        // The explicit reference return type matters. A plain lambda would return a copy, and
        // makes() would then hand out the address of a temporary.
        m_readMakes = [account]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(truckMakesProvider); };
    } else {
        // The provider is kept in a variable and copied into the reader, so the list that is
        // listened to and the list that is read are the same. Trucks have a provider of their own;
        // the other categories are mapped to a class first.
        const auto family = vehicleMakesByClassProvider(makesClassForKind(*m_state.category));
        m_makesSubscription = m_account->listen(family, changed);
        m_readMakes = [account, family]() -> const AsyncValue<QList<VehicleMakeOption>>& { return account->read(family); };
    }
}

// Null means that nothing is watched. The pointer is meant for immediate use while a step is built
// and is not kept.
const AsyncValue<QList<VehicleMakeOption>>* VehicleEditorStepper::makes() const
{
    return m_readMakes ? &m_readMakes() : nullptr;
}

// Waits for the next turn, so the control whose signal is being handled is not replaced in the
// middle of it. The pending flag lets several requests share one rebuild.
void VehicleEditorStepper::scheduleRebuild()
{
    runOnceNextTurn(this, m_rebuildPending, [this] { rebuild(); });
}

// Replaces the whole page with one made from the current state. Input that has not been stored in
// the state is lost here, which is why the step signals write to it first.
void VehicleEditorStepper::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const int step = m_state.step;
    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);
    contentLayout->addWidget(buildStep());
    contentLayout->addStretch(1);
    // Steps count from zero, so with three steps 0 and 1 offer Continue, and step 2 offers Save
    // for an existing vehicle or Add for a new one.
    const QString forward = step < VehicleEditorStepperState::stepCount - 1 ? strings(commonTexts::continueText)
                            : strings(m_truckId ? commonTexts::save : fleetTexts::addVehicle);
    // The step is shown counting from one, so the internal step 1 reads "Step 2 of 3".
    const QString stepText = strings.isEnglish() ? QStringLiteral("Step %1 of %2").arg(step + 1).arg(VehicleEditorStepperState::stepCount)
                                                 : QStringLiteral("Стъпка %1 от %2").arg(step + 1).arg(VehicleEditorStepperState::stepCount);
    auto* page = new StepPage(strings(m_truckId ? kEditVehicleTitle : fleetTexts::addVehicle), stepText, content, step + 1,
        VehicleEditorStepperState::stepCount, strings(step == 0 ? commonTexts::cancel : commonTexts::back), forward, this);
    page->setCanGoForward(m_state.canContinue());
    // A narrow window wraps the long titles rather than widening.
    for (QLabel* label : page->findChildren<QLabel*>())
        label->setWordWrap(true);
    page->setBusy(m_state.busy);
    connect(page, &StepPage::closeRequested, this, &VehicleEditorStepper::cancel);
    connect(page, &StepPage::backRequested, this, &VehicleEditorStepper::goBack);
    // Going forward may save and thus wait, so it runs as a task owned by this widget, unlike the
    // two direct connections above.
    connect(page, &StepPage::forwardRequested, this,
        [this] { startOwnedTask(this, QStringLiteral("vehicleEditorNext"), [this] { return goNext(); }); });
    // A rebuild can be started by a signal of the old page itself, as with Back. The page is
    // therefore hidden at once but deleted only when control returns to the event loop.
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->addWidget(page);
    refreshFromScope(page);
}

QWidget* VehicleEditorStepper::buildStep()
{
    // Every change is stored in the state; one that changes what the step shows builds it anew
    // once the event that caused it has finished.
    m_operator = nullptr;
    // The plate handler does not rebuild, because a new field would lose the cursor while the user
    // types; it only updates whether the wizard can go forward.
    if (m_state.step == 0) {
        auto* basic = new VehicleEditorBasicInfoStep(m_state, m_state.busy, this);
        connect(basic, &VehicleEditorBasicInfoStep::plateEdited, this, [this](const QString& text) {
            m_state.plate = text;
            if (m_page)
                m_page->setCanGoForward(m_state.canContinue());
        });
        connect(basic, &VehicleEditorBasicInfoStep::categoryChosen, this, [this](const std::optional<QString>& category) {
            if (m_state.busy)
                return;
            m_state.toggleCategory(category);
            // Follows the category change and precedes the rebuild, so the subscription already
            // matches the new category.
            watchMakes();
            scheduleRebuild();
        });
        return basic;
    }
    if (m_state.step == 1) {
        auto* details = new VehicleEditorDetailsStep(m_account, m_state, makes(), m_state.busy, this);
        // The workers listener fills the box through this pointer. It was cleared at the top, so a
        // step without the box leaves it null and the box of the outgoing page is not filled any
        // more.
        m_operator = details->operatorBox();
        connect(details, &VehicleEditorDetailsStep::makeChosen, this,
            [this](const std::optional<QString>& key, const std::optional<QString>& name) {
                if (m_state.busy)
                    return;
                m_state.chooseMake(key, name);
                if (m_page)
                    m_page->setCanGoForward(m_state.canContinue());
                // The make key decides whether the year, model and operator fields exist, so this
                // choice needs a new step.
                scheduleRebuild();
            });
        // Model, year, operator and trailer are stored without a rebuild, because their controls
        // already show the choice and no other field of the step appears or disappears with it.
        connect(details, &VehicleEditorDetailsStep::modelChosen, this, [this](const VehicleModelOption& model) { m_state.chooseModel(model); });
        connect(details, &VehicleEditorDetailsStep::yearChosen, this, [this](std::optional<qint64> year) { m_state.year = year; });
        connect(details, &VehicleEditorDetailsStep::operatorChosen, this,
            [this](const std::optional<QString>& id, const std::optional<QString>& name) {
                m_state.operatorId = id;
                m_state.operatorName = name;
            });
        connect(details, &VehicleEditorDetailsStep::trailerChosen, this, [this](const std::optional<QString>& id) { m_state.trailerId = id; });
        return details;
    }
    auto* specs = new VehicleEditorSpecsStep(m_state, m_state.busy, this);
    connect(specs, &VehicleEditorSpecsStep::presetChosen, this, [this](const QString& key) {
        if (m_state.busy)
            return;
        // Rebuilding afterwards adds or removes the dimension and weight cards as the profile
        // becomes custom or stops being so.
        m_state.applyPreset(key);
        scheduleRebuild();
    });
    // The member pointer picks the text to overwrite, so one handler covers all the typed numbers.
    // There is no rebuild, which keeps the focus in the field.
    connect(specs, &VehicleEditorSpecsStep::numberEdited, this,
        [this](VehicleDimensionField field, const QString& digits) { m_state.technical.*field = digits; });
    // The card header repeats the emission class and the axle count in a summary fixed at
    // construction, so both handlers rebuild to bring it up to date.
    connect(specs, &VehicleEditorSpecsStep::emissionChosen, this, [this](EmissionClass value) {
        m_state.technical.emissionClass = value;
        scheduleRebuild();
    });
    connect(specs, &VehicleEditorSpecsStep::axleCountChosen, this, [this](AxleCount value) {
        m_state.technical.axleCount = value;
        scheduleRebuild();
    });
    return specs;
}

// Moves on or, on the last step, saves. The completeness test is repeated here, so an incomplete
// step is stopped with a message even if the request gets past the page's button.
QCoro::Task<void> VehicleEditorStepper::goNext()
{
    if (m_state.busy)
        co_return;
    if (!m_state.canContinue()) {
        showErrorSnackMessage(this, AppStrings::of(this)(kIncomplete));
        co_return;
    }
    if (m_state.step == VehicleEditorStepperState::stepCount - 1) {
        co_await save();
        co_return;
    }
    m_state.goNext();
    rebuild();
}

void VehicleEditorStepper::goBack()
{
    if (m_state.busy)
        return;
    // False means there is no earlier step to return to. Going back from the first step therefore
    // leaves the wizard, in line with the Cancel label shown there.
    if (!m_state.goBack()) {
        cancel();
        return;
    }
    rebuild();
}

void VehicleEditorStepper::cancel()
{
    if (m_state.busy)
        return;
    // No vehicle is passed on, which tells the form's exit that nothing was stored.
    leaveVehicleForm(this, m_context.router, m_options, std::nullopt);
}

// Changes the current page in place rather than rebuilding it, so the entries and the scroll
// position survive a save that fails.
void VehicleEditorStepper::setBusy(bool busy)
{
    m_state.busy = busy;
    if (!m_page)
        return;
    m_page->setBusy(busy);
    // The content inside the scroll area is disabled, not the area itself, so the user can still
    // scroll while a save runs.
    if (QScrollArea* scroll = m_page->findChild<QScrollArea*>(); scroll && scroll->widget())
        scroll->widget()->setEnabled(!busy);
}

// Stores the vehicle and leaves the wizard on success. After a failure the wizard stays open with
// its values, so the user can try again.
QCoro::Task<void> VehicleEditorStepper::save()
{
    if (m_state.busy || !m_account)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    // The values are copied before the wait, so what is stored is the state at the moment of the
    // request.
    const VehicleValues values = m_state.values();
    if (values.plateNumber.isEmpty())
        co_return; // the first step does not let a blank plate through
    setBusy(true);
    // The wizard can be destroyed while the backend works. The guarded pointer turns null then,
    // and it is tested after the wait on both the failing and the normal path.
    QPointer<VehicleEditorStepper> self(this);
    const bool editing = m_state.editing;
    TruckState outcome;
    try {
        auto task = storeVehicle(*m_account, m_truckId, values);
        outcome = co_await std::move(task);
    } catch (const std::exception& error) {
        // The backend's failures come back as the controller's error state; anything else is
        // said here, and the wizard is usable again.
        if (self) {
            self->setBusy(false);
            showErrorSnackMessage(self.data(), strings(commonTexts::errorPrefix) + QString::fromUtf8(error.what()));
        }
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // A failure can come back as a normal result instead of an exception, so the kind has to be
    // checked before the vehicle in the outcome is used.
    if (outcome.kind == TruckState::Kind::error) {
        showErrorSnackMessage(this, strings(commonTexts::errorPrefix) + outcome.message);
        co_return;
    }
    leaveVehicleForm(this, m_context.router, m_options, outcome.truck, strings(editing ? kVehicleUpdated : kVehicleAdded));
}

// The texts are looked up while the page is built, so a change of language needs a new page.
// Before the first page exists there is nothing to renew.
void VehicleEditorStepper::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_page)
        scheduleRebuild();
    QWidget::changeEvent(event);
}

} // namespace quorvane
