// The shared components driven as a user drives them: the unsaved-changes guard against every way
// of leaving, links and documents through a fake system opener, the rich-text field's load and
// save, the column menu, the table zoom by touch and trackpad, the pickers, the image crop dialog
// and the editor fields' style.
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/RouteTable.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/DateSelection.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MessageHost.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/RichTextField.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TableRowDelegate.h"
#include "core/ui/TableZoom.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/DateRangePresets.h"

#include "UiTestSupport.h"
#include "testing/AppComposition.h"
#include "testing/Latch.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/RouterAuthStub.h"
#include "testing/FileSizeLimit.h"
#include "testing/PngBytes.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QMouseEvent>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QComboBox>
#include <QMenu>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyleOptionViewItem>
#include <QFrame>
#include <QVBoxLayout>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QUuid>
#include <QToolButton>
#include <QPointingDevice>

#include <algorithm>

using namespace quorvane;
using namespace quorvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Clicks a button of the open "Unsaved Changes" question once it is up.
void answerUnsaved(const char* button)
{
    QWidget* question = eventuallyShown(u"unsavedChangesDialog"_s);
    ASSERT_NE(question, nullptr);
    click(question->findChild<QPushButton*>(QString::fromLatin1(button)));
}

bool unsavedQuestionOpen()
{
    return visibleWidget(u"unsavedChangesDialog"_s) != nullptr;
}

// An editor page with one dirty flag, inside the guard.
struct GuardedEditor {
    explicit GuardedEditor(NavigationGuardRegistry* registry, AppRouter* router = nullptr, bool saveSucceeds = true)
    {
        window = makeWindow(QSize(800, 600));
        auto* layout = new QVBoxLayout(window.get());
        guard = new UnsavedChangesGuard(new QLabel(QStringLiteral("editor")),
                                        {[this] { return dirty; },
                                         [this, saveSucceeds]() -> QCoro::Task<bool> {
                                             ++saves;
                                             if (saveSucceeds)
                                                 dirty = false;
                                             co_return saveSucceeds;
                                         },
                                         [this]() -> QCoro::Task<> {
                                             ++leaves;
                                             co_return;
                                         }},
                                        registry, router, window.get());
        layout->addWidget(guard);
        window->show();
    }
    std::unique_ptr<QWidget> window;
    UnsavedChangesGuard* guard;
    bool dirty = true;
    int saves = 0;
    int leaves = 0;
};

class FakeOpener final : public SystemOpener {
public:
    QStringList openedUrls;
    QStringList openedFiles;
    QStringList offeredForSaving;
    bool canOpen = true;
    bool canOpenUrl(const QUrl&) override { return canOpen; }
    bool openUrl(const QUrl& url) override
    {
        openedUrls << url.toString();
        return true;
    }
    Result openFile(const QString& path) override
    {
        openedFiles << path;
        return {true, {}};
    }
    QCoro::Task<> offerToSave(QWidget*, const QString& path) override
    {
        offeredForSaving << path;
        co_return;
    }
};

class FakeDocuments final : public DocumentFileSource {
public:
    std::uint64_t generation = 1;
    bool fail = false;
    bool switchAccountWhileFetching = false;
    QCoro::Task<QString> openDocumentFile(QString address, QString) override
    {
        if (switchAccountWhileFetching)
            ++generation;
        if (fail)
            throw std::runtime_error("download failed");
        co_return QStringLiteral("/tmp/cache/") + address.section(u'/', -1);
    }
    std::uint64_t cacheGeneration() const override { return generation; }
};

// A fetch the test lets end, and how often the source's generation was read.
struct HeldFetch {
    bool started = false;
    quorvane::testing::Latch released;
    int generationReads = 0;
};

// Hands the document over once the test lets it. What the fetch needs after its wait is in its
// frame: the source may end meanwhile.
class HeldDocuments final : public DocumentFileSource {
public:
    explicit HeldDocuments(std::shared_ptr<HeldFetch> fetch) : m_fetch(std::move(fetch)) {}
    QCoro::Task<QString> openDocumentFile(QString address, QString) override
    {
        const std::shared_ptr<HeldFetch> fetch = m_fetch;
        fetch->started = true;
        co_await quorvane::testing::passLatch(fetch->released);
        co_return QStringLiteral("/tmp/cache/") + address.section(u'/', -1);
    }
    std::uint64_t cacheGeneration() const override
    {
        ++m_fetch->generationReads;
        return 1;
    }

private:
    std::shared_ptr<HeldFetch> m_fetch;
};

void clearMessages(MessageHost* host)
{
    while (!host->currentText().isEmpty())
        host->dismissCurrent();
}

} // namespace

// A plain rule sets parts apart in the theme's divider colour, in either theme: under the
// application's style sheet it drew in the text colour, a near-black bar on the light surface.
TEST(Dividers, APlainRuleDrawsInTheThemesOutlineVariant)
{
    ApplicationAppearance appearance;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        auto window = makeWindow(QSize(200, 40));
        applyTheme(theme, window.get());
        auto* column = new QVBoxLayout(window.get());
        QFrame* rule = horizontalRule(window.get());
        column->addWidget(rule);
        window->show();
        QApplication::processEvents();
        const QImage drawn = rule->grab().toImage();
        QList<QRgb> inks;
        for (int y = 0; y < drawn.height(); ++y)
            if (qAlpha(drawn.pixel(drawn.width() / 2, y)) == 255)
                inks.append(drawn.pixel(drawn.width() / 2, y) & 0xFFFFFF);
        EXPECT_TRUE(inks.contains(theme.scheme.outlineVariant.rgb() & 0xFFFFFF)) << inks.size();
        EXPECT_FALSE(inks.contains(theme.scheme.onSurface.rgb() & 0xFFFFFF));
    }
}

