// A sweep of the real window: every navigation entry, hub card and home quick action a person
// sees is clicked and left again by Back, in the wide and in the compact layout, twice; every
// page's main buttons open what they open, which Cancel and Escape close again, and so do the main
// buttons of a page such a button opens (a second level). Nothing is taken
// from the route table: what is clicked is what the navigation, the hubs and the pages show, so a
// new entry is swept as soon as it is shown. Also here, on the same window: a page that navigates
// or closes itself from its own click handler outlives that handler.
#include "BulgarianCheck.h"
#include "RealApp.h"

#include "core/shell/AppRouter.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationModel.h"
#include "root/AppRoot.h"
#include "root/Bootstrap.h"
#include "root/BootstrapGate.h"
#include "root/MainWindow.h"
#include "testing/TestSupport.h"
#include "testing/tacho/TachoDownloadBuilder.h"
#include "testing/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

using namespace quorvane;
using quorvane::testing::RealApp;

namespace {

constexpr int kSlow = 30000;
// The compact layout shows below this width of the navigation's frame.
constexpr int kWideWidth = 1400;
// The least width a desktop window can have.
constexpr int kLeastWidth = 1024;
constexpr int kCompactWidth = navigationMetrics::compactBreakpoint - 40;
// The height a laptop's short screen (1366 x 768) leaves free above a taskbar, and the window's
// height on it.
constexpr int kShortWindowHeight = 720;

// What the fit check of the pages and dialogs a walk opens finds and lets pass, each with why: a
// finding that names one of these parts is noted, not failed.
struct KnownMisfit {
    QString part;
    const char* why;
};
const std::vector<KnownMisfit> kKnownMisfits = {
    {u"'workOrderListTotals' scrolls sideways"_qs, "the work-order list's totals bar is one row that scrolls sideways when it is wider than the page"},
};

// The words the sweep finds its way by, in the interface's language.
struct Words {
    QString quickActions, dashboard, more, back, cancel, notAvailable, discard, create;
    // The first words of a page's main buttons: those that add, create, import, filter or invite.
    QStringList verbs;
};
const Words kEnglish{u"Quick Actions"_qs, u"Dashboard"_qs, u"More"_qs, u"Back"_qs, u"Cancel"_qs, u"Not available yet"_qs,
    u"Discard Changes"_qs, u"Create"_qs, {u"Add"_qs, u"New"_qs, u"Import"_qs, u"Filter"_qs, u"Create"_qs, u"Bulk"_qs, u"Invite"_qs}};
const Words kBulgarian{u"Бързи действия"_qs, u"Табло"_qs, u"Още"_qs, u"Назад"_qs, u"Отказ"_qs, u"Все още не е налично"_qs,
    u"Отхвърли промените"_qs, u"Създай"_qs, {u"Добави"_qs, u"Нов"_qs, u"Импорт"_qs, u"Филт"_qs, u"Създай"_qs, u"Групов"_qs, u"Покани"_qs}};

// What a screen shows when something failed: the router's page and the error texts of the screens.
bool looksLikeAFailure(const QString& text)
{
    static const QStringList starts = {QStringLiteral("Error"),  QStringLiteral("Failed"),
                                       QStringLiteral("Could not"), QStringLiteral("Unable"),
                                       QStringLiteral("Something went wrong")};
    if (text.contains(QString::fromLatin1(routerErrorPage::title)) || text.startsWith(QStringLiteral("no routes for location")))
        return true;
    return std::any_of(starts.begin(), starts.end(), [&](const QString& s) { return text.startsWith(s); });
}

QString shownText(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
        return b->text().remove(u'&').trimmed();
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty())
        return l->text().trimmed();
    // A button drawn from labels inside it: its first label that shows words (not an icon's glyph).
    const auto words = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber() && c.category() != QChar::Other_PrivateUse; });
    };
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->isVisibleTo(w) && words(l->text()) && !l->text().startsWith(u'<'))
            return l->text().trimmed();
    return w->accessibleName().trimmed();
}

// What a button says: its words without a leading symbol ("+ Add Vehicle"), or its tooltip when
// it shows an icon alone.
QString buttonName(QAbstractButton* b)
{
    QString text = shownText(b);
    while (!text.isEmpty() && !text.front().isLetterOrNumber())
        text.remove(0, 1);
    return text.isEmpty() ? b->toolTip() : text;
}

// Where the width (or the height) of `root` comes from: the chain of its widest (tallest) parts,
// each with the width (height) it needs.
QString widestParts(QWidget* root, Qt::Orientation along = Qt::Horizontal)
{
    // A height of its own counts before its layout's (as the layouts take it).
    const auto needs = [along](QWidget* w) {
        if (along == Qt::Horizontal)
            return w->minimumSizeHint().width();
        return w->minimumHeight() > 0 ? w->minimumHeight() : w->minimumSizeHint().height();
    };
    QStringList chain;
    for (QWidget* at = root; at && chain.size() < 8;) {
        QWidget* widest = nullptr;
        for (QWidget* c : at->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(root) && !c->isWindow() && (!widest || needs(c) > needs(widest)))
                widest = c;
        if (!widest)
            break;
        chain << QStringLiteral("%1 '%2' %3").arg(QString::fromLatin1(widest->metaObject()->className()), widest->objectName())
                     .arg(needs(widest));
        at = widest;
    }
    return chain.join(QStringLiteral(" > "));
}

// What of `frame` needs more width than it has: the frame itself, anything in it that stands past
// its right edge (cut), and a scroll area that scrolls sideways. `nav`, the side navigation beside
// a page in the frame, is left out, and the width it takes is not the page's. Content that scrolls
// inside an item view or a scroll area is the view's own.
QStringList cutAtTheRight(QWidget* frame, QWidget* nav = nullptr)
{
    if (!frame || !frame->isVisible())
        return {QStringLiteral("no frame shown")};
    QStringList out;
    const int beside = nav ? nav->width() : 0;
    if (const int needs = frame->minimumSizeHint().width(); needs > frame->width())
        out << QStringLiteral("the page needs %1 px of %2%3").arg(needs - beside).arg(frame->width() - beside)
                   .arg(nav ? QStringLiteral(" beside the navigation") : QString());
    const auto scrolled = [frame](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != frame; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p))
                return true;
        return false;
    };
    QList<QWidget*> cut;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if ((nav && (w == nav || nav->isAncestorOf(w))) || !w->isVisible() || w->isWindow() || scrolled(w) || w->width() <= 0)
            continue;
        if (std::any_of(cut.begin(), cut.end(), [w](QWidget* c) { return c->isAncestorOf(w); }))
            continue;
        const int right = w->mapTo(frame, QPoint(w->width(), 0)).x();
        if (right > frame->width() + 1) {
            cut << w;
            out << QStringLiteral("%1 '%2' ends %3 px past the window").arg(QString::fromLatin1(w->metaObject()->className()),
                       w->objectName()).arg(right - frame->width());
        }
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->horizontalScrollBar()->isVisible())
            out << QStringLiteral("%1 '%2' scrolls sideways: its content needs %3 px of %4 (%5)")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(area->widget() ? area->widget()->minimumSizeHint().width() : -1)
                       .arg(area->viewport()->width())
                       .arg(widestParts(area->widget()));
    }
    return out;
}
// The page beside the side navigation `nav`, in the frame they share.
QStringList cutBesideTheNavigation(QWidget* nav)
{
    if (!nav || !nav->parentWidget() || !nav->parentWidget()->isVisible())
        return {QStringLiteral("no side navigation shown")};
    return cutAtTheRight(nav->parentWidget(), nav);
}

// The labels of `window` that cut their text: one that neither wraps nor is left to markup whose
// font draws its text wider than it is (so it ends mid-word without an ellipsis), and one that
// wraps into more lines than its height shows.
QStringList cutLabels(QWidget* window)
{
    QStringList out;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->visibleRegion().isEmpty())
            continue;
        // A wrapping one may not lose its last lines.
        if (label->wordWrap()) {
            if (const int needs = label->heightForWidth(label->width()); needs > label->height() + 1)
                out << QStringLiteral("'%1' \"%2\" needs %3 px of height of %4").arg(label->objectName(), label->text().left(60))
                           .arg(needs).arg(label->height());
            continue;
        }
        if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const int room = label->contentsRect().width() - 2 * label->margin();
        for (const QString& line : label->text().split(u'\n')) {
            const int needs = label->fontMetrics().horizontalAdvance(line);
            if (needs > room + 1)
                out << QStringLiteral("'%1' \"%2\" needs %3 px of %4").arg(label->objectName(), line).arg(needs).arg(room);
        }
    }
    return out;
}

// What of `surface` (a dialog or a sheet; the page shown when null) a person cannot reach on a
// short screen: a dialog's frame that stands past the screen's free area, or a sheet's panel or a
// page past the window; anything of it past the bottom of where it shows (the screen's free area
// for a dialog, the window's part of it for a sheet or page) that no scroll area of it brings
// into view, each button below named; the height its layout needs, when it has less; and a
// button, field or one-line label squeezed to half the height it needs or less. What a scroll area
// holds is the scroll area's own.
QStringList cutAtTheBottom(QWidget* surface, QWidget* page)
{
    QWidget* frame = surface ? surface : page;
    if (auto* sheet = qobject_cast<AppBottomSheet*>(surface))
        frame = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetPanel"));
    if (!frame || !frame->isVisible() || !frame->screen())
        return {QStringLiteral("no frame shown")};
    QStringList out;
    const QRect free = frame->screen()->availableGeometry();
    QWidget* window = frame->window();
    const bool own = surface && surface->isWindow();
    const QRect shown = own ? free : free & QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QString past = own ? QStringLiteral("the screen") : QStringLiteral("the window's part of the screen");
    const auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    const QRect whole = own ? surface->frameGeometry() : QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    if (!shown.contains(whole))
        out << QStringLiteral("its frame (%1) stands past %2 (%3)").arg(text(whole), past, text(shown));
    if (const int needs = frame->minimumSizeHint().height(); needs > frame->height())
        out << QStringLiteral("it needs %1 px of height of %2 (%3)").arg(needs).arg(frame->height())
                   .arg(widestParts(frame, Qt::Vertical));
    const auto scrolled = [frame](QWidget* w) {
        for (QWidget* p = w->parentWidget(); p && p != frame; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(p))
                return true;
        return false;
    };
    const auto name = [](QWidget* w) {
        const QString words = shownText(w);
        return QStringLiteral("%1 '%2'%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
            words.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(words.left(40)));
    };
    QList<QWidget*> cut;
    for (QWidget* w : frame->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || scrolled(w))
            continue;
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        const bool below = w->height() > 0 && at.bottom() > shown.bottom() + 1;
        if (below && std::none_of(cut.begin(), cut.end(), [w](QWidget* c) { return c->isAncestorOf(w); })) {
            cut << w;
            out << QStringLiteral("%1 ends %2 px below %3").arg(name(w)).arg(at.bottom() - shown.bottom()).arg(past);
        }
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (below && button && !shownText(button).isEmpty() && !cut.contains(w))
            out << QStringLiteral("the button %1 is out of reach, %2 px below %3").arg(name(w)).arg(at.bottom() - shown.bottom()).arg(past);
        // Squeezed by its layout to half its height or less, not held low by a height of its own (a
        // header row a few pixels lower than its buttons' hint is the design's, on any screen).
        auto* label = qobject_cast<QLabel*>(w);
        const bool measured = button || (label && !label->wordWrap() && !label->text().isEmpty()) || qobject_cast<QLineEdit*>(w)
            || w->inherits("QComboBox") || w->inherits("QAbstractSpinBox");
        if (measured && 2 * w->height() <= w->minimumSizeHint().height() && w->height() < w->maximumHeight())
            out << QStringLiteral("%1 is squeezed to %2 px of the %3 it needs").arg(name(w)).arg(w->height())
                       .arg(w->minimumSizeHint().height());
    }
    return out;
}

