// A truck's documents on the offscreen platform against the real local backend, driven by object
// name: added per file with their checks, listed, opened and deleted from the truck page, and read
// through one cache for the company's own documents only; a save whose editor ends with the account
// while it waits. The page and the dialog are pictured in both themes and both languages.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/TruckDocumentsPanel.h"
#include "core/ui/DateSelection.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/util/SofiaTime.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QFileDialog>

#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QUuid>

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, ADocumentFieldsMessageGoesWhenTheFieldChangesAndTheDialogShowsIt)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4343 AB"_qs)));
    QWidget* page = show(new QWidget);
    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    dialog->show();
    child<QComboBox>(dialog, "documentKind")->setCurrentIndex(2);
    dialog->resize(dialog->width(), dialog->minimumSizeHint().height());
    QCoreApplication::processEvents();
    runTask(dialog->save());
    auto* customError = child(dialog, "documentCustomNameError");
    auto* titleError = child(dialog, "documentTitleError");
    ASSERT_TRUE(customError->isVisibleTo(dialog));
    ASSERT_TRUE(titleError->isVisibleTo(dialog));
    auto* scroll = dialog->findChild<QScrollArea*>();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "grown to show its messages, no field scrolled away";

    QTest::keyClicks(child<QLineEdit>(dialog, "documentCustomName"), u"Tachograph"_qs);
    EXPECT_FALSE(customError->isVisibleTo(dialog)) << "the name's message goes with a new name";
    EXPECT_TRUE(titleError->isVisibleTo(dialog)) << "the title's stays until the title changes";
    QTest::keyClicks(child<QLineEdit>(dialog, "documentTitle"), u"Calibration"_qs);
    EXPECT_FALSE(titleError->isVisibleTo(dialog));
    delete dialog;
}

TEST_F(FleetScreensTest, TheReminderOfADateChosenInTheOpenDialogIsShownWhole)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4545 AB"_qs)));
    QWidget* page = show(new QWidget);
    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    dialog->show();
    QCoreApplication::processEvents();
    dialog->setExpiryDate(QDate(2027, 5, 1));
    QCoreApplication::processEvents();
    auto* scroll = dialog->findChild<QScrollArea*>();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "grown to the reminder, the notes and files not scrolled away";

    // Held shorter than its form, it scrolls, and the scroll bar covers nothing of the form.
    dialog->resize(dialog->width(), 300);
    QCoreApplication::processEvents();
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    auto* days = child<QLabel>(dialog, "documentReminderDays");
    const int right = days->mapTo(scroll->viewport(), QPoint(days->width(), 0)).x();
    EXPECT_LE(right, scroll->viewport()->width()) << "the reminder's unit stands whole beside the scroll bar";
    delete dialog;
}

TEST_F(FleetScreensTest, TheDocumentKindsReadAsInTheDocumentLists)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4444 AB"_qs)));
    QWidget* page = show(new QWidget, false, Language::bulgarian);
    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    dialog->show();
    QCoreApplication::processEvents();
    auto* kinds = child<QComboBox>(dialog, "documentKind");
    ASSERT_EQ(kinds->count(), 3);
    EXPECT_EQ(kinds->itemText(0), u"Застраховка"_qs);
    EXPECT_EQ(kinds->itemText(1), u"Талон"_qs);
    EXPECT_EQ(kinds->itemText(2), u"Друг"_qs) << "the list's own word for custom, not the type's \"Други\"";
    delete dialog;
}

