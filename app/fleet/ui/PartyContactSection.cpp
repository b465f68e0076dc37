/*
 * Lets a user pick a party's contact or type its name, phone and email, and reports both through
 * signals without storing the typed texts elsewhere. The owner passes in the contacts, the loading
 * and unsaved flags and the field texts; the setters for the list and flags end in refresh(),
 * which decides what is visible. A private widget places the labelled fields by hand from the
 * width it gets, and reports the height this takes so that the surrounding layout can follow.
 * Signals come from user actions, so values set by the owner are not echoed back.
 */
#include "fleet/ui/PartyContactSection.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/PartyContactLayout.h"

#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The same in both languages.
const QString kNoContact = u"-- None --"_qs;
// Text of the picker's first row while the contact is unsaved; it replaces kNoContact there.
constexpr TextPair kImportedContact{"Imported contact (not saved)", "Внесен контакт (не е запазен)"};

} // namespace

// The four labelled fields, placed by the width they get (see partyContactFieldLayout); the
// height follows the width so the section takes exactly the lines it needs.
class PartyContactFields : public QWidget {
public:
    // The height-for-width flag in the policy makes the parent layout ask heightForWidth() instead
    // of relying on the size hint alone.
    explicit PartyContactFields(QWidget* parent) : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Wraps a field and its label in a box and takes over the field. The key must be one that
    // partyContactFieldLayout() returns, since arrange() looks boxes up by it, and the label is
    // named key plus "-label" for retranslate() to find.
    void addBox(const QString& key, QWidget* field)
    {
        auto* box = new QWidget(this);
        box->setObjectName(key);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* label = new QLabel(box);
        label->setObjectName(key + u"-label"_qs);
        label->setTextFormat(Qt::PlainText);
        // The label's text does not count towards the box's preferred width; the field decides
        // that.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(label);
        field->setParent(box);
        layout->addWidget(field);
        m_boxes.insert(key, box);
    }

    // Places the boxes at once, because showing or hiding the picker need not change the width and
    // so may bring no resize event. updateGeometry() then has the parent layout ask for the new
    // height.
    void setPickerShown(bool shown)
    {
        m_pickerShown = shown;
        arrange(width(), true);
        updateGeometry();
    }

    // A font of 14 pixels counts as 1: 21 pixels gives 1.5, while 7 pixels still gives 1 because
    // of the lower bound.
    double textScale() const { return std::max(1.0, QFontInfo(font()).pixelSize() / 14.0); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override
    {
        // Before the widget has a width, 800 stands in, so that the first hint has a usable
        // height.
        const int w = width() > 0 ? width() : 800;
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width(), true);
    }

private:
    // Walks the boxes line by line and returns the total height. With place false it only
    // measures, so heightForWidth() moves nothing; with place true it also shows or hides the
    // picker and sets the geometry. Both use the same sums, so the height asked for matches the
    // one used.
    int arrange(int width, bool place) const
    {
        if (width <= 0)
            return 0;
        const QList<PartyContactFieldBox> boxes = partyContactFieldLayout(width, textScale(), m_pickerShown);
        if (place)
            m_boxes.value(u"contact-selector"_qs)->setVisible(m_pickerShown);
        int y = 0;
        int line = 0;
        int lineHeight = 0;
        for (const PartyContactFieldBox& box : boxes) {
            QWidget* widget = m_boxes.value(box.key);
            if (box.line != line) {
                y += lineHeight + int(kPartyContactGap);
                line = box.line;
                lineHeight = 0;
            }
            const int h = widget->sizeHint().height();
            lineHeight = std::max(lineHeight, h);
            // Both edges are rounded and the width is their difference. A box at 100.4 that is
            // 200.4 wide runs from 100 to 301, so a neighbour starting at 300.8 meets it exactly;
            // rounding the width alone would leave a pixel between them.
            if (place)
                widget->setGeometry(int(std::round(box.x)), y, int(std::round(box.x + box.width)) - int(std::round(box.x)), h);
        }
        // The last line's height has not been added to y yet, as that happens when a next line
        // begins.
        return y + lineHeight;
    }

    QHash<QString, QWidget*> m_boxes;
    bool m_pickerShown = false;
};

