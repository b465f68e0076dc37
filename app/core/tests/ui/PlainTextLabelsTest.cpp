// Every label, dialog, sheet and message of the UI kit that shows a caller's text draws it as
// plain text: a name that looks like markup appears as typed. Markup is drawn only from a
// RichText, and the data put into one still appears as typed.

#include "core/ui/CompactBlocks.h"
#include "core/ui/ListCard.h"
#include "core/ui/StepPage.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/FileNameLabel.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/ui/NavigationState.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/WidePageScaffold.h"
#include "core/ui/auth/AuthFields.h"
#include "core/ui/auth/AuthWidgets.h"

#include "UiTestSupport.h"
#include "testing/AppComposition.h"
#include "testing/ManualClock.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Texts that Qt's automatic format would take for markup, or whose entity it would decode.
const QString kHostileTexts[] = {
    QStringLiteral("<b>x</b>"),
    QStringLiteral("<img src=x>"),
    QStringLiteral("&amp;"),
};

// One row of a table: `show` puts a text on screen, `labels` tells where it must then be found.
// `show` runs once for each hostile text, each time with a new window that is already visible, so
// whatever it captures by reference is shared by those runs and may still hold the text of the run
// before.
struct HelperCase {
    // Used only in the failure trace, so it may be any wording; nothing is looked up by it.
    const char* helper;
    // The labels that must show the text, by object name, anywhere in the window.
    std::vector<const char*> labels;
    // What `show` creates must still exist after it returns, because the labels are looked for
    // only then. Locals of the lambda are gone by that time.
    std::function<void(QWidget* window, const QString& text)> show;
};

// Runs each case with each text in a window of its own, then `check`s what it shows there.
void runEachWithEveryText(const std::vector<HelperCase>& cases,
                          const std::function<void(const HelperCase&, QWidget* window, const QString& text)>& check)
{
    // Each pair of case and text gets its own window, so a dialog or message left by one run
    // cannot be found by the next. With three texts, a table of four cases makes twelve windows.
    for (const HelperCase& c : cases) {
        for (const QString& text : kHostileTexts) {
            // The first operand is made a std::string because two C strings cannot be joined with
            // `+`. A trace reads, for example, "NoticeBox with &amp;".
            SCOPED_TRACE(std::string(c.helper) + " with " + text.toStdString());
            auto window = makeWindow();
            // Shown before the case runs, so the helpers under test work on a visible window, and
            // titles that wait for a width can get one.
            window->show();
            c.show(window.get(), text);
            check(c, window.get(), text);
            // Must come while the window is still alive; the unique_ptr destroys it at the end of
            // this round. A failed ASSERT inside `check` leaves only that callback, so this line
            // still runs and the next text gets its turn.
            closeOpenSurfaces(window.get());
        }
    }
}

// Puts a widget into the window and returns the same pointer, so that a call can be chained, as
// with setObjectName below. Adding it to the layout makes the window its parent, which is why the
// cases can create widgets with a bare `new` and never delete them.
QWidget* inLayout(QWidget* window, QWidget* widget)
{
    // The layout is made on the first call only: Qt refuses a second layout on a widget that
    // already has one.
    if (!window->layout())
        new QVBoxLayout(window);
    window->layout()->addWidget(widget);
    return widget;
}

} // namespace

