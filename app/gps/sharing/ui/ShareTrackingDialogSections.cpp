/*
 * Draws the dialog from m_state: rebuild() makes fresh section widgets and swaps them in for the
 * old ones, then sets the visibility and enabling of the lasting widgets. While
 * m_state.createdLink is empty the form is shown; once it is set, the created page takes over, and
 * the list of active links stays on both. Handlers in the sections write a choice into m_state and
 * call rebuild(), or hand over to a method of the dialog. Text fields such as m_recipient are not
 * replaced here, so the sections read what is typed straight from them.
 */
#include "gps/sharing/ui/ShareTrackingDialog.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/sharing/ui/ShareTrackingDialogParts.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FilterChips.h"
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
// A prefix: rebuild() appends the Gmail address or a general text, so the trailing space has to
// stay in both languages.
constexpr TextPair kNotificationsVia{"Document notifications will be sent via ", "Известията за документи ще се изпращат чрез "};
constexpr TextPair kLinkExpiration{"Link Expiration", "Валидност на линка"};
constexpr TextPair kCustomDate{"Custom Date", "Избрана дата"};
constexpr TextPair kNever{"Never", "Никога"};
constexpr TextPair kStaysActive{"This link stays active until you stop it. Anyone with the link can keep viewing it.",
    "Връзката остава активна, докато не я спрете. Всеки с нея може да продължи да я отваря."};
constexpr TextPair kExpireAfter3h{"New location links expire after 3 hours. You can stop any link earlier.",
    "Новите връзки за местоположение изтичат след 3 часа. Можете да спрете всяка връзка и по-рано."};
constexpr TextPair k3Hours{"3 Hours", "3 часа"};
constexpr TextPair k1Day{"1 Day", "1 ден"};
constexpr TextPair k1Week{"1 Week", "1 седмица"};
constexpr TextPair kSelectDate{"Select date and time", "Изберете дата и час"};
constexpr TextPair kCustomerSees{"Customer sees…", "Клиентът вижда…"};
constexpr TextPair kSeesLocation{"Vehicle location and GPS freshness", "Местоположение на камиона и актуалност на GPS"};
constexpr TextPair kSeesEta{"Next drop-off ETA when a fresh estimate is available", "ETA за следващото разтоварване при актуална прогноза"};
// A suffix put after the work order number, hence the leading comma.
constexpr TextPair kSeesOrderEnd{", stops and cargo", ", спирки и товар"};
constexpr TextPair kNoDocumentsShared{"No documents", "Без документи"};
// Follows a count, so it begins with a space: 3 ids give "3 selected documents".
constexpr TextPair kSelectedDocuments{" selected documents", " избрани документа"};
constexpr TextPair kArrivalUpdates{"Arrival updates", "Информация за пристиганията"};
constexpr TextPair kWorkOrderEnds{"GPS stops when the work order completes. Selected documents remain available for 7 days. Cancellation or vehicle reassignment revokes the link.",
    "GPS спира при приключване на заявката. Избраните документи остават достъпни за 7 дни. Отказ или преназначаване на камиона прекратява връзката."};
constexpr TextPair kCreated{"Share link created!", "Линкът за споделяне е създаден!"};
// The vehicle name goes between this and kAnyoneLiveEnd. The sentence is split in two because the
// Bulgarian text goes on after the name, while the English one only needs a full stop.
constexpr TextPair kAnyoneLive{"Anyone with this link can see the live location of ", "Всеки с този линк може да вижда местоположението на "};
constexpr TextPair kAnyoneLiveEnd{".", " в реално време."};
constexpr TextPair kCopyLink{"Copy Link", "Копирай линк"};
constexpr TextPair kShare{"Share", "Сподели"};
// Put before the address, with kEmailFailedEnd after it; the two must be changed together to
// remain one sentence.
constexpr TextPair kEmailFailed{"The link was created, but the email to ", "Връзката е създадена, но имейлът до "};
constexpr TextPair kEmailFailedEnd{" could not be sent. Retry or copy the link.", " не беше изпратен. Опитайте отново или копирайте връзката."};
constexpr TextPair kEmailSent{"Tracking link emailed to ", "Връзката за проследяване е изпратена на "};
constexpr TextPair kRetryEmail{"Retry email", "Изпрати отново"};
constexpr TextPair kLinksFailed{"Existing links could not be loaded. Retry to manage or stop them.",
    "Съществуващите връзки не можаха да се заредят. Опитайте отново, за да ги управлявате или спрете."};
