#pragma once

// What the wide and the compact fleet screens show alike: the filter dialog and the overview's
// summary.

#include "core/runtime/TextPair.h"

#include <QLineEdit>
#include <QList>
#include <QString>

#include <memory>

namespace quorvane {

class AppStrings;
class ProviderContainer;
class ProviderSubscription;
struct Truck;

// The wide fleet screen's search: every change is the account's search text at once; a text set
// elsewhere (a saved view, a reset) comes into the field with the cursor at its end.
class FleetSearchField : public QLineEdit {
public:
    explicit FleetSearchField(ProviderContainer* account, QWidget* parent = nullptr);
    ~FleetSearchField() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer* m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// Edits a copy of the applied filters; Apply saves it through the filters controller.
void openFleetFilterDialog(QWidget* parent, ProviderContainer& account);
QString fleetOverviewHtml(const QList<Truck>& all, const AppStrings& strings);

// A message for 4 s: on the theme's success green, or on its error colour when `isError` is set;
// nothing when `context` is gone.
void showFleetSnackBar(QWidget* context, const QString& message, bool isError = false);

} // namespace quorvane
