// The payroll screen, its creation dialog and its payslip dialogs, against the local backend and
// driven by object name: the tiles and their widths, totals per currency, the filters and the
// empty state, approval with the evidence review (one dialog per row), marking paid, who is offered
// which step, the period detail's evidence and payslip preview, and a period created from a fresh
// dialog (stale inputs, an adjustment with its reason, an overlap kept open). Pictures of each in
// both themes and languages go to <build>/screenshots.

#include "core/auth/CompanyMemberProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/format/DocumentFileNames.h"
#include "core/shell/AppRouter.h"
#include "core/shell/ExternalOpening.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/PayrollSummaryTile.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/DomainRevisions.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/ui/AdvancesScreen.h"
#include "people/payroll/PayrollProviders.h"
#include "people/payroll/PayrollRepository.h"
#include "people/payroll/PayrollSaving.h"
#include "people/payroll/PayrollViews.h"
#include "people/payroll/PayslipStorage.h"
#include "people/payroll/ui/CreatePayrollPeriodDialog.h"
#include "people/payroll/ui/PayLineEditor.h"
#include "people/payroll/ui/PayrollScreen.h"
#include "people/payroll/ui/PayrollWidgets.h"
#include "people/payroll/ui/PayslipDialogs.h"
#include "people/tests/LosingAnswerHttp.h"
#include "people/tests/PeopleBackendTest.h"
#include "people/tests/ScreenPictures.h"
#include "testing/AppComposition.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyShown;
using testing::runTask;

// These rules are plain functions of their arguments, so they are checked without a window, an
// account or the backend.
TEST(PayrollViewRules, TotalsTilesLabelsAndThresholds)
{
    // Net pay per currency in the backend's order (the newest period's currency first).
    EXPECT_EQ(payrollTotalsText({{u"EUR"_qs, 150.5}, {u"BGN"_qs, 20}}), u"150.50 EUR · 20.00 BGN"_qs);
    // No totals at all still give an amount, zero in EUR, so the tile is never blank.
    EXPECT_EQ(payrollTotalsText({}), u"0.00 EUR"_qs);
    // From 680 px two tiles share a row with 12 px between them: (700 - 12) / 2 = 344 and (680 -
    // 12) / 2 = 334. One pixel less and a tile takes the whole 679.
    EXPECT_EQ(payrollTileWidth(700), 344);
    EXPECT_EQ(payrollTileWidth(680), 334);
    EXPECT_EQ(payrollTileWidth(679), 679);

    // Each threshold is inclusive, tested one pixel below and exactly on it. A width that is not a
    // number counts as wide enough, so the layout falls back to side by side.
    const std::tuple<double, int, bool> layouts[] = {{359, kPayslipHeaderSideBySide, false}, {360, kPayslipHeaderSideBySide, true},
        {419, kPayslipAmountsSideBySide, false}, {420, kPayslipAmountsSideBySide, true}, {479, kPayLineSideBySide, false},
        {480, kPayLineSideBySide, true}, {639, kPayrollFilterBarSideBySide, false}, {640, kPayrollFilterBarSideBySide, true},
        {std::nan(""), kPayLineSideBySide, true}};
    for (const auto& [width, threshold, side] : layouts)
        EXPECT_EQ(payrollSideBySide(width, threshold), side) << width;
    // 600 px at a text scale of 1.5 counts as 400 px, which is below the pay line's 480.
    EXPECT_FALSE(payrollSideBySide(600, kPayLineSideBySide, 1.5)) << "the text scale divides the width";

    // A period inside one month is labelled with that month alone. Once its start and end lie in
    // different months, both are named.
    PayrollPeriod march;
    march.periodStart = Instant::fromDateTime(QDate(2025, 3, 1).startOfDay());
    march.periodEnd = Instant::fromDateTime(QDate(2025, 3, 31).startOfDay());
    EXPECT_EQ(payslipPeriodLabel(march, Language::english), u"Mar 2025"_qs);
    march.periodStart = Instant::fromDateTime(QDate(2025, 3, 20).startOfDay());
    march.periodEnd = Instant::fromDateTime(QDate(2025, 4, 5).startOfDay());
    EXPECT_EQ(payslipPeriodLabel(march, Language::english), u"Mar 2025 – Apr 2025"_qs);

    // The role is compared exactly, capitals included: "owner" may approve, "Owner" may not. A
    // member who is not known yet may not either.
    const std::pair<const char*, bool> roles[] = {{"owner", true}, {"admin", true}, {"member", false}, {"driver", false}, {"Owner", false}};
    for (const auto& [role, may] : roles) {
        CompanyMember member;
        member.role = QString::fromLatin1(role);
        EXPECT_EQ(mayApproveOrPayPayroll(member), may) << role;
    }
    EXPECT_FALSE(mayApproveOrPayPayroll(std::nullopt));

    // The tolerated difference grows with the distance: 50 is a mismatch against 1000, while 90 is
    // none against 2000. Against 0 the limit is still 50, so tiny differences on an empty
    // calculation raise nothing.
    const std::tuple<double, double, bool> distances[] = {{1050, 1000, true}, {1049, 1000, false}, {2090, 2000, false},
        {50, 0, true}, {49, 0, false}};
    for (const auto& [d, c, mismatch] : distances)
        EXPECT_EQ(isDistanceMismatch(d, c), mismatch) << d << " vs " << c;

    // 2.5 × 0.35 = 0.875, half away from zero; text that is no number counts as 0.
    EXPECT_EQ(payLineTotal(u"2,5"_qs, u"0.35"_qs), 0.88);
    EXPECT_EQ(payLineTotal(u"2.5"_qs, u"0.35"_qs), 0.88);
    EXPECT_EQ(payLineTotal(u"."_qs, u"3"_qs), 0);
    EXPECT_EQ(payLineTotal({}, u"3"_qs), 0);
}

TEST(PayrollViewRules, EvidenceLinesAndReview)
{
    // The lines keep a fixed order: the source labels joined in one line, the day basis, the
    // manual reason and last the review reason. Those not present are left out.
    PayrollPeriod p;
    p.calculationSnapshot = Json{{"source_labels", Json::array({"GPS odometer", "DDD file"})}, {"day_basis", "calendar"}};
    EXPECT_EQ(payrollEvidenceLines(p, Language::bulgarian),
        (QStringList{u"GPS километраж · DDD файл"_qs, u"Календарни дни"_qs}));
    // A label is translated only when the whole of it is known. "RangeGPS odometer" contains "GPS
    // odometer" and still has to stay as it is. Reasons are the user's own words and are not
    // translated.
    p.calculationSnapshot = Json{{"source_labels", Json::array({"RangeGPS odometer"})}, {"day_basis", "manual"}, {"manual_reason", "Sick leave"}};
    p.reviewReason = u"Checked the tachograph"_qs;
    EXPECT_EQ(payrollEvidenceLines(p, Language::bulgarian),
        (QStringList{u"RangeGPS odometer"_qs, u"Ръчно избрани дни"_qs, u"Sick leave"_qs, u"Checked the tachograph"_qs}));
    p.calculationSnapshot = Json{{"source_labels", Json::array({"Legacy DDD import", "GPS telemetry", "Unknown source", "RangeGPS API"})}};
    p.reviewReason.reset();
    EXPECT_EQ(payrollEvidenceLines(p, Language::bulgarian).value(0),
        u"Предишен DDD импорт · GPS телеметрия · Неизвестен източник · RangeGPS API"_qs);
    // Values of the wrong type are tolerated. Labels that are not an array read as no saved
    // source, a numeric reason is dropped, and an absent day basis reads as calendar days.
    p.calculationSnapshot = Json{{"source_labels", "odd"}, {"manual_reason", 5}};
    p.reviewReason.reset();
    EXPECT_EQ(payrollEvidenceLines(p, Language::english), (QStringList{u"No saved source information"_qs, u"Calendar days"_qs}));
    // An empty snapshot gives no lines at all, not even the "no saved source" one, which is kept
    // for a snapshot that has content.
    p.calculationSnapshot = Json::object();
    EXPECT_TRUE(payrollEvidenceLines(p, Language::english).isEmpty());

    PayrollPeriod draft;
    draft.requiresReview = true;
    EXPECT_TRUE(payslipReviewRequired(draft, PayrollStatus::approved));
    EXPECT_FALSE(payslipReviewRequired(draft, PayrollStatus::paid)) << "paying never asks for a review";
    // A recorded review moment is enough to end the requirement, although `requiresReview` itself
    // stays true.
    draft.reviewedAt = Instant::fromDateTime(QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(payslipReviewRequired(draft, PayrollStatus::approved));
}

TEST(PayslipCardTest, ABusyCardFadesTheIconOfItsFilledAction)
{
    auto window = testing::makeWindow(QSize(480, 400));
    PayrollPeriod payslip;
    payslip.periodStart = Instant::fromDateTime(QDate(2025, 3, 1).startOfDay());
    payslip.periodEnd = Instant::fromDateTime(QDate(2025, 3, 31).startOfDay());
    // The third argument makes the card busy, which disables its buttons. Both steps are offered
    // at once so that the disabled filled button can be measured against the surface while
    // Approve's icon is compared with the theme's primary colour.
    auto* card = new PayslipCard(payslip, u"Ivan Petrov"_qs, true, {.approve = true, .markPaid = true}, window.get());
    window->show();
    auto* markPaid = child<QPushButton>(card, "payslipMarkPaid");
    EXPECT_FALSE(markPaid->isEnabled());
    EXPECT_LE(testing::disabledIconOffOnSurface(markPaid), 9);
    EXPECT_EQ(testing::iconInk(child<QPushButton>(card, "payslipApprove")->icon(), 18), themeOf(card).scheme.primary.rgb());
}

// What of `dialog` scrolls sideways or is cut at its width, as text (empty when everything fits):
// a scroll area whose content needs more than its viewport, or a dialog narrower than its content.
std::string sidewaysOverflow(QDialog* dialog)
{
    // Pending layout requests are delivered first. Otherwise the widths below would be those from
    // before the last text or visibility change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    std::string out;
    if (dialog->minimumSizeHint().width() > dialog->width())
        out += "the dialog is " + std::to_string(dialog->width()) + " px wide for content of "
            + std::to_string(dialog->minimumSizeHint().width()) + " px; ";
    for (QAbstractScrollArea* area : dialog->findChildren<QAbstractScrollArea*>()) {
        // A hidden area is skipped, since the user cannot see it overflow and its layout may not
        // have been updated.
        if (!area->isVisible())
            continue;
        auto* scroll = qobject_cast<QScrollArea*>(area);
        // Only a QScrollArea with a widget can tell how much width its content needs. For other
        // scrolling widgets, such as a text edit, the need stays 0 and only a visible horizontal
        // bar counts against them.
        const int needs = scroll && scroll->widget() ? scroll->widget()->minimumSizeHint().width() : 0;
        // The second condition finds content that is cut without a bar, as happens when the
        // horizontal bar is switched off.
        if (area->horizontalScrollBar()->isVisible() || needs > area->viewport()->width())
            out += area->objectName().toStdString() + " scrolls sideways: its content needs " + std::to_string(needs)
                + " px of " + std::to_string(area->viewport()->width()) + "; ";
    }
    return out;
}

// The creation dialog's three pay lines show each label whole, in the current language, and
// their quantity fields stand in one column whatever the length of a line's label.
void expectPayLinesWhole(QDialog* dialog)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The first line sets the column, and each later one is compared with the line before it.
    std::optional<int> column;
    for (const char* name : {"payrollDaysLine", "payrollKmLine", "payrollDropoffsLine"}) {
        SCOPED_TRACE(name);
        auto* line = child<PayLineEditor>(dialog, name);
        // An ASSERT leaves only this helper; the calling test runs on, with the failure recorded.
        ASSERT_TRUE(line->sideBySide()) << line->width() << " px";
        testing::expectLabelsWhole(line);
        QLineEdit* quantity = line->quantityField();
        // The position is taken in the dialog's coordinates, because each line counts x from its
        // own left edge and those values could not be compared.
        const int x = quantity->mapTo(dialog, QPoint()).x();
        if (column) {
            EXPECT_EQ(x, *column) << "the quantity field out of line";
        }
        column = x;
    }
}

