#include "core/runtime/BackgroundTask.h"
#include "core/runtime/DetachedTask.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include "UiTestSupport.h"
#include "testing/ManualClock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QSpinBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
// Starts `task` and keeps its outcome for the test to look at.
template<typename T>
struct Pending {
    std::optional<T> value;
    bool done = false;
};
template<typename T>
std::shared_ptr<Pending<T>> start(QCoro::Task<T> task)
{
    auto pending = std::make_shared<Pending<T>>();
    quorvane::detail::detachSelfContained([](QCoro::Task<T> task, std::shared_ptr<Pending<T>> p) -> QCoro::Task<void> {
        try {
            p->value = co_await task;
            p->done = true;
        } catch (...) {
            // A failure leaves it not done, which the test sees.
        }
    }(std::move(task), pending));
    return pending;
}
} // namespace

TEST(MessageHost, ShowsEachMessageForFourSecondsInTurn)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    window->show();
    host->showMessage(QStringLiteral("Saved"));
    host->showMessage(QStringLiteral("Sent"), MessageHost::Tone::error);
    EXPECT_EQ(host->currentText(), QStringLiteral("Saved"));
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->queuedCount(), 1);
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(host->currentText(), QStringLiteral("Saved"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(host->currentText(), QStringLiteral("Sent"));
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);
    clock.advance(std::chrono::seconds(4));
    EXPECT_TRUE(host->currentText().isEmpty());
    EXPECT_FALSE(host->isVisible());
}

// A toned message's text stands out on its card in either theme: the success card's fixed white
// text was lost on the dark theme's light green.
TEST(MessageHost, AToneCardsTextStandsOutOnItInEitherTheme)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    window->show();
    const struct {
        MessageHost::Tone tone;
        QColor (*card)(const AppTheme&);
    } tones[] = {{MessageHost::Tone::primary, [](const AppTheme& t) { return t.scheme.primary; }},
        {MessageHost::Tone::error, [](const AppTheme& t) { return t.scheme.error; }},
        {MessageHost::Tone::success, [](const AppTheme& t) { return t.palette.success; }}};
    for (const auto& tone : tones) {
        host->showMessage(QStringLiteral("Moved to North"), tone.tone, std::chrono::seconds(60));
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            const QColor text = child<QLabel>(host, "snackMessageText")->palette().color(QPalette::WindowText);
            EXPECT_GE(contrastRatio(text, tone.card(themeOf(window.get()))), 3.0)
                << static_cast<int>(tone.tone) << " " << qPrintable(suffix);
        });
        clock.advance(std::chrono::seconds(60));
    }
}

TEST(MessageHost, AMessageWithItsOwnTimeKeepsItAndTheNextKeepsTheDefault)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    window->show();
    host->showMessage(QStringLiteral("MOL saved"), MessageHost::Tone::primary, std::chrono::seconds(1));
    host->showMessage(QStringLiteral("Sent"));
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(host->currentText(), QStringLiteral("MOL saved"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(host->currentText(), QStringLiteral("Sent"));
    clock.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(host->currentText(), QStringLiteral("Sent"));
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(host->currentText().isEmpty());
}

TEST(MessageHost, CloseAndActionButtonsEndTheMessage)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    window->show();
    int runs = 0;
    host->showMessage(QStringLiteral("Upload failed"), MessageHost::Tone::error, std::chrono::seconds(5),
        {true, QStringLiteral("Try Again"), [&] { ++runs; }});
    host->showMessage(QStringLiteral("Plain"));
    auto* action = host->findChild<QPushButton*>(QStringLiteral("snackMessageAction"));
    auto* close = host->findChild<QToolButton*>(QStringLiteral("snackMessageClose"));
    ASSERT_TRUE(action && close);
    EXPECT_TRUE(action->isVisible());
    EXPECT_EQ(action->text(), QStringLiteral("Try Again"));
    EXPECT_TRUE(close->isVisible());
    action->click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(host->currentText(), QStringLiteral("Plain"));
    EXPECT_FALSE(action->isVisible());
    EXPECT_FALSE(close->isVisible());
    host->showMessage(QStringLiteral("Closable"), MessageHost::Tone::error, std::chrono::seconds(5), {true, {}, {}});
    host->dismissCurrent();
    EXPECT_EQ(host->currentText(), QStringLiteral("Closable"));
    close->click();
    EXPECT_TRUE(host->currentText().isEmpty());
    EXPECT_EQ(runs, 1);
}

