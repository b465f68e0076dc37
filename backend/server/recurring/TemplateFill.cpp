/*
 * Checks a PDF form against limits on size, pages, filters, decoded bytes and fields, and fills
 * its recurring fields into a flat PDF. Both entry points test the byte count, start one Watch and
 * run openChecked inside guarded, so a fill repeats every test of the check before it sets a
 * value. The Watch carries the deadline and the stop flag through decoding, filling and writing.
 * What goes wrong under guarded leaves as TemplateInvalid, except a server stop, which leaves as
 * FillInterrupted.
 */
#include "recurring/TemplateFill.h"

#include "core/Config.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <string>

namespace quorvane::backend::recurring {

namespace {

using Clock = std::chrono::steady_clock;

// "recurring_due_payment_2" matches by its prefix and gets the due date, so 5 March 2024 prints as
// "05.03.2024". An unlisted name gives an empty string, which blanks the field.
std::string fieldValue(const std::string &name, const TemplateValues &values)
{
    const auto day = [](const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")).toStdString(); };
    if (name == "recurring_number")
        return values.number.toStdString();
    if (name == "recurring_issue_date" || name == "recurring_tax_event_date")
        return day(values.issueDate);
    if (name == "recurring_due_date" || name.rfind("recurring_due_payment_", 0) == 0)
        return day(values.dueDate);
    return {};
}

// The time and the stop flag of one check or fill, asked between steps and while bytes flow.
class Watch
{
public:
    // The clock starts here, so parsing, decoding, filling and writing share one deadline. The
    // limits are held by reference and must outlive the Watch.
    explicit Watch(const TemplateLimits &limits) : m_limits(limits), m_end(Clock::now() + limits.deadline) {}

    void check() const
    {
        // The stop flag is asked before the clock, so an overdue fill on a stopping server still
        // ends as an interruption and not as a bad template.
        if (m_limits.stop && m_limits.stop->load(std::memory_order_relaxed))
            throw FillInterrupted("the server is stopping");
        if (Clock::now() > m_end)
            throw TemplateInvalid(std::string("the template took longer than ") +
                                  std::to_string(m_limits.deadline.count()) + " ms");
    }
    const TemplateLimits &limits() const { return m_limits; }

private:
    const TemplateLimits &m_limits;
    Clock::time_point m_end;
};

// Counts decoded bytes and drops them, throwing at a limit: a stream that would expand past it
// is never expanded further.
class DecodedBytes : public Pipeline
{
public:
    explicit DecodedBytes(const Watch &watch) : Pipeline("decoded template stream", nullptr), m_watch(watch) {}

    // Due before each stream: without it a second stream of 10 MiB would break a 16 MiB limit per
    // stream. The total keeps running.
    void startStream() { m_stream = 0; }
    void write(unsigned char const *, size_t length) override
    {
        // qpdf takes any exception of a pipeline for a stream it cannot decode and goes on: the
        // reason is kept and thrown again once the stream's decoding has stopped.
        try {
            m_stream += static_cast<qint64>(length);
            m_total += static_cast<qint64>(length);
            if (m_stream > m_watch.limits().maxStreamBytes)
                throw TemplateInvalid("a stream of the template decodes to more than " +
                                      std::to_string(m_watch.limits().maxStreamBytes / (1024 * 1024)) + " MiB");
            if (m_total > m_watch.limits().maxDecodedBytes)
                throw TemplateInvalid("the streams of the template decode to more than " +
                                      std::to_string(m_watch.limits().maxDecodedBytes / (1024 * 1024)) + " MiB");
            // The writes are counted across streams, so many small streams reach the check as
            // surely as one long stream does.
            if (++m_writes % 64 == 0)
                m_watch.check();
        } catch (...) {
            m_failure = std::current_exception();
            throw;
        }
    }
    void finish() override {}
    void throwIfStopped() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    const Watch &m_watch;
    std::exception_ptr m_failure;
    qint64 m_stream = 0;
    qint64 m_total = 0;
    quint64 m_writes = 0;
};

// Lets the deadline or the stop flag end a write: qpdf calls the reporter as it goes, and the
// exception leaves write().
class WriteProgress : public QPDFWriter::ProgressReporter
{
public:
    explicit WriteProgress(const Watch &watch) : m_watch(watch) {}
    void reportProgress(int) override { m_watch.check(); }

private:
    const Watch &m_watch;
};

// /Filter may be missing, one name or an array: none counts 0, /FlateDecode counts 1, and
// [/ASCII85Decode /FlateDecode] counts 2, which still meets a limit of 2.
int filterCount(QPDFObjectHandle stream)
{
    QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
    if (filter.isArray())
        return filter.getArrayNItems();
    return filter.isNull() ? 0 : 1;
}

// Opens the template and holds it to every limit: size, pages, filters per stream, the decoded
// size of each stream and of all, and the form fields. Answers the form's fields.
std::vector<QPDFFormFieldObjectHelper> openChecked(QPDF &document, const std::string &bytes, const Watch &watch)
{
    const TemplateLimits &limits = watch.limits();
    if (static_cast<qsizetype>(bytes.size()) > limits.maxBytes)
        throw TemplateInvalid("the template is larger than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB");
    document.setSuppressWarnings(true);
    // Must be set before processMemoryFile. With recovery off, a broken cross-reference table
    // fails the template instead of being rebuilt from a scan of the file.
    document.setAttemptRecovery(false);
    // qpdf reads from this buffer without copying it, so the caller's bytes must live as long as
    // the document is read.
    document.processMemoryFile("template.pdf", bytes.data(), bytes.size());
    watch.check();
    const size_t pages = QPDFPageDocumentHelper(document).getAllPages().size();
    if (pages > static_cast<size_t>(limits.maxPages))
        throw TemplateInvalid("the template has more than " + std::to_string(limits.maxPages) + " pages");
    DecodedBytes decoded(watch);
    for (QPDFObjectHandle object : document.getAllObjects()) {
        if (!object.isStream())
            continue;
        // Tested before the stream is decoded, since each chained filter can multiply the size
        // again.
        if (filterCount(object) > limits.maxFilters)
            throw TemplateInvalid("a stream of the template chains more than " + std::to_string(limits.maxFilters) +
                                  " filters");
        decoded.startStream();
        // This level decodes general filters such as Flate, but not image codecs such as DCT.
        object.pipeStreamData(&decoded, 0, qpdf_dl_generalized, true);
        decoded.throwIfStopped();
        watch.check();
    }
    QPDFAcroFormDocumentHelper form(document);
    if (!form.hasAcroForm())
        throw TemplateInvalid("the template has no form");
    std::vector<QPDFFormFieldObjectHelper> fields = form.getFormFields();
    if (fields.size() > static_cast<size_t>(limits.maxFields))
        throw TemplateInvalid("the template has more than " + std::to_string(limits.maxFields) + " form fields");
    bool numbered = false;
    // The type counts as well as the name: a checkbox called "recurring_number" does not pass,
    // because the fill writes to text fields only.
    for (QPDFFormFieldObjectHelper &field : fields)
        numbered = numbered || (field.getFullyQualifiedName() == "recurring_number" && field.isText());
    if (!numbered)
        throw TemplateInvalid("the template has no number field");
    watch.check();
    return fields;
}

// Turns what qpdf throws on a broken file into TemplateInvalid. The module's two exception types
// derive from std::exception too, so their handlers must stay ahead of the general one, or an
// interruption would be blamed on the template.
template <typename Work>
auto guarded(Work &&work)
{
    try {
        return work();
    } catch (const TemplateInvalid &) {
        throw;
    } catch (const FillInterrupted &) {
        throw;
    } catch (const std::exception &error) {
        throw TemplateInvalid(std::string("the template is not a usable PDF: ") + error.what());
    }
}

} // namespace

// The stop pointer stays null here, which leaves that test off until a caller points it at a flag.
TemplateLimits TemplateLimits::of(const Config &config)
{
    TemplateLimits limits;
    limits.maxBytes = static_cast<qsizetype>(config.templateMaxBytes);
    limits.maxPages = config.templateMaxPages;
    limits.maxFields = config.templateMaxFields;
    limits.maxStreamBytes = config.templateMaxStreamBytes;
    limits.maxDecodedBytes = config.templateMaxDecodedBytes;
    limits.maxFilters = config.templateMaxFilters;
    limits.deadline = std::chrono::milliseconds(config.templateFillDeadlineMs);
    return limits;
}

void checkRecurringTemplate(const QByteArray &pdf, const TemplateLimits &limits)
{
    // Tested ahead of the copy into a std::string, so an oversized file is not duplicated in
    // memory.
    if (pdf.size() > limits.maxBytes)
        throw TemplateInvalid("the template is larger than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB");
    const Watch watch(limits);
    guarded([&] {
        QPDF document;
        openChecked(document, pdf.toStdString(), watch);
    });
}

QByteArray fillRecurringTemplate(const QByteArray &pdf, const TemplateValues &values, const TemplateLimits &limits)
{
    if (pdf.size() > limits.maxBytes)
        throw TemplateInvalid("the template is larger than " + std::to_string(limits.maxBytes / (1024 * 1024)) + " MiB");
    // An invalid QDate formats as an empty string, so without this test the date fields could be
    // printed blank.
    if (!values.issueDate.isValid() || !values.dueDate.isValid())
        throw TemplateInvalid("the document has no dates");
    const Watch watch(limits);
    return guarded([&] {
        QPDF document;
        const std::string bytes = pdf.toStdString();
        std::vector<QPDFFormFieldObjectHelper> fields = openChecked(document, bytes, watch);
        for (QPDFFormFieldObjectHelper &field : fields) {
            const std::string name = field.getFullyQualifiedName();
            if (name.rfind("recurring_", 0) != 0 || !field.isText())
                continue;
            // setV also marks the form as needing new appearances, which is what
            // generateAppearancesIfNeeded looks for below.
            field.setV(fieldValue(name, values));
            watch.check();
        }
        // Has to come before flattening, which draws each field's appearance stream into its page:
        // the other way round, the new values would not show.
        QPDFAcroFormDocumentHelper(document).generateAppearancesIfNeeded();
        watch.check();
        QPDFPageDocumentHelper(document).flattenAnnotations();
        watch.check();
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.registerProgressReporter(std::make_shared<WriteProgress>(watch));
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        // Copies the bytes, as the buffer goes away with the shared pointer.
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
    });
}

} // namespace quorvane::backend::recurring
