// The editor's views that need no backend, driven by object name on the offscreen platform: the
// goods list with its totals, edits and deletion, a stop's goods panel with assignment and
// pruning, the arrival notifications panel with its recipients, the work-order search field on a
// manual clock, and the dispatch grid with its pinned column; pictures in both themes and
// languages.

#include "core/auth/AccountSession.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/goods/GoodsEditing.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/ui/ArrivalNotificationsPanel.h"
#include "work_orders/dispatch/ui/DispatchResourceGrid.h"
#include "work_orders/ui/GoodsViews.h"
#include "domain/ui/TimeTypeChooserDialog.h"
#include "work_orders/lists/ui/WorkOrderSearchField.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QApplication>
#include <QDebug>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::eventuallyShown;

// The clock comes first because the app container is built with it, and the account container is
// scoped under the app. The overridden user id is the one the arrival panel test later finds as
// the e-mail sender.
struct Account {
    testing::ManualClock clock;
    ProviderContainer app{{}, clock};
    ProviderContainer account{app, ProviderScope::account, {accountUserIdProvider.overrideWithValue(u"user-1"_qs)}};
};

std::unique_ptr<QWidget> hostWindow(QWidget*& content, QSize size = QSize(720, 640))
{
    auto window = testing::makeWindow(size);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(24, 16, 24, 16);
    // Content and window are the same widget here, so content->layout() is the window's layout and
    // the unique_ptr owns everything placed in it.
    content = window.get();
    return window;
}

void pictures(QWidget* window, const QString& name, const std::function<void()>& prepare = {})
{
    testing::inEveryThemeAndLanguage(window, [&](const QString& suffix) {
        // A plain window paints the theme's surface only when told to.
        if (window->objectName().isEmpty())
            window->setObjectName(u"editorViewsWindow"_qs);
        // The rule is appended so that the theme's own sheet stays in force, and the colour is
        // read anew in each theme. The #name selector confines the fill to the window itself,
        // which is why an unnamed window is given a name first.
        window->setStyleSheet(window->styleSheet() + u"QWidget#%1 { background: %2; }"_qs.arg(window->objectName(),
            cssColor(themeOf(window).scheme.surface)));
        if (prepare)
            prepare();
        // Runs after prepare, so whatever that rebuilt is laid out before the picture is taken.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(name + u"-"_qs + suffix + u".png"_qs)));
    });
}

// Volume and loading metres are passed in instead of being worked out from the 120 by 80
// footprint, so a test can choose which totals are zero.
Goods line(const char* id, std::optional<qint64> quantity, double weight, WeightUnit unit, double cbm, double ldm)
{
    Goods g;
    g.id = QString::fromLatin1(id);
    g.quantity = quantity;
    g.type = GoodsType::palletized;
    g.subType = GoodsSubType::euroPallet;
    g.weight = weight;
    g.weightUnit = unit;
    g.length = 120;
    g.width = 80;
    g.cbm = cbm;
    g.loadingMeters = ldm;
    return g;
}

// The child of that name that is shown now: rebuilt views hide their old content before it goes.
template<typename T = QWidget>
T* shown(QWidget* root, const char* name)
{
    for (T* child : root->findChildren<T*>(QString::fromLatin1(name))) {
        // Asks whether the child would be visible with its window shown, so the answer does not
        // depend on the window itself. With no match the function returns null, and callers that
        // use the result directly rely on the view being there.
        if (child->isVisibleTo(root->window()))
            return child;
    }
    return nullptr;
}

// The goods list over the route draft, in a window.
struct GoodsHost {
    explicit GoodsHost(QSize size)
    {
        // Fonts come before the first widget, since sizes and pictures depend on them.
        testing::ensureFonts();
        window = hostWindow(content, size);
        section = new TripGoodsSection(a.account, draft, content);
        content->layout()->addWidget(section);
    }
    // The order of the members matters. The account exists before the subscription and the draft
    // that come from it, and the window is declared later, so on destruction the widgets go while
    // the draft they refer to is still alive.
    Account a;
    std::unique_ptr<ProviderSubscription> keepDraft = a.account.listen(routeDraftProvider);
    RouteDraftController& draft = a.account.read(routeDraftProvider);
    QWidget* content = nullptr;
    std::unique_ptr<QWidget> window;
    TripGoodsSection* section = nullptr;
};

