// The note editors' action row and the two questions about unlinked notes, on the offscreen
// platform by object name, with their pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/ui/notes/NoteUnlinkedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(NoteEditorActionBarTest, CompactBelow680AndFlagsHoldActionsBack)
{
    auto window = testing::makeWindow(QSize(900, 120));
    window->show();
    QList<QString> ran;
    NoteEditorActionBar::Actions actions{
        .email = [&] { ran.append(u"email"_s); },
        .print = [&] { ran.append(u"print"_s); },
        .save = [&] { ran.append(u"save"_s); },
        .saveAndGeneratePdf = [&] { ran.append(u"pdf"_s); },
    };
    auto* bar = new NoteEditorActionBar(actions, window.get());
    bar->show();
    struct Case {
        int width;
        bool compact;
    } widths[] = {{680, false}, {679, true}, {900, false}, {320, true}};
    for (const Case& c : widths) {
        SCOPED_TRACE(c.width);
        bar->resize(c.width, 56);
        settle();
        EXPECT_EQ(bar->isCompact(), c.compact);
        auto* save = child<QPushButton>(bar, "noteSaveButton");
        EXPECT_EQ(save->text().isEmpty(), c.compact);
        EXPECT_EQ(save->toolTip(), c.compact ? u"Save"_s : QString());
    }
    for (const char* name : {"noteEmailButton", "notePrintButton", "noteSaveButton", "noteSavePdfButton"})
        click(child<QPushButton>(bar, name));
    EXPECT_EQ(ran, (QList<QString>{u"email"_s, u"print"_s, u"save"_s, u"pdf"_s}));

    struct Flags {
        bool busy, printBusy;
        bool email, print, save;
    } flags[] = {{false, false, true, true, true}, {true, false, false, false, false}, {false, true, true, false, true}};
    for (const Flags& f : flags) {
        bar->setBusy(f.busy, f.printBusy);
        EXPECT_EQ(child<QPushButton>(bar, "noteEmailButton")->isEnabled(), f.email);
        EXPECT_EQ(child<QPushButton>(bar, "notePrintButton")->isEnabled(), f.print);
        EXPECT_EQ(child<QPushButton>(bar, "noteSaveButton")->isEnabled(), f.save);
        EXPECT_EQ(child<QPushButton>(bar, "noteSavePdfButton")->isEnabled(), f.save);
    }

    actions.email = nullptr;
    NoteEditorActionBar withoutEmail(actions, window.get());
    EXPECT_EQ(withoutEmail.findChild<QPushButton*>(u"noteEmailButton"_s), nullptr) << "no e-mail action, no button";
}

TEST(NoteUnlinkedDialogsTest, AnswersFollowTheButtonsAndTextsStayPlain)
{
    auto window = testing::makeWindow(QSize(600, 400));
    window->show();
    struct Case {
        const char* button;
        std::optional<PaymentType> choice;
        bool accepted;
    } cases[] = {
        {"classifyDebitButton", PaymentType::debit, true},
        {"classifyCreditButton", PaymentType::credit, true},
        {"classifyCancelButton", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClassifyUnlinkedNoteDialog dialog(window.get());
        dialog.show();
        click(child<QPushButton>(&dialog, c.button));
        EXPECT_EQ(dialog.choice(), c.choice);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    }

    OriginalInvoiceNotFoundDialog notFound(u"<b>0000000007</b>"_s, u"credit note"_s, window.get());
    notFound.show();
    EXPECT_EQ(notFound.message(), u"Invoice <b>0000000007</b> does not exist in the app yet. This credit note will be saved as an unlinked document. Revenue/expense dashboard calculations may be wrong until the original invoice is imported or linked."_s);
    EXPECT_EQ(child<QLabel>(&notFound, "originalInvoiceNotFoundText")->textFormat(), Qt::PlainText);
    click(child<QPushButton>(&notFound, "saveUnlinkedButton"));
    EXPECT_EQ(notFound.result(), QDialog::Accepted);
    OriginalInvoiceNotFoundDialog cancelled(u"7"_s, u"debit note"_s, window.get());
    cancelled.show();
    click(child<QPushButton>(&cancelled, "notFoundCancelButton"));
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(NoteEditorWidgetsTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 400));
    window->show();
    const QDir dir(testing::screenshotDir());
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const int width : {900, 420}) {
            auto* bar = new NoteEditorActionBar({[] {}, [] {}, [] {}, [] {}}, window.get());
            bar->setAutoFillBackground(true);
            bar->setGeometry(0, 0, width, 56);
            bar->show();
            settle();
            EXPECT_TRUE(bar->grab().save(dir.filePath(u"note-action-bar-"_s + (width < 680 ? u"compact-"_s : u"wide-"_s) + suffix + u".png"_s)));
            delete bar;
        }
        {
            ClassifyUnlinkedNoteDialog dialog(window.get());
            dialog.show();
            settle();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-classify-unlinked-"_s + suffix + u".png"_s)));
        }
        {
            OriginalInvoiceNotFoundDialog dialog(u"0000000007"_s,
                suffix.endsWith(u"bg"_s) ? u"кредитно известие"_s : u"credit note"_s, window.get());
            dialog.show();
            settle();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-original-invoice-not-found-"_s + suffix + u".png"_s)));
        }
    });
}

} // namespace
} // namespace quorvane
