// "Share Location" over services held in memory, read by the names of its widgets: what a vehicle
// without running work orders may share, how the presets, attach switch, work order and expiry
// drive one another and "Create Share Link", the link that is sent, the created link's view with
// its e-mail, copy and stop, the vehicle's active links with their actions, and a refused
// creation. Pictures of the form and the created link in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/RadioOptionCard.h"
#include "domain/tests/catalogue/TripStops.h"
#include "gps/sharing/SharedTrackingShares.h"
#include "gps/sharing/ui/ShareTrackingDialog.h"
#include "gps/sharing/tests/SharingTestVehicle.h"
#include "testing/ExpectedWarnings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// The one point in time the whole dialog sees, handed over by HeldServices::now(). Expiry spans
// can therefore be compared exactly: a three-hour link must expire at 2026-03-07T11:00:00Z. The
// parsed optional is dereferenced at once, so the text has to stay a valid ISO time.
const Instant kNow = *Instant::parseIso(u"2026-03-07T08:00:00Z"_s);

// The truck id is derived from the order's id: "wo-1" belongs to "truck-wo-1", which lets a test
// tell whether the truck passed to create came from the chosen work order. `client` and `supplier`
// fill the two addresses the recipient rules choose between.
Trip workOrder(const char* id, const char* number, const char* customer, const char* client, const char* supplier)
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = QString::fromLatin1(number);
    trip.customerName = QString::fromLatin1(customer);
    trip.contractorEmail = QString::fromLatin1(client);
    trip.supplierContractorEmail = QString::fromLatin1(supplier);
    trip.status = u"in_progress"_s;
    trip.truckId = u"truck-"_s + trip.id;
    trip.activities = {tripStop(TripActivityType::unloading, {}, {}, 42.1, 24.7)};
    return trip;
}

// The token follows from the id, so a link's address can be predicted: "l2" gives "token-l2". The
// expiration type follows from the date: duration when one is given, never without one. Documents
// are shared whatever the preset, so a location link built here still has shareDocuments set.
SharedTrackingSession linkRow(const char* id, SharedTrackingPreset preset, std::optional<Instant> expiresAt = std::nullopt)
{
    SharedTrackingSession link;
    link.id = QString::fromLatin1(id);
    link.vehicleName = u"Volvo 12"_s;
    link.shareToken = u"token-"_s + link.id;
    link.sharingPreset = preset;
    link.shareDocuments = true;
    link.isActive = true;
    link.expiresAt = expiresAt;
    link.expirationType = expiresAt ? ShareExpirationType::duration : ShareExpirationType::never;
    return link;
}

// Tests set the plain fields to choose the answers and read the lists to see what the dialog asked
// for. The fields are read at the time of each call, so a test can change an answer while the
// dialog is open. Apart from the simulated failures, the coroutines finish without waiting for
// anything.
class HeldServices final : public ShareTrackingServices {
public:
    std::optional<VehicleWorkOrderMatch> match;
    std::optional<SharingEmailConnection> gmail;
    QList<SharedTrackingSession> links;
    bool linksFail = false;
    QList<SharedTrackingDocumentChoice> documents;
    // A text here makes create refuse and hand the text back; resetting it lets the next attempt
    // succeed.
    std::optional<QString> createFailure;
    QList<NewSharedTrackingLink> created;
    // Runs parallel to `created`: the entry at the same index is the truck passed with that share,
    // none when no work order was attached.
    QList<std::optional<QString>> createdForTruck;
    QList<QString> stopped;
    QList<QString> hidden;
    QList<QString> recipients;
    QList<QString> mails;
    bool mailFails = false;
    int linkReads = 0;