TEST(EditorViewsTest, GoodsListTotalsEditsAndAssignments)
{
    GoodsHost host(QSize(720, 900));
    Account& a = host.a;
    RouteDraftController& draft = host.draft;
    QWidget* content = host.content;
    const std::unique_ptr<QWidget>& window = host.window;
    TripGoodsSection* section = host.section;
    auto* summary = new GoodsSummaryLine(a.account, content);
    content->layout()->addWidget(summary);
    auto* panel = new StopAssignedGoodsPanel(a.account, draft, 0, content);
    content->layout()->addWidget(panel);
    // QWidget::layout() returns the base class, which has no addStretch. The cast holds because
    // hostWindow installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<QLabel>(section, "goods-empty-text")->text(), u"No cargo added yet"_qs);
    pictures(window.get(), u"goods-section-empty"_qs);

    addGoodsLine(a.account, line("g1", 10, 500, WeightUnit::kg, 0, 2.4));
    addGoodsLine(a.account, line("g2", 5, 2, WeightUnit::t, 0, 0));
    addGoodsLine(a.account, line("g3", std::nullopt, 0, WeightUnit::kg, 0, 0));
    QCoreApplication::processEvents();
    // A chip that is not shown reads as an empty text, so one comparison covers both the wording
    // and the absence of a chip.
    const auto chipText = [&](const char* name) {
        QLabel* label = shown<QLabel>(section, name);
        return label ? label->text() : QString();
    };
    EXPECT_EQ(chipText("goods-total-items"), u"3 items"_qs);
    // 10 + 5 + 1: the line without a quantity counts as one. The weight below is brought to
    // kilograms in the same way, 500 kg + 2 t = 2500.0 kg.
    EXPECT_EQ(chipText("goods-total-quantity"), u"16 total quantity"_qs);
    EXPECT_EQ(chipText("goods-total-weight"), u"2500.0 kg"_qs);
    EXPECT_EQ(chipText("goods-total-ldm"), u"2.40 LDM"_qs);
    EXPECT_EQ(chipText("goods-total-volume"), QString()) << "no volume, so only the loading metres";
    EXPECT_EQ(summary->toolTip(), QString::fromUtf8("3 items · 2500.0 kg"));
    // In Bulgarian the units are Bulgarian too.
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    EXPECT_EQ(chipText("goods-total-weight"), QString::fromUtf8("2500.0 кг"));
    // Three lines give two texts, because the third weighs 0 and shows no weight. Each line keeps
    // the unit it was entered in, unlike the total. Hidden labels are skipped since a rebuild may
    // leave old ones behind.
    QStringList lineWeights;
    for (QLabel* label : section->findChildren<QLabel*>(u"goods-line-weight"_qs))
        if (label->isVisible())
            lineWeights << label->text();
    EXPECT_EQ(lineWeights, (QStringList{QString::fromUtf8("500.0 кг"), QString::fromUtf8("2.0 т")}));
    EXPECT_EQ(summary->toolTip(), QString::fromUtf8("3 артикула · 2500.0 кг"));
    // Back to English, as the texts compared from here on are English.
    AppStrings::setScope(window.get(), Language::english);
    QCoreApplication::processEvents();

    // Assign two lines to the first stop, one at a time; the line counts its stops.
    testing::click(shown<QPushButton>(panel, "stop-goods-assign"));
    QDialog* assign = eventuallyShown<QDialog>(u"assign-goods-dialog"_qs);
    ASSERT_NE(assign, nullptr);
    // The number in the button's name is its place among the lines still offered, not in the goods
    // list. Here 0 is g1; in the second dialog g1 is gone, so 0 is g2 and there is no 2.
    testing::click(assign->findChild<QPushButton*>(u"assign-goods-0"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows()[0].assignedGoodsIds == QList<QString>{u"g1"_qs}; }));
    testing::click(shown<QPushButton>(panel, "stop-goods-assign"));
    assign = eventuallyShown<QDialog>(u"assign-goods-dialog"_qs);
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(assign->findChild<QPushButton*>(u"assign-goods-2"_qs), nullptr) << "g1 is no longer offered";
    testing::click(assign->findChild<QPushButton*>(u"assign-goods-0"_qs));
    ASSERT_TRUE(eventually([&] { return draft.rows()[0].assignedGoodsIds == (QList<QString>{u"g1"_qs, u"g2"_qs}); }));
    // Goes straight to the draft, without a dialog, so that g1 sits on two stops. This relies on
    // the draft already having a second row.
    assignGoodsToStop(draft, 1, u"g1"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown<QLabel>(shown<QWidget>(section, "goods-line-0"), "goods-line-assigned")->text(),
        u"Assigned to 2 activities"_qs);
    // The capacity adds up the lines assigned to this stop, g1 with 2.4 and g2 with 0 loading
    // metres. A volume of zero is written out here, whereas the totals above the goods list leave
    // it out.
    panel->refresh();
    EXPECT_EQ(shown<QLabel>(panel, "stop-goods-capacity")->text(),
        QString::fromUtf8("Capacity: 0.00 m³  ·  2.40 LDM"));
    pictures(window.get(), u"goods-section"_qs, [&] { panel->refresh(); });
    // Small inside its chip under the app's style sheet too, whose tool buttons are larger.
    EXPECT_EQ(shown<QToolButton>(panel, "stop-goods-unassign-g2")->size(), QSize(22, 22));

    // Unassign from the chip.
    testing::click(shown<QToolButton>(panel, "stop-goods-unassign-g2"));
    // Checked without waiting: the click has changed the draft by the time it returns.
    EXPECT_EQ(draft.rows()[0].assignedGoodsIds, QList<QString>{u"g1"_qs});

    // Every line already on the stop: a message, no dialog.
    assignGoodsToStop(draft, 0, u"g2"_qs);
    assignGoodsToStop(draft, 0, u"g3"_qs);
    panel->refresh();
    testing::click(shown<QPushButton>(panel, "stop-goods-assign"));
    QCoreApplication::processEvents();
    // Looks at visibility too, because dialogs closed earlier may still be among the top-level
    // widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == u"assign-goods-dialog"_qs && w->isVisible()) << "no dialog opens";

    // Delete the first line after the question: both stops lose its id at once.
    testing::click(shown<QToolButton>(section, "goods-delete-0"));
    QPushButton* confirm = nullptr;
    // The confirmation belongs to the window and may take a moment to appear, so the button is
    // looked up again on each try and clicked once it is visible.
    ASSERT_TRUE(eventually([&] {
        confirm = window->findChild<QPushButton*>(u"confirmSheetConfirm"_qs);
        return confirm && confirm->isVisible();
    }));
    testing::click(confirm);
    ASSERT_TRUE(eventually([&] { return a.account.read(editorGoodsProvider).size() == 2; }));
    // The first stop held g1, g2 and g3 and keeps the last two; the second held just g1 and ends
    // up empty.
    EXPECT_EQ(draft.rows()[0].assignedGoodsIds, (QList<QString>{u"g2"_qs, u"g3"_qs}));
    EXPECT_EQ(draft.rows()[1].assignedGoodsIds, QList<QString>());

    // A dangling id (a row stored before the fix) is pruned by the panel, never shown.
    ActivityFormRow stale = draft.rows()[1];
    // One id without a goods line and one that still has its line, so the test sees that pruning
    // drops the first and spares the second.
    stale.assignedGoodsIds = QList<QString>{u"gone"_qs, u"g2"_qs};
    draft.setRowsKeepingRoute({draft.rows()[0], stale});
    panel->setStopIndex(1);
    // The count is right as soon as the panel turns to the stop, as unknown ids are not counted.
    // The draft itself is cleaned a little later, which is why the next check waits.
    EXPECT_EQ(shown<QLabel>(panel, "stop-goods-count")->text(), u"1"_qs);
    ASSERT_TRUE(eventually([&] { return draft.rows()[1].assignedGoodsIds == QList<QString>{u"g2"_qs}; }));
}

