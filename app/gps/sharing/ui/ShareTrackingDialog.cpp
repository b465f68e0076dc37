/*
 * Runs the dialog that creates a tracking link for one vehicle and looks after the links it
 * already has. The user's choices go into m_state through the choose and set methods, which end
 * with rebuild() so that the view follows the state. Work that waits on the services runs in tasks
 * that capture copies of their inputs; after the wait they touch the dialog only if it still
 * exists and has not closed. Two generation counters, one for links and one for documents, drop
 * answers that a newer request has overtaken. createShare() fills createdLink, later e-mail, stop,
 * hide and settings actions keep that copy current, and "Done" hands it out through m_result.
 */
#include "gps/sharing/ui/ShareTrackingDialog.h"

#include "core/ui/AcceptedResult.h"
#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/sharing/ui/ShareTrackingDialogParts.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/sharing/SharedTrackingProviders.h"
#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/util/SofiaTime.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kShareWidth = 520;
constexpr TextPair kCopied{"Link copied to clipboard", "Линкът е копиран"};
constexpr TextPair kSharingStopped{"Location sharing stopped", "Споделянето е спряно"};

// Gives the dynamic type of the caught exception, since std::exception is polymorphic and typeid
// looks through the reference. The spelling depends on the compiler, so use it for logs and not
// for comparisons. Callers here log this name and leave the what() text out of the log.
QString shareErrorType(const std::exception& e)
{
    return QString::fromLatin1(typeid(e).name());
}

// The recipient's address field in `column`: `label` above it (`<prefix>Label`), the field
// (`fieldName`) and `helper` under it (`<prefix>Helper`).
QLineEdit* addRecipientField(QVBoxLayout* column, QWidget* block, const QString& prefix, const QString& fieldName,
    const QString& label, const QString& helper)
{
    column->addWidget(sharingTextLine(label, prefix + u"Label"_s, block));
    auto* field = new QLineEdit(block);
    field->setObjectName(fieldName);
    field->setPlaceholderText(u"name@example.com"_s);
    column->addWidget(field);
    column->addWidget(sharingTextLine(helper, prefix + u"Helper"_s, block));
    return field;
}

} // namespace

// Looks the selected id up in activeWorkOrders on each call, so an id that is no longer in the
// list counts as no selection. The pointer refers into that list and goes stale once the list is
// replaced, as loadContext() does; copy what you need before any wait.
const Trip* ShareTrackingDialogState::selectedWorkOrder() const
{
    if (!selectedWorkOrderId)
        return nullptr;
    for (const Trip& trip : activeWorkOrders) {
        if (trip.id == *selectedWorkOrderId)
            return &trip;
    }
    return nullptr;
}

// One suitable stop is enough. Without an attached work order the answer is false even if an id is
// still selected, because setAttach(false) leaves selectedWorkOrderId alone.
bool ShareTrackingDialogState::arrivalAlertsAvailable() const
{
    const Trip* trip = selectedWorkOrder();
    if (!attachWorkOrder || !trip)
        return false;
    return std::any_of(trip->activities.cbegin(), trip->activities.cend(), [](const TripActivity& stop) {
        return !stop.isCompleted && stop.type != TripActivityType::custom && stop.lat && stop.lng;
    });
}

// Checks the form from the preset down to the expiry and stops at the first thing that blocks
// creation. It changes nothing and takes the time as an argument, so the same state can become
// invalid merely because a custom expiry has passed.
bool ShareTrackingDialogState::canCreate(const QString& recipient, const Instant& now) const
{
    if (preset != SharedTrackingPreset::location && !attachWorkOrder)
        return false;
    // While the documents are loading or failed to load, the selected ids have not been checked
    // against what the work order offers, so creation waits. Turning document sharing off lifts
    // this block, and a failed read then no longer stands in the way.
    if (attachWorkOrder && preset == SharedTrackingPreset::deliveryDetails && shareDocuments && (documentsLoading || documentsError))
        return false;
    if (attachWorkOrder) {
        if (!selectedWorkOrder())
            return false;
        // The address matters only when the link is to be mailed. With sendByEmail off, an empty
        // or half-typed recipient does not hold the link back.
        if (sendByEmail && (!gmailConnected || !validEmailOrNull(recipient)))
            return false;
    }
    if (expirationType == ShareExpirationType::duration && !durationHours)
        return false;
    if (expirationType != ShareExpirationType::custom)
        return true;
    // The comparison is strict and made in UTC: an expiry equal to now is refused, and so is a
    // custom choice with no time picked yet.
    return customExpiry && customExpiry->toUtc() > now.toUtc();
}