TEST_F(FleetScreensTest, DocumentsAreAddedPerFileListedOpenedAndDeleted)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4242 AB"_qs)));
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    testing::TempDir dir;
    const QString policy = dir.write(u"policy.pdf"_qs, "%PDF-1.4 policy");
    // A real picture: its preview is decoded, and a JPEG's start alone is a broken one.
    const QByteArray jpeg = encodedPicture("JPG");
    const QString photo = dir.write(u"photo.JPG"_qs, jpeg);
    const QString empty = dir.write(u"empty.pdf"_qs, "");

    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] {
        const auto* plate = page->findChild<QLabel*>(u"vehicleSummaryPlate"_qs);
        return plate && plate->text() == u"CB 4242 AB"_qs;
    }));

    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    child<QComboBox>(dialog, "documentKind")->setCurrentIndex(2);
    EXPECT_TRUE(child(dialog, "documentCustomName")->isVisibleTo(dialog));
    chosenFiles = {policy};
    runTask(dialog->pickFiles());
    runTask(dialog->save());
    EXPECT_TRUE(child(dialog, "documentCustomNameError")->isVisibleTo(dialog));
    EXPECT_TRUE(child(dialog, "documentTitleError")->isVisibleTo(dialog)) << "one file needs a title";
    child<QComboBox>(dialog, "documentKind")->setCurrentIndex(0);
    EXPECT_FALSE(child(dialog, "documentCustomName")->isVisibleTo(dialog));
    chosenFiles = {policy, empty};
    runTask(dialog->pickFiles());
    child<QLineEdit>(dialog, "documentTitle")->setText(u"Insurance"_qs);
    runTask(dialog->save());
    EXPECT_TRUE(child<QLabel>(dialog, "documentError")->text().contains(u"empty.pdf"_qs)) << "an empty file is refused";
    EXPECT_EQ(seed.value(u"select count(*) from public.truck_documents where truck_id = $1"_qs, nlohmann::json::array({truck.id.toStdString()})),
        u"0"_qs);

    chosenFiles = {policy, photo};
    runTask(dialog->pickFiles());
    EXPECT_FALSE(child(dialog, "documentReminder")->isVisibleTo(dialog)) << "no reminder without a date";
    dialog->setExpiryDate(QDate(2027, 5, 1));
    EXPECT_TRUE(child(dialog, "documentReminder")->isVisibleTo(dialog));
    child<QLineEdit>(dialog, "documentReminder")->clear();
    runTask(dialog->save());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    delete dialog;
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 2; }));
    const auto rows = seed.rows(u"select title, file_url, file_type, expiration_date::text as expiry, reminder_days_before "
                                "from public.truck_documents where truck_id = $1 order by title"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["title"].get<std::string>(), "Insurance - photo");
    EXPECT_EQ(rows[0]["file_type"].get<std::string>(), "jpg");
    EXPECT_EQ(rows[0]["expiry"].get<std::string>(), "2027-05-01");
    EXPECT_EQ(rows[0]["reminder_days_before"].get<std::string>(), "30") << "an empty reminder saves 30";
    EXPECT_EQ(rows[1]["title"].get<std::string>(), "Insurance - policy");
    const QString reference = QString::fromStdString(rows[1]["file_url"].get<std::string>());
    EXPECT_TRUE(reference.startsWith(u"storage://truck_documents/"_qs + companyId + u'/' + truck.id + u'_'));
    EXPECT_TRUE(reference.endsWith(u".pdf"_qs));
    EXPECT_EQ(runTask(account().read(truckDocumentStorageProvider).download(reference)), QByteArray("%PDF-1.4 policy"));

    // The editor remembers the document it created last. The preview and the download read the
    // content through one cache, and only for the company's own documents.
    EXPECT_EQ(runTask(readFuture(account(), truckActiveDocumentsProvider(truck.id))).size(), 2);
    const std::optional<TruckDocument> last = account().read(truckDocumentEditorProvider).state().lastSaved;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title, u"Insurance - photo"_qs);
    EXPECT_EQ(runTask(readFuture(account(), truckDocumentBytesProvider(*last))), jpeg);
    const auto bytesFailure = [&](const TruckDocument& document) {
        try {
            runTask(readFuture(account(), truckDocumentBytesProvider(document)));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    TruckDocument foreign = *last;
    foreign.companyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(bytesFailure(foreign), u"Document company is not available"_qs);
    TruckDocument bare = *last;
    bare.fileUrl.reset();
    EXPECT_EQ(bytesFailure(bare), u"No attachment"_qs);

    const QString firstId = page->findChild<TruckDocumentsPanel*>()->shownIds().first();
    runTask(page->findChild<TruckDocumentsTab*>()->openDocument(firstId));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].query().contains(u"token="_qs));

    picture(u"truck-details"_qs, [&] { return new TruckDetailsScreen(context(), truck.id, u"documents"_qs); },
        [](QWidget* p) { return documentRows(p) == 2; });
    // The rows' badges and the preview are made after the screen has joined the window, in its
    // language, and again in the other one when it changes.
    {
        page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs), false, Language::bulgarian);
        ASSERT_TRUE(eventually([&] { return documentRows(page) == 2 && page->findChild<QPushButton*>(u"truckDocumentFit"_qs); }));
        const auto texts = [&] {
            QStringList shown{page->findChild<QPushButton*>(u"truckDocumentFit"_qs)->text(),
                page->findChild<QLabel*>(u"truckDocumentExpiry"_qs)->text().section(u':', 0, 0)};
            for (const DocumentExpiryBadge* badge : page->findChildren<DocumentExpiryBadge*>())
                shown.append(badge->text().section(u' ', 0, 0));
            return shown;
        };
        EXPECT_EQ(texts(), (QStringList{u"Цяла страница"_qs, u"Дата на изтичане"_qs, u"Валиден"_qs, u"Валиден"_qs}));
        AppStrings::setScope(window.get(), Language::english);
        EXPECT_TRUE(eventually([&] {
            return page->findChild<QPushButton*>(u"truckDocumentFit"_qs)
                && texts() == QStringList{u"Fit page"_qs, u"Expiration Date"_qs, u"Valid"_qs, u"Valid"_qs};
        })) << texts().join(u" | "_qs).toStdString();
        // A valid document's chip is a grey of the theme's neutrals in either theme: fixed light
        // greys made a white chip in the dark list.
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            for (DocumentExpiryBadge* badge : page->findChildren<DocumentExpiryBadge*>()) {
                const QImage drawn = badge->grab().toImage();
                EXPECT_EQ(QColor(drawn.pixel(2, drawn.height() / 2)), AppPalette::of(badge).neutral100) << qPrintable(suffix);
            }
        });
    }
    picture(u"truck-document-dialog"_qs, [&] {
        auto* d = new TruckDocumentDialog(account(), truck.id, std::nullopt, u"Photos and documents"_qs);
        d->setWindowFlags(Qt::Widget);
        d->setExpiryDate(QDate(2027, 5, 1));
        return d;
    }, [](QWidget*) { return true; }, QSize(520, 640));
    {
        // The expiry's month is written in the dialog's language.
        auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, u"Photos and documents"_qs);
        dialog->setWindowFlags(Qt::Widget);
        dialog->setExpiryDate(QDate(2027, 5, 1));
        show(dialog, false, Language::bulgarian, QSize(520, 640));
        EXPECT_EQ(child<QPushButton>(dialog, "documentExpiry")->text(), u"01 май 2027"_qs);
        AppStrings::setScope(window.get(), Language::english);
        EXPECT_EQ(child<QPushButton>(dialog, "documentExpiry")->text(), u"01 May 2027"_qs);
        // Its icons and hint follow a switch of theme: drawn once, they kept the light theme's
        // dark blue and dim grey on the dark dialog.
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            const AppTheme& theme = themeOf(dialog);
            EXPECT_EQ(testing::iconInk(child<QPushButton>(dialog, "documentPickFiles")->icon(), 18), theme.scheme.primary.rgb())
                << qPrintable(suffix);
            EXPECT_EQ(testing::iconInk(QIcon(child<QLabel>(dialog, "documentDialogIcon")->pixmap()), 24), theme.scheme.primary.rgb())
                << qPrintable(suffix);
        });
    }

    page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 2; }));
    auto done = std::make_shared<bool>(false);
    auto* documents = page->findChild<TruckDocumentsTab*>();
    startOwnedTask(documents, u"delete"_qs, [documents, firstId, done]() -> QCoro::Task<void> {
        co_await documents->deleteDocument(firstId);
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    // The list the evidence lines and the operation dialog read follows the editor's changes.
    const QList<TruckDocument> all = runTask(readFuture(account(), truckActiveDocumentsProvider(truck.id)));
    ASSERT_EQ(all.size(), 1);
    EXPECT_NE(all[0].id, firstId);
}

// A document is written at the time of the backend client's clock, which a test sets, and not at
// the wall clock's: created and updated when added, updated again by each change and the removal.
TEST_F(FleetScreensTest, ADocumentIsWrittenAtTheTimeOfItsClientsClock)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 7070 KX"_qs)));
    testing::ManualClock clock(testing::utc("2026-03-01T09:30:00Z"));
    BackendClient timed(client->config(), buildBackendHttpClient(nullptr, testing::systemClock()), clock);
    seed.signInMember(timed, companyId, u"documents-clock"_qs);
    TruckDocumentsRepository repository(timed, [this] { return std::optional<QString>(companyId); });
    const auto seconds = [&](const TruckDocument& document) {
        const auto row = seed.rows(u"select extract(epoch from created_at)::bigint as created, "
                                   "extract(epoch from updated_at)::bigint as updated "
                                   "from public.truck_documents where id = $1"_qs,
            nlohmann::json::array({document.id.toStdString()}));
        // Text, as every value the seed reads.
        return std::pair(std::stoll(row.at(0)["created"].get<std::string>()), std::stoll(row.at(0)["updated"].get<std::string>()));
    };
    const long long added = clock.now().toUtc().microsSinceEpoch() / 1000000;
    TruckDocumentValues values;
    values.title = u"Permit"_qs;
    const TruckDocument document = runTask(repository.insert(truck.id, values, std::nullopt));
    EXPECT_EQ(seconds(document), std::pair(added, added));

    clock.advance(std::chrono::minutes(10));
    values.title = u"Permit 2026"_qs;
    runTask(repository.update(document.id, values, std::nullopt));
    EXPECT_EQ(seconds(document), std::pair(added, added + 600));

    clock.advance(std::chrono::minutes(5));
    runTask(repository.deactivate(document.id));
    EXPECT_EQ(seconds(document), std::pair(added, added + 900));
}

