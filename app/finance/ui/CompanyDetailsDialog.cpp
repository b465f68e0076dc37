/*
 * Builds a question from a list of incomplete documents and turns the button pressed into an
 * optional choice. showCompanyDetailsDialog() creates the dialog, awaits its end, reads choice()
 * and then schedules its deletion. ScreenCompanyDetailsCheck asks that question over a screen that
 * may be destroyed meanwhile, and takes the mounted state and the session generation from
 * functions given to it.
 */
#include "finance/ui/CompanyDetailsDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

CompanyDetailsDialog::CompanyDetailsDialog(const QList<IncompleteDocumentDetails>& documents, Language language,
    QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"companyDetailsDialog"_qs);
    setWindowTitle(TextPair{"Company details are incomplete", "Непълни фирмени данни"}.pick(language));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(u"companyDetailsTitle"_qs);
    title->setTextFormat(Qt::PlainText);
    setHeadingLook(title);
    layout->addWidget(title);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    const auto addText = [&](const QString& text, const char* name) {
        auto* label = new QLabel(text, body);
        label->setObjectName(QString::fromLatin1(name));
        // Document numbers and names come from data: never markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        bodyLayout->addWidget(label);
    };
    addText(TextPair{"The PDF will contain missing company details. Review the fields below before continuing.",
                "В PDF документа ще липсват фирмени данни. Прегледайте полетата по-долу, преди да продължите."}
                .pick(language),
        "companyDetailsExplanation");
    for (const IncompleteDocumentDetails& document : documents)
        addText(incompleteDocumentParagraph(document, language), "companyDetailsDocument");
    bodyLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"companyDetailsBody"_qs);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(480);
    // Measured after the last paragraph is added, as the hint grows with them. A body 200 high
    // gives a minimum of 208; one 500 high gives 360 and the rest scrolls.
    scroll->setMinimumHeight(std::min(360, body->sizeHint().height() + 8));
    layout->addWidget(scroll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const TextPair& text, const char* name, std::optional<CompanyDetailsDialogChoice> choice,
                               bool emphasised) {
        auto* button = new QPushButton(text.pick(language), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefault(emphasised);
        buttons->addWidget(button);
        // The choice is stored before the dialog ends, so it is there when the awaiting code reads
        // it. Edit and Generate both accept, so the dialog's result code alone does not tell them
        // apart.
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            choice ? accept() : reject();
        });
    };
    addButton({"Cancel", "Отказ"}, "companyDetailsCancelButton", std::nullopt, false);
    addButton({"Edit details", "Редактирай данните"}, "companyDetailsEditButton", CompanyDetailsDialogChoice::edit, false);
    addButton({"Generate anyway", "Генерирай въпреки това"}, "companyDetailsGenerateButton",
        CompanyDetailsDialogChoice::generate, true);
    layout->addLayout(buttons);
}

QCoro::Task<std::optional<CompanyDetailsDialogChoice>> showCompanyDetailsDialog(QWidget* context,
    QList<IncompleteDocumentDetails> documents)
{
    // The context owns the dialog and may be destroyed during the wait. The pointer is then null
    // and the answer is none, the same as for Cancel.
    QPointer<CompanyDetailsDialog> dialog =
        new CompanyDetailsDialog(documents, AppStrings::of(context).language(), context);
    auto waiting = openAndAwait(dialog);
    co_await std::move(waiting);
    const std::optional<CompanyDetailsDialogChoice> choice = dialog ? dialog->choice() : std::nullopt;
    // Deletion waits for the event loop, so the dialog is not destroyed under one of its own
    // handlers that may still be running.
    if (dialog)
        dialog->deleteLater();
    co_return choice;
}

ScreenCompanyDetailsCheck::ScreenCompanyDetailsCheck(QPointer<QWidget> screen, std::function<bool()> mounted,
    std::function<quint64()> sessionGeneration, Language language)
    : m_screen(std::move(screen)), m_mounted(std::move(mounted)), m_sessionGeneration(std::move(sessionGeneration)),
      m_language(language)
{
}

bool ScreenCompanyDetailsCheck::mounted()
{
    // Called without a test, so the function given to the constructor must not be empty: an empty
    // std::function throws.
    return m_mounted();
}

quint64 ScreenCompanyDetailsCheck::sessionGeneration()
{
    return m_sessionGeneration();
}

QCoro::Task<std::optional<CompanyDetailsDialogChoice>> ScreenCompanyDetailsCheck::showDialog(
    QList<IncompleteDocumentDetails> documents)
{
    const QPointer<QWidget> screen = m_screen;
    // A screen already gone answers like a cancelled dialog.
    if (!screen)
        co_return std::nullopt;
    auto showing = showCompanyDetailsDialog(screen, std::move(documents));
    const std::optional<CompanyDetailsDialogChoice> choice = co_await std::move(showing);
    co_return choice;
}

QCoro::Task<bool> ScreenCompanyDetailsCheck::openCompanySettings()
{
    co_return false;
}

void ScreenCompanyDetailsCheck::showMessage(QString message)
{
    showErrorSnackMessage(m_screen, message);
}

} // namespace quorvane