ShareTrackingDialog::ShareTrackingDialog(GpsVehicle vehicle, std::shared_ptr<ShareTrackingServices> services, QWidget* parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_services(std::move(services))
{
    setObjectName(u"shareTrackingDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(gpsSharedTexts::shareLocation));
    auto* outer = new QVBoxLayout(this);
    QWidget* content = sharingScrollColumn(this, outer, u"shareTracking"_s, kShareWidth);
    auto* column = shareTrackingDialog::columnOf(content, 12);
    column->setContentsMargins(0, 0, 8, 0);

    // The header and the vehicle stand above both views.
    auto* header = new QWidget(content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(sharingHeading(s(gpsSharedTexts::shareLocation), u"shareTrackingTitle"_s, header, 1.2), 1);
    column->addWidget(header);
    auto* vehicleCard = new QFrame(content);
    vehicleCard->setObjectName(u"shareTrackingVehicle"_s);
    vehicleCard->setFrameShape(QFrame::StyledPanel);
    auto* vehicleColumn = new QVBoxLayout(vehicleCard);
    vehicleColumn->addWidget(sharingHeading(m_vehicle.name, u"shareTrackingVehicleName"_s, vehicleCard));
    vehicleColumn->addWidget(sharingTextLine(m_vehicle.plate, u"shareTrackingVehiclePlate"_s, vehicleCard));
    column->addWidget(vehicleCard);

    // The creation form: its fields are made once, the sections around them rebuilt.
    m_form = new QWidget(content);
    m_form->setObjectName(u"shareTrackingForm"_s);
    auto* form = shareTrackingDialog::columnOf(m_form, 12);
    // The bare widgets made here and below hold the places of the form's sections. replace() can
    // swap one for a fresh widget at the same layout position, so the order in which they are
    // added now is the order the user keeps seeing.
    m_links_ = new QWidget(m_form);
    form->addWidget(m_links_);
    m_presets = new QWidget(m_form);
    form->addWidget(m_presets);
    m_workOrder = new QWidget(m_form);
    form->addWidget(m_workOrder);
    m_recipientBlock = new QWidget(m_form);
    auto* recipientColumn = shareTrackingDialog::columnOf(m_recipientBlock, 4);
    m_recipient = addRecipientField(recipientColumn, m_recipientBlock, u"shareRecipient"_s, u"shareRecipientEmail"_s,
        s(commonTexts::recipientEmail), s(shareTrackingDialog::kRecipientHelper));
    m_recipientInvalid = sharingTextLine(s(commonTexts::pleaseEnterAValidEmail), u"shareRecipientInvalid"_s, m_recipientBlock);
    recipientColumn->addWidget(m_recipientInvalid);
    form->addWidget(m_recipientBlock);
    // Each edit works out again where the address comes from, comparing the text with the work
    // order's two contractor addresses. The handler rebuilds on every keystroke, so the line edit
    // itself has to outlive a rebuild, or it would lose its text and cursor in the middle of its
    // own signal.
    connect(m_recipient, &QLineEdit::textChanged, this, [this](const QString& text) {
        const Trip* trip = m_state.selectedWorkOrder();
        m_state.recipientEmailSource =
            recipientEmailSourceFor(trip ? trip->contractorEmail : std::nullopt, text, trip ? trip->supplierContractorEmail : std::nullopt);
        rebuild();
    });
    m_gmail = new QWidget(m_form);
    form->addWidget(m_gmail);
    m_expiry = new QWidget(m_form);
    form->addWidget(m_expiry);
    form->addWidget(shareTrackingDialog::rule(m_form));
    auto* nameBlock = new QWidget(m_form);
    auto* nameColumn = shareTrackingDialog::columnOf(nameBlock, 4);
    nameColumn->addWidget(sharingTextLine(s(kSharingAudienceName), u"shareAudienceNameLabel"_s, nameBlock));
    m_audienceName = new QLineEdit(nameBlock);
    m_audienceName->setObjectName(u"shareAudienceName"_s);
    m_audienceName->setPlaceholderText(s(kSharingAudienceHint));
    m_audienceName->setMaxLength(120);
    nameColumn->addWidget(m_audienceName);
    connect(m_audienceName, &QLineEdit::textChanged, this, [this] { rebuild(); });
    form->addWidget(nameBlock);
    m_audience = new QWidget(m_form);
    form->addWidget(m_audience);
    m_summary = new QWidget(m_form);
    form->addWidget(m_summary);
    m_error = new QWidget(m_form);
    form->addWidget(m_error);
    column->addWidget(m_form);

    // The created link's view.
    m_created = new QWidget(content);
    m_created->setObjectName(u"shareTrackingCreated"_s);
    auto* created = shareTrackingDialog::columnOf(m_created, 12);
    m_createdTop = new QWidget(m_created);
    created->addWidget(m_createdTop);
    m_emailBlock = new QWidget(m_created);
    auto* emailColumn = shareTrackingDialog::columnOf(m_emailBlock, 4);
    m_emailRecipient = addRecipientField(emailColumn, m_emailBlock, u"shareEmailRecipient"_s, u"shareEmailRecipient"_s,
        s(commonTexts::recipientEmail), s(shareTrackingDialog::kRecipientReview));
    // The stored result describes the address that was mailed, so any edit of the field drops it.
    // Otherwise a success shown for the first address would seem to apply to the new one.
    connect(m_emailRecipient, &QLineEdit::textChanged, this, [this] {
        m_state.emailResult.reset();
        m_state.emailedAddress.reset();
        rebuild();
    });
    created->addWidget(m_emailBlock);
    m_createdBottom = new QWidget(m_created);
    created->addWidget(m_createdBottom);
    column->addWidget(m_created);
    column->addStretch(1);

    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(s(commonTexts::cancel), this);
    m_cancel->setObjectName(u"shareCancel"_s);
    m_cancel->setFlat(true);
    actions->addWidget(m_cancel);
    m_create = new QPushButton(s(shareTrackingDialog::kCreate), this);
    m_create->setObjectName(u"shareCreate"_s);
    m_create->setDefault(true);
    actions->addWidget(m_create);
    m_done = new QPushButton(s(commonTexts::done), this);
    m_done->setObjectName(u"shareDone"_s);
    actions->addWidget(m_done);
    outer->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_create, &QPushButton::clicked, this, [this] { createShare(); });
    // Ignored while a mail is on its way, so that its outcome can still be shown. m_result is
    // filled before accept(), so result() is ready when the accepted signal goes out. Leaving the
    // dialog any other way keeps m_result empty, even if a link was created.
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_state.sendingEmail)
            return;
        m_result = m_state.createdLink;
        accept();
    });
    resize(kShareWidth + 48, 720);
    // These calls come last because rebuild() and both loaders work on the widgets made above. The
    // first rebuild() shows the default state, and each loader then rebuilds again with its own
    // loading mark set.
    rebuild();
    loadContext();
    loadLinks();
}