// One signed-in member of a verified company in the real window, and the sweep's record of what
// went wrong on the way (each fault with the step it happened at).
class Sweep {
public:
    // `seedMore` adds to the company's data before the member signs in.
    explicit Sweep(const std::function<void(quorvane::testing::AccountSeed&, const QString& companyId)>& seedMore = {})
        : app(QStringLiteral("sweep"), kWideWidth, 900)
    {
        quorvane::testing::AccountSeed seed;
        const QString companyId = seed.createCompany(QStringLiteral("Sweep Haulage"));
        const quorvane::testing::SeededMember owner = seed.createMember(companyId, QStringLiteral("sweep"), QStringLiteral("Sweep Owner"));
        const QString& email = owner.email;
        if (seedMore)
            seedMore(seed, companyId);
        // Every message the window shows, however short, is seen.
        m_sampler.setInterval(25);
        QObject::connect(&m_sampler, &QTimer::timeout, [this] { sampleMessages(); });
        m_sampler.start();

        EXPECT_TRUE(app.waitFor(QStringLiteral("Sign In"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
        app.fill(QStringLiteral("Email"), email);
        app.fill(QStringLiteral("Password"), quorvane::testing::kTestPassword);
        app.press(Qt::Key_Return);
        signedIn = QTest::qWaitFor([&] { return atHome(); }, kSlow);
        EXPECT_TRUE(signedIn) << app.visibleTexts().join(u'|').toStdString();
        settle();
        m_faults.clear();
    }

    AppRoot* root() const { return app.window().gate()->root(); }
    // The dashboard shows, with its quick actions.
    bool atHome() const
    {
        return location() == QStringLiteral("/dashboard") && page() && page()->isVisible()
            && app.find(words.quickActions);
    }
    QWidget* page() const { return root() ? root()->currentPage() : nullptr; }
    QString location() const { return root() ? root()->result().router->currentLocation() : QString(); }

    void step(const QString& what)
    {
        m_step = what;
        std::fprintf(stderr, "sweep: %s\n", qPrintable(what));
    }
    void fault(const QString& what)
    {
        const QString line = m_step + QStringLiteral(": ") + what + QStringLiteral(" [at ") + location() + u']';
        std::fprintf(stderr, "sweep fault: %s\n", qPrintable(line));
        m_faults << line;
        if (m_faults.size() <= 20)
            app.screenshot(QStringLiteral("fault"));
    }
    const QStringList& faults() const { return m_faults; }
    void note(const QString& what)
    {
        const QString line = what + QStringLiteral(" [at ") + location() + u']';
        if (!m_notes.contains(line))
            m_notes << line;
    }
    const QStringList& notes() const { return m_notes; }

    // Lets what a click started run its course: the page change, its loads answered and what they
    // show laid out and painted.
    void settle() { app.waitForAnswers(); }

    // A modal dialog, another window, a bottom sheet or a popup over the page.
    QWidget* openSurface() const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup;
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &app.window() && !top->inherits("QMenu") && !top->inherits("QToolTip")
                && qobject_cast<QDialog*>(top))
                return top;
        for (AppBottomSheet* sheet : app.window().findChildren<AppBottomSheet*>())
            if (sheet->isVisible() && !sheet->isFinished())
                return sheet;
        return nullptr;
    }

    // A dialog, sheet or window it opened draws a ground of its own: what the display shows where
    // it stands is what it draws itself, not the page under it showing through.
    void checkGround(QWidget* surface)
    {
        QWidget* drawn = surface;
        if (auto* sheet = qobject_cast<AppBottomSheet*>(surface))
            drawn = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetPanel"));
        // Qt's own file dialog is the system's.
        if (!drawn || qobject_cast<QFileDialog*>(surface) || !drawn->isVisible() || drawn->width() < 64 || drawn->height() < 64)
            return;
        if (!QTest::qWaitForWindowExposed(drawn->window()))
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->repaint();
        const QRect area(drawn->mapToGlobal(QPoint(0, 0)), drawn->size());
        const QImage shown = drawn->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        const QImage own = drawn->grab().toImage().convertToFormat(shown.format());
        if (shown.size() != own.size())
            return;
        // Inside its edges: rounded corners and shadows are the surface's own shape.
        int differ = 0;
        int counted = 0;
        for (int y = 16; y < shown.height() - 16; ++y)
            for (int x = 16; x < shown.width() - 16; ++x) {
                ++counted;
                differ += std::abs(QColor(shown.pixel(x, y)).lightness() - QColor(own.pixel(x, y)).lightness()) > 60 ? 1 : 0;
            }
        if (counted > 0 && differ * 50 > counted) {
            fault(QStringLiteral("%1 shows what lies under it: %2 of %3 pixels are not its own drawing")
                      .arg(describe(surface)).arg(differ).arg(counted));
            own.save(QDir(qEnvironmentVariable("QUORVANE_BINARY_DIR")).filePath(QStringLiteral("screenshots/sweep/ground-own-%1.png").arg(m_faults.size())));
        }
    }

    // The window width the sweep's layout keeps; a page that needs more widens the window.
    int windowWidth = 0;
    // The window height a walk on a short screen keeps; a page that needs more makes it higher.
    int windowHeight = 0;

    // No failure on what shows now, and no error message since the last check.
    void checkScreen()
    {
        if (windowWidth && app.window().width() != windowWidth) {
            // A page chooses its layout from the width it is given: one that holds the window
            // wider does not fit the compact frame.
            fault(QStringLiteral("%1 widens the window to %2 px").arg(describe(page())).arg(app.window().width()));
            app.window().resize(windowWidth, app.window().height());
            settle();
        }
        if (windowHeight && app.window().height() != windowHeight) {
            fault(QStringLiteral("%1 makes the window %2 px high: %3").arg(describe(page())).arg(app.window().height())
                      .arg(widestParts(&app.window(), Qt::Vertical)));
            app.window().resize(app.window().width(), windowHeight);
            settle();
        }
        for (const QString& text : app.visibleTexts())
            if (looksLikeAFailure(text))
                fault(QStringLiteral("shows \"%1\"").arg(text));
        for (const QString& message : std::exchange(m_errorMessages, {}))
            fault(QStringLiteral("error message \"%1\"").arg(message));
        // Qt's own file dialog lists the files with the dates the system writes: no text of the
        // product's.
        if (m_bulgarian && !qobject_cast<QFileDialog*>(openSurface())) {
            QStringList shown = app.everyShownText();
            shown << std::exchange(m_bulgarianMessages, {});
            // The words the product writes in English in both languages on purpose: a saved
            // tachograph import's kind ("Truck", "Driver").
            QSet<QString> data = m_data;
            for (QLabel* label : app.window().findChildren<QLabel*>(QStringLiteral("savedImportKindText")))
                if (label->isVisible())
                    data << label->text();
            for (const QString& refused : m_bulgarian->refused(shown, data)) {
                const QString line = refused + QStringLiteral(" [at ") + location() + u']';
                if (!m_refused.contains(line)) {
                    std::fprintf(stderr, "sweep: English on a Bulgarian screen: %s\n", qPrintable(line));
                    m_refused << line;
                }
            }
        }
    }

    // From here on the window speaks Bulgarian: the sweep finds its way by the Bulgarian words and
    // every screen it checks is judged for English texts, dates and numbers.
    void toBulgarian()
    {
        chooseLanguage({u"Settings"_qs, u"General"_qs, u"App appearance and interface language"_qs, u"English"_qs},
            u"Български"_qs, u"Настройки"_qs);
        words = kBulgarian;
        m_bulgarian = std::make_unique<quorvane::testing::BulgarianCheck>(quorvane::testing::sourceDir() + QStringLiteral("/app"));
        m_data = app.typed();
        m_data << QStringLiteral("Sweep Haulage") << QStringLiteral("Sweep Owner");
        settle();
    }
    // Back to English, as the window started: the language is the application's, so a window that
    // a later test opens in this process would start in Bulgarian otherwise.
    void toEnglish()
    {
        chooseLanguage({u"Настройки"_qs, u"Общи"_qs, u"Изглед на приложението и език на интерфейса"_qs, u"Български"_qs},
            u"English"_qs, u"Settings"_qs);
        words = kEnglish;
        m_bulgarian.reset();
        settle();
    }
    // The language menu of the general settings, reached by the words of the language shown now.
    struct LanguageWay {
        QString settings, general, heading, current;
    };
    void chooseLanguage(const LanguageWay& way, const QString& next, const QString& arrived)
    {
        app.click(way.settings);
        app.click(way.general);
        EXPECT_TRUE(app.waitFor(way.heading, kSlow));
        app.click(way.current);
        app.clickItem(next);
        EXPECT_TRUE(app.waitFor(arrived, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    }
    // Every text the Bulgarian screens showed in English, with where.
    const QStringList& refusedTexts() const { return m_refused; }
    // Every widget shown after it read its language or theme from no scope: it shows English (or
    // the light theme) whatever the window's.
    const QStringList& outsideScopeReads() const { return m_outsideScopeReads.shown(); }
    Words words = kEnglish;

    // How the sweep finds again what it is about to click: by what it shows, in the current
    // page. A page replaced while the sweep waits (a redirect once its data is read) is judged,
    // and clicked, as the person sees it then, never through the widget it had before.
    using Finder = std::function<QWidget*()>;

    // Brings what `find` names into view as a person scrolls to it and returns it; null (a fault)
    // when something covers it or it is not shown any more.
    // Judged on the settled layout: a page that has just loaded grows and places what it shows
    // through layout requests on later turns of the loop, and a scroll made before them stops
    // short of where the widget then stands. So the pending layout is done first, then the widget
    // is scrolled to and looked at, until it shows or stands where it stood the pass before (the
    // layout has settled and it is still covered). A widget that goes away meanwhile is found
    // again, and the wait goes on with the one shown now.
    QWidget* reachable(const Finder& find, const QString& name)
    {
        QPointer<QWidget> target(find());
        QWidget* hit = nullptr;
        std::optional<QPoint> before;
        bool shown = false;
        quorvane::testing::waitUntil([&] {
            if (!target) {
                target = find();
                before.reset();
                if (!target)
                    return true;
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (QWidget* p = target ? target->parentWidget() : nullptr; p; p = p->parentWidget())
                if (auto* area = qobject_cast<QScrollArea*>(p))
                    area->ensureWidgetVisible(target, 0, 0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            if (!target)
                return false;
            QWidget* top = target->window();
            const QPoint at = target->mapTo(top, target->rect().center());
            hit = top->childAt(at);
            shown = hit == target || target->isAncestorOf(hit);
            // A floating message goes by itself after its seconds: a person waits for it.
            bool passing = false;
            for (QWidget* w = hit; w && !passing; w = w->parentWidget())
                passing = w->objectName() == u"snackMessage";
            const bool settled = before == at && !passing;
            before = at;
            return shown || settled;
        }, std::chrono::seconds(8));
        if (!target) {
            fault(QStringLiteral("\"%1\" went away before the click and is not shown again").arg(name));
            return nullptr;
        }
        if (shown)
            return target;
        fault(QStringLiteral("\"%1\" is covered by %2").arg(shownText(target), describe(hit)));
        return nullptr;
    }

    // Clicks what `find` names the way a person does and waits for what follows. A tool button's
    // menu opens in the button's own event loop, so the click returns only once the menu closed:
    // the person looks at it and presses Escape meanwhile.
    bool press(const Finder& find, const QString& name)
    {
        QWidget* w = reachable(find, name);
        if (!w)
            return false;
        auto* tool = qobject_cast<QToolButton*>(w);
        auto* push = qobject_cast<QPushButton*>(w);
        if ((tool && tool->menu()) || (push && push->menu())) {
            QTimer::singleShot(400, &app.window(), [this] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    std::fprintf(stderr, "sweep:   opens the menu %s\n", qPrintable(app.visibleTexts().join(u',')));
                    checkScreen();
                    auto* menu = qobject_cast<QMenu*>(popup);
                    menuEntries.clear();
                    QAction* chosen = nullptr;
                    for (QAction* a : menu ? menu->actions() : QList<QAction*>()) {
                        const QString text = QString(a->text()).remove(u'&');
                        if (!a->isVisible() || !a->isEnabled() || a->isSeparator() || text.isEmpty())
                            continue;
                        menuEntries << text;
                        if (!menuChoice.isEmpty() && text == menuChoice)
                            chosen = a;
                    }
                    if (chosen) {
                        // Taken as a person takes it: the entry highlighted, then Enter.
                        menu->setActiveAction(chosen);
                        QTest::keyClick(menu, Qt::Key_Return);
                        return;
                    }
                    if (!menuChoice.isEmpty())
                        fault(QStringLiteral("the menu has no entry \"%1\"").arg(menuChoice));
                    QTest::keyClick(popup, Qt::Key_Escape);
                    menuSeen = true;
                }
            });
        }
        app.click(w);
        settle();
        return true;
    }
    // A widget that has no other name than itself: gone is gone.
    bool press(QWidget* w)
    {
        if (!w)
            return false;
        const QPointer<QWidget> held(w);
        return press([held]() -> QWidget* { return held; }, shownText(w));
    }
    // An entry of the current page's navigation, by its shown text.
    bool pressEntry(bool wide, const QString& text)
    {
        return press([this, wide, text]() -> QWidget* { return entry(navigation(wide), text); }, text);
    }
    // A menu opened by the last press, and closed again by Escape.
    bool menuSeen = false;
    // The entries of the last menu a press opened.
    QStringList menuEntries;
    // The entry the next press that opens a menu takes, instead of closing it; none closes it.
    QString menuChoice;

    // The choices a sheet or dialog offers as cards (the ways to make a work order): framed areas
    // that show a hand cursor.
    QList<QWidget*> choicesOf(QWidget* surface) const
    {
        QList<QWidget*> out;
        if (qobject_cast<QFileDialog*>(surface))
            return out;
        for (QFrame* f : surface->findChildren<QFrame*>()) {
            const bool tappable = f->testAttribute(Qt::WA_SetCursor) && f->cursor().shape() == Qt::PointingHandCursor;
            if (tappable && f->isVisible() && f->isEnabled() && !qobject_cast<QAbstractButton*>(f) && !qobject_cast<QLabel*>(f)
                && !shownText(f).isEmpty())
                out << f;
        }
        // A chooser (a dialog that takes no text): each of its buttons but Cancel is a choice.
        auto* dialog = qobject_cast<QDialog*>(surface);
        if (!dialog || !out.isEmpty())
            return out;
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || w->inherits("QTextEdit") || w->inherits("QComboBox")
                                      || w->inherits("QAbstractSpinBox") || w->inherits("QPlainTextEdit")))
                return out;
        // The camera is left out: the desktop has none, and says so as an error (the attach
        // dialog's own test holds its words).
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && !shownText(b).isEmpty() && shownText(b) != words.cancel
                && b->objectName() != QStringLiteral("workOrderAttachTakePhoto"))
                out << b;
        return out;
    }

