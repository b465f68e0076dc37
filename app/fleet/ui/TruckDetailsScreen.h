#pragma once

#include "core/shell/PageContext.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace quorvane {

class CompactWideSwitcher;
class TruckPageSection;

// The page of "/transport/fleet/trucks/<id>": from 600 px a page under the fleet's app bar (with
// the truck's assignment and edit actions) that shows the vehicle's summary and its sections, and
// below it the narrow page; both say when the truck is still loading, failed to load or is not
// among the fleet. `section` opens that section for this visit only.
class TruckDetailsScreen : public QWidget {
    Q_OBJECT
public:
    TruckDetailsScreen(PageContext context, QString truckId, std::optional<QString> section = std::nullopt,
        QWidget* parent = nullptr);
    ~TruckDetailsScreen() override;

    // The page of the current width.
    QWidget* current() const;

private:
    PageContext m_context;
    QString m_truckId;
    TruckPageSection* m_section = nullptr;
    CompactWideSwitcher* m_pages = nullptr;
};

} // namespace quorvane
