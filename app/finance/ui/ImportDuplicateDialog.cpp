#include "finance/ui/ImportDuplicateDialog.h"

#include "core/shell/AppStrings.h"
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](const TextPair& text, const char* name, ImportDuplicateChoice choice, bool emphasised) {
        auto* button = new QPushButton(text.pick(language), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setDefault(emphasised);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, choice] {
            m_choice = choice;
            accept();
        });
    };
    addButton({"Skip", "Пропусни"}, "importDuplicateSkipButton", ImportDuplicateChoice::skip, false);
    addButton({"Open existing invoice", "Отвори съществуващата фактура"}, "importDuplicateOpenButton",
        ImportDuplicateChoice::openExisting, false);
    addButton({"Correct details", "Коригирай данните"}, "importDuplicateCorrectButton", ImportDuplicateChoice::correct,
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
