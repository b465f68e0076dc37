// The "Attach Files" dialog on the offscreen platform, by object name: the free label and the
// document names with "Custom name…", the share switch, drops of folders and files, the size
// limit of chosen files, deferred files read again, the failure messages, and pictures in both
// themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "documents/api/AttachmentFiles.h"
#include "documents/ui/AttachDropZone.h"
#include "documents/ui/AttachFilesDialogBody.h"
#include "documents/ui/AttachFilesDialogs.h"
#include "core/runtime/AppErrors.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;

// Returns the path of a file of exactly `size` bytes. Truncate lets a second call with the same
// name replace the content, which the deferred case uses to change a file between two reads. The
// QFile closes as the function returns, so the caller finds the bytes on disk.
QString writeFile(const testing::TempDir& dir, const QString& name, qsizetype size)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content starts as its type's does: a file is taken by its content as well as its name.
    const QString suffix = QFileInfo(name).suffix().toLower();
    // The suffix is in lower case by now, so "b.PNG" and "scan.JPG" get their signature too. Other
    // types, such as exe, csv or webp, start from nothing and hold filler only.
    QByteArray content = suffix == u"pdf"_s ? QByteArray("%PDF-1.4 ")
        : suffix == u"png"_s                ? QByteArray("\x89PNG\r\n\x1a\n", 8)
        : suffix == u"jpg"_s                ? QByteArray("\xff\xd8\xff", 3)
                                            : QByteArray();
    // Cutting the signature to `size` first keeps the filler's length from going negative. "a.pdf"
    // with 10 bytes gets the 9 of "%PDF-1.4 " and one 'x'; "b.PNG" with 20 gets 8 and twelve.
    content = content.left(size);
    content.append(QByteArray(size - content.size(), 'x'));
    file.write(content);
    return path;
}

// Stands in for the file picker: the chooser answers with fixed paths and shows nothing.
// `offered`, when given, receives the extensions the dialog asked for, so the list it points to
// must outlive the chooser's call.
AttachmentChooser chooserOf(QStringList answer, QStringList* offered = nullptr)
{
    // The captures live in the closure and not in the coroutine's frame. The body never suspends
    // before its co_return, so it has finished with them by the time the call returns.
    return [answer, offered](QStringList extensions, bool) -> QCoro::Task<QStringList> {
        if (offered)
            *offered = extensions;
        co_return answer;
    };
}

// One choice with a label key and one without. The steps in the first test count on this order:
// they stand at indexes 1 and 2 of the combo box, after the entry for the file's own name.
QList<AttachmentLabelChoice> choices()
{
    return {{u"preset:cmr_consignment_note"_s, u"CMR consignment note"_s, u"CMR consignment note"_s, u"cmr_consignment_note"_s},
        {u"saved:signed pod"_s, u"Signed POD"_s, u"Signed POD"_s, std::nullopt}};
}

void drop(QWidget* zone, const QStringList& paths)
{
    testing::dropLocalFiles(zone, paths);
}