TEST(UnsavedChangesGuard, RefusesAWindowCloseUntilDiscardOrSave)
{
    GuardedEditor e(nullptr);
    EXPECT_FALSE(e.window->close());
    EXPECT_TRUE(e.window->isVisible());
    answerUnsaved("unsavedKeepEditing");
    ASSERT_TRUE(eventually([&] { return !e.guard->isDeciding(); }));
    EXPECT_EQ(e.leaves, 0);

    // Back while the question is open does nothing: one question only.
    EXPECT_FALSE(e.window->close());
    runTask(e.guard->handleBack());
    answerUnsaved("unsavedDiscard");
    ASSERT_TRUE(eventually([&] { return e.leaves == 1; }));
    EXPECT_TRUE(e.guard->leaveAllowed());
    EXPECT_TRUE(e.window->close()); // the editor's leave closes it; now it passes

    GuardedEditor saving(nullptr);
    EXPECT_FALSE(saving.window->close());
    answerUnsaved("unsavedSave");
    ASSERT_TRUE(eventually([&] { return saving.leaves == 1; }));
    EXPECT_EQ(saving.saves, 1);

    // A failed save keeps the page.
    GuardedEditor failing(nullptr, nullptr, false);
    EXPECT_FALSE(failing.window->close());
    answerUnsaved("unsavedSave");
    ASSERT_TRUE(eventually([&] { return !failing.guard->isDeciding(); }));
    EXPECT_EQ(failing.saves, 1);
    EXPECT_EQ(failing.leaves, 0);

    // A clean page closes without a question; busy refuses a dirty close without asking.
    GuardedEditor clean(nullptr);
    clean.dirty = false;
    EXPECT_TRUE(clean.window->close());
    GuardedEditor busy(nullptr);
    busy.guard->setBusy(true);
    EXPECT_FALSE(busy.window->close());
    // A question the refused close would open is posted: none may show.
    QTest::qWait(0);
    EXPECT_FALSE(unsavedQuestionOpen());
}

// A window that asks the registry before it closes gets the close of a registered guard's unsaved
// changes itself; every other window close is refused by the guard, which asks (a dialog that
// hosts an editor, a guard outside the registry).
TEST(UnsavedChangesGuard, LeavesTheCloseOnlyToAWindowThatAsksTheRegistryForIt)
{
    const struct {
        const char* name;
        bool registered;
        bool windowAsks;
        bool guardRefuses;
    } cases[] = {
        {"registered, in a window that asks the registry", true, true, false},
        {"registered, in a window of its own", true, false, true},
        {"outside the registry, in a window that asks the registry", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationGuardRegistry registry;
        GuardedEditor e(c.registered ? &registry : nullptr);
        if (c.windowAsks)
            UnsavedChangesGuard::leaveWindowCloseToRegistry(e.window.get());
        EXPECT_EQ(registry.anyWouldAsk(), c.registered);
        EXPECT_EQ(e.window->close(), !c.guardRefuses);
        if (c.guardRefuses) {
            answerUnsaved("unsavedKeepEditing");
            ASSERT_TRUE(eventually([&] { return !e.guard->isDeciding(); }));
            EXPECT_TRUE(e.window->isVisible());
        } else {
            EXPECT_FALSE(unsavedQuestionOpen());
        }
        e.dirty = false;
        EXPECT_FALSE(registry.anyWouldAsk());
    }
}

TEST(UnsavedChangesGuard, RefusesARouteChangeAndGoesOnAfterTheAnswer)
{
    quorvane::testing::RouterAuthStub auth{QStringLiteral("user-1")};
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    router.go(QStringLiteral("/dashboard"));
    GuardedEditor e(nullptr, &router);
    router.go(QStringLiteral("/finance"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/dashboard"));
    answerUnsaved("unsavedKeepEditing");
    ASSERT_TRUE(eventually([&] { return !e.guard->isDeciding(); }));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/dashboard"));

    router.go(QStringLiteral("/finance"));
    answerUnsaved("unsavedDiscard");
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == u"/finance"; }));
    EXPECT_EQ(e.leaves, 1);

    // Once the editor is released its check is gone.
    e.dirty = true;
    delete e.guard;
    router.go(QStringLiteral("/dashboard"));
    EXPECT_EQ(router.currentLocation(), QStringLiteral("/dashboard"));
}

TEST(UnsavedChangesGuard, AppWideNavigationAsksAndRunsTheContinuation)
{
    NavigationGuardRegistry registry;
    GuardedEditor e(&registry);
    int navigations = 0;
    const auto navigate = [&]() -> QCoro::Task<bool> {
        ++navigations;
        co_return true;
    };

    auto refused = runGuardedNavigation(registry, navigate);
    answerUnsaved("unsavedKeepEditing");
    EXPECT_FALSE(runTask(std::move(refused)));
    EXPECT_EQ(navigations, 0);

    auto saved = runGuardedNavigation(registry, navigate);
    answerUnsaved("unsavedSave");
    EXPECT_TRUE(runTask(std::move(saved)));
    EXPECT_EQ(e.saves, 1);
    EXPECT_EQ(e.leaves, 1);
    EXPECT_EQ(navigations, 1);

    e.dirty = true;
    e.guard->clearBusy();
    auto discarded = runGuardedNavigation(registry, navigate);
    answerUnsaved("unsavedDiscard");
    EXPECT_TRUE(runTask(std::move(discarded)));
    EXPECT_EQ(navigations, 2);

    // Busy: refused without a question. Released: no longer asked.
    e.guard->setBusy(true);
    EXPECT_FALSE(runTask(runGuardedNavigation(registry, navigate)));
    EXPECT_FALSE(unsavedQuestionOpen());
    delete e.guard;
    EXPECT_EQ(registry.size(), 0);
    EXPECT_TRUE(runTask(runGuardedNavigation(registry, navigate)));
}