// Retypes a field of the goods dialog.
void retype(QDialog* dialog, const char* name, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(name));
    // A failed ASSERT leaves this helper but not the calling test, and gtest allows it only in
    // functions that return void.
    ASSERT_NE(edit, nullptr) << name;
    // Clears and types through key events, so the field's input checks and signals run as they do
    // for a user; setText would bypass the key handling.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

TEST(EditorViewsTest, TheGoodsDialogOpensFromTheListToAddAndEdit)
{
    GoodsHost host(QSize(720, 700));
    Account& a = host.a;
    RouteDraftController& draft = host.draft;
    TripGoodsSection* section = host.section;
    static_cast<QVBoxLayout*>(host.content->layout())->addStretch(1);
    host.window->show();
    QCoreApplication::processEvents();

    // Add from the empty list: Cancel adds nothing, Save adds the line.
    testing::click(shown<QPushButton>(section, "goods-add"));
    QDialog* dialog = eventuallyShown<QDialog>(u"goods-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"goods-dialog-title"_qs)->text(), u"Add Goods"_qs);
    // The form fits its width in either language: it scrolls down, never sideways.
    for (Language language : {Language::bulgarian, Language::english}) {
        // The language is set on the dialog itself. English comes last, so the dialog is back in
        // the language it opened in.
        AppStrings::setScope(dialog, language);
        QCoreApplication::processEvents();
        auto* area = dialog->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << int(language);
        // A hidden scroll bar alone could also come from the bar's policy. The viewport being at
        // least as wide as the form's minimum proves that nothing is cut off.
        EXPECT_GE(area->viewport()->width(), area->widget()->minimumSizeHint().width()) << int(language);
    }
    // Typed before Cancel so that there is an entry to discard; the goods list must still be empty
    // afterwards.
    retype(dialog, "goods-quantity", u"4"_qs);
    testing::click(dialog->findChild<QPushButton*>(u"goods-cancel"_qs));
    // Waits until no goods dialog is visible. Otherwise the next lookup by the same name could
    // find the one that is closing.
    ASSERT_TRUE(eventually([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"goods-dialog"_qs && w->isVisible())
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(a.account.read(editorGoodsProvider).isEmpty());
    testing::click(shown<QPushButton>(section, "goods-add"));
    dialog = eventuallyShown<QDialog>(u"goods-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    retype(dialog, "goods-quantity", u"4"_qs);
    retype(dialog, "goods-weight", u"800"_qs);
    testing::click(dialog->findChild<QPushButton*>(u"goods-save"_qs));
    ASSERT_TRUE(eventually([&] { return a.account.read(editorGoodsProvider).size() == 1; }));
    const Goods added = a.account.read(editorGoodsProvider).first();
    EXPECT_EQ(added.quantity, 4);
    EXPECT_DOUBLE_EQ(added.weight, 800.0);
    // The stored line and its card do not change at the same moment, so the card is awaited
    // separately.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>(section, "goods-line-weight") != nullptr; }));
    EXPECT_EQ(shown<QLabel>(section, "goods-line-weight")->text(), u"800.0 kg"_qs);
    // Puts the line on a stop before it is edited. If saving replaced the line with one under a
    // new id, the stop's assignment would no longer match.
    assignGoodsToStop(draft, 0, added.id);

    // Edit it from its card: the dialog shows the line; the saved line keeps its id and stop.
    testing::click(shown<QToolButton>(section, "goods-edit-0"));
    dialog = eventuallyShown<QDialog>(u"goods-dialog"_qs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"goods-dialog-title"_qs)->text(), u"Edit Goods"_qs);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"goods-quantity"_qs)->text(), u"4"_qs);
    retype(dialog, "goods-quantity", u"6"_qs);
    testing::click(dialog->findChild<QPushButton*>(u"goods-save"_qs));
    // Waits for the new quantity because the number of lines stays at 1 throughout and would not
    // show when the save has arrived.
    ASSERT_TRUE(eventually([&] { return a.account.read(editorGoodsProvider).first().quantity == 6; }));
    EXPECT_EQ(a.account.read(editorGoodsProvider).size(), 1);
    EXPECT_EQ(a.account.read(editorGoodsProvider).first().id, added.id);
    EXPECT_EQ(draft.rows()[0].assignedGoodsIds, QList<QString>{added.id});
    EXPECT_EQ(shown<QLabel>(shown<QWidget>(section, "goods-line-0"), "goods-line-assigned")->text(),
        u"Assigned to 1 activity"_qs);
}

TEST(EditorViewsTest, ArrivalPanelFollowsTruckLinkAndGmail)
{
    testing::ensureFonts();
    Account a;
    ArrivalPanelSources sources;
    bool link = false;
    bool gmail = false;
    // Captures the two flags by reference, so flipping one and refreshing the panel plays the part
    // of a link or mailbox that changes elsewhere. Both flags are declared before the window and
    // so outlive the panel that asks for them.
    sources.fill = [&](ArrivalPanelContext& context, const QString&) {
        context.activeLink = link;
        context.gmailConnected = gmail;
        context.gmailEmail = u"dispatch@example.com"_qs;
    };
    QWidget* content = nullptr;
    auto window = hostWindow(content, QSize(720, 760));
    auto* panel = new ArrivalNotificationsPanel(a.account, sources, content);
    content->layout()->addWidget(panel);
    auto* summary = new ArrivalNotificationsSummary(a.account, content);
    content->layout()->addWidget(summary);
    static_cast<QVBoxLayout*>(content->layout())->addStretch(1);
    window->show();
    // The second round picks up work that was queued while the first one ran.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    settle();
    ASSERT_NE(shown<QLabel>(panel, "arrival-no-truck"), nullptr);
    EXPECT_EQ(summary->text(), u"Notifications off"_qs);

    Truck truck;
    truck.id = u"truck-1"_qs;
    // The switches are shown once a truck is chosen; until then the panel has its no-truck text
    // instead.
    a.account.set(editorTruckProvider, std::optional<Truck>(truck));
    settle();
    auto* arrivalSwitch = shown<QCheckBox>(panel, "arrival-enabled");
    ASSERT_NE(arrivalSwitch, nullptr);
    EXPECT_FALSE(arrivalSwitch->isEnabled()) << "no active link";

    link = true;
    panel->refresh();
    // Looked up again instead of using arrivalSwitch, since a refresh may have replaced the
    // widgets. The other controls are fetched anew after each step for the same reason.
    testing::click(shown<QCheckBox>(panel, "arrival-enabled"));
    settle();
    EXPECT_TRUE(a.account.read(editorArrivalNotificationsProvider).enabled);
    // Gmail not connected: the e-mail chip does not turn on.
    testing::click(shown<QPushButton>(panel, "arrival-email"));
    settle();
    EXPECT_FALSE(a.account.read(editorArrivalNotificationsProvider).emailNotification);
    gmail = true;
    panel->refresh();
    testing::click(shown<QPushButton>(panel, "arrival-email"));
    settle();
    EXPECT_TRUE(a.account.read(editorArrivalNotificationsProvider).emailNotification);
    // Turning the e-mail channel on also records who sends: the id the account was opened with.
    EXPECT_EQ(a.account.read(editorArrivalNotificationsProvider).emailSenderUserId, u"user-1"_qs);
    EXPECT_EQ(shown<QLabel>(panel, "arrival-gmail-status")->text(),
        u"Gmail connected as: dispatch@example.com"_qs);

    // Recipients: lower-cased, refused when invalid or repeated.
    auto* recipients = shown<QWidget>(panel, "arrival-recipients");
    ASSERT_NE(recipients, nullptr);
    QTest::keyClicks(shown<QLineEdit>(recipients, "recipient-input"), u" Ops@Example.com "_qs);
    testing::click(shown<QPushButton>(recipients, "recipient-add"));
    settle();
    EXPECT_EQ(a.account.read(editorArrivalNotificationsProvider).notifyEmails, QList<QString>{u"ops@example.com"_qs});
    recipients = shown<QWidget>(panel, "arrival-recipients");
    QTest::keyClicks(shown<QLineEdit>(recipients, "recipient-input"), u"not-an-address"_qs);
    testing::click(shown<QPushButton>(recipients, "recipient-add"));
    settle();
    // Still the one address from before; the refused text has not been added.
    EXPECT_EQ(a.account.read(editorArrivalNotificationsProvider).notifyEmails.size(), 1);

    testing::click(shown<QCheckBox>(panel, "eta-enabled"));
    settle();
    EXPECT_TRUE(a.account.read(editorPredictiveEtaProvider).enabled);
    // One for the truck's arrival and one for the predicted arrival time. The e-mail channel is on
    // as well but does not add to the count.
    EXPECT_EQ(summary->text(), u"2 notification options enabled"_qs);
    pictures(window.get(), u"arrival-notifications-panel"_qs, [&] { panel->refresh(); });

    // The arrival time's channels and recipients write its own settings.
    const bool inApp = a.account.read(editorPredictiveEtaProvider).inAppNotification;
    testing::click(shown<QPushButton>(panel, "eta-in-app"));
    settle();
    EXPECT_EQ(a.account.read(editorPredictiveEtaProvider).inAppNotification, !inApp);
    testing::click(shown<QPushButton>(panel, "eta-email"));
    settle();
    EXPECT_TRUE(a.account.read(editorPredictiveEtaProvider).emailNotification);
    recipients = shown<QWidget>(panel, "eta-recipients");
    ASSERT_NE(recipients, nullptr);
    QTest::keyClicks(shown<QLineEdit>(recipients, "recipient-input"), u"eta@example.com"_qs);
    testing::click(shown<QPushButton>(recipients, "recipient-add"));
    settle();
    EXPECT_EQ(a.account.read(editorPredictiveEtaProvider).notifyEmails, QList<QString>{u"eta@example.com"_qs});
    // Both lists are edited through fields with the same object names, so this makes sure that the
    // second entry did not end up in the first list.
    EXPECT_EQ(a.account.read(editorArrivalNotificationsProvider).notifyEmails, QList<QString>{u"ops@example.com"_qs});

    // Without a link any more, a switch that is on can still be turned off.
    link = false;
    // The switch is on and the link is gone. It has to stay clickable in this state, and once off
    // it is disabled, as it was before there was a link.
    panel->refresh();
    testing::click(shown<QCheckBox>(panel, "arrival-enabled"));
    settle();
    EXPECT_FALSE(a.account.read(editorArrivalNotificationsProvider).enabled);
    EXPECT_FALSE(shown<QCheckBox>(panel, "arrival-enabled")->isEnabled());
}

TEST(EditorViewsTest, SearchFieldAppliesTheLastTextOfABurst)
{
    testing::ensureFonts();
    Account a;
    // Holds a subscription for the whole test while the notifier is used by reference.
    auto keep = a.account.listen(workOrderSearchFiltersProvider);
    WorkOrderSearchNotifier& search = a.account.read(workOrderSearchFiltersProvider);
    int changes = 0;
    search.addListener([&] { ++changes; });
    QWidget* content = nullptr;
    auto window = hostWindow(content, QSize(720, 120));
    auto* field = new WorkOrderSearchField(a.account, content);
    content->layout()->addWidget(field);
    window->show();
    QCoreApplication::processEvents();
    // isHidden tells whether the button itself was hidden, regardless of its parents. That also
    // makes it usable for the second field further down, which is not put on screen.
    EXPECT_TRUE(field->clearButton()->isHidden());

    QTest::keyClicks(field->input(), u"abc "_qs);
    EXPECT_FALSE(field->clearButton()->isHidden());
    // The clear button sits at the field's right end, past the text, at every width.
    for (const int width : {720, 420}) {
        window->resize(width, 120);
        QCoreApplication::processEvents();
        // The room left for text is the field without its text margins. The button may reach into
        // it by at most 4 px and must not stick out of the field.
        const QRect text = field->input()->rect().marginsRemoved(field->input()->textMargins());
        EXPECT_GE(field->clearButton()->geometry().left(), text.right() - 4) << width;
        EXPECT_LE(field->clearButton()->geometry().right(), field->input()->width()) << width;
    }
    // Time moves only through the manual clock, so the limit can be tested exactly: nothing
    // happens after 249 ms, and the search is applied at 250.
    a.clock.advance(std::chrono::milliseconds(249));
    EXPECT_EQ(changes, 0);
    a.clock.advance(std::chrono::milliseconds(1));
    // The trailing blank is kept, so the text is passed on as typed. The count below shows that
    // four key presses led to a single change.
    EXPECT_EQ(search.searchText(), u"abc "_qs);
    EXPECT_EQ(changes, 1);

    // Blank text applies at once; the clear button empties the search and cancels a waiting one.
    field->input()->selectAll();
    // The key replaces the selected text, leaving one blank. The clock has not moved, so the
    // search can only have been applied directly.
    QTest::keyClick(field->input(), Qt::Key_Space);
    EXPECT_EQ(search.searchText(), u" "_qs);
    // Starts a new wait, so that the clear button has something to cancel.
    QTest::keyClicks(field->input(), u"x"_qs);
    EXPECT_TRUE(search.hasPendingSearch());
    testing::click(field->clearButton());
    EXPECT_EQ(search.searchText(), QString());
    EXPECT_FALSE(search.hasPendingSearch());
    EXPECT_TRUE(field->input()->text().isEmpty());

    // Set elsewhere: shown with the caret at the end.
    search.applyWorkOrderSearch(u"WO-2027"_qs);
    // The change comes from the notifier and reaches the field through its listener. The caret
    // stands at 7, the length of WO-2027.
    EXPECT_EQ(field->input()->text(), u"WO-2027"_qs);
    EXPECT_EQ(field->input()->cursorPosition(), 7);
    pictures(window.get(), u"work-order-search-field"_qs);
    // The clear cross follows a switch of theme.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The icon is a drawn image, so its colour does not follow a style sheet; it must be drawn
        // again when the theme changes.
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::iconInk(field->clearButton()->icon()), themeOf(field).scheme.onSurfaceVariant.rgb()) << qPrintable(suffix);
    });

    // A field made later starts with the search text.
    WorkOrderSearchField second(a.account);
    // Built without a parent and not shown. It takes its text from the notifier at once, and its
    // clear button is out because the text is not empty.
    EXPECT_EQ(second.input()->text(), u"WO-2027"_qs);
    EXPECT_FALSE(second.clearButton()->isHidden());
}