    // Back as a person takes it: the page's own Back (its arrow, "Back"), else, and always with
    // `keys`, the keyboard's (Alt+Left), which closes a pushed page and leaves any other.
    void back(bool keys = false)
    {
        if (!keys && page()) {
            // "Back" however it is drawn (an arrow with its tooltip, "← Back"); a form's Cancel else.
            const QString backText = words.back;
            const auto isBack = [&](QAbstractButton* b) {
                const QString text = shownText(b);
                return b->toolTip() == backText || b->accessibleName() == backText || text == backText
                    || text.endsWith(u' ' + backText);
            };
            QAbstractButton* cancel = nullptr;
            for (QAbstractButton* b : page()->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || !b->isEnabled())
                    continue;
                if (isBack(b)) {
                    press(b);
                    return;
                }
                if (shownText(b) == words.cancel)
                    cancel = b;
            }
            if (cancel) {
                press(cancel);
                return;
            }
        }
        app.window().activateWindow();
        if (!QTest::qWaitForWindowActive(&app.window()))
            fault(QStringLiteral("the window does not become active for Back"));
        QTest::keySequence(&app.window(), QKeySequence::Back);
        settle();
    }

    // The navigation of the current page's frame: the side navigation or the bottom bar.
    QWidget* navigation(bool wide) const
    {
        QWidget* p = page();
        if (!p)
            return nullptr;
        for (QWidget* w : p->findChildren<QWidget*>(wide ? QStringLiteral("sideNavigation") : QStringLiteral("mainNavigationBar")))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The entries a navigation shows, by their shown text: its buttons, not its own toggles.
    QList<QPushButton*> entriesOf(QWidget* nav) const
    {
        QList<QPushButton*> out;
        if (!nav)
            return out;
        for (QPushButton* b : nav->findChildren<QPushButton*>())
            if (b->isVisible() && !shownText(b).isEmpty())
                out << b;
        return out;
    }
    QPushButton* entry(QWidget* nav, const QString& text) const
    {
        for (QPushButton* b : entriesOf(nav))
            if (shownText(b) == text)
                return b;
        return nullptr;
    }

    // The More sheet's rows, by text, while it is open.
    QList<QPushButton*> moreRows() const
    {
        QList<QPushButton*> out;
        for (QWidget* menu : app.window().findChildren<QWidget*>(QStringLiteral("moreMenu")))
            if (menu->isVisible())
                for (QPushButton* b : menu->findChildren<QPushButton*>())
                    if (b->isVisible())
                        out << b;
        return out;
    }

    // The cards of the current page a person would tap: framed areas that show a hand cursor.
    QList<QWidget*> cards() const
    {
        QList<QWidget*> out;
        QWidget* p = page();
        if (!p)
            return out;
        for (QFrame* f : p->findChildren<QFrame*>()) {
            const bool tappable = f->testAttribute(Qt::WA_SetCursor) && f->cursor().shape() == Qt::PointingHandCursor;
            if (!f->isVisible() || qobject_cast<QAbstractButton*>(f) || qobject_cast<QLabel*>(f)
                || !(tappable || f->toolTip() == words.notAvailable) || shownText(f).isEmpty())
                continue;
            out << f;
        }
        return out;
    }
    QWidget* card(const QString& text) const
    {
        for (QWidget* c : cards())
            if (shownText(c) == text)
                return c;
        return nullptr;
    }

    // The dashboard's quick actions.
    QList<QPushButton*> quickActions() const
    {
        QList<QPushButton*> out;
        QWidget* p = page();
        if (!p)
            return out;
        for (QWidget* box : p->findChildren<QWidget*>(QStringLiteral("homeQuickActionsCard")))
            if (box->isVisible())
                for (QPushButton* b : box->findChildren<QPushButton*>())
                    if (b->isVisible() && !shownText(b).isEmpty())
                        out << b;
        return out;
    }

    // The main buttons of the current page: those that add, create, import, filter or invite.
    QList<QAbstractButton*> mainButtons() const
    {
        const QStringList& verbs = words.verbs;
        QList<QAbstractButton*> out;
        QWidget* p = page();
        if (!p)
            return out;
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            const QString text = buttonName(b);
            if (std::any_of(verbs.begin(), verbs.end(), [&](const QString& v) { return text.startsWith(v); }))
                out << b;
        }
        return out;
    }
    QAbstractButton* mainButton(const QString& text) const
    {
        for (QAbstractButton* b : mainButtons())
            if (buttonName(b) == text)
                return b;
        return nullptr;
    }

    // Enter in a dialog's last text field does what its default button does: the field leaves the
    // key to the dialog, which clicks its default button, so a dialog that takes text needs one
    // while that field has the focus. A fault names the dialog where Enter would do nothing.
    void checkEnterInTheLastField(QWidget* surface)
    {
        auto* dialog = qobject_cast<QDialog*>(surface);
        if (!dialog)
            return;
        QLineEdit* last = nullptr;
        for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
                last = edit;
        if (!last)
            return;
        app.click(last);
        QCoreApplication::processEvents();
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->isDefault())
                return;
        fault(QStringLiteral("Enter in the last field of %1 does nothing: no default button").arg(describe(surface)));
    }

    // Set for a walk that judges what its clicks open at the window's width: the page or dialog
    // shows its texts whole, and nothing of it is cut at its right or scrolls sideways.
    bool checkFit = false;
    // Set besides for a walk on a short screen: what its clicks open fits the height it has too
    // (cutAtTheBottom).
    bool checkHeight = false;
    // The page shown now, or `surface` over it, judged as `checkFit` asks; each finding once, at the
    // step that first met it.
    void checkFits(QWidget* surface)
    {
        if (!checkFit || qobject_cast<QMenu*>(surface) || qobject_cast<QFileDialog*>(surface))
            return;
        QWidget* frame = surface;
        QWidget* nav = nullptr;
        if (auto* sheet = qobject_cast<AppBottomSheet*>(surface))
            frame = sheet->findChild<QWidget*>(QStringLiteral("bottomSheetPanel"));
        if (!surface) {
            nav = navigation(true);
            frame = nav ? nav->parentWidget() : page();
        }
        const QString what = describe(surface ? surface : page());
        if (checkHeight && frame) {
            const QRect at(frame->mapToGlobal(QPoint(0, 0)), frame->size());
            std::fprintf(stderr, "sweep:   %s stands at %d,%d %d x %d\n", qPrintable(what), at.x(), at.y(), at.width(), at.height());
            app.screenshot(QStringLiteral("short-") + (surface ? surface->objectName() : location().mid(1).replace(u'/', u'-')));
        }
        // A scroll area shows or hides its bars once the layout it waits for has run: what is
        // still cut a moment later is what a person sees.
        QStringList cuts;
        (void)QTest::qWaitFor([&] {
            cuts = cutAtTheRight(frame, nav);
            if (checkHeight)
                cuts << cutAtTheBottom(surface, page());
            return cuts.isEmpty();
        }, 3000);
        for (const QString& label : cutLabels(surface ? surface : &app.window()))
            cuts << QStringLiteral("the label ") + label;
        for (const QString& cut : cuts) {
            const QString key = (surface ? what : location()) + u'|' + cut;
            if (m_fitFindings.contains(key))
                continue;
            m_fitFindings.insert(key);
            const auto known = std::find_if(kKnownMisfits.begin(), kKnownMisfits.end(),
                [&cut](const KnownMisfit& m) { return cut.contains(m.part); });
            if (known != kKnownMisfits.end()) {
                note(QStringLiteral("%1: %2 (left for now: %3)").arg(what, cut, QString::fromLatin1(known->why)));
                continue;
            }
            const QString size = checkHeight ? QStringLiteral("%1 x %2").arg(app.window().width()).arg(app.window().height())
                                             : QString::number(app.window().width());
            fault(QStringLiteral("%1 at %2 px: %3").arg(what, size, cut));
        }
    }

    // Closes what a click opened: with Cancel when `cancel`, else with Escape. False when it stays.
    bool closeSurface(QWidget* surface, bool cancel)
    {
        const QPointer<QWidget> open(surface);
        // A menu has no Cancel: Escape closes it.
        if (cancel && qobject_cast<QMenu*>(surface))
            cancel = false;
        if (cancel) {
            QAbstractButton* button = nullptr;
            const auto findCancel = [&] {
                for (QAbstractButton* b : surface->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->isEnabled() && shownText(b) == words.cancel)
                        button = b;
                return button != nullptr;
            };
            // A sheet fills its body as it rises: on a loaded machine its buttons come a moment later.
            const bool ready = findCancel() || QTest::qWaitFor([&] { return !open || findCancel(); }, 2000);
            if (!open)
                return true;
            if (!ready || !button) {
                fault(QStringLiteral("no Cancel on %1").arg(describe(surface)));
                return closeSurface(surface, false);
            }
            app.click(button);
        } else {
            QWidget* focus = QApplication::focusWidget();
            QWidget* target = focus && (focus == surface || surface->isAncestorOf(focus)) ? focus : surface;
            QTest::keyClick(target, Qt::Key_Escape);
        }
        const bool closed = QTest::qWaitFor([&] { return !open || !open->isVisible() || openSurface() != open; }, 5000);
        if (!closed)
            fault(QStringLiteral("%1 stays open after %2").arg(describe(surface), cancel ? u"Cancel"_qs : u"Escape"_qs));
        settle();
        return closed;
    }

    static QString describe(QWidget* w)
    {
        if (!w)
            return QStringLiteral("nothing");
        QString title = w->windowTitle();
        if (auto* t = w->findChild<QLabel*>(QStringLiteral("bottomSheetTitle")); title.isEmpty() && t)
            title = t->text();
        return QStringLiteral("%1 '%2'%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                                title.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(title));
    }

private:
    // Before the window, so that it hears the reads of everything the window makes.
    quorvane::testing::OutsideScopeReads m_outsideScopeReads;

public:
    RealApp app;
    bool signedIn = false;

private:
    void sampleMessages()
    {
        MessageHost* host = MessageHost::appHost();
        const QString text = host ? host->currentText() : QString();
        if (text == m_lastMessage)
            return;
        m_lastMessage = text;
        if (text.isEmpty())
            return;
        std::fprintf(stderr, "sweep message: %s\n", qPrintable(text));
        if (m_bulgarian)
            m_bulgarianMessages << text;
        if (host->currentTone() == MessageHost::Tone::error || looksLikeAFailure(text))
            m_errorMessages << text;
    }

    QTimer m_sampler;
    QString m_lastMessage;
    std::unique_ptr<quorvane::testing::BulgarianCheck> m_bulgarian;
    QSet<QString> m_data;
    QStringList m_bulgarianMessages;
    QStringList m_refused;
    QStringList m_errorMessages;
    QString m_step;
    QStringList m_faults;
    QStringList m_notes;
    QSet<QString> m_fitFindings;
};