// Takes the place of the desktop, so no viewer starts during a test, and keeps the paths it was
// given for the test to look at.
class RecordingOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
    Result openFile(const QString& path) override
    {
        // The path is recorded before the outcome is decided, so a failed opening counts too. The
        // test without a viewer relies on this when it waits for a second entry.
        files << path;
        // As the desktop's opener says it when no viewer is installed.
        if (!succeeds)
            return {false, {}, TextPair{"no application opens this file", "няма приложение, което да отваря този файл"}};
        return {true, {}};
    }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    QStringList files;
    bool succeeds = true;
};

// Each test gets its own company with two workers and a signed-in account on the local backend. A
// test saves periods through the real saving code, shows the screen with `showScreen`, and then
// looks its widgets up by object name.
class PayrollScreenTest : public testing::PeopleBackendTest {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        // The company comes first, since signing in and both workers refer to its id.
        companyId = seed.createCompany(u"Payroll Screens"_qs);
        open(u"owner"_qs);
        ivan = newWorker(u"Ivan Petrov"_qs);
        maria = newWorker(u"Maria Ivanova"_qs);
    }

    // Signs a new member with the given role into the same company. It may be called again in the
    // middle of a test: periods saved earlier stay in the database, while the window and the
    // earlier account are gone and `showScreen` has to be called again.
    void open(const QString& role)
    {
        // The order matters: the screen uses the account and the account lives within the app, so
        // each goes before what it depends on.
        window.reset();
        account.reset();
        app.reset();
        // The client talks through this wrapper, so a test can later set `losing` and drop the
        // answer to one named procedure.
        http = std::make_shared<testing::LosingAnswerHttp>(buildBackendHttpClient(nullptr, testing::systemClock()));
        client = testing::newBackendClient(http);
        userId = seed.signInMember(*client, companyId, u"payroll-ui"_qs, u"Office"_qs, role);
        // The old cache holds a reference to the session, so it has to go before the session is
        // replaced on the next line.
        cache.reset();
        session = std::make_unique<DocumentSession>();
        session->begin(userId, companyId);
        cache = std::make_unique<DocumentCache>(*session, cacheFolder.path());
        std::vector<ProviderOverride> overrides;
        // The account's document storage is replaced by one built on this fixture's client,
        // session and cache. The callback keeps `this` and hands out references to these members,
        // so they have to outlive the account, which is why the account is reset first everywhere.
        overrides.push_back(companyDocumentStorageProvider.overrideWith([this](Ref&) {
            auto storage = std::make_unique<CompanyDocumentStorage>(*client, *session, userId, companyId);
            storage->setCache(cache.get());
            return storage;
        }));
        openAccount(std::move(overrides));
    }

    void TearDown() override
    {
        // Dialogs and popups still open, for example after a failed ASSERT, are closed while their
        // window and account still exist.
        if (window)
            testing::closeOpenSurfaces(window.get());
        window.reset();
        account.reset();
        app.reset();
        cache.reset();
        // The application's palette is shared by the whole process, so the light one is set again
        // for whichever test runs next.
        QApplication::setPalette(buildLightTheme().qpalette());
    }

    QString newWorker(const QString& name)
    {
        // The rates, 0.25 per kilometre and 40 per day, are the ones behind the amounts expected
        // in the creation tests. An empty id comes back when the insert returns no row.
        return seed.value(u"insert into public.workers (company_id, name, per_km_rate, per_day_rate) values ($1, $2, 0.25, 40) returning id::text"_qs,
                   nlohmann::json::array({companyId.toStdString(), name.toStdString()}))
            .value_or(QString());
    }

    // A period saved with its payslip the way the creation dialog saves one.
    PayrollPeriod save(const QString& worker, QDate start, QDate end, double total, bool complete, double deductions = 0)
    {
        // Half of the total goes to the days and half to the base, so the parts add up to it. With
        // `complete` false the period needs a review before approval, which the tests of the
        // review dialog depend on.
        PayrollCalculation c;
        c.workerId = worker;
        c.totalTrips = 3;
        c.totalDistance = 812.4;
        c.totalDropoffs = 5;
        c.totalDays = 20;
        c.dayEarnings = total / 2;
        c.baseEarnings = total / 2;
        c.totalEarnings = total;
        c.hasCompleteCoverage = complete;
        c.sourceLabels = {u"GPS odometer"_qs};
        c.snapshot = Json{{"version", 2}, {"has_complete_coverage", complete}, {"source_labels", Json::array({"GPS odometer", "DDD file"})},
            {"day_basis", "calendar"}};
        const PayrollSaveOutcome outcome = runTask(savePayrollPeriod(account->read(payslipStorageProvider),
            account->read(payrollRepositoryProvider), PayrollSaveRequest{c, testing::samplePdf(1), std::nullopt, worker, u"Ivan"_qs, start, end}));
        // A function that returns a value cannot use ASSERT, so a failed save is reported here
        // with its message and the period is read below all the same.
        EXPECT_EQ(outcome.result, PayrollSaveResult::created) << outcome.message.english().toStdString();
        // The save request has no deductions, so they are written to the row afterwards. The
        // returned period is the one from before this update; only the screen, which reads the
        // row, shows the net amount.
        if (deductions > 0)
            seed.value(u"update public.payroll_periods set deductions = $2 where id = $1 returning id::text"_qs,
                nlohmann::json::array({outcome.period->id.toStdString(), deductions}));
        return *outcome.period;
    }

    // Makes one step through the repository, as the screen would. A paid period is reached in two
    // calls, approved and then paid.
    void move(const PayrollPeriod& p, PayrollStatus status)
    {
        runTask(account->read(payrollRepositoryProvider).transitionPayrollStatus(p.id, status));
    }

    PayrollScreen* showScreen(QSize size = QSize(1024, 900), AppRouter* router = nullptr)
    {
        // Assigning the new window destroys the previous one with everything in it, so pointers
        // from an earlier screen are no longer valid after this call.
        window = testing::makeWindow(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        PageContext context;
        context.account = account.get();
        context.opener = &opener;
        context.router = router;
        auto* screen = new PayrollScreen(context, window.get());
        layout->addWidget(screen);
        // The host belongs to the window and is found again through `MessageHost::of`; without it
        // `message()` would be empty throughout.
        new MessageHost(window.get(), testing::systemClock());
        window->setAutoFillBackground(true);
        window->show();
        return screen;
    }

    QString tileValue(const char* name) const
    {
        // The screen builds its page again as data arrives, and an older tile of the same name may
        // still exist, so only a visible one counts. Empty text means that none is shown yet.
        for (PayrollSummaryTile* tile : window->findChildren<PayrollSummaryTile*>(QString::fromLatin1(name)))
            if (tile->isVisible())
                return tile->findChild<QLabel*>(u"payrollSummaryTileValue"_qs)->text();
        return {};
    }

    QList<PayslipCard*> cards() const
    {
        // Hidden cards are left out for the same reason as tiles. findChildren follows the order
        // in which children were added, so the tests read the first entry as the top card and the
        // last as the bottom one.
        QList<PayslipCard*> shown;
        for (PayslipCard* card : window->findChildren<PayslipCard*>())
            if (card->isVisible())
                shown << card;
        return shown;
    }

    PayslipCard* card(const QString& id) const
    {
        // Returns null while no card of that id is shown. Since a rebuild replaces the cards,
        // callers look a card up afresh after each change instead of keeping the pointer.
        for (PayslipCard* c : cards())
            if (c->property("payslipId").toString() == id)
                return c;
        return nullptr;
    }

    template<typename T>
    T* shown(const char* name) const
    {
        return testing::shownChild<T>(window.get(), name);
    }

    QString message() const
    {
        MessageHost* host = MessageHost::of(window.get());
        return host ? host->currentText() : QString();
    }

    void pictures(const QString& name, QWidget* target, const std::function<bool()>& ready)
    {
        testing::screenPictures(window.get(), name, target, ready);
    }

    void dialogPictures(const QString& name, const std::function<QDialog*()>& open)
    {
        testing::dialogPictures(window.get(), name, open);
    }

    // The signed-in client's transport, which can lose a procedure's answer.
    std::shared_ptr<testing::LosingAnswerHttp> http;
    testing::TempDir cacheFolder;
    // Members are destroyed in reverse order, so the cache, declared after the session and the
    // folder it uses, goes before both.
    std::unique_ptr<DocumentSession> session;
    std::unique_ptr<DocumentCache> cache;
    RecordingOpener opener;
    std::unique_ptr<QWidget> window;
    QString ivan;
    QString maria;
};

