/*
 * Shows the driver status of one trip from an account provider and replaces its whole content
 * whenever that provider reports a change. Button clicks start coroutines that ask through a
 * dialog, call the backend and then invalidate the provider, so a new status comes back through
 * the same subscription and no label is patched in place. Dialogs and backend calls suspend, and
 * the card may be rebuilt meanwhile, so the actions work on their own copies of the assignment and
 * stop. After a wait they check that the panel, and the account where it is used, still live.
 */
#include "people/ui/WorkOrderDriverPanel.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/DriverAppProviders.h"
#include "people/ui/DriverAppWidgets.h"
#include "people/ui/DriverReasonDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workOrderDriverPanelTexts {
// Each pair holds the English text, then the Bulgarian one. Some are fragments whose outer spaces
// belong to the joined sentence: "Unlock stop " + "3" is both a button label and a dialog title,
// and " unlocked." follows a stop's number.
constexpr TextPair loading{"Loading driver status…", "Зареждане на статуса на шофьора…"};
constexpr TextPair driverApp{"Driver app · ", "Шофьорско приложение · "};
constexpr TextPair driver{"Driver", "Водач"};
constexpr TextPair noSync{"No driver sync received yet.", "Все още няма синхронизация от шофьора."};
constexpr TextPair lastSync{"Last driver sync: ", "Последна синхронизация от шофьора: "};
constexpr TextPair acknowledged{"Route acknowledged", "Маршрутът е потвърден"};
constexpr TextPair fetchedPending{"Route fetched · acknowledgement pending", "Маршрутът е получен · чака потвърждение"};
constexpr TextPair waiting{"Waiting for route acknowledgement", "Изчаква се потвърждение на маршрута"};
constexpr TextPair arrivalConfirmed{"Arrival confirmed by the server", "Пристигането е потвърдено от сървъра"};
constexpr TextPair stopConfirmed{"Stop confirmed by the server", "Спирката е потвърдена от сървъра"};
constexpr TextPair unlockStop{"Unlock stop ", "Отключи спирка "};
constexpr TextPair unlockHint{"Why is the geofence being bypassed?", "Защо геозоната се заобикаля?"};
constexpr TextPair unlock{"Unlock", "Отключи"};
constexpr TextPair unlocked{" unlocked.", " е отключена."};
constexpr TextPair unlockFailed{"Could not unlock stop: ", "Спирката не можа да бъде отключена: "};
constexpr TextPair contacts{"Driver phone contacts", "Телефони за шофьора"};
constexpr TextPair arrivalArea{"Arrival area (metres)", "Зона на пристигане (метри)"};
// The range appears here as text only. What is accepted is decided by parseArrivalRadius, so a
// change of limits has to reach both.
constexpr TextPair arrivalHelp{"Use the entrance and GPS accuracy to choose 50–5,000 m. This confirms arrival in the area.",
    "Изберете 50–5000 м според входа и точността на GPS. Това потвърждава пристигане в зоната."};
constexpr TextPair dispatchPhone{"Dispatch phone", "Телефон на диспечера"};
constexpr TextPair stopPhone{"Stop contact phone", "Телефон за спирката"};
} // namespace workOrderDriverPanelTexts

// Applies to the dispatch field and the stop field alike. QLineEdit cuts text set from code to
// this length as well as typed text.
constexpr int kMaxPhoneLength = 40;

QString stopLabel(const AppStrings& strings, const DriverStopConfirmation& stop)
{
    return strings(commonTexts::stop) + u' ' + QString::number(stop.number());
}

// Makes the common shell of the arrival area and contacts dialogs and hands its layout back
// through `layout` for the caller's fields and footer. The parent is the top-level window, so
// clearing the panel's layout does not touch an open dialog. The dialog deletes itself on close,
// so callers copy field values out in signal handlers instead of reading the fields after the
// wait.
QDialog* formDialog(QWidget* context, const char* name, const QString& title, QVBoxLayout** layout)
{
    auto* dialog = new QDialog(context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    *layout = new QVBoxLayout(dialog);
    auto* heading = plainTextLabel(title, dialog);
    setHeadingLook(heading);
    (*layout)->addWidget(heading);
    return dialog;
}

} // namespace

