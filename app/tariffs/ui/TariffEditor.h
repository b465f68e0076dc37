#pragma once

// A customer's tariff editor: its title and the line under it, the destination's name, the day
// its prices are valid from, the customer's price fields, then the progress, the error and Cancel
// and Save. It saves what the customer's checks let through, closes once saved, keeps the form
// open on a refusal (stale after a conflict) and is locked for another user as the customer's
// profile says. The customer's editor adds its fields, checks and the call that stores them.

#ifndef Q_MOC_RUN
#include "tariffs/ui/TariffEditorProfile.h"
#endif

#include "core/runtime/TextPair.h"

#include <QDate>
#include <QDialog>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
class ProviderContainer;
class ProviderSubscription;

// How a customer's save ended: stored, or refused with the error to show (and the line to log,
// when there is one); a stale form is not saved again.
struct TariffEditorSaveResult {
    bool saved = false;
    bool stale = false;
    TextPair error{};
    QString log;
};

class TariffEditor : public QDialog {
    Q_OBJECT
public:
    ~TariffEditor() override;

    QDate validFrom() const { return m_validFrom; }
    // Takes `day` as the first day of the prices.
    void setValidFrom(QDate day);
    bool saving() const { return m_saving; }
    bool isLocked() const;
    bool isStale() const { return m_stale; }

public slots:
    // Not while a save runs.
    void reject() override;

protected:
    // The texts of the frame that the customer's editor chooses.
    struct FrameTexts {
        QString title;
        QString note;
        QString nameLabel;
        QString save;
    };
    // Stores what was checked; it holds what it needs, since the editor may go while it runs.
    using SaveCall = std::function<QCoro::Task<TariffEditorSaveResult>()>;

    TariffEditor(ProviderContainer& account, QString screenUser, QDate validFrom, TariffEditorProfile profile,
        QWidget* parent);

    // Lays the form out, the name field holding `name`: `fields` adds the customer's fields under
    // the valid-from day, `notices` what stands between the progress and the error. Follows the
    // account from then on.
    void layOut(const std::optional<QString>& name, const std::function<void(QVBoxLayout*)>& fields,
        const std::function<void(QVBoxLayout*)>& notices = {});
    // The customer's checks of the form: the call that stores it, or none with `m_error` set.
    virtual std::optional<SaveCall> prepareSave() = 0;
    // After a confirmed save, before the editor closes.
    virtual void savedOnServer() {}
    // After a new valid-from day, before it is presented.
    virtual void validFromChanged() {}
    virtual FrameTexts frameTexts(const AppStrings& strings) const = 0;
    // The customer's fields' texts and states.
    virtual void presentFields(const AppStrings& strings, bool editable) = 0;
    void present();

    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    ProviderContainer& m_account;
    QString m_screenUser;
    QDate m_validFrom;
    bool m_saving = false;
    // Kept as the pair, so that it reads in the language the form is shown in then.
    std::optional<TextPair> m_error;
    QLabel* m_note = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_dateButton = nullptr;

private:
    void save();
    void pickValidFrom();
    void anotherSignIn();

    TariffEditorProfile m_profile;
    // Set for good: another account signed in (or was when the editor opened).
    bool m_locked = false;
    bool m_stale = false;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_title = nullptr;
    QLabel* m_nameLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