TEST(EditorViewsTest, DispatchGridPinsTheResourceColumn)
{
    testing::ensureFonts();
    // 8 March 2027 is a Monday, so the seven days run from Monday to Sunday.
    QList<QDate> days;
    for (int d = 0; d < 7; ++d)
        days.append(QDate(2027, 3, 8).addDays(d));
    QList<DispatchResourceRow> rows;
    for (int r = 0; r < 50; ++r) {
        DispatchResourceRow row;
        row.resourceId = u"CB %1 AK"_qs.arg(1000 + r);
        for (const QDate& day : days) {
            DispatchDayCell cell;
            cell.day = day;
            // Rows 0, 3, 6 and so on have one work order on each of Monday, Tuesday and Wednesday;
            // the rest are empty. Row 0 and row 1 thus give one example of each height checked
            // below.
            if (r % 3 == 0 && day.dayOfWeek() <= 3)
                cell.workOrderIds = {u"WO-%1"_qs.arg(r)};
            row.cells.append(cell);
        }
        rows.append(row);
    }
    QWidget* content = nullptr;
    auto window = hostWindow(content, QSize(900, 820));
    auto* grid = new DispatchResourceGrid(nullptr, content);
    content->layout()->addWidget(grid);
    window->show();
    // The data is set once the window has its size. The width decides the mode: full grid at 900,
    // compact at 560.
    grid->setData(days, rows);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->mode(), u"grid"_qs);
    EXPECT_EQ(grid->rowHeights()[0], 194.0);
    EXPECT_EQ(grid->rowHeights()[1], 160.0);
    // Fifty rows at these heights come to far more than 720 px, so the grid must be capped and
    // scroll inside itself.
    EXPECT_LE(grid->gridHeight(), 720);

    QWidget* resource = grid->findChildren<QWidget*>(u"dispatch-resource"_qs).first();
    QWidget* viewport = grid->findChild<QWidget*>(u"dispatch-grid-viewport"_qs);
    // Positions are taken relative to the viewport, where a pinned widget stands still. The column
    // must hold its x when scrolled sideways and still move up by the full 500 px with its row,
    // while the header holds its y.
    const QPoint before = resource->mapTo(viewport, QPoint(0, 0));
    grid->horizontalBar()->setValue(300);
    EXPECT_EQ(resource->mapTo(viewport, QPoint(0, 0)).x(), before.x()) << "the resource column stays";
    QWidget* header = grid->findChild<QWidget*>(u"dispatch-header-row"_qs);
    grid->verticalBar()->setValue(500);
    EXPECT_EQ(header->mapTo(viewport, QPoint(0, 0)).y(), 0) << "the header stays on top";
    EXPECT_EQ(resource->mapTo(viewport, QPoint(0, 0)).y(), before.y() - 500);
    // Back to the start, so the pictures show the first rows and days.
    grid->horizontalBar()->setValue(0);
    grid->verticalBar()->setValue(0);
    pictures(window.get(), u"dispatch-resource-grid"_qs);
    // The box's ground follows a switch of theme: it kept the light surface in the dark window.
    QWidget* box = grid->findChild<QWidget*>(u"dispatch-grid-box"_qs);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        // A point 40 px in from the lower right corner, where the box's ground is expected. The
        // colour has to match the surface exactly, without tolerance.
        const QImage image = box->grab().toImage();
        EXPECT_EQ(image.pixel(image.width() - 40, image.height() - 40), themeOf(box).scheme.surface.rgb()) << qPrintable(suffix);
    });

    window->resize(560, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->mode(), u"compact"_qs);
    // With no rows the empty state takes over from the compact layout, at the same window size.
    grid->setData(days, {});
    EXPECT_EQ(grid->mode(), u"empty"_qs);
}