TEST(SystemOpener, LinksOtherThanWebAreRefusedAndUnsafeDocumentsAreNotLaunched)
{
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), quorvane::testing::systemClock());
    window->show();
    FakeOpener opener;
    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "smb://server/share", "mailto:a@b.c"}) {
        EXPECT_FALSE(runTask(openExternalLink(window.get(), QString::fromLatin1(refused), opener))) << refused;
        EXPECT_EQ(host->currentText(), QStringLiteral("Only web links (http or https) can be opened."));
        host->dismissCurrent();
    }
    EXPECT_TRUE(opener.openedUrls.isEmpty());
    EXPECT_TRUE(runTask(openExternalLink(window.get(), QStringLiteral("https://example.com/bans"), opener)));
    EXPECT_EQ(opener.openedUrls, QStringList{QStringLiteral("https://example.com/bans")});
    opener.canOpen = false;
    EXPECT_FALSE(runTask(openExternalLink(window.get(), QStringLiteral("https://example.com"), opener)));
    EXPECT_EQ(host->currentText(), QStringLiteral("Could not open the link"));
    host->dismissCurrent();

    FakeDocuments documents;
    runTask(openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/payslip.pdf"), documents, opener));
    EXPECT_EQ(opener.openedFiles, QStringList{QStringLiteral("/tmp/cache/payslip.pdf")});
    runTask(openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/invoice.exe"), documents, opener));
    runTask(openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/run.sh"), documents, opener));
    EXPECT_EQ(opener.openedFiles.size(), 1);
    EXPECT_EQ(opener.offeredForSaving.size(), 2);

    // The account changed while downloading: nothing opened, nothing said.
    documents.switchAccountWhileFetching = true;
    runTask(openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/other.pdf"), documents, opener));
    EXPECT_EQ(opener.openedFiles.size(), 1);
    documents.switchAccountWhileFetching = false;
    clearMessages(host);
    documents.fail = true;
    runTask(openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/x.pdf"), documents, opener));
    EXPECT_EQ(host->currentText(), QStringLiteral("Error opening document: download failed"));
    // The indicator hides (its hide is posted) once the download failed.
    EXPECT_TRUE(eventually([] {
        const QWidgetList shown = QApplication::topLevelWidgets();
        return std::none_of(shown.begin(), shown.end(), [](const QWidget* w) {
            return w->objectName() == u"openingDocumentIndicator" && w->isVisible();
        });
    })) << "the opening indicator stays shown";

    // A second copy replaces the first message.
    clearMessages(host);
    copyTextToClipboard(window.get(), QStringLiteral("42.697708, 23.321868"));
    copyTextToClipboard(window.get(), QStringLiteral("42.697708, 23.321868"));
    EXPECT_EQ(host->currentText(), QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(host->queuedCount(), 0);
}

// The document source ends (with its account, or with the screen that made it) while a document
// is fetched; then the fetch hands its file over. Nothing is opened or said, and the ended source
// is asked nothing more.
TEST(SystemOpener, ASourceThatEndsWhileItFetchesIsAskedNothingMoreAndNothingOpens)
{
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), quorvane::testing::systemClock());
    window->show();
    FakeOpener opener;
    auto fetch = std::make_shared<HeldFetch>();
    auto documents = std::make_unique<HeldDocuments>(fetch);
    QCoro::Task<> opening = openDocumentWithSystem(window.get(), QStringLiteral("https://h/o/payslip.pdf"), *documents, opener);
    ASSERT_TRUE(eventually([&] { return fetch->started; }));
    const int reads = fetch->generationReads;
    documents.reset();
    fetch->released.open();
    runTask(std::move(opening));
    EXPECT_EQ(fetch->generationReads, reads);
    EXPECT_TRUE(opener.openedFiles.isEmpty());
    EXPECT_TRUE(opener.offeredForSaving.isEmpty());
    EXPECT_TRUE(host->currentText().isEmpty()) << host->currentText().toStdString();
}

TEST(SystemOpener, TheDesktopOpenersOwnFailureIsToldInTheScreensLanguage)
{
    struct Case {
        Language language;
        const char* expected;
    };
    const Case cases[] = {
        {Language::english, "Error opening document: file not found"},
        {Language::bulgarian, "Грешка при отваряне на документ: файлът не е намерен"},
    };
    for (const Case& c : cases) {
        auto window = makeWindow();
        AppStrings::setScope(window.get(), c.language);
        auto* host = new MessageHost(window.get(), quorvane::testing::systemClock());
        window->show();
        FakeDocuments documents; // hands over a cached path that holds no file
        DesktopSystemOpener opener;
        const QString address = QStringLiteral("https://h/o/") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".pdf");
        runTask(openDocumentWithSystem(window.get(), address, documents, opener));
        EXPECT_EQ(host->currentText(), QString::fromUtf8(c.expected));
    }
}

#ifdef Q_OS_UNIX
// Answers the open save dialog with `path`, as the user typing a name and pressing Save.
void chooseInSaveDialog(const QString& path)
{
    QFileDialog* dialog = eventuallyShown<QFileDialog>(u"saveFileDialog"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
}

TEST(SystemOpener, ASaveThatCannotBeWrittenKeepsTheFileThatWasThereAndSaysSo)
{
    TempDir temp;
    const QByteArray document(256 * 1024, 'd');
    const QString local = temp.write(u"cache/contract.bin"_s, document);
    const QString chosen = temp.write(u"Documents/contract.bin"_s, "the user's own contract");
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), quorvane::testing::systemClock());
    window->show();
    DesktopSystemOpener opener;
    {
        // A full disk: no file of this process may grow past 4 KiB meanwhile.
        const FileSizeLimit full(4096);
        QCoro::Task<> saving = opener.offerToSave(window.get(), local);
        chooseInSaveDialog(chosen);
        runTask(std::move(saving));
    }
    EXPECT_EQ(temp.read(u"Documents/contract.bin"_s), "the user's own contract");
    EXPECT_EQ(host->currentText(), u"The file could not be saved; the file that was there is unchanged: contract.bin"_s);

    QCoro::Task<> saving = opener.offerToSave(window.get(), local);
    chooseInSaveDialog(chosen);
    runTask(std::move(saving));
    EXPECT_EQ(temp.read(u"Documents/contract.bin"_s), document);
}
#endif

TEST(RichTextField, LoadsAndSavesPlainTextAndTheDialect)
{
    RichTextField plain(QStringLiteral("weight < 5 t, width > 2 m"));
    EXPECT_EQ(plain.editor()->toPlainText(), QStringLiteral("weight < 5 t, width > 2 m"));
    EXPECT_EQ(plain.storedText(), QStringLiteral("weight < 5 t, width > 2 m"));

    RichTextField field(QStringLiteral("<strong>Terms</strong>\n<li>one</li>\n<li>two</li>"));
    QString reported;
    QObject::connect(&field, &RichTextField::changed, [&](const QString& text) { reported = text; });
    const DeltaDocument ops = deltaOfDocument(*field.editor()->document());
    ASSERT_FALSE(ops.isEmpty());
    EXPECT_TRUE(ops.first().attributes.value(QStringLiteral("bold")).toBool());
    const QString stored = field.storedText();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<strong>Terms</strong>\n"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("<li>one</li>"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("<li>two</li>"))) << stored.toStdString();

    QTextCursor cursor(field.editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" & more"));
    EXPECT_TRUE(reported.contains(QStringLiteral("two &amp; more"))) << reported.toStdString();

    field.setStoredText(QString());
    EXPECT_TRUE(field.editor()->toPlainText().isEmpty());
    field.editor()->setPlainText(QStringLiteral("just text"));
    EXPECT_EQ(reported, QStringLiteral("just text"));
}

