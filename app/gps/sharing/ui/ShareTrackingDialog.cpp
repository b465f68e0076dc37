#include "gps/sharing/ui/ShareTrackingDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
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

constexpr TextPair kShareTitle{"Share Location", "Сподели локация"};
constexpr TextPair kAttach{"Attach active work order", "Прикачи активна заявка"};
constexpr TextPair kAttachLine{"Tie this link to an active work order so tracking stops at completion. The selected customer view controls which order details are visible.",
    "Свържете връзката с активна заявка, за да спре проследяването при приключване. Избраният клиентски изглед определя видимите подробности."};
constexpr TextPair kNoWorkOrders{"No active work orders for this truck", "Няма активни поръчки за този камион"};
constexpr TextPair kSelectWorkOrder{"Select Work Order", "Избери поръчка"};
constexpr TextPair kShareDelivery{"Share delivery", "Начин на споделяне"};
constexpr TextPair kLinkOnly{"Link only", "Само връзка"};
constexpr TextPair kSendByEmail{"Send by email", "Изпрати по имейл"};
constexpr TextPair kLinkOnlyNote{"No email will be sent. Create the link, then copy or share it yourself.",
    "Няма да бъде изпратен имейл. Създайте връзката, след което я копирайте или споделете."};
constexpr TextPair kUseContact{"Use a work order contact", "Използвай контакт от заявката"};
constexpr TextPair kClientContact{"Client contact email", "Имейл на клиента"};
constexpr TextPair kSupplierContact{"Supplier contact email", "Имейл на доставчика"};
constexpr TextPair kRecipient{"Recipient Email", "Имейл на получател"};
constexpr TextPair kRecipientHelper{"The link will be created first. You can review or change this address before sending.",
    "Първо ще бъде създадена връзката. Можете да прегледате или промените адреса преди изпращане."};
constexpr TextPair kRecipientReview{"Review or change the address, then select Send by email.",
    "Прегледайте или променете адреса, след което изберете „Изпрати по имейл“."};
constexpr TextPair kInvalidEmail{"Please enter a valid email address", "Моля въведете валиден имейл адрес"};
constexpr TextPair kConnectGmail{"Connect Gmail to send email or email alerts. A link-only share needs no Gmail connection.",
    "Свържете Gmail за изпращане на имейли и известия по имейл. Споделянето само с връзка не изисква Gmail."};
constexpr TextPair kNotificationsVia{"Document notifications will be sent via ", "Известията за документи ще се изпращат чрез "};
constexpr TextPair kGmailConnected{"Gmail connected", "Gmail е свързан"};
constexpr TextPair kLinkExpiration{"Link Expiration", "Валидност на линка"};
constexpr TextPair kDuration{"Duration", "Продължителност"};
constexpr TextPair kCustomDate{"Custom Date", "Избрана дата"};
constexpr TextPair kNever{"Never", "Никога"};
constexpr TextPair kStaysActive{"This link stays active until you stop it. Anyone with the link can keep viewing it.",
    "Връзката остава активна, докато не я спрете. Всеки с нея може да продължи да я отваря."};
constexpr TextPair kExpireAfter3h{"New location links expire after 3 hours. You can stop any link earlier.",
    "Новите връзки за местоположение изтичат след 3 часа. Можете да спрете всяка връзка и по-рано."};
constexpr TextPair k3Hours{"3 Hours", "3 часа"};
constexpr TextPair k1Day{"1 Day", "1 ден"};
constexpr TextPair k1Week{"1 Week", "1 седмица"};
constexpr TextPair kExpirationDate{"Expiration Date", "Дата на изтичане"};
constexpr TextPair kSelectDate{"Select date and time", "Изберете дата и час"};
constexpr TextPair kCustomerSees{"Customer sees…", "Клиентът вижда…"};
constexpr TextPair kSeesLocation{"Vehicle location and GPS freshness", "Местоположение на камиона и актуалност на GPS"};
constexpr TextPair kSeesEta{"Next drop-off ETA when a fresh estimate is available", "ETA за следващото разтоварване при актуална прогноза"};
constexpr TextPair kSeesOrder{"Work order ", "Заявка "};
constexpr TextPair kSeesOrderEnd{", stops and cargo", ", спирки и товар"};
constexpr TextPair kNoDocumentsShared{"No documents", "Без документи"};
constexpr TextPair kSelectedDocuments{" selected documents", " избрани документа"};
constexpr TextPair kArrivalUpdates{"Arrival updates", "Информация за пристиганията"};
constexpr TextPair kWorkOrderEnds{"GPS stops when the work order completes. Selected documents remain available for 7 days. Cancellation or vehicle reassignment revokes the link.",
    "GPS спира при приключване на заявката. Избраните документи остават достъпни за 7 дни. Отказ или преназначаване на камиона прекратява връзката."};
constexpr TextPair kShareCancel{"Cancel", "Отказ"};
constexpr TextPair kCreate{"Create Share Link", "Създай линк за споделяне"};
constexpr TextPair kDone{"Done", "Готово"};
constexpr TextPair kCreated{"Share link created!", "Линкът за споделяне е създаден!"};
constexpr TextPair kAnyoneLive{"Anyone with this link can see the live location of ", "Всеки с този линк може да вижда местоположението на "};
constexpr TextPair kAnyoneLiveEnd{".", " в реално време."};
constexpr TextPair kCopyLink{"Copy Link", "Копирай линк"};
constexpr TextPair kShare{"Share", "Сподели"};
constexpr TextPair kCopied{"Link copied to clipboard", "Линкът е копиран"};
constexpr TextPair kExpires{"Expires: ", "Изтича: "};
constexpr TextPair kEmailFailed{"The link was created, but the email to ", "Връзката е създадена, но имейлът до "};
constexpr TextPair kEmailFailedEnd{" could not be sent. Retry or copy the link.", " не беше изпратен. Опитайте отново или копирайте връзката."};
constexpr TextPair kEmailSent{"Tracking link emailed to ", "Връзката за проследяване е изпратена на "};
constexpr TextPair kRetryEmail{"Retry email", "Изпрати отново"};
constexpr TextPair kLinksFailed{"Existing links could not be loaded. Retry to manage or stop them.",
    "Съществуващите връзки не можаха да се заредят. Опитайте отново, за да ги управлявате или спрете."};
