// PDF assembly as the run form reaches it: through the engine module, loaded on the first call (the
// shared form links the module's own definitions instead).

#include "core/runtime/EngineModule.h"
#include "finance/documents/engine/PdfAssembly.h"

namespace quorvane {

namespace {

const PdfAssembly& assembly()
{
    // Resolved once; the module stays loaded.
    static const PdfAssembly* const loaded = QUORVANE_ENGINE_ENTRY("quorvane_pdf_assembly_engine", quorvane_pdf_assembly)();
    return *loaded;
}

} // namespace

QByteArray imageBytesAsPdf(const QByteArray& bytes, const QString& fileName)
{
    return assembly().imageBytesAsPdf(bytes, fileName);
}

std::optional<int> pdfPageCount(const QByteArray& bytes)
{
    return assembly().pdfPageCount(bytes);
}

QByteArray jpegPagesAsPdf(const QList<JpegPage>& pages)
{
    return assembly().jpegPagesAsPdf(pages);
}

QByteArray mergePdfDocuments(const QList<QByteArray>& documents)
{
    return assembly().mergePdfDocuments(documents);
}

} // namespace quorvane