// The editor and its repository end with the account (a sign-out) while a create, an update or a
// removal waits for the backend; then the answer comes. The write the backend took stays, the
// caller hears OwnerGoneError, and the ended editor neither remembers the document nor has the
// truck's lists read again.
TEST_F(FleetScreensTest, ASaveWhoseEditorEndsWhileItWaitsEndsWithOwnerGone)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 7171 KX"_qs)));
    TruckDocumentStorage& storage = account().read(truckDocumentStorageProvider);
    const auto titleOf = [&](const QString& id) {
        return seed.value(u"select title || ' ' || is_active::text from public.truck_documents where id = $1"_qs,
            nlohmann::json::array({id.toStdString()}));
    };
    const struct {
        const char* what;
        QByteArray method;
        std::function<QCoro::Task<QString>(TruckDocumentEditor&, const TruckDocument&)> save;
        // The existing document's title and whether it is active, once the write was taken.
        QString existingAfter;
    } saves[] = {
        {"create", "POST",
            [&](TruckDocumentEditor& editor, const TruckDocument&) -> QCoro::Task<QString> {
                TruckDocumentValues values;
                values.title = u"Created"_qs;
                co_return (co_await editor.create(truck.id, values, std::nullopt)).id;
            },
            u"Existing true"_qs},
        {"update", "PATCH",
            [&](TruckDocumentEditor& editor, const TruckDocument& document) -> QCoro::Task<QString> {
                TruckDocumentValues values;
                values.title = u"Updated"_qs;
                co_return (co_await editor.update(document, values, std::nullopt)).id;
            },
            u"Updated true"_qs},
        {"remove", "PATCH",
            [&](TruckDocumentEditor& editor, const TruckDocument& document) -> QCoro::Task<QString> {
                co_await editor.remove(document);
                co_return document.id;
            },
            u"Existing false"_qs},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.what);
        const QByteArray method = save.method;
        auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()),
            [method](const BackendRequest& request) {
                return request.method == method && request.url.path() == u"/rest/v1/truck_documents"_qs;
            });
        BackendClient own(client->config(), held, testing::systemClock());
        seed.signInMember(own, companyId, u"documents-ended"_qs);
        auto repository = std::make_unique<TruckDocumentsRepository>(own, [this] { return std::optional<QString>(companyId); });
        TruckDocumentValues existing;
        existing.title = u"Existing"_qs;
        held->releaseBelow(1 << 20);
        const TruckDocument document = runTask(repository->insert(truck.id, existing, std::nullopt));
        const int first = held->sent;
        held->releaseBelow(first);
        int changed = 0;
        auto editor = std::make_unique<TruckDocumentEditor>(*repository, storage, [&changed](const QString&) { ++changed; });

        QCoro::Task<QString> saving = save.save(*editor, document);
        ASSERT_TRUE(eventually([&] { return held->answered.contains(first); }));
        editor.reset();
        repository.reset();
        held->releaseBelow(1 << 20);
        EXPECT_THROW(runTask(std::move(saving)), OwnerGoneError);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(titleOf(document.id), save.existingAfter);
    }
    // The create's row was written all the same.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.truck_documents where truck_id = $1 and title = 'Created'"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"1"_qs);
}

