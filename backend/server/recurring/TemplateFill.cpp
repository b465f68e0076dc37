#include "recurring/TemplateFill.h"

// qpdf 11 warns unless told which PointerHolder it should be; this code uses none.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <string>

namespace quorvane::backend::recurring {

namespace {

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

} // namespace

QByteArray fillRecurringTemplate(const QByteArray &pdf, const TemplateValues &values)
{
    if (pdf.size() > kMaxTemplateBytes)
        throw TemplateInvalid("the template is larger than 10 MiB");
    if (!values.issueDate.isValid() || !values.dueDate.isValid())
        throw TemplateInvalid("the document has no dates");
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.setAttemptRecovery(false);
        const std::string bytes = pdf.toStdString();
        document.processMemoryFile("template.pdf", bytes.data(), bytes.size());
        QPDFAcroFormDocumentHelper form(document);
        if (!form.hasAcroForm())
            throw TemplateInvalid("the template has no form");
        bool numbered = false;
        for (QPDFFormFieldObjectHelper &field : form.getFormFields()) {
            const std::string name = field.getFullyQualifiedName();
            if (name.rfind("recurring_", 0) != 0 || !field.isText())
                continue;
            field.setV(fieldValue(name, values));
            numbered = numbered || name == "recurring_number";
        }
        if (!numbered)
            throw TemplateInvalid("the template has no number field");
        form.generateAppearancesIfNeeded();
        QPDFPageDocumentHelper(document).flattenAnnotations();
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setStaticID(false);
        writer.write();
        const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
    } catch (const TemplateInvalid &) {
        throw;
    } catch (const std::exception &error) {
        throw TemplateInvalid(std::string("the template is not a usable PDF: ") + error.what());
    }
}

} // namespace quorvane::backend::recurring