void reportFaults(const Sweep& sweep)
{
    for (const QString& n : sweep.notes())
        std::fprintf(stderr, "sweep note: %s\n", qPrintable(n));
    for (const QString& f : sweep.faults())
        ADD_FAILURE() << f.toStdString();
    EXPECT_TRUE(sweep.outsideScopeReads().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << sweep.outsideScopeReads().join(u'\n').toStdString();
}

// A page as a person reaches it: an entry of the navigation (of its More sheet), then maybe a card.
struct PageWay {
    QString entry;
    bool fromMore = false;
    QString card;
    QString name() const { return card.isEmpty() ? entry : entry + QStringLiteral(" > ") + card; }
};

} // namespace

// Sets up the sweep's layout and returns to the dashboard through the navigation.
class NavigationSweep : public ::testing::Test {
protected:
    bool goHome(bool wide)
    {
        Sweep& s = *sweep;
        for (int i = 0; i < 3 && s.openSurface(); ++i) {
            // A form the sweep changed (a second level's button added a row) asks before it is
            // left: its changes go, as a person leaving it without saving chooses.
            if (auto* discard = qobject_cast<QAbstractButton*>(s.app.find(s.words.discard))) {
                s.app.click(discard);
                s.settle();
                continue;
            }
            QTest::keyClick(s.openSurface(), Qt::Key_Escape);
            s.settle();
        }
        // A page wider than the compact frame has widened the window: home in the layout that
        // shows, then the window narrow again.
        const auto anyNavigation = [&] { return s.navigation(wide) ? s.navigation(wide) : s.navigation(!wide); };
        for (int i = 0; i < 4 && !anyNavigation(); ++i)
            s.back();
        if (QWidget* other = s.navigation(!wide); other && !s.navigation(wide)) {
            if (!s.atHome() && s.entry(other, s.words.dashboard))
                s.pressEntry(!wide, s.words.dashboard);
            s.app.window().resize(s.windowWidth, s.app.window().height());
            if (!QTest::qWaitFor([&] { return s.navigation(wide) != nullptr; }, 3000))
                s.note(QStringLiteral("the dashboard does not fit %1 px").arg(s.windowWidth));
        }
        QWidget* nav = s.navigation(wide);
        if (!nav) {
            s.fault(QStringLiteral("no navigation to go home with on %1 (%2 px): %3")
                        .arg(Sweep::describe(s.page()))
                        .arg(s.page() ? s.page()->width() : -1)
                        .arg(s.app.visibleTexts().join(u'|')));
            return false;
        }
        if (!s.atHome()) {
            if (!s.entry(nav, s.words.dashboard) || !s.pressEntry(wide, s.words.dashboard)) {
                s.fault(QStringLiteral("no Dashboard entry"));
                return false;
            }
        }
        if (!QTest::qWaitFor([&] { return s.atHome(); }, 5000)) {
            s.fault(QStringLiteral("the dashboard does not show"));
            return false;
        }
        return true;
    }

    // The wide layout at `wideWidth`.
    void useLayout(bool wide, int wideWidth = kWideWidth, int height = 900)
    {
        // The window keeps the desktop's minimum size (1024 x 768) that the start-up asks for, wider
        // than the compact layout: the sweep lifts it to see the layout a narrow frame shows.
        if (!wide) {
            // From the dashboard: a page wider than the compact frame would widen the window again.
            ASSERT_TRUE(goHome(true));
            sweep->app.window().setMinimumSize(0, 0);
        }
        sweep->app.window().resize(wide ? wideWidth : kCompactWidth, height);
        sweep->windowWidth = wide ? wideWidth : kCompactWidth;
        sweep->settle();
        std::fprintf(stderr, "sweep: window %d wide, page %d wide\n", sweep->app.window().width(),
            sweep->page() ? sweep->page()->width() : -1);
        ASSERT_TRUE(goHome(wide));
        ASSERT_NE(sweep->navigation(wide), nullptr) << (wide ? "no side navigation" : "no bottom bar");
    }

    // The available entries the layout's navigation shows on the dashboard, and those of its More
    // sheet; the disabled ones say why.
    std::pair<QStringList, QStringList> entriesShown(bool wide)
    {
        Sweep& s = *sweep;
        QStringList entries;
        QStringList moreEntries;
        const QString notAvailable = s.words.notAvailable;
        const auto available = [&notAvailable](QPushButton* b) {
            const QString text = shownText(b);
            if (b->toolTip() != notAvailable && b->isEnabled())
                return true;
            EXPECT_FALSE(b->isEnabled()) << text.toStdString();
            EXPECT_EQ(b->toolTip(), notAvailable) << text.toStdString();
            return false;
        };
        for (QPushButton* b : s.entriesOf(s.navigation(wide)))
            if (available(b))
                entries << shownText(b);
        if (entries.removeAll(s.words.more) > 0) {
            s.pressEntry(wide, s.words.more);
            for (QPushButton* row : s.moreRows())
                if (available(row))
                    moreEntries << shownText(row);
            goHome(wide);
        }
        return {entries, moreEntries};
    }

    // Opens an entry from the dashboard: from the navigation, or from its More sheet.
    bool openEntry(bool wide, const QString& text, bool fromMore)
    {
        Sweep& s = *sweep;
        if (!goHome(wide))
            return false;
        QWidget* nav = s.navigation(wide);
        if (fromMore) {
            if (!s.entry(nav, s.words.more))
                return s.fault(QStringLiteral("no More tab")), false;
            if (!s.pressEntry(wide, s.words.more))
                return false;
            const auto row = [&]() -> QWidget* {
                QPushButton* found = nullptr;
                for (QPushButton* r : s.moreRows())
                    if (shownText(r) == text)
                        found = r;
                return found;
            };
            if (!row())
                return s.fault(QStringLiteral("no More entry \"%1\"").arg(text)), false;
            if (!s.press(row, text))
                return false;
        } else {
            if (!s.entry(nav, text))
                return s.fault(QStringLiteral("no entry \"%1\"").arg(text)), false;
            if (!s.pressEntry(wide, text))
                return false;
        }
        s.checkScreen();
        return true;
    }

    // What a click led to, handled as a person would leave it again: a surface closed by Cancel,
    // then opened again and closed by Escape; a new page looked at (Back is the caller's).
    enum class Outcome { notClicked, nothing, surface, page };
    Outcome followClick(const std::function<QWidget*()>& target, const QString& name)
    {
        Sweep& s = *sweep;
        QWidget* w = target();
        if (!w) {
            s.fault(QStringLiteral("\"%1\" is not shown any more").arg(name));
            return Outcome::notClicked;
        }
        const QString before = s.location();
        const QPointer<QWidget> page = s.page();
        s.menuSeen = false;
        if (!s.press(target, name))
            return Outcome::notClicked;
        // On a loaded machine what the click opens may take a moment longer.
        const auto changed = [&] { return s.menuSeen || s.openSurface() || s.location() != before || s.page() != page; };
        if (!changed() && QTest::qWaitFor(changed, 2000))
            s.settle();
        if (s.menuSeen) {
            s.checkScreen();
            return Outcome::surface;
        }
        if (QWidget* surface = s.openSurface()) {
            std::fprintf(stderr, "sweep:   opens %s\n", qPrintable(Sweep::describe(surface)));
            s.checkScreen();
            s.checkGround(surface);
            s.checkFits(surface);
            s.checkEnterInTheLastField(surface);
            if (!s.closeSurface(surface, true))
                return Outcome::surface;
            QWidget* again = target();
            if (!again && QTest::qWaitFor([&] { return target() != nullptr; }, 2000))
                again = target();
            if (!again) {
                s.fault(QStringLiteral("\"%1\" is gone after Cancel").arg(name));
                return Outcome::surface;
            }
            if (!s.press(target, name))
                return Outcome::surface;
            if (QWidget* second = s.openSurface())
                s.closeSurface(second, false);
            else
                s.fault(QStringLiteral("\"%1\" opens nothing the second time").arg(name));
            s.checkScreen();
            return Outcome::surface;
        }
        s.checkScreen();
        const bool moved = s.location() != before || s.page() != page;
        std::fprintf(stderr, "sweep:   %s\n", moved ? qPrintable(u"leads to "_qs + s.location()) : "does nothing seen");
        if (moved)
            s.checkFits(nullptr);
        return moved ? Outcome::page : Outcome::nothing;
    }