PartyContactSection::PartyContactSection(Texts texts, QWidget* parent) : QWidget(parent), m_texts(texts)
{
    setObjectName(u"partyContactSection"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = plainTextLabel(this);
    m_icon->setObjectName(u"partyContactIcon"_qs);
    header->addWidget(m_icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(u"partyContactTitle"_qs);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    header->addWidget(m_title, 1);
    layout->addLayout(header);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"partyContactLoading"_qs);
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(2);
    layout->addWidget(m_progress);

    m_emptyNote = new QLabel(this);
    m_emptyNote->setObjectName(u"partyContactEmptyNote"_qs);
    m_emptyNote->setWordWrap(true);
    m_emptyNote->setTextFormat(Qt::PlainText);
    layout->addWidget(m_emptyNote);

    m_fields = new PartyContactFields(this);
    // The picker and the line edits are made without a parent; addBox() places each in its box.
    m_picker = new QComboBox;
    m_picker->setObjectName(u"partyContactPicker"_qs);
    m_name = new QLineEdit;
    m_name->setObjectName(u"partyContactName"_qs);
    m_phone = new QLineEdit;
    m_phone->setObjectName(u"partyContactPhone"_qs);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new QLineEdit;
    m_email->setObjectName(u"partyContactEmail"_qs);
    m_fields->addBox(u"contact-selector"_qs, m_picker);
    m_fields->addBox(u"contact-name"_qs, m_name);
    m_fields->addBox(u"contact-phone"_qs, m_phone);
    m_fields->addBox(u"contact-email"_qs, m_email);
    layout->addWidget(m_fields);

    // activated comes from the user's choice and not from setCurrentIndex(), so refilling the
    // picker selects nothing on the owner's behalf. Row 0 is the "none" or imported row and clears
    // the contact.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index <= 0) {
            emit contactCleared();
            return;
        }
        // The row holds just the id; the full record is looked up in m_contacts, and nothing is
        // emitted if no contact has that id.
        const QString id = m_picker->itemData(index).toString();
        for (const CustomerContractor& contact : m_contacts) {
            if (contact.id == id) {
                emit contactSelected(contact);
                return;
            }
        }
    });
    // textEdited is emitted for user edits but not for setText(), so setContactTexts() does not
    // report its own changes.
    connect(m_name, &QLineEdit::textEdited, this, &PartyContactSection::nameChanged);
    // Typed or pasted characters other than digits, blanks, "+", "-", "(" and ")" are dropped one
    // by one (a validator would refuse a whole pasted number for one stray letter).
    connect(m_phone, &QLineEdit::textEdited, this, [this](const QString& text) {
        static const QRegularExpression refused(u"[^\\d\\s+\\-()]"_qs);
        QString kept = text;
        kept.remove(refused);
        if (kept != text) {
            const int cursor = m_phone->cursorPosition();
            // setText() moves the cursor to the end, so its place is worked out first. For "12a34"
            // with the cursor after the "a", the left part shrinks from 3 characters to 2, one was
            // dropped, and the cursor goes back to 2.
            const int droppedBefore = int(text.left(cursor).size() - QString(text.left(cursor)).remove(refused).size());
            m_phone->setText(kept);
            m_phone->setCursorPosition(cursor - droppedBefore);
        }
        // Sent after the filtering, so listeners receive the cleaned number and not the raw input.
        emit phoneChanged(kept);
    });
    connect(m_email, &QLineEdit::textEdited, this, &PartyContactSection::emailChanged);

    // Fonts and styles come first, because refresh() places the boxes by size hints that depend on
    // them.
    retranslate();
    refresh();
}

void PartyContactSection::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

// Of contacts with the same id the first is kept: ids a, b, a leave two rows. A selected id that
// is not in the list leaves the picker on row 0.
void PartyContactSection::setContacts(const QList<CustomerContractor>& contacts, const std::optional<QString>& selectedContactId)
{
    m_contacts.clear();
    QSet<QString> seen;
    for (const CustomerContractor& contact : contacts) {
        if (!seen.contains(contact.id)) {
            seen.insert(contact.id);
            m_contacts.append(contact);
        }
    }
    m_selectedId = selectedContactId;
    fillPicker();
    refresh();
}

