#pragma once

// The small display pieces the views of one worker share. Each draws what it is given and runs
// the action it is handed; none keeps state or reads the backend.

#include <QColor>

class QLabel;

namespace quorvane {

class AppStrings;
class SystemOpener;

// The avatar colour of a name: its stable hue at saturation 0.4 and lightness 0.45.
QColor workerAvatarColor(const QString& name);

// Hands a "tel", "mailto" or "sms" link made from the value to the system, only when it says it
// can open it; otherwise nothing happens. The value is the link's path, never a command.
void openWorkerContactLink(SystemOpener* opener, const QString& scheme, const QString& value);
inline void openPhoneDialer(SystemOpener* opener, const QString& phone) { openWorkerContactLink(opener, QStringLiteral("tel"), phone); }
inline void openEmailComposer(SystemOpener* opener, const QString& email) { openWorkerContactLink(opener, QStringLiteral("mailto"), email); }
inline void openSmsComposer(SystemOpener* opener, const QString& phone) { openWorkerContactLink(opener, QStringLiteral("sms"), phone); }

class DetailSectionHeader : public QWidget {
    Q_OBJECT
public:
    DetailSectionHeader(const QString& title, char16_t icon, QWidget* parent = nullptr);
};

class DetailInfoRow : public QWidget {
    Q_OBJECT
public:
    DetailInfoRow(const QString& label, const QString& value, char16_t icon, QWidget* parent = nullptr);
    QString value() const;
    void setValue(const QString& value);

private:
    QLabel* m_value;
};

// "Tap to open. Long press to copy <what>": what a contact value's tooltip says.
QString contactActionToolTip(const AppStrings& strings, const QString& what);
// Puts the value on the clipboard and says so at the foot of `context`'s window.
void copyContactValue(QWidget* context, const QString& value);

} // namespace quorvane
