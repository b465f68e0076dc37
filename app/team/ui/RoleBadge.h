#pragma once

// A member's role as a coloured badge, and the error banner of the team pages.

#include "core/runtime/TextPair.h"
#include "team/logic/TeamFormat.h"

#include <QLabel>
#include <QString>

namespace quorvane {

struct ColorScheme;

// The role badge's ground and text colours: amber owner, blue admin, green driver, neutral member.
struct RoleBadgeColors {
    QColor back;
    QColor fore;
};
RoleBadgeColors roleBadgeColors(RoleBadgeKind kind, const ColorScheme& scheme);

// The role's badge, in roleBadgeColors.
class RoleBadge : public QLabel {
    Q_OBJECT
public:
    explicit RoleBadge(const QString& role, QWidget* parent = nullptr);
    RoleBadgeKind kind() const { return m_kind; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    RoleBadgeKind m_kind;
};

// A box in the theme's error-container colours holding a message.
class ErrorBanner : public QLabel {
    Q_OBJECT
public:
    explicit ErrorBanner(const QString& objectName, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
};

} // namespace quorvane
