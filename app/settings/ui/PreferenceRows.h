#pragma once

// The preference rows of the Invoicing and Operations sections. Each saves as soon as its control
// changes, through the one save status; a row shows a new value only once its holder took it, so
// after a failure it returns to the old value while the header offers the retry.

#include "core/runtime/TextPair.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace quorvane {

class LocalPreference;
class ProviderContainer;
class ProviderSubscription;
class SettingsSaveStatusNotifier;

struct PreferenceChoice {
    QString value;
    QString label;
    // Shown under the label in the menu when not empty.
    QString detail;
};

// Icon tile, title over description, and a switch that follows the holder's truth value.
class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(const QString& objectName, char16_t icon, const QString& title, const QString& description,
        LocalPreference& holder, SettingsSaveStatusNotifier& status, QWidget* parent = nullptr);
    QCheckBox* control() const { return m_switch; }

private:
    LocalPreference& m_holder;
    QCheckBox* m_switch;
};

// Icon tile, title over description, and a drop-down of the holder's choices. The description
// may follow the current value.
class SettingsChoiceRow : public QWidget {
    Q_OBJECT
public:
    using Describe = std::function<QString(const QString& value)>;
    SettingsChoiceRow(const QString& objectName, char16_t icon, const QString& title, Describe describe,
        QList<PreferenceChoice> choices, LocalPreference& holder, SettingsSaveStatusNotifier& status, QWidget* parent = nullptr);
    QComboBox* control() const { return m_combo; }
    // The value the drop-down shows: the holder's, or `fallback` when it offers no such choice.
    void setFallback(QString fallback);
    // When set, the row's icon follows the value.
    std::function<char16_t(const QString& value)> iconFor;

private:
    void show(const QString& value);
    LocalPreference& m_holder;
    Describe m_describe;
    QComboBox* m_combo;
    QString m_fallback;
};

// The Invoicing section's groups, and the Operations section's work-order and map groups.
QWidget* buildInvoicingSection(ProviderContainer& account, QWidget* parent);
QList<QWidget*> buildOperationsPreferenceGroups(ProviderContainer& account, QWidget* parent);

// The company-wide attachment-dates switch: only the owner changes it, never while a save runs;
// it follows the company settings live and offers a retry when they cannot be read.
class AttachmentDatesRow : public QWidget {
    Q_OBJECT
public:
    AttachmentDatesRow(ProviderContainer& account, QWidget* parent = nullptr);
    ~AttachmentDatesRow() override;

private:
    void rebuild();
    ProviderContainer& m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QWidget* m_body = nullptr;
};

// One chip per country ("Germany alerts", "Известия за Germany"), selected while the country's
// traffic bans raise alerts. A chip follows the stored set: it moves once the change is stored,
// and a change that could not be saved leaves it where it was, with a message.
class TrafficBanAlertChips : public QWidget {
    Q_OBJECT
public:
    TrafficBanAlertChips(ProviderContainer& account, QWidget* parent = nullptr);
    ~TrafficBanAlertChips() override;

private:
    void bind();
    void refresh();
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QMetaObject::Connection m_changed;
};

} // namespace quorvane
