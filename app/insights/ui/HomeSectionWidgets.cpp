/*
 * Holds the shared pieces of the home sections: theme colours by role, the card frame, a card with
 * title and description, a body that switches between loading, error and content, and two tinted
 * rows. The card and the body are separate: a card only offers a layout, and a section that loads
 * data puts an AsyncSectionBody in it. Colours and object names are written into style sheets as
 * text when a widget is styled, so an object name must be set first, and a new theme shows only
 * after restyling.
 */
#include "insights/ui/HomeSectionWidgets.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/home/HomeBusyController.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace homeSectionTexts {
inline constexpr TextPair failed{"Could not refresh this section. Please retry.",
    "Този раздел не можа да се обнови. Опитайте отново."};
} // namespace homeSectionTexts

// A frame bordered in `colour` on a faint tint of it, holding an icon and a label in a row.
QFrame* tintedRow(const QString& objectName, const QColor& colour, double tintAlpha, int radius, QWidget* parent)
{
    // The name is used as an "#id" selector, so it must be a plain identifier; a space or a dot
    // would change what the selector matches. Because of the selector, border and tint stay off
    // the child widgets.
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    QColor tint = colour;
    tint.setAlphaF(tintAlpha);
    frame->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: %4px; background: %3; }")
                             .arg(objectName, cssColor(colour), cssColor(tint), QString::number(radius)));
    // Constructing the layout with the frame installs it. The callers fetch it with layout() and
    // cast it to QHBoxLayout without a check, so the type here must match theirs.
    new QHBoxLayout(frame);
    return frame;
}

} // namespace

// Danger comes from the colour scheme, the other roles from the palette. Neutral, muted and any
// value outside the enumerators share the same grey.
QColor homeColour(HomeColourRole role, const QWidget* widget)
{
    const AppTheme& theme = themeOf(widget);
    switch (role) {
    case HomeColourRole::danger:
        return theme.scheme.error;
    case HomeColourRole::warning:
        return theme.palette.warning;
    case HomeColourRole::info:
        return theme.palette.info;
    case HomeColourRole::success:
        return theme.palette.success;
    case HomeColourRole::neutral:
    case HomeColourRole::muted:
        break;
    }
    return theme.palette.neutral600;
}

// Reads the object name once. A card that is unnamed at this point, or renamed afterwards, is not
// matched by its own rule and loses border and background.
void styleHomeCard(QFrame* card)
{
    const AppTheme& theme = themeOf(card);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                            .arg(card->objectName(), cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.surface)));
}

HomeSectionCard::HomeSectionCard(const QString& objectName, QWidget* action, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    styleHomeCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    m_title = plainTextLabel(QString(), this);
    m_title->setObjectName(objectName + u"Title"_qs);
    QFont font = themeOf(this).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    top->addWidget(m_title, 1);
    // The action is optional. The title's stretch pushes it to the right edge, and the card
    // becomes its parent once the row is added to the column.
    if (action)
        top->addWidget(action);
    column->addLayout(top);
    m_description = plainTextLabel(QString(), this);
    m_description->setObjectName(objectName + u"Description"_qs);
    m_description->setWordWrap(true);
    m_description->setFont(themeOf(this).font(TextStyleRole::bodySmall));
    m_description->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
    column->addWidget(m_description);
    // Starts empty; the section adds its content here, below the description.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 4, 0, 0);
    column->addLayout(m_body);
}

void HomeSectionCard::setTexts(const QString& title, std::optional<qint64> count, const QString& description)
{
    // Tests whether a count was given, not whether it is positive: "Drafts" with 0 reads "Drafts ·
    // 0", and without a count just "Drafts".
    m_title->setText(count ? title + u" · "_qs + QString::number(*count) : title);
    m_description->setText(description);
    // Hidden when empty, so the label takes no height between title and body.
    m_description->setVisible(!description.isEmpty());
}

// Creates the progress bar, the error block and the loading text once, in that order; show()
// afterwards only toggles them. Content is added at the end of the column, so a progress bar or an
// error appears above it.
AsyncSectionBody::AsyncSectionBody(std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("sectionProgress"));
    // Equal minimum and maximum make Qt draw a moving bar with no percentage, as the length of a
    // load is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_column->addWidget(m_progress);
    m_error = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    m_errorText = plainTextLabel(strings(homeSectionTexts::failed), m_error);
    m_errorText->setObjectName(QStringLiteral("sectionError"));
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
    m_retry = variantButton(QStringLiteral("sectionRetry"), strings(commonTexts::retry), "text", m_error);
    m_retry->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    // The callback is moved into the connection, which then owns it. An empty one is allowed, and
    // the button then does nothing.
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    errorColumn->addWidget(m_errorText);
    errorColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    m_column->addWidget(m_error);
    m_loadingText = plainTextLabel(strings(commonTexts::loading), this);
    m_loadingText->setObjectName(QStringLiteral("sectionLoading"));
    m_column->addWidget(m_loadingText);
    // Begins as loading, so a body is in a consistent state even before its owner reports
    // anything.
    show(true, false, nullptr);
}

// Null content means "keep what is there", not "clear". A reload with (true, false, null) over an
// existing list leaves the list under the progress bar, without the loading text; a failure with
// (false, true, null) puts the error and Retry above it. While loading is set the error stays
// hidden, even if failed is set too.
void AsyncSectionBody::show(bool loading, bool failed, QWidget* content)
{
    if (content) {
        // The body owns its content and deletes the old widget before adopting the new one, so the
        // caller must pass a newly built widget and never the one on display.
        delete m_content;
        m_content = content;
        content->setParent(this);
        m_column->addWidget(content);
        // Changing a widget's parent hides it in Qt, so it has to be shown explicitly.
        content->show();
    }
    m_progress->setVisible(loading);
    m_error->setVisible(failed && !loading);
    m_loadingText->setVisible(loading && !m_content);
}

// Frame, icon and text all take the one colour given, with the background at 12% of it. The
// label's name is the pill's name plus "Label", which keeps it distinct when several pills share a
// parent.
QFrame* statusPill(const QString& objectName, char16_t icon, const QString& label, const QColor& colour, QWidget* parent)
{
    QFrame* pill = tintedRow(objectName, colour, 0.12, 12, parent);
    auto* row = static_cast<QHBoxLayout*>(pill->layout());
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    auto* glyph = new MaterialIconLabel(icon, 16, pill);
    glyph->setColor(colour);
    auto* text = plainTextLabel(label, pill);
    text->setObjectName(objectName + u"Label"_qs);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(cssColor(colour)));
    row->addWidget(glyph);
    row->addWidget(text);
    return pill;
}

QFrame* upToDateTile(const QString& objectName, const QString& text, QWidget* parent)
{
    // The frame is neutral and only the check mark has the success colour. Both are resolved
    // through parent, whose theme the tile therefore follows.
    QFrame* tile = tintedRow(objectName, homeColour(HomeColourRole::neutral, parent), 0.08, 8, parent);
    auto* row = static_cast<QHBoxLayout*>(tile->layout());
    row->setContentsMargins(12, 10, 12, 10);
    auto* glyph = new MaterialIconLabel(materialIcon::checkCircle, 20, tile);
    glyph->setColor(homeColour(HomeColourRole::success, parent));
    auto* label = plainTextLabel(text, tile);
    label->setObjectName(objectName + u"Label"_qs);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    row->addWidget(glyph);
    // The stretch hands the label the remaining width, and word wrap lets a long text grow
    // downwards instead of widening the card.
    row->addWidget(label, 1);
    return tile;
}

} // namespace quorvane
