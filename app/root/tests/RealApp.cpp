#include "RealApp.h"

#include "core/auth/PasswordRecoveryListener.h"
#include "core/runtime/Clock.h"
#include "core/runtime/InProcessMessenger.h"
#include "core/runtime/PreferenceStore.h"
#include "core/shell/DesktopNotifier.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/shell/DesktopRuntime.h"
#include "core/shell/DesktopRuntimeHost.h"
#include "core/shell/LocalSocketRecoveryHandoff.h"
#include "core/ui/AppFonts.h"
#include "core/ui/QtDesktopRuntimeHost.h"
#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "root/AppEntry.h"
#include "root/AppServices.h"
#include "root/BootstrapGate.h"
#include "root/MainWindow.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/FakeTls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <unordered_set>

#include <gtest/gtest.h>

// Qt's table of hooks for tools (a debugger's view of every object made and ended); QtCore exports it.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace quorvane::testing {

using backend::testing::BackendHarness;

// What the application's thread has asked for and not had answered: its network replies still
// running and its thread pools with work running. Qt tells a tool of every object made and ended;
// while a RealApp watches, those made on the application's thread are kept and, once made, sorted
// into replies, pools and timers. Qt's hooks are plain functions, so they find the watcher through
// one pointer; the watcher puts back the hooks it found when it ends.
class RunningWork {
public:
    RunningWork()
    {
        m_nextAdd = reinterpret_cast<Callback>(qtHookData[AddObject]);
        m_nextRemove = reinterpret_cast<Callback>(qtHookData[RemoveObject]);
        s_watching.store(this);
        qtHookData[AddObject] = reinterpret_cast<quintptr>(&made);
        qtHookData[RemoveObject] = reinterpret_cast<quintptr>(&ended);
    }
    ~RunningWork()
    {
        qtHookData[AddObject] = reinterpret_cast<quintptr>(m_nextAdd);
        qtHookData[RemoveObject] = reinterpret_cast<quintptr>(m_nextRemove);
        s_watching.store(nullptr);
    }
    RunningWork(const RunningWork&) = delete;
    RunningWork& operator=(const RunningWork&) = delete;

    // Looked at on the application's thread.
    QStringList running()
    {
        std::lock_guard lock(m_mutex);
        for (QObject* made : m_made) {
            if (qobject_cast<QNetworkReply*>(made))
                m_replies.insert(made);
            else if (qobject_cast<QThreadPool*>(made))
                m_pools.insert(made);
            else if (qobject_cast<QTimer*>(made))
                m_timers.insert(made);
        }
        m_made.clear();
        QStringList now;
        for (QObject* object : m_replies)
            if (const auto* reply = static_cast<QNetworkReply*>(object); reply->isRunning())
                now << reply->url().path();
        for (QObject* object : m_pools)
            if (static_cast<QThreadPool*>(object)->activeThreadCount() > 0)
                now << QStringLiteral("a thread pool's work");
        // A screen that waits a moment before it asks (the pause after typing) has asked nothing
        // yet: its single-shot timer is what it waits on. Longer ones (a message's time on screen)
        // are not waited for.
        for (QObject* object : m_timers) {
            const auto* timer = static_cast<QTimer*>(object);
            if (timer->isActive() && timer->isSingleShot() && timer->interval() <= kShortPauseMs)
                now << QStringLiteral("a timer of %1 ms").arg(timer->interval());
        }
        return now;
    }

private:
    static constexpr int kShortPauseMs = 1000;
    // The hooks' places in Qt's table.
    enum Hook { AddObject = 3, RemoveObject = 4 };
    using Callback = void (*)(QObject*);

    static void made(QObject* object)
    {
        RunningWork* self = s_watching.load();
        if (!self)
            return;
        if (const QCoreApplication* application = QCoreApplication::instance();
            application && QThread::currentThread() == application->thread()) {
            std::lock_guard lock(self->m_mutex);
            self->m_made.insert(object);
        }
        if (self->m_nextAdd)
            self->m_nextAdd(object);
    }
    static void ended(QObject* object)
    {
        RunningWork* self = s_watching.load();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_made.erase(object);
            // By address: what is left of the object is a QObject by now, whatever it was made as.
            self->m_replies.erase(object);
            self->m_pools.erase(object);
            self->m_timers.erase(object);
        }
        if (self->m_nextRemove)
            self->m_nextRemove(object);
    }

    static inline std::atomic<RunningWork*> s_watching = nullptr;
    std::mutex m_mutex;
    std::unordered_set<QObject*> m_made;
    // Each set holds only objects of its kind (QNetworkReply, QThreadPool, QTimer).
    std::unordered_set<QObject*> m_replies;
    std::unordered_set<QObject*> m_pools;
    std::unordered_set<QObject*> m_timers;
    Callback m_nextAdd = nullptr;
    Callback m_nextRemove = nullptr;
};

