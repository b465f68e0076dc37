#include "finance/ui/BulkEmailDialogs.h"

#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FontSizes.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/ui/BulkEmailDialogsParts.h"
#include "finance/ui/BulkEmailProgressDialog.h"
#include "finance/ui/DocumentEmailDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using bulkEmailDialogsParts::bulkTitleLabel;

// One "@", a dot in the domain, no blanks.
bool isBulkEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_qs);
    return pattern.match(text).hasMatch();
}

} // namespace

BulkEmailOptionsDialog::BulkEmailOptionsDialog(int count, Language language, QWidget* parent)
    : QDialog(parent), m_language(language)
{
    setObjectName(u"bulkEmailOptionsDialog"_qs);
    setWindowTitle(TextPair{"Email selected documents", "Изпращане на избраните документи по имейл"}.pick(language));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bulkTitleLabel(windowTitle(), u"bulkEmailOptionsTitle"_qs, this));
    layout->addWidget(emailPlainLabel((language == Language::bulgarian ? u"Изпращане на %1 документ(а) на този имейл адрес."_qs
                                                                 : u"Send %1 document(s) to this email address."_qs)
                                    .arg(count),
        u"bulkEmailOptionsCount"_qs, this));
    layout->addWidget(emailPlainLabel(
        TextPair{"Only checked document types are included. Compatible files are combined into one PDF per selected row; other files are kept as originals. Large selections are split across numbered ZIP emails.",
            "Включват се само избраните типове документи. Съвместимите файлове се обединяват в един PDF за всеки избран ред; другите се запазват в оригинал. Големите селекции се разделят в номерирани ZIP имейли."}
            .pick(language),
        u"bulkEmailOptionsExplanation"_qs, this));
    layout->addWidget(emailPlainLabel(TextPair{"Email Address", "Имейл адрес"}.pick(language), u"bulkEmailAddressLabel"_qs, this));
    m_address = new QLineEdit(this);
    m_address->setObjectName(u"bulkEmailAddress"_qs);
    m_address->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(m_address);
    m_addressError = emailErrorLabel(u"bulkEmailAddressError"_qs, this);
    layout->addWidget(m_addressError);
    layout->addWidget(emailPlainLabel(TextPair{"Include in email", "Включи в имейла"}.pick(language), u"bulkEmailIncludeLabel"_qs, this));
    const auto box = [&](const TextPair& text, const QString& name, bool on) {
        auto* check = new QCheckBox(text.pick(language), this);
        check->setObjectName(name);
        check->setChecked(on);
        layout->addWidget(check);
        return check;
    };
    m_invoices = box({"Invoices", "Фактури"}, u"bulk-email-invoices"_qs, true);
    layout->addWidget(emailPlainLabel(TextPair{"Includes selected credit and debit notes.", "Включва избраните кредитни и дебитни известия."}
                                    .pick(language),
        u"bulkEmailIncludeInvoicesHint"_qs, this));
    m_workOrders = box({"Generated work orders", "Генерирани транспортни поръчки"}, u"bulk-email-work-orders"_qs, false);
    m_attachments = box({"Attached documents (CMRs, etc.)", "Прикачени документи (ЧМР и др.)"}, u"bulk-email-attached-documents"_qs, false);
    m_typesError = emailErrorLabel(u"bulkEmailTypesError"_qs, this);
    layout->addWidget(m_typesError);
    // A type ticked after a refused send takes the line away at once.
    for (QCheckBox* check : {m_invoices, m_workOrders, m_attachments})
        connect(check, &QCheckBox::toggled, this, [this](bool on) {
            if (on) {
                m_typesError->clear();
                m_typesError->hide();
            }
        });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(TextPair{"Cancel", "Отказ"}.pick(language), this);
    cancel->setObjectName(u"bulkEmailCancel"_qs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* send = new QPushButton(TextPair{"Send", "Изпрати"}.pick(language), this);
    send->setObjectName(u"bulkEmailSend"_qs);
    send->setDefault(true);
    connect(send, &QPushButton::clicked, this, &BulkEmailOptionsDialog::send);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

void BulkEmailOptionsDialog::send()
{
    const QString address = m_address->text().trimmed();
    QString error;
    if (address.isEmpty())
        error = TextPair{"Enter email address", "Въведете имейл адрес"}.pick(m_language);
    else if (!isBulkEmailAddress(address))
        error = TextPair{"Enter a valid email address", "Въведете валиден имейл адрес"}.pick(m_language);
    m_addressError->setText(error);
    m_addressError->setVisible(!error.isEmpty());
    const bool anyType = m_invoices->isChecked() || m_workOrders->isChecked() || m_attachments->isChecked();
    m_typesError->setText(anyType ? QString()
                                  : TextPair{"Select at least one type of document to send.", "Изберете поне един тип документ за изпращане."}
                                        .pick(m_language));
    m_typesError->setVisible(!anyType);
    if (!error.isEmpty() || !anyType)
        return;
    m_answer = BulkEmailOptionsAnswer{address, {m_invoices->isChecked(), m_workOrders->isChecked(), m_attachments->isChecked()}};
    accept();
}

QCoro::Task<std::optional<BulkEmailOptionsAnswer>> showBulkEmailOptions(QWidget* context, int count)
{
    QPointer<BulkEmailOptionsDialog> dialog = new BulkEmailOptionsDialog(count, AppStrings::of(context).language(), context);
    auto waiting = openAndAwait(dialog);
    co_await std::move(waiting);
    const std::optional<BulkEmailOptionsAnswer> answer = dialog ? dialog->answer() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    co_return answer;
}

BulkEmailOverviewDialog::BulkEmailOverviewDialog(const BulkEmailOverview& overview, Language language, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"bulkEmailOverviewDialog"_qs);
    setWindowTitle(TextPair{"Bulk email overview", "Обобщение на масовото изпращане"}.pick(language));
    setFixedWidth(620);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bulkTitleLabel(windowTitle(), u"bulkEmailOverviewTitle"_qs, this));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8);
    const std::pair<TextPair, int> counts[] = {
        {{"Documents", "Документи"}, overview.documents},
        {{"Prepared PDFs", "Подготвени PDF файлове"}, overview.preparedPdfs},
        {{"ZIP files", "ZIP архиви"}, overview.zipFiles},
        {{"PDFs generated", "Генерирани PDF файлове"}, overview.pdfsGenerated},
        {{"Emails sent", "Изпратени имейли"}, overview.emailsSent},
        {{"Sent documents", "Изпратени документи"}, overview.sentDocuments},
        {{"Failed", "Неуспешни"}, overview.failed},
    };
    int index = 0;
    for (const auto& [label, count] : counts) {
        QLabel* chip = emailPlainLabel(label.pick(language) + u": "_qs + QString::number(count), u"bulkEmailOverviewChip%1"_qs.arg(index++), chips);
        chip->setWordWrap(false);
        chip->setFrameShape(QFrame::StyledPanel);
        chip->setContentsMargins(8, 2, 8, 2);
        flow->addWidget(chip);
    }
    layout->addWidget(chips);

    auto* list = new QWidget(this);
    auto* rows = new QVBoxLayout(list);
    for (const BulkEmailDocumentResult& result : overview.results) {
        auto* row = new QWidget(list);
        row->setObjectName(u"bulkEmailOverviewRow"_qs);
        auto* rowLayout = new QHBoxLayout(row);
        const QString mark = result.status == BulkEmailDocumentStatus::sent ? u"✔"_qs
            : result.status == BulkEmailDocumentStatus::failed              ? u"✖"_qs
                                                                            : u"PDF"_qs;
        QLabel* icon = emailPlainLabel(mark, u"bulkEmailOverviewIcon"_qs, row);
        QPalette palette = icon->palette();
        palette.setColor(QPalette::WindowText, result.status == BulkEmailDocumentStatus::sent ? QColor(0x4C, 0xAF, 0x50)
                : result.status == BulkEmailDocumentStatus::failed                             ? QColor(0xF4, 0x43, 0x36)
                                                                                               : palette.color(QPalette::Highlight));
        icon->setPalette(palette);
        icon->setFixedWidth(32);
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(emailPlainLabel(bulkEmailResultTitle(result, language), u"bulkEmailOverviewRowTitle"_qs, row));
        texts->addWidget(emailPlainLabel(bulkEmailResultSubtitle(result, language), u"bulkEmailOverviewRowSubtitle"_qs, row));
        rowLayout->addLayout(texts, 1);
        rows->addWidget(row);
        rows->addWidget(horizontalRule(list));
    }
    rows->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"bulkEmailOverviewList"_qs);
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(360);
    scroll->setMinimumHeight(std::min(360, list->sizeHint().height() + 8));
    layout->addWidget(scroll);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(TextPair{"OK", "ОК"}.pick(language), this);
    ok->setObjectName(u"bulkEmailOverviewOk"_qs);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

