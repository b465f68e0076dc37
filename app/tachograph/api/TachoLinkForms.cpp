/*
 * Defines the shared provider, which hands out a default-built TachoLinkForms.
 */
#include "tachograph/api/TachoLinkForms.h"

namespace quorvane {

const Provider<TachoLinkForms> tachoLinkFormsProvider{"tachoLinkForms", [](Ref&) { return TachoLinkForms{}; }};

} // namespace quorvane