constexpr TextPair kActiveLinks{"Active links (", "Активни връзки ("};
constexpr TextPair kStopRevokes{"Stop sharing revokes this link, including its documents.",
    "Спирането отнема достъпа през тази връзка, включително до документите."};
constexpr TextPair kDocumentsHidden{"Documents hidden", "Документите са скрити"};
constexpr TextPair kSelectedFilesOnly{"Selected files only", "Само избраните файлове"};
constexpr TextPair kEmailPending{"Email pending", "Имейлът изчаква изпращане"};
constexpr TextPair kEmailFailedShort{"Email failed", "Имейлът не беше изпратен"};
constexpr TextPair kEmailSentShort{"Email sent", "Имейлът е изпратен"};
constexpr TextPair kLinkSettings{"Link settings", "Настройки на връзката"};
constexpr TextPair kTurnDocumentsOff{"Turn documents off", "Изключи документите"};
constexpr TextPair kStopSharing{"Stop Sharing", "Спри споделянето"};
constexpr TextPair kSharingStopped{"Location sharing stopped", "Споделянето е спряно"};
constexpr TextPair kUnavailable{"Share Location is temporarily unavailable. Please try again in a moment.",
    "Споделянето на местоположение временно не е достъпно. Опитайте отново след малко."};
constexpr TextPair kBackendUpdate{"The new sharing controls need the backend update before a link can be created.",
    "Новите настройки за споделяне изискват обновяване на сървъра преди създаване на връзка."};

QString shareErrorType(const std::exception& e)
{
    return QString::fromLatin1(typeid(e).name());
}

QVBoxLayout* columnOf(QWidget* widget, int spacing = 8)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QPushButton* chip(const QString& text, const QString& name, bool selected, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QString workOrderEntry(const Trip& trip)
{
    const QString customer = trip.customerName.value_or(QString()).trimmed();
    return customer.isEmpty() ? trip.tripNumber : trip.tripNumber + u" - "_s + customer;
}

bool isLinkListed(const SharedTrackingSession& link, const Instant& now)
{
    return link.isActive && !(link.expiresAt && link.expiresAt->toUtc() < now.toUtc());
}

} // namespace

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

bool ShareTrackingDialogState::arrivalAlertsAvailable() const
{
    const Trip* trip = selectedWorkOrder();
    if (!attachWorkOrder || !trip)
        return false;
    return std::any_of(trip->activities.cbegin(), trip->activities.cend(), [](const TripActivity& stop) {
        return !stop.isCompleted && stop.type != TripActivityType::custom && stop.lat && stop.lng;
    });
}

bool ShareTrackingDialogState::canCreate(const QString& recipient, const Instant& now) const
{
    if (preset != SharedTrackingPreset::location && !attachWorkOrder)
        return false;
    if (attachWorkOrder && preset == SharedTrackingPreset::deliveryDetails && shareDocuments && (documentsLoading || documentsError))
        return false;
    if (attachWorkOrder) {
        if (!selectedWorkOrder())
            return false;
        if (sendByEmail && (!gmailConnected || !validEmailOrNull(recipient)))
            return false;
    }
    if (expirationType == ShareExpirationType::duration && !durationHours)
        return false;
    if (expirationType != ShareExpirationType::custom)
        return true;
    return customExpiry && customExpiry->toUtc() > now.toUtc();
}

ShareTrackingDialog::ShareTrackingDialog(GpsVehicle vehicle, std::shared_ptr<ShareTrackingServices> services, QWidget* parent)
    : QDialog(parent), m_vehicle(std::move(vehicle)), m_services(std::move(services))
{
    setObjectName(u"shareTrackingDialog"_s);
    const AppStrings& s = AppStrings::of(parent ? parent : this);
    setWindowTitle(s(kShareTitle));
    auto* outer = new QVBoxLayout(this);
    QWidget* content = sharingScrollColumn(this, outer, u"shareTracking"_s, kShareWidth);
    auto* column = columnOf(content, 12);
    column->setContentsMargins(0, 0, 8, 0);

    // The header and the vehicle stand above both views.
    auto* header = new QWidget(content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(sharingHeading(s(kShareTitle), u"shareTrackingTitle"_s, header, 1.2), 1);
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
    auto* form = columnOf(m_form, 12);
    m_links_ = new QWidget(m_form);
    form->addWidget(m_links_);
    m_presets = new QWidget(m_form);
    form->addWidget(m_presets);
    m_workOrder = new QWidget(m_form);
    form->addWidget(m_workOrder);
    m_recipientBlock = new QWidget(m_form);
    auto* recipientColumn = columnOf(m_recipientBlock, 4);
    recipientColumn->addWidget(sharingTextLine(s(kRecipient), u"shareRecipientLabel"_s, m_recipientBlock));
    m_recipient = new QLineEdit(m_recipientBlock);
    m_recipient->setObjectName(u"shareRecipientEmail"_s);
    m_recipient->setPlaceholderText(u"name@example.com"_s);
    recipientColumn->addWidget(m_recipient);
    recipientColumn->addWidget(sharingTextLine(s(kRecipientHelper), u"shareRecipientHelper"_s, m_recipientBlock));
    m_recipientInvalid = sharingTextLine(s(kInvalidEmail), u"shareRecipientInvalid"_s, m_recipientBlock);
    recipientColumn->addWidget(m_recipientInvalid);
    form->addWidget(m_recipientBlock);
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
    form->addWidget(rule(m_form));
    auto* nameBlock = new QWidget(m_form);
    auto* nameColumn = columnOf(nameBlock, 4);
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
    auto* created = columnOf(m_created, 12);
    m_createdTop = new QWidget(m_created);
    created->addWidget(m_createdTop);
    m_emailBlock = new QWidget(m_created);
    auto* emailColumn = columnOf(m_emailBlock, 4);
    emailColumn->addWidget(sharingTextLine(s(kRecipient), u"shareEmailRecipientLabel"_s, m_emailBlock));
    m_emailRecipient = new QLineEdit(m_emailBlock);
    m_emailRecipient->setObjectName(u"shareEmailRecipient"_s);
    m_emailRecipient->setPlaceholderText(u"name@example.com"_s);
    emailColumn->addWidget(m_emailRecipient);
    emailColumn->addWidget(sharingTextLine(s(kRecipientReview), u"shareEmailRecipientHelper"_s, m_emailBlock));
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
    m_cancel = new QPushButton(s(kShareCancel), this);
    m_cancel->setObjectName(u"shareCancel"_s);
    m_cancel->setFlat(true);
    actions->addWidget(m_cancel);
    m_create = new QPushButton(s(kCreate), this);
    m_create->setObjectName(u"shareCreate"_s);
    m_create->setDefault(true);
    actions->addWidget(m_create);
    m_done = new QPushButton(s(kDone), this);
    m_done->setObjectName(u"shareDone"_s);
    actions->addWidget(m_done);
    outer->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(m_create, &QPushButton::clicked, this, [this] { createShare(); });
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_state.sendingEmail)
            return;
        m_result = m_state.createdLink;
        accept();
    });
    resize(kShareWidth + 48, 720);
    rebuild();
    loadContext();
    loadLinks();
}