void showBulkEmailOverview(QWidget* context, const BulkEmailOverview& overview)
{
    if (!context)
        return;
    auto* dialog = new BulkEmailOverviewDialog(overview, AppStrings::of(context).language(), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

BulkEmailSurface bulkEmailSurface(QPointer<QWidget> screen, FinanceRowActionSurface base, ProviderContainer& account)
{
    const DocumentEmailSurface email = documentEmailSurface(screen, base, account);
    BulkEmailSurface surface;
    surface.screen = std::move(base);
    surface.companyDetails = email.companyDetails;
    surface.showOptions = [screen](int count) -> QCoro::Task<std::optional<BulkEmailOptionsAnswer>> {
        if (!screen)
            co_return std::nullopt;
        auto asking = showBulkEmailOptions(screen, count);
        std::optional<BulkEmailOptionsAnswer> answer = co_await std::move(asking);
        co_return answer;
    };
    surface.showProgress = [screen]() -> BulkEmailProgressHandle {
        if (!screen)
            return {};
        QPointer<BulkEmailProgressDialog> dialog = new BulkEmailProgressDialog(AppStrings::of(screen.data()).language(), screen);
        dialog->open();
        BulkEmailProgressHandle handle;
        handle.update = [dialog](BulkEmailProgress progress) {
            if (dialog)
                dialog->setProgress(progress);
        };
        handle.stopRequested = [dialog] { return dialog && dialog->stopRequested(); };
        handle.close = [dialog] {
            if (dialog)
                dialog->deleteLater();
        };
        return handle;
    };
    surface.showOverview = [screen](BulkEmailOverview overview) { showBulkEmailOverview(screen, overview); };
    return surface;
}

} // namespace quorvane
