/*
 * Builds in memory a PDF that is tiny on disk and huge once decoded, so a test can keep a fill
 * busy for as long as it needs. One payload is compressed once and then attached to each of the
 * extra streams, so raising the stream count adds decoding work but almost no build time. The
 * finished bytes are returned without the streams being decoded on the way out.
 */
#pragma once

// A recurring template that decodes for long: one page with the number field and `streams`
// streams that each decode to 1 GiB of zeros (deflated twice, about 1 KB each).

#include <QByteArray>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>

namespace quorvane::backend::recurring {

inline std::string deflated(const std::string &plain)
{
    Pl_Buffer sink("sink");
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char *>(plain.data()), plain.size());
    // The flate stage holds back output until it is finished, and the sink only hands over its
    // buffer after that, so this must come before the read below.
    flate.finish();
    const std::shared_ptr<Buffer> out = sink.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(out->getBuffer()), out->getSize());
}

// `mebibytes` of zeros, deflated twice without ever being held whole.
inline std::string zerosDeflatedTwice(int mebibytes)
{
    Pl_Buffer sink("sink");
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    // Feeding the same 1 MiB chunk 1024 times makes 1 GiB of input while memory holds just the
    // chunk and the compressed result, which the second pass takes whole.
    const std::string chunk(1024 * 1024, '\0');
    for (int i = 0; i < mebibytes; ++i)
        flate.write(reinterpret_cast<const unsigned char *>(chunk.data()), chunk.size());
    flate.finish();
    const std::shared_ptr<Buffer> once = sink.getBufferSharedPointer();
    return deflated(std::string(reinterpret_cast<const char *>(once->getBuffer()), once->getSize()));
}

inline QByteArray slowTemplate(int streams)
{
    QPDF pdf;
    pdf.emptyPDF();
    // The page and the field are indirect objects so that /P, /Annots and /Fields refer to one
    // shared object each instead of to copies.
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> /Annots [] >>"));
    pdf.addPage(page, false);
    QPDFObjectHandle field = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /FT /Tx /Type /Annot /Subtype /Widget /Rect [10 10 200 30] /T (recurring_number) /DA (/Helv 10 Tf 0 g) >>"));
    field.replaceKey("/P", page);
    page.getKey("/Annots").appendItem(field);
    QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /DA (/Helv 10 Tf 0 g) >>");
    form.getKey("/Fields").appendItem(field);
    pdf.getRoot().replaceKey("/AcroForm", form);
    const std::string data = zerosDeflatedTwice(1024);
    QPDFObjectHandle extras = QPDFObjectHandle::newArray();
    for (int i = 0; i < streams; ++i) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        // The data is already compressed, so the filter array must name FlateDecode twice, once
        // per pass; with one entry a reader would stop at the inner compressed bytes.
        stream.replaceStreamData(data, QPDFObjectHandle::parse("[/FlateDecode /FlateDecode]"), QPDFObjectHandle::newNull());
        extras.appendItem(stream);
    }
    // Hung on the catalog because the writer only emits objects reachable from the trailer;
    // unreferenced streams would be dropped.
    pdf.getRoot().replaceKey("/QvExtras", extras);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Together with the decode level below, this makes the writer copy the streams as they are
    // instead of unpacking or recompressing them.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}


} // namespace quorvane::backend::recurring