// Files come through the documents area's "Attach Files" dialog, as in the application.
class FleetAttachDialogTest : public FleetScreensTest {
protected:
    void SetUp() override
    {
        withAttachDialogs = true;
        FleetScreensTest::SetUp();
    }
};

// The way a user adds a document: the "Attach Files" dialog takes a drop (a folder beside the
// file is left out), or, picked again, opens the system's own file dialog, whose chosen file
// becomes a stored document that the truck page lists.
TEST_F(FleetAttachDialogTest, ADocumentChosenInTheFileDialogIsStoredAndListed)
{
    systemChooser = systemAttachmentChooser();
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4343 AB"_qs)));
    testing::TempDir dir;
    const QString policy = dir.write(u"policy.pdf"_qs, "%PDF-1.4 policy");
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 0; }));
    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    dialog->show();
    startOwnedTask(dialog, u"drop"_qs, [dialog] { return dialog->pickFiles(); });
    QDialog* attach = eventuallyShown<QDialog>(u"workOrderAttachDialog"_qs, 10000);
    ASSERT_NE(attach, nullptr);
    EXPECT_FALSE(child(attach, "workOrderAttachLabel")->isVisible()) << "the document form names the document";
    const QString scan = dir.write(u"scan.pdf"_qs, "%PDF-1.4 scan");
    QDir(dir.path()).mkpath(u"folder"_qs);
    testing::dropLocalFiles(child(attach, "workOrderAttachDropZone"), {QDir(dir.path()).filePath(u"folder"_qs), scan});
    ASSERT_TRUE(eventually([&] { return dialog->pickedFiles().size() == 1 && dialog->pickedFiles()[0].name == u"scan.pdf"_qs; }));

    startOwnedTask(dialog, u"pick"_qs, [dialog] { return dialog->pickFiles(); });
    attach = eventuallyShown<QDialog>(u"workOrderAttachDialog"_qs, 10000);
    ASSERT_NE(attach, nullptr);
    child<QPushButton>(attach, "workOrderAttachChoose")->click();
    QFileDialog* files = eventuallyShown<QFileDialog>(10000);
    ASSERT_NE(files, nullptr);
    files->selectFile(policy);
    static_cast<QDialog*>(files)->accept();
    ASSERT_TRUE(eventually([&] { return dialog->pickedFiles().size() == 1 && dialog->pickedFiles()[0].name == u"policy.pdf"_qs; }));
    child<QLineEdit>(dialog, "documentTitle")->setText(u"Insurance"_qs);
    dialog->setExpiryDate(QDate(2027, 5, 1));
    runTask(dialog->save());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    delete dialog;
    EXPECT_EQ(seed.value(u"select count(*) from public.truck_documents where truck_id = $1"_qs, nlohmann::json::array({truck.id.toStdString()})),
        u"1"_qs);
    EXPECT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    // The row's expiry day in the preview footer's form.
    EXPECT_TRUE(eventually([&] {
        for (const QLabel* label : page->findChild<TruckDocumentsPanel*>()->findChildren<QLabel*>())
            if (label->isVisible() && label->text().endsWith(u" · May 1, 2027"_qs))
                return true;
        return false;
    }));
}