ShareTrackingDialog::~ShareTrackingDialog() = default;

// Redraws the texts and colours after a language or palette change. m_done is the last widget the
// constructor makes, so while it is null the dialog is only half built and the event is left to
// the base class. m_restyling stops a rebuild that itself causes such an event from starting
// another one.
void ShareTrackingDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (!m_done || m_restyling || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    m_restyling = true;
    rebuild();
    m_restyling = false;
}

// accept() and reject() both end here, which makes it the one place to mark the dialog closed. The
// mark is needed beside the QPointer checks in the tasks: with WA_DeleteOnClose the object is
// deleted later, so for a while a closed dialog still has a valid pointer.
void ShareTrackingDialog::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}

// Escape and the window's close button arrive here through QDialog. They are ignored while a
// creation is running, so that its link or its error still has a dialog to appear in.
void ShareTrackingDialog::reject()
{
    if (m_state.creating)
        return;
    QDialog::reject();
}

QString ShareTrackingDialog::recipientText() const
{
    return m_recipient ? m_recipient->text() : QString();
}

// The name is trimmed before the test, so a field holding only spaces gives the translated word
// for customer, just as an empty one does.
QString ShareTrackingDialog::audienceLabel() const
{
    const QString name = m_audienceName->text().trimmed();
    return name.isEmpty() ? AppStrings::of(this)(commonTexts::customer) : name;
}

// Gives none when mailing is off, even if the field holds a valid address, so an address the user
// did not ask to use is not stored with the link.
std::optional<QString> ShareTrackingDialog::validRecipientEmail() const
{
    if (!m_state.sendByEmail)
        return std::nullopt;
    return validEmailOrNull(recipientText());
}

// Fills the recipient from the selected work order. With `force` the text is replaced by the first
// valid contractor address, or emptied if neither is valid; without it, a valid address already in
// the field stays and only an invalid or empty one is replaced. With no work order selected, both
// the field and its source are cleared.
void ShareTrackingDialog::applyRecipient(bool force)
{
    const Trip* trip = m_state.selectedWorkOrder();
    // Keeps setText() and clear() from running the textChanged handler, which would rebuild in the
    // middle of this change. The source is therefore set by hand here, and the callers rebuild
    // afterwards.
    const QSignalBlocker quiet(m_recipient);
    if (!trip) {
        m_recipient->clear();
        m_state.recipientEmailSource.reset();
        return;
    }
    if (force || !validEmailOrNull(m_recipient->text()))
        m_recipient->setText(firstValidEmail(trip->contractorEmail, trip->supplierContractorEmail).value_or(QString()));
    m_state.recipientEmailSource = recipientEmailSourceFor(trip->contractorEmail, m_recipient->text(), trip->supplierContractorEmail);
}