namespace {

// How long nothing may run before what was asked for counts as answered.
constexpr qint64 kQuietMs = 40;

// Comes back once the loop has run every event posted before it and every one those posted in
// their turn (a page shown asks for its next step on the next turn, and that step for the one
// after): posted behind them all, at the lowest priority, it is delivered only when no other is
// waiting. Quiet alone is not enough: on a loaded machine one turn of the loop (a heavy page laid
// out) outlasts the quiet time, and what it asked for is still waiting when the time is up.
class LoopTurnsRun final : public QObject {
public:
    void post()
    {
        m_back = false;
        QCoreApplication::postEvent(this, new QEvent(kMarker), Qt::LowEventPriority - 1);
    }
    bool back() const { return m_back; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != kMarker)
            return QObject::event(event);
        m_back = true;
        return true;
    }

private:
    static inline const QEvent::Type kMarker = static_cast<QEvent::Type>(QEvent::registerEventType());
    bool m_back = false;
};

// As the executable's own source of links when it was started without one: none at start, then
// every one a second start hands over (handOverLink).
class HandedOverLinks : public IncomingLinkSource {
public:
    explicit HandedOverLinks(RecoveryLinkHandoff& handoff)
    {
        connect(&handoff, &RecoveryLinkHandoff::linkReceived, this, &IncomingLinkSource::linkReceived);
    }
    QCoro::Task<std::optional<QString>> initialLink() override { co_return std::nullopt; }
};

// The desktop notifications of a display without a notification service: none available, as the
// executable's freedesktop sink answers when the session bus has no such service.
class NoNotificationSink : public DesktopNotificationSink {
public:
    void checkAvailable(std::function<void(bool)> done) override { done(false); }
    void show(const DesktopNotification&, std::function<void()>) override {}
};

QString plain(QString text)
{
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A mnemonic's '&' is not shown; "&&" shows one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.trimmed();
}

// The texts a widget shows of itself (not of its children).
QStringList ownTexts(const QWidget* w)
{
    QStringList texts;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        texts << plain(b->text());
    else if (auto* l = qobject_cast<const QLabel*>(w))
        texts << plain(l->text());
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        texts << plain(g->title());
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        texts << (e->text().isEmpty() ? e->placeholderText() : QString());
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        texts << (c->isEditable() ? QString() : c->currentText());
    else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < t->count(); ++i)
            if (t->isTabVisible(i))
                texts << plain(t->tabText(i));
    } else if (auto* m = qobject_cast<const QMenu*>(w)) {
        for (const QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << plain(a->text());
    }
    texts.removeAll(QString());
    return texts;
}

bool isIconGlyph(const QString& text)
{
    return text.size() == 1 && text[0].unicode() >= 0xE000 && text[0].unicode() <= 0xF8FF;
}

bool isInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w);
}

// A line edit inside a combo box or spin box is that input's own.
bool isOwnInput(const QWidget* w)
{
    return isInput(w)
        && !(qobject_cast<const QLineEdit*>(w) && w->parentWidget()
             && (qobject_cast<const QComboBox*>(w->parentWidget())
                 || qobject_cast<const QAbstractSpinBox*>(w->parentWidget())));
}

QList<QWidget*> visibleBelow(QWidget* top)
{
    QList<QWidget*> out{top};
    for (QWidget* w : top->findChildren<QWidget*>())
        if (w->isVisible() && !w->window()->isHidden() && w->window() == top->window())
            out << w;
    return out;
}

// The index of an item view whose displayed text is `text`, among the visible rows.
// The item of a view that shows `text`; with `shownOnly`, only one inside the view's viewport.
QModelIndex itemWithText(QAbstractItemView* view, const QString& text, bool shownOnly = true)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return {};
    const std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) -> QModelIndex {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            for (int c = 0; c < model->columnCount(parent); ++c) {
                const QModelIndex index = model->index(r, c, parent);
                const QString shown = plain(index.data(Qt::DisplayRole).toString());
                // An item of several lines (a name over its details) is also found by its first.
                if ((shown == text || shown.section(u'\n', 0, 0) == text)
                    && (!shownOnly
                        || (view->visualRect(index).isValid() && view->viewport()->rect().intersects(view->visualRect(index)))))
                    return index;
                if (c == 0 && model->hasChildren(index))
                    if (const QModelIndex found = search(index); found.isValid())
                        return found;
            }
        }
        return {};
    };
    return search({});
}

// A click activates the window it lands in, as a desktop's window manager does (Xvfb runs none,
// and a closed dialog leaves no window active).
void activate(QWidget* top)
{
    if (top->isActiveWindow() || qobject_cast<QMenu*>(top) || top->windowFlags().testFlag(Qt::Popup))
        return;
    top->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(top));
}

} // namespace