TEST(AttachFilesDialog, NamingChoicesAndTheFreeLabel)
{
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();

    // Without choices: one free label, blanks give none, no share switch.
    AttachFilesOptions free;
    // `free` is the base of the options below: `named` copies it and `fixed` copies `named`, so a
    // field changed here reaches all three dialogs.
    free.targetName = u"invoice 17"_s;
    free.labelHint = u"e.g., Contract"_s;
    AttachFilesDialogBody plain(free, window.get());
    EXPECT_EQ(child<QLabel>(&plain, "workOrderAttachExplanation")->text(),
        u"Choose one or more files to attach to invoice 17, or open your scanner app first."_s);
    EXPECT_EQ(child<QLabel>(&plain, "workOrderAttachLabelTitle")->text(), u"Label (Optional)"_s);
    // Looked up with findChild directly, because null is the expected answer here.
    EXPECT_EQ(plain.findChild<QComboBox*>(u"workOrderAttachName"_s), nullptr);
    EXPECT_EQ(plain.findChild<QCheckBox*>(u"workOrderAttachShare"_s), nullptr);
    EXPECT_EQ(child<QLabel>(&plain, "workOrderAttachTitle")->text(), u"Attach Files"_s);
    auto* label = child<QLineEdit>(&plain, "workOrderAttachLabel");
    EXPECT_EQ(label->placeholderText(), u"e.g., Contract"_s);
    label->setText(u"   "_s);
    EXPECT_FALSE(plain.choice().label);
    label->setText(u"  Contract <b>1</b> "_s);
    // Only the outer spaces go; markup stays as plain characters, so "  Contract <b>1</b> " gives
    // "Contract <b>1</b>".
    EXPECT_EQ(plain.choice().label, std::optional<QString>(u"Contract <b>1</b>"_s));
    EXPECT_TRUE(child<QPushButton>(&plain, "workOrderAttachChoose")->isEnabled());

    // With choices: each choice sets label and key, "Custom name…" waits for a name.
    AttachFilesOptions named = free;
    named.labelChoices = choices();
    named.allowCustomName = true;
    named.showShareToggle = true;
    AttachFilesDialogBody dialog(named, window.get());
    // A child of a hidden dialog never reports itself visible, so the checks on the custom name
    // field mean something only once the dialog is shown.
    dialog.show();
    auto* choice = child<QComboBox>(&dialog, "workOrderAttachName");
    auto* choose = child<QPushButton>(&dialog, "workOrderAttachChoose");
    auto* custom = child<QLineEdit>(&dialog, "workOrderAttachCustomName");
    auto* zone = child<AttachDropZone>(&dialog, "workOrderAttachDropZone");
    // The file's own name, the two choices and "Custom name…". It is an ASSERT because the steps
    // below go up to index 3.
    ASSERT_EQ(choice->count(), 4);
    EXPECT_EQ(choice->itemData(0).toString(), u"use_file_name"_s);
    EXPECT_EQ(choice->itemData(3).toString(), u"custom_name"_s);
    EXPECT_FALSE(custom->isVisible());
    // The steps run in order on one dialog, each starting from what the last one left. A null
    // `typed` leaves the field alone; "  " is typed into the field that the step before opened.
    // The last step goes back to index 0, so that the buttons come on again and the typed name is
    // cleared, which is checked after the loop.
    const struct {
        int index;
        const char* typed;
        std::optional<QString> label;
        std::optional<QString> key;
        bool enabled;
    } steps[] = {
        {0, nullptr, std::nullopt, std::nullopt, true},
        {1, nullptr, u"CMR consignment note"_s, u"cmr_consignment_note"_s, true},
        {2, nullptr, u"Signed POD"_s, std::nullopt, true},
        {3, nullptr, std::nullopt, std::nullopt, false},
        {3, "  ", std::nullopt, std::nullopt, false},
        {3, " Scan / 2 ", u"Scan / 2"_s, std::nullopt, true},
        {0, nullptr, std::nullopt, std::nullopt, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        choice->setCurrentIndex(step.index);
        if (step.typed)
            custom->setText(QString::fromUtf8(step.typed));
        EXPECT_EQ(dialog.choice().label, step.label);
        EXPECT_EQ(dialog.choice().labelKey, step.key);
        EXPECT_EQ(choose->isEnabled(), step.enabled);
        EXPECT_EQ(zone->isEnabled(), step.enabled);
        // The photo buttons follow the same condition as the file button and the drop zone, so no
        // source can bring in a file while a custom name is still owed.
        for (const char* source : {"workOrderAttachTakePhoto", "workOrderAttachPhotos"})
            EXPECT_EQ(child<QPushButton>(&dialog, source)->isEnabled(), step.enabled) << source;
        EXPECT_EQ(custom->isVisible(), step.index == 3);
    }
    EXPECT_TRUE(custom->text().isEmpty()) << "going back to the file's name clears the typed name";
    // Sharing starts off and has to be switched on by the user.
    EXPECT_FALSE(dialog.choice().shareOnTracking);
    child<QCheckBox>(&dialog, "workOrderAttachShare")->setChecked(true);
    EXPECT_TRUE(dialog.choice().shareOnTracking);

    // Without a custom name the list ends with the choices.
    AttachFilesOptions fixed = named;
    // The file's own name and the two choices remain, which makes 3.
    fixed.allowCustomName = false;
    AttachFilesDialogBody closed(fixed, window.get());
    EXPECT_EQ(child<QComboBox>(&closed, "workOrderAttachName")->count(), 3);
}

TEST(AttachFilesDialog, DropsReadOnlyRegularFilesWithinTheLimit)
{
    testing::TempDir dir;
    const QString first = writeFile(dir, u"a.pdf"_s, 10);
    const QString second = writeFile(dir, u"b.PNG"_s, 20);
    // The limit is 10 × 1024 × 1024 = 10,485,760 bytes, so this file is one byte over it.
    const QString large = writeFile(dir, u"large.pdf"_s, 10'485'761);
    const QString other = writeFile(dir, u"run.exe"_s, 5);
    QDir(dir.path()).mkdir(u"folder"_s);
    const QString folder = QDir(dir.path()).filePath(u"folder"_s);
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    // One bad file refuses the whole drop: with a.pdf and run.exe together nothing is taken,
    // though a.pdf alone would pass. A folder is passed over instead, and becomes an error only
    // when no file is left beside it.
    const struct {
        const char* name;
        QStringList paths;
        const char* error; // nullptr: accepted
        Language language = Language::english;
    } cases[] = {
        {"a folder only", {folder}, "Error selecting files: No files were dropped."},
        {"another type", {first, other}, "Error selecting files: run.exe is not a supported format."},
        {"one byte over", {large}, "Error selecting files: large.pdf exceeds the 10 MB limit."},
        // A Bulgarian reader is told the same in Bulgarian, the file's name as it is.
        {"a folder only in Bulgarian", {folder}, "Грешка при избиране на файлове: Не бяха пуснати файлове.", Language::bulgarian},
        {"another type in Bulgarian", {first, other}, "Грешка при избиране на файлове: run.exe не е поддържан формат.", Language::bulgarian},
        {"one byte over in Bulgarian", {large}, "Грешка при избиране на файлове: large.pdf надвишава ограничението от 10 MB.",
            Language::bulgarian},
        {"a folder and two files", {folder, first, second}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on the window before the dialog is built. Each case sets it again, so no case
        // inherits the language of the one before.
        AppStrings::setScope(window.get(), c.language);
        AttachFilesDialogBody dialog(AttachFilesOptions{}, window.get());
        dialog.show();
        drop(child<AttachDropZone>(&dialog, "workOrderAttachDropZone"), c.paths);
        auto* error = child<QLabel>(&dialog, "workOrderAttachError");
        if (c.error) {
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open to try again";
            EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
            EXPECT_TRUE(dialog.droppedFiles().isEmpty());
            continue;
        }
        // A good drop accepts the dialog by itself, without a button. Of the three paths the
        // folder is left out and the two files keep their order.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(dialog.droppedFiles().size(), 2);
        EXPECT_EQ(dialog.droppedFiles()[0].name, u"a.pdf"_s);
        // Reads `content` and not bytes(), since bytes() would also give the data of a file that
        // had not been read yet.
        EXPECT_EQ(dialog.droppedFiles()[1].content.size(), 20) << "read at once unless deferred";
    }
}

// A file is taken by its content as well as its name: each signed type with its own first bytes,
// and refused with the type message when they are another's (a text file renamed "licence.pdf").
TEST(AttachFilesDialog, EachFileIsCheckedAgainstTheTypeItsNameSays)
{
    testing::TempDir dir;
    // The length is given because the literal holds zero bytes, at which QByteArray would
    // otherwise stop: 4 + 8 + 4 + 8 = 24. The literal is split after \x18 because the 'f' that
    // follows is a hex digit and would be taken into the escape.
    const QByteArray heic("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24);
    // The pdf, jpeg, png and heic names come once with their own first bytes and once with
    // another's. A .txt has no signature to compare, so its content passes whatever it is.
    const struct {
        const char* name;
        QByteArray content;
        bool taken;
    } cases[] = {
        {"licence.pdf", "%PDF-1.7\n...", true},
        {"licence.pdf", "Driving licence, category C+E\n", false},
        {"photo.jpeg", QByteArray("\xff\xd8\xff\xe0 jfif", 9), true},
        {"photo.jpg", QByteArray("\x89PNG\r\n\x1a\n", 8), false},
        {"page.png", QByteArray("\x89PNG\r\n\x1a\n....", 12), true},
        {"page.png", QByteArray("\xff\xd8\xff", 3), false},
        {"phone.HEIC", heic, true},
        {"phone.heic", "%PDF-1.4", false},
        {"notes.txt", "anything at all", true},
    };
    AttachmentPickOptions options;
    // The default types have no heic, as the offered list in the next test shows. Without this
    // line phone.HEIC would be refused for its name and its content would never count.
    options.extensions << u"heic"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closed here because the file is read back while `file` is still in scope; bytes left in
        // its buffer would be missing from that read.
        file.close();
        for (const bool deferred : {false, true}) {
            options.deferBytes = deferred;
            // The try covers both the pick and the bytes() call, so a refusal counts whichever of
            // the two throws it.
            try {
                const QList<PickedAttachmentFile> files = pickedFilesFromPaths({path}, options, u" is not a supported file type."_s);
                ASSERT_EQ(files.size(), 1);
                EXPECT_EQ(files[0].bytes(), c.content);
                // Reached only when nothing was thrown, so the case must be one to be taken; the
                // catch below checks the opposite.
                EXPECT_TRUE(c.taken) << "taken, deferred " << deferred;
            } catch (const ArgumentError& refused) {
                EXPECT_FALSE(c.taken) << "refused, deferred " << deferred;
                EXPECT_EQ(refused.message(), QString::fromLatin1(c.name) + u" is not a supported file type."_s);
            }
        }
    }
}

TEST(AttachFilesDialog, ChosenFilesKeepTheLimitAndDeferredOnesAreReadAgain)
{
    testing::TempDir dir;
    // Exactly at the limit, which is still allowed; the next file is one byte above it.
    const QString exact = writeFile(dir, u"exact.pdf"_s, 10'485'760);
    const QString over = writeFile(dir, u"over.pdf"_s, 10'485'761);
    const QString grows = writeFile(dir, u"grows.csv"_s, 100);
    auto window = testing::makeWindow(QSize(900, 700));
    // The dialog's failures are read from this host on the same window, because the dialog itself
    // is gone by then.
    MessageHost host(window.get(), testing::systemClock());
    window->show();
    // Starts the dialog and returns its unfinished task together with the dialog. The task ends
    // only when the dialog closes, so the test must click a button first and run the task to its
    // end afterwards. An earlier dialog that is closed but not yet deleted would be found too,
    // hence the check for visibility.
    const auto open = [&](AttachmentChooser chooser, AttachFilesOptions options = {}) {
        QCoro::Task<std::optional<AttachFilesResult>> task = showAttachFilesDialog(window.get(), std::move(chooser), std::move(options));
        AttachFilesDialogBody* dialog = nullptr;
        EXPECT_TRUE(testing::eventually([&] { return (dialog = window->findChild<AttachFilesDialogBody*>()) && dialog->isVisible(); }));
        return std::make_pair(std::move(task), dialog);
    };

    QStringList offered;
    auto [accepted, dialog] = open(chooserOf({exact}, &offered));
    child<QLineEdit>(dialog, "workOrderAttachLabel")->setText(u" Policy "_s);
    child<QPushButton>(dialog, "workOrderAttachChoose")->click();
    const std::optional<AttachFilesResult> result = testing::runTask(std::move(accepted));
    ASSERT_TRUE(result);
    EXPECT_EQ(offered, (QStringList{u"pdf"_s, u"doc"_s, u"docx"_s, u"txt"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s}));
    ASSERT_EQ(result->files.size(), 1);
    EXPECT_EQ(result->files[0].content.size(), 10'485'760);
    EXPECT_EQ(result->label, std::optional<QString>(u"Policy"_s));

    // The good file does not get through beside the bad one. Unlike a refused drop, which keeps
    // the dialog open, a refused choice ends the dialog without a result and leaves its message on
    // the window.
    auto [refused, second] = open(chooserOf({exact, over}));
    child<QPushButton>(second, "workOrderAttachChoose")->click();
    EXPECT_FALSE(testing::runTask(std::move(refused)));
    EXPECT_EQ(host.currentText(), u"Error selecting files: over.pdf exceeds the 10 MB limit."_s);
    EXPECT_EQ(host.currentTone(), MessageHost::Tone::error);
    // Cleared so that the empty text expected after the cancelled chooser is not spoilt by this
    // message.
    host.dismissCurrent();

    auto [cancelled, third] = open(chooserOf({}));
    child<QPushButton>(third, "workOrderAttachChoose")->click();
    EXPECT_FALSE(testing::runTask(std::move(cancelled))) << "a cancelled chooser gives nothing, without a message";
    EXPECT_TRUE(host.currentText().isEmpty());

    // A deferred import gets its file unread; each read sees the file as it is then.
    AttachFilesOptions deferred;
    deferred.pick.extensions = {u"csv"_s};
    // Above the file's 100 bytes, so that it can grow to the limit and then past it.
    deferred.pick.maxBytes = 150;
    deferred.pick.deferBytes = true;
    auto [later, fourth] = open(chooserOf({grows}), deferred);
    child<QPushButton>(fourth, "workOrderAttachChoose")->click();
    const std::optional<AttachFilesResult> unread = testing::runTask(std::move(later));
    ASSERT_TRUE(unread);
    ASSERT_TRUE(unread->files[0].isDeferred());
    // The limit holds at each read and not just at the pick: 100 bytes pass, 150 are exactly at
    // the limit and pass, 151 throw.
    EXPECT_EQ(unread->files[0].bytes().size(), 100);
    writeFile(dir, u"grows.csv"_s, 150);
    EXPECT_EQ(unread->files[0].bytes().size(), 150);
    writeFile(dir, u"grows.csv"_s, 151);
    EXPECT_THROW(unread->files[0].bytes(), ArgumentError);

    // The plain chooser says its failure in the default colours and answers no files.
    EXPECT_TRUE(testing::runTask(pickFilesOrShowError(window.get(), chooserOf({over}), AttachmentPickOptions{})).isEmpty());
    EXPECT_EQ(host.currentText(), u"Error selecting files: over.pdf exceeds the 10 MB limit."_s);
    EXPECT_EQ(host.currentTone(), MessageHost::Tone::floating);
}

// The camera fails on this desktop with its own text; photos come through the chooser's picture
// filter, each checked against the caller's types and limit, read at once.
TEST(AttachFilesDialog, TheCameraIsRefusedAndPhotosAreCheckedAgainstTheCallersTypes)
{
    testing::TempDir dir;
    const QString photo = writeFile(dir, u"scan.JPG"_s, 2'000);
    // Not among the caller's default types, so it has to be refused even when it comes through the
    // picture button.
    const QString picture = writeFile(dir, u"logo.webp"_s, 2'000);
    const QString large = writeFile(dir, u"large.png"_s, 10'485'761);
    auto window = testing::makeWindow(QSize(900, 700));
    MessageHost host(window.get(), testing::systemClock());
    window->show();
    // Opens the dialog, clicks the named button and runs the task to its end, in that order; run
    // before the click, the task would wait for a dialog that nobody closes.
    const auto run = [&](AttachmentChooser chooser, const char* button, AttachFilesOptions options = {}) {
        QCoro::Task<std::optional<AttachFilesResult>> task = showAttachFilesDialog(window.get(), std::move(chooser), std::move(options));
        AttachFilesDialogBody* dialog = nullptr;
        EXPECT_TRUE(testing::eventually([&] { return (dialog = window->findChild<AttachFilesDialogBody*>()) && dialog->isVisible(); }));
        child<QPushButton>(dialog, button)->click();
        return testing::runTask(std::move(task));
    };

    // Set if the dialog calls the chooser, which it must not do for the camera.
    bool asked = false;
    const AttachmentChooser unused = [&asked](QStringList, bool) -> QCoro::Task<QStringList> {
        asked = true;
        co_return QStringList();
    };
    EXPECT_FALSE(run(unused, "workOrderAttachTakePhoto"));
    EXPECT_FALSE(asked) << "no chooser for the camera";
    EXPECT_EQ(host.currentText(), u"Error selecting files: Camera capture is only supported on mobile devices."_s);
    EXPECT_EQ(host.currentTone(), MessageHost::Tone::error);
    host.dismissCurrent();
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_FALSE(run(unused, "workOrderAttachTakePhoto"));
    EXPECT_EQ(host.currentText(), u"Грешка при избиране на файлове: Заснемането с камера се поддържа само на мобилни устройства."_s);
    host.dismissCurrent();
    // The texts expected below are English, so the window goes back to it.
    AppStrings::setScope(window.get(), Language::english);

    QStringList offered;
    const std::optional<AttachFilesResult> photos = run(chooserOf({photo}, &offered), "workOrderAttachPhotos");
    ASSERT_TRUE(photos);
    // pdf is one of the caller's types, so its absence shows that the chooser got the picture
    // filter and not the caller's own list.
    EXPECT_TRUE(offered.contains(u"heic"_s) && offered.contains(u"png"_s) && !offered.contains(u"pdf"_s)) << "the picture filter";
    ASSERT_EQ(photos->files.size(), 1);
    EXPECT_FALSE(photos->files[0].isDeferred());
    EXPECT_EQ(photos->files[0].content.size(), 2'000);

    const struct {
        QString path;
        QString message;
    } refusals[] = {{picture, u"Error selecting files: logo.webp is not a supported format."_s},
        {large, u"Error selecting files: large.png exceeds the 10 MB limit."_s}};
    // One refusal is for the type and one for the size. Each message is dismissed, so the next
    // check cannot pass on an old one.
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.path.toStdString());
        EXPECT_FALSE(run(chooserOf({refusal.path}), "workOrderAttachPhotos"));
        EXPECT_EQ(host.currentText(), refusal.message);
        host.dismissCurrent();
    }
    EXPECT_FALSE(run(chooserOf({}), "workOrderAttachPhotos")) << "a cancelled picker gives nothing";
    EXPECT_TRUE(host.currentText().isEmpty());
}

TEST(AttachFilesDialog, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 760));
    window->show();
    // Runs once for each theme and language; the suffix goes into the file name, so the pictures
    // do not overwrite one another.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The target's name and the hint come from the dialog's caller and are not translated by
        // it, so the test gives them in the window's language.
        const bool en = AppStrings::of(window.get()).language() == Language::english;
        AttachFilesOptions options;
        options.targetName = en ? u"invoice 0000000017"_s : u"фактура 0000000017"_s;
        options.labelHint = en ? u"e.g., Contract, Receipt, Agreement"_s : u"напр. Договор, Касова бележка, Споразумение"_s;
        // Built before the choices are added to the options below, so this one shows the free
        // label field.
        AttachFilesDialogBody plain(options, window.get());
        options.labelChoices = choices();
        options.allowCustomName = true;
        options.showShareToggle = true;
        AttachFilesDialogBody named(options, window.get());
        const std::pair<AttachFilesDialogBody*, const char*> shots[] = {{&plain, "attach-files-label-"}, {&named, "attach-files-names-"}};
        for (const auto& [dialog, name] : shots) {
            dialog->show();
            dialog->adjustSize();
            // Lets the new size reach the layout before the picture is taken.
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(QString::fromLatin1(name) + suffix + u".png"_s)));
        }
    });
}

} // namespace
} // namespace quorvane
