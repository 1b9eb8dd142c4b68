#include "ui/board_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <chrono>

#include "engine/game.h"
#include "storage/saved_game.h"
#include "storage/settings_file.h"
#include "ui/artwork.h"
#include "ui/board_geometry.h"
#include "ui/compositing.h"
#include "ui/message_panel.h"
#include "ui/score_message.h"
#include "ui/sounds.h"

namespace kv2 {

using namespace geometry;

namespace {

const QColor kCountColour(153, 180, 230);
// The pip counts stand on the frame: light on the wooden one, dark on the grey one.
QColor pipColour(bool modern)
{
    return modern ? QColor(30, 44, 66) : QColor(236, 228, 200);
}
const QColor kPointNumberColour(64, 32, 0);

QRect pipBlackRect(bool homeRight)
{
    return QRect(homeRight ? 748 : 22, 9, 29, 15);
}
QRect pipWhiteRect(bool homeRight)
{
    return QRect(homeRight ? 748 : 22, 578, 29, 15);
}
QRect offBlackRect(bool homeRight)
{
    return QRect(homeRight ? 776 : 0, 32, 24, 17);
}
QRect offWhiteRect(bool homeRight)
{
    return QRect(homeRight ? 776 : 0, 548, 24, 17);
}
const QRect kBarCountWhite(400, 9, 29, 15);
const QRect kBarCountBlack(400, 578, 29, 15);

QRect pointNumberRect(int t)
{
    return QRect(columnX[columnOfTriangle(t)] + 15, t <= 12 ? 9 : 578, 20, 15);
}
QRect hintDotRect(int t)
{
    return QRect(columnX[columnOfTriangle(t)] + 16, t <= 12 ? 8 : 559, 20, 20);
}

QString hhmmss(long long seconds)
{
    return QString::asprintf("%02lld:%02lld:%02lld", (seconds / 3600) % 100, (seconds / 60) % 60,
                             seconds % 60);
}

}  // namespace

BoardWindow::BoardWindow() : BoardWindow(Config()) {}

BoardWindow::BoardWindow(const Config& config)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      state_(&ownState_),
      config_(config)
{
    setWindowTitle(QStringLiteral("KV2"));
    setFixedSize(kWindowWidth, kWindowHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    startupPending_ = config.startupAction;

    for (int i = 0; i < kElementCount; ++i) {
        Element& e = elements_[i];
        if (i < 30) {
            e.kind = i < 15 ? ElementKind::WhiteSprite : ElementKind::BlackSprite;
            e.id = i % 15 + 1;
        } else if (i == kMarker) {
            e.kind = ElementKind::Marker;
        } else if (i == kDieLeft || i == kDieRight) {
            e.kind = ElementKind::Die;
            e.id = i - kDieLeft;
            e.pos = QPoint(0, kDiceY);
        } else if (i == kCube) {
            e.kind = ElementKind::Cube;
            e.pos = QPoint(kCubeX, 275);
        } else {
            e.kind = ElementKind::Lamp;
            e.id = i - kLamp0;
        }
    }
    // Dice, cube and lamps above the checkers at first; a checker that
    // arrives is brought to front.
    for (int i = 0; i < 30; ++i) zOrder_.push_back(i);
    for (int i = kDieLeft; i < kElementCount; ++i) zOrder_.push_back(i);
    zOrder_.push_back(kMarker);
    setPicture(kMarker, Artwork::instance().marker);
    static const QPoint lampPlaces[4] = {{782, 139}, {782, 159}, {783, 283}, {783, 307}};
    for (int k = 0; k < 4; ++k) {
        elements_[kLamp0 + k].pos = lampPlaces[k];
        setPicture(kLamp0 + k, Artwork::instance().lamps[k % 2 == 0 ? k + 1 : k]);
    }
    workPicture_ = QImage(kCheckerSize, kCheckerSize, QImage::Format_RGB32);

    sounds_ = new Sounds(config.sounds, this);
    panel_ = new MessagePanel(this);
    connect(panel_, &MessagePanel::yesClicked, this, [this] {
        state_->promptAnswer = 1;
        promptClosed_ = true;
        panel_->hideCountdown();
        processEvents();
    });
    connect(panel_, &MessagePanel::noClicked, this, [this] {
        state_->promptAnswer = 2;
        promptClosed_ = true;
        panel_->hideCountdown();
        processEvents();
    });
    // pauza / inchid: holding the button on a prompt holds its countdown.
    connect(panel_, &MessagePanel::pressed, this, [this] {
        if (!state_->netConnected) clockTimer_->stop();
    });
    connect(panel_, &MessagePanel::released, this, [this] {
        // Only a plain message closes on a click; a question waits for its
        // answer, even when the click comes while its buttons are not out yet.
        if (!promptAsks_) {
            promptClosed_ = true;
            panel_->hideCountdown();
        }
        clockTimer_->start();
    });

    for (int n = 1; n <= 6; ++n) {
        auto* b = new QPushButton(QString::number(n), this);
        b->setGeometry(779, 230 + 24 * (n - 1), 21, 22);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(
            QStringLiteral("QPushButton { background-color: rgb(0,0,80); color: rgb(82,151,226);"
                           " font-weight: bold; font-size: 10pt; border: 1px solid rgb(30,60,120); }"));
        connect(b, &QPushButton::clicked, this, [this, n] {
            if (!state_->hourglass) state_->diceKey = char('0' + n);
        });
        b->setVisible(!state_->optAutoDice);
        diceButtons_[n] = b;
    }

    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(config.clockIntervalMs);
    connect(clockTimer_, &QTimer::timeout, this, &BoardWindow::clockTick);

    menu_ = new MenuPanel(this, config.menuSlideIntervalMs, config.menuHideIntervalMs);
    menu_->setCommandHandler([this](MenuCommand c) { runCommand(c); });
    menu_->setSlideTickHook([this] { ++state_->slideTicks; });
    menu_->setShownHook([this] {
        if (state_->optSound) playSound(Sound::Menu);
    });

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        move(g.x() + (g.width() - kWindowWidth) / 2, g.y() + (g.height() - kWindowHeight) / 2);
    }
    placeLabels();
}

BoardWindow::~BoardWindow()
{
    delete menu_;
}

void BoardWindow::setGame(Game* game)
{
    game_ = game;
    state_ = game ? static_cast<GameState*>(game) : &ownState_;
    for (int n = 1; n <= 6; ++n) diceButtons_[n]->setVisible(!state_->optAutoDice);
    placeLabels();
}

// --- Elements ---

void BoardWindow::setPicture(int index, const QImage& picture)
{
    Element& e = elements_[index];
    e.picture =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    e.keyed = compositing::keyedTransparent(e.picture);
}

void BoardWindow::bringToFront(int index)
{
    auto it = std::find(zOrder_.begin(), zOrder_.end(), index);
    if (it != zOrder_.end()) zOrder_.erase(it);
    zOrder_.push_back(index);
}

void BoardWindow::showElement(int index, bool visible)
{
    elements_[index].visible = visible;
}

void BoardWindow::repaintElement(int index)
{
    const Element& e = elements_[index];
    repaint(QRect(e.pos, e.picture.isNull() ? QSize(kCheckerSize, kCheckerSize) : e.picture.size()));
}

QImage BoardWindow::screenCopy(const QRect& rect, int exclude) const
{
    QImage copy(rect.size(), QImage::Format_RGB32);
    QPainter p(&copy);
    p.drawImage(QPoint(0, 0), boardPicture(), rect);
    for (int i : zOrder_) {
        const Element& e = elements_[i];
        if (i == exclude || !e.visible || e.keyed.isNull()) continue;
        const QRect r(e.pos, e.keyed.size());
        if (r.intersects(rect)) p.drawImage(e.pos - rect.topLeft(), e.keyed);
    }
    return copy;
}

const QImage& BoardWindow::boardPicture() const
{
    const Artwork& a = Artwork::instance();
    return state_->optSkinModern ? a.boardModern : a.boardClassic;
}

const QImage& BoardWindow::skin(Side side) const
{
    const Artwork& a = Artwork::instance();
    const int set = state_->colourSet >= 1 && state_->colourSet <= 3 ? state_->colourSet : 1;
    return side == White ? a.whiteSkin[set] : a.blackSkin[set];
}

// --- Checkers ---

void BoardWindow::composeChecker(Side side, int sprite, QPoint pos)
{
    const int index = spriteIndex(side, sprite);
    Element& e = elements_[index];
    e.pos = pos;
    bringToFront(index);
    const QRect rect(pos, QSize(kCheckerSize, kCheckerSize));
    const QImage background = screenCopy(rect, index);
    spriteBackground_[side][sprite] = background;
    workPicture_ = background;
    const QImage& s = skin(side);
    const QImage& mask = Artwork::instance().checkerMask;
    e.visible = true;
    if (ghostPass_) {
        ++ghostSteps_;
        workPicture_ = compositing::ghostChecker(s, mask, background);
        setPicture(index, workPicture_);
        repaint(rect);
        delay(10);
    }
    workPicture_ = compositing::finalChecker(s, mask, background);
    setPicture(index, workPicture_);
    repaint(rect);
    delay(2);
}

void BoardWindow::fadeOutChecker(Side side, int sprite)
{
    const int index = spriteIndex(side, sprite);
    Element& e = elements_[index];
    if (!e.visible || e.picture.isNull()) return;
    QImage background = spriteBackground_[side][sprite];
    if (background.isNull()) background = screenCopy(QRect(e.pos, e.picture.size()), index);
    setPicture(index, compositing::fadeChecker(e.picture, background));
    repaintElement(index);
    delay(10);
    e.visible = false;
    repaintElement(index);
}

void BoardWindow::checkerAdded(Side side, int sprite, const Place& place)
{
    if (sprite < 1 || sprite > 15) return;
    composeChecker(side, sprite, placeToPixel(*state_, place));
    processEvents();
}

void BoardWindow::checkerRemoved(Side side, int sprite, const Place&)
{
    if (sprite < 1 || sprite > 15) return;
    fadeOutChecker(side, sprite);
    processEvents();
}

QImage BoardWindow::composeCheckerAt(Side side, QPoint pos)
{
    const QImage background = screenCopy(QRect(pos, QSize(kCheckerSize, kCheckerSize)), -1);
    return compositing::finalChecker(skin(side), Artwork::instance().checkerMask, background);
}

void BoardWindow::slide(const Place& from, const Place& to)
{
    const QPoint start = placeToPixel(*state_, from);
    const QPoint target = placeToPixel(*state_, to);
    const int step = state_->slideStep > 0 ? state_->slideStep : 1;
    int x = start.x(), y = start.y();
    int sx = target.x() > x ? 1 : (target.x() < x ? -1 : 0);
    int sy = target.y() > y ? 1 : (target.y() < y ? -1 : 0);
    Element& marker = elements_[kMarker];
    for (int h = 1; sx != 0 || sy != 0; ++h) {
        x += sx;
        y += sy;
        if (h % step == 0) {
            const QRect old(marker.pos, marker.picture.size());
            const bool wasVisible = marker.visible;
            marker.pos = QPoint(x + 23, y + 23);
            bringToFront(kMarker);
            marker.visible = true;
            ++slideFrames_;
            repaint(wasVisible ? old.united(QRect(marker.pos, marker.picture.size()))
                               : QRect(marker.pos, marker.picture.size()));
            processEvents();
        }
        if (x == target.x()) sx = 0;
        if (y == target.y()) sy = 0;
    }
    if (marker.visible) {
        marker.visible = false;
        repaintElement(kMarker);
    }
    processEvents();
}

// --- Dice and cube ---

void BoardWindow::zarm(int which, int value, int x, int y)
{
    const int index = which == 0 ? kDieLeft : kDieRight;
    const Artwork& a = Artwork::instance();
    const QRect rect(x, y, kCheckerSize, kCheckerSize);
    const QImage background = screenCopy(rect, index);
    workPicture_ =
        compositing::composeDie(a.dieFace[value >= 0 && value <= 6 ? value : 0], a.dieMask, background);
    Element& e = elements_[index];
    e.pos = QPoint(x, y);
    setPicture(index, workPicture_);
    e.visible = true;
    repaint(rect);
}

void BoardWindow::showDice(DiceArea area, int left, int right)
{
    clearDice();
    int xl = 0, xr = 0;
    diceX(area, xl, xr);
    if (left >= 0) zarm(0, left, xl, kDiceY);
    if (right >= 0) zarm(1, right, xr, kDiceY);
}

void BoardWindow::clearDice()
{
    for (int index : {kDieLeft, kDieRight}) {
        if (!elements_[index].visible) continue;
        elements_[index].visible = false;
        repaintElement(index);
    }
    processEvents();
}

void BoardWindow::dimDie(int which)
{
    const int index = which == 0 ? kDieLeft : kDieRight;
    Element& e = elements_[index];
    if (!e.visible || e.picture.isNull()) return;
    QImage dimmed = e.picture;
    compositing::dimDie(dimmed);
    setPicture(index, dimmed);
    repaintElement(index);
}

void BoardWindow::showCube(int value, Side owner)
{
    const Artwork& a = Artwork::instance();
    const int face = Artwork::cubeFace(value);
    Element& e = elements_[kCube];
    const QRect old(e.pos, QSize(kCheckerSize, kCheckerSize));
    e.pos = QPoint(kCubeX, cubeY(value, owner));
    setPicture(kCube, state_->optSkinModern ? a.cubeModern[face] : a.cubeClassic[face]);
    const bool wasVisible = e.visible;
    e.visible = true;
    repaint(wasVisible ? old.united(QRect(e.pos, e.picture.size())) : QRect(e.pos, e.picture.size()));
}

void BoardWindow::setLamp(int lamp, bool on)
{
    if (lamp < 0 || lamp > 3) return;
    const Artwork& a = Artwork::instance();
    // lamps 0, 1 send; 2, 3 receive: lit or dark picture of its kind
    const int base = lamp < 2 ? 0 : 2;
    setPicture(kLamp0 + lamp, a.lamps[on ? base : base + 1]);
    elements_[kLamp0 + lamp].visible = true;
    repaintElement(kLamp0 + lamp);
}

void BoardWindow::hideLamps()
{
    for (int k = 0; k < 4; ++k) {
        if (!elements_[kLamp0 + k].visible) continue;
        showElement(kLamp0 + k, false);
        repaintElement(kLamp0 + k);
    }
}

// --- Labels and hint dots ---

void BoardWindow::countersChanged()
{
    if (state_->optShowPips) {
        pipBlack_ = QString::number(state_->pipBlack);
        pipWhite_ = QString::number(state_->pipWhite);
    }
    barWhite_ = state_->pos.barWhite >= 2 ? QString::number(state_->pos.barWhite) : QString();
    barBlack_ = state_->pos.barBlack >= 2 ? QString::number(state_->pos.barBlack) : QString();
    if (state_->optShowBorneOff) {
        offBlack_ = state_->pos.offBlack > 0 ? QString::number(state_->pos.offBlack) : QString();
        offWhite_ = state_->pos.offWhite > 0 ? QString::number(state_->pos.offWhite) : QString();
    }
    update(QRect(0, 0, kWindowWidth, 50));
    update(QRect(0, 540, kWindowWidth, 60));
}

void BoardWindow::placeLabels()
{
    // Positions follow homeRight when painted; the numbers follow triangleOfPoint.
    update();
}

QString BoardWindow::pointNumberText(int t) const
{
    const int p = state_->triangleOfPoint[t];
    return p >= 1 && p <= 24 ? QString::number(25 - p) : QString();
}

QString BoardWindow::labelText(const char* name) const
{
    const QString n = QLatin1String(name);
    if (n == "pipLabelBlack") return pipBlack_;
    if (n == "pipLabelWhite") return pipWhite_;
    if (n == "barCountWhite") return barWhite_;
    if (n == "barCountBlack") return barBlack_;
    if (n == "offCountBlack") return offBlack_;
    if (n == "offCountWhite") return offWhite_;
    return {};
}

QPoint BoardWindow::labelPos(const char* name) const
{
    const QString n = QLatin1String(name);
    const bool hr = state_->homeRight;
    if (n == "pipLabelBlack") return pipBlackRect(hr).topLeft();
    if (n == "pipLabelWhite") return pipWhiteRect(hr).topLeft();
    if (n == "offCountBlack") return offBlackRect(hr).topLeft();
    if (n == "offCountWhite") return offWhiteRect(hr).topLeft();
    if (n == "barCountWhite") return kBarCountWhite.topLeft();
    if (n == "barCountBlack") return kBarCountBlack.topLeft();
    return {};
}

void BoardWindow::showHints(const uint8_t marks[25])
{
    int next[25] = {};
    if (state_->optBarDots) {
        for (int p = 1; p <= 24; ++p)
            if (marks[p] != 0) next[state_->triangleOfPoint[p]] = marks[p] == 2 ? 2 : 1;
    }
    bool changed = false;
    for (int t = 1; t <= 24; ++t) {
        if (hintDots_[t] == next[t]) continue;
        hintDots_[t] = next[t];
        update(hintDotRect(t));
        changed = true;
    }
    if (changed) processEvents();
}

void BoardWindow::refreshHintsAtMouse()
{
    hoverAt(lastMouse_, false);
}

// --- Painting ---

void BoardWindow::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect dirty = event->rect();
    p.drawImage(dirty.topLeft(), boardPicture(), dirty);
    for (int i : zOrder_) {
        const Element& e = elements_[i];
        if (!e.visible || e.keyed.isNull()) continue;
        if (QRect(e.pos, e.keyed.size()).intersects(dirty)) p.drawImage(e.pos, e.keyed);
    }
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont small = font();
    small.setPointSize(8);
    p.setFont(small);
    const bool hr = state_->homeRight;
    auto text = [&](const QRect& r, const QColor& c, const QString& s, Qt::Alignment align) {
        if (s.isEmpty() || !r.intersects(dirty)) return;
        p.setPen(c);
        p.drawText(r, align, s);
    };
    text(pipBlackRect(hr), pipColour(state_->optSkinModern), pipBlack_, Qt::AlignCenter);
    text(pipWhiteRect(hr), pipColour(state_->optSkinModern), pipWhite_, Qt::AlignCenter);
    text(kBarCountWhite, kCountColour, barWhite_, Qt::AlignCenter);
    text(kBarCountBlack, kCountColour, barBlack_, Qt::AlignCenter);
    text(offBlackRect(hr), kCountColour, offBlack_, Qt::AlignCenter);
    text(offWhiteRect(hr), kCountColour, offWhite_, Qt::AlignCenter);
    if (pointNumbersVisible_)
        for (int t = 1; t <= 24; ++t)
            text(pointNumberRect(t), kPointNumberColour, pointNumberText(t), Qt::AlignCenter);
    QFont dotFont = font();
    dotFont.setPointSize(14);
    dotFont.setBold(true);
    p.setFont(dotFont);
    for (int t = 1; t <= 24; ++t) {
        if (hintDots_[t] == 0) continue;
        text(hintDotRect(t), hintDots_[t] == 2 ? QColor(0, 255, 255) : QColor(255, 255, 0),
             QStringLiteral("."), Qt::AlignCenter);
    }
}

