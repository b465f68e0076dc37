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

// The search of both fleet screens: every change is the account's search text at once, untrimmed;
// a text set elsewhere (the other screen, a saved view, a reset) comes into the field with the
// cursor at its end; a clear button follows a text. `hint` is the screen's own ("Search" on the
// compact screen).
class FleetSearchField : public QLineEdit {
public:
    FleetSearchField(ProviderContainer* account, TextPair hint, QWidget* parent = nullptr);
    ~FleetSearchField() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    ProviderContainer* m_account;
    TextPair m_hint;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// Edits a copy of the applied filters; Apply saves it through the filters controller.
void openFleetFilterDialog(QWidget* parent, ProviderContainer& account);
QString fleetOverviewHtml(const QList<Truck>& all, const AppStrings& strings);

// The page both screens show while they wait: an indeterminate bar (named `barName`, 120 px wide)
// in its middle.
QWidget* fleetWaitingPage(const QString& barName);

// A message for 4 s: on the theme's success green, or on its error colour when `isError` is set;
// nothing when `context` is gone.
void showFleetSnackBar(QWidget* context, const QString& message, bool isError = false);

} // namespace quorvane
