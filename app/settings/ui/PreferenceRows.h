#pragma once

// The preference rows of the Invoicing and Operations sections. Each saves as soon as its control
// changes, through the one save status; a row shows a new value only once its holder took it, so
// after a failure it returns to the old value while the header offers the retry.

#include "core/runtime/TextPair.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;

namespace quorvane {

class LocalPreference;
class ProviderContainer;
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

} // namespace quorvane
