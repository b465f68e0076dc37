#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#endif

#include <QColor>
#include <QFrame>
#include <QMouseEvent>
#include <QWidget>
#include <functional>

namespace quorvane {

// One large link of the wide page (the title above its description) or one shortcut tile of the
// compact page; disabled with "Not available yet" while its screen is not there.
class FinanceLinkCard : public QFrame {
    Q_OBJECT
public:
    FinanceLinkCard(const QString& objectName, char16_t icon, const QColor& accent, const QString& title,
        const QString& description, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace quorvane
