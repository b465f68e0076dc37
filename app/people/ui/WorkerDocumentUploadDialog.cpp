/*
 * Collects the type, an optional expiry day and, for a custom type, a name for a document upload;
 * no file is picked or sent here. Widget signals write into m_request, and setType and
 * setExpiryDate then call refresh(), which derives the visible state from it. Picking a day runs a
 * second dialog as a task owned by this one. choose() accepts the dialog when the custom name, if
 * needed, is there, and m_request then holds the result.
 */
#include "people/ui/WorkerDocumentUploadDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/AttachFilesDialog.h"
#include "documents/api/DocumentProviders.h"
#include "domain/catalogue/DomainErrors.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/StoredDocumentFiles.h"
#include "people/ui/WorkerDialogFrame.h"
#include "people/ui/WorkerDocumentsSectionParts.h"
#include "people/ui/WorkerStatusPieces.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using workerDocumentsSectionParts::dayText;

// The upper bound of the expiry calendar, 1 January 2050.
const QDate kLastExpiryDay(2050, 1, 1);
// The width at which `edit` shows `text` whole: the text, the frame and padding its style puts
// around its contents, its text margins and the two pixels a line edit keeps on either side.
int widthShowing(QLineEdit* edit, const QString& text)
{
    // Style and font are settled by polishing; an edit that has not been shown yet could otherwise
    // be measured with the wrong ones.
    edit->ensurePolished();
    // A trial width: what counts is the difference between it and the contents rectangle, which is
    // the part the style uses up.
    constexpr int wide = 1000;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = QRect(0, 0, wide, edit->sizeHint().height());
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // With contents 990 wide the style takes 1000 - 990 = 10, so a text of 200 pixels without text
    // margins needs 200 + 10 + 4 + 1 = 215.
    return edit->fontMetrics().horizontalAdvance(text) + (wide - contents.width()) + margins.left() + margins.right() + 2 * 2 + 1;
}

} // namespace

// `today` is kept for the life of the dialog: it is the calendar's earliest day and the base of
// its suggested one.
WorkerDocumentUploadDialog::WorkerDocumentUploadDialog(QDate today, QWidget* parent) : QDialog(parent), m_today(today)
{
    QVBoxLayout* layout = workerDialogColumn(this, QStringLiteral("workerDocumentUploadDialog"), workerDocumentsSectionTexts::upload, parent);
    const AppStrings& strings = AppStrings::of(parent);
    layout->addWidget(plainTextLabel(strings(commonTexts::documentKind), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("documentTypePicker"));
    // Each entry carries its enum value as item data, which the index handler turns back into the
    // type.
    for (const WorkerDocumentType type : enumValues<WorkerDocumentType>())
        m_type->addItem(enumLabel(type, strings.language()), static_cast<int>(type));
    layout->addWidget(m_type);
    m_customBox = new QWidget(this);
    auto* customLayout = new QVBoxLayout(m_customBox);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->addWidget(plainTextLabel(strings(commonTexts::customDocumentName), m_customBox));
    m_customName = new QLineEdit(m_customBox);
    m_customName->setObjectName(QStringLiteral("documentCustomName"));
    m_customName->setPlaceholderText(strings(workerDocumentsSectionTexts::customHint));
    customLayout->addWidget(m_customName);
    layout->addWidget(m_customBox);
    layout->addWidget(plainTextLabel(strings(commonTexts::expiry), this));
    auto* expiryRow = new QHBoxLayout;
    m_expiry = plainTextLabel(this);
    m_expiry->setObjectName(QStringLiteral("documentExpiryText"));
    expiryRow->addWidget(m_expiry, 1);
    const QColor ink = themeOf(parent).scheme.onSurfaceVariant;
    m_clear = iconToolButton(QStringLiteral("documentExpiryClear"), materialIcon::close, ink, QString(), this);
    expiryRow->addWidget(m_clear);
    auto* pick = iconToolButton(QStringLiteral("documentExpiryPick"), materialIcon::calendarToday, ink, QString(), this);
    expiryRow->addWidget(pick);
    layout->addLayout(expiryRow);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancelButton = variantButton(QStringLiteral("documentUploadCancel"), strings(commonTexts::cancel), "text", this);
    auto* chooseButton = variantButton(QStringLiteral("documentChooseFiles"), strings(commonTexts::chooseFiles), "filled", this);
    footer->addWidget(cancelButton);
    footer->addWidget(chooseButton);
    layout->addLayout(footer);

    // Connected after the entries are in, because adding the first one to an empty combo box
    // selects it and would already emit currentIndexChanged.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        setType(static_cast<WorkerDocumentType>(m_type->itemData(index).toInt()));
    });
    connect(m_customName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An emptied field is stored as none, not as an empty name.
        m_request.customName = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    });
    connect(m_clear, &QToolButton::clicked, this, [this] { setExpiryDate(std::nullopt); });
    connect(pick, &QToolButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("documentExpiryPick"), [this] { return pickDate(); });
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(chooseButton, &QPushButton::clicked, this, &WorkerDocumentUploadDialog::choose);
    // Brings the widgets in line with the initial request before the dialog is first shown.
    refresh();
}