QImage BoardWindow::renderBoard()
{
    QImage image(size(), QImage::Format_RGB32);
    render(&image);
    return image;
}

// --- Element queries ---

BoardWindow::ElementInfo BoardWindow::spriteInfo(Side side, int sprite) const
{
    if (sprite < 1 || sprite > 15) return {};
    const Element& e = elements_[spriteIndex(side, sprite)];
    return {e.kind, e.id, e.pos, e.visible};
}

BoardWindow::ElementInfo BoardWindow::dieInfo(int which) const
{
    const Element& e = elements_[which == 0 ? kDieLeft : kDieRight];
    return {e.kind, e.id, e.pos, e.visible};
}

BoardWindow::ElementInfo BoardWindow::cubeInfo() const
{
    const Element& e = elements_[kCube];
    return {e.kind, e.id, e.pos, e.visible};
}

QImage BoardWindow::spritePicture(Side side, int sprite) const
{
    if (sprite < 1 || sprite > 15) return {};
    return elements_[spriteIndex(side, sprite)].picture;
}
QImage BoardWindow::diePicture(int which) const
{
    return elements_[which == 0 ? kDieLeft : kDieRight].picture;
}

BoardWindow::ElementInfo BoardWindow::elementAt(QPoint p) const
{
    for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
        const Element& e = elements_[*it];
        if (!e.visible || e.picture.isNull()) continue;
        if (QRect(e.pos, e.picture.size()).contains(p)) return {e.kind, e.id, e.pos, e.visible};
    }
    return {};
}