ShareTrackingDialog::~ShareTrackingDialog() = default;

void ShareTrackingDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (!m_done || m_restyling || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    m_restyling = true;
    rebuild();
    m_restyling = false;
}

void ShareTrackingDialog::done(int result)
{
    m_closed = true;
    QDialog::done(result);
}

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

QString ShareTrackingDialog::audienceLabel() const
{
    const QString name = m_audienceName->text().trimmed();
    return name.isEmpty() ? AppStrings::of(this)(kSharingCustomer) : name;
}

std::optional<QString> ShareTrackingDialog::validRecipientEmail() const
{
    if (!m_state.sendByEmail)
        return std::nullopt;
    return validEmailOrNull(recipientText());
}

void ShareTrackingDialog::applyRecipient(bool force)
{
    const Trip* trip = m_state.selectedWorkOrder();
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
            self->applyRecipient(true);
        }
        self->rebuild();
    });
}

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
        self->m_links = std::move(links);
        self->m_linksState = loaded ? LinksState::loaded : LinksState::failed;
        self->rebuild();
    });
}

void ShareTrackingDialog::refreshLinks()
{
    loadLinks();
}

void ShareTrackingDialog::reloadDocuments()
{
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
            self->m_state.selectedDocumentIds.removeIf([&ids](const QString& selected) { return !ids.contains(selected); });
            self->m_state.documentChoices = std::move(choices);
            self->m_state.documentsLoading = false;
        } catch (const std::exception& e) {
            qWarning().noquote() << u"Unable to load sharing document choices ("_s + shareErrorType(e) + u')';
            if (!self || self->m_closed || self->m_state.documentsGeneration != generation)
                co_return;
            self->m_state.documentsLoading = false;
            const bool missing = QString::fromUtf8(e.what()).contains(u"PGRST202"_s);
            self->m_state.documentsError = AppStrings::of(self.data())(missing ? kBackendUpdate : kSharingDocumentsLoadError);
        }
        self->rebuild();
    });
}

void ShareTrackingDialog::choosePreset(SharedTrackingPreset preset)
{
    m_state.preset = preset;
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

void ShareTrackingDialog::setAttach(bool on)
{
    m_state.attachWorkOrder = on;
    if (!on) {
        m_state.preset = SharedTrackingPreset::location;
        m_state.teamArrivalAlerts = m_state.customerArrivalAlerts = m_state.customerArrivalEmail = false;
        m_state.selectedDocumentIds.clear();
        m_state.expirationType = ShareExpirationType::duration;
        m_state.durationHours = 3;
        m_state.sendByEmail = false;
        m_state.shareDocuments = true;
        m_state.notifyOnDocumentUpload = false;
    } else {
        m_state.expirationType = ShareExpirationType::workOrder;
        if (!m_state.selectedWorkOrder() && !m_state.activeWorkOrders.isEmpty())
            m_state.selectedWorkOrderId = m_state.activeWorkOrders.first().id;
    }
    applyRecipient(on);
    reloadDocuments();
    rebuild();
}

void ShareTrackingDialog::chooseWorkOrder(const QString& id)
{
    m_state.selectedWorkOrderId = id;
    m_state.selectedDocumentIds.clear();
    m_state.teamArrivalAlerts = m_state.customerArrivalAlerts = m_state.customerArrivalEmail = false;
    applyRecipient(true);
    reloadDocuments();
    rebuild();
}

void ShareTrackingDialog::chooseExpiration(ShareExpirationType type)
{
    m_state.expirationType = type;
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
    const QDateTime current = now.toLocal().toDateTime();
    auto* picker = new QDialog(this);
    picker->setObjectName(u"shareExpiryPicker"_s);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(picker);
    auto* edit = new QDateTimeEdit(picker);
    edit->setObjectName(u"shareExpiryPickerValue"_s);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(AppStrings::of(picker).language() == Language::bulgarian ? u"dd.MM.yyyy HH:mm"_s : u"d/M/yyyy HH:mm"_s);
    edit->setMinimumDate(current.date());
    edit->setMaximumDateTime(current.addDays(365));
    edit->setDateTime(m_state.customExpiry ? m_state.customExpiry->toLocal().toDateTime() : current.addDays(1));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, picker);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, picker, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, picker, &QDialog::reject);
    QPointer<ShareTrackingDialog> self(this);
    connect(picker, &QDialog::accepted, this, [self, edit] {
        if (!self)
            return;
        QDateTime chosen = edit->dateTime();
        chosen.setTime(QTime(chosen.time().hour(), chosen.time().minute()));
        self->m_state.customExpiry = Instant::fromDateTime(chosen);
        self->rebuild();
    });
    picker->open();
}

void ShareTrackingDialog::copyLink(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    showMessage(AppStrings::of(this)(kCopied));
}

void ShareTrackingDialog::showMessage(const QString& text)
{
    if (MessageHost* host = MessageHost::of(this))
        host->showMessage(text, MessageHost::Tone::floating);
}

