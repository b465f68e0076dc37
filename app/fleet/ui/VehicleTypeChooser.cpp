/*
 * Lays out one tappable card per vehicle type and marks the selected one. A tap only emits
 * profileChosen with the card's key; the mark moves when the owner answers with setSelected.
 * Selection and language changes both end in the chooser's restyle, which passes over all cards
 * and has each compare its key with m_selected. Each card then sets its colours and name and fits
 * the font to its width, which it does again on every resize.
 */
#include "fleet/ui/VehicleTypeChooser.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/TapFrame.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// One card of a type chooser: the type's icon above its name; its height follows its width at
// 1.4 to 1.
class VehicleTypeCard : public TapFrame {
public:
    VehicleTypeCard(const VehicleTypeChoice& choice, QWidget* parent) : TapFrame(parent), m_choice(choice)
    {
        // The key makes the name unique among the cards; restyle uses this name as its style sheet
        // selector.
        setObjectName(QStringLiteral("vehicleTypeCard_") + QString::fromLatin1(choice.key));
        setProperty("profile", QString::fromLatin1(choice.key));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 6, 4, 6);
        layout->setSpacing(4);
        // This stretch and the equal one at the end keep icon and name centred vertically, however
        // high the card is.
        layout->addStretch(1);
        m_icon = new MaterialIconLabel(choice.icon, 28, this);
        layout->addWidget(m_icon, 0, Qt::AlignHCenter);
        m_name = plainTextLabel(this);
        m_name->setObjectName(QStringLiteral("vehicleTypeCardName"));
        m_name->setAlignment(Qt::AlignCenter);
        m_name->setWordWrap(true);
        layout->addWidget(m_name);
        layout->addStretch(1);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString key() const { return QString::fromLatin1(m_choice.key); }

    // Brings the card fully up to date: colours, border, translated name and font size. The order
    // matters, because fitName measures the text and reads m_selected, so both are set before it
    // runs.
    void restyle(bool selected)
    {
        setProperty("selectedCard", selected);
        const AppTheme& theme = themeOf(this);
        const QColor fill = selected ? theme.scheme.primaryContainer : theme.scheme.surface;
        const QColor ink = selected ? theme.scheme.onPrimaryContainer : theme.scheme.onSurface;
        // Raised (selected) or flat: the border stands in for the elevation; a flat card's border
        // is the outline's, which shows on the dark theme's surface too.
        setStyleSheetIfChanged(this,
            QStringLiteral("#%1 { background: %2; border: %3px solid %4; border-radius: 12px; }"
                           " QLabel { background: transparent; border: none; }")
                .arg(objectName(), cssColor(fill), selected ? u"2"_qs : u"1"_qs,
                    cssColor(selected ? withAlpha(theme.scheme.shadow, 0.35) : theme.scheme.outlineVariant)));
        m_icon->setColor(ink);
        m_name->setText(AppStrings::of(this)(m_choice.name));
        m_selected = selected;
        fitName();
        setStyleSheetIfChanged(m_name, QStringLiteral("color: %1;").arg(cssColor(ink)));
    }

    bool hasHeightForWidth() const override { return true; }
    // A width of 100 gives 100 / 1.4 = 71.4, cut to 71.
    int heightForWidth(int width) const override { return int(width / 1.4); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TapFrame::resizeEvent(event);
        // The width decides the font size, so a name that was shrunk can grow again when the card
        // gets wider.
        fitName();
    }

private:
    // The name at 12 pt, or smaller (down to 9 pt) where the card is too narrow for its longest
    // word: a word is never cut at the card's edges.
    void fitName()
    {
        // Each run starts again from 12 pt and steps down. With room for 60 px and a longest word
        // of 70 px at 12 pt, 64 at 11 and 58 at 10, it stops at 10. At 9 pt it stops whatever the
        // width.
        QFont font = m_name->font();
        // Set before measuring, since bold words are usually wider: selecting a card can make its
        // name a size smaller.
        font.setBold(m_selected);
        font.setPointSize(12);
        const QMargins margins = layout()->contentsMargins();
        const int room = contentsRect().width() - margins.left() - margins.right();
        // Words are measured one by one because the label wraps at spaces; only a single word can
        // be too wide for a line.
        const auto widestWord = [this](const QFont& f) {
            const QFontMetrics metrics(f);
            int widest = 0;
            for (const QString& word : m_name->text().split(u' ', Qt::SkipEmptyParts))
                widest = std::max(widest, metrics.horizontalAdvance(word));
            return widest;
        };
        while (font.pointSize() > 9 && widestWord(font) > room)
            font.setPointSize(font.pointSize() - 1);
        // Setting a font makes the label lay itself out again, so a resize that leaves the size
        // unchanged skips it.
        if (font != m_name->font())
            m_name->setFont(font);
    }

    VehicleTypeChoice m_choice;
    MaterialIconLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    bool m_selected = false;
};

} // namespace

// The column function ignores the width it is given and returns the number of choices, which keeps
// the cards in one row at any width.
VehicleTypeChooser::VehicleTypeChooser(const QString& objectName, const QList<VehicleTypeChoice>& choices, QWidget* parent)
    : FlowGrid([columns = int(choices.size())](int) { return columns; }, 10, 10, parent)
{
    setObjectName(objectName);
    QList<QWidget*> cards;
    for (const VehicleTypeChoice& choice : choices) {
        auto* card = new VehicleTypeCard(choice, this);
        // The key is captured by value, so the signal carries the identifier of this card and not
        // of the last one in the loop.
        connect(card, &TapFrame::tapped, this, [this, key = card->key()] { emit profileChosen(key); });
        cards.append(card);
    }
    setItems(cards);
    restyle();
}

void VehicleTypeChooser::setSelected(const QString& profile)
{
    // Choosing the same profile again would restyle every card for nothing.
    if (profile == m_selected)
        return;
    m_selected = profile;
    restyle();
}

void VehicleTypeChooser::restyle()
{
    for (QWidget* item : items()) {
        // The cast relies on the grid holding only the cards the constructor passed to setItems;
        // another kind of widget there would break it.
        auto* card = static_cast<VehicleTypeCard*>(item);
        card->restyle(card->key() == m_selected);
    }
}

void VehicleTypeChooser::changeEvent(QEvent* event)
{
    // The theme and the language arrive as a language change.
    if (event->type() == QEvent::LanguageChange)
        restyle();
    FlowGrid::changeEvent(event);
}

} // namespace quorvane