// Subscribes before the first build, so a change reported after that build leads to another one.
WorkOrderDriverPanel::WorkOrderDriverPanel(PageContext context, QString tripId, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_tripId(std::move(tripId))
{
    setObjectName(QStringLiteral("workOrderDriverPanel"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    QPointer<WorkOrderDriverPanel> self(this);
    m_subscription = m_context.account->listen(workOrderDriverStatusProvider(m_tripId), [self] {
        // The rebuild runs from the event loop and not inside the provider's notification, so the
        // content is not replaced while the notifying code is still on the stack. `self` is also
        // the timer's context, so a panel destroyed before the timer fires gets no call.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuild();
        });
    });
    rebuild();
}

// Defined here because the header only forward-declares ProviderSubscription, and the unique_ptr
// needs the full type to destroy it.
WorkOrderDriverPanel::~WorkOrderDriverPanel() = default;

// Clears the layout and then builds exactly one view: loading, a retry button, nothing at all, or
// the status box. The early returns keep the views from piling up.
void WorkOrderDriverPanel::rebuild()
{
    clearLayoutLater(m_layout);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const auto& state = m_context.account->read(workOrderDriverStatusProvider(m_tripId));
    if (state.isLoading()) {
        m_layout->addWidget(plainWrappedLabel(strings(workOrderDriverPanelTexts::loading), "driverPanelLoading", this));
        auto* progress = new QProgressBar(this);
        // An equal minimum and maximum of 0 makes QProgressBar show a busy bar, as there is no
        // percentage to report here.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(3);
        m_layout->addWidget(progress);
        return;
    }
    // The failure text is the button's own label, and pressing it invalidates the provider to
    // start another load.
    if (state.hasError()) {
        auto* retry = iconTextButton("driverPanelRetry", materialIcon::refresh, strings(kDriverStatusUnavailable), theme, this);
        connect(retry, &QPushButton::clicked, this, &WorkOrderDriverPanel::refreshStatus);
        m_layout->addWidget(retry, 0, Qt::AlignLeft);
        return;
    }
    const QList<Json>& rows = state.value();
    // An answer without rows leaves the panel blank; it is not treated as an error.
    if (rows.isEmpty())
        return;
    // Only the first row is shown. Decoding happens before statusBox is entered, so a row that
    // cannot be read leaves no half-built box; it ends in the same retry button as a failed load,
    // and the exception does not escape into the event loop.
    try {
        m_layout->addWidget(statusBox(records::fromJson<DriverAssignmentStatus>(rows.first()), this));
    } catch (const std::exception&) {
        auto* retry = iconTextButton("driverPanelRetry", materialIcon::refresh, strings(kDriverStatusUnavailable), theme, this);
        connect(retry, &QPushButton::clicked, this, &WorkOrderDriverPanel::refreshStatus);
        m_layout->addWidget(retry, 0, Qt::AlignLeft);
    }
}

// Builds the card from top to bottom: driver and version, last sync, route line, confirmed stops,
// settings buttons, unlock buttons. The click handlers capture copies of the assignment and stop,
// so an action refers to the row that was on screen when it was clicked, even if a rebuild has
// replaced the card since.
QWidget* WorkOrderDriverPanel::statusBox(const DriverAssignmentStatus& assignment, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* box = new QFrame(parent);
    QVBoxLayout* layout = listCardColumn(box, "driverPanelBox", theme.scheme.outlineVariant);

    auto* header = new QHBoxLayout;
    auto* phone = plainTextLabel(box);
    phone->setPixmap(materialIconOf(materialIcon::phoneIphone, theme.scheme.primary, 20).pixmap(20, 20));
    header->addWidget(phone);
    header->addWidget(boldWrappedLabel(strings(workOrderDriverPanelTexts::driverApp) + assignment.driverName.value_or(strings(workOrderDriverPanelTexts::driver)),
                          "driverPanelTitle", box),
        1);
    // Version 3 reads "V3"; an assignment without a version number reads "V-".
    header->addWidget(boldWrappedLabel(QStringLiteral("V") + (assignment.versionNumber ? QString::number(*assignment.versionNumber)
                                                                                       : QStringLiteral("-")),
        "driverPanelVersion", box));
    layout->addLayout(header);

    layout->addWidget(plainWrappedLabel(assignment.lastSyncedAt
            ? strings(workOrderDriverPanelTexts::lastSync) + driverAppDateTime(*assignment.lastSyncedAt, strings.language())
            : strings(workOrderDriverPanelTexts::noSync),
        "driverPanelSync", box));

    const auto routeLine = assignment.routeLine();
    auto* route = plainWrappedLabel(strings(routeLine == DriverAssignmentStatus::RouteLine::acknowledged ? workOrderDriverPanelTexts::acknowledged
                                 : routeLine == DriverAssignmentStatus::RouteLine::fetchedPending ? workOrderDriverPanelTexts::fetchedPending
                                                                                                  : workOrderDriverPanelTexts::waiting),
        "driverPanelRoute", box);
    // Green is kept for an acknowledged route. Both the fetched and the waiting line are orange,
    // so only the wording tells those two apart.
    const QColor routeColor = routeLine == DriverAssignmentStatus::RouteLine::acknowledged ? QColor(0x2e, 0x7d, 0x32)
                                                                                          : QColor(0xef, 0x6c, 0x00);
    route->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(routeColor)));
    layout->addWidget(route);

    // A stop gets a line only once the server has confirmed something: the arrival for "ready",
    // the stop itself for "completed". Locked stops turn up further down as buttons, and other
    // states are left out.
    for (const DriverStopConfirmation& stop : assignment.stops) {
        if (stop.state != u"ready" && stop.state != u"completed")
            continue;
        auto* line = plainWrappedLabel(stopLabel(strings, stop) + QStringLiteral(" · ")
                + strings(stop.state == u"ready" ? workOrderDriverPanelTexts::arrivalConfirmed : workOrderDriverPanelTexts::stopConfirmed),
            "driverPanelStopLine", box);
        layout->addWidget(line);
    }

    QPointer<WorkOrderDriverPanel> self(this);
    auto* settings = new QWidget(box);
    settings->setObjectName(QStringLiteral("driverStopSettingsActions"));
    auto* actions = new QVBoxLayout(settings);
    actions->setContentsMargins(0, 0, 0, 0);
    auto* contacts = iconTextButton("driverContactsButton", materialIcon::phone, strings(workOrderDriverPanelTexts::contacts), theme, settings);
    connect(contacts, &QPushButton::clicked, this, [self, assignment] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("loadDriverContacts"), [self, assignment] { return self->loadDriverContacts(assignment); });
    });
    actions->addWidget(contacts, 0, Qt::AlignLeft);
    // The arrival area can be changed here only while a stop is locked. The button shows the
    // present value, for example "Arrival area (metres): 150".
    for (const DriverStopConfirmation& stop : assignment.stopsInState(QStringLiteral("locked"))) {
        auto* radius = iconTextButton("driverArrivalAreaButton", materialIcon::radar,
            stopLabel(strings, stop) + QStringLiteral(" · ") + strings(workOrderDriverPanelTexts::arrivalArea) + QStringLiteral(": ")
                + QString::number(stop.arrivalRadiusM),
            theme, settings);
        // These buttons share one object name, so the property is what tells which stop a button
        // belongs to. The unlock buttons below do the same.
        radius->setProperty("stopId", stop.stopId);
        connect(radius, &QPushButton::clicked, this, [self, assignment, stop] {
            if (self)
                startOwnedTask(self.data(), QStringLiteral("setDriverStopArrivalRadius"),
                    [self, assignment, stop] { return self->setDriverStopArrivalRadius(assignment, stop); });
        });
        actions->addWidget(radius, 0, Qt::AlignLeft);
    }
    layout->addWidget(settings);

    if (assignment.pendingUnlockRequests > 0) {
        layout->addWidget(boldWrappedLabel(unlockRequestCountText(assignment.pendingUnlockRequests, strings.language()),
            "driverPanelUnlockCount", box));
    }
    // The buttons depend on the locked state and not on the request count above, so a stop can be
    // unlocked without a pending request.
    for (const DriverStopConfirmation& stop : assignment.stopsInState(QStringLiteral("locked"))) {
        auto* unlock = iconTextButton("driverUnlockStopButton", materialIcon::lockOpen,
            strings(workOrderDriverPanelTexts::unlockStop) + QString::number(stop.number()), theme, box);
        unlock->setProperty("stopId", stop.stopId);
        connect(unlock, &QPushButton::clicked, this, [self, assignment, stop] {
            if (self)
                startOwnedTask(self.data(), QStringLiteral("unlockDriverStop"),
                    [self, assignment, stop] { return self->unlockDriverStop(assignment, stop); });
        });
        layout->addWidget(unlock, 0, Qt::AlignLeft);
    }
    return box;
}