// The first row's text depends on this flag, so the picker is refilled; the selected id is kept
// and chosen again.
void PartyContactSection::setUnsavedContact(bool unsaved)
{
    m_unsaved = unsaved;
    fillPicker();
    refresh();
}

// A text that is already there is not set again, since setText() would throw the cursor to the end
// and clear the undo history. This lets the owner pass a typed value straight back while the user
// is still typing.
void PartyContactSection::setContactTexts(const QString& name, const QString& phone, const QString& email)
{
    if (m_name->text() != name)
        m_name->setText(name);
    if (m_phone->text() != phone)
        m_phone->setText(phone);
    if (m_email->text() != email)
        m_email->setText(email);
}

void PartyContactSection::fillPicker()
{
    // Clearing and filling a combo box changes its current index; the blocker keeps these steps
    // from being signalled as changes.
    const QSignalBlocker block(m_picker);
    m_picker->clear();
    m_picker->addItem(m_unsaved ? AppStrings::of(this)(kImportedContact) : kNoContact);
    int selected = 0;
    for (const CustomerContractor& contact : m_contacts) {
        m_picker->addItem(contact.contractorName, contact.id);
        // The row just added is the last one, so its index is count minus 1: with contacts A and B
        // and B selected, the count is 3 and the index 2. Row 0 carries no id and stays chosen if
        // nothing matches.
        if (m_selectedId && contact.id == *m_selectedId)
            selected = m_picker->count() - 1;
    }
    m_picker->setCurrentIndex(selected);
}

void PartyContactSection::refresh()
{
    m_progress->setVisible(m_loading);
    // The note waits for loading to end, so an empty list is not announced while contacts may
    // still arrive.
    m_emptyNote->setVisible(!m_loading && m_contacts.isEmpty());
    m_fields->setPickerShown(partyContactPickerShown(m_loading, !m_contacts.isEmpty(), m_unsaved));
}

void PartyContactSection::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_icon->setPixmap(materialIconOf(materialIcon::contacts, theme.scheme.primary, 20).pixmap(20, 20));
    m_title->setText(strings(m_texts.title));
    m_emptyNote->setText(strings(m_texts.emptyNote));
    QFont noteFont = font();
    noteFont.setItalic(true);
    // One pixel smaller than the widget's font but not below 10: 13 becomes 12, and 10 stays 10.
    noteFont.setPixelSize(std::max(10, QFontInfo(font()).pixelSize() - 1));
    m_emptyNote->setFont(noteFont);
    const QString noteStyle = u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant));
    // Setting a style sheet makes Qt restyle the widget, so an unchanged one is skipped; the same
    // holds for the fields below.
    if (m_emptyNote->styleSheet() != noteStyle)
        m_emptyNote->setStyleSheet(noteStyle);

    const QFont fieldLabel = labelFont(this);
    // The keys repeat those given to addBox(); a key without a matching label is passed over.
    const struct {
        const char* key;
        TextPair label;
    } labels[] = {{"contact-selector", m_texts.pickerHint}, {"contact-name", m_texts.nameLabel},
        {"contact-phone", commonTexts::phoneNumber}, {"contact-email", commonTexts::emailAddress}};
    for (const auto& entry : labels) {
        if (auto* label = m_fields->findChild<QLabel*>(QString::fromLatin1(entry.key) + u"-label"_qs)) {
            label->setText(strings(entry.label));
            label->setFont(fieldLabel);
        }
    }
    m_name->setPlaceholderText(strings(m_texts.nameHint));
    m_phone->setPlaceholderText(strings(commonTexts::enterPhoneNumber));
    m_email->setPlaceholderText(strings(commonTexts::enterEmailAddress));
    const QString fieldStyle = editorInputDecoration(this);
    for (QLineEdit* field : {m_name, m_phone, m_email}) {
        if (field->styleSheet() != fieldStyle)
            field->setStyleSheet(fieldStyle);
    }
    // Measured after the style sheet is applied, since that can change a line edit's height; the
    // picker is then at least as tall as the text fields beside it.
    m_picker->setMinimumHeight(m_name->sizeHint().height());
}

void PartyContactSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Colours are written into the icon's pixmap and the style sheets, which do not follow the
    // palette by themselves, so a palette change needs the same renewal as a language change.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

} // namespace quorvane