RealApp::RealApp(const QString& shots, int width, int height)
    : m_work(std::make_unique<RunningWork>()), m_shots(shots)
{
    m_fakes = std::make_unique<FakeServices>();
    const QString ca = m_folder.write(QStringLiteral("fakes-ca.pem"), fakeCaPem());
    for (const auto& [name, value] : m_fakes->clientSettings(ca))
        qputenv(name.constData(), value);
    // The document extraction service has no HTTP fake: the application's in-process stand-in reads.
    qputenv("QUORVANE_DOCUMENT_EXTRACTION", "fake");
    m_backend = &BackendHarness::shared();
    {
        // One e-mail a minute per address is the service's rule; a journey sends more.
        backend::testing::BackendClient admin(*m_backend);
        admin.setApiKey(m_backend->serviceKey());
        admin.setBearer(m_backend->serviceKey());
        const auto answer = admin.post("/_standin/auth/settings", {{"email_rate", {{"limit", 100}, {"window_seconds", 60}}}});
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    }
    qputenv("QUORVANE_BACKEND_URL", m_backend->baseUrl().toUtf8());
    qputenv("QUORVANE_ANON_KEY", m_backend->anonKey());
    // The application's settings and data in a folder of this run.
    quorvane::testing::useSettingsFolder(m_folder.filePath(QStringLiteral("config")));
    qputenv("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", m_folder.filePath(QStringLiteral("cache")).toUtf8());
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (!build.isEmpty() && qEnvironmentVariableIsEmpty("QUORVANE_ASSETS_DIR"))
        qputenv("QUORVANE_ASSETS_DIR", (build + QStringLiteral("/assets")).toUtf8());

    launch(width, height);
}

void RealApp::launch(int width, int height)
{
    // From here on as host/main.cpp composes the executable.
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    prepareApplication();
    Clock& clock = SystemClock::instance();
    m_handoff = std::make_unique<LocalSocketRecoveryHandoff>(LocalSocketRecoveryHandoff::identityOfThisExecutable(), clock,
                                                             m_folder.filePath(QStringLiteral("handoff")));
    QDir().mkpath(m_folder.filePath(QStringLiteral("handoff")));
    const RecoveryLinkHandoff::Guard guard = m_handoff->acquire();
    EXPECT_FALSE(guard.alreadyRunning);
    loadAppFonts(defaultFontDirectory(QCoreApplication::applicationDirPath()));
    m_links = std::make_unique<HandedOverLinks>(*m_handoff);
    m_messenger = std::make_unique<InProcessMessenger>();
    m_runtime = std::make_unique<DesktopRuntime>(m_messenger->appSide(), clock);
    HostHooks hooks;
    hooks.links = m_links.get();
    hooks.requestWindowSetup = [runtime = m_runtime.get()] { runtime->requestWindowSetup(); };
    hooks.registerRecoveryListener = [runtime = m_runtime.get()] { return runtime->registerRecoveryListener(); };
    hooks.setUpDesktopNotifications = [runtime = m_runtime.get()] { return runtime->setUpDesktopNotifications(); };
    m_services = std::make_unique<AppServices>(StartupSettings::fromEnvironment(), std::make_unique<SettingsPreferenceStore>(),
                                               clock, std::move(hooks));
    m_window = std::make_unique<MainWindow>(*m_services);
    m_host = std::make_unique<QtDesktopRuntimeHost>(m_window.get(), m_handoff.get());
    QObject::connect(m_handoff.get(), &RecoveryLinkHandoff::activationRequested, m_window.get(),
                     [host = m_host.get()] { host->activateWindow(); });
    m_channel = std::make_unique<DesktopRuntimeChannelHandler>(m_messenger->hostSide(), *m_host);
    m_notifications = std::make_unique<NoNotificationSink>();
    m_notifierChannel = std::make_unique<DesktopNotifierChannelHandler>(m_messenger->hostSide(), *m_notifications);

    m_window->resize(width, height);
    m_window->move(0, 0);
    m_window->show();
    m_window->gate()->start();
    m_window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

RealApp::~RealApp()
{
    shutDown();
}

void RealApp::restart()
{
    const QSize size = m_window->size();
    m_window->close();
    shutDown();
    m_links.reset();
    m_handoff.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    launch(size.width(), size.height());
}

void RealApp::shutDown()
{
    m_notifierChannel.reset();
    m_notifications.reset();
    m_channel.reset();
    m_host.reset();
    m_window.reset();
    m_services.reset();
    m_runtime.reset();
    m_messenger.reset();
}

QList<QWidget*> RealApp::reachableWindows() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return {popup};
    if (QWidget* modal = QApplication::activeModalWidget())
        return {modal};
    QList<QWidget*> windows;
    // Dialogs and other windows over the main window first.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != m_window.get() && !qobject_cast<QMenu*>(top))
            windows << top;
    windows << m_window.get();
    return windows;
}

