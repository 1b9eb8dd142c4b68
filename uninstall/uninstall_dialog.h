// The uninstaller's one window: a fixed 410 x 99 dialog that asks whether to
// remove the game. OK runs the removal once and closes the dialog whatever its
// outcome; Cancel (focused when the window opens) closes it with nothing deleted.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "uninstall/removal.h"

class QLabel;
class QPushButton;

namespace kv2uninstall {

class UninstallDialog : public QDialog {
    Q_OBJECT
public:
    // prompts: who answers the removal's messages; message boxes when null.
    explicit UninstallDialog(const QString& installDir, RemovalPrompts* prompts = nullptr,
                             QWidget* parent = nullptr);
    ~UninstallDialog() override;

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The outcome of the removal; empty until OK has been pressed.
    std::optional<RemovalOutcome> outcome() const { return outcome_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startRemoval();

    QString installDir_;
    std::unique_ptr<RemovalPrompts> ownPrompts_;
    RemovalPrompts* prompts_;
    QLabel* picture_;
    QLabel* text_;
    QPushButton* ok_;
    QPushButton* cancel_;
    std::optional<RemovalOutcome> outcome_;
};

// The 61 x 57 picture beside the question: a checker with a red cross, on a
// transparent ground.
QPixmap uninstallPicture();

}  // namespace kv2uninstall
