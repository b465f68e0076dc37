#pragma once

// The traffic-ban panel's status line (when the calendar was updated, whether it is a cached copy)
// and its error box.

#include <QFrame>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvane {

class TrafficBanStatusLine : public QWidget {
    Q_OBJECT
public:
    TrafficBanStatusLine(const QString& updatedText, const std::optional<QString>& cachedLabel, QWidget* parent = nullptr);
};

class TrafficBanPanelError : public QFrame {
    Q_OBJECT
public:
    TrafficBanPanelError(const QString& message, const QString& details, const QString& retryLabel,
        const QString& openLabel, QWidget* parent = nullptr);

signals:
    void retryRequested();
    void openRequested();
};

} // namespace quorvane
