#pragma once

class QObject;

namespace quorvane {

// Whether `object` or one above it is a language scope (AppStrings::setScope). A page the shell
// builds before it joins the window is not, and reads English until it does.
bool isInLanguageScope(const QObject* object);

} // namespace quorvane