TEST_F(PayrollScreenTest, TilesFiltersEmptyStateApprovalAndPayment)
{
    // Net pay is 1000 - 25 = 975. The incomplete coverage is what makes this the period that asks
    // for a review.
    const PayrollPeriod march = save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, false, 25);
    const PayrollPeriod april = save(ivan, QDate(2025, 4, 1), QDate(2025, 4, 30), 500.5, true);
    const PayrollPeriod mariaMarch = save(maria, QDate(2025, 3, 1), QDate(2025, 3, 31), 300, true);
    move(mariaMarch, PayrollStatus::approved);
    move(mariaMarch, PayrollStatus::paid);

    PayrollScreen* screen = showScreen();
    // The owner's steps show once the membership is read, the workers' names once the workers are.
    ASSERT_TRUE(eventually([&] {
        // The number of cards alone is not enough: they appear before the rights and names are
        // known, and a press at that point could hit a card about to be replaced.
        if (cards().size() != 3 || !card(march.id)->findChild<QPushButton*>(u"payslipApprove"_qs))
            return false;
        auto* name = card(march.id)->findChild<QLabel*>(u"payslipWorkerName"_qs);
        return name && !name->text().isEmpty();
    }));
    EXPECT_EQ(tileValue("payrollTileTotal"), u"1,775.50 EUR"_qs) << "975 + 500.50 + 300";
    EXPECT_EQ(tileValue("payrollTileDraft"), u"2"_qs);
    EXPECT_EQ(tileValue("payrollTilePaid"), u"1"_qs);
    // Newest start first; the worker's name on each card; net pay after deductions.
    EXPECT_EQ(cards()[0]->property("payslipId").toString(), april.id);
    PayslipCard* marchCard = card(march.id);
    ASSERT_NE(marchCard, nullptr);
    EXPECT_EQ(child<QLabel>(marchCard, "payslipNet")->text(), u"975.00 EUR"_qs);
    EXPECT_EQ(child<QLabel>(marchCard, "payslipDeductions")->text(), u"-Deductions: 25.00 EUR"_qs);
    EXPECT_EQ(child<QLabel>(marchCard, "payslipWorkerName")->text(), u"Ivan Petrov"_qs);
    EXPECT_NE(marchCard->findChild<QPushButton*>(u"payslipApprove"_qs), nullptr);
    EXPECT_EQ(marchCard->findChild<QPushButton*>(u"payslipMarkPaid"_qs), nullptr);
    EXPECT_EQ(card(mariaMarch.id)->findChild<QPushButton*>(u"payslipApprove"_qs), nullptr) << "a paid card offers no step";
    EXPECT_NE(card(mariaMarch.id)->findChild<QPushButton*>(u"payslipOpenPdf"_qs), nullptr);
    // Wide: two tiles a row.
    auto* total = shown<PayrollSummaryTile>("payrollTileTotal");
    auto* tiles = shown<QWidget>("payrollTiles");
    // The width is polled because the tiles get their size only when the layout runs, after the
    // cards exist.
    ASSERT_TRUE(eventually([&] { return total->width() == payrollTileWidth(tiles->width()); }));
    EXPECT_LT(total->width(), tiles->width() / 2 + 1);
    pictures(u"payroll-screen"_qs, window.get(), [&] { return cards().size() == 3; });

    // The paid filter: the total follows it, the status counts do not.
    screen->setStatusFilter(PayrollStatus::paid);
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    EXPECT_EQ(tileValue("payrollTileTotal"), u"300.00 EUR"_qs);
    EXPECT_EQ(tileValue("payrollTileDraft"), u"2"_qs);
    // A worker with no paid period: the empty state clears both filters.
    screen->setWorkerFilter(ivan);
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("payrollEmpty") != nullptr; }));
    // This wording belongs to an active filter. A company without any period gets "No payroll
    // periods found" and an offer to create one instead.
    EXPECT_EQ(shown<QLabel>("payrollEmptyTitle")->text(), u"No results found"_qs);
    EXPECT_EQ(shown<QLabel>("payrollEmptyHint")->text(), u"Clear Filters"_qs);
    EXPECT_EQ(shown<QLabel>("payrollWorkerChip")->text(), u"Ivan Petrov"_qs);
    pictures(u"payroll-empty-filtered"_qs, window.get(), [&] { return shown<QWidget>("payrollEmpty") != nullptr; });
    click(shown<QPushButton>("payrollEmptyClear"));
    ASSERT_TRUE(eventually([&] { return cards().size() == 3; }));

    // Approve with the review: a second press while its dialog is open does nothing.
    click(card(march.id)->findChild<QPushButton*>(u"payslipApprove"_qs));
    PayslipStatusDialog* dialog = eventuallyShown<PayslipStatusDialog>(u"payslipStatusDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    // The step is requested directly, as a second press would do it, and has to find the period
    // already pending.
    screen->changeStatus(march, PayrollStatus::approved);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChildren<PayslipStatusDialog*>().size(), 1);
    EXPECT_EQ(child<QLabel>(dialog, "payslipReviewSources")->text(), u"GPS odometer · DDD file"_qs);
    EXPECT_EQ(child<QLabel>(dialog, "payslipReviewQuantities")->text(), u"days: 20 · KM: 812.40 · Dropoffs: 5"_qs);
    auto* confirm = child<QPushButton>(dialog, "payslipStatusConfirm");
    EXPECT_FALSE(confirm->isEnabled());
    child<QPlainTextEdit>(dialog, "payslipReviewReason")->setPlainText(u"   "_qs);
    EXPECT_FALSE(confirm->isEnabled()) << "blanks are no reason";
    child<QPlainTextEdit>(dialog, "payslipReviewReason")->setPlainText(u"  Matched the tachograph  "_qs);
    ASSERT_TRUE(confirm->isEnabled());
    dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"payslip-status-review-light-en.png"_qs));
    click(confirm);
    ASSERT_TRUE(eventually([&] { return message() == u"Updated successfully"_qs; }, 10000));
    // The reason is stored without the blanks around it.
    EXPECT_EQ(stored(u"select status || '|' || review_reason from public.payroll_periods where id = $1"_qs, march.id),
        u"approved|Matched the tachograph"_qs);
    // After the approval the list is read again and the card is a new one. The next press has to
    // wait until that card offers its following step.
    ASSERT_TRUE(eventually([&] { return card(march.id) && card(march.id)->findChild<QPushButton*>(u"payslipMarkPaid"_qs); }));

    // Paying asks without the review part.
    click(card(march.id)->findChild<QPushButton*>(u"payslipMarkPaid"_qs));
    dialog = eventuallyShown<PayslipStatusDialog>(u"payslipStatusDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_TRUE(child<QPushButton>(dialog, "payslipStatusConfirm")->isEnabled());
    click(child<QPushButton>(dialog, "payslipStatusConfirm"));
    // The row is polled and not the message, since the approval's message may still be on screen
    // and would end the wait too early.
    ASSERT_TRUE(eventually([&] { return stored(u"select status::text from public.payroll_periods where id = $1"_qs, march.id) == u"paid"_qs; }, 10000));
    ASSERT_TRUE(eventually([&] { return tileValue("payrollTilePaid") == u"2"_qs; }));

    // Opening the saved payslip goes through the document cache to the system's viewer.
    click(card(march.id)->findChild<QPushButton*>(u"payslipOpenPdf"_qs));
    ASSERT_TRUE(eventually([&] { return opener.files.size() == 1; }, 10000));
    EXPECT_TRUE(opener.files[0].endsWith(u".pdf"_qs));
    // No viewer for PDF files: the screen says so, as the opener words it (not a file to ask an
    // administrator about).
    opener.succeeds = false;
    // Messages wait in a queue, so each one has to be dismissed before the next text can be told
    // apart. The count bounds the loop in case a message does not go away.
    for (int shown = 0; shown < 10 && !message().isEmpty(); ++shown)
        MessageHost::of(window.get())->dismissCurrent();
    // The button is looked up on each try, because the card may have been replaced since the
    // payment.
    const auto openButton = [&] { return card(march.id) ? card(march.id)->findChild<QPushButton*>(u"payslipOpenPdf"_qs) : nullptr; };
    ASSERT_TRUE(eventually([&] { return openButton() && openButton()->isEnabled(); }));
    click(openButton());
    ASSERT_TRUE(eventually([&] { return opener.files.size() == 2; }, 10000));
    EXPECT_TRUE(eventually([&] { return message() == u"The payslip could not be opened: no application opens this file."_qs; }))
        << message().toStdString();
    opener.succeeds = true;

    // The callback opens a new dialog for each picture, so every theme and language is shown from
    // the start and not by switching an open dialog.
    dialogPictures(u"payslip-status"_qs, [&]() -> QDialog* {
        auto* d = new PayslipStatusDialog(april, {"Approve", "Одобри"}, true, screen);
        d->show();
        return d;
    });
}

