/*
 * Shows the state of an update and the actions that fit it, either as a dialog of its own or
 * embedded in a page. The constructor creates the widgets once and wires the buttons; rebuild()
 * turns the controller's state into an UpdateDialogContent and fills, shows or hides the widgets
 * from it. The download, install and cancel handlers only call the controller, and the display
 * follows when stateChanged runs rebuild() again. The controller is held through a guarded
 * pointer, as it may be destroyed before the dialog.
 */
#include "core/ui/UpdateDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppUpdateController.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/UpdateDialogModel.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
QPushButton* button(QWidget* parent, const char* name, const char* variant)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", variant);
    return b;
}
} // namespace

UpdateDialog::UpdateDialog(AppUpdateController& controller, bool required, QWidget* parent)
    : QDialog(parent), m_controller(&controller), m_required(required)
{
    setObjectName(QStringLiteral("updateDialog"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    // Titles and notes come from the release feed.
    m_title = wrappedTextLabel(QString(), QStringLiteral("updateDialogTitle"), this);
    m_firstLine = wrappedTextLabel(QString(), QStringLiteral("updateDialogFirstLine"), this);
    m_notes = wrappedTextLabel(QString(), QStringLiteral("updateDialogNotes"), this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progressText = wrappedTextLabel(QString(), QStringLiteral("updateDialogProgressText"), this);
    m_status = wrappedTextLabel(QString(), QStringLiteral("updateDialogStatus"), this);
    m_advice = wrappedTextLabel(QString(), QStringLiteral("updateDialogAdvice"), this);
    m_failure = wrappedTextLabel(QString(), QStringLiteral("updateDialogFailure"), this);
    // The element type is spelled out because labels and the progress bar have different pointer
    // types, from which no common one can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_firstLine, m_notes, m_progress, m_progressText,
                                                      m_status, m_advice, m_failure})
        layout->addWidget(w);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_cancel = button(this, "updateDialogCancel", "text");
    m_close = button(this, "updateDialogClose", "text");
    m_reopen = button(this, "updateDialogReopen", "outlined");
    m_install = button(this, "updateDialogInstall", "filled");
    m_download = button(this, "updateDialogDownload", "filled");
    for (QPushButton* b : {m_cancel, m_close, m_reopen, m_install, m_download})
        row->addWidget(b);
    layout->addLayout(row);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->cancelDownload();
    });
    // done() also emits finished(), by which UpdateBannerHost learns that it may open a dialog
    // again.
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_download, &QPushButton::clicked, this, [this] {
        if (AppUpdateController* controller = m_controller)
            startOwnedTask(controller, QStringLiteral("updateDownload"), [controller] { return controller->startDownload(); });
    });
    // Installing and reopening the setup are the same call on the controller, so one handler
    // serves both buttons.
    const auto install = [this] {
        if (AppUpdateController* controller = m_controller)
            startOwnedTask(controller, QStringLiteral("updateInstall"), [controller] { return controller->install(); });
    };
    connect(m_install, &QPushButton::clicked, this, install);
    connect(m_reopen, &QPushButton::clicked, this, install);
    connect(&controller, &AppUpdateController::stateChanged, this, &UpdateDialog::rebuild);
    // Fills the widgets for the first time; without it they would stay blank until the next state
    // change.
    rebuild();
}

void UpdateDialog::rebuild()
{
    // Once the controller is gone, the last content stays on screen.
    if (!m_controller)
        return;
    const UpdateDialogContent c = UpdateDialogContent::build(m_controller->state(), m_required, AppStrings::of(this));
    const AppTheme& theme = themeOf(this);
    m_title->setText(c.title);
    m_title->setFont(theme.font(TextStyleRole::headlineSmall));
    m_firstLine->setText(c.firstLine);
    m_notes->setText(c.notes.isEmpty() ? QString() : c.notesHeading + QStringLiteral("\n") + c.notes);
    m_notes->setVisible(!c.notes.isEmpty());
    m_progress->setVisible(c.showProgress);
    // A known fraction is scaled to thousandths and cut to a whole number: 0.375 sets 375 of 1000.
    // Without a fraction the range 0 to 0 shows a busy indicator, and the next known fraction
    // restores the real range.
    if (c.progressFraction) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(static_cast<int>(*c.progressFraction * 1000));
    } else {
        m_progress->setRange(0, 0);
    }
    // The entries refer to strings inside c, which must stay in scope until the loop is done. An
    // empty text hides its label, so that it takes no room in the layout.
    const struct {
        QLabel* label;
        const QString& text;
    } lines[] = {{m_progressText, c.progressText}, {m_status, c.statusLine}, {m_advice, c.adviceLine},
                 {m_failure, c.failureLine}};
    for (const auto& line : lines) {
        line.label->setText(line.text);
        line.label->setVisible(!line.text.isEmpty());
    }
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_cancel->setText(AppStrings::of(this)(commonTexts::cancel));
    m_close->setText(AppStrings::of(this)(commonTexts::close));
    m_reopen->setText(AppStrings::of(this)(updateTexts::reopenSetup));
    m_install->setText(AppStrings::of(this)(updateTexts::installUpdate));
    m_download->setText(AppStrings::of(this)(commonTexts::download));
    m_cancel->setVisible(c.showCancel);
    m_close->setVisible(c.showClose);
    // Visible and enabled are separate, so the content can show a close button that cannot be used
    // at the moment.
    m_close->setEnabled(c.closeEnabled);
    m_reopen->setVisible(c.showReopen);
    m_install->setVisible(c.showInstall);
    m_download->setVisible(c.showDownload);
    // Kept for keyPressEvent(), which runs between rebuilds and has no content object at hand.
    m_dismissible = c.dismissible;
}

void UpdateDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject the dialog on Escape. Returning without ignore() leaves the event
    // accepted, so it does not travel on to the parent either. A required update blocks the key
    // even if the content says dismissible.
    if (event->key() == Qt::Key_Escape && (!m_dismissible || m_required))
        return;
    QDialog::keyPressEvent(event);
}

void UpdateDialog::changeEvent(QEvent* event)
{
    // The texts were copied into the widgets, so they have to be fetched again in the new
    // language.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QDialog::changeEvent(event);
}

} // namespace quorvane
