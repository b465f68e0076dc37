/*
 * Six free builders, one for each part of the vehicle inspector, each returning its part as a
 * widget. Four also take the inspector itself; the driver and telemetry builders take the input
 * alone.
 */
#pragma once

// The sections of the vehicle inspector, each built anew for its input.

#include "gps/ui/vehicle/GpsVehicleInspector.h"

class QWidget;

namespace quorvane::gpsInspectorSections {

QWidget* buildHeader(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, QWidget* parent);

QWidget* buildMinimizedBar(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, QWidget* parent);

QWidget* buildOverview(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, int width, QWidget* parent);

// vehicleAddress comes separately from `in` and may be empty, as when no address is known.
QWidget* buildActiveOrder(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, bool wide,
    const std::optional<QString>& vehicleAddress, QWidget* parent);

QWidget* buildDriverSection(const GpsVehicleInspectorInput& in, bool wide, QWidget* parent);

QWidget* buildTelemetrySection(const GpsVehicleInspectorInput& in, bool wide, QWidget* parent);

} // namespace quorvane::gpsInspectorSections