void ShareTrackingDialog::createShare()
{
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
    if (m_state.expirationType == ShareExpirationType::duration && m_state.durationHours)
        share.expiresAt = Instant::fromUtcMicros(now.toUtc().microsSinceEpoch() + std::int64_t(*m_state.durationHours) * 3600 * 1000000);
    else if (m_state.expirationType == ShareExpirationType::custom)
        share.expiresAt = m_state.customExpiry;
    share.expirationType = attach ? ShareExpirationType::workOrder : m_state.expirationType;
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
        share.notifyOnDocumentUpload = details && m_state.shareDocuments && m_state.sendByEmail && m_state.notifyOnDocumentUpload;
        if (details && m_state.shareDocuments)
            share.preferences.documentIds = m_state.selectedDocumentIds;
        share.preferences.teamArrivalAlerts = m_state.teamArrivalAlerts;
        share.preferences.customerArrivalAlerts = m_state.customerArrivalAlerts;
        share.preferences.customerArrivalEmail = m_state.customerArrivalAlerts && m_state.sendByEmail && m_state.customerArrivalEmail;
    }
    const std::optional<QString> truckId = trip ? trip->truckId : std::nullopt;
    const std::optional<QString> number = trip ? std::optional(trip->tripNumber) : std::nullopt;
    rebuild();
    QPointer<ShareTrackingDialog> self(this);
    std::shared_ptr<ShareTrackingServices> services = m_services;
    startOwnedTask(this, u"shareTrackingCreate"_s, [self, services, share, truckId, number]() -> QCoro::Task<void> {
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
        state.shareDocuments = created->shareDocuments;
        state.notifyOnDocumentUpload = created->notifyOnDocumentUpload;
        {
            const QSignalBlocker quiet(self->m_emailRecipient);
            self->m_emailRecipient->setText(self->m_recipient->text().trimmed());
        }
        self->refreshLinks();
        self->rebuild();
    });
}

void ShareTrackingDialog::sendShareEmail()
{
    const std::optional<QString> address = validEmailOrNull(m_emailRecipient->text());
    const Trip* trip = m_state.selectedWorkOrder();
    if (!m_state.createdLink || !address || !m_state.workOrderNumber || !trip || m_state.sendingEmail)
        return;
    m_state.sendingEmail = true;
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
            if (stopped && m_state.createdLink && m_state.createdLink->id == id)
                m_state.createdLink.reset();
            showMessage(AppStrings::of(this)(stopped ? kSharingStopped : kUnavailable));
        });
}

void ShareTrackingDialog::hideDocuments(const SharedTrackingSession& link)
{
    std::shared_ptr<ShareTrackingServices> services = m_services;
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
            showMessage(AppStrings::of(this)(hidden ? kDocumentsHidden : kSharingSaveError));
        });
}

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

void ShareTrackingDialog::replace(QWidget*& slot, QWidget* fresh)
{
    QLayout* layout = slot->parentWidget()->layout();
    delete layout->replaceWidget(slot, fresh);
    slot->hide();
    slot->deleteLater();
    slot = fresh;
    fresh->show();
}

void ShareTrackingDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const bool created = m_state.createdLink.has_value();
    m_form->setVisible(!created);
    m_created->setVisible(created);
    replace(m_links_, linksSection());
    if (!created) {
        SharingOptionsInputs inputs;
        inputs.preset = m_state.preset;
        inputs.workOrderPresetsEnabled = !m_state.activeWorkOrders.isEmpty();
        auto* presets = new SharingOptionsPanel(SharingOptionsPanel::Face::customerView, inputs, m_form);
        connect(presets, &SharingOptionsPanel::presetChosen, this, [this](SharedTrackingPreset preset) { choosePreset(preset); });
        replace(m_presets, presets);
        replace(m_workOrder, workOrderSection());
        const bool delivery = m_state.attachWorkOrder && m_state.selectedWorkOrder();
        m_recipientBlock->setVisible(delivery && m_state.sendByEmail);
        m_recipientInvalid->setVisible(!m_recipient->text().isEmpty() && !validEmailOrNull(m_recipient->text()));
        auto* gmail = new QWidget(m_form);
        if (delivery && m_state.sendByEmail) {
            auto* column = columnOf(gmail);
            const QString text = !m_state.gmailConnected ? s(kConnectGmail)
                : s(kNotificationsVia) + (m_state.gmailAddress && !m_state.gmailAddress->isEmpty() ? *m_state.gmailAddress : s(kGmailConnected));
            column->addWidget(sharingTextLine(text, u"shareGmailNote"_s, gmail,
                m_state.gmailConnected ? themeOf(this).scheme.onSurfaceVariant : themeOf(this).scheme.error));
        }
        replace(m_gmail, gmail);
        replace(m_expiry, expirySection());
        replace(m_audience, audienceSection());
        replace(m_summary, summarySection(m_form));
        replace(m_error, errorSection());
        m_form->setEnabled(!m_state.creating);
    } else {
        replace(m_createdTop, createdTop());
        m_emailBlock->setVisible(m_state.sendByEmail && m_state.workOrderNumber.has_value());
        m_emailRecipient->setEnabled(!m_state.sendingEmail && m_state.emailResult != true);
        replace(m_createdBottom, createdBottom());
    }
    m_cancel->setVisible(!created);
    m_cancel->setEnabled(!m_state.creating);
    m_create->setVisible(!created);
    m_create->setEnabled(!m_state.creating && canCreate());
    m_create->setText(m_state.creating ? u"…"_s : s(kCreate));
    m_done->setVisible(created);
    m_done->setEnabled(!m_state.sendingEmail);
    setWindowTitle(s(kShareTitle));
    m_cancel->setText(s(kShareCancel));
    m_done->setText(s(kDone));
    // The labels made once follow the language.
    const struct {
        const char* name;
        TextPair text;
    } fixed[] = {{"shareTrackingTitle", kShareTitle}, {"shareRecipientLabel", kRecipient}, {"shareRecipientHelper", kRecipientHelper},
        {"shareRecipientInvalid", kInvalidEmail}, {"shareAudienceNameLabel", kSharingAudienceName},
        {"shareEmailRecipientLabel", kRecipient}, {"shareEmailRecipientHelper", kRecipientReview}};
    for (const auto& f : fixed) {
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(f.name)))
            setLabelText(label, s(f.text));
    }
    m_audienceName->setPlaceholderText(s(kSharingAudienceHint));
}

