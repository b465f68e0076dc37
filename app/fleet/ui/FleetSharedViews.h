#pragma once

// What the wide and the compact fleet screens show alike: the filter dialog and the overview's
// summary.

#include "core/runtime/TextPair.h"

#include <QList>
#include <QString>

class QWidget;

namespace quorvane {

class AppStrings;
class ProviderContainer;
struct Truck;

// Edits a copy of the applied filters; Apply saves it through the filters controller.
void openFleetFilterDialog(QWidget* parent, ProviderContainer& account);
QString fleetOverviewHtml(const QList<Truck>& all, const AppStrings& strings);

// A message for 4 s: on the theme's success green, or on its error colour when `isError` is set;
// nothing when `context` is gone.
void showFleetSnackBar(QWidget* context, const QString& message, bool isError = false);

} // namespace quorvane