    // A second level: the main buttons of the page a main button opened (a form, a list of its
    // own), each followed as on the first level and left again, while that page stays shown.
    void secondLevel(const QString& layout, const QString& name)
    {
        Sweep& s = *sweep;
        const QString inner = s.location();
        const QPointer<QWidget> innerPage = s.page();
        // A form's own Create button stores what the form holds: the sweep opens, it does not save.
        QStringList buttons;
        for (QAbstractButton* b : s.mainButtons())
            if (!buttons.contains(buttonName(b)) && !buttonName(b).startsWith(QStringLiteral("Create")))
                buttons << buttonName(b);
        std::fprintf(stderr, "sweep: %s page \"%s\" (%s) main buttons: %s\n", qPrintable(layout), qPrintable(name), qPrintable(inner),
            qPrintable(buttons.join(u',')));
        for (const QString& button : buttons) {
            if (s.location() != inner || s.page() != innerPage)
                break;
            s.step(QStringLiteral("%1: page \"%2\": button \"%3\"").arg(layout, name, button));
            if (followClick([&]() -> QWidget* { return s.mainButton(button); }, button) == Outcome::page) {
                s.back();
                s.checkScreen();
            }
        }
    }

    // The main buttons of the page shown, each followed once and what it opened left again; what
    // a button offers one step further too (its menu's entries, its sheet's choices, the import of
    // a file it asks for), and the main buttons of a page it opens (not those that create).
    void followMainButtons(const QString& where, int depth = 0)
    {
        Sweep& s = *sweep;
        const QString location = s.location();
        const QPointer<QWidget> page = s.page();
        QStringList buttons;
        for (QAbstractButton* b : s.mainButtons())
            if (!buttons.contains(buttonName(b)) && (depth == 0 || !buttonName(b).startsWith(s.words.create)))
                buttons << buttonName(b);
        for (const QString& button : buttons) {
            if (s.location() != location || s.page() != page)
                break;
            s.step(QStringLiteral("%1: button \"%2\"").arg(where, button));
            const Outcome outcome = followClick([&]() -> QWidget* { return s.mainButton(button); }, button);
            if (outcome == Outcome::page) {
                if (depth == 0)
                    followMainButtons(QStringLiteral("%1: button \"%2\"").arg(where, button), depth + 1);
                s.back();
                s.checkScreen();
            } else if (outcome == Outcome::surface && depth == 0) {
                followChoices(QStringLiteral("%1: button \"%2\"").arg(where, button), button);
            }
        }
    }

    // What a main button offers one step further: each entry of the menu it opens, each choice of
    // the sheet or chooser it opens (and of the chooser a choice opens in its turn) and, when it
    // asks for a file the sweep has one of, that file imported; each followed and left again.
    void followChoices(const QString& where, const QString& button)
    {
        Sweep& s = *sweep;
        const QString location = s.location();
        const auto find = [&s, button]() -> QWidget* { return s.mainButton(button); };
        s.menuSeen = false;
        s.menuEntries.clear();
        if (!s.press(find, button))
            return;
        if (!s.menuSeen && !s.openSurface())
            static_cast<void>(QTest::qWaitFor([&] { return s.menuSeen || s.openSurface() != nullptr; }, 2000));
        const QStringList entries = s.menuSeen ? s.menuEntries : QStringList();
        if (QWidget* surface = s.openSurface(); surface && !s.menuSeen) {
            if (qobject_cast<QFileDialog*>(surface) && files.contains(button)) {
                importFile(where, surface, files.at(button));
                return;
            }
            closeEverySurface();
            // The surface the button opens, from the page.
            const std::function<QWidget*()> open = [&s, find, button]() -> QWidget* {
                if (!s.press(find, button))
                    return nullptr;
                static_cast<void>(QTest::qWaitFor([&] { return s.openSurface() != nullptr; }, 2000));
                return s.openSurface();
            };
            followSurfaceChoices(where, location, open, 0);
            return;
        }
        for (const QString& entry : entries) {
            if (s.location() != location)
                break;
            s.step(QStringLiteral("%1: menu entry \"%2\"").arg(where, entry));
            // The surface the entry opens, from the page: the menu opened again and the entry taken.
            const std::function<QWidget*()> open = [&s, find, button, entry]() -> QWidget* {
                s.menuChoice = entry;
                const bool pressed = s.press(find, button);
                s.menuChoice.clear();
                if (!pressed)
                    return nullptr;
                static_cast<void>(QTest::qWaitFor([&] { return s.openSurface() != nullptr; }, 2000));
                return s.openSurface();
            };
            s.menuChoice = entry;
            const Outcome outcome = followClick(find, button);
            s.menuChoice.clear();
            if (outcome == Outcome::page) {
                s.back();
                s.checkScreen();
                continue;
            }
            closeEverySurface();
            if (outcome == Outcome::surface && s.location() == location)
                followSurfaceChoices(QStringLiteral("%1: menu entry \"%2\"").arg(where, entry), location, open, 0);
        }
    }

    // Closes what is open over the page, innermost first.
    void closeEverySurface()
    {
        Sweep& s = *sweep;
        for (int i = 0; i < 4; ++i) {
            QWidget* open = s.openSurface();
            if (!open || !s.closeSurface(open, false))
                break;
        }
    }

    // Each choice of the surface `open` brings up from the page at `location` (a sheet's cards, a
    // chooser's options), followed and left again; a choice that opens another chooser has its
    // choices followed too, up to two levels down.
    void followSurfaceChoices(const QString& where, const QString& location, const std::function<QWidget*()>& open, int depth)
    {
        Sweep& s = *sweep;
        QWidget* surface = open();
        if (!surface)
            return;
        QStringList choices;
        for (QWidget* c : s.choicesOf(surface))
            if (!choices.contains(shownText(c)))
                choices << shownText(c);
        closeEverySurface();
        for (const QString& choice : choices) {
            if (s.location() != location)
                break;
            const QString here = QStringLiteral("%1: choice \"%2\"").arg(where, choice);
            s.step(here);
            QWidget* from = open();
            if (!from)
                break;
            QWidget* target = nullptr;
            for (QWidget* c : s.choicesOf(from))
                if (shownText(c) == choice)
                    target = c;
            if (!target) {
                s.fault(QStringLiteral("choice \"%1\" is not shown again").arg(choice));
                closeEverySurface();
                continue;
            }
            const QPointer<QWidget> before(from);
            if (!s.press(target))
                break;
            const auto changed = [&] { return s.location() != location || s.openSurface() != before.data(); };
            if (!changed())
                static_cast<void>(QTest::qWaitFor(changed, 2000));
            s.settle();
            s.checkScreen();
            if (s.location() != location) {
                std::fprintf(stderr, "sweep:   leads to %s\n", qPrintable(s.location()));
                s.checkFits(nullptr);
                closeEverySurface();
                s.back();
                s.checkScreen();
                continue;
            }
            QWidget* next = s.openSurface();
            const bool another = next && next != before.data() && !qobject_cast<QFileDialog*>(next);
            if (next)
                std::fprintf(stderr, "sweep:   opens %s\n", qPrintable(Sweep::describe(next)));
            if (another)
                s.checkFits(next);
            closeEverySurface();
            if (another && depth < 2) {
                const std::function<QWidget*()> deeper = [this, open, choice]() -> QWidget* {
                    Sweep& s = *sweep;
                    QWidget* first = open();
                    if (!first)
                        return nullptr;
                    for (QWidget* c : s.choicesOf(first))
                        if (shownText(c) == choice) {
                            const QPointer<QWidget> was(first);
                            if (!s.press(c))
                                return nullptr;
                            static_cast<void>(QTest::qWaitFor([&] { return s.openSurface() && s.openSurface() != was.data(); }, 2000));
                            return s.openSurface() != was.data() ? s.openSurface() : nullptr;
                        }
                    return nullptr;
                };
                followSurfaceChoices(here, location, deeper, depth + 1);
            }
        }
    }

    // A file the sweep imports through the file dialog a button opened, and what shows once the
    // page it leads to has read it.
    struct FileToImport {
        QString path;
        QString loadedWidget;
    };
    // By the name of the button that asks for them.
    std::map<QString, FileToImport> files;

    void importFile(const QString& where, QWidget* dialog, const FileToImport& file)
    {
        Sweep& s = *sweep;
        s.step(QStringLiteral("%1: imports %2").arg(where, file.path));
        const QString before = s.location();
        s.app.type(file.path);
        s.app.press(Qt::Key_Return);
        const QPointer<QWidget> open(dialog);
        if (!QTest::qWaitFor([&] { return (!open || !open->isVisible()) && s.location() != before; }, kSlow)) {
            s.fault(QStringLiteral("importing %1 leads nowhere").arg(file.path));
            return;
        }
        const auto loaded = [&] {
            for (QWidget* w : s.app.window().findChildren<QWidget*>(file.loadedWidget))
                if (w->isVisible())
                    return true;
            return false;
        };
        if (!QTest::qWaitFor(loaded, kSlow))
            s.fault(QStringLiteral("%1 does not show after the import").arg(file.loadedWidget));
        s.settle();
        s.app.screenshot(QStringLiteral("imported-bg"));
        s.checkScreen();
        s.back();
        s.checkScreen();
    }

    // The dashboard's quick actions, each followed and left again by Back, `passes` times; returns
    // the actions that were shown.
    QStringList followQuickActions(bool wide, const QString& layout, int passes)
    {
        Sweep& s = *sweep;
        goHome(wide);
        QStringList actions;
        for (QPushButton* b : s.quickActions())
            if (b->isEnabled())
                actions << shownText(b);
        std::fprintf(stderr, "sweep: %s quick actions: %s\n", qPrintable(layout), qPrintable(actions.join(u',')));
        for (int pass = 1; pass <= passes; ++pass) {
            for (const QString& action : actions) {
                s.step(QStringLiteral("%1 pass %2: quick action \"%3\"").arg(layout).arg(pass).arg(action));
                if (!goHome(wide))
                    continue;
                const auto find = [&]() -> QWidget* {
                    for (QPushButton* b : s.quickActions())
                        if (shownText(b) == action)
                            return b;
                    return nullptr;
                };
                if (followClick(find, action) == Outcome::page) {
                    s.back();
                    s.checkScreen();
                }
            }
        }
        return actions;
    }

