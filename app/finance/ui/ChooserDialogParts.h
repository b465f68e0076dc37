#pragma once

// The pieces of the new-document choosers: a dialog with a title, a question, a column of option
// tiles and a Cancel button, and the tiles themselves.

#include "core/runtime/BackgroundTask.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace quorvane {

// One tappable option: icon, title and a text of at most two lines.
QPushButton* optionTile(QWidget* parent, const char* name, char16_t glyph, const QColor& color, const QString& title,
    const QString& text);
// Deleted on close; `options` receives the column the tiles go in. Cancel rejects.
QDialog* chooserDialog(QWidget* context, const char* name, const char* cancelName, const QString& cancelText,
    const QString& title, const QString& question, QVBoxLayout*& options);
// Lays `tiles` into `options`, a divider between each two, and opens `dialog` until it ends:
// whether a tile accepted it.
QCoro::Task<bool> openChooserWithTiles(QDialog* dialog, QVBoxLayout* options, QList<QPushButton*> tiles);

struct ChooserOption {
    const char* name;
    char16_t glyph;
    QColor color;
    QString title;
    QString text;
};

// The chooser with its options, a divider between each two; answers the index of the tile
// tapped, none on Cancel or closing.
QCoro::Task<std::optional<qsizetype>> askChooser(QWidget* context, const char* name, const char* cancelName,
    QString cancelText, QString title, QString question, QList<ChooserOption> choices);
// The same, asked in place of `first`: it is hidden while this one is open, so one dialog and one
// Cancel show at a time, and shown again when this one ends without a choice.
QCoro::Task<std::optional<qsizetype>> askChooserInPlaceOf(QDialog* first, const char* name, const char* cancelName,
    QString cancelText, QString title, QString question, QList<ChooserOption> choices);

// The second question of a new-document chooser: import a document or type it in, its tiles
// named `importName` and `manualName`.
struct ImportOrManualQuestion {
    const char* name;
    const char* cancelName;
    const char* importName;
    const char* manualName;
    QString cancelText;
    QString title;
    QString question;
    QString importTitle;
    QString importText;
    QString manualTitle;
    QString manualText;
};

// Asked in place of `first` (askChooserInPlaceOf): whether the document is imported; none on
// Cancel or closing, and `first` shows again.
QCoro::Task<std::optional<bool>> askImportOrManualInPlaceOf(QDialog* first, ImportOrManualQuestion question);

// The same as a way of creating (an enumeration of import and manual).
template <typename Way>
QCoro::Task<std::optional<Way>> askCreationWayInPlaceOf(QDialog* first, ImportOrManualQuestion question)
{
    QCoro::Task<std::optional<bool>> asking = askImportOrManualInPlaceOf(first, std::move(question));
    const std::optional<bool> imported = co_await asking;
    if (!imported)
        co_return std::nullopt;
    co_return *imported ? Way::import : Way::manual;
}

// Asks a second question over `chooser` as the chooser's own task named `operation`: an answer
// goes to `take` and accepts the chooser; none (the second question cancelled) leaves it open.
template <typename Answer>
void askOverChooser(QDialog* chooser, QString operation, std::function<QCoro::Task<std::optional<Answer>>(QDialog*)> ask,
    std::function<void(Answer)> take)
{
    const QPointer<QDialog> dialog(chooser);
    startOwnedTask(chooser, std::move(operation), [dialog, ask = std::move(ask), take = std::move(take)]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<Answer>> asking = ask(dialog);
        const std::optional<Answer> answer = co_await asking;
        if (!dialog || !answer)
            co_return;
        take(*answer);
        dialog->accept();
    });
}

} // namespace quorvane