TEST(ColumnFilterMenu, LoadsOptionsRetriesAfterAFailureAndAppliesNoFilterForAll)
{
    auto window = makeWindow();
    int calls = 0;
    QSet<QString> applied{QStringLiteral("unchanged")};
    ColumnFilterMenu::Options options;
    options.model.selectedValues = {QStringLiteral("Sofia")};
    options.applyLabel = QStringLiteral("Apply");
    options.onApply = [&](QSet<QString> values) { applied = values; };
    options.optionsLoader = [&]() -> QCoro::Task<QStringList> {
        if (++calls == 1)
            throw std::runtime_error("offline");
        co_return QStringList{QStringLiteral("Plovdiv"), QStringLiteral("Varna")};
    };
    auto* menu = new ColumnFilterMenu(options, window.get());
    window->show();
    ASSERT_TRUE(eventually([&] { return menu->model().loadFailed(); }));
    EXPECT_FALSE(child<QPushButton>(menu, "columnFilterApply")->isEnabled());
    EXPECT_TRUE(child<QWidget>(menu, "columnFilterError")->isVisible());
    click(child<QPushButton>(menu, "columnFilterRetry"));
    ASSERT_TRUE(eventually([&] { return menu->model().isReady(); }));
    auto* list = child<QListWidget>(menu, "columnFilterList");
    ASSERT_EQ(list->count(), 3); // the stale "Sofia" stays listed
    click(child<QPushButton>(menu, "columnFilterSelectAll"));
    click(child<QPushButton>(menu, "columnFilterApply"));
    EXPECT_EQ(applied, QSet<QString>());
}

// A value's row ticks wherever it is clicked: on its text as on its box, each click once.
namespace {

// Clicks, one after the other, on the rows of Sofia and Varna in `list`, on their text and on their
// tick boxes, and checks the ticks after each click.
void expectTicksByAClickOnTheTextOrTheBox(QListWidget* list)
{
    const auto row = [&](const QString& value) { return list->findItems(value, Qt::MatchExactly).value(0); };
    ASSERT_NE(row(QStringLiteral("Sofia")), nullptr);
    const auto clickOn = [&](const QString& value, bool onBox) {
        // Each tick may fill the list again: the row is found afresh.
        QListWidgetItem* item = row(value);
        const QRect shown = list->visualItemRect(item);
        QStyleOptionViewItem look;
        look.initFrom(list);
        look.rect = shown;
        look.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        look.text = value;
        look.checkState = item->checkState();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &look, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
            onBox ? box.center() : QPoint(shown.right() - 20, shown.center().y()));
    };
    struct Step {
        const char* value;
        bool onBox;
        Qt::CheckState sofia;
        Qt::CheckState varna;
    };
    const Step steps[] = {
        {"Sofia", false, Qt::Checked, Qt::Unchecked},
        {"Sofia", false, Qt::Unchecked, Qt::Unchecked},
        {"Varna", true, Qt::Unchecked, Qt::Checked},
        {"Sofia", true, Qt::Checked, Qt::Checked},
        {"Varna", false, Qt::Checked, Qt::Unchecked},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.value) + (step.onBox ? " on its box" : " on its text"));
        clickOn(QString::fromLatin1(step.value), step.onBox);
        EXPECT_EQ(row(QStringLiteral("Sofia"))->checkState(), step.sofia);
        EXPECT_EQ(row(QStringLiteral("Varna"))->checkState(), step.varna);
    }
}

} // namespace

TEST(ColumnFilterMenu, TicksAValueByAClickOnItsTextOrItsBox)
{
    auto window = makeWindow(QSize(600, 600));
    QSet<QString> applied{QStringLiteral("unchanged")};
    ColumnFilterMenu::Options options;
    options.model.options = {QStringLiteral("Sofia"), QStringLiteral("Varna")};
    options.applyLabel = QStringLiteral("Apply");
    options.onApply = [&](QSet<QString> values) { applied = values; };
    auto* menu = new ColumnFilterMenu(options, window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    expectTicksByAClickOnTheTextOrTheBox(child<QListWidget>(menu, "columnFilterList"));
    click(child<QPushButton>(menu, "columnFilterApply"));
    EXPECT_EQ(applied, QSet<QString>{QStringLiteral("Sofia")});
}

// The values picker of the filter panels ticks as the column menu does.
TEST(MultiValueChecklist, TicksAValueByAClickOnItsTextOrItsBox)
{
    auto window = makeWindow(QSize(600, 600));
    auto* values = new MultiValueChecklist(QStringLiteral("values"), {QStringLiteral("Sofia"), QStringLiteral("Varna")}, {},
        window.get());
    values->setGeometry(0, 0, 400, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    expectTicksByAClickOnTheTextOrTheBox(values->list());
    EXPECT_EQ(values->chosen(), QSet<QString>{QStringLiteral("Sofia")});
}

// Longer Bulgarian names widen the menu rather than cut its links.
TEST(ColumnFilterMenu, ShowsItsLinksWholeInBulgarian)
{
    auto window = makeWindow(QSize(600, 600), Language::bulgarian);
    ColumnFilterMenu::Options options;
    options.model.options = {QStringLiteral("Sofia"), QStringLiteral("Varna")};
    options.applyLabel = QStringLiteral("Приложи");
    auto* menu = new ColumnFilterMenu(options, window.get());
    window->show();
    for (const char* name : {"columnFilterSelectAll", "columnFilterClearAll"}) {
        auto* link = child<QPushButton>(menu, name);
        EXPECT_TRUE(eventually([&] { return link->isVisible() && link->width() >= link->sizeHint().width(); }))
            << name << ": " << link->width() << " px of " << link->sizeHint().width();
    }
}

// Seven to a row, every day of a month shows its number whole.
// A tile of fixed width whose texts wrap stands as tall as its lines, and the flow is as tall as
// its tiles: the second tile's one line beside the first's three.
TEST(FlowLayout, GivesAFixedWidthTileWithWrappingTextTheHeightOfItsLines)
{
    QWidget host;
    auto* flow = new FlowLayout(&host, 8);
    QList<QLabel*> labels;
    for (const QString& text : {u"Night driving 22:00 - 05:00, Sunday 00:00 - 22:00, holidays 07:00 - 22:00"_qs, u"Sunday"_qs}) {
        auto* tile = new QFrame(&host);
        tile->setFixedWidth(150);
        auto* column = new QVBoxLayout(tile);
        auto* label = new QLabel(text, tile);
        label->setWordWrap(true);
        column->addWidget(label);
        flow->addWidget(tile);
        labels << label;
    }
    host.resize(400, flow->heightForWidth(400));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    EXPECT_GT(labels[0]->height(), 2 * labels[1]->height());
    EXPECT_GE(host.height(), labels[0]->parentWidget()->height());
}

TEST(DatePartGrid, ShowsEveryDayWhole)
{
    auto window = makeWindow(QSize(600, 600), Language::bulgarian);
    window->show();
    QStringList days;
    for (int day = 1; day <= 31; ++day)
        days.append(QString::number(day));
    auto pending = showDatePartGridDialog(window.get(), QStringLiteral("Ден"), days, 16, 7);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<QDialog*>(u"datePartGridDialog"_s)) && dialog->isVisible(); }));
    for (int i = 0; i < days.size(); ++i) {
        auto* cell = child<QPushButton>(dialog, QStringLiteral("datePartOption%1").arg(i).toUtf8().constData());
        EXPECT_GE(cell->width(), cell->sizeHint().width()) << days[i].toStdString();
    }
    const QPointer<QDialog> closed = dialog;
    dialog->done(0);
    EXPECT_TRUE(eventually([&] { return closed.isNull(); }));
}