TEST(MessageHost, SnackMessagesFindTheWindowsHostAndSkipClosedScreens)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    auto* screen = new QWidget(window.get());
    window->show();
    showErrorSnackMessage(screen, QStringLiteral("Could not save"));
    EXPECT_EQ(host->currentText(), QStringLiteral("Could not save"));
    EXPECT_EQ(host->currentTone(), MessageHost::Tone::error);

    QPointer<QWidget> closed(screen);
    delete screen;
    showSnackMessage(closed, QStringLiteral("ignored"));
    EXPECT_EQ(host->queuedCount(), 0);

    MessageHost::setAppHost(nullptr);
    showAppSnackBar(QStringLiteral("no host, nothing happens"));
    MessageHost::setAppHost(host);
    showAppSnackBar(QStringLiteral("through the app host"));
    EXPECT_EQ(host->queuedCount(), 1);
}

TEST(ConfirmDialog, AnswersTrueFalseOrNothing)
{
    auto window = makeWindow();
    window->show();
    const struct {
        const char* button;
        std::optional<bool> expected;
    } cases[] = {{"confirmSheetConfirm", true}, {"confirmSheetCancel", false}, {"bottomSheetClose", std::nullopt}};
    for (const auto& c : cases) {
        auto pending = start(showConfirmDialog(window.get(), QStringLiteral("Remove member"),
                                               QStringLiteral("Remove Ana?"), QStringLiteral("Remove member")));
        auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(child<QLabel>(sheet, "bottomSheetTitle")->text(), QStringLiteral("Remove member"));
        click(child<QAbstractButton>(sheet, c.button));
        ASSERT_TRUE(eventually([&] { return pending->done; })) << c.button;
        EXPECT_EQ(*pending->value, c.expected) << c.button;
        ASSERT_TRUE(eventually([&] { return !window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet")); }));
    }
}

// Enter answers a confirmation as its filled button does (the sign-out question among them).
TEST(ConfirmDialog, EnterConfirms)
{
    auto window = makeWindow();
    window->show();
    auto pending = start(showConfirmDialog(window.get(), QStringLiteral("Sign Out"),
                                           QStringLiteral("Are you sure you want to sign out of your account?"),
                                           QStringLiteral("Sign Out")));
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return pending->done; }));
    EXPECT_EQ(*pending->value, std::optional<bool>(true));
}

