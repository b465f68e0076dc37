#pragma once

// What the tachograph pages share: their title and who may change tachograph data.

#include "core/runtime/TextPair.h"

#include <QString>

class QLabel;
class QWidget;

namespace quorvane {

class ProviderContainer;

// The page title: bold, larger than the body text.
QLabel* tachoPageTitle(const QString& objectName, QWidget* parent);

// A tachograph failure as the user reads it: a parse failure, a saved import that could not be
// loaded, else an unexpected error.
QString tachoErrorText(const QString& message, Language language);

// True once the signed-in user's membership is known to be an owner's or admin's.
bool isTachoManager(ProviderContainer& account);

} // namespace quorvane