QList<QWidget*> RealApp::findAll(const QString& text) const
{
    QList<QWidget*> found;
    for (QWidget* top : reachableWindows())
        for (QWidget* w : visibleBelow(top)) {
            if (qobject_cast<QTabBar*>(w) || qobject_cast<QMenu*>(w))
                continue; // items, not widgets: clickItem
            const QStringList texts = ownTexts(w);
            // A text of several lines (a name over its details) is also found by its first.
            const bool firstLine = std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
                return t.contains(u'\n') && t.section(u'\n', 0, 0).trimmed() == text;
            });
            if (plain(w->accessibleName()) == text || texts.contains(text) || firstLine)
                found << w;
            // A tooltip has no mnemonic: its '&' shows as it is. A glyph of an icon font (the
            // private use area) is an icon too.
            else if (auto* b = qobject_cast<QAbstractButton*>(w); b && (b->text().isEmpty() || isIconGlyph(b->text()))
                     && (b->toolTip().trimmed() == text || plain(b->toolTip()) == text))
                found << w;
        }
    return found;
}

QWidget* RealApp::find(const QString& text) const
{
    const QList<QWidget*> all = findAll(text);
    return all.isEmpty() ? nullptr : all.first();
}

QWidget* RealApp::findNear(const QString& anchor, const QString& text) const
{
    const QList<QWidget*> candidates = findAll(text);
    // In each box, a button of that text before a label of it (a dialog's title may repeat it).
    for (QWidget* a : findAll(anchor))
        for (QWidget* box = a->parentWidget(); box; box = box->parentWidget()) {
            QWidget* label = nullptr;
            for (QWidget* c : candidates) {
                if (c == a || !box->isAncestorOf(c))
                    continue;
                if (qobject_cast<QAbstractButton*>(c))
                    return c;
                if (!label)
                    label = c;
            }
            if (label)
                return label;
        }
    return nullptr;
}

void RealApp::clickNear(const QString& anchor, const QString& text)
{
    QWidget* w = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (w = findNear(anchor, text)) != nullptr; }, 20000))
        << "no " << text.toStdString() << " near " << anchor.toStdString() << "\nshown: "
        << visibleTexts().join(QStringLiteral(" | ")).toStdString();
    click(w);
}

namespace {
// The input named `label` among the visible widgets inside `top` (a window or a box in one).
QWidget* fieldIn(QWidget* top, const QString& label)
{
    {
        const QList<QWidget*> widgets = visibleBelow(top);
        for (QWidget* w : widgets) {
            if (isOwnInput(w) && plain(w->accessibleName()) == label)
                return w;
            if (auto* e = qobject_cast<QLineEdit*>(w); e && plain(e->placeholderText()) == label)
                return isOwnInput(e) ? e : e->parentWidget();
            // A text of several lines that only its placeholder names.
            if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && plain(e->placeholderText()) == label)
                return e;
        }
        for (QWidget* w : widgets) {
            auto* l = qobject_cast<QLabel*>(w);
            if (!l)
                continue;
            QString shown = plain(l->text());
            if (shown.endsWith(u'*'))
                shown = shown.chopped(1).trimmed();
            if (shown != label)
                continue;
            if (l->buddy() && l->buddy()->isVisible())
                return l->buddy();
            // The one input of the label's nearest surrounding box.
            for (QWidget* box = l->parentWidget(); box && box != top->parentWidget() && (box == top || top->isAncestorOf(box)); box = box->parentWidget()) {
                QList<QWidget*> inputs;
                for (QWidget* c : box->findChildren<QWidget*>())
                    if (c->isVisible() && isOwnInput(c))
                        inputs << c;
                if (inputs.size() == 1)
                    return inputs.first();
                if (inputs.size() > 1) {
                    // The nearest one beside (same row, to the right) or below the label.
                    const QRect at(l->mapToGlobal(QPoint(0, 0)), l->size());
                    QWidget* best = nullptr;
                    int bestDistance = std::numeric_limits<int>::max();
                    for (QWidget* c : inputs) {
                        const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
                        const bool beside = r.top() <= at.center().y() && r.bottom() >= at.center().y() && r.left() >= at.left();
                        const bool below = r.top() >= at.top() + at.height() / 2;
                        if (!beside && !below)
                            continue;
                        const int d = beside ? r.left() - at.right() : (r.top() - at.bottom()) + std::abs(r.left() - at.left());
                        if (d < bestDistance)
                            bestDistance = d, best = c;
                    }
                    return best;
                }
            }
        }
    }
    return nullptr;
}
} // namespace

QWidget* RealApp::field(const QString& label) const
{
    for (QWidget* top : reachableWindows())
        if (QWidget* f = fieldIn(top, label))
            return f;
    return nullptr;
}

QWidget* RealApp::fieldNear(const QString& anchor, const QString& label) const
{
    for (QWidget* a : findAll(anchor))
        for (QWidget* box = a->parentWidget(); box; box = box->parentWidget())
            if (QWidget* f = fieldIn(box, label))
                return f;
    return nullptr;
}

bool RealApp::waitFor(const QString& text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return find(text) != nullptr || visibleTexts().contains(text); }, timeoutMs);
}