// A sheet open while the theme changes takes the new one: one opened in the light theme kept its
// light panel in the dark window, under the dark theme's light texts. In the dark theme its top
// and corners show an edge over the dimmed page, which its near-black ground alone does not.
TEST(ConfirmDialog, AnOpenSheetFollowsASwitchOfTheme)
{
    auto window = makeWindow();
    window->show();
    auto pending = start(showConfirmDialog(window.get(), QStringLiteral("Route via here?"),
                                           QStringLiteral("The route will pass near this point."),
                                           QStringLiteral("Route via here")));
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet"));
    ASSERT_NE(sheet, nullptr);
    QWidget* panel = child(sheet, "bottomSheetPanel");
    // What the window shows of the panel's top row and of its top-left corner, against the page
    // the scrim dims just above it (the sheet covers the window: their places are the same).
    struct Edge {
        QColor top;
        QColor dimmedPage;
        int topContrast = 0;
        int cornerContrast = 0;
    };
    const auto contrast = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    const auto edgeShown = [&] {
        QCoreApplication::processEvents();
        const QImage shown = window->grab().toImage();
        const QRect at = panel->geometry();
        Edge edge{shown.pixelColor(at.center().x(), at.top()), shown.pixelColor(at.center().x(), at.top() - 4)};
        edge.topContrast = contrast(edge.top, edge.dimmedPage);
        for (int y = at.top(); y < at.top() + 16; ++y)
            for (int x = at.left(); x < at.left() + 16; ++x)
                edge.cornerContrast = std::max(edge.cornerContrast, contrast(shown.pixelColor(x, y), edge.dimmedPage));
        return edge;
    };
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        const AppTheme& theme = themeOf(window.get());
        const QImage image = panel->grab().toImage();
        EXPECT_EQ(QColor(image.pixel(image.width() - 3, image.height() - 3)), theme.scheme.surface) << qPrintable(suffix);
        // The dark surface is nearly the near-black of the dimmed page: there, and only there, the
        // panel's top and corners are drawn in the outline variant.
        const Edge edge = edgeShown();
        EXPECT_EQ(edge.top.name().toStdString(), (theme.isDark() ? theme.scheme.outlineVariant : theme.scheme.surface).name().toStdString())
            << qPrintable(suffix);
        EXPECT_GE(edge.topContrast, 40) << qPrintable(suffix) << ": top " << qPrintable(edge.top.name()) << " over "
                                        << qPrintable(edge.dimmedPage.name());
        EXPECT_GE(edge.cornerContrast, 40) << qPrintable(suffix);
    });
    // Switched back to the light theme, the sheet drops the dark theme's edge.
    EXPECT_EQ(edgeShown().top.name().toStdString(), buildLightTheme().scheme.surface.name().toStdString());
    click(child<QAbstractButton>(sheet, "confirmSheetCancel"));
    ASSERT_TRUE(eventually([&] { return pending->done; }));
}

// A dialog that shows a long name without spaces wraps it and stays within its screen with its
// buttons on it: a 5,000-character customer name made its window 32,767 px wide.
TEST(DialogFit, ALongTextWithoutSpacesWrapsWithinTheScreen)
{
    auto window = makeWindow();
    window->show();
    auto* dialog = new QDialog(window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    const QString name(5000, u'W');
    QLabel* question = plainTextLabel(QStringLiteral("Are you sure you want to delete ") + name + u'?', dialog);
    question->setObjectName(QStringLiteral("question"));
    question->setWordWrap(true);
    layout->addWidget(question);
    auto* yes = variantButton(QStringLiteral("yes"), QStringLiteral("Delete"), "filled", dialog);
    layout->addWidget(yes);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    auto pending = start(openAndAwait(dialog));
    const int room = std::max(window->screen()->availableGeometry().width(), window->width());
    ASSERT_TRUE(eventually([&] { return dialog->isVisible(); }));
    EXPECT_LE(dialog->width(), room);
    EXPECT_TRUE(dialog->rect().contains(yes->geometry())) << "the button is outside its dialog";
    EXPECT_GT(question->height(), 2 * question->fontMetrics().height()) << "the name is not wrapped";
    // Wrapping changes nothing the user reads: the text without its break chances is the same.
    EXPECT_EQ(question->text().remove(QChar(0x200B)), QStringLiteral("Are you sure you want to delete ") + name + u'?');
    click(yes);
    ASSERT_TRUE(eventually([&] { return pending->done; }));
}

// A dialog asked to be taller than its screen's free height (a laptop's screen under its taskbar)
// by a height or a least height of its own is held to that height, its buttons on the screen, when
// its body scrolls; one whose content needs more keeps what it needs.
TEST(DialogFit, ADialogTallerThanTheScreensFreeHeightIsHeldToItWhenItsBodyScrolls)
{
    // As the application's root has it: the frame the window system gives a shown dialog counts too.
    DialogScreenFit watcher;
    auto window = makeWindow();
    window->show();
    const QRect free = window->screen()->availableGeometry();
    struct Case {
        const char* name;
        bool leastHeight; // a least height of its own, else a height
        int contentHeight; // of the fixed part beside the scrolling body
        int expectedHeight; // 0: the free height less its frame, -1: what its content needs
    };
    const Case cases[] = {
        {"a height of its own", false, 100, 0},
        {"a least height of its own", true, 100, 0},
        {"content that needs more", false, free.height() + 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new QDialog(window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* fixed = new QWidget(dialog);
        fixed->setFixedHeight(c.contentHeight);
        layout->addWidget(fixed);
        const ScrollingDialogBody body = addScrollingDialogBody(layout, QStringLiteral("body"));
        auto* tall = new QWidget;
        tall->setFixedHeight(2 * free.height());
        body.column->addWidget(tall);
        auto* ok = variantButton(QStringLiteral("ok"), QStringLiteral("OK"), "filled", dialog);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        if (c.leastHeight)
            dialog->setMinimumHeight(free.height() + 200);
        else
            dialog->resize(400, free.height() + 200);
        auto pending = start(openAndAwait(dialog));
        ASSERT_TRUE(eventually([&] { return dialog->isVisible(); }));
        const int needs = layout->totalMinimumSize().height();
        const int frame = dialog->frameGeometry().height() - dialog->height();
        EXPECT_EQ(dialog->height(), c.expectedHeight == 0 ? free.height() - frame : needs);
        if (c.expectedHeight == 0) {
            EXPECT_TRUE(free.contains(dialog->frameGeometry())) << "the dialog stands past the screen's free area: " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " " << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height() << " of " << free.width() << "x" << free.height();
            EXPECT_TRUE(dialog->rect().contains(ok->geometry())) << "the button is outside its dialog";
        }
        click(ok);
        ASSERT_TRUE(eventually([&] { return pending->done; }));
    }
}

namespace {

// The single-date dialog opened on 10 March 2026, its calendar grid at hand.
class SingleDateDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->show();
        pending = start(showSingleDateDialog(window.get(), QDate(2026, 3, 10), QString(), clock));
        ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<QDialog*>(QStringLiteral("singleDateDialog"))) && dialog->isVisible(); }));
        grid = child<QCalendarWidget>(dialog, "monthCalendarGrid");
        ASSERT_NE(grid, nullptr);
    }

    ManualClock clock{*Instant::parseIso(QStringLiteral("2026-03-15T10:00:00Z"))};
    std::unique_ptr<QWidget> window = makeWindow();
    std::shared_ptr<Pending<std::optional<QDate>>> pending;
    QDialog* dialog = nullptr;
    QCalendarWidget* grid = nullptr;
};

} // namespace

