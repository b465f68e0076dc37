// The dispatcher's driver-app screens against seeded driver-app rows on the local backend, driven
// by object name: the attention button and dialog with their actions, the scans for review with
// approval, a new-scan request and a preview that fails, the work order's driver panel with its
// stop actions and contacts, and the locations dialog over the fake tile server; pictures of each
// in both themes and languages.

#include "people/DriverAppProviders.h"
#include "people/tests/DriverAppSeed.h"
#include "people/tests/PeopleBackendTest.h"
#include "people/ui/DriverAttentionViews.h"
#include "people/ui/DriverDocumentReview.h"
#include "people/ui/DriverLocationsViews.h"
#include "people/ui/WorkOrderDriverPanel.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/StorageClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TileMapWidget.h"
#include "documents/CompanyDocumentStorage.h"
#include "documents/DocumentProviders.h"
#include "testing/FakeHttpServer.h"
#include "testing/SamplePdf.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::runTask;

QByteArray makePdf(int pages)
{
    return testing::samplePdf(pages, u"CMR stop"_qs);
}

class DriverAppScreensTest : public testing::PeopleBackendTest {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Screens Transport"_qs);
        userId = signIn(*client, companyId);
        CompanyKeyLoader loader(*client, encryption.service);
        ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(loader)));
        session.begin(userId, companyId);
        keeper.start(*client);
        rows = testing::DriverAppSeed::create(seed, companyId, u"202612-00077"_qs);
        MapTileSettings tiles;
        tiles.host = tilesFake.host();
        std::vector<ProviderOverride> accountOverrides;
        accountOverrides.push_back(profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)));
        accountOverrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
            return std::make_unique<CompanyDocumentStorage>(*client, session, userId, companyId);
        }));
        std::vector<ProviderOverride> appOverrides;
        appOverrides.push_back(mapTileSettingsProvider.overrideWithValue(tiles));
        openAccount(std::move(accountOverrides), std::move(appOverrides));
        window = testing::makeWindow(QSize(1100, 800));
        auto* layout = new QVBoxLayout(window.get());
        layout->setAlignment(Qt::AlignTop);
        new MessageHost(window.get());
        window->setAutoFillBackground(true);
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && qobject_cast<QDialog*>(w))
                delete w;
        window.reset();
        QApplication::setPalette(buildLightTheme().qpalette());
    }

    PeopleUiContext context()
    {
        PeopleUiContext c;
        c.account = account.get();
        c.push = [this](const QString& location) { pushed.append(location); };
        return c;
    }

    template<typename T>
    T* place(T* widget)
    {
        window->layout()->addWidget(widget);
        window->show();
        return widget;
    }

    template<typename T>
    T* visibleDialog(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && t->objectName() == QString::fromLatin1(name))
                return t;
        return nullptr;
    }

    QString message() const
    {
        MessageHost* host = MessageHost::of(window.get());
        return host ? host->currentText() : QString();
    }

    static QStringList texts(QWidget* root, const char* name)
    {
        QStringList found;
        for (QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
            if (label->isVisible())
                found.append(label->text());
        return found;
    }

    static QList<QFrame*> frames(QWidget* root, const char* name)
    {
        QList<QFrame*> found;
        for (QFrame* frame : root->findChildren<QFrame*>(QString::fromLatin1(name)))
            if (frame->isVisible())
                found.append(frame);
        return found;
    }

    static QList<QPushButton*> buttons(QWidget* root, const char* name)
    {
        QList<QPushButton*> found;
        for (QPushButton* button : root->findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (button->isVisible())
                found.append(button);
        return found;
    }

    // The dialog or window in light/dark and English/Bulgarian; `ready` tells when it shows again.
    void pictures(const QString& name, QWidget* target, const std::function<bool()>& ready)
    {
        testing::inEveryThemeAndLanguage(target, [&](const QString& suffix) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(eventually(ready)) << name.toStdString();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(target->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        });
        QCoreApplication::processEvents();
        EXPECT_TRUE(eventually(ready));
    }

    // A dialog that sets its texts once when it opens, in light/dark and English/Bulgarian: each
    // picture opens it anew below `scope` (which takes the theme and language), lets `prepare` bring
    // it into the state to show, and closes it again.
    void dialogPictures(const QString& name, QWidget* scope, const char* dialogName, const std::function<void()>& open,
        const std::function<void(QDialog*)>& prepare = {})
    {
        // The scope rebuilds for each new theme and language: a dialog opens from what stays.
        const auto settle = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        };
        testing::inEveryThemeAndLanguage(scope, [&](const QString& suffix) {
            settle();
            open();
            QDialog* dialog = nullptr;
            ASSERT_TRUE(eventually([&] { return (dialog = visibleDialog<QDialog>(dialogName)) != nullptr; })) << name.toStdString();
            if (prepare)
                prepare(dialog);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
            dialog->reject();
            ASSERT_TRUE(eventually([&] { return visibleDialog<QDialog>(dialogName) == nullptr; })) << name.toStdString();
        });
        settle();
    }

    DocumentSession session;
    RealtimeTokenKeeper keeper;
    testing::FakeHttpServer tileServer;
    testing::TileFake tilesFake{tileServer};
    testing::DriverAppSeed rows;
    std::unique_ptr<QWidget> window;
    QStringList pushed;
};