bool RealApp::waitUntilGone(const QString& text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return find(text) == nullptr && !visibleTexts().contains(text); }, timeoutMs);
}

QStringList RealApp::visibleTexts() const
{
    QStringList texts;
    QList<QWidget*> windows = reachableWindows();
    if (QWidget* popup = QApplication::activePopupWidget(); popup && !windows.contains(popup))
        windows << popup;
    for (QWidget* top : windows) {
        texts << plain(top->windowTitle());
        for (QWidget* w : visibleBelow(top)) {
            texts << ownTexts(w);
            auto* view = qobject_cast<QAbstractItemView*>(w);
            if (!view || !view->model())
                continue;
            QAbstractItemModel* model = view->model();
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    if (view->viewport()->rect().intersects(view->visualRect(index)))
                        texts << plain(index.data(Qt::DisplayRole).toString());
                }
        }
        for (auto* header : top->findChildren<QHeaderView*>()) {
            if (!header->isVisible() || !header->model())
                continue;
            for (int s = 0; s < header->count(); ++s)
                if (!header->isSectionHidden(s))
                    texts << plain(header->model()->headerData(s, header->orientation(), Qt::DisplayRole).toString());
        }
    }
    texts.removeAll(QString());
    return texts;
}

QStringList RealApp::everyShownText() const
{
    QStringList texts = visibleTexts();
    QList<QWidget*> windows = reachableWindows();
    if (QWidget* popup = QApplication::activePopupWidget(); popup && !windows.contains(popup))
        windows << popup;
    const auto menuTexts = [&](const QMenu* menu) {
        for (const QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) {
                texts << plain(a->text()) << plain(a->toolTip() == QString(a->text()).remove(u'&') ? QString() : a->toolTip());
                if (a->menu())
                    for (const QAction* inner : a->menu()->actions())
                        texts << plain(inner->text());
            }
    };
    for (QWidget* top : windows)
        for (QWidget* w : visibleBelow(top)) {
            texts << plain(w->toolTip());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (auto* push = qobject_cast<QPushButton*>(b); push && push->menu())
                    menuTexts(push->menu());
                if (auto* tool = qobject_cast<QToolButton*>(b); tool && tool->menu())
                    menuTexts(tool->menu());
            } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable()) {
                for (int i = 0; i < c->count(); ++i)
                    texts << plain(c->itemText(i));
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                texts << e->placeholderText() << e->text();
            } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
                texts << t->placeholderText() << t->toPlainText().split(u'\n');
            } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
                texts << t->placeholderText() << t->toPlainText().split(u'\n');
            } else if (auto* m = qobject_cast<QMenu*>(w)) {
                menuTexts(m);
            } else if (auto* l = qobject_cast<QLabel*>(w); l && l->text().contains(u'\n')) {
                texts << plain(l->text()).split(u'\n');
            }
        }
    for (QString& t : texts)
        t = t.trimmed();
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

bool RealApp::waitForAnswers(std::chrono::milliseconds limit) const
{
    RunningWork& work = *m_work;
    QElapsedTimer quiet;
    quiet.start();
    LoopTurnsRun turns;
    bool posted = false;
    const bool answered = waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        if (!work.running().isEmpty()) {
            quiet.restart();
            posted = false;
            return false;
        }
        if (!quiet.hasExpired(kQuietMs))
            return false;
        // Quiet: what the last turns asked for must have run too, and asked nothing new.
        if (!posted) {
            turns.post();
            posted = true;
            return false;
        }
        return turns.back();
    }, limit);
    if (!answered)
        std::fprintf(stderr, "still waiting for %s\n", qPrintable(work.running().join(u' ')));
    return answered;
}

bool RealApp::waitForThemeSettled(int timeoutMs) const
{
    // The fade is a picture of the old look over the window, with no text to find it by: its
    // object name says where it is. It stays, hidden, once it has ended.
    return QTest::qWaitFor([&] {
        const QWidget* fade = m_window->findChild<QWidget*>(QStringLiteral("themeTransition"));
        return !fade || fade->isHidden();
    }, timeoutMs);
}

bool RealApp::shows(const QString& part) const
{
    const QStringList texts = visibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
}

void RealApp::scrollIntoView(QWidget* widget, QRect part)
{
    if (part.isNull())
        part = widget->rect();
    // The screen may replace the widget (or the area) while the wheel turns.
    const QPointer<QWidget> target(widget);
    QList<QPointer<QAbstractScrollArea>> areas;
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(widget))
            areas.append(area);
    for (const QPointer<QAbstractScrollArea>& area : areas) {
        if (!target || !area)
            return;
        QPointer<QWidget> viewport = area->viewport();
        // The mouse wheel over the area, a notch at a time, until the part shows whole (or as much
        // of it as the area can show).
        for (int notch = 0; notch < 400 && target && area && viewport; ++notch) {
            const QRect shown(widget->mapTo(viewport, part.topLeft()), part.size());
            const QRect view = viewport->rect();
            int direction = 0;
            if (shown.top() < view.top() && shown.bottom() < view.bottom())
                direction = 1;
            else if (shown.bottom() > view.bottom() && shown.top() > view.top())
                direction = -1;
            if (direction == 0)
                break;
            const QPointer<QScrollBar> bar = area->verticalScrollBar();
            const int before = bar ? bar->value() : 0;
            const QPoint centre = view.center();
            QWheelEvent wheel(QPointF(centre), QPointF(viewport->mapToGlobal(centre)), QPoint(), QPoint(0, 120 * direction),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QCoreApplication::processEvents();
            if (bar && bar->value() == before)
                break;
        }
    }
}

