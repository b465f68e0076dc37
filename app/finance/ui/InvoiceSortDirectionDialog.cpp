/*
 * Asks whether a column is to be sorted newest or oldest first and returns the answer as an
 * optional bool. Each button closes the dialog with its own result code, which the coroutine
 * translates after the wait.
 */
#include "finance/ui/InvoiceSortDirectionDialog.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Both differ from QDialog's Rejected (0) and Accepted (1), so a dismissed dialog can't pass for a
// choice.
constexpr int kNewest = 10;
constexpr int kOldest = 11;
} // namespace

QCoro::Task<std::optional<bool>> askInvoiceSortDirection(QPointer<QWidget> context, QString columnLabel)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"invoiceSortDirectionDialog"_s);
    // Deletes the dialog once closed; after the wait only the integer result is used, not the
    // pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString title = strings(commonTexts::sort) + u' ' + columnLabel;
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(u"invoiceSortDirectionTitle"_s);
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    const auto option = [&](const char* name, char16_t glyph, const TextPair& text, int result) {
        auto* button = new QPushButton(materialIconOf(glyph, theme.scheme.onSurface, 20), strings(text), dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setFlat(true);
        button->setStyleSheet(u"text-align: left; padding: 10px;"_s);
        // Captures by value, since option's parameters no longer exist when the button is clicked.
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, result] { dialog->done(result); });
        column->addWidget(button);
    };
    option("sortNewestFirst", materialIcon::arrowDownward, commonTexts::newestFirstTitleCase, kNewest);
    option("sortOldestFirst", materialIcon::arrowUpward, commonTexts::oldestFirst, kOldest);
    dialog->setMinimumWidth(280);
    const int result = co_await openAndAwait(dialog);
    // The answer means oldest first: false for newest, true for oldest.
    if (result == kNewest)
        co_return false;
    if (result == kOldest)
        co_return true;
    // Escape ends with code 0 and lands here, as no choice.
    co_return std::nullopt;
}

} // namespace quorvane
