/*
 * Asks in the user's language what to do with an imported invoice whose number is already taken,
 * and hands back the choice asynchronously. The constructor builds the texts and three buttons; a
 * click stores its choice in m_choice and accepts the dialog. showImportDuplicateDialog waits
 * through awaitAccepted, which is given choice() as the value to read, so closing by Escape yields
 * no choice.
 */
#include "finance/ui/ImportDuplicateDialog.h"

#include "core/shell/AppStrings.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/ui/AwaitAccepted.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

ImportDuplicateDialog::ImportDuplicateDialog(const QString& number, Language language, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"importDuplicateDialog"_s);
    // The language is picked before the number replaces %1, and the result serves as both window
    // title and bold heading: number 1042 gives "Invoice number 1042 already exists." and the
    // sentence after it.
    const QString question = TextPair{"Invoice number %1 already exists. Please use a different number.",
        "Фактура с номер %1 вече съществува. Моля, използвайте друг номер."}
                                 .pick(language)
                                 .arg(number);
    setWindowTitle(question);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(question, this);
    title->setObjectName(u"importDuplicateTitle"_s);
    // The number was read from a document: never markup.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setMinimumWidth(420);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    QLabel* text = plainTextLabel(TextPair{"An invoice with this number already exists for this supplier. Open it, skip "
                                           "this document, or correct the extracted details.",
                                      "Вече има фактура с този номер за този доставчик. Отворете я, пропуснете "
                                      "документа или поправете разпознатите данни."}
                                      .pick(language),
        u"importDuplicateText"_s, this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // One call passes emphasised as true, which makes Correct details the filled button and the
    // one Enter presses by default.
    const auto addButton = [&](const TextPair& label, const char* name, ImportDuplicateChoice choice, bool emphasised) {
        QPushButton* button = variantButton(QString::fromLatin1(name), label.pick(language), emphasised ? "filled" : "text", this);
        button->setDefault(emphasised);
        buttons->addWidget(button);
        // choice is captured by value because the parameter is gone when the click comes; m_choice
        // must be set before accept(), since accepting is what lets the result be read.
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
    };
    addButton({"Skip", "Пропусни"}, "importDuplicateSkipButton", ImportDuplicateChoice::skip, false);
    addButton({"Open existing invoice", "Отвори съществуващата фактура"}, "importDuplicateOpenButton",
        ImportDuplicateChoice::openExisting, false);
    addButton({"Correct details", "Поправи данните"}, "importDuplicateCorrectButton", ImportDuplicateChoice::correct,
        true);
    layout->addLayout(buttons);
}

QCoro::Task<std::optional<ImportDuplicateChoice>> showImportDuplicateDialog(QWidget* context, QString number)
{
    QPointer<ImportDuplicateDialog> dialog =
        new ImportDuplicateDialog(number, AppStrings::of(context).language(), context);
    auto waiting = awaitAccepted(dialog, &ImportDuplicateDialog::choice);
    co_return co_await std::move(waiting);
}

} // namespace quorvane
