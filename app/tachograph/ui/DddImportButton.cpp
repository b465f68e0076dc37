/*
 * Takes one download file from the click to its detail page: choose, check the size, read, hand
 * the bytes to the import controller, then refresh the imports list and navigate. While that runs,
 * m_importing keeps the button disabled and turns away a second run, so each ending that leaves
 * the button alive in the same account has to clear it. After both waits the code first checks
 * that the button and the account still exist, and stops silently if not.
 */
#include "tachograph/ui/DddImportButton.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "tachograph/import/TachoImportController.h"
#include "tachograph/live/TachoImportsLive.h"
#include "tachograph/ui/TachoPageParts.h"
#include "tachograph/parse/DddParser.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace quorvane {

namespace dddImportButtonTexts {
constexpr TextPair importFile{"Import DDD File", "Импортирай DDD файл"};
constexpr TextPair importShort{"Import", "Импортирай"};
constexpr TextPair unreadable{"Could not read file contents", "Съдържанието на файла не може да бъде прочетено"};
constexpr TextPair tooLarge{"The file is larger than 32 MiB and was not imported",
    "Файлът е по-голям от 32 MiB и не е импортиран"};
constexpr TextPair notSaved{"Import was parsed but could not be auto-saved.",
    "Импортът е обработен, но не може да бъде запазен автоматично."};
constexpr TextPair failed{"Error importing file: ", "Грешка при импортиране на файл: "};
} // namespace dddImportButtonTexts

namespace {

// The tachograph download endings, in either case.
const QStringList kDownloadExtensions = {QStringLiteral("ddd"), QStringLiteral("DDD"), QStringLiteral("tgd"),
    QStringLiteral("TGD"), QStringLiteral("c1b"), QStringLiteral("C1B")};

} // namespace

DddImportButton::DddImportButton(const PageContext& context, bool compact, QWidget* parent)
    : QPushButton(parent), m_context(context), m_compact(compact)
{
    setObjectName(QStringLiteral("dddImportButton"));
    if (m_context.account) {
        m_subscriptions.push_back(m_context.account->listen(currentCompanyMemberProvider, [this] { refresh(); }));
        auto* relay = new QObject;
        // The relay is the connection's context object, so the connection ends when the relay is
        // deleted, independently of the button's other connections.
        m_stateConnection.reset(relay);
        connect(&m_context.account->read(tachoImportControllerProvider).notifier(), &TachoImportSignals::stateChanged,
            relay, [this] { refresh(); });
    }
    connect(this, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("dddImport"), [this] { return runImport(); });
    });
    refresh();
}

DddImportButton::~DddImportButton() = default;

void DddImportButton::changeEvent(QEvent* event)
{
    // The text depends on the language and the icon is drawn in a palette colour, so either change
    // needs a new refresh.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QPushButton::changeEvent(event);
}

void DddImportButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

// Derives the whole look from the current state, so it can run at any time and in any order.
// Without an account both flags stay false and the button is hidden.
void DddImportButton::refresh()
{
    using namespace dddImportButtonTexts;
    bool manager = false;
    bool controllerBusy = false;
    if (m_context.account) {
        manager = isTachoManager(*m_context.account);
        controllerBusy = m_context.account->read(tachoImportControllerProvider).busy();
    }
    setVisible(manager);
    // m_importing also covers the choosing and reading of the file, before the controller is
    // called.
    const bool busy = controllerBusy || m_importing;
    const AppStrings& s = AppStrings::of(this);
    const QColor color = palette().color(QPalette::ButtonText);
    if (m_compact) {
        setText(s(importShort));
        // The compact text stays the same while busy, so only the icon and the disabled state show
        // it.
        setIcon(materialIconOf(busy ? materialIcon::refresh : materialIcon::add, color, busy ? 16 : 18));
    } else {
        setText(s(busy ? commonTexts::fleetImporting : importFile));
        setIcon(materialIconOf(busy ? materialIcon::refresh : materialIcon::uploadFile, color, 18));
    }
    setEnabled(!busy);
}

