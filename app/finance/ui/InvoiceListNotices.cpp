/*
 * Provides the notices for note lists that failed to load, either as plain sentences or as a
 * banner. The sentences are fixed English, while the banner takes its words from the language in
 * use when it is built. A banner speaks for one kind of note, so two failed lists need two
 * banners.
 */
#include "finance/ui/InvoiceListNotices.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace noticeTexts {
constexpr TextPair debitUnavailable{"Debit notes unavailable", "Дебитните известия не са налични"};
constexpr TextPair creditUnavailable{"Credit notes unavailable", "Кредитните известия не са налични"};
constexpr TextPair stillVisible{"Existing documents remain visible.", "Съществуващите документи остават видими."};
} // namespace noticeTexts

} // namespace

// With both flags set the result is "Debit notes are unavailable. Credit notes are unavailable.";
// with one set the join adds no stray blank.
QString notesUnavailableText(bool debitNotesFailed, bool creditNotesFailed)
{
    QStringList parts;
    if (debitNotesFailed)
        parts.append(u"Debit notes are unavailable."_qs);
    if (creditNotesFailed)
        parts.append(u"Credit notes are unavailable."_qs);
    return parts.join(u' ');
}

QString someDocumentsUnavailableText()
{
    return u"Some finance documents are unavailable. Try refreshing."_qs;
}

NoteListUnavailableBanner::NoteListUnavailableBanner(bool debitNotes, QWidget* parent) : QFrame(parent)
{
    // The object name differs by kind, so two banners on one screen can be told apart.
    setObjectName(debitNotes ? u"debitNotesUnavailableBanner"_qs : u"creditNotesUnavailableBanner"_qs);
    setFrameShape(QFrame::StyledPanel);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto* icon = plainTextLabel(this);
    icon->setPixmap(materialIconOf(materialIcon::cloudOff, theme.scheme.error, 24).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The same flag that chose the object name picks the title, which keeps the two in step.
    auto* title = new QLabel(strings(debitNotes ? noticeTexts::debitUnavailable : noticeTexts::creditUnavailable), this);
    title->setObjectName(u"noteUnavailableTitle"_qs);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    texts->addWidget(title);
    auto* subtitle = new QLabel(strings(noticeTexts::stillVisible), this);
    subtitle->setObjectName(u"noteUnavailableSubtitle"_qs);
    subtitle->setTextFormat(Qt::PlainText);
    // Wrapping lets the longer sentence grow downwards on a narrow screen.
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    // The texts take the remaining width, and the icon stays at the top beside the title.
    row->addLayout(texts, 1);
}

} // namespace quorvane
