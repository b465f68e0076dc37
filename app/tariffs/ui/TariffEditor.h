#pragma once

// The frame of a customer's tariff editor: its title and the line under it, the destination's
// name, the day its prices are valid from, the customer's price fields, then the progress, the
// error and Cancel and Save. The customer's editor fills in the fields, checks and saves.

#ifndef Q_MOC_RUN
#include "tariffs/ui/TariffEditorProfile.h"
#endif

#include <QDate>
#include <QDialog>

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

class TariffEditor : public QDialog {
    Q_OBJECT
public:
    ~TariffEditor() override;

    QDate validFrom() const { return m_validFrom; }
    // Takes `day` as the first day of the prices.
    void setValidFrom(QDate day);
    bool saving() const { return m_saving; }

public slots:
    // Not while a save runs.
    void reject() override;

protected:
    TariffEditor(ProviderContainer& account, QString screenUser, QDate validFrom, TariffEditorProfile profile,
        QWidget* parent);

    // Lays the form out, the name field holding `name`: `fields` adds the customer's fields under
    // the valid-from day, `notices` what stands between the progress and the error.
    void layOut(const std::optional<QString>& name, const std::function<void(QVBoxLayout*)>& fields,
        const std::function<void(QVBoxLayout*)>& notices = {});
    virtual void save() = 0;
    virtual void present() = 0;
    // After a new valid-from day, before it is presented.
    virtual void validFromChanged() {}
    // The frame's texts and states: the title, the line under it, the name's label, whether the
    // form can be edited, the error shown, and Save's text and state.
    void presentFrame(const AppStrings& s, const QString& title, const QString& note, const QString& nameLabel,
        bool editable, const QString& error, const QString& saveText, bool canSave);

    void changeEvent(QEvent* event) override;

    ProviderContainer& m_account;
    QString m_screenUser;
    QDate m_validFrom;
    bool m_saving = false;
    QString m_error;
    std::unique_ptr<ProviderSubscription> m_accountWatch;
    QLabel* m_note = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_dateButton = nullptr;

private:
    void pickValidFrom();

    TariffEditorProfile m_profile;
    QLabel* m_title = nullptr;
    QLabel* m_nameLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