// The keyboard alone picks a day: the arrows move in the grid and Enter saves the day reached (the
// payroll period's dates among others).
TEST_F(SingleDateDialog, ArrowsThenEnterSaveTheDayReached)
{
    QWidget* cells = grid->findChild<QAbstractItemView*>();
    ASSERT_NE(cells, nullptr);
    cells->setFocus();
    QTest::keyClick(cells, Qt::Key_Right);
    QTest::keyClick(cells, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return pending->done; }));
    EXPECT_EQ(*pending->value, std::optional<QDate>(QDate(2026, 3, 11)));
}

// The arrows alone choose the day: the day written above the grid follows the grid's selection,
// and Save keeps the day reached, the same that Enter would.
TEST(SingleDateDialogKeys, ArrowsThenSaveKeepTheDayReached)
{
    const struct {
        const char* name;
        QList<Qt::Key> keys;
        QDate reached;
    } cases[] = {
        {"a day on", {Qt::Key_Right}, QDate(2026, 3, 11)},
        {"a week on", {Qt::Key_Down}, QDate(2026, 3, 17)},
        {"back into February", QList<Qt::Key>(10, Qt::Key_Left), QDate(2026, 2, 28)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock{*Instant::parseIso(QStringLiteral("2026-03-15T10:00:00Z"))};
        std::unique_ptr<QWidget> window = makeWindow();
        window->show();
        auto pending = start(showSingleDateDialog(window.get(), QDate(2026, 3, 10), QString(), clock));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<QDialog*>(QStringLiteral("singleDateDialog"))) && dialog->isVisible(); }));
        auto* grid = child<QCalendarWidget>(dialog, "monthCalendarGrid");
        auto* header = child<QLabel>(dialog, "monthCalendarHeader");
        QWidget* cells = grid->findChild<QAbstractItemView*>();
        ASSERT_NE(cells, nullptr);
        cells->setFocus();
        for (Qt::Key key : c.keys)
            QTest::keyClick(cells, key);
        EXPECT_EQ(grid->selectedDate(), c.reached);
        EXPECT_EQ(header->text(), QLocale(QLocale::English, QLocale::UnitedKingdom).toString(c.reached, QLocale::LongFormat));
        click(child<QPushButton>(dialog, "singleDateSave"));
        ASSERT_TRUE(eventually([&] { return pending->done; }));
        EXPECT_EQ(*pending->value, std::optional<QDate>(c.reached));
    }
}