// Opened over another page, the payroll and advances screens lead with the back arrow to it; in a
// compact window the payroll page keeps to the window's width.
// A sign-out while the status question is open: once it is confirmed, the screen (still shown)
// writes nothing and reads nothing of the ended account.
TEST_F(PayrollScreenTest, AStatusConfirmedAfterTheAccountEndedChangesNothing)
{
    // The period's month, whether it needs no review and was approved, the step's button, and the
    // status and review reason the period keeps.
    struct Case {
        // An approval and a payment are both tried, since only the approval carries a review
        // reason. `stays` joins the status and the reason with "|", so "draft|" means still a
        // draft and no reason written.
        const char* what;
        int month;
        bool complete, approved;
        const char *button, *stays;
    };
    const Case cases[] = {
        {"an approval with its review", 3, false, false, "payslipApprove", "draft|"},
        {"a payment", 4, true, true, "payslipMarkPaid", "approved|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous pass ended its account, so each pass signs in again. The periods lie in
        // different months, which keeps the second from overlapping the first.
        open(u"owner"_qs);
        const QDate start(2025, c.month, 1);
        // The end is the last day of the month: 1 March plus a month is 1 April, less a day 31
        // March.
        const PayrollPeriod period = save(ivan, start, start.addMonths(1).addDays(-1), 1000, c.complete);
        if (c.approved)
            move(period, PayrollStatus::approved);
        showScreen();
        ASSERT_TRUE(eventually([&] { return card(period.id) && card(period.id)->findChild<QPushButton*>(QString::fromLatin1(c.button)); }));
        click(card(period.id)->findChild<QPushButton*>(QString::fromLatin1(c.button)));
        PayslipStatusDialog* dialog = eventuallyShown<PayslipStatusDialog>(u"payslipStatusDialog"_qs);
        ASSERT_NE(dialog, nullptr);
        // Only the approval's dialog has this field. Without a reason its confirm button would
        // stay disabled and the test would prove nothing.
        if (auto* reason = dialog->findChild<QPlainTextEdit*>(u"payslipReviewReason"_qs))
            reason->setPlainText(u"Matched the tachograph"_qs);
        // The screen settled: no build of it is due when the account ends.
        ASSERT_TRUE(testing::untilStill(window.get()));
        // This is the reverse of the usual order on purpose: the account ends while the screen and
        // its dialog are still shown, as at a sign-out.
        account.reset();
        auto* confirm = child<QPushButton>(dialog, "payslipStatusConfirm");
        ASSERT_TRUE(confirm->isEnabled());
        click(confirm);
        // The dialog still closes on confirmation; what must not happen is the write behind it.
        ASSERT_TRUE(eventually([&] { return !shown<PayslipStatusDialog>("payslipStatusDialog"); }));
        // Time for a step that was sent to reach the backend: none may.
        QTest::qWait(300);
        EXPECT_EQ(stored(u"select status || '|' || coalesce(review_reason, '') from public.payroll_periods where id = $1"_qs, period.id),
            QString::fromLatin1(c.stays));
        // Whatever is left open is closed before the next pass destroys this window.
        testing::closeOpenSurfaces(window.get());
    }
}

TEST_F(PayrollScreenTest, TheBackArrowLeadsOnlyOverAnotherPage)
{
    save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, true);
    // A fake sign-in is enough, because the router only needs to know the user to let its routes
    // through.
    testing::FakeRouterAuth auth;
    auth.user = userId;
    AppRouter router(quorvane::testing::appRouteTable(), auth);
    // `go` replaces the whole stack and `push` adds to it. After `go` the payroll page stands
    // alone, so it has no back arrow.
    router.go(u"/people/payroll"_qs);
    PayrollScreen* first = showScreen(QSize(1024, 900), &router);
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    EXPECT_EQ(first->findChild<QToolButton*>(u"route-pop-back-button"_qs), nullptr) << "nothing to go back to";

    // Now the payroll page lies over "/people", and the arrow has a page to return to.
    router.go(u"/people"_qs);
    router.push(u"/people/payroll"_qs);
    // Built before it is placed, as the shell builds its pages, at a widget's first size.
    window = testing::makeWindow(QSize(560, 900));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    PageContext pushedContext;
    pushedContext.account = account.get();
    pushedContext.opener = &opener;
    pushedContext.router = &router;
    // Built without a parent, the screen cannot take its size from the window. Adding it to the
    // layout on the next line gives it its parent and owner.
    auto* pushed = new PayrollScreen(pushedContext);
    column->addWidget(pushed);
    window->show();
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    QToolButton* back = nullptr;
    // The pointer is assigned inside the condition, so it ends up at the button shown in the last,
    // successful look-up.
    ASSERT_TRUE(eventually([&] { return (back = shown<QToolButton>("route-pop-back-button")) != nullptr; }));
    EXPECT_EQ(back->toolTip(), u"Back"_qs);
    EXPECT_EQ(window->width(), 560);
    // The shell lays a new page out beside its wide side navigation first: a page wanting more
    // than the rest of a compact window would widen it.
    PayrollScreen unplaced(pushedContext);
    // The screen outside any window has no parent to take a theme from, so it gets the window's
    // before its size is measured.
    applyTheme(themeOf(window.get()), &unplaced);
    ASSERT_NE(unplaced.findChild<QToolButton*>(u"route-pop-back-button"_qs), nullptr);
    EXPECT_EQ(unplaced.findChild<QLabel*>(u"payrollTitle"_qs)->text(), u"Payroll Reports"_qs) << "built at a new widget's width";
    // The limit is what remains of a 560 px window beside the expanded side navigation.
    EXPECT_LE(unplaced.minimumSizeHint().width(), 560 - navigationMetrics::sideExpandedWidth);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/people"_qs);

    PageContext context;
    context.account = account.get();
    context.router = &router;
    router.push(u"/people/advances"_qs);
    auto* advances = new AdvancesScreen(context, window.get());
    window->layout()->addWidget(advances);
    // The search starts from the advances screen and not from the window, because the payroll
    // screen is still in the same window with a button of the same name.
    ASSERT_TRUE(eventually([&] { return (back = advances->findChild<QToolButton*>(u"route-pop-back-button"_qs)) != nullptr; }));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/people"_qs);
    // One press removed the one pushed page, leaving "/people" alone on the stack.
    EXPECT_FALSE(router.canPop());
}

