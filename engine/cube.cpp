// The doubling cube: showing it, doubles offered by a person (against the
// computer, over the network, or between two people at one machine), the
// computer's answer and its own offer, and the Crawford test.
#include "engine/game.h"
#include "engine/match_rules.h"

namespace kv2 {

void Game::afiscub()
{
    BusyHold hold(busy, BusyHold::Restore);
    view_.showCube(cubeValue, cubeOwner);
}

void Game::centreCube()
{
    cubeValue = 1;
    cubeOwner = Black;
    afiscub();
}

void Game::acceptDouble(Side newOwner)
{
    reportTake(newOwner);
    cubeValue = static_cast<uint8_t>(cubeValue * 2);
    cubeOwner = newOwner;
    afiscub();
}

void Game::winGame(Side winner, bool byRefusedDouble)
{
    if (winner == White)
        pipWhite = 0;
    else
        pipBlack = 0;
    doubleRefused = byRefusedDouble;
    terminare();
}

bool Game::crawfordTest() const
{
    if (!optMatch || !optCrawford || crawfordGame == 0) return false;
    if (gameNumber > 1) return gameNumber == crawfordGame + 1;
    return crawfordGame == 255;
}

int32_t Game::cubeMeasure()
{
    // Without a computer opponent attached the measure reads as even.
    return computer_ != nullptr ? computer_->cubeBalance(pos) : 0;
}

void Game::cubePressed()
{
    if (hourglass || !gameActive || cubeValue == 64 || busy) return;
    if (!optCube) {
        sound(Sound::Error);
        return;
    }
    sound(Sound::Double);
    view_.delay(100);
    doubleRefused = false;
    if (diceLeft() && regulimaxime()) return;
    if (crawfordTest()) {
        mesaj(KindWarning, "You can not double", "due to the Crawford rule!", false);
        return;
    }
    if (optMatch && matchLength == 1) {
        mesaj(KindWarning, "There is no sense to double", "when you play for one point!", false);
        return;
    }
    if (againstComputer()) {
        raspuns_pc_la_dublaj();
        return;
    }
    if (networkGame()) {
        if (!peerConnected()) {
            eroare();
            return;
        }
        if (netWaiting || turn == White) return;
        if (cubeValue > 1 && cubeOwner == Black) return;
        switch (peer_->sendDouble()) {
            case PeerAnswer::Lost:
                eroare();
                break;
            case PeerAnswer::Accepted:
                mesaj(KindCube, "Your doubling proposal", "was accepted!", false);
                acceptDouble(Black);
                pasiconectat();
                break;
            case PeerAnswer::Refused:
                mesaj(KindCube, "Your doubling proposal", "was refused!", false);
                winGame(White, true);
                break;
            case PeerAnswer::Ok:
                break;  // answered without a decision: the cube stays
        }
        return;
    }
    personDoublesLocally();
}

// Two people at one machine: the side not on turn (about to roll) doubles.
void Game::personDoublesLocally()
{
    bool whiteDoubles = turn == Black && (cubeValue == 1 || cubeOwner == White);
    bool blackDoubles = turn == White && (cubeValue == 1 || cubeOwner == Black);
    if (!whiteDoubles && !blackDoubles) return;
    const char* line1 = whiteDoubles ? "White player wants to double." : "Black player wants to double.";
    if (mesaj(KindCube, line1, "Do you accept?", true)) {
        acceptDouble(whiteDoubles ? Black : White);
        pasi2();
    } else {
        winGame(whiteDoubles ? White : Black, true);
    }
}

void Game::raspuns_pc_la_dublaj()
{
    if (turn == White) return;
    if (cubeValue > 1 && cubeOwner == Black) return;
    if (blackTakesDouble(cubeMeasure(), optAlwaysAccept)) {
        mesaj(KindCube, "Your doubling proposal", optAlwaysAccept ? "is always accepted!" : "was accepted!",
              false);
        acceptDouble(Black);
        pasi2();
    } else {
        mesaj(KindCube, "Your doubling proposal", "was refused!", false);
        winGame(White, true);
    }
}

void Game::computerOffersDouble()
{
    if (matchForbidsDoubling(optMatch ? matchLength : 0, crawfordTest())) return;
    if (computer_ == nullptr) return;
    if (!blackOffersDouble(cubeMeasure(), turnsWhite, turnsBlack)) return;
    if (mesaj(KindCube, "Computer wants to double.", "Do you accept?", true)) {
        doubleRefused = false;
        acceptDouble(White);
    } else {
        doubleRefused = true;
        pipBlack = 0;
    }
}

}  // namespace kv2
