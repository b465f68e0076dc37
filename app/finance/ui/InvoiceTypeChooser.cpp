#include "finance/ui/InvoiceTypeChooser.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace chooserTexts {
constexpr TextPair selectType{"Select Invoice Type", "Изберете тип фактура"};
constexpr TextPair whichType{"What type of invoice do you want to create?", "Какъв тип фактура искате да създадете?"};
constexpr TextPair debit{"Debit Invoice", "Дебитна фактура"};
constexpr TextPair debitText{"Standard invoice for services or goods sold", "Стандартна фактура за продадени услуги или стоки"};
constexpr TextPair credit{"Credit Invoice", "Кредитна фактура"};
constexpr TextPair creditText{"Invoice for purchases from suppliers", "Фактура за покупки от доставчици"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair createDebit{"Create Debit Invoice", "Създай дебитна фактура"};
constexpr TextPair createCredit{"Create Credit Invoice", "Създай кредитна фактура"};
constexpr TextPair howDebit{"How would you like to create the debit invoice?", "Как искате да създадете дебитната фактура?"};
constexpr TextPair howCredit{"How do you want to create the credit invoice?", "Как искате да създадете кредитната фактура?"};
constexpr TextPair importTitle{"Import Invoice", "Импорт на фактура"};
constexpr TextPair importText{"Import from PDF or scan", "Импортирай от PDF или сканирай"};
constexpr TextPair manualTitle{"Manual Entry", "Ръчно въвеждане"};
constexpr TextPair manualText{"Create invoice from scratch", "Създай фактура от нулата"};
} // namespace chooserTexts

constexpr char16_t minusCircle = 0xe15d;
constexpr char16_t plusCircle = 0xe148;
constexpr char16_t uploadIcon = 0xe2c6;
constexpr char16_t penIcon = 0xe3c9;

// One tappable option: icon, title and a text of at most two lines.
QPushButton* optionTile(QWidget* parent, const char* name, char16_t glyph, const QColor& color, const QString& title,
    const QString& text)
{
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setFlat(true);
    tile->setMinimumHeight(64);
    auto* row = new QHBoxLayout(tile);
    auto* icon = new MaterialIconLabel(glyph, 28, tile);
    icon->setColor(color);
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    auto* heading = new QLabel(title, tile);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    auto* body = new QLabel(text, tile);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(heading);
    column->addWidget(body);
    row->addLayout(column, 1);
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

QDialog* chooserDialog(QWidget* context, const char* name, const QString& title, const QString& question,
    QVBoxLayout*& options)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    auto* ask = new QLabel(question, dialog);
    ask->setTextFormat(Qt::PlainText);
    ask->setWordWrap(true);
    column->addWidget(ask);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    options = new QVBoxLayout(body);
    scroll->setWidget(body);
    column->addWidget(scroll);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(AppStrings::of(context)(chooserTexts::cancel), dialog);
    cancel->setObjectName(u"invoiceTypeCancel"_s);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(cancel);
    column->addLayout(footer);
    dialog->resize(420, 320);
    return dialog;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// The second dialog, over the first: import or manual; none on Cancel.
QCoro::Task<std::optional<InvoiceCreationType>> askCreation(QWidget* context, PaymentType type)
{
    const AppStrings& strings = AppStrings::of(context);
    const bool isDebit = type == PaymentType::debit;
    QVBoxLayout* options = nullptr;
    QPointer<QDialog> dialog = chooserDialog(context, "invoiceCreationDialog",
        strings(isDebit ? chooserTexts::createDebit : chooserTexts::createCredit),
        strings(isDebit ? chooserTexts::howDebit : chooserTexts::howCredit), options);
    auto choice = std::make_shared<std::optional<InvoiceCreationType>>();
    QPushButton* import = optionTile(dialog, "invoiceCreationImport", uploadIcon, QColor(0x21, 0x96, 0xF3),
        strings(chooserTexts::importTitle), strings(chooserTexts::importText));
    QPushButton* manual = optionTile(dialog, "invoiceCreationManual", penIcon, QColor(0x4C, 0xAF, 0x50),
        strings(chooserTexts::manualTitle), strings(chooserTexts::manualText));
    QObject::connect(import, &QPushButton::clicked, dialog, [d = dialog.data(), choice] {
        *choice = InvoiceCreationType::import;
        d->accept();
    });
    QObject::connect(manual, &QPushButton::clicked, dialog, [d = dialog.data(), choice] {
        *choice = InvoiceCreationType::manual;
        d->accept();
    });
    options->addWidget(import);
    options->addWidget(divider(dialog));
    options->addWidget(manual);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *choice;
}

} // namespace

QCoro::Task<std::optional<InvoiceTypeChoice>> showInvoiceTypeChooser(QWidget* context)
{
    const AppStrings& strings = AppStrings::of(context);
    QVBoxLayout* options = nullptr;
    QPointer<QDialog> dialog = chooserDialog(context, "invoiceTypeDialog", strings(chooserTexts::selectType),
        strings(chooserTexts::whichType), options);
    auto chosen = std::make_shared<std::optional<InvoiceTypeChoice>>();
    const auto direction = [dialog, chosen](PaymentType type) {
        // The second question runs over the first; its Cancel leaves the first open.
        startOwnedTask(dialog.data(), u"invoiceCreationChoice"_s, [dialog, chosen, type]() -> QCoro::Task<void> {
            QCoro::Task<std::optional<InvoiceCreationType>> asking = askCreation(dialog, type);
            const std::optional<InvoiceCreationType> creation = co_await asking;
            if (!dialog || !creation)
                co_return;
            *chosen = InvoiceTypeChoice{type, *creation};
            dialog->accept();
        });
    };
    QPushButton* debit = optionTile(dialog, "invoiceTypeDebit", minusCircle, QColor(0x4C, 0xAF, 0x50),
        strings(chooserTexts::debit), strings(chooserTexts::debitText));
    QPushButton* credit = optionTile(dialog, "invoiceTypeCredit", plusCircle, QColor(0xFF, 0x98, 0x00),
        strings(chooserTexts::credit), strings(chooserTexts::creditText));
    QObject::connect(debit, &QPushButton::clicked, dialog, [direction] { direction(PaymentType::debit); });
    QObject::connect(credit, &QPushButton::clicked, dialog, [direction] { direction(PaymentType::credit); });
    options->addWidget(debit);
    options->addWidget(divider(dialog));
    options->addWidget(credit);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace quorvane