// The expiry picker offers only the days it may store: a year back to ten years ahead.
TEST_F(FleetScreensTest, TheDocumentExpiryPickerIsBoundedToItsWindow)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4444 AB"_qs)));
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    dialog->show();
    QTest::mouseClick(child<QAbstractButton>(dialog, "documentExpiryAction"), Qt::LeftButton);
    QDialog* picker = eventuallyShown<QDialog>(u"singleDateDialog"_qs, 10000);
    ASSERT_NE(picker, nullptr);
    const QDate today = sofiaCalendarDay(account().clock().now());
    auto* calendar = picker->findChild<MonthCalendarPicker*>();
    ASSERT_NE(calendar, nullptr);
    QCalendarWidget* grid = calendar->grid();
    EXPECT_EQ(grid->minimumDate(), today.addDays(-365));
    EXPECT_EQ(grid->maximumDate(), today.addDays(3650));
    picker->reject();
    delete dialog;
}

// A retry after a partly failed add of several files names each file as the first try would:
// "<title> - <name>", or the name alone without a title; the last file left is not taken for a
// single file that needs a title.
TEST_F(FleetScreensTest, ARetriedAddKeepsEachFilesOwnTitle)
{
    struct Case {
        const char* title;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"Insurance", "Insurance - alpha", "Insurance - beta"},
        {"", "alpha", "beta"},
    };
    testing::TempDir dir;
    const QString alpha = dir.write(u"alpha.pdf"_qs, "%PDF-1.4 alpha");
    const QString beta = dir.write(u"beta.pdf"_qs, "%PDF-1.4 beta, a longer file than the store takes for now");
    int plate = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Truck truck = runTask(trucks().createTruck(vehicle(u"CB %1 AB"_qs.arg(4500 + ++plate))));
        auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
        auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
        chosenFiles = {alpha, beta};
        runTask(dialog->pickFiles());
        child<QLineEdit>(dialog, "documentTitle")->setText(QString::fromUtf8(c.title));
        // The store takes the first file and refuses the longer second one, once.
        seed.exec(u"update storage.buckets set file_size_limit = 32 where id = 'truck_documents'"_qs);
        runTask(dialog->save());
        seed.exec(u"update storage.buckets set file_size_limit = null where id = 'truck_documents'"_qs);
        EXPECT_TRUE(child<QLabel>(dialog, "documentError")->text().contains(u"beta.pdf"_qs));
        ASSERT_EQ(dialog->pickedFiles().size(), 1);
        runTask(dialog->save());
        EXPECT_FALSE(child(dialog, "documentTitleError")->isVisibleTo(dialog));
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        delete dialog;
        const auto rows = seed.rows(u"select title from public.truck_documents where truck_id = $1 order by title"_qs,
            nlohmann::json::array({truck.id.toStdString()}));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0]["title"].get<std::string>(), c.first);
        EXPECT_EQ(rows[1]["title"].get<std::string>(), c.second);
    }
}

