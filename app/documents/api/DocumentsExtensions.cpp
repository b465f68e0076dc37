/*
 * Defines the provider named "documentsExtensions", whose factory ignores its Ref argument.
 */
#include "documents/api/DocumentsExtensions.h"

namespace quorvane {

const Provider<DocumentsExtensions> documentsExtensionsProvider{"documentsExtensions",
    [](Ref&) { return DocumentsExtensions{}; }};

} // namespace quorvane