// Only invalidates the provider. The panel itself changes later, when the subscription made in the
// constructor reports the new state.
void WorkOrderDriverPanel::refreshStatus()
{
    m_context.account->invalidate(workOrderDriverStatusProvider(m_tripId));
}

// One general message for failed contact loads and saves. unlockDriverStop builds its own message
// instead, with the cause in it.
void WorkOrderDriverPanel::showFailure()
{
    showErrorSnackMessage(this, AppStrings::of(this)(kDriverStatusUnavailable));
}

// Asks for a reason, unlocks the stop on the assignment's current route version and refreshes the
// status. A cancelled dialog or an assignment without a current route version ends it quietly,
// with no backend call.
QCoro::Task<void> WorkOrderDriverPanel::unlockDriverStop(DriverAssignmentStatus assignment, DriverStopConfirmation stop)
{
    // The account may end while the reason is asked or the unlock waits: after a wait, it is
    // touched only while both the panel and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    QPointer<WorkOrderDriverPanel> self(this);
    const AppStrings& strings = AppStrings::of(this);
    const QString number = QString::number(stop.number());
    auto ask = showRequiredReasonDialog(this, RequiredReasonDialogSetup{QStringLiteral("unlockStopDialog"),
        strings(workOrderDriverPanelTexts::unlockStop) + number, strings(workOrderDriverPanelTexts::unlockHint), workOrderDriverPanelTexts::unlock, 2000, 2, 4});
    const std::optional<QString> reason = co_await std::move(ask);
    if (!alive || !reason || !assignment.currentRouteVersionId)
        co_return;
    BackendClient& client = m_context.account->read(backendClientProvider);
    // The outcome is kept here and reported after the try block, so that one liveness check covers
    // both success and failure.
    QString failure;
    try {
        // The namespace is needed: inside this class the plain name would find the member function
        // with the same name.
        auto task = quorvane::unlockDriverStop(client, assignment.id, *assignment.currentRouteVersionId, stop.stopId, *reason);
        co_await std::move(task);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("error");
    }
    if (!alive)
        co_return;
    // The texts are fetched again after the waits, so the message uses the language in force now
    // and not the one from when the dialog opened. `self` needs no null check here because the
    // ticket also covers the panel.
    const AppStrings& now = AppStrings::of(self);
    if (!failure.isEmpty()) {
        showErrorSnackMessage(QPointer<QWidget>(self.data()), now(workOrderDriverPanelTexts::unlockFailed) + failure);
        co_return;
    }
    self->refreshStatus();
    showSnackMessage(QPointer<QWidget>(self.data()), now(commonTexts::stop) + u' ' + number + now(workOrderDriverPanelTexts::unlocked));
}

