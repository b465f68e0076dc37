#pragma once

class QObject;

namespace quorvane {

// Whether `object` or one above it is a language scope (AppStrings::setScope), or, for a widget
// outside every scope, whether the page being built (AppStrings::BuildingIn) goes into one.
bool isInLanguageScope(const QObject* object);

// Where the page being built on this thread goes (AppStrings::BuildingIn), none outside a build:
// a widget outside every scope reads its language and its theme from there.
const QObject* placeOfPageBeingBuilt();

} // namespace quorvane
