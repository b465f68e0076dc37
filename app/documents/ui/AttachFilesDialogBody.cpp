/*
 * Builds the dialog that asks how attached files are to be named and where they come from. The
 * user leaves it through the choose button, one of the two photo buttons or a drop of files; the
 * photo buttons note their source and a drop keeps the files it read. Edits to the name and the
 * start and end of a read all run through follow(), which decides whether those ways out are open.
 * After acceptance, choice() turns the fields into the label and the sharing flag.
 */
#include "documents/ui/AttachFilesDialogBody.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/ui/AttachDropZone.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kExplain{"Choose one or more files to attach to %1, or open your scanner app first.",
    "Изберете един или повече файла за прикачване към %1, или първо отворете приложението за сканиране."};
constexpr TextPair kLabel{"Label (Optional)", "Етикет (незадължително)"};
constexpr TextPair kUseFileName{"Use file name", "Използвай името на файла"};
constexpr TextPair kCustomName{"Custom name…", "Друго име…"};
constexpr TextPair kShare{"Share on live tracking", "Сподели в проследяването"};
constexpr TextPair kShareExplain{"Make these documents available to recipients of this work order's tracking link.",
    "Покажи тези документи на получателите на връзката за проследяване."};
constexpr TextPair kSupportedFormats{"Supported formats", "Поддържани формати"};
constexpr TextPair kDefaultFormats{"Documents: PDF, DOC, DOCX, TXT\nImages: JPG, PNG, GIF\nMultiple files supported\nMax size: 10 MB per file",
    "Документи: PDF, DOC, DOCX, TXT\nИзображения: JPG, PNG, GIF\nПоддържат се множество файлове\nМакс. размер: 10 MB на файл"};


// Stored as item data beside the callers' own choice values, so those must differ from both. Just
// the custom one is compared by name; the other works by matching no choice in choice().
const QString kUseFileNameValue = u"use_file_name"_s;
const QString kCustomNameValue = u"custom_name"_s;
} // namespace