    QCoro::Task<std::optional<VehicleWorkOrderMatch>> vehicleMatch() override { co_return match; }
    QCoro::Task<std::optional<SharingEmailConnection>> emailConnection() override { co_return gmail; }
    QCoro::Task<QList<SharedTrackingSession>> vehicleLinks() override
    {
        ++linkReads;
        if (linksFail)
            throw std::runtime_error("links unavailable");
        co_return links;
    }
    // The work order's id is ignored: whichever order is selected gets the same list.
    QCoro::Task<QList<SharedTrackingDocumentChoice>> documentChoices(QString) override { co_return documents; }
    // Keeps the two-part outcome the dialog relies on: a refusal is an empty result with its text
    // behind `failure`, a success is the link. The new link has the fixed id "new-1" and goes to
    // the front of `links`, so a later read of the vehicle's links finds it and stop can remove
    // it.
    QCoro::Task<std::optional<SharedTrackingSession>> create(NewSharedTrackingLink share, std::optional<QString> truckId,
        std::shared_ptr<std::optional<QString>> failure) override
    {
        // Recorded before the refusal is decided, so a refused attempt counts in `created` as
        // well.
        created.append(share);
        createdForTruck.append(truckId);
        if (createFailure) {
            *failure = createFailure;
            co_return std::nullopt;
        }
        SharedTrackingSession link = linkRow("new-1", share.preferences.sharingPreset, share.expiresAt);
        // linkRow derives the type from the date alone and would call a work-order share, which
        // has no date, a link that never expires. The type the dialog sent has to replace that.
        link.expirationType = share.expirationType;
        link.tripId = share.workOrderId;
        link.audienceName = share.preferences.audienceName;
        link.shareDocuments = share.shareDocuments;
        link.customerArrivalAlerts = share.preferences.customerArrivalAlerts;
        links.prepend(link);
        co_return link;
    }
    // The link leaves the held list, so the dialog's next read no longer returns it. The answer is
    // true even for an id that is not in the list.
    QCoro::Task<bool> stop(QString sessionId) override
    {
        stopped.append(sessionId);
        links.removeIf([&](const SharedTrackingSession& l) { return l.id == sessionId; });
        co_return true;
    }
    // The link stays in the list with its documents off, which is how the test sees the changed
    // row after the next read.
    QCoro::Task<void> hideDocuments(QString sessionId) override
    {
        hidden.append(sessionId);
        for (SharedTrackingSession& l : links)
            if (l.id == sessionId)
                l.shareDocuments = false;
        co_return;
    }
    QCoro::Task<void> updateRecipient(QString, QString email, SharedTrackingRecipientEmailSource) override
    {
        recipients.append(email);
        co_return;
    }
    // A failure is the answer false, not an exception, matching what sendTrackingShareEmail
    // reports when Gmail does not take the message.
    QCoro::Task<bool> sendEmail(QString address, SharedTrackingSession, QString number, QString, Language) override
    {
        mails.append(address + u'|' + number);
        co_return !mailFails;
    }
    // Uses the application's own address builder over a fixed page address, so the expected texts
    // in the tests check the real query: "?token=token-new-1&lang=en".
    QString publicUrl(const SharedTrackingSession& session, Language language) const override
    {
        return sharedTrackingPublicUrl(QUrl(u"http://127.0.0.1:5400/track"_s), session, language);
    }
    std::shared_ptr<SharedTrackingRepository> linkSettingsStore() override { return nullptr; }
    Instant now() const override { return kNow; }
};

GpsVehicle vehicle()
{
    return sharingTestVehicle();
}

// A window, the held services and the dialog under test. Call withWorkOrders or set the services'
// fields first, then open(), because the dialog loads its context when it opens.
struct Fixture {
    std::unique_ptr<QWidget> window = makeWindow(QSize(900, 900));
    std::shared_ptr<HeldServices> services = std::make_shared<HeldServices>();
    ShareTrackingDialog* dialog = nullptr;

