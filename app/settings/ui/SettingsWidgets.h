#pragma once

// Small building blocks shared by the settings sections: cards, section header with the save
// status chip, group blocks, labelled rows and the sections' icons.

#include "core/runtime/TextPair.h"
#include "settings/api/SettingsSections.h"

#include <QFrame>
#include <QLabel>
#include <QString>

class QVBoxLayout;

namespace quorvane {

class SettingsSaveStatusNotifier;

char16_t settingsSectionIcon(SettingsSection section);

// A rounded bordered card (the theme's card style).
QFrame* settingsCard(QWidget* parent, const QString& objectName = QString());
QLabel* settingsTitleLabel(const QString& text, int pixelSize, QWidget* parent);
QLabel* settingsMutedLabel(const QString& text, QWidget* parent);
QLabel* settingsIconLabel(char16_t glyph, int size, const QColor& color, QWidget* parent);

// Title, description and (for preference sections) the save status chip above a thin line.
class SettingsSectionHeader : public QFrame {
public:
    SettingsSectionHeader(const QString& title, const QString& description, SettingsSaveStatusNotifier* status,
        QWidget* parent = nullptr);
};

// "Saving", "Saved" or "Couldn't save · Retry" (which retries); nothing while idle.
class SettingsSaveStatusChip : public QFrame {
public:
    SettingsSaveStatusChip(SettingsSaveStatusNotifier& notifier, QWidget* parent = nullptr);

private:
    void refresh();
    SettingsSaveStatusNotifier& m_notifier;
    QLabel* m_label;
};

// A titled group (title in capitals above a card) that an anchor can scroll to; the rows go into
// rows().
class SettingsGroupBlock : public QWidget {
public:
    SettingsGroupBlock(const QString& title, const QString& anchor, QWidget* parent = nullptr);
    QVBoxLayout* rows() const { return m_rows; }

private:
    QVBoxLayout* m_rows;
};

// Puts a fresh, shown widget in place of `body` in `host`'s layout and returns its column (no
// margins). The old one leaves the tree at once, so look-ups find the new content, and is deleted
// once control returns.
QVBoxLayout* replaceSettingsBody(QWidget* host, QWidget*& body);
// Shows at once what a rebuild put in the body replaceSettingsBody gave: a widget added to a shown
// widget's layout shows only on a later turn, after the layout has measured the body without it,
// which shrinks a scrolled page for that moment and takes it back to the top.
void showSettingsBody(QWidget* body);

// Icon tile ("settingsRowIcon"), title over description ("settingsRowDescription"), and a trailing
// control (may be null).
QWidget* settingsRow(char16_t icon, const QString& title, const QString& description, QWidget* trailing,
    QWidget* parent);

} // namespace quorvane