TEST(PlainTextLabels, EveryHelperDrawsTheCallersTextAsTyped)
{
    // The clock and the navigation state are captured by reference in the table below, so they are
    // declared before it. They also outlive each window, since the windows live only for one round
    // of the runner.
    ManualClock clock;
    quorvane::testing::AppNavigationState navigation;
    const std::vector<HelperCase> cases = {
        {"plainTextLabel", {"label"}, [](QWidget* window, const QString& text) {
             inLayout(window, plainTextLabel(text))->setObjectName(QStringLiteral("label"));
         }},
        {"plainTextLabel with a name", {"named"}, [](QWidget* window, const QString& text) {
             // The name goes in through the helper's own parameter here, so this row also fails if
             // the helper does not pass it on to the label.
             inLayout(window, plainTextLabel(text, QStringLiteral("named"), nullptr));
         }},
        {"setLabelText on a label that showed markup", {"label"}, [](QWidget* window, const QString& text) {
             // The label starts out rich on purpose. If setLabelText replaced only the text and
             // left the format, `<b>x</b>` would be drawn as a bold x; the checks of format and
             // shown text both catch that.
             QLabel* label = richTextLabel(RichText::fromHtml(QStringLiteral("<i>before</i>")));
             label->setObjectName(QStringLiteral("label"));
             inLayout(window, label);
             setLabelText(label, text);
         }},
        {"showConfirmDialog", {"confirmSheetMessage", "bottomSheetTitle"}, [](QWidget* window, const QString& text) {
             // Title and message get the same text, so one call covers both labels. `ask` goes out
             // of scope when the lambda returns, before the labels are checked, so the dialog has
             // to stay open without it.
             auto ask = showConfirmDialog(window, text, text, QStringLiteral("Delete"));
         }},
        {"AppBottomSheet title", {"bottomSheetTitle"}, [](QWidget* window, const QString& text) {
             AppBottomSheet::Options options;
             options.title = text;
             auto sheet = showAppBottomSheet(window, new QWidget, options);
         }},
        {"MessageHost::showMessage", {"snackMessageText"}, [&clock](QWidget* window, const QString& text) {
             (new MessageHost(window, clock))->showMessage(text);
         }},
        {"showSnackMessage", {"snackMessageText"}, [&clock](QWidget* window, const QString& text) {
             // The host is given the window but not passed on: showSnackMessage receives only the
             // window and has to reach the host through it. Without this line there would be no
             // host in the new window.
             new MessageHost(window, clock);
             showSnackMessage(window, text);
         }},
        {"showErrorSnackMessage", {"snackMessageText"}, [&clock](QWidget* window, const QString& text) {
             new MessageHost(window, clock);
             showErrorSnackMessage(window, text);
         }},
        {"showBlockingProgressDialog", {"blockingProgressDialogMessage"}, [](QWidget* window, const QString& text) {
             showBlockingProgressDialog(window, text);
         }},
        {"showLoadingDialog", {"loadingDialogMessage"}, [](QWidget* window, const QString& text) {
             showLoadingDialog(window, text);
         }},
        {"NoticeBox", {"noticeBoxText"}, [](QWidget* window, const QString& text) {
             inLayout(window, new NoticeBox(u'i', text));
         }},
        {"showOptionPickerDialog", {"optionPickerTitle", "noticeBoxText", "pickerOptionTitle", "pickerOptionDescription"},
         [](QWidget* window, const QString& text) {
             // The text is passed for the dialog and again inside its single option, so this one
             // call fills all four labels of the row.
             auto pick = showOptionPickerDialog(window, text, text, u'i', QStringLiteral("Cancel"),
                                                {PickerOption{1, text, text, u'i'}});
         }},
        {"ListCard", {"listCardTitle", "listCardSubtitle", "listCardDetail"}, [](QWidget* window, const QString& text) {
             inLayout(window, new ListCard({text, text, text, Qt::blue}));
         }},
        {"SwipeActions confirmation", {"swipeConfirmMessage"}, [](QWidget* window, const QString& text) {
             auto* swipe = new SwipeActions(new QWidget, {[] {}, {}, text});
             inLayout(window, swipe);
             // The confirmation is what is tested, so the swipe is completed by hand once the
             // widget sits in the window. As with the dialogs, the returned value is dropped
             // before the check.
             auto done = swipe->completeSwipe(true);
         }},
        {"StepPage", {"stepPageTitle", "stepPageSubtitle"}, [](QWidget* window, const QString& text) {
             inLayout(window, new StepPage(text, text, new QWidget, 1, 3, QStringLiteral("Back"), QStringLiteral("Next")));
         }},
        {"FormSection", {"formSectionTitle", "formSectionSubtitle"}, [](QWidget* window, const QString& text) {
             inLayout(window, new FormSection(text, text, {}));
         }},
        {"BusyOverlay", {"busyOverlayTitle", "busyOverlaySubtitle"}, [](QWidget* window, const QString& text) {
             (new BusyOverlay(QStringLiteral("Saving"), QStringLiteral("Wait"), window))->setTexts(text, text);
         }},
        {"showImportProgressDialog", {"importProgressTitle", "importProgressMessage", "importProgressDetail"},
         [](QWidget* window, const QString& text) {
             // Made on the heap and handed the window, so that it is still there when the check
             // runs. A local notifier would be destroyed at the closing brace while the dialog is
             // still open.
             auto* notifier = new ImportProgressNotifier({text, text, text}, window);
             showImportProgressDialog(window, *notifier);
         }},
        {"showSingleDateDialog", {"dateDialogTitle"}, [&clock](QWidget* window, const QString& text) {
             // Both the chosen day and the clock come from the test, so the result does not depend
             // on the day it is run.
             auto day = showSingleDateDialog(window, QDate(2025, 3, 1), text, clock);
         }},
        {"showDatePartGridDialog", {"dateDialogTitle"}, [](QWidget* window, const QString& text) {
             auto part = showDatePartGridDialog(window, text, {QStringLiteral("2025")}, 0, 4);
         }},
        {"DatePartBox", {"datePartValue", "datePartLabel"}, [](QWidget* window, const QString& text) {
             inLayout(window, new DatePartBox(text, text));
         }},
        {"showMultiValuePicker", {"multiValuePickerTitle"}, [](QWidget* window, const QString& text) {
             auto chosen = showMultiValuePicker(window, text, {text}, {});
         }},
        {"MultiValueFilterField", {"filterLabel", "filterValues"}, [](QWidget* window, const QString& text) {
             inLayout(window, new MultiValueFilterField(QStringLiteral("filter"), u'i', text, {text}, {text}, {}));
         }},
        {"CompactPageScaffold title", {"compactPageTitle"}, [](QWidget* window, const QString& text) {
             CompactPageScaffold::Options options;
             options.body = new QWidget;
             options.title = text;
             inLayout(window, new CompactPageScaffold(options, nullptr, nullptr));
         }},
        {"WidePageScaffold title", {"widePageTitle"}, [](QWidget* window, const QString& text) {
             // The title's object name is an argument of this scaffold, so the name looked up is
             // the one given here; the compact scaffold above is not told one.
             inLayout(window, new WidePageScaffold({new QWidget, text, QStringLiteral("widePageTitle"), {}}, nullptr, nullptr));
         }},
        {"VersionTag", {"versionTagLabel"}, [&navigation](QWidget* window, const QString& text) {
             // The navigation state is shared by all three runs, so the label is set anew before
             // the tag is built; otherwise the tag would start with the text of the run before.
             navigation.setVersionLabel(text);
             inLayout(window, new VersionTag(navigation, true));
         }},
        {"LabeledField error", {"authFieldError"}, [](QWidget* window, const QString& text) {
             auto* edit = new QLineEdit;
             edit->setObjectName(QStringLiteral("authField"));
             auto* field = new LabeledField(edit);
             inLayout(window, field);
             // The error is set after the field is in the window, so a label that is created or
             // filled only at this point is covered too.
             field->setError(text);
         }},
        {"AuthStatusPanel", {"authStatusTitle", "authStatusMessage", "authStatusHint"}, [](QWidget* window, const QString& text) {
             auto* panel = new AuthStatusPanel;
             inLayout(window, panel);
             panel->setContent(text, text, text, Qt::red);
         }},
    };

    // For each name the check first waits for the text, then looks at how it is drawn. The wait is
    // needed because some labels get their text only after the events of showing and layout have
    // been handled.
    runEachWithEveryText(cases, [](const HelperCase& c, QWidget* window, const QString& text) {
        for (const char* name : c.labels) {
            SCOPED_TRACE(name);
            QLabel* label = nullptr;
            // Elided titles take their text once they have a width.
            EXPECT_TRUE(eventually([&] {
                // The search is repeated on each attempt, as the label may not exist yet. `label`
                // keeps the last result, so if the label is there with the wrong text, the format
                // is still checked below and the failure says more. Names are matched at any
                // depth, and only the first match is looked at.
                label = window->findChild<QLabel*>(QString::fromLatin1(name));
                return label && label->text() == text;
            }, 2000));
            // The wait has already recorded a failure here; going on avoids a null pointer and
            // still checks the remaining names.
            if (!label)
                continue;
            // Equal text alone proves little: QLabel::text() returns the string as it was set,
            // even when the label's automatic format would draw it as markup. So the format is
            // checked as well, and then the text as it appears.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            EXPECT_EQ(shownText(label), text);
        }
    });
}