// A year typed into the grid's year box and ended with Enter turns the grid to that year and leaves
// the dialog open for the day: the dialog's default button does not take that Enter.
TEST_F(SingleDateDialog, EnterAfterATypedYearTurnsTheGridAndKeepsTheDialogOpen)
{
    QTest::mouseClick(child<QToolButton>(grid, "qt_calendar_yearbutton"), Qt::LeftButton);
    auto* year = child<QSpinBox>(grid, "qt_calendar_yearedit");
    ASSERT_TRUE(eventually([&] { return year->isVisible() && year->hasFocus(); }));
    QTest::keyClick(year, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(year, QStringLiteral("2025"));
    QTest::keyClick(year, Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return grid->yearShown() == 2025; }));
    EXPECT_FALSE(pending->done) << "the dialog closed on the Enter that ended the year";
    EXPECT_TRUE(dialog->isVisible());
    // The 20th, which the grid shows once, then Save.
    auto* cells = grid->findChild<QAbstractItemView*>();
    ASSERT_NE(cells, nullptr);
    QModelIndex twentieth;
    for (int row = 0; row < cells->model()->rowCount() && !twentieth.isValid(); ++row)
        for (int column = 0; column < cells->model()->columnCount(); ++column)
            if (const QModelIndex cell = cells->model()->index(row, column); cell.data().toString() == u"20")
                twentieth = cell;
    ASSERT_TRUE(twentieth.isValid());
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, {}, cells->visualRect(twentieth).center());
    click(child<QPushButton>(dialog, "singleDateSave"));
    ASSERT_TRUE(eventually([&] { return pending->done; }));
    EXPECT_EQ(*pending->value, std::optional<QDate>(QDate(2025, 3, 20)));
}