QWidget* ShareTrackingDialog::linksSection()
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    auto* section = new QWidget(m_links_->parentWidget());
    section->setObjectName(u"shareActiveLinks"_s);
    auto* column = columnOf(section);
    if (m_linksState == LinksState::loading) {
        QProgressBar* bar = busyBar(u"shareActiveLinksLoading"_s, section);
        bar->setFixedHeight(3);
        column->addWidget(bar);
        return section;
    }
    if (m_linksState == LinksState::failed) {
        column->addWidget(sharingTextLine(s(kLinksFailed), u"shareActiveLinksError"_s, section, themeOf(this).scheme.error));
        auto* retry = new QPushButton(s(kSharingRetry), section);
        retry->setObjectName(u"shareActiveLinksRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { loadLinks(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        return section;
    }
    const Instant now = m_services->now();
    QList<SharedTrackingSession> listed;
    for (const SharedTrackingSession& link : m_links) {
        if (isLinkListed(link, now))
            listed.append(link);
    }
    if (listed.isEmpty()) {
        section->setFixedHeight(0);
        return section;
    }
    column->addWidget(sharingHeading(s(kActiveLinks) + QString::number(listed.size()) + u')', u"shareActiveLinksHeading"_s, section));
    for (const SharedTrackingSession& link : listed) {
        auto* card = new QFrame(section);
        card->setObjectName(u"shareLink-"_s + link.id);
        card->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(card);
        const QString title = link.audienceName.value_or(link.recipientName.value_or(link.recipientEmail.value_or(link.vehicleName)));
        lines->addWidget(sharingHeading(title, u"shareLinkTitle"_s, card));
        lines->addWidget(sharingTextLine(s(sharingPresetTitle(link.sharingPreset)), u"shareLinkView"_s, card, muted));
        QString end;
        if (link.expiresAt)
            end = s(kExpires) + formatShareExpiry(*link.expiresAt, s.language());
        else
            end = s(link.expirationType == ShareExpirationType::workOrder ? kWorkOrderEnds : kStaysActive);
        lines->addWidget(sharingTextLine(end, u"shareLinkEnd"_s, card, muted));
        if (link.sharingPreset == SharedTrackingPreset::deliveryDetails)
            lines->addWidget(sharingTextLine(s(link.shareDocuments ? kSelectedFilesOnly : kDocumentsHidden), u"shareLinkDocuments"_s, card, muted));
        if (link.lastNotificationStatus) {
            const QString& status = *link.lastNotificationStatus;
            QString text;
            if (status == u"pending"_s || status == u"processing"_s)
                text = s(kEmailPending);
            else if (status == u"failed"_s || status == u"delivery_unknown"_s)
                text = s(kEmailFailedShort);
            else if (status == u"sent"_s)
                text = s(kEmailSentShort);
            lines->addWidget(sharingTextLine(text, u"shareLinkEmail"_s, card, muted));
        }
        lines->addWidget(linkActions(link, card));
        column->addWidget(card);
    }
    column->addWidget(sharingTextLine(s(kStopRevokes), u"shareStopRevokes"_s, section, muted));
    column->addWidget(rule(section));
    return section;
}

QWidget* ShareTrackingDialog::linkActions(const SharedTrackingSession& link, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(u"shareLinkActions"_s);
    // Two a line, so that the longer labels are never cut.
    auto* buttons = new QGridLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    const bool busy = m_state.busyLinks.contains(link.id);
    int placed = 0;
    const auto add = [&](const QString& text, const QString& name) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(name);
        button->setEnabled(!busy);
        buttons->addWidget(button, placed / 2, placed % 2);
        ++placed;
        return button;
    };
    connect(add(s(kLinkSettings), u"share-settings-"_s + link.id), &QPushButton::clicked, this, [this, link] { openLinkSettings(link); });
    connect(add(s(kCopyLink), u"share-copy-"_s + link.id), &QPushButton::clicked, this,
        [this, link] { copyLink(m_services->publicUrl(link, AppStrings::of(this).language())); });
    if (link.shareDocuments && link.sharingPreset == SharedTrackingPreset::deliveryDetails)
        connect(add(s(kTurnDocumentsOff), u"share-hide-documents-"_s + link.id), &QPushButton::clicked, this,
            [this, link] { hideDocuments(link); });
    connect(add(s(kStopSharing), u"share-stop-"_s + link.id), &QPushButton::clicked, this, [this, link] { stopShare(link); });
    return row;
}

QWidget* ShareTrackingDialog::workOrderSection()
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    auto* section = new QWidget(m_form);
    auto* column = columnOf(section);
    const bool any = !m_state.activeWorkOrders.isEmpty();
    auto* attach = new QCheckBox(s(kAttach), section);
    attach->setObjectName(u"shareAttachWorkOrder"_s);
    attach->setChecked(m_state.attachWorkOrder);
    attach->setEnabled(any);
    connect(attach, &QCheckBox::toggled, this, [this](bool on) { setAttach(on); });
    column->addWidget(attach);
    column->addWidget(sharingTextLine(s(kAttachLine), u"shareAttachLine"_s, section, muted));
    if (m_state.loadingContext) {
        QProgressBar* bar = busyBar(u"shareContextLoading"_s, section);
        bar->setFixedHeight(3);
        column->addWidget(bar);
    } else if (!any) {
        column->addWidget(sharingTextLine(s(kNoWorkOrders), u"shareNoWorkOrders"_s, section, muted));
    }
    if (!m_state.attachWorkOrder || !any)
        return section;
    auto* picker = new QComboBox(section);
    picker->setObjectName(u"shareWorkOrderPicker"_s);
    picker->setToolTip(s(kSelectWorkOrder));
    picker->setPlaceholderText(s(kSelectWorkOrder));
    for (const Trip& trip : m_state.activeWorkOrders)
        picker->addItem(workOrderEntry(trip), trip.id);
    picker->setCurrentIndex(m_state.selectedWorkOrderId ? picker->findData(*m_state.selectedWorkOrderId) : -1);
    connect(picker, &QComboBox::activated, this, [this, picker](int index) { chooseWorkOrder(picker->itemData(index).toString()); });
    column->addWidget(sharingTextLine(s(kSelectWorkOrder), u"shareWorkOrderPickerLabel"_s, section));
    column->addWidget(picker);
    const Trip* trip = m_state.selectedWorkOrder();
    if (!trip)
        return section;
    column->addWidget(sharingHeading(s(kShareDelivery), u"shareDeliveryHeading"_s, section));
    auto* delivery = new QWidget(section);
    auto* deliveryRow = new QHBoxLayout(delivery);
    deliveryRow->setContentsMargins(0, 0, 0, 0);
    QPushButton* linkOnly = chip(s(kLinkOnly), u"shareDeliveryLinkOnly"_s, !m_state.sendByEmail, delivery);
    QPushButton* byEmail = chip(s(kSendByEmail), u"shareDeliveryEmail"_s, m_state.sendByEmail, delivery);
    deliveryRow->addWidget(linkOnly, 1);
    deliveryRow->addWidget(byEmail, 1);
    connect(linkOnly, &QPushButton::clicked, this, [this] {
        m_state.sendByEmail = false;
        m_state.notifyOnDocumentUpload = false;
        m_state.customerArrivalEmail = false;
        rebuild();
    });
    connect(byEmail, &QPushButton::clicked, this, [this] {
        m_state.sendByEmail = true;
        if (!validEmailOrNull(m_recipient->text()))
            applyRecipient(true);
        rebuild();
    });
    column->addWidget(delivery);
    if (!m_state.sendByEmail) {
        column->addWidget(sharingTextLine(s(kLinkOnlyNote), u"shareLinkOnlyNote"_s, section, muted));
        return section;
    }
    const std::optional<QString> client = validEmailOrNull(trip->contractorEmail);
    const std::optional<QString> supplier = validEmailOrNull(trip->supplierContractorEmail);
    if (client || supplier) {
        column->addWidget(sharingTextLine(s(kUseContact), u"shareUseContact"_s, section, muted));
        auto* chips = new QWidget(section);
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        const auto contact = [&](const std::optional<QString>& address, const TextPair& text, const QString& name,
                                 SharedTrackingRecipientEmailSource source) {
            if (!address)
                return;
            auto* button = new QPushButton(s(text), chips);
            button->setObjectName(name);
            chipRow->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, address = *address, source] {
                {
                    const QSignalBlocker quiet(m_recipient);
                    m_recipient->setText(address);
                    m_recipient->setCursorPosition(address.size());
                }
                m_state.recipientEmailSource = source;
                rebuild();
            });
        };
        contact(client, kClientContact, u"shareClientContact"_s, SharedTrackingRecipientEmailSource::client);
        contact(supplier, kSupplierContact, u"shareSupplierContact"_s, SharedTrackingRecipientEmailSource::supplier);
        chipRow->addStretch(1);
        column->addWidget(chips);
    }
    return section;
}