TEST(TableZoomGestureRegion, SyntheticTouchAndTrackpadPinches)
{
    auto window = makeWindow();
    double zoom = 1.0;
    std::vector<double> previews;
    std::vector<double> commits;
    auto* table = new QLabel(QStringLiteral("table"));
    auto* region = new TableZoomGestureRegion(table, [&] { return zoom; }, [&](double z) { previews.push_back(z); },
                                              [&](double z) {
                                                  commits.push_back(z);
                                                  zoom = z;
                                              },
                                              window.get());
    region->resize(400, 300);
    window->show();
    // The test owns the simulated device; deleting it unregisters it.
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen));
    QTest::touchEvent(region, screen.get()).press(0, QPoint(100, 100)).press(1, QPoint(200, 100));
    QTest::touchEvent(region, screen.get()).stationary(0).move(1, QPoint(210, 100));
    QTest::touchEvent(region, screen.get()).stationary(0).move(1, QPoint(300, 100));
    QTest::touchEvent(region, screen.get()).release(0, QPoint(100, 100)).release(1, QPoint(300, 100));
    EXPECT_EQ(previews, (std::vector<double>{1.1, 1.2}));
    EXPECT_EQ(commits, std::vector<double>{1.2});

    // A trackpad pinch that stays inside the dead band changes nothing; a real one commits once.
    previews.clear();
    commits.clear();
    const QPointingDevice* pad = QPointingDevice::primaryPointingDevice();
    const auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, pad, 0, QPointF(10, 10), QPointF(10, 10), QPointF(10, 10), value, QPointF());
        QApplication::sendEvent(region, &event);
    };
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 0.0005);
    send(Qt::EndNativeGesture, 0);
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(commits.empty());
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, -0.25); // 1.2 * 0.75 = 0.9
    send(Qt::EndNativeGesture, 0);
    EXPECT_EQ(previews, std::vector<double>{0.9});
    EXPECT_EQ(commits, std::vector<double>{0.9});
}

TEST(TableZoomControl, LimitsAndPercentage)
{
    auto window = makeWindow();
    auto* bar = new TableZoomControl(0.6, window.get());
    bar->resize(400, 40);
    window->show();
    EXPECT_FALSE(child<QToolButton>(bar, "table_zoom_out_button")->isEnabled());
    EXPECT_TRUE(child<QToolButton>(bar, "table_zoom_in_button")->isEnabled());
    bar->setZoom(1.2);
    EXPECT_FALSE(child<QToolButton>(bar, "table_zoom_in_button")->isEnabled());
    bar->setZoom(1.0);
    EXPECT_FALSE(child<QPushButton>(bar, "table_zoom_percentage_button")->isEnabled());
    bar->setZoom(0.95);
    EXPECT_EQ(child<QPushButton>(bar, "table_zoom_percentage_button")->text(), QStringLiteral("95%"));
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Zoom: 95%"));
    // The buttons ask for a step from the shown zoom, the percentage for 100 %; the zoom stays the
    // owner's until it sets it.
    QSignalSpy requested(bar, &TableZoomControl::zoomRequested);
    child<QToolButton>(bar, "table_zoom_out_button")->click();
    child<QToolButton>(bar, "table_zoom_in_button")->click();
    child<QPushButton>(bar, "table_zoom_percentage_button")->click();
    ASSERT_EQ(requested.size(), 3);
    EXPECT_DOUBLE_EQ(requested[0][0].toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(requested[1][0].toDouble(), 1.05);
    EXPECT_DOUBLE_EQ(requested[2][0].toDouble(), 1.0);
    EXPECT_EQ(child<QPushButton>(bar, "table_zoom_percentage_button")->text(), QStringLiteral("95%"));
    EXPECT_TRUE(child<QWidget>(bar, "table_zoom_slider")->isVisible());
    bar->resize(200, 40);
    EXPECT_FALSE(child<QWidget>(bar, "table_zoom_slider")->isVisible());
}

TEST(PersistentTiles, ButtonTooltipsFollowALanguageSwitch)
{
    auto window = makeWindow();
    FakeOpener opener;
    FakeDocuments documents;
    auto* tile = new DocumentTile(QStringLiteral("https://h/docs/cmr.pdf"), QStringLiteral("CMR"), {}, documents, opener,
                                  [] {}, window.get());
    EXPECT_EQ(child<QToolButton>(tile, "documentTileOpen")->toolTip(), QStringLiteral("Open document"));
    AppStrings::setScope(window.get(), Language::bulgarian);
    refreshFromScope(window.get());
    EXPECT_EQ(child<QToolButton>(tile, "documentTileOpen")->toolTip(), QStringLiteral("Отвори документ"));
    EXPECT_EQ(child<QToolButton>(tile, "documentTileDelete")->toolTip(), QStringLiteral("Изтрий документ"));
}

TEST(DateRangePresetChip, ShowsThePresetOrTheRangeAndPassesTheChoice)
{
    ManualClock clock(*Instant::parseIso(QStringLiteral("2026-03-15T10:00:00Z")));
    auto window = makeWindow();
    const DateTimeRange march{localMidnight(QDate(2026, 3, 1)), localMidnight(QDate(2026, 3, 31))};
    auto* chip = new DateRangePresetChip(march, std::nullopt, clock, window.get());
    window->show();
    EXPECT_EQ(chip->text(), QStringLiteral("1/3/2026 - 31/3/2026"));
    chip->setValue(march, DateRangePreset::last30Days);
    EXPECT_EQ(chip->text(), QStringLiteral("30 days"));

    std::optional<DateRangePreset> received;
    QObject::connect(chip, &DateRangePresetChip::changed, [&](DateTimeRange, DateRangePreset p) { received = p; });
    click(chip);
    QDialog* dialog = eventuallyShown<QDialog>(u"dateRangePresetDialog"_s);
    ASSERT_NE(dialog, nullptr);
    click(child<QPushButton>(dialog, "preset_lastWeek"));
    ASSERT_TRUE(eventually([&] { return received.has_value(); }));
    EXPECT_EQ(*received, DateRangePreset::lastWeek);
}

namespace {

// A red picture with a blue border as wide as the dimmed margin around the crop frame.
QByteArray borderedPicture()
{
    QImage image(200, 200, QImage::Format_ARGB32);
    image.fill(QColor(40, 40, 200));
    QPainter painter(&image);
    painter.fillRect(20, 20, 160, 160, QColor(200, 40, 40));
    painter.end();
    return pngBytes(image);
}

QImage shownCrop(QDialog* dialog)
{
    return child<QLabel>(dialog, "imageCropArea")->pixmap().toImage();
}

void dragIn(QWidget* area, QPoint from, QPoint to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, area->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &press);
    QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, area->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &release);
}

} // namespace