// Years of periods: the list shows its first page, reads the next as it is scrolled to its end,
// and the tiles count and sum every period from the first; a reload keeps as many cards as shown.
TEST_F(PayrollScreenTest, TheListReadsItsPagesAsItScrollsWithTilesOfEveryPeriod)
{
    // 130 months of Ivan, 100.00 EUR net each (110 less 10 on every other month), a third of them drafts.
    seed.exec(u"insert into public.payroll_periods (worker_id, company_id, period_start, period_end, total_earnings, deductions, status) "
              "select $1::uuid, $2::uuid, d, (d + interval '1 month' - interval '1 day')::date, "
              "case when n % 2 = 0 then 110 else 100 end, case when n % 2 = 0 then 10 else 0 end, "
              "(array['draft', 'approved', 'paid'])[1 + n % 3] "
              "from generate_series(1, 130) n, lateral (select ('2015-01-01'::date + (n - 1) * interval '1 month')::date as d) day"_qs,
        nlohmann::json::array({ivan.toStdString(), companyId.toStdString()}));
    PayrollScreen* screen = showScreen(QSize(1024, 900));
    // Settled: the membership and the workers' names read (each builds the page again).
    ASSERT_TRUE(eventually([&] {
        // Exactly one page of cards shows at first, although 130 periods exist.
        if (cards().size() != PayrollRepository::kPageRows)
            return false;
        auto* name = cards()[0]->findChild<QLabel*>(u"payslipWorkerName"_qs);
        return name && !name->text().isEmpty() && account->read(currentCompanyMemberProvider).hasValue() &&
               account->read(workersListProvider).hasValue();
    }, 20000));
    // Time for a further page to be asked before any scroll: none may (the page count below).
    QTest::qWait(300);
    // Every month nets 100, either 100 or 110 - 10, so 130 of them make 13,000.00. The sum has to
    // come from the backend, since the cards read so far could not give it.
    ASSERT_TRUE(eventually([&] { return tileValue("payrollTileTotal") == u"13,000.00 EUR"_qs; }));
    EXPECT_EQ(child<QLabel>(shown<PayrollSummaryTile>("payrollTileTotal"), "payrollSummaryTileSubtitle")->text(), u"130 payroll"_qs);
    // The status follows n modulo 3 for n from 1 to 130: 43 numbers divide evenly (draft), 44
    // leave 1 (approved) and 43 leave 2 (paid).
    EXPECT_EQ(tileValue("payrollTileDraft"), u"43"_qs);
    EXPECT_EQ(tileValue("payrollTileApproved"), u"44"_qs);
    EXPECT_EQ(tileValue("payrollTilePaid"), u"43"_qs);

    // The guarded pointer turns null if the list is destroyed. The check further down uses this to
    // prove that pages are added to the same list.
    QPointer<QScrollArea> list = shown<QScrollArea>("payrollList");
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    // The maximum is read on each call because it grows with every page that is added.
    const auto scrollToEnd = [&] { bar->setValue(bar->maximum()); };
    EXPECT_EQ(cards().size(), PayrollRepository::kPageRows) << "nothing more before the user scrolls";
    scrollToEnd();
    ASSERT_TRUE(eventually([&] { return cards().size() == 2 * PayrollRepository::kPageRows; }, 20000));
    EXPECT_GT(bar->value(), 0) << "the list stays where the user scrolled";
    // The user scrolls on to the new end once the cards are laid out.
    ASSERT_TRUE(eventually([&] {
        // Scrolling is repeated within the wait: right after a page arrives the bar's maximum is
        // still the old one, and a single jump could stop short of the new end.
        scrollToEnd();
        return cards().size() == 130;
    }, 20000));
    scrollToEnd();
    // Time for another page to be asked at the end: none may past the last row.
    QTest::qWait(200);
    EXPECT_EQ(cards().size(), 130);
    ASSERT_TRUE(list) << "read on in place, never built again";
    // Oldest last, no card twice.
    QSet<QString> ids;
    // A set keeps an id once, so a card shown twice, or a row skipped between pages, would leave
    // fewer than 130.
    for (PayslipCard* c : cards())
        ids.insert(c->property("payslipId").toString());
    EXPECT_EQ(ids.size(), 130);
    const QString oldest = seed.value(u"select id::text from public.payroll_periods where worker_id = $1 order by period_start limit 1"_qs,
                                  nlohmann::json::array({ivan.toStdString()}))
                               .value_or(QString());
    EXPECT_EQ(cards().back()->property("payslipId").toString(), oldest);

    // The oldest draft, on the third page, is approved; the reload reads on to every card shown and
    // leaves the list where it was.
    bar->setValue(bar->maximum() / 2);
    // The position is read back from the bar, so the later comparison uses the value that was
    // really set.
    const int place = bar->value();
    ASSERT_GT(place, 0);
    // The change goes straight to the database, so the screen can only learn of it by reading
    // again. The oldest draft is the third month, near the end of the last page, and a reload of
    // the first page alone would not show it.
    const QString oldestDraft = seed.value(u"update public.payroll_periods set status = 'approved' where id = (select id from "
                                           "public.payroll_periods where worker_id = $1 and status = 'draft' order by period_start limit 1) "
                                           "returning id::text"_qs,
                                        nlohmann::json::array({ivan.toStdString()}))
                                    .value_or(QString());
    screen->reloadPeriods();
    // Three pages read again and 130 cards built: seconds on a loaded machine. Each card shows once,
    // also where the list was built again while it read on.
    ASSERT_TRUE(eventually([&] {
        return cards().size() == 130 && card(oldestDraft) && card(oldestDraft)->findChild<QPushButton*>(u"payslipMarkPaid"_qs);
    }, 20000)) << cards().size() << " cards, the approved one " << (card(oldestDraft) ? "shown" : "not shown")
               << (card(oldestDraft) && card(oldestDraft)->findChild<QPushButton*>(u"payslipMarkPaid"_qs) ? " with" : " without")
               << " its Mark Paid";
    // One draft became approved: 44 + 1 = 45.
    EXPECT_EQ(tileValue("payrollTileApproved"), u"45"_qs);
    // The list is looked up again here, because the reload may have built a new one, and its
    // position is restored only once the cards are laid out.
    EXPECT_TRUE(eventually([&] { return shown<QScrollArea>("payrollList")->verticalScrollBar()->value() == place; }))
        << shown<QScrollArea>("payrollList")->verticalScrollBar()->value() << " of " << place;

    // The status filter is the backend's: its first page, its own total.
    screen->setStatusFilter(PayrollStatus::draft);
    // 43 drafts less the approved one leave 42, at 100.00 each 4,200.00. Waiting for both count
    // and total avoids reading the old total beside the new cards.
    ASSERT_TRUE(eventually([&] { return cards().size() == 42 && tileValue("payrollTileTotal") == u"4,200.00 EUR"_qs; }));
    for (PayslipCard* c : cards())
        EXPECT_NE(c->findChild<QPushButton*>(u"payslipApprove"_qs), nullptr) << "drafts only";
}

TEST_F(PayrollScreenTest, NarrowTilesAndCardsStack)
{
    save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, true);
    showScreen(QSize(400, 800));
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    // The list is built again once the member's rights and the workers are read: each check finds
    // the shown views afresh.
    const auto tileTakesTheWidth = [&] {
        // Either widget may be absent for a moment while the page is rebuilt, so the condition
        // fails quietly and is tried again.
        auto* total = shown<PayrollSummaryTile>("payrollTileTotal");
        auto* tiles = shown<QWidget>("payrollTiles");
        return total && tiles && total->width() == tiles->width();
    };
    ASSERT_TRUE(eventually(tileTakesTheWidth)) << "below 680 px a tile takes the whole width";
    // The narrow page uses the short title; a wide one reads "Payroll Reports".
    EXPECT_EQ(shown<QLabel>("payrollTitle")->text(), u"Payroll"_qs);
    // Below 420 px the total block stands under the amount lines.
    ASSERT_TRUE(eventually([&] { return cards().size() == 1 && cards()[0]->width() < kPayslipAmountsSideBySide; }));
    PayslipCard* c = cards()[0];
    // Both heights are measured from the top of the same card, since the labels may sit in
    // different inner containers.
    EXPECT_GT(child<QLabel>(c, "payslipNet")->mapTo(c, QPoint()).y(), child<QLabel>(c, "payslipBase")->mapTo(c, QPoint()).y());
    // The tiles fit beside the list's own scroll bar: nothing scrolls sideways.
    const auto fits = [&] {
        // The vertical bar must be visible for this to count: it takes width from the viewport,
        // and that is the case in which the content could become too wide.
        auto* list = shown<QScrollArea>("payrollList");
        return list && list->verticalScrollBar()->isVisible() && list->widget()->width() <= list->viewport()->width()
            && !list->horizontalScrollBar()->isVisible() && tileTakesTheWidth();
    };
    // The text behind `<<` is built only when the expectation fails, so it describes the sizes at
    // the moment of failure.
    EXPECT_TRUE(eventually(fits)) << [&] {
        auto* list = shown<QScrollArea>("payrollList");
        return list ? std::to_string(list->widget()->width()) + " px of content in a " + std::to_string(list->viewport()->width())
                + " px list, its scroll bar " + (list->verticalScrollBar()->isVisible() ? "shown" : "hidden")
                    : std::string("no list shown");
    }();
    pictures(u"payroll-screen-narrow"_qs, window.get(), [&] { return cards().size() == 1; });
}

