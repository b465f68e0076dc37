/*
 * Defines one provider, named "peopleExtensions", whose builder ignores its `Ref`.
 */
#include "people/api/PeopleExtensions.h"

namespace quorvane {

const Provider<PeopleExtensions> peopleExtensionsProvider{"peopleExtensions", [](Ref&) { return PeopleExtensions{}; }};

} // namespace quorvane