// The hint's icon follows the window's width; a touch-pad pinch scales the picture but not the
// shown zoom; Confirm turns every control off and shows the spinner until the crop is made.
TEST(ImageCropDialog, HintPinchAndProcessing)
{
    const struct {
        int width;
        const char* icon;
        const char* other;
    } widths[] = {{601, "imageCropHintMouse", "imageCropHintPinch"}, {600, "imageCropHintPinch", "imageCropHintMouse"}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.width);
        auto window = makeWindow(QSize(w.width, 800));
        window->show();
        auto cropped = showImageCropDialog(window.get(), borderedPicture(), true);
        QDialog* dialog = eventuallyShown<QDialog>(u"imageCropDialog"_s);
        ASSERT_NE(dialog, nullptr);
        EXPECT_NE(dialog->findChild<QLabel*>(QString::fromLatin1(w.icon)), nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QString::fromLatin1(w.other)), nullptr);
        EXPECT_EQ(child<QLabel>(dialog, "imageCropHint")->text(), u"Pinch or scroll to zoom"_qs);

        auto* area = child<QLabel>(dialog, "imageCropArea");
        const QImage before = shownCrop(dialog);
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, QPointF(140, 140),
            QPointF(140, 140), area->mapToGlobal(QPointF(140, 140)), 0.5, QPointF());
        QApplication::sendEvent(area, &pinch);
        EXPECT_NE(shownCrop(dialog), before) << "the picture grew";
        EXPECT_EQ(child<QLabel>(dialog, "imageCropZoomLabel")->text(), u"Zoom: 100%"_qs);

        click(child<QPushButton>(dialog, "imageCropConfirm"));
        for (const char* name : {"imageCropConfirm", "imageCropCancel", "imageCropReset", "imageCropCircle", "imageCropSquare"})
            EXPECT_FALSE(child<QPushButton>(dialog, name)->isEnabled()) << name;
        for (const char* name : {"imageCropClose", "imageCropZoomIn", "imageCropZoomOut"})
            EXPECT_FALSE(child<QToolButton>(dialog, name)->isEnabled()) << name;
        EXPECT_FALSE(child<QSlider>(dialog, "imageCropSlider")->isEnabled());
        EXPECT_TRUE(child<QWidget>(dialog, "imageCropSpinner")->isVisible());
        EXPECT_FALSE(area->isVisible());
        const std::optional<QByteArray> png = runTask(std::move(cropped));
        ASSERT_TRUE(png);
        EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(512, 512));
    }
}

