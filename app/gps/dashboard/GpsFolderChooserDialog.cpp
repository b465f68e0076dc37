/*
 * Builds a column of flat buttons, one for each place a move can go, and closes the dialog as
 * accepted on the first click. The click stores the value of its button in m_chosen, which the
 * caller reads through chosen() afterwards. The buttons are also kept with their glyphs, so that a
 * change of palette can draw the icons again.
 */
#include "gps/dashboard/GpsFolderChooserDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/dashboard/GpsFolderPanelTexts.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsFolderChooserDialog::GpsFolderChooserDialog(const QString& title, bool offerUnassigned,
    const QList<GpsFolderWithVehicles>& folders, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"gpsFolderChooser"_s);
    setWindowTitle(title);
    const AppStrings& s = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    auto* heading = plainTextLabel(title, u"gpsFolderChooserTitle"_s, this);
    heading->setStyleSheet(u"font-weight: 600;"_s);
    column->addWidget(heading);
    const auto option = [&](const QString& name, const QString& text, char16_t glyph, const QString& value) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFlat(true);
        // Kept as a pair because the icon itself is drawn only in recolour(), which needs the
        // glyph again for each new theme colour.
        m_icons.append({button, glyph});
        button->setStyleSheet(u"text-align: left; padding: 6px 10px;"_s);
        connect(button, &QPushButton::clicked, this, [this, value] {
            // Stored before accept(), so the choice is already there when the accepted signal goes
            // out; a dismissed dialog leaves m_chosen without a value.
            m_chosen = value;
            accept();
        });
        column->addWidget(button);
    };
    // Unassigned stores an empty string, which still counts as a choice.
    if (offerUnassigned)
        option(u"gpsMoveTarget-unassigned"_s, s(commonTexts::unassigned), materialIcon::moveToInbox, QString());
    // A folder "North" with id "7" and 3 vehicles gives the button "gpsMoveTarget-7" reading
    // "North  (3)".
    for (const GpsFolderWithVehicles& group : folders)
        option(u"gpsMoveTarget-"_s + group.folder.id,
            group.folder.name + u"  ("_s + QString::number(group.vehicleKeys.size()) + u')', materialIcon::folder,
            group.folder.id);
    recolour();
}

void GpsFolderChooserDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The chooser can stay open across a switch of theme: its icons follow it.
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

void GpsFolderChooserDialog::recolour()
{
    const QColor ink = themeOf(this).scheme.onSurfaceVariant;
    for (const auto& [button, glyph] : std::as_const(m_icons))
        button->setIcon(materialIconOf(glyph, ink, 20));
}

} // namespace quorvane