void RealApp::turnWheelOver(QWidget* widget, int notches)
{
    const QPointer<QWidget> target(widget);
    scrollIntoView(widget);
    for (int notch = 0; notch < std::abs(notches) && target; ++notch) {
        QWidget* top = target->window();
        const QPoint global = target->mapToGlobal(target->rect().center());
        QWidget* under = top->childAt(top->mapFromGlobal(global));
        if (!under)
            under = top;
        QWheelEvent wheel(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &wheel);
        QCoreApplication::processEvents();
    }
}

bool RealApp::tryClick(QWidget* widget, QPoint at, QString* why)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPointer<QWidget> target(widget);
    scrollIntoView(widget, QRect(at - QPoint(4, 4), QSize(8, 8)));
    if (!target) {
        if (why)
            *why = QStringLiteral("the widget went away");
        return false;
    }
    QWidget* top = widget->window();
    if (!top->windowHandle())
        return false;
    // Made active before the point is taken: waiting for that runs the events, and an answer
    // among them may move the widget (a form that grows above it) from under a point taken first.
    activate(top);
    if (!target) {
        if (why)
            *why = QStringLiteral("the widget went away");
        return false;
    }
    const QPoint inTop = widget->mapTo(top, at);
    QWidget* hit = top->childAt(inTop);
    // A label that lets clicks through to the button it is on counts as that button.
    if (!(hit == widget || widget->isAncestorOf(hit) || (hit && hit->isAncestorOf(widget)) || (!hit && widget == top))) {
        if (why)
            *why = QStringLiteral("the point of %1 '%2' is covered by %3 '%4'")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                            hit ? QString::fromLatin1(hit->metaObject()->className()) : QStringLiteral("nothing"),
                            hit ? hit->objectName() : QString());
        return false;
    }
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inTop);
    QCoreApplication::processEvents();
    return true;
}

void RealApp::click(QWidget* widget, QPoint at)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // Where the widget shows once the layout has settled (a list that just grew moves what is
    // below it), and while it is still there.
    QPointer<QWidget> target(widget);
    QString why = QStringLiteral("the widget went away");
    ASSERT_TRUE(QTest::qWaitFor([&] { return target && target->isVisible() && tryClick(target, at, &why); }, 5000))
        << why.toStdString();
}

void RealApp::click(const QString& text)
{
    // The widget showing the text now: a screen that is rebuilt meanwhile shows it in another.
    QString why = QStringLiteral("not shown");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* w = find(text);
        return w && tryClick(w, QPoint(-1, -1), &why);
    }, 20000)) << text.toStdString() << ": " << why.toStdString() << "\nshown: "
               << visibleTexts().join(QStringLiteral(" | ")).toStdString();
}

namespace {
bool clickItemOnce(RealApp& app, const QString& text, bool twice)
{
    QList<QWidget*> windows = app.reachableWindows();
    for (QWidget* top : windows) {
        if (auto* menu = qobject_cast<QMenu*>(top)) {
            for (QAction* a : menu->actions()) {
                if (a->isVisible() && plain(a->text()) == text) {
                    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                    return true;
                }
            }
        }
        for (QWidget* w : visibleBelow(top)) {
            if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->isTabVisible(i) && plain(tabs->tabText(i)) == text) {
                        return app.tryClick(tabs, tabs->tabRect(i).center());
                    }
            }
            auto* view = qobject_cast<QAbstractItemView*>(w);
            if (!view)
                continue;
            const QModelIndex index = itemWithText(view, text);
            if (!index.isValid()) {
                // Further down a list that scrolls (a long drop-down): scrolled to, as a person
                // turns the wheel, and clicked once it shows.
                if (const QModelIndex further = itemWithText(view, text, false); further.isValid())
                    view->scrollTo(further);
                continue;
            }
            const QPoint at = view->visualRect(index).center();
            QWidget* viewport = view->viewport();
            QWidget* topWindow = viewport->window();
            activate(topWindow);
            const QPoint inTop = viewport->mapTo(topWindow, at);
            if (twice)
                QTest::mouseDClick(topWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, inTop);
            else
                QTest::mouseClick(topWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, inTop);
            return true;
        }
    }
    // A list of rows made of widgets (a suggestion panel): the row where the text shows.
    QWidget* row = app.find(text);
    if (!row || twice)
        return false;
    // A panel that hangs from a field low in a form reaches past the window's edge: a person turns
    // the form under the field up until the row shows.
    QWidget* top = row->window();
    const QPoint centre = row->mapTo(top, row->rect().center());
    QWidget* field = QApplication::focusWidget();
    if (!top->rect().contains(centre) && field && field->window() == top && !field->isAncestorOf(row)) {
        const QPoint below = field->mapFromGlobal(row->mapToGlobal(QPoint(0, row->height())));
        if (below.y() > field->height())
            app.scrollIntoView(field, QRect(0, 0, field->width(), below.y()));
    }
    return app.tryClick(row, QPoint(-1, -1));
}
} // namespace

