#include "finance/ui/AttachFilesDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ModalDialogs.h"
#include "finance/ui/AwaitAccepted.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kTitle{"Attach Files", "Прикачи файлове"};
constexpr TextPair kExplain{"Choose one or more files to attach to %1, or open your scanner app first.",
    "Изберете един или повече файлове, които да прикачите към %1, или първо отворете приложението за сканиране."};
constexpr TextPair kTypes{"PDF, DOC, DOCX, TXT, JPG, JPEG, PNG, GIF (max 10 MB each)",
    "PDF, DOC, DOCX, TXT, JPG, JPEG, PNG, GIF (до 10 MB всеки)"};
constexpr TextPair kLabel{"Label (Optional)", "Етикет (по избор)"};
constexpr TextPair kChoose{"Choose Files", "Избери файлове"};
constexpr TextPair kSelectError{"Error selecting files: ", "Грешка при избиране на файлове: "};
constexpr TextPair kCancel{"Cancel", "Отказ"};
constexpr TextPair kAttach{"Attach", "Прикачи"};
} // namespace

AttachFilesDialog::AttachFilesDialog(AttachmentChooser chooser, const QString& labelHint, const QString& subject,
    QWidget* parent)
    : QDialog(parent), m_chooser(std::move(chooser))
{
    setObjectName(u"attachFilesDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(strings(kTitle));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    auto* explain = new QLabel(strings(kExplain).arg(subject), this);
    explain->setObjectName(u"attachFilesExplanation"_s);
    explain->setTextFormat(Qt::PlainText);
    explain->setWordWrap(true);
    column->addWidget(explain);
    auto* types = new QLabel(strings(kTypes), this);
    types->setObjectName(u"attachFilesTypes"_s);
    types->setTextFormat(Qt::PlainText);
    column->addWidget(types);
    auto* labelTitle = new QLabel(strings(kLabel), this);
    labelTitle->setTextFormat(Qt::PlainText);
    column->addWidget(labelTitle);
    m_label = new QLineEdit(this);
    m_label->setObjectName(u"attachFilesLabel"_s);
    m_label->setPlaceholderText(labelHint);
    column->addWidget(m_label);
    auto* choose = new QPushButton(strings(kChoose), this);
    choose->setObjectName(u"attachFilesChoose"_s);
    connect(choose, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, u"attachFilesChoose"_s, [this] { return chooseFiles(); }); });
    column->addWidget(choose);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"attachFilesList"_s);
    m_list->setMinimumHeight(90);
    column->addWidget(m_list);
    m_error = new QLabel(this);
    m_error->setObjectName(u"attachFilesError"_s);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: rgb(244, 67, 54);"_s);
    m_error->hide();
    column->addWidget(m_error);
    addDialogFooter(this, column, u"attachFilesCancel"_s, strings(kCancel), u"attachFilesAttach"_s, strings(kAttach));
    m_attach = findChild<QPushButton*>(u"attachFilesAttach"_s);
    follow();
}

PickedInvoiceAttachments AttachFilesDialog::picked() const
{
    PickedInvoiceAttachments out;
    out.files = m_files;
    const QString label = m_label->text().trimmed();
    if (!label.isEmpty())
        out.label = label;
    return out;
}

QCoro::Task<void> AttachFilesDialog::chooseFiles()
{
    QPointer<AttachFilesDialog> self(this);
    const Language language = AppStrings::of(this).language();
    QList<PickedAttachmentFile> files;
    std::exception_ptr failure;
    try {
        QCoro::Task<QList<PickedAttachmentFile>> picking = pickAttachmentFiles(m_chooser);
        files = co_await picking;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error->setText(kSelectError.pick(language) + failureText(failure));
        m_error->show();
        co_return;
    }
    m_error->hide();
    if (files.isEmpty())
        co_return;
    m_files = std::move(files);
    m_list->clear();
    const QLocale locale = language == Language::english ? QLocale(QLocale::English) : QLocale(QLocale::Bulgarian);
    for (const PickedAttachmentFile& file : m_files)
        m_list->addItem(file.name + u"  ("_s + locale.formattedDataSize(file.content.size()) + u")"_s);
    follow();
}

void AttachFilesDialog::follow()
{
    if (m_attach)
        m_attach->setEnabled(!m_files.isEmpty());
}

QCoro::Task<std::optional<PickedInvoiceAttachments>> showAttachFilesDialog(QWidget* context, AttachmentChooser chooser,
    QString labelHint, QString subject)
{
    QPointer<AttachFilesDialog> dialog = new AttachFilesDialog(std::move(chooser), labelHint, subject, context);
    QCoro::Task<std::optional<PickedInvoiceAttachments>> waiting = awaitAccepted(dialog, &AttachFilesDialog::picked);
    std::optional<PickedInvoiceAttachments> answer = co_await waiting;
    if (answer && answer->files.isEmpty())
        answer.reset();
    co_return answer;
}

} // namespace quorvane