// Serves both the user's choice and a call from code, so it also sets the combo box. Leaving the
// custom type discards the name: coming back to it starts with an empty field.
void WorkerDocumentUploadDialog::setType(WorkerDocumentType type)
{
    m_request.type = type;
    if (type != WorkerDocumentType::custom) {
        m_request.customName.reset();
        // The request is already reset, so the textChanged handler need not run for this clearing.
        QSignalBlocker block(m_customName);
        m_customName->clear();
    }
    // Without the block, setting the index from code would call setType a second time. The type's
    // value is used as the index, which relies on the entries standing in the order of their
    // values, from 0.
    QSignalBlocker block(m_type);
    m_type->setCurrentIndex(static_cast<int>(type));
    refresh();
}

void WorkerDocumentUploadDialog::setExpiryDate(std::optional<QDate> date)
{
    m_request.expiryDate = date;
    refresh();
}

// Can run before the dialog is on screen, as it does from the constructor. That is why the custom
// box is tested with isVisibleTo(this): isVisible() would be false until the dialog itself is
// shown.
void WorkerDocumentUploadDialog::refresh()
{
    m_customBox->setVisible(m_request.type == WorkerDocumentType::custom);
    // The name's hint shows whole: the dialog widens to the field that holds it.
    if (m_customBox->isVisibleTo(this))
        m_customName->setMinimumWidth(widthShowing(m_customName, m_customName->placeholderText()));
    m_expiry->setText(m_request.expiryDate ? dayText(*m_request.expiryDate, AppStrings::of(this).language()) : AppStrings::of(this)(commonTexts::noExpiryDateSet));
    // Clearing makes sense only while a day is set.
    m_clear->setVisible(m_request.expiryDate.has_value());
}

QCoro::Task<void> WorkerDocumentUploadDialog::pickDate()
{
    QPointer<WorkerDocumentUploadDialog> self(this);
    // Opens at the day already chosen, otherwise 365 days ahead: 10 March 2025 suggests 10 March
    // 2026.
    const QDate initial = m_request.expiryDate.value_or(m_today.addDays(365));
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("documentExpiryDialog"));
    auto* layout = new QVBoxLayout(dialog);
    // Nothing before today: a new upload cannot be given a past expiry.
    auto* picker = new MonthCalendarPicker(m_today, kLastExpiryDay, initial, initial, m_today, dialog);
    picker->setObjectName(QStringLiteral("documentExpiryCalendar"));
    layout->addWidget(picker);
    const AppStrings& strings = AppStrings::of(this);
    addDialogFooter(dialog, layout, QStringLiteral("documentExpiryCancel"), strings(commonTexts::cancel),
        QStringLiteral("documentExpiryOk"), strings(commonTexts::save));
    const int result = co_await openAndAwait(dialog);
    if (self && result == QDialog::Accepted)
        self->setExpiryDate(picker->selectedDay());
    dialog->deleteLater();
}

// Accepting is all that happens on success; the button's file choice is not made in this method.
void WorkerDocumentUploadDialog::choose()
{
    // Only the custom type needs a name. Without one the dialog stays open with its values and
    // shows a message.
    if (m_request.type == WorkerDocumentType::custom && (!m_request.customName || m_request.customName->isEmpty())) {
        showErrorSnackMessage(this, AppStrings::of(this)(workerDocumentsSectionTexts::customRequired));
        return;
    }
    accept();
}

} // namespace quorvane