QWidget* ShareTrackingDialog::expirySection()
{
    const AppStrings& s = AppStrings::of(this);
    auto* section = new QWidget(m_form);
    if (m_state.attachWorkOrder)
        return section;
    auto* column = columnOf(section);
    column->addWidget(sharingHeading(s(kLinkExpiration), u"shareExpiryHeading"_s, section));
    auto* types = new QWidget(section);
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    const struct {
        ShareExpirationType type;
        TextPair text;
        const char* name;
    } choices[] = {{ShareExpirationType::duration, kDuration, "shareExpiryDuration"},
        {ShareExpirationType::custom, kCustomDate, "shareExpiryCustom"}, {ShareExpirationType::never, kNever, "shareExpiryNever"}};
    for (const auto& c : choices) {
        QPushButton* button = chip(s(c.text), QString::fromLatin1(c.name), m_state.expirationType == c.type, types);
        connect(button, &QPushButton::clicked, this, [this, type = c.type] { chooseExpiration(type); });
        typeRow->addWidget(button);
    }
    typeRow->addStretch(1);
    column->addWidget(types);
    column->addWidget(sharingTextLine(s(m_state.expirationType == ShareExpirationType::never ? kStaysActive : kExpireAfter3h), u"shareExpiryLine"_s,
        section, themeOf(this).scheme.onSurfaceVariant));
    if (m_state.expirationType == ShareExpirationType::duration) {
        auto* durations = new QWidget(section);
        auto* durationRow = new QHBoxLayout(durations);
        durationRow->setContentsMargins(0, 0, 0, 0);
        const struct {
            int hours;
            TextPair text;
        } spans[] = {{3, k3Hours}, {24, k1Day}, {168, k1Week}};
        for (const auto& span : spans) {
            QPushButton* button = chip(s(span.text), u"shareDuration%1h"_s.arg(span.hours), m_state.durationHours == span.hours, durations);
            connect(button, &QPushButton::clicked, this, [this, hours = span.hours] {
                m_state.durationHours = hours;
                rebuild();
            });
            durationRow->addWidget(button);
        }
        durationRow->addStretch(1);
        column->addWidget(durations);
    } else if (m_state.expirationType == ShareExpirationType::custom) {
        column->addWidget(sharingTextLine(s(kExpirationDate), u"shareExpiryDateLabel"_s, section));
        auto* field = new QPushButton(m_state.customExpiry ? formatShareExpiry(*m_state.customExpiry, s.language()) : s(kSelectDate), section);
        field->setObjectName(u"shareExpiryDate"_s);
        connect(field, &QPushButton::clicked, this, [this] { pickCustomExpiry(); });
        column->addWidget(field);
    }
    return section;
}

QWidget* ShareTrackingDialog::audienceSection()
{
    const Trip* trip = m_state.selectedWorkOrder();
    SharingOptionsInputs inputs;
    inputs.preset = m_state.preset;
    inputs.documentChoices = m_state.documentChoices;
    inputs.selectedDocumentIds = m_state.selectedDocumentIds;
    inputs.documentsLoading = m_state.documentsLoading;
    inputs.documentsError = m_state.documentsError;
    inputs.shareDocuments = m_state.shareDocuments;
    inputs.hasWorkOrder = m_state.attachWorkOrder && trip;
    inputs.workOrderPresetsEnabled = !m_state.activeWorkOrders.isEmpty();
    inputs.arrivalAlertsAvailable = m_state.arrivalAlertsAvailable();
    inputs.emailAlertsAvailable = m_state.sendByEmail && m_state.gmailConnected && validRecipientEmail();
    inputs.teamArrivalAlerts = m_state.teamArrivalAlerts;
    inputs.customerArrivalAlerts = m_state.customerArrivalAlerts;
    inputs.customerArrivalEmail = m_state.customerArrivalEmail;
    inputs.notifyOnDocumentUpload = m_state.notifyOnDocumentUpload;
    auto* panel = new SharingOptionsPanel(SharingOptionsPanel::Face::audience, inputs, m_form);
    const auto then = [this](auto change) {
        return [this, change](auto value) {
            change(value);
            rebuild();
        };
    };
    connect(panel, &SharingOptionsPanel::shareDocumentsToggled, this, then([this](bool on) {
        m_state.shareDocuments = on;
        if (!on)
            m_state.notifyOnDocumentUpload = false;
    }));
    connect(panel, &SharingOptionsPanel::selectionChanged, this, then([this](QList<QString> ids) { m_state.selectedDocumentIds = std::move(ids); }));
    connect(panel, &SharingOptionsPanel::retryDocuments, this, [this] {
        reloadDocuments();
        rebuild();
    });
    connect(panel, &SharingOptionsPanel::teamArrivalAlertsToggled, this, then([this](bool on) { m_state.teamArrivalAlerts = on; }));
    connect(panel, &SharingOptionsPanel::customerArrivalAlertsToggled, this, then([this](bool on) {
        m_state.customerArrivalAlerts = on;
        if (!on)
            m_state.customerArrivalEmail = false;
    }));
    connect(panel, &SharingOptionsPanel::customerArrivalEmailToggled, this, then([this](bool on) { m_state.customerArrivalEmail = on; }));
    connect(panel, &SharingOptionsPanel::notifyOnDocumentUploadToggled, this, then([this](bool on) { m_state.notifyOnDocumentUpload = on; }));
    return panel;
}