TEST_F(DriverAppScreensTest, AttentionButtonDialogAndActions)
{
    auto* button = place(new DriverAttentionButton(context(), window.get()));
    ASSERT_TRUE(eventually([&] { return button->badgeCount() == 9; }));
    EXPECT_TRUE(child<QLabel>(button, "driverAttentionBadge")->isVisible());
    EXPECT_EQ(button->toolTip(), u"Driver attention"_qs);
    click(button);
    DriverAttentionDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = visibleDialog<DriverAttentionDialog>("driverAttentionDialog")) != nullptr; }));
    const auto cardCount = [&] { return int(frames(dialog, "driverAttentionCard").size()); };
    ASSERT_TRUE(eventually([&] { return cardCount() == 9; }));
    const QStringList descriptions = texts(dialog, "attentionCardDescription");
    EXPECT_EQ(descriptions.first(), u"Driver sync is stale"_qs);
    EXPECT_TRUE(descriptions.contains(u"Finance update needs a retry. The approved document is retained."_qs));
    EXPECT_EQ(texts(dialog, "attentionCardProblem"), QStringList{u"Vehicle breakdown"_qs});
    // Notes of problems, unlock requests and documents only.
    EXPECT_EQ(texts(dialog, "attentionCardNote"),
        (QStringList{u"Signed at the gate"_qs, u"Gate is closed"_qs, u"Wrong pin"_qs, u"Flat tyre"_qs}));
    EXPECT_TRUE(texts(dialog, "attentionCardAge").first().contains(u" min · since "_qs));
    EXPECT_EQ(texts(dialog, "attentionCardTitle").first(), u"202612-00077 · Ivan Driverov"_qs);
    EXPECT_EQ(buttons(dialog, "attentionOpenWorkOrder").size(), 9);
    EXPECT_EQ(buttons(dialog, "attentionRecordResolution").size(), 1);
    EXPECT_EQ(buttons(dialog, "attentionRetryFinance").size(), 1);

    pictures(u"driver-attention"_qs, dialog, [&] { return cardCount() == 9; });

    // A resolution needs five characters after trimming.
    const auto tooShort = [](QDialog* resolution) {
        child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"  abcd  "_qs);
        click(child<QPushButton>(resolution, "reasonAccept"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(resolution->isVisible()) << "four characters leave it open";
    };
    dialogPictures(u"driver-attention-resolution"_qs, dialog, "resolutionDialog",
        [&] { click(buttons(dialog, "attentionRecordResolution").first()); }, tooShort);
    EXPECT_EQ(cardCount(), 9) << "a cancelled resolution changes nothing";
    click(buttons(dialog, "attentionRecordResolution").first());
    QDialog* resolution = nullptr;
    ASSERT_TRUE(eventually([&] { return (resolution = visibleDialog<QDialog>("resolutionDialog")) != nullptr; }));
    tooShort(resolution);
    child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"  Tyre changed on site  "_qs);
    click(child<QPushButton>(resolution, "reasonAccept"));
    ASSERT_TRUE(eventually([&] { return cardCount() == 8; }));
    EXPECT_EQ(stored(u"select resolution from public.driver_problems where id = $1"_qs, rows.problemId), u"Tyre changed on site"_qs);

    click(buttons(dialog, "attentionRetryFinance").first());
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "attentionRetryFinance").isEmpty() && cardCount() == 8; }));
    EXPECT_TRUE(texts(dialog, "attentionCardDescription").contains(u"Approved document · finance update pending"_qs));

    // A failed action says so and keeps the list.
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/resolve_driver_problem"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    seed.exec(u"update public.driver_problems set status = 'open' where id = $1"_qs, nlohmann::json::array({rows.problemId.toStdString()}));
    account->invalidate(driverAttentionProvider);
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "attentionRecordResolution").size() == 1; }));
    click(buttons(dialog, "attentionRecordResolution").first());
    ASSERT_TRUE(eventually([&] { return (resolution = visibleDialog<QDialog>("resolutionDialog")) != nullptr; }));
    child<QPlainTextEdit>(resolution, "reasonField")->setPlainText(u"Handled by phone"_qs);
    click(child<QPushButton>(resolution, "reasonAccept"));
    ASSERT_TRUE(eventually([&] { return message() == u"Driver status is unavailable. Retry."_qs; }));
    EXPECT_EQ(buttons(dialog, "attentionRecordResolution").size(), 1);
    seed.clearFaults();

    // Opening the work order reads it afresh and leaves for its page.
    click(buttons(dialog, "attentionOpenWorkOrder").first());
    ASSERT_TRUE(eventually([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(pushed, QStringList{kWorkOrderEditRoute + rows.tripId});
    EXPECT_TRUE(eventually([&] { return visibleDialog<DriverAttentionDialog>("driverAttentionDialog") == nullptr; }));
}

TEST_F(DriverAppScreensTest, AttentionDialogEmptyAndFailedLoads)
{
    seed.exec(u"delete from public.driver_assignments where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_document_uploads where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_problems where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    seed.exec(u"delete from public.driver_finance_followups where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    auto* button = place(new DriverAttentionButton(context(), window.get()));
    ASSERT_TRUE(eventually([&] { return account->read(driverAttentionProvider).hasValue(); }));
    EXPECT_FALSE(child<QLabel>(button, "driverAttentionBadge")->isVisible());
    click(button);
    DriverAttentionDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = visibleDialog<DriverAttentionDialog>("driverAttentionDialog")) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return texts(dialog, "driverAttentionEmpty") == QStringList{u"No driver actions need attention."_qs}; }));

    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_driver_attention"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(child<QToolButton>(dialog, "driverAttentionRefresh"));
    ASSERT_TRUE(eventually([&] { return buttons(dialog, "driverAttentionRetry").size() == 1; }));
    EXPECT_EQ(buttons(dialog, "driverAttentionRetry").first()->text(), u"Driver status is unavailable. Retry."_qs);
    click(buttons(dialog, "driverAttentionRetry").first());
    ASSERT_TRUE(eventually([&] { return !texts(dialog, "driverAttentionEmpty").isEmpty(); }));
}

