#pragma once

// What the tachograph pages share: their title and who may change tachograph data.

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

class ProviderContainer;

// The page title: bold, larger than the body text.
QLabel* tachoPageTitle(const QString& objectName, QWidget* parent);

// True once the signed-in user's membership is known to be an owner's or admin's.
bool isTachoManager(ProviderContainer& account);

} // namespace quorvane