QWidget* ShareTrackingDialog::summarySection(QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    const std::optional<SharedTrackingSession>& link = m_state.createdLink;
    const SharedTrackingPreset preset = link ? link->sharingPreset : m_state.preset;
    const Trip* trip = m_state.selectedWorkOrder();
    const bool workOrder = link ? link->tripId.has_value() : (m_state.attachWorkOrder && trip);
    const bool documents = workOrder && preset == SharedTrackingPreset::deliveryDetails && (link ? link->shareDocuments : m_state.shareDocuments);
    auto* card = new QFrame(parent);
    card->setObjectName(u"shareCustomerSees"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->addWidget(sharingHeading(s(kCustomerSees), u"shareCustomerSeesHeading"_s, card));
    column->addWidget(sharingTextLine(link && link->audienceName ? *link->audienceName : audienceLabel(), u"shareCustomerSeesAudience"_s, card, muted));
    QStringList lines{s(kSeesLocation)};
    if (workOrder && preset != SharedTrackingPreset::location)
        lines << s(kSeesEta);
    if (workOrder && preset == SharedTrackingPreset::deliveryDetails) {
        const QString number = m_state.workOrderNumber.value_or(trip ? trip->tripNumber : QString());
        lines << s(kSeesOrder) + number + s(kSeesOrderEnd);
    }
    lines << (documents && !m_state.selectedDocumentIds.isEmpty()
            ? QString::number(m_state.selectedDocumentIds.size()) + s(kSelectedDocuments)
            : s(kNoDocumentsShared));
    if (workOrder && (link ? link->customerArrivalAlerts : m_state.customerArrivalAlerts))
        lines << s(kArrivalUpdates);
    for (const QString& text : lines)
        column->addWidget(sharingTextLine(u"✓ "_s + text, u"shareCustomerSeesLine"_s, card));
    if (workOrder)
        column->addWidget(sharingTextLine(s(kWorkOrderEnds), u"shareCustomerSeesWorkOrder"_s, card, muted));
    column->addWidget(sharingTextLine(s(kSharingAnyone), u"shareCustomerSeesAnyone"_s, card, muted));
    return card;
}

QWidget* ShareTrackingDialog::errorSection()
{
    auto* section = new QWidget(m_form);
    if (!m_state.errorMessage)
        return section;
    const AppTheme& theme = themeOf(this);
    auto* column = columnOf(section);
    QLabel* box = sharingTextLine(*m_state.errorMessage, u"shareError"_s, section);
    box->setStyleSheet(u"color: %1; background: %2; padding: 8px; border-radius: 8px;"_s.arg(
        theme.scheme.onErrorContainer.name(QColor::HexArgb), theme.scheme.errorContainer.name(QColor::HexArgb)));
    column->addWidget(box);
    return section;
}

QWidget* ShareTrackingDialog::createdTop()
{
    const AppStrings& s = AppStrings::of(this);
    auto* section = new QWidget(m_created);
    auto* column = columnOf(section, 12);
    for (QLabel* centred : {sharingHeading(u"✔"_s, u"shareCreatedIcon"_s, section, 2.0), sharingHeading(s(kCreated), u"shareCreatedTitle"_s, section, 1.2)}) {
        centred->setAlignment(Qt::AlignHCenter);
        column->addWidget(centred);
    }
    column->addWidget(sharingTextLine(s(kAnyoneLive) + m_vehicle.name + s(kAnyoneLiveEnd), u"shareCreatedText"_s, section));
    column->addWidget(summarySection(section));
    column->addWidget(linkActions(*m_state.createdLink, section));
    return section;
}

QWidget* ShareTrackingDialog::createdBottom()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const SharedTrackingSession& link = *m_state.createdLink;
    auto* section = new QWidget(m_created);
    auto* column = columnOf(section, 12);
    if (m_emailBlock->isVisibleTo(m_created)) {
        if (m_state.emailResult && m_state.emailedAddress) {
            const bool sent = *m_state.emailResult;
            column->addWidget(sharingTextLine(sent ? s(kEmailSent) + *m_state.emailedAddress + u'.'
                                            : s(kEmailFailed) + *m_state.emailedAddress + s(kEmailFailedEnd),
                u"shareEmailResult"_s, section, sent ? theme.scheme.onSurfaceVariant : theme.scheme.error));
        }
        if (m_state.emailResult != true) {
            auto* send = new QPushButton(m_state.sendingEmail ? u"…"_s : s(m_state.emailResult == false ? kRetryEmail : kSendByEmail), section);
            send->setObjectName(u"shareSendEmail"_s);
            send->setEnabled(!m_state.sendingEmail && validEmailOrNull(m_emailRecipient->text()));
            connect(send, &QPushButton::clicked, this, [this] { sendShareEmail(); });
            column->addWidget(send);
        }
    }
    const QString url = m_services->publicUrl(link, AppStrings::of(this).language());
    auto* urlCard = new QFrame(section);
    urlCard->setFrameShape(QFrame::StyledPanel);
    auto* urlRow = new QHBoxLayout(urlCard);
    QLabel* address = sharingTextLine(url, u"shareLinkUrl"_s, urlCard);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    urlRow->addWidget(address, 1);
    auto* copyIcon = new QPushButton(u"⧉"_s, urlCard);
    copyIcon->setObjectName(u"shareCopyIcon"_s);
    copyIcon->setToolTip(s(kCopyLink));
    connect(copyIcon, &QPushButton::clicked, this, [this, url] { copyLink(url); });
    urlRow->addWidget(copyIcon);
    column->addWidget(urlCard);
    auto* buttons = new QWidget(section);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto* copy = new QPushButton(s(kCopyLink), buttons);
    copy->setObjectName(u"shareCopyLink"_s);
    connect(copy, &QPushButton::clicked, this, [this, url] { copyLink(url); });
    auto* share = new QPushButton(s(kShare), buttons);
    share->setObjectName(u"shareShare"_s);
    connect(share, &QPushButton::clicked, this, [this, url] {
        const AppStrings& strings = AppStrings::of(this);
        copyLink(strings(kAnyoneLive) + m_vehicle.name + strings(kAnyoneLiveEnd) + u' ' + url);
    });
    buttonRow->addWidget(copy, 1);
    buttonRow->addWidget(share, 1);
    column->addWidget(buttons);
    QString end;
    if (link.expiresAt)
        end = s(kExpires) + formatShareExpiry(*link.expiresAt, s.language());
    else
        end = s(link.expirationType == ShareExpirationType::workOrder ? kWorkOrderEnds : kStaysActive);
    QLabel* expiry = sharingTextLine(u"⏱ "_s + end, u"shareCreatedExpiry"_s, section);
    expiry->setStyleSheet(u"background: %1; padding: 8px; border-radius: 8px;"_s.arg(theme.scheme.surfaceVariant.name(QColor::HexArgb)));
    column->addWidget(expiry);
    return section;
}

