#include "uninstall/uninstall_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>

#include "uninstall/message_box_prompts.h"

namespace kv2uninstall {

namespace {

constexpr int kClientWidth = 410;
constexpr int kClientHeight = 99;

}  // namespace

QPixmap uninstallPicture()
{
    QPixmap pixmap(61, 57);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // A wooden-brown checker seen from above, lit from the upper left.
    const QRectF disc(4, 6, 46, 46);
    QRadialGradient body(disc.center() - QPointF(8, 9), 34);
    body.setColorAt(0.0, QColor(236, 196, 140));
    body.setColorAt(0.6, QColor(170, 108, 52));
    body.setColorAt(1.0, QColor(96, 54, 22));
    p.setPen(QPen(QColor(70, 38, 14), 1.5));
    p.setBrush(body);
    p.drawEllipse(disc);
    p.setPen(QPen(QColor(255, 235, 200, 120), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc.adjusted(7, 7, -7, -7));

    // The red cross of removal over its lower right.
    const QRectF badge(33, 32, 24, 24);
    p.setPen(QPen(QColor(120, 0, 0), 1.5));
    p.setBrush(QColor(210, 30, 30));
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(badge.topLeft() + QPointF(7.5, 7.5), badge.bottomRight() - QPointF(7.5, 7.5));
    p.drawLine(badge.topRight() + QPointF(-7.5, 7.5), badge.bottomLeft() + QPointF(7.5, -7.5));
    return pixmap;
}

UninstallDialog::UninstallDialog(const QString& installDir, RemovalPrompts* prompts, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      installDir_(installDir)
{
    if (!prompts) {
        ownPrompts_ = std::make_unique<MessageBoxPrompts>(this);
        prompts = ownPrompts_.get();
    }
    prompts_ = prompts;

    setWindowTitle(QStringLiteral("Uninstall"));
    setFixedSize(kClientWidth, kClientHeight);

    picture_ = new QLabel(this);
    picture_->setPixmap(uninstallPicture());
    picture_->setGeometry(12, 12, 61, 57);

    text_ = new QLabel(QStringLiteral("Do you want to uninstall Korvela 2 from your computer ?"), this);
    text_->setGeometry(88, 14, kClientWidth - 88 - 10, 40);
    text_->setWordWrap(true);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(kClientWidth - 2 * 84, kClientHeight - 35, 75, 25);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setGeometry(kClientWidth - 84, kClientHeight - 35, 75, 25);
    setTabOrder(ok_, cancel_);

    connect(ok_, &QPushButton::clicked, this, &UninstallDialog::startRemoval);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

UninstallDialog::~UninstallDialog() = default;

void UninstallDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    cancel_->setFocus(Qt::OtherFocusReason);
}

void UninstallDialog::startRemoval()
{
    // There is no way back to the question once the removal has started.
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    Removal removal(installDir_, *prompts_);
    outcome_ = removal.run();
    accept();
}

}  // namespace kv2uninstall