// The bracket opened here is closed by linksSection() after the count.
constexpr TextPair kActiveLinks{"Active links (", "Активни връзки ("};
constexpr TextPair kStopRevokes{"Stop sharing revokes this link, including its documents.",
    "Спирането отнема достъпа през тази връзка, включително до документите."};
constexpr TextPair kSelectedFilesOnly{"Selected files only", "Само избраните файлове"};
constexpr TextPair kEmailPending{"Email pending", "Имейлът изчаква изпращане"};
constexpr TextPair kEmailFailedShort{"Email failed", "Имейлът не беше изпратен"};
constexpr TextPair kEmailSentShort{"Email sent", "Имейлът е изпратен"};
constexpr TextPair kTurnDocumentsOff{"Turn documents off", "Изключи документите"};
constexpr TextPair kStopSharing{"Stop Sharing", "Спри споделянето"};

// The check mark mirrors m_state at build time. Qt flips a checkable button on click by itself,
// even one already chosen, so a click handler has to end in a rebuild for the chips to show the
// state again.
QPushButton* chip(const QString& text, const QString& name, bool selected, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(selected);
    return button;
}

// The name is trimmed first, so one made of blanks counts as missing: "T-12" with "  " stays
// "T-12", while " Depot " gives "T-12 - Depot".
QString workOrderEntry(const Trip& trip)
{
    const QString customer = trip.customerName.value_or(QString()).trimmed();
    return customer.isEmpty() ? trip.tripNumber : trip.tripNumber + u" - "_s + customer;
}

// Both times are compared in UTC, and the comparison is strict: a link expiring at 10:00:00 is
// still listed at 10:00:00 and gone one second later. Without an expiry, isActive alone decides.
bool isLinkListed(const SharedTrackingSession& link, const Instant& now)
{
    return link.isActive && !(link.expiresAt && link.expiresAt->toUtc() < now.toUtc());
}

} // namespace

// Safe to call in either mode, as everything is derived anew from m_state. The order matters on
// the created page, where createdBottom() looks at the visibility that is set just before it.
void ShareTrackingDialog::rebuild()
{
    const AppStrings& s = AppStrings::of(this);
    const bool created = m_state.createdLink.has_value();
    m_form->setVisible(!created);
    m_created->setVisible(created);
    // Replaced in both modes, so older links can still be managed after a new one has been
    // created.
    replace(m_links_, linksSection());
    if (!created) {
        SharingOptionsInputs inputs;
        inputs.preset = m_state.preset;
        // Presets that need a work order are offered as soon as the truck has one active order,
        // even if none is attached yet.
        inputs.workOrderPresetsEnabled = !m_state.activeWorkOrders.isEmpty();
        auto* presets = new SharingOptionsPanel(SharingOptionsPanel::Face::customerView, inputs, m_form);
        connect(presets, &SharingOptionsPanel::presetChosen, this, [this](SharedTrackingPreset preset) { choosePreset(preset); });
        replace(m_presets, presets);
        replace(m_workOrder, workOrderSection());
        // Ticking the box is not enough: the selected id must also resolve to an order. With the
        // box ticked and nothing picked, the recipient block and the Gmail note stay hidden.
        const bool delivery = m_state.attachWorkOrder && m_state.selectedWorkOrder();
        m_recipientBlock->setVisible(delivery && m_state.sendByEmail);
        // An empty field is not reported as invalid; the warning waits until something has been
        // typed that fails the check.
        m_recipientInvalid->setVisible(!m_recipient->text().isEmpty() && !validEmailOrNull(m_recipient->text()));
        // Made even when there is nothing to say, because an empty widget is what takes the place
        // of a note from the previous pass.
        auto* gmail = new QWidget(m_form);
        if (delivery && m_state.sendByEmail) {
            auto* column = shareTrackingDialog::columnOf(gmail);
            // Three outcomes: without a connection, the request to connect in the error colour;
            // with a known address, the prefix and that address; connected but with the address
            // absent or empty, the prefix and the general text.
            const QString text = !m_state.gmailConnected ? s(gpsSharedTexts::connectGmail)
                : s(kNotificationsVia) + (m_state.gmailAddress && !m_state.gmailAddress->isEmpty() ? *m_state.gmailAddress : s(gpsSharedTexts::gmailConnected));
            column->addWidget(sharingTextLine(text, u"shareGmailNote"_s, gmail,
                m_state.gmailConnected ? themeOf(this).scheme.onSurfaceVariant : themeOf(this).scheme.error));
        }
        replace(m_gmail, gmail);
        replace(m_expiry, expirySection());
        replace(m_audience, audienceSection());
        replace(m_summary, summarySection(m_form));
        replace(m_error, errorSection());
        // Qt disables children along with their parent, so this one call locks the sections just
        // put into the form while the link is being created.
        m_form->setEnabled(!m_state.creating);
    } else {
        replace(m_createdTop, createdTop());
        // Must run before createdBottom(), which asks this block whether it is visible to decide
        // about the send button. The condition uses workOrderNumber and not the current selection.
        m_emailBlock->setVisible(m_state.sendByEmail && m_state.workOrderNumber.has_value());
        // emailResult has three values. Comparing with true leaves the field editable when nothing
        // was sent yet and after a failure, and locks it after a success.
        m_emailRecipient->setEnabled(!m_state.sendingEmail && m_state.emailResult != true);
        replace(m_createdBottom, createdBottom());
    }
    m_cancel->setVisible(!created);
    m_cancel->setEnabled(!m_state.creating);
    m_create->setVisible(!created);
    // canCreate() is asked again on each pass, so a handler that changes an option has to reach
    // rebuild() for this button to follow.
    m_create->setEnabled(!m_state.creating && canCreate());
    m_create->setText(m_state.creating ? u"…"_s : s(shareTrackingDialog::kCreate));
    m_done->setVisible(created);
    // Held back while an email is on its way, so the dialog is not finished through this button
    // before the result is known.
    m_done->setEnabled(!m_state.sendingEmail);
    setWindowTitle(s(gpsSharedTexts::shareLocation));
    m_cancel->setText(s(commonTexts::cancel));
    m_done->setText(s(commonTexts::done));
    // The labels made once follow the language.
    const struct {
        const char* name;
        TextPair text;
    } fixed[] = {{"shareTrackingTitle", gpsSharedTexts::shareLocation}, {"shareRecipientLabel", commonTexts::recipientEmail}, {"shareRecipientHelper", shareTrackingDialog::kRecipientHelper},
        {"shareRecipientInvalid", commonTexts::pleaseEnterAValidEmail}, {"shareAudienceNameLabel", kSharingAudienceName},
        {"shareEmailRecipientLabel", commonTexts::recipientEmail}, {"shareEmailRecipientHelper", shareTrackingDialog::kRecipientReview}};
    for (const auto& f : fixed) {
        // A name that finds no label is skipped silently, so renaming a label without changing its
        // row leaves it in the old language.
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(f.name)))
            setLabelText(label, s(f.text));
    }
    m_audienceName->setPlaceholderText(s(kSharingAudienceHint));
}