TEST_F(PayrollScreenTest, MembersAreOfferedNoApprovalOrPayment)
{
    const PayrollPeriod draft = save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, true);
    const PayrollPeriod approved = save(ivan, QDate(2025, 4, 1), QDate(2025, 4, 30), 1000, true);
    // Both periods are prepared while the owner is signed in. The account then changes to a plain
    // member, who sees one card per status.
    move(approved, PayrollStatus::approved);
    open(u"member"_qs);
    showScreen();
    // The membership has to be read first. Until then the steps are hidden from everybody, and
    // finding no buttons would prove nothing about the role.
    ASSERT_TRUE(eventually([&] { return cards().size() == 2 && account->read(currentCompanyMemberProvider).hasValue(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(eventually([&] { return card(draft.id) != nullptr; }));
    EXPECT_EQ(card(draft.id)->findChild<QPushButton*>(u"payslipApprove"_qs), nullptr);
    EXPECT_EQ(card(approved.id)->findChild<QPushButton*>(u"payslipMarkPaid"_qs), nullptr);
    // Opening the payslip is not tied to the role, so a member keeps it.
    EXPECT_NE(card(draft.id)->findChild<QPushButton*>(u"payslipOpenPdf"_qs), nullptr);
}

TEST_F(PayrollScreenTest, DetailShowsEvidenceAndThePayslipPreview)
{
    const PayrollPeriod march = save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, false);
    PayrollScreen* screen = showScreen();
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));
    // The language changes while the screen is shown, so the test waits for a translated status
    // before it opens the detail.
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] { return !cards().isEmpty() && cards()[0]->findChild<QLabel*>(u"payslipStatusChip"_qs)->text() == u"Чернова"_qs; }));
    // A press near the corner lands on the card itself and not on one of its buttons, and so opens
    // the detail.
    QTest::mouseClick(cards()[0], Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    PayrollPeriodDetailDialog* detail = eventuallyShown<PayrollPeriodDetailDialog>(u"payrollPeriodDetailDialog"_qs);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(child<QLabel>(detail, "payrollDetailWorker")->text(), u"Служител: Ivan Petrov"_qs);
    QStringList evidence;
    for (QLabel* line : detail->findChildren<QLabel*>(u"payrollEvidenceLine"_qs))
        evidence << line->text();
    EXPECT_EQ(evidence, (QStringList{u"GPS километраж · DDD файл"_qs, u"Календарни дни"_qs}));
    // The notice is there because the period was saved with incomplete coverage.
    EXPECT_NE(detail->findChild<QLabel*>(u"payrollDetailReviewNotice"_qs), nullptr);
    auto* payslip = child<QStackedWidget>(detail, "payrollDetailPayslip");
    // The payslip's area goes through several pages, among them one while the link is being
    // signed. The preview can be relied on only once the ready page is current.
    ASSERT_TRUE(eventually([&] { return payslip->currentWidget()->objectName() == u"payrollPayslipReady"_qs; }, 10000));
    auto* preview = child<QPdfView>(detail, "payrollPayslipPreview");
    // The saved file was a sample of one page, so one page shows that this document was loaded.
    ASSERT_TRUE(eventually([&] { return preview->document()->pageCount() == 1; }));
    detail->grab().save(QDir(testing::screenshotDir()).filePath(u"payroll-detail-light-bg.png"_qs));
    // Approve closes the detail and asks for the review.
    click(child<QPushButton>(detail, "payrollDetailApprove"));
    auto* question = eventuallyShown<PayslipStatusDialog>(u"payslipStatusDialog"_qs);
    ASSERT_NE(question, nullptr);
    // The period stays pending as long as the question is open, which keeps a second step from
    // starting. Rejecting the question has to release it, or the card would remain blocked.
    EXPECT_TRUE(screen->isPending(march.id));
    question->reject();
    ASSERT_TRUE(eventually([&] { return !screen->isPending(march.id); }));
    AppStrings::setScope(window.get(), Language::english);

    dialogPictures(u"payroll-detail"_qs, [&]() -> QDialog* {
        // The services point into the account and the fixture, both of which outlive the dialog.
        PayrollPeriodDetailDialog::Services services{&account->read(companyDocumentStorageProvider),
            &account->read(documentFileSourceProvider), &opener};
        auto* d = new PayrollPeriodDetailDialog(march, u"Ivan Petrov"_qs, false, services, [] {}, [] {}, screen);
        d->show();
        auto* stack = d->findChild<QStackedWidget*>(u"payrollDetailPayslip"_qs);
        // The picture waits until signing is over, whatever follows it, so that it does not show
        // the passing state.
        eventually([&] { return stack->currentWidget()->objectName() != u"payrollPayslipSigning"_qs; }, 10000);
        return d;
    });
}

// The saved payslip's tile names the file as the period keeps its name; the stored object's name,
// a random id and "_" in front of it, shows only for a period that keeps no name.
TEST_F(PayrollScreenTest, ThePayslipTileNamesTheFileAsThePeriodKeepsItsName)
{
    const PayrollPeriod march = save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, false);
    // The name comes from the "Ivan" given to the save, not from the worker's full name "Ivan
    // Petrov". This lets the test tell the kept name from one made up for display.
    ASSERT_EQ(march.pdfFileName, std::optional<QString>(u"payroll_Ivan_20250301_20250331.pdf"_qs));
    const QString path = march.pdfStoragePath.value_or(QString());
    const QString objectName = path.mid(path.lastIndexOf(u'/') + 1);
    ASSERT_TRUE(objectName.endsWith(u"_payroll_Ivan_20250301_20250331.pdf"_qs)) << path.toStdString();
    // Only this copy loses its name; the row and the stored file stay as they were, so the file
    // itself can still be loaded.
    PayrollPeriod unnamed = march;
    unnamed.pdfFileName.reset();
    PayrollScreen* screen = showScreen();

    struct Case {
        const char* what;
        PayrollPeriod period;
        QString title;
        QString fileName;
    };
    // Without a kept name the title falls back to the worker's name with ".pdf", and the line
    // below it to the stored object's name.
    const QList<Case> cases{
        {"a kept name", march, u"payroll_Ivan_20250301_20250331.pdf"_qs, u"payroll_Ivan_20250301_20250331.pdf"_qs},
        {"no kept name", unnamed, u"Ivan Petrov.pdf"_qs, objectName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PayrollPeriodDetailDialog::Services services{&account->read(companyDocumentStorageProvider),
            &account->read(documentFileSourceProvider), &opener};
        // The guarded pointer covers both ways the dialog can end: if closing it already destroyed
        // it, the `delete` at the end of the pass acts on null and does nothing.
        QPointer<PayrollPeriodDetailDialog> detail =
            new PayrollPeriodDetailDialog(c.period, u"Ivan Petrov"_qs, false, services, [] {}, [] {}, screen);
        detail->show();
        auto* payslip = child<QStackedWidget>(detail.data(), "payrollDetailPayslip");
        ASSERT_TRUE(eventually([&] { return payslip->currentWidget()->objectName() == u"payrollPayslipReady"_qs; }, 10000));
        auto* tile = child<QWidget>(detail.data(), "payrollPayslipTile");
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(child<QLabel>(tile, "documentTileTitle")->text(), c.title);
        auto* name = child<QLabel>(tile, "documentTileName");
        // The label may be shortened to fit, so the whole name has to be available in the tooltip.
        EXPECT_EQ(name->toolTip(), plainToolTip(c.fileName));
        EXPECT_EQ(name->text(), shortDocumentName(c.fileName));
        detail->close();
        delete detail;
    }
}

