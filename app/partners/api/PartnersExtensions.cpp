/*
 * Defines a provider whose factory ignores its Ref, so it depends on no other provider.
 */
#include "partners/api/PartnersExtensions.h"

namespace quorvane {

const Provider<PartnersExtensions> partnersExtensionsProvider{"partnersExtensions",
    [](Ref&) { return PartnersExtensions{}; }};

} // namespace quorvane