// A deletion whose file cannot be removed still deleted the document: the failure is shown (the
// document-error message, never the storage's text), and the list no longer shows the document.
TEST_F(FleetScreensTest, ADeletedDocumentLeavesTheListWhenItsFileCannotBeRemoved)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4646 AB"_qs)));
    // A file under another company's folder: the storage refuses to remove it.
    const QString elsewhere = u"storage://truck_documents/"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces) + u"/x.pdf"_qs;
    seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title, file_url, file_name) "
              "values ($1, $2, 'insurance', 'Policy', $3, 'x.pdf')"_qs,
        nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), elsewhere.toStdString()}));
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    auto* documents = page->findChild<TruckDocumentsTab*>();
    const QString id = page->findChild<TruckDocumentsPanel*>()->shownIds().first();
    auto done = std::make_shared<bool>(false);
    startOwnedTask(documents, u"delete"_qs, [documents, id, done]() -> QCoro::Task<void> {
        co_await documents->deleteDocument(id);
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(messages->currentText(), u"The document could not be displayed. Retry or download the original."_qs);
    EXPECT_EQ(seed.value(u"select is_active::text from public.truck_documents where truck_id = $1"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"false"_qs);
    EXPECT_TRUE(eventually([&] { return documentRows(page) == 0; })) << "the list shows the document deleted";
}

// The account ends while the documents tab waits: a deletion's question answered afterwards
// removes nothing, and a list read afterwards is not shown through the ended account.
TEST_F(FleetScreensTest, TheDocumentsTabTouchesNothingOfAnAccountEndedWhileItWaited)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4747 AB"_qs)));
    const auto addDocument = [&](const char* title) {
        return *seed.value(u"insert into public.truck_documents (truck_id, company_id, document_type, title) "
                           "values ($1, $2, 'insurance', $3) returning id::text"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), title}));
    };
    const QString policy = addDocument("Policy");
    const auto activeOf = [&](const QString& id) {
        return seed.value(u"select is_active::text from public.truck_documents where id = $1::uuid"_qs,
            nlohmann::json::array({id.toStdString()}));
    };

    // The question open over a sign-out.
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    auto* documents = page->findChild<TruckDocumentsTab*>();
    auto done = std::make_shared<bool>(false);
    startOwnedTask(documents, u"delete"_qs, [documents, policy, done]() -> QCoro::Task<void> {
        co_await documents->deleteDocument(policy);
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    session->follow(std::nullopt);
    ASSERT_EQ(session->container(), nullptr);
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(activeOf(policy), u"true"_qs);
    EXPECT_EQ(documentRows(page), 1);
}

TEST_F(FleetScreensTest, TheDocumentsTabShowsNoListReadAsTheAccountEnded)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4848 AB"_qs)));
    const auto addDocument = [&](const char* title) {
        seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title) values ($1, $2, 'insurance', $3)"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), title}));
    };
    addDocument("Policy");
    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    addDocument("Permit");
    auto* documents = page->findChild<TruckDocumentsTab*>();
    const QString ended = heldAnswers.endWhileHeld({"GET", u"/rest/v1/truck_documents"_qs},
        [documents] { return testing::awaited(documents->reloadDocuments()); }, [this] { session->follow(std::nullopt); });
    EXPECT_EQ(ended, u"answered"_qs);
    EXPECT_EQ(session->container(), nullptr);
    EXPECT_EQ(documentRows(page), 1) << "the list read for the ended account is not shown";
}

