#pragma once

// The standard modal surfaces. Every one opens without a nested event loop (QDialog::open or an
// in-window sheet) and is awaited through its finished signal, so a test answers it by clicking
// its buttons, found by object name, and nothing ever blocks on a dialog.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#endif

#include "core/format/RichText.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QBoxLayout;
class QVBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace quorvane {

// Opens `dialog` (QDialog::open, no nested loop) and waits until it finished; gives its result
// code. One destroyed unfinished (its window went) throws AwaitedGone, as every wait here does.
QCoro::Task<int> openAndAwait(QDialog* dialog);

// Keeps a dialog within its screen's width: its wrapping labels break a run of characters wider
// than the screen (a long name without spaces) anywhere, and a dialog still wider than the screen
// is held to its width. A dialog taller than the screen's free height is held to that height as
// far as its content can take less (its body scrolls). openAndAwait does it before it opens the
// dialog; the application's dialog watcher does it for every other dialog as it is shown.
void fitDialogToScreen(QDialog* dialog);

// The application's dialog watcher: fits every dialog to its screen as it is shown, whichever
// way it was opened. Watches the whole application while it lives; the application's root owns one.
class DialogScreenFit : public QObject {
    Q_OBJECT
public:
    explicit DialogScreenFit(QObject* parent = nullptr);
    ~DialogScreenFit() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The window of `inside` grows to show the messages under its fields: a scroll bar would hide the
// fields below them. A window without a scroll area grows to its size hint.
void growToShowMessages(QWidget* inside);

// The height at which `dialog` shows the whole content of its `scroll` (a resizable scroll area of
// its layout) without a scroll bar: a dialog made that tall is as tall as its fields, and a screen
// too short for them holds it to its free height when it is shown (fitDialogToScreen).
int heightShowingAllOf(QDialog* dialog, const QScrollArea* scroll);

// The part of a dialog that scrolls between its title and its buttons: a frameless scroll area
// without a horizontal bar, stretched into `outer`, through which the dialog's surface shows. Its
// column (no margins) takes the fields.
struct ScrollingDialogBody {
    QScrollArea* scroll = nullptr;
    QVBoxLayout* column = nullptr;
};
ScrollingDialogBody addScrollingDialogBody(QBoxLayout* outer, const QString& objectName);

// The end-aligned footer of a dialog: a text button that rejects and a filled one that accepts.
void addDialogFooter(QDialog* dialog, QBoxLayout* layout, const QString& cancelName, const QString& cancelText,
                     const QString& acceptName, const QString& acceptText);

// The frame of a report's options dialog: from 600 px (or without a window) a dialog at most
// `wideWidth` wide; narrower, it fills the window, with 16 px around its content and a close button
// (named `closeName`, rejecting) first in `top`, the row of its title. Called once the content is
// in place; true when the dialog fills the window.
bool fullScreenReportDialog(QDialog* dialog, QBoxLayout* top, const QString& closeName, int wideWidth);

// Asks with a sheet of two buttons, "Cancel" (false) and the confirm label in the error colour
// (true). Closing the sheet any other way gives none: callers go on only on true. The message is
// drawn as plain text; markup only as a RichText.
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel);
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, RichText message,
                                                   QString confirmLabel);
// The same with its own label in place of "Cancel" (still false).
QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, QString title, QString message,
                                                   QString confirmLabel, QString cancelLabel);

// "Unsaved Changes" with Keep Editing, Discard Changes and Save, in that order; a tap outside does
// not close it. None when it is closed without a choice (the caller keeps editing).
QCoro::Task<std::optional<UnsavedChangesDecision>> showUnsavedChangesDialog(QWidget* context);

// A modal progress dialog with `message` that the user cannot close; the caller closes it (close()
// on the returned dialog) when its work ends.
QDialog* showBlockingProgressDialog(QWidget* context, const QString& message);

// The handle of one loading dialog: closed once, by close() or when the dialog ended otherwise.
class LoadingDialogHandle {
public:
    explicit LoadingDialogHandle(QDialog* dialog);
    bool isClosed() const { return m_closed; }
    // Closes this dialog only, never another one; a second call does nothing.
    void close();
    QDialog* dialog() const { return m_dialog; }

private:
    friend std::shared_ptr<LoadingDialogHandle> showLoadingDialog(QWidget*, const QString&);
    QPointer<QDialog> m_dialog;
    bool m_closed = false;
};

// Opens a progress dialog with `message` at once and returns its handle without waiting.
std::shared_ptr<LoadingDialogHandle> showLoadingDialog(QWidget* context, const QString& message);
// Closes the handle kept in `field`, if any, and clears the field.
void closeLoadingDialogOf(std::shared_ptr<LoadingDialogHandle>& field);

// A panel that rises from the bottom of the window over a scrim. A tap on the scrim, Escape, the
// close button and dragging the panel down by more than half its height end it with none; a
// shorter drag lets it settle back (a resizable sheet keeps the height it was dragged to instead).
// done(value) ends it with a value.
class AppBottomSheet : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title; // plain text
        bool scrollable = true;
        bool showCloseButton = true;
        // A "Cancel" button under the content (before the actions) that ends the sheet with none.
        bool showCancelButton = false;
        double maxHeightFactor = 0.9;
        // A resizable sheet: it opens at this share of the window's height whatever its content,
        // follows a drag up to maxHeightFactor and down to minHeightFactor without snapping, and
        // a drag down to minHeightFactor ends it with none.
        std::optional<double> initialHeightFactor;
        double minHeightFactor = 0.0;
    };

    AppBottomSheet(QWidget* window, QWidget* content, Options options, QList<QWidget*> actions = {});

    void done(const QVariant& value);
    void dismiss() { finish(std::nullopt); }
    bool isFinished() const { return m_finished; }

signals:
    void finished(const std::optional<QVariant>& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void finish(std::optional<QVariant> value);
    void place();
    void applyThemeColors();

    QWidget* m_panel;
    // The content's scroll area, when the sheet scrolls.
    QWidget* m_scroll = nullptr;
    QWidget* m_content;
    QToolButton* m_close = nullptr;
    Options m_options;
    bool m_finished = false;
    // The press of a drag on the panel (window y), and how far the panel follows it down.
    std::optional<int> m_dragStartY;
    int m_dragOffset = 0;
    // A resizable sheet's panel height, and its height when the drag began.
    std::optional<int> m_height;
    int m_dragStartHeight = 0;
};

// The sheet `widget` is shown in, if any: content built before its sheet exists ends the sheet
// through this when one of its buttons is pressed.
AppBottomSheet* enclosingSheet(QWidget* widget);
// Ends the sheet `widget` is shown in with `value`; nothing when it is in none.
void finishEnclosingSheet(QWidget* widget, const QVariant& value);

// Waits until `sheet` ends; its value, none when it was dismissed (AwaitedGone: destroyed).
QCoro::Task<std::optional<QVariant>> awaitSheet(AppBottomSheet* sheet);

// Opens `content` in an AppBottomSheet over the window of `context` and waits until it ends.
QCoro::Task<std::optional<QVariant>> showAppBottomSheet(QWidget* context, QWidget* content,
                                                        AppBottomSheet::Options options = {},
                                                        QList<QWidget*> actions = {});

} // namespace quorvane