// --- Waiting ---

void BoardWindow::delay(int ms)
{
    const int scaled = int(ms * config_.timeScale);
    if (scaled <= 0) {
        processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(scaled, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void BoardWindow::processEvents()
{
    QCoreApplication::processEvents();
}

void BoardWindow::setThinkingCursor(bool on)
{
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void BoardWindow::playSound(Sound sound)
{
    sounds_->play(sound);
}

// --- Prompts ---

void BoardWindow::mt()
{
    const QRect rect(MessagePanel::kLeft, MessagePanel::kTop, MessagePanel::kWidth, MessagePanel::kHeight);
    panel_->setBackground(compositing::composePanel(Artwork::instance().panelTemplate, screenCopy(rect, -1)));
    panel_->showFrame();
    processEvents();
}

bool BoardWindow::mesaj(const Message& m)
{
    // busy and the question sound are the game's (Game::mesaj).
    promptClosed_ = false;
    promptAsks_ = m.ask;
    mt();
    panel_->setCountdown(0);
    panel_->showIcon(m.kind);
    processEvents();
    panel_->showTexts(m);
    // The default answer is set before the buttons can be pressed: a NO given
    // while the panel is still opening must not be turned into YES.
    state_->promptAnswer = 1;
    panel_->showButtons(m.ask);
    // An answer or a click that came while the panel was opening stands: the
    // countdown is not brought back for it.
    if (!promptClosed_) panel_->showCountdown();
    processEvents();
    do {
        delay(20);
        panel_->yesButton()->repaint();
    } while (!promptClosed_ && panel_->countdownVisible() && panel_->countdown() < m.duration);
    const bool yes = state_->promptAnswer == 1;
    panel_->hideAll();
    processEvents();
    menu_->hideWhenDocked();
    return yes;
}

// --- Input ---

void BoardWindow::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    lastMouse_ = p;
    if (state_->hourglass) return;
    if (menu_->isVisible()) menu_->hideWhenDocked();
    if (!game_ || state_->busy) return;
    const Button button = event->button() == Qt::LeftButton ? Button::Left : Button::Right;
    const ElementInfo hit = elementAt(p);
    switch (hit.kind) {
        case ElementKind::WhiteSprite:
            game_->whiteCheckerClicked(hit.id, button);
            break;
        case ElementKind::BlackSprite:
            game_->blackCheckerClicked(hit.id, button);
            break;
        case ElementKind::Die:
            game_->boardPressed(0, button);
            break;
        case ElementKind::Cube:
            if (event->button() == Qt::LeftButton) game_->Image3Click();
            break;
        default:
            game_->boardPressed(cetriu(p.x(), p.y()), button);
            break;
    }
}

void BoardWindow::hoverAt(QPoint p, bool withMenu)
{
    if (!game_) return;
    const ElementInfo hit = rect().contains(p) ? elementAt(p) : ElementInfo();
    if (hit.kind == ElementKind::WhiteSprite) {
        if (withMenu) menu_->scheduleMenuHide();
        game_->hoverWhiteChecker(hit.id);
        return;
    }
    if (hit.kind == ElementKind::BlackSprite) {
        game_->sting();
        if (withMenu) menu_->scheduleMenuHide();
        return;
    }
    if (hit.kind != ElementKind::None && hit.kind != ElementKind::Marker) return;  // dice, cube, lamps
    if (state_->busy) return;
    game_->hoverBoard(rect().contains(p) ? cetriu(p.x(), p.y()) : 0);
    if (!withMenu) return;
    if (p.x() <= 30 && !menu_->isVisible())
        menu_->slideIn();
    else if (menu_->isVisible() && !menu_->sliding())
        menu_->scheduleMenuHide();
}

void BoardWindow::mouseMoveEvent(QMouseEvent* event)
{
    lastMouse_ = event->position().toPoint();
    hoverAt(lastMouse_, true);
}

void BoardWindow::leaveEvent(QEvent*)
{
    lastMouse_ = QPoint(-1, -1);
}

void BoardWindow::keyPressEvent(QKeyEvent* event)
{
    QChar c;
    if (event->key() == Qt::Key_Escape)
        c = QChar(27);
    else if (event->key() == Qt::Key_Backspace)
        c = QChar(8);
    else if (!event->text().isEmpty())
        c = event->text().at(0);
    if (c.isNull()) {
        QWidget::keyPressEvent(event);
        return;
    }
    formKeyPress(c);
}

void BoardWindow::formKeyPress(QChar key)
{
    const char16_t k = key.unicode();
    if (k < 256) state_->diceKey = char(k);
    if (k == 27) {
        QCursor::setPos(mapToGlobal(QPoint(24, 40)));
        menu_->showAtCorner();
        processEvents();
        return;
    }
    if (!game_) return;
    if (k == 8) {
        game_->backCommand();
    } else if (k == 'D' || k == 'd') {
        game_->Image3Click();
    } else if (k == 'M' || k == 'm') {
        runCommand(MenuCommand::Move);
    } else if (k == 'C' || k == 'c') {
        if (state_->optChatLines) {
            chatIdleTicks = 0;
            if (windows_.chatKey) windows_.chatKey();
        }
    }
}

void BoardWindow::closeEvent(QCloseEvent* event)
{
    // The system's close command is EXIT; EXIT ends the program itself.
    event->ignore();
    if (!exiting_) runCommand(MenuCommand::Exit);
}

void BoardWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!clockStarted_) startClock();
}

void BoardWindow::changeEvent(QEvent* event)
{
    // A secondary window disables the board while it is open; that is the
    // menu gate's "a window is open".
    if (event->type() == QEvent::EnabledChange) state_->secondaryWindowOpen = !isEnabled();
    QWidget::changeEvent(event);
}

// --- Clock timer ---

void BoardWindow::startClock()
{
    clockStarted_ = true;
    for (int n = 1; n <= 6; ++n) diceButtons_[n]->setVisible(!state_->optAutoDice);
    if (windows_.applyClockVisibility) windows_.applyClockVisibility();
    state_->slideTicks = 0;
    clockTimer_->start();
}

void BoardWindow::clockTick()
{
    const QString now = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    if (now != lastClockText_) {
        lastClockText_ = now;
        QString gameText;
        const auto started = state_->gameStartTime.time_since_epoch().count();
        if (started > 0 && state_->gameActive && isVisible()) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now() - state_->gameStartTime)
                                     .count();
            const QString text = hhmmss(seconds < 0 ? 0 : seconds);
            if (text != lastGameClockText_) gameText = lastGameClockText_ = text;
        }
        if (windows_.writeClocks) windows_.writeClocks(now, gameText);
        processEvents();
    }
    if (startupPending_ && isVisible() && state_->clockTicks > 6 && !state_->busy) {
        startupPending_ = false;
        // Run outside this timer's own handler: a timer does not fire again
        // while its handler runs, and the start prompt needs its countdown.
        QTimer::singleShot(0, this, [this] {
            runCommand(MenuCommand::Start);
            menu_->move(menu_->x(), y());
            if (!menu_->isVisible()) menu_->slideIn();
        });
        return;
    }
    panel_->advanceCountdown();
    if (!pointNumbersShownOnce_ && state_->clockTicks >= 161 && state_->clockTicks <= 167) {
        pointNumbersShownOnce_ = true;
        pointNumbersVisible_ = state_->optBarNumbers;
        update();
        processEvents();
    }
    ++state_->clockTicks;
    chatIdleTicks = chatIdleTicks >= 64999 ? 0 : uint16_t(chatIdleTicks + 1);
    if (chatIdleTicks % 100 == 99 && state_->optAutoHideChat && windows_.hideChatLines) {
        windows_.hideChatLines();
        processEvents();
    }
}