void ShareTrackingDialog::loadContext()
{
    m_state.loadingContext = true;
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    const Language language = AppStrings::of(this).language();
    startOwnedTask(this, u"shareTrackingContext"_s, [self, services, language]() -> QCoro::Task<void> {
        ShareLocationHooks hooks;
        hooks.vehicleMatch = [services] { return services->vehicleMatch(); };
        hooks.activeEmailConnection = [services] { return services->emailConnection(); };
        // The check passed in lets the loader ask whether the dialog is still open. The hooks hold
        // the shared services and not the dialog, so they stay usable if it goes away during the
        // wait.
        auto loading = loadShareLocationContext(hooks, [self] { return self && !self->m_closed; }, language);
        const std::optional<ShareLocationContext> context = co_await std::move(loading);
        if (!self || self->m_closed || !context)
            co_return;
        ShareTrackingDialogState& state = self->m_state;
        state.loadingContext = false;
        if (context->errorText) {
            state.errorMessage = context->errorText;
        } else {
            state.activeWorkOrders = context->workOrders;
            state.selectedWorkOrderId = context->selectedWorkOrderId;
            state.gmailConnected = context->emailConnected;
            state.gmailAddress = context->senderEmail;
            // Must follow the assignments above, because it looks up the newly selected work order
            // in the newly stored list. It is forced, so an address typed while the context was
            // loading is replaced.
            self->applyRecipient(true);
        }
        self->rebuild();
    });
}

// Reads the vehicle's links and keeps only the newest answer. Each call takes the next generation
// number and its task compares that number after the wait: if calls 4 and 5 overlap and 4 answers
// last, the counter already holds 5 and the older list is dropped.
void ShareTrackingDialog::loadLinks()
{
    const int generation = ++m_linksGeneration;
    m_linksState = LinksState::loading;
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    startOwnedTask(this, u"shareTrackingLinks"_s, [self, services, generation]() -> QCoro::Task<void> {
        QList<SharedTrackingSession> links;
        bool loaded = false;
        try {
            auto reading = services->vehicleLinks();
            links = co_await std::move(reading);
            loaded = true;
        } catch (const std::exception& e) {
            // A read cut short by the dialog's end (its requests aborted) failed nothing anyone sees.
            if (!isAbortedRequestError(e))
                qWarning().noquote() << u"Unable to load the vehicle's tracking links ("_s + shareErrorType(e) + u')';
        }
        if (!self || self->m_closed || self->m_linksGeneration != generation)
            co_return;
        // After a failed read `links` is still empty, so the earlier list is cleared too and the
        // failed state is what tells this apart from a vehicle with no links.
        self->m_links = std::move(links);
        self->m_linksState = loaded ? LinksState::loaded : LinksState::failed;
        self->rebuild();
    });
}

void ShareTrackingDialog::refreshLinks()
{
    loadLinks();
}