TEST(ImageCropDialog, ZoomLimitsResetShapesAndTheFramedResult)
{
    auto window = makeWindow();
    window->show();
    auto cropped = showImageCropDialog(window.get(), borderedPicture(), true);
    QDialog* dialog = eventuallyShown<QDialog>(u"imageCropDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto* label = child<QLabel>(dialog, "imageCropZoomLabel");
    auto* in = child<QToolButton>(dialog, "imageCropZoomIn");
    auto* out = child<QToolButton>(dialog, "imageCropZoomOut");
    auto* slider = child<QSlider>(dialog, "imageCropSlider");
    EXPECT_EQ(label->text(), u"Zoom: 100%"_qs);

    // The picture fills the area; outside the frame it is dimmed, inside it is as it is.
    const QImage start = shownCrop(dialog);
    EXPECT_GT(start.pixelColor(140, 140).red(), 180);
    EXPECT_LT(start.pixelColor(270, 140).blue(), 140) << "the border outside the frame is dimmed";
    EXPECT_LT(start.pixelColor(245, 245).red(), 140) << "outside the circle is dimmed";

    slider->setValue(390);
    EXPECT_EQ(label->text(), u"Zoom: 390%"_qs);
    click(in);
    EXPECT_EQ(label->text(), u"Zoom: 400%"_qs);
    EXPECT_FALSE(in->isEnabled());
    EXPECT_EQ(slider->value(), 400);
    click(out);
    EXPECT_EQ(label->text(), u"Zoom: 340%"_qs);
    slider->setValue(10);
    EXPECT_EQ(label->text(), u"Zoom: 10%"_qs);
    EXPECT_FALSE(out->isEnabled());
    EXPECT_TRUE(in->isEnabled());

    // A drag moves the picture, not the shown zoom; Reset puts both back.
    slider->setValue(150);
    dragIn(child<QLabel>(dialog, "imageCropArea"), QPoint(100, 100), QPoint(160, 130));
    EXPECT_EQ(label->text(), u"Zoom: 150%"_qs);
    EXPECT_NE(shownCrop(dialog), start);
    click(child<QPushButton>(dialog, "imageCropReset"));
    EXPECT_EQ(label->text(), u"Zoom: 100%"_qs);
    EXPECT_EQ(shownCrop(dialog), start);

    click(child<QPushButton>(dialog, "imageCropSquare"));
    EXPECT_GT(shownCrop(dialog).pixelColor(245, 245).red(), 180) << "the square frame holds the corner the circle dimmed";
    click(child<QPushButton>(dialog, "imageCropConfirm"));
    const std::optional<QByteArray> png = runTask(std::move(cropped));
    ASSERT_TRUE(png);
    const QImage result = QImage::fromData(*png, "PNG");
    ASSERT_EQ(result.size(), QSize(512, 512));
    EXPECT_EQ(result.pixelColor(0, 0), QColor(Qt::white)) << "white outside the rounded corner";
    EXPECT_GT(result.pixelColor(30, 256).red(), 180) << "the result is the frame: the dimmed border is left out";
    EXPECT_GT(result.pixelColor(60, 60).red(), 180) << "a square keeps what a circle would cut";

    const struct {
        const char* button;
    } closers[] = {{"imageCropCancel"}, {"imageCropClose"}};
    for (const auto& c : closers) {
        auto cancelled = showImageCropDialog(window.get(), borderedPicture(), false);
        dialog = eventuallyShown<QDialog>(u"imageCropDialog"_s);
        ASSERT_NE(dialog, nullptr);
        QWidget* closer = dialog->findChild<QWidget*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(closer) << c.button;
        click(closer);
        EXPECT_FALSE(runTask(std::move(cancelled))) << c.button;
    }

    // A crop that cannot be made (the bytes are no picture) gives no result and shows nothing, so
    // the caller keeps its image.
    EXPECT_FALSE(runTask(showImageCropDialog(window.get(), QByteArray("not a picture"), true)));
    EXPECT_EQ(visibleDialog(window.get(), "imageCropDialog"), nullptr);
}

// Controls are 46 high from a 600 px window and 48 below it; an editor field shows its hint in the
// muted colour, starts its text after the prefix's square and keeps the suffix at its end.
TEST(EditorFieldStyle, ControlHeightByWindowWidthAndTheFieldsHintPrefixAndSuffix)
{
    for (const auto& [width, height] : {std::pair{600, 46}, std::pair{599, 48}, std::pair{1200, 46}}) {
        SCOPED_TRACE(width);
        auto window = makeWindow(QSize(width, 400));
        EXPECT_EQ(compactControlHeight(window.get()), height);
        auto* field = new QLineEdit;
        QWidget* box = controlHeightBox(window.get(), field, window.get());
        EXPECT_EQ(box->height(), height);
        EXPECT_EQ(field->parentWidget(), box);
    }

    auto window = makeWindow(QSize(700, 400));
    auto* layout = new QVBoxLayout(window.get());
    auto* field = new QLineEdit(window.get());
    auto* prefix = new QLabel(u"P"_qs);
    auto* suffix = new QToolButton;
    decorateEditorField(field, {.hint = u"Search"_qs, .prefix = prefix, .suffix = suffix});
    auto* plain = new QLineEdit(window.get());
    decorateEditorField(plain, {.hasError = true, .tall = true});
    layout->addWidget(controlHeightBox(window.get(), field, window.get()));
    layout->addWidget(plain);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const AppTheme& theme = themeOf(window.get());
    EXPECT_EQ(field->placeholderText(), u"Search"_qs);
    EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), theme.scheme.onSurfaceVariant);
    auto* prefixBox = child<QWidget>(field, "editorFieldPrefix");
    EXPECT_EQ(prefixBox->geometry().left(), 0);
    EXPECT_EQ(prefixBox->size(), QSize(46, 46));
    EXPECT_EQ(prefix->parentWidget(), prefixBox);
    EXPECT_EQ(field->minimumHeight(), 46) << "the whole field fits its box, border included";
    EXPECT_EQ(field->height(), 46);
    EXPECT_GE(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), 46) << "the text begins after the prefix";
    auto* suffixBox = child<QWidget>(field, "editorFieldSuffix");
    EXPECT_EQ(suffixBox->geometry().right(), field->width() - 1);
    EXPECT_GE(suffixBox->width(), 46);
    EXPECT_EQ(suffixBox->height(), 46);
    EXPECT_EQ(suffix->parentWidget(), suffixBox);

    EXPECT_EQ(plain->findChild<QWidget*>(u"editorFieldPrefix"_qs), nullptr);
    EXPECT_TRUE(plain->placeholderText().isEmpty());
    EXPECT_EQ(plain->minimumHeight(), 48);
    EXPECT_TRUE(plain->styleSheet().contains(u"1px solid "_qs + cssColor(theme.scheme.error))) << "the error colour without focus";
}

// The themed drop-down and menu button draw their arrows inside their own borders: the field's
// right edge is the same as a text field's, a menu button's bottom and right edges the same as a
// plain button's, and an icon button with a menu is drawn as one without. The drop-down's list opens below the field with its topmost item whole, however
// far down the current item is.
TEST(ThemedControls, DropDownAndMenuArrowsStayInsideTheBorders)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto window = makeWindow(QSize(500, 400));
        if (dark)
            applyTheme(buildDarkTheme(), window.get());
        auto* combo = new QComboBox(window.get());
        for (int i = 1; i <= 12; ++i)
            combo->addItem(u"Choice "_qs + QString::number(i));
        combo->setCurrentIndex(11);
        auto* field = new QLineEdit(window.get());
        auto* more = new QPushButton(u"Още"_qs, window.get());
        more->setProperty("variant", u"outlined"_qs);
        more->setMenu(new QMenu(more));
        auto* plain = new QPushButton(u"Още"_qs, window.get());
        plain->setProperty("variant", u"outlined"_qs);
        auto* menuTool = new QToolButton(window.get());
        menuTool->setText(u"⋮"_qs);
        menuTool->setPopupMode(QToolButton::InstantPopup);
        menuTool->setMenu(new QMenu(menuTool));
        auto* plainTool = new QToolButton(window.get());
        plainTool->setText(u"⋮"_qs);
        const QSize fieldSize(200, 46);
        for (QWidget* w : {static_cast<QWidget*>(combo), static_cast<QWidget*>(field), static_cast<QWidget*>(more),
                 static_cast<QWidget*>(plain), static_cast<QWidget*>(menuTool), static_cast<QWidget*>(plainTool)})
            w->setFocusPolicy(Qt::NoFocus); // no focus frame on one of them
        combo->setGeometry(QRect(QPoint(10, 10), fieldSize));
        field->setGeometry(QRect(QPoint(10, 70), fieldSize));
        more->setGeometry(10, 130, 120, 40);
        plain->setGeometry(10, 190, 120, 40);
        menuTool->setGeometry(250, 130, 40, 40);
        plainTool->setGeometry(250, 190, 40, 40);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        const QImage comboImage = combo->grab().toImage();
        const QImage fieldImage = field->grab().toImage();
        for (int x = fieldSize.width() - 4; x < fieldSize.width(); ++x)
            for (int y = 0; y < fieldSize.height(); ++y)
                ASSERT_EQ(comboImage.pixel(x, y), fieldImage.pixel(x, y)) << "drop-down edge at " << x << ", " << y;
        const QImage withMenu = more->grab().toImage();
        const QImage without = plain->grab().toImage();
        for (int x = 0; x < 120; ++x)
            for (int y = 36; y < 40; ++y)
                ASSERT_EQ(withMenu.pixel(x, y), without.pixel(x, y)) << "menu arrow on the bottom edge at " << x << ", " << y;
        for (int x = 116; x < 120; ++x)
            for (int y = 0; y < 40; ++y)
                ASSERT_EQ(withMenu.pixel(x, y), without.pixel(x, y)) << "menu arrow on the right edge at " << x << ", " << y;
        EXPECT_EQ(menuTool->grab().toImage(), plainTool->grab().toImage()) << "an icon button draws no menu arrow";

        combo->showPopup();
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(eventually([&] { return popup->isVisible(); }));
        EXPECT_GE(popup->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y() - 1) << "opens below the field";
        const QModelIndex top = combo->view()->indexAt(QPoint(1, 1));
        ASSERT_TRUE(top.isValid());
        EXPECT_GE(combo->view()->visualRect(top).top(), 0) << "the topmost item shown is whole";
        combo->hidePopup();
    }
}