// --- Display options ---

void BoardWindow::fullRedraw(const std::function<void()>& change)
{
    if (!game_) {
        change();
        update();
        return;
    }
    Game& g = *game_;
    uint8_t count[25], owner[25];
    for (int p = 0; p <= 24; ++p) count[p] = g.pos.pointCount[p], owner[p] = g.pos.pointOwner[p];
    const int barW = g.pos.barWhite, barB = g.pos.barBlack;
    g.init();
    change();
    setGhostPass(false);
    for (int p = 1; p <= 24; ++p)
        for (int i = 0; i < count[p]; ++i) {
            if (owner[p] == White)
                g.adalb(g.triangleOfPoint[p]);
            else
                g.adnegru(g.triangleOfPoint[p]);
        }
    for (int i = 0; i < barW; ++i) g.adalbbar();
    for (int i = 0; i < barB; ++i) g.adnegrubar();
    setGhostPass(true);
}

void BoardWindow::vizibile(bool skinChanged)
{
    BusyHold hold(state_->busy, BusyHold::Restore);
    if (skinChanged) {
        fullRedraw([this] {
            update();
            processEvents();
            if (game_) game_->afiscub();
            if (state_->gameActive && game_) {
                if (state_->turn == White)
                    game_->zar1415eu();
                else
                    game_->zar1415tu();
            } else {
                clearDice();
            }
        });
        hold.renew();  // the engine's operations above clear it at their end
    }
    pointNumbersVisible_ = state_->optBarNumbers;
    if (!state_->optBarDots)
        for (int t = 1; t <= 24; ++t) hintDots_[t] = 0;
    if (!state_->optShowBorneOff) offBlack_.clear(), offWhite_.clear();
    if (!state_->optShowPips) pipBlack_.clear(), pipWhite_.clear();
    for (int n = 1; n <= 6; ++n) diceButtons_[n]->setVisible(!state_->optAutoDice);
    if (windows_.applyClockVisibility) windows_.applyClockVisibility();
    update();
    processEvents();
}