// Reads the documents that can be shared for the attached work order. It acts on attachWorkOrder,
// preset and the selected work order, so callers set these first. Nothing is redrawn until the
// read ends, which is why the callers rebuild right after this call to show the loading state.
void ShareTrackingDialog::reloadDocuments()
{
    // Raised even when there is nothing to read. A read still under way for the former work order
    // or preset then finds a different number and cannot put its choices back.
    const int generation = ++m_state.documentsGeneration;
    const Trip* trip = m_state.attachWorkOrder && m_state.preset == SharedTrackingPreset::deliveryDetails ? m_state.selectedWorkOrder() : nullptr;
    if (!trip) {
        m_state.documentsLoading = false;
        m_state.documentsError.reset();
        m_state.documentChoices.clear();
        return;
    }
    m_state.documentsLoading = true;
    m_state.documentsError.reset();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    startOwnedTask(this, u"shareTrackingDocuments"_s, [self, services, generation, id = trip->id]() -> QCoro::Task<void> {
        try {
            auto reading = services->documentChoices(id);
            QList<SharedTrackingDocumentChoice> choices = co_await std::move(reading);
            if (!self || self->m_closed || self->m_state.documentsGeneration != generation)
                co_return;
            QSet<QString> ids;
            for (const SharedTrackingDocumentChoice& choice : choices)
                ids.insert(choice.id);
            // Drops selected ids that the work order no longer offers and keeps the rest. With A
            // and B selected and an answer of B and C, only B stays selected; C is offered but not
            // chosen for the user.
            self->m_state.selectedDocumentIds.removeIf([&ids](const QString& selected) { return !ids.contains(selected); });
            self->m_state.documentChoices = std::move(choices);
            self->m_state.documentsLoading = false;
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Unable to load sharing document choices ("_s + shareErrorType(e) + u')';
            if (!self || self->m_closed || self->m_state.documentsGeneration != generation)
                co_return;
            self->m_state.documentsLoading = false;
            // PGRST202 is PostgREST's code for a database function it cannot find. The user is
            // then told about the backend's version instead of a plain loading failure, as trying
            // again would not help.
            const bool missing = QString::fromUtf8(e.what()).contains(u"PGRST202"_s);
            self->m_state.documentsError = AppStrings::of(self.data())(missing ? gpsSharedTexts::backendUpdate : kSharingDocumentsLoadError);
        }
        self->rebuild();
    });
}

void ShareTrackingDialog::choosePreset(SharedTrackingPreset preset)
{
    m_state.preset = preset;
    // The presets other than location describe a work order, and canCreate() refuses them without
    // one. Attachment is therefore switched on here, and the first active work order is taken if
    // the current id matches none.
    if (preset != SharedTrackingPreset::location) {
        m_state.attachWorkOrder = true;
        m_state.expirationType = ShareExpirationType::workOrder;
        if (!m_state.selectedWorkOrder() && !m_state.activeWorkOrders.isEmpty())
            m_state.selectedWorkOrderId = m_state.activeWorkOrders.first().id;
    }
    if (preset != SharedTrackingPreset::deliveryDetails)
        m_state.notifyOnDocumentUpload = false;
    reloadDocuments();
    rebuild();
}

// Ties the link to a work order or frees it. Switching off also undoes the choices that only make
// sense with a work order; the preset has to go back to location, or canCreate() would refuse the
// form. The state is settled before applyRecipient() and reloadDocuments(), since both read it.
void ShareTrackingDialog::setAttach(bool on)
{
    m_state.attachWorkOrder = on;
    if (!on) {
        m_state.preset = SharedTrackingPreset::location;
        m_state.teamArrivalAlerts = m_state.customerArrivalAlerts = m_state.customerArrivalEmail = false;
        m_state.selectedDocumentIds.clear();
        m_state.expirationType = ShareExpirationType::duration;
        // Choosing another expiry type may have cleared the hours, and canCreate() refuses a
        // duration without them, so the starting value of 3 is put back.
        m_state.durationHours = 3;
        m_state.sendByEmail = false;
        m_state.shareDocuments = true;
        m_state.notifyOnDocumentUpload = false;
    } else {
        m_state.expirationType = ShareExpirationType::workOrder;
        if (!m_state.selectedWorkOrder() && !m_state.activeWorkOrders.isEmpty())
            m_state.selectedWorkOrderId = m_state.activeWorkOrders.first().id;
    }
    // Switching on overwrites the recipient with the work order's address, while switching off
    // leaves a valid one in the field.
    applyRecipient(on);
    reloadDocuments();
    rebuild();
}

void ShareTrackingDialog::chooseWorkOrder(const QString& id)
{
    m_state.selectedWorkOrderId = id;
    // Document ids and arrival alerts belong to the former work order: its documents are not the
    // new one's, and the new one may have no stop to raise an alert for. The recipient is replaced
    // for the same reason.
    m_state.selectedDocumentIds.clear();
    m_state.teamArrivalAlerts = m_state.customerArrivalAlerts = m_state.customerArrivalEmail = false;
    applyRecipient(true);
    reloadDocuments();
    rebuild();
}

void ShareTrackingDialog::chooseExpiration(ShareExpirationType type)
{
    m_state.expirationType = type;
    // Hours and custom time exclude each other, so each type clears the value it does not use.
    // Going from 8 hours to custom and back therefore gives 3 hours, not 8.
    if (type == ShareExpirationType::duration) {
        if (!m_state.durationHours)
            m_state.durationHours = 3;
        m_state.customExpiry.reset();
    } else if (type == ShareExpirationType::custom) {
        m_state.durationHours.reset();
    } else {
        m_state.durationHours.reset();
        m_state.customExpiry.reset();
    }
    // Turning attach on again starts from the first work order.
    m_state.selectedWorkOrderId.reset();
    rebuild();
}

void ShareTrackingDialog::pickCustomExpiry()
{
    const Instant now = m_services->now();
    const QDateTime current = sofiaWallDateTime(now);
    auto* picker = new QDialog(this);
    picker->setObjectName(u"shareExpiryPicker"_s);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(picker);
    auto* edit = new QDateTimeEdit(picker);
    edit->setObjectName(u"shareExpiryPickerValue"_s);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(AppStrings::of(picker).language() == Language::bulgarian ? u"dd.MM.yyyy HH:mm"_s : u"d/M/yyyy HH:mm"_s);
    // Only the day is limited, so a time earlier today can still be picked. canCreate() catches
    // that, as it needs a custom expiry later than now.
    edit->setMinimumDate(current.date());
    edit->setMaximumDateTime(current.addDays(365));
    edit->setDateTime(m_state.customExpiry ? sofiaWallDateTime(*m_state.customExpiry) : current.addDays(1));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
    QPointer<ShareTrackingDialog> self(this);
    // `edit` belongs to the picker, and WA_DeleteOnClose deletes that only after control is back
    // in the event loop, so its value can still be read when accepted is emitted.
    connect(picker, &QDialog::accepted, this, [self, edit] {
        if (!self)
            return;
        QDateTime chosen = edit->dateTime();
        // Building the time from hour and minute alone drops seconds and milliseconds, which the
        // picker does not show: 14:30:45 becomes 14:30:00.
        chosen.setTime(QTime(chosen.time().hour(), chosen.time().minute()));
        self->m_state.customExpiry = sofiaWallTimeToUtc(Instant::fromDateTime(chosen));
        self->rebuild();
    });
    picker->open();
}

void ShareTrackingDialog::copyLink(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    showMessage(AppStrings::of(this)(kCopied));
}

// Without a message host for this dialog the text is simply not shown, so nothing may depend on
// the user having seen it.
void ShareTrackingDialog::showMessage(const QString& text)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, MessageHost::Tone::floating);
}