// Opens a dialog filled with the stop's present radius and saves the new one through
// applyThenRefresh. Nothing is sent after a cancel, after the panel or account has ended, or for
// an assignment without a current route version.
QCoro::Task<void> WorkOrderDriverPanel::setDriverStopArrivalRadius(DriverAssignmentStatus assignment,
    DriverStopConfirmation stop)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    QVBoxLayout* layout = nullptr;
    QDialog* dialog = formDialog(this, "arrivalAreaDialog", strings(workOrderDriverPanelTexts::arrivalArea), &layout);
    layout->addWidget(plainWrappedLabel(strings(workOrderDriverPanelTexts::arrivalHelp), "arrivalAreaHelp", dialog));
    layout->addWidget(plainTextLabel(strings(workOrderDriverPanelTexts::arrivalArea), dialog));
    auto* field = new QLineEdit(QString::number(stop.arrivalRadiusM), dialog);
    field->setObjectName(QStringLiteral("arrivalAreaField"));
    // The hint shapes an on-screen keyboard but does not keep other characters out, so validity
    // rests on parseArrivalRadius.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(field);
    addDialogFooter(dialog, layout, QStringLiteral("arrivalAreaCancel"), strings(commonTexts::cancel),
        QStringLiteral("arrivalAreaSave"), strings(commonTexts::save));
    // Finds the footer's button by the object name passed just above. The two names must stay
    // equal, or this is null and the first call of `follow` dereferences it.
    auto* saveButton = dialog->findChild<QPushButton*>(QStringLiteral("arrivalAreaSave"));
    const auto follow = [field, saveButton] { saveButton->setEnabled(parseArrivalRadius(field->text()).has_value()); };
    QObject::connect(field, &QLineEdit::textChanged, dialog, follow);
    // The initial text was set before the signal was connected, so the button's first state has to
    // be worked out by hand.
    follow();
    // Shared with the handler because the dialog and its field may be gone when the coroutine
    // resumes. It is filled only on acceptance, so an empty value afterwards means the dialog was
    // cancelled.
    auto chosen = std::make_shared<std::optional<int>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [field, chosen] { *chosen = parseArrivalRadius(field->text()); });
    co_await openAndAwait(dialog);
    if (!alive || !*chosen || !assignment.currentRouteVersionId)
        co_return;
    BackendClient& client = m_context.account->read(backendClientProvider);
    auto call = quorvane::setDriverStopArrivalRadius(client, assignment.id, stop.routeVersionId, stop.stopId, **chosen);
    auto task = applyThenRefresh(std::move(call));
    co_await std::move(task);
}

