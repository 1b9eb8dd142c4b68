/*
 * Runs the uninstall dialog and its message boxes for real, each dialog test on a temporary
 * directory of its own. Modal windows block the test while they are open, so every press is
 * arranged beforehand: a timer clicks the dialog's button once its event loop runs, and
 * answerNextBox() polls for the message box, copies what it shows into a SeenBox and presses a
 * button. The checks follow when the blocking call has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "tests/uninstall/qt_environment.h"
#include "uninstall/message_box_prompts.h"
#include "uninstall/uninstall_dialog.h"

using namespace kv2uninstall;

namespace {

// What the next message box showed before the test pressed one of its buttons.
struct SeenBox {
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QList<QMessageBox::StandardButton> buttons;
};

// Waits for the next modal message box, notes what it shows and presses `press`.
void answerNextBox(QMessageBox::StandardButton press, SeenBox* seen)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, press, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The uninstall dialog can be the active modal widget itself. The cast then gives null,
        // and polling goes on until a message box is in front.
        if (!box) return;
        timer->stop();
        // The timer is deleted later, not here, because this code runs inside its own signal.
        timer->deleteLater();
        seen->seen = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->icon = box->icon();
        seen->format = box->textFormat();
        for (QAbstractButton* b : box->buttons()) seen->buttons << box->standardButton(b);
        // Pressed last, after everything has been noted, because the click closes the box.
        if (QAbstractButton* b = box->button(press)) b->click();
    });
    timer->start();
}

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

}  // namespace

TEST(UninstallDialog, HasTheFixedQuestionWindow)
{
    QTemporaryDir dir;
    UninstallDialog dialog(dir.path());
    dialog.show();
    // Lets the pending show and focus events run, since the size and the focus are checked below.
    QApplication::processEvents();

    EXPECT_EQ(dialog.windowTitle(), "Uninstall");
    EXPECT_EQ(dialog.size(), QSize(410, 99));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "the border is fixed";
    EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");
    EXPECT_EQ(dialog.okButton()->nextInFocusChain(), dialog.cancelButton());
    EXPECT_TRUE(dialog.cancelButton()->hasFocus());
    EXPECT_EQ(uninstallPicture().size(), QSize(61, 57));
    EXPECT_TRUE(uninstallPicture().hasAlphaChannel());
    bool questionShown = false;
    for (auto* label : dialog.findChildren<QLabel*>())
        questionShown |= label->text() == "Do you want to uninstall Korvela 2 from your computer ?";
    EXPECT_TRUE(questionShown);
}

TEST(UninstallDialog, CancelDeletesNothing)
{
    QTemporaryDir dir;
    touch(dir.path() + "/kvl2");
    touch(dir.path() + "/files.txt");
    // Opening for writing empties the file made above. The list then holds one file name per line,
    // and it must be closed before the dialog reads it.
    QFile list(dir.path() + "/files.txt");
    list.open(QIODevice::WriteOnly);
    list.write("kvl2\n");
    list.close();

    UninstallDialog dialog(dir.path());
    // Queued, so that the click comes once exec() runs its event loop and the dialog is really
    // open.
    QTimer::singleShot(0, dialog.cancelButton(), &QPushButton::click);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.outcome());
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/kvl2"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/files.txt"));
}

TEST(UninstallDialog, OkRemovesAndReportsInAnInformationBox)
{
    QTemporaryDir dir;
    touch(dir.path() + "/kvl2");
    QFile list(dir.path() + "/files.txt");
    list.open(QIODevice::WriteOnly);
    list.write("kvl2\n");
    list.close();

    UninstallDialog dialog(dir.path());
    SeenBox seen;
    // The watcher is started inside the callback and before the click, because the click is what
    // leads to the report box. Both locals can be captured by reference, as exec() does not return
    // before the dialog is done.
    QTimer::singleShot(0, dialog.okButton(), [&] {
        answerNextBox(QMessageBox::Ok, &seen);
        dialog.okButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Korvela 2 uninstalled.");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_EQ(dialog.outcome(), RemovalOutcome::Finished);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/kvl2"));
}

TEST(UninstallDialog, OkWithoutListShowsTheErrorBox)
{
    // The directory stays empty, so OK finds no files.txt and must report that in an error box.
    QTemporaryDir dir;
    UninstallDialog dialog(dir.path());
    SeenBox seen;
    QTimer::singleShot(0, dialog.okButton(), [&] {
        answerNextBox(QMessageBox::Ok, &seen);
        dialog.okButton()->click();
    });
    dialog.exec();
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.text, "Filelist not found! Now exit.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(dialog.outcome(), RemovalOutcome::FileListMissing);
}

TEST(MessageBoxPrompts, ConfirmationOffersYesAndNo)
{
    MessageBoxPrompts prompts;
    for (const auto press : {QMessageBox::Yes, QMessageBox::No}) {
        // A fresh record for each round: the buttons are appended to the list, so a reused one
        // would hold four instead of two.
        SeenBox seen;
        answerNextBox(press, &seen);
        // Blocks until the timer has pressed a button, then returns true for Yes and false for No.
        const bool answer = prompts.confirm("File x cannot be deleted! Continue?");
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(answer, press == QMessageBox::Yes);
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.text, "File x cannot be deleted! Continue?");
        EXPECT_EQ(seen.buttons.size(), 2);
        EXPECT_TRUE(seen.buttons.contains(QMessageBox::Yes));
        EXPECT_TRUE(seen.buttons.contains(QMessageBox::No));
    }
}

// An entry is a file name from the list; the name "<b>x</b>" or one with a
// link in it must be shown as typed, not rendered.
TEST(MessageBoxPrompts, EveryBoxShowsItsTextAsPlainText)
{
    MessageBoxPrompts prompts;
    const QString text = "File <b>bold</b><a href='x'>link</a> cannot be deleted! Continue?";
    // Each box is paired with a button that it has: the question is left with No, the other two
    // with Ok.
    const struct {
        std::function<void()> show;
        QMessageBox::StandardButton press;
    } boxes[] = {{[&] { prompts.error(text); }, QMessageBox::Ok},
                 {[&] { prompts.confirm(text); }, QMessageBox::No},
                 {[&] { prompts.information(text); }, QMessageBox::Ok}};
    for (const auto& box : boxes) {
        SeenBox seen;
        answerNextBox(box.press, &seen);
        box.show();
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.text, text);
        // The check of the text alone is not enough, because text() returns the same string
        // whichever format is set. With Qt::AutoText this string would be recognised as markup and
        // rendered.
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}