// Yields one of four forms: a loading bar, an error with a retry button, an empty strip, or the
// cards. The new section gets the parent of the old one, so that it can take its place.
QWidget* ShareTrackingDialog::linksSection()
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    auto* section = new QWidget(m_links_->parentWidget());
    section->setObjectName(u"shareActiveLinks"_s);
    auto* column = shareTrackingDialog::columnOf(section);
    if (m_linksState == LinksState::loading) {
        QProgressBar* bar = busyBar(u"shareActiveLinksLoading"_s, section);
        bar->setFixedHeight(3);
        column->addWidget(bar);
        return section;
    }
    if (m_linksState == LinksState::failed) {
        column->addWidget(sharingTextLine(s(kLinksFailed), u"shareActiveLinksError"_s, section, themeOf(this).scheme.error));
        auto* retry = new QPushButton(s(commonTexts::retry), section);
        retry->setObjectName(u"shareActiveLinksRetry"_s);
        // Retry goes back through loadLinks(), which is where the loading starts over; nothing is
        // redrawn from here.
        connect(retry, &QPushButton::clicked, this, [this] { loadLinks(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
        return section;
    }
    // Read once, so that the whole list is judged against the same moment and no link can expire
    // halfway through the loop.
    const Instant now = m_services->now();
    QList<SharedTrackingSession> listed;
    for (const SharedTrackingSession& link : m_links) {
        // Links are filtered at drawing time and m_links stays untouched. One that runs out while
        // the dialog is open therefore leaves the list at the next rebuild().
        if (isLinkListed(link, now))
            listed.append(link);
    }
    if (listed.isEmpty()) {
        // Zero height keeps the empty section from taking up room of its own in the dialog.
        section->setFixedHeight(0);
        return section;
    }
    // Counts what is shown and not what was loaded: five links of which two have expired give
    // "Active links (3)".
    column->addWidget(sharingHeading(s(kActiveLinks) + QString::number(listed.size()) + u')', u"shareActiveLinksHeading"_s, section));
    for (const SharedTrackingSession& link : listed) {
        auto* card = new QFrame(section);
        card->setObjectName(u"shareLink-"_s + link.id);
        card->setFrameShape(QFrame::StyledPanel);
        auto* lines = new QVBoxLayout(card);
        // The first value present wins, from the most specific to the least: audience name,
        // recipient name, recipient email, vehicle name.
        const QString title = link.audienceName.value_or(link.recipientName.value_or(link.recipientEmail.value_or(link.vehicleName)));
        lines->addWidget(sharingHeading(title, u"shareLinkTitle"_s, card));
        lines->addWidget(sharingTextLine(s(sharingPresetTitle(link.sharingPreset)), u"shareLinkView"_s, card, muted));
        QString end;
        // A date takes precedence over the expiration type. Without one, a workOrder link is
        // described by the end of its order, and other types as active until stopped.
        if (link.expiresAt)
            end = s(commonTexts::expires) + formatShareExpiry(*link.expiresAt, s.language());
        else
            end = s(link.expirationType == ShareExpirationType::workOrder ? kWorkOrderEnds : kStaysActive);
        lines->addWidget(sharingTextLine(end, u"shareLinkEnd"_s, card, muted));
        // The other presets get no line about documents. Here the flag chooses between "Selected
        // files only" and "Documents hidden".
        if (link.sharingPreset == SharedTrackingPreset::deliveryDetails)
            lines->addWidget(sharingTextLine(s(link.shareDocuments ? kSelectedFilesOnly : shareTrackingDialog::kDocumentsHidden), u"shareLinkDocuments"_s, card, muted));
        if (link.lastNotificationStatus) {
            const QString& status = *link.lastNotificationStatus;
            QString text;
            // Several statuses share a text: "processing" still reads as pending, and
            // "delivery_unknown" reads as failed, since success cannot be claimed for it.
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
    column->addWidget(shareTrackingDialog::rule(section));
    return section;
}

// Serves both the cards in the list and the created page. The link id is part of the button names,
// which keeps the buttons of different links apart.
QWidget* ShareTrackingDialog::linkActions(const SharedTrackingSession& link, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    auto* row = new QWidget(parent);
    row->setObjectName(u"shareLinkActions"_s);
    // Two a line, so that the longer labels are never cut.
    auto* buttons = new QGridLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Busy is tracked by link id, so an operation on one link disables that link's buttons and
    // leaves those of the others usable.
    const bool busy = m_state.busyLinks.contains(link.id);
    int placed = 0;
    const auto add = [&](const QString& text, const QString& name) {
        auto* button = new QPushButton(text, row);
        button->setObjectName(name);
        button->setEnabled(!busy);
        // The counter gives row and column: buttons 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        // Without the documents button, "Stop Sharing" moves up to (1,0) and leaves no gap.
        buttons->addWidget(button, placed / 2, placed % 2);
        ++placed;
        return button;
    };
    // The link is captured by value. In linksSection() it belongs to a local list that is gone by
    // the time the button is clicked, so a reference would dangle.
    connect(add(s(gpsSharedTexts::linkSettings), u"share-settings-"_s + link.id), &QPushButton::clicked, this, [this, link] { openLinkSettings(link); });
    // The address is built at the click, so it uses the language in force then and not the one at
    // drawing time.
    connect(add(s(kCopyLink), u"share-copy-"_s + link.id), &QPushButton::clicked, this,
        [this, link] { copyLink(m_services->publicUrl(link, AppStrings::of(this).language())); });
    // Offered only while there is something to turn off, which takes both the flag and the preset
    // that shows documents.
    if (link.shareDocuments && link.sharingPreset == SharedTrackingPreset::deliveryDetails)
        connect(add(s(kTurnDocumentsOff), u"share-hide-documents-"_s + link.id), &QPushButton::clicked, this,
            [this, link] { hideDocuments(link); });
    connect(add(s(kStopSharing), u"share-stop-"_s + link.id), &QPushButton::clicked, this, [this, link] { stopShare(link); });
    return row;
}

// Reveals its controls step by step and returns early at the first unmet condition: the box, then
// the order picker, then the delivery choice, then the contacts for sending by email.
QWidget* ShareTrackingDialog::workOrderSection()
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    auto* section = new QWidget(m_form);
    auto* column = shareTrackingDialog::columnOf(section);
    const bool any = !m_state.activeWorkOrders.isEmpty();
    auto* attach = new QCheckBox(s(kAttach), section);
    attach->setObjectName(u"shareAttachWorkOrder"_s);
    attach->setChecked(m_state.attachWorkOrder);
    attach->setEnabled(any);
    // Connected after setChecked(), so restoring the state does not count as a click and cannot
    // call setAttach() from inside a rebuild.
    connect(attach, &QCheckBox::toggled, this, [this](bool on) { setAttach(on); });
    column->addWidget(attach);
    column->addWidget(sharingTextLine(s(kAttachLine), u"shareAttachLine"_s, section, muted));
    // While the orders are loading, an empty list is not yet reported as "No active work orders";
    // the bar stands in its place.
    if (m_state.loadingContext) {
        QProgressBar* bar = busyBar(u"shareContextLoading"_s, section);
        bar->setFixedHeight(3);
        column->addWidget(bar);
    } else if (!any) {
        column->addWidget(sharingTextLine(s(kNoWorkOrders), u"shareNoWorkOrders"_s, section, muted));
    }
    // The attach flag may be set while the list is empty, so both are tested before a picker is
    // drawn.
    if (!m_state.attachWorkOrder || !any)
        return section;
    auto* picker = new QComboBox(section);
    picker->setObjectName(u"shareWorkOrderPicker"_s);
    picker->setToolTip(s(kSelectWorkOrder));
    picker->setPlaceholderText(s(kSelectWorkOrder));
    for (const Trip& trip : m_state.activeWorkOrders)
        picker->addItem(workOrderEntry(trip), trip.id);
    // Index -1 shows the placeholder. findData() also returns -1 for an id that is not in the
    // list, so an order that has dropped out looks like no choice at all.
    picker->setCurrentIndex(m_state.selectedWorkOrderId ? picker->findData(*m_state.selectedWorkOrderId) : -1);
    // activated is emitted for choices made by the user and not for setCurrentIndex(), so drawing
    // the picker does not select anything.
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
    // The two chips are not grouped in Qt; they exclude each other because both are derived from
    // sendByEmail.
    QPushButton* linkOnly = chip(s(kLinkOnly), u"shareDeliveryLinkOnly"_s, !m_state.sendByEmail, delivery);
    QPushButton* byEmail = chip(s(kSendByEmail), u"shareDeliveryEmail"_s, m_state.sendByEmail, delivery);
    deliveryRow->addWidget(linkOnly, 1);
    deliveryRow->addWidget(byEmail, 1);
    // The options that depend on email are cleared together with it, otherwise they would stay set
    // with no recipient to serve. customerArrivalAlerts is left as it was, since it is a separate
    // choice.
    connect(linkOnly, &QPushButton::clicked, this, [this] {
        m_state.sendByEmail = false;
        m_state.notifyOnDocumentUpload = false;
        m_state.customerArrivalEmail = false;
        rebuild();
    });
    connect(byEmail, &QPushButton::clicked, this, [this] {
        m_state.sendByEmail = true;
        // applyRecipient() is called only if the field holds no valid address, so a good one typed
        // earlier survives switching to "Link only" and back.
        if (!validEmailOrNull(m_recipient->text()))
            applyRecipient(true);
        rebuild();
    });
    column->addWidget(delivery);
    if (!m_state.sendByEmail) {
        column->addWidget(sharingTextLine(s(kLinkOnlyNote), u"shareLinkOnlyNote"_s, section, muted));
        return section;
    }
    // Invalid addresses become null here, so a contact button never puts an unusable address into
    // the field. With neither contact valid, the hint and the row are left out.
    const std::optional<QString> client = validEmailOrNull(trip->contractorEmail);
    const std::optional<QString> supplier = validEmailOrNull(trip->supplierContractorEmail);
    if (client || supplier) {
        column->addWidget(sharingTextLine(s(kUseContact), u"shareUseContact"_s, section, muted));
        auto* chips = new QWidget(section);
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        // Captures locals by reference, which is fine because it is called before this method
        // returns. The click handler inside outlives the method and therefore copies the address
        // and the source.
        const auto contact = [&](const std::optional<QString>& address, const TextPair& text, const QString& name,
                                 SharedTrackingRecipientEmailSource source) {
            if (!address)
                return;
            auto* button = new QPushButton(s(text), chips);
            button->setObjectName(name);
            chipRow->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, address = *address, source] {
                {
                    // Keeps the field from emitting its change signals, so filling it from a
                    // contact is not taken for typing. The inner braces end the block before
                    // rebuild(), after which the field signals as usual.
                    const QSignalBlocker quiet(m_recipient);
                    m_recipient->setText(address);
                    m_recipient->setCursorPosition(address.size());
                }
                // Set by hand because the blocked signals told nobody about the change; it records
                // which contact the address came from.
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

// With a work order attached there is nothing to choose, as the order determines the end, so an
// empty widget replaces the controls.
QWidget* ShareTrackingDialog::expirySection()
{
    const AppStrings& s = AppStrings::of(this);
    auto* section = new QWidget(m_form);
    if (m_state.attachWorkOrder)
        return section;
    auto* column = shareTrackingDialog::columnOf(section);
    column->addWidget(sharingHeading(s(kLinkExpiration), u"shareExpiryHeading"_s, section));
    // The chosen type and span read as chosen: the plain text buttons of the theme show no check.
    const QString chips = filterChipsStyleSheet(themeOf(this));
    auto* types = new QWidget(section);
    // Set on the container, from which a Qt style sheet reaches the buttons inside, so the chips
    // need no styling of their own.
    types->setStyleSheet(chips);
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    // One row per choice: the type compared and stored, the label, and the object name. A further
    // type needs a row here and, if it has settings, a branch below.
    const struct {
        ShareExpirationType type;
        TextPair text;
        const char* name;
    } choices[] = {{ShareExpirationType::duration, commonTexts::duration, "shareExpiryDuration"},
        {ShareExpirationType::custom, kCustomDate, "shareExpiryCustom"}, {ShareExpirationType::never, kNever, "shareExpiryNever"}};
    for (const auto& c : choices) {
        QPushButton* button = chip(s(c.text), QString::fromLatin1(c.name), m_state.expirationType == c.type, types);
        // The type is copied into the handler, because c refers to a local array that is gone
        // before the click.
        connect(button, &QPushButton::clicked, this, [this, type = c.type] { chooseExpiration(type); });
        typeRow->addWidget(button);
    }
    typeRow->addStretch(1);
    column->addWidget(types);
    column->addWidget(sharingTextLine(s(m_state.expirationType == ShareExpirationType::never ? kStaysActive : kExpireAfter3h), u"shareExpiryLine"_s,
        section, themeOf(this).scheme.onSurfaceVariant));
    if (m_state.expirationType == ShareExpirationType::duration) {
        auto* durations = new QWidget(section);
        durations->setStyleSheet(chips);
        auto* durationRow = new QHBoxLayout(durations);
        durationRow->setContentsMargins(0, 0, 0, 0);
        // Spans are kept in hours, so a week is 7 × 24 = 168, and the number also goes into the
        // object name, as in "shareDuration168h". If durationHours matches no row, no chip is
        // checked.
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
        column->addWidget(sharingTextLine(s(commonTexts::expirationDate), u"shareExpiryDateLabel"_s, section));
        // The button doubles as the display: it shows the chosen moment in the current language,
        // or the prompt while customExpiry is empty.
        auto* field = new QPushButton(m_state.customExpiry ? formatShareExpiry(*m_state.customExpiry, s.language()) : s(kSelectDate), section);
        field->setObjectName(u"shareExpiryDate"_s);
        connect(field, &QPushButton::clicked, this, [this] { pickCustomExpiry(); });
        column->addWidget(field);
    }
    return section;
}

// Copies the state into the panel's inputs and writes its signals back into m_state. A new option
// needs both halves: an input to show it and a connection to store it.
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
    // Both parts are needed, as the box may be ticked before an order has been picked.
    inputs.hasWorkOrder = m_state.attachWorkOrder && trip;
    inputs.workOrderPresetsEnabled = !m_state.activeWorkOrders.isEmpty();
    inputs.arrivalAlertsAvailable = m_state.arrivalAlertsAvailable();
    // Email alerts need three things at once: delivery by email, a connected Gmail account and a
    // valid recipient. Losing any one makes them unavailable at the next rebuild().
    inputs.emailAlertsAvailable = m_state.sendByEmail && m_state.gmailConnected && validRecipientEmail();
    inputs.teamArrivalAlerts = m_state.teamArrivalAlerts;
    inputs.customerArrivalAlerts = m_state.customerArrivalAlerts;
    inputs.customerArrivalEmail = m_state.customerArrivalEmail;
    inputs.notifyOnDocumentUpload = m_state.notifyOnDocumentUpload;
    auto* panel = new SharingOptionsPanel(SharingOptionsPanel::Face::audience, inputs, m_form);
    // Wraps a setter so that the value is stored first and the dialog redrawn after it; the
    // reverse order would draw the old value. The auto parameter lets it serve both the bool
    // signals and the list of ids.
    const auto then = [this](auto change) {
        return [this, change](auto value) {
            change(value);
            rebuild();
        };
    };
    connect(panel, &SharingOptionsPanel::shareDocumentsToggled, this, then([this](bool on) {
        m_state.shareDocuments = on;
        // Upload notices make no sense without shared documents, so they go off too. Turning
        // documents on again does not bring them back.
        if (!on)
            m_state.notifyOnDocumentUpload = false;
    }));
    connect(panel, &SharingOptionsPanel::selectionChanged, this, then([this](QList<QString> ids) { m_state.selectedDocumentIds = std::move(ids); }));
    // This signal carries no value, so it cannot go through then(). Reloading comes first, so that
    // the redraw shows the state it leaves behind.
    connect(panel, &SharingOptionsPanel::retryDocuments, this, [this] {
        reloadDocuments();
        rebuild();
    });
    connect(panel, &SharingOptionsPanel::teamArrivalAlertsToggled, this, then([this](bool on) { m_state.teamArrivalAlerts = on; }));
    connect(panel, &SharingOptionsPanel::customerArrivalAlertsToggled, this, then([this](bool on) {
        m_state.customerArrivalAlerts = on;
        // The arrival email is an extra on top of the alerts and must not remain set without them.
        if (!on)
            m_state.customerArrivalEmail = false;
    }));
    connect(panel, &SharingOptionsPanel::customerArrivalEmailToggled, this, then([this](bool on) { m_state.customerArrivalEmail = on; }));
    connect(panel, &SharingOptionsPanel::notifyOnDocumentUploadToggled, this, then([this](bool on) { m_state.notifyOnDocumentUpload = on; }));
    return panel;
}

// Used before and after creation. Once a link exists, the preset, the work order and the flags are
// read from it, so the card describes what was created and not what the form still holds. The
// parent differs between the two pages, hence the parameter.
QWidget* ShareTrackingDialog::summarySection(QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    const QColor muted = themeOf(this).scheme.onSurfaceVariant;
    const std::optional<SharedTrackingSession>& link = m_state.createdLink;
    const SharedTrackingPreset preset = link ? link->sharingPreset : m_state.preset;
    const Trip* trip = m_state.selectedWorkOrder();
    // For a created link the presence of tripId settles it; before that, an attached and resolved
    // order is needed.
    const bool workOrder = link ? link->tripId.has_value() : (m_state.attachWorkOrder && trip);
    // Documents count only with a work order, the deliveryDetails preset and the sharing flag
    // together. A flag left on under another preset has no effect here.
    const bool documents = workOrder && preset == SharedTrackingPreset::deliveryDetails && (link ? link->shareDocuments : m_state.shareDocuments);
    auto* card = new QFrame(parent);
    card->setObjectName(u"shareCustomerSees"_s);
    card->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(card);
    column->addWidget(sharingHeading(s(kCustomerSees), u"shareCustomerSeesHeading"_s, card));
    column->addWidget(sharingTextLine(link && link->audienceName ? *link->audienceName : audienceLabel(), u"shareCustomerSeesAudience"_s, card, muted));
    // Lines grow with the preset. With an order, location adds no further detail, other presets
    // add the arrival estimate, and deliveryDetails also adds the order with its stops and cargo.
    QStringList lines{s(kSeesLocation)};
    if (workOrder && preset != SharedTrackingPreset::location)
        lines << s(kSeesEta);
    if (workOrder && preset == SharedTrackingPreset::deliveryDetails) {
        // The number kept in the state comes first, so the line does not depend on the order still
        // being selected; the selected order is the fallback, then an empty text.
        const QString number = m_state.workOrderNumber.value_or(trip ? trip->tripNumber : QString());
        lines << s(commonTexts::workOrderPrefix) + number + s(kSeesOrderEnd);
    }
    // Sharing turned on with nothing selected still reads "No documents". The count comes from the
    // selection in m_state, also on the created page.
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

// Without a message an empty widget is returned, which clears an earlier error when rebuild()
// swaps it in.
QWidget* ShareTrackingDialog::errorSection()
{
    auto* section = new QWidget(m_form);
    if (!m_state.errorMessage)
        return section;
    const AppTheme& theme = themeOf(this);
    auto* column = shareTrackingDialog::columnOf(section);
    QLabel* box = sharingTextLine(*m_state.errorMessage, u"shareError"_s, section);
    // HexArgb writes the colours as #AARRGGBB, a form Qt style sheets read, so any transparency in
    // the theme is kept.
    box->setStyleSheet(u"color: %1; background: %2; padding: 8px; border-radius: 8px;"_s.arg(
        theme.scheme.onErrorContainer.name(QColor::HexArgb), theme.scheme.errorContainer.name(QColor::HexArgb)));
    column->addWidget(box);
    return section;
}

// Dereferences createdLink without a test, so it may be called only once a link exists; rebuild()
// does so in that branch alone.
QWidget* ShareTrackingDialog::createdTop()
{
    const AppStrings& s = AppStrings::of(this);
    auto* section = new QWidget(m_created);
    auto* column = shareTrackingDialog::columnOf(section, 12);
    for (QLabel* centred : {sharingHeading(u"✔"_s, u"shareCreatedIcon"_s, section, 2.0), sharingHeading(s(kCreated), u"shareCreatedTitle"_s, section, 1.2)}) {
        centred->setAlignment(Qt::AlignHCenter);
        column->addWidget(centred);
    }
    // For a vehicle named "Truck 7" this reads "Anyone with this link can see the live location of
    // Truck 7."
    column->addWidget(sharingTextLine(s(kAnyoneLive) + m_vehicle.name + s(kAnyoneLiveEnd), u"shareCreatedText"_s, section));
    column->addWidget(summarySection(section));
    column->addWidget(linkActions(*m_state.createdLink, section));
    return section;
}

// Like createdTop(), relies on createdLink being set. It draws the email result and button, the
// address with its copy controls, and the line on when the link ends.
QWidget* ShareTrackingDialog::createdBottom()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const SharedTrackingSession& link = *m_state.createdLink;
    auto* section = new QWidget(m_created);
    auto* column = shareTrackingDialog::columnOf(section, 12);
    // isVisible() would be false while the page or the window is not on screen yet. isVisibleTo()
    // tells whether the block would show inside m_created, which is what rebuild() has just set.
    if (m_emailBlock->isVisibleTo(m_created)) {
        // Both the outcome and the address are needed for the sentence. Before a first attempt,
        // emailResult is empty and no line appears.
        if (m_state.emailResult && m_state.emailedAddress) {
            const bool sent = *m_state.emailResult;
            column->addWidget(sharingTextLine(sent ? s(kEmailSent) + *m_state.emailedAddress + u'.'
                                            : s(kEmailFailed) + *m_state.emailedAddress + s(kEmailFailedEnd),
                u"shareEmailResult"_s, section, sent ? theme.scheme.onSurfaceVariant : theme.scheme.error));
        }
        // After a success the button is left out. An empty result labels it "Send by email", a
        // failure "Retry email", and a send in progress shows "…" and disables it.
        if (m_state.emailResult != true) {
            auto* send = new QPushButton(m_state.sendingEmail ? u"…"_s : s(m_state.emailResult == false ? kRetryEmail : kSendByEmail), section);
            send->setObjectName(u"shareSendEmail"_s);
            // The field is read once, when the button is made, so this reflects the address as it
            // stood at the last rebuild().
            send->setEnabled(!m_state.sendingEmail && validEmailOrNull(m_emailRecipient->text()));
            connect(send, &QPushButton::clicked, this, [this] { sendShareEmail(); });
            column->addWidget(send);
        }
    }
    // Built once and captured by value below, so the address shown, copied and shared is the same
    // text.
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
    // Passes the full sentence and the address to copyLink(), so the text makes sense on its own
    // when pasted. The words are looked up at the click, while the address is the one on display.
    connect(share, &QPushButton::clicked, this, [this, url] {
        const AppStrings& strings = AppStrings::of(this);
        copyLink(strings(kAnyoneLive) + m_vehicle.name + strings(kAnyoneLiveEnd) + u' ' + url);
    });
    buttonRow->addWidget(copy, 1);
    buttonRow->addWidget(share, 1);
    column->addWidget(buttons);
    // Follows the same precedence as the cards in linksSection(); a change to the wording or the
    // rule has to be made in both places.
    QString end;
    if (link.expiresAt)
        end = s(commonTexts::expires) + formatShareExpiry(*link.expiresAt, s.language());
    else
        end = s(link.expirationType == ShareExpirationType::workOrder ? kWorkOrderEnds : kStaysActive);
    QLabel* expiry = sharingTextLine(u"⏱ "_s + end, u"shareCreatedExpiry"_s, section);
    expiry->setStyleSheet(u"background: %1; padding: 8px; border-radius: 8px;"_s.arg(theme.scheme.surfaceVariant.name(QColor::HexArgb)));
    column->addWidget(expiry);
    return section;
}

} // namespace quorvane