// Ends a run with a message. The flag is cleared before the refresh, which reads it; otherwise the
// button would stay disabled.
void DddImportButton::fail(const QString& text)
{
    m_importing = false;
    refresh();
    showErrorSnackMessage(this, text);
}

QCoro::Task<void> DddImportButton::runImport()
{
    // Taken before the first wait, because afterwards `this` may be gone and only this pointer can
    // tell.
    QPointer<DddImportButton> self(this);
    if (!m_context.account || !m_context.chooser || m_importing)
        co_return;
    m_importing = true;
    refresh();
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    QStringList chosen;
    std::exception_ptr failure;
    try {
        chosen = co_await m_context.chooser(kDownloadExtensions, false);
    } catch (...) {
        // Only kept here: reporting it touches the button, which has to wait for the check that it
        // still exists.
        failure = std::current_exception();
    }
    // The file is saved into the account it was chosen in, not into one signed in meanwhile.
    if (!self || !accountAlive)
        co_return;
    if (failure) {
        fail(AppStrings::of(this)(dddImportButtonTexts::failed) + failureText(failure));
        co_return;
    }
    // Nothing chosen is no error, so the button is released without a message.
    if (chosen.isEmpty()) {
        m_importing = false;
        refresh();
        co_return;
    }
    co_await importChosen(chosen.first(), self);
}

QCoro::Task<void> DddImportButton::importChosen(QString path, QPointer<DddImportButton> self)
{
    using namespace dddImportButtonTexts;
    const AppStrings& s = AppStrings::of(this);
    const QFileInfo info(path);
    // Turns away a large file by its reported size, before any of it is read.
    if (info.size() > tacho::kMaxDownloadBytes) {
        fail(s(tooLarge));
        co_return;
    }
    QFile file(path);
    QByteArray bytes;
    // One byte above the limit is asked for, so a file that outgrew the reported size shows
    // itself: exactly the limit passes, limit + 1 is refused below, and no more than that is held
    // in memory.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(tacho::kMaxDownloadBytes + 1);
    // A file that can't be opened, one that gives no data and an empty one all end here.
    if (bytes.isEmpty()) {
        fail(s(unreadable));
        co_return;
    }
    if (bytes.size() > tacho::kMaxDownloadBytes) {
        fail(s(tooLarge));
        co_return;
    }
    TachoImportController& controller = m_context.account->read(tachoImportControllerProvider);
    // A new ticket for the second wait; the controller belongs to this account and is used again
    // only after the ticket is checked.
    const AsyncGuard::Ticket accountAlive = m_context.account->lifetimeTicket();
    std::optional<QString> importId;
    std::exception_ptr failure;
    try {
        importId = co_await controller.importFile(std::move(bytes), info.fileName());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !accountAlive)
        co_return;
    if (failure) {
        fail(s(failed) + failureText(failure));
        co_return;
    }
    // The controller can also report a failure without throwing. This comes before the test for a
    // missing id, so its specific reason wins over the general text.
    if (const std::optional<QString> message = controller.errorMessage()) {
        // The controller's message is the diagnostic one; the user reads the tachograph page's own
        // text for it, in the window's language.
        fail(tachoErrorText(*message, s.language()));
        co_return;
    }
    // No exception and no message, but no id either: there is no saved import to open.
    if (!importId) {
        fail(s(notSaved));
        co_return;
    }
    m_importing = false;
    refresh();
    m_context.account->read(tachoImportsLiveProvider).refresh();
    // An id of "abc" opens "/tacho/detail/abc". Without a navigate function the import still
    // counts as done and the page stays.
    if (m_context.navigate)
        m_context.navigate(QStringLiteral("/tacho/detail/") + *importId, true);
}

} // namespace quorvane