TEST(EditorViewsTest, TimeTypeChooserGivesTheSelection)
{
    testing::ensureFonts();
    QWidget* content = nullptr;
    auto window = hostWindow(content, QSize(480, 420));
    window->show();
    TimeTypeChooserDialog opened(std::nullopt, window.get());
    EXPECT_EQ(opened.selection(), ActivityTimeType::fixed) << "fixed when the stop has no type";
    // open() returns at once, unlike exec(), so the test can go on to press the buttons itself.
    opened.open();
    QCoreApplication::processEvents();
    // Choosing an option changes the selection; the result is filled when the dialog is confirmed.
    opened.findChild<QAbstractButton*>(u"time-type-slot"_qs)->click();
    testing::click(opened.findChild<QPushButton*>(u"time-type-select"_qs));
    EXPECT_EQ(opened.result(), ActivityTimeType::slot);

    TimeTypeChooserDialog cancelled(ActivityTimeType::deadline, window.get());
    cancelled.open();
    QCoreApplication::processEvents();
    // An option is chosen before cancelling, so an empty result proves that the choice was
    // dropped. It also keeps "none", which is a real time type, apart from no answer at all.
    cancelled.findChild<QAbstractButton*>(u"time-type-none"_qs)->click();
    testing::click(cancelled.findChild<QPushButton*>(u"time-type-cancel"_qs));
    EXPECT_FALSE(cancelled.result().has_value());

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A new dialog for each theme and language, so each picture shows one built under those
        // settings. The variable hides the shown() helper inside this block.
        TimeTypeChooserDialog shown(ActivityTimeType::none, window.get());
        shown.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.grab().save(QDir(testing::screenshotDir()).filePath(u"time-type-chooser-"_qs + suffix + u".png"_qs)));
    });
}

} // namespace
} // namespace quorvane