// --- Menu commands ---

bool BoardWindow::commandIgnored(MenuCommand c) const
{
    const bool a = state_->hourglass;
    const bool b = state_->optHumanOpponent && !state_->optLocal && state_->netConnected &&
                   state_->gameActive && state_->turn == Black;
    const bool cBusy = state_->busy;
    const bool d = state_->secondaryWindowOpen;
    switch (c) {
        case MenuCommand::Hide:
            return a || cBusy;
        case MenuCommand::Load:
        case MenuCommand::Exit:
            return a || cBusy || d;
        default:
            return a || b || cBusy || d;
    }
}

void BoardWindow::runCommand(MenuCommand c)
{
    if (!game_) return;
    Game& g = *game_;
    switch (c) {
        case MenuCommand::Start:
            g.startCommand();
            return;
        case MenuCommand::Load:
            loadCommand();
            return;
        case MenuCommand::Save:
            saveCommand();
            return;
        case MenuCommand::Back:
            g.backCommand();
            return;
        case MenuCommand::Move:
            g.moveCommand();
            return;
        case MenuCommand::Abort:
            g.abortCommand();
            return;
        case MenuCommand::Side:
            g.sideCommand();
            return;
        case MenuCommand::Color:
            g.colorCommand();
            return;
        case MenuCommand::Score:
            scoreCommand();
            return;
        case MenuCommand::Hide:
            if (!commandIgnored(c)) menu_->hideUndocked();
            return;
        case MenuCommand::Tune:
            if (commandIgnored(c)) return;
            if (state_->optSound) playSound(Sound::Settings);
            openSecondary(windows_.openSettings, "Settings");
            return;
        case MenuCommand::Stat:
            if (!commandIgnored(c)) openSecondary(windows_.openStatistics, "Statistics");
            return;
        case MenuCommand::Help:
            if (!commandIgnored(c)) openSecondary(windows_.openHelp, "Help");
            return;
        case MenuCommand::Exit:
            exitCommand();
            return;
    }
}

