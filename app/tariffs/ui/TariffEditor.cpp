/*
 * Runs the frame and the save cycle that the customers' tariff editors share. layOut() builds the
 * widgets, and present() rewrites their texts and enabled states from m_saving, m_locked, m_stale
 * and m_error; the handlers change those members and call it again instead of touching widgets
 * themselves. Save goes from the derived editor's prepareSave() to an awaited task, which either
 * closes the dialog or puts the refusal in m_error.
 */
#include "tariffs/ui/TariffEditor.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "tariffs/ui/TariffScreenParts.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

// Makes no widgets and does not call present(), which needs the pure virtual frameTexts() and
// presentFields() of the finished derived object.
TariffEditor::TariffEditor(ProviderContainer& account, QString screenUser, QDate validFrom, TariffEditorProfile profile,
    QWidget* parent)
    : QDialog(parent), m_account(account), m_screenUser(std::move(screenUser)), m_validFrom(validFrom),
      m_profile(std::move(profile))
{
    setObjectName(m_profile.objectName);
    setModal(true);
    if (m_profile.lock == TariffEditorProfile::Lock::forGood)
        m_locked = tariffScreenUser(m_account) != m_screenUser;
}

// Defined here because the header only forward-declares ProviderSubscription, and m_accountWatch
// needs the whole type to delete it.
TariffEditor::~TariffEditor() = default;

void TariffEditor::layOut(const std::optional<QString>& name, const std::function<void(QVBoxLayout*)>& fields,
    const std::function<void(QVBoxLayout*)>& notices)
{
    const QString& prefix = m_profile.prefix;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    m_title = plainTextLabel(QString(), prefix + u"-title"_s, this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    m_note = plainTextLabel(QString(), prefix + u'-' + m_profile.noteName, this);
    column->addWidget(m_note);
    m_nameLabel = plainTextLabel(this);
    column->addWidget(m_nameLabel);
    m_name = new QLineEdit(this);
    m_name->setObjectName(prefix + u"-name"_s);
    if (name)
        m_name->setText(*name);
    column->addWidget(m_name);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(prefix + u"-valid-from"_s);
    connect(m_dateButton, &QPushButton::clicked, this, &TariffEditor::pickValidFrom);
    column->addWidget(m_dateButton, 0, Qt::AlignLeft);
    fields(column);
    m_progress = busyBar(prefix + u"-progress"_s, this);
    column->addWidget(m_progress);
    if (notices)
        notices(column);
    m_errorLabel = tariffErrorLabel(prefix + u"-error"_s, this);
    column->addWidget(m_errorLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = tariffActionButton(prefix + u"-cancel"_s, true, this);
    connect(m_cancel, &QPushButton::clicked, this, &TariffEditor::reject);
    buttons->addWidget(m_cancel);
    m_save = tariffActionButton(prefix + u"-save"_s, false, this);
    connect(m_save, &QPushButton::clicked, this, &TariffEditor::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Comes last because anotherSignIn() calls present(), which uses the widgets made above.
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { anotherSignIn(); });
}

// With forGood the answer sticks once another user was seen; otherwise the users are compared anew
// at each call, so the form opens up again when its own user is back.
bool TariffEditor::isLocked() const
{
    return m_profile.lock == TariffEditorProfile::Lock::forGood ? m_locked : tariffScreenUser(m_account) != m_screenUser;
}

void TariffEditor::anotherSignIn()
{
    if (m_profile.lock == TariffEditorProfile::Lock::forGood) {
        m_locked = true;
        m_error = m_profile.lockedText;
    }
    present();
}

void TariffEditor::save()
{
    if (m_saving || isLocked() || m_stale)
        return;
    std::optional<SaveCall> call = prepareSave();
    if (!call) {
        present();
        return;
    }
    // Set before the task starts, so a second click returns at the top of save() and reject()
    // keeps the dialog open.
    m_saving = true;
    m_error.reset();
    present();
    startOwnedTask(this, m_profile.taskPrefix + u"Save"_s,
        [self = QPointer<TariffEditor>(this), call = std::move(*call), accountAlive = m_account.lifetimeTicket(),
            endsWithTheAccount = m_profile.saveEndsWithTheAccount]() -> QCoro::Task<void> {
            auto saving = call();
            const TariffEditorSaveResult result = co_await std::move(saving);
            // The editor or the account may be gone after the wait; self is tested before any
            // member is touched.
            if (!self || (endsWithTheAccount && !accountAlive))
                co_return;
            self->m_saving = false;
            // A lock for good that fell during the save keeps the form open with its notice, even
            // if the prices were stored; savedOnServer() is not called then.
            if (self->m_locked) {
                self->present();
                co_return;
            }
            if (result.saved) {
                self->savedOnServer();
                self->accept();
                co_return;
            }
            if (!result.log.isEmpty())
                qDebug().noquote() << result.log;
            // Never cleared again: Save stays off, while the fields can still be edited and Cancel
            // still works.
            if (result.stale)
                self->m_stale = true;
            self->m_error = result.error;
            self->present();
        });
}

void TariffEditor::setValidFrom(QDate day)
{
    m_validFrom = day;
    // The derived editor reacts first, so that present() already shows what it changed.
    validFromChanged();
    present();
}

void TariffEditor::pickValidFrom()
{
    pickTariffDay(this, m_profile.taskPrefix + u"ValidFrom"_s, m_account, m_validFrom, AppStrings::of(this)(m_profile.validFrom),
        [this](QDate day) { setValidFrom(day); });
}

// Escape and the window's close button come here as well as Cancel, and all are ignored while a
// save runs.
void TariffEditor::reject()
{
    if (m_saving)
        return;
    QDialog::reject();
}

void TariffEditor::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // m_save is null until layOut() has made it, the last of the frame's widgets that present()
    // uses.
    if (m_save && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

bool TariffEditor::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A refusal of two lines would squeeze the price fields until their figures are cut.
    if (event->type() == QEvent::LayoutRequest)
        growToWrappedLines(this);
    return handled;
}

void TariffEditor::present()
{
    const AppStrings& s = AppStrings::of(this);
    const bool editable = !m_saving && !isLocked();
    const FrameTexts texts = frameTexts(s);
    const QString stored = m_error ? s(*m_error) : QString();
    // An editor opened under another user can have m_locked set but no m_error, so the profile's
    // text is shown instead.
    const QString error = stored.isEmpty() && m_locked ? s(m_profile.lockedText) : stored;
    setWindowTitle(texts.title);
    m_title->setText(texts.title);
    m_note->setText(texts.note);
    m_nameLabel->setText(texts.nameLabel);
    m_name->setEnabled(editable);
    m_dateButton->setText(s(m_profile.validFrom) + u": "_s + tariffDayText(m_validFrom));
    m_dateButton->setEnabled(editable);
    m_progress->setVisible(m_saving);
    m_errorLabel->setText(error);
    m_errorLabel->setVisible(!error.isEmpty());
    paintAsError(m_errorLabel);
    m_cancel->setText(s(commonTexts::cancel));
    m_cancel->setEnabled(!m_saving);
    m_save->setText(texts.save);
    m_save->setEnabled(editable && !m_stale);
    presentFields(s, editable);
}

} // namespace quorvane