void RealApp::clickItem(const QString& text)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return clickItemOnce(*this, text, false); }, 20000))
        << "no item " << text.toStdString() << "\nshown: " << visibleTexts().join(QStringLiteral(" | ")).toStdString();
    QCoreApplication::processEvents();
}

void RealApp::doubleClickItem(const QString& text)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return clickItemOnce(*this, text, true); }, 20000))
        << "no item " << text.toStdString() << "\nshown: " << visibleTexts().join(QStringLiteral(" | ")).toStdString();
    QCoreApplication::processEvents();
}

void RealApp::clickMenuEntry(const QString& button, const QString& entry)
{
    pickMenuEntry(entry, button, [&] { click(button); });
}

void RealApp::clickMenuEntry(QWidget* button, const QString& entry)
{
    pickMenuEntry(entry, button->objectName(), [&] { click(button); });
}

void RealApp::rightClickMenuEntry(QWidget* widget, const QString& entry)
{
    ASSERT_NE(widget, nullptr);
    pickMenuEntry(entry, widget->objectName(), [&] {
        scrollIntoView(widget);
        QWidget* top = widget->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        activate(top);
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
    });
}

void RealApp::pickMenuEntry(const QString& entry, const QString& button, const std::function<void()>& open)
{
    // The menu's own loop holds the button's click: a timer of the loop picks the entry.
    bool picked = false;
    QTimer picker;
    picker.setInterval(20);
    QObject::connect(&picker, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        for (QAction* a : menu->actions()) {
            if (a->isVisible() && a->isEnabled() && plain(a->text()) == entry) {
                picker.stop();
                picked = true;
                QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                return;
            }
        }
    });
    picker.start();
    // A menu that lacks the entry is left with Escape, so that the walk goes on to fail.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menu->close();
    });
    giveUp.start(20000);
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked; }, 20000))
        << "no menu entry " << entry.toStdString() << " under " << button.toStdString();
    QCoreApplication::processEvents();
}

namespace {
// The centre of the visible section titled `text` of a shown header, in the header's coordinates.
std::optional<std::pair<QHeaderView*, QPoint>> headerSection(const RealApp& app, const QString& text)
{
    for (QWidget* top : app.reachableWindows()) {
        for (QWidget* w : visibleBelow(top)) {
            auto* header = qobject_cast<QHeaderView*>(w);
            if (!header || !header->model())
                continue;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i)
                    || plain(header->model()->headerData(i, header->orientation(), Qt::DisplayRole).toString()) != text)
                    continue;
                const int at = header->sectionViewportPosition(i);
                const int size = header->sectionSize(i);
                if (at < 0 || at + size / 2 > header->viewport()->width())
                    continue;
                return std::pair{header, header->orientation() == Qt::Horizontal ? QPoint(at + size / 2, header->height() / 2)
                                                                                  : QPoint(header->width() / 2, at + size / 2)};
            }
        }
    }
    return std::nullopt;
}
} // namespace

void RealApp::clickHeader(const QString& text)
{
    QString why = QStringLiteral("not shown");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto section = headerSection(*this, text);
        return section && tryClick(section->first->viewport(), section->second, &why);
    }, 20000)) << "no header " << text.toStdString() << ": " << why.toStdString();
    QCoreApplication::processEvents();
}

void RealApp::fill(const QString& label, const QString& value, const QString& near)
{
    QWidget* input = nullptr;
    QString why = QStringLiteral("not shown");
    // Clicked until it has the keyboard focus (or opened its popup), as a person clicks again
    // when the first click landed while the form was still moving.
    const auto focused = [&] {
        QWidget* focus = QApplication::focusWidget();
        return input && ((focus && (focus == input || input->isAncestorOf(focus))) || QApplication::activePopupWidget());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        input = near.isEmpty() ? field(label) : fieldNear(near, label);
        if (!input || !tryClick(input, QPoint(-1, -1), &why))
            return false;
        return QTest::qWaitFor(focused, 1000);
    }, 20000)) << "the field " << label.toStdString() << " took no focus: " << why.toStdString() << "\nshown: "
               << visibleTexts().join(QStringLiteral(" | ")).toStdString();
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    type(value);
}

