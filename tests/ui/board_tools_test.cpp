// Two tools that live in the test binary because they need a real board
// window behind a real game; both are disabled, so a normal test run skips
// them. Run them with
//   ui_tests --gtest_also_run_disabled_tests --gtest_filter='BoardTools.*'
// DISABLED_Bench prints microseconds per composed checker and per full
// redraw (waits scaled to zero, so the figures are the drawing work alone).
// DISABLED_Screenshots writes PNG pictures of the board into the folder named
// by KV2_SHOT_DIR (the docs/ screenshots are made with it under xvfb-run).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <cstdio>

#include "board_harness.h"
#include "ui/menu_panel.h"

using namespace kv2;
using namespace kv2::testing;

namespace {

QImage withMenu(Harness& h)
{
    QImage picture = h.board.grab().toImage();
    MenuPanel* menu = h.board.menu();
    if (menu->isVisible()) {
        QPainter p(&picture);
        p.drawImage(menu->pos() - h.board.pos(), menu->grab().toImage());
    }
    return picture;
}

void save(const QImage& picture, const char* name)
{
    const QString dir = qEnvironmentVariable("KV2_SHOT_DIR", QDir::currentPath());
    const QString path = dir + "/" + name;
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    std::printf("wrote %s\n", path.toLocal8Bit().constData());
}

}  // namespace

TEST(BoardTools, DISABLED_Bench)
{
    Harness h;
    h.game.slideStep = 10000;
    h.game.tablanoua();
    h.game.gameActive = true;

    // composeChecker's work: copy the screen under the checker and compose it.
    constexpr int kComposes = 20000;
    QElapsedTimer t;
    t.start();
    long long checksum = 0;
    for (int i = 0; i < kComposes; ++i) {
        const QImage c =
            h.board.composeCheckerAt(i % 2 ? White : Black, QPoint(52 + (i % 12) * 53, 30 + (i % 5) * 51));
        checksum += c.pixel(25, 25) & 0xff;
    }
    const double composeUs = t.nsecsElapsed() / 1000.0 / kComposes;

    // A checker arriving on the board: screen copy, ghost step, final picture
    // and the repaints of the window (the waits are scaled to zero).
    constexpr int kArrivals = 2000;
    const Place place = Place::onPoint(12, 6);
    t.restart();
    for (int i = 0; i < kArrivals; ++i) h.board.checkerAdded(White, 15, place);
    const double arrivalUs = t.nsecsElapsed() / 1000.0 / kArrivals;

    // The full redraw of COLOR on the starting position: 30 checkers faded
    // and 30 composed again.
    constexpr int kRedraws = 60;
    t.restart();
    for (int i = 0; i < kRedraws; ++i) h.board.runCommand(MenuCommand::Color);
    const double redrawUs = t.nsecsElapsed() / 1000.0 / kRedraws;

    std::printf("composeChecker (screen copy + compositing): %.1f us per checker (%d runs, checksum %lld)\n",
                composeUs, kComposes, checksum);
    std::printf(
        "checker arrival (copy, ghost step, final picture, repaints): %.1f us per checker (%d runs)\n",
        arrivalUs, kArrivals);
    std::printf("full redraw (COLOR, 30 checkers out and in): %.1f us per redraw (%d runs)\n", redrawUs,
                kRedraws);
}

TEST(BoardTools, DISABLED_Screenshots)
{
    for (bool modern : {false, true}) {
        Harness h;
        PromptAnswerer answers(h.board);
        answers.whenEmpty = PromptAnswerer::Wait;
        h.game.optSkinModern = modern;
        h.game.colourSet = modern ? 2 : 1;
        h.game.slideStep = 10000;
        h.board.vizibile(true);
        h.game.optAlternate = true;
        answers.script = {PromptAnswerer::Yes};
        h.game.startCommand();
        // A few turns of play: the person's checkers by mouse, then passes.
        for (int turn = 0; turn < 6 && h.game.gameActive; ++turn) {
            for (int k = 0; k < 4 && h.game.diceLeft() && h.game.turn == White; ++k) {
                int from = 0;
                for (int p = 1; p <= 24 && !from; ++p)
                    if (h.game.pos.has(p, White) &&
                        h.game.whiteTarget(h.game.triangleOfPoint[p], h.game.pickDie(false)))
                        from = p;
                if (!from) break;
                h.press(h.topChecker(from));
            }
            h.press(QPoint(400, 150));
        }
        if (h.game.gameActive && h.game.turn == Black) h.press(QPoint(400, 150));  // White rolls
        h.board.vizibile(false);                                                   // point numbers on
        h.hover(QPoint(10, 300));                                                  // the menu slides in
        for (int i = 0; i < 100 && h.board.menu()->sliding(); ++i) h.wait(2);
        // Move hints for a checker under the mouse: the one with the most dots.
        int best = 0, bestDots = 0;
        for (int p = 1; p <= 24; ++p) {
            if (h.game.turn != White || !h.game.pos.has(p, White)) continue;
            h.hover(h.topChecker(p));
            int dots = 0;
            for (int t = 1; t <= 24; ++t) dots += h.board.hintDot(t) != 0;
            if (dots > bestDots) best = p, bestDots = dots;
        }
        if (best) h.hover(h.topChecker(best));
        if (h.game.turn == White && h.game.pos.barWhite > 0) h.hover(h.barChecker(White));
        save(withMenu(h), modern ? "screenshot-modern.png" : "screenshot-classic.png");
        if (!modern) {
            // The message panel open over the game: the SCORE table.
            h.board.menu()->hidePanel();
            QImage shot;
            QTimer::singleShot(30, [&] {
                shot = withMenu(h);
                h.board.messagePanel()->hideCountdown();
            });
            Message m;
            m.kind = KindCube;
            m.line1 = "Computer wants to double.";
            m.line2 = "Do you accept?";
            m.ask = true;
            h.game.mesaj(m);
            save(shot, "screenshot-message.png");
        }
    }
}
