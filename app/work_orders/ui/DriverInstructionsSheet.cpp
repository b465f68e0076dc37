#include "work_orders/ui/DriverInstructionsSheet.h"

#include "core/runtime/FutureProvider.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"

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
    const auto add = [&](const char* name, const TextPair& text, DriverInstructionsAction action, QStyle::StandardPixmap icon) {
        auto* button = new QPushButton(content->style()->standardIcon(icon), text.pick(language), content);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setStyleSheet(u"text-align: left; padding: 10px;"_qs);
        QObject::connect(button, &QPushButton::clicked, button, [button, action] {
            finishEnclosingSheet(button, QVariant::fromValue(int(action)));
        });
        column->addWidget(button);
    };
    add("driver-copy-bulgarian", kCopyBulgarianText, DriverInstructionsAction::copyBulgarian, QStyle::SP_FileIcon);
    add("driver-copy-english", kCopyEnglishText, DriverInstructionsAction::copyEnglish, QStyle::SP_FileIcon);
    add("driver-copy-both", kCopyBothLanguages, DriverInstructionsAction::copyBoth, QStyle::SP_FileDialogDetailedView);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    add("driver-share-pdfs", kShareBothPdfs, DriverInstructionsAction::sharePdfs, QStyle::SP_DialogSaveButton);
    return content;
}

std::function<QCoro::Task<std::optional<Trip>>(Trip)> driverInstructionsRunner(QWidget* screen, ProviderContainer& account,
    Language language, std::function<QCoro::Task<DriverShareResult>(DriverShareRequest)> share)
{
    QPointer<QWidget> guarded(screen);
    ProviderContainer* container = &account;
    return [guarded, container, language, share](Trip trip) -> QCoro::Task<std::optional<Trip>> {
        auto progress = std::make_shared<QPointer<QDialog>>();
        DriverInstructionsActionHooks hooks;
        hooks.mounted = [guarded] { return !guarded.isNull(); };
        hooks.reloadTrip = [container](QString id) { return container->read(tripsRepositoryProvider).fetchTrip(id, true); };
        hooks.chooseAction = [guarded, language] { return chooseDriverInstructionsAction(guarded, language); };
        hooks.service = [container] { return readFuture(*container, driverInstructionsServiceProvider); };
        hooks.showProgress = [guarded, progress](const QString& text) {
            if (guarded)
                *progress = showBlockingProgressDialog(guarded, text);
        };
        hooks.closeProgress = [progress] {
            if (*progress)
                (*progress)->close();
        };
        hooks.replaceTrip = [container](const Trip& updated) { container->read(tripsRepositoryProvider).upsertCachedTrip(updated); };
        hooks.share = share;
        hooks.copyToClipboard = [](const QString& text) { QApplication::clipboard()->setText(text); };
        hooks.showMessage = [guarded](const QString& text, bool error) {
            if (error)
                showErrorSnackMessage(guarded, text);
            else
                showSnackMessage(guarded, text);
        };
        co_return co_await runDriverInstructionsAction(std::move(trip), language, std::move(hooks));
    };
}

QCoro::Task<std::optional<DriverInstructionsAction>> chooseDriverInstructionsAction(QWidget* context, Language language)
{
    QPointer<QWidget> screen(context);
    if (!screen)
        co_return std::nullopt;
    AppBottomSheet::Options options;
    options.title = kDriverSheetTitle.pick(language);
    options.maxHeightFactor = 0.85;
    const std::optional<QVariant> chosen = co_await showAppBottomSheet(screen, newDriverInstructionsChoices(language), options);
    if (!chosen || !screen)
        co_return std::nullopt;
    co_return static_cast<DriverInstructionsAction>(chosen->toInt());
}

} // namespace quorvane
