/*
 * Supplies the texts and small widgets that surround a party picker. The text functions word
 * hints, notices and list states in English or Bulgarian. PendingPartyNotice uses one of them to
 * announce a party that saving will create, and PartyFieldGroup stacks a title, a help line and a
 * given widget. Both widgets restyle themselves when a change event signals a different theme.
 */
#include "work_orders/ui/PartyPickerParts.h"

#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/PartyPickerShared.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using partyPickerShared::kLeadingIcon;
using partyPickerShared::restyles;

} // namespace

// The English words double as keys: an exact match with the supplier or shipper word is
// translated, and any other label, including one already translated, comes back unchanged.
QString partyKindLabelShown(const QString& kindLabel, Language language)
{
    if (kindLabel == QString::fromUtf8(workOrderSharedTexts::supplier.en))
        return workOrderSharedTexts::supplier.pick(language);
    if (kindLabel == QString::fromUtf8(workOrderSharedTexts::shipper.en))
        return workOrderSharedTexts::shipper.pick(language);
    return kindLabel;
}

// The kind word is translated first and then placed by language: before "name" in English, at the
// very end in Bulgarian.
QString partySearchHint(const QString& kindLabel, Language language)
{
    const QString shown = partyKindLabelShown(kindLabel, language);
    return language == Language::english ? u"Search or type new "_qs + shown + u" name"_qs
                                         : u"Търсене или въвеждане на име на нов "_qs + shown;
}

// Unlike the search hint, this uses the kind word as given, so callers pass it already in the
// right language. With "shipper" and North the English text reads: New shipper "North" will be
// created when you save.
QString pendingPartyNoticeText(const QString& typedName, const QString& kindWord, Language language)
{
    const QString quoted = u'"' + typedName + u'"';
    return language == Language::english ? u"New "_qs + kindWord + u' ' + quoted + u" will be created when you save"_qs
                                         : u"При запис ще бъде създаден нов "_qs + kindWord + u' ' + quoted;
}

// The plural is inserted untranslated, so it must already be in the given language.
QString partyListLoadingText(const QString& plural, Language language)
{
    return (language == Language::english ? u"Loading "_qs : u"Зареждане на "_qs) + plural + u"..."_qs;
}

QString partyListErrorText(const QString& plural, Language language)
{
    return (language == Language::english ? u"Error loading "_qs : u"Грешка при зареждане на "_qs) + plural;
}

PendingPartyNotice::PendingPartyNotice(QString kindWord, Language language, QWidget* parent)
    : QFrame(parent), m_kindWord(std::move(kindWord)), m_language(language)
{
    setObjectName(u"party-pending-notice"_qs);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    auto* icon = new MaterialIconLabel(materialIcon::infoOutline, kLeadingIcon, this);
    icon->setObjectName(u"party-pending-notice-icon"_qs);
    // Aligned to the top so the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text = plainTextLabel(QString(), this);
    m_text->setObjectName(u"party-pending-notice-text"_qs);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    // Last, because restyling sets the font of the text label. The text itself stays empty until
    // setTypedName is called.
    restyle();
}

void PendingPartyNotice::setTypedName(const QString& name)
{
    m_text->setText(pendingPartyNoticeText(name, m_kindWord, m_language));
}

QString PendingPartyNotice::text() const
{
    return m_text->text();
}

void PendingPartyNotice::restyle()
{
    m_styledDark = themeOf(this).isDark();
    const AppTheme& theme = themeOf(this);
    // The object name in the selector limits fill and border to this frame. Labels are QFrames
    // too, and a bare QFrame rule would give them a border as well. The fill has an opacity of 0.3
    // times 0.35, about 0.1, against 0.3 for the border.
    setStyleSheet(u"QFrame#party-pending-notice { background: %1; border: 1px solid %2; border-radius: 8px; }"_qs.arg(
        cssColor(withAlpha(theme.scheme.primary, 0.3 * 0.35)), cssColor(withAlpha(theme.scheme.primary, 0.3))));
    m_text->setFont(theme.font(TextStyleRole::bodySmall));
}

void PendingPartyNotice::changeEvent(QEvent* event)
{
    // The base class handles the event first; restyling follows only if the helper finds it
    // necessary, given the theme last applied.
    QFrame::changeEvent(event);
    if (restyles(event, this, m_styledDark))
        restyle();
}

PartyFieldGroup::PartyFieldGroup(const QString& title, const QString& helpLine, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(u"party-field-group"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = plainTextLabel(title, this);
    m_title->setObjectName(u"party-field-group-title"_qs);
    layout->addWidget(m_title);
    m_help = plainTextLabel(helpLine, this);
    m_help->setObjectName(u"party-field-group-help"_qs);
    m_help->setWordWrap(true);
    // A hidden label takes no room in the layout, so a group without help text closes up.
    m_help->setVisible(!helpLine.isEmpty());
    layout->addWidget(m_help);
    if (content) {
        // The group becomes the parent and so the owner of the content. A null content is allowed
        // and leaves only the title and help line.
        content->setParent(this);
        layout->addSpacing(4);
        layout->addWidget(content);
    }
    restyle();
}

void PartyFieldGroup::restyle()
{
    m_styledDark = themeOf(this).isDark();
    const AppTheme& theme = themeOf(this);
    m_title->setFont(labelFont(this));
    m_help->setFont(theme.font(TextStyleRole::bodySmall));
    // Only the help line gets a muted colour of its own; for the title just the font is set here.
    m_help->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
}

void PartyFieldGroup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (restyles(event, this, m_styledDark))
        restyle();
}

} // namespace quorvane