// Documents of one expiry come by title, whatever their ids: the store gives random ones, and the
// id that sorts first goes here to the title that sorts last.
TEST_F(FleetScreensTest, DocumentsOfOneExpiryComeByTitleWhateverTheirIds)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 5151 AB"_qs)));
    QStringList ids;
    for (int i = 0; i < 3; ++i)
        ids << QUuid::createUuid().toString(QUuid::WithoutBraces);
    ids.sort();
    seed.exec(u"insert into public.truck_documents (id, truck_id, company_id, document_type, title, expiration_date, "
              "reminder_days_before, is_active) values "
              "($3, $1, $2, 'custom', 'Permit', '2027-05-01', 30, true), "
              "($4, $1, $2, 'custom', 'insurance', '2027-05-01', 30, true), "
              "($5, $1, $2, 'custom', 'Inspection', '2027-05-01', 30, true), "
              "(gen_random_uuid(), $1, $2, 'custom', 'Zeta', '2027-04-01', 30, true)"_qs,
        nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), ids[0].toStdString(), ids[1].toStdString(),
            ids[2].toStdString()}));
    const auto titles = [](const QList<TruckDocument>& documents) {
        QStringList out;
        for (const TruckDocument& document : documents)
            out << document.title;
        return out;
    };
    const QStringList expected{u"Zeta"_qs, u"Inspection"_qs, u"insurance"_qs, u"Permit"_qs};
    TruckDocumentsRepository& repository = account().read(truckDocumentsRepositoryProvider);
    EXPECT_EQ(titles(runTask(repository.fetchForTruck(truck.id))), expected);
    EXPECT_EQ(titles(runTask(repository.fetchInReminderWindow(QDate(2027, 6, 1)))), expected);
}

