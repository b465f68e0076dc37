#pragma once

// The set-up of a missing company profile from an EU VAT number: the number with its format check,
// "Validate & Save", and the company name and address fields that open when VIES confirms the
// number without them. On success the profile is reloaded and the user's default currency follows
// the company's country.

#include "core/runtime/AsyncGuard.h"

#include <QString>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

// None when `text` (as typed) is a possible EU VAT number, else the message to show.
std::optional<QString> vatSetupFormatError(const QString& text, bool english);

class VatSetupForm : public QWidget {
    Q_OBJECT
public:
    // The compact layout shows no message of a set-up that stored no country.
    explicit VatSetupForm(ProviderContainer& account, QWidget* parent = nullptr, bool compact = false);

    bool isSaving() const { return m_saving; }
    // "Validate & Save" and Enter; nothing while a set-up runs or the number is not valid.
    void submit();

private:
    QCoro::Task<void> runSetUp(QString vat, std::optional<QString> address, std::optional<QString> name);
    void setSaving(bool saving);
    void showManualDetails(const std::optional<QString>& name, const std::optional<QString>& address);

    ProviderContainer& m_account;
    QLineEdit* m_vat;
    QLabel* m_vatError;
    QWidget* m_manual;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QPushButton* m_save;
    bool m_compact = false;
    bool m_saving = false;
    bool m_showManual = false;
    AsyncGuard m_guard;
};

} // namespace quorvane
