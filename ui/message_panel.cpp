#include "ui/message_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "ui/artwork.h"
#include "ui/compositing.h"

namespace kv2 {

namespace {

// Window coordinates of the panel's parts, moved into the panel.
QRect local(int x, int y, int w, int h)
{
    return QRect(x - MessagePanel::kLeft, y - MessagePanel::kTop, w, h);
}

struct TextPlace {
    QRect rect;
    Qt::Alignment align;
    QColor colour;
};

const TextPlace kTextPlaces[11] = {
    {local(332, 256, 225, 18), Qt::AlignHCenter | Qt::AlignVCenter, QColor(128, 0, 0)},
    {local(332, 276, 225, 18), Qt::AlignHCenter | Qt::AlignVCenter, QColor(128, 0, 0)},
    {local(332, 296, 225, 18), Qt::AlignHCenter | Qt::AlignVCenter, QColor(128, 0, 0)},
    {local(416, 302, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(255, 255, 255)},
    {local(492, 302, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 0)},
    {local(336, 328, 69, 18), Qt::AlignLeft | Qt::AlignVCenter, QColor(128, 0, 0)},
    {local(336, 348, 69, 18), Qt::AlignLeft | Qt::AlignVCenter, QColor(128, 0, 0)},
    {local(416, 328, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 128)},
    {local(492, 328, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 128)},
    {local(416, 348, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 128)},
    {local(492, 348, 53, 18), Qt::AlignRight | Qt::AlignVCenter, QColor(0, 0, 128)},
};

QPushButton* makeButton(QWidget* parent, const char* caption, QRect rect, const char* textColour)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setGeometry(rect);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(185,206,247); color: %1; font-weight: bold;"
                       " border: 1px solid rgb(60,80,120); border-radius: 3px; }"
                       "QPushButton:pressed { background-color: rgb(150,176,230); }")
            .arg(QLatin1String(textColour)));
    b->hide();
    return b;
}

}  // namespace

MessagePanel::MessagePanel(QWidget* board) : QWidget(board)
{
    setGeometry(kLeft, kTop, kWidth, kHeight);
    yes_ = makeButton(this, "YES", local(360, 304, 77, 33), "rgb(9,49,89)");
    no_ = makeButton(this, "NO", local(452, 304, 77, 33), "black");
    connect(yes_, &QPushButton::clicked, this, &MessagePanel::yesClicked);
    connect(no_, &QPushButton::clicked, this, &MessagePanel::noClicked);
    hide();
}

void MessagePanel::setBackground(const QImage& composed)
{
    background_ = compositing::keyedTransparent(composed);
}

void MessagePanel::showFrame()
{
    frameVisible_ = true;
    countdown_ = 0;
    ++opened_;
    show();
    raise();
    update();
}

void MessagePanel::showIcon(int kind)
{
    icon_ = (kind >= 0 && kind < 5) ? kind : 1;
    update();
}

void MessagePanel::showTexts(const Message& m)
{
    const std::string* src[11] = {&m.line1,      &m.line2,       &m.line3,       &m.headLeft,
                                  &m.headRight,  &m.caption1,    &m.caption2,    &m.value1Left,
                                  &m.value1Right, &m.value2Left, &m.value2Right};
    for (int i = 0; i < 11; ++i) texts_[i] = QString::fromStdString(*src[i]);
    textsVisible_ = true;
    update();
}

void MessagePanel::showButtons(bool ask)
{
    yes_->setVisible(ask);
    no_->setVisible(ask);
    if (ask) {
        yes_->raise();
        no_->raise();
    }
}

void MessagePanel::showCountdown()
{
    countdownVisible_ = true;
    update();
}

void MessagePanel::hideAll()
{
    yes_->hide();
    no_->hide();
    textsVisible_ = false;
    countdownVisible_ = false;
    icon_ = -1;
    frameVisible_ = false;
    countdown_ = 0;
    hide();
}

void MessagePanel::setCountdown(int position)
{
    countdown_ = qBound(0, position, kCountdownMax);
    update(local(488, 219, 52, 7));
}

void MessagePanel::hideCountdown()
{
    countdownVisible_ = false;
    update(local(488, 219, 52, 7));
}

void MessagePanel::advanceCountdown()
{
    if (countdownVisible_ && countdown_ < kCountdownMax) setCountdown(countdown_ + 1);
}

bool MessagePanel::buttonsVisible() const
{
    return yes_->isVisible();
}

void MessagePanel::paintEvent(QPaintEvent*)
{
    if (!frameVisible_) return;
    QPainter p(this);
    p.drawImage(0, 0, background_);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(13);
    p.setFont(title);
    p.setPen(QColor(154, 226, 241));
    p.drawText(local(260, 215, 193, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KORVELA  2"));
    if (countdownVisible_) {
        const QRect bar = local(488, 219, 52, 7);
        p.fillRect(bar, QColor(0, 32, 80));
        const int filled = (bar.width() - 2) * countdown_ / kCountdownMax;
        if (filled > 0)
            p.fillRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2), QColor(32, 89, 211));
        p.setPen(QColor(0, 8, 32));
        p.drawLine(bar.topLeft(), bar.topRight());
        p.drawLine(bar.topLeft(), bar.bottomLeft());
        p.setPen(QColor(16, 73, 195));
        p.drawLine(bar.bottomLeft(), bar.bottomRight());
        p.drawLine(bar.topRight(), bar.bottomRight());
    }
    if (icon_ >= 0) {
        static QImage keyed[5];
        if (keyed[icon_].isNull())
            keyed[icon_] = compositing::keyedTransparent(Artwork::instance().icons[icon_]);
        p.drawImage(local(238, 235, 90, 109).topLeft(), keyed[icon_]);
    }
    if (textsVisible_) {
        QFont f = font();
        f.setBold(true);
        f.setPointSize(10);
        p.setFont(f);
        for (int i = 0; i < 11; ++i) {
            if (texts_[i].isEmpty()) continue;
            p.setPen(kTextPlaces[i].colour);
            p.drawText(kTextPlaces[i].rect, kTextPlaces[i].align, texts_[i]);
        }
    }
}

void MessagePanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed();
}

void MessagePanel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    emit released();
}

}  // namespace kv2