    // Signs in, runs `body` in the wide layout (at `wideWidth`) and then in the compact one, and
    // reports every fault.
    void inBothLayouts(const char* what, const std::function<void(Sweep&, bool, const QString&)>& body, int wideWidth = kWideWidth)
    {
        QElapsedTimer clock;
        clock.start();
        sweep = std::make_unique<Sweep>();
        Sweep& s = *sweep;
        ASSERT_TRUE(s.signedIn);
        for (const bool wide : {true, false}) {
            const QString layout = wide ? QStringLiteral("wide") : QStringLiteral("compact");
            s.step(layout);
            useLayout(wide, wideWidth);
            if (HasFatalFailure())
                return;
            body(s, wide, layout);
        }
        useLayout(true);
        reportFaults(s);
        std::fprintf(stderr, "sweep: %s took %lld ms\n", what, static_cast<long long>(clock.elapsed()));
    }

    // Every page one entry or one hub card away from the dashboard, and each main button it shows
    // followed and left again, and the main buttons of a page such a button opens; with `choices`,
    // what a button's menu or sheet offers too (followChoices).
    void walkMainButtons(Sweep& s, bool wide, const QString& layout, bool choices = false)
    {
        std::vector<PageWay> ways{{QStringLiteral("Dashboard"), false, {}}};
        const auto [entries, moreEntries] = entriesShown(wide);
        for (const bool fromMore : {false, true}) {
            for (const QString& entry : fromMore ? moreEntries : entries) {
                if (entry == QStringLiteral("Dashboard"))
                    continue;
                ways.push_back({entry, fromMore, {}});
                if (!openEntry(wide, entry, fromMore))
                    continue;
                QStringList names;
                for (QWidget* c : s.cards())
                    if (c->isEnabled() && !names.contains(shownText(c)))
                        names << shownText(c);
                if (names.isEmpty())
                    continue;
                s.step(QStringLiteral("%1: is \"%2\" a hub").arg(layout, entry));
                if (followClick([&] { return s.card(names.first()); }, names.first()) != Outcome::page)
                    continue;
                for (const QString& card : names)
                    ways.push_back({entry, fromMore, card});
            }
        }
        const auto open = [&](const PageWay& way) {
            if (!openEntry(wide, way.entry, way.fromMore))
                return false;
            if (way.card.isEmpty())
                return true;
            QWidget* c = s.card(way.card);
            if (!c)
                return s.fault(QStringLiteral("card \"%1\" not shown").arg(way.card)), false;
            const QString before = s.location();
            if (!s.press([&] { return s.card(way.card); }, way.card))
                return false;
            // A card that opens a dialog (the hub's Reports) leads to no page of its own: the dialog
            // is closed and the card's page left out.
            const auto arrived = [&] { return s.openSurface() != nullptr || s.location() != before; };
            if (!arrived())
                static_cast<void>(QTest::qWaitFor(arrived, 2000));
            if (QWidget* surface = s.openSurface()) {
                std::fprintf(stderr, "sweep:   card \"%s\" opens %s\n", qPrintable(way.card), qPrintable(Sweep::describe(surface)));
                s.closeSurface(surface, true);
                return false;
            }
            return true;
        };
        for (const PageWay& way : ways) {
            s.step(QStringLiteral("%1: page \"%2\"").arg(layout, way.name()));
            if (!open(way))
                continue;
            s.checkFits(nullptr);
            const QString where = s.location();
            QStringList buttons;
            for (QAbstractButton* b : s.mainButtons()) {
                const QString text = buttonName(b);
                if (!buttons.contains(text))
                    buttons << text;
            }
            std::fprintf(stderr, "sweep: %s page \"%s\" (%s) main buttons: %s\n", qPrintable(layout), qPrintable(way.name()),
                qPrintable(where), qPrintable(buttons.join(u',')));
            for (const QString& button : buttons) {
                s.step(QStringLiteral("%1: page \"%2\": button \"%3\"").arg(layout, way.name(), button));
                if (s.location() != where && !open(way))
                    break;
                const Outcome outcome = followClick([&]() -> QWidget* { return s.mainButton(button); }, button);
                if (outcome == Outcome::page) {
                    secondLevel(layout, way.name() + QStringLiteral(" > ") + button);
                    s.back();
                    s.checkScreen();
                } else if (outcome == Outcome::surface && choices && !button.startsWith(s.words.create)) {
                    // (Not the invoice list's sort button, "Created": its menu sorts the list.)
                    followChoices(QStringLiteral("%1: page \"%2\": button \"%3\"").arg(layout, way.name(), button), button);
                }
            }
        }
    }

    std::unique_ptr<Sweep> sweep;
};

TEST_F(NavigationSweep, EveryEntryCardAndQuickActionOpensItsScreenAndBackLeavesItInBothLayouts)
{
    inBothLayouts("navigation", [&](Sweep& s, bool wide, const QString& layout) {
        // The entries as this layout shows them on the dashboard; those of the More sheet too.
        const auto [entries, moreEntries] = entriesShown(wide);
        EXPECT_GE(entries.size() + moreEntries.size(), 5) << layout.toStdString();
        std::fprintf(stderr, "sweep: %s entries: %s | more: %s\n", qPrintable(layout), qPrintable(entries.join(u',')),
            qPrintable(moreEntries.join(u',')));

        // The pages the entries lead to, with the cards each shows.
        QStringList hubs;
        const auto openEntry = [&](const QString& text, bool fromMore) { return this->openEntry(wide, text, fromMore); };
        for (int pass = 1; pass <= 2; ++pass) {
            for (const bool fromMore : {false, true}) {
                for (const QString& text : fromMore ? moreEntries : entries) {
                    s.step(QStringLiteral("%1 pass %2: entry \"%3\"").arg(layout).arg(pass).arg(text));
                    if (!openEntry(text, fromMore))
                        continue;
                    if (pass == 1 && !s.cards().isEmpty())
                        hubs << (fromMore ? u"more:"_qs : QString()) + text;
                    s.back(pass == 2);
                    s.checkScreen();
                }
            }
        }

        // Every card of those pages, then Back, twice. A page whose first card leads nowhere shows
        // content, not destinations (the traffic bans' countries): its cards are not a hub's.
        for (const QString& hub : hubs) {
            const bool fromMore = hub.startsWith(QStringLiteral("more:"));
            const QString text = fromMore ? hub.mid(5) : hub;
            if (!openEntry(text, fromMore))
                continue;
            const QString hubLocation = s.location();
            QStringList names;
            for (QWidget* c : s.cards()) {
                if (!c->isEnabled() || c->toolTip() == s.words.notAvailable) {
                    EXPECT_FALSE(c->isEnabled()) << shownText(c).toStdString();
                    EXPECT_EQ(c->toolTip(), s.words.notAvailable) << shownText(c).toStdString();
                } else if (!names.contains(shownText(c))) {
                    names << shownText(c);
                }
            }
            std::fprintf(stderr, "sweep: %s cards of \"%s\": %s\n", qPrintable(layout), qPrintable(text), qPrintable(names.join(u',')));
            bool isHub = true;
            for (int pass = 1; pass <= 2 && isHub; ++pass) {
                for (const QString& name : names) {
                    s.step(QStringLiteral("%1 pass %2: card \"%3\" of \"%4\"").arg(layout).arg(pass).arg(name, text));
                    if ((s.location() != hubLocation || !s.card(name)) && !openEntry(text, fromMore))
                        break;
                    const Outcome outcome = followClick([&] { return s.card(name); }, name);
                    if (pass == 1 && name == names.first() && outcome == Outcome::nothing) {
                        std::fprintf(stderr, "sweep: the cards of \"%s\" lead nowhere: no hub\n", qPrintable(text));
                        isHub = false;
                        break;
                    }
                    if (outcome == Outcome::page) {
                        s.back(pass == 2);
                        s.checkScreen();
                    }
                }
            }
        }

        // The dashboard's quick actions, then Back, twice.
        const QStringList actions = followQuickActions(wide, layout, 2);
        if (wide) {
            EXPECT_FALSE(actions.isEmpty());
        }
    });
}

// In Bulgarian, every entry of the navigation and of its More sheet, every card of the hubs they
// lead to, every quick action of the dashboard and what each opens shows no English text of the
// product's own, and no date or number written the English way: every such text is listed.
TEST_F(NavigationSweep, InBulgarianEveryScreenOfTheNavigationHubsAndQuickActionsShowsBulgarianOnly)
{
    QElapsedTimer clock;
    clock.start();
    // A tachograph finding's notification as the server's check writes it: its rule's code and the
    // driver's name as stored, beside the English title kept for older readers, 11 minutes old.
    sweep = std::make_unique<Sweep>([](quorvane::testing::AccountSeed& seed, const QString& companyId) {
        seed.exec(QStringLiteral("select app.notify_company($1, 'tacho_compliance', 'tacho:sweep', 'sweep', "
                                 "jsonb_build_object('finding_id', 'sweep', 'subject_name', 'Ivan Petrov', 'rule_code', "
                                 "'EU561_WEEKLY_REST', 'severity', 'critical', 'assessment', 'confirmed', 'title', "
                                 "'Weekly rest is insufficient', 'status', 'open'), now() - interval '11 minutes')"),
            nlohmann::json::array({companyId.toStdString()}));
    });
    Sweep& s = *sweep;
    ASSERT_TRUE(s.signedIn);
    // The tachograph's import reads a driver card's download of two days and opens its page.
    {
        using namespace quorvane::tacho::testing;
        const QByteArray card = cardFile(CardHolder{},
            cardActivityData({syntheticDay(QDate(2026, 12, 3), 4, 120), syntheticDay(QDate(2026, 12, 4), 5, 103)}, 200, 150));
        files[QString::fromUtf8("Импортирай DDD файл")] = {s.app.folder().write(QStringLiteral("sweep-card.ddd"), card),
            QStringLiteral("tachoSummaryPanels")};
    }
    // At the window's least width, where the longer texts have the least room.
    useLayout(true, kLeastWidth);
    ASSERT_FALSE(HasFatalFailure());
    s.toBulgarian();
    ASSERT_TRUE(goHome(true));
    s.checkScreen();

    // The bell's panel reads the notification in Bulgarian, its age too.
    s.step(QStringLiteral("bg: the notification bell"));
    auto* bell = s.app.window().findChild<QToolButton*>(QStringLiteral("notificationBell"));
    ASSERT_NE(bell, nullptr);
    QTimer::singleShot(0, &s.app.window(), [&s] {
        // The panel opens in the button's own loop: it is read, then closed with Escape.
        const bool shown = QTest::qWaitFor([&s] { return s.app.shows(QStringLiteral("Ivan Petrov")); }, kSlow);
        EXPECT_TRUE(shown) << s.app.visibleTexts().join(u'|').toStdString();
        EXPECT_TRUE(s.app.shows(QString::fromUtf8("Седмичната почивка е недостатъчна"))) << s.app.visibleTexts().join(u'|').toStdString();
        EXPECT_TRUE(s.app.shows(QString::fromUtf8("11 мин"))) << s.app.visibleTexts().join(u'|').toStdString();
        s.app.screenshot(QStringLiteral("notification-bg"));
        s.checkScreen();
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return bell->isVisible(); }, kSlow));
    s.app.click(bell);
    s.settle();
    const auto [entries, moreEntries] = entriesShown(true);
    EXPECT_GE(entries.size() + moreEntries.size(), 5);
    std::fprintf(stderr, "sweep: entries in Bulgarian: %s | more: %s\n", qPrintable(entries.join(u',')),
        qPrintable(moreEntries.join(u',')));
    for (const bool fromMore : {false, true}) {
        for (const QString& text : fromMore ? moreEntries : entries) {
            s.step(QStringLiteral("bg: entry \"%1\"").arg(text));
            if (!openEntry(true, text, fromMore))
                continue;
            QStringList names;
            for (QWidget* c : s.cards())
                if (c->isEnabled() && !names.contains(shownText(c)))
                    names << shownText(c);
            for (const QString& name : names) {
                s.step(QStringLiteral("bg: card \"%1\" of \"%2\"").arg(name, text));
                if (!s.card(name) && !openEntry(true, text, fromMore))
                    break;
                const Outcome outcome = followClick([&] { return s.card(name); }, name);
                // The cards of a page that lead nowhere are its content, not a hub's.
                if (name == names.first() && outcome == Outcome::nothing)
                    break;
                if (outcome == Outcome::page) {
                    followMainButtons(QStringLiteral("bg: card \"%1\"").arg(name));
                    s.back();
                    s.checkScreen();
                }
            }
            if (names.isEmpty())
                followMainButtons(QStringLiteral("bg: entry \"%1\"").arg(text));
        }
    }
    EXPECT_FALSE(followQuickActions(true, QStringLiteral("bg"), 1).isEmpty());
    reportFaults(s);
    EXPECT_TRUE(s.refusedTexts().isEmpty()) << "English on the Bulgarian screens:\n"
                                            << s.refusedTexts().join(u'\n').toStdString();
    std::fprintf(stderr, "sweep: Bulgarian took %lld ms\n", static_cast<long long>(clock.elapsed()));
}