namespace {
// Where typed keys go: the focused widget, or the open popup (a completer's list hands them on to
// its field).
QWidget* keyTarget()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activePopupWidget();
}

// A dialog in front takes the keys only once the display has made it the active window; until then
// the focus is still the window's behind it, where a person's keys could not go. Keys wait for that
// (a loaded machine delivers the activation late); when it never comes (a popup of the dialog
// closed on a display with no window manager), the dialog is given it, as a desktop would.
void awaitModalActivation()
{
    const auto behindModal = [] {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && !QApplication::activePopupWidget()
            && QApplication::activeWindow() != modal->window();
    };
    if (!behindModal() || QTest::qWaitFor([&] { return !behindModal(); }, 3000))
        return;
    if (QWidget* modal = QApplication::activeModalWidget())
        activate(modal->window());
}
} // namespace

void RealApp::type(const QString& text)
{
    // The focus comes back with the window's activation, which a loaded machine delivers late (after a
    // popup or a dialog closed, say).
    awaitModalActivation();
    QWidget* focus = nullptr;
    if (!QTest::qWaitFor([&] { return (focus = keyTarget()) != nullptr; }, 5000) && !QApplication::activeWindow()) {
        // No window manager gives the activation back: the window gets it, and with it its focus.
        activate(m_window.get());
        (void)QTest::qWaitFor([&] { return (focus = keyTarget()) != nullptr; }, 5000);
    }
    ASSERT_NE(focus, nullptr) << "nothing has the keyboard focus";
    m_typed.insert(text);
    QTest::keyClicks(focus, text);
    QCoreApplication::processEvents();
}

void RealApp::press(int key, Qt::KeyboardModifiers modifiers)
{
    awaitModalActivation();
    QWidget* focus = keyTarget();
    if (!focus) {
        // A closed dialog leaves no window active on a display without a window manager, where a
        // desktop gives the activation back to the window below it.
        if (!QApplication::activeWindow())
            activate(m_window.get());
        focus = QApplication::activeWindow() ? QApplication::activeWindow() : m_window.get();
    }
    QTest::keyClick(focus, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

void RealApp::drag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, int holdMs)
{
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    activate(from->window());
    QWindow* window = from->window()->windowHandle();
    const QPoint start = from->mapTo(from->window(), fromAt);
    const QPoint end = to->mapTo(from->window(), toAt);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    if (holdMs > 0)
        // Held before it moves, as a user's press starts a drag.
        QTest::qWait(holdMs);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, start + (end - start) * step / 10);
        // The steps come at a hand's pace: a drag, not a jump.
        QTest::qWait(15);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    QCoreApplication::processEvents();
}

void RealApp::screenshot(const QString& step)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (build.isEmpty())
        return;
    const QString dir = build + QStringLiteral("/screenshots/") + m_shots;
    QDir().mkpath(dir);
    // What the window holds now: the layouts and paints still queued are done, each window is
    // painted and the display server has drawn it. Without this a picture taken right after a
    // change showed the frame before it (a panel the texts list already holds, missing).
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            top->repaint();
    QGuiApplication::sync();
    const QString path = dir + QStringLiteral("/%1-%2.png").arg(++m_shotNumber, 2, 10, QLatin1Char('0')).arg(step);
    // What the display shows where the window is, dialogs over it included; a platform without a
    // screen to read gets the window's own rendering.
    QScreen* screen = m_window->screen();
    const QRect area = m_window->frameGeometry();
    QPixmap picture;
    if (screen && QGuiApplication::platformName() == QLatin1String("xcb"))
        picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (picture.isNull())
        picture = m_window->grab();
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    // Beside it, the texts on screen, for reading a failed run.
    QFile texts(QString(path).replace(QStringLiteral(".png"), QStringLiteral(".txt")));
    if (texts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        texts.write(visibleTexts().join(u'\n').toUtf8() + '\n');
}

bool RealApp::handOverLink(const QString& link)
{
    // As host/main.cpp does in a second start of the installation: its own mark, found taken.
    LocalSocketRecoveryHandoff second(LocalSocketRecoveryHandoff::identityOfThisExecutable(), SystemClock::instance(),
                                      m_folder.filePath(QStringLiteral("handoff")));
    if (!second.acquire().alreadyRunning)
        return false;
    const RecoveryLinkHandoff::Outcome outcome = runTask(second.forward({link}, true), std::chrono::seconds(10));
    if (outcome.result != RecoveryLinkHandoff::Result::handedOver)
        std::fprintf(stderr, "the link was not handed over: %s\n", qPrintable(outcome.error));
    return outcome.result == RecoveryLinkHandoff::Result::handedOver;
}

QString RealApp::outboxLink(const QString& to, const QString& kind) const
{
    return testing::outboxLink(*m_backend, to, kind);
}

QByteArray RealApp::followLink(const QString& link) const
{
    return testing::followLink(*m_backend, link);
}

} // namespace quorvane::testing