AttachFilesDialogBody::AttachFilesDialogBody(AttachFilesOptions options, QWidget* parent)
    : QDialog(parent), m_options(std::move(options))
{
    setObjectName(u"workOrderAttachDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const QString title = m_options.title.isEmpty() ? strings(commonTexts::attachFiles) : m_options.title;
    setWindowTitle(title);
    setMinimumWidth(440);
    auto* column = new QVBoxLayout(this);
    const auto plain = [this](const QString& name, const QString& text) {
        QLabel* label = plainTextLabel(text, name, this);
        label->setWordWrap(true);
        return label;
    };
    QLabel* heading = plain(u"workOrderAttachTitle"_s, title);
    setHeadingLook(heading);
    column->addWidget(heading);
    column->addWidget(plain(u"workOrderAttachExplanation"_s,
        m_options.explanation.value_or(strings(kExplain).arg(m_options.targetName))));

    // A list that is present but empty still gives the combo box, with "Use file name" in it.
    // Either branch creates m_text, so the code after it may use the field without a null check.
    if (m_options.labelChoices) {
        column->addWidget(plain(u"workOrderAttachNameTitle"_s, strings(commonTexts::documentName)));
        m_choice = new QComboBox(this);
        m_choice->setObjectName(u"workOrderAttachName"_s);
        m_choice->addItem(strings(kUseFileName), kUseFileNameValue);
        // The shown text is cut to 360 pixels, but the full value travels as item data, and that
        // is what choiceValue() reads.
        for (const AttachmentLabelChoice& choice : *m_options.labelChoices)
            m_choice->addItem(fontMetrics().elidedText(choice.displayText, Qt::ElideRight, 360), choice.value);
        if (m_options.allowCustomName)
            m_choice->addItem(strings(kCustomName), kCustomNameValue);
        column->addWidget(m_choice);
        m_customTitle = plain(u"workOrderAttachCustomTitle"_s, strings(kCustomName));
        column->addWidget(m_customTitle);
        m_text = new QLineEdit(this);
        m_text->setObjectName(u"workOrderAttachCustomName"_s);
    } else {
        QLabel* labelTitle = plain(u"workOrderAttachLabelTitle"_s, strings(kLabel));
        column->addWidget(labelTitle);
        m_text = new QLineEdit(this);
        m_text->setObjectName(u"workOrderAttachLabel"_s);
        labelTitle->setVisible(m_options.offerLabel);
        // The field is hidden, not left out: it then stays empty, and choice() returns no label.
        m_text->setVisible(m_options.offerLabel);
    }
    m_text->setPlaceholderText(m_options.labelHint);
    column->addWidget(m_text);

    if (m_options.showShareToggle) {
        m_share = new QCheckBox(strings(kShare), this);
        m_share->setObjectName(u"workOrderAttachShare"_s);
        column->addWidget(m_share);
        column->addWidget(plain(u"workOrderAttachShareExplanation"_s, strings(kShareExplain)));
    }

    m_dropZone = new AttachDropZone(this);
    m_dropZone->dropped = [this](QList<QUrl> urls) { readDrop(urls); };
    // A new drag clears the message left by the previous drop.
    m_dropZone->entered = [this] { showError({}); };
    column->addWidget(m_dropZone);

    m_error = plain(u"workOrderAttachError"_s, QString());
    m_error->setStyleSheet(u"color: %1;"_s.arg(themeOf(parent ? parent : this).scheme.error.name()));
    m_error->hide();
    column->addWidget(m_error);

    auto* note = new QHBoxLayout;
    QLabel* info = plainTextLabel(QString(), u"workOrderAttachFormatsIcon"_s, this);
    info->setPixmap(materialIconOf(materialIcon::infoOutline, themeOf(parent ? parent : this).scheme.primary, 20).pixmap(20, 20));
    info->setAlignment(Qt::AlignTop);
    note->addWidget(info);
    auto* noteText = new QVBoxLayout;
    QLabel* formatsTitle = plain(u"workOrderAttachFormatsTitle"_s, strings(kSupportedFormats));
    QFont semi = formatsTitle->font();
    semi.setBold(true);
    formatsTitle->setFont(semi);
    noteText->addWidget(formatsTitle);
    noteText->addWidget(plain(u"workOrderAttachFormats"_s, m_options.supportedFormatsText.value_or(strings(kDefaultFormats))));
    note->addLayout(noteText, 1);
    column->addLayout(note);

    // The other sources: the camera and the photos.
    auto* sources = new QHBoxLayout;
    const QColor accent = themeOf(parent ? parent : this).scheme.primary;
    m_takePhoto = variantButton(u"workOrderAttachTakePhoto"_s, strings(commonTexts::takePhoto), "outlined", this);
    m_takePhoto->setIcon(materialIconOf(materialIcon::photoCamera, accent, 18));
    m_photos = variantButton(u"workOrderAttachPhotos"_s, strings(commonTexts::chooseFromGallery), "outlined", this);
    m_photos->setIcon(materialIconOf(materialIcon::photoLibrary, accent, 18));
    sources->addWidget(m_takePhoto);
    sources->addWidget(m_photos);
    sources->addStretch(1);
    column->addLayout(sources);
    connect(m_takePhoto, &QPushButton::clicked, this, [this] {
        // Set before accept(), so the source is in place when the dialog's caller carries on.
        m_source = AttachFileSource::takePhoto;
        accept();
    });
    connect(m_photos, &QPushButton::clicked, this, [this] {
        m_source = AttachFileSource::photos;
        accept();
    });

    addDialogFooter(this, column, u"workOrderAttachCancel"_s, strings(commonTexts::cancel), u"workOrderAttachChoose"_s, strings(commonTexts::chooseFiles));
    // The footer helper makes the button, so it is fetched by object name; this text must match
    // the one passed above.
    m_choose = findChild<QPushButton*>(u"workOrderAttachChoose"_s);
    // Connected after the combo box is filled: adding the first item already changes the index
    // from -1 to 0, which would call labelChoiceChanged() before the name field exists.
    if (m_choice)
        connect(m_choice, &QComboBox::currentIndexChanged, this, [this] { labelChoiceChanged(); });
    connect(m_text, &QLineEdit::textChanged, this, [this] { follow(); });
    // Puts the first state in place: the custom name field hidden unless chosen, and the buttons
    // enabled to match.
    labelChoiceChanged();
}

// Empty when there is no combo box, so callers comparing it with the custom value get false.
QString AttachFilesDialogBody::choiceValue() const
{
    return m_choice ? m_choice->currentData().toString() : QString();
}

void AttachFilesDialogBody::labelChoiceChanged()
{
    if (!m_choice) {
        follow();
        return;
    }
    // Each choice starts its own name afresh.
    m_text->clear();
    const bool custom = choiceValue() == kCustomNameValue;
    m_customTitle->setVisible(custom);
    m_text->setVisible(custom);
    // Needed although clearing the field can call it too: clearing an already empty field sends no
    // textChanged, and the new choice still changes what is enabled.
    follow();
    growToFit();
}

void AttachFilesDialogBody::growToFit()
{
    // The wrapped texts need more height at the dialog's width than the minimum size the layout
    // gives the window, so a field or message shown once the dialog is open would squeeze the
    // texts under it: the window grows to what its width needs.
    if (!isVisible())
        return;
    // Brings the layout up to date first, so the height counts widgets shown or hidden just now.
    // The window only grows: if its width needs 620 and it is 560 high it becomes 620, while at
    // 700 it stays.
    layout()->activate();
    if (const int needed = layout()->totalHeightForWidth(width()); needed > height())
        resize(width(), needed);
}

void AttachFilesDialogBody::follow()
{
    const bool custom = choiceValue() == kCustomNameValue;
    // Only the custom choice demands a name, and spaces alone don't count as one. A plain optional
    // label may stay empty.
    const bool named = !custom || !m_text->text().trimmed().isEmpty();
    for (QPushButton* button : {m_choose, m_takePhoto, m_photos}) {
        if (button)
            button->setEnabled(named && !m_reading);
    }
    // Disabling the zone also makes it refuse drops, so files can't come in that way without the
    // name either.
    m_dropZone->setEnabled(named && !m_reading);
}

// Reads the files within this call and ends the dialog only if it got some. The catch takes every
// exception, so the code that ends the reading state always follows it and the controls can't stay
// locked after a failure.
void AttachFilesDialogBody::readDrop(const QList<QUrl>& urls)
{
    m_reading = true;
    m_dropZone->setReading(true);
    showError({});
    follow();
    try {
        m_dropped = droppedAttachmentFiles(urls, m_options.pick);
    } catch (...) {
        // Files from an earlier drop must not remain, or the check below would accept the dialog
        // despite the error.
        m_dropped.clear();
        showError(AppStrings::of(this)(commonTexts::selectError) + attachmentFailureText(failureText(std::current_exception()), AppStrings::of(this).language()));
    }
    m_reading = false;
    m_dropZone->setReading(false);
    follow();
    // A drop that gave no files leaves the dialog open for another try.
    if (!m_dropped.isEmpty())
        accept();
}

void AttachFilesDialogBody::showError(const QString& text)
{
    m_error->setText(text);
    // An empty text hides the label, so showError({}) is the way to clear a message.
    m_error->setVisible(!text.isEmpty());
    growToFit();
}

AttachFilesResult AttachFilesDialogBody::choice() const
{
    AttachFilesResult picked;
    // Without the share option there is no check box, and the answer is false.
    picked.shareOnTracking = m_share && m_share->isChecked();
    const QString value = choiceValue();
    // Typed names are trimmed: " CMR " gives "CMR", while spaces alone leave the label unset, the
    // same result as "Use file name".
    if (!m_choice || value == kCustomNameValue) {
        const QString name = m_text->text().trimmed();
        if (!name.isEmpty())
            picked.label = name;
        return picked;
    }
    // "Use file name" matches no entry, so label and key stay unset. The loop doesn't stop at a
    // match, so of two choices with the same value the later one counts.
    for (const AttachmentLabelChoice& choice : *m_options.labelChoices) {
        if (choice.value == value) {
            picked.label = choice.label;
            picked.labelKey = choice.labelKey;
        }
    }
    return picked;
}

} // namespace quorvane