// More active documents than one answer of the server holds (10,000 rows): every one is read, the
// earliest expiry first and those without one last; deleted ones are not.
TEST_F(FleetScreensTest, EveryActiveDocumentIsReadPastOneAnswersRowLimit)
{
    const Truck first = runTask(trucks().createTruck(vehicle(u"CB 4747 AB"_qs)));
    const Truck second = runTask(trucks().createTruck(vehicle(u"CB 4848 AB"_qs)));
    seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title, expiration_date, is_active) "
              "select case when d % 10 = 0 then $2::uuid else $1::uuid end, $3::uuid, 'custom', 'Document ' || d, "
              "case when d % 7 = 0 then null else '2020-01-01'::date + d % 2000 end, d <= 10100 "
              "from generate_series(1, 10300) d"_qs,
        nlohmann::json::array({first.id.toStdString(), second.id.toStdString(), companyId.toStdString()}));
    TruckDocumentsRepository& repository = account().read(truckDocumentsRepositoryProvider);
    const QList<TruckDocument> all = runTask(repository.fetchAll());
    ASSERT_EQ(all.size(), 10100);
    QSet<QString> ids;
    for (qsizetype i = 0; i < all.size(); ++i) {
        ids.insert(all[i].id);
        ASSERT_TRUE(all[i].isActive);
        if (i > 0 && all[i].expirationDate) {
            ASSERT_TRUE(all[i - 1].expirationDate && *all[i - 1].expirationDate <= *all[i].expirationDate) << i;
        }
    }
    EXPECT_EQ(ids.size(), 10100);
    EXPECT_FALSE(all.back().expirationDate) << "those without an expiry last";
    EXPECT_EQ(runTask(repository.fetchForTruck(second.id)).size(), 1010);
    EXPECT_EQ(runTask(repository.fetchForTruck(first.id)).size(), 9090);
    // Every dated one has expired: all of them are in their window, in pages past both limits,
    // in the same order; those without a date are not.
    QList<TruckDocument> dated = all;
    dated.removeIf([](const TruckDocument& document) { return !document.expirationDate; });
    const QList<TruckDocument> due = runTask(repository.fetchInReminderWindow(QDate(2026, 1, 1)));
    ASSERT_EQ(due.size(), dated.size());
    for (qsizetype i = 0; i < due.size(); ++i)
        ASSERT_EQ(due[i].id, dated[i].id) << i;
}

} // namespace
} // namespace fleettest
} // namespace quorvane