TEST(PlainTextLabels, MarkupComesOnlyFromRichTextAndKeepsItsDataAsTyped)
{
    ManualClock clock;
    // The counterpart of the table above: the caller's text is put into a bold template, and the
    // template must work as markup while the text does not. For `&amp;` to appear as typed, the
    // markup handed to Qt has to contain `&amp;amp;`.
    const std::vector<HelperCase> cases = {
        {"richTextLabel", {"label"}, [](QWidget* window, const QString& text) {
             // The template becomes a RichText first and the text is filled in afterwards. Joined
             // in before fromHtml, the text would be part of the markup itself.
             inLayout(window, richTextLabel(RichText::fromHtml(QStringLiteral("<b>%1</b>")).arg(text)))
                 ->setObjectName(QStringLiteral("label"));
         }},
        {"setLabelText on a plain label", {"label"}, [](QWidget* window, const QString& text) {
             // The reverse of the earlier row: the label starts plain, so setLabelText has to
             // switch the format to rich. If it did not, the tags would be visible.
             QLabel* label = plainTextLabel(QStringLiteral("before"));
             label->setObjectName(QStringLiteral("label"));
             inLayout(window, label);
             setLabelText(label, RichText::fromHtml(QStringLiteral("<b>%1</b>")).arg(text));
         }},
        {"showConfirmDialog", {"confirmSheetMessage"}, [](QWidget* window, const QString& text) {
             // Only the message is rich here. The title is a fixed plain string, so the row names
             // just the message label.
             auto ask = showConfirmDialog(window, QStringLiteral("Delete"), RichText::fromHtml(QStringLiteral("<b>%1</b>")).arg(text),
                                          QStringLiteral("Delete"));
         }},
        {"MessageHost::showMessage", {"snackMessageText"}, [&clock](QWidget* window, const QString& text) {
             (new MessageHost(window, clock))->showMessage(RichText::fromHtml(QStringLiteral("<b>%1</b>")).arg(text));
         }},
    };
    runEachWithEveryText(cases, [](const HelperCase& c, QWidget* window, const QString& text) {
        // Only the first name of a row is used, and there is no waiting: the label must exist as
        // soon as `show` returns. A row with several labels, or with one that is filled later,
        // would need the waiting check of the test above.
        QLabel* label = window->findChild<QLabel*>(QString::fromLatin1(c.labels.front()));
        // An ASSERT in a lambda returns from the lambda alone, which protects the lines below from
        // a null label without ending the test.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::RichText);
        EXPECT_EQ(shownText(label), text);
        // For the text `<b>x</b>` the opening tag found here has to be the template's. If the
        // whole string had been escaped, it would begin with `&lt;b` instead.
        EXPECT_TRUE(label->text().startsWith(u"<b>")) << "the program's own markup stays markup";
    });
}