// Takes a snapshot of the form as a request, then creates the link in a task. On failure the form
// stays with an error and can be sent again; on success createdLink is set and the new link's
// recipient field is filled.
void ShareTrackingDialog::createShare()
{
    // canCreate() is asked again with the present time, since a custom expiry that was valid at
    // the last redraw may have passed by the time of the click. The first test keeps a second
    // click from creating a second link.
    if (m_state.creating || !canCreate())
        return;
    m_state.creating = true;
    m_state.errorMessage.reset();
    const Instant now = m_services->now();
    const bool attach = m_state.attachWorkOrder;
    const Trip* trip = attach ? m_state.selectedWorkOrder() : nullptr;
    const bool details = m_state.preset == SharedTrackingPreset::deliveryDetails;
    NewSharedTrackingLink share;
    share.vehicle = m_vehicle;
    // The hours count from the moment of the click. Three hours are 3 * 3600 * 1000000 =
    // 10800000000 microseconds, more than a 32-bit int holds, so the hours are widened before they
    // are multiplied.
    if (m_state.expirationType == ShareExpirationType::duration && m_state.durationHours)
        share.expiresAt = Instant::fromUtcMicros(now.toUtc().microsSinceEpoch() + std::int64_t(*m_state.durationHours) * 3600 * 1000000);
    else if (m_state.expirationType == ShareExpirationType::custom)
        share.expiresAt = m_state.customExpiry;
    share.expirationType = attach ? ShareExpirationType::workOrder : m_state.expirationType;
    // An attached link carries no fixed end time. The reset is needed because the state may still
    // hold hours or a custom time that the lines above have just turned into one.
    if (attach)
        share.expiresAt.reset();
    share.workOrderId = trip ? std::optional(trip->id) : std::nullopt;
    share.vehicleIdentityId = trip ? trip->vehicleIdentityId : std::nullopt;
    share.preferences.sharingPreset = m_state.preset;
    share.preferences.audienceName = audienceLabel();
    if (!m_audienceName->text().isEmpty())
        share.recipientName = m_audienceName->text();
    if (attach) {
        share.recipientEmail = validRecipientEmail();
        if (m_state.sendByEmail)
            share.recipientEmailSource = m_state.recipientEmailSource;
        share.shareDocuments = details && m_state.shareDocuments;
        // The settings depend on each other, and the state can hold leftovers from an earlier
        // choice, so each is sent only if what it relies on is on as well. An upload notice, for
        // instance, needs the details preset, shared documents, mailing and its own tick.
        share.notifyOnDocumentUpload = details && m_state.shareDocuments && m_state.sendByEmail && m_state.notifyOnDocumentUpload;
        if (details && m_state.shareDocuments)
            share.preferences.documentIds = m_state.selectedDocumentIds;
        share.preferences.teamArrivalAlerts = m_state.teamArrivalAlerts;
        share.preferences.customerArrivalAlerts = m_state.customerArrivalAlerts;
        share.preferences.customerArrivalEmail = m_state.customerArrivalAlerts && m_state.sendByEmail && m_state.customerArrivalEmail;
    }
    // Copied out now because `trip` points into activeWorkOrders, which may be replaced while the
    // task waits.
    const std::optional<QString> truckId = trip ? trip->truckId : std::nullopt;
    const std::optional<QString> number = trip ? std::optional(trip->tripNumber) : std::nullopt;
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    startOwnedTask(this, u"shareTrackingCreate"_s, [self, services, share, truckId, number]() -> QCoro::Task<void> {
        // Shared with the service, which can write the reason for a refusal into it. A thrown
        // exception puts its own text in the same place, so both kinds of failure reach the user
        // through describeShareCreationError().
        auto failure = std::make_shared<std::optional<QString>>();
        std::optional<SharedTrackingSession> created;
        try {
            auto creating = services->create(share, truckId, failure);
            created = co_await std::move(creating);
            if (!created)
                qWarning().noquote() << u"Share location creation failed."_s;
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Share location creation failed ("_s + shareErrorType(e) + u")."_s;
            *failure = QString::fromUtf8(e.what());
        }
        if (!self || self->m_closed)
            co_return;
        ShareTrackingDialogState& state = self->m_state;
        state.creating = false;
        if (!created) {
            state.errorMessage = AppStrings::of(self.data())(describeShareCreationError(*failure));
            self->rebuild();
            co_return;
        }
        state.createdLink = created;
        state.workOrderNumber = number;
        state.emailResult.reset();
        state.emailedAddress.reset();
        // From here on the state follows what was actually created and not what was ticked, so the
        // two document flags are taken from the returned link.
        state.shareDocuments = created->shareDocuments;
        state.notifyOnDocumentUpload = created->notifyOnDocumentUpload;
        {
            // Without the blocker, filling the field would run its textChanged handler and cause
            // an extra rebuild before the new state is complete.
            const QSignalBlocker quiet(self->m_emailRecipient);
            self->m_emailRecipient->setText(self->m_recipient->text().trimmed());
        }
        self->refreshLinks();
        self->rebuild();
    });
}

