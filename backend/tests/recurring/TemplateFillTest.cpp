// The template fill held to its limits while it runs: a template that decodes for long is ended by
// the deadline with a clear error, and by the server's stop within moments.

#include "recurring/TemplateFill.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

namespace quorvane::backend::recurring {
namespace {

using Clock = std::chrono::steady_clock;

std::string deflated(const std::string &plain)
{
    Pl_Buffer sink("sink");
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char *>(plain.data()), plain.size());
    flate.finish();
    const std::shared_ptr<Buffer> out = sink.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(out->getBuffer()), out->getSize());
}

// `mebibytes` of zeros, deflated twice without ever being held whole.
std::string zerosDeflatedTwice(int mebibytes)
{
    Pl_Buffer sink("sink");
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    const std::string chunk(1024 * 1024, '\0');
    for (int i = 0; i < mebibytes; ++i)
        flate.write(reinterpret_cast<const unsigned char *>(chunk.data()), chunk.size());
    flate.finish();
    const std::shared_ptr<Buffer> once = sink.getBufferSharedPointer();
    return deflated(std::string(reinterpret_cast<const char *>(once->getBuffer()), once->getSize()));
}

// One page with the number field and `streams` streams that each decode to 1 GiB.
QByteArray slowTemplate(int streams)
{
    QPDF pdf;
    pdf.emptyPDF();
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
        stream.replaceStreamData(data, QPDFObjectHandle::parse("[/FlateDecode /FlateDecode]"), QPDFObjectHandle::newNull());
        extras.appendItem(stream);
    }
    pdf.getRoot().replaceKey("/QvExtras", extras);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

// Limits wide enough that only the clock or the stop ends the fill.
TemplateLimits wideLimits()
{
    TemplateLimits limits;
    limits.maxStreamBytes = 2LL * 1024 * 1024 * 1024;
    limits.maxDecodedBytes = 64LL * 1024 * 1024 * 1024;
    limits.deadline = std::chrono::minutes(10);
    return limits;
}

const TemplateValues values{QStringLiteral("2026030001"), QDate(2026, 3, 10), QDate(2026, 4, 9)};

TEST(TemplateFill, theDeadlineEndsALongFillWithAClearError)
{
    const QByteArray pdf = slowTemplate(16);
    TemplateLimits limits = wideLimits();
    limits.deadline = std::chrono::milliseconds(300);
    const auto start = Clock::now();
    try {
        fillRecurringTemplate(pdf, values, limits);
        ADD_FAILURE() << "the fill ran to its end";
    } catch (const TemplateInvalid &error) {
        EXPECT_NE(std::string(error.what()).find("took longer than 300 ms"), std::string::npos) << error.what();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_LT(ms, 1500);
    std::cout << "[ figures ] a fill past its 300 ms deadline ended after " << ms << " ms" << std::endl;
}

TEST(TemplateFill, aStopEndsAFillWithinMomentsAndBlamesNoTemplate)
{
    const QByteArray pdf = slowTemplate(16);
    std::atomic<bool> stop{false};
    TemplateLimits limits = wideLimits();
    limits.stop = &stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto start = Clock::now();
    EXPECT_THROW(fillRecurringTemplate(pdf, values, limits), FillInterrupted);
    const auto afterStop = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() - 300;
    stopper.join();
    EXPECT_LT(afterStop, 1000);
    std::cout << "[ figures ] a fill ended " << afterStop << " ms after the stop" << std::endl;

    // The same template under the default limits is refused at once for what it decodes to.
    const auto refusedStart = Clock::now();
    EXPECT_THROW(checkRecurringTemplate(pdf, TemplateLimits{}), TemplateInvalid);
    const auto refusedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - refusedStart).count();
    EXPECT_LT(refusedMs, 1000);
    std::cout << "[ figures ] refused under the default limits in " << refusedMs << " ms" << std::endl;
}

} // namespace
} // namespace quorvane::backend::recurring