// The wide walk runs at the least width of a desktop window, and every page and dialog it opens,
// on both levels, shows its texts whole and fits: nothing cut at its right, nothing that scrolls
// sideways.
TEST_F(NavigationSweep, EveryPagesMainButtonsOpenWhatTheyOpenAndCancelAndEscapeCloseIt)
{
    inBothLayouts("main buttons", [&](Sweep& s, bool wide, const QString& layout) {
        s.checkFit = wide;
        walkMainButtons(s, wide, layout);
    }, kLeastWidth);
}

// On a laptop's short screen (1366 x 768), with the window at its least width and as high as a
// taskbar leaves it (720 px), everything the main buttons' walk opens fits the height it has: a
// dialog's frame within the screen's free area, a sheet or a page within the window, its buttons
// where a person reaches them, no field or label squeezed below the height it needs; and the
// widths still fit, as on a tall screen.
TEST_F(NavigationSweep, OnAShortScreenWhatTheMainButtonsOpenFitsItsHeight)
{
    QElapsedTimer clock;
    clock.start();
    sweep = std::make_unique<Sweep>();
    Sweep& s = *sweep;
    ASSERT_TRUE(s.signedIn);
    const QRect free = s.app.window().screen()->availableGeometry();
    ASSERT_LE(free.height(), kShortWindowHeight) << "a short screen is this test's display (its ctest entry gives it): "
                                                 << free.width() << " x " << free.height();
    // The desktop's least window height is the whole screen's; a taskbar leaves less of it.
    s.app.window().setMinimumSize(kLeastWidth, 0);
    useLayout(true, kLeastWidth, kShortWindowHeight);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(s.app.window().height(), kShortWindowHeight);
    s.windowHeight = kShortWindowHeight;
    s.checkFit = true;
    s.checkHeight = true;
    walkMainButtons(s, true, QStringLiteral("short"), true);
    reportFaults(s);
    std::fprintf(stderr, "sweep: short screen took %lld ms\n", static_cast<long long>(clock.elapsed()));
}

// The short screen's height check finds what a person cannot reach: a dialog taller than the
// screen, with its button below the screen's edge, and a sheet whose body needs more height than
// the window gives its panel; a dialog and a sheet that fit it passes.
TEST(Shell, OnAShortScreenTheHeightCheckFindsADialogOrSheetTallerThanItsRoom)
{
    RealApp app(QStringLiteral("short-check"), kLeastWidth, kShortWindowHeight);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sign In"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    QWidget* window = &app.window();
    // The desktop's least window height is the whole screen's; a taskbar leaves less of it.
    window->setMinimumSize(kLeastWidth, 0);
    window->resize(kLeastWidth, kShortWindowHeight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == kShortWindowHeight; }, kSlow));
    const QRect free = window->screen()->availableGeometry();
    ASSERT_LE(free.height(), kShortWindowHeight) << "a short screen is this test's display (its ctest entry gives it)";
    struct Case {
        const char* name;
        int bodyHeight;
        bool sheet;
        QStringList found; // parts of the findings, each in one of them; none: it fits
    };
    const std::vector<Case> cases = {
        {"a dialog that fits", 300, false, {}},
        {"a dialog taller than the screen", free.height() + 100, false,
         {u"its frame"_qs, u"the button QPushButton 'plantedSave' \"Save\" is out of reach"_qs}},
        {"a sheet that fits", 300, true, {}},
        {"a sheet whose body needs more than the window", kShortWindowHeight, true, {u"it needs"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* filler = new QWidget(body);
        filler->setFixedHeight(c.bodyHeight);
        column->addWidget(filler);
        auto* save = new QPushButton(QStringLiteral("Save"), body);
        save->setObjectName(QStringLiteral("plantedSave"));
        column->addWidget(save);
        std::unique_ptr<QWidget> surface;
        if (c.sheet) {
            AppBottomSheet::Options options;
            options.scrollable = false;
            surface = std::make_unique<AppBottomSheet>(window, body, options);
        } else {
            auto* dialog = new QDialog(window);
            (new QVBoxLayout(dialog))->addWidget(body);
            surface.reset(dialog);
        }
        surface->show();
        QWidget* shown = c.sheet ? surface->findChild<QWidget*>(QStringLiteral("bottomSheetPanel")) : surface.get();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown->window()));
        QStringList found;
        (void)QTest::qWaitFor([&] {
            found = cutAtTheBottom(surface.get(), nullptr);
            return found.isEmpty() == c.found.isEmpty();
        }, 3000);
        EXPECT_EQ(found.isEmpty(), c.found.isEmpty()) << found.join(u'\n').toStdString();
        for (const QString& part : c.found)
            EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const QString& f) { return f.contains(part); }))
                << part.toStdString() << " in\n" << found.join(u'\n').toStdString();
    }
}

// In Bulgarian, whose texts are the longer, at the window's default width, at its minimum width
// (1024 px) and at 700 px, every main screen (each entry of the side navigation) shows its texts
// whole. At 1024 px, beside the expanded side navigation, and at 700 px, narrower than the expanded
// navigation beside a page needs, where the navigation is its 80 px rail, every main screen fits
// the width beside the navigation: nothing of it is cut at the right or scrolls sideways, and the
// window keeps its width.
TEST_F(NavigationSweep, AtSevenHundredPixelsEveryMainScreenFitsBesideTheSideNavigation)
{
    constexpr int kDefault = 1280;
    constexpr int kMinimum = kLeastWidth;
    constexpr int kNarrow = 700;
    sweep = std::make_unique<Sweep>();
    Sweep& s = *sweep;
    ASSERT_TRUE(s.signedIn);
    useLayout(true);
    ASSERT_FALSE(HasFatalFailure());
    s.toBulgarian();
    ASSERT_TRUE(goHome(true));
    s.app.window().setMinimumSize(0, 0);
    QStringList faults;
    for (const int width : {kDefault, kMinimum, kNarrow}) {
        // From the dashboard, whose entry the rail names by its icon alone.
        ASSERT_TRUE(goHome(true));
        s.app.window().resize(width, 900);
        s.windowWidth = width;
        s.settle();
        QWidget* nav = s.navigation(true);
        ASSERT_NE(nav, nullptr) << "the side navigation shows at " << width << " px";
        const int panel = width < navigationMetrics::railBreakpoint ? navigationMetrics::sideCollapsedWidth
                                                                    : navigationMetrics::sideExpandedWidth;
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.navigation(true) && s.navigation(true)->width() == panel; }, 3000))
            << "the side navigation is " << s.navigation(true)->width() << " px wide at " << width << " px";
        // The entries by their names in the navigation (the rail shows no labels).
        QStringList names;
        for (QPushButton* b : nav->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && b->objectName() != QStringLiteral("sideNavProfile") && !b->objectName().isEmpty())
                names << b->objectName();
        EXPECT_GE(names.size(), 5) << names.join(u',').toStdString();
        for (const QString& name : names) {
            s.step(QStringLiteral("%1 px: %2").arg(width).arg(name));
            const auto find = [&]() -> QWidget* {
                QWidget* n = s.navigation(true);
                return n ? n->findChild<QPushButton*>(name) : nullptr;
            };
            if (!find() || !s.press(find, name)) {
                faults << name + QStringLiteral(": no entry in the side navigation");
                continue;
            }
            s.settle();
            const QString where = QStringLiteral("%1 px, %2 [at %3]").arg(width).arg(name, s.location());
            if (s.app.window().width() != width)
                faults << QStringLiteral("%1 widens the window to %2 px").arg(where).arg(s.app.window().width());
            if (width != kDefault) {
                // A heavy page (the GPS dashboard) may lay its frame out again a moment after it
                // settled: the side navigation is looked at once its frame shows.
                const bool framed = QTest::qWaitFor([&] {
                    QWidget* n = s.navigation(true);
                    return n && n->parentWidget() && n->parentWidget()->isVisible();
                }, 5000);
                // A scroll area shows or hides its bars once the layout it waits for has run, which a
                // loaded machine delays: what is still cut a moment later is what a person sees.
                QStringList cuts;
                (void)QTest::qWaitFor([&] {
                    cuts = cutBesideTheNavigation(framed ? s.navigation(true) : nullptr);
                    return cuts.isEmpty();
                }, 3000);
                for (const QString& cut : cuts)
                    faults << where + QStringLiteral(": ") + cut;
            }
            for (const QString& cut : cutLabels(&s.app.window()))
                faults << where + QStringLiteral(": the label ") + cut;
            if (width == kNarrow)
                s.app.screenshot(QStringLiteral("narrow-") + name);
            else if (width == kMinimum)
                s.app.screenshot(QStringLiteral("minimum-") + name);
            s.app.window().resize(width, 900);
            s.settle();
        }
        s.app.window().resize(kWideWidth, 900);
        s.settle();
    }
    s.app.window().resize(kWideWidth, 900);
    s.windowWidth = kWideWidth;
    s.settle();
    ASSERT_TRUE(goHome(true));
    s.toEnglish();
    reportFaults(s);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Enter in a dialog's last field does what the dialog's default button does: the worker form adds