// Awaits a backend call and turns its exception into the general failure message; the status is
// reloaded only after success. A QCoro task starts running when it is created, so `call` is
// usually under way already and this collects its result.
QCoro::Task<void> WorkOrderDriverPanel::applyThenRefresh(QCoro::Task<void> call)
{
    // The status is the account's: refreshed only while both the panel and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    QPointer<WorkOrderDriverPanel> self(this);
    try {
        co_await std::move(call);
    } catch (...) {
        // Showing a message needs only the panel, so this tests `self` and not the ticket, which
        // would also require the account.
        if (self)
            self->showFailure();
        co_return;
    }
    if (alive)
        refreshStatus();
}

// Loads the trip's saved phones, lets the user edit them in a dialog and saves them. The two waits
// have different checks: after the load the panel is enough to open the dialog, while after the
// dialog the account must live too, because the save goes through its client.
QCoro::Task<void> WorkOrderDriverPanel::loadDriverContacts(DriverAssignmentStatus assignment)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    QPointer<WorkOrderDriverPanel> self(this);
    BackendClient& client = m_context.account->read(backendClientProvider);
    DriverContacts contacts;
    try {
        auto task = quorvane::loadDriverContacts(client, m_tripId);
        contacts = co_await std::move(task);
    } catch (...) {
        if (self)
            self->showFailure();
        co_return;
    }
    if (!self)
        co_return;
    const AppStrings& strings = AppStrings::of(this);
    QVBoxLayout* layout = nullptr;
    QDialog* dialog = formDialog(this, "driverContactsDialog", strings(workOrderDriverPanelTexts::contacts), &layout);
    layout->addWidget(plainTextLabel(strings(workOrderDriverPanelTexts::dispatchPhone), dialog));
    auto* dispatch = new QLineEdit(contacts.dispatchPhone.value_or(QString()), dialog);
    dispatch->setObjectName(QStringLiteral("dispatchPhoneField"));
    dispatch->setMaxLength(kMaxPhoneLength);
    dispatch->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(dispatch);
    const QList<DriverStopConfirmation> stops = assignment.stops;
    // Holds the stop whose phone is in the field. An assignment without stops leaves it empty and
    // creates no stop field, so only the dispatch phone can be edited.
    auto selected = std::make_shared<std::optional<QString>>();
    QLineEdit* stopPhone = nullptr;
    if (!stops.isEmpty()) {
        *selected = stops.first().stopId;
        auto* picker = new QComboBox(dialog);
        picker->setObjectName(QStringLiteral("contactStopPicker"));
        for (const DriverStopConfirmation& stop : stops)
            picker->addItem(stopLabel(strings, stop), stop.stopId);
        layout->addWidget(picker);
        layout->addWidget(plainTextLabel(strings(workOrderDriverPanelTexts::stopPhone), dialog));
        // A stop without a saved phone gets an empty string from value() and so an empty field.
        stopPhone = new QLineEdit(contacts.stopPhones.value(stops.first().stopId), dialog);
        stopPhone->setObjectName(QStringLiteral("stopPhoneField"));
        stopPhone->setMaxLength(kMaxPhoneLength);
        stopPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        layout->addWidget(stopPhone);
        const QMap<QString, QString> saved = contacts.stopPhones;
        // Connected after the items are added, because adding the first item to an empty combo box
        // selects it and emits this signal. The handler owns a copy of the saved phones, as it
        // belongs to the dialog and not to this coroutine.
        QObject::connect(picker, &QComboBox::currentIndexChanged, dialog, [picker, stopPhone, selected, saved](int) {
            // Another stop shows its own saved phone; what was typed for the previous one is dropped.
            *selected = picker->currentData().toString();
            stopPhone->setText(saved.value(**selected));
        });
    }
    addDialogFooter(dialog, layout, QStringLiteral("driverContactsCancel"), strings(commonTexts::cancel),
        QStringLiteral("driverContactsSave"), strings(commonTexts::save));
    auto values = std::make_shared<std::pair<QString, QString>>();
    // `finished` is emitted while the fields still exist, which the self-deleting dialog does not
    // promise later. It fires on cancel too, so the result is checked before these values are
    // used.
    QObject::connect(dialog, &QDialog::finished, dialog, [values, dispatch, stopPhone](int) {
        values->first = dispatch->text().trimmed();
        values->second = stopPhone ? stopPhone->text().trimmed() : QString();
    });
    const int result = co_await openAndAwait(dialog);
    if (!alive || result != QDialog::Accepted)
        co_return;
    // One save carries the dispatch phone and the phone of the stop selected at closing. A field
    // left blank or holding only spaces is sent as an empty string.
    auto call = saveDriverContacts(client, m_tripId, values->first, *selected, values->second);
    auto task = applyThenRefresh(std::move(call));
    co_await std::move(task);
}

// Texts, icons and colours are fixed when the content is built, so a change of look needs a full
// rebuild and not just a repaint.
void WorkOrderDriverPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    rebuildOnLookChange(this, event, m_rebuildPending, [this] { rebuild(); });
}

} // namespace quorvane