TEST(PlainTextLabels, APlainMessageAfterARichOneIsPlainAgain)
{
    ManualClock clock;
    auto window = makeWindow();
    auto* host = new MessageHost(window.get(), clock);
    window->show();
    host->showMessage(RichText::fromHtml(QStringLiteral("<b>Saved</b>")));
    // Given while the first message is still up, so it has to wait its turn. That the label is
    // still rich a few lines below shows that the waiting message has not touched it.
    host->showMessage(QStringLiteral("<b>x</b> deleted"));
    auto* label = child<QLabel>(host, "snackMessageText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    // Ends the first message and brings up the second at once, with no events processed in
    // between.
    host->dismissCurrent();
    EXPECT_EQ(host->currentText(), QStringLiteral("<b>x</b> deleted"));
    // `label` was fetched before the change, so the host must reuse the same label and reset its
    // format, not only its text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(shownText(label), QStringLiteral("<b>x</b> deleted"));
}

// A tooltip of a caller's text reads as typed: Qt draws a tooltip that looks like markup as rich
// text, so the text goes there as rich text saying exactly it.
TEST(PlainTextLabels, TooltipsOfACallersTextReadAsTyped)
{
    // Passes a tip through a real widget and gives back the text a reader would see. The string is
    // returned by value, so it outlives the holder.
    const auto read = [](const QString& tip) {
        QWidget holder;
        holder.setToolTip(tip);
        return toolTipText(&holder);
    };
    for (const QString& text : kHostileTexts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(read(plainToolTip(text)), text);
        // An elided label (a suggestion row's title or subtitle) says its whole text so, cut or not.
        for (const int lines : {1, 2}) {
            // At 40 pixels the tail cannot fit, so the label has to cut its text, and the tooltip
            // is the place where the whole of it can still be read.
            ElidedLabel label(text + u" and a long tail that does not fit"_qs, lines);
            label.resize(40, 40);
            EXPECT_EQ(toolTipText(&label), text + u" and a long tail that does not fit"_qs) << lines << " lines";
        }
        FileNameLabel name(text + u" and a long tail.pdf"_qs, {}, nullptr);
        name.resize(60, 20);
        EXPECT_EQ(toolTipText(&name), text + u" and a long tail.pdf"_qs) << "a cut file name";
        EXPECT_EQ(name.textFormat(), Qt::PlainText);
    }
    // Rich text treats a bare line break as a space, so turning a tip into rich text has to carry
    // its line breaks over in another form.
    EXPECT_EQ(read(plainToolTip(u"two\nlines"_qs)), u"two\nlines"_qs) << "line breaks kept";
    // An empty tip must not be wrapped in markup: the result would no longer be empty, and Qt
    // would take it for a tooltip to show.
    EXPECT_EQ(plainToolTip(QString()), QString()) << "no tooltip stays none";
}

// A file name cut to its place keeps its extension whole and gives up the middle of the rest; one
// without an extension (no dot, or only a leading one) loses its middle; one that fits stays whole;
// where the extension itself does not fit, the name's end stays in view.
TEST(PlainTextLabels, AFileNameCutToItsWidthKeepsItsExtension)
{
    // Comes before the metrics are taken, so that the widths are measured with the fonts the test
    // runs with.
    ensureFonts();
    const QFontMetrics metrics(QApplication::font());
    // The single character U+2026, not three dots. One name in the table already contains three
    // dots, and those must not count as a cut.
    const QString ellipsis(QChar(0x2026));
    const struct {
        const char* name;
        // The width as a share of what the whole name needs.
        double share;
        // What must still be in view at the end. Only the last suffix counts as the extension, so
        // `archive.tar.gz` has to keep `.gz`. A row without an extension, or with one too long to
        // fit, asks just for the last letter of the name.
        const char* endsWith;
        bool cut;
    } cases[] = {
        {"payslip.xlsx", 1.0, "payslip.xlsx", false},
        {"%D0%A4%D0%B0%D0...ersion.PDF", 0.6, ".PDF", true},
        {"Frachtbrief Sofia - Varna 2026-000123 signed.pdf", 0.4, ".pdf", true},
        {"archive.tar.gz", 0.7, ".gz", true},
        {"README-of-the-whole-project", 0.5, "t", true},
        {".configuration-of-the-whole-project", 0.5, "t", true},
        {"a.averyveryverylongextension", 0.3, "n", true},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(name.toStdString());
        // Widths are shares of the measured name, so the rows hold for whatever font is in use. A
        // name 300 pixels wide with a share of 0.4 gets 120. The cast rounds down, and a share of
        // 1.0 gives the exact width, at which nothing may be cut.
        const int width = int(metrics.horizontalAdvance(name) * c.share);
        const QString shown = elideFileName(name, metrics, width);
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.endsWith))) << shown.toStdString();
        EXPECT_EQ(shown.contains(ellipsis), c.cut) << shown.toStdString();
        // Leaves out the row with share 0.3, whose extension alone is too wide: there only the end
        // of the name is promised. The uncut row is already covered by the checks above.
        if (c.cut && c.share >= 0.4) {
            EXPECT_EQ(shown.front(), name.front()) << "the start stays too: " << shown.toStdString();
        }
    }

    // The label follows its width.
    FileNameLabel label(u"Frachtbrief Sofia - Varna 2026-000123 signed.pdf"_qs, {}, nullptr);
    // Shown before it is resized: a visible widget gets its resize event at once, a hidden one
    // only when it is next shown. That is why the text can be checked straight after each resize.
    label.show();
    label.resize(90, 20);
    EXPECT_TRUE(label.text().endsWith(u".pdf"_qs)) << label.text().toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 90);
    // Widening must bring the whole name back, so the label has to cut from the full name each
    // time and not from the text it cut before.
    label.resize(2000, 20);
    EXPECT_EQ(label.text(), u"Frachtbrief Sofia - Varna 2026-000123 signed.pdf"_qs);
}