    // The two orders differ where the form has to decide something. "wo-1" has a customer and two
    // usable addresses; "wo-2" has a blank customer and the client address "broken", so its picker
    // label is the bare number and its recipient has to come from the supplier.
    void withWorkOrders()
    {
        services->match = VehicleWorkOrderMatch{workOrder("wo-1", "WO-7", "Acme", "cli@acme.bg", "sup@acme.bg"),
            {workOrder("wo-2", "WO-8", "", "broken", "sup2@acme.bg")}};
        services->gmail = SharingEmailConnection{true, u"dispatch@acme.bg"_s};
    }
    // The language is set on the window before the dialog is built inside it. The wait for
    // loadingContext lets a test start from the loaded form. A failed ASSERT here leaves open(),
    // not the calling test.
    void open(Language language = Language::english)
    {
        AppStrings::setScope(window.get(), language);
        window->show();
        dialog = new ShareTrackingDialog(vehicle(), services, window.get());
        dialog->show();
        ASSERT_TRUE(eventually([&] { return !dialog->state().loadingContext; }));
    }
    // Skips hidden widgets of the same name, so a null result means that nothing of that name is
    // visible. Tests use it both to reach a widget and to prove one absent; a caller that
    // dereferences the result needs the widget to be on screen.
    template<typename T = QWidget>
    T* shown(const QString& name) const
    {
        for (T* candidate : dialog->findChildren<T*>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // Events are processed after the click so that updates posted by its handler have run before
    // the next expectation reads the dialog.
    void press(const QString& name)
    {
        QWidget* widget = shown(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        click(widget);
        QCoreApplication::processEvents();
    }
    // Usable only while the form is up: once the created link's view replaces it the button is not
    // visible and shown() gives null.
    bool createEnabled() const { return shown<QPushButton>(u"shareCreate"_s)->isEnabled(); }
    // The destructor's body runs before the members are destroyed, so the dialog goes while its
    // parent window and the services still exist. Deleting a QObject also takes it off its parent,
    // so the window does not delete it a second time.
    ~Fixture() { delete dialog; }
};

// The services stay at their defaults: no matching work order, no Gmail and no links. The form is
// left untouched before "Create Share Link" is pressed, so what is sent are the dialog's own
// defaults.
TEST(ShareTrackingDialog, AVehicleWithoutWorkOrdersSharesItsLocationForThreeHours)
{
    Fixture f;
    f.open();
    EXPECT_TRUE(f.shown<RadioOptionCard>(u"sharedTrackingPreset-location"_s)->isEnabled());
    EXPECT_FALSE(f.shown<RadioOptionCard>(u"sharedTrackingPreset-location_eta"_s)->isEnabled());
    EXPECT_FALSE(f.shown<QCheckBox>(u"shareAttachWorkOrder"_s)->isEnabled());
    EXPECT_EQ(f.shown<QLabel>(u"shareNoWorkOrders"_s)->text(), u"No active work orders for this truck"_s);
    EXPECT_TRUE(f.shown<QPushButton>(u"shareDuration3h"_s)->isChecked());
    EXPECT_EQ(f.shown(u"shareActiveLinks"_s)->height(), 0) << "no links take no room";
    ASSERT_TRUE(f.createEnabled());
    f.press(u"shareCreate"_s);
    ASSERT_EQ(f.services->created.size(), 1);
    // A reference into the recorded list. Another creation may move the list's storage, so read it
    // before creating again.
    const NewSharedTrackingLink& sent = f.services->created[0];
    EXPECT_EQ(sent.expirationType, ShareExpirationType::duration);
    // Three hours are 10,800,000,000 microseconds, more than a 32-bit integer holds; the `ll`
    // suffix makes the multiplication 64-bit.
    EXPECT_EQ(sent.expiresAt->toUtc().microsSinceEpoch() - kNow.toUtc().microsSinceEpoch(), 3ll * 3600 * 1000000);
    EXPECT_EQ(sent.preferences.audienceName, u"Customer"_s) << "a blank name is the customer";
    // The default audience name "Customer" is not passed on as the name of a person to greet.
    EXPECT_FALSE(sent.recipientName);
    EXPECT_FALSE(sent.workOrderId);
    EXPECT_EQ(f.services->createdForTruck[0], std::nullopt);
    EXPECT_EQ(f.shown<QLabel>(u"shareCreatedTitle"_s)->text(), u"Share link created!"_s);
    EXPECT_EQ(f.shown<QLabel>(u"shareLinkUrl"_s)->text(), u"http://127.0.0.1:5400/track?token=token-new-1&lang=en"_s);
    EXPECT_EQ(f.shown(u"shareEmailRecipient"_s), nullptr) << "no e-mail block for a link-only share";
    // "Share" puts a sentence with the link on the clipboard, while the copy action of a listed
    // link puts the bare address there.
    f.press(u"shareShare"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        u"Anyone with this link can see the live location of Volvo 12. http://127.0.0.1:5400/track?token=token-new-1&lang=en"_s);
}

// The expiry's type and span that are chosen look chosen, and a click moves the look along: the
// user reads what the link will be before creating it.
TEST(ShareTrackingDialog, TheChosenExpiryLooksChosen)
{
    Fixture f;
    f.open();
    // Inside the chip's edge, clear of its text: the chip's own fill.
    const auto fill = [&](const QString& name) {
        QWidget* chip = f.shown(name);
        EXPECT_NE(chip, nullptr) << name.toStdString();
        // The sample is taken 4 pixels in at half height. A missing chip gives an invalid colour
        // after its failure is reported, so the test goes on instead of dereferencing null.
        return chip ? chip->grab().toImage().pixelColor(4, chip->height() / 2) : QColor();
    };
    EXPECT_NE(fill(u"shareExpiryDuration"_s), fill(u"shareExpiryNever"_s));
    EXPECT_EQ(fill(u"shareExpiryCustom"_s), fill(u"shareExpiryNever"_s));
    // Both looks are read from the running dialog before the click and expected to swap
    // afterwards. No colour is written into the test, so a changed theme does not break it.
    const QColor chosen = fill(u"shareDuration3h"_s);
    const QColor other = fill(u"shareDuration24h"_s);
    EXPECT_NE(chosen, other);
    f.press(u"shareDuration24h"_s);
    EXPECT_EQ(fill(u"shareDuration24h"_s), chosen);
    EXPECT_EQ(fill(u"shareDuration3h"_s), other);
}

// One form is driven from step to step, and each block starts from the state the previous one
// left, so the order of the blocks matters.
TEST(ShareTrackingDialog, PresetsAttachWorkOrderAndExpiryDriveTheForm)
{
    Fixture f;
    f.withWorkOrders();
    f.open();
    EXPECT_FALSE(f.shown(u"shareWorkOrderPicker"_s)) << "attach starts off";
    // A work-order view turns attach on with the first work order and hides the expiry.
    click(f.shown(u"sharedTrackingPreset-location_eta"_s));
    EXPECT_TRUE(f.dialog->state().attachWorkOrder);
    EXPECT_EQ(f.shown<QComboBox>(u"shareWorkOrderPicker"_s)->currentText(), u"WO-7 - Acme"_s);
    EXPECT_EQ(f.shown<QComboBox>(u"shareWorkOrderPicker"_s)->itemText(1), u"WO-8"_s) << "a blank customer shows only the number";
    EXPECT_EQ(f.shown(u"shareExpiryDuration"_s), nullptr);
    EXPECT_EQ(f.dialog->state().expirationType, ShareExpirationType::workOrder);
    // Attach off: back to location and three hours.
    f.shown<QCheckBox>(u"shareAttachWorkOrder"_s)->click();
    EXPECT_EQ(f.dialog->state().preset, SharedTrackingPreset::location);
    EXPECT_TRUE(f.shown<QPushButton>(u"shareDuration3h"_s)->isChecked());

    // A custom date must lie ahead.
    f.press(u"shareExpiryCustom"_s);
    EXPECT_EQ(f.shown<QPushButton>(u"shareExpiryDate"_s)->text(), u"Select date and time"_s);
    EXPECT_FALSE(f.createEnabled());
    EXPECT_FALSE(f.dialog->state().canCreate(QString(), kNow)) << "no date";
    // A copy of the state, so canCreate can be asked about dates and connections without working
    // the date picker or changing the open form.
    ShareTrackingDialogState past = f.dialog->state();
    past.customExpiry = kNow;
    EXPECT_FALSE(past.canCreate(QString(), kNow)) << "not after now";
    // 60,000,000 microseconds, one minute ahead. Together with the check above it fixes the
    // boundary: an expiry equal to now is refused, a later one accepted.
    past.customExpiry = Instant::fromUtcMicros(kNow.toUtc().microsSinceEpoch() + 60000000);
    EXPECT_TRUE(past.canCreate(QString(), kNow));
    f.press(u"shareExpiryNever"_s);
    EXPECT_EQ(f.shown<QLabel>(u"shareExpiryLine"_s)->text(),
        u"This link stays active until you stop it. Anyone with the link can keep viewing it."_s);
    // After "Never" attach starts again from the first work order.
    f.shown<QCheckBox>(u"shareAttachWorkOrder"_s)->click();
    ASSERT_TRUE(f.shown<QComboBox>(u"shareWorkOrderPicker"_s));
    QComboBox* picker = f.shown<QComboBox>(u"shareWorkOrderPicker"_s);
    // Setting the index from code does not emit activated, which QComboBox sends for a user's
    // choice. It is emitted by hand so the dialog's handler runs.
    picker->setCurrentIndex(1);
    emit picker->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dialog->state().selectedWorkOrderId, u"wo-2"_s);
    f.press(u"shareDeliveryEmail"_s);
    EXPECT_EQ(f.shown<QLineEdit>(u"shareRecipientEmail"_s)->text(), u"sup2@acme.bg"_s) << "the client's address is not valid";
    EXPECT_EQ(f.dialog->state().recipientEmailSource, SharedTrackingRecipientEmailSource::supplier);
    EXPECT_EQ(f.shown(u"shareClientContact"_s), nullptr);
    f.shown<QLineEdit>(u"shareRecipientEmail"_s)->setText(u"nope"_s);
    EXPECT_TRUE(f.shown(u"shareRecipientInvalid"_s));
    EXPECT_FALSE(f.createEnabled());
    f.shown<QLineEdit>(u"shareRecipientEmail"_s)->setText(u" SUP2@acme.bg "_s);
    EXPECT_EQ(f.dialog->state().recipientEmailSource, SharedTrackingRecipientEmailSource::supplier) << "letter case ignored";
    EXPECT_TRUE(f.createEnabled());
    // Without Gmail an e-mail share cannot be made; a link-only one can.
    ShareTrackingDialogState noGmail = f.dialog->state();
    noGmail.gmailConnected = false;
    EXPECT_FALSE(noGmail.canCreate(u"sup2@acme.bg"_s, kNow));
    noGmail.sendByEmail = false;
    EXPECT_TRUE(noGmail.canCreate(QString(), kNow));
}

// Follows one delivery link through the form, the creation, a failed and a repeated e-mail, and
// its stop. Each stage uses the link or form the previous one left.
TEST(ShareTrackingDialog, ADeliveryLinkIsSentEmailedAndStoppedFromItsOwnActions)
{
    Fixture f;
    f.withWorkOrders();
    f.services->documents = {SharedTrackingDocumentChoice{u"d1"_s, u"cmr.pdf"_s, u"CMR"_s, {}},
        SharedTrackingDocumentChoice{u"d2"_s, u"pod.jpg"_s, std::nullopt, {}}};
    f.open();
    click(f.shown(u"sharedTrackingPreset-delivery_details"_s));
    // The document rows appear after the preset is chosen and the choices are loaded, so the test
    // waits for the second row before ticking it.
    ASSERT_TRUE(eventually([&] { return f.shown(u"sharedTrackingDocument-d2"_s) != nullptr; }));
    f.shown(u"sharedTrackingDocument-d2"_s)->findChild<QCheckBox*>()->click();
    f.press(u"shareDeliveryEmail"_s);
    EXPECT_EQ(f.shown<QLineEdit>(u"shareRecipientEmail"_s)->text(), u"cli@acme.bg"_s);
    EXPECT_TRUE(f.shown<QLabel>(u"shareGmailNote"_s)->text().endsWith(u"dispatch@acme.bg"_s));
    f.shown<QCheckBox>(u"sharedTrackingCustomerArrivalAlerts"_s)->click();
    f.shown<QCheckBox>(u"sharedTrackingCustomerArrivalEmail"_s)->click();
    f.shown<QCheckBox>(u"sharedTrackingDocumentEmail"_s)->click();
    f.shown<QLineEdit>(u"shareAudienceName"_s)->setText(u"Acme buyer"_s);
    // Gathers the visible lines of the summary in order. They must reflect the choices made above:
    // one ticked document out of two, work order WO-7, and the arrival updates.
    const QStringList seen = [&] {
        QStringList lines;
        for (QLabel* line : f.shown(u"shareCustomerSees"_s)->findChildren<QLabel*>(u"shareCustomerSeesLine"_s))
            lines << line->text();
        return lines;
    }();
    EXPECT_EQ(seen, (QStringList{u"✓ Vehicle location and GPS freshness"_s, u"✓ Next drop-off ETA when a fresh estimate is available"_s,
                        u"✓ Work order WO-7, stops and cargo"_s, u"✓ 1 selected documents"_s, u"✓ Arrival updates"_s}));
    saveThemedPictures(f.dialog, u"share-location-dialog"_s);

    f.press(u"shareCreate"_s);
    ASSERT_EQ(f.services->created.size(), 1);
    const NewSharedTrackingLink& sent = f.services->created[0];
    EXPECT_EQ(sent.expirationType, ShareExpirationType::workOrder);
    // A work-order link carries no date, because its end is the end of the order.
    EXPECT_FALSE(sent.expiresAt);
    EXPECT_EQ(sent.workOrderId, u"wo-1"_s);
    // The truck is the selected work order's, "truck-wo-1", not one taken from the GPS vehicle.
    EXPECT_EQ(f.services->createdForTruck[0], u"truck-wo-1"_s);
    EXPECT_EQ(sent.recipientEmail, u"cli@acme.bg"_s);
    EXPECT_EQ(sent.recipientEmailSource, SharedTrackingRecipientEmailSource::client);
    EXPECT_EQ(sent.recipientName, u"Acme buyer"_s);
    EXPECT_EQ(sent.preferences.documentIds, QList<QString>{u"d2"_s});
    EXPECT_TRUE(sent.shareDocuments && sent.notifyOnDocumentUpload && sent.preferences.customerArrivalEmail);

    // The created link: e-mail, a failure and its retry, then the address is kept.
    ASSERT_TRUE(f.shown<QLineEdit>(u"shareEmailRecipient"_s));
    EXPECT_EQ(f.shown<QLineEdit>(u"shareEmailRecipient"_s)->text(), u"cli@acme.bg"_s);
    f.services->mailFails = true;
    f.press(u"shareSendEmail"_s);
    // Exactly one entry after one press: creating the link did not send an e-mail through the
    // services by itself.
    EXPECT_EQ(f.services->mails, QList<QString>{u"cli@acme.bg|WO-7"_s});
    EXPECT_EQ(f.shown<QLabel>(u"shareEmailResult"_s)->text(),
        u"The link was created, but the email to cli@acme.bg could not be sent. Retry or copy the link."_s);
    EXPECT_EQ(f.shown<QPushButton>(u"shareSendEmail"_s)->text(), u"Retry email"_s);
    EXPECT_EQ(f.dialog->state().createdLink->lastNotificationStatus, u"failed"_s);
    f.shown<QLineEdit>(u"shareEmailRecipient"_s)->setText(u"buyer@acme.bg"_s);
    EXPECT_EQ(f.shown<QPushButton>(u"shareSendEmail"_s)->text(), u"Send by email"_s) << "an edit after a failure";
    f.services->mailFails = false;
    f.press(u"shareSendEmail"_s);
    // The edited address is stored on the link as well as used for the mail. The last entry is
    // read because earlier calls may have stored the first address.
    EXPECT_EQ(f.services->recipients.last(), u"buyer@acme.bg"_s);
    EXPECT_EQ(f.shown<QLabel>(u"shareEmailResult"_s)->text(), u"Tracking link emailed to buyer@acme.bg."_s);
    EXPECT_EQ(f.shown(u"shareSendEmail"_s), nullptr);
    EXPECT_FALSE(f.shown<QLineEdit>(u"shareEmailRecipient"_s)->isEnabled());
    saveThemedPictures(f.dialog, u"share-location-created"_s);

    // Stopping the created link brings the form back with its values.
    f.press(u"share-stop-new-1"_s);
    EXPECT_EQ(f.services->stopped, QList<QString>{u"new-1"_s});
    EXPECT_TRUE(f.shown(u"shareCreate"_s));
    EXPECT_EQ(f.dialog->state().preset, SharedTrackingPreset::deliveryDetails);
    EXPECT_EQ(f.shown(u"shareDone"_s), nullptr);
}

TEST(ShareTrackingDialog, TheVehiclesLiveLinksAndTheirActions)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Unable to load the vehicle's tracking links"));
    Fixture f;
    // Has to be set before open(), since the dialog reads the vehicle's links while opening.
    f.services->linksFail = true;
    f.open(Language::bulgarian);
    ASSERT_TRUE(eventually([&] { return f.shown(u"shareActiveLinksRetry"_s) != nullptr; }));
    EXPECT_EQ(f.shown<QLabel>(u"shareActiveLinksError"_s)->text(),
        u"Съществуващите връзки не можаха да се заредят. Опитайте отново, за да ги управлявате или спрете."_s);
    f.services->linksFail = false;
    SharedTrackingSession named = linkRow("l1", SharedTrackingPreset::deliveryDetails);
    named.audienceName = u"Warehouse"_s;
    named.lastNotificationStatus = u"processing"_s;
    // One hour ahead, 3,600,000,000 microseconds, so this link counts as live. The third link
    // expired one microsecond before now, the smallest step past its end, and the heading must
    // count two of the three.
    SharedTrackingSession bare = linkRow("l2", SharedTrackingPreset::location, Instant::fromUtcMicros(kNow.toUtc().microsSinceEpoch() + 3600000000ll));
    bare.lastNotificationStatus = u"odd"_s;
    SharedTrackingSession expired = linkRow("l3", SharedTrackingPreset::location, Instant::fromUtcMicros(kNow.toUtc().microsSinceEpoch() - 1));
    f.services->links = {named, bare, expired};
    f.press(u"shareActiveLinksRetry"_s);
    ASSERT_TRUE(eventually([&] { return f.shown(u"shareActiveLinksHeading"_s) != nullptr; }));
    EXPECT_EQ(f.shown<QLabel>(u"shareActiveLinksHeading"_s)->text(), u"Активни връзки (2)"_s) << "the expired one is left out";
    EXPECT_EQ(f.shown(u"shareLink-l3"_s), nullptr);
    EXPECT_EQ(f.shown(u"shareLink-l1"_s)->findChild<QLabel*>(u"shareLinkEmail"_s)->text(), u"Имейлът изчаква изпращане"_s);
    EXPECT_EQ(f.shown(u"shareLink-l2"_s)->findChild<QLabel*>(u"shareLinkTitle"_s)->text(), u"Volvo 12"_s);
    EXPECT_EQ(f.shown(u"shareLink-l2"_s)->findChild<QLabel*>(u"shareLinkEmail"_s)->text(), QString()) << "an unknown status, an empty line";
    // linkRow left shareDocuments set on this link, so it is the location preset that removes the
    // button, not a missing flag.
    EXPECT_EQ(f.shown(u"share-hide-documents-l2"_s), nullptr) << "not for a location link";
    f.press(u"share-hide-documents-l1"_s);
    EXPECT_EQ(f.services->hidden, QList<QString>{u"l1"_s});
    ASSERT_TRUE(eventually([&] { return f.shown(u"share-hide-documents-l1"_s) == nullptr; }));
    EXPECT_EQ(f.shown(u"shareLink-l1"_s)->findChild<QLabel*>(u"shareLinkDocuments"_s)->text(), u"Документите са скрити"_s);
    f.press(u"share-copy-l2"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"http://127.0.0.1:5400/track?token=token-l2&lang=bg"_s);
    f.press(u"share-stop-l2"_s);
    EXPECT_EQ(f.services->stopped, QList<QString>{u"l2"_s});
    ASSERT_TRUE(eventually([&] { return f.shown(u"shareLink-l2"_s) == nullptr; }));
}

// The raw backend text goes in through createFailure and must come out as the readable reason. The
// same open form is then sent again, which shows that a refusal neither clears nor locks it.
TEST(ShareTrackingDialog, ARefusedCreationSaysWhyAndKeepsTheForm)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Share location creation failed."));
    Fixture f;
    f.withWorkOrders();
    f.services->createFailure = u"P0001 canonical backend gps vehicle link missing"_s;
    f.open();
    f.shown<QLineEdit>(u"shareAudienceName"_s)->setText(u"Kept"_s);
    f.press(u"shareCreate"_s);
    EXPECT_EQ(f.shown<QLabel>(u"shareError"_s)->text(), u"Link this vehicle to a Fleet truck first"_s);
    EXPECT_EQ(f.shown<QLineEdit>(u"shareAudienceName"_s)->text(), u"Kept"_s);
    EXPECT_TRUE(f.createEnabled()) << "it can be sent again";
    f.services->createFailure.reset();
    f.press(u"shareCreate"_s);
    EXPECT_EQ(f.shown(u"shareError"_s), nullptr);
    f.press(u"shareDone"_s);
    ASSERT_TRUE(f.dialog->result());
    // The dialog's result is the link that was created, available once "Done" is pressed.
    EXPECT_EQ(f.dialog->result()->id, u"new-1"_s);
}

} // namespace
} // namespace quorvane::testing
