#pragma once

class QObject;

namespace quorvane {

// Whether `object` or one above it is a language scope (AppStrings::setScope), or, for a widget
// outside every scope, whether the page being built (AppStrings::BuildingIn) goes into one.
bool isInLanguageScope(const QObject* object);

// Where the page being built on this thread goes (AppStrings::BuildingIn), none outside a build:
// a widget outside every scope reads its language and its theme from there.
const QObject* placeOfPageBeingBuilt();

// Called with each object that reads its language (AppStrings::of) or its theme (AppPalette::of)
// from no scope: outside every one, and outside a page being built for one. It gets English and the
// light theme whatever the window shows, and a widget that set its texts so before it joined the
// window shows them so for good. None is set in the product; tests set one to find such widgets.
using OutsideScopeReader = void (*)(const QObject* object);
// Sets the reader (none to stop) and returns the one it replaces.
OutsideScopeReader setOutsideScopeReader(OutsideScopeReader reader);
// Hands `object` to the reader, if one is set.
void noteReadOutsideScope(const QObject* object);

} // namespace quorvane