void BoardWindow::openSecondary(const std::function<void()>& open, const char* fallbackTitle)
{
    setEnabled(false);
    menu_->hideWhenDocked();
    if (open) {
        open();
        return;
    }
    // The real window is not part of this build: a plain one with a CLOSE
    // button keeps the command from doing nothing.
    auto* window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromLatin1(fallbackTitle));
    window->setFixedSize(300, 120);
    window->setStyleSheet(QStringLiteral("background-color: rgb(208,224,255);"));
    auto* label = new QLabel(QString::fromLatin1(fallbackTitle), window);
    label->setGeometry(10, 10, 280, 40);
    label->setAlignment(Qt::AlignCenter);
    auto* close = new QPushButton(QStringLiteral("CLOSE"), window);
    close->setGeometry(110, 70, 80, 28);
    connect(close, &QPushButton::clicked, window, &QWidget::close);
    connect(window, &QObject::destroyed, this, [this] {
        setEnabled(true);
        setFocus();
    });
    window->move(geometry().center() - QPoint(150, 60));
    window->show();
}

void BoardWindow::scoreCommand()
{
    if (commandIgnored(MenuCommand::Score)) return;
    game_->mesaj(scoreMessage(*state_));
}

void BoardWindow::saveCommand()
{
    if (commandIgnored(MenuCommand::Save) || !state_->gameActive) return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("[*.sav] (*.sav)"));
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    dialog.setDirectory(QString::fromStdString(state_->programDir));
    dialog.selectFile(lastSaveName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().first();
    lastSaveName_ = QFileInfo(path).fileName();
    writeSavedGame(savedGameOf(*state_), path.toStdString());
}