TEST(ConfirmDialog, DraggedDownPastHalfItsHeightGivesNothingAShorterDragSettlesBack)
{
    auto window = makeWindow();
    window->show();
    auto pending = start(showConfirmDialog(window.get(), QStringLiteral("Remove member"), QStringLiteral("Remove Ana?"),
                                           QStringLiteral("Remove member")));
    auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet"));
    ASSERT_NE(sheet, nullptr);
    QWidget* panel = child(sheet, "bottomSheetPanel");
    // The title takes no presses of its own: a drag that starts on it moves the panel. The pointer
    // is followed in screen positions, as the title moves with the panel.
    QWidget* title = child(sheet, "bottomSheetTitle");
    const int rest = panel->y();
    const int half = panel->height() / 2;
    const QPoint from = title->mapToGlobal(title->rect().center());
    auto drag = [&](const QList<int>& steps) {
        QTest::mousePress(title, Qt::LeftButton, {}, title->mapFromGlobal(from));
        for (int dy : steps)
            QTest::mouseMove(title, title->mapFromGlobal(from + QPoint(0, dy)));
        QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(from + QPoint(0, steps.last())));
    };

    QTest::mousePress(title, Qt::LeftButton, {}, title->mapFromGlobal(from));
    QTest::mouseMove(title, title->mapFromGlobal(from + QPoint(0, 30)));
    EXPECT_EQ(panel->y(), rest + 30);
    QTest::mouseMove(title, title->mapFromGlobal(from - QPoint(0, 40)));
    EXPECT_EQ(panel->y(), rest); // never above its place
    QTest::mouseRelease(title, Qt::LeftButton, {}, title->mapFromGlobal(from - QPoint(0, 40)));

    drag({40, 120, half}); // exactly half is not past it
    EXPECT_EQ(panel->y(), rest);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(pending->done);

    drag({40, half + 1});
    ASSERT_TRUE(eventually([&] { return pending->done; }));
    EXPECT_EQ(*pending->value, std::nullopt);
    ASSERT_TRUE(eventually([&] { return !window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet")); }));
}

// A sheet is as tall as its content up to 90 % of the window and scrolls only past that: a list of
// choices that fits the window shows every choice without a scroll bar.
TEST(AppBottomSheet, TakesItsContentsHeightUpToNineTenthsOfTheWindow)
{
    const struct Case {
        const char* name;
        int rows;
        bool scrolls;
    } cases[] = {{"fits", 6, false}, {"taller than the window", 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow(QSize(1024, 900));
        window->show();
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        for (int i = 0; i < c.rows; ++i) {
            auto* row = new QLabel(QStringLiteral("Choice %1").arg(i), content);
            row->setFixedHeight(90);
            column->addWidget(row);
        }
        start(showAppBottomSheet(window.get(), content, {.title = QStringLiteral("Ways")}));
        AppBottomSheet* sheet = window->findChild<AppBottomSheet*>();
        ASSERT_NE(sheet, nullptr);
        QWidget* panel = child(sheet, "bottomSheetPanel");
        auto* scroll = sheet->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(eventually([&] { return scroll->viewport()->height() > 0; }));
        EXPECT_LE(panel->height(), 810);
        EXPECT_EQ(panel->geometry().bottom(), window->height() - 1) << "the panel stands on the window's foot";
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, c.scrolls);
        if (!c.scrolls)
            EXPECT_GE(scroll->viewport()->height(), content->sizeHint().height());
        else
            EXPECT_EQ(panel->height(), 810);
        sheet->dismiss();
    }
}

TEST(UnsavedChangesDialog, BulgarianButtonsInOrderAndTheirDecisions)
{
    auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
    window->show();
    auto pending = start(showUnsavedChangesDialog(window.get()));
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("unsavedChangesDialog"));
    ASSERT_NE(dialog, nullptr);
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    QStringList texts;
    for (auto* b : buttons)
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Продължи редактирането"), QStringLiteral("Отхвърли промените"),
                                  QStringLiteral("Запази")}));
    QTest::keyClick(dialog, Qt::Key_Escape); // a tap outside or Escape does not close it
    EXPECT_TRUE(dialog->isVisible());
    click(child<QPushButton>(dialog, "unsavedDiscard"));
    ASSERT_TRUE(eventually([&] { return pending->done; }));
    EXPECT_EQ(*pending->value, UnsavedChangesDecision::discard);
}

TEST(LoadingDialog, ClosesOnlyItsOwnDialogOnce)
{
    auto window = makeWindow();
    window->show();
    auto handle = showLoadingDialog(window.get(), QStringLiteral("Printing"));
    QPointer<QDialog> loading = handle->dialog();
    ASSERT_TRUE(loading && loading->isVisible());
    QDialog* upper = showBlockingProgressDialog(window.get(), QStringLiteral("Working"));
    handle->close();
    EXPECT_TRUE(handle->isClosed());
    ASSERT_TRUE(eventually([&] { return !loading || !loading->isVisible(); }));
    EXPECT_TRUE(upper->isVisible());
    handle->close(); // a second close does nothing
    EXPECT_TRUE(upper->isVisible());
    upper->close();

    auto other = showLoadingDialog(window.get(), QStringLiteral("Again"));
    other->dialog()->done(QDialog::Rejected); // ended some other way
    EXPECT_TRUE(other->isClosed());
    std::shared_ptr<LoadingDialogHandle> field = other;
    closeLoadingDialogOf(field);
    EXPECT_EQ(field, nullptr);
}