TEST_F(PayrollScreenTest, ACreatedPeriodIsListedAndAnOverlapKeepsTheDialog)
{
    testing::TempDir exports;
    PayrollScreen* screen = showScreen();
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("payrollEmpty") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("payrollEmptyTitle")->text(), u"No payroll periods found"_qs);
    pictures(u"payroll-empty"_qs, window.get(), [&] { return shown<QWidget>("payrollEmpty") != nullptr; });
    click(shown<QPushButton>("payrollEmptyCreate"));
    CreatePayrollPeriodDialog* dialog = eventuallyShown<CreatePayrollPeriodDialog>(u"createPayrollPeriodDialog"_qs);
    ASSERT_NE(dialog, nullptr);
    // Fresh: the last 30 days, the GPS source, no export.
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    EXPECT_EQ(dialog->form().periodEnd(), today);
    EXPECT_EQ(dialog->form().periodStart(), today.addDays(-30));
    EXPECT_EQ(child<QLabel>(dialog, "createPayrollNotice")->text(), u"Select a worker and calculate earnings before saving payroll."_qs);
    EXPECT_TRUE(child<QPushButton>(dialog, "createPayrollSourceGps")->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollExport")->isVisible());
    // There is nothing to calculate before a worker is chosen.
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollCalculate")->isEnabled());
    dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"payroll-create-fresh-light-en.png"_qs));

    auto* workers = child<QComboBox>(dialog, "createPayrollWorker");
    ASSERT_TRUE(eventually([&] { return workers->count() == 2; }));
    const int at = workers->findData(ivan);
    workers->setCurrentIndex(at);
    // QComboBox emits `activated` only for a user's choice and not for setCurrentIndex, so the
    // signal is sent by hand to make the dialog take the worker.
    emit workers->activated(at);
    EXPECT_EQ(child<QLabel>(dialog, "createPayrollRateKm")->text(), u"€0.25/km"_qs);
    click(child<QPushButton>(dialog, "createPayrollSourceTachograph"));
    dialog->form().setDates(QDate(2025, 3, 1), QDate(2025, 3, 31));
    click(child<QPushButton>(dialog, "createPayrollCalculate"));
    // Both parts are needed: the result must be there and the run must be over, or the buttons
    // checked next would still be in their busy state.
    ASSERT_TRUE(eventually([&] { return dialog->form().calculation() && !dialog->form().busy(); }, 15000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(child<QWidget>(dialog, "createPayrollReview")->isVisible());
    EXPECT_FALSE(child<QLabel>(dialog, "createPayrollNotice")->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "createPayrollNoEvidence")->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollConfirmTruck")->isVisible()) << "offered with the GPS source only";
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollCreate")->isEnabled()) << "no kilometres yet";
    // March has 31 calendar days, and 31 × 40 = 1,240.00.
    EXPECT_EQ(child<QLineEdit>(dialog, "payrollDaysQuantity")->text(), u"31"_qs);
    EXPECT_EQ(child<QLabel>(dialog, "payrollDaysTotal")->text(), u"= 1,240.00 EUR"_qs);
    expectPayLinesWhole(dialog);

    // Movement days need the worker's truck; a count is movement evidence only.
    auto* movement = child<QPushButton>(dialog, "createPayrollMovementDays");
    EXPECT_EQ(movement->text(), u"Vehicle movement days"_qs);
    ASSERT_TRUE(movement->isEnabled());
    click(movement);
    ASSERT_TRUE(eventually([&] { return message() == u"Worker has no assigned truck"_qs; }));
    MessageHost::of(window.get())->dismissCurrent();
    EXPECT_FALSE(child<QLabel>(dialog, "createPayrollMovement")->isVisible());
    // Ivan has no truck to count days for, so the count is put into the inputs directly and
    // `refresh` makes the dialog show it.
    dialog->form().inputs.vehicleMovementDays = 12;
    dialog->refresh();
    EXPECT_EQ(child<QLabel>(dialog, "createPayrollMovement")->text(),
        u"Vehicle moved on 12 days. This is movement evidence for the current vehicle, not driver attendance; payable days "
        "remain unchanged."_qs);
    EXPECT_EQ(child<QLineEdit>(dialog, "payrollDaysQuantity")->text(), u"31"_qs) << "the payable days stay";
    QCoreApplication::processEvents();
    dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"payroll-create-movement-light-en.png"_qs));

    // A changed tachograph link makes the tachograph calculation stale.
    EXPECT_EQ(child<QPushButton>(dialog, "createPayrollCalculate")->text(), u"Calculate"_qs);
    // Links between tachograph data and workers have changed somewhere in the account. The dialog
    // only watches the revision, so raising it is enough to make the result stale.
    bumpRevision(*account, tachoLinkRevisionProvider);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QPushButton>(dialog, "createPayrollCalculate")->text(), u"Recalculate"_qs);
    EXPECT_EQ(child<QLabel>(dialog, "createPayrollNotice")->text(),
        u"Calculation inputs or tachograph links changed. Recalculate salary before creating this payroll."_qs);
    EXPECT_FALSE(dialog->form().inputs.vehicleMovementDays) << "the count belonged to the earlier inputs";
    click(child<QPushButton>(dialog, "createPayrollCalculate"));
    // The stale result stays in place while the new run is under way, so the test waits for the
    // recalculation flag to clear and not just for a calculation to exist.
    ASSERT_TRUE(eventually([&] { return !dialog->form().needsRecalculation() && !dialog->form().busy(); }, 15000));
    QCoreApplication::processEvents();

    // Typed kilometres are an adjustment: Create waits for a reason.
    auto* km = child<QLineEdit>(dialog, "payrollKmQuantity");
    km->setFocus();
    // No evidence was found and the field is empty, so the typed digits are its whole content.
    QTest::keyClicks(km, u"1200"_qs);
    EXPECT_TRUE(child<QWidget>(dialog, "createPayrollReason")->isVisible());
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollCreate")->isEnabled());
    // Key by key: "-" is refused, the first "," and "5" are taken, the second "," is refused. What
    // remains is "1200,5".
    QTest::keyClicks(km, u"-,5,"_qs);
    EXPECT_EQ(km->text(), u"1200,5"_qs) << "no sign, one separator";
    child<QPlainTextEdit>(dialog, "createPayrollReason")->setPlainText(u"Odometer photos"_qs);
    ASSERT_TRUE(child<QPushButton>(dialog, "createPayrollCreate")->isEnabled());
    // 1200.5 × 0.25 = 300.125, rounded to 300.13.
    EXPECT_EQ(child<QLabel>(dialog, "payrollKmTotal")->text(), u"= 300.13 EUR"_qs);
    dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"payroll-create-adjusted-light-en.png"_qs));

    // A changed period asks for a new calculation.
    dialog->form().setDates(QDate(2025, 3, 1), QDate(2025, 3, 30));
    child<QPlainTextEdit>(dialog, "createPayrollReason")->setPlainText(u"Odometer photos."_qs);
    EXPECT_EQ(child<QPushButton>(dialog, "createPayrollCalculate")->text(), u"Recalculate"_qs);
    EXPECT_FALSE(child<QPushButton>(dialog, "createPayrollCreate")->isEnabled());
    click(child<QPushButton>(dialog, "createPayrollCalculate"));
    ASSERT_TRUE(eventually([&] { return !dialog->form().needsRecalculation() && !dialog->form().busy(); }, 15000));
    // The new calculation emptied the kilometres typed before, as the stored 1200 below confirms,
    // while the reason was kept, so Create is available again at once.
    QTest::keyClicks(child<QLineEdit>(dialog, "payrollKmQuantity"), u"1200"_qs);
    ASSERT_TRUE(child<QPushButton>(dialog, "createPayrollCreate")->isEnabled());
    click(child<QPushButton>(dialog, "createPayrollCreate"));
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }, 15000));
    EXPECT_EQ(message(), u"Payroll period created"_qs);
    EXPECT_EQ(stored(u"select total_distance::float8::text from public.payroll_periods where worker_id = $1"_qs, ivan), u"1200"_qs);

    // A new dialog for Ivan calculated from the tachograph over the dates, with typed kilometres and
    // their reason; null when it did not get there.
    const auto adjustedDialog = [&](QDate start, QDate end, const QString& km) -> CreatePayrollPeriodDialog* {
        screen->openCreateDialog();
        CreatePayrollPeriodDialog* opened = nullptr;
        // An earlier dialog may still exist for a moment after it was closed. The fresh one is
        // recognised as visible and without a worker.
        const bool shownFresh = eventually([&] {
            opened = nullptr;
            for (auto* d : window->findChildren<CreatePayrollPeriodDialog*>())
                if (d->isVisible() && !d->form().worker())
                    opened = d;
            return opened != nullptr;
        });
        auto* names = shownFresh ? child<QComboBox>(opened, "createPayrollWorker") : nullptr;
        if (!names || !eventually([&] { return names->count() == 2; }))
            return nullptr;
        emit names->activated(names->findData(ivan));
        click(child<QPushButton>(opened, "createPayrollSourceTachograph"));
        opened->form().setDates(start, end);
        click(child<QPushButton>(opened, "createPayrollCalculate"));
        // The lambda returns null instead of using ASSERT, since it has a return value; each
        // caller asserts on the result.
        if (!eventually([&] { return opened->form().calculation() && !opened->form().busy(); }, 15000))
            return nullptr;
        QTest::keyClicks(child<QLineEdit>(opened, "payrollKmQuantity"), km);
        child<QPlainTextEdit>(opened, "createPayrollReason")->setPlainText(u"Checked"_qs);
        return opened;
    };

    // The same dates again: the overlap keeps the dialog open with its message.
    dialog = adjustedDialog(QDate(2025, 3, 15), QDate(2025, 4, 15), u"10"_qs);
    ASSERT_TRUE(dialog);
    click(child<QPushButton>(dialog, "createPayrollCreate"));
    // 15 March to 15 April shares the days from 15 to 30 March with the period just created, and
    // the refusal must not cost the user what was entered.
    ASSERT_TRUE(eventually([&] { return message().contains(u"overlap"_qs); }, 15000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(cards().size(), 1);
    dialog->reject();

    // An answer lost after the server created the period: the dialog closes, the list is read
    // again (and shows it), the payslip stays and the message says to check the list first.
    http->losing = u"create_payroll_period_with_evidence"_qs;
    dialog = adjustedDialog(QDate(2025, 5, 1), QDate(2025, 5, 31), u"20"_qs);
    ASSERT_TRUE(dialog);
    // The dialog may destroy itself when it closes, so it is watched through a guarded pointer;
    // null and hidden both count as closed.
    QPointer<CreatePayrollPeriodDialog> unconfirmed(dialog);
    for (int shown = 0; shown < 10 && !message().isEmpty(); ++shown)
        MessageHost::of(window.get())->dismissCurrent();
    click(child<QPushButton>(dialog, "createPayrollCreate"));
    ASSERT_TRUE(eventually([&] { return !unconfirmed || !unconfirmed->isVisible(); }, 15000));
    // The loss is switched off only after the dialog has closed, so the answer to the create call
    // is certain to have been dropped by then.
    http->losing.clear();
    EXPECT_TRUE(eventually([&] { return message().startsWith(u"The save could not be confirmed. Check the refreshed payslip list"_qs); }))
        << message().toStdString();
    ASSERT_TRUE(eventually([&] { return cards().size() == 2; }, 15000)) << "the list was read again";
    // Three creations were tried and two files remain: those of March and May. The refused overlap
    // leaves none behind, while the unconfirmed one has to be kept because its period exists.
    EXPECT_EQ(stored(u"select count(*)::text from storage.objects where bucket_id = 'payroll_files' and name like '%/payrolls/' || $1 || '/%'"_qs,
                  ivan),
        u"2"_qs) << "both payslips kept";

    dialogPictures(u"payroll-create"_qs, [&]() -> QDialog* {
        auto* d = new CreatePayrollPeriodDialog(*account, &opener, testing::systemClock(), {}, screen, exports.path());
        d->show();
        return d;
    });
}

TEST_F(PayrollScreenTest, ExportConfirmedTruckAndALateCalculationDropped)
{
    testing::TempDir exports;
    // The company's single truck, which makes index 0 the only choice in the truck dialog below.
    seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 1234 AB') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    PayrollScreen* screen = showScreen();
    // The dialog is built here and not by the screen, so that the export goes to the temporary
    // folder.
    auto* dialog = new CreatePayrollPeriodDialog(*account, &opener, testing::systemClock(), {}, screen, exports.path());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    auto* workers = child<QComboBox>(dialog, "createPayrollWorker");
    ASSERT_TRUE(eventually([&] { return workers->count() == 2; }));
    emit workers->activated(workers->findData(ivan));
    dialog->form().setDates(QDate(2025, 3, 1), QDate(2025, 3, 31));

    // A calculation whose source changed while it ran is dropped, without a message.
    click(child<QPushButton>(dialog, "createPayrollCalculate"));
    // The run has to be still going when the source changes, otherwise the next lines would only
    // test an ordinary recalculation.
    ASSERT_TRUE(dialog->form().busy());
    click(child<QPushButton>(dialog, "createPayrollSourceTachograph"));
    ASSERT_TRUE(eventually([&] { return !dialog->form().busy(); }, 15000));
    // The late result belongs to inputs that are no longer chosen, so the form must end up without
    // a calculation and not with one for the wrong source.
    EXPECT_FALSE(dialog->form().calculation());
    EXPECT_FALSE(message().startsWith(u"Error calculating"_qs));

    // The GPS source without evidence offers the truck confirmation; its reason becomes the adjustment's.
    click(child<QPushButton>(dialog, "createPayrollSourceGps"));
    click(child<QPushButton>(dialog, "createPayrollCalculate"));
    ASSERT_TRUE(eventually([&] { return dialog->form().calculation() && !dialog->form().busy(); }, 15000)) << message().toStdString();
    ASSERT_TRUE(child<QPushButton>(dialog, "createPayrollConfirmTruck")->isVisible());
    // Opened afresh for each theme and language, and closed again without a choice.
    dialogPictures(u"payroll-truck-confirm"_qs, [&]() -> QDialog* {
        // The creation dialog keeps the theme it was opened in: given the pass's theme, as if opened in it.
        applyTheme(themeOf(window.get()), dialog);
        click(child<QPushButton>(dialog, "createPayrollConfirmTruck"));
        return eventuallyShown<QDialog>(u"payrollTruckDialog"_qs, 10000);
    });
    applyTheme(themeOf(window.get()), dialog);
    // The dialog has to be gone and the form idle before the button is pressed again, or the press
    // could meet a form still busy with the previous question.
    ASSERT_TRUE(eventually([&] { return shown<QDialog>("payrollTruckDialog") == nullptr && !dialog->form().busy(); }, 10000));
    EXPECT_FALSE(dialog->form().inputs.reviewedTruckId) << "closed without a choice";
    click(child<QPushButton>(dialog, "createPayrollConfirmTruck"));
    QDialog* truck = eventuallyShown<QDialog>(u"payrollTruckDialog"_qs, 10000);
    ASSERT_NE(truck, nullptr);
    auto* confirm = child<QPushButton>(truck, "payrollTruckCalculate");
    // Calculating needs both a truck and a reason.
    EXPECT_FALSE(confirm->isEnabled());
    child<QComboBox>(truck, "payrollTruckPlate")->setCurrentIndex(0);
    child<QPlainTextEdit>(truck, "payrollTruckReason")->setPlainText(u"  Drove CB 1234 AB all month  "_qs);
    ASSERT_TRUE(confirm->isEnabled());
    click(confirm);
    // The confirmation starts a new calculation, so both the truck in the inputs and the end of
    // the run are awaited.
    ASSERT_TRUE(eventually([&] { return dialog->form().inputs.reviewedTruckId && !dialog->form().busy(); }, 15000));
    EXPECT_EQ(child<QPlainTextEdit>(dialog, "createPayrollReason")->toPlainText(), u"Drove CB 1234 AB all month"_qs);
    EXPECT_TRUE(child<QWidget>(dialog, "createPayrollReason")->isVisible()) << "a confirmed truck is an adjustment";

    // Export writes the payslip into the folder and hands it to the system's viewer.
    QTest::keyClicks(child<QLineEdit>(dialog, "payrollKmQuantity"), u"900"_qs);
    // The typed kilometres complete the inputs, and the reason is already there from the truck
    // dialog, so Export becomes available without Create being pressed.
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(dialog, "createPayrollExport")->isEnabled(); }));
    click(child<QPushButton>(dialog, "createPayrollExport"));
    ASSERT_TRUE(eventually([&] { return opener.files.size() == 1; }, 15000));
    // The exported file carries the worker's full name with "_" for the space.
    EXPECT_EQ(opener.files[0], exports.filePath(u"payroll_Ivan_Petrov_20250301_20250331.pdf"_qs));
    EXPECT_TRUE(QFile::exists(opener.files[0]));
    EXPECT_EQ(message(), u"PDF exported successfully"_qs);
    // An export only writes a local file; creating the period remains a separate step.
    EXPECT_EQ(stored(u"select count(*)::text from public.payroll_periods where worker_id = $1"_qs, ivan), u"0"_qs) << "nothing stored";
    dialog->reject();
}

