// The component gallery: every shared component on one page, and the shared dialogs, drawn in
// both themes, both languages, wide and compact, written to <build>/screenshots beside the
// screens' pictures. Until the settings and team screens are built, this page is the components'
// consumer.
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/AppFonts.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/ListCard.h"
#include "core/ui/StepPage.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/RichTextField.h"
#include "core/ui/ScreenState.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TableZoom.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/DateRangePresets.h"

#include "UiTestSupport.h"
#include "testing/ManualClock.h"
#include "testing/PngBytes.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Stands in for the document source that the tiles ask for. Every request completes with a null
// path and the generation stays at 0, so drawing a tile touches neither disk nor network.
class NoDocuments final : public DocumentFileSource {
public:
    QCoro::Task<QString> openDocumentFile(QString, QString) override { co_return QString(); }
    std::uint64_t cacheGeneration() const override { return 0; }
};

// Hands nothing to the system: both URL calls refuse, and an offer to save completes without
// asking the user, so no tile in the gallery can start another program or leave a file behind.
class NoOpener final : public SystemOpener {
public:
    bool canOpenUrl(const QUrl&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    Result openFile(const QString&) override { return {}; }
    QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
};

// The font is copied, made bold and set back, because QWidget::font() gives read-only access. The
// label belongs to `parent`.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// PNG bytes for the crop dialog: a 160 by 120 slate image with a 60 by 60 light square whose
// corner is at (20, 20). The square sits off centre and the image is wider than tall, so a shifted
// or stretched picture is easy to see.
QByteArray sampleImage()
{
    QImage image(160, 120, QImage::Format_ARGB32);
    image.fill(QColor(0x47, 0x55, 0x69));
    QPainter p(&image);
    p.fillRect(20, 20, 60, 60, QColor(0x7A, 0xCF, 0xD6));
    // Painting has to end before the image is read for encoding, so that no painter is still
    // active on it.
    p.end();
    return quorvane::testing::pngBytes(image);
}

// One combination of theme, language and width. The same value sets up the window and names the
// picture files, so two variants must not share a suffix or the later pictures overwrite the
// earlier ones.
struct Variant {
    bool dark;
    Language language;
    bool wide;
    // Variant{true, Language::bulgarian, false} gives "compact-dark-bg". Any language other than
    // English is written as "bg", so a third language needs its own branch here.
    QString suffix() const
    {
        return QStringLiteral("%1-%2-%3")
            .arg(wide ? QStringLiteral("wide") : QStringLiteral("compact"),
                 dark ? QStringLiteral("dark") : QStringLiteral("light"),
                 language == Language::english ? QStringLiteral("en") : QStringLiteral("bg"));
    }
};

// Makes an empty, hidden top-level window for a variant, 1024 or 420 pixels wide. Theme and
// language are attached before the window has any children, so components built below it can find
// both. The caller owns the window, and the window owns what is later parented to it.
std::unique_ptr<QWidget> galleryWindow(const Variant& v, int height)
{
    auto window = std::make_unique<QWidget>();
    const AppTheme theme = v.dark ? buildDarkTheme() : buildLightTheme();
    // The palette belongs to the whole application and outlives this window: the window made last
    // decides it. Windows alive at the same time should therefore share a theme, as the two of one
    // gallery pass do.
    QApplication::setPalette(theme.qpalette());
    applyTheme(theme, window.get());
    window->setAutoFillBackground(true);
    AppStrings::setScope(window.get(), v.language);
    window->resize(v.wide ? 1024 : 420, height);
    return window;
}

// Returns whether the picture was written. Refreshing and waiting work on the whole window that
// holds `widget`, while only `widget` itself is grabbed.
bool saveGrab(QWidget* widget, const QString& file)
{
    refreshFromScope(widget->window());
    // This check does not stop the function: a window that keeps changing fails the test, yet its
    // picture is still saved and can be looked at.
    EXPECT_TRUE(untilStill(widget->window())) << file.toStdString();
    widget->repaint();
    return widget->grab().save(QDir(screenshotDir()).filePath(file));
}

// Builds the gallery page inside `window`; returns the page, whole (beyond the scrolled view).
QWidget* buildGallery(QWidget* window, const Variant& v, Clock& clock, DocumentFileSource& docs, SystemOpener& opener)
{
    const bool en = v.language == Language::english;
    // The layout stays empty until the scroll area is added at the end. The page is filled first,
    // on its own grid.
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(window);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(14);
    const int columns = v.wide ? 2 : 1;
    int index = 0;
    // Puts a captioned cell into the next grid place, row by row. With two columns the fourth
    // component (index 3) goes to row 1, column 1; with one column it goes to row 3, column 0. The
    // widget is moved under its cell, whatever parent it was made with. Top alignment keeps a
    // short cell from being stretched to its taller neighbour.
    const auto add = [&](const QString& title, QWidget* widget) {
        auto* cell = new QWidget(page);
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(caption(title, cell));
        widget->setParent(cell);
        layout->addWidget(widget);
        grid->addWidget(cell, index / columns, index % columns, Qt::AlignTop);
        ++index;
    };

    // One text carries bold, a plain list item, a ticked check box item and an escaped "<", so a
    // single picture covers the markup the field is given here.
    auto* rich = new RichTextField(QStringLiteral("<strong>Payment within 30 days</strong>\n<li>CMR signed</li>\n"
                                                  "<li style=\"list-style-type: none;\"><input type=\"checkbox\" checked "
                                                  "disabled>Pallets exchanged</li>\nweight &lt; 5 t"), page);
    rich->setFixedHeight(110);
    add(QStringLiteral("RichTextField"), rich);

    // Fixed sample dates, not worked out from the presets or the clock. Both chips get the same
    // range and differ only in the preset, so a named preset and a custom one can be compared.
    const DateTimeRange march{localMidnight(QDate(2026, 3, 1)), localMidnight(QDate(2026, 3, 31))};
    auto* dates = new QWidget(page);
    auto* datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    datesLayout->addWidget(new DateRangePresetChip(march, DateRangePreset::last30Days, clock, dates));
    datesLayout->addWidget(new DateRangePresetChip(march, DateRangePreset::custom, clock, dates));
    datesLayout->addStretch(1);
    add(QStringLiteral("DateRangePresetChip"), dates);
    // Only the start is set; the missing end shows the field half filled.
    add(QStringLiteral("DateRangeField"), new DateRangeField(QDate(2026, 3, 2), std::nullopt, true, clock, page));
    auto* parts = new QWidget(page);
    auto* partsLayout = new QHBoxLayout(parts);
    partsLayout->setContentsMargins(0, 0, 0, 0);
    partsLayout->addWidget(new DatePartBox(QStringLiteral("17"), en ? QStringLiteral("Day") : QStringLiteral("Ден"), parts), 1);
    partsLayout->addWidget(new DatePartBox(en ? QStringLiteral("Dec") : QStringLiteral("Дек"),
                                           en ? QStringLiteral("Month") : QStringLiteral("Месец"), parts), 2);
    partsLayout->addWidget(new DatePartBox(QStringLiteral("2026"), en ? QStringLiteral("Year") : QStringLiteral("Година"), parts), 1);
    add(QStringLiteral("DatePartBox"), parts);
    // All three dates are the UTC day on which the test's clock stands, so the calendar looks the
    // same whenever the test runs.
    add(QStringLiteral("MonthCalendarPicker"),
        new MonthCalendarPicker(singleDateFirst, singleDateLast, QDate(2026, 12, 17), QDate(2026, 12, 17), QDate(2026, 12, 17), page));

    ColumnFilterMenu::Options filter;
    // The null string makes the menu draw an entry for a blank value. One of the four options is
    // selected, so both states appear in the picture.
    filter.model.options = {QStringLiteral("Sofia"), QStringLiteral("Plovdiv"), QStringLiteral("Varna"), QString()};
    filter.model.selectedValues = {QStringLiteral("Varna")};
    filter.applyLabel = en ? QStringLiteral("Apply") : QStringLiteral("Приложи");
    add(QStringLiteral("ColumnFilterMenu"), new ColumnFilterMenu(filter, page));

    auto* zoomTable = new QLabel(en ? QStringLiteral("Table text at 90 %") : QStringLiteral("Текст на таблицата 90 %"), page);
    auto* zoomBox = new QWidget(page);
    auto* zoomLayout = new QVBoxLayout(zoomBox);
    zoomLayout->setContentsMargins(0, 0, 0, 0);
    zoomLayout->addWidget(new TableZoomControl(0.9, zoomBox));
    // The region reads a constant zoom, the same 0.9 as the control above, and both callbacks drop
    // the value they get, so a gesture cannot change the page.
    zoomLayout->addWidget(new TableZoomGestureRegion(zoomTable, [] { return 0.9; },
                                                     [](double) {}, [](double) {}, zoomBox));
    add(QStringLiteral("TableZoomControl / TableZoomGestureRegion"), zoomBox);

    auto* docsBox = new QWidget(page);
    auto* docsLayout = new QVBoxLayout(docsBox);
    docsLayout->setContentsMargins(0, 0, 0, 0);
    // This long name with percent escapes, an upper-case extension and a query puts the shortening
    // of file names to the test. The two tiles must stay in this order and agree with the list in
    // expectFileNamesWhole. The first tile gets a callback and the second an empty one, so both
    // forms are drawn.
    docsLayout->addWidget(new DocumentTile(QStringLiteral("https://h/docs/%D0%A4%D0%B0%D0%BA%D1%82%D1%83%D1%80%D0%B0-2026-000123-final-version.PDF?t=1"),
                                           en ? QStringLiteral("Invoice 2026-000123") : QStringLiteral("Фактура 2026-000123"),
                                           {}, docs, opener, [] {}, docsBox));
    docsLayout->addWidget(new DocumentTile(QStringLiteral("https://h/docs/payslip.xlsx"),
                                           en ? QStringLiteral("Payslip") : QStringLiteral("Фиш за заплата"), {}, docs,
                                           opener, {}, docsBox));
    add(QStringLiteral("DocumentTile"), docsBox);

    auto* cards = new QWidget(page);
    auto* cardsLayout = new QVBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    auto* card = new ListCard({QStringLiteral("CB 1234 AB"), QStringLiteral("Volvo FH 500"),
                               en ? QStringLiteral("Next service in 1 200 km; insurance valid until 31.03.2027")
                                  : QStringLiteral("Следващо обслужване след 1 200 км; застраховка до 31.03.2027"),
                               QColor(0x2F, 0xA5, 0x6A), nullptr, nullptr},
                              cards);
    // The first card is selected and sits inside the swipe wrapper; the second is bare, unselected
    // and has an empty third text. Together they show the card's states side by side.
    card->setSelected(true);
    cardsLayout->addWidget(new SwipeActions(card, {[] {}, [] {}, QStringLiteral("?")}, cards));
    cardsLayout->addWidget(new ListCard({QStringLiteral("PB 0001 TX"), QStringLiteral("DAF XF"), QString(),
                                         QColor(0xD8, 0x94, 0x0F), nullptr, nullptr},
                                        cards));
    add(QStringLiteral("ListCard / SwipeActions"), cards);

    add(QStringLiteral("NoticeBox"),
        new NoticeBox(materialIcon::infoOutline, en ? QStringLiteral("Reports take their data from completed work orders.")
                                                    : QStringLiteral("Отчетите вземат данните от приключените поръчки."), page));
    auto* field = new QLineEdit(page);
    field->setPlaceholderText(en ? QStringLiteral("Company name") : QStringLiteral("Име на фирмата"));
    // The two fields are decorated alike except for the flag on the second, so the plain and the
    // flagged look stand next to each other.
    field->setStyleSheet(editorInputDecoration(window));
    auto* wrong = new QLineEdit(QStringLiteral("BG12345"), page);
    wrong->setStyleSheet(editorInputDecoration(window, true));
    add(QStringLiteral("FormSection / editor fields"),
        new FormSection(en ? QStringLiteral("Company") : QStringLiteral("Фирма"),
                        en ? QStringLiteral("As registered") : QStringLiteral("Както е регистрирана"), {field, wrong}, false, page));
    // The numbers 2 and 3 have to agree with the step text, which is passed separately. The page
    // is then set busy, so the picture shows that state.
    auto* step = new StepPage(en ? QStringLiteral("New vehicle") : QStringLiteral("Ново превозно средство"),
                              en ? QStringLiteral("Step 2 of 3") : QStringLiteral("Стъпка 2 от 3"),
                              new QLabel(QStringLiteral("…"), page), 2, 3, en ? QStringLiteral("Back") : QStringLiteral("Назад"),
                              en ? QStringLiteral("Next") : QStringLiteral("Напред"), page);
    step->setFixedHeight(200);
    step->setBusy(true);
    // The guard wraps the step page and takes its place in the layout below. Its first callback
    // always answers false and the other two are empty.
    auto* guarded = new UnsavedChangesGuard(step, {[] { return false; }, {}, {}}, nullptr, nullptr, page);
    auto* stepBox = new QWidget(page);
    auto* stepLayout = new QVBoxLayout(stepBox);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->addWidget(new AppBackButton({}, stepBox), 0, Qt::AlignLeft);
    stepLayout->addWidget(guarded);
    add(QStringLiteral("StepPage / AppBackButton / UnsavedChangesGuard"), stepBox);
    // The frame has no layout that could give it a height, so the height is fixed. The overlay is
    // kept in no variable and added to no layout: the frame is its parent and deletes it.
    auto* busyHost = new QFrame(page);
    busyHost->setFixedHeight(240);
    new BusyOverlay(en ? QStringLiteral("Loading work order…") : QStringLiteral("Зареждане на поръчката…"),
                    en ? QStringLiteral("Preparing the form before editing is enabled.")
                       : QStringLiteral("Подготвяне на формата преди редакция."),
                    busyHost);
    add(QStringLiteral("BusyOverlay"), busyHost);
    auto* busyMarks = new QWidget(page);
    auto* busyRow = new QHBoxLayout(busyMarks);
    busyRow->addWidget(busyBar(QStringLiteral("galleryBusyBar"), busyMarks));
    for (const int diameter : {14, 20, 32})
        busyRow->addWidget(busySpinner(QStringLiteral("galleryBusySpinner"), diameter, busyMarks));
    busyRow->addStretch(1);
    add(QStringLiteral("busyBar / busySpinner"), busyMarks);

    // The page enters the scroll area only after its grid is set and filled, as QScrollArea
    // expects a widget that already has its layout. Being resizable, the page follows the width of
    // the view, so a compact window really narrows the components. The scroll area becomes the
    // page's parent.
    auto* scroll = new QScrollArea(window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    return page;
}

// The document tiles' file names fit their place, cut or not, and still end in the file's
// extension; the tooltip names the file whole.
void expectFileNamesWhole(QWidget* page)
{
    // The window's width in a failure message tells a wide variant from a compact one.
    SCOPED_TRACE(page->window()->width());
    const QStringList files{QStringLiteral("%D0%A4%D0%B0%D0%BA%D1%82%D1%83%D1%80%D0%B0-2026-000123-final-version.PDF"),
                            QStringLiteral("payslip.xlsx")};
    const QList<QLabel*> names = page->findChildren<QLabel*>(QStringLiteral("documentTileName"));
    // Stops this function before the loop indexes `names` by the length of `files`. The test that
    // called it goes on.
    ASSERT_EQ(names.size(), files.size());
    expectLabelsWhole(page, "documentTileName");
    for (int i = 0; i < files.size(); ++i) {
        // Names and files are paired by position, in the order the tiles were built. The tooltip
        // is expected to keep the percent escapes of the address and to leave out the query
        // "?t=1".
        EXPECT_EQ(toolTipText(names[i]), files[i]);
        // Taken from the last dot on and compared with its case, so the first name must end in
        // ".PDF", even when its middle is cut.
        const QString extension = files[i].mid(files[i].lastIndexOf(u'.'));
        EXPECT_TRUE(names[i]->text().endsWith(extension)) << names[i]->text().toStdString();
    }
}

// Opens a dialog through `open`, grabs the newest dialog of the window, then closes it.
template<typename Open>
bool grabDialog(QWidget* window, Open open, const QString& file)
{
    // What opening returns is held until the dialog has closed, but it is neither awaited nor
    // read: the dialog's answer does not matter here.
    auto pending = open();
    QDialog* dialog = nullptr;
    const bool shown = eventually([&] {
        const auto dialogs = window->findChildren<QDialog*>();
        // Hidden dialogs are passed over, and of several visible ones the last in the window's
        // child order wins.
        for (QDialog* d : dialogs) {
            if (d->isVisible())
                dialog = d;
        }
        return dialog != nullptr;
    });
    // Without a dialog there is nothing to size, grab or close; the caller's check reports the
    // failure.
    if (!shown)
        return false;
    dialog->adjustSize();
    const bool saved = saveGrab(dialog, file);
    // Closing leads to the dialog's deletion, so the raw pointer must not be used after done().
    // The QPointer turns null by itself once the dialog is gone, which is what the wait below
    // looks for.
    const QPointer<QDialog> closed = dialog;
    dialog->done(0);
    // The closed dialog's deferred deletion runs before the next picture.
    EXPECT_TRUE(eventually([&] { return closed.isNull(); })) << file.toStdString();
    return saved;
}

} // namespace

TEST(ComponentGallery, EveryComponentInBothThemesLanguagesAndWidths)
{
    ensureFonts();
    // A fixed time gives the date components the same "now" in every run, so pictures from two
    // runs can be compared.
    ManualClock clock(*Instant::parseIso(QStringLiteral("2026-12-17T10:00:00Z")));
    // The widgets are given the clock, the source and the opener by reference. All three are
    // declared outside the loops so that they outlive every window made inside them.
    NoDocuments docs;
    NoOpener opener;
    // Two themes, two languages and two widths make eight variants. Each saves the gallery and
    // seven dialogs, so a full run writes 64 pictures.
    for (const bool dark : {false, true}) {
        for (const Language language : {Language::english, Language::bulgarian}) {
            for (const bool wide : {true, false}) {
                const Variant v{dark, language, wide};
                auto window = galleryWindow(v, 900);
                QWidget* page = buildGallery(window.get(), v, clock, docs, opener);
                window->show();
                // The page is grabbed rather than the window, so components below the 900 pixel
                // window are in the picture too.
                EXPECT_TRUE(saveGrab(page, QStringLiteral("component-gallery-%1.png").arg(v.suffix())));
                // Runs after the grab, which has waited for the layout to settle: how much of a
                // name is cut depends on the tile's final width.
                expectFileNamesWhole(page);

                // The dialogs get a window of their own with nothing else in it, so the search in
                // grabDialog meets only dialogs opened from here.
                auto dialogs = galleryWindow(v, 800);
                dialogs->show();
                QWidget* w = dialogs.get();
                // With the clock in December 2026 this is that month; the first two dialogs start
                // from it.
                const DateTimeRange range = dateRangeForPreset(DateRangePreset::currentMonth, clock.now());
                EXPECT_TRUE(grabDialog(w, [&] { return showDateRangePresetDialog(w, DateRangePreset::currentMonth, range, clock); },
                                       QStringLiteral("dialog-date-presets-%1.png").arg(v.suffix())));
                EXPECT_TRUE(grabDialog(w, [&] { return showCustomDateRangeDialog(w, range, clock); },
                                       QStringLiteral("dialog-custom-range-%1.png").arg(v.suffix())));
                // Texts handed in by the test, like this title, stay English in the Bulgarian
                // pictures; only what the dialog words itself can follow the window's language.
                EXPECT_TRUE(grabDialog(w, [&] { return showSingleDateDialog(w, QDate(2026, 12, 17), QStringLiteral("Due date"), clock); },
                                       QStringLiteral("dialog-single-date-%1.png").arg(v.suffix())));
                EXPECT_TRUE(grabDialog(w, [&] { return showDatePartGridDialog(w, QStringLiteral("Day"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, 2, 7); },
                                       QStringLiteral("dialog-date-part-grid-%1.png").arg(v.suffix())));
                EXPECT_TRUE(grabDialog(w, [&] { return showImageCropDialog(w, sampleImage(), true); },
                                       QStringLiteral("dialog-image-crop-%1.png").arg(v.suffix())));
                EXPECT_TRUE(grabDialog(w, [&] {
                    return showOptionPickerDialog(w, QStringLiteral("Transport reports"), QStringLiteral("From completed work orders."),
                                                  materialIcon::infoOutline, QStringLiteral("Cancel"),
                                                  {{QVariant(1), QStringLiteral("By truck"), QStringLiteral("Kilometres and revenue per truck"), materialIcon::localShipping},
                                                   {QVariant(2), QStringLiteral("By customer"), QStringLiteral("Revenue per customer"), materialIcon::people}});
                }, QStringLiteral("dialog-option-picker-%1.png").arg(v.suffix())));
                EXPECT_TRUE(grabDialog(w, [&] {
                    auto* dialog = showOpeningDocumentIndicator(w);
                    // The indicator is returned as a plain dialog pointer. Wrapped in a QPointer,
                    // the value that grabDialog holds turns null when the dialog is deleted
                    // instead of dangling.
                    return QPointer<QDialog>(dialog);
                }, QStringLiteral("dialog-opening-document-%1.png").arg(v.suffix())));
            }
        }
    }
}

// The option picker's notice is made below its dialog, so in a dark window it takes the dark
// theme's colours, not the light ones of no scope.
TEST(ComponentGallery, TheOptionPickersNoticeTakesTheDarkWindowsColours)
{
    auto window = galleryWindow(Variant{true, Language::bulgarian, true}, 800);
    window->show();
    auto pending = showOptionPickerDialog(window.get(), QStringLiteral("Transport reports"), QStringLiteral("From completed work orders."),
                                          materialIcon::infoOutline, QStringLiteral("Cancel"),
                                          {{QVariant(1), QStringLiteral("By truck"), QStringLiteral("Kilometres and revenue per truck"), materialIcon::localShipping}});
    QFrame* notice = nullptr;
    // The notice is looked up again on each try, because it may not exist yet or not be visible.
    // The assertion ends the test before a null pointer is used.
    ASSERT_TRUE(eventually([&] {
        notice = window->findChild<QFrame*>(QStringLiteral("noticeBox"));
        return notice && notice->isVisible();
    }));
    // Compares style sheet text, not pixels: the dark theme's primary colour at 30 % opacity must
    // appear in it exactly as cssColor writes it.
    EXPECT_TRUE(notice->styleSheet().contains(cssColor(withAlpha(buildDarkTheme().scheme.primary, 0.3)))) << notice->styleSheet().toStdString();
    const QPointer<QDialog> dialog = window->findChild<QDialog*>(QStringLiteral("optionPickerDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->done(0);
    // Waits for the dialog's deferred deletion, so it is gone before the window is destroyed.
    EXPECT_TRUE(eventually([&] { return dialog.isNull(); }));
}

// A spinner in a square place is a ring in the theme's primary colour with nothing in its middle
// and nothing in its corners: a bar squeezed to a square drew a filled box there, read as an empty
// tick box. It stays a busy QProgressBar to whatever looks for one.
TEST(ComponentGallery, ASquareSpinnerIsARingInTheThemesColour)
{
    for (const bool dark : {false, true}) {
        auto window = galleryWindow(Variant{dark, Language::english, true}, 200);
        auto* layout = new QVBoxLayout(window.get());
        QProgressBar* spinner = busySpinner(QStringLiteral("spinner"), 32, window.get());
        // Centring lets the spinner keep its own size instead of filling the layout, so the size
        // check below measures the spinner itself.
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        window->show();
        ASSERT_TRUE(untilLaidOut(window.get()));
        EXPECT_EQ(spinner->size(), QSize(32, 32));
        // A QProgressBar whose minimum and maximum are both 0 is in its busy state.
        EXPECT_EQ(spinner->minimum(), 0);
        EXPECT_EQ(spinner->maximum(), 0);
        // Grabbed through the window, so the places the spinner leaves unpainted show the window's
        // ground. The spinner's geometry is in the window's coordinates, because the window is its
        // parent, and it is valid only after the layout wait above.
        const QImage picture = window->grab(spinner->geometry()).toImage();
        const QColor ground = window->grab(QRect(0, 0, 1, 1)).toImage().pixelColor(0, 0);
        const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
        // The differences of the three channels are added up and must stay below 60, which leaves
        // room for blended edges. Grey 100 and grey 119 differ by 57 and count as near; grey 120
        // differs by 60 and does not.
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 60;
        };
        // Measured on the picture, not taken as 31, because a grab on a high-density screen has
        // more pixels than the widget's 32.
        const int last = picture.width() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last), QPoint(last / 2, last / 2)})
            EXPECT_TRUE(near(picture.pixelColor(corner), ground)) << (dark ? "dark " : "light ") << corner.x() << "," << corner.y();
        // Empty corners and an empty middle would also be true of a spinner that draws nothing, so
        // more than 30 pixels must come near the primary colour.
        int primary = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                primary += near(picture.pixelColor(x, y), theme.scheme.primary) ? 1 : 0;
        }
        EXPECT_GT(primary, 30) << (dark ? "dark" : "light");
    }
}
