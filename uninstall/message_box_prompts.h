// The removal's messages as the platform's standard message boxes: an error
// box, a Yes/No confirmation and an information box.
#pragma once

#include "uninstall/removal.h"

class QWidget;

namespace kv2uninstall {

class MessageBoxPrompts : public RemovalPrompts {
public:
    explicit MessageBoxPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    void information(const QString& text) override;

private:
    QWidget* parent_;
};

}  // namespace kv2uninstall
