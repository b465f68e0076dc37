/*
 * Builds the two modal questions asked about a note that has no known original invoice. In the
 * first, a click on a row stores its payment type and accepts; in the second, acceptance itself is
 * the answer. Both take their texts, and the first also its icon colour, from the parent's
 * context, and both are laid out completely in their constructors.
 */
#include "finance/ui/notes/NoteUnlinkedDialogs.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/notes/OriginalInvoiceBanner.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

namespace {

namespace unlinkedTexts {
constexpr TextPair classifyTitle{"Classify unlinked note", "Класифициране на несвързано известие"};
constexpr TextPair classifyQuestion{
    "No original invoice number was entered. What kind of original document is this note adjusting?",
    "Не е въведен номер на оригинална фактура. Какъв е видът на оригиналния документ, който това известие коригира?"};
constexpr TextPair debitTitle{"Debit / sales document", "Дебитно известие / документ за продажба"};
constexpr TextPair debitText{"Classify as a revenue adjustment.", "Класифициране като корекция на приход."};
constexpr TextPair creditTitle{"Credit / purchase document", "Кредитно известие / документ за покупка"};
constexpr TextPair creditText{"Classify as an expense adjustment.", "Класифициране като корекция на разход."};
constexpr TextPair notFoundTitle{"Original invoice not found", "Оригиналната фактура не е намерена"};
constexpr TextPair saveUnlinked{"Save unlinked", "Запази без връзка"};
} // namespace unlinkedTexts

// The bold heading both questions open with.
QLabel* unlinkedDialogHeading(const QString& text, QWidget* parent)
{
    // The label is parented to the dialog passed in, which therefore deletes it.
    QLabel* title = financeLabel(text, parent);
    setHeadingLook(title);
    return title;
}

} // namespace

ClassifyUnlinkedNoteDialog::ClassifyUnlinkedNoteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("classifyUnlinkedNoteDialog"));
    // Without a parent the lookup starts from the dialog itself, so a null widget is never passed
    // on.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setWindowTitle(strings(unlinkedTexts::classifyTitle));
    auto* column = new QVBoxLayout(this);
    column->addWidget(unlinkedDialogHeading(strings(unlinkedTexts::classifyTitle), this));
    column->addWidget(financeLabel(strings(unlinkedTexts::classifyQuestion), this));
    // Builds one answer row. The lambda captures by reference because it runs only inside this
    // constructor; the click handler runs later, so it copies `type`, which is gone once the row
    // has been built.
    const auto row = [&](const char* name, const TextPair& head, const TextPair& text, char16_t glyph, PaymentType type) {
        // Heading and explanation share one button, split by a line break: "Debit / sales
        // document" above "Classify as a revenue adjustment."
        auto* button = new QPushButton(strings(head) + u'\n' + strings(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIconOf(glyph, theme.scheme.primary, 22));
        // A push button centres its text by default, which would leave the two lines unaligned.
        button->setStyleSheet(QStringLiteral("text-align:left; padding:10px;"));
        connect(button, &QPushButton::clicked, this, [this, type] {
            // Stored before accept(), so that whoever reacts to the dialog's end already finds the
            // answer in choice().
            m_choice = type;
            accept();
        });
        column->addWidget(button);
    };
    // The arrow follows the wording: debit adjusts revenue and points up, credit adjusts an
    // expense and points down.
    row("classifyDebitButton", unlinkedTexts::debitTitle, unlinkedTexts::debitText, materialIcon::arrowUpward, PaymentType::debit);
    row("classifyCreditButton", unlinkedTexts::creditTitle, unlinkedTexts::creditText, materialIcon::arrowDownward, PaymentType::credit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(strings(commonTexts::cancel), this);
    cancelButton->setObjectName(QStringLiteral("classifyCancelButton"));
    cancelButton->setFlat(true);
    // Rejecting leaves m_choice empty. Escape and the window's close button also end in reject(),
    // so all these ways out answer none.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancelButton);
    column->addLayout(buttons);
    setMinimumWidth(420);
}

// Unlike the classifying dialog this one stores no answer: the caller reads the dialog's result
// code, accepted for storing the note unlinked and rejected for anything else.
OriginalInvoiceNotFoundDialog::OriginalInvoiceNotFoundDialog(const QString& number, const QString& documentWord, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("originalInvoiceNotFoundDialog"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setWindowTitle(strings(unlinkedTexts::notFoundTitle));
    auto* column = new QVBoxLayout(this);
    column->addWidget(unlinkedDialogHeading(strings(unlinkedTexts::notFoundTitle), this));
    // Kept in a member because message() reads the text back from this label. The sentence is
    // worked out once, in the language current at construction, and does not follow a later
    // language change.
    m_text = financeLabel(originalInvoiceNotFoundText(number, documentWord, strings.language()), this);
    m_text->setObjectName(QStringLiteral("originalInvoiceNotFoundText"));
    column->addWidget(m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(strings(commonTexts::cancel), this);
    cancelButton->setObjectName(QStringLiteral("notFoundCancelButton"));
    cancelButton->setFlat(true);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* saveButton = new QPushButton(strings(unlinkedTexts::saveUnlinked), this);
    saveButton->setObjectName(QStringLiteral("saveUnlinkedButton"));
    // Enter therefore stores the note unlinked, unless the focus is on another button that takes
    // Enter for itself.
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
    setMinimumWidth(440);
}

// Returns what the label shows, not a second copy of the sentence, so the two cannot drift apart.
QString OriginalInvoiceNotFoundDialog::message() const
{
    return m_text->text();
}

} // namespace quorvane
