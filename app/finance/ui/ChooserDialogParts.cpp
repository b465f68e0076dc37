/*
 * Asks the user to pick one of several options, each drawn as a wide tile, and returns the pick as
 * an index. askChooser builds the dialog and its tiles, and openChooserWithTiles lays them out and
 * waits for the dialog to finish. A tile's click stores its index and then accepts the dialog, so
 * acceptance and a stored choice go together. The two InPlaceOf functions put such a chooser in
 * front of an earlier dialog, which comes back when the user cancels.
 */
#include "finance/ui/ChooserDialogParts.h"

#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <memory>

namespace quorvane {

namespace {

// A lower bound in pixels that the size hint, the minimum size and the height for a width all
// respect; if one of them left it out, a layout could squeeze a tile below it.
constexpr int kTileMinimumHeight = 64;

// A button laid out by its own row of icon and texts: it asks for the height that row needs at its
// width (the text wraps), where a plain button would size itself by a label it does not have and
// cut the texts.
class OptionTileButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    // Until a layout is installed the plain button's own hint is used.
    QSize sizeHint() const override { return grown(layout() ? layout()->sizeHint() : QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override
    {
        return grown(layout() ? layout()->minimumSize() : QPushButton::minimumSizeHint());
    }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        // A row that needs 50 pixels at this width gives 64, one that needs 90 gives 90.
        return std::max(kTileMinimumHeight, layout() ? layout()->totalHeightForWidth(width) : 0);
    }

private:
    // The zero leaves the width as it was: 200 by 40 becomes 200 by 64.
    static QSize grown(QSize size) { return size.expandedTo(QSize(0, kTileMinimumHeight)); }
};

} // namespace

// One tappable option: icon, title and a text of at most two lines.
QPushButton* optionTile(QWidget* parent, const char* name, char16_t glyph, const QColor& color, const QString& title,
    const QString& text)
{
    auto* tile = new OptionTileButton(parent);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setFlat(true);
    QSizePolicy policy = tile->sizePolicy();
    // Declares that the height depends on the width; the value itself comes from heightForWidth
    // above.
    policy.setHeightForWidth(true);
    // Narrower than its one-line width the text wraps: a button's own policy would hold the
    // dialog's options at that width and scroll them sideways.
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    // Minimum lets the tile grow taller than its hint but not shrink below it.
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    tile->setSizePolicy(policy);
    auto* row = new QHBoxLayout(tile);
    auto* icon = new MaterialIconLabel(glyph, 28, tile);
    icon->setColor(color);
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    auto* heading = new QLabel(title, tile);
    // QLabel would otherwise guess the format and could read a title that contains tags as rich
    // text.
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    auto* body = new QLabel(text, tile);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    // Room for two lines and 2 spare pixels: a line spacing of 16 gives 34. Text that wraps
    // further is cut off there.
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(heading);
    column->addWidget(body);
    row->addLayout(column, 1);
    // The labels lie on top of the button; letting mouse events pass through them makes the whole
    // tile react as one surface.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

// Returns the dialog unopened, with options pointing to the empty layout inside the scroll area
// for the caller to fill. The dialog deletes itself on closing, so neither pointer may be used
// after that.
QDialog* chooserDialog(QWidget* context, const char* name, const char* cancelName, const QString& cancelText,
    const QString& title, const QString& question, QVBoxLayout*& options)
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
    // The layout has to be in place before setWidget, or what is added to it would not become
    // visible.
    options = new QVBoxLayout(body);
    scroll->setWidget(body);
    column->addWidget(scroll);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(cancelText, dialog);
    cancel->setObjectName(QString::fromLatin1(cancelName));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(cancel);
    column->addLayout(footer);
    dialog->resize(420, 320);
    return dialog;
}

// Three tiles get two rules, none before the first or after the last. The tiles must already be
// connected to accept the dialog, as nothing here does that; without it the result could never be
// true.
QCoro::Task<bool> openChooserWithTiles(QDialog* dialog, QVBoxLayout* options, QList<QPushButton*> tiles)
{
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (i > 0)
            options->addWidget(horizontalRule(dialog));
        options->addWidget(tiles.at(i));
    }
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    co_return code == QDialog::Accepted;
}

QCoro::Task<std::optional<qsizetype>> askChooser(QWidget* context, const char* name, const char* cancelName,
    QString cancelText, QString title, QString question, QList<ChooserOption> choices)
{
    QVBoxLayout* options = nullptr;
    QPointer<QDialog> dialog = chooserDialog(context, name, cancelName, cancelText, title, question, options);
    // Kept outside the dialog, which is deleted on closing, so the pick can still be read after
    // the wait. It stays empty until a tile is clicked.
    auto choice = std::make_shared<std::optional<qsizetype>>();
    QList<QPushButton*> tiles;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const ChooserOption& option = choices.at(i);
        QPushButton* tile = optionTile(dialog, option.name, option.glyph, option.color, option.title, option.text);
        // The index is stored before accept, because accepting is what lets the waiting coroutine
        // go on and read it.
        QObject::connect(tile, &QPushButton::clicked, dialog, [d = dialog.data(), choice, i] {
            *choice = i;
            d->accept();
        });
        tiles.append(tile);
    }
    QCoro::Task<bool> waiting = openChooserWithTiles(dialog, options, tiles);
    if (!co_await waiting)
        co_return std::nullopt;
    co_return *choice;
}

// The first dialog must exist when this is called; the guard covers its destruction during the
// wait. It is hidden and not closed because it is the parent of the chooser and has to be there
// for a cancel. After an answer it stays hidden, and what becomes of it is up to the caller.
QCoro::Task<std::optional<qsizetype>> askChooserInPlaceOf(QDialog* first, const char* name, const char* cancelName,
    QString cancelText, QString title, QString question, QList<ChooserOption> choices)
{
    QPointer<QDialog> guard(first);
    first->hide();
    QCoro::Task<std::optional<qsizetype>> asking = askChooser(first, name, cancelName, std::move(cancelText),
        std::move(title), std::move(question), std::move(choices));
    const std::optional<qsizetype> answer = co_await asking;
    if (!answer && guard)
        guard->show();
    co_return answer;
}

// The order of the two choices carries the meaning: import is index 0 and gives true, manual is
// index 1 and gives false. Swapping the entries would swap the answers. A cancel gives no value,
// which callers must keep apart from false.
QCoro::Task<std::optional<bool>> askImportOrManualInPlaceOf(QDialog* first, ImportOrManualQuestion question)
{
    QCoro::Task<std::optional<qsizetype>> asking = askChooserInPlaceOf(first, question.name, question.cancelName,
        std::move(question.cancelText), std::move(question.title), std::move(question.question),
        {{question.importName, materialIcon::fileUpload, QColor(0x21, 0x96, 0xF3), std::move(question.importTitle),
             std::move(question.importText)},
            {question.manualName, materialIcon::edit, QColor(0x4C, 0xAF, 0x50), std::move(question.manualTitle),
                std::move(question.manualText)}});
    const std::optional<qsizetype> index = co_await asking;
    if (!index)
        co_return std::nullopt;
    co_return *index == 0;
}

} // namespace quorvane
