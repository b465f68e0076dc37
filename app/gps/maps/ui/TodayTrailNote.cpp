/*
 * Builds a small rounded note with an icon and one line of text, and restyles it whenever the
 * language or palette changes. The constructor creates the children and then calls refresh, which
 * sets the text, the colours and the size; changeEvent calls the same method later. m_refreshing
 * keeps the style changes made by refresh from starting it again.
 */
#include "gps/maps/ui/TodayTrailNote.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kTodayTrail{"Today trail • All times in BG time", "Следа за деня • Всички часове са в БГ време"};

} // namespace

TodayTrailNote::TodayTrailNote(QWidget* parent)
    : QFrame(parent)
{
    // The style sheet in refresh selects the frame by this name, so both must change together.
    setObjectName(u"gps-today-trail-note"_s);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 14, 6);
    row->setSpacing(6);
    m_icon = new MaterialIconLabel(materialIcon::schedule, 16, this);
    row->addWidget(m_icon);
    m_text = plainTextLabel(this);
    m_text->setObjectName(u"gps-today-trail-note-text"_s);
    QFont semiBold = m_text->font();
    semiBold.setWeight(QFont::DemiBold);
    m_text->setFont(semiBold);
    row->addWidget(m_text);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    // Comes last because refresh uses the icon and the label.
    refresh();
}

void TodayTrailNote::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Setting a style sheet can send change events while refresh is still running; without the
    // flag it could call itself endlessly.
    if (!m_refreshing && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refresh();
}

void TodayTrailNote::refresh()
{
    m_refreshing = true;
    const AppPalette& palette = AppPalette::of(this);
    const AppTheme& theme = themeOf(this);
    // The palette may leave a colour unset; the theme's scheme then supplies it.
    const QColor icon = palette.accent.isValid() ? palette.accent : theme.scheme.primary;
    const QColor background = palette.neutral50.isValid() ? palette.neutral50 : theme.scheme.surface;
    m_icon->setColor(icon);
    m_text->setText(AppStrings::of(this)(kTodayTrail));
    setStyleSheet(u"#gps-today-trail-note { background: %1; border: 1px solid %2; border-radius: 13px; }"
                  " #gps-today-trail-note QLabel { color: %3; background: transparent; }"_s
                      .arg(cssColor(withAlpha(background, 0.92)), cssColor(withAlpha(icon, 0.35)), cssColor(theme.scheme.onSurface)));
    // The two languages differ in length, so the note is resized to its new text.
    adjustSize();
    m_refreshing = false;
}

} // namespace quorvane
