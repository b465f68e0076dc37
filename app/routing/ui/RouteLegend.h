#pragma once

#ifndef Q_MOC_RUN
#include "routing/planning/RouteMapModel.h"
#endif

#include <QList>
#include <QWidget>

namespace quorvane {

// The route options panel's key to the lines: one sample and label an entry.
class RouteLegend : public QWidget {
    Q_OBJECT
public:
    explicit RouteLegend(QWidget* parent = nullptr);
    void setEntries(const QList<RouteLegendEntry>& entries);
};

} // namespace quorvane