// An unchecked check box's box and a radio button's ring show against the ground in both themes:
// the style draws their edge from the palette the application gives them, not from a colour of
// their own. The light theme's indicators keep the application's palette as it is.
TEST(ThemedControls, UncheckedIndicatorsShowTheirEdgeOnTheGround)
{
    ApplicationAppearance appearance;
    EXPECT_EQ(buildLightTheme().indicatorPalette(), buildLightTheme().qpalette());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        auto window = makeWindow(QSize(360, 640));
        applyTheme(theme, window.get());
        auto* box = new QCheckBox(u"Attach"_qs, window.get());
        box->setGeometry(10, 10, 200, 30);
        auto* radio = new QRadioButton(u"Monthly"_qs, window.get());
        radio->setGeometry(10, 50, 200, 30);
        // A model's check state (a table row's tick box) is drawn with the view's palette, not the
        // check box's.
        auto* list = new QListWidget(window.get());
        list->setItemDelegate(new TableRowDelegate({}, list));
        list->setGeometry(0, 100, 300, 100);
        auto* item = new QListWidgetItem(u"INV-0001"_qs, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // So are a column filter's values (its list took the default delegate).
        ColumnFilterMenu::Options filter;
        filter.model.options = {QStringLiteral("Sofia"), QStringLiteral("Varna")};
        filter.model.selectedValues = {QStringLiteral("Varna")};
        filter.applyLabel = QStringLiteral("Apply");
        auto* menu = new ColumnFilterMenu(filter, window.get());
        menu->setGeometry(0, 210, 360, 420);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QImage image = window->grab().toImage();
        const QColor ground = image.pixelColor(5, 5);
        const auto edgeContrast = [&](QAbstractButton* button, QStyle::SubElement element) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect indicator = button->style()->subElementRect(element, &option, button).translated(button->pos());
            // The drawn edge is antialiased: the pixel that stands out most on the middle row's
            // outer few pixels.
            double best = 1;
            for (int x = indicator.left(); x < indicator.left() + 3; ++x)
                best = std::max(best, contrastRatio(image.pixelColor(x, indicator.center().y()), ground));
            return best;
        };
        // The light theme's edges stand at 1.7 and 2.1; the dark theme's stood at 1.0, black on black.
        EXPECT_GE(edgeContrast(box, QStyle::SE_CheckBoxIndicator), 1.5) << "check box edge";
        EXPECT_GE(edgeContrast(radio, QStyle::SE_RadioButtonIndicator), 1.5) << "radio ring";
        // The row's tick box comes first on the row: the pixel that stands out most before the text
        // (the dark theme's stood at 1.1).
        const auto rowEdgeContrast = [&](QListWidget* rows, QListWidgetItem* shown) {
            const QRect row = rows->visualItemRect(shown).translated(rows->viewport()->mapTo(window.get(), QPoint(0, 0)));
            const QColor rowGround = image.pixelColor(row.right() - 2, row.center().y());
            double rowEdge = 1;
            for (int x = row.left(); x < row.left() + 24; ++x)
                rowEdge = std::max(rowEdge, contrastRatio(image.pixelColor(x, row.center().y()), rowGround));
            return rowEdge;
        };
        EXPECT_GE(rowEdgeContrast(list, item), 1.5) << "table row tick box edge";
        // (The column filter's stood at 1.07 in the dark theme.)
        auto* values = child<QListWidget>(menu, "columnFilterList");
        const QList<QListWidgetItem*> sofia = values->findItems(QStringLiteral("Sofia"), Qt::MatchExactly);
        ASSERT_EQ(sofia.size(), 1);
        ASSERT_EQ(sofia.first()->checkState(), Qt::Unchecked);
        EXPECT_GE(rowEdgeContrast(values, sofia.first()), 1.5) << "column filter tick box edge";
    }
}

// A framed list, scroll area and styled panel show their edge against the ground in both themes.
// The dark theme's edge adds no frame where a widget has none and leaves the text inputs' own border.
TEST(ThemedControls, FramedWidgetsShowTheirEdgeOnTheGround)
{
    ApplicationAppearance appearance;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        auto window = makeWindow(QSize(550, 120));
        applyTheme(theme, window.get());
        auto* list = new QListWidget(window.get());
        list->setGeometry(10, 10, 100, 100);
        auto* scroll = new QScrollArea(window.get());
        scroll->setWidget(new QWidget);
        scroll->setGeometry(120, 10, 100, 100);
        auto* panel = new QFrame(window.get());
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setGeometry(230, 10, 100, 100);
        auto* bare = new QListWidget(window.get());
        bare->setFrameShape(QFrame::NoFrame);
        bare->setGeometry(340, 10, 90, 100);
        auto* note = new QTextEdit(window.get());
        note->setGeometry(440, 10, 100, 100);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QImage image = window->grab().toImage();
        const QColor ground = image.pixelColor(5, 5);
        const auto at = [&](QWidget* widget, int dx) { return image.pixelColor(widget->x() + dx, widget->geometry().center().y()); };
        // The light theme's edges stand at 1.6; the dark theme's stood at 1.0, black on black.
        EXPECT_GE(contrastRatio(at(list, 0), ground), 1.4) << "list edge";
        EXPECT_GE(contrastRatio(at(scroll, 0), ground), 1.4) << "scroll area edge";
        EXPECT_GE(contrastRatio(at(panel, 0), ground), 1.4) << "panel edge";
        EXPECT_EQ(at(bare, 0), at(bare, 4)) << "a list without a frame";
        EXPECT_EQ(at(scroll, 50), ground) << "inside the scroll area";
        EXPECT_EQ(at(panel, 50), ground) << "inside the panel";
        EXPECT_EQ(at(note, 0), theme.inputBorder) << "text input border";
    }
}
