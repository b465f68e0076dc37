#pragma once

// The Invoicing section's number rows (default tax rate, last used invoice number) and the
// company's overdue-invoice reminders block. Typed values save after a 500 ms pause, on Enter or
// when the field is left; invalid input is shown under the field and never saved; a failed save
// puts the stored value back.

#include "core/runtime/AsyncGuard.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace quorvane {

class LocalPreference;
class ProviderContainer;
class ProviderSubscription;
class SettingsSaveStatusNotifier;
struct InvoiceReminderSettings;

// The shortest text of a number for an input field: 20 for 20.0, 9.5 for 9.5, empty for none.
QString formatNumberForInput(std::optional<double> value);

class NumberPreferenceRow : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString description;
        QString hint;
        QString suffix;
    };
    // `decimals`: "," and "." are accepted and "," reads as "."; otherwise digits only.
    NumberPreferenceRow(const QString& objectName, char16_t icon, Texts texts, bool decimals, LocalPreference& holder,
        SettingsSaveStatusNotifier& status, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QString error() const;
    // What a pause, Enter or leaving the field does: check the text and save it when valid.
    void commit();

private:
    // The value to store ("" for none), or none when the text is invalid.
    std::optional<QString> parsed(const QString& text) const;
    void onEdited();
    void save(QString value);

    LocalPreference& m_holder;
    SettingsSaveStatusNotifier& m_status;
    bool m_decimals;
    QLineEdit* m_field;
    QLabel* m_error;
    QTimer m_debounce;
    AsyncGuard m_guard;
};

class OverdueInvoiceRemindersBlock : public QWidget {
    Q_OBJECT
public:
    explicit OverdueInvoiceRemindersBlock(ProviderContainer& account, QWidget* parent = nullptr);
    ~OverdueInvoiceRemindersBlock() override;

    // Saves from `from` with at most one changed value.
    void save(const InvoiceReminderSettings& from, std::optional<bool> enabled, std::optional<bool> includeAttachments,
        std::optional<int> overdueDays);
    // Saves the typed days when they are valid and differ from the stored ones; typed while a save
    // runs, once that save ended.
    void commitDays();
    bool isSaving() const { return m_saving; }

private:
    // The settings to show and save from: those read, or the answer of a later save of this
    // client's when the read again after it is still on its way; none while neither is there.
    std::optional<InvoiceReminderSettings> current() const;
    void rebuild();
    void addControls(QWidget* frame, QVBoxLayout* frameLayout, QLabel* title, const InvoiceReminderSettings& settings);
    void addHistory(QWidget* frame, QVBoxLayout* frameLayout);
    void onDaysEdited();

    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QWidget* m_body = nullptr;
    QLineEdit* m_days = nullptr;
    QString m_daysText = QStringLiteral("4");
    QString m_daysError;
    bool m_saving = false;
    bool m_commitAfterSave = false;
    bool m_historyOpen = false;
    QTimer m_debounce;
    AsyncGuard m_guard;
};

} // namespace quorvane
