#include "work_orders/ui/DriverInstructionsSheet.h"

#include "core/ui/ModalDialogs.h"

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