// In Bulgarian, with the application's theme and fonts, the creation dialog at its own size and
// the period's detail fit their width: nothing in them scrolls sideways, fresh, after a
// calculation with its breakdown, with the adjustment's reason, and in the detail.
TEST_F(PayrollScreenTest, InBulgarianTheDialogsFitTheirWidthWithoutScrollingSideways)
{
    // Put in place before any widget is built, so that the widths are measured with the
    // application's own fonts. It lasts until the end of the test.
    testing::ApplicationAppearance appearance;
    const PayrollPeriod march = save(ivan, QDate(2025, 3, 1), QDate(2025, 3, 31), 1000, false);
    PayrollScreen* screen = showScreen();
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] { return cards().size() == 1; }));

    // Each source's label beside the longer "Recalculate", with the breakdown, the movement note and
    // the adjustment's reason shown.
    for (const char* source : {"createPayrollSourceTachograph", "createPayrollSourceGps"}) {
        SCOPED_TRACE(source);
        screen->openCreateDialog();
        CreatePayrollPeriodDialog* dialog = nullptr;
        ASSERT_TRUE(eventually([&] {
            // Set back on each try, so that a dialog found in an earlier look is not kept once it
            // no longer matches. The dialog of the previous source already has a worker and is
            // passed over.
            dialog = nullptr;
            for (auto* d : window->findChildren<CreatePayrollPeriodDialog*>())
                if (d->isVisible() && !d->form().worker())
                    dialog = d;
            return dialog != nullptr;
        }));
        EXPECT_EQ(sidewaysOverflow(dialog), "") << "fresh";
        auto* workers = child<QComboBox>(dialog, "createPayrollWorker");
        ASSERT_TRUE(eventually([&] { return workers->count() == 2; }));
        // Maria has no periods yet, and each pass ends by rejecting the dialog, so the second pass
        // meets the same state as the first.
        workers->setCurrentIndex(workers->findData(maria));
        emit workers->activated(workers->currentIndex());
        click(child<QPushButton>(dialog, source));
        dialog->form().setDates(QDate(2025, 4, 1), QDate(2025, 4, 30));
        click(child<QPushButton>(dialog, "createPayrollCalculate"));
        ASSERT_TRUE(eventually([&] { return dialog->form().calculation() && !dialog->form().busy(); }, 15000));
        EXPECT_EQ(sidewaysOverflow(dialog), "") << "calculated";
        expectPayLinesWhole(dialog);
        QTest::keyClicks(child<QLineEdit>(dialog, "payrollKmQuantity"), u"1200"_qs);
        ASSERT_TRUE(eventually([&] { return child<QWidget>(dialog, "createPayrollReason")->isVisible(); }));
        dialog->form().inputs.vehicleMovementDays = 12;
        dialog->refresh();
        // One day less makes the calculation stale, which brings up the longer "Преизчисли" and
        // its notice: the widest state of the row with the source's label.
        dialog->form().setDates(QDate(2025, 4, 1), QDate(2025, 4, 29));
        dialog->refresh();
        ASSERT_EQ(child<QPushButton>(dialog, "createPayrollCalculate")->text(), u"Преизчисли"_qs);
        EXPECT_EQ(sidewaysOverflow(dialog), "") << "adjusted, to be calculated again";
        dialog->grab().save(QDir(testing::screenshotDir())
                                .filePath(u"payroll-create-%1-light-bg-app-fonts.png"_qs.arg(QString::fromLatin1(source))));
        dialog->reject();
    }

    QTest::mouseClick(cards()[0], Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
    PayrollPeriodDetailDialog* detail = eventuallyShown<PayrollPeriodDetailDialog>(u"payrollPeriodDetailDialog"_qs);
    ASSERT_NE(detail, nullptr);
    auto* payslip = child<QStackedWidget>(detail, "payrollDetailPayslip");
    // The width is measured only with the payslip's preview in place, since that page may need
    // more room than the one shown while loading.
    ASSERT_TRUE(eventually([&] { return payslip->currentWidget()->objectName() == u"payrollPayslipReady"_qs; }, 10000));
    EXPECT_EQ(sidewaysOverflow(detail), "") << "detail";
    detail->grab().save(QDir(testing::screenshotDir()).filePath(u"payroll-detail-light-bg-app-fonts.png"_qs));
    // Approve closes the detail and asks for the review of the evidence.
    click(child<QPushButton>(detail, "payrollDetailApprove"));
    PayslipStatusDialog* review = eventuallyShown<PayslipStatusDialog>(u"payslipStatusDialog"_qs);
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(sidewaysOverflow(review), "") << "review";
    // The question is dismissed without a decision, so the period stays a draft.
    review->reject();
}

} // namespace
} // namespace quorvane
