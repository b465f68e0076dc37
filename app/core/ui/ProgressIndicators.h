#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace quorvane {

// The views that tell the user that work is under way. The modal progress dialogs with a message
// are in ModalDialogs.h (showBlockingProgressDialog, showLoadingDialog); timed messages are
// MessageHost's.

// The small indeterminate bar (48 x 6) that stands for a spinner.
QProgressBar* busyBar(const QString& objectName, QWidget* parent);
// A spinner `diameter` pixels square, for the places a bar does not fit (beside a chip, in a button
// row, at the end of a field): a bar squeezed to a square reads as an empty tick box. It is an
// indeterminate QProgressBar to whatever looks for one, drawn as the theme's turning arc.
QProgressBar* busySpinner(const QString& objectName, int diameter, QWidget* parent);

// A dimmed layer over its parent that swallows every tap, with a card (spinner, title, subtitle)
// in the middle. The owner deletes it when the work ends. A change of either text slides the new
// content up into place and fades it in over 220 ms.
class BusyOverlay : public QWidget {
    Q_OBJECT
public:
    BusyOverlay(const QString& title, const QString& subtitle, QWidget* parent);
    void setTexts(const QString& title, const QString& subtitle);
    QString title() const;
    QString subtitle() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* m_card;
    QWidget* m_content;
    QLabel* m_title;
    QLabel* m_subtitle;
};

// "Opening document..." with a spinner, as a dialog that a tap outside does not close. The opener
// closes it (done) as soon as the document was fetched or the fetch failed.
QDialog* showOpeningDocumentIndicator(QWidget* context);

// One stage of a long import: title, message and an optional detail.
struct ImportProgressStep {
    QString title;
    std::optional<QString> detail;
    QString message;
    friend bool operator==(const ImportProgressStep&, const ImportProgressStep&) = default;
};

// The live step of an import job and whether its dialog is shown; the job owns it and publishes
// each new step.
class ImportProgressNotifier : public QObject {
    Q_OBJECT
public:
    explicit ImportProgressNotifier(ImportProgressStep initial, QObject* parent = nullptr)
        : QObject(parent), m_step(std::move(initial))
    {
    }
    const ImportProgressStep& step() const { return m_step; }
    void setStep(ImportProgressStep step);
    // The next stage of the same import: the title stays, message and detail are replaced (a
    // missing detail too).
    void setStep(const QString& message, const std::optional<QString>& detail);
    bool dialogShown() const { return m_dialogShown; }
    void setDialogShown(bool shown) { m_dialogShown = shown; }
    // The dialog that follows this notifier, while it is open.
    QDialog* dialog() const { return m_dialog; }
    void setDialog(QDialog* dialog) { m_dialog = dialog; }

signals:
    void changed();

private:
    ImportProgressStep m_step;
    bool m_dialogShown = false;
    QPointer<QDialog> m_dialog;
};

// Follows the notifier's step (spinner, title, message, detail when present) with a cross-fade at
// every change. The user cannot close it; the job does, through closeDialogAfterSave.
QDialog* showImportProgressDialog(QWidget* context, ImportProgressNotifier& notifier);
// Closes the import's progress dialog once: a second call does nothing.
void closeDialogAfterSave(ImportProgressNotifier& notifier);

} // namespace quorvane