// the worker, the bank account form adds the account, though Cancel comes first in both footers.
TEST_F(NavigationSweep, EnterInADialogsLastFieldDoesWhatItsDefaultButtonDoes)
{
    sweep = std::make_unique<Sweep>();
    Sweep& s = *sweep;
    ASSERT_TRUE(s.signedIn);
    RealApp& app = s.app;
    useLayout(true);
    ASSERT_FALSE(HasFatalFailure());

    struct Case {
        const char* name;
        std::vector<QString> way; // the entry, then the cards and buttons to click
        std::vector<std::pair<QString, QString>> fields; // by label or placeholder; the last one gets Enter
        QString defaultButton;
        QString shownAfter; // what the page shows once the default button's work is done
    };
    const std::vector<Case> cases = {
        {"the worker form", {u"Dashboard"_qs, u"Add Worker"_qs},
         {{u"Enter worker name"_qs, u"Enter Key Driver"_qs}, {u"Enter email address"_qs, u"enter.key@example.com"_qs}},
         u"Add"_qs, u"Total workers: 1"_qs},
        {"the bank account form", {u"Settings"_qs, u"Billing & banks"_qs, u"Add Bank Account"_qs},
         {{u"Enter bank name"_qs, u"Enter Key Bank"_qs}, {u"Enter IBAN"_qs, u"BG80BNBG96611020345678"_qs}},
         u"Add Account"_qs, u"Enter Key Bank"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.step(QString::fromLatin1(c.name));
        ASSERT_TRUE(openEntry(true, c.way.front(), false));
        for (std::size_t i = 1; i < c.way.size(); ++i) {
            QWidget* target = s.card(c.way[i]);
            if (!target)
                target = s.mainButton(c.way[i]);
            ASSERT_NE(target, nullptr) << c.way[i].toStdString();
            ASSERT_TRUE(s.press(target));
        }
        QWidget* dialog = s.openSurface();
        ASSERT_NE(dialog, nullptr);
        const QPointer<QWidget> open(dialog);
        // The footer's first button is Cancel, the default one the dialog's own action.
        auto* byDefault = qobject_cast<QPushButton*>(app.find(c.defaultButton));
        ASSERT_NE(byDefault, nullptr);
        EXPECT_TRUE(byDefault->isDefault() || byDefault->autoDefault());
        for (const auto& [label, value] : c.fields)
            app.fill(label, value);
        app.press(Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, kSlow)) << app.visibleTexts().join(u'|').toStdString();
        EXPECT_TRUE(app.waitFor(c.shownAfter, kSlow) || app.shows(c.shownAfter)) << app.visibleTexts().join(u'|').toStdString();
        s.checkScreen();
    }
    reportFaults(s);
}

namespace {
// A page that takes longer to show than the settle's quiet time (as a heavy page does on a loaded
// machine: the GPS dashboard laid out with its map) and, once shown, moves on by what it asks for
// on the next turns of the loop (the dashboard of a company without GPS accounts goes to the
// connect page from its show), as two steps, each asked for by the one before.
class SlowlyShownPage final : public QWidget {
public:
    explicit SlowlyShownPage(QWidget* parent) : QWidget(parent) {}
    bool movedOn = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Work that keeps the thread busy, not a wait: no reply, pool or timer runs meanwhile.
        QElapsedTimer busy;
        busy.start();
        while (!busy.hasExpired(150)) {
        }
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { movedOn = true; }); });
    }
};
} // namespace

// What is settled is settled on every machine: the settle ends only once what the last turns of
// the loop asked for has run, however long a turn took. A page shown during the settle, slower
// than its quiet time, has moved on when the settle ends, not just before.
TEST(Shell, TheSettleEndsOnlyOnceWhatThePageShownDuringItAskedForHasRun)
{
    RealApp app(QStringLiteral("settle"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sign In"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    auto* page = new SlowlyShownPage(&app.window());
    page->hide();
    // Shown from the loop, as the shell shows a page once the click that asked for it returned.
    QTimer::singleShot(0, page, [page] { page->show(); });
    EXPECT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->movedOn);
    delete page;
}

namespace {
// A page whose buttons navigate from inside their own click handler and then go on using the
// page's own members, as real screens do (a card that opens a detail, a Back or Close button).
// Each click notes whether the page was still the shown one, alive, when its handler ended.
class SelfNavigatingPage final : public QWidget {
public:
    SelfNavigatingPage(AppRoot& root, const QString& name, std::function<void(AppRouter&)>& script) : m_root(root)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        m_open = new QPushButton(QStringLiteral("Open"), this);
        m_close = new QPushButton(QStringLiteral("Close"), this);
        m_status = new QLabel(this);
        layout->addWidget(m_open);
        layout->addWidget(m_close);
        layout->addWidget(m_status);
        AppRouter& router = *root.result().router;
        connect(m_open, &QPushButton::clicked, this, [this, &router, &script] {
            const QPointer<QWidget> self(this);
            const std::shared_ptr<Record> record = m_record;
            script(router);
            handled(self, record);
        });
        // Closes the page: back to the one below, or the whole stack replaced when none is.
        connect(m_close, &QPushButton::clicked, this, [this, &router] {
            const QPointer<QWidget> self(this);
            const std::shared_ptr<Record> record = m_record;
            if (!router.pop())
                router.go(QStringLiteral("/register"));
            handled(self, record);
        });
    }
    QPushButton* openButton() const { return m_open; }
    QPushButton* closeButton() const { return m_close; }
    // What the handlers saw, kept apart from the page: once a handler returned, the page may go.
    struct Record {
        int clicks = 0;
        bool diedInHandler = false;
        bool replacedInHandler = false;
    };
    std::shared_ptr<Record> record() const { return m_record; }

private:
    void handled(const QPointer<QWidget>& self, const std::shared_ptr<Record>& record)
    {
        if (!self) {
            record->diedInHandler = true;
            return;
        }
        // The page's own members, after the navigation it asked for.
        ++m_record->clicks;
        m_status->setText(QStringLiteral("handled %1").arg(m_record->clicks));
        m_open->setEnabled(true);
        if (m_root.currentPage() != this || !isVisible())
            m_record->replacedInHandler = true;
    }

    AppRoot& m_root;
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    QPushButton* m_open;
    QPushButton* m_close;
    QLabel* m_status;
};
} // namespace

// The shell changes pages only once the click that asked for it has returned: the page whose
// handler navigated is still whole and shown until then, a covered page comes back as it was
// left, and several navigations of one click end on the router's stack.
TEST(Shell, APageThatNavigatesOrClosesItselfIsReplacedOnlyAfterItsHandlerReturned)
{
    std::fprintf(stderr, "shell: start\n");
    RealApp app(QStringLiteral("shell"));
    std::fprintf(stderr, "shell: window up\n");
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create an account"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    AppRoot& root = *app.window().gate()->root();
    AppRouter& router = *root.result().router;
    const auto eventually = [](const auto& predicate) { return QTest::qWaitFor(predicate, 15000); };

    // Three signed-out routes show test pages: the sign-up (the bottom of every case), the
    // invitation and the password reset.
    std::function<void(AppRouter&)> script;
    std::map<QString, int> builds;
    for (const auto& [route, name] : {std::pair{"/register", "pageR"}, std::pair{"/accept-invitation", "pageI"},
                                      std::pair{"/reset-password", "pageP"}}) {
        root.pages().registerPage(QString::fromLatin1(route), [&, name = QString::fromLatin1(name)](const RouterState&) {
            ++builds[name];
            return new SelfNavigatingPage(root, name, script);
        });
    }
    const auto shown = [&] { return root.currentPage() ? root.currentPage()->objectName() : QString(); };
    const auto top = [&] { return static_cast<SelfNavigatingPage*>(root.currentPage()); };
    const auto settle = [&] {
        // Two turns: the queued page change, then the deferred deletes of the pages it retired.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };

    // Each case starts from a sign-up page never clicked, asked for by the real login page's link
    // from its own click handler.
    const auto freshStart = [&] {
        router.go(QStringLiteral("/"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Create an account")));
        app.click(QStringLiteral("Create an account"));
        ASSERT_TRUE(eventually([&] { return shown() == u"pageR" && top()->isVisible(); }));
    };

    struct Case {
        const char* name;
        std::function<void(AppRouter&)> script;
        // The pages shown after the click, and after each Close from there on, down to pageR.
        QStringList shownThenClosed;
        std::map<QString, int> built; // pages built by the click
        bool bottomKept = true;
    };
    const std::vector<Case> cases = {
        {"a card that opens a page", [](AppRouter& r) { r.push(QStringLiteral("/accept-invitation")); },
         {u"pageI"_qs, u"pageR"_qs}, {{u"pageI"_qs, 1}}},
        {"a push taken back in the same click builds nothing",
         [](AppRouter& r) {
             r.push(QStringLiteral("/accept-invitation"));
             r.pop();
         },
         {u"pageR"_qs}, {}},
        {"pushes and a pop of one click end on the router's stack",
         [](AppRouter& r) {
             r.push(QStringLiteral("/accept-invitation"));
             r.push(QStringLiteral("/reset-password"));
             r.pop();
             r.push(QStringLiteral("/reset-password"));
         },
         {u"pageP"_qs, u"pageI"_qs, u"pageR"_qs}, {{u"pageI"_qs, 1}, {u"pageP"_qs, 1}}},
        {"the same page again keeps it, and a push on it follows",
         [](AppRouter& r) {
             r.go(QStringLiteral("/register"));
             r.push(QStringLiteral("/reset-password"));
         },
         {u"pageP"_qs, u"pageR"_qs}, {{u"pageP"_qs, 1}}},
        {"a page that replaces the whole stack, itself with it",
         [](AppRouter& r) { r.go(QStringLiteral("/reset-password")); },
         // Close on the only page replaces it by a new sign-up page.
         {u"pageP"_qs, u"pageR"_qs}, {{u"pageP"_qs, 1}, {u"pageR"_qs, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fprintf(stderr, "shell: %s\n", c.name);
        freshStart();
        SelfNavigatingPage* asking = top();
        const QPointer<SelfNavigatingPage> bottom = asking;
        const auto asked = asking->record();
        builds.clear();
        script = c.script;
        app.click(asking->openButton());
        // The handler ran to its end on a whole page that was still the shown one.
        EXPECT_EQ(asked->clicks, 1);
        EXPECT_FALSE(asked->diedInHandler);
        EXPECT_FALSE(asked->replacedInHandler);
        settle();
        for (qsizetype i = 0; i < c.shownThenClosed.size(); ++i) {
            ASSERT_TRUE(eventually([&] { return shown() == c.shownThenClosed[i]; }))
                << "step " << i << ": " << shown().toStdString();
            ASSERT_TRUE(top()->isVisible());
            if (i + 1 == c.shownThenClosed.size())
                break;
            SelfNavigatingPage* closing = top();
            const QPointer<SelfNavigatingPage> closed(closing);
            const auto closedRecord = closing->record();
            app.click(closing->closeButton());
            EXPECT_FALSE(closedRecord->diedInHandler);
            EXPECT_FALSE(closedRecord->replacedInHandler);
            EXPECT_EQ(closedRecord->clicks, 1);
            settle();
            // The closed page is gone, later, and never shown again.
            EXPECT_TRUE(eventually([&] { return closed.isNull(); }));
        }
        EXPECT_EQ(builds, c.built);
        EXPECT_EQ(bottom == root.currentPage(), c.bottomKept);
        EXPECT_FALSE(router.canPop());
    }

    // Back (Alt+Left) closes a pushed page the same way, leaving the covered one as it was.
    freshStart();
    SelfNavigatingPage* covered = top();
    script = [](AppRouter& r) { r.push(QStringLiteral("/accept-invitation")); };
    app.click(covered->openButton());
    ASSERT_TRUE(eventually([&] { return shown() == u"pageI"; }));
    const QPointer<SelfNavigatingPage> pushed = top();
    app.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window()));
    QTest::keySequence(&app.window(), QKeySequence::Back);
    ASSERT_TRUE(eventually([&] { return root.currentPage() == covered; }));
    EXPECT_TRUE(eventually([&] { return pushed.isNull(); }));
    EXPECT_EQ(covered->findChild<QLabel*>()->text(), QStringLiteral("handled 1"));
}