// A window destroyed while one of its dialogs or sheets is open ends the wait: the frames awaiting
// it end there (the owned task lets go of what it holds), no line after the wait runs, and the end
// is reported as no failure.
TEST(DialogWaits, AWindowDestroyedWhileItsDialogOrSheetIsOpenEndsTheAwaitingFrames)
{
    int reports = 0;
    const BackgroundErrorSink previous =
        setBackgroundErrorSink([&reports](std::exception_ptr, const QString&) { ++reports; });
    QObject owner;
    using Wait = std::function<QCoro::Task<void>(QWidget*)>;
    const struct {
        const char* name;
        Wait wait;
    } cases[] = {
        {"dialog", [](QWidget* w) -> QCoro::Task<void> {
             auto opening = openAndAwait(new QDialog(w));
             co_await std::move(opening);
         }},
        {"sheet", [](QWidget* w) -> QCoro::Task<void> {
             auto showing = showAppBottomSheet(w, new QLabel(QStringLiteral("Body")));
             co_await std::move(showing);
         }},
        {"confirm", [](QWidget* w) -> QCoro::Task<void> {
             auto asking = showConfirmDialog(w, QStringLiteral("Remove"), QStringLiteral("Remove Ana?"),
                                             QStringLiteral("Remove"));
             co_await std::move(asking);
         }},
        {"unsaved", [](QWidget* w) -> QCoro::Task<void> {
             auto asking = showUnsavedChangesDialog(w);
             co_await std::move(asking);
         }},
    };
    for (const auto& c : cases) {
        auto window = makeWindow();
        window->show();
        auto held = std::make_shared<int>(0);
        bool wentOn = false;
        startOwnedTask(&owner, QStringLiteral("wait"),
                       [held, &wentOn, wait = c.wait, w = window.get()]() -> QCoro::Task<void> {
                           auto waiting = wait(w);
                           co_await std::move(waiting);
                           wentOn = true;
                       });
        EXPECT_EQ(held.use_count(), 2) << c.name;
        window.reset();
        EXPECT_TRUE(eventually([&] { return held.use_count() == 1; })) << c.name;
        EXPECT_FALSE(wentOn) << c.name;
    }
    EXPECT_EQ(reports, 0);
    setBackgroundErrorSink(previous);
}