namespace {

class AccountShareTrackingServices final : public ShareTrackingServices {
public:
    AccountShareTrackingServices(ProviderContainer& account, GpsVehicle vehicle) : m_account(account), m_vehicle(std::move(vehicle)) {}

    QCoro::Task<std::optional<VehicleWorkOrderMatch>> vehicleMatch() override
    {
        // Kept alive while the dialog waits for it.
        const auto subscription = m_account.listen(gpsVehicleWorkOrderMatchProvider(m_vehicle), [] {});
        auto reading = readFuture(m_account, gpsVehicleWorkOrderMatchProvider(m_vehicle));
        co_return co_await std::move(reading);
    }
    QCoro::Task<std::optional<SharingEmailConnection>> emailConnection() override
    {
        auto loading = m_account.read(gmailServiceProvider).loadActiveConnection();
        const std::optional<GmailConnection> connection = co_await std::move(loading);
        if (!connection)
            co_return std::nullopt;
        co_return SharingEmailConnection{connection->isConnected, connection->email};
    }
    QCoro::Task<QList<SharedTrackingSession>> vehicleLinks() override
    {
        auto reading = repository()->fetchActiveSessionsForVehicle(m_vehicle.id);
        co_return co_await std::move(reading);
    }
    QCoro::Task<QList<SharedTrackingDocumentChoice>> documentChoices(QString workOrderId) override
    {
        auto reading = repository()->fetchDocumentChoices(std::move(workOrderId));
        co_return co_await std::move(reading);
    }
    QCoro::Task<std::optional<SharedTrackingSession>> create(NewSharedTrackingLink share, std::optional<QString> truckId,
        std::shared_ptr<std::optional<QString>> failure) override
    {
        const GpsLiveController& live = m_account.read(gpsLiveControllerProvider);
        const GpsLiveState* state = live.state().valueOrNull();
        const GpsAccount account = resolveShareGpsAccount(share.vehicle,
            state ? std::optional<QList<GpsAccount>>(state->enabledAccounts) : std::nullopt);
        auto resolving = repository()->fetchGpsLinkCandidates(account, truckId, share.vehicle);
        share.link = co_await std::move(resolving);
        if (!share.vehicleIdentityId)
            share.vehicleIdentityId = share.link.vehicleIdentityId;
        SharedTrackingSessionsController& controller = m_account.read(sharedTrackingSessionsControllerProvider);
        auto creating = controller.create(std::move(share));
        std::optional<SharedTrackingSession> created = co_await std::move(creating);
        if (!created)
            *failure = controller.state().lastError;
        co_return created;
    }
    QCoro::Task<bool> stop(QString sessionId) override
    {
        auto stopping = m_account.read(sharedTrackingSessionsControllerProvider).stop(std::move(sessionId));
        co_return co_await std::move(stopping);
    }
    QCoro::Task<void> hideDocuments(QString sessionId) override
    {
        auto hiding = repository()->hideDocuments(std::move(sessionId));
        co_await std::move(hiding);
    }
    QCoro::Task<void> updateRecipient(QString sessionId, QString email, SharedTrackingRecipientEmailSource source) override
    {
        auto storing = repository()->updateRecipient(std::move(sessionId), std::move(email), source);
        co_await std::move(storing);
    }
    QCoro::Task<bool> sendEmail(QString address, SharedTrackingSession session, QString workOrderNumber, QString recipientName,
        Language language) override
    {
        auto sending = sendTrackingShareEmail(m_account.read(gmailServiceProvider), repository(),
            m_account.read(sharedTrackingPageSettingsProvider).pageAddress, std::move(address), session, std::move(workOrderNumber),
            session.vehicleName, std::move(recipientName), language);
        co_return co_await std::move(sending);
    }
    QString publicUrl(const SharedTrackingSession& session, Language language) const override
    {
        return sharedTrackingPublicUrl(m_account.read(sharedTrackingPageSettingsProvider).pageAddress, session, language);
    }
    std::shared_ptr<SharedTrackingRepository> linkSettingsStore() override { return repository(); }
    Instant now() const override { return m_account.clock().now(); }

private:
    std::shared_ptr<BackendSharedTrackingRepository> repository() const { return m_account.read(sharedTrackingRepositoryProvider); }

    ProviderContainer& m_account;
    GpsVehicle m_vehicle;
};

} // namespace

std::shared_ptr<ShareTrackingServices> accountShareTrackingServices(ProviderContainer& account, GpsVehicle vehicle)
{
    return std::make_shared<AccountShareTrackingServices>(account, std::move(vehicle));
}

QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, GpsVehicle vehicle,
    std::shared_ptr<ShareTrackingServices> services)
{
    QPointer<ShareTrackingDialog> dialog = new ShareTrackingDialog(std::move(vehicle), std::move(services), context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto result = std::make_shared<std::optional<SharedTrackingSession>>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, result] { *result = dialog->result(); });
    auto waiting = openAndAwait(dialog);
    const int code = co_await std::move(waiting);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, ProviderContainer& account, GpsVehicle vehicle)
{
    auto services = accountShareTrackingServices(account, vehicle);
    auto showing = showShareTrackingDialog(context, std::move(vehicle), std::move(services));
    co_return co_await std::move(showing);
}

} // namespace quorvane