TEST_F(DriverAppScreensTest, ScansForReviewApproveRequestAndFailedPreview)
{
    const QString pendingPath = companyId + u'/' + rows.tripId + u"/cmr-1.pdf"_qs;
    runTask(client->storage().from(u"driver_documents"_qs).upload(pendingPath, makePdf(2)));
    auto* section = place(new DriverDocumentsReviewSection(context(), rows.tripId, window.get()));
    ASSERT_TRUE(eventually([&] { return frames(section, "driverDocumentRow").size() == 3; }));
    EXPECT_EQ(texts(section, "driverDocumentsHeading"), QStringList{u"Driver documents for review"_qs});
    EXPECT_EQ(texts(section, "driverDocumentRowTitle"),
        (QStringList{u"CMR · Ivan Driverov"_qs, u"DELIVERY_NOTE · Ivan Driverov"_qs, u"PHOTO · Ivan Driverov"_qs}));
    EXPECT_EQ(texts(section, "driverDocumentRowSubtitle")[1], u"Stop 0 · Waiting for a new scan · The page is blurred"_qs);
    EXPECT_EQ(texts(section, "driverDocumentRowChevron").size(), 2) << "the retake row cannot be opened";
    pictures(u"driver-documents-section"_qs, window.get(),
        [&] { return frames(section, "driverDocumentRow").size() == 3; });

    // The pending scan: pages, then a new scan is asked for with a note.
    click(frames(section, "driverDocumentRow").first());
    QDialog* review = nullptr;
    ASSERT_TRUE(eventually([&] { return (review = visibleDialog<QDialog>("driver-document-preview")) != nullptr; }));
    auto* submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
    ASSERT_TRUE(eventually([&] { return submit->isEnabled(); })) << "approval waits for a page";
    EXPECT_EQ(submit->text(), u"Approve and attach"_qs);
    EXPECT_NE(review->findChild<QLabel*>(u"driver-document-page-1"_qs), nullptr);
    pictures(u"driver-document-review"_qs, review, [&] { return submit->isEnabled(); });
    review->reject();
    ASSERT_TRUE(eventually([&] { return visibleDialog<QDialog>("driver-document-preview") == nullptr; }));
    const auto openPending = [&] { click(frames(section, "driverDocumentRow").first()); };
    const auto requestNewScan = [&](QDialog* opened) {
        review = opened;
        submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
        ASSERT_TRUE(eventually([&] { return submit->isEnabled(); }));
        click(child<QPushButton>(review, "driverDocumentReviewSwitch"));
        EXPECT_FALSE(submit->isEnabled());
        child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"   "_qs);
        EXPECT_FALSE(submit->isEnabled()) << "blanks only";
        child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"  The signature is cut off  "_qs);
        EXPECT_TRUE(submit->isEnabled());
    };
    dialogPictures(u"driver-document-review-request"_qs, window.get(), "driver-document-preview", openPending, requestNewScan);
    openPending();
    ASSERT_TRUE(eventually([&] { return (review = visibleDialog<QDialog>("driver-document-preview")) != nullptr; }));
    requestNewScan(review);
    EXPECT_EQ(submit->text(), u"Request new scan"_qs);
    click(submit);
    ASSERT_TRUE(eventually([&] { return visibleDialog<QDialog>("driver-document-preview") == nullptr; }));
    EXPECT_EQ(stored(u"select review_status || '|' || review_note from public.driver_document_uploads where id = $1"_qs,
                  rows.pendingScanId), u"retake|The signature is cut off"_qs);
    ASSERT_TRUE(eventually([&] { return texts(section, "driverDocumentRowChevron").size() == 1; }));

    // The recovery scan has no file: the preview fails, approval stays off, a request still works.
    click(frames(section, "driverDocumentRow").last());
    ASSERT_TRUE(eventually([&] { return (review = visibleDialog<QDialog>("driver-document-preview")) != nullptr; }));
    EXPECT_EQ(child<QLabel>(review, "driverDocumentReviewNotice")->text(),
        u"Problem evidence. Approval attaches it to the order and does not change payment terms."_qs);
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(review, "driver-document-retry")->isVisible(); }));
    EXPECT_EQ(child<QLabel>(review, "driver-document-status")->text(),
        u"Could not preview this PDF. Retry before making a decision."_qs);
    submit = child<QPushButton>(review, "driverDocumentReviewSubmit");
    EXPECT_FALSE(submit->isEnabled());
    // A failed review keeps the dialog with its note.
    click(child<QPushButton>(review, "driverDocumentReviewSwitch"));
    child<QPlainTextEdit>(review, "driverDocumentReviewNote")->setPlainText(u"Please photograph the damage again"_qs);
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/review_driver_scan_recovery"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(submit);
    auto* error = child<QLabel>(review, "driverDocumentReviewError");
    ASSERT_TRUE(eventually([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Could not update this document. Refresh and try again."_qs);
    EXPECT_TRUE(submit->isEnabled());
    seed.clearFaults();
    click(submit);
    ASSERT_TRUE(eventually([&] { return visibleDialog<QDialog>("driver-document-preview") == nullptr; }));
    EXPECT_EQ(stored(u"select review_status from public.driver_document_uploads where id = $1"_qs, rows.recoveryScanId),
        u"retake"_qs);
    ASSERT_TRUE(eventually([&] { return texts(section, "driverDocumentRowChevron").isEmpty(); }));
}

TEST_F(DriverAppScreensTest, DriverPanelStopsUnlockArrivalAreaAndContacts)
{
    auto* panel = place(new WorkOrderDriverPanel(context(), rows.tripId, window.get()));
    ASSERT_TRUE(eventually([&] { return !texts(panel, "driverPanelTitle").isEmpty(); }));
    EXPECT_EQ(texts(panel, "driverPanelTitle"), QStringList{u"Driver app · Ivan Driverov"_qs});
    EXPECT_EQ(texts(panel, "driverPanelVersion"), QStringList{u"V2"_qs});
    EXPECT_TRUE(texts(panel, "driverPanelSync").first().startsWith(u"Last driver sync: "_qs));
    EXPECT_EQ(texts(panel, "driverPanelRoute"), QStringList{u"Route fetched · acknowledgement pending"_qs});
    EXPECT_EQ(texts(panel, "driverPanelStopLine"), QStringList{u"Stop 2 · Stop confirmed by the server"_qs});
    EXPECT_EQ(texts(panel, "driverPanelUnlockCount"), QStringList{u"2 stop unlock requests"_qs});
    QStringList areas;
    for (QPushButton* b : buttons(panel, "driverArrivalAreaButton"))
        areas.append(b->text());
    EXPECT_EQ(areas, (QStringList{u"Stop 1 · Arrival area (metres): 2000"_qs, u"Stop 3 · Arrival area (metres): 750"_qs}));
    QStringList unlocks;
    for (QPushButton* b : buttons(panel, "driverUnlockStopButton"))
        unlocks.append(b->text());
    EXPECT_EQ(unlocks, (QStringList{u"Unlock stop 1"_qs, u"Unlock stop 3"_qs}));
    pictures(u"driver-panel"_qs, window.get(), [&] { return !texts(panel, "driverPanelTitle").isEmpty(); });

    // Unlocking stop 1 with a reason.
    click(buttons(panel, "driverUnlockStopButton").first());
    QDialog* unlock = nullptr;
    ASSERT_TRUE(eventually([&] { return (unlock = visibleDialog<QDialog>("unlockStopDialog")) != nullptr; }));
    EXPECT_EQ(child<QLabel>(unlock, "reasonDialogTitle")->text(), u"Unlock stop 1"_qs);
    child<QPlainTextEdit>(unlock, "reasonField")->setPlainText(u" Gate "_qs);
    click(child<QPushButton>(unlock, "reasonAccept"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(unlock->isVisible());
    child<QPlainTextEdit>(unlock, "reasonField")->setPlainText(u"Gate code given by phone"_qs);
    click(child<QPushButton>(unlock, "reasonAccept"));
    ASSERT_TRUE(eventually([&] { return message() == u"Stop 1 unlocked."_qs; }));
    ASSERT_TRUE(eventually([&] { return texts(panel, "driverPanelUnlockCount") == QStringList{u"1 stop unlock request"_qs}; }));
    EXPECT_EQ(texts(panel, "driverPanelStopLine"),
        (QStringList{u"Stop 1 · Arrival confirmed by the server"_qs, u"Stop 2 · Stop confirmed by the server"_qs}));

    // The arrival area of stop 3: 50 to 5,000 m.
    ASSERT_EQ(buttons(panel, "driverArrivalAreaButton").size(), 1);
    const auto openArea = [&] { click(buttons(panel, "driverArrivalAreaButton").first()); };
    dialogPictures(u"driver-panel-arrival-area"_qs, window.get(), "arrivalAreaDialog", openArea);
    openArea();
    QDialog* area = nullptr;
    ASSERT_TRUE(eventually([&] { return (area = visibleDialog<QDialog>("arrivalAreaDialog")) != nullptr; }));
    auto* field = child<QLineEdit>(area, "arrivalAreaField");
    auto* save = child<QPushButton>(area, "arrivalAreaSave");
    EXPECT_EQ(field->text(), u"750"_qs);
    for (const auto& [text, enabled] : std::vector<std::pair<QString, bool>>{{u"49"_qs, false}, {u"5001"_qs, false},
             {u""_qs, false}, {u"12a"_qs, false}, {u"50"_qs, true}, {u"5000"_qs, true}}) {
        field->setText(text);
        EXPECT_EQ(save->isEnabled(), enabled) << text.toStdString();
    }
    field->setText(u"1200"_qs);
    click(save);
    ASSERT_TRUE(eventually([&] {
        const auto list = buttons(panel, "driverArrivalAreaButton");
        return list.size() == 1 && list.first()->text() == u"Stop 3 · Arrival area (metres): 1200"_qs;
    }));

    // Contacts: switching the stop drops what was typed for the previous one.
    const auto openContacts = [&] { click(buttons(panel, "driverContactsButton").first()); };
    const auto typeContacts = [](QDialog* contacts) {
        child<QLineEdit>(contacts, "dispatchPhoneField")->setText(u" +359 2 987 654 "_qs);
        auto* picker = child<QComboBox>(contacts, "contactStopPicker");
        EXPECT_EQ(picker->count(), 3);
        child<QLineEdit>(contacts, "stopPhoneField")->setText(u"+359 888 1"_qs);
        picker->setCurrentIndex(2);
        EXPECT_EQ(child<QLineEdit>(contacts, "stopPhoneField")->text(), QString());
        child<QLineEdit>(contacts, "stopPhoneField")->setText(u"+40 721 000 000"_qs);
    };
    dialogPictures(u"driver-panel-contacts"_qs, window.get(), "driverContactsDialog", openContacts, typeContacts);
    EXPECT_FALSE(stored(u"select dispatch_phone from public.driver_trip_contacts where trip_id = $1"_qs, rows.tripId).has_value())
        << "a cancelled dialog saves nothing";
    openContacts();
    QDialog* contacts = nullptr;
    ASSERT_TRUE(eventually([&] { return (contacts = visibleDialog<QDialog>("driverContactsDialog")) != nullptr; }));
    typeContacts(contacts);
    click(child<QPushButton>(contacts, "driverContactsSave"));
    ASSERT_TRUE(eventually([&] { return visibleDialog<QDialog>("driverContactsDialog") == nullptr; }));
    ASSERT_TRUE(eventually([&] { return stored(u"select dispatch_phone from public.driver_trip_contacts where trip_id = $1"_qs,
                                    rows.tripId).has_value(); }));
    const DriverContacts saved = runTask(loadDriverContacts(*client, rows.tripId));
    EXPECT_EQ(saved.dispatchPhone, u"+359 2 987 654"_qs);
    EXPECT_EQ(saved.stopPhones, (QMap<QString, QString>{{u"stop-c"_qs, u"+40 721 000 000"_qs}}));

    // A failed load of the status offers a retry.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/driver_assignments"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 10}});
    account->invalidate(workOrderDriverStatusProvider(rows.tripId));
    ASSERT_TRUE(eventually([&] { return buttons(panel, "driverPanelRetry").size() == 1; }, 20000));
    seed.clearFaults();
    click(buttons(panel, "driverPanelRetry").first());
    ASSERT_TRUE(eventually([&] { return !texts(panel, "driverPanelTitle").isEmpty(); }));
}

TEST_F(DriverAppScreensTest, LocationsDialogMapCardsAndSelection)
{
    const auto worker = [&](const char* name) {
        return *seed.value(u"insert into public.workers (company_id, name) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), name}));
    };
    const QString stale = worker("Stale Georgiev");
    const QString off = worker("Off Dimitrov");
    const QString waiting = worker("Waiting Kolev");
    seed.exec(u"update public.workers set user_id = $2 where id = $1"_qs,
        nlohmann::json::array({rows.workerId.toStdString(),
            seed.createUser(testing::uniqueEmail(u"phone"_qs), testing::kTestPassword).toStdString()}));
    seed.exec(u"insert into public.driver_locations (worker_id, company_id, enabled, latitude, longitude, accuracy_meters, "
              "captured_at, received_at) values "
              "($1, $5, true, 42.69770, 23.32190, 8.4, now() - interval '1 minute', now()), "
              "($2, $5, true, 42.14540, 24.74560, null, now() - interval '2 hours', null), "
              "($3, $5, false, 43.2, 27.9, 5, now(), now()), "
              "($4, $5, true, 91, 23, 5, now(), now())"_qs,
        nlohmann::json::array({rows.workerId.toStdString(), stale.toStdString(), off.toStdString(), waiting.toStdString(),
            companyId.toStdString()}));
    auto* button = place(new DriverLocationsButton(context(), window.get()));
    EXPECT_EQ(button->toolTip(), u"Driver locations"_qs);
    click(button);
    DriverLocationsDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = visibleDialog<DriverLocationsDialog>("driverLocationsDialog")) != nullptr; }));
    const auto cards = [&] { return frames(dialog, "driverLocationCard"); };
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    TileMapWidget* map = dialog->view()->map();
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->markers().size(), 2);
    EXPECT_EQ(texts(dialog, "driverLocationStatus"),
        (QStringList{u"Recent phone location"_qs, u"Sharing is off"_qs, u"Stale location — the phone has not supplied a recent fix"_qs,
            u"Sharing enabled — waiting for a phone location"_qs}));
    EXPECT_EQ(texts(dialog, "driverLocationCoordinates"), (QStringList{u"42.69770, 23.32190"_qs, u"42.14540, 24.74560"_qs}));
    EXPECT_EQ(texts(dialog, "driverLocationAccuracy"), QStringList{u"Estimated accuracy: 8 m"_qs});
    EXPECT_EQ(texts(dialog, "driverLocationReceived").size(), 1);
    EXPECT_GT(map->zoom(), 6) << "the camera fits both drivers";

    MapTileSource& tiles = app->read(mapTileSourceProvider);
    pictures(u"driver-locations"_qs, dialog, [&] {
        return cards().size() == 4 && tiles.runningCount() == 0 && tiles.waitingCount() == 0 && tiles.cachedCount() > 0;
    });
    EXPECT_GT(tilesFake.tilesServed(), 0);

    // A card without a position does not react; a located one selects its driver at zoom 13.
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    click(cards()[3]);
    EXPECT_TRUE(dialog->view()->selectedWorkerId().isEmpty());
    ASSERT_TRUE(eventually([&] { return cards().size() == 4; }));
    click(cards()[2]);
    ASSERT_TRUE(eventually([&] { return dialog->view()->selectedWorkerId() == stale; }));
    EXPECT_EQ(map->zoom(), 13);
    EXPECT_NEAR(map->center().lat, 42.1454, 1e-6);
    ASSERT_TRUE(eventually([&] { return cards().size() == 4 && cards()[2]->property("selected").toBool(); }));
    EXPECT_EQ(map->selectedMarkerId(), stale);

    // No located driver: no map; an empty list: its text.
    seed.exec(u"delete from public.driver_locations where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    EXPECT_FALSE(map->isVisible());
    EXPECT_TRUE(texts(dialog, "driverLocationsEmpty").isEmpty());
    seed.exec(u"update public.workers set user_id = null where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    ASSERT_TRUE(eventually([&] { return texts(dialog, "driverLocationsEmpty") == QStringList{u"No driver has enabled location sharing yet."_qs}; }));

    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/get_driver_live_locations"}, {"status", 500},
        {"code", "XX000"}, {"message", "down"}, {"times", 1}});
    click(child<QToolButton>(dialog, "driverLocationsRefresh"));
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(dialog, "driverLocationsRetry")->isVisible(); }));
    EXPECT_EQ(child<QPushButton>(dialog, "driverLocationsRetry")->text(), u"Location data unavailable. Retry"_qs);
}

} // namespace
} // namespace quorvane