void BoardWindow::loadCommand()
{
    if (commandIgnored(MenuCommand::Load)) return;
    if (state_->optHumanOpponent && !state_->optLocal) return;
    Game& g = *game_;
    if (state_->gameActive && !g.resignGame()) return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("[*.sav] (*.sav)"));
    dialog.setDefaultSuffix(QStringLiteral("sav"));
    dialog.setDirectory(QString::fromStdString(state_->programDir));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::optional<SavedGame> saved = readSavedGame(dialog.selectedFiles().first().toStdString());
    if (!saved) {
        // A file that is not a whole saved game never reaches the board.
        g.mesaj(KindWarning, "This file is not", "a saved game!", false);
        return;
    }
    g.init();
    applySavedGame(*saved, g);
    g.refacfast();
    g.gameActive = true;
    g.deleteHistoryFile();
    if (windows_.saveSettings)
        windows_.saveSettings();
    else
        saveopt(g);
    g.finishLoad();
}

void BoardWindow::exitCommand()
{
    if (commandIgnored(MenuCommand::Exit) || !game_) return;
    Game& g = *game_;
    if (state_->gameActive && !state_->netConnected && !g.resignGame()) return;
    if (state_->netConnected && windows_.networkExitSteps && !windows_.networkExitSteps()) return;
    exiting_ = true;
    if (state_->optSound) playSound(Sound::Exit);
    if (windows_.closeConnections) windows_.closeConnections();
    if (windows_.saveSettings)
        windows_.saveSettings();
    else
        saveopt(g);
    clockTimer_->stop();
    menu_->hidePanel();
    hide();
    processEvents();
    if (windows_.farewell)
        windows_.farewell();
    else
        QCoreApplication::exit(
            0);  // not quit(): that would send the windows a close request, i.e. EXIT again
}

}  // namespace kv2