namespace {

// The ink of the page under the dialogs: a colour no theme draws with, so that a pixel of it inside
// a dialog can only be the page showing through.
const QColor kPageInk(255, 0, 255);

bool isPageInk(QRgb pixel)
{
    return qRed(pixel) > 180 && qBlue(pixel) > 180 && qGreen(pixel) < 110;
}

// What the screen shows at `area` (global coordinates): the windows' own drawing stacked as the
// display shows them, so a window that leaves part of itself unpainted shows what lies under it.
QImage onScreen(QWidget* window, QRect area)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // Drawn now, not on the display's next turn.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            top->repaint();
    return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// How many pixels of the page's ink show inside `area`, a little inside its edges (a rounded
// corner or a shadow there is the dialog's own shape).
int pageInkInside(const QImage& image)
{
    int count = 0;
    for (int y = 16; y < image.height() - 16; ++y)
        for (int x = 16; x < image.width() - 16; ++x)
            count += isPageInk(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

// Every kind of dialog and sheet the application opens draws a ground of its own, in both themes:
// over a page covered with text, none of the page's ink shows inside it. The window and the page
// are themed as the application themes them, with its fonts.
TEST(DialogGround, EveryKindOfDialogAndSheetCoversThePageUnderIt)
{
    ApplicationAppearance appearance;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
        applyTheme(theme, window.get());
        auto* layout = new QVBoxLayout(window.get());
        auto* page = new QLabel(window.get());
        page->setObjectName(QStringLiteral("pageText"));
        QString text;
        for (int line = 0; line < 40; ++line)
            text += QStringLiteral("ДЪЛЖИТЕЛНОСТ ПЛАЩАНЕ ФАКТУРА ЗАЯВКА ДЪЛЖИТЕЛНОСТ ПЛАЩАНЕ ФАКТУРА ЗАЯВКА ДЪЛЖИТЕЛНОСТ\n");
        page->setText(text);
        QFont big = page->font();
        big.setPixelSize(18);
        big.setBold(true);
        page->setFont(big);
        page->setStyleSheet(QStringLiteral("color: %1;").arg(kPageInk.name()));
        layout->addWidget(page);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QRect whole(window->mapToGlobal(QPoint(0, 0)), window->size());
        ASSERT_GT(pageInkInside(onScreen(window.get(), whole)), 1000) << "the page shows its text";

        // Each kind, opened over the page; what the display shows where it stands.
        const struct Kind {
            const char* name;
            std::function<QWidget*()> open;
        } kinds[] = {
            {"confirm sheet", [&]() -> QWidget* {
                 start(showConfirmDialog(window.get(), QStringLiteral("Изтриване"), QStringLiteral("Сигурни ли сте?"), QStringLiteral("Изтрий")));
                 auto* sheet = window->findChild<AppBottomSheet*>(QStringLiteral("confirmSheet"));
                 return sheet ? sheet->findChild<QWidget*>(QStringLiteral("bottomSheetPanel")) : nullptr;
             }},
            {"bottom sheet", [&]() -> QWidget* {
                 auto* content = new QWidget;
                 auto* column = new QVBoxLayout(content);
                 for (int i = 0; i < 6; ++i)
                     column->addWidget(new QLabel(QStringLiteral("Ред %1").arg(i), content));
                 start(showAppBottomSheet(window.get(), content, {.title = QStringLiteral("Избор")}));
                 for (AppBottomSheet* sheet : window->findChildren<AppBottomSheet*>())
                     if (!sheet->isFinished())
                         return sheet->findChild<QWidget*>(QStringLiteral("bottomSheetPanel"));
                 return nullptr;
             }},
            {"unsaved changes dialog", [&]() -> QWidget* {
                 start(showUnsavedChangesDialog(window.get()));
                 return window->findChild<QDialog*>(QStringLiteral("unsavedChangesDialog"));
             }},
            {"loading dialog", [&]() -> QWidget* {
                 return showLoadingDialog(window.get(), QStringLiteral("Зареждане на фактурите"))->dialog();
             }},
            {"a screen's own dialog", [&]() -> QWidget* {
                 auto* dialog = new QDialog(window.get());
                 dialog->setObjectName(QStringLiteral("ownDialog"));
                 auto* column = new QVBoxLayout(dialog);
                 column->addWidget(new QLabel(QStringLiteral("Данни на фирмата"), dialog));
                 addDialogFooter(dialog, column, QStringLiteral("cancel"), QStringLiteral("Отказ"), QStringLiteral("save"),
                     QStringLiteral("Запази"));
                 dialog->resize(420, 260);
                 start(openAndAwait(dialog));
                 return dialog;
             }},
            {"a dialog laid into the window", [&]() -> QWidget* {
                 auto* dialog = new QDialog(window.get());
                 dialog->setObjectName(QStringLiteral("layerDialog"));
                 dialog->setWindowFlags(Qt::Widget);
                 auto* column = new QVBoxLayout(dialog);
                 column->addWidget(new QLabel(QStringLiteral("Сигнали за поддръжка на автопарка"), dialog));
                 dialog->setGeometry(100, 100, 500, 300);
                 dialog->show();
                 dialog->raise();
                 return dialog;
             }},
        };
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            QPointer<QWidget> shown = kind.open();
            ASSERT_TRUE(shown);
            ASSERT_TRUE(eventually([&] { return shown && shown->isVisible() && shown->width() > 60 && shown->height() > 60; }));
            const QRect area(shown->mapToGlobal(QPoint(0, 0)), shown->size());
            const QImage picture = onScreen(window.get(), area);
            EXPECT_EQ(pageInkInside(picture), 0) << "the page's text shows through " << area.width() << "x" << area.height();
            picture.save(QDir(screenshotDir()).filePath(QStringLiteral("dialog-ground-%1-%2-bg.png")
                                                            .arg(QString::fromLatin1(kind.name).replace(u' ', u'-'),
                                                                QLatin1String(dark ? "dark" : "light"))));
            closeOpenSurfaces(window.get());
            if (shown)
                shown->close();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != window.get() && qobject_cast<QDialog*>(top) && top->isVisible())
                    static_cast<QDialog*>(top)->done(QDialog::Rejected);
            ASSERT_TRUE(eventually([&] { return !shown || !shown->isVisible(); }));
        }
        closeOpenSurfaces(window.get());
    }
}
