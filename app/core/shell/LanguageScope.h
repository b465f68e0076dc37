#pragma once

class QObject;

namespace quorvane {

// Whether `object` or one above it is a language scope (AppStrings::setScope), or, for a widget
// outside every scope, whether the page being built (AppStrings::BuildingIn) goes into one.
bool isInLanguageScope(const QObject* object);

} // namespace quorvane