// Mails the created link to the address in the created view. It needs the link, a valid address,
// the work order's number and the work order itself still selected, and does nothing if one is
// missing or a mail is already going out.
void ShareTrackingDialog::sendShareEmail()
{
    const std::optional<QString> address = validEmailOrNull(m_emailRecipient->text());
    const Trip* trip = m_state.selectedWorkOrder();
    if (!m_state.createdLink || !address || !m_state.workOrderNumber || !trip || m_state.sendingEmail)
        return;
    m_state.sendingEmail = true;
    // An address that matches no known source is recorded as custom, since the stored recipient
    // needs some source.
    const SharedTrackingRecipientEmailSource source =
        recipientEmailSourceFor(trip->contractorEmail, *address, trip->supplierContractorEmail).value_or(SharedTrackingRecipientEmailSource::custom);
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    const SharedTrackingSession link = *m_state.createdLink;
    const QString number = *m_state.workOrderNumber;
    const QString name = m_audienceName->text();
    const Language language = AppStrings::of(this).language();
    startOwnedTask(this, u"shareTrackingEmail"_s, [self, services, link, number, name, language, address = *address, source]() -> QCoro::Task<void> {
        bool sent = false;
        try {
            // The recipient is stored before the mail goes out. If storing throws, the mail is not
            // attempted and `sent` stays false, so the user sees a failed send in either case.
            auto storing = services->updateRecipient(link.id, address, source);
            co_await std::move(storing);
            auto sending = services->sendEmail(address, link, number, name, language);
            sent = co_await std::move(sending);
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Failed to send tracking-share email ("_s + shareErrorType(e) + u')';
        }
        if (!self || self->m_closed)
            co_return;
        ShareTrackingDialogState& state = self->m_state;
        state.sendingEmail = false;
        state.emailResult = sent;
        state.emailedAddress = address;
        // The link may have been stopped while the mail was on its way, which clears createdLink.
        // If it is still there, its local copy gets the recipient and the outcome at once, without
        // waiting for the list to be read again.
        if (state.createdLink) {
            state.createdLink->recipientEmail = address;
            state.createdLink->recipientEmailSource = source;
            state.createdLink->lastNotificationStatus = sent ? u"sent"_s : u"failed"_s;
            state.createdLink->lastNotificationError =
                sent ? std::nullopt : std::optional<QString>(QString::fromLatin1(kTrackingEmailFailed));
            state.createdLink->lastNotificationAt = services->now();
        }
        self->refreshLinks();
        self->rebuild();
    });
}

// Shared path for stopping a link and hiding its documents. The link is marked busy, the action
// runs, and an exception counts as failure. `finished` then runs once, after the check that the
// dialog is still open, which is why callers may capture `this` in it but must not do so in
// `action`.
void ShareTrackingDialog::runLinkAction(const QString& id, const QString& failureLog, std::function<QCoro::Task<bool>()> action,
    std::function<void(bool)> finished)
{
    // One action a link at a time; results after the dialog closed change nothing.
    if (m_state.busyLinks.contains(id))
        return;
    m_state.busyLinks.insert(id);
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    startOwnedTask(this, u"shareTrackingLinkAction"_s, [self, id, failureLog, action, finished]() -> QCoro::Task<void> {
        bool succeeded = false;
        try {
            auto running = action();
            succeeded = co_await std::move(running);
        } catch (const std::exception& e) {
            qWarning().noquote() << failureLog + u" ("_s + shareErrorType(e) + u')';
        }
        if (!self || self->m_closed)
            co_return;
        // The mark is removed after failure as well, or the link would refuse further actions for
        // as long as the dialog is open.
        self->m_state.busyLinks.remove(id);
        finished(succeeded);
        self->refreshLinks();
        self->rebuild();
    });
}

void ShareTrackingDialog::stopShare(const SharedTrackingSession& link)
{
    std::shared_ptr<ShareTrackingServices> services = m_services;
    runLinkAction(link.id, u"Unable to stop sharing"_s, [services, id = link.id] { return services->stop(id); },
        [this, id = link.id](bool stopped) {
            // The ids are compared because the stopped link may be another one from the list; only
            // stopping the link just created clears it from the dialog.
            if (stopped && m_state.createdLink && m_state.createdLink->id == id)
                m_state.createdLink.reset();
            showMessage(AppStrings::of(this)(stopped ? kSharingStopped : commonTexts::unavailable));
        });
}

void ShareTrackingDialog::hideDocuments(const SharedTrackingSession& link)
{
    std::shared_ptr<ShareTrackingServices> services = m_services;
    // The service call returns no value, so finishing without an exception is what counts as
    // success here; the wrapper turns that into the bool that runLinkAction() expects.
    runLinkAction(link.id, u"Unable to hide sharing documents"_s,
        [services, id = link.id]() -> QCoro::Task<bool> {
            auto hiding = services->hideDocuments(id);
            co_await std::move(hiding);
            co_return true;
        },
        [this, id = link.id](bool hidden) {
            if (hidden && m_state.createdLink && m_state.createdLink->id == id) {
                m_state.createdLink->shareDocuments = false;
                m_state.createdLink->notifyOnDocumentUpload = false;
                m_state.shareDocuments = false;
                m_state.notifyOnDocumentUpload = false;
            }
            showMessage(AppStrings::of(this)(hidden ? shareTrackingDialog::kDocumentsHidden : kSharingSaveError));
        });
}

// Opens the settings of one link and waits for them. No result means nothing was saved, so nothing
// is read again. If the link is the one just created, its copy and the form's document choices
// take over the saved values; for other links, reading the list again is enough.
void ShareTrackingDialog::openLinkSettings(const SharedTrackingSession& link)
{
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    startOwnedTask(this, u"shareTrackingLinkSettings"_s, [self, services, link]() -> QCoro::Task<void> {
        auto showing = showSharedTrackingLinkSettingsDialog(self.data(), link, [services] { return services->linkSettingsStore(); });
        const std::optional<SharedTrackingLinkSettingsResult> result = co_await std::move(showing);
        if (!self || self->m_closed || !result)
            co_return;
        ShareTrackingDialogState& state = self->m_state;
        if (state.createdLink && state.createdLink->id == result->link.id) {
            state.createdLink = result->link;
            state.selectedDocumentIds = result->documentIds;
            state.shareDocuments = result->link.shareDocuments;
            state.notifyOnDocumentUpload = result->link.notifyOnDocumentUpload;
        }
        self->refreshLinks();
        self->rebuild();
    });
}

// Puts `fresh` where `slot` stands in its parent's layout and points the member at it. The old
// widget must already be in that layout.
void ShareTrackingDialog::replace(QWidget*& slot, QWidget* fresh)
{
    QLayout* layout = slot->parentWidget()->layout();
    // replaceWidget() hands back the old layout item, which the caller owns; deleting it frees the
    // item but not the widget.
    delete layout->replaceWidget(slot, fresh);
    slot->hide();
    // Deletion is put off because a rebuild may have been started by a signal from a control
    // inside this very widget, which must survive until that signal returns. Hiding it first keeps
    // the old and new sections from showing together.
    slot->deleteLater();
    slot = fresh;
    fresh->show();
}

QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, GpsVehicle vehicle,
    std::shared_ptr<ShareTrackingServices> services)
{
    // The dialog becomes a child of the context's window, so `context` must not be null. It
    // deletes itself on closing, and the QPointer turns null when that happens.
    QPointer<ShareTrackingDialog> dialog = new ShareTrackingDialog(std::move(vehicle), std::move(services), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto asking = acceptedResultOf(dialog.data());
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, ProviderContainer& account, GpsVehicle vehicle)
{
    // The services are built from a copy of `vehicle` first, because the next line moves the
    // original into the dialog.
    auto services = accountShareTrackingServices(account, vehicle);
    auto showing = showShareTrackingDialog(context, std::move(vehicle), std::move(services));
    co_return co_await std::move(showing);
}

} // namespace quorvane
