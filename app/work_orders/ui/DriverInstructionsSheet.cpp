/*
 * Asks how a driver should get the instructions for a work order and connects that choice to the
 * screen that asked. The runner wraps the screen, account and share function in an adapter and
 * passes it to runDriverInstructionsAction, which calls back for the sheet, progress note,
 * clipboard and messages. The sheet's buttons return their action as an integer, which is turned
 * back into the enum once the sheet ends. The screen is held through a QPointer throughout, since
 * it can be destroyed while a task waits.
 */
#include "work_orders/ui/DriverInstructionsSheet.h"

#include "core/runtime/FutureProvider.h"
#include "core/ui/Dividers.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/ui/ScreenProgressNote.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvane {

QWidget* newDriverInstructionsChoices(Language language, QWidget* parent)
{
    auto* content = new QWidget(parent);
    content->setObjectName(u"driver-instructions-choices"_qs);
    content->setMaximumWidth(560);
    auto* column = new QVBoxLayout(content);
    // Captures by reference, which works because it is called only while this function runs. The
    // click handler outlives the function and therefore captures the button and action by value.
    const auto add = [&](const char* name, const TextPair& text, DriverInstructionsAction action, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(content->style()->standardIcon(icon), text.pick(language), content);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setStyleSheet(u"text-align: left; padding: 10px;"_qs);
        QObject::connect(button, &QPushButton::clicked, button, [button, action] {
            // The action is sent as an int inside the QVariant; chooseDriverInstructionsAction
            // casts it back, so both ends must keep the same form.
            finishEnclosingSheet(button, QVariant::fromValue(int(action)));
        });
        column->addWidget(button);
    };
    add("driver-copy-bulgarian", kCopyBulgarianText, DriverInstructionsAction::copyBulgarian, QStyle::SP_FileIcon);
    add("driver-copy-english", kCopyEnglishText, DriverInstructionsAction::copyEnglish, QStyle::SP_FileIcon);
    add("driver-copy-both", kCopyBothLanguages, DriverInstructionsAction::copyBoth, QStyle::SP_FileDialogDetailedView);
    // Separates the three choices that copy text from the one that shares files.
    column->addWidget(horizontalRule(content));
    add("driver-share-pdfs", kShareBothPdfs, DriverInstructionsAction::sharePdfs, QStyle::SP_DialogSaveButton);
    return content;
}

namespace {

using DriverShare = std::function<QCoro::Task<DriverShareOutcome>(DriverShareRequest)>;

// The sheet, progress note, clipboard and messages over a screen, the work order through the
// account's repository.
class ScreenDriverInstructions : public DriverInstructionsScreen {
public:
    // Keeps a reference to the account, which must therefore outlive this object; the screen may
    // go earlier.
    ScreenDriverInstructions(QPointer<QWidget> screen, ProviderContainer& account, Language language, DriverShare share)
        : m_screen(screen), m_account(account), m_language(language), m_share(std::move(share)), m_progress(screen)
    {
    }

    // The QPointer turns null when the screen is destroyed, so this answers correctly after any
    // wait.
    bool mounted() override { return !m_screen.isNull(); }
    QCoro::Task<std::optional<Trip>> reloadTrip(QString id) override { return fetchTripFrom(m_account.read(tripsRepositoryProvider), id, true); }
    QCoro::Task<std::optional<DriverInstructionsAction>> chooseAction() override
    {
        return chooseDriverInstructionsAction(m_screen, m_language);
    }
    QCoro::Task<DriverInstructionsService> service() override { return readFuture(m_account, driverInstructionsServiceProvider); }
    void showProgress(const QString& text) override { m_progress.show(text); }
    void closeProgress() override { m_progress.close(); }
    void replaceTrip(const Trip& updated) override
    {
        // The trip is replaced only in a list the account already holds; otherwise this does
        // nothing.
        if (m_account.exists(tripListProvider))
            m_account.read(tripListProvider).replaceTrip(updated);
    }
    QCoro::Task<DriverShareOutcome> share(DriverShareRequest request) override
    {
        // Calling an empty std::function would throw, so a missing share function is reported as
        // an ordinary outcome.
        if (!m_share)
            co_return DriverShareResult::unavailable;
        co_return co_await m_share(std::move(request));
    }
    void copyToClipboard(const QString& text) override { QApplication::clipboard()->setText(text); }
    void showMessage(const QString& text, bool error) override
    {
        if (error)
            showErrorSnackMessage(m_screen, text);
        else
            showSnackMessage(m_screen, text);
    }

private:
    QPointer<QWidget> m_screen;
    ProviderContainer& m_account;
    Language m_language;
    DriverShare m_share;
    ScreenProgressNote m_progress;
};

} // namespace

std::function<QCoro::Task<std::optional<Trip>>(Trip)> driverInstructionsRunner(QWidget* screen, ProviderContainer& account,
    Language language, std::function<QCoro::Task<DriverShareOutcome>(DriverShareRequest)> share)
{
    // Copied into the returned function in place of the raw pointer, so a run started after the
    // screen is gone sees null.
    QPointer<QWidget> guarded(screen);
    // A plain pointer that keeps nothing alive: the account has to exist for as long as the
    // returned function is used.
    ProviderContainer* container = &account;
    return [guarded, container, language, share](Trip trip) -> QCoro::Task<std::optional<Trip>> {
        // Lives in the coroutine's frame, so it lasts until the action has finished. The captures
        // belong to the function object instead, and they are all read here and in the next call's
        // arguments, before this coroutine waits.
        ScreenDriverInstructions instructions(guarded, *container, language, share);
        co_return co_await runDriverInstructionsAction(std::move(trip), language, instructions);
    };
}

QCoro::Task<std::optional<DriverInstructionsAction>> chooseDriverInstructionsAction(QWidget* context, Language language)
{
    QPointer<QWidget> screen(context);
    // A null context, or one already destroyed, counts as no choice and no sheet is shown.
    if (!screen)
        co_return std::nullopt;
    AppBottomSheet::Options options;
    options.title = workOrderSharedTexts::copyInstructionsToDriver.pick(language);
    options.maxHeightFactor = 0.85;
    const std::optional<QVariant> chosen = co_await showAppBottomSheet(screen, newDriverInstructionsChoices(language), options);
    // The screen is tested again after the wait: a choice made just before it was destroyed is
    // dropped, as if the sheet had been closed.
    if (!chosen || !screen)
        co_return std::nullopt;
    co_return static_cast<DriverInstructionsAction>(chosen->toInt());
}

} // namespace quorvane
